/*
 * Prepares a till on which a whole sale closing can run and be checked from outside. SetUp writes
 * the store's files and programs the printer's payment forms; a test then calls AbreVenda, adds
 * instalments with Parcela and works through Pagamento. The screen copies each save of the sale
 * into the profile, and ProximoInicio drops the memory state and recovers from that copy, the
 * printer and the store. The remaining helpers read the outcome back from stored coupons, exported
 * files and the profile.
 */
#pragma once
// The sale closing's fixture: the simulated Bematech printer with its COO at
// 000123, the simulated TEF manager run by the till's waits (module 2), the
// local store of company "LOJA1" with its payment forms and condition, an
// export folder, and a sale opened and sold on the printer.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/MoedaTexto.h"
#include "platform/win/Profile.h"
#include "pos/payment/EtapaFechamento.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/testing/TesteImpressoraTEF.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace fechamento_teste {

inline constexpr const char* kEmpresa = "LOJA1";
inline constexpr WORD kECF = 1;
// Records of file 16.
inline constexpr WORD kDinheiro = 1, kCartao = 2, kCarne = 3, kChequeTEF = 4;

// The amount counts ten-thousandths, as CURRENCY does: 125000 is twelve and a half, written with
// two decimals.
inline std::string Moeda(int64_t valor4) { return FormataCYCasas(CURRENCY{.int64 = valor4}, 2); }

// The search resumes one character after each hit, so overlapping matches count: "aa" occurs twice
// in "aaa".
inline size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
    return n;
}

// A sales screen whose saves reach the profile's mirror, as the till's do.
class TelaVendaPerfil : public CTelaVendaFalsa {
public:
    void GravaCupomCabecalho() override {
        CTelaVendaFalsa::GravaCupomCabecalho();
        // The header goes out as a list of one, so the mirror's four values share one format: raw
        // records one after another. The base call before it keeps the line in the recorded calls.
        Grava("Cabecalho", std::vector<REG_DPL_CX_CC>{GetVenda().cupom});
    }
    void GravaCupomItens() override {
        CTelaVendaFalsa::GravaCupomItens();
        Grava("ItensCupom", GetVenda().itens);
    }
    void GravaCupomParcelas() override {
        CTelaVendaFalsa::GravaCupomParcelas();
        Grava("Parcelas", GetVenda().parcelas);
    }
    void GravaCupomCheques() override {
        CTelaVendaFalsa::GravaCupomCheques();
        Grava("Cheques", GetVenda().cheques);
    }

    // The sale of the mirror, as the restart reads it back.
    void LeEspelho() {
        auto& v = GetVenda();
        const auto cab = Le<REG_DPL_CX_CC>("Cabecalho");
        // Anything but exactly one header, such as a mirror never written, gives a zeroed coupon,
        // whose number is 0.
        v.cupom = cab.size() == 1 ? cab.front() : REG_DPL_CX_CC{};
        v.itens = Le<REG_DPL_CX_CI>("ItensCupom");
        v.parcelas = Le<REG_DPL_CX_CP>("Parcelas");
        v.cheques = Le<REG_DPL_CX_CP_CHQ>("Cheques");
    }
    // Reads a mirror value back as records of type T, which must be the type Grava wrote under
    // that name, since the bytes carry no type. A value that cannot be read gives an empty list.
    template <typename T>
    static std::vector<T> Le(const char* valor) {
        std::vector<BYTE> dados;
        std::vector<T> r;
        if (!GetProfileBinary("Cupom", valor, dados)) return r;
        // The count comes from the byte length; the division drops an incomplete record at the
        // end, and the copy below takes whole records.
        r.resize(dados.size() / sizeof(T));
        if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), dados.data(), r.size() * sizeof(T));
        return r;
    }

