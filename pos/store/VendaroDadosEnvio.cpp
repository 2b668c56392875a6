// Upload of the till's movements to the central database through the bridge:
// coupons, COO log, Mapa Resumo and operator changes. Each record is marked in
// its local file as soon as the bridge accepts it, so an interrupted run is
// simply repeated; files are removed only when nothing in them is pending.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/Caminhos.h"
#include "platform/win/Diagnostico.h"
#include "platform/win/MessageBox.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/DadosCupomFiscal.h"
#include "pos/store/PosicaoFinanceira.h"
#include "pos/store/ConferenciaLogCOO.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "pos/store/Legendas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

// The entry that closes a run: the ECF's latest entry, sent as its latest
// central entry (the kind of the binding's copy of that entry too).
constexpr uint8_t kTipoLogVinculo = 16;
// The entry written before a run's sending starts.
constexpr uint8_t kTipoLogInicioEnvio = 17;
constexpr int kTentativasRemocaoCupons = 10;

// The session record of the open company; null without application information.
const REG_DPL_CONTROLE* Sessao() {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    return app ? &app->GetControle() : nullptr;
}

std::string EmpresaDaSessao() {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    return app ? app->GetCodigoEmpresa() : std::string();
}

// Opens an existing movement file for the marks: read and write, other
// writers kept out, never created.
bool AbreParaMarcar(CZTArqEx& arquivo, const std::string& caminho, int tamanho) {
    return ZtAbreArquivoLocal(arquivo, caminho, 'G', tamanho, false) == 0;
}

// A payment form by its record number in file 16 (the local reference that
// the instalments carry).
bool LeFormaPagamentoDoEnvio(const std::string& empresa, uint16_t registro, REG_DPL_FORMAPGTO* forma) {
    LimpaRegistros(forma, 1);
    std::string c16;
    if (!ZtCaminhoArquivoLocal(ARQ_DPL_FORMAPGTO, empresa, &c16) || !ArquivoExiste(c16)) return false;
    CZTArqEx a16;
    if (ZtAbreArquivoLocal(a16, c16, 'L', sizeof(REG_DPL_FORMAPGTO), false) != 0) return false;
    const int n = ZtQuantidadeRegistros(a16);
    if (registro < 1 || registro > n) return false;
    REG_DPL_FORMAPGTO lida{};
    if (a16.LeRegistro(registro, &lida) != 0) return false;
    *forma = lida;
    return true;
}

// A coupon's items as the central database takes them: an item sold at the
// till (not from a pre-sale) carries the session's values when it has none.
std::vector<REG_DPL_CX_CI> ItensDoEnvio(CJQDPLDadosCupomFiscal& cupom, const REG_DPL_CX_CC& cabecalho,
                                        const REG_DPL_CONTROLE& sessao) {
    std::vector<REG_DPL_CX_CI> itens;
    for (int32_t i = 0; i < cupom.GetQuantidadeItens(); ++i) {
        REG_DPL_CX_CI item{};
        cupom.GetItem(i).GetRegistro(item);
        if (cabecalho.lSeqPreVenda == 0 && item.cTipo == 0 && item.iCampo84 == 0) {
            item.iCampo84 = sessao.iValor68;
            item.cCampo86 = sessao.cFlag1496;
        }
        itens.push_back(item);
    }
    return itens;
}

// A coupon's instalments and cheques as the central database takes them;
// false when an instalment's payment form is missing here.
bool ParcelasDoEnvio(const std::string& empresa, CJQDPLDadosCupomFiscal& cupom, std::vector<REG_DPL_CX_CP>& parcelas,
                     std::vector<REG_DPL_CX_CP_CHQ>& cheques) {
    bool formas = true;
    for (int32_t p = 0; formas && p < cupom.GetQuantidadeParcelas(); ++p) {
        CJQDPLDadosCupomFiscalParcela& parcela = cupom.GetParcela(p);
        REG_DPL_CX_CP registro{};
        parcela.GetRegistro(registro);
        // Locally the instalment names its form by record number; the
        // central database knows the form by its pointer.
        REG_DPL_FORMAPGTO forma{};
        formas = LeFormaPagamentoDoEnvio(empresa, registro.iPonteiroFormaPgto, &forma);
        registro.iPonteiroFormaPgto = forma.iPonteiroFormaPgto;
        parcelas.push_back(registro);
        for (int32_t k = 0; k < parcela.GetQuantidadeCheques(); ++k) {
            REG_DPL_CX_CP_CHQ cheque{};
            parcela.GetCheque(k).GetRegistro(cheque);
            cheques.push_back(cheque);
        }
    }
    return formas;
}

