// The movements file of one ECF from the till's local files: every record
// kind byte for byte against the README's table, the totals against the Z,
// cancelled coupons, the period's ends, the copy taken under the writers'
// lock and a torn record at a file's end.
#include "suite/nuvrel/NuvrelMovimentos.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contracts/local/ArquivosDPL.h"
#include "contracts/local/CupomCanceladoAberto.h"
#include "foundation/dates/DMA.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/files/ZTArqDyn.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/text/Texto.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Fabrica.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"
#include "suite/nuvrel/testing/MovimentosCentraisTeste.h"

#include <soci/soci.h>
#include "foundation/errors/PontosMorteCaixa.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t R(int64_t centavos) { return centavos * 100; }   // cents to the four-decimal money
const uint16_t kDia = MontaDMA(15, 6, 2026);
const uint16_t kUltimoDia = MontaDMA(31, 12, 2026);
constexpr const char* kEmpresa = "DEMO";

template <class Reg>
void GravaRegistros(const std::string& caminho, const std::vector<Reg>& registros) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    const Reg zero{};
    f.write(reinterpret_cast<const char*>(&zero), sizeof zero);
    for (const Reg& r : registros) f.write(reinterpret_cast<const char*>(&r), sizeof r);
}

template <size_t N>
void Texto(char (&campo)[N], const char* texto) {
    std::strncpy(campo, texto, N - 1);
}

// A small local replica: coupons, items, instalments, one Mapa Resumo with
// two rates and the COO log, as the till leaves them.
class MovimentosECF : public ZtRootTest {
protected:
    void SetUp() override {
        m_base = ZtPath("c/Base-ECF-Duplano/");
        fs::create_directories(m_base + "Movimentos");
        fs::create_directories(m_base + "Cadastros");
        m_chave = m_root.path() + "chave.pem";
        ASSERT_TRUE(JQLGaranteChaveAssinatura(m_chave));
        m_saida = m_root.path() + "saida/";
        fs::create_directories(m_saida);

        REG_DPL_PRODUTOS p1{}, p2{};
        p1.lPonteiroProduto = 1;
        Texto(p1.cCodigo, "1001");
        Texto(p1.cDescricao, "Arroz");
        Texto(p1.cUnidade, "KG");
        p1.cDecimaisQuantidade = 3;
        p2.lPonteiroProduto = 2;
        Texto(p2.cCodigo, "1002");
        Texto(p2.cDescricao, "Feijão");
        Texto(p2.cUnidade, "UN");
        GravaRegistros(Arquivo(20), std::vector<REG_DPL_PRODUTOS>{p1, p2});
        REG_DPL_FORMAPGTO dinheiro{}, cartao{};
        Texto(dinheiro.cNome, "Dinheiro");
        Texto(cartao.cNome, "Cartão");
        dinheiro.iPonteiroFormaPgto = 7;   // the back office's pointers, not the record numbers
        cartao.iPonteiroFormaPgto = 9;
        GravaRegistros(Arquivo(16), std::vector<REG_DPL_FORMAPGTO>{dinheiro, cartao});

        // Coupon 1: two items (one with a unit discount), cash, a named consumer.
        unsigned texto = 0;
        ASSERT_EQ(GravaArqDynArquivo(Arquivo(2), "Maria da Silva", &texto), 0);
        m_cupons.push_back(Cupom(10, 5, kDia, 1, R(700), 1, 2, 1, 1));
        m_cupons.back().lPosTexto = static_cast<int32_t>(texto);
        std::strcpy(m_cupons.back().cCPF_CNPJ, "123.456.789-09");
        m_itens.push_back(Item(1, 1, 20000, R(150), 0, R(300), 'T', 170000));
        m_itens.push_back(Item(2, 2, 10000, R(425), R(25), R(400), 'F', 0));
        m_parcelas.push_back(Parcela(1, R(700), 1));
        // Coupon 2: cancelled after its day, paid by card.
        m_cupons.push_back(Cupom(11, 6, kDia, 1, R(1000), 3, 1, 2, 1));
        m_cupons.back().cStatus = 1;
        m_itens.push_back(Item(3, 1, 10000, R(1000), 0, R(1000), 'T', 170000));
        m_parcelas.push_back(Parcela(2, R(1000), 2));
        // Another ECF's coupon and one of the next day: not in the file.
        m_cupons.push_back(Cupom(12, 7, kDia, 2, R(100), 4, 1, 3, 1));
        m_itens.push_back(Item(4, 3, 10000, R(100), 0, R(100), 'T', 170000));
        m_parcelas.push_back(Parcela(3, R(100), 1));
        m_cupons.push_back(Cupom(15, 8, static_cast<uint16_t>(kDia + 1), 1, R(100), 5, 1, 4, 1));
        m_itens.push_back(Item(5, 4, 10000, R(100), 0, R(100), 'T', 170000));
        m_parcelas.push_back(Parcela(4, R(100), 1));
        GravaCupons();

        REG_DPL_MAPA_RESUMO z{};
        z.iPonteiroECF = 1;
        z.iDataMovimento = kDia;
        z.iContReducaoZ = 7;
        z.iContador114 = 2;
        z.lCOOInicial = 9;
        z.lCOOFinal = 14;
        z.vValorVendaBruta = R(1700);
        z.vValorCancel = R(1000);
        z.lPonteiroAliq = 1;
        z.iQtdAliq = 2;
        GravaRegistros(Arquivo(6), std::vector<REG_DPL_MAPA_RESUMO>{z});
        REG_DPL_MR_ALIQ icms{}, iss{};
        icms.vValorAliq = R(300);
        icms.iAliq = 1700;
        icms.cEhAliquotaDeICMS = 1;
        iss.iAliq = 500;
        GravaRegistros(Arquivo(7), std::vector<REG_DPL_MR_ALIQ>{icms, iss});
        GravaRegistros(Arquivo(8), std::vector<REG_DPL_LOGCOO>{Log(3, 9, kDia, 80000, 1), Log(5, 10, kDia, 80100, 1),
                                                               Log(4, 13, kDia, 180000, 1), Log(3, 20, kDia, 90000, 2),
                                                               Log(8, 14, kDia, 220000, 1)});

        m_movimentos.pastaBase = m_base;
        m_movimentos.empresa = kEmpresa;
        m_movimentos.ecf = 1;
        m_movimentos.inicio = m_movimentos.fim = kDia;
        m_movimentos.empresaFiscal = {"11.222.333/0001-81", "110042490114", "", "Tovra Demonstração Ltda"};
        m_movimentos.serie = "BESIM000001";
        m_movimentos.marca = "Bematech";
        m_movimentos.modelo = "MP-4000 TH FI";
        m_movimentos.firmware = "01.00.02";
        m_movimentos.versao = "5.2 ERP 5.27";
        m_movimentos.md5Lista = "0123456789abcdef0123456789abcdef";
    }
    void TearDown() override { DefineObservadorPontoMorte(nullptr); }