private:
    template <typename T>
    static void Grava(const char* valor, const std::vector<T>& registros) {
        // An empty list is still written, with length 0, so that saving a sale without instalments
        // replaces the earlier ones. The static byte gives that call a valid pointer, because
        // data() of an empty vector may be null.
        static const BYTE vazio = 0;
        WriteProfileBinary("Cupom", valor,
                           registros.empty() ? &vazio : reinterpret_cast<const BYTE*>(registros.data()),
                           static_cast<UINT>(registros.size() * sizeof(T)));
    }
};

}  // namespace fechamento_teste

class TesteFechamento : public TesteImpressoraTEF {
protected:
    void SetUp() override {
        TesteImpressoraTEF::SetUp();
        // The profile name is set before any test saves a sale, since the mirror is read and
        // written through the profile.
        AfxSetProfileName("Vendaro");
        using namespace fechamento_teste;
        m_app = std::make_unique<CZTAppInfo>();
        m_exporta = m_raiz.path() + "exporta/";
        std::filesystem::create_directories(m_exporta);
        m_app->SetPastaExportacao(m_exporta);
        std::strcpy(m_controle.cCodigoEmpresa, kEmpresa);
        std::strcpy(m_controle.cNomeUsuario, "CAIXA");
        m_controle.iPonteiroECF = kECF;
        m_controle.cModuloTEF = 2;

        std::vector<REG_DPL_FORMAPGTO> formas(4);
        const char* nomes[] = {"DINHEIRO", "CARTAO", "CARNE", "CHEQUE TEF"};
        for (int i = 0; i < 4; ++i) {
            // Record numbers start at 1 while the array starts at 0: formas[1], "CARTAO", is
            // record 2, the value of kCartao.
            formas[i].iPonteiroFormaPgto = static_cast<uint16_t>(i + 1);
            std::strcpy(formas[i].cNome, nomes[i]);
        }
        formas[0].cTipo = 1;
        formas[1].cTEF = 1;
        formas[2].cConfig74 = 1;
        formas[3].cTEF = 1;
        Escreve(ARQ_DPL_FORMAPGTO, formas);
        // The forms the printer knows besides its cash.
        ASSERT_TRUE(ProgramaFormaPagto("CARTAO", true));
        // The flag is true for the two forms marked cTEF above and false for this one; the names
        // must match those in the store's records.
        ASSERT_TRUE(ProgramaFormaPagto("CARNE", false));
        ASSERT_TRUE(ProgramaFormaPagto("CHEQUE TEF", true));
        REG_DPL_CONDPGTO condicao{};
        // The number AbreVenda puts in the coupon's payment condition.
        condicao.iPonteiroCondPgto = 1;
        std::strcpy(condicao.cTexto20, "A VISTA");
        Escreve(ARQ_DPL_CONDPGTO, std::vector<REG_DPL_CONDPGTO>{condicao});
        REG_DPL_ECF ecf{};
        ecf.lPonteiroECF = kECF;
        // Exportado looks for this serial number in the exported file names, so the two must
        // change together.
        std::strcpy(ecf.cNumeroSerie, "BESIM1");
        Escreve(ARQ_DPL_ECF, std::vector<REG_DPL_ECF>{ecf});
    }
    void TearDown() override {
        // The payment object goes first, while the application object, the printer and the base
        // fixture's surroundings still exist; the base TearDown then shuts the printer down.
        m_pagamento.reset();
        m_app.reset();
        TesteImpressoraTEF::TearDown();
    }

    template <typename R>
    void Escreve(uint16_t numero, const std::vector<R>& registros) {
        // Truncation makes each call replace the whole file, so a derived fixture can write its
        // own set over this one.
        std::ofstream f(m_app->GetNomeArquivo(numero, fechamento_teste::kEmpresa), std::ios::binary | std::ios::trunc);
        const R zero{};
        // A zeroed record takes position 0, so registros[0] lands at position 1, matching the
        // record numbers that start at 1.
        f.write(reinterpret_cast<const char*>(&zero), sizeof(R));
        for (const R& r : registros) f.write(reinterpret_cast<const char*>(&r), sizeof(R));
    }

