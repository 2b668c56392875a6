// The per-sale text export: one comma-separated file per closed or cancelled
// coupon in the export folder, written under a temporary name and renamed.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>

#include "foundation/dates/DMA.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/text/MoedaTexto.h"
#include "foundation/text/Texto.h"
#include "platform/win/Diagnostico.h"
#include "platform/win/LoteRegistro.h"
#include "pos/payment/EncerramentoVenda.h"
#include "pos/payment/IVendaroTelaVenda.h"
#include "pos/payment/VendaroPagamento.h"
#include "pos/store/VendaroDados.h"
#include "pos/store/ZTAppInfo.h"
#include "printer/core/Lumeta.h"

namespace {

// Writes one sale as quoted, comma-separated text into the export folder and can tell whether a
// given sale is already there. ExportaVenda checks the folder and the names, asks for a control
// letter and number unless it is a cancellation export, lets MontaTextoExportacao read the master
// records and format the lines, and stores the result under printer serial and COO. VendaExportada
// rebuilds the same file name and looks for the same day, time and COO in the header. The name
// pattern, the field order and the helpers Dia, Hora and AspasCampo must therefore stay the same
// for both.
constexpr const char* kChaveControleVendas = "SOFTWARE\\ZT Rezoruvi\\Tovra ECF\\Controle de Vendas\\";

// Wraps the raw value without converting it: the integer already counts ten-thousandths, so 150000
// is 15.00.
CURRENCY Cy(int64_t v) {
    CURRENCY c;
    c.int64 = v;
    return c;
}

// The year has two digits, as in 14/12/26. VendaExportada compares this text, so a change of
// format would make files already written look like other sales.
std::string Dia(uint16_t dma) {
    char buf[32] = {};
    FormataDMAAno2(dma, buf);
    return buf;
}

std::string Hora(int32_t hhmmss) {
    char hora[16];
    // The zero padding keeps the cuts below in place before ten o'clock: 91500 becomes 091500 and
    // then 09:15:00.
    std::snprintf(hora, sizeof hora, "%06d", hhmmss);
    return std::string(hora, 2) + ":" + std::string(hora + 2, 2) + ":" + std::string(hora + 4);
}

// An unknown letter gives an empty text; the caller still writes the field, so the columns do not
// shift.
std::string SituacaoTributaria(char letra) {
    switch (letra) {
        case 'T': return "Tributada";
        case 'D': return "Diferimento";
        case 'S': return "Suspensão";
        case 'R': return "Redução da Base de Cálculo";
        case 'F': return "Substituição Tributária";
        case 'I': return "Isenta";
        case 'N': return "Não Tributada";
        default: return {};
    }
}

// A text that, joined to a folder or a registry key, could leave it.
bool SaiDaPasta(const std::string& texto) {
    // Both separators count because the text is joined to a folder with one and to a registry key
    // with the other. Two dots are refused anywhere, so a name like a..b is turned down as well.
    return texto.find('/') != std::string::npos || texto.find('\\') != std::string::npos ||
           texto.find("..") != std::string::npos;
}

void Registra(const std::string& texto) { ZtDiagnostico("ExportaVenda", texto); }

// Collects the fields of one line, quoting each. An empty text means that no field has been added
// yet; this holds even after an empty first field, because its two quotes are already there.
class Linha {
public:
    Linha& operator<<(const std::string& campo) {
        if (!m_texto.empty()) m_texto += ',';
        m_texto += CVendaroPagamento::AspasCampo(campo);
        return *this;
    }
    // The line end goes on the returned copy only; the collected fields stay as they are.
    std::string Fecha() const { return m_texto + "\r\n"; }

private:
    std::string m_texto;
};

}  // namespace

// Doubles quotes inside the field and turns each CR or LF into a space, so a text from a record
// can neither close its field nor break the line: a"b becomes "a""b". VendaExportada reads just
// the first line and relies on this.
std::string CVendaroPagamento::AspasCampo(const std::string& texto) {
    std::string r;
    r.reserve(texto.size() + 2);
    r += '"';
    for (char c : texto) {
        if (c == '"') r += "\"\"";
        else if (c == '\r' || c == '\n') r += ' ';
        else r += c;
    }
    r += '"';
    return r;
}

