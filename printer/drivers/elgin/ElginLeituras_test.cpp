// Readings, the Z reduction, the last reduction's data, the fiscal files in
// Elgin's names and the Sintegra file, through the library's exports against
// the simulated Elgin printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "platform/win/Library.h"
#include "printer/drivers/bemafamily/testing/BemaFamiliaTeste.h"
#include "printer/drivers/elgin/Elgin.h"

using namespace bemafamilia_teste;

namespace {

// Runs each test against the printer described by kElginTeste and adds a raw reading of the last
// reduction, to set beside what the driver makes of it.
class ElginLeitura : public BemaFamiliaTeste {
protected:
    ElginLeitura() : BemaFamiliaTeste(kElginTeste) {}

    std::string RespostaReducao() {
        // Goes to the library directly, past the driver, so the expected values don't come from
        // the code under test. FreeLibrary gives back only the reference taken here.
        HMODULE biblioteca = LoadLibraryA("ELGIN.DLL");
        EXPECT_NE(biblioteca, nullptr);
        auto f = reinterpret_cast<int (*)(char*)>(GetProcAddress(biblioteca, "Elgin_DadosUltimaReducaoMFD"));
        // 1280 is the profile's bufferReducao; the other 1024 bytes are spare room for a longer
        // answer.
        std::string buffer(1280 + 1024, '\0');
        EXPECT_EQ(f(buffer.data()), 1);
        FreeLibrary(biblioteca);
        // Going through c_str() ends the text at the first zero and drops the unused rest of the
        // buffer.
        return buffer.c_str();
    }
};

TEST_F(ElginLeitura, LeituraXImpressa) {
    const size_t antes = Fita().size();
    ASSERT_TRUE(LeituraX());
    EXPECT_GT(Fita().size(), antes);
    EXPECT_EQ(Texto(NumeroCupom), "000001");
}

TEST_F(ElginLeitura, LeituraXSerialUmaTentativaEArquivoMantido) {
    UmDia();
    tagREG_REL_TROCA_OPERADOR troca{};
    ASSERT_TRUE(LeituraXSerial(&troca));
    // Amounts are held in ten-thousandths: 500000 is 50,00.
    EXPECT_EQ(troca.vSuprimento.int64, 500000);
    EXPECT_EQ(troca.vSangria.int64, 200000);
    EXPECT_EQ(troca.vTroco.int64, 460000);
    EXPECT_EQ(troca.vVendaBruta.int64, 560000);
    // The net sales are the reading's own figure less the supply and the change, so they can go
    // below zero: 540000 - 500000 - 460000 = -420000.
    EXPECT_EQ(troca.vVendaLiquida.int64, 540000 - 500000 - 460000);
    EXPECT_EQ(troca.lCOO, 4);
    EXPECT_EQ(troca.iData, MontaDMA(10, 3, 2026));
    EXPECT_EQ(troca.lHora, 90000);
    // No window, no wait, and the return file stays.
    EXPECT_TRUE(Existe(m_arquivos + "Retorno.txt"));
    EXPECT_TRUE(Esperas().empty());
    EXPECT_TRUE(m_janelas->Eventos().empty());

    // One refusal is the end of it.
    Controle("fail " + Funcao("LeituraXSerial") + " 0 once\n");
    // The refusal is spent by the first call, so a second attempt would have succeeded; a false
    // answer shows that none was made.
    EXPECT_FALSE(LeituraXSerial(&troca));
    EXPECT_TRUE(Esperas().empty());
}

TEST_F(ElginLeitura, LeituraXSerialContaTodaLinhaDeTroco) {
    // The library call answers 1 without writing its file, so the driver goes on to parse the
    // Retorno.txt laid down next. This lets the test choose the lines, with labels in mixed case.
    Controle("fail " + Funcao("LeituraXSerial") + " 1 once\n");
    GravaArquivo(m_arquivos + "Retorno.txt",
                 "Venda Bruta 1234,56\r\n"
                 "VENDA LÍQUIDA 200,00\r\n"
                 "Suprimento 10,00\r\n"
                 "TROCO 12,00\r\n"
                 "Troco (V) 3,00\r\n");
    tagREG_REL_TROCA_OPERADOR troca{};
    troca.vSangria.int64 = 4242;   // no line names it: kept
    ASSERT_TRUE(LeituraXSerial(&troca));
    // 1234,56 is 123456 cents, and 100 times that in ten-thousandths.
    EXPECT_EQ(troca.vVendaBruta.int64, 12345600);
    EXPECT_EQ(troca.vSuprimento.int64, 100000);
    EXPECT_EQ(troca.vTroco.int64, 30000);   // the later line, "(v)" or not
    // 200,00 less 10,00 and 3,00 leaves 187,00, held as 1870000. Only the last change line is
    // taken off, not the sum of both.
    EXPECT_EQ(troca.vVendaLiquida.int64, 2000000 - 100000 - 30000);
    EXPECT_EQ(troca.vSangria.int64, 4242);

    ::unlink((m_arquivos + "Retorno.txt").c_str());
    // Success from the library is not enough: with the return file gone there is nothing to parse,
    // and the reading must fail.
    Controle("fail " + Funcao("LeituraXSerial") + " 1 once\n");
    EXPECT_FALSE(LeituraXSerial(&troca));
}

TEST_F(ElginLeitura, ReducaoZEDadosDaUltimaReducao) {
    UmDia();
    char bruta[32] = {}, total[32] = {};
    // Both totals are read before the day is closed, to be compared below with what the reduction
    // recorded.
    ASSERT_TRUE(VendaBruta(bruta));
    ASSERT_TRUE(GrandeTotal(total));
    ASSERT_TRUE(FechamentoDoDia(false));

    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    ASSERT_TRUE(DadosUltimaReducaoZ(z));
    const auto campos = Divide(RespostaReducao(), ',');
    // ASSERT stops the test before a short answer could be indexed past its end.
    ASSERT_GE(campos.size(), 37u);
    // Takes positions counted from 1, so n(4) reads campos[3].
    const auto n = [&](size_t i) { return Centavos(campos[i - 1]); };
    EXPECT_EQ(z.iContador2, 1);
    EXPECT_EQ(z.lContador1, n(4));
    // Centavos gives cents and the structure holds ten-thousandths, hence the factor 100: 10,00 is
    // 1000 cents and is held as 100000.
    EXPECT_EQ(z.vGrandeTotal.int64, Centavos(total) * 100);
    EXPECT_EQ(z.vVendaBruta.int64, Centavos(bruta) * 100);
    EXPECT_EQ(z.vCancelamentoICMS.int64, 10000);
    EXPECT_EQ(z.iDataMovimento, MontaDMA(10, 3, 2026));
    EXPECT_EQ(z.iDataReducao, MontaDMA(10, 3, 2026));
    EXPECT_EQ(z.aAliquotas[4].iAliquota, 500);
    EXPECT_EQ(z.aAliquotas[4].cEhICMS, 0);

    char data[16] = {};
    ASSERT_TRUE(DataUltimaReducaoZ(data));
    // Day, month and two-digit year of the same 10 March 2026 checked above in packed form.
    EXPECT_STREQ(data, "100326");
    char primeiro[16] = {}, ultimo[16] = {};
    ASSERT_TRUE(InicioFimCOOsMFD(primeiro, ultimo));
    EXPECT_STREQ(primeiro, "000001");
}

TEST_F(ElginLeitura, LeiturasDaMemoriaFiscalPorImpressaoTxt) {
    ASSERT_TRUE(AberturaDoDia());
    ASSERT_TRUE(FechamentoDoDia(false));
    const WORD dia = MontaDMA(10, 3, 2026);

    const size_t antes = Fita().size();
    // Type 2 selects by reduction number and type 1 by day. With the fifth argument false the
    // reading goes to the paper, so the tape must grow.
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 12, true, false, ""));
    EXPECT_GT(Fita().size(), antes);

    const std::string porReducao = ZtPath("lmf_reducao.txt");
    // Old content is laid down first, to prove that the reading replaces an existing file.
    GravaArquivo(porReducao, "antigo");
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 1, false, true, porReducao));
    const std::string texto = LeArquivo(porReducao);
    EXPECT_NE(texto, "antigo");
    EXPECT_FALSE(texto.empty());
    // The library writes Impressão.txt in its own folder; once copied to the caller's path it must
    // be gone.
    EXPECT_FALSE(Existe(m_arquivos + "Impressão.txt"));

    const std::string porData = ZtPath("lmf_data.txt");
    ASSERT_TRUE(LeituraMemoriaFiscal(1, dia, dia, true, true, porData));
    EXPECT_FALSE(LeArquivo(porData).empty());

    // A copy that cannot be made leaves the maker's file and fails.
    EXPECT_FALSE(LeituraMemoriaFiscal(1, dia, dia, true, true, ZtPath("nao/existe/lmf.txt")));
    EXPECT_TRUE(Existe(m_arquivos + "Impressão.txt"));

    EXPECT_FALSE(LeituraMemoriaFiscal(3, 1, 1, true, false, ""));
    // Forced to answer 1, the library would make the next call look like a success, so its failure
    // can only come from the driver refusing the empty file name.
    Controle("fail " + Funcao("LeituraMemoriaFiscalSerialReducao") + " 1 always\n");
    EXPECT_FALSE(LeituraMemoriaFiscal(2, 1, 12, true, true, ""));   // never reaches the library
}

