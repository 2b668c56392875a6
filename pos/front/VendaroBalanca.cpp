/*
 * Runs the till's dialog for goods sold by weight, with two tabs that work in opposite directions.
 * One takes a 13-character label holding a product code and a total, and divides by the price to
 * get the weight; the other reads the scale for a chosen product and multiplies. Both start when
 * the code field loses focus, and each fills its screen fields and its own record in the dialog.
 * Selling joins the two: the product from the shown tab's record, the figures from its fields.
 * Screen values carry 8 decimals, weights and CURRENCY amounts 4, so factors of 10000 appear
 * wherever they meet.
 */
#include "pos/front/VendaroBalanca.h"

#include <cstdio>
#include <cstring>

#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/CapacidadeKg.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/front/FitaDetalhe.h"
#include "pos/front/VendaBalanca.h"
#include "pos/front/VendaroItem.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/kesban/Kesban.h"
#include "pos/store/Legendas.h"

namespace {

constexpr int64_t kDe4Para8 = 10000;   // money (4 decimals) -> 8 decimals
// Used both as tab positions and as the index of each page's record in Item().
constexpr int kPaginaRetaguarda = 0, kPaginaFrenteCaixa = 1;
// The operator is asked at the fifth attempt, which leaves one more when the answer is not to
// start over.
constexpr int kTentativasLeitura = 6, kTentativaPergunta = 5;

std::string Aparado(const std::string& s) {
    const auto inicio = s.find_first_not_of(" \t");
    // Without this test, a text of blanks alone would pass npos to substr, which throws.
    if (inicio == std::string::npos) return {};
    return s.substr(inicio, s.find_last_not_of(" \t") - inicio + 1);
}

std::string Minusculo(std::string s) {
    // Touches A to Z only, whatever the locale; accented letters stay as they are.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Takes a weight with 4 decimals and shows 3: 12500 is 1.25 kg.
std::string TextoKg(int64_t valor4) {
    CURRENCY c{};
    c.int64 = valor4;
    return FormataCYCasas(c, 3);
}

// Clears one page's fields: code, description and total in the first
// display font, value fields in the second; values 0.
void LimpaCampos(ITelaBalanca& tela, int codigo, int descricao, int unitario, int quantidade, int total) {
    for (int c : {codigo, descricao, total}) tela.SetFonte(c, 1);
    for (int c : {unitario, quantidade}) tela.SetFonte(c, 2);
    tela.SetTexto(codigo, "");
    tela.SetTexto(descricao, "");
    tela.SetValor(unitario, 0, 2);
    tela.SetValor(total, 0, 2);
    tela.SetValor(quantidade, 0, 3);
}

}  // namespace

// Turns the label's digits, which count cents, into a text with a decimal comma. "01234" loses its
// zero and becomes "12,34"; "00005" shrinks to "5", is filled up to "005" and becomes "0,05";
// "00000" ends as "0,00".
std::string TextoValorEtiqueta(const std::string& valor) {
    std::string texto = valor;
    texto.erase(0, texto.find_first_not_of('0') == std::string::npos ? texto.size() : texto.find_first_not_of('0'));
    while (texto.size() <= 2) texto.insert(texto.begin(), '0');
    texto.insert(texto.size() - 2, 1, ',');
    return texto;
}

int64_t QuantidadePorValor(int64_t total8, int64_t preco8) {
    // No price gives no quantity, and the division below is never by zero.
    if (preco8 == 0) return 0;
    // total / price with 8 decimals, then half away from zero at the third.
    const __int128 bruto = static_cast<__int128>(total8) * 100000000 / preco8;
    constexpr __int128 passo = 100000;   // 1e-3 in 8 decimals
    // Integer division drops towards zero, so the half takes the sign of the value. 166666666 +
    // 50000, divided and multiplied by 100000, gives 166700000, that is 1.667.
    const __int128 metade = bruto < 0 ? -passo / 2 : passo / 2;
    return static_cast<int64_t>((bruto + metade) / passo * passo);
}

// Sets the comma before the last three digits: "01250" becomes "01,250", and the short "5" becomes
// ",005".
std::string PesoComVirgula(const std::string& peso) {
    if (peso.size() < 3) return "," + std::string(3 - peso.size(), '0') + peso;
    return peso.substr(0, peso.size() - 3) + "," + peso.substr(peso.size() - 3);
}

// Reads a scale's text as a weight with 4 decimals, or -1 when any part of it does not fit. A BP
// model must send digits only, the last three being decimals: "01250" gives 12500. Other models
// may send one comma or point: "1.250" gives 12500 as well. A minus sign is refused, so a negative
// result can only mean an invalid text.
int64_t PesoLido(const std::string& peso, bool modeloBP) {
    const std::string t = Aparado(peso);
    if (t.empty()) return -1;
    size_t separadores = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') continue;
        const bool separador = t[i] == ',' || t[i] == '.';
        // A separator needs a digit on each side, so ",5" and "5," are refused. The counter is
        // raised last, and only for a separator that passed the other tests; the second one fails.
        if (modeloBP || !separador || i == 0 || i + 1 == t.size() || ++separadores > 1) return -1;
    }
    std::string texto = modeloBP ? PesoComVirgula(t) : t;
    for (char& c : texto)
        if (c == '.') c = ',';
    // More than three decimals is no weight a scale sends.
    const size_t virgula = texto.find(',');
    if (virgula != std::string::npos && texto.size() - virgula - 1 > 3) return -1;
    // Even twelve digits without a comma stay far inside the int64 range once scaled to 4
    // decimals.
    if (texto.size() > 12) return -1;
    return ConverteTextoParaCY(texto).int64;
}

