// The day closing: the Z reduction under the clock rule, its data read back
// into the day's Mapa Resumo, stored locally, and the recovery of a Mapa
// Resumo that a closing cut short left unstored.
//
// Input stays locked from the announcement to the end of the closing, except
// while the operator is asked something; the lock lives in a guard, so no
// return or exception leaves it held.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/text/Texto.h"
#include "platform/win/BlockInput.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Profile.h"
#include "pos/front/FechamentoDia.h"
#include "pos/front/ImpressoraTela.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kSecaoMarca = "FechamentoDia";
constexpr const char* kValorMarca = "DataMovimento";
constexpr const char* kTextoConfirma =
    "Data/Hora da Impressora Fiscal:\t%s - %s\nData/Hora do Último Fechamento:\t%s\nData do Movimento Atual:    "
    "   \t%s\n\nAtenção! Após efetuar o fechamento do dia (Redução Z), todas as novas vendas serão lançadas na data "
    "do dia seguinte ao fechamento, ou o Emissor de Cupom Fiscal poderá ficar bloqueado até o dia seguinte.\n\n"
    "Confirma fechamento do dia?";
constexpr const char* kTextoAjuste =
    "Há uma diferença entre os horários da impressora fiscal e do computador local. O limite diário para ajustes "
    "durante o fechamento do dia é de 5 minutos. O sistema ficará INOPERANTE por no máximo 6 minutos para realizar "
    "esse ajuste.\n\nDeseja realizar o ajuste hoje?";
constexpr const char* kTextoFalhaGravacao = "Não foi possível gravar o Mapa Resumo na base de dados Local.";
constexpr const char* kTextoConferencia =
    "Conferência das informações constantes na Redução Z\n\nCaso estejam zeradas, por favor informe todos os valores "
    "\nna tela de Mapa Resumo, constantes na Redução Z \nimpressa pela Impressora Fiscal.\n";

// The input lock of the day closing: Trava takes it before the closing's printer
// steps and Libera lets it go before each question or failure box; whatever way
// the closing leaves, the destructor releases a lock still held.
class CTravaEntrada {
public:
    CTravaEntrada() = default;
    ~CTravaEntrada() {
        if (InputBlocked()) Libera();
    }
    CTravaEntrada(const CTravaEntrada&) = delete;
    CTravaEntrada& operator=(const CTravaEntrada&) = delete;
    void Trava() {
        ::TravarTeclado(true);
        if (!InputBlocked()) BlockInput(TRUE);
    }
    void Libera() {
        ::TravarTeclado(false);
        if (InputBlocked()) BlockInput(FALSE);
    }
};

int64_t Corta2(int64_t valor4) { return valor4 - valor4 % 100; }

uint32_t Numero(const char* texto) {
    const std::string d = SomenteDigitosStr(texto);
    return d.empty() ? 0u : static_cast<uint32_t>(std::strtoul(d.c_str(), nullptr, 10));
}

// The day's first and last COO (step 16).
bool LeCOOsDoDia(uint32_t& inicial, uint32_t& final) {
    char primeiro[8] = {}, ultimo[8] = {};
    if (!::InicioFimCOOsMFD(primeiro, ultimo)) return false;
    primeiro[7] = ultimo[7] = 0;
    inicial = Numero(primeiro);
    final = Numero(ultimo);
    return true;
}

// The Z data of the reduction of `movimento` (step 17): false when the
// printer does not answer or its last reduction is of another day.
bool LeDadosReducao(WORD movimento, _REG_JQIMP_DADOS_REDUCAO_Z& z, WORD& dia) {
    z = _REG_JQIMP_DADOS_REDUCAO_Z{};
    if (!::DadosUltimaReducaoZ(z)) return false;
    dia = z.iDataMovimento;
    if (dia == 0) {
        int32_t hora = 0;
        if (!::DataHoraReducao(dia, hora)) return false;
        return true;   // the printer does not tell the movement day: taken as the reduction's
    }
    return dia == movimento;
}

}  // namespace

// ---------------------------------------------------------------- helpers

