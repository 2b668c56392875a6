/*
 * Moves the fiscal printer, TEF and scale settings between plain display texts and two stores:
 * registry values and the makers' INI files in the installation folder. Loads turn stored switches
 * into the words shown, and saves turn them back. The multi-value saves carry on after a failed
 * write and gather the failures in one result, so a false return can mean a partly stored page.
 * The stored or given model, through PaginaDaMarca, decides which maker's store holds the printer
 * port. No values are cached here, so each load reads the stores again.
 */
#include "printer/config/ConfigImpTEFDados.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/CapacidadeKg.h"
#include "foundation/text/Texto.h"
#include "platform/win/IniFile.h"
#include "platform/win/MessageBox.h"
#include "printer/core/Lumeta.h"
#include "platform/win/Registry.h"
#include "printer/config/ModelosImpressora.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Impressora.h"
#include "printer/core/ImpressoraInstalada.h"
#include "printer/core/Lumeta.h"

namespace {

// System modal gives the box the topmost style, so an error does not stay hidden behind a
// full-screen window.
constexpr UINT kEstiloErro = MB_OK | MB_ICONERROR | MB_SYSTEMMODAL;

void MostraErro(const char* texto) { MessageBoxA(nullptr, texto, "Erro", kEstiloErro); }

// A write into a maker's file; without an installation folder there is no file to write.
bool GravaIni(const std::string& arquivo, const char* secao, const char* chave, const std::string& valor) {
    if (arquivo.empty()) return false;
    return WritePrivateProfileStringA(secao, chave, valor.c_str(), arquivo.c_str()) != FALSE;
}

std::string LeIni(const std::string& arquivo, const char* secao, const char* chave) {
    if (arquivo.empty()) return "";
    // With an empty default, a missing file, section or key reads the same as an empty value. The
    // buffer holds 259 characters and the terminator; a longer value comes back cut.
    char valor[260] = {};
    GetPrivateProfileStringA(secao, chave, "", valor, sizeof valor, arquivo.c_str());
    return valor;
}

// Where a maker's library reads the folder of the files it writes (the
// reading and fiscal-memory files, the journal downloads, its return file).
struct SPastaFabricante {
    const char* arquivo;
    const char* secao;
    const char* chave;
};
constexpr SPastaFabricante kPastaBematech{kArquivoBematech, "Sistema", "Path"};
constexpr SPastaFabricante kPastaElgin{kArquivoElgin, "Sistema", "Path"};
constexpr SPastaFabricante kPastaSweda{kArquivoSweda, "SWEDA", "DIRETORIO"};

// Writes the installation's files folder into the maker's settings file when
// the file names none; a folder named there is kept.
bool GravaPastaFabricante(const SPastaFabricante& f) {
    const std::string arquivo = CaminhoArquivoFornecedor(f.arquivo);
    if (arquivo.empty()) return false;
    // A folder already named counts as success without a write, so repeated saves keep a folder
    // chosen elsewhere.
    if (!TextoAparado(LeIni(arquivo, f.secao, f.chave)).empty()) return true;
    std::string pasta = ConcatenaCaminho(PegaDiretorioInstalacao(kModuloFrenteCaixa), kPastaArquivosFabricantes);
    // Only inside an installation folder that exists.
    std::error_code ec;
    // Makes one level only, so a missing parent sets ec instead of being created. For a folder
    // that already exists the call returns false with no error, which is why ec and is_directory
    // are tested and not the return value.
    std::filesystem::create_directory(pasta, ec);
    if (ec || !std::filesystem::is_directory(pasta, ec)) return false;
    // The is_directory test above has ruled out an empty path, so back() is valid. The folder is
    // stored with a closing slash, as in ".../ArquivosECF/".
    if (pasta.back() != '/') pasta += '/';
    return GravaIni(arquivo, f.secao, f.chave, pasta);
}

std::string LeAplicativo(const char* nome, const char* padrao) {
    return LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveAplicativo, nome, padrao);
}

}  // namespace

// The comparison is exact, so a missing value loads as "Ligado" and is stored as "1" by the next
// save of that text.
std::string TextoInterruptor(const std::string& gravado) { return gravado == "0" ? kDesligado : kLigado; }

std::string ValorInterruptor(const std::string& texto) {
    // Both sides are folded so that case does not matter. An empty text, a list without selection,
    // gives "0", the opposite of what TextoInterruptor makes of an empty stored value.
    return RegFoldName(texto) == RegFoldName(kLigado) ? "1" : "0";
}

