// The MFD mirror from the fiscal menu's entry through the period dialog, as
// the operator fills it: a folder nothing can be written into is refused by
// name before the printer is asked (never as the printer's fault), and the
// dialog's next default stays the last folder a mirror was written to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>

#include "foundation/dates/ZTClockOverride.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/testing/ScriptedMessageBox.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/Espera.h"
#include "printer/core/Lumeta.h"
#include "printer/core/testing/TesteDriver.h"
#include "suite/corvel/qt/Corvel.h"
#include "suite/corvel/qt/CorvelArquivo.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/NuvrelDialogosQt.h"

namespace fs = std::filesystem;

namespace {

class PastaEspelho : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        const std::string instalacao = ZtPath("c/Tovra/");
        fs::create_directories(instalacao);
        GravaStringRegistry(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\" + PegaNomeModulo(kModuloCaixa), "Path",
                            instalacao, "");
        const std::string arquivos = ZtPath("c/ecf/");
        fs::create_directories(arquivos);
        lumeta_teste::GravaArquivo(instalacao + "BemaFI32.ini", "[Sistema]\r\nPorta=COM1\r\nPath=" + arquivos + "\r\n");
        fs::create_directories(ZtPath("ecfsim"));
        lumeta_teste::GravaArquivo(ZtPath("ecfsim/control"), "clock 2026-12-14 10:20:30\n");
        m_esperaAnterior = DefineEsperaLumeta([](DWORD) {});
        ASSERT_TRUE(SetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", "Bematech MP-4000 TH FI"));
        ASSERT_TRUE(InicializaImpressoraFiscal());
        ASSERT_TRUE(JQLGaranteChaveAssinatura(m_root.path() + "chave.pem"));
        m_boa = m_root.path() + "saida/";
        fs::create_directories(m_boa);
        // A folder this process cannot write into: without write rights, or,
        // for a user the rights do not hold back, one of the kernel's.
        m_ruim = m_root.path() + "sem-gravacao/";
        fs::create_directories(m_ruim);
        ::chmod(m_ruim.c_str(), 0555);
        if (::access(m_ruim.c_str(), W_OK) == 0) m_ruim = "/sys/kernel/";
        ASSERT_TRUE(fs::is_directory(m_ruim));
        IJQLDialogos* qt = JQLDialogosQt();
        ASSERT_NE(qt, nullptr);
        m_anteriores = JQLDefineDialogos(std::shared_ptr<IJQLDialogos>(qt, [](IJQLDialogos*) {}));
        m_executorAnterior = ZTDefineExecutorDialogo([this](QDialog& d) {
            d.show();
            auto* pasta = d.findChild<CZTArquivoEdit*>(QStringLiteral("Pasta"));
            EXPECT_NE(pasta, nullptr);
            if (!pasta) return static_cast<int>(QDialog::Rejected);
            m_padraoVisto = pasta->Edit()->text().toStdString();
            if (!m_digitar.empty()) {
                pasta->Edit()->clear();
                QTest::keyClicks(pasta->Edit(), QString::fromStdString(m_digitar));
            }
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
            return d.result();
        });
    }
    void TearDown() override {
        ::chmod((m_root.path() + "sem-gravacao/").c_str(), 0755);
        ZTDefineExecutorDialogo(m_executorAnterior);
        JQLDefineDialogos(m_anteriores);
        FinalizaImpressoraFiscal();
        DefineEsperaLumeta(m_esperaAnterior);
        AfxSetRegistryKey(nullptr);
    }
    // The menu's entry with `pasta` typed into the dialog ("" leaves its default).
    bool Espelho(const std::string& pasta) {
        m_digitar = pasta;
        return _JQL_EspelhoMFD();
    }
    size_t ArquivosEm(const std::string& pasta) {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(pasta)) n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    ZTClockOverride m_relogio{14, 12, 2026, 10, 20, 30};
    std::shared_ptr<ScriptedMessageBox> m_caixas = std::make_shared<ScriptedMessageBox>();
    ScopedMessageBoxBackend m_usoCaixas{m_caixas};
    std::shared_ptr<IJQLDialogos> m_anteriores;
    ZTExecutorDialogo m_executorAnterior;
    FuncaoEspera m_esperaAnterior;
    std::string m_boa, m_ruim, m_digitar, m_padraoVisto;
};

}  // namespace

TEST_F(PastaEspelho, PastaSemGravacaoRecusadaPeloNomeEAUltimaBoaFica) {
    // A first mirror into a folder that takes it.
    ASSERT_TRUE(Espelho(m_boa)) << m_caixas->last().text;
    ASSERT_EQ(ArquivosEm(m_boa), 1u);
    fs::remove_all(m_boa);
    fs::create_directories(m_boa);
    const std::string tapeAntes = lumeta_teste::LeArquivo(ZtPath("ecfsim/bematech-COM1/tape.txt"));

    // Then one the till cannot write into: refused by its name, the printer
    // neither asked nor blamed.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_FALSE(Espelho(m_ruim));
        const std::string aviso = m_caixas->last().text;
        EXPECT_EQ(aviso.rfind("Não é possível gravar na pasta " + m_ruim + ".", 0), 0u) << aviso;
        EXPECT_EQ(aviso.find("impressora"), std::string::npos) << aviso;
        EXPECT_EQ(aviso.find("Comando não executado"), std::string::npos) << aviso;
        // The next run's dialog offers the folder that worked.
        EXPECT_EQ(GetProfileStringA("UltimoLocal", "EspelhoMFD", ""), m_boa);
    }
    EXPECT_EQ(lumeta_teste::LeArquivo(ZtPath("ecfsim/bematech-COM1/tape.txt")), tapeAntes);

    // The operator takes the dialog's default: it is the folder that worked,
    // and the mirror is written there.
    EXPECT_TRUE(Espelho("")) << m_caixas->last().text;
    EXPECT_EQ(m_padraoVisto, m_boa);
    EXPECT_EQ(ArquivosEm(m_boa), 1u);
    EXPECT_EQ(m_caixas->last().text.rfind("Arquivo gerado: " + m_boa, 0), 0u) << m_caixas->last().text;
}
