/*
 * Prints the DAVs issued in a period as a managerial report and, if the operator ticked the box,
 * also writes them as a fiscal text file. JQLDAVsEmitidos gives GeraDAVs as a callback to the
 * routine that runs a fiscal entry. GeraDAVs reads the rows through LeDAVsEmitidos and has
 * Emitidos turn them into SDAVEmitido. The report lines and the D2 records are both built from
 * that one list, so paper and file carry the same values. Printing comes before the file, so a
 * report that fails to print leaves no file behind.
 */
#include "suite/nuvrel/NuvrelDAVs.h"

#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "contracts/local/ArquivosDPL.h"
#include "contracts/servers/IZTJQ_DAV.h"
#include "foundation/dates/DMA.h"
#include "foundation/money/Arredondamento.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/MoedaTexto.h"
#include "suite/dunmar/ConexaoServidor.h"
#include "suite/nuvrel/Nuvrel.h"
#include "suite/nuvrel/NuvrelArquivoFiscal.h"
#include "suite/nuvrel/NuvrelMenuFiscal.h"

namespace {

// The DAV server keeps one kind of document, the order.
constexpr const char* kTituloDAV = "PEDIDO";
constexpr uint16_t kArqClientes = 14;
// The search's status that takes every DAV.
constexpr uint8_t kTodosOsDAVs = 99;

// CURRENCY counts ten-thousandths, so cents are multiplied by 100 first: 123456 cents become
// 12345600, shown as 1.234,56.
std::string Valor(int64_t centavos) { return FormataCYCasas(CURRENCY{.int64 = centavos * 100}, 2); }

// Both results are six wide, so the columns after it stay in place: 123 gives "000123" and 0 gives
// six blanks, not zeros.
std::string Coo(uint32_t coo) {
    if (coo == 0) return std::string(6, ' ');
    return CampoNumeroFiscal(coo, 6);
}

std::string Hresult(HRESULT hr) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "0x%08X", static_cast<unsigned>(hr));
    return texto;
}

// The DAVs as the report shows them, with their customers' names from the
// replica (blank when it does not hold the customer).
std::vector<SDAVEmitido> Emitidos(const std::vector<tagREG_JQ_DAVPS>& davs, const std::string& empresa) {
    // Indexed by customer number so that each DAV needs one lookup. With no base folder the map
    // stays empty and the names stay blank.
    std::unordered_map<uint32_t, REG_DPL_CLIENTES> clientes;
    const std::string base = PastaBaseLocal();
    if (!base.empty()) {
        const auto todos = LeRegistrosLocais<REG_DPL_CLIENTES>(NomeArquivoLocal(base, kArqClientes, empresa));
        // Record 0 is skipped, so a file of one record yields no customers.
        for (size_t n = 1; n < todos.size(); ++n) {
            const uint32_t cliente = todos[n].lPonteiroCliente;   // out of the packed record
            // When a customer number repeats, emplace keeps the first record.
            clientes.emplace(cliente, todos[n]);
        }
    }
    std::vector<SDAVEmitido> emitidos;
    for (const auto& d : davs) {
        SDAVEmitido e;
        e.numero = d.lNumeroSeqDAV;
        e.dia = d.iDataEmissao;
        e.titulo = kTituloDAV;
        // Dividing by 100, halves away from zero, brings the server's amount to the cents
        // SDAVEmitido holds: 12350 becomes 124.
        e.valor = zt_money_arredonda::UnidadesMeioLongeDoZero(d.vValorTotal, 100);
        e.coo = d.lNumeroCupom;
        const uint32_t cliente = d.lPonteiroCliente;   // out of the packed record
        const auto c = clientes.find(cliente);
        // Customer 0 counts as no customer, even if the replica holds a record with that number.
        if (d.lPonteiroCliente && c != clientes.end()) {
            e.cliente = CampoRegistroLocal(c->second.cNome, sizeof c->second.cNome);
            e.documentoCliente = CampoRegistroLocal(c->second.cCPF_CNPJ, sizeof c->second.cCPF_CNPJ);
        }
        emitidos.push_back(std::move(e));
    }
    return emitidos;
}

