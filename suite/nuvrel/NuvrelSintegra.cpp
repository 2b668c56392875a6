/*
 * Turns the till's local records, completed with those of the central database, into the Sintegra
 * text file of a period. GeraVendaPeriodo reads the local files, appends the central sales and
 * reductions to the same vectors, and builds a CArquivoSintegra over them. Its constructor does
 * the selecting, summing and counting; Escreve then hands out the lines in file order, working the
 * item lines out again instead of storing them. The object keeps a reference to the movements and
 * pointers into them, so they must outlive it and stay unchanged once it is built. Data that fits
 * no field throws std::range_error.
 */
#include "suite/nuvrel/NuvrelSintegra.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/dates/DMA.h"
#include "foundation/money/Arredondamento.h"
#include "foundation/registry/Caminhos.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/nuvrel/NuvrelMenuFiscal.h"
#include "suite/nuvrel/NuvrelMovimentosCentrais.h"
#include "suite/nuvrel/NuvrelRegistrosFiscais.h"

namespace {

// The local files read, by number.
constexpr uint16_t kArqCupons = 1, kArqItens = 3, kArqMapas = 6, kArqAliquotasMapas = 7, kArqECFs = 12,
                   kArqProdutos = 20, kArqServicos = 28;

std::string Texto(const std::string& t, uint16_t largura) { return CampoTextoFiscal(t, largura); }
std::string Digitos(const std::string& t, uint16_t largura) { return CampoDigitosFiscal(t, largura); }
std::string Brancos(size_t n) { return std::string(n, ' '); }

std::string Numero(int64_t valor, uint16_t largura) {
    // Tested before the cast, which would make a huge positive number of it. Totals that end up
    // negative therefore stop the file at this point.
    if (valor < 0) throw std::range_error("valor negativo");
    return CampoNumeroFiscal(static_cast<uint64_t>(valor), largura);
}

// Money (ten-thousandths) to cents, half away from zero.
int64_t Centavos(int64_t v) { return zt_money_arredonda::UnidadesMeioLongeDoZero(v, 100); }
// A quantity (ten-thousandths) to thousandths, half away from zero.
int64_t Milesimos(int64_t q) { return zt_money_arredonda::UnidadesMeioLongeDoZero(q, 10); }
// The ICMS of a base in cents at a rate in hundredths of a percent, half away from zero.
int64_t Icms(int64_t base, uint16_t aliquota) {
    // A base of 100,03 at 18% is 10003 * 1800 / 10000 = 1800,54, so 1801 cents.
    return zt_money_arredonda::UnidadesMeioLongeDoZero(base * aliquota, 10000);
}

// yyyymmdd of a day number.
std::string Data(uint16_t dia) {
    if (!DMAValido(dia)) throw std::range_error("dia fora do calendário");
    uint16_t d = 0, m = 0, a = 0;
    DesmontaDMA(dia, &d, &m, &a);
    return Numero(a, 4) + Numero(m, 2) + Numero(d, 2);
}

// The field is taken as a reference to the array so that sizeof gives its full width; through a
// pointer it would give the size of the pointer.
template <class R>
std::string Local(const R& campo) {
    return CampoRegistroLocal(campo, sizeof campo);
}

// Both tests are needed: "CANC" also has four characters, and only the digit test tells it from a
// rate such as "1800".
bool EhAliquota(const std::string& situacao) {
    return situacao.size() == 4 && situacao.find_first_not_of("0123456789") == std::string::npos;
}
// Situations that are not rates give 0, and with it an ICMS of 0. Four digits reach 9999 at most,
// which fits the type.
uint16_t AliquotaDe(const std::string& situacao) {
    return EhAliquota(situacao) ? static_cast<uint16_t>(std::stoul(situacao)) : 0;
}

// The tax situation of a sold item: its ICMS rate, F, I, N, or ISS for services.
std::string SituacaoItem(const REG_DPL_CX_CI& i) {
    // Tested before the letter, so a service is ISS whatever letter its item carries.
    if (i.cTipo == 1) return "ISS";
    switch (i.cSitTributariaECF) {
    case 'T':
    // The item's rate has two more decimals than the file's: 180000 becomes "1800", that is
    // 18,00%.
    case 'R': return Numero(i.vAliquota / 100, 4);
    case 'S': return "ISS";
    case 'F': return "F";
    case 'I': return "I";
    case 'N': return "N";
    default: break;
    }
    throw std::range_error("situação tributária desconhecida no item do cupom");
}

template <class R>
std::vector<R> Le(const std::string& base, uint16_t numero, const std::string& empresa) {
    return LeRegistrosLocais<R>(NomeArquivoLocal(base, numero, empresa));
}

// The records [primeiro, primeiro + quantidade) of a copy, or nothing when they
// are not all there (a child never written stays out of the file).
template <class R>
std::pair<const R*, size_t> Filhos(const std::vector<R>& todos, int32_t primeiro, uint16_t quantidade) {
    // Record 0 is not a real record, so a first child of 0 or less means there are none.
    if (primeiro <= 0 || quantidade == 0) return {nullptr, 0};
    const size_t inicio = static_cast<size_t>(primeiro);
    // With 10 entries, children 8 and 9 are given, but a request for three from 8 gives nothing
    // rather than a part. The pointer returned goes stale if the vector grows.
    if (inicio + quantidade > todos.size()) return {nullptr, 0};
    return {todos.data() + inicio, quantidade};
}

// Finds the serial number that goes with an ECF number. emplace keeps the first entry, so the ECF
// file's serial wins and the control record's is used only for an ECF the file does not give.
// Entries with no number or a blank serial are skipped, and asking for an unknown ECF throws,
// since the lines cannot be written without it.
class CSeriesECF {
public:
    CSeriesECF(const std::vector<REG_DPL_ECF>& ecfs, uint16_t ecfControle, const std::string& serieControle) {
        for (size_t n = 1; n < ecfs.size(); ++n) {
            // Only the low 16 bits are the ECF number the coupons use: 0x00010003 stands for ECF
            // 3.
            const uint16_t ecf = static_cast<uint16_t>(ecfs[n].lPonteiroECF & 0xFFFF);
            const std::string serie = Local(ecfs[n].cNumeroSerie);
            if (ecf && !serie.empty()) m_series.emplace(ecf, serie);
        }
        if (ecfControle && !serieControle.empty()) m_series.emplace(ecfControle, serieControle);
    }
    const std::string& Serie(uint16_t ecf) const {
        const auto achado = m_series.find(ecf);
        if (achado == m_series.end())
            throw std::range_error("o ECF " + std::to_string(ecf) + " não tem número de série na réplica local");
        return achado->second;
    }

private:
    std::map<uint16_t, std::string> m_series;
};

// Finds the product or service a sold item points to. The maps hold addresses of records inside
// the caller's vectors, so those vectors must neither grow nor go away while the catalogue is in
// use. If two records share a number, the first one is kept.
class CCatalogoSintegra {
public:
    CCatalogoSintegra(const std::vector<REG_DPL_PRODUTOS>& produtos, const std::vector<REG_DPL_SERVICOS>& servicos) {
        // The keys are read out of the packed records (emplace takes references).
        for (size_t n = 1; n < produtos.size(); ++n)
            m_produtos.emplace(static_cast<uint32_t>(produtos[n].lPonteiroProduto), &produtos[n]);
        for (size_t n = 1; n < servicos.size(); ++n)
            m_servicos.emplace(static_cast<uint32_t>(servicos[n].lPonteiroServico), &servicos[n]);
    }
    // Products and services have separate numbering, and cTipo chooses the map. The rate is left
    // at 0 here because it comes from the item sold, not from the catalogue; the constructor of
    // CArquivoSintegra fills it in.
    SProdutoSintegra Produto(const REG_DPL_CX_CI& i) const {
        const uint32_t ponteiro = static_cast<uint32_t>(i.lPonteiroProduto);
        if (i.cTipo == 1) {
            const auto s = m_servicos.find(ponteiro);
            if (s == m_servicos.end()) throw Ausente("serviço", ponteiro);
            return {Local(s->second->cCodigo), Local(s->second->cDescricao), Local(s->second->cUnidade), 0};
        }
        const auto p = m_produtos.find(ponteiro);
        if (p == m_produtos.end()) throw Ausente("produto", ponteiro);
        return {Local(p->second->cCodigo), Local(p->second->cDescricao), Local(p->second->cUnidade), 0};
    }

private:
    static std::range_error Ausente(const char* tipo, uint32_t ponteiro) {
        return std::range_error(std::string("o ") + tipo + " " + std::to_string(ponteiro) +
                                " de um cupom não está na réplica local");
    }
    std::unordered_map<uint32_t, const REG_DPL_PRODUTOS*> m_produtos;
    std::unordered_map<uint32_t, const REG_DPL_SERVICOS*> m_servicos;
};

// Adds one item to its summary. Code and situation are part of the summary's key, so assigning
// them again on each item writes the same values.
void Soma(SResumoSintegra& s, const SItemSintegra& i, const std::string& situacao, int64_t valor) {
    s.codigo = i.codigo;
    s.situacao = situacao;
    s.quantidade += i.quantidade;
    s.valor += valor;
    s.base += i.base;
}

// The tax is worked out once on the summed base, so it can differ from the sum of the item lines.
// Three items of 0,03 at 18% round to 0,01 each, 0,03 in all, while the base of 0,09 gives 0,0162,
// rounded to 0,02.
void FechaResumo(SResumoSintegra& s) { s.icms = Icms(s.base, AliquotaDe(s.situacao)); }

// Both ends are included. Day 0 marks a record without a date and is left out even if the period
// started at 0.
bool NoPeriodo(uint32_t dia, uint32_t inicio, uint32_t fim) { return dia != 0 && dia >= inicio && dia <= fim; }

}  // namespace