TEST_F(ElginLeitura, ArquivosAtoCotepeEJornal) {
    UmDia();
    const WORD dia = MontaDMA(10, 3, 2026);

    const std::string download = ZtPath("download.mfd");
    ASSERT_TRUE(DownloadMFD(download, 3, 0, 0));
    EXPECT_FALSE(LeArquivo(download).empty());
    const std::string espelho = ZtPath("espelho.txt");
    ASSERT_TRUE(EspelhoMFD(espelho, 2, 1, 4));
    // The mirror of documents 1 to 4 must show an item sold during UmDia.
    EXPECT_NE(LeArquivo(espelho).find("ARROZ"), std::string::npos);

    // The binary image is removed once converted.
    ASSERT_NO_FATAL_FAILURE(ConfereArquivosFiscais(dia, [this] {
        EXPECT_FALSE(Existe(m_arquivos + "ArquivoTDM.tdm"));
        EXPECT_FALSE(Existe(m_arquivos + "ArquivoMF.mf"));
    }));
    // GeraArquivoAto17 knows types 1 and 2 only, and turns down an empty destination before it
    // downloads anything.
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("x.txt"), 3, 1, 4));
    EXPECT_FALSE(GerarArquivoTDM("", 2, 1, 4));

    // A failed conversion keeps the image under the brand's names.
    Controle("fail " + Funcao("GeraArquivoATO17Binario") + " 0 always\n");
    // The forced answer is 0 on every call because two operations are tried under it, each with
    // its own image name.
    EXPECT_FALSE(GerarArquivoTDM(ZtPath("tdm2.txt"), 2, 1, 4));
    EXPECT_TRUE(Existe(m_arquivos + "ArquivoTDM.tdm"));
    EXPECT_FALSE(LeituraMemoriaFiscalAtoCotepe(dia, dia, ZtPath("mf2.txt")));
    EXPECT_TRUE(Existe(m_arquivos + "ArquivoMF.mf"));
}

