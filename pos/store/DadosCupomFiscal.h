/*
 * Keeps a coupon as a tree of value objects: the coupon holds items and instalments, and an
 * instalment holds cheques. Records go in and out whole through SetRegistro and GetRegistro, or
 * field by field through accessors that macros generate. Constructors, assignment and destructors
 * all go through Limpar and Copiar, which reach the OnLimpar and OnCopiar overrides of each class.
 * The record's own counts and pointers are plain fields: changing a child list does not update
 * them, so code that fills one must also set the other.
 */
#pragma once
// A stored coupon in memory: the coupon with its text, items and instalments,
// each instalment with its cheques. Every object wraps one movement record and
// owns its child lists; copying an object copies the whole subtree.
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "foundation/text/T_Lista.h"
#include "foundation/text/Texto.h"
#include "platform/win/WinTypes.h"
#include "contracts/local/RegistrosDPL.h"
#include "pos/store/ZTBaseParaDados.h"

// Zero-fills n consecutive records.
template <typename R>
void LimpaRegistros(R* primeiro, size_t n) {
    // Filling with bytes is only valid for plain data; a record that gained a std::string member,
    // for example, would stop compiling here instead of being corrupted.
    static_assert(std::is_trivially_copyable_v<R>);
    // A null pointer or a count of zero does nothing. The count is in records, not bytes: n = 2
    // clears 2 * sizeof(R) bytes.
    if (primeiro && n) std::memset(static_cast<void*>(primeiro), 0, sizeof(R) * n);
}

// Copies at most width - 1 characters, zero-pads up to width - 1 and leaves
// the field's last byte as it was.
void ZtGravaTextoCampo(char* campo, size_t largura, const std::string& texto);

// Accessors of one record field, named after the field without its prefix.
#define ZT_CAMPO_MOEDA(Nome, campo)                                                                \
    CURRENCY Get##Nome() const {                                                                   \
        CURRENCY c;                                                                                \
        c.int64 = m_registro.campo;                                                                \
        return c;                                                                                  \
    }                                                                                              \
    void Set##Nome(CURRENCY valor) { m_registro.campo = valor.int64; }
// The type is taken from the record's field, so a field that changes width changes its accessors
// too. Values are returned by copy, never as a reference into the record. The class must declare
// its Registro alias above the accessors, since their signatures use it; m_registro may come later
// because only the bodies do.
#define ZT_CAMPO_NUMERO(Nome, campo)                                                               \
    std::remove_cvref_t<decltype(Registro::campo)> Get##Nome() const { return m_registro.campo; } \
    void Set##Nome(std::remove_cvref_t<decltype(Registro::campo)> valor) { m_registro.campo = valor; }
// The field must be a char array, since its width comes from sizeof; a pointer would give the
// pointer's size. Text that is too long is cut without notice: 40 letters set into the 32 bytes of
// cCidade keep 31.
#define ZT_CAMPO_TEXTO(Nome, campo)                                                                \
    std::string Get##Nome() const { return TextoDoCampo(m_registro.campo, sizeof m_registro.campo); } \
    void Set##Nome(const std::string& texto) { ZtGravaTextoCampo(m_registro.campo, sizeof m_registro.campo, texto); }

// The lowest level of the tree: one cheque record and no children.
class CJQDPLDadosCupomFiscalParcelaCheque : public TZTBaseParaDados {
public:
    using Registro = REG_DPL_CX_CP_CHQ;

    // A virtual call from a constructor stops at the class being built, so the OnLimpar that runs
    // here is this class's own, with its members already constructed.
    CJQDPLDadosCupomFiscalParcelaCheque() { Limpar(); }
    // The base is built empty rather than from origem; its part is copied by Copiar, so
    // construction and assignment share one path.
    CJQDPLDadosCupomFiscalParcelaCheque(const CJQDPLDadosCupomFiscalParcelaCheque& origem) : TZTBaseParaDados() {
        Copiar(origem);
    }
    CJQDPLDadosCupomFiscalParcelaCheque& operator=(const CJQDPLDadosCupomFiscalParcelaCheque& origem) {
        Copiar(origem);
        return *this;
    }
    // Clearing has to happen here and not in the base's destructor, where this class's override
    // and its members would already be gone.
    ~CJQDPLDadosCupomFiscalParcelaCheque() override { Limpar(); }

