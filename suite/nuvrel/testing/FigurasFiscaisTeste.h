#pragma once
// The figure check of the movements file: its amounts, quantities and
// documents against what the simulated printer recorded in its journal
// ($ZT_ROOT/ecfsim/<folder>/mfd.txt, layout in devices/ecf/README.md), never
// against the till's store. The layout checker (ArquivoFiscalTeste.h) checks
// the form; this checks the figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"

// One item of a coupon as the printer's journal holds it (its "I" line).
struct SItemJornalFiscal {
    int numero = 0;
    std::string codigo, aliquota, unidade, descricao;
    int64_t quantidade = 0, preco = 0;                        // thousandths
    int64_t bruto = 0, desconto = 0, acrescimo = 0, ajuste = 0;   // cents
    bool cancelado = false;
    int64_t Liquido() const { return bruto - desconto + acrescimo; }
};

// One document of the journal: its "@DOC" head, structured lines and printed lines.
struct SDocumentoJornalFiscal {
    std::string tipo;   // CF, CC, CN, CD, RG, LX, LMF, RZ ...
    int64_t coo = 0, ccf = 0, gnf = 0, crg = 0, cdc = 0, data = 0, hora = 0;
    std::vector<std::string> dados, impressas;
    std::vector<SItemJornalFiscal> itens;
    int64_t total = 0, ajuste = 0;   // a coupon's "T": what it charged and its closing discount (-) or surcharge (+)
    bool cancelado = false;          // a coupon cancelled while open ("X")
    int64_t cooCancelado = 0;        // a cancellation (CC): the coupon it cancelled
};

inline std::vector<std::string> CamposJornalFiscal(const std::string& linha) {
    std::vector<std::string> campos;
    std::string campo;
    for (char c : linha) {
        if (c == '\x1f') {
            campos.push_back(campo);
            campo.clear();
        } else {
            campo += c;
        }
    }
    campos.push_back(campo);
    return campos;
}

inline int64_t NumeroJornalFiscal(const std::string& t) {
    try {
        return std::stoll(t);
    } catch (...) {
        ADD_FAILURE() << "not a number in the journal: '" << t << "'";
        return 0;
    }
}

// The journal of the printer whose state folder is `caminhoMfd`'s.
inline std::vector<SDocumentoJornalFiscal> LeJornalFiscal(const std::string& caminhoMfd) {
    std::ifstream e(caminhoMfd, std::ios::binary);
    EXPECT_TRUE(e.good()) << caminhoMfd;
    std::vector<SDocumentoJornalFiscal> docs;
    std::string linha;
    bool dentro = false;
    SDocumentoJornalFiscal d;
    while (std::getline(e, linha)) {
        if (linha.rfind("@DOC ", 0) == 0) {
            d = SDocumentoJornalFiscal{};
            std::istringstream cabeca(linha.substr(5));
            cabeca >> d.tipo >> d.coo >> d.ccf >> d.gnf >> d.crg >> d.cdc >> d.data >> d.hora;
            dentro = true;
        } else if (linha == "@END" && dentro) {
            docs.push_back(d);
            dentro = false;
        } else if (dentro && !linha.empty() && linha[0] == '|') {
            d.impressas.push_back(linha.substr(1));
        } else if (dentro && !linha.empty() && linha[0] == '=') {
            // The journal escapes backslashes and line breaks; the fields read here hold neither.
            const std::string dado = linha.substr(1);
            d.dados.push_back(dado);
            const auto c = CamposJornalFiscal(dado);
            if (c[0] == "I" && c.size() >= 13) {
                SItemJornalFiscal i;
                i.numero = static_cast<int>(NumeroJornalFiscal(c[1]));
                i.codigo = c[2];
                i.quantidade = NumeroJornalFiscal(c[3]);
                i.preco = NumeroJornalFiscal(c[4]);
                i.bruto = NumeroJornalFiscal(c[5]);
                i.desconto = NumeroJornalFiscal(c[6]);
                i.acrescimo = NumeroJornalFiscal(c[7]);
                i.ajuste = NumeroJornalFiscal(c[8]);
                i.aliquota = c[9];
                i.cancelado = c[10] == "1";
                i.unidade = c[11];
                i.descricao = c[12];
                d.itens.push_back(i);
            } else if (c[0] == "T" && c.size() >= 3) {
                d.total = NumeroJornalFiscal(c[1]);
                d.ajuste = NumeroJornalFiscal(c[2]);
            } else if (c[0] == "X") {
                d.cancelado = true;
            } else if (c[0] == "C" && c.size() >= 2) {
                d.cooCancelado = NumeroJornalFiscal(c[1]);
            }
        }
    }
    return docs;
}

