// The Sintegra file of the sales of a period: its records against the README's
// table, two days of coupons and reductions turned into the file (totals,
// cancellations, the 90 counts), the period's limits and the local files read
// by their usual rules.
#include "suite/nuvrel/NuvrelSintegra.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/dates/DMA.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/testing/ArquivoFiscalTeste.h"
#include "suite/nuvrel/testing/MovimentosCentraisTeste.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace fs = std::filesystem;

namespace {

const uint16_t kDia1 = MontaDMA(14, 12, 2026), kDia2 = MontaDMA(15, 12, 2026), kDia3 = MontaDMA(16, 12, 2026);

SEstabelecimentoSintegra Estabelecimento() {
    SEstabelecimentoSintegra e;
    e.cnpj = "11.222.333/0001-81";
    e.inscricaoEstadual = "110042490114";
    e.razaoSocial = "Tovra Demonstração Comércio Ltda";
    e.municipio = "São Paulo";
    e.uf = "SP";
    e.fax = "(11) 3333-4444";
    e.logradouro = "Rua das Flores";
    e.numero = "120";
    e.complemento = "Loja 2";
    e.bairro = "Centro";
    e.cep = "01001-000";
    e.contato = "Maria";
    e.telefone = "(11) 3333-5555";
    return e;
}

template <class R, size_t N>
void Texto(R (&campo)[N], const char* texto) {
    std::strncpy(campo, texto, N);
}

// Two days on ECF 1: day 1 a coupon of two items and a cancelled coupon,
// day 2 a coupon with a service and a cancelled item; day 3 a coupon outside
// the period. A Mapa Resumo for each of the two days.
SMovimentosSintegra DoisDias() {
    SMovimentosSintegra m;
    m.ecfs.resize(2);
    m.ecfs[1].lPonteiroECF = 1;
    Texto(m.ecfs[1].cNumeroSerie, "BESIM000001");
    m.produtos.resize(3);
    m.produtos[1].lPonteiroProduto = 10;
    Texto(m.produtos[1].cCodigo, "1001");
    Texto(m.produtos[1].cDescricao, "Arroz");
    Texto(m.produtos[1].cUnidade, "KG");
    m.produtos[2].lPonteiroProduto = 11;
    Texto(m.produtos[2].cCodigo, "1002");
    Texto(m.produtos[2].cDescricao, "Feijão");
    Texto(m.produtos[2].cUnidade, "UN");
    m.servicos.resize(2);
    m.servicos[1].lPonteiroServico = 5;
    Texto(m.servicos[1].cCodigo, "S01");
    Texto(m.servicos[1].cDescricao, "Entrega");
    Texto(m.servicos[1].cUnidade, "UN");

    m.itens = {REG_DPL_CX_CI{},
               ItemCupomTeste(10, 20000, 50000, 'T', 1800),         // 2 x 5,00
               ItemCupomTeste(11, 10000, 75000, 'F', 0),            // 1 x 7,50
               ItemCupomTeste(10, 10000, 50000, 'T', 1800),         // cancelled coupon
               ItemCupomTeste(10, 5000, 50000, 'T', 1800),          // 0,5 x 5,00
               ItemCupomTeste(5, 10000, 30000, 'S', 500, 1),        // service
               ItemCupomTeste(11, 10000, 75000, 'F', 0, 0, 1),      // cancelled item
               ItemCupomTeste(10, 10000, 50000, 'T', 1800)};        // day 3
    const auto cupom = [](uint16_t dia, int32_t coo, int32_t primeiro, uint16_t quantidade, uint8_t status) {
        REG_DPL_CX_CC c{};
        c.iDataEmissao = dia;
        c.lNumeroCupom = coo;
        c.lPonteiroItens = primeiro;
        c.iQtdItens = quantidade;
        c.iPonteiroECF = 1;
        c.cStatus = status;
        return c;
    };
    m.cupons = {REG_DPL_CX_CC{}, cupom(kDia1, 101, 1, 2, 0), cupom(kDia1, 102, 3, 1, 1), cupom(kDia2, 201, 4, 3, 0),
                cupom(kDia3, 301, 7, 1, 0)};

    REG_DPL_MAPA_RESUMO z1{};
    z1.iDataMovimento = kDia1;
    z1.iPonteiroECF = 1;
    z1.lCOOInicial = 101;
    z1.lCOOFinal = 103;
    z1.iContReducaoZ = 7;
    z1.iContador114 = 1;
    z1.vValorVendaBruta = 225000;
    z1.vValorGrandeTotal = 10000000;
    z1.vValorSubTribut = 75000;
    z1.vValorCancel = 50000;
    z1.lPonteiroAliq = 1;
    z1.iQtdAliq = 1;
    REG_DPL_MAPA_RESUMO z2 = z1;
    z2.iDataMovimento = kDia2;
    z2.lCOOInicial = 201;
    z2.lCOOFinal = 202;
    z2.iContReducaoZ = 8;
    z2.vValorVendaBruta = 55000;
    z2.vValorGrandeTotal = 10055000;
    z2.vValorSubTribut = 0;
    z2.vValorCancel = 0;
    z2.vValorISSQN = 30000;
    z2.lPonteiroAliq = 2;
    z2.iQtdAliq = 2;
    m.mapas = {REG_DPL_MAPA_RESUMO{}, z1, z2};
    REG_DPL_MR_ALIQ a1{100000, 1800, 1, {}}, a2{25000, 1800, 1, {}}, a3{30000, 500, 0, {}};
    m.aliquotasMapas = {REG_DPL_MR_ALIQ{}, a1, a2, a3};
    return m;
}

}  // namespace