// The installation's mark of the last CCF the central database holds moved
// over those of `aceitos` that follow it; false when it could not be written.
bool AvancaCCFNaBaseCentral(const std::string& empresa, int32_t ecf, const std::set<int32_t>& aceitos) {
    int32_t marca = CVendaroDados::CCFNaBaseCentral(empresa, ecf);
    const int32_t antes = marca;
    while (aceitos.count(marca + 1)) ++marca;
    return marca == antes || CVendaroDados::MarcaCCFNaBaseCentral(empresa, ecf, marca);
}

// A line about one coupon of the sending ("Cupom COO 000123 (ECF 1) ..."),
// kept for the operator and written to the diagnostics.
void AvisoDoEnvio(std::vector<std::string>& avisos, const REG_DPL_CX_CC& c, const std::string& oque) {
    char texto[96];
    std::snprintf(texto, sizeof texto, "Cupom COO %06d (ECF %d) ", c.lNumeroCupom, static_cast<int>(c.iPonteiroECF));
    const std::string linha = texto + oque;
    avisos.push_back(linha);
    ZtDiagnostico("EnviaMovimentos", linha);
}

// Each of the coupon's instalments that go to the customer's financial
// position, as the bridge's entry `entrada` takes them: posted as the closing
// posts them, or removed as the cancellation removes them (the instalment
// counted from 0). True when each was taken (removing a posting that is not
// there changes nothing); a bridge without the entry does nothing, as at the
// closing and the cancellation.
bool PosicaoFinanceiraDoCupom(const std::string& empresa, uint16_t u, int32_t l, CBibliotecaRostal& rostal,
                              const REG_DPL_CX_CC& cabecalho, CJQDPLDadosCupomFiscal& cupom, const char* entrada) {
    const auto chama = rostal.Entrada<RostalPosFinCXFn>(entrada);
    if (!chama) return true;
    const bool remove = std::string(entrada) == "ExcluiCXPosFinCliente";
    for (int32_t p = 0; p < cupom.GetQuantidadeParcelas(); ++p) {
        REG_DPL_CX_CP parcela{};
        cupom.GetParcela(p).GetRegistro(parcela);
        REG_DPL_FORMAPGTO forma{};
        if (!LeFormaPagamentoDoEnvio(empresa, parcela.iPonteiroFormaPgto, &forma)) return false;
        if (!VaiParaPosicaoFinanceira(forma)) continue;
        REG_DPL_POS_FIN_CX lancamento = LancamentoPosicaoFinanceira(cabecalho, parcela, static_cast<size_t>(p));
        if (remove) lancamento.iNrParcela = static_cast<uint16_t>(p);
        if (!chama(empresa, u, l, &lancamento)) return false;
    }
    return true;
}

// Posts the coupon's instalments that go to the customer's financial position.
bool LancaPosicaoFinanceira(const std::string& empresa, uint16_t u, int32_t l, CBibliotecaRostal& rostal,
                            const REG_DPL_CX_CC& cabecalho, CJQDPLDadosCupomFiscal& cupom) {
    return PosicaoFinanceiraDoCupom(empresa, u, l, rostal, cabecalho, cupom, "IncluiCXPosFinCliente");
}

// Removes the postings of a coupon cancelled after its closing that the
// cancellation could not remove (the central database did not answer).
bool RemovePosicaoFinanceira(const std::string& empresa, uint16_t u, int32_t l, CBibliotecaRostal& rostal,
                             const REG_DPL_CX_CC& cabecalho, CJQDPLDadosCupomFiscal& cupom) {
    return PosicaoFinanceiraDoCupom(empresa, u, l, rostal, cabecalho, cupom, "ExcluiCXPosFinCliente");
}

