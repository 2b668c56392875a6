// The program Horlan, registered by its own switch and started on demand, and
// several processes writing the same month files at once.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <soci/soci.h>

#include "foundation/dates/DMA.h"
#include "foundation/dates/ZTClockOverride.h"
#include "platform/com/ComAtivacao.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Registry.h"
#include "servers/master/testing/SessaoCaixaTeste.h"
#include "servers/master/testing/TabrinTeste.h"
#include "servers/movement/dav/DAVBase.h"
#include "servers/movement/dav/ZTJQ_DAV.h"
#include "suite/centraldb/BaseCentral.h"

namespace {

// Exercises the DAV server through one client and through several writer processes at once,
// judging it by registry keys, returned codes and the raw bytes of its files. The fixture gives
// each test its own company folder, branch and open session under a clock fixed in July 2014.
// Tests that reach the server with CoCreateInstance run Registra first. The concurrent tests start
// a helper program with Inicia, collect it with Espera, and read the month and number files only
// after that.
bool ChaveExiste(const std::string& chave) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Answers a marker text instead of failing, so a comparison in a test shows whether the key or
// just the value was absent. The size offered is one byte less than the zeroed buffer, so the text
// stays terminated even when the stored bytes carry no final zero.
std::string LeValor(const std::string& chave, const char* nome) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, chave.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<sem chave>";
    char buf[1024] = {};
    DWORD tipo = 0, n = sizeof buf - 1;
    LONG r = RegQueryValueExA(k, nome, nullptr, &tipo, reinterpret_cast<BYTE*>(buf), &n);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? std::string(buf) : "<sem valor>";
}

