/*
 * Checks a finished day at the till by comparing what the printer recorded with what the local
 * files, the exported texts, the card ledger and the central database hold. The printer's state
 * and journal are read first and are the reference: without them nothing else can be compared.
 * From the journal come two shared indexes, the fiscal coupons by COO and the coupons cancelled
 * after they ended, and the later checks look their coupons up there. Differences are appended as
 * a rule name and a text to one list and do not stop the run, so one pass can report several. The
 * ledger, central and export checks run only when the options ask for them.
 */
#include "pos/app/testing/VerificaDia.h"

#include <soci/soci.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "contracts/local/RegistrosDPL.h"
#include "foundation/dates/DMA.h"
#include "platform/win/ZtRoot.h"
#include "pos/app/testing/JornalImpressoraTeste.h"
#include "pos/app/testing/LinhasCSV.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/centraldb/BaseCentral.h"

namespace {

// Separates the fields inside a state line and inside the journal's "=" lines; the "@DOC" heads
// are split on spaces instead.
constexpr char kSeparador = '\x1f';

// A file that is absent or can't be opened gives an empty string, the same as an empty file, so
// callers test for emptiness and not for an error.
std::string Le(const std::string& caminho) {
    std::ifstream e(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
}

// A field past the end of the line counts as 0, and so does text that isn't a number. Callers can
// read optional trailing fields without checking the size, but can't tell a missing field from a
// stored zero.
int64_t Numero(const std::vector<std::string>& campos, size_t i) {
    return i < campos.size() ? std::atoll(campos[i].c_str()) : 0;
}

// Record 0 of every local file is its header; the records from 1 on.
template <typename R>
std::vector<R> LeRegistros(const std::string& caminho) {
    const std::string bruto = Le(caminho);
    // The division drops an incomplete record at the end of the file. Record 0 stays in the
    // vector, so an index is also the record number other files point at: loops start at 1, and a
    // vector of size 1 means no records.
    std::vector<R> r(bruto.size() / sizeof(R));
    // The records are raw bytes copied over their structs, so R must have exactly the layout the
    // file was written with. The guard avoids a copy from an empty buffer.
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bruto.data(), r.size() * sizeof(R));
    return r;
}

// ---------------------------------------------------------------------------
// The printer, as its state and journal record it.

struct SDocumento {
    std::string tipo;   // CF, CC, CN, CD, RG, LX, RZ, LMF
    int32_t coo = 0, ccf = 0;
    int itens = 0, itensCancelados = 0;
    std::string data;          // the head's date, yyyymmdd, and time (hhmmss): as the document ended
    int64_t hora = 0;
    // CF: each item line as the export must show it: code, quantity (3
    // decimals), unit price (cents, -1 with a third decimal), the item's net
    // (gross less discount, plus surcharge and closing adjustment), cancelled.
    struct SItem {
        std::string codigo;
        int64_t quantidade = 0, preco = 0, liquido = 0;
        bool cancelado = false;
    };
    std::vector<SItem> linhasItens;
    bool cancelado = false;    // a coupon cancelled before its end
    int32_t cooCancelado = 0;  // CC: the closed coupon it cancelled
    std::vector<std::pair<std::string, int64_t>> pagamentos;   // CF: form and amount in cents
    bool temTotal = false;     // CF: its total line seen
    int64_t total = 0;         // CF: subtotal with the closing's discount or surcharge, in cents
};

// One Z reduction from the state's "z" lines. The amounts are in cents; the central database holds
// 4 decimals, so comparisons there multiply them by 100.
struct SZ {
    int32_t crz = 0, coo = 0, dataMovimento = 0;   // dataMovimento as yyyymmdd
    int64_t gt = 0, vendaBruta = 0;
    std::vector<std::pair<int64_t, int64_t>> aliquotas;   // each rate loaded (x100) and its day's total, cents
};

// What LeImpressora gathers: counters and the coupon in progress from the state, finished
// documents from the journal. `lida` stays false when the state is missing or empty, and the other
// fields then mean nothing.
struct SImpressora {
    bool lida = false;
    int32_t coo = 0, ccf = 0, crz = 0;
    int64_t gt = 0, vendaBrutaDia = 0;
    std::string estadoCupom;
    int32_t cooCupom = 0, ccfCupom = 0;
    int documentoAberto = 0;
    std::vector<SZ> memoria;
    std::vector<SDocumento> documentos;
};

// Gross sales of a day's totals as the state writes them: 16 rates, the six
// untaxed totalizers, the two discounts, two surcharges, two cancellations.
int64_t VendaBruta(const std::vector<std::string>& campos, size_t inicio) {
    // The fields are counted from `inicio`: 0 to 21 are the rates and untaxed totalizers, 22 and
    // 23 the discounts, 26 and 27 the cancellations. 24 and 25, the surcharges, are left out of
    // the sum. Discounts and cancellations are added back because gross sales count what was
    // registered before them: net 900 with a discount of 100 gives 1000.
    int64_t soma = 0;
    for (size_t i = 0; i < 22; ++i) soma += Numero(campos, inicio + i);
    soma += Numero(campos, inicio + 22) + Numero(campos, inicio + 23);   // discounts
    soma += Numero(campos, inicio + 26) + Numero(campos, inicio + 27);   // cancellations
    return soma;
}

// Reads the state first, because its "lengths" line says how much of the journal counts, and only
// then splits the journal into documents.
SImpressora LeImpressora(const std::string& pasta) {
    SImpressora imp;
    const std::string estado = Le(pasta + "state");
    if (estado.empty()) return imp;
    imp.lida = true;
    // Without a "lengths" line this stays at npos, no journal is longer than that, and the whole
    // text is read.
    size_t tamanhoJornal = std::string::npos;
    std::istringstream linhas(estado);
    std::string linha;
    while (std::getline(linhas, linha)) {
        // A state line is a key, a tab and the fields. Lines without a tab and keys not tested
        // below are skipped.
        const size_t tab = linha.find('\t');
        if (tab == std::string::npos) continue;
        const std::string chave = linha.substr(0, tab);
        const auto f = Divide(linha.substr(tab + 1), kSeparador);
        if (chave == "counters") {
            imp.coo = static_cast<int32_t>(Numero(f, 0));
            imp.ccf = static_cast<int32_t>(Numero(f, 1));
            imp.crz = static_cast<int32_t>(Numero(f, 5));
        } else if (chave == "grandTotal") {
            imp.gt = Numero(f, 0);
        } else if (chave == "day") {
            imp.vendaBrutaDia = VendaBruta(f, 0);
        } else if (chave == "coupon") {
            imp.estadoCupom = f.empty() ? "" : f[0];
            imp.cooCupom = static_cast<int32_t>(Numero(f, 1));
            imp.ccfCupom = static_cast<int32_t>(Numero(f, 2));
        } else if (chave == "doc") {
            imp.documentoAberto = static_cast<int>(Numero(f, 0));
        } else if (chave == "z") {
            // Each "z" line appends one reduction in the order of the state, and Impressora relies
            // on that order when it expects CRZ 1, 2, 3 and so on.
            SZ z;
            z.crz = static_cast<int32_t>(Numero(f, 0));
            z.coo = static_cast<int32_t>(Numero(f, 2));
            z.dataMovimento = static_cast<int32_t>(Numero(f, 9));
            z.gt = Numero(f, 10);
            // The totals start after 11 leading fields, 16 rates and 16 flags, at field 43.
            // VendaBruta therefore sums fields 43 to 64, then 65, 66, 69 and 70.
            z.vendaBruta = VendaBruta(f, 11 + 32);
            // 16 rates, 16 ISS flags, then the 16 rates' totals.
            for (size_t i = 0; i < 16; ++i)
                if (Numero(f, 11 + i) != 0) z.aliquotas.emplace_back(Numero(f, 11 + i), Numero(f, 11 + 32 + i));
            imp.memoria.push_back(z);
        } else if (chave == "lengths") {
            tamanhoJornal = static_cast<size_t>(Numero(f, 1));
        }
    }
    // Bytes past the length the state accounts for belong to a command that
    // never finished: the printer itself cuts them at its next command.
    std::string jornal = Le(pasta + "mfd.txt");
    // Only ever shortens: a journal smaller than the recorded length is read as it is, not padded.
    if (tamanhoJornal < jornal.size()) jornal.resize(tamanhoJornal);
    std::istringstream docs(jornal);
    SDocumento doc;
    bool dentro = false;
    while (std::getline(docs, linha)) {
        // A document runs from "@DOC" to "@END". Inside it only lines starting with "=" carry
        // data; the printed text between them is passed over.
        if (linha.rfind("@DOC ", 0) == 0) {
            const auto f = Divide(linha.substr(5), ' ');
            // Starting afresh drops whatever an earlier document without its "@END" had gathered,
            // so no items or payments leak into the next one.
            doc = SDocumento{};
            doc.tipo = f.empty() ? "" : f[0];
            doc.coo = static_cast<int32_t>(Numero(f, 1));
            doc.ccf = static_cast<int32_t>(Numero(f, 2));
            doc.data = f.size() > 6 ? f[6] : "";
            doc.hora = Numero(f, 7);
            dentro = true;
        } else if (linha == "@END" && dentro) {
            // Documents are kept only once they end. A coupon still in progress is thus absent
            // from `documentos` and is known only through the state's "coupon" line.
            imp.documentos.push_back(doc);
            dentro = false;
        } else if (dentro && linha.size() > 1 && linha[0] == '=') {
            const auto f = Divide(linha.substr(1), kSeparador);
            if (f.empty()) continue;
            if (f[0] == "I") {
                ++doc.itens;
                if (f.size() > 10 && f[10] == "1") ++doc.itensCancelados;
                // seq, code, quantity x1000, price x1000, gross, discount, surcharge, adjustment (cents)
                SDocumento::SItem item;
                item.codigo = f.size() > 2 ? f[2] : "";
                item.quantidade = Numero(f, 3);
                // The price comes in thousandths: 2980 becomes 298 cents, while 2985 can't be
                // written in whole cents and becomes -1, which tells the export check to skip the
                // price.
                item.preco = Numero(f, 4) % 10 == 0 ? Numero(f, 4) / 10 : -1;
                // The closing adjustment is added, so it carries its own sign: gross 1000,
                // discount 30, surcharge 0 and adjustment -20 give 950 cents.
                item.liquido = Numero(f, 5) - Numero(f, 6) + Numero(f, 7) + Numero(f, 8);
                item.cancelado = f.size() > 10 && f[10] == "1";
                doc.linhasItens.push_back(item);
            } else if (f[0] == "X") {
                doc.cancelado = true;
            } else if (f[0] == "C") {
                // The cancelling document names the closed coupon it cancels. That coupon's own
                // record in the journal stays unchanged, so Executa collects these numbers
                // separately.
                doc.cooCancelado = static_cast<int32_t>(Numero(f, 1));
            } else if (f[0] == "P" && f.size() > 2) {
                doc.pagamentos.emplace_back(f[1], Numero(f, 2));
            } else if (f[0] == "T" && f.size() > 2) {
                // What the coupon charged, its closing's discount or
                // surcharge (the second field) already in it.
                doc.temTotal = true;
                doc.total = Numero(f, 1);
            }
        }
    }
    return imp;
}

// A whole number of a row, whatever type the backend gave the column.
long long Inteiro(const soci::row& r, size_t i) {
    // A null reads as 0, which lets the instalment check treat a null payment form like form 0.
    // Counts and sums may arrive as integers, doubles or text depending on the backend, hence the
    // cases below.
    if (r.get_indicator(i) == soci::i_null) return 0;
    switch (r.get_properties(i).get_data_type()) {
    case soci::dt_integer: return r.get<int>(i);
    case soci::dt_long_long: return r.get<long long>(i);
    case soci::dt_unsigned_long_long: return static_cast<long long>(r.get<unsigned long long>(i));
    case soci::dt_double: return static_cast<long long>(r.get<double>(i));
    case soci::dt_string: return std::atoll(r.get<std::string>(i).c_str());
    default: return 0;
    }
}

// The COO log's kind written as the day's closing begins.
constexpr long long kLogCooInicioFechamento = 21;

// The counter has six digits and goes round to 1, not to 0: 41 is followed by 42, and 999999 by 1.
int32_t ProximoCoo(int32_t coo) { return coo >= 999999 ? 1 : coo + 1; }

// In these three states the coupon already holds a COO and a CCF but has no finished document in
// the journal, so the sequence checks add it by hand after the last document.
bool CupomEmCurso(const std::string& estado) {
    return estado == "open" || estado == "totalising" || estado == "paying";
}

// Runs the checks over one set of options. The indexes and the list of violations are filled as it
// goes and never cleared, so use a new object for each run.
class CVerificador {
public:
    // Only a reference is kept: the options must live until Executa returns.
    explicit CVerificador(const SOpcoesVerificaDia& opcoes) : m_op(opcoes) {}

