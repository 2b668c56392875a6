// The sales screen's printer identification and binding, the COO log writer,
// the pending-closing check and the collection of the X reading's totals.
#include "pos/front/VendaroIdentificacao.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"
#include "contracts/bridge/RostalVinculoECF.h"
#include "foundation/dates/DMA.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "foundation/dates/Relogio.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/ContadoresCupons.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/quelmo/BibliotecaQuelmo.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"
#include "pos/store/PerguntaRepeticao.h"

namespace {

// A COO log entry the local file refused leaves a gap in the audit trail:
// its kind and COO go to the till's trace (the suite's trace library), so
// the gap shows.
void RastreiaLogCOOPerdido(const REG_DPL_LOGCOO& log) {
    char texto[128];
    std::snprintf(texto, sizeof texto, "Entrada do log COO perdida: tipo %d, COO %06u, ECF %d\n",
                  static_cast<int>(log.cTipoOperacao), static_cast<unsigned>(log.lCOO),
                  static_cast<int>(log.iPonteiroECF));
    CBibliotecaQuelmo::Processo().RastroTexto(texto);
}

// These are printf models or plain pieces. Formata fills up to two %s in the order given;
// kTextoECFDeOutroCaixa is the opening of a message to which ReservaECFDoCaixa adds the other
// till's name, kTextoUmaImpressoraPorCaixa and, where a release is possible,
// kTextoLiberaOutroCaixa.
constexpr const char* kTextoSerieIlegivel =
    "Erro de comunicação.\n\nNão foi possível determinar o número de série da Impressora Fiscal conectada.";
constexpr const char* kTextoSerieNaoCadastrada =
    "Erro de comunicação.\n\nA impressora fiscal com número serial Nº >%s< não está cadastrada no Tovra ECF.";
constexpr const char* kTextoEmulador =
    "A emissão de cupons fiscais com EMULADOR somente é permitida usando-se a base de dados de demonstração, "
    "fornecida pelo suporte técnico da ZT Rezoruvi.";
constexpr const char* kTextoOutraImpressora =
    "Identificação de impressora.\n\nA impressora fiscal conectada nesse computador não está sincronizada com a "
    "base local.\nPara utilizá-la nesse computador é necessário sincronizar a base de dados local com a base de "
    "dados central.";
constexpr const char* kTextoVincula =
    "Identificação de impressora.\n\nA impressora fiscal conectada nesse computador não está sincronizada para uso "
    "nessa base local.\nDeseja utilizar essa impressora nesse computador a partir deste momento?";
constexpr const char* kTextoECFDeOutroCaixa =
    "Identificação de impressora.\n\nA impressora fiscal com número serial Nº >%s< (ECF %s) já é usada por outro "
    "caixa da loja: ";
constexpr const char* kTextoUmaImpressoraPorCaixa =
    ".\n\nCada caixa usa a sua própria impressora fiscal: escolha outra em \"Arquivo > Configurar Impressora "
    "Fiscal...\" (Modelo).";
constexpr const char* kTextoLiberaOutroCaixa =
    "\n\nSe esse caixa foi substituído (outro computador, o sistema reinstalado) e não usa mais esta impressora, "
    "um usuário com o direito de configurar a impressora fiscal pode liberá-la para este caixa.\n\nLiberar a "
    "impressora desse outro caixa agora?";
constexpr const char* kTextoLiberacaoRecusada =
    "A impressora fiscal não foi liberada: é preciso um usuário com o direito de configurar a impressora fiscal.";
constexpr const char* kTextoConfereFalhou =
    "Não foi possível atualizar internamente as informações referentes à impressora fiscal.";
constexpr const char* kTextoPendente = "Fechamento do Dia Pendente\n\nData do Movimento Atual: %s\nData da Impressora:      %s";

bool SerieEmulador(const std::string& serie) {
    const std::string s = TextoAparado(serie);
    for (const char* emulador : {"EMULADOR", "999999999", "EPMM0400000000000001"})
        if (IguaisSemCaixa(s, emulador)) return true;
    return false;
}


// Keeps only the digits, so separators and padding do not matter: 000.123 gives 123. A text with
// no digit gives 0, the same as a counter that stands at 0.
uint32_t Contador(const char* texto) {
    const std::string digitos = SomenteDigitosStr(texto);
    return digitos.empty() ? 0u : static_cast<uint32_t>(std::strtoul(digitos.c_str(), nullptr, 10));
}

std::string Formata(const char* modelo, const std::string& a, const std::string& b = {}) {
    // Long enough for the model plus both arguments, as long as each appears at most once. A model
    // with one %s ignores b, which C allows for surplus arguments.
    std::vector<char> buffer(std::strlen(modelo) + a.size() + b.size() + 1);
    std::snprintf(buffer.data(), buffer.size(), modelo, a.c_str(), b.c_str());
    return buffer.data();
}

}  // namespace

int64_t ValorTotalImpressora(const char* texto) {
    // The printer may give digits alone, the last two being cents, or a text that already has its
    // comma, which goes on unchanged. 12345 becomes 123,45, in CY units 1234500; a lone 5 is
    // padded to 05 and becomes ,05. Null is treated as empty and ends as ,00.
    std::string t = texto ? texto : "";
    if (t.find(',') == std::string::npos) {
        if (t.size() < 2) t.insert(0, 2 - t.size(), '0');
        t.insert(t.size() - 2, ",");
    }
    return ConverteTextoParaCY(t).int64;
}

