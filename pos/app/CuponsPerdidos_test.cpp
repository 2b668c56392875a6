// Printed coupons whose movement files are lost or replaced between two
// starts of the real program, on the embedded central database and on
// PostgreSQL: the printer's counters and the central database tell what was
// printed, whatever the files still hold. A coupon nobody holds is named by
// its CCF and nothing is sold; one the central database holds is said and
// the till sells on; the synchronisation checks before it sends, and sends
// no coupon of another ECF.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>
#include <cstring>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "printer/core/Lumeta.h"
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

// A row's test name: its backend, then what else tells the row apart
// ("SQLite", "PostgreSQL_LogApagado").
std::string NomeLinha(ZtBackendTeste backend, const std::string& resto = {}) {
    return ZtNomeBackend(::testing::TestParamInfo<ZtBackendTeste>(backend, 0)) + (resto.empty() ? "" : "_" + resto);
}

// Rows of a backend and a case of a table, named by both.
struct NomeBackendECaso {
    template <class Caso>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<ZtBackendTeste, Caso>>& info) const {
        return NomeLinha(std::get<0>(info.param), std::get<1>(info.param).nome);
    }
};

// Rows of a table, named by the case's own name.
struct NomeDoCaso {
    template <class Caso>
    std::string operator()(const ::testing::TestParamInfo<Caso>& info) const {
        return std::string(info.param.nome);
    }
};

// Rows of a backend and a yes-or-no, named by the backend and the word for either.
std::function<std::string(const ::testing::TestParamInfo<std::tuple<ZtBackendTeste, bool>>&)> NomeBackendESimNao(
    std::string sim, std::string nao) {
    return [sim, nao](const auto& info) {
        return NomeLinha(std::get<0>(info.param), std::get<1>(info.param) ? sim : nao);
    };
}

// The company and the fiscal day, opened by the manager, who then sells.
constexpr size_t kAberturas = 2;

// Every movement file of a company, the COO log included.
constexpr uint16_t kMovimentos[] = {ARQ_DPL_CX_CC,  ARQ_DPL_CX_TEXTO,      ARQ_DPL_CX_CI,
                                    ARQ_DPL_CX_CP,  ARQ_DPL_CX_CHQ,        ARQ_DPL_MAPA_RESUMO,
                                    ARQ_DPL_MR_ALIQ, ARQ_DPL_LOGCOO,       ARQ_DPL_TROCA_OPERADOR,
                                    ARQ_DPL_TROCA_OPERADOR_FPGTO};

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void Grava(const std::string& caminho, const std::string& bytes) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << bytes;
}

std::string CaminhoDemo(uint16_t arquivo) {
    CZTAppInfo app;
    CVendaroDados().LeControle(&app.GetControle());
    return app.GetNomeArquivo(arquivo, kEmpresaDemo);
}

// The company's movement files as they are now (absent: empty), by number.
std::vector<std::string> Movimentos() {
    std::vector<std::string> v;
    for (uint16_t n : kMovimentos) v.push_back(Le(CaminhoDemo(n)));
    return v;
}
void RemoveMovimentos() {
    for (uint16_t n : kMovimentos) fs::remove(CaminhoDemo(n));
}
void RestauraMovimentos(const std::vector<std::string>& copia) {
    RemoveMovimentos();
    for (size_t i = 0; i < copia.size(); ++i)
        if (!copia[i].empty()) Grava(CaminhoDemo(kMovimentos[i]), copia[i]);
}

using dia_roteiro::Sincroniza;

// The fiscal coupons on the printer's journal.
std::vector<SDocumentoJornal> CuponsImpressos(const std::string& pasta) {
    std::vector<SDocumentoJornal> v;
    for (const SDocumentoJornal& d : JornalImpressora(pasta))
        if (d.tipo == "CF") v.push_back(d);
    return v;
}

std::string CCF(int ccf) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "CCF %06d", ccf);
    return texto;
}

// The demo company's central coupon of that COO marked cancelled, as the
// channel's correction there would.
void CancelaNaBaseCentral(int coo) {
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    base.Sessao() << "UPDATE cupom SET status = 1 WHERE empresa = 'DEMO' AND coo = " + std::to_string(coo);
}

// How many coupons the central database holds where `condicao` (the test's
// own text) holds; -1 when it cannot be opened.
long long ContaCuponsCentrais(const std::string& condicao) {
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        ADD_FAILURE() << erro;
        return -1;
    }
    long long quantos = 0;
    base.Sessao() << "SELECT COUNT(*) FROM cupom WHERE " + condicao, soci::into(quantos);
    return quantos;
}

// The demo company's central coupons of that COO stored cancelled.
long long CanceladosCentrais(int coo) {
    return ContaCuponsCentrais("empresa = 'DEMO' AND status = 1 AND coo = " + std::to_string(coo));
}

// The central coupons of that ECF and COO (any ECF when `ecf` is 0).
long long CuponsCentrais(int ecf, int coo) {
    std::string condicao = "empresa = 'DEMO' AND coo = " + std::to_string(coo);
    if (ecf != 0) condicao += " AND ecf = " + std::to_string(ecf);
    return ContaCuponsCentrais(condicao);
}
long long TodosCuponsCentrais() { return ContaCuponsCentrais("empresa = 'DEMO'"); }

constexpr const char* kChaveCuponsCentraisTeste = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Cupons na Base Central";

// The installation's mark of the demo company's ECF removed.
LONG ApagaMarcaDemo(int ecf) {
    return ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste,
                              std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf));
}

// The variables that make this program the next start of the till: the file
// its result goes to, and the installation's root (the test main gives every
// run a root of its own).
constexpr const char* kVariavelReinicio = "ZT_CUPONS_PERDIDOS_REINICIO";
constexpr const char* kVariavelRaiz = "ZT_CUPONS_PERDIDOS_RAIZ";
constexpr const char* kVariavelSincroniza = "ZT_CUPONS_PERDIDOS_SINCRONIZA";
// The synchronisation's group ticked (its check box's number; absent: none).
constexpr const char* kVariavelGrupo = "ZT_CUPONS_PERDIDOS_GRUPO";
// The installed printer's brand (absent: the default one).
constexpr const char* kVariavelMarca = "ZT_CUPONS_PERDIDOS_MARCA";
// The printer's folder under ecfsim/ (absent: the brand's on COM1).
constexpr const char* kVariavelPasta = "ZT_CUPONS_PERDIDOS_PASTA";
// Set: after the sale the company is closed ("Arquivo > Fechar Empresa",
// its movements sent and its files removed) instead of the synchronisation.
constexpr const char* kVariavelFecha = "ZT_CUPONS_PERDIDOS_FECHA";
// The day's first steps the next start runs before its sale (absent: none;
// 1 opens the company a closing left closed).
constexpr const char* kVariavelPassos = "ZT_CUPONS_PERDIDOS_PASSOS";
// The records of ECF `ecf` in a central table of the demo company.
long long RegistrosCentrais(const std::string& tabela, int ecf) {
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        ADD_FAILURE() << erro;
        return -1;
    }
    long long quantos = 0;
    base.Sessao() << "SELECT COUNT(*) FROM " + tabela + " WHERE empresa = 'DEMO' AND ecf = " + std::to_string(ecf),
        soci::into(quantos);
    return quantos;
}

struct SCaso {
    const char* nome;
    // Loses or replaces the files with the till stopped (`ecf`: this till's).
    std::function<void(int ecf)> perde;
};

// Another till's movement folder: the same files, every record of ECF `ecf + 1`.
template <typename R>
void OutroECF(uint16_t arquivo, int ecf) {
    std::string bytes = Le(CaminhoDemo(arquivo));
    for (size_t r = 1; (r + 1) * sizeof(R) <= bytes.size(); ++r) {
        R registro{};
        std::memcpy(&registro, bytes.data() + r * sizeof(R), sizeof(R));
        if (registro.iPonteiroECF == ecf) registro.iPonteiroECF = static_cast<uint16_t>(ecf + 1);
        std::memcpy(bytes.data() + r * sizeof(R), &registro, sizeof(R));
    }
    Grava(CaminhoDemo(arquivo), bytes);
}
void DeOutroCaixa(int ecf) {
    OutroECF<REG_DPL_CX_CC>(ARQ_DPL_CX_CC, ecf);
    OutroECF<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO, ecf);
}

// Another till's movement folder under the same ECF number (a sister
// shop's till, its printer of another make), which has sold ten coupons
// more: every coupon and log entry ten numbers further, the log's printer
// serial another.
template <typename R, typename F>
void CadaRegistro(uint16_t arquivo, F muda) {
    std::string bytes = Le(CaminhoDemo(arquivo));
    for (size_t r = 1; (r + 1) * sizeof(R) <= bytes.size(); ++r) {
        R registro{};
        std::memcpy(&registro, bytes.data() + r * sizeof(R), sizeof(R));
        muda(registro);
        std::memcpy(bytes.data() + r * sizeof(R), &registro, sizeof(R));
    }
    Grava(CaminhoDemo(arquivo), bytes);
}
void DeOutroCaixaMesmoECF(int) {
    CadaRegistro<REG_DPL_CX_CC>(ARQ_DPL_CX_CC, [](REG_DPL_CX_CC& c) {
        c.lNumeroCupom = c.lNumeroCupom + 10;
        c.lNumeroCCF = c.lNumeroCCF + 10;
    });
    CadaRegistro<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO, [](REG_DPL_LOGCOO& l) {
        if (l.lCOO != 0) l.lCOO = l.lCOO + 10;
        if (l.lCCF != 0) l.lCCF = l.lCCF + 10;
        std::memset(l.cNumeroSerie, 0, sizeof l.cNumeroSerie);
        std::memcpy(l.cNumeroSerie, "OUTRA0000000001", 15);
    });
}

// Another till's movement folder under the same ECF number that has sold
// fewer coupons (one, where this till printed two): every CCF it holds lies
// within this printer's counter, and only the COO log's printer serial
// tells it from this till's.
void DeOutroCaixaMesmoECFComMenos(int) {
    const std::string caminhoCupons = CaminhoDemo(ARQ_DPL_CX_CC);
    std::string cupons = Le(caminhoCupons);
    ASSERT_GE(cupons.size(), 3 * sizeof(REG_DPL_CX_CC));
    REG_DPL_CX_CC primeiro{};
    std::memcpy(&primeiro, cupons.data() + sizeof(REG_DPL_CX_CC), sizeof primeiro);
    cupons.resize(2 * sizeof(REG_DPL_CX_CC));
    Grava(caminhoCupons, cupons);
    const uint32_t ultimoCOO = static_cast<uint32_t>(primeiro.lNumeroCupom);
    const std::string caminhoLog = CaminhoDemo(ARQ_DPL_LOGCOO);
    const std::string log = Le(caminhoLog);
    std::string outro = log.substr(0, sizeof(REG_DPL_LOGCOO));
    for (size_t r = 1; (r + 1) * sizeof(REG_DPL_LOGCOO) <= log.size(); ++r) {
        REG_DPL_LOGCOO l{};
        std::memcpy(&l, log.data() + r * sizeof l, sizeof l);
        if (l.lCOO > ultimoCOO) continue;
        std::memset(l.cNumeroSerie, 0, sizeof l.cNumeroSerie);
        std::memcpy(l.cNumeroSerie, "OUTRA0000000001", 15);
        MascaraCampoLogCOO(l.cNumeroSerie, sizeof l.cNumeroSerie);
        outro.append(reinterpret_cast<const char*>(&l), sizeof l);
    }
    ASSERT_GT(outro.size(), sizeof(REG_DPL_LOGCOO));
    Grava(caminhoLog, outro);
}

// The same, the other till's COO log with its serial field blanked (a
// hand-edited or damaged log): an entry of this ECF that names no printer
// is no proof the files are this printer's.
void DeOutroCaixaMesmoECFSemSerie(int ecf) {
    DeOutroCaixaMesmoECFComMenos(ecf);
    CadaRegistro<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO,
                                 [](REG_DPL_LOGCOO& l) { std::memset(l.cNumeroSerie, 0, sizeof l.cNumeroSerie); });
}

// This till's own folder with another printer's COO log entries mixed in
// (two logs of the same ECF number joined): every other entry of this ECF
// stamped with another serial, the rest keeping this printer's.
void LogDeDuasImpressoras(int ecf) {
    bool outra = false;
    CadaRegistro<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO, [&](REG_DPL_LOGCOO& l) {
        if (l.iPonteiroECF != ecf || (outra = !outra)) return;
        std::memset(l.cNumeroSerie, 0, sizeof l.cNumeroSerie);
        std::memcpy(l.cNumeroSerie, "OUTRA0000000001", 15);
        MascaraCampoLogCOO(l.cNumeroSerie, sizeof l.cNumeroSerie);
    });
}

const SCaso kCasos[] = {
    // A failed disk: every movement file of the company gone, the log too.
    {"SemArquivos", [](int) { RemoveMovimentos(); }},
    // Another till's whole movement folder copied over this one's.
    {"PastaDeOutroCaixa", [](int ecf) { DeOutroCaixa(ecf); }},
    // The same, from a till that has the same ECF number and sold more.
    {"PastaDeOutroCaixaMesmoECF", [](int ecf) { DeOutroCaixaMesmoECF(ecf); }},
    // The same, from a till that has the same ECF number and sold fewer.
    {"PastaDeOutroCaixaMesmoECFComMenos", [](int ecf) { DeOutroCaixaMesmoECFComMenos(ecf); }},
    // The same, the COO log's serials blanked.
    {"PastaDeOutroCaixaMesmoECFSemSerie", [](int ecf) { DeOutroCaixaMesmoECFSemSerie(ecf); }},
    // This till's folder, its COO log holding entries of two printers.
    {"LogDeDuasImpressoras", [](int ecf) { LogDeDuasImpressoras(ecf); }},
    // The coupon files gone and the COO log, which saw both closing, damaged:
    // zero-filled whole (its zero record too), or cut back to its zero
    // record (an empty log to look at).
    {"SemCuponsLogZeradoInteiro",
     [](int) {
         const std::string log = CaminhoDemo(ARQ_DPL_LOGCOO);
         const size_t tamanho = Le(log).size();
         RemoveMovimentos();
         Grava(log, std::string(tamanho, '\0'));
     }},
    {"SemCuponsLogSoComORegistroZero",
     [](int) {
         const std::string log = CaminhoDemo(ARQ_DPL_LOGCOO);
         const std::string bytes = Le(log);
         RemoveMovimentos();
         Grava(log, bytes.substr(0, sizeof(REG_DPL_LOGCOO)));
     }},
    // Every movement file gone, the installation's mark of the central
    // database past every CCF the printer counted (a settings store of
    // another time): it cannot be a mark of this printer's coupons.
    {"SemArquivosMarcaAlemDoContador",
     [](int ecf) {
         RemoveMovimentos();
         EXPECT_EQ(GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste,
                                      std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf), 999999),
                   ERROR_SUCCESS);
     }},
};

struct SParametro {
    SCaso caso;
    ZtBackendTeste backend;
};

void PrintTo(const SParametro& p, std::ostream* saida) {
    *saida << p.caso.nome << (p.backend == ZtBackendTeste::sqlite ? "/SQLite" : "/PostgreSQL");
}

// The real till on the demo, its central database the embedded one or a
// shop's PostgreSQL (zt-instala --base-central), as ./run.sh installs it.
class CCuponsPerdidosBase : public ZtRootTest {
protected:
    bool Prepara(ZtBackendTeste backend, const std::string& marca = {}) {
        if (!m_base.Prepara(backend)) return false;
        SOpcoesDia opcoes;
        if (!marca.empty()) opcoes.marca = m_marca = marca;
        if (backend == ZtBackendTeste::postgresql) opcoes.baseCentral = m_base.Conexao();
        m_dia = std::make_unique<CDiaRoteiro>(std::move(opcoes));
        const bool ok = m_dia->PreparaMaquina();
        EXPECT_TRUE(ok) << Falhas();
        return ok;
    }
    std::string Falhas() const { return UmPorLinha(m_dia->Falhas()); }
    // A start in this process that only runs the menu's synchronisation;
    // its tape.
    std::string InicioQueSoSincroniza() {
        std::string fita;
        EXPECT_TRUE(m_dia->ExecutaCom(0, [&](Estado& e) {
            e.fechaInesperadas = true;
            fita = Sincroniza(e);
            return true;
        })) << Falhas();
        return fita;
    }
    // On the open day: `pasta` the printer's state folder, a coupon of two
    // units of 1004 sold and a second opened; false when it did not open.
    static bool VendeEAbreSegundo(Estado& e, std::string& pasta) {
        pasta = e.marca->pastaEstado;
        VendeDuasUnidades(e, "1004");
        e.VendeItem("1004", "2", "");
        return e.Tela()->Logica().Venda().cupomAberto;
    }
    // On the open day: `pasta` the printer's state folder, a coupon of two
    // units of 1004 sold, a second opened and the movement files copied into
    // `copia` (the backup, that coupon open); false when it did not open.
    static bool VendeEAbreComCopia(Estado& e, std::string& pasta, std::vector<std::string>& copia) {
        if (!VendeEAbreSegundo(e, pasta)) return false;
        copia = Movimentos();
        return true;
    }
    // The day opened, a coupon of two units of 1004 sold, a second opened
    // and the files copied (the backup), then that second one closed;
    // `pasta` the printer's state folder, `copia` the backup.
    bool VendeComCopiaAberta(std::string& pasta, std::vector<std::string>& copia) {
        return m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
            if (!VendeEAbreComCopia(e, pasta, copia)) return false;
            FechaResumido(e, {{"", 'd'}});
            QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
            QApplication::processEvents();
            return !e.Tela()->Logica().Venda().cupomAberto;
        });
    }
    // The day opened, then two coupons of two units of 1004 sold and closed
    // (with `sincroniza`, the menu's synchronisation after them, ended OK);
    // `pasta` the printer's state folder.
    bool VendeDoisCupons(std::string& pasta, bool sincroniza = false) {
        return m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
            pasta = e.marca->pastaEstado;
            VendeDuasUnidades(e, "1004");
            VendeDuasUnidades(e, "1004");
            if (sincroniza)
                return Sincroniza(e).find("Sincronizando Movimentos ECF - OK") != std::string::npos &&
                       !e.Tela()->Logica().Venda().cupomAberto;
            return !e.Tela()->Logica().Venda().cupomAberto;
        });
    }
    // The day opened, two coupons of two units of 1004 each sold and sent
    // by the menu's synchronisation (each OK); `copia` the movement files
    // as they were between the two (the backup), `pasta` the printer's
    // state folder.
    bool VendeDoisEnviadosComCopia(std::string& pasta, std::vector<std::string>& copia) {
        return m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
            pasta = e.marca->pastaEstado;
            VendeDuasUnidades(e, "1004");
            const bool primeiro = Sincroniza(e).find("Sincronizando Movimentos ECF - OK") != std::string::npos;
            copia = Movimentos();
            VendeDuasUnidades(e, "1004");
            const bool segundo = Sincroniza(e).find("Sincronizando Movimentos ECF - OK") != std::string::npos;
            return primeiro && segundo && !e.Tela()->Logica().Venda().cupomAberto;
        });
    }
    // The next start, in a fresh process (this test program again, running
    // ProximoInicio.TentaVenderESincroniza on this root): a sale of 1005
    // tried, then the synchronisation; whether the sale's coupon opened, the
    // boxes shown and the tape.
    // Without `sincroniza`, the sale only (the central database does not
    // answer: the menu's synchronisation would stop at its connection test).
    // With `morte`, the start is killed at that point (its result is not read).
    SReinicio Reinicia(bool sincroniza = true, const char* morte = nullptr) {
        const std::string n = std::to_string(++m_reinicios);
        const std::string resultado = m_root.path() + "reinicio-" + n + ".txt";
        const std::string saida = m_root.path() + "reinicio-" + n + ".log";
        std::map<std::string, std::string> ambiente{{kVariavelReinicio, resultado},
                                                    {kVariavelRaiz, ZtPath("")},
                                                    {kVariavelSincroniza, sincroniza ? "1" : "0"}};
        if (morte) ambiente["ZT_PONTO_MORTE"] = morte;
        if (!m_marca.empty()) ambiente[kVariavelMarca] = m_marca;
        if (!m_pastaImpressora.empty()) ambiente[kVariavelPasta] = m_pastaImpressora;
        if (m_grupoSincroniza != 0) ambiente[kVariavelGrupo] = std::to_string(m_grupoSincroniza);
        if (m_fecha) ambiente[kVariavelFecha] = "1";
        if (m_passos != 0) ambiente[kVariavelPassos] = std::to_string(m_passos);
        const pid_t filho = IniciaPrograma(fs::read_symlink("/proc/self/exe").string(),
                                           {"--gtest_filter=ProximoInicio.TentaVenderESincroniza"}, ambiente, saida);
        if (morte) {
            EXPECT_EQ(EsperaPrograma(filho), -SIGKILL) << Le(saida);
            return {};
        }
        EXPECT_EQ(EsperaPrograma(filho), 0) << Le(saida);
        return LeReinicio(resultado);
    }

    ZtBaseTeste m_base;
    std::unique_ptr<CDiaRoteiro> m_dia;
    int m_reinicios = 0;
    std::string m_marca;
    std::string m_pastaImpressora;
    int m_grupoSincroniza = 0;   // the next start's synchronisation ticks it (0: no group)
    bool m_fecha = false;        // the next start closes the company instead of synchronising
    size_t m_passos = 0;         // the day's first steps the next start runs
};

class CuponsPerdidos : public CCuponsPerdidosBase, public ::testing::WithParamInterface<SParametro> {};

