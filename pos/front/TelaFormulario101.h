#pragma once
// The sales screen's form as the logic classes see it: the sales screen's
// logic and the sales it hands work to (scale, pre-sale) speak to its
// controls through this interface only.
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/local/RegistrosDPL.h"
#include "contracts/servers/FiltroPreVenda.h"

// Form 101 as the logic sees it. Value fields hold 8-decimal money and show
// a number of decimals; lookups take their company, files and positions.
class ITelaFormulario101 {
public:
    virtual ~ITelaFormulario101() = default;
    virtual void SetTexto(int controle, const std::string& texto) = 0;
    virtual std::string GetTexto(int controle) = 0;
    virtual void Habilita(int controle, bool habilita) = 0;
    virtual void Mostra(int controle, bool mostra) = 0;
    virtual void Foca(int controle) = 0;
    virtual bool Marcado(int controle) = 0;
    virtual void Marca(int controle, bool marcado) = 0;

    virtual void SetValor(int controle, int64_t valor8, int casas) = 0;
    virtual int64_t GetValor(int controle) = 0;       // 8 implied decimals
    virtual int GetCasas(int controle) = 0;
    // Whether what the value field shows reads as a value: letters or a sign
    // the field does not take leave its last value behind an unreadable text.
    virtual bool ValorLegivel(int /*controle*/) { return true; }
    // Unit discount: percentage mode (the value control's mode of the form's start).
    virtual void SetModoDesconto(bool percentual) = 0;
    virtual bool EmModoPercentual() = 0;

    // The tape list 1032.
    virtual void AdicionaLinhaLista(const std::string& texto) = 0;
    virtual void LimpaLista() = 0;
    virtual void SetFonteFita(int altura, int largura) = 0;
    virtual void SetLarguraColunaFita(int largura) = 0;

    // Lookups (Rubesk's calls).
    virtual void SetEmpresaBusca(int controle, const std::string& empresa, int32_t usuario, int32_t sessao) = 0;
    virtual void SetArquivosBusca(int controle, const std::vector<std::string>& arquivos) = 0;
    // A named value of a lookup: "CodigoCliente", "Filial", "Posicao", "TabPreco".
    virtual void SetValorBusca(int controle, const std::string& nome, int32_t valor) = 0;
    virtual void SetPosicaoBusca(int controle, int32_t posicao) = 0;
    virtual void SetFiltroPreVenda(const tagREG_FITLRO_JQ_APLPS& filtro) = 0;
    virtual void SetUtilizarF6(int controle, bool utilizar) = 0;
    // The form's Enter-as-Tab handling (CZTEnter) on or off.
    virtual void SetEnterComoTab(bool) {}
    // Runs the supervisor authorisation (dialog 124) over `registro`: true
    // with the accepted user's code when one was accepted.
    virtual bool ExecutaAutorizacao(REG_DPL_CONTROLE& /*registro*/, uint16_t& /*codigo*/) { return false; }
};
