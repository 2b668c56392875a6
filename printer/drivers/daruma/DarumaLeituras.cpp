// CDaruma: readings, Z reduction and its data, fiscal memory, MFD, TDM, mirror
// and Sintegra files, and the framework's folders.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/files/ApagaArquivo.h"
#include "foundation/files/ArquivoTexto.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "printer/drivers/daruma/Daruma.h"
#include "printer/drivers/daruma/DarumaComum.h"

using namespace daruma_interno;

namespace {

// Runs the printer's readings, the Z reduction and the fiscal file exports through the framework,
// turning its answers into the driver's records or files under the caller's name. Each operation
// looks up its function, passes texts cut to fixed widths and takes an answer other than 1 as
// failure. LeCamposReducao supplies the split fields that DadosUltimaReducaoZ and
// DataUltimaReducaoZ decode. GeraArquivoFaixa serves the MFD, TDM and mirror exports, and
// AssumeArquivo ends the file exports by moving the framework's fixed-name file to its
// destination. Settings the framework reads for itself, such as LMFCompleta and the Sintegra
// address, must be stored before the call that uses them.
constexpr size_t kTamanhoDadosReducao = 1210;

// A record's text field, up to its zero or its end.
int64_t Quantia(const std::string& texto) { return CImpressora::TextoParaMoeda(texto, 2).int64; }

using lumeta_driver::TextoUI2;
using lumeta_driver::TextoUI4;

// The first and last days of a month, as day, month and four-digit year.
bool DiasDoMes(MA ma, std::string* primeiro, std::string* ultimo) {
    // For March 2026 the pair becomes 01032026 and 31032026, the eight characters that the DATAM
    // calls take. Asking for day 31 in each month works because the conversion clamps it, so
    // February needs no case of its own.
    const DMA inicio = DiaMAParaDMA(1, ma);
    const DMA fim = DiaMAParaDMA(31, ma);   // clamped to the month's last day
    // A date of 0 means that no date could be formed; stopping here leaves both outputs untouched
    // and keeps a meaningless range from the framework.
    if (inicio == 0 || fim == 0) return false;
    *primeiro = CImpressora::FormataData(inicio, true, false);
    *ultimo = CImpressora::FormataData(fim, true, false);
    return true;
}

}  // namespace

int32_t CDaruma::AssumeArquivo(const std::string& nomeFramework, const std::string& destino,
                               bool pastaRelatorios) {
    std::string pasta;
    // The framework writes to two folders: the range exports and Sintegra go to the report folder,
    // the serial fiscal memory reading to the file folder. The wrong flag would look for the file
    // where it was not written.
    const bool lida = pastaRelatorios ? PegaDiretorioRelatorios(&pasta) : PegaDiretorioArquivos(&pasta);
    if (!lida) return 1;
    const std::string origem = ConcatenaCaminho(pasta, nomeFramework);
    // A copy that fails leaves the framework's file where it is.
    if (!CopiaSobre(origem, destino)) return 1;
    // The delete comes after the copy, so the text exists in at least one place throughout. It
    // also keeps a later call from finding this result under the same fixed name.
    ApagaArquivo(origem);
    return 0;
}

bool CDaruma::PegaDiretorioArquivos(std::string* pasta) {
    if (!pasta) return false;
    // Cleared before the setting is read, so a failure leaves an empty text and not the caller's
    // earlier folder. A setting of blanks trims to nothing and counts as no folder.
    pasta->clear();
    std::string lido;
    if (LeValorRegistro("START", "LocalArquivos", &lido) == 0) *pasta = Apara(lido);
    return !pasta->empty();
}

