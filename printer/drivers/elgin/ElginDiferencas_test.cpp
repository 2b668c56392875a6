// Where Elgin departs from the reference brand (Bematech), one row each: the
// value the brand uses beside the reference one, so a reader sees the difference.
// Both columns are checked: the brand's against its profile, the reference
// one against the Bematech profile.
#include <gtest/gtest.h>

#include "printer/drivers/bematech/Bematech.h"
#include "printer/drivers/elgin/Elgin.h"

namespace {

// Works on the two constant profiles alone, with no printer and no library loaded. Each row pairs
// the value in use with the number written out by hand, so a change to either brand's profile
// fails here until its row is changed as well.
TEST(ElginDiferencas, PerfilDaMarcaDianteDaReferencia) {
    const CPerfilFamilia& p = CElgin::PerfilElgin();
    const CPerfilFamilia& r = CBematech::PerfilBematech();
    // Widths, buffer sizes and flags share one type so that they fit one table; true is held as 1.
    // The cast on bufferTotalizadores spells out its conversion, since brace initialisation
    // refuses a narrowing one.
    struct Linha {
        const char* o_que;
        long long usado;
        long long daReferencia;
        long long elgin;
        long long bematech;
    };
    // Rows where both brands agree are kept too, so that a later drift shows. Some rows belong
    // together: a percentage sent with a comma, as in 10,00, needs 5 characters, and without it,
    // as in 1000, only 4.
    const Linha linhas[] = {
        {"digitos da sangria", p.larguraSangria, r.larguraSangria, 13, 14},
        {"digitos do suprimento", p.larguraSuprimento, r.larguraSuprimento, 13, 14},
        {"forma do suprimento", p.larguraFormaSuprimento, r.larguraFormaSuprimento, 16, 16},
        {"documento do consumidor", p.larguraDocumentoConsumidor, r.larguraDocumentoConsumidor, 26, 29},
        {"forma do fechamento resumido", p.larguraFormaResumido, r.larguraFormaResumido, 16, 16},
        {"mensagem do fechamento resumido", p.larguraMensagemResumido, r.larguraMensagemResumido, 384, 384},
        {"forma programada", p.larguraFormaProgramada, r.larguraFormaProgramada, 16, 16},
        {"resposta dos totalizadores", static_cast<long long>(p.bufferTotalizadores), static_cast<long long>(r.bufferTotalizadores), 1020, 1078},
        {"selecao do Sintegra", p.selecaoSintegra, r.selecaoSintegra, 63, 63},
        {"desconto em valor", p.larguraDescontoValor, r.larguraDescontoValor, 8, 8},
        {"desconto percentual", p.larguraDescontoPercentual, r.larguraDescontoPercentual, 5, 4},
        {"desconto com virgula", p.descontoComVirgula, r.descontoComVirgula, true, false},
        {"descricao longa obrigatoria", p.descricaoLongaObrigatoria, r.descricaoLongaObrigatoria, false, false},
        {"codigo do item em registro", p.larguraCodigoItem, r.larguraCodigoItem, 48, 49},
        {"descricao do item em registro", p.larguraDescricaoItem, r.larguraDescricaoItem, 200, 201},
        {"unidade antes do item", p.unidadeNoItem, r.unidadeNoItem, false, false},
        {"primeiro relatorio da lista", p.primeiroRelatorio, r.primeiroRelatorio, 0, 0},
        {"nome do relatorio", p.larguraNomeRelatorio, r.larguraNomeRelatorio, 16, 16},
        {"menor indice nomeavel", p.menorIndiceNomeavel, r.menorIndiceNomeavel, 0, 2},
        {"maior indice nomeavel", p.maiorIndiceNomeavel, r.maiorIndiceNomeavel, 19, 30},
        {"menor indice abrivel", p.menorIndiceAbrivel, r.menorIndiceAbrivel, 0, 1},
        {"maior indice abrivel", p.maiorIndiceAbrivel, r.maiorIndiceAbrivel, 19, 30},
        {"TEF abre o vinculado com o valor", p.tefAbreComValor, r.tefAbreComValor, true, false},
    };
    // The trace puts the row's label into a failure message, and EXPECT rather than ASSERT lets
    // the remaining rows run, so one run reports every difference.
    for (const auto& l : linhas) {
        SCOPED_TRACE(l.o_que);
        EXPECT_EQ(l.usado, l.elgin);
        EXPECT_EQ(l.daReferencia, l.bematech);
    }
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char* would compare addresses.
    EXPECT_STREQ(p.biblioteca, "ELGIN.DLL");
    EXPECT_STREQ(p.prefixo, "Elgin_");
    EXPECT_STREQ(p.arquivoIni, "Elgin.ini");
    EXPECT_STREQ(p.secaoIni, "Sistema");
    EXPECT_STREQ(p.chavePasta, "Path");
    EXPECT_STREQ(p.sufixoLeituraMF, "");   // the reference brand's readings end in MFD
    EXPECT_STREQ(p.arquivoLeituraMF, "Impressão.txt");
}

}  // namespace
