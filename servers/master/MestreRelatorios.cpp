// The master-data server's reports: the daily summaries ("MapRes"), the COO
// log ("LogCOO") and the operator changes ("TrOper"), written through the
// report builder with the columns the user chose.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/dates/DMA.h"
#include "foundation/files/ZTArqEx.h"
#include "foundation/text/MoedaTexto.h"
#include "servers/master/MestreBase.h"
#include "servers/master/MestreCampos.h"
#include "servers/master/TabrinNomesArquivos.h"

namespace {

// Bytes of one summary on disk. It serves both as the record size given to Abre and as the size of
// the read buffer, so the two cannot differ.
constexpr int kTamanhoMapaDisco = 200;
// No summaries file: the company has had no Mapa Resumo yet (or the file was
// lost). Its text in the message file says so and what to do.
constexpr int kErroSemMapaResumo = 2138;

// The position is the code: type n is entry n - 1, so type 8 gives "Redução Z". Inserting or
// reordering an entry would rename operations already logged.
const char* const kOperacoesLogCOO[] = {
    "Abertura do Dia",
    "Leitura X",
    "Suprimento",
    "Sangria",
    "Cupom Fiscal - Abertura",
    "Relatório Gerencial",
    "Relatório Gerencial TEF",
    "Redução Z",
    "Cancelamento Cupom Fiscal Anterior",
    "Cupom Fiscal - Cancelado",
    "Leitura Memória Fiscal - Data",
    "Leitura Memória Fiscal - Redução",
    "Relatório Gerencial - Retirada de Cheques",
    "Relatório Gerencial - Pré-Vendas emitidas",
    "Declaração Fisco",
    "ECF Duplano - Base Local",
    "ECF Duplano - Base Servidor",
    "Cupom Fiscal - Finalização",
    "Cupom Fiscal - Pré-Venda - Abertura",
    "Comprovante Não Fiscal Vinculado",
    "Fechamento do Dia",
    "Fechamento do Dia - ERRO",
    "Fechamento do Dia - OK",
    "Mapa Resumo - ERRO",
    "Mapa Resumo - OK",
    "Inf. Mapa Resumo",
    "Inf. Mapa Resumo - ERRO",
    "Rel. Mestre Tipo 60 (Geração) - ERRO",
    "Rel. Mestre Tipo 60 (Processo) - ERRO",
    "Rel. Mestre Tipo 60 - OK",
    "Leitura X - Troca de Operador",
    "Fechamento Dia - ERRO Existe Impressoras",
    "Cupom Fiscal - DAV - Abertura",
    "Entrada de Operador",
    "Saída de Operador",
    "Cessação de Uso da Impressora",
    "Habilitação de Uso da Impressora",
    "Relatório Gerencial - Impressao DAV",
};
// Guards the literal 38 in NomeOperacaoLogCOO; when the table grows, both numbers have to change
// together.
static_assert(sizeof kOperacoesLogCOO / sizeof kOperacoesLogCOO[0] == 38);

// CURRENCY counts ten-thousandths, so a stored 12345678 is 1234.5678 and prints as "1.234,56".
std::string Dinheiro(int64_t valor) {
    CURRENCY v;
    v.int64 = valor;
    return FormataCYCasas(v, 2);
}

// anoQuatro picks the year's width: 10/12/2026 when true, 10/12/26 when false.
std::string Data(DMA dma, bool anoQuatro) {
    char b[16] = {};
    DMAParaTexto(dma, b, anoQuatro);
    return b;
}

// Pads on the left to six characters, so 42 becomes four spaces and "42". The width is a minimum:
// a longer number is printed whole, and 16 bytes hold any 32-bit int with its sign.
std::string Seis(int valor) {
    char b[16];
    std::snprintf(b, sizeof b, "%6d", valor);
    return b;
}

// A fixed-width text field up to its first zero.
std::string TextoCampo(const uint8_t* d, size_t offset, size_t largura) {
    // The length is bounded by the field because a text that fills it completely has no
    // terminating zero.
    const char* p = reinterpret_cast<const char*>(d + offset);
    return std::string(p, strnlen(p, largura));
}
// For fields declared as char arrays; the width comes from the array type, so it follows the
// declaration if that changes.
template <size_t N>
std::string TextoCampo(const char (&campo)[N]) {
    return std::string(campo, strnlen(campo, N));
}

// The answer points into the caller's vector, so it is valid only while that vector is alive and
// unchanged. An unknown pointer gives nullptr, which the callers handle as a printer not in the
// register.
const tagREG_EMISSORPS* ProcuraECF(const std::vector<tagREG_EMISSORPS>& ecfs, int32_t ponteiro) {
    for (const tagREG_EMISSORPS& e : ecfs)
        if (LeCampoRegistro<int32_t>(e.cDados, kEmissoraPosicao) == ponteiro) return &e;
    return nullptr;
}

std::string NomeOperacaoLogCOO(int tipo) {
    // Types start at 1. Zero, negative values and anything above 38 fall through to the "not
    // identified" text instead of indexing outside the table.
    if (tipo >= 1 && tipo <= 38) return kOperacoesLogCOO[tipo - 1];
    return "COO - Não identificado";
}

// One report line of the chosen fields. campo fills a field's text, width and
// type, starting from the line's defaults, and answers false for a field the
// line leaves out; the first line also describes its fields.
template <typename Campo>
void MontaLinhaCampos(CMontaRelatorio& relatorio, bool primeira, int32_t larguraPadrao, int32_t tipoPadrao,
                      Campo&& campo) {
    relatorio.InicializaLinha();
    // The report's chosen fields drive the loop, so columns come out in the user's order and a
    // field chosen by nobody costs nothing.
    for (int32_t i = 0; i < relatorio.GetQtdeCampos(); ++i) {
        int32_t escolhido = 0;
        relatorio.GetCampoEscolhido(i, &escolhido);
        std::string texto;
        // Reset for each field; otherwise a width or type set by one column would leak into the
        // next.
        int32_t largura = larguraPadrao;
        int32_t tipo = tipoPadrao;
        // A field left out gets neither a description nor a text, which keeps the descriptions and
        // the values in step.
        if (!campo(escolhido, texto, largura, tipo)) continue;
        // The description uses the width and type that campo has just set, so it must come after
        // that call.
        if (primeira) relatorio.AdicionaDetalhe(escolhido, tipo, largura, 0, "", true);
        relatorio.Adiciona(texto, largura);
    }
    relatorio.FinalizaLinha();
}

}  // namespace