// The separator is fetched once, before the first reading, because the answer cannot be cut
// without it. On success the callers may index fields 0 to 43 directly; on failure the list may
// still hold a partial answer and must not be used.
int32_t CDaruma::LeCamposReducao(std::vector<std::string>* campos) {
    campos->clear();
    auto f = m_biblioteca.Entrada<FnT>("rRetornarDadosReducaoZ_ECF_Daruma");
    if (!f) return 1;
    char separador = 0;
    if (PegaCaracterSeparador(&separador) != 0) return 1;
    // Fields 0 to 43, each a number, the first a date (zeros: no reduction
    // made yet), or the reduction is not known: a field missing or garbled
    // would read as zero.
    const auto inteira = [](const std::vector<std::string>& c) {
        // The date must have eight digits, with zeros accepted. Fields beyond the 44th are
        // tolerated and not examined.
        if (c.size() < 44 || !lumeta_driver::DataInteira(c[0], 8, true, nullptr)) return false;
        for (size_t i = 1; i < 44; ++i)
            if (!lumeta_driver::FiguraInteira(c[i], 0)) return false;
        return true;
    };
    // The list starts empty, so the test fails the first time round and at least one reading is
    // made. An incomplete answer is asked for again up to the limit, while a refusal by the
    // framework ends the attempt at once.
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura && !inteira(*campos); ++leitura) {
        CRespostaFramework resposta(kTamanhoDadosReducao);
        if (f(resposta.Dados()) != kSucessoFramework) return 1;
        *campos = DivideLista(resposta.Texto(), separador);
    }
    return inteira(*campos) ? 0 : 1;
}

