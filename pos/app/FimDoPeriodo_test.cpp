// The last day the system can hold, 31/12/2026, through the real program on
// the installed demo: a coupon opened before midnight is closed after it and
// stored under its day, and so are its day's Z and Mapa Resumo; after that
// the start and every fiscal command say that the dates end there, and
// nothing more is written, locally or centrally.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "devices/tef/testing/GerenciadorTEFTeste.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/RegistrosLocaisTeste.h"
#include "pos/front/VendaroDoc.h"
#include "pos/payment/PainelControle.h"
#include "pos/payment/TEFAdministrativo.h"
#include "pos/payment/TabCancelamentos.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"

namespace {

using Estado = CDiaRoteiro::Estado;

// 31/12/2026 is the pinned day (15/06/2026) this many days later.
constexpr int kDiasAte31Dezembro = 199;
// The company and the fiscal day, opened by the manager, who then sells too.
constexpr size_t kAberturas = 2;
constexpr const char* kTrechoAviso = "As datas deste sistema vão de 01/01/1927 a 31/12/2026";
constexpr const char* kTrechoDiaEncerrado = "já foi encerrado pela Redução Z";

using CRelogios = CRelogiosDia;

// What the stores hold: local coupons, Mapa Resumo records and COO log
// entries, and the central rows of the same.
struct SContagem {
    size_t cupons = 0, mapas = 0, logs = 0;
    long long cuponsCentrais = 0, mapasCentrais = 0, logsCentrais = 0, diaZeroOuForaCentral = 0;
    bool operator==(const SContagem&) const = default;
};

SContagem Conta() {
    SContagem c;
    c.cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(1).size();
    c.mapas = RegistrosLocaisDemo<REG_DPL_MAPA_RESUMO>(6).size();
    c.logs = RegistrosLocaisDemo<REG_DPL_LOGCOO>(8).size();
    CBaseCentral base;
    std::string erro;
    if (!base.Abre(&erro)) {
        ADD_FAILURE() << erro;
        return c;
    }
    base.Sessao() << "SELECT COUNT(*) FROM cupom", soci::into(c.cuponsCentrais);
    base.Sessao() << "SELECT COUNT(*) FROM mapa_resumo", soci::into(c.mapasCentrais);
    base.Sessao() << "SELECT COUNT(*) FROM log_coo", soci::into(c.logsCentrais);
    const long long minimo = DMAMinimo(), maximo = DMAMaximo();
    base.Sessao() << "SELECT (SELECT COUNT(*) FROM cupom WHERE data < :a OR data > :b)"
                     " + (SELECT COUNT(*) FROM mapa_resumo WHERE data < :a OR data > :b)"
                     " + (SELECT COUNT(*) FROM log_coo WHERE data < :a OR data > :b)",
        soci::use(minimo, "a"), soci::use(maximo, "b"), soci::into(c.diaZeroOuForaCentral);
    return c;
}

// The day's closing from the menu: confirmed, its Z, the Mapa Resumo shown
// and closed.
bool FechaODia(Estado& e) {
    e.caixas->AnswerPart("Confirma fechamento do dia?", IDYES);
    e.Espera("Mapa Resumo", [&e](QDialog* d) { e.Clica(e.Controle(d, 2)); });
    if (!e.Menu(cmd::FechamentoDia)) return false;
    QApplication::processEvents();
    return true;
}

class FimDoPeriodo : public ZtRootTest {
protected:
    void TearDown() override { FinalizaImpressoraFiscal(); }
    std::string Caixas(const CDiaRoteiro& dia) const {
        std::string texto;
        for (const auto& c : dia.CaixasMostradas()) texto += c + "\n";
        return texto;
    }
};

TEST_F(FimDoPeriodo, CupomDaUltimaNoiteFicaNoDiaEDepoisNadaMaisEhGravado) {
    SOpcoesDia opcoes;
    opcoes.diasDepois = kDiasAte31Dezembro;
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(kDiasAte31Dezembro);
    const DMA ultimoDia = MontaDMA(31, 12, 2026);

    std::vector<REG_DPL_CX_CC> cupons;
    std::vector<long long> diasMapas;
    std::vector<REG_DPL_CX_CP> parcelas;
    SContagem depoisDoZ, fim;
    int avisos = 0;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        {
            // 23:58: the coupon opens with its first item.
            CRelogios antes(31, 12, 2026, 23, 58);
            e.VendeItem("1004", "", "");
        }
        CRelogios depois(1, 1, 2027, 0, 1);
        // 00:01 on 01/01/2027: the coupon open since the day before is still
        // paid and closed; then the day's Z.
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("o cupom de 31/12 não fechou depois da meia-noite");
        cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(1);
        parcelas = RegistrosLocaisDemo<REG_DPL_CX_CP>(4);

        if (!FechaODia(e)) return false;
        depoisDoZ = Conta();

        // After it, nothing fiscal starts: each says why, and writes nothing.
        const size_t antes = e.caixasMostradas.size();
        e.caixas->AnswerPart(kTrechoAviso, IDOK);
        e.VendeItem("1004", "", "");
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("um cupom abriu em 2027");
        for (int comando : {cmd::AberturaDia, cmd::LeituraX}) e.Menu(comando);
        for (size_t n = antes; n < e.caixasMostradas.size(); ++n)
            if (e.caixasMostradas[n].find(Cp1252ToUtf8(kTrechoAviso)) != std::string::npos) ++avisos;
        fim = Conta();
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << Caixas(dia);

    // The coupon of 23:58 closed at 00:01 is the day's, with its Z and Mapa Resumo.
    ASSERT_FALSE(cupons.empty());
    for (const auto& c : cupons) EXPECT_EQ(c.iDataEmissao, ultimoDia);
    // Paid at 00:01: the payment falls due on the coupon's day, not on day 0.
    ASSERT_FALSE(parcelas.empty());
    for (const auto& p : parcelas) EXPECT_EQ(p.iDataVencimento, ultimoDia);
    {
        CBaseCentral base;
        std::string erro;
        ASSERT_TRUE(base.Abre(&erro)) << erro;
        long long data = 0;
        soci::statement st = (base.Sessao().prepare << "SELECT data FROM mapa_resumo", soci::into(data));
        st.execute();
        while (st.fetch()) diasMapas.push_back(data);
    }
    EXPECT_EQ(diasMapas, std::vector<long long>{ultimoDia});
    EXPECT_EQ(depoisDoZ.cuponsCentrais, static_cast<long long>(cupons.size()));
    EXPECT_EQ(depoisDoZ.mapasCentrais, 1);
    EXPECT_EQ(depoisDoZ.diaZeroOuForaCentral, 0);
    for (const auto& l : RegistrosLocaisDemo<REG_DPL_LOGCOO>(8)) {
        EXPECT_GE(l.iData, DMAMinimo());
        EXPECT_LE(l.iData, ultimoDia);
    }

    // After it: a coupon, the day opening and the X reading, each refused
    // with the box, and not a record more anywhere.
    EXPECT_EQ(avisos, 3) << Caixas(dia);
    EXPECT_TRUE(fim == depoisDoZ);
    EXPECT_EQ(fim.diaZeroOuForaCentral, 0);
    // The Z's confirmation and the boxes show the printer's date as a date.
    EXPECT_NE(Caixas(dia).find("01/01/2027 - 00:01"), std::string::npos) << Caixas(dia);
    EXPECT_NE(Caixas(dia).find("Data da impressora fiscal: 01/01/2027"), std::string::npos) << Caixas(dia);

    // A new start on 01/01/2027 says it too.
    CDiaRoteiro reinicio(opcoes);
    bool avisou = false;
    {
        CRelogios depois(1, 1, 2027, 8, 0);
        const bool iniciou = reinicio.ExecutaCom(0, [&](Estado&) { return true; });
        EXPECT_TRUE(iniciou) << ::testing::PrintToString(reinicio.Falhas());
        for (const auto& c : reinicio.CaixasMostradas())
            if (c.find(Cp1252ToUtf8(kTrechoAviso)) != std::string::npos) avisou = true;
    }
    EXPECT_TRUE(avisou) << Caixas(reinicio);
    EXPECT_TRUE(Conta() == fim);
}

// The TEF administrative functions and the bill payment print their receipts
// on the fiscal printer: after midnight of the last day the menu command is
// refused with the dates' box, and so is a bill payment confirmed after
// midnight in a dialog opened before it; the TEF manager hears of neither
// and the printer prints nothing.
TEST_F(FimDoPeriodo, FuncoesTEFEPagamentoDeContasDepoisDaMeiaNoiteRecusados) {
    SOpcoesDia opcoes;
    opcoes.diasDepois = kDiasAte31Dezembro;
    CDiaRoteiro dia(opcoes);
    ASSERT_TRUE(dia.PreparaMaquina()) << ::testing::PrintToString(dia.Falhas());
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(kDiasAte31Dezembro);

    std::vector<std::string> razaoAntes, razaoDepois;
    size_t documentosAntes = 0, documentosDepois = 0;
    int avisos = 0;
    std::vector<std::string> janelas;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        const std::string pasta = e.marca->pastaEstado;
        razaoAntes = CGerenciadorTEFTeste::TiposRazao();
        documentosAntes = JornalImpressora(pasta).size();
        std::optional<CRelogios> relogios;
        relogios.emplace(1, 1, 2027, 0, 1);
        // 00:01: the command itself. No dialog 107 is awaited: one that
        // opened would fail the run.
        e.caixas->AnswerPart(kTrechoAviso, IDOK);
        const size_t caixasAntes = e.caixasMostradas.size();
        e.Menu(cmd::FuncoesAdministrativasTEF);
        QApplication::processEvents();
        // 23:59 of the last day: the dialog opens; the TECBAN network is
        // chosen and confirmed at 00:01, and the bill payment asked for.
        relogios.reset();
        relogios.emplace(31, 12, 2026, 23, 59);
        e.caixas->AnswerPart("Deseja proceder com a chamada Administrativa TEF?", IDYES);
        e.caixas->AnswerPart("Pagamento de Contas pelo BanriCompras", IDYES);
        e.Espera("107", [&e, &relogios](QDialog* d) {
            auto* tecban = e.Controle<QRadioButton>(d, kRadioTecban);
            if (!tecban || !tecban->isEnabled()) {
                e.Falha("a rede TECBAN não é oferecida");
                return;
            }
            e.Clica(tecban);
            relogios.reset();
            relogios.emplace(1, 1, 2027, 0, 1);
            e.Clica(e.Controle(d, 1));
        });
        e.Menu(cmd::FuncoesAdministrativasTEF);
        QApplication::processEvents();
        for (size_t n = caixasAntes; n < e.caixasMostradas.size(); ++n)
            if (e.caixasMostradas[n].find(Cp1252ToUtf8(kTrechoAviso)) != std::string::npos) ++avisos;
        razaoDepois = CGerenciadorTEFTeste::TiposRazao();
        documentosDepois = JornalImpressora(pasta).size();
        janelas = e.janelasVistas;
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << Caixas(dia);
    EXPECT_EQ(avisos, 2) << Caixas(dia);
    EXPECT_EQ(std::count(janelas.begin(), janelas.end(), "107"), 1) << ::testing::PrintToString(janelas);
    EXPECT_EQ(razaoDepois, razaoAntes);
    EXPECT_EQ(documentosDepois, documentosAntes) << "the printer printed a document in 2027";
}

// After midnight of the last day, with the printer's day (31/12/2026) still
// open, only the day closing may go on: the operator change is refused with
// the box, prints no X reading and writes no COO log entry, on two brands.
class FimDoPeriodoMarca : public FimDoPeriodo, public ::testing::WithParamInterface<const char*> {
protected:
    // The machine prepared on the brand of the test, its day (and the
    // printer's clock) that many days after the pinned one.
    std::unique_ptr<CDiaRoteiro> Prepara(int diasDepois) {
        SOpcoesDia opcoes;
        opcoes.marca = GetParam();
        opcoes.diasDepois = diasDepois;
        auto dia = std::make_unique<CDiaRoteiro>(opcoes);
        EXPECT_TRUE(dia->PreparaMaquina()) << ::testing::PrintToString(dia->Falhas());
        std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(diasDepois);
        return dia;
    }
};

TEST_P(FimDoPeriodoMarca, TrocaDeOperadorDepoisDaMeiaNoiteNaoImprimeNemGrava) {
    const auto preparado = Prepara(kDiasAte31Dezembro);
    if (HasFailure()) return;
    CDiaRoteiro& dia = *preparado;
    const std::string pasta = MarcaDia(GetParam())->pastaEstado;

    size_t documentosAntes = 0, documentosDepois = 0, avisos = 0;
    SContagem antes, depois;
    uint16_t usuarioAntes = 0, usuarioDepois = 0;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        CRelogios depoisDaMeiaNoite(1, 1, 2027, 0, 1);
        documentosAntes = JornalImpressora(pasta).size();
        antes = Conta();
        usuarioAntes = e.app->GetAppInfo()->GetControle().iUsuario;
        const size_t caixasAntes = e.caixasMostradas.size();
        e.caixas->AnswerPart(kTrechoAviso, IDOK);
        // The authorisation dialog (124) must not open: the harness fails a
        // dialog nobody waits for.
        e.Menu(cmd::TrocaOperador);
        QApplication::processEvents();
        for (size_t n = caixasAntes; n < e.caixasMostradas.size(); ++n)
            if (e.caixasMostradas[n].find(Cp1252ToUtf8(kTrechoAviso)) != std::string::npos) ++avisos;
        usuarioDepois = e.app->GetAppInfo()->GetControle().iUsuario;
        documentosDepois = JornalImpressora(pasta).size();
        depois = Conta();
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << Caixas(dia);
    EXPECT_EQ(avisos, 1u) << Caixas(dia);
    EXPECT_EQ(usuarioDepois, usuarioAntes);
    EXPECT_EQ(documentosDepois, documentosAntes) << "the printer printed a document in 2027";
    EXPECT_TRUE(depois == antes);
}

// The days of the simulated printer's documents, from its journal's heads
// ("@DOC kind coo ccf gnf crg cdc yyyymmdd time").
std::vector<DMA> DiasDoJornal(const std::string& pasta) {
    std::vector<DMA> dias;
    for (const auto& d : JornalImpressora(pasta)) {
        const auto cabeca = Divide(d.texto.substr(0, d.texto.find('\n')), ' ');
        if (cabeca.size() < 8) continue;
        const long data = std::stol(cabeca[7]);
        const DMA dia = MontaDMAAnoCompleto(static_cast<uint16_t>(data % 100), static_cast<uint16_t>(data / 100 % 100),
                                            static_cast<uint16_t>(data / 10000));
        if (std::find(dias.begin(), dias.end(), dia) == dias.end()) dias.push_back(dia);
    }
    return dias;
}

// The computer's clock a day ahead of the printer's or a day behind it: a
// sale paid in cash, the day's closing (its Z, Mapa Resumo and upload) and a
// sale tried after the Z. Every day the till stored, locally or centrally,
// is the printer's day, as its journal shows it: the coupon, its instalment's
// due day, every COO log entry (the printer binding's at the start among
// them), the Mapa Resumo and the operator changes.
void ConfereDiasDaImpressora(CDiaRoteiro& dia, const std::string& pasta) {
    std::vector<REG_DPL_CX_CC> cupons;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_LOGCOO> logsAntesDoZ;
    std::string caixas;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        e.VendeItem("1004", "", "");
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(1);
        parcelas = RegistrosLocaisDemo<REG_DPL_CX_CP>(4);
        logsAntesDoZ = RegistrosLocaisDemo<REG_DPL_LOGCOO>(8);
        if (!FechaODia(e)) return false;
        // After the Z the printer takes no sale that day: the till says so.
        e.caixas->AnswerPart(kTrechoDiaEncerrado, IDOK);
        e.VendeItem("1004", "", "");
        if (e.Tela()->Logica().Venda().cupomAberto) e.Falha("um cupom abriu depois da Redução Z");
        return true;
    });
    for (const auto& c : dia.CaixasMostradas()) caixas += c + "\n";
    EXPECT_NE(caixas.find(Cp1252ToUtf8(kTrechoDiaEncerrado)), std::string::npos) << caixas;
    EXPECT_EQ(caixas.find("Comando não executado"), std::string::npos) << caixas;
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << caixas;

    const std::vector<DMA> diasJornal = DiasDoJornal(pasta);
    ASSERT_EQ(diasJornal.size(), 1u) << "the printer's documents are of one day";
    const DMA diaImpressora = diasJornal[0];
    ASSERT_NE(diaImpressora, 0);

    ASSERT_EQ(cupons.size(), 1u);
    EXPECT_EQ(cupons[0].iDataEmissao, diaImpressora);
    ASSERT_FALSE(parcelas.empty());
    for (const auto& p : parcelas) EXPECT_EQ(p.iDataVencimento, diaImpressora);
    auto logs = logsAntesDoZ;
    for (const auto& l : RegistrosLocaisDemo<REG_DPL_LOGCOO>(8)) logs.push_back(l);
    ASSERT_FALSE(logs.empty());
    for (const auto& l : logs)
        EXPECT_EQ(l.iData, diaImpressora) << "COO " << l.lCOO << " kind " << int{l.cTipoOperacao};

    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    struct Tabela {
        const char* nome;
        const char* coluna;
        bool temLinhas;
    };
    for (const Tabela t : {Tabela{"cupom", "data", true}, Tabela{"cupom_parcela", "vencimento", true},
                           Tabela{"log_coo", "data", true}, Tabela{"mapa_resumo", "data", true},
                           Tabela{"troca_operador", "data", false}}) {
        SCOPED_TRACE(t.nome);
        long long linhas = 0, outroDia = 0;
        const long long esperado = diaImpressora;
        base.Sessao() << "SELECT COUNT(*) FROM " + std::string(t.nome), soci::into(linhas);
        base.Sessao() << "SELECT COUNT(*) FROM " + std::string(t.nome) + " WHERE " + t.coluna + " <> :d",
            soci::use(esperado), soci::into(outroDia);
        if (t.temLinhas) {
            EXPECT_GT(linhas, 0);
        }
        EXPECT_EQ(outroDia, 0);
    }
}

