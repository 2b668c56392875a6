#include "pos/payment/VendaroPagamento.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/win/LoteRegistro.h"
#include "platform/win/MessageBox.h"
#include "pos/payment/EncerramentoVenda.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/payment/tef/VendaroTEF.h"
#include "printer/core/Lumeta.h"
#include "pos/store/Legendas.h"

bool CVendaroPagamento::VerificaTEFPendente() {
    const int m = std::atoi(RecuperaTEFRegistry("ModuloTEF", 0).c_str());
    if (m != 0) m_controle.cModuloTEF = static_cast<uint8_t>(m);   // the module left pending wins
    const char modulo = static_cast<char>(m_controle.cModuloTEF);
    if (modulo == 0) return true;
    FechaComprovanteNaoFiscalVinculado();
    FechaRelatorioGerencial();

    bool resultado = true;
    {
        // The client's constructor rewrites "ModuloTEF"; what it found pending
        // is judged on its own folders, whatever the number of networks set up.
        const std::string moduloGravado = RecuperaTEFRegistry("ModuloTEF", 0);
        CVendaroTEF tef(&m_tela, modulo);
        if (!tef.HaPendente()) {
            SalvaTEFRegistry("ModuloTEF", moduloGravado);
            return true;
        }
        // A confirmation still in the request folder would be deleted by the
        // activity check: let the manager take it first.
        if (!tef.AguardaRequisicaoTomada() || !tef.GerenciadorAtivo(modulo)) {
            SalvaTEFRegistry("ModuloTEF", moduloGravado);
            MessageBoxA(m_tela.GetJanela(), "O Gerenciador Padrão não está ativo!", kLegendaDuplano,
                        MB_OK | MB_ICONWARNING);
            return false;
        }
        resultado = tef.RecuperaPendentes(true);
        struct stat st {};
        if (resultado && ::stat(tef.GetArqResposta().c_str(), &st) == 0) {
            tef.ConfirmaTransacao(false, true, false);
            Aguarda(2000);
        }
    }
    if (!resultado) return false;
    m_tela.GetVenda().cupomAberto = false;
    m_tela.RegistraLogCOO(7);
    return true;
}

void CVendaroPagamento::EncerraTEFPendente() {
    // The manager's answers are waited for outside the batch.
    if (const auto tef = ClienteTEFPendente(m_tela, static_cast<char>(m_controle.cModuloTEF)))
        tef->RecuperaPendentes(true);
}

std::unique_ptr<CVendaroTEF> ClienteTEFPendente(IVendaroTelaVenda& tela, char moduloControle) {
    const std::string moduloGravado = RecuperaTEFRegistry("ModuloTEF", 0);
    const int m = std::atoi(moduloGravado.c_str());
    const char modulo = static_cast<char>(m != 0 ? m : moduloControle);
    if (modulo == 0) return nullptr;
    // The client's constructor rewrites "ModuloTEF": kept as it was when
    // nothing is pending, by rolling the constructor's writes back (nothing
    // is committed).
    CLoteRegistro lote;
    auto tef = std::make_unique<CVendaroTEF>(&tela, modulo);
    if (!tef->HaPendente()) {
        SalvaTEFRegistry("ModuloTEF", moduloGravado);   // without the batch (its lock refused), written back
        return nullptr;
    }
    lote.Conclui();
    return tef;
}