    std::string Arquivo(uint16_t n) const { return NomeArquivoLocal(m_base, n, kEmpresa); }
    static REG_DPL_CX_CC Cupom(int32_t coo, int32_t ccf, uint16_t dia, uint16_t ecf, int64_t total, int32_t item,
                               uint16_t itens, int32_t parcela, uint16_t parcelas) {
        REG_DPL_CX_CC c{};
        c.lNumeroCupom = coo;
        c.lNumeroCCF = ccf;
        c.iDataEmissao = dia;
        c.iPonteiroECF = ecf;
        c.vValorTotal = total;
        c.lPonteiroItens = item;
        c.iQtdItens = itens;
        c.lPonteiroParcelas = parcela;
        c.iQtdParcelas = parcelas;
        c.lHoraEmissao = 100000;
        return c;
    }
    static REG_DPL_CX_CI Item(int32_t pos, int32_t produto, int64_t quantidade, int64_t unitario, int64_t desconto,
                              int64_t final, char situacao, int64_t aliquota) {
        REG_DPL_CX_CI i{};
        i.lPosFisica = pos;
        i.lPonteiroProduto = produto;
        i.vQuantidade = quantidade;
        i.vValorUnitario = unitario;
        i.vValorDescUnit = desconto;
        i.vValorFinalVenda = final;
        i.cSitTributariaECF = situacao;
        i.vAliquota = aliquota;
        return i;
    }
    static REG_DPL_CX_CP Parcela(int32_t pos, int64_t valor, uint16_t forma) {
        REG_DPL_CX_CP p{};
        p.lPosFisica = pos;
        p.vValorParcela = p.vValorRecebido = valor;
        p.iPonteiroFormaPgto = forma;
        return p;
    }
    static REG_DPL_LOGCOO Log(uint8_t tipo, uint32_t coo, uint16_t dia, int32_t hora, uint16_t ecf) {
        REG_DPL_LOGCOO l{};
        l.cTipoOperacao = tipo;
        l.lCOO = coo;
        l.iData = dia;
        l.lHora = hora;
        l.iPonteiroECF = ecf;
        return l;
    }
    void GravaCupons() {
        GravaRegistros(Arquivo(1), m_cupons);
        GravaRegistros(Arquivo(3), m_itens);
        GravaRegistros(Arquivo(4), m_parcelas);
    }
    // Writes the file; its lines (signature line dropped) by record kind.
    std::map<std::string, std::vector<std::string>> Gera(SContagemMovimentos* contagem = nullptr) {
        ArquivosGerados gerados;
        const std::string caminho = m_saida + "Movimentos.txt";
        std::error_code ec;
        fs::remove(caminho, ec);
        EXPECT_TRUE(GravaMovimentosECF(m_movimentos, caminho, gerados, contagem)) << m_caixas->last().text;
        std::vector<std::string> linhas = ConfereLayoutFiscal(caminho);
        EXPECT_TRUE(AssinaturaConfereComOpenssl(caminho, m_chave, m_root.path()));
        if (!linhas.empty()) linhas.pop_back();
        std::map<std::string, std::vector<std::string>> porTipo;
        for (const auto& l : linhas) porTipo[l.substr(0, 3)].push_back(l);
        return porTipo;
    }

    std::string m_base, m_chave, m_saida;
    std::vector<REG_DPL_CX_CC> m_cupons;
    std::vector<REG_DPL_CX_CI> m_itens;
    std::vector<REG_DPL_CX_CP> m_parcelas;
    SMovimentosECF m_movimentos;
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
};

std::string Serie() { return "BESIM000001         "; }

}  // namespace

TEST_F(MovimentosECF, CadaTipoDeRegistroConfereByteAByteComATabela) {
    auto linhas = Gera();
    ASSERT_EQ(linhas["R01"].size(), 1u);
    ASSERT_EQ(linhas["R02"].size(), 1u);
    ASSERT_EQ(linhas["R03"].size(), 3u);
    ASSERT_EQ(linhas["R04"].size(), 2u);
    ASSERT_EQ(linhas["R05"].size(), 3u);
    ASSERT_EQ(linhas["R06"].size(), 2u);
    ASSERT_EQ(linhas["R07"].size(), 2u);
    ASSERT_EQ(linhas["R99"].size(), 1u);
    struct Caso {
        const char* tipo;
        size_t indice;
        std::string esperado;
    };
    const Caso casos[] = {
        {"R01", 0,
         "R01" + Serie() + "BEMATECH            MP-4000 TH FI       01.00.02  11222333000181" +
             "TOVRA ECF" + std::string(31, ' ') + "5.2 ERP 5.27" + "0123456789ABCDEF0123456789ABCDEF" +
             "2026061520260615"},
        {"R02", 0, "R02" + Serie() + "000007" + "000014" + "000002" + "20260615" + "20260615" + "220000" +
                       "00000000001700"},
        {"R03", 0, "R03" + Serie() + "000007" + "T1700  " + "0000000000300"},
        {"R03", 1, "R03" + Serie() + "000007" + "S0500  " + "0000000000000"},
        // The Z's cancellations (10,00), its one other partial totaliser not zero.
        {"R03", 2, "R03" + Serie() + "000007" + "CAN-T  " + "0000000001000"},
        {"R04", 0, "R04" + Serie() + "000005" + "000010" + "20260615" + "00000000000700" + "0000000000000V" +
                       "0000000000000V" + "00000000000700" + "N" + "MARIA DA SILVA                          " +
                       "00012345678909"},
        {"R04", 1, "R04" + Serie() + "000006" + "000011" + "20260615" + "00000000001000" + "0000000000000V" +
                       "0000000000000V" + "00000000001000" + "S" + std::string(40, ' ') + std::string(14, '0')},
        {"R05", 1, "R05" + Serie() + "000010" + "000005" + "002" + "1002          " +
                       "FEIJÃO                                            " + "000001000" + "UN " + "00000004250" +
                       "0000000000025" + "0000000000000" + "00000000000400" + "F1     " + "N" + "000000000" +
                       "0000000000000" + "A" + "0" + "2"},
        {"R05", 2, "R05" + Serie() + "000011" + "000006" + "001" + "1001          " +
                       "ARROZ                                             " + "000001000" + "KG " + "00000010000" +
                       "0000000000000" + "0000000000000" + "00000000001000" + "T1700  " + "S" + "000001000" +
                       "0000000001000" + "A" + "3" + "2"},
        {"R06", 0, "R06" + Serie() + "000009" + "CN" + "20260615" + "080000"},
        {"R06", 1, "R06" + Serie() + "000013" + "CN" + "20260615" + "180000"},
        {"R07", 0, "R07" + Serie() + "000010" + "000005" + "DINHEIRO       " + "0000000000700" + "N" + "0000000000000"},
        {"R07", 1, "R07" + Serie() + "000011" + "000006" + "CARTÃO         " + "0000000001000" + "S" + "0000000001000"},
        {"R99", 0, "R99" + Serie() + "000001000001000003000002000003000002000002" + "0000000000000700"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.indice));
        const std::string& linha = linhas[c.tipo][c.indice];
        EXPECT_EQ(linha, c.esperado);
        // Every field where the README's table puts it.
        const auto campos = CamposFiscais(c.tipo, linha);
        EXPECT_EQ(campos.at("tipo"), c.tipo);
    }
    EXPECT_EQ(CamposFiscais("R01", linhas["R01"][0]).at("md5_paf"), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(CamposFiscais("R04", linhas["R04"][1]).at("cancelado"), "S");
}