// ecf may be null for a printer missing from the register; the line is then still written, with a
// placeholder name and summary number 0. A failed numbering read returns before the report line is
// begun, and closing the report is left to the caller.
HRESULT CMestreBase::MontaLinhaMapaResumo(const _REG_JQ_MAPA_RESUMOPS& reg, const tagREG_EMISSORPS* ecf) {
    const DMA dia = reg.iDataMovimento;
    // The summary number of the ECF's branch and day; a day without a
    // numbering record has none (the reader's answer then holds the branch's
    // highest number, which belongs to another day).
    int32_t numeroMapa = 0;
    if (ecf) {
        const uint16_t filial = LeCampoRegistro<uint16_t>(ecf->cDados, kEmissoraFilial);
        // Without a branch or a day there is no key to look up, so the number stays 0.
        if (filial != 0 && dia != 0) {
            _REG_JQ_MAPA_RESUMO_CTRL ctrl;
            int32_t posicao = 0;
            const HRESULT hr = LeMapaResumoCtrl(filial, dia, &ctrl, &posicao);
            if (FAILED(hr)) return hr;
            if (posicao > 0) numeroMapa = ctrl.lNrMapa;
        }
    }
    // The defaults suit the money columns, which set only their text. Dates, names and counters
    // override both the width and the type.
    MontaLinhaCampos(m_relatorio, m_primeiraLinha, 24, kRelTipoValor,
                     [&](int32_t campo, std::string& texto, int32_t& largura, int32_t& tipo) {
        switch (campo) {
        case 601: texto = Data(dia, true), largura = 10, tipo = kRelTipoTexto; break;
        case 602:
            if (ecf) {
                char b[96];
                std::snprintf(b, sizeof b, "Nº Série: %s - Caixa: %d",
                              TextoCampo(ecf->cDados, kEmissoraNumeroSerie, kEmissoraTamanhoSerie).c_str(),
                              int(LeCampoRegistro<uint16_t>(ecf->cDados, kEmissoraNumeroCaixa)));
                texto = b;
            } else {
                texto = "<Não Identificada>";
            }
            largura = 50, tipo = kRelTipoTexto;
            break;
        case 603: texto = Seis(reg.iContReducaoZ), largura = 8, tipo = kRelTipoTexto; break;
        case 604: texto = Dinheiro(reg.vValorGandeTotal); break;
        case 605: texto = Dinheiro(reg.vValorVendaBruta); break;
        case 606: texto = Dinheiro(reg.vValorCancel); break;
        case 607: texto = Dinheiro(reg.vValorDescontos); break;
        case 608: texto = Dinheiro(reg.vValorAcrescimos); break;
        case 609: texto = Dinheiro(reg.vValorContabil); break;
        case 610: texto = Dinheiro(reg.vValorImpostoDebitado); break;
        case 611: texto = Seis(numeroMapa), largura = 8, tipo = kRelTipoTexto; break;
        case 612: texto = Seis(reg.iContReiniOperacao), largura = 8, tipo = kRelTipoTexto; break;
        // A code outside 601 to 612 is dropped from the line, so it produces no column at all.
        default: return false;
        }
        return true;
    });
    // Cleared only once a line has been completed, because the first one also describes the
    // columns.
    m_primeiraLinha = false;
    return S_OK;
}