inline std::string TextoAparadoFiscal(const std::string& t) {
    const auto a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// The amount (cents) a printed line "<text>    1234,56" of a reading ends
// with, for the first line starting with `rotulo`; -1 when none does.
inline int64_t ValorImpressoJornalFiscal(const SDocumentoJornalFiscal& d, const std::string& rotulo) {
    for (const auto& l : d.impressas) {
        if (l.rfind(rotulo, 0) != 0) continue;
        const auto fim = l.find_last_not_of(' ');
        const auto inicio = l.find_last_of(' ', fim);
        std::string valor = l.substr(inicio + 1, fim - inicio);
        valor.erase(std::remove_if(valor.begin(), valor.end(), [](char c) { return c == '.' || c == ','; }),
                    valor.end());
        return NumeroJornalFiscal(valor);
    }
    return -1;
}

// The totaliser of an item as the movements file writes it ("T1800") from
// the journal's label of its rate ("01T18,00%"); other labels ("F1", "I1")
// as they are.
inline std::string TotalizadorJornalFiscal(const std::string& rotulo) {
    if (rotulo.size() == 9 && (rotulo[2] == 'T' || rotulo[2] == 'S') && rotulo[5] == ',' && rotulo[8] == '%')
        return rotulo.substr(2, 1) + rotulo.substr(3, 2) + rotulo.substr(6, 2);
    return rotulo;
}

// The printer's code of a non-fiscal document in the movements file: its
// journal kind, a fiscal-memory reading ("LMF") as "MF".
inline std::string CodigoNaoFiscalJornal(const std::string& tipo) { return tipo == "LMF" ? "MF" : tipo; }

// The movements file's figures (its lines, signature dropped or not) against
// the printer's journal: each coupon (R04: day, CCF, subtotal, discount,
// surcharge, total, cancelled) and its items (R05: quantity, unit price, discount,
// surcharge, total, totaliser, cancelled) as the printer printed them; one R06
// per non-fiscal document of the journal, with its code, COO and day; each Z
// (R02: counter, COO, movement day, gross sales) and its totalisers (R03: the
// Z's amount of each rate, every rate the Z moved listed); the discounts of
// the file equal to the Z's. `dia` (yyyymmdd) limits the journal to the
// file's period.
inline void ConfereFigurasMovimentos(const std::vector<std::string>& linhas,
                                     const std::vector<SDocumentoJornalFiscal>& jornal, int64_t dia) {
    std::map<std::string, std::vector<std::map<std::string, std::string>>> r;
    for (const auto& l : linhas)
        if (l.size() > 3 && l[0] == 'R' && l.compare(0, 3, "R99") != 0 && l.compare(0, 3, "R01") != 0)
            r[l.substr(0, 3)].push_back(CamposFiscais(l.substr(0, 3), l));
    const auto n = [](const std::map<std::string, std::string>& c, const char* campo) -> int64_t {
        const auto it = c.find(campo);
        if (it == c.end()) {
            ADD_FAILURE() << "no field " << campo;
            return -1;
        }
        return std::stoll(it->second);
    };
    std::map<int64_t, const SDocumentoJornalFiscal*> cupons;   // COO -> its coupon
    std::set<int64_t> cancelados;                              // COOs of coupons cancelled after they closed
    for (const auto& d : jornal) {
        if (d.data != dia) continue;
        if (d.tipo == "CF") cupons[d.coo] = &d;
        if (d.tipo == "CC") cancelados.insert(d.cooCancelado);
    }

    // R04 and R05: each coupon and item of the journal, as printed.
    std::set<int64_t> vistos;
    int64_t descontosArquivo = 0, totalNaoCancelados = 0;
    std::map<int64_t, std::vector<const std::map<std::string, std::string>*>> itensPorCoo;
    for (const auto& c : r["R05"]) itensPorCoo[n(c, "coo")].push_back(&c);
    for (const auto& c : r["R04"]) {
        const int64_t coo = n(c, "coo");
        SCOPED_TRACE("R04 COO " + std::to_string(coo));
        vistos.insert(coo);
        const auto achado = cupons.find(coo);
        if (achado == cupons.end()) {
            ADD_FAILURE() << "a coupon the printer's journal does not hold";
            continue;
        }
        const SDocumentoJornalFiscal& j = *achado->second;
        int64_t subtotal = 0;
        for (const auto& i : j.itens)
            if (!i.cancelado) subtotal += i.Liquido();
        const bool cancelado = j.cancelado || cancelados.count(coo);
        EXPECT_EQ(n(c, "data"), j.data);
        EXPECT_EQ(n(c, "ccf"), j.ccf) << "the printer's coupon counter";
        EXPECT_EQ(n(c, "subtotal"), subtotal) << "sum of the items' net values";
        EXPECT_EQ(n(c, "desconto"), j.ajuste < 0 ? -j.ajuste : 0) << "the closing's discount";
        EXPECT_EQ(n(c, "acrescimo"), j.ajuste > 0 ? j.ajuste : 0) << "the closing's surcharge";
        EXPECT_EQ(n(c, "total"), j.total);
        EXPECT_EQ(c.at("cancelado"), cancelado ? "S" : "N");
        descontosArquivo += n(c, "desconto");
        if (!cancelado) totalNaoCancelados += n(c, "total");

        const auto& itens = itensPorCoo[coo];
        ASSERT_EQ(itens.size(), j.itens.size()) << "items of the coupon";
        for (size_t k = 0; k < itens.size(); ++k) {
            const auto& ri = *itens[k];
            const SItemJornalFiscal& ji = j.itens[k];
            SCOPED_TRACE("R05 item " + std::to_string(ji.numero) + " " + ji.codigo);
            const bool itemCancelado = ji.cancelado || cancelado;
            EXPECT_EQ(n(ri, "item"), ji.numero);
            EXPECT_EQ(TextoAparadoFiscal(ri.at("codigo")), ji.codigo);
            EXPECT_EQ(n(ri, "quantidade"), ji.quantidade);
            EXPECT_EQ(n(ri, "preco"), ji.preco);
            EXPECT_EQ(n(ri, "desconto"), ji.desconto);
            EXPECT_EQ(n(ri, "acrescimo"), ji.acrescimo);
            EXPECT_EQ(n(ri, "total"), ji.Liquido()) << "gross " << ji.bruto;
            EXPECT_EQ(TextoAparadoFiscal(ri.at("totalizador")), TotalizadorJornalFiscal(ji.aliquota));
            EXPECT_EQ(ri.at("cancelado"), itemCancelado ? "S" : "N");
            EXPECT_EQ(n(ri, "quantidade_cancelada"), itemCancelado ? ji.quantidade : 0);
            EXPECT_EQ(n(ri, "valor_cancelado"), itemCancelado ? ji.Liquido() : 0);
            descontosArquivo += n(ri, "desconto");
        }
    }
    for (const auto& [coo, d] : cupons) EXPECT_TRUE(vistos.count(coo)) << "coupon " << coo << " missing from R04";
    for (const auto& [coo, itens] : itensPorCoo)
        EXPECT_TRUE(vistos.count(coo)) << "R05 of COO " << coo << " without its R04";

    // R06: one line per non-fiscal document the printer issued that day.
    std::vector<std::string> esperados, escritos;
    for (const auto& d : jornal)
        if (d.data == dia && d.tipo != "CF" && d.tipo != "CC" && d.tipo != "RZ")
            esperados.push_back(CodigoNaoFiscalJornal(d.tipo) + " " + std::to_string(d.coo) + " " +
                                std::to_string(d.data));
    for (const auto& c : r["R06"])
        escritos.push_back(c.at("denominacao") + " " + std::to_string(n(c, "coo")) + " " + c.at("data"));
    std::sort(esperados.begin(), esperados.end());
    std::sort(escritos.begin(), escritos.end());
    EXPECT_EQ(escritos, esperados) << "R06 against the journal's non-fiscal documents";

    // R02 and R03: each Z of the day as the printer printed it.
    int64_t descontosZ = 0;
    size_t reducoes = 0;
    for (const auto& d : jornal) {
        if (d.tipo != "RZ" || d.dados.empty()) continue;
        std::istringstream z(d.dados[0]);
        std::string marca;
        int64_t crz = 0, movimento = 0;
        z >> marca >> crz >> movimento;
        if (movimento != dia) continue;
        ++reducoes;
        SCOPED_TRACE("Z " + std::to_string(crz));
        const auto r02 = std::find_if(r["R02"].begin(), r["R02"].end(), [&](const auto& c) { return n(c, "crz") == crz; });
        if (r02 == r["R02"].end()) {
            ADD_FAILURE() << "the Z has no R02";
            continue;
        }
        EXPECT_EQ(n(*r02, "coo"), d.coo);
        EXPECT_EQ(n(*r02, "data_movimento"), movimento);
        EXPECT_EQ(n(*r02, "venda_bruta"), ValorImpressoJornalFiscal(d, "Venda Bruta"));
        descontosZ += ValorImpressoJornalFiscal(d, "Descontos ICMS") + ValorImpressoJornalFiscal(d, "Descontos ISS");
        // The rates the Z printed ("01 T1800   12,34") and R03's of this Z.
        std::map<std::string, int64_t> aliquotasZ, aliquotasR03;
        for (const auto& l : d.impressas) {
            std::istringstream s(l);
            std::string indice, codigo;
            s >> indice >> codigo;
            if (indice.size() == 2 && std::isdigit(static_cast<unsigned char>(indice[0])) && codigo.size() == 5 &&
                (codigo[0] == 'T' || codigo[0] == 'S'))
                aliquotasZ[codigo] += ValorImpressoJornalFiscal(d, indice + " " + codigo);
        }
        for (const auto& c : r["R03"])
            if (n(c, "crz") == crz) aliquotasR03[TextoAparadoFiscal(c.at("totalizador"))] += n(c, "valor");
        for (const auto& [codigo, valor] : aliquotasZ) {
            if (valor != 0 || aliquotasR03.count(codigo)) {
                EXPECT_EQ(aliquotasR03[codigo], valor) << codigo;
            }
        }
        for (const auto& [codigo, valor] : aliquotasR03) {
            EXPECT_TRUE(aliquotasZ.count(codigo)) << codigo << " is no rate of the printer";
        }
    }
    EXPECT_EQ(r["R02"].size(), reducoes);
    if (reducoes > 0) {
        EXPECT_EQ(descontosArquivo, descontosZ) << "discounts of R04 and R05 against the Z's";
    }
    for (const auto& l : linhas) {
        if (l.compare(0, 3, "R99") == 0) {
            EXPECT_EQ(n(CamposFiscais("R99", l), "total"), totalNaoCancelados);
        }
    }
}
