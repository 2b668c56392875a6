// The sales screen's coupon openings: the item and pre-sale sale
// (AbreCupomFiscal) and the scale sale (IniciaVenda).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/dates/Relogio.h"
#include "foundation/errors/PontoMorte.h"
#include "foundation/errors/ZTMensagem.h"
#include "foundation/text/Modulos.h"
#include "foundation/text/Texto.h"
#include "platform/win/LoteRegistro.h"
#include "platform/win/MessageBox.h"
#include "pos/front/ContadoresCupons.h"
#include "pos/front/CupomNaImpressora.h"
#include "pos/front/CupomPerfil.h"
#include "pos/front/VendaroFormViewLogica.h"
#include "pos/store/ConferenciaBaseCentral.h"
#include "pos/store/ConferenciaCupons.h"
#include "pos/store/ConsumidorSC.h"
#include "pos/store/LeituraCadastro.h"
#include "pos/store/PerguntaRepeticao.h"
#include "pos/store/VendaroDados.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr const char* kTextoClienteBloqueado =
    "A venda para o cliente informado está bloqueada pelo Tovra Financeiro.";
constexpr const char* kLegendaSemHifen = "Tovra ECF Duplano";
constexpr const char* kTextoDiaEncerrado =
    "O movimento fiscal de hoje já foi encerrado pela Redução Z.\n\nA impressora fiscal só aceita novas vendas "
    "a partir do dia seguinte.";


std::string Separador() { return std::string(67, '-'); }
std::string Titulo() { return std::string(19, ' ') + "***** CUPOM FISCAL *****"; }
std::string LinhaColunas() {
    return "Item/Código/Descrição" + std::string(14, ' ') + "Qtd/Un x Vlr Unit." + std::string(6, ' ') + "Vlr Item";
}

