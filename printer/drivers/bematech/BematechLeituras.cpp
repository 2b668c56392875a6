// Readings, the Z reduction, the last reduction's data and the fiscal files.
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/files/ArquivoTexto.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/IniFile.h"
#include "platform/win/Library.h"
#include "printer/core/Espera.h"
#include "printer/core/StatusDlg.h"
#include "printer/drivers/bematech/Bematech.h"
#include "printer/drivers/bematech/BematechComum.h"

using namespace bematech_interno;

namespace {

constexpr DWORD kEsperaLeituraSerial = 3000;
constexpr int kTentativasLeituraSerial = 10;

using lumeta_driver::TextoUI2;
using lumeta_driver::TextoUI4;

// A field of the reduction answer, trimmed; empty when the answer is shorter.
std::string Campo(const std::vector<std::string>& campos, size_t numero) {
    return numero >= 1 && numero <= campos.size() ? Apara(campos[numero - 1]) : std::string();
}

// A fixed-width piece of a field; empty when the field is too short for it.
std::string Pedaco(const std::string& campo, size_t posicao, size_t largura) {
    if (posicao + largura > campo.size()) return {};
    return campo.substr(posicao, largura);
}

std::string SemZeroFinal(const char* buffer, size_t tamanho) { return std::string(buffer, strnlen(buffer, tamanho)); }

}  // namespace

bool CBematech::PegaDiretorioArquivos(std::string* pasta) {
    if (!pasta) return false;
    pasta->clear();
    const std::string instalacao = PegaDiretorioInstalacao(12, "");
    if (instalacao.empty()) return false;
    const std::string ini = ConcatenaCaminho(instalacao, "BemaFI32.ini");
    char valor[260] = {};
    GetPrivateProfileStringA("Sistema", "Path", "", valor, sizeof valor, ini.c_str());
    *pasta = Apara(valor);
    return !pasta->empty();
}

int32_t CBematech::LeituraXSerial(tagREG_REL_TROCA_OPERADOR* leitura) {
    if (!leitura) return 1;
    CStatusDlg janela(nullptr);
    janela.SetPeriodo(0);

    auto chama = [this]() {
        auto f = Biblioteca().Funcao<bematech_interno::Fn0>("Bematech_FI_LeituraXSerial");
        return f && f() == kSucessoFornecedor;
    };
    bool ok = chama();
    for (int tentativa = 0; !ok && tentativa < kTentativasLeituraSerial; ++tentativa) {
        janela.SetTexto("Erro ao gerar informações LeituraX Serial.. Tentando novamente.");
        EsperaLumeta(kEsperaLeituraSerial);
        ok = chama();
    }
    if (!ok) {
        janela.SetTexto("Erro ao gerar informações LeituraX Serial.. Abortando Processo.");
        EsperaLumeta(kEsperaLeituraSerial);
        janela.Fecha();
        return 1;
    }
    EsperaLumeta(kEsperaLeituraSerial);

    std::string retorno;
    CArquivoTexto arquivo;
    if (!PegaPathArqRetorno(&retorno) || !arquivo.Le(retorno)) {
        janela.Fecha();
        return 1;
    }
    ApagaArquivoSeExiste(retorno);

    for (const std::string& linha : arquivo.GetLinhas()) {
        const size_t branco = linha.find_last_of(' ');
        const CY valor = ConverteTextoParaCY(branco == std::string::npos ? linha : linha.substr(branco + 1));
        const std::string minusculas = ParaMinusculas(linha);
        const auto tem = [&minusculas](const char* palavra) { return minusculas.find(palavra) != std::string::npos; };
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
        else if (tem("troco") && !tem("(v)"))
            leitura->vTroco = valor;
    }
    leitura->vVendaLiquida.int64 -= leitura->vSuprimento.int64 + leitura->vTroco.int64;

    char coo[16] = {};
    NumeroCupom(coo);
    leitura->lCOO = static_cast<int32_t>(TextoUI4(SemZeroFinal(coo, sizeof coo)));

    char data[16] = {};
    char hora[16] = {};
    DataHoraImpressora(data, hora);
    std::string textoData = SemZeroFinal(data, sizeof data);
    if (textoData.size() >= 2) textoData.insert(2, 1, '/');
    if (textoData.size() >= 5) textoData.insert(5, 1, '/');
    leitura->iData = TextoParaDMA(textoData);
    leitura->lHora = static_cast<int32_t>(TextoUI4(SemZeroFinal(hora, sizeof hora)));

    janela.Fecha();
    return 0;
}

