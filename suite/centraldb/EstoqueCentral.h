#pragma once
// What the fiscal menu reads of the back office's stock and production
// indices: each product of a company with its stock at one branch (a product
// without a stock row has 0), and each produced item with the inputs it
// consumes. Quantities in thousandths; texts in CP1252.
#include <cstdint>
#include <string>
#include <vector>

class CBaseCentral;

struct SEstoqueProdutoCentral {
    int64_t ponteiro = 0;
    std::string codigo, descricao, unidade;
    int64_t quantidade = 0;       // thousandths
};

struct SIndiceTecnicoCentral {
    std::string produtoCodigo, produtoDescricao;
    std::string insumoCodigo, insumoDescricao;
    int64_t quantidade = 0;       // thousandths of `unidade`
    std::string unidade;
};

// Every product of the company in pointer order, with its stock at `filial`.
std::vector<SEstoqueProdutoCentral> LeEstoqueCentral(CBaseCentral& base, const std::string& empresa, int64_t filial);
// Every item/input pair of the company, by item code then input code.
std::vector<SIndiceTecnicoCentral> LeIndicesTecnicosCentral(CBaseCentral& base, const std::string& empresa);
