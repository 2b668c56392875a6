// The cash report: coupons written to the day files, names from scripted
// sources that count their reads, the report read back from its CSV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "servers/movement/cash/CaixaRelatorioCaixa.h"
#include "servers/movement/cash/testing/CaixaLeituraTeste.h"
#include "suite/felvor/testing/LeCsv.h"

namespace {

namespace fs = std::filesystem;

// Copies the characters without a terminating zero and without a size check: the record must
// already be zeroed, and the text must be shorter than its field, or it runs into the next one.
void PoeTexto(uint8_t* dados, size_t offset, const std::string& texto) {
    std::memcpy(dados + offset, texto.data(), texto.size());
}
// The width written is that of T, so callers name the type: PoeNumero<uint16_t>(d, o, 4) writes
// two bytes, where a plain 4 would be taken as an int and overwrite the two bytes after the field.
// The copy by bytes also works at offsets that are not aligned for T.
template <class T>
void PoeNumero(uint8_t* dados, size_t offset, T v) {
    std::memcpy(dados + offset, &v, sizeof v);
}

// Names made from the pointers; every read counted by kind; a kind may be
// scripted to fail.
class FontesFalsas final : public IFontesRelatorioCaixa {
public:
    // Keyed by the names given to Conta, plus "Fecha". Looking up a kind that was never read gives
    // 0, which is what the tests for no reads compare with.
    std::map<std::string, int> leituras;
    std::map<std::string, HRESULT> falhas;
    // A customer not listed here gets 0, that is no representative, because operator[] adds the
    // missing entry with that value.
    std::map<uint32_t, int32_t> representanteDoCliente;
    std::map<uint32_t, uint16_t> gradeDoProduto;
    bool documentoEmUso = true;
    bool aberta = false;