// Decodes the reduction's fields by position, then adds the reduction date, the accounting total
// and the rate table. The order shows on failure: if the date cannot be read, the fields decoded
// so far stay in the record, but the total and the rates are still zero.
int32_t CDaruma::DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) {
    // Zeroing first gives the reserved bytes, the unused rate places and a failed first reading a
    // defined content, whatever the caller's record held.
    std::memset(&dados, 0, sizeof dados);
    std::vector<std::string> campos;
    if (LeCamposReducao(&campos) != 0) return 1;
    const auto campo = [&](size_t i) { return i < campos.size() ? campos[i] : std::string(); };
    // Several totals come as two neighbouring fields that the record keeps as one: soma(10) adds
    // fields 10 and 11, soma(12) adds 12 and 13, and so on up to field 21.
    const auto soma = [&](size_t i) { return Quantia(campo(i)) + Quantia(campo(i + 1)); };

    dados.iDataMovimento = DataImpressoraParaDMA(campo(0));
    dados.vGrandeTotal.int64 = Quantia(campo(1));
    // Gross sales are not read but derived, as the grand total less field 2. With a grand total of
    // 59,00 and field 2 at zero, the result is 59,00, held as 590000 because CY counts
    // ten-thousandths.
    dados.vVendaBruta.int64 = dados.vGrandeTotal.int64 - Quantia(campo(2));
    dados.vDescontoICMS.int64 = Quantia(campo(3));
    dados.vDescontoISS.int64 = Quantia(campo(4));
    dados.vCancelamentoICMS.int64 = Quantia(campo(5));
    dados.vCancelamentoISS.int64 = Quantia(campo(6));
    dados.vAcrescimoICMS.int64 = Quantia(campo(7));
    dados.vAcrescimoISS.int64 = Quantia(campo(8));
    // Fields 9 and 26 are parallel tables packed without separators: 14 digits of amount and 5
    // characters of code for each rate position. They are walked together in the loop below.
    const std::string quantiasAliquotas = campo(9);
    dados.vSubstituicaoICMS.int64 = soma(10);
    dados.vIsentoICMS.int64 = soma(12);
    dados.vNaoIncidenciaICMS.int64 = soma(14);
    dados.vSubstituicaoISS.int64 = soma(16);
    dados.vIsentoISS.int64 = soma(18);
    dados.vNaoIncidenciaISS.int64 = soma(20);
    const std::string codigosAliquotas = campo(26);
    dados.iContador1 = TextoUI2(campo(27));
    dados.iContador2 = TextoUI2(campo(28));
    dados.lContador1 = TextoUI4(campo(30));
    dados.lContador2 = TextoUI4(campo(31));
    dados.lContador3 = TextoUI4(campo(32));
    dados.lContador4 = TextoUI4(campo(34));
    dados.iContador3 = TextoUI2(campo(37));
    dados.iContador4 = TextoUI2(campo(39));
    dados.iContador5 = TextoUI2(campo(43));

    WORD dataReducao = 0;
    int32_t horaReducao = 0;
    // The fields carry the movement date but not the day the reduction was made, so that one is
    // asked for separately.
    if (DataHoraReducao(dataReducao, horaReducao) != 0) return 1;
    dados.iDataReducao = dataReducao;

    // The accounting value starts from the substituted, exempt and non-incident ICMS totals; the
    // loop then adds the ICMS rates' amounts. ISS amounts stay out of it.
    dados.vValorContabil.int64 =
        dados.vSubstituicaoICMS.int64 + dados.vIsentoICMS.int64 + dados.vNaoIncidenciaICMS.int64;

    // 26 code positions, but the record holds 16 rates: the rest are not kept.
    size_t proxima = 0;
    constexpr size_t kMaxAliquotas = sizeof dados.aAliquotas / sizeof dados.aAliquotas[0];
    for (size_t i = 1; i <= 26 && proxima < kMaxAliquotas; ++i) {
        // Position 1 starts at 0 in both tables; position 5 has its code at offset 20 and its
        // amount at offset 56.
        const size_t iniCodigo = 5 * (i - 1);
        if (iniCodigo >= codigosAliquotas.size()) break;
        const std::string codigo = codigosAliquotas.substr(iniCodigo, 5);
        // The last four characters are the rate in hundredths and the one before them tells the
        // tax: 11800 is ICMS at 18,00 per cent.
        const uint16_t taxa = TextoUI2(codigo.size() > 4 ? codigo.substr(codigo.size() - 4) : codigo);
        // A position without a rate takes no place in the record, so the entries are kept packed.
        if (taxa == 0) continue;
        const size_t iniQuantia = 14 * (i - 1);
        const std::string quantia = iniQuantia < quantiasAliquotas.size() ? quantiasAliquotas.substr(iniQuantia, 14)
                                                                          : std::string();
        _REG_JQIMP_ALIQUOTA& a = dados.aAliquotas[proxima++];
        a.vValorAliquota.int64 = Quantia(quantia);
        a.iAliquota = taxa;
        // The printer's own position is stored, since skipped positions make it differ from the
        // place in the array: if position 2 is empty, position 3 lands in the second entry with
        // index 3.
        a.cIndice = static_cast<uint8_t>(i);
        a.cEhICMS = codigo[0] == '1' ? 1 : 0;
        if (a.cEhICMS == 1) dados.vValorContabil.int64 += a.vValorAliquota.int64;
    }
    return 0;
}

int32_t CDaruma::DataUltimaReducaoZ(char* data) {
    if (!data) return 1;
    std::vector<std::string> campos;
    if (LeCamposReducao(&campos) != 0) return 1;
    // The eight-digit movement date is written as ddmmyy, for example 100326, so the caller's
    // buffer needs seven bytes with the zero.
    CopiaComTerminador(data, FormataData(DataImpressoraParaDMA(campos[0]), false, false), 6);
    return 0;
}

