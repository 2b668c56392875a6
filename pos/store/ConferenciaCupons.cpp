// The printer's counters and the COO log against the coupons the till
// stored, the installation's mark and the central database: the coupons
// this ECF printed that nothing holds, those others hold, the openings the
// printer cannot settle and the cancellations the files lost; found as data,
// worded apart.
#include "pos/store/ConferenciaCupons.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/PontosMorteCaixa.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/registry/ZTRegistry.h"
#include "platform/win/Brancos.h"
#include "pos/store/ArquivoLocal.h"
#include "pos/store/BibliotecaRostal.h"
#include "pos/store/ConferenciaBaseCentral.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"

namespace {

// COO log kind written as the closing of a fiscal coupon starts (a sale's or
// a pre-sale's). From then on the coupon ends in the store: closed, or
// cancelled by the till's cancellation, which stores it too (also when the
// restart finishes either). A coupon only opened may have been cancelled
// without a record (the printer frees itself for a pre-sale, the opening is
// given up, the printer cancels it on its own): no header is owed for it.
constexpr uint8_t kLogCupomFinalizacao = 18;
// COO log kinds written once the printer opened a fiscal coupon: a sale's
// and a pre-sale's.
constexpr uint8_t kLogCupomAbertura = 5;
constexpr uint8_t kLogCupomAberturaPreVenda = 19;

// The coupons of `ecf` the central database holds with a CCF in (de, ate]:
// all of them (a CCF a replaced printer used too may come twice), or by CCF
// the first (its COO; in `situacoes`, when given, its stored status); false
// when it cannot be asked.
bool CuponsNaBaseCentral(const std::string& empresa, int32_t ecf, int32_t de, int32_t ate,
                         std::vector<SCupomCentralECF>* lidos) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (!app) return false;
    const REG_DPL_CONTROLE& sessao = app->GetControle();
    CBibliotecaRostal rostal;
    const auto consulta = rostal.Entrada<RostalCuponsCentraisECFFn>("CuponsCentraisECF");
    return consulta && consulta(empresa, sessao.iUsuario, sessao.lSessao, static_cast<uint16_t>(ecf), de, ate, lidos);
}

bool CuponsNaBaseCentral(const std::string& empresa, int32_t ecf, int32_t de, int32_t ate,
                         std::map<int32_t, int32_t>* coos, std::map<int32_t, int32_t>* situacoes = nullptr) {
    std::vector<SCupomCentralECF> lidos;
    if (!CuponsNaBaseCentral(empresa, ecf, de, ate, &lidos)) return false;
    for (const SCupomCentralECF& c : lidos) {
        if (!coos->emplace(c.ccf, c.coo).second) continue;
        if (situacoes) situacoes->emplace(c.ccf, c.status);
    }
    return true;
}

// Every coupon of a run named by its own CCF: "Cupom CCF 000005",
// "Cupons CCF 000005, CCF 000006 e CCF 000007"; a long run by its ends,
// "Cupons CCF 000005 a CCF 000090".
std::string FaixaCCF(int32_t de, int32_t ate) {
    constexpr int32_t kNomeadosUmAUm = 10;
    auto ccf = [](int32_t n) {
        char texto[16];
        std::snprintf(texto, sizeof texto, "CCF %06d", static_cast<int>(n));
        return std::string(texto);
    };
    if (de == ate) return "Cupom " + ccf(de);
    if (ate - de >= kNomeadosUmAUm) return "Cupons " + ccf(de) + " a " + ccf(ate);
    std::string texto = "Cupons " + ccf(de);
    for (int32_t n = de + 1; n < ate; ++n) texto += ", " + ccf(n);
    return texto + " e " + ccf(ate);
}

// The runs of consecutive numbers in `numeros` (ascending), as (first, last).
std::vector<std::pair<int32_t, int32_t>> Faixas(const std::vector<int32_t>& numeros) {
    std::vector<std::pair<int32_t, int32_t>> faixas;
    for (int32_t n : numeros) {
        if (!faixas.empty() && faixas.back().second + 1 == n)
            faixas.back().second = n;
        else
            faixas.emplace_back(n, n);
    }
    return faixas;
}

// The ECF's coupons in file 1 (cancelled ones too: each took a CCF): their
// COOs and the greatest CCF; in `cancelados`, when given, the COOs of those
// stored cancelled. False when the file cannot be read.
bool LeCuponsDoECF(const std::string& caminhoCupons, int32_t ecf, std::set<int32_t>& coos, int32_t& maiorCCF,
                   std::set<int32_t>* cancelados = nullptr) {
    if (ArquivoExiste(caminhoCupons)) {
        CZTArqEx arqCupons;
        if (ZtAbreArquivoLocal(arqCupons, caminhoCupons, 'L', sizeof(REG_DPL_CX_CC), false) != 0) return false;
        const int n = ZtQuantidadeRegistros(arqCupons);
        for (int r = 1; r <= n; ++r) {
            REG_DPL_CX_CC cab{};
            if (arqCupons.LeRegistro(r, &cab) != 0) return false;
            if (cab.iPonteiroECF != ecf || cab.lPosFisica != r) continue;
            coos.insert(cab.lNumeroCupom);
            if (cancelados && cab.cStatus == 1) cancelados->insert(cab.lNumeroCupom);
            maiorCCF = std::max(maiorCCF, int32_t{cab.lNumeroCCF});   // a copy: the packed field may be misaligned
        }
    }
    return true;
}