    // Counts before it looks for a scripted failure, so a read that fails is counted like one that
    // succeeds.
    HRESULT Conta(const char* tipo) {
        ++leituras[tipo];
        auto f = falhas.find(tipo);
        return f == falhas.end() ? S_OK : f->second;
    }
    // Each answer a zeroed record of its own, kept until the fake goes (the
    // report holds the pointer).
    template <class R>
    R* Novo(const R** saida) {
        auto r = std::make_shared<R>();
        // A shared_ptr<void> made from a shared_ptr<R> still destroys an R, which lets one vector
        // keep records of every type alive.
        guardados.push_back(r);
        *saida = r.get();
        return r.get();
    }
    std::vector<std::shared_ptr<void>> guardados;
    HRESULT Abre(const std::string&, uint16_t, int32_t) override {
        const HRESULT hr = Conta("Abre");
        // Stays false when the open is scripted to fail, so after any failed report a test can
        // require that nothing was left open.
        aberta = SUCCEEDED(hr);
        return hr;
    }
    void Fecha() override {
        // Counted directly and not through Conta, since Fecha returns nothing that could be
        // scripted to fail.
        ++leituras["Fecha"];
        aberta = false;
    }
    bool DocumentoEmUso() const override { return documentoEmUso; }
    HRESULT LeVendedor(uint16_t p, const ZT_VENDEDOR** saida) override {
        // Here and in the other record reads the record is filled even when a failure is returned.
        // A report that looked only at the pointer would print the name, and the failure tests
        // would notice.
        const HRESULT hr = Conta("vendedor");
        ZT_VENDEDOR* v = Novo(saida);
        PoeTexto(v->cDados, kVendedorNome, "Vendedor " + std::to_string(p));
        PoeTexto(v->cDados, kVendedorCodigo, "V" + std::to_string(p));
        return hr;
    }
    HRESULT LeEmissora(uint16_t p, const tagREG_EMISSORPS** saida) override {
        const HRESULT hr = Conta("emissora");
        tagREG_EMISSORPS* e = Novo(saida);
        // The branch is the same for every printer while the cash number and the serial follow the
        // pointer: printer 2 reads as "Filial: 4 Caixa: 2 Nº série: BE02".
        PoeNumero<uint16_t>(e->cDados, kEmissoraFilial, 4);
        PoeNumero<uint16_t>(e->cDados, kEmissoraNumeroCaixa, p);
        PoeTexto(e->cDados, kEmissoraNumeroSerie, "BE0" + std::to_string(p));
        PoeTexto(e->cDados, kEmissoraTexto, "ECF" + std::to_string(p));
        return hr;
    }
    HRESULT LeCliente(uint32_t p, const ZTCFRT** saida) override {
        const HRESULT hr = Conta("cliente");
        ZTCFRT* c = Novo(saida);
        PoeTexto(c->cDados, kCfrtNome, "Cliente " + std::to_string(p));
        PoeTexto(c->cDados, kCfrtCodigo, "C" + std::to_string(p));
        PoeTexto(c->cDados, kCfrtCnpjCpf, "0000000000" + std::to_string(p));
        // Only the first pair of the A and B texts is filled. For customer 8 it prints as "11 -
        // 5555-0008", and the two empty pairs print as " - ".
        PoeTexto(c->cDados, kCxCfrtTextosA[0], "11");
        PoeTexto(c->cDados, kCxCfrtTextosB[0], "5555-000" + std::to_string(p));
        PoeNumero<int32_t>(c->cDados, kCfrtRepresentante, representanteDoCliente[p]);
        return hr;
    }
    HRESULT LeRepresentante(uint32_t p, const ZTCFRT** saida) override {
        const HRESULT hr = Conta("representante");
        ZTCFRT* c = Novo(saida);
        PoeTexto(c->cDados, kCfrtNome, "Representante " + std::to_string(p));
        return hr;
    }
    HRESULT LeCondicao(uint16_t p, const _REG_COND_PAGTOPS** saida) override {
        const HRESULT hr = Conta("condicao");
        _REG_COND_PAGTOPS* c = Novo(saida);
        PoeTexto(c->cDados, kCondicaoNome, "Condição " + std::to_string(p));
        return hr;
    }
    HRESULT LeFormaPagamento(uint16_t p, const _REG_DOCUMENTOPS** saida) override {
        const HRESULT hr = Conta("forma");
        _REG_DOCUMENTOPS* f = Novo(saida);
        // Pointer 1 is cash and every other pointer is a cheque, which is how the instalments of
        // GravaDia choose their form.
        PoeTexto(f->cDados, kDocumentoNome, p == 1 ? "Dinheiro" : "Cheque");
        return hr;
    }
    HRESULT LeProdutoLight(uint32_t p, const _REG_PRODUTOLITEPS** saida) override {
        const HRESULT hr = Conta("produto");
        _REG_PRODUTOLITEPS* r = Novo(saida);
        PoeTexto(r->cDados, kProdutoLiteCodigo, "P" + std::to_string(p));
        PoeTexto(r->cDados, kProdutoLiteDescricao, "Produto " + std::to_string(p));
        PoeTexto(r->cDados, kProdutoLiteUnidade, "UN");
        // Grid 0 unless a test lists the product in gradeDoProduto.
        PoeNumero<uint16_t>(r->cDados, kProdutoLiteGrade1, gradeDoProduto[p]);
        return hr;
    }
    HRESULT LeProduto(uint32_t p, const _REG_PRODUTOPS** saida) override {
        const HRESULT hr = Conta("produtoCompleto");
        _REG_PRODUTOPS* r = Novo(saida);
        PoeTexto(r->cDados, kProdutoTexto1, "Texto " + std::to_string(p));
        return hr;
    }
    HRESULT LeServico(uint32_t p, const _REG_SERVICOSPS** saida) override {
        const HRESULT hr = Conta("servico");
        _REG_SERVICOSPS* s = Novo(saida);
        PoeTexto(s->cDados, kServicoCodigo, "S" + std::to_string(p));
        PoeTexto(s->cDados, kServicoDescricao, "Serviço " + std::to_string(p));
        // The service holds a unit number where the product holds the text itself, so its unit has
        // to come from a further read, LeUnidade.
        PoeNumero<uint16_t>(s->cDados, kServicoUnidade, 2);
        return hr;
    }
    HRESULT LeUnidade(uint16_t, const REG_HV_UNIDADEPS** saida) override {
        const HRESULT hr = Conta("unidade");
        REG_HV_UNIDADEPS* u = Novo(saida);
        PoeTexto(u->cDados, kUnidadeSigla, "HORA");
        return hr;
    }
    HRESULT TextoGrade(uint16_t g, uint16_t i, std::string* t) override {
        const HRESULT hr = Conta("grade");
        // Follows the real source: without S_OK the caller's text is not touched.
        if (hr == S_OK) *t = "G" + std::to_string(g) + "-" + std::to_string(i);
        return hr;
    }
    HRESULT LeChavePedidoPreVenda(uint32_t posicao, uint16_t ma, uint32_t* chave) override {
        const HRESULT hr = Conta("preVenda");
        // The order's position is moved by 500 from the pre-sale's, so the two keys can't be
        // confused in a cell: position 42 gives order 542, shown as "0326-000542" and "DOC542".
        if (SUCCEEDED(hr)) *chave = MontaChaveMA(ma, posicao + 500);
        return hr;
    }
    HRESULT LeNumeroDocumento(uint32_t chave, std::string* numero) override {
        const HRESULT hr = Conta("documento");
        *numero = "DOC" + std::to_string(NumeroDaChaveMA(chave));
        return hr;
    }
};

// The tests count days from here: kDia + 1 is 11/03/2026 and kDia + 30 is 09/04/2026.
const DMA kDia = MontaDMA(10, 3, 2026);

// The digit in a parameter's name is its number of decimals: final8 4000000000 is 40,00, aliquota4
// 180000 is 18,00 and ipi4 20000 is 2,00.
tagREG_JQ_CX_CIPS ItemCaixa(uint32_t ponteiro, uint8_t tipo, int64_t final8, int64_t aliquota4, char situacao,
                            int64_t ipi4 = 0) {
    tagREG_JQ_CX_CIPS i;
    std::memset(&i, 0, sizeof i);
    i.regPosProduto.lPonteiroProduto = ponteiro;
    i.cTipo = tipo;
    // Quantity has four decimals, so this is one unit, and the unit price can equal the final
    // value.
    i.vQuantidade = 10000;
    i.vValorUnitario = i.vValorFinalVenda = final8;
    i.vAliquota = aliquota4;
    i.cSitTributariaECF = static_cast<uint8_t>(situacao);
    i.vValorTotalIPI = ipi4;
    return i;
}

tagREG_JQ_CX_CPPS Parcela(uint16_t forma, int64_t valor4, int64_t recebido4, uint16_t vencimento) {
    tagREG_JQ_CX_CPPS p;
    // Only the fixed base part is cleared. The derived part holds the container of cheques, and
    // writing zeros over a constructed container would corrupt it.
    std::memset(static_cast<tagREG_JQ_CX_CPPS_FIXO*>(&p), 0, sizeof(tagREG_JQ_CX_CPPS_FIXO));
    p.iPonteiroFormaPgto = forma;
    p.vValorParcela = valor4;
    p.vValorRecebido = recebido4;
    p.iDataVencimento = vencimento;
    return p;
}

// The texts are copied with strcpy, so the number passed in must fit cNrCheque with its
// terminating zero. The cheque falls due thirty days after kDia, printed as 09/04/26.
tagREG_JQ_CX_CP_CHQPS Cheque(int64_t valor4, const char* numero) {
    tagREG_JQ_CX_CP_CHQPS c;
    std::memset(&c, 0, sizeof c);
    c.vValorCheque = valor4;
    c.iDataDisponivel = kDia + 30;
    std::strcpy(c.cCodBanco, "341");
    std::strcpy(c.cAgencia, "0123");
    std::strcpy(c.cConta, "45678-9");
    std::strcpy(c.cNrCheque, numero);
    std::strcpy(c.cSerie, "A");
    std::strcpy(c.cTitular, "Ana Souza");
    std::strcpy(c.cCNPJ_CPF, "11122233344");
    std::strcpy(c.cMensagem, "ok");
    return c;
}

// Every test starts from a column catalogue, a default choice of columns, an output folder, fresh
// fake sources and a filter for the single day kDia. A test writes its coupons, adjusts filter and
// columns, calls Gera and compares what Tabela and Textos read back.
class CaixaRelatorioCaixa : public CaixaLeituraBase {
protected:
    void SetUp() override {
        CaixaLeituraBase::SetUp();
        const std::string pastaRel = m_root.path() + "relatorios/";
        fs::create_directories(pastaRel);
        // One catalogue line for each known column, as in "CX;204;C204". Binary mode keeps the
        // written line ends, which text mode on Windows would turn into two returns and a line
        // feed.
        std::ofstream cat(pastaRel + "JQCampos.txt", std::ios::binary);
        for (const ColunaRelatorioCaixa& c : kColunasCupomCaixa) cat << "CX;" << c.campo << ";C" << c.campo << "\r\n";
        for (const ColunaRelatorioCaixa& c : kColunasItemCaixa) cat << "CX;" << c.campo << ";C" << c.campo << "\r\n";
        // Closed here so that the buffered lines are on disk before a report looks for them.
        cat.close();
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios", pastaRel);
        // The default cells after the line mark: coupon number, coupon total, customer name,
        // product code and the item's final value.
        Escolhe("204,216,210,301,307");
        m_saida = m_root.path() + "relatorios/LOJA/";
        fs::create_directories(m_saida);
        m_fontes = std::make_shared<FontesFalsas>();
        // The report and the test share this object, so a test can script failures and read the
        // counts between two reports.
        m_cx.Base().DefineFontesRelatorioCaixa(m_fontes);
        m_filtro = tagREG_FITLRO_JQ_CX_CCPS{};
        m_filtro.iDataInicial = m_filtro.iDataFinal = kDia;
        m_filtro.cMostrarCancelados = 1;
    }
    // Replaces the whole choice and so must come before Gera. Cells follow the order of this list:
    // "204,217,210" puts the printer's text before the customer.
    static void Escolhe(const std::string& campos) {
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\CX", "Campos", campos);
    }

