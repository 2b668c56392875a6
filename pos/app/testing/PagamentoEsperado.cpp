/*
 * Works out how a test's coupons should have been paid and compares that with the printer's
 * journal, the central database, the till's own files and the export. The seed's forms and
 * conditions are read first; typed amounts, or a condition's shares, then become an
 * SPagamentoEsperado, which Confere and ConfereLocal hold against each source. Expected amounts
 * are in cents, while the stored records hold hundredths of a cent. Differences are gathered as
 * text, with a rule name and a COO for each, so an empty result means nothing differed.
 */
#include "pos/app/testing/PagamentoEsperado.h"

#include <soci/soci.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/dates/DMA.h"
#include "platform/win/ZtRoot.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/app/testing/CupomEsperado.h"
#include "pos/app/testing/DiaRoteiro.h"
#include "pos/app/testing/LinhasCSV.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/LinhaBase.h"

namespace pagamento_esperado {

using cupom_esperado::DataDMA;
using cupom_esperado::DiaMais;

namespace {

// Pads to three digits so that at least one stands before the comma: 5 becomes "005" and then
// "0,05", -5 gives "-0,05" and 123456 gives "1234,56". There is no thousands separator. The
// export's fields are compared with this very text, so its format cannot change alone.
std::string Centavos(int64_t v) {
    const std::string s = std::to_string(v < 0 ? -v : v);
    const std::string d = s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
    return (v < 0 ? "-" : "") + d.substr(0, d.size() - 2) + "," + d.substr(d.size() - 2);
}

// Takes spaces and carriage returns off the end, but only spaces off the start. A text of nothing
// but spaces comes back empty.
std::string Apara(std::string texto) {
    while (!texto.empty() && (texto.back() == ' ' || texto.back() == '\r')) texto.pop_back();
    size_t i = 0;
    while (i < texto.size() && texto[i] == ' ') ++i;
    return texto.substr(i);
}


// "dd/mm/yyyy" as the export writes a day: "dd/mm/yy".
std::string Curta(const std::string& dia) { return dia.size() == 10 ? dia.substr(0, 6) + dia.substr(8, 2) : dia; }

// A fixed text field of a record, up to its first NUL.
template <size_t N>
std::string Campo(const char (&texto)[N]) {
    // strnlen stops at N, so a field filled to its last byte, with no NUL in it, is read whole and
    // not past its end.
    return std::string(texto, ::strnlen(texto, N));
}

// The records of a coupon's central rows of `tabela`, in their order.
template <typename R>
std::vector<std::pair<R, std::vector<long long>>> Linhas(soci::session& s, const std::string& tabela,
                                                         const std::string& colunas, const std::string& empresa,
                                                         long long coo) {
    // Each pair holds a decoded record and the integer values of the extra columns. `colunas` is
    // pasted straight after registro in the SELECT, so it has to begin with a comma, as in ",
    // valor"; its first column is then index 1 of the row.
    std::vector<std::pair<R, std::vector<long long>>> r;
    soci::rowset<soci::row> linhas =
        (s.prepare << "SELECT registro" + colunas + " FROM " + tabela + " WHERE empresa = :e AND coo = :c ORDER BY ordem",
         soci::use(empresa), soci::use(coo));
    for (const soci::row& l : linhas) {
        R registro{};
        // A record that does not decode becomes an all-zero one but keeps its place, so the row
        // still counts and the rows after it stay lined up with the expected ones.
        if (!DeHex(ZtTextoBruto(l, 0), &registro, sizeof registro)) registro = R{};
        std::vector<long long> valores;
        for (size_t i = 1; i < l.size(); ++i) valores.push_back(ZtInteiro(l, i));
        r.emplace_back(registro, valores);
    }
    return r;
}

// The export of coupon `coo` ("<serial>-<COO>.txt" in the export folder), by
// lines of quoted fields.
std::vector<std::vector<std::string>> Exportacao(int coo) {
    // An empty text gives no lines, which Confere reports as a missing export.
    return LinhasCSV(cupom_esperado::TextoExportacao(coo));
}

// This text serves the comparison as well as the messages: two instalments are equal when their
// texts are. A new field of an instalment takes no part in that comparison until it is written
// here.
std::string Texto(const SParcelaEsperada& p) {
    return "forma " + std::to_string(p.forma) + " tipo " + std::to_string(p.tipo) + " " + Centavos(p.valor) +
           " recebido " + Centavos(p.recebido) + " em " + p.vencimento + " tef " + std::to_string(p.tef) +
           " crédito/débito " + std::to_string(p.creditoDebito);
}

// As with the instalments, this text decides whether two cheques match, so it has to show each
// field that matters.
std::string Texto(const SChequeEsperado& c) {
    return Centavos(c.valor) + " parcela " + std::to_string(c.parcela) + " em " + c.disponivel + " [banco " + c.banco +
           "|" + c.agencia + "|" + c.conta + "|série " + c.serie + "|" + c.numero + "|" + c.titular + "|CPF " + c.cpf +
           "|" + c.cidade + "|fone " + c.telefone + "]";
}

// A stored instalment and a stored cheque as the expectation states them.
SParcelaEsperada ParcelaGuardada(const REG_DPL_CX_CP& p) {
    // Records hold hundredths of a cent: 50,00 is stored as 500000 and comes out here as 5000. The
    // division drops any remainder without notice, which is why the check of the central rows
    // tests for one separately.
    SParcelaEsperada g;
    g.forma = p.iPonteiroFormaPgto;
    g.tipo = p.cTipoFormaPgto;
    g.valor = p.vValorParcela / 100;
    g.recebido = p.vValorRecebido / 100;
    g.vencimento = DataDMA(p.iDataVencimento);
    g.tef = p.cFormaPgtoTEF;
    g.creditoDebito = p.cCreditoDebito;
    return g;
}

// The text fields go through Campo because the record keeps them in arrays of fixed size. Amounts
// are cut to cents as in ParcelaGuardada.
SChequeEsperado ChequeGuardado(const REG_DPL_CX_CP_CHQ& c) {
    SChequeEsperado g;
    g.valor = c.vValorCheque / 100;
    g.parcela = c.iNrParcela;
    g.disponivel = DataDMA(c.iDataDisponivel);
    g.agencia = Campo(c.cAgencia);
    g.conta = Campo(c.cConta);
    g.numero = Campo(c.cNrCheque);
    g.titular = Campo(c.cTitular);
    g.banco = Campo(c.cCodBanco);
    g.serie = Campo(c.cSerie);
    g.cpf = Campo(c.cCNPJ_CPF);
    g.cidade = Campo(c.cCidade);
    g.telefone = Campo(c.cTelefone);
    return g;
}

// The raw records of one of the company's files at the till (record 0, the
// file's zero record, kept: the links between files count from it). A file
// the sending removed reads empty.
template <class R>
std::vector<R> RegistrosLocais(const std::string& empresa, uint16_t arquivo) {
    CZTAppInfo app;
    CVendaroDados().LeControle(&app.GetControle());
    std::ifstream e(app.GetNomeArquivo(arquivo, empresa), std::ios::binary);
    const std::string bruto((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    // Whole records only: a tail shorter than one is dropped, and a file that cannot be opened
    // gives no bytes and so an empty vector. An element's index is its record number, which is
    // what the pointers between the files hold.
    std::vector<R> r(bruto.size() / sizeof(R));
    // The bytes are laid over the structures as they are, so R must have exactly the layout the
    // file was written with.
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bruto.data(), r.size() * sizeof(R));
    return r;
}

// The till's own files while they hold the coupon (the sending removes the
// files whose records all reached the central database, and the central
// rows speak for them): its header, instalments and cheques against
// `esperado`, as the central ones are. How many records hold it.
template <class Viola>
int ConfereLocal(const std::string& empresa, int coo, const SPagamentoEsperado& esperado, const Viola& viola,
                  bool cancelado) {
    // The three files are tied by record numbers. With the coupon at record 3 and two instalments,
    // records 5 and 6, whose lPonteiroCupom is 3, the coupon's cheques are those whose
    // lPonteiroParcela is 5 or 6.
    const auto cupons = RegistrosLocais<REG_DPL_CX_CC>(empresa, ARQ_DPL_CX_CC);
    const auto parcelas = RegistrosLocais<REG_DPL_CX_CP>(empresa, ARQ_DPL_CX_CP);
    const auto cheques = RegistrosLocais<REG_DPL_CX_CP_CHQ>(empresa, ARQ_DPL_CX_CHQ);
    int achados = 0;
    // Starts at 1 to pass over the zero record. The loop goes on after a match, so each record
    // with this COO is checked and counted.
    for (size_t r = 1; r < cupons.size(); ++r) {
        const REG_DPL_CX_CC& c = cupons[r];
        if (c.lNumeroCupom != coo) continue;
        ++achados;
        // The expected cents are multiplied by 100 instead of dividing the stored amounts, so a
        // stray fraction of a cent counts as a difference too. A cancelled coupon skips this test
        // but not those on instalments and cheques below.
        if (!cancelado && (c.vValorTotal != esperado.total * 100 || c.vValorRecebido != esperado.recebido * 100 ||
                           c.iQtdParcelas != esperado.parcelas.size() || c.iPonteiroCondicoesPgto != esperado.condicao))
            viola("pagamento-local", coo,
                  "no arquivo do caixa total " + Centavos(c.vValorTotal / 100) + ", recebido " +
                      Centavos(c.vValorRecebido / 100) + ", " + std::to_string(c.iQtdParcelas) + " parcelas, condição " +
                      std::to_string(c.iPonteiroCondicoesPgto) + "; esperado " + Centavos(esperado.total) + ", " +
                      Centavos(esperado.recebido) + ", " + std::to_string(esperado.parcelas.size()) + ", " +
                      std::to_string(esperado.condicao));
        std::string guardadas, esperadas, guardados, esperados;
        // Record numbers of this coupon's instalments, collected first because a cheque points at
        // its instalment and not at the coupon.
        std::set<int32_t> suas;
        for (size_t i = 1; i < parcelas.size(); ++i) {
            if (parcelas[i].lPonteiroCupom != static_cast<int32_t>(r)) continue;
            suas.insert(static_cast<int32_t>(i));
            guardadas += Texto(ParcelaGuardada(parcelas[i])) + "; ";
        }
        for (const SParcelaEsperada& p : esperado.parcelas) esperadas += Texto(p) + "; ";
        // Both lists are joined in order before they are compared, so the same instalments in
        // another order, or one too many, are a difference.
        if (guardadas != esperadas)
            viola("pagamento-local", coo, "parcelas no arquivo do caixa " + guardadas + "esperadas " + esperadas);
        for (size_t k = 1; k < cheques.size(); ++k)
            if (suas.count(cheques[k].lPonteiroParcela)) guardados += Texto(ChequeGuardado(cheques[k])) + "; ";
        for (const SChequeEsperado& ch : esperado.cheques) esperados += Texto(ch) + "; ";
        if (guardados != esperados)
            viola("pagamento-local", coo, "cheques no arquivo do caixa " + guardados + "esperados " + esperados);
    }
    // Zero is not reported here because the callers judge it differently: Confere accepts it,
    // while ConferePagamentoLocal makes it a violation.
    return achados;
}

// The coupon's payments as stored and exported against `esperado`; the
// printer's against it too (`pagos`: its payment lines; `totalImpresso`:
// subtotal and the closing's adjustment). A coupon cancelled after its end
// (`cancelado`) is held to its stored instalments and cheques only.
template <class Viola>
void Confere(soci::session& s, const std::string& empresa, const SFormasSeed& formas, int coo,
             const std::vector<std::pair<std::string, int64_t>>& pagos, int64_t totalImpresso,
             const SPagamentoEsperado& esperado, const Viola& viola, bool cancelado = false) {
    // The printer: each instalment's received amount under its form's name, and the change.
    if (!cancelado) {
        std::vector<std::string> impresso, digitado;
        int64_t soma = 0;
        for (const auto& [forma, valor] : pagos) {
            impresso.push_back(forma + " " + Centavos(valor));
            soma += valor;
        }
        for (const SParcelaEsperada& p : esperado.parcelas) {
            const auto f = formas.porPonteiro.find(p.forma);
            // Uses recebido and not valor because the printer shows what was handed over: 50,00 in
            // cash for 42,30 is printed as 50,00. A form missing from the seed shows as "?".
            digitado.push_back((f == formas.porPonteiro.end() ? "?" : f->second.nome) + " " + Centavos(p.recebido));
        }
        // Sorting makes the order of the payment lines irrelevant, while two lines with the same
        // form and amount still have to be there twice on both sides.
        std::sort(impresso.begin(), impresso.end());
        std::sort(digitado.begin(), digitado.end());
        // The change is worked out on both sides, as the sum paid less the total. With 5000 paid
        // on a total of 4230 it is 770, and the expected received less the expected total must
        // give the same.
        if (impresso != digitado || totalImpresso != esperado.total || soma - totalImpresso != esperado.recebido - esperado.total) {
            std::string t, d;
            for (const auto& x : impresso) t += x + "; ";
            for (const auto& x : digitado) d += x + "; ";
            viola("pagamento-impresso", coo,
                  "impresso " + t + "total " + Centavos(totalImpresso) + ", troco " + Centavos(soma - totalImpresso) +
                      "; esperado " + d + "total " + Centavos(esperado.total) + ", troco " +
                      Centavos(esperado.recebido - esperado.total));
        }
    }
    const long long cooBase = coo;
    // The stored coupon and its payment condition.
    if (!cancelado) {
        std::string registro;
        // With an indicator a NULL registro can be told apart; without one SOCI throws when it
        // fetches a NULL.
        soci::indicator ind = soci::i_ok;
        s << "SELECT registro FROM cupom WHERE empresa = :e AND coo = :c", soci::use(empresa), soci::use(cooBase),
            soci::into(registro, ind);
        REG_DPL_CX_CC cupom{};
        // No row, a NULL record and one that does not decode count as the same failure. The
        // amounts are looked at only when the record was decoded.
        if (!s.got_data() || ind != soci::i_ok || !DeHex(registro, &cupom, sizeof cupom)) {
            viola("pagamento-guardado", coo, "cupom não guardado na base central");
        } else if (cupom.vValorTotal != esperado.total * 100 || cupom.vValorRecebido != esperado.recebido * 100 ||
                   cupom.iQtdParcelas != esperado.parcelas.size()) {
            viola("pagamento-guardado", coo,
                  "guardado total " + Centavos(cupom.vValorTotal / 100) + ", recebido " +
                      Centavos(cupom.vValorRecebido / 100) + ", " + std::to_string(cupom.iQtdParcelas) +
                      " parcelas; esperado " + Centavos(esperado.total) + ", " + Centavos(esperado.recebido) + ", " +
                      std::to_string(esperado.parcelas.size()));
        }
        // The condition has a rule name of its own, so a coupon can be reported for its amounts
        // and for its condition. Without a row, or with a NULL record, there is no condition to
        // compare.
        if (s.got_data() && ind == soci::i_ok && cupom.iPonteiroCondicoesPgto != esperado.condicao)
            viola("condicao-pagamento", coo,
                  "guardada a condição " + std::to_string(cupom.iPonteiroCondicoesPgto) + ", esperada " +
                      std::to_string(esperado.condicao) + " (" + std::to_string(esperado.parcelas.size()) +
                      " parcelas)");
    }
    // The instalments: their records and the rows' columns.
    {
        // These columns repeat values of the record and are compared with it undivided: valor is
        // in hundredths of a cent, like vValorParcela.
        const auto linhas = Linhas<REG_DPL_CX_CP>(s, "cupom_parcela", ", forma_pgto, valor, vencimento", empresa, cooBase);
        std::string guardadas, esperadas;
        // A wrong number of rows settles the result here, before any row is compared; this is what
        // catches a missing instalment, which the loop over the stored rows would not notice.
        bool igual = linhas.size() == esperado.parcelas.size();
        for (size_t i = 0; i < linhas.size(); ++i) {
            const REG_DPL_CX_CP& p = linhas[i].first;
            const std::vector<long long>& colunas = linhas[i].second;
            const SParcelaEsperada g = ParcelaGuardada(p);
            const bool colunasIguais = colunas.size() == 3 && colunas[0] == p.iPonteiroFormaPgto &&
                                       colunas[1] == p.vValorParcela && colunas[2] == p.iDataVencimento;
            // Text is gathered for each row even after a mismatch, so the message shows the whole
            // stored list beside the expected one.
            guardadas += Texto(g) + (colunasIguais ? "" : " (colunas diferentes do registro)") + "; ";
            // The remainder tests catch what the division hides: a stored 500050 reads as 50,00
            // but is half a cent more. The bound on i stands before the access to the expected
            // instalment because there may be more rows than expected ones.
            igual = igual && colunasIguais && p.vValorParcela % 100 == 0 && p.vValorRecebido % 100 == 0 &&
                    i < esperado.parcelas.size() && Texto(g) == Texto(esperado.parcelas[i]);
        }
        for (const SParcelaEsperada& p : esperado.parcelas) esperadas += Texto(p) + "; ";
        if (!igual) viola("parcela-guardada", coo, "guardadas " + guardadas + "esperadas " + esperadas);
    }
    // The cheques.
    {
        const auto linhas = Linhas<REG_DPL_CX_CP_CHQ>(s, "cupom_cheque", ", valor", empresa, cooBase);
        std::string guardados, esperados;
        // The cheques follow the instalments' pattern: the count first, then each row against its
        // own column, the remainder and the expected text at the same position. A coupon paid
        // without cheques passes only when no row is found.
        bool igual = linhas.size() == esperado.cheques.size();
        for (size_t i = 0; i < linhas.size(); ++i) {
            const REG_DPL_CX_CP_CHQ& c = linhas[i].first;
            const SChequeEsperado g = ChequeGuardado(c);
            const bool colunaIgual = linhas[i].second.size() == 1 && linhas[i].second[0] == c.vValorCheque;
            guardados += Texto(g) + (colunaIgual ? "" : " (coluna diferente do registro)") + "; ";
            igual = igual && colunaIgual && c.vValorCheque % 100 == 0 && i < esperado.cheques.size() &&
                    Texto(g) == Texto(esperado.cheques[i]);
        }
        for (const SChequeEsperado& c : esperado.cheques) esperados += Texto(c) + "; ";
        if (!igual) viola("cheque-guardado", coo, "guardados " + guardados + "esperados " + esperados);
    }
    // The returned count is not used: the till may no longer hold a coupon that was sent, and the
    // central rows checked above then answer for it.
    ConfereLocal(empresa, coo, esperado, viola, cancelado);
    // The export: the header's total (field 9) and received (13) and its
    // instalments' count (19); the instalment lines, the last ones: number,
    // due day, value, received and the form's printed text. The header's
    // condition (its code in fields 17 and 18).
    if (!cancelado) {
        const auto linhas = Exportacao(coo);
        // The header is taken with front() below, which needs at least one line, so the check ends
        // here once the missing export is reported.
        if (linhas.empty()) {
            viola("pagamento-exportado", coo, "sem arquivo exportado");
            return;
        }
        const auto& cabeca = linhas.front();
        // Fields are counted from 0. One beyond the end of a line reads as "?" instead of being
        // accessed, so a short line ends up as a difference in the text.
        const auto campo = [](const std::vector<std::string>& l, size_t n) { return n < l.size() ? l[n] : "?"; };
        const std::string cabecaLida =
            campo(cabeca, 9) + " " + campo(cabeca, 13) + " " + campo(cabeca, 19);
        const std::string cabecaEsperada = Centavos(esperado.total) + " " + Centavos(esperado.recebido) + " " +
                                           std::to_string(esperado.parcelas.size());
        std::string lidas, esperadas;
        const size_t n = esperado.parcelas.size();
        for (size_t i = linhas.size() > n ? linhas.size() - n : 1; i < linhas.size(); ++i)
            lidas += campo(linhas[i], 0) + " " + campo(linhas[i], 1) + " " + campo(linhas[i], 2) + " " +
                     campo(linhas[i], 3) + " " + campo(linhas[i], 4) + "; ";
        for (size_t i = 0; i < n; ++i) {
            const SParcelaEsperada& p = esperado.parcelas[i];
            const auto f = formas.porPonteiro.find(p.forma);
            // Instalments are numbered from 1 and the day has a two-digit year: 14/06/2026 is
            // expected as 14/06/26. The form appears by its `texto` here, whereas the printer's
            // check uses its `nome`.
            esperadas += std::to_string(i + 1) + " " + Curta(p.vencimento) + " " + Centavos(p.valor) + " " +
                         Centavos(p.recebido) + " " + (f == formas.porPonteiro.end() ? "?" : f->second.texto) + "; ";
        }
        if (cabecaLida != cabecaEsperada || lidas != esperadas)
            viola("pagamento-exportado", coo,
                  "exportado " + cabecaLida + "; " + lidas + "esperado " + cabecaEsperada + "; " + esperadas);
        // The expectation holds the condition's pointer while the export carries its code, hence
        // the look-up.
        const auto codigo = formas.codigoCondicao.find(esperado.condicao);
        const std::string condicao = codigo == formas.codigoCondicao.end() ? "?" : codigo->second;
        if (campo(cabeca, 17) != condicao || campo(cabeca, 18) != condicao)
            viola("condicao-pagamento", coo,
                  "exportada " + campo(cabeca, 17) + " " + campo(cabeca, 18) + ", esperada " + condicao);
    }
}

// The printer's payment lines of a coupon (form, cents) and its total
// (its subtotal, which has the closing's adjustment in it already).
void PagosImpressos(const SDocumentoJornal& doc, std::vector<std::pair<std::string, int64_t>>* pagos,
                    int64_t* totalImpresso) {
    // Adds to `pagos` without clearing it, so the caller passes an empty list. Both results are in
    // cents, as the printer's lines have them.
    std::istringstream e(doc.texto);
    for (std::string linha; std::getline(e, linha);) {
        // Cutting the leading '=' leaves the line's letter in f[0] and its values from f[1] on.
        // The length test keeps substr(1) away from an empty line, where it would throw.
        const auto f = Divide(linha.size() > 1 ? linha.substr(1) : std::string(), '\x1f');
        // A payment line with the fields P, "Dinheiro  " and 5000 adds the pair "Dinheiro", 5000.
        // The name is trimmed because it is compared with the seed's. A line with fewer than three
        // fields is passed over.
        if (linha.rfind("=P\x1f", 0) == 0 && f.size() > 2) pagos->emplace_back(Apara(f[1]), std::atoll(f[2].c_str()));
        // A later total line replaces an earlier one. With no such line the caller's value stays,
        // which is 0 in both callers.
        if (linha.rfind("=T\x1f", 0) == 0 && f.size() > 1) *totalImpresso = std::atoll(f[1].c_str());
    }
}

// The COOs a later cancellation document of the journal names.
std::set<int> CanceladosDepois(const std::vector<SDocumentoJornal>& documentos) {
    std::set<int> cancelados;
    for (const SDocumentoJornal& doc : documentos) {
        // The newline in the pattern ties it to the start of a line. The pattern is four
        // characters long, so c + 4 is where the number begins, and atoi stops at the first
        // character that is not a digit.
        const size_t c = doc.tipo == "CC" ? doc.texto.find("\n=C\x1f") : std::string::npos;
        if (c != std::string::npos) cancelados.insert(std::atoi(doc.texto.c_str() + c + 4));
    }
    return cancelados;
}

// One instalment of a payment condition as the seed defines it: its share
// of the total (hundredths of a percent) and its days after the coupon's day.
struct SItemCondicao {
    int64_t parte = 0;
    int dias = 0;
};

// Finds the condition by its code and reads its instalments in `ordem`, so a position in `itens`
// is the instalment's place in the plan. Rows are appended, so `itens` must come in empty, and
// `erro` must not be null. A failed query and a condition without rows both return false, each
// with its own text.
bool LeCondicaoSeed(soci::session& s, const std::string& empresa, const std::string& codigo,
                    std::vector<SItemCondicao>* itens, std::string* erro) {
    try {
        soci::rowset<soci::row> linhas =
            (s.prepare << "SELECT i.valor0, i.valor2 FROM cond_pgto_item i JOIN cond_pgto c ON c.empresa = i.empresa "
                          "AND c.ponteiro = i.cond_pgto WHERE i.empresa = :e AND c.codigo = :c ORDER BY i.ordem",
             soci::use(empresa), soci::use(codigo));
        for (const soci::row& l : linhas) itens->push_back({ZtInteiro(l, 0), static_cast<int>(ZtInteiro(l, 1))});
    } catch (const std::exception& ex) {
        *erro = "condição " + codigo + ": " + ex.what();
        return false;
    }
    if (itens->empty()) *erro = "condição " + codigo + " sem parcelas na semente";
    return !itens->empty();
}

// `aPagar` cents split as the condition's shares say: each instalment but
// the last its share rounded to the cent (half up; shares that are all
// 100 % / n are exact n-ths), the last what is left.
std::vector<int64_t> DivideNaCondicao(int64_t aPagar, const std::vector<SItemCondicao>& itens) {
    // Amounts are taken as not negative, which the half-up rounding relies on. With a single item
    // neither loop runs and that instalment gets the whole amount.
    const auto n = static_cast<int64_t>(itens.size());
    bool iguais = true;
    // The last share is left out of the test because it carries the remainder of the division:
    // three equal parts are 3333, 3333 and 3334, and 10000 / 3 is 3333.
    for (size_t i = 0; i + 1 < itens.size(); ++i) iguais = iguais && itens[i].parte == 10000 / n;
    std::vector<int64_t> valores;
    int64_t soma = 0;
    for (size_t i = 0; i + 1 < itens.size(); ++i) {
        // Adding half the divisor before the integer division rounds half up. Equal parts avoid
        // the truncated share: 100000 cents in three gives (200000 + 3) / 6 = 33333, whereas a
        // share of 3333 would give 33330.
        const int64_t v = iguais ? (2 * aPagar + n) / (2 * n) : (aPagar * itens[i].parte * 2 + 10000) / 20000;
        valores.push_back(v);
        soma += v;
    }
    // Taking the rest makes the instalments add up to aPagar to the cent: 100000 in three equal
    // parts ends with 33334.
    valores.push_back(aPagar - soma);
    return valores;
}

}  // namespace

// What is typed at the short closing, by step: 'd' is cash, 'c' cheque, 'r' the first card and 's'
// a discount, with -1 for whatever is left to pay. Entries with the same step belong to its
// coupons in turn, so the first "meia-noite" coupon is paid by card and the second in cash. The
// table is static because ConferePagamentosDigitados keeps pointers into it.
const std::vector<SFechamentoDigitado>& FechamentosResumidos() {
    static const std::vector<SFechamentoDigitado> fechamentos = {
        {"cupom-1", {{'d', 5000}}},                 // 50,00 in cash, with change
        {"cupom-2", {{'s', 45}, {'r', -1}}},         // 0,45 off, the rest by the first card
        {"cancela-ultimo", {{'d', -1}}},
        {"cartao-recusado", {{'r', -1}}},
        {"gravacao-recusada", {{'d', -1}}},
        {"cheque-resumido", {{'c', 1000}, {'d', 500}}},   // 10,00 by cheque, 5,00 in cash
        {"meia-noite", {{'r', -1}}},
        {"meia-noite", {{'d', -1}}},
    };
    return fechamentos;
}

// Fills `formas` by appending to its lists, so it should come in empty. After a failure it may be
// partly filled and is not to be used. Here `erro` may be null.
bool LeFormasSeed(CBaseCentral& base, const std::string& empresa, SFormasSeed* formas, std::string* erro) {
    try {
        soci::session& s = base.Sessao();
        soci::rowset<soci::row> linhas =
            (s.prepare << "SELECT ponteiro, nome, texto, tipo, tef FROM forma_pgto WHERE empresa = :e", soci::use(empresa));
        for (const soci::row& l : linhas) {
            SFormaSeed f;
            f.ponteiro = static_cast<int>(ZtInteiro(l, 0));
            f.nome = ZtTexto(l, 1);
            f.texto = ZtTexto(l, 2);
            f.tipo = static_cast<int>(ZtInteiro(l, 3));
            f.tef = static_cast<int>(ZtInteiro(l, 4));
            formas->porPonteiro[f.ponteiro] = f;
        }
        soci::rowset<soci::row> condicoes =
            (s.prepare << "SELECT ponteiro, codigo FROM cond_pgto WHERE empresa = :e", soci::use(empresa));
        for (const soci::row& l : condicoes) formas->codigoCondicao[static_cast<int>(ZtInteiro(l, 0))] = ZtTexto(l, 1);
        // Zero to begin with, so that a company without a row in fechamento_resumido leaves them
        // at 0; for dinheiro below, that makes the final test fail.
        long long uma = 0, duas = 0, tres = 0, quatro = 0, cinco = 0;
        s << "SELECT cond_uma, cond_duas, cond_tres, cond_quatro, cond_cinco FROM fechamento_resumido WHERE empresa = :e",
            soci::use(empresa), soci::into(uma), soci::into(duas), soci::into(tres), soci::into(quatro),
            soci::into(cinco);
        // Position 0 is the condition for one instalment and position 4 the one for five;
        // EsperadoResumido relies on this order when it picks by count.
        for (long long c : {uma, duas, tres, quatro, cinco}) formas->condicoesResumido.push_back(static_cast<int>(c));
        long long dinheiro = 0, cheque = 0, ticket = 0, vale = 0, cartao = 0;
        s << "SELECT fpgto_dinheiro, fpgto_cheque, fpgto_ticket, fpgto_vale FROM fechamento_resumido WHERE empresa = :e",
            soci::use(empresa), soci::into(dinheiro), soci::into(cheque), soci::into(ticket), soci::into(vale);
        soci::rowset<soci::row> cartoes =
            (s.prepare << "SELECT forma_pgto FROM fechamento_resumido_cartao WHERE empresa = :e ORDER BY ordem",
             soci::use(empresa));
        for (const soci::row& l : cartoes) formas->cartoes.push_back(static_cast<int>(ZtInteiro(l, 0)));
        // The cards come in `ordem`, and the front one is what the letter 'r' stands for in the
        // typed closings.
        if (!formas->cartoes.empty()) cartao = formas->cartoes.front();
        formas->dinheiro = static_cast<int>(dinheiro);
        formas->cheque = static_cast<int>(cheque);
        formas->ticket = static_cast<int>(ticket);
        formas->vale = static_cast<int>(vale);
        formas->primeiroCartao = static_cast<int>(cartao);
    } catch (const std::exception& e) {
        if (erro) *erro = e.what();
        return false;
    }
    // Only cash, a first card and at least one form are required. Cheque, ticket and vale may be 0
    // without an error here.
    if (formas->porPonteiro.empty() || formas->dinheiro == 0 || formas->primeiroCartao == 0) {
        if (erro) *erro = "formas de pagamento da empresa " + empresa + " incompletas na semente";
        return false;
    }
    return true;
}

// Turns typed amounts into instalments, cheques, total and change. For 2000 to pay, with 45 off
// and the rest by card, the card takes 2000 - 45 = 1955, and both total and received come to 1955.
// Returns false, leaving `esperado` untouched, when the amounts cannot close the coupon.
bool EsperadoResumido(const SFormasSeed& formas, const std::vector<SDigitadoResumido>& digitados, int64_t aPagar,
                      const std::string& dia, SPagamentoEsperado* esperado, std::string* erro) {
    // The amount of each kind, typed in order; "what is left" is the total less what was typed before.
    static constexpr char kOrdem[] = {'d', 'c', 'r', 't', 'v', 's'};
    std::map<char, int64_t> porTipo;
    int64_t typed = 0;
    for (const SDigitadoResumido& d : digitados) {
        const int64_t v = d.centavos >= 0 ? d.centavos : aPagar - typed;
        // Typing a kind again replaces its amount: only the difference is added, so 500 and then
        // 800 in cash count as 800. A kind not seen before starts at 0 through operator[].
        typed += v - porTipo[d.tipo];
        porTipo[d.tipo] = v;
    }
    const int64_t desconto = porTipo['s'];
    const int64_t troco = typed - aPagar;
    // Change can only come out of the cash. Paying 3000 by card for 2000 leaves 1000 of change
    // with no cash to give it from and is refused, as is a sum below aPagar.
    if (troco < 0 || troco > porTipo['d']) {
        if (erro) *erro = "digitado " + Centavos(typed) + " para " + Centavos(aPagar);
        return false;
    }
    *esperado = {};
    // Instalments follow kOrdem and not the order of typing. In "cheque-resumido" the cheque is
    // typed first, yet the cash becomes instalment 1 and the cheque instalment 2. The discount and
    // kinds without an amount make no instalment.
    for (char tipo : kOrdem) {
        if (tipo == 's' || porTipo[tipo] <= 0) continue;
        const int forma = tipo == 'd'   ? formas.dinheiro
                          : tipo == 'c' ? formas.cheque
                          : tipo == 'r' ? formas.primeiroCartao
                          : tipo == 't' ? formas.ticket
                                        : formas.vale;
        const auto f = formas.porPonteiro.find(forma);
        SParcelaEsperada p;
        p.forma = forma;
        // Cash and cheque by their kind; the others as their form says.
        p.tipo = tipo == 'd' ? 1 : tipo == 'c' ? 2 : tipo == 'r' && f != formas.porPonteiro.end() ? f->second.tipo : 0;
        p.recebido = porTipo[tipo];
        // Cash is worth what it settles and not what was handed over: 5000 received for 4230 gives
        // a valor of 4230 and a recebido of 5000.
        p.valor = tipo == 'd' ? porTipo[tipo] - troco : porTipo[tipo];
        p.vencimento = dia;
        // A card: its form's TEF use; its administrator's dialog asked, credit kept.
        if (tipo == 'r' && f != formas.porPonteiro.end()) {
            p.tef = f->second.tef;
            p.creditoDebito = 1;
        }
        esperado->parcelas.push_back(p);
        if (tipo == 'c') {
            SChequeEsperado c;
            c.valor = porTipo[tipo];
            // The instalment has just been added, so the list's size is its number counted from 1.
            c.parcela = static_cast<int>(esperado->parcelas.size());
            c.disponivel = dia;
            esperado->cheques.push_back(c);
        }
    }
    esperado->total = aPagar - desconto;
    // A discount was counted in `typed` like a payment and has to come out again. The received
    // amount less the total is then exactly the change.
    esperado->recebido = typed - desconto;
    const size_t n = esperado->parcelas.size();
    // The condition follows from the number of instalments: two of them take condicoesResumido[1].
    // None at all, or more than the list provides for, gives 0.
    esperado->condicao = n >= 1 && n <= formas.condicoesResumido.size() ? formas.condicoesResumido[n - 1] : 0;
    return true;
}

// Checks one coupon that should be paid and still valid, against an expectation the caller has
// built.
std::string ConferePagamento(CBaseCentral& base, const std::string& empresa, const SFormasSeed& formas,
                             const std::vector<SDocumentoJornal>& documentos, const SDocumentoJornal& cupom,
                             const SPagamentoEsperado& esperado) {
    std::string v;
    const auto viola = [&v](const std::string& regra, int coo, const std::string& texto) {
        v += regra + ": COO " + std::to_string(coo) + ": " + texto + "\n";
    };
    soci::session& s = base.Sessao();
    const long long coo = cupom.coo;
    std::string registro;
    soci::indicator ind = soci::i_ok;
    s << "SELECT registro FROM cupom WHERE empresa = :e AND coo = :c", soci::use(empresa), soci::use(coo),
        soci::into(registro, ind);
    REG_DPL_CX_CC central{};
    // The status is read only from a record that was found and decoded; otherwise `central` is all
    // zeros and says nothing about the coupon.
    const bool guardado = s.got_data() && ind == soci::i_ok && DeHex(registro, &central, sizeof central);
    // A violation here does not end the check: Confere still runs below and adds its own findings,
    // with the coupon taken as not cancelled.
    if (cupom.tipo != "CF" || cupom.texto.find("\n=P\x1f") == std::string::npos ||
        cupom.texto.find("\n=X\x1f") != std::string::npos || CanceladosDepois(documentos).count(cupom.coo) ||
        (guardado && central.cStatus == 1))
        viola("cupom-pago", cupom.coo,
              "impresso " + cupom.tipo + (cupom.texto.find("\n=P\x1f") == std::string::npos ? " sem pagamento" : "") +
                  (cupom.texto.find("\n=X\x1f") != std::string::npos ? " cancelado aberto" : "") +
                  (CanceladosDepois(documentos).count(cupom.coo) ? " cancelado depois" : "") +
                  (guardado && central.cStatus == 1 ? ", guardado cancelado" : ""));
    std::vector<std::pair<std::string, int64_t>> pagos;
    int64_t totalImpresso = 0;
    PagosImpressos(cupom, &pagos, &totalImpresso);
    Confere(s, empresa, formas, cupom.coo, pagos, totalImpresso, esperado, viola);
    return v;
}

// Looks at the till's files alone, with no database session, so it also suits a coupon that has
// not been sent yet. Here the coupon has to be present, hence the line added when no record holds
// it.
std::string ConferePagamentoLocal(const std::string& empresa, int coo, const SPagamentoEsperado& esperado) {
    std::string d;
    const int achados = ConfereLocal(
        empresa, coo, esperado,
        [&d](const std::string& regra, int n, const std::string& texto) {
            d += regra + ": COO " + std::to_string(n) + ": " + texto + "\n";
        },
        false);
    if (achados == 0) d += "pagamento-local: COO " + std::to_string(coo) + ": ausente do arquivo do caixa\n";
    return d;
}

// Walks the journal, finds for each paid coupon the step it was typed in and its place within that
// step, builds the expectation from the seed and hands it to Confere. A coupon whose expectation
// cannot be built is reported and skipped, and the walk goes on with the next.
std::string ConferePagamentosDigitados(CBaseCentral& base, const std::string& empresa,
                                       const cupom_esperado::SCadastroDemo& cadastro, const std::string& marca,
                                       const std::vector<SDocumentoJornal>& documentos,
                                       const std::vector<cupom_esperado::SInicioFase>& inicios) {
    std::string v;
    const auto viola = [&v](const std::string& regra, int coo, const std::string& texto) {
        v += regra + ": COO " + std::to_string(coo) + ": " + texto + "\n";
    };
    SFormasSeed formas;
    std::string erro;
    if (!LeFormasSeed(base, empresa, &formas, &erro)) return "formas-semente: " + erro + "\n";
    // Steps of the two tables share one map and keep their order within it. It holds pointers, so
    // the tables have to outlive this call.
    std::map<std::string, std::vector<const cupom_esperado::SCupomDigitado*>> itensPorPasso;
    for (const auto* tabela : {&cupom_esperado::CuponsDoDia(), &cupom_esperado::CuponsDoSoak()})
        for (const auto& c : *tabela) itensPorPasso[c.passo].push_back(&c);
    std::map<std::string, std::vector<const SFechamentoDigitado*>> pagosPorPasso;
    for (const SFechamentoDigitado& f : FechamentosResumidos()) pagosPorPasso[f.passo].push_back(&f);

    const std::set<int> canceladosDepois = CanceladosDepois(documentos);
    std::map<size_t, int> abertosNaFase;
    soci::session& s = base.Sessao();
    for (size_t n = 0; n < documentos.size(); ++n) {
        const SDocumentoJornal& doc = documentos[n];
        if (doc.tipo != "CF") continue;
        // inicios.size() stands for no phase found. The loop keeps the last start below the
        // coupon's COO, so `inicios` must be in rising order: with starts at 10, 20 and 30, coupon
        // 25 falls in the second phase.
        size_t fase = inicios.size();
        for (size_t i = 0; i < inicios.size(); ++i)
            if (inicios[i].coo < doc.coo) fase = i;
        if (fase == inicios.size()) continue;   // the items' check names it
        // Counted before the cancelled coupons are skipped, because they take a place in the typed
        // lists as well. If the first coupon of a phase is cancelled while open, the next one
        // still has place 1 and gets the second entry.
        const size_t ordem = static_cast<size_t>(abertosNaFase[fase]++);
        // Cancelled before its end: never paid. Cancelled after it: its
        // stored instalments and cheques are still what was typed.
        if (doc.texto.find("\n=T\x1f") == std::string::npos || doc.texto.find("\n=P\x1f") == std::string::npos ||
            doc.texto.find("\n=X\x1f") != std::string::npos)
            continue;
        const bool cancelado = canceladosDepois.count(doc.coo) > 0;
        const std::string passo = inicios[fase].fase;
        const auto itens = itensPorPasso.find(passo);
        // The place in the phase has to exist in the typed items, since itens->second[ordem] is
        // read further down.
        if (itens == itensPorPasso.end() || ordem >= itens->second.size()) continue;   // named by the items' check
        // The printer's payment lines and its total (subtotal and the closing's adjustment).
        std::vector<std::pair<std::string, int64_t>> pagos;
        int64_t totalImpresso = 0;
        PagosImpressos(doc, &pagos, &totalImpresso);
        // The day the soak set for the run that opened it.
        const std::string diaCupom = inicios[fase].dia;
        // DiaMais is given this day further down, so a phase whose day is not eight characters
        // long is reported before any due day is worked out.
        if (diaCupom.size() != 8) {
            viola("pagamento-impresso", doc.coo, "fase " + inicios[fase].fase + " sem o dia do soak");
            continue;
        }
        // What its items come to, net of their own discounts, worked out from the seed.
        std::string erroItens;
        const auto esperados = cupom_esperado::ItensEsperados(cadastro, itens->second[ordem]->itens,
                                                              cupom_esperado::ImpressaoMarca(marca), &erroItens);
        // Cancelled items add nothing. An item of 1000 with 50 off and 20 added counts as 970. A
        // discount typed at the closing is not in this sum; EsperadoResumido takes it off.
        int64_t aPagar = 0;
        for (const auto& i : esperados)
            if (!i.cancelado) aPagar += i.bruto - i.desconto + i.acrescimo;
        // The sum above means nothing if an item could not be found, so it is dropped before any
        // payment is derived from it.
        if (!erroItens.empty()) {
            viola("pagamento-impresso", doc.coo, "itens sem cadastro: " + erroItens);
            continue;
        }
        SPagamentoEsperado esperado;
        if (passo == "cupom-3" || passo == "parcelas-troco") {
            // Cupom 3: the pre-sale's condition C2, the first instalment by
            // the cheque typed on the panel, the second on the ticket. The
            // plan with change: C3, the first in cash with 10,00 received,
            // the others on the ticket. Values and due days the condition's
            // in the seed.
            const bool cupom3 = passo == "cupom-3";
            std::vector<SItemCondicao> condicao;
            std::string erroCondicao;
            // The count has to be exact because the instalments are picked by fixed index below,
            // up to [1] for C2 and [2] for C3.
            if (!LeCondicaoSeed(s, empresa, cupom3 ? "C2" : "C3", &condicao, &erroCondicao) ||
                condicao.size() != (cupom3 ? 2u : 3u)) {
                // An empty erroCondicao means the condition was read but has another number of
                // instalments; otherwise the reader's own text is passed on.
                viola("pagamento-impresso", doc.coo, erroCondicao.empty() ? "condição da semente com outras parcelas" : erroCondicao);
                continue;
            }
            // Sharing the amount here, from the seed, and not from anything the program stored
            // keeps the expectation independent of the results it is compared with.
            const std::vector<int64_t> valores = DivideNaCondicao(aPagar, condicao);
            const int tipoTicket = formas.porPonteiro[formas.ticket].tipo;
            esperado.total = aPagar;
            // The seed's map goes from pointer to code, so the pointer is found by searching for
            // the code. If none matches, the condition keeps its default.
            for (const auto& [ponteiro, codigo] : formas.codigoCondicao)
                if (codigo == (cupom3 ? "C2" : "C3")) esperado.condicao = ponteiro;
            if (cupom3) {
                esperado.parcelas = {{formas.cheque, 2, valores[0], valores[0], DiaMais(diaCupom, condicao[0].dias)},
                                     {formas.ticket, tipoTicket, valores[1], valores[1], DiaMais(diaCupom, condicao[1].dias)}};
                namespace d = dia_roteiro;
                // The cheque belongs to instalment 1 and is available on the coupon's own day,
                // with no days added, even if the instalment falls due later.
                esperado.cheques = {{valores[0], 1, DiaMais(diaCupom, 0), d::kChequeAgencia, d::kChequeConta,
                                     d::kChequeNumero, d::kChequeTitular, d::kChequeBanco, d::kChequeSerie,
                                     d::kChequeCPF, d::kChequeCidade, d::kChequeTelefone}};
                esperado.recebido = aPagar;
            } else {
                // The 1000 cents are what is handed over for the first instalment; its valor stays
                // the condition's share. The ticket instalments are received at exactly their
                // value.
                esperado.parcelas = {{formas.dinheiro, 1, valores[0], 1000, DiaMais(diaCupom, condicao[0].dias)},
                                     {formas.ticket, tipoTicket, valores[1], valores[1], DiaMais(diaCupom, condicao[1].dias)},
                                     {formas.ticket, tipoTicket, valores[2], valores[2], DiaMais(diaCupom, condicao[2].dias)}};
                // The first instalment's share gives way to the 1000 received for it. With 2400 in
                // three parts of 800, received is 2600 and the change 200.
                esperado.recebido = aPagar - valores[0] + 1000;
            }
        } else {
            const auto pagosDoPasso = pagosPorPasso.find(passo);
            // A step with no typed payments, or with more coupons than entries, cannot be judged
            // and is reported as such.
            if (pagosDoPasso == pagosPorPasso.end() || ordem >= pagosDoPasso->second.size()) {
                viola("pagamento-impresso", doc.coo, "cupom " + std::to_string(ordem + 1) + " de " + passo +
                                                         ", que não digita tantos pagamentos");
                continue;
            }
            std::string erroPago;
            if (!EsperadoResumido(formas, pagosDoPasso->second[ordem]->pagamentos, aPagar, DiaMais(diaCupom, 0),
                                  &esperado, &erroPago)) {
                viola("pagamento-impresso", doc.coo, erroPago);
                continue;
            }
        }
        // Passing `cancelado` limits the check of a coupon cancelled after its end to its stored
        // instalments and cheques.
        Confere(s, empresa, formas, doc.coo, pagos, totalImpresso, esperado, viola, cancelado);
    }
    return v;
}

}  // namespace pagamento_esperado