// The coupons the log saw closing for the ECF, in log order, raising
// `maiorCCF` to the CCF of every entry but a coupon's opening; the openings
// go to `aberturas` (CCF to COO); `outraSerie` the first serial of another
// printer under this ECF, `semSerie` an entry with counters and no serial.
// False when the log cannot be read.
bool LeLogDoECF(const std::string& caminhoLog, int32_t ecf, const std::string& serieImpressora, int32_t& maiorCCF,
                std::vector<REG_DPL_LOGCOO>& finalizados, std::map<int32_t, int32_t>& aberturas,
                std::string& outraSerie, bool& semSerie) {
    if (ArquivoExiste(caminhoLog)) {
        CZTArqEx arqLog;
        if (ZtAbreArquivoLocal(arqLog, caminhoLog, 'L', sizeof(REG_DPL_LOGCOO), false) != 0)
            return false;
        const int n = ZtQuantidadeRegistros(arqLog);
        for (int r = 1; r <= n; ++r) {
            REG_DPL_LOGCOO log{};
            if (arqLog.LeRegistro(r, &log) != 0) return false;
            if (log.iPonteiroECF != ecf) continue;
            // An opening says the coupon was open, not how it ended: closed
            // and printed, or cancelled by the printer with no record here.
            const auto ccf = int32_t{log.lCCF};   // a copy: the packed field may be misaligned
            if ((log.cTipoOperacao == kLogCupomAbertura || log.cTipoOperacao == kLogCupomAberturaPreVenda) &&
                log.lCOO != 0 && ccf > 0)
                aberturas[ccf] = static_cast<int32_t>(log.lCOO);
            else
                maiorCCF = std::max(maiorCCF, ccf);
            // Every entry carries the serial of the printer it was read
            // from: another serial under this ECF number is another
            // printer's log, whatever its counters. An entry with
            // counters and no serial names no printer, so it cannot be
            // told to be this one's (a blanked or damaged field); one with
            // neither proves nothing either way.
            REG_DPL_LOGCOO legivel = log;
            MascaraLogCOO(legivel);
            const std::string serie = TextoAparado(TextoDoCampo(legivel.cNumeroSerie));
            if (serie.empty())
                semSerie = semSerie || log.lCOO != 0 || log.lCCF != 0;
            else if (outraSerie.empty() && serie != serieImpressora)
                outraSerie = serie;
            // Sent or not: the closing's upload removes these entries
            // before it removes the coupons' files.
            if (log.cTipoOperacao == kLogCupomFinalizacao && log.lCOO != 0) finalizados.push_back(log);
        }
    }
    return true;
}

// Why the files are not this printer's: past its counter, an entry with no
// serial, or another printer's serial.
std::string AvisoArquivosAlheios(bool alemDoContador, int32_t maiorCCF, int32_t ecf, int32_t ccfImpressora,
                                 const std::string& outraSerie, const std::string& serieImpressora) {
    char linha[400];
    if (alemDoContador)
        std::snprintf(linha, sizeof linha,
                      "Os arquivos de movimento têm o cupom CCF %06d do ECF %d, além do contador desta "
                      "impressora (CCF %06d): não foram gravados com esta impressora (são de outro caixa ou "
                      "de outra impressora) e nada deles é enviado como deste ECF: ",
                      static_cast<int>(maiorCCF), static_cast<int>(ecf), static_cast<int>(ccfImpressora));
    else if (outraSerie.empty())
        std::snprintf(linha, sizeof linha,
                      "O log de COO tem registros do ECF %d com contadores e sem número de série: não se pode "
                      "dizer que os arquivos de movimento foram gravados com esta impressora (série %s), e nada "
                      "deles é enviado como deste ECF: ",
                      static_cast<int>(ecf), serieImpressora.c_str());
    else
        std::snprintf(linha, sizeof linha,
                      "O log de COO tem registros do ECF %d lidos da impressora de série %s, não desta "
                      "(série %s): os arquivos de movimento não foram gravados com esta impressora (são de "
                      "outro caixa ou de outra impressora) e nada deles é enviado como deste ECF: ",
                      static_cast<int>(ecf), outraSerie.c_str(), serieImpressora.c_str());
    return linha;
}


// Who holds each CCF after the floor up to the last closed one: the central
// database (`guardados`), another company of the installation (`dasOutras`,
// by company), or nobody (`faltam`); `seguido` the last CCF of the unbroken
// run from the floor that the central database or another company's mark
// holds. One printer may serve several companies of the installation, one
// after the other: a CCF another company holds is its coupon, said with the
// company, not this one's loss.
struct SDonosDosCCFs {
    std::vector<int32_t> faltam, guardados;
    std::map<std::string, std::vector<int32_t>> dasOutras;
    int32_t seguido = 0;
};