    // Replaces every byte, including the last byte of the text fields, which the text setters
    // leave alone.
    void SetRegistro(const Registro& registro) { m_registro = registro; }
    void GetRegistro(Registro& registro) const { registro = m_registro; }

    // CURRENCY is an integer scaled by 10,000, and its int64 is stored in the field unconverted:
    // 200000 stands for 20.00.
    ZT_CAMPO_MOEDA(ValorCheque, vValorCheque)
    ZT_CAMPO_NUMERO(PonteiroCupom, lPonteiroCupom)
    ZT_CAMPO_NUMERO(PonteiroParcela, lPonteiroParcela)
    ZT_CAMPO_NUMERO(PosFisica, lPosFisica)
    ZT_CAMPO_NUMERO(NrParcela, iNrParcela)
    ZT_CAMPO_NUMERO(DataDisponivel, iDataDisponivel)
    ZT_CAMPO_TEXTO(Cidade, cCidade)
    ZT_CAMPO_TEXTO(Mensagem, cMensagem)
    ZT_CAMPO_TEXTO(CodBanco, cCodBanco)
    ZT_CAMPO_TEXTO(Agencia, cAgencia)
    ZT_CAMPO_TEXTO(Conta, cConta)
    ZT_CAMPO_TEXTO(Serie, cSerie)
    ZT_CAMPO_TEXTO(NrCheque, cNrCheque)
    ZT_CAMPO_TEXTO(Titular, cTitular)
    ZT_CAMPO_TEXTO(CNPJ_CPF, cCNPJ_CPF)
    ZT_CAMPO_TEXTO(Telefone, cTelefone)

protected:
    void OnLimpar() override;
    void OnCopiar(const TZTBaseParaDados& origem) override;

private:
    // The braces zero the record before the copy constructor calls Copiar, so it never holds
    // indeterminate bytes.
    Registro m_registro{};
};

// One instalment record with the cheques that pay it. An instalment without cheques simply has an
// empty list.
class CJQDPLDadosCupomFiscalParcela : public TZTBaseParaDados {
public:
    using Registro = REG_DPL_CX_CP;

    CJQDPLDadosCupomFiscalParcela() { Limpar(); }
    CJQDPLDadosCupomFiscalParcela(const CJQDPLDadosCupomFiscalParcela& origem) : TZTBaseParaDados() { Copiar(origem); }
    CJQDPLDadosCupomFiscalParcela& operator=(const CJQDPLDadosCupomFiscalParcela& origem) {
        Copiar(origem);
        return *this;
    }
    ~CJQDPLDadosCupomFiscalParcela() override { Limpar(); }

    // Only the record is replaced and the cheque list stays. A record with iQtdCHQ = 2 makes
    // GetQtdCHQ return 2 while GetQuantidadeCheques still counts the cheques in memory.
    void SetRegistro(const Registro& registro) { m_registro = registro; }
    void GetRegistro(Registro& registro) const { registro = m_registro; }

    ZT_CAMPO_MOEDA(ValorParcela, vValorParcela)
    ZT_CAMPO_MOEDA(ValorRecebido, vValorRecebido)
    ZT_CAMPO_NUMERO(PonteiroCupom, lPonteiroCupom)
    ZT_CAMPO_NUMERO(PosFisica, lPosFisica)
    ZT_CAMPO_NUMERO(PonteiroCHQ, lPonteiroCHQ)
    ZT_CAMPO_NUMERO(PonteiroOperadora, lPonteiroOperadora)
    ZT_CAMPO_NUMERO(QtdCHQ, iQtdCHQ)
    ZT_CAMPO_NUMERO(PonteiroFormaPgto, iPonteiroFormaPgto)
    ZT_CAMPO_NUMERO(DataVencimento, iDataVencimento)
    ZT_CAMPO_NUMERO(TipoFormaPgto, cTipoFormaPgto)
    ZT_CAMPO_NUMERO(FormaPgtoTEF, cFormaPgtoTEF)
    ZT_CAMPO_NUMERO(CreditoDebito, cCreditoDebito)

