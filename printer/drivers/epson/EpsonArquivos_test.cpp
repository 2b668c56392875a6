// Folders, managerial reports, fiscal-memory reading, fiscal files and TEF
// receipts through the library's exports, against the simulated printer.
#include "printer/drivers/epson/Epson.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/dates/DMA.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/drivers/epson/testing/EpsonTeste.h"

using namespace epson_teste;

namespace {

using lumeta_teste::Ocorrencias;

class EpsonArquivos : public EpsonTeste {
protected:
    std::string Destino(const std::string& nome) { return ZtPath(nome); }
};

TEST_F(EpsonArquivos, ArquivoDeRetornoEPastaDeArquivos) {
    EXPECT_FALSE(PegaPathArqRetorno(nullptr));
    std::string caminho;
    ASSERT_TRUE(PegaPathArqRetorno(&caminho));
    EXPECT_EQ(caminho, m_instalacao + "Retorno.txt");
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(12), "Path", "", "");
    caminho = "x";
    EXPECT_FALSE(PegaPathArqRetorno(&caminho));
    EXPECT_EQ(caminho, "");
    // Without the folder the files made through it fail.
    EXPECT_FALSE(GerarArquivoMFD(Destino("mfd.txt"), 3, 0, 0));
}

TEST_F(EpsonArquivos, RelatoriosGerenciaisNaoExistemNestaMarca) {
    BYTE indice = 0;
    EXPECT_FALSE(CadastraRelatorioGerencial("VENDAS", indice));
    EXPECT_FALSE(CadastraRelatorioGerencial(2, "VENDAS"));
    std::vector<std::string> nomes{"x"};
    EXPECT_FALSE(RetornaRelatoriosGerenciais(nomes));
    EXPECT_TRUE(nomes.empty());
    EXPECT_FALSE(BuscaIndiceRelatorioGerencial("RELATORIO GERAL", indice));
    EXPECT_EQ(indice, 255);
    EXPECT_FALSE(AbreRelatorioGerencial(1));
    const std::string antes = Fita();
    char linha[] = "Total do turno: 10,00";
    EXPECT_FALSE(RelatorioGerencial(linha));   // no report can be opened: nothing printed, and said so
    EXPECT_EQ(Fita(), antes);
}

TEST_F(EpsonArquivos, LeiturasDaMemoriaFiscal) {
    ASSERT_TRUE(ReducaoZ(false));
    const WORD dia = MontaDMA(10, 3, 2026);
    const std::string antes = Fita();
    ASSERT_TRUE(LeituraMemoriaFiscal(1, dia, dia, true, false, ""));
    EXPECT_GT(Fita().size(), antes.size());

    const std::string arquivo = Destino("mf.txt");
    ASSERT_TRUE(LeituraMemoriaFiscal(2, 1, 1, false, true, arquivo));
    EXPECT_FALSE(LeArquivo(arquivo).empty());
    EXPECT_FALSE(LeituraMemoriaFiscal(2, 1, 1, true, true, ""));
    EXPECT_FALSE(LeituraMemoriaFiscal(3, 1, 1, true, false, ""));
    EXPECT_FALSE(LeituraMemoriaFiscal(2, 1, 10000, true, false, ""));   // five digits do not fit
}

