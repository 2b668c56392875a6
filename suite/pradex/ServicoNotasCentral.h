#pragma once
// The back office's notes-number service over the central database: after
// Inicializa with a session of the company, each NSU request takes the next
// number of the company and branch (one counter each, starting at 1), in one
// transaction, so programs sharing the database never get the same number.
#include <memory>
#include <string>

#include "suite/pradex/ServicoNotas.h"

class CConexaoPradex;

class CServicoNotasCentral final : public IZTServicoNotas {
public:
    CServicoNotasCentral();
    ~CServicoNotasCentral() override;

    // S_OK, or the connection's failure (see ConexaoPradex.h).
    HRESULT Inicializa(const REG_NOTAS_INICIALIZACAO& regInicializacao) override;
#define ZT_RESERVADO(k) \
    HRESULT Reservado##k() override { return E_NOTIMPL; }
    ZT_RESERVADO(02) ZT_RESERVADO(03) ZT_RESERVADO(04) ZT_RESERVADO(05) ZT_RESERVADO(06) ZT_RESERVADO(07)
    ZT_RESERVADO(08) ZT_RESERVADO(09) ZT_RESERVADO(10) ZT_RESERVADO(11) ZT_RESERVADO(12) ZT_RESERVADO(13)
    ZT_RESERVADO(14) ZT_RESERVADO(15) ZT_RESERVADO(16) ZT_RESERVADO(17) ZT_RESERVADO(18) ZT_RESERVADO(19)
    ZT_RESERVADO(20) ZT_RESERVADO(21) ZT_RESERVADO(22) ZT_RESERVADO(23) ZT_RESERVADO(24) ZT_RESERVADO(25)
#undef ZT_RESERVADO
    // The next NSU of the request's branch; 0x8000FFFF before Inicializa.
    HRESULT SolicitaNSU(const REG_NOTAS_PEDIDO_NSU& regPedido, REG_NOTAS_RESPOSTA_NSU* pRegResposta) override;

private:
    std::unique_ptr<CConexaoPradex> m_conexao;
};

// Puts the service in this process's class table (CLSID_ZTServicoNotas).
void RegistraServicoNotas();
