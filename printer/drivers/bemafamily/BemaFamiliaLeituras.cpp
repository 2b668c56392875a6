// Readings, the Z reduction, the last reduction's data, the journal and the
// Sintegra file of the family's brands.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/files/ApagaArquivo.h"
#include "foundation/files/ArquivoTexto.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/IniFile.h"
#include "printer/core/AuxiliaresDriver.h"
#include "printer/drivers/bemafamily/BemaFamilia.h"
#include "printer/drivers/bemafamily/BemaFamiliaComum.h"

using namespace bemafamilia_interno;
using lumeta_driver::TextoUI2;
using lumeta_driver::TextoUI4;

namespace {

// A field of the reduction answer, trimmed; empty when the answer is shorter.
std::string CampoReducao(const std::vector<std::string>& campos, size_t numero) {
    // Fields are counted from one, so field 2 is campos[1]; zero is refused before the subtraction
    // can wrap around.
    return numero >= 1 && numero <= campos.size() ? Apara(campos[numero - 1]) : std::string();
}

// A fixed-width piece of a field; empty when the field is too short for it.
std::string PedacoReducao(const std::string& campo, size_t posicao, size_t largura) {
    // A piece that ends exactly at the field's end is still taken: position 28 and width 14 need
    // 42 characters.
    if (posicao + largura > campo.size()) return {};
    return campo.substr(posicao, largura);
}

// The length stops at the buffer's size, so an answer that fills it without a closing zero is not
// read past its end.
std::string AteZero(const char* buffer, size_t tamanho) { return std::string(buffer, strnlen(buffer, tamanho)); }

}  // namespace

// The folder comes from the brand's ini file, which lies in the installation folder. False leaves
// an empty text in pasta, or nothing done when the pointer is null.
bool CBemaFamilia::PegaDiretorioArquivos(std::string* pasta) {
    if (!pasta) return false;
    pasta->clear();
    const std::string instalacao = PegaDiretorioInstalacao(12, "");
    if (instalacao.empty()) return false;
    const std::string ini = ConcatenaCaminho(instalacao, Perfil().arquivoIni);
    char valor[260] = {};
    // A missing file, section or key gives the empty default, which the return below turns into
    // false.
    GetPrivateProfileStringA(Perfil().secaoIni, Perfil().chavePasta, "", valor, sizeof valor, ini.c_str());
    *pasta = Apara(valor);
    return !pasta->empty();
}

// One attempt, no waiting window; the return file stays where the library
// wrote it.
int32_t CBemaFamilia::LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) {
    if (!leitura) return 1;
    // The library has to write its return file first; the path is asked for and the file read
    // after that.
    if (ChamaSemArgumento("LeituraXSerial") != 0) return 1;
    std::string retorno;
    CArquivoTexto arquivo;
    if (!PegaPathArqRetorno(&retorno) || !arquivo.Le(retorno)) return 1;

    PreencheLeituraX(arquivo.GetLinhas(), false, leitura);
    return 0;
}

// Finds the amounts by the words of each line, then asks the printer for the receipt number, date
// and hour. An amount whose line is absent keeps the value the caller put there. With
// trocoSemVenda a change line marked "(v)" is passed over.
void CBemaFamilia::PreencheLeituraX(const std::vector<std::string>& linhas, bool trocoSemVenda,
                                    tagREG_REL_TROCA_OPERADOR* leitura) {
    for (const std::string& linha : linhas) {
        // The amount is what follows the last blank; a line without blanks is converted whole.
        const size_t branco = linha.find_last_of(' ');
        const CY valor = ConverteTextoParaCY(branco == std::string::npos ? linha : linha.substr(branco + 1));
        const std::string minusculas = ParaMinusculas(linha);
        const auto tem = [&minusculas](const char* palavra) { return minusculas.find(palavra) != std::string::npos; };
        // The first words that match take the line, so the order of these tests counts. When two
        // lines match the same words, the later amount replaces the earlier one.
        if (tem("totalizador geral"))
            leitura->vGrandeTotal = valor;
        else if (tem("venda bruta"))
            leitura->vVendaBruta = valor;
        else if (tem("venda líquida"))
            leitura->vVendaLiquida = valor;
        else if (tem("suprimento"))
            leitura->vSuprimento = valor;
        else if (tem("sangria"))
            leitura->vSangria = valor;
        else if (tem("troco") && !(trocoSemVenda && tem("(v)")))
            leitura->vTroco = valor;
    }
    // Done after the loop, because the lines may come in any order. CY counts ten-thousandths: net
    // sales of 150.00 with 20.00 supplied and 30.00 of change give 1500000 - 500000 = 1000000,
    // that is 100.00.
    leitura->vVendaLiquida.int64 -= leitura->vSuprimento.int64 + leitura->vTroco.int64;

    char coo[16] = {};
    NumeroCupom(coo);
    leitura->lCOO = static_cast<int32_t>(TextoUI4(AteZero(coo, sizeof coo)));
    char data[16] = {};
    char hora[16] = {};
    DataHoraImpressora(data, hora);
    std::string textoData = AteZero(data, sizeof data);
    // The second position already counts the first slash: "150324" becomes "15/0324" and then
    // "15/03/24".
    if (textoData.size() >= 2) textoData.insert(2, 1, '/');
    if (textoData.size() >= 5) textoData.insert(5, 1, '/');
    leitura->iData = DataImpressoraParaDMA(textoData);
    leitura->lHora = static_cast<int32_t>(TextoUI4(AteZero(hora, sizeof hora)));
}

