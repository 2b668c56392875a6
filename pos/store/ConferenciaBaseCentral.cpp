// The synchronisation's question of the central database: every CCF the
// installation's mark says it held, and every coupon file 1 holds. A copy of
// the central database put back from before an upload loses coupons the
// mark still counts; this question finds them.
#include "pos/store/ConferenciaBaseCentral.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <sstream>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/ZTRegistry.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

// COO log kinds: the closing of a fiscal coupon starts (sale or pre-sale),
// and the openings.
constexpr uint8_t kLogFinalizacaoCupom = 18;
constexpr uint8_t kLogAberturaCupom = 5;
constexpr uint8_t kLogAberturaCupomPreVenda = 19;

std::string NomeSemCupomCentral(const std::string& empresa, int32_t ecf) {
    return NomeMarcaCentral(empresa, ecf) + " sem cupom central";
}

// The CCFs of `ecf` the central database holds in (de, ate]; false when it
// cannot be asked.
bool CCFsCentraisDoECF(const std::string& empresa, int32_t ecf, int32_t de, int32_t ate, std::set<int32_t>& ccfs) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (!app) return false;
    const REG_DPL_CONTROLE& sessao = app->GetControle();
    CBibliotecaRostal rostal;
    const auto consulta = rostal.Entrada<RostalCuponsCentraisECFFn>("CuponsCentraisECF");
    std::vector<SCupomCentralECF> lidos;
    if (!consulta || !consulta(empresa, sessao.iUsuario, sessao.lSessao, static_cast<uint16_t>(ecf), de, ate, &lidos))
        return false;
    for (const SCupomCentralECF& c : lidos) ccfs.insert(c.ccf);
    return true;
}

struct SCabecalhoDoECF {
    int32_t registro = 0;
    bool enviado = false;
};

// The ECF's headers in file 1 (each at its own record number), by CCF;
// false when the file cannot be read.
bool CabecalhosDoECF(const std::string& caminho, int32_t ecf, std::map<int32_t, SCabecalhoDoECF>& porCCF) {
    if (!ArquivoExiste(caminho)) return true;
    CZTArqEx arq;
    if (ZtAbreArquivoLocal(arq, caminho, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return false;
    for (int r = 1, n = ZtQuantidadeRegistros(arq); r <= n; ++r) {
        REG_DPL_CX_CC cab{};
        if (arq.LeRegistro(r, &cab) != 0) return false;
        const auto ccf = int32_t{cab.lNumeroCCF};   // a copy: the packed field may be misaligned
        if (cab.iPonteiroECF != ecf || cab.lPosFisica != r || ccf <= 0) continue;
        porCCF[ccf] = {r, cab.cEnviado == 1};
    }
    return true;
}

// The ECF's COO log: the coupons it saw closing (CCF to COO) and those it
// saw opening; false when the log cannot be read.
bool LogDoECF(const std::string& caminho, int32_t ecf, std::map<int32_t, int32_t>& fechados, std::set<int32_t>& abertos) {
    if (!ArquivoExiste(caminho)) return true;
    CZTArqEx arq;
    if (ZtAbreArquivoLocal(arq, caminho, 'L', sizeof(REG_DPL_LOGCOO), false) != 0) return false;
    for (int r = 1, n = ZtQuantidadeRegistros(arq); r <= n; ++r) {
        REG_DPL_LOGCOO log{};
        if (arq.LeRegistro(r, &log) != 0) return false;
        const auto ccf = int32_t{log.lCCF};
        if (log.iPonteiroECF != ecf || ccf <= 0 || log.lCOO == 0) continue;
        if (log.cTipoOperacao == kLogFinalizacaoCupom) fechados[ccf] = static_cast<int32_t>(log.lCOO);
        if (log.cTipoOperacao == kLogAberturaCupom || log.cTipoOperacao == kLogAberturaCupomPreVenda)
            abertos.insert(ccf);
    }
    return true;
}

std::string NumeroSeis(const char* oque, int32_t n) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%s %06d", oque, static_cast<int>(n));
    return texto;
}

}  // namespace

std::set<int32_t> CCFsSemCupomCentral(const std::string& empresa, int32_t ecf) {
    std::set<int32_t> ccfs;
    std::istringstream texto(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeSemCupomCentral(empresa, ecf), ""));
    for (std::string item; std::getline(texto, item, ';');) {
        int32_t ccf = 0;
        const auto [fim, erro] = std::from_chars(item.data(), item.data() + item.size(), ccf);
        if (erro == std::errc() && fim == item.data() + item.size() && ccf > 0) ccfs.insert(ccf);
    }
    return ccfs;
}

bool GuardaCCFsSemCupomCentral(const std::string& empresa, int32_t ecf, const std::set<int32_t>& ccfs) {
    std::set<int32_t> todos = CCFsSemCupomCentral(empresa, ecf);
    const size_t antes = todos.size();
    todos.insert(ccfs.begin(), ccfs.end());
    if (todos.size() == antes) return true;
    std::string texto;
    for (int32_t ccf : todos) texto += (texto.empty() ? "" : ";") + std::to_string(ccf);
    return GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeSemCupomCentral(empresa, ecf), texto) ==
           ERROR_SUCCESS;
}

