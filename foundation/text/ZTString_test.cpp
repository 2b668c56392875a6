/*
 * Checks the string class and the three containers used beside it: the bounds-checked array, the
 * copying array and the list with its iterator. Most string cases pin down edges such as empty
 * pieces, overlapping hits, widths already reached and numbers too large for 32 bits. The
 * container cases check which exception a bad index raises and that copies stay independent of
 * their source. Several tests reuse one object from step to step, so the order of their lines
 * matters.
 */
#include "foundation/text/ZTString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/text/ArrayCopia.h"
#include "foundation/text/T_Lista.h"
#include "foundation/text/ZTArray.h"

namespace {

// Splits on ';' into an array that already holds an item, so each case also proves that old
// contents are cleared. The result is copied to plain strings for comparison.
std::vector<std::string> Pecas(const char* texto, bool ignoraVazios) {
    CZTArray<CZTString, const CZTString&> partes;
    partes.Add("antigo");
    CZTString(texto).Separa(';', ignoraVazios, partes);
    return std::vector<std::string>(partes.begin(), partes.end());
}

// A plain record with an embedded character array, used to see that whole elements are copied.
struct Registro {
    int a;
    char b[4];
};

}  // namespace

TEST(CZTString, Construcao) {
    EXPECT_EQ(CZTString('x', 3), "xxx");
    EXPECT_EQ(CZTString("abcdef", 3), "abc");
    EXPECT_EQ(CZTString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(CZTString(u"ação"), "ação");
    EXPECT_EQ(CZTString(u"ação", 2), "aç");
    const unsigned char u[] = {'o', 'k', 0};
    EXPECT_EQ(CZTString(u), "ok");
}

TEST(CZTString, FormataSemSeguirOLocaleDoProcesso) {
    // Kept as a std::string because a later setlocale call may overwrite the text its pointer
    // refers to.
    const std::string anterior = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "pt_BR.UTF-8");
    EXPECT_EQ(CZTString::Format("%d-%s-%.2f", 42, "x", 1.5), "42-x-1.50");
    std::setlocale(LC_ALL, anterior.c_str());
    // An empty result takes the early return, since the measured length is 0.
    EXPECT_EQ(CZTString::Format("%s", ""), "");
}