// The coupon's text, items and instalments read from their files: 0, or
// the file that could not be read.
uint16_t LePartesDoCupom(CVendaroDados& dados, const std::string& empresa, CJQDPLDadosCupomFiscal& cupom, CZTArqEx& a3,
                         CZTArqEx& a4, CZTArqEx& a5) {
    if (!dados.LeTextoCupom(empresa, &cupom)) return ARQ_DPL_CX_TEXTO;
    if (!dados.LeItensCupom(empresa, &cupom, &a3)) return ARQ_DPL_CX_CI;
    if (!dados.LeParcelasCupom(empresa, &cupom, &a4, &a5)) return ARQ_DPL_CX_CP;
    return 0;
}

// A customer's coupon not yet sent may have been closed while the central
// database did not answer: its instalments go to the financial position
// first (posted already, they are the same). Cancelled after its closing
// while it did not answer, its postings are removed (removed already,
// nothing changes). Null when done or nothing to do, else what was not done.
const char* AcertaPosicaoFinanceira(const std::string& empresa, uint16_t u, int32_t l, CBibliotecaRostal& rostal,
                                    const REG_DPL_CX_CC& cabecalho, CJQDPLDadosCupomFiscal& cupom) {
    if (cabecalho.cEnviado != 1 && cabecalho.lPonteiroCliente != 0) {
        const bool cancelado = cabecalho.cStatus == 1;
        const bool feito = cancelado ? RemovePosicaoFinanceira(empresa, u, l, rostal, cabecalho, cupom)
                                     : LancaPosicaoFinanceira(empresa, u, l, rostal, cabecalho, cupom);
        if (!feito)
            return cancelado ? "parcelas não retiradas da posição financeira"
                             : "parcelas não lançadas na posição financeira";
    }
    return nullptr;
}

// Why the bridge's last entry answered false: the central database refusing
// a record it holds otherwise (true, with its text naming both), or anything
// else, a connection lost among them (false).
bool RecusaDaBase(CBibliotecaRostal& rostal, std::string* motivo) {
    const auto recusa = rostal.Entrada<RostalUltimaRecusaFn>("UltimaRecusa");
    return recusa && recusa(motivo);
}

// A record of another ECF than this till's (another till's files copied
// in): this till never sends it; the line that names it on the tape.
std::string LinhaDeOutroECF(const std::string& oque, int ecf, int esteECF, const std::string& caminho) {
    char texto[96];
    std::snprintf(texto, sizeof texto, " do ECF %d em ", ecf);
    std::string linha = oque + texto + caminho;
    std::snprintf(texto, sizeof texto, ": de outro ECF (este caixa é o ECF %d), não vai por este caixa.", esteECF);
    return linha + texto;
}

// Deletes a file; a folder in its place is not a file and stays.
bool RemoveArquivo(const std::string& caminho) { return ::unlink(caminho.c_str()) == 0; }

// Deletes the company's files `numeros` that exist, one try each.
void RemoveArquivosExistentes(const std::string& empresa, std::initializer_list<uint16_t> numeros) {
    for (uint16_t n : numeros) {
        std::string caminho;
        if (ZtCaminhoArquivoLocal(n, empresa, &caminho) && ArquivoExiste(caminho)) RemoveArquivo(caminho);
    }
}

// Whether the COO log can be read and holds entries: a false answer of
// LeLogCOO then means only that the ECF has none.
bool LogCOOLegivel(const std::string& empresa) {
    std::vector<REG_DPL_LOGCOO> entradas;
    return CVendaroDados().ListaLogCOO(empresa, &entradas);
}

// The ECF's latest COO log entry as a new entry of `tipo`, stamped now (the
// printer's moment) and not yet sent; false when the printer's date lies past
// the system's days, and the entry is not written.
bool CarimbaLogCOO(REG_DPL_LOGCOO& log, uint8_t tipo) {
    log.cEnviado = 0;
    log.cTipoOperacao = tipo;
    return CVendaroDados::CarimbaLogCOOAgora(log);
}

}  // namespace

