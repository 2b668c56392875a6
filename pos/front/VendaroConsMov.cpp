// The pending-coupon query (dialog 122): the coupons of the local movement
// files not yet uploaded, newest first, with the parts of the selected one.
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

using A = EAlinhamento;

std::string Data(WORD dia) {
    char texto[16] = {};
    FormataDMAAno2(dia, texto);
    return texto;
}

// Amounts are CURRENCY integers with four decimals, so 12,34 arrives as 123400. The value goes
// straight into int64, with no floating point in between.
std::string Moeda(int64_t valor) {
    CURRENCY cy{};
    cy.int64 = valor;
    return FormataCYMilhar(cy);
}

std::string TextoUnitario(int64_t valor) {
    CURRENCY cy{};
    cy.int64 = valor;
    return ConverteCYParaTexto(cy);
}

const char* Base(uint8_t enviado) { return enviado == 0 ? "Base Duplano" : "Base Central"; }

// A zero-terminated field of at most `n` bytes.
}  // namespace

// The vectors are built on first use and live until the program ends, so returning a reference is
// valid. The column order must match the order of the cells given to AdicionaLinha below, as
// nothing else ties them together.
const std::vector<SColunaLista>& CVendaroConsMov::Colunas(int lista) {
    static const std::vector<SColunaLista> cupons = {{"Data", A::Centro, 60},
                                                     {"Nº Cupom", A::Centro, 60},
                                                     {"Valor", A::Direita, 60},
                                                     {"Cliente", A::Esquerda, 140},
                                                     {"Duplano/Central", A::Esquerda, 100}};
    static const std::vector<SColunaLista> itens = {{"Item", A::Centro, 40},
                                                    {"Quantidade", A::Direita, 70},
                                                    {"Código", A::Esquerda, 70},
                                                    {"Descrição", A::Esquerda, 160},
                                                    {"Valor Unitário", A::Direita, 90}};
    static const std::vector<SColunaLista> parcelas = {{"Parcela", A::Centro, 80},
                                                       {"Vencimento", A::Centro, 80},
                                                       {"Valor", A::Direita, 70},
                                                       {"Forma Pagamento", A::Esquerda, 200}};
    static const std::vector<SColunaLista> cheques = {{"Parcela", A::Centro, 50},   {"Data", A::Centro, 60},
                                                      {"Valor", A::Direita, 60},    {"Banco", A::Esquerda, 55},
                                                      {"Agência", A::Esquerda, 65}, {"Conta", A::Esquerda, 70},
                                                      {"Nº Cheque", A::Esquerda, 70}};
    switch (lista) {
        case ctlcons::Itens: return itens;
        case ctlcons::Parcelas: return parcelas;
        case ctlcons::Cheques: return cheques;
        // The coupon list takes this branch, and so would any unknown list id.
        default: return cupons;
    }
}

// A customer who cannot be read and one with an empty name both give the same unidentified text,
// so the cell is never blank.
std::string CVendaroConsMov::NomeCliente(int32_t ponteiro) {
    REG_DPL_CLIENTES cliente{};
    if (!CVendaroDados().LeCliente(m_appInfo.GetCodigoEmpresa(), ponteiro, &cliente)) return kClienteNaoIdentificado;
    const std::string nome = TextoDoCampo(cliente.cNome);
    return nome.empty() ? kClienteNaoIdentificado : nome;
}

// Prepares the four lists, fills the coupon list and shows the first coupon. The parts of a coupon
// are not loaded here but read on selection, so opening the dialog reads only the coupon headers
// and their customers.
void CVendaroConsMov::OnInitDialog(ITelaDialogo& tela) {
    m_tela = &tela;
    for (int lista : {ctlcons::Cupons, ctlcons::Itens, ctlcons::Parcelas, ctlcons::Cheques}) {
        tela.CriaColunas(lista, Colunas(lista));
        tela.LimpaLista(lista);
    }
    // Holds the record number behind each row of the coupon list, in the same order, so a row
    // index can be turned back into a record.
    m_registros.clear();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    dados.ContaMovimentos(empresa, &contagem);
    // Records are numbered from 1 up to the count, and walking down puts the latest on top. A
    // count of 0 skips the loop.
    for (int32_t r = contagem.iCupons[kContagemTotal]; r >= 1; --r) {
        REG_DPL_CX_CC cab{};
        // Unreadable and already sent coupons get no row. With five records of which the fourth
        // was sent, m_registros becomes 5, 3, 2, 1, and row 1 means record 3.
        if (!dados.LeCupomFiscal(empresa, r, &cab) || cab.cEnviado != 0) continue;
        tela.AdicionaLinha(ctlcons::Cupons, {Data(cab.iDataEmissao), std::to_string(cab.lNumeroCupom),
                                             Moeda(cab.vValorTotal), NomeCliente(cab.lPonteiroCliente),
                                             Base(cab.cEnviado)});
        // Must stay paired with the line added above; a row without its entry would make every
        // later selection open the wrong coupon.
        m_registros.push_back(r);
    }
    // With no pending coupons nothing else writes these fields, so they are emptied here.
    for (int c : {ctlcons::Cliente, ctlcons::Data, ctlcons::Numero, ctlcons::Base, ctlcons::Condicao})
        tela.SetTexto(c, "");
    if (!m_registros.empty()) {
        tela.SelecionaLinha(ctlcons::Cupons, 0);
        // Called directly, so the details are filled without depending on SelecionaLinha to raise
        // a selection event.
        OnSelecionaCupom(0);
        tela.Foca(ctlcons::Cupons);
    }
}

