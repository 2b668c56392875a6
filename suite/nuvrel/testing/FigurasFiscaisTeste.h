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
    std::vector<std::pair<std::string, int64_t>> pagamentos;   // a coupon's "P": form and amount paid (cents)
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
            } else if (c[0] == "P" && c.size() >= 3) {
                d.pagamentos.emplace_back(c[1], NumeroJornalFiscal(c[2]));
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

// The decimals of each item's unit price as the coupon printed it, in the
// items' order: the text after " X " on each item line ("1,234 KG X 2,349").
inline std::vector<int> CasasPrecoImpressasJornal(const SDocumentoJornalFiscal& d) {
    std::vector<int> casas;
    for (const auto& l : d.impressas) {
        // The item line starts with the quantity ("1,234"); its head line
        // with the item's number and code.
        const std::string primeiro = l.substr(0, l.find(' '));
        const size_t x = l.find(" X ");
        if (x == std::string::npos || primeiro.find(',') == std::string::npos ||
            primeiro.find_first_not_of("0123456789,") != std::string::npos)
            continue;
        const size_t inicio = x + 3, fim = l.find(' ', inicio);
        const std::string preco = l.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        const size_t virgula = preco.find(',');
        casas.push_back(virgula == std::string::npos ? 0 : static_cast<int>(preco.size() - virgula - 1));
    }
    return casas;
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

// A Windows-1252 text in upper case, as the movements file writes its texts
// ("Café" -> "CAFÉ": the letters à..þ but ÷ are their capitals less 0x20).
inline std::string MaiusculasFiscal(std::string t) {
    for (char& ch : t) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 'a' && u <= 'z') ch = static_cast<char>(u - 0x20);
        else if (u >= 0xE0 && u <= 0xFE && u != 0xF7) ch = static_cast<char>(u - 0x20);
    }
    return t;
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
        // The consumer the coupon printed: at its opening ("CPF/CNPJ
        // consumidor: ...", "Nome: ...", the name as the printer's field
        // keeps it) and in the closing's message ("Consumidor: <code> -
        // <name>", the whole name), or in only one of them; none printed,
        // none in the file.
        std::string nome, nomeNoFechamento, documento;
        for (const auto& l : j.impressas) {
            if (l.rfind("Nome: ", 0) == 0) nome = TextoAparadoFiscal(l.substr(6));
            if (l.rfind("Consumidor: ", 0) == 0 && l.find(" - ") != std::string::npos)
                nomeNoFechamento = TextoAparadoFiscal(l.substr(l.find(" - ") + 3));
            if (l.rfind("CPF/CNPJ consumidor: ", 0) == 0)
                for (char ch : l.substr(21))
                    if (std::isdigit(static_cast<unsigned char>(ch))) documento += ch;
        }
        if (!nomeNoFechamento.empty()) nome = nomeNoFechamento;
        EXPECT_EQ(TextoAparadoFiscal(c.at("cliente")), MaiusculasFiscal(nome).substr(0, 40)) << "the consumer's name";
        EXPECT_EQ(c.at("cpf_cnpj"), std::string(documento.size() < 14 ? 14 - documento.size() : 0, '0') + documento)
            << "the consumer's document";
        EXPECT_EQ(c.at("cancelado"), cancelado ? "S" : "N");
        descontosArquivo += n(c, "desconto");
        if (!cancelado) totalNaoCancelados += n(c, "total");

        const auto& itens = itensPorCoo[coo];
        ASSERT_EQ(itens.size(), j.itens.size()) << "items of the coupon";
        const std::vector<int> casasPreco = CasasPrecoImpressasJornal(j);
        EXPECT_EQ(casasPreco.size(), j.itens.size()) << "item lines printed";
        for (size_t k = 0; k < itens.size(); ++k) {
            const auto& ri = *itens[k];
            const SItemJornalFiscal& ji = j.itens[k];
            SCOPED_TRACE("R05 item " + std::to_string(ji.numero) + " " + ji.codigo);
            const bool itemCancelado = ji.cancelado || cancelado;
            EXPECT_EQ(n(ri, "item"), ji.numero);
            EXPECT_EQ(TextoAparadoFiscal(ri.at("codigo")), ji.codigo);
            EXPECT_EQ(TextoAparadoFiscal(ri.at("descricao")),
                      MaiusculasFiscal(TextoAparadoFiscal(ji.descricao.substr(0, 50))));
            EXPECT_EQ(TextoAparadoFiscal(ri.at("unidade")), MaiusculasFiscal(TextoAparadoFiscal(ji.unidade.substr(0, 3))));
            EXPECT_EQ(n(ri, "quantidade"), ji.quantidade);
            EXPECT_EQ(n(ri, "preco"), ji.preco);
            if (k < casasPreco.size()) { EXPECT_EQ(n(ri, "casas_preco"), casasPreco[k]) << "price decimals printed"; }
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

    // R07: each payment the printer registered on a coupon, its form (the
    // till's name, upper case, of the printer's form), the amount paid on
    // it (change included), reversed with the coupon.
    {
        const auto maiusculas = [](const std::string& t) {
            return TextoAparadoFiscal(MaiusculasFiscal(t.substr(0, std::min<size_t>(t.size(), 15))));
        };
        std::vector<std::string> esperados, escritos;
        for (const auto& [coo, j] : cupons) {
            const bool cancelado = j->cancelado || cancelados.count(coo);
            for (const auto& [forma, valor] : j->pagamentos)
                esperados.push_back(std::to_string(coo) + " " + std::to_string(j->ccf) + " " + maiusculas(forma) +
                                    " " + std::to_string(valor) + " " + (cancelado ? "S " : "N ") +
                                    std::to_string(cancelado ? valor : 0));
        }
        for (const auto& c : r["R07"])
            escritos.push_back(std::to_string(n(c, "coo")) + " " + std::to_string(n(c, "ccf")) + " " +
                               maiusculas(c.at("forma")) + " " + std::to_string(n(c, "valor")) + " " +
                               c.at("estorno") + " " + std::to_string(n(c, "valor_estornado")));
        std::sort(esperados.begin(), esperados.end());
        std::sort(escritos.begin(), escritos.end());
        EXPECT_EQ(escritos, esperados) << "R07 against the journal's payments";
    }
    for (const auto& [coo, itens] : itensPorCoo)
        EXPECT_TRUE(vistos.count(coo)) << "R05 of COO " << coo << " without its R04";

    // R06: one line per non-fiscal document the printer issued that day.
    std::vector<std::string> esperados, escritos;
    for (const auto& d : jornal)
        if (d.data == dia && d.tipo != "CF" && d.tipo != "CC" && d.tipo != "RZ")
            esperados.push_back(CodigoNaoFiscalJornal(d.tipo) + " " + std::to_string(d.coo) + " " +
                                std::to_string(d.data) + " " + std::to_string(d.hora));
    for (const auto& c : r["R06"])
        escritos.push_back(c.at("denominacao") + " " + std::to_string(n(c, "coo")) + " " + c.at("data") + " " +
                           std::to_string(n(c, "hora")));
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
        EXPECT_EQ(n(*r02, "data_emissao"), d.data) << "the Z's day";
        EXPECT_EQ(n(*r02, "hora_emissao"), d.hora) << "the Z's time";
        EXPECT_EQ(n(*r02, "cro"), ValorImpressoJornalFiscal(d, "Contador de Rein"));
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
        // The partial totalisers the Z printed, by the printer's name: of ICMS
        // and of ISS (substitution, exempt, non-incidence, discounts,
        // surcharges and cancellations); a rate's is a rate, every other R03
        // line one of these.
        const struct {
            const char* codigo;
            const char* rotulo;   // the printed line's start
            const char* imposto;  // the tax the line names
        } parciais[] = {
            {"F1", "Substitui", "ICMS"}, {"I1", "Isento", "ICMS"},      {"N1", "N", "ICMS"},
            {"DT", "Descontos", "ICMS"}, {"AT", "Acr", "ICMS"},         {"CAN-T", "Cancelamentos", "ICMS"},
            {"FS1", "Substitui", "ISS"}, {"IS1", "Isento", "ISS"},      {"NS1", "N", "ISS"},
            {"DS", "Descontos", "ISS"},  {"AS", "Acr", "ISS"},          {"CAN-S", "Cancelamentos", "ISS"},
        };
        std::map<std::string, int64_t> parciaisZ;
        for (const auto& [codigo, rotulo, imposto] : parciais) {
            // The printed line with this start that ends its label with the tax's name.
            for (const auto& l : d.impressas) {
                if (l.rfind(rotulo, 0) != 0 || l.find(std::string(" ") + imposto + " ") == std::string::npos) continue;
                SDocumentoJornalFiscal uma;
                uma.impressas = {l};
                parciaisZ[codigo] = ValorImpressoJornalFiscal(uma, l.substr(0, 3));
                break;
            }
            EXPECT_TRUE(parciaisZ.count(codigo)) << "the Z printed no " << codigo;
        }
        for (const auto& [codigo, valor] : parciaisZ) {
            const auto escrito = aliquotasR03.find(codigo);
            EXPECT_EQ(escrito == aliquotasR03.end() ? 0 : escrito->second, valor) << codigo << " of the Z";
        }
        for (const auto& [codigo, valor] : aliquotasR03) {
            EXPECT_TRUE(aliquotasZ.count(codigo) || parciaisZ.count(codigo)) << codigo << " is no totaliser of the printer";
        }
    }
    EXPECT_EQ(r["R02"].size(), reducoes);

    // R01: the printer the journal names (its serial in every document's
    // foot, "FAB:<serial>"; its CNPJ in the head, "CNPJ <cnpj>  IE"), its
    // firmware as a fiscal-memory reading prints it ("Software Básico:" and
    // the next line's first word), and the file's days.
    std::string serieJornal, cnpjJornal, firmwareJornal;
    for (const auto& d : jornal) {
        for (size_t k = 0; k < d.impressas.size(); ++k) {
            const std::string& l = d.impressas[k];
            if (serieJornal.empty() && l.rfind("FAB:", 0) == 0) serieJornal = l.substr(4, l.find(' ') - 4);
            const auto c = l.find("CNPJ ");
            if (cnpjJornal.empty() && c != std::string::npos && l.find("  IE") != std::string::npos)
                for (char ch : l.substr(c + 5, l.find("  IE") - c - 5))
                    if (std::isdigit(static_cast<unsigned char>(ch))) cnpjJornal += ch;
            if (d.tipo == "LMF" && firmwareJornal.empty() && l.rfind("Software B", 0) == 0 && k + 1 < d.impressas.size())
                firmwareJornal = d.impressas[k + 1].substr(0, d.impressas[k + 1].find(' '));
        }
    }
    size_t r01 = 0;
    for (const auto& l : linhas) {
        if (l.compare(0, 3, "R01") != 0) continue;
        ++r01;
        const auto c = CamposFiscais("R01", l);
        EXPECT_EQ(TextoAparadoFiscal(c.at("serie")), serieJornal) << "R01 serial";
        EXPECT_EQ(c.at("cnpj"), cnpjJornal) << "R01 CNPJ";
        if (!firmwareJornal.empty()) {
            EXPECT_EQ(TextoAparadoFiscal(c.at("firmware")), firmwareJornal) << "R01 firmware";
        }
        EXPECT_EQ(n(c, "data_inicial"), dia);
        EXPECT_EQ(n(c, "data_final"), dia);
    }
    EXPECT_EQ(r01, 1u);
    if (reducoes > 0) {
        EXPECT_EQ(descontosArquivo, descontosZ) << "discounts of R04 and R05 against the Z's";
    }
    for (const auto& l : linhas) {
        if (l.compare(0, 3, "R99") == 0) {
            EXPECT_EQ(n(CamposFiscais("R99", l), "total"), totalNaoCancelados);
        }
    }
}

