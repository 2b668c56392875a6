// The first binding of the printer to the local base, through the real till on
// the demo as zt-instala leaves it (an ECF the central database knows nothing
// of yet), on the embedded central database and on PostgreSQL: the control
// file that takes the binding, the binding's COO log entry (locally and
// centrally) and the printer's figures collected for the ECF that asks for
// them; each next start a fresh process.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/RegistrosLocaisTeste.h"
#include "pos/app/testing/ReinicioTeste.h"
#include "pos/front/VendaroDoc.h"
#include "pos/front/VendaroSincroniza.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/testing/BaseCentralTeste.h"

namespace fs = std::filesystem;

namespace {

using Estado = CDiaRoteiro::Estado;

// The serial of the printer zt-instala installs (the simulated Bematech on
// COM1), which the demo's ECF 1 names.
constexpr const char* kSerie = "BESIM000001";
constexpr const char* kPastaImpressora = "bematech-COM1";
constexpr const char* kPerguntaVinculo = "Deseja utilizar essa impressora";

// The variables that make this program the next start of the till: the file
// its result goes to and the installation's root.
constexpr const char* kVariavelReinicio = "ZT_PRIMEIRO_VINCULO_REINICIO";
constexpr const char* kVariavelRaiz = "ZT_PRIMEIRO_VINCULO_RAIZ";
constexpr const char* kVariavelMarca = "ZT_PRIMEIRO_VINCULO_MARCA";
constexpr const char* kVariavelPasta = "ZT_PRIMEIRO_VINCULO_PASTA";
// Set: the next start opens the company again (its control file lost), the
// printer's day being open already.
constexpr const char* kVariavelReabreEmpresa = "ZT_PRIMEIRO_VINCULO_REABRE_EMPRESA";

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}


// "Arquivo > Abrir Empresa" with the printer of another till not freed and
// every other question answered yes; `aoAceitar` runs as the operator
// answers yes to the binding question. The boxes the opening showed.
std::string AbreEmpresaAceitandoVinculo(Estado& e, const std::function<void()>& aoAceitar) {
    const size_t antes = e.caixasMostradas.size();
    e.caixas->AnswerPart("Liberar a impressora desse outro caixa", IDNO);
    e.caixas->AnswerPart("", IDYES);
    const auto registra = e.caixas->aoResponder;
    e.caixas->aoResponder = [&](const ScriptedMessageBox::Shown& caixa, int resposta) {
        registra(caixa, resposta);
        if (caixa.text.find(kPerguntaVinculo) != std::string::npos && resposta == IDYES) aoAceitar();
    };
    e.Menu(cmd::AbrirEmpresa);
    e.caixas->aoResponder = registra;
    return UmPorLinha(e.caixasMostradas, antes);
}

// The control file as the next start reads it.
REG_DPL_CONTROLE ControleNoArquivo() {
    CZTAppInfo app;
    REG_DPL_CONTROLE c{};
    EXPECT_TRUE(CVendaroDados().LeControle(&c));
    return c;
}
std::string Serie(const REG_DPL_CONTROLE& c) { return std::string(c.cNumeroSerie, strnlen(c.cNumeroSerie, sizeof c.cNumeroSerie)); }