    std::vector<SViolacao> Executa() {
        m_imp = LeImpressora(m_op.pastaImpressora);
        if (!m_imp.lida) {
            // Every other check compares something with the printer, so without its state the run
            // ends with this single violation instead of a flood of misleading ones.
            Viola("impressora-estado", "sem estado da impressora em " + m_op.pastaImpressora);
            return m_v;
        }
        for (const SDocumento& d : m_imp.documentos) {
            // The minimum COO leaves older documents out of the coupon comparisons, for a day that
            // starts on a printer already in use. Impressora still goes through all documents,
            // since its sequences need the whole tape.
            if (d.coo < m_op.cooMinimo) continue;
            if (d.tipo == "CF") m_cupons[d.coo] = d;
            // Kept as a set of COOs because the cancelling document comes after the coupon it
            // refers to. Both indexes must be complete before the checks below, which ask
            // Cancelado about any coupon.
            if (d.tipo == "CC") m_canceladosDepois.insert(d.cooCancelado);
        }
        Impressora();
        Locais();
        if (!m_op.razaoTEF.empty()) TEF();
        if (!m_op.razaoTEF.empty()) ContasTEF();
        if (m_op.baseCentral) Central();
        if (!m_op.pastaExportacao.empty()) Exportacoes();
        return m_v;
    }

private:
    void Viola(const std::string& regra, const std::string& texto) { m_v.push_back({regra, texto}); }
    static std::string N(int64_t v) { return std::to_string(v); }
    // True both for a coupon cancelled while open and for one cancelled by a later document. The
    // sale's export needs the two told apart and tests `d.cancelado` directly.
    bool Cancelado(const SDocumento& d) const { return d.cancelado || m_canceladosDepois.count(d.coo) > 0; }

