#include "suite/felvor/MontaRelatorio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "foundation/files/testing/FalhaDeGravacao.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComServidor.h"
#include "platform/testing/DescritoresAbertos.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/ZtRoot.h"
#include "suite/felvor/RegistroLinhas.h"
#include "suite/felvor/testing/LeCsv.h"
#include "suite/felvor/testing/LePdf.h"

namespace {

namespace fs = std::filesystem;

std::string Le(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void Escreve(const std::string& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

std::set<std::string> Arquivos(const std::string& pasta) {
    std::set<std::string> s;
    for (const auto& e : fs::recursive_directory_iterator(pasta))
        if (e.is_regular_file()) s.insert(e.path().string());
    return s;
}

std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> v;
    size_t i = 0;
    while (i < texto.size()) {
        const size_t f = texto.find("\r\n", i);
        if (f == std::string::npos) break;
        v.push_back(texto.substr(i, f - i));
        i = f + 2;
    }
    return v;
}

// The temporaries of reports of `arquivo` in its folder: its name between
// a leading dot and a dot and six letters or digits.
std::vector<std::string> Temporarios(const std::string& arquivo) {
    const fs::path p(arquivo);
    const std::string prefixo = "." + p.filename().string() + ".";
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(p.parent_path())) {
        const std::string nome = e.path().filename().string();
        if (nome.size() == prefixo.size() + 6 && nome.rfind(prefixo, 0) == 0) v.push_back(nome);
    }
    return v;
}

// A catalogue of module TS (report "Teste": fields 1 name, 2 value, 3
// quantity) beside the installed JQ one, and company EMP with its data folder.
class MontaRelatorioTeste : public ZtRootTest {
protected:
    void SetUp() override {
        m_relatorios = m_root.path() + "Relatorios/";
        fs::create_directories(m_relatorios);
        fs::copy_file(ZtSourceDir() + "data/Relatorios/JQCampos.txt", m_relatorios + "JQCampos.txt");
        Escreve(m_relatorios + "TSCampos.txt", "# teste\r\nTeste;1;Nome\r\nTeste;2;Valor\r\nTeste;3;Qtde\r\n");
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios", m_relatorios);
        m_dados = m_root.path() + "dados/EMP/";
        fs::create_directories(m_dados);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Empresas\\EMP", "JQ", m_dados);
        // The company's reports subfolder (the default reports folder).
        m_saida = m_root.path() + "relatorios/EMP/";
        fs::create_directories(m_saida);
    }

    // Three main lines, the second with two subordinate lines, and text lines.
    void Preenche(CMontaRelatorio& r) {
        r.SetCabecalhoPeriodo(MontaDMA(1, 12, 2026), MontaDMA(14, 12, 2026), 1);
        const char* nomes[] = {"Ana", "Bruno; \"o Grande\"", "Célia"};
        for (int i = 0; i < 3; ++i) {
            r.InicializaLinha();
            if (i == 0) {
                r.AdicionaDetalhe(1, kRelTipoTexto, 20, 0, "", true);
                r.AdicionaDetalhe(2, kRelTipoValor, 10, 0, "", true);
                r.AdicionaDetalhe(3, kRelTipoQuantidade, 6, 0, "Quant.", true);
            }
            r.Adiciona(nomes[i], 20);
            r.Adiciona(std::to_string(i + 1) + ",00", 10);
            r.Adiciona(std::to_string(10 * i), 6);
            r.FinalizaLinha();
            if (i == 1)
                for (int k = 0; k < 2; ++k) {
                    r.InicializaLinhaSubordinada();
                    if (k == 0) r.AdicionaDetalheSubordinada(2, kRelTipoValor, 8, 0, true);
                    r.AdicionaSubordinada(k == 0 ? "0,50" : "0,25", 8);
                    r.FinalizaLinhaSubordinada();
                }
        }
        r.AdicionaLinha(std::string(1, '\xFD') + "Total");
        r.AdicionaLinha(std::string(1, '\xFE') + "Resumo");
        r.AdicionaLinhaPaginaFinal(std::string(1, '\xFA') + "Fim");
    }

    std::string m_relatorios, m_dados, m_saida;
};

TEST_F(MontaRelatorioTeste, AberturaRecusaCaminhosERelatoriosInvalidos) {
    // Targets a client may try: other files of the installation, links to
    // them, ".." forms and another company's reports.
    const std::string outra = m_root.path() + "relatorios/OUTRA/";
    fs::create_directories(outra);
    fs::create_directories(m_saida + "sub");
    Escreve(outra + "dela.txt", "DELA");
    Escreve(m_dados + "JQMESTRE.DAT", std::string(512, 'M'));
    Escreve(m_root.path() + "registry.db.copia", "R");
    fs::create_symlink(m_dados + "JQMESTRE.DAT", m_saida + "mestre.txt");
    fs::create_symlink(m_dados, m_saida + "dados");
    fs::create_symlink(outra, m_saida + "outra");
    struct Caso {
        const char* nome;
        std::string arquivo;
        std::string id;
    } casos[] = {
        {"vazio", "", "Teste"},
        {"pasta de dados", m_dados + "r.txt", "Teste"},
        {"arquivo mestre", m_dados + "JQMESTRE.DAT", "Teste"},
        {"registro", m_root.path() + "registry.db", "Teste"},
        {"banco central", m_root.path() + "central.db", "Teste"},
        {"fora da instalação", "/tmp/r.txt", "Teste"},
        {"ponto-ponto relativo", "../../dados/EMP/JQMESTRE.DAT", "Teste"},
        {"ponto-ponto absoluto", m_saida + "../../dados/EMP/JQMESTRE.DAT", "Teste"},
        {"ponto-ponto que volta", m_saida + "sub/../r.txt", "Teste"},
        {"ponto-ponto para outra", "../OUTRA/dela.txt", "Teste"},
        {"outra empresa", outra + "dela.txt", "Teste"},
        {"ligação ao mestre", m_saida + "mestre.txt", "Teste"},
        {"ligação relativa ao mestre", "mestre.txt", "Teste"},
        {"pasta ligada aos dados", "dados/JQMESTRE.DAT", "Teste"},
        {"pasta ligada a outra", "outra/dela.txt", "Teste"},
        {"pasta dos relatórios", m_root.path() + "relatorios/r.txt", "Teste"},
        {"sem pasta", "nao/existe/r.txt", "Teste"},
        {"uma pasta", m_saida, "Teste"},
        {"uma subpasta", "sub", "Teste"},
        {"LF no nome", "r\n.txt", "Teste"},
        {"ESC no nome", "\x1b]0;r.txt", "Teste"},
        {"controle na subpasta", "sub/r\x01.txt", "Teste"},
        {"DEL no nome", m_saida + "r\x7f.txt", "Teste"},
        {"relatório desconhecido", "r.txt", "Outro"},
    };
    const auto antes = Arquivos(m_root.path());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CMontaRelatorio r;
        const std::string modulo = c.id == "Outro" ? "TS" : "JQ";
        const std::string id = modulo == "JQ" ? "MapRes" : c.id;
        EXPECT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", modulo, id, c.arquivo, "R", 0), E_INVALIDARG);
        EXPECT_EQ(r.GeraRelatorio(), E_UNEXPECTED);
        EXPECT_EQ(r.Arquivo(), "");
    }
    EXPECT_EQ(Arquivos(m_root.path()), antes);
    EXPECT_EQ(Le(m_dados + "JQMESTRE.DAT"), std::string(512, 'M'));
    EXPECT_EQ(Le(outra + "dela.txt"), "DELA");
    // A company name that is no single folder name has no reports folder.
    for (const char* empresa : {"", ".", "..", "A/B", "A\nB", "\x1b[2J"}) {
        CMontaRelatorio r;
        EXPECT_EQ(r.Inicializa(empresa, 1, 1, "Empresa", "TS", "Teste", "r.txt", "R", 0), E_INVALIDARG) << empresa;
    }
    // Without the module's catalogue the report cannot be opened either.
    CMontaRelatorio r;
    EXPECT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "XX", "Teste", m_saida + "r.txt", "R", 0),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(MontaRelatorioTeste, RelatorioNaPastaDaEmpresaRelativoOuAbsoluto) {
    fs::create_directories(m_saida + "mes");
    struct Caso {
        const char* arquivo;
        std::string esperado;
    } casos[] = {
        {"r.txt", m_saida + "r.txt"},
        {"./mes//r2.txt", m_saida + "mes/r2.txt"},
        {"", ""},   // filled below: the absolute name inside the folder
    };
    const std::string absoluto = m_saida + "mes/r3.txt";
    casos[2] = {absoluto.c_str(), absoluto};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", c.arquivo, "R", 0), S_OK);
        EXPECT_EQ(r.Arquivo(), c.esperado);
        r.AdicionaLinha("Corpo");
        ASSERT_EQ(r.GeraRelatorio(), S_OK);
        EXPECT_NE(Le(c.esperado).find("Corpo"), std::string::npos);
    }
}

// The copy a report replaces is closed off the report's time, on a thread
// the builder joins: no descriptor of the reports folder outlives it.
TEST_F(MontaRelatorioTeste, ACopiaSubstituidaFechadaAteOFimDoMontador) {
    for (const char* nome : {"r.txt", "r.csv"}) {
        SCOPED_TRACE(nome);
        {
            CMontaRelatorio r;
            for (int i = 0; i < 3; ++i) {
                ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", nome, "R", 0), S_OK);
                r.AdicionaLinha("Corpo " + std::to_string(i));
                ASSERT_EQ(r.GeraRelatorio(), S_OK);
                r.Finaliza();
                EXPECT_NE(Le(m_saida + nome).find("Corpo " + std::to_string(i)), std::string::npos);
                EXPECT_LE(DescritoresAbertos(m_saida), 1u);   // at most the last copy, closing
            }
        }
        EXPECT_EQ(DescritoresAbertos(m_saida), 0u);
        EXPECT_EQ(Temporarios(m_saida + nome), std::vector<std::string>{});
    }
}

TEST_F(MontaRelatorioTeste, PastaDosRelatoriosDoRegistroCriada0700) {
    const std::string pasta = m_root.path() + "outros/rel";
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "Pasta", pasta);
    EXPECT_EQ(PastaRelatorios(), pasta + "/");
    CMontaRelatorio r;
    ASSERT_EQ(r.Inicializa("LOJA", 1, 1, "Empresa", "TS", "Teste", "r.txt", "R", 0), S_OK);
    r.AdicionaLinha("Corpo");
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    EXPECT_TRUE(fs::is_regular_file(pasta + "/LOJA/r.txt"));
    for (const std::string& p : {pasta, pasta + "/LOJA"}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
}

TEST_F(MontaRelatorioTeste, CamposEscolhidosNaOrdemDoUsuarioSemOsDesconhecidos) {
    const std::string chave = "Software\\ZT Rezoruvi\\Relatorios\\TS\\Teste";
    struct Caso {
        const char* valor;
        std::vector<int32_t> campos;
    } casos[] = {
        {nullptr, {1, 2, 3}},
        {"3,1", {3, 1}},
        {" 2 , 99,x,2,1", {2, 1}},
        {"99", {1, 2, 3}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "(sem valor)");
        if (c.valor) GravaStringRegistry(HKEY_CURRENT_USER, chave, "Campos", c.valor);
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "r.txt", "R", 0), S_OK);
        std::vector<int32_t> lidos;
        for (int32_t i = 0; i < r.GetQtdeCampos(); ++i) {
            int32_t campo = 0;
            ASSERT_EQ(r.GetCampoEscolhido(i, &campo), S_OK);
            lidos.push_back(campo);
        }
        EXPECT_EQ(lidos, c.campos);
        int32_t campo = 7;
        EXPECT_EQ(r.GetCampoEscolhido(r.GetQtdeCampos(), &campo), E_INVALIDARG);
        EXPECT_EQ(campo, 0);
    }
}