// Only copies the texts. Punctuation in the CNPJ, postcode or telephone stays here and is dropped
// by Digitos when the records are built.
SEstabelecimentoSintegra EstabelecimentoSintegra(const REG_DPL_CONTROLE& c) {
    SEstabelecimentoSintegra e;
    e.cnpj = Local(c.cIdentificacao14);
    e.inscricaoEstadual = Local(c.cIdentificacao8);
    e.razaoSocial = Local(c.cRazaoSocial);
    e.municipio = Local(c.cMunicipio);
    e.uf = Local(c.cUF);
    e.fax = Local(c.cFax);
    e.logradouro = Local(c.cEndereco);
    e.numero = Local(c.cNumero);
    e.complemento = Local(c.cComplemento);
    e.bairro = Local(c.cBairro);
    e.cep = Local(c.cCEP);
    e.contato = Local(c.cContato);
    e.telefone = Local(c.cTelefone);
    return e;
}

SReducaoSintegra ReducaoSintegra(const REG_DPL_MAPA_RESUMO& mapa, const std::vector<REG_DPL_MR_ALIQ>& aliquotas,
                                 const std::string& serie, const STotaisISS& iss) {
    // Refused before the casts to unsigned below, which would hide the sign.
    if (mapa.lCOOInicial < 0 || mapa.lCOOFinal < 0) throw std::range_error("COO negativo no Mapa Resumo");
    SReducaoSintegra r;
    r.dia = mapa.iDataMovimento;
    r.serie = serie;
    r.ecf = mapa.iPonteiroECF;
    r.cooInicial = static_cast<uint32_t>(mapa.lCOOInicial);
    r.cooFinal = static_cast<uint32_t>(mapa.lCOOFinal);
    r.crz = mapa.iContReducaoZ;
    r.cro = mapa.iContador114;
    r.vendaBruta = Centavos(mapa.vValorVendaBruta);
    r.grandeTotal = Centavos(mapa.vValorGrandeTotal);
    // ICMS rates are kept even with a zero value, unlike the fixed totalisers further down.
    for (const auto& a : aliquotas)
        if (a.cEhAliquotaDeICMS) r.totalizadores.push_back({Numero(a.iAliq, 4), Centavos(a.vValorAliq)});
    // Copies of the packed record's fields (a reference to one would be misaligned).
    const std::pair<const char*, int64_t> outros[] = {
        {"F", int64_t{mapa.vValorSubTribut}}, {"I", int64_t{mapa.vValorIsenta}},
        {"N", int64_t{mapa.vValorNaoIncidencia}}, {"CANC", int64_t{mapa.vValorCancel}},
        {"DESC", int64_t{mapa.vValorDescontos}}, {"ISS", int64_t{mapa.vValorISSQN}},
    };
    for (const auto& [codigo, valor] : outros) {
        // The map's cancellations and discounts lack the ISS part, which the caller summed from
        // the coupons; it is added only to those two codes. CANC with 5,00 on the map and 2,00 of
        // ISS goes out as 700 cents.
        const int64_t deISS = std::string(codigo) == "CANC" ? Centavos(iss.cancelamentos)
                              : std::string(codigo) == "DESC" ? Centavos(iss.descontos)
                                                               : 0;
        // A totaliser whose total is zero gets no 60A line.
        if (Centavos(valor) + deISS != 0) r.totalizadores.push_back({codigo, Centavos(valor) + deISS});
    }
    return r;
}