// Each step returns false on failure before the next one starts: control record, server, printer
// serial, printing, file.
bool GeraDAVs(const ImprimeRelatorioFiscal& imprime, const SPeriodoFiscal& periodo, ArquivosGerados& gerados) {
    REG_DPL_CONTROLE c{};
    if (!ControleFiscalDaEmpresa(&c)) return false;
    const SSessaoNuvrel& sessao = JQLSessao();
    const std::string empresa = CodigoEmpresa(c);
    // A library session with no company open supplies neither user nor session number; both then
    // come from the control record. The company code is taken from the control record in either
    // case.
    const uint16_t usuario = sessao.empresa.empty() ? c.iUsuario : sessao.usuario;
    const int32_t numeroSessao = sessao.empresa.empty() ? c.lSessao : sessao.sessao;
    // The bounds can also hold COO numbers, but the request in JQLDAVsEmitidos offers no COO
    // range, so here they are day numbers and fit 16 bits.
    const auto inicio = static_cast<uint16_t>(periodo.inicio), fim = static_cast<uint16_t>(periodo.fim);
    std::vector<tagREG_JQ_DAVPS> lidos;
    const HRESULT hr = LeDAVsEmitidos(empresa, usuario, numeroSessao, inicio, fim, &lidos);
    if (FAILED(hr)) {
        MostraAvisoFiscal("Não foi possível ler os DAVs no servidor de DAVs (Horlan).\n\nErro " + Hresult(hr) + ".",
                          true);
        return false;
    }
    const std::vector<SDAVEmitido> davs = Emitidos(lidos, empresa);
    std::string serie;
    // Only the file name needs the serial, so it is read only when a file was asked for, and
    // before printing so that a failure here uses no paper.
    if (periodo.marcado && !SerieImpressoraFiscal(&serie)) return false;
    if (!imprime("DAV EMITIDOS", LinhasRelatorioDAVs(davs, inicio, fim))) {
        MostraAvisoFiscal(TextoRelatorioNaoImpresso(
                              "Não foi possível imprimir o relatório de DAVs emitidos.\n\nEle não pode ser impresso",
                              TextoImpressoraFiscal("Não foi possível imprimir o relatório de DAVs emitidos.")),
                          true);
        return false;
    }
    if (!periodo.marcado) return true;
    const SEmpresaFiscal e = EmpresaFiscal(c);
    // One D1 opens the file, each DAV adds one D2, and D9 closes it with the number of D2 records.
    std::vector<std::string> linhas{RegistroCabecalhoFiscal("D1", e)};
    for (const auto& d : davs) linhas.push_back(RegistroD2(e, d));
    linhas.push_back(RegistroTotalFiscal("D9", e, static_cast<uint32_t>(davs.size())));
    return GravaArquivoFiscalLinhas(ConcatenaCaminho(periodo.pasta, NomeArquivoFiscal("DAV", serie, SufixoPeriodo(periodo))),
                                    linhas, "DAV Emitidos", gerados);
}

}  // namespace

HRESULT LeDAVsEmitidos(const std::string& empresa, uint16_t usuario, int32_t sessao, uint16_t inicio, uint16_t fim,
                       std::vector<tagREG_JQ_DAVPS>* davs) {
    // Cleared first, so a caller sees an empty list after any failure; the rows are moved in only
    // once the search has succeeded.
    davs->clear();
    CConexaoServidor<IZTJQ_DAV> horlan(CLSID_ZTJQ_DAV);
    HRESULT hr = horlan.Inicializa(empresa, usuario, sessao);
    if (FAILED(hr)) return hr;
    tagREG_FITLRO_JQ_DAVPS filtro{};
    filtro.iDMAInicial = inicio;
    filtro.iDMAFinal = fim;
    filtro.cStatus = kTodosOsDAVs;
    tagREG_TAB_JQ_DAVPS tabela;
    hr = horlan->BuscaRegistrosPeriodo(filtro, &tabela);
    if (FAILED(hr)) return hr;
    horlan->Finaliza();
    *davs = std::move(tabela.RegDAVps);
    return S_OK;
}

// Four heading lines, two lines per DAV and one closing line: n DAVs give 2n + 5 lines.
std::vector<std::string> LinhasRelatorioDAVs(const std::vector<SDAVEmitido>& davs, uint16_t inicio, uint16_t fim) {
    std::vector<std::string> linhas{"DAV EMITIDOS", "Período: " + MontaData(inicio) + " a " + MontaData(fim),
                                    "Número     Data       Título               Valor",
                                    "COO    Cliente"};
    int64_t total = 0;
    for (const auto& d : davs) {
        // The widths fill the 48 columns exactly: 10 + 1 + 10 + 1 + 10 + 1 + 15 here, and 6 + 1 +
        // 41 on the customer's line.
        linhas.push_back(CJQLGenerica::FormataCampo(std::to_string(d.numero), 10, false, false) + " " +
                         MontaData(d.dia) + " " + CJQLGenerica::FormataCampo(d.titulo, 10, false, false) + " " +
                         CJQLGenerica::FormataCampo(Valor(d.valor), 15, true, false));
        linhas.push_back(Coo(d.coo) + " " + CJQLGenerica::FormataCampo(d.cliente, 41, false, false));
        total += d.valor;
    }
    linhas.push_back("Quantidade: " + std::to_string(davs.size()) + "  Total: " + Valor(total));
    return linhas;
}

std::string RegistroD2(const SEmpresaFiscal& empresa, const SDAVEmitido& d) {
    // The amount is cast to unsigned below, where a negative value would wrap to a huge number.
    if (d.valor < 0) throw std::range_error("valor negativo");
    uint16_t dia = 0, mes = 0, ano = 0;
    DesmontaDMA(d.dia, &dia, &mes, &ano);
    return "D2" + CampoDigitosFiscal(empresa.cnpj, 14) + CampoNumeroFiscal(d.numero, 10) +
           CampoNumeroFiscal(ano, 4) + CampoNumeroFiscal(mes, 2) + CampoNumeroFiscal(dia, 2) +
           CampoTextoFiscal(d.titulo, 30) + CampoNumeroFiscal(static_cast<uint64_t>(d.valor), 14) + Coo(d.coo) +
           CampoTextoFiscal(d.cliente, 40) + CampoDigitosFiscal(d.documentoCliente, 14);
}

bool JQLDAVsEmitidos(const ImprimeRelatorioFiscal& imprime) {
    // A single type with its COO flag off limits the dialog to dates; the tick on "Gerar arquivo"
    // comes back as periodo.marcado.
    const SPedidoPeriodo pedido{"DAV Emitidos", "DAVs", true, {{"DAV Emitidos", false}}, "Gerar arquivo"};
    return ExecutaEntradaFiscal(pedido, PeriodoFiscalInicial(pedido), [&](const SPeriodoFiscal& p, ArquivosGerados& g) {
        return GeraDAVs(imprime, p, g);
    });
}