    void Impressora() {
        // COO: every document one after the other, the open coupon next, the
        // counter at the last.
        int32_t ultimo = 0;
        // Null until the first document: the tape may start at any COO, so the first one has
        // nothing to follow and is accepted as it stands.
        const SDocumento* anterior = nullptr;
        for (const SDocumento& d : m_imp.documentos) {
            // A gap and a repetition are both caught: after COO 120 only 121 passes, neither 120
            // nor 122. Each document is compared with the one just before it, so one gap is
            // reported once.
            if (anterior && d.coo != ProximoCoo(anterior->coo))
                Viola("coo-sequencia", "COO " + N(d.coo) + " (" + d.tipo + ") depois do COO " + N(anterior->coo));
            anterior = &d;
            ultimo = d.coo;
        }
        const bool emCurso = CupomEmCurso(m_imp.estadoCupom);
        if (emCurso) {
            if (anterior && m_imp.cooCupom != ProximoCoo(ultimo))
                Viola("coo-sequencia", "cupom aberto com COO " + N(m_imp.cooCupom) + " depois do COO " + N(ultimo));
            // With a coupon in progress the counter already stands at that coupon's COO, not at
            // the last finished document's.
            ultimo = m_imp.cooCupom;
        }
        // On an empty tape there is no known last COO, and the counter isn't checked.
        if (anterior && m_imp.coo != ultimo)
            Viola("coo-contador", "contador COO " + N(m_imp.coo) + ", ultimo documento " + N(ultimo));

        // CCF: one per fiscal coupon, the open one included.
        int32_t ccf = 0;
        // Like `anterior` for the COO: the first coupon seen sets the starting CCF. Unlike the
        // COO, this number is expected to grow by one with no return to 1.
        bool primeiro = true;
        for (const SDocumento& d : m_imp.documentos) {
            if (d.tipo != "CF") continue;
            if (!primeiro && d.ccf != ccf + 1)
                Viola("ccf-sequencia", "CCF " + N(d.ccf) + " do COO " + N(d.coo) + " depois do CCF " + N(ccf));
            ccf = d.ccf;
            primeiro = false;
        }
        if (emCurso) {
            if (!primeiro && m_imp.ccfCupom != ccf + 1)
                Viola("ccf-sequencia", "cupom aberto com CCF " + N(m_imp.ccfCupom) + " depois do CCF " + N(ccf));
            ccf = m_imp.ccfCupom;
            primeiro = false;
        }
        if (!primeiro && m_imp.ccf != ccf) Viola("ccf-contador", "contador CCF " + N(m_imp.ccf) + ", ultimo cupom " + N(ccf));

        // Z reductions: numbered from 1, each in the journal, GT never lowered
        // and grown by each day's gross sales.
        std::vector<const SDocumento*> reducoes;
        // These point into m_imp.documentos, which must not change while the list is in use.
        for (const SDocumento& d : m_imp.documentos)
            if (d.tipo == "RZ") reducoes.push_back(&d);
        int64_t gt = 0;
        // Pairs the reductions by position: the first in the fiscal memory with the first RZ on
        // the tape, and so on. Their COOs must agree, and the CRZ must be the position plus one.
        for (size_t i = 0; i < m_imp.memoria.size(); ++i) {
            const SZ& z = m_imp.memoria[i];
            if (z.crz != static_cast<int32_t>(i + 1))
                Viola("z-crz", "reducao Z " + N(i + 1) + " gravada com CRZ " + N(z.crz));
            if (i >= reducoes.size() || reducoes[i]->coo != z.coo)
                Viola("z-jornal", "reducao Z CRZ " + N(z.crz) + " (COO " + N(z.coo) + ") sem documento na fita");
            // Starting from 0, each grand total is the previous one plus the day's gross sales:
            // 100000 followed by a day of 25000 must give 125000.
            if (z.gt != gt + z.vendaBruta)
                Viola("gt", "GT da reducao Z CRZ " + N(z.crz) + " " + N(z.gt) + ", esperado " + N(gt + z.vendaBruta));
            // Goes on from the recorded value, not the expected one, so a single wrong grand total
            // isn't reported again for every reduction after it.
            gt = z.gt;
        }
        // The loop above can't see an RZ on the tape beyond the last reduction in the memory;
        // comparing the two counts does.
        if (reducoes.size() != m_imp.memoria.size())
            Viola("z-jornal", N(reducoes.size()) + " reducoes Z na fita, " + N(m_imp.memoria.size()) + " na memoria fiscal");
        if (m_imp.crz != static_cast<int32_t>(m_imp.memoria.size()))
            Viola("z-crz", "contador CRZ " + N(m_imp.crz) + ", " + N(m_imp.memoria.size()) + " reducoes na memoria fiscal");
        // The current grand total also holds the sales since the last reduction. Before any
        // reduction `gt` is 0, and the grand total must equal the day's gross sales alone.
        if (m_imp.gt != gt + m_imp.vendaBrutaDia)
            Viola("gt", "GT " + N(m_imp.gt) + ", esperado " + N(gt + m_imp.vendaBrutaDia) + " (ultima Z mais a venda bruta do dia)");

        // The numbering above allows for an open coupon, yet a day that is over must not have one,
        // so it is a violation of its own.
        if (emCurso) Viola("cupom-aberto", "cupom COO " + N(m_imp.cooCupom) + " aberto na impressora (" + m_imp.estadoCupom + ")");
        if (m_imp.documentoAberto != 0)
            Viola("documento-aberto", "documento nao fiscal ou relatorio aberto na impressora");

        // A valid coupon's payments reach its total, and what passes it (the
        // change) comes out of its cash.
        for (const auto& [coo, doc] : m_cupons) {
            // A cancelled coupon's payments need not add up, and without a total line there is no
            // amount to compare them with.
            if (Cancelado(doc) || !doc.temTotal) continue;
            int64_t pago = 0, dinheiro = 0;
            for (const auto& [forma, valor] : doc.pagamentos) {
                pago += valor;
                std::string nome;
                // Lower case makes the cash test independent of how the printer writes the form's
                // name; any name beginning with "dinheiro" counts as cash.
                for (char c : forma) nome += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (nome.rfind("dinheiro", 0) == 0) dinheiro += valor;
            }
            // Change can only be given out of cash. Total 1000 paid with 700 by card and 500 in
            // cash leaves 200 of change, within the 500, and passes; 1200 by card alone leaves 200
            // with no cash and is a violation.
            if (pago < doc.total || pago - doc.total > dinheiro)
                Viola("pagamentos-troco", "cupom COO " + N(coo) + ": total " + N(doc.total) + ", pago " + N(pago) +
                                              " (dinheiro " + N(dinheiro) + ")");
        }
    }

    // The sum of a valid coupon's instalments (stored with 4 decimals) is its
    // total on the printer (cents): the change is no instalment.
    static bool ParcelasDoTotal(const SDocumento& doc, int64_t soma4) { return !doc.temTotal || soma4 == doc.total * 100; }