TEST_F(MontaRelatorioTeste, TextoEmColunasComCabecalhoEPaginas) {
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "r.txt";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa Teste Ltda", "TS", "Teste", arquivo, "Relatório X", 0), S_OK);
    Preenche(r);
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    const std::string texto = Le(arquivo);
    EXPECT_EQ(Temporarios(arquivo), std::vector<std::string>{});
    const auto linhas = Linhas(texto);
    ASSERT_GE(linhas.size(), 12u);
    EXPECT_EQ(linhas[0].substr(0, 18), "Empresa Teste Ltda");
    EXPECT_EQ(linhas[0].substr(linhas[0].size() - 9), "Página: 1");
    EXPECT_EQ(linhas[0].size(), 80u);
    EXPECT_EQ(linhas[1], "Relatório X");
    EXPECT_EQ(linhas[2], "Período: 01/12/2026 a 14/12/2026");
    // Titles: text left, numbers right, each at its declared width.
    EXPECT_EQ(linhas[3], "Nome                      Valor Quant.");
    EXPECT_EQ(linhas[4], "       Valor");
    EXPECT_EQ(linhas[5], std::string(80, '-'));
    EXPECT_EQ(linhas[6], "Ana                        1,00      0");
    EXPECT_EQ(linhas[7], "Bruno; \"o Grande\"          2,00     10");
    EXPECT_EQ(linhas[8], "        0,50");
    EXPECT_EQ(linhas[9], "        0,25");
    EXPECT_EQ(linhas[10], "Célia                      3,00     20");
    EXPECT_EQ(linhas[11], "Total");
    // The 254 line starts page 2 with its heading; the final line follows.
    ASSERT_EQ(linhas.size(), 20u);
    EXPECT_EQ(linhas[12].substr(0, 19), "\fEmpresa Teste Ltda");
    EXPECT_EQ(linhas[12].substr(linhas[12].size() - 9), "Página: 2");
    EXPECT_EQ(linhas[18], "Resumo");
    EXPECT_EQ(linhas[19], "Fim");
    EXPECT_EQ(texto.find('\n') - 1, texto.find('\r'));
}

TEST_F(MontaRelatorioTeste, CabecalhoAdicionalSemBytesDeControle) {
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "c.txt";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "Relatório", 0), S_OK);
    r.SetCabecalhoAdicional(std::string(1, '\xFD') + "Aviso");
    r.AdicionaLinha("Corpo");
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    const auto linhas = Linhas(Le(arquivo));
    ASSERT_GE(linhas.size(), 3u);
    EXPECT_EQ(linhas[2], "Aviso");
}

// The heading's rule is as wide as the widest line of the document as laid
// out, whichever kind of line it is, also when a later line declares a
// column again and an earlier line grows with it. Text columns: their
// titles ("Nome", "Valor") stay narrower than the lines.
TEST_F(MontaRelatorioTeste, ReguaDaLarguraDaLinhaMaisLarga) {
    struct Caso {
        const char* nome;
        int32_t larguraSubordinada;   // the subordinate column's width
        size_t texto;                 // the text line's characters (3 blanks follow)
        bool declaraDeNovo;           // the third line declares column 1 at 100
        bool declaraDepois;           // the first line declares after its cells (handed at width 1)
        size_t regua;
        std::string primeira;         // the first main line as laid out
    } casos[] = {
        // 60 + 1 + 30 = 91; the subordinate line 4 + 10, the text line 50.
        {"principal", 10, 50, false, false, 91, std::string(60, 'x') + " " + std::string(30, 'y')},
        {"declarada depois", 10, 50, false, true, 91, std::string(60, 'x') + " " + std::string(30, 'y')},
        // 4 + 95 = 99.
        {"subordinada", 95, 50, false, false, 99, std::string(60, 'x') + " " + std::string(30, 'y')},
        {"texto", 10, 120, false, false, 120, std::string(60, 'x') + " " + std::string(30, 'y')},
        // Column 1 at 100 from the third line on: 100 + 1 + 30 = 131 for the
        // first line too (its titles 100 + 1 + 5 = 106).
        {"declarada de novo", 10, 50, true, false, 131, std::string(60, 'x') + std::string(41, ' ') + std::string(30, 'y')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "E", "TS", "Teste", m_saida + "r.txt", "R", 0), S_OK);
        for (int i = 0; i < 3; ++i) {
            r.InicializaLinha();
            const bool declara = i == 0 || (i == 2 && c.declaraDeNovo);
            if (declara && !c.declaraDepois) {
                r.AdicionaDetalhe(1, kRelTipoTexto, i == 0 ? 60 : 100, 0, "", true);
                r.AdicionaDetalhe(2, kRelTipoTexto, 30, 0, "", true);
            }
            // The first two main lines are the wide ones (only the first
            // when it declares after its cells), the subordinate lines but
            // the first (which declares) too.
            const bool larga = i == 0 || (i == 1 && !c.declaraDepois);
            r.Adiciona(larga ? std::string(60, 'x') : "b", c.declaraDepois ? 1 : 60);
            r.Adiciona(larga ? std::string(30, 'y') : "", c.declaraDepois ? 1 : 30);
            if (declara && c.declaraDepois) {
                r.AdicionaDetalhe(1, kRelTipoTexto, 60, 0, "", true);
                r.AdicionaDetalhe(2, kRelTipoTexto, 30, 0, "", true);
            }
            r.FinalizaLinha();
            r.InicializaLinhaSubordinada();
            if (i == 0) r.AdicionaDetalheSubordinada(2, kRelTipoTexto, c.larguraSubordinada, 0, true);
            r.AdicionaSubordinada(i == 0 ? std::string("s") : std::string(static_cast<size_t>(c.larguraSubordinada), 's'),
                                  c.larguraSubordinada);
            r.FinalizaLinhaSubordinada();
        }
        r.AdicionaLinha(std::string(c.texto, 't') + "   ");
        const auto paginas = r.Paginas();
        ASSERT_EQ(paginas.size(), 1u);
        const auto& p = paginas[0];
        // Legal name and page, name, titles, subordinate titles, rule; six
        // lines and the text line.
        ASSERT_EQ(p.size(), 5u + 6u + 1u);
        EXPECT_EQ(p[0].size(), c.regua);
        EXPECT_EQ(p[4], std::string(c.regua, '-'));
        EXPECT_EQ(p[5], c.primeira);
        EXPECT_EQ(p[11], std::string(c.texto, 't'));
    }
}

TEST_F(MontaRelatorioTeste, PaginaCheiaComecaOutra) {
    CMontaRelatorio r;
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "E", "TS", "Teste", m_saida + "r.txt", "R", 0), S_OK);
    for (int i = 0; i < 200; ++i) r.AdicionaLinha("linha " + std::to_string(i));
    const auto paginas = r.Paginas();
    ASSERT_EQ(paginas.size(), 4u);   // 60 body lines a page under a 4-line heading
    for (const auto& p : paginas) EXPECT_LE(p.size(), static_cast<size_t>(CMontaRelatorio::kLinhasPagina));
    EXPECT_EQ(paginas[0].size(), static_cast<size_t>(CMontaRelatorio::kLinhasPagina));
    EXPECT_EQ(paginas[3].back(), "linha 199");
}

TEST_F(MontaRelatorioTeste, CsvVoltaCampoACampo) {
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "r.CSV";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
    Preenche(r);
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    const std::vector<std::vector<std::string>> esperado = {
        {"Linha", "Nome", "Valor", "Quant."},
        {"P", "Ana", "1,00", "0"},
        {"P", "Bruno; \"o Grande\"", "2,00", "10"},
        {"S", "0,50"},
        {"S", "0,25"},
        {"P", "Célia", "3,00", "20"},
        {"T", "Total"},
        {"T", "Resumo"},
        {"T", "Fim"},
    };
    const std::string csv = Le(arquivo);
    EXPECT_EQ(LeCsv(csv), esperado);
    EXPECT_NE(csv.find("\"Bruno; \"\"o Grande\"\"\""), std::string::npos);
}

// A CSV is written as its lines close, under the titles its first line
// declared; the report's file is replaced only by GeraRelatorio. Titles
// declared otherwise after lines were written still head the file, every
// line kept; a report forgotten leaves the old file and no temporary.
TEST_F(MontaRelatorioTeste, CsvEscritoEnquantoAsLinhasFecham) {
    const std::string arquivo = m_saida + "r.csv";
    std::set<std::string> antes;
    Escreve(arquivo, "VELHO");
    for (const auto& e : fs::directory_iterator(m_saida)) antes.insert(e.path().filename().string());
    const std::string recheio(1000, 'x');
    const auto linhasLongas = [&](CMontaRelatorio& r, int n) {
        for (int i = 0; i < n; ++i) {
            r.InicializaLinha();
            r.Adiciona("L" + std::to_string(i), 20);
            r.Adiciona(recheio, 10);
            r.FinalizaLinha();
        }
    };
    {
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
        Preenche(r);
        linhasLongas(r, 3000);   // some 3 MB: written on the way
        r.Finaliza();
    }
    EXPECT_EQ(Le(arquivo), "VELHO");
    std::set<std::string> depois;
    for (const auto& e : fs::directory_iterator(m_saida)) depois.insert(e.path().filename().string());
    EXPECT_EQ(depois, antes);

    CMontaRelatorio r;
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
    Preenche(r);
    linhasLongas(r, 3000);
    EXPECT_EQ(Le(arquivo), "VELHO");
    r.InicializaLinha();
    r.AdicionaDetalhe(1, kRelTipoTexto, 20, 0, "Cliente", true);
    r.Adiciona("Davi", 20);
    r.FinalizaLinha();
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    const auto linhas = LeCsv(Le(arquivo));
    ASSERT_EQ(linhas.size(), 1u + 5 + 2 + 3000 + 1 + 1);
    EXPECT_EQ(linhas[0], (std::vector<std::string>{"Linha", "Cliente", "Valor", "Quant."}));
    EXPECT_EQ(linhas[1], (std::vector<std::string>{"P", "Ana", "1,00", "0"}));
    EXPECT_EQ(linhas[7], (std::vector<std::string>{"T", "Resumo"}));
    EXPECT_EQ(linhas[8], (std::vector<std::string>{"P", "L0", recheio}));
    EXPECT_EQ(linhas[3007], (std::vector<std::string>{"P", "L2999", recheio}));
    EXPECT_EQ(linhas[3008], (std::vector<std::string>{"P", "Davi"}));
    EXPECT_EQ(linhas[3009], (std::vector<std::string>{"T", "Fim"}));
    depois.clear();
    for (const auto& e : fs::directory_iterator(m_saida)) depois.insert(e.path().filename().string());
    EXPECT_EQ(depois, antes);
}

