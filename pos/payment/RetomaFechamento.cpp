// The end of a closing that a crash cut short, at the next start, from the
// closing record and the sale's mirror in the profile section "Cupom": the
// coupon stored once, exported, and its TEF transaction either left to be
// confirmed (decided) or cancelled with the coupon (undecided: the pending-TEF
// check then undoes it).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "contracts/local/CupomCanceladoAberto.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Diagnostico.h"
#include "platform/win/LoteRegistro.h"
#include "platform/win/Profile.h"
#include "pos/payment/EmpresaControle.h"
#include "pos/payment/EncerramentoVenda.h"
#include "pos/payment/EtapaFechamento.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/payment/tef/Aguarda.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "pos/store/Legendas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kSecao = "Cupom";

template <typename T>
std::vector<T> LeEspelho(const char* valor) {
    std::vector<BYTE> dados;
    std::vector<T> registros;
    if (!GetProfileBinary(kSecao, valor, dados)) return registros;
    registros.resize(dados.size() / sizeof(T));
    if (!registros.empty()) std::memcpy(static_cast<void*>(registros.data()), dados.data(), registros.size() * sizeof(T));
    return registros;
}

void EsvaziaEspelho() {
    static const BYTE vazio = 0;
    const REG_DPL_CX_CC cabecalho{};
    WriteProfileBinary(kSecao, "Cabecalho", reinterpret_cast<const BYTE*>(&cabecalho), sizeof cabecalho);
    for (const char* valor : {"ItensCupom", "Parcelas", "Cheques"}) WriteProfileBinary(kSecao, valor, &vazio, 0);
}

// A closing cut short before the printer took its discount or surcharge
// (its subtotal is still the items' sum): the mirror goes back to the coupon
// the printer holds, the items' nets as their final values and that
// subtotal as its total, so the coupon is cancelled and stored as printed.
// A printer that does not give its subtotal leaves the mirror as it is.
void VoltaAoCupomAntesDoAjuste(int32_t coo) {
    std::vector<REG_DPL_CX_CI> antes;
    int64_t subtotal = 0;
    if (!LeCupomAntesDoAjuste(coo, &antes, &subtotal)) return;
    const auto cabecalhos = LeEspelho<REG_DPL_CX_CC>("Cabecalho");
    const auto itens = LeEspelho<REG_DPL_CX_CI>("ItensCupom");
    if (cabecalhos.size() != 1 || cabecalhos.front().lNumeroCupom != coo || itens.size() != antes.size()) return;
    CY impressora{};
    if (!SubTotal(impressora)) {
        ZtDiagnostico("RetomaFechamentoInterrompido", "printer subtotal unknown for COO " + std::to_string(coo));
        return;
    }
    if (impressora.int64 != subtotal) return;
    REG_DPL_CX_CC cabecalho = cabecalhos.front();
    cabecalho.vValorTotal = subtotal;
    CLoteRegistro lote;
    WriteProfileBinary(kSecao, "Cabecalho", reinterpret_cast<const BYTE*>(&cabecalho), sizeof cabecalho);
    WriteProfileBinary(kSecao, "ItensCupom", reinterpret_cast<const BYTE*>(antes.data()),
                       static_cast<UINT>(antes.size() * sizeof(REG_DPL_CX_CI)));
    lote.Conclui();
}

// The closing's mirror in the profile, when it is the coupon the record
// names: one header, with the record's COO, ECF and day, never a record
// without its COO and day.
bool CupomDoEspelho(const REG_ETAPA_FECHAMENTO& etapa, REG_DPL_CX_CC* cupom) {
    const auto cabecalhos = LeEspelho<REG_DPL_CX_CC>("Cabecalho");
    if (cabecalhos.size() == 1) *cupom = cabecalhos.front();
    return cabecalhos.size() == 1 && etapa.lNumeroCupom != 0 && etapa.iDataEmissao != 0 &&
           cupom->lNumeroCupom == etapa.lNumeroCupom && cupom->iPonteiroECF == etapa.iPonteiroECF &&
           cupom->iDataEmissao == etapa.iDataEmissao;
}

}  // namespace

int32_t CVendaroPagamento::LocalizaCupomFechamento(int32_t coo, WORD ecf, WORD dia) {
    const std::string empresa = Empresa(m_controle);
    CVendaroDados dados;
    REG_DPL_CX_CC cabecalho{};
    int32_t achado = 0;
    for (int32_t r = 1; dados.LeCupomFiscal(empresa, r, &cabecalho); ++r)
        if (cabecalho.lNumeroCupom == coo && cabecalho.iPonteiroECF == ecf && cabecalho.iDataEmissao == dia) achado = r;
    return achado;
}