    // Checks the coupon files both ways: each printed coupon must be stored once, with the items,
    // instalments and cheques its record announces, and each stored coupon of this ECF must have
    // been printed. Rows belong together by record number, so the vectors must keep their order
    // and their record 0.
    void Locais() {
        const auto cupons = LeRegistros<REG_DPL_CX_CC>(m_op.arquivoCupons);
        const auto itens = LeRegistros<REG_DPL_CX_CI>(m_op.arquivoItens);
        const auto parcelas = LeRegistros<REG_DPL_CX_CP>(m_op.arquivoParcelas);
        const auto cheques = LeRegistros<REG_DPL_CX_CP_CHQ>(m_op.arquivoCheques);
        // Only the number of records is needed: it is the upper bound of a valid payment form
        // pointer.
        const size_t formas = LeRegistros<REG_DPL_FORMAPGTO>(m_op.arquivoFormas).size();
        // Files whose records all reached the central database are removed
        // by the sending: the central check speaks for them.
        if (m_op.baseCentral && cupons.size() <= 1) return;

        std::map<int32_t, std::vector<size_t>> porCoo;   // record numbers of each COO
        // Other ECFs may share the file and reuse the same COOs, so the records are filtered by
        // ECF before being grouped.
        for (size_t i = 1; i < cupons.size(); ++i)
            if (cupons[i].iPonteiroECF == m_op.ecf && cupons[i].lNumeroCupom >= m_op.cooMinimo)
                porCoo[cupons[i].lNumeroCupom].push_back(i);

        for (const auto& [coo, doc] : m_cupons) {
            const auto p = porCoo.find(coo);
            if (p == porCoo.end()) {
                Viola("local-ausente", "cupom COO " + N(coo) + " impresso e ausente do arquivo de cupons");
                continue;
            }
            if (p->second.size() > 1)
                Viola("local-duplicado", "cupom COO " + N(coo) + " gravado " + N(p->second.size()) + " vezes");
            // When a coupon is stored more than once, the duplicate is reported and only the first
            // record is examined further. `reg` is what items and instalments carry as their
            // pointer to the coupon.
            const size_t reg = p->second.front();
            const REG_DPL_CX_CC& c = cupons[reg];
            const bool cancelado = Cancelado(doc);
            // Status 1 is the cancelled one; any other value counts as issued.
            if ((c.cStatus == 1) != cancelado)
                Viola("local-status", "cupom COO " + N(coo) + " com status " + N(c.cStatus) + ", na impressora " +
                                          (cancelado ? "cancelado" : "emitido"));

            // Items: what the printer held, cancelled ones included.
            int n = 0, cancelados = 0;
            for (size_t i = 1; i < itens.size(); ++i) {
                if (itens[i].lPonteiroCupom != static_cast<int32_t>(reg)) continue;
                ++n;
                if (itens[i].cCancelado) ++cancelados;
            }
            // Two comparisons follow from the same count: here the coupon's own item counter
            // against the rows found, below the rows against the printer. The first can hold while
            // the second fails, when items and counter were lost together.
            if (n != c.iQtdItens)
                Viola("local-itens", "cupom COO " + N(coo) + " diz " + N(c.iQtdItens) + " itens e tem " + N(n));
            // A cancelled coupon is stored with every item cancelled; the
            // printer flags only the items cancelled one by one.
            if (cancelado && n < doc.itens)
                Viola("cancelado-itens-perdidos", "cupom COO " + N(coo) + " cancelado com " + N(n) +
                                                      " itens gravados de " + N(doc.itens) + " na impressora");
            else if (n != doc.itens || (!cancelado && cancelados != doc.itensCancelados))
                Viola("local-itens-impressora", "cupom COO " + N(coo) + ": " + N(n) + " itens (" + N(cancelados) +
                                                    " cancelados) gravados, " + N(doc.itens) + " (" +
                                                    N(doc.itensCancelados) + ") na impressora");

            // Instalments and their cheques.
            int np = 0;
            int64_t somaParcelas = 0;
            for (size_t i = 1; i < parcelas.size(); ++i) {
                const REG_DPL_CX_CP& pc = parcelas[i];
                if (pc.lPonteiroCupom != static_cast<int32_t>(reg)) continue;
                ++np;
                somaParcelas += pc.vValorParcela;
                // Pointer 0 is the header record and not a form. With 5 records in the file, the
                // valid pointers are 1 to 4.
                if (pc.iPonteiroFormaPgto == 0 || pc.iPonteiroFormaPgto >= formas)
                    Viola("local-parcela-forma", "cupom COO " + N(coo) + ": parcela " + N(np) +
                                                     " sem forma de pagamento valida (" + N(pc.iPonteiroFormaPgto) + ")");
                int nc = 0;
                // A cheque points at its instalment's record number in the whole file, so `i` is
                // compared here and not `np`, the position within the coupon.
                for (size_t k = 1; k < cheques.size(); ++k)
                    if (cheques[k].lPonteiroParcela == static_cast<int32_t>(i)) ++nc;
                if (nc != pc.iQtdCHQ)
                    Viola("local-cheques", "cupom COO " + N(coo) + ": parcela " + N(np) + " diz " + N(pc.iQtdCHQ) +
                                               " cheques e tem " + N(nc));
            }
            if (np != c.iQtdParcelas)
                Viola("local-parcelas", "cupom COO " + N(coo) + " diz " + N(c.iQtdParcelas) + " parcelas e tem " + N(np));
            // A counter of 0 agrees with no rows and passes the line above, so an issued coupon
            // without instalments needs this test of its own.
            if (!cancelado && np == 0) Viola("local-parcelas", "cupom COO " + N(coo) + " emitido sem parcelas");
            // The stored values have 4 decimals and the printer's total is in cents: a total of
            // 596 needs instalments adding up to 59600. A coupon whose total line wasn't seen
            // passes.
            if (!cancelado && np > 0 && !ParcelasDoTotal(doc, somaParcelas))
                Viola("local-parcelas-valor", "cupom COO " + N(coo) + ": parcelas somam " + N(somaParcelas) +
                                                  ", total na impressora " + N(doc.total) + " centavos");
        }
        // The opposite direction: a stored coupon without a finished CF document on the tape. A
        // coupon still open on the printer isn't in m_cupons either, and if already stored it is
        // reported here.
        for (const auto& [coo, regs] : porCoo)
            if (!m_cupons.count(coo))
                Viola("local-sem-impressora", "cupom COO " + N(coo) + " gravado e nunca impresso como cupom fiscal");
    }

    // Every coupon the printer printed was stored, so exported ("<serial>-<COO>.txt",
    // its status field saying whether it was cancelled while open); every
    // closed coupon cancelled afterwards also has its cancellation's export
    // ("<serial>-<COO>-C.txt").
    void Exportacoes() {
        std::string pasta = m_op.pastaExportacao;
        if (!pasta.empty() && pasta.back() != '/') pasta += '/';
        // With serial S1 and COO 42 the names are "S1-42.txt" and, for the cancellation,
        // "S1-42-C.txt"; the COO has no leading zeros.
        const auto nome = [&](int32_t coo, bool cancelamento) {
            return pasta + m_op.serieECF + "-" + N(coo) + (cancelamento ? "-C" : "") + ".txt";
        };
        for (const auto& [coo, doc] : m_cupons) {
            if (!std::filesystem::exists(nome(coo, false)))
                Viola("exportacao-ausente", "cupom COO " + N(coo) + " sem o arquivo exportado " + nome(coo, false));
            else
                ConfereExportacao(doc, Le(nome(coo, false)), false);
            // A coupon cancelled after it ended must have both files, and each is checked on its
            // own: the sale's file as it was issued, the "-C" file as cancelled.
            if (m_canceladosDepois.count(coo) && !std::filesystem::exists(nome(coo, true)))
                Viola("exportacao-cancelamento-ausente",
                      "cupom COO " + N(coo) + " cancelado depois de emitido sem o arquivo " + nome(coo, true));
            else if (m_canceladosDepois.count(coo))
                ConfereExportacao(doc, Le(nome(coo, true)), true);
        }
    }


