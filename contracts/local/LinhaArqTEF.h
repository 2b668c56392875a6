#pragma once
// One line of a TEF payment manager's answer file, as the answer reader
// (Nuvrel's CJQLArquivoTEF) hands it to the till.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

class CLinhaArqTEF {
public:
    CLinhaArqTEF() = default;
    CLinhaArqTEF(WORD campo, WORD posicao, std::string texto, bool conteudoEhTexto)
        : m_iCampo(campo), m_iPosicao(posicao), m_sTexto(std::move(texto)), m_bConteudoEhTexto(conteudoEhTexto) {}
    CLinhaArqTEF(const CLinhaArqTEF&) = default;
    CLinhaArqTEF& operator=(const CLinhaArqTEF&) = default;

    WORD GetCampo() const { return m_iCampo; }
    WORD GetPosicao() const { return m_iPosicao; }
    std::string GetTexto() const { return m_sTexto; }
    bool GetConteudoEhTexto() const { return m_bConteudoEhTexto; }

private:
    WORD m_iCampo = 0;
    WORD m_iPosicao = 0;
    std::string m_sTexto;
    bool m_bConteudoEhTexto = false;
};