// The central database's last COO log entry of ECF `ecf` of the demo
// company, as stored (false when it holds none).
bool UltimoLogCentral(int ecf, REG_DPL_LOGCOO* log) {
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        ADD_FAILURE() << erro;
        return false;
    }
    std::string hex;
    base.Sessao() << "SELECT registro FROM log_coo_ultimo WHERE empresa = 'DEMO' AND ecf = " + std::to_string(ecf),
        soci::into(hex);
    if (!base.Sessao().got_data()) return false;
    if (hex.size() != 2 * sizeof *log) {
        ADD_FAILURE() << "central record of " << hex.size() << " hex digits";
        return false;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(log);
    for (size_t i = 0; i < sizeof *log; ++i) bytes[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return true;
}

using dia_roteiro::Sincroniza;

size_t CuponsImpressos(const std::string& pasta = kPastaImpressora) {
    size_t n = 0;
    for (const SDocumentoJornal& d : JornalImpressora(pasta)) n += d.tipo == "CF";
    return n;
}

class CPrimeiroVinculoBase : public ZtRootTest {
protected:
    bool Prepara(ZtBackendTeste backend, const std::string& marca = {}) {
        if (!m_base.Prepara(backend)) return false;
        SOpcoesDia opcoes;
        if (!marca.empty()) {
            const SMarcaDia* m = MarcaDia(marca);
            if (!m) return false;
            opcoes.marca = m_marca = marca;
            m_serie = m->serie;
            m_pasta = m->pastaEstado;
        }
        if (backend == ZtBackendTeste::postgresql) opcoes.baseCentral = m_base.Conexao();
        // The bridge's login, when the test opens the company itself, is the manager's.
        opcoes.loginGerente = true;
        m_dia = std::make_unique<CDiaRoteiro>(std::move(opcoes));
        const bool ok = m_dia->PreparaMaquina();
        EXPECT_TRUE(ok) << Falhas();
        return ok;
    }
    std::string Falhas() const { return UmPorLinha(m_dia->Falhas()); }

    // The next start, in a fresh process (this test program again, running
    // PrimeiroVinculoProximoInicio.AbreVendeESincroniza on this root): the
    // company and the day opened as the operator opens them (a printer not
    // bound is bound, the question answered yes), a sale of 1005, the
    // synchronisation. With `morte`, killed at that point.
    SReinicio Reinicia(const char* morte = nullptr) {
        const std::string n = std::to_string(++m_reinicios);
        const std::string resultado = m_root.path() + "reinicio-" + n + ".txt";
        const std::string saida = m_root.path() + "reinicio-" + n + ".log";
        std::map<std::string, std::string> ambiente{{kVariavelReinicio, resultado}, {kVariavelRaiz, ZtPath("")}};
        if (morte) ambiente["ZT_PONTO_MORTE"] = morte;
        if (!m_marca.empty()) ambiente[kVariavelMarca] = m_marca;
        if (m_reabreEmpresa) ambiente[kVariavelReabreEmpresa] = "1";
        ambiente[kVariavelPasta] = m_pasta;
        const pid_t filho = IniciaPrograma(fs::read_symlink("/proc/self/exe").string(),
                                           {"--gtest_filter=PrimeiroVinculoProximoInicio.AbreVendeESincroniza"},
                                           ambiente, saida);
        if (morte) {
            EXPECT_EQ(EsperaPrograma(filho), -SIGKILL) << "not killed at " << morte << "\n" << Le(saida);
            return {};
        }
        EXPECT_EQ(EsperaPrograma(filho), 0) << Le(saida);
        return LeReinicio(resultado, Le(saida));
    }

    // A start that binds the printer sells, names no coupon missing nor the
    // files as another printer's, and its synchronisation is OK; the printer
    // is bound in the control file.
    void ConfereVendeVinculada(const SReinicio& r) {
        EXPECT_TRUE(r.vendeu) << r.caixas;
        EXPECT_EQ(r.caixas.find("ausente"), std::string::npos) << r.caixas;
        EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("além do contador")), std::string::npos) << r.caixas;
        EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("sem número de série")), std::string::npos) << r.caixas;
        EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("não está sincronizada com a base local")), std::string::npos)
            << r.caixas;
        EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
        EXPECT_EQ(Serie(ControleNoArquivo()), m_serie);
        EXPECT_EQ(CuponsImpressos(m_pasta), 1u);
    }

    ZtBaseTeste m_base;
    std::string m_marca, m_serie = kSerie, m_pasta = kPastaImpressora;
    bool m_reabreEmpresa = false;
    std::unique_ptr<CDiaRoteiro> m_dia;
    int m_reinicios = 0;
};

class PrimeiroVinculo : public CPrimeiroVinculoBase, public ::testing::WithParamInterface<ZtBackendTeste> {};