int32_t CDaruma::ImprimeConfiguracoesImpressora() {
    auto f = m_biblioteca.Entrada<Fn0>("iRelatorioConfiguracao_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::LeituraX() {
    auto f = m_biblioteca.Entrada<Fn0>("iLeituraX_ECF_Daruma");
    if (!f) return 1;
    return f() == kSucessoFramework ? 0 : 1;
}

// The framework writes the X reading to a text file, whose name and folder come from its settings.
// The totals are then picked out of the lines by keyword, and the COO, date and time are asked of
// the printer afterwards.
int32_t CDaruma::LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) {
    if (!leitura) return 1;
    auto f = m_biblioteca.Entrada<Fn0>("rLeituraX_ECF_Daruma");
    if (!f || f() != kSucessoFramework) return 1;
    std::string pasta, nome;
    if (!PegaDiretorioArquivos(&pasta)) return 1;
    if (LeValorRegistro("ECF", "ArquivoLeituraX", &nome) != 0) return 1;
    CArquivoTexto arquivo;
    if (!arquivo.Le(ConcatenaCaminho(pasta, Apara(nome)))) return 1;

    struct Palavra {
        const char* texto;
        CY tagREG_REL_TROCA_OPERADOR::*campo;
    };
    // The order matters: a withdrawal line that mentions change is a withdrawal.
    const Palavra palavras[] = {
        {"totalizador geral", &tagREG_REL_TROCA_OPERADOR::vGrandeTotal},
        {"venda bruta", &tagREG_REL_TROCA_OPERADOR::vVendaBruta},
        {"venda l", &tagREG_REL_TROCA_OPERADOR::vVendaLiquida},
        {"suprimento", &tagREG_REL_TROCA_OPERADOR::vSuprimento},
        {"sangria", &tagREG_REL_TROCA_OPERADOR::vSangria},
        {"troco", &tagREG_REL_TROCA_OPERADOR::vTroco},
    };
    for (const std::string& linha : arquivo.GetLinhas()) {
        // Keywords are compared in lower case, while the value is cut from the line as it was
        // written.
        const std::string minuscula = ParaMinusculas(linha);
        for (const auto& p : palavras) {
            if (minuscula.find(p.texto) == std::string::npos) continue;
            // The amount is what follows the line's last space. If a keyword appears on several
            // lines, the last one read prevails.
            const size_t branco = linha.find_last_of(' ');
            const std::string valor = branco == std::string::npos ? linha.substr(linha.empty() ? 0 : 1)
                                                                  : linha.substr(branco + 1);
            leitura->*p.campo = ConverteTextoParaCY(valor);
            break;
        }
    }

    char coo[16] = {};
    NumeroCupom(coo);
    leitura->lCOO = ConverteTextoParaI4(std::string(coo));
    char data[16] = {};
    char hora[16] = {};
    DataHoraImpressora(data, hora);
    std::string comBarras = data;
    if (comBarras.size() >= 4) {
        // The slash at 4 goes in before the one at 2; the other way round, the first insertion
        // would shift the second position. A date starting 1003 becomes 1003/ and then 10/03/.
        comBarras.insert(4, 1, '/');
        comBarras.insert(2, 1, '/');
    }
    leitura->iData = DataImpressoraParaDMA(comBarras);
    // The time is kept as the number its digits form, so 090000 is stored as 90000.
    leitura->lHora = ConverteTextoParaI4(std::string(hora));
    return 0;
}

// Kind 1 is a range of dates and kind 2 a range of reduction numbers. The arguments are checked
// before the setting is written, so a refused kind or a missing file name leaves the framework's
// settings as they were.
int32_t CDaruma::LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo,
                                      std::string arquivo) {
    if (paraArquivo) {
        if (arquivo.empty()) return 1;
        std::string pasta;
        // Read here just to fail early: without the folder the file could not be collected after
        // the reading. AssumeArquivo reads it again for its own use.
        if (!PegaDiretorioArquivos(&pasta)) return 1;
    }
    std::string primeiro, ultimo;
    if (tipo == 1) {
        primeiro = FormataData(inicio, false, false);
        ultimo = FormataData(fim, false, false);
    } else if (tipo == 2) {
        // Reduction 1 goes as 0001. A number above 9999 takes five digits, which still fit the
        // six-character buffer.
        primeiro = ComZeros(inicio, 4);
        ultimo = ComZeros(fim, 4);
    } else {
        return 1;
    }
    // The reading functions take no argument for complete or simplified, so the choice travels
    // through this setting. It stays stored after the call, which is why both values are written
    // explicitly.
    if (GravaValorRegistro("ECF\\LMFCompleta", completa ? "1" : "0") != 0) return 1;

    CTextoFramework p(primeiro, 6);
    CTextoFramework u(ultimo, 6);
    if (paraArquivo) {
        auto f = m_biblioteca.Entrada<FnTT>("iMFLerSerial_ECF_Daruma");
        if (!f || f(p.Dados(), u.Dados()) != kSucessoFramework) return 1;
        return AssumeArquivo("retorno.txt", arquivo, false);
    }
    auto f = m_biblioteca.Entrada<FnTT>("iMFLer_ECF_Daruma");
    if (!f) return 1;
    return f(p.Dados(), u.Dados()) == kSucessoFramework ? 0 : 1;
}