SDonosDosCCFs DonosDosCCFs(int32_t piso, int32_t ultimoFechado, const std::map<int32_t, int32_t>& centrais,
                           const std::function<const SCCFsDeOutras&()>& deOutras) {
    SDonosDosCCFs d;
    d.seguido = piso;
    bool emSeguida = true;
    for (int32_t ccf = piso + 1; ccf <= ultimoFechado; ++ccf) {
        if (centrais.count(ccf)) {
            d.guardados.push_back(ccf);
        } else {
            const SCCFsDeOutras& outras = deOutras();
            const std::string marca = outras.PorMarca(ccf);
            const auto arquivo = outras.porArquivos.find(ccf);
            if (!marca.empty()) {
                d.dasOutras[marca].push_back(ccf);
            } else if (arquivo != outras.porArquivos.end()) {
                // Still in its files, not known to be sent: the mark
                // of this company does not pass it.
                d.dasOutras[arquivo->second].push_back(ccf);
                emSeguida = false;
            } else {
                d.faltam.push_back(ccf);
                emSeguida = false;
            }
        }
        if (emSeguida) d.seguido = ccf;
    }
    return d;
}

// The runs of `ccfs` as findings, each its single coupon's COO in `coos`
// when given, and its holder `empresa`.
void AnotaFaixas(const std::vector<int32_t>& ccfs, const std::map<int32_t, int32_t>* coos, const std::string& empresa,
                 std::vector<SFaixaCCFs>& faixas) {
    for (const auto& [de, ate] : Faixas(ccfs))
        faixas.push_back({de, ate, coos && de == ate ? coos->at(de) : 0, empresa});
}

// Who holds the CCFs, as findings: the lost ones, and those the central
// database or another company holds.
void AnotaDonosDosCCFs(const SDonosDosCCFs& d, const std::map<int32_t, int32_t>& centrais, bool consultada,
                       SConferenciaCupons& c) {
    AnotaFaixas(d.faltam, nullptr, {}, c.perdidos);
    c.centralConsultada = consultada;
    AnotaFaixas(d.guardados, &centrais, {}, c.naBaseCentral);
    for (const auto& [outra, ccfs] : d.dasOutras) AnotaFaixas(ccfs, nullptr, outra, c.deOutras);
}

// What the check needs beside its findings: the company, the ECF and its
// file 1, the last CCF of a printer this one replaced, the printer's answers
// for coupons seen only open (asked once each, kept by CCF), and whether the
// lost cancellations are weighed.
struct SContextoConferencia {
    CVendaroDados& dados;
    const std::string& empresa;
    int32_t ecf = 0;
    std::string caminhoCupons;
    int32_t ccfAnterior = 0;
    const std::function<ECupomNaImpressora(int32_t, int32_t)>& cupomNaImpressora;
    std::map<int32_t, ECupomNaImpressora> respostas;
    bool conferirCancelamentos = false;

    ECupomNaImpressora Pergunta(int32_t ccf, int32_t coo) {
        const auto dada = respostas.find(ccf);
        if (dada != respostas.end()) return dada->second;
        const ECupomNaImpressora situacao =
            cupomNaImpressora ? cupomNaImpressora(coo, ccf) : ECupomNaImpressora::semResposta;
        respostas[ccf] = situacao;
        return situacao;
    }
};

// The check's floor once the coupons the log saw only open are weighed:
// `pisoFirme` is what the headers, the log's other entries and the mark
// give. An opening above it, down from the highest, is asked of the printer:
// a coupon it says closed was printed, so its CCF is no floor and the next
// opening down is asked; one it says cancelled took its CCF and printed
// nothing, so the floor is its CCF. One it cannot answer for keeps its CCF
// as the floor (it may be a cancelled one: the sales must not stop for good
// on it) and is named in `naoConfirmadas`. The coupon open now (above
// `ultimoFechado`) is not asked and gives no floor: it is not closed yet.
// Every answer the printer gave is kept in the context's `respostas`.
int32_t PisoDasAberturas(SContextoConferencia& ctx, const std::map<int32_t, int32_t>& aberturas, int32_t pisoFirme,
                         int32_t ultimoFechado, std::vector<SAberturaNaoConfirmada>& naoConfirmadas) {
    for (auto a = aberturas.rbegin(); a != aberturas.rend() && a->first > pisoFirme; ++a) {
        const auto [ccf, coo] = *a;
        if (ccf > ultimoFechado) continue;
        const ECupomNaImpressora situacao =
            ctx.cupomNaImpressora ? ctx.cupomNaImpressora(coo, ccf) : ECupomNaImpressora::semResposta;
        ctx.respostas[ccf] = situacao;
        if (situacao == ECupomNaImpressora::fechado) continue;
        if (situacao == ECupomNaImpressora::semResposta)
            naoConfirmadas.push_back({EAberturaNaoConfirmada::semResposta, {coo, ccf}, false});
        return ccf;
    }
    return pisoFirme;
}

