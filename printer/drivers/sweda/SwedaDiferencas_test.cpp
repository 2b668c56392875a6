// Where Sweda departs from the reference brand (Bematech), one row each: the
// value the brand uses beside the reference one, so a reader sees the difference.
#include <gtest/gtest.h>

#include "printer/drivers/sweda/Sweda.h"

namespace {

TEST(SwedaDiferencas, PerfilDaMarcaDianteDaReferencia) {
    const CPerfilFamilia& p = CSweda::PerfilSweda();
    struct Linha {
        const char* o_que;
        long long usado;
        long long sweda;
        long long bematech;
    };
    const Linha linhas[] = {
        {"digitos da sangria", p.larguraSangria, 14, 14},
        {"digitos do suprimento", p.larguraSuprimento, 14, 14},
        {"forma do suprimento", p.larguraFormaSuprimento, 15, 16},
        {"documento do consumidor", p.larguraDocumentoConsumidor, 20, 29},
        {"forma do fechamento resumido", p.larguraFormaResumido, 15, 16},
        {"mensagem do fechamento resumido", p.larguraMensagemResumido, 383, 384},
        {"forma programada", p.larguraFormaProgramada, 15, 16},
        {"resposta dos totalizadores", static_cast<long long>(p.bufferTotalizadores), 1020, 1078},
        {"selecao do Sintegra", p.selecaoSintegra, 63, 63},
        {"desconto em valor", p.larguraDescontoValor, 7, 8},
        {"desconto percentual", p.larguraDescontoPercentual, 4, 4},
        {"desconto com virgula", p.descontoComVirgula, false, false},
        {"descricao longa obrigatoria", p.descricaoLongaObrigatoria, true, false},
        {"codigo do item em registro", p.larguraCodigoItem, 14, 48},
        {"descricao do item em registro", p.larguraDescricaoItem, 29, 200},
        {"unidade antes do item", p.unidadeNoItem, true, true},
        {"primeiro relatorio da lista", p.primeiroRelatorio, 1, 1},
        {"nome do relatorio", p.larguraNomeRelatorio, 13, 16},
        // Naming and opening share the list's numbering (from 1).
        {"menor indice nomeavel", p.menorIndiceNomeavel, 2, 2},
        {"maior indice nomeavel", p.maiorIndiceNomeavel, 30, 30},
        {"menor indice abrivel", p.menorIndiceAbrivel, 1, 1},
        {"maior indice abrivel", p.maiorIndiceAbrivel, 30, 30},
        {"TEF abre o vinculado com o valor", p.tefAbreComValor, false, false},
    };
    for (const auto& l : linhas) {
        SCOPED_TRACE(l.o_que);
        EXPECT_EQ(l.usado, l.sweda);
    }
    EXPECT_STREQ(p.biblioteca, "CONVECF.DLL");
    EXPECT_STREQ(p.prefixo, "ECF_");
    EXPECT_STREQ(p.arquivoIni, "SWC.ini");
    EXPECT_STREQ(p.secaoIni, "SWEDA");
    EXPECT_STREQ(p.chavePasta, "DIRETORIO");
    EXPECT_STREQ(p.sufixoLeituraMF, "MFD");
    EXPECT_EQ(p.arquivoLeituraMF, nullptr);   // the serial readings use the return file
}

}  // namespace