// The company opened on a disk that refuses every write of the local store
// from the operator's Yes to the binding's question on: the control file
// cannot take the binding. Nothing is bound, in memory as in the file; one
// box names the control file and the printer and says it was not bound; the
// company does not open, and nothing of the binding is logged. The next
// start (a fresh process, the disk sound) asks again, binds and sells.
TEST_P(PrimeiroVinculo, AControlFileThatCannotBeWrittenBindsNothingAndTheNextStartAsksAgain) {
    ZT_PREPARA(Prepara(GetParam()));
    int recusadas = 0;
    bool aberta = true;
    std::string serieNaMemoria = "?", caixasDaAbertura;
    ASSERT_TRUE(m_dia->ExecutaCom(0, [&](Estado& e) {
        caixasDaAbertura = AbreEmpresaAceitandoVinculo(e, [&recusadas] {
            ZtSetInjetorGravacaoLocal([&recusadas] {
                ++recusadas;
                return ZtFalhaGravacaoLocal::falha;
            });
        });
        ZtSetInjetorGravacaoLocal({});
        aberta = e.app->GetAppInfo()->EmpresaAberta();
        serieNaMemoria = Serie(e.app->GetAppInfo()->GetControle());
        return true;
    })) << Falhas();
    ASSERT_GT(recusadas, 0) << "no write was refused: the case is not made\n" << caixasDaAbertura;
    EXPECT_FALSE(aberta) << caixasDaAbertura;
    EXPECT_EQ(serieNaMemoria, "") << caixasDaAbertura;
    // The control file, when there is one, binds nothing either.
    if (fs::exists(CZTAppInfo().GetNomeArquivoControle())) {
        EXPECT_EQ(Serie(ControleNoArquivo()), "");
    }
    // One box says what failed and that the printer was not bound.
    EXPECT_NE(caixasDaAbertura.find(Cp1252ToUtf8("não pôde ser gravado")), std::string::npos) << caixasDaAbertura;
    EXPECT_NE(caixasDaAbertura.find(CZTAppInfo().GetNomeArquivoControle()), std::string::npos) << caixasDaAbertura;
    EXPECT_NE(caixasDaAbertura.find(std::string(kSerie) + Cp1252ToUtf8(") não foi vinculada")), std::string::npos)
        << caixasDaAbertura;
    // Nothing of the binding logged centrally.
    REG_DPL_LOGCOO central{};
    EXPECT_FALSE(UltimoLogCentral(1, &central)) << int{central.cTipoOperacao};

    const SReinicio r = Reinicia();
    EXPECT_NE(r.caixas.find(kPerguntaVinculo), std::string::npos) << r.caixas;
    ConfereVendeVinculada(r);
}

// A first binding of an ECF the central database holds nothing of, the ECF
// set to collect the printer's figures (X reading): the binding logs its
// entry of kind 16 centrally and locally (written sent, naming the printer
// bound, with no counters), and collects the X reading into an
// operator-entry record of kind 1 with the printer's own figures. The
// next start (a fresh process) sells, names no coupon missing and sends.
TEST_P(PrimeiroVinculo, ANewECFLogsTheBindingCentrallyAndCollectsTheXReading) {
    ZT_PREPARA(Prepara(GetParam()));
    ASSERT_TRUE(m_dia->AlteraBaseCentral({"UPDATE ecf SET coleta_leitura_x = 1"})) << Falhas();
    int ecf = 0;
    uint16_t usuario = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(1, [&](Estado& e) {
        ecf = e.app->GetAppInfo()->GetControle().iPonteiroECF;
        usuario = e.app->GetAppInfo()->GetControle().iUsuario;
        return e.app->GetAppInfo()->EmpresaAberta();
    })) << Falhas();
    ASSERT_EQ(ecf, 1);
    ASSERT_EQ(usuario, dia_roteiro::kCodigoGerente);

    REG_DPL_LOGCOO central{};
    ASSERT_TRUE(UltimoLogCentral(ecf, &central));
    EXPECT_EQ(central.cTipoOperacao, 16);
    EXPECT_EQ(central.iPonteiroECF, ecf);
    EXPECT_STREQ(central.cNumeroSerie, kSerie);
    EXPECT_EQ(central.lCOO, 0u);

    auto logs = RegistrosLocaisDemo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO);
    ASSERT_EQ(logs.size(), 1u);
    MascaraLogCOO(logs[0]);
    EXPECT_EQ(logs[0].cTipoOperacao, 16);
    EXPECT_EQ(logs[0].iPonteiroECF, ecf);
    EXPECT_EQ(logs[0].cEnviado, 1);
    // It names the printer bound, and has none of any printer's counters.
    EXPECT_STREQ(logs[0].cNumeroSerie, kSerie);
    EXPECT_EQ(logs[0].lCOO, 0u);
    EXPECT_EQ(logs[0].lCCF, 0);
    EXPECT_EQ(logs[0].vGrandeTotal, 0);
    EXPECT_EQ(logs[0].iData, central.iData);

    // The X reading's figures as the printer keeps them (its state: the
    // counters' line starts with the COO; no state yet is a printer that
    // changed nothing, every counter and total 0).
    int64_t cooImpressora = 0, grandeTotal = 0;
    {
        std::ifstream estado(ZtPath(std::string("ecfsim/") + kPastaImpressora + "/state"));
        for (std::string linha; std::getline(estado, linha);) {
            if (linha.rfind("counters\t", 0) == 0) cooImpressora = std::stoll(Divide(linha.substr(9), '\x1f').at(0));
            if (linha.rfind("grandTotal\t", 0) == 0) grandeTotal = std::stoll(linha.substr(11));
        }
    }
    const auto trocas = RegistrosLocaisDemo<REG_DPL_TROCA_OPERADOR>(ARQ_DPL_TROCA_OPERADOR);
    ASSERT_EQ(trocas.size(), 1u);
    EXPECT_EQ(trocas[0].cTipo, 1);
    EXPECT_EQ(trocas[0].iPonteiroECF, ecf);
    EXPECT_EQ(trocas[0].iUsuario, dia_roteiro::kCodigoGerente);
    EXPECT_EQ(static_cast<int64_t>(trocas[0].lCOO), cooImpressora);
    EXPECT_EQ(trocas[0].vGrandeTotal, grandeTotal);
    // Nothing sold, supplied or withdrawn on the day yet.
    EXPECT_EQ(trocas[0].vVendaBruta, 0);
    EXPECT_EQ(trocas[0].vSuprimento, 0);
    EXPECT_EQ(trocas[0].vSangria, 0);
    EXPECT_EQ(trocas[0].iData, logs[0].iData);

    ConfereVendeVinculada(Reinicia());
}