// The lost cancellations this installation has seen, per company and ECF,
// kept outside the movement files until the central database holds each
// coupon cancelled (or not at all): by CCF, the COO. Written as
// "CCF:COO;CCF:COO"; a malformed entry is dropped.
std::string NomeCancelamentosSemRegistro(const std::string& empresa, int32_t ecf) {
    return NomeMarcaCentral(empresa, ecf) + " cancelamentos sem registro";
}

std::map<int32_t, int32_t> LeCancelamentosSemRegistro(const std::string& empresa, int32_t ecf) {
    std::map<int32_t, int32_t> lidos;
    std::istringstream texto(
        LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeCancelamentosSemRegistro(empresa, ecf), ""));
    for (std::string item; std::getline(texto, item, ';');) {
        const size_t dois = item.find(':');
        if (dois == std::string::npos) continue;
        int32_t ccf = 0, coo = 0;
        const char* fim = item.data() + item.size();
        const auto [p1, e1] = std::from_chars(item.data(), item.data() + dois, ccf);
        const auto [p2, e2] = std::from_chars(item.data() + dois + 1, fim, coo);
        if (e1 == std::errc() && p1 == item.data() + dois && e2 == std::errc() && p2 == fim && ccf > 0 && coo > 0)
            lidos[ccf] = coo;
    }
    return lidos;
}

void GravaCancelamentosSemRegistro(const std::string& empresa, int32_t ecf, const std::map<int32_t, int32_t>& lista) {
    std::string texto;
    for (const auto& [ccf, coo] : lista)
        texto += (texto.empty() ? "" : ";") + std::to_string(ccf) + ":" + std::to_string(coo);
    const std::string nome = NomeCancelamentosSemRegistro(empresa, ecf);
    if (texto.empty())
        ApagaValorRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, nome);
    else
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, nome, texto);
}

std::string TextoCupom(int32_t coo, int32_t ccf, int32_t ecf) {
    char cupom[96];
    std::snprintf(cupom, sizeof cupom, "Cupom COO %06d (CCF %06d) do ECF %d", static_cast<int>(coo),
                  static_cast<int>(ccf), static_cast<int>(ecf));
    return cupom;
}

// The lost cancellations `ausentes` (those kept before, `vistos`, and any
// found now) weighed against the central database, each asked alone (a
// few coupons, never a range of the day's): one of those kept before that
// the central database no longer holds with its COO as a sale or invoice
// is dropped; unanswered, each stays. Each left goes to `achados`, but one
// file 1 holds cancelled (`canceladosNoArquivo`, by COO: files put back
// with it, for the next upload to send), and the installation keeps them.
void AchaCancelamentosSemRegistro(const std::string& empresa, int32_t ecf, const std::set<int32_t>& canceladosNoArquivo,
                                  const std::map<int32_t, int32_t>& vistos, std::map<int32_t, int32_t> ausentes,
                                  std::vector<SCupomConferido>& achados) {
    for (auto v = ausentes.begin(); v != ausentes.end();) {
        const auto [ccf, coo] = *v;
        std::vector<SCupomCentralECF> centrais;
        if (vistos.count(ccf) && CuponsNaBaseCentral(empresa, ecf, ccf - 1, ccf, &centrais) &&
            std::none_of(centrais.begin(), centrais.end(),
                         [coo](const SCupomCentralECF& c) { return c.coo == coo && c.status != 1; })) {
            v = ausentes.erase(v);
            continue;
        }
        if (!canceladosNoArquivo.count(coo)) achados.push_back({coo, ccf});
        ++v;
    }
    if (ausentes == vistos) return;
    PontoMorte(morte::CancelamentoSemRegistroVisto);
    GravaCancelamentosSemRegistro(empresa, ecf, ausentes);
}

// The central database's answer for the openings: whether it answered, its
// coupons by CCF (the COO) and their stored status.
struct SCentraisDasAberturas {
    bool consultada = false;
    std::map<int32_t, int32_t> centrais, situacoes;
};

// One opening under the floor (`ccf`, `coo`) against the central database's
// answer `r`, as ConfereCancelamentos says.
void ConfereAberturaSemCupom(SContextoConferencia& ctx, int32_t ccf, int32_t coo, const SCentraisDasAberturas& r,
                             const std::map<int32_t, int32_t>& vistos, std::map<int32_t, int32_t>& ausentes,
                             SConferenciaCupons& c) {
    const bool consultada = r.consultada;
    const std::map<int32_t, int32_t>& centrais = r.centrais;
    const std::map<int32_t, int32_t>& situacoes = r.situacoes;
    const auto central = centrais.find(ccf);
    const bool guardado = consultada && ccf > ctx.ccfAnterior && central != centrais.end() && central->second == coo;
    if (guardado && situacoes.count(ccf) && situacoes.at(ccf) == 1) {
        ausentes.erase(ccf);
        return;
    }
    if (guardado) {
        if (!ctx.conferirCancelamentos) return;
        const ECupomNaImpressora situacao = ctx.Pergunta(ccf, coo);
        if (situacao == ECupomNaImpressora::cancelado)
            ausentes[ccf] = coo;
        else if (situacao == ECupomNaImpressora::semResposta && !vistos.count(ccf))
            c.naoConfirmadas.push_back({EAberturaNaoConfirmada::vendaSemResposta, {coo, ccf}, true});
        return;
    }
    // Not held: the printer's answer given above the mark. Unasked, each is
    // asked of the printer.
    const auto dada = ctx.respostas.find(ccf);
    const bool cancelado = consultada ? dada != ctx.respostas.end() && dada->second == ECupomNaImpressora::cancelado
                                      : ctx.Pergunta(ccf, coo) == ECupomNaImpressora::cancelado;
    if (cancelado) c.naoConfirmadas.push_back({EAberturaNaoConfirmada::canceladoSemRegistro, {coo, ccf}, consultada});
}