// The Sintegra situation of an item from the journal's label of its rate:
// "01T18,00%" -> "1800", a service rate ("02S05,00%") -> "ISS", "F1" -> "F".
inline std::string SituacaoSintegraJornal(const std::string& rotulo) {
    if (rotulo.size() == 9 && rotulo[5] == ',' && rotulo[8] == '%')
        return rotulo[2] == 'S' ? "ISS" : rotulo.substr(3, 2) + rotulo.substr(6, 2);
    if (!rotulo.empty() && rotulo.find('S') != std::string::npos) return "ISS";
    return rotulo.substr(0, 1);
}

// The ICMS of a base (cents) at a situation's rate, half up; 0 for F, I, N and ISS.
inline int64_t IcmsSintegraJornal(int64_t base, const std::string& situacao) {
    if (situacao.size() != 4 || !std::isdigit(static_cast<unsigned char>(situacao[0]))) return 0;
    const int64_t aliquota = std::stoll(situacao);
    return (base * aliquota + 5000) / 10000;   // base x rate in hundredths of a percent / 10000
}

// A Sintegra-style file's item records (60I, 60D, 60R) against the printer's
// journal of the day `dia` (yyyymmdd): each item the printer printed, its
// COO, number, code, quantity, unit price (cents, half up), ICMS base (the
// item's net value plus its share of the closing's discount or surcharge,
// for an ICMS rate), situation and ICMS; the day's and the month's sums per
// code and situation of the items sold (neither the item nor its coupon
// cancelled, by the coupon's "X" or a later cancellation document).
// `comCancelados`: the file lists cancelled items as "CANC" (the till's), or
// leaves them out (the printer's own).
inline void ConfereFigurasSintegra(const std::vector<std::string>& linhas,
                                   const std::vector<SDocumentoJornalFiscal>& jornal, int64_t dia,
                                   bool comCancelados) {
    std::set<int64_t> cancelados;
    for (const auto& d : jornal)
        if (d.tipo == "CC") cancelados.insert(d.cooCancelado);
    struct SSoma {
        int64_t quantidade = 0, valor = 0, base = 0;
    };
    std::vector<std::string> esperados, escritos;
    std::map<std::pair<std::string, std::string>, SSoma> somas;   // (code, situation) -> the day's sums
    const auto texto = [](int64_t v) { return std::to_string(v); };
    for (const auto& d : jornal) {
        if (d.data != dia || d.tipo != "CF") continue;
        const bool cupomCancelado = d.cancelado || cancelados.count(d.coo);
        for (const auto& i : d.itens) {
            const bool cancelado = cupomCancelado || i.cancelado;
            if (cancelado && !comCancelados) continue;
            const std::string situacao = SituacaoSintegraJornal(i.aliquota);
            const int64_t valor = i.Liquido() + i.ajuste;
            const bool icms = situacao.size() == 4 && std::isdigit(static_cast<unsigned char>(situacao[0]));
            const int64_t base = !cancelado && icms ? valor : 0;
            esperados.push_back(texto(d.coo) + " " + texto(i.numero) + " " + i.codigo + " q" + texto(i.quantidade) +
                                " u" + texto((i.preco + 5) / 10) + " b" + texto(base) + " " +
                                (cancelado ? "CANC" : situacao) + " i" + texto(IcmsSintegraJornal(base, situacao)));
            if (cancelado) continue;
            SSoma& s = somas[{i.codigo, situacao}];
            s.quantidade += i.quantidade;
            s.valor += valor;
            s.base += base;
        }
    }
    const auto n = [](const std::map<std::string, std::string>& c, const char* campo) -> int64_t {
        const auto it = c.find(campo);
        if (it == c.end()) {
            ADD_FAILURE() << "no field " << campo;
            return -1;
        }
        return std::stoll(it->second);
    };
    for (const auto& l : linhas) {
        if (l.compare(0, 3, "60I") != 0) continue;
        const auto c = CamposFiscais("60I", l);
        if (n(c, "data") != dia) continue;
        escritos.push_back(texto(n(c, "coo")) + " " + texto(n(c, "item")) + " " + TextoAparadoFiscal(c.at("codigo")) +
                           " q" + texto(n(c, "quantidade")) + " u" + texto(n(c, "unitario")) + " b" +
                           texto(n(c, "base")) + " " + TextoAparadoFiscal(c.at("situacao")) + " i" +
                           texto(n(c, "icms")));
    }
    std::sort(esperados.begin(), esperados.end());
    std::sort(escritos.begin(), escritos.end());
    EXPECT_EQ(escritos, esperados) << "60I against the journal's items";

    // 60D (the day) and 60R (the month, whose only day here is `dia`): the sums.
    std::vector<std::string> somasEsperadas, somas60D, somas60R;
    for (const auto& [chave, s] : somas)
        somasEsperadas.push_back(chave.first + " " + chave.second + " q" + texto(s.quantidade) + " v" +
                                 texto(s.valor) + " b" + texto(s.base));
    for (const auto& l : linhas) {
        const bool d60 = l.compare(0, 3, "60D") == 0, r60 = l.compare(0, 3, "60R") == 0;
        if (!d60 && !r60) continue;
        const auto c = CamposFiscais(l.substr(0, 3), l);
        if (d60 && n(c, "data") != dia) continue;
        const std::string situacao = TextoAparadoFiscal(c.at("situacao"));
        const std::string t = TextoAparadoFiscal(c.at("codigo")) + " " + situacao + " q" +
                              texto(n(c, "quantidade")) + " v" + texto(n(c, "valor")) + " b" + texto(n(c, "base"));
        (d60 ? somas60D : somas60R).push_back(t);
        if (d60) {
            EXPECT_EQ(n(c, "icms"), IcmsSintegraJornal(n(c, "base"), situacao)) << l;
        }
    }
    std::sort(somasEsperadas.begin(), somasEsperadas.end());
    std::sort(somas60D.begin(), somas60D.end());
    std::sort(somas60R.begin(), somas60R.end());
    EXPECT_EQ(somas60D, somasEsperadas) << "60D against the journal's items sold";
    EXPECT_EQ(somas60R, somasEsperadas) << "60R against the journal's items sold";
}

