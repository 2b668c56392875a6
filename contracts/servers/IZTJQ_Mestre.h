/*
 * Gives a client typed access to the master-data server: the records that cross the interface, the
 * rules for writing and reading them, the abstract interface and the proxy that implements it.
 * Each proxy method forwards its arguments unchanged to Chama with a number, and that number is
 * the method's position in the metodos tuple. Fixed records are blocks of known size, while lists
 * and records with a variable part carry vectors and are described by ZtComCampos or by their own
 * write and read pair. The order of the methods, the record sizes and the field offsets are all
 * part of the contract with the server, so they change on both sides or not at all.
 */
#pragma once
// The master-data server's interface IZTJQ_Mestre (Tabrin): its identifiers,
// its records and its 64 methods in the order of its function table.
//
// The master parameters record is laid out field by field; the other records
// keep their interface sizes, and the lists carry their count and a vector in
// place of the server-allocated array.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/com/ComInterface.h"
#include "platform/com/Guid.h"

// Fixed identifiers of the master-data server, the same for every client.
constexpr CLSID CLSID_ZTJQ_Mestre = {0x3B5C2A10, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x01}};
// The four identifiers share everything after the first number, which runs from 0x3B5C2A10 for the
// class to 0x3B5C2A13 for the application. One digit tells them apart, so a mix-up is easy to
// overlook.
constexpr IID IID_IZTJQ_Mestre = {0x3B5C2A11, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x01}};
constexpr GUID LIBID_TABRINLib = {0x3B5C2A12, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x01}};
constexpr GUID APPID_TABRIN = {0x3B5C2A13, 0x7E41, 0x4F0A, {0x8C, 0x5D, 0x21, 0x6E, 0x9A, 0x10, 0x4B, 0x01}};

// The build number the master-data server expects from its clients.
constexpr uint16_t kCompilacaoMestre = 1307;

#pragma pack(push, 1)

// The module's parameters as the interface carries them (518 bytes).
struct _REG_JQ_MESTREPS {
    // The fields run from the widest to the narrowest: three of 8 bytes end at 24, five of 4 bytes
    // at 44 and thirteen of 2 bytes at 70. Each therefore falls on its natural boundary even
    // without packing. What the packing changes is the end: the compiler would otherwise round the
    // 518 bytes up to 520.
    int64_t vPercentualMaximoDesconto;           // 0
    int64_t vVlrMaximoDinheiro;                  // 8
    int64_t vVlrMaximoCheque;                    // 16  never stored
    uint32_t lUltimoMDV;                         // 24
    uint32_t lPtrCtaContabilMDVVendaLiquida;     // 28
    uint32_t lPtrCtaContabilMDVSuprimento;       // 32
    uint32_t lPtrCtaContabilMDVSangria;          // 36
    // Signed, unlike the four 4-byte fields before it, so a comparison that mixes them converts
    // this one to unsigned and turns a negative value into a very large one.
    int32_t lPtrClasseProdutoBalanca;            // 40
    // The thirteen 16-bit fields start here: 44 + 13 * 2 = 70, where the one-byte fields begin.
    uint16_t iVersaoSistema;                     // 44  the data version
    uint16_t iQuantidadeTerminais;               // 46
    uint16_t iQuantidadeImpressoras;             // 48
    uint16_t iCodigoCliente;                     // 50
    uint16_t iCodigoClienteEscritorio;           // 52
    uint16_t iDataInicialSistema;                // 54
    uint16_t iPonteiroFormaPgtoPadrao;           // 56
    uint16_t iPonteiroCondPgtoPadrao;            // 58
    uint16_t iTabPrecoProduto;                   // 60
    uint16_t iTabPrecoServico;                   // 62
    uint16_t iMensagem;                          // 64
    uint16_t iDDMMAAEntHorVerao;                 // 66
    uint16_t iDDMMAASaiHorVerao;                 // 68
    // From here to 85 there is one byte per field, sixteen in all. Most are signed and the last
    // three are unsigned, so a byte of 0xFF reads as -1 in the former and as 255 in the latter.
    int8_t cUtilizaPreVenda;                     // 70
    int8_t cUtilizaDAV;                          // 71
    int8_t cUtilizaDuplano;                      // 72
    int8_t cPodeTrocarECFPreVenda;               // 73
    int8_t cImpressPermiteDescISS;               // 74
    int8_t cTipoLimiteDesconto;                  // 75
    int8_t cVerifIntegrESEntraCupomFiscal;       // 76
    int8_t cFocoCursorVlrRecebido;               // 77
    int8_t cGeraNSU;                             // 78
    int8_t cSolicitaCPF_CNPJ_AberturaCX;         // 79
    int8_t cTipoBalanca;                         // 80
    int8_t cIntegraFiscalLoteInstantanea;        // 81
    int8_t cInformarAdministradoraCartao;        // 82
    uint8_t ucSugestaoTipoDesconto;              // 83
    uint8_t ucOmitirConfirmacaoEmissaoPreVenda;  // 84
    uint8_t ucOmitirConfirmacaoEmissaoDAV;       // 85
    // The two fillers hold the distance between the fields around them: 86 + 29 = 115 and 115 + 8
    // = 123, where cNomeRelDAV must start.
    char cFiller[29];                            // 86
    char cFiller1[8];                            // 115
    // A fixed width of 32 bytes. A text that is to end in a zero byte has room for 31 characters,
    // and a longer one must be cut before it is copied, or it would run into
    // cPodeAlterarDAVImpressa.
    char cNomeRelDAV[32];                        // 123
    int8_t cPodeAlterarDAVImpressa;              // 155
    // Room for a CNPJ with its punctuation, which takes 18 characters, and a closing zero byte.
    char cCNPJSoftwareHouse[19];                 // 156
    char cNomePAF[15];                           // 175
    int8_t cPerguntarCliente;                    // 190
    int8_t cPerguntarAbertura;                   // 191
    int8_t cEmissaoKitAberto;                    // 192
    int8_t cEnterSequenciaCamposPreVenda;        // 193
    // One byte that keeps cPermiteTrocaTabPreco at 195; taking it out would pull all the later
    // fields down by one.
    int8_t cFiller2;                             // 194
    int8_t cPermiteTrocaTabPreco;                // 195
    int8_t cIntegrarAutES;                       // 196
    int8_t cIntegrarAutEF;                       // 197
    int8_t cIntegrarAutCN;                       // 198
    int8_t cIntegrarAutFN;                       // 199
    // The odd width is what puts the next flag at 217, since 200 + 17 = 217. The flags that follow
    // need no alignment, so no padding appears.
    char cDescricaoTotTEF[17];                   // 200
    int8_t cPermiteFechamentoResumido;           // 217
    int8_t cInformarVendedorCF;                  // 218
    int8_t cAvisaEstoqueNegativo;                // 219
    int8_t cAvisaEstoqueNegativoPreVenda;        // 220
    int8_t cAvisaEstoqueNegativoDAV;             // 221
    // The tail fills the record up to its full size: 222 + 296 = 518. A new one-byte field placed
    // at 222 would take its byte from here, leaving 295 and moving the start of the filler to 223,
    // and the check on that offset would have to follow.
    char cFiller4[296];                          // 222
};
// Stops the build if the record grows or shrinks. A size check alone would miss two changes that
// cancel out, such as one field a byte longer and a filler a byte shorter, which is why offsets
// are checked as well.
static_assert(sizeof(_REG_JQ_MESTREPS) == 518);
// These checks pin chosen fields, not every one. Two neighbours of the same width that are not
// named here, such as iTabPrecoProduto and iTabPrecoServico, could trade places with all the
// checks still passing, so the offsets noted beside the fields have to be kept by hand.
static_assert(offsetof(_REG_JQ_MESTREPS, lUltimoMDV) == 24);
static_assert(offsetof(_REG_JQ_MESTREPS, lPtrClasseProdutoBalanca) == 40);
static_assert(offsetof(_REG_JQ_MESTREPS, iVersaoSistema) == 44);
static_assert(offsetof(_REG_JQ_MESTREPS, iDataInicialSistema) == 54);
static_assert(offsetof(_REG_JQ_MESTREPS, iDDMMAASaiHorVerao) == 68);
static_assert(offsetof(_REG_JQ_MESTREPS, cUtilizaPreVenda) == 70);
static_assert(offsetof(_REG_JQ_MESTREPS, ucOmitirConfirmacaoEmissaoDAV) == 85);
// Pins the border between the first two fillers, so that a byte moved from one to the other is
// caught although cNomeRelDAV would stay at 123.
static_assert(offsetof(_REG_JQ_MESTREPS, cFiller1) == 115);
static_assert(offsetof(_REG_JQ_MESTREPS, cNomeRelDAV) == 123);
static_assert(offsetof(_REG_JQ_MESTREPS, cPodeAlterarDAVImpressa) == 155);
static_assert(offsetof(_REG_JQ_MESTREPS, cCNPJSoftwareHouse) == 156);
static_assert(offsetof(_REG_JQ_MESTREPS, cNomePAF) == 175);
static_assert(offsetof(_REG_JQ_MESTREPS, cPerguntarCliente) == 190);
static_assert(offsetof(_REG_JQ_MESTREPS, cFiller2) == 194);
static_assert(offsetof(_REG_JQ_MESTREPS, cIntegrarAutFN) == 199);
static_assert(offsetof(_REG_JQ_MESTREPS, cDescricaoTotTEF) == 200);
static_assert(offsetof(_REG_JQ_MESTREPS, cPermiteFechamentoResumido) == 217);
static_assert(offsetof(_REG_JQ_MESTREPS, cAvisaEstoqueNegativoDAV) == 221);
static_assert(offsetof(_REG_JQ_MESTREPS, cFiller4) == 222);