// Two coupons printed and stored, not yet sent; the files lost or replaced
// with the till stopped. The next start names both by their CCF (the
// printer's counter against what the files, the installation and the central
// database hold), no coupon opens, the synchronisation sends nothing (no
// other ECF's coupon either) and names them. With the files restored, every
// coupon on the journal reaches the central database once.
TEST_P(CuponsPerdidos, TheStartNamesThePrintedCouponsNobodyHoldsAndNothingIsSoldOrSent) {
    ZT_PREPARA(Prepara(GetParam().backend));
    std::string pasta;
    ASSERT_TRUE(VendeDoisCupons(pasta)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    const std::vector<REG_DPL_CX_CC> cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
    ASSERT_EQ(cupons.size(), 2u);
    const int ecf = cupons[0].iPonteiroECF;
    const std::vector<std::string> copia = Movimentos();

    GetParam().caso.perde(ecf);
    const std::vector<std::string> perdidos = Movimentos();
    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    for (const SDocumentoJornal& d : impressos) {
        EXPECT_NE(r.caixas.find(CCF(d.ccf)), std::string::npos) << r.caixas;
        EXPECT_NE(r.fita.find(CCF(d.ccf)), std::string::npos) << r.fita;
    }
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << r.fita;
    // Nothing printed, nothing written, nothing sent: not this ECF's coupons,
    // not another's.
    EXPECT_EQ(CuponsImpressos(pasta).size(), 2u);
    EXPECT_EQ(Movimentos(), perdidos);
    EXPECT_EQ(TodosCuponsCentrais(), 0);

    // The files restored: the till sells again and every printed coupon
    // goes up once.
    RestauraMovimentos(copia);
    const SReinicio depois = Reinicia();
    EXPECT_TRUE(depois.vendeu) << depois.caixas;
    EXPECT_EQ(depois.caixas.find("ausente"), std::string::npos) << depois.caixas;
    EXPECT_NE(depois.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << depois.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), 3);
}

std::vector<SParametro> Parametros() {
    std::vector<SParametro> v;
    for (ZtBackendTeste b : {ZtBackendTeste::sqlite, ZtBackendTeste::postgresql})
        for (const SCaso& c : kCasos) v.push_back({c, b});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Perdas, CuponsPerdidos, ::testing::ValuesIn(Parametros()), [](const auto& caso) {
    return std::string(caso.param.caso.nome) + "_" + NomeLinha(caso.param.backend);
});

// The central database already holds what the files lack: an older backup
// restored after its coupons and the next went up (the installation's mark
// kept, or lost with it). Nothing is lost: the till says so when it had to
// ask, sells on, and the synchronisation succeeds; each coupon of the
// journal is in the central database once.
class CopiaAntigaEnviada : public CCuponsPerdidosBase,
                           public ::testing::WithParamInterface<std::tuple<ZtBackendTeste, bool>> {};

TEST_P(CopiaAntigaEnviada, TheCentralDatabaseHoldsTheGapAndTheTillSellsOn) {
    const auto [backend, semMarca] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta;
    std::vector<std::string> copia;
    ASSERT_TRUE(VendeDoisEnviadosComCopia(pasta, copia)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
    RestauraMovimentos(copia);
    if (semMarca) {
        // The settings store restored from before the uploads too.
        ApagaMarcaDemo(ecf);
    }

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    if (!semMarca) {
        EXPECT_EQ(r.caixas.find("ausente"), std::string::npos) << r.caixas;
    } else {
        EXPECT_NE(r.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << r.caixas;
        EXPECT_NE(r.caixas.find(Cp1252ToUtf8("já está na base central")), std::string::npos) << r.caixas;
        EXPECT_EQ(r.caixas.find("suspensas"), std::string::npos) << r.caixas;
    }
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
}

INSTANTIATE_TEST_SUITE_P(Restauradas, CopiaAntigaEnviada,
                         ::testing::Combine(::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                                            ::testing::Values(false, true)),
                         NomeBackendESimNao("SemMarca", "ComMarca"));

// Two coupons printed and sent (each synchronisation OK), then the coupon
// files alone lost with the till stopped (removed, or put back from a
// backup taken after the first coupon went up), the COO log, which saw both
// closing, left as it was. The central database holds both, so nothing is
// lost: the next start (a fresh process) names no coupon as missing and
// sells, its synchronisation is OK, and each coupon of the journal is in the
// central database once.
struct SCuponsSemArquivo {
    const char* nome;
    bool copiaDoPrimeiro;   // the backup after the first coupon (else no coupon file at all)
    bool semMarca = false;  // the installation's mark lost too (the settings store of before the uploads)
};

const SCuponsSemArquivo kCuponsSemArquivo[] = {{"ArquivosDeCuponsRemovidos", false},
                                               {"ArquivosDeCuponsDaCopiaAntiga", true},
                                               {"ArquivosDeCuponsRemovidosSemMarca", false, true},
                                               {"ArquivosDeCuponsDaCopiaAntigaSemMarca", true, true}};

void PrintTo(const SCuponsSemArquivo& c, std::ostream* saida) { *saida << c.nome; }

// The coupon files among the movement files (header, text, items,
// instalments, cheques): the COO log and the rest are not among them.
constexpr size_t kArquivosDeCupons = 5;
static_assert(kMovimentos[kArquivosDeCupons - 1] == ARQ_DPL_CX_CHQ);

class EnviadosSemArquivoDeCupons
    : public CCuponsPerdidosBase,
      public ::testing::WithParamInterface<std::tuple<ZtBackendTeste, SCuponsSemArquivo>> {};

TEST_P(EnviadosSemArquivoDeCupons, TheCentralDatabaseHoldsThemAndTheTillSellsOn) {
    const auto [backend, caso] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta;
    std::vector<std::string> copia;
    ASSERT_TRUE(VendeDoisEnviadosComCopia(pasta, copia)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
    ASSERT_EQ(TodosCuponsCentrais(), 2);
    for (size_t i = 0; i < kArquivosDeCupons; ++i) {
        fs::remove(CaminhoDemo(kMovimentos[i]));
        if (caso.copiaDoPrimeiro && !copia[i].empty()) Grava(CaminhoDemo(kMovimentos[i]), copia[i]);
    }
    ASSERT_TRUE(fs::exists(CaminhoDemo(ARQ_DPL_LOGCOO)));
    if (caso.semMarca) {
        ASSERT_EQ(ApagaMarcaDemo(ecf), ERROR_SUCCESS);
    }

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find("suspensas"), std::string::npos) << r.caixas;
    if (!caso.semMarca) {
        EXPECT_EQ(r.caixas.find("ausente de"), std::string::npos) << r.caixas;
    } else {
        // Asked of the central database, which holds them: said, no loss.
        EXPECT_NE(r.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << r.caixas;
        EXPECT_NE(r.caixas.find(Cp1252ToUtf8("já está na base central")), std::string::npos) << r.caixas;
    }
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), 3);
}

INSTANTIATE_TEST_SUITE_P(Restauradas, EnviadosSemArquivoDeCupons,
                         ::testing::Combine(::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                                            ::testing::ValuesIn(kCuponsSemArquivo)),
                         NomeBackendECaso());

// The central database put back from a copy taken before the last upload,
// as a restore of an older backup leaves it: on the embedded database the
// file copied back; on PostgreSQL the rows that upload wrote deleted. The
// installation's mark still says the central database holds those coupons.
// With the files kept (the coupons marked sent), the next synchronisation
// sends them again; with the company closed in between (its files removed),
// nothing here holds them: the next synchronisation names each by its CCF
// and is no success, and the new coupon goes up.
struct SCopiaCentral {
    ZtBackendTeste backend;
    std::string arquivo;   // the embedded database's file as it was
    // Taken now, before the upload.
    void Tira() {
        if (backend != ZtBackendTeste::sqlite) return;
        Consolida();
        arquivo = Le(CBaseCentral::CaminhoSQLite());
        ASSERT_FALSE(arquivo.empty());
    }
    // Put back: `coos` the coupons the upload after the copy wrote.
    void Restaura(int ecf, const std::vector<int>& coos) {
        if (backend == ZtBackendTeste::sqlite) {
            Consolida();
            Grava(CBaseCentral::CaminhoSQLite(), arquivo);
            return;
        }
        CBaseCentral base;
        std::string erro;
        ASSERT_TRUE(base.Abre(&erro)) << erro;
        for (const char* tabela : {"cupom_cheque", "cupom_parcela", "cupom_item", "cupom", "log_coo"})
            for (int coo : coos)
                base.Sessao() << std::string("DELETE FROM ") + tabela + " WHERE empresa = 'DEMO' AND ecf = " +
                                     std::to_string(ecf) + " AND coo = " + std::to_string(coo);
    }
    // Everything the write-ahead log holds moved into the file, the log
    // emptied: the file alone is the database.
    static void Consolida() {
        CBaseCentral base;
        std::string erro;
        ASSERT_TRUE(base.Abre(&erro)) << erro;
        base.Sessao() << "PRAGMA wal_checkpoint(TRUNCATE)";
    }
};

class BaseCentralRestaurada : public CCuponsPerdidosBase, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    // The day opened, two coupons of two units of 1004 sold, the central
    // database copied, the menu's synchronisation (OK) and, with `fecha`,
    // the company closed; then the copy put back. `pasta` the printer's
    // state folder, `ecf` this till's.
    void VendeEnviaERestaura(bool fecha, std::string& pasta, int& ecf) {
        SCopiaCentral copia{GetParam(), {}};
        bool sincronizou = false;
        ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
            pasta = e.marca->pastaEstado;
            VendeDuasUnidades(e, "1004");
            VendeDuasUnidades(e, "1004");
            ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
            copia.Tira();
            sincronizou = Sincroniza(e).find("Sincronizando Movimentos ECF - OK") != std::string::npos;
            if (fecha) {
                e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
                e.Menu(cmd::FecharEmpresa);
            }
            return !e.Tela()->Logica().Venda().cupomAberto;
        })) << Falhas();
        ASSERT_TRUE(sincronizou);
        ASSERT_EQ(TodosCuponsCentrais(), 2);
        ASSERT_EQ(fs::exists(CaminhoDemo(ARQ_DPL_CX_CC)), !fecha);
        std::vector<int> coos;
        for (const SDocumentoJornal& d : CuponsImpressos(pasta)) coos.push_back(d.coo);
        ASSERT_NO_FATAL_FAILURE(copia.Restaura(ecf, coos));
        ASSERT_EQ(TodosCuponsCentrais(), 0);
    }
};

TEST_P(BaseCentralRestaurada, TheFilesStillHoldingTheCouponsTheSynchronisationSendsThemAgain) {
    ZT_PREPARA(Prepara(GetParam()));
    std::string pasta;
    int ecf = 0;
    ASSERT_NO_FATAL_FAILURE(VendeEnviaERestaura(false, pasta, ecf));

    // A start that only synchronises: nothing pending, the coupons marked sent.
    const std::string fita = InicioQueSoSincroniza();
    EXPECT_NE(fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << fita;
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    for (const SDocumentoJornal& d : impressos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), 2);
}

TEST_P(BaseCentralRestaurada, TheFilesRemovedTheSynchronisationNamesTheCouponsAndIsNoSuccess) {
    ZT_PREPARA(Prepara(GetParam()));
    std::string pasta;
    int ecf = 0;
    ASSERT_NO_FATAL_FAILURE(VendeEnviaERestaura(true, pasta, ecf));
    const std::vector<SDocumentoJornal> enviados = CuponsImpressos(pasta);
    ASSERT_EQ(enviados.size(), 2u);

    m_passos = 1;   // the company opened again
    const SReinicio r = Reinicia();
    // Nothing this till holds can put them back: the till sells on.
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << r.fita;
    for (const SDocumentoJornal& d : enviados) EXPECT_NE(r.fita.find(CCF(d.ccf)), std::string::npos) << r.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(CuponsCentrais(ecf, todos[2].coo), 1);
    EXPECT_EQ(TodosCuponsCentrais(), 1);

    // Said again at the next synchronisation: the mark does not hide them.
    m_passos = 0;
    const std::string fita = InicioQueSoSincroniza();
    EXPECT_NE(fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << fita;
    for (const SDocumentoJornal& d : enviados) EXPECT_NE(fita.find(CCF(d.ccf)), std::string::npos) << fita;
}

INSTANTIATE_TEST_SUITE_P(Restauradas, BaseCentralRestaurada,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

// Two coupons sold and stored, not yet sent; with the till stopped the COO
// log cut inside the second coupon's closing entry, cut by whole records from
// its opening entry on, or deleted. The next start sells, and its
// synchronisation names each coupon whose entries the log lost and is no
// success; every coupon still reaches the central database once.
struct SLogCOOPerdido {
    const char* nome;
    // The log's length kept, from where the second coupon's opening and
    // closing entries start; -1: the log deleted.
    long long (*mantido)(long long abertura, long long finalizacao);
    bool primeiroNomeado;   // the first coupon's entries lost too
};

const SLogCOOPerdido kLogsPerdidos[] = {
    {"CortadoDentroDoUltimoRegistro", [](long long, long long f) { return f + 110; }, false},
    {"CortadoEmRegistrosInteiros", [](long long a, long long) { return a; }, false},
    {"Apagado", [](long long, long long) { return -1LL; }, true},
};

void PrintTo(const SLogCOOPerdido& c, std::ostream* saida) { *saida << c.nome; }

class LogCOOPerdido : public CCuponsPerdidosBase,
                      public ::testing::WithParamInterface<std::tuple<ZtBackendTeste, SLogCOOPerdido>> {};

TEST_P(LogCOOPerdido, TheSynchronisationNamesTheCouponsWhoseEntriesTheLogLostAndIsNoSuccess) {
    const auto [backend, caso] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta;
    ASSERT_TRUE(VendeDoisCupons(pasta)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
    // Where the second coupon's entries stand in the log (record 0 left out).
    const std::vector<REG_DPL_LOGCOO> log = RegistrosLocaisDemo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO);
    long long abertura = -1, finalizacao = -1;
    for (size_t i = 0; i < log.size(); ++i) {
        if (static_cast<int>(log[i].lCOO) != impressos[1].coo) continue;
        const long long inicio = static_cast<long long>((i + 1) * sizeof(REG_DPL_LOGCOO));
        if (log[i].cTipoOperacao == 5 && abertura < 0) abertura = inicio;
        if (log[i].cTipoOperacao == 18) finalizacao = inicio;
    }
    ASSERT_GE(abertura, 0);
    ASSERT_GT(finalizacao, abertura);
    const std::string caminho = CaminhoDemo(ARQ_DPL_LOGCOO);
    if (const long long mantido = caso.mantido(abertura, finalizacao); mantido < 0)
        fs::remove(caminho);
    else
        fs::resize_file(caminho, static_cast<uintmax_t>(mantido));

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << r.fita;
    const auto dito = [&](const SDocumentoJornal& d) {
        char texto[96];
        std::snprintf(texto, sizeof texto, "COO %06d (CCF %06d) do ECF %d: seu registro", d.coo, d.ccf, ecf);
        return r.fita.find(texto) != std::string::npos;
    };
    EXPECT_TRUE(dito(impressos[1])) << r.fita;
    EXPECT_EQ(dito(impressos[0]), caso.primeiroNomeado) << r.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
}

INSTANTIATE_TEST_SUITE_P(Perdas, LogCOOPerdido,
                         ::testing::Combine(::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                                            ::testing::ValuesIn(kLogsPerdidos)),
                         NomeBackendECaso());

// A backup of the movement files taken while the second coupon was open on
// the printer (its opening in the COO log, its closing and header not yet
// written) and restored once the till was stopped. The second coupon was
// printed and closed, and neither the files nor the central database hold
// it. The COO log's opening does not tell a coupon closed from one the
// printer cancelled on its own (ArquivosSemCupomImpresso): the printer's own
// fiscal file does. On every brand the next start (a fresh process) names
// the coupon by its CCF, sells nothing and sends nothing of it.
struct SCopiaAberta {
    const char* nome;
    ZtBackendTeste backend;
    const char* marca;
};

void PrintTo(const SCopiaAberta& c, std::ostream* saida) { *saida << c.nome; }

// The printer's fiscal files left in the installation's temporary folder.
int TemporariosMFD() {
    int n = 0;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(ZtPath("tmp/"), ec)) {
        const std::string nome = f.path().filename().string();
        if (nome.rfind("MFD", 0) == 0 && f.path().extension() == ".tmp") ++n;
    }
    return n;
}

// What a start says of a coupon the printer cancelled that neither the files
// nor the central database hold (the printer's own cancellation, or the
// till's whose record was lost): said, not refused.
constexpr const char* kCanceladoSemRegistro =
    "cancelado na impressora, sem registro nos arquivos deste caixa nem na base central";

// A next start that sold, said nothing of `ccf` in its boxes or on its
// tape, and synchronised OK.
void ConfereNadaDito(const SReinicio& r, int ccf) {
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find(CCF(ccf)), std::string::npos) << r.caixas;
    EXPECT_EQ(r.fita.find(CCF(ccf)), std::string::npos) << r.fita;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
}

// Whether `texto` names `ccf` and every line that names it says `dito`.
bool SoDitoComo(const std::string& texto, int ccf, const std::string& dito) {
    bool nomeado = false;
    std::istringstream linhas(texto);
    for (std::string linha; std::getline(linhas, linha);) {
        if (linha.find(CCF(ccf)) == std::string::npos) continue;
        if (linha.find(Cp1252ToUtf8(dito)) == std::string::npos) return false;
        nomeado = true;
    }
    return nomeado;
}

class CopiaComCupomAberto : public CCuponsPerdidosBase, public ::testing::WithParamInterface<SCopiaAberta> {
protected:
    // The backup put back after the second coupon closed; the next start
    // names it, sells nothing and sends nothing of it, and leaves none of
    // the printer's fiscal files behind.
    void ConfereNomeado() {
        ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
        std::string pasta;
        std::vector<std::string> copia;
        ASSERT_TRUE(VendeComCopiaAberta(pasta, copia)) << Falhas();
        const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
        ASSERT_EQ(impressos.size(), 2u);
        ASSERT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 2u);
        RestauraMovimentos(copia);
        ASSERT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 1u);

        const SReinicio r = Reinicia();
        EXPECT_FALSE(r.vendeu) << r.caixas;
        EXPECT_NE(r.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << r.caixas;
        EXPECT_NE(r.fita.find(CCF(impressos[1].ccf)), std::string::npos) << r.fita;
        EXPECT_EQ(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
        EXPECT_EQ(CuponsImpressos(pasta).size(), 2u);
        EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 0);
        EXPECT_EQ(TemporariosMFD(), 0);
    }
};

TEST_P(CopiaComCupomAberto, TheCouponClosedAfterTheBackupIsNamed) { ConfereNomeado(); }

// The same backup; the start killed once the printer wrote its fiscal file
// into the installation's temporary folder (the question reads only the
// printer, no store is written): the file stays with the killed process,
// and the next start (a fresh process) removes it, names the coupon, sells
// and sends nothing of it.
TEST_P(CopiaComCupomAberto, AStartKilledWithThePrintersFileWrittenLeavesItToTheNextStart) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<std::string> copia;
    ASSERT_TRUE(VendeComCopiaAberta(pasta, copia)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    RestauraMovimentos(copia);
    const std::vector<std::string> restaurados = Movimentos();

    Reinicia(true, morte::CupomMFDGerado);
    ASSERT_EQ(TemporariosMFD(), 1) << "not killed with the file written";
    EXPECT_EQ(Movimentos(), restaurados);

    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    EXPECT_NE(r.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << r.caixas;
    EXPECT_EQ(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 2u);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 0);
    EXPECT_EQ(TemporariosMFD(), 0);
}

// The same backup, and the printer cannot make its fiscal file (the maker's
// export missing from its library, as on a model without it): whether the
// coupon was printed or cancelled by the printer is not known. The next
// start says it by its CCF as not confirmed by the printer and sells on (a
// coupon the printer cancelled must not stop the till for good), and a
// start that only synchronises says it on the tape; the check keeps the
// floor the opening gives, so that coupon is not sent either.
TEST_P(CopiaComCupomAberto, ACouponThePrinterCannotAnswerForIsSaidAndTheSaleGoesOn) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<std::string> copia;
    ASSERT_TRUE(VendeComCopiaAberta(pasta, copia)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    RestauraMovimentos(copia);
    std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "missing Bematech_FI_ArquivoMFD\n";

    // A start that only synchronises: its tape says it too.
    const std::string fita = InicioQueSoSincroniza();
    const size_t naFita = fita.find(CCF(impressos[1].ccf));
    ASSERT_NE(naFita, std::string::npos) << fita;
    EXPECT_NE(fita.find(Cp1252ToUtf8("não confirmado pela impressora"), naFita), std::string::npos) << fita;

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    const size_t dito = r.caixas.find(CCF(impressos[1].ccf));
    ASSERT_NE(dito, std::string::npos) << r.caixas;
    EXPECT_NE(r.caixas.find(Cp1252ToUtf8("não confirmado pela impressora"), dito), std::string::npos) << r.caixas;
    EXPECT_EQ(r.caixas.find("suspensas"), std::string::npos) << r.caixas;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 3u);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 0);
}

// The same backup, but the operator cancels that coupon from the control
// panel before it closes: the till stores it cancelled (its CCF taken, the
// printer printed it and its cancellation) and nothing sends it before the
// files are put back. The printer's file says it cancelled, as it says of a
// coupon the printer cancelled on its own with no record, and the central
// database does not hold it. The next start (a fresh process) says the
// coupon cancelled on the printer with its record lost, sells on and stops
// nothing for it.
TEST_P(CopiaComCupomAberto, ACouponTheOperatorCancelledAfterTheBackupIsSaid) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<std::string> copia;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeEAbreComCopia(e, pasta, copia)) return false;
        e.caixas->AnswerPart("cancel", IDYES);
        dia_roteiro::CancelaNoPainel(e, -1, false);   // the day's user has the right
        QApplication::processEvents();
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    const std::vector<REG_DPL_CX_CC> guardados = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
    ASSERT_EQ(guardados.size(), 2u);
    ASSERT_EQ(guardados[1].lNumeroCupom, impressos[1].coo);
    ASSERT_EQ(guardados[1].cStatus, 1);   // stored cancelled
    RestauraMovimentos(copia);

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_TRUE(SoDitoComo(r.caixas, impressos[1].ccf, kCanceladoSemRegistro)) << r.caixas;
    EXPECT_EQ(r.caixas.find("suspensas"), std::string::npos) << r.caixas;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 3u);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 0);
}

