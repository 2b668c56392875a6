// Readings, the Z reduction and its data, the fiscal files and Sintegra,
// through the library's exports against the simulated Daruma printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "foundation/dates/DMA.h"
#include "printer/drivers/daruma/testing/DarumaTeste.h"

using namespace daruma_teste;

namespace {

// Exercises the readings, the reduction data and the file exports against the simulated printer,
// checking returned records, files on disk and framework settings. UmDia builds a day of known
// sales, and several tests derive their expected totals from it. Controle makes a chosen framework
// function answer failure, which shows how far an operation got before stopping. The two folder
// helpers point at the framework's own folders, so a test can tell whether a file was handed over
// or left behind. Where a reduction is needed, it must follow UmDia for the day's sales to be in
// it.
class DarumaLeitura : public DarumaTeste {
protected:
    // A supply, a coupon of taxed, exempt, substituted, non-incident and
    // service items with an item discount and a cancelled item, paid with
    // change, and a withdrawal. Net 56,00, gross 59,00.
    void UmDia() {
        // Reais takes cents and yields a CY in ten-thousandths: 5000 is 50,00 and is later read
        // back as 500000.
        ASSERT_TRUE(Suprimento(Reais(5000), "Dinheiro"));
        ASSERT_TRUE(AbreCupom("", "", ""));
        // ARROZ is 10,00 times 2 less 2,00, giving 18,00. With 5,00, 4,00, 6,00, 3,00 and 20,00
        // from the next five items, the net is 56,00. The gross of 59,00 adds back the 2,00
        // discount and the cancelled 1,00.
        for (auto item : {Item("1", "ARROZ", "01", 100000, 20000, 20000), Item("2", "FEIJAO", "02", 50000, 10000, 0),
                          Item("3", "LEITE", "II", 40000, 10000, 0), Item("4", "CERVEJA", "FF", 60000, 10000, 0),
                          Item("5", "AGUA", "NN", 30000, 10000, 0), Item("6", "SERVICO", "05", 200000, 10000, 0),
                          Item("7", "BALA", "01", 10000, 10000, 0)}) {
            ASSERT_TRUE(VendeItem(item));
        }
        // Item 7 is BALA, sold at rate 01; its 1,00 becomes the ICMS cancellation in the reduction
        // data.
        ASSERT_TRUE(CancelaItem(7));
        ASSERT_TRUE(IniciaFechamentoCupom(false, true, Reais(0)));
        // The payment text has two implied decimals, so 10000 is 100,00 and the change is 100,00
        // less 56,00, that is 44,00.
        char forma[] = "Dinheiro", valor[] = "10000", vazio[] = "";
        ASSERT_TRUE(EfetuaFormaPagamentoDescricaoForma(forma, valor, vazio));
        ASSERT_TRUE(TerminaFechamentoCupom(vazio));
        ASSERT_TRUE(Sangria(Reais(2000)));
    }
    std::string PastaRelatorios() { return PastaImpressora() + "relatorios/"; }
    std::string PastaArquivos() { return PastaImpressora() + "arquivos/"; }
};

// Each of the two printed reports takes the next document number, which proves that something was
// issued even where the tape is not examined.
TEST_F(DarumaLeitura, AberturaDoDiaImprimeALeituraX) {
    const size_t antes = Fita().size();
    ASSERT_TRUE(AberturaDoDia());
    EXPECT_GT(Fita().size(), antes);
    EXPECT_EQ(Texto(NumeroCupom), "000001");
    ASSERT_TRUE(ImprimeConfiguracoesImpressora());
    EXPECT_EQ(Texto(NumeroCupom), "000002");
}

TEST_F(DarumaLeitura, LeituraXSerialPreencheOsTotaisDaTrocaDeOperador) {
    UmDia();
    tagREG_REL_TROCA_OPERADOR troca{};
    ASSERT_TRUE(LeituraXSerial(&troca));
    // On this printer's first day the grand total equals the gross sales, so both are 59,00; the
    // net is 56,00 after the discount and the cancellation.
    EXPECT_EQ(troca.vGrandeTotal.int64, 590000);
    EXPECT_EQ(troca.vVendaBruta.int64, 590000);
    EXPECT_EQ(troca.vVendaLiquida.int64, 560000);
    EXPECT_EQ(troca.vSuprimento.int64, 500000);
    EXPECT_EQ(troca.vSangria.int64, 200000);
    // The change has a total of its own here, which shows that the withdrawal line was not taken
    // for it.
    EXPECT_EQ(troca.vTroco.int64, 440000);
    EXPECT_EQ(troca.lCOO, std::stoi(Texto(NumeroCupom)));
    EXPECT_EQ(troca.iData, MontaDMA(10, 3, 2026));
    // The simulated clock stands at 09:00:00, and the time is kept as the number 090000 without
    // its leading zero.
    EXPECT_EQ(troca.lHora, 90000);
    EXPECT_FALSE(LeituraXSerial(nullptr));
}

TEST_F(DarumaLeitura, LeituraXSerialRecusadaNaoLeArquivo) {
    // The function answers 0 once, where success is 1. The COO still being zero shows that the
    // method stopped before asking the printer for its number.
    Controle("fail rLeituraX_ECF_Daruma 0 once\n");
    tagREG_REL_TROCA_OPERADOR troca{};
    EXPECT_FALSE(LeituraXSerial(&troca));
    EXPECT_EQ(troca.lCOO, 0);
}

TEST_F(DarumaLeitura, ReducaoZEOsDadosDaUltimaReducao) {
    UmDia();
    ASSERT_TRUE(ReducaoZ(false));

    _REG_JQIMP_DADOS_REDUCAO_Z z;
    // The record is filled with a pattern so that the zeros expected further down, in the unused
    // rates and the spare bytes, must have been written by the call.
    std::memset(&z, 0x5A, sizeof z);
    ASSERT_TRUE(DadosUltimaReducaoZ(z));
    EXPECT_EQ(z.iDataMovimento, MontaDMA(10, 3, 2026));
    EXPECT_EQ(z.iDataReducao, MontaDMA(10, 3, 2026));
    EXPECT_EQ(z.vGrandeTotal.int64, 590000);
    // Gross sales are the grand total less the total before the day, which is zero here, so the
    // two figures agree.
    EXPECT_EQ(z.vVendaBruta.int64, 590000);
    EXPECT_EQ(z.vDescontoICMS.int64, 20000);
    EXPECT_EQ(z.vDescontoISS.int64, 0);
    EXPECT_EQ(z.vCancelamentoICMS.int64, 10000);
    EXPECT_EQ(z.vCancelamentoISS.int64, 0);
    EXPECT_EQ(z.vAcrescimoICMS.int64, 0);
    EXPECT_EQ(z.vAcrescimoISS.int64, 0);
    EXPECT_EQ(z.vSubstituicaoICMS.int64, 60000);
    EXPECT_EQ(z.vIsentoICMS.int64, 40000);
    EXPECT_EQ(z.vNaoIncidenciaICMS.int64, 30000);
    EXPECT_EQ(z.vSubstituicaoISS.int64, 0);
    EXPECT_EQ(z.vIsentoISS.int64, 0);
    EXPECT_EQ(z.vNaoIncidenciaISS.int64, 0);
    // Substituted, exempt and non-incident ICMS plus the ICMS rates' totals.
    EXPECT_EQ(z.vValorContabil.int64, 60000 + 40000 + 30000 + 180000 + 50000);

    // The counters agree with what the printer reports after its reduction.
    EXPECT_EQ(z.iContador1, 1);   // CRO
    EXPECT_EQ(z.iContador2, 1);   // CRZ
    // These fields are compared with the driver's own counter queries instead of fixed numbers, so
    // the test also catches a field read from the wrong position.
    EXPECT_EQ(z.lContador1, static_cast<uint32_t>(std::stoi(Texto(NumeroCupom))));
    EXPECT_EQ(z.lContador2, static_cast<uint32_t>(std::stoi(Texto(NumeroOperacoesNaoFiscais))));
    EXPECT_EQ(z.lContador3, 1u);  // CCF
    EXPECT_EQ(z.lContador4, static_cast<uint32_t>(std::stoi(Texto(ContadorRelatoriosGerenciais))));
    EXPECT_EQ(z.iContador3, std::stoi(Texto(ContadorComprovantesCredito)));
    EXPECT_EQ(z.iContador4, 0);   // cancelled coupons
    EXPECT_EQ(z.iContador5, 9998);

    struct Aliquota {
        uint16_t taxa;
        uint8_t indice;
        char icms;
        int64_t valor;
    };
    // Rates 3 and 4 are registered but had no sales: a nonzero rate earns an entry even with a
    // zero amount. Rate 5 is the ISS one and holds the 20,00 service.
    const Aliquota esperadas[] = {
        {1800, 1, 1, 180000}, {1200, 2, 1, 50000}, {700, 3, 1, 0}, {2500, 4, 1, 0}, {500, 5, 0, 200000}};
    for (size_t i = 0; i < std::size(esperadas); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(z.aAliquotas[i].iAliquota, esperadas[i].taxa);
        EXPECT_EQ(z.aAliquotas[i].cIndice, esperadas[i].indice);
        EXPECT_EQ(z.aAliquotas[i].cEhICMS, esperadas[i].icms);
        EXPECT_EQ(z.aAliquotas[i].vValorAliquota.int64, esperadas[i].valor);
        EXPECT_EQ(z.aAliquotas[i].cFiller[0], 0);
    }
    // Places after the fifth stay empty, which is how a reader of the record finds the end of the
    // rates.
    for (size_t i = std::size(esperadas); i < 16; ++i) EXPECT_EQ(z.aAliquotas[i].iAliquota, 0);
    EXPECT_EQ(z.cReservado[0], 0);
    EXPECT_EQ(z.cFiller[0], 0);

    char data[16];
    // Filled without a zero, so the comparison below passes only if the method writes its own
    // terminator.
    std::memset(data, 'X', sizeof data);
    ASSERT_TRUE(DataUltimaReducaoZ(data));
    EXPECT_STREQ(data, "100326");
    WORD dia = 0;
    int32_t hora = 0;
    ASSERT_TRUE(DataHoraReducao(dia, hora));
    EXPECT_EQ(dia, MontaDMA(10, 3, 2026));
    EXPECT_EQ(hora, 90000);
    char primeiro[16] = {}, ultimo[16] = {};
    ASSERT_TRUE(InicioFimCOOsMFD(primeiro, ultimo));
    EXPECT_STREQ(primeiro, "000001");
    // The last COO in the memory must be the number the printer reports now, with the reduction
    // itself already counted.
    EXPECT_EQ(std::string(ultimo), Texto(NumeroCupom));
}

TEST_F(DarumaLeitura, DadosDaReducaoSemADataDaReducaoFalham) {
    UmDia();
    ASSERT_TRUE(ReducaoZ(false));
    // The reduction's fields come from another framework function, so this failure strikes later,
    // when the date of the reduction is asked for.
    Controle("fail rRetornarInformacao_ECF_Daruma 0 once\n");
    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    EXPECT_FALSE(DadosUltimaReducaoZ(z));
    // What was read before stays; the derived totals stay zero.
    EXPECT_EQ(z.vGrandeTotal.int64, 590000);
    EXPECT_EQ(z.vValorContabil.int64, 0);
    EXPECT_EQ(z.aAliquotas[0].iAliquota, 0);
}

TEST_F(DarumaLeitura, ReducaoZComDataEHoraDoChamador) {
    // The time differs from the simulated clock's 09:00:00, so reading back 93000 proves that the
    // caller's moment was used.
    char data[] = "100326", hora[] = "093000";
    ASSERT_TRUE(ReducaoZ(data, hora));
    WORD dia = 0;
    int32_t h = 0;
    ASSERT_TRUE(DataHoraReducao(dia, h));
    EXPECT_EQ(h, 93000);
    // A date longer than the field is refused, not cut.
    char longa[] = "10/03/26";
    EXPECT_FALSE(ReducaoZ(longa, hora));
}

TEST_F(DarumaLeitura, ArquivosDoFrameworkEntreguesComONomeDoChamador) {
    UmDia();
    // Read before the reduction, so the range from 1 to this number covers the day's documents up
    // to the withdrawal.
    const int32_t coo = std::stoi(Texto(NumeroCupom));
    ASSERT_TRUE(ReducaoZ(false));
    const WORD dia = MontaDMA(10, 3, 2026);
    struct Caso {
        const char* nome;
        std::function<bool(const std::string&)> gera;
        const char* doFramework;
    };
    // Each entry pairs an export with the fixed name under which the framework writes it. MFD and
    // TDM have one name for dates and one for COOs, while the mirror shares a single name.
    const Caso casos[] = {
        {"mfd_coo.txt", [&](const std::string& a) { return DownloadMFD(a, 2, 1, coo); }, "ATO_MFD_COO.txt"},
        {"mfd_data.txt", [&](const std::string& a) { return GerarArquivoMFD(a, 1, dia, dia); }, "ATO_MFD_DATA.txt"},
        {"tdm_coo.txt", [&](const std::string& a) { return GerarArquivoTDM(a, 2, 1, coo); }, "ATO_TDM_COO.txt"},
        {"tdm_data.txt", [&](const std::string& a) { return GerarArquivoTDM(a, 1, dia, dia); }, "ATO_TDM_DATA.txt"},
        {"espelho.txt", [&](const std::string& a) { return EspelhoMFD(a, 1, dia, dia); }, "Espelho_MFD.txt"},
        {"espelho_coo.txt", [&](const std::string& a) { return EspelhoMFD(a, 2, 1, coo); }, "Espelho_MFD.txt"},
        {"mf.txt", [&](const std::string& a) { return LeituraMemoriaFiscalAtoCotepe(dia, dia, a); },
         "ATO_MF_DATA.txt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string destino = ZtPath(c.nome);
        // An existing file at the destination must be replaced, not kept or taken as a reason to
        // fail.
        GravaArquivo(destino, "antigo");
        ASSERT_TRUE(c.gera(destino));
        const std::string conteudo = LeArquivo(destino);
        EXPECT_GT(conteudo.size(), 10u);
        EXPECT_NE(conteudo, "antigo");
        // On success the framework's copy must be gone, or it could be mistaken for the result of
        // a later export.
        EXPECT_FALSE(Existe(PastaRelatorios() + c.doFramework));

        // A destination that cannot be written fails, and the framework's file stays.
        EXPECT_FALSE(c.gera(ZtPath("nao/existe/") + c.nome));
        EXPECT_TRUE(Existe(PastaRelatorios() + c.doFramework));
        // The failed copy left its file behind on purpose; it is removed here because the two
        // mirror cases share a name and each should start without it.
        std::filesystem::remove(PastaRelatorios() + c.doFramework);
    }
    // The mirror reproduces the printed documents, so an item's description must be found in it.
    EXPECT_NE(LeArquivo(ZtPath("espelho.txt")).find("ARROZ"), std::string::npos);
}

TEST_F(DarumaLeitura, ArquivoSemNomeOuTipoDesconhecidoNaoChamaOFramework) {
    UmDia();
    // Each call breaks one rule: an empty name, a kind other than 1 and 2, a COO too wide for the
    // mirror, or a negative limit.
    EXPECT_FALSE(DownloadMFD("", 2, 1, 5));
    EXPECT_FALSE(GerarArquivoMFD("", 1, 1, 5));
    EXPECT_FALSE(GerarArquivoTDM(ZtPath("t.txt"), 3, 1, 5));
    EXPECT_FALSE(EspelhoMFD(ZtPath("e.txt"), 0, 1, 5));
    // A COO of seven digits does not fit the mirror's six.
    EXPECT_FALSE(EspelhoMFD(ZtPath("e.txt"), 2, 1, 1234567));
    EXPECT_FALSE(DownloadMFD(ZtPath("m.txt"), 2, -1, 5));
    // No file in the report folder shows that the refusal came before the framework generated
    // anything, and not at the copy.
    for (const char* nome : {"ATO_MFD_COO.txt", "ATO_MFD_DATA.txt", "ATO_TDM_COO.txt", "Espelho_MFD.txt"})
        EXPECT_FALSE(Existe(PastaRelatorios() + nome)) << nome;
    EXPECT_FALSE(Existe(ZtPath("t.txt")));
}

TEST_F(DarumaLeitura, LeituraDaMemoriaFiscal) {
    UmDia();
    ASSERT_TRUE(ReducaoZ(false));
    const WORD dia = MontaDMA(10, 3, 2026);
    const std::string destino = ZtPath("lmf.txt");
    // Kind 1 takes dates, here a single day. The simplified form must be stored as 0 and not
    // merely left unset.
    ASSERT_TRUE(LeituraMemoriaFiscal(1, dia, dia, false, true, destino));
    EXPECT_FALSE(LeArquivo(destino).empty());
    EXPECT_FALSE(Existe(PastaArquivos() + "retorno.txt"));
    EXPECT_EQ(Registro(kChaveDarumaECF, "LMFCompleta"), "0");

    // Kind 2 takes reduction numbers; the range from 1 to 1 is the reduction made above. The same
    // destination is used again and overwritten.
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 1, true, true, destino));
    EXPECT_EQ(Registro(kChaveDarumaECF, "LMFCompleta"), "1");