// ---------------------------------------------------------------- the run

bool CVendaroDados::AtualizaMovimentosECF(const std::string& empresa, uint16_t u, int32_t l, bool semLogCOO) {
    m_avisosEnvio.clear();
    m_cuponsRecusados.clear();
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    // Without the summary nothing is known to be sent: the run has failed
    // (answering true would let the day closing close the company).
    if (!ContaMovimentos(empresa, &contagem)) return false;
    // Damaged files are named on the synchronisation's tape, also when no
    // movement is pending (a zero-filled COO log counts none), and the run
    // is no success; the whole coupons in them still go, one whose children
    // are damaged does not.
    bool danificados = false;
    for (const std::string& dano : DanosArquivosCupons(empresa)) {
        m_avisosEnvio.push_back(dano);
        ZtDiagnostico("EnviaMovimentos", dano);
        danificados = true;
    }
    const bool cupons = contagem.iCupons[kContagemPendente] > 0;
    const bool logCOO = contagem.iLogCOO[kContagemPendente] > 0;
    const bool mapas = contagem.iMapaResumo[kContagemPendente] > 0;
    const bool trocas = contagem.iTrocaOperador[kContagemPendente] > 0;
    if (!cupons && !logCOO && !mapas && !trocas) return !danificados;

    const REG_DPL_CONTROLE* sessao = Sessao();
    const int32_t ecf = sessao ? sessao->iPonteiroECF : 0;

    // The run's own COO log entries are stamped today: on a day outside the
    // system's days (the last day's closing finished after 31/12/2026) they
    // are not written, and the movements still go up.
    const bool comLogCOO = !semLogCOO && PegaDMAHoje() != 0;
    if (comLogCOO) {
        REG_DPL_LOGCOO log{};
        // No entry of this ECF yet (a readable log holding other ECFs'
        // entries only): there is nothing to copy, and none is written.
        if (LeLogCOO(empresa, ecf, &log)) {
            int32_t registro = 0;
            if (CarimbaLogCOO(log, kTipoLogInicioEnvio) && !GravaLogCOO(empresa, log, &registro, TRUE)) return false;
        } else if (!LogCOOLegivel(empresa)) {
            return false;
        }
    }

    bool resultado = !danificados;
    if (cupons && !EnviaCuponsFiscais(empresa, u, l)) resultado = false;
    if (logCOO && !EnviaLogCOO(empresa, u, l)) resultado = false;
    if (mapas && !EnviaMapaResumo(empresa, u, l)) resultado = false;
    if (resultado) RemoveArquivosMapaResumo(empresa, u, l);
    if (trocas && !EnviaTrocaOperador(empresa, u, l)) resultado = false;
    if (resultado) RemoveArquivosTrocaOperador(empresa, u, l);

    // A log that lacks the entries of coupons the files hold (cut, deleted)
    // is not begun again: the gap stays in sight of every synchronisation
    // until the company's closing removes both.
    if (resultado && comLogCOO && LogCOOIncompleto(empresa, ecf).Vazio()) {
        REG_DPL_LOGCOO log{};
        const bool temEntrada = LeLogCOO(empresa, ecf, &log);
        if (!temEntrada && !LogCOOLegivel(empresa)) return false;
        // Stamped first: a printer past the system's days leaves the log as it is.
        if (temEntrada && CarimbaLogCOO(log, kTipoLogVinculo)) {
            RemoveArquivoLogCOO(empresa, u, l);
            int32_t registro = 0;
            if (!GravaLogCOO(empresa, log, &registro, TRUE)) return false;
            CBibliotecaRostal rostal;
            if (!rostal.Carregada()) return false;
            const auto grava = rostal.Entrada<RostalLogCOOEcfFn>("GravaLogCOO");
            REG_DPL_LOGCOO enviado = log;   // texts unmasked: the central log keeps them readable
            if (grava && grava(empresa, u, l, log.iPonteiroECF, &enviado))
                MarcaLogCOOEnviado(empresa, registro);
            else
                resultado = false;
        }
    }
    return resultado;
}

