// The till's movement files damaged by hand between two starts of the real
// program, as a power cut, a full disk or a careless copy leaves them: the
// start says which file and the coupons at stake, no sale is written into a
// damaged file (no coupon is even opened on the printer), the
// synchronisation names the damage and uploads only whole coupons, each with
// the items it was sold with.
#include <gtest/gtest.h>
#include <signal.h>
#include <soci/soci.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "devices/scale/testing/BalancaTeste.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/CodePage.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/DiaRoteiroEstado.h"
#include "pos/app/testing/DiaRoteiroTeste.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/RegistrosLocaisTeste.h"
#include "printer/core/Lumeta.h"
#include "foundation/registry/Caminhos.h"
#include "pos/front/CupomNaImpressora.h"
#include "pos/front/ImpressoraTela.h"
#include "pos/front/Instalador.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/SementeDemo.h"

namespace fs = std::filesystem;

namespace {

using Estado = CDiaRoteiro::Estado;

// The company and the fiscal day, opened by the manager, who then sells.
constexpr size_t kAberturas = 2;

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void Grava(const std::string& caminho, const std::string& bytes) {
    std::ofstream(caminho, std::ios::binary | std::ios::trunc) << bytes;
}

// Where the demo company's files lie at this till.
struct SArquivos {
    std::string controle, cupons, itens, parcelas, cheques;
    static SArquivos Demo() {
        CZTAppInfo app;
        CVendaroDados().LeControle(&app.GetControle());
        return {app.GetNomeArquivoControle(), app.GetNomeArquivo(ARQ_DPL_CX_CC, kEmpresaDemo),
                app.GetNomeArquivo(ARQ_DPL_CX_CI, kEmpresaDemo), app.GetNomeArquivo(ARQ_DPL_CX_CP, kEmpresaDemo),
                app.GetNomeArquivo(ARQ_DPL_CX_CHQ, kEmpresaDemo)};
    }
    std::vector<std::string> Movimento() const { return {cupons, itens, parcelas, cheques}; }
};

// The synchronisation from the menu, every group left unchecked; the lines
// it writes on the sales screen's tape.
std::vector<std::string> Sincroniza(Estado& e) {
    auto* fita = e.Controle<QTreeWidget>(e.Tela(), 1032);
    const int antes = fita ? fita->topLevelItemCount() : 0;
    e.caixas->AnswerPart("Deseja prosseguir", IDYES);
    e.Espera("109", [&](QDialog* d) { e.Clica(e.Controle(d, 1)); });
    e.Menu(cmd::Sincronizar);
    std::vector<std::string> linhas;
    for (int i = antes; fita && i < fita->topLevelItemCount(); ++i)
        linhas.push_back(fita->topLevelItem(i)->text(0).toStdString());
    return linhas;
}

struct SCaso {
    const char* nome;
    // Damages the files after the two coupons were stored (the coupons'
    // headers as stored, for the record numbers).
    std::function<void(const SArquivos&, const std::vector<REG_DPL_CX_CC>&)> danifica;
    // The file the till must name (its path's end).
    const char* arquivo;
    // Which of the two coupons may reach the central database, whole.
    bool primeiroSobe, segundoSobe;
    // The control file is the damaged one: no company opens.
    bool semEmpresa = false;
};

void PrintTo(const SCaso& caso, std::ostream* saida) { *saida << caso.nome; }

const SCaso kCasos[] = {
    // Inside the second coupon's item record: its header still names it.
    {"CorteDentroDoItem",
     [](const SArquivos& a, const std::vector<REG_DPL_CX_CC>& c) {
         std::string itens = Le(a.itens);
         itens.resize(static_cast<size_t>(c[1].lPonteiroItens) * sizeof(REG_DPL_CX_CI) + 40);
         Grava(a.itens, itens);
     },
     "MOVJQCI.DAT", true, false},
    // 300 bytes: the zero record, the first header and part of the second.
    {"CorteDentroDoCabecalho",
     [](const SArquivos& a, const std::vector<REG_DPL_CX_CC>&) {
         std::string cupons = Le(a.cupons);
         cupons.resize(300);
         Grava(a.cupons, cupons);
     },
     "MOVJQCX.DAT", true, false},
    // The second header's record zero-filled in place.
    {"CabecalhoZerado",
     [](const SArquivos& a, const std::vector<REG_DPL_CX_CC>&) {
         std::string cupons = Le(a.cupons);
         std::memset(cupons.data() + 2 * sizeof(REG_DPL_CX_CC), 0, sizeof(REG_DPL_CX_CC));
         Grava(a.cupons, cupons);
     },
     "MOVJQCX.DAT", true, false},
    // The coupon file and the item file swapped by a careless copy.
    {"CuponsEItensTrocados",
     [](const SArquivos& a, const std::vector<REG_DPL_CX_CC>&) {
         const std::string cupons = Le(a.cupons), itens = Le(a.itens);
         Grava(a.cupons, itens);
         Grava(a.itens, cupons);
     },
     "MOVJQCX.DAT", false, false},
    // The control record cut in its middle.
    {"ControleCortado",
     [](const SArquivos& a, const std::vector<REG_DPL_CX_CC>&) {
         std::string controle = Le(a.controle);
         controle.resize(sizeof(REG_DPL_CONTROLE) + 700);
         Grava(a.controle, controle);
     },
     "CTRLECFDPL.DAT", false, false, true},
};

class ArquivosDanificados : public CDiaRoteiroTeste, public ::testing::WithParamInterface<SCaso> {};

TEST_P(ArquivosDanificados, TheStartSaysItNoSaleIsWrittenAndOnlyWholeCouponsGoUp) {
    const SCaso& caso = GetParam();
    // Two coupons of two units of 1004 each, stored whole.
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [](Estado& e) {
        VendeDuasUnidades(e, "1004");
        VendeDuasUnidades(e, "1004");
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    const std::vector<REG_DPL_CX_CC> cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
    const std::vector<REG_DPL_CX_CI> itensVendidos = RegistrosLocaisDemo<REG_DPL_CX_CI>(ARQ_DPL_CX_CI);
    ASSERT_EQ(cupons.size(), 2u);
    ASSERT_EQ(itensVendidos.size(), 2u);   // one line of two units each
    const int32_t produto = itensVendidos[0].lPonteiroProduto;
    const SArquivos arquivos = SArquivos::Demo();

    // With the till stopped, the damage.
    caso.danifica(arquivos, cupons);
    std::vector<std::string> antes;
    for (const std::string& caminho : arquivos.Movimento()) antes.push_back(Le(caminho));

    // The next start: a sale of 1005 tried, then the synchronisation.
    bool empresaAberta = false, cupomAberto = false;
    std::vector<std::string> fita;
    const size_t caixasAntes = m_dia.CaixasMostradas().size();
    ASSERT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        empresaAberta = e.app->GetAppInfo()->EmpresaAberta();
        VendeDuasUnidades(e, "1005");
        cupomAberto = e.Tela()->Logica().Venda().cupomAberto;
        if (empresaAberta) fita = Sincroniza(e);
        return true;
    })) << Falhas();
    EXPECT_EQ(empresaAberta, !caso.semEmpresa);
    EXPECT_FALSE(cupomAberto);

    // The operator was told, naming the file.
    const std::vector<std::string> caixas = m_dia.CaixasMostradas();
    bool nomeado = false;
    for (size_t i = caixasAntes; i < caixas.size(); ++i)
        nomeado = nomeado || (caixas[i].find(caso.arquivo) != std::string::npos &&
                              caixas[i].find("danificado") != std::string::npos);
    EXPECT_TRUE(nomeado) << Caixas();
    if (!caso.semEmpresa) {
        bool erro = false, linhaDoArquivo = false;
        for (const std::string& l : fita) {
            erro = erro || l == "Sincronizando Movimentos ECF - Erro";
            linhaDoArquivo = linhaDoArquivo || l.find(caso.arquivo) != std::string::npos;
        }
        std::string texto;
        for (const std::string& l : fita) texto += l + "\n";
        EXPECT_TRUE(erro) << texto;
        EXPECT_TRUE(linhaDoArquivo) << texto;
    }

    // No sale was written into the damaged files: not a record more. (An
    // upload mark may change a byte of a whole coupon's header.)
    const std::vector<std::string> caminhos = arquivos.Movimento();
    for (size_t i = 0; i < caminhos.size(); ++i)
        EXPECT_EQ(fs::exists(caminhos[i]) ? fs::file_size(caminhos[i]) : 0u, antes[i].size()) << caminhos[i];

    // The central database holds only whole coupons, each with the one line
    // of two units of 1004 it was sold with.
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    soci::session& s = base.Sessao();
    for (size_t i = 0; i < 2; ++i) {
        const std::string coo = std::to_string(cupons[i].lNumeroCupom);
        long long quantos = 0, itens = 0, deOutroProduto = 0, quantidade = 0;
        s << "SELECT COUNT(*) FROM cupom WHERE empresa = 'DEMO' AND coo = " + coo, soci::into(quantos);
        s << "SELECT COUNT(*) FROM cupom_item WHERE empresa = 'DEMO' AND coo = " + coo, soci::into(itens);
        s << "SELECT COUNT(*) FROM cupom_item WHERE empresa = 'DEMO' AND coo = " + coo +
                 " AND produto <> " + std::to_string(produto),
            soci::into(deOutroProduto);
        EXPECT_EQ(quantos, (i == 0 ? caso.primeiroSobe : caso.segundoSobe) ? 1 : 0) << "COO " << coo;
        if (quantos == 0) {
            EXPECT_EQ(itens, 0) << "COO " << coo;
            continue;
        }
        s << "SELECT COALESCE(SUM(quantidade), 0) FROM cupom_item WHERE empresa = 'DEMO' AND coo = " + coo,
            soci::into(quantidade);
        EXPECT_EQ(itens, 1) << "COO " << coo;
        EXPECT_EQ(deOutroProduto, 0) << "COO " << coo;
        EXPECT_EQ(quantidade, 2 * 10000) << "COO " << coo;   // two units, four implied decimals
    }
    long long todos = 0;
    s << "SELECT COUNT(*) FROM cupom WHERE empresa = 'DEMO'", soci::into(todos);
    EXPECT_EQ(todos, (caso.primeiroSobe ? 1 : 0) + (caso.segundoSobe ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Danos, ArquivosDanificados, ::testing::ValuesIn(kCasos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---------------------------------------------------------------- files that lack a printed coupon

// Every line on the sales screen's tape (the synchronisation clears it
// before it writes its own).
std::vector<std::string> FitaInteira(Estado& e) {
    auto* fita = e.Controle<QTreeWidget>(e.Tela(), 1032);
    std::vector<std::string> linhas;
    for (int i = 0; fita && i < fita->topLevelItemCount(); ++i)
        linhas.push_back(fita->topLevelItem(i)->text(0).toStdString());
    return linhas;
}

// The files as they were after the first coupon (a backup), and as they are
// after the second, each file's bytes in SArquivos::Movimento's order plus
// the COO log.
struct SCopias {
    std::vector<std::string> depoisDoPrimeiro, depoisDoSegundo;
};

struct SCasoFaltando {
    const char* nome;
    // Replaces or damages the files with the till stopped (`log`: the COO
    // log's path).
    std::function<void(const SArquivos&, const std::string& log, const SCopias&)> danifica;
    // The file the start must name (its path's end).
    const char* arquivo;
    // Which of the two printed coupons the start must name as missing.
    bool primeiroFalta, segundoFalta;
    // Named by its fiscal coupon counter (the printer's), not its COO: the
    // COO log was restored with the files and knows nothing of it.
    bool porCCF = false;
};

void PrintTo(const SCasoFaltando& caso, std::ostream* saida) { *saida << caso.nome; }

std::vector<std::string> Bytes(const SArquivos& a, const std::string& log) {
    std::vector<std::string> v;
    for (const std::string& c : a.Movimento()) v.push_back(Le(c));
    v.push_back(Le(log));
    return v;
}

const SCasoFaltando kFaltando[] = {
    // Cut exactly on a record boundary: the zero record and the first header
    // stay, the second header is gone and every structure still fits.
    {"CorteNoLimiteDoRegistro",
     [](const SArquivos& a, const std::string&, const SCopias&) {
         std::string cupons = Le(a.cupons);
         cupons.resize(2 * sizeof(REG_DPL_CX_CC));
         Grava(a.cupons, cupons);
     },
     "MOVJQCX.DAT", false, true},
    // A backup from after the first coupon restored over the coupon files.
    {"CopiaAntigaRestaurada",
     [](const SArquivos& a, const std::string&, const SCopias& c) {
         const std::vector<std::string> caminhos = a.Movimento();
         for (size_t i = 0; i < caminhos.size(); ++i) Grava(caminhos[i], c.depoisDoPrimeiro[i]);
     },
     "MOVJQCX.DAT", false, true},
    // The same backup restored over the COO log too: only the printer's
    // counter knows the second coupon.
    {"CopiaAntigaComOLog",
     [](const SArquivos& a, const std::string& log, const SCopias& c) {
         const std::vector<std::string> caminhos = a.Movimento();
         for (size_t i = 0; i < caminhos.size(); ++i) Grava(caminhos[i], c.depoisDoPrimeiro[i]);
         Grava(log, c.depoisDoPrimeiro.back());
     },
     "MOVJQCX.DAT", false, true, true},
    // Another till's coupon files copied in: whole coupons, all of another
    // ECF (record 2 of the demo's ECFs), none of this till's.
    {"ArquivosDeOutroCaixa",
     [](const SArquivos& a, const std::string&, const SCopias&) {
         std::string cupons = Le(a.cupons);
         for (size_t r = 1; (r + 1) * sizeof(REG_DPL_CX_CC) <= cupons.size(); ++r) {
             REG_DPL_CX_CC cab{};
             std::memcpy(&cab, cupons.data() + r * sizeof cab, sizeof cab);
             cab.iPonteiroECF = static_cast<uint16_t>(cab.iPonteiroECF + 1);
             std::memcpy(cupons.data() + r * sizeof cab, &cab, sizeof cab);
         }
         Grava(a.cupons, cupons);
     },
     "MOVJQCX.DAT", true, true},
    // The COO log's entries zero-filled in place (its zero record kept).
    {"LogCOOZerado",
     [](const SArquivos&, const std::string& log, const SCopias&) {
         std::string bytes = Le(log);
         std::memset(bytes.data() + sizeof(REG_DPL_LOGCOO), 0, bytes.size() - sizeof(REG_DPL_LOGCOO));
         Grava(log, bytes);
     },
     "MOVELCOO.DAT", false, false},
};

class ArquivosSemCupomImpresso : public CDiaRoteiroTeste, public ::testing::WithParamInterface<SCasoFaltando> {};

std::string COO(int32_t coo) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "COO %06d", static_cast<int>(coo));
    return texto;
}

// How the till names a missing coupon: its COO, or its fiscal coupon counter.
std::string Nome(const REG_DPL_CX_CC& cupom, bool porCCF) {
    if (!porCCF) return COO(cupom.lNumeroCupom);
    char texto[16];
    std::snprintf(texto, sizeof texto, "CCF %06d", static_cast<int>(cupom.lNumeroCCF));
    return texto;
}

// The coupons of this till's ECF with that COO in the central database.
long long CuponsCentrais(soci::session& s, int ecf, int coo) {
    long long quantos = 0;
    s << "SELECT COUNT(*) FROM cupom WHERE empresa = 'DEMO' AND ecf = " + std::to_string(ecf) +
             " AND coo = " + std::to_string(coo),
        soci::into(quantos);
    return quantos;
}

// Two coupons printed and stored; the files replaced or damaged with the
// till stopped; the next start names the coupons the files lack, no sale
// is opened on the printer, the synchronisation is no success and names
// them; every coupon of the printer's journal is in the central database or
// was named. The files restored, the till sells again and every printed
// coupon reaches the central database.
TEST_P(ArquivosSemCupomImpresso, TheStartNamesThePrintedCouponsTheFilesLackAndNothingIsSold) {
    const SCasoFaltando& caso = GetParam();
    SCopias copias;
    std::string pastaImpressora;
    std::string caminhoLog;
    SArquivos arquivos;
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        pastaImpressora = e.marca->pastaEstado;
        arquivos = SArquivos::Demo();
        CZTAppInfo app;
        CVendaroDados().LeControle(&app.GetControle());
        caminhoLog = app.GetNomeArquivo(ARQ_DPL_LOGCOO, kEmpresaDemo);
        VendeDuasUnidades(e, "1004");
        copias.depoisDoPrimeiro = Bytes(arquivos, caminhoLog);
        VendeDuasUnidades(e, "1004");
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    copias.depoisDoSegundo = Bytes(arquivos, caminhoLog);
    const std::vector<REG_DPL_CX_CC> cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
    ASSERT_EQ(cupons.size(), 2u);
    const int ecf = cupons[0].iPonteiroECF;
    // The printer's journal holds both, as fiscal coupons.
    std::vector<int> impressos;
    for (const SDocumentoJornal& d : JornalImpressora(pastaImpressora))
        if (d.tipo == "CF") impressos.push_back(d.coo);
    ASSERT_EQ(impressos, (std::vector<int>{cupons[0].lNumeroCupom, cupons[1].lNumeroCupom}));

    caso.danifica(arquivos, caminhoLog, copias);
    const std::vector<std::string> danificados = Bytes(arquivos, caminhoLog);

    // The next start: a sale of 1005 tried, then the synchronisation.
    const size_t caixasAntes = m_dia.CaixasMostradas().size();
    bool cupomAberto = true;
    std::vector<std::string> fita;
    ASSERT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        VendeDuasUnidades(e, "1005");
        cupomAberto = e.Tela()->Logica().Venda().cupomAberto;
        Sincroniza(e);
        fita = FitaInteira(e);
        return true;
    })) << Falhas();
    EXPECT_FALSE(cupomAberto);
    const std::string caixas = UmPorLinha(m_dia.CaixasMostradas(), caixasAntes);
    EXPECT_NE(caixas.find(caso.arquivo), std::string::npos) << caixas;
    std::string textoFita;
    for (const std::string& l : fita) textoFita += l + "\n";
    EXPECT_NE(textoFita.find("Sincronizando Movimentos ECF - Erro"), std::string::npos) << textoFita;
    for (int i = 0; i < 2; ++i) {
        const bool falta = i == 0 ? caso.primeiroFalta : caso.segundoFalta;
        if (!falta) continue;
        EXPECT_NE(caixas.find(Nome(cupons[i], caso.porCCF)), std::string::npos) << caixas;
        EXPECT_NE(textoFita.find(Nome(cupons[i], caso.porCCF)), std::string::npos) << textoFita;
    }
    // Nothing more was printed, nothing written into the files.
    std::vector<int> depois;
    for (const SDocumentoJornal& d : JornalImpressora(pastaImpressora))
        if (d.tipo == "CF") depois.push_back(d.coo);
    EXPECT_EQ(depois, impressos);
    const std::vector<std::string> agora = Bytes(arquivos, caminhoLog);
    for (size_t i = 0; i < agora.size(); ++i) EXPECT_EQ(agora[i].size(), danificados[i].size()) << i;

    // Every coupon the printer printed is in the central database, or the
    // till named it.
    {
        CBaseCentral base;
        std::string erro;
        ASSERT_TRUE(base.Abre(&erro)) << erro;
        for (const REG_DPL_CX_CC& cupom : cupons)
            EXPECT_TRUE(CuponsCentrais(base.Sessao(), ecf, cupom.lNumeroCupom) == 1 ||
                        caixas.find(Nome(cupom, caso.porCCF)) != std::string::npos)
                << COO(cupom.lNumeroCupom) << "\n" << caixas;
    }

    // The files restored as they were: the till sells again, and the
    // synchronisation takes every printed coupon up.
    const std::vector<std::string> caminhos = arquivos.Movimento();
    for (size_t i = 0; i < caminhos.size(); ++i) Grava(caminhos[i], copias.depoisDoSegundo[i]);
    Grava(caminhoLog, copias.depoisDoSegundo.back());
    const size_t caixasRestauradas = m_dia.CaixasMostradas().size();
    ASSERT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        VendeDuasUnidades(e, "1005");
        Sincroniza(e);
        fita = FitaInteira(e);
        return true;
    })) << Falhas();
    const std::string caixasDepois = UmPorLinha(m_dia.CaixasMostradas(), caixasRestauradas);
    EXPECT_EQ(caixasDepois.find("danificado"), std::string::npos) << caixasDepois;
    EXPECT_EQ(caixasDepois.find("ausente"), std::string::npos) << caixasDepois;
    textoFita.clear();
    for (const std::string& l : fita) textoFita += l + "\n";
    EXPECT_NE(textoFita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << textoFita;
    std::vector<int> todos;
    for (const SDocumentoJornal& d : JornalImpressora(pastaImpressora))
        if (d.tipo == "CF") todos.push_back(d.coo);
    EXPECT_EQ(todos.size(), 3u);   // the two, and the sale after the restore
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    for (int coo : todos) EXPECT_EQ(CuponsCentrais(base.Sessao(), ecf, coo), 1) << COO(coo);
}

