#pragma once
// Dialog 109 "Tovra ECF Duplano - Sincronizar Informações": the eight groups
// of master files the operator may refresh. The logic speaks to its window
// through ITelaSincroniza (check boxes by number); the window lives in
// VendaroSincronizaQt.cpp.
#include <cstdint>

#include "platform/win/WinTypes.h"

class QWidget;

// Check boxes of dialog 109, in the order of the eight group flags.
inline constexpr int kCaixasSincroniza[8] = {1125, 1126, 1127, 1128, 1130, 1129, 1131, 1132};
inline constexpr int kBotaoMarcarTodos = 1304;

class ITelaSincroniza {
public:
    virtual ~ITelaSincroniza() = default;
    virtual bool Marcado(int controle) = 0;
    virtual void Marca(int controle, bool marcado) = 0;
};

class CVendaroSincroniza {
public:
    // Every box starts cleared.
    void OnInitDialog(ITelaSincroniza& tela);
    // All eight ticked: clears them all; otherwise ticks them all.
    void OnMarcarTodos(ITelaSincroniza& tela);
    // The eight check states into the flags, in the table's order.
    void OnOK(ITelaSincroniza& tela);

    BYTE grupos[8] = {};
};

// Runs dialog 109 modally over `dialogo`: true when it closed with OK.
bool ExecutaSincronizaQt(CVendaroSincroniza& dialogo, QWidget* pai);
