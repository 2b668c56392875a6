// The Epson driver's folders, managerial reports, fiscal-memory reading,
// fiscal files (Ato Cotepe, MFD, TDM, MFD mirror, Sintegra) and TEF receipts.
#include "printer/drivers/epson/Epson.h"

#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/files/ApagaArquivo.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "printer/core/ComprovanteTEF.h"
#include "printer/drivers/epson/EpsonComum.h"

using namespace epson_interno;

namespace {

constexpr int32_t kModuloCaixa = 12;
const char* const kSeparador = "\n\r";   // LF CR, the order the receipts are printed with

// The range texts and code of slots 80 to 83; false for an unknown kind or a
// value that does not fit its digits.
bool Faixa(BYTE tipo, int64_t inicio, int64_t fim, std::string* a, std::string* b, int* codigo) {
    switch (tipo) {
    case 1:
        if (inicio < 0 || fim < 0 || inicio > 0xFFFF || fim > 0xFFFF) return false;
        *a = CImpressora::FormataData(static_cast<WORD>(inicio), true, false);
        *b = CImpressora::FormataData(static_cast<WORD>(fim), true, false);
        *codigo = 0;
        return true;
    case 2:
        if (inicio < 0 || fim < 0 || inicio > 999999 || fim > 999999) return false;
        *a = ComZeros(inicio, 6);
        *b = ComZeros(fim, 6);
        *codigo = 2;
        return true;
    case 3:
        a->clear();
        b->clear();
        *codigo = 3;
        return true;
    default: return false;
    }
}

bool TerminaEmTxt(const std::string& nome) {
    return nome.size() >= 4 && ParaMinusculas(nome.substr(nome.size() - 4)) == ".txt";
}

}  // namespace

bool CEpson::PegaPathArqRetorno(std::string* caminho) {
    if (!caminho) return false;
    caminho->clear();
    const std::string pasta = PegaDiretorioInstalacao(kModuloCaixa);
    if (pasta.empty()) return false;
    *caminho = ConcatenaCaminho(pasta, "Retorno.txt");
    return true;
}

bool CEpson::PegaDiretorioArquivos(std::string* pasta) {
    if (!pasta) return false;
    *pasta = Apara(PegaDiretorioInstalacao(kModuloCaixa));
    return !pasta->empty();
}

int32_t CEpson::CadastraRelatorioGerencial(std::string, BYTE&) { return FalhaStub(); }
int32_t CEpson::CadastraRelatorioGerencial(BYTE, std::string) { return FalhaStub(); }

int32_t CEpson::RetornaRelatoriosGerenciais(std::vector<std::string>& nomes) {
    nomes.clear();
    return FalhaStub();
}

int32_t CEpson::BuscaIndiceRelatorioGerencial(std::string, BYTE& indice) {
    indice = 255;
    return FalhaStub();
}

int32_t CEpson::AbreRelatorioGerencial(BYTE) { return FalhaStub(); }