void CVendaroConsMov::OnSelecionaCupom(int linha) {
    // Covers a call before the dialog is ready, a negative row for no selection, and a row past
    // the end.
    if (!m_tela || linha < 0 || linha >= static_cast<int>(m_registros.size())) return;
    ITelaDialogo& tela = *m_tela;
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    REG_DPL_CX_CC cab{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    // Everything is read before the screen is touched, so a failed read leaves the previous coupon
    // displayed whole rather than mixed with the new one.
    if (!dados.LeCupomFiscalCompleto(empresa, m_registros[linha], &cab, &itens, &parcelas, &cheques)) return;

    tela.SetTexto(ctlcons::Cliente, NomeCliente(cab.lPonteiroCliente));
    tela.SetTexto(ctlcons::Data, Data(cab.iDataEmissao));
    tela.SetTexto(ctlcons::Numero, std::to_string(cab.lNumeroCupom));
    // The header has just been read again, so a coupon sent since the list was filled shows Base
    // Central here while its row still says Base Duplano.
    tela.SetTexto(ctlcons::Base, Base(cab.cEnviado));
    REG_DPL_CONDPGTO condicao{};
    // The result is not checked: the record starts as zeros, so a condition that is not found
    // shows an empty text.
    dados.LocalizaCondicaoPagamento(empresa, cab.iPonteiroCondicoesPgto, &condicao);
    tela.SetTexto(ctlcons::Condicao, TextoDoCampo(condicao.cTexto102));

    tela.LimpaLista(ctlcons::Itens);
    int n = 0;
    for (const REG_DPL_CX_CI& item : itens) {
        std::string codigo, descricao;
        // Type 0 is a product and anything else a service; lPonteiroProduto points into whichever
        // table applies. If the lookup fails, the row still appears with empty code and
        // description, so no sold item is hidden.
        if (item.cTipo == 0) {
            REG_DPL_PRODUTOS produto{};
            if (dados.LeProduto(empresa, item.lPonteiroProduto, &produto)) {
                codigo = TextoDoCampo(produto.cCodigo);
                descricao = TextoDoCampo(produto.cDescricao);
            }
        } else {
            REG_DPL_SERVICOS servico{};
            if (dados.LeServico(empresa, item.lPonteiroProduto, &servico)) {
                codigo = TextoDoCampo(servico.cCodigo);
                descricao = TextoDoCampo(servico.cDescricao);
            }
        }
        // The item number is the position in the coupon, counted from 1, and is not read from the
        // record.
        tela.AdicionaLinha(ctlcons::Itens, {std::to_string(++n), Moeda(item.vQuantidade), codigo, descricao,
                                            TextoUnitario(item.vValorUnitario)});
    }

    tela.LimpaLista(ctlcons::Parcelas);
    // The counter is shared with the items, so it restarts for the installments.
    n = 0;
    for (const REG_DPL_CX_CP& parcela : parcelas) {
        // Declared inside the loop so that a payment form not found gives an empty name, not the
        // name from the previous installment.
        REG_DPL_FORMAPGTO forma{};
        dados.LeFormaPagamento(empresa, parcela.iPonteiroFormaPgto, &forma);
        tela.AdicionaLinha(ctlcons::Parcelas, {std::to_string(++n), Data(parcela.iDataVencimento),
                                               Moeda(parcela.vValorParcela), TextoDoCampo(forma.cNome)});
    }

    tela.LimpaLista(ctlcons::Cheques);
    // The number shown is the installment stored in the cheque, not a counter, which lets a cheque
    // be matched to its row in the installment list.
    for (const REG_DPL_CX_CP_CHQ& cheque : cheques)
        tela.AdicionaLinha(ctlcons::Cheques,
                           {std::to_string(cheque.iNrParcela), Data(cheque.iDataDisponivel), Moeda(cheque.vValorCheque),
                            TextoDoCampo(cheque.cCodBanco), TextoDoCampo(cheque.cAgencia), TextoDoCampo(cheque.cConta),
                            TextoDoCampo(cheque.cNrCheque)});
}
