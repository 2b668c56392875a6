/*
 * Works out what each coupon of a demo sale should hold and sets it against what the printer's
 * journal, the local records and the central database hold. The typed items are looked up in a
 * register read from the database, priced and rounded as the printer's brand does, and then take
 * their share of the closing discount. Journal text is parsed into the same item structure, so
 * both sides can be compared as text, position by position. Later checks tie coupons to the phase
 * they were opened in, and go on to payments, instalments, exports, postings and pre-sales. The
 * checks return a report, empty when nothing differs.
 */
#include "pos/app/testing/CupomEsperado.h"

#include <soci/soci.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/dates/DMA.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"
#include "platform/win/ZtRoot.h"
#include "suite/centraldb/PreVendaCentral.h"

namespace cupom_esperado {

namespace {

// Carriage returns are cut at the end only, where a line read from a CR LF text leaves one. A text
// of blanks alone comes back empty.
std::string Apara(std::string texto) {
    while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\r')) texto.pop_back();
    size_t i = 0;
    while (i < texto.size() && texto[i] == ' ') ++i;
    return texto.substr(i);
}

// "01T18,00%" -> 'T', 1800; "FF" and the like -> their letter, -1.
void LeAliquota(const std::string& rotulo, char* tipo, int* aliquota) {
    *tipo = '?';
    *aliquota = -1;
    // The layout is read by position: in "01T18,00%" the comma stands at 5 and the percent sign at
    // 8, which puts the letter at 2 and the digits at 3-4 and 6-7. Testing the size first keeps
    // those indexes inside the text. An empty label leaves '?' and -1.
    if (rotulo.size() >= 9 && rotulo[5] == ',' && rotulo[8] == '%') {
        *tipo = rotulo[2];
        *aliquota = std::atoi(rotulo.substr(3, 2).c_str()) * 100 + std::atoi(rotulo.substr(6, 2).c_str());
    } else if (!rotulo.empty()) {
        *tipo = rotulo[0];
    }
}

// The sign is taken off before the digits are padded to three, so there is a digit before the
// comma and the zeros come after the minus: 5 gives "005" and then "0,05", -45 gives "-0,45".
std::string Centavos(int64_t v) {
    const std::string s = std::to_string(v < 0 ? -v : v);
    const std::string d = s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
    return (v < 0 ? "-" : "") + d.substr(0, d.size() - 2) + "," + d.substr(d.size() - 2);
}

// n / d (both positive) to the whole number, half to even.
int64_t MeioParaPar(int64_t n, int64_t d) {
    // Twice the remainder is compared with the divisor, which keeps the test in whole numbers.
    // 8705 / 10 is an exact half on an even 870 and stays there; 8715 / 10 is a half on an odd 871
    // and goes up to 872.
    const int64_t q = n / d, r = n % d;
    if (r * 2 > d || (r * 2 == d && q % 2 == 1)) return q + 1;
    return q;
}

// A unit discount typed as a percentage (hundredths of a percent) of the unit
// price (thousandths): the unit discount is the price times the rate, kept at
// two decimals half to even; the item's is that times the quantity
// (thousandths), kept at two decimals half to even. 3 % of 2,98 = 0,0894:
// 0,09 (a percentage of the gross cut to the cent would give 0,08); 0,30 % of
// 3,72 = 0,01116: 0,01.
int64_t DescontoPercentual(int64_t preco, int64_t quantidade, int percentual) {
    if (percentual == 0) return 0;
    // preco / 1000 x percentual / 10000 in R$, so preco x percentual in 1e-7 R$; a cent is 1e5 of them.
    const int64_t unitario = MeioParaPar(preco * percentual, 100000);   // cents
    // The unit discount must already be rounded here, as the order shows in larger quantities:
    // 2980 x 300 = 894000 gives 9 cents, and ten units give 90, where rounding once at the end
    // would give 89.
    return MeioParaPar(unitario * quantidade, 1000);                     // cents x thousandths -> cents
}

// Diferencas compares items by this text alone, so a field left out of it would go unchecked. The
// adjustment is written only when it isn't zero; an item with none reads the same on both sides.
std::string Texto(const SItemImpresso& i) {
    std::ostringstream s;
    s << i.numero << " [" << i.codigo << "] [" << i.descricao << "] " << i.quantidade << " " << i.unidade << " x "
      << i.preco << " = " << Centavos(i.bruto) << " -" << Centavos(i.desconto) << " +" << Centavos(i.acrescimo) << " "
      << i.tipoAliquota << i.aliquota << (i.cancelado ? " cancelado" : "")
      << (i.ajuste ? " ajuste " + Centavos(i.ajuste) : std::string());
    return s.str();
}

}  // namespace

// Prices and rates are read before the products and services, because each record copies them in
// as it is built. References come after the products they point to. The function adds to what the
// caller's register already holds, and a failure half way leaves it partly filled, so the result
// is usable only on true.
bool LeCadastroDemo(CBaseCentral& base, const std::string& empresa, int filial, SCadastroDemo* cadastro,
                    std::string* erro) {
    try {
        soci::session& s = base.Sessao();
        // (service, pointer) -> price table -> price of 8 decimals
        std::map<std::pair<int, int32_t>, std::map<int, int64_t>> precos;
        {
            // Rows with any grade set are left out, so a product with grades is priced by its row
            // without grades. The price table number becomes the inner key, since one item can
            // have a price in several tables.
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT tipo, tabela, item, preco8 FROM tabela_preco_item WHERE empresa = :e"
                              " AND grade1 = 0 AND grade2 = 0 AND grade3 = 0",
                 soci::use(empresa));
            for (const soci::row& l : linhas)
                precos[{ZtTextoBruto(l, 0) == "S" ? 1 : 0, static_cast<int32_t>(ZtInteiro(l, 2))}]
                      [static_cast<int>(ZtInteiro(l, 1))] = ZtInteiro(l, 3);
        }
        // Eight decimals are cut to thousandths: 298000000 becomes 2980, that is 2,98. An item
        // with no price gets an empty map and a zero price, and ItensEsperados then reports the
        // missing table. Products are asked for with 0 and services with 1, as their pointers may
        // coincide.
        const auto precosDe = [&precos](int servico, int32_t ponteiro, SCadastro& c) {
            for (const auto& [tabela, preco8] : precos[{servico, ponteiro}]) c.precos[tabela] = preco8 / 100000;
            c.preco = c.precos.count(1) ? c.precos[1] : 0;
        };
        std::map<int32_t, int> aliquotasProduto, aliquotasServico;
        {
            // The rate is taken from the row of order 1, so a product has one rate here however
            // many rows it has. Its number is compared as it stands with the one LeAliquota reads,
            // so both must be in hundredths of a percent.
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT produto, aliquota FROM produto_aliquota WHERE empresa = :e AND filial = :f"
                              " AND ordem = 1",
                 soci::use(empresa), soci::use(filial));
            for (const soci::row& l : linhas)
                aliquotasProduto[static_cast<int32_t>(ZtInteiro(l, 0))] = static_cast<int>(ZtInteiro(l, 1));
        }
        {
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT servico, aliquota FROM servico_aliquota WHERE empresa = :e AND ordem = 1",
                 soci::use(empresa));
            for (const soci::row& l : linhas)
                aliquotasServico[static_cast<int32_t>(ZtInteiro(l, 0))] = static_cast<int>(ZtInteiro(l, 1));
        }
        {
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT ponteiro, codigo, descricao, unidade, kit, grade1, grade2 FROM produto"
                              " WHERE empresa = :e",
                 soci::use(empresa));
            // The record is local to each turn of the loop, so grades, components and prices of
            // one product can't leak into the next.
            for (const soci::row& l : linhas) {
                SCadastro c;
                c.ponteiro = static_cast<int32_t>(ZtInteiro(l, 0));
                c.codigo = ZtTexto(l, 1);
                c.descricao = ZtTexto(l, 2);
                c.unidade = ZtTexto(l, 3);
                c.grades[0] = static_cast<int>(ZtInteiro(l, 5));
                c.grades[1] = static_cast<int>(ZtInteiro(l, 6));
                if (ZtInteiro(l, 4) != 0) {
                    // A kit sells its components: quantities of 4 decimals, in their order.
                    soci::rowset<soci::row> partes =
                        (s.prepare << "SELECT produto, quantidade FROM kit_componente WHERE empresa = :e AND kit = :k"
                                      " ORDER BY ordem",
                         soci::use(empresa), soci::use(static_cast<long long>(c.ponteiro)));
                    // Dividing by 10 brings four decimals to the thousandths used for typed
                    // quantities: 20000 becomes 2000, two units of the component per kit. The
                    // order kept here becomes the order of the expected printed lines.
                    for (const soci::row& k : partes)
                        c.componentes.emplace_back(static_cast<int32_t>(ZtInteiro(k, 0)), ZtInteiro(k, 1) / 10);
                }
                precosDe(0, c.ponteiro, c);
                c.tipoAliquota = 'T';
                // -1 stands for no rate on record. It is also the number LeAliquota leaves for a
                // label without a percentage, so in that case the letter alone tells the two sides
                // apart.
                c.aliquota = aliquotasProduto.count(c.ponteiro) ? aliquotasProduto[c.ponteiro] : -1;
                // Both maps receive copies, so the record has to be complete by now; a later
                // change to one copy wouldn't reach the other. One map serves what is typed, the
                // other resolves kit components, references and stored items.
                cadastro->porDigitado[c.codigo] = c;
                cadastro->porPonteiro[{0, c.ponteiro}] = c;
            }
        }
        {
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT identificador1, ponteiro, descricao FROM grade_item WHERE empresa = :e",
                 soci::use(empresa));
            // The key is the grade and the item within it, because the same item number can occur
            // in several grades. ItensEsperados looks the description up by the same pair.
            for (const soci::row& l : linhas)
                cadastro->itensGrade[{static_cast<int>(ZtInteiro(l, 0)), static_cast<int>(ZtInteiro(l, 1))}] =
                    ZtTexto(l, 2);
        }
        {
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT produto, referencia FROM produto_referencia WHERE empresa = :e",
                 soci::use(empresa));
            for (const soci::row& l : linhas) {
                // A reference, such as a bar code, becomes one more typed key for the same
                // product. One whose product wasn't read is skipped. A reference equal to a code
                // already present takes that key over, as the assignment replaces it.
                const auto p = cadastro->porPonteiro.find({0, static_cast<int32_t>(ZtInteiro(l, 0))});
                if (p != cadastro->porPonteiro.end()) cadastro->porDigitado[ZtTexto(l, 1)] = p->second;
            }
        }
        {
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT ponteiro, codigo, descricao, unidade FROM servico WHERE empresa = :e",
                 soci::use(empresa));
            // Services carry neither grades nor components, so they expand to a single line. They
            // share the typed keys with the products and are written last: a service code equal to
            // a product's code or reference would replace it there. By pointer they stay apart,
            // under 1 instead of 0.
            for (const soci::row& l : linhas) {
                SCadastro c;
                c.servico = true;
                c.ponteiro = static_cast<int32_t>(ZtInteiro(l, 0));
                c.codigo = ZtTexto(l, 1);
                c.descricao = ZtTexto(l, 2);
                c.unidade = ZtTexto(l, 3);
                precosDe(1, c.ponteiro, c);
                c.tipoAliquota = 'S';
                c.aliquota = aliquotasServico.count(c.ponteiro) ? aliquotasServico[c.ponteiro] : -1;
                cadastro->porDigitado[c.codigo] = c;
                cadastro->porPonteiro[{1, c.ponteiro}] = c;
            }
        }
    } catch (const std::exception& e) {
        // SOCI reports a failed query by throwing, so this one handler covers the queries above,
        // the one for kit components included. The message replaces what was in erro, while
        // ItensEsperados adds to it.
        if (erro) *erro = e.what();
        return false;
    }
    // Queries that succeed but find nothing, as for a company that was never seeded, count as a
    // failure. Otherwise the cause would surface later as a long list of typed items without a
    // record.
    if (cadastro->porDigitado.empty()) {
        if (erro) *erro = "sem produtos nem serviços da empresa " + empresa;
        return false;
    }
    return true;
}