// R06 holds each non-fiscal document once, with the printer's own code: the
// supply and withdrawal "CN", the X readings "LX", a TEF receipt "CD" (or "RG"
// when printed as a managerial report: the report counter moved), the
// promissory note and the menu's reports "RG". An entry logged at a coupon's
// COO (the operator change logs before its X reading) or a report that did
// not print (the counter still) is no document of its own.
TEST_F(MovimentosECF, R06TemCadaDocumentoNaoFiscalComOCodigoDaImpressora) {
    const auto log = [](uint8_t tipo, uint32_t coo, uint32_t crg) {
        REG_DPL_LOGCOO l = Log(tipo, coo, kDia, 80000 + static_cast<int32_t>(coo) * 100, 1);
        l.lCRG = crg;
        return l;
    };
    GravaRegistros(Arquivo(8),
                   std::vector<REG_DPL_LOGCOO>{
                       log(2, 1, 0), log(1, 1, 0),                   // day opening: X reading
                       log(3, 2, 0),                                 // opening supply
                       log(31, 2, 0), log(31, 3, 0), log(31, 3, 0),  // operator change and its X reading
                       log(5, 4, 0), log(18, 4, 0), log(7, 5, 0),    // coupon, card receipt
                       log(5, 6, 0), log(18, 6, 0),                  // coupon
                       log(31, 6, 0),                                // logged at the coupon's COO
                       log(20, 7, 1),                                // promissory note
                       log(7, 8, 2),                                 // TEF receipt as a report
                       log(4, 9, 2), log(20, 9, 2),                  // withdrawal, a note not printed
                       log(6, 12, 3),                                // a report of the fiscal menu
                       log(8, 14, 3),                                // the Z
                   });
    auto linhas = Gera();
    std::vector<std::string> r06;
    for (const auto& l : linhas["R06"]) {
        const auto c = CamposFiscais("R06", l);
        r06.push_back(c.at("denominacao") + " " + c.at("coo"));
    }
    EXPECT_EQ(r06, (std::vector<std::string>{"LX 000001", "CN 000002", "LX 000003", "CD 000005", "RG 000007",
                                             "RG 000008", "CN 000009", "RG 000012"}));
    EXPECT_EQ(CamposFiscais("R06", linhas["R06"][3]).at("hora"), "080500");
}

// The coupons not cancelled add up to the Z's gross sales less its
// cancellations; the trailer counts what the file holds.
TEST_F(MovimentosECF, TotaisDosCuponsBatemComAReducaoEOTrailerComAsLinhas) {
    SContagemMovimentos n;
    auto linhas = Gera(&n);
    int64_t total = 0;
    for (const auto& l : linhas["R04"]) {
        const auto campos = CamposFiscais("R04", l);
        if (campos.at("cancelado") == "N") total += std::stoll(campos.at("total"));
    }
    const auto z = CamposFiscais("R02", linhas["R02"][0]);
    EXPECT_EQ(total, std::stoll(z.at("venda_bruta")) - 1000);
    EXPECT_EQ(n.totalCentavos, total);
    const auto trailer = CamposFiscais("R99", linhas["R99"][0]);
    for (int k = 1; k <= 7; ++k) {
        const std::string tipo = "R0" + std::to_string(k);
        EXPECT_EQ(std::stoul(trailer.at("r0" + std::to_string(k))), linhas[tipo].size()) << tipo;
        EXPECT_EQ(n.registros[k], linhas[tipo].size()) << tipo;
    }
    EXPECT_EQ(std::stoll(trailer.at("total")), total);
}

// R04 and R05 carry what the printer printed, worked out by hand from what
// the operator typed. A discount typed at the closing ("100s": 1,00 off a
// coupon of 10,42) is the coupon's, while the till spreads it over the items'
// final values as the printer does (1,00 x 4,46 / 10,42 = 0,4279.. cut to
// 0,42, the rest 0,58: 4,04 and 5,38): 4,46 + 2 x 2,98 = 10,42 subtotal, 1,00
// discount, 9,42 total; the items keep their own totals. A unit discount as a
// percentage is money on the printer: 0,30 % of 3,72 = 0,01116 -> 0,01, so
// 3,72 - 0,01 = 3,71.
TEST_F(MovimentosECF, R04ER05TemOsValoresQueAImpressoraImprimiu) {
    const int32_t primeiroItem = static_cast<int32_t>(m_itens.size()) + 1;
    m_cupons.push_back(Cupom(30, 20, kDia, 1, R(942), primeiroItem, 2, 1, 1));
    m_itens.push_back(Item(primeiroItem, 2, 10000, R(446), 0, R(404), 'T', 180000));
    m_itens.push_back(Item(primeiroItem + 1, 2, 20000, R(298), 0, R(538), 'T', 180000));
    m_cupons.push_back(Cupom(31, 21, kDia, 1, R(371), primeiroItem + 2, 1, 1, 1));
    m_itens.push_back(Item(primeiroItem + 2, 2, 10000, R(372), 3000, R(371), 'T', 180000));
    m_itens.back().cDescontoEmPercentual = 1;
    GravaCupons();
    auto linhas = Gera();
    std::map<std::string, std::map<std::string, std::string>> porCoo;
    for (const auto& l : linhas["R04"]) {
        const auto c = CamposFiscais("R04", l);
        porCoo[c.at("coo")] = c;
    }
    std::map<std::string, std::map<std::string, std::string>> itens;
    for (const auto& l : linhas["R05"]) {
        const auto c = CamposFiscais("R05", l);
        itens[c.at("coo") + "/" + c.at("item")] = c;
    }
    struct CasoCupom {
        const char* coo;
        long long subtotal, desconto, acrescimo, total;
    };
    for (const auto& c : {CasoCupom{"000030", 1042, 100, 0, 942}, CasoCupom{"000031", 371, 0, 0, 371}}) {
        SCOPED_TRACE(c.coo);
        ASSERT_TRUE(porCoo.count(c.coo));
        const auto& r04 = porCoo[c.coo];
        EXPECT_EQ(std::stoll(r04.at("subtotal")), c.subtotal);
        EXPECT_EQ(std::stoll(r04.at("desconto")), c.desconto);
        EXPECT_EQ(std::stoll(r04.at("acrescimo")), c.acrescimo);
        EXPECT_EQ(std::stoll(r04.at("total")), c.total);
    }
    struct CasoItem {
        const char* chave;
        long long quantidade, preco, desconto, total;
    };
    for (const auto& c : {CasoItem{"000030/001", 1000, 4460, 0, 446}, CasoItem{"000030/002", 2000, 2980, 0, 596},
                          CasoItem{"000031/001", 1000, 3720, 1, 371}}) {
        SCOPED_TRACE(c.chave);
        ASSERT_TRUE(itens.count(c.chave));
        const auto& r05 = itens[c.chave];
        EXPECT_EQ(std::stoll(r05.at("quantidade")), c.quantidade);
        EXPECT_EQ(std::stoll(r05.at("preco")), c.preco);
        EXPECT_EQ(std::stoll(r05.at("desconto")), c.desconto);
        EXPECT_EQ(std::stoll(r05.at("total")), c.total);
    }
}

