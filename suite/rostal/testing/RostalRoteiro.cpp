// A scripted bridge for the tests of the till's upload: the four movement
// entries, the central COO log entries and the connection test. Built as
// librostal.so into a folder of its own, beside a test helper that finds it
// there. Everything lives in the test's ZT_ROOT:
//
//   rostal-roteiro.txt    the script, one rule a line:
//                             recusa <entry> [key=value ...]
//                             falha <entry> [key=value ...]
//                             pausa <entry> [key=value ...]
//                         "recusa" answers false as the central database
//                         refusing a record it holds otherwise (UltimaRecusa
//                         then names it); "falha" answers false as a
//                         connection lost (UltimaRecusa answers false).
//                         keys: coo, dia, ecf, tipo (record kind) and
//                         chamada (the k-th call of that entry, counted over
//                         the whole log). A rule holds when all its keys
//                         match; without keys it holds for every call.
//   rostal-roteiro.log    one line per call, appended before the entry
//                         answers: "<entry> ecf=.. dia=.. coo=.. tipo=..
//                         filial=.. u=.. l=.. aceito|recusado".
//   rostal-roteiro.pausa  created by a "pausa" rule after its call was logged
//                         as accepted; the entry then waits until
//                         rostal-roteiro.segue exists (at most a minute), so
//                         a test can kill the process inside the call.
//   rostal-roteiro-ultimo-<ecf>.dat   the ECF's latest central COO log entry.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "contracts/bridge/Rostal.h"

namespace {

std::string Raiz() {
    const char* r = std::getenv("ZT_ROOT");
    std::string raiz = r ? r : ".";
    if (raiz.empty() || raiz.back() != '/') raiz += '/';
    return raiz;
}

std::string CaminhoLog() { return Raiz() + "rostal-roteiro.log"; }

// The keys of one call, as logged and as the rules name them.
struct Chamada {
    std::string entrada;
    std::map<std::string, long long> chaves;
};

int ContaChamadasAnteriores(const std::string& entrada) {
    std::ifstream log(CaminhoLog());
    int n = 0;
    std::string linha;
    while (std::getline(log, linha))
        if (linha.compare(0, entrada.size() + 1, entrada + " ") == 0) ++n;
    return n;
}

// The action of the first rule that holds for the call: "recusa", "pausa" or
// empty.
std::string Acao(const Chamada& c) {
    std::ifstream roteiro(Raiz() + "rostal-roteiro.txt");
    std::string linha;
    while (std::getline(roteiro, linha)) {
        std::istringstream campos(linha);
        std::string acao, entrada, par;
        if (!(campos >> acao >> entrada) || entrada != c.entrada) continue;
        bool vale = true;
        while (vale && campos >> par) {
            const size_t igual = par.find('=');
            if (igual == std::string::npos) {
                vale = false;
                break;
            }
            const std::string chave = par.substr(0, igual);
            const long long valor = std::atoll(par.c_str() + igual + 1);
            const auto achada = c.chaves.find(chave);
            vale = achada != c.chaves.end() && achada->second == valor;
        }
        if (vale) return acao;
    }
    return {};
}

void Registra(const Chamada& c, bool aceito) {
    std::string linha = c.entrada;
    for (const char* chave : {"ecf", "dia", "coo", "tipo", "filial", "u", "l"}) {
        const auto achada = c.chaves.find(chave);
        if (achada != c.chaves.end()) linha += " " + std::string(chave) + "=" + std::to_string(achada->second);
    }
    linha += aceito ? " aceito\n" : " recusado\n";
    // One write of the whole line, synced, so a kill right after it keeps it.
    const int fd = ::open(CaminhoLog().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, linha.data(), linha.size());
    ::fsync(fd);
    ::close(fd);
}

void Espera() {
    std::ofstream(Raiz() + "rostal-roteiro.pausa") << "pausa\n";
    const std::string segue = Raiz() + "rostal-roteiro.segue";
    for (int i = 0; i < 6000 && ::access(segue.c_str(), F_OK) != 0; ++i) {
        const timespec dezMs{0, 10 * 1000 * 1000};
        ::nanosleep(&dezMs, nullptr);
    }
}

// The last call's refusal ("recusa"), for UltimaRecusa.
std::string& UltimaRecusaRoteiro() {
    static std::string recusa;
    return recusa;
}

// Logs the call and answers it as the script says.
bool Atende(Chamada c, uint16_t u, int32_t l) {
    c.chaves["u"] = u;
    c.chaves["l"] = l;
    c.chaves["chamada"] = ContaChamadasAnteriores(c.entrada) + 1;
    const std::string acao = Acao(c);
    const bool aceito = acao != "recusa" && acao != "falha";
    UltimaRecusaRoteiro() = acao == "recusa" ? c.entrada + " recusado pelo roteiro" : std::string();
    Registra(c, aceito);
    if (acao == "pausa") Espera();
    return aceito;
}

std::string CaminhoUltimo(uint16_t ecf) { return Raiz() + "rostal-roteiro-ultimo-" + std::to_string(ecf) + ".dat"; }

}  // namespace