// A problem with one item is added to erro and the work goes on with the next, so a single run
// names them together. The closing discount isn't known here: the adjustment is filled in
// afterwards by RateiaDescontoFechamento, which needs the whole list.
std::vector<SItemImpresso> ItensEsperados(const SCadastroDemo& cadastro, const std::vector<SItemDigitado>& itens,
                                          const SImpressaoMarca& marca, std::string* erro) {
    std::vector<SItemImpresso> esperados;
    for (const SItemDigitado& d : itens) {
        const auto c = cadastro.porDigitado.find(d.digitado);
        if (c == cadastro.porDigitado.end()) {
            if (erro) *erro += "digitado sem cadastro: " + d.digitado + "\n";
            continue;
        }
        // A kit prints its components, each its quantity per kit times the kit's.
        std::vector<std::pair<SCadastro, int64_t>> linhas;
        // A plain item gives one line and leaves the loop below nothing to do; a kit gives no line
        // of its own, only those of its components.
        if (c->second.componentes.empty()) linhas.emplace_back(c->second, d.quantidade);
        for (const auto& [ponteiro, quantidade] : c->second.componentes) {
            const auto p = cadastro.porPonteiro.find({0, ponteiro});
            if (p == cadastro.porPonteiro.end()) {
                if (erro) *erro += "componente sem cadastro: " + std::to_string(ponteiro) + "\n";
                continue;
            }
            // Thousandths times thousandths, brought back to thousandths: a component of 2000 per
            // kit in a sale of 3000 gives 6000, six units. What goes beyond three decimals is cut.
            linhas.emplace_back(p->second, quantidade * d.quantidade / 1000);
        }
        for (const auto& [registro, quantidade] : linhas) {
            SItemImpresso i;
            // The number counts expected lines, not typed items: a kit of two components takes two
            // numbers. An item dropped for lack of a record or a price takes none, so the ones
            // after it move up and will also show as different.
            i.numero = static_cast<int>(esperados.size()) + 1;
            i.codigo = registro.codigo;
            // A product with grades: its description, then each grade item's.
            i.descricao = registro.descricao;
            // A zero marks an unused grade. Both grades are searched with the same typed item
            // number, and one not found is written as "?", which makes the gap visible in the
            // comparison instead of stopping it.
            for (int g : registro.grades) {
                if (g == 0) continue;
                const auto item = cadastro.itensGrade.find({g, d.itemGrade});
                i.descricao += " - " + (item == cadastro.itensGrade.end() ? std::string("?") : item->second);
            }
            // The cut comes after the grades are appended, so in a long description it is the
            // grade names that lose their end. It counts bytes, not letters.
            i.descricao = i.descricao.substr(0, marca.descricaoMaxima);
            i.unidade = marca.semUnidade ? "UN" : registro.unidade.substr(0, 2);
            i.quantidade = quantidade;
            // The price of the table typed; a brand that prints two decimals cuts the third (2,349: 2,34).
            const auto preco = registro.precos.find(d.tabela);
            // There is no falling back on table 1: an item without a price in the table typed is
            // reported and dropped, since any other price would give a false expectation.
            if (preco == registro.precos.end()) {
                if (erro) *erro += "sem preço na tabela " + std::to_string(d.tabela) + ": " + registro.codigo + "\n";
                continue;
            }
            // Dividing and multiplying by 10 drops the third decimal but keeps the scale: 2349
            // becomes 2340. The gross below can then use the same divisor for either kind of
            // brand.
            i.preco = marca.precoDuasCasas ? preco->second / 10 * 10 : preco->second;
            // thousandths x thousandths: 6 decimals, to the cent half up as the
            // demo's printers round (0,500 x 17,41 = 8,705: 8,71; 1,234 x 2,349
            // = 2,898666: 2,90), or cut on a brand that truncates (1,234 x 2,34
            // = 2,88756: 2,88).
            i.bruto = marca.trunca ? i.quantidade * i.preco / 10000 : (i.quantidade * i.preco + 5000) / 10000;
            // The percentage is applied to the registered price with its three decimals, even on a
            // brand whose printed price was cut just above; passing i.preco here would change the
            // base of the discount.
            i.desconto = DescontoPercentual(preco->second, i.quantidade, d.descontoPercentual);
            i.tipoAliquota = registro.tipoAliquota;
            i.aliquota = registro.aliquota;
            // A cancelled item stays in the list and keeps its number, because the journal is
            // expected to show it with its mark. RateiaDescontoFechamento leaves it out of the
            // sharing.
            i.cancelado = d.cancelado;
            esperados.push_back(i);
        }
    }
    return esperados;
}