// A text long enough is written as its lines close, on the page layout its
// first megabyte of lines made; the report's file is replaced only by
// GeraRelatorio. What changes the layout later (a wider line, columns
// declared otherwise, a wider final line, one more heading line) lays out
// every page anew, as if nothing had been written; a report forgotten
// leaves the old file and no temporary.
TEST_F(MontaRelatorioTeste, TextoEscritoEnquantoAsLinhasFecham) {
    enum class Muda { nada, linhaLarga, textoLargo, largura, titulo, finalLarga, cabecalho, esquecido };
    struct Caso {
        const char* nome;
        Muda muda;
        size_t largura;         // the pages' width, worked out below
        size_t valor;           // the value column's width
        bool aindaEscrevendo;   // the temporary still there after the last line
    } casos[] = {
        // Main lines 20 + 1 + 10, subordinate 4 + 8, titles as wide: 80 at least.
        {"nada muda", Muda::nada, 80, 10, true},
        {"esquecido", Muda::esquecido, 80, 10, true},
        // A third cell of 150 on line 2000: 20 + 1 + 10 + 1 + 150.
        {"linha mais larga", Muda::linhaLarga, 182, 10, false},
        {"texto mais largo", Muda::textoLargo, 130, 10, false},
        // The value column at 40 from line 2000 on: 20 + 1 + 40 = 61, for every line.
        {"coluna de outra largura", Muda::largura, 80, 40, false},
        {"título novo", Muda::titulo, 80, 10, false},
        {"linha final mais larga", Muda::finalLarga, 100, 10, true},
        {"cabeçalho a mais", Muda::cabecalho, 80, 10, true},
    };
    const std::string arquivo = m_saida + "r.txt";
    const std::string recheio(1000, 'x');
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Escreve(arquivo, "VELHO");
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
        // Each main line stores some 1,000 bytes: written from line 1,000 on.
        std::vector<std::string> corpo;
        for (int i = 0; i < 3000; ++i) {
            const std::string n = std::to_string(i);
            r.InicializaLinha();
            if (i == 0) {
                r.AdicionaDetalhe(1, kRelTipoTexto, 20, 0, "", true);
                r.AdicionaDetalhe(2, kRelTipoValor, 10, 0, "", true);
            }
            if (i == 2000 && c.muda == Muda::largura) {
                r.AdicionaDetalhe(1, kRelTipoTexto, 20, 0, "", true);
                r.AdicionaDetalhe(2, kRelTipoValor, 40, 0, "", true);
            }
            if (i == 2000 && c.muda == Muda::titulo) r.AdicionaDetalhe(1, kRelTipoTexto, 20, 0, "Cliente", true);
            r.Adiciona("L" + n, 20);
            r.Adiciona(recheio, 10);
            std::string linha = "L" + n + std::string(21 - 1 - n.size(), ' ') + std::string(c.valor, 'x');
            if (i == 2000 && c.muda == Muda::linhaLarga) {
                r.Adiciona(std::string(150, 'z'), 150);
                linha += " " + std::string(150, 'z');
            }
            r.FinalizaLinha();
            corpo.push_back(linha);
            if (i % 10 == 0) {
                r.InicializaLinhaSubordinada();
                if (i == 0) r.AdicionaDetalheSubordinada(2, kRelTipoValor, 8, 0, true);
                r.AdicionaSubordinada("S" + n, 8);
                r.FinalizaLinhaSubordinada();
                corpo.push_back(std::string(4 + 8 - 1 - n.size(), ' ') + "S" + n);
            }
            if (i == 2000 && c.muda == Muda::textoLargo) {
                r.AdicionaLinha(std::string(130, 't'));
                corpo.push_back(std::string(130, 't'));
            }
            if (i == 2000 && c.muda == Muda::cabecalho) r.SetCabecalhoAdicional("Filtro: todos");
        }
        if (c.muda == Muda::finalLarga) {
            r.AdicionaLinhaPaginaFinal(std::string(100, 'f'));
            corpo.push_back(std::string(100, 'f'));
        }
        EXPECT_EQ(Le(arquivo), "VELHO");
        const std::set<std::string> durante = Arquivos(m_saida);
        ASSERT_EQ(durante.size(), c.aindaEscrevendo ? 2u : 1u);
        if (c.muda == Muda::esquecido) {
            r.Finaliza();
            EXPECT_EQ(Le(arquivo), "VELHO");
            EXPECT_EQ(Arquivos(m_saida), std::set<std::string>{arquivo});
            continue;
        }
        ASSERT_EQ(r.GeraRelatorio(), S_OK);
        EXPECT_EQ(Arquivos(m_saida), std::set<std::string>{arquivo});

        // Legal name and page, name, (the additional heading,) titles,
        // subordinate titles, rule; then the body lines.
        const size_t cabecalho = c.muda == Muda::cabecalho ? 6 : 5;
        const size_t porPagina = CMontaRelatorio::kLinhasPagina - cabecalho;
        const std::string texto = Le(arquivo);
        std::vector<std::string> lidas;
        size_t pagina = 0, de = 0;
        while (de < texto.size()) {
            size_t ate = texto.find('\f', de);
            if (ate == std::string::npos) ate = texto.size();
            ++pagina;
            const auto linhas = Linhas(texto.substr(de, ate - de));
            ASSERT_GT(linhas.size(), cabecalho);
            ASSERT_LE(linhas.size(), cabecalho + porPagina);
            const std::string numero = "Página: " + std::to_string(pagina);
            EXPECT_EQ(linhas[0], "Empresa" + std::string(c.largura - 7 - numero.size(), ' ') + numero);
            EXPECT_EQ(linhas[cabecalho - 3].substr(0, 4), c.muda == Muda::titulo ? "Clie" : "Nome");
            EXPECT_EQ(linhas[cabecalho - 1], std::string(c.largura, '-'));
            lidas.insert(lidas.end(), linhas.begin() + static_cast<std::ptrdiff_t>(cabecalho), linhas.end());
            de = ate + 1;
        }
        EXPECT_EQ(pagina, (corpo.size() + porPagina - 1) / porPagina);
        EXPECT_EQ(lidas, corpo);
    }
}

// A line's cells go to its CSV row as a lone field would: a code kept as
// ="...", a formula behind an apostrophe, quotes where needed (the row then
// written field by field), the rest as they are.
TEST_F(MontaRelatorioTeste, CsvCelulasComoCamposSoltos) {
    struct Caso {
        const char* texto;
        const char* campo;
    };
    const Caso casos[] = {
        {"Ana", "Ana"},           {"0626-000001", "=\"0626-000001\""}, {"0,50", "0,50"},
        {"-1.234,50", "-1.234,50"}, {"=2+3", "'=2+3"},                  {"@SOMA(A1)", "'@SOMA(A1)"},
        {"a;b", "\"a;b\""},       {"0;1", "\"0;1\""},                 {"-x;y", "\"'-x;y\""},
        {"", ""},                 {"diz \"oi\"", "\"diz \"\"oi\"\"\""},
    };
    CMontaRelatorio r;
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "r.csv", "R", 0), S_OK);
    for (const Caso& c : casos) {
        r.InicializaLinha();
        r.Adiciona(c.texto, 20);
        r.Adiciona("fim", 5);
        r.FinalizaLinha();
    }
    const std::string csv = r.Conteudo(CMontaRelatorio::Formato::csv);
    size_t de = csv.find("\r\n") + 2;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const size_t ate = csv.find("\r\n", de);
        ASSERT_NE(ate, std::string::npos);
        EXPECT_EQ(csv.substr(de, ate - de), std::string("P;") + c.campo + ";fim");
        de = ate + 2;
    }
    EXPECT_EQ(de, csv.size());
}

// Codes whose leading zeros a spreadsheet would drop go as ="..."; numbers,
// money, dates and texts stay as they are.
TEST_F(MontaRelatorioTeste, CsvGuardaZerosAEsquerdaDosCodigos) {
    struct Caso {
        const char* texto;
        const char* celula;
    };
    const Caso casos[] = {
        {"0626-000001", "=\"0626-000001\""},   {"012.345.678-90", "=\"012.345.678-90\""},
        {"00.123.456/0001-00", "=\"00.123.456/0001-00\""}, {"007", "=\"007\""},
        {"0", "0"},     {"0,50", "0,50"},   {"01/07/2014", "01/07/2014"},   {"01/07/14", "01/07/14"},
        {"1226-000001", "1226-000001"},     {"0 A", "0 A"},                  {"123", "123"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "r.csv", "R", 0), S_OK);
        r.AdicionaLinha(c.texto);
        const std::string csv = r.Conteudo(CMontaRelatorio::Formato::csv);
        EXPECT_NE(csv.find(std::string("\r\nT;") + c.celula + "\r\n"), std::string::npos) << csv;
    }
}

// A cell's text copied for every length about the short moves' bounds: its
// bytes and only them, read from a source exactly as long (a sanitizer build
// sees any read past it).
TEST(CopiaCurtaTeste, CopiaOsBytesEMaisNada) {
    for (size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        std::vector<char> origem(n);
        for (size_t i = 0; i < n; ++i) origem[i] = static_cast<char>('a' + i % 26);
        std::string destino(64, '#');
        felvor::CopiaCurta(destino.data() + 8, origem.data(), n);
        const std::string esperado =
            std::string(8, '#') + std::string(origem.begin(), origem.end()) + std::string(56 - n, '#');
        EXPECT_EQ(destino, esperado);
    }
}

// A line's cells handed over in one call make the lines that the same cells
// handed over one at a time make: texts of every short length, one cut to
// its width, a number aligned right, a cell past the declared columns, on a
// main and on a subordinate line.
TEST_F(MontaRelatorioTeste, CelulasNumaChamadaComoUmaAUma) {
    const std::vector<std::pair<std::string, int32_t>> principal = {
        {"Ana", 20}, {"12,50", 10}, {"", 6}, {"abcdefghijklmnopq", 8}, {"x", 3}};
    const std::vector<std::pair<std::string, int32_t>> subordinada = {{"", 20}, {"0,5", 8}, {"abcdefgh", 9}};
    std::string textos[2], csvs[2];
    for (int modo = 0; modo < 2; ++modo) {
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "r.txt", "R", 0), S_OK);
        r.InicializaLinha();
        r.AdicionaDetalhe(1, kRelTipoTexto, 20, 0, "", true);
        r.AdicionaDetalhe(2, kRelTipoValor, 10, 0, "", true);
        r.AdicionaDetalhe(3, kRelTipoQuantidade, 6, 0, "Quant.", true);
        r.AdicionaDetalhe(1, kRelTipoTexto, 8, 0, "Cod", true);
        for (const auto& [t, l] : principal) r.Adiciona(t, l);
        for (int linha = 0; linha < 3; ++linha) {
            if (modo == 0) {
                r.InicializaLinha();
                for (const auto& [t, l] : principal) r.Adiciona(t, l);
                r.InicializaLinhaSubordinada();
                for (const auto& [t, l] : subordinada) r.AdicionaSubordinada(t, l);
            } else {
                std::vector<CMontaRelatorio::TextoCelula> celulas;
                for (const auto& [t, l] : principal) celulas.push_back({t, l});
                r.InicializaLinha();
                r.AdicionaCelulas(celulas);
                celulas.clear();
                for (const auto& [t, l] : subordinada) celulas.push_back({t, l});
                r.InicializaLinhaSubordinada();
                r.AdicionaCelulas(celulas);
            }
            r.FinalizaLinhaSubordinada();
        }
        textos[modo] = r.Conteudo(CMontaRelatorio::Formato::texto);
        csvs[modo] = r.Conteudo(CMontaRelatorio::Formato::csv);
    }
    EXPECT_EQ(textos[1], textos[0]);
    EXPECT_EQ(csvs[1], csvs[0]);
    // Worked by hand: the name, the value at the right of its 10, the empty
    // quantity, the code cut to 8, the undeclared cell at its own width.
    const std::string linha = "Ana" + std::string(17, ' ') + " " + std::string(5, ' ') + "12,50" + " " +
                              std::string(6, ' ') + " " + "abcdefgh" + " " + "x";
    const std::vector<std::string> linhas = Linhas(textos[1]);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), linha), 4);
    EXPECT_NE(csvs[1].find("\r\nS;;0,5;abcdefgh\r\n"), std::string::npos) << csvs[1];
}

// The widest line (past the least width of 80) sets the heading's rule: a
// line handed over in one call is measured as the same cells handed over
// one at a time, whichever of its cells holds its last text (blanks at the right of a text, empty cells and
// cells without width after it, a number aligned right, a text cut to its
// width, more cells than the declared columns and than most lines have).
TEST_F(MontaRelatorioTeste, CelulasNumaChamadaMedidasComoUmaAUma) {
    using Celulas = std::vector<std::pair<std::string, int32_t>>;
    Celulas muitas;
    for (int k = 0; k < 70; ++k) muitas.push_back({k == 66 ? "fim  " : "", 3});
    const std::vector<Celulas> casos = {
        {{"Ana", 20}, {"", 10}, {"", 6}, {"", 8}},
        {{"", 20}, {"12,5 ", 10}, {"", 6}, {"", 8}},
        {{"", 20}, {"", 10}, {"7", 6}, {"  ", 8}, {"", 3}},
        {{"a", 20}, {"", 10}, {"", 6}, {"abcdefghijk  ", 8}, {"x  ", 5}, {"", 0}, {"", 4}},
        {{"", 20}, {"", 10}, {"", 6}, {"", 8}, {"", 0}, {"z", 0}},
        muitas,
    };
    for (size_t caso = 0; caso < casos.size(); ++caso) {
        std::string textos[2];
        for (int modo = 0; modo < 2; ++modo) {
            CMontaRelatorio r;
            ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "r.txt", "R", 0), S_OK);
            r.InicializaLinha();
            r.AdicionaDetalhe(1, kRelTipoTexto, 90, 0, "", true);
            r.AdicionaDetalhe(2, kRelTipoValor, 10, 0, "", true);
            r.AdicionaDetalhe(3, kRelTipoQuantidade, 6, 0, "Quant.", true);
            r.AdicionaDetalhe(1, kRelTipoTexto, 8, 0, "Cod", true);
            r.Adiciona("", 90);
            r.InicializaLinha();
            if (modo == 0) {
                for (const auto& [t, l] : casos[caso]) r.Adiciona(t, l);
            } else {
                std::vector<CMontaRelatorio::TextoCelula> celulas;
                for (const auto& [t, l] : casos[caso]) celulas.push_back({t, l});
                r.AdicionaCelulas(celulas);
            }
            r.AdicionaLinha("fim");
            textos[modo] = r.Conteudo(CMontaRelatorio::Formato::texto);
        }
        EXPECT_EQ(textos[1], textos[0]) << "case " << caso;
    }
}