// A coupon the till opened and the printer cancelled on its own (as a printer
// switched off and on cancels the coupon it holds) while the till was
// stopped: the files never held it, and it is no printed coupon the files
// lack. The next start says nothing missing, says once (its start's check
// and its coupon's find it alike) that the printer cancelled that coupon
// with no record here or centrally, the sale after it is printed and
// stored, and the synchronisation takes it up.
TEST_F(ArquivosSemCupomImpresso, ACouponCancelledBeforeItWasStoredDoesNotStopTheNextSale) {
    std::string pastaImpressora;
    int cancelado = 0;
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        pastaImpressora = e.marca->pastaEstado;
        e.VendeItem("1004", "2", "");
        if (!e.Tela()->Logica().Venda().cupomAberto) return false;
        cancelado = e.Tela()->Logica().Venda().cupom.lNumeroCupom;
        // The printer, not the till, cancels it.
        return ::CancelaCupom();
    })) << Falhas();
    ASSERT_GT(cancelado, 0);
    ASSERT_TRUE(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).empty());

    const size_t caixasAntes = m_dia.CaixasMostradas().size();
    bool vendido = false;
    std::vector<std::string> fita;
    ASSERT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        e.VendeItem("1005", "2", "");
        if (!e.Tela()->Logica().Venda().cupomAberto) return false;
        FechaResumido(e, {{"", 'd'}});
        QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
        QApplication::processEvents();
        vendido = !e.Tela()->Logica().Venda().cupomAberto;
        Sincroniza(e);
        fita = FitaInteira(e);
        return true;
    })) << Falhas();
    const std::string caixas = UmPorLinha(m_dia.CaixasMostradas(), caixasAntes);
    EXPECT_TRUE(vendido) << caixas;
    EXPECT_EQ(caixas.find("ausente"), std::string::npos) << caixas;
    char dito[96];
    std::snprintf(dito, sizeof dito, "Cupom COO %06d", cancelado);
    const std::string cancelamento = std::string(dito) + " (CCF 000001) do ECF 1: aberto no log de COO, cancelado na "
                                                         "impressora, sem registro nos arquivos deste caixa nem na "
                                                         "base central";
    const size_t primeira = caixas.find(Cp1252ToUtf8(cancelamento));
    EXPECT_NE(primeira, std::string::npos) << caixas;
    EXPECT_EQ(caixas.find(Cp1252ToUtf8(cancelamento), primeira + 1), std::string::npos) << "said twice\n" << caixas;
    std::string textoFita;
    for (const std::string& l : fita) textoFita += l + "\n";
    EXPECT_NE(textoFita.find("Sincronizando Movimentos ECF - OK"), std::string::npos) << textoFita;

    // The journal: the cancelled coupon, then the sale, the next COO.
    std::vector<int> fiscais;
    for (const SDocumentoJornal& d : JornalImpressora(pastaImpressora))
        if (d.tipo == "CF") fiscais.push_back(d.coo);
    ASSERT_EQ(fiscais.size(), 2u);
    EXPECT_EQ(fiscais[0], cancelado);
    EXPECT_GT(fiscais[1], cancelado);
    CBaseCentral base;
    std::string erro;
    ASSERT_TRUE(base.Abre(&erro)) << erro;
    // The sale stored once, as printed, and taken up.
    const std::vector<REG_DPL_CX_CC> cupons = RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC);
    ASSERT_EQ(cupons.size(), 1u);
    EXPECT_EQ(cupons[0].lNumeroCupom, fiscais[1]);
    EXPECT_EQ(CuponsCentrais(base.Sessao(), cupons[0].iPonteiroECF, fiscais[1]), 1);
}

