#include "foundation/files/ZTArqMarca.h"

#include <chrono>
#include <random>
#include <thread>

#include "foundation/files/ZTArqEx.h"

CZTArqMarca::CZTArqMarca(int* resultado, const char* pasta, BYTE tipo) {
    const int r = Marca(pasta, tipo);
    if (resultado) *resultado = r;
}

CZTArqMarca::~CZTArqMarca() { Desmarca(); }

int CZTArqMarca::Marca(const char* pasta, BYTE tipo, int /*usuario*/, const char* /*siglaModulo*/) {
    // The deadline is kept on the clock itself: whole milliseconds taken at
    // both ends could give up to one millisecond early.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(ZTArqTempoLimiteMarca(50000));
    if (m_arquivo.valid()) return ZTARQ_MARCA_JA_FEITA;

    m_caminho = pasta ? pasta : "";
    if (!m_caminho.empty() && m_caminho.back() != '/' && m_caminho.back() != '\\') m_caminho += '/';
    m_caminho += "XXMARCA" + std::to_string(tipo) + ".DAT";

    thread_local std::minstd_rand sorteio{std::random_device{}()};
    for (;;) {
        DWORD erro = 0;
        SharedFile f = SharedFile::Open(m_caminho, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, &erro);
        if (f.valid()) {
            m_arquivo = std::move(f);
            return 0;
        }
        const bool esgotado = std::chrono::steady_clock::now() >= prazo;
        if (erro == ERROR_ACCESS_DENIED) {
            if (esgotado) return ZTARQ_ACESSO_NEGADO;
            std::this_thread::yield();
            continue;
        }
        // A missing folder never appears by waiting; every other failure is
        // taken as another writer holding the mark.
        if (erro == ERROR_PATH_NOT_FOUND || erro == ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(erro);
        if (esgotado) return PegaMensagemMarcaOcupada(tipo);
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + sorteio() % 30));
    }
}

int CZTArqMarca::Desmarca() {
    m_arquivo.Close();
    return 0;
}