// ---------------------------------------------------------------- sending steps

// Every coupon goes again while any is pending: the central database
// keeps one per company, ECF, day and COO, and the run stays repeatable.
// A coupon the till cannot put together (its ECF unknown here, a part
// unreadable, an instalment's form missing) is reported with its COO and
// left pending; the others still go. One the central database refuses
// (it holds another coupon, or another posting, under that key) is
// reported with both and left pending, and the others still go: that
// refusal stands whatever is sent after it. A bridge that fails
// otherwise (the database no longer answers) ends the step.
bool CVendaroDados::EnviaCuponsFiscais(const std::string& empresa, uint16_t u, int32_t l) {
    std::string c1;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &c1)) return false;
    if (!ArquivoExiste(c1)) return true;
    CZTArqEx a1;
    if (!AbreParaMarcar(a1, c1, sizeof(REG_DPL_CX_CC))) return false;
    CBibliotecaRostal rostal;
    const auto envia = rostal.Entrada<RostalCuponsFiscaisFn>("OnAtuMovECF_CuponsFiscais");
    if (!envia) return false;
    const REG_DPL_CONTROLE* sessao = Sessao();
    if (!sessao) return false;

    bool resultado = true;
    const auto aviso = [&](const REG_DPL_CX_CC& c, const std::string& oque) { AvisoDoEnvio(m_avisosEnvio, c, oque); };
    const auto naoEnviado = [&](const REG_DPL_CX_CC& c, const std::string& motivo) {
        aviso(c, "não enviado: " + motivo);
        resultado = false;
    };
    // The bridge answered false: a refusal is reported and the next coupon
    // follows (true); anything else is reported and ends the step (false).
    const auto falhaBridge = [&](const REG_DPL_CX_CC& c, const std::string& oque) {
        std::string motivo;
        if (RecusaDaBase(rostal, &motivo)) {
            naoEnviado(c, oque + " recusado pela base central: " + motivo);
            m_cuponsRecusados.push_back({c.iPonteiroECF, c.iDataEmissao, c.lNumeroCupom});
            return true;
        }
        naoEnviado(c, "a base central deixou de responder (" + oque + "); vai no próximo envio");
        return false;
    };
    CZTArqEx a3, a4, a5;
    std::set<int32_t> aceitos;   // the CCFs of this ECF the central database took in this run
    const int n = ZtQuantidadeRegistros(a1);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_CX_CC cabecalho{};
        if (a1.LeRegistro(r, &cabecalho) != 0) return false;
        REG_DPL_ECF emissor{};
        CJQDPLDadosCupomFiscal cupom;
        cupom.SetRegistro(cabecalho);
        // A coupon the till cannot put together is named with its COO and
        // the file it could not read, and the next ones still go up.
        const auto ilegivel = [&](uint16_t arquivo) {
            std::string caminho;
            NomeArquivo(arquivo, empresa, &caminho);
            // Already in the central database: only its local copy is lost.
            if (cabecalho.cEnviado == 1)
                aviso(cabecalho, "já está na base central; sua cópia local está ilegível em " + caminho);
            else
                naoEnviado(cabecalho, "ilegível em " + caminho);
        };
        if (!LeEmissor(empresa, cabecalho.iPonteiroECF, &emissor)) {
            naoEnviado(cabecalho, "ECF desconhecido");
            continue;
        }
        // Another ECF's coupon (another till's files copied in) is never
        // sent from here: named, left where it is, and the run is no success.
        if (cabecalho.iPonteiroECF != sessao->iPonteiroECF) {
            char ecf[64];
            std::snprintf(ecf, sizeof ecf, "de outro ECF (este caixa é o ECF %d)", static_cast<int>(sessao->iPonteiroECF));
            naoEnviado(cabecalho, ecf + std::string(" em ") + c1);
            continue;
        }
        if (const uint16_t arquivo = LePartesDoCupom(*this, empresa, cupom, a3, a4, a5)) {
            ilegivel(arquivo);
            continue;
        }

        std::vector<REG_DPL_CX_CI> itens = ItensDoEnvio(cupom, cabecalho, *sessao);
        std::vector<REG_DPL_CX_CP> parcelas;
        std::vector<REG_DPL_CX_CP_CHQ> cheques;
        const bool formas = ParcelasDoEnvio(empresa, cupom, parcelas, cheques);

        if (!formas) {
            naoEnviado(cabecalho, "forma de pagamento de uma parcela desconhecida");
            continue;
        }
        if (const char* naoFeito = AcertaPosicaoFinanceira(empresa, u, l, rostal, cabecalho, cupom)) {
            if (falhaBridge(cabecalho, naoFeito)) continue;
            return false;
        }

        REG_DPL_CX_CC enviado = cabecalho;
        if (!envia(emissor.iFilial, empresa, u, l, &enviado, &itens, &parcelas, &cheques, cupom.GetTexto())) {
            if (falhaBridge(cabecalho, "cupom")) continue;
            return false;
        }
        PontoMorte(morte::EnvioCupomAceito);
        aceitos.insert(int32_t{cabecalho.lNumeroCCF});
        if (cabecalho.cEnviado == 1) continue;
        cabecalho.cEnviado = 1;
        int pos = r;
        if (ZtGravaRegistroLocal(a1, &cabecalho, &pos) != 0) return false;
    }
    // The installation's mark of what the central database holds moves over
    // the CCFs it took, only while they follow the mark without a gap: a
    // coupon missing or left out stops it, so the mark never covers a
    // coupon the central database lacks.
    if (!AvancaCCFNaBaseCentral(empresa, sessao->iPonteiroECF, aceitos)) return false;
    return resultado;
}

