#pragma once
// The cash report ("CX"): its columns, its line record and what it reads
// outside the day files (names and codes of the central database, the
// pre-sale behind a coupon, the grid texts and the order documents).
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/WinTypes.h"
#include "suite/felvor/MontaRelatorio.h"
#include "suite/felvor/RegistroLinhas.h"
#include "suite/pradex/ConexaoCadastros.h"
#include "suite/pradex/ConexaoCliente.h"
#include "suite/pradex/ConexaoFormaPagamento.h"
#include "suite/pradex/ConexaoPradex.h"
#include "suite/pradex/ConexaoProduto.h"

// A column of the report: field number, width (text at most width - 1
// characters) and the kind declared to the builder.
struct ColunaRelatorioCaixa {
    int32_t campo;
    int32_t largura;
    int32_t tipo;
};
// Coupon columns 201..226 and item columns 301..323, in field order.
inline constexpr ColunaRelatorioCaixa kColunasCupomCaixa[26] = {
    {201, 12, kRelTipoTexto}, {202, 12, kRelTipoTexto}, {203, 10, kRelTipoTexto}, {204, 10, kRelTipoTexto},
    {205, 50, kRelTipoTexto}, {206, 6, kRelTipoTexto},  {207, 50, kRelTipoTexto}, {208, 12, kRelTipoTexto},
    {209, 32, kRelTipoTexto}, {210, 52, kRelTipoTexto}, {211, 20, kRelTipoTexto}, {212, 50, kRelTipoTexto},
    {213, 14, kRelTipoValor}, {214, 14, kRelTipoValor}, {215, 14, kRelTipoValor}, {216, 14, kRelTipoValor},
    {217, 50, kRelTipoTexto}, {218, 14, kRelTipoValor}, {219, 14, kRelTipoValor}, {220, 10, kRelTipoTexto},
    {221, 26, kRelTipoTexto}, {222, 26, kRelTipoTexto}, {223, 26, kRelTipoTexto}, {224, 50, kRelTipoTexto},
    {225, 12, kRelTipoTexto}, {226, 22, kRelTipoTexto},
};
inline constexpr ColunaRelatorioCaixa kColunasItemCaixa[23] = {
    {301, 20, kRelTipoTexto},      {302, 122, kRelTipoTexto}, {303, 12, kRelTipoQuantidade},
    {304, 12, kRelTipoTexto},      {305, 14, kRelTipoValor},  {306, 14, kRelTipoDesconto},
    {307, 14, kRelTipoValor},      {308, 4, kRelTipoTexto},   {309, 14, kRelTipoTexto},
    {310, 2, kRelTipoTexto},       {311, 4, kRelTipoTexto},   {312, 62, kRelTipoTexto},
    {313, 52, kRelTipoTexto},      {314, 52, kRelTipoTexto},  {315, 52, kRelTipoTexto},
    {316, 62, kRelTipoTexto},      {317, 62, kRelTipoTexto},  {318, 62, kRelTipoTexto},
    {319, 7, kRelTipoTexto},       {320, 32, kRelTipoTexto},  {321, 16, kRelTipoTexto},
    {322, 14, kRelTipoValor},      {323, 14, kRelTipoValor},
};
// The column of a field number; nullptr outside both tables.
inline constexpr const ColunaRelatorioCaixa* ColunaCaixa(int32_t campo) {
    if (campo >= 201 && campo <= 226) return &kColunasCupomCaixa[campo - 201];
    if (campo >= 301 && campo <= 323) return &kColunasItemCaixa[campo - 301];
    return nullptr;
}
// Money columns go to the builder with this width.
inline constexpr int32_t kLarguraValorCaixa = 13;

// The customer's three text pairs of columns 221 to 223: area code and phone.
inline constexpr size_t kCxCfrtTextosA[3] = {kCfrtDdd1, kCfrtDdd1 + 8, kCfrtDdd1 + 16};
inline constexpr size_t kCxCfrtTextosB[3] = {kCfrtTelefone1, kCfrtTelefone1 + 12, kCfrtTelefone1 + 24};

// The line record: one text per column, empty after each emitted line. Each
// column's text lies in a room of its own of one buffer (at most its width
// less one bytes, never more than kEspacoColunaCaixa), so putting and clearing a
// text allocates nothing and a line's texts lie together in memory.
inline constexpr size_t kColunasLinhaCaixa = 49;   // 201..226, then 301..323
inline constexpr size_t kEspacoColunaCaixa = 128;
struct REG_LINHA_CAIXA {
    // A column's place in the record; -1 for a field of neither table.
    static int Indice(int32_t campo) {
        if (campo >= 201 && campo <= 226) return campo - 201;
        if (campo >= 301 && campo <= 323) return 26 + (campo - 301);
        return -1;
    }
    // Puts a column's text, cut to its width less one. Inlined where it is
    // called, so a constant field's place and width are worked out there.
    [[gnu::always_inline]] void Poe(int32_t campo, std::string_view texto) {
        const int i = Indice(campo);
        if (i < 0) return;
        const size_t n = std::min(texto.size(), static_cast<size_t>(ColunaCaixa(campo)->largura - 1));
        const auto k = static_cast<size_t>(i);
        felvor::CopiaCurta(m_textos[k], texto.data(), n);
        m_tamanhos[k] = static_cast<uint8_t>(n);
    }
    std::string_view Texto(int32_t campo) const {
        const int i = Indice(campo);
        return i < 0 ? std::string_view() : TextoDe(static_cast<size_t>(i));
    }
    std::string_view TextoDe(size_t indice) const { return {m_textos[indice], m_tamanhos[indice]}; }
    void Limpa() { m_tamanhos.fill(0); }
    // Empties the item columns (301..323) alone.
    void LimpaItens() { std::fill(m_tamanhos.begin() + 26, m_tamanhos.end(), uint8_t{0}); }

private:
    std::array<uint8_t, kColunasLinhaCaixa> m_tamanhos{};
    char m_textos[kColunasLinhaCaixa][kEspacoColunaCaixa];
};