// The widths add up to 126 characters, as do those of records 11, 60 and 75 below. A change to one
// field has to be made up in another or in the blanks at the end.
std::string RegistroSintegra10(const SEstabelecimentoSintegra& e, uint16_t inicio, uint16_t fim) {
    // Structure 3 (the current layout), nature 3 (all the operations), purpose 1 (normal).
    return "10" + Digitos(e.cnpj, 14) + Texto(e.inscricaoEstadual, 14) + Texto(e.razaoSocial, 35) +
           Texto(e.municipio, 30) + Texto(e.uf, 2) + Digitos(e.fax, 10) + Data(inicio) + Data(fim) + "331";
}

std::string RegistroSintegra11(const SEstabelecimentoSintegra& e) {
    return "11" + Texto(e.logradouro, 34) + Digitos(e.numero, 5) + Texto(e.complemento, 22) + Texto(e.bairro, 15) +
           Digitos(e.cep, 8) + Texto(e.contato, 28) + Digitos(e.telefone, 12);
}

std::string RegistroSintegra60M(const SReducaoSintegra& r) {
    return "60M" + Data(r.dia) + Texto(r.serie, 20) + Numero(r.ecf, 3) + "2D" + Numero(r.cooInicial, 6) +
           Numero(r.cooFinal, 6) + Numero(r.crz, 6) + Numero(r.cro, 3) + Numero(r.vendaBruta, 16) +
           Numero(r.grandeTotal, 16) + Brancos(37);
}

