// The real program, offscreen, as the operator drives it: the customer field
// applies the customer's tables, condition, credit and block to the sale when
// it is left with Tab, and before a key that sells; the start closes the
// company when the installed-files list cannot be made; Arquivo > Sair closes
// the scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"
#include "foundation/errors/ZTMensagem.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/Library.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// The day's opening steps: the company, the fiscal day and the till handed
// to the cashier, who sells.
constexpr size_t kAberturas = 3;

class ProgramaTeste : public CDiaRoteiroTeste {
protected:
    bool Mostrada(const std::string& texto) const {
        for (const auto& c : m_dia.CaixasMostradas())
            if (c.find(Cp1252ToUtf8(texto)) != std::string::npos) return true;
        return false;
    }
    void Sql(const std::vector<std::string>& comandos) { ASSERT_TRUE(m_dia.AlteraBaseCentral(comandos)) << Falhas(); }
};

// Customer 5 (CLI1005): its own product table 7 (product 1004 at 7,77) and
// condition 9. Customer 6 (CLI1006): credit 1.000,00. Customer 17 (CLI1017):
// sale-blocked, with credit 1.000,00. The financial system is present.
const std::vector<std::string> kClientes = {
    "INSERT INTO tabela_preco (empresa, tipo, ponteiro, descricao, ipi_no_preco) VALUES ('DEMO', 'P', 7, 'ESPECIAL', 0)",
    "INSERT INTO tabela_preco_item (empresa, tipo, tabela, item, grade1, grade2, grade3, preco8)"
    " VALUES ('DEMO', 'P', 7, 4, 0, 0, 0, 777000000)",
    "INSERT INTO cond_pgto (empresa, ponteiro, codigo, descricao, texto) VALUES ('DEMO', 9, 'C9', 'ESPECIAL', 'ESPECIAL')",
    "INSERT INTO cond_pgto_item (empresa, cond_pgto, ordem, valor0, valor2) VALUES ('DEMO', 9, 1, 10000, 0)",
    "UPDATE cliente SET tab_preco_produto = 7, cond_pgto = 9 WHERE empresa = 'DEMO' AND ponteiro = 5",
    "UPDATE cliente SET bloqueado = 0 WHERE empresa = 'DEMO' AND ponteiro = 6",
    "UPDATE cliente SET bloqueado = 1 WHERE empresa = 'DEMO' AND ponteiro = 17",
    "INSERT INTO credito_cliente (empresa, cliente, credito, informacao) VALUES ('DEMO', 6, 10000000, '')",
    "INSERT INTO credito_cliente (empresa, cliente, credito, informacao) VALUES ('DEMO', 17, 10000000, '')",
    "UPDATE empresa SET tipos_sistemas = '11000000' WHERE codigo = 'DEMO'",
};

// The customer typed in 1004 and left with Tab.
void DigitaCliente(Estado& e, const std::string& codigo) {
    e.Ativa();
    QWidget* cliente = e.Controle(e.Tela(), ctl::Cliente);
    e.Digita(cliente, codigo);
    e.Tecla(cliente, Qt::Key_Tab);
    QApplication::processEvents();
}

// The supervisor's answer in the authorisation dialog: approved or cancelled.
void Supervisor(Estado& e, bool aprova) {
    e.Espera("124", [&e, aprova](QDialog* d) {
        if (!aprova) {
            e.Clica(e.Controle(d, 2));
            return;
        }
        e.Digita(e.Controle(d, 1264), dia_roteiro::kSupervisor);
        e.Digita(e.Controle(d, 1265), dia_roteiro::kSenhaSupervisor);
        e.Clica(e.Controle(d, 1));
    });
}

}  // namespace