// Checks the range and writes it in the form the function expects. The mirror takes kinds 3 and 2
// with six-character limits; the others take DATAM and COO with up to eight. The 64-bit limits let
// signed and DWORD callers share the checks without a negative turning into a large number.
int32_t CDaruma::GeraArquivoFaixa(const char* funcao, const std::string& arquivo, BYTE tipo, int64_t inicio,
                                  int64_t fim, bool espelho, const char* arquivoDatas, const char* arquivoCOOs) {
    const size_t largura = espelho ? 6 : 8;
    std::string tipoTexto, primeiro, ultimo;
    if (tipo == 1) {
        // Dates are 16-bit day numbers. Without this check the cast below would wrap, and 65537
        // would pass as day 1.
        if (inicio < 0 || inicio > 0xFFFF || fim < 0 || fim > 0xFFFF) return 1;
        tipoTexto = espelho ? "3" : "DATAM";
        primeiro = FormataData(static_cast<WORD>(inicio), !espelho, false);
        ultimo = FormataData(static_cast<WORD>(fim), !espelho, false);
    } else if (tipo == 2) {
        if (inicio < 0 || fim < 0) return 1;
        tipoTexto = espelho ? "2" : "COO";
        // COOs are padded to six digits, so 1 becomes 000001. Padding does not shorten: 1234567
        // keeps seven digits, which the mirror's width of 6 refuses and the width of 8 accepts.
        primeiro = ComZeros(inicio, 6);
        ultimo = ComZeros(fim, 6);
        // A COO cut to its leading digits would be another range.
        if (primeiro.size() > largura || ultimo.size() > largura) return 1;
    } else {
        return 1;
    }
    auto f = m_biblioteca.Entrada<FnTTT>(funcao);
    if (!f) return 1;
    CTextoFramework k(tipoTexto, espelho ? 1 : 12);
    CTextoFramework p(primeiro, largura);
    CTextoFramework u(ultimo, largura);
    if (f(k.Dados(), p.Dados(), u.Dados()) != kSucessoFramework) return 1;
    // The framework chooses the file name by the kind of range, so the name to collect must follow
    // the same kind.
    return AssumeArquivo(tipo == 1 ? arquivoDatas : arquivoCOOs, arquivo, true);
}

int32_t CDaruma::LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    auto f = m_biblioteca.Entrada<FnTTT>("rGerarMF_ECF_Daruma");
    if (!f) return 1;
    CTextoFramework k("DATAM", 12);
    CTextoFramework p(FormataData(inicio, true, false), 8);
    CTextoFramework u(FormataData(fim, true, false), 8);
    if (f(k.Dados(), p.Dados(), u.Dados()) != kSucessoFramework) return 1;
    // An empty name makes the copy fail; the framework's file then stays.
    return AssumeArquivo("ATO_MF_DATA.txt", arquivo, true);
}