std::string RegistroSintegra60A(const SReducaoSintegra& r, const STotalizadorSintegra& t) {
    return "60A" + Data(r.dia) + Texto(r.serie, 20) + Texto(t.codigo, 4) + Numero(t.centavos, 12) + Brancos(79);
}

std::string RegistroSintegra60D(uint16_t dia, const std::string& serie, const SResumoSintegra& s) {
    return "60D" + Data(dia) + Texto(serie, 20) + Texto(s.codigo, 14) + Numero(s.quantidade, 13) +
           Numero(s.valor, 16) + Numero(s.base, 16) + Texto(s.situacao, 4) + Numero(s.icms, 13) + Brancos(19);
}

// The item's own ICMS goes here, rounded item by item. A COO above 999999 or an item number above
// 999 does not fit and throws.
std::string RegistroSintegra60I(const SItemSintegra& i) {
    return "60I" + Data(i.dia) + Texto(i.serie, 20) + "2D" + Numero(i.coo, 6) + Numero(i.item, 3) +
           Texto(i.codigo, 14) + Numero(i.quantidade, 13) + Numero(i.unitario, 13) + Numero(i.base, 12) +
           Texto(i.situacao, 4) + Numero(i.icms, 12) + Brancos(16);
}

std::string RegistroSintegra60R(uint16_t mes, uint16_t ano, const SResumoSintegra& s) {
    return "60R" + Numero(mes, 2) + Numero(ano, 4) + Texto(s.codigo, 14) + Numero(s.quantidade, 13) +
           Numero(s.valor, 16) + Numero(s.base, 16) + Texto(s.situacao, 4) + Brancos(54);
}

std::string RegistroSintegra75(uint16_t inicio, uint16_t fim, const SProdutoSintegra& p) {
    // The replica holds no NCM: that field stays blank; no IPI, reduction or substitution base.
    return "75" + Data(inicio) + Data(fim) + Texto(p.codigo, 14) + Brancos(8) + Texto(p.descricao, 53) +
           Texto(p.unidade, 6) + Numero(0, 5) + Numero(p.aliquotaICMS, 4) + Numero(0, 5) + Numero(0, 13);
}

// Builds the closing lines: one total for each record type, then "99" with the number of lines in
// the whole file. Each line repeats the establishment's identification and takes up to nine totals
// of 10 characters.
std::vector<std::string> RegistrosSintegra90(const SEstabelecimentoSintegra& e,
                                             const std::vector<std::pair<std::string, uint32_t>>& tipos,
                                             uint32_t linhasAntes) {
    constexpr size_t kPorLinha = 9;
    const size_t totais = tipos.size() + 1;   // and "99"
    // Division rounded up: two types and "99" make 3 totals and one line; nine types and "99" make
    // 10 totals and two lines.
    const size_t quantidade = (totais + kPorLinha - 1) / kPorLinha;
    auto pares = tipos;
    // The file total counts these closing lines as well, so their number must be known first: 17
    // lines before and one here give 18.
    pares.emplace_back("99", linhasAntes + static_cast<uint32_t>(quantidade));
    std::vector<std::string> linhas;
    for (size_t l = 0; l < quantidade; ++l) {
        std::string linha = "90" + Digitos(e.cnpj, 14) + Texto(e.inscricaoEstadual, 14);
        for (size_t p = l * kPorLinha; p < pares.size() && p < (l + 1) * kPorLinha; ++p)
            linha += Texto(pares[p].first, 2) + Numero(pares[p].second, 8);
        // Blanks fill the line up to its last position, which holds the number of type 90 lines.
        // It is a single digit, so ten such lines would throw.
        linha += Brancos(kLarguraSintegra - 1 - linha.size()) + Numero(static_cast<int64_t>(quantidade), 1);
        linhas.push_back(std::move(linha));
    }
    return linhas;
}

SMovimentosSintegra LeMovimentosSintegra(const std::string& base, const std::string& empresa) {
    SMovimentosSintegra m;
    // Parents first: the till writes children before their parent.
    m.cupons = Le<REG_DPL_CX_CC>(base, kArqCupons, empresa);
    // A coupon caught by the read above already has its items on disk when this file is read. Read
    // the other way round, a sale stored in between would have a coupon whose items Filhos does
    // not find.
    m.itens = Le<REG_DPL_CX_CI>(base, kArqItens, empresa);
    m.mapas = Le<REG_DPL_MAPA_RESUMO>(base, kArqMapas, empresa);
    m.aliquotasMapas = Le<REG_DPL_MR_ALIQ>(base, kArqAliquotasMapas, empresa);
    m.ecfs = Le<REG_DPL_ECF>(base, kArqECFs, empresa);
    m.produtos = Le<REG_DPL_PRODUTOS>(base, kArqProdutos, empresa);
    m.servicos = Le<REG_DPL_SERVICOS>(base, kArqServicos, empresa);
    return m;
}

