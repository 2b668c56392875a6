/*
 * Lets the sales screen's logic run with no window, printer or payment terminal. The logic calls
 * the three fakes through their interfaces; they answer from public fields the test sets
 * beforehand and store what they are told for it to check afterwards. The fixture at the end joins
 * them to one application record and one logic object, after pointing the registry at the message
 * texts. Failures are scripted by counters or flags on the fakes.
 */
#pragma once
// Fakes of the sales screen's surroundings for tests: form 101 as maps by
// control number, a printer that answers as told, and neighbours that
// record every call.
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/VendaroDados.h"

// The message texts of the source tree installed in the test's ZT_ROOT.
inline void InstalaMensagensTeste(const std::string& raiz) {
    // The folder name is appended as is, so `raiz` must end with a separator.
    const std::string pasta = raiz + "Mensagens/";
    std::filesystem::create_directories(pasta);
    // Overwriting lets the texts be installed again in a root that already has them; without it
    // the second copy would throw.
    std::filesystem::copy_file(ZtSourceDir() + "data/Mensagens/ZTJQMens.txt", pasta + "ZTJQMens.txt",
                               std::filesystem::copy_options::overwrite_existing);
    HKEY chave = nullptr;
    // If the key cannot be created the function returns quietly, leaving the file copied but no
    // registry value that names its folder.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &chave,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(chave, "Mensagens", 0, REG_SZ, reinterpret_cast<const BYTE*>(pasta.data()),
                   static_cast<DWORD>(pasta.size()));
    RegCloseKey(chave);
}

class CTelaFormularioFalsa : public ITelaFormulario101 {
public:
    std::map<int, std::string> textos;
    std::map<int, bool> habilitados;
    std::map<int, bool> visiveis;
    std::map<int, bool> marcados;
    std::map<int, int64_t> valores;
    std::set<int> ilegiveis;   // value fields whose text does not read as a value
    std::map<int, int> casas;
    std::vector<int> focos;
    bool percentual = false;
    std::vector<std::string> lista;
    int fonteAltura = 0, fonteLargura = 0, larguraColuna = 0;
    std::map<int, std::vector<std::string>> arquivos;
    std::map<int, std::string> empresas;
    // Keyed by control and name together, so one search control can hold several named values.
    std::map<std::pair<int, std::string>, int32_t> valoresBusca;
    std::map<int, int32_t> posicoes;
    std::map<int, bool> f6;
    tagREG_FITLRO_JQ_APLPS filtro{};
    // Only the calls that set a search's company and files are logged here, which lets a test
    // check their order; the other setters leave just their last value.
    std::vector<std::string> chamadas;

    void SetTexto(int c, const std::string& t) override { textos[c] = t; }
    std::string GetTexto(int c) override { return textos[c]; }
    void Habilita(int c, bool h) override { habilitados[c] = h; }
    void Mostra(int c, bool m) override { visiveis[c] = m; }
    void Foca(int c) override { focos.push_back(c); }
    bool Marcado(int c) override { return marcados[c]; }
    void Marca(int c, bool m) override { marcados[c] = m; }
    void SetValor(int c, int64_t v, int n) override {
        valores[c] = v;
        casas[c] = n;
    }
    int64_t GetValor(int c) override { return valores[c]; }
    // A field never given a value reports two decimal places, and asking does not create an entry.
    int GetCasas(int c) override { return casas.count(c) ? casas[c] : 2; }
    // Fields read as valid unless the test lists their number in `ilegiveis`.
    bool ValorLegivel(int c) override { return !ilegiveis.count(c); }
    void SetModoDesconto(bool p) override { percentual = p; }
    bool EmModoPercentual() override { return percentual; }
    void AdicionaLinhaLista(const std::string& t) override { lista.push_back(t); }
    void LimpaLista() override { lista.clear(); }
    void SetFonteFita(int a, int l) override {
        fonteAltura = a;
        fonteLargura = l;
    }
    void SetLarguraColunaFita(int l) override { larguraColuna = l; }
    void SetEmpresaBusca(int c, const std::string& e, int32_t u, int32_t s) override {
        empresas[c] = e + "/" + std::to_string(u) + "/" + std::to_string(s);
        chamadas.push_back("empresa " + std::to_string(c));
    }
    void SetArquivosBusca(int c, const std::vector<std::string>& a) override {
        arquivos[c] = a;
        chamadas.push_back("arquivos " + std::to_string(c));
    }
    void SetValorBusca(int c, const std::string& n, int32_t v) override { valoresBusca[{c, n}] = v; }
    void SetPosicaoBusca(int c, int32_t p) override { posicoes[c] = p; }
    void SetFiltroPreVenda(const tagREG_FITLRO_JQ_APLPS& f) override { filtro = f; }
    void SetUtilizarF6(int c, bool u) override { f6[c] = u; }
};

class CImpressoraTelaFalsa : public CImpressoraTela {
public:
    // With 2 here, the first two questions return false and leave the caller's flag untouched; the
    // third succeeds and reports `aberto`.
    int falhasPergunta = 0;          // TemCupomAberto fails this many times
    bool aberto = false;
    std::string numero = "000000";
    std::string ccf = "000000";
    std::string serie = "BESIM000001";   // the simulated printer's (DiaFiscalTeste)
    int64_t subtotal = 0;
    WORD movimento = 0;
    bool movimentoFalha = false;
    bool trunca = false;
    std::string ultimaZ;
    bool ultimaZFalha = false;
    WORD dataReducao = 0;
    WORD dataImpressora = 0;