// A Sintegra-style file's reductions and products (60M, 60A, 75) against
// the printer's journal of the day `dia` (yyyymmdd): per Z of that movement
// day its 60M (counter, last COO, restart counter, gross sales, grand total)
// and its 60A as the Z printed them: each ICMS rate, "F", "I", "N" of ICMS,
// "CANC" and "DESC" the cancellations and discounts of ICMS and of ISS, "ISS"
// the ISS rates with the ISS substitution, exempt and non-incidence (none
// zero but the rates), and together the 60M's gross sales; one 75 per code
// of the day's items (the file's period, the description as printed, the
// first item's ICMS rate).
inline void ConfereFigurasReducoesSintegra(const std::vector<std::string>& linhas,
                                           const std::vector<SDocumentoJornalFiscal>& jornal, int64_t dia) {
    const auto n = [](const std::map<std::string, std::string>& c, const char* campo) -> int64_t {
        const auto it = c.find(campo);
        if (it == c.end()) {
            ADD_FAILURE() << "no field " << campo;
            return -1;
        }
        return std::stoll(it->second);
    };
    size_t reducoes = 0;
    for (const auto& d : jornal) {
        if (d.tipo != "RZ" || d.dados.empty()) continue;
        std::istringstream z(d.dados[0]);
        std::string marca;
        int64_t crz = 0, movimento = 0;
        z >> marca >> crz >> movimento;
        if (movimento != dia) continue;
        ++reducoes;
        SCOPED_TRACE("60M/60A of Z " + std::to_string(crz));
        const auto valor = [&](const std::string& rotulo) {
            const int64_t v = ValorImpressoJornalFiscal(d, rotulo);
            EXPECT_GE(v, 0) << "the Z printed no " << rotulo;
            return v < 0 ? 0 : v;
        };
        std::map<std::string, std::string> m60;
        for (const auto& l : linhas)
            if (l.compare(0, 3, "60M") == 0) {
                const auto c = CamposFiscais("60M", l);
                if (n(c, "crz") == crz) m60 = c;
            }
        if (m60.empty()) {
            ADD_FAILURE() << "the Z has no 60M";
            continue;
        }
        EXPECT_EQ(n(m60, "data"), movimento);
        EXPECT_EQ(n(m60, "coo_final"), d.coo);
        EXPECT_EQ(n(m60, "cro"), valor("Contador de Rein"));
        EXPECT_EQ(n(m60, "venda_bruta"), valor("Venda Bruta"));
        EXPECT_EQ(n(m60, "grande_total"), valor("Totalizador Geral"));
        // What the Z printed, by 60A code.
        std::map<std::string, int64_t> esperados;
        int64_t iss = valor("Isento ISS") + valor("Substitui\xe7\xe3o Tribut\xe1ria ISS") + valor("N\xe3o Incid\xeancia ISS");
        for (const auto& l : d.impressas) {
            std::istringstream t(l);
            std::string indice, codigo;
            t >> indice >> codigo;
            if (indice.size() != 2 || !std::isdigit(static_cast<unsigned char>(indice[0])) || codigo.size() != 5) continue;
            const int64_t v = ValorImpressoJornalFiscal(d, indice + " " + codigo);
            if (codigo[0] == 'T') esperados[codigo.substr(1)] += v;
            else if (codigo[0] == 'S') iss += v;
        }
        const std::pair<const char*, int64_t> outros[] = {
            {"F", valor("Substitui\xe7\xe3o Tribut\xe1ria ICMS")},
            {"I", valor("Isento ICMS")},
            {"N", valor("N\xe3o Incid\xeancia ICMS")},
            {"CANC", valor("Cancelamentos ICMS") + valor("Cancelamentos ISS")},
            {"DESC", valor("Descontos ICMS") + valor("Descontos ISS")},
            {"ISS", iss},
        };
        for (const auto& [codigo, v] : outros)
            if (v != 0) esperados[codigo] = v;
        std::map<std::string, int64_t> escritos;
        int64_t soma = 0;
        for (const auto& l : linhas) {
            if (l.compare(0, 3, "60A") != 0) continue;
            const auto c = CamposFiscais("60A", l);
            if (n(c, "data") != movimento) continue;
            escritos[TextoAparadoFiscal(c.at("totalizador"))] += n(c, "valor");
            soma += n(c, "valor");
        }
        // A rate the Z moved nothing on may be written with 0 or left out.
        for (auto it = escritos.begin(); it != escritos.end();)
            it = it->second == 0 && !esperados.count(it->first) ? escritos.erase(it) : std::next(it);
        for (auto it = esperados.begin(); it != esperados.end();)
            it = it->second == 0 && !escritos.count(it->first) ? esperados.erase(it) : std::next(it);
        EXPECT_EQ(escritos, esperados) << "60A against the Z";
        EXPECT_EQ(soma, n(m60, "venda_bruta")) << "60A adds up to 60M's gross sales";
    }
    EXPECT_GT(reducoes, 0u) << "no Z of the day in the journal";

    // 75: one per code of the day's items, as the first item printed it.
    struct SProduto {
        std::string descricao;
        int64_t aliquota = 0;
    };
    std::map<std::string, SProduto> produtos;
    for (const auto& d : jornal) {
        if (d.data != dia || d.tipo != "CF") continue;
        for (const auto& i : d.itens) {
            if (produtos.count(i.codigo)) continue;
            const std::string situacao = SituacaoSintegraJornal(i.aliquota);
            const bool taxa = situacao.size() == 4 && std::isdigit(static_cast<unsigned char>(situacao[0]));
            produtos[i.codigo] = {MaiusculasFiscal(TextoAparadoFiscal(i.descricao.substr(0, 53))),
                                  taxa ? std::stoll(situacao) : 0};
        }
    }
    std::map<std::string, std::string> esperados75, escritos75;
    for (const auto& [codigo, p] : produtos)
        esperados75[codigo] = p.descricao + " " + std::to_string(p.aliquota);
    for (const auto& l : linhas) {
        if (l.compare(0, 2, "75") != 0) continue;
        const auto c = CamposFiscais("75", l);
        EXPECT_EQ(n(c, "inicio"), dia);
        EXPECT_EQ(n(c, "fim"), dia);
        escritos75[TextoAparadoFiscal(c.at("codigo"))] =
            TextoAparadoFiscal(c.at("descricao")) + " " + std::to_string(n(c, "icms"));
    }
    EXPECT_EQ(escritos75, esperados75) << "75 against the journal's items";
}

