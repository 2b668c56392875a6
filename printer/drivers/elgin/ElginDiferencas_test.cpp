// Where Elgin departs from the reference brand (Bematech), one row each: the
// value the brand uses beside the reference one, so a reader sees the difference.
#include <gtest/gtest.h>

#include "printer/drivers/elgin/Elgin.h"

namespace {

TEST(ElginDiferencas, PerfilDaMarcaDianteDaReferencia) {
    const CPerfilFamilia& p = CElgin::PerfilElgin();
    struct Linha {
        const char* o_que;
        long long usado;
        long long elgin;
        long long bematech;
    };
    const Linha linhas[] = {
        {"digitos da sangria", p.larguraSangria, 13, 14},
        {"digitos do suprimento", p.larguraSuprimento, 13, 14},
        {"forma do suprimento", p.larguraFormaSuprimento, 16, 16},
        {"documento do consumidor", p.larguraDocumentoConsumidor, 26, 29},
        {"forma do fechamento resumido", p.larguraFormaResumido, 16, 16},
        {"mensagem do fechamento resumido", p.larguraMensagemResumido, 384, 384},
        {"forma programada", p.larguraFormaProgramada, 16, 16},
        {"resposta dos totalizadores", static_cast<long long>(p.bufferTotalizadores), 1020, 1078},
        {"selecao do Sintegra", p.selecaoSintegra, 28, 63},
        {"desconto em valor", p.larguraDescontoValor, 8, 8},
        {"desconto percentual", p.larguraDescontoPercentual, 5, 4},
        {"desconto com virgula", p.descontoComVirgula, true, false},
        {"descricao longa obrigatoria", p.descricaoLongaObrigatoria, false, false},
        {"codigo do item em registro", p.larguraCodigoItem, 48, 48},
        {"descricao do item em registro", p.larguraDescricaoItem, 200, 200},
        {"unidade antes do item", p.unidadeNoItem, false, true},
        {"primeiro relatorio da lista", p.primeiroRelatorio, 0, 1},
        {"nome do relatorio", p.larguraNomeRelatorio, 16, 16},
        {"menor indice nomeavel", p.menorIndiceNomeavel, 0, 2},
        {"maior indice nomeavel", p.maiorIndiceNomeavel, 19, 30},
        {"menor indice abrivel", p.menorIndiceAbrivel, 0, 1},
        {"maior indice abrivel", p.maiorIndiceAbrivel, 19, 30},
        {"TEF abre o vinculado com o valor", p.tefAbreComValor, true, false},
    };
    for (const auto& l : linhas) {
        SCOPED_TRACE(l.o_que);
        EXPECT_EQ(l.usado, l.elgin);
    }
    EXPECT_STREQ(p.biblioteca, "ELGIN.DLL");
    EXPECT_STREQ(p.prefixo, "Elgin_");
    EXPECT_STREQ(p.arquivoIni, "Elgin.ini");
    EXPECT_STREQ(p.secaoIni, "Sistema");
    EXPECT_STREQ(p.chavePasta, "Path");
    EXPECT_STREQ(p.sufixoLeituraMF, "");   // the reference brand's readings end in MFD
    EXPECT_STREQ(p.arquivoLeituraMF, "Impressão.txt");
}

}  // namespace