// The coupons the COO log saw only open, past every header and closing
// entry (`maiorCCF`) and up to the floor: the printer cancelled each one
// it says cancelled, and the till stores a cancellation it made (from the
// control panel, or of the last coupon once closed), so a file put back
// from a copy older than that cancellation has lost it. The central
// database is asked for them (one question): a coupon it holds cancelled
// is whole; one it does not hold, cancelled by the printer, is found
// cancelled with no record (the printer's own cancellation leaves no
// record either, so it cannot stop the till); unanswered by the central
// database, each is asked of the printer and one cancelled there is found
// so. With the lost cancellations weighed, one it holds sold or invoiced is
// asked of the printer too (unless already asked), under the mark as
// well: cancelled there, its cancellation is lost while the central
// database counts a sale; it is kept in the installation's settings and
// found at every such check, even once a later coupon's header passes its
// opening, until the central database holds it cancelled (the files with
// the cancellation put back and sent, or the channel's correction). A
// printer that cannot answer for it is an opening not confirmed. Central
// coupons up to a replaced printer's last CCF may be that printer's: they
// hold none of these.
void ConfereCancelamentos(SContextoConferencia& ctx, const std::map<int32_t, int32_t>& aberturas, int32_t maiorCCF,
                          int32_t piso, const std::set<int32_t>& canceladosNoArquivo, SConferenciaCupons& c) {
    std::vector<std::pair<int32_t, int32_t>> abertos;
    for (auto a = aberturas.upper_bound(maiorCCF); a != aberturas.end() && a->first <= piso; ++a)
        abertos.emplace_back(a->first, a->second);
    const std::map<int32_t, int32_t> vistos =
        ctx.conferirCancelamentos ? LeCancelamentosSemRegistro(ctx.empresa, ctx.ecf) : std::map<int32_t, int32_t>{};
    std::map<int32_t, int32_t> ausentes = vistos;
    if (!abertos.empty()) {
        SCentraisDasAberturas r;
        r.consultada = CuponsNaBaseCentral(ctx.empresa, ctx.ecf, abertos.front().first - 1, abertos.back().first,
                                           &r.centrais, &r.situacoes);
        for (const auto& [ccf, coo] : abertos) ConfereAberturaSemCupom(ctx, ccf, coo, r, vistos, ausentes, c);
    }
    if (ctx.conferirCancelamentos)
        AchaCancelamentosSemRegistro(ctx.empresa, ctx.ecf, canceladosNoArquivo, vistos, ausentes,
                                     c.cancelamentosAusentes);
}

// What the ECF's files hold: file 1's COOs (and those stored cancelled)
// and greatest CCF; the COO log's closings in log order and its openings
// (CCF to COO).
struct SArquivosDoECF {
    std::set<int32_t> coos, cancelados;
    int32_t maiorCCF = 0;
    std::vector<REG_DPL_LOGCOO> finalizados;
    std::map<int32_t, int32_t> aberturas;
};

// Reads the ECF's files into `a`; false (the failure in `c`) when one cannot
// be read. Nothing this printer stored can be past its own counter, nor
// carry another printer's serial: such files were written beside another
// printer (another till under the same ECF number, or a printer since
// replaced), whether that one printed more coupons or fewer. They prove
// nothing of this printer's coupons: found as foreign, and left out of `a`,
// so that the check takes its floor from the installation's mark and the
// central database only.
bool LeArquivosDoECF(const std::string& caminhoLog, int32_t ccfImpressora, const std::string& serieImpressora,
                     SArquivosDoECF& a, SConferenciaCupons& c) {
    // The ECF's coupons in file 1 (cancelled ones too: each took a CCF).
    if (!LeCuponsDoECF(c.caminhoCupons, c.ecf, a.coos, a.maiorCCF, &a.cancelados)) {
        c.falha = SConferenciaCupons::EFalha::ilegivel;
        c.arquivoIlegivel = c.caminhoCupons;
        return false;
    }
    std::string outraSerie;
    bool semSerie = false;
    if (!LeLogDoECF(caminhoLog, c.ecf, serieImpressora, a.maiorCCF, a.finalizados, a.aberturas, outraSerie,
                    semSerie)) {
        c.falha = SConferenciaCupons::EFalha::ilegivel;
        c.arquivoIlegivel = caminhoLog;
        return false;
    }
    const int32_t maiorDeTodos = std::max(a.maiorCCF, a.aberturas.empty() ? 0 : a.aberturas.rbegin()->first);
    const bool alemDoContador = maiorDeTodos > ccfImpressora;
    if (alemDoContador || !outraSerie.empty() || semSerie) {
        c.alheios = true;
        c.motivoAlheios = {alemDoContador, maiorDeTodos, ccfImpressora, outraSerie, serieImpressora};
        a = SArquivosDoECF{};
    }
    return true;
}