    // Opens a coupon and sells one item per value (4 decimals, quantity 1) on
    // the printer; the sale on the screen holds them, the subtotal field their sum.
    void AbreVenda(const std::vector<int64_t>& valores) {
        ASSERT_TRUE(AbreCupom("", "", ""));
        auto& venda = m_telaPerfil.GetVenda();
        // Starts from a blank sale, which also discards instalments; Parcela therefore has to come
        // after AbreVenda.
        venda = CVendaEmCurso{};
        int64_t soma = 0;
        int n = 0;
        for (int64_t v : valores) {
            // Local strings, because the printer call takes their data() as writable buffers. For
            // the first value 50000, the code is "1", the description "ITEM 1" and the price five
            // with two decimals.
            std::string codigo = std::to_string(++n), descricao = "ITEM " + codigo, aliquota = "01",
                        quantidade = "1", preco = fechamento_teste::Moeda(v), desconto = "0";
            ASSERT_TRUE(VendeItem(codigo.data(), descricao.data(), aliquota.data(), false, quantidade.data(), 2,
                                  preco.data(), true, desconto.data()));
            REG_DPL_CX_CI item{};
            // The quantity also has four decimals, so 10000 is one unit, and the final value
            // equals the unit value.
            item.vQuantidade = 10000;
            item.vValorUnitario = v;
            item.vValorFinalVenda = v;
            item.vAliquota = 180000;
            item.lPonteiroProduto = n;
            item.cSitTributariaECF = 'T';
            venda.itens.push_back(item);
            soma += v;
        }
        char coo[16] = {};
        ASSERT_TRUE(NumeroCupom(coo));
        WORD dia = 0;
        ASSERT_TRUE(DataMovimento(dia));
        // Number and day are taken from the printer, not assumed, so the sale in memory names the
        // coupon that is really open there.
        venda.cupom.lNumeroCupom = std::atoi(coo);
        venda.cupom.iPonteiroECF = fechamento_teste::kECF;
        venda.cupom.iDataEmissao = dia;
        venda.cupom.iPonteiroCondicoesPgto = 1;
        venda.cupom.vValorTotal = soma;
        venda.cupom.iQtdItens = static_cast<uint16_t>(valores.size());
        venda.cupomAberto = true;
        m_telaPerfil.SetTextoControle(ctl::SubTotal, fechamento_teste::Moeda(soma));
    }

    // Adds an instalment to the sale opened by AbreVenda, due on its issue day. Without recebido,
    // the amount received equals the value; Parcela(kDinheiro, 100000, 200000) is ten paid with
    // twenty. Only the two TEF forms get a type, 2 or 4, and the TEF mark; the others keep zero.
    void Parcela(WORD forma, int64_t valor, int64_t recebido = -1) {
        auto& venda = m_telaPerfil.GetVenda();
        REG_DPL_CX_CP p{};
        p.iPonteiroFormaPgto = forma;
        p.vValorParcela = valor;
        p.vValorRecebido = recebido < 0 ? valor : recebido;
        p.iDataVencimento = venda.cupom.iDataEmissao;
        if (forma == fechamento_teste::kCartao || forma == fechamento_teste::kChequeTEF) {
            p.cTipoFormaPgto = forma == fechamento_teste::kCartao ? 2 : 4;
            p.cFormaPgtoTEF = 1;
        }
        venda.parcelas.push_back(p);
        venda.cupom.iQtdParcelas = static_cast<uint16_t>(venda.parcelas.size());
    }