// Starts zt_horlan_grava with the arguments; returns its pid. With `entrada`
// and `saida` its standard input and output are those pipe ends.
pid_t Inicia(const std::vector<std::string>& args, int entrada = -1, int saida = -1, int fecha1 = -1,
             int fecha2 = -1) {
    // The child works on copies of the parent's descriptors, so whatever it closes stays open in
    // the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        if (entrada >= 0) dup2(entrada, 0);
        if (saida >= 0) dup2(saida, 1);
        // Runs after dup2, when 0 and 1 already refer to the pipes. The test above 2 skips the -1
        // defaults and the standard descriptors. fecha1 and fecha2 are the parent's ends: a child
        // holding the write end of its own input pipe would never see end of file there.
        for (int fd : {entrada, saida, fecha1, fecha2})
            if (fd > 2) close(fd);
        const std::string programa = ZtBinDir() + "zt_horlan_grava";
        // The pointers refer to strings owned by programa and args, which outlive the execv call;
        // execv needs the closing null pointer.
        std::vector<char*> argv{const_cast<char*>(programa.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(programa.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers and
        // buffered output inherited from the test process, and 127 makes Espera report the
        // failure.
        _exit(127);
    }
    return pid;
}

// Collects the children in the order given, whatever order they end in, since an ended child keeps
// its status until waited for. The check does not stop the loop, so a failing child leaves none of
// the later ones uncollected. The raw status is printed: an exit with 127 shows as 32512.
void Espera(const std::vector<pid_t>& filhos) {
    for (pid_t p : filhos) {
        int status = 0;
        waitpid(p, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Each test gets company LOJA with branch 1 in the central database and a session number in
// m_sessao, which Inicializa demands. Processes started by the tests inherit the environment set
// here.
class Horlan : public ZtRootTest {
protected:
    void SetUp() override {
        m_pasta = RegistraEmpresa(m_root.path(), "LOJA");
        CZTSequenciaJQ::EsqueceTudo();
        CBaseCentral base;
        ASSERT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO empresa (codigo) VALUES ('LOJA')";
        base.Sessao() << "INSERT INTO filial (empresa, codigo, nome, uf) VALUES ('LOJA', 1, 'Matriz', 'SP')";
        // The wrapper is needed because a fatal assertion inside a helper returns only from that
        // helper; without it SetUp would go on with m_sessao still 0.
        ASSERT_NO_FATAL_FAILURE(AbreSessaoCaixa(base, "LOJA", &m_sessao));
        setenv("ZT_COM_IDLE_MS", "300", 1);
        setenv("ZT_COM_EXIT_PAUSE_MS", "0", 1);
    }
    // The environment belongs to the whole test process, so values left here would reach the tests
    // that run after this one.
    void TearDown() override {
        unsetenv("ZT_COM_IDLE_MS");
        unsetenv("ZT_COM_EXIT_PAUSE_MS");
    }
    void Registra() {
        const std::string programa = ZtBinDir() + "Horlan";
        ASSERT_EQ(std::system((programa + " -RegServer").c_str()), 0);
    }

    // The DAV listing as CSV through the program, over one DAV holding one
    // service (pointer 51, unit 0) of that code.
    std::string ListagemCsvComServico(const std::string& codigo) {
        // Both registry values are written before the client is created, so they are in place when
        // the server builds the report: the catalogue folder comes from the source tree, and the
        // field list selects the columns that the CSV tests compare.
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios", ZtSourceDir() + "data/Relatorios/");
        GravaStringRegistry(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Relatorios\\JQ\\DAVen", "Campos", "501,506,508");
        CBaseCentral base;
        EXPECT_TRUE(base.Abre());
        base.Sessao() << "INSERT INTO servico (empresa, ponteiro, codigo, descricao) VALUES ('LOJA', 51, :c, 'Frete')",
            soci::use(codigo);
        std::unique_ptr<IZTJQ_DAV> dav;
        EXPECT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &dav), S_OK);
        // The ASSERT macros cannot be used in a function that returns a value, so a failed
        // creation is recorded by EXPECT and this test keeps the null pointer from being used.
        if (!dav) return {};
        EXPECT_EQ(dav->Inicializa("LOJA", 1, m_sessao, kCompilacaoDAV), S_OK);
        tagREG_JQ_DAVPS r{};
        std::memset(&r.Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
        r.iDataEmissao = MontaDMA(10, 7, 2014);
        tagREG_JQ_ITENS_DAVPS servico{};
        servico.cTipo = 1;
        servico.vQuantidade = 10000;
        // The link to the row inserted above, whose pointer is also 51; the listing finds the
        // service's code through it.
        servico.regPosProduto.lPonteiroProduto = 51;
        r.pRegItensDAVps = {servico};
        // Kept equal to the size of the item vector, here one.
        r.iQtdItens = 1;
        int32_t p = 0;
        EXPECT_EQ(dav->GravaDAV(0, r, &p), S_OK);
        // The DAV is dated 10/07/2014, inside the range asked for. The bare file name ends up
        // under relatorios/LOJA/ of the test root, where the result is read back.
        EXPECT_EQ(dav->GeraRelatorioDocAuxiliarVendas(MontaDMA(1, 7, 2014), MontaDMA(31, 7, 2014), 0, "davs.csv", "DAVs",
                                                      "Loja", 1),
                  S_OK);
        return ConteudoArquivo(m_root.path() + "relatorios/LOJA/davs.csv");
    }

    // Being a member, the fixed time holds from before SetUp until after TearDown.
    ZTClockOverrideRegistro m_relogio{31, 7, 2014, 10, 0};
    std::string m_pasta;
    int32_t m_sessao = 0;
    const uint16_t m_ma = MontaMA(7, 2014);
};

// Checks both directions of the registration, from the program names to the class identifier and
// back, and the keys that must be absent. Unregistering must then remove the class key itself.
TEST_F(Horlan, RegistroSemCurVerProgrammableNemTypeLibDaClasse) {
    Registra();
    const std::string clsid = "CLSID\\" + GuidParaTexto(CLSID_ZTJQ_DAV);
    EXPECT_EQ(LeValor("HORLAN.ZTJQ_DAV.1", ""), "ZTJQ_DAV Class");
    EXPECT_EQ(LeValor("HORLAN.ZTJQ_DAV\\CLSID", ""), GuidParaTexto(CLSID_ZTJQ_DAV));
    EXPECT_EQ(LeValor(clsid + "\\ProgID", ""), "HORLAN.ZTJQ_DAV.1");
    EXPECT_EQ(LeValor(clsid + "\\VersionIndependentProgID", ""), "HORLAN.ZTJQ_DAV");
    EXPECT_EQ(LeValor(clsid + "\\LocalServer32", ""), ZtBinDir() + "Horlan");
    EXPECT_EQ(LeValor(clsid, "AppID"), GuidParaTexto(APPID_HORLAN));
    EXPECT_FALSE(ChaveExiste("HORLAN.ZTJQ_DAV\\CurVer"));
    EXPECT_FALSE(ChaveExiste(clsid + "\\Programmable"));
    EXPECT_FALSE(ChaveExiste(clsid + "\\TypeLib"));
    const std::string programa = ZtBinDir() + "Horlan";
    ASSERT_EQ(std::system((programa + " -UnregServer").c_str()), 0);
    EXPECT_FALSE(ChaveExiste(clsid));
}

TEST_F(Horlan, ClienteIniciaOServidor) {
    Registra();
    std::unique_ptr<IZTJQ_DAV> dav;
    ASSERT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &dav), S_OK);
    // Build number 1306 is refused with its own code, and the object stays unusable: the read that
    // follows gets the not-initialised answer.
    EXPECT_EQ(dav->Inicializa("LOJA", 1, m_sessao, 1306), static_cast<HRESULT>(0x8004075Fu));
    tagREG_JQ_DAVPS r{};
    EXPECT_EQ(dav->LeDAV(1, m_ma, &r), static_cast<HRESULT>(0x8004081Bu));
    // A session number that was not opened fails too and leaves the object as it was. Only after
    // the good call below does LeDAV get as far as looking for the record, and then it answers a
    // different code because the month is still empty.
    EXPECT_TRUE(FAILED(dav->Inicializa("LOJA", 1, m_sessao + 1, kCompilacaoDAV)));
    EXPECT_EQ(dav->LeDAV(1, m_ma, &r), static_cast<HRESULT>(0x8004081Bu));
    ASSERT_EQ(dav->Inicializa("LOJA", 1, m_sessao, kCompilacaoDAV), S_OK);
    EXPECT_EQ(dav->LeDAV(1, m_ma, &r), static_cast<HRESULT>(0x80043EB7u));
    std::memset(&r.Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
    r.iDataEmissao = MontaDMA(31, 7, 2014);
    r.iQtdItens = 1;
    r.pRegItensDAVps.resize(1);
    r.pRegItensDAVps[0].vQuantidade = 10000;
    std::strcpy(r.cMensagemVendedor, "Entregar pela manha");
    int32_t p = 0;
    // Position 0 asks for a new record. The first one lands at 1, because slot 0 of the file is
    // not a DAV.
    ASSERT_EQ(dav->GravaDAV(0, r, &p), S_OK);
    EXPECT_EQ(p, 1);
    tagREG_JQ_DAVPS lido;
    ASSERT_EQ(dav->LeDAV(1, m_ma, &lido), S_OK);
    // The client sent none of these: the sequence number, the valid-key mark and the item's link
    // back to DAV 1 are filled in by the save.
    EXPECT_EQ(lido.lNumeroSeqDAV, 1u);
    EXPECT_EQ(lido.cChaveMD5EhValida, 1);
    EXPECT_STREQ(lido.cMensagemVendedor, "Entregar pela manha");
    ASSERT_EQ(lido.pRegItensDAVps.size(), 1u);
    EXPECT_EQ(lido.pRegItensDAVps[0].lPonteiroDAV, 1);
    tagREG_FITLRO_JQ_DAVPS f{};
    f.iMA = m_ma;
    f.cStatus = 99;
    tagREG_PTRS_JQ_DAVPS ptrs;
    ASSERT_EQ(dav->BuscaPonteiros(f, &ptrs), S_OK);
    EXPECT_EQ(ptrs.pPonteiros, std::vector<uint16_t>{1});
    tagREG_TAB_JQ_DAVPS tab;
    ASSERT_EQ(dav->BuscaRegistros(m_ma, ptrs, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 1);
    // A month value that is refused must be answered before anything is cancelled; the same call
    // with the real month then succeeds.
    EXPECT_EQ(dav->CancelarItensDAV(1, 948), static_cast<HRESULT>(0x8004081Au));
    ASSERT_EQ(dav->CancelarItensDAV(1, m_ma), S_OK);
    // The search by pointers worked with month and status alone; the period search also gets its
    // first and last day.
    f.iDMAInicial = MontaDMA(1, 7, 2014);
    f.iDMAFinal = MontaDMA(31, 7, 2014);
    ASSERT_EQ(dav->BuscaRegistrosPeriodo(f, &tab), S_OK);
    ASSERT_EQ(tab.iQtd, 1);
    // Cancelling marks the item and keeps the DAV, so the search still returns one record.
    EXPECT_EQ(tab.RegDAVps[0].pRegItensDAVps[0].cCancelado, 1);
    EXPECT_EQ(dav->Finaliza(), S_OK);
}

// The listing through the program, as a PDF (the program's offscreen Qt application
// draws it) with the installed field catalogue and the central database's reads.
TEST_F(Horlan, ListagemEmPdfPeloPrograma) {
    Registra();
    // Differs from the output folder relatorios/LOJA/ only in the capital letter; on a
    // case-sensitive file system they are two separate folders.
    const std::string relatorios = m_root.path() + "Relatorios/";
    std::filesystem::create_directories(relatorios);
    std::filesystem::copy_file(ZtSourceDir() + "data/Relatorios/JQCampos.txt", relatorios + "JQCampos.txt");
    GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi", "Relatorios", relatorios);
    std::unique_ptr<IZTJQ_DAV> dav;
    ASSERT_EQ(CoCreateInstance<IZTJQ_DAV>(CLSID_ZTJQ_DAV, nullptr, CLSCTX_LOCAL_SERVER, &dav), S_OK);
    ASSERT_EQ(dav->Inicializa("LOJA", 1, m_sessao, kCompilacaoDAV), S_OK);
    tagREG_JQ_DAVPS r{};
    std::memset(&r.Fixo(), 0, sizeof(tagREG_JQ_DAVPS_FIXO));
    // Dated in June while the clock stands in July, so the listing has to follow the document's
    // date and not the current month.
    r.iDataEmissao = MontaDMA(10, 6, 2014);
    r.vValorTotal = 990000;
    int32_t p = 0;
    ASSERT_EQ(dav->GravaDAV(0, r, &p), S_OK);
    const std::string pdf = m_root.path() + "relatorios/LOJA/davs.pdf";
    ASSERT_EQ(dav->GeraRelatorioDocAuxiliarVendas(MontaDMA(1, 6, 2014), MontaDMA(30, 6, 2014), 0, pdf, "DAVs",
                                                  "Loja", 1),
              S_OK);
    EXPECT_EQ(ConteudoArquivo(pdf).substr(0, 5), "%PDF-");
    // A failing opening comes back unchanged; no file is written.
    EXPECT_EQ(dav->GeraRelatorioDocAuxiliarVendas(MontaDMA(1, 6, 2014), MontaDMA(30, 6, 2014), 0, "../relativo.pdf",
                                                  "DAVs", "Loja", 1),
              E_INVALIDARG);
}

// A service without a unit (unit 0) is listed with a blank unit, through the
// program and the central database's reads.
TEST_F(Horlan, ServicoSemUnidadeNaListagem) {
    Registra();
    const std::string csv = ListagemCsvComServico("S151");
    // The empty third column is the blank unit. The last column is the word Serviço, with its ç as
    // the single byte E7, and not the description Frete of the inserted row.
    EXPECT_NE(csv.find("P;S151;;Servi\xE7o\r\n"), std::string::npos) << csv;
}

// A code with leading zeros goes to the CSV as text a spreadsheet keeps.
TEST_F(Horlan, CodigoComZerosNaListagemCsvFicaTexto) {
    Registra();
    const std::string csv = ListagemCsvComServico("00151");
    EXPECT_NE(csv.find("P;=\"00151\";;Servi\xE7o\r\n"), std::string::npos) << csv;
}

// Three processes, one through Horlan, number new DAVs of branches 0 and 1 at once.
TEST_F(Horlan, TresProcessosNumeramPorFilialSemFalhasNemRepeticoes) {
    Registra();
    constexpr int kPorProcesso = 150;
    const std::string n = std::to_string(kPorProcesso);
    // All three processes are started while the argument list is built, before Espera waits for
    // the first, so they really overlap. The extra session argument sends the third one through
    // the server.
    Espera({Inicia({"LOJA", "novos", n}), Inicia({"LOJA", "novos", n}), Inicia({"LOJA", "novos", n, std::to_string(m_sessao)})});
    const std::string j = ConteudoArquivo(m_pasta + "JQSEQDAV.DAT");
    // Record 0 plus 450 numbers of 16 bytes each: 451 * 16 = 7216 bytes.
    ASSERT_EQ(j.size(), size_t(3 * kPorProcesso + 1) * 16);
    std::map<uint16_t, uint32_t> proximo{{0, 1}, {1, 1}};
    for (int p = 1; p <= 3 * kPorProcesso; ++p) {
        // Branch at byte 12 and number at byte 0 of each record. Walking in file order, each
        // branch must count 1, 2, 3 with no gap, however the two are interleaved.
        const uint16_t filial = LeCampo<uint16_t>(j, size_t(p) * 16 + 12);
        ASSERT_TRUE(filial == 0 || filial == 1);
        EXPECT_EQ(LeCampo<uint32_t>(j, size_t(p) * 16), proximo[filial]++);
    }
    const std::string dv = ConteudoArquivo(m_pasta + "JQDV1407.DAT");
    ASSERT_EQ(dv.size(), size_t(3 * kPorProcesso + 1) * 208);
    std::set<std::pair<uint16_t, uint32_t>> numeros;
    for (int p = 1; p <= 3 * kPorProcesso; ++p)
        numeros.insert({LeCampo<uint16_t>(dv, size_t(p) * 208 + 82), LeCampo<uint32_t>(dv, size_t(p) * 208 + 52)});
    // A repeated pair of branch and number would collapse in the set and leave fewer than 450.
    EXPECT_EQ(numeros.size(), size_t(3 * kPorProcesso));
}

// A turns 100 DAVs into coupons while B writes back edits of copies it read
// before: every conversion stays, B's edits of converted DAVs become copies.
TEST_F(Horlan, ConversaoEmCupomSobreviveAEdicaoConcorrente) {
    constexpr int kDavs = 100;
    Espera({Inicia({"LOJA", "novos", std::to_string(kDavs)})});
    // B reads its copies, then A and B write at the same time.
    int paraB[2], deB[2];
    ASSERT_EQ(pipe(paraB), 0);
    ASSERT_EQ(pipe(deB), 0);
    // B gets the read end of one pipe as input and the write end of the other as output, plus the
    // two opposite ends to close.
    const pid_t b = Inicia({"LOJA", "edita", std::to_string(kDavs)}, paraB[0], deB[1], paraB[1], deB[0]);
    // With the parent's copies of B's ends closed, the read below returns 0 if B dies early
    // instead of blocking.
    close(paraB[0]);
    close(deB[1]);
    char byte = 0;
    // B's byte arrives once it holds its copies. A starts only after that, so every copy predates
    // the conversion; the byte written back then lets B write while A is running.
    ASSERT_EQ(read(deB[0], &byte, 1), 1);
    const pid_t a = Inicia({"LOJA", "cupom", std::to_string(kDavs)});
    ASSERT_EQ(write(paraB[1], &byte, 1), 1);
    close(paraB[1]);
    close(deB[0]);
    Espera({a, b});
    CDAVBase base;
    // Replaces the session check, so this process can open the base with session 1 and read the
    // files directly.
    base.DefineVerificacao([](const std::string&, uint16_t, int32_t) { return S_OK; });
    ASSERT_EQ(base.Inicializa("LOJA", 1, 1), S_OK);
    const std::string dv = ConteudoArquivo(m_pasta + "JQDV1407.DAT");
    // Record 0 is not counted: 108 records of 208 bytes give 107 DAVs, that is 100 originals and 7
    // copies. The number of copies depends on timing, hence only a lower bound.
    const int total = int(dv.size() / 208) - 1;
    ASSERT_GE(total, kDavs);
    std::map<std::pair<uint16_t, uint32_t>, int> originais;
    for (int p = 1; p <= kDavs; ++p) {
        tagREG_JQ_DAVPS r;
        ASSERT_EQ(base.LeDAV(p, m_ma, &r), S_OK);
        // A gave DAV p the coupon 1000 + p, so DAV 1 must show 1001. A 0 here would mean that B's
        // older copy had overwritten the conversion.
        EXPECT_EQ(r.lNumeroCupom, uint32_t(1000 + p)) << p;
        EXPECT_EQ(r.cECFNF, 1);
        EXPECT_EQ(r.cChaveMD5EhValida, 1);
        originais[{r.iPonteiroFilial, r.lNumeroSeqDAV}] = p;
    }
    std::set<int> copiados;
    for (int p = kDavs + 1; p <= total; ++p) {
        tagREG_JQ_DAVPS r;
        ASSERT_EQ(base.LeDAV(p, m_ma, &r), S_OK);
        EXPECT_EQ(r.lNumeroCupom, 0u);
        EXPECT_EQ(r.iPonteiroVendedor, 9);
        // A copy keeps the branch and number of its original, which is how it is traced back. The
        // set then rejects a second copy of the same original.
        const auto o = originais.find({r.iPonteiroFilial, r.lNumeroSeqDAV});
        ASSERT_NE(o, originais.end()) << p;
        EXPECT_TRUE(copiados.insert(o->second).second) << p;
    }
    // B's copies took no new numbers.
    EXPECT_EQ(ConteudoArquivo(m_pasta + "JQSEQDAV.DAT").size(), size_t(kDavs + 1) * 16);
}

}  // namespace