// Produces the header line, then one line per item, then one per installment. Each record starts
// zeroed, so a failed or skipped read gives empty texts and not a missing column. The serial is
// handed back through serie, which must not be null.
std::string CVendaroPagamento::MontaTextoExportacao(const REG_DPL_CX_CC& cupom, const std::vector<REG_DPL_CX_CI>& itens,
                                                    const std::vector<REG_DPL_CX_CP>& parcelas, bool cancelado,
                                                    const std::string& controle, std::string* serie) {
    const std::string empresa = TextoDoCampo(m_controle.cCodigoEmpresa);
    CVendaroDados dados;

    REG_DPL_CLIENTES cliente{};
    // Zero means that the coupon names no customer; the record is then not looked up and its three
    // fields stay empty.
    if (cupom.lPonteiroCliente != 0) dados.LeCliente(empresa, cupom.lPonteiroCliente, &cliente);
    REG_DPL_VENDEDORES vendedor{};
    if (cupom.iPonteiroVendedor != 0) dados.LeVendedor(empresa, cupom.iPonteiroVendedor, &vendedor);
    REG_DPL_ECF ecf{};
    if (cupom.iPonteiroECF > 0) dados.LeEmissor(empresa, cupom.iPonteiroECF, &ecf);
    REG_DPL_CONDPGTO condicao{};
    if (cupom.iPonteiroCondicoesPgto > 0) dados.LocalizaCondicaoPagamento(empresa, cupom.iPonteiroCondicoesPgto, &condicao);
    *serie = TextoDoCampo(ecf.cNumeroSerie);

    const std::string textoHora = Hora(cupom.lHoraEmissao);

    std::string texto;
    Linha cabecalho;
    // A cancellation export has no control field, so its first field is the day; in a normal
    // export the day comes second.
    if (!cancelado) cabecalho << controle;
    // The status word follows the coupon's own cStatus and not the parameter: an open coupon that
    // was cancelled is exported as a normal file, yet reads Cancelado. The item count includes
    // cancelled items.
    cabecalho << Dia(cupom.iDataEmissao) << textoHora << std::to_string(cupom.lNumeroCupom)
              << TextoDoCampo(cliente.cCodigo) << TextoDoCampo(cliente.cNome) << TextoDoCampo(cliente.cCPF_CNPJ)
              << TextoDoCampo(vendedor.cCodigo) << TextoDoCampo(vendedor.cNome)
              << FormataCYCasas(Cy(cupom.vValorTotal), 2) << FormataCYCasas(Cy(cupom.vValorAcrescimos), 2)
              << FormataCYCasas(Cy(cupom.vValorDescItens), 2) << FormataCYCasas(Cy(cupom.vValorDescEspeciais), 2)
              << FormataCYCasas(Cy(cupom.vValorRecebido), 2) << std::to_string(itens.size())
              << (static_cast<int8_t>(cupom.cStatus) == 0 ? "Normal" : "Cancelado") << *serie
              << TextoDoCampo(condicao.cTexto8) << TextoDoCampo(condicao.cTexto8) << std::to_string(parcelas.size());
    texto += cabecalho.Fecha();

    // The items' master records read once per coupon: the products together
    // (their file opened once), each service, grade and price table once
    // however many items name it. A record not found stays all zeros.
    std::vector<int32_t> ponteirosProdutos;
    // Services keep their number in the same field but belong to another table, so only items of
    // type 0 are collected here.
    for (const auto& item : itens)
        if (item.cTipo == 0) ponteirosProdutos.push_back(item.lPonteiroProduto);
    std::map<int32_t, REG_DPL_PRODUTOS> produtos;
    dados.LeProdutos(empresa, ponteirosProdutos, &produtos);
    std::map<int32_t, REG_DPL_SERVICOS> servicos;
    std::map<uint16_t, REG_DPL_GRADES_PRO> grades;
    std::map<uint16_t, REG_DPL_TAB_PRECO> tabelas;

    int n = 0;
    for (const auto& item : itens) {
        Linha l;
        l << std::to_string(++n);
        if (item.cTipo != 0) {
            // The insertion reports whether the key is new, and only then is the record read. One
            // that was not found stays in the map as zeros and is not looked up again.
            auto [s, novo] = servicos.try_emplace(item.lPonteiroProduto);
            if (novo) dados.LeServico(empresa, item.lPonteiroProduto, &s->second);
            const REG_DPL_SERVICOS& servico = s->second;
            l << "Serviço" << TextoDoCampo(servico.cCodigo) << TextoDoCampo(servico.cDescricao);
            // Six empty fields take the place of a product's three grade pairs (number and
            // description), which keeps the price table and the values in the same columns for
            // both kinds of item.
            for (int i = 0; i < 6; ++i) l << "";
        } else {
            const auto p = produtos.find(item.lPonteiroProduto);
            const REG_DPL_PRODUTOS produto = p != produtos.end() ? p->second : REG_DPL_PRODUTOS{};
            l << "Produto" << TextoDoCampo(produto.cCodigo) << TextoDoCampo(produto.cDescricao);
            // Three pairs are always written. Code 0 is not looked up and gives 0 with an empty
            // description.
            for (uint16_t codigo : {item.iPonteiroItemGrade1, item.iPonteiroItemGrade2, item.iPonteiroItemGrade3}) {
                auto [g, novo] = grades.try_emplace(codigo);
                if (novo && codigo != 0) dados.LocalizaGrade(empresa, codigo, &g->second);
                const REG_DPL_GRADES_PRO& grade = g->second;
                l << std::to_string(grade.iIdentificador2) << TextoDoCampo(grade.cDescricao);
            }
        }
        auto [t, novo] = tabelas.try_emplace(item.iPonteiroTabelaPrecos);
        if (novo && item.iPonteiroTabelaPrecos != 0)
            dados.LeTabelaPrecoProduto(empresa, item.iPonteiroTabelaPrecos, &t->second);
        const REG_DPL_TAB_PRECO& tabela = t->second;
        // Quantities have three decimals and amounts two. The rate is multiplied by 100 to show a
        // percentage: a raw 1800 (0.18) becomes 180000, which is 18 with two decimals.
        l << TextoDoCampo(tabela.cDescricao) << TextoDoCampo(tabela.cCodigo)
          << FormataCYCasas(Cy(item.vValorUnitario), 2)
          << FormataCYCasas(Cy(item.vValorDescUnit), 2) << FormataCYCasas(Cy(item.vQuantidade), 3)
          << FormataCYCasas(Cy(item.vValorFinalVenda), 2) << FormataCYCasas(Cy(item.vAliquota * 100), 2)
          << SituacaoTributaria(item.cSitTributariaECF) << (item.cCancelado != 0 ? "Cancelado" : "Normal");
        texto += l.Fecha();
    }
    // Installments are numbered from 1 again, independently of the items.
    n = 0;
    for (const auto& parcela : parcelas) {
        // Declared inside the loop so that a payment form that is not found leaves empty fields
        // and not those of the installment before.
        REG_DPL_FORMAPGTO forma{};
        dados.LeFormaPagamento(empresa, parcela.iPonteiroFormaPgto, &forma);
        Linha l;
        l << std::to_string(++n) << Dia(parcela.iDataVencimento) << FormataCYCasas(Cy(parcela.vValorParcela), 2)
          << FormataCYCasas(Cy(parcela.vValorRecebido), 2) << TextoDoCampo(forma.cTexto2) << TextoDoCampo(forma.cNome);
        texto += l.Fecha();
    }
    return texto;
}