// A printer replaced on the open till: the ECF's record names the new
// printer, its port (COM2) chosen in "Configurar Impressora Fiscal" drops the
// old binding, and the synchronisation that brings the record binds the new
// one; the disk refuses every write from the moment the old printer's files
// are closed. The binding the control file did not take leaves the company
// bound to nothing, in memory as in the file, and says so; the next start (a
// fresh process, the disk sound) binds the new printer, sells and sends.
TEST_P(PrimeiroVinculo, ABindingAfterADropThatTheControlFileRefusesLeavesNothingBoundInMemory) {
    ZT_PREPARA(Prepara(GetParam()));
    constexpr const char* kSerieNova = "BESIM000002";
    int ecf = 0, recusadas = 0;
    bool armado = false;
    std::string serieNaMemoria = "?", caixas;
    ASSERT_TRUE(m_dia->ExecutaCom(2, [&](Estado& e) {
        ecf = e.app->GetAppInfo()->GetControle().iPonteiroECF;
        if (ecf < 1 || !m_dia->AlteraBaseCentral({std::string("UPDATE ecf SET numero_serie = '") + kSerieNova +
                                                  "' WHERE empresa = 'DEMO' AND ponteiro = " + std::to_string(ecf)}))
            return false;
        e.Espera("3009", [&e](QDialog* d) {
            auto* porta = e.Controle<QComboBox>(d, 3032);
            if (porta) {
                porta->setFocus(Qt::TabFocusReason);
                QTest::keyClick(porta, Qt::Key_Home);
                for (int i = 0; i < porta->count() && !porta->currentText().startsWith(QStringLiteral("COM2")); ++i)
                    QTest::keyClick(porta, Qt::Key_Down);
            }
            e.Clica(e.Controle(d, 1));
        });
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        e.Menu(cmd::ConfigurarImpressoraFiscal);
        e.Ativa();
        const size_t antes = e.caixasMostradas.size();
        const auto observador = DefineObservadorPontoMorte([&](const char* ponto) {
            if (std::string(ponto) != morte::TrocaMarcasGravadas || armado) return;
            armado = true;
            ZtSetInjetorGravacaoLocal([&recusadas] {
                ++recusadas;
                return ZtFalhaGravacaoLocal::falha;
            });
        });
        e.caixas->AnswerPart("Deseja prosseguir", IDYES);
        e.Espera("109", [&e](QDialog* d) {
            if (QWidget* caixa = e.Controle(d, kCaixasSincroniza[7])) {
                caixa->setFocus(Qt::TabFocusReason);
                QTest::keyClick(caixa, Qt::Key_Space);
            }
            e.Clica(e.Controle(d, 1));
        });
        e.Menu(cmd::Sincronizar);
        ZtSetInjetorGravacaoLocal({});
        DefineObservadorPontoMorte(observador);
        serieNaMemoria = Serie(e.app->GetAppInfo()->GetControle());
        caixas = UmPorLinha(e.caixasMostradas, antes);
        return true;
    })) << Falhas();
    ASSERT_TRUE(armado) << "the old printer's files were not closed: the case is not made\n" << caixas;
    ASSERT_GT(recusadas, 0) << caixas;
    EXPECT_NE(caixas.find(std::string(kSerieNova) + Cp1252ToUtf8(") não foi vinculada")), std::string::npos) << caixas;
    EXPECT_EQ(serieNaMemoria, "") << caixas;
    EXPECT_EQ(Serie(ControleNoArquivo()), "");
    EXPECT_EQ(CuponsImpressos("bematech-COM2"), 0u);

    m_serie = kSerieNova;
    m_pasta = "bematech-COM2";
    ConfereVendeVinculada(Reinicia());
}