// The coupons the log saw closing that file 1 lacks. One the central
// database holds is no loss (the coupon files lost, or put back from a copy
// older than the upload, while the log stayed): under the installation's
// mark (`marcaValida`) nothing needs asking; past it the central database
// is asked for that CCF with that COO, and one it holds is found held.
// Any other is lost.
void ConfereFinalizacoesDoLog(const SContextoConferencia& ctx, const SArquivosDoECF& a, int32_t cooAberto,
                              int32_t marcaValida, SConferenciaCupons& c) {
    std::vector<REG_DPL_LOGCOO> ausentes;
    std::set<uint32_t> ditos;
    int32_t ultimoAusente = 0;
    for (const REG_DPL_LOGCOO& log : a.finalizados) {
        const auto coo = static_cast<int32_t>(log.lCOO);
        if (coo == cooAberto || a.coos.count(coo) || !ditos.insert(log.lCOO).second) continue;
        ausentes.push_back(log);
        ultimoAusente = std::max(ultimoAusente, int32_t{log.lCCF});
    }
    const int32_t pisoLog = std::max(marcaValida, ctx.ccfAnterior);
    std::map<int32_t, int32_t> centraisDoLog;
    if (ultimoAusente > pisoLog && CuponsNaBaseCentral(ctx.empresa, ctx.ecf, pisoLog, ultimoAusente, &centraisDoLog)) {
        // What the central database holds from the mark on, without a
        // gap; never from a replaced printer's last CCF, whose central
        // coupons below it prove nothing of this printer's.
        int32_t seguido = pisoLog;
        while (centraisDoLog.count(seguido + 1)) ++seguido;
        if (pisoLog == marcaValida && seguido > marcaValida)
            CVendaroDados::MarcaCCFNaBaseCentral(ctx.empresa, ctx.ecf, seguido);
    }
    for (const REG_DPL_LOGCOO& log : ausentes) {
        const auto coo = static_cast<int32_t>(log.lCOO);
        const auto ccf = int32_t{log.lCCF};
        if (ccf > ctx.ccfAnterior && ccf <= marcaValida) continue;
        const auto central = centraisDoLog.find(ccf);
        if (ccf > 0 && central != centraisDoLog.end() && central->second == coo)
            c.logNaBaseCentral.push_back({coo, ccf});
        else
            c.perdidosDoLog.push_back({coo, ccf});
    }
}

// The printer's counter, less the coupon open on it now, against
// everything that knows this ECF's coupons: the files and the log, the
// installation's mark of what the central database holds, and, past those,
// the central database itself. Whatever none of them holds is a printed
// coupon lost (no files at all included). `deOutras` reads this printer's
// CCFs other companies hold.
void ConfereContador(SContextoConferencia& ctx, const SArquivosDoECF& a, int32_t ultimoFechado, int32_t marcaValida,
                     const std::function<void(SCCFsDeOutras&)>& deOutras, SConferenciaCupons& c) {
    const int32_t piso = PisoDasAberturas(ctx, a.aberturas, std::max(a.maiorCCF, marcaValida), ultimoFechado,
                                          c.naoConfirmadas);
    ConfereCancelamentos(ctx, a.aberturas, a.maiorCCF, std::min(piso, ultimoFechado), a.cancelados, c);
    if (ultimoFechado <= piso) return;
    std::map<int32_t, int32_t> centrais;
    const bool consultada = CuponsNaBaseCentral(ctx.empresa, ctx.ecf, piso, ultimoFechado, &centrais);
    // Up to the last CCF of a printer this one replaced, the central
    // database's coupons of this ECF may be that printer's.
    for (auto central = centrais.begin(); central != centrais.end();)
        central = central->first <= ctx.ccfAnterior ? centrais.erase(central) : std::next(central);
    // This printer's CCFs other companies hold, read once, when the first
    // CCF the central database does not hold asks for them.
    SCCFsDeOutras outras;
    bool outrasLidas = false;
    const auto leOutras = [&]() -> const SCCFsDeOutras& {
        if (!outrasLidas) {
            outrasLidas = true;
            deOutras(outras);
        }
        return outras;
    };
    const SDonosDosCCFs donos = DonosDosCCFs(piso, ultimoFechado, centrais, leOutras);
    AnotaDonosDosCCFs(donos, centrais, consultada, c);
    // What the central database (or another company's, for its own coupons)
    // was seen holding, from the floor up to the first coupon nobody holds
    // or another company holds only in its files. Past a floor above the
    // mark (coupons in the files, a coupon the printer cancelled): what the
    // central database lacks under it is kept, so that its question at the
    // synchronisation does not take it for a coupon it lost.
    if (consultada && donos.seguido > piso) {
        ctx.dados.AnotaCCFsSemCupomCentral(ctx.empresa, ctx.ecf, marcaValida, piso);
        CVendaroDados::MarcaCCFNaBaseCentral(ctx.empresa, ctx.ecf, donos.seguido);
    }
}

}  // namespace