    // Printed: the reading goes to the tape.
    const size_t antes = Fita().size();
    // A printed reading needs no file name, so the empty one is accepted here, unlike in the last
    // check of this test.
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 1, true, false, ""));
    EXPECT_GT(Fita().size(), antes);

    // A kind that is neither dates nor reductions stores nothing.
    ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDarumaECF, "LMFCompleta", "X"));
    EXPECT_FALSE(LeituraMemoriaFiscal(3, 1, 1, false, false, ""));
    EXPECT_EQ(Registro(kChaveDarumaECF, "LMFCompleta"), "X");
    EXPECT_FALSE(LeituraMemoriaFiscal(1, dia, dia, true, true, ""));
}

// The two telephones differ so that the Sintegra test can tell which one went to the fax setting
// and which to the contact.
_REG_JQIMP_PARAMETROS_SINTEGRA Empresa() {
    _REG_JQIMP_PARAMETROS_SINTEGRA p{};
    std::strcpy(p.cRazaoSocial, "MERCADO TESTE LTDA");
    std::strcpy(p.cEndereco, "RUA DAS FLORES");
    std::strcpy(p.cNumero, "123");
    std::strcpy(p.cComplemento, "LOJA 2");
    std::strcpy(p.cBairro, "CENTRO");
    std::strcpy(p.cCidade, "CAMPINAS");
    std::strcpy(p.cCEP, "13010000");
    std::strcpy(p.cUF, "SP");
    std::strcpy(p.cTelefone1, "1932320000");
    std::strcpy(p.cTelefone2, "19999990000");
    std::strcpy(p.cContato, "JOAO");
    return p;
}