// The printer's own fiscal file of one COO, made by the simulated printer
// through the till's printer library (kind 2: by COO), for each document of
// its journal: a coupon sold and closed reads as closed, one the printer
// cancelled while open as cancelled, each by the COO and CCF the journal
// gives it; a document that is no fiscal coupon, or a CCF or serial other
// than the record's, gives no answer.
class ArquivoMFDDaImpressora : public CDiaRoteiroTeste {};

TEST_F(ArquivoMFDDaImpressora, EachCouponsRecordSaysWhetherItWasCancelled) {
    struct SLido {
        std::string tipo;
        ECupomNaImpressora certo, outroCCF, outraSerie;
    };
    std::vector<SLido> lidos;
    int cancelado = 0;
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [&](Estado& e) {
        VendeDuasUnidades(e, "1004");
        e.VendeItem("1004", "2", "");
        if (!e.Tela()->Logica().Venda().cupomAberto) return false;
        cancelado = e.Tela()->Logica().Venda().cupom.lNumeroCupom;
        if (!::CancelaCupom()) return false;
        for (const SDocumentoJornal& d : JornalImpressora(e.marca->pastaEstado)) {
            const std::string arquivo = GeraArquivoTemporario("TST");
            const bool gerado = ::GerarArquivoMFD(arquivo, 2, static_cast<DWORD>(d.coo), static_cast<DWORD>(d.coo));
            EXPECT_TRUE(gerado) << d.tipo << " " << d.coo;
            lidos.push_back({d.tipo, CupomNoArquivoMFD(arquivo, e.marca->serie, d.coo, d.ccf),
                             CupomNoArquivoMFD(arquivo, e.marca->serie, d.coo, d.ccf + 1),
                             CupomNoArquivoMFD(arquivo, "OUTRA000001", d.coo, d.ccf)});
            fs::remove(arquivo);
        }
        return true;
    })) << Falhas();
    ASSERT_GT(cancelado, 0);
    std::vector<ECupomNaImpressora> cupons;
    for (const SLido& l : lidos) {
        SCOPED_TRACE(l.tipo);
        if (l.tipo == "CF") cupons.push_back(l.certo);
        else EXPECT_EQ(l.certo, ECupomNaImpressora::semResposta);
        EXPECT_EQ(l.outroCCF, ECupomNaImpressora::semResposta);
        EXPECT_EQ(l.outraSerie, ECupomNaImpressora::semResposta);
    }
    EXPECT_EQ(cupons, (std::vector<ECupomNaImpressora>{ECupomNaImpressora::fechado, ECupomNaImpressora::cancelado}));
    EXPECT_GT(lidos.size(), cupons.size());
}