int32_t CEpson::RelatorioGerencial(char* texto) {
    auto f = Biblioteca().Entrada<FnT>("EPSON_NaoFiscal_Imprimir_LinhaEX");
    if (!f) return 1;
    if (AbreRelatorioGerencial(1) != 0) return 1;
    std::string linha = texto ? std::string(texto) : std::string();
    return f(linha.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::FechaRelatorioGerencial() {
    return ChamaComInteiro("EPSON_NaoFiscal_Fechar_Relatorio_Gerencial", 1);
}

int32_t CEpson::LeituraMemoriaFiscal(BYTE tipo, WORD inicio, WORD fim, bool completa, bool paraArquivo,
                                     std::string arquivo) {
    auto f = Biblioteca().Entrada<FnLeituraMF>("EPSON_RelatorioFiscal_Leitura_MF");
    if (!f) return 1;
    if (paraArquivo && arquivo.empty()) return 1;
    std::string a, b;
    int c = 0;
    if (tipo == 1) {
        a = FormataData(inicio, true, false);
        b = FormataData(fim, true, false);
        c = completa ? 1 : 3;
    } else if (tipo == 2) {
        if (inicio > 9999 || fim > 9999) return 1;   // four digits: a larger number would be another reduction
        a = ComZeros(inicio, 4);
        b = ComZeros(fim, 4);
        c = completa ? 0 : 2;
    } else {
        return 1;
    }
    std::string nome = arquivo.substr(0, 259);
    const int t = paraArquivo ? 16 + c : 4 + c;
    return f(a.data(), b.data(), t, 0, nome.data(), 0, 0) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::FazArquivoDeTrabalho(const char* base, const char* sufixo, const std::string& inicio,
                                     const std::string& fim, int faixa, int a, int b, int c,
                                     const std::string& destino) {
    auto f = Biblioteca().Entrada<FnDadosMF>("EPSON_Obter_Dados_MF_MFD");
    if (!f) return 1;
    std::string pasta;
    if (!PegaDiretorioArquivos(&pasta)) return 1;
    const std::string caminhoBase = ConcatenaCaminho(pasta, base);
    std::string primeiro = inicio, ultimo = fim, baseTexto = caminhoBase;
    if (f(primeiro.data(), ultimo.data(), faixa, a, b, c, baseTexto.data()) != kSucessoFornecedor) return 1;
    const std::string trabalho = caminhoBase + sufixo;
    if (!CopiaSobre(trabalho, destino)) return 1;
    ApagaArquivo(trabalho);
    return 0;
}

int32_t CEpson::LeituraMemoriaFiscalAtoCotepe(WORD inicio, WORD fim, std::string arquivo) {
    if (!Biblioteca().Entrada<FnDadosMF>("EPSON_Obter_Dados_MF_MFD")) return 1;
    if (arquivo.empty()) return 1;   // nowhere to copy the file to
    return FazArquivoDeTrabalho("ArquivoAtoCotepe", "_CTP.txt", FormataData(inicio, true, false),
                                FormataData(fim, true, false), 0, 0, 1, 0, arquivo);
}

int32_t CEpson::DownloadMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    if (arquivo.empty()) return 1;
    auto f = Biblioteca().Entrada<FnBinarios>("EPSON_Obter_Arquivos_Binarios");
    if (!f) return 1;
    std::string a, b;
    int codigo = 0;
    if (!Faixa(tipo, inicio, fim, &a, &b, &codigo)) return 1;
    std::string vazio, nome = arquivo.substr(0, 1023);
    return f(a.data(), b.data(), codigo, vazio.data(), nome.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::GerarArquivoMFD(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    if (!Biblioteca().Entrada<FnDadosMF>("EPSON_Obter_Dados_MF_MFD")) return 1;
    if (arquivo.empty()) return 1;
    std::string a, b;
    int codigo = 0;
    if (!Faixa(tipo, inicio, fim, &a, &b, &codigo)) return 1;
    return FazArquivoDeTrabalho("AtoCotepe", "_CTP.txt", a, b, codigo, 0, 2, 0, arquivo);
}

int32_t CEpson::GerarArquivoTDM(std::string arquivo, BYTE tipo, DWORD inicio, DWORD fim) {
    if (!Biblioteca().Entrada<FnDadosMF>("EPSON_Obter_Dados_MF_MFD")) return 1;
    if (arquivo.empty()) return 1;
    std::string a, b;
    int codigo = 0;
    if (!Faixa(tipo, inicio, fim, &a, &b, &codigo)) return 1;
    return FazArquivoDeTrabalho("AtoCotepe", "_CTP.txt", a, b, codigo, 0, 3, 0, arquivo);
}

int32_t CEpson::EspelhoMFD(std::string arquivo, BYTE tipo, int32_t inicio, int32_t fim) {
    if (!Biblioteca().Entrada<FnDadosMF>("EPSON_Obter_Dados_MF_MFD")) return 1;
    if (arquivo.empty()) return 1;
    std::string a, b;
    int codigo = 0;
    if (!Faixa(tipo, inicio, fim, &a, &b, &codigo)) return 1;
    return FazArquivoDeTrabalho("EspelhoMFD", "_ESP.txt", a, b, codigo, 255, 0, 0, arquivo);
}

int32_t CEpson::RelatorioSintegraMFD(char tipoRelatorio, char* arquivo, char* mes, char* ano, char* razaoSocial,
                                     char* endereco, char* numero, char* complemento, char* bairro, char* cidade,
                                     char* cep, char* telefone, char* fax, char* contato) {
    // The month is checked before the printer is asked anything: outside
    // 1 to 12 it has no length.
    const std::string mesTexto = Apara(mes ? std::string(mes) : std::string());
    const std::string anoTexto = Apara(ano ? std::string(ano) : std::string());
    if (!SoDigitos(mesTexto) || mesTexto.size() > 2 || !SoDigitos(anoTexto) || anoTexto.size() > 4) return 1;
    const int m = std::stoi(mesTexto);
    if (m < 1 || m > 12) return 1;
    if (!arquivo || !*arquivo) return 1;

    auto configura = Biblioteca().Entrada<FnSintegra>("EPSON_Config_Dados_Sintegra");
    if (!configura) return 1;
    const auto t = [](char* p) { return p ? std::string(p) : std::string(); };
    std::string c1 = t(razaoSocial), c2 = t(endereco), c3 = t(numero), c4 = t(complemento), c5 = t(bairro),
                c6 = t(cidade), c7 = t(cep), c8, c9 = t(fax), c10 = t(telefone), c11 = t(contato);
    if (configura(c1.data(), c2.data(), c3.data(), c4.data(), c5.data(), c6.data(), c7.data(), c8.data(), c9.data(),
                  c10.data(), c11.data()) != kSucessoFornecedor)
        return 1;

    const int ultimoDia = m == 2 ? (std::stoi(anoTexto) % 4 == 0 ? 29 : 28)
                                 : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
    const std::string mm = ComZeros(m, 2);
    std::string primeiro = "01" + mm + anoTexto;
    std::string ultimo = ComZeros(ultimoDia, 2) + mm + anoTexto;

    // The maker's library adds its own ending: a ".txt" given by the caller
    // goes, and the file's own name (not its folders) is written upper-case.
    std::string nome = arquivo;
    if (TerminaEmTxt(nome)) {
        nome.erase(nome.size() - 4);
        const size_t barra = nome.rfind('/');
        const size_t inicioNome = barra == std::string::npos ? 0 : barra + 1;
        nome = nome.substr(0, inicioNome) + ParaMaiusculas(nome.substr(inicioNome));
        EscreveDeVolta(arquivo, nome);
    }

    auto gera = Biblioteca().Entrada<FnDadosMF>("EPSON_Obter_Dados_MF_MFD");
    if (!gera) return 1;
    const int registros = static_cast<uint16_t>(static_cast<unsigned char>(tipoRelatorio) + 64);
    return gera(primeiro.data(), ultimo.data(), 0, 65535, 0, registros, nome.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CEpson::RelatorioSintegra(std::string arquivo, WORD mesAno, _REG_JQIMP_PARAMETROS_SINTEGRA parametros) {
    auto configura = Biblioteca().Entrada<FnSintegra>("EPSON_Config_Dados_Sintegra");
    if (!configura) return 1;
    const auto campo = [](const char* texto, size_t tamanho, size_t n) {
        return std::string(texto, strnlen(texto, tamanho)).substr(0, n);
    };
    const auto& p = parametros;
    std::string c1 = campo(p.cRazaoSocial, sizeof p.cRazaoSocial, 35);
    std::string c2 = campo(p.cEndereco, sizeof p.cEndereco, 34);
    std::string c3 = campo(p.cNumero, sizeof p.cNumero, 5);
    std::string c4 = campo(p.cComplemento, sizeof p.cComplemento, 22);
    std::string c5 = campo(p.cBairro, sizeof p.cBairro, 15);
    std::string c6 = campo(p.cCidade, sizeof p.cCidade, 30);
    std::string c7 = campo(p.cCEP, sizeof p.cCEP, 8);
    std::string c8 = campo(p.cUF, sizeof p.cUF, 2);
    std::string c9 = campo(p.cTelefone1, sizeof p.cTelefone1, 10);
    std::string c10 = campo(p.cTelefone2, sizeof p.cTelefone2, 12);
    std::string c11 = campo(p.cContato, sizeof p.cContato, 28);
    if (configura(c1.data(), c2.data(), c3.data(), c4.data(), c5.data(), c6.data(), c7.data(), c8.data(), c9.data(),
                  c10.data(), c11.data()) != kSucessoFornecedor)
        return 1;

    auto gera = Biblioteca().Entrada<FnArquivosMF>("EPSON_Obter_Dados_Arquivos_MF_MFD");
    if (!gera) return 1;
    const DMA primeiroDia = DiaMAParaDMA(1, mesAno);
    const DMA ultimoDia = DiaMAParaDMA(31, mesAno);   // clamped to the month's last day
    if (primeiroDia == 0 || ultimoDia == 0) return 1;
    if (arquivo.empty()) return 1;
    // Without the installation folder the work file would land wherever the
    // process happens to run.
    const std::string pasta = PegaDiretorioInstalacao(kModuloCaixa);
    if (Apara(pasta).empty()) return 1;
    const std::string base = ConcatenaCaminho(pasta, "Sintegra");
    std::string primeiro = FormataData(primeiroDia, true, false), ultimo = FormataData(ultimoDia, true, false);
    std::string baseTexto = base.substr(0, 1023);
    CBufferEpson saida1(1024), saida2(1024);
    if (gera(primeiro.data(), ultimo.data(), 0, 0, 0, 127, baseTexto.data(), saida1.Dados(), saida2.Dados()) !=
        kSucessoFornecedor)
        return 1;
    const std::string trabalho = base + "_SIN.txt";
    if (!CopiaSobre(trabalho, arquivo)) return 1;
    ApagaArquivo(trabalho);
    return 0;
}

// A TEF receipt counts as printed only when every line went to the printer
// and its linked receipt closed:
// a line that the printer refuses is handled as one it did not answer for
// (the operator is asked), a reprint goes through a linked receipt opened
// again (this brand has no managerial report to fall back on), every way out
// unlocks keyboard and mouse, and the wait for the TEF manager after giving up
// ends. A receipt asked for in the managerial report is refused with a box
// that says why.
int32_t CEpson::ImprimeTEF(HWND pai, char redeTEF, char* arquivo, char* formaPagamento, bool jaAberto,
                           char* valor) {
    // This brand has no managerial report: a receipt asked for there cannot
    // be printed, and the operator is told so at once (neither "not
    // answering" nor a wait for the printer).
    if (jaAberto) {
        MessageBoxA(pai, kTextoSemRelatorioGerencialTEF, "Tovra ECF", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        return 1;
    }
    TravarTeclado(true);
    const auto falha = [this]() {
        TravarTeclado(false);
        return 1;
    };

    std::vector<std::string> linhas;
    if (!lumeta_driver::LeLinhasComprovanteTEF(arquivo, &linhas)) return falha();
    // A receipt with nothing to print is not a printed receipt.
    if (linhas.empty()) return falha();

    // The caller's form and amount as the linked receipt first took them.
    std::string forma = formaPagamento ? std::string(formaPagamento) : std::string();
    std::string quantia = valor ? std::string(valor) : std::string();
    const auto abreVinculado = [&]() {
        std::string f = forma, v = quantia, coo;
        return AbreComprovanteNaoFiscalVinculado(f.data(), v.data(), coo.data());
    };
    if (AbreComprovanteNaoFiscalVinculado(formaPagamento, valor, nullptr) != 0) return falha();
    forma = formaPagamento ? std::string(formaPagamento) : std::string();
    quantia = valor ? std::string(valor) : std::string();

    const auto pergunta = [pai]() {
        return lumeta_driver::PerguntaStatusImpressora(pai, lumeta_driver::kPerguntaImpressoraNaoResponde);
    };
    const auto desiste = [&]() {
        TravarTeclado(false);
        lumeta_driver::AguardaGerenciadorTEF(pai, redeTEF);
        return falha();
    };
    // After Yes: the document in the printer is closed and the receipt is
    // printed again from its first line in a new one.
    const auto reimprime = [&]() {
        lumeta_driver::PreparaReimpressaoTEF(*this);
        abreVinculado();
    };
    const auto imprime = [&](std::string& linha) {
        return UsaComprovanteDebitoCredito(linha.data());
    };

    while (true) {
        TravarTeclado(true);
        bool completo = true;
        for (size_t i = 0; i < linhas.size(); ++i) {
            std::string buffer = (i == 0 ? std::string(kSeparador) : std::string()) + linhas[i] + kSeparador;
            if (VerificaImpressoraLigada() == 0 && imprime(buffer) == 0) continue;
            TravarTeclado(false);
            if (pergunta() != IDYES) return desiste();
            reimprime();
            completo = false;
            break;
        }
        if (!completo) continue;
        if (VerificaImpressoraLigada() != 0) {
            TravarTeclado(false);
            if (pergunta() != IDYES) return desiste();
            reimprime();
            continue;
        }
        // The receipt counts as printed only once its linked receipt closed.
        const int32_t fechado = FechaComprovanteNaoFiscalVinculado();
        TravarTeclado(false);
        return fechado == 0 ? 0 : 1;
    }
}