// ---------------------------------------------------------------- the document's ECF

bool CVendaroFormViewLogica::LeECFPorNumeroSerie(CZTAppInfo& appInfo, std::string& serie, REG_DPL_ECF& ecf) {
    // False means only that the serial could not be read. A serial with no ECF on file still
    // returns true, with ecf zeroed, and IdentificaImpressora tells that case by lPonteiroECF
    // being 0. Reading into lido keeps a failed lookup from leaving part of a record in ecf.
    serie.clear();
    ecf = REG_DPL_ECF{};
    if (!::NumeroSerieImpressora(&serie)) return false;
    CVendaroDados dados;
    REG_DPL_ECF lido{};
    if (dados.LeEmissorPorSerie(appInfo.GetCodigoEmpresa(), serie, &lido)) ecf = lido;
    return true;
}

bool CVendaroFormViewLogica::ConfereTruncamento(const REG_DPL_ECF& ecf) {
    // Takes the ECF's settings over into the control record, in memory only: saving is
    // RegistraVinculoImpressora's work. The fields change before the truncation query, so a false
    // return leaves them changed, and IdentificaImpressora puts its saved copy back when it was
    // making a new binding.
    REG_DPL_CONTROLE& c = m_appInfo.GetControle();
    // A maximum discount or a product price table of 0 means the ECF sets none, and the till keeps
    // its own. The other fields are copied whatever they hold.
    if (ecf.vDescontoMaximo > 0) {
        c.vDescontoMaximo = ecf.vDescontoMaximo;
        c.cTipoDescontoMaximo = 1;
    }
    c.vValor8 = ecf.vValor8;
    if (ecf.iTabPrecoProduto > 0) c.iTabPrecoProduto = ecf.iTabPrecoProduto;
    c.iMensagemCupom = ecf.iMensagemCupom;
    c.iPonteiroECF = static_cast<uint16_t>(ecf.lPonteiroECF);
    c.iFilial = ecf.iFilial;
    c.iCodigoNF = ecf.iCodigoNF;
    c.iOperacaoNFDentroUF = ecf.iOperacaoNFDentroUF;
    c.iOperacaoNFForaUF = ecf.iOperacaoNFForaUF;
    c.iValor68 = ecf.iValor144;
    // A serial here is what makes the till count as bound: IdentificaImpressora skips the binding
    // question once this field is not empty.
    CopiaParaCampo(c.cNumeroSerie, sizeof c.cNumeroSerie, TextoDoCampo(ecf.cNumeroSerie, 31));
    c.cMFD = ecf.cMFD;
    c.cVerificaGaveta = ecf.cVerificaGaveta;
    c.cModuloTEF = ecf.cModuloTEF;
    c.cFlag1470 = ecf.cFlag122;
    c.cFlag1471 = ecf.cFlag121;
    std::memcpy(c.cTexto16, ecf.cTexto16, sizeof c.cTexto16);
    c.cTestaConexao = ecf.cTestaConexao;
    c.cColetaLeituraX = ecf.cColetaLeituraX;
    c.cFlag1496 = ecf.cFlag180;
    c.lCodigo1498 = ecf.lCodigo156;
    m_venda.bloqueado = ecf.cBloqueado == 1;
    m_impressoraTrunca = false;
    bool trunca = false;
    const bool ok = m_impressora.VerificaTruncamento(trunca);
    if (ok) m_impressoraTrunca = trunca;
    return ok;
}

// ---------------------------------------------------------------- date window

std::string TextoDatasForaDaJanela(const std::string& dataImpressora) {
    // Empty text means both dates are usable, and ConfereJanelaDatas goes by that. Today comes
    // back as 0 from PegaDMAHoje when the computer's date lies outside the window, so the date
    // printed is taken from the system clock instead.
    const bool computador = PegaDMAHoje() == 0;
    const bool impressora = DataImpressoraAposJanela(dataImpressora);
    if (!computador && !impressora) return {};
    const SYSTEMTIME agora = GetCurrentTime_LocalTime();
    char hoje[32];
    std::snprintf(hoje, sizeof hoje, "%02u/%02u/%04u", unsigned{agora.wDay}, unsigned{agora.wMonth},
                  unsigned{agora.wYear});
    std::string texto =
        "As datas deste sistema vão de 01/01/1927 a 31/12/2026: nenhuma operação fiscal pode ser registrada "
        "fora desse período.\n\n";
    texto += std::string("Data do computador: ") + hoje + (computador ? " (fora do período)" : "") + "\n";
    if (!dataImpressora.empty())
        texto += "Data da impressora fiscal: " + DataImpressoraLegivel(dataImpressora) +
                 (impressora ? " (fora do período)" : "") + "\n";
    texto +=
        "\nSe a data estiver errada, acerte o relógio do computador ou da impressora. Se estiver certa, o "
        "movimento de 31/12/2026 ainda pode ser encerrado (Fechamento do Dia); depois procure o suporte "
        "técnico para atualizar o sistema.";
    return texto;
}