TEST(Sintegra, RegistrosConferemByteAByteComATabela) {
    SItemSintegra i;
    i.dia = kDia1;
    i.serie = "BESIM000001";
    i.coo = 101;
    i.item = 1;
    i.codigo = "1001";
    i.quantidade = 2000;
    i.unitario = 500;
    i.base = 1000;
    i.situacao = "1800";
    i.icms = 180;
    const std::string l60I = RegistroSintegra60I(i);
    EXPECT_EQ(l60I, "60I" "20261214" "BESIM000001         " "2D" "000101" "001" "1001          " "0000000002000"
                    "0000000000500" "000000001000" "1800" "000000000180" + std::string(16, ' '));
    auto c = CamposFiscais("60I", l60I);
    EXPECT_EQ(c["coo"], "000101");
    EXPECT_EQ(c["situacao"], "1800");
    EXPECT_EQ(c["icms"], "000000000180");

    const std::string l75 = RegistroSintegra75(kDia1, kDia2, {"1002", "Feijão", "un", 1800});
    EXPECT_EQ(l75, "75" "20261214" "20261215" "1002          " + std::string(8, ' ') + "FEIJÃO" + std::string(47, ' ') +
                   "UN    " "00000" "1800" "00000" "0000000000000");
    c = CamposFiscais("75", l75);
    EXPECT_EQ(c["descricao"], "FEIJÃO" + std::string(47, ' '));
    EXPECT_EQ(c["icms"], "1800");

    const SEstabelecimentoSintegra e = Estabelecimento();
    const std::string l10 = RegistroSintegra10(e, kDia1, kDia2);
    c = CamposFiscais("10", l10);
    EXPECT_EQ(c["cnpj"], "11222333000181");
    EXPECT_EQ(c["municipio"], "SÃO PAULO" + std::string(21, ' '));
    EXPECT_EQ(c["fax"], "1133334444");
    EXPECT_EQ(c["inicio"] + c["fim"], "2026121420261215");
    EXPECT_EQ(c["estrutura"] + c["natureza"] + c["finalidade"], "331");
    c = CamposFiscais("11", RegistroSintegra11(e));
    EXPECT_EQ(c["numero"], "00120");
    EXPECT_EQ(c["cep"], "01001000");
    EXPECT_EQ(c["telefone"], "001133335555");
}