TEST(CZTString, SeparaPecas) {
    EXPECT_EQ(Pecas("a;;b", false), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Pecas("a;;b", true), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Pecas("a;", false), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(Pecas("a;", true), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Pecas("abc", false), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(Pecas("", false), (std::vector<std::string>{""}));
    EXPECT_TRUE(Pecas("", true).empty());
}

TEST(CZTString, BuscasContamSobreposicoes) {
    const CZTString s("aaaa");
    EXPECT_EQ(s.ContaOcorrencias("aa"), 3);
    EXPECT_EQ(s.ProcuraUltimo("aa"), 2);
    EXPECT_EQ(s.ProcuraUltimo("b"), -1);
    EXPECT_EQ(s.ContaOcorrencias(""), 0);
    // The 9 already there must survive: positions are appended to the vector, not written over it.
    std::vector<int> posicoes{9};
    EXPECT_EQ(CZTString("abab").PosicoesCaractere('b', posicoes), -1);
    EXPECT_EQ(posicoes, (std::vector<int>{9, 1, 3}));
    posicoes.clear();
    s.PosicoesTexto("aa", posicoes);
    EXPECT_EQ(posicoes, (std::vector<int>{0, 1, 2}));
}

TEST(CZTString, PreenchimentoCorteETrechos) {
    CZTString s("42");
    s.CompletaEsquerda(5, '0');
    EXPECT_EQ(s, "00042");
    s.CompletaDireita(7);
    EXPECT_EQ(s, "00042  ");
    // The string is already 7 wide, so asking for 3 neither pads nor cuts it.
    s.CompletaEsquerda(3);
    EXPECT_EQ(s, "00042  ");

    CZTString longo("abcdefghij");
    longo.Abrevia(6);
    EXPECT_EQ(longo, "abc...");
    CZTString curto("abc");
    curto.Abrevia(6);
    EXPECT_EQ(curto, "abc");

    const CZTString t("abcdef");
    EXPECT_EQ(t.Trecho(1, 4), "bcd");
    EXPECT_EQ(t.Trecho(4, 4), "");
    // An end past the string is pulled back to 6, leaving "ef".
    EXPECT_EQ(t.Trecho(4, 99), "ef");

    CZTString a;
    a.Acrescenta(", ", "x", false);
    a.Acrescenta(", ", "y", false);
    // An empty text adds no separator unless the last argument is true, as in the next call.
    a.Acrescenta(", ", "", false);
    EXPECT_EQ(a, "x, y");
    a.Acrescenta("|", "", true);
    EXPECT_EQ(a, "x, y|");
}

TEST(CZTString, TestesEConversoes) {
    CZTString s(" \"12\" ab  ");
    // The same string is carried on: trimming leaves the leading blank, and removing the quotes
    // gives " 12 ab", which the checks below rely on.
    s.TiraBrancosDireita();
    EXPECT_EQ(s, " \"12\" ab");
    s.TiraAspas();
    EXPECT_EQ(s, " 12 ab");
    EXPECT_TRUE(s.ComecaCom(" 12"));
    EXPECT_FALSE(s.ComecaCom(" 12 abc"));
    EXPECT_TRUE(s.TerminaCom("ab"));
    // The suffix is longer than the string, which must answer false rather than compare out of
    // range.
    EXPECT_FALSE(CZTString("b").TerminaCom("ab"));
    EXPECT_EQ(s.ParaInteiro(), 12);
    s.SomenteDigitos();
    EXPECT_EQ(s, "12");
    EXPECT_EQ(CZTString("").ParaInteiro(), 0);
    EXPECT_EQ(CZTString("-7x").ParaInteiro(), -7);
    // Reading stops at the tenth digit, where 9999999999 is already past the limit, and the answer
    // is held at INT32_MAX.
    EXPECT_EQ(CZTString("99999999999").ParaInteiro(), INT32_MAX);
    EXPECT_TRUE(s.NaoVazio());
    EXPECT_FALSE(CZTString().NaoVazio());
}

TEST(CZTArray, VerificacaoDeLimites) {
    CZTArray<CZTString, const CZTString&> verificado(true);
    verificado.Add("a");
    verificado.Add("b");
    EXPECT_EQ(verificado[1], "b");
    // One index just past the end and one below zero, the two sides of the valid range 0 to 1.
    for (int32_t indice : {2, -1}) {
        SCOPED_TRACE(indice);
        try {
            verificado.VerificaLimite(indice);
            // Reached only when the call above did not throw.
            FAIL() << "no exception";
        } catch (const CZTArrayException& e) {
            EXPECT_EQ(e.codigo, 0);
            EXPECT_EQ(e.indice, indice);
            EXPECT_EQ(e.tamanho, 2);
        }
    }
    EXPECT_THROW(verificado[2], CZTArrayException);

    CZTArray<CZTString, const CZTString&> livre(false);
    livre.Add("a");
    livre.Add("b");
    // With the check off, the method answers false for a bad index instead of throwing.
    EXPECT_FALSE(livre.VerificaLimite(2));
    EXPECT_FALSE(livre.VerificaLimite(-1));
    // Element access still refuses the index, but through the vector's own exception type.
    EXPECT_THROW(livre[2], std::out_of_range);
}

TEST(CArrayCopia, CopiaIndependenteNaMesmaOrdem) {
    CArrayCopia<Registro> origem;
    origem.push_back({1, "a"});
    origem.push_back({2, "b"});
    origem.push_back({3, "c"});
    CArrayCopia<Registro> copia(origem);
    CArrayCopia<Registro> atribuida;
    // Gives the target an element of its own, so the size check below shows that assignment
    // replaces instead of appending.
    atribuida.push_back({9, "z"});
    atribuida = origem;
    // Changing the source after both copies were made must not show in either of them.
    origem[0].a = 100;
    for (const auto* a : {&copia, &atribuida}) {
        ASSERT_EQ(a->size(), 3u);
        EXPECT_EQ((*a)[0].a, 1);
        EXPECT_EQ((*a)[1].a, 2);
        EXPECT_STREQ((*a)[2].b, "c");
    }
}

TEST(T_Lista, OperacoesEIterador) {
    T_Lista<std::string> lista;
    lista.Adiciona("a");
    lista.Adiciona("b");
    lista.Adiciona("c");
    EXPECT_EQ(lista.GetQuantidade(), 3);
    // The list goes from a, b, c to c, b, a here, then to c, B, a, and after the removal to B, a.
    lista.Troca(0, 2);
    EXPECT_EQ(lista.GetItem(0), "c");
    EXPECT_EQ(lista.GetItem(2), "a");
    lista.SetItem(1, "B");
    lista.Remove(0);
    EXPECT_EQ(lista.GetItem(0), "B");
    // Index 2 was valid before the removal and is now one past the end.
    EXPECT_THROW(lista.GetItem(2), std::invalid_argument);
    EXPECT_THROW(lista.Remove(-1), std::invalid_argument);
    // The pointer form answers null for a bad index where GetItem throws.
    EXPECT_EQ(lista.GetPtrItem(5), nullptr);

    T_Lista<std::string> copia;
    copia = lista;
    // Emptying the source must leave the assigned list with its two items.
    lista.Limpa();
    EXPECT_EQ(copia.GetQuantidade(), 2);

    CZTIterador<std::string> it(copia);
    copia.Adiciona("depois");   // not seen: the count was taken at construction
    std::vector<std::string> vistos;
    while (it.TemProximo()) vistos.push_back(it.Proximo());
    EXPECT_EQ(vistos, (std::vector<std::string>{"B", "a"}));
}