// Records of the later stores, at their interface sizes.
template <size_t N>
struct ZtRegistroOpaco {
    // The bytes have no initial value: a record declared without braces holds whatever was in
    // memory, while one declared with {} starts at zero. Reading a field means knowing its offset,
    // since no member names are given.
    uint8_t cDados[N];
};
// Each record derives from the byte block instead of being an alias for it, so records of equal
// size stay different types. _REG_JQ_MAPA_RESUMO_CTRL and _REG_JQ_CHAVES_INTEGRACAOPS both have 32
// bytes, yet the compiler refuses one where the other is expected. The derived types add no
// members, so their size stays that of the block.
struct _REG_JQ_MAPA_RESUMOPS_FIXO : ZtRegistroOpaco<140> {};
struct _REG_JQ_MAPA_RESUMO_ALIQPS : ZtRegistroOpaco<16> {};
struct _REG_JQ_MAPA_RESUMO_CTRL : ZtRegistroOpaco<32> {};
struct _REG_JQ_VLRS_FPGTO : ZtRegistroOpaco<64> {};
struct _REG_JQ_LOGCOO : ZtRegistroOpaco<160> {};
struct _REG_JQ_FILTRO_LOG_COOPS : ZtRegistroOpaco<80> {};
struct _REG_JQ_CHAVES_INTEGRACAOPS : ZtRegistroOpaco<32> {};
struct REG_JQ_FILIAL_ESTADO_PS : ZtRegistroOpaco<20> {};
struct tagREG_POS_FIN_DPL_CLI : ZtRegistroOpaco<96> {};
struct tagREG_POS_FIN_DPL_CX : ZtRegistroOpaco<32> {};
struct tagREG_ECF_CLIENTES : ZtRegistroOpaco<224> {};
struct tagREG_JQ_LAYOUT_EXPORTACAO : ZtRegistroOpaco<96> {};
struct tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS : ZtRegistroOpaco<128> {};
struct tagREG_JQ_FECHA_RESUMIDO_FPGTOPS : ZtRegistroOpaco<8> {};
struct tagREG_JQ_ITENS_CARTAOPS : ZtRegistroOpaco<8> {};
struct tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS : ZtRegistroOpaco<16> {};
// The 100 bytes end with the four of the pointer at 96. They stay in the record although the
// payment forms travel in a vector, because dropping them would change the interface size.
struct tagREG_JQ_TROCA_OPERADORPS_FIXO : ZtRegistroOpaco<100> {};
struct tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS : ZtRegistroOpaco<32> {};
struct tagREG_JQ_FILTRO_TROCA_OPERADOR : ZtRegistroOpaco<6> {};
struct tagREG_LINHA_SINTEGRAPS : ZtRegistroOpaco<256> {};
struct tagREG_DIA_SINTEGRAPS : ZtRegistroOpaco<2> {};

#pragma pack(pop)