// A printer whose fiscal file of any COO holds one fixed E14 record: the
// coupon CCF 3, COO 7, closed; the calls counted.
class CImpressoraMFDFixa : public CImpressoraTela {
public:
    int chamadas = 0;
    bool ArquivoMFDDoCOO(const std::string& arquivo, int32_t) override {
        ++chamadas;
        std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
        saida << "E14" << "BESIM000001         " << " " << std::string(20, 'M') << "01" << "000003" << "000007"
              << "20261214" << std::string(14, '0') << std::string(13, '0') << "V" << std::string(13, '0') << "V"
              << std::string(14, '0') << "N\r\n";
        return static_cast<bool>(saida);
    }
};

// The answer kept for the process is the record's: asked again for the same
// COO with another CCF (a COO log that changed between two checks), the
// record names CCF 3, not 4, so there is no answer, as the first time would
// have said; the same question again is answered from what was kept.
TEST_F(ArquivoMFDDaImpressora, AnAnswerKeptIsOnlyForTheCouponItsRecordNames) {
    CImpressoraMFDFixa impressora;
    EXPECT_EQ(CupomNaImpressora(impressora, "BESIM000001", 7, 3), ECupomNaImpressora::fechado);
    EXPECT_EQ(CupomNaImpressora(impressora, "BESIM000001", 7, 4), ECupomNaImpressora::semResposta);
    const int antes = impressora.chamadas;
    EXPECT_EQ(CupomNaImpressora(impressora, "BESIM000001", 7, 3), ECupomNaImpressora::fechado);
    EXPECT_EQ(impressora.chamadas, antes);
}

