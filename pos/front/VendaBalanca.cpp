// The scale sale: the scale port opened and read, dialog 163 run (F12,
// commands 32786 and 32788) and the item it returns (weight, unit price,
// product) filled into the screen's item fields and sold through the
// printer's text form, as a product, a service or a kit's components, with
// its own tax-code choice. Every text goes to the printer as digits only,
// the decimals implied by the price decimals and the fractional flag.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/money/Arredondamento.h"
#include "foundation/ui/PedidoAutorizacao.h"
#include "foundation/money/ZTCurrencyEx.h"
#include "foundation/money/ZTCurrencyEx8.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/FitaDetalhe.h"
#include "pos/front/TelaFormulario101.h"
#include "pos/front/VendaBalanca.h"
#include "pos/front/VendaroBalanca.h"
#include "pos/front/VendaroItem.h"
#include "pos/store/ConsumidorSC.h"
#include "pos/store/ControlesTelaVenda.h"
#include "pos/store/Legendas.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/kesban/Kesban.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"

namespace {

constexpr const char* kTextoLimiteCredito =
    "Venda bloqueada.\nLimite de crédito atingido.\nCliente deverá comparecer junto ao setor financeiro\npara "
    "realizar ajustes de crédito antes de realizar\nnovas compras nesse estabelecimento.";
constexpr const char* kTextoLeituraProduto = "Não foi possível realizar a leitura do produto.";
constexpr const char* kTextoLeituraServico = "Não foi possível ler o serviço da base local.";
constexpr const char* kTextoSemDireito = "O usuário não tem permissão para aplicar descontos unitários.";
constexpr const char* kTextoCupomNaoAberto = "Não foi possivel abrir o Cupom Fiscal.";
constexpr const char* kTextoSemUF = "Não foi possível identificar a UF em que se encontra a impressora.";
constexpr const char* kTextoSemAliquota = "Não há alíquotas de ICMS cadastradas para operações de saída.";
constexpr const char* kTextoInconsistencia = "Último Item cancelado por inconsistência nos descontos!";
constexpr const char* kTextoDescontoKit =
    "O valor total de descontos dados ultrapassa o valor permitido (definido no Cadastro de ECFs ou nas Propriedades "
    "do Tovra ECF).";


std::string Minusculo(std::string texto) {
    const auto inicio = texto.find_first_not_of(' ');
    const auto fim = texto.find_last_not_of(' ');
    texto = inicio == std::string::npos ? std::string() : texto.substr(inicio, fim - inicio + 1);
    for (char& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texto;
}

int64_t Potencia10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

using zt_money_arredonda::QuocienteMeioParaPar;

// numerador / divisor rounded half away from zero.
int64_t DivideMeioAcima(__int128 numerador, __int128 divisor) {
    const bool negativo = (numerador < 0) != (divisor < 0);
    if (numerador < 0) numerador = -numerador;
    if (divisor < 0) divisor = -divisor;
    const auto q = static_cast<int64_t>((numerador * 2 + divisor) / (divisor * 2));
    return negativo ? -q : q;
}

// A value of `origem` implied decimals as the digits of `casas` decimals
// (truncated), at least one digit before the implied point.
std::string Digitos(int64_t valor, int origem, int casas) {
    const int64_t inteiro = casas <= origem ? valor / Potencia10(origem - casas) : valor * Potencia10(casas - origem);
    std::string texto = std::to_string(inteiro < 0 ? -inteiro : inteiro);
    if (texto.size() < static_cast<size_t>(casas) + 1) texto.insert(0, casas + 1 - texto.size(), '0');
    return texto;
}

// The 4-digit tax code of a rate in hundredths of a percent.
std::string CodigoAliquota(unsigned aliquota) {
    std::string texto = std::to_string(aliquota);
    if (texto.size() < 4) texto.insert(0, 4 - texto.size(), '0');
    return texto;
}

// The rate reduced (or increased) by its percentage, half to even.
uint16_t AliquotaEfetiva(const REG_DPL_PRODUTOS_ALIQUOTAS& a) {
    if (a.iPercentual == 0) return a.iAliquota;
    const int64_t parte = QuocienteMeioParaPar(static_cast<int64_t>(a.iAliquota) * a.iPercentual, 10000);
    return static_cast<uint16_t>(a.cAumenta ? a.iAliquota + parte : a.iAliquota - parte);
}

// D, I and S are sent as "II", N as "NN", F as "FF".
void SubstituiCodigoPorLetra(char letra, std::string& codigo) {
    switch (letra) {
    case 'D':
    case 'I':
    case 'S': codigo = "II"; break;
    case 'N': codigo = "NN"; break;
    case 'F': codigo = "FF"; break;
    default: break;
    }
}

void Copia(char* destino, size_t tamanho, const std::string& texto) {
    std::memset(destino, 0, tamanho);
    std::memcpy(destino, texto.data(), std::min(texto.size(), tamanho - 1));
}

// The digits of a number text with that many decimals, in ten-thousandths.
int64_t DezMilesimos(const std::string& digitos, int casas) {
    int64_t n = 0;
    for (char c : digitos)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    for (int k = casas; k < 4; ++k) n *= 10;
    return n;
}

// The item sale of the block through the printer's record form: the same
// code, texts, decimals and discount the text form would send, and the
// product's unit, which the text form cannot carry (a weighed product would
// be printed in "UN" where the sales screen prints "KG").
bool VendeBloco(const REG_ITEM_VENDA_TEXTO& t, const std::string& codigoAliquota) {
    _REG_JQIMP_ITEM_CUPOM r{};
    Copia(r.cCodigo, sizeof r.cCodigo, t.codigo);
    Copia(r.cDescricao, sizeof r.cDescricao, t.descricao);
    Copia(r.cUnidade, sizeof r.cUnidade, t.unidade);
    Copia(r.cAliquota, sizeof r.cAliquota, codigoAliquota);
    r.cQtdFracionada = t.quantidadeFracionada ? 1 : 0;
    r.cPreco3Decimais = t.casasValorUnitario > 2 ? 1 : 0;
    r.vQuantidade.int64 = DezMilesimos(t.quantidade, t.quantidadeFracionada ? 3 : 0);
    r.vPrecoUnitario.int64 = DezMilesimos(t.valorUnitario, t.casasValorUnitario);
    r.vDesconto.int64 = DezMilesimos(t.desconto, 2);
    return ::VendeItem(r);
}

// The product's tax rate: the first of its rates for the till's state (a
// rate without a state counts as the till's) and branch (or any branch) with
// applicability 1, its code with the tax letter; a product without rates
// takes the branch's default code. False, the operator told, when the till
// has no state or none of the rates fits.
bool AliquotaProduto(const std::string& empresa, const REG_DPL_CONTROLE& controle,
                     const std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>& aliquotas, std::string& codigoAliquota,
                     int64_t& valorAliquota, char& letra) {
    const std::string uf = Minusculo(TextoDoCampo(controle.cUF, sizeof controle.cUF));
    if (!aliquotas.empty()) {
        if (uf.empty()) {
            AfxMessageBox(kTextoSemUF, MB_OK | MB_ICONWARNING);
            return false;
        }
        const REG_DPL_PRODUTOS_ALIQUOTAS* escolhida = nullptr;
        for (const REG_DPL_PRODUTOS_ALIQUOTAS& a : aliquotas) {
            std::string estado = Minusculo(TextoDoCampo(a.cUF, sizeof a.cUF));
            if (estado.empty()) estado = uf;
            if (estado == uf && (a.iFilial == controle.iFilial || a.iFilial == 0) && a.cAplicabilidade == 1) {
                escolhida = &a;
                break;
            }
        }
        if (!escolhida) {
            AfxMessageBox(kTextoSemAliquota, MB_OK | MB_ICONWARNING);
            return false;
        }
        const uint16_t aliquota = AliquotaEfetiva(*escolhida);
        codigoAliquota = CodigoAliquota(aliquota);
        valorAliquota = static_cast<int64_t>(aliquota) * 100;
        letra = static_cast<char>(std::toupper(static_cast<unsigned char>(escolhida->cSitTributaria)));
        SubstituiCodigoPorLetra(letra, codigoAliquota);
    } else {
        REG_DPL_ALIQ_PADRAO_FILIAL padrao{};
        if (CVendaroDados().LeAliquotaPadraoFilial(empresa, controle.iFilial, &padrao))
            codigoAliquota = CodigoAliquota(padrao.iAliquota);
    }
    return true;
}

// The product's description followed, for each of its grades the item
// names, by " - " and the grade item's description (the dash alone when it
// cannot be read).
std::string DescricaoComGrades(CVendaroDados& dados, const std::string& empresa, const REG_DPL_PRODUTOS& p,
                               const uint16_t (&itensGrade)[3]) {
    std::string descricao = TextoDoCampo(p.cDescricao, sizeof p.cDescricao);
    const uint16_t grades[3] = {p.iGrade1, p.iGrade2, p.iGrade3};
    for (int n = 0; n < 3; ++n) {
        if (grades[n] == 0 || itensGrade[n] == 0) continue;
        descricao += " - ";
        REG_DPL_GRADES_PRO_ITENS g{};
        if (dados.LeItemGrade(empresa, grades[n], itensGrade[n], &g))
            descricao += TextoDoCampo(g.cDescricao, sizeof g.cDescricao);
    }
    return descricao;
}

// A kit component's tax rate: the first of its rates for the till's state
// (a rate without a state counts as the till's; the first rate when the till
// has no state) and branch (or any branch), its code with the tax letter; no
// rate fitting, the first rate's letter without a code; a product without
// rates takes the branch's default code and rate.
void AliquotaComponenteKit(const std::string& empresa, const REG_DPL_CONTROLE& controle, const std::string& uf,
                           const std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>& aliquotas, std::string& codigoAliquota,
                           int64_t& valorAliquota, char& letra) {
    if (!aliquotas.empty()) {
        const REG_DPL_PRODUTOS_ALIQUOTAS* escolhida = nullptr;
        if (uf.empty()) {
            escolhida = &aliquotas.front();
        } else {
            for (const REG_DPL_PRODUTOS_ALIQUOTAS& a : aliquotas) {
                std::string estado = Minusculo(TextoDoCampo(a.cUF, sizeof a.cUF));
                if (estado.empty()) estado = uf;
                if (estado == uf && (a.iFilial == controle.iFilial || a.iFilial == 0)) {
                    escolhida = &a;
                    break;
                }
            }
        }
        if (escolhida) {
            const uint16_t aliquota = AliquotaEfetiva(*escolhida);
            codigoAliquota = CodigoAliquota(aliquota);
            valorAliquota = static_cast<int64_t>(aliquota) * 100;
            letra = static_cast<char>(std::toupper(static_cast<unsigned char>(escolhida->cSitTributaria)));
        } else {
            letra = static_cast<char>(std::toupper(static_cast<unsigned char>(aliquotas.front().cSitTributaria)));
        }
        SubstituiCodigoPorLetra(letra, codigoAliquota);
    } else {
        REG_DPL_ALIQ_PADRAO_FILIAL padrao{};
        if (CVendaroDados().LeAliquotaPadraoFilial(empresa, controle.iFilial, &padrao)) {
            codigoAliquota = CodigoAliquota(padrao.iAliquota);
            valorAliquota = static_cast<int64_t>(padrao.iAliquota) * 100;
        }
    }
}

// ---- The scale port

// An absent scale must not hold the till: after this many failed openings
// in a row the operator decides, and an unanswered question means No.
constexpr int kAberturasAntesDaPergunta = 3;

std::string PerguntaRepeticao(const char* mensagem) { return std::string(mensagem) + " \n\nTentar novamente?\n"; }

bool OperadorRepete(const char* mensagem) {
    return PerguntaTentarNovamente(nullptr, PerguntaRepeticao(mensagem), kLegendaDuplano,
                                   MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL | MB_DEFBUTTON2,
                                   LeituraResposta::SoSimRepete) == Repeticao::Repete;
}

// The port number that follows "COM" in the setting; -1 without "COM".
int NumeroPorta(const std::string& porta) {
    const auto com = porta.find("COM");
    if (com == std::string::npos) return -1;
    int numero = 0;
    for (size_t i = com + 3; i < porta.size() && porta[i] >= '0' && porta[i] <= '9' && numero < 100000; ++i)
        numero = numero * 10 + (porta[i] - '0');
    return numero;
}

}  // namespace

bool CVendaBalanca::LePesoBalanca() {
    int falhasAbertura = 0;
    while (!portaBalancaAberta) {
        ::FinalizaBalanca();
        ::InicializaBalanca();
        balanca = nullptr;
        const int porta = NumeroPorta(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Porta"));
        if (porta < 0) break;
        char mensagem[kKesbanTamanhoTexto] = {};
        if (!AbrePortaSerial(&balanca, porta, 9600, 8, 0, 0, mensagem)) {
            balanca = nullptr;
            if (++falhasAbertura < kAberturasAntesDaPergunta) continue;
            falhasAbertura = 0;
            if (!OperadorRepete(mensagem)) break;
            continue;
        }
        char peso[kKesbanTamanhoTexto] = {}, resposta[kKesbanTamanhoTexto] = {},
             dispositivo[kKesbanTamanhoTexto] = {}, reservado[kKesbanTamanhoTexto] = {};
        std::memset(mensagem, 0, sizeof mensagem);
        if (LeituraBalanca(balanca, peso, resposta, dispositivo, reservado, mensagem)) {
            portaBalancaAberta = true;
            break;
        }
        // The port stays unused until the next try reopens it.
        ::FechaPortaSerial(balanca);
        balanca = nullptr;
        if (!OperadorRepete(mensagem)) break;
    }
    return portaBalancaAberta;
}

void CVendaBalanca::FechaBalanca(const std::function<void()>& rastro) {
    if (portaBalancaAberta) {
        if (rastro) rastro();
        ::FechaPortaSerial(balanca);
    }
    ::FinalizaBalanca();
    balanca = nullptr;
    portaBalancaAberta = false;
}

void CVendaBalanca::OnVendaBalanca() {
    if (m_tela.Bloqueado()) {
        ZTMensagem(kMsgECFBloqueado);
        return;
    }
    CVendaroBalanca dialogo(*this);
    if (!executaBalanca || !executaBalanca(dialogo)) return;
    REG_DPL_CX_CI item{};
    if (!dialogo.GetItem(&item)) return;
    if (vendeItemBalanca)
        vendeItemBalanca(item);
    else
        VendeItemBalanca(item);
}

WORD CVendaBalanca::TabelaProduto() {
    IControlesItem* controlesItem = m_tela.ControlesItem();
    return controlesItem ? controlesItem->GetCodigoTabPrecoProduto() : m_tela.TabPrecoProduto();
}

WORD CVendaBalanca::TabelaServico() {
    IControlesItem* controlesItem = m_tela.ControlesItem();
    return controlesItem ? controlesItem->GetCodigoTabPrecoServico() : m_tela.TabPrecoServico();
}

bool CVendaBalanca::VendeItemBalanca(const REG_DPL_CX_CI& leitura) { return VendeItemBalanca(leitura, true); }

// The scale item's sale as it is built: the screen's values read before
// anything is computed, then what the printer's text form and the item
// record receive.
struct CVendaBalanca::SItemBalanca {
    bool percentual = false;
    int64_t unitario8 = 0, quantidade8 = 0, desconto8 = 0;
    REG_DPL_CX_CI item{};
    REG_ITEM_VENDA_TEXTO texto;
    std::string codigoAliquota;
    char letra = 0;
    int64_t descontoPorUnidade4 = 0;
};

bool CVendaBalanca::VendeItemBalanca(const REG_DPL_CX_CI& leitura, bool carregaProduto) {
    // A weighed item refused for any cause (the till blocked, its product
    // unreadable, the discount not authorised, a quantity, price or discount
    // the checks refuse, worth nothing, the printer silent, the coupon not
    // opened) ends through the one refusal: nothing of it stays on the screen
    // (the dialog's reading filled the item fields), so nothing typed next
    // sells it; with no coupon open the sale ends.
    const auto recusa = [this] {
        m_tela.RecusaItemSemCupom();
        return false;
    };
    if (!PodeVenderItemBalanca()) return recusa();
    REG_DPL_PRODUTOS produto{};
    if (!CarregaProdutoBalanca(leitura, carregaProduto, produto)) return recusa();
    m_formulario.SetValor(ctl::TotalItem, 0, 2);
    if (!AutorizaDescontoBalanca()) return recusa();
    if (!m_tela.ValidaQuantidadePesada()) return recusa();
    const bool kit = produto.cKit == 1 && !m_formulario.Marcado(ctl::RadioServico);
    if (!kit && (!m_tela.ValidaValorUnitario(true) || !m_tela.ValidaDescontoUnitario(true))) return recusa();
    // An item worth nothing (a few grams at 0,00) is refused, with the
    // reason, before a coupon is opened for it.
    if (TotalItemBalanca(kit, produto) <= 0) {
        ZTMensagem(kMsgValorTotalItemNaoPositivo);
        return recusa();
    }

    if (!AguardaImpressoraLigada(kLegendaDuplano, LeituraResposta::SoNaoDesiste)) return recusa();

    if (!m_tela.IniciaVenda()) {
        MessageBoxA(nullptr, kTextoCupomNaoAberto, kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        m_tela.RecusaItemSemCupom();
        return true;
    }
    if (kit) return VendeKitBalanca(produto);

    SItemBalanca venda;
    venda.percentual = m_formulario.EmModoPercentual();
    venda.unitario8 = m_formulario.GetValor(ctl::ValorUnitario);
    venda.quantidade8 = m_formulario.GetValor(ctl::Quantidade);
    venda.desconto8 = m_formulario.GetValor(ctl::DescontoUnitario);
    // The kind's flag is set before the item is built: an item that then
    // fails leaves it set.
    const bool servico = m_formulario.Marcado(ctl::RadioServico);
    m_tela.MarcaVendido(servico);
    if (!(servico ? MontaServicoBalanca(venda) : MontaProdutoBalanca(leitura, venda))) {
        m_tela.RecusaItemSemCupom();
        m_formulario.Foca(ctl::Produto);
        return false;
    }
    if (!ImprimeItemBalanca(venda)) return false;
    return ConfereCupomAposItemBalanca();
}

// What the item on the screen charges (4 decimals): a kit its components'
// totals, anything else the screen's unit value, quantity and discount at
// cents, as the printer computes them.
int64_t CVendaBalanca::TotalItemBalanca(bool kit, const REG_DPL_PRODUTOS& produto) {
    const int64_t quantidade4 = m_formulario.GetValor(ctl::Quantidade) / 10000;
    if (kit) return TotalKitBalanca(produto.lPonteiroProduto, quantidade4);
    CCamposValorItem campos;
    campos.valorUnitario8 = m_formulario.GetValor(ctl::ValorUnitario);
    campos.casasValorUnitario = m_formulario.GetCasas(ctl::ValorUnitario);
    campos.desconto8 = m_formulario.GetValor(ctl::DescontoUnitario);
    campos.descontoPercentual = m_formulario.EmModoPercentual();
    campos.quantidade4 = quantidade4;
    campos.casasQuantidade = m_formulario.GetCasas(ctl::Quantidade);
    return ::CalculaTotalItem(campos, m_tela.ImpressoraTrunca());
}

// A blocked till or a product whose grades are missing sells nothing; the
// credit warning is shown once per coupon.
bool CVendaBalanca::PodeVenderItemBalanca() {
    if (m_tela.Bloqueado()) {
        ZTMensagem(kMsgECFBloqueado);
        return false;
    }
    if (!m_tela.VerificaGradesInformadas()) {
        ZTMensagem(kMsgInformeGradesProduto);
        return false;
    }
    if (!m_tela.CupomAberto()) m_venda.limiteCreditoAvisado = false;
    if (!m_tela.ExibeLimiteCredito() && !m_venda.limiteCreditoAvisado) {
        MessageBoxA(nullptr, kTextoLimiteCredito, kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
        m_venda.limiteCreditoAvisado = true;
    }
    m_formulario.Foca(ctl::Quantidade);
    return true;
}

// The product of the scale's reading put on the screen (quantity, unit
// value, total), or, without `carregaProduto`, the product the screen's
// fields already name.
bool CVendaBalanca::CarregaProdutoBalanca(const REG_DPL_CX_CI& leitura, bool carregaProduto,
                                                   REG_DPL_PRODUTOS& produto) {
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    if (carregaProduto) {
        m_tela.SetProdutoServico(0);
        _REG_POSICAO_PRODUTOPS posicao{};
        posicao.lPonteiroProduto = static_cast<uint32_t>(leitura.lPonteiroProduto);
        int32_t registro = 0;
        if (!dados.LeProdutoAliquotas(empresa, posicao, &registro, &produto)) {
            AfxMessageBox(kTextoLeituraProduto, MB_OK | MB_ICONWARNING);
            return false;
        }
        if (IControlesItem* controlesItem = m_tela.ControlesItem())
            controlesItem->SetPosicaoPro(static_cast<uint32_t>(registro));
        m_formulario.Foca(ctl::Quantidade);
        m_formulario.SetValor(ctl::Quantidade, leitura.vQuantidade * 10000, 3);
        m_formulario.SetValor(ctl::ValorUnitario, leitura.vValorUnitario,
                              m_formulario.GetCasas(ctl::ValorUnitario));
        m_tela.CalculaTotalItem();
        // The reading puts another product on the screen: its own IPI of one
        // unit, at the reading's price, replaces the last product's (none
        // when its IPI record cannot be read: the item is then refused).
        REG_DPL_PRODUTOS_IPI ipi{};
        int64_t ipi4 = 0;
        if (dados.LeProdutoIPI(empresa, static_cast<int32_t>(produto.lPonteiroProduto),
                               m_tela.AppInfo().GetControle().iFilial, &ipi))
            ipi4 = IpiDeUmaUnidade8(ipi, m_formulario.GetValor(ctl::ValorUnitario),
                                    m_formulario.GetCasas(ctl::ValorUnitario)) / 10000;
        m_tela.DefineIpiUnitario(ipi4);
    } else {
        _REG_POSICAO_PRODUTOPS posicao{};
        if (IControlesItem* controlesItem = m_tela.ControlesItem()) controlesItem->GetGradesPro(posicao);
        if (posicao.lPonteiroProduto == 0) posicao.lPonteiroProduto = static_cast<uint32_t>(leitura.lPonteiroProduto);
        int32_t registro = 0;
        dados.LeProdutoAliquotas(empresa, posicao, &registro, &produto);
    }
    return true;
}

// A unit discount needs right 16: the session user's, or a supervisor's.
bool CVendaBalanca::AutorizaDescontoBalanca() {
    if (m_formulario.GetValor(ctl::DescontoUnitario) == 0) return true;
    const REG_DPL_CONTROLE& controle = m_tela.AppInfo().GetControle();
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_USUARIOS usuario{};
    if (!dados.LeUsuario(empresa, controle.iUsuario, &usuario)) usuario = REG_DPL_USUARIOS{};
    if (usuario.cTodosDireitos == 0 && !dados.UsuarioTemPermissao(empresa, controle.iUsuario, 16)) {
        // The supervisor authorises on a copy: the session user stays.
        REG_DPL_CONTROLE copia = controle;
        uint16_t codigo = 0;
        const CPedidoAutorizacao pedido(NomeDireito(16));
        if (!m_formulario.ExecutaAutorizacao(copia, codigo)) return false;
        if (!dados.UsuarioTemPermissao(empresa, codigo, 16)) {
            AfxMessageBox(kTextoSemDireito, MB_OK);
            return false;
        }
    }
    return true;
}

// A product: its grades' descriptions, the tax rate of the till's state and
// branch (or the branch's default), the unit discount and the IPI.
bool CVendaBalanca::MontaProdutoBalanca(const REG_DPL_CX_CI& leitura, SItemBalanca& venda) {
    const REG_DPL_CONTROLE& controle = m_tela.AppInfo().GetControle();
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_CX_CI& item = venda.item;
    REG_ITEM_VENDA_TEXTO& texto = venda.texto;
    _REG_POSICAO_PRODUTOPS posicao{};
    if (IControlesItem* controlesItem = m_tela.ControlesItem()) {
        controlesItem->GetGradesPro(posicao);
        uint16_t* itensGrade[3] = {&posicao.iPonteiroItemGrade1, &posicao.iPonteiroItemGrade2,
                                   &posicao.iPonteiroItemGrade3};
        for (int n = 1; n <= 3; ++n)
            if (*itensGrade[n - 1] != 0) *itensGrade[n - 1] = controlesItem->GetPosicaoGradeProItem(n);
    }
    if (posicao.lPonteiroProduto == 0) posicao.lPonteiroProduto = static_cast<uint32_t>(leitura.lPonteiroProduto);
    std::vector<REG_DPL_PRODUTOS_ALIQUOTAS> aliquotas;
    int32_t registro = 0;
    REG_DPL_PRODUTOS p{};
    // A product that cannot be read is not sent as an empty item.
    if (!dados.LeProdutoAliquotas(empresa, posicao, &registro, &p, &aliquotas)) {
        AfxMessageBox(kTextoLeituraProduto, MB_OK | MB_ICONWARNING);
        return false;
    }
    REG_DPL_PRODUTOS_IPI ipi{};
    if (!dados.LeProdutoIPI(empresa, static_cast<int32_t>(p.lPonteiroProduto), controle.iFilial, &ipi)) {
        ZTMensagem(kMsgFalhaLerIPIProduto);
        return false;
    }
    item.iPonteiroTabelaPrecos = TabelaProduto();
    item.lPonteiroProduto = static_cast<int32_t>(p.lPonteiroProduto);
    texto.codigo = TextoDoCampo(p.cCodigo, sizeof p.cCodigo);
    const uint16_t itensGrade[3] = {posicao.iPonteiroItemGrade1, posicao.iPonteiroItemGrade2,
                                    posicao.iPonteiroItemGrade3};
    texto.descricao = DescricaoComGrades(dados, empresa, p, itensGrade);
    const uint16_t grades[3] = {p.iGrade1, p.iGrade2, p.iGrade3};
    uint16_t* destino[3] = {&item.iPonteiroItemGrade1, &item.iPonteiroItemGrade2, &item.iPonteiroItemGrade3};
    for (int n = 0; n < 3; ++n)
        if (grades[n] != 0 && itensGrade[n] != 0) *destino[n] = itensGrade[n];
    texto.unidade = TextoDoCampo(p.cUnidade, sizeof p.cUnidade);

    if (!AliquotaProduto(empresa, controle, aliquotas, venda.codigoAliquota, item.vAliquota, venda.letra))
        return false;
    if (venda.letra != 'R' && venda.letra != 'T') item.vAliquota = 0;
    texto.casasValorUnitario = m_formulario.GetCasas(ctl::ValorUnitario);
    texto.quantidadeFracionada = m_formulario.GetCasas(ctl::Quantidade) > 0;
    if (!m_tela.CalculaTotalItem()) return false;
    if (venda.percentual)
        venda.descontoPorUnidade4 =
            QuocienteMeioParaPar(static_cast<__int128>(venda.unitario8) * (venda.desconto8 / 10000), 1000000000000LL) * 100;
    else
        venda.descontoPorUnidade4 = venda.desconto8 / 10000;
    if (const int64_t ipiUnitario = m_tela.IpiUnitario(); ipiUnitario > 0)
        item.vValorTotalIPI =
            QuocienteMeioParaPar(static_cast<__int128>(ipiUnitario) * (venda.quantidade8 / 10000), 1000000) * 100;
    return true;
}

// A service: the tax rate of the till's service key ("SI" without one) and
// the unit discount, truncated or rounded as the printer does.
bool CVendaBalanca::MontaServicoBalanca(SItemBalanca& venda) {
    const REG_DPL_CONTROLE& controle = m_tela.AppInfo().GetControle();
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_CX_CI& item = venda.item;
    REG_ITEM_VENDA_TEXTO& texto = venda.texto;
    std::vector<REG_DPL_SERVICOS_ALIQUOTAS> aliquotas;
    int32_t registro = 0;
    REG_DPL_SERVICOS s{};
    // A service that cannot be read is not sent as an empty item.
    if (!dados.LeServicoAliquotas(empresa, m_formulario.GetTexto(ctl::Servico), &registro, &s, &aliquotas)) {
        AfxMessageBox(kTextoLeituraServico, MB_OK | MB_ICONWARNING);
        return false;
    }
    item.iPonteiroTabelaPrecos = TabelaServico();
    item.cTipo = 1;
    item.lPonteiroProduto = static_cast<int32_t>(s.lPonteiroServico);
    texto.codigo = TextoDoCampo(s.cCodigo, sizeof s.cCodigo);
    texto.descricao = TextoDoCampo(s.cDescricao, sizeof s.cDescricao);
    texto.unidade = TextoDoCampo(s.cUnidade, sizeof s.cUnidade);
    venda.letra = 'I';
    if (aliquotas.empty()) {
        venda.codigoAliquota = "SI";
    } else {
        for (const REG_DPL_SERVICOS_ALIQUOTAS& a : aliquotas) {
            if (a.iChave != controle.iChaveAliqServico && a.iChave != 0) continue;
            venda.codigoAliquota = CodigoAliquota(a.iAliquota);
            item.vAliquota = static_cast<int64_t>(a.iAliquota) * 100;
            if (a.iAliquota > 0) venda.letra = 'S';
            break;
        }
    }
    texto.casasValorUnitario = s.iIndicadorDecimais > 2 ? 3 : 2;
    texto.quantidadeFracionada = true;
    if (!m_tela.CalculaTotalItem()) return false;
    if (venda.percentual) {
        const __int128 bruto = static_cast<__int128>(venda.unitario8) * (venda.desconto8 / 10000);
        const int64_t divisor = 1000000000000LL;
        venda.descontoPorUnidade4 =
            (m_tela.ImpressoraTrunca() ? static_cast<int64_t>(bruto / divisor) : DivideMeioAcima(bruto, divisor)) * 100;
    } else {
        venda.descontoPorUnidade4 = venda.desconto8 / 10000;
    }
    return true;
}

// The item's texts (digits only) and values, then sent and joined to the
// sale.
bool CVendaBalanca::ImprimeItemBalanca(SItemBalanca& venda) {
    REG_DPL_CX_CI& item = venda.item;
    REG_ITEM_VENDA_TEXTO& texto = venda.texto;
    texto.quantidade = Digitos(venda.quantidade8, 8, texto.quantidadeFracionada ? 3 : 0);
    texto.valorUnitario = Digitos(venda.unitario8, 8, texto.casasValorUnitario);
    const int64_t descontoItem4 =
        QuocienteMeioParaPar(static_cast<__int128>(venda.descontoPorUnidade4) * (venda.quantidade8 / 10000), 1000000) * 100;
    texto.desconto = Digitos(descontoItem4, 4, 2);
    item.vQuantidade = venda.quantidade8 / 10000;
    item.vValorUnitario = venda.unitario8 / 10000;
    item.vValorDescUnit = venda.descontoPorUnidade4;
    item.vValorFinalVenda = m_formulario.GetValor(ctl::TotalItem) / 10000;
    item.cSitTributariaECF = venda.letra;
    return EnviaItemBalanca(venda);
}

// The item written ahead as pending (as the item sale does: see
// VendeItemCupom), sent to the printer as one block, then joined to the sale.
bool CVendaBalanca::EnviaItemBalanca(const SItemBalanca& venda) {
    GravaCupomItemPendente(venda.item);
    if (!VendeBloco(venda.texto, venda.codigoAliquota)) {
        ApagaCupomItemPendente();
        m_tela.RecusaItemSemCupom();
        m_formulario.Foca(ctl::Produto);
        return false;
    }
    GuardaItemBalanca(venda.texto, venda.item);
    return true;
}

// After the item: a printer subtotal other than the sale's cancels that last
// item; in Santa Catarina a coupon above R$ 200,00 without the consumer's
// CPF/CNPJ and name is cancelled (false).
bool CVendaBalanca::ConfereCupomAposItemBalanca() {
    CY subtotal{};
    if (::SubTotal(subtotal) && subtotal.int64 != m_venda.cupom.vValorTotal && subtotal.int64 != 0 &&
        m_tela.CancelaItemCupom(static_cast<int>(m_venda.itens.size())))
        MessageBoxA(nullptr, kTextoInconsistencia, kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);

    if (ExigeConsumidorSC(m_tela.AppInfo().GetControle(), m_venda.cupom.vValorTotal) &&
        (m_venda.cupom.cCPF_CNPJ[0] == 0 || m_venda.nomeConsumidor.empty())) {
        ZTMensagem(kMsgVendaAcimaLimiteSemConsumidor);
        m_tela.CancelaCupomFiscal();
        return false;
    }
    return true;
}

// The item joins the sale: item array (and the header's count), total, tape
// lines, fields reset for a product.
void CVendaBalanca::GuardaItemBalanca(const REG_ITEM_VENDA_TEXTO& texto, const REG_DPL_CX_CI& item) {
    m_tela.GuardaItem(texto, item);
    // Its tape lines saved the item list with the item: no longer pending.
    ApagaCupomItemPendente();
    m_tela.LimpaCamposItem(true);
    m_formulario.Foca(ctl::Produto);
}

// The kit as the screen sells it: its price table (and whether the table's
// prices carry the IPI), the kit's quantity and the unit discount.
struct CVendaBalanca::SKitBalanca {
    int32_t ponteiroKit = 0;
    uint16_t tabela = 0;
    bool ipiNoPreco = false;
    int64_t quantidadeKit4 = 0, desconto8 = 0;
    bool percentual = false;
    std::string uf;
};

// A component as it is sold: the item and its texts, and the calculation of
// its values.
struct CVendaBalanca::SComponenteKit {
    SItemBalanca venda;
    REG_JQLCALCULO_VALOR_ITEM_CUPOM calculo{};
};

void CVendaBalanca::PreparaKitBalanca(uint32_t kit, SKitBalanca& k,
                                               std::vector<REG_DPL_COMP_KIT_PRODUTOS>& componentes) {
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    k.ponteiroKit = static_cast<int32_t>(kit);
    k.tabela = TabelaProduto();
    REG_DPL_TAB_PRECO registroTabela{};
    k.ipiNoPreco = k.tabela > 0 && dados.LeTabelaPrecoProdutoRegistro(empresa, k.tabela, &registroTabela) &&
                   registroTabela.cIPINoPreco == 1;
    if (!dados.ListaComposicaoKit(empresa, k.ponteiroKit, &componentes)) componentes.clear();
    const REG_DPL_CONTROLE& controle = m_tela.AppInfo().GetControle();
    k.uf = Minusculo(TextoDoCampo(controle.cUF, sizeof controle.cUF));
}

int64_t CVendaBalanca::TotalKitBalanca(uint32_t kit, int64_t quantidade4) {
    SKitBalanca k;
    std::vector<REG_DPL_COMP_KIT_PRODUTOS> componentes;
    PreparaKitBalanca(kit, k, componentes);
    k.quantidadeKit4 = quantidade4;
    int64_t total = 0;
    for (const REG_DPL_COMP_KIT_PRODUTOS& c : componentes) {
        SComponenteKit componente;
        // Left out of the sale, left out of its total.
        if (MontaComponenteKitBalanca(k, c, componente)) total += componente.calculo.vValorTotal;
    }
    return total;
}

bool CVendaBalanca::VendeKitBalanca(const REG_DPL_PRODUTOS& kit) {
    SKitBalanca k;
    std::vector<REG_DPL_COMP_KIT_PRODUTOS> componentes;
    PreparaKitBalanca(kit.lPonteiroProduto, k, componentes);
    k.quantidadeKit4 = m_formulario.GetValor(ctl::Quantidade) / 10000;
    k.desconto8 = m_formulario.GetValor(ctl::DescontoUnitario);
    k.percentual = m_formulario.EmModoPercentual();

    for (const REG_DPL_COMP_KIT_PRODUTOS& c : componentes) {
        m_tela.MarcaVendido(false);
        SComponenteKit componente;
        // A component without a price (or unreadable) is left out of the kit.
        if (!MontaComponenteKitBalanca(k, c, componente)) continue;
        if (!ConfereComponenteKitBalanca(k, componente)) return false;
        SItemBalanca& venda = componente.venda;
        const REG_JQLCALCULO_VALOR_ITEM_CUPOM& calculo = componente.calculo;
        venda.texto.valorUnitario = Digitos(calculo.vValorUnitario8, 8, venda.texto.casasValorUnitario);
        venda.texto.quantidade = Digitos(calculo.vQuantidade, 4, venda.texto.quantidadeFracionada ? 3 : 0);
        venda.texto.desconto = Digitos(calculo.vValorDescItem, 4, 2);
        if (!EnviaItemBalanca(venda)) return false;
        // The printer's subtotal is asked after each component; its answer
        // is not used.
        CY subtotal{};
        ::SubTotal(subtotal);
    }
    return true;
}

// A component as an item of the kit: its price and product (false when
// either cannot be read), its texts, values, grades and tax rate.
bool CVendaBalanca::MontaComponenteKitBalanca(const SKitBalanca& k, const REG_DPL_COMP_KIT_PRODUTOS& c,
                                                       SComponenteKit& componente) {
    const REG_DPL_CONTROLE& controle = m_tela.AppInfo().GetControle();
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    SItemBalanca& venda = componente.venda;
    REG_DPL_CX_CI& item = venda.item;
    REG_ITEM_VENDA_TEXTO& texto = venda.texto;
    item.lPonteiroProduto = static_cast<int32_t>(c.lPonteiroProduto);
    item.iPonteiroItemGrade1 = c.iGrade1;
    item.iPonteiroItemGrade2 = c.iGrade2;
    item.iPonteiroItemGrade3 = c.iGrade3;
    item.lPonteiroProdutoKit = k.ponteiroKit;
    item.iPonteiroTabelaPrecos = k.tabela;
    const _REG_POSICAO_PRODUTOPS posicao = PosicaoComponenteKit(c);
    REG_DPL_TAB_PRECO_PRO_ITENS preco{};
    REG_DPL_PRODUTOS p{};
    std::vector<REG_DPL_PRODUTOS_ALIQUOTAS> aliquotas;
    int32_t registro = 0;
    if (!dados.BuscaPrecoProduto(empresa, k.tabela, posicao, &preco) ||
        !dados.LeProdutoAliquotas(empresa, posicao, &registro, &p, &aliquotas))
        return false;
    texto.codigo = TextoDoCampo(p.cCodigo, sizeof p.cCodigo);
    texto.unidade = TextoDoCampo(p.cUnidade, sizeof p.cUnidade);
    texto.casasValorUnitario = p.iIndicadorDecimais > 2 ? 3 : 2;
    // Always 3 decimals: some brands read every quantity text with three
    // (an integer "2" would be 0,002 there), and all of them take it.
    texto.quantidadeFracionada = true;
    CalculaComponenteKitBalanca(k, c, p, preco, componente);
    const uint16_t itensGrade[3] = {c.iGrade1, c.iGrade2, c.iGrade3};
    texto.descricao = DescricaoComGrades(dados, empresa, p, itensGrade);
    AliquotaComponenteKit(empresa, controle, k.uf, aliquotas, venda.codigoAliquota, item.vAliquota, venda.letra);
    item.cSitTributariaECF = venda.letra;
    return true;
}

// The component's values: its quantity in the kit's, the table's price (with
// the product's IPI when the table's prices carry it) and the kit's unit
// discount, as the calculation gives them.
void CVendaBalanca::CalculaComponenteKitBalanca(const SKitBalanca& k, const REG_DPL_COMP_KIT_PRODUTOS& c,
                                                         const REG_DPL_PRODUTOS& p,
                                                         const REG_DPL_TAB_PRECO_PRO_ITENS& preco,
                                                         SComponenteKit& componente) {
    REG_DPL_CX_CI& item = componente.venda.item;
    REG_JQLCALCULO_VALOR_ITEM_CUPOM& calculo = componente.calculo;
    calculo.vValorUnitario8 = preco.vPreco8;
    calculo.vQuantidade = QuocienteMeioParaPar(static_cast<__int128>(c.vQuantidade) * k.quantidadeKit4, 10000);
    calculo.vValorDescUnit = k.desconto8 / 10000;
    calculo.cCasasPreco = static_cast<uint8_t>(p.iIndicadorDecimais > 2 ? 3 : 2);
    calculo.cCasasQuantidade = static_cast<uint8_t>(std::min<int>(p.cDecimaisQuantidade, 3));
    calculo.cDescontoEmPercentual = k.percentual ? 1 : 0;
    calculo.cIPINoPreco = k.ipiNoPreco ? 1 : 0;
    REG_DPL_PRODUTOS_IPI ipi{};
    if (k.ipiNoPreco &&
        CVendaroDados().LeProdutoIPI(m_tela.AppInfo().GetCodigoEmpresa(), item.lPonteiroProduto,
                                     m_tela.AppInfo().GetControle().iFilial, &ipi)) {
        calculo.cIPIPorAliquota = ipi.cUsaAliquota;
        if (ipi.cUsaAliquota == 1)
            calculo.iAliquotaIPI = ipi.iAliquota;
        else
            calculo.vValorIPIFixo = ipi.vValorFixo;
    }
    CJQLCalculo::CalcularValoresItemCupom(&calculo);
    item.vValorUnitario = calculo.vValorUnitario8 / 10000;
    item.vQuantidade = calculo.vQuantidade;
    item.vValorDescUnit = calculo.vValorDescUnit;
    item.vValorFinalVenda = calculo.vValorTotal;
    item.vValorTotalIPI = calculo.vValorTotalIPI;
    item.cDescontoEmPercentual = calculo.cDescontoEmPercentual;
}

// The kit's discount within the till's maximum for the component's quantity,
// and the component's total above zero; else the operator is told (false).
bool CVendaBalanca::ConfereComponenteKitBalanca(const SKitBalanca& k, const SComponenteKit& componente) {
    const REG_JQLCALCULO_VALOR_ITEM_CUPOM& calculo = componente.calculo;
    CURRENCY quantidade{}, desconto{}, maximo{};
    quantidade.int64 = calculo.vQuantidade;
    desconto.int64 = k.desconto8 / 10000;
    maximo.int64 = m_tela.AppInfo().GetControle().vDescontoMaximo;
    if (!CJQLCalculo::ValidarDesconto(CZTCurrencyEx8(static_cast<LONGLONG>(calculo.vValorUnitario8)),
                                      CZTCurrencyEx(quantidade), CZTCurrencyEx(desconto), CZTCurrencyEx(maximo), true,
                                      m_tela.AppInfo().GetControle().cTipoDescontoMaximo == 1)) {
        AfxMessageBox(kTextoDescontoKit, MB_OK);
        return false;
    }
    if (calculo.vValorTotal <= 0) {
        ZTMensagem(kMsgValorTotalItemNaoPositivo);
        return false;
    }
    return true;
}