// A line whose last text is a number at the right of its declared column
// is as wide as the column's end, handed over in one call or one cell at a
// time: the heading's rule reaches it (the titles end before it).
TEST_F(MontaRelatorioTeste, CelulasNumaChamadaMedidasAteONumeroADireita) {
    std::string textos[2];
    for (int modo = 0; modo < 2; ++modo) {
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "r.txt", "R", 0), S_OK);
        r.InicializaLinha();
        r.AdicionaDetalhe(998, kRelTipoTexto, 90, 0, "Nome", true);
        r.AdicionaDetalhe(999, kRelTipoValor, 10, 0, "", true);
        r.Adiciona("", 90);
        r.Adiciona("", 10);
        r.InicializaLinha();
        if (modo == 0) {
            r.Adiciona("Ana", 90);
            r.Adiciona("12,5", 10);
        } else {
            const std::vector<CMontaRelatorio::TextoCelula> celulas = {{"Ana", 90}, {"12,5", 10}};
            r.AdicionaCelulas(celulas);
        }
        r.AdicionaLinha("fim");
        textos[modo] = r.Conteudo(CMontaRelatorio::Formato::texto);
    }
    EXPECT_EQ(textos[1], textos[0]);
    // Worked by hand: the name in its 90, a blank, the value at the right
    // of its 10: 101 bytes, and the rule as long.
    const std::vector<std::string> linhas = Linhas(textos[1]);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "Ana" + std::string(87 + 1 + 6, ' ') + "12,5"), 1);
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), std::string(101, '-')), 1) << textos[1];
}

// A line whose last cells hold only blanks (or nothing) is as wide as its
// last text that is not all blanks, handed over in one call or one cell at
// a time: the heading's rule reaches exactly that far. Columns: a text of
// 90, a value of 10 at the right, a text of 20 (or of no width).
TEST_F(MontaRelatorioTeste, CelulasNumaChamadaMedidasAteOUltimoTextoNaoBranco) {
    struct Caso {
        std::vector<std::string> textos;
        std::string linha;   // worked by hand
        size_t regua;
        int32_t terceira = 20;   // the last column's width
    };
    const std::string ana94 = "Ana" + std::string(87 + 1 + 6, ' ');
    const std::vector<Caso> casos = {
        // The last column's blanks do not count: 90, a blank, 10.
        {{"Ana", "12,5", "     "}, ana94 + "12,5", 101},
        // The value's blanks either: the name alone, the rule at its least.
        {{"Ana", "    ", ""}, "Ana", 80},
        {{"Ana", "12,5", "x  "}, ana94 + "12,5 x", 103},
        // A value longer than its column is cut to it.
        {{"Ana", "123456789012", "   "}, "Ana" + std::string(87 + 1, ' ') + "1234567890", 101},
        // A text with blanks inside counts up to its last letter.
        {{"Ana", "", "a b   "}, "Ana" + std::string(87 + 1 + 10 + 1, ' ') + "a b", 105},
        // A column of no width shows nothing and measures nothing.
        {{"Ana", "12,5", "xyz"}, ana94 + "12,5", 101, 0},
    };
    for (const Caso& c : casos) {
        std::string textos[2];
        for (int modo = 0; modo < 2; ++modo) {
            CMontaRelatorio r;
            ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "r.txt", "R", 0), S_OK);
            r.InicializaLinha();
            r.AdicionaDetalhe(998, kRelTipoTexto, 90, 0, "Nome", true);
            r.AdicionaDetalhe(999, kRelTipoValor, 10, 0, "", true);
            r.AdicionaDetalhe(997, kRelTipoTexto, c.terceira, 0, "", true);
            for (int k = 0; k < 3; ++k) r.Adiciona("", k == 0 ? 90 : k == 1 ? 10 : c.terceira);
            r.InicializaLinha();
            if (modo == 0) {
                for (int k = 0; k < 3; ++k) r.Adiciona(c.textos[static_cast<size_t>(k)], 1);
            } else {
                const std::vector<CMontaRelatorio::TextoCelula> celulas = {
                    {c.textos[0], 1}, {c.textos[1], 1}, {c.textos[2], 1}};
                r.AdicionaCelulas(celulas);
            }
            r.AdicionaLinha("fim");
            textos[modo] = r.Conteudo(CMontaRelatorio::Formato::texto);
        }
        EXPECT_EQ(textos[1], textos[0]) << c.linha;
        const std::vector<std::string> linhas = Linhas(textos[1]);
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), c.linha), 1) << textos[1];
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), std::string(c.regua, '-')), 1) << textos[1];
    }
}

// The same builder makes a second report whose columns are as many as the
// first's but of other widths: its lines handed over in one call are
// measured against its own columns, not the first report's, for main and
// subordinate lines alike (the heading's rule reaches the value at the
// right of its column).
TEST_F(MontaRelatorioTeste, SegundoRelatorioMedidoPelasSuasColunas) {
    struct Caso {
        bool subordinada;
        std::vector<int32_t> antes, depois;   // the value column last
        std::vector<std::string> textos;
        std::string linha;                    // worked by hand
    };
    const std::vector<Caso> casos = {
        // "Ana" in its 10, a blank, "12,5" at the right of its 90: 101.
        {false, {20, 10}, {10, 90}, {"Ana", "12,5"}, "Ana" + std::string(7 + 1 + 86, ' ') + "12,5"},
        // The indent of 4, "7" at the right of its 95: 99.
        {true, {10}, {95}, {"7"}, std::string(4 + 94, ' ') + "7"},
    };
    for (size_t caso = 0; caso < casos.size(); ++caso) {
        const Caso& c = casos[caso];
        CMontaRelatorio r;
        std::string texto;
        for (int relatorio = 0; relatorio < 2; ++relatorio) {
            const std::vector<int32_t>& larguras = relatorio == 0 ? c.antes : c.depois;
            ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "r" + std::to_string(relatorio) + ".txt",
                                   "R", 0),
                      S_OK);
            r.InicializaLinha();
            if (c.subordinada) {
                r.AdicionaDetalhe(998, kRelTipoTexto, 10, 0, "Nome", true);
                r.Adiciona("", 10);
                r.InicializaLinhaSubordinada();
            }
            for (size_t k = 0; k < larguras.size(); ++k) {
                const int32_t tipo = k + 1 == larguras.size() ? kRelTipoValor : kRelTipoTexto;
                if (c.subordinada) {
                    r.AdicionaDetalheSubordinada(999, tipo, larguras[k], 0, true);
                    r.AdicionaSubordinada("", larguras[k]);
                } else {
                    r.AdicionaDetalhe(k == 0 ? 998 : 999, tipo, larguras[k], 0, k == 0 ? "Nome" : "", true);
                    r.Adiciona("", larguras[k]);
                }
            }
            c.subordinada ? r.InicializaLinhaSubordinada() : r.InicializaLinha();
            std::vector<CMontaRelatorio::TextoCelula> celulas;
            for (size_t k = 0; k < larguras.size(); ++k) celulas.push_back({c.textos[k], larguras[k]});
            r.AdicionaCelulas(celulas);
            r.AdicionaLinha("fim");
            texto = r.Conteudo(CMontaRelatorio::Formato::texto);
        }
        const std::vector<std::string> linhas = Linhas(texto);
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), c.linha), 1) << "case " << caso << "\n" << texto;
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), std::string(c.linha.size(), '-')), 1)
            << "case " << caso << "\n" << texto;
    }
}

TEST_F(MontaRelatorioTeste, PdfComUmaPaginaPorPaginaDoTexto) {
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "r.pdf";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
    Preenche(r);
    for (int i = 0; i < 70; ++i) r.AdicionaLinha("mais " + std::to_string(i));
    const size_t paginasTexto = r.Paginas().size();
    ASSERT_EQ(paginasTexto, 3u);
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    const std::string pdf = Le(arquivo);
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    size_t paginas = 0;
    for (size_t p = pdf.find("/Type /Page"); p != std::string::npos; p = pdf.find("/Type /Page", p + 1))
        if (pdf.compare(p, 12, "/Type /Pages") != 0) ++paginas;
    EXPECT_EQ(paginas, paginasTexto);
}

// What a PDF reader shows is the text's characters as they were given:
// brackets and backslashes, the accents and signs of Windows-1252, and the
// document's title.
TEST_F(MontaRelatorioTeste, PdfMostraOsCaracteresComoForamDados) {
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "c.pdf";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "Relat\xF3rio (caixa)", 0), S_OK);
    const std::vector<std::string> linhas = {
        "Pagamentos: (1\xBA - Forma 1) (2\xAA) \\ fim)",
        "A\xE7\xE3o \xC9 \x80 5,00 \x96 \x93x\x94 \xFC\xF1",
        "((( ))) \\\\",
    };
    for (const std::string& l : linhas) r.AdicionaLinha(l);
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    std::vector<SFolhaPdf> folhas;
    std::string erro;
    ASSERT_TRUE(LeFolhasPdf(arquivo, &folhas, &erro)) << erro;
    ASSERT_EQ(folhas.size(), 1u);
    std::set<std::string> lidas;
    for (const SLinhaPdf& l : folhas[0].linhas) lidas.insert(l.Texto());
    for (const std::string& l : linhas) EXPECT_EQ(lidas.count(l), 1u) << l;
    const std::string info = arquivo + ".info";
    ASSERT_EQ(std::system(("pdfinfo -enc UTF-8 '" + arquivo + "' > '" + info + "'").c_str()), 0);
    EXPECT_NE(Le(info).find("Title:           Relat\xC3\xB3rio (caixa)\n"), std::string::npos) << Le(info);
}

// The PDF's font is embedded in part, and holds the outline of every
// Windows-1252 character that has one: each character alone, rendered by
// poppler, leaves ink inside its box (a glyph cut away renders blank).
TEST_F(MontaRelatorioTeste, PdfComFonteEmbutidaQueDesenhaCadaCaractere) {
    std::vector<unsigned char> caracteres;
    for (int c = 0x21; c <= 0xFF; ++c) {
        // No glyph ink: DEL, the codes Windows-1252 leaves undefined, the
        // no-break space and the soft hyphen.
        if (c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D || c == 0xA0 || c == 0xAD)
            continue;
        caracteres.push_back(static_cast<unsigned char>(c));
    }
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "f.pdf";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
    std::string linha;
    for (size_t i = 0; i < caracteres.size(); ++i) {
        linha += static_cast<char>(caracteres[i]);
        linha += "  ";
        if (i % 16 == 15 || i + 1 == caracteres.size()) {
            r.AdicionaLinha(linha);
            linha.clear();
        }
    }
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    std::vector<SPaginaPdf> paginas;
    std::vector<SPalavraPdf> palavras;
    std::string erro;
    ASSERT_TRUE(LePdf(arquivo, &paginas, &palavras, &erro)) << erro;
    ASSERT_EQ(paginas.size(), 1u);
    // The body's words come after the heading's (company, page, report, rule).
    ASSERT_GE(palavras.size(), caracteres.size());
    const std::vector<SPalavraPdf> corpo(palavras.end() - static_cast<std::ptrdiff_t>(caracteres.size()), palavras.end());

    const std::string fontes = arquivo + ".fontes";
    ASSERT_EQ(std::system(("pdffonts '" + arquivo + "' > '" + fontes + "' 2>&1").c_str()), 0);
    const std::vector<std::string> linhasFontes = [&] {
        std::vector<std::string> v;
        std::istringstream e(Le(fontes));
        for (std::string l; std::getline(e, l);) v.push_back(l);
        return v;
    }();
    ASSERT_EQ(linhasFontes.size(), 3u) << Le(fontes);   // two heading lines, one font
    EXPECT_EQ(linhasFontes[2].rfind("FELVOR+", 0), 0u) << linhasFontes[2];
    EXPECT_NE(linhasFontes[2].find(" TrueType "), std::string::npos) << linhasFontes[2];
    EXPECT_NE(linhasFontes[2].find(" yes yes "), std::string::npos) << linhasFontes[2];   // embedded, a subset

    // Rendered in grey at 144 dots an inch (2 dots a point), poppler saying nothing.
    const std::string imagem = m_saida + "f";
    const std::string avisos = m_saida + "f.avisos";
    ASSERT_EQ(std::system(("pdftoppm -gray -r 144 '" + arquivo + "' '" + imagem + "' 2> '" + avisos + "'").c_str()), 0);
    EXPECT_EQ(Le(avisos), "");
    const std::string pgm = Le(imagem + "-1.pgm");
    std::istringstream cabeca(pgm);
    std::string magico;
    int largura = 0, altura = 0, maximo = 0;
    cabeca >> magico >> largura >> altura >> maximo;
    ASSERT_EQ(magico, "P5");
    const size_t inicio = static_cast<size_t>(cabeca.tellg()) + 1;
    ASSERT_EQ(pgm.size(), inicio + static_cast<size_t>(largura) * static_cast<size_t>(altura));
    for (size_t i = 0; i < caracteres.size(); ++i) {
        const SPalavraPdf& p = corpo[i];
        int escuros = 0;
        for (int y = std::max(0, int(p.yMin * 2)); y < std::min(altura, int(std::ceil(p.yMax * 2))); ++y)
            for (int x = std::max(0, int(p.xMin * 2)); x < std::min(largura, int(std::ceil(p.xMax * 2))); ++x)
                escuros += static_cast<unsigned char>(pgm[inicio + static_cast<size_t>(y) * largura + x]) < 128;
        EXPECT_GT(escuros, 0) << "0x" << std::hex << int(caracteres[i]);
    }
}

