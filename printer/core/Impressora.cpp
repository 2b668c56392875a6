/*
 * Holds the bodies that printer drivers share, built on the pure virtual operations each driver
 * supplies: the ...Comum helpers call back into slots such as ReducaoZ, RetornoAliquotas and
 * RetornaRelatoriosGerenciais. The clock path reads the printer through DataHoraImpressora, turns
 * HHMMSS into minutes of the day, weighs them against the computer's day and minute, and turns the
 * result back. DataHoraReducaoZ formats that date for a reduction and takes the printer's clock
 * text when the day number is zero.
 */
#include "printer/core/Impressora.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/BlockInput.h"
#include "platform/win/Registry.h"
#include "printer/core/AcessaRegistry.h"
#include "printer/core/AuxiliaresDriver.h"

namespace {

constexpr int kMinutosDia = 1440;
constexpr int kJanelaMinutos = 5;
// Answered while no place is found; the searches stop at place 254, so no real index equals it.
constexpr BYTE kSemRelatorioGerencial = 255;

using lumeta_driver::ComZeros;

}  // namespace

CImpressora::~CImpressora() = default;

// With both clocks on one day, the computer's minute is clamped to the window: printer 14:30 (870)
// and computer 14:50 (890) give 14:35 (875). On different days the result is the window's edge on
// the computer's side, unless the window crosses midnight into the computer's day. A failed
// printer reading leaves both outputs at zero.
int32_t CImpressora::DataHoraSistemaAjustada(WORD& data, DWORD& hora) {
    data = 0;
    hora = 0;
    WORD dataImpressora = 0;
    DWORD horaImpressora = 0;
    if (DataHoraImpressora(dataImpressora, horaImpressora) != 0) return 1;

    // Signed arithmetic: the window around the printer's minute may reach
    // below midnight or past the day's last minute.
    const int d = dataImpressora;
    const int p = HoraParaMinutos(horaImpressora);
    const int s = PegaDMAHoje();
    const int m = static_cast<uint16_t>(PegaMinutosAgora());

    int dataFinal = d;
    int minutos = p;
    if (s == 0) {
        // no valid system date: the printer's clock as it is
    } else if (s == d) {
        minutos = std::clamp(m, p - kJanelaMinutos, p + kJanelaMinutos);
    } else if (d < s) {
        const int g = (p + kJanelaMinutos) % kMinutosDia;
        if (s == d + 1) {
            if (p < g) {
                minutos = g;
            } else {
                // the printer's last minutes: its +5 falls on the computer's day
                dataFinal = s;
                // Printer at 23:57 (1437) makes g 2: a computer at 00:01 is kept, one at 00:10 is
                // held to 00:02.
                minutos = m <= g ? m : g;
            }
        } else {
            minutos = g;
            // g below p means the addition wrapped past midnight, so the day advances with it.
            dataFinal = g < p ? d + 1 : d;
        }
    } else {
        // A whole day is added first because % keeps a negative sign: p = 3 gives 1438, not -2.
        const int g = (p + kMinutosDia - kJanelaMinutos) % kMinutosDia;
        if (d == s + 1) {
            if (g < p) {
                minutos = g;
            } else {
                // the printer's first minutes: its -5 falls on the computer's day
                dataFinal = s;
                minutos = m >= g ? m : g;
            }
        } else {
            minutos = g;
            dataFinal = g > p ? d - 1 : d;
        }
    }
    // Only the minute is adjusted; the seconds stay the printer's: 875 with 25 seconds gives
    // 143525.
    hora = MinutosParaHora(static_cast<WORD>(minutos), static_cast<WORD>(horaImpressora % 100));
    data = static_cast<WORD>(dataFinal);
    return 0;
}

std::string CImpressora::TruncaString(const char* texto, int n) {
    if (!texto || n <= 0) return {};
    // strnlen reads at most n bytes, so the text needs no terminator within them.
    return std::string(texto, strnlen(texto, static_cast<size_t>(n)));
}