std::string CaminhoArquivoFornecedor(const char* nome) {
    const std::string pasta = PegaDiretorioInstalacao(kModuloFrenteCaixa);
    // The empty result is the signal that LeIni and GravaIni test before touching a file; a bare
    // file name would pass that test and be used without the installation folder.
    return pasta.empty() ? std::string() : ConcatenaCaminho(pasta, nome);
}

DadosAplicativo LeDadosAplicativo() {
    DadosAplicativo d;
    d.numeroAplicativo = LeAplicativo("NumeroAplicativo", "");
    d.cnpj = PegaCNPJAplicativo();
    d.im = LeAplicativo("IM", "");
    d.razaoSocial = LeAplicativo("RazaoSocial", "ZT Rezoruvi");
    d.nomeAplicativo = LeAplicativo("NomeAplicativo", "vendaro");
    d.versao = PegaVersaoAplicativo();
    d.linha1 = LeAplicativo("Linha1", "Tovra ECF");
    d.mensagemDaruma = LeAplicativo("AplMensagem1", "");
    // Needs d.versao, so it must follow that read. With version "2.5" the text is "Tovra ECF 2.5 -
    // ERP Tovra 2.5"; a stored AplMensagem1 that is empty gets this text too.
    if (d.mensagemDaruma.empty()) d.mensagemDaruma = "Tovra ECF " + d.versao + " - ERP Tovra " + d.versao;
    return d;
}

std::vector<std::string> PortasSeriais() {
    std::vector<std::string> portas;
    CAcessaRegistry().OnVerificaPortasCOM(&portas);
    return portas;
}

std::vector<std::string> PortasBalanca() {
    std::vector<std::string> portas = PortasSeriais();
    // Added at the end so that the real ports keep the indexes they have in PortasSeriais.
    portas.push_back(kNenhumaPorta);
    return portas;
}

std::vector<std::string> ModelosBalanca() { return {"Filizola BP", "Filizola MF"}; }

std::vector<std::string> OpcoesInterruptor() { return {kDesligado, kLigado}; }

std::string CarregaModelo() {
    std::string modelo;
    CAcessaRegistry().GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", &modelo);
    return modelo;
}

bool SalvaImpressora(const std::string& modelo) {
    if (modelo.empty()) return false;
    // For Bematech the model also sets a value in the maker's own file: a name containing "TH"
    // gives "1", any other Bematech name "0". Both searches are case-sensitive.
    if (modelo.find("Bematech") != std::string::npos)
        GravaIni(CaminhoArquivoFornecedor(kArquivoBematech), "MFD", "Impressora",
                 modelo.find("TH") != std::string::npos ? "1" : "0");
    if (GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", modelo) != ERROR_SUCCESS) {
        MostraErro("Não foi possível gravar o Modelo da Impressora Fiscal no Registry");
        return false;
    }
    // Cheque is derived from the model, so it is written only after Modelo was stored; a failed
    // Modelo write leaves the old Cheque in place.
    return GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Cheque", ChequeDoModelo(modelo)) ==
           ERROR_SUCCESS;
}

bool CarregaTEF(PastasTEF& p) {
    CAcessaRegistry registro;
    // Reads the eight folders straight into p. It is a lambda because the same read runs again
    // after the defaults are written.
    auto le = [&] {
        return registro.GetDirTEFRegistry(kSubchaveDiretoriosTEF, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6],
                                          &p[7]);
    };
    if (le()) return true;
    // Only the values that cannot be read (missing, empty or too long) take
    // their default: the folders that can are kept as they were stored.
    const std::string chave = std::string(kChaveTEF) + kSubchaveDiretoriosTEF + "\\";
    // The index i ties together the value name, its default folder and the element of p, so the
    // three lists must keep the same order.
    for (size_t i = 0; i < p.size(); ++i) {
        std::string valor;
        if (registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, chave, NomesPastasTEF()[i], &valor) && !valor.empty())
            continue;
        registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, chave, NomesPastasTEF()[i], PastaTEFLocal(PastasTEFPadrao()[i]));
    }
    // The write results above are not tested; this second read decides the outcome and refreshes p
    // with the defaults just stored.
    return le();
}

// Request and response alternate, so even indexes are request folders and odd ones response
// folders. VerificaPastasTEF quotes these texts in its reasons.
const std::array<const char*, 8> kCamposTEF = {
    "Visa - American Express - RedeCard: Requisição",
    "Visa - American Express - RedeCard: Resposta",
    "PayGo: Requisição",
    "PayGo: Resposta",
    "TecBan (Tecnologia Bancária) - BanriCompras: Requisição",
    "TecBan (Tecnologia Bancária) - BanriCompras: Resposta",
    "HiperCard: Requisição",
    "HiperCard: Resposta",
};

