/*
 * Drives the scale library through its exported calls against a simulated scale, from port opening
 * to shutdown. The fixture initializes the library and stores a 100 ms wait in the registry before
 * each test, then finalizes it afterwards. The refusal tests check that a failed opening leaves a
 * null handle and a precise message. The others open the simulated port, tell the simulator how to
 * answer through its control commands, and compare what comes back with the text buffers.
 */
#include "suite/kesban/Kesban.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "devices/scale/testing/BalancaTeste.h"
#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"
#include "platform/win/System.h"
#include "platform/win/ZtRoot.h"

namespace {

// Stores the read wait, in milliseconds, as a DWORD in the registry. It has to return void,
// because a failing ASSERT_EQ leaves the function with a plain return.
void GravaEspera(DWORD ms) {
    HKEY chave = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKesbanChave, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &chave, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(chave, kKesbanValorEspera, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), sizeof ms);
    RegCloseKey(chave);
}

// The buffers start zeroed, so one that a read does not fill compares as an empty string.
struct Leitura {
    bool ok = false;
    char peso[kKesbanTamanhoTexto] = {}, resposta[kKesbanTamanhoTexto] = {}, dispositivo[kKesbanTamanhoTexto] = {},
         reservado[kKesbanTamanhoTexto] = {}, mensagem[kKesbanTamanhoTexto] = {};
};

// Starts from a fresh Leitura at each call, so no text of an earlier read can satisfy a later
// check.
Leitura Le(void* handle) {
    Leitura l;
    l.ok = LeituraBalanca(handle, l.peso, l.resposta, l.dispositivo, l.reservado, l.mensagem);
    return l;
}

class Kesban : public ZtRootTest {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(InicializaBalanca());
        GravaEspera(100);
    }
    void TearDown() override { FinalizaBalanca(); }
};

}  // namespace

TEST_F(Kesban, PortaForaDoMapaNaoAbreNada) {
    // Starts from a non-null value, so the null check below proves that the failed opening wrote
    // the handle.
    void* handle = reinterpret_cast<void*>(1);
    char mensagem[kKesbanTamanhoTexto];
    EXPECT_FALSE(AbrePortaSerial(&handle, 9, 9600, 8, 0, 0, mensagem));
    EXPECT_EQ(handle, nullptr);
    EXPECT_STREQ(mensagem, "Porta COM9 não encontrada");
}