bool CImpressora::PegaModeloPortaRegistry(std::string* modelo, std::string* porta, std::string* cheque) {
    CAcessaRegistry registro;
    std::string lido;
    if (!registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Modelo", &lido)) return false;
    if (modelo) *modelo = lido;
    // A failed read of "Cheque" does not change the answer, which depends on "Modelo" alone.
    if (cheque) registro.GetInfRegHKey(HKEY_LOCAL_MACHINE, kChaveImpressoraFiscal, "Cheque", cheque);
    return true;
}

std::string CImpressora::PegaNomeComputador() {
    char nome[128] = {};
    // The last byte is held back and stays zero, so a name cut to fit is still terminated.
    if (gethostname(nome, sizeof nome - 1) != 0) return {};
    return nome;
}

uint16_t CImpressora::HoraParaMinutos(DWORD hhmmss) {
    // Seconds are dropped: 143025 gives 14 * 60 + 30 = 870.
    return static_cast<uint16_t>((hhmmss / 10000) * 60 + (hhmmss / 100) % 100);
}

DWORD CImpressora::MinutosParaHora(WORD minutos, WORD segundos) {
    return static_cast<DWORD>(minutos / 60) * 10000 + static_cast<DWORD>(minutos % 60) * 100 + segundos;
}

std::string CImpressora::FormataData(WORD dma, bool anoQuatroDigitos, bool comBarras) {
    uint16_t dia = 0, mes = 0, ano = 0;
    DesmontaDMA(dma, &dia, &mes, &ano);
    std::string texto = ComZeros(dia, 2);
    if (comBarras) texto += '/';
    texto += ComZeros(mes, 2);
    if (comBarras) texto += '/';
    texto += anoQuatroDigitos ? ComZeros(ano, 0) : ComZeros(ano % 100, 2);
    return texto;
}

std::string CImpressora::DataImpressoraDDMMAA(const std::string& texto) {
    if (!DataImpressoraAposJanela(texto)) return FormataData(DataImpressoraParaDMA(texto), false, false);
    std::string digitos;
    for (char c : texto.substr(0, 14))
        if (c >= '0' && c <= '9') digitos += c;
    // Day and month come from the front and the year from the end, so both year lengths work:
    // 15032080 and 150380 give 150380.
    return digitos.substr(0, 4) + digitos.substr(digitos.size() - 2);
}

std::string CImpressora::FormataHora(DWORD hhmmss, bool comSegundos) {
    std::string texto = ComZeros(hhmmss / 10000, 2) + ComZeros((hhmmss / 100) % 100, 2);
    if (comSegundos) texto += ComZeros(hhmmss % 100, 2);
    return texto;
}

CY CImpressora::TextoParaMoeda(const std::string& texto, BYTE casas) {
    CY valor{};
    if (texto.empty()) return valor;
    std::string comVirgula = texto;
    if (comVirgula.find(',') == std::string::npos) {
        // With two places "1234" becomes "12,34"; a text that already has a comma is converted as
        // it stands.
        const size_t pos = comVirgula.size() > casas ? comVirgula.size() - casas : 0;
        comVirgula.insert(pos, 1, ',');
    }
    ConverteTextoParaCY(comVirgula.c_str(), &valor);
    return valor;
}

std::string CImpressora::FormataNumero(WORD n, BYTE digitos) {
    return ComZeros(n, digitos);
}

bool CImpressora::PegaPathArqRetornoComum(std::string* caminho) {
    if (!caminho) return false;
    // Cleared before the folder is asked for, so a failure leaves an empty path.
    caminho->clear();
    std::string pasta;
    if (!PegaDiretorioArquivos(&pasta)) return false;
    *caminho = ConcatenaCaminho(pasta, "Retorno.txt");
    return true;
}

int32_t CImpressora::DataHoraReducaoZ(bool horaAjustada, bool anoQuatroDigitos, bool comBarras, std::string& data,
                                      DWORD& hora) {
    WORD dia = 0;
    if ((horaAjustada ? DataHoraSistemaAjustada(dia, hora) : DataHoraImpressora(dia, hora)) != 0) return 1;
    // Day zero is not a failure here: the date is taken from the clock's text below, while hora
    // keeps the value already read.
    if (dia != 0) {
        data = FormataData(dia, anoQuatroDigitos, comBarras);
        return 0;
    }
    char texto[64] = {}, horaTexto[64] = {};
    if (DataHoraImpressora(texto, horaTexto) != 0) return 1;
    texto[sizeof texto - 1] = 0;
    if (!DataImpressoraAposJanela(texto)) return 1;
    std::string digitos;
    for (const char* c = texto; *c && digitos.size() < 8; ++c)
        if (*c >= '0' && *c <= '9') digitos += *c;
    // Six digits carry a two-digit year, taken as 20xx: 150380 gives 2080.
    const std::string ano = digitos.size() == 8 ? digitos.substr(4) : "20" + digitos.substr(4, 2);
    const std::string separador = comBarras ? "/" : "";
    data = digitos.substr(0, 2) + separador + digitos.substr(2, 2) + separador +
           (anoQuatroDigitos ? ano : ano.substr(2));
    return 0;
}

int32_t CImpressora::FechamentoDoDiaComum(bool horaAjustada) {
    return ReducaoZ(horaAjustada);
}

int32_t CImpressora::FechamentoDoDiaComum(char* data, char* hora) {
    const SYSTEMTIME agora = GetCurrentTime_LocalTime();
    const std::string seis = ComZeros(agora.wHour * 10000 + agora.wMinute * 100 + agora.wSecond, 6);
    char local[7] = {};
    // Seven bytes take the six digits and the terminator, so a caller's hora buffer needs at least
    // seven.
    std::memcpy(local, seis.c_str(), 7);
    // The caller's buffer gets the time before the reduction, also when it fails.
    char* horaUsada = hora ? hora : local;
    if (hora) std::memcpy(hora, local, sizeof local);
    return ReducaoZ(data, horaUsada) != 0 ? 1 : 0;
}

int32_t CImpressora::CadastraRelatorioGerencialComum(const std::string& nome, BYTE& indice) {
    indice = kSemRelatorioGerencial;
    std::vector<std::string> nomes;
    if (RetornaRelatoriosGerenciais(nomes) != 0) return 1;
    size_t livre = 0;
    // The whole list is searched before registering, so a name standing after a free place is not
    // registered twice: with "X", "", "Y", looking for "y" answers 3 and "Z" goes to place 2.
    for (size_t i = 0; i < nomes.size() && i < kSemRelatorioGerencial - 1; ++i) {
        if (IguaisSemCaixa(nomes[i], nome)) {
            indice = static_cast<BYTE>(i + 1);
            return 0;
        }
        if (livre == 0 && nomes[i].empty()) livre = i + 1;
    }
    if (livre == 0) return 1;
    if (CadastraRelatorioGerencial(static_cast<BYTE>(livre), nome) != 0) return 1;
    // Set only once the printer has accepted the name, so a failed registration still answers 255.
    indice = static_cast<BYTE>(livre);
    return 0;
}

int32_t CImpressora::BuscaIndiceRelatorioGerencialComum(const std::string& nome, BYTE& indice) {
    indice = kSemRelatorioGerencial;
    // An empty name would match the first free place.
    if (nome.empty()) return 1;
    std::vector<std::string> nomes;
    if (RetornaRelatoriosGerenciais(nomes) != 0) return 1;
    for (size_t i = 0; i < nomes.size() && i < kSemRelatorioGerencial - 1; ++i) {
        if (IguaisSemCaixa(nomes[i], nome)) {
            indice = static_cast<BYTE>(i + 1);
            break;
        }
    }
    // A name not found is also a success; callers must test indice for 255.
    return 0;
}

int32_t CImpressora::AliquotaEstaCadastradaComum(const _REG_JQIMP_ALIQUOTA& aliquota, bool& cadastrada) {
    cadastrada = false;
    // A rate outside 1 to 9999 is answered as not registered without asking the printer.
    if (aliquota.iAliquota < 1 || aliquota.iAliquota > 9999) return 0;
    std::vector<_REG_JQIMP_ALIQUOTA> programadas;
    if (RetornoAliquotas(programadas) != 0) return 1;
    cadastrada = std::any_of(programadas.begin(), programadas.end(), [&](const _REG_JQIMP_ALIQUOTA& a) {
        // The same rate with a different cEhICMS is another entry.
        return a.iAliquota == aliquota.iAliquota && a.cEhICMS == aliquota.cEhICMS;
    });
    return 0;
}

int32_t CImpressora::TravarTecladoComum(bool trava) {
    BlockInput(trava ? TRUE : FALSE);
    return 0;
}

std::string CImpressora::NomeConsumidorImpresso(const std::string& nome) const {
    // Trimming comes before the cut, so leading spaces do not use up the width.
    return TextoAparado(nome).substr(0, m_larguraNomeConsumidor);
}