int32_t CDaruma::ReducaoZ(bool horaAjustada) {
    auto f = m_biblioteca.Entrada<FnTT>("iReducaoZ_ECF_Daruma");
    if (!f) return 1;
    std::string data;
    DWORD hora = 0;
    // The date and time are worked out before the framework is called; if they cannot be, no
    // reduction is made.
    if (DataHoraReducaoZ(horaAjustada, false, false, data, hora) != 0) return 1;
    CTextoFramework d(data, 6);
    CTextoFramework h(FormataHora(hora, true), 6);
    return f(d.Dados(), h.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::ReducaoZ(char* data, char* hora) {
    auto f = m_biblioteca.Entrada<FnTT>("iReducaoZ_ECF_Daruma");
    if (!f) return 1;
    // A date or time cut to six characters would be another moment.
    const auto d = CabeOuRecusa(Texto(data), 6);
    const auto h = CabeOuRecusa(Texto(hora), 6);
    if (!d || !h) return 1;
    CTextoFramework td(*d, 6);
    CTextoFramework th(*h, 6);
    return f(td.Dados(), th.Dados()) == kSucessoFramework ? 0 : 1;
}

int32_t CDaruma::MapaResumo() { return FalhaStub(); }

// Both numbers are read before either is copied, so a failure leaves the caller's two buffers
// untouched. The width of 7 counts six digits and the zero, and each buffer needs that much.
int32_t CDaruma::InicioFimCOOsMFD(char* primeiro, char* ultimo) {
    std::string inicio, fim;
    // Six digits each: an empty or garbled one would read as COO 0.
    if (LeFigura(27, 7, &inicio) != 0) return 1;
    if (LeFigura(26, 7, &fim) != 0) return 1;
    CopiaComTerminador(primeiro, inicio, 6);
    CopiaComTerminador(ultimo, fim, 6);
    return 0;
}

// Uses the same framework function and file names as GerarArquivoMFD; the signed limits are the
// difference, and a negative one is refused in GeraArquivoFaixa.
int32_t CDaruma::DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    if (arquivo.empty()) return 1;
    return GeraArquivoFaixa("rGerarMFD_ECF_Daruma", arquivo, tipo, inicio, fim, false, "ATO_MFD_DATA.txt",
                            "ATO_MFD_COO.txt");
}

int32_t CDaruma::GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    if (arquivo.empty()) return 1;
    return GeraArquivoFaixa("rGerarMFD_ECF_Daruma", arquivo, tipo, inicio, fim, false, "ATO_MFD_DATA.txt",
                            "ATO_MFD_COO.txt");
}

int32_t CDaruma::GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    if (arquivo.empty()) return 1;
    return GeraArquivoFaixa("rGerarTDM_ECF_Daruma", arquivo, tipo, inicio, fim, false, "ATO_TDM_DATA.txt",
                            "ATO_TDM_COO.txt");
}

// The mirror has one file name for both kinds of range, so each export reuses the name of the one
// before.
int32_t CDaruma::EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    if (arquivo.empty()) return 1;
    return GeraArquivoFaixa("rGerarEspelhoMFD_ECF_Daruma", arquivo, tipo, inicio, fim, true, "Espelho_MFD.txt",
                            "Espelho_MFD.txt");
}