INSTANTIATE_TEST_SUITE_P(Faltando, ArquivosSemCupomImpresso, ::testing::ValuesIn(kFaltando),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace

// ---------------------------------------------------------------- master-data files cut

struct SCasoCadastro {
    const char* nome;
    // The master-data file cut with the till stopped.
    uint16_t numero;
    size_t tamanhoRegistro;
    // What the operator types in the customer and seller fields before the
    // sale ("" for nothing).
    const char* cliente = "";
    const char* vendedor = "";
    // The item sold: a service (S101) instead of product 1004.
    bool servico = false;
    // The cashier's login (operator change, dialog 124) is tried first: it
    // is refused and the manager stays at the till.
    bool login = false;
    // The item is weighed product 1001 sold from the scale's dialog (F12).
    bool balanca = false;
    // Instead, the central database's pre-sale of this number is typed in
    // the pre-sale field and imported (its coupon opened for it).
    const char* preVenda = "";
};

void PrintTo(const SCasoCadastro& caso, std::ostream* saida) { *saida << caso.nome; }

const SCasoCadastro kCadastros[] = {
    {"ClientesCortado", ARQ_DPL_CLIENTES, sizeof(REG_DPL_CLIENTES), "CLI1001"},
    {"PrecosCortado", ARQ_DPL_TAB_PRECO_PRO_ITENS, sizeof(REG_DPL_TAB_PRECO_PRO_ITENS)},
    {"ProdutosCortado", ARQ_DPL_PRODUTOS, sizeof(REG_DPL_PRODUTOS)},
    {"AliquotasProdutoCortado", ARQ_DPL_PRODUTOS_ALIQUOTAS, sizeof(REG_DPL_PRODUTOS_ALIQUOTAS)},
    {"VendedoresCortado", ARQ_DPL_VENDEDORES, sizeof(REG_DPL_VENDEDORES), "", "V1"},
    {"ServicosCortado", ARQ_DPL_SERVICOS, sizeof(REG_DPL_SERVICOS), "", "", true},
    {"PrecosServicoCortado", ARQ_DPL_TAB_PRECO_SER_ITENS, sizeof(REG_DPL_TAB_PRECO_SER_ITENS), "", "", true},
    {"FormasPagamentoCortado", ARQ_DPL_FORMAPGTO, sizeof(REG_DPL_FORMAPGTO)},
    {"UsuariosCortado", ARQ_DPL_USUARIOS, sizeof(REG_DPL_USUARIOS), "", "", false, true},
    {"CondicoesPagamentoCortadoBalanca", ARQ_DPL_CONDPGTO, sizeof(REG_DPL_CONDPGTO), "", "", false, false, true},
    {"MensagensCortadoPreVenda", ARQ_DPL_MENSAGENS, sizeof(REG_DPL_MENSAGENS), "", "", false, false, false,
     "0626-000001"},
};

class CadastroCortado : public CDiaRoteiroTeste, public ::testing::WithParamInterface<SCasoCadastro> {};

// A text typed in a field of the sales screen as the operator types it:
// clicked, typed, left with Tab.
void DigitaCampo(Estado& e, int controle, const std::string& texto) {
    e.Ativa();
    QWidget* campo = e.Tela()->Controle(controle);
    e.Clica(campo);
    e.DigitaNoFoco(texto);
    QTest::keyClick(campo, Qt::Key_Tab);
    QApplication::processEvents();
}

// The file keeps its zero record and 40 bytes of the next, as a copy broken
// off leaves it: at the next start the cashier's login (when the case tries
// it) is refused and the manager stays; the sale tried (1004, service S101,
// 1001 from the scale's dialog or the demo's pre-sale, with the customer or
// seller typed when there is one) is refused, no coupon is opened, nothing
// is printed, and the operator is told which file is damaged and to refresh
// it from the central database.
TEST_P(CadastroCortado, TheSaleIsRefusedAndTheFileNamed) {
    const SCasoCadastro& caso = GetParam();
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [](Estado&) { return true; })) << Falhas();
    std::string caminho;
    {
        CZTAppInfo app;
        CVendaroDados().LeControle(&app.GetControle());
        caminho = app.GetNomeArquivo(caso.numero, kEmpresaDemo);
    }
    std::string bytes = Le(caminho);
    ASSERT_GT(bytes.size(), caso.tamanhoRegistro + 40) << caminho;
    bytes.resize(caso.tamanhoRegistro + 40);
    Grava(caminho, bytes);
    const std::string pastaImpressora = MarcaDia("Bematech")->pastaEstado;
    const size_t documentosAntes = JornalImpressora(pastaImpressora).size();

    const std::string arquivo = fs::path(caminho).filename().string();
    // The box that names the file, what is wrong and the mend, among `caixas`.
    const auto nomeia = [&arquivo](const std::vector<std::string>& caixas, size_t de, size_t ate) {
        for (size_t i = de; i < ate && i < caixas.size(); ++i)
            if (caixas[i].find(arquivo) != std::string::npos && caixas[i].find("danificado") != std::string::npos &&
                caixas[i].find("atualize os cadastros pela base central") != std::string::npos)
                return true;
        return false;
    };
    // The users come from the central database whenever it answers (the
    // start and the login rewrite the file whole): the damaged copy is the
    // one checked only with the central database out of reach.
    if (caso.numero == ARQ_DPL_USUARIOS) {
        ASSERT_EQ(GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveBaseCentral, kValorConexaoBaseCentral,
                                      "host=127.0.0.1 port=1 dbname=nada connect_timeout=2"),
                  ERROR_SUCCESS);
    }
    bool cupomAberto = true, loginNomeou = false;
    uint16_t usuario = 0;
    const size_t caixasAntes = m_dia.CaixasMostradas().size();
    ASSERT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        if (caso.login) {
            // The cashier's name and password, OK; refused, the operator
            // gives up with Cancel.
            e.Espera("124", [&e](QDialog* d) {
                e.Digita(e.Controle(d, 1264), dia_roteiro::kCaixa);
                e.Digita(e.Controle(d, 1265), dia_roteiro::kSenhaCaixa);
                e.Clica(e.Controle(d, 1));
                QApplication::processEvents();
                if (d->isVisible()) e.Clica(e.Controle(d, 2));
            });
            const size_t antes = e.caixasMostradas.size();
            e.Menu(cmd::TrocaOperador);
            usuario = e.app->GetAppInfo()->GetControle().iUsuario;
            loginNomeou = nomeia(e.caixasMostradas, antes, e.caixasMostradas.size());
        }
        if (caso.cliente[0] != 0) DigitaCampo(e, ctl::Cliente, caso.cliente);
        if (caso.vendedor[0] != 0) DigitaCampo(e, ctl::Vendedor, caso.vendedor);
        if (caso.preVenda[0] != 0) {
            DigitaCampo(e, ctl::PreVenda, caso.preVenda);
        } else if (caso.balanca) {
            // 0,750 kg of 1001 on the scale; F12, the page "Frente de Caixa",
            // the code, Tab (the scale is read), F9; refused, the operator
            // leaves the dialog.
            CBalancaTeste::Controle("weight 00750");
            e.Espera("163", [&e](QDialog* d) {
                auto* abas = e.Controle<QTabWidget>(d, ctlbal::Abas);
                if (!abas) return;
                if (abas->currentIndex() != 1) {
                    QWidget* foco = QApplication::focusWidget();
                    QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_F12);
                }
                QWidget* campo = e.Controle(d, ctlbal::FcxCodigo);
                e.Digita(campo, "1001");
                e.Tecla(campo, Qt::Key_Tab);
                QApplication::processEvents();
                QWidget* foco = QApplication::focusWidget();
                QTest::keyClick(foco && d->isAncestorOf(foco) ? foco : d, Qt::Key_F9);
                QApplication::processEvents();
                if (d->isVisible()) Estado::Fecha(d);
            });
            dia_roteiro::AbreBalanca(e);
        } else if (caso.servico) {
            e.VendeItem("S101", "1", "", true);
            if (e.Tela()->Logica().Venda().cupomAberto) {
                FechaResumido(e, {{"", 'd'}});
                QTest::keyClick(e.Tela()->Controle(ctl::Produto), Qt::Key_F6);
                QApplication::processEvents();
            }
        } else {
            VendeDuasUnidades(e, "1004");
        }
        cupomAberto = e.Tela()->Logica().Venda().cupomAberto;
        return true;
    })) << Falhas();
    EXPECT_FALSE(cupomAberto);
    if (caso.login) {
        EXPECT_EQ(usuario, dia_roteiro::kCodigoGerente);
        EXPECT_TRUE(loginNomeou) << "a recusa do login não nomeou " << arquivo;
    }
    EXPECT_TRUE(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).empty());
    EXPECT_TRUE(RegistrosLocaisDemo<REG_DPL_CX_CI>(ARQ_DPL_CX_CI).empty());
    EXPECT_EQ(JornalImpressora(pastaImpressora).size(), documentosAntes);

    const std::vector<std::string> caixas = m_dia.CaixasMostradas();
    std::string texto;
    for (size_t i = caixasAntes; i < caixas.size(); ++i) texto += caixas[i] + "\n";
    EXPECT_TRUE(nomeia(caixas, caixasAntes, caixas.size())) << arquivo << "\n" << texto;
}