std::vector<SItemImpresso> ItensDoJornal(const std::string& documento) {
    std::vector<SItemImpresso> itens;
    std::istringstream e(documento);
    for (std::string linha; std::getline(e, linha);) {
        // An item line opens with "=I" and the separator 0x1F; the size is tested first so that
        // the three characters can be read. Other lines of the document, printed text and other
        // marks alike, are passed over.
        if (linha.size() < 3 || linha[0] != '=' || linha[1] != 'I' || linha[2] != '\x1f') continue;
        // number, code, quantity, price, gross, discount, surcharge, adjustment, rate, cancelled, unit, description
        const std::vector<std::string> f = Divide(linha.substr(1), '\x1f');
        // Only the '=' is removed, so the mark "I" is field 0 and the item's number field 1; the
        // mark and the twelve values make 13. A shorter line is ignored and later shows up as an
        // item not printed.
        if (f.size() < 13) continue;
        SItemImpresso i;
        i.numero = std::atoi(f[1].c_str());
        i.codigo = f[2];
        i.quantidade = std::atoll(f[3].c_str());
        i.preco = std::atoll(f[4].c_str());
        i.bruto = std::atoll(f[5].c_str());
        i.desconto = std::atoll(f[6].c_str());
        i.acrescimo = std::atoll(f[7].c_str());
        i.ajuste = std::atoll(f[8].c_str());
        LeAliquota(f[9], &i.tipoAliquota, &i.aliquota);
        i.cancelado = f[10] == "1";
        i.unidade = f[11];
        // The description is the last field, so a carriage return at the end of the line would
        // stick to it; padding spaces go too. Left in place, either would make equal items differ.
        i.descricao = Apara(f[12]);
        itens.push_back(i);
    }
    return itens;
}

std::string Diferencas(const std::vector<SItemImpresso>& esperados, const std::vector<SItemImpresso>& impressos) {
    std::string d;
    // The loop runs to the longer of the two lists and pairs by position, writing "(nenhum)" for
    // the side that has ended. One item missing in the middle therefore makes the following ones
    // differ as well.
    for (size_t n = 0; n < std::max(esperados.size(), impressos.size()); ++n) {
        const std::string e = n < esperados.size() ? Texto(esperados[n]) : "(nenhum)";
        const std::string i = n < impressos.size() ? Texto(impressos[n]) : "(nenhum)";
        if (e != i) d += "esperado " + e + "\n impresso " + i + "\n";
    }
    return d;
}

std::string DiferencasGuardado(const SCadastroDemo& cadastro, const std::vector<SItemGuardado>& guardados,
                               const std::vector<SItemImpresso>& impressos, bool cupomCancelado) {
    std::string d;
    // A different count is reported, but the items both lists have are still compared, which helps
    // to tell where they part.
    if (guardados.size() != impressos.size())
        d += std::to_string(guardados.size()) + " itens guardados, " + std::to_string(impressos.size()) +
             " impressos\n";
    for (size_t n = 0; n < std::min(guardados.size(), impressos.size()); ++n) {
        const SItemGuardado& g = guardados[n];
        const SItemImpresso& i = impressos[n];
        // A stored item holds a pointer, not a code, and a product and a service may have the same
        // one, so the item's type is part of the key. An unknown pointer gives "?", which then
        // appears as a difference in the code.
        const auto c = cadastro.porPonteiro.find({g.servico ? 1 : 0, g.ponteiro});
        const std::string codigo = c == cadastro.porPonteiro.end() ? "?" : c->second.codigo;
        std::ostringstream s;
        if (codigo != i.codigo) s << " código " << codigo << " != " << i.codigo;
        // Stored quantities and prices have four decimals and printed ones three, so the printed
        // side is multiplied by 10: 750 thousandths of a kilo must be stored as 7500. Going the
        // other way would hide a wrong fourth decimal.
        if (g.quantidade4 != i.quantidade * 10) s << " quantidade " << g.quantidade4 << " != " << i.quantidade * 10;
        if (g.preco4 != i.preco * 10) s << " preço " << g.preco4 << " != " << i.preco * 10;
        // When the whole coupon was cancelled, every stored item must carry the mark, although the
        // journal marks only the items cancelled one by one.
        if (g.cancelado != (i.cancelado || cupomCancelado)) s << " cancelado " << g.cancelado;
        if (!s.str().empty()) d += "item " + std::to_string(n + 1) + ":" + s.str() + "\n";
    }
    return d;
}