TEST_F(Kesban, AjusteSemSuporteRecusadoAntesDeAbrir) {
    CBalancaTeste balanca;
    ASSERT_EQ(balanca.IniciaTeste(), "");
    struct Caso {
        int baud, dados, paridade, parada;
        const char* mensagem;
    };
    // Each row spoils one setting and keeps the other three at values the successful openings
    // below use (9600, 8, 0, 0). The port itself exists, so the refusal can only come from that
    // setting.
    const Caso casos[] = {
        {1234, 8, 0, 0, "Velocidade não suportada: 1234"},
        {9600, 9, 0, 0, "Bits de dados não suportados: 9"},
        {9600, 8, 3, 0, "Paridade não suportada: 3"},
        {9600, 8, 0, 1, "Bits de parada não suportados: 1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        void* handle = nullptr;
        char mensagem[kKesbanTamanhoTexto];
        EXPECT_FALSE(AbrePortaSerial(&handle, balanca.NumeroPorta(), c.baud, c.dados, c.paridade, c.parada, mensagem));
        EXPECT_EQ(handle, nullptr);
        EXPECT_STREQ(mensagem, c.mensagem);
    }
}

TEST_F(Kesban, DispositivoQueNaoEPortaSerialRecusado) {
    const std::string arquivo = ZtPath("naoserial");
    // The temporary stream closes at the end of the statement, leaving an ordinary file on disk
    // before the registry names it.
    std::ofstream(arquivo) << "x";
    HKEY chave = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZT Rezoruvi\\Serial", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &chave, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating NUL, as REG_SZ data requires.
    RegSetValueExA(chave, "Extra", 0, REG_SZ, reinterpret_cast<const BYTE*>(arquivo.c_str()),
                   static_cast<DWORD>(arquivo.size() + 1));
    RegCloseKey(chave);
    // The COM number is given by the device map, so the test looks it up by path instead of
    // assuming one.
    std::string com;
    for (const auto& p : RefreshSerialDeviceMap())
        if (p.device == arquivo) com = p.comName;
    // Stops here when the file got no number; substr(3) on an empty name would throw.
    ASSERT_FALSE(com.empty());
    void* handle = nullptr;
    char mensagem[kKesbanTamanhoTexto];
    // Drops the "COM" prefix: "COM12" gives 12.
    EXPECT_FALSE(AbrePortaSerial(&handle, std::stoi(com.substr(3)), 9600, 8, 0, 0, mensagem));
    EXPECT_EQ(handle, nullptr);
    EXPECT_NE(std::string(mensagem).find("não é uma porta serial"), std::string::npos) << mensagem;
}

TEST_F(Kesban, LeituraPeloPseudoterminal) {
    CBalancaTeste balanca;
    ASSERT_EQ(balanca.IniciaTeste(), "");
    void* handle = nullptr;
    char mensagem[kKesbanTamanhoTexto];
    ASSERT_TRUE(AbrePortaSerial(&handle, balanca.NumeroPorta(), 9600, 8, 0, 0, mensagem)) << mensagem;

    // One handle serves all three reads; only the simulator's state changes between them.
    CBalancaSimulada::Controle("weight 01250");
    Leitura l = Le(handle);
    EXPECT_TRUE(l.ok) << l.mensagem;
    EXPECT_STREQ(l.peso, "01250");
    EXPECT_STREQ(l.dispositivo, CBalancaSimulada::CaminhoDispositivo().c_str());

    CBalancaSimulada::Controle("unstable");
    l = Le(handle);
    EXPECT_FALSE(l.ok);
    EXPECT_STREQ(l.peso, "");
    EXPECT_STREQ(l.mensagem, "PESO INSTAVEL");

    CBalancaSimulada::Controle("weight 01A50");   // framed, but not a weight
    l = Le(handle);
    EXPECT_FALSE(l.ok);
    // A framed answer that is not a weight comes back as the message itself.
    EXPECT_STREQ(l.mensagem, "01A50");

    EXPECT_TRUE(FechaPortaSerial(handle));
    // A closed handle is no longer accepted, so the second close answers false.
    EXPECT_FALSE(FechaPortaSerial(handle));
}

TEST_F(Kesban, BalancaMudaRespondeDentroDaEspera) {
    CBalancaTeste balanca;
    ASSERT_EQ(balanca.IniciaTeste(), "");
    void* handle = nullptr;
    char mensagem[kKesbanTamanhoTexto];
    ASSERT_TRUE(AbrePortaSerial(&handle, balanca.NumeroPorta(), 9600, 8, 0, 0, mensagem)) << mensagem;
    // Silenced only after the opening, so the time measured below belongs to the read alone.
    CBalancaSimulada::Controle("silent");
    const auto inicio = std::chrono::steady_clock::now();
    const Leitura l = Le(handle);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    EXPECT_FALSE(l.ok);
    EXPECT_STREQ(l.mensagem, kKesbanNaoResponde);
    // With a 100 ms wait, 90 or more shows that the read did wait for an answer, and under 500
    // that it gave up soon after.
    EXPECT_GE(ms, 90);
    EXPECT_LT(ms, 100 + 400);   // the wait of the setting, and no more
}

TEST_F(Kesban, FinalizaFechaAsPortasAbertas) {
    CBalancaTeste balanca;
    ASSERT_EQ(balanca.IniciaTeste(), "");
    void* handle = nullptr;
    char mensagem[kKesbanTamanhoTexto];
    ASSERT_TRUE(AbrePortaSerial(&handle, balanca.NumeroPorta(), 9600, 8, 0, 0, mensagem)) << mensagem;
    // The test still holds the old handle value, but finalizing ended its port: both the read and
    // the close must refuse it. TearDown then finalizes a second time.
    EXPECT_TRUE(FinalizaBalanca());
    EXPECT_FALSE(Le(handle).ok);
    EXPECT_FALSE(FechaPortaSerial(handle));
}