TEST_F(DarumaLeitura, SintegraDoMes) {
    UmDia();
    ASSERT_TRUE(ReducaoZ(false));
    const std::string destino = ZtPath("sintegra.txt");
    // The month is turned into the range 01032026 to 31032026, which holds the reduction of 10
    // March made above.
    ASSERT_TRUE(RelatorioSintegra(destino, MontaMA(3, 2026), Empresa()));
    const std::string texto = LeArquivo(destino);
    ASSERT_FALSE(texto.empty());
    // A Sintegra file opens with its record of type 10, so the first two characters show that the
    // report itself was delivered.
    EXPECT_EQ(texto.substr(0, 2), "10");
    EXPECT_FALSE(Existe(PastaRelatorios() + "SINTEGRA.TXT"));
    const char* const chave = "Software\\Daruma\\ECF\\SINTEGRA";
    EXPECT_EQ(Registro(chave, "Bairro"), "CENTRO");
    EXPECT_EQ(Registro(chave, "Logradouro"), "RUA DAS FLORES");
    // The first telephone is stored as the fax and the second as the contact's telephone,
    // following the mapping in RelatorioSintegra.
    EXPECT_EQ(Registro(chave, "Fax"), "1932320000");
    EXPECT_EQ(Registro(chave, "Contato_Telefone"), "19999990000");
    EXPECT_EQ(Registro(chave, "UF"), "SP");
    // Without a file name the framework's file cannot be handed over.
    EXPECT_FALSE(RelatorioSintegra("", MontaMA(3, 2026), Empresa()));
    // The name is not checked beforehand in this version: the file is generated, the copy fails
    // and the framework's file remains.
    EXPECT_TRUE(Existe(PastaRelatorios() + "SINTEGRA.TXT"));
}