// A coupon the printer cancelled on its own while the till was stopped
// (the COO log saw it open, the files never held it): the start asks the
// printer once, which says cancelled, says it so (no record of it here or
// centrally: not a coupon lost) and the till sells. From then on the
// sale's coupon knows a higher CCF, so no later start asks the printer again:
// with the export gone from the printer's library, three more starts (each a
// fresh process) sell and say nothing of that coupon.
TEST_P(CopiaComCupomAberto, ACouponThePrinterCancelledIsAskedOnlyUntilTheNextSale) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeEAbreSegundo(e, pasta)) return false;
        return ::CancelaCupom();   // the printer, not the till
    })) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    ASSERT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 1u);

    const SReinicio primeiro = Reinicia();
    EXPECT_TRUE(primeiro.vendeu) << primeiro.caixas;
    EXPECT_TRUE(SoDitoComo(primeiro.caixas, impressos[1].ccf, kCanceladoSemRegistro)) << primeiro.caixas;
    std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "missing Bematech_FI_ArquivoMFD\n";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SReinicio r = Reinicia();
        ConfereNadaDito(r, impressos[1].ccf);
    }
    // The journal: the two, then a sale per start; each sale central once.
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 6u);
    for (size_t i = 2; i < todos.size(); ++i) EXPECT_EQ(CuponsCentrais(0, todos[i].coo), 1) << todos[i].coo;
}

// A coupon the printer cancelled on its own while the till was stopped; the
// next start says it cancelled on the printer, sells and closes the company
// (every coupon sent, the movement files emptied). The cancelled coupon's
// CCF was never the central database's nor any file's once the files are
// gone; the start after the closing (a fresh process) must still not take
// it for a printed coupon lost: it sells, names nothing and the
// synchronisation says OK.
TEST_P(CopiaComCupomAberto, ACouponThePrinterCancelledStopsNothingAfterTheCompanysClosing) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeEAbreSegundo(e, pasta)) return false;
        return ::CancelaCupom();   // the printer, not the till
    })) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);

    m_fecha = true;
    const SReinicio fechou = Reinicia();
    m_fecha = false;
    EXPECT_TRUE(fechou.vendeu) << fechou.caixas;
    EXPECT_TRUE(SoDitoComo(fechou.caixas, impressos[1].ccf, kCanceladoSemRegistro)) << fechou.caixas;

    ASSERT_TRUE(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).empty()) << "the closing left the coupons";
    ASSERT_TRUE(RegistrosLocaisDemo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO).empty()) << "the closing left the COO log";
    m_passos = 1;   // the company opened again
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 4u);
    EXPECT_EQ(CuponsCentrais(0, todos[0].coo), 1);
    for (size_t i = 2; i < todos.size(); ++i) EXPECT_EQ(CuponsCentrais(0, todos[i].coo), 1) << todos[i].coo;
}

// The backup put back after the coupon closed; the next start (a fresh
// process) tries the company's closing instead of a sale: the printer's file
// says the coupon closed, so the closing names its CCF, sends nothing and
// leaves the files as they are (the coupon before it still pending).
TEST_P(CopiaComCupomAberto, TheCompanysClosingNamesTheCouponAndSendsNothing) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<std::string> copia;
    ASSERT_TRUE(VendeComCopiaAberta(pasta, copia)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    RestauraMovimentos(copia);

    m_fecha = true;
    const SReinicio r = Reinicia();
    m_fecha = false;
    EXPECT_FALSE(r.vendeu) << r.caixas;
    EXPECT_NE(r.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << r.caixas;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 2u);
    EXPECT_EQ(TodosCuponsCentrais(), 0);
    EXPECT_EQ(Movimentos(), copia);
    EXPECT_EQ(TemporariosMFD(), 0);
}

// Two coupons the COO log saw only open, one after the other: the first the
// printer cancelled on its own while the till was stopped, the second open
// when the backup was taken and closed after it. The backup put back, the
// next start (a fresh process) asks the printer of both: it names the second
// as missing (closed, held by nobody), says the first only as cancelled on
// the printer, sells nothing and sends nothing of the second.
TEST_P(CopiaComCupomAberto, TwoCouponsSeenOnlyOpenTheCancelledOneIsNotNamed) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeEAbreSegundo(e, pasta)) return false;
        return ::CancelaCupom();   // the printer, not the till
    })) << Falhas();
    std::vector<std::string> copia;
    ASSERT_TRUE(m_dia->ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        e.VendeItem("1004", "2", "");
        if (!e.Tela()->Logica().Venda().cupomAberto) return false;
        copia = Movimentos();   // the backup, the second coupon open
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 3u);
    ASSERT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 2u);
    RestauraMovimentos(copia);
    ASSERT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 1u);

    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    EXPECT_NE(r.caixas.find(CCF(impressos[2].ccf)), std::string::npos) << r.caixas;
    EXPECT_TRUE(SoDitoComo(r.caixas, impressos[1].ccf, kCanceladoSemRegistro)) << r.caixas;
    EXPECT_EQ(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 3u);
    EXPECT_EQ(CuponsCentrais(0, impressos[2].coo), 0);
    EXPECT_EQ(TemporariosMFD(), 0);
}

const SCopiaAberta kCopiasAbertas[] = {
    {"SQLite", ZtBackendTeste::sqlite, "Bematech"},
    {"PostgreSQL", ZtBackendTeste::postgresql, "Bematech"},
};

const SCopiaAberta kCopiasAbertasMarcas[] = {
    {"Daruma", ZtBackendTeste::sqlite, "Daruma"},
    {"Elgin", ZtBackendTeste::sqlite, "Elgin"},
    {"Epson", ZtBackendTeste::sqlite, "Epson"},
    {"Sweda", ZtBackendTeste::sqlite, "Sweda"},
};

INSTANTIATE_TEST_SUITE_P(Restauradas, CopiaComCupomAberto, ::testing::ValuesIn(kCopiasAbertas),
                         NomeDoCaso());

class CopiaComCupomAbertoMarca : public CopiaComCupomAberto {};

TEST_P(CopiaComCupomAbertoMarca, TheCouponClosedAfterTheBackupIsNamed) { ConfereNomeado(); }

INSTANTIATE_TEST_SUITE_P(Marcas, CopiaComCupomAbertoMarca, ::testing::ValuesIn(kCopiasAbertasMarcas),
                         NomeDoCaso());

// What a start says of a lost cancellation the central database counts as a sale.
constexpr const char* kVendaSemCancelamento = "cancelado na impressora, mas a base central o guarda como venda";

// The last coupon closed and sent (the synchronisation OK), then cancelled
// from the control panel with its cancellation still pending, and the files
// put back from a copy taken while it was open: the central database counts
// a sale the printer cancelled, and no file holds the cancellation.
class CancelamentoPerdido : public CCuponsPerdidosBase, public ::testing::WithParamInterface<SCopiaAberta> {
protected:
    // The scenario above; `pasta` the printer's state folder, `impressos`
    // the printer's journal's coupons (the second one cancelled). With
    // `enviado`, the cancellation is sent by the menu's synchronisation
    // before the copy is put back (the central database holds it). With
    // `depois`, the files as they were after the cancellation (a later
    // backup) are copied there.
    void PerdeCancelamento(std::string& pasta, std::vector<SDocumentoJornal>& impressos, bool enviado = false,
                           std::vector<std::string>* depois = nullptr) {
        std::vector<std::string> copia;
        ASSERT_TRUE(VendeComCopiaAberta(pasta, copia)) << Falhas();
        impressos = CuponsImpressos(pasta);
        ASSERT_EQ(impressos.size(), 2u);
        ASSERT_TRUE(m_dia->ExecutaCom(0, [&](Estado& e) {
            e.fechaInesperadas = true;
            if (Sincroniza(e).find("Sincronizando Movimentos ECF - OK") == std::string::npos) return false;
            EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
            e.caixas->AnswerPart("Tem certeza que deseja cancelar o Cupom Fiscal?", IDYES);
            dia_roteiro::CancelaNoPainel(e, -1, false);
            QApplication::processEvents();
            return !enviado || Sincroniza(e).find("Sincronizando Movimentos ECF - OK") != std::string::npos;
        })) << Falhas();
        const std::vector<REG_DPL_CX_CC> guardados = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
        ASSERT_EQ(guardados.size(), 2u);
        ASSERT_EQ(guardados[1].lNumeroCupom, impressos[1].coo);
        ASSERT_EQ(guardados[1].cStatus, 1) << "the last coupon was not cancelled";
        ASSERT_EQ(CanceladosCentrais(impressos[1].coo),
                  enviado ? 1 : 0);
        if (depois) *depois = Movimentos();
        RestauraMovimentos(copia);
        ASSERT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 1u);
    }
    // The scenario above, the lost cancellation said by a start that only
    // synchronises, then the files put back from the later backup, which
    // holds the cancellation, not sent yet.
    void PerdeEDevolveCancelamento(std::string& pasta, std::vector<SDocumentoJornal>& impressos) {
        std::vector<std::string> depois;
        ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos, false, &depois));
        const std::string fita = InicioQueSoSincroniza();
        ASSERT_TRUE(SoDitoComo(fita, impressos[1].ccf, kVendaSemCancelamento)) << fita;
        RestauraMovimentos(depois);
    }
};

// The central database counts the coupon as a sale and no file holds its
// cancellation: a start that only synchronises says it on the tape and is
// no success; the next start (a fresh process) says it in a box and sells
// on, and its synchronisation, after that sale's coupon passed the
// coupon's opening, still says it and is no success; so does the start
// after it. Once the central database holds the coupon cancelled (the
// channel's correction there), the next start says nothing of it and
// synchronises OK, and the installation keeps nothing of it.
TEST_P(CancelamentoPerdido, ItIsSaidAtEveryStartAndSynchronisationUntilTheCentralDatabaseHoldsIt) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    const int ccf = impressos[1].ccf;

    const std::string fita = InicioQueSoSincroniza();
    EXPECT_TRUE(SoDitoComo(fita, ccf, kVendaSemCancelamento)) << fita;
    EXPECT_NE(fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << fita;
    for (int inicio = 0; inicio < 2; ++inicio) {
        SCOPED_TRACE(inicio);
        const SReinicio r = Reinicia();
        EXPECT_TRUE(r.vendeu) << r.caixas;
        EXPECT_EQ(r.caixas.find("suspensas"), std::string::npos) << r.caixas;
        EXPECT_TRUE(SoDitoComo(r.caixas, ccf, kVendaSemCancelamento)) << r.caixas;
        EXPECT_TRUE(SoDitoComo(r.fita, ccf, kVendaSemCancelamento)) << r.fita;
        EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << r.fita;
    }
    // Nothing of it was sent again; each new sale went up once.
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
    ASSERT_NO_FATAL_FAILURE(CancelaNaBaseCentral(impressos[1].coo));
    const SReinicio r = Reinicia();
    ConfereNadaDito(r, ccf);
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 5u);
    for (size_t i = 2; i < todos.size(); ++i) EXPECT_EQ(CuponsCentrais(0, todos[i].coo), 1) << todos[i].coo;
}

// The cancellation sent before the copy was put back: the central database
// holds the coupon cancelled, so nothing is lost; a start that only
// synchronises and the next start (a fresh process) say nothing of it and
// synchronise OK.
TEST_P(CancelamentoPerdido, ACancellationSentBeforeTheCopyWasPutBackIsWhole) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos, true));
    const std::string fita = InicioQueSoSincroniza();
    EXPECT_EQ(fita.find(CCF(impressos[1].ccf)), std::string::npos) << fita;
    EXPECT_NE(fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << fita;
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
}

// The central database unreachable at the next start (a fresh process): the
// printer is asked, says the coupon cancelled, and the start says so with
// the central database not asked; the sale goes on.
TEST_P(CancelamentoPerdido, TheCentralDatabaseUnreachableAtTheStartItIsSaid) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                  "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
              ERROR_SUCCESS);
    const SReinicio r = Reinicia(false);
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
              ERROR_SUCCESS);
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_TRUE(SoDitoComo(r.caixas, impressos[1].ccf, "a base central não pôde ser consultada")) << r.caixas;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 3u);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
}

// The printer cannot make its fiscal file: it cannot say whether the coupon
// the central database counts as a sale was cancelled. The next start (a
// fresh process) must not pass it in silence: it names the coupon, sells on.
TEST_P(CancelamentoPerdido, APrinterThatCannotAnswerLeavesTheCouponNamed) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "missing Bematech_FI_ArquivoMFD\n";
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_NE(r.caixas.find(CCF(impressos[1].ccf)), std::string::npos)
        << "the coupon the central database counts as a sale, which the printer cannot answer for, passed unsaid\n"
        << r.caixas;
}

// The next start (a fresh process) closes the company: it says the lost
// cancellation, sends the new sale once, and sends nothing of the cancelled
// coupon again; the start after it (the company opened again) sells.
TEST_P(CancelamentoPerdido, TheCompanysClosingSaysItAndDoublesNothing) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    m_fecha = true;
    const SReinicio fechou = Reinicia();
    m_fecha = false;
    EXPECT_TRUE(fechou.vendeu) << fechou.caixas;
    EXPECT_TRUE(SoDitoComo(fechou.caixas, impressos[1].ccf, kVendaSemCancelamento)) << fechou.caixas;
    m_passos = 1;   // the company opened again
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 4u);
    EXPECT_EQ(CuponsCentrais(0, impressos[0].coo), 1);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
    for (size_t i = 2; i < todos.size(); ++i) EXPECT_EQ(CuponsCentrais(0, todos[i].coo), 1) << todos[i].coo;
    EXPECT_EQ(TodosCuponsCentrais(), 4);
}

// The company closed by the start that says the lost cancellation (its
// files sent and removed), then opened again by the next start (a fresh
// process): the central database still counts the coupon as a sale, so
// that start still says it, sells on, and its synchronisation is no
// success.
TEST_P(CancelamentoPerdido, AfterTheCompanysClosingTheNextStartStillSaysIt) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    m_fecha = true;
    const SReinicio fechou = Reinicia();
    m_fecha = false;
    ASSERT_TRUE(SoDitoComo(fechou.caixas, impressos[1].ccf, kVendaSemCancelamento)) << fechou.caixas;
    m_passos = 1;   // the company opened again
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_TRUE(SoDitoComo(r.caixas, impressos[1].ccf, kVendaSemCancelamento)) << r.caixas;
    EXPECT_EQ(ContaCuponsCentrais("empresa = 'DEMO' AND status = 0 AND coo = " + std::to_string(impressos[1].coo)), 1);
}

// A plain day, nothing restored: a coupon closed, a second one given up
// from the control panel while open, then the next start (a fresh process)
// sells and synchronises. No box says a coupon cancelled on the printer, and
// the synchronisation is a success.
TEST_P(CancelamentoPerdido, ACouponGivenUpOnAPlainDaySaysNothingNew) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeEAbreSegundo(e, pasta)) return false;
        e.fechaInesperadas = true;
        e.caixas->AnswerPart("Tem certeza que deseja cancelar o Cupom Fiscal?", IDYES);
        dia_roteiro::CancelaNoPainel(e, -1, false);
        QApplication::processEvents();
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    ASSERT_EQ(CuponsImpressos(pasta).size(), 2u);
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find("cancelado na impressora"), std::string::npos) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(0, d.coo), 1) << d.coo;
}

// The installation's value that keeps the demo company's lost
// cancellations of ECF `ecf`, and that ECF (the first stored coupon's).
std::string ValorCancelamentosDemo(int ecf) {
    return std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf) + " cancelamentos sem registro";
}
int ECFDemo() { return RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF; }

// The installation's settings store put back from before the lost
// cancellation was seen (its kept list gone) while the coupon's opening is
// still the COO log's last: the next start (a fresh process) says it again
// from the log and keeps it again, so the start after it, the new sale's
// header past the opening, still says it.
TEST_P(CancelamentoPerdido, TheKeptListLostBeforeTheNextSaleItIsSaidAgainAndKept) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    const int ccf = impressos[1].ccf, ecf = ECFDemo();
    const std::string fita = InicioQueSoSincroniza();
    ASSERT_TRUE(SoDitoComo(fita, ccf, kVendaSemCancelamento)) << fita;
    EXPECT_FALSE(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf), "").empty());
    (void)ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf));
    ASSERT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf), "-"), "-");
    for (int inicio = 0; inicio < 2; ++inicio) {
        SCOPED_TRACE(inicio);
        const SReinicio r = Reinicia();
        EXPECT_TRUE(r.vendeu) << r.caixas;
        EXPECT_TRUE(SoDitoComo(r.caixas, ccf, kVendaSemCancelamento)) << r.caixas;
        EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << r.fita;
    }
    EXPECT_EQ(CuponsImpressos(pasta).size(), 4u);
}

// The next start (a fresh process) killed once it found the lost
// cancellation and before the installation kept it: the start after it (a
// fresh process, the coupon's opening still the log's last word on it)
// finds it again, says it, sells and keeps it; so the start after that
// one, whose sale passed the opening, still says it.
TEST_P(CancelamentoPerdido, AStartKilledBeforeTheLostCancellationIsKeptLosesNothing) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    const int ccf = impressos[1].ccf, ecf = ECFDemo();
    Reinicia(true, morte::CancelamentoSemRegistroVisto);
    ASSERT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf), "-"), "-")
        << "not killed before the list was kept";
    ASSERT_EQ(CuponsImpressos(pasta).size(), 2u);
    for (int inicio = 0; inicio < 2; ++inicio) {
        SCOPED_TRACE(inicio);
        const SReinicio r = Reinicia();
        EXPECT_TRUE(r.vendeu) << r.caixas;
        EXPECT_TRUE(SoDitoComo(r.caixas, ccf, kVendaSemCancelamento)) << r.caixas;
        EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << r.fita;
        EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf), ""),
                  std::to_string(ccf) + ":" + std::to_string(impressos[1].coo));
    }
    EXPECT_EQ(CuponsImpressos(pasta).size(), 4u);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
}

// The kept list mangled once a sale's header passed the coupon's opening
// (entries that are not "CCF:COO", one of a CCF the central database never
// held): the next starts (fresh processes) sell and still say the lost
// cancellation, and once the central database holds the coupon cancelled
// they say nothing of it, synchronise OK and keep nothing.
TEST_P(CancelamentoPerdido, AMalformedKeptListStopsNothingAndLosesNothing) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    const int ccf = impressos[1].ccf, ecf = ECFDemo();
    const SReinicio vendeu = Reinicia();
    ASSERT_TRUE(vendeu.vendeu) << vendeu.caixas;
    ASSERT_TRUE(SoDitoComo(vendeu.caixas, ccf, kVendaSemCancelamento)) << vendeu.caixas;
    const std::string guardado =
        LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf), "");
    ASSERT_EQ(guardado, std::to_string(ccf) + ":" + std::to_string(impressos[1].coo));
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf),
                                  "abc;" + guardado + ";5:;5:7x;x;-3:4;;900:7;99999999999:1"),
              ERROR_SUCCESS);
    for (int inicio = 0; inicio < 2; ++inicio) {
        SCOPED_TRACE(inicio);
        const SReinicio r = Reinicia();
        EXPECT_TRUE(r.vendeu) << r.caixas;
        EXPECT_TRUE(SoDitoComo(r.caixas, ccf, kVendaSemCancelamento)) << r.caixas;
        EXPECT_EQ(r.caixas.find(CCF(900)), std::string::npos) << r.caixas;
    }
    ASSERT_NO_FATAL_FAILURE(CancelaNaBaseCentral(impressos[1].coo));
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find(CCF(ccf)), std::string::npos) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf), "-"), "-");
}

// After the lost cancellation was said, the files are put back from a later
// copy that holds it: a start's synchronisation sends it (the central
// database holds the coupon cancelled, once), and, weighed after its
// upload, neither says it held as a sale nor ends in error; the next start
// (a fresh process) says nothing of it, synchronises OK, and the
// installation keeps nothing of it.
TEST_P(CancelamentoPerdido, TheFilesPutBackWithTheCancellationSendItAndNothingMoreIsSaid) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeEDevolveCancelamento(pasta, impressos));
    const int ccf = impressos[1].ccf, ecf = ECFDemo();
    const std::string fita = InicioQueSoSincroniza();
    EXPECT_EQ(fita.find(kVendaSemCancelamento), std::string::npos) << fita;
    EXPECT_NE(fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << fita;
    EXPECT_EQ(CanceladosCentrais(impressos[1].coo), 1);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
    const SReinicio r = Reinicia();
    ConfereNadaDito(r, ccf);
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf), "-"), "-");
}

// After the lost cancellation was said, the files are put back from a later
// copy that holds it, not sent yet: the next start (a fresh process) must
// not tell the operator the files lack it, before its sale or on its
// synchronisation's tape; that synchronisation sends it and ends OK.
TEST_P(CancelamentoPerdido, TheFilesPutBackWithTheCancellationAreNotSaidToLackItAtTheNextStart) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeEDevolveCancelamento(pasta, impressos));
    const std::vector<REG_DPL_CX_CC> guardados = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
    ASSERT_EQ(guardados.size(), 2u);
    ASSERT_EQ(guardados[1].cStatus, 1);
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find(kVendaSemCancelamento), std::string::npos)
        << "the files hold the cancellation, yet the start says they do not\n"
        << r.caixas;
    EXPECT_EQ(r.fita.find(kVendaSemCancelamento), std::string::npos) << r.fita;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    EXPECT_EQ(CanceladosCentrais(impressos[1].coo), 1);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
}

// Two lost cancellations kept (the second coupon's and the fourth's, each
// closed, sent, cancelled, and the files put back from a copy taken while
// it was open), then the files put back from the copy that holds only the
// fourth's: the synchronisation sends that one, says only the second's
// (and is no success), and the installation keeps only the second's; the
// next start (a fresh process) says only the second's.
TEST_P(CancelamentoPerdido, TwoKeptTheSynchronisationSendsOneAndSaysOnlyTheOther) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    const int ecf = ECFDemo();
    std::vector<std::string> copia, depois;
    ASSERT_TRUE(m_dia->ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        if (!SoDitoComo(Sincroniza(e), impressos[1].ccf, kVendaSemCancelamento)) return false;
        if (!VendeEAbreComCopia(e, pasta, copia)) return false;
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) return false;
        Sincroniza(e);
        e.caixas->AnswerPart("Tem certeza que deseja cancelar o Cupom Fiscal?", IDYES);
        dia_roteiro::CancelaNoPainel(e, -1, false);
        QApplication::processEvents();
        depois = Movimentos();
        return true;
    })) << Falhas();
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 4u);
    const SDocumentoJornal quarto = todos[3];
    ASSERT_EQ(CuponsCentrais(0, quarto.coo), 1);
    ASSERT_EQ(CanceladosCentrais(quarto.coo), 0);
    RestauraMovimentos(copia);
    const std::string ambos = InicioQueSoSincroniza();
    ASSERT_TRUE(SoDitoComo(ambos, impressos[1].ccf, kVendaSemCancelamento)) << ambos;
    ASSERT_TRUE(SoDitoComo(ambos, quarto.ccf, kVendaSemCancelamento)) << ambos;

    RestauraMovimentos(depois);
    const std::string fita = InicioQueSoSincroniza();
    EXPECT_EQ(CanceladosCentrais(quarto.coo), 1);
    EXPECT_EQ(CuponsCentrais(0, quarto.coo), 1);
    EXPECT_TRUE(SoDitoComo(fita, impressos[1].ccf, kVendaSemCancelamento)) << fita;
    EXPECT_EQ(fita.find(CCF(quarto.ccf)), std::string::npos) << fita;
    EXPECT_NE(fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << fita;
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, ValorCancelamentosDemo(ecf), ""),
              std::to_string(impressos[1].ccf) + ":" + std::to_string(impressos[1].coo));
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_TRUE(SoDitoComo(r.caixas, impressos[1].ccf, kVendaSemCancelamento)) << r.caixas;
    EXPECT_EQ(r.caixas.find(CCF(quarto.ccf)), std::string::npos) << r.caixas;
    EXPECT_EQ(CanceladosCentrais(impressos[1].coo), 0);
}