// Looks only for the normal file and not for the one ending in -C. Without a folder, with a
// refused serial or with an unreadable file the answer is false.
bool VendaExportada(const REG_DPL_CONTROLE& controle, const REG_DPL_CX_CC& cupom) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (app == nullptr || app->GetPastaExportacao().empty()) return false;
    std::string pasta = app->GetPastaExportacao();
    if (pasta.back() != '/') pasta += '/';
    const std::string empresa = TextoDoCampo(controle.cCodigoEmpresa);
    REG_DPL_ECF ecf{};
    if (cupom.iPonteiroECF > 0) CVendaroDados().LeEmissor(empresa, cupom.iPonteiroECF, &ecf);
    const std::string serie = TextoDoCampo(ecf.cNumeroSerie);
    if (SaiDaPasta(serie)) return false;
    char nome[128];
    // The pattern and the buffer size match those in ExportaVenda, so even a name that is cut
    // short is cut in the same way.
    std::snprintf(nome, sizeof nome, "%s-%i.txt", serie.c_str(), cupom.lNumeroCupom);
    std::FILE* f = std::fopen((pasta + nome).c_str(), "rb");
    if (f == nullptr) return false;
    // At most 1023 characters of the header are read. The fields compared come right after the
    // control field, so the end of a longer line does not matter.
    char linha[1024] = {};
    const bool lida = std::fgets(linha, sizeof linha, f) != nullptr;
    std::fclose(f);
    // The header's day, time and COO, one after the other.
    const std::string esperado = CVendaroPagamento::AspasCampo(Dia(cupom.iDataEmissao)) + "," +
                                 CVendaroPagamento::AspasCampo(Hora(cupom.lHoraEmissao)) + "," +
                                 CVendaroPagamento::AspasCampo(std::to_string(cupom.lNumeroCupom)) + ",";
    // Searched for anywhere in the line because the control field stands before it. A file with
    // the same serial and COO but another day or time does not count as this sale.
    return lida && std::string(linha).find(esperado) != std::string::npos;
}