// Control bytes in a line (a tab in a customer's name) are shown in the PDF
// as the text form has them: each holds its character's place, blank, so
// every word stays at the column it has in the text.
TEST_F(MontaRelatorioTeste, PdfMostraBytesDeControleComoOTexto) {
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "k.pdf";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
    const std::string nomes[] = {"Ana\tMaria", std::string("Bia\x01\x1F") + "Cruz", "\x1B" "Caio"};
    for (size_t i = 0; i < std::size(nomes); ++i) {
        r.InicializaLinha();
        if (i == 0) {
            r.AdicionaDetalhe(1, kRelTipoTexto, 20, 0, "", true);
            r.AdicionaDetalhe(2, kRelTipoValor, 10, 0, "", true);
        }
        r.Adiciona(nomes[i], 20);
        r.Adiciona(std::to_string(i + 1) + ",00", 10);
        r.FinalizaLinha();
    }
    r.AdicionaLinha(std::string("Total:\x05") + "6,00\x1F" + "fim");
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    // The text form's lines holding a control byte, and each word's column there.
    std::vector<std::map<size_t, std::string>> esperadas;
    for (std::string l : Linhas(r.Conteudo(CMontaRelatorio::Formato::texto))) {
        if (std::none_of(l.begin(), l.end(), [](char c) { return c > 0 && c < 32; })) continue;
        for (char& c : l)
            if (c > 0 && c < 32) c = ' ';
        std::map<size_t, std::string> palavras;
        for (size_t a = l.find_first_not_of(' '); a != std::string::npos; a = l.find_first_not_of(' ', a)) {
            const size_t b = std::min(l.find(' ', a), l.size());
            palavras[a] = l.substr(a, b - a);
            a = b;
        }
        esperadas.push_back(palavras);
    }
    ASSERT_EQ(esperadas.size(), 4u);
    std::vector<SFolhaPdf> folhas;
    std::string erro;
    ASSERT_TRUE(LeFolhasPdf(arquivo, &folhas, &erro)) << erro;
    ASSERT_EQ(folhas.size(), 1u);
    const std::vector<SLinhaPdf>& linhas = folhas[0].linhas;
    ASSERT_FALSE(linhas.empty());
    const double margem = linhas[0].textos[0].esquerda;
    double coluna = 0;   // a character's width, as the heading's rule shows it
    for (const SLinhaPdf& l : linhas)
        if (l.textos.size() == 1 && l.textos[0].texto.find_first_not_of('-') == std::string::npos)
            coluna = l.textos[0].largura / static_cast<double>(l.textos[0].texto.size());
    ASSERT_GT(coluna, 0);
    std::vector<std::map<size_t, std::string>> lidas;
    for (const SLinhaPdf& l : linhas) {
        std::map<size_t, std::string> palavras;
        for (const STextoPdf& t : l.textos) palavras[std::lround((t.esquerda - margem) / coluna)] = t.texto;
        for (const auto& e : esperadas)
            if (palavras == e) lidas.push_back(palavras);
    }
    EXPECT_EQ(lidas, esperadas);
}

// DEL (127) is a control byte too: in the PDF it is a blank in its place,
// not the bullet a reader draws for a code with no character, so each word
// reads as in the text form.
TEST_F(MontaRelatorioTeste, PdfMostraDelComoBranco) {
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "del.pdf";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
    const std::string linhas[] = {"Ana\x7FMaria 5,00", "\x7F" "Caio\x7F\x7F" "fim\x7F", "Total:\x7F\x01" "6,00"};
    for (const std::string& l : linhas) r.AdicionaLinha(l);
    ASSERT_EQ(r.GeraRelatorio(), S_OK);
    std::vector<SPaginaPdf> paginas;
    std::vector<SPalavraPdf> palavras;
    std::string erro;
    ASSERT_TRUE(LePdf(arquivo, &paginas, &palavras, &erro)) << erro;
    std::multiset<std::string> lidas;
    for (const SPalavraPdf& p : palavras) lidas.insert(p.texto);
    for (const char* palavra : {"Ana", "Maria", "5,00", "Caio", "fim", "Total:", "6,00"})
        EXPECT_EQ(lidas.count(palavra), 1u) << palavra;
    for (const std::string& p : lidas) EXPECT_EQ(p.find("\xE2\x80\xA2"), std::string::npos) << p;
}

// A report 1,400 characters wide (28 columns of 49), as a PDF reader shows
// it: text of at least 7 points, every word inside its page, the columns
// continued on the following pages with each row's heading repeated, no
// word lost or cut.
TEST_F(MontaRelatorioTeste, PdfLargoLegivelComColunasContinuadas) {
    fs::remove(m_relatorios + "TSCampos.txt");
    std::string catalogo = "# teste\r\nTeste;1;Linha\r\n";
    constexpr int kColunas = 28, kLinhas = 80;
    for (int c = 0; c < kColunas; ++c) catalogo += "Teste;" + std::to_string(c + 2) + ";C" + std::to_string(c) + "\r\n";
    Escreve(m_relatorios + "TSCampos.txt", catalogo);
    CMontaRelatorio r;
    const std::string arquivo = m_saida + "largo.pdf";
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
    r.SetCabecalhoPeriodo(MontaDMA(1, 12, 2026), MontaDMA(14, 12, 2026), 1);
    std::set<std::string> esperadas;
    for (int i = 0; i < kLinhas; ++i) {
        r.InicializaLinha();
        if (i == 0) {
            r.AdicionaDetalhe(1, kRelTipoTexto, 4, 0, "", true);
            for (int c = 0; c < kColunas; ++c) r.AdicionaDetalhe(c + 2, kRelTipoTexto, 49, 0, "", true);
        }
        char linha[16];
        std::snprintf(linha, sizeof linha, "L%03d", i);
        r.Adiciona(linha, 4);
        for (int c = 0; c < kColunas; ++c) {
            std::string celula;
            for (int k = 0; k < 4; ++k) {
                char palavra[16];
                std::snprintf(palavra, sizeof palavra, "%02dc%02dk%d", i, c, k);
                celula += std::string(palavra) + "    ";
                if (i % 20 == 0) esperadas.insert(palavra);
            }
            r.Adiciona(celula, 49);
        }
        r.FinalizaLinha();
    }
    const size_t paginasTexto = r.Paginas().size();
    ASSERT_EQ(r.GeraRelatorio(), S_OK);

    std::vector<SPaginaPdf> paginas;
    std::vector<SPalavraPdf> palavras;
    std::string erro;
    ASSERT_TRUE(LePdf(arquivo, &paginas, &palavras, &erro)) << erro;
    EXPECT_GT(paginas.size(), paginasTexto);
    std::map<std::string, size_t> vezes;
    for (const SPalavraPdf& p : palavras) {
        const SPaginaPdf& folha = paginas[p.pagina];
        EXPECT_GE(p.yMax - p.yMin, kPontosMinimoPdf) << p.texto;
        EXPECT_GE(p.xMin, 0) << p.texto;
        EXPECT_LE(p.xMax, folha.largura) << p.texto;
        EXPECT_LE(p.yMax, folha.altura) << p.texto;
        ++vezes[p.texto];
    }
    for (const std::string& e : esperadas) EXPECT_EQ(vezes[e], 1u) << e;
    // Each row's heading on every page its row continues on.
    EXPECT_GE(vezes["L000"], 3u);
    EXPECT_EQ(vezes["L000"], vezes["L079"]);
}

// A report as wide as ten sheets (a short key column and 28 columns of 49)
// whose rows fill only some columns: a sheet that no row reaches (only the
// headings and the key column) is not printed; a page with nothing but a
// text line (an empty day's "Total 0,00") takes one sheet, not ten.
TEST_F(MontaRelatorioTeste, PdfLargoSemFolhaSoDeTitulos) {
    fs::remove(m_relatorios + "TSCampos.txt");
    std::string catalogo = "# teste\r\nTeste;1;Linha\r\n";
    constexpr int kColunas = 28;
    for (int c = 0; c < kColunas; ++c) catalogo += "Teste;" + std::to_string(c + 2) + ";C" + std::to_string(c) + "\r\n";
    Escreve(m_relatorios + "TSCampos.txt", catalogo);
    struct Caso {
        std::vector<int> preenchidas;   // the columns the row fills (none: no row)
        size_t folhas;   // 0: as many as the line takes
    };
    const Caso casos[] = {{{}, 1}, {{0}, 1}, {{27}, 2}, {{0, 1, 2, 3, 27}, 3}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::PrintToString(c.preenchidas));
        CMontaRelatorio r;
        const std::string arquivo = m_saida + "vazio.pdf";
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
        r.SetCabecalhoPeriodo(MontaDMA(1, 12, 2026), MontaDMA(1, 12, 2026), 1);
        r.InicializaLinha();
        r.AdicionaDetalhe(1, kRelTipoTexto, 4, 0, "", true);
        for (int k = 0; k < kColunas; ++k) r.AdicionaDetalhe(k + 2, kRelTipoTexto, 49, 0, "", true);
        r.Adiciona(c.preenchidas.empty() ? "" : "L000", 4);
        for (int k = 0; k < kColunas; ++k) {
            const bool cheia = std::find(c.preenchidas.begin(), c.preenchidas.end(), k) != c.preenchidas.end();
            r.Adiciona(cheia ? "v" + std::to_string(k) : "", 49);
        }
        r.FinalizaLinha();
        r.AdicionaLinha("Total 0,00");
        ASSERT_EQ(r.GeraRelatorio(), S_OK);
        std::vector<SPaginaPdf> paginas;
        std::vector<SPalavraPdf> palavras;
        std::string erro;
        ASSERT_TRUE(LePdf(arquivo, &paginas, &palavras, &erro)) << erro;
        EXPECT_EQ(paginas.size(), c.folhas);
        std::set<std::string> vistas;
        for (const SPalavraPdf& p : palavras) vistas.insert(p.texto);
        for (int k : c.preenchidas) EXPECT_EQ(vistas.count("v" + std::to_string(k)), 1u) << k;
        EXPECT_EQ(vistas.count("0,00"), 1u);
    }
}

TEST_F(MontaRelatorioTeste, PdfDesenhadoEmOutraThread) {
    // A server builds its reports on the threads that serve its clients.
    const std::string arquivo = m_saida + "t.pdf";
    HRESULT hr = E_FAIL;
    std::thread t([&] {
        CMontaRelatorio r;
        hr = r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0);
        if (FAILED(hr)) return;
        Preenche(r);
        hr = r.GeraRelatorio();
    });
    t.join();
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(Le(arquivo).substr(0, 5), "%PDF-");
}

TEST_F(MontaRelatorioTeste, FalhaDeGravacaoDeixaOArquivoAntigo) {
  for (const char* nome : {"r.txt", "r.csv"}) {
    SCOPED_TRACE(nome);
    const std::string arquivo = m_saida + nome;
    Escreve(arquivo, "VELHO");
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(m_saida)) nomes.insert(e.path().filename().string());
    CMontaRelatorio r;
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
    Preenche(r);
    // The write itself fails (a file-size limit below the report's size):
    // the old file stays and no temporary is left.
    {
        CFalhaDeGravacao falha;
        ASSERT_TRUE(falha.Ativa());
        EXPECT_TRUE(FAILED(r.GeraRelatorio()));
    }
    EXPECT_EQ(Le(arquivo), "VELHO");
    std::set<std::string> depois;
    for (const auto& e : fs::directory_iterator(m_saida)) depois.insert(e.path().filename().string());
    EXPECT_EQ(depois, nomes);
    // Links planted under the names a temporary could take are not followed.
    Escreve(m_saida + "alvo", "ALVO");
    fs::create_symlink(m_saida + "alvo", arquivo + ".tmp");
    ASSERT_EQ(::link((m_saida + "alvo").c_str(), (arquivo + ".novo").c_str()), 0);
    EXPECT_EQ(r.GeraRelatorio(), S_OK);
    EXPECT_EQ(Le(m_saida + "alvo"), "ALVO");
    EXPECT_NE(Le(arquivo), "VELHO");
    EXPECT_TRUE(fs::is_symlink(arquivo + ".tmp"));
    fs::remove(arquivo + ".tmp");
    fs::remove(arquivo + ".novo");
    fs::remove(m_saida + "alvo");
  }
}