// Returns -1 both for all empty and for all usable, while 0 is a failure of the first field, so
// callers must test for a negative result. For example, with only p[3] empty it returns 3 and
// names "PayGo: Resposta", after the folders of indexes 0 to 2 were already created if they did
// not exist.
int VerificaPastasTEF(const PastasTEF& p, std::string* motivo) {
    bool vazias = true;
    for (const std::string& pasta : p) vazias = vazias && pasta.empty();
    if (vazias) return -1;
    // The outcome is judged by whether a folder stands there afterwards, so one that already
    // existed passes like one just created.
    const auto criada = [](const std::string& pasta) {
        std::error_code ec;
        std::filesystem::create_directories(pasta, ec);
        return std::filesystem::is_directory(pasta, ec);
    };
    for (size_t i = 0; i < p.size(); ++i) {
        const std::string campo = std::string("A pasta TEF \"") + kCamposTEF[i] + "\" ";
        std::string erro;
        // The cheap tests come first, so no folder is created for a text that is empty or too
        // long. The length is measured on the text as typed, whereas the creation uses the path
        // from PastaTEFLocal.
        if (p[i].empty())
            erro = campo + "está vazia: preencha-a, ou esvazie todas para usar as pastas padrão.";
        else if (p[i].size() > 259)
            erro = campo + "tem mais de 259 caracteres.";
        else if (!criada(PastaTEFLocal(p[i])))
            erro = campo + "não existe e não pode ser criada.";
        if (erro.empty()) continue;
        if (motivo) *motivo = erro;
        return static_cast<int>(i);
    }
    return -1;
}

void SalvaTEF(const PastasTEF& p) {
    CAcessaRegistry().SetDirTEFRegistry(kSubchaveDiretoriosTEF, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], false);
}

std::string CapacidadePadraoBalanca(const std::string& modelo) {
    // "Filizola BP" gives "15" and "Filizola MF" gives "30"; an empty or unknown model also falls
    // to "30".
    return modelo.find("BP") != std::string::npos ? "15" : "30";
}

void CarregaBalanca(std::string& porta, std::string& modelo, std::string& capacidade) {
    CAcessaRegistry registro;
    registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveBalanca, "Porta", &porta);
    registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveBalanca, "Modelo", &modelo);
    registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveBalanca, "Capacidade", &capacidade);
}

// The three items are independent: a failure shows its message and the next item is still tried,
// so false does not mean that nothing was stored.
bool SalvaBalanca(const std::string& porta, const std::string& modelo, const std::string& capacidade) {
    CAcessaRegistry registro;
    bool ok = true;
    if (!registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveBalanca, "Porta", porta)) {
        MostraErro("Não foi possível gravar as alterações do item Porta da Balança");
        ok = false;
    }
    if (!registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveBalanca, "Modelo", modelo)) {
        MostraErro("Não foi possível gravar as alterações do item Modelo da Balança");
        ok = false;
    }
    // Read as the till reads it: a text it could not read is never stored.
    const int64_t kg = LeCapacidadeKg(capacidade);
    // Zero means no capacity was given, a negative result a text that is refused, and a positive
    // one lets the text be stored as typed rather than as the parsed number. The deletion's result
    // is not looked at, so removing a value that was never set does not fail the save.
    if (kg == 0) {
        // None set: the model's default applies.
        ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveBalanca, "Capacidade");
    } else if (kg < 0) {
        MostraErro("A Capacidade da Balança deve ser um peso em kg maior que zero");
        ok = false;
    } else if (!registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveBalanca, "Capacidade", capacidade)) {
        MostraErro("Não foi possível gravar as alterações do item Capacidade da Balança");
        ok = false;
    }
    return ok;
}

CamposBematech CarregaBematech() {
    const std::string arquivo = CaminhoArquivoFornecedor(kArquivoBematech);
    // With no file to read, the port is empty and the three switches show "Ligado".
    CamposBematech c;
    c.porta = LeIni(arquivo, "Sistema", "Porta");
    c.modoGaveta = TextoInterruptor(LeIni(arquivo, "Sistema", "ModoGaveta"));
    c.log = TextoInterruptor(LeIni(arquivo, "Sistema", "Log"));
    c.logDiario = TextoInterruptor(LeIni(arquivo, "Sistema", "LogDiario"));
    return c;
}