#define ENTRADA extern "C" __attribute__((visibility("default"))) bool

ENTRADA _ROSTAL_DPL_OnAtuMovECF_CuponsFiscais(uint16_t filial, std::string, uint16_t u, int32_t l,
                                              REG_DPL_CX_CC* cupom, const std::vector<REG_DPL_CX_CI>*,
                                              const std::vector<REG_DPL_CX_CP>*, const std::vector<REG_DPL_CX_CP_CHQ>*,
                                              std::string) {
    if (!cupom) return false;
    return Atende({"OnAtuMovECF_CuponsFiscais",
                   {{"ecf", cupom->iPonteiroECF}, {"dia", cupom->iDataEmissao}, {"coo", cupom->lNumeroCupom},
                    {"filial", filial}}},
                  u, l);
}

ENTRADA _ROSTAL_DPL_OnAtuMovECF_LogCOO(std::string, uint16_t u, int32_t l, REG_DPL_LOGCOO* log, int32_t* resultado) {
    if (!log) return false;
    const bool ok = Atende({"OnAtuMovECF_LogCOO",
                            {{"ecf", log->iPonteiroECF}, {"dia", log->iData}, {"coo", log->lCOO},
                             {"tipo", log->cTipoOperacao}}},
                           u, l);
    if (ok && resultado) *resultado = 1;
    return ok;
}

ENTRADA _ROSTAL_DPL_OnAtuMovECF_MapaResumo(std::string, uint16_t u, int32_t l, REG_DPL_MAPA_RESUMO* mapa,
                                           const std::vector<REG_DPL_MR_ALIQ>*) {
    if (!mapa) return false;
    return Atende({"OnAtuMovECF_MapaResumo", {{"ecf", mapa->iPonteiroECF}, {"dia", mapa->iDataMovimento}}}, u, l);
}

ENTRADA _ROSTAL_DPL_OnAtuMovECF_TrocaOperador(std::string, uint16_t u, int32_t l, REG_DPL_TROCA_OPERADOR* troca,
                                              const std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO>*) {
    if (!troca) return false;
    return Atende({"OnAtuMovECF_TrocaOperador",
                   {{"ecf", troca->iPonteiroECF}, {"dia", troca->iData}, {"coo", troca->lCOO}, {"tipo", troca->cTipo}}},
                  u, l);
}

ENTRADA _ROSTAL_DPL_GravaLogCOO(std::string, uint16_t u, int32_t l, uint16_t ecf, REG_DPL_LOGCOO* log) {
    if (!log) return false;
    if (!Atende({"GravaLogCOO", {{"ecf", ecf}, {"dia", log->iData}, {"coo", log->lCOO}, {"tipo", log->cTipoOperacao}}},
                u, l))
        return false;
    std::ofstream f(CaminhoUltimo(ecf), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(log), sizeof *log);
    return static_cast<bool>(f);
}

ENTRADA _ROSTAL_DPL_LeUltimoLogCOO(std::string, uint16_t u, int32_t l, uint16_t ecf, REG_DPL_LOGCOO* log) {
    if (!log) return false;
    if (!Atende({"LeUltimoLogCOO", {{"ecf", ecf}}}, u, l)) return false;
    std::ifstream f(CaminhoUltimo(ecf), std::ios::binary);
    REG_DPL_LOGCOO lido{};
    if (!f.read(reinterpret_cast<char*>(&lido), sizeof lido)) return false;
    *log = lido;
    return true;
}

ENTRADA _ROSTAL_DPL_OnTesteConexaoBaseCentral() { return Atende({"OnTesteConexaoBaseCentral", {}}, 0, 0); }

ENTRADA _ROSTAL_DPL_UltimaRecusa(std::string* motivo) {
    if (UltimaRecusaRoteiro().empty()) return false;
    if (motivo) *motivo = UltimaRecusaRoteiro();
    return true;
}