TEST_F(DarumaLeitura, SintegraDaMFDEntregaOArquivoDoChamador) {
    UmDia();
    ASSERT_TRUE(ReducaoZ(false));
    const std::string destino = ZtPath("sintegra_mfd.txt");
    char arquivo[256] = {};
    std::strcpy(arquivo, destino.c_str());
    // The year 2026 is the last one the method's window accepts. The complement and fax are empty,
    // which is valid and stores empty settings.
    char mes[] = "3", ano[] = "2026", razao[] = "MERCADO", endereco[] = "RUA B", numero[] = "45", complemento[] = "",
         bairro[] = "VILA", cidade[] = "SANTOS", cep[] = "11000000", telefone[] = "1333330000", fax[] = "",
         contato[] = "ANA";
    ASSERT_TRUE(RelatorioSintegraMFD('0', arquivo, mes, ano, razao, endereco, numero, complemento, bairro, cidade, cep,
                                     telefone, fax, contato));
    EXPECT_EQ(LeArquivo(destino).substr(0, 2), "10");
    EXPECT_FALSE(Existe(PastaRelatorios() + "SINTEGRA.TXT"));
    // Reading back the city and the contact shows that the separate arguments reach the settings
    // the framework consults.
    EXPECT_EQ(Registro("Software\\Daruma\\ECF\\SINTEGRA", "Municipio"), "SANTOS");
    EXPECT_EQ(Registro("Software\\Daruma\\ECF\\SINTEGRA", "Contato_Nome"), "ANA");

    char vazio[] = "";
    // Here an empty name is refused before the report is generated, unlike in RelatorioSintegra,
    // so no file is left in the folder.
    EXPECT_FALSE(RelatorioSintegraMFD('0', vazio, mes, ano, razao, endereco, numero, complemento, bairro, cidade, cep,
                                      telefone, fax, contato));
    // Month 13 is refused before the framework runs; the final check covers this call and the one
    // with the empty name together.
    char mes13[] = "13";
    EXPECT_FALSE(RelatorioSintegraMFD('0', arquivo, mes13, ano, razao, endereco, numero, complemento, bairro, cidade,
                                      cep, telefone, fax, contato));
    EXPECT_FALSE(Existe(PastaRelatorios() + "SINTEGRA.TXT"));
}

TEST_F(DarumaLeitura, PastasDoFramework) {
    std::string pasta;
    ASSERT_TRUE(PegaPathArqRetorno(&pasta));
    EXPECT_EQ(pasta, PastaArquivos() + "Retorno.txt");
    // A folder of blanks counts as missing. The variable still holds the path from the first call,
    // so finding it empty proves that a failure clears the output.
    ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveDarumaSTART, "LocalArquivos", "  "));
    EXPECT_FALSE(PegaPathArqRetorno(&pasta));
    EXPECT_EQ(pasta, "");
}

}  // namespace