// The central database stops answering at the operator's Yes to the first
// binding (the installation's connection points at a closed port) and
// answers again before the next start: the company opens on the printer,
// nothing of the binding reaches the central database, and the next start
// (a fresh process) binds it with the entry logged once, centrally and
// locally, the X reading collected, sells and sends.
TEST_P(PrimeiroVinculo, TheCentralDatabaseUnreachableAtTheFirstBindingIsBoundAgainWhenItAnswers) {
    ZT_PREPARA(Prepara(GetParam()));
    ASSERT_TRUE(m_dia->AlteraBaseCentral({"UPDATE ecf SET coleta_leitura_x = 1"})) << Falhas();
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    std::string caixasDaAbertura;
    bool fechada = false;
    ASSERT_TRUE(m_dia->ExecutaCom(0, [&](Estado& e) {
        caixasDaAbertura = AbreEmpresaAceitandoVinculo(e, [&fechada] {
            fechada = GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                          "host=127.0.0.1 port=1 dbname=nada connect_timeout=2") == ERROR_SUCCESS;
        });
        return true;
    })) << Falhas();
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
              ERROR_SUCCESS);
    ASSERT_TRUE(fechada) << caixasDaAbertura;
    REG_DPL_LOGCOO central{};
    EXPECT_FALSE(UltimoLogCentral(1, &central)) << int{central.cTipoOperacao};

    const SReinicio r = Reinicia();
    ConfereVendeVinculada(r);
    ASSERT_TRUE(UltimoLogCentral(1, &central));
    EXPECT_EQ(central.cTipoOperacao, 16);
    EXPECT_STREQ(central.cNumeroSerie, kSerie);
    size_t vinculos = 0;
    for (REG_DPL_LOGCOO l : RegistrosLocaisDemo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO)) {
        MascaraLogCOO(l);
        if (l.cTipoOperacao != 16) continue;
        ++vinculos;
        EXPECT_STREQ(l.cNumeroSerie, kSerie);
    }
    EXPECT_EQ(vinculos, 1u) << caixasDaAbertura << "\n---\n" << r.caixas;
    // The X reading collected at that binding went up with the sync.
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    long long coletas = -1;
    base.Sessao() << "SELECT COUNT(*) FROM troca_operador WHERE empresa = 'DEMO' AND ecf = 1", soci::into(coletas);
    EXPECT_EQ(coletas, 1);
}