// False means only that no export folder is configured. True is returned even when the names are
// refused or the file cannot be written, so it does not prove that a file exists.
bool CVendaroPagamento::ExportaVenda(REG_DPL_CX_CC cupom, const std::vector<REG_DPL_CX_CI>& itens,
                                     const std::vector<REG_DPL_CX_CP>& parcelas, bool cancelado) {
    const CZTAppInfo* app = CZTAppInfo::GetAtual();
    if (app == nullptr || app->GetPastaExportacao().empty()) return false;
    std::string pasta = app->GetPastaExportacao();
    if (pasta.back() != '/') pasta += '/';

    const std::string usuario = TextoDoCampo(m_controle.cNomeUsuario);
    const std::string empresa = TextoDoCampo(m_controle.cCodigoEmpresa);
    REG_DPL_ECF ecf{};
    if (cupom.iPonteiroECF > 0) CVendaroDados().LeEmissor(empresa, cupom.iPonteiroECF, &ecf);
    const std::string serie = TextoDoCampo(ecf.cNumeroSerie);
    // Checked before the user name is joined to the registry key and the serial to the folder, and
    // before the operator is asked anything.
    if (SaiDaPasta(usuario) || SaiDaPasta(serie)) {
        Registra("the user's name or the printer's serial could leave the export folder or key; nothing exported");
        m_tela.ExibeTextoOperadorTEF("Venda não exportada: nome de usuário ou série do ECF inválidos.", 3000);
        return true;
    }

    std::string controle;
    if (!cancelado) {
        const std::string chave = kChaveControleVendas + usuario;
        std::string letra, numero, letraDigitada, numeroDigitado;
        bool temLetra = false, temNumero = false;
        // Proposes the letter this user confirmed last, or A when none is remembered.
        if (!GetInfRegHKey(HKEY_LOCAL_MACHINE, chave, "Letra", &letra) || letra.empty()) letra = "A";
        // If the operator declines, controle stays empty and the remembered letter is left alone.
        if (m_tela.ControleAuxiliar("Letra de Controle:", letra, letraDigitada)) {
            temLetra = true;
            controle = letraDigitada;
        }
        if (!GetInfRegHKey(HKEY_LOCAL_MACHINE, chave, "Numero", &numero) || numero.empty()) numero = "0";
        // Proposes the number after the last one: 41 gives 42. A missing or non-numeric value
        // counts as 0 and gives 1.
        const std::string proposto = std::to_string(std::atol(numero.c_str()) + 1);
        if (m_tela.ControleAuxiliar("Número de Controle:", proposto, numeroDigitado)) {
            temNumero = true;
            // Letter A and number 1 give A-1. With the letter declined the control text starts
            // with the hyphen.
            controle += "-" + numeroDigitado;
        }
        // Both remembered in one commit of the settings store, once both
        // questions are answered (no batch stands while the operator types).
        if (temLetra || temNumero) {
            CLoteRegistro lote;
            // Stores what the operator typed and not what was proposed, and only for a question
            // that was confirmed.
            if (temLetra) SetInfRegHKey(HKEY_LOCAL_MACHINE, chave, "Letra", letraDigitada);
            if (temNumero) SetInfRegHKey(HKEY_LOCAL_MACHINE, chave, "Numero", numeroDigitado);
            lote.Conclui();
        }
    }

    // Only receives the serial read a second time; the file name below uses serie, the value that
    // passed the check.
    std::string serieLida;
    const std::string texto = MontaTextoExportacao(cupom, itens, parcelas, cancelado, controle, &serieLida);
    char nome[128];
    // The suffix keeps a later cancellation beside the normal export of the same coupon:
    // BE0123-122-C.txt does not overwrite BE0123-122.txt.
    std::snprintf(nome, sizeof nome, "%s-%i%s.txt", serie.c_str(), cupom.lNumeroCupom, cancelado ? "-C" : "");
    const std::string destino = pasta + nome;
    // A failed write is logged and shown to the operator but does not undo the sale, which is
    // already closed or cancelled at this point.
    if (!GravaArquivoAtomico(destino, texto)) {
        Registra("could not write " + destino + ": " + std::strerror(errno));
        m_tela.ExibeTextoOperadorTEF("Não foi possível gravar o arquivo de exportação da venda.", 3000);
    }
    return true;
}
