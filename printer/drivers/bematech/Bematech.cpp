#include "printer/drivers/bematech/Bematech.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/dates/DMA.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "printer/core/Espera.h"
#include "printer/core/Fabrica.h"
#include "printer/core/StatusDlg.h"
#include "printer/drivers/bematech/BematechComum.h"

ZT_REGISTRA_MARCA_IMPRESSORA("Bematech", CBematechMP40FI);

using namespace bematech_interno;

namespace bematech_interno {

std::string Corta(const char* texto, int n) { return CImpressora::TruncaString(texto, n); }

std::string CortaDeVolta(char* buffer, int n) {
    std::string cortado = Corta(buffer, n);
    EscreveDeVolta(buffer, cortado);
    return cortado;
}

std::vector<std::string> Divide(const std::string& texto, char separador) {
    std::vector<std::string> partes;
    size_t ini = 0;
    while (true) {
        const size_t pos = texto.find(separador, ini);
        if (pos == std::string::npos) {
            partes.push_back(texto.substr(ini));
            return partes;
        }
        partes.push_back(texto.substr(ini, pos - ini));
        ini = pos + 1;
    }
}

std::string DigitosValor(CY valor, int casas) { return SomenteDigitosStr(FormataCYCasas(valor, casas)); }

bool ApagaArquivoSeExiste(const std::string& caminho) {
    std::error_code erro;
    std::filesystem::remove(caminho, erro);
    return !std::filesystem::exists(caminho, erro);
}

}  // namespace bematech_interno

namespace {

// Status bits of the maker's answer, in bit order.
const char* const kMensagensST1[8] = {
    "O número do parâmetro CMD é inválido", "Cupom aberto", "Comando inexistente",
    "O primeiro dado CMD não foi ESC", "Impressora em erro", "Erro no relógio", "Pouco Papel", "Fim de Papel"};
const char* const kMensagensST2[8] = {
    "Comando não executado", "CGC/IE do proprietário não foi programado", "Cancelamento não permitido",
    "O número de alíquotas programadas chegou ao limite máximo", "Alíquota não programada",
    "Erro na meória RAM CMOS não volátil", "Memória fiscal lotada", "Tipo de parâmetro CMD inválido"};

// The model texts of the printers that keep their journal in an MFD.
const char* const kModelosMFD[] = {"MP2000FI", "MP2100FI", "MP3000FI", "MP4000FI",
                                   "MP6000FI", "MP6100FI", "MP7000FI"};
const char* const kModelosSensor[] = {"MP2000FI", "MP2100FI", "MP4000FI"};
const char* const kModelosTruncamento[] = {"MP2100FI", "MP3000FI", "MP4000FI", "MP6100FI", "MP7000FI"};

template <size_t N>
bool ContemAlgum(const std::string& texto, const char* const (&lista)[N]) {
    for (const char* m : lista)
        if (texto.find(m) != std::string::npos) return true;
    return false;
}

// The message of a refused text-form sale (an unknown answer leaves it empty).
std::string MensagemFalhaVenda(int retorno) {
    switch (retorno) {
    case 0: return "Erro de comunicação.";
    case -2: return "Parâmetro inválido na função.";
    case -3: return "Alíquota não programada.";
    case -4: return "Arquivo de configuração BemaFI32.ini não encontrado no diretório do sistema.";
    case -5: return "Erro ao abrir a porta de comunicação. ";
    case -27: return "Status da impressora diferente de 6,0,0 (ACK, ST1 e ST2). ";
    default: return "";
    }
}

using lumeta_driver::Cabe;
using lumeta_driver::MostraMensagemTemporizada;
using lumeta_driver::TextoUI2;
using lumeta_driver::TotalItemCalculado;

}  // namespace

CBematech::CBematech() = default;
CBematech::~CBematech() = default;