    void AdicionaCheque(const CJQDPLDadosCupomFiscalParcelaCheque& cheque) { m_cheques.Adiciona(cheque); }
    // QtdCHQ and PonteiroCHQ keep their values in the record.
    void LimpaCheques() { m_cheques.Limpa(); }
    int32_t GetQuantidadeCheques() const { return m_cheques.GetQuantidade(); }
    // Indexes start at 0, and one outside the list throws std::invalid_argument. The reference is
    // to the stored cheque, so its setters change this instalment directly.
    CJQDPLDadosCupomFiscalParcelaCheque& GetCheque(int32_t i) { return m_cheques.GetItem(i); }
    CJQDPLDadosCupomFiscalParcelaCheque* GetPtrCheque(int32_t i) { return m_cheques.GetPtrItem(i); }
    // Replaces an existing position with a copy of c; it does not extend the list, and an index
    // outside it throws.
    void SetCheque(int32_t i, const CJQDPLDadosCupomFiscalParcelaCheque& c) { m_cheques.SetItem(i, c); }
    void RemoveCheque(int32_t i) { m_cheques.Remove(i); }
    void TrocaCheques(int32_t i, int32_t j) { m_cheques.Troca(i, j); }
    // Gives the live list, not a copy: what the caller adds or removes changes this instalment.
    T_Lista<CJQDPLDadosCupomFiscalParcelaCheque>& GetCheques() { return m_cheques; }

protected:
    void OnLimpar() override;
    void OnCopiar(const TZTBaseParaDados& origem) override;

private:
    Registro m_registro{};
    // Held by value, so the cheques live and die with the instalment.
    T_Lista<CJQDPLDadosCupomFiscalParcelaCheque> m_cheques;
};

// One item record and no children. SetCancelado only writes the flag: a cancelled item stays in
// the coupon's list and its count until RemoveItem takes it out.
class CJQDPLDadosCupomFiscalItem : public TZTBaseParaDados {
public:
    using Registro = REG_DPL_CX_CI;

    CJQDPLDadosCupomFiscalItem() { Limpar(); }
    CJQDPLDadosCupomFiscalItem(const CJQDPLDadosCupomFiscalItem& origem) : TZTBaseParaDados() { Copiar(origem); }
    CJQDPLDadosCupomFiscalItem& operator=(const CJQDPLDadosCupomFiscalItem& origem) {
        Copiar(origem);
        return *this;
    }
    ~CJQDPLDadosCupomFiscalItem() override { Limpar(); }

    void SetRegistro(const Registro& registro) { m_registro = registro; }
    void GetRegistro(Registro& registro) const { registro = m_registro; }