// Reads the summaries file from start to end, keeps the records that pass the period, ECF and
// branch filters, and hands each to MontaLinhaMapaResumo. The file and the ECF register are read
// before the report is opened, so a failure there leaves no report to close.
HRESULT CMestreBase::GeraRelMapaResumo(int32_t lFilial, uint16_t iPonteiroECF, uint16_t iDataInicial,
                                       uint16_t iDataFinal, const std::string& bsRazaoSocial,
                                       const std::string& bsArquivoTmp, const std::string& bsRelatorio) {
    std::string pasta;
    HRESULT hr = PastaDados(&pasta);
    if (FAILED(hr)) return hr;
    const std::string caminho = CTabrinNomesArquivos::CaminhoMapaResumo(GetEmpresa());
    CZTArqEx arq;
    int r = arq.Abre(caminho.c_str(), 'L', kTamanhoMapaDisco, 0, 1);
    if (r != 0) {
        GravaLog("Falha ao abrir arquivo: %s, Erro: %d", caminho.c_str(), r);
        // Only a missing file gets the message about having no summaries; every other opening
        // error keeps its own code.
        return GeraHResultErro(r == ZTARQ_NAO_ENCONTRADO ? kErroSemMapaResumo : r);
    }
    hr = m_emissora.Inicializa(m_empresa, m_usuario, m_sessao);
    if (FAILED(hr)) {
        GravaLog("Deu algum erro ao inicializar o servidor de emissoras - Erro (hr): %d", hr);
        return hr;
    }
    std::vector<tagREG_EMISSORPS> ecfs;
    // The whole register is copied into memory once, so each summary finds its ECF without another
    // call.
    hr = m_emissora.GetInterface()->LeTodas(&ecfs);
    // Closed before hr is tested, so the same line serves success and failure.
    m_emissora.Finaliza();
    if (FAILED(hr)) {
        GravaLog("Deu algum erro ao buscar os registros do cadastro de emissoras - Erro (hr): %d", hr);
        return hr;
    }
    hr = m_relatorio.Inicializa(m_empresa, m_usuario, m_sessao, bsRazaoSocial, "JQ", "MapRes", bsArquivoTmp,
                                bsRelatorio, 0);
    if (FAILED(hr)) {
        GravaLog("Erro ao inicializar o relatório do Mapa Resumo - Totais. Erro: %d", hr);
        return hr;
    }
    m_relatorio.SetCabecalhoPeriodo(iDataInicial, iDataFinal, 1);
    // A row is a day of a printer.
    m_relatorio.SetColunasChave({601, 602});
    // Must be set before the loop: the flag is a member and a previous report leaves it false.
    m_primeiraLinha = true;
    const int quantidade = arq.GetQuantidadeRegistros();
    uint8_t disco[kTamanhoMapaDisco];
    // Record positions run from 1 to the count, both included.
    for (int pos = 1; pos <= quantidade; ++pos) {
        r = arq.LeRegistro(pos, disco);
        if (r != 0) {
            GravaLog("Tentativa de ler: %s, Erro: %d", caminho.c_str(), r);
            // One unreadable record abandons the whole report; lines already added are not
            // generated.
            m_relatorio.Finaliza();
            return GeraHResultErro(r);
        }
        _REG_JQ_MAPA_RESUMOPS reg;
        ConverteMapaResumoLeitura(disco, &reg);
        const uint16_t dia = reg.iDataMovimento;
        const uint16_t ponteiro = reg.iPonteiroECF;
        // Both ends of the period are included, so equal dates select a single day.
        if (dia < iDataInicial || dia > iDataFinal) continue;
        // An ECF pointer of 0 means every ECF.
        if (iPonteiroECF != 0 && ponteiro != iPonteiroECF) continue;
        const tagREG_EMISSORPS* ecf = ProcuraECF(ecfs, ponteiro);
        // A branch of 0 or less means every branch. When one is asked for, a summary whose ECF is
        // unknown is left out, since its branch cannot be told; without the filter it is listed as
        // "<Não Identificada>".
        if (lFilial > 0 && (!ecf || LeCampoRegistro<uint16_t>(ecf->cDados, kEmissoraFilial) != lFilial)) continue;
        hr = MontaLinhaMapaResumo(reg, ecf);
        if (FAILED(hr)) {
            m_relatorio.Finaliza();
            return hr;
        }
    }
    arq.Fecha();
    // The result is kept in hr so that the report is closed whether or not the generation worked,
    // and the caller still gets the generation's answer.
    hr = m_relatorio.GeraRelatorio();
    m_relatorio.Finaliza();
    return hr;
}