// Type 1 takes the limits as dates and type 2 as reduction numbers; another type is refused. The
// maker's function is chosen by name from the type, the destination and the brand's suffix. For a
// file, the library writes to its own place and the result is then copied to the caller's path.
int32_t CBemaFamilia::LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo,
                                           std::string arquivo) {
    std::string lido;
    if (paraArquivo) {
        if (arquivo.empty()) return 1;
        // The place of the library's file is settled before the printer is called, so an unknown
        // folder fails without starting a reading. Brands with a file name in the profile use
        // their own folder, the others the return file.
        if (Perfil().arquivoLeituraMF) {
            std::string pasta;
            if (!PegaDiretorioArquivos(&pasta)) return 1;
            lido = ConcatenaCaminho(pasta, Perfil().arquivoLeituraMF);
        } else if (!PegaPathArqRetorno(&lido)) {
            return 1;
        }
    }
    std::string modo = completa ? "c" : "s";
    std::string primeiro, ultimo, operacao;
    if (tipo == 1) {
        primeiro = Corta(FormataData(inicio, false, false).c_str(), 6);
        ultimo = Corta(FormataData(fim, false, false).c_str(), 6);
        operacao = paraArquivo ? "LeituraMemoriaFiscalSerialData" : "LeituraMemoriaFiscalData";
    } else if (tipo == 2) {
        primeiro = ComZeros(inicio, 4);
        ultimo = ComZeros(fim, 4);
        // For these brands the numbers are held to four characters, since the zeros on the left
        // set a width but the limits can reach 65535.
        if (Perfil().reducaoMFCortada) {
            primeiro = Corta(primeiro.c_str(), 4);
            ultimo = Corta(ultimo.c_str(), 4);
        }
        operacao = paraArquivo ? "LeituraMemoriaFiscalSerialReducao" : "LeituraMemoriaFiscalReducao";
    } else {
        return 1;
    }
    // The suffix goes on last, after the type and destination have formed the base name.
    operacao += Perfil().sufixoLeituraMF;
    auto f = Funcao<FnTTT>(operacao.c_str());
    if (!f) return 1;
    if (f(primeiro.data(), ultimo.data(), modo.data()) != kSucessoFornecedor) return 1;
    if (!paraArquivo) return 0;
    // The library's file is deleted once the copy has succeeded; if the copy fails, the reading is
    // still there.
    if (!CopiaSobre(lido, arquivo)) return 1;
    ApagaArquivo(lido);
    return 0;
}

// The date and hour come from DataHoraReducaoZ, and its failure stops the reduction before the
// maker's function is called.
int32_t CBemaFamilia::ReducaoZ(bool horaAjustada) {
    auto f = Funcao<FnTT>("ReducaoZ");
    if (!f) return 1;
    std::string d;
    DWORD hora = 0;
    if (DataHoraReducaoZ(horaAjustada, false, false, d, hora) != 0) return 1;
    std::string h = FormataHora(hora, true);
    return f(d.data(), h.data()) == kSucessoFornecedor ? 0 : 1;
}