// Files of the installation's temporary folder this process holds open.
size_t TemporariosAbertos() { return DescritoresAbertos(ZtPath("tmp/")); }

// 64-bit FNV-1a of the bytes: the documents below are compared by digest.
uint64_t Resumo(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// A long report that passes every layout rule: columns declared again later,
// cells past the declared ones, widths 0 and negative, texts longer than their
// column and with trailing blanks, text lines with control bytes (254 alone,
// 254 with text, 250, 253), blank lines, page breaks at and off the page end,
// subordinate lines, final-page lines, a legal name wider than the page.
// Without `redeclara` the columns are declared by the first lines only.
void PreencheLongo(CMontaRelatorio& r, int linhas, bool redeclara = true) {
    r.SetCabecalhoPeriodo(MontaDMA(1, 3, 2026), MontaDMA(31, 3, 2026), 0);
    r.SetCabecalhoAdicional("Filtro: todos");
    r.SetCabecalhoAdicional(std::string(1, '\xFD') + "Segunda linha");
    uint32_t semente = 12345;
    auto sorteio = [&](uint32_t n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 16) % n;
    };
    const std::string palavras[] = {"Ana", "Bruno; \"o Grande\"", "Célia", "", "  ", "x",
                                    "Texto de uma descrição bem mais longa que a coluna que a recebe",
                                    "fim com brancos   ", "1.234,56", "-7,00"};
    bool principalDeclarada = false, subordinadaDeclarada = false;
    for (int i = 0; i < linhas; ++i) {
        const uint32_t tipo = sorteio(20);
        if (tipo < 10) {
            r.InicializaLinha();
            const bool declara = redeclara ? i == 0 || sorteio(400) == 0 : !principalDeclarada;
            principalDeclarada = true;
            const int n = 3 + static_cast<int>(sorteio(4));
            for (int k = 0; k < n; ++k) {
                const int32_t largura = static_cast<int32_t>(sorteio(25)) - 2;
                if (declara && k < 3)
                    r.AdicionaDetalhe(1 + k, k == 0 ? kRelTipoTexto : static_cast<int32_t>(32 + sorteio(3)),
                                      static_cast<int32_t>(4 + sorteio(30)), 0, k == 2 ? "Quantidade" : "", true);
                r.Adiciona(palavras[sorteio(10)], largura);
            }
            if (sorteio(3) != 0) r.FinalizaLinha();   // an open line is closed by the next one
        } else if (tipo < 14) {
            r.InicializaLinhaSubordinada();
            const bool declara = redeclara ? i < 40 || sorteio(300) == 0 : !subordinadaDeclarada;
            subordinadaDeclarada = true;
            const int n = 1 + static_cast<int>(sorteio(3));
            for (int k = 0; k < n; ++k) {
                if (declara && k < 2)
                    r.AdicionaDetalheSubordinada(1 + k, k == 0 ? kRelTipoValor : kRelTipoTexto,
                                                 static_cast<int32_t>(sorteio(15)), 0, true);
                r.AdicionaSubordinada(palavras[sorteio(10)], static_cast<int32_t>(sorteio(12)));
            }
            r.FinalizaLinhaSubordinada();
        } else {
            static const char* prefixos[] = {"", "\xFE", "\xFA", "\xFD", "\xFD\xFA", "\xFD\xFE\xFA", ""};
            const uint32_t p = sorteio(7);
            std::string t = prefixos[p];
            if (p == 1 && sorteio(2) == 0)
                ;   // 254 alone: a page break that prints nothing
            else if (sorteio(5) != 0)
                t += "Linha de texto " + std::to_string(i) + std::string(sorteio(3), ' ');
            r.AdicionaLinha(t);
        }
    }
    r.FinalizaLinha();
    r.AdicionaLinhaPaginaFinal(std::string(1, '\xFA') + "Fim");
    r.AdicionaLinhaPaginaFinal(std::string(1, '\xFE'));
    r.AdicionaLinhaPaginaFinal("Última");
}

// The layout's bytes, fixed: text, CSV and the pages of a long report, and of
// one without lines, stay byte for byte what they were.
TEST_F(MontaRelatorioTeste, DocumentoLongoByteAByte) {
    struct Caso {
        const char* nome;
        std::string razao;
        int linhas;
        uint64_t texto, csv, paginas;
        size_t tamanhoTexto, tamanhoCsv, nPaginas;
        // Columns declared again along the report; whether the text is then
        // written as its lines close (past a megabyte of lines, on the same
        // columns and widths to the end).
        bool redeclara = true, corrente = false;
    } casos[] = {
        {"longo", "Empresa Teste Ltda", 3000, 13920917083036392577ull, 13932211275007223462ull,
         9878636813037789951ull, 167474, 130022, 247},
        {"razão mais larga que a página", std::string(150, 'R'), 300, 6090808420143923793ull, 13126527289521824014ull,
         18065855195216956296ull, 13257, 12414, 27},
        {"sem linhas", "Empresa", 0, 8496484228620387255ull, 13324214080986034523ull, 3065620662153112013ull, 530,
         40, 2},
        {"longuíssimo", "Empresa Teste Ltda", 40000, 12372759610634393305ull, 11664545587281985056ull,
         3233847826930246738ull, 3356960, 1737732, 3335, false, true},
    };
    // Lines held in memory, lines gone to the temporary file in blocks of a
    // few dozen bytes (most lines alone in a block or wider than one), and
    // in blocks of 64 KB (only the longest report holds more than 512 KB).
    constexpr size_t kBlocosDiretos = size_t(512) << 10;
    for (const size_t memoria : {CMontaRelatorio::kMemoriaLinhas, size_t(512), kBlocosDiretos})
    for (const Caso& c : casos) {
        if (memoria == kBlocosDiretos && c.linhas < 40000) continue;
        SCOPED_TRACE(std::string(c.nome) + " " + std::to_string(memoria));
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, c.razao, "TS", "Teste", m_saida + "l.txt", "Relatório Longo", 0), S_OK);
        r.SetMemoriaLinhas(memoria);
        PreencheLongo(r, c.linhas, c.redeclara);
        EXPECT_EQ(TemporariosAbertos(), memoria < CMontaRelatorio::kMemoriaLinhas && c.linhas > 0 ? 1u : 0u);
        const std::string texto = r.Conteudo(CMontaRelatorio::Formato::texto);
        const std::string csv = r.Conteudo(CMontaRelatorio::Formato::csv);
        std::string paginas;
        const auto p = r.Paginas();
        for (const auto& pagina : p) {
            paginas += "<P>";
            for (const std::string& l : pagina) paginas += l + "\n";
        }
        EXPECT_EQ(Resumo(texto), c.texto);
        EXPECT_EQ(Resumo(csv), c.csv);
        EXPECT_EQ(Resumo(paginas), c.paginas);
        EXPECT_EQ(texto.size(), c.tamanhoTexto);
        EXPECT_EQ(csv.size(), c.tamanhoCsv);
        EXPECT_EQ(p.size(), c.nPaginas);
        // What GeraRelatorio writes is that text, and as a CSV that CSV
        // (written as its lines closed). A text written as its lines closed
        // is the temporary beside the file, renamed over it.
        const std::set<std::string> temporarios = Arquivos(m_saida);
        ASSERT_LE(temporarios.size(), 1u);
        EXPECT_EQ(temporarios.size(), c.corrente ? 1u : 0u);
        struct stat escrito {};
        if (!temporarios.empty()) {
            ASSERT_EQ(::stat(temporarios.begin()->c_str(), &escrito), 0);
        }
        ASSERT_EQ(r.GeraRelatorio(), S_OK);
        EXPECT_EQ(Le(m_saida + "l.txt"), texto);
        struct stat gerado {};
        ASSERT_EQ(::stat((m_saida + "l.txt").c_str(), &gerado), 0);
        if (c.corrente) {
            EXPECT_EQ(gerado.st_ino, escrito.st_ino);
        }
        fs::remove(m_saida + "l.txt");
        {
            CMontaRelatorio rc;
            ASSERT_EQ(rc.Inicializa("EMP", 1, 1, c.razao, "TS", "Teste", m_saida + "l.csv", "Relatório Longo", 0),
                      S_OK);
            rc.SetMemoriaLinhas(memoria);
            PreencheLongo(rc, c.linhas, c.redeclara);
            ASSERT_EQ(rc.GeraRelatorio(), S_OK);
            EXPECT_EQ(Le(m_saida + "l.csv"), csv);
            fs::remove(m_saida + "l.csv");
        }
        // The temporary file leaves no name behind and goes with the report.
        EXPECT_TRUE(!fs::exists(m_root.path() + "tmp/") || fs::is_empty(m_root.path() + "tmp/"));
        r.Finaliza();
        EXPECT_EQ(TemporariosAbertos(), 0u);
    }
}

// A reports folder on a file system that takes no direct writes (tmpfs)
// gets the same documents, written the ordinary way: a long text written
// as its lines close, one written after its last line, and a CSV.
TEST_F(MontaRelatorioTeste, PastaSemEscritaDiretaRecebeOsMesmosBytes) {
    struct statfs sf {};
    constexpr long kTmpfs = 0x01021994;
    if (::statfs("/dev/shm", &sf) != 0 || sf.f_type != kTmpfs) GTEST_SKIP() << "no tmpfs at /dev/shm";
    const std::string pasta = "/dev/shm/zt-rel-" + std::to_string(::getpid());
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "Pasta", pasta);
    const struct {
        const char* nome;
        bool redeclara;
        CMontaRelatorio::Formato formato;
    } casos[] = {{"l.txt", false, CMontaRelatorio::Formato::texto},
                 {"l.txt", true, CMontaRelatorio::Formato::texto},
                 {"l.csv", true, CMontaRelatorio::Formato::csv}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + (c.redeclara ? " redeclarado" : ""));
        CMontaRelatorio r;
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", c.nome, "Relatório Longo", 0), S_OK);
        PreencheLongo(r, 40000, c.redeclara);
        const std::string esperado = r.Conteudo(c.formato);
        ASSERT_GT(esperado.size(), size_t(1) << 20);
        ASSERT_EQ(r.GeraRelatorio(), S_OK);
        EXPECT_EQ(Le(pasta + "/EMP/" + c.nome), esperado);
    }
    fs::remove_all(pasta);
}

// Past the memory bound the lines go to the temporary file: a report of
// 12 MB of lines holds one open; the CSV gives them all back in order. A
// second, shorter report of the same process, whose store takes the memory
// the first one left, gives its own lines only.
TEST_F(MontaRelatorioTeste, LinhasAlemDoLimiteVaoAoTemporario) {
    const struct {
        int linhas;
        char recheio;
    } relatorios[] = {{12000, 'x'}, {9000, 'y'}};
    for (const auto& c : relatorios) {
        SCOPED_TRACE(c.linhas);
        CMontaRelatorio r;
        const std::string arquivo = m_saida + "grande.csv";
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "Grande", 0), S_OK);
        const std::string recheio(1000, c.recheio);
        for (int i = 0; i < c.linhas; ++i) {
            r.InicializaLinha();
            if (i == 0) r.AdicionaDetalhe(1, kRelTipoTexto, 8, 0, "", true);
            r.Adiciona(std::to_string(i), 8);
            r.Adiciona(recheio, 10);
            r.FinalizaLinha();
        }
        EXPECT_EQ(TemporariosAbertos(), 1u);
        ASSERT_EQ(r.GeraRelatorio(), S_OK);
        const auto linhas = LeCsv(Le(arquivo));
        ASSERT_EQ(linhas.size(), c.linhas + 1u);
        for (int i = 0; i < c.linhas; i += 997) {
            ASSERT_EQ(linhas[i + 1u].size(), 3u);
            EXPECT_EQ(linhas[i + 1u][1], std::to_string(i));
            EXPECT_EQ(linhas[i + 1u][2], recheio);
        }
        EXPECT_EQ(linhas.back()[1], std::to_string(c.linhas - 1));
        r.Finaliza();
        EXPECT_EQ(TemporariosAbertos(), 0u);
    }
}