    // The fixture's day: a coupon with change, one paid partly by two
    // cheques, a cancelled one.
    void GravaDia() {
        tagREG_JQ_CX_CCPS a = Cupom(121, 1, kDia);
        a.iPonteiroVendedor = 3;
        a.iPonteiroCondicoesPgto = 2;
        std::strcpy(a.cCPF_CNPJ, "12345678901");
        // Coupon amounts have four decimals: total 50,00 and received 60,00, which leaves the
        // change of 10,00 expected on the payment line.
        a.vValorTotal = 500000;
        a.vValorRecebido = 600000;
        a.lHoraEmissao = 93005;
        a.lNrSeqUnico = 77;
        // A product at 18 % and a service at 5 %, so the day has both an ICMS and an ISSQN rate to
        // total, and the coupon needs a subordinate line for its second item.
        PoeItens(a, {ItemCaixa(10, 0, 4000000000, 180000, 'T', 20000), ItemCaixa(20, 1, 1000000000, 50000, 'T')});
        a.pRegParcelasCXps = {Parcela(1, 500000, 600000, kDia)};
        // The count is a field of its own beside the container, and has to be set to agree with
        // it.
        a.iQtdParcelas = 1;
        Grava(a);

        tagREG_JQ_CX_CCPS b = Cupom(122, 1, kDia);
        b.lPonteiroCliente = 8;
        b.vValorTotal = 300000;
        PoeItens(b, {ItemCaixa(11, 0, 3000000000, 180000, 'T', 10000)});
        // One instalment of 10,00 covered by two cheques of 5,00. With the 20,00 in cash below it
        // makes up the coupon's 30,00.
        tagREG_JQ_CX_CPPS p1 = Parcela(2, 100000, 0, kDia + 30);
        p1.pRegChequesParcelasCXps = {Cheque(50000, "000101"), Cheque(50000, "000102")};
        p1.iQtdCHQ = 2;
        b.pRegParcelasCXps = {p1, Parcela(1, 200000, 0, kDia)};
        b.iQtdParcelas = 2;
        Grava(b);

        tagREG_JQ_CX_CCPS c = Cupom(123, 1, kDia);
        // Its 20,00, its taxable value and its IPI of 3,00 are all there to be left out of the
        // totals. It has no instalments, so its payment line is bare.
        c.cStatus = 1;
        c.vValorTotal = 200000;
        PoeItens(c, {ItemCaixa(10, 0, 2000000000, 180000, 'T', 30000)});
        Grava(c);
    }