int32_t CBematech::ChamaSemArgumento(const char* funcao) {
    auto f = m_biblioteca.Funcao<Fn0>(funcao);
    if (!f) return 1;
    return f() == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::ChamaComBuffer(const char* funcao, char* buffer) {
    auto f = m_biblioteca.Funcao<FnT>(funcao);
    if (!f) return 1;
    return f(buffer) == kSucessoFornecedor ? 0 : 1;
}

bool CBematech::PegaPathArqRetorno(std::string* caminho) { return PegaPathArqRetornoComum(caminho); }
int32_t CBematech::AbrePortaSerial() { return SucessoStub(); }
int32_t CBematech::FechaPortaSerial() { return SucessoStub(); }

int32_t CBematech::AberturaDoDia() {
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_AberturaDoDia");
    if (!f) return 1;
    std::string valor = DigitosValor(cyZero, 2);
    std::string forma;
    return f(valor.data(), forma.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::FechamentoDoDia(bool horaAjustada) { return FechamentoDoDiaComum(horaAjustada); }
int32_t CBematech::FechamentoDoDia(char* data, char* hora) { return FechamentoDoDiaComum(data, hora); }

int32_t CBematech::Sangria(CY valor) {
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_Sangria");
    if (!f) return 1;
    std::string texto = DigitosValor(valor, 2);
    if (!Cabe(texto, 14)) return 1;
    return f(texto.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::Suprimento(CY valor, std::string formaPagamento) {
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_Suprimento");
    if (!f) return 1;
    std::string texto = DigitosValor(valor, 2);
    if (!Cabe(texto, 14)) return 1;
    std::string forma = Corta(formaPagamento.c_str(), 16);
    return f(texto.data(), forma.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::ValorFormaPagamento(std::string formaPagamento, char* valor) {
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_VerificaFormasPagamento");
    if (!f || !valor) return 1;
    CBufferFornecedor buffer(3017);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const std::string resposta = buffer.Texto();
    constexpr size_t kEntrada = 58;
    for (size_t i = 0; i < 52; ++i) {
        const size_t ini = i * kEntrada;
        if (ini >= resposta.size()) break;
        const std::string entrada = resposta.substr(ini, kEntrada);
        if (Apara(entrada.substr(0, 16)) != formaPagamento) continue;
        if (entrada.size() < 36) return 1;   // an answer cut short has no amount to give
        std::string digitos = entrada.substr(16, 20);
        digitos.insert(digitos.size() - 2, 1, ',');
        CopiaParaCaller(valor, digitos);
        return 0;
    }
    return 1;
}

int32_t CBematech::VerificaDescricaoFormasPagamento(std::vector<_REG_JQIMP_MEIO_PAGAMENTO>& formas) {
    formas.clear();
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_VerificaFormasPagamentoMFD");
    if (!f) return 1;
    CBufferFornecedor buffer(920);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const auto pecas = Divide(buffer.Texto(), ',');
    for (size_t i = 0; i < pecas.size(); ++i) {
        const std::string descricao = Apara(pecas[i].substr(0, 16));
        if (descricao.empty()) continue;
        _REG_JQIMP_MEIO_PAGAMENTO forma{};
        forma.cIndice = static_cast<uint8_t>(i + 1);
        forma.cVinculado = pecas[i].back() == '1' ? 1 : 0;
        std::strncpy(forma.cDescricao, descricao.c_str(), sizeof forma.cDescricao - 1);
        formas.push_back(forma);
    }
    return 0;
}

int32_t CBematech::NumeroCupom(char* numero) { return ChamaComBuffer("Bematech_FI_NumeroCupom", numero); }

int32_t CBematech::ContadorComprovantesCredito(char* contador) {
    bool mfd = false;
    if (VerificaModeloMFD(&mfd) != 0 || !mfd) return 0;
    return ChamaComBuffer("Bematech_FI_ContadorComprovantesCreditoMFD", contador);
}

int32_t CBematech::NumeroOperacoesNaoFiscais(char* contador) {
    return ChamaComBuffer("Bematech_FI_NumeroOperacoesNaoFiscais", contador);
}

int32_t CBematech::ContadorCupomFiscal(char* contador) {
    bool mfd = false;
    if (VerificaModeloMFD(&mfd) != 0 || !mfd) return 0;
    return ChamaComBuffer("Bematech_FI_ContadorCupomFiscalMFD", contador);
}

int32_t CBematech::ContadorRelatoriosGerenciais(char* contador) {
    bool mfd = false;
    if (VerificaModeloMFD(&mfd) != 0 || !mfd) return 0;
    return ChamaComBuffer("Bematech_FI_ContadorRelatoriosGerenciaisMFD", contador);
}

int32_t CBematech::NumeroSubstituicoesProprietario(char* contador) {
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_NumeroSubstituicoesProprietario");
    if (!f) return 1;
    CBufferFornecedor buffer(5);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    CopiaParaCaller(contador, buffer.Texto().substr(0, 4));
    return 0;
}

int32_t CBematech::NumeroCaixa(char* numero) { return ChamaComBuffer("Bematech_FI_NumeroCaixa", numero); }
int32_t CBematech::NumeroLoja(char* numero) { return ChamaComBuffer("Bematech_FI_NumeroLoja", numero); }

int32_t CBematech::TemCupomAberto(bool* aberto) {
    if (!aberto) return 1;
    auto f = m_biblioteca.Funcao<FnPI>("Bematech_FI_FlagsFiscais");
    if (!f) return 1;
    int flags = 0;
    if (f(&flags) != kSucessoFornecedor) return 1;
    *aberto = (flags & 1) != 0;
    return 0;
}

int32_t CBematech::AbreCupom(std::string cpfCnpj, std::string nome, std::string endereco) {
    auto f = m_biblioteca.Funcao<FnTTT>("Bematech_FI_AbreCupomMFD");
    if (!f) return 1;
    std::string doc = Corta(Apara(cpfCnpj).c_str(), 29);
    std::string n = Corta(Apara(nome).c_str(), 30);
    std::string e = Corta(Apara(endereco).c_str(), 80);
    return f(doc.data(), n.data(), e.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::UsaUnidadeMedida(char* unidade) {
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_UsaUnidadeMedida");
    if (!f) return 1;
    std::string u = Corta(unidade, 2);
    return f(u.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::VendeItem(char* codigo, char* descricao, char* aliquota, bool quantidadeFracionada,
                             char* quantidade, short casasPreco, char* precoUnitario, bool descontoValor,
                             char* desconto) {
    auto vende = m_biblioteca.Funcao<FnVendeItem>("Bematech_FI_VendeItem");
    if (!vende) return 1;
    // Numeric texts longer than their field are refused before anything is
    // sent or written back: cutting them would change the amount.
    const size_t largQtd = quantidadeFracionada ? 7 : 4;
    const size_t largDesc = descontoValor ? 8 : 4;
    if (Corta(precoUnitario, 9).size() > 8 || Corta(quantidade, 8).size() > largQtd ||
        Corta(desconto, 9).size() > largDesc)
        return 1;

    std::string cod = codigo ? CortaDeVolta(codigo, 13) : std::string();
    const std::string descricaoInteira = Corta(descricao, 200);
    if (descricaoInteira.size() >= 30)
        if (auto aumenta = m_biblioteca.Funcao<FnT>("Bematech_FI_AumentaDescricaoItem")) {
            std::string copia = descricaoInteira;
            aumenta(copia.data());
        }
    std::string desc = descricao ? CortaDeVolta(descricao, 29) : std::string();
    std::string aliq = aliquota ? CortaDeVolta(aliquota, 5) : std::string();
    std::string preco = precoUnitario ? CortaDeVolta(precoUnitario, 8) : std::string();
    std::string qtd = quantidade ? CortaDeVolta(quantidade, static_cast<int>(largQtd)) : std::string();
    std::string dsc = desconto ? CortaDeVolta(desconto, static_cast<int>(largDesc)) : std::string();
    std::string tipoQtd = quantidadeFracionada ? "F" : "I";
    std::string tipoDesc = descontoValor ? "$" : "%";

    const int retorno = vende(cod.data(), desc.data(), aliq.data(), tipoQtd.data(), qtd.data(), casasPreco,
                              preco.data(), tipoDesc.data(), dsc.data());
    if (retorno == kSucessoFornecedor) {
        std::string status;
        if (RetornoImpressora(&status) == 0) return 0;
        // The printer took the item: it is on the coupon whatever else its
        // status reports, so the sale succeeds; the operator sees the status.
        CStatusRetImp janela(nullptr);
        janela.SetTexto(status);
        janela.Mostra();
        EsperaLumeta(7000);
        int ack = 0, st1 = 0, st2 = 0;
        VerificaEstadoImpressora(&ack, &st1, &st2);
        janela.Fecha();
        return 0;
    }
    MostraMensagemTemporizada(MensagemFalhaVenda(retorno), 3000);
    return 1;
}

int32_t CBematech::VendeItem(_REG_JQIMP_ITEM_CUPOM& item) {
    item.vTotalItem.int64 = 0;
    auto vende = m_biblioteca.Funcao<FnT9>("Bematech_FI_VendeItemDepartamento");
    if (!vende) return 1;

    CZTCurrencyEx quantidade(item.vQuantidade);
    quantidade.SetArredondamento(1);
    quantidade.SetCasasDecimais(item.cQtdFracionada ? 4 : 0);
    CZTCurrencyEx preco(!item.cPreco3Decimais, false, CZTCurrencyEx(item.vPrecoUnitario));
    CZTCurrencyEx desconto(true, true, CZTCurrencyEx(item.vDesconto));
    item.vQuantidade = quantidade.GetCY();
    item.vPrecoUnitario = preco.GetCY();
    item.vDesconto = desconto.GetCY();

    std::string qtd = DigitosValor(item.vQuantidade, 3);
    std::string prc = DigitosValor(item.vPrecoUnitario, 3);
    std::string acrescimo = DigitosValor(cyZero, 2);
    std::string dsc = DigitosValor(item.vDesconto, 2);
    if (!Cabe(qtd, 7) || !Cabe(prc, 9) || !Cabe(dsc, 10)) return 1;
    std::string unidade = std::string(item.cUnidade, strnlen(item.cUnidade, sizeof item.cUnidade));
    if (unidade.size() < 2) unidade.append(2 - unidade.size(), ' ');
    unidade = unidade.substr(0, 2);
    std::string codigo = std::string(item.cCodigo, strnlen(item.cCodigo, sizeof item.cCodigo)).substr(0, 49);
    std::string descricao =
        std::string(item.cDescricao, strnlen(item.cDescricao, sizeof item.cDescricao)).substr(0, 201);
    std::string aliquota = std::string(item.cAliquota, strnlen(item.cAliquota, sizeof item.cAliquota)).substr(0, 5);
    std::string departamento = "01";

    CY antes{};
    if (SubTotal(antes) != 0) return 1;
    if (vende(codigo.data(), descricao.data(), aliquota.data(), prc.data(), qtd.data(), acrescimo.data(),
              dsc.data(), departamento.data(), unidade.data()) != kSucessoFornecedor)
        return 1;
    CY depois{};
    if (SubTotal(depois) == 0) {
        item.vTotalItem.int64 = depois.int64 - antes.int64;
    } else {
        // The item is on the coupon although the printer's subtotal could not
        // be read again: its total is worked out as the printer charges it.
        bool trunca = false;
        if (VerificaTruncamento(trunca) != 0) trunca = false;
        item.vTotalItem.int64 =
            TotalItemCalculado(item.vPrecoUnitario.int64, item.vQuantidade.int64, trunca) - item.vDesconto.int64;
    }
    return 0;
}

int32_t CBematech::UltimoItemVendido(WORD& item) {
    item = 0;
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_UltimoItemVendido");
    if (!f) return 1;
    CBufferFornecedor buffer(5);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    item = TextoUI2(buffer.Texto());
    return 0;
}

int32_t CBematech::CancelaItem(WORD item) {
    if (item == 0) return ChamaSemArgumento("Bematech_FI_CancelaItemAnterior");
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_CancelaItemGenerico");
    if (!f) return 1;
    std::string numero = ComZeros(item, 3);
    return f(numero.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::CancelaCupom() { return ChamaSemArgumento("Bematech_FI_CancelaCupom"); }

int32_t CBematech::SubTotal(CY& subtotal) {
    subtotal.int64 = 0;
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_SubTotal");
    if (!f) return 1;
    CBufferFornecedor buffer(15);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    subtotal = TextoParaMoeda(Apara(buffer.Texto()), 2);
    return 0;
}

int32_t CBematech::UsaComprovanteDebitoCredito(char* texto) {
    return ChamaComBuffer("Bematech_FI_UsaComprovanteNaoFiscalVinculado", texto);
}

int32_t CBematech::AbreComprovanteNaoFiscalVinculado(char* formaPagamento, char* valor, char* coo) {
    auto f = m_biblioteca.Funcao<FnTTT>("Bematech_FI_AbreComprovanteNaoFiscalVinculado");
    if (!f) return 1;
    if (Corta(valor, 15).size() > 14 || Corta(coo, 7).size() > 6) return 1;
    std::string forma = formaPagamento ? CortaDeVolta(formaPagamento, 16) : std::string();
    std::string v = valor ? CortaDeVolta(valor, 14) : std::string();
    std::string c = coo ? CortaDeVolta(coo, 6) : std::string();
    return f(forma.data(), v.data(), c.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::FechaComprovanteNaoFiscalVinculado() {
    return ChamaSemArgumento("Bematech_FI_FechaComprovanteNaoFiscalVinculado");
}

int32_t CBematech::FechaCupomResumido(char* formaPagamento, char* mensagem) {
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_FechaCupomResumido");
    if (!f) return 1;
    std::string forma = Corta(formaPagamento, 16);
    std::string msg = Corta(mensagem, 384);
    return f(forma.data(), msg.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::IniciaFechamentoCupom(bool acrescimo, bool valor, CY quantia) {
    auto f = m_biblioteca.Funcao<FnTTT>("Bematech_FI_IniciaFechamentoCupom");
    if (!f) return 1;
    std::string tipo = acrescimo ? "A" : "D";
    std::string modo = valor ? "$" : "%";
    std::string texto = valor ? DigitosValor(quantia, 2)
                              : ComZeros(CZTCurrencyEx(quantia).GetCentesimosUI2(), 0);
    if (!Cabe(texto, 14)) return 1;
    return f(tipo.data(), modo.data(), texto.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::EfetuaFormaPagamentoDescricaoForma(char* formaPagamento, char* valor, char* descricao) {
    auto f = m_biblioteca.Funcao<FnTTT>("Bematech_FI_EfetuaFormaPagamentoDescricaoForma");
    if (!f) return 1;
    if (Corta(valor, 15).size() > 14) return 1;
    std::string forma = formaPagamento ? CortaDeVolta(formaPagamento, 16) : std::string();
    std::string v = valor ? CortaDeVolta(valor, 14) : std::string();
    std::string d = descricao ? CortaDeVolta(descricao, 80) : std::string();
    return f(forma.data(), v.data(), d.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::TerminaFechamentoCupom(char* mensagem) {
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_TerminaFechamentoCupom");
    if (!f) return 1;
    std::string msg = mensagem ? CortaDeVolta(mensagem, 320) : std::string();
    return f(msg.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::VerificaImpressoraLigada() { return ChamaSemArgumento("Bematech_FI_VerificaImpressoraLigada"); }

int32_t CBematech::RetornoImpressora(std::string* retorno) {
    int ack = 0, st1 = 0, st2 = 0;
    if (auto f = m_biblioteca.Funcao<FnPI3>("Bematech_FI_RetornoImpressora")) f(&ack, &st1, &st2);
    std::string texto = "ACK = " + ComZeros(ack, 0);
    int32_t resultado = 0;
    if (ack == 6) {
        texto += "\r\n";
        const auto descreve = [&texto](const char* rotulo, int st, const char* const (&mensagens)[8]) {
            if (st <= 0) return;
            texto += "\r\n";
            texto += rotulo;
            texto += ComZeros(st, 0) + "\r\n" + "----------------" + "\r\n";
            for (int bit = 0; bit < 8; ++bit)
                if (st & (1 << bit)) texto += std::string(mensagens[bit]) + "\r\n";
        };
        descreve("Status 1 = ", st1, kMensagensST1);
        descreve("Status 2 = ", st2, kMensagensST2);
        resultado = (st1 > 0 || st2 > 0) ? 1 : 0;
    } else {
        texto += " Comando inválido.";
        resultado = 1;
    }
    if (retorno) *retorno = texto;
    return resultado;
}

int32_t CBematech::VerificaEstadoImpressora(int* ack, int* st1, int* st2) {
    auto f = m_biblioteca.Funcao<FnPI3>("Bematech_FI_VerificaEstadoImpressora");
    if (!f) return 1;
    int a = 0, s1 = 0, s2 = 0;
    const int retorno = f(ack ? ack : &a, st1 ? st1 : &s1, st2 ? st2 : &s2);
    return retorno == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::PegaNumeroSerie(char* numeroSerie) {
    bool mfd = false;
    if (VerificaModeloMFD(&mfd) != 0) return 0;
    auto f = m_biblioteca.Funcao<FnT>(mfd ? "Bematech_FI_NumeroSerieMFD" : "Bematech_FI_NumeroSerie");
    if (!f) return 1;
    CBufferFornecedor buffer(21);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    CopiaParaCaller(numeroSerie, Apara(buffer.Texto()));
    return 0;
}

int32_t CBematech::VerificaTipoImpressoraStr(std::string* tipo) {
    static const char* const kTipos[] = {
        "Impressora fiscal, gaveta, autenticaçao ",
        "Impressora fiscal, gaveta, cutter. ",
        "Impressora fiscal, presenter, autenticaçao. ",
        "Impressora fiscal, presenter, cutter. ",
        "Impressora bilhete de passagem, gaveta, autenticaçao. ",
        "Impressora bilhete de passagem, gaveta, cutter. ",
        "Impressora bilhete de passagem, presenter, autenticaçao. ",
        "Impressora bilhete de passagem, presenter, cutter. ",
    };
    const std::string naoIdentificada = "Não identificada.";
    if (tipo) *tipo = naoIdentificada;
    auto f = m_biblioteca.Funcao<FnPI>("Bematech_FI_VerificaTipoImpressora");
    if (!f) return 1;
    int n = 0;
    if (f(&n) != kSucessoFornecedor) return 1;
    if (tipo) *tipo = (n >= 1 && n <= 8) ? kTipos[n - 1] : naoIdentificada;
    return 0;
}

int32_t CBematech::NomeAplicativo(char* nome) { return ChamaComBuffer("Bematech_FI_ProgramaIdAplicativoMFD", nome); }
int32_t CBematech::VersaoFirmware(char* versao) { return ChamaComBuffer("Bematech_FI_VersaoFirmware", versao); }

int32_t CBematech::PegaCNPJ(char* cnpj) {
    if (!cnpj) return 1;
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_CGC_IE");
    if (!f) return 1;
    CBufferFornecedor cgc(19), ie(16);
    if (f(cgc.Dados(), ie.Dados()) != kSucessoFornecedor) return 1;
    CopiaParaCaller(cnpj, cgc.Texto().substr(0, 18));
    return 0;
}

int32_t CBematech::AcionaGaveta() { return ChamaSemArgumento("Bematech_FI_AcionaGaveta"); }

int32_t CBematech::VerificaEstadoGaveta(bool& aberta) {
    aberta = false;
    auto f = m_biblioteca.Funcao<FnPI>("Bematech_FI_VerificaEstadoGaveta");
    if (!f) return 1;
    int estado = -1;
    if (f(&estado) != kSucessoFornecedor) return 1;
    aberta = estado == 0;
    return 0;
}

int32_t CBematech::DataHoraImpressora(WORD& data, DWORD& hora) {
    data = 0;
    hora = 0;
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_DataHoraImpressora");
    if (!f) return 1;
    CBufferFornecedor d(11), h(9);
    if (f(d.Dados(), h.Dados()) != kSucessoFornecedor) return 1;
    data = TextoParaDMA(d.Texto());
    uint32_t hhmmss = 0;
    if (ConverteTextoParaUI4(h.Texto().c_str(), &hhmmss) >= 0) hora = hhmmss;
    return 0;
}

int32_t CBematech::DataHoraImpressora(char* data, char* hora) {
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_DataHoraImpressora");
    if (!f) return 1;
    return f(data, hora) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::DataMovimento(WORD& data) {
    data = 0;
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_DataMovimento");
    if (!f) return 1;
    CBufferFornecedor d(6);
    if (f(d.Dados()) != kSucessoFornecedor) return 1;
    data = TextoParaDMA(d.Texto());
    return 0;
}

int32_t CBematech::DataHoraReducao(WORD& data, int32_t& hora) {
    data = 0;
    hora = 0;
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_DataHoraReducao");
    if (!f) return 1;
    CBufferFornecedor d(7), h(9);
    if (f(d.Dados(), h.Dados()) != kSucessoFornecedor) return 1;
    data = TextoParaDMA(d.Texto());
    int32_t hhmmss = 0;
    if (ConverteTextoParaI4(h.Texto().c_str(), &hhmmss) >= 0) hora = hhmmss;
    return 0;
}

int32_t CBematech::DataUltimaReducaoZ(char* data) {
    if (!data) return 1;
    return ChamaComBuffer("Bematech_FI_DataMovimentoUltimaReducaoMFD", data);
}

int32_t CBematech::RetornoAliquotas(std::vector<_REG_JQIMP_ALIQUOTA>& aliquotas) {
    aliquotas.clear();
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_RetornoAliquotas");
    if (!f) return 1;
    CBufferFornecedor buffer(80);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    std::vector<_REG_JQIMP_ALIQUOTA> lidas;
    const auto pecas = Divide(buffer.Texto(), ',');
    for (size_t i = 0; i < pecas.size(); ++i) {
        const uint16_t taxa = TextoUI2(Apara(pecas[i]));
        if (taxa == 0) continue;
        _REG_JQIMP_ALIQUOTA a{};
        a.iAliquota = taxa;
        a.cIndice = static_cast<uint8_t>(i + 1);
        a.cEhICMS = 1;
        lidas.push_back(a);
    }
    auto iss = m_biblioteca.Funcao<FnT>("Bematech_FI_VerificaIndiceAliquotasIss");
    if (!iss) return 1;
    CBufferFornecedor bufferIss(49);
    if (iss(bufferIss.Dados()) != kSucessoFornecedor) return 1;
    size_t proxima = 0;
    for (const auto& peca : Divide(bufferIss.Texto(), ',')) {
        BYTE indice = 0;
        if (ConverteTextoParaUI1(Apara(peca).c_str(), &indice) < 0 || indice == 0) continue;
        for (size_t j = proxima; j < lidas.size(); ++j) {
            if (lidas[j].cIndice != indice) continue;
            lidas[j].cEhICMS = 0;
            proxima = j + 1;
            break;
        }
    }
    aliquotas = std::move(lidas);
    return 0;
}

int32_t CBematech::ProgramaAliquota(WORD aliquota, bool iss) {
    if (aliquota < 1 || aliquota > 9999) return 1;
    auto f = m_biblioteca.Funcao<FnTI>("Bematech_FI_ProgramaAliquota");
    if (!f) return 1;
    std::string taxa = ComZeros(aliquota, 4);
    return f(taxa.data(), iss ? 1 : 0) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::AliquotaEstaCadastrada(_REG_JQIMP_ALIQUOTA aliquota, bool& cadastrada) {
    return AliquotaEstaCadastradaComum(aliquota, cadastrada);
}

int32_t CBematech::ProgramaFormaPagto(std::string descricao, bool vinculado) {
    if (descricao.empty()) return 1;
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_ProgramaFormaPagamentoMFD");
    if (!f) return 1;
    std::string forma = Corta(descricao.c_str(), 16);
    std::string flag = vinculado ? "1" : "0";
    return f(forma.data(), flag.data()) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::VerificaImpHorVerao(bool* horarioVerao) {
    if (horarioVerao) *horarioVerao = false;
    auto f = m_biblioteca.Funcao<FnPI>("Bematech_FI_FlagsFiscais");
    if (!f) return 1;
    int flags = 0;
    if (f(&flags) != kSucessoFornecedor) return 1;
    if (horarioVerao) *horarioVerao = (flags & 4) != 0;
    return 0;
}

int32_t CBematech::ProgramaHorarioVerao() { return ChamaSemArgumento("Bematech_FI_ProgramaHorarioVerao"); }

int32_t CBematech::VerificaTruncamento(bool& trunca) {
    trunca = false;
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_VerificaTruncamento");
    if (!f) return 1;
    CBufferFornecedor buffer(2);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    trunca = buffer.Dados()[0] == '1';
    return 0;
}

int32_t CBematech::ImprimeConfiguracoesImpressora() {
    return ChamaSemArgumento("Bematech_FI_ImprimeConfiguracoesImpressora");
}

int32_t CBematech::LeituraX() { return ChamaSemArgumento("Bematech_FI_LeituraX"); }
int32_t CBematech::MapaResumo() { return ChamaSemArgumento("Bematech_FI_MapaResumo"); }

int32_t CBematech::InicioFimCOOsMFD(char* primeiro, char* ultimo) {
    auto f = m_biblioteca.Funcao<FnTT>("Bematech_FI_InicioFimCOOsMFD");
    if (!f) return 1;
    return f(primeiro, ultimo) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::GrandeTotal(char* valor) { return ChamaComBuffer("Bematech_FI_GrandeTotal", valor); }
int32_t CBematech::VendaBruta(char* valor) { return ChamaComBuffer("Bematech_FI_VendaBruta", valor); }

int32_t CBematech::RetornaTotalizadoresNaoFiscais(std::vector<_REG_JQIMP_TOTALIZADOR_NAO_FISCAL>& totalizadores) {
    totalizadores.clear();
    auto f = m_biblioteca.Funcao<FnT>("Bematech_FI_VerificaRecebimentoNaoFiscalMFD");
    if (!f) return 1;
    CBufferFornecedor buffer(1078);
    if (f(buffer.Dados()) != kSucessoFornecedor) return 1;
    const auto pecas = Divide(buffer.Texto(), ',');
    for (size_t i = 0; i < pecas.size(); ++i) {
        const std::string descricao = Apara(pecas[i].substr(0, 19));
        if (descricao.empty()) continue;
        _REG_JQIMP_TOTALIZADOR_NAO_FISCAL t{};
        const std::string& p = pecas[i];
        t.vValor = TextoParaMoeda(Apara(p.size() > 14 ? p.substr(p.size() - 14) : p), 2);
        std::strncpy(t.cDescricao, descricao.substr(0, 15).c_str(), sizeof t.cDescricao - 1);
        t.cIndice = static_cast<uint8_t>(i + 1);
        totalizadores.push_back(t);
    }
    return 0;
}

int32_t CBematech::TravarTeclado(bool trava) { return TravarTecladoComum(trava); }

int32_t CBematech::ModeloImpressora(char* modelo) { return ChamaComBuffer("Bematech_FI_ModeloImpressora", modelo); }

int32_t CBematech::VerificaModeloMFD(bool* mfd) {
    CBufferFornecedor modelo(260);
    if (ModeloImpressora(modelo.Dados()) != 0) return 1;
    const bool eh = ContemAlgum(Apara(modelo.Texto()), kModelosMFD);
    if (mfd) *mfd = eh;
    return 0;
}

int32_t CBematech::VerificaSensorPoucoPapel() {
    CBufferFornecedor modelo(260);
    if (ModeloImpressora(modelo.Dados()) != 0) return 1;
    if (!ContemAlgum(Apara(modelo.Texto()), kModelosSensor)) return 0;
    auto f = m_biblioteca.Funcao<FnPI>("Bematech_FI_VerificaSensorPoucoPapelMFD");
    if (!f) return 1;
    int estado = 0;
    return f(&estado) == kSucessoFornecedor ? 0 : 1;
}

int32_t CBematech::ProgramaTruncamento() {
    CBufferFornecedor modelo(260);
    if (ModeloImpressora(modelo.Dados()) != 0) return 1;
    if (!ContemAlgum(Apara(modelo.Texto()), kModelosTruncamento)) return 0;
    bool trunca = false;
    if (VerificaTruncamento(trunca) != 0) return 1;
    if (trunca) return 0;
    return ChamaSemArgumento("Bematech_FI_ProgramaTruncamento");
}