// Lines that cannot go to the temporary file fail the report, which leaves
// the old file as it was.
TEST_F(MontaRelatorioTeste, SemPastaTemporariaORelatorioFalha) {
    Escreve(m_root.path() + "tmp", "um arquivo no lugar da pasta");
    Escreve(m_saida + "l.txt", "VELHO");
    CMontaRelatorio r;
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "l.txt", "Relatório Longo", 0), S_OK);
    r.SetMemoriaLinhas(512);
    PreencheLongo(r, 300);
    EXPECT_TRUE(FAILED(r.GeraRelatorio()));
    EXPECT_EQ(Le(m_saida + "l.txt"), "VELHO");
    EXPECT_EQ(Temporarios(m_saida + "l.txt"), std::vector<std::string>{});
}

// Runs zt_felvor_gera (`linhas` lines) under the kill shim (holding `memoria`
// bytes of lines when given); its wait status.
int GeraComMorte(const std::string& arquivo, const char* operacao, int n, const char* memoria = nullptr,
                 const char* linhas = "300") {
    const pid_t pid = fork();
    if (pid == 0) {
        if (memoria) setenv("ZT_GERA_MEMORIA_LINHAS", memoria, 1);
        if (operacao) {
            const std::string shim = ZtBinDir() + "libzt_shim_morte.so";
            setenv("LD_PRELOAD", shim.c_str(), 1);
            setenv("ZT_SHIM_MORTE_OPERACAO", operacao, 1);
            setenv("ZT_SHIM_MORTE_N", std::to_string(n).c_str(), 1);
            setenv("ZT_SHIM_MORTE_BYTES", "7", 1);
        }
        const std::string programa = ZtBinDir() + "zt_felvor_gera";
        execl(programa.c_str(), programa.c_str(), arquivo.c_str(), linhas, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A CSV, a short text, and a text long enough (some 2 MB of lines) to be
// written while its lines are made.
TEST_F(MontaRelatorioTeste, QuedaAntesOuDepoisDaTrocaDeixaOAntigoOuONovoInteiro) {
  const struct {
    const char* nome;
    const char* linhas;
  } relatorios[] = {{"r.txt", "300"}, {"r.csv", "300"}, {"longo.txt", "150000"}};
  for (const auto& [nome, linhas] : relatorios) {
    SCOPED_TRACE(nome);
    const std::string arquivo = m_saida + nome;
    ASSERT_EQ(GeraComMorte(arquivo, nullptr, 0, nullptr, linhas), 0);
    const std::string completo = Le(arquivo);
    ASSERT_GT(completo.size(), 1000u);
    enum class Resta { antigo, novo };
    struct Caso {
        const char* operacao;
        int n;
        Resta resta;
    } casos[] = {
        {"write", 1, Resta::antigo},    // the first bytes of the temporary file
        {"write", 2, Resta::antigo},    // the next ones (the long text's, as its lines are made)
        {"fsync", 1, Resta::antigo},    // the temporary file is whole, not yet renamed
        {"rename", 1, Resta::antigo},
        {"fsync", 2, Resta::novo},      // the folder, after the rename
    };
    for (bool comAntigo : {true, false}) {
        for (const Caso& c : casos) {
            // The short reports are written in one go.
            if (c.n == 2 && std::string(c.operacao) == "write" && std::string(linhas) == "300") continue;
            SCOPED_TRACE(std::string(c.operacao) + " " + std::to_string(c.n) + (comAntigo ? " com antigo" : ""));
            fs::remove(arquivo);
            if (comAntigo) Escreve(arquivo, "VELHO");
            const int status = GeraComMorte(arquivo, c.operacao, c.n, nullptr, linhas);
            ASSERT_TRUE(WIFSIGNALED(status));
            // Killed before the rename, it leaves its temporary (the one
            // before it was removed by this report when it started).
            const std::vector<std::string> deixados = Temporarios(arquivo);
            EXPECT_EQ(deixados.size(), c.resta == Resta::antigo ? 1u : 0u);
            // Killed in a write, the temporary holds the document's start
            // up to 7 bytes into that write: a file torn in the middle of a
            // block, as the next report finds it.
            if (std::string(c.operacao) == "write" && deixados.size() == 1) {
                const std::string parcial = Le(m_saida + deixados[0]);
                EXPECT_EQ(parcial, completo.substr(0, parcial.size()));
                if (c.n == 1)
                    EXPECT_EQ(parcial.size(), 7u);
                else
                    EXPECT_GT(parcial.size(), 7u);
            }
            if (c.resta == Resta::novo)
                EXPECT_EQ(Le(arquivo), completo);
            else if (comAntigo)
                EXPECT_EQ(Le(arquivo), "VELHO");
            else
                EXPECT_FALSE(fs::exists(arquivo));
        }
    }
    // The next report, in a fresh process, removes what a killed one left.
    ASSERT_TRUE(WIFSIGNALED(GeraComMorte(arquivo, "fsync", 1, nullptr, linhas)));
    ASSERT_EQ(Temporarios(arquivo).size(), 1u);
    ASSERT_EQ(GeraComMorte(arquivo, nullptr, 0, nullptr, linhas), 0);
    EXPECT_EQ(Le(arquivo), completo);
    EXPECT_EQ(Temporarios(arquivo), std::vector<std::string>{});
  }
}

// A finished report is never taken for a killed one's temporary by the next
// report in its folder, whatever name the client gave it: each report the
// builder writes (a fresh process each) is still there, whole, after
// another report was made beside it.
TEST_F(MontaRelatorioTeste, OProximoRelatorioNaoApagaUmRelatorioPronto) {
    const struct {
        const char* nome;
        bool aceito;
    } casos[] = {
        {".caixa.txt", true},
        {".caixa.agosto", false},
        {".r.txt.a1B2c3", false},
        {"r.txt.a1B2c3", true},
    };
    ASSERT_EQ(GeraComMorte(m_saida + "base.txt", nullptr, 0), 0);
    const std::string completo = Le(m_saida + "base.txt");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string arquivo = m_saida + c.nome;
        const int status = GeraComMorte(arquivo, nullptr, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status) == 0, c.aceito);
        ASSERT_EQ(GeraComMorte(m_saida + "outro.txt", nullptr, 0), 0);
        // Written, it stays; refused, nothing was written.
        EXPECT_EQ(fs::exists(arquivo), WEXITSTATUS(status) == 0);
        if (fs::exists(arquivo)) {
            EXPECT_EQ(Le(arquivo).size(), completo.size());
        }
    }
}

// Killed while its lines go to the temporary file (the first write, and one
// further on): nothing is left in the temporary folder, the old report stays,
// and the next report is whole.
TEST_F(MontaRelatorioTeste, QuedaAoGuardarLinhasNaoDeixaNadaNaPastaTemporaria) {
    const std::string arquivo = m_saida + "r.txt";
    ASSERT_EQ(GeraComMorte(arquivo, nullptr, 0), 0);
    const std::string completo = Le(arquivo);
    for (int n : {1, 5}) {
        SCOPED_TRACE(n);
        Escreve(arquivo, "VELHO");
        ASSERT_TRUE(WIFSIGNALED(GeraComMorte(arquivo, "write", n, "512")));
        EXPECT_EQ(Le(arquivo), "VELHO");
        EXPECT_EQ(Temporarios(arquivo), std::vector<std::string>{});
        ASSERT_TRUE(fs::is_directory(m_root.path() + "tmp/"));
        EXPECT_TRUE(fs::is_empty(m_root.path() + "tmp/"));
    }
    ASSERT_EQ(GeraComMorte(arquivo, nullptr, 0, "512"), 0);
    EXPECT_EQ(Le(arquivo), completo);
    EXPECT_TRUE(fs::is_empty(m_root.path() + "tmp/"));
}

// Two reports at once in one folder: the one that starts removes what a
// killed report left there (its hidden temporary, of any report's name),
// never the temporary of the report still being written, nor a hidden file
// of another form; both reports come out whole.
TEST_F(MontaRelatorioTeste, ORelatorioQueComecaNaoApagaOTemporarioDeOutroVivo) {
    const std::string abandonado = m_saida + ".velho.txt.a1B2c3";
    const std::string outros[] = {m_saida + ".oculto", m_saida + ".velho.txt.a1B2c", m_saida + ".velho.txt.a1B2c3.x"};
    Escreve(abandonado, "MEIO");
    for (const std::string& o : outros) Escreve(o, "FICA");
    // A link under a temporary's name is neither followed nor removed.
    Escreve(m_saida + "alvo", "ALVO");
    fs::create_symlink(m_saida + "alvo", m_saida + ".alvo.txt.zZ9yY8");
    CMontaRelatorio vivo;
    ASSERT_EQ(vivo.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "vivo.csv", "Vivo", 0), S_OK);
    EXPECT_FALSE(fs::exists(abandonado));
    // A CSV goes to its temporary from its first line.
    Escreve(abandonado, "MEIO");
    vivo.InicializaLinha();
    vivo.AdicionaDetalhe(1, kRelTipoTexto, 10, 0, "", true);
    vivo.Adiciona("um", 10);
    vivo.FinalizaLinha();
    const std::vector<std::string> doVivo = Temporarios(m_saida + "vivo.csv");
    ASSERT_EQ(doVivo.size(), 1u);

    CMontaRelatorio outro;
    ASSERT_EQ(outro.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", m_saida + "outro.txt", "Outro", 0), S_OK);
    EXPECT_FALSE(fs::exists(abandonado));
    EXPECT_EQ(Temporarios(m_saida + "vivo.csv"), doVivo);
    for (const std::string& o : outros) EXPECT_EQ(Le(o), "FICA") << o;
    EXPECT_TRUE(fs::is_symlink(m_saida + ".alvo.txt.zZ9yY8"));
    EXPECT_EQ(Le(m_saida + "alvo"), "ALVO");
    outro.InicializaLinha();
    outro.AdicionaDetalhe(1, kRelTipoTexto, 10, 0, "", true);
    outro.Adiciona("dois", 10);
    outro.FinalizaLinha();
    ASSERT_EQ(outro.GeraRelatorio(), S_OK);

    vivo.InicializaLinha();
    vivo.Adiciona("tres", 10);
    vivo.FinalizaLinha();
    ASSERT_EQ(vivo.GeraRelatorio(), S_OK);
    const std::vector<std::vector<std::string>> csv = LeCsv(Le(m_saida + "vivo.csv"));
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[1], (std::vector<std::string>{"P", "um"}));
    EXPECT_EQ(csv[2], (std::vector<std::string>{"P", "tres"}));
    EXPECT_NE(Le(m_saida + "outro.txt").find("dois"), std::string::npos);
    EXPECT_EQ(Temporarios(m_saida + "vivo.csv"), std::vector<std::string>{});
    EXPECT_EQ(Temporarios(m_saida + "outro.txt"), std::vector<std::string>{});
}

}  // namespace