bool CVendaroDados::EnviaLogCOO(const std::string& empresa, uint16_t u, int32_t l) {
    std::string c8;
    if (!NomeArquivo(ARQ_DPL_LOGCOO, empresa, &c8)) return false;
    if (!ArquivoExiste(c8)) return true;
    CZTArqEx a8;
    if (!AbreParaMarcar(a8, c8, sizeof(REG_DPL_LOGCOO))) return false;
    CBibliotecaRostal rostal;
    const auto envia = rostal.Entrada<RostalMovLogCOOFn>("OnAtuMovECF_LogCOO");
    if (!envia) return false;
    const REG_DPL_CONTROLE* sessao = Sessao();
    if (!sessao) return false;
    const int n = ZtQuantidadeRegistros(a8);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_LOGCOO log{};
        if (a8.LeRegistro(r, &log) != 0) return false;
        // A zeroed record is damage (named by DanosArquivosCupons), no entry.
        if (log.cEnviado == 1 || log.iData == 0) continue;
        // Another ECF's entry (another till's log copied in) is neither sent
        // nor marked by this till, like that ECF's coupons.
        if (log.iPonteiroECF != sessao->iPonteiroECF) continue;
        // Every entry not marked is sent before it is marked: the entries
        // that reach the central database otherwise (the binding's copy of
        // its latest entry, a run's closing entry) are written or marked
        // once it holds them, and one it refused stays to be sent here.
        REG_DPL_LOGCOO enviado = log;   // as stored, texts masked
        int32_t saida = 0;
        if (!envia(empresa, u, l, &enviado, &saida)) return false;
        log.cEnviado = 1;
        int pos = r;
        if (ZtGravaRegistroLocal(a8, &log, &pos) != 0) return false;
    }
    return true;
}