TEST(Sintegra, DoisDiasDeVendas) {
    const SMovimentosSintegra m = DoisDias();
    const auto linhas = MontaArquivoSintegra(m, Estabelecimento(), kDia1, kDia2, 0, "");
    for (const auto& l : linhas) EXPECT_EQ(l.size(), kLarguraSintegra) << l;
    ASSERT_GE(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].substr(0, 2), "10");
    EXPECT_EQ(linhas[1].substr(0, 2), "11");

    // 60M and 60A as the two Mapa Resumo records say, each 60M followed by its 60A.
    const auto m60 = LinhasDoTipo(linhas, "60M");
    ASSERT_EQ(m60.size(), 2u);
    for (size_t z = 0; z < 2; ++z) {
        const REG_DPL_MAPA_RESUMO& mr = m.mapas[z + 1];
        auto c = CamposFiscais("60M", m60[z]);
        EXPECT_EQ(c["data"], z == 0 ? "20261214" : "20261215");
        EXPECT_EQ(c["serie"], "BESIM000001" + std::string(9, ' '));
        EXPECT_EQ(std::stoll(c["venda_bruta"]), mr.vValorVendaBruta / 100);
        EXPECT_EQ(std::stoll(c["grande_total"]), mr.vValorGrandeTotal / 100);
        EXPECT_EQ(std::stol(c["coo_inicial"]), mr.lCOOInicial);
        EXPECT_EQ(std::stol(c["coo_final"]), mr.lCOOFinal);
        EXPECT_EQ(std::stol(c["crz"]), mr.iContReducaoZ);
        EXPECT_EQ(c["cro"], "001");
        EXPECT_EQ(c["ordem"], "001");
        EXPECT_EQ(c["modelo"], "2D");
    }
    std::vector<std::string> totalizadores;
    for (const auto& l : LinhasDoTipo(linhas, "60A")) {
        auto c = CamposFiscais("60A", l);
        totalizadores.push_back(c["data"].substr(6) + ":" + c["totalizador"] + "=" + std::to_string(std::stoll(c["valor"])));
    }
    EXPECT_EQ(totalizadores, (std::vector<std::string>{"14:1800=1000", "14:F   =750", "14:CANC=500", "15:1800=250",
                                                        "15:ISS =300"}));
    const auto posicao = [&](const std::string& l) { return std::find(linhas.begin(), linhas.end(), l) - linhas.begin(); };
    EXPECT_EQ(posicao(LinhasDoTipo(linhas, "60A")[0]), posicao(m60[0]) + 1);
    EXPECT_EQ(posicao(LinhasDoTipo(linhas, "60A")[3]), posicao(m60[1]) + 1);

    // Per product and day, net of the cancelled coupon and the cancelled item.
    std::map<std::string, std::string> dias;
    for (const auto& l : LinhasDoTipo(linhas, "60D")) {
        auto c = CamposFiscais("60D", l);
        dias[c["data"].substr(6) + ":" + c["codigo"].substr(0, 4)] =
            c["quantidade"] + "/" + c["valor"] + "/" + c["base"] + "/" + c["situacao"] + "/" + c["icms"];
    }
    EXPECT_EQ(dias, (std::map<std::string, std::string>{
                        {"14:1001", "0000000002000/0000000000001000/0000000000001000/1800/0000000000180"},
                        {"14:1002", "0000000001000/0000000000000750/0000000000000000/F   /0000000000000"},
                        {"15:1001", "0000000000500/0000000000000250/0000000000000250/1800/0000000000045"},
                        {"15:S01 ", "0000000001000/0000000000000300/0000000000000000/ISS /0000000000000"},
                    }));
    // Per product and month: the two days together.
    std::map<std::string, std::string> meses;
    for (const auto& l : LinhasDoTipo(linhas, "60R")) {
        auto c = CamposFiscais("60R", l);
        EXPECT_EQ(c["mes_ano"], "122026");
        meses[c["codigo"].substr(0, 4)] = c["quantidade"] + "/" + c["valor"] + "/" + c["base"];
    }
    EXPECT_EQ(meses["1001"], "0000000002500/0000000000001250/0000000000001250");
    EXPECT_EQ(meses["1002"], "0000000001000/0000000000000750/0000000000000000");
    EXPECT_EQ(meses.size(), 3u);

    // Every item of the period's coupons, the cancelled ones as CANC with no base.
    std::vector<std::string> itens;
    for (const auto& l : LinhasDoTipo(linhas, "60I")) {
        auto c = CamposFiscais("60I", l);
        itens.push_back(c["coo"] + "." + c["item"] + ":" + c["situacao"] + "/" + std::to_string(std::stoll(c["base"])));
    }
    EXPECT_EQ(itens, (std::vector<std::string>{"000101.001:1800/1000", "000101.002:F   /0", "000102.001:CANC/0",
                                               "000201.001:1800/250", "000201.002:ISS /0", "000201.003:CANC/0"}));
    // The first item's line, byte by byte.
    EXPECT_EQ(LinhasDoTipo(linhas, "60I")[0], "60I" "20261214" "BESIM000001         " "2D" "000101" "001" "1001          "
                                      "0000000002000" "0000000000500" "000000001000" "1800" "000000000180" +
                                          std::string(16, ' '));

    // One 75 per code named by a 60I.
    std::vector<std::string> produtos;
    for (const auto& l : LinhasDoTipo(linhas, "75")) produtos.push_back(CamposFiscais("75", l)["codigo"].substr(0, 4));
    EXPECT_EQ(produtos, (std::vector<std::string>{"1001", "1002", "S01 "}));

    // The 90 counts equal the file's own lines.
    const auto l90 = LinhasDoTipo(linhas, "90");
    ASSERT_EQ(l90.size(), 1u);
    EXPECT_EQ(linhas.back(), l90[0]);
    auto c = CamposFiscais("90", l90[0]);
    EXPECT_EQ(c["quantidade90"], "1");
    const size_t n60 = LinhasDoTipo(linhas, "60").size(), n75 = LinhasDoTipo(linhas, "75").size();
    char esperado[96];
    std::snprintf(esperado, sizeof esperado, "60%08zu75%08zu99%08zu", n60, n75, linhas.size());
    EXPECT_EQ(c["totais"], esperado + std::string(95 - std::strlen(esperado), ' '));
    EXPECT_EQ(n60, 2u + 5u + 4u + 6u + 3u);
}

