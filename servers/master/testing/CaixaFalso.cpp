/*
 * Implements IZTJQ_Caixa from a text script, so tests can choose the coupons and the failures the
 * master-data server meets. Every method first passes through Conta, which records the call and
 * looks for a scripted answer; a few methods then filter the script's coupons, and the others
 * return a fixed default through Simples. The script is read again on each call, so an edit takes
 * effect at the next one, also when the fake runs in another process. The counters are shared by
 * all fakes of a process and guarded by one mutex.
 */
#include "servers/master/testing/CaixaFalso.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "contracts/servers/IZTJQ_Caixa.h"
#include "platform/com/ComAtivacao.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"

namespace {

// Guards g_chamadas and also the append to the calls file, so lines written by threads of this
// process do not mix.
std::mutex g_mutex;
std::map<std::string, int> g_chamadas;

struct CupomFalso {
    uint16_t dma = 0;
    uint16_t ecf = 0;
    uint32_t coo = 0;
    int64_t total = 0;
    int origem = 0;
};

// The coupons keep the order of the file, and that order matters: BuscaPonteiros and
// BuscaRegistros number them by it. If a method has two "hr" lines, the later one replaces the
// earlier.
struct Roteiro {
    std::vector<CupomFalso> cupons;
    std::map<std::string, HRESULT> falhas;
};

Roteiro LeRoteiro() {
    Roteiro r;
    // A missing file is not an error: the first getline fails and the script is empty, with no
    // coupons and no scripted answers. The root must end in a separator, since the name is simply
    // appended.
    std::ifstream f(ZtRoot() + "caixa_falso.txt");
    std::string linha;
    while (std::getline(f, linha)) {
        std::istringstream in(linha);
        std::string tipo;
        in >> tipo;
        if (tipo == "cupom") {
            CupomFalso c;
            in >> c.dma >> c.ecf >> c.coo >> c.total;
            // Drops a line with a missing, non-numeric or out-of-range field. For example, 70000
            // as the date does not fit 16 bits and makes the stream fail.
            if (!in) continue;
            int origem = 0;
            // The origin is optional. Without it the read fails, the coupon keeps origin 0 and is
            // still added.
            if (in >> origem) c.origem = origem;
            r.cupons.push_back(c);
        } else if (tipo == "hr") {
            std::string metodo;
            // Read as unsigned because a failure code such as 80040859 exceeds the signed 32-bit
            // range; the cast below turns it into the negative HRESULT.
            uint32_t hr = 0;
            in >> metodo >> std::hex >> hr;
            if (in) r.falhas[metodo] = static_cast<HRESULT>(hr);
        }
    }
    return r;
}

class CCaixaFalso final : public IZTJQ_Caixa {
public:
    HRESULT Inicializa(const std::string& empresa, uint16_t, int32_t, uint16_t compilacao) override {
        HRESULT hr = S_OK;
        if (Conta("Inicializa", &hr)) return hr;
        // Any build but 1307 gets 0x8004075D, which is 0x80040000 with 1885 in the low word. A
        // scripted answer comes before this check.
        if (compilacao != 1307) return static_cast<HRESULT>(0x80040000u | 1885u);
        m_empresa = empresa;
        return S_OK;
    }
    HRESULT Finaliza() override { return Simples("Finaliza", S_OK); }
    HRESULT GravaCX(int32_t, const tagREG_JQ_CX_CCPS&, int32_t, int32_t*) override { return Simples("GravaCX"); }
    HRESULT LeCXNrCupom(int32_t nr, uint16_t ecf, uint16_t dma, tagREG_JQ_CX_CCPS* cupom) override {
        HRESULT hr = S_OK;
        if (Conta("LeCXNrCupom", &hr)) return hr;
        // The null check follows Conta, so a call with a null pointer is counted too, and a
        // scripted answer wins over it. The other methods that fill an output keep the same order.
        if (!cupom) return static_cast<HRESULT>(0x80040858u);
        // Looping over a member of the returned temporary keeps the whole script alive until the
        // loop ends. The first match in file order wins, and with no match *cupom is left
        // untouched.
        for (const CupomFalso& c : LeRoteiro().cupons)
            if (c.dma == dma && c.ecf == ecf && c.coo == static_cast<uint32_t>(nr)) {
                *cupom = Cupom(c);
                return S_OK;
            }
        return static_cast<HRESULT>(0x80040859u);
    }
    HRESULT LeCXCHVQuemGerou(int32_t, tagREG_JQ_CX_CCPS*) override { return Simples("LeCXCHVQuemGerou"); }
    HRESULT LeCX(int32_t, uint16_t, tagREG_JQ_CX_CCPS*) override { return Simples("LeCX"); }
    HRESULT LeCXFisco(int32_t, uint16_t, tagREG_JQ_CX_CCPS*) override { return Simples("LeCXFisco"); }
    HRESULT BuscaCuponsPeriodo(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_TAB_JQ_CX_CCPS* tab) override {
        HRESULT hr = S_OK;
        if (Conta("BuscaCuponsPeriodo", &hr)) return hr;
        if (!tab) return static_cast<HRESULT>(0x80040858u);
        tab->RegCXCCPs.clear();
        for (const CupomFalso& c : LeRoteiro().cupons) {
            // A non-zero iDMA selects that single day and the range is ignored. With iDMA 0 both
            // ends count: 9500 to 9501 takes the coupons of both days.
            const bool dia = f.iDMA ? c.dma == f.iDMA : (c.dma >= f.iDataInicial && c.dma <= f.iDataFinal);
            if (dia && (f.iPonteiroECF == 0 || c.ecf == f.iPonteiroECF)) tab->RegCXCCPs.push_back(Cupom(c));
        }
        tab->iQtd = static_cast<int32_t>(tab->RegCXCCPs.size());
        return S_OK;
    }
    HRESULT BuscaPonteiros(const tagREG_FITLRO_JQ_CX_CCPS& f, tagREG_PTRS_JQ_CXCCPS* p) override {
        HRESULT hr = S_OK;
        if (Conta("BuscaPonteiros", &hr)) return hr;
        if (!p) return static_cast<HRESULT>(0x80040858u);
        p->pPonteiros.clear();
        uint16_t posicao = 0;
        for (const CupomFalso& c : LeRoteiro().cupons) {
            if (c.dma != f.iDMA) continue;
            // Counted before the ECF filter, so a position is the coupon's place among all coupons
            // of the day, starting at 1. If the day's coupons belong to ECFs 1, 2 and 1, a filter
            // on ECF 1 gives 1 and 3, which BuscaRegistros resolves with the same numbering.
            ++posicao;
            if (f.iPonteiroECF == 0 || c.ecf == f.iPonteiroECF) p->pPonteiros.push_back(posicao);
        }
        p->iQtd = static_cast<int16_t>(p->pPonteiros.size());
        return S_OK;
    }
    HRESULT BuscaPonteirosFisco(const tagREG_FITLRO_JQ_CX_CCPS&, tagREG_PTRS_JQ_CXCCPS*) override {
        return Simples("BuscaPonteirosFisco");
    }
    HRESULT BuscaRegistros(uint16_t dma, const tagREG_PTRS_JQ_CXCCPS& p, tagREG_TAB_JQ_CX_CCPS* tab) override {
        HRESULT hr = S_OK;
        if (Conta("BuscaRegistros", &hr)) return hr;
        if (!tab) return static_cast<HRESULT>(0x80040858u);
        // The negative test comes first because a negative count converted to size_t would become
        // a huge number. The stated count must equal the length of the list.
        if (p.iQtd < 0 || static_cast<size_t>(p.iQtd) != p.pPonteiros.size()) return static_cast<HRESULT>(0x8004081Au);
        std::vector<CupomFalso> doDia;
        for (const CupomFalso& c : LeRoteiro().cupons)
            if (c.dma == dma) doDia.push_back(c);
        tab->RegCXCCPs.clear();
        for (uint16_t pos : p.pPonteiros) {
            // Position 0 does not exist, as numbering starts at 1. On a bad position the table
            // keeps the records found before it, and iQtd is not updated.
            if (pos == 0 || pos > doDia.size()) return static_cast<HRESULT>(0x80040859u);
            tab->RegCXCCPs.push_back(Cupom(doDia[pos - 1u]));
        }
        tab->iQtd = static_cast<int32_t>(tab->RegCXCCPs.size());
        return S_OK;
    }
    HRESULT BuscaRegistrosFisco(uint16_t, const tagREG_PTRS_JQ_CXCCPS&, tagREG_TAB_JQ_CX_CCPS*) override {
        return Simples("BuscaRegistrosFisco");
    }
    HRESULT GeraRelatorioCaixa(const std::string&, const std::string&, const std::string&,
                               const tagREG_FITLRO_JQ_CX_CCPS&) override {
        return Simples("GeraRelatorioCaixa");
    }
    HRESULT GeraRelatorioVendas(const std::string&, const std::string&, const std::string&,
                                const tagREG_FITLRO_JQ_CX_CCPS&) override {
        return Simples("GeraRelatorioVendas");
    }
    HRESULT GeraRelatorioVendasQuantidade(const std::string&, const std::string&, const std::string&,
                                          const tagREG_FITLRO_JQ_CX_CCPS&) override {
        return Simples("GeraRelatorioVendasQuantidade");
    }
    HRESULT MarcarCupomIntegradoFN(uint16_t, int32_t, int32_t, int32_t) override {
        return Simples("MarcarCupomIntegradoFN");
    }
    HRESULT CancelarCX(uint16_t, int32_t, int32_t, int32_t, int32_t*) override { return Simples("CancelarCX"); }
    HRESULT RetirarChequeCX(uint16_t, const tagREG_JQ_CX_CP_CHQPS&) override { return Simples("RetirarChequeCX"); }
    HRESULT VerificaIntegracoesES(const tagREG_FITLRO_JQ_CX_CCPS&, tagREG_FITLRO_JQ_CX_CCPS*) override {
        return Simples("VerificaIntegracoesES");
    }
    HRESULT LeHistoricoVendas(const tagREG_HV_HISTORICO_VENDAS_FILTRO_ECFPS&,
                              tagREG_HV_HISTORICO_VENDAS_ECFPS*) override {
        return Simples("LeHistoricoVendas");
    }
    HRESULT BuscaPonteirosRelatorioNF(const tagREG_REL_NOTA_FISCALPS&,
                                      tagREG_HV_REL_NOTA_FISCAL_TAB_CHAVES_PS*) override {
        return Simples("BuscaPonteirosRelatorioNF");
    }
    HRESULT SetLerFilial(int32_t) override { return Simples("SetLerFilial"); }
    HRESULT LeInfoRVM(uint32_t, REG_JQ_CX_INFO_RVM_PS*) override { return Simples("LeInfoRVM"); }
    HRESULT GravaInfoRVM(uint32_t, const REG_JQ_CX_INFO_RVM_PS&, uint32_t*) override { return Simples("GravaInfoRVM"); }
    HRESULT LePisCofins(const KEY_PIS_COFINS&, REG_JQ_PIS_COFINS_ITEM_PS*) override { return Simples("LePisCofins"); }
    HRESULT GravaPisCofins(const KEY_PIS_COFINS&, const REG_JQ_PIS_COFINS_ITEM_PS&, KEY_PIS_COFINS*) override {
        return Simples("GravaPisCofins");
    }

private:
    // Counts the call; true with the scripted answer in *hr when there is one.
    static bool Conta(const std::string& metodo, HRESULT* hr) {
        {
            // The lock covers only the counting, and the script is read after it is released. The
            // temporary stream closes at the end of its statement, so the line has been handed to
            // the file before the method answers.
            std::lock_guard trava(g_mutex);
            ++g_chamadas[metodo];
            std::ofstream(ZtRoot() + "caixa_falso_chamadas.txt", std::ios::app) << metodo << "\n";
        }
        const Roteiro r = LeRoteiro();
        const auto it = r.falhas.find(metodo);
        // With no entry *hr stays as the caller set it, which is how Simples keeps its default. A
        // scripted 0 also counts as an answer: the method returns S_OK at once and fills no
        // output.
        if (it == r.falhas.end()) return false;
        *hr = it->second;
        return true;
    }
    static HRESULT Simples(const std::string& metodo, HRESULT padrao = E_NOTIMPL) {
        HRESULT hr = padrao;
        Conta(metodo, &hr);
        return hr;
    }
    static tagREG_JQ_CX_CCPS Cupom(const CupomFalso& c) {
        // Fields the script does not carry stay zero. Both dates take the script's single date.
        tagREG_JQ_CX_CCPS r{};
        r.iDataMovimento = c.dma;
        r.iDataEmissao = c.dma;
        r.iPonteiroECF = c.ecf;
        r.lNumeroCupom = c.coo;
        r.vValorTotal = c.total;
        // Keeps the low 8 bits, so an origin of 259 in the script would arrive as 3.
        r.cOrigem = static_cast<uint8_t>(c.origem);
        return r;
    }

