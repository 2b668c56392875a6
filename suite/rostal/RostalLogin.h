#pragma once
// The bridge's own login: which company and user a till works for. A session
// named on the till's command line is accepted only when the central database
// holds it for that company and user; otherwise the bridge asks for company,
// user and password, checks the password against its hash and creates the
// session. The asking goes through a prompt backend: the Qt window in a
// program with a Qt application, a script in tests, none otherwise.
#include <cstdint>
#include <string>

#include "contracts/local/RegistrosDPL.h"

class CBaseCentral;

struct RostalDadosLogin {
    std::string empresa;   // Windows-1252
    std::string usuario;
    std::string senha;
};

class IRostalPedeLogin {
public:
    virtual ~IRostalPedeLogin() = default;
    // Fills the three fields (company may come pre-filled); false when the
    // operator gives up. `aviso` is empty or says why the last try failed.
    virtual bool Pede(RostalDadosLogin* dados, const std::string& aviso) = 0;
    // The last try was refused and the login ends: tells the operator why.
    virtual void Recusado(const std::string& /*motivo*/) {}
};

// Replaces the prompt backend (null: the default one). Returns the previous.
__attribute__((visibility("default"))) IRostalPedeLogin* RostalDefinePedeLogin(IRostalPedeLogin* backend);

inline constexpr int kTentativasLogin = 3;

// Fills the control record's company, user and session when the login is
// accepted; false and the record's company, user and session cleared when not.
bool RostalAutentica(CBaseCentral& base, REG_DPL_CONTROLE* controle);

// Copies the company's (and one branch's) data into the control record.
bool RostalPreencheEmpresa(CBaseCentral& base, const std::string& empresa, int filial, REG_DPL_CONTROLE* controle);

// The Qt window (defined only where the library is built with Qt).
IRostalPedeLogin* RostalPedeLoginQt();