// 60A adds up to 60M's gross sales when services took a share of the
// closing's discount and a service was cancelled: "DESC" and "CANC" hold the
// Z's ISS discounts and cancellations too, which the Mapa Resumo keeps only
// inside its ISS total. Day 2 worked by hand: the service of 3,00 took 0,16
// of the closing's discount (final 2,84, the ISS total), coupon 202 sold a
// service of 2,00 and was cancelled, the item in substitution of 7,50 was
// taken off (the Mapa's ICMS cancellations): gross 2,50 + 2,84 + 0,16 + 7,50
// + 2,00 = 15,00 = 1800 2,50 + CANC 9,50 + DESC 0,16 + ISS 2,84.
TEST(Sintegra, A60SomaAVendaBrutaComADeISS) {
    SMovimentosSintegra m = DoisDias();
    m.itens[5].vValorFinalVenda = 28400;
    m.itens.push_back(ItemCupomTeste(5, 10000, 20000, 'S', 500, 1, 1));
    REG_DPL_CX_CC cancelado = m.cupons[3];
    cancelado.lNumeroCupom = 202;
    cancelado.lPonteiroItens = static_cast<int32_t>(m.itens.size() - 1);
    cancelado.iQtdItens = 1;
    cancelado.cStatus = 1;
    m.cupons.push_back(cancelado);
    REG_DPL_MAPA_RESUMO& z2 = m.mapas[2];
    z2.lCOOFinal = 203;
    z2.vValorVendaBruta = 150000;
    z2.vValorCancel = 75000;
    z2.vValorISSQN = 28400;
    m.aliquotasMapas[3].vValorAliq = 28400;
    const auto linhas = MontaArquivoSintegra(m, Estabelecimento(), kDia2, kDia2, 0, "");
    std::vector<std::string> totalizadores;
    int64_t soma = 0;
    for (const auto& l : LinhasDoTipo(linhas, "60A")) {
        auto c = CamposFiscais("60A", l);
        totalizadores.push_back(c["totalizador"] + "=" + std::to_string(std::stoll(c["valor"])));
        soma += std::stoll(c["valor"]);
    }
    EXPECT_EQ(totalizadores, (std::vector<std::string>{"1800=250", "CANC=950", "DESC=16", "ISS =284"}));
    const auto m60 = LinhasDoTipo(linhas, "60M");
    ASSERT_EQ(m60.size(), 1u);
    EXPECT_EQ(soma, std::stoll(CamposFiscais("60M", m60[0])["venda_bruta"]));
    EXPECT_EQ(soma, 1500);
}