bool EsqueceCCFsSemCupomCentral(const std::string& empresa, int32_t ecf) {
    if (LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeSemCupomCentral(empresa, ecf), "").empty())
        return true;
    return ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeSemCupomCentral(empresa, ecf)) ==
           ERROR_SUCCESS;
}

std::vector<std::string> LinhasForaDaBaseCentral(const SForaDaBaseCentral& fora, int32_t ecf) {
    std::vector<std::string> linhas;
    const std::string fim = ": já esteve na base central e não está mais nela (uma cópia anterior ao envio foi "
                            "restaurada lá?), e " +
                            fora.caminhoCupons + " não o tem para enviar de novo. Contate seu canal.";
    for (const auto& [ccf, coo] : fora.perdidos) {
        std::string cupom = "Cupom " + (coo > 0 ? NumeroSeis("COO", coo) + " (" + NumeroSeis("CCF", ccf) + ")"
                                                : NumeroSeis("CCF", ccf));
        linhas.push_back(cupom + " impresso pelo ECF " + std::to_string(ecf) + fim);
    }
    return linhas;
}

std::string TextoForaDaBaseCentral(const std::vector<std::string>& linhas) {
    if (linhas.empty()) return {};
    std::string texto = "A base central não guarda cupons impressos por este ECF que já guardou:\n";
    for (const std::string& linha : linhas) texto += "\n" + linha;
    return texto + "\n\nNada deste caixa pode repô-los; o envio dos demais continua.";
}

SForaDaBaseCentral CVendaroDados::ForaDaBaseCentral(const std::string& empresa, int32_t ecf, int32_t ccfImpressora,
                                                    int32_t cooAberto, const std::string& serie) {
    SForaDaBaseCentral fora;
    std::string caminhoLog;
    if (ecf < 1 || !NomeArquivo(ARQ_DPL_CX_CC, empresa, &fora.caminhoCupons) ||
        !NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog))
        return fora;
    // A mark past every CCF this printer counted is no mark of its coupons.
    const int32_t marca = CCFNaBaseCentral(empresa, ecf);
    const int32_t marcaValida = marca <= ccfImpressora ? marca : 0;
    std::map<int32_t, SCabecalhoDoECF> cabecalhos;
    std::map<int32_t, int32_t> fechados;
    std::set<int32_t> abertos;
    try {
        if (!CabecalhosDoECF(fora.caminhoCupons, ecf, cabecalhos) || !LogDoECF(caminhoLog, ecf, fechados, abertos))
            return fora;
    } catch (const std::exception&) {
        return fora;
    }
    // The coupon open now is not closed yet: not asked.
    if (cooAberto > 0) std::erase_if(cabecalhos, [ccfImpressora](const auto& c) { return c.first >= ccfImpressora; });
    const int32_t limite = std::max(marcaValida, cabecalhos.empty() ? 0 : cabecalhos.rbegin()->first);
    std::set<int32_t> centrais;
    if (limite > 0 && !CCFsCentraisDoECF(empresa, ecf, 0, limite, centrais)) return fora;
    fora.consultada = true;
    // What the files hold goes up again; a pending one goes anyway.
    for (const auto& [ccf, cab] : cabecalhos)
        if (cab.enviado && !centrais.count(ccf)) fora.reenviar.push_back(cab.registro);
    const std::set<int32_t> semCupom = CCFsSemCupomCentral(empresa, ecf);
    SCCFsDeOutras outras;
    bool outrasLidas = false;
    for (int32_t ccf = 1; ccf <= marcaValida; ++ccf) {
        if (centrais.count(ccf) || cabecalhos.count(ccf) || semCupom.count(ccf)) continue;
        const auto fechado = fechados.find(ccf);
        // Only opened: the start's check weighs it with the printer's own file.
        if (fechado == fechados.end() && abertos.count(ccf)) continue;
        if (!outrasLidas && !serie.empty()) {
            outrasLidas = true;
            LeCCFsDeOutras(empresa, serie, fora.caminhoCupons, outras);
            std::erase_if(outras.marcas, [ccfImpressora](const auto& m) { return m.second > ccfImpressora; });
        }
        if (!outras.PorMarca(ccf).empty() || outras.porArquivos.count(ccf)) continue;
        fora.perdidos[ccf] = fechado == fechados.end() ? 0 : fechado->second;
    }
    return fora;
}

void CVendaroDados::AnotaCCFsSemCupomCentral(const std::string& empresa, int32_t ecf, int32_t de, int32_t ate) {
    if (ate <= de) return;
    std::string caminhoCupons, caminhoLog;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons) || !NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog))
        return;
    std::map<int32_t, SCabecalhoDoECF> cabecalhos;
    std::map<int32_t, int32_t> fechados;
    std::set<int32_t> abertos, centrais;
    try {
        if (!CabecalhosDoECF(caminhoCupons, ecf, cabecalhos) || !LogDoECF(caminhoLog, ecf, fechados, abertos)) return;
    } catch (const std::exception&) {
        return;
    }
    if (!CCFsCentraisDoECF(empresa, ecf, de, ate, centrais)) return;
    std::set<int32_t> sem;
    for (int32_t ccf = de + 1; ccf <= ate; ++ccf)
        if (!centrais.count(ccf) && !cabecalhos.count(ccf) && !fechados.count(ccf)) sem.insert(ccf);
    if (!sem.empty()) GuardaCCFsSemCupomCentral(empresa, ecf, sem);
}
