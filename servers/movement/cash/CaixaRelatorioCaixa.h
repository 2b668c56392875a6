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
extern const ColunaRelatorioCaixa kColunasCupomCaixa[26];
extern const ColunaRelatorioCaixa kColunasItemCaixa[23];
// The column of a field number; nullptr outside both tables.
const ColunaRelatorioCaixa* ColunaCaixa(int32_t campo);
// Money columns go to the builder with this width.
inline constexpr int32_t kLarguraValorCaixa = 13;

// The customer's three text pairs of columns 221 to 223: area code and phone.
inline constexpr size_t kCxCfrtTextosA[3] = {kCfrtDdd1, kCfrtDdd1 + 8, kCfrtDdd1 + 16};
inline constexpr size_t kCxCfrtTextosB[3] = {kCfrtTelefone1, kCfrtTelefone1 + 12, kCfrtTelefone1 + 24};

// The line record: one text per column, empty after each emitted line. Each
// column's text lies in a room of its own of one buffer (at most its width
// less one bytes, all below kRoomColunaCaixa), so putting and clearing a
// text allocates nothing and a line's texts lie together in memory.
inline constexpr size_t kColunasLinhaCaixa = 49;   // 201..226, then 301..323
inline constexpr size_t kRoomColunaCaixa = 128;
struct REG_LINHA_CAIXA {
    // A column's place in the record; -1 for a field of neither table.
    static int Indice(int32_t campo) {
        if (campo >= 201 && campo <= 226) return campo - 201;
        if (campo >= 301 && campo <= 323) return 26 + (campo - 301);
        return -1;
    }
    // Puts a column's text, cut to its width less one.
    void Poe(int32_t campo, std::string_view texto);
    std::string_view Texto(int32_t campo) const;
    std::string_view TextoDe(size_t indice) const { return {m_textos[indice], m_tamanhos[indice]}; }
    void Limpa() { m_tamanhos.fill(0); }
    // Empties the item columns (301..323) alone.
    void LimpaItens() { std::fill(m_tamanhos.begin() + 26, m_tamanhos.end(), uint8_t{0}); }

private:
    std::array<uint8_t, kColunasLinhaCaixa> m_tamanhos{};
    char m_textos[kColunasLinhaCaixa][kRoomColunaCaixa];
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
};