// Appends the central coupons and reductions to the local vectors and renumbers their links to
// fit. An exception on the way leaves m partly extended, so the caller must then discard it.
void AcrescentaMovimentosCentrais(CBaseCentral& base, const std::string& empresa, const std::set<uint16_t>& ecfs,
                                  uint32_t inicio, uint32_t fim, SMovimentosSintegra& m) {
    // The keys are gathered before anything is appended, so at this point they describe the local
    // records only.
    CChavesLocais locais;
    for (size_t n = 1; n < m.cupons.size(); ++n) locais.Cupom(m.cupons[n]);
    for (size_t n = 1; n < m.mapas.size(); ++n) locais.Mapa(m.mapas[n]);
    // Record 0 holds no record, even when the local file was missing.
    if (m.cupons.empty()) m.cupons.emplace_back();
    // In an empty vector the first central item would take position 0, which Filhos reads as no
    // children.
    if (m.itens.empty()) m.itens.emplace_back();
    if (m.mapas.empty()) m.mapas.emplace_back();
    if (m.aliquotasMapas.empty()) m.aliquotasMapas.emplace_back();
    for (const uint16_t ecf : ecfs) {
        CMovimentosCentrais central(base, empresa, ecf, inicio, fim, locais);
        central.Cupons([&](const SCupomCentral& c) {
            REG_DPL_CX_CC cc = c.cupom;
            // The size before the insertion is the position of the first item to be added: with 41
            // entries, a coupon of three items points to 41 and the vector ends with 44. Inserting
            // first would make the link point past its own items.
            cc.lPonteiroItens = c.itens.empty() ? 0 : static_cast<int32_t>(m.itens.size());
            cc.iQtdItens = static_cast<uint16_t>(c.itens.size());
            m.itens.insert(m.itens.end(), c.itens.begin(), c.itens.end());
            m.cupons.push_back(cc);
            return true;
        });
        central.Mapas([&](const SMapaCentral& z) {
            REG_DPL_MAPA_RESUMO r = z.mapa;
            // The same renumbering for the rates of a reduction: the link is taken before the
            // insertion.
            r.lPonteiroAliq = z.aliquotas.empty() ? 0 : static_cast<int32_t>(m.aliquotasMapas.size());
            r.iQtdAliq = static_cast<uint16_t>(z.aliquotas.size());
            m.aliquotasMapas.insert(m.aliquotasMapas.end(), z.aliquotas.begin(), z.aliquotas.end());
            m.mapas.push_back(r);
            return true;
        });
    }
}

std::set<uint16_t> ECFsDoPeriodo(const SMovimentosSintegra& m, uint16_t ecfControle, uint32_t inicio, uint32_t fim) {
    // The control record's ECF is in the set even when it has no local movement in the period, so
    // its central sales are still looked for.
    std::set<uint16_t> ecfs{ecfControle};
    for (size_t n = 1; n < m.cupons.size(); ++n)
        if (NoPeriodo(m.cupons[n].iDataEmissao, inicio, fim)) ecfs.insert(static_cast<uint16_t>(m.cupons[n].iPonteiroECF));
    for (size_t n = 1; n < m.mapas.size(); ++n)
        if (NoPeriodo(m.mapas[n].iDataMovimento, inicio, fim)) ecfs.insert(static_cast<uint16_t>(m.mapas[n].iPonteiroECF));
    return ecfs;
}

// The state behind CArquivoSintegra: what the constructor works out and Escreve reads back.
struct CArquivoSintegra::SDados {
    SDados(const SMovimentosSintegra& movimentos, uint16_t ecfControle, const std::string& serieControle)
        : m(movimentos), series(m.ecfs, ecfControle, serieControle), catalogo(m.produtos, m.servicos) {}

    // Each item of the period's coupons, in the file's order: `f(item, its
    // product, its tax situation, cancelled, its value in cents)`, false to stop.
    template <class F>
    bool ParaCadaItem(F&& f) const {
        // Needs cupons filled and sorted. The constructor and Escreve both walk it through here,
        // which is what makes the item lines written agree with the sums and counts.
        for (const auto& chave : cupons) {
            const auto& c = m.cupons[std::get<3>(chave)];
            if (c.lNumeroCupom < 0) throw std::range_error("COO negativo num cupom");
            const std::string& serie = series.Serie(c.iPonteiroECF);
            const auto [itens, qtd] = Filhos(m.itens, c.lPonteiroItens, c.iQtdItens);
            for (size_t k = 0; k < qtd; ++k) {
                const REG_DPL_CX_CI& it = itens[k];
                // A cancelled coupon cancels all of its items; otherwise each item answers for
                // itself.
                const bool cancelado = c.cStatus == 1 || it.cCancelado != 0;
                SProdutoSintegra produto = catalogo.Produto(it);
                SItemSintegra i;
                i.dia = c.iDataEmissao;
                i.serie = serie;
                i.coo = static_cast<uint32_t>(c.lNumeroCupom);
                // The number is the position in the coupon, counting cancelled items too: if the
                // second of three is cancelled, the last is still item 3.
                i.item = static_cast<uint16_t>(k + 1);
                i.codigo = produto.codigo;
                i.quantidade = Milesimos(it.vQuantidade);
                i.unitario = Centavos(it.vValorUnitario);
                // Worked out for cancelled items as well, so an unknown letter throws even there.
                // The callback gets this real situation, while the item line shows "CANC".
                const std::string situacao = SituacaoItem(it);
                i.situacao = cancelado ? "CANC" : situacao;
                // Base and tax are set only for items sold at an ICMS rate; the others keep the
                // initial values of the item.
                if (!cancelado && EhAliquota(situacao)) {
                    i.base = Centavos(it.vValorFinalVenda);
                    i.icms = Icms(i.base, AliquotaDe(situacao));
                }
                if (!f(i, produto, situacao, cancelado, Centavos(it.vValorFinalVenda))) return false;
            }
        }
        return true;
    }

