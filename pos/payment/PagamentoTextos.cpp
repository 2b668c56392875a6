// The closing text of a coupon and the tax totals behind it.
#include "pos/payment/PagamentoTextos.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "foundation/dates/DMA.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

// Builds the text at the foot of a closed coupon. The free function MontaTextoFechamento joins its
// parts in a fixed order: digest, pre-sale, state block, taxes, seller, customer, instalments and
// message. The member function of the same name collects the input from the screen, the store and
// the printer, calls the free one and copies the seller's pointer back into the sale. Amounts stay
// in ten-thousandths until they are formatted.
CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

// strchr also matches the terminator of the list, so any zero bytes in the text are removed as
// well.
std::string SemCaracteres(std::string texto, const char* tirar) {
    std::string r;
    for (char c : texto)
        if (std::strchr(tirar, c) == nullptr) r += c;
    return r;
}

// ten-thousandths to cents, half away from zero.
int64_t ArredondaCentavos(int64_t v) {
    // Division truncates toward zero and the remainder keeps the sign, hence one branch per sign.
    // 12350 gives 12400, -12350 gives -12400 and 12349 gives 12300; the result is still in
    // ten-thousandths.
    const int64_t q = v / 100, r = v % 100;
    if (r >= 50) return (q + 1) * 100;
    if (r <= -50) return (q - 1) * 100;
    return q * 100;
}

// The rate in hundredths of a percent (18,0000 % -> 1800).
WORD Centesimos(int64_t aliquota) { return static_cast<WORD>(aliquota / 100); }

// The zeros go on the right: "123" at length 11 becomes "12300000000". A longer text is returned
// whole.
std::string CompletaZeros(std::string texto, size_t tamanho) {
    while (texto.size() < tamanho) texto += '0';
    return texto;
}

}  // namespace

void TotalizaAliquotasItens(const std::vector<REG_DPL_CX_CI>& itens, CURRENCY& icms, CURRENCY& iss) {
    // Both totals are cleared before the early return, so an empty sale gives zeros whatever the
    // caller's variables held.
    icms.int64 = 0;
    iss.int64 = 0;
    if (itens.empty()) return;
    // The keys are hundredths of a percent, so rates that differ only below that step are summed
    // together.
    std::map<WORD, int64_t> mapaICMS, mapaISS;
    for (const auto& item : itens) {
        if (item.cCancelado > 0) continue;
        const WORD chave = Centesimos(item.vAliquota);
        // A product counts toward ICMS only with letter T or R. Any other type counts toward ISS
        // whatever its letter.
        if (item.cTipo == 0) {
            if (item.cSitTributariaECF == 'T' || item.cSitTributariaECF == 'R')
                mapaICMS[chave] += item.vValorFinalVenda;
        } else {
            mapaISS[chave] += item.vValorFinalVenda;
        }
    }
    // Each rate's sum at two decimals, then its share at the rate.
    for (const auto& [chave, soma] : mapaICMS) icms.int64 += ArredondaCentavos(soma) * chave / 10000;
    // Rounding is done once on each rate's sum, not on each item. An ISS sum of 20000 at key 1800
    // gives 20000 * 1800 / 10000 = 3600, which is 0,36.
    for (const auto& [chave, soma] : mapaISS) iss.int64 += ArredondaCentavos(soma) * chave / 10000;
}

std::string LinhaTributosAproximados(int64_t imposto, int64_t pis, int64_t cofins, int64_t adicional) {
    // The four amounts are added before formatting, so their fractions of a cent are not lost one
    // by one.
    return "Total aprox. de impostos: R$ " + FormataCYCasas(Cy(imposto + pis + cofins + adicional), 2) + "\n";
}