int32_t CBematech::LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo,
                                        std::string arquivo) {
    std::string retorno;
    if (paraArquivo && (arquivo.empty() || !PegaPathArqRetorno(&retorno))) return 1;
    std::string tipoTexto = completa ? "c" : "s";
    std::string primeiro, ultimo;
    const char* funcao = nullptr;
    if (tipo == 1) {
        primeiro = FormataData(inicio, false, false);
        ultimo = FormataData(fim, false, false);
        funcao = paraArquivo ? "Bematech_FI_LeituraMemoriaFiscalSerialDataMFD" : "Bematech_FI_LeituraMemoriaFiscalDataMFD";
    } else if (tipo == 2) {
        primeiro = ComZeros(inicio, 4);
        ultimo = ComZeros(fim, 4);
        funcao = paraArquivo ? "Bematech_FI_LeituraMemoriaFiscalSerialReducaoMFD"
                             : "Bematech_FI_LeituraMemoriaFiscalReducaoMFD";
    } else {
        return 1;
    }
    auto f = Biblioteca().Funcao<FnTTT>(funcao);
    if (!f) return 1;
    if (f(primeiro.data(), ultimo.data(), tipoTexto.data()) != kSucessoFornecedor) return 1;
    if (!paraArquivo) return 0;
    if (!CopiaSobre(retorno, arquivo)) return 1;
    ApagaArquivoSeExiste(retorno);
    return 0;
}