// A cancelled coupon's R04 holds what the printer totalled before the
// cancellation, although the cancellation marks every item cancelled: an
// item taken off during the sale stays out of the subtotal and gives no
// discount. Worked by hand:
// - COO 40, closed then cancelled: 2,98 taken off, 4,46 sold: subtotal 4,46,
//   no discount, total 4,46 (not 7,44 with 2,98 off);
// - COO 41, closed with 1,00 off then cancelled: 3,72 taken off, 4,46 and
//   2 x 2,98 sold (the 1,00 spread as 0,42 and 0,58: finals 4,04 and 5,38):
//   subtotal 4,46 + 5,96 = 10,42, discount 1,00, total 9,42;
// - COO 42, cancelled while open with its only item (3,72) taken off, as
//   Epson takes off an item whose discount it refused: 0, 0, 0;
// - COO 43, cancelled while open: 2,98 taken off, 4,46 sold: 4,46, 0, 4,46.
TEST_F(MovimentosECF, R04DeCupomCanceladoComItemTiradoTemOQueAImpressoraTotalizou) {
    // Every item of a cancelled coupon is marked cancelled; one taken off
    // during the sale keeps its net as its final value (the last argument
    // says which, for the reader: the file cannot tell).
    auto item = [&](int64_t quantidade, int64_t unitario, int64_t final, bool /*tirado*/) {
        const auto n = static_cast<int32_t>(m_itens.size()) + 1;
        m_itens.push_back(Item(n, 2, quantidade, unitario, 0, final, 'T', 180000));
        m_itens.back().cCancelado = 1;
        return n;
    };
    const auto cupom = [&](int32_t coo, int64_t total, int32_t primeiro, uint16_t itens, uint16_t parcelas) {
        m_cupons.push_back(Cupom(coo, coo - 20, kDia, 1, total, primeiro, itens, 1, parcelas));
        m_cupons.back().cStatus = 1;
    };
    int32_t p = item(10000, R(298), R(298), true);
    item(10000, R(446), R(446), false);
    cupom(40, R(446), p, 2, 1);
    p = item(10000, R(372), R(372), true);
    item(10000, R(446), R(404), false);
    item(20000, R(298), R(538), false);
    cupom(41, R(942), p, 3, 1);
    p = item(10000, R(372), R(372), true);
    cupom(42, 0, p, 1, 0);
    p = item(10000, R(298), R(298), true);
    item(10000, R(446), R(446), false);
    cupom(43, R(446), p, 2, 0);
    GravaCupons();
    auto linhas = Gera();
    std::map<std::string, std::map<std::string, std::string>> porCoo;
    for (const auto& l : linhas["R04"]) {
        const auto c = CamposFiscais("R04", l);
        porCoo[c.at("coo")] = c;
    }
    struct Caso {
        const char* coo;
        long long subtotal, desconto, acrescimo, total;
    };
    for (const auto& c : {Caso{"000040", 446, 0, 0, 446}, Caso{"000041", 1042, 100, 0, 942}, Caso{"000042", 0, 0, 0, 0},
                          Caso{"000043", 446, 0, 0, 446}}) {
        SCOPED_TRACE(c.coo);
        ASSERT_TRUE(porCoo.count(c.coo));
        const auto& r04 = porCoo[c.coo];
        EXPECT_EQ(std::stoll(r04.at("subtotal")), c.subtotal);
        EXPECT_EQ(std::stoll(r04.at("desconto")), c.desconto);
        EXPECT_EQ(std::stoll(r04.at("acrescimo")), c.acrescimo);
        EXPECT_EQ(std::stoll(r04.at("total")), c.total);
        EXPECT_EQ(r04.at("cancelado"), "S");
    }
}

// R04's consumer is the name as the printer printed it, on every brand and
// every end of a coupon: the whole name (up to the field's 40) only where a
// closing message named the customer, i.e. a coupon that ended on a brand
// that prints that message; otherwise the opening's, cut to the brand's
// field. Each brand's field and whether its closing prints the message are
// its driver's (one owner: the driver sends both to the printer).
TEST_F(MovimentosECF, R04TemONomeComoAImpressoraImprimiu) {
    struct Marca {
        const char* nome;
        const char* modelo;
    };
    const Marca marcas[] = {{"Bematech", "Bematech MP-4000 TH FI"}, {"Daruma", "Daruma FS700 Mach 2"},
                            {"Elgin", "Elgin IF MFD FIT 1E"}, {"Sweda", "Sweda IF ST200"},
                            {"Epson", "Epson TM-T81FBII"}};
    size_t semMensagemVistas = 0;
    enum class Fim { Fechado, CanceladoDepois, CanceladoAberto };
    const Fim fins[] = {Fim::Fechado, Fim::CanceladoDepois, Fim::CanceladoAberto};
    // Short, 29, 30 and 45 characters (the last with accents, in the system's code page).
    const std::string nomes[] = {"BRUNO SOUZA", "ANA MARIA DE SOUZA CARVALHO X", "ANA MARIA DE SOUZA CARVALHO XY",
                                 "JOS\xC9 ANT\xD4NIO DA CONCEI\xC7\xC3O \xC1VILA FAGUNDES NETO"};
    ASSERT_EQ(nomes[1].size(), 29u);
    ASSERT_EQ(nomes[2].size(), 30u);
    ASSERT_EQ(nomes[3].size(), 45u);
    for (const Marca& marca : marcas) {
        const MarcaImpressora fabrica = MarcaDoModelo(marca.modelo);
        ASSERT_TRUE(fabrica.criador) << marca.nome;
        const std::shared_ptr<CImpressora> driver = fabrica.criador();
        const size_t largura = driver->NomeConsumidorImpresso(std::string(60, 'N')).size();
        const bool semMensagem = !driver->MensagemFechamentoImpressa();
        semMensagemVistas += semMensagem ? 1 : 0;
        m_cupons.clear();
        m_itens.clear();
        m_parcelas.clear();
        std::map<std::string, std::string> esperado;   // COO -> the name worked out by hand
        int32_t coo = 50;
        for (Fim fim : fins) {
            for (const std::string& nome : nomes) {
                unsigned texto = 0;
                ASSERT_EQ(GravaArqDynArquivo(Arquivo(2), nome, &texto), 0);
                const auto n = static_cast<int32_t>(m_itens.size()) + 1;
                m_itens.push_back(Item(n, 1, 10000, R(100), 0, R(100), 'T', 170000));
                m_parcelas.push_back(Parcela(n, R(100), 1));
                m_cupons.push_back(Cupom(coo, coo - 40, kDia, 1, R(100), n, 1, n, 1));
                REG_DPL_CX_CC& c = m_cupons.back();
                c.lPosTexto = static_cast<int32_t>(texto);
                c.lPonteiroCliente = 3;
                if (fim != Fim::Fechado) c.cStatus = 1;
                if (fim == Fim::CanceladoAberto) {
                    MarcaCupomCanceladoAberto(&c);
                    m_itens.back().cCancelado = 1;
                }
                const bool mensagem = fim != Fim::CanceladoAberto && !semMensagem;
                esperado[std::string(6 - std::to_string(coo).size(), '0') + std::to_string(coo)] =
                    mensagem ? nome.substr(0, 40) : nome.substr(0, largura);
                ++coo;
            }
        }
        GravaCupons();
        m_movimentos.marca = marca.nome;
        m_movimentos.semMensagemFechamento = semMensagem;
        m_movimentos.nomeImpresso = [driver](const std::string& nome) { return driver->NomeConsumidorImpresso(nome); };
        auto linhas = Gera();
        std::map<std::string, std::string> lidos;
        for (const auto& l : linhas["R04"]) {
            const auto c = CamposFiscais("R04", l);
            lidos[c.at("coo")] = TextoAparado(c.at("cliente"));
        }
        for (const auto& [c, nome] : esperado) {
            SCOPED_TRACE(std::string(marca.nome) + " COO " + c);
            EXPECT_EQ(lidos[c], nome);
        }
    }
    // Both rules are run: a brand that prints the message and one that does not.
    EXPECT_GT(semMensagemVistas, 0u);
    EXPECT_LT(semMensagemVistas, std::size(marcas));
}