std::string MontaTextoFechamento(EntradaTextoFechamento& e) {
    const auto& c = e.controle;
    const std::string uf = TextoDoCampo(c.cUF);
    const std::string& q = e.quebraLinha;
    // DF and PB are recognised in any letter case, while MG and RJ are compared exactly, so "mg"
    // gets no state block.
    const bool df = IguaisSemCaixa(uf, "DF");

    std::string l = "MD-5: " + e.md5;
    if (df && !TextoDoCampo(e.cupom.cCPF_CNPJ).empty()) l += "\"NL\"";
    l += "\n";
    // Upper-casing comes at this point so that it touches only the digest line; everything added
    // later keeps its case.
    l = ParaMaiusculas(l);

    char buf[64];
    // Both header fields must be positive. The number is padded to 13 digits, so 42 prints as
    // 0000000000042.
    if (e.cupom.lSeqPreVenda > 0 && e.cupom.iMAPreVenda > 0) {
        std::snprintf(buf, sizeof buf, "PV:%.13d\n", e.numeroPreVenda);
        l += buf;
    }

    if (uf == "MG") {
        std::string valor = SemCaracteres(FormataCYMilhar(Cy(e.cupom.vValorTotal)), ".,");
        // Below one real the formatted value starts with 0, and only the two cent digits are kept:
        // 500 is 0,05, then "005", then "05". A total of 125000 stays "1250".
        if (!valor.empty() && valor[0] == '0') valor = valor.size() > 2 ? valor.substr(valor.size() - 2) : valor;
        char dia[16] = {};
        DMAParaTexto(e.cupom.iDataEmissao, dia, true);
        l += "MINAS LEGAL: " + SomenteDigitosStr(TextoDoCampo(c.cIdentificacao14)).substr(0, 14) + " " +
             SomenteDigitosStr(dia) + " " + valor + q;
    } else if (uf == "RJ") {
        char dia[16] = {};
        FormataDMAAno2(e.cupom.iDataEmissao, dia);
        char numeros[32];
        // The COO takes at least six digits and the till number at least three: 123 and 7 give
        // "000123007".
        std::snprintf(numeros, sizeof numeros, "%06d%03d", e.cupom.lNumeroCupom, static_cast<int>(e.campoECF126));
        l += "CUPOM MANIA, CONCORRA A PRÊMIOS" + q + "ENVIE SMS P/ 6789: " +
             SomenteDigitosStr(TextoDoCampo(c.cIdentificacao8)).substr(0, 8) + SomenteDigitosStr(dia) +
             numeros + q;
    } else if (df) {
        if (c.cProgramaCreditoEstadual != 0)
            l += "ESTABELECIMENTO INCLUÍDO NO PROGRAMA DE\n\rCONCESSÃO DE CRÉDITOS - LEI nº 4.159/08\n\r";
        CURRENCY icms, iss;
        TotalizaAliquotasItens(e.itens, icms, iss);
        // The literals are split because E and F are hexadecimal digits; written together, the
        // compiler would read them as part of the escape.
        l += "\x1b" "ENOTA LEGAL" "\x1b" "F: ICMS: " + FormataCYCasas(icms, 2) + " ISS: " + FormataCYCasas(iss, 2) +
             "\n\r";
    } else if (IguaisSemCaixa(uf, "PB")) {
        // The day with the four-digit year, "/" removed.
        const std::string dia = SemCaracteres(MontaData(e.cupom.iDataEmissao, false), "/");
        // The total keeps its leading zeros here, unlike the MG line. A printer CNPJ that was not
        // obtained becomes fourteen zeros.
        l += "PARAÍBA LEGAL - RECEITA CIDADÃ\n\rTORPEDO PREMIADO: " +
             CompletaZeros(SomenteDigitosStr(e.cnpjImpressora), 14) + " " + dia + " " +
             SemCaracteres(FormataCYCasas(Cy(e.cupom.vValorTotal), 2), ".,") + " " +
             CompletaZeros(SomenteDigitosStr(TextoDoCampo(e.cupom.cCPF_CNPJ)), 11) + "\n";
    }

    l += e.linhaTributos;

    if (e.vendedor) {
        // This writes to the caller's entry, which is why the parameter is not const.
        e.cupom.iPonteiroVendedor = e.vendedor->iPonteiroVendedor;
        l += "Vendedor: " + TextoDoCampo(e.vendedor->cNome) + "\n";
    }

    std::string t;
    if (e.cupom.lPonteiroCliente != 0 && e.cliente) {
        const auto& k = *e.cliente;
        const int32_t cep = k.lCEP;
        char textoCep[32];
        // The postal code is split at its last three digits: 1234567 gives 1234 and 567, printed
        // as "01234-567".
        std::snprintf(textoCep, sizeof textoCep, "%.5i-%.3i", (cep - cep % 1000) / 1000, cep % 1000);
        char texto[600];
        // An overlong result is cut to the buffer and still terminated, but the cut also loses the
        // final line break.
        std::snprintf(texto, sizeof texto, "Consumidor: %s - %s\nEndereço: %s, %i - %s - %s\nCidade: %s - %s\n",
                      TextoDoCampo(k.cCodigo).c_str(), TextoDoCampo(k.cNome).c_str(),
                      TextoDoCampo(k.partesEndereco.cRua).c_str(), k.lNumeroEndereco,
                      TextoDoCampo(k.partesEndereco.cBairro).c_str(), textoCep,
                      TextoDoCampo(k.partesEndereco.cCidade).c_str(), TextoDoCampo(k.cUF).c_str());
        t = texto;
    }
    t = l + t;
    t += "Parcelamentos: \n";
    // The heading above is printed even when this flag suppresses the instalment lines.
    if (!e.formaTEFPaga) {
        for (const auto& p : e.parcelas) {
            if (!p.forma) continue;
            // Each line shows the amount received, not the instalment's value, and cuts the form's
            // name at 30 characters.
            t += MontaData(p.parcela.iDataVencimento, true).substr(0, 8) + " " +
                 FormataCYCasas(Cy(p.parcela.vValorRecebido), 2).substr(0, 15) + " " +
                 TextoDoCampo(p.forma->cNome).substr(0, 30) + "\n";
        }
    }
    t += e.mensagem;
    // The message is added last, so it is the first part to be shortened. The limit counts bytes.
    if (t.size() > kTamanhoTextoFechamento) t.resize(kTamanhoTextoFechamento);
    return t;
}