    // A name of its own for each report lets one test generate several and still read each one
    // back.
    HRESULT Gera(const std::string& nome = "cx.csv") {
        return m_cx.GeraRelatorioCaixa(m_saida + nome, "Caixa", "Loja Ltda", m_filtro);
    }
    std::vector<std::vector<std::string>> Linhas(const std::string& nome = "cx.csv") {
        return LeCsv(ConteudoArquivo(m_saida + nome));
    }
    // The whole text lines, in order.
    std::vector<std::string> Textos(const std::string& nome = "cx.csv") {
        // Only lines of exactly two cells marked T are taken, so a table line can't slip in among
        // the texts.
        std::vector<std::string> t;
        for (const auto& l : Linhas(nome))
            if (l.size() == 2 && l[0] == "T") t.push_back(l[1]);
        return t;
    }
    // The main (P) and subordinate (S) lines, each with its cells.
    std::vector<std::vector<std::string>> Tabela(const std::string& nome = "cx.csv") {
        std::vector<std::vector<std::string>> t;
        for (const auto& l : Linhas(nome))
            if (!l.empty() && (l[0] == "P" || l[0] == "S")) t.push_back(l);
        return t;
    }
    // Looks for a part of a line, for tests where the rest of the text does not matter.
    static bool Tem(const std::vector<std::string>& textos, const std::string& parte) {
        return std::any_of(textos.begin(), textos.end(),
                           [&](const std::string& t) { return t.find(parte) != std::string::npos; });
    }