const SCopiaAberta kCancelamentosPerdidos[] = {
    {"SQLite", ZtBackendTeste::sqlite, "Bematech"},
    {"PostgreSQL", ZtBackendTeste::postgresql, "Bematech"},
};

INSTANTIATE_TEST_SUITE_P(Restauradas, CancelamentoPerdido, ::testing::ValuesIn(kCancelamentosPerdidos),
                         NomeDoCaso());

// Every other brand's printer: the next start (a fresh process) says the
// lost cancellation and sells on; the new sale goes up once, the cancelled
// coupon is not sent again.
class CancelamentoPerdidoMarca : public CancelamentoPerdido {};

TEST_P(CancelamentoPerdidoMarca, TheNextStartSaysIt) {
    ZT_PREPARA(Prepara(GetParam().backend, GetParam().marca));
    std::string pasta;
    std::vector<SDocumentoJornal> impressos;
    ASSERT_NO_FATAL_FAILURE(PerdeCancelamento(pasta, impressos));
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_TRUE(SoDitoComo(r.caixas, impressos[1].ccf, kVendaSemCancelamento)) << r.caixas;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(CuponsCentrais(0, todos[2].coo), 1);
    EXPECT_EQ(CuponsCentrais(0, impressos[1].coo), 1);
}

INSTANTIATE_TEST_SUITE_P(Marcas, CancelamentoPerdidoMarca, ::testing::ValuesIn(kCopiasAbertasMarcas),
                         NomeDoCaso());

// The first coupon sent (the synchronisation OK), the second still pending,
// then every movement file lost, the COO log too. The next start (a fresh
// process) while the central database does not answer names the pending
// coupon as not confirmed and sells nothing; the start after it, the central
// database answering, names it as missing there too, sells nothing and sends
// nothing; the first coupon, which the installation's mark covers, is named
// by neither. The files restored, every printed coupon goes up once.
class UmEnviadoUmPendente : public CCuponsPerdidosBase, public ::testing::WithParamInterface<ZtBackendTeste> {};

TEST_P(UmEnviadoUmPendente, ThePendingCouponIsNamedWhetherTheCentralDatabaseAnswersOrNot) {
    ZT_PREPARA(Prepara(GetParam()));
    std::string pasta;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        pasta = e.marca->pastaEstado;
        VendeDuasUnidades(e, "1004");
        const bool enviado = Sincroniza(e).find("Sincronizando Movimentos ECF - OK") != std::string::npos;
        VendeDuasUnidades(e, "1004");
        return enviado && !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
    ASSERT_EQ(TodosCuponsCentrais(), 1);
    const std::vector<std::string> copia = Movimentos();
    RemoveMovimentos();
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                  "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
              ERROR_SUCCESS);

    const SReinicio fechada = Reinicia(false);
    EXPECT_FALSE(fechada.vendeu) << fechada.caixas;
    EXPECT_NE(fechada.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << fechada.caixas;
    EXPECT_EQ(fechada.caixas.find(CCF(impressos[0].ccf)), std::string::npos) << fechada.caixas;
    EXPECT_NE(fechada.caixas.find(Cp1252ToUtf8("a base central não pôde ser consultada")), std::string::npos)
        << fechada.caixas;

    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
              ERROR_SUCCESS);
    const SReinicio aberta = Reinicia();
    EXPECT_FALSE(aberta.vendeu) << aberta.caixas;
    EXPECT_NE(aberta.caixas.find(CCF(impressos[1].ccf)), std::string::npos) << aberta.caixas;
    EXPECT_EQ(aberta.caixas.find(CCF(impressos[0].ccf)), std::string::npos) << aberta.caixas;
    EXPECT_EQ(aberta.caixas.find(Cp1252ToUtf8("já está na base central")), std::string::npos) << aberta.caixas;
    EXPECT_NE(aberta.fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << aberta.fita;
    EXPECT_NE(aberta.fita.find(CCF(impressos[1].ccf)), std::string::npos) << aberta.fita;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 2u);
    EXPECT_EQ(TodosCuponsCentrais(), 1);

    RestauraMovimentos(copia);
    const SReinicio depois = Reinicia();
    EXPECT_TRUE(depois.vendeu) << depois.caixas;
    EXPECT_NE(depois.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << depois.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), 3);
}

INSTANTIATE_TEST_SUITE_P(Perdas, UmEnviadoUmPendente,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

// Another till's movement folder copied in after this till's coupons all
// reached the central database: nothing of this ECF is missing, so the till
// sells on; the synchronisation sends this till's new coupon and nothing of
// the other ECF (its coupons, COO log entries, operator changes with their
// cash), names what it left and is no success. The other till's files stay.
class OutroCaixaCopiado : public CCuponsPerdidosBase, public ::testing::WithParamInterface<ZtBackendTeste> {};

TEST_P(OutroCaixaCopiado, NothingOfTheOtherECFIsSentByThisTill) {
    ZT_PREPARA(Prepara(GetParam()));
    // The back office has the till collect the printer's figures at each
    // operator change (stored as an operator-change record with its cash).
    ASSERT_TRUE(m_dia->AlteraBaseCentral({"UPDATE ecf SET coleta_leitura_x = 1"})) << Falhas();
    std::string pasta;
    std::vector<std::string> outro;
    int ecf = 0;
    // The company and the day opened, the till handed to the cashier (an
    // operator change), a sale; the files as they are then are the other
    // till's, before its synchronisation.
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas + 1, [&](Estado& e) {
        pasta = e.marca->pastaEstado;
        VendeDuasUnidades(e, "1004");
        const auto cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
        if (cupons.size() != 1) return false;
        ecf = cupons[0].iPonteiroECF;
        outro = Movimentos();
        return Sincroniza(e).find("Sincronizando Movimentos ECF - OK") != std::string::npos &&
               !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    ASSERT_EQ(CuponsImpressos(pasta).size(), 1u);
    static_assert(kMovimentos[8] == ARQ_DPL_TROCA_OPERADOR);
    ASSERT_GT(outro[8].size(), sizeof(REG_DPL_TROCA_OPERADOR)) << "no operator change was written";
    // This till's own went up, the operator changes with them.
    ASSERT_GT(RegistrosCentrais("troca_operador", ecf), 0);
    ASSERT_EQ(RegistrosCentrais("cupom", ecf), 1);

    RestauraMovimentos(outro);
    DeOutroCaixa(ecf);
    OutroECF<REG_DPL_TROCA_OPERADOR>(ARQ_DPL_TROCA_OPERADOR, ecf);
    const int outroECF = ecf + 1;
    ASSERT_FALSE(RegistrosLocaisDemo<REG_DPL_TROCA_OPERADOR>(ARQ_DPL_TROCA_OPERADOR).empty());

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << r.fita;
    EXPECT_NE(r.fita.find("de outro ECF"), std::string::npos) << r.fita;
    EXPECT_NE(r.fita.find("Troca de operador"), std::string::npos) << r.fita;
    // Nothing of the other ECF in the central database.
    for (const char* tabela : {"cupom", "log_coo", "troca_operador", "troca_operador_forma", "mapa_resumo"})
        EXPECT_EQ(RegistrosCentrais(tabela, outroECF), 0) << tabela;
    // This till's new coupon went up.
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 2u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    // The other till's records are still here, none marked sent.
    for (const REG_DPL_TROCA_OPERADOR& t : RegistrosLocaisDemo<REG_DPL_TROCA_OPERADOR>(ARQ_DPL_TROCA_OPERADOR))
        if (t.iPonteiroECF == outroECF) {
            EXPECT_EQ(t.cEnviado, 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Copias, OutroCaixaCopiado,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                         ZtNomeBackend);

// An installation upgraded to the mark (none kept yet) whose first start
// finds no movement files after a closing's upload removed them, while the
// central database does not answer: every printed coupon is named as not
// confirmed, with what to do, and nothing is sold. With the central
// database answering again, the next start finds them there, says so and
// sells on; nothing was lost or sent twice.
class BaseCentralFechada : public CCuponsPerdidosBase, public ::testing::WithParamInterface<ZtBackendTeste> {};

TEST_P(BaseCentralFechada, TheTillWaitsForTheCentralDatabaseAndSellsOnceItHoldsTheCoupons) {
    ZT_PREPARA(Prepara(GetParam()));
    std::string pasta;
    ASSERT_TRUE(VendeDoisCupons(pasta, true)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
    RemoveMovimentos();
    ApagaMarcaDemo(ecf);
    const std::string conexao = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                  "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
              ERROR_SUCCESS);

    const SReinicio fechada = Reinicia(false);
    EXPECT_FALSE(fechada.vendeu) << fechada.caixas;
    for (const SDocumentoJornal& d : impressos) EXPECT_NE(fechada.caixas.find(CCF(d.ccf)), std::string::npos);
    EXPECT_NE(fechada.caixas.find(Cp1252ToUtf8("a base central não pôde ser consultada")), std::string::npos)
        << fechada.caixas;
    EXPECT_NE(fechada.caixas.find(Cp1252ToUtf8("consultada de novo a cada cupom")), std::string::npos)
        << fechada.caixas;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 2u);

    ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao),
              ERROR_SUCCESS);
    const SReinicio aberta = Reinicia();
    EXPECT_TRUE(aberta.vendeu) << aberta.caixas;
    EXPECT_NE(aberta.caixas.find(Cp1252ToUtf8("já está na base central")), std::string::npos) << aberta.caixas;
    EXPECT_NE(aberta.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << aberta.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 3u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
}

INSTANTIATE_TEST_SUITE_P(Atualizacao, BaseCentralFechada,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                         ZtNomeBackend);

// The menu's synchronisation killed after the central database took a
// coupon and before the till marked it sent. The next start (a fresh
// process) names no coupon as missing and sells; its synchronisation sends
// what was left, and every coupon on the journal is in the central database
// once: the one taken before the kill is not doubled, none is lost.
class SincronizacaoMorta : public CCuponsPerdidosBase, public ::testing::WithParamInterface<ZtBackendTeste> {};

TEST_P(SincronizacaoMorta, TheNextStartSendsEachCouponOnceAndNamesNoGap) {
    ZT_PREPARA(Prepara(GetParam()));
    std::string pasta;
    ASSERT_TRUE(VendeDoisCupons(pasta)) << Falhas();
    ASSERT_EQ(CuponsImpressos(pasta).size(), 2u);
    const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;

    // A sale, then the synchronisation, killed at the first coupon taken.
    Reinicia(true, morte::EnvioCupomAceito);
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 3u);
    ASSERT_EQ(TodosCuponsCentrais(), 1) << "the kill came before any coupon, or after more than one, was taken";
    int marcados = 0;
    for (const REG_DPL_CX_CC& c : RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC)) marcados += c.cEnviado == 1;
    ASSERT_EQ(marcados, 0);

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find("ausente"), std::string::npos) << r.caixas;
    EXPECT_EQ(r.fita.find("ausente"), std::string::npos) << r.fita;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 4u);
    for (const SDocumentoJornal& d : todos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), 4);
    // And the start after it still sees nothing missing.
    const SReinicio depois = Reinicia();
    EXPECT_TRUE(depois.vendeu) << depois.caixas;
    EXPECT_EQ(depois.caixas.find("ausente"), std::string::npos) << depois.caixas;
    EXPECT_EQ(TodosCuponsCentrais(), 5);
}

INSTANTIATE_TEST_SUITE_P(Morte, SincronizacaoMorta,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                         ZtNomeBackend);

// The company's closing ("Arquivo > Fechar Empresa") killed after the
// central database took the first of the pending coupons and before the
// till marked it sent. The next start (a fresh process) names no coupon as
// missing and sells; its synchronisation sends what was left; every coupon
// on the journal is in the central database once, and the start after it
// still names no gap.
class FechamentoMorto : public CCuponsPerdidosBase, public ::testing::WithParamInterface<ZtBackendTeste> {};

TEST_P(FechamentoMorto, TheNextStartsSendEachCouponOnceAndNameNoGap) {
    ZT_PREPARA(Prepara(GetParam()));
    std::string pasta;
    ASSERT_TRUE(VendeDoisCupons(pasta)) << Falhas();
    const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;

    m_fecha = true;
    Reinicia(true, morte::EnvioCupomAceito);
    m_fecha = false;
    ASSERT_EQ(CuponsImpressos(pasta).size(), 3u);
    ASSERT_EQ(TodosCuponsCentrais(), 1) << "the kill came before any coupon, or after more than one, was taken";

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find("ausente"), std::string::npos) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    ASSERT_EQ(CuponsImpressos(pasta).size(), 4u);
    for (const SDocumentoJornal& d : CuponsImpressos(pasta)) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), 4);
    // And the start after it still sees nothing missing.
    const SReinicio depois = Reinicia();
    EXPECT_TRUE(depois.vendeu) << depois.caixas;
    EXPECT_EQ(depois.caixas.find("ausente"), std::string::npos) << depois.caixas;
    EXPECT_EQ(TodosCuponsCentrais(), 5);
}

INSTANTIATE_TEST_SUITE_P(Morte, FechamentoMorto,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

// Every brand's printer gives its serial, and the COO log is stamped with
// it: the check that tells another printer's log by its serial is on for
// each of them. Another till's folder under the same ECF number that sold
// fewer coupons (its log stamped with another serial) is named on the next
// start, nothing is sold and nothing sent.
class SerieDaImpressora : public CCuponsPerdidosBase, public ::testing::WithParamInterface<std::string> {};

TEST_P(SerieDaImpressora, TheLogCarriesThePrinterSerialAndAnotherSerialIsNamed) {
    const SMarcaDia* marca = MarcaDia(GetParam());
    ASSERT_NE(marca, nullptr);
    ZT_PREPARA(Prepara(ZtBackendTeste::sqlite, marca->nome));
    std::string pasta;
    ASSERT_TRUE(VendeDoisCupons(pasta)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
    int deste = 0;
    for (REG_DPL_LOGCOO l : RegistrosLocaisDemo<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO)) {
        if (l.iPonteiroECF != ecf) continue;
        ++deste;
        MascaraLogCOO(l);
        EXPECT_EQ(std::string(l.cNumeroSerie, strnlen(l.cNumeroSerie, sizeof l.cNumeroSerie)), marca->serie);
    }
    EXPECT_GT(deste, 0);

    DeOutroCaixaMesmoECFComMenos(ecf);
    const std::vector<std::string> perdidos = Movimentos();
    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    EXPECT_NE(r.caixas.find(Cp1252ToUtf8(std::string("desta (série ") + marca->serie + ")")), std::string::npos)
        << r.caixas;
    for (const SDocumentoJornal& d : impressos) EXPECT_NE(r.caixas.find(CCF(d.ccf)), std::string::npos) << r.caixas;
    EXPECT_EQ(CuponsImpressos(pasta).size(), 2u);
    EXPECT_EQ(Movimentos(), perdidos);
    EXPECT_EQ(TodosCuponsCentrais(), 0);
}

// Every movement file lost, the COO log too, on each brand's printer: the
// next start (a fresh process) names both pending coupons by the printer's
// CCF counter, sells nothing and sends nothing.
TEST_P(SerieDaImpressora, EveryFileLostTheCouponsAreNamedByThePrintersCounter) {
    const SMarcaDia* marca = MarcaDia(GetParam());
    ASSERT_NE(marca, nullptr);
    ZT_PREPARA(Prepara(ZtBackendTeste::sqlite, marca->nome));
    std::string pasta;
    ASSERT_TRUE(VendeDoisCupons(pasta)) << Falhas();
    const std::vector<SDocumentoJornal> impressos = CuponsImpressos(pasta);
    ASSERT_EQ(impressos.size(), 2u);
    RemoveMovimentos();
    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    for (const SDocumentoJornal& d : impressos) {
        EXPECT_NE(r.caixas.find(CCF(d.ccf)), std::string::npos) << r.caixas;
        EXPECT_NE(r.fita.find(CCF(d.ccf)), std::string::npos) << r.fita;
    }
    EXPECT_EQ(CuponsImpressos(pasta).size(), 2u);
    EXPECT_EQ(TodosCuponsCentrais(), 0);
}

INSTANTIATE_TEST_SUITE_P(Marcas, SerieDaImpressora,
                         ::testing::Values("Bematech", "Daruma", "Elgin", "Epson", "Sweda"),
                         [](const auto& caso) { return std::string(caso.param); });

// A printer replaced under the same ECF number: the back office keeps the
// ECF's record and changes only its serial to the new printer's. The new
// printer (the same model) is plugged in on COM2, and the port is chosen in
// "Arquivo > Configurar Impressora Fiscal...": the till drops the old
// binding and names the new serial as not registered until the
// synchronisation brings the edited record ("Emissores"); the next command
// binds the new printer (asked, answered yes). The old printer's coupons
// (sent before the replacement, or still pending) are in the central
// database once; the new printer sells from its own counters, now and at
// the next start (a fresh process), with no gap named and the
// synchronisation OK.
class CImpressoraTrocadaBase : public CCuponsPerdidosBase {
protected:
    // After the binding: its synchronisation OK, the old printer's two
    // coupons in `pastaAntiga`'s journal and the new one's first in
    // `pastaNova`'s. At the next start (a fresh process) on the new printer
    // the till sells with no gap and no serial named, the synchronisation
    // OK, and every coupon of both journals is in the central database
    // once, under the ECF.
    void ConfereTroca(const std::string& tapeVinculo, const std::string& pastaAntiga, const std::string& pastaNova,
                      int ecf) {
        EXPECT_NE(tapeVinculo.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tapeVinculo;
        const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pastaAntiga);
        ASSERT_EQ(antigos.size(), 2u);
        EXPECT_EQ(CuponsImpressos(pastaNova).size(), 1u);

        m_pastaImpressora = pastaNova;
        const SReinicio r = Reinicia();
        EXPECT_TRUE(r.vendeu) << r.caixas;
        EXPECT_EQ(r.caixas.find("ausente"), std::string::npos) << r.caixas;
        EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("série")), std::string::npos) << r.caixas;
        EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
        const std::vector<SDocumentoJornal> novos = CuponsImpressos(pastaNova);
        ASSERT_EQ(novos.size(), 2u);
        for (const SDocumentoJornal& d : antigos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
        for (const SDocumentoJornal& d : novos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
        EXPECT_EQ(TodosCuponsCentrais(), 4);
    }

    // A start (a fresh process) after the new printer was bound by an earlier
    // one: it sells with no gap named and the synchronisation OK, and every
    // coupon of both journals (the old printer's two in `pastaAntiga`, at
    // least one of the new printer's) is in the central database once, under
    // the ECF. `antes`: what the earlier start showed, for the failure's text.
    void ConfereVinculadaSemPerda(const SReinicio& r, const std::string& pastaAntiga, const std::string& pastaNova,
                                  int ecf, const std::string& antes = {}) {
        EXPECT_TRUE(r.vendeu) << antes << "\n---\n" << r.caixas;
        EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("não está sincronizada com a base local")), std::string::npos)
            << r.caixas;
        EXPECT_EQ(r.caixas.find("ausente"), std::string::npos) << r.caixas;
        EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("além do contador")), std::string::npos) << r.caixas;
        EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
        const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pastaAntiga),
                                           novos = CuponsImpressos(pastaNova);
        ASSERT_EQ(antigos.size(), 2u);
        ASSERT_GE(novos.size(), 1u);
        for (const SDocumentoJornal& d : antigos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
        for (const SDocumentoJornal& d : novos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
        EXPECT_EQ(TodosCuponsCentrais(), static_cast<long long>(antigos.size() + novos.size()));
    }
};

constexpr const char* kVendaSemCancelamentoTroca = "cancelado na impressora, mas a base central o guarda como venda";

class ImpressoraTrocada : public CImpressoraTrocadaBase,
                          public ::testing::WithParamInterface<std::tuple<ZtBackendTeste, bool>> {};

// The simulated printer of that brand's folder on COM2, and its serial.
constexpr const char* kPastaNova = "bematech-COM2";
constexpr const char* kSerieNova = "BESIM000002";

// The old printer's two coupons sold, and sent first when `envia`: its
// journal's folder and the ECF the coupons name. False: they were not sent.
bool VendeCuponsDaAntiga(Estado& e, bool envia, std::string& pasta, int& ecf) {
    pasta = e.marca->pastaEstado;
    VendeDuasUnidades(e, "1004");
    VendeDuasUnidades(e, "1004");
    if (envia && Sincroniza(e).find("Sincronizando Movimentos ECF - OK") == std::string::npos) return false;
    ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
    return true;
}

// The ECF's record edited centrally: it names the new printer's serial.
bool SerieNovaNaBaseCentral(CDiaRoteiro& dia, int ecf) {
    return dia.AlteraBaseCentral({std::string("UPDATE ecf SET numero_serie = '") + kSerieNova +
                                  "' WHERE empresa = 'DEMO' AND ponteiro = " + std::to_string(ecf)});
}

// The new printer's port chosen in the printer's window (3009) when the
// window opens, as the operator walks the brand page's port list `lista`
// (the Bematech page's by default), then the window confirmed; with no list
// (0: the page has none enabled) the window is confirmed as it stands.
void EscolhePortaCOM2(Estado& e, int lista = 3032) {
    e.Espera("3009", [&e, lista](QDialog* d) {
        if (lista != 0) {
            auto* porta = e.Controle<QComboBox>(d, lista);
            if (!porta) return;
            porta->setFocus(Qt::TabFocusReason);
            QTest::keyClick(porta, Qt::Key_Home);
            for (int i = 0; i < porta->count() && !porta->currentText().startsWith(QStringLiteral("COM2")); ++i)
                QTest::keyClick(porta, Qt::Key_Down);
        }
        e.Clica(e.Controle(d, 1));
    });
}