// The printer's own MFD or TDM file (its lines, signature dropped or not)
// against its journal of the day `dia`: one E14 per coupon (CCF, COO, day,
// subtotal, closing discount and surcharge, total, cancelled while open or
// by a later cancellation document), its items (E15: number, code,
// quantity, unit price in cents cut, discount, surcharge, net value, rate,
// cancelled) and its payments (E21: form, amount, reversed with the coupon).
inline void ConfereFigurasArquivoMFD(const std::vector<std::string>& linhas,
                                     const std::vector<SDocumentoJornalFiscal>& jornal, int64_t dia) {
    std::set<int64_t> cancelados;
    for (const auto& d : jornal)
        if (d.tipo == "CC") cancelados.insert(d.cooCancelado);
    const auto t = [](int64_t v) { return std::to_string(v); };
    std::vector<std::string> esperados, escritos;
    for (const auto& d : jornal) {
        if (d.data != dia || d.tipo != "CF") continue;
        const bool cancelado = d.cancelado || cancelados.count(d.coo);
        int64_t subtotal = 0;
        for (const auto& i : d.itens)
            if (!i.cancelado) subtotal += i.Liquido();
        esperados.push_back("E14 " + t(d.ccf) + " " + t(d.coo) + " " + t(d.data) + " " + t(subtotal) + " " +
                            t(d.ajuste < 0 ? -d.ajuste : 0) + " " + t(d.ajuste > 0 ? d.ajuste : 0) + " " +
                            t(d.total) + " " + (cancelado ? "S" : "N"));
        for (const auto& i : d.itens)
            esperados.push_back("E15 " + t(d.coo) + " " + t(d.ccf) + " " + t(i.numero) + " " + i.codigo + " [" +
                                TextoAparadoFiscal(i.descricao.substr(0, 100)) + "] " + t(i.quantidade) + " " +
                                TextoAparadoFiscal(i.unidade.substr(0, 3)) + " " + t(i.preco / 10) + " " +
                                t(i.desconto) + " " + t(i.acrescimo) + " " + t(i.Liquido()) + " " +
                                TextoAparadoFiscal(i.aliquota.substr(0, 7)) + " " + (i.cancelado ? "S" : "N"));
        for (const auto& [forma, valor] : d.pagamentos)
            esperados.push_back("E21 " + t(d.coo) + " " + t(d.ccf) + " " + forma + " " + t(valor) + " " +
                                (cancelado ? "S" : "N"));
    }
    const auto num = [](const std::string& l, size_t p, size_t n) { return NumeroJornalFiscal(l.substr(p, n)); };
    for (const auto& l : linhas) {
        if (l.rfind("E14", 0) == 0 && l.size() >= 123) {
            if (num(l, 58, 8) != dia) continue;
            escritos.push_back("E14 " + t(num(l, 46, 6)) + " " + t(num(l, 52, 6)) + " " + t(num(l, 58, 8)) + " " +
                               t(num(l, 66, 14)) + " " + t(num(l, 80, 13)) + " " + t(num(l, 94, 13)) + " " +
                               t(num(l, 108, 14)) + " " + l.substr(122, 1));
        } else if (l.rfind("E15", 0) == 0 && l.size() >= 231) {
            escritos.push_back("E15 " + t(num(l, 46, 6)) + " " + t(num(l, 52, 6)) + " " + t(num(l, 58, 3)) + " " +
                               TextoAparadoFiscal(l.substr(61, 14)) + " [" + TextoAparadoFiscal(l.substr(75, 100)) +
                               "] " + t(num(l, 175, 7)) + " " + TextoAparadoFiscal(l.substr(182, 3)) + " " +
                               t(num(l, 185, 8)) + " " + t(num(l, 193, 8)) + " " + t(num(l, 201, 8)) + " " +
                               t(num(l, 209, 14)) + " " + TextoAparadoFiscal(l.substr(223, 7)) + " " +
                               l.substr(230, 1));
        } else if (l.rfind("E21", 0) == 0 && l.size() >= 93) {
            escritos.push_back("E21 " + t(num(l, 46, 6)) + " " + t(num(l, 52, 6)) + " " +
                               TextoAparadoFiscal(l.substr(64, 15)) + " " + t(num(l, 79, 13)) + " " + l.substr(92, 1));
        }
    }
    std::sort(esperados.begin(), esperados.end());
    std::sort(escritos.begin(), escritos.end());
    EXPECT_EQ(escritos, esperados) << "the printer's coupons, items and payments against its journal";
}