    // Quantities use the same scale as money, so 2.5 units are stored as 25000.
    ZT_CAMPO_MOEDA(Quantidade, vQuantidade)
    ZT_CAMPO_MOEDA(ValorUnitario, vValorUnitario)
    ZT_CAMPO_MOEDA(ValorDescUnit, vValorDescUnit)
    ZT_CAMPO_MOEDA(ValorAcreUnit, vValorAcreUnit)
    ZT_CAMPO_MOEDA(ValorFinalVenda, vValorFinalVenda)
    ZT_CAMPO_MOEDA(ValorTotalIPI, vValorTotalIPI)
    ZT_CAMPO_MOEDA(Aliquota, vAliquota)
    ZT_CAMPO_NUMERO(PonteiroCupom, lPonteiroCupom)
    ZT_CAMPO_NUMERO(PosFisica, lPosFisica)
    ZT_CAMPO_NUMERO(PonteiroProduto, lPonteiroProduto)
    ZT_CAMPO_NUMERO(PonteiroProdutoKit, lPonteiroProdutoKit)
    ZT_CAMPO_NUMERO(PonteiroItemGrade1, iPonteiroItemGrade1)
    ZT_CAMPO_NUMERO(PonteiroItemGrade2, iPonteiroItemGrade2)
    ZT_CAMPO_NUMERO(PonteiroItemGrade3, iPonteiroItemGrade3)
    ZT_CAMPO_NUMERO(PonteiroTabelaPrecos, iPonteiroTabelaPrecos)
    ZT_CAMPO_NUMERO(DescontoEmPercentual, cDescontoEmPercentual)
    ZT_CAMPO_NUMERO(Cancelado, cCancelado)
    ZT_CAMPO_NUMERO(Tipo, cTipo)
    ZT_CAMPO_NUMERO(SitTributariaECF, cSitTributariaECF)
    ZT_CAMPO_NUMERO(Campo84, iCampo84)
    ZT_CAMPO_NUMERO(Campo86, cCampo86)

protected:
    void OnLimpar() override;
    void OnCopiar(const TZTBaseParaDados& origem) override;

private:
    Registro m_registro{};
};

// The root of the tree. Its header record, free text, items and instalments are set separately, in
// any order, but are cleared and copied together.
class CJQDPLDadosCupomFiscal : public TZTBaseParaDados {
public:
    using Registro = REG_DPL_CX_CC;

    CJQDPLDadosCupomFiscal() { Limpar(); }
    CJQDPLDadosCupomFiscal(const CJQDPLDadosCupomFiscal& origem) : TZTBaseParaDados() { Copiar(origem); }
    CJQDPLDadosCupomFiscal& operator=(const CJQDPLDadosCupomFiscal& origem) {
        Copiar(origem);
        return *this;
    }
    ~CJQDPLDadosCupomFiscal() override { Limpar(); }

    // Brings in the header alone; the text, items and instalments already here remain, so call
    // Limpar first when the object is reused for another coupon.
    void SetRegistro(const Registro& registro) { m_registro = registro; }
    void GetRegistro(Registro& registro) const { registro = m_registro; }

    ZT_CAMPO_MOEDA(ValorDescItens, vValorDescItens)
    ZT_CAMPO_MOEDA(ValorDescEspeciais, vValorDescEspeciais)
    ZT_CAMPO_MOEDA(ValorAcrescimos, vValorAcrescimos)
    ZT_CAMPO_MOEDA(ValorTotal, vValorTotal)
    ZT_CAMPO_MOEDA(ValorRecebido, vValorRecebido)
    ZT_CAMPO_NUMERO(HoraEmissao, lHoraEmissao)
    ZT_CAMPO_NUMERO(NumeroCupom, lNumeroCupom)
    ZT_CAMPO_NUMERO(NumeroCCF, lNumeroCCF)
    ZT_CAMPO_NUMERO(PonteiroMensagem, lPonteiroMensagem)
    ZT_CAMPO_NUMERO(SeqPreVenda, lSeqPreVenda)
    ZT_CAMPO_NUMERO(PosFisica, lPosFisica)
    ZT_CAMPO_NUMERO(PonteiroItens, lPonteiroItens)
    ZT_CAMPO_NUMERO(PonteiroParcelas, lPonteiroParcelas)
    ZT_CAMPO_NUMERO(PonteiroCliente, lPonteiroCliente)
    ZT_CAMPO_NUMERO(ChavePedido, lChavePedido)
    ZT_CAMPO_NUMERO(QtdItens, iQtdItens)
    ZT_CAMPO_NUMERO(QtdParcelas, iQtdParcelas)
    ZT_CAMPO_NUMERO(DataEmissao, iDataEmissao)
    ZT_CAMPO_NUMERO(MAPreVenda, iMAPreVenda)
    ZT_CAMPO_NUMERO(PonteiroVendedor, iPonteiroVendedor)
    ZT_CAMPO_NUMERO(PonteiroECF, iPonteiroECF)
    ZT_CAMPO_NUMERO(PonteiroCondicoesPgto, iPonteiroCondicoesPgto)
    ZT_CAMPO_NUMERO(Status, cStatus)
    ZT_CAMPO_NUMERO(Enviado, cEnviado)
    ZT_CAMPO_NUMERO(PessoaFisJur, cPessoaFisJur)
    ZT_CAMPO_TEXTO(CPF_CNPJ, cCPF_CNPJ)
    ZT_CAMPO_NUMERO(PosTexto, lPosTexto)