// R03 holds the reduction's ISS discounts, surcharges and cancellations too,
// which the Mapa Resumo keeps only inside its ISS total, summed from the
// reduction's services as the printer sums them. Worked by hand:
// - COO 30: a service of 12,50 and a product of 22,32, 0,45 off at the
//   closing (0,45 x 12,50 / 34,82 = 0,1615.. cut: 0,16 on the service, final
//   12,34): DS 0,16;
// - COO 31: a service of 10,00 with 0,50 off its unit, closed with 0,30 more
//   (a surcharge: final 9,80): DS 0,50, AS 0,30;
// - COO 32: a service of 2,00 taken off, one of 3,00 sold, the coupon then
//   cancelled: CAN-S 2,00 + 3,00 = 5,00;
// - COO 33, another ECF's: not this reduction's.
TEST_F(MovimentosECF, R03TemOsDescontosAcrescimosECancelamentosDeISSDaReducao) {
    const auto servico = [&](int64_t unitario, int64_t desconto, int64_t final) {
        const auto n = static_cast<int32_t>(m_itens.size()) + 1;
        m_itens.push_back(Item(n, 1, 10000, unitario, desconto, final, 'S', 50000));
        m_itens.back().cTipo = 1;
        return n;
    };
    int32_t p = servico(R(1250), 0, R(1234));
    m_itens.push_back(Item(p + 1, 2, 10000, R(2232), 0, R(2203), 'T', 180000));
    m_cupons.push_back(Cupom(30, 30, kDia, 1, R(3437), p, 2, 1, 1));
    p = servico(R(1000), R(50), R(980));
    m_cupons.push_back(Cupom(31, 31, kDia, 1, R(980), p, 1, 1, 1));
    p = servico(R(200), 0, R(200));
    m_itens.back().cCancelado = 1;
    servico(R(300), 0, R(300));
    m_itens.back().cCancelado = 1;
    m_cupons.push_back(Cupom(32, 32, kDia, 1, R(300), p, 2, 1, 1));
    m_cupons.back().cStatus = 1;
    p = servico(R(700), R(100), R(600));
    m_cupons.push_back(Cupom(33, 33, kDia, 2, R(600), p, 1, 1, 1));
    GravaCupons();
    REG_DPL_MAPA_RESUMO z{};
    z.iPonteiroECF = 1;
    z.iDataMovimento = kDia;
    z.iContReducaoZ = 7;
    z.lCOOInicial = 9;
    z.lCOOFinal = 34;
    z.vValorVendaBruta = R(6000);
    z.lPonteiroAliq = 1;
    z.iQtdAliq = 2;
    GravaRegistros(Arquivo(6), std::vector<REG_DPL_MAPA_RESUMO>{z});
    auto linhas = Gera();
    std::map<std::string, long long> r03;
    for (const auto& l : linhas["R03"]) {
        const auto c = CamposFiscais("R03", l);
        r03[TextoAparado(c.at("totalizador"))] = std::stoll(c.at("valor"));
    }
    EXPECT_EQ(r03, (std::map<std::string, long long>{
                       {"T1700", 300}, {"S0500", 0}, {"DS", 16 + 50}, {"AS", 30}, {"CAN-S", 500}}));
}