    // "1.200,50" -> 120050 (the digits, whatever the separators).
    static int64_t Digitos(const std::string& texto) {
        int64_t v = 0;
        for (char c : texto)
            if (std::isdigit(static_cast<unsigned char>(c))) v = v * 10 + (c - '0');
        // Only a minus in the first position counts: "-3,00" gives -300. Empty text gives 0. The
        // result has no scale, so a caller must compare it in the unit of the decimals written:
        // "2,98" with 298 cents, "1,000" with 1000 thousandths.
        return !texto.empty() && texto[0] == '-' ? -v : v;
    }

    // An export against what the printer printed: its COO and day, its
    // status (cancelled while open, or the cancellation's "-C" file), its
    // items (code, quantity, unit price, net value, cancelled) and its
    // total, and the instalments adding up to that total.
    void ConfereExportacao(const SDocumento& doc, const std::string& texto, bool arquivoCancelamento) {
        const std::string coo = N(doc.coo) + (arquivoCancelamento ? "-C" : "");
        const auto viola = [&](const std::string& o) { Viola("exportacao-conteudo", "exportacao COO " + coo + ": " + o); };
        const auto linhas = LinhasCSV(texto);
        // The sale's export opens with its control letter and number; the cancellation's has none.
        const size_t b = arquivoCancelamento ? 0 : 1;
        // The header has 19 fields, or 20 in the sale's file. `b` shifts every header index below,
        // so the COO is field 3 there and field 2 in the cancellation's. A header of another size
        // ends the check, since those indexes would read past it.
        if (linhas.empty() || linhas[0].size() != 19 + b) {
            viola("cabecalho ilegivel");
            return;
        }
        const auto& cab = linhas[0];
        // The journal dates a document as it ended; the export, as the
        // coupon opened: a coupon opened before midnight and ended after it
        // is exported on the day before.
        const auto diaTexto = [](const std::string& aaaammdd, int menos) {
            // A date that isn't 8 characters long gives "?", which matches no day in the export
            // and so shows up as a violation.
            if (aaaammdd.size() != 8) return std::string("?");
            using namespace std::chrono;
            const year_month_day d{year(std::atoi(aaaammdd.substr(0, 4).c_str())),
                                   month(static_cast<unsigned>(std::atoi(aaaammdd.substr(4, 2).c_str()))),
                                   day(static_cast<unsigned>(std::atoi(aaaammdd.substr(6, 2).c_str())))};
            // Subtracting on sys_days carries across months and years: 20240301 less one day gives
            // 29/02/24.
            const year_month_day r{sys_days(d) - days(menos)};
            char t[16];
            std::snprintf(t, sizeof t, "%02u/%02u/%02d", static_cast<unsigned>(r.day()), static_cast<unsigned>(r.month()),
                          static_cast<int>(r.year()) % 100);
            return std::string(t);
        };
        const std::string dia = diaTexto(doc.data, 0);
        // The day before is accepted only if the export's time is later than the journal's: opened
        // at 23:58:10 and ended at 00:05:12 compares 235810 with 512. Without the time test, an
        // export dated one day too early would pass at any hour.
        const bool antesDaMeiaNoite = Digitos(cab[b + 1]) > doc.hora && cab[b] == diaTexto(doc.data, 1);
        if (cab[b] != dia && !antesDaMeiaNoite) viola("dia " + cab[b] + ", impresso " + dia);
        if (cab[b + 2] != N(doc.coo)) viola("COO " + cab[b + 2]);
        // A coupon cancelled after it ended must still read "Normal" in the sale's file, which
        // describes it as issued; only its "-C" file reads "Cancelado". That is why Cancelado()
        // isn't used here.
        const bool cancelado = arquivoCancelamento || doc.cancelado;
        if (cab[b + 14] != (cancelado ? "Cancelado" : "Normal")) viola("situacao " + cab[b + 14]);
        // Tests `doc.cancelado` and not `cancelado`, so the total is also compared in the "-C"
        // file of a coupon that did reach its end.
        if (doc.temTotal && !doc.cancelado && Digitos(cab[b + 8]) != doc.total)
            viola("total " + cab[b + 8] + ", impresso " + N(doc.total) + " centavos");
        const size_t itens = static_cast<size_t>(Digitos(cab[b + 13]));
        // The loop below indexes both lists up to `itens`, so a count that differs from the
        // printer's, or a file with too few lines, ends the check here.
        if (itens != doc.linhasItens.size() || linhas.size() < 1 + itens) {
            viola(cab[b + 13] + " itens, impressos " + N(static_cast<int64_t>(doc.linhasItens.size())));
            return;
        }
        for (size_t i = 0; i < itens; ++i) {
            const auto& l = linhas[1 + i];
            const SDocumento::SItem& impresso = doc.linhasItens[i];
            const std::string qual = "item " + N(static_cast<int64_t>(i + 1)) + " ";
            // An item line of another size is reported and skipped, since the fields below go up
            // to 18; the items after it are still compared.
            if (l.size() != 19) {
                viola(qual + "ilegivel");
                continue;
            }
            if (l[2] != impresso.codigo) viola(qual + "codigo " + l[2] + ", impresso " + impresso.codigo);
            // Both sides are in thousandths: "1,000" gives 1000, the quantity the printer recorded
            // for one unit.
            if (Digitos(l[14]) != impresso.quantidade)
                viola(qual + "quantidade " + l[14] + ", impressa " + N(impresso.quantidade) + " milesimos");
            if (impresso.preco >= 0 && Digitos(l[12]) != impresso.preco)
                viola(qual + "preco " + l[12] + ", impresso " + N(impresso.preco) + " centavos");
            // In a cancelled coupon all items must read "Cancelado", also those the printer didn't
            // cancel one by one.
            const bool itemCancelado = cancelado || impresso.cancelado;
            if (l[18] != (itemCancelado ? "Cancelado" : "Normal")) viola(qual + "situacao " + l[18]);
            // A coupon cancelled while open is stored as its mirror stood (the
            // closing's discount the printer had spread perhaps not yet in it).
            if (!impresso.cancelado && !doc.cancelado && Digitos(l[15]) != impresso.liquido)
                viola(qual + "valor " + l[15] + ", impresso " + N(impresso.liquido) + " centavos");
        }
        const size_t parcelas = static_cast<size_t>(Digitos(cab[b + 18]));
        // The file is the header, the items and the instalments, with nothing after them. Any
        // other number of lines makes the position of the instalments uncertain, so the sum below
        // isn't attempted.
        if (linhas.size() != 1 + itens + parcelas) {
            viola(N(static_cast<int64_t>(linhas.size() - 1 - itens)) + " linhas de parcelas, cabecalho diz " + cab[b + 18]);
            return;
        }
        int64_t soma = 0;
        // An instalment line has 6 fields, its value in the third. A line of another size adds 0,
        // so it surfaces as a wrong sum when the total is compared.
        for (size_t i = 1 + itens; i < linhas.size(); ++i) soma += linhas[i].size() == 6 ? Digitos(linhas[i][2]) : 0;
        if (doc.temTotal && !doc.cancelado && soma != doc.total)
            viola("parcelas somam " + N(soma) + " centavos, total impresso " + N(doc.total));
    }