    std::string m_saida;
    std::shared_ptr<FontesFalsas> m_fontes;
    tagREG_FITLRO_JQ_CX_CCPS m_filtro{};
};

// The day total is 50,00 + 30,00 = 80,00, without the cancelled 20,00. At 18 % the base is 40,00 +
// 30,00 = 70,00, tax 12,60; at 5 % it is 10,00, tax 0,50. IPI is 2,00 + 1,00 = 3,00.
TEST_F(CaixaRelatorioCaixa, TheDayGivesItsLinesCancellationPaymentsChequesAndTotals) {
    GravaDia();
    m_filtro.cMostrarFormasPgto = 1;
    m_filtro.cMostrarDetalhesCheques = 1;
    m_filtro.cMostrarTotalPeriodo = 1;
    m_filtro.cMostrarTotalAliquotas = 1;
    ASSERT_EQ(Gera(), S_OK);

    // A coupon's first item shares the main line with the coupon's cells. Its further items go on
    // S lines with those cells empty.
    const std::vector<std::vector<std::string>> esperado = {
        {"P", "121", "50,00", "", "P10", "40,00"},
        {"S", "", "", "", "S20", "10,00"},
        {"P", "122", "30,00", "Cliente 8", "P11", "30,00"},
        {"P", "123", "20,00", "", "P10", "20,00"},
    };
    EXPECT_EQ(Tabela(), esperado);
    // The order matters here: each coupon's own lines come first, then the day, the period and the
    // taxes. A single instalment carries no ordinal, while two are numbered 1º and 2º.
    const std::vector<std::string> textos = {
        "Condições de Pagamento: Condição 2",
        " Pagamentos:  (Dinheiro 50,00 10/03/2026 Troco: 10,00  ) ",
        " Pagamentos:  (1º - Cheque 10,00 09/04/2026 - 1º - 5,00 2º - 5,00 )  (2º - Dinheiro 20,00 10/03/2026) ",
        "Listagem dos Cheques",
        "Parcela: 1  Data: 09/04/26  Valor: 5,00  Banco: 341  Agência: 0123  Conta: 45678-9  Número: 000101  Série: A",
        "Titular: Ana Souza  CPF/CNPJ: 11122233344  Mensagem: ok",
        "Parcela: 1  Data: 09/04/26  Valor: 5,00  Banco: 341  Agência: 0123  Conta: 45678-9  Número: 000102  Série: A",
        "Titular: Ana Souza  CPF/CNPJ: 11122233344  Mensagem: ok",
        "*** Cupom Nº 000123 foi cancelado ***",
        " Pagamentos: ",
        "Total do dia 10/03/2026: 80,00",
        "Totais no Período (10/03/2026 - 10/03/2026) Geral ---> 80,00",
        "*** Totais de Impostos ***",
        "Alíquota: 18,00 - ICMS - Tributada",
        "Valores:  70,00 - 12,60",
        "Alíquota: 5,00 - ISSQN - Tributada",
        "Valores:  10,00 - 0,50",
        "Valor Total do IPI: 3,00",
    };
    EXPECT_EQ(Textos(), textos);
    // One open and one close of the sources; the closed builder lets the next report run.
    EXPECT_EQ(m_fontes->leituras["Abre"], 1);
    // Checked before the second report below, which would raise the count to two.
    EXPECT_EQ(m_fontes->leituras["Fecha"], 1);
    EXPECT_EQ(Gera("outra.csv"), S_OK);
}

// Of the three coupons, customer 8 belongs to representative 5 and stays, customer 9 belongs to 6
// and goes, and the coupon without a customer stays and shows the filter's representative. The
// total is two coupons of 2,50.
TEST_F(CaixaRelatorioCaixa, ARepresentativeFilterKeepsCouponsWithoutACustomer) {
    m_fontes->representanteDoCliente = {{8, 5}, {9, 6}};
    // The coupons come out in the order they were written, so 208 is expected before 200.
    for (uint32_t cliente : {8u, 9u, 0u}) {
        tagREG_JQ_CX_CCPS c = Cupom(200 + cliente, 1, kDia);
        c.lPonteiroCliente = cliente;
        PoeItens(c, {ItemCaixa(10, 0, 2500000000, 180000, 'T')});
        Grava(c);
    }
    m_filtro.lPonteiroRepresentante = 5;
    m_filtro.cMostrarTotalPeriodo = 1;
    Escolhe("204,210,224");
    ASSERT_EQ(Gera(), S_OK);
    const std::vector<std::vector<std::string>> esperado = {
        {"P", "208", "Cliente 8", "Representante 5"},
        {"P", "200", "", "Representante 5"},
    };
    EXPECT_EQ(Tabela(), esperado);
    // The skipped coupon adds nothing to the totals; the representative is read once.
    EXPECT_TRUE(Tem(Textos(), "Geral ---> 5,00"));
    EXPECT_EQ(m_fontes->leituras["representante"], 1);
}

// Taxes count the T items of both price tables: 10,00 + 20,00 = 30,00 at 18 % is 5,40, and IPI
// 1,00 + 2,00 = 3,00. The exempt item's 4,00 of IPI is left out. The day total remains the whole
// coupon's 2,50, whichever items are shown.
TEST_F(CaixaRelatorioCaixa, TaxSituationFilterLeavesTaxTotalsPriceTableFilterDoesNot) {
    tagREG_JQ_CX_CCPS c = Cupom(300, 1, kDia);
    tagREG_JQ_CX_CIPS tabela7 = ItemCaixa(10, 0, 1000000000, 180000, 'T', 10000);
    tabela7.iPonteiroTabelaPrecos = 7;
    tagREG_JQ_CX_CIPS tabela9 = ItemCaixa(11, 0, 2000000000, 180000, 'T', 20000);
    tabela9.iPonteiroTabelaPrecos = 9;
    // Belongs to the chosen price table but not to the chosen situation, so only the situation
    // filter can remove it.
    tagREG_JQ_CX_CIPS isento = ItemCaixa(12, 0, 4000000000, 0, 'I', 40000);
    isento.iPonteiroTabelaPrecos = 7;
    PoeItens(c, {tabela7, tabela9, isento});
    Grava(c);
    m_filtro.cSitTributariaECF = 'T';
    m_filtro.iPonteiroTabelaPrecosPro = 7;
    m_filtro.cMostrarTotalAliquotas = 1;
    ASSERT_EQ(Gera(), S_OK);
    // Shown: only the item of table 7 with situation T.
    const std::vector<std::vector<std::string>> linhas = {{"P", "300", "2,50", "", "P10", "10,00"}};
    EXPECT_EQ(Tabela(), linhas);
    const std::vector<std::string> textos = {
        "Total do dia 10/03/2026: 2,50",
        "*** Totais de Impostos ***",
        "Alíquota: 18,00 - ICMS - Tributada",
        "Valores:  30,00 - 5,40",
        "Valor Total do IPI: 3,00",
    };
    EXPECT_EQ(Textos(), textos);
}

// The IPI values differ so that a wrong sum shows its cause: 1,00 is right, 6,00 would include the
// cancelled item, and 8,00 the cancelled coupon.
TEST_F(CaixaRelatorioCaixa, CancelledItemsAndCouponsStayOutOfTaxesAndIPI) {
    tagREG_JQ_CX_CCPS a = Cupom(400, 1, kDia);
    tagREG_JQ_CX_CIPS cancelado = ItemCaixa(10, 0, 1000000000, 180000, 'T', 50000);
    cancelado.cStatus = 1;
    PoeItens(a, {ItemCaixa(10, 0, 1000000000, 180000, 'T', 10000), cancelado});
    Grava(a);
    tagREG_JQ_CX_CCPS b = Cupom(401, 1, kDia);
    // Status 1 marks the cancelled coupon of GravaDia; status 2 must be taken as cancelled too.
    b.cStatus = 2;
    PoeItens(b, {ItemCaixa(10, 0, 1000000000, 180000, 'T', 70000)});
    Grava(b);
    m_filtro.cMostrarTotalAliquotas = 1;
    Escolhe("204,311");
    ASSERT_EQ(Gera(), S_OK);
    // Column 311 follows the item's own status: the item of the cancelled coupon 401 still reads
    // "Não", and the cancelled item of coupon 400 reads "Sim".
    const std::vector<std::vector<std::string>> linhas = {
        {"P", "400", "Não"}, {"S", "", "Sim"}, {"P", "401", "Não"}};
    EXPECT_EQ(Tabela(), linhas);
    const std::vector<std::string> textos = {
        "*** Cupom Nº 000401 foi cancelado ***",
        "Total do dia 10/03/2026: 2,50",
        "*** Totais de Impostos ***",
        "Alíquota: 18,00 - ICMS - Tributada",
        "Valores:  10,00 - 1,80",
        "Valor Total do IPI: 1,00",
    };
    EXPECT_EQ(Textos(), textos);
}

// The coupon lies on the middle day of three, so just one day line may appear, and it must name
// 11/03. With a product filter that line gives the item's 15,00 instead of the coupon's total,
// while the period line gives both.
TEST_F(CaixaRelatorioCaixa, ProductFilterDayLinesNameTheDayAndADayWithoutCouponsHasNone) {
    tagREG_JQ_CX_CCPS c = Cupom(500, 1, kDia + 1);
    PoeItens(c, {ItemCaixa(10, 0, 1500000000, 180000, 'T'), ItemCaixa(11, 0, 900000000, 180000, 'T')});
    Grava(c);
    m_filtro.iDataFinal = kDia + 2;
    m_filtro.regPosProduto.lPonteiroProduto = 10;
    m_filtro.cMostrarTotalPeriodo = 1;
    ASSERT_EQ(Gera(), S_OK);
    const std::vector<std::string> textos = {
        "Total do item (Produto) no dia 11/03/2026: 15,00",
        "Totais no Período (10/03/2026 - 12/03/2026) Geral ---> 2,50 Item (Produto)---> 15,00",
    };
    EXPECT_EQ(Textos(), textos);
}

// Coupon 600 has only skipped items: no main line, yet its cancellation and payments are written.
// In 601 the second item takes the main line. Coupon 602 has no items at all and gets the
// placeholder text. The total is 601 and 602 at 2,50 each.
TEST_F(CaixaRelatorioCaixa, ItemsAllPassedOverWriteNoMainLineButTheCouponsOtherLines) {
    // Items without a product pointer are passed over.
    tagREG_JQ_CX_CCPS a = Cupom(600, 1, kDia);
    // Cancelled, so that its cancellation line can be seen to survive without a main line.
    a.cStatus = 1;
    PoeItens(a, {ItemCaixa(0, 0, 100000000, 0, 'T'), ItemCaixa(0, 1, 100000000, 0, 'T')});
    a.pRegParcelasCXps = {Parcela(1, 25000, 0, kDia)};
    a.iQtdParcelas = 1;
    Grava(a);
    tagREG_JQ_CX_CCPS b = Cupom(601, 1, kDia);
    PoeItens(b, {ItemCaixa(0, 0, 100000000, 0, 'T'), ItemCaixa(11, 0, 100000000, 0, 'T')});
    Grava(b);
    tagREG_JQ_CX_CCPS c = Cupom(602, 1, kDia);
    Grava(c);
    m_filtro.cMostrarFormasPgto = 1;
    Escolhe("204,302");
    ASSERT_EQ(Gera(), S_OK);
    const std::vector<std::vector<std::string>> linhas = {
        {"P", "601", "Produto 11"}, {"P", "602", "*** Não foram destacados itens ***"}};
    EXPECT_EQ(Tabela(), linhas);
    const std::vector<std::string> textos = {
        "*** Cupom Nº 000600 foi cancelado ***", " Pagamentos:  (Dinheiro 2,50 10/03/2026) ", " Pagamentos: ",
        " Pagamentos: ", "Total do dia 10/03/2026: 5,00"};
    EXPECT_EQ(Textos(), textos);
}

// Without item columns every coupon has its main line, and its items still
// count in the day's item totals and the tax totals.
TEST_F(CaixaRelatorioCaixa, WithoutItemColumnsTheItemsStillCount) {
    // The product filter narrows the day's item total to 10,00, but taxes still take both items:
    // 15,00 at 18 % is 2,70.
    tagREG_JQ_CX_CCPS a = Cupom(610, 1, kDia);
    PoeItens(a, {ItemCaixa(10, 0, 1000000000, 180000, 'T', 10000), ItemCaixa(11, 0, 500000000, 180000, 'T')});
    Grava(a);
    m_filtro.regPosProduto.lPonteiroProduto = 10;
    m_filtro.cMostrarTotalAliquotas = 1;
    Escolhe("204,216");
    ASSERT_EQ(Gera(), S_OK);
    const std::vector<std::vector<std::string>> linhas = {{"P", "610", "2,50"}};
    EXPECT_EQ(Tabela(), linhas);
    const std::vector<std::string> textos = {
        "Total do item (Produto) no dia 10/03/2026: 10,00", "*** Totais de Impostos ***",
        "Alíquota: 18,00 - ICMS - Tributada", "Valores:  15,00 - 2,70", "Valor Total do IPI: 1,00"};
    EXPECT_EQ(Textos(), textos);
    // With no item column chosen there is no product name to show, so the product must not be
    // read.
    EXPECT_EQ(m_fontes->leituras["produto"], 0);
}

// Each coupon shows its own printer's, customer's and product's columns,
// whichever came before it in the report; each is asked for once.
TEST_F(CaixaRelatorioCaixa, EachCouponShowsItsOwnPrinterCustomerAndProduct) {
    // Printer 1, customer 5 and product 10 return in the third coupon after others came between.
    // Cells kept from the coupon before would show there, and so would a memory of only the last
    // record, through the counts.
    const struct {
        uint32_t coo;
        uint16_t ecf;
        uint32_t cliente, produto;
    } cupons[] = {{620, 1, 5, 10}, {621, 2, 6, 11}, {622, 1, 5, 10}, {623, 3, 6, 11}};
    for (const auto& k : cupons) {
        tagREG_JQ_CX_CCPS c = Cupom(k.coo, k.ecf, kDia);
        c.lPonteiroCliente = k.cliente;
        PoeItens(c, {ItemCaixa(k.produto, 0, 1000000000, 180000, 'T')});
        Grava(c);
    }
    Escolhe("204,208,217,210,301,302");
    ASSERT_EQ(Gera(), S_OK);
    const std::vector<std::vector<std::string>> linhas = {
        {"P", "620", "ECF1", "Filial: 4 Caixa: 1 Nº série: BE01", "Cliente 5", "P10", "Produto 10"},
        {"P", "621", "ECF2", "Filial: 4 Caixa: 2 Nº série: BE02", "Cliente 6", "P11", "Produto 11"},
        {"P", "622", "ECF1", "Filial: 4 Caixa: 1 Nº série: BE01", "Cliente 5", "P10", "Produto 10"},
        {"P", "623", "ECF3", "Filial: 4 Caixa: 3 Nº série: BE03", "Cliente 6", "P11", "Produto 11"},
    };
    EXPECT_EQ(Tabela(), linhas);
    // Four coupons, but three printers, two customers and two products.
    EXPECT_EQ(m_fontes->leituras["emissora"], 3);
    EXPECT_EQ(m_fontes->leituras["cliente"], 2);
    EXPECT_EQ(m_fontes->leituras["produto"], 2);
}

// A DAV's coupon never asks the pre-sale server; a pre-sale's coupon shows
// the order key and the order document's number.
TEST_F(CaixaRelatorioCaixa, OnlyAPreSaleCouponAsksThePreSaleServer) {
    // The month code of the test day, the "0326" at the start of the keys.
    const uint16_t ma = DMAParaMA(kDia);
    struct Caso {
        uint8_t origem;
        uint16_t dataChave;
        const char* c201;
        const char* c225;
        const char* c226;
        // How many pre-sale reads the case must cause: one for origin 1, none for origins 3 and 0,
        // although these carry a key as well.
        int preVendas;
    } casos[] = {
        {3, ma, "0326-000042", "", "", 0},
        {1, ma, "0326-000042", "0326-000542", "DOC542", 1},
        // A day in place of the month code is read as its month.
        {1, kDia, "0326-000042", "0326-000542", "DOC542", 1},
        {0, ma, "0326-000042", "", "", 0},
    };
    Escolhe("201,225,226");
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(n);
        // Cleared for each case, since the expected count is that of one report.
        m_fontes->leituras.clear();
        // Each case gets a day of its own, because the coupons of earlier cases stay in the day
        // files and would appear in a report of the same day.
        tagREG_JQ_CX_CCPS c = Cupom(700 + n, 1, kDia + n);
        c.cOrigem = caso.origem;
        c.lPosChave = 42;
        c.iDataChave = caso.dataChave;
        Grava(c);
        m_filtro.iDataInicial = m_filtro.iDataFinal = kDia + n;
        const std::string nome = "o" + std::to_string(n) + ".csv";
        ASSERT_EQ(Gera(nome), S_OK);
        const std::vector<std::vector<std::string>> linhas = {{"P", caso.c201, caso.c225, caso.c226}};
        EXPECT_EQ(Tabela(nome), linhas);
        EXPECT_EQ(m_fontes->leituras["preVenda"], caso.preVendas);
        ++n;
    }
}