    bool TemCupomAberto(bool* a) override {
        if (falhasPergunta > 0) {
            --falhasPergunta;
            return false;
        }
        *a = aberto;
        return true;
    }
    bool NumeroCupom(char* n) override {
        // Writes at most seven characters and the terminator, so the caller's buffer needs 8
        // bytes; a longer number is cut.
        std::snprintf(n, 8, "%s", numero.c_str());
        return true;
    }
    bool ContadorCupomFiscal(char* c) override {
        std::snprintf(c, 8, "%s", ccf.c_str());
        return true;
    }
    bool NumeroSerie(std::string* s) override {
        *s = serie;
        return true;
    }
    bool SubTotal(CY& s) override {
        s.int64 = subtotal;
        return true;
    }
    bool DataMovimento(WORD& d) override {
        // The date is stored even when the call is told to fail, so a caller that ignores the
        // result still sees `movimento`.
        d = movimento;
        return !movimentoFalha;
    }
    bool VerificaTruncamento(bool& t) override {
        t = trunca;
        return true;
    }
    bool DataUltimaReducaoZ(char* d) override {
        // The buffer must hold 32 bytes, and it is filled whether or not the call then reports
        // failure.
        std::snprintf(d, 32, "%s", ultimaZ.c_str());
        return !ultimaZFalha;
    }
    bool DataHoraReducao(WORD& d, int32_t& h) override {
        d = dataReducao;
        // The time is fixed at zero; only the date can be chosen by the test.
        h = 0;
        return true;
    }
    bool DataHoraImpressora(WORD& d, DWORD& h) override {
        d = dataImpressora;
        h = 0;
        return true;
    }
};

class CVizinhosFalsos : public IVendaroVizinhos {
public:
    std::vector<std::string> chamadas;
    // Number of pending-TEF checks that fail before one succeeds; each failure uses one up, and
    // every check is logged either way.
    int falhasTEF = 0;
    bool cancelamentoOk = true;
    size_t itensNoCancelamento = 0;
    std::string md5 = "d41d8cd98f00b204e9800998ecf8427e";

    bool VerificaTEFPendente() override {
        chamadas.push_back("VerificaTEFPendente");
        if (falhasTEF > 0) {
            --falhasTEF;
            return false;
        }
        return true;
    }
    bool CancelaCupomFiscal(CVendaroFormViewLogica& tela) override {
        chamadas.push_back("CancelaCupomFiscal");
        // The item count is taken during the call, since the logic may change the sale once the
        // cancellation returns.
        itensNoCancelamento = tela.Venda().itens.size();
        return cancelamentoOk;
    }
    void OnFinalizaResumido(CVendaroFormViewLogica&) override { chamadas.push_back("OnFinalizaResumido"); }
    void OnPainelControle(CVendaroFormViewLogica&) override { chamadas.push_back("OnPainelControle"); }
    bool TemNuvrel() override { return false; }
    void InicializaNuvrel(const std::string&, uint16_t, int32_t) override {}
    void Rastro(const std::string& l) override { chamadas.push_back("Rastro " + l); }
    std::string GetMD5ListaProgramas() override { return md5; }
    // The central database's users stand in for these screens' company,
    // which has no central session; false: the local copy.
    bool usuariosDaBaseCentral = true;
    std::string CarregaUsuarios(const REG_DPL_CONTROLE&) override {
        // An empty text means the users came from the central database; otherwise the notice about
        // the local copy is returned.
        return usuariosDaBaseCentral ? std::string() : std::string(kAvisoUsuariosCopiaLocal);
    }
    // TEF bill payment and the TEF administrative functions.
    bool RecebimentoContasTEF(CVendaroFormViewLogica&) override {
        chamadas.push_back("RecebimentoContasTEF");
        return true;
    }
    void OnMenuFuncoesAdministrativasTEF(CVendaroFormViewLogica&) override {
        chamadas.push_back("OnMenuFuncoesAdministrativasTEF");
    }
    // ---- Promissory note reprint (queries and documents).
    bool ImprimeNotaPromissoria(CVendaroFormViewLogica&, WORD ecf, WORD dia, int32_t coo) override {
        // The arguments go into the log entry in order: ECF 1, day 200 and COO 35 give
        // "ImprimeNotaPromissoria 1 200 35".
        chamadas.push_back("ImprimeNotaPromissoria " + std::to_string(ecf) + " " + std::to_string(dia) + " " +
                           std::to_string(coo));
        return true;
    }
};

// The sales screen's logic over the fakes above, for company "LOJA1", with
// the source tree's message texts and every message box recorded.
class LogicaTelaFalsaTeste : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        InstalaMensagensTeste(m_root.path());
        // The code is written straight into the control record; the fixture does not open the
        // company.
        std::strcpy(m_app.GetControle().cCodigoEmpresa, "LOJA1");
    }
    // The registry key is process-wide state, so it is cleared to keep it from reaching the next
    // test.
    void TearDown() override { AfxSetRegistryKey(nullptr); }

    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    // Takes the recorder declared just above, so that member must stay first.
    ScopedMessageBoxBackend m_escopo{m_caixas};
    CZTAppInfo m_app;
    CTelaFormularioFalsa m_tela;
    CVizinhosFalsos m_vizinhos;
    CImpressoraTelaFalsa m_impressora;
    // Declared last because it is built from the four members above and, destroyed in reverse
    // order, goes before them. It is constructed before SetUp runs, so its constructor cannot
    // count on the message texts or the company code.
    CVendaroFormViewLogica m_logica{m_tela, m_vizinhos, m_impressora, m_app};
};