bool SalvaBematech(const CamposBematech& c) {
    const std::string arquivo = CaminhoArquivoFornecedor(kArquivoBematech);
    // An empty port ends the save before any write and without a message, leaving this page's
    // stored values as they were.
    if (c.porta.empty()) return false;
    bool ok = true;
    // valor is a std::string because ValorInterruptor returns a temporary; a pointer into it would
    // dangle before the loop below runs.
    const struct {
        const char* chave;
        std::string valor;
        const char* erro;
    } sistema[] = {
        {"Porta", c.porta, "Não foi possível gravar as alterações do item Porta da Impressora"},
        {"ModoGaveta", ValorInterruptor(c.modoGaveta), "Não foi possível gravar as alterações do item Modo Gaveta"},
        {"Log", ValorInterruptor(c.log), "Não foi possível gravar as alterações do item Log"},
        {"LogDiario", ValorInterruptor(c.logDiario), "Não foi possível gravar as alterações do item Log Diário"},
    };
    for (const auto& e : sistema)
        if (!GravaIni(arquivo, "Sistema", e.chave, e.valor)) {
            MostraErro(e.erro);
            ok = false;
        }

    // Runs even after a failed write above. A failure here, or in the software house entries
    // below, lowers the result without showing a box.
    if (!GravaPastaFabricante(kPastaBematech)) ok = false;

    const DadosAplicativo d = LeDadosAplicativo();
    // These entries come from the installation settings and not from the page, so they are
    // rewritten on each save. Empty values are written too, and IE is always stored empty.
    const std::pair<const char*, std::string> casaSoftware[] = {
        {"NumeroAplicativo", d.numeroAplicativo}, {"CNPJ", d.cnpj}, {"IE", ""}, {"IM", d.im},
        {"RazaoSocial", d.razaoSocial}, {"NomeAplicativo", d.nomeAplicativo}, {"Versao", d.versao},
        {"Linha1", d.linha1},
    };
    for (const auto& [chave, valor] : casaSoftware)
        if (!GravaIni(arquivo, "SoftwareHouse", chave, valor)) ok = false;
    return ok;
}

// Works from the stored model, not from one still being edited in a dialog. No model, or a brand
// outside the three cases, gives an empty text.
std::string PortaImpressoraConfigurada() {
    const std::string modelo = CarregaModelo();
    if (modelo.empty()) return {};
    switch (PaginaDaMarca(modelo)) {
    case kPaginaBematech: return CarregaBematech().porta;
    case kPaginaDaruma: return CarregaDaruma().porta;
    case kPaginaElgin: return CarregaElgin().porta;
    default: return {};
    }
}

CamposDaruma CarregaDaruma() {
    CAcessaRegistry registro;
    CamposDaruma c;
    std::string valor;
    // The port lives under the name the maker's framework reads it by.
    if (registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDaruma, "PortaSerial", &valor)) c.porta = valor;
    // A value that cannot be read leaves the field empty instead of passing through
    // TextoInterruptor, which would turn it into "Ligado". The test also keeps the text of the
    // previous read in valor from being taken for this one. Saving such an empty field stores "0".
    if (registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDaruma, "ModoGaveta", &valor))
        c.modoGaveta = TextoInterruptor(valor);
    if (registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDaruma, "Log", &valor)) c.log = TextoInterruptor(valor);
    return c;
}

bool SalvaDaruma(const CamposDaruma& c) {
    CAcessaRegistry registro;
    bool ok = true;
    // A null erro makes the failure silent, but it still turns the overall result false.
    auto grava = [&](const char* nome, const std::string& valor, const char* erro) {
        if (registro.SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDaruma, nome, valor)) return;
        if (erro) MostraErro(erro);
        ok = false;
    };
    // Unlike in the Bematech and Elgin saves, an empty port only skips this value: the stored port
    // stays and the other settings are still written.
    if (!c.porta.empty()) grava("PortaSerial", c.porta, "Não foi possível gravar as alterações do item Porta");
    grava("ModoGaveta", ValorInterruptor(c.modoGaveta), "Não foi possível gravar as alterações do item Modo Gaveta");
    grava("Log", ValorInterruptor(c.log), "Não foi possível gravar as alterações do item Log");
    grava("ZAutomatica", "0", nullptr);
    grava("XAutomatica", "0", nullptr);
    grava("AplMensagem1", LeDadosAplicativo().mensagemDaruma, nullptr);
    grava("AplMensagem2", " ", nullptr);
    // These names have no field on the page: each save forces them to "0" and overwrites whatever
    // was set by other means.
    for (const char* nome : {"BeepNoStartUp", "BuscarPorta", "BuzzerCF", "BuzzerCNF", "BuzzerCNFV", "BuzzerRG", "NFP",
                             "DataEntradaHorarioVerao", "DataSaidaHorarioVerao", "MFDArredondamentoAutomatico",
                             "MFDArredondaVendaItemQuantidade", "MFDArredondaVendaItemValor", "ControlaHorarioVerao"})
        grava(nome, "0", nullptr);
    return ok;
}

