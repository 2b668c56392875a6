/*
 * Gives the till's messages names that are bound at compile time to a number and a module code, so
 * callers don't carry bare numbers. The constants stand in four groups by subject, and one array
 * repeats them for the tests to walk. A new message needs its line in the module's file, a
 * constant here and an entry in the array. The tests also read this header as text, so the written
 * form of the declarations matters too.
 */
#pragma once
// The till's numbered messages by name: each name is the number of a line of
// the module's message file (data/Mensagens/ZTJQMens.txt, installed into the
// messages folder), with the module's two-letter code. A name says what the
// message is about; the text itself stays in the file.
#include <cstdint>

// Number and module together identify a message, so the same number under another module would be
// a different one. The module is a pointer to a string literal and owns nothing; compare its text,
// not the address.
struct MensagemNumerada {
    int32_t numero;
    const char* modulo;   // two-letter code of the module whose file holds the line
};

// Items, products and prices.
inline constexpr MensagemNumerada kMsgInformeProduto{101, "JQ"};
// Keep the declarations in this exact form, with single spaces and the brace right after the name,
// because a test finds them by that pattern. The compiler can't tell whether a number fits its
// name, and two names with their numbers swapped would still pass the tests, so check a number
// against the message file.
inline constexpr MensagemNumerada kMsgQuantidadeNaoPositiva{102, "JQ"};
inline constexpr MensagemNumerada kMsgInformeGradesProduto{121, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerIPIProduto{147, "JQ"};
inline constexpr MensagemNumerada kMsgInformeTabelaPrecos{169, "JQ"};
inline constexpr MensagemNumerada kMsgValorUnitarioNaoPositivo{170, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerProduto{174, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerItemGrade{176, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerAliquotaProduto{177, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerAliquotaServico{178, "JQ"};
inline constexpr MensagemNumerada kMsgSituacaoTributariaInvalida{179, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerKit{180, "JQ"};
// Numbers rise within a group but run across the groups: 181, skipped here, belongs to
// kMsgFalhaVerificarGaveta below. Look through the whole header before giving a number a name.
inline constexpr MensagemNumerada kMsgFalhaLerTabelaPrecos{182, "JQ"};
inline constexpr MensagemNumerada kMsgKitSemPrecoComponente{183, "JQ"};
inline constexpr MensagemNumerada kMsgAliquotaForaDaFaixa{253, "JQ"};
// Concerns the item's total; the unit value has its own message, 170.
inline constexpr MensagemNumerada kMsgValorTotalItemNaoPositivo{267, "JQ"};

// The sale's consumer, coupon and payment.
inline constexpr MensagemNumerada kMsgInformeNomeConsumidor{117, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaVerificarCupomAberto{134, "JQ"};
// Pairs with 134: that one is for a failed check for an open coupon, this one for a failed
// cancellation of it.
inline constexpr MensagemNumerada kMsgFalhaCancelarCupomAberto{135, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerCliente{141, "JQ"};
inline constexpr MensagemNumerada kMsgVendaAcimaLimiteSemConsumidor{143, "JQ"};
inline constexpr MensagemNumerada kMsgInformeFormaPagamentoParcela{150, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerFormaPagamento{151, "JQ"};
inline constexpr MensagemNumerada kMsgSelecioneParcela{184, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaAbrirCupom{206, "JQ"};
inline constexpr MensagemNumerada kMsgSemPermissaoCancelar{212, "JQ"};

// The fiscal printer, the drawer and the till's record.
inline constexpr MensagemNumerada kMsgFalhaLerSerieAoCarregarEmpresa{122, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerDataHoraImpressora{123, "JQ"};
// Three names here differ by little: 124 is about the date of the last ReducaoZ, 126 about its
// date and time, and 167 about the last ReducaoZ itself.
inline constexpr MensagemNumerada kMsgFalhaLerDataUltimaReducaoZ{124, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerDataHoraUltimaReducaoZ{126, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerVendaBruta{128, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerGrandeTotal{129, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerDataMovimento{130, "JQ"};
inline constexpr MensagemNumerada kMsgECFBloqueado{161, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerCOOsDoDia{166, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerUltimaReducaoZ{167, "JQ"};
// Not to be confused with 122, which also concerns the series but is tied to loading the company.
inline constexpr MensagemNumerada kMsgFalhaLerSerieImpressora{168, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaVerificarGaveta{181, "JQ"};
inline constexpr MensagemNumerada kMsgImpressoraNaoResponde{205, "JQ"};
inline constexpr MensagemNumerada kMsgValorSangriaNaoPositivo{220, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaSangria{221, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaSuprimento{222, "JQ"};
// The two cash movements don't number their messages in the same order: for Sangria the value is
// 220 and the failure 221, for Suprimento the failure is 222 and the value 223. Adding 2 to 220
// would thus give the wrong message, so use the names.
inline constexpr MensagemNumerada kMsgValorSuprimentoNaoPositivo{223, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaAberturaDia{226, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaLerECFDoCaixa{238, "JQ"};
inline constexpr MensagemNumerada kMsgGavetaAberta{265, "JQ"};

// Libraries, the company's opening, files and TEF.
inline constexpr MensagemNumerada kMsgBibliotecaPAFNaoCarregada{118, "JQ"};
// Follows 118 as the next step: there the library did not load, here a function was not found.
inline constexpr MensagemNumerada kMsgFuncaoPAFNaoEncontrada{119, "JQ"};
inline constexpr MensagemNumerada kMsgBibliotecaBaseCentralNaoCarregada{120, "JQ"};
inline constexpr MensagemNumerada kMsgFuncaoTesteConexaoNaoEncontrada{132, "JQ"};
inline constexpr MensagemNumerada kMsgEmpresaSemListaArquivosPAF{136, "JQ"};
inline constexpr MensagemNumerada kMsgFuncaoTiposSistemaNaoEncontrada{138, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaGerarSintegra{239, "JQ"};
inline constexpr MensagemNumerada kMsgFalhaAbrirComprovanteTEF{259, "JQ"};
// A name added after this one also goes at the end of the array below, which keeps the order of
// the declarations.
inline constexpr MensagemNumerada kMsgGerenciadorTEFInativo{260, "JQ"};

// Every name above, in the same order, for the test that each has its line in
// its module's file and no two share a number.
inline constexpr MensagemNumerada kMensagensNomeadas[] = {
    kMsgInformeProduto, kMsgQuantidadeNaoPositiva, kMsgInformeGradesProduto, kMsgFalhaLerIPIProduto,
    kMsgInformeTabelaPrecos, kMsgValorUnitarioNaoPositivo, kMsgFalhaLerProduto, kMsgFalhaLerItemGrade,
    kMsgFalhaLerAliquotaProduto, kMsgFalhaLerAliquotaServico, kMsgSituacaoTributariaInvalida, kMsgFalhaLerKit,
    kMsgFalhaLerTabelaPrecos, kMsgKitSemPrecoComponente, kMsgAliquotaForaDaFaixa, kMsgValorTotalItemNaoPositivo,

    kMsgInformeNomeConsumidor, kMsgFalhaVerificarCupomAberto, kMsgFalhaCancelarCupomAberto, kMsgFalhaLerCliente,
    kMsgVendaAcimaLimiteSemConsumidor, kMsgInformeFormaPagamentoParcela, kMsgFalhaLerFormaPagamento,
    kMsgSelecioneParcela, kMsgFalhaAbrirCupom, kMsgSemPermissaoCancelar,

    kMsgFalhaLerSerieAoCarregarEmpresa, kMsgFalhaLerDataHoraImpressora, kMsgFalhaLerDataUltimaReducaoZ,
    kMsgFalhaLerDataHoraUltimaReducaoZ, kMsgFalhaLerVendaBruta, kMsgFalhaLerGrandeTotal, kMsgFalhaLerDataMovimento,
    kMsgECFBloqueado, kMsgFalhaLerCOOsDoDia, kMsgFalhaLerUltimaReducaoZ, kMsgFalhaLerSerieImpressora,
    kMsgFalhaVerificarGaveta, kMsgImpressoraNaoResponde, kMsgValorSangriaNaoPositivo, kMsgFalhaSangria,
    kMsgFalhaSuprimento, kMsgValorSuprimentoNaoPositivo, kMsgFalhaAberturaDia, kMsgFalhaLerECFDoCaixa,
    kMsgGavetaAberta,

    kMsgBibliotecaPAFNaoCarregada, kMsgFuncaoPAFNaoEncontrada, kMsgBibliotecaBaseCentralNaoCarregada,
    kMsgFuncaoTesteConexaoNaoEncontrada, kMsgEmpresaSemListaArquivosPAF, kMsgFuncaoTiposSistemaNaoEncontrada,
    kMsgFalhaGerarSintegra, kMsgFalhaAbrirComprovanteTEF, kMsgGerenciadorTEFInativo,
};