// A summary with its rate lines (the pointer at 136 of the fixed bytes is not
// used: the lines travel in the vector; iQtdAliq at 108 still counts them).
struct _REG_JQ_MAPA_RESUMOPS : _REG_JQ_MAPA_RESUMOPS_FIXO {
    // Declared after the packing is popped, so the vector keeps its normal alignment; packed, it
    // would start right after the 140 fixed bytes, which is not a multiple of 8. Code that fills
    // this list must also set iQtdAliq in the fixed bytes, as nothing here derives one from the
    // other.
    std::vector<_REG_JQ_MAPA_RESUMO_ALIQPS> pRegAliquotasps;
};
// An operator change with its payment forms (the pointer at 96 is not used;
// iQtdFPgto at 80 still counts them).
struct tagREG_JQ_TROCA_OPERADORPS : tagREG_JQ_TROCA_OPERADORPS_FIXO {
    // The same arrangement as the summary above: the count at 80 in the fixed bytes and the size
    // of this vector are separate values, and whoever builds the record sets both to the same
    // number.
    std::vector<tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS> RegItensTrocaOperadorFPgtoPs;
};
// The fixed part is a base class and not a member, so it cannot be named in a ZtComCampos tuple;
// records of this shape get a write and read pair instead. A full specialization is not inline by
// itself, and without the keyword each source that includes the header would define it again and
// the link would fail.
template <>
inline void ZtComEscreve<_REG_JQ_MAPA_RESUMOPS>(CZtComEscrita& w, const _REG_JQ_MAPA_RESUMOPS& v) {
    // Without the cast to the base the call would choose this very specialization again and never
    // end. The fixed bytes go first, then the rate lines.
    ZtComEscreve(w, static_cast<const _REG_JQ_MAPA_RESUMOPS_FIXO&>(v));
    ZtComEscreve(w, v.pRegAliquotasps);
}
template <>
inline bool ZtComLe<_REG_JQ_MAPA_RESUMOPS>(CZtComLeitura& r, _REG_JQ_MAPA_RESUMOPS& v) {
    // The two reads follow the order of the writer, and && keeps the vector from being read once
    // the fixed bytes have failed. On false the record may be half filled and should not be used.
    return ZtComLe(r, static_cast<_REG_JQ_MAPA_RESUMOPS_FIXO&>(v)) && ZtComLe(r, v.pRegAliquotasps);
}
// This pair must be declared before anything makes the compiler generate the generic version for
// the same type. tagREG_TAB_JQ_TROCA_OPERADORPS below holds a vector of these records, so each of
// its entries carries a vector of its own.
template <>
inline void ZtComEscreve<tagREG_JQ_TROCA_OPERADORPS>(CZtComEscrita& w, const tagREG_JQ_TROCA_OPERADORPS& v) {
    ZtComEscreve(w, static_cast<const tagREG_JQ_TROCA_OPERADORPS_FIXO&>(v));
    ZtComEscreve(w, v.RegItensTrocaOperadorFPgtoPs);
}
template <>
inline bool ZtComLe<tagREG_JQ_TROCA_OPERADORPS>(CZtComLeitura& r, tagREG_JQ_TROCA_OPERADORPS& v) {
    // The reference cast makes the base part of v itself the target; a cast by value would fill a
    // temporary and lose the bytes.
    return ZtComLe(r, static_cast<tagREG_JQ_TROCA_OPERADORPS_FIXO&>(v)) && ZtComLe(r, v.RegItensTrocaOperadorFPgtoPs);
}

// Lists: the count the record names, and the entries.
template <class T>
struct ZtListaRegistros {
    // Kept apart from registros.size(), and both are listed for transport. A caller that adds
    // three entries has to set iQtd to 3 as well; an empty list is simply 0 with an empty vector,
    // which is how a new one starts.
    int32_t iQtd = 0;
    std::vector<T> registros;
};
// The lists are types of their own for the same reason as the fixed records. The price is that a
// specialization written for the base template does not apply to them, so each one is registered
// by name further down.
struct _REG_JQ_LISTA_VLRS_FPGTOPS : ZtListaRegistros<_REG_JQ_VLRS_FPGTO> {};
struct tagREG_TAB_JQ_LOGCOOPS : ZtListaRegistros<_REG_JQ_LOGCOO> {};
struct tagREG_TAB_JQ_CHAVES_INTEGRACAOPS : ZtListaRegistros<_REG_JQ_CHAVES_INTEGRACAOPS> {};
struct tagREG_LISTA_ECF_CLIENTES : ZtListaRegistros<tagREG_ECF_CLIENTES> {};
struct tagREG_LISTA_POS_FIN_DPL_CX : ZtListaRegistros<tagREG_POS_FIN_DPL_CX> {};
struct tagREG_LISTA_LAYOUT_EXPORTACAO : ZtListaRegistros<tagREG_JQ_LAYOUT_EXPORTACAO> {};
struct tagREG_TAB_JQ_ITENS_CARTAOPS : ZtListaRegistros<tagREG_JQ_ITENS_CARTAOPS> {};
struct tagREG_TAB_JQ_TROCA_OPERADORPS : ZtListaRegistros<tagREG_JQ_TROCA_OPERADORPS> {};
struct tagREG_TAB_LINHA_SINTEGRAPS : ZtListaRegistros<tagREG_LINHA_SINTEGRAPS> {};
struct tagREG_TAB_DIAS_SINTEGRAPS : ZtListaRegistros<tagREG_DIA_SINTEGRAPS> {};
// A layout header: its 290 bytes (the 280 of the file and the interface's
// reserved tail), and its items in place of the items pointer.
struct tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS {
    // Unlike the byte blocks above, this one starts at zero, so the reserved tail is zero unless
    // someone writes to it. The tail is the last ten bytes, 280 to 289.
    uint8_t cDados[290] = {};
    std::vector<tagREG_JQ_LAYOUT_EXPORTACAO_ITENSPS> itens;
};
// The COO log's day numbers and record positions, entry by entry.
struct tagREG_PTRS_JQ_LOGCOOPS {
    // Entry i of pData belongs with entry i of pPonteiros, so the two vectors must have the same
    // length and lQtd must equal it. Dropping an entry means dropping it from both and lowering
    // the count.
    int32_t lQtd = 0;
    std::vector<uint16_t> pData;
    std::vector<uint16_t> pPonteiros;
};

// Produces one full specialization of ZtComCampos per list type. The member pointers are written
// through T but point to members of the base list, which is why the same text serves all ten
// types. The macro ends without a semicolon, so each use supplies it.
#define ZT_CAMPOS_LISTA(T) \
    template <> \
    struct ZtComCampos<T> { \
        static constexpr auto campos = std::make_tuple(&T::iQtd, &T::registros); \
    }