    // Must stay declared before series and catalogo: members are initialised in the order of
    // declaration, and both are built from it. It is a reference to the caller's movements, not a
    // copy.
    const SMovimentosSintegra& m;
    const CSeriesECF series;
    const CCatalogoSintegra catalogo;
    uint16_t primeiro = 0, ultimo = 0;
    std::vector<std::string> inicio;   // 10, 11, then 60M and its 60A: a few lines a day
    // The period's coupons by day, ECF and COO (and record number).
    std::vector<std::tuple<uint16_t, uint16_t, int32_t, size_t>> cupons;
    // Only the count is kept. Escreve produces the lines again from the coupons, so memory does
    // not grow with each item sold.
    size_t itens = 0;                  // 60I lines
    // Keyed by day, serial number, product code and tax situation; the key's order is the order of
    // the 60D lines. A product sold at two rates on one day has two entries.
    std::map<std::tuple<uint16_t, std::string, std::string, std::string>, SResumoSintegra> porDia;
    // The year comes before the month in the key so that December of one year is written before
    // January of the next.
    std::map<std::tuple<uint16_t, uint16_t, std::string, std::string>, SResumoSintegra> porMes;
    std::map<std::string, SProdutoSintegra> produtos;
    std::vector<std::string> totais;   // 90
};

