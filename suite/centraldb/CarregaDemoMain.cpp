// zt-centraldb-demo [--se-vazia] [users-file]: loads the demo seed into the
// configured central database (the embedded SQLite file by default, or the
// PostgreSQL database the registry names). The users file defaults to
// data/demo/usuarios.txt beside the program's data folder; the demo's other
// tables are read from the users file's folder. With --se-vazia
// (./run.sh) it loads only into a database that holds no company: one that
// holds the demo already, or another company, is left as it is (exit 0).
//   zt-centraldb-demo --pre-venda
// writes an open pre-sale of the demo company, dated today, into the
// configured database (which must hold the demo) and prints its number as
// the till's "Pré-Venda" field takes it (MMYY-N).
//   zt-centraldb-demo --senha EMPRESA USUARIO
// changes the password of the company's user in the configured database: it
// asks for the new password twice, without echo on a terminal (one line
// each from a pipe), and stores it as every password is stored.
#include <openssl/crypto.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/PreVendaDemo.h"
#include "suite/centraldb/SementeDemo.h"
#include "suite/centraldb/TrocaSenha.h"
#include "platform/win/CodePage.h"

namespace {

// The terminal as it was before the echo was turned off, given back however
// the program ends while a password is typed.
termios g_terminal{};
volatile sig_atomic_t g_semEco = 0;

void DevolveTerminal(int sinal) {
    if (g_semEco) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_terminal);
    signal(sinal, SIG_DFL);
    raise(sinal);
}

// One line of standard input, its echo off when it is a terminal.
bool LeSenha(const char* pergunta, std::string* senha) {
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_terminal) == 0;
    if (terminal) {
        std::fprintf(stderr, "%s", pergunta);
        std::fflush(stderr);
        termios semEco = g_terminal;
        semEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        for (int sinal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sinal, DevolveTerminal);
        g_semEco = 1;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco) != 0) {
            g_semEco = 0;
            return false;
        }
    }
    const bool lida = static_cast<bool>(std::getline(std::cin, *senha));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_terminal);
        g_semEco = 0;
        std::fputc('\n', stderr);
    }
    if (!senha->empty() && senha->back() == '\r') senha->pop_back();
    return lida;
}

// The new password of the company's user, typed twice.
int TrocaSenha(const std::string& empresa, const std::string& usuario) {
    std::string primeira, segunda, erro;
    int resultado = 1;
    if (!LeSenha("Nova senha: ", &primeira) || !LeSenha("Repita a nova senha: ", &segunda)) {
        erro = "A senha não foi lida.";
    } else if (primeira != segunda) {
        erro = "As duas senhas digitadas são diferentes: nada foi mudado.";
    } else {
        CBaseCentral base;
        std::string senha = Utf8ToCp1252(primeira);
        const std::string empresaCp = Utf8ToCp1252(empresa), usuarioCp = Utf8ToCp1252(usuario);
        // A character the till's character set lacks would be stored as "?",
        // and a control character (a tab from a script) is one no till field
        // takes: either way the password kept would not be one a person types.
        const bool controle = std::any_of(senha.begin(), senha.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 0x20 || b == 0x7F;
        });
        if (controle || Cp1252ToUtf8(senha) != primeira) {
            erro = "A senha tem um caractere que o caixa não aceita: nada foi mudado.";
        } else if (base.Abre(&erro) && TrocaSenhaUsuario(base, empresaCp, usuarioCp, senha, &erro)) {
            const std::string aviso = "Senha de " + usuarioCp + " na empresa " + empresaCp + " trocada.";
            std::printf("%s\n", Cp1252ToUtf8(aviso).c_str());
            resultado = 0;
        }
        OPENSSL_cleanse(senha.data(), senha.size());
    }
    OPENSSL_cleanse(primeira.data(), primeira.size());
    OPENSSL_cleanse(segunda.data(), segunda.size());
    if (resultado != 0) std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
    return resultado;
}

// An open pre-sale of the demo, today, at the month's first free position.
int GravaPreVenda() {
    CBaseCentral base;
    std::string erro;
    const uint16_t hoje = PegaDMAHoje();
    if (hoje == 0) {
        erro = "A data de hoje está fora das datas do sistema (1927-2026).";
    } else if (base.Abre(&erro)) {
        if (EmpresasDaBase(base) != EEmpresasBase::Demonstracao) {
            erro = "A base central não tem a empresa de demonstração.";
        } else {
            uint32_t posicao = 0;
            if (GravaPreVendaDemo(base, hoje, 0, 0, &posicao, &erro)) {
                uint16_t dia = 0, mes = 0, ano = 0;
                DesmontaDMA(hoje, &dia, &mes, &ano);
                const std::string aviso = "Pré-venda " + FormataChaveMA(MontaChaveMA(MontaMA(mes, ano), posicao)) +
                                          " gravada na empresa " + kEmpresaDemo + ".";
                std::printf("%s\n", Cp1252ToUtf8(aviso).c_str());
                return 0;
            }
        }
    }
    std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--pre-venda") return GravaPreVenda();
    if (argc > 1 && std::string(argv[1]) == "--senha") {
        if (argc != 4) {
            std::fprintf(stderr, "uso: zt-centraldb-demo --senha EMPRESA USUARIO\n");
            return 2;
        }
        return TrocaSenha(argv[2], argv[3]);
    }
    OpcoesDemo opcoes;
    // The ECF of each simulated printer on COM1 (the first the Bematech), so
    // the till runs on whichever brand its printer configuration names.
    opcoes.outrasSeriesECF = {"DRSIM000001", "ELSIM000001", "EPSIM000001", "SWSIM000001"};
    const bool seVazia = argc > 1 && std::string(argv[1]) == "--se-vazia";
    const int primeiro = seVazia ? 2 : 1;
    const std::string arquivo = argc > primeiro ? argv[primeiro] : "data/demo/usuarios.txt";
    opcoes.pasta = std::filesystem::path(arquivo).parent_path().string();
    if (opcoes.pasta.empty()) opcoes.pasta = ".";
    std::string erro;
    if (!LeUsuariosDemo(arquivo, &opcoes.usuarios, &erro)) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    CBaseCentral base;
    if (seVazia && base.Abre(&erro)) {
        const EEmpresasBase empresas = EmpresasDaBase(base);
        if (empresas != EEmpresasBase::Nenhuma) {
            const std::string aviso = empresas == EEmpresasBase::Demonstracao
                                          ? "A base central já tem a empresa de demonstração."
                                          : "A base central tem outra empresa: a demonstração não é carregada nela.";
            std::printf("%s\n", Cp1252ToUtf8(aviso).c_str());
            return 0;
        }
    }
    if (!base.Aberta() && !base.Abre(&erro)) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    if (!CarregaDemo(base, opcoes, &erro)) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(erro).c_str());
        return 1;
    }
    const std::string aviso = "Demonstração carregada: empresa " + std::string(kEmpresaDemo) + ", " +
                              std::to_string(opcoes.produtos) + " produtos, " +
                              std::to_string(opcoes.usuarios.size()) + " usuários.";
    std::printf("%s\n", Cp1252ToUtf8(aviso).c_str());
    return 0;
}