int32_t CBematech::ReducaoZ(bool horaAjustada) {
    auto f = Biblioteca().Funcao<FnTT>("Bematech_FI_ReducaoZ");
    if (!f) return 1;
    WORD data = 0;
    DWORD hora = 0;
    const int32_t r = horaAjustada ? DataHoraSistemaAjustada(data, hora) : DataHoraImpressora(data, hora);
    if (r != 0) return 1;
    std::string d = FormataData(data, false, false);
    std::string h = FormataHora(hora, true);
    return f(d.data(), h.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::ReducaoZ(char* data, char* hora) {
    auto f = Biblioteca().Funcao<FnTT>("Bematech_FI_ReducaoZ");
    if (!f) return 1;
    std::string d = data ? CortaDeVolta(data, 10) : std::string();
    std::string h = hora ? CortaDeVolta(hora, 8) : std::string();
    return f(d.data(), h.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::DadosUltimaReducaoZ(_REG_JQIMP_DADOS_REDUCAO_Z& dados) {
    std::memset(&dados, 0, sizeof dados);
    auto f = Biblioteca().Funcao<FnT>("Bematech_FI_DadosUltimaReducaoMFD");
    if (!f) return 1;
    CBufferFornecedor buffer(1279);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const auto campos = Divide(buffer.Texto(), ',');
    const auto valor = [&campos](size_t n) { return TextoParaMoeda(Campo(campos, n), 2); };

    dados.iContador1 = TextoUI2(Campo(campos, 2));
    dados.iContador2 = TextoUI2(Campo(campos, 3));
    dados.lContador1 = TextoUI4(Campo(campos, 4));
    dados.lContador2 = TextoUI4(Campo(campos, 5));
    dados.lContador3 = TextoUI4(Campo(campos, 6));
    dados.lContador4 = TextoUI4(Campo(campos, 7));
    dados.iContador3 = TextoUI2(Campo(campos, 9));
    dados.iContador4 = TextoUI2(Campo(campos, 10));
    dados.iContador5 = TextoUI2(Campo(campos, 13));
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
    dados.iDataMovimento = TextoParaDMA(Campo(campos, 37));

    WORD dataReducao = 0;
    int32_t horaReducao = 0;
    if (DataHoraReducao(dataReducao, horaReducao) != 0) return 1;
    dados.iDataReducao = dataReducao;

    dados.vVendaBruta.int64 = dados.vSubstituicaoICMS.int64 + dados.vSubstituicaoISS.int64 +
                              dados.vIsentoICMS.int64 + dados.vIsentoISS.int64 + dados.vNaoIncidenciaICMS.int64 +
                              dados.vNaoIncidenciaISS.int64 + dados.vDescontoICMS.int64 + dados.vDescontoISS.int64 +
                              dados.vCancelamentoICMS.int64 + dados.vCancelamentoISS.int64;
    dados.vValorContabil.int64 =
        dados.vSubstituicaoICMS.int64 + dados.vIsentoICMS.int64 + dados.vNaoIncidenciaICMS.int64;

    std::vector<_REG_JQIMP_ALIQUOTA> aliquotas;
    if (RetornoAliquotas(aliquotas) != 0) return 1;
    const std::string codigos = Campo(campos, 36);
    const std::string totais = Campo(campos, 17);
    size_t guardadas = 0;
    for (const auto& a : aliquotas) {
        if (guardadas >= 16) break;
        if (a.cIndice == 0) continue;
        const size_t posicao = static_cast<size_t>(a.cIndice - 1);
        // A rate whose place lies beyond the answer has no code and no total.
        if (TextoUI2(Pedaco(codigos, posicao * 4, 4)) == 0) continue;
        const CY total = TextoParaMoeda(Pedaco(totais, posicao * 14, 14), 2);
        dados.vVendaBruta.int64 += total.int64;
        if (a.cEhICMS) dados.vValorContabil.int64 += total.int64;
        _REG_JQIMP_ALIQUOTA& destino = dados.aAliquotas[guardadas++];
        destino.vValorAliquota = total;
        destino.iAliquota = a.iAliquota;
        destino.cIndice = a.cIndice;
        destino.cEhICMS = a.cEhICMS;
    }
    return 0;
}

int32_t CBematech::LeNumeroUsuario(std::string* texto) {
    char numero[5] = {};
    if (NumeroSubstituicoesProprietario(numero) != 0) return 1;
    *texto = SemZeroFinal(numero, sizeof numero);
    return 0;
}

int32_t CBematech::PreparaFaixaMFD(BYTE tipo, int32_t inicio, int32_t fim, std::string* tipoTexto,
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
        primeiro->clear();
        ultimo->clear();
    } else {
        return 1;
    }
    return 0;
}

int32_t CBematech::DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    auto f = Biblioteca().Funcao<FnT5>("Bematech_FI_DownloadMFD");
    if (!f || arquivo.empty()) return 1;
    std::string tipoTexto, primeiro, ultimo, usuario;
    if (PreparaFaixaMFD(tipo, inicio, fim, &tipoTexto, &primeiro, &ultimo) != 0) return 1;
    if (LeNumeroUsuario(&usuario) != 0) return 1;
    std::string nome = Corta(arquivo.c_str(), 259);
    return f(nome.data(), tipoTexto.data(), primeiro.data(), ultimo.data(), usuario.data()) == kSucessoFornecedor
               ? 0
               : 1;
}

int32_t CBematech::EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    auto formato = Biblioteca().Funcao<FnT7>("Bematech_FI_FormatoDadosMFD");
    if (!formato || arquivo.empty()) return 1;
    std::string pasta;
    if (!PegaDiretorioArquivos(&pasta)) return 1;
    const std::string baixado = ConcatenaCaminho(pasta, "ArquivoMFD.mfd");
    if (DownloadMFD(baixado, tipo, inicio, fim) != 0) return 1;
    std::string tipoTexto, primeiro, ultimo, usuario;
    if (PreparaFaixaMFD(tipo, inicio, fim, &tipoTexto, &primeiro, &ultimo) != 0) return 1;
    if (LeNumeroUsuario(&usuario) != 0) return 1;
    std::string origem = Corta(baixado.c_str(), 259);
    std::string destino = Corta(arquivo.c_str(), 259);
    std::string formatoTexto = "0";
    return formato(origem.data(), destino.data(), formatoTexto.data(), tipoTexto.data(), primeiro.data(),
                   ultimo.data(), usuario.data()) == kSucessoFornecedor
               ? 0
               : 1;
}

bool CBematech::GeraChavesAssinatura(std::string* primeira, std::string* segunda) {
    HMODULE biblioteca = AfxLoadLibrary("sign_bema.dll");
    if (!biblioteca) return false;
    bool ok = false;
    FnTT genkkey = nullptr;
    if (PegaFuncaoFornecedor(biblioteca, &genkkey, "genkkey")) {
        CBufferFornecedor chave1(257), chave2(257);
        if (genkkey(chave1.Dados(), chave2.Dados()) == kSucessoFornecedor) {
            *primeira = chave1.Texto();
            *segunda = chave2.Texto();
            ok = true;
        }
        // Nothing of the keys stays in memory the library no longer needs.
        std::memset(chave1.Dados(), 0, 257);
        std::memset(chave2.Dados(), 0, 257);
    }
    AfxFreeLibrary(biblioteca);
    return ok;
}

// The steps of the signed files: the maker writes the file into its folder
// under a name made of the serial number and the range; it is copied to the
// caller's path and removed there.
int32_t CBematech::GeraArquivoAssinado(const std::string& arquivo, BYTE tipo, DWORD inicio, DWORD fim,
                                        int geracao) {
    auto f = Biblioteca().Funcao<FnArquivoMFD>("Bematech_FI_ArquivoMFD");
    if (!f || arquivo.empty()) return 1;
    char serie[21] = {};
    if (PegaNumeroSerie(serie) != 0) return 1;
    const std::string numeroSerie = SemZeroFinal(serie, sizeof serie);

    std::string primeiro, ultimo, tipoTexto, nomeFornecedor;
    const auto comBrancos = [](std::string texto, size_t largura) {
        if (texto.size() < largura) texto.append(largura - texto.size(), ' ');
        return texto;
    };
    if (tipo == 1) {
        primeiro = FormataData(static_cast<WORD>(inicio), true, true);
        ultimo = FormataData(static_cast<WORD>(fim), true, true);
        tipoTexto = "D";
        nomeFornecedor = comBrancos(numeroSerie, 20) + "_" + FormataData(static_cast<WORD>(inicio), true, false) +
                         "_" + FormataData(static_cast<WORD>(fim), true, false) + ".txt";
    } else if (tipo == 2) {
        primeiro = ComZeros(inicio, 6);
        ultimo = ComZeros(fim, 6);
        tipoTexto = "C";
        nomeFornecedor = comBrancos(numeroSerie, 15) + "_" + ComZeros(inicio, 0) + "_" + ComZeros(fim, 0) + ".txt";
    } else {
        return 1;
    }

    std::string usuario;
    if (LeNumeroUsuario(&usuario) != 0) return 1;
    usuario = FormataNumero(TextoUI2(usuario), 2);
    std::string chave1, chave2;
    if (!GeraChavesAssinatura(&chave1, &chave2)) return 1;

    std::string origem;
    const int retorno = f(geracao == 0 ? nullptr : origem.data(), primeiro.data(), ultimo.data(), tipoTexto.data(),
                          usuario.data(), geracao, chave1.data(), chave2.data(), 1);
    // The keys serve this one file only.
    std::fill(chave1.begin(), chave1.end(), '\0');
    std::fill(chave2.begin(), chave2.end(), '\0');
    if (retorno != kSucessoFornecedor) return 1;

    std::string pasta;
    if (!PegaDiretorioArquivos(&pasta)) return 1;
    const std::string doFornecedor = ConcatenaCaminho(pasta, nomeFornecedor);
    if (!CopiaSobre(doFornecedor, arquivo)) return 1;
    ApagaArquivoSeExiste(doFornecedor);
    return 0;
}

int32_t CBematech::GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return GeraArquivoAssinado(arquivo, tipo, inicio, fim, 1);
}