// Message 206 followed by the printer's own reason (its return text), so the
// operator learns why the coupon did not open (the day's Z already taken...).
void MostraCupomNaoAberto() {
    std::string texto = CarregaMensagem(206, "JQ");
    if (texto.empty()) texto = TextoErroDesconhecido(206);
    // The return text describes the printer's status bits; the call answers
    // false when they hold an error, and only then is there a reason to give.
    std::string motivo;
    if (::RetornoImpressora(&motivo)) motivo.clear();
    std::string linhas;
    for (char c : motivo)
        if (c != '\r') linhas += c;
    if (!TextoAparado(linhas).empty()) texto += "\n\n" + TextoAparado(linhas);
    MessageBoxA(nullptr, texto.c_str(), PegaNomeModulo(PegaModuloPorSigla("JQ")).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

int32_t Numero(const char* texto) { return static_cast<int32_t>(std::strtoul(texto, nullptr, 10)); }

}  // namespace

bool CVendaroFormViewLogica::LeContadoresCupomAberto(bool hojeSeFalhar) {
    for (;;) {
        WORD dia = 0;
        DWORD hora = 0;
        bool ok = m_impressora.DataHoraImpressora(dia, hora);
        if (!ok && hojeSeFalhar) {
            dia = PegaDMAHoje();
            hora = static_cast<DWORD>(m_venda.cupom.lHoraEmissao);
            ok = true;
        }
        char ccf[32] = {}, coo[32] = {};
        ok = ok && m_impressora.ContadorCupomFiscal(ccf);
        ok = ok && m_impressora.NumeroCupom(coo);
        if (ok && dia != 0 && Numero(coo) != 0) {
            m_venda.cupom.iDataEmissao = dia;
            m_venda.cupom.lHoraEmissao = static_cast<int32_t>(hora);
            m_venda.cupom.lNumeroCCF = Numero(ccf);
            m_venda.cupom.lNumeroCupom = Numero(coo);
            return true;
        }
        // A coupon without its day and COO would collide with another on
        // the central key: read again, or give the coupon up.
        if (PerguntaTentarNovamente(nullptr, kTextoImpressoraNaoResponde, kLegendaDuplano, MB_YESNO | MB_ICONQUESTION,
                                    LeituraResposta::SoSimRepete) == Repeticao::Repete)
            continue;
        if (!::CancelaCupom()) {
            // Still open on the printer: the sale ends all the same, and the
            // coupon is the restart's to cancel before the next sale.
            ZTMensagem(kMsgFalhaAbrirCupom);
            DeixaCupomParaReinicio();
            return false;
        }
        m_venda.cupomAberto = false;
        TerminaVenda();
        return false;
    }
}

std::string TextoImpressoraDeOutroECF(CZTAppInfo& app, const std::string& serie) {
    const REG_DPL_CONTROLE& controle = app.GetControle();
    const std::string vinculada = TextoAparado(TextoDoCampo(controle.cNumeroSerie, sizeof controle.cNumeroSerie));
    const std::string lida = TextoAparado(serie);
    if (lida.empty() || controle.iPonteiroECF < 1 || IguaisSemCaixa(vinculada, lida)) return {};
    CVendaroDados dados;
    const std::string empresa = app.GetCodigoEmpresa();
    REG_DPL_ECF ecf{};
    if (!dados.LeEmissorPorSerie(empresa, lida, &ecf) || ecf.lPonteiroECF < 1 ||
        ecf.lPonteiroECF == static_cast<uint32_t>(controle.iPonteiroECF))
        return {};
    std::string anterior = vinculada;
    if (anterior.empty()) dados.OutraSerieNoLogCOO(empresa, controle.iPonteiroECF, lida, &anterior);
    const std::string esteECF = std::to_string(controle.iPonteiroECF);
    return "A impressora fiscal conectada (série " + lida + ") é a do ECF " + std::to_string(ecf.lPonteiroECF) +
           ", e este caixa é o ECF " + esteECF + (anterior.empty() ? "" : " (impressora de série " + anterior + ")") +
           ": a impressora foi trocada por outra de outro modelo. Os arquivos de movimento do ECF " + esteECF +
           " são dessa impressora anterior e não são conferidos com a conectada; nenhum cupom é aberto até que ela "
           "seja vinculada.\n\nPara usá-la, escolha-a em \"Arquivo > Configurar Impressora Fiscal...\" se "
           "ainda não o foi, e responda Sim quando a identificação perguntar se deseja utilizá-la (na escolha, na "
           "próxima venda ou na sincronização): antes do vínculo os movimentos pendentes do ECF " + esteECF +
           " são enviados à base central (que precisa estar acessível). Para continuar no ECF " + esteECF +
           ", conecte a impressora dele e escolha-a no mesmo menu.";
}

std::string TextoImpressoraNaoConferida(CZTAppInfo& app, const std::string& serie) {
    if (std::string outroECF = TextoImpressoraDeOutroECF(app, serie); !outroECF.empty()) return outroECF;
    const REG_DPL_CONTROLE& controle = app.GetControle();
    const std::string vinculada = TextoAparado(TextoDoCampo(controle.cNumeroSerie, sizeof controle.cNumeroSerie));
    const std::string lida = TextoAparado(serie);
    if (lida.empty() || vinculada.empty() || IguaisSemCaixa(vinculada, lida)) return {};
    const std::string esteECF = std::to_string(controle.iPonteiroECF);
    return "A impressora fiscal conectada (série " + lida + ") não é a vinculada a este caixa (ECF " + esteECF +
           ", impressora de série " + vinculada + "): os arquivos de movimento do ECF " + esteECF +
           " são dessa impressora e não são conferidos com a conectada; nenhum cupom é aberto com ela.\n\nPara "
           "continuar no ECF " + esteECF + ", conecte a impressora de série " + vinculada +
           ". Se a conectada a substitui, o ECF " + esteECF + " precisa estar cadastrado na retaguarda com o "
           "número de série " + lida + "; sincronize, escolha-a em \"Arquivo > Configurar Impressora Fiscal...\" e "
           "responda Sim quando a identificação perguntar se deseja utilizá-la: antes do vínculo os movimentos "
           "pendentes do ECF " + esteECF + " são enviados à base central (que precisa estar acessível).";
}

std::vector<std::string> CuponsFaltandoNaImpressora(CImpressoraTela& impressora, CZTAppInfo& app, bool* lidos,
                                                    std::vector<std::string>* naBaseCentral, bool* alheios,
                                                    std::vector<std::string>* naoConfirmados,
                                                    std::vector<std::string>* cancelamentosAusentes,
                                                    SConferenciaCupons* achados) {
    if (alheios) *alheios = false;
    if (achados) *achados = {};
    // A question killed with its fiscal file written leaves it: gone by the next check.
    RemoveSobrasArquivoMFD();
    bool aberto = false;
    char ccf[32] = {}, coo[32] = {};
    std::string serie;
    if (lidos) *lidos = true;
    // An empty serial names no printer: it is one that could not be read.
    if (!impressora.TemCupomAberto(&aberto) || !impressora.ContadorCupomFiscal(ccf) ||
        (aberto && !impressora.NumeroCupom(coo)) || !impressora.NumeroSerie(&serie) || TextoAparado(serie).empty()) {
        if (lidos) {
            *lidos = false;
            return {};
        }
        return {kTextoContadoresIlegiveis};
    }
    const REG_DPL_CONTROLE& controle = app.GetControle();
    const std::string serieLida = TextoAparado(serie);
    // Another printer than the bound one: its counters say nothing of this ECF's files.
    if (std::string outroECF = TextoImpressoraNaoConferida(app, serieLida); !outroECF.empty()) {
        if (alheios) *alheios = true;
        return {std::move(outroECF)};
    }
    // Asked only for a coupon the COO log saw open and nothing else closed.
    const auto perguntaImpressora = [&impressora, &serieLida](int32_t cooDoLog, int32_t ccfDoLog) {
        return CupomNaImpressora(impressora, serieLida, cooDoLog, ccfDoLog);
    };
    SConferenciaCupons conferencia = CVendaroDados().ConfereCuponsImpressos(
        app.GetCodigoEmpresa(), controle.iPonteiroECF, Numero(ccf), serieLida,
        TextoAparado(TextoDoCampo(controle.cNumeroSerie, sizeof controle.cNumeroSerie)), aberto ? Numero(coo) : 0,
        perguntaImpressora, cancelamentosAusentes != nullptr);
    SLinhasConferenciaCupons linhas = LinhasConferenciaCupons(conferencia);
    if (alheios) *alheios = conferencia.alheios;
    if (naBaseCentral) *naBaseCentral = std::move(linhas.naBaseCentral);
    if (naoConfirmados) *naoConfirmados = std::move(linhas.naoConfirmados);
    if (cancelamentosAusentes) *cancelamentosAusentes = std::move(linhas.cancelamentosAusentes);
    if (achados) *achados = std::move(conferencia);
    return std::move(linhas.faltando);
}

SForaDaBaseCentral ForaDaBaseCentralNaImpressora(CImpressoraTela& impressora, CZTAppInfo& app) {
    bool aberto = false;
    char ccf[32] = {}, coo[32] = {};
    std::string serie;
    if (!impressora.TemCupomAberto(&aberto) || !impressora.ContadorCupomFiscal(ccf) ||
        (aberto && !impressora.NumeroCupom(coo)) || !impressora.NumeroSerie(&serie) || TextoAparado(serie).empty())
        return {};
    return CVendaroDados().ForaDaBaseCentral(app.GetCodigoEmpresa(), app.GetControle().iPonteiroECF, Numero(ccf),
                                             aberto ? Numero(coo) : 0, TextoAparado(serie));
}

bool CVendaroFormViewLogica::ArquivosCuponsIntegros(bool exigeContadores) {
    // Another printer than the bound one (another ECF's, or a replacement
    // not bound yet): the cause said, not damage.
    if (std::string serie; m_impressora.NumeroSerie(&serie))
        if (const std::string outroECF = TextoImpressoraNaoConferida(m_appInfo, serie); !outroECF.empty()) {
            if (m_avisosCupons.insert(outroECF).second)
                MessageBoxA(nullptr, outroECF.c_str(), kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
            return false;
        }
    std::vector<std::string> danos = CVendaroDados().DanosArquivosCupons(m_appInfo.GetCodigoEmpresa());
    // The printer's counters against the store: a coupon it printed that
    // the files lack (cut, replaced by another till's or an older copy) is
    // said before anything more is written after it.
    bool lidos = true;
    // The cancellations lost before are weighed at the window's first check
    // that reads the printer (the start's), not before every coupon: each
    // costs a question to the central database.
    std::vector<std::string> naBaseCentral, naoConfirmados, cancelamentosAusentes;
    for (std::string& linha :
         CuponsFaltandoNaImpressora(m_impressora, m_appInfo, &lidos, &naBaseCentral, nullptr, &naoConfirmados,
                                    m_cancelamentosConferidos ? nullptr : &cancelamentosAusentes))
        danos.push_back(std::move(linha));
    if (lidos) m_cancelamentosConferidos = true;
    // Coupons the files lack and the central database holds are no loss: said once, and the sale goes on.
    if (const std::string aviso = TextoCuponsNaBaseCentral(naBaseCentral); !aviso.empty())
        MessageBoxA(nullptr, aviso.c_str(), kLegendaDuplano, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL);
    // Coupons seen only open that the printer could not say printed or
    // cancelled, or cancelled with no record: said, and the sale goes on
    // (one the printer cancelled must not stop the till for good).
    // Cancellations the printer made that the central database counts as
    // sales and no file holds: said, and the sale goes on (nothing here can
    // restore them; the operator's copy or the channel can). Each such box
    // once: the start's check and the first coupon's see the same.
    for (const std::string& aviso :
         {TextoCuponsNaoConfirmados(naoConfirmados), TextoCancelamentosAusentes(cancelamentosAusentes)})
        if (!aviso.empty() && m_avisosCupons.insert(aviso).second)
            MessageBoxA(nullptr, aviso.c_str(), kLegendaDuplano, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    std::string texto = TextoDanosArquivosCupons(danos);
    if (texto.empty() && !lidos && exigeContadores) texto = std::string(kTextoContadoresIlegiveis) + "\n\nNenhum cupom será aberto até que a impressora responda.";
    // A file that cannot be written would fail the coupon's storing after
    // the printer printed it: named now, no coupon is opened.
    if (texto.empty()) texto = TextoArquivosCuponsSemGravacao(CVendaroDados().ArquivosCuponsSemGravacao(m_appInfo.GetCodigoEmpresa()));
    if (texto.empty()) return true;
    MessageBoxA(nullptr, texto.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return false;
}

bool CVendaroFormViewLogica::CadastrosIntegros() {
    const std::string dano = ZtDanoCadastros(m_appInfo.GetCodigoEmpresa());
    if (dano.empty()) return true;
    MessageBoxA(nullptr, dano.c_str(), kLegendaDuplano, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    return false;
}

// The operator's questions before the coupon opens (customer, seller, the
// opening itself) and the sale's customer read and checked against his
// block: false when the opening stops there.
bool CVendaroFormViewLogica::ConfirmaAberturaCupom(bool preVenda, CVendaroDados& dados, const std::string& empresa,
                                                   REG_DPL_CLIENTES& cliente) {
    const auto pergunta = [&](int numero, int campo) {
        if (MessageBoxA(nullptr, CarregaMensagem(numero, 12).c_str(), kLegendaDuplano,
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return false;
        m_tela.Foca(campo);
        return true;
    };
    if (m_venda.cupom.lPonteiroCliente == 0 && m_appInfo.GetControle().cPerguntaCliente == 1 && !preVenda &&
        pergunta(171, ctl::Cliente))
        return false;
    if (m_venda.cupom.lPonteiroCliente != 0) {
        int32_t registro = 0;
        if (!dados.LeClientePosicao(empresa, m_venda.cupom.lPonteiroCliente, &cliente, &registro)) {
            ZTMensagem(kMsgFalhaLerCliente);
            return false;
        }
        // Only the customer accepted at 1004 for this sale (granted right
        // 12 there) passes the financial module's block.
        if (cliente.cBloqueado != 0 && cliente.lPonteiroCliente != m_venda.clienteAceito) {
            AfxMessageBox(kTextoClienteBloqueado, MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    if (m_venda.cupom.iPonteiroVendedor == 0 && m_appInfo.GetControle().cPerguntaVendedor == 1 && !preVenda &&
        pergunta(172, ctl::Vendedor))
        return false;
    if (m_appInfo.GetControle().cPerguntaAbrirCupom == 1 && !preVenda &&
        MessageBoxA(nullptr, "Deseja abrir um cupom fiscal?", kLegendaDuplano, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return true;
}

// Who the coupon names: the sale's customer, else the consumer the dialog
// gives (required above the state's limit for a pre-sale).
CVendaroFormViewLogica::DadosConsumidor CVendaroFormViewLogica::ConsumidorDoCupom(bool preVenda,
                                                                                const REG_DPL_CONTROLE& controle,
                                                                                const REG_DPL_CLIENTES& cliente) {
    DadosConsumidor consumidor;
    if (m_venda.cupom.lPonteiroCliente != 0) {
        consumidor.documento = TextoDoCampo(cliente.cCPF_CNPJ, sizeof cliente.cCPF_CNPJ);
        consumidor.nome = TextoDoCampo(cliente.cNome, sizeof cliente.cNome);
        consumidor.endereco = TextoDoCampo(cliente.cEndereco, sizeof cliente.cEndereco);
    } else {
        const bool obrigatorio = preVenda && ExigeConsumidorSC(controle, m_vendaPreVenda.valorPreVenda);
        if (m_appInfo.GetControle().cPerguntaConsumidor == 1 || obrigatorio) {
            do {
                if (obrigatorio) ZTMensagem(kMsgVendaAcimaLimiteSemConsumidor);
                DadosConsumidor resposta = consumidor;
                if (m_executaConsumidor && m_executaConsumidor(obrigatorio, resposta)) consumidor = resposta;
                if (!m_executaConsumidor) break;
            } while (obrigatorio && (consumidor.documento.empty() || consumidor.nome.empty()));
        }
    }
    return consumidor;
}

// The coupon's first tape lines: the pre-sale, date, time and COO, the
// consumer and the column titles.
void CVendaroFormViewLogica::MontaCabecalhoFitaCupom(ChaveMA chave, int32_t numeroPreVenda,
                                                     const DadosConsumidor& consumidor) {
    const bool preVenda = chave != 0;
    char linha[300];
    if (preVenda) {
        std::snprintf(linha, sizeof linha, "Pré-Venda: %s  Número: %d", FormataChaveMA(chave).c_str(), numeroPreVenda);
        AdicionaLinhaFitaDetalhe(linha);
    }
    std::snprintf(linha, sizeof linha, "%s %s  COO: %.6d", MontaData(m_venda.cupom.iDataEmissao, false).c_str(),
                  MontaHora(m_venda.cupom.lHoraEmissao, true).c_str(), m_venda.cupom.lNumeroCupom);
    AdicionaLinhaFitaDetalhe(linha);
    if (!consumidor.documento.empty()) AdicionaLinhaFitaDetalhe("CPF/CNPJ: " + consumidor.documento);
    if (!consumidor.nome.empty()) AdicionaLinhaFitaDetalhe("Nome/Razão Social: " + consumidor.nome);
    if (!consumidor.endereco.empty()) AdicionaLinhaFitaDetalhe("Endereço: " + consumidor.endereco);
    for (const std::string& l : {Separador(), Titulo(), Separador(), LinhaColunas(), Separador()})
        AdicionaLinhaFitaDetalhe(l);
}

bool CVendaroFormViewLogica::AbreCupomFiscal(ChaveMA chave, int32_t numeroPreVenda) {
    const bool preVenda = chave != 0;
    bool aberto = false;
    if (!m_impressora.TemCupomAberto(&aberto)) {
        ZTMensagem(kMsgFalhaVerificarCupomAberto);
        return false;
    }
    if (aberto) {
        m_venda.cupomAberto = true;
        return true;
    }
    if (!ConcluiFechamentoPendente(true)) return false;
    if (!IdentificaImpressora(false) || !ArquivosCuponsIntegros() || !CadastrosIntegros()) return false;
    // The identification may have bound another printer, of another ECF,
    // after the header was made: the coupon is the ECF's bound now.
    m_venda.cupom.iPonteiroECF = m_appInfo.GetControle().iPonteiroECF;
    if (m_diaEncerradoPelaReducao) {
        MessageBoxA(nullptr, kTextoDiaEncerrado, kLegendaDuplano, MB_OK | MB_ICONWARNING);
        return false;
    }
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;

    REG_DPL_CLIENTES cliente{};
    if (!ConfirmaAberturaCupom(preVenda, dados, empresa, cliente)) return false;
    const DadosConsumidor consumidor = ConsumidorDoCupom(preVenda, controle, cliente);

    PontoMorte(morte::VendaAntesAbreCupom);
    if (!::AbreCupom(consumidor.documento, consumidor.nome, consumidor.endereco)) {
        MostraCupomNaoAberto();
        return false;
    }
    PontoMorte(morte::VendaAposAbreCupom);
    m_venda.cupomAberto = true;
    m_venda.numeroPreVenda = preVenda ? numeroPreVenda : 0;
    m_impressoraAdiantada = false;
    RegistraLogCOO(preVenda ? 19 : 5);
    PontoMorte(morte::VendaAposLogCOO);
    if (!LeContadoresCupomAberto(false)) {
        ConcluiLimpezaDevida();
        return false;
    }
    // The coupon's text, header and tape lines reach the settings store in
    // one commit, with the clearing the last closing left owed: killed
    // before it, the restart finds the mirror of another COO and cancels
    // this coupon from the printer's own figures.
    CLoteRegistro lote;
    GravaLimpezaDevida();
    m_venda.cupom.cPessoaFisJur = consumidor.juridica ? 1 : 0;
    m_venda.nomeConsumidor = consumidor.nome;
    // The coupon's stored text is the consumer's name (none without
    // identification), mirrored for the restart's cancellation.
    m_venda.textoCupom = consumidor.nome;
    GravaCupomTexto(m_venda.textoCupom);
    std::memset(m_venda.cupom.cCPF_CNPJ, 0, sizeof m_venda.cupom.cCPF_CNPJ);
    std::memcpy(m_venda.cupom.cCPF_CNPJ, consumidor.documento.data(),
                std::min<size_t>(19, consumidor.documento.size()));

    m_tela.SetValor(ctl::SubTotal, 0, 2);
    m_tela.LimpaLista();
    m_fita.clear();
    for (int c : {ctl::PreVenda, ctl::Cliente, ctl::Vendedor}) m_tela.Habilita(c, false);

    MontaCabecalhoFitaCupom(chave, numeroPreVenda, consumidor);
    if (lote.Conclui()) m_venda.limpezaDevida = false;
    PontoMorte(morte::VendaAposCabecalho);
    return true;
}

// The customer typed in the sales screen for the scale sale, read and
// checked against his block: false when the sale stops there (the operator
// goes to name one, the file cannot name him, he is blocked).
bool CVendaroFormViewLogica::ClienteDaVendaBalanca(CVendaroDados& dados, const std::string& empresa,
                                                   REG_DPL_CLIENTES& cliente, bool& temCliente) {
    const std::string textoCliente = m_tela.GetTexto(ctl::Cliente);
    if (textoCliente.empty()) {
        if (m_appInfo.GetControle().cPerguntaCliente == 1 &&
            ZTConfirmacao("Deseja informar o cliente para esta venda?", kLegendaDuplano) == IDYES) {
            m_tela.Habilita(ctl::Cliente, true);
            m_tela.Foca(ctl::Cliente);
            return false;
        }
    } else if (!dados.LocalizaClientePorTexto(empresa, textoCliente, &cliente)) {
        const std::string dano = ZtDanoCadastro(ARQ_DPL_CLIENTES, empresa, sizeof(REG_DPL_CLIENTES));
        if (!dano.empty()) {
            // No sale under another customer while the file cannot name him.
            MessageBoxA(nullptr, dano.c_str(), kLegendaSemHifen, MB_ICONERROR | MB_SYSTEMMODAL);
            return false;
        }
        MessageBoxA(nullptr, "Não foi possivel acessar os dados cadastrais do cliente!", kLegendaSemHifen,
                    MB_ICONERROR | MB_SYSTEMMODAL);
    } else {
        // The text typed at the scale sale is not an accepted customer.
        if (cliente.cBloqueado != 0 && cliente.lPonteiroCliente != m_venda.clienteAceito) {
            AfxMessageBox(kTextoClienteBloqueado, MB_OK | MB_ICONWARNING);
            return false;
        }
        temCliente = true;
        m_venda.cupom.lPonteiroCliente = static_cast<int32_t>(cliente.lPonteiroCliente);
        m_tela.Habilita(ctl::Cliente, false);
    }
    return true;
}

// The seller typed in the sales screen for the scale sale: false, with the
// focus on his field, when he cannot be read.
bool CVendaroFormViewLogica::VendedorDaVendaBalanca(CVendaroDados& dados, const std::string& empresa) {
    const std::string textoVendedor = m_tela.GetTexto(ctl::Vendedor);
    if (!textoVendedor.empty()) {
        REG_DPL_VENDEDORES vendedor{};
        if (!dados.LocalizaVendedorPorTexto(empresa, textoVendedor, &vendedor)) {
            MessageBoxA(nullptr, "Não foi possivel acessar os dados cadastrais do vendedor!", kLegendaSemHifen,
                        MB_ICONERROR | MB_SYSTEMMODAL);
            m_tela.Habilita(ctl::Vendedor, true);
            m_tela.Foca(ctl::Vendedor);
            return false;
        }
        m_venda.cupom.iPonteiroVendedor = vendedor.iPonteiroVendedor;
        m_tela.Habilita(ctl::Vendedor, false);
    }
    return true;
}

// Who the scale sale's coupon names: its customer, else the consumer the
// dialog gives when the till asks for one.
CVendaroFormViewLogica::DadosConsumidor CVendaroFormViewLogica::ConsumidorDaVendaBalanca(
    bool temCliente, const REG_DPL_CLIENTES& cliente) {
    DadosConsumidor consumidor;
    if (temCliente && cliente.lPonteiroCliente > 0) {
        consumidor.documento = TextoDoCampo(cliente.cCPF_CNPJ, sizeof cliente.cCPF_CNPJ);
        consumidor.nome = TextoDoCampo(cliente.cNome, sizeof cliente.cNome);
        consumidor.endereco = TextoDoCampo(cliente.cEndereco, sizeof cliente.cEndereco);
    } else if (m_appInfo.GetControle().cPerguntaConsumidor != 0 && m_executaConsumidor) {
        DadosConsumidor resposta;
        if (m_executaConsumidor(false, resposta)) {
            consumidor = resposta;
            m_venda.cupom.cPessoaFisJur = consumidor.juridica ? 1 : 0;
        }
    }
    return consumidor;
}

bool CVendaroFormViewLogica::IniciaVenda() {
    if (m_venda.cupomAberto) {
        m_tela.Mostra(ctl::LimparTela, false);
        return true;
    }
    // What a killed run left comes first, before the sale's header is made.
    if (!ConcluiFechamentoPendente()) return false;
    if (!IdentificaImpressora(false) || !ArquivosCuponsIntegros() || !CadastrosIntegros()) return false;
    m_tela.LimpaLista();
    m_fita.clear();
    NovoCupom();
    const REG_DPL_CONTROLE& controle = m_appInfo.GetControle();
    const std::string empresa = m_appInfo.GetCodigoEmpresa();
    CVendaroDados dados;
    if (m_appInfo.GetControle().cPerguntaAbrirCupom == 1 &&
        ZTConfirmacao("Deseja abrir o Cupom Fiscal para iniciar esta venda?", kLegendaDuplano) != IDYES)
        return false;
    if (m_appInfo.GetControle().cVerificaGaveta == 1) {
        bool gaveta = false;
        if (::VerificaEstadoGaveta(gaveta) && gaveta) {
            MessageBoxA(nullptr, "Feche a gaveta antes de iniciar a próxima venda!", kLegendaSemHifen,
                        MB_ICONERROR | MB_SYSTEMMODAL);
            return false;
        }
    }
    REG_DPL_CLIENTES cliente{};
    bool temCliente = false;
    if (!ClienteDaVendaBalanca(dados, empresa, cliente, temCliente)) return false;
    if (!VendedorDaVendaBalanca(dados, empresa)) return false;
    m_tela.Habilita(ctl::PreVenda, false);
    m_venda.cupom.iPonteiroECF = controle.iPonteiroECF;

    const DadosConsumidor consumidor = ConsumidorDaVendaBalanca(temCliente, cliente);
    std::memset(m_venda.cupom.cCPF_CNPJ, 0, sizeof m_venda.cupom.cCPF_CNPJ);
    std::memcpy(m_venda.cupom.cCPF_CNPJ, consumidor.documento.data(),
                std::min<size_t>(19, consumidor.documento.size()));
    m_venda.nomeConsumidor = consumidor.nome;
    m_venda.textoCupom = consumidor.nome;
    GravaCupomTexto(m_venda.textoCupom);

    PontoMorte(morte::VendaAntesAbreCupom);
    if (!::AbreCupom(consumidor.documento.substr(0, 30), consumidor.nome.substr(0, 30),
                     consumidor.endereco.substr(0, 80)))
        return false;
    PontoMorte(morte::VendaAposAbreCupom);
    m_venda.cupomAberto = true;
    m_impressoraAdiantada = false;
    // The day falls back to the system clock; the COO and CCF must be read.
    if (!LeContadoresCupomAberto(true)) return false;

    char linha[300];
    std::snprintf(linha, sizeof linha, "%s  %s  COO: %.6i", MontaData(m_venda.cupom.iDataEmissao, false).c_str(),
                  MontaHora(m_venda.cupom.lHoraEmissao, false).c_str(), m_venda.cupom.lNumeroCupom);
    AdicionaLinhaFitaDetalhe(linha);
    AdicionaLinhaFitaDetalhe(Separador());
    AdicionaLinhaFitaDetalhe(Titulo());
    if (!consumidor.documento.empty()) AdicionaLinhaFitaDetalhe("CPF: " + consumidor.documento);
    for (const std::string& l : {Separador(), LinhaColunas(), Separador()}) AdicionaLinhaFitaDetalhe(l);
    PontoMorte(morte::VendaAposCabecalho);
    RegistraLogCOO(5);
    PontoMorte(morte::VendaAposLogCOO);
    m_tela.Mostra(ctl::LimparTela, false);
    m_tela.Habilita(ctl::Cliente, false);
    return true;
}