CArquivoSintegra::CArquivoSintegra(const SMovimentosSintegra& m, const SEstabelecimentoSintegra& e, uint32_t inicio,
                                   uint32_t fim, uint16_t ecfControle, const std::string& serieControle) {
    // Checked as 32-bit values before they are narrowed, since a number too large could wrap into
    // a valid day. Testing fim against the maximum covers inicio too, as it is not greater.
    if (inicio > fim || fim > kDMAMaximo || !DMAValido(static_cast<DMA>(inicio)) || !DMAValido(static_cast<DMA>(fim)))
        throw std::range_error("período fora do calendário");
    m_d = std::make_unique<SDados>(m, ecfControle, serieControle);
    SDados& d = *m_d;
    d.primeiro = static_cast<uint16_t>(inicio);
    d.ultimo = static_cast<uint16_t>(fim);
    d.inicio = {RegistroSintegra10(e, d.primeiro, d.ultimo), RegistroSintegra11(e)};
    uint32_t registros60 = 0;

    // A coupon stored twice (a sale left open by a crash and stored again
    // when the next start cancelled it) counts once, by its last record.
    std::map<std::tuple<uint16_t, uint16_t, int32_t>, size_t> ultimoRegistro;   // (ECF, day, COO) -> record
    // Records are visited in file order and each assignment replaces the one before, so the
    // highest record number stays. If records 5 and 9 hold the same coupon, 9 is the one that
    // counts.
    for (size_t n = 1; n < m.cupons.size(); ++n)
        ultimoRegistro[{static_cast<uint16_t>(m.cupons[n].iPonteiroECF), static_cast<uint16_t>(m.cupons[n].iDataEmissao),
                        static_cast<int32_t>(m.cupons[n].lNumeroCupom)}] = n;
    // True for the record that represents its coupon. Every key asked for was put in by the loop
    // above, so the lookup adds no entry. Both the ISS totals and the period's list use it, so
    // that a repeated coupon is not summed twice.
    const auto ultimo = [&](size_t n) {
        const auto& c = m.cupons[n];
        return ultimoRegistro[{static_cast<uint16_t>(c.iPonteiroECF), static_cast<uint16_t>(c.iDataEmissao),
                               static_cast<int32_t>(c.lNumeroCupom)}] == n;
    };

    // 60M and its 60A, by day, ECF and reduction counter.
    std::map<std::tuple<uint16_t, uint16_t, uint16_t, size_t>, size_t> mapas;
    // The record number closes the key, so two maps with the same day, ECF and counter both
    // remain.
    for (size_t n = 1; n < m.mapas.size(); ++n) {
        const auto& mr = m.mapas[n];
        if (NoPeriodo(mr.iDataMovimento, inicio, fim))
            mapas.emplace(std::make_tuple(static_cast<uint16_t>(mr.iDataMovimento), static_cast<uint16_t>(mr.iPonteiroECF),
                                          static_cast<uint16_t>(mr.iContReducaoZ), n),
                          n);
    }
    for (const auto& [chave, n] : mapas) {
        const auto& mr = m.mapas[n];
        const auto [aliq, qtd] = Filhos(m.aliquotasMapas, mr.lPonteiroAliq, mr.iQtdAliq);
        // Its ISS totalisers from the coupons it closed, rounded as that day's printer rounded.
        STotaisISS iss;
        // Goes through all the coupons and not just the period's list, which is not built yet;
        // CupomDaReducao decides which ones belong to this reduction.
        for (size_t k = 1; k < m.cupons.size(); ++k) {
            const auto& c = m.cupons[k];
            if (!CupomDaReducao(mr, c) || !ultimo(k)) continue;
            const auto [itens, qtdItens] = Filhos(m.itens, c.lPonteiroItens, c.iQtdItens);
            for (size_t i = 0; i < qtdItens; ++i) SomaItemTotaisISS(iss, c, itens[i], mr.cTruncamento ? 'T' : 'A');
        }
        // When Filhos finds no rates, the pointer is null and the count 0, which gives an empty
        // vector.
        const SReducaoSintegra r = ReducaoSintegra(mr, std::vector<REG_DPL_MR_ALIQ>(aliq, aliq + qtd),
                                                   d.series.Serie(mr.iPonteiroECF), iss);
        d.inicio.push_back(RegistroSintegra60M(r));
        for (const auto& t : r.totalizadores) d.inicio.push_back(RegistroSintegra60A(r, t));
        registros60 += 1 + static_cast<uint32_t>(r.totalizadores.size());
    }

    // The coupons of the period, by day, ECF and COO; their items give 60I,
    // and, when neither the coupon nor the item was cancelled, 60D and 60R.
    for (size_t n = 1; n < m.cupons.size(); ++n) {
        const auto& c = m.cupons[n];
        if (NoPeriodo(c.iDataEmissao, inicio, fim) && ultimo(n))
            d.cupons.emplace_back(static_cast<uint16_t>(c.iDataEmissao), static_cast<uint16_t>(c.iPonteiroECF),
                                  static_cast<int32_t>(c.lNumeroCupom), n);
    }
    // The tuples compare by day, ECF, COO and then record number. The sort must come before the
    // walk below, since the item lines and the first sale of each product follow this order.
    std::sort(d.cupons.begin(), d.cupons.end());
    d.ParaCadaItem([&](const SItemSintegra& i, SProdutoSintegra& produto, const std::string& situacao,
                       bool cancelado, int64_t valor) {
        ++d.itens;
        produto.aliquotaICMS = AliquotaDe(situacao);
        // emplace keeps the first item seen for a code, so a product sold first at 18% and later
        // at 12% has 1800 in its 75 line. This comes before the test for cancellation because a
        // cancelled item still has a 60I line naming its product.
        d.produtos.emplace(produto.codigo, produto);
        if (cancelado) return true;
        uint16_t dia = 0, mes = 0, ano = 0;
        DesmontaDMA(i.dia, &dia, &mes, &ano);
        Soma(d.porDia[{i.dia, i.serie, i.codigo, situacao}], i, situacao, valor);
        Soma(d.porMes[{ano, mes, i.codigo, situacao}], i, situacao, valor);
        return true;
    });
    // Only after the whole walk, when the bases are complete.
    for (auto& [chave, s] : d.porDia) FechaResumo(s);
    for (auto& [chave, s] : d.porMes) FechaResumo(s);
    registros60 += static_cast<uint32_t>(d.porDia.size() + d.itens + d.porMes.size());

    std::vector<std::pair<std::string, uint32_t>> tipos;
    if (registros60) tipos.emplace_back("60", registros60);
    if (!d.produtos.empty()) tipos.emplace_back("75", static_cast<uint32_t>(d.produtos.size()));
    // Each line ahead of the closing ones, 10 and 11 included. One reduction with 3 totalisers, 2
    // daily sums, 5 items, 2 monthly sums and 2 products give 6 + 2 + 5 + 2 + 2 = 17, of which 13
    // are of type 60.
    const size_t antes = d.inicio.size() + d.porDia.size() + d.itens + d.porMes.size() + d.produtos.size();
    d.totais = RegistrosSintegra90(e, tipos, static_cast<uint32_t>(antes));
}

// Defined here because SDados is complete only in this file, and the unique_ptr needs the full
// type to delete it.
CArquivoSintegra::~CArquivoSintegra() = default;