    std::string GetTexto() const { return m_texto; }
    // The text lives outside the record and has no field width to cut it; PosTexto is not changed
    // by this.
    void SetTexto(const std::string& texto) { m_texto = texto; }

    void AdicionaItem(const CJQDPLDadosCupomFiscalItem& item) { m_itens.Adiciona(item); }
    void LimpaItens() { m_itens.Limpa(); }
    // Counts the items in memory, while GetQtdItens reads the number stored in the header; the two
    // agree only if the caller sets QtdItens.
    int32_t GetQuantidadeItens() const { return m_itens.GetQuantidade(); }
    CJQDPLDadosCupomFiscalItem& GetItem(int32_t i) { return m_itens.GetItem(i); }
    CJQDPLDadosCupomFiscalItem* GetPtrItem(int32_t i) { return m_itens.GetPtrItem(i); }
    void SetItem(int32_t i, const CJQDPLDadosCupomFiscalItem& item) { m_itens.SetItem(i, item); }
    // An index outside the list throws std::invalid_argument and removes nothing.
    void RemoveItem(int32_t i) { m_itens.Remove(i); }
    // Swaps the two positions in memory only; fields such as PosFisica travel with their item and
    // are not renumbered.
    void TrocaItens(int32_t i, int32_t j) { m_itens.Troca(i, j); }
    T_Lista<CJQDPLDadosCupomFiscalItem>& GetItens() { return m_itens; }

    // Stores a copy with its cheques, so fill the instalment before adding it, or change it
    // afterwards through GetParcela.
    void AdicionaParcela(const CJQDPLDadosCupomFiscalParcela& parcela) { m_parcelas.Adiciona(parcela); }
    void LimpaParcelas() { m_parcelas.Limpa(); }
    int32_t GetQuantidadeParcelas() const { return m_parcelas.GetQuantidade(); }
    // Calls can be chained down the tree: GetParcela(1).GetCheque(0) edits the stored cheque
    // itself.
    CJQDPLDadosCupomFiscalParcela& GetParcela(int32_t i) { return m_parcelas.GetItem(i); }
    CJQDPLDadosCupomFiscalParcela* GetPtrParcela(int32_t i) { return m_parcelas.GetPtrItem(i); }
    void SetParcela(int32_t i, const CJQDPLDadosCupomFiscalParcela& p) { m_parcelas.SetItem(i, p); }
    void RemoveParcela(int32_t i) { m_parcelas.Remove(i); }
    void TrocaParcelas(int32_t i, int32_t j) { m_parcelas.Troca(i, j); }
    T_Lista<CJQDPLDadosCupomFiscalParcela>& GetParcelas() { return m_parcelas; }

protected:
    void OnLimpar() override;
    void OnCopiar(const TZTBaseParaDados& origem) override;

private:
    Registro m_registro{};
    std::string m_texto;
    // Both lists own their elements by value; copying the coupon duplicates them, and clearing it
    // destroys them.
    T_Lista<CJQDPLDadosCupomFiscalItem> m_itens;
    T_Lista<CJQDPLDadosCupomFiscalParcela> m_parcelas;
};

#undef ZT_CAMPO_MOEDA
#undef ZT_CAMPO_NUMERO
#undef ZT_CAMPO_TEXTO