// A coupon stored twice (a sale left open by a crash, stored again as
// cancelled at the next start, or the same record written again) counts
// once, by its last record: the file is the one its last record alone gives,
// 60A's sums of the services' discounts and cancellations, 60D, 60I and 60R
// included.
TEST(Sintegra, CupomGuardadoDuasVezesContaUmaVezPeloUltimoRegistro) {
    const auto base = [] {
        SMovimentosSintegra m = DoisDias();
        // Day 2's coupon 201: its service took 0,16 of the closing's discount.
        m.itens[5].vValorFinalVenda = 28400;
        return m;
    };
    struct Caso {
        const char* nome;
        bool ultimoCancelado;   // the last record cancelled (the first as the crash left it)
    };
    for (const Caso& c : {Caso{"o mesmo registro de novo", false}, Caso{"aberto e depois cancelado", true}}) {
        SCOPED_TRACE(c.nome);
        SMovimentosSintegra uma = base();
        SMovimentosSintegra duas = base();
        REG_DPL_CX_CC ultimo = duas.cupons[3];
        if (c.ultimoCancelado) {
            ultimo.cStatus = 1;
            uma.cupons[3].cStatus = 1;
        }
        duas.cupons.push_back(ultimo);
        // The record stored once: at the place the last one takes.
        const auto esperadas = MontaArquivoSintegra(uma, Estabelecimento(), kDia1, kDia2, 0, "");
        EXPECT_EQ(MontaArquivoSintegra(duas, Estabelecimento(), kDia1, kDia2, 0, ""), esperadas);
        // Worked by hand: day 2's service took 0,16 of discount once (not
        // 0,32); cancelled after its closing, its 2,84 once (not 5,68).
        std::map<std::string, long long> a60;
        for (const auto& l : LinhasDoTipo(MontaArquivoSintegra(duas, Estabelecimento(), kDia2, kDia2, 0, ""), "60A")) {
            auto campos = CamposFiscais("60A", l);
            a60[campos["totalizador"]] = std::stoll(campos["valor"]);
        }
        EXPECT_EQ(a60["DESC"], 16);
        EXPECT_EQ(a60["CANC"], c.ultimoCancelado ? 284 : 0);
        EXPECT_EQ(LinhasDoTipo(MontaArquivoSintegra(duas, Estabelecimento(), kDia2, kDia2, 0, ""), "60I").size(), 3u);
    }
}

TEST(Sintegra, LimitesDoPeriodo) {
    const SMovimentosSintegra m = DoisDias();
    // The system's last day closes a period without the day count wrapping.
    const auto ultimo = MontaArquivoSintegra(m, Estabelecimento(), kDMAMaximo, kDMAMaximo, 0, "");
    EXPECT_EQ(ultimo.size(), 3u);   // 10, 11, 90
    EXPECT_EQ(CamposFiscais("10", ultimo[0])["fim"], "20261231");
    struct Caso {
        uint32_t inicio, fim;
    };
    for (const Caso c : {Caso{kDia1, uint32_t{kDMAMaximo} + 1}, Caso{kDia1, 0x10000u + kDia2}, Caso{kDia2, kDia1},
                         Caso{0, kDia1}}) {
        SCOPED_TRACE(std::to_string(c.inicio) + "-" + std::to_string(c.fim));
        EXPECT_THROW(MontaArquivoSintegra(m, Estabelecimento(), c.inicio, c.fim, 0, ""), std::range_error);
    }
    // One day: only that day's records.
    const auto um = MontaArquivoSintegra(m, Estabelecimento(), kDia2, kDia2, 0, "");
    EXPECT_EQ(LinhasDoTipo(um, "60M").size(), 1u);
    EXPECT_EQ(LinhasDoTipo(um, "60I").size(), 3u);
}

TEST(Sintegra, SemSerieOuProdutoNaoHaArquivo) {
    SMovimentosSintegra m = DoisDias();
    m.ecfs.clear();
    EXPECT_THROW(MontaArquivoSintegra(m, Estabelecimento(), kDia1, kDia2, 0, ""), std::range_error);
    // The control record names the serial of its own ECF.
    EXPECT_EQ(LinhasDoTipo(MontaArquivoSintegra(m, Estabelecimento(), kDia1, kDia2, 1, "BESIM000001"), "60M").size(), 2u);
    m = DoisDias();
    m.produtos.pop_back();
    EXPECT_THROW(MontaArquivoSintegra(m, Estabelecimento(), kDia1, kDia2, 0, ""), std::range_error);
}

class SintegraArquivos : public ZtRootTest {};