SRegraRelogio RegraRelogio(WORD dataImpressora, uint32_t minutosImpressora, WORD dataComputador,
                           uint32_t minutosComputador) {
    SRegraRelogio r;
    const uint32_t diferenca = minutosImpressora > minutosComputador ? minutosImpressora - minutosComputador
                                                                     : minutosComputador - minutosImpressora;
    r.pergunta = dataImpressora != dataComputador || diferenca > 5;
    r.aguarda = minutosImpressora > minutosComputador;
    return r;
}

void MontaMapaResumo(const _REG_JQIMP_DADOS_REDUCAO_Z& z, const std::vector<REG_DPL_ECF_ALIQ>& aliquotasECF,
                     uint32_t cooInicial, uint32_t cooFinal, bool trunca, uint16_t ponteiroECF,
                     REG_DPL_MAPA_RESUMO& mapa, std::vector<REG_DPL_MR_ALIQ>& aliquotas) {
    mapa = REG_DPL_MAPA_RESUMO{};
    aliquotas.clear();
    for (const REG_DPL_ECF_ALIQ& a : aliquotasECF) {
        REG_DPL_MR_ALIQ r{};
        r.iAliq = static_cast<uint16_t>(a.vAliquota / 100);   // percent (4 decimals) to hundredths, cut
        r.cEhAliquotaDeICMS = a.cISS == 0 ? 1 : 0;
        aliquotas.push_back(r);
    }
    mapa.iQtdAliq = static_cast<uint16_t>(aliquotas.size());
    mapa.iPonteiroECF = ponteiroECF;
    mapa.cTruncamento = trunca ? 1 : 0;
    mapa.lCOOInicial = static_cast<int32_t>(cooInicial);
    mapa.lCOOFinal = static_cast<int32_t>(cooFinal);
    mapa.vValorDescontos = z.vDescontoICMS.int64;
    mapa.vValorAcrescimos = z.vAcrescimoICMS.int64;
    mapa.vValorContabil = z.vValorContabil.int64;
    mapa.vValorIsenta = z.vIsentoICMS.int64;
    mapa.vValorNaoIncidencia = z.vNaoIncidenciaICMS.int64;
    mapa.vValorSubTribut = z.vSubstituicaoICMS.int64;
    mapa.vValorVendaBruta = z.vVendaBruta.int64;
    mapa.vValorGrandeTotal = z.vGrandeTotal.int64;
    mapa.vValorCancel = z.vCancelamentoICMS.int64;
    mapa.vValorISSQN = z.vSubstituicaoISS.int64 + z.vIsentoISS.int64 + z.vNaoIncidenciaISS.int64;
    mapa.iDataMovimento = z.iDataMovimento;
    mapa.iContReducaoZ = z.iContador2;
    mapa.iContador112 = z.iContador4;
    mapa.iContador114 = z.iContador1;
    for (REG_DPL_MR_ALIQ& r : aliquotas) {
        for (const _REG_JQIMP_ALIQUOTA& a : z.aAliquotas) {
            if (a.iAliquota == 0) continue;
            const bool icms = a.cEhICMS != 0;
            if (a.iAliquota == r.iAliq && icms == (r.cEhAliquotaDeICMS != 0)) {
                r.vValorAliq = a.vValorAliquota.int64;
                if (!icms) mapa.vValorISSQN += r.vValorAliq;
                break;
            }
        }
    }
    int64_t imposto = 0;
    for (const REG_DPL_MR_ALIQ& r : aliquotas)
        if (r.cEhAliquotaDeICMS) imposto = Corta2(imposto + Corta2(Corta2(r.vValorAliq) * r.iAliq / 10000));
    mapa.vValorImpostoDebitado = imposto;
}

WORD MarcaFechamentoDia() { return static_cast<WORD>(GetProfileIntA(kSecaoMarca, kValorMarca, 0)); }

void GravaMarcaFechamentoDia(WORD dia) { WriteProfileInt(kSecaoMarca, kValorMarca, dia); }

// ---------------------------------------------------------------- recovery