// The registry setting comes before the model's default, which is used only when the setting gives
// 0. A negative result is handed on as it is, and LePeso then refuses the weight.
int64_t CapacidadeBalanca(const std::string& modelo) {
    const int64_t capacidade = LeCapacidadeKg(LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Capacidade"));
    if (capacidade != 0) return capacidade;
    return LeCapacidadeKg(CapacidadePadraoBalanca(modelo));
}

// ---------------------------------------------------------------- dialog

uint16_t CVendaroBalanca::TabelaPreco() const {
    if (IControlesItem* controlesItem = m_venda.Tela().ControlesItem()) {
        const uint16_t tabela = controlesItem->GetCodigoTabPrecoProduto();
        if (tabela != 0) return tabela;
    }
    return m_venda.Tela().TabPrecoProduto();
}

// The tabs are created before the pages are set up and one is selected. The control record decides
// which tab opens first, and the closing call puts the focus on that tab's code field.
void CVendaroBalanca::OnInitDialog() {
    m_resultado = 0;
    m_tela->LimpaAbas();
    m_tela->AdicionaAba(kPaginaRetaguarda, "Retaguarda");
    m_tela->AdicionaAba(kPaginaFrenteCaixa, "Frente de Caixa");
    m_fcx.OnInitDialog();
    m_rtg.OnInitDialog();
    const bool frenteCaixa = m_venda.Tela().AppInfo().GetControle().cBalancaFrenteCaixa != 0;
    m_tela->SelecionaAba(frenteCaixa ? kPaginaFrenteCaixa : kPaginaRetaguarda);
    OnLimpaTela();
    OnPaginaMostrada(m_tela->AbaSelecionada());
}

// The item is the page's as a whole: its product and grade items from what
// that page read, quantity and prices from its fields. A page that read no
// product gives an empty record, never the other page's product.
void CVendaroBalanca::OnVenderItem() {
    const int pagina = m_tela->AbaSelecionada();
    // Emptied first, so that nothing of an earlier sale remains when the page has no product.
    m_item = REG_DPL_CX_CI{};
    if (pagina == kPaginaRetaguarda || pagina == kPaginaFrenteCaixa) {
        const REG_DPL_CX_CI& lido = Item(pagina);
        if (lido.lPonteiroProduto != 0) {
            const bool rtg = pagina == kPaginaRetaguarda;
            m_item.lPonteiroProduto = lido.lPonteiroProduto;
            m_item.iPonteiroItemGrade1 = lido.iPonteiroItemGrade1;
            m_item.iPonteiroItemGrade2 = lido.iPonteiroItemGrade2;
            m_item.iPonteiroItemGrade3 = lido.iPonteiroItemGrade3;
            // The field holds 8 decimals and the record's quantity 4: 1.234 kg goes from 123400000
            // to 12340. The two prices below keep their 8 decimals.
            m_item.vQuantidade = m_tela->GetValor(rtg ? ctlbal::RtgQuantidade : ctlbal::FcxQuantidade) / kDe4Para8;
            m_item.vValorUnitario = m_tela->GetValor(rtg ? ctlbal::RtgValorUnitario : ctlbal::FcxValorUnitario);
            m_item.vValorFinalVenda = m_tela->GetValor(rtg ? ctlbal::RtgTotal : ctlbal::FcxTotal);
        }
    }
    // The dialog closes with IDOK even when the record is empty, so IDOK alone does not tell the
    // caller that a product was read; lPonteiroProduto does.
    m_resultado = IDOK;
    m_tela->Fecha(IDOK);
}

void CVendaroBalanca::OnLimpaTela() {
    m_rtg.LimpaTela();
    m_fcx.LimpaTela();
}

void CVendaroBalanca::LimpaTelaComFoco() {
    OnLimpaTela();
    OnPaginaMostrada(m_tela->AbaSelecionada());
}

void CVendaroBalanca::OnTrocaBalanca() {
    const int proxima = m_tela->AbaSelecionada() + 1;
    // Past the last tab it wraps to the first: with two tabs, 1 + 1 = 2 goes to 0. The page left
    // behind keeps its contents.
    m_tela->SelecionaAba(proxima < m_tela->QuantidadeAbas() ? proxima : 0);
    OnPaginaMostrada(m_tela->AbaSelecionada());
}

void CVendaroBalanca::OnCancelar() {
    OnLimpaTela();
    m_resultado = IDCANCEL;
    m_tela->Fecha(IDCANCEL);
}

void CVendaroBalanca::OnPaginaMostrada(int indice) {
    if (indice == kPaginaRetaguarda) m_tela->Foca(ctlbal::RtgCodigo);
    if (indice == kPaginaFrenteCaixa) m_tela->Foca(ctlbal::FcxCodigo);
}

// The page with the focus handles its own keys. The switch serves any other page value, and there
// F7 clears both pages, while a page's F7 clears only itself.
bool CVendaroBalanca::Tecla(ETeclaBalanca tecla, int pagina) {
    if (pagina == kPaginaRetaguarda) return m_rtg.Tecla(tecla);
    if (pagina == kPaginaFrenteCaixa) return m_fcx.Tecla(tecla);
    switch (tecla) {
    case ETeclaBalanca::F9:
    case ETeclaBalanca::Insert: OnVenderItem(); return true;
    case ETeclaBalanca::F7: LimpaTelaComFoco(); return true;
    case ETeclaBalanca::F12: OnTrocaBalanca(); return true;
    case ETeclaBalanca::Esc: OnCancelar(); return true;
    default: return false;
    }
}

// Copies the record filled by the last OnVenderItem. The result is true even with a null pointer
// or an empty record, so it says nothing about whether a product was sold.
bool CVendaroBalanca::GetItem(REG_DPL_CX_CI* item) const {
    if (item) std::memcpy(item, &m_item, sizeof m_item);
    return true;
}

// ---------------------------------------------------------------- pages' keys

namespace {
// F9/Insert, F12 and Esc act as the dialog's buttons; Enter does nothing.
bool TeclaPagina(CVendaroBalanca& dialogo, ETeclaBalanca tecla) {
    switch (tecla) {
    // Reported as handled although nothing is done, so the caller does not take Enter for an
    // unknown key.
    case ETeclaBalanca::Enter: return true;
    case ETeclaBalanca::F9:
    case ETeclaBalanca::Insert: dialogo.OnVenderItem(); return true;
    case ETeclaBalanca::F12: dialogo.OnTrocaBalanca(); return true;
    case ETeclaBalanca::Esc: dialogo.OnCancelar(); return true;
    default: return false;
    }
}
}  // namespace

bool CVendaroTabBalRTG::Tecla(ETeclaBalanca tecla) {
    // Kept out of TeclaPagina because it differs by page: only this page is cleared and gets the
    // focus back.
    if (tecla == ETeclaBalanca::F7) {
        LimpaTela();
        m_dialogo.OnPaginaMostrada(kPaginaRetaguarda);
        return true;
    }
    return TeclaPagina(m_dialogo, tecla);
}

bool CVendaroTabBalFCX::Tecla(ETeclaBalanca tecla) {
    if (tecla == ETeclaBalanca::F7) {
        LimpaTela();
        m_dialogo.OnPaginaMostrada(kPaginaFrenteCaixa);
        return true;
    }
    return TeclaPagina(m_dialogo, tecla);
}

// ---------------------------------------------------------------- "Retaguarda"

void CVendaroTabBalRTG::LimpaTela() {
    using namespace ctlbal;
    LimpaCampos(m_dialogo.Tela(), RtgCodigo, RtgDescricao, RtgValorUnitario, RtgQuantidade, RtgTotal);
    // The record goes together with the fields; otherwise a sale after clearing would still find
    // the old product in it.
    m_dialogo.Item(kPaginaRetaguarda) = REG_DPL_CX_CI{};
}

void CVendaroTabBalRTG::OnKillFocusCodigo() {
    using namespace ctlbal;
    ITelaBalanca& tela = m_dialogo.Tela();
    std::string etiqueta = Aparado(tela.GetTexto(RtgCodigo));
    // Keeps the last 13 characters, so extra ones in front of a label are dropped.
    if (etiqueta.size() > 13) etiqueta.erase(0, etiqueta.size() - 13);
    tela.SetTexto(RtgCodigo, etiqueta);
    // Leaving the field blank changes nothing: a product already shown stays.
    if (etiqueta.empty()) return;
    if (etiqueta.size() != 13) {
        LimpaTela();
        return;
    }
    // Of "2001234012345", the first character is skipped, "001234" is the product code, "01234"
    // the value (12,34), and the last character is not read.
    const std::string codigo = etiqueta.substr(1, 6);
    const std::string valor = etiqueta.substr(7, 5);

    CVendaBalanca& venda = m_dialogo.Venda();
    const std::string empresa = venda.Tela().AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    int32_t registro = 0;
    REG_DPL_PRODUTOS produto{};
    REG_DPL_TAB_PRECO_PRO_ITENS preco{};
    bool achou = dados.LocalizaProdutoPorTexto(empresa, Aparado(codigo), &registro, &produto);
    if (achou) {
        _REG_POSICAO_PRODUTOPS posicao{};
        posicao.lPonteiroProduto = produto.lPonteiroProduto;
        // A price row counts only if it belongs to this very product; another product's row is
        // treated as not found.
        achou = dados.BuscaPrecoProduto(empresa, m_dialogo.TabelaPreco(), posicao, &preco) &&
                preco.lPonteiroProduto == produto.lPonteiroProduto;
    }
    if (!achou) {
        tela.Foca(RtgCodigo);
        tela.SetTexto(RtgCodigo, "");
        tela.SetTexto(RtgDescricao, "");
        tela.SetValor(RtgValorUnitario, 0, 2);
        tela.SetValor(RtgQuantidade, 0, 3);
        tela.SetValor(RtgTotal, 0, 2);
        return;
    }
    REG_DPL_CX_CI& item = m_dialogo.Item(kPaginaRetaguarda);
    tela.SetTexto(RtgDescricao, TextoDoCampo(produto.cDescricao));
    item.lPonteiroProduto = static_cast<int32_t>(produto.lPonteiroProduto);
    item.iPonteiroItemGrade1 = item.iPonteiroItemGrade2 = item.iPonteiroItemGrade3 = 0;

    const CURRENCY total = ConverteTextoParaCY(TextoValorEtiqueta(valor));
    // A CURRENCY has 4 decimals: 12.34 is 123400 and becomes 1234000000 on the screen's scale.
    tela.SetValor(RtgTotal, total.int64 * kDe4Para8, 2);
    item.vValorFinalVenda = total.int64 * kDe4Para8;

    // The label fixes the total, so the weight is what gets derived: 12.34 at 10.00 gives 1.234
    // kg.
    const int64_t quantidade = QuantidadePorValor(item.vValorFinalVenda, preco.vPreco8);
    tela.SetValor(RtgValorUnitario, preco.vPreco8, 2);
    tela.SetValor(RtgQuantidade, quantidade, 3);
    item.vQuantidade = quantidade / kDe4Para8;
    item.vValorUnitario = preco.vPreco8;
    // The focus moves to the unit value, where a new price makes OnChangeValorUnitario work out
    // the weight again.
    tela.Foca(RtgValorUnitario);
}

void CVendaroTabBalRTG::OnChangeValorUnitario() {
    using namespace ctlbal;
    ITelaBalanca& tela = m_dialogo.Tela();
    const int64_t unitario = tela.GetValor(RtgValorUnitario);
    // While the field is empty or zero the last quantity stays; it is not replaced by 0.
    if (unitario <= 0) return;
    // The total comes from the record and stays fixed, so a lower price means more weight: with
    // 12.34, going from 10.00 to 5.00 turns 1.234 into 2.468.
    tela.SetValor(RtgQuantidade, QuantidadePorValor(m_dialogo.Item(kPaginaRetaguarda).vValorFinalVenda, unitario), 3);
}

// ---------------------------------------------------------------- "Frente de Caixa"

void CVendaroTabBalFCX::OnInitDialog() {
    CVendaBalanca& venda = m_dialogo.Venda();
    CZTAppInfo& app = venda.Tela().AppInfo();
    const REG_DPL_CONTROLE& controle = app.GetControle();
    ITelaBalanca::ConfigProduto config;
    config.empresa = app.GetCodigoEmpresa();
    config.usuario = controle.iUsuario;
    config.sessao = controle.lSessao;
    for (uint16_t n : {20, 21, 22, 23, 26, 27}) config.arquivos.push_back(app.GetNomeArquivo(n, config.empresa));
    config.arquivos.push_back(app.GetNomeArquivoControle());
    // Handed to the product control once, when the dialog opens; the price searches of this page
    // ask TabelaPreco again each time.
    config.tabela = m_dialogo.TabelaPreco();
    config.rotulo = ctlbal::FcxDescricao;
    config.utilizarF6 = false;
    m_dialogo.Tela().ConfiguraProduto(config);
    LimpaTela();
}

void CVendaroTabBalFCX::LimpaTela() {
    using namespace ctlbal;
    ITelaBalanca& tela = m_dialogo.Tela();
    LimpaCampos(tela, FcxCodigo, FcxDescricao, FcxValorUnitario, FcxQuantidade, FcxTotal);
    // OnKillFocusCodigo reads this position, not the text, so clearing the text alone would leave
    // the old product chosen.
    tela.SetPosicaoProduto(0);
    m_dialogo.Item(kPaginaFrenteCaixa) = REG_DPL_CX_CI{};
}

void CVendaroTabBalFCX::OnKillFocusCodigo() {
    CVendaBalanca& venda = m_dialogo.Venda();
    // With the scale's port closed, leaving the field does nothing, not even clear the page.
    if (!venda.portaBalancaAberta) return;
    const uint32_t ponteiro = m_dialogo.Tela().GetPosicaoProduto();
    if (ponteiro == 0) {
        LimpaTela();
        return;
    }
    REG_DPL_PRODUTOS produto{};
    const bool lido = CVendaroDados().LeProduto(venda.Tela().AppInfo().GetCodigoEmpresa(),
                                                static_cast<int32_t>(ponteiro), &produto);
    // A product that cannot be read gets the same refusal as one not sold by the kilo. The unit is
    // compared trimmed and in lower case, so "KG " passes.
    if (!lido || Minusculo(Aparado(TextoDoCampo(produto.cUnidade))) != "kg") {
        MessageBoxA(nullptr, kTextoUnidadeNaoKg, "Tovra ECF", MB_ICONWARNING | MB_SYSTEMMODAL);
        LimpaTela();
        return;
    }
    // The product enters the record only after LeBalanca succeeds. Quantity and prices are not
    // copied here, because OnVenderItem takes them from the fields.
    if (!LeBalanca(ponteiro)) return;
    REG_DPL_CX_CI& item = m_dialogo.Item(kPaginaFrenteCaixa);
    item.lPonteiroProduto = static_cast<int32_t>(ponteiro);
    item.iPonteiroItemGrade1 = item.iPonteiroItemGrade2 = item.iPonteiroItemGrade3 = 0;
}

// False means that no weight was obtained. True does not prove that one was: a product without a
// price in the table also gives true, and the scale is then not read.
bool CVendaroTabBalFCX::LeBalanca(uint32_t ponteiro) {
    CVendaBalanca& venda = m_dialogo.Venda();
    const std::string empresa = venda.Tela().AppInfo().GetCodigoEmpresa();
    CVendaroDados dados;
    _REG_POSICAO_PRODUTOPS posicao{};
    posicao.lPonteiroProduto = ponteiro;
    REG_DPL_TAB_PRECO_PRO_ITENS preco{};
    if (!dados.BuscaPrecoProduto(empresa, m_dialogo.TabelaPreco(), posicao, &preco) ||
        preco.lPonteiroProduto != ponteiro) {
        MostraSemPrecoNaTabela(dados, empresa, ponteiro, posicao);
        return true;
    }
    int64_t quantidade4 = 0;
    if (!LePeso(quantidade4)) return false;
    MostraPesado(dados, empresa, ponteiro, preco, quantidade4);
    return true;
}

// A product the dialog's price table does not hold: the product control's
// own price, no weight or total.
void CVendaroTabBalFCX::MostraSemPrecoNaTabela(CVendaroDados& dados, const std::string& empresa, uint32_t ponteiro,
                                               _REG_POSICAO_PRODUTOPS& posicao) {
    using namespace ctlbal;
    CVendaBalanca& venda = m_dialogo.Venda();
    ITelaBalanca& tela = m_dialogo.Tela();
    // The product control's own sale price: the product as it chose it
    // (with its grade items) in its price table.
    REG_DPL_TAB_PRECO_PRO_ITENS proprio{};
    int64_t precoVenda = 0;
    if (IControlesItem* controlesItem = venda.Tela().ControlesItem()) controlesItem->GetGradesPro(posicao);
    // Set again after GetGradesPro, which receives the whole position: the search must be for this
    // product whatever the control wrote there.
    posicao.lPonteiroProduto = ponteiro;
    if (dados.BuscaPrecoProduto(empresa, m_dialogo.TabelaPreco(), posicao, &proprio) &&
        proprio.lPonteiroProduto == ponteiro)
        precoVenda = proprio.vPreco8;
    tela.SetValor(FcxValorUnitario, precoVenda, 2);
    // Nothing weighed for it: no weight or total of the product before stays beside its name.
    tela.SetValor(FcxQuantidade, 0, 3);
    tela.SetValor(FcxTotal, 0, 2);
}

// Tries the scale until a weight above zero and within its capacity comes, and gives false
// otherwise. Failed reads, zero weights and reopening the port all draw on the same counter, which
// bounds the loop unless the operator chooses to start over. quantidade4 is written only on
// success.
bool CVendaroTabBalFCX::LePeso(int64_t& quantidade4) {
    CVendaBalanca& venda = m_dialogo.Venda();
    std::string peso;
    for (int tentativa = 1; tentativa <= kTentativasLeitura;) {
        // Looked at on every pass, because the retry below closes the port on purpose. Opening it
        // costs an attempt, and a port that cannot be opened ends the loop at once.
        if (!venda.portaBalancaAberta) {
            if (!venda.LePesoBalanca()) {
                MessageBoxA(nullptr, kTextoBalancaInacessivel, "Tovra ECF", MB_ICONERROR);
                break;
            }
            ++tentativa;
            continue;
        }
        char lido[kKesbanTamanhoTexto] = {}, resposta[kKesbanTamanhoTexto] = {},
             dispositivo[kKesbanTamanhoTexto] = {}, reservado[kKesbanTamanhoTexto] = {},
             mensagem[kKesbanTamanhoTexto] = {};
        if (!LeituraBalanca(venda.balanca, lido, resposta, dispositivo, reservado, mensagem)) {
            if (tentativa == kTentativaPergunta) {
                const std::string pergunta = std::string(mensagem) + "\n\nTentar novamente?";
                if (PerguntaTentarNovamente(nullptr, pergunta, kLegendaDuplano,
                                            MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL,
                                            LeituraResposta::SoSimRepete) == Repeticao::Repete) {
                    // Marking the port closed makes the next pass open it again before reading, so
                    // a retry starts with a fresh connection and a new count.
                    venda.portaBalancaAberta = false;
                    tentativa = 1;
                    continue;
                }
            }
            ++tentativa;
            continue;
        }
        const std::string modelo = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Modelo");
        // A weight is taken whole or not at all, and never past what the scale holds.
        const int64_t valor = PesoLido(lido, modelo.find("BP") != std::string::npos);
        // An unreadable text is not retried: the page is cleared and the operator is told what the
        // scale sent.
        if (valor < 0) {
            char texto[256];
            std::snprintf(texto, sizeof texto, kTextoPesoInvalido, lido);
            MessageBoxA(nullptr, texto, "Tovra ECF", MB_ICONWARNING);
            LimpaTela();
            return false;
        }
        const int64_t capacidade = CapacidadeBalanca(modelo);
        if (capacidade < 0) {
            // A setting the till cannot read bounds nothing: no weight is taken.
            char texto[256];
            std::snprintf(texto, sizeof texto, kTextoCapacidadeInvalida,
                          LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveBalancaTovra, "Capacidade").c_str());
            MessageBoxA(nullptr, texto, "Tovra ECF", MB_ICONERROR);
            LimpaTela();
            return false;
        }
        // A weight equal to the capacity is still accepted.
        if (valor > capacidade) {
            char texto[256];
            std::snprintf(texto, sizeof texto, kTextoPesoAcimaCapacidade, TextoKg(valor).c_str(),
                          TextoKg(capacidade).c_str());
            MessageBoxA(nullptr, texto, "Tovra ECF", MB_ICONWARNING);
            LimpaTela();
            return false;
        }
        if (valor == 0) {
            // A zero may just mean that the goods are not on the plate yet, so it is read again,
            // and the operator is told only at the fifth attempt.
            if (tentativa == kTentativaPergunta) {
                MessageBoxA(nullptr, kTextoPesoZerado, "Tovra ECF", MB_ICONWARNING);
                LimpaTela();
                return false;
            }
            ++tentativa;
            continue;
        }
        // Doubles as the success mark: leaving the loop in any other way keeps it empty, and the
        // result is then false.
        peso = lido;
        quantidade4 = valor;
        break;
    }
    return !peso.empty();
}