// Must match the number of lines Escreve hands out; a new group of lines has to be added to both
// and to the counts in the constructor.
size_t CArquivoSintegra::Linhas() const {
    const SDados& d = *m_d;
    return d.inicio.size() + d.porDia.size() + d.itens + d.porMes.size() + d.produtos.size() + d.totais.size();
}

// Hands the lines over in the order the totals assume and stops at the first one refused. It can
// be called again, as it changes nothing in the object.
bool CArquivoSintegra::Escreve(const std::function<bool(const std::string&)>& linha) const {
    const SDados& d = *m_d;
    for (const auto& l : d.inicio)
        if (!linha(l)) return false;
    for (const auto& [chave, s] : d.porDia)
        if (!linha(RegistroSintegra60D(std::get<0>(chave), std::get<1>(chave), s))) return false;
    const bool itens = d.ParaCadaItem(
        [&](const SItemSintegra& i, const SProdutoSintegra&, const std::string&, bool, int64_t) {
            return linha(RegistroSintegra60I(i));
        });
    if (!itens) return false;
    // The key holds the year first while the record takes the month first, hence the swapped
    // positions.
    for (const auto& [chave, s] : d.porMes)
        if (!linha(RegistroSintegra60R(std::get<1>(chave), std::get<0>(chave), s))) return false;
    for (const auto& [codigo, p] : d.produtos)
        if (!linha(RegistroSintegra75(d.primeiro, d.ultimo, p))) return false;
    for (const auto& l : d.totais)
        if (!linha(l)) return false;
    return true;
}

// The whole file in memory. The callback accepts each line, so the result of Escreve tells nothing
// and is not read.
std::vector<std::string> MontaArquivoSintegra(const SMovimentosSintegra& m, const SEstabelecimentoSintegra& e,
                                              uint32_t inicio, uint32_t fim, uint16_t ecfControle,
                                              const std::string& serieControle) {
    const CArquivoSintegra arquivo(m, e, inicio, fim, ecfControle, serieControle);
    std::vector<std::string> linhas;
    linhas.reserve(arquivo.Linhas());
    arquivo.Escreve([&](const std::string& l) {
        linhas.push_back(l);
        return true;
    });
    return linhas;
}

bool GravaArquivoSintegra(const CArquivoSintegra& arquivo, const std::string& caminho, ArquivosGerados& gerados) {
    return GravaArquivoFiscalLinhas(
        caminho, "Vendas do Período",
        [&](CSaidaLinhas& saida) {
            // The number of lines is given before the first is written; Linhas knows it without
            // producing them.
            saida.Previstas(arquivo.Linhas());
            return arquivo.Escreve([&](const std::string& l) { return saida.Linha(l); });
        },
        gerados);
}

namespace {

bool GeraVendaPeriodo(const SPeriodoFiscal& periodo, ArquivosGerados& gerados) {
    REG_DPL_CONTROLE c{};
    std::string serie;
    if (!ControleFiscalDaEmpresa(&c) || !SerieImpressoraFiscal(&serie)) return false;
    const std::string serieControle = Local(c.cNumeroSerie);
    CBaseCentral central;
    if (!AbreBaseCentral(central)) return false;
    SMovimentosSintegra movimentos = LeMovimentosSintegra(PastaBaseLocal(), CodigoEmpresa(c));
    // Only the central reading is caught here: it shows a notice and gives up before any file is
    // started, instead of writing one without the central sales. Exceptions from building the file
    // below go on to the caller.
    try {
        // The set of ECFs is worked out before the call begins to append, so it comes from the
        // local records alone.
        AcrescentaMovimentosCentrais(central, CodigoEmpresa(c),
                                     ECFsDoPeriodo(movimentos, c.iPonteiroECF, periodo.inicio, periodo.fim),
                                     periodo.inicio, periodo.fim, movimentos);
    } catch (const std::exception& e) {
        MostraAvisoFiscal(std::string("Não foi possível ler as vendas na base de dados central.\n\n") + e.what(),
                          true);
        return false;
    }
    // From here on movimentos must not change, as arquivo points into it. The control record's
    // serial number is preferred and the printer's replaces it when blank; the file name below
    // uses the printer's in either case.
    const CArquivoSintegra arquivo(movimentos, EstabelecimentoSintegra(c), periodo.inicio, periodo.fim,
                                   c.iPonteiroECF, serieControle.empty() ? serie : serieControle);
    const std::string caminho =
        ConcatenaCaminho(periodo.pasta, NomeArquivoFiscal("Sintegra", serie, SufixoPeriodo(periodo)));
    return GravaArquivoSintegra(arquivo, caminho, gerados);
}

}  // namespace

// Only describes the request; the work is in GeraVendaPeriodo, passed as the function to run for
// the period.
bool JQLVendaPeriodo() {
    const SPedidoPeriodo pedido{"Vendas do Período", "VendasPeriodo", true, {{"Sintegra", false}}, ""};
    return ExecutaEntradaFiscal(pedido, PeriodoFiscalInicial(pedido), GeraVendaPeriodo);
}