TEST_F(ProgramaTeste, TheCustomerFieldLeftWithTabRunsTheCustomersRules) {
    ASSERT_NO_FATAL_FAILURE(Sql(kClientes));
    const bool ok = m_dia.ExecutaCom(kAberturas, [](Estado& e) {
        CVendaroFormView* tela = e.Tela();
        CVendaroFormViewLogica& venda = tela->Logica();

        // Its own table and condition: the next item is priced from table 7.
        DigitaCliente(e, "CLI1005");
        EXPECT_EQ(venda.Venda().clienteAceito, 5u);
        EXPECT_EQ(venda.Venda().condicaoPagamento, 9);
        EXPECT_EQ(venda.Venda().tabPrecoProduto, 7);
        EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Vendedor));
        QWidget* produto = e.Controle(tela, ctl::Produto);
        e.Digita(produto, "1004");
        e.Tecla(produto, Qt::Key_Tab);
        EXPECT_EQ(tela->GetValor(ctl::ValorUnitario), 777000000);
        e.Tecla(produto, Qt::Key_F7);

        // Pending instalments of 1.030,00 against 1.000,00 of credit: the
        // credit fields show -30,00 and the sale asks for right 12.
        ParcelaAlemDoCredito(e);
        e.caixas->AnswerPart("bloqueada pelo sistema financeiro", IDOK);
        Supervisor(e, true);
        DigitaCliente(e, "CLI1006");
        EXPECT_TRUE(e.janelas.empty());   // the supervisor was asked
        EXPECT_EQ(venda.Venda().clienteAceito, 6u);
        EXPECT_EQ(tela->GetValor(ctl::LimiteCredito), -3000000000LL);
        EXPECT_TRUE(tela->Controle(ctl::LimiteCredito)->isVisible());
        EXPECT_TRUE(tela->Controle(ctl::Saldo)->isVisible());
        EXPECT_EQ(tela->GetTexto(ctl::LimiteCredito), "-30,00");

        // A blocked customer refused by the supervisor leaves the field and the sale.
        Supervisor(e, false);
        DigitaCliente(e, "CLI1017");
        EXPECT_EQ(venda.Venda().clienteAceito, 0u);
        EXPECT_EQ(venda.Venda().cupom.lPonteiroCliente, 0);
        EXPECT_EQ(tela->GetTexto(ctl::Cliente), "");
        EXPECT_EQ(QApplication::focusWidget(), tela->Controle(ctl::Cliente));

        // Approved at 1004, F9 sells to him.
        Supervisor(e, true);
        DigitaCliente(e, "CLI1017");
        EXPECT_EQ(venda.Venda().clienteAceito, 17u);
        e.VendeItem("1004", "", "");
        EXPECT_TRUE(venda.Venda().cupomAberto);
        EXPECT_EQ(venda.Venda().itens.size(), 1u);
        EXPECT_EQ(venda.Venda().cupom.lPonteiroCliente, 17);
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
    EXPECT_TRUE(Mostrada("A venda para esse cliente está bloqueada pelo sistema financeiro."));
    EXPECT_FALSE(Mostrada("bloqueada pelo Tovra Financeiro")) << "F9 refused the approved customer";
}