TEST_F(EpsonArquivos, ArquivosAtoCotepeMFDTDMEEspelho) {
    CupomPago("Dinheiro");
    CupomPago("Dinheiro");
    ASSERT_TRUE(ReducaoZ(false));
    const WORD dia = MontaDMA(10, 3, 2026);

    struct Caso {
        const char* nome;
        std::function<bool(const std::string&)> gera;
        const char* trabalho;
        const char* inicio;
    };
    const Caso casos[] = {
        {"ato.txt", [&](const std::string& f) { return LeituraMemoriaFiscalAtoCotepe(dia, dia, f); },
         "ArquivoAtoCotepe_CTP.txt", "E00"},
        {"mfd.txt", [&](const std::string& f) { return GerarArquivoMFD(f, 2, 1, 3); }, "AtoCotepe_CTP.txt", "E00"},
        {"tdm.txt", [&](const std::string& f) { return GerarArquivoTDM(f, 1, dia, dia); }, "AtoCotepe_CTP.txt", "E00"},
        {"tudo.txt", [&](const std::string& f) { return GerarArquivoMFD(f, 3, 0, 0); }, "AtoCotepe_CTP.txt", "E00"},
        {"espelho.txt", [&](const std::string& f) { return EspelhoMFD(f, 2, 1, 3); }, "EspelhoMFD_ESP.txt", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string destino = Destino(c.nome);
        GravaArquivo(destino, "velho");   // overwritten
        ASSERT_TRUE(c.gera(destino));
        const std::string conteudo = LeArquivo(destino);
        EXPECT_NE(conteudo, "velho");
        EXPECT_FALSE(conteudo.empty());
        EXPECT_EQ(conteudo.rfind(c.inicio, 0), 0u);
        EXPECT_FALSE(Existe(m_instalacao + c.trabalho));   // the work file is gone
    }
    EXPECT_NE(LeArquivo(Destino("espelho.txt")).find("ITEM"), std::string::npos);

    EXPECT_FALSE(GerarArquivoMFD("", 3, 0, 0));
    EXPECT_FALSE(GerarArquivoTDM(Destino("x.txt"), 4, 1, 2));
    EXPECT_FALSE(EspelhoMFD(Destino("x.txt"), 2, 1, 1000000));   // seven digits do not fit
    // A copy that fails leaves the work file and fails.
    EXPECT_FALSE(GerarArquivoMFD(Destino("nao/existe/mfd.txt"), 3, 0, 0));
    EXPECT_TRUE(Existe(m_instalacao + "AtoCotepe_CTP.txt"));
}

TEST_F(EpsonArquivos, DownloadDaMFD) {
    CupomPago("Dinheiro");
    EXPECT_FALSE(DownloadMFD(Destino("mfd.bin"), 4, 1, 2));
    EXPECT_FALSE(DownloadMFD("", 3, 0, 0));
    ASSERT_TRUE(DownloadMFD(Destino("mfd.bin"), 2, 1, 1));
    EXPECT_FALSE(LeArquivo(Destino("mfd.bin")).empty());
    ASSERT_TRUE(DownloadMFD(Destino("dia.bin"), 1, MontaDMA(10, 3, 2026), MontaDMA(10, 3, 2026)));
    EXPECT_FALSE(LeArquivo(Destino("dia.bin")).empty());
}

TEST_F(EpsonArquivos, SintegraPelaMFD) {
    CupomPago("Dinheiro");
    std::string nome = m_instalacao + "arquivo.txt";
    char arquivo[256] = {};
    std::strcpy(arquivo, nome.c_str());
    char mes[] = "03", ano[] = "2026", razao[] = "MERCADO MODELO LTDA", endereco[] = "RUA A", numero[] = "10",
         complemento[] = "", bairro[] = "CENTRO", cidade[] = "SAO PAULO", cep[] = "01001000", telefone[] = "1133334444",
         fax[] = "", contato[] = "FULANO";
    ASSERT_TRUE(RelatorioSintegraMFD(63, arquivo, mes, ano, razao, endereco, numero, complemento, bairro, cidade, cep,
                                     telefone, fax, contato));
    // The folders as given, the name upper-cased without ".txt"; the maker's
    // library adds its own ending.
    EXPECT_EQ(std::string(arquivo), m_instalacao + "ARQUIVO");
    const std::string sintegra = LeArquivo(m_instalacao + "ARQUIVO_SIN.txt");
    EXPECT_EQ(sintegra.rfind("10", 0), 0u);
    EXPECT_NE(sintegra.find("MERCADO MODELO"), std::string::npos);

    char mes13[] = "13";
    std::strcpy(arquivo, nome.c_str());
    EXPECT_FALSE(RelatorioSintegraMFD(63, arquivo, mes13, ano, razao, endereco, numero, complemento, bairro, cidade,
                                      cep, telefone, fax, contato));
    EXPECT_EQ(std::string(arquivo), nome);   // refused before anything was changed
}

TEST_F(EpsonArquivos, SintegraDoMes) {
    CupomPago("Dinheiro");
    _REG_JQIMP_PARAMETROS_SINTEGRA p{};
    std::strcpy(p.cRazaoSocial, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAZZZZZ");   // 35 + 5
    std::strcpy(p.cEndereco, "RUA A");
    std::strcpy(p.cCidade, "SAO PAULO");
    std::strcpy(p.cUF, "SP");
    std::strcpy(p.cCEP, "01001000");
    const std::string destino = Destino("sintegra.txt");
    ASSERT_TRUE(RelatorioSintegra(destino, MontaMA(3, 2026), p));
    const std::string texto = LeArquivo(destino);
    EXPECT_EQ(texto.rfind("10", 0), 0u);
    EXPECT_NE(texto.find(std::string(35, 'A')), std::string::npos);
    EXPECT_EQ(texto.find("AZ"), std::string::npos);   // at most 35 characters of the name
    EXPECT_NE(texto.find("SP"), std::string::npos);
    EXPECT_FALSE(Existe(m_instalacao + "Sintegra_SIN.txt"));

    Controle("fail EPSON_Config_Dados_Sintegra -27\n");
    EXPECT_FALSE(RelatorioSintegra(destino, MontaMA(3, 2026), p));
}

// The TEF receipts. The TEF manager's answer folder of network 2 gets the
// status file from a thread of the test whenever a request appears.
class EpsonTEF : public EpsonArquivos {
protected:
    void SetUp() override {
        EpsonArquivos::SetUp();
        CAcessaRegistry().SetDirTEFRegistry(kSubchaveDiretoriosTEF, "", "", "", "", "", "", "", "", true);
        for (const char* pasta : {"c/tef_disc", "c/tef_disc/req", "c/tef_disc/resp"})
            ::mkdir(ZtPath(pasta).c_str(), 0755);
        // The waits pass at once; while the manager's thread is up, a wait of
        // the activity check lasts until it has answered (or a generous
        // bound), so a thread scheduled late on a busy machine is no failure.
        m_aoEsperar = [this](DWORD ms) {
            if (ms != 1000 || !m_gerenciadorAtivo) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return;
            }
            const std::string status = ZtPath("c/tef_disc/resp/IntPos.sts");
            for (int i = 0; i < 5000 && !Existe(status); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        m_comprovante = Destino("comprovante.txt");
        GravaArquivo(m_comprovante, "REDE XYZ\r\nCOMPROVANTE DE CREDITO\r\nVALOR: 10,00\r\n");
    }
    void TearDown() override {
        ParaGerenciador();
        EpsonArquivos::TearDown();
    }
    void IniciaGerenciador() {
        m_gerenciadorAtivo = true;
        m_gerenciador = std::thread([this]() {
            const std::string pedido = ZtPath("c/tef_disc/req/IntPos.001");
            const std::string status = ZtPath("c/tef_disc/resp/IntPos.sts");
            while (m_gerenciadorAtivo) {
                if (Existe(pedido) && !Existe(status)) {
                    // Counted before the answer exists, so a caller that saw the
                    // answer also sees the count.
                    ++m_respostas;
                    GravaArquivo(status, "000-000 = ATV\r\n999-999 = 0\r\n");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void ParaGerenciador() {
        m_gerenciadorAtivo = false;
        if (m_gerenciador.joinable()) m_gerenciador.join();
    }
    bool Imprime(bool relatorio) {
        std::string forma = "Cartão Crédito", valor;
        return ImprimeTEF(nullptr, 2, m_comprovante.data(), forma.data(), relatorio, valor.data());
    }

    std::string m_comprovante;
    std::atomic<bool> m_gerenciadorAtivo{false};
    std::atomic<int> m_respostas{0};
    std::thread m_gerenciador;
};

TEST_F(EpsonTEF, ComprovanteImpressoNoVinculado) {
    CupomPago("Cartão Crédito");
    ASSERT_TRUE(Imprime(false));
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(m_caixas->count(), 0u);
    const std::string fita = Fita();
    EXPECT_NE(fita.find("COMPROVANTE DE CREDITO"), std::string::npos);
    EXPECT_NE(fita.find("VALOR: 10,00"), std::string::npos);
    // The linked receipt was closed with the receipt: nothing is left open.
    EXPECT_FALSE(FechaComprovanteNaoFiscalVinculado());
}

TEST_F(EpsonTEF, FalhaInjetadaETentativaDeNovo) {
    CupomPago("Cartão Crédito");
    Controle("fail EPSON_NaoFiscal_Imprimir_LinhaEX 1 once\n");
    m_caixas->QueueAnswer(IDYES);
    ASSERT_TRUE(Imprime(false));
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text, "A impressora fiscal não está respondendo, tentar imprimir novamente?");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF - Status Impressora Fiscal");
    const auto esperas = Esperas();
    EXPECT_NE(std::find(esperas.begin(), esperas.end(), 8000u), esperas.end());
    EXPECT_FALSE(InputBlocked());
    // The refused first attempt printed nothing; the receipt went whole in a
    // linked receipt opened again.
    const std::string fita = Fita();
    EXPECT_EQ(Ocorrencias(fita, "COMPROVANTE DE CREDITO"), 1u);
    EXPECT_EQ(Ocorrencias(fita, "VALOR: 10,00"), 1u);
    EXPECT_EQ(Ocorrencias(fita, "COMPROVANTE CRÉDITO OU DÉBITO"), 2u);
    EXPECT_FALSE(FechaComprovanteNaoFiscalVinculado());   // closed with the receipt
}

TEST_F(EpsonTEF, DesistenciaEsperaOGerenciadorEDestravaOTeclado) {
    CupomPago("Cartão Crédito");
    IniciaGerenciador();
    Controle("fail EPSON_Obter_Hora_Relogio 1 always\n");
    m_caixas->QueueAnswer(IDNO);
    EXPECT_FALSE(Imprime(false));
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(m_caixas->count(), 1u);   // the manager answered: no warning
    EXPECT_GE(m_respostas.load(), 1);
}

TEST_F(EpsonTEF, GerenciadorForaDoArTemSaida) {
    CupomPago("Cartão Crédito");
    Controle("fail EPSON_Obter_Hora_Relogio 1 always\n");
    m_caixas->QueueAnswer(IDNO);
    m_caixas->QueueAnswer(IDOK);
    m_caixas->QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Imprime(false));
    EXPECT_FALSE(InputBlocked());
    ASSERT_EQ(m_caixas->count(), 3u);
    EXPECT_EQ(m_caixas->last().text, "Gerenciador Padrão não está ativo!");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF");
}

// The brand has no managerial report: the receipt fails at once with a box
// that says why, never the question of a printer that does not answer, and
// without waiting for the printer or the TEF manager.
TEST_F(EpsonTEF, PeloRelatorioGerencialNadaSaiEIssoEDito) {
    IniciaGerenciador();
    const std::string antes = Fita();
    EXPECT_FALSE(Imprime(true));
    EXPECT_EQ(Fita(), antes);
    EXPECT_FALSE(InputBlocked());
    ASSERT_EQ(m_caixas->count(), 1u);
    EXPECT_EQ(m_caixas->last().text,
              "As impressoras fiscais Epson não têm relatório gerencial: o comprovante TEF não pode ser impresso.");
    EXPECT_EQ(m_caixas->last().caption, "Tovra ECF");
    EXPECT_EQ(m_caixas->last().type, static_cast<UINT>(MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL));
    EXPECT_TRUE(Esperas().empty());
    EXPECT_EQ(m_respostas.load(), 0);
}

TEST_F(EpsonTEF, ArquivoVazioOuAusenteFalhaSemTravar) {
    CupomPago("Cartão Crédito");
    GravaArquivo(m_comprovante, "");
    EXPECT_FALSE(Imprime(false));
    EXPECT_FALSE(InputBlocked());
    m_comprovante = Destino("nao-existe.txt");
    EXPECT_FALSE(Imprime(false));
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(m_caixas->count(), 0u);
}

// A linked receipt the printer will not close: the receipt is not printed.
TEST_F(EpsonTEF, VinculadoQueNaoFechaNaoEComprovanteImpresso) {
    CupomPago("Cartão Crédito");
    Controle("fail EPSON_NaoFiscal_Fechar_CCD 1 once\n");
    EXPECT_FALSE(Imprime(false));
    EXPECT_FALSE(InputBlocked());
    EXPECT_TRUE(FechaComprovanteNaoFiscalVinculado());
}

TEST_F(EpsonTEF, VinculadoQueNaoAbreFalha) {
    // No coupon was paid with the form.
    EXPECT_FALSE(Imprime(false));
    EXPECT_FALSE(InputBlocked());
}

}  // namespace