// All columns here are text, so the lambda ignores the type parameter. The default width of 0 is
// not used by any known field: each case sets its own.
void CMestreBase::MontaLinhaLogCOO(const _REG_JQ_LOGCOO& reg, uint8_t cCriptografado) {
    MontaLinhaCampos(m_relatorio, m_primeiraLinha, 0, kRelTipoTexto,
                     [&](int32_t campo, std::string& texto, int32_t& largura, int32_t&) {
        switch (campo) {
        case 301: texto = Data(reg.iData, true), largura = 10; break;
        case 302: {
            char b[24];
            // The time is stored as a number HHMMSS, which loses its leading zero: 93005 is padded
            // to "093005".
            std::snprintf(b, sizeof b, "%06u", unsigned(reg.lHora));
            texto = b;
            // The later colon goes in first, so that position 2 is still right afterwards:
            // "093005" becomes "0930:05" and then "09:30:05".
            texto.insert(4, 1, ':');
            texto.insert(2, 1, ':');
            largura = 8;
            break;
        }
        case 303: texto = TextoCampo(reg.cNomeUsuario), largura = 40; break;
        case 304: texto = Seis(static_cast<int>(reg.lNumeroCOO)), largura = 6; break;
        case 305: texto = Seis(reg.iPonteiroECF), largura = 6; break;
        case 306: texto = TextoCampo(reg.cNomeComputador), largura = 50; break;
        // Any nonzero cCriptografado replaces the serial number with a fixed text; the other
        // columns are not affected.
        case 307: texto = cCriptografado != 0 ? "<Criptografado>" : TextoCampo(reg.cNumeroSerial), largura = 22; break;
        case 308: texto = NomeOperacaoLogCOO(reg.cTipoOperacao), largura = 50; break;
        default: return false;
        }
        return true;
    });
    m_primeiraLinha = false;
}

HRESULT CMestreBase::GeraRelatorioLogCOO(uint16_t iDataIni, uint16_t iDataFin, uint16_t iPonteiroECF,
                                         uint8_t cCriptografado, const std::string& bArquivoTmp,
                                         const std::string& bRelatorio, const std::string& bRazaoSocial) {
    m_primeiraLinha = true;
    // A refused opening is the report's failure, as in the other reports.
    HRESULT hr = m_relatorio.Inicializa(m_empresa, m_usuario, m_sessao, bRazaoSocial, "JQ", "LogCOO", bArquivoTmp,
                                        bRelatorio, 0);
    if (FAILED(hr)) return hr;
    m_relatorio.SetCabecalhoPeriodo(iDataIni, iDataFin, 1);
    // A row is an operation at a moment.
    m_relatorio.SetColunasChave({301, 302, 304});
    // The client's filter becomes the report's ECF alone, and stays so.
    _REG_JQ_FILTRO_LOG_COOPS filtro{};
    filtro.usPonteiroECF = iPonteiroECF;
    SetFiltroLogCOO(filtro);
    tagREG_TAB_JQ_LOGCOOPS lista;
    // The list takes only the period as arguments; the ECF reaches it through the filter set just
    // above, so these two calls must keep their order.
    hr = LeListaLogCOO(iDataIni, iDataFin, &lista);
    if (FAILED(hr)) {
        m_relatorio.Finaliza();
        return hr;
    }
    for (const _REG_JQ_LOGCOO& reg : lista.registros) MontaLinhaLogCOO(reg, cCriptografado);
    hr = m_relatorio.GeraRelatorio();
    m_relatorio.Finaliza();
    return hr;
}