SConferenciaCupons CVendaroDados::ConfereCuponsImpressos(
    const std::string& empresa, int32_t ecf, int32_t ccfImpressora, const std::string& serieImpressora,
    const std::string& serieVinculada, int32_t cooAberto,
    const std::function<ECupomNaImpressora(int32_t, int32_t)>& cupomNaImpressora, bool conferirCancelamentos) {
    SConferenciaCupons c;
    c.empresa = empresa;
    c.ecf = ecf;
    std::string caminhoLog;
    if (!NomeArquivo(ARQ_DPL_CX_CC, empresa, &c.caminhoCupons) || !NomeArquivo(ARQ_DPL_LOGCOO, empresa, &caminhoLog)) {
        c.falha = SConferenciaCupons::EFalha::semNome;
        return c;
    }
    if (ecf < 1) return c;
    // This company's ECF is bound to this printer: said beside its mark, for
    // the other companies' checks. Only the printer the ECF is bound to: one
    // plugged in and not bound (refused, or not bound yet) is not the
    // printer whose CCFs the mark counts.
    if (!serieImpressora.empty() && IguaisSemCaixa(serieImpressora, serieVinculada) &&
        LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeSerieMarca(empresa, ecf), "") != serieImpressora)
        GravaStringRegistry(HKEY_LOCAL_MACHINE, kChaveCuponsCentrais, NomeSerieMarca(empresa, ecf), serieImpressora);
    try {
        SArquivosDoECF a;
        if (!LeArquivosDoECF(caminhoLog, ccfImpressora, serieImpressora, a, c)) return c;
        // A mark past every CCF this printer counted is no mark of this
        // printer's coupons (a settings store of another time): no floor.
        const int32_t marcaCentral = CCFNaBaseCentral(empresa, ecf);
        const int32_t marcaValida = marcaCentral <= ccfImpressora ? marcaCentral : 0;
        // Up to the last CCF of a printer this one replaced, the central
        // database's coupons of this ECF may be that printer's.
        SContextoConferencia ctx{*this,           empresa, ecf, c.caminhoCupons, CCFImpressoraAnterior(empresa, ecf),
                                 cupomNaImpressora, {},      conferirCancelamentos};
        ConfereFinalizacoesDoLog(ctx, a, cooAberto, marcaValida, c);
        const auto deOutras = [&](SCCFsDeOutras& outras) {
            if (serieImpressora.empty()) return;
            LeCCFsDeOutras(empresa, serieImpressora, c.caminhoCupons, outras);
            // A mark past every CCF this printer counted is not a mark of
            // this printer's coupons: it counts none.
            std::erase_if(outras.marcas, [ccfImpressora](const auto& m) { return m.second > ccfImpressora; });
        };
        ConfereContador(ctx, a, ccfImpressora - (cooAberto > 0 ? 1 : 0), marcaValida, deOutras, c);
    } catch (const std::exception&) {
        c.falha = SConferenciaCupons::EFalha::ilegivel;
        c.arquivoIlegivel = c.caminhoCupons;
    }
    return c;
}

std::vector<std::string> CVendaroDados::CancelamentosSemRegistro(const std::string& empresa, int32_t ecf) {
    std::string caminhoCupons;
    if (ecf < 1 || !NomeArquivo(ARQ_DPL_CX_CC, empresa, &caminhoCupons)) return {};
    const std::map<int32_t, int32_t> vistos = LeCancelamentosSemRegistro(empresa, ecf);
    std::set<int32_t> coos, cancelados;
    int32_t maiorCCF = 0;
    if (!vistos.empty()) LeCuponsDoECF(caminhoCupons, ecf, coos, maiorCCF, &cancelados);
    std::vector<SCupomConferido> achados;
    AchaCancelamentosSemRegistro(empresa, ecf, cancelados, vistos, vistos, achados);
    std::vector<std::string> linhas;
    for (const SCupomConferido& cupom : achados) linhas.push_back(LinhaCancelamentoAusente(cupom, ecf, caminhoCupons));
    return linhas;
}

std::string LinhaCancelamentoAusente(const SCupomConferido& cupom, int32_t ecf, const std::string& caminhoCupons) {
    return TextoCupom(cupom.coo, cupom.ccf, ecf) + ": cancelado na impressora, mas a base central o guarda como "
           "venda e " + caminhoCupons + " não guarda o cancelamento.";
}