bool CVendaroFormViewLogica::ConfereJanelaDatas(bool fechaDiaForaDaJanela) {
    char data[32] = {}, hora[32] = {};
    // A printer that does not give its date yields an empty text, which drops its line from the
    // message; the computer's date is still judged.
    const std::string dataImpressora = ::DataHoraImpressora(data, hora) ? TextoAparado(TextoDoCampo(data, 10)) : "";
    const std::string texto = TextoDatasForaDaJanela(dataImpressora);
    if (texto.empty()) return true;
    // The day still open on the printer from inside the window may be closed
    // after midnight: its Z and Mapa Resumo carry that day.
    if (fechaDiaForaDaJanela) {
        // The exception needs a movement date that can be read and is not 0; without one the
        // message appears and the command is refused like any other.
        WORD movimento = 0;
        if (m_impressora.DataMovimento(movimento) && movimento != 0) return true;
    }
    MessageBoxA(nullptr, texto.c_str(), kLegendaDatasForaDaJanela, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return false;
}

// ---------------------------------------------------------------- identification

bool CVendaroFormViewLogica::IdentificaImpressora(bool permitirPendente, bool fechaDiaForaDaJanela) {
    // True means the connected printer is registered, in date and bound to this till in the
    // control record. The checks on the printer come first and leave that record as it is; a till
    // already bound then only refreshes its settings, and one not yet bound goes through the
    // question, the closing of earlier movements, the reservation and the saving. The flag is set
    // only where the operator declines to bind, so that a caller can tell that answer from a
    // failure.
    m_identificacaoRecusadaSemCaixa = false;
    if (!::VerificaImpressoraLigada()) {
        ZTMensagem(kMsgImpressoraNaoResponde);
        return false;
    }
    std::string serie;
    REG_DPL_ECF ecf{};
    if (!LeECFPorNumeroSerie(serie, ecf)) {
        MessageBoxA(nullptr, kTextoSerieIlegivel, kLegendaDuplano, MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
        return false;
    }
    if (ecf.lPonteiroECF == 0) {
        MessageBoxA(nullptr, Formata(kTextoSerieNaoCadastrada, serie).c_str(), kLegendaDuplano,
                    MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
        return false;
    }
    REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    // An emulator passes in two cases: with a client code of 0, or with the application's emulator
    // setting on.
    if (SerieEmulador(serie) && controle.lCodigoCliente != 0 && m_appInfo.GetEmulador() == 0) {
        MessageBoxA(nullptr, kTextoEmulador, "Tovra ECF - Emissão de Cupom Fiscal", MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
        return false;
    }
    if (!ConfereJanelaDatas(fechaDiaForaDaJanela)) return false;
    if (!VerificaFechamentoPendente(permitirPendente)) return false;

    // The serials are compared as trimmed text. With the same printer the ECF's settings are still
    // copied again, so a change in its registration takes effect at the next identification,
    // without a question and without writing the control file here.
    const std::string vinculada = TextoAparado(TextoDoCampo(controle.cNumeroSerie, sizeof controle.cNumeroSerie));
    if (!vinculada.empty()) {
        if (!IguaisSemCaixa(vinculada, serie)) {
            // A printer of another model, with an ECF of its own: the cause and the way to bind it.
            const std::string outroECF = TextoImpressoraDeOutroECF(m_appInfo, serie);
            const std::string texto =
                outroECF.empty() ? std::string(kTextoOutraImpressora) : "Identificação de impressora.\n\n" + outroECF;
            MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_SYSTEMMODAL | MB_ICONWARNING);
            return false;
        }
        if (!ConfereTruncamento(ecf)) {
            AfxMessageBox(kTextoConfereFalhou, MB_OK | MB_ICONWARNING);
            return false;
        }
        return true;
    }

    PontoMorte(morte::VinculoPergunta);
    if (MessageBoxA(nullptr, kTextoVincula, kLegendaDuplano, MB_YESNO | MB_SYSTEMMODAL | MB_ICONQUESTION) != IDYES) {
        m_identificacaoRecusadaSemCaixa = true;
        return false;
    }
    // Order matters: EncerraECFAnterior reads the earlier ECF from controle.iPonteiroECF, which
    // ConfereTruncamento overwrites a few lines down. The reservation is tried only once the
    // earlier movements are closed, so a failure there leaves the new ECF free for other tills.
    if (!EncerraECFAnterior(serie, ecf) || !ReservaECFDoCaixa(serie, ecf)) return false;
    // A binding whose settings could not be taken over is no binding: the
    // record goes back as it was, so the next command asks again.
    const REG_DPL_CONTROLE anterior = controle;
    // The blocked state lives in m_venda, outside the control record, so it needs a copy of its
    // own; each failure below must restore both.
    const bool bloqueadoAntes = m_venda.bloqueado;
    if (!ConfereTruncamento(ecf)) {
        controle = anterior;
        m_venda.bloqueado = bloqueadoAntes;
        AfxMessageBox(kTextoConfereFalhou, MB_OK | MB_ICONWARNING);
        return false;
    }
    std::string serieAnterior;
    // By now controle.iPonteiroECF is the new ECF, so this looks for another printer that used the
    // same number. A serial handed back tells RegistraVinculoImpressora that the last log entry is
    // that printer's, even when its movements have just been closed.
    if (!EncerraImpressoraAnterior(serie, &serieAnterior)) {
        controle = anterior;
        m_venda.bloqueado = bloqueadoAntes;
        return false;
    }
    m_tela.SetEnterComoTab(false);
    if (controle.cEnterComoTab == 1) m_tela.SetEnterComoTab(true);
    // False comes only from a refused write of the control file. With the bridge not loaded the
    // call returns true and the binding lives in memory alone.
    if (!RegistraVinculoImpressora(!serieAnterior.empty())) {
        // A binding the control file did not take is no binding: the record
        // goes back as the file holds it, and the next command asks again.
        controle = anterior;
        m_venda.bloqueado = bloqueadoAntes;
        const std::string texto = "Identificação de impressora.\n\nO arquivo de controle " +
                                  m_appInfo.GetNomeArquivoControle() +
                                  " não pôde ser gravado: a impressora fiscal conectada (série " + serie +
                                  ") não foi vinculada ao ECF " + std::to_string(ecf.lPonteiroECF) +
                                  ".\n\nVerifique o disco (espaço livre, permissões) e tente de novo.";
        MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
        return false;
    }
    return true;
}

bool CVendaroFormViewLogica::EncerraImpressoraAnterior(const std::string& serie, std::string* serieAnterior) {
    // Two sources can name an earlier printer of this ECF: the local COO log and the last entry in
    // the central database. The local one wins for the name; the central one is asked too, since
    // only its entry supplies the CCF passed on to the closing. If neither names another printer,
    // there is nothing to close and the binding goes on.
    serieAnterior->clear();
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    const int32_t numero = controle.iPonteiroECF;
    CVendaroDados dados;
    std::string motivo;
    const bool logLido = dados.OutraSerieNoLogCOO(empresa, numero, serie, serieAnterior);
    int32_t ccfAnterior = 0;
    const CBibliotecaRostal rostal;
    if (logLido && rostal.Carregada()) {
        // The central database's last entry for this ECF names the printer
        // it last knew there (an entry with no serial names none).
        const auto leUltimo = rostal.Entrada<RostalLogCOOEcfFn>("LeUltimoLogCOO");
        REG_DPL_LOGCOO ultimo{};
        if (leUltimo && leUltimo(empresa, controle.iUsuario, controle.lSessao, controle.iPonteiroECF, &ultimo)) {
            const std::string central = TextoAparado(TextoDoCampo(ultimo.cNumeroSerie));
            if (!central.empty() && central != serie) {
                if (serieAnterior->empty()) *serieAnterior = central;
                ccfAnterior = ultimo.lCCF;
            }
        }
    }
    if (logLido && serieAnterior->empty()) return true;
    // The chain tries the closing only when the log was read and the bridge is loaded, and leaves
    // through return true if it works. In the other cases motivo carries the reason into the
    // message, set here or by the closing call that receives it.
    if (!logLido)
        motivo = "o log de COO desta empresa não pode ser lido";
    else if (!rostal.Carregada())
        motivo = "a base central não está disponível";
    else if (dados.EncerraImpressoraAnterior(empresa, controle.iUsuario, controle.lSessao, numero, ccfAnterior, &motivo))
        return true;
    char texto[512];
    // The fixed part would be cut at 512 bytes if it were longer; the reason and the advice are
    // joined as std::string and have no such limit. The serial shows as ? when no earlier printer
    // was found, as may happen when the log cannot be read.
    std::snprintf(texto, sizeof texto,
                  "Identificação de impressora.\n\nO ECF %d era usado pela impressora fiscal de série %s; a "
                  "impressora conectada é a de série %s. Os movimentos da impressora anterior são enviados à base "
                  "central e encerrados antes que esta seja vinculada, e isso não foi possível: ",
                  static_cast<int>(numero), serieAnterior->empty() ? "?" : serieAnterior->c_str(), serie.c_str());
    const std::string completo = texto + motivo +
                                 ".\n\nA impressora não foi vinculada. Com a base central acessível, sincronize "
                                 "(Arquivo > Sincronizar) e tente de novo; se os movimentos não puderem ser "
                                 "enviados, contate seu canal.";
    MessageBoxA(nullptr, completo.c_str(), kLegendaDuplano, MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
    return false;
}

bool CVendaroFormViewLogica::EncerraECFAnterior(const std::string& serie, const REG_DPL_ECF& ecf) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const int32_t anterior = controle.iPonteiroECF;
    // Nothing to close when the till had no ECF, stored as 0, or when the printer belongs to the
    // ECF it already has; a second printer on the same ECF is EncerraImpressoraAnterior's case.
    if (anterior < 1 || anterior == static_cast<int32_t>(ecf.lPonteiroECF)) return true;
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    std::string motivo, serieAnterior;
    // The printer the earlier ECF's log names, for the operator.
    dados.OutraSerieNoLogCOO(empresa, anterior, serie, &serieAnterior);
    if (dados.EncerraECFAnterior(empresa, controle.iUsuario, controle.lSessao, &motivo)) return true;
    const std::string texto =
        "Identificação de impressora.\n\nEste caixa é o ECF " + std::to_string(anterior) + " (impressora fiscal" +
        (serieAnterior.empty() ? std::string() : " de série " + serieAnterior) +
        "); a impressora conectada (série " + serie + ") é a do ECF " + std::to_string(ecf.lPonteiroECF) +
        ". Os movimentos do ECF " + std::to_string(anterior) +
        " são enviados à base central e encerrados antes que a nova impressora seja vinculada, e isso não foi "
        "possível: " + motivo +
        ".\n\nA impressora não foi vinculada e nada foi perdido: os movimentos continuam nos arquivos deste "
        "caixa. Com a base central acessível, sincronize (Movimentos > Sincronizar Bases de Dados) ou inicie uma "
        "venda: a identificação pergunta de novo e os envia antes do vínculo. Se os movimentos não puderem ser "
        "enviados, contate seu canal.";
    MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
    return false;
}

std::function<std::string()>& NomeComputadorCaixa() {
    // Returned by reference, so a caller can replace the source of the name as a whole. The last
    // byte of the buffer is never offered to gethostname, so a name cut short still ends in a
    // zero. On failure the name is empty, and NomeDoCaixa writes ? for it.
    static std::function<std::string()> nome = [] {
        char computador[256] = {};
        if (::gethostname(computador, sizeof computador - 1) != 0) return std::string();
        return std::string(computador);
    };
    return nome;
}

namespace {

constexpr const char* kArquivoIdentificador = "identificador-caixa";
constexpr size_t kTamanhoIdentificador = 32;

bool IdentificadorValido(const std::string& texto) {
    // Accepts just what IdentificadorInstalacao writes: 32 lower-case hex digits. getline has
    // already taken the newline off, but a carriage return would stay and make it 33 characters,
    // which is refused.
    if (texto.size() != kTamanhoIdentificador) return false;
    for (char c : texto)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

bool IdentificadorInstalacao(std::string* identificador, std::string* erro) {
    // Gives the till a lasting identity kept in one file. A file that is there but cannot be read
    // or fails the check is an error, not a reason to make a new one: with a new identifier the
    // till would look like another till to the ECF reservations in the central database.
    const std::string caminho = ZtPath(kArquivoIdentificador);
    const auto danificado = [&](const std::string& porque) {
        *erro = "O arquivo " + caminho + ", que identifica esta instalação do caixa, " + porque +
                ".\n\nRestaure-o da cópia de segurança da instalação. Sem ele a impressora fiscal não é vinculada.";
        return false;
    };
    // The first round normally creates the file and the second reads it, so the identifier
    // returned is the one on disk, even if another process linked its own first.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        if (::access(caminho.c_str(), F_OK) == 0) {
            std::ifstream arquivo(caminho, std::ios::binary);
            std::string texto;
            if (!arquivo || !std::getline(arquivo, texto)) return danificado("não pode ser lido");
            if (!IdentificadorValido(texto)) return danificado("está danificado");
            *identificador = texto;
            return true;
        }
        // First use: written whole under a name of its own, then linked in
        // place; a till started at the same moment keeps the one linked first.
        unsigned char bytes[kTamanhoIdentificador / 2] = {};
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
            return danificado("não pôde ser criado (sem números aleatórios)");
        std::string novo;
        // Each byte gives two digits, high half first, so 16 bytes make the 32 characters
        // required: 0x3f becomes 3f.
        for (unsigned char b : bytes) {
            constexpr const char* kHex = "0123456789abcdef";
            novo += kHex[b >> 4];
            novo += kHex[b & 15];
        }
        novo += '\n';
        const std::string temporario = caminho + "." + std::to_string(::getpid());
        const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return danificado(std::string("não pôde ser criado: ") + std::strerror(errno));
        // The file gets its final name only after the whole text is written and flushed to disk,
        // so a crash cannot leave a half-written identifier under that name.
        const bool escrito = ::write(fd, novo.data(), novo.size()) == static_cast<ssize_t>(novo.size()) && ::fsync(fd) == 0;
        ::close(fd);
        // link, unlike rename, does not replace an existing file. EEXIST therefore means another
        // process was first, which is as good as success: the next round reads that one.
        const bool ligado = escrito && (::link(temporario.c_str(), caminho.c_str()) == 0 || errno == EEXIST);
        ::unlink(temporario.c_str());
        if (!ligado) return danificado("não pôde ser criado");
    }
    return danificado("não pode ser lido");
}

namespace {

// This till as the shop's other tills are told of it: its computer, its
// installation folder and, last, its installation's identifier, which alone
// tells it from another (the computer renamed, it is the same till).
bool NomeDoCaixa(std::string* nome, std::string* erro) {
    std::string identificador;
    if (!IdentificadorInstalacao(&identificador, erro)) return false;
    const std::string computador = NomeComputadorCaixa()();
    *nome = "computador " + (computador.empty() ? std::string("?") : computador) + ", instalação " + ZtPath("") +
            kMarcaIdentificadorCaixa + identificador;
    return true;
}

}  // namespace

bool CVendaroFormViewLogica::ReservaECFDoCaixa(const std::string& serie, const REG_DPL_ECF& ecf) {
    // False stops the binding before the control record is changed. A bridge without the
    // VinculaECFCaixa entry counts as reserved, like no bridge at all.
    const CBibliotecaRostal rostal;
    if (!rostal.Carregada()) return true;   // no bridge, no central database to share an ECF through
    const auto vincula = rostal.Entrada<RostalVinculaECFCaixaFn>("VinculaECFCaixa");
    bool reservado = true;
    if (vincula) {
        const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
        std::string eu, erro;
        if (!NomeDoCaixa(&eu, &erro)) {
            MessageBoxA(nullptr, erro.c_str(), kLegendaDuplano, MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
            return false;
        }
        const auto numero = static_cast<uint16_t>(ecf.lPonteiroECF);
        std::string outro;
        // The central database that cannot say leaves the binding to memory
        // only (its store needs that database too), so the next start binds,
        // and asks, again.
        reservado = vincula(m_appInfo.GetCodigoEmpresa(), controle.iUsuario, controle.lSessao, numero, eu, &outro) ||
                    outro.empty();
        if (!reservado) {
            // The till that holds it may be one replaced (another computer,
            // the system installed again): a user with the right to configure
            // the printer lets it go, that till's binding only, and this one
            // binds it.
            const auto libera = rostal.Entrada<RostalLiberaECFCaixaFn>("LiberaECFCaixa");
            const std::string texto = Formata(kTextoECFDeOutroCaixa, serie, std::to_string(ecf.lPonteiroECF)) +
                                      outro + kTextoUmaImpressoraPorCaixa + (libera ? kTextoLiberaOutroCaixa : "");
            // No is the preselected button, since Yes takes the ECF from another till. Where the
            // bridge offers no release there is only OK, whose answer is not IDYES, so the binding
            // stays refused.
            const UINT botoes = libera ? MB_YESNO | MB_DEFBUTTON2 : MB_OK;
            if (MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, botoes | MB_SYSTEMMODAL | MB_ICONERROR) == IDYES) {
                if (!VerificaPermissaoUsuario(kDireitoConfiguraImpressora)) {
                    MessageBoxA(nullptr, kTextoLiberacaoRecusada, kLegendaDuplano, MB_OK | MB_ICONWARNING);
                    return false;
                }
                // A copy, because the second vincula may write over outro. The release names the
                // till the operator was shown, and after it the reservation must really succeed:
                // here an empty outro is no longer enough.
                const std::string dono = outro;
                reservado = libera(m_appInfo.GetCodigoEmpresa(), controle.iUsuario, controle.lSessao, numero, dono) &&
                            vincula(m_appInfo.GetCodigoEmpresa(), controle.iUsuario, controle.lSessao, numero, eu,
                                    &outro);
            }
        }
    }
    return reservado;
}

bool CVendaroFormViewLogica::RegistraVinculoImpressora(bool outraImpressora) {
    // Two kinds of failure are kept apart. A control file that refuses the record returns false,
    // and the caller undoes the binding; trouble with the bridge's entries or the central log only
    // clears registrado, which keeps the binding and skips the printer reading at the end.
    bool registrado = true;
    {
        // The bridge is let go before the printer's figures are collected.
        const CBibliotecaRostal rostal;
        if (!rostal.Carregada()) return true;
        REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
        const std::string empresa = m_appInfo.GetCodigoEmpresa();
        CVendaroDados dados;

        auto buscaDados = rostal.Entrada<RostalBuscaDadosEmpFilFn>("BuscaDadosEmpFil");
        // The bridge fills a copy, so a failed call leaves the live record as it was.
        REG_DPL_CONTROLE preenchido = controle;
        if (buscaDados && buscaDados(empresa, controle.iUsuario, controle.lSessao, controle.iFilial, &preenchido)) {
            controle = preenchido;
            // Nothing of a binding the file does not hold is logged or
            // collected: the caller undoes it.
            if (!dados.GravaControle(controle)) return false;
            PontoMorte(morte::VinculoControleGravado);
        } else {
            registrado = false;
        }

        auto leUltimo = rostal.Entrada<RostalLogCOOEcfFn>("LeUltimoLogCOO");
        if (leUltimo) {
            REG_DPL_LOGCOO log{};
            if (!leUltimo(empresa, controle.iUsuario, controle.lSessao, controle.iPonteiroECF, &log)) {
                registrado = false;
            } else {
                auto grava = rostal.Entrada<RostalLogCOOEcfFn>("GravaLogCOO");
                if (!grava) {
                    registrado = false;
                } else {
                    // Otherwise the last entry names a printer and no other was found, so it is
                    // written again with its counters, under the new type and time.
                    if (outraImpressora || TextoAparado(TextoDoCampo(log.cNumeroSerie)).empty()) {
                        // The last entry is the replaced printer's, or the
                        // central database holds none that names a printer
                        // (a new ECF): this binding's names the printer
                        // bound, with no counters (none of another
                        // printer's are this one's), as every entry of the
                        // log names the printer it was read from.
                        REG_DPL_LOGCOO vinculo{};
                        vinculo.iPonteiroECF = log.iPonteiroECF;
                        std::memcpy(vinculo.cComputador, log.cComputador, sizeof vinculo.cComputador);
                        std::memcpy(vinculo.cUsuario, log.cUsuario, sizeof vinculo.cUsuario);
                        CopiaParaCampo(vinculo.cNumeroSerie, sizeof vinculo.cNumeroSerie,
                                       TextoAparado(TextoDoCampo(controle.cNumeroSerie, sizeof controle.cNumeroSerie)));
                        log = vinculo;
                    }
                    log.cTipoOperacao = 16;
                    CVendaroDados::CarimbaLogCOOAgora(log);
                    // A day outside the system's days is never stored as day 0.
                    if (log.iData == 0 ||
                        !grava(empresa, controle.iUsuario, controle.lSessao, controle.iPonteiroECF, &log))
                        registrado = false;
                    else {
                        PontoMorte(morte::VinculoLogCOOCentral);
                        // The central database holds it already: written sent.
                        log.cEnviado = 1;
                        int32_t posicao = 0;
                        if (!dados.GravaLogCOO(empresa, log, &posicao, TRUE)) RastreiaLogCOOPerdido(log);
                    }
                }
            }
        }
    }
    if (registrado) ColetaDadosImpressora(1);
    return true;
}

// ---------------------------------------------------------------- COO log

void CVendaroFormViewLogica::RegistraLogCOO(BYTE tipo) {
    // Builds one entry from the printer's answers plus the user and computer names, and writes it
    // to the local log. The date and the serial are asked for once, and a failure there ends with
    // a message; totals and counters are asked again for as long as the operator wishes. Leaving
    // early writes nothing, so no entry holds partly read figures.
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    REG_DPL_LOGCOO log{};
    log.cTipoOperacao = tipo;
    log.iPonteiroECF = controle.iPonteiroECF;

    char data[32] = {}, hora[32] = {};
    if (!::DataHoraImpressora(data, hora)) {
        ZTMensagem(kMsgFalhaLerDataHoraImpressora);
        return;
    }
    log.iData = DataImpressoraParaDMA(data);
    // Past the system's last day only that day's own closing still runs (every
    // other command is refused): its entries carry the last day, 31/12/2026.
    if (log.iData == 0 && DataImpressoraAposJanela(data)) log.iData = DMAMaximo();
    if (log.iData == 0) {
        ZTMensagem(kMsgFalhaLerDataHoraImpressora);
        return;
    }
    // The time becomes one number by dropping its separators: 14:35:20 gives 143520.
    log.lHora = static_cast<int32_t>(Contador(hora));

    // The totals as the printer gives them, asked again as the counters
    // below: an entry is never dropped without the operator's word.
    char total[64] = {}, bruta[64] = {};
    _REG_JQIMP_DADOS_REDUCAO_Z reducao{};
    // The calls run left to right and stop at the first failure; a retry starts again from the
    // first, so the three answers come from one complete pass.
    while (!::GrandeTotal(total) || !::VendaBruta(bruta) || !::DadosUltimaReducaoZ(reducao)) {
        if (PerguntaTentarNovamente(kTextoImpressoraNaoResponde, "Tovra ECF", LeituraResposta::SoSimRepete) ==
            Repeticao::Desiste)
            return;
    }
    // The first two arrive as text and the last as CURRENCY, but all three end in the same unit,
    // ten-thousandths: a total of 12345 is stored as 1234500.
    log.vGrandeTotal = ValorTotalImpressora(total);
    log.vVendaBrutaDia = ValorTotalImpressora(bruta);
    log.vVendaBrutaUltimaZ = reducao.vVendaBruta.int64;

    // The document's counters as the printer gives them, or no entry: a COO
    // read as 0 would file a document that never was, a report counter read
    // as 0 would tell a report as a linked receipt. (A brand that keeps no
    // GNF or CRG answers success and nothing: 0.)
    char coo[32] = {}, ccf[32] = {}, gnf[32] = {}, crg[32] = {};
    while (!::NumeroCupom(coo) || !::ContadorCupomFiscal(ccf) || !::NumeroOperacoesNaoFiscais(gnf) ||
           !::ContadorRelatoriosGerenciais(crg)) {
        if (PerguntaTentarNovamente(kTextoImpressoraNaoResponde, "Tovra ECF", LeituraResposta::SoSimRepete) ==
            Repeticao::Desiste)
            return;
    }
    log.lCOO = Contador(coo);
    log.lCCF = static_cast<int32_t>(Contador(ccf));
    log.lGNF = static_cast<int32_t>(Contador(gnf));
    log.lCRG = Contador(crg);

    std::string serie;
    if (!::NumeroSerieImpressora(&serie)) {
        ZTMensagem(kMsgFalhaLerSerieImpressora);
        return;
    }
    CopiaParaCampo(log.cNumeroSerie, sizeof log.cNumeroSerie, serie.substr(0, 31));

    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_USUARIOS usuario{};
    // An unreadable user record leaves the name blank; the entry is still written.
    if (dados.LeUsuario(empresa, controle.iUsuario, &usuario))
        CopiaParaCampo(log.cUsuario, sizeof log.cUsuario, TextoDoCampo(usuario.cNome, sizeof usuario.cNome));
    CopiaParaCampo(log.cComputador, sizeof log.cComputador, TextoAparado(::PegaNomeComputador()));
    int32_t posicao = 0;
    if (!dados.GravaLogCOO(empresa, log, &posicao, TRUE)) RastreiaLogCOOPerdido(log);
}

// ---------------------------------------------------------------- pending closing

bool CVendaroFormViewLogica::VerificaFechamentoPendente(bool permitirPendente) {
    // Compares three day numbers: the last Z reduction, the open movement and the printer's clock.
    // The closing is pending only if they rise strictly in that order. With a Z on the 10th, a
    // movement on the 11th and the clock on the 12th the warning appears; a Z on the 11th closes
    // that movement, and a movement on the 12th is today's, so both pass. A date that cannot be
    // read refuses the command, since nothing could be compared.
    WORD dataImpressora = 0;
    DWORD horaImpressora = 0;
    if (!m_impressora.DataHoraImpressora(dataImpressora, horaImpressora)) {
        ::ExibeMensagem("Não foi possivel acessar a data e hora da impressora.", 2000);
        return false;
    }
    WORD movimento = 0;
    if (!m_impressora.DataMovimento(movimento)) {
        ZTMensagem(kMsgFalhaLerDataMovimento);
        return false;
    }
    char texto[32] = {};
    if (!m_impressora.DataUltimaReducaoZ(texto)) {
        ZTMensagem(kMsgFalhaLerDataUltimaReducaoZ);
        return false;
    }
    texto[10] = 0;   // the date is 10 characters at most
    WORD reducao = DataImpressoraParaDMA(texto);
    // The text form may hold no usable date; the numeric query is then the second source, and only
    // its failure ends the check. If it too gives 0, the value counts as earlier than a dated
    // movement.
    if (reducao == 0) {
        int32_t hora = 0;
        if (!m_impressora.DataHoraReducao(reducao, hora)) {
            ZTMensagem(kMsgFalhaLerDataHoraUltimaReducaoZ);
            return false;
        }
    }
    // A Z of the printer's own day ends its sales until the next day.
    m_diaEncerradoPelaReducao = reducao != 0 && reducao == dataImpressora;
    if (reducao < movimento && movimento < dataImpressora) {
        MessageBoxA(nullptr, Formata(kTextoPendente, MontaData(movimento), MontaData(dataImpressora)).c_str(),
                    "Tovra ECF", MB_OK | MB_ICONWARNING);
        // The warning is shown either way; permitirPendente decides only whether the command may
        // go on after it.
        return permitirPendente;
    }
    return true;
}

// ---------------------------------------------------------------- operator data

void CVendaroFormViewLogica::ColetaDadosImpressora(BYTE tipo) {
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    if (controle.cColetaLeituraX == 0) return;
    // The progress names the collection while the printer reads it; a
    // progress already open (the day's closing) stays open for its caller.
    const bool progressoProprio = !m_progresso;
    Progresso("Aguarde, coletando informações da Impressora (leitura X)...");
    const auto fecha = [&] {
        if (progressoProprio) FimProgresso();
    };
    tagREG_REL_TROCA_OPERADOR leitura{};
    if (!::LeituraXSerial(&leitura)) {
        FimProgresso();
        ::ExibeMensagem("Falha ao coletar informações da Impressora", 4000);
        return;
    }
    REG_DPL_TROCA_OPERADOR troca{};
    // These stay raw CY integers in ten-thousandths, the unit the payment values below also use,
    // so the change can be subtracted from cash directly.
    troca.vGrandeTotal = leitura.vGrandeTotal.int64;
    troca.vVendaBruta = leitura.vVendaBruta.int64;
    troca.vVendaLiquida = leitura.vVendaLiquida.int64;
    troca.vSangria = leitura.vSangria.int64;
    troca.vSuprimento = leitura.vSuprimento.int64;
    troca.vTroco = leitura.vTroco.int64;
    troca.lCOO = static_cast<uint32_t>(leitura.lCOO);
    troca.lHora = leitura.lHora;
    troca.iData = static_cast<uint16_t>(leitura.iData);
    troca.iPonteiroECF = controle.iPonteiroECF;
    troca.iUsuario = controle.iUsuario;
    troca.cTipo = tipo;

    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    std::vector<REG_DPL_FORMAPGTO> formas;
    dados.ListaFormasPagamento(empresa, &formas);
    std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> valores;
    for (const REG_DPL_FORMAPGTO& forma : formas) {
        // Only forms flagged for collection are asked for, and one the printer gives no value for
        // is left out without losing the rest.
        if (forma.cColetaTotal == 0) continue;
        const std::string nome = TextoDoCampo(forma.cNome, sizeof forma.cNome);
        char valor[260] = {};
        if (!::ValorFormaPagamento(nome, valor)) continue;
        valor[259] = 0;
        std::string t = valor;
        if (t.size() < 2) t.insert(0, 2 - t.size(), '0');
        t.insert(t.size() - 2, ",");
        REG_DPL_TROCA_OPERADOR_FORMA_PGTO registro{};
        registro.vVlrFPgto = ConverteTextoParaCY(t).int64;
        // Cash is stored net of the change given: 100,00 received with 20,00 of change is 1000000
        // less 200000, so 800000.
        if (IguaisSemCaixa(TextoAparado(nome), "dinheiro")) registro.vVlrFPgto -= leitura.vTroco.int64;
        registro.iPtrFPgto = forma.iPonteiroFormaPgto;
        valores.push_back(registro);
    }
    if (!dados.GravaTrocaOperador(empresa, troca, &valores)) {
        FimProgresso();
        ::ExibeMensagem("Não foi possível gravar as informações coletadas da Impressora", 4000);
        return;
    }
    Progresso("Informações coletadas com sucesso");
    fecha();
}