// The failed pre-sale read leaves both order cells empty, and the document is not reached. Once
// the key is known, a failed document read is returned as it is and no file remains.
TEST_F(CaixaRelatorioCaixa, AFailedPreSaleReadGoesOnAFailedDocumentReadEndsTheReport) {
    tagREG_JQ_CX_CCPS c = Cupom(800, 1, kDia);
    c.cOrigem = 1;
    c.lPosChave = 42;
    c.iDataChave = DMAParaMA(kDia);
    Grava(c);
    Escolhe("204,225,226");
    m_fontes->falhas["preVenda"] = E_FAIL;
    ASSERT_EQ(Gera(), S_OK);
    const std::vector<std::vector<std::string>> linhas = {{"P", "800", "", ""}};
    EXPECT_EQ(Tabela(), linhas);

    m_fontes->falhas.clear();
    const HRESULT falha = static_cast<HRESULT>(0x80041234u);
    m_fontes->falhas["documento"] = falha;
    EXPECT_EQ(Gera("falha.csv"), falha);
    EXPECT_FALSE(fs::exists(m_saida + "falha.csv"));
    // Two reports, one finished and one failed, and each closed its sources.
    EXPECT_EQ(m_fontes->leituras["Fecha"], 2);
    // Without the order document service, no document is asked for.
    m_fontes->falhas.clear();
    m_fontes->leituras.clear();
    // The order key still comes from the pre-sale; only the cell of the document's number is
    // empty.
    m_fontes->documentoEmUso = false;
    ASSERT_EQ(Gera("semdoc.csv"), S_OK);
    const std::vector<std::vector<std::string>> semDoc = {{"P", "800", "0326-000542", ""}};
    EXPECT_EQ(Tabela("semdoc.csv"), semDoc);
    EXPECT_EQ(m_fontes->leituras["documento"], 0);
}