// Writes the main line of a change. It carries the first payment form beside the totals; the
// remaining forms follow as subordinate lines. It relies on m_ecfsRelatorio, m_usuarios and
// m_formasPagamento being loaded by GeraRelatorioTrocaOperador.
void CMestreBase::MontaLinhaTrocaOperador(const tagREG_JQ_TROCA_OPERADORPS& reg, bool primeira) {
    const tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS* forma =
        reg.RegItensTrocaOperadorFPgtoPs.empty() ? nullptr : &reg.RegItensTrocaOperadorFPgtoPs.front();
    MontaLinhaCampos(m_relatorio, primeira, 13, kRelTipoTexto,
                     [&](int32_t campo, std::string& texto, int32_t& largura, int32_t& tipo) {
        switch (campo) {
        case 901: texto = Data(reg.iData, false), largura = 10; break;
        case 902: {
            const int32_t h = reg.lHoraEmissao;
            char b[40];
            // Splits HHMMSS by division: 80503 gives 80503 / 10000 = 8, 805 % 100 = 5 and 80503 %
            // 100 = 3, printed as 08:05:03.
            std::snprintf(b, sizeof b, "%.2i:%.2i:%.2i", h / 10000, h / 100 % 100, h % 100);
            texto = b, largura = 10;
            break;
        }
        case 903: texto = std::to_string(reg.lNrCOO), largura = 7; break;
        case 904: {
            const tagREG_EMISSORPS* ecf = ProcuraECF(m_ecfsRelatorio, reg.iPtrECF);
            // An ECF missing from the register leaves the cell blank and the line stays.
            if (ecf) texto = TextoCampo(ecf->cDados, kEmissoraNumeroSerie, kEmissoraTamanhoSerie);
            largura = 20;
            break;
        }
        case 905: {
            tagREG_USUARIOPS u;
            // The name is a lookup that may fail: with no server or no such user the cell is blank
            // and the report goes on.
            if (m_usuarios.GetInterface() &&
                SUCCEEDED(m_usuarios.GetInterface()->LeUsuario(reg.iPtrOperador, &u)))
                texto = TextoCampo(u.cDados, kUsuarioNome, kUsuarioTamanhoNome);
            largura = 20;
            break;
        }
        case 906: {
            // Taken as signed, so a byte of 255 is -1; any value other than 0, 1 and 2 gives an
            // empty text.
            const int tipoOperacao = static_cast<int8_t>(reg.cTipoOperacao);
            texto = tipoOperacao == 0 ? "Leitura X Normal" : tipoOperacao == 1 ? "Entrada Operador"
                  : tipoOperacao == 2 ? "Saída Operador" : "";
            largura = 20;
            break;
        }
        case 907: texto = Dinheiro(reg.vVlrGrandTotal), tipo = kRelTipoValor; break;
        case 908: texto = Dinheiro(reg.vVlrVendaBruta), tipo = kRelTipoValor; break;
        case 909: texto = Dinheiro(reg.vVlrVendaLiquida), tipo = kRelTipoValor; break;
        case 910: texto = Dinheiro(reg.vVlrSuprimento), tipo = kRelTipoValor; break;
        case 911: texto = Dinheiro(reg.vVlrSangria), tipo = kRelTipoValor; break;
        case 1001: {
            tagREG_FORMA_PAGAMENTOPS f;
            if (forma && m_formasPagamento.GetInterface() &&
                SUCCEEDED(m_formasPagamento.GetInterface()->LeFormaPagamento(
                    forma->iPtrFPgto, &f)))
                texto = TextoCampo(f.cDados, kFormaPagamentoNome, kFormaPagamentoTamanhoNome);
            largura = 20;
            break;
        }
        case 1002:
            if (forma) texto = Dinheiro(forma->vVlrFPgto);
            // The type is set even when the change has no payment form, so the column is described
            // as money whatever the record being written holds.
            tipo = kRelTipoValor;
            break;
        // An unrecognised field keeps an empty column one character wide instead of being left
        // out. The subordinate line does the same, which keeps the columns of both kinds of line
        // paired.
        default: largura = 1; break;
        }
        return true;
    });
}