int32_t CBematech::GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    return GeraArquivoAssinado(arquivo, tipo, inicio, fim, 2);
}

int32_t CBematech::LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    return GeraArquivoAssinado(arquivo, 1, inicio, fim, 0);
}

int32_t CBematech::RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial,
                                        char* endereco, char* numero, char* complemento, char* bairro, char* cidade,
                                        char* cep, char* telefone, char* fax, char* contato) {
    auto f = Biblioteca().Funcao<FnSintegra>("Bematech_FI_RelatorioSintegraMFD");
    if (!f) return 1;
    return f(static_cast<unsigned char>(tipoRelatorio), arquivo, mes, ano, razaoSocial, endereco, numero,
             complemento, bairro, cidade, cep, telefone, fax, contato) == kSucessoFornecedor
               ? 0
               : 1;
}

int32_t CBematech::RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros) {
    auto f = Biblioteca().Funcao<FnSintegra>("Bematech_FI_RelatorioSintegraMFD");
    if (!f) return 1;
    uint16_t mes = 0, ano = 0;
    DesmontaMA(mesAno, &mes, &ano);
    std::string textoMes = ComZeros(mes, 2);
    std::string textoAno = ComZeros(ano, 4);
    const auto campo = [](const char* texto, size_t tamanho, int n) {
        return Corta(SemZeroFinal(texto, tamanho).c_str(), n);
    };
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
    return f(63, nome.data(), textoMes.data(), textoAno.data(), razao.data(), endereco.data(), numero.data(),
             complemento.data(), bairro.data(), cidade.data(), cep.data(), telefone.data(), fax.data(),
             contato.data()) == kSucessoFornecedor
               ? 0
               : 1;
}