TEST_F(ElginLeitura, BibliotecaSemMemoriaBinariaNaoGeraArquivos) {
    UmDia();
    const WORD dia = MontaDMA(10, 3, 2026);
    // The export can't be found by name, so GeraArquivoAto17 returns before it reads the serial
    // number or touches the disk; that is why the folder must stay empty.
    Controle("missing " + Funcao("LeMemoriasBinario") + "\n");
    EXPECT_FALSE(LeituraMemoriaFiscalAtoCotepe(dia, dia, ZtPath("mf.txt")));
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("mfd.txt"), 2, 1, 4));
    EXPECT_FALSE(GerarArquivoTDM(ZtPath("tdm.txt"), 2, 1, 4));
    EXPECT_TRUE(ArquivosDaPasta(m_arquivos).empty());
    Controle("missing " + Funcao("GeraArquivoATO17Binario") + "\n");
    EXPECT_FALSE(GerarArquivoMFD(ZtPath("mfd.txt"), 2, 1, 4));
    EXPECT_FALSE(Existe(ZtPath("mfd.txt")));
}

// One document of the printer's journal: its head, its structured lines
// (fields apart by 0x1F) and its printed lines.
struct SDocumentoJornal {
    std::string tipo;
    // The date is a plain number, year first: 20260310.
    int64_t coo = 0, data = 0;
    std::vector<std::vector<std::string>> dados;
    std::vector<std::string> impressas;
};

// Reads the journal line by line. A line starting with "@DOC " opens a document, and the lines
// after it belong to that document until the next head: "|" marks a printed line, "=" a structured
// one. Lines before the first head are dropped, which keeps docs.back() from being called on an
// empty vector.
std::vector<SDocumentoJornal> LeJornal(const std::string& caminho) {
    std::vector<SDocumentoJornal> docs;
    std::istringstream e(LeArquivo(caminho));
    std::string linha;
    while (std::getline(e, linha)) {
        if (linha.rfind("@DOC ", 0) == 0) {
            docs.emplace_back();
            std::istringstream cabeca(linha.substr(5));
            // These four are read only to step over them and reach the date at the end of the
            // head.
            int64_t ccf, gnf, crg, cdc;
            cabeca >> docs.back().tipo >> docs.back().coo >> ccf >> gnf >> crg >> cdc >> docs.back().data;
        } else if (!docs.empty() && !linha.empty() && linha[0] == '|') {
            docs.back().impressas.push_back(linha.substr(1));
        } else if (!docs.empty() && !linha.empty() && linha[0] == '=') {
            docs.back().dados.push_back(Divide(linha.substr(1), '\x1f'));
        }
    }
    return docs;
}