std::map<int, std::vector<SItemGuardado>> ItensGuardadosLocais(const std::string& arquivoCupons,
                                                               const std::string& arquivoItens) {
    // The file's bytes are copied into typed records, so reading them doesn't depend on the
    // alignment of the string. An incomplete record at the end is left out by the division, and an
    // empty file skips the copy. The argument modelo serves only to give the record type.
    const auto registros = [](const std::string& bruto, auto modelo) {
        std::vector<decltype(modelo)> r(bruto.size() / sizeof modelo);
        if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bruto.data(), r.size() * sizeof modelo);
        return r;
    };
    const auto cupons = registros(arquivoCupons, REG_DPL_CX_CC{});
    const auto itens = registros(arquivoItens, REG_DPL_CX_CI{});
    std::map<int, std::vector<SItemGuardado>> porCoo;
    // An item points to its coupon by the coupon's position in the file, so c is both index and
    // key. Position 0 is skipped in both files, and a coupon record with number zero isn't taken
    // as a sale.
    for (size_t c = 1; c < cupons.size(); ++c) {
        if (cupons[c].lNumeroCupom == 0) continue;
        // Taking the reference creates the entry even when no item follows. A coupon stored
        // without items is thus found with an empty list and reported by its count, not as
        // missing.
        std::vector<SItemGuardado>& lista = porCoo[cupons[c].lNumeroCupom];
        for (size_t i = 1; i < itens.size(); ++i)
            if (itens[i].lPonteiroCupom == static_cast<int32_t>(c))
                lista.push_back({itens[i].lPonteiroProduto, itens[i].cTipo == 1, itens[i].vQuantidade,
                                 itens[i].vValorUnitario, itens[i].cCancelado != 0});
    }
    return porCoo;
}

std::map<int, std::vector<SItemGuardado>> ItensGuardadosCentrais(CBaseCentral& base, const std::string& empresa) {
    std::map<int, std::vector<SItemGuardado>> porCoo;
    // The order by COO and item order matters: DiferencasGuardado pairs stored and printed items
    // by position. A coupon exists in this map only through its items, so one without any is
    // reported as not stored.
    soci::rowset<soci::row> linhas =
        (base.Sessao().prepare << "SELECT coo, produto, tipo, quantidade, valor_unitario, cancelado FROM cupom_item"
                                  " WHERE empresa = :e ORDER BY coo, ordem",
         soci::use(empresa));
    for (const soci::row& l : linhas)
        porCoo[static_cast<int>(ZtInteiro(l, 0))].push_back({static_cast<int32_t>(ZtInteiro(l, 1)), ZtInteiro(l, 2) == 1,
                                                             ZtInteiro(l, 3), ZtInteiro(l, 4), ZtInteiro(l, 5) != 0});
    return porCoo;
}

std::string ConfereGuardados(const SCadastroDemo& cadastro, const std::vector<SDocumentoJornal>& documentos,
                             const std::map<int, std::vector<SItemGuardado>>& guardados, const std::string& onde) {
    // Cancelled whole: the coupon's own cancelled mark, or a later cancellation naming its COO.
    std::map<int, bool> cancelados;
    // This pass has to finish before the comparison, because a coupon can be cancelled by a
    // document that comes after it. The line break in the searched text makes the mark match only
    // at the start of a line.
    for (const SDocumentoJornal& d : documentos) {
        if (d.tipo == "CF" && d.texto.find("\n=X\x1f") != std::string::npos) cancelados[d.coo] = true;
        const size_t c = d.tipo == "CC" ? d.texto.find("\n=C\x1f") : std::string::npos;
        // The mark is four characters long, the line break included, so the cancelled COO starts
        // at c + 4; atoi stops at the separator that follows the digits.
        if (c != std::string::npos) cancelados[std::atoi(d.texto.c_str() + c + 4)] = true;
    }
    std::string d;
    for (const SDocumentoJornal& doc : documentos) {
        if (doc.tipo != "CF") continue;
        const auto g = guardados.find(doc.coo);
        if (g == guardados.end()) {
            d += onde + " COO " + std::to_string(doc.coo) + ": não guardado\n";
            continue;
        }
        // Reading the map with brackets adds a false for a coupon without a cancellation, which is
        // the answer wanted.
        const std::string diferencas = DiferencasGuardado(cadastro, g->second, ItensDoJornal(doc.texto), cancelados[doc.coo]);
        if (!diferencas.empty()) d += onde + " COO " + std::to_string(doc.coo) + ":\n" + diferencas;
    }
    return d;
}

const std::vector<SCupomDigitado>& CuponsDoDia() {
    // The order is the order of sale: ConfereCuponsDoDia pairs this list with the printed coupons
    // by position, so a new coupon must go in its place. The list is built once and lives to the
    // end of the program, which lets ConfereCuponsPorFase keep pointers into it.
    static const std::vector<SCupomDigitado> cupons = {
        // Two of 1004, one by its bar code (product 5), one of 1006 with 0,30 %
        // off; the first item cancelled.
        {"cupom-1", {{"1004", 2000, 0, true}, {"7891000000005"}, {"1006", 1000, 30}}},
        // Service S101, and 0,750 kg of 1001 weighed on the scale; 1010 at
        // the wholesale table (4,68, against 5,20 at the retail one); 1004
        // with 3 % off (2,98 x 3 % = 0,0894: 0,09, where a percentage of the
        // gross cut to the cent would give 0,08); 0,500 kg of 1043 (0,500 x
        // 17,41 = 8,705: 8,71 half up, 8,70 half to even or cut) and of 1021
        // (0,500 x 9,27 = 4,635: 4,64 half up or half to even, 4,63 cut);
        // the closing's 0,45 off, typed in window 125.
        {"cupom-2",
         {{"S101"},
          {"1001", 750},
          {"1010", 1000, 0, false, 1, 2},
          {"1004", 1000, 300},
          {"1043", 500},
          {"1021", 500}},
         45},
        // The pre-sale: three of 1009, one of 1011.
        {"cupom-3", {{"1009", 3000}, {"1011"}}},
        {"cancela-ultimo", {{"1008"}}},
        {"cartao-recusado", {{"1008"}}},
        {"gravacao-recusada", {{"1008"}}},
        {"cupom-4", {{"1008"}}},
    };
    return cupons;
}

const std::vector<SCupomDigitado>& CuponsDoSoak() {
    // The step name may repeat, as "meia-noite" does: ConfereCuponsPorFase gives the first entry
    // to the first coupon opened in that phase and the second to the next one.
    static const std::vector<SCupomDigitado> cupons = {
        // One of 1004 on the instalment plan with cash change.
        {"parcelas-troco", {{"1004"}}},
        // Five of 1004 (14,90), paid by cheque and cash in the summary window.
        {"cheque-resumido", {{"1004", 5000}}},
        // Across midnight: one of 1004 by card, then one of 1008 in cash.
        {"meia-noite", {{"1004"}}},
        {"meia-noite", {{"1008"}}},
    };
    return cupons;
}

std::vector<SInicioFase> LeIniciosFase(const std::string& texto) {
    std::vector<SInicioFase> inicios;
    std::istringstream e(texto);
    for (std::string linha; std::getline(e, linha);) {
        std::istringstream campos(linha);
        SInicioFase f;
        // A line counts when it has a phase name and a COO, in that order; the day after them may
        // be missing. Blank or broken lines are skipped, and the name can't contain spaces, as it
        // is read as one word.
        if (campos >> f.fase >> f.coo) {
            campos >> f.dia;
            inicios.push_back(f);
        }
    }
    return inicios;
}