bool CVendaroDados::EnviaMapaResumo(const std::string& empresa, uint16_t u, int32_t l) {
    std::string c6;
    if (!NomeArquivo(ARQ_DPL_MAPA_RESUMO, empresa, &c6)) return false;
    if (!ArquivoExiste(c6)) return true;
    CZTArqEx a6;
    if (!AbreParaMarcar(a6, c6, sizeof(REG_DPL_MAPA_RESUMO))) return false;
    CBibliotecaRostal rostal;
    const auto envia = rostal.Entrada<RostalMapaResumoFn>("OnAtuMovECF_MapaResumo");
    if (!envia) return false;
    const REG_DPL_CONTROLE* sessao = Sessao();
    if (!sessao) return false;
    bool resultado = true;
    CZTArqEx a7;
    const int n = ZtQuantidadeRegistros(a6);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_MAPA_RESUMO mapa{};
        if (a6.LeRegistro(r, &mapa) != 0) return false;
        if (mapa.cEnviado == 1) continue;
        if (mapa.iPonteiroECF != sessao->iPonteiroECF) {
            char texto[64];
            std::snprintf(texto, sizeof texto, "Mapa Resumo da redução Z %04d", static_cast<int>(mapa.iContReducaoZ));
            const std::string linha = LinhaDeOutroECF(texto, mapa.iPonteiroECF, sessao->iPonteiroECF, c6);
            m_avisosEnvio.push_back(linha);
            ZtDiagnostico("EnviaMovimentos", linha);
            resultado = false;
            continue;
        }
        // The day's summary goes only after every coupon of that day and ECF.
        T_Lista<CJQDPLDadosCupomFiscal> cupons;
        if (!ListaCuponsFiscais(empresa, mapa.iDataMovimento, mapa.iPonteiroECF, &cupons)) return false;
        // A coupon the central database refused in this run is reported
        // already; it does not keep its day's summary back.
        for (int32_t i = 0; i < cupons.GetQuantidade(); ++i) {
            if (cupons.GetItem(i).GetEnviado() == 1) continue;
            REG_DPL_CX_CC c{};
            cupons.GetItem(i).GetRegistro(c);
            const std::array<int32_t, 3> chave = {c.iPonteiroECF, c.iDataEmissao, c.lNumeroCupom};
            if (std::find(m_cuponsRecusados.begin(), m_cuponsRecusados.end(), chave) == m_cuponsRecusados.end())
                return false;
        }
        std::vector<REG_DPL_MR_ALIQ> aliquotas;
        if (!LeAliquotasMapaResumo(empresa, mapa, &aliquotas, &a7)) return false;
        REG_DPL_MAPA_RESUMO enviado = mapa;
        if (!envia(empresa, u, l, &enviado, &aliquotas)) return false;
        mapa.cEnviado = 1;
        int pos = r;
        if (ZtGravaRegistroLocal(a6, &mapa, &pos) != 0) return false;
    }
    return resultado;
}

// A refused operator change does not hold back the ones after it: each is a
// reading of its own.
bool CVendaroDados::EnviaTrocaOperador(const std::string& empresa, uint16_t u, int32_t l) {
    std::string c9;
    if (!NomeArquivo(ARQ_DPL_TROCA_OPERADOR, empresa, &c9)) return false;
    if (!ArquivoExiste(c9)) return true;
    CZTArqEx a9;
    if (!AbreParaMarcar(a9, c9, sizeof(REG_DPL_TROCA_OPERADOR))) return false;
    CBibliotecaRostal rostal;
    const auto envia = rostal.Entrada<RostalTrocaOperadorFn>("OnAtuMovECF_TrocaOperador");
    if (!envia) return false;
    const REG_DPL_CONTROLE* sessao = Sessao();
    if (!sessao) return false;
    bool resultado = true;
    CZTArqEx a10;
    const int n = ZtQuantidadeRegistros(a9);
    for (int r = 1; r <= n; ++r) {
        REG_DPL_TROCA_OPERADOR troca{};
        if (a9.LeRegistro(r, &troca) != 0) {
            resultado = false;
            continue;
        }
        if (troca.cEnviado == 1) continue;
        if (troca.iPonteiroECF != sessao->iPonteiroECF) {
            char texto[64];
            std::snprintf(texto, sizeof texto, "Troca de operador COO %06u", static_cast<unsigned>(troca.lCOO));
            const std::string linha = LinhaDeOutroECF(texto, troca.iPonteiroECF, sessao->iPonteiroECF, c9);
            m_avisosEnvio.push_back(linha);
            ZtDiagnostico("EnviaMovimentos", linha);
            resultado = false;
            continue;
        }
        std::vector<REG_DPL_TROCA_OPERADOR_FORMA_PGTO> formas;
        REG_DPL_TROCA_OPERADOR enviada = troca;
        if (!LeFormasPgtoTrocaOperador(empresa, troca, &formas, &a10) || !envia(empresa, u, l, &enviada, &formas)) {
            resultado = false;
            continue;
        }
        troca.cEnviado = 1;
        int pos = r;
        if (ZtGravaRegistroLocal(a9, &troca, &pos) != 0) resultado = false;
    }
    return resultado;
}