    // Replays the ledger line by line. Each approved transaction must end exactly once, confirmed
    // or undone. The ends found and the card amounts then go to CuponsPagosPorTEF, which needs the
    // finished picture and so runs last.
    void TEF() {
        std::ifstream e(m_op.razaoTEF);
        std::map<std::string, std::string> estado;   // by NSU: the last end seen, "" while approved only
        std::map<std::string, int64_t> valores;      // by NSU: a card sale's amount in cents
        // Keeps the order of approval, so the pending transactions are reported as they happened
        // and not sorted by NSU as the map would give them.
        std::vector<std::string> ordem;
        std::string linha;
        while (std::getline(e, linha)) {
            std::istringstream partes(linha);
            std::string tipo, par, nsu, op;
            int64_t valor = 0;
            // A ledger line is a kind followed by name=value words in any order; words other than
            // the three below are ignored.
            partes >> tipo;
            while (partes >> par) {
                if (par.rfind("nsu=", 0) == 0) nsu = par.substr(4);
                if (par.rfind("valor=", 0) == 0) valor = std::atoll(par.c_str() + 6);
                if (par.rfind("op=", 0) == 0) op = par.substr(3);
            }
            if (tipo == "APROVADA") {
                if (estado.count(nsu)) Viola("tef-nsu", "NSU " + nsu + " aprovado duas vezes");
                estado[nsu] = "";
                // Only card sales (op=CRT) get an amount. Other operations, such as bill payments,
                // must still be settled but can't stand for a coupon's payment.
                if (op == "CRT") valores[nsu] = valor;
                ordem.push_back(nsu);
            } else if (tipo == "CONFIRMADA" || tipo == "DESFEITA") {
                const auto p = estado.find(nsu);
                if (p == estado.end()) continue;   // the manager refuses it itself
                // The first end is compared with the new one before being replaced, so confirmed
                // and then undone is reported, as is the reverse.
                if (!p->second.empty() && p->second != tipo)
                    Viola("tef-duplo", "NSU " + nsu + " " + p->second + " e depois " + tipo);
                // The manager settles a transaction once: the same end again is a second settlement.
                if (p->second == tipo) Viola("tef-fim-repetido", "NSU " + nsu + " " + tipo + " duas vezes");
                p->second = tipo;
            }
        }
        // Runs after the whole ledger was read, because an approval may be settled many lines
        // later. An empty end here means no end ever came.
        for (const std::string& nsu : ordem)
            if (estado[nsu].empty())
                Viola("tef-pendente", "transacao NSU " + nsu + " aprovada e nunca confirmada nem desfeita");
        CuponsPagosPorTEF(estado, valores);
    }

    // A bill payment the manager confirmed (op=CONTAS) has its receipt on
    // the journal: a managerial report holding the receipt's line of its NSU.
    void ContasTEF() {
        // Reads the ledger a second time, keeping only the bill payments and how each one ended.
        std::ifstream e(m_op.razaoTEF);
        std::map<std::string, std::string> contas;   // by NSU: the last end seen
        for (std::string linha, tipo, nsu; std::getline(e, linha);) {
            std::istringstream partes(linha);
            partes >> tipo;
            // " nsu=" is 5 characters long, hence the 5 here and below. In "APROVADA nsu=17
            // op=CONTAS", n is 8, the value starts at 13 and the next space is at 15, giving a
            // length of 2. When the NSU ends the line, the value runs to the end.
            const size_t n = linha.find(" nsu="), fim = linha.find(' ', n + 5);
            nsu = n == std::string::npos ? "" : linha.substr(n + 5, fim == std::string::npos ? fim : fim - n - 5);
            // The operation is looked for on the approval line, so an end is matched through its
            // NSU alone. Ends of transactions that aren't bill payments find no entry and are
            // dropped.
            if (tipo == "APROVADA" && linha.find(" op=CONTAS") != std::string::npos) contas[nsu] = "";
            else if ((tipo == "CONFIRMADA" || tipo == "DESFEITA") && contas.count(nsu)) contas[nsu] = tipo;
        }
        // The journal is read again as plain text because LeImpressora doesn't keep a document's
        // printed lines, and the receipt is among them.
        std::ifstream j(m_op.pastaImpressora + "mfd.txt", std::ios::binary);
        const std::string jornal((std::istreambuf_iterator<char>(j)), std::istreambuf_iterator<char>());
        for (const auto& [nsu, fim] : contas) {
            bool impresso = false;
            // Goes from one managerial report to the next and searches each only up to its "@END",
            // so an NSU printed in another kind of document doesn't count. Stops at the first
            // report that holds it.
            for (size_t p = jornal.find("@DOC RG "); p != std::string::npos && !impresso; p = jornal.find("@DOC RG ", p + 1))
                impresso = jornal.substr(p, jornal.find("@END", p) - p).find("NSU: " + nsu) != std::string::npos;
            // A payment undone or still pending owes no receipt here; TEF() reports the pending
            // one.
            if (fim == "CONFIRMADA" && !impresso)
                Viola("tef-conta-sem-recibo", "conta paga por TEF NSU " + nsu + " confirmada sem o comprovante na impressora");
        }
    }

    // A coupon the printer holds as paid by a TEF form stands on a card
    // transaction the manager confirmed, of that amount (each used once).
    void CuponsPagosPorTEF(const std::map<std::string, std::string>& estado,
                           const std::map<std::string, int64_t>& valores) {
        std::set<std::string> formasTEF;
        const auto formas = LeRegistros<REG_DPL_FORMAPGTO>(m_op.arquivoFormas);
        for (size_t i = 1; i < formas.size(); ++i) {
            if (formas[i].cTEF == 0) continue;
            // The name is a fixed-size field that may fill its array with no terminating zero,
            // hence the bounded length. Trailing spaces are cut here and from the printer's names
            // below, or the two would not compare equal.
            std::string nome(formas[i].cNome, strnlen(formas[i].cNome, sizeof formas[i].cNome));
            while (!nome.empty() && nome.back() == ' ') nome.pop_back();
            formasTEF.insert(nome);
        }
        // A multiset, because two card sales of the same amount are two transactions and can stand
        // for two payments.
        std::multiset<int64_t> confirmadas;
        for (const auto& [nsu, fim] : estado)
            if (fim == "CONFIRMADA" && valores.count(nsu)) confirmadas.insert(valores.at(nsu));
        for (const auto& [coo, doc] : m_cupons) {
            if (Cancelado(doc)) continue;
            for (const auto& [forma, valor] : doc.pagamentos) {
                std::string nome = forma;
                while (!nome.empty() && nome.back() == ' ') nome.pop_back();
                if (!formasTEF.count(nome)) continue;
                // The printer knows no NSU, so the amount is what links a payment to its
                // transaction. Both are in cents.
                const auto p = confirmadas.find(valor);
                if (p == confirmadas.end()) {
                    Viola("tef-cupom-sem-cartao", "cupom COO " + N(coo) + " pago na impressora por " + nome + " " +
                                                      N(valor) + " sem transacao TEF confirmada desse valor");
                    // There is no transaction to use up, and `p` is the end iterator, which must
                    // not reach erase.
                    continue;
                }
                // Erasing by iterator removes a single transaction. Erasing by value would remove
                // all of that amount, and a second payment of 5000 would find none although two
                // were confirmed.
                confirmadas.erase(p);
            }
        }
    }