std::string ConfereCuponsPorFase(const SCadastroDemo& cadastro, const std::string& marca,
                                 const std::vector<SDocumentoJornal>& documentos,
                                 const std::vector<SInicioFase>& inicios) {
    // The two lists are joined by step name, each step keeping its coupons in the order typed. The
    // pointers stay valid because both lists are static.
    std::map<std::string, std::vector<const SCupomDigitado*>> porPasso;
    for (const auto* tabela : {&CuponsDoDia(), &CuponsDoSoak()})
        for (const SCupomDigitado& c : *tabela) porPasso[c.passo].push_back(&c);
    std::string d;
    std::map<size_t, int> abertosNaFase;   // coupons opened in each phase begun (by its line)
    for (const SDocumentoJornal& doc : documentos) {
        if (doc.tipo != "CF") continue;
        // The last phase begun before the coupon's COO.
        size_t fase = inicios.size();
        // The comparison is strict: a coupon with the same COO as a phase's line belongs to the
        // phase before. With phases at 10 and 14, coupon 14 falls in the first and 15 in the
        // second. A value equal to the size of the list means that no phase had begun.
        for (size_t i = 0; i < inicios.size(); ++i)
            if (inicios[i].coo < doc.coo) fase = i;
        const std::string coo = "COO " + std::to_string(doc.coo);
        if (fase == inicios.size()) {
            d += coo + ": aberto antes de qualquer fase\n";
            continue;
        }
        // The count goes up before anything else is tested, so a coupon left unfinished still uses
        // its turn and the next is compared with the right entry. It is kept by line and not by
        // name: a phase begun again starts from the first coupon.
        const int ordem = abertosNaFase[fase]++;
        // Ended printed: its total and payment on the journal, no cancellation before its end.
        const bool terminou = doc.texto.find("\n=T\x1f") != std::string::npos &&
                              doc.texto.find("\n=P\x1f") != std::string::npos &&
                              doc.texto.find("\n=X\x1f") == std::string::npos;
        const auto passo = porPasso.find(inicios[fase].fase);
        // A phase that types no coupon, or that opened more than its list has, is reported here;
        // the test also keeps the index below within the list.
        if (passo == porPasso.end() || ordem >= static_cast<int>(passo->second.size())) {
            d += coo + ": cupom " + std::to_string(ordem + 1) + " de " + inicios[fase].fase +
                 ", que não digita tantos\n";
            continue;
        }
        // A coupon without its total and payment, or cancelled before its end, may hold just part
        // of its items, so these aren't compared.
        if (!terminou) continue;
        const SCupomDigitado& digitado = *passo->second[static_cast<size_t>(ordem)];
        std::string erro;
        auto esperados = ItensEsperados(cadastro, digitado.itens, ImpressaoMarca(marca), &erro);
        RateiaDescontoFechamento(esperados, digitado.descontoFechamento);
        const std::string diferencas = erro + Diferencas(esperados, ItensDoJornal(doc.texto));
        if (!diferencas.empty()) d += coo + " (" + digitado.passo + "):\n" + diferencas;
    }
    return d;
}