// Lines a PDF writer meets at its edges, as a reader opens them: no line at
// all, one line of 20,000 characters, every byte but NUL, a NUL. Each PDF is
// sound to qpdf with its font embedded, and each body line of the text form
// comes back whole and in order: its pieces on the sheets it continues on,
// at the same height, joined (blanks aside). A byte that is no character in
// Windows-1252 (a control byte, DEL, the five codes it leaves undefined) is
// a blank, as the text form shows it; a reader draws no bullet for it. The
// no-break space reads as a blank, the soft hyphen as a hyphen.
TEST_F(MontaRelatorioTeste, PdfDeLinhasExtremasLidoInteiro) {
    std::string longa;
    for (int i = 0; longa.size() < 20000; ++i) {
        char palavra[16];
        std::snprintf(palavra, sizeof palavra, "w%05d ", i);
        longa += palavra;
    }
    longa.resize(20000);
    std::string todos;
    for (int c = 1; c <= 0xFF; ++c) {
        todos += static_cast<char>(c);
        if (c % 8 == 0) todos += ' ';
    }
    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;
        size_t folhas;   // 0: as many as the line takes
    };
    const Caso casos[] = {
        {"nenhuma", {}, 1},
        {"longa", {longa}, 0},
        {"todos", {todos, "fim"}, 3},
        {"nul", {std::string("antes\0depois", 12), "fim"}, 1},
    };
    const auto comoLido = [](std::string l) {
        std::string s;
        for (const char k : l) {
            const unsigned char u = static_cast<unsigned char>(k);
            if (u <= 32 || u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D || u == 0xA0)
                continue;
            s += u == 0xAD ? '-' : k;
        }
        return s;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CMontaRelatorio r;
        const std::string arquivo = m_saida + c.nome + ".pdf";
        ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", arquivo, "R", 0), S_OK);
        for (const std::string& l : c.linhas) r.AdicionaLinha(l);
        // The text form's body: its lines after the heading's rule.
        std::vector<std::string> esperadas;
        bool corpo = false;
        for (const std::string& l : Linhas(r.Conteudo(CMontaRelatorio::Formato::texto))) {
            if (!corpo) {
                corpo = !l.empty() && l.find_first_not_of('-') == std::string::npos;
                continue;
            }
            if (const std::string v = comoLido(l); !v.empty()) esperadas.push_back(v);
        }
        ASSERT_TRUE(corpo);
        ASSERT_EQ(esperadas.size(), c.linhas.size());
        ASSERT_EQ(r.GeraRelatorio(), S_OK);
        std::vector<SFolhaPdf> folhas;
        std::string erro;
        ASSERT_TRUE(LeFolhasPdf(arquivo, &folhas, &erro)) << erro;
        if (c.folhas != 0) {
            EXPECT_EQ(folhas.size(), c.folhas);
        }
        // Each sheet's lines below its rule, by height, the sheets in order.
        std::map<long, std::string> porAltura;
        for (const SFolhaPdf& f : folhas) {
            bool abaixo = false;
            for (const SLinhaPdf& l : f.linhas) {
                const std::string t = l.Texto();
                if (!abaixo) {
                    abaixo = !t.empty() && t.find_first_not_of('-') == std::string::npos;
                    continue;
                }
                porAltura[std::lround(l.topo * 10)] += comoLido(t);
            }
        }
        std::vector<std::string> lidas;
        for (const auto& [altura, texto] : porAltura) lidas.push_back(texto);
        EXPECT_EQ(lidas, esperadas);
        const std::string fontes = arquivo + ".fontes";
        ASSERT_EQ(std::system(("pdffonts '" + arquivo + "' > '" + fontes + "' 2>&1").c_str()), 0);
        EXPECT_NE(Le(fontes).find(" yes yes "), std::string::npos) << Le(fontes);
    }
}

namespace {

// A text report `nome` of `linhas` lines of 80 characters, written for the
// client computer `cliente` (empty: the back office's own): its answer.
HRESULT RelatorioDe(const std::string& cliente, const std::string& nome, int linhas) {
    CZtComClienteDaThread doCliente(cliente);
    CMontaRelatorio r;
    HRESULT hr = r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", nome, "R", 0);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < linhas; ++i) r.AdicionaLinha(std::string(79, 'a' + i % 26));
    hr = r.GeraRelatorio();
    r.Finaliza();
    return hr;
}

constexpr HRESULT kDiscoCheio = static_cast<HRESULT>(0x80070070u);

}  // namespace

// One client computer's reports take at most its share (100 KB here): two
// of about 40 KB fit, the third is refused as it passes the share and
// leaves neither its file nor a temporary, and so is the next. Another
// client and the back office itself still write theirs; once one of the
// client's reports is removed, it writes again.
TEST_F(MontaRelatorioTeste, RelatoriosDeUmClienteFicamNaSuaParte) {
    GravaDWordRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "EspacoPorClienteKB", 100);
    EXPECT_EQ(RelatorioDe("caixa9", "a.txt", 500), S_OK);
    EXPECT_EQ(RelatorioDe("caixa9", "b.txt", 500), S_OK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RelatorioDe("caixa9", "c.txt", 500), kDiscoCheio);
    EXPECT_EQ(RelatorioDe("caixa9", "d.txt", 500), kDiscoCheio);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("do cliente caixa9 recusado"), std::string::npos) << log;
    EXPECT_NE(log.find("EspacoPorClienteKB"), std::string::npos) << log;
    for (const char* nome : {"c.txt", "d.txt"}) {
        EXPECT_FALSE(fs::exists(m_saida + nome)) << nome;
        EXPECT_EQ(Temporarios(m_saida + nome), std::vector<std::string>{}) << nome;
    }
    EXPECT_EQ(RelatorioDe("caixa1", "e.txt", 500), S_OK);
    EXPECT_EQ(RelatorioDe("", "f.txt", 500), S_OK);
    fs::remove(m_saida + "a.txt");
    EXPECT_EQ(RelatorioDe("caixa9", "c.txt", 500), S_OK);
    EXPECT_NE(Le(m_saida + "c.txt").find(std::string(79, 'a')), std::string::npos);
}

// Tills of one shop ask for reports under the same names. One that writes
// a large report under the name another till used before takes only its
// own share: the file replaced is no longer the other till's, and the
// other till still writes all its share holds.
TEST_F(MontaRelatorioTeste, RelatorioDeOutroClienteComOMesmoNomeNaoTomaAParte) {
    GravaDWordRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "EspacoPorClienteKB", 100);
    EXPECT_EQ(RelatorioDe("caixa1", "comum.txt", 50), S_OK);
    EXPECT_EQ(RelatorioDe("caixa9", "comum.txt", 1000), S_OK);
    EXPECT_EQ(RelatorioDe("caixa1", "e.txt", 500), S_OK);
    EXPECT_EQ(RelatorioDe("caixa1", "f.txt", 500), S_OK);
    // caixa9's share holds its large report still.
    EXPECT_EQ(RelatorioDe("caixa9", "g.txt", 500), kDiscoCheio);
    // A till's own report written again counts once, as it is now.
    EXPECT_EQ(RelatorioDe("caixa1", "e.txt", 100), S_OK);
    EXPECT_EQ(RelatorioDe("caixa1", "h.txt", 500), S_OK);
}

// The reports folder set to a name in a folder every account may write in:
// there another account can put a link to the installation's data folder
// (the company's reports would replace its data files), or move the
// folder away and put its own. Refused and named, nothing written, until
// the folder above is the account's alone.
TEST_F(MontaRelatorioTeste, PastaDeRelatoriosNumaPastaAbertaRecusada) {
    const std::string aberta = m_root.path() + "aberta/";
    fs::create_directories(aberta + "propria");
    ASSERT_EQ(chmod(aberta.c_str(), 0777), 0);
    fs::create_directory_symlink(m_root.path() + "dados", aberta + "ligacao");
    for (const char* nome : {"ligacao", "propria"}) {
        SCOPED_TRACE(nome);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "Pasta", aberta + nome + "/");
        testing::internal::CaptureStderr();
        CMontaRelatorio r;
        EXPECT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", "JQMESTRE.DAT", "R", 0), E_ACCESSDENIED);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(aberta), std::string::npos) << log;
        EXPECT_NE(log.find("pode ser alterada por outras contas"), std::string::npos) << log;
    }
    EXPECT_FALSE(fs::exists(m_dados + "JQMESTRE.DAT"));
    ASSERT_EQ(chmod(aberta.c_str(), 0755), 0);
    CMontaRelatorio r;
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", "r.txt", "R", 0), S_OK);
    r.AdicionaLinha("Corpo");
    EXPECT_EQ(r.GeraRelatorio(), S_OK);
    EXPECT_TRUE(fs::exists(aberta + "propria/EMP/r.txt"));
}

// A client computer's report killed at each of its writes and before the
// list of its reports is cut, that list being rewritten on the way (most
// of it names one report again and again): the client's large report
// still counts in its share after every crash.
TEST_F(MontaRelatorioTeste, QuedaAoReescreverAListaDoClienteNaoEsqueceSeusRelatorios) {
    GravaDWordRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", "EspacoPorClienteKB", 100);
    ASSERT_EQ(RelatorioDe("caixa9", "grande.txt", 1000), S_OK);
    for (int i = 0; i < 19; ++i) ASSERT_EQ(RelatorioDe("caixa9", "a.txt", 10), S_OK);
    const std::string livro = ZtPath("relatorios-clientes/caixa9");
    const std::string antes = Le(livro);
    ASSERT_EQ(std::count(antes.begin(), antes.end(), '\n'), 20);
    setenv("ZT_GERA_CLIENTE", "caixa9", 1);
    const struct {
        const char* operacao;
        int ate;
    } quedas[] = {{"write", 16}, {"ftruncate", 3}, {nullptr, 1}};
    for (const auto& [operacao, ate] : quedas) {
        for (int n = 1; n <= ate; ++n) {
            SCOPED_TRACE(std::string(operacao ? operacao : "sem queda") + " " + std::to_string(n));
            Escreve(livro, antes);
            const int status = GeraComMorte(m_saida + "a.txt", operacao, n, nullptr, "10");
            testing::internal::CaptureStderr();
            EXPECT_EQ(RelatorioDe("caixa9", "c.txt", 500), kDiscoCheio);
            testing::internal::GetCapturedStderr();
            if (!operacao) {
                // Run to its end, the report rewrote the list shorter.
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                const std::string depois = Le(livro);
                EXPECT_LT(std::count(depois.begin(), depois.end(), '\n'), 20) << depois;
            }
            if (!WIFSIGNALED(status)) break;
        }
    }
    unsetenv("ZT_GERA_CLIENTE");
}

// All reports together within their bound, and the reports' disk keeps its
// reserve: past either, every report is refused, whoever asks, and says why.
TEST_F(MontaRelatorioTeste, RelatoriosNaoPassamDoTotalNemTomamAReservaDoDisco) {
    struct statvfs sv {};
    ASSERT_EQ(statvfs(m_saida.c_str(), &sv), 0);
    const uint64_t livresKb = uint64_t(sv.f_bavail) * sv.f_frsize >> 10;
    ASSERT_EQ(RelatorioDe("", "a.txt", 500), S_OK);
    struct Caso {
        const char* valor;
        DWORD kb;
        const char* motivo;
    } casos[] = {
        {"EspacoTotalKB", 40, "(EspacoTotalKB)"},
        {"ReservaDiscoKB", static_cast<DWORD>(std::min<uint64_t>(livresKb + (1u << 20), UINT32_MAX)),
         "(ReservaDiscoKB)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        ASSERT_EQ(GravaDWordRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", c.valor, c.kb),
                  ERROR_SUCCESS);
        for (const char* cliente : {"", "caixa1"}) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(RelatorioDe(cliente, "b.txt", 10), kDiscoCheio) << cliente;
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_NE(log.find(c.motivo), std::string::npos) << log;
        }
        EXPECT_FALSE(fs::exists(m_saida + "b.txt"));
        ApagaValorRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Relatorios", c.valor);
    }
    EXPECT_EQ(RelatorioDe("caixa1", "b.txt", 10), S_OK);
}

// A reports folder (or the company's below it) of another account, or one
// others may write in, is refused and named, nothing written there.
TEST_F(MontaRelatorioTeste, PastaDeOutraContaOuQueOutrosAlteramRecusada) {
    const std::string raiz = m_root.path() + "relatorios";
    struct Caso {
        const char* nome;
        std::string pasta;
        mode_t modo;
        bool outraConta;
        const char* motivo;
    } casos[] = {
        {"pasta aberta a todos", raiz, 0777, false, "pode ser alterada por outras contas"},
        {"pasta do grupo", raiz, 0770, false, "pode ser alterada por outras contas"},
        {"pasta da empresa aberta", m_saida, 0757, false, "pode ser alterada por outras contas"},
        {"pasta de outra conta", raiz, 0755, true, "pertence a outra conta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.outraConta && geteuid() != 0) continue;   // only root can give a folder away
        ASSERT_EQ(chmod(c.pasta.c_str(), c.modo), 0);
        if (c.outraConta) {
            ASSERT_EQ(chown(c.pasta.c_str(), 65534, 65534), 0);
        }
        testing::internal::CaptureStderr();
        CMontaRelatorio r;
        EXPECT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", "r.txt", "R", 0), E_ACCESSDENIED);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.motivo), std::string::npos) << log;
        EXPECT_NE(log.find(c.pasta), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(m_saida + "r.txt"));
        ASSERT_EQ(chmod(c.pasta.c_str(), 0700), 0);
        if (c.outraConta) {
            ASSERT_EQ(chown(c.pasta.c_str(), geteuid(), getegid()), 0);
        }
    }
    CMontaRelatorio r;
    ASSERT_EQ(r.Inicializa("EMP", 1, 1, "Empresa", "TS", "Teste", "r.txt", "R", 0), S_OK);
    r.AdicionaLinha("Corpo");
    EXPECT_EQ(r.GeraRelatorio(), S_OK);
}