// Two reductions in one file, each with the ISS discounts, surcharges and
// cancellations of the coupons it closed (by COO), and the cancelled
// coupons' R04 as the printer totalled them. Worked by hand:
// - Z 7 of the first day (COO 9 to 35):
//   - COO 30: a service of 10,00 closed with 0,30 more (final 10,30), then
//     cancelled: AS 0,30, CAN-S 10,30; R04 10,00, surcharge 0,30, 10,30;
//   - COO 31: left open at the Z, stored cancelled: a service of 2,00:
//     CAN-S 2,00; R04 2,00, 0, 2,00;
//   - COO 32: a service of 3,00 and a product of 2,98 taken off, two services
//     of 5,00 sold, 0,50 off at the closing (0,25 each: finals 4,75), then
//     cancelled whole: DS 0,50, CAN-S 3,00 + 4,75 + 4,75; R04 10,00, 0,50, 9,50;
//   so DS 0,50, AS 0,30, CAN-S 10,30 + 2,00 + 12,50 = 24,80;
// - Z 8 of the next day (COO 36 to 40): COO 37, a service of 8,00 with 1,00
//   off at the closing (final 7,00): DS 1,00 only.
TEST_F(MovimentosECF, R03DeDuasReducoesTemOISSDosCuponsDeCadaUma) {
    const auto servico = [&](int64_t unitario, int64_t final, bool tirado) {
        const auto n = static_cast<int32_t>(m_itens.size()) + 1;
        m_itens.push_back(Item(n, 1, 10000, unitario, 0, final, 'S', 50000));
        m_itens.back().cTipo = 1;
        m_itens.back().cCancelado = tirado ? 1 : 0;
        return n;
    };
    const auto cancelado = [&](int32_t coo, uint16_t dia, int64_t total, int32_t primeiro, uint16_t itens) {
        m_cupons.push_back(Cupom(coo, coo, dia, 1, total, primeiro, itens, 1, 0));
        m_cupons.back().cStatus = 1;
        for (uint16_t k = 0; k < itens; ++k) m_itens[static_cast<size_t>(primeiro + k - 1)].cCancelado = 1;
    };
    int32_t p = servico(R(1000), R(1030), false);
    cancelado(30, kDia, R(1030), p, 1);
    p = servico(R(200), R(200), false);
    cancelado(31, kDia, R(200), p, 1);
    p = servico(R(300), R(300), true);
    m_itens.push_back(Item(p + 1, 2, 10000, R(298), 0, R(298), 'T', 180000));
    servico(R(500), R(475), false);
    servico(R(500), R(475), false);
    cancelado(32, kDia, R(950), p, 4);
    p = servico(R(800), R(700), false);
    m_cupons.push_back(Cupom(37, 37, static_cast<uint16_t>(kDia + 1), 1, R(700), p, 1, 1, 0));
    GravaCupons();
    REG_DPL_MAPA_RESUMO z1{}, z2{};
    z1.iPonteiroECF = z2.iPonteiroECF = 1;
    z1.iDataMovimento = kDia;
    z1.iContReducaoZ = 7;
    z1.lCOOInicial = 9;
    z1.lCOOFinal = 35;
    z1.vValorVendaBruta = R(6000);
    z2.iDataMovimento = static_cast<uint16_t>(kDia + 1);
    z2.iContReducaoZ = 8;
    z2.lCOOInicial = 36;
    z2.lCOOFinal = 40;
    z2.vValorVendaBruta = R(800);
    GravaRegistros(Arquivo(6), std::vector<REG_DPL_MAPA_RESUMO>{z1, z2});
    m_movimentos.fim = static_cast<uint16_t>(kDia + 1);
    auto linhas = Gera();
    std::map<std::pair<long long, std::string>, long long> r03;
    for (const auto& l : linhas["R03"]) {
        const auto c = CamposFiscais("R03", l);
        r03[{std::stoll(c.at("crz")), TextoAparado(c.at("totalizador"))}] = std::stoll(c.at("valor"));
    }
    EXPECT_EQ(r03, (std::map<std::pair<long long, std::string>, long long>{
                       {{7, "DS"}, 50}, {{7, "AS"}, 30}, {{7, "CAN-S"}, 2480}, {{8, "DS"}, 100}}));
    std::map<std::string, std::map<std::string, std::string>> porCoo;
    for (const auto& l : linhas["R04"]) {
        const auto c = CamposFiscais("R04", l);
        porCoo[c.at("coo")] = c;
    }
    struct Caso {
        const char* coo;
        long long subtotal, desconto, acrescimo, total;
    };
    for (const auto& c : {Caso{"000030", 1000, 0, 30, 1030}, Caso{"000031", 200, 0, 0, 200},
                          Caso{"000032", 1000, 50, 0, 950}}) {
        SCOPED_TRACE(c.coo);
        ASSERT_TRUE(porCoo.count(c.coo));
        const auto& r04 = porCoo[c.coo];
        EXPECT_EQ(std::stoll(r04.at("subtotal")), c.subtotal);
        EXPECT_EQ(std::stoll(r04.at("desconto")), c.desconto);
        EXPECT_EQ(std::stoll(r04.at("acrescimo")), c.acrescimo);
        EXPECT_EQ(std::stoll(r04.at("total")), c.total);
    }
}

// R07 holds each payment as the printer registered it: a coupon of 7,06 paid
// with a 50,00 note is "Dinheiro 50,00" on the printer (change 42,94), so
// R07's amount is 50,00, not the 7,06 the sale keeps as its instalment; a
// cancelled coupon's payment is reversed by the same 50,00.
TEST_F(MovimentosECF, R07TemOValorPagoNaImpressoraComTroco) {
    const int32_t primeiroItem = static_cast<int32_t>(m_itens.size()) + 1;
    const int32_t primeiraParcela = static_cast<int32_t>(m_parcelas.size()) + 1;
    m_cupons.push_back(Cupom(30, 20, kDia, 1, R(706), primeiroItem, 1, primeiraParcela, 1));
    m_itens.push_back(Item(primeiroItem, 2, 10000, R(706), 0, R(706), 'T', 180000));
    m_parcelas.push_back(Parcela(primeiraParcela, R(706), 1));
    m_parcelas.back().vValorRecebido = R(5000);
    m_cupons.push_back(Cupom(31, 21, kDia, 1, R(100), primeiroItem + 1, 1, primeiraParcela + 1, 1));
    m_cupons.back().cStatus = 1;
    m_itens.push_back(Item(primeiroItem + 1, 2, 10000, R(100), 0, R(100), 'T', 180000));
    m_parcelas.push_back(Parcela(primeiraParcela + 1, R(100), 1));
    m_parcelas.back().vValorRecebido = R(1000);
    GravaCupons();
    auto linhas = Gera();
    std::map<std::string, std::map<std::string, std::string>> porCoo;
    for (const auto& l : linhas["R07"]) {
        const auto c = CamposFiscais("R07", l);
        porCoo[c.at("coo")] = c;
    }
    ASSERT_TRUE(porCoo.count("000030"));
    EXPECT_EQ(std::stoll(porCoo["000030"].at("valor")), 5000);
    EXPECT_EQ(porCoo["000030"].at("estorno"), "N");
    EXPECT_EQ(std::stoll(porCoo["000030"].at("valor_estornado")), 0);
    ASSERT_TRUE(porCoo.count("000031"));
    EXPECT_EQ(std::stoll(porCoo["000031"].at("valor")), 1000);
    EXPECT_EQ(porCoo["000031"].at("estorno"), "S");
    EXPECT_EQ(std::stoll(porCoo["000031"].at("valor_estornado")), 1000);
}

// A fiscal-memory reading the menu printed (logged as kind 12 at its own COO)
// is a non-fiscal document of its own: "MF". One that printed nothing logs at
// the COO of the document before it, which keeps its own code.
TEST_F(MovimentosECF, LeituraDaMemoriaFiscalEntraNoR06) {
    GravaRegistros(Arquivo(8), std::vector<REG_DPL_LOGCOO>{Log(2, 9, kDia, 80000, 1), Log(12, 11, kDia, 90000, 1),
                                                           Log(12, 9, kDia, 90100, 1), Log(8, 14, kDia, 220000, 1)});
    auto linhas = Gera();
    std::vector<std::string> r06;
    for (const auto& l : linhas["R06"]) {
        const auto c = CamposFiscais("R06", l);
        r06.push_back(c.at("denominacao") + " " + c.at("coo"));
    }
    EXPECT_EQ(r06, (std::vector<std::string>{"LX 000009", "MF 000011"}));
}

// A crashed sale cancelled at the next start is written again: the COO
// appears once, as its last record says (cancelled, out of the totals).
TEST_F(MovimentosECF, CupomGravadoDeNovoApareceUmaVezComoOUltimo) {
    REG_DPL_CX_CC denovo = m_cupons[0];
    denovo.cStatus = 1;
    m_cupons.push_back(denovo);
    GravaCupons();
    SContagemMovimentos n;
    auto linhas = Gera(&n);
    ASSERT_EQ(linhas["R04"].size(), 2u);
    EXPECT_EQ(CamposFiscais("R04", linhas["R04"][0]).at("coo"), "000011");
    EXPECT_EQ(CamposFiscais("R04", linhas["R04"][1]).at("coo"), "000010");
    EXPECT_EQ(CamposFiscais("R04", linhas["R04"][1]).at("cancelado"), "S");
    EXPECT_EQ(n.totalCentavos, 0);
}