bool CVendaroDados::EnviaCuponsFiscais() {
    const REG_DPL_CONTROLE* s = Sessao();
    return s && EnviaCuponsFiscais(EmpresaDaSessao(), s->iUsuario, s->lSessao);
}

bool CVendaroDados::EnviaLogCOO() {
    const REG_DPL_CONTROLE* s = Sessao();
    return s && EnviaLogCOO(EmpresaDaSessao(), s->iUsuario, s->lSessao);
}

bool CVendaroDados::EnviaMapaResumo() {
    const REG_DPL_CONTROLE* s = Sessao();
    return s && EnviaMapaResumo(EmpresaDaSessao(), s->iUsuario, s->lSessao);
}

bool CVendaroDados::EnviaTrocaOperador() {
    const REG_DPL_CONTROLE* s = Sessao();
    return s && EnviaTrocaOperador(EmpresaDaSessao(), s->iUsuario, s->lSessao);
}

// ---------------------------------------------------------------- removal of sent files

bool CVendaroDados::RemoveArquivosCupons(const std::string& empresa, uint16_t, int32_t) {
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    if (!ContaMovimentos(empresa, &contagem) || contagem.iCupons[kContagemPendente] > 0) return true;
    // A damaged coupon file stays for its restoring: a coupon cut out of it
    // is not counted pending, and would be lost with the files. (A coupon
    // whose children are damaged is still pending and keeps them anyway.)
    std::string c1;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &c1)) return true;
    for (const std::string& dano : DanosArquivosCupons(empresa))
        if (dano.find("Arquivo " + c1 + " ") == 0) return true;
    for (uint16_t n = ARQ_DPL_CX_CC; n <= ARQ_DPL_CX_CHQ; ++n) {
        std::string caminho;
        if (!NomeArquivo(n, empresa, &caminho) || !ArquivoExiste(caminho)) continue;
        bool removido = false;
        for (int tentativa = 0; tentativa < kTentativasRemocaoCupons && !removido; ++tentativa)
            removido = RemoveArquivo(caminho);
        if (!removido) {
            const std::string texto = "Não foi possível remover o arquivos " + caminho + ".";
            MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
        }
    }
    return true;
}

bool CVendaroDados::RemoveArquivosMapaResumo(const std::string& empresa, uint16_t, int32_t) {
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    if (!ContaMovimentos(empresa, &contagem) || contagem.iMapaResumo[kContagemPendente] > 0) return true;
    RemoveArquivosExistentes(empresa, {ARQ_DPL_MAPA_RESUMO, ARQ_DPL_MR_ALIQ});
    return true;
}

// Any pending entry keeps the file: an entry is pending only while the
// central database does not hold it.
bool CVendaroDados::RemoveArquivoLogCOO(const std::string& empresa, uint16_t, int32_t) {
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    if (!ContaMovimentos(empresa, &contagem)) return true;
    if (contagem.iLogCOO[kContagemPendente] == 0) RemoveArquivosExistentes(empresa, {ARQ_DPL_LOGCOO});
    return true;
}

// An operator change has no central copy: a pending one always keeps its files.
bool CVendaroDados::RemoveArquivosTrocaOperador(const std::string& empresa, uint16_t, int32_t) {
    REG_DPL_CONTAGEM_MOVIMENTOS contagem{};
    if (!ContaMovimentos(empresa, &contagem) || contagem.iTrocaOperador[kContagemPendente] > 0) return true;
    RemoveArquivosExistentes(empresa, {ARQ_DPL_TROCA_OPERADOR, ARQ_DPL_TROCA_OPERADOR_FPGTO});
    return true;
}