// The binding of the new printer, its port chosen: the printer's window
// confirmed (no X reading), the ECFs' records ("Emissores") brought from the
// central database, then the binding's synchronisation (its tape in
// `tapeVinculo`); the till bound to serial `serie` under the same ECF, and a
// coupon sold on the new printer. False when the command or the sale failed.
bool VinculaNovaEVende(Estado& e, const std::string& serie, int ecf, std::string& tapeVinculo) {
    e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
    if (!e.Menu(cmd::ConfigurarImpressoraFiscal)) return false;
    e.Ativa();
    const std::string tapeRecusa = Sincroniza(e, kCaixasSincroniza[7]);
    e.Ativa();
    tapeVinculo = Sincroniza(e);
    const REG_DPL_CONTROLE& controle = e.app->GetAppInfo()->GetControle();
    EXPECT_EQ(std::string(controle.cNumeroSerie, strnlen(controle.cNumeroSerie, sizeof controle.cNumeroSerie)), serie)
        << tapeRecusa << "\n---\n" << tapeVinculo << ::testing::PrintToString(e.caixasMostradas);
    EXPECT_EQ(controle.iPonteiroECF, ecf);
    VendeDuasUnidades(e, "1004");
    return !e.Tela()->Logica().Venda().cupomAberto;
}

TEST_P(ImpressoraTrocada, TheOldPrintersCouponsGoUpOnceAndTheNewOneSellsFromItsOwnCounters) {
    const auto [backend, enviadosAntes] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta, tapeVinculo;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, enviadosAntes, pasta, ecf)) return false;
        if (!SerieNovaNaBaseCentral(*m_dia, ecf)) return false;
        // The new printer's port chosen, as the operator walks the list.
        EscolhePortaCOM2(e);
        return VinculaNovaEVende(e, kSerieNova, ecf, tapeVinculo);
    })) << Falhas();
    ConfereTroca(tapeVinculo, pasta, kPastaNova, ecf);
}

// The replacement of the test above, made on the open till: the ECF's
// record edited centrally, the new printer's port chosen, the records
// synchronised, then the binding. The binding's synchronisation tape.
std::string TrocaImpressora(CDiaRoteiro& dia, Estado& e, int ecf) {
    if (!SerieNovaNaBaseCentral(dia, ecf)) return "(base central não alterada)";
    EscolhePortaCOM2(e);
    e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
    if (!e.Menu(cmd::ConfigurarImpressoraFiscal)) return "(menu recusado)";
    e.Ativa();
    Sincroniza(e, kCaixasSincroniza[7]);
    e.Ativa();
    return Sincroniza(e);
}

// The replacement mid-day: the new printer's coupons take the COOs the old
// printer's coupons took the same day. The central database keeps coupons
// by ECF, day and COO; whatever it answers, no synchronisation says OK
// while a coupon of either journal is not in it, now or at the next start.
TEST_P(ImpressoraTrocada, ANewCouponUnderAnOldCouponsCOOTheSameDayIsNeverReportedAsSent) {
    const auto [backend, enviadosAntes] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta, tapeVinculo, tapeDepois;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, enviadosAntes, pasta, ecf)) return false;
        tapeVinculo = TrocaImpressora(*m_dia, e, ecf);
        const REG_DPL_CONTROLE& controle = e.app->GetAppInfo()->GetControle();
        if (std::string(controle.cNumeroSerie, strnlen(controle.cNumeroSerie, sizeof controle.cNumeroSerie)) !=
            kSerieNova)
            return false;
        // The new printer sells until its coupons reach the old ones' COOs.
        const int ultimoAntigo = CuponsImpressos(pasta).back().coo;
        for (int i = 0; i < 6 && (CuponsImpressos(kPastaNova).empty() ||
                                  CuponsImpressos(kPastaNova).back().coo < ultimoAntigo);
             ++i)
            VendeDuasUnidades(e, "1004");
        tapeDepois = Sincroniza(e);
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas() << tapeVinculo;
    const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pasta), novos = CuponsImpressos(kPastaNova);
    ASSERT_EQ(antigos.size(), 2u);
    std::set<int> coosAntigos, coosNovos;
    for (const SDocumentoJornal& d : antigos) coosAntigos.insert(d.coo);
    for (const SDocumentoJornal& d : novos) coosNovos.insert(d.coo);
    ASSERT_TRUE(std::any_of(coosNovos.begin(), coosNovos.end(), [&](int c) { return coosAntigos.count(c) > 0; }))
        << "no COO shared: the case is not made";
    const long long impressos = static_cast<long long>(antigos.size() + novos.size());
    if (TodosCuponsCentrais() < impressos) {
        EXPECT_EQ(tapeDepois.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tapeDepois;
        EXPECT_NE(tapeDepois.find(Cp1252ToUtf8("não enviado")), std::string::npos) << tapeDepois;
    }
    m_pastaImpressora = kPastaNova;
    const SReinicio r = Reinicia();
    if (TodosCuponsCentrais() < impressos + (r.vendeu ? 1 : 0)) {
        EXPECT_EQ(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
        EXPECT_NE(r.fita.find(Cp1252ToUtf8("não enviado")), std::string::npos) << r.fita;
    }
}

// The replacement after the company was closed ("Arquivo > Fechar
// Empresa": the COO log's last entry, read from the old printer with its
// serial, goes up as the central database's last entry for the ECF and the
// local log is removed) and opened again by the next start (the launcher's
// command line). The new printer's binding entry names the new printer, so
// the new printer sells now and at the next start (a fresh process), and
// every coupon of both journals is in the central database once.
TEST_P(ImpressoraTrocada, AfterTheCompanyWasClosedTheNewPrinterSellsAndNoCouponIsLost) {
    const auto [backend, enviadosAntes] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta, tapeVinculo;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, enviadosAntes, pasta, ecf)) return false;
        e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
        e.Menu(cmd::FecharEmpresa);
        return !e.app->GetAppInfo()->EmpresaAberta();
    })) << Falhas();
    ASSERT_FALSE(fs::exists(CaminhoDemo(ARQ_DPL_LOGCOO)));
    SOpcoesDia opcoes;
    if (backend == ZtBackendTeste::postgresql) opcoes.baseCentral = m_base.Conexao();
    opcoes.linhaComando = {"/EDEMO", "/U1"};
    opcoes.loginGerente = true;
    CDiaRoteiro aberta(std::move(opcoes));
    ASSERT_TRUE(aberta.ExecutaCom(0, [&](Estado& e) {
        if (!e.app->GetAppInfo()->EmpresaAberta()) return false;
        tapeVinculo = TrocaImpressora(aberta, e, ecf);
        const REG_DPL_CONTROLE& controle = e.app->GetAppInfo()->GetControle();
        EXPECT_EQ(std::string(controle.cNumeroSerie, strnlen(controle.cNumeroSerie, sizeof controle.cNumeroSerie)),
                  kSerieNova)
            << tapeVinculo << ::testing::PrintToString(e.caixasMostradas);
        VendeDuasUnidades(e, "1004");
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << UmPorLinha(aberta.Falhas()) << tapeVinculo;
    EXPECT_NE(tapeVinculo.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tapeVinculo;
    ASSERT_EQ(CuponsImpressos(kPastaNova).size(), 1u);

    m_pastaImpressora = kPastaNova;
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("série")), std::string::npos) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pasta), novos = CuponsImpressos(kPastaNova);
    ASSERT_EQ(antigos.size(), 2u);
    ASSERT_EQ(novos.size(), 2u);
    for (const SDocumentoJornal& d : antigos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    for (const SDocumentoJornal& d : novos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), 4);
}

// Every movement file lost after the replacement, the new printer's coupons
// still pending: the central database holds coupons of this ECF under the
// same CCFs, but they are the old printer's (its journal), so the next start
// (a fresh process) names the new printer's coupons as missing and sells
// nothing, never "held centrally".
TEST_P(ImpressoraTrocada, TheNewPrintersLostCouponsAreNotTakenForTheOldPrintersCentralOnes) {
    const auto [backend, enviadosAntes] = GetParam();
    if (!enviadosAntes) GTEST_SKIP() << "the old printer's coupons go up at the binding either way";
    ZT_PREPARA(Prepara(backend));
    std::string pasta;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, true, pasta, ecf)) return false;
        TrocaImpressora(*m_dia, e, ecf);
        VendeDuasUnidades(e, "1004");
        VendeDuasUnidades(e, "1004");
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pasta), novos = CuponsImpressos(kPastaNova);
    ASSERT_EQ(novos.size(), 2u);
    // The same CCFs on both printers: the central ones are the old printer's.
    ASSERT_EQ(antigos.at(0).ccf, novos.at(0).ccf);
    ASSERT_EQ(CuponsCentrais(ecf, novos[0].coo) + CuponsCentrais(ecf, novos[1].coo),
              static_cast<long long>((novos[0].coo == antigos[0].coo || novos[0].coo == antigos[1].coo) +
                                     (novos[1].coo == antigos[0].coo || novos[1].coo == antigos[1].coo)));
    RemoveMovimentos();

    m_pastaImpressora = kPastaNova;
    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    for (const SDocumentoJornal& d : novos) EXPECT_NE(r.caixas.find(CCF(d.ccf)), std::string::npos) << r.caixas;
    EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("já está na base central")), std::string::npos) << r.caixas;
    EXPECT_EQ(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
}

// The central database unreachable when the new printer is to be bound,
// the old printer's coupons sent by the synchronisation that brought the
// edited record: nothing of the old printer is left to send, so the binding
// is made and the new printer sells; with the central database back, the
// synchronisation sends the new printer's coupons, and every coupon of both
// journals is in the central database once.
TEST_P(ImpressoraTrocada, TheCentralDatabaseUnreachableAtTheReplacementLosesNoCoupon) {
    const auto [backend, enviadosAntes] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta, tapeVinculo;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, enviadosAntes, pasta, ecf)) return false;
        if (!SerieNovaNaBaseCentral(*m_dia, ecf)) return false;
        // The edited record brought first (the old printer still attached),
        // then the central database stops answering and the new printer's
        // port is chosen.
        Sincroniza(e, kCaixasSincroniza[7]);
        e.Ativa();
        const std::string conexao =
            LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
        if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                "host=127.0.0.1 port=1 dbname=nada connect_timeout=2") != ERROR_SUCCESS)
            return false;
        EscolhePortaCOM2(e);
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        e.Menu(cmd::ConfigurarImpressoraFiscal);
        e.Ativa();
        VendeDuasUnidades(e, "1004");
        // Back: the synchronisation sends what is pending.
        if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao) !=
            ERROR_SUCCESS)
            return false;
        e.Ativa();
        tapeVinculo = Sincroniza(e);
        VendeDuasUnidades(e, "1004");
        tapeVinculo += Sincroniza(e);
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    EXPECT_NE(tapeVinculo.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tapeVinculo;
    const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pasta), novos = CuponsImpressos(kPastaNova);
    ASSERT_EQ(antigos.size(), 2u);
    EXPECT_GE(novos.size(), 1u);
    for (const SDocumentoJornal& d : antigos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    for (const SDocumentoJornal& d : novos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), static_cast<long long>(antigos.size() + novos.size()));
}

// The till stopped in the middle of the replacement: the new printer's
// port chosen ("Configurar Impressora Fiscal") and the program ended before
// anything else (the next command, or the synchronisation that brings the
// edited record, would bind the new printer). The next start (a fresh
// process) asks to bind the new printer once its synchronisation
// ("Emissores" ticked) brings the edited record, never "não está
// sincronizada": the old printer's coupons go up once, and from the start
// after it the new printer sells from its own counters, no gap named.
TEST_P(ImpressoraTrocada, ATillStoppedOnceThePortWasChosenBindsTheNewPrinterAtTheNextStart) {
    const auto [backend, enviadosAntes] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, enviadosAntes, pasta, ecf)) return false;
        if (!SerieNovaNaBaseCentral(*m_dia, ecf)) return false;
        EscolhePortaCOM2(e);
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        if (!e.Menu(cmd::ConfigurarImpressoraFiscal)) return false;
        // Stopped here: the program ends, nothing more is written.
        return true;
    })) << Falhas();
    ASSERT_EQ(CuponsImpressos(pasta).size(), 2u);
    ASSERT_TRUE(CuponsImpressos(kPastaNova).empty());
    m_pastaImpressora = kPastaNova;
    m_grupoSincroniza = kCaixasSincroniza[7];
    const SReinicio primeira = Reinicia();
    const std::string recusa = Cp1252ToUtf8("não está sincronizada com a base local");
    EXPECT_EQ(primeira.caixas.find(recusa), std::string::npos) << primeira.caixas;
    EXPECT_NE(primeira.caixas.find("Deseja utilizar essa impressora"), std::string::npos) << primeira.caixas;
    EXPECT_NE(primeira.fita.find("Sincronizando Cadastro de Emissores - OK"), std::string::npos) << primeira.fita;
    // Bound now: the start after it sells and sends, and names no gap.
    m_grupoSincroniza = 0;
    ConfereVinculadaSemPerda(Reinicia(), pasta, kPastaNova, ecf);
}

// The serial of the printer zt-instala installs (the simulated Bematech on
// COM1), which the demo's ECF record names.
constexpr const char* kSerieAntiga = "BESIM000001";

// The serial the control file holds, read from the file.
std::string SerieNoArquivoDeControle() {
    CZTAppInfo app;
    REG_DPL_CONTROLE c{};
    if (!CVendaroDados().LeControle(&c)) return "(arquivo de controle ilegível)";
    return std::string(c.cNumeroSerie, strnlen(c.cNumeroSerie, sizeof c.cNumeroSerie));
}

// The new printer's port chosen while the disk refuses every write of the
// local store: the control file cannot take the dropped binding. The old
// printer stays bound, in memory and in the file, and the operator is told
// what failed and that nothing changed; nothing is bound. The next start
// (a fresh process, the new printer attached) still finds the old printer
// bound: it refuses the new one and sells nothing, and the old printer's
// coupons are still in the files. With the disk sound again the
// replacement is made as usual, and every coupon of both journals reaches
// the central database once.
TEST_P(ImpressoraTrocada, AControlFileThatCannotBeWrittenKeepsTheOldPrinterBoundAndLosesNoCoupon) {
    const auto [backend, enviadosAntes] = GetParam();
    if (enviadosAntes) GTEST_SKIP() << "the old printer's coupons still pending are the ones at stake";
    ZT_PREPARA(Prepara(backend));
    std::string pasta;
    std::vector<std::string> caixasDaFalha;
    int ecf = 0, recusadas = 0;
    std::string serieNaMemoria;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, false, pasta, ecf)) return false;
        if (!SerieNovaNaBaseCentral(*m_dia, ecf)) return false;
        EscolhePortaCOM2(e);
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        const size_t antes = e.caixasMostradas.size();
        ZtSetInjetorGravacaoLocal([&recusadas] {
            ++recusadas;
            return ZtFalhaGravacaoLocal::falha;
        });
        e.Menu(cmd::ConfigurarImpressoraFiscal);
        ZtSetInjetorGravacaoLocal({});
        caixasDaFalha.assign(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes), e.caixasMostradas.end());
        const REG_DPL_CONTROLE& controle = e.app->GetAppInfo()->GetControle();
        serieNaMemoria = std::string(controle.cNumeroSerie, strnlen(controle.cNumeroSerie, sizeof controle.cNumeroSerie));
        return true;
    })) << Falhas();
    ASSERT_GT(recusadas, 0) << "no write was refused: the case is not made";
    EXPECT_EQ(serieNaMemoria, kSerieAntiga) << ::testing::PrintToString(caixasDaFalha);
    EXPECT_EQ(SerieNoArquivoDeControle(), kSerieAntiga);
    // One box says what failed, that the old printer stays bound and the
    // new one was not, and that nothing changed.
    const auto caixa = std::find_if(caixasDaFalha.begin(), caixasDaFalha.end(), [](const std::string& c) {
        return c.find(Cp1252ToUtf8("não pôde ser gravado")) != std::string::npos;
    });
    ASSERT_NE(caixa, caixasDaFalha.end()) << ::testing::PrintToString(caixasDaFalha);
    EXPECT_NE(caixa->find(kSerieAntiga), std::string::npos) << *caixa;
    EXPECT_NE(caixa->find(kSerieNova), std::string::npos) << *caixa;
    EXPECT_NE(caixa->find(Cp1252ToUtf8("O vínculo não foi alterado; a porta escolhida ficou gravada")), std::string::npos)
        << *caixa;
    for (const std::string& c : caixasDaFalha)
        EXPECT_EQ(c.find("Deseja utilizar essa impressora"), std::string::npos) << c;
    EXPECT_TRUE(CuponsImpressos(kPastaNova).empty());

    // The next start's synchronisation brings the edited record ("Emissores"):
    // the new printer is known, and still not the bound one.
    m_pastaImpressora = kPastaNova;
    m_grupoSincroniza = kCaixasSincroniza[7];
    const SReinicio r = Reinicia();
    m_grupoSincroniza = 0;
    EXPECT_FALSE(r.vendeu) << r.caixas;
    EXPECT_NE(r.caixas.find(Cp1252ToUtf8("não está sincronizada com a base local")), std::string::npos) << r.caixas;
    EXPECT_EQ(r.caixas.find("Deseja utilizar essa impressora"), std::string::npos) << r.caixas;
    EXPECT_EQ(SerieNoArquivoDeControle(), kSerieAntiga);
    EXPECT_TRUE(CuponsImpressos(kPastaNova).empty());
    const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pasta);
    ASSERT_EQ(antigos.size(), 2u);
    const std::vector<REG_DPL_CX_CC> guardados = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
    for (const SDocumentoJornal& d : antigos)
        EXPECT_EQ(std::count_if(guardados.begin(), guardados.end(),
                                [&](const REG_DPL_CX_CC& c) { return static_cast<int>(c.lNumeroCupom) == d.coo; }) +
                      CuponsCentrais(ecf, d.coo),
                  1)
            << d.coo;

    // The disk sound again: the replacement made from the start after it.
    SOpcoesDia opcoes;
    if (backend == ZtBackendTeste::postgresql) opcoes.baseCentral = m_base.Conexao();
    CDiaRoteiro denovo(std::move(opcoes));
    std::string tapeVinculo;
    ASSERT_TRUE(denovo.ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        EscolhePortaCOM2(e);
        return VinculaNovaEVende(e, kSerieNova, ecf, tapeVinculo);
    })) << UmPorLinha(denovo.Falhas()) << tapeVinculo;
    EXPECT_NE(tapeVinculo.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tapeVinculo;
    ConfereVinculadaSemPerda(Reinicia(), pasta, kPastaNova, ecf, r.caixas);
}

// A copy of the old printer's files taken while its second coupon was open;
// that coupon closed, the printer replaced (both coupons sent), the new one
// sells, then the copy put back. The next start (a fresh process) on the new
// printer, whose library cannot make the fiscal file: the copy's coupon seen
// only open is the old printer's, so the new printer is not asked of it (no
// "not confirmed"); the files are named as another printer's, the new
// printer's coupon the copy lacks is named, nothing is sold or sent, and the
// old printer's coupons stay central once.
TEST_P(ImpressoraTrocada, AnOldPrintersCopyWithACouponOpenIsNotAskedOfTheNewPrinter) {
    const auto [backend, enviadosAntes] = GetParam();
    if (enviadosAntes) GTEST_SKIP() << "the copy is taken before any sending";
    ZT_PREPARA(Prepara(backend));
    std::string pasta, tapeVinculo;
    std::vector<std::string> copia;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeEAbreSegundo(e, pasta)) return false;
        copia = Movimentos();   // the backup, the old printer's coupon open
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        tapeVinculo = TrocaImpressora(*m_dia, e, ecf);
        VendeDuasUnidades(e, "1004");
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    EXPECT_NE(tapeVinculo.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tapeVinculo;
    const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pasta), novos = CuponsImpressos(kPastaNova);
    ASSERT_EQ(antigos.size(), 2u);
    ASSERT_EQ(novos.size(), 1u);
    RestauraMovimentos(copia);
    std::ofstream(ZtPath("ecfsim/control"), std::ios::app) << "missing Bematech_FI_ArquivoMFD\n";

    m_pastaImpressora = kPastaNova;
    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find(Cp1252ToUtf8("não confirmado pela impressora")), std::string::npos) << r.caixas;
    EXPECT_NE(r.caixas.find(Cp1252ToUtf8("não foram gravados com esta impressora")), std::string::npos) << r.caixas;
    EXPECT_NE(r.caixas.find(CCF(novos[0].ccf)), std::string::npos) << r.caixas;
    EXPECT_EQ(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    EXPECT_EQ(CuponsImpressos(kPastaNova).size(), 1u);
    for (const SDocumentoJornal& d : antigos) EXPECT_EQ(CuponsCentrais(ecf, d.coo), 1) << d.coo;
    EXPECT_EQ(TodosCuponsCentrais(), 2);
    EXPECT_EQ(TemporariosMFD(), 0);
}

