#pragma once
// The TEF administrative call, apart from any window: the choice of the card
// network by the till's TEF module setting, the questions of OK, and the
// worker thread that runs the manager's administrative transaction while the
// dialog keeps painting.
//
// Threads: the worker runs the TEF client only. Whatever the client does on
// the screen (message boxes, the operator's text, the receipt printing, the
// COO log) is carried to the user-interface thread by a blocking call of the
// window's queue; the manager's texts (1) and the end (2) arrive there as
// queued messages carrying their values. Between the worker's start and the
// end message the user-interface thread does not touch the client.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/WinTypes.h"

class CVendaroTEF;
class IVendaroTelaVenda;
class IMessageBoxBackend;

// Control numbers of the dialog.
inline constexpr int kRadioCielo = 1106, kRadioTecban = 1107, kRadioHipercard = 1124;

struct SRadiosTEF {
    int selecionado = 0;              // 0: none
    std::vector<int> habilitados;
};
// The radio buttons for the till's TEF module setting (0 or above 7: none).
SRadiosTEF RadiosTEFAdministrativo(BYTE moduloTEF);

// Runs work on the user-interface thread.
class IFilaInterface {
public:
    virtual ~IFilaInterface() = default;
    // Runs `tarefa` there and waits until it has run; at once when called there.
    virtual void Executa(const std::function<void()>& tarefa) = 0;
    virtual bool NaInterface() const = 0;
};

// The dialog as the logic sees it.
class IJanelaTEFAdministrativo {
public:
    virtual ~IJanelaTEFAdministrativo() = default;
    virtual HWND GetJanela() = 0;
    virtual IFilaInterface& Fila() = 0;
    virtual bool RadioMarcado(int controle) = 0;
    virtual void DefineRadio(int controle, bool marcado, bool habilitado) = 0;
    virtual void HabilitaBotoes(bool habilita) = 0;   // OK and Cancel
    virtual void Encerra(bool confirmado) = 0;
    // Any thread: queued to the user-interface thread, which then calls
    // CTEFAdministrativo::OnMensagemTEF with the same values.
    virtual void PostaMensagemTEF(int wParam, const std::string& texto, DWORD milissegundos) = 0;
};

class CTEFAdministrativo {
public:
    // `tela`: the sales screen (COO log); `recebimentoContas`: the document's
    // bill payment by TEF.
    CTEFAdministrativo(IJanelaTEFAdministrativo& janela, IVendaroTelaVenda& tela, BYTE moduloTEF,
                       std::function<bool()> recebimentoContas);
    ~CTEFAdministrativo();   // joins a worker still running
    CTEFAdministrativo(const CTEFAdministrativo&) = delete;
    CTEFAdministrativo& operator=(const CTEFAdministrativo&) = delete;

    void OnInitDialog();
    void OnOK();
    void OnMensagemTEF(int wParam, const std::string& texto, DWORD milissegundos);
    // While true, Esc, Cancel and the close box change nothing.
    bool Executando() const { return m_executando; }

private:
    class CTelaDoTrabalhador;
    class CCaixasNaInterface;
    static void ThreadAdministrativo(CTEFAdministrativo* dialogo);

    IJanelaTEFAdministrativo& m_janela;
    IVendaroTelaVenda& m_tela;
    BYTE m_moduloTEF;
    std::function<bool()> m_recebimentoContas;
    std::unique_ptr<CTelaDoTrabalhador> m_telaTrabalhador;
    std::unique_ptr<CVendaroTEF> m_cliente;
    std::shared_ptr<IMessageBoxBackend> m_caixasAnteriores;
    std::thread m_trabalhador;
    bool m_executando = false;
};
