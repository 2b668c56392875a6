// The exported functions of liblumeta.so: printer selection, the forwarding of
// each printer function to the current printer, and the flat registry/TEF
// services. Nothing thrown inside gets out of an export.
#include "printer/core/Lumeta.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/errors/ZTException.h"
#include "foundation/files/ArquivoTexto.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "platform/win/BlockInput.h"
#include "platform/win/MessageBox.h"
#include "printer/core/AuxiliaresDriver.h"
#include "printer/core/Diagnostico.h"
#include "printer/core/Fabrica.h"
#include "printer/core/Impressora.h"
#include "printer/core/ImpressoraInstalada.h"
#include "printer/core/StatusDlg.h"

namespace {

// The current printer. The till calls from its UI thread only, as the
// library's callers always have; the object is not locked.
std::unique_ptr<CImpressora> g_impressora;
// Class name of the driver in g_impressora. It is set only once that driver exists and cleared
// together with it, so the two have to change together.
std::string g_classe;

// A null text stands for something thrown that is neither a CZTException nor a std::exception, and
// so has no message to log.
void RegistraExcecao(const char* funcao, const char* texto) {
    RegistraLogLumeta(std::string(funcao) + ": " + (texto ? texto : "exceção desconhecida"));
}

// Runs the body; an exception is logged under the export's name and the
// default answered instead.
template <class Corpo, class Padrao>
auto Protege(const char* funcao, Padrao padrao, Corpo&& corpo) noexcept -> decltype(corpo()) {
    try {
        return corpo();
    } catch (const CZTException& e) {
        RegistraExcecao(funcao, e.what());
    } catch (const std::exception& e) {
        RegistraExcecao(funcao, e.what());
    } catch (...) {
        RegistraExcecao(funcao, nullptr);
    }
    // Reached only after an exception. The return type is the body's, so the default merely has to
    // convert to it.
    return padrao;
}

// Runs one operation of the current printer; false without one. A failing
// operation may not leave keyboard and mouse locked that were free before it.
template <class Operacao>
bool Encaminha(const char* funcao, Operacao&& operacao) noexcept {
    CImpressora* impressora = g_impressora.get();
    // No printer is an ordinary answer for the till, so nothing is logged.
    if (!impressora) return false;
    // Read before the operation runs, since afterwards a lock made by the operation could not be
    // told from one the caller had asked for through TravarTeclado.
    const bool bloqueadaAntes = InputBlocked();
    // An exception becomes false here and not further out, so that a throwing operation also
    // passes through the unlocking below.
    const bool ok = Protege(funcao, false, [&]() -> bool { return operacao(*impressora); });
    if (!ok && !bloqueadaAntes && InputBlocked()) BlockInput(FALSE);
    return ok;
}

// The globals are emptied before the driver is destroyed: whatever asks for the current printer
// while the destructor runs finds none, instead of one half torn down.
void LiberaImpressora() {
    std::unique_ptr<CImpressora> antiga = std::move(g_impressora);
    g_classe.clear();
    antiga.reset();   // the driver frees its vendor library here
}

using lumeta_driver::CopiaParaCaller;

}  // namespace

// A slot with the result convention 0 = success.
#define ZT_OPERACAO(chamada) Encaminha(__func__, [&](CImpressora& p) { return p.chamada == 0; })