// Here the caller chooses date and hour. A null pointer is sent as an empty text, while a given
// buffer is cut in place and must therefore be writable.
int32_t CBemaFamilia::ReducaoZ(char* data, char* hora) {
    auto f = Funcao<FnTT>("ReducaoZ");
    if (!f) return 1;
    // Ten characters hold a date such as 15/03/2024, and the eight below an hour such as 12:34:56.
    std::string d = data ? CortaDeVolta(data, 10) : std::string();
    std::string h = hora ? CortaDeVolta(hora, 8) : std::string();
    return f(d.data(), h.data()) == kSucessoFornecedor ? 0 : 1;
}

// Joins three sources: the reduction answer, the reduction's date, and the table of rates. A
// failure in the last two comes after the fields are filled, so the caller must look at the return
// before using dados.
int32_t CBemaFamilia::DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) {
    std::memset(&dados, 0, sizeof dados);
    auto f = Funcao<FnT>("DadosUltimaReducaoMFD");
    if (!f) return 1;
    // The answer's 37 fields, each a number, or the reduction is not known:
    // a field missing or garbled would read as zero.
    const auto inteira = [](const std::vector<std::string>& c) {
        // Extra fields at the end are accepted; a shorter answer is not.
        if (c.size() < 37) return false;
        for (size_t n = 1; n <= 37; ++n)
            if (!lumeta_driver::FiguraInteira(c[n - 1], 0)) return false;
        return true;
    };
    std::vector<std::string> campos;
    // A garbled answer is asked for again up to the limit, but a call the maker's function refuses
    // ends the attempt at once.
    for (int leitura = 0; leitura < lumeta_driver::kLeiturasFigura && !inteira(campos); ++leitura) {
        // A new zeroed buffer per reading keeps leftovers of a garbled answer out of the next one.
        CBufferFornecedor buffer(Perfil().bufferReducao);
        if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
        campos = Divide(buffer.Texto(), ',');
    }
    // The loop also ends when the attempts run out, so the last answer is checked again before
    // use.
    if (!inteira(campos)) return 1;
    // Captures campos by reference and reads a field as an amount with two decimal places.
    const auto valor = [&campos](size_t n) { return TextoParaMoeda(CampoReducao(campos, n), 2); };

    // The numbers are the places in the answer, counted from one; changing one moves another
    // figure into the member without any error.
    dados.iContador1 = TextoUI2(CampoReducao(campos, 2));
    dados.iContador2 = TextoUI2(CampoReducao(campos, 3));
    dados.lContador1 = TextoUI4(CampoReducao(campos, 4));
    dados.lContador2 = TextoUI4(CampoReducao(campos, 5));
    dados.lContador3 = TextoUI4(CampoReducao(campos, 6));
    dados.lContador4 = TextoUI4(CampoReducao(campos, 7));
    dados.iContador3 = TextoUI2(CampoReducao(campos, 9));
    dados.iContador4 = TextoUI2(CampoReducao(campos, 10));
    dados.iContador5 = TextoUI2(CampoReducao(campos, 13));
    dados.vGrandeTotal = valor(16);
    dados.vIsentoICMS = valor(18);
    dados.vNaoIncidenciaICMS = valor(19);
    dados.vSubstituicaoICMS = valor(20);
    dados.vIsentoISS = valor(21);
    dados.vNaoIncidenciaISS = valor(22);
    dados.vSubstituicaoISS = valor(23);
    dados.vDescontoICMS = valor(24);
    dados.vDescontoISS = valor(25);
    dados.vAcrescimoICMS = valor(26);
    dados.vAcrescimoISS = valor(27);
    dados.vCancelamentoICMS = valor(28);
    dados.vCancelamentoISS = valor(29);
    dados.iDataMovimento = DataImpressoraParaDMA(CampoReducao(campos, 37));

    WORD dataReducao = 0;
    int32_t horaReducao = 0;
    // The movement date above is field 37; the date of the reduction itself needs this separate
    // query. Its hour is required by the call and not kept.
    if (DataHoraReducao(dataReducao, horaReducao) != 0) return 1;
    dados.iDataReducao = dataReducao;

    // This is the part of the gross sale outside the rates; the loop below adds their totals.
    // Surcharges are left out of the sum.
    dados.vVendaBruta.int64 = dados.vSubstituicaoICMS.int64 + dados.vSubstituicaoISS.int64 +
                              dados.vIsentoICMS.int64 + dados.vIsentoISS.int64 + dados.vNaoIncidenciaICMS.int64 +
                              dados.vNaoIncidenciaISS.int64 + dados.vDescontoICMS.int64 + dados.vDescontoISS.int64 +
                              dados.vCancelamentoICMS.int64 + dados.vCancelamentoISS.int64;
    // Takes the ICMS side alone, without discounts and cancellations; the loop adds the totals of
    // the ICMS rates.
    dados.vValorContabil.int64 =
        dados.vSubstituicaoICMS.int64 + dados.vIsentoICMS.int64 + dados.vNaoIncidenciaICMS.int64;

    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    if (RetornoAliquotas(aliquotas) != 0) return 1;
    // Two parallel tables without separators: a code takes 4 characters, a total 14, and the same
    // place in both belongs to the same rate.
    const std::string codigos = CampoReducao(campos, 36);
    const std::string totais = CampoReducao(campos, 17);
    size_t guardadas = 0;
    for (const auto& a : aliquotas) {
        // Counts the rates kept, not those visited, so skipped ones do not use up the sixteen
        // places.
        if (guardadas >= 16) break;
        // Index zero has no place in the tables, and subtracting one from it would give a huge
        // position.
        if (a.cIndice == 0) continue;
        // Index 3 gives place 2: its code starts at character 8 and its total at character 28.
        const size_t posicao = static_cast<size_t>(a.cIndice - 1);
        // A rate whose place lies beyond the answer has no code and no total.
        if (TextoUI2(PedacoReducao(codigos, posicao * 4, 4)) == 0) continue;
        const CY total = TextoParaMoeda(PedacoReducao(totais, posicao * 14, 14), 2);
        dados.vVendaBruta.int64 += total.int64;
        // The gross sale takes the total of either kind of rate, the accounting value that of ICMS
        // rates.
        if (a.cEhICMS) dados.vValorContabil.int64 += total.int64;
        // Kept rates are packed without gaps: with indices 1 and 3 kept, they go to places 0 and
        // 1. Use cIndice, not the place, to know the printer's index.
        _REG_JQIMP_ALIQUOTA& destino = dados.aAliquotas[guardadas++];
        destino.vValorAliquota = total;
        destino.iAliquota = a.iAliquota;
        destino.cIndice = a.cIndice;
        destino.cEhICMS = a.cEhICMS;
    }
    return 0;
}