// The system's last day ends a period like any other (a 16-bit day loop
// would never end there); a day after it is refused by the dialog's check.
TEST_F(MovimentosECF, UltimoDiaDoSistemaEntraEDiaSeguinteEhRecusado) {
    for (auto& c : m_cupons) c.iDataEmissao = kUltimoDia;
    GravaCupons();
    m_movimentos.inicio = kDia;
    m_movimentos.fim = kUltimoDia;
    auto linhas = Gera();
    EXPECT_EQ(linhas["R04"].size(), 3u);   // the other ECF's stays out
    EXPECT_EQ(CamposFiscais("R01", linhas["R01"][0]).at("data_final"), "20261231");

    auto dialogos = std::make_shared<CDialogosFiscaisRoteiro>();
    dialogos->resposta.faixa = EFaixaFiscal::Datas;
    dialogos->resposta.inicio = kUltimoDia;
    dialogos->resposta.fim = 0x10000u;   // 01/01/2027 has no 16-bit day number
    dialogos->resposta.pasta = m_saida;
    auto anteriores = JQLDefineDialogos(dialogos);
    EXPECT_FALSE(_JQL_Movimentos(0, 0, 0, 0, 0));
    JQLDefineDialogos(anteriores);
    ASSERT_EQ(dialogos->pedidos.size(), 1u);
    EXPECT_EQ(dialogos->pedidos[0].titulo, "Movimentos por ECF");
    EXPECT_EQ(m_caixas->last().text, "O dia deve estar entre 01/01/1927 e 31/12/2026.");
}

// A header a crash left half written at the end of file 1 is not read.
TEST_F(MovimentosECF, RegistroRasgadoNoFimNaoEhLido) {
    REG_DPL_CX_CC extra = Cupom(16, 9, kDia, 1, R(900), 1, 1, 1, 1);
    std::ofstream(Arquivo(1), std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(&extra), 60);
    auto linhas = Gera();
    EXPECT_EQ(linhas["R04"].size(), 2u);
}

// The file is written from a copy taken while the coupon file was held as
// its writer holds it: a sale stored once the copy is done is not in the
// file, and the till can store it (nothing is held while the file is written).
TEST_F(MovimentosECF, EscreveDaCopiaSemSegurarOsArquivos) {
    static std::string cupons;
    static bool gravou = false;
    cupons = Arquivo(1);
    gravou = false;
    DefineObservadorPontoMorte([](const char* ponto) {
        if (std::string(ponto) != morte::MovimentosCopiados) return;
        CZTArqEx escritor;
        escritor.SetUsaCatalogo(0);
        REG_DPL_CX_CC novo = Cupom(17, 10, kDia, 1, R(300), 1, 1, 1, 1);
        int pos = 0;
        gravou = escritor.Abre(cupons.c_str(), 'G', sizeof(REG_DPL_CX_CC), 0, 1) == 0 &&
                 escritor.GravaRegistro(&novo, &pos) == 0;
    });
    auto linhas = Gera();
    EXPECT_TRUE(gravou);
    EXPECT_EQ(linhas["R04"].size(), 2u);
    EXPECT_EQ(fs::file_size(Arquivo(1)), sizeof(REG_DPL_CX_CC) * (m_cupons.size() + 2));
}

// While a writer holds the coupon file the copy waits for it; one that keeps
// it past the open's attempts leaves no file.
TEST_F(MovimentosECF, EscritorQueNaoSoltaOArquivoNaoDeixaArquivo) {
    CZTArqEx escritor;
    escritor.SetUsaCatalogo(0);
    ASSERT_EQ(escritor.Abre(Arquivo(1).c_str(), 'G', sizeof(REG_DPL_CX_CC), 0, 1), 0);
    ArquivosGerados gerados;
    EXPECT_FALSE(GravaMovimentosECF(m_movimentos, m_saida + "Movimentos.txt", gerados));
    EXPECT_EQ(m_caixas->last().text, "Não foi possível ler os movimentos do ECF.");
    EXPECT_FALSE(fs::exists(m_saida + "Movimentos.txt"));
    EXPECT_TRUE(gerados.empty());
}