// Every central-database read that the report needs ends it with its
// failure and leaves no report; the payment lines' reads and the grid texts do not.
TEST_F(CaixaRelatorioCaixa, FailedReadsEndTheReportWithoutAFile) {
    GravaDia();
    tagREG_JQ_CX_CCPS s = Cupom(124, 1, kDia);
    // An item of product 10 within kit 90. The kit supplies the description and the grid, so grid
    // 2 of product 90 with grid item 4 is expected as "G2-4", while the code cell stays "P10".
    tagREG_JQ_CX_CIPS kit = ItemCaixa(10, 0, 100000000, 0, 'T');
    kit.lPonteiroProdutoKit = 90;
    kit.regPosProduto.iPonteiroItemGrade1 = 4;
    m_fontes->gradeDoProduto[90] = 2;
    PoeItens(s, {kit});
    s.iPonteiroCondicoesPgto = 2;
    s.pRegParcelasCXps = {Parcela(1, 25000, 0, kDia)};
    s.iQtdParcelas = 1;
    Grava(s);
    m_filtro.cMostrarFormasPgto = 1;
    // Chosen together with the data so that the kinds listed below are all read: among others the
    // seller, printer, customer and condition columns, with the service coming from coupon 121.
    Escolhe("204,207,208,210,212,301,312,313");
    const HRESULT falha = static_cast<HRESULT>(0x80040859u);
    for (const char* tipo : {"Abre", "vendedor", "emissora", "cliente", "condicao", "produto", "produtoCompleto",
                             "servico", "unidade"}) {
        SCOPED_TRACE(tipo);
        // The map is replaced and not added to, so one kind fails at a time and the returned code
        // can come only from it.
        m_fontes->falhas = {{tipo, falha}};
        const std::string nome = std::string(tipo) + ".csv";
        EXPECT_EQ(Gera(nome), falha);
        EXPECT_FALSE(fs::exists(m_saida + nome));
        // Holds for the failed Abre as well as for failures in the middle of the report.
        EXPECT_FALSE(m_fontes->aberta);
    }
    // The seller of the period totals too.
    m_fontes->falhas.clear();
    // Kept so that the seller and the period total set next do not affect the reports after them.
    tagREG_FITLRO_JQ_CX_CCPS f = m_filtro;
    m_filtro.cMostrarTotalPeriodo = 1;
    m_filtro.iPonteiroVendedor = 3;
    m_fontes->falhas = {{"vendedor", falha}};
    EXPECT_EQ(Gera("periodo.csv"), falha);
    EXPECT_FALSE(fs::exists(m_saida + "periodo.csv"));
    m_filtro = f;
    for (const char* tipo : {"forma", "grade"}) {
        SCOPED_TRACE(tipo);
        m_fontes->falhas = {{tipo, falha}};
        const std::string nome = std::string(tipo) + ".csv";
        ASSERT_EQ(Gera(nome), S_OK);
    }
    // The form's name is replaced by a mark, while its amount and date are still written.
    EXPECT_TRUE(Tem(Textos("forma.csv"), " Pagamentos:  (<erro> 2,50 10/03/2026) "));
    m_fontes->falhas.clear();
    ASSERT_EQ(Gera(), S_OK);
    const auto tabela = Tabela();
    // Two lines for coupon 121 and one each for 122, 123 and 124. It is asserted because the kit
    // line is taken by index below.
    ASSERT_EQ(tabela.size(), 5u);
    const std::vector<std::string> comKit = {"P", "124", "", "ECF1", "", "Condição 2", "P10", "Produto 90", "G2-4"};
    EXPECT_EQ(tabela[4], comKit);
}