// Replaces the current printer with the one the registry names. The model is read first, so a
// missing configuration costs nothing; from the release onwards, any failure leaves the till
// without a printer, and the forwarding exports then answer false.
bool InicializaImpressoraFiscal() {
    return Protege(__func__, false, [] {
        std::string modelo;
        if (!CImpressora::PegaModeloPortaRegistry(&modelo, nullptr, nullptr)) {
            AfxMessageBox("Impressora fiscal não configurada", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
            return false;   // the current printer, if any, stays
        }
        // The old driver goes before the new one is created, so the two never exist side by side.
        LiberaImpressora();
        const MarcaImpressora marca = MarcaDoModelo(modelo);
        if (!marca.criador) {
            RegistraLogLumeta("Modelo de impressora sem driver: " + modelo);
            return false;
        }
        g_impressora = marca.criador();
        if (!g_impressora) return false;
        // Set after the null check, so a driver that could not be created leaves no class name
        // behind.
        g_classe = marca.classe;
        // The result of opening is not looked at: true from this export means that a driver is in
        // place, not that the printer answers. VerificaImpressoraLigada asks the printer itself.
        if (marca.abrePortaAoCriar) g_impressora->AbrePortaSerial();
        return true;
    });
}

// Reads the forms the printer holds, then sends those missing, one by one, until the first
// refusal. Forms accepted before a refusal stay programmed, and a later run finds them by name and
// skips them.
bool ProgramaFormasPagtoImpressora(const std::string& modelo, const std::vector<std::pair<std::string, bool>>& formas,
                                   std::string* erro) {
    std::string motivo;
    const bool ok = Protege(__func__, false, [&] {
        const MarcaImpressora marca = MarcaDoModelo(modelo);
        if (!marca.criador) {
            motivo = "modelo sem driver";
            return false;
        }
        // A printer of its own: the till's current one, if any, is left alone.
        std::unique_ptr<CImpressora> impressora = marca.criador();
        if (!impressora) {
            motivo = "driver não criado";
            return false;
        }
        // Opened here for every model, whatever abrePortaAoCriar says. The result is not tested:
        // the reading of the forms just below decides whether the printer answers.
        impressora->AbrePortaSerial();
        std::vector<_REG_JQIMP_MEIO_PAGAMENTO> programadas;
        // feito carries the outcome through the rest of the body: once false, it keeps the loop
        // from starting or ends it.
        bool feito = impressora->VerificaDescricaoFormasPagamento(programadas) == 0;
        if (!feito) motivo = "a impressora não informou suas formas de pagamento";
        for (size_t i = 0; feito && i < formas.size(); ++i) {
            const std::string nome = TextoAparado(formas[i].first);
            bool tem = false;
            for (const _REG_JQIMP_MEIO_PAGAMENTO& p : programadas) {
                // A description may fill the whole field without a terminator, so strnlen stops at
                // the field's size.
                const std::string descricao(p.cDescricao, strnlen(p.cDescricao, sizeof p.cDescricao));
                // Both sides are trimmed before the comparison: "Dinheiro  " in the printer
                // matches "DINHEIRO" in the list, and the form is not sent again.
                if (IguaisSemCaixa(TextoAparado(descricao), nome)) tem = true;
            }
            if (tem) continue;
            if (impressora->ProgramaFormaPagto(nome, formas[i].second) != 0) {
                motivo = "a impressora recusou a forma de pagamento \"" + nome + "\"";
                // Clears feito instead of returning, so that the port is still closed below.
                feito = false;
            }
        }
        impressora->FechaPortaSerial();
        return feito;
    });
    // No reason was noted when an exception ended the body early; its own text is in the log under
    // this export's name.
    if (!ok && motivo.empty()) motivo = "falha do driver";
    // erro may be null. On success it is emptied, so an old reason does not survive.
    if (erro) *erro = ok ? std::string() : motivo;
    return ok;
}

// Answers true on every path: without a printer, after a release, and as the default after an
// exception. A second call finds no printer and does nothing.
bool FinalizaImpressoraFiscal() {
    return Protege(__func__, true, [] {
        if (!g_impressora) return true;
        // Caught here and not left to Protege, which would leave the body before LiberaImpressora
        // and keep the printer current.
        try {
            g_impressora->FechaPortaSerial();
        } catch (...) {
            RegistraExcecao("FechaPortaSerial", nullptr);   // the printer goes all the same
        }
        LiberaImpressora();
        return true;
    });
}

// Tells the caller which driver is in use; empty before a successful InicializaImpressoraFiscal
// and after FinalizaImpressoraFiscal.
std::string ClasseImpressoraAtual() {
    return g_impressora ? g_classe : std::string();
}

std::string TruncaString(char* texto, int n) {
    return Protege(__func__, std::string(), [&] { return CImpressora::TruncaString(texto, n); });
}

// Goes through a static method of CImpressora, so it works before a printer has been initialized,
// as InicializaImpressoraFiscal itself needs.
bool PegaModeloPortaRegistry(std::string* modelo, std::string* porta, std::string* cheque) {
    return Protege(__func__, false, [&] { return CImpressora::PegaModeloPortaRegistry(modelo, porta, cheque); });
}

std::string PegaNomeComputador() {
    return Protege(__func__, std::string(), [] { return CImpressora::PegaNomeComputador(); });
}

// True means only that there was a printer to try: the result of each registration is dropped.
bool CadastrarTodosRelatorioGerenciais() {
    if (!g_impressora) return false;
    static const char* const kRelatorios[] = {"IDENT. PAF-ECF", "DAV EMITIDOS", "MEIOS DE PAGTO", "PROMISSÓRIA",
                                              "PARAM. CONFIG."};
    // Passed by reference and not reset between the calls, so a value written by one registration
    // is what the next one receives.
    BYTE indice = 255;
    // Each name goes through its own Encaminha, so a refusal or an exception on one does not keep
    // the following ones from being sent.
    for (const char* nome : kRelatorios)
        Encaminha(__func__, [&](CImpressora& p) { return p.CadastraRelatorioGerencial(std::string(nome), indice) == 0; });
    return true;
}

// Takes the basic software's identification from a fiscal memory reading: the reading goes to a
// temporary file, the line after the "software básico" heading is found, and its first word,
// second word and remainder are handed out. The three buffers are written only when that line
// exists; on an earlier false they keep their contents.
bool VerificaInformacoesSB(char* primeira, char* segunda, char* resto) {
    if (!g_impressora) return false;
    return Protege(__func__, false, [&] {
        WORD data = 0;
        // Needed only because DataHoraReducao gives date and time together; the time is not used.
        int32_t hora = 0;
        g_impressora->DataHoraReducao(data, hora);
        const std::string arquivo = GeraArquivoTemporario("LMFCompleta");
        // Checked before the guard below exists, as there is no file to remove yet.
        if (arquivo.empty()) return false;
        // The reading is only a means to the identification: it does not stay behind.
        struct Remove {
            // Only a reference, so the path must outlive the guard. It does: arquivo is declared
            // first and therefore destroyed last.
            const std::string& caminho;
            // Runs on each return below and on an exception, so a failed reading or parse leaves
            // no file behind either.
            ~Remove() { std::remove(caminho.c_str()); }
        } remove{arquivo};
        // The same date is given as start and end, which limits the reading to that one date.
        if (g_impressora->LeituraMemoriaFiscal(1, data, data, true, true, arquivo) != 0) return false;
        CArquivoTexto texto;
        if (!texto.Le(arquivo)) return false;
        const auto& linhas = texto.GetLinhas();
        // The lines are lowered before the search, so the text searched for has to stay in lower
        // case.
        size_t i = 0;
        while (i < linhas.size() && ParaMinusculas(linhas[i]).find("software básico") == std::string::npos) ++i;
        // Covers a heading that was not found (i equals the size) and one on the last line, with
        // nothing after it. Adding to i, rather than subtracting from size(), also keeps an empty
        // file from wrapping around.
        if (i + 1 >= linhas.size()) return false;

        const std::string& linha = linhas[i + 1];
        // The carriage return counts as a blank, so a file with CR LF line ends does not leave one
        // at the end of the remainder.
        const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        // [pos, fim) is the part of the line still to be read. The trimming fixes fim once; from
        // then on only pos moves.
        size_t pos = 0, fim = linha.size();
        while (pos < fim && branco(linha[pos])) ++pos;
        while (fim > pos && branco(linha[fim - 1])) --fim;
        // Each call skips blanks, returns one word and leaves pos just after it, so the order of
        // the calls decides which word is which. From " AB 12  C D " come "AB", "12" and, as the
        // remainder, "C D". With no word left it returns an empty string.
        const auto palavra = [&]() {
            while (pos < fim && branco(linha[pos])) ++pos;
            const size_t ini = pos;
            while (pos < fim && !branco(linha[pos])) ++pos;
            return linha.substr(ini, pos - ini);
        };
        const std::string um = palavra();
        const std::string dois = palavra();
        while (pos < fim && branco(linha[pos])) ++pos;
        // No length goes with the pointers, so the caller's buffers must have room for their part
        // of the line. A line with fewer than two words still succeeds, with empty strings for
        // what is missing.
        CopiaParaCaller(primeira, um);
        CopiaParaCaller(segunda, dois);
        CopiaParaCaller(resto, linha.substr(pos, fim - pos));
        return true;
    });
}

// Returns only when the dialog has closed, so the caller waits for the period or, with 0, for the
// user.
void ExibeMensagem(std::string texto, WORD milissegundos) {
    Protege(__func__, 0, [&] {
        CStatusDlg dlg(nullptr);
        // A period of 0 would show the window modeless and leave nothing to
        // close it; the modal run then offers its OK button instead.
        if (milissegundos != 0) dlg.SetPeriodo(milissegundos);
        dlg.SetTexto(texto);
        // The value is not used; it only gives the body a type to which the default 0 converts.
        return dlg.DoModal();
    });
}

// Calls Encaminha directly because this method answers a bool: the macro's test for 0 would turn
// its true into a failure.
bool PegaPathArqRetorno(std::string* caminho) {
    return Encaminha(__func__, [&](CImpressora& p) { return p.PegaPathArqRetorno(caminho); });
}
// In these forwards the call is made on p, so the export's own name inside the macro reaches the
// driver's method and does not recurse. False stands alike for no printer, a result other than 0
// and an exception; only the last is logged here.
bool AbrePortaSerial() { return ZT_OPERACAO(AbrePortaSerial()); }
bool FechaPortaSerial() { return ZT_OPERACAO(FechaPortaSerial()); }
bool VerificaImpressoraLigada() { return ZT_OPERACAO(VerificaImpressoraLigada()); }
bool VerificaEstadoImpressora(int* ack, int* st1, int* st2) { return ZT_OPERACAO(VerificaEstadoImpressora(ack, st1, st2)); }
bool RetornoImpressora(std::string* retorno) { return ZT_OPERACAO(RetornoImpressora(retorno)); }
// Without a printer the driver is not called and the outputs are not touched, so the result has to
// be looked at before them. This goes for the other forwards with outputs too.
bool RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) { return ZT_OPERACAO(RetornoAliquotas(aliquotas)); }
bool ProgramaAliquota(WORD aliquota, bool iss) { return ZT_OPERACAO(ProgramaAliquota(aliquota, iss)); }
bool AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) {
    return ZT_OPERACAO(AliquotaEstaCadastrada(aliquota, cadastrada));
}
bool ProgramaFormaPagto(std::string descricao, bool vinculado) {
    // The lambda sees the parameter by reference and Encaminha runs it at most once, so the string
    // can be moved on instead of copied.
    return ZT_OPERACAO(ProgramaFormaPagto(std::move(descricao), vinculado));
}
bool VerificaImpHorVerao(bool* horarioVerao) { return ZT_OPERACAO(VerificaImpHorVerao(horarioVerao)); }
bool ProgramaHorarioVerao() { return ZT_OPERACAO(ProgramaHorarioVerao()); }
bool VerificaTruncamento(bool& trunca) { return ZT_OPERACAO(VerificaTruncamento(trunca)); }
bool VersaoFirmware(char* versao) { return ZT_OPERACAO(VersaoFirmware(versao)); }
bool NomeAplicativo(char* nome) { return ZT_OPERACAO(NomeAplicativo(nome)); }
bool VerificaTipoImpressoraStr(std::string* tipo) { return ZT_OPERACAO(VerificaTipoImpressoraStr(tipo)); }
bool PegaNumeroSerie(char* numeroSerie) { return ZT_OPERACAO(PegaNumeroSerie(numeroSerie)); }
// The serial number as a string, without the blanks around it. It goes through PegaNumeroSerie, so
// an exception is logged under that name.
bool NumeroSerieImpressora(std::string* serie) {
    if (!serie) return false;
    // Emptied before the printer is asked, so false comes with an empty string.
    serie->clear();
    char numero[260] = {};
    if (!PegaNumeroSerie(numero)) return false;
    // Keeps the conversion below inside the array even if the driver has filled it to the last
    // byte.
    numero[sizeof numero - 1] = '\0';
    *serie = TextoAparado(numero);
    return true;
}
bool AcionaGaveta() { return ZT_OPERACAO(AcionaGaveta()); }
bool VerificaEstadoGaveta(bool& aberta) { return ZT_OPERACAO(VerificaEstadoGaveta(aberta)); }
bool ImprimeConfiguracoesImpressora() { return ZT_OPERACAO(ImprimeConfiguracoesImpressora()); }
bool LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo, std::string arquivo) {
    return ZT_OPERACAO(LeituraMemoriaFiscal(tipo, inicio, fim, completa, paraArquivo, std::move(arquivo)));
}
bool LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    return ZT_OPERACAO(LeituraMemoriaFiscalAtoCotepe(inicio, fim, std::move(arquivo)));
}
bool LeituraX() { return ZT_OPERACAO(LeituraX()); }
bool LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) { return ZT_OPERACAO(LeituraXSerial(leitura)); }
bool ReducaoZ(char* data, char* hora) { return ZT_OPERACAO(ReducaoZ(data, hora)); }
// A bool overload beside one that takes pointers: a single pointer passed by mistake would convert
// to bool and land here without a compile error. FechamentoDoDia has the same pair.
bool ReducaoZ(bool horaAjustada) { return ZT_OPERACAO(ReducaoZ(horaAjustada)); }
bool InicioFimCOOsMFD(char* primeiro, char* ultimo) { return ZT_OPERACAO(InicioFimCOOsMFD(primeiro, ultimo)); }
bool RelatorioGerencial(char* texto) { return ZT_OPERACAO(RelatorioGerencial(texto)); }
bool FechaRelatorioGerencial() { return ZT_OPERACAO(FechaRelatorioGerencial()); }
bool GrandeTotal(char* valor) { return ZT_OPERACAO(GrandeTotal(valor)); }
bool VendaBruta(char* valor) { return ZT_OPERACAO(VendaBruta(valor)); }
bool AberturaDoDia() { return ZT_OPERACAO(AberturaDoDia()); }
// hora is an output as well: the printer's method can put the current time there, such as 090507
// for 9:05:07, even when it fails. The buffer needs room for six digits and the terminator, and a
// string literal will not do.
bool FechamentoDoDia(char* data, char* hora) { return ZT_OPERACAO(FechamentoDoDia(data, hora)); }
bool FechamentoDoDia(bool horaAjustada) { return ZT_OPERACAO(FechamentoDoDia(horaAjustada)); }
// CY counts ten-thousandths, so 12.50 travels as 125000.
bool Sangria(CY valor) { return ZT_OPERACAO(Sangria(valor)); }
bool Suprimento(CY valor, std::string formaPagamento) { return ZT_OPERACAO(Suprimento(valor, std::move(formaPagamento))); }
bool ValorFormaPagamento(std::string formaPagamento, char* valor) {
    return ZT_OPERACAO(ValorFormaPagamento(std::move(formaPagamento), valor));
}
bool VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) {
    return ZT_OPERACAO(VerificaDescricaoFormasPagamento(formas));
}
bool RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) {
    return ZT_OPERACAO(RetornaTotalizadoresNaoFiscais(totalizadores));
}
bool DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    return ZT_OPERACAO(DownloadMFD(std::move(arquivo), tipo, inicio, fim));
}
bool GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return ZT_OPERACAO(GerarArquivoMFD(std::move(arquivo), tipo, inicio, fim));
}
bool GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return ZT_OPERACAO(GerarArquivoTDM(std::move(arquivo), tipo, inicio, fim));
}
bool EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    return ZT_OPERACAO(EspelhoMFD(std::move(arquivo), tipo, inicio, fim));
}
// The thirteen pointers share one type, so two swapped arguments would still compile. Their order
// here has to match the order in the call below.
bool RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial, char* endereco,
                          char* numero, char* complemento, char* bairro, char* cidade, char* cep, char* telefone,
                          char* fax, char* contato) {
    return ZT_OPERACAO(RelatorioSintegraMFD(tipoRelatorio, arquivo, mes, ano, razaoSocial, endereco, numero,
                                            complemento, bairro, cidade, cep, telefone, fax, contato));
}
bool RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros) {
    return ZT_OPERACAO(RelatorioSintegra(std::move(arquivo), mesAno, parametros));
}
bool PegaCNPJ(char* cnpj) { return ZT_OPERACAO(PegaCNPJ(cnpj)); }
bool CadastraRelatorioGerencial(BYTE indice, std::string nome) {
    return ZT_OPERACAO(CadastraRelatorioGerencial(indice, std::move(nome)));
}
// indice is a reference the driver may write to, so the caller must pass a real BYTE variable. In
// the overload above the index comes first and is only passed in.
bool CadastraRelatorioGerencial(std::string nome, BYTE& indice) {
    return ZT_OPERACAO(CadastraRelatorioGerencial(std::move(nome), indice));
}
bool RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) { return ZT_OPERACAO(RetornaRelatoriosGerenciais(nomes)); }
bool BuscaIndiceRelatorioGerencial(std::string nome, BYTE& indice) {
    return ZT_OPERACAO(BuscaIndiceRelatorioGerencial(std::move(nome), indice));
}
bool AbreRelatorioGerencial(BYTE indice) { return ZT_OPERACAO(AbreRelatorioGerencial(indice)); }
bool TemCupomAberto(bool* aberto) { return ZT_OPERACAO(TemCupomAberto(aberto)); }
bool AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) {
    return ZT_OPERACAO(AbreCupom(std::move(cpfCnpj), std::move(nome), std::move(endereco)));
}
// The method returns the text itself and no result code, so success here means that there was a
// printer and it did not throw.
bool NomeConsumidorImpresso(const std::string& nome, std::string* impresso) {
    if (!impresso) return false;
    // Emptied first, so a caller that ignores false does not read an old name.
    impresso->clear();
    return Encaminha(__func__, [&](CImpressora& p) {
        *impresso = p.NomeConsumidorImpresso(nome);
        return true;
    });
}
bool MensagemFechamentoImpressa(bool* impressa) {
    if (!impressa) return false;
    *impressa = false;
    // Same pattern as NomeConsumidorImpresso: the answer goes out through the pointer, and the
    // returned true only says that it could be asked.
    return Encaminha(__func__, [&](CImpressora& p) {
        *impressa = p.MensagemFechamentoImpressa();
        return true;
    });
}
bool UsaUnidadeMedida(char* unidade) { return ZT_OPERACAO(UsaUnidadeMedida(unidade)); }
// The item goes by reference to the driver, so the caller's structure can be changed by the call.
bool VendeItem(_REG_JQIMP_ITEM_CUPOM& item) { return ZT_OPERACAO(VendeItem(item)); }
bool VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada, char* quantidade,
               short casasPreco, char* precoUnitario, bool descontoValor, char* desconto) {
    return ZT_OPERACAO(VendeItem(codigo, descricao, aliquota, quantidadeFracionada, quantidade, casasPreco,
                                 precoUnitario, descontoValor, desconto));
}
bool UltimoItemVendido(WORD& item) { return ZT_OPERACAO(UltimoItemVendido(item)); }
bool CancelaItem(WORD item) { return ZT_OPERACAO(CancelaItem(item)); }
bool CancelaCupom() { return ZT_OPERACAO(CancelaCupom()); }
// From here to NumeroLoja only a pointer is passed, never a length, so the caller has to provide
// as much room as the driver writes.
bool NumeroCupom(char* numero) { return ZT_OPERACAO(NumeroCupom(numero)); }
bool ContadorComprovantesCredito(char* contador) { return ZT_OPERACAO(ContadorComprovantesCredito(contador)); }
bool NumeroOperacoesNaoFiscais(char* contador) { return ZT_OPERACAO(NumeroOperacoesNaoFiscais(contador)); }
bool ContadorCupomFiscal(char* contador) { return ZT_OPERACAO(ContadorCupomFiscal(contador)); }
bool ContadorRelatoriosGerenciais(char* contador) { return ZT_OPERACAO(ContadorRelatoriosGerenciais(contador)); }
bool NumeroSubstituicoesProprietario(char* contador) { return ZT_OPERACAO(NumeroSubstituicoesProprietario(contador)); }
bool NumeroCaixa(char* numero) { return ZT_OPERACAO(NumeroCaixa(numero)); }
bool NumeroLoja(char* numero) { return ZT_OPERACAO(NumeroLoja(numero)); }
bool SubTotal(CY& subtotal) { return ZT_OPERACAO(SubTotal(subtotal)); }
bool DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) { return ZT_OPERACAO(DadosUltimaReducaoZ(dados)); }
bool UsaComprovanteDebitoCredito(char* texto) { return ZT_OPERACAO(UsaComprovanteDebitoCredito(texto)); }
bool AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo) {
    return ZT_OPERACAO(AbreComprovanteNaoFiscalVinculado(formaPagamento, valor, coo));
}
bool FechaComprovanteNaoFiscalVinculado() { return ZT_OPERACAO(FechaComprovanteNaoFiscalVinculado()); }
bool FechaCupomResumido(char* formaPagamento, char* mensagem) {
    return ZT_OPERACAO(FechaCupomResumido(formaPagamento, mensagem));
}
// No order is enforced here: this call, EfetuaFormaPagamentoDescricaoForma and
// TerminaFechamentoCupom each go to the driver whether or not the one before succeeded, so the
// caller must stop at the first false.
bool IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) {
    return ZT_OPERACAO(IniciaFechamentoCupom(acrescimo, valor, quantia));
}
bool EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) {
    return ZT_OPERACAO(EfetuaFormaPagamentoDescricaoForma(formaPagamento, valor, descricao));
}
bool TerminaFechamentoCupom(char* mensagem) { return ZT_OPERACAO(TerminaFechamentoCupom(mensagem)); }
bool ImprimeCheque(bool programaMoeda, char* banco, char* valor, char* favorecido, char* cidade, char* data,
                   char* mensagem) {
    return ZT_OPERACAO(ImprimeCheque(programaMoeda, banco, valor, favorecido, cidade, data, mensagem));
}
bool CancelaImpressaoCheque() { return ZT_OPERACAO(CancelaImpressaoCheque()); }
bool VerificaStatusCheque(int status) { return ZT_OPERACAO(VerificaStatusCheque(status)); }
bool DataHoraImpressora(char* data, char* hora) { return ZT_OPERACAO(DataHoraImpressora(data, hora)); }
bool DataHoraImpressora(WORD& data, DWORD& hora) { return ZT_OPERACAO(DataHoraImpressora(data, hora)); }
// hora is an int32_t here and a DWORD in DataHoraImpressora; as both are references, the caller's
// variable must have the exact type.
bool DataHoraReducao(WORD& data, int32_t& hora) { return ZT_OPERACAO(DataHoraReducao(data, hora)); }
bool DataUltimaReducaoZ(char* data) { return ZT_OPERACAO(DataUltimaReducaoZ(data)); }
bool DataMovimento(WORD& data) { return ZT_OPERACAO(DataMovimento(data)); }
bool ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto, char* valor) {
    return ZT_OPERACAO(ImprimeTEF(pai, redeTEF, arquivo, formaPagamento, jaAberto, valor));
}
bool AcionaGuilhotina(bool corteTotal) { return ZT_OPERACAO(AcionaGuilhotina(corteTotal)); }
bool EstaSemPapel(bool& semPapel) { return ZT_OPERACAO(EstaSemPapel(semPapel)); }
// A lock that succeeds lasts beyond this call: later operations find the input already blocked,
// and their failure does not release it. If the locking itself reports failure, Encaminha undoes
// it at once.
bool TravarTeclado(bool trava) { return ZT_OPERACAO(TravarTeclado(trava)); }
#undef ZT_OPERACAO