void CVendaroTabBalFCX::MostraPesado(CVendaroDados& dados, const std::string& empresa, uint32_t ponteiro,
                                     const REG_DPL_TAB_PRECO_PRO_ITENS& preco, int64_t quantidade4) {
    using namespace ctlbal;
    CVendaBalanca& venda = m_dialogo.Venda();
    ITelaBalanca& tela = m_dialogo.Tela();
    const int64_t unitario8 = preco.vPreco8 + preco.vAcrescimo8;
    tela.SetValor(FcxQuantidade, quantidade4 * kDe4Para8, 3);
    REG_DPL_PRODUTOS produto{};
    if (dados.LeProduto(empresa, static_cast<int32_t>(ponteiro), &produto) && produto.cKit == 1) {
        // A kit charges its components, each at its own price: the value of
        // a kilo and the total are theirs, as the sale computes them.
        tela.SetValor(FcxValorUnitario, venda.TotalKitBalanca(ponteiro, 10000) * kDe4Para8, 2);
        tela.SetValor(FcxTotal, venda.TotalKitBalanca(ponteiro, quantidade4) * kDe4Para8, 2);
        return;
    }
    tela.SetValor(FcxValorUnitario, unitario8, 2);
    // The total the sale will charge: the unit value times the weight at
    // cents, rounded or truncated as the printer does (the item total's own
    // calculation).
    CCamposValorItem campos;
    // Unit value at 2 decimals, weight at 3. For 9.99 and 1.234 kg the product is 12.32766: 12.33
    // when rounded, 12.32 on a printer that truncates.
    campos.valorUnitario8 = unitario8;
    campos.casasValorUnitario = 2;
    campos.quantidade4 = quantidade4;
    campos.casasQuantidade = 3;
    // The factor takes the result from 4 decimals to the 8 of the screen.
    tela.SetValor(FcxTotal, ::CalculaTotalItem(campos, venda.Tela().ImpressoraTrunca()) * 10000, 2);
}