TEST_F(ProgramaTeste, AKeyThatSellsRunsTheCustomerFieldsCheckFirst) {
    ASSERT_NO_FATAL_FAILURE(Sql(kClientes));
    const bool ok = m_dia.ExecutaCom(kAberturas, [](Estado& e) {
        CVendaroFormView* tela = e.Tela();
        CVendaroFormViewLogica& venda = tela->Logica();
        ParcelaAlemDoCredito(e);
        e.caixas->AnswerPart("bloqueada pelo sistema financeiro", IDOK);
        Supervisor(e, false);
        // The item chosen, then the customer over his credit typed and F9
        // pressed with the cursor still in his field.
        e.Ativa();
        QWidget* produto = e.Controle(tela, ctl::Produto);
        e.Digita(produto, "1004");
        e.Tecla(produto, Qt::Key_Tab);
        QWidget* cliente = e.Controle(tela, ctl::Cliente);
        e.Digita(cliente, "CLI1006");
        e.Tecla(cliente, Qt::Key_F9);
        QApplication::processEvents();
        EXPECT_TRUE(e.janelas.empty());   // the supervisor was asked, and refused
        // No coupon was printed for him.
        std::ifstream fita(ZtPath(std::string("ecfsim/") + e.marca->pastaEstado + "/tape.txt"), std::ios::binary);
        const std::string impresso((std::istreambuf_iterator<char>(fita)), std::istreambuf_iterator<char>());
        EXPECT_EQ(impresso.find("CPF/CNPJ consumidor"), std::string::npos);
        EXPECT_EQ(venda.Venda().clienteAceito, 0u);
        EXPECT_EQ(venda.Venda().cupom.lPonteiroCliente, 0);
        EXPECT_EQ(tela->GetTexto(ctl::Cliente), "");
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
    EXPECT_TRUE(Mostrada("A venda para esse cliente está bloqueada pelo sistema financeiro."));
}

TEST_F(ProgramaTeste, ArquivoSairClosesTheScaleAsTheWindowCloses) {
    const bool ok = m_dia.ExecutaCom(kAberturas, [](Estado& e) {
        CVendaroFormViewLogica& venda = e.Tela()->Logica();
        EXPECT_TRUE(venda.VendaBalanca().portaBalancaAberta);
        e.caixas->AnswerPart("Deseja sair", IDYES);
        EXPECT_TRUE(e.Menu(cmd::Sair));
        EXPECT_FALSE(e.Frame()->isVisible());
        EXPECT_FALSE(venda.VendaBalanca().portaBalancaAberta);
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
    std::ifstream rastro(ZtPath("log/trace.log"), std::ios::binary);
    const std::string linhas((std::istreambuf_iterator<char>(rastro)), std::istreambuf_iterator<char>());
    EXPECT_NE(linhas.find("hNUVREL: Instanciada\n"), std::string::npos) << linhas;
}

TEST_F(ProgramaTeste, AStartWhoseFileListCannotBeMadeClosesTheCompany) {
    ASSERT_TRUE(m_dia.Executa(0, 1)) << Falhas();   // the company opened, its list made
    const std::string lista = PegaDiretorioInstalacao(kModuloCaixa, "") + kArquivoListaPAF;
    ASSERT_TRUE(std::filesystem::exists(lista));
    // A folder where the list should be: it can be neither written nor digested.
    std::filesystem::remove(lista);
    std::filesystem::create_directory(lista);
    const bool ok = m_dia.ExecutaCom(0, [](Estado& e) {
        EXPECT_FALSE(e.app->GetAppInfo()->EmpresaAberta());
        EXPECT_FALSE(e.Tela()->Controle(ctl::Produto)->isEnabled());
        EXPECT_FALSE(e.Tela()->Controle(ctl::Cliente)->isEnabled());
        EXPECT_EQ(e.ambiente->Documento()->DigestoLista(), "");
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
    EXPECT_TRUE(Mostrada(CarregaMensagem(136, "JQ")));
}

TEST_F(ProgramaTeste, AStartWithTheCompanyOnTheCommandLineChecksTheFileList) {
    // A folder where the list should be: it can be neither written nor digested.
    const std::string lista = PegaDiretorioInstalacao(kModuloCaixa, "") + kArquivoListaPAF;
    std::filesystem::remove(lista);
    std::filesystem::create_directory(lista);
    SOpcoesDia opcoes;
    opcoes.linhaComando = {"/EDEMO", "/U1"};
    opcoes.loginGerente = true;
    CDiaRoteiro dia(opcoes);
    const bool ok = dia.ExecutaCom(0, [](Estado& e) {
        EXPECT_FALSE(e.app->GetAppInfo()->EmpresaAberta());
        for (int comando : {cmd::LeituraX, cmd::VendaBalanca, cmd::TrocaOperador})
            EXPECT_FALSE(e.ambiente->Documento()->Habilitado(comando)) << comando;
        EXPECT_FALSE(e.Tela()->Controle(ctl::Produto)->isEnabled());
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
    const auto& caixas = dia.CaixasMostradas();
    EXPECT_TRUE(std::any_of(caixas.begin(), caixas.end(), [](const std::string& c) {
        return c.find(Cp1252ToUtf8(CarregaMensagem(136, "JQ"))) != std::string::npos;
    }));
}

// A launcher starts the program with the company and the user on the command
// line (no session) on a till bound to its ECF, whose company was closed: the
// start opens the company as "Arquivo > Abrir Empresa..." does (the manager's
// login, the synchronisation, the ECF's data, the installed-files list), the
// screen is enabled, and the next start finds the company open.
TEST_F(ProgramaTeste, AStartWithTheCompanyOnTheCommandLineOpensItOnABoundTill) {
    ASSERT_TRUE(m_dia.Executa(0, 1)) << Falhas();   // the company opened, the ECF bound
    ASSERT_TRUE(m_dia.ExecutaCom(0, [](Estado& e) {
        e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
        e.Menu(cmd::FecharEmpresa);
        return !e.app->GetAppInfo()->EmpresaAberta();
    })) << Falhas();
    SOpcoesDia opcoes;
    opcoes.linhaComando = {"/EDEMO", "/U1"};
    opcoes.loginGerente = true;
    CDiaRoteiro dia(opcoes);
    const bool ok = dia.ExecutaCom(0, [](Estado& e) {
        EXPECT_TRUE(e.app->GetAppInfo()->EmpresaAberta());
        EXPECT_EQ(e.app->GetAppInfo()->GetCodigoEmpresa(), "DEMO");
        EXPECT_EQ(e.app->GetAppInfo()->GetControle().iUsuario, dia_roteiro::kCodigoGerente);
        EXPECT_EQ(e.ambiente->Documento()->DigestoLista().size(), 32u);
        EXPECT_TRUE(e.Tela()->Controle(ctl::Produto)->isEnabled());
        EXPECT_TRUE(e.ambiente->Documento()->Habilitado(cmd::LeituraX));
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
    const auto& caixas = dia.CaixasMostradas();
    EXPECT_TRUE(std::none_of(caixas.begin(), caixas.end(), [](const std::string& c) {
        return c.find(Cp1252ToUtf8(CarregaMensagem(136, "JQ"))) != std::string::npos;
    }));
    EXPECT_TRUE(m_dia.ExecutaCom(0, [](Estado& e) { return e.app->GetAppInfo()->EmpresaAberta(); })) << Falhas();
}

TEST_F(ProgramaTeste, AStartOnAnOpenCompanyDigestsItsFileListForTheCoupons) {
    ASSERT_TRUE(m_dia.Executa(0, 1)) << Falhas();
    const bool ok = m_dia.ExecutaCom(0, [](Estado& e) {
        EXPECT_TRUE(e.app->GetAppInfo()->EmpresaAberta());
        const std::string digesto = e.ambiente->Documento()->DigestoLista();
        EXPECT_EQ(digesto.size(), 32u);
        // What the payment prints in every coupon's foot is that digest.
        EXPECT_EQ(e.ambiente->VizinhosApp()->GetMD5ListaProgramas(), digesto);
        EXPECT_EQ(e.ambiente->VizinhosApp()->Adaptador()->GetMD5ListaProgramas(), digesto);
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
}

TEST_F(ProgramaTeste, TheSupplyDialogReadsTheAmountAsWrittenInBrazil) {
    const bool ok = m_dia.ExecutaCom(kAberturas, [](Estado& e) {
        const std::string tape = ZtPath(std::string("ecfsim/") + e.marca->pastaEstado + "/tape.txt");
        const auto fita = [&tape] {
            std::ifstream f(tape, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        };
        const size_t antes = fita().size();
        bool recusado = false;
        e.Espera("Suprimento", [&e, &recusado](QDialog* d) {
            QWidget* valor = e.Controle(d, ctlDia::Valor);
            // More decimals than the field: refused, nothing printed, the dialog stays.
            e.Digita(valor, "1,234");
            e.Clica(e.Controle(d, 1));
            recusado = d->isVisible() && d->focusWidget() == valor;
            if (std::count_if(e.caixasMostradas.begin(), e.caixasMostradas.end(), [](const std::string& c) {
                    return c.find("1,234") != std::string::npos;
                }) != 1)
                recusado = false;   // refused once, not once per gesture
            e.Digita(valor, "1.000");
            e.Clica(e.Controle(d, 1));
        });
        e.Menu(cmd::Suprimentos);
        EXPECT_TRUE(recusado);
        const std::string impresso = fita().substr(antes);
        const size_t suprimento = impresso.find("SUPRIMENTO");
        EXPECT_NE(suprimento, std::string::npos) << impresso;
        if (suprimento != std::string::npos) {
            const std::string linha = impresso.substr(suprimento, impresso.find('\n', suprimento) - suprimento);
            EXPECT_NE(linha.find(" 1000,00"), std::string::npos) << linha;   // the printer writes no grouping
        }
        EXPECT_EQ(impresso.find(" 1,23"), std::string::npos) << impresso;
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
    EXPECT_TRUE(Mostrada("Valor inválido: \"1,234\""));
}