// The closing record of a cancellation about to reach the printer, with the
// printer's COO before it when the printer gives one (in `etapa` too).
// False when the profile refuses the record.
bool CVendaroPagamento::GravaEtapaAntesDoCancelamento(const REG_DPL_CX_CC& cupom, EEtapaFechamento passo,
                                                      const std::string* texto, REG_ETAPA_FECHAMENTO* etapa) {
    char numero[261] = {};   // the printer layer's COO text
    REG_ETAPA_FECHAMENTO r{};
    r.lNumeroCupom = cupom.lNumeroCupom;
    r.iPonteiroECF = cupom.iPonteiroECF;
    r.iDataEmissao = cupom.iDataEmissao;
    r.cEtapa = static_cast<uint8_t>(passo);
    if (NumeroCupom(numero)) r.lCOOImpressora = std::atoi(numero);
    *etapa = r;
    return GravaEtapaFechamento(r, texto);
}

// A message naming a coupon by its COO in six digits, between two texts.
void CVendaroPagamento::AvisoComCOO(const std::string& antes, int32_t coo, const std::string& depois, UINT estilo) {
    char numero[16];
    std::snprintf(numero, sizeof numero, "%.6d", coo);
    MessageBoxA(m_tela.GetJanela(), (antes + numero + depois).c_str(), kLegendaDuplano, MB_OK | estilo);
}

// A closing record whose sale is not in the mirror cannot be finished: the
// operator is told which coupon to check on the printer.
void CVendaroPagamento::AvisoVendaNaoEncontrada(int32_t coo) {
    ZtDiagnostico("RetomaFechamentoInterrompido", "no mirrored sale for COO " + std::to_string(coo));
    AvisoComCOO("O fechamento do Cupom Fiscal Nº ", coo,
                " foi interrompido e a venda não está guardada no caixa.\n\nConfira esse cupom na impressora.",
                MB_ICONEXCLAMATION);
}

// Without its closing record a cancellation must not reach the printer.
void CVendaroPagamento::AvisoEtapaNaoGravada() {
    MessageBoxA(m_tela.GetJanela(),
                "Não foi possível registrar o cancelamento no caixa. O Cupom Fiscal não foi cancelado.",
                kLegendaDuplano, MB_OK | MB_ICONERROR);
}