// The values have more decimals than most cells show, so rounding would be noticed: the final
// value 123,456789 prints as 123,45 and the unit price 4,93827156 as 4,93. The coupon total keeps
// all four, 123,4567, and so does the change, 130,0000 - 123,4567 = 6,5433.
TEST_F(CaixaRelatorioCaixa, EveryColumnOfTheCouponAndItsItem) {
    tagREG_JQ_CX_CCPS c = Cupom(900, 1, kDia);
    c.iPonteiroVendedor = 3;
    c.lPonteiroCliente = 8;
    c.iPonteiroCondicoesPgto = 2;
    c.vValorDescItens = 10000;
    // A zero discount is expected as an empty cell, not as 0,00.
    c.vValorDescEspeciais = 0;
    c.vValorAcrescimos = 5000;
    c.vValorTotal = 1234567;
    c.vValorRecebido = 1300000;
    // The time is packed as decimal hhmmss without its leading zero: 70102 is 07:01:02.
    c.lHoraEmissao = 70102;
    c.lNrSeqUnico = 31;
    c.cOrigem = 2;
    tagREG_JQ_CX_CIPS i = ItemCaixa(10, 0, 12345678900, 170000, 'F', 12345);
    i.vQuantidade = 25000;
    i.vValorUnitario = 493827156;
    // Eight decimals here, four in the increase below: this is 1,5, printed as "1,5000 %" because
    // of the percentage flag, and 1500 there is 0,15.
    i.vValorDescUnit = 150000000;
    i.cDescontoEmPercentual = 1;
    i.vValorAcreUnit = 1500;
    i.cIntegrouEstoque = 1;
    i.cTipoAliquota = 1;
    std::strcpy(i.cComplemento, "lote 7");
    PoeItens(c, {i});
    Grava(c);
    // The list is built from the column tables themselves, so a column added to either makes this
    // test fail until its cell is added to the expected line.
    std::string todos;
    for (const ColunaRelatorioCaixa& k : kColunasCupomCaixa) todos += std::to_string(k.campo) + ",";
    for (const ColunaRelatorioCaixa& k : kColunasItemCaixa) todos += std::to_string(k.campo) + ",";
    Escolhe(todos);
    ASSERT_EQ(Gera(), S_OK);
    const std::vector<std::string> esperado = {
        "P", "0000-000000", "10/03/2026", "07:01:02", "900", "ECF Duplano", "V3", "Vendedor 3", "ECF1", "C8",
        "Cliente 8", "00000000008", "Condição 2", "1,00", "", "0,50", "123,4567", "Filial: 4 Caixa: 1 Nº série: BE01",
        "130,00", "6,5433", "31", "11 - 5555-0008", " - ", " - ", "", "", "",
        "P10", "Produto 10", "2,500", "UN", "4,93", "1,5000 %", "123,45", "Sim", "17,00", "P", "Não", "", "", "",
        "", "Texto 10", "", "", "RBC", "Substituição Tributária", "lote 7", "1,23", "0,15"};
    const auto tabela = Tabela();
    ASSERT_EQ(tabela.size(), 1u);
    EXPECT_EQ(tabela[0], esperado);
}

// A period ending on the last 16-bit day ends; a period without coupons
// gives only the chosen end sections.
TEST_F(CaixaRelatorioCaixa, APeriodWithoutCouponsUpToTheLastDay) {
    m_filtro.iDataInicial = 65530;
    // 65535 is the largest 16-bit day. A 16-bit counter stepped past it returns to 0 and would
    // never exceed the end, so the loop over the days has to stop without that step.
    m_filtro.iDataFinal = 65535;
    m_filtro.cMostrarTotalAliquotas = 1;
    ASSERT_EQ(Gera(), S_OK);
    EXPECT_TRUE(Tabela().empty());
    // No day line appears for the six empty days, and the tax section has no rate lines, only its
    // heading and a zero IPI.
    const std::vector<std::string> textos = {"*** Totais de Impostos ***", "Valor Total do IPI: 0,00"};
    EXPECT_EQ(Textos(), textos);
}
}  // namespace