// The address data goes to the framework through its settings, not as arguments, and the report
// covers one whole month. The report kind and the company name are accepted but not used.
int32_t CDaruma::RelatorioSintegraMFD(char /*tipoRelatorio*/, char* arquivo, char* mes, char* ano,
                                      char* /*razaoSocial*/, char* endereco, char* numero, char* complemento,
                                      char* bairro, char* cidade, char* cep, char* telefone, char* fax,
                                      char* contato) {
    auto gera = m_biblioteca.Entrada<FnTTT>("rGerarSINTEGRA_ECF_Daruma");
    if (!gera) return 1;
    // The caller names the file it wants: without a name there is nowhere to
    // hand the framework's file over to.
    const std::string destino = Texto(arquivo);
    if (destino.empty()) return 1;
    const std::pair<const char*, char*> dados[] = {
        {"ECF\\SINTEGRA\\Bairro", bairro},         {"ECF\\SINTEGRA\\CEP", cep},
        {"ECF\\SINTEGRA\\Complemento", complemento}, {"ECF\\SINTEGRA\\Contato_Nome", contato},
        {"ECF\\SINTEGRA\\Contato_Telefone", telefone}, {"ECF\\SINTEGRA\\Fax", fax},
        {"ECF\\SINTEGRA\\Logradouro", endereco},   {"ECF\\SINTEGRA\\Municipio", cidade},
        {"ECF\\SINTEGRA\\Numero", numero},
    };
    // A null argument is stored as an empty text, replacing what an earlier report left there. The
    // first setting that cannot be written ends the operation before the file is generated.
    for (const auto& [chave, valor] : dados)
        if (GravaValorRegistro(chave, Texto(valor)) != 0) return 1;

    // Month and year are checked after the settings are stored, so a refused month leaves the new
    // address in place. A year of up to two digits passes as it is; 2026 passes, while 2027 and
    // 100 are refused.
    const uint16_t m = TextoUI2(Texto(mes));
    const uint16_t a = TextoUI2(Texto(ano));
    if (m < 1 || m > 12) return 1;
    // A four-digit year outside the window would name the month of another century.
    if (a > 99 && (a < 1927 || a > 2026)) return 1;
    std::string primeiro, ultimo;
    if (!DiasDoMes(MontaMA(m, a), &primeiro, &ultimo)) return 1;
    CTextoFramework k("DATAM", 12);
    CTextoFramework p(primeiro, 8);
    CTextoFramework u(ultimo, 8);
    if (gera(k.Dados(), p.Dados(), u.Dados()) != kSucessoFramework) return 1;
    return AssumeArquivo("SINTEGRA.TXT", destino, true);
}

// Does the same work from a parameter record and a packed month and year. It also stores the
// state, which the version with separate texts does not receive.
int32_t CDaruma::RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros) {
    auto gera = m_biblioteca.Entrada<FnTTT>("rGerarSINTEGRA_ECF_Daruma");
    if (!gera) return 1;
    GravaValorSintegra("Bairro", TextoDoCampo(parametros.cBairro));
    GravaValorSintegra("CEP", TextoDoCampo(parametros.cCEP));
    GravaValorSintegra("Complemento", TextoDoCampo(parametros.cComplemento));
    GravaValorSintegra("Contato_Nome", TextoDoCampo(parametros.cContato));
    // The record's second telephone becomes the contact's number and the first goes to the fax
    // setting below; swapping them would change what the report shows.
    GravaValorSintegra("Contato_Telefone", TextoDoCampo(parametros.cTelefone2));
    GravaValorSintegra("Fax", TextoDoCampo(parametros.cTelefone1));
    GravaValorSintegra("Logradouro", TextoDoCampo(parametros.cEndereco));
    GravaValorSintegra("Municipio", TextoDoCampo(parametros.cCidade));
    GravaValorSintegra("Numero", TextoDoCampo(parametros.cNumero));
    GravaValorSintegra("UF", TextoDoCampo(parametros.cUF));
    std::string pasta;
    // The folder itself is not used here; reading it first avoids generating a file that could not
    // be collected.
    if (!PegaDiretorioRelatorios(&pasta)) return 1;
    std::string primeiro, ultimo;
    if (!DiasDoMes(mesAno, &primeiro, &ultimo)) return 1;
    CTextoFramework k("DATAM", 12);
    CTextoFramework p(primeiro, 8);
    CTextoFramework u(ultimo, 8);
    if (gera(k.Dados(), p.Dados(), u.Dados()) != kSucessoFramework) return 1;
    return AssumeArquivo("SINTEGRA.TXT", arquivo, true);
}