// The amount (cents) ending the first printed line that starts with `rotulo`; 0 when none.
int64_t ValorImpresso(const SDocumentoJornal& d, const std::string& rotulo) {
    for (const auto& l : d.impressas)
        if (l.rfind(rotulo, 0) == 0) {
            // Skips trailing blanks, then takes what follows the last space before them: "Venda
            // Bruta   56,00" gives "56,00", or 5600 cents.
            const std::string fim = l.substr(l.find_last_of(' ', l.find_last_not_of(' ')) + 1);
            return Centavos(fim);
        }
    return 0;
}

std::string Aparado(const std::string& t) {
    const auto a = t.find_first_not_of(' ');
    // A blank text has to be caught first, since substr would throw on npos.
    return a == std::string::npos ? "" : t.substr(a, t.find_last_not_of(' ') - a + 1);
}

// The month's file the printer writes for the menu: its reductions (60M,
// 60A) and products (75) are there, each as the printer's journal has them:
// the Z's counter, COOs, gross sales and grand total, each totaliser the Z
// printed, and one product per code the day's coupons sold, described as
// printed.
TEST_F(ElginLeitura, ArquivoSintegraDoMesComReducoesEProdutosDoJornal) {
    UmDia();
    ASSERT_TRUE(FechamentoDoDia(false));
    _REG_JQIMP_PARAMETROS_SINTEGRA p{};
    std::strcpy(p.cRazaoSocial, "EMPRESA DE TESTE LTDA");
    std::strcpy(p.cEndereco, "RUA DAS FLORES");
    std::strcpy(p.cNumero, "100");
    std::strcpy(p.cCidade, "SAO PAULO");
    std::strcpy(p.cCEP, "01001000");
    const std::string arquivo = ZtPath("sintegra.txt");
    ASSERT_TRUE(RelatorioSintegra(arquivo, MontaMA(3, 2026), p));
    std::vector<std::string> linhas;
    // Splitting at the line feed leaves a carriage return at the end of each line, which would
    // upset the comparisons by column.
    for (std::string l : Divide(LeArquivo(arquivo), '\n')) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) linhas.push_back(l);
    }
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas[0].substr(0, 2), "10");

    // The expected values come from the simulator's own journal, not from the driver, so the two
    // sides are independent.
    const auto jornal = LeJornal(PastaSimulada("elgin-COM2") + "mfd.txt");
    const auto z = std::find_if(jornal.begin(), jornal.end(), [](const auto& d) { return d.tipo == "RZ"; });
    ASSERT_NE(z, jornal.end());
    ASSERT_FALSE(z->dados.empty());
    std::istringstream dadosZ(z->dados[0][0]);   // "Z <counter> <movement day>"
    std::string marcaZ;
    int64_t crz = 0, movimento = 0;
    dadosZ >> marcaZ >> crz >> movimento;
    ASSERT_EQ(marcaZ, "Z");
    EXPECT_EQ(movimento, 20260310);
    // Starts from the Z's own number and goes down to the lowest one among the documents of the
    // same day.
    int64_t primeiroCoo = z->coo;
    for (const auto& d : jornal)
        if (d.data == movimento) primeiroCoo = std::min(primeiroCoo, d.coo);

    // 60M: one, the Z's.
    std::vector<std::string> m60;
    for (const auto& l : linhas)
        if (l.rfind("60M", 0) == 0) m60.push_back(l);
    ASSERT_EQ(m60.size(), 1u);
    const std::string& m = m60[0];
    // The last field read starts at column 73 and is 16 wide, so the record needs 73 + 16 = 89
    // characters. Columns count from 0.
    ASSERT_GE(m.size(), 89u);
    EXPECT_EQ(std::stoll(m.substr(3, 8)), movimento);
    EXPECT_EQ(std::stoll(m.substr(36, 6)), primeiroCoo);
    EXPECT_EQ(std::stoll(m.substr(42, 6)), z->coo);
    EXPECT_EQ(std::stoll(m.substr(48, 6)), crz);
    EXPECT_EQ(std::stoll(m.substr(54, 3)), ValorImpresso(*z, "Contador de Rein"));
    const int64_t vendaBruta = ValorImpresso(*z, "Venda Bruta");
    EXPECT_GT(vendaBruta, 0);
    EXPECT_EQ(std::stoll(m.substr(57, 16)), vendaBruta);
    EXPECT_EQ(std::stoll(m.substr(73, 16)), ValorImpresso(*z, "Totalizador Geral"));

    // 60A: each totaliser as the Z printed it, adding up to its gross sales.
    std::map<std::string, int64_t> esperados, escritos;
    // The file has a single ISS total, so the three printed ISS lines are added here and each S
    // rate joins them below. The escapes spell the accented letters as single Latin-1 bytes.
    int64_t iss = ValorImpresso(*z, "Isento ISS") + ValorImpresso(*z, "Substitui\xe7\xe3o Tribut\xe1ria ISS") +
                  ValorImpresso(*z, "N\xe3o Incid\xeancia ISS");
    for (const auto& l : z->impressas) {
        std::istringstream t(l);
        std::string indice, codigo;
        t >> indice >> codigo;
        // Keeps only the rate lines, a two-character index and a five-character code: "01 T1800"
        // is counted under "1800", while a code starting with S goes into the ISS sum. The cast
        // matters because isdigit is undefined for a negative char.
        if (indice.size() != 2 || !std::isdigit(static_cast<unsigned char>(indice[0])) || codigo.size() != 5) continue;
        const int64_t v = ValorImpresso(*z, indice + " " + codigo);
        if (codigo[0] == 'T') esperados[codigo.substr(1)] += v;
        if (codigo[0] == 'S') iss += v;
    }
    esperados["F"] = ValorImpresso(*z, "Substitui\xe7\xe3o Tribut\xe1ria ICMS");
    esperados["I"] = ValorImpresso(*z, "Isento ICMS");
    esperados["N"] = ValorImpresso(*z, "N\xe3o Incid\xeancia ICMS");
    esperados["CANC"] = ValorImpresso(*z, "Cancelamentos ICMS") + ValorImpresso(*z, "Cancelamentos ISS");
    esperados["DESC"] = ValorImpresso(*z, "Descontos ICMS") + ValorImpresso(*z, "Descontos ISS");
    esperados["ISS"] = iss;
    int64_t soma60A = 0;
    for (const auto& l : linhas)
        if (l.rfind("60A", 0) == 0) {
            ASSERT_GE(l.size(), 47u);
            EXPECT_EQ(std::stoll(l.substr(3, 8)), movimento);
            // The name is padded to 4 columns, so "F   " must be trimmed to match the key "F";
            // repeated records of one totaliser add up.
            escritos[Aparado(l.substr(31, 4))] += std::stoll(l.substr(35, 12));
            soma60A += std::stoll(l.substr(35, 12));
        }
    // A zero total may be written or left out, so zeros found on one side only are dropped here
    // and in the next loop. An amount other than zero on one side stays and fails the comparison.
    // erase returns the next iterator, which is why the loop has no step of its own.
    for (auto it = esperados.begin(); it != esperados.end();)
        it = it->second == 0 && !escritos.count(it->first) ? esperados.erase(it) : std::next(it);
    for (auto it = escritos.begin(); it != escritos.end();)
        it = it->second == 0 && !esperados.count(it->first) ? escritos.erase(it) : std::next(it);
    EXPECT_FALSE(esperados.empty());
    EXPECT_EQ(escritos, esperados);
    // Cancellations and discounts have their own 60A records, so the sum must reach the gross
    // sales, not the net.
    EXPECT_EQ(soma60A, vendaBruta);

    // 75: one per code the day's coupons sold (an item taken off sold
    // nothing), described as printed.
    std::map<std::string, std::string> produtos, escritos75;
    for (const auto& d : jornal) {
        if (d.tipo != "CF") continue;
        // An item line has "I" in field 0, the code in field 2, "1" in field 10 when it was taken
        // off, and the description in field 12; the size is tested before the later fields are
        // read. The first description seen for a code is kept, cut to the 53 columns the record
        // gives it.
        for (const auto& c : d.dados)
            if (c[0] == "I" && c.size() >= 13 && c[10] != "1" && !produtos.count(c[2]))
                produtos[c[2]] = Aparado(c[12].substr(0, 53));
    }
    for (const auto& l : linhas)
        if (l.rfind("75", 0) == 0) {
            ASSERT_GE(l.size(), 93u);
            // The first and last day of the month asked for, 20260301 and 20260331, side by side.
            EXPECT_EQ(l.substr(2, 16), "2026030120260331");
            escritos75[Aparado(l.substr(18, 14))] = Aparado(l.substr(40, 53));
        }
    EXPECT_EQ(produtos.size(), 5u);   // BALA was taken off
    EXPECT_EQ(escritos75, produtos);

}

}  // namespace