// Writes one further payment form under its change. Only fields 1001 and 1002 carry text, but
// every chosen field gets a cell, so the form and its value fall under the same columns as in the
// main line.
void CMestreBase::MontaLinhaFormaPgtoTrocaOperador(const tagREG_JQ_TROCA_OPERADOR_FORMA_PGTOPS& forma,
                                                   bool primeira) {
    m_relatorio.InicializaLinhaSubordinada();
    for (int32_t i = 0; i < m_relatorio.GetQtdeCampos(); ++i) {
        int32_t campo = 0;
        m_relatorio.GetCampoEscolhido(i, &campo);
        std::string texto;
        int32_t largura = 1;
        int32_t tipo = kRelTipoTexto;
        if (campo == 1001) {
            tagREG_FORMA_PAGAMENTOPS f;
            if (m_formasPagamento.GetInterface() &&
                SUCCEEDED(m_formasPagamento.GetInterface()->LeFormaPagamento(
                    forma.iPtrFPgto, &f)))
                texto = TextoCampo(f.cDados, kFormaPagamentoNome, kFormaPagamentoTamanhoNome);
            largura = 20;
        } else if (campo == 1002) {
            texto = Dinheiro(forma.vVlrFPgto);
            // The same 13 characters as the money columns of the main line; the two widths have to
            // agree.
            largura = 13;
            tipo = kRelTipoValor;
        }
        if (primeira) m_relatorio.AdicionaDetalheSubordinada(campo, tipo, largura, 0, true);
        m_relatorio.AdicionaSubordinada(texto, largura);
    }
    m_relatorio.FinalizaLinhaSubordinada();
}

HRESULT CMestreBase::GeraRelatorioTrocaOperador(const tagREG_JQ_FILTRO_TROCA_OPERADOR& RegFiltroTrocaOperador,
                                                const std::string& bArquivoTmp, const std::string& bRelatorio,
                                                const std::string& bRazaoSocial) {
    HRESULT hr = m_relatorio.Inicializa(m_empresa, m_usuario, m_sessao, bRazaoSocial, "JQ", "TrOper", bArquivoTmp,
                                        bRelatorio, 0);
    if (FAILED(hr)) return hr;
    // The filter holds a single day, used as both ends of the period in the heading and in the
    // reading.
    const uint16_t dia = RegFiltroTrocaOperador.iData;
    m_relatorio.SetCabecalhoPeriodo(dia, dia, 1);
    // A row is an operator's change at a moment.
    m_relatorio.SetColunasChave({901, 902});
    // Closes the three servers and drops the ECF list. Both the failure path and the normal end go
    // through it, so anything else opened for this report belongs here too.
    auto fecha = [&] {
        m_emissora.Finaliza();
        m_usuarios.Finaliza();
        m_formasPagamento.Finaliza();
        m_ecfsRelatorio.clear();
    };
    hr = m_emissora.Inicializa(m_empresa, m_usuario, m_sessao);
    // Each step runs only if the one before it succeeded, so hr ends up holding the first failure
    // and a single test below handles them all.
    if (SUCCEEDED(hr)) hr = m_usuarios.Inicializa(m_empresa, m_usuario, m_sessao);
    if (SUCCEEDED(hr)) hr = m_formasPagamento.Inicializa(m_empresa, m_usuario, m_sessao);
    if (SUCCEEDED(hr)) hr = m_emissora.GetInterface()->LeTodas(&m_ecfsRelatorio);
    tagREG_TAB_JQ_TROCA_OPERADORPS tabela;
    if (SUCCEEDED(hr))
        hr = LeTrocaOperador(RegFiltroTrocaOperador.iPtrECF, RegFiltroTrocaOperador.iPtrOperador, dia, dia, &tabela);
    if (FAILED(hr)) {
        fecha();
        m_relatorio.Finaliza();
        return hr;
    }
    m_primeiraLinha = true;
    for (const tagREG_JQ_TROCA_OPERADORPS& troca : tabela.registros) {
        MontaLinhaTrocaOperador(troca, m_primeiraLinha);
        const auto& formas = troca.RegItensTrocaOperadorFPgtoPs;
        // Starts at 1 because the form at index 0 is already on the main line; a change with one
        // form or none has no subordinate lines.
        for (size_t k = 1; k < formas.size(); ++k) {
            MontaLinhaFormaPgtoTrocaOperador(formas[k], m_primeiraLinha);
            m_primeiraLinha = false;
        }
    }
    // The lines hold finished text by now, so the lookups can be closed before the report is
    // generated.
    fecha();
    hr = m_relatorio.GeraRelatorio();
    m_relatorio.Finaliza();
    return hr;
}