// From here on the exports work on a temporary CAcessaRegistry and not on the current printer, so
// they can be used before one is initialized.
bool OnVerificaGP_TEF_Ativo(char rede) {
    return Protege(__func__, false, [&] { return CAcessaRegistry().OnVerificaGP_TEF_Ativo_ViaATV(rede); });
}
WORD OnVerificaProcessoRodando(std::string nome) {
    // After an exception the answer is 0, which only the log tells apart from a 0 that was really
    // found.
    return Protege(__func__, WORD{0}, [&] { return CAcessaRegistry().OnVerificaProcessoRodando(nome); });
}
bool GetDirTEFRegistry(std::string subchave, std::string* reqVAR, std::string* resVAR, std::string* reqPayGo,
                       std::string* resPayGo, std::string* reqTecBan, std::string* resTecBan,
                       std::string* reqHiperCard, std::string* resHiperCard) {
    return Protege(__func__, false, [&] {
        // The eight outputs go in request and response pairs of a single type; the compiler would
        // not notice two of them swapped.
        return CAcessaRegistry().GetDirTEFRegistry(subchave, reqVAR, resVAR, reqPayGo, resPayGo, reqTecBan,
                                                   resTecBan, reqHiperCard, resHiperCard);
    });
}
bool SalvaTEFRegistry(std::string nome, std::string valor) {
    return Protege(__func__, false, [&] { return CAcessaRegistry().SalvaTEFRegistry(nome, valor); });
}
std::string RecuperaTEFRegistry(std::string nome, char rede) {
    // An exception gives an empty string, the same as an empty value would.
    return Protege(__func__, std::string(), [&] { return CAcessaRegistry().RecuperaTEFRegistry(nome, rede); });
}
bool GetInfRegHKey(HKEY raiz, std::string chave, std::string nome, std::string* valor) {
    return Protege(__func__, false, [&] { return CAcessaRegistry().GetInfRegHKey(raiz, chave, nome, valor); });
}
bool SetInfRegHKey(HKEY raiz, std::string chave, std::string nome, std::string dados) {
    // Writing a new "Modelo" under the fiscal printer's key does not change the current printer:
    // the key is read again only by the next InicializaImpressoraFiscal.
    return Protege(__func__, false, [&] { return CAcessaRegistry().SetInfRegHKey(raiz, chave, nome, dados); });
}