    // The stored coupons of that COO.
    std::vector<REG_DPL_CX_CC> Gravados(int32_t coo) {
        std::vector<REG_DPL_CX_CC> r;
        REG_DPL_CX_CC c{};
        CVendaroDados dados;
        // Reads from record 1 until a read fails and keeps every match, so a test can also notice
        // a coupon stored twice.
        for (int32_t i = 1; dados.LeCupomFiscal(fechamento_teste::kEmpresa, i, &c); ++i)
            if (c.lNumeroCupom == coo) r.push_back(c);
        return r;
    }
    bool CupomAberto() {
        bool aberto = false;
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(TemCupomAberto(&aberto));
        return aberto;
    }
    bool Exportado(int32_t coo, bool cancelado) {
        char nome[64];
        // For COO 124 this gives "BESIM1-124.txt", or "BESIM1-124-C.txt" when cancelled. Neither
        // contains the other, so the substring search below tells them apart while allowing a
        // prefix.
        std::snprintf(nome, sizeof nome, "BESIM1-%d%s.txt", coo, cancelado ? "-C" : "");
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_exporta))
            if (e.path().filename().string().find(nome) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Exportacoes() {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_exporta))
            if (e.is_regular_file()) r.push_back(e.path().filename().string());
        return r;
    }

    // Built on first use, so a test can still change m_controle or the screen beforehand; later
    // calls return the same object until it is reset.
    CVendaroPagamento& Pagamento() {
        if (!m_pagamento) m_pagamento = std::make_unique<CVendaroPagamento>(m_telaPerfil, m_controle);
        return *m_pagamento;
    }

    // The next start of the till, as a fresh payment object sees it: the
    // interrupted closing ended, the pending TEF settled, and a coupon left
    // open cancelled with the mirror's sale.
    void ProximoInicio() {
        // Dropping the object and the sale leaves what a restart would find: printer, store and
        // profile. The order matters: the interrupted closing and the pending TEF are settled
        // first, and only a coupon still open after that is cancelled.
        m_pagamento.reset();
        m_telaPerfil.GetVenda() = CVendaEmCurso{};
        EXPECT_TRUE(Pagamento().RetomaFechamentoInterrompido());
        EXPECT_TRUE(Pagamento().VerificaTEFPendente());
        if (CupomAberto()) {
            m_telaPerfil.LeEspelho();
            // LeEspelho restores the records but not this flag, which has to be set by hand before
            // the cancellation.
            m_telaPerfil.GetVenda().cupomAberto = true;
            EXPECT_TRUE(Pagamento().CancelaCupomFiscal(false));
        }
    }
    // A header with coupon number 0 counts as empty too, as a cleared sale may be saved that way.
    bool EspelhoVazio() { return fechamento_teste::TelaVendaPerfil::Le<REG_DPL_CX_CC>("Cabecalho").empty() ||
                                 fechamento_teste::TelaVendaPerfil::Le<REG_DPL_CX_CC>("Cabecalho")[0].lNumeroCupom == 0; }
    // A closing without a card that finished: the sale cleared in memory,
    // its clearing owed to the next commit, so the settings store still
    // holds the record "ending" and the mirror of this coupon.
    bool LimpezaDevida(int32_t coo) {
        const auto etapa = LeEtapaFechamento();
        const auto cabecalho = fechamento_teste::TelaVendaPerfil::Le<REG_DPL_CX_CC>("Cabecalho");
        // The tests run left to right: etapa is checked before it is dereferenced, and the size
        // before the first header is read.
        return m_telaPerfil.GetVenda().limpezaDevida && m_telaPerfil.GetVenda().cupom.lNumeroCupom == 0 && etapa &&
               etapa->cEtapa == static_cast<uint8_t>(EEtapaFechamento::Encerrando) && etapa->lNumeroCupom == coo &&
               cabecalho.size() == 1 && cabecalho[0].lNumeroCupom == coo;
    }

    fechamento_teste::TelaVendaPerfil m_telaPerfil;
    std::unique_ptr<CZTAppInfo> m_app;
    // Declared after the screen it is built on, so it is destroyed before it even if TearDown did
    // not reset it.
    std::unique_ptr<CVendaroPagamento> m_pagamento;
    std::string m_exporta;
};
