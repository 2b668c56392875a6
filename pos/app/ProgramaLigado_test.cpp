// Keeps the program wired: on the real main window, offscreen, every input
// control of the sales screen and every command of the menu has a row that
// does what the operator does (type and leave the field, click, trigger the
// action) and checks what only its own handler leaves behind (the printer
// command, the dialog or window, the box of that handler). The controls and the
// commands are enumerated from the running window: one without a row fails,
// so nothing lands unwired. No window shows a replacement character.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/errors/ZTMensagem.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/front/FechamentoDia.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/front/VendaroDia.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroItem.h"
#include "pos/front/VendaroSincroniza.h"
#include "pos/store/VendaroDados.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/corvel/ValorEdit.h"

namespace {

using Estado = CDiaRoteiro::Estado;

std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

// What the handlers leave behind, read before and after each row.
struct SMarcas {
    size_t caixas = 0;
    size_t janelas = 0;
    size_t dialogos = 0;
    size_t fita = 0;
    size_t logsCOO = 0;
};

struct SContexto {
    Estado& e;
    std::vector<int> dialogos;   // run through the program's dialog runners, by number
    SMarcas antes;
    std::string ultimaCaixa() const {
        const auto mostradas = e.caixasMostradas;
        return mostradas.empty() ? std::string() : mostradas.back();
    }
    SMarcas Marca() const {
        SMarcas m;
        m.caixas = e.caixasMostradas.size();
        m.janelas = e.janelasVistas.size();
        m.dialogos = dialogos.size();
        m.fita = Le(ZtPath(std::string("ecfsim/") + e.marca->pastaEstado + "/tape.txt")).size();
        std::vector<REG_DPL_LOGCOO> logs;
        CVendaroDados().ListaLogCOO(kEmpresaDemo, &logs);
        m.logsCOO = logs.size();
        return m;
    }
    bool Dialogo(int id) const {
        return dialogos.size() > antes.dialogos && dialogos.back() == id;
    }
    bool Caixa(const std::string& trecho) const {
        const auto& mostradas = e.caixasMostradas;
        for (size_t i = antes.caixas; i < mostradas.size(); ++i)
            if (mostradas[i].find(Cp1252ToUtf8(trecho)) != std::string::npos) return true;
        return false;
    }
    // A window opened whose number or title holds `chave` (in the system's code page).
    bool Janela(const std::string& chave) const {
        for (size_t i = antes.janelas; i < e.janelasVistas.size(); ++i)
            if (e.janelasVistas[i].find(Cp1252ToUtf8(chave)) != std::string::npos) return true;
        return false;
    }
    bool Impresso() const { return Marca().fita > antes.fita; }
    // The printer printed `trecho` (ASCII) since the row began.
    bool NaFita(const std::string& trecho) const {
        return Le(ZtPath(std::string("ecfsim/") + e.marca->pastaEstado + "/tape.txt")).find(trecho, antes.fita) !=
               std::string::npos;
    }
    bool Registrado() const { return Marca().logsCOO > antes.logsCOO; }
};

using Efeito = std::function<bool(SContexto&)>;

// ---------------------------------------------------------------- form 101

// Sai: typed and left with Tab; Digita: typed; Clica: clicked; Valor: a
// read-only value field the item handlers write (the row puts the value);
// Nenhum: no handler.
enum class EGesto { Sai, Digita, Clica, Valor, Nenhum };

struct SLinhaCampo {
    int id;
    const char* nome;
    EGesto gesto;
    const char* texto;                          // typed before leaving (Sai, Digita)
    std::function<void(SContexto&)> prepara;    // may be empty
    Efeito efeito;                              // empty for Nenhum
};

CVendaroFormView& Tela(SContexto& c) { return *c.e.Tela(); }

// The unit value forgotten, so a handler that prices the item shows again.
void EsqueceValor(SContexto& c) { Tela(c).SetValor(ctl::ValorUnitario, 0, 2); }
bool Precificado(SContexto& c) { return Tela(c).GetValor(ctl::ValorUnitario) > 0; }

void ModoServico(SContexto& c, bool servico) {
    c.e.Clica(c.e.Controle(&Tela(c), servico ? ctl::RadioServico : ctl::RadioProduto));
}

void EscolheProduto(SContexto& c, const char* codigo) {
    ModoServico(c, false);
    QWidget* produto = c.e.Controle(&Tela(c), ctl::Produto);
    c.e.Digita(produto, codigo);
    c.e.Tecla(produto, Qt::Key_Tab);
}

// The sale a row opened, cancelled as the operator confirms it.
void CancelaCupom(SContexto& c) {
    if (!Tela(c).Logica().Venda().cupomAberto) return;
    c.e.caixas->AnswerPart("", IDYES);
    Tela(c).Logica().Vizinhos().CancelaCupomFiscal(Tela(c).Logica());
    c.e.caixas->ClearRows();
}

const std::vector<SLinhaCampo>& LinhasCampos() {
    static const std::vector<SLinhaCampo> linhas = {
        {ctl::Cliente, "cliente", EGesto::Sai, "CLI1001", {},
         [](SContexto& c) { return Tela(c).Logica().Venda().clienteAceito == 1 && Tela(c).Logica().Venda().cupom.lPonteiroCliente == 1; }},
        {ctl::Vendedor, "vendedor (sem manipulador)", EGesto::Nenhum, "", {}, {}},
        {ctl::PreVenda, "pré-venda", EGesto::Sai, "0626-999999", {},
         [](SContexto& c) { return c.Caixa("Não foi possível ler a pré-venda."); }},
        // A price table and a grade item are typed by their number.
        {ctl::TabPrecoProduto, "tabela de preço de produto", EGesto::Sai, "2",
         [](SContexto& c) { EscolheProduto(c, "1004"); },
         [](SContexto& c) {
             return Tela(c).Logica().ControlesItem()->GetTabPreco() == 2 && Tela(c).GetTexto(1016) == "ATACADO";
         }},
        {ctl::Produto, "produto", EGesto::Sai, "1004", [](SContexto& c) { ModoServico(c, false); EsqueceValor(c); },
         [](SContexto& c) { return Tela(c).GetTexto(ctl::NomeProduto) == "Café tipo 1" && Precificado(c); }},
        {ctl::Grade1, "grade 1", EGesto::Sai, "2", [](SContexto& c) { EscolheProduto(c, "1015"); EsqueceValor(c); },
         [](SContexto& c) { return Tela(c).GetTexto(1021) == "M" && Precificado(c); }},
        {ctl::Grade2, "grade 2", EGesto::Sai, "3", [](SContexto& c) { EsqueceValor(c); },
         [](SContexto& c) { return Tela(c).GetTexto(1025) == "Azul" && Precificado(c); }},
        {ctl::Grade3, "grade 3", EGesto::Sai, "2", [](SContexto& c) { EsqueceValor(c); },
         [](SContexto& c) { return Tela(c).GetTexto(1024) == "Linho" && Precificado(c); }},
        {ctl::Servico, "serviço", EGesto::Sai, "S101", [](SContexto& c) { ModoServico(c, true); EsqueceValor(c); },
         Precificado},
        {ctl::TabPrecoServico, "tabela de preço de serviço", EGesto::Sai, "1",
         [](SContexto& c) {
             ModoServico(c, true);
             Tela(c).Logica().ControlesItem()->SetTabPrecoSer(0);
         },
         [](SContexto& c) { return Tela(c).Logica().ControlesItem()->GetTabPrecoSer() == 1; }},
        // Typing a value recomputes the item total.
        {ctl::Quantidade, "quantidade", EGesto::Digita, "3",
         [](SContexto& c) {
             EscolheProduto(c, "1004");
             Tela(c).SetValor(ctl::ValorUnitario, 200000000, 2);
         },
         [](SContexto& c) { return Tela(c).GetTexto(ctl::TotalItem) == "6,00"; }},
        {ctl::ValorUnitario, "valor unitário (escrito pelos manipuladores do item)", EGesto::Valor, "", {},
         [](SContexto& c) { return Tela(c).GetTexto(ctl::TotalItem) == "7,50"; }},
        // The demo takes the unit discount as a percentage: 0,50 % of 7,50.
        {ctl::DescontoUnitario, "desconto unitário", EGesto::Digita, "0,50", {},
         [](SContexto& c) { return Tela(c).GetTexto(ctl::TotalItem) == "7,47"; }},
        {ctl::TotalItem, "total do item (só leitura)", EGesto::Nenhum, "", {}, {}},
        {ctl::LegendaSubTotal, "legenda do subtotal (só leitura)", EGesto::Nenhum, "", {}, {}},
        {ctl::SubTotal, "subtotal (só leitura)", EGesto::Nenhum, "", {}, {}},
        {ctl::Mensagem, "linha de mensagem (só leitura)", EGesto::Nenhum, "", {}, {}},
        {ctl::LimiteCredito, "limite de crédito (só leitura)", EGesto::Nenhum, "", {}, {}},
        {ctl::Saldo, "saldo (só leitura)", EGesto::Nenhum, "", {}, {}},
        {ctl::RadioServico, "rádio serviço", EGesto::Clica, "", [](SContexto& c) { ModoServico(c, false); },
         [](SContexto& c) { return Tela(c).Logica().TipoItem() == 1 && QApplication::focusWidget() == Tela(c).Controle(ctl::Servico); }},
        {ctl::RadioProduto, "rádio produto", EGesto::Clica, "", {},
         [](SContexto& c) { return Tela(c).Logica().TipoItem() == 0 && QApplication::focusWidget() == Tela(c).Controle(ctl::Produto); }},
        {ctl::FinalizaResumido, "finalização resumida (F6)", EGesto::Clica, "",
         [](SContexto& c) { Tela(c).Controle(ctl::FinalizaResumido)->setEnabled(true); },
         [](SContexto& c) { return c.Caixa("Finalização da Venda Resumido") || c.Caixa("Cupom Fiscal já está finalizado"); }},
        {ctl::PainelControle, "painel de controle (F8)", EGesto::Clica, "", {},
         [](SContexto& c) { return c.Janela("102"); }},
        {ctl::VenderItem, "vender item (F9)", EGesto::Clica, "", [](SContexto& c) { EscolheProduto(c, "1004"); },
         [](SContexto& c) { return Tela(c).Logica().Venda().itens.size() == 1 && c.Impresso(); }},
        // Shown again once the sale is over: it empties the screen.
        {ctl::LimparTela, "limpar tela (F7)", EGesto::Clica, "",
         [](SContexto& c) {
             CancelaCupom(c);
             Tela(c).Mostra(ctl::LimparTela, true);
             Tela(c).SetTexto(ctl::Mensagem, "");
             Tela(c).SetValor(ctl::SubTotal, 10000, 2);
         },
         [](SContexto& c) {
             return !Tela(c).Controle(ctl::LimparTela)->isVisible() && Tela(c).GetTexto(ctl::SubTotal) == "0,00" &&
                    Tela(c).GetTexto(ctl::Mensagem) == Cp1252ToUtf8("* * * * *  Caixa Livre  * * * * *");
         }},
    };
    return linhas;
}

// ---------------------------------------------------------------- menu 128

struct SLinhaMenu {
    int id;
    bool habilitado;                           // by the document's rule in this state
    std::function<void(SContexto&)> prepara;   // may be empty
    Efeito efeito;                             // empty when disabled
};

// The simulated printer silent while it lives; the row's marks start again.
class CImpressoraCalada {
public:
    explicit CImpressoraCalada(SContexto& c) : m_controle(Le(ZtPath("ecfsim/control"))) {
        std::ofstream(ZtPath("ecfsim/control")) << m_controle << "silent\n";
        c.antes = c.Marca();
    }
    ~CImpressoraCalada() { std::ofstream(ZtPath("ecfsim/control")) << m_controle; }

private:
    std::string m_controle;
};

const std::vector<SLinhaMenu>& LinhasMenu() {
    static const std::vector<SLinhaMenu> linhas = {
        {cmd::AbrirEmpresa, false, {}, {}},   // only while no company is open
        // The printer's drawer opened.
        {cmd::AbrirGaveta, true, {},
         [](SContexto& c) {
             const std::string estado = Le(ZtPath(std::string("ecfsim/") + c.e.marca->pastaEstado + "/state"));
             return estado.find("\ndevices\t1") != std::string::npos;
         }},
        // The printer layer's configuration dialog.
        {cmd::ConfigurarImpressoraFiscal, true, {}, [](SContexto& c) { return c.Janela("3009"); }},
        // Every right of the user is needed: given for this row on.
        {cmd::FuncoesAdministrativasTEF, true,
         [](SContexto& c) {
             reinterpret_cast<BYTE*>(&c.e.app->GetAppInfo()->GetControle())[1460] = 1;
             c.e.ambiente->VizinhosApp()->SetExecutorTEFAdministrativo(
                 [&c](IVendaroTelaVenda&, BYTE, bool, std::function<bool()>) { c.dialogos.push_back(cmd::FuncoesAdministrativasTEF); });
         },
         [](SContexto& c) { return c.Dialogo(cmd::FuncoesAdministrativasTEF); }},
        {cmd::BarraFerramentas, true, {},
         [](SContexto& c) { auto* b = c.e.Frame()->findChild<QToolBar*>(); return b && !b->isVisible(); }},
        {cmd::BarraStatus, true, {},
         [](SContexto& c) { auto* s = c.e.Frame()->findChild<QStatusBar*>(); return s && !s->isVisible(); }},
        {cmd::VendaBalanca, true, {}, [](SContexto& c) { return c.Dialogo(163); }},
        {cmd::VendaBalancaAtalho, true, {}, [](SContexto& c) { return c.Dialogo(163); }},
        {cmd::InformacoesImpressora, true, {}, [](SContexto& c) { return c.Dialogo(117); }},
        {cmd::CuponsFiscaisEmitidos, true, {}, [](SContexto& c) { return c.Dialogo(122); }},
        {cmd::MapaResumo, true, {}, [](SContexto& c) { return c.Dialogo(123); }},
        {cmd::LogCOO, true, {}, [](SContexto& c) { return c.Dialogo(127); }},
        // The day is open: the opening says so, else its dialog.
        {cmd::AberturaDia, true, {},
         [](SContexto& c) { return c.Dialogo(108) || c.Caixa("Tovra ECF - Duplano - Abertura do Dia."); }},
        {cmd::FechamentoDia, true, [](SContexto& c) { c.e.caixas->AnswerPart("", IDNO); },
         [](SContexto& c) { return c.Caixa(kLegendaFechamento); }},
        {cmd::Sangrias, true, {}, [](SContexto& c) { return c.Dialogo(106); }},
        {cmd::Suprimentos, true, {}, [](SContexto& c) { return c.Dialogo(105); }},
        {cmd::TrocaOperador, true, {}, [](SContexto& c) { return c.Janela("124"); }},
        {cmd::Sincronizar, true, {}, [](SContexto& c) { return c.Dialogo(109); }},
        {cmd::IntegracaoComercial, true, {}, [](SContexto& c) { return c.Dialogo(111); }},
        {cmd::LeituraX, true, {}, [](SContexto& c) { return c.NaFita("LEITURA X") && c.Registrado(); }},
        // The fiscal memory read in full, or simplified.
        {cmd::LMFC, true, {}, [](SContexto& c) { return c.NaFita("FISCAL COMPLETA"); }},
        {cmd::LMFS, true, {}, [](SContexto& c) { return c.NaFita("FISCAL SIMPLIFICADA"); }},
        // Each file of the fiscal menu asks its own period.
        // The mirror identifies the printer first: a silent one opens no period.
        {cmd::EspelhoMFD, true, {},
         [](SContexto& c) {
             if (!c.Janela("Espelho MFD / Memória Fiscal")) return false;
             CImpressoraCalada calada(c);
             c.e.Menu(cmd::EspelhoMFD);
             return c.Caixa(CarregaMensagem(205, "JQ")) && !c.Janela("Espelho MFD / Memória Fiscal");
         }},
        {cmd::ArqMFD, true, {}, [](SContexto& c) { return c.Janela("Arquivo MFD"); }},
        {cmd::TabelaProdutos, true, {}, [](SContexto& c) { return c.Janela("Tabela de Produtos"); }},
        {cmd::Estoque, true, {}, [](SContexto& c) { return c.Janela("Estoque"); }},
        {cmd::DAVEmitidos, true, {}, [](SContexto& c) { return c.Janela("DAV Emitidos"); }},
        {cmd::MovimentosECF, true, {}, [](SContexto& c) { return c.Janela("Movimentos por ECF"); }},
        {cmd::MeiosPagamento, true, {}, [](SContexto& c) { return c.NaFita("MEIOS DE PAGAMENTO"); }},
        // The utility library was prepared for the open company.
        {cmd::IdentificacaoPAFECF, true, {},
         [](SContexto& c) {
             const std::string fita = Le(ZtPath(std::string("ecfsim/") + c.e.marca->pastaEstado + "/tape.txt"));
             return c.Impresso() && fita.find("Empresa: DEMO", c.antes.fita) != std::string::npos;
         }},
        {cmd::VendasPeriodo, true, {}, [](SContexto& c) { return c.Janela("Vendas do Período"); }},
        {cmd::IndiceTecnicoProducao, true, {},
         [](SContexto& c) { return c.Janela("Tabela de Índice Técnico de Produção"); }},
        // The parameters report names the printer's port.
        {cmd::ParametrosConfiguracao, true, {}, [](SContexto& c) { return c.NaFita("Porta: ") && c.Registrado(); }},
        // The printer's own report, then the question of this command.
        {cmd::RelatorioInformacoesImpressora, true, [](SContexto& c) { c.e.caixas->AnswerPart("", IDNO); },
         [](SContexto& c) { return c.Impresso() && c.Caixa("Conectividade com a impressora fiscal está OK"); }},
        {cmd::NotaPromissoria, true, {}, [](SContexto& c) { return c.Dialogo(120); }},
        {cmd::Sintegra, true, {}, [](SContexto& c) { return c.Dialogo(114); }},
        // Every right of the user is needed: the demo's manager holds them.
        // The download asks its period without identifying the printer.
        {cmd::DownloadMemoriaFiscal, true, {},
         [](SContexto& c) {
             CImpressoraCalada calada(c);
             c.e.Menu(cmd::DownloadMemoriaFiscal);
             return c.Janela("Espelho MFD / Memória Fiscal") && !c.Caixa(CarregaMensagem(205, "JQ"));
         }},
        {cmd::Ajuda, true, {}, [](SContexto& c) { return c.Dialogo(cmd::Ajuda); }},
        {cmd::ConteudoIndice, true, {}, [](SContexto& c) { return c.Dialogo(cmd::ConteudoIndice); }},
        {cmd::Sobre, true, {}, [](SContexto& c) { return c.Janela("ZTAboutBox"); }},
        {cmd::FecharEmpresa, true, [](SContexto& c) { c.e.caixas->AnswerPart("", IDNO); },
         [](SContexto& c) { return c.Caixa("Deseja atualizar as movimentações"); }},
        {cmd::Sair, true, [](SContexto& c) { c.e.caixas->AnswerPart("", IDNO); },
         [](SContexto& c) { return c.Caixa("Deseja sair da Emissão de Cupom Fiscal?") && c.e.Frame()->isVisible(); }},
    };
    return linhas;
}

// The dialog runners of the program record the dialog instead of showing it.
void GravaDialogos(SContexto& c) {
    CVendaroFormViewLogica& logica = c.e.Tela()->Logica();
    logica.SetExecutaDialogoDia([&c](CDialogoDia& d) {
        c.dialogos.push_back(d.Id());
        return IDCANCEL;
    });
    logica.SetExecutaSincroniza([&c](CVendaroSincroniza&) {
        c.dialogos.push_back(109);
        return false;
    });
    logica.VendaBalanca().executaBalanca = [&c](CVendaroBalanca&) {
        c.dialogos.push_back(163);
        return false;
    };
    c.e.ambiente->Documento()->SetExecutorDialogo([&c](CVendaroDialogoLogica& d) {
        c.dialogos.push_back(d.Recurso());
        return IDCANCEL;
    });
    c.e.ambiente->Documento()->mostraAjuda = [&c](bool principal) {
        c.dialogos.push_back(principal ? cmd::Ajuda : cmd::ConteudoIndice);
    };
}

// Every window's texts: none holds the replacement character.
void SemCaracterSubstituto(Estado& e, const std::string& onde) {
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        for (QWidget* w : janela->findChildren<QWidget*>()) {
            QString texto;
            if (auto* l = qobject_cast<QLabel*>(w)) texto = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w)) texto = b->text();
            else if (auto* ed = qobject_cast<QLineEdit*>(w)) texto = ed->text();
            EXPECT_FALSE(texto.contains(QChar(0xFFFD))) << onde << ": " << w->objectName().toStdString();
        }
        for (QAction* a : janela->findChildren<QAction*>())
            EXPECT_FALSE(a->text().contains(QChar(0xFFFD))) << onde << ": " << a->objectName().toStdString();
    }
    (void)e;
}