ZT_CAMPOS_LISTA(_REG_JQ_LISTA_VLRS_FPGTOPS);
ZT_CAMPOS_LISTA(tagREG_TAB_JQ_LOGCOOPS);
ZT_CAMPOS_LISTA(tagREG_TAB_JQ_CHAVES_INTEGRACAOPS);
ZT_CAMPOS_LISTA(tagREG_LISTA_ECF_CLIENTES);
ZT_CAMPOS_LISTA(tagREG_LISTA_POS_FIN_DPL_CX);
ZT_CAMPOS_LISTA(tagREG_LISTA_LAYOUT_EXPORTACAO);
ZT_CAMPOS_LISTA(tagREG_TAB_JQ_ITENS_CARTAOPS);
// The entries here are not flat blocks: they are handled by the write and read pair of
// tagREG_JQ_TROCA_OPERADORPS, which is declared above.
ZT_CAMPOS_LISTA(tagREG_TAB_JQ_TROCA_OPERADORPS);
ZT_CAMPOS_LISTA(tagREG_TAB_LINHA_SINTEGRAPS);
ZT_CAMPOS_LISTA(tagREG_TAB_DIAS_SINTEGRAPS);
template <>
struct ZtComCampos<tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS> {
    // Here a tuple is enough, because the 290 bytes are a member and not a base class. The order
    // matches the declaration: fixed bytes, then items.
    static constexpr auto campos = std::make_tuple(&tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS::cDados,
                                                   &tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS::itens);
};
#undef ZT_CAMPOS_LISTA
template <>
struct ZtComCampos<tagREG_PTRS_JQ_LOGCOOPS> {
    // Names the count, the days and the positions in that order. A swap of the two vectors would
    // compile without complaint, since both hold uint16_t.
    static constexpr auto campos = std::make_tuple(&tagREG_PTRS_JQ_LOGCOOPS::lQtd, &tagREG_PTRS_JQ_LOGCOOPS::pData,
                                                   &tagREG_PTRS_JQ_LOGCOOPS::pPonteiros);
};