int32_t CBemaFamilia::LeNumeroUsuario(std::string* texto, size_t tamanho) {
    // At least five bytes are given to the printer call, even when a smaller size is asked for.
    std::vector<char> numero(tamanho < 5 ? 5 : tamanho, '\0');
    if (NumeroSubstituicoesProprietario(numero.data()) != 0) return 1;
    *texto = AteZero(numero.data(), numero.size());
    return 0;
}

// Turns the range into the maker's texts: dates for type 1, six-digit numbers for type 2 (15
// becomes "000015"). Another type than 1, 2 or 3 returns 1 and leaves the three texts untouched.
int32_t CBemaFamilia::PreparaFaixaMFD(BYTE tipo, int32_t inicio, int32_t fim, std::string* tipoTexto,
                                      std::string* primeiro, std::string* ultimo) {
    if (tipo == 1) {
        *tipoTexto = "1";
        *primeiro = FormataData(static_cast<WORD>(inicio), false, false);
        *ultimo = FormataData(static_cast<WORD>(fim), false, false);
    } else if (tipo == 2) {
        *tipoTexto = "2";
        *primeiro = ComZeros(inicio, 6);
        *ultimo = ComZeros(fim, 6);
    } else if (tipo == 3) {
        *tipoTexto = "0";
        // Type 3 has no limits, so inicio and fim are ignored and both texts go empty.
        primeiro->clear();
        ultimo->clear();
    } else {
        return 1;
    }
    return 0;
}

int32_t CBemaFamilia::DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    auto f = Funcao<FnDownloadMFD>("DownloadMFD");
    if (!f || arquivo.empty()) return 1;
    std::string tipoTexto, primeiro, ultimo, usuario;
    if (PreparaFaixaMFD(tipo, inicio, fim, &tipoTexto, &primeiro, &ultimo) != 0) return 1;
    if (LeNumeroUsuario(&usuario, 5) != 0) return 1;
    // With the closing zero, 259 characters make 260, the usual Windows path limit.
    std::string nome = Corta(arquivo.c_str(), 259);
    return f(nome.data(), tipoTexto.data(), primeiro.data(), ultimo.data(), usuario.data()) == kSucessoFornecedor
               ? 0
               : 1;
}

