#include "pos/front/CupomNaImpressora.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "foundation/registry/Caminhos.h"
#include "platform/win/Brancos.h"
#include "platform/win/Descritor.h"
#include "pos/front/ImpressoraTela.h"

namespace {

// The E14 record (Ato COTEPE/ICMS 17/04), 0-based offsets: the serial, the
// CCF, the COO and the cancellation indicator ("S" or "N").
constexpr size_t kSerie = 3, kLarguraSerie = 20;
constexpr size_t kCCF = 46, kCOO = 52, kLarguraContador = 6;
constexpr size_t kCancelado = 122;

// The temporaries: "MFD", six characters, ".tmp" in the installation's
// tmp/ (GeraArquivoTemporario); the lock file beside them.
constexpr const char* kPrefixo = "MFD";
constexpr size_t kTamanhoNome = 13;
constexpr const char* kTrava = "MFD.trava";

bool SoDigitos(const std::string& texto) {
    if (texto.empty()) return false;
    for (char c : texto)
        if (c < '0' || c > '9') return false;
    return true;
}

bool Sobra(const std::string& nome) {
    return nome.size() == kTamanhoNome && nome.rfind(kPrefixo, 0) == 0 &&
           nome.compare(nome.size() - 4, 4, ".tmp") == 0;
}

void RemoveSobras(const std::string& pasta) {
    std::error_code ec;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta, ec)) {
        const std::string nome = entrada.path().filename().string();
        if (Sobra(nome)) std::filesystem::remove(entrada.path(), ec);
    }
}

// The lock every question holds shared from before its temporary exists
// until it is removed; the sweep takes it exclusively and without waiting,
// so it never meets a live question's file. The lock goes with the process:
// a killed question's file is found by the next sweep.
CDescritor AbreTrava(const std::string& pasta) {
    return CDescritor(::open((pasta + kTrava).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

std::mutex g_mutexRespostas;
// By serial, COO and CCF: an answer is the record's, which names all three.
std::map<std::tuple<std::string, int32_t, int32_t>, ECupomNaImpressora> g_respostas;

}  // namespace

ECupomNaImpressora CupomNoArquivoMFD(const std::string& caminho, const std::string& serie, int32_t coo, int32_t ccf) {
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) return ECupomNaImpressora::semResposta;
    for (std::string linha; std::getline(arquivo, linha);) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.rfind("E14", 0) != 0 || linha.size() <= kCancelado) continue;
        const std::string textoCOO = linha.substr(kCOO, kLarguraContador);
        if (!SoDigitos(textoCOO) || std::stol(textoCOO) != coo) continue;
        const std::string textoCCF = linha.substr(kCCF, kLarguraContador);
        if (TextoAparado(linha.substr(kSerie, kLarguraSerie)) != TextoAparado(serie) || !SoDigitos(textoCCF) ||
            std::stol(textoCCF) != ccf)
            return ECupomNaImpressora::semResposta;
        if (linha[kCancelado] == 'N') return ECupomNaImpressora::fechado;
        if (linha[kCancelado] == 'S') return ECupomNaImpressora::cancelado;
        return ECupomNaImpressora::semResposta;
    }
    return ECupomNaImpressora::semResposta;
}

void RemoveSobrasArquivoMFD() {
    const std::string pasta = PegaDiretorioTemporario();
    const CDescritor trava = AbreTrava(pasta);
    if (!trava.Aberto() || ::flock(trava.Fd(), LOCK_EX | LOCK_NB) != 0) return;
    RemoveSobras(pasta);
}

ECupomNaImpressora CupomNaImpressora(CImpressoraTela& impressora, const std::string& serie, int32_t coo, int32_t ccf) {
    const auto chave = std::make_tuple(TextoAparado(serie), coo, ccf);
    {
        std::scoped_lock trava(g_mutexRespostas);
        if (const auto r = g_respostas.find(chave); r != g_respostas.end()) return r->second;
    }
    RemoveSobrasArquivoMFD();
    const std::string pasta = PegaDiretorioTemporario();
    const CDescritor trava = AbreTrava(pasta);
    if (!trava.Aberto() || ::flock(trava.Fd(), LOCK_SH) != 0) return ECupomNaImpressora::semResposta;
    const std::string arquivo = GeraArquivoTemporario(kPrefixo);
    if (arquivo.empty()) return ECupomNaImpressora::semResposta;
    struct Remove {
        const std::string& caminho;
        ~Remove() { std::remove(caminho.c_str()); }
    } remove{arquivo};
    if (!impressora.ArquivoMFDDoCOO(arquivo, coo)) return ECupomNaImpressora::semResposta;
    PontoMorte(morte::CupomMFDGerado);
    const ECupomNaImpressora resposta = CupomNoArquivoMFD(arquivo, serie, coo, ccf);
    if (resposta != ECupomNaImpressora::semResposta) {
        std::scoped_lock travaRespostas(g_mutexRespostas);
        g_respostas[chave] = resposta;
    }
    return resposta;
}
