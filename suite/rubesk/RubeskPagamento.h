#pragma once
// The instalments page's lookups: payment conditions (file 17) by their
// code, payment forms (file 16) by their record position. The control shows
// the condition's code text (or the form's code) and puts the name in its
// label. A typed code is resolved when the field is left: a condition by its
// code text or its number, a form by its code.
#include <cstdint>
#include <string>

#include "contracts/local/RegistrosDPL.h"
#include "suite/rubesk/Rubesk.h"

class CEditCondPgtoDplLogica : public CZTJQBaseEditLogica {
public:
    void SetNomeArqCondPgto(const std::string& condicoes);
    // True when the condition was found (code 0: true, forgotten).
    bool SetPosicaoCondPgto(uint16_t codigo);
    uint16_t GetPosicaoCondPgto() const { return m_codigo; }
    void ResolveDigitado() override;

private:
    uint16_t m_codigo = 0;
};

class CEditFormaPgtoDplLogica : public CZTJQBaseEditLogica {
public:
    void SetNomeArqFormaPgto(const std::string& formas);
    // True when record `registro` exists (0: true, forgotten).
    bool SetPosicaoFormaPgto(uint16_t registro);
    uint16_t GetPosicaoFormaPgto() const { return m_registro; }
    void ResolveDigitado() override;

private:
    uint16_t m_registro = 0;
};