// A coupon torn at the end of its file is not read, and a coupon whose items
// are not all in the item file gives no item line.
TEST_F(SintegraArquivos, RegistroRasgadoEFilhosAusentes) {
    const std::string base = m_root.path() + "base/";
    fs::create_directories(base + "Movimentos");
    fs::create_directories(base + "Cadastros");
    SMovimentosSintegra m = DoisDias();
    m.cupons[3].iQtdItens = 9;   // past the end of the item file
    const auto grava = [&](uint16_t numero, const auto& registros, size_t bytesExtras) {
        std::ofstream f(NomeArquivoLocal(base, numero, "LOJA"), std::ios::binary);
        f.write(reinterpret_cast<const char*>(registros.data()),
                static_cast<std::streamsize>(registros.size() * sizeof registros[0]));
        f.write(reinterpret_cast<const char*>(registros.data()), static_cast<std::streamsize>(bytesExtras));
    };
    grava(1, m.cupons, 60);
    grava(3, m.itens, 0);
    grava(6, m.mapas, 0);
    grava(7, m.aliquotasMapas, 0);
    grava(12, m.ecfs, 0);
    grava(20, m.produtos, 0);
    grava(28, m.servicos, 0);
    const SMovimentosSintegra lido = LeMovimentosSintegra(base, "LOJA");
    EXPECT_EQ(lido.cupons.size(), m.cupons.size());
    EXPECT_EQ(lido.itens.size(), m.itens.size());
    const auto linhas = MontaArquivoSintegra(lido, Estabelecimento(), kDia1, kDia2, 0, "");
    EXPECT_EQ(LinhasDoTipo(linhas, "60I").size(), 3u);   // the coupons of day 1 only
    EXPECT_EQ(LinhasDoTipo(linhas, "60M").size(), 2u);
}

// The file is written a line at a time as the lines are made: the same lines
// as held, counted before the first, and a consumer that stops gets no more.
TEST_F(SintegraArquivos, GravadoLinhaALinhaComoMontado) {
    ASSERT_TRUE(JQLGaranteChaveAssinatura(m_root.path() + "chave.pem"));
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend uso(caixas);
    const SMovimentosSintegra m = DoisDias();
    const auto montadas = MontaArquivoSintegra(m, Estabelecimento(), kDia1, kDia2, 0, "");
    const CArquivoSintegra arquivo(m, Estabelecimento(), kDia1, kDia2, 0, "");
    EXPECT_EQ(arquivo.Linhas(), montadas.size());

    // 10, 11, two 60M with five 60A, four 60D: the 14th line is the first 60I.
    std::vector<std::string> dadas;
    EXPECT_FALSE(arquivo.Escreve([&](const std::string& l) {
        dadas.push_back(l);
        return dadas.size() < 14;
    }));
    ASSERT_EQ(dadas.size(), 14u);
    EXPECT_EQ(dadas.back(), LinhasDoTipo(montadas, "60I").front());

    const std::string caminho = m_root.path() + "Sintegra_BESIM000001_14122026.txt";
    ArquivosGerados gerados;
    ASSERT_TRUE(GravaArquivoSintegra(arquivo, caminho, gerados));
    ASSERT_EQ(gerados.size(), 1u);
    auto linhas = ConfereLayoutFiscal(caminho);
    ASSERT_EQ(linhas.size(), montadas.size() + 1);   // and the signature
    linhas.pop_back();
    EXPECT_EQ(linhas, montadas);
}

// A 60I that cannot be written (a cancelled item's negative price: no sum
// sees it) is found while the file is being written: the write stops, the
// existing file stays as it was and nothing else is left.
TEST_F(SintegraArquivos, ItemInvalidoAoGravarNaoDeixaArquivo) {
    ASSERT_TRUE(JQLGaranteChaveAssinatura(m_root.path() + "chave.pem"));
    auto caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend uso(caixas);
    SMovimentosSintegra m = DoisDias();
    m.itens[6].vValorUnitario = -10000;
    const CArquivoSintegra arquivo(m, Estabelecimento(), kDia1, kDia2, 0, "");
    const std::string caminho = m_root.path() + "Sintegra_BESIM000001_14122026.txt";
    std::ofstream(caminho) << "antigo";
    caixas->QueueAnswer(IDYES);
    ArquivosGerados gerados;
    EXPECT_THROW(GravaArquivoSintegra(arquivo, caminho, gerados), std::range_error);
    EXPECT_EQ(LeArquivoFiscalTeste(caminho), "antigo");
    EXPECT_FALSE(fs::exists(m_root.path() + ".Sintegra_BESIM000001_14122026.txt.tmp"));
    EXPECT_TRUE(gerados.empty());
    EXPECT_THROW(MontaArquivoSintegra(m, Estabelecimento(), kDia1, kDia2, 0, ""), std::range_error);
}