// Two coupons sold and still pending after a first binding, then every
// movement file of the company and the control file lost at once (a failed
// disk): the next start (a fresh process) opens the company as the operator
// does, binds the printer again (the central database's last entry names it)
// and names both coupons by the printer's CCF counter; nothing is sold or sent.
TEST_P(PrimeiroVinculo, EveryFileLostAfterAFirstBindingTheCouponsAreNamedByThePrintersCounter) {
    ZT_PREPARA(Prepara(GetParam()));
    std::vector<std::string> arquivos;
    ASSERT_TRUE(m_dia->ExecutaCom(2, [&](Estado& e) {
        VendeDuasUnidades(e, "1005");
        VendeDuasUnidades(e, "1005");
        CZTAppInfo& app = *e.app->GetAppInfo();
        for (uint16_t n : {ARQ_DPL_CX_CC, ARQ_DPL_CX_TEXTO, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ,
                           ARQ_DPL_MAPA_RESUMO, ARQ_DPL_MR_ALIQ, ARQ_DPL_LOGCOO, ARQ_DPL_TROCA_OPERADOR,
                           ARQ_DPL_TROCA_OPERADOR_FPGTO})
            arquivos.push_back(app.GetNomeArquivo(n, kEmpresaDemo));
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    std::vector<SDocumentoJornal> impressos;
    for (const SDocumentoJornal& d : JornalImpressora(kPastaImpressora))
        if (d.tipo == "CF") impressos.push_back(d);
    ASSERT_EQ(impressos.size(), 2u);
    REG_DPL_LOGCOO central{};
    ASSERT_TRUE(UltimoLogCentral(1, &central));
    ASSERT_STREQ(central.cNumeroSerie, kSerie);
    for (const std::string& a : arquivos) fs::remove(a);
    fs::remove(CZTAppInfo().GetNomeArquivoControle());

    m_reabreEmpresa = true;
    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    for (const SDocumentoJornal& d : impressos) {
        char ccf[16];
        std::snprintf(ccf, sizeof ccf, "CCF %06d", d.ccf);
        EXPECT_NE(r.caixas.find(ccf), std::string::npos) << r.caixas;
    }
    EXPECT_EQ(CuponsImpressos(), 2u);
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    long long cupons = -1;
    base.Sessao() << "SELECT COUNT(*) FROM cupom", soci::into(cupons);
    EXPECT_EQ(cupons, 0);
}

INSTANTIATE_TEST_SUITE_P(Vinculo, PrimeiroVinculo,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

// The first binding on each brand's printer, the ECF collecting the X
// reading: the binding's entry names that printer, and the figures are
// read, not printed: the operator-entry record holds the printer's own COO
// and grand total, no document on the journal is past that COO, and the
// next start (a fresh process) sells with no coupon named missing and sends.
class PrimeiroVinculoMarca : public CPrimeiroVinculoBase, public ::testing::WithParamInterface<std::string> {};

TEST_P(PrimeiroVinculoMarca, TheXReadingCollectedAtTheFirstBindingPrintsNothing) {
    ZT_PREPARA(Prepara(ZtBackendTeste::sqlite, GetParam()));
    ASSERT_TRUE(m_dia->AlteraBaseCentral({"UPDATE ecf SET coleta_leitura_x = 1"})) << Falhas();
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(1, [&](Estado& e) {
        ecf = e.app->GetAppInfo()->GetControle().iPonteiroECF;
        return e.app->GetAppInfo()->EmpresaAberta();
    })) << Falhas();
    ASSERT_GT(ecf, 0);

    REG_DPL_LOGCOO central{};
    ASSERT_TRUE(UltimoLogCentral(ecf, &central)) << "ECF " << ecf;
    EXPECT_EQ(central.cTipoOperacao, 16);
    EXPECT_STREQ(central.cNumeroSerie, m_serie.c_str());
    auto logs = RegistrosLocaisDemo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO);
    ASSERT_FALSE(logs.empty());
    MascaraLogCOO(logs[0]);
    EXPECT_EQ(logs[0].cTipoOperacao, 16);
    EXPECT_STREQ(logs[0].cNumeroSerie, m_serie.c_str());

    int64_t cooImpressora = -1, grandeTotal = -1;
    {
        std::ifstream estado(ZtPath("ecfsim/" + m_pasta + "/state"));
        for (std::string linha; std::getline(estado, linha);) {
            if (linha.rfind("counters\t", 0) == 0) cooImpressora = std::stoll(Divide(linha.substr(9), '\x1f').at(0));
            if (linha.rfind("grandTotal\t", 0) == 0) grandeTotal = std::stoll(linha.substr(11));
        }
    }
    const auto trocas = RegistrosLocaisDemo<REG_DPL_TROCA_OPERADOR>(ARQ_DPL_TROCA_OPERADOR);
    ASSERT_EQ(trocas.size(), 1u) << "the X reading was not collected";
    EXPECT_EQ(trocas[0].cTipo, 1);
    EXPECT_EQ(static_cast<int64_t>(trocas[0].lCOO), cooImpressora < 0 ? 0 : cooImpressora);
    EXPECT_EQ(trocas[0].vGrandeTotal, grandeTotal < 0 ? 0 : grandeTotal);
    EXPECT_EQ(trocas[0].iData, logs[0].iData);
    for (const SDocumentoJornal& d : JornalImpressora(m_pasta))
        EXPECT_LE(d.coo, static_cast<int>(trocas[0].lCOO)) << d.tipo << " printed after the collection";

    ConfereVendeVinculada(Reinicia());
}

INSTANTIATE_TEST_SUITE_P(Marcas, PrimeiroVinculoMarca, ::testing::Values("Bematech", "Daruma", "Elgin", "Epson", "Sweda"),
                         [](const auto& caso) { return std::string(caso.param); });

// The first binding killed at each of its points (the ECF collecting the X
// reading), then the next start (a fresh process): it finds the printer
// bound, or binds it, sells with no coupon named missing and sends.
struct SMorteNoVinculo {
    ZtBackendTeste backend;
    const char* ponto;
};

void PrintTo(const SMorteNoVinculo& m, std::ostream* saida) {
    *saida << (m.backend == ZtBackendTeste::sqlite ? "SQLite/" : "PostgreSQL/") << m.ponto;
}

class PrimeiroVinculoMorto : public CPrimeiroVinculoBase, public ::testing::WithParamInterface<SMorteNoVinculo> {};

TEST_P(PrimeiroVinculoMorto, TheNextStartSellsOnTheBoundPrinter) {
    ZT_PREPARA(Prepara(GetParam().backend));
    ASSERT_TRUE(m_dia->AlteraBaseCentral({"UPDATE ecf SET coleta_leitura_x = 1"})) << Falhas();
    Reinicia(GetParam().ponto);
    const SReinicio r = Reinicia();
    ConfereVendeVinculada(r);
    // The binding is logged once at most.
    size_t vinculos = 0;
    for (const REG_DPL_LOGCOO& l : RegistrosLocaisDemo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO)) vinculos += l.cTipoOperacao == 16;
    EXPECT_LE(vinculos, 1u);
}

std::vector<SMorteNoVinculo> MortesNoVinculo() {
    std::vector<SMorteNoVinculo> v;
    for (ZtBackendTeste b : {ZtBackendTeste::sqlite, ZtBackendTeste::postgresql})
        for (const char* ponto : {morte::VinculoControleGravado, morte::VinculoLogCOOCentral}) v.push_back({b, ponto});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Vinculo, PrimeiroVinculoMorto, ::testing::ValuesIn(MortesNoVinculo()), [](const auto& caso) {
    std::string nome =
        std::string(caso.param.backend == ZtBackendTeste::sqlite ? "SQLite_" : "PostgreSQL_") + caso.param.ponto;
    for (char& c : nome)
        if (c == '-') c = '_';
    return nome;
});

// The next start of the till, run by Reinicia in a process of its own on the
// test's root: the program started as the shop starts it, the company and
// the day opened, a sale of 1005, the synchronisation from the menu.
TEST(PrimeiroVinculoProximoInicio, AbreVendeESincroniza) {
    const char* resultado = std::getenv(kVariavelReinicio);
    const char* raiz = std::getenv(kVariavelRaiz);
    if (!resultado || !raiz) GTEST_SKIP() << "só no processo do próximo início";
    ::setenv("ZT_ROOT", raiz, 1);
    SOpcoesDia opcoes;
    // What an earlier start finished (the company's or the day's opening) is not done again.
    opcoes.passoFeito = [](const std::string& passo) {
        if (std::getenv(kVariavelReabreEmpresa)) return passo != "abertura-empresa";
        return CDiaRoteiro::IndicePasso(passo) < CDiaRoteiro::PassosFeitos();
    };
    if (const char* marca = std::getenv(kVariavelMarca)) opcoes.marca = marca;
    CDiaRoteiro dia{std::move(opcoes)};
    SReinicio r;
    const bool ok = dia.ExecutaCom(2, [&](Estado& e) {
        e.fechaInesperadas = true;
        const char* pastaImpressora = std::getenv(kVariavelPasta);
        const std::string pasta = pastaImpressora ? pastaImpressora : e.marca->pastaEstado;
        const size_t impressos = CuponsImpressos(pasta);
        VendeDuasUnidades(e, "1005");
        r.vendeu = !e.Tela()->Logica().Venda().cupomAberto && CuponsImpressos(pasta) == impressos + 1;
        r.fita = Sincroniza(e);
        return true;
    });
    for (const std::string& caixa : dia.CaixasMostradas()) r.caixas += caixa + "\n";
    GravaReinicio(resultado, r);
    EXPECT_TRUE(ok) << UmPorLinha(dia.Falhas());
}

}  // namespace