bool CVendaroPagamento::ImpressoraCancelouCupom(const REG_ETAPA_FECHAMENTO& etapa) {
    bool cancelou = false;
    if (ImpressoraCancelou(etapa, &cancelou)) return cancelou;
    char ultimo[261] = {};   // the printer layer's COO text
    char texto[640];
    if (NumeroCupom(ultimo) && std::atoi(ultimo) > 0)
        std::snprintf(texto, sizeof texto,
                      "O cancelamento do Cupom Fiscal Nº %.6d foi interrompido e a impressora não informa se ele "
                      "foi feito.\n\nO último documento da impressora é o Nº %.6d.\n\nConfira na bobina: a "
                      "impressora imprimiu o cancelamento do Cupom Fiscal Nº %.6d?",
                      etapa.lNumeroCupom, std::atoi(ultimo), etapa.lNumeroCupom);
    else
        std::snprintf(texto, sizeof texto,
                      "O cancelamento do Cupom Fiscal Nº %.6d foi interrompido e a impressora não informa se ele "
                      "foi feito.\n\nConfira na bobina: a impressora imprimiu o cancelamento do Cupom Fiscal Nº "
                      "%.6d?",
                      etapa.lNumeroCupom, etapa.lNumeroCupom);
    return MessageBoxA(m_tela.GetJanela(), texto, kLegendaDuplano,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CVendaroPagamento::AvisoPendenteSemImpressora(const REG_ETAPA_FECHAMENTO& etapa) {
    const bool cancelamento = etapa.cEtapa >= static_cast<uint8_t>(EEtapaFechamento::Cancelando);
    AvisoComCOO(cancelamento ? "O cancelamento do Cupom Fiscal Nº " : "O fechamento do Cupom Fiscal Nº ",
                etapa.lNumeroCupom,
                " foi interrompido e não pode ser concluído: a impressora não responde.\n\nNenhum cupom será "
                "aberto e nenhum comando fiscal será executado até que ele seja concluído.",
                MB_ICONEXCLAMATION);
}

// A coupon whose cancellation the printer refuses (its day has passed)
// stands as the printer keeps it, paid by its card: the transaction is
// decided for confirmation (the pending-TEF check confirms it, never undoes
// it) and the instalments are posted.
void CVendaroPagamento::MantemCupomComCartao(const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CP>& parcelas) {
    if (ContaParcelasTEF(parcelas) > 0) SalvaTEFRegistry("TEF-Confirmando", "1");
    PostaParcelas(cupom, parcelas);
    AvisoComCOO("A impressora não cancelou o Cupom Fiscal Nº ", cupom.lNumeroCupom,
                ".\n\nO cupom continua válido e pago como foi impresso; a transação do cartão será confirmada.",
                MB_ICONEXCLAMATION);
}

// The last coupon's cancellation (control panel) that a crash cut short:
// the printer tells whether it cancelled; if so, the rest is finished once,
// else the operator is told that the coupon stands.
bool CVendaroPagamento::RetomaCancelamentoUltimo(const REG_ETAPA_FECHAMENTO& etapa) {
    if (static_cast<EEtapaFechamento>(etapa.cEtapa) == EEtapaFechamento::CancelandoUltimo) {
        bool aberto = false;
        // The printer does not answer: the record waits.
        if (!TemCupomAberto(&aberto)) {
            AvisoPendenteSemImpressora(etapa);
            return false;
        }
        if (!ImpressoraCancelouCupom(etapa)) {
            LimpaEtapaFechamento();
            AvisoComCOO("O cancelamento do Cupom Fiscal Nº ", etapa.lNumeroCupom,
                        " não foi concluído pela impressora.\n\nO cupom continua válido.", MB_ICONEXCLAMATION);
            return true;
        }
        GravaEtapaFechamento(etapa.lNumeroCupom, etapa.iPonteiroECF, etapa.iDataEmissao,
                             EEtapaFechamento::UltimoCanceladoImpressora);
    }
    REG_DPL_CX_CC cupom{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    if (!ConcluiCancelamentoUltimo(etapa.lNumeroCupom, cupom, itens, parcelas, cheques)) return false;
    LimpaEtapaFechamento();
    return true;
}

// The coupon the printer ended but the till never stored, stored from the
// mirror: cancelled, items and all, when the printer cancelled it open.
// False, the operator told, when the store refuses it.
bool CVendaroPagamento::GravaCupomDoEspelho(const REG_ETAPA_FECHAMENTO& etapa, REG_DPL_CX_CC& cupom,
                                            std::vector<REG_DPL_CX_CI>& itens, std::vector<REG_DPL_CX_CP>& parcelas,
                                            std::vector<REG_DPL_CX_CP_CHQ>& cheques, std::string& texto) {
    const auto passo = static_cast<EEtapaFechamento>(etapa.cEtapa);
    itens = LeEspelho<REG_DPL_CX_CI>("ItensCupom");
    parcelas = LeEspelho<REG_DPL_CX_CP>("Parcelas");
    cheques = LeEspelho<REG_DPL_CX_CP_CHQ>("Cheques");
    texto = LeTextoFechamento();
    cupom.lPosFisica = 0;
    if (passo == EEtapaFechamento::Cancelando || passo == EEtapaFechamento::CanceladoImpressora ||
        passo == EEtapaFechamento::CanceladoGravado) {
        // The printer cancelled the open coupon before it was stored.
        cupom.cStatus = 1;
        MarcaCupomCanceladoAberto(&cupom);
        for (auto& item : itens) item.cCancelado = 1;
        MarcaPagamentosNaoRegistrados(cupom.lNumeroCupom, parcelas);
    }
    if (!CVendaroDados().GravaCupomFiscal(Empresa(m_controle), cupom, &itens, &parcelas, &cheques, texto)) {
        // The printer holds the coupon and only the mirror describes it:
        // both stay, and the till does not sell over them.
        AvisoComCOO("Não foi possível gravar o Cupom Fiscal Nº ", cupom.lNumeroCupom,
                    ", já concluído na impressora.\n\nEle continua guardado no caixa e será gravado no próximo "
                    "início. O caixa será encerrado.",
                    MB_ICONEXCLAMATION);
        return false;
    }
    if (cupom.cStatus == 1)
        GravaEtapaFechamento(etapa.lNumeroCupom, etapa.iPonteiroECF, etapa.iDataEmissao,
                             EEtapaFechamento::CanceladoGravado);
    PontoMorteTEF(morte::RetomaGravado);
    return true;
}

// What the interrupted step left undone, the coupon stored: `passo` is the
// record's step, or CanceladoGravado for an open coupon cancelled and stored.
void CVendaroPagamento::ConcluiEtapaInterrompida(EEtapaFechamento passo, const REG_ETAPA_FECHAMENTO& etapa,
                                                 REG_DPL_CX_CC& cupom, std::vector<REG_DPL_CX_CI>& itens,
                                                 std::vector<REG_DPL_CX_CP>& parcelas, const std::string& texto) {
    switch (passo) {
    case EEtapaFechamento::CanceladoGravado:
        // The open coupon cancelled and stored: its export and COO log.
        ExportaVenda(cupom, itens, parcelas, false);
        m_tela.RegistraLogCOO(10);
        break;
    case EEtapaFechamento::Cancelando:
        // A stored coupon whose cancellation (receipt not printed) was cut
        // short: a printer that cancelled it already would refuse a second
        // cancellation, so only the store is finished then.
        if (cupom.cStatus == 0) {
            if (ImpressoraCancelouCupom(etapa))
                MarcaCupomCancelado(cupom, itens, parcelas);
            else if (!CancelaCupomFechado(cupom, itens, parcelas, texto))
                MantemCupomComCartao(cupom, parcelas);
        }
        break;
    case EEtapaFechamento::CanceladoImpressora:
        if (cupom.cStatus == 0) MarcaCupomCancelado(cupom, itens, parcelas);
        break;
    default: {
        // Exported once: the file itself says whether it was written.
        if (passo < EEtapaFechamento::Exportado && !VendaExportada(m_controle, cupom)) ExportaVenda(cupom, itens, parcelas, false);
        PontoMorteTEF(morte::RetomaExportado);
        const bool temTEF = ContaParcelasTEF(parcelas) > 0;
        const bool decidida =
            passo == EEtapaFechamento::Confirmado || RecuperaTEFRegistry("TEF-Confirmando", 0) == "1";
        if (temTEF && !decidida) {
            // The receipt was never confirmed: the coupon goes, the
            // pending-TEF check undoes the transaction.
            if (!CancelaCupomFechado(cupom, itens, parcelas, texto)) MantemCupomComCartao(cupom, parcelas);
        } else {
            PostaParcelas(cupom, parcelas);
        }
        break;
    }
    }
}

bool CVendaroPagamento::RetomaFechamentoInterrompido() {
    const auto registroEtapa = LeEtapaFechamento();
    if (!registroEtapa) return true;
    const REG_ETAPA_FECHAMENTO etapa = *registroEtapa;
    const auto passo = static_cast<EEtapaFechamento>(etapa.cEtapa);

    // What the TEF printing may have left open goes first.
    FechaComprovanteNaoFiscalVinculado();
    FechaRelatorioGerencial();
    bool aberto = false;
    if (!TemCupomAberto(&aberto)) {
        // The printer does not answer: the record waits.
        AvisoPendenteSemImpressora(etapa);
        return false;
    }
    if (passo == EEtapaFechamento::CancelandoUltimo || passo == EEtapaFechamento::UltimoCanceladoImpressora)
        return RetomaCancelamentoUltimo(etapa);
    if (aberto) {
        // Not ended on the printer: the restart cancels it with the mirror,
        // as the printer holds it.
        if (passo == EEtapaFechamento::Encerrando) VoltaAoCupomAntesDoAjuste(etapa.lNumeroCupom);
        LimpaEtapaFechamento();
        return true;
    }

    REG_DPL_CX_CC cupom{};
    std::vector<REG_DPL_CX_CI> itens;
    std::vector<REG_DPL_CX_CP> parcelas;
    std::vector<REG_DPL_CX_CP_CHQ> cheques;
    std::string texto;
    const int32_t registro = LocalizaCupomFechamento(etapa.lNumeroCupom, etapa.iPonteiroECF, etapa.iDataEmissao);
    const bool jaGravado = registro > 0;
    if (jaGravado) {
        if (!CVendaroDados().LeCupomFiscalCompleto(Empresa(m_controle), registro, &cupom, &itens, &parcelas,
                                                   &cheques, &texto))
            return false;
    } else if (!CupomDoEspelho(etapa, &cupom)) {
        AvisoVendaNaoEncontrada(etapa.lNumeroCupom);
        LimpaEtapaFechamento();
        return true;
    } else if (!GravaCupomDoEspelho(etapa, cupom, itens, parcelas, cheques, texto)) {
        return false;
    }

    ConcluiEtapaInterrompida(passo == EEtapaFechamento::CanceladoGravado || (!jaGravado && cupom.cStatus == 1)
                                 ? EEtapaFechamento::CanceladoGravado
                                 : passo,
                             etapa, cupom, itens, parcelas, texto);
    LimpaEtapaFechamento();
    EsvaziaEspelho();
    return true;
}