// What the cash report reads outside the day files, for one report call:
// opened before the first coupon, closed after the last. Every read answers
// an HRESULT; a record read is handed over as a pointer to the sources' own
// copy (zeroed when the read failed), valid until Fecha, so the report
// copies none of them for each coupon and item.
class IFontesRelatorioCaixa {
public:
    virtual ~IFontesRelatorioCaixa() = default;
    // Opens the central-database connections, the pre-sale server, the grid
    // service and, when the system types say so, the order document service.
    // A failure closes what was opened and is returned.
    virtual HRESULT Abre(const std::string& empresa, uint16_t usuario, int32_t sessao) = 0;
    virtual void Fecha() = 0;
    // Whether the order document service is in use (after Abre).
    virtual bool DocumentoEmUso() const = 0;

    virtual HRESULT LeVendedor(uint16_t ponteiro, const ZT_VENDEDOR** vendedor) = 0;
    virtual HRESULT LeEmissora(uint16_t ponteiro, const tagREG_EMISSORPS** emissora) = 0;
    virtual HRESULT LeCliente(uint32_t ponteiro, const ZTCFRT** cliente) = 0;
    virtual HRESULT LeRepresentante(uint32_t ponteiro, const ZTCFRT** representante) = 0;
    virtual HRESULT LeCondicao(uint16_t ponteiro, const _REG_COND_PAGTOPS** condicao) = 0;
    virtual HRESULT LeFormaPagamento(uint16_t ponteiro, const _REG_DOCUMENTOPS** forma) = 0;
    virtual HRESULT LeProdutoLight(uint32_t ponteiro, const _REG_PRODUTOLITEPS** produto) = 0;
    virtual HRESULT LeProduto(uint32_t ponteiro, const _REG_PRODUTOPS** produto) = 0;
    virtual HRESULT LeServico(uint32_t ponteiro, const _REG_SERVICOSPS** servico) = 0;
    virtual HRESULT LeUnidade(uint16_t unidade, const REG_HV_UNIDADEPS** registro) = 0;
    // The grid service's text of an item of a grid; S_OK fills the text.
    virtual HRESULT TextoGrade(uint16_t grade, uint16_t item, std::string* texto) = 0;
    // The order key of the pre-sale at (position, month code).
    virtual HRESULT LeChavePedidoPreVenda(uint32_t posicao, uint16_t ma, uint32_t* chavePedido) = 0;
    // The order document's number.
    virtual HRESULT LeNumeroDocumento(uint32_t chavePedido, std::string* numero) = 0;
    // The documents of these orders read together before their coupons ask
    // for each (LeNumeroDocumento then answers from what was read); a read
    // together that fails leaves each to be read alone, with its own
    // answer. Sources that read one at a time need do nothing.
    virtual void AntecipaDocumentos(const std::vector<uint32_t>& chavesPedido) { (void)chavesPedido; }
};

// The sources over the central database and the outside services.
std::shared_ptr<IFontesRelatorioCaixa> CriaFontesRelatorioCaixa();

// The report's state in the store object: the line record and the line
// flags (the builder is the store object's).
struct CEstadoRelatorioCaixa {
    REG_LINHA_CAIXA linha;
    bool linhaAberta = false;
    bool detalhes = false;
    bool detalhesSubordinada = false;
    // The chosen columns of this report in the builder's order, each with
    // its declaration (columns this report does not have left out), the
    // width its cells are handed over with and its place in `linha`, taken
    // once when the report opens rather than for every cell.
    struct ColunaEscolhida {
        int32_t campo;
        const ColunaRelatorioCaixa* coluna;
        int32_t largura;
        size_t indice;
    };
    std::vector<ColunaEscolhida> colunas;
    // A line's cells as they go to the builder in one call (kept to reuse
    // its memory).
    std::vector<CMontaRelatorio::TextoCelula> celulas;
    // A subordinate line's cells, made when the report opens with its
    // coupon cells (201-226) empty, and the item cells' places among them
    // and in `linha`, the only ones taken from each line.
    std::vector<CMontaRelatorio::TextoCelula> celulasSubordinada;
    std::vector<std::pair<size_t, size_t>> itensSubordinada;
};