// Killed between the copy and the file: no file, and the copy it left (the
// consumers' names and documents) is removed by the next run, in another
// process, which writes the file whole.
TEST_F(MovimentosECF, MortoAposACopiaNaoDeixaArquivoNemCopia) {
    const std::string caminho = m_saida + "Movimentos.txt";
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ::setenv("ZT_PONTO_MORTE", morte::MovimentosCopiados, 1);
        ArquivosGerados gerados;
        GravaMovimentosECF(m_movimentos, caminho, gerados);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(filho, &status, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_FALSE(fs::exists(caminho));
    size_t copias = 0;
    for (const auto& e : fs::directory_iterator(ZtPath("tmp/"))) copias += e.is_directory();
    EXPECT_EQ(copias, 1u);
    auto linhas = Gera();
    EXPECT_EQ(linhas["R04"].size(), 2u);
    EXPECT_TRUE(fs::is_empty(ZtPath("tmp/")));
}

// A file of more than a thousand lines shows the progress bar; Cancelar
// there leaves no file and no temporary, and says nothing more.
TEST_F(MovimentosECF, CancelarNoProgressoNaoDeixaArquivo) {
    for (int32_t k = 0; k < 600; ++k) {
        m_cupons.push_back(Cupom(100 + k, 100 + k, kDia, 1, R(100), 5, 1, 4, 1));
    }
    GravaCupons();
    auto dialogos = std::make_shared<CDialogosFiscaisRoteiro>();
    dialogos->cancelaEm = 500;
    auto anteriores = JQLDefineDialogos(dialogos);
    const size_t caixas = m_caixas->shown().size();
    ArquivosGerados gerados;
    const bool gravou = GravaMovimentosECF(m_movimentos, m_saida + "Movimentos.txt", gerados);
    JQLDefineDialogos(anteriores);
    EXPECT_FALSE(gravou);
    EXPECT_EQ(dialogos->progressos, 1u);
    EXPECT_TRUE(fs::is_empty(m_saida));
    EXPECT_TRUE(gerados.empty());
    EXPECT_EQ(m_caixas->shown().size(), caixas);
}

namespace {

// The fixture's movements uploaded to the central database as the till's
// synchronisation sends them; the movements file then reads the central
// database as the real entry does.
class MovimentosECFCentral : public MovimentosECF, public ::testing::WithParamInterface<ZtBackendTeste> {
protected:
    void SetUp() override {
        MovimentosECF::SetUp();
        if (HasFatalFailure()) return;
        ZT_PREPARA(m_central.Prepara(GetParam()));
        m_movimentos.central = &m_central.Base();
    }
    void EnviaTudo() {
        const uint16_t ponteiros[] = {0, 7, 9};   // record number -> the form's pointer
        for (const auto& c : m_cupons) {
            std::vector<REG_DPL_CX_CI> itens(m_itens.begin() + c.lPonteiroItens - 1,
                                             m_itens.begin() + c.lPonteiroItens - 1 + c.iQtdItens);
            std::vector<REG_DPL_CX_CP> parcelas(m_parcelas.begin() + c.lPonteiroParcelas - 1,
                                                m_parcelas.begin() + c.lPonteiroParcelas - 1 + c.iQtdParcelas);
            for (auto& p : parcelas) p.iPonteiroFormaPgto = ponteiros[p.iPonteiroFormaPgto];
            std::string texto;
            if (c.lPosTexto > 0) {
                ASSERT_EQ(LeArqDynArquivo(Arquivo(2), static_cast<unsigned>(c.lPosTexto), &texto), 0);
            }
            m_central.Cupom(c, itens, parcelas, texto);
        }
        REG_DPL_MAPA_RESUMO z{};
        ASSERT_EQ(Le(Arquivo(6), 1, &z), true);
        std::vector<REG_DPL_MR_ALIQ> aliquotas(z.iQtdAliq);
        for (uint16_t k = 0; k < z.iQtdAliq; ++k) ASSERT_TRUE(Le(Arquivo(7), z.lPonteiroAliq + k, &aliquotas[k]));
        m_central.Mapa(z, aliquotas);
        REG_DPL_LOGCOO l{};
        for (int n = 1; Le(Arquivo(8), n, &l); ++n) m_central.Log(l);
    }
    // What an upload leaves: the movement files removed, the master data kept.
    void RemoveMovimentosLocais() {
        for (uint16_t n = 1; n <= 8; ++n) fs::remove(Arquivo(n));
    }
    template <class Reg>
    static bool Le(const std::string& caminho, int n, Reg* r) {
        std::ifstream f(caminho, std::ios::binary);
        f.seekg(static_cast<std::streamoff>(n) * static_cast<std::streamoff>(sizeof(Reg)));
        return static_cast<bool>(f.read(reinterpret_cast<char*>(r), sizeof(Reg)));
    }

    CMovimentosCentraisTeste m_central;
};

}  // namespace

// Once the synchronisation has taken the day to the central database and
// removed the local files, the file is the same, byte for byte; while the
// local files still hold what was uploaded, nothing appears twice, and a
// cancellation made at the till since the upload is what the file says.
TEST_P(MovimentosECFCentral, DiaEnviadoEhLidoDaBaseCentralSemRepetir) {
    const auto antes = Gera();
    EnviaTudo();
    EXPECT_EQ(Gera(), antes);

    m_cupons[0].cStatus = 1;
    GravaCupons();
    auto depois = Gera();
    ASSERT_EQ(depois["R04"].size(), 2u);
    EXPECT_EQ(CamposFiscais("R04", depois["R04"][0]).at("cancelado"), "S");
    EXPECT_EQ(depois["R02"], antes.at("R02"));
    EXPECT_EQ(depois["R06"], antes.at("R06"));

    m_cupons[0].cStatus = 0;
    RemoveMovimentosLocais();
    EXPECT_EQ(Gera(), antes);
}

// The day before, in the central database only, comes before the local day
// in every kind of record: its payment form named through the form's
// pointer, its customer from the stored text.
TEST_P(MovimentosECFCentral, DiaAnteriorDaBaseCentralVemAntesDoLocal) {
    const uint16_t ontem = kDia - 1;
    REG_DPL_CX_CC c = Cupom(3, 2, ontem, 1, R(250), 0, 1, 0, 1);
    std::strcpy(c.cCPF_CNPJ, "11.222.333/0001-81");
    m_central.Cupom(c, {Item(1, 2, 10000, R(250), 0, R(250), 'F', 0)}, {Parcela(1, R(250), 9)}, "José Souza");
    REG_DPL_MAPA_RESUMO z{};
    z.iPonteiroECF = 1;
    z.iDataMovimento = ontem;
    z.iContReducaoZ = 6;
    z.iContador114 = 2;
    z.lCOOInicial = 1;
    z.lCOOFinal = 4;
    z.vValorVendaBruta = R(250);
    REG_DPL_MR_ALIQ f{};
    f.vValorAliq = R(250);
    f.iAliq = 1800;
    f.cEhAliquotaDeICMS = 1;
    m_central.Mapa(z, {f});
    m_central.Log(Log(3, 2, ontem, 70000, 1));
    m_central.Log(Log(8, 4, ontem, 230000, 1));
    m_movimentos.inicio = ontem;

    SContagemMovimentos n;
    auto linhas = Gera(&n);
    ASSERT_EQ(linhas["R02"].size(), 2u);
    EXPECT_EQ(linhas["R02"][0], "R02" + Serie() + "000006" + "000004" + "000002" + "20260614" + "20260614" +
                                    "230000" + "00000000000250");
    ASSERT_EQ(linhas["R03"].size(), 4u);   // the day before's rate, then today's two rates and cancellations
    EXPECT_EQ(linhas["R03"][0], "R03" + Serie() + "000006" + "T1800  " + "0000000000250");
    ASSERT_EQ(linhas["R04"].size(), 3u);
    EXPECT_EQ(linhas["R04"][0], "R04" + Serie() + "000002" + "000003" + "20260614" + "00000000000250" +
                                    "0000000000000V" + "0000000000000V" + "00000000000250" + "N" +
                                    "JOSÉ SOUZA                              " + "11222333000181");
    EXPECT_EQ(CamposFiscais("R04", linhas["R04"][1]).at("coo"), "000010");
    ASSERT_EQ(linhas["R05"].size(), 4u);
    EXPECT_EQ(linhas["R05"][0].substr(0, 52), "R05" + Serie() + "000003" + "000002" + "001" + "1002          ");
    ASSERT_EQ(linhas["R06"].size(), 3u);
    EXPECT_EQ(linhas["R06"][0], "R06" + Serie() + "000002" + "CN" + "20260614" + "070000");
    ASSERT_EQ(linhas["R07"].size(), 3u);
    EXPECT_EQ(linhas["R07"][0],
              "R07" + Serie() + "000003" + "000002" + "CARTÃO         " + "0000000000250" + "N" + "0000000000000");
    EXPECT_EQ(n.totalCentavos, 950);
    EXPECT_EQ(linhas["R99"][0], "R99" + Serie() + "000001000002000004000003000004000003000003" + "0000000000000950");
}

// A stored record that cannot be read back: the reason shown, no file.
TEST_P(MovimentosECFCentral, RegistroIlegivelNaBaseCentralNaoDeixaArquivo) {
    EnviaTudo();
    RemoveMovimentosLocais();
    m_central.Base().Sessao() << "UPDATE cupom SET registro = 'zz'";
    ArquivosGerados gerados;
    EXPECT_FALSE(GravaMovimentosECF(m_movimentos, m_saida + "Movimentos.txt", gerados));
    EXPECT_EQ(m_caixas->last().text,
              "Não foi possível ler os movimentos do ECF na base de dados central.\n\n"
              "registro ilegível na base de dados central");
    EXPECT_FALSE(fs::exists(m_saida + "Movimentos.txt"));
    EXPECT_TRUE(gerados.empty());
    EXPECT_TRUE(fs::is_empty(ZtPath("tmp/")));
}

INSTANTIATE_TEST_SUITE_P(Backends, MovimentosECFCentral,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);