// Killed after the signature and before the rename: no file under its name;
// the next run, in another process, writes it whole and leaves no temporary.
TEST_F(SintegraArquivos, MortoAntesDeRenomearAProximaVezGrava) {
    ASSERT_TRUE(JQLGaranteChaveAssinatura(m_root.path() + "chave.pem"));
    const std::string caminho = m_root.path() + "Sintegra_BESIM000001_14122026.txt";
    const std::string temporario = m_root.path() + ".Sintegra_BESIM000001_14122026.txt.tmp";
    const SMovimentosSintegra m = DoisDias();
    const auto grava = [&] {
        auto caixas = std::make_shared<ScriptedMessageBox>();
        ScopedMessageBoxBackend uso(caixas);
        const CArquivoSintegra arquivo(m, Estabelecimento(), kDia1, kDia2, 0, "");
        ArquivosGerados gerados;
        return GravaArquivoSintegra(arquivo, caminho, gerados);
    };
    ASSERT_NO_FATAL_FAILURE(MorreNoPonto(morte::ArquivoFiscalAssinado, [&] { grava(); }));
    EXPECT_FALSE(fs::exists(caminho));
    EXPECT_TRUE(fs::exists(temporario));

    const pid_t proximo = ::fork();
    ASSERT_GE(proximo, 0);
    if (proximo == 0) ::_exit(grava() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(proximo, &status, 0), proximo);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(temporario));
    auto linhas = ConfereLayoutFiscal(caminho);
    ASSERT_FALSE(linhas.empty());
    linhas.pop_back();
    EXPECT_EQ(linhas, MontaArquivoSintegra(m, Estabelecimento(), kDia1, kDia2, 0, ""));
}

// The days the synchronisation took to the central database come back from
// there: day 1 only there, day 2 both there and in the local files (read
// once), make the same file as the two days held locally.
class SintegraCentral : public ZtRootTest, public ::testing::WithParamInterface<ZtBackendTeste> {};

TEST_P(SintegraCentral, DiasEnviadosVemDaBaseCentral) {
    CMovimentosCentraisTeste central;
    ZT_PREPARA(central.Prepara(GetParam()));
    const SMovimentosSintegra todos = DoisDias();
    for (size_t n = 1; n <= 3; ++n) {
        const REG_DPL_CX_CC& c = todos.cupons[n];
        central.Cupom(c, {todos.itens.begin() + c.lPonteiroItens, todos.itens.begin() + c.lPonteiroItens + c.iQtdItens},
                      {});
    }
    for (size_t n = 1; n <= 2; ++n) {
        const REG_DPL_MAPA_RESUMO& z = todos.mapas[n];
        central.Mapa(z, {todos.aliquotasMapas.begin() + z.lPonteiroAliq,
                         todos.aliquotasMapas.begin() + z.lPonteiroAliq + z.iQtdAliq});
    }
    SMovimentosSintegra locais = todos;
    locais.cupons.erase(locais.cupons.begin() + 1, locais.cupons.begin() + 3);
    locais.mapas.erase(locais.mapas.begin() + 1);
    const std::set<uint16_t> ecfs = ECFsDoPeriodo(locais, 1, kDia1, kDia2);
    EXPECT_EQ(ecfs, std::set<uint16_t>{1});
    AcrescentaMovimentosCentrais(central.Base(), "DEMO", ecfs, kDia1, kDia2, locais);
    EXPECT_EQ(MontaArquivoSintegra(locais, Estabelecimento(), kDia1, kDia2, 0, ""),
              MontaArquivoSintegra(todos, Estabelecimento(), kDia1, kDia2, 0, ""));

    // With the local files gone the same file comes from the central database alone.
    SMovimentosSintegra cadastros;
    cadastros.ecfs = todos.ecfs;
    cadastros.produtos = todos.produtos;
    cadastros.servicos = todos.servicos;
    AcrescentaMovimentosCentrais(central.Base(), "DEMO", ECFsDoPeriodo(cadastros, 1, kDia1, kDia2), kDia1, kDia2,
                                 cadastros);
    EXPECT_EQ(MontaArquivoSintegra(cadastros, Estabelecimento(), kDia1, kDia2, 0, ""),
              MontaArquivoSintegra(todos, Estabelecimento(), kDia1, kDia2, 0, ""));
}

INSTANTIATE_TEST_SUITE_P(Backends, SintegraCentral,
                         ::testing::Values(ZtBackendTeste::sqlite, ZtBackendTeste::postgresql), ZtNomeBackend);