    // Repeats the local check against the central database: each printed coupon once with its
    // items, instalments and COO log, nothing there that was never printed, no repeated log
    // entries, and one Mapa Resumo for each Z.
    void Central() {
        CBaseCentral base;
        std::string erro;
        if (!base.Abre(&erro)) {
            Viola("central-acesso", "base central: " + erro);
            return;
        }
        soci::session& s = base.Sessao();
        // SOCI binds variables by reference, so the values are copied into locals that outlive the
        // statements and have types it can bind.
        const long long ecf = m_op.ecf;
        const std::string empresa = m_op.empresa;
        try {
            for (const auto& [coo, doc] : m_cupons) {
                const long long c = coo;
                long long quantos = 0;
                s << "SELECT COUNT(*) FROM cupom WHERE empresa = :e AND ecf = :f AND coo = :c", soci::use(empresa),
                    soci::use(ecf), soci::use(c), soci::into(quantos);
                if (quantos != 1) {
                    Viola(quantos == 0 ? "central-ausente" : "central-duplicado",
                          "cupom COO " + N(coo) + " " + N(quantos) + " vezes na base central");
                    // The queries below read one row into plain variables, so they make sense only
                    // when the coupon is there exactly once.
                    continue;
                }
                long long status = 0;
                // Receives the null: without an indicator SOCI throws on a null column, which
                // would end the whole central check. A null status isn't compared.
                soci::indicator ind = soci::i_ok;
                s << "SELECT status FROM cupom WHERE empresa = :e AND ecf = :f AND coo = :c", soci::use(empresa),
                    soci::use(ecf), soci::use(c), soci::into(status, ind);
                if (ind == soci::i_ok && (status == 1) != Cancelado(doc))
                    Viola("central-status", "cupom COO " + N(coo) + " com status " + N(status) + " na base central");
                long long itens = 0, parcelas = 0;
                s << "SELECT COUNT(*) FROM cupom_item WHERE empresa = :e AND ecf = :f AND coo = :c", soci::use(empresa),
                    soci::use(ecf), soci::use(c), soci::into(itens);
                // A cancelled coupon with too few items has its own rule, since those items were
                // lost on the way. Too many items, or any difference in a valid coupon, falls to
                // the general one.
                if (Cancelado(doc) && itens < doc.itens)
                    Viola("central-cancelado-itens-perdidos", "cupom COO " + N(coo) + " cancelado com " + N(itens) +
                                                                  " itens na base central de " + N(doc.itens) +
                                                                  " na impressora");
                else if (itens != doc.itens)
                    Viola("central-itens", "cupom COO " + N(coo) + ": " + N(itens) + " itens na base central, " +
                                               N(doc.itens) + " na impressora");
                s << "SELECT COUNT(*) FROM cupom_parcela WHERE empresa = :e AND ecf = :f AND coo = :c",
                    soci::use(empresa), soci::use(ecf), soci::use(c), soci::into(parcelas);
                if (parcelas == 0 && !Cancelado(doc))
                    Viola("central-parcelas", "cupom COO " + N(coo) + " emitido sem parcelas na base central");
                if (parcelas > 0 && !Cancelado(doc)) {
                    long long soma = 0;
                    // The cast gives the sum an integer type that fits the variable, and COALESCE
                    // turns a sum of nulls into 0. The values have 4 decimals, as in the local
                    // file, so ParcelasDoTotal applies unchanged.
                    s << "SELECT CAST(COALESCE(SUM(valor), 0) AS BIGINT) FROM cupom_parcela WHERE empresa = :e AND ecf = :f AND coo = :c",
                        soci::use(empresa), soci::use(ecf), soci::use(c), soci::into(soma);
                    if (!ParcelasDoTotal(doc, soma))
                        Viola("central-parcelas-valor", "cupom COO " + N(coo) + ": parcelas somam " + N(soma) +
                                                            " na base central, total na impressora " + N(doc.total) +
                                                            " centavos");
                }
                long long logs = 0;
                s << "SELECT COUNT(*) FROM log_coo WHERE empresa = :e AND ecf = :f AND coo = :c", soci::use(empresa),
                    soci::use(ecf), soci::use(c), soci::into(logs);
                // One entry is enough here; entries repeated with the same kind are looked for
                // further down.
                if (logs == 0) Viola("central-logcoo", "cupom COO " + N(coo) + " sem entrada no log de COO");
            }
            soci::rowset<soci::row> cupons =
                (s.prepare << "SELECT coo FROM cupom WHERE empresa = :e AND ecf = :f", soci::use(empresa), soci::use(ecf));
            for (const soci::row& r : cupons) {
                const auto coo = static_cast<int32_t>(Inteiro(r, 0));
                // The minimum applies here as it did to m_cupons; otherwise every older coupon of
                // this ECF would be reported as never printed.
                if (coo >= m_op.cooMinimo && !m_cupons.count(coo))
                    Viola("central-sem-impressora", "cupom COO " + N(coo) + " na base central e nunca impresso");
            }
            soci::rowset<soci::row> parcelas =
                (s.prepare << "SELECT coo, ordem, forma_pgto FROM cupom_parcela WHERE empresa = :e AND ecf = :f",
                 soci::use(empresa), soci::use(ecf));
            for (const soci::row& r : parcelas)
                if (Inteiro(r, 2) == 0)
                    Viola("central-parcela-forma", "cupom COO " + N(Inteiro(r, 0)) + ": parcela " + N(Inteiro(r, 1)) +
                                                       " sem forma de pagamento");
            // The same duplicate check for two tables, each with its own rule name. The table name
            // is joined into the SQL because a name can't be a bound parameter; it comes only from
            // this list.
            const char* repetidos[][2] = {
                {"log_coo", "central-logcoo-duplo"},
                {"troca_operador", "central-troca-dupla"},
            };
            for (const auto& [tabela, regra] : repetidos) {
                soci::rowset<soci::row> linhas =
                    (s.prepare << std::string("SELECT coo, tipo FROM ") + tabela + " WHERE empresa = :e AND ecf = :f",
                     soci::use(empresa), soci::use(ecf));
                // Counted by COO and kind together: one COO may have several entries of different
                // kinds, and only the same pair seen twice is a duplicate.
                std::map<std::pair<long long, long long>, int> vezes;
                for (const soci::row& r : linhas) {
                    // The day's closing writes kind 21 as it begins, before any
                    // document: a closing begun again after a kill writes it
                    // again at the same COO, another moment.
                    if (std::string(tabela) == "log_coo" && Inteiro(r, 1) == kLogCooInicioFechamento) continue;
                    ++vezes[{Inteiro(r, 0), Inteiro(r, 1)}];
                }
                for (const auto& [chave, n] : vezes)
                    if (n > 1)
                        Viola(regra, std::string(tabela) + ": COO " + N(chave.first) + " tipo " + N(chave.second) +
                                         " " + N(n) + " vezes");
            }
            for (const SZ& z : m_imp.memoria) {
                const long long crz = z.crz;
                long long mapas = 0;
                s << "SELECT COUNT(*) FROM mapa_resumo WHERE empresa = :e AND ecf = :f AND crz = :z", soci::use(empresa),
                    soci::use(ecf), soci::use(crz), soci::into(mapas);
                // ConfereMapa reads a single row, so it is called only when the count is exactly
                // one.
                if (mapas != 1)
                    Viola("central-mapa", "reducao Z CRZ " + N(z.crz) + ": " + N(mapas) + " Mapas Resumo na base central");
                else
                    ConfereMapa(s, z);
            }
        } catch (const std::exception& e) {
            // A database error ends the central check at that point. The violations found before
            // it stay in the list, and the checks after Central still run.
            Viola("central-acesso", std::string("base central: ") + e.what());
        }
    }