// The computer a day behind the printer (15/06 against 16/06).
TEST_P(FimDoPeriodoMarca, RelogioDoComputadorAtrasadoNaoDataNadaAntesDoCupom) {
    // The pinned day is 15/06/2026; the printer runs a day ahead.
    const auto preparado = Prepara(0);
    if (HasFailure()) return;
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(1);
    ConfereDiasDaImpressora(*preparado, MarcaDia(GetParam())->pastaEstado);
}

// The computer a day ahead of the printer (16/06 against 15/06): nothing is
// dated a day the printer never reached.
TEST_P(FimDoPeriodoMarca, RelogioDoComputadorAdiantadoNaoDataNadaDepoisDaImpressora) {
    const auto preparado = Prepara(1);
    if (HasFailure()) return;
    std::ofstream(ZtPath("ecfsim/control"), std::ios::trunc) << RelogioImpressoraDia(0);
    ConfereDiasDaImpressora(*preparado, MarcaDia(GetParam())->pastaEstado);
}

// The last coupon, closed at 23:58 of the last day, is cancelled from the
// control panel (F8) at 00:01: the printer cancels only a coupon of its own
// day, and the box says so, naming the coupon, its day and the printer's.
TEST_P(FimDoPeriodoMarca, CancelamentoDoUltimoCupomDepoisDaMeiaNoiteDizPorQue) {
    const auto preparado = Prepara(kDiasAte31Dezembro);
    if (HasFailure()) return;
    CDiaRoteiro& dia = *preparado;
    std::vector<REG_DPL_CX_CC> cupons;
    const bool passou = dia.ExecutaCom(kAberturas, [&](Estado& e) {
        {
            CRelogios antes(31, 12, 2026, 23, 58);
            e.VendeItem("1004", "", "");
            FechaResumido(e, {{"", 'd'}});
            QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
            QApplication::processEvents();
        }
        cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(1);
        CRelogios depois(1, 1, 2027, 0, 1);
        e.caixas->AnswerPart("Tem certeza que deseja cancelar o Cupom Fiscal?", IDYES);
        e.caixas->AnswerPart("Não foi possível cancelar o Cupom Fiscal", IDOK);
        dia_roteiro::CancelaNoPainel(e, -1, false);
        return true;
    });
    ASSERT_TRUE(passou) << ::testing::PrintToString(dia.Falhas()) << "\n" << Caixas(dia);
    ASSERT_EQ(cupons.size(), 1u);
    const std::string esperado = "Não foi possível cancelar o Cupom Fiscal Nº " +
                                 std::to_string(cupons[0].lNumeroCupom) +
                                 ".\n\nA impressora fiscal só cancela o último cupom no dia em que ele foi emitido "
                                 "(31/12/2026); a data da impressora já é 01/01/2027.";
    EXPECT_NE(Caixas(dia).find(Cp1252ToUtf8(esperado)), std::string::npos) << Caixas(dia);
    // Nothing was cancelled: the coupon stands, locally.
    const auto depois = RegistrosLocaisDemo<REG_DPL_CX_CC>(1);
    ASSERT_EQ(depois.size(), 1u);
    EXPECT_EQ(depois[0].cStatus, cupons[0].cStatus);
}

INSTANTIATE_TEST_SUITE_P(Marcas, FimDoPeriodoMarca, ::testing::Values("Bematech", "Daruma"));

}  // namespace
