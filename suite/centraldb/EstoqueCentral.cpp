/*
 * Runs two read-only queries on the caller's session and copies each row into a plain struct. The
 * company code passes through ParaBase before it is bound, and texts return through ZtTexto in
 * Windows-1252. A company with no matching rows gives an empty vector, not an error.
 */
#include "suite/centraldb/EstoqueCentral.h"

#include <soci/soci.h>

#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"

std::vector<SEstoqueProdutoCentral> LeEstoqueCentral(CBaseCentral& base, const std::string& empresa, int64_t filial) {
    std::vector<SEstoqueProdutoCentral> produtos;
    const std::string e = ParaBase(empresa);
    // soci::use binds by reference, so both values are named locals that outlive the query, not
    // temporaries.
    long long f = filial;
    // The branch test belongs in the ON clause: in WHERE it would drop the products without a
    // stock row, which must stay and read 0 through COALESCE. The key of estoque (empresa, filial,
    // produto) allows one match at most, so no product repeats.
    soci::rowset<soci::row> linhas = (base.Sessao().prepare
                                          << "SELECT p.ponteiro, p.codigo, p.descricao, p.unidade,"
                                             " COALESCE(s.quantidade, 0) FROM produto p LEFT JOIN estoque s"
                                             " ON s.empresa = p.empresa AND s.produto = p.ponteiro AND s.filial = :f"
                                             " WHERE p.empresa = :e ORDER BY p.ponteiro",
                                      soci::use(f, "f"), soci::use(e, "e"));
    for (const soci::row& r : linhas) {
        SEstoqueProdutoCentral p;
        p.ponteiro = ZtInteiro(r, 0);
        p.codigo = ZtTexto(r, 1);
        p.descricao = ZtTexto(r, 2);
        p.unidade = ZtTexto(r, 3);
        p.quantidade = ZtInteiro(r, 4);
        produtos.push_back(std::move(p));
    }
    return produtos;
}

std::vector<SIndiceTecnicoCentral> LeIndicesTecnicosCentral(CBaseCentral& base, const std::string& empresa) {
    std::vector<SIndiceTecnicoCentral> indices;
    const std::string e = ParaBase(empresa);
    // Inner joins: a pair whose item or input has no produto row is left out. The codes are text,
    // so they sort as text, "10" before "9".
    soci::rowset<soci::row> linhas =
        (base.Sessao().prepare << "SELECT p.codigo, p.descricao, i.codigo, i.descricao, t.quantidade, t.unidade"
                                  " FROM indice_tecnico t"
                                  " JOIN produto p ON p.empresa = t.empresa AND p.ponteiro = t.produto"
                                  " JOIN produto i ON i.empresa = t.empresa AND i.ponteiro = t.insumo"
                                  " WHERE t.empresa = :e ORDER BY p.codigo, i.codigo",
         soci::use(e, "e"));
    for (const soci::row& r : linhas) {
        SIndiceTecnicoCentral t;
        t.produtoCodigo = ZtTexto(r, 0);
        t.produtoDescricao = ZtTexto(r, 1);
        t.insumoCodigo = ZtTexto(r, 2);
        t.insumoDescricao = ZtTexto(r, 3);
        t.quantidade = ZtInteiro(r, 4);
        t.unidade = ZtTexto(r, 5);
        indices.push_back(std::move(t));
    }
    return indices;
}
