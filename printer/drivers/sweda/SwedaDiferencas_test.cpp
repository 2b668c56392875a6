// Where Sweda departs from the reference brand (Bematech), one row each: the
// value the brand uses beside the reference one, so a reader sees the difference.
// Both columns are checked: the brand's against its profile, the reference
// one against the Bematech profile.
#include <gtest/gtest.h>

#include "printer/drivers/bematech/Bematech.h"
#include "printer/drivers/sweda/Sweda.h"

namespace {

// Holds the Sweda profile against the Bematech one in a single pass. Both profiles come from their
// own drivers, and a local table lays their values side by side with the numbers expected of each,
// which one loop then compares. The text settings are checked after the loop and for Sweda alone,
// because the table carries numbers.
TEST(SwedaDiferencas, PerfilDaMarcaDianteDaReferencia) {
    const CPerfilFamilia& p = CSweda::PerfilSweda();
    const CPerfilFamilia& r = CBematech::PerfilBematech();
    // A row pairs the two values read from the profiles with the two expected ones. All four are
    // long long, so digit counts, buffer sizes and yes/no settings go through the same comparison;
    // a bool arrives as 0 or 1.
    struct Linha {
        const char* o_que;
        long long usado;
        long long daReferencia;
        long long sweda;
        long long bematech;
    };
    // Rows must keep the field order, Sweda before the reference in both pairs: 15 and 16 swapped
    // for the form of the suprimento would fail both checks. Equal pairs, such as 14 and 14 for
    // the sangria, hold the points where the brands agree, so a change to one profile alone shows
    // up too.
    const Linha linhas[] = {
        {"digitos da sangria", p.larguraSangria, r.larguraSangria, 14, 14},
        {"digitos do suprimento", p.larguraSuprimento, r.larguraSuprimento, 14, 14},
        {"forma do suprimento", p.larguraFormaSuprimento, r.larguraFormaSuprimento, 15, 16},
        {"documento do consumidor", p.larguraDocumentoConsumidor, r.larguraDocumentoConsumidor, 20, 29},
        {"forma do fechamento resumido", p.larguraFormaResumido, r.larguraFormaResumido, 15, 16},
        {"mensagem do fechamento resumido", p.larguraMensagemResumido, r.larguraMensagemResumido, 383, 384},
        {"forma programada", p.larguraFormaProgramada, r.larguraFormaProgramada, 15, 16},
        {"resposta dos totalizadores", static_cast<long long>(p.bufferTotalizadores), static_cast<long long>(r.bufferTotalizadores), 1020, 1078},
        {"selecao do Sintegra", p.selecaoSintegra, r.selecaoSintegra, 63, 63},
        {"desconto em valor", p.larguraDescontoValor, r.larguraDescontoValor, 7, 8},
        {"desconto percentual", p.larguraDescontoPercentual, r.larguraDescontoPercentual, 4, 4},
        {"desconto com virgula", p.descontoComVirgula, r.descontoComVirgula, false, false},
        {"descricao longa obrigatoria", p.descricaoLongaObrigatoria, r.descricaoLongaObrigatoria, true, false},
        {"codigo do item em registro", p.larguraCodigoItem, r.larguraCodigoItem, 14, 49},
        {"descricao do item em registro", p.larguraDescricaoItem, r.larguraDescricaoItem, 29, 201},
        {"unidade antes do item", p.unidadeNoItem, r.unidadeNoItem, true, false},
        {"primeiro relatorio da lista", p.primeiroRelatorio, r.primeiroRelatorio, 1, 0},
        {"nome do relatorio", p.larguraNomeRelatorio, r.larguraNomeRelatorio, 13, 16},
        // Naming and opening share the list's numbering (from 1).
        {"menor indice nomeavel", p.menorIndiceNomeavel, r.menorIndiceNomeavel, 2, 2},
        {"maior indice nomeavel", p.maiorIndiceNomeavel, r.maiorIndiceNomeavel, 30, 30},
        {"menor indice abrivel", p.menorIndiceAbrivel, r.menorIndiceAbrivel, 1, 1},
        {"maior indice abrivel", p.maiorIndiceAbrivel, r.maiorIndiceAbrivel, 30, 30},
        {"TEF abre o vinculado com o valor", p.tefAbreComValor, r.tefAbreComValor, false, false},
    };
    for (const auto& l : linhas) {
        // Adds the row's name to a failure message, which would otherwise show two numbers without
        // saying which setting they belong to.
        SCOPED_TRACE(l.o_que);
        EXPECT_EQ(l.usado, l.sweda);
        EXPECT_EQ(l.daReferencia, l.bematech);
    }
    // These compare characters; a plain equality check on const char pointers would compare
    // addresses.
    EXPECT_STREQ(p.biblioteca, "CONVECF.DLL");
    EXPECT_STREQ(p.prefixo, "ECF_");
    EXPECT_STREQ(p.arquivoIni, "SWC.ini");
    EXPECT_STREQ(p.secaoIni, "SWEDA");
    EXPECT_STREQ(p.chavePasta, "DIRETORIO");
    EXPECT_STREQ(p.sufixoLeituraMF, "MFD");
    EXPECT_EQ(p.arquivoLeituraMF, nullptr);   // the serial readings use the return file
}

}  // namespace