class IZTJQ_Mestre : public IUnknown {
public:
    // The same four parameters as IZTJQ_DAV::Inicializa. iCompilacao is the place for
    // kCompilacaoMestre, the build number given above for this server.
    virtual HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao, uint16_t iCompilacao) = 0;
    virtual HRESULT Finaliza() = 0;
    virtual HRESULT GetVersoes(uint16_t* pusVSistema, uint16_t* pusVDados, uint16_t* pusDataInicialSistema) = 0;
    // Takes the three values GetVersoes returns, in the same order. All are uint16_t, so a system
    // version passed as the data version is not caught by the compiler.
    virtual HRESULT AtualizaVersoes(uint16_t usVSistema, uint16_t usVDados, uint16_t usDataInicialsistema) = 0;
    // Carries all 518 bytes, with no way to mark a single field as changed. To alter one
    // parameter, start from a record filled by Le; a fresh one would send its other fields as
    // well, whatever they hold.
    virtual HRESULT Grava(const _REG_JQ_MESTREPS& pregMestrePS) = 0;
    virtual HRESULT Le(_REG_JQ_MESTREPS* pregMestrePS) = 0;
    // lPosicaoIn and lNumeroSessao are both int32_t and stand on either side of the record, so
    // they are easily exchanged. The position that comes back has its own parameter and does not
    // overwrite the one passed in.
    virtual HRESULT GravaMapaResumo(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMOPS& pregMapaResumoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeMapaResumo(int32_t lPonteiroECF, uint16_t iDMA, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) = 0;
    // Returns the same record and position as LeMapaResumo but takes no date; the ECF is its one
    // key.
    virtual HRESULT LeUltimoMapaResumo(int32_t lPonteiroECF, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) = 0;
    // Looked up by branch and day, where LeMapaResumo uses the ECF and the day.
    virtual HRESULT LeMapaResumoCtrl(uint16_t iFilial, uint16_t iDMA, _REG_JQ_MAPA_RESUMO_CTRL* pregMapaResumoCtrlPS, int32_t* lPosicaoOut) = 0;
    virtual HRESULT GravaMapaResumoCtrl(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMO_CTRL& pregMapaResumoCtrlPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) = 0;
    // The strings go company name, temporary file, report. GeraRelatorioLogCOO and
    // GeraRelatorioTrocaOperador put the company name last instead, and since all three are
    // strings, a call copied from one to the other compiles with the texts in the wrong places.
    virtual HRESULT GeraRelMapaResumo(int32_t lFilial, uint16_t iPonteiroECF, uint16_t iDataInicial, uint16_t iDataFinal, const std::string& bsRazaoSocial, const std::string& bsArquivoTmp, const std::string& bsRelatorio) = 0;
    virtual HRESULT LeDataProxMapaResumo(uint16_t iDMAUltimoMapaResumo, uint16_t* iDMAProxMapaResumo) = 0;
    // Differs from the other writing methods that take a position: here it comes last and no new
    // one is returned. LeVlrsFPagto gives back a position of the same type through lPosicaoOut.
    virtual HRESULT GravaVlrsFPagto(uint16_t iDMA, const _REG_JQ_VLRS_FPGTO& pregVlrsFPagtoPS, int32_t lPosicaoIn) = 0;
    // Three uint16_t keys in a row: day, ECF, payment form. Their order is all that tells them
    // apart.
    virtual HRESULT LeVlrsFPagto(uint16_t iDMA, uint16_t iPonteiroECF, uint16_t iPonteiroFormaPgto, _REG_JQ_VLRS_FPGTO* pregVlrsFPagtoPS, int32_t* lPosicaoOut) = 0;
    // The ECF is int32_t here and uint16_t in LeVlrsFPagto, so a negative value passed to that
    // method would become a large positive one: -1 turns into 65535.
    virtual HRESULT BuscaListaVlrsFPagto(uint16_t iDMA, int32_t lPonteiroECF, _REG_JQ_LISTA_VLRS_FPGTOPS* pregListaps) = 0;
    virtual HRESULT GravaLogCOO(int32_t lPosicao, const _REG_JQ_LOGCOO& regLogCOOPS, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeListaLogCOO(uint16_t iDMAInicial, uint16_t iDMAFinal, tagREG_TAB_JQ_LOGCOOPS* pListaRegLogCOO) = 0;
    // First half of a two-step read: this call returns day and position pairs, and
    // BuscaRegistrosLogCOO takes a structure of the same type and returns the records. A caller
    // can cut the list down between the two calls, as long as the count and both vectors stay in
    // step. LeListaLogCOO does the whole range in one call.
    virtual HRESULT BuscaPonteirosLogCOO(uint16_t iDataIni, uint16_t iDataFin, tagREG_PTRS_JQ_LOGCOOPS* regPonteirosLogCOOPS) = 0;
    virtual HRESULT BuscaRegistrosLogCOO(const tagREG_PTRS_JQ_LOGCOOPS& RegPtrsPs, tagREG_TAB_JQ_LOGCOOPS* RegTabLogCOOps) = 0;
    virtual HRESULT GeraRelatorioLogCOO(uint16_t iDataIni, uint16_t iDataFin, uint16_t iPonteiroECF, uint8_t cCriptografado, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) = 0;
    virtual HRESULT LeUltimoLogCOO(int32_t iPonteiroECF, _REG_JQ_LOGCOO* RegJQ_LOGCOOPs) = 0;
    virtual HRESULT RepeteUltimoLogCOO(int32_t iPonteiroECF, uint8_t cTipoOperacao) = 0;
    // The log's reading methods have no filter parameter; a filter is handed over by
    // SetFiltroLogCOO and removed by this separate call.
    virtual HRESULT LimparFiltroLogCOO() = 0;
    virtual HRESULT SetFiltroLogCOO(const _REG_JQ_FILTRO_LOG_COOPS& regFiltroLogCOOPS) = 0;
    virtual HRESULT GetModoOperacao(uint16_t usPonteiroECF, uint8_t* pucModoOperacao) = 0;
    // Gives a single record, while LeCHVIntegracao answers with a list and so can report several
    // keys for one day and ECF.
    virtual HRESULT LeCHVIntegracaoQuemGerou(uint16_t iData, int32_t lCHQuemGerou, _REG_JQ_CHAVES_INTEGRACAOPS* RegChvIntegracaoPS) = 0;
    virtual HRESULT LeCHVIntegracao(uint16_t iDataEmissao, uint16_t iPonteiroECF, tagREG_TAB_JQ_CHAVES_INTEGRACAOPS* RegTabChvIntegracaoPS) = 0;
    virtual HRESULT GravaCHVIntegracao(int32_t lPosicaoIn, const _REG_JQ_CHAVES_INTEGRACAOPS& pregChvIntegracaoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) = 0;
    // Two results of different widths: the day in 16 bits and the time in 32.
    virtual HRESULT DataHoraServidor(uint16_t* iDMA, int32_t* lHora) = 0;
    virtual HRESULT ConverterCOO() = 0;
    virtual HRESULT ConverteLogCOO() = 0;
    virtual HRESULT LeTodosClientesECFDuplano(tagREG_LISTA_ECF_CLIENTES* pRegListaClientes) = 0;
    // Fills two outputs in one call, a fixed record for the customer and a list of the entries
    // that go with it.
    virtual HRESULT BuscaPosFinCliente(int32_t lPtrCFRT, tagREG_POS_FIN_DPL_CLI* RegPosFinDplCliPS, tagREG_LISTA_POS_FIN_DPL_CX* ListaRegPosFinDplCXPS) = 0;
    // Takes the whole entry, not a position. ExcluiCXPosFinCliente has exactly the same
    // parameters, so calling one for the other would compile.
    virtual HRESULT IncluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) = 0;
    virtual HRESULT ExcluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) = 0;
    virtual HRESULT GetPeriodoIntegracao(uint16_t* pusDataInicial, uint16_t* pusDataFinal) = 0;
    virtual HRESULT LeLayoutExportacao(uint16_t iNumeroModelo, tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) = 0;
    // The one input record in this interface passed by pointer and not by reference. The const is
    // what marks it as input: without it the parameter would look like the output of
    // LeLayoutExportacao.
    virtual HRESULT GravaLayoutExportacao(const tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) = 0;
    virtual HRESULT GravaLayoutExportacaoCabecalho(int32_t lPosicaoIn, const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS& pregLayoutExportacaoPs, int32_t* lPosicaoOut) = 0;
    virtual HRESULT LeLayoutExportacaoCabecalhoECF(uint16_t iPtrFilial, uint16_t iPtrECF, uint16_t iNrModelo, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) = 0;
    // The position goes in as 16 bits but comes out of the other calls as int32_t. It must be at
    // most 65535; a value of 65536 would be cut to 0 on the way in and name another position.
    virtual HRESULT LeLayoutExportacaoCabecalho(uint16_t iPosicao, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) = 0;
    // Searches by name and returns a position, so the outcome is split between the HRESULT and
    // lPosicaoOut.
    virtual HRESULT ExisteLayout(const std::string& bsNomeLayout, int32_t* lPosicaoOut) = 0;
    virtual HRESULT PegaQtdRegCabecalho(int32_t* lQtdLayouts) = 0;
    // The quick-closing settings come in three pairs of read and write, each with its own record:
    // this one of 8 bytes, a list of card items and a 16-byte block. No call covers all three, so
    // a complete save takes three calls, each with its own HRESULT.
    virtual HRESULT LeFormaPagtoFechaResumido(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS* RegJQFechaResumido) = 0;
    virtual HRESULT GravaFormaPagtoFechaResumido(const tagREG_JQ_FECHA_RESUMIDO_FPGTOPS& RegJQFechaResumido) = 0;
    virtual HRESULT LeFormaPagtoFechaResumidoItensCartao(tagREG_TAB_JQ_ITENS_CARTAOPS* pRegTabFPgtoCartao) = 0;
    virtual HRESULT GravaFormaPagtoFechaResumidoItensCartao(const tagREG_TAB_JQ_ITENS_CARTAOPS& RegTabFPgtoCartao) = 0;
    virtual HRESULT LeFormaPagtoFechaResumidoCondPagto(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS* RegJQFechaResumidoCondPagto) = 0;
    virtual HRESULT GravaFormaPagtoFechaResumidoCondPagto(const tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS& RegJQFechaResumidoCondPagto) = 0;
    // The record takes its payment forms along in its vector, so one call sends the change and all
    // its forms.
    virtual HRESULT GravaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) = 0;
    // Four uint16_t filters in a row: ECF, operator, first day, last day. A swapped pair compiles
    // and asks for something else.
    virtual HRESULT LeTrocaOperador(uint16_t iPtrECF, uint16_t iPtrOperador, uint16_t iDataIni, uint16_t iDataFin, tagREG_TAB_JQ_TROCA_OPERADORPS* RegTabTrocaOperadorPs) = 0;
    // Takes the same record type as GravaTrocaOperador, so the method chosen is the sole
    // difference between the two calls.
    virtual HRESULT GravaMDV(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) = 0;
    virtual HRESULT GeraRelatorioTrocaOperador(const tagREG_JQ_FILTRO_TROCA_OPERADOR& RegFiltroTrocaOperador, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) = 0;
    // The position is unsigned here and signed in the other methods; a -1 passed in would arrive
    // as 4294967295.
    virtual HRESULT LeTrocaOperadorPosicao(uint32_t lPosicao, tagREG_JQ_TROCA_OPERADORPS* RegTrocaOperadorPs) = 0;
    // The Sintegra methods report in two ways: the HRESULT of the call and a separate 16-bit code
    // in iCodRetorno. A caller has to look at both before it uses the lines.
    virtual HRESULT SintegraLeTodos(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeDatas(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_DIAS_SINTEGRAPS* ppRegTABDiasSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60M(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    // The 60A, 60D and 60I readers take a day between the month and the ECF, while 60M, 60R and 75
    // have no day. All these keys are uint16_t, so the order needs care when a call is changed
    // from one to another.
    virtual HRESULT SintegraLeReg60A(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60D(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60I(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg60R(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT SintegraLeReg75(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) = 0;
    virtual HRESULT LeRelacaoFilialEstado(uint16_t iFilial, REG_JQ_FILIAL_ESTADO_PS* regFilialEstado) = 0;
};

// The traits below name this class as their Proxy, and the class itself derives from a base
// instantiated with the interface; declaring it here lets the traits come first.
class CZTJQ_MestreProxy;

template <>
struct ZtComInterface<IZTJQ_Mestre> {
    static constexpr IID iid = IID_IZTJQ_Mestre;
    // The tuple is the numbering: Inicializa is 0 and LeRelacaoFilialEstado is 63. It repeats the
    // order of the declarations by hand, so a new method must be placed alike in the interface,
    // here and in the proxy. Put anywhere but at the end, it shifts the number of each method
    // after it. The methods of IUnknown are not counted.
    static constexpr auto metodos =
        std::make_tuple(&IZTJQ_Mestre::Inicializa,
                        &IZTJQ_Mestre::Finaliza,
                        &IZTJQ_Mestre::GetVersoes,
                        &IZTJQ_Mestre::AtualizaVersoes,
                        &IZTJQ_Mestre::Grava,
                        &IZTJQ_Mestre::Le,
                        &IZTJQ_Mestre::GravaMapaResumo,
                        &IZTJQ_Mestre::LeMapaResumo,
                        &IZTJQ_Mestre::LeUltimoMapaResumo,
                        &IZTJQ_Mestre::LeMapaResumoCtrl,
                        &IZTJQ_Mestre::GravaMapaResumoCtrl,
                        &IZTJQ_Mestre::GeraRelMapaResumo,
                        &IZTJQ_Mestre::LeDataProxMapaResumo,
                        &IZTJQ_Mestre::GravaVlrsFPagto,
                        &IZTJQ_Mestre::LeVlrsFPagto,
                        &IZTJQ_Mestre::BuscaListaVlrsFPagto,
                        &IZTJQ_Mestre::GravaLogCOO,
                        &IZTJQ_Mestre::LeListaLogCOO,
                        &IZTJQ_Mestre::BuscaPonteirosLogCOO,
                        &IZTJQ_Mestre::BuscaRegistrosLogCOO,
                        &IZTJQ_Mestre::GeraRelatorioLogCOO,
                        &IZTJQ_Mestre::LeUltimoLogCOO,
                        &IZTJQ_Mestre::RepeteUltimoLogCOO,
                        &IZTJQ_Mestre::LimparFiltroLogCOO,
                        &IZTJQ_Mestre::SetFiltroLogCOO,
                        &IZTJQ_Mestre::GetModoOperacao,
                        &IZTJQ_Mestre::LeCHVIntegracaoQuemGerou,
                        &IZTJQ_Mestre::LeCHVIntegracao,
                        &IZTJQ_Mestre::GravaCHVIntegracao,
                        &IZTJQ_Mestre::DataHoraServidor,
                        &IZTJQ_Mestre::ConverterCOO,
                        &IZTJQ_Mestre::ConverteLogCOO,
                        &IZTJQ_Mestre::LeTodosClientesECFDuplano,
                        &IZTJQ_Mestre::BuscaPosFinCliente,
                        &IZTJQ_Mestre::IncluiCXPosFinCliente,
                        &IZTJQ_Mestre::ExcluiCXPosFinCliente,
                        &IZTJQ_Mestre::GetPeriodoIntegracao,
                        &IZTJQ_Mestre::LeLayoutExportacao,
                        &IZTJQ_Mestre::GravaLayoutExportacao,
                        &IZTJQ_Mestre::GravaLayoutExportacaoCabecalho,
                        &IZTJQ_Mestre::LeLayoutExportacaoCabecalhoECF,
                        &IZTJQ_Mestre::LeLayoutExportacaoCabecalho,
                        &IZTJQ_Mestre::ExisteLayout,
                        &IZTJQ_Mestre::PegaQtdRegCabecalho,
                        &IZTJQ_Mestre::LeFormaPagtoFechaResumido,
                        &IZTJQ_Mestre::GravaFormaPagtoFechaResumido,
                        &IZTJQ_Mestre::LeFormaPagtoFechaResumidoItensCartao,
                        &IZTJQ_Mestre::GravaFormaPagtoFechaResumidoItensCartao,
                        &IZTJQ_Mestre::LeFormaPagtoFechaResumidoCondPagto,
                        &IZTJQ_Mestre::GravaFormaPagtoFechaResumidoCondPagto,
                        &IZTJQ_Mestre::GravaTrocaOperador,
                        &IZTJQ_Mestre::LeTrocaOperador,
                        &IZTJQ_Mestre::GravaMDV,
                        &IZTJQ_Mestre::GeraRelatorioTrocaOperador,
                        &IZTJQ_Mestre::LeTrocaOperadorPosicao,
                        &IZTJQ_Mestre::SintegraLeTodos,
                        &IZTJQ_Mestre::SintegraLeDatas,
                        &IZTJQ_Mestre::SintegraLeReg60M,
                        &IZTJQ_Mestre::SintegraLeReg60A,
                        &IZTJQ_Mestre::SintegraLeReg60D,
                        &IZTJQ_Mestre::SintegraLeReg60I,
                        &IZTJQ_Mestre::SintegraLeReg60R,
                        &IZTJQ_Mestre::SintegraLeReg75,
                        &IZTJQ_Mestre::LeRelacaoFilialEstado);
    using Proxy = CZTJQ_MestreProxy;
};

class CZTJQ_MestreProxy final : public CZtComProxy<IZTJQ_Mestre> {
public:
    // override makes the compiler compare the signature with the interface, but it does not check
    // the number given to Chama. That number has to be compared with the tuple by hand.
    HRESULT Inicializa(const std::string& bsNomeEmpresa, uint16_t iUsuario, int32_t lNumeroSessao, uint16_t iCompilacao) override { return Chama<0>(bsNomeEmpresa, iUsuario, lNumeroSessao, iCompilacao); }
    HRESULT Finaliza() override { return Chama<1>(); }
    HRESULT GetVersoes(uint16_t* pusVSistema, uint16_t* pusVDados, uint16_t* pusDataInicialSistema) override { return Chama<2>(pusVSistema, pusVDados, pusDataInicialSistema); }
    HRESULT AtualizaVersoes(uint16_t usVSistema, uint16_t usVDados, uint16_t usDataInicialsistema) override { return Chama<3>(usVSistema, usVDados, usDataInicialsistema); }
    HRESULT Grava(const _REG_JQ_MESTREPS& pregMestrePS) override { return Chama<4>(pregMestrePS); }
    HRESULT Le(_REG_JQ_MESTREPS* pregMestrePS) override { return Chama<5>(pregMestrePS); }
    HRESULT GravaMapaResumo(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMOPS& pregMapaResumoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override { return Chama<6>(lPosicaoIn, pregMapaResumoPS, lNumeroSessao, lPosicaoOut); }
    HRESULT LeMapaResumo(int32_t lPonteiroECF, uint16_t iDMA, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) override { return Chama<7>(lPonteiroECF, iDMA, pregMapaResumoPS, lPosicaoOut); }
    HRESULT LeUltimoMapaResumo(int32_t lPonteiroECF, _REG_JQ_MAPA_RESUMOPS* pregMapaResumoPS, int32_t* lPosicaoOut) override { return Chama<8>(lPonteiroECF, pregMapaResumoPS, lPosicaoOut); }
    HRESULT LeMapaResumoCtrl(uint16_t iFilial, uint16_t iDMA, _REG_JQ_MAPA_RESUMO_CTRL* pregMapaResumoCtrlPS, int32_t* lPosicaoOut) override { return Chama<9>(iFilial, iDMA, pregMapaResumoCtrlPS, lPosicaoOut); }
    HRESULT GravaMapaResumoCtrl(int32_t lPosicaoIn, const _REG_JQ_MAPA_RESUMO_CTRL& pregMapaResumoCtrlPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override { return Chama<10>(lPosicaoIn, pregMapaResumoCtrlPS, lNumeroSessao, lPosicaoOut); }
    HRESULT GeraRelMapaResumo(int32_t lFilial, uint16_t iPonteiroECF, uint16_t iDataInicial, uint16_t iDataFinal, const std::string& bsRazaoSocial, const std::string& bsArquivoTmp, const std::string& bsRelatorio) override { return Chama<11>(lFilial, iPonteiroECF, iDataInicial, iDataFinal, bsRazaoSocial, bsArquivoTmp, bsRelatorio); }
    HRESULT LeDataProxMapaResumo(uint16_t iDMAUltimoMapaResumo, uint16_t* iDMAProxMapaResumo) override { return Chama<12>(iDMAUltimoMapaResumo, iDMAProxMapaResumo); }
    HRESULT GravaVlrsFPagto(uint16_t iDMA, const _REG_JQ_VLRS_FPGTO& pregVlrsFPagtoPS, int32_t lPosicaoIn) override { return Chama<13>(iDMA, pregVlrsFPagtoPS, lPosicaoIn); }
    HRESULT LeVlrsFPagto(uint16_t iDMA, uint16_t iPonteiroECF, uint16_t iPonteiroFormaPgto, _REG_JQ_VLRS_FPGTO* pregVlrsFPagtoPS, int32_t* lPosicaoOut) override { return Chama<14>(iDMA, iPonteiroECF, iPonteiroFormaPgto, pregVlrsFPagtoPS, lPosicaoOut); }
    HRESULT BuscaListaVlrsFPagto(uint16_t iDMA, int32_t lPonteiroECF, _REG_JQ_LISTA_VLRS_FPGTOPS* pregListaps) override { return Chama<15>(iDMA, lPonteiroECF, pregListaps); }
    HRESULT GravaLogCOO(int32_t lPosicao, const _REG_JQ_LOGCOO& regLogCOOPS, int32_t* lPosicaoOut) override { return Chama<16>(lPosicao, regLogCOOPS, lPosicaoOut); }
    HRESULT LeListaLogCOO(uint16_t iDMAInicial, uint16_t iDMAFinal, tagREG_TAB_JQ_LOGCOOPS* pListaRegLogCOO) override { return Chama<17>(iDMAInicial, iDMAFinal, pListaRegLogCOO); }
    HRESULT BuscaPonteirosLogCOO(uint16_t iDataIni, uint16_t iDataFin, tagREG_PTRS_JQ_LOGCOOPS* regPonteirosLogCOOPS) override { return Chama<18>(iDataIni, iDataFin, regPonteirosLogCOOPS); }
    HRESULT BuscaRegistrosLogCOO(const tagREG_PTRS_JQ_LOGCOOPS& RegPtrsPs, tagREG_TAB_JQ_LOGCOOPS* RegTabLogCOOps) override { return Chama<19>(RegPtrsPs, RegTabLogCOOps); }
    HRESULT GeraRelatorioLogCOO(uint16_t iDataIni, uint16_t iDataFin, uint16_t iPonteiroECF, uint8_t cCriptografado, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) override { return Chama<20>(iDataIni, iDataFin, iPonteiroECF, cCriptografado, bArquivoTmp, bRelatorio, bRazaoSocial); }
    HRESULT LeUltimoLogCOO(int32_t iPonteiroECF, _REG_JQ_LOGCOO* RegJQ_LOGCOOPs) override { return Chama<21>(iPonteiroECF, RegJQ_LOGCOOPs); }
    HRESULT RepeteUltimoLogCOO(int32_t iPonteiroECF, uint8_t cTipoOperacao) override { return Chama<22>(iPonteiroECF, cTipoOperacao); }
    HRESULT LimparFiltroLogCOO() override { return Chama<23>(); }
    HRESULT SetFiltroLogCOO(const _REG_JQ_FILTRO_LOG_COOPS& regFiltroLogCOOPS) override { return Chama<24>(regFiltroLogCOOPS); }
    HRESULT GetModoOperacao(uint16_t usPonteiroECF, uint8_t* pucModoOperacao) override { return Chama<25>(usPonteiroECF, pucModoOperacao); }
    HRESULT LeCHVIntegracaoQuemGerou(uint16_t iData, int32_t lCHQuemGerou, _REG_JQ_CHAVES_INTEGRACAOPS* RegChvIntegracaoPS) override { return Chama<26>(iData, lCHQuemGerou, RegChvIntegracaoPS); }
    HRESULT LeCHVIntegracao(uint16_t iDataEmissao, uint16_t iPonteiroECF, tagREG_TAB_JQ_CHAVES_INTEGRACAOPS* RegTabChvIntegracaoPS) override { return Chama<27>(iDataEmissao, iPonteiroECF, RegTabChvIntegracaoPS); }
    HRESULT GravaCHVIntegracao(int32_t lPosicaoIn, const _REG_JQ_CHAVES_INTEGRACAOPS& pregChvIntegracaoPS, int32_t lNumeroSessao, int32_t* lPosicaoOut) override { return Chama<28>(lPosicaoIn, pregChvIntegracaoPS, lNumeroSessao, lPosicaoOut); }
    HRESULT DataHoraServidor(uint16_t* iDMA, int32_t* lHora) override { return Chama<29>(iDMA, lHora); }
    // This method, ConverteLogCOO, Finaliza and LimparFiltroLogCOO all take no arguments, so a
    // wrong number among them would not show in the types.
    HRESULT ConverterCOO() override { return Chama<30>(); }
    HRESULT ConverteLogCOO() override { return Chama<31>(); }
    HRESULT LeTodosClientesECFDuplano(tagREG_LISTA_ECF_CLIENTES* pRegListaClientes) override { return Chama<32>(pRegListaClientes); }
    HRESULT BuscaPosFinCliente(int32_t lPtrCFRT, tagREG_POS_FIN_DPL_CLI* RegPosFinDplCliPS, tagREG_LISTA_POS_FIN_DPL_CX* ListaRegPosFinDplCXPS) override { return Chama<33>(lPtrCFRT, RegPosFinDplCliPS, ListaRegPosFinDplCXPS); }
    // Numbers 34 and 35 add and remove with identical parameters; exchanging them would turn one
    // operation into the other without any type error.
    HRESULT IncluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) override { return Chama<34>(lPtrCFRT, RegPosFinDPLCXps); }
    HRESULT ExcluiCXPosFinCliente(int32_t lPtrCFRT, const tagREG_POS_FIN_DPL_CX& RegPosFinDPLCXps) override { return Chama<35>(lPtrCFRT, RegPosFinDPLCXps); }
    HRESULT GetPeriodoIntegracao(uint16_t* pusDataInicial, uint16_t* pusDataFinal) override { return Chama<36>(pusDataInicial, pusDataFinal); }
    HRESULT LeLayoutExportacao(uint16_t iNumeroModelo, tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) override { return Chama<37>(iNumeroModelo, pListaLayoutExportacao); }
    // The pointer is forwarded with its const, which keeps the list an input here as well.
    HRESULT GravaLayoutExportacao(const tagREG_LISTA_LAYOUT_EXPORTACAO* pListaLayoutExportacao) override { return Chama<38>(pListaLayoutExportacao); }
    HRESULT GravaLayoutExportacaoCabecalho(int32_t lPosicaoIn, const tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS& pregLayoutExportacaoPs, int32_t* lPosicaoOut) override { return Chama<39>(lPosicaoIn, pregLayoutExportacaoPs, lPosicaoOut); }
    HRESULT LeLayoutExportacaoCabecalhoECF(uint16_t iPtrFilial, uint16_t iPtrECF, uint16_t iNrModelo, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) override { return Chama<40>(iPtrFilial, iPtrECF, iNrModelo, pregLayoutExportacaoPs, lPosicaoOut); }
    HRESULT LeLayoutExportacaoCabecalho(uint16_t iPosicao, tagREG_JQ_LAYOUT_EXPORTACAO_CABECALHOPS* pregLayoutExportacaoPs, int32_t* lPosicaoOut) override { return Chama<41>(iPosicao, pregLayoutExportacaoPs, lPosicaoOut); }
    HRESULT ExisteLayout(const std::string& bsNomeLayout, int32_t* lPosicaoOut) override { return Chama<42>(bsNomeLayout, lPosicaoOut); }
    HRESULT PegaQtdRegCabecalho(int32_t* lQtdLayouts) override { return Chama<43>(lQtdLayouts); }
    HRESULT LeFormaPagtoFechaResumido(tagREG_JQ_FECHA_RESUMIDO_FPGTOPS* RegJQFechaResumido) override { return Chama<44>(RegJQFechaResumido); }
    HRESULT GravaFormaPagtoFechaResumido(const tagREG_JQ_FECHA_RESUMIDO_FPGTOPS& RegJQFechaResumido) override { return Chama<45>(RegJQFechaResumido); }
    HRESULT LeFormaPagtoFechaResumidoItensCartao(tagREG_TAB_JQ_ITENS_CARTAOPS* pRegTabFPgtoCartao) override { return Chama<46>(pRegTabFPgtoCartao); }
    HRESULT GravaFormaPagtoFechaResumidoItensCartao(const tagREG_TAB_JQ_ITENS_CARTAOPS& RegTabFPgtoCartao) override { return Chama<47>(RegTabFPgtoCartao); }
    HRESULT LeFormaPagtoFechaResumidoCondPagto(tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS* RegJQFechaResumidoCondPagto) override { return Chama<48>(RegJQFechaResumidoCondPagto); }
    HRESULT GravaFormaPagtoFechaResumidoCondPagto(const tagREG_JQ_FECHA_RESUMIDO_CNDPGTOPS& RegJQFechaResumidoCondPagto) override { return Chama<49>(RegJQFechaResumidoCondPagto); }
    // Shares its parameter type with GravaMDV, which is number 52; LeTrocaOperador stands between
    // them at 51.
    HRESULT GravaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) override { return Chama<50>(RegTrocaOperadorPs); }
    HRESULT LeTrocaOperador(uint16_t iPtrECF, uint16_t iPtrOperador, uint16_t iDataIni, uint16_t iDataFin, tagREG_TAB_JQ_TROCA_OPERADORPS* RegTabTrocaOperadorPs) override { return Chama<51>(iPtrECF, iPtrOperador, iDataIni, iDataFin, RegTabTrocaOperadorPs); }
    HRESULT GravaMDV(const tagREG_JQ_TROCA_OPERADORPS& RegTrocaOperadorPs) override { return Chama<52>(RegTrocaOperadorPs); }
    HRESULT GeraRelatorioTrocaOperador(const tagREG_JQ_FILTRO_TROCA_OPERADOR& RegFiltroTrocaOperador, const std::string& bArquivoTmp, const std::string& bRelatorio, const std::string& bRazaoSocial) override { return Chama<53>(RegFiltroTrocaOperador, bArquivoTmp, bRelatorio, bRazaoSocial); }
    HRESULT LeTrocaOperadorPosicao(uint32_t lPosicao, tagREG_JQ_TROCA_OPERADORPS* RegTrocaOperadorPs) override { return Chama<54>(lPosicao, RegTrocaOperadorPs); }
    // Numbers 55, 57, 61 and 62 have the same parameter types, and so do 58, 59 and 60. Within
    // each group the number alone decides which records are read.
    HRESULT SintegraLeTodos(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<55>(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeDatas(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_DIAS_SINTEGRAPS* ppRegTABDiasSintegraPs, int16_t* iCodRetorno) override { return Chama<56>(iMesAnoRef, iPtrECF, ppRegTABDiasSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60M(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<57>(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60A(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<58>(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60D(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<59>(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60I(uint16_t iMesAnoRef, uint16_t iDMA, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<60>(iMesAnoRef, iDMA, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg60R(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<61>(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    HRESULT SintegraLeReg75(uint16_t iMesAnoRef, uint16_t iPtrECF, tagREG_TAB_LINHA_SINTEGRAPS* ppRegTABLinhaSintegraPs, int16_t* iCodRetorno) override { return Chama<62>(iMesAnoRef, iPtrECF, ppRegTABLinhaSintegraPs, iCodRetorno); }
    // The last number, 63, is one less than the 64 methods because counting starts at 0. A method
    // added at the end of the interface would be 64 and leave the others as they are.
    HRESULT LeRelacaoFilialEstado(uint16_t iFilial, REG_JQ_FILIAL_ESTADO_PS* regFilialEstado) override { return Chama<63>(iFilial, regFilialEstado); }
};