// Works in two steps: the memory is downloaded to a file in the brand's folder, and that file is
// then converted into the caller's one.
int32_t CBemaFamilia::EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    auto formato = Funcao<FnFormatoDadosMFD>("FormatoDadosMFD");
    // The converter is looked for first, so that no download is made when the library lacks it.
    if (!formato || arquivo.empty()) return 1;
    std::string pasta;
    if (!PegaDiretorioArquivos(&pasta)) return 1;
    const std::string baixado = ConcatenaCaminho(pasta, "ArquivoMFD.mfd");
    if (DownloadMFD(baixado, tipo, inicio, fim) != 0) return 1;
    std::string tipoTexto, primeiro, ultimo, usuario;
    // DownloadMFD keeps its range texts to itself, so the same range is built again for the
    // converter.
    if (PreparaFaixaMFD(tipo, inicio, fim, &tipoTexto, &primeiro, &ultimo) != 0) return 1;
    if (LeNumeroUsuario(&usuario, 5) != 0) return 1;
    std::string origem = Corta(baixado.c_str(), 259);
    std::string destino = Corta(arquivo.c_str(), 259);
    std::string formatoTexto = "0";
    return formato(origem.data(), destino.data(), formatoTexto.data(), tipoTexto.data(), primeiro.data(),
                   ultimo.data(), usuario.data()) == kSucessoFornecedor
               ? 0
               : 1;
}

int32_t CBemaFamilia::RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano,
                                           char* razaoSocial, char* endereco, char* numero, char* complemento,
                                           char* bairro, char* cidade, char* cep, char* telefone, char* fax,
                                           char* contato) {
    auto f = Funcao<FnSintegra>("RelatorioSintegraMFD");
    if (!f) return 1;
    // Through unsigned char, a code above 127 stays positive as an int: 0xE9 arrives as 233, not
    // -23. The texts go to the library as the caller gave them.
    return f(static_cast<unsigned char>(tipoRelatorio), arquivo, mes, ano, razaoSocial, endereco, numero,
             complemento, bairro, cidade, cep, telefone, fax, contato) == kSucessoFornecedor
               ? 0
               : 1;
}

// Builds the texts from the parameter block, cut to fixed widths, and takes the report selection
// from the brand's profile instead of the caller.
int32_t CBemaFamilia::RelatorioSintegra(std::string arquivo, WORD mesAno,
                                        _REG_JQIMP_PARAMETROS_SINTEGRA parametros) {
    auto f = Funcao<FnSintegra>("RelatorioSintegraMFD");
    if (!f) return 1;
    uint16_t mes = 0, ano = 0;
    DesmontaMA(mesAno, &mes, &ano);
    std::string textoMes = ComZeros(mes, 2);
    std::string textoAno = ComZeros(ano, 4);
    // A field may fill its array with no closing zero, so it is first bounded by the array's size
    // and then cut to n characters.
    const auto campo = [](const char* texto, size_t tamanho, int n) { return Corta(AteZero(texto, tamanho).c_str(), n); };
    const auto& p = parametros;
    std::string razao = campo(p.cRazaoSocial, sizeof p.cRazaoSocial, 35);
    std::string endereco = campo(p.cEndereco, sizeof p.cEndereco, 34);
    std::string numero = campo(p.cNumero, sizeof p.cNumero, 5);
    std::string complemento = campo(p.cComplemento, sizeof p.cComplemento, 22);
    std::string bairro = campo(p.cBairro, sizeof p.cBairro, 15);
    std::string cidade = campo(p.cCidade, sizeof p.cCidade, 30);
    std::string cep = campo(p.cCEP, sizeof p.cCEP, 8);
    std::string telefone = campo(p.cTelefone2, sizeof p.cTelefone2, 12);
    std::string fax = campo(p.cTelefone1, sizeof p.cTelefone1, 10);
    std::string contato = campo(p.cContato, sizeof p.cContato, 18);
    std::string nome = Corta(arquivo.c_str(), 259);
    // The texts are local strings that live until the call returns, and their order must follow
    // FnSintegra: with nearly all arguments char*, the compiler would not notice a swap.
    return f(Perfil().selecaoSintegra, nome.data(), textoMes.data(), textoAno.data(), razao.data(), endereco.data(),
             numero.data(), complemento.data(), bairro.data(), cidade.data(), cep.data(), telefone.data(), fax.data(),
             contato.data()) == kSucessoFornecedor
               ? 0
               : 1;
}