// ---------------------------------------------------------------- the till's members

std::string CVendaroPagamento::ImprimeTributosAproximados() {
    auto& venda = m_tela.GetVenda();
    const std::string empresa = TextoDoCampo(m_controle.cCodigoEmpresa);
    // The items' PIS/COFINS records read together: each file opened once per coupon.
    std::vector<CVendaroDados::SPISCOFINSItem> tributos;
    for (const auto& item : venda.itens) {
        if (item.cCancelado > 0) continue;
        CVendaroDados::SPISCOFINSItem t;
        t.ponteiro = item.lPonteiroProduto;
        t.servico = item.cTipo;
        tributos.push_back(t);
    }
    // The loop below pairs results with items by position, so the entries must keep the order in
    // which they were added.
    CVendaroDados().LePISCOFINSItens(empresa, m_controle.iFilial, venda.cupom.iDataEmissao, tributos);
    std::vector<REG_JQLCALCULO_IMPOSTOS_ITEM> lista;
    // This index advances only on items that are not cancelled. Both loops must skip the same
    // items: if the second of three is cancelled, the third uses entry 1.
    size_t i = 0;
    for (const auto& item : venda.itens) {
        if (item.cCancelado > 0) continue;
        const CVendaroDados::SPISCOFINSItem& t = tributos[i++];
        REG_JQLCALCULO_IMPOSTOS_ITEM r{};
        r.vValor = item.vValorFinalVenda;
        r.vValorAdicional = item.vValorTotalIPI;
        r.iAliquota = Centesimos(item.vAliquota);
        r.iAliquotaPIS = t.primeira.iAliquota;
        r.iAliquotaCOFINS = t.segunda.iAliquota;
        lista.push_back(r);
    }
    REG_JQLCALCULO_IMPOSTOS_CUPOM total{};
    CJQLCalculo::CalcularImpostosAproxCupom(lista, &total);
    return LinhaTributosAproximados(total.vImposto, total.vPIS, total.vCOFINS, total.vAdicional);
}

std::string CVendaroPagamento::MontaTextoFechamento(bool formaTEFPaga) {
    auto& venda = m_tela.GetVenda();
    const std::string empresa = TextoDoCampo(m_controle.cCodigoEmpresa);
    CVendaroDados dados;
    EntradaTextoFechamento e;
    // The entry holds copies, so what the text function changes in its header does not reach the
    // sale by itself.
    e.controle = m_controle;
    e.cupom = venda.cupom;
    e.itens = venda.itens;
    e.md5 = m_tela.GetMD5ListaProgramas();
    e.quebraLinha = m_tela.GetQuebraLinha();
    e.numeroPreVenda = venda.numeroPreVenda;
    e.formaTEFPaga = formaTEFPaga;

    const std::string uf = TextoDoCampo(m_controle.cUF);
    if (uf == "RJ") {
        REG_DPL_ECF ecf{};
        // If the record cannot be read, the field stays 0 and the RJ line ends in "000".
        if (dados.LeEmissor(empresa, m_controle.iPonteiroECF, &ecf)) e.campoECF126 = ecf.iNumeroECF;
    } else if (IguaisSemCaixa(uf, "PB")) {
        char cnpj[64] = {};
        if (PegaCNPJ(cnpj)) e.cnpjImpressora = cnpj;
    }
    e.linhaTributos = ImprimeTributosAproximados();

    if (m_controle.cPerguntaVendedor != 0) {
        const std::string texto = m_tela.GetTextoControle(ctl::Vendedor);
        REG_DPL_VENDEDORES vendedor{};
        // With an empty field or no match, no seller line is printed and the header keeps the
        // pointer it had.
        if (!texto.empty() && dados.LocalizaVendedorPorTexto(empresa, texto, &vendedor)) e.vendedor = vendedor;
    }
    if (venda.cupom.lPonteiroCliente != 0) {
        REG_DPL_CLIENTES cliente{};
        int32_t registro = 0;
        if (dados.LeClientePosicao(empresa, venda.cupom.lPonteiroCliente, &cliente, &registro)) e.cliente = cliente;
    }
    if (!formaTEFPaga) {
        for (const auto& p : venda.parcelas) {
            ParcelaTextoFechamento linha{p, std::nullopt};
            REG_DPL_FORMAPGTO forma{};
            if (dados.LeFormaPagamento(empresa, p.iPonteiroFormaPgto, &forma)) linha.forma = forma;
            e.parcelas.push_back(linha);
        }
    }
    REG_DPL_MENSAGENS mensagem{};
    if (dados.LeMensagem(empresa, m_controle.iMensagemCupom, &mensagem))
        e.mensagem = TextoDoCampo(mensagem.cTexto);

    // The scope operator is required: inside the class, the member's name hides the free function.
    std::string texto = ::MontaTextoFechamento(e);
    venda.cupom.iPonteiroVendedor = e.cupom.iPonteiroVendedor;
    return texto;
}
