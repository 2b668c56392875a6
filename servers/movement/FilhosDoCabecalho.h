#pragma once
// Headers and their children (items, instalments, cheques) in the day files
// of the cash server and the month files of the pre-sale and DAV servers.
// Every child a stored header names lies inside its file, is named by no
// other header, and names that header back (its owner field; 0 is a child
// written before the servers stamped the owner and names no one). A child
// file that lost whole records (cut, emptied) or whose places hold another
// document's children answers 16022, the torn-record number, to every read
// and write of that day or month: the next document's children would land in
// places a stored document reads as its own. Headers of any status count: a
// deleted document's children still hold their places.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/files/ZTArqEx.h"

// One child file: its path, record length and where a child keeps the 32-bit
// position of its owner (kSemDono: its records keep none the server set).
// Opened when a header first names a child in it; a missing file with
// children named was lost.
class CFilhosConferidos {
public:
    static constexpr size_t kSemDono = static_cast<size_t>(-1);

    CFilhosConferidos(std::string caminho, int tamanho, size_t donoEm)
        : m_caminho(std::move(caminho)), m_tamanho(tamanho), m_donoEm(donoEm) {}

    // Children ponteiro..ponteiro+quantidade-1 of owner `dono`; `cadaUm`, if
    // given, sees each child (its position and bytes) for its own children.
    int Confere(uint32_t ponteiro, uint32_t quantidade, uint32_t dono,
                const std::function<int(uint32_t, const uint8_t*)>& cadaUm = {}) {
        if (ponteiro == 0 || quantidade == 0) return 0;
        int r = AbreUmaVez();
        if (r != 0) return r;
        if (int64_t{ponteiro} + quantidade - 1 > m_quantidade) return ZTARQ_REGISTRO_INCOMPLETO;
        std::vector<uint8_t> registro(static_cast<size_t>(m_tamanho));
        for (uint32_t k = 0; k < quantidade; ++k) {
            const uint32_t pos = ponteiro + k;
            if (m_donos[pos] != 0) return ZTARQ_REGISTRO_INCOMPLETO;   // a child of two headers
            m_donos[pos] = 1;
            r = m_arquivo.LeRegistro(static_cast<int>(pos), registro.data());
            if (r != 0) return r;
            uint32_t nomeado = 0;
            if (m_donoEm != kSemDono) std::memcpy(&nomeado, registro.data() + m_donoEm, sizeof nomeado);
            if (nomeado != 0 && nomeado != dono) return ZTARQ_REGISTRO_INCOMPLETO;
            if (cadaUm) {
                r = cadaUm(pos, registro.data());
                if (r != 0) return r;
            }
        }
        return 0;
    }

private:
    int AbreUmaVez() {
        if (m_aberto) return 0;
        int r = m_arquivo.Abre(m_caminho.c_str(), 'L', m_tamanho, 0, 1);
        int32_t quantidade = 0;
        if (r == 0) r = m_arquivo.ContaRegistros(&quantidade);
        if (r != 0) return r;
        m_quantidade = quantidade;
        m_donos.assign(static_cast<size_t>(quantidade) + 1, 0);
        m_aberto = true;
        return 0;
    }

    std::string m_caminho;
    int m_tamanho;
    size_t m_donoEm;
    CZTArqEx m_arquivo;
    bool m_aberto = false;
    int32_t m_quantidade = 0;
    std::vector<uint8_t> m_donos;   // positions already named by a header
};

// Every header 1..registros of `cabecalhos` (records of type Cabecalho with
// lPonteiroItens, iQtdItens, lPonteiroParcelas, iQtdParcelas) against its
// item and instalment files; `donoItem`/`donoParcela` are where a child keeps
// its header's position.
template <class Cabecalho>
int ConfereFilhosDosCabecalhos(CZTArqEx& cabecalhos, int32_t registros, const std::string& caminhoItens,
                               int tamanhoItem, size_t donoItem, const std::string& caminhoParcelas,
                               int tamanhoParcela, size_t donoParcela) {
    CFilhosConferidos itens(caminhoItens, tamanhoItem, donoItem);
    CFilhosConferidos parcelas(caminhoParcelas, tamanhoParcela, donoParcela);
    for (int32_t pos = 1; pos <= registros; ++pos) {
        Cabecalho c;
        int r = cabecalhos.LeRegistro(pos, &c);
        const uint32_t dono = static_cast<uint32_t>(pos);
        if (r == 0) r = itens.Confere(c.lPonteiroItens, c.iQtdItens, dono);
        if (r == 0) r = parcelas.Confere(c.lPonteiroParcelas, c.iQtdParcelas, dono);
        if (r != 0) return r;
    }
    return 0;
}
