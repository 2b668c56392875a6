/*
 * Compares the items a coupon should hold with what the till stored and with what it wrote to the
 * movements file, and returns the differences as text. Both comparisons first report unequal item
 * counts, then pair items by position as far as the shorter list goes. Each field that differs is
 * appended to a stream made anew for each item, so an empty stream means the item matches, and an
 * empty result means everything does.
 */
#include "pos/app/testing/CupomGuardadoEsperado.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace cupom_esperado {

namespace {

// An expected figure against the one found, as "name expected != found".
template <class T>
void Compara(std::ostringstream& s, const char* nome, const T& esperado, const T& achado) {
    if (esperado != achado) s << " " << nome << " " << esperado << " != " << achado;
}

std::string Aparado(const std::string& texto) {
    const size_t a = texto.find_first_not_of(' ');
    const size_t b = texto.find_last_not_of(' ');
    // All blanks must return before substr, which throws when started at npos. For "  UN " a is 2
    // and b is 3, so two characters are kept.
    return a == std::string::npos ? "" : texto.substr(a, b - a + 1);
}

// A numeric field of a record; a field missing or not all digits is -1, which
// no expected figure equals.
long long Numero(const std::map<std::string, std::string>& r, const char* campo) {
    const auto c = r.find(campo);
    // A sign, a space or a decimal comma also fails the digit test, so "-5" reads as -1.
    if (c == r.end() || c->second.empty() || c->second.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoll(c->second.c_str());
}

std::string Texto(const std::map<std::string, std::string>& r, const char* campo) {
    const auto c = r.find(campo);
    // The marker keeps a missing field apart from a blank one, which reads as "".
    return c == r.end() ? "<ausente>" : Aparado(c->second);
}

std::string Contagem(size_t esperados, size_t achados, const char* onde) {
    if (esperados == achados) return "";
    return std::to_string(esperados) + " itens esperados, " + std::to_string(achados) + " " + onde + "\n";
}

}  // namespace

std::string DiferencasValoresGuardados(const std::vector<SItemImpresso>& esperados,
                                       const std::vector<REG_DPL_CX_CI>& guardados, bool cupomCancelado) {
    std::string d = Contagem(esperados.size(), guardados.size(), "guardados");
    // Pairing is by position alone: an item missing in the middle makes the later ones differ too.
    for (size_t n = 0; n < std::min(esperados.size(), guardados.size()); ++n) {
        const SItemImpresso& e = esperados[n];
        const REG_DPL_CX_CI& g = guardados[n];
        std::ostringstream s;
        // Stored with four decimals: thousandths x 10, cents x 100.
        Compara<long long>(s, "quantidade", e.quantidade * 10, g.vQuantidade);
        // A price of 3,72 is 3720 here and 37200 in the store.
        Compara<long long>(s, "preço", e.preco * 10, g.vValorUnitario);
        // The final value: the net, and the share of the closing's discount or
        // surcharge of an item still sold (an item taken off keeps its net).
        Compara<long long>(s, "valor final", (e.bruto - e.desconto + e.acrescimo + e.ajuste) * 100,
                           g.vValorFinalVenda);
        // Any nonzero mark counts as cancelled.
        Compara<bool>(s, "cancelado", e.cancelado || cupomCancelado, g.cCancelado != 0);
        if (!s.str().empty()) d += "item " + std::to_string(n + 1) + ":" + s.str() + "\n";
    }
    return d;
}

std::string DiferencasItensArquivo(const std::vector<SItemImpresso>& esperados,
                                   const std::vector<std::map<std::string, std::string>>& registros,
                                   bool cupomCancelado) {
    std::string d = Contagem(esperados.size(), registros.size(), "no arquivo");
    for (size_t n = 0; n < std::min(esperados.size(), registros.size()); ++n) {
        const SItemImpresso& e = esperados[n];
        const auto& r = registros[n];
        const bool cancelado = e.cancelado || cupomCancelado;
        // In cents and without `ajuste`, unlike the stored final value: 372 less a discount of 1
        // gives 371.
        const long long liquido = e.bruto - e.desconto + e.acrescimo;
        std::ostringstream s;
        // Records must be numbered from 1 without gaps, cancelled items included.
        Compara<long long>(s, "número", static_cast<long long>(n + 1), Numero(r, "item"));
        Compara<std::string>(s, "código", e.codigo, Texto(r, "codigo"));
        Compara<std::string>(s, "unidade", e.unidade, Texto(r, "unidade"));
        Compara<long long>(s, "quantidade", e.quantidade, Numero(r, "quantidade"));
        Compara<long long>(s, "preço", e.preco, Numero(r, "preco"));
        Compara<long long>(s, "desconto", e.desconto, Numero(r, "desconto"));
        Compara<long long>(s, "acréscimo", e.acrescimo, Numero(r, "acrescimo"));
        Compara<long long>(s, "total", liquido, Numero(r, "total"));
        Compara<std::string>(s, "cancelado", cancelado ? "S" : "N", Texto(r, "cancelado"));
        // An item still sold must carry an explicit 0, since a missing field reads as -1 and is
        // reported.
        Compara<long long>(s, "quantidade cancelada", cancelado ? e.quantidade : 0, Numero(r, "quantidade_cancelada"));
        Compara<long long>(s, "valor cancelado", cancelado ? liquido : 0, Numero(r, "valor_cancelado"));
        if (!s.str().empty()) d += "item " + std::to_string(n + 1) + ":" + s.str() + "\n";
    }
    return d;
}

}  // namespace cupom_esperado