class ProgramaLigadoTeste : public ZtRootTest {
protected:
    std::string Falhas() const { return UmPorLinha(m_dia.Falhas()); }
    CDiaRoteiro m_dia{SOpcoesDia{}};
};

}  // namespace

TEST_F(ProgramaLigadoTeste, EveryControlOfTheSalesScreenAndEveryMenuCommandReachesItsHandler) {
    ASSERT_TRUE(m_dia.PreparaMaquina()) << Falhas();
    // Product 1015's third grade, the fabric, so that every grade field is open.
    ASSERT_TRUE(m_dia.AlteraBaseCentral({
        "INSERT INTO grade (empresa, identificador1, identificador2) VALUES ('DEMO', 3, 1)",
        "INSERT INTO grade_item (empresa, identificador1, identificador2, ordem, ponteiro, descricao)"
        " VALUES ('DEMO', 3, 1, 1, 1, 'Malha'), ('DEMO', 3, 1, 2, 2, 'Linho')",
        "UPDATE produto SET grade3 = 3 WHERE empresa = 'DEMO' AND ponteiro = 15",
    })) << Falhas();
    const bool ok = m_dia.ExecutaCom(2, [](Estado& e) {
        SContexto c{e, {}, {}};
        GravaDialogos(c);
        e.fechaInesperadas = true;
        CVendaroFormView* tela = e.Tela();
        // The price-table fields are open to the operator.
        reinterpret_cast<BYTE*>(&e.app->GetAppInfo()->GetControle())[1465] = 1;
        tela->HabilitaControles(true);
        SemCaracterSubstituto(e, "inicio");

        // The form's controls, enumerated: each has its row.
        std::map<int, const SLinhaCampo*> campos;
        for (const SLinhaCampo& l : LinhasCampos()) campos[l.id] = &l;
        std::set<int> enumerados;
        for (QWidget* w : tela->findChildren<QWidget*>()) {
            bool numero = false;
            const int id = w->objectName().toInt(&numero);
            if (!numero || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w))) continue;
            enumerados.insert(id);
            EXPECT_EQ(campos.count(id), 1u) << "controle " << id << " sem linha";
        }
        for (const SLinhaCampo& l : LinhasCampos()) {
            SCOPED_TRACE(std::string("controle ") + std::to_string(l.id) + " " + l.nome);
            EXPECT_EQ(enumerados.count(l.id), 1u);
            if (l.gesto == EGesto::Nenhum) continue;
            e.caixas->ClearRows();
            e.Ativa();
            if (l.prepara) l.prepara(c);
            QApplication::processEvents();
            c.antes = c.Marca();
            QWidget* campo = e.Controle(tela, l.id);
            if (!campo) continue;
            EXPECT_TRUE(campo->isEnabled());
            if (l.gesto == EGesto::Clica) {
                e.Clica(campo);
            } else if (l.gesto == EGesto::Valor) {
                // The field's own value changes, as an item handler's price does.
                if (auto* valor = dynamic_cast<CZTEditValorLogica*>(campo)) valor->SetValor(250000000);
            } else {
                e.Digita(campo, l.texto);
                if (l.gesto == EGesto::Sai) e.Tecla(campo, Qt::Key_Tab);
            }
            QApplication::processEvents();
            EXPECT_TRUE(l.efeito(c)) << c.ultimaCaixa() << " | total " << tela->GetTexto(ctl::TotalItem);
        }
        SemCaracterSubstituto(e, "campos");

        // The menu's commands, enumerated: each has its row.
        std::map<int, const SLinhaMenu*> comandos;
        for (const SLinhaMenu& l : LinhasMenu()) comandos[l.id] = &l;
        std::set<int> acoes;
        for (QAction* a : e.Frame()->findChildren<QAction*>()) {
            bool numero = false;
            const int id = a->objectName().toInt(&numero);
            if (!numero) continue;
            acoes.insert(id);
            EXPECT_EQ(comandos.count(id), 1u) << "comando " << id << " sem linha";
        }
        // The sale the form's rows opened is cancelled first: the commands
        // run with no coupon open.
        CancelaCupom(c);
        for (const SLinhaMenu& l : LinhasMenu()) {
            SCOPED_TRACE("comando " + std::to_string(l.id));
            EXPECT_EQ(acoes.count(l.id), 1u);
            e.caixas->ClearRows();
            e.Ativa();
            QAction* acao = e.Frame()->findChild<QAction*>(QString::number(l.id));
            if (!acao) continue;
            if (l.prepara) l.prepara(c);
            for (QMenu* menu : e.Frame()->findChildren<QMenu*>())
                if (menu->actions().contains(acao)) e.Frame()->AtualizaMenu(menu);
            EXPECT_EQ(acao->isEnabled(), l.habilitado);
            if (!acao->isEnabled() || !l.efeito) continue;
            c.antes = c.Marca();
            acao->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(l.efeito(c)) << c.ultimaCaixa();
        }
        SemCaracterSubstituto(e, "menu");
        return true;
    });
    EXPECT_TRUE(ok) << Falhas();
}