void CFechamentoDia::RecuperaMapaResumo() {
    const WORD marca = MarcaFechamentoDia();
    if (marca == 0) return;
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    const uint16_t ponteiro = m_tela.AppInfo().GetControle().iPonteiroECF;
    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    if (!::DadosUltimaReducaoZ(z)) return;   // the printer does not answer: the next start tries again
    CVendaroDados dados;
    if (z.iDataMovimento == marca) {
        REG_DPL_MAPA_RESUMO existente{};
        if (dados.LocalizaMapaResumo(empresa, ponteiro, marca, &existente)) {
            GravaMarcaFechamentoDia(0);
            return;
        }
        uint32_t inicial = 0, final = 0;
        if (!LeCOOsDoDia(inicial, final)) return;
        REG_DPL_ECF ecf{};
        std::vector<REG_DPL_ECF_ALIQ> aliquotasECF;
        if (!dados.LeEmissor(empresa, ponteiro, &ecf, &aliquotasECF) || ecf.lPonteiroECF == 0) return;
        bool trunca = false;
        ::VerificaTruncamento(trunca);
        REG_DPL_MAPA_RESUMO mapa{};
        std::vector<REG_DPL_MR_ALIQ> aliquotas;
        MontaMapaResumo(z, aliquotasECF, inicial, final, trunca, ponteiro, mapa, aliquotas);
        if (!dados.GravaMapaResumo(empresa, 0, mapa, &aliquotas)) return;
        m_tela.RegistraLogCOO(8);
        GravaMarcaFechamentoDia(0);
        return;
    }
    WORD movimento = 0;
    if (!m_tela.Impressora().DataMovimento(movimento)) return;
    // No reduction of that day was made (its day is still the printer's
    // movement), or a later one was: nothing is left to read back.
    if (movimento == marca || z.iDataMovimento > marca) GravaMarcaFechamentoDia(0);
}

// ---------------------------------------------------------------- day closing

// The day being closed: the input lock, the movement day, the printer's tax
// rates for the Mapa Resumo, and the clock choices made before the Z.
struct CFechamentoDia::SFechamentoDia {
    CTravaEntrada trava;
    WORD movimento = 0;
    std::vector<REG_DPL_ECF_ALIQ> aliquotasECF;
    bool emulador = false;
    bool ajusta = false;
};

bool CFechamentoDia::EfetuaFechamentoDia() {
    WORD movimento = 0;
    if (!LeMovimentoParaFechamento(movimento)) return false;
    if (!ConfirmaFechamentoDia(movimento)) return false;
    m_tela.ColetaDadosImpressora(2);

    SFechamentoDia dia;
    dia.movimento = movimento;
    // The progress names each step while it runs (nothing waits but the
    // printer); it is closed before the boxes that end the closing.
    struct SFimProgresso {
        ITelaFechamentoDia& tela;
        ~SFimProgresso() { tela.FimProgresso(); }
    } fimProgresso{m_tela};
    m_tela.Progresso("Teclado e Mouse serão bloqueados até o final do processo de Fechamento do Dia...");
    dia.trava.Trava();
    m_tela.RegistraLogCOO(21);
    if (!LeEmissorDoFechamento(dia.aliquotasECF)) {
        dia.trava.Libera();
        m_tela.RegistraLogCOO(32);
        return false;
    }
    if (!ConfereRelogioFechamento(dia)) return false;

    dia.trava.Trava();
    // From here the day is being closed: a restart reads its Z back.
    GravaMarcaFechamentoDia(movimento);
    m_tela.Progresso("Fechamento do Dia: emitindo a Redução Z na impressora...");
    PontoMorte(morte::DiaAntesZ);
    bool reduzido = ::FechamentoDoDia(dia.ajusta);
    PontoMorte(morte::DiaDepoisZ);
    if (dia.emulador) reduzido = true;
    if (!reduzido) {
        m_tela.RegistraLogCOO(22);
        dia.trava.Libera();
        m_tela.FimProgresso();
        MessageBoxA(nullptr, "Ocorreu um erro ao realizar o Fechamento do dia.", kLegendaDuplano, MB_OK | MB_ICONERROR);
        return false;
    }
    m_tela.RegistraLogCOO(23);
    m_tela.Progresso("Fechamento do Dia: buscando os dados da Redução Z na impressora...");

    REG_DPL_MAPA_RESUMO mapa{};
    std::vector<REG_DPL_MR_ALIQ> aliquotas;
    if (!LeMapaResumoDoDia(dia, mapa, aliquotas)) return false;
    PontoMorte(morte::DiaAntesGravacao);
    m_tela.Progresso("Fechamento do Dia: gravando o Mapa Resumo...");
    if (!GravaMapaResumoDoDia(dia, mapa, aliquotas)) return false;
    ConcluiFechamentoDia(dia);
    return true;
}