    // The Mapa Resumo of a Z against the Z in the printer's fiscal memory:
    // its day, first and last COO (the one after the previous Z's, and the
    // Z's own), gross sales and grand total (cents in the memory, 4
    // decimals stored), and each rate loaded with its day's total.
    void ConfereMapa(soci::session& s, const SZ& z) {
        const long long crz = z.crz, ecf = m_op.ecf;
        const std::string empresa = m_op.empresa;
        long long data = 0, cooInicial = 0, cooFinal = 0, vendaBruta = 0, grandeTotal = 0;
        s << "SELECT data, coo_inicial, coo_final, venda_bruta, grande_total FROM mapa_resumo WHERE empresa = :e AND"
             " ecf = :f AND crz = :z",
            soci::use(empresa), soci::use(ecf), soci::use(crz), soci::into(data), soci::into(cooInicial),
            soci::into(cooFinal), soci::into(vendaBruta), soci::into(grandeTotal);
        const auto viola = [&](const std::string& o) { Viola("mapa-z", "Mapa Resumo da reducao CRZ " + N(z.crz) + ": " + o); };
        uint16_t d = 0, m = 0, a = 0;
        DesmontaDMA(static_cast<DMA>(data), &d, &m, &a);
        // Taking the year modulo 100 gives the same result for 24 and 2024: 5 March becomes
        // 20240305, the form of the Z's movement date.
        const long long dia = (2000 + a % 100) * 10000LL + m * 100 + d;
        if (dia != z.dataMovimento) viola("dia " + N(dia) + ", movimento da reducao " + N(z.dataMovimento));
        // Stays 0 when no reduction comes before this one, so the first Mapa must start at COO 1.
        // If the previous Z had COO 57, this one must start at 58.
        int32_t cooAnterior = 0;
        for (const SZ& outra : m_imp.memoria)
            if (outra.crz == z.crz - 1) cooAnterior = outra.coo;
        if (cooInicial != cooAnterior + 1 || cooFinal != z.coo)
            viola("COO " + N(cooInicial) + " a " + N(cooFinal) + ", na memoria fiscal " + N(cooAnterior + 1) + " a " +
                  N(z.coo));
        // Cents to 4 decimals: a gross sale of 894 on the Z is stored as 89400.
        if (vendaBruta != z.vendaBruta * 100) viola("venda bruta " + N(vendaBruta) + ", na reducao " + N(z.vendaBruta * 100));
        if (grandeTotal != z.gt * 100) viola("grande total " + N(grandeTotal) + ", na reducao " + N(z.gt * 100));
        std::map<long long, long long> porAliquota;   // rate -> total (4 decimals)
        soci::rowset<soci::row> linhas =
            (s.prepare << "SELECT data, aliquota, valor FROM mapa_resumo_aliquota WHERE empresa = :e AND ecf = :f",
             soci::use(empresa), soci::use(ecf));
        // The rate rows are matched to the Z by the Mapa's date, and rows of the same rate on that
        // date are added up.
        for (const soci::row& r : linhas)
            if (Inteiro(r, 0) == data) porAliquota[Inteiro(r, 1)] += Inteiro(r, 2);
        for (const auto& [aliquota, total] : z.aliquotas) {
            const auto p = porAliquota.find(aliquota);
            // -1 marks a rate with no stored row, which no real total would give. That is accepted
            // only when the Z's total for the rate is also 0: a loaded rate without sales may be
            // left out.
            const long long guardado = p == porAliquota.end() ? -1 : p->second;
            if (guardado != total * 100 && !(guardado == -1 && total == 0))
                viola("aliquota " + N(aliquota) + " com " + N(guardado) + ", na reducao " + N(total * 100));
        }
    }

    const SOpcoesVerificaDia& m_op;
    SImpressora m_imp;
    std::map<int32_t, SDocumento> m_cupons;   // the fiscal coupons printed, by COO
    std::set<int32_t> m_canceladosDepois;     // closed coupons cancelled afterwards
    std::vector<SViolacao> m_v;
};

}  // namespace

// Fills the options from the till's own folders and file names. What isn't found stays empty, and
// Executa then skips the check that depends on it. The choice of the central database and the
// minimum COO are not touched here and stay with the caller.
SOpcoesVerificaDia OpcoesVerificaDia(const CZTAppInfo& app, const std::string& empresa, uint16_t ecf,
                                     const std::string& impressora) {
    SOpcoesVerificaDia o;
    o.empresa = empresa;
    o.ecf = ecf;
    const std::string raiz = ZtPath("ecfsim/");
    if (!impressora.empty()) {
        o.pastaImpressora = raiz + impressora + "/";
    } else if (std::filesystem::is_directory(raiz)) {
        // Without a name, any subfolder holding a "state" file is taken, and with several the last
        // one visited wins. The order of a directory listing is unspecified, so pass `impressora`
        // when there is more than one.
        for (const auto& e : std::filesystem::directory_iterator(raiz))
            if (std::filesystem::exists(e.path() / "state")) o.pastaImpressora = e.path().string() + "/";
    }
    o.arquivoCupons = app.GetNomeArquivo(ARQ_DPL_CX_CC, empresa);
    o.arquivoItens = app.GetNomeArquivo(ARQ_DPL_CX_CI, empresa);
    o.arquivoParcelas = app.GetNomeArquivo(ARQ_DPL_CX_CP, empresa);
    o.arquivoCheques = app.GetNomeArquivo(ARQ_DPL_CX_CHQ, empresa);
    o.arquivoFormas = app.GetNomeArquivo(ARQ_DPL_FORMAPGTO, empresa);
    const std::string razao = ZtPath("tefsim/ledger");
    // An empty path is what switches the two ledger checks off, so a till that never used cards
    // isn't measured against a ledger.
    if (std::filesystem::exists(razao)) o.razaoTEF = razao;
    if (std::filesystem::is_directory(ZtPath("exporta/"))) {
        o.pastaExportacao = ZtPath("exporta/");
        // The printer's serial is needed only to build the export file names. `ecf` is the record
        // number in this file; beyond its end the serial stays empty.
        const auto ecfs = LeRegistros<REG_DPL_ECF>(app.GetNomeArquivo(ARQ_DPL_ECF, empresa));
        if (ecf < ecfs.size())
            o.serieECF = std::string(ecfs[ecf].cNumeroSerie, strnlen(ecfs[ecf].cNumeroSerie, sizeof ecfs[ecf].cNumeroSerie));
    }
    return o;
}

// The verifier lives for this one call, which keeps its reference to `opcoes` valid and starts
// each run with empty indexes.
std::vector<SViolacao> VerificaDia(const SOpcoesVerificaDia& opcoes) { return CVerificador(opcoes).Executa(); }

// One line for each violation, such as "[gt] GT 900, ...", in the order found. An empty string
// means there were none, so a test can print it as its failure message.
std::string TextoViolacoes(const std::vector<SViolacao>& violacoes) {
    std::string r;
    for (const SViolacao& v : violacoes) r += "[" + v.regra + "] " + v.texto + "\n";
    return r;
}