    std::string m_empresa;
};

}  // namespace

void RegistraCaixaFalso() { ZtComRegistraClasse<IZTJQ_Caixa, CCaixaFalso>(CLSID_ZTJQ_Caixa); }

int ChamadasCaixaFalso(const std::string& metodo) {
    std::lock_guard trava(g_mutex);
    // Uses find because the [] operator would add an entry for a name never called.
    const auto it = g_chamadas.find(metodo);
    return it == g_chamadas.end() ? 0 : it->second;
}

void ZeraChamadasCaixaFalso() {
    std::lock_guard trava(g_mutex);
    // Clears only this process's counters; the lines already in the calls file remain.
    g_chamadas.clear();
}

ZtServidorInfo InfoCaixaFalso() {
    ZtServidorInfo info;
    info.projeto = "BOLVAR";
    info.classe = "ZTJQ_Caixa";
    info.interfaceNome = "IZTJQ_Caixa";
    info.clsid = CLSID_ZTJQ_Caixa;
    info.iid = IID_IZTJQ_Caixa;
    info.libid = LIBID_BOLVARLib;
    info.appid = APPID_BOLVAR;
    // Passed as a callback so that the registration fills the class table of the process that runs
    // it.
    info.registraClasses = [] { RegistraCaixaFalso(); };
    return info;
}

std::string ProgramaCaixaFalso() { return ZtBinDir() + "zt_caixa_falso_servidor"; }
