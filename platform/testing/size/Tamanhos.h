#pragma once
// The size check of the product's code and notes:
//  - every function of the product's sources (tests, testing/ folders and
//    fixtures left out) has at most 100 lines and 8 parameters, unless it is
//    named, with its reason, in the list of long functions;
//  - every folder's README.md has at most 4,000 words, unless the list gives
//    it a budget of its own, with its reason.
// The lists are lines of docs/desenvolvimento.md:
//   - `pos/store/Arquivo.cpp` `Funcao`: why it stays long
//   - `pos/store/README.md` at most 7,300 words: why
// A listed function that is no longer over the limits, or a listed README
// within the common budget, is an error too: the list says what is.
// Functions are found by universal-ctags (their first and last lines and
// their signature).
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

constexpr int kMaxLinhasFuncao = 100;
constexpr int kMaxParametros = 8;
constexpr std::size_t kMaxPalavrasLeiaMe = 4000;

struct FuncaoMedida {
    std::string arquivo;   // relative to the root
    std::string nome;
    int linha = 0, linhas = 0, parametros = 0;
};

struct ExcecoesTamanho {
    // (file, function) -> reason
    std::map<std::pair<std::string, std::string>, std::string> funcoes;
    // README -> its budget in words
    std::map<std::string, std::size_t> leiames;
};

// The lists read from the notes at `caminho`; throws when it cannot be read.
ExcecoesTamanho LerExcecoesTamanho(const std::string& caminho);

// The parameters of a signature as ctags gives it: "(int a, std::map<int, int> b = {1, 2})" is 2.
int ContaParametros(const std::string& assinatura);

// The product's sources under `raiz` (ending in '/'), relative to it, sorted.
std::vector<std::string> FontesDoProduto(const std::string& raiz);

// The functions of `fontes` (relative to `raiz`), measured by ctags; throws when ctags fails.
std::vector<FuncaoMedida> MedeFuncoes(const std::string& raiz, const std::vector<std::string>& fontes);

// The words of a text (runs of characters between white space).
std::size_t ContaPalavras(const std::string& texto);

// Each check writes one line per problem to `saida` and answers how many.
int VerificarFuncoes(const std::vector<FuncaoMedida>& funcoes, const ExcecoesTamanho& excecoes, std::ostream& saida);
int VerificarLeiames(const std::string& raiz, const ExcecoesTamanho& excecoes, std::ostream& saida);
