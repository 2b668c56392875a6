// The Sintegra file dialog (114): the company data of the control record and
// the month's Sintegra file written by the printer into a chosen folder.
#include <cctype>
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/front/VendaroConsultas.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"

namespace {

// At most `maximo` characters of `texto` into `destino` (zero-padded).
template <size_t N>
void Copia(char (&destino)[N], const std::string& texto, size_t maximo) {
    // N - 1 keeps the last byte out of reach. No terminator is written here, so the destination
    // must be zeroed beforehand, as ParametrosSintegra does with p{}.
    const size_t n = std::min({texto.size(), maximo, N - 1});
    std::memcpy(destino, texto.data(), n);
}

// Keeps the digits in their order and drops the rest, so a text without digits gives an empty
// string.
std::string Digitos(const std::string& texto) {
    std::string d;
    for (char c : texto)
        if (std::isdigit(static_cast<unsigned char>(c))) d += c;
    return d;
}

}  // namespace

_REG_JQIMP_PARAMETROS_SINTEGRA ParametrosSintegra(const REG_DPL_CONTROLE& c) {
    _REG_JQIMP_PARAMETROS_SINTEGRA p{};
    Copia(p.cRazaoSocial, TextoDoCampo(c.cRazaoSocial), 40);
    Copia(p.cEndereco, TextoDoCampo(c.cEndereco), 40);
    Copia(p.cNumero, TextoDoCampo(c.cNumero), 5);
    Copia(p.cComplemento, TextoDoCampo(c.cComplemento), 30);
    Copia(p.cBairro, TextoDoCampo(c.cBairro), 20);
    Copia(p.cCidade, TextoDoCampo(c.cMunicipio), 30);
    // Punctuation goes before the cut: "88010-400" has nine characters and would lose its last
    // digit if cut to 8 first, while its digits "88010400" fit whole.
    Copia(p.cCEP, Digitos(TextoDoCampo(c.cCEP)), 8);
    Copia(p.cUF, TextoDoCampo(c.cUF), 2);
    Copia(p.cTelefone1, TextoDoCampo(c.cFax), 10);
    Copia(p.cTelefone2, TextoDoCampo(c.cTelefone), 12);
    Copia(p.cContato, TextoDoCampo(c.cContato), 20);
    return p;
}

// December 2026 with serial "AB123" gives "Sintegra1226AB123.txt". A month that yields no digits
// gives an empty name, which OnOK takes as a reason to stop.
std::string NomeArquivoSintegra(WORD mesAno, const std::string& serie) {
    // The master-data server looks the month up as MMYY.
    const std::string mes = Digitos(MontaMesAno(mesAno, true));
    if (mes.empty()) return {};
    return "Sintegra" + mes + serie + ".txt";
}

// The serial becomes part of a path, so separators, dots and spaces are refused: "AB/12" fails,
// "AB12" passes.
bool SerieValidaParaArquivo(const std::string& serie) {
    if (serie.empty()) return false;
    for (char c : serie)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

void CVendaroSintegraMFD::OnInitDialog(ITelaDialogo& tela) {
    m_tela = &tela;
    // Cleared before the printer is asked, so each early return below leaves a state in which OnOK
    // does nothing, even if the dialog was initialised before.
    m_podeAplicar = false;
    m_serie.clear();
    const REG_DPL_CONTROLE& c = m_appInfo.GetControle();
    SConfigArquivo config;
    config.empresa = m_appInfo.GetCodigoEmpresa();
    config.usuario = c.iUsuario;
    config.sessao = c.lSessao;
    config.tipo = 1;
    config.selecionarDiretorio = true;
    config.consistirSeExiste = true;
    config.diretorioPadrao = "";
    config.salvarUltimoLocal = true;
    config.rotulo = kRotuloPastaSintegra;
    tela.ConfiguraArquivo(ctlsin::Pasta, config);
    tela.SetTipoData(ctlsin::MesAno, 3);
    // The current month is the starting choice; OnOK reads the field again, so the operator's
    // change counts.
    tela.SetData(ctlsin::MesAno, DMAParaMA(PegaDMAHoje()));

    std::string lida;
    if (!NumeroSerieImpressora(&lida)) {
        ZTMensagem(kMsgFalhaLerSerieImpressora);
        tela.Habilita(IDOK, false);
        return;
    }
    // Another printer than the bound one, or a serial that cannot be part of
    // a file name: no company data, and nothing to write.
    if (lida != TextoAparado(TextoDoCampo(c.cNumeroSerie)) || !SerieValidaParaArquivo(lida)) {
        tela.Habilita(IDOK, false);
        return;
    }
    // OnOK names the file with this serial and does not ask the printer again.
    m_serie = lida;
    m_podeAplicar = true;
    // These fields are for display: OnOK builds the report's parameters from the control record,
    // so text changed here would not reach the file.
    tela.SetTexto(ctlsin::RazaoSocial, TextoDoCampo(c.cRazaoSocial));
    tela.SetTexto(ctlsin::Rua, TextoDoCampo(c.cEndereco));
    tela.SetTexto(ctlsin::Numero, TextoDoCampo(c.cNumero));
    tela.SetTexto(ctlsin::Complemento, TextoDoCampo(c.cComplemento));
    tela.SetTexto(ctlsin::Bairro, TextoDoCampo(c.cBairro));
    tela.SetTexto(ctlsin::Municipio, TextoDoCampo(c.cMunicipio));
    tela.SetTexto(ctlsin::CEP, TextoDoCampo(c.cCEP));
    tela.SetTexto(ctlsin::Fax, TextoDoCampo(c.cFax));
    tela.SetTexto(ctlsin::Telefone, TextoDoCampo(c.cTelefone));
    tela.SetTexto(ctlsin::Contato, TextoDoCampo(c.cContato));
    tela.Habilita(IDOK, true);
}

void CVendaroSintegraMFD::OnOK() {
    // Checked here too, so that writing does not depend on the OK button's disabled state alone.
    if (!m_tela || !m_podeAplicar) return;
    ITelaDialogo& tela = *m_tela;
    if (!tela.ConsisteArquivo(ctlsin::Pasta)) return;
    // Read once, so the file's name and the report's contents refer to the same month.
    const WORD mesAno = tela.GetData(ctlsin::MesAno);
    const std::string nome = NomeArquivoSintegra(mesAno, m_serie);
    if (nome.empty()) return;
    const std::string completo = ConcatenaCaminho(tela.GetTexto(ctlsin::Pasta), nome);
    // The dialog closes only after the file is written; on failure it stays open with the chosen
    // folder and month, and OK can be tried again.
    if (RelatorioSintegra(completo, mesAno, ParametrosSintegra(m_appInfo.GetControle()))) {
        const std::string texto = "Arquivo gerado em:\n" + completo;
        MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONINFORMATION);
        tela.Fecha(IDOK);
    } else {
        ZTMensagem(kMsgFalhaGerarSintegra);
    }
}