// The new printer's second coupon is given up from the control panel while
// open and the files put back from a copy taken while it was open. The old
// printer's second coupon (sent, a sale) took the same CCF; its central
// row is given the new coupon's COO too (the old printer's COOs are those
// of a printer that printed as many documents before its coupons), so only
// the replacement tells that the central database holds nothing of the
// new printer's coupon. The next start (a fresh process)
// must not say a cancellation lost while the central database counts the
// coupon as a sale, nor keep one; it sells on.
TEST_P(ImpressoraTrocada, TheNewPrintersCancelledCouponIsNotTakenForTheOldPrintersCentralSale) {
    const auto [backend, enviadosAntes] = GetParam();
    ZT_PREPARA(Prepara(backend));
    std::string pasta, pastaNova, tapeVinculo;
    std::vector<std::string> copia;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, enviadosAntes, pasta, ecf)) return false;
        tapeVinculo = TrocaImpressora(*m_dia, e, ecf);
        if (!VendeEAbreSegundo(e, pastaNova)) return false;
        copia = Movimentos();   // the backup, the new printer's coupon open
        e.fechaInesperadas = true;
        e.caixas->AnswerPart("Tem certeza que deseja cancelar o Cupom Fiscal?", IDYES);
        dia_roteiro::CancelaNoPainel(e, -1, false);
        QApplication::processEvents();
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    EXPECT_NE(tapeVinculo.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tapeVinculo;
    const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pasta), novos = CuponsImpressos(kPastaNova);
    ASSERT_NE(pasta, kPastaNova);
    ASSERT_EQ(antigos.size(), 2u);
    ASSERT_EQ(novos.size(), 2u);
    ASSERT_EQ(novos[1].ccf, antigos[1].ccf) << "the case is not made";
    ASSERT_EQ(CuponsCentrais(ecf, antigos[1].coo), 1);
    ASSERT_EQ(CuponsCentrais(ecf, novos[1].coo), 0);
    ASSERT_TRUE(m_dia->AlteraBaseCentral({"UPDATE cupom SET coo = " + std::to_string(novos[1].coo) +
                                          " WHERE empresa = 'DEMO' AND ecf = " + std::to_string(ecf) +
                                          " AND coo = " + std::to_string(antigos[1].coo)}));
    ASSERT_EQ(ContaCuponsCentrais("empresa = 'DEMO' AND status = 0 AND ccf = " + std::to_string(novos[1].ccf) +
                                  " AND coo = " + std::to_string(novos[1].coo)),
              1);
    RestauraMovimentos(copia);

    m_pastaImpressora = kPastaNova;
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find(kVendaSemCancelamentoTroca), std::string::npos) << r.caixas;
    EXPECT_EQ(r.fita.find(kVendaSemCancelamentoTroca), std::string::npos) << r.fita;
    EXPECT_EQ(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste,
                               std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf) + " cancelamentos sem registro",
                               "-"),
              "-");
}

// The old printer's last coupon closed and sent, then cancelled from the
// control panel and the files put back from a copy taken while it was open:
// its cancellation is lost and said. The printer is then replaced and the
// new one sells past that CCF (its coupons sent under the same ECF). The
// central database still counts the old printer's coupon as a sale, so the
// next start (a fresh process) on the new printer still says it.
TEST_P(ImpressoraTrocada, TheOldPrintersLostCancellationIsStillSaidOnceTheNewPrinterPassesItsCCF) {
    const auto [backend, enviadosAntes] = GetParam();
    if (!enviadosAntes) GTEST_SKIP() << "the old printer's coupon is sent before its cancellation";
    ZT_PREPARA(Prepara(backend));
    std::string pasta, pastaNova, tapeVinculo, tapeNova;
    std::vector<std::string> copia;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeEAbreSegundo(e, pasta)) return false;
        copia = Movimentos();   // the backup, the old printer's second coupon open
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        e.fechaInesperadas = true;
        if (Sincroniza(e).find("Sincronizando Movimentos ECF - OK") == std::string::npos) return false;
        e.caixas->AnswerPart("Tem certeza que deseja cancelar o Cupom Fiscal?", IDYES);
        dia_roteiro::CancelaNoPainel(e, -1, false);
        QApplication::processEvents();
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    const std::vector<SDocumentoJornal> antigos = CuponsImpressos(pasta);
    ASSERT_EQ(antigos.size(), 2u);
    ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
    RestauraMovimentos(copia);
    const std::string fita = InicioQueSoSincroniza();
    ASSERT_NE(fita.find(kVendaSemCancelamentoTroca), std::string::npos) << fita;

    ASSERT_TRUE(m_dia->ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        tapeVinculo = TrocaImpressora(*m_dia, e, ecf);
        pastaNova = kPastaNova;
        // The new printer sells until its CCF reaches the old printer's
        // cancelled coupon's (its coupons sent under the same ECF).
        for (int i = 0; i < 4 && (CuponsImpressos(pastaNova).empty() ||
                                  CuponsImpressos(pastaNova).back().ccf < antigos[1].ccf);
             ++i)
            VendeDuasUnidades(e, "1004");
        tapeNova = Sincroniza(e);
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    const std::vector<SDocumentoJornal> novos = CuponsImpressos(pastaNova);
    ASSERT_FALSE(novos.empty()) << tapeVinculo;
    ASSERT_EQ(novos.back().ccf, antigos[1].ccf) << "the case is not made";
    ASSERT_NE(novos.back().coo, antigos[1].coo) << "the case is not made";
    // The new printer's coupon of that CCF is in the central database.
    ASSERT_EQ(ContaCuponsCentrais("empresa = 'DEMO' AND coo = " + std::to_string(novos.back().coo) +
                                  " AND ccf = " + std::to_string(antigos[1].ccf)),
              1)
        << tapeNova;
    EXPECT_EQ(ContaCuponsCentrais("empresa = 'DEMO' AND status = 0 AND coo = " + std::to_string(antigos[1].coo) +
                                  " AND ccf = " + std::to_string(antigos[1].ccf)),
              1);

    m_pastaImpressora = pastaNova;
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    char cupom[64];
    std::snprintf(cupom, sizeof cupom, "COO %06d (CCF %06d)", antigos[1].coo, antigos[1].ccf);
    EXPECT_TRUE(SoDitoComo(r.caixas, antigos[1].ccf, kVendaSemCancelamentoTroca) &&
                r.caixas.find(cupom) != std::string::npos)
        << "the old printer's lost cancellation passed unsaid\n"
        << tapeVinculo << "\n---\n" << tapeNova << "\n---\n" << r.caixas;
    EXPECT_NE(r.fita.find(cupom), std::string::npos) << r.fita;
    EXPECT_NE(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste,
                               std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf) + " cancelamentos sem registro",
                               "")
                  .find(std::to_string(antigos[1].ccf) + ":" + std::to_string(antigos[1].coo)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Troca, ImpressoraTrocada,
                         ::testing::Combine(::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                                            ::testing::Values(false, true)),
                         NomeBackendESimNao("EnviadosAntes", "Pendentes"));

// The replacement's binding killed at each of its steps: the till stopped
// once the new printer's port was chosen (the old printer's coupons still
// pending, or sent before by the menu's synchronisation), then the next
// start (a fresh process), whose synchronisation brings the edited record
// and binds the new printer, killed at that point. The starts after it
// (fresh processes) bind the new printer, or find it bound, and sell from
// its counters with no gap named: every coupon of both journals is in the
// central database once, none lost, none doubled.
// The binding's COO log entry is written (centrally, then locally) only when
// the central database holds a last entry for the ECF, which the company's
// closing gives it (the menu's synchronisation does not): its point is
// reached with the company closed once and opened again (the launcher's
// command line) before the replacement.
struct SMorteNaTroca {
    ZtBackendTeste backend;
    const char* ponto;
    bool fechadaAntes = false;
};

void PrintTo(const SMorteNaTroca& m, std::ostream* saida) {
    *saida << (m.backend == ZtBackendTeste::sqlite ? "SQLite/" : "PostgreSQL/") << m.ponto
           << (m.fechadaAntes ? "/FechadaAntes" : "");
}

class TrocaMorta : public CImpressoraTrocadaBase, public ::testing::WithParamInterface<SMorteNaTroca> {};

TEST_P(TrocaMorta, TheNextStartsBindTheNewPrinterAndNoCouponIsLostOrDoubled) {
    ZT_PREPARA(Prepara(GetParam().backend));
    std::string pasta;
    int ecf = 0;
    const auto escolheNova = [&](CDiaRoteiro& dia, Estado& e) {
        if (!SerieNovaNaBaseCentral(dia, ecf)) return false;
        EscolhePortaCOM2(e);
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        return e.Menu(cmd::ConfigurarImpressoraFiscal);
    };
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        if (!VendeCuponsDaAntiga(e, false, pasta, ecf)) return false;
        if (!GetParam().fechadaAntes) return escolheNova(*m_dia, e);
        e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
        e.Menu(cmd::FecharEmpresa);
        return !e.app->GetAppInfo()->EmpresaAberta();
    })) << Falhas();
    if (GetParam().fechadaAntes) {
        SOpcoesDia opcoes;
        if (GetParam().backend == ZtBackendTeste::postgresql) opcoes.baseCentral = m_base.Conexao();
        opcoes.linhaComando = {std::string("/E") + kEmpresaDemo, "/U1"};
        opcoes.loginGerente = true;
        CDiaRoteiro aberta(std::move(opcoes));
        ASSERT_TRUE(aberta.ExecutaCom(0, [&](Estado& e) {
            return e.app->GetAppInfo()->EmpresaAberta() && escolheNova(aberta, e);
        })) << UmPorLinha(aberta.Falhas());
    }
    ASSERT_EQ(CuponsImpressos(pasta).size(), 2u);

    m_pastaImpressora = kPastaNova;
    m_grupoSincroniza = kCaixasSincroniza[7];
    Reinicia(true, GetParam().ponto);
    const SReinicio depoisDaMorte = Reinicia();
    m_grupoSincroniza = 0;
    EXPECT_EQ(depoisDaMorte.caixas.find(Cp1252ToUtf8("não está sincronizada com a base local")), std::string::npos)
        << depoisDaMorte.caixas;
    ConfereVinculadaSemPerda(Reinicia(), pasta, kPastaNova, ecf, depoisDaMorte.caixas);
}

std::vector<SMorteNaTroca> MortesNaTroca() {
    std::vector<SMorteNaTroca> v;
    for (ZtBackendTeste b : {ZtBackendTeste::sqlite, ZtBackendTeste::postgresql})
        for (const char* ponto : {morte::EnvioCupomAceito, morte::TrocaMovimentosEnviados, morte::TrocaCuponsRemovidos,
                                  morte::TrocaArquivosRemovidos, morte::TrocaMarcasGravadas,
                                  morte::VinculoControleGravado})
            v.push_back({b, ponto});
    for (ZtBackendTeste b : {ZtBackendTeste::sqlite, ZtBackendTeste::postgresql})
        v.push_back({b, morte::VinculoLogCOOCentral, true});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Troca, TrocaMorta, ::testing::ValuesIn(MortesNaTroca()), [](const auto& caso) {
    std::string nome =
        NomeLinha(caso.param.backend, std::string(caso.param.ponto) + (caso.param.fechadaAntes ? "_FechadaAntes" : ""));
    for (char& c : nome)
        if (c == '-') c = '_';
    return nome;
});

// The replacement on every brand, the old printer's coupons still pending.
// Where the brand's page of "Configurar Impressora Fiscal" has a port list
// (Bematech, Daruma, Elgin), the new printer is plugged in on COM2 and the
// operator chooses COM2 in that page's list; where the maker's library finds
// its printer by itself (Epson, Sweda: the page's lists are disabled), the
// new printer is plugged in where the old one was and the operator confirms
// the dialog as it stands. Either way the till talks to the new printer, binds
// it once the edited record is brought, sends the old printer's coupons once,
// and sells from the new printer's counters now and at the next start.
struct SMarcaTrocada {
    const char* marca;
    int listaPorta;           // the brand page's port list (0: the page has none enabled)
    const char* pastaNova;    // the new printer's folder under ecfsim/
    const char* serieNova;
};

const SMarcaTrocada kMarcasTrocadas[] = {
    {"Bematech", 3032, "bematech-COM2", "BESIM000002"}, {"Daruma", 3028, "daruma-COM2", "DRSIM000002"},
    {"Elgin", 3052, "elgin-COM2", "ELSIM000002"},       {"Epson", 0, "epson-COM1", "EPSIM000002"},
    {"Sweda", 0, "sweda-COM1", "SWSIM000002"},
};

void PrintTo(const SMarcaTrocada& m, std::ostream* saida) { *saida << m.marca; }

// The line `chave` of a simulated printer's state (one "key<TAB>value" a
// line) given `valor`; false when the state has no such line.
bool TrocaLinhaEstado(std::string& estado, const std::string& chave, const std::string& valor) {
    const size_t linha = estado.find("\n" + chave + "\t");
    if (linha == std::string::npos) return false;
    const size_t inicio = linha + chave.size() + 2, fim = estado.find('\n', inicio);
    estado.replace(inicio, fim - inicio, valor);
    return true;
}

// The old printer unplugged from its port (its folder kept aside, journal
// and all, as `pastaAntiga`) and a new one of another serial plugged in
// there: a printer fresh from the factory, its drawer tried once by the one
// who plugged it in (so it has a state of its own) and shut again, its
// serial `serie`.
bool TrocaNaMesmaPorta(const std::string& pasta, const std::string& pastaAntiga, const std::string& serie) {
    std::error_code ec;
    fs::rename(ZtPath("ecfsim/" + pasta), ZtPath("ecfsim/" + pastaAntiga), ec);
    if (ec || !::AcionaGaveta()) return false;
    const std::string caminho = ZtPath("ecfsim/" + pasta + "/state");
    std::string estado = Le(caminho);
    if (!TrocaLinhaEstado(estado, "serial", serie) || !TrocaLinhaEstado(estado, "devices", "0\x1f" "0\x1f" "0"))
        return false;
    Grava(caminho + ".novo", estado);
    fs::rename(caminho + ".novo", caminho, ec);
    return !ec;
}

class ImpressoraTrocadaMarca : public CImpressoraTrocadaBase, public ::testing::WithParamInterface<SMarcaTrocada> {};

TEST_P(ImpressoraTrocadaMarca, TheTillTalksToTheNewPrinterAndLosesNoCoupon) {
    const SMarcaTrocada& m = GetParam();
    const SMarcaDia* marca = MarcaDia(m.marca);
    ASSERT_NE(marca, nullptr);
    ZT_PREPARA(Prepara(ZtBackendTeste::sqlite, marca->nome));
    const std::string pastaAntiga = m.listaPorta != 0 ? marca->pastaEstado : std::string(m.marca) + "-antiga";
    std::string tapeVinculo;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        VendeDuasUnidades(e, "1004");
        ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        if (!m_dia->AlteraBaseCentral({std::string("UPDATE ecf SET numero_serie = '") + m.serieNova +
                                       "' WHERE empresa = 'DEMO' AND ponteiro = " + std::to_string(ecf)}))
            return false;
        if (m.listaPorta == 0 && !TrocaNaMesmaPorta(marca->pastaEstado, pastaAntiga, m.serieNova)) {
            ADD_FAILURE() << "the new printer could not be plugged in";
            return false;
        }
        EscolhePortaCOM2(e, m.listaPorta);
        return VinculaNovaEVende(e, m.serieNova, ecf, tapeVinculo);
    })) << Falhas();
    ConfereTroca(tapeVinculo, pastaAntiga, m.pastaNova, ecf);
}

// On each brand's printer, the new printer's port chosen while the disk
// refuses every write of the local store: the old printer stays bound, in
// memory and in the control file, one box says the file could not be
// written, and nothing is bound. With the disk sound again the port chosen
// once more binds the new printer and sells on it; the next start (a fresh
// process) sells with no gap named, and every coupon of both journals is in
// the central database once.
TEST_P(ImpressoraTrocadaMarca, AControlFileThatCannotBeWrittenKeepsTheOldPrinterBound) {
    const SMarcaTrocada& m = GetParam();
    const SMarcaDia* marca = MarcaDia(m.marca);
    ASSERT_NE(marca, nullptr);
    ZT_PREPARA(Prepara(ZtBackendTeste::sqlite, marca->nome));
    const std::string pastaAntiga = m.listaPorta != 0 ? marca->pastaEstado : std::string(m.marca) + "-antiga";
    std::string tapeVinculo, serieAntiga, serieNaMemoria, serieNoArquivo;
    std::vector<std::string> caixasDaFalha;
    int ecf = 0, recusadas = 0;
    size_t novosNaFalha = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        VendeDuasUnidades(e, "1004");
        ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        serieAntiga = SerieNoArquivoDeControle();
        if (!m_dia->AlteraBaseCentral({std::string("UPDATE ecf SET numero_serie = '") + m.serieNova +
                                       "' WHERE empresa = 'DEMO' AND ponteiro = " + std::to_string(ecf)}))
            return false;
        if (m.listaPorta == 0 && !TrocaNaMesmaPorta(marca->pastaEstado, pastaAntiga, m.serieNova)) {
            ADD_FAILURE() << "the new printer could not be plugged in";
            return false;
        }
        EscolhePortaCOM2(e, m.listaPorta);
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        const size_t antes = e.caixasMostradas.size();
        ZtSetInjetorGravacaoLocal([&recusadas] {
            ++recusadas;
            return ZtFalhaGravacaoLocal::falha;
        });
        e.Menu(cmd::ConfigurarImpressoraFiscal);
        ZtSetInjetorGravacaoLocal({});
        caixasDaFalha.assign(e.caixasMostradas.begin() + static_cast<std::ptrdiff_t>(antes), e.caixasMostradas.end());
        const REG_DPL_CONTROLE& controle = e.app->GetAppInfo()->GetControle();
        serieNaMemoria = std::string(controle.cNumeroSerie, strnlen(controle.cNumeroSerie, sizeof controle.cNumeroSerie));
        serieNoArquivo = SerieNoArquivoDeControle();
        novosNaFalha = CuponsImpressos(m.pastaNova).size();
        e.Ativa();
        EscolhePortaCOM2(e, m.listaPorta);
        return VinculaNovaEVende(e, m.serieNova, ecf, tapeVinculo);
    })) << Falhas();
    ASSERT_GT(recusadas, 0) << "no write was refused: the case is not made";
    ASSERT_FALSE(serieAntiga.empty());
    EXPECT_NE(serieAntiga, m.serieNova);
    EXPECT_EQ(serieNaMemoria, serieAntiga) << ::testing::PrintToString(caixasDaFalha);
    EXPECT_EQ(serieNoArquivo, serieAntiga);
    EXPECT_EQ(novosNaFalha, 0u);
    const auto caixa = std::find_if(caixasDaFalha.begin(), caixasDaFalha.end(), [](const std::string& c) {
        return c.find(Cp1252ToUtf8("não pôde ser gravado")) != std::string::npos;
    });
    ASSERT_NE(caixa, caixasDaFalha.end()) << ::testing::PrintToString(caixasDaFalha);
    EXPECT_NE(caixa->find(serieAntiga), std::string::npos) << *caixa;
    EXPECT_NE(caixa->find(m.serieNova), std::string::npos) << *caixa;
    for (const std::string& c : caixasDaFalha)
        EXPECT_EQ(c.find("Deseja utilizar essa impressora"), std::string::npos) << c;
    ConfereTroca(tapeVinculo, pastaAntiga, m.pastaNova, ecf);
}

INSTANTIATE_TEST_SUITE_P(Marcas, ImpressoraTrocadaMarca, ::testing::ValuesIn(kMarcasTrocadas),
                         [](const auto& caso) { return std::string(caso.param.marca); });

// A printer replaced by one of another model: the Bematech on COM1 (the
// till's ECF) gives way to the Daruma FS 700 on COM1, which the back office
// keeps as an ECF of its own (the demo's record of serial DRSIM000001).
// The operator chooses the model in "Arquivo > Configurar Impressora
// Fiscal..." and answers the binding's question. The Bematech's coupon, not
// sent yet, goes up under its own ECF before the Daruma is bound; the
// Daruma's coupons under the Daruma's. Nothing is called damaged, no backup
// is asked for.
constexpr const char* kPastaBematech = "bematech-COM1";
constexpr const char* kPastaDaruma = "daruma-COM1";
constexpr const char* kSerieDaruma = "DRSIM000001";

// The model `modelo` chosen in the printer's window (3009): its model list
// (3024) walked to it, the Daruma page's port list (3028) to COM1, confirmed.
void EscolheModeloDaruma(Estado& e) {
    e.Espera("3009", [&e](QDialog* d) {
        auto* modelo = e.Controle<QComboBox>(d, 3024);
        if (!modelo) return;
        modelo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(modelo, Qt::Key_Home);
        for (int i = 0; i < modelo->count() && modelo->currentText() != QStringLiteral("Daruma FS 700"); ++i)
            QTest::keyClick(modelo, Qt::Key_Down);
        if (auto* porta = e.Controle<QComboBox>(d, 3028)) {
            porta->setFocus(Qt::TabFocusReason);
            QTest::keyClick(porta, Qt::Key_Home);
            for (int i = 0; i < porta->count() && !porta->currentText().startsWith(QStringLiteral("COM1")); ++i)
                QTest::keyClick(porta, Qt::Key_Down);
        }
        e.Clica(e.Controle(d, 1));
    });
}

// The bound serial the control file holds.
std::string SerieVinculada(Estado& e) {
    const REG_DPL_CONTROLE& controle = e.app->GetAppInfo()->GetControle();
    return std::string(controle.cNumeroSerie, strnlen(controle.cNumeroSerie, sizeof controle.cNumeroSerie));
}

class ImpressoraOutroModelo : public CImpressoraTrocadaBase, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    // Every coupon of both journals in the central database once, each under
    // its printer's ECF (`ecfBematech`, `ecfDaruma`), and nothing more.
    void ConfereCentrais(int ecfBematech, int ecfDaruma, const std::string& antes) {
        const std::vector<SDocumentoJornal> bematech = CuponsImpressos(kPastaBematech),
                                           daruma = CuponsImpressos(kPastaDaruma);
        ASSERT_EQ(bematech.size(), 1u) << antes;
        ASSERT_GE(daruma.size(), 1u) << antes;
        for (const SDocumentoJornal& d : bematech) EXPECT_EQ(CuponsCentrais(ecfBematech, d.coo), 1) << d.coo << antes;
        for (const SDocumentoJornal& d : daruma) EXPECT_EQ(CuponsCentrais(ecfDaruma, d.coo), 1) << d.coo << antes;
        EXPECT_EQ(TodosCuponsCentrais(), static_cast<long long>(bematech.size() + daruma.size())) << antes;
    }
    // The printer's window confirmed (no X reading, Yes to the binding): the
    // Daruma bound, two units sold on it and synchronised. Answers whether the
    // sale ended; the bound ECF, the tape and every box shown go to the outs.
    bool VinculaDarumaEVende(Estado& e, int* ecfDaruma, std::string* tape, std::string* caixas) {
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        e.caixas->AnswerPart("Deseja utilizar essa impressora", IDYES);
        if (!e.Menu(cmd::ConfigurarImpressoraFiscal)) return false;
        e.Ativa();
        *ecfDaruma = e.app->GetAppInfo()->GetControle().iPonteiroECF;
        EXPECT_EQ(SerieVinculada(e), kSerieDaruma) << ::testing::PrintToString(e.caixasMostradas);
        VendeDuasUnidades(e, "1004");
        *tape = Sincroniza(e);
        for (const std::string& c : e.caixasMostradas) *caixas += c + "\n";
        return !e.Tela()->Logica().Venda().cupomAberto;
    }
    // Neither box nor tape calls the files damaged or sends the operator to a backup.
    static void ConfereSemDano(const std::string& texto) {
        for (const char* errado : {"danificad", "cópia de segurança", "além do contador", "de outro ECF"})
            EXPECT_EQ(texto.find(Cp1252ToUtf8(errado)), std::string::npos) << errado << "\n" << texto;
    }
};