namespace {

// The line of a coupon seen only open that the check could not settle.
std::string LinhaNaoConfirmada(const SAberturaNaoConfirmada& n, int32_t ecf, const std::string& caminhoCupons) {
    const std::string cupom = TextoCupom(n.cupom.coo, n.cupom.ccf, ecf);
    switch (n.tipo) {
        case EAberturaNaoConfirmada::semResposta:
            return cupom + ": aberto no log de COO e ausente de " + caminhoCupons +
                   ", não confirmado pela impressora (o arquivo da MFD não diz se foi impresso ou cancelado).";
        case EAberturaNaoConfirmada::vendaSemResposta:
            return cupom + ": aberto no log de COO, ausente de " + caminhoCupons +
                   " e guardado na base central como venda; não confirmado pela impressora (o arquivo da MFD "
                   "não diz se foi cancelado depois).";
        case EAberturaNaoConfirmada::canceladoSemRegistro:
            break;
    }
    return cupom + ": aberto no log de COO, cancelado na impressora, sem registro nos arquivos deste caixa" +
           (n.centralConsultada ? " nem na base central (" + caminhoCupons + ")"
                                : " (" + caminhoCupons + "); a base central não pôde ser consultada") +
           ". Se o operador o cancelou, o registro do cancelamento se perdeu.";
}

// The lines of the coupons lost: the foreign files first, then the log's
// closings nobody holds, then the printer's CCFs nobody holds.
std::vector<std::string> LinhasPerdidos(const SConferenciaCupons& c) {
    std::vector<std::string> linhas;
    if (c.falha == SConferenciaCupons::EFalha::semNome)
        return {"Arquivos de movimento da empresa " + c.empresa + " sem nome."};
    if (c.falha == SConferenciaCupons::EFalha::ilegivel) return {"Arquivo " + c.arquivoIlegivel + " ilegível."};
    if (c.alheios) {
        const SArquivosAlheios& m = c.motivoAlheios;
        linhas.push_back(AvisoArquivosAlheios(m.alemDoContador, m.maiorCCF, c.ecf, m.ccfImpressora, m.outraSerie,
                                              m.serieImpressora) +
                         c.caminhoCupons + ".");
    }
    for (const SCupomConferido& p : c.perdidosDoLog) {
        char linha[160];
        std::snprintf(linha, sizeof linha, "Cupom COO %06d (CCF %06d) impresso pelo ECF %d e ausente de ", p.coo,
                      static_cast<int>(p.ccf), static_cast<int>(c.ecf));
        linhas.push_back(linha + c.caminhoCupons + ".");
    }
    for (const SFaixaCCFs& f : c.perdidos) {
        const bool um = f.de == f.ate;
        std::string linha = FaixaCCF(f.de, f.ate) + (um ? " impresso pelo ECF " : " impressos pelo ECF ") +
                            std::to_string(c.ecf) + (um ? " e ausente de " : " e ausentes de ") + c.caminhoCupons;
        // Asked again before every coupon: once it answers and holds
        // them, the sale goes on with no restore.
        linha += c.centralConsultada ? " e da base central."
                                     : " (a base central não pôde ser consultada: é consultada de novo a cada cupom "
                                       "e, se os guardar, as vendas continuam).";
        linhas.push_back(linha);
    }
    return linhas;
}

// The lines of the coupons the files lack and the central database or
// another company holds.
std::vector<std::string> LinhasGuardados(const SConferenciaCupons& c) {
    std::vector<std::string> linhas;
    for (const SCupomConferido& g : c.logNaBaseCentral) {
        char linha[160];
        std::snprintf(linha, sizeof linha, "Cupom CCF %06d do ECF %d (COO %06d): ausente de ", static_cast<int>(g.ccf),
                      static_cast<int>(c.ecf), g.coo);
        linhas.push_back(linha + c.caminhoCupons + ", já está na base central.");
    }
    const std::string ecfTexto = " do ECF " + std::to_string(c.ecf);
    for (const SFaixaCCFs& f : c.naBaseCentral) {
        std::string linha = FaixaCCF(f.de, f.ate) + ecfTexto;
        if (f.de == f.ate) {
            char coo[32];
            std::snprintf(coo, sizeof coo, " (COO %06d)", static_cast<int>(f.coo));
            linha += coo;
        }
        linhas.push_back(linha + ": ausente de " + c.caminhoCupons + ", já está na base central.");
    }
    for (const SFaixaCCFs& f : c.deOutras)
        linhas.push_back(FaixaCCF(f.de, f.ate) + ecfTexto +
                         (f.empresa.find(" ou ") == std::string::npos ? ": da empresa " : ": de uma das empresas ") +
                         f.empresa + " desta instalação, que " + (f.de == f.ate ? "o" : "os") +
                         " guarda (esta impressora serve a mais de uma empresa desta instalação).");
    return linhas;
}

}  // namespace

SLinhasConferenciaCupons LinhasConferenciaCupons(const SConferenciaCupons& c) {
    SLinhasConferenciaCupons l;
    l.faltando = LinhasPerdidos(c);
    l.naBaseCentral = LinhasGuardados(c);
    for (const SAberturaNaoConfirmada& n : c.naoConfirmadas)
        l.naoConfirmados.push_back(LinhaNaoConfirmada(n, c.ecf, c.caminhoCupons));
    for (const SCupomConferido& cupom : c.cancelamentosAusentes)
        l.cancelamentosAusentes.push_back(LinhaCancelamentoAusente(cupom, c.ecf, c.caminhoCupons));
    return l;
}