// The printer's movement day (none: nothing to close), after a closing cut
// short before has had its Mapa Resumo recovered.
bool CFechamentoDia::LeMovimentoParaFechamento(WORD& movimento) {
    if (!m_tela.Impressora().DataMovimento(movimento)) {
        ZTMensagem(kMsgFalhaLerDataMovimento);
        return false;
    }
    if (movimento == 0) {
        MessageBoxA(nullptr, kTextoSemMovimento, kLegendaDuplano, MB_OK | MB_ICONWARNING);
        return false;
    }
    // A closing cut short before: its Mapa Resumo first.
    RecuperaMapaResumo();
    return true;
}

// The operator confirms the closing, shown the printer's date and time, the
// last closing's and the movement day.
bool CFechamentoDia::ConfirmaFechamentoDia(WORD movimento) {
    WORD dataImpressora = 0;
    DWORD horaImpressora = 0;
    if (!m_tela.Impressora().DataHoraImpressora(dataImpressora, horaImpressora)) {
        ZTMensagem(kMsgFalhaLerDataHoraImpressora);
        return false;
    }
    WORD dataReducao = 0;
    int32_t horaReducao = 0;
    if (!m_tela.Impressora().DataHoraReducao(dataReducao, horaReducao)) {
        ZTMensagem(kMsgFalhaLerDataHoraUltimaReducaoZ);
        return false;
    }
    // A printer that never reduced has no last closing to show.
    const std::string ultimo =
        dataReducao == 0 ? std::string("Nenhum") : MontaData(dataReducao) + " - " + MontaHora(horaReducao, true);
    // Past the system's last day the printer's date has no day number: its
    // own text is shown.
    std::string diaImpressora = MontaData(dataImpressora);
    if (dataImpressora == 0) {
        char data[32] = {}, hora[32] = {};
        if (::DataHoraImpressora(data, hora)) diaImpressora = DataImpressoraLegivel(std::string(data, strnlen(data, 10)));
    }
    std::vector<char> texto(std::strlen(kTextoConfirma) + 128);
    std::snprintf(texto.data(), texto.size(), kTextoConfirma, diaImpressora.c_str(),
                  MontaHora(static_cast<int32_t>(horaImpressora), true).c_str(), ultimo.c_str(),
                  MontaData(movimento).c_str());
    return MessageBoxA(nullptr, texto.data(), kLegendaFechamento, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// The till's printer in the local base, by the serial number the till is
// bound to (the printer's own when it is bound to none), with its rates.
bool CFechamentoDia::LeEmissorDoFechamento(std::vector<REG_DPL_ECF_ALIQ>& aliquotasECF) {
    const REG_DPL_CONTROLE& controle = m_tela.AppInfo().GetControle();
    std::string serie = TextoAparado(TextoDoCampo(controle.cNumeroSerie));
    if (serie.empty()) ::NumeroSerieImpressora(&serie);
    REG_DPL_ECF ecf{};
    return !serie.empty() &&
           CVendaroDados().LeEmissorPorSerie(m_tela.AppInfo().GetCodigoEmpresa(), serie, &ecf, &aliquotasECF) &&
           ecf.lPonteiroECF != 0;
}

// The printer's clock read again under the lock; outside the emulator, a
// clock other than the computer's asks the operator whether the Z adjusts it
// today, and Yes with the printer ahead waits six minutes, locked. False
// (unlocked) when the printer's clock cannot be read.
bool CFechamentoDia::ConfereRelogioFechamento(SFechamentoDia& dia) {
    WORD dataImpressora = 0;
    DWORD horaImpressora = 0;
    if (!m_tela.Impressora().DataHoraImpressora(dataImpressora, horaImpressora)) {
        dia.trava.Libera();
        ZTMensagem(kMsgFalhaLerDataHoraImpressora);
        return false;
    }
    const uint32_t minutosImpressora = ConverteHoraLongParaUSHORT(static_cast<int32_t>(horaImpressora));
    m_tela.Progresso("Fechamento do Dia: conferindo o relógio da impressora...");

    std::string serieAtual;
    dia.emulador = ::NumeroSerieImpressora(&serieAtual) && serieAtual == "999999999";
    if (dia.emulador) return true;
    const SRegraRelogio regra = RegraRelogio(dataImpressora, minutosImpressora, PegaDMAHoje(), PegaMinutosAgora());
    if (!regra.pergunta) return true;
    dia.trava.Libera();
    m_tela.FimProgresso();
    if (MessageBoxA(nullptr, kTextoAjuste, kLegendaFechamento, MB_YESNO | MB_ICONWARNING) != IDYES) return true;
    dia.ajusta = true;
    if (regra.aguarda) {
        dia.trava.Trava();
        for (int n = 6; n >= 1; --n) {
            char aviso[128];
            std::snprintf(aviso, sizeof aviso, "Aguarde! Ajustando horário na Impressora Fiscal - Restando %i %s", n,
                          n == 1 ? "minuto" : "minutos");
            ::ExibeMensagem(aviso, 60000);
        }
        dia.trava.Libera();
    }
    return true;
}

// The day's COOs and the Z data of the reduction just made, as the day's
// Mapa Resumo. Only a reading of that reduction becomes it; while the
// printer does not give it the operator may retry, and giving up leaves the
// recovery mark (false, unlocked).
bool CFechamentoDia::LeMapaResumoDoDia(SFechamentoDia& dia, REG_DPL_MAPA_RESUMO& mapa,
                                               std::vector<REG_DPL_MR_ALIQ>& aliquotas) {
    uint32_t cooInicial = 0, cooFinal = 0;
    if (!LeCOOsDoDia(cooInicial, cooFinal)) {
        dia.trava.Libera();
        ZTMensagem(kMsgFalhaLerCOOsDoDia);
        return false;
    }
    _REG_JQIMP_DADOS_REDUCAO_Z z{};
    WORD diaZ = 0;
    while (!LeDadosReducao(dia.movimento, z, diaZ)) {
        dia.trava.Libera();
        if (PerguntaTentarNovamente(kTextoImpressoraNaoResponde, kLegendaDuplano, LeituraResposta::SoSimRepete) ==
            Repeticao::Desiste) {
            ZTMensagem(kMsgFalhaLerUltimaReducaoZ);
            return false;
        }
        dia.trava.Trava();
    }
    MontaMapaResumo(z, dia.aliquotasECF, cooInicial, cooFinal, m_tela.ImpressoraTrunca(),
                    m_tela.AppInfo().GetControle().iPonteiroECF, mapa, aliquotas);
    mapa.iDataMovimento = diaZ;
    return true;
}

// The Mapa Resumo stored locally, the operator asked to retry while it
// cannot be (giving up: false, unlocked, the recovery mark kept).
bool CFechamentoDia::GravaMapaResumoDoDia(SFechamentoDia& dia, const REG_DPL_MAPA_RESUMO& mapa,
                                                  const std::vector<REG_DPL_MR_ALIQ>& aliquotas) {
    CVendaroDados dados;
    const std::string empresa = m_tela.AppInfo().GetCodigoEmpresa();
    while (!dados.GravaMapaResumo(empresa, 0, mapa, &aliquotas)) {
        dia.trava.Libera();
        if (PerguntaTentarNovamente(std::string(kTextoFalhaGravacao) + "\n\nTentar novamente?", kLegendaDuplano,
                                    LeituraResposta::SoSimRepete) == Repeticao::Desiste)
            return false;
        dia.trava.Trava();
    }
    return true;
}

// The day is closed: the recovery mark cleared, input unlocked, the operator
// asked to check the Z's figures in the Mapa Resumo dialog.
void CFechamentoDia::ConcluiFechamentoDia(SFechamentoDia& dia) {
    m_tela.RegistraLogCOO(8);
    GravaMarcaFechamentoDia(0);
    dia.trava.Libera();
    m_tela.FimProgresso();
    MessageBoxA(nullptr, kTextoConferencia, kLegendaDuplano, MB_OK | MB_ICONWARNING);
    m_tela.MostraMapaResumo(dia.movimento);
}