TEST_P(ImpressoraOutroModelo, TheOldPrintersCouponGoesUpUnderItsECFBeforeTheNewOneIsBound) {
    ZT_PREPARA(Prepara(GetParam()));
    int ecfBematech = 0, ecfDaruma = 0;
    std::string tape, caixas;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        ecfBematech = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        EscolheModeloDaruma(e);
        return VinculaDarumaEVende(e, &ecfDaruma, &tape, &caixas);
    })) << Falhas();
    EXPECT_NE(ecfBematech, ecfDaruma);
    EXPECT_NE(tape.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tape;
    ConfereSemDano(tape + caixas);
    ASSERT_NO_FATAL_FAILURE(ConfereCentrais(ecfBematech, ecfDaruma, tape));

    // The next start, a fresh process, sells on the Daruma and loses nothing.
    m_pastaImpressora = kPastaDaruma;
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    ConfereSemDano(r.caixas + r.fita);
    ConfereCentrais(ecfBematech, ecfDaruma, r.caixas);
}

// The central database out of reach at the change: the binding is refused
// with a box that says why and what to do, the Bematech's coupon stays in
// the files, and once the central database answers the change goes through
// and both coupons arrive.
TEST_P(ImpressoraOutroModelo, TheCentralDatabaseOutOfReachTheChangeWaitsAndLosesNothing) {
    ZT_PREPARA(Prepara(GetParam()));
    int ecfBematech = 0, ecfDaruma = 0;
    std::string recusa, tape;
    size_t pendentes = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        ecfBematech = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        EscolheModeloDaruma(e);
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        e.caixas->AnswerPart("Deseja utilizar essa impressora", IDYES);
        const size_t antes = e.caixasMostradas.size();
        const std::string conexao =
            LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, "");
        if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                "host=127.0.0.1 port=1 dbname=nada connect_timeout=2") != ERROR_SUCCESS)
            return false;
        e.Menu(cmd::ConfigurarImpressoraFiscal);
        e.Ativa();
        for (size_t i = antes; i < e.caixasMostradas.size(); ++i) recusa += e.caixasMostradas[i] + "\n";
        pendentes = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size();
        EXPECT_TRUE(SerieVinculada(e).empty()) << recusa;
        if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral, conexao) !=
            ERROR_SUCCESS)
            return false;
        // The central database back, the next sale asks again and binds.
        VendeDuasUnidades(e, "1004");
        ecfDaruma = e.app->GetAppInfo()->GetControle().iPonteiroECF;
        EXPECT_EQ(SerieVinculada(e), kSerieDaruma);
        tape = Sincroniza(e);
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    EXPECT_EQ(pendentes, 1u);
    EXPECT_NE(recusa.find(Cp1252ToUtf8("impressora não foi vinculada")), std::string::npos) << recusa;
    EXPECT_NE(recusa.find(kSerieDaruma), std::string::npos) << recusa;
    EXPECT_NE(recusa.find(Cp1252ToUtf8("base central")), std::string::npos) << recusa;
    ConfereSemDano(recusa);
    EXPECT_NE(tape.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tape;
    ConfereCentrais(ecfBematech, ecfDaruma, recusa + tape);
}

// The printer changed by the installer (`zt-instala ... --impressora
// Daruma`) while the till was closed, the Bematech still bound: the next
// start (a fresh process) names the other model and the way on, calls
// nothing damaged and sells nothing on the Daruma; then the printer's
// window confirmed as it stands binds the Daruma, the Bematech's coupon
// going up first under its own ECF.
TEST_P(ImpressoraOutroModelo, TheInstallersOtherModelIsNamedAndTheMenuBindsItLosingNothing) {
    ZT_PREPARA(Prepara(GetParam()));
    int ecfBematech = 0, ecfDaruma = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        ecfBematech = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    ASSERT_EQ(EsperaPrograma(IniciaPrograma(ZtBinDir() + "zt-instala",
                                            {ZtSourceDir() + "data", "--relogio-simulado", "--impressora", "Daruma"},
                                            {})),
              0);
    m_pastaImpressora = kPastaDaruma;
    const SReinicio r = Reinicia(false);
    EXPECT_FALSE(r.vendeu) << r.caixas;
    ConfereSemDano(r.caixas);
    EXPECT_NE(r.caixas.find("Configurar Impressora Fiscal"), std::string::npos) << r.caixas;
    EXPECT_NE(r.caixas.find(kSerieDaruma), std::string::npos) << r.caixas;
    EXPECT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 1u);

    std::string tape, caixas;
    ASSERT_TRUE(m_dia->ExecutaCom(0, [&](Estado& e) {
        e.Espera("3009", [&e](QDialog* d) { e.Clica(e.Controle(d, 1)); });
        return VinculaDarumaEVende(e, &ecfDaruma, &tape, &caixas);
    })) << Falhas();
    EXPECT_NE(ecfBematech, ecfDaruma);
    EXPECT_NE(tape.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tape;
    ConfereSemDano(tape + caixas);
    ConfereCentrais(ecfBematech, ecfDaruma, caixas + tape);
}

INSTANTIATE_TEST_SUITE_P(Troca, ImpressoraOutroModelo,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                         [](const auto& caso) {
                             return std::string(caso.param == ZtBackendTeste::sqlite ? "SQLite" : "PostgreSQL");
                         });

// The change to another model killed at each of its steps: the model chosen
// and the question answered No (the dropped binding written, as the operator
// leaves it), then the next start, a fresh process, whose sale asks the
// binding again, killed at the question, mid-upload of the Bematech's
// coupon, after it went up, after the files were closed, or once the binding
// record is written. The start after it neither calls the files damaged nor
// stores the Daruma's coupon under the Bematech's ECF; it sells on the
// Daruma, its synchronisation is OK, and every coupon of both journals is in
// the central database once under its printer's ECF.
struct SMorteOutroModelo {
    ZtBackendTeste backend;
    const char* ponto;
};

void PrintTo(const SMorteOutroModelo& m, std::ostream* saida) {
    *saida << (m.backend == ZtBackendTeste::sqlite ? "SQLite/" : "PostgreSQL/") << m.ponto;
}

class TrocaOutroModeloMorta : public CImpressoraTrocadaBase, public ::testing::WithParamInterface<SMorteOutroModelo> {};

TEST_P(TrocaOutroModeloMorta, TheNextStartBindsTheNewPrinterAndEachCouponArrivesUnderItsECF) {
    ZT_PREPARA(Prepara(GetParam().backend));
    int ecfBematech = 0;
    std::string primeira;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        ecfBematech = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        EscolheModeloDaruma(e);
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDNO);
        e.caixas->AnswerPart("Deseja utilizar essa impressora", IDNO);
        e.Menu(cmd::ConfigurarImpressoraFiscal);
        e.Ativa();
        for (const std::string& c : e.caixasMostradas) primeira += c + "\n";
        return SerieVinculada(e).empty();
    })) << Falhas();
    ASSERT_EQ(CuponsImpressos(kPastaBematech).size(), 1u);
    EXPECT_TRUE(CuponsImpressos(kPastaDaruma).empty());

    m_pastaImpressora = kPastaDaruma;
    Reinicia(true, GetParam().ponto);
    const SReinicio r = Reinicia();
    const std::string tudo = primeira + "\n---\n" + r.caixas + "\n---\n" + r.fita;
    EXPECT_TRUE(r.vendeu) << tudo;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tudo;
    for (const char* errado : {"danificad", "cópia de segurança", "além do contador", "de outro ECF"})
        EXPECT_EQ(tudo.find(Cp1252ToUtf8(errado)), std::string::npos) << errado << "\n" << tudo;
    const std::vector<SDocumentoJornal> bematech = CuponsImpressos(kPastaBematech),
                                       daruma = CuponsImpressos(kPastaDaruma);
    ASSERT_EQ(bematech.size(), 1u);
    ASSERT_GE(daruma.size(), 1u);
    EXPECT_EQ(CuponsCentrais(ecfBematech, bematech.front().coo), 1) << tudo;
    for (const SDocumentoJornal& d : daruma) {
        EXPECT_EQ(CuponsCentrais(0, d.coo) - (d.coo == bematech.front().coo ? 1 : 0), 1) << d.coo << tudo;
        EXPECT_EQ(CuponsCentrais(ecfBematech, d.coo) - (d.coo == bematech.front().coo ? 1 : 0), 0) << d.coo << tudo;
    }
    EXPECT_EQ(TodosCuponsCentrais(), static_cast<long long>(bematech.size() + daruma.size())) << tudo;
}

std::vector<SMorteOutroModelo> MortesOutroModelo() {
    std::vector<SMorteOutroModelo> v;
    for (ZtBackendTeste b : {ZtBackendTeste::sqlite, ZtBackendTeste::postgresql})
        for (const char* ponto : {morte::VinculoPergunta, morte::EnvioCupomAceito, morte::TrocaMovimentosEnviados,
                                  morte::TrocaCuponsRemovidos, morte::TrocaArquivosRemovidos,
                                  morte::VinculoControleGravado})
            v.push_back({b, ponto});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Troca, TrocaOutroModeloMorta, ::testing::ValuesIn(MortesOutroModelo()),
                         [](const auto& caso) {
                             std::string nome = std::string(caso.param.backend == ZtBackendTeste::sqlite ? "SQLite_"
                                                                                                         : "PostgreSQL_") +
                                                caso.param.ponto;
                             for (char& c : nome)
                                 if (c == '-') c = '_';
                             return nome;
                         });

// The printer's window (3009) on model `modelo` of the brand `marca`: its
// model list (3024) walked to it, the brand page's port list (the table of
// brands above; none for a page that has none enabled) to COM1, confirmed.
void EscolheModelo(Estado& e, const SMarcaDia& marca) {
    int lista = 0;
    for (const SMarcaTrocada& m : kMarcasTrocadas)
        if (std::string(m.marca) == marca.nome) lista = m.listaPorta;
    const QString modeloAlvo = QString::fromUtf8(marca.modelo);
    e.Espera("3009", [&e, lista, modeloAlvo](QDialog* d) {
        auto* modelo = e.Controle<QComboBox>(d, 3024);
        if (!modelo) return;
        modelo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(modelo, Qt::Key_Home);
        for (int i = 0; i < modelo->count() && modelo->currentText() != modeloAlvo; ++i)
            QTest::keyClick(modelo, Qt::Key_Down);
        if (auto* porta = lista != 0 ? e.Controle<QComboBox>(d, lista) : nullptr) {
            porta->setFocus(Qt::TabFocusReason);
            QTest::keyClick(porta, Qt::Key_Home);
            for (int i = 0; i < porta->count() && !porta->currentText().startsWith(QStringLiteral("COM1")); ++i)
                QTest::keyClick(porta, Qt::Key_Down);
        }
        e.Clica(e.Controle(d, 1));
    });
}

// A printer of one brand replaced by another brand's (each with its ECF
// record), then the first one plugged back: its model chosen again.
struct SIdaEVolta {
    const char* de;
    const char* para;
};

void PrintTo(const SIdaEVolta& c, std::ostream* saida) { *saida << c.de << "->" << c.para; }

class ImpressoraOutroModeloIdaEVolta : public CImpressoraTrocadaBase,
                                       public ::testing::WithParamInterface<SIdaEVolta> {};

// On the first printer two coupons sold and the second cancelled by the
// operator, nothing sent; the other brand's model chosen with an X reading
// asked for, bound, a coupon sold on it; the first model chosen again and
// bound, a coupon sold. Every coupon of both journals reaches the central
// database once under its printer's ECF (the cancelled one as cancelled),
// nothing is called damaged, and the next start (a fresh process) on the
// first printer sells and loses nothing.
TEST_P(ImpressoraOutroModeloIdaEVolta, EachPrintersCouponsArriveUnderItsECFThereAndBack) {
    const SMarcaDia* de = MarcaDia(GetParam().de);
    const SMarcaDia* para = MarcaDia(GetParam().para);
    ASSERT_TRUE(de && para);
    ZT_PREPARA(Prepara(ZtBackendTeste::sqlite, de->nome));
    int ecfDe = 0, ecfPara = 0, ecfVolta = 0;
    std::string tape, caixas;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        VendeDuasUnidades(e, "1004");
        e.caixas->AnswerPart("Tem certeza que deseja cancelar o Cupom Fiscal?", IDYES);
        dia_roteiro::CancelaNoPainel(e, -1, false);
        QApplication::processEvents();
        ecfDe = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        e.caixas->AnswerPart("Deseja emitir uma Leitura X", IDYES);
        e.caixas->AnswerPart("Deseja utilizar essa impressora", IDYES);
        EscolheModelo(e, *para);
        if (!e.Menu(cmd::ConfigurarImpressoraFiscal)) return false;
        e.Ativa();
        ecfPara = e.app->GetAppInfo()->GetControle().iPonteiroECF;
        EXPECT_EQ(SerieVinculada(e), para->serie) << ::testing::PrintToString(e.caixasMostradas);
        VendeDuasUnidades(e, "1004");
        EscolheModelo(e, *de);
        if (!e.Menu(cmd::ConfigurarImpressoraFiscal)) return false;
        e.Ativa();
        ecfVolta = e.app->GetAppInfo()->GetControle().iPonteiroECF;
        EXPECT_EQ(SerieVinculada(e), de->serie) << ::testing::PrintToString(e.caixasMostradas);
        VendeDuasUnidades(e, "1004");
        tape = Sincroniza(e);
        for (const std::string& c : e.caixasMostradas) caixas += c + "\n";
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    EXPECT_NE(ecfDe, ecfPara);
    EXPECT_EQ(ecfVolta, ecfDe);
    EXPECT_NE(tape.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << tape;
    const auto semDano = [](const std::string& texto) {
        for (const char* errado : {"danificad", "cópia de segurança", "além do contador", "de outro ECF"})
            EXPECT_EQ(texto.find(Cp1252ToUtf8(errado)), std::string::npos) << errado << "\n" << texto;
    };
    semDano(tape + caixas);
    const auto confere = [&](size_t nossos, const std::string& antes) {
        const std::vector<SDocumentoJornal> primeira = CuponsImpressos(de->pastaEstado),
                                           segunda = CuponsImpressos(para->pastaEstado);
        ASSERT_EQ(primeira.size(), nossos) << antes;
        ASSERT_EQ(segunda.size(), 1u) << antes;
        for (const SDocumentoJornal& d : primeira) EXPECT_EQ(CuponsCentrais(ecfDe, d.coo), 1) << d.coo << antes;
        EXPECT_EQ(CuponsCentrais(ecfPara, segunda[0].coo), 1) << antes;
        EXPECT_EQ(CanceladosCentrais(primeira[1].coo), 1) << antes;
        EXPECT_EQ(TodosCuponsCentrais(), static_cast<long long>(nossos + 1)) << antes;
    };
    ASSERT_NO_FATAL_FAILURE(confere(3, caixas + tape));

    m_pastaImpressora = de->pastaEstado;
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    semDano(r.caixas + r.fita);
    confere(4, r.caixas + r.fita);
}

const SIdaEVolta kIdasEVoltas[] = {{"Bematech", "Epson"}, {"Daruma", "Sweda"}, {"Elgin", "Bematech"}};

INSTANTIATE_TEST_SUITE_P(Troca, ImpressoraOutroModeloIdaEVolta, ::testing::ValuesIn(kIdasEVoltas),
                         [](const auto& caso) { return std::string(caso.param.de) + "_" + caso.param.para; });

// A fresh printer of the same brand in the till's port while the till was
// stopped, the ECF's record naming its serial (the back office registered
// the replacement), a coupon of the old printer not yet sent: the next
// start (a fresh process) names the other printer, calls nothing damaged
// and asks for no backup.
class ImpressoraNovaMesmaMarca : public CImpressoraTrocadaBase {};

TEST_F(ImpressoraNovaMesmaMarca, TheStartNamesTheReplacementNotDamage) {
    ZT_PREPARA(Prepara(ZtBackendTeste::sqlite));
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        const int ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        if (!m_dia->AlteraBaseCentral({std::string("UPDATE ecf SET numero_serie = '") + kSerieNova +
                                       "' WHERE empresa = 'DEMO' AND ponteiro = " + std::to_string(ecf)}))
            return false;
        return TrocaNaMesmaPorta(e.marca->pastaEstado, "bematech-antiga", kSerieNova);
    })) << Falhas();
    const SReinicio r = Reinicia(false);
    for (const char* errado : {"danificad", "cópia de segurança"})
        EXPECT_EQ(r.caixas.find(Cp1252ToUtf8(errado)), std::string::npos) << errado << "\n" << r.caixas;
    EXPECT_NE(r.caixas.find(kSerieNova), std::string::npos) << r.caixas;
    EXPECT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 1u);
}

// Two companies of one installation selling on one printer, one after the
// other: the company closed ("Arquivo > Fechar Empresa", its movements sent
// and its files removed), the other opened by the launcher's command line
// ("/E<empresa> /U<user>") and the manager's login. The printer's CCF
// counter runs over both companies' coupons: those another company of this
// installation holds are said, with the company, and the sale goes on; a
// CCF that nobody holds is named as lost.
constexpr const char* kOutraEmpresa = "LOJA2";

// Company `para` made in the central database as the back office makes one:
// every master-data row of company `de` under the new code (its ECFs, so the
// same printer's serial, and its users' rights included), nothing of its
// movements.
bool CopiaEmpresaCentral(const std::string& de, const std::string& para) {
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        ADD_FAILURE() << erro;
        return false;
    }
    std::vector<std::string> tabelas;
    try {
        const std::string sql =
            base.EhPostgres()
                ? "SELECT table_name FROM information_schema.columns WHERE column_name = 'empresa' AND "
                  "table_schema = current_schema() ORDER BY table_name"
                : "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table' AND "
                  "c.name = 'empresa' ORDER BY m.name";
        soci::rowset<std::string> nomes = base.Sessao().prepare << sql;
        for (const std::string& t : nomes) tabelas.push_back(t);
        constexpr const char* kMovimentos[] = {"cupom",   "log_coo",     "mapa_resumo", "troca_operador",
                                               "posicao", "pre_venda",   "pedido",      "sessao",
                                               "credito", "estoque",     "ecf_vinculo"};
        auto movimento = [&](const std::string& t) {
            return std::any_of(std::begin(kMovimentos), std::end(kMovimentos),
                               [&](const char* m) { return t.rfind(m, 0) == 0; });
        };
        tabelas.push_back("empresa");
        for (const std::string& t : tabelas) {
            if (movimento(t)) continue;
            const std::string coluna = t == "empresa" ? "codigo" : "empresa";
            base.Sessao() << "CREATE TEMPORARY TABLE zt_copia AS SELECT * FROM " + t + " WHERE " + coluna + " = '" +
                                 de + "'";
            base.Sessao() << "UPDATE zt_copia SET " + coluna + " = '" + para + "'";
            base.Sessao() << "INSERT INTO " + t + " SELECT * FROM zt_copia";
            base.Sessao() << "DROP TABLE zt_copia";
        }
    } catch (const std::exception& ex) {
        ADD_FAILURE() << ex.what();
        return false;
    }
    return !tabelas.empty();
}

long long CuponsCentraisDaEmpresa(const std::string& empresa) {
    return ContaCuponsCentrais("empresa = '" + empresa + "'");
}

class CDuasEmpresasBase : public CCuponsPerdidosBase {
protected:
    bool PreparaDuas(ZtBackendTeste backend) {
        m_backend = backend;
        return Prepara(backend) && CopiaEmpresaCentral(kEmpresaDemo, kOutraEmpresa);
    }
    // The demo company's day: two coupons, then the company closed; its ECF,
    // and its movement files as they were before the closing.
    bool VendeEFechaDemo(std::string& pasta, int* ecf = nullptr, std::vector<std::string>* arquivos = nullptr) {
        return m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
            pasta = e.marca->pastaEstado;
            VendeDuasUnidades(e, "1004");
            VendeDuasUnidades(e, "1004");
            if (ecf) *ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
            if (arquivos) *arquivos = Movimentos();
            e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
            e.Menu(cmd::FecharEmpresa);
            return !e.app->GetAppInfo()->EmpresaAberta();
        });
    }
    // The other company opened from the launcher, a coupon tried: whether it
    // sold, and the boxes shown.
    SReinicio AbreOutraEVende(const std::string& pasta) { return AbreEVende(kOutraEmpresa, pasta); }
    // Company `empresa` opened from the launcher, `cupons` coupons tried, then
    // with `fecha` the company closed ("Arquivo > Fechar Empresa", its
    // movements sent): whether every coupon sold, and the boxes shown.
    SReinicio AbreEVende(const std::string& empresa, const std::string& pasta, int cupons = 1, bool fecha = false) {
        SOpcoesDia opcoes;
        if (m_backend == ZtBackendTeste::postgresql) opcoes.baseCentral = m_base.Conexao();
        opcoes.linhaComando = {"/E" + empresa, "/U1"};
        opcoes.loginGerente = true;
        CDiaRoteiro outra(std::move(opcoes));
        SReinicio r;
        const bool ok = outra.ExecutaCom(0, [&](Estado& e) {
            e.fechaInesperadas = true;
            if (e.app->GetAppInfo()->GetCodigoEmpresa() != empresa) return false;
            const size_t impressos = CuponsImpressos(pasta).size();
            for (int i = 0; i < cupons; ++i) VendeDuasUnidades(e, "1004");
            r.vendeu = !e.Tela()->Logica().Venda().cupomAberto &&
                       CuponsImpressos(pasta).size() == impressos + static_cast<size_t>(cupons);
            if (fecha) {
                e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
                e.Menu(cmd::FecharEmpresa);
                return !e.app->GetAppInfo()->EmpresaAberta();
            }
            return true;
        });
        for (const std::string& caixa : outra.CaixasMostradas()) r.caixas += caixa + "\n";
        EXPECT_TRUE(ok) << UmPorLinha(outra.Falhas()) << r.caixas;
        return r;
    }

    // The demo company's day sold and closed (VendeEFechaDemo), its two
    // coupons in the printer's journal.
    struct SDiaDemo {
        std::string pasta;
        int ecf = 0;
        std::vector<std::string> arquivos;
        std::vector<SDocumentoJornal> impressos;
    };
    void FechaDiaDemo(SDiaDemo* dia) {
        ASSERT_TRUE(VendeEFechaDemo(dia->pasta, &dia->ecf, &dia->arquivos)) << Falhas();
        dia->impressos = CuponsImpressos(dia->pasta);
        ASSERT_EQ(dia->impressos.size(), 2u);
    }

    // The other company sold, and its boxes named the demo company's CCFs
    // as that company's.
    static void EsperaVendaComCuponsDaDemo(const SReinicio& aberta, const SDiaDemo& dia) {
        EXPECT_TRUE(aberta.vendeu) << aberta.caixas;
        EXPECT_EQ(aberta.caixas.find("ausente"), std::string::npos) << aberta.caixas;
        for (const SDocumentoJornal& d : dia.impressos)
            EXPECT_NE(aberta.caixas.find(CCF(d.ccf)), std::string::npos) << aberta.caixas;
        EXPECT_NE(aberta.caixas.find(std::string("empresa ") + kEmpresaDemo), std::string::npos) << aberta.caixas;
    }

    // The other company named the demo company's CCFs as held by nobody it
    // knows and sold nothing: no coupon printed, none of it central.
    static void EsperaCuponsSemDonoENenhumaVenda(const SReinicio& aberta, const SDiaDemo& dia) {
        EXPECT_FALSE(aberta.vendeu) << aberta.caixas;
        for (const SDocumentoJornal& d : dia.impressos)
            EXPECT_NE(aberta.caixas.find(CCF(d.ccf)), std::string::npos) << aberta.caixas;
        EXPECT_NE(aberta.caixas.find("ausente"), std::string::npos) << aberta.caixas;
        EXPECT_EQ(CuponsImpressos(dia.pasta).size(), 2u);
        EXPECT_EQ(CuponsCentraisDaEmpresa(kOutraEmpresa), 0);
    }

    ZtBackendTeste m_backend = ZtBackendTeste::sqlite;
};