CamposElgin CarregaElgin() {
    const std::string arquivo = CaminhoArquivoFornecedor(kArquivoElgin);
    CamposElgin c;
    c.porta = LeIni(arquivo, "Sistema", "Porta");
    c.modoGaveta = TextoInterruptor(LeIni(arquivo, "Sistema", "MODOGAVETA"));
    return c;
}

bool SalvaElgin(const CamposElgin& c) {
    const std::string arquivo = CaminhoArquivoFornecedor(kArquivoElgin);
    // As for Bematech, no port means no write at all, the files folder included.
    if (c.porta.empty()) return false;
    bool ok = true;
    // Entries with a null erro fail without a message box but still count in the result.
    // ModeloImp, SANGRIA and SUPRIMENTO are fixed values, written whatever the page holds.
    const struct {
        const char* chave;
        std::string valor;
        const char* erro;
    } entradas[] = {
        {"Porta", c.porta, "Não foi possível gravar as alterações do item Porta da Impressora"},
        {"ModeloImp", "ELGIN_FIT", "Não foi possível gravar as alterações do Modelo da Impressora"},
        {"SANGRIA", "1", nullptr},
        {"SUPRIMENTO", "1", nullptr},
        {"MODOGAVETA", ValorInterruptor(c.modoGaveta), "Não foi possível gravar as alterações do item Modo Gaveta"},
    };
    for (const auto& e : entradas)
        if (!GravaIni(arquivo, "Sistema", e.chave, e.valor)) {
            if (e.erro) MostraErro(e.erro);
            ok = false;
        }
    // The folder call stands on the left of && so that it runs even when an entry above failed;
    // the other way round it would be skipped.
    return GravaPastaFabricante(kPastaElgin) && ok;
}

bool SalvaSweda() { return GravaPastaFabricante(kPastaSweda); }

bool GravaPastaArquivosFabricantes() {
    bool ok = true;
    // All three makers are tried whatever the configured model, and one whose file already names a
    // folder counts as done.
    for (const SPastaFabricante& f : {kPastaBematech, kPastaElgin, kPastaSweda})
        if (!GravaPastaFabricante(f)) ok = false;
    return ok;
}

// Stores just the model and the port, leaving the switches and other page settings untouched. The
// port is tested first so that an empty one cannot change the model alone; if the port write fails
// later, the new model is already stored.
bool GravaModeloPortaImpressora(const std::string& modelo, const std::string& porta) {
    if (porta.empty() || !SalvaImpressora(modelo)) return false;
    switch (PaginaDaMarca(modelo)) {
    case kPaginaBematech: return GravaIni(CaminhoArquivoFornecedor(kArquivoBematech), "Sistema", "Porta", porta);
    case kPaginaElgin: return GravaIni(CaminhoArquivoFornecedor(kArquivoElgin), "Sistema", "Porta", porta);
    case kPaginaDaruma: return CAcessaRegistry().SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDaruma, "PortaSerial", porta);
    // For other brands no port is written here, so storing the model is enough for success.
    default: return true;
    }
}

ConfiguracaoImpTEF CarregaConfiguracao() {
    ConfiguracaoImpTEF c;
    c.modelo = CarregaModelo();
    // Loading is not purely a read: this call writes default folders to the registry when some
    // cannot be read. Its result is dropped, so the dialog data is still returned when the folders
    // stay unreadable.
    CarregaTEF(c.tef);
    CarregaBalanca(c.portaBalanca, c.modeloBalanca, c.capacidadeBalanca);
    c.daruma = CarregaDaruma();
    c.bematech = CarregaBematech();
    c.elgin = CarregaElgin();
    return c;
}

// Saves the pages of all makers, not just that of the chosen model. An empty Bematech or Elgin
// port makes that page's save return early, so an unused maker costs no error box. No overall
// result is returned, and the failures seen by the operator are those for which a save shows its
// own message.
void SalvaConfiguracao(const ConfiguracaoImpTEF& c) {
    SalvaBalanca(c.portaBalanca, c.modeloBalanca, c.capacidadeBalanca);
    SalvaTEF(c.tef);
    SalvaImpressora(c.modelo);
    SalvaBematech(c.bematech);
    SalvaDaruma(c.daruma);
    SalvaSweda();
    SalvaElgin(c.elgin);
}