// The export of coupon `coo` ("<serial>-<COO>.txt" in the export folder),
// as written; empty when there is none.
std::string TextoExportacao(int coo) {
    // The dash in front keeps COO 12 from matching a file that ends in "-112.txt". The number is
    // written without leading zeros, unlike on the promissory note.
    const std::string sufixo = "-" + std::to_string(coo) + ".txt";
    std::string texto;
    std::error_code erro;
    // With the error code passed, a folder that can't be opened gives an empty walk instead of an
    // exception, and the caller receives the empty text. If several names end alike, the text of
    // the last one visited stays.
    for (const auto& e : std::filesystem::directory_iterator(ZtPath("exporta"), erro)) {
        const std::string nome = e.path().filename().string();
        if (nome.size() > sufixo.size() && nome.compare(nome.size() - sufixo.size(), sufixo.size(), sufixo) == 0) {
            std::ifstream f(e.path(), std::ios::binary);
            texto.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    }
    return texto;
}

// "20260615" -> that day plus `dias`, as "dd/mm/yyyy".
std::string DiaMais(const std::string& aaaammdd, int dias) {
    using namespace std::chrono;
    // A day of the wrong length gives "?", which equals no formatted date, so the check that uses
    // it reports a difference instead of stopping.
    if (aaaammdd.size() != 8) return "?";
    const year_month_day d{year(std::atoi(aaaammdd.substr(0, 4).c_str())),
                           month(static_cast<unsigned>(std::atoi(aaaammdd.substr(4, 2).c_str()))),
                           day(static_cast<unsigned>(std::atoi(aaaammdd.substr(6, 2).c_str())))};
    // Adding on the count of days carries over months and years with their real lengths:
    // 15/06/2026 plus 30 days is 15/07/2026, plus 60 it is 14/08/2026.
    const year_month_day r{sys_days(d) + days(dias)};
    char texto[24];
    std::snprintf(texto, sizeof texto, "%02u/%02u/%04d", static_cast<unsigned>(r.day()),
                  static_cast<unsigned>(r.month()), static_cast<int>(r.year()));
    return texto;
}

// The format is the same as that of DiaMais, since stored and expected due days are compared as
// text.
std::string DataDMA(long long dma) {
    uint16_t d = 0, m = 0, a = 0;
    DesmontaDMA(static_cast<DMA>(dma), &d, &m, &a);
    char texto[24];
    std::snprintf(texto, sizeof texto, "%02u/%02u/%04u", unsigned{d}, unsigned{m}, unsigned{a});
    return texto;
}

namespace {

// The promissory notes printed for the coupon of COO `coo` (the management
// reports naming it after document `n`, before the next coupon); each must
// fall due on `vence` (when given) for 10,03.
template <class Viola>
int NotasPromissorias(const std::vector<SDocumentoJornal>& documentos, size_t n, int coo, const std::string& vence,
                      const Viola& viola) {
    int notas = 0;
    char cooTexto[16];
    std::snprintf(cooTexto, sizeof cooTexto, "%06d", coo);
    // The search stops at the next fiscal coupon, because a note belongs to the coupon just before
    // it. The COO is looked for with six digits and its label, so the number can't match by chance
    // elsewhere in the report.
    for (size_t m = n + 1; m < documentos.size() && documentos[m].tipo != "CF"; ++m) {
        const std::string& t = documentos[m].texto;
        if (documentos[m].tipo != "RG" || t.find("PROMISS") == std::string::npos ||
            t.find(std::string("COO do Cupom Fiscal:          ") + cooTexto) == std::string::npos)
            continue;
        ++notas;
        // A note with the wrong day or value is reported but still counted, so it isn't also
        // announced as missing. An empty vence asks for the count alone.
        if (!vence.empty() && (t.find("Data de Vencimento.:          " + vence) == std::string::npos ||
                               t.find("R$ 10,03") == std::string::npos))
            viola("promissoria", coo, "nota sem vencimento " + vence + " ou valor 10,03");
    }
    return notas;
}

// "20260615" -> "15/06/26", as the export writes a day.
std::string DataDoDia(const std::string& aaaammdd) {
    return aaaammdd.size() == 8 ? aaaammdd.substr(6, 2) + "/" + aaaammdd.substr(4, 2) + "/" + aaaammdd.substr(2, 2)
                                : "?";
}

// The export of coupon 3's coupon `coo` ("<serial>-<COO>.txt" in the
// export folder): the customer typed in its header (CLI1001) and its two
// instalments, Cheque 10,03 due on `vence1` and Ticket 10,03 on `vence2`
// ("dd/mm/yyyy").
template <class Viola>
void ConfereExportacaoCupom3(int coo, const std::string& vence1, const std::string& vence2, const Viola& viola) {
    const std::string texto = TextoExportacao(coo);
    if (texto.empty()) {
        viola("exportacao-conteudo", coo, "sem arquivo exportado");
        return;
    }
    // Lines of quoted fields; the sale's export opens with its control letter and number.
    std::vector<std::string> linhas;
    // Blank lines are dropped, those with just a carriage return included, because the instalments
    // are found by counting back from the last line.
    std::istringstream e(texto);
    for (std::string l; std::getline(e, l);)
        if (!l.empty() && l != "\r") linhas.push_back(l);
    // Fields are found by the `","` between them. In `"1","15/07/26"` the separator is at 2, so
    // field 1 starts at 5 and runs to the next quote. Field 0 starts at 1, after its opening
    // quote, and a line with too few fields gives "?".
    const auto campo = [](const std::string& linha, size_t n) {
        size_t p = 0;
        for (size_t i = 0; i < n && p != std::string::npos; ++i) {
            p = linha.find("\",\"", p);
            if (p != std::string::npos) p += 3;
        }
        if (p == std::string::npos) return std::string("?");
        if (n == 0) p = 1;
        const size_t fim = linha.find('"', p);
        return linha.substr(p, fim == std::string::npos ? std::string::npos : fim - p);
    };
    // Takes the century out to match the export's days: "15/07/2026" becomes "15/07/26". A text of
    // another length, such as "?", passes unchanged.
    const auto curta = [](const std::string& dia) { return dia.size() == 10 ? dia.substr(0, 6) + dia.substr(8, 2) : dia; };
    if (linhas.empty() || campo(linhas[0], 4) != "CLI1001")
        viola("exportacao-conteudo", coo, "cliente " + (linhas.empty() ? std::string("?") : campo(linhas[0], 4)) +
                                              ", digitado CLI1001");
    // The instalment lines are the last two: number, due day, value, received, form's code and name.
    const std::vector<std::string> esperadas = {"1 " + curta(vence1) + " 10,03 CHEQUE", "2 " + curta(vence2) + " 10,03 TICKET"};
    std::vector<std::string> exportadas;
    // The size is tested before subtracting, as the unsigned result would wrap with fewer than two
    // lines. Field 3, the amount received, is left out of the comparison.
    for (size_t i = linhas.size() >= 2 ? linhas.size() - 2 : 0; i < linhas.size(); ++i)
        exportadas.push_back(campo(linhas[i], 0) + " " + campo(linhas[i], 1) + " " + campo(linhas[i], 2) + " " +
                             campo(linhas[i], 4));
    if (exportadas != esperadas) {
        std::string t;
        for (const std::string& x : exportadas) t += x + "; ";
        viola("exportacao-conteudo", coo, "parcelas exportadas " + t + "esperadas " + esperadas[0] + "; " + esperadas[1]);
    }
}

// Coupon 3's customer (CLI1001, typed before the pre-sale) holds in his
// financial position the two instalments of each of its coupons that stand
// (the cheque and the ticket, 10,03 each: 100300 at 4 decimals), each once,
// and nothing else is posted for the company: the other coupons are sold to
// no customer, and a cancelled coupon posts nothing.
template <class Viola>
void ConferePosicaoFinanceira(CBaseCentral& base, const std::string& empresa, const std::map<int, std::string>& cupons3,
                              const Viola& viola) {
    soci::session& s = base.Sessao();
    const std::string codigo = "CLI1001";
    long long cliente = 0;
    // Postings refer to the customer by pointer, so the typed code is first turned into one.
    s << "SELECT ponteiro FROM cliente WHERE empresa = :e AND codigo = :c", soci::use(empresa), soci::use(codigo),
        soci::into(cliente);
    std::map<std::pair<int, int>, int> vezes;   // (COO, instalment) -> postings
    soci::rowset<soci::row> linhas =
        (s.prepare << "SELECT cliente, registro FROM posicao_financeira WHERE empresa = :e", soci::use(empresa));
    for (const soci::row& l : linhas) {
        // The posting as the bridge keeps it: its 32 bytes in hex, little-endian.
        const std::string hex = ZtTextoBruto(l, 1);
        // The buffer starts zeroed and the loop stops where the hex text ends, so a short posting
        // is read as zeros in its missing bytes and then fails the tests on value or instalment.
        unsigned char b[32] = {};
        for (size_t i = 0; i < 32 && 2 * i + 1 < hex.size(); ++i)
            b[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        long long valor = 0;
        // Reading from byte 7 down puts the most significant byte first: CC 87 01 followed by
        // zeros gives 0x187CC, which is 100300. The COO comes from bytes 12 to 15 and the
        // instalment from 24 and 25.
        for (int i = 7; i >= 0; --i) valor = (valor << 8) | b[i];
        const int coo = static_cast<int>(b[12] | (b[13] << 8) | (b[14] << 16) | (b[15] << 24));
        const int parcela = b[24] | (b[25] << 8);
        // A posting that belongs to no standing coupon 3 is reported on the spot and not counted;
        // the loop at the end then finds, by the count, instalments that are missing or posted
        // twice.
        if (ZtInteiro(l, 0) != cliente || !cupons3.count(coo) || valor != 100300 || (parcela != 1 && parcela != 2)) {
            viola("posicao-financeira", coo,
                  "parcela " + std::to_string(parcela) + " de " + std::to_string(valor) + " lançada para o cliente " +
                      std::to_string(ZtInteiro(l, 0)) + " (esperadas só as do cupom 3, de 100300, para o cliente " +
                      std::to_string(cliente) + ")");
            continue;
        }
        ++vezes[{coo, parcela}];
    }
    for (const auto& [coo, dia] : cupons3)
        for (int parcela : {1, 2})
            if (vezes[{coo, parcela}] != 1)
                viola("posicao-financeira", coo,
                      "parcela " + std::to_string(parcela) + " lançada " + std::to_string(vezes[{coo, parcela}]) +
                          " vezes na posição financeira do cliente " + codigo);
}

// Each of coupon 3's coupons that stand sold one pre-sale, taken and closed
// once: exactly one pre-sale is issued naming it, and every pre-sale issued
// names one of them (none left taken with no coupon, none naming a coupon
// the printer cancelled). Pre-sales given back stay open.
template <class Viola>
void ConferePreVendas(CBaseCentral& base, const std::string& empresa, const std::map<int, std::string>& cupons3,
                      const Viola& viola) {
    std::map<int, int> vendidas;   // COO -> pre-sales issued naming it
    std::vector<std::pair<long long, long long>> chaves;
    soci::rowset<soci::row> linhas =
        (base.Sessao().prepare << "SELECT sequencia, mes_ano FROM pre_venda WHERE empresa = :e ORDER BY sequencia",
         soci::use(empresa));
    // The keys are gathered first, so this list has been read through before LePreVendaCentral
    // goes back to the same database for each pre-sale.
    for (const soci::row& l : linhas) chaves.emplace_back(ZtInteiro(l, 0), ZtInteiro(l, 1));
    for (const auto& [sequencia, ma] : chaves) {
        tagREG_JQ_APLPS p{};
        if (!LePreVendaCentral(base, empresa, static_cast<uint32_t>(sequencia), static_cast<uint16_t>(ma), &p)) {
            viola("prevenda-uma-vez", 0, "pré-venda " + std::to_string(sequencia) + " ilegível");
            continue;
        }
        // Both fields at zero mean a pre-sale still open, which has no coupon to answer for.
        if (p.cECFNF == 0 && p.cStatus == 0) continue;
        const int coo = static_cast<int>(p.lNumeroCupom);
        // A state other than zero is reported even when the COO is a valid one, and such a
        // pre-sale isn't counted as sold. Its coupon may then be reported again below, for having
        // none.
        if (p.cStatus != 0 || !cupons3.count(coo))
            viola("prevenda-uma-vez", coo,
                  "pré-venda " + std::to_string(sequencia) + " emitida (situação " + std::to_string(p.cStatus) +
                      ") sem um cupom 3 válido com esse COO");
        else
            ++vendidas[coo];
    }
    for (const auto& [coo, dia] : cupons3)
        if (vendidas[coo] != 1)
            viola("prevenda-uma-vez", coo, std::to_string(vendidas[coo]) + " pré-vendas emitidas para o cupom (esperada 1)");
}

}  // namespace

// Each line of the report reads "rule: COO number: text". Coupons are checked one at a time for
// what was printed and stored; the ones that stand for coupon 3 are collected on the way, for the
// two checks over the whole company at the end.
std::string ConferePagamentosPorFase(CBaseCentral& base, const std::string& empresa,
                                     const std::vector<SDocumentoJornal>& documentos,
                                     const std::vector<SInicioFase>& inicios) {
    std::set<int> canceladosDepois;
    // Later cancellations are collected before the main loop, since a coupon must be left out even
    // when the document that cancels it comes after.
    for (const SDocumentoJornal& doc : documentos) {
        const size_t c = doc.tipo == "CC" ? doc.texto.find("\n=C\x1f") : std::string::npos;
        if (c != std::string::npos) canceladosDepois.insert(std::atoi(doc.texto.c_str() + c + 4));
    }
    std::string v;
    // The lambda holds the report by reference and is handed to the helper checks, so their
    // findings land in the same text, in the order they are met.
    const auto viola = [&v](const std::string& regra, int coo, const std::string& texto) {
        v += regra + ": COO " + std::to_string(coo) + ": " + texto + "\n";
    };
    std::map<int, std::string> cupons3;   // coupon 3's coupons that stand, by COO: their day
    soci::session& s = base.Sessao();
    for (size_t n = 0; n < documentos.size(); ++n) {
        const SDocumentoJornal& doc = documentos[n];
        if (doc.tipo != "CF" || canceladosDepois.count(doc.coo)) continue;
        if (doc.texto.find("\n=T\x1f") == std::string::npos || doc.texto.find("\n=P\x1f") == std::string::npos ||
            doc.texto.find("\n=X\x1f") != std::string::npos)
            continue;
        size_t fase = inicios.size();
        // The rule is the one of ConfereCuponsPorFase: the last phase whose COO is below the
        // coupon's. A coupon before any phase is skipped here, as that function already reports
        // it.
        for (size_t i = 0; i < inicios.size(); ++i)
            if (inicios[i].coo < doc.coo) fase = i;
        if (fase == inicios.size()) continue;
        const std::string passo = inicios[fase].fase;
        if (passo != "cupom-3" && passo != "parcelas-troco") continue;
        // The printer's payment lines, in order.
        std::vector<std::pair<std::string, long long>> pagos;
        {
            std::istringstream e(doc.texto);
            for (std::string linha; std::getline(e, linha);) {
                if (linha.rfind("=P\x1f", 0) != 0) continue;
                const auto f = Divide(linha.substr(1), '\x1f');
                // Field 0 is the mark "P", field 1 the form of payment and field 2 the value in
                // cents. Names may come padded, hence the trimming before they are compared with
                // fixed texts.
                if (f.size() > 2) pagos.emplace_back(Apara(f[1]), std::atoll(f[2].c_str()));
            }
        }
        std::string textoPagos;
        for (const auto& [forma, valor] : pagos) textoPagos += forma + " " + Centavos(valor) + "; ";
        // The instalments and cheques stored centrally, in order: (value, due day).
        std::vector<std::pair<long long, long long>> parcelas;
        std::vector<long long> cheques;
        const long long coo = doc.coo;
        {
            // These values have four decimals while the journal's payments are in cents: 10,03 is
            // 100300 here and 1003 there. The order of the rows gives the first and second
            // instalment.
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT valor, vencimento FROM cupom_parcela WHERE empresa = :e AND coo = :c ORDER BY ordem",
                 soci::use(empresa), soci::use(coo));
            for (const soci::row& l : linhas) parcelas.emplace_back(ZtInteiro(l, 0), ZtInteiro(l, 1));
        }
        {
            soci::rowset<soci::row> linhas =
                (s.prepare << "SELECT valor FROM cupom_cheque WHERE empresa = :e AND coo = :c ORDER BY ordem",
                 soci::use(empresa), soci::use(coo));
            for (const soci::row& l : linhas) cheques.push_back(ZtInteiro(l, 0));
        }
        std::string textoParcelas;
        for (const auto& [valor, vencimento] : parcelas)
            textoParcelas += std::to_string(valor) + " em " + DataDMA(vencimento) + "; ";
        // The coupon's day is the eighth word of the document's first line. If the line is shorter
        // the day stays empty, DiaMais returns "?" and the due days are reported as different.
        const std::vector<std::string> cabeca = Divide(doc.texto.substr(0, doc.texto.find('\n')), ' ');
        const std::string diaCupom = cabeca.size() > 7 ? cabeca[7] : "";
        if (passo == "cupom-3") {
            // 3 x 4,83 = 14,49; + 5,57 = 20,06; two instalments of 10,03.
            if (pagos != std::vector<std::pair<std::string, long long>>{{"Cheque", 1003}, {"Ticket", 1003}})
                viola("pagamento-formas", doc.coo, "impresso " + textoPagos + "digitado Cheque 10,03; Ticket 10,03");
            if (cheques != std::vector<long long>{100300}) {
                std::string t;
                for (long long c : cheques) t += std::to_string(c) + " ";
                viola("cheque-valor", doc.coo, "cheques guardados " + t + "(esperado um de 100300)");
            }
            if (parcelas.size() != 2 || parcelas[0].first != 100300 || parcelas[1].first != 100300)
                viola("parcela-valor", doc.coo, "guardadas " + textoParcelas + "(esperadas 100300 e 100300)");
            // The step types the condition again (C3, then C2): due 30 and 60 days after the coupon's day.
            const std::string vence1 = DiaMais(diaCupom, 30), vence2 = DiaMais(diaCupom, 60);
            // The size is tested first, which keeps the two indexes valid. For a coupon of
            // 20260615 the due days must be 15/07/2026 and 14/08/2026.
            if (parcelas.size() != 2 || DataDMA(parcelas[0].second) != vence1 || DataDMA(parcelas[1].second) != vence2)
                viola("parcela-vencimento", doc.coo,
                      "guardadas " + textoParcelas + "(esperados " + vence1 + " e " + vence2 + ", " + diaCupom +
                          " + 30 e 60 dias)");
            // The run went on past the step (the next phase begun is a
            // step): the note was offered and printed. A run killed between
            // the coupon's end and its note leaves none (the note is offered
            // once, by the closing; the next start only finishes the coupon).
            const bool seguiu = fase + 1 < inicios.size() && inicios[fase + 1].fase != "inicio";
            // The note is expected to fall due on the second day, 60 days on, not on that of the
            // cheque.
            const int notas = NotasPromissorias(documentos, n, doc.coo, vence2, viola);
            if (notas > 1 || (seguiu && notas != 1))
                viola("promissoria", doc.coo, std::to_string(notas) + " notas promissórias (esperada 1)");
            cupons3[doc.coo] = DataDoDia(diaCupom);
            // Its export names the customer typed (CLI1001) and the two
            // instalments: Cheque 10,03 due on vence1, Ticket 10,03 on vence2.
            ConfereExportacaoCupom3(doc.coo, vence1, vence2, viola);
        } else {
            // 1004 at 2,98 on C3: two tickets for part of it, 10,00 typed in cash for the rest.
            std::vector<std::string> formas;
            // Cash starts at -1 so that a coupon with no cash line isn't mistaken for a value
            // read.
            long long tickets = 0, dinheiro = -1;
            for (const auto& [forma, valor] : pagos) {
                formas.push_back(forma);
                if (forma == "Ticket") tickets += valor;
                if (forma == "Dinheiro") dinheiro = valor;
            }
            // Sorting makes the check independent of the order in which the forms were printed.
            std::sort(formas.begin(), formas.end());
            // The tickets together must be more than zero and less than 298 cents, the price of
            // the item, so that some is left for cash. The cash line shows the 10,00 handed over,
            // change included.
            if (formas != std::vector<std::string>{"Dinheiro", "Ticket", "Ticket"} || dinheiro != 1000 ||
                tickets <= 0 || tickets >= 298)
                viola("pagamento-formas", doc.coo, "impresso " + textoPagos + "digitado Ticket, Ticket, Dinheiro 10,00");
            // No customer is typed: a promissory note names none, so none is printed.
            if (const int notas = NotasPromissorias(documentos, n, doc.coo, "", viola); notas != 0)
                viola("promissoria", doc.coo, std::to_string(notas) + " notas promissórias sem cliente (esperada nenhuma)");
            long long soma = 0;
            for (const auto& p : parcelas) soma += p.first;
            // The instalments must add up to the sale and not to the money handed over: 2,98 at
            // four decimals is 29800, so the change is outside the sum.
            if (parcelas.size() != 3 || soma != 29800)
                viola("parcela-valor", doc.coo, "guardadas " + textoParcelas + "(esperadas 3 somando 29800)");
            // The first falls due 30 days after the coupon, the second 60 and the third 90; the
            // row order must therefore follow the due days.
            for (size_t i = 0; i < parcelas.size(); ++i) {
                const std::string esperado = DiaMais(diaCupom, 30 * static_cast<int>(i + 1));
                if (DataDMA(parcelas[i].second) != esperado)
                    viola("parcela-vencimento", doc.coo,
                          "parcela " + std::to_string(i + 1) + " vence em " + DataDMA(parcelas[i].second) +
                              ", esperado " + esperado + " (" + diaCupom + " + " + std::to_string(30 * (i + 1)) + " dias)");
            }
        }
    }
    // These two checks must wait for the end of the loop: with cupons3 incomplete, postings and
    // pre-sales of coupons not yet met would be reported as belonging to none.
    ConferePosicaoFinanceira(base, empresa, cupons3, viola);
    ConferePreVendas(base, empresa, cupons3, viola);
    return v;
}

// The name must match exactly. Any other brand is taken to print units and three-decimal prices
// and to round the gross. The longest description isn't set here and keeps the structure's own
// value.
SImpressaoMarca ImpressaoMarca(const std::string& marca) {
    SImpressaoMarca m;
    m.semUnidade = marca == "Elgin";
    m.trunca = m.precoDuasCasas = marca == "Daruma";
    return m;
}

// Changes the list in place, and must run after the discounts of the items are known, because the
// shares follow each item's net value. Adjustments are cleared first, so calling it again starts
// afresh.
void RateiaDescontoFechamento(std::vector<SItemImpresso>& itens, int64_t desconto) {
    int64_t base = 0;
    SItemImpresso* ultimo = nullptr;
    for (auto& i : itens) {
        i.ajuste = 0;
        if (i.cancelado) continue;
        base += i.bruto - i.desconto + i.acrescimo;
        ultimo = &i;
    }
    // With nothing to share, no item standing or a net sum that isn't positive, the adjustments
    // stay at zero. This also keeps the division below from a zero divisor.
    if (desconto == 0 || ultimo == nullptr || base <= 0) return;
    // The last item standing takes what the cuts left over, so the shares add up to the discount
    // exactly. With 45 cents over nets of 871 and 464, the first gets 45 x 871 / 1335 = 29 and the
    // last the remaining 16.
    int64_t resto = desconto;
    for (auto& i : itens) {
        if (i.cancelado) continue;
        // The item is recognised by its address, which works because both loops take references
        // into the same vector and nothing is added to it in between.
        if (&i == ultimo) {
            i.ajuste = -resto;
            break;
        }
        // Both positive: the integer division cuts toward zero.
        const int64_t parte = desconto * (i.bruto - i.desconto + i.acrescimo) / base;
        i.ajuste = -parte;
        resto -= parte;
    }
}

// The last coupon printed is the one compared, so the call has to come after the step and before
// another coupon is printed. A step without an entry in CuponsDoDia gives an empty text.
std::string ConfereCupomDoPasso(const SCadastroDemo& cadastro, const std::string& marca, const std::string& passo,
                                const std::vector<std::string>& cuponsImpressos) {
    for (const SCupomDigitado& c : CuponsDoDia()) {
        if (c.passo != passo) continue;
        std::string erro;
        auto esperados = ItensEsperados(cadastro, c.itens, ImpressaoMarca(marca), &erro);
        RateiaDescontoFechamento(esperados, c.descontoFechamento);
        const std::string diferencas =
            erro + (cuponsImpressos.empty() ? "nenhum cupom impresso\n"
                                             : Diferencas(esperados, ItensDoJornal(cuponsImpressos.back())));
        return diferencas.empty() ? std::string() : "conferência independente, " + passo + ":\n" + diferencas;
    }
    return {};
}

std::string ConfereCuponsDoDia(const SCadastroDemo& cadastro, const std::string& marca,
                               const std::vector<std::string>& cuponsImpressos) {
    const std::vector<SCupomDigitado>& dia = CuponsDoDia();
    std::string d;
    if (cuponsImpressos.size() != dia.size())
        d += std::to_string(cuponsImpressos.size()) + " cupons impressos, " + std::to_string(dia.size()) +
             " vendidos no dia\n";
    // Coupons are paired by position up to the shorter list. One missing in the middle shifts the
    // rest, so the count reported above should be read before the differences.
    for (size_t n = 0; n < std::min(dia.size(), cuponsImpressos.size()); ++n) {
        std::string erro;
        auto esperados = ItensEsperados(cadastro, dia[n].itens, ImpressaoMarca(marca), &erro);
        RateiaDescontoFechamento(esperados, dia[n].descontoFechamento);
        const std::string diferencas = erro + Diferencas(esperados, ItensDoJornal(cuponsImpressos[n]));
        if (!diferencas.empty()) d += dia[n].passo + ":\n" + diferencas;
    }
    return d;
}

}  // namespace cupom_esperado