INSTANTIATE_TEST_SUITE_P(Cortes, CadastroCortado, ::testing::ValuesIn(kCadastros),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---------------------------------------------------------------- a movement file that cannot be written

// The coupon file of a till that sold made read-only between starts (a
// restore that kept a backup's mode, a disk remounted read-only): the next
// sale tried opens no coupon, prints nothing, and the box names the file and
// why it cannot be written. Root writes any file whatever its mode, so the
// file is bound read-only over itself in a mount namespace of this test's
// own (the till runs in it); where the machine allows no namespace the test
// says so and is skipped.
class ArquivoSemGravacao : public CDiaRoteiroTeste {};

TEST_F(ArquivoSemGravacao, ACouponFileThatCannotBeWrittenIsNamedAndNoCouponOpens) {
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [](Estado& e) {
        VendeDuasUnidades(e, "1004");
        return !e.Tela()->Logica().Venda().cupomAberto;
    })) << Falhas();
    ASSERT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 1u);
    std::string caminho;
    {
        CZTAppInfo app;
        CVendaroDados().LeControle(&app.GetControle());
        caminho = app.GetNomeArquivo(ARQ_DPL_CX_CC, kEmpresaDemo);
    }
    ASSERT_TRUE(fs::exists(caminho)) << caminho;
    if (unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    if (mount(caminho.c_str(), caminho.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, caminho.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "a file cannot be bound read-only here: " << std::strerror(errno);
    ASSERT_EQ(::access(caminho.c_str(), W_OK), -1);
    const std::string pastaImpressora = MarcaDia("Bematech")->pastaEstado;
    const size_t documentosAntes = JornalImpressora(pastaImpressora).size();
    const size_t caixasAntes = m_dia.CaixasMostradas().size();

    bool cupomAberto = true;
    ASSERT_TRUE(m_dia.ExecutaCom(0, [&](Estado& e) {
        e.fechaInesperadas = true;
        VendeDuasUnidades(e, "1004");
        cupomAberto = e.Tela()->Logica().Venda().cupomAberto;
        return true;
    })) << Falhas();
    umount(caminho.c_str());
    EXPECT_FALSE(cupomAberto);
    EXPECT_EQ(JornalImpressora(pastaImpressora).size(), documentosAntes);
    EXPECT_EQ(RegistrosLocaisDemo<REG_DPL_CX_CC>(ARQ_DPL_CX_CC).size(), 1u);
    const std::vector<std::string> caixas = m_dia.CaixasMostradas();
    std::string texto;
    bool nomeou = false;
    for (size_t i = caixasAntes; i < caixas.size(); ++i) {
        texto += caixas[i] + "\n";
        nomeou = nomeou || (caixas[i].find(caminho + " n") != std::string::npos &&
                            caixas[i].find("pode ser gravado") != std::string::npos &&
                            caixas[i].find("confira as permiss") != std::string::npos);
    }
    EXPECT_TRUE(nomeou) << texto;
}

// ---------------------------------------------------------------- the registry store lost

namespace {

struct SCasoRegistro {
    const char* nome;
    // The store damaged with the till stopped (its path).
    std::function<void(const std::string&)> danifica;
    // What the till says is wrong with it.
    const char* falta;
};

void PrintTo(const SCasoRegistro& caso, std::ostream* saida) { *saida << caso.nome; }

void ApagaLogRegistro(const std::string& caminho) {
    std::remove((caminho + "-wal").c_str());
    std::remove((caminho + "-shm").c_str());
}

const SCasoRegistro kRegistros[] = {
    // Deleted, with its log, as a cleaning of the folder leaves it.
    {"Removido",
     [](const std::string& caminho) {
         std::remove(caminho.c_str());
         ApagaLogRegistro(caminho);
     },
     "não existe"},
    // Restored from a backup of zeros, alone.
    {"Zerado",
     [](const std::string& caminho) {
         Grava(caminho, std::string(Le(caminho).size(), '\0'));
         ApagaLogRegistro(caminho);
     },
     "está danificado"},
    // Restored from a backup broken off halfway, alone: unreadable, or read
    // without this till's installation (what the log held is gone).
    {"Cortado",
     [](const std::string& caminho) {
         std::string bytes = Le(caminho);
         bytes.resize(bytes.size() / 2 + 100);
         Grava(caminho, bytes);
         ApagaLogRegistro(caminho);
     },
     ""},
    // Another installation's store restored here (its own identity, naming
    // its own folder, whole and readable).
    {"DeOutraInstalacao",
     [](const std::string& caminho) {
         const std::string outra = caminho.substr(0, caminho.rfind('/') + 1) + "outra-instalacao/";
         fs::create_directories(outra);
         const pid_t instala = IniciaPrograma(ZtBinDir() + "zt-instala", {ZtSourceDir() + "data"},
                                              {{"ZT_ROOT", outra}}, outra + "instala.txt");
         ASSERT_EQ(EsperaPrograma(instala), 0) << Le(outra + "instala.txt");
         ASSERT_TRUE(fs::exists(outra + "registry.db"));
         // The store as a backup copies it (the installation ended: its log is folded in).
         ApagaLogRegistro(caminho);
         Grava(caminho, Le(outra + "registry.db"));
     },
     "é de outra instalação"},
    // Another installation's store restored here, both installations made
    // before they had identities (neither the store nor this folder has
    // one): its store names its own folder, which is not this one.
    {"DeOutraInstalacaoSemIdentidades",
     [](const std::string& caminho) {
         const std::string raiz = caminho.substr(0, caminho.rfind('/') + 1);
         const std::string outra = raiz + "outra-instalacao/";
         fs::create_directories(outra);
         const pid_t instala = IniciaPrograma(ZtBinDir() + "zt-instala", {ZtSourceDir() + "data"},
                                              {{"ZT_ROOT", outra}}, outra + "instala.txt");
         ASSERT_EQ(EsperaPrograma(instala), 0) << Le(outra + "instala.txt");
         const std::string zt = std::getenv("ZT_ROOT") ? std::getenv("ZT_ROOT") : "";
         ::setenv("ZT_ROOT", outra.c_str(), 1);
         const LONG apagada = ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveTovra, kValorIdentidadeInstalacao);
         ::setenv("ZT_ROOT", zt.c_str(), 1);
         ASSERT_EQ(apagada, ERROR_SUCCESS);
         fs::remove(outra + "c/ZT Rezoruvi/Tovra ECF/" + kArquivoIdentidadeInstalacao);
         fs::remove(ZtPath("c/ZT Rezoruvi/Tovra ECF/") + kArquivoIdentidadeInstalacao);
         // The store as a backup copies it, its log with it.
         ApagaLogRegistro(caminho);
         Grava(caminho, Le(outra + "registry.db"));
         if (fs::exists(outra + "registry.db-wal")) Grava(caminho + "-wal", Le(outra + "registry.db-wal"));
     },
     "é de outra instalação"},
    // The installation folder's identity file lost (the store, this
    // installation's, live as the till left it).
    {"IdentidadeAusente",
     [](const std::string&) { fs::remove(ZtPath("c/ZT Rezoruvi/Tovra ECF/instalacao.id")); },
     "instalacao.id não existe, e nada será vendido"},
    // Replaced by something that cannot be read as a file.
    {"IdentidadeIlegivel",
     [](const std::string&) {
         const std::string id = ZtPath("c/ZT Rezoruvi/Tovra ECF/instalacao.id");
         fs::remove(id);
         fs::create_directory(id);
     },
     "instalacao.id não pode ser lido (não é um arquivo comum)"},
};

// What the program writes on stderr (UTF-8), in ASCII.
constexpr const char* kConfiguracoes = "O arquivo de configura";

class RegistroPerdido : public CDiaRoteiroTeste, public ::testing::WithParamInterface<SCasoRegistro> {};

// The till installed and worked (company and day opened), its settings
// store damaged between two starts: the next start (a fresh program) names
// the store and the installation, says to restore it or install again, and
// ends: no printer configuration is asked, nothing is printed, and the
// store is left as it was found (not made anew as a new computer's).
TEST_P(RegistroPerdido, TheStartNamesTheStoreAndSellsNothing) {
    const SCasoRegistro& caso = GetParam();
    ASSERT_TRUE(m_dia.ExecutaCom(kAberturas, [](Estado&) { return true; })) << Falhas();
    const std::string pastaImpressora = MarcaDia("Bematech")->pastaEstado;
    const size_t documentosAntes = JornalImpressora(pastaImpressora).size();
    const std::string raiz = ZtPath("");
    const std::string registro = raiz + "registry.db";
    caso.danifica(registro);
    const bool existia = fs::exists(registro);
    const std::string bytesAntes = existia ? Le(registro) : std::string();

    const std::string saida = m_root.path() + "inicio.txt";
    const pid_t programa =
        IniciaPrograma(ZtBinDir() + "Vendaro", {}, {{"ZT_ROOT", raiz}, {"QT_QPA_PLATFORM", "offscreen"}}, saida);
    ASSERT_GT(programa, 0);
    // It says why where it was started, then shows its box (which no one
    // answers here): read once written, and the program ended.
    bool vivo = true;
    for (int i = 0; i < 3000 && Le(saida).find(kConfiguracoes) == std::string::npos; ++i) {
        int estado = 0;
        if (::waitpid(programa, &estado, WNOHANG) == programa) {
            vivo = false;
            break;
        }
        ::usleep(10000);
    }
    if (vivo) {
        ::kill(programa, SIGKILL);
        EsperaPrograma(programa);
    }
    const std::string texto = Le(saida);
    EXPECT_NE(texto.find(kConfiguracoes), std::string::npos) << texto;
    EXPECT_NE(texto.find(registro), std::string::npos) << texto;
    EXPECT_NE(texto.find("c/ZT Rezoruvi/Tovra ECF/"), std::string::npos) << texto;
    EXPECT_NE(texto.find(Cp1252ToUtf8(caso.falta)), std::string::npos) << texto;
    EXPECT_NE(texto.find("restaure o arquivo"), std::string::npos) << texto;
    EXPECT_NE(texto.find("zt-instala"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("Impressora Fiscal"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("Erro desconhecido"), std::string::npos) << texto;
    EXPECT_EQ(fs::exists(registro), existia);
    if (existia) {
        EXPECT_EQ(Le(registro), bytesAntes);
    }
    EXPECT_EQ(JornalImpressora(pastaImpressora).size(), documentosAntes);
}

INSTANTIATE_TEST_SUITE_P(Configuracoes, RegistroPerdido, ::testing::ValuesIn(kRegistros),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