class DuasEmpresas : public CDuasEmpresasBase, public ::testing::WithParamInterface<ZtBackendTeste> {};

// The demo company's coupons, sent and its files gone, are its own: the
// other company says which company holds them and sells, now and at the
// next start (a fresh process); its synchronisation is OK, and each company's
// coupons are in the central database under that company.
TEST_P(DuasEmpresas, TheOtherCompanysCouponsAreSaidAndNotLost) {
    ZT_PREPARA(PreparaDuas(GetParam()));
    SDiaDemo dia;
    ASSERT_NO_FATAL_FAILURE(FechaDiaDemo(&dia));
    ASSERT_FALSE(fs::exists(CaminhoDemo(ARQ_DPL_CX_CC)));
    ASSERT_EQ(CuponsCentraisDaEmpresa(kEmpresaDemo), 2);

    EsperaVendaComCuponsDaDemo(AbreOutraEVende(dia.pasta), dia);

    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find("ausente"), std::string::npos) << r.caixas;
    EXPECT_NE(r.fita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << r.fita;
    EXPECT_EQ(CuponsImpressos(dia.pasta).size(), 4u);
    EXPECT_EQ(CuponsCentraisDaEmpresa(kEmpresaDemo), 2);
    EXPECT_EQ(CuponsCentraisDaEmpresa(kOutraEmpresa), 2);
}

INSTANTIATE_TEST_SUITE_P(Instalacao, DuasEmpresas,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);

// Three companies on the printer, one after the other: the demo company's
// two coupons, then the second company's two, each company closed after
// its sale. The third company names each CCF with the company that sold it,
// for any number of companies (not "as duas"), and sells.
TEST_P(DuasEmpresas, AThirdCompanyNamesEachCouponWithTheCompanyThatSoldIt) {
    constexpr const char* kTerceira = "LOJA3";
    ZT_PREPARA(PreparaDuas(GetParam()));
    ASSERT_TRUE(CopiaEmpresaCentral(kEmpresaDemo, kTerceira));
    std::string pasta;
    ASSERT_TRUE(VendeEFechaDemo(pasta)) << Falhas();
    const std::vector<SDocumentoJornal> daDemo = CuponsImpressos(pasta);
    ASSERT_EQ(daDemo.size(), 2u);
    const SReinicio segunda = AbreEVende(kOutraEmpresa, pasta, 2, true);
    ASSERT_TRUE(segunda.vendeu) << segunda.caixas;
    const std::vector<SDocumentoJornal> todos = CuponsImpressos(pasta);
    ASSERT_EQ(todos.size(), 4u);
    ASSERT_EQ(CuponsCentraisDaEmpresa(kOutraEmpresa), 2);
    // The settings store lists the marks in the order they were first
    // written, not by the CCFs they cover: the demo company's mark written
    // again after the second company's (a store restored, say), the first
    // mark listed that covers the demo company's CCFs is the second's.
    const auto nomeMarca = [](int ecf) { return std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf); };
    int ecf = 1;
    while (ecf < 100 && LeDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, nomeMarca(ecf), 0) == 0) ++ecf;
    const DWORD marcaDemo = LeDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, nomeMarca(ecf), 0);
    ASSERT_EQ(marcaDemo, 2u);
    ASSERT_EQ(ApagaMarcaDemo(ecf), ERROR_SUCCESS);
    ASSERT_EQ(GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste, nomeMarca(ecf), marcaDemo),
              ERROR_SUCCESS);

    const SReinicio terceira = AbreEVende(kTerceira, pasta);
    EXPECT_TRUE(terceira.vendeu) << terceira.caixas;
    EXPECT_EQ(terceira.caixas.find("ausente"), std::string::npos) << terceira.caixas;
    EXPECT_EQ(terceira.caixas.find("duas empresas"), std::string::npos) << terceira.caixas;
    // Each CCF's line names its company alone: the demo company's first
    // two (its journal's), the second company's the next two.
    const auto linha = [&](int ccf) {
        const size_t em = terceira.caixas.find(CCF(ccf));
        return em == std::string::npos ? std::string() : terceira.caixas.substr(em, terceira.caixas.find('\n', em) - em);
    };
    for (size_t i = 0; i < todos.size(); ++i) {
        const std::string dona = i < 2 ? kEmpresaDemo : kOutraEmpresa, outra = i < 2 ? kOutraEmpresa : kEmpresaDemo;
        const std::string texto = linha(todos[i].ccf);
        EXPECT_NE(texto.find("empresa " + dona + " "), std::string::npos) << todos[i].ccf << "\n" << terceira.caixas;
        EXPECT_EQ(texto.find(outra), std::string::npos) << todos[i].ccf << "\n" << terceira.caixas;
    }
    EXPECT_EQ(CuponsCentraisDaEmpresa(kEmpresaDemo), 2);
}

// The demo company's movement files put back after its closing (a backup
// restored), its mark lost: its files, stamped with this printer's serial,
// hold its coupons; the other company says so and sells, now and at the
// next start.
TEST_P(DuasEmpresas, TheOtherCompanysFilesHoldItsCoupons) {
    ZT_PREPARA(PreparaDuas(GetParam()));
    SDiaDemo dia;
    ASSERT_NO_FATAL_FAILURE(FechaDiaDemo(&dia));
    RestauraMovimentos(dia.arquivos);
    ASSERT_EQ(ApagaMarcaDemo(dia.ecf), ERROR_SUCCESS);

    EsperaVendaComCuponsDaDemo(AbreOutraEVende(dia.pasta), dia);
    const SReinicio r = Reinicia();
    EXPECT_TRUE(r.vendeu) << r.caixas;
    EXPECT_EQ(r.caixas.find("ausente"), std::string::npos) << r.caixas;
    EXPECT_EQ(CuponsCentraisDaEmpresa(kOutraEmpresa), 2);
}

// Each source of the other company's CCFs on its own: its movement files
// put back after its closing (a backup restored), its mark lost, the CCFs
// held by one source only.
struct SFonteDaOutra {
    const char* nome;
    void (*deixa)();
};

const SFonteDaOutra kFontesDaOutra[] = {
    // Its coupon files alone: its COO log kept without the closings' entries
    // (its other entries, read from this printer, still name its ECF).
    {"SoArquivosDeCupons",
     [] {
         const std::string caminho = CaminhoDemo(ARQ_DPL_LOGCOO);
         const std::string log = Le(caminho);
         std::string sem = log.substr(0, sizeof(REG_DPL_LOGCOO));
         size_t tirados = 0;
         for (size_t r = 1; (r + 1) * sizeof(REG_DPL_LOGCOO) <= log.size(); ++r) {
             REG_DPL_LOGCOO l{};
             std::memcpy(&l, log.data() + r * sizeof l, sizeof l);
             if (l.cTipoOperacao == 18) {
                 ++tirados;
                 continue;
             }
             sem.append(reinterpret_cast<const char*>(&l), sizeof l);
         }
         EXPECT_GE(tirados, 2u) << "the log had no closing entries: the case is not made";
         EXPECT_GT(sem.size(), sizeof(REG_DPL_LOGCOO)) << "nothing left to name the ECF";
         Grava(caminho, sem);
     }},
    // Its COO log alone: its coupon files lost.
    {"SoLogDeCOO",
     [] {
         for (uint16_t n : {ARQ_DPL_CX_CC, ARQ_DPL_CX_TEXTO, ARQ_DPL_CX_CI, ARQ_DPL_CX_CP, ARQ_DPL_CX_CHQ})
             fs::remove(CaminhoDemo(n));
     }},
};

void PrintTo(const SFonteDaOutra& f, std::ostream* saida) { *saida << f.nome; }

class DuasEmpresasFonte : public CDuasEmpresasBase,
                          public ::testing::WithParamInterface<std::tuple<ZtBackendTeste, SFonteDaOutra>> {};

TEST_P(DuasEmpresasFonte, EachSourceOfTheOtherCompanysFilesHoldsItsCoupons) {
    const auto [backend, fonte] = GetParam();
    ZT_PREPARA(PreparaDuas(backend));
    SDiaDemo dia;
    ASSERT_NO_FATAL_FAILURE(FechaDiaDemo(&dia));
    RestauraMovimentos(dia.arquivos);
    ASSERT_NO_FATAL_FAILURE(fonte.deixa());
    ASSERT_EQ(ApagaMarcaDemo(dia.ecf), ERROR_SUCCESS);

    EsperaVendaComCuponsDaDemo(AbreOutraEVende(dia.pasta), dia);
}

INSTANTIATE_TEST_SUITE_P(Instalacao, DuasEmpresasFonte,
                         ::testing::Combine(::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                                            ::testing::ValuesIn(kFontesDaOutra)),
                         NomeBackendECaso());

// The serial kept beside the demo company's mark of ECF `ecf` (the printer
// that ECF is bound to, for the other companies' checks).
std::string SerieDaMarcaDemo(int ecf) {
    return LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste,
                            std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf) + " serie", "");
}

// A new printer plugged in where the demo company's printer was, with the
// company open: not that ECF's printer (not registered), it is refused, and
// the operator synchronises as the box says; the next start (a fresh
// process) meets it too. The printer the other companies' checks take the
// demo company's mark to count stays the bound one, at every check that
// printer took part in: a printer never bound is never named there.
TEST_P(DuasEmpresas, APrinterPluggedInAndNotBoundIsNeverTakenForTheCompanysPrinter) {
    ZT_PREPARA(PreparaDuas(GetParam()));
    std::string pasta, serieAntes, serieDepois, fita;
    int ecf = 0;
    ASSERT_TRUE(m_dia->ExecutaCom(kAberturas, [&](Estado& e) {
        pasta = e.marca->pastaEstado;
        VendeDuasUnidades(e, "1004");
        VendeDuasUnidades(e, "1004");
        ecf = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).at(0).iPonteiroECF;
        serieAntes = SerieDaMarcaDemo(ecf);
        if (!TrocaNaMesmaPorta(pasta, "impressora-antiga", kSerieNova)) {
            ADD_FAILURE() << "the new printer could not be plugged in";
            return false;
        }
        fita = Sincroniza(e);
        serieDepois = SerieDaMarcaDemo(ecf);
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    ASSERT_EQ(serieAntes, kSerieAntiga) << "the bound printer was not named: the case is not made";
    // The synchronisation names the connected printer as not the bound one
    // and checks nothing of the ECF's files against its counters.
    EXPECT_NE(fita.find(Cp1252ToUtf8("(série BESIM000002) não é a vinculada a este caixa")), std::string::npos)
        << "the new printer was not named as not the bound one\n" << fita;
    EXPECT_EQ(fita.find(Cp1252ToUtf8("além do contador desta impressora")), std::string::npos)
        << "the files were checked against a printer that is not theirs\n" << fita;
    EXPECT_EQ(serieDepois, kSerieAntiga) << fita;

    const SReinicio r = Reinicia();
    EXPECT_FALSE(r.vendeu) << r.caixas;
    EXPECT_EQ(SerieDaMarcaDemo(ecf), kSerieAntiga) << r.caixas << r.fita;
    EXPECT_EQ(CuponsImpressos("impressora-antiga").size(), 2u);
    EXPECT_TRUE(CuponsImpressos(pasta).empty());
}

// The demo company's day sold and closed on its printer (its coupons sent,
// its files removed), then the company opened again (the launcher's command
// line) with a new printer plugged in where the old one was: not that
// ECF's printer, a sale and the company's closing are refused. The old
// printer plugged back once the till was stopped, the demo company is
// closed on it, and the other company opened on it finds the demo
// company's CCFs under that company's mark and sells; each coupon of the
// journal is in the central database once, under its company.
TEST_P(DuasEmpresas, TheOldPrinterPluggedBackAfterAnUnboundOneStillCountsTheCompanysMark) {
    ZT_PREPARA(PreparaDuas(GetParam()));
    SDiaDemo dia;
    ASSERT_NO_FATAL_FAILURE(FechaDiaDemo(&dia));
    ASSERT_EQ(CuponsCentraisDaEmpresa(kEmpresaDemo), 2);
    ASSERT_EQ(SerieDaMarcaDemo(dia.ecf), kSerieAntiga) << "the bound printer was not named: the case is not made";
    // The demo company opened from the launcher; `acao` run in it.
    const auto abreDemo = [&](const std::function<bool(Estado&)>& acao) {
        SOpcoesDia opcoes;
        if (GetParam() == ZtBackendTeste::postgresql) opcoes.baseCentral = m_base.Conexao();
        opcoes.linhaComando = {std::string("/E") + kEmpresaDemo, "/U1"};
        opcoes.loginGerente = true;
        CDiaRoteiro demo(std::move(opcoes));
        demo.ExecutaCom(0, [&](Estado& e) {
            e.fechaInesperadas = true;
            return acao(e);
        });
        std::string caixas;
        for (const std::string& c : demo.CaixasMostradas()) caixas += c + "\n";
        return caixas;
    };
    bool recusada = false, fechada = true;
    const std::string comANova = abreDemo([&](Estado& e) {
        if (!TrocaNaMesmaPorta(dia.pasta, "impressora-antiga", kSerieNova)) {
            ADD_FAILURE() << "the new printer could not be plugged in";
            return false;
        }
        VendeDuasUnidades(e, "1004");
        recusada = !e.Tela()->Logica().Venda().cupomAberto && CuponsImpressos(dia.pasta).empty();
        e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
        e.Menu(cmd::FecharEmpresa);
        fechada = !e.app->GetAppInfo()->EmpresaAberta();
        return true;
    });
    EXPECT_TRUE(recusada) << comANova;
    EXPECT_FALSE(fechada) << comANova;
    // The old printer back on its port, the new one put aside.
    fs::rename(ZtPath("ecfsim/" + dia.pasta), ZtPath("ecfsim/impressora-nova"));
    fs::rename(ZtPath("ecfsim/impressora-antiga"), ZtPath("ecfsim/" + dia.pasta));
    ASSERT_EQ(CuponsImpressos(dia.pasta).size(), 2u);
    fechada = false;
    const std::string comAAntiga = abreDemo([&](Estado& e) {
        e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
        e.Menu(cmd::FecharEmpresa);
        fechada = !e.app->GetAppInfo()->EmpresaAberta();
        return true;
    });
    ASSERT_TRUE(fechada) << comAAntiga;

    EsperaVendaComCuponsDaDemo(AbreOutraEVende(dia.pasta), dia);
    EXPECT_EQ(CuponsImpressos(dia.pasta).size(), 3u);
    EXPECT_TRUE(CuponsImpressos("impressora-nova").empty());
    EXPECT_EQ(CuponsCentraisDaEmpresa(kEmpresaDemo), 2);
    EXPECT_EQ(SerieDaMarcaDemo(dia.ecf), kSerieAntiga);
}

// The demo company's movement files put back after its closing as copied
// from another installation, where its ECF of the same number sold on
// another printer (every COO log entry stamped with that printer's serial),
// its mark here lost: those files hold nothing of this printer's CCFs, so
// the other company names them and sells nothing.
TEST_P(DuasEmpresas, TheOtherCompanysFilesFromAnotherInstallationHoldNothing) {
    ZT_PREPARA(PreparaDuas(GetParam()));
    SDiaDemo dia;
    ASSERT_NO_FATAL_FAILURE(FechaDiaDemo(&dia));
    RestauraMovimentos(dia.arquivos);
    CadaRegistro<REG_DPL_LOGCOO>(ARQ_DPL_LOGCOO, [](REG_DPL_LOGCOO& l) {
        std::memset(l.cNumeroSerie, 0, sizeof l.cNumeroSerie);
        std::memcpy(l.cNumeroSerie, "OUTRA0000000001", 15);
        MascaraCampoLogCOO(l.cNumeroSerie, sizeof l.cNumeroSerie);
    });
    ASSERT_EQ(ApagaMarcaDemo(dia.ecf), ERROR_SUCCESS);

    EsperaCuponsSemDonoENenhumaVenda(AbreOutraEVende(dia.pasta), dia);
}

// What the installation knew of the demo company's coupons, damaged with
// the till stopped (the settings store restored from another time).
struct SDanoMarca {
    const char* nome;
    void (*dana)(int ecf);
};

const SDanoMarca kDanosMarca[] = {
    // The mark of its ECF gone: nothing says the demo company holds them.
    {"MarcaPerdida", [](int ecf) { EXPECT_EQ(ApagaMarcaDemo(ecf), ERROR_SUCCESS); }},
    // The mark kept, its ECF bound to another printer: that mark counts
    // another printer's coupons, not this one's.
    {"MarcaDeOutraImpressora",
     [](int ecf) {
         EXPECT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste,
                                       std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf) + " serie",
                                       "OUTRA0000000001"),
                   ERROR_SUCCESS);
     }},
    // The mark kept, its serial this printer's, its value past every CCF
    // this printer has counted: it cannot be a mark of this printer's
    // coupons.
    {"MarcaAlemDoContador",
     [](int ecf) {
         EXPECT_EQ(GravaDWordRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentraisTeste,
                                      std::string(kEmpresaDemo) + " ECF " + std::to_string(ecf), 999999),
                   ERROR_SUCCESS);
     }},
};

void PrintTo(const SDanoMarca& d, std::ostream* saida) { *saida << d.nome; }

class DuasEmpresasSemDono : public CDuasEmpresasBase,
                            public ::testing::WithParamInterface<std::tuple<ZtBackendTeste, SDanoMarca>> {};

// The other company's till cannot tell whose those CCFs are: it names them
// and sells nothing.
TEST_P(DuasEmpresasSemDono, ACCFNobodyHoldsIsNamed) {
    const auto [backend, dano] = GetParam();
    ZT_PREPARA(PreparaDuas(backend));
    SDiaDemo dia;
    ASSERT_NO_FATAL_FAILURE(FechaDiaDemo(&dia));
    dano.dana(dia.ecf);

    EsperaCuponsSemDonoENenhumaVenda(AbreOutraEVende(dia.pasta), dia);
}

INSTANTIATE_TEST_SUITE_P(Instalacao, DuasEmpresasSemDono,
                         ::testing::Combine(::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql),
                                            ::testing::ValuesIn(kDanosMarca)),
                         NomeBackendECaso());

// The next start of the till, run by Reinicia in a process of its own on the
// test's root: the program started as the shop starts it (its start's checks
// and boxes), a sale of 1005 tried, then the synchronisation from the menu.
TEST(ProximoInicio, TentaVenderESincroniza) {
    const char* resultado = std::getenv(kVariavelReinicio);
    const char* raiz = std::getenv(kVariavelRaiz);
    if (!resultado || !raiz) GTEST_SKIP() << "só no processo do próximo início";
    ::setenv("ZT_ROOT", raiz, 1);
    SOpcoesDia opcoes;
    if (const char* marca = std::getenv(kVariavelMarca)) opcoes.marca = marca;
    CDiaRoteiro dia{std::move(opcoes)};
    SReinicio r;
    const char* passos = std::getenv(kVariavelPassos);
    const bool ok = dia.ExecutaCom(passos ? static_cast<size_t>(std::atoi(passos)) : 0, [&](Estado& e) {
        e.fechaInesperadas = true;
        const char* outraPasta = std::getenv(kVariavelPasta);
        const std::string pasta = outraPasta ? outraPasta : e.marca->pastaEstado;
        const size_t impressos = CuponsImpressos(pasta).size();
        VendeDuasUnidades(e, "1005");
        r.vendeu = !e.Tela()->Logica().Venda().cupomAberto && CuponsImpressos(pasta).size() == impressos + 1;
        if (std::getenv(kVariavelFecha)) {
            e.caixas->AnswerPart("Deseja atualizar as movimenta", IDYES);
            e.Menu(cmd::FecharEmpresa);
            return true;
        }
        const char* sincroniza = std::getenv(kVariavelSincroniza);
        const char* grupo = std::getenv(kVariavelGrupo);
        if (!sincroniza || std::string(sincroniza) != "0") r.fita = Sincroniza(e, grupo ? std::atoi(grupo) : 0);
        return true;
    });
    for (const std::string& caixa : dia.CaixasMostradas()) r.caixas += caixa + "\n";
    GravaReinicio(resultado, r);
    std::string falhas;
    for (const std::string& f : dia.Falhas()) falhas += f + "\n";
    EXPECT_TRUE(ok) << falhas;
}

}  // namespace
