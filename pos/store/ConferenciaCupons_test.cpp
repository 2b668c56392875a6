/*
 * Fills the check's result by hand and compares the operator's lines with the full expected text,
 * so no file, printer or central base takes part. Each comparison covers a whole list: a changed
 * word, an extra line or another order fails it. The first case fills several kinds side by side
 * to show which list each one lands in; the second shows that an unreadable file silences the
 * losses.
 */
#include "pos/store/ConferenciaCupons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The check's findings worded for the operator: each kind in its own list,
// in the order found, naming the coupons, the ECF and file 1.
TEST(ConferenciaCupons, EachFindingIsWordedInItsListInTheOrderFound) {
    SConferenciaCupons c;
    c.ecf = 2;
    c.caminhoCupons = "/loja/MOVJQCX.DAT";
    // The pair is COO, then CCF: {7, 5} is worded as COO 000007 (CCF 000005).
    c.perdidosDoLog = {{7, 5}};
    // These are CCF ranges, first and last: 6 to 6 gives a singular line, 8 to 9 a plural one.
    c.perdidos = {{6, 6, 0, ""}, {8, 9, 0, ""}};
    c.centralConsultada = true;
    c.logNaBaseCentral = {{4, 3}};
    // The third number is the COO; the ranges with 0 there get no COO in their line.
    c.naBaseCentral = {{10, 10, 12, ""}};
    c.deOutras = {{11, 12, 0, "LOJA2"}};
    // The false here makes the line say the central base could not be consulted, although
    // centralConsultada is true above.
    c.naoConfirmadas = {{EAberturaNaoConfirmada::canceladoSemRegistro, {15, 13}, false}};
    c.cancelamentosAusentes = {{16, 14}};
    const SLinhasConferenciaCupons l = LinhasConferenciaCupons(c);
    EXPECT_EQ(l.faltando, (std::vector<std::string>{
                              "Cupom COO 000007 (CCF 000005) impresso pelo ECF 2 e ausente de /loja/MOVJQCX.DAT.",
                              "Cupom CCF 000006 impresso pelo ECF 2 e ausente de /loja/MOVJQCX.DAT e da base central.",
                              "Cupons CCF 000008 e CCF 000009 impressos pelo ECF 2 e ausentes de /loja/MOVJQCX.DAT "
                              "e da base central."}));
    EXPECT_EQ(l.naBaseCentral,
              (std::vector<std::string>{
                  "Cupom CCF 000003 do ECF 2 (COO 000004): ausente de /loja/MOVJQCX.DAT, já está na base central.",
                  "Cupom CCF 000010 do ECF 2 (COO 000012): ausente de /loja/MOVJQCX.DAT, já está na base central.",
                  "Cupons CCF 000011 e CCF 000012 do ECF 2: da empresa LOJA2 desta instalação, que os guarda "
                  "(esta impressora serve a mais de uma empresa desta instalação)."}));
    EXPECT_EQ(l.naoConfirmados,
              (std::vector<std::string>{"Cupom COO 000015 (CCF 000013) do ECF 2: aberto no log de COO, cancelado na "
                                        "impressora, sem registro nos arquivos deste caixa (/loja/MOVJQCX.DAT); a base "
                                        "central não pôde ser consultada. Se o operador o cancelou, o registro do "
                                        "cancelamento se perdeu."}));
    EXPECT_EQ(l.cancelamentosAusentes,
              (std::vector<std::string>{"Cupom COO 000016 (CCF 000014) do ECF 2: cancelado na impressora, mas a base "
                                        "central o guarda como venda e /loja/MOVJQCX.DAT não guarda o cancelamento."}));
}

// Files that could not be read are the one lost line: nothing else of them
// is said as lost.
TEST(ConferenciaCupons, AnUnreadableFileIsTheOnlyLostLine) {
    SConferenciaCupons c;
    c.ecf = 1;
    c.caminhoCupons = "/loja/MOVJQCX.DAT";
    c.falha = SConferenciaCupons::EFalha::ilegivel;
    c.arquivoIlegivel = "/loja/LOGCOO.DAT";
    // This coupon would get its own line, as in the first test, if the failure did not replace it.
    c.perdidosDoLog = {{7, 5}};
    EXPECT_EQ(LinhasConferenciaCupons(c).faltando, std::vector<std::string>{"Arquivo /loja/LOGCOO.DAT ilegível."});
}

}  // namespace
