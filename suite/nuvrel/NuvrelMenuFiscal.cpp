// The fiscal menu's files: the MFD mirror and the fiscal memory, the MFD and
// TDM files (all written by the bound printer), and the products, stock and
// production-index tables (written here from the local replica and the
// central database).
#include "suite/nuvrel/NuvrelMenuFiscal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>

#include "contracts/local/ArquivosDPL.h"
#include "foundation/dates/DMA.h"
#include "foundation/dates/Relogio.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/Modulos.h"
#include "platform/win/Descritor.h"
#include "platform/win/ExcecaoCapturada.h"
#include "platform/win/Profile.h"
#include "platform/win/ZtRoot.h"
#include "printer/core/Lumeta.h"
#include "suite/centraldb/BaseCentral.h"
#include "suite/centraldb/EstoqueCentral.h"
#include "suite/nuvrel/Nuvrel.h"

namespace {

// Runs the fiscal menu's entries from the request for a period to the finished file. An entry
// hands its request and a generator to ExecutaEntradaFiscal, which asks for the period, checks it
// and the folder, and calls the generator. The generator gathers its data and writes through
// GravaArquivoFiscalLinhas or GravaArquivoFiscalImpressora, which both end in
// ConcluiArquivoFiscal. ArquivosGerados carries each finished path and its MD5 back to be shown.
// Failures travel up as false. Local files are read as arrays of fixed-size records, where other
// records point by position.
constexpr const char* kSecaoUltimoLocal = "UltimoLocal";


// A text of blanks only comes out empty, which TextoImpressoraFiscal takes as no message from the
// printer.
std::string Apara(std::string texto) {
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) return {};
    const auto fim = texto.find_last_not_of(" \t\r\n");
    return texto.substr(inicio, fim - inicio + 1);
}

// Today's day number; 0 outside the system's days (1927-2026), where the
// two-digit packing would make 2027 into 1927.
uint16_t Hoje() { return PegaDMAHoje(); }

constexpr const char* kTextoHojeForaDaJanela =
    "A data de hoje está fora do período do sistema (01/01/1927 a 31/12/2026): o arquivo não foi gerado.";

std::string NaPasta(const std::string& pasta, const std::string& nome) { return ConcatenaCaminho(pasta, nome); }

// What every master-data file starts from: the open company's control record
// and the bound printer's serial number; false (with the message) without them.
struct SInicioCadastro {
    REG_DPL_CONTROLE controle{};
    std::string serie;
};
// The same, with the central database opened into `base`.
bool IniciaCadastro(SInicioCadastro* inicio, CBaseCentral& base) {
    // The files are named and stamped with today.
    if (Hoje() == 0) {
        MostraAvisoFiscal(kTextoHojeForaDaJanela, true);
        return false;
    }
    // The first failure stops the chain, so the central database is opened only once there is a
    // company and a printer's serial.
    return ControleFiscalDaEmpresa(&inicio->controle) && SerieImpressoraFiscal(&inicio->serie) && AbreBaseCentral(base);
}

// The master-data files are named after the day they were taken.
std::string NomeCadastro(const char* tipo, const std::string& serie, const SPeriodoFiscal& periodo) {
    // The period gives only the folder; the day in the name is today's, since these entries ask
    // for no range.
    return NaPasta(periodo.pasta, NomeArquivoFiscal(tipo, serie, DiaParaNome(Hoje())));
}

// ---- products

struct STabelaPreco {
    std::vector<REG_DPL_TAB_PRECO_PRO_ITENS> itens;
};

// The product's own rate (applicable to sales, of this branch and state).
const REG_DPL_PRODUTOS_ALIQUOTAS* AliquotaDoProduto(const REG_DPL_PRODUTOS& p,
                                                   const std::vector<REG_DPL_PRODUTOS_ALIQUOTAS>& aliquotas,
                                                   uint16_t filial, const std::string& uf) {
    // A product's rates are iQtdAliquotas consecutive records from position lPonteiroAliquotas; a
    // pointer of zero or less means it has none. The first record that fits wins, so their order
    // in the file matters.
    for (int i = 0; p.lPonteiroAliquotas > 0 && i < p.iQtdAliquotas; ++i) {
        const size_t r = static_cast<size_t>(p.lPonteiroAliquotas) + i;
        // A block running past the end of the file ends the search instead of reading beyond the
        // vector.
        if (r >= aliquotas.size()) break;
        const auto& a = aliquotas[r];
        if (a.cAplicabilidade == 2) continue;   // incoming operations
        // Branch 0 fits every branch, as a blank state below fits every state.
        if (a.iFilial != 0 && a.iFilial != filial) continue;
        const std::string ufAliquota = CampoRegistroLocal(a.cUF, sizeof a.cUF);
        if (!ufAliquota.empty() && ufAliquota != uf) continue;
        return &a;
    }
    return nullptr;
}

// The unit price of the product in the control record's table, in cents
// (half away from zero); the item without grade first.
int64_t PrecoCentavos(const REG_DPL_PRODUTOS& p, const std::vector<REG_DPL_TAB_PRECO_PRO_ITENS>& itens) {
    const REG_DPL_TAB_PRECO_PRO_ITENS* achado = nullptr;
    for (const auto& i : itens) {
        if (i.lPonteiroProduto != p.lPonteiroProduto) continue;
        // The first item found is kept until one without grade turns up; after that nothing
        // replaces it. A product sold only by grade thus gets the price of its first item.
        if (!achado || (i.iGrade1 == 0 && i.iGrade2 == 0 && i.iGrade3 == 0 &&
                        (achado->iGrade1 || achado->iGrade2 || achado->iGrade3)))
            achado = &i;
    }
    if (!achado) return 0;
    const int64_t preco8 = achado->vPreco8;
    const int64_t meio = 500000;
    // The price has eight decimals: 12,345 is 1234500000, plus half is 1235000000, which gives
    // 1235 cents. Integer division cuts towards zero, so a negative price is rounded by its
    // magnitude and the sign put back.
    return preco8 >= 0 ? (preco8 + meio) / 1000000 : -((-preco8 + meio) / 1000000);
}

std::vector<REG_DPL_TAB_PRECO_PRO_ITENS> ItensDaTabela(const std::string& base, const std::string& empresa,
                                                       uint16_t tabela) {
    std::vector<REG_DPL_TAB_PRECO_PRO_ITENS> itens;
    const auto tabelas = LeRegistrosLocais<REG_DPL_TAB_PRECO>(NomeArquivoLocal(base, 26, empresa));
    const auto todos = LeRegistrosLocais<REG_DPL_TAB_PRECO_PRO_ITENS>(NomeArquivoLocal(base, 27, empresa));
    // Record 0 holds no table, so the search starts at 1.
    for (size_t n = 1; n < tabelas.size(); ++n) {
        const auto& t = tabelas[n];
        if (t.iPonteiroTabela != tabela) continue;
        for (uint32_t i = 0; i < t.lQtdItens; ++i) {
            const size_t r = static_cast<size_t>(t.lPonteiroItens) + i;
            // Position 0 holds no item either; a pointer there, or past the end, stops this
            // table's block.
            if (r == 0 || r >= todos.size()) break;
            itens.push_back(todos[r]);
        }
    }
    return itens;
}

bool GeraTabProdutos(const SPeriodoFiscal& periodo, ArquivosGerados& gerados) {
    SInicioCadastro inicio;
    CBaseCentral base;
    if (!IniciaCadastro(&inicio, base)) return false;
    const REG_DPL_CONTROLE& c = inicio.controle;
    const std::string& serie = inicio.serie;
    bool trunca = false;
    // Each P2 line states how the printer rounds, so without this answer no file is written.
    if (!VerificaTruncamento(trunca)) {
        MostraAvisoFiscal(TextoImpressoraFiscal("Não foi possível ler a forma de arredondamento da impressora."),
                          true);
        return false;
    }
    // The produced items, those with production indices, are the own production.
    std::set<std::string> produzidos;
    // A product has one index for each input it takes; the set keeps its code once.
    for (const auto& i : LeIndicesTecnicosCentral(base, CodigoEmpresa(c))) produzidos.insert(i.produtoCodigo);
    const std::string pastaBase = PastaBaseLocal();
    const std::string empresa = CodigoEmpresa(c);
    auto produtos = LeRegistrosLocais<REG_DPL_PRODUTOS>(NomeArquivoLocal(pastaBase, 20, empresa));
    // Record 0 is dropped here so that the loop and the P9 total see products only.
    if (!produtos.empty()) produtos.erase(produtos.begin());
    // Keeps its record 0, unlike the products: lPonteiroAliquotas counts positions from the start
    // of the file.
    const auto aliquotas = LeRegistrosLocais<REG_DPL_PRODUTOS_ALIQUOTAS>(NomeArquivoLocal(pastaBase, 23, empresa));
    const auto precos = ItensDaTabela(pastaBase, empresa, c.iTabPrecoProduto);
    const SEmpresaFiscal e = EmpresaFiscal(c);
    const std::string uf = CampoRegistroLocal(c.cUF, sizeof c.cUF);
    std::vector<std::string> linhas{RegistroCabecalhoFiscal("P1", e)};
    for (const auto& p : produtos) {
        SProdutoFiscal f;
        f.codigo = CampoRegistroLocal(p.cCodigo, sizeof p.cCodigo);
        f.descricao = CampoRegistroLocal(p.cDescricao, sizeof p.cDescricao);
        f.unidade = CampoRegistroLocal(p.cUnidade, sizeof p.cUnidade);
        f.arredondamento = trunca ? 'T' : 'A';
        f.producao = produzidos.count(f.codigo) ? 'P' : 'T';
        const auto* a = AliquotaDoProduto(p, aliquotas, c.iFilial, uf);
        // A product without a fitting rate, or whose rate has no tax situation, goes out as 'N'.
        // Only 'T' carries a percentage: a record of 1800 with situation 'F' is written with rate
        // 0.
        f.situacao = a && a->cSitTributaria ? a->cSitTributaria : 'N';
        f.aliquota = a && f.situacao == 'T' ? a->iAliquota : 0;
        f.precoCentavos = PrecoCentavos(p, precos);
        linhas.push_back(RegistroP2(e, f));
    }
    // The total counts the P2 lines, not the header or itself.
    linhas.push_back(RegistroTotalFiscal("P9", e, static_cast<uint32_t>(produtos.size())));
    return GravaArquivoFiscalLinhas(NomeCadastro("TabProdutos", serie, periodo), linhas, "Tabela de Produtos",
                                    gerados);
}

// ---- stock and production indices

bool GeraEstoque(const SPeriodoFiscal& periodo, ArquivosGerados& gerados) {
    SInicioCadastro inicio;
    CBaseCentral base;
    if (!IniciaCadastro(&inicio, base)) return false;
    const REG_DPL_CONTROLE& c = inicio.controle;
    const std::string& serie = inicio.serie;
    // Read once, so the date and the time in E1 cannot fall on different sides of midnight.
    const SYSTEMTIME agora = GetCurrentTime_LocalTime();
    const auto produtos = LeEstoqueCentral(base, CodigoEmpresa(c), c.iFilial);
    const SEmpresaFiscal e = EmpresaFiscal(c);
    std::vector<std::string> linhas{
        RegistroE1(e, agora.wYear, agora.wMonth, agora.wDay, agora.wHour, agora.wMinute, agora.wSecond)};
    for (const auto& p : produtos) linhas.push_back(RegistroE2(e, {p.codigo, p.descricao, p.unidade, p.quantidade}));
    linhas.push_back(RegistroTotalFiscal("E9", e, static_cast<uint32_t>(produtos.size())));
    return GravaArquivoFiscalLinhas(NomeCadastro("Estoque", serie, periodo), linhas, "Estoque", gerados);
}

bool GeraIndiceTecnico(const SPeriodoFiscal& periodo, ArquivosGerados& gerados) {
    SInicioCadastro inicio;
    CBaseCentral base;
    if (!IniciaCadastro(&inicio, base)) return false;
    const REG_DPL_CONTROLE& c = inicio.controle;
    const std::string& serie = inicio.serie;
    const auto indices = LeIndicesTecnicosCentral(base, CodigoEmpresa(c));
    const SEmpresaFiscal e = EmpresaFiscal(c);
    std::vector<std::string> linhas{RegistroCabecalhoFiscal("I1", e)};
    for (const auto& i : indices)
        linhas.push_back(RegistroI2(
            e, {i.produtoCodigo, i.produtoDescricao, i.insumoCodigo, i.insumoDescricao, i.unidade, i.quantidade}));
    linhas.push_back(RegistroTotalFiscal("I9", e, static_cast<uint32_t>(indices.size())));
    if (!GravaArquivoFiscalLinhas(NomeCadastro("IndiceTecnico", serie, periodo), linhas,
                                  "Índice Técnico de Produção", gerados))
        return false;
    // An empty table still makes a file, with its header and a total of 0, and counts as success.
    // The notice comes after the writing, so it is not shown when that failed.
    if (indices.empty()) MostraAvisoFiscal("Nenhum índice técnico de produção cadastrado.", false);
    return true;
}

// ---- the printer's files

BYTE TipoFaixa(const SPeriodoFiscal& p) { return p.faixa == EFaixaFiscal::COO ? 2 : 1; }

bool GeraEspelhoOuMemoria(const SPeriodoFiscal& p, ArquivosGerados& gerados) {
    std::string serie;
    if (!SerieImpressoraFiscal(&serie)) return false;
    // The kind is its position in the list given by _JQL_EspelhoMFD, so the two must change
    // together.
    const bool memoria = p.tipo == 1;
    const std::string caminho =
        NaPasta(p.pasta, NomeArquivoFiscal(memoria ? "MF" : "EspelhoMFD", serie, SufixoPeriodo(p)));
    return GravaArquivoFiscalImpressora(
        caminho,
        [&](const std::string& temporario) {
            // The narrowing to WORD holds because this kind is asked for by dates only and a day
            // number fits 16 bits; a COO of up to 999999 would not.
            return memoria ? LeituraMemoriaFiscalAtoCotepe(static_cast<WORD>(p.inicio), static_cast<WORD>(p.fim),
                                                           temporario)
                           : EspelhoMFD(temporario, TipoFaixa(p), static_cast<int32_t>(p.inicio),
                                        static_cast<int32_t>(p.fim));
        },
        gerados);
}

bool GeraArquivosMFD(const SPeriodoFiscal& p, ArquivosGerados& gerados) {
    std::string serie;
    if (!SerieImpressoraFiscal(&serie)) return false;
    const std::string sufixo = SufixoPeriodo(p);
    // Both printer commands have the same signature, so one helper serves them, with only the
    // name's type and the command changing.
    const auto gera = [&](const char* tipo, bool (*comando)(std::string, BYTE, DWORD, DWORD)) {
        return GravaArquivoFiscalImpressora(
            NaPasta(p.pasta, NomeArquivoFiscal(tipo, serie, sufixo)),
            [&](const std::string& temporario) { return comando(temporario, TipoFaixa(p), p.inicio, p.fim); },
            gerados);
    };
    // The MFD comes first, and its failure leaves the TDM unasked. If the TDM fails, the entry
    // returns false but the MFD is already in `gerados` and is still shown to the operator.
    if (!gera("MFD", &GerarArquivoMFD)) return false;
    return !p.marcado || gera("TDM", &GerarArquivoTDM);
}

// The outer guard of the entries: an exception becomes false, with a message when it brings a text
// and a log record when it does not.
template <class Corpo>
bool Protege(Corpo&& corpo) noexcept {
    try {
        return corpo();
    } catch (const std::exception& e) {
        // Building or showing the message may throw too, and an exception leaving a noexcept
        // function ends the program.
        try {
            MostraAvisoFiscal(std::string("Não foi possível gerar o arquivo.\n\n") + e.what(), true);
        } catch (...) {
        }
        return false;
    } catch (...) {
        RegistraExcecaoCapturada("nuvrel: arquivo fiscal");
        return false;
    }
}

}  // namespace

std::string CampoRegistroLocal(const char* campo, size_t tamanho) {
    // A field filled to its full width has no terminator, so the length is bounded by its size.
    // Trailing spaces are padding and go, while leading ones stay: "UN  " gives "UN".
    size_t n = strnlen(campo, tamanho);
    while (n > 0 && campo[n - 1] == ' ') --n;
    return std::string(campo, n);
}

SPeriodoFiscal PeriodoFiscalInicial(const SPedidoPeriodo& pedido) {
    SPeriodoFiscal p;
    // An entry without a range gets Nenhuma and zero at both ends; the others start with today as
    // first and last day.
    p.faixa = pedido.faixa ? EFaixaFiscal::Datas : EFaixaFiscal::Nenhuma;
    p.inicio = p.fim = pedido.faixa ? Hoje() : 0;
    const std::string padrao = PastaPAFPadrao();
    // Each entry remembers its own folder under its `entrada`; the default PAF folder serves until
    // one is stored.
    p.pasta = GetProfileStringA(kSecaoUltimoLocal, pedido.entrada.c_str(), padrao.c_str());
    return p;
}

bool AbreBaseCentral(CBaseCentral& base) {
    std::string erro;
    if (base.Abre(&erro)) return true;
    MostraAvisoFiscal("Não foi possível acessar a base de dados central.\n\n" + erro, true);
    return false;
}

bool ControleFiscalDaEmpresa(REG_DPL_CONTROLE* controle) {
    // A control record with an empty company code counts as no open company.
    if (LeControleLocal(controle) && controle->cCodigoEmpresa[0]) return true;
    MostraAvisoFiscal("Nenhuma empresa aberta no Tovra ECF.", true);
    return false;
}

std::string PastaBaseLocal() {
    std::string instalacao = PegaDiretorioInstalacao(kModuloCaixa);
    if (!instalacao.empty() && instalacao.front() == '/') {
        // Cuts what follows the last slash, so "/a/b" becomes "/a/" and "/a/b/" stays as it is.
        // The test for a leading slash ensures that there is one to find.
        instalacao.erase(instalacao.rfind('/') + 1);
        const std::string achada = ProcuraPastaBaseLocal(instalacao);
        if (!achada.empty()) return achada;
    }
    const std::string fixa = ZtPath(std::string("c/") + kNomePastaBase + "/");
    std::error_code ec;
    // The error_code form makes a missing folder answer false instead of throwing. An empty result
    // tells LeControleLocal that there is no local base.
    return std::filesystem::is_directory(fixa, ec) ? fixa : std::string();
}

// Reads a file of fixed-size records into memory the caller provides: `espaco` is called once with
// the number of whole records and returns where to put them. The result is the number really read,
// which may be lower, and 0 on failure.
size_t LeArquivoLocal(const std::string& caminho, size_t tamanho, const std::function<void*(size_t)>& espaco) {
    CDescritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Aberto()) return 0;
    struct stat st {};
    // A size of zero is refused before it is used as a divisor, and anything but a regular file
    // has no size to rely on.
    if (tamanho == 0 || ::fstat(fd.Fd(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // A partial record at the end is ignored: 1000 bytes in records of 300 give 3.
    const size_t quantidade = static_cast<size_t>(st.st_size) / tamanho;
    char* destino = quantidade ? static_cast<char*>(espaco(quantidade)) : nullptr;
    size_t lido = 0;
    while (lido < quantidade * tamanho) {
        const ssize_t n = ::read(fd.Fd(), destino + lido, quantidade * tamanho - lido);
        // A signal interrupted the read before any byte came; it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 0;
        if (n == 0) break;   // shorter than when opened
        lido += static_cast<size_t>(n);
    }
    // Divided again because a file that shrank may have stopped in the middle of a record.
    return lido / tamanho;
}

bool LeControleLocal(REG_DPL_CONTROLE* controle) {
    const std::string base = PastaBaseLocal();
    if (base.empty()) return false;
    const auto registros = LeRegistrosLocais<REG_DPL_CONTROLE>(ConcatenaCaminho(base, kNomeArquivoControle));
    // The control is record 1, so a file with a single record has none.
    if (registros.size() < 2) return false;
    *controle = registros[1];
    return true;
}

std::string CodigoEmpresa(const REG_DPL_CONTROLE& controle) {
    // The session's company goes before the one in the control record. Local file names and
    // central queries both take the code from here, so they speak of the same company.
    const std::string& sessao = JQLSessao().empresa;
    return sessao.empty() ? CampoRegistroLocal(controle.cCodigoEmpresa, sizeof controle.cCodigoEmpresa) : sessao;
}

SEmpresaFiscal EmpresaFiscal(const REG_DPL_CONTROLE& c) {
    // The control record holds no municipal registration: that field stays blank.
    return {CampoRegistroLocal(c.cIdentificacao14, sizeof c.cIdentificacao14),
            CampoRegistroLocal(c.cIdentificacao8, sizeof c.cIdentificacao8), "",
            CampoRegistroLocal(c.cRazaoSocial, sizeof c.cRazaoSocial)};
}

std::string TextoImpressoraFiscal(const std::string& padrao) {
    std::string texto;
    // The printer's own message goes below the standard text; a failed or blank reading leaves the
    // standard text alone.
    if (RetornoImpressora(&texto)) texto = Apara(texto);
    return texto.empty() ? padrao : padrao + "\n\n" + texto;
}

bool SerieImpressoraFiscal(std::string* serie) {
    // A failed reading may leave something in the string; clearing it makes failure and an empty
    // serial end in the same refusal.
    if (!NumeroSerieImpressora(serie)) serie->clear();
    if (!serie->empty()) return true;
    MostraAvisoFiscal(TextoImpressoraFiscal("Não foi possível ler o número de série da impressora fiscal."), true);
    return false;
}

bool PastaGravavel(const std::string& pasta) {
    // A file made and removed there: the permission bits alone say nothing
    // for a privileged user or a disk mounted read-only.
    std::string modelo = NaPasta(pasta.empty() ? "." : pasta, ".tovra-gravacao-XXXXXX");
    // mkstemp replaces the XXXXXX in place with a unique name, so no file already in the folder is
    // touched.
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(modelo.c_str());
    return true;
}

bool ExecutaEntradaFiscal(const SPedidoPeriodo& pedido, SPeriodoFiscal periodo,
                          const std::function<bool(const SPeriodoFiscal&, ArquivosGerados&)>& gera) {
    return Protege([&] {
        const auto dialogos = JQLDialogos();
        if (!dialogos) {
            MostraAvisoFiscal("Não foi possível abrir a janela de " + pedido.titulo + ".", true);
            return false;
        }
        // The dialog remembers the folder it accepted; a run that did not
        // work puts back the last folder that did.
        const char* const kSemPasta = "\x01";
        // Read before the dialog opens, because accepting it overwrites the stored folder.
        const std::string lembrada = GetProfileStringA(kSecaoUltimoLocal, pedido.entrada.c_str(), kSemPasta);
        // Cancelling leaves here, ahead of the restore below: no folder was accepted, so there is
        // none to put back.
        if (!dialogos->PedePeriodo(pedido, periodo)) return false;
        const bool ok = [&] {
            // Checked here whatever the dialog did, so no generator receives a period that
            // ConferePeriodo refuses.
            if (const auto recusa = ConferePeriodo(pedido, periodo)) {
                MostraAvisoFiscal(recusa->mensagem, true);
                return false;
            }
            // Tried before the generator runs, so a folder that cannot be written is refused
            // before any slow reading of the printer or the database.
            if (!PastaGravavel(periodo.pasta)) {
                MostraAvisoFiscal(TextoPastaSemGravacao(periodo.pasta), true);
                return false;
            }
            ArquivosGerados gerados;
            const bool gerou = gera(periodo, gerados);
            // Shown even when the generator failed, since one file may have been finished before
            // the next went wrong.
            if (!gerados.empty()) MostraArquivosGerados(gerados);
            return gerou;
        }();
        // A null value deletes the profile entry, which brings back the state of a folder never
        // stored.
        if (!ok)
            WriteProfileStringA(kSecaoUltimoLocal, pedido.entrada.c_str(),
                                lembrada == kSemPasta ? nullptr : lembrada.c_str());
        return ok;
    });
}

std::string TextoPastaSemGravacao(const std::string& pasta) {
    return "Não é possível gravar na pasta " + pasta +
           ".\n\nO arquivo não foi gerado. Escolha uma pasta em que este computador possa gravar.";
}

bool GravaArquivoFiscalLinhas(const std::string& caminho, const std::vector<std::string>& linhas,
                              const std::string& titulo, ArquivosGerados& gerados) {
    // The ready list is wrapped as a generator, so both forms write and finish the file by the
    // same path.
    return GravaArquivoFiscalLinhas(caminho, titulo, LinhasProntas(linhas), gerados);
}

bool GravaArquivoFiscalLinhas(const std::string& caminho, const std::string& titulo, const GeradorLinhas& gera,
                              ArquivosGerados& gerados) {
    CArquivoFiscal arquivo(caminho);
    if (!arquivo.PodeGravar()) return false;
    if (!arquivo.GravaLinhas(titulo, gera)) return false;
    return ConcluiArquivoFiscal(arquivo, gerados);
}

bool ConcluiArquivoFiscal(CArquivoFiscal& arquivo, ArquivosGerados& gerados) {
    std::string md5;
    if (!arquivo.Conclui(&md5)) {
        MostraAvisoFiscal("Não foi possível gravar e assinar o arquivo " + arquivo.Caminho() + ".", true);
        return false;
    }
    // Added only after Conclui succeeded, so the list shown to the operator holds finished files
    // with their MD5.
    gerados.emplace_back(arquivo.Caminho(), md5);
    return true;
}

bool GravaArquivoFiscalImpressora(const std::string& caminho, const std::function<bool(const std::string&)>& comando,
                                  ArquivosGerados& gerados) {
    CArquivoFiscal arquivo(caminho);
    if (!arquivo.PodeGravar()) return false;
    // Clears the temporary first, so that a file found there after the command is one the printer
    // made.
    arquivo.Descarta();
    std::error_code ec;
    // The command's own success is not enough: the file must also be there. The error_code form
    // turns a missing file into false, not an exception.
    if (!comando(arquivo.Temporario()) || !std::filesystem::is_regular_file(arquivo.Temporario(), ec)) {
        // What the printer may have left half done is dropped before the operator is told.
        arquivo.Descarta();
        MostraAvisoFiscal(TextoImpressoraFiscal("A impressora fiscal não gerou o arquivo."), true);
        return false;
    }
    return ConcluiArquivoFiscal(arquivo, gerados);
}

// ---- the entries

bool _JQL_EspelhoMFD() {
    // The order of the kinds matters: the position chosen becomes `tipo`, and GeraEspelhoOuMemoria
    // takes 1 as the fiscal memory. Both kinds share one remembered folder, under "EspelhoMFD".
    SPedidoPeriodo pedido{"Espelho MFD / Memória Fiscal", "EspelhoMFD", true,
                          {{"Espelho MFD", true}, {"Memória Fiscal (Ato Cotepe)", false}}, ""};
    return ExecutaEntradaFiscal(pedido, PeriodoFiscalInicial(pedido), GeraEspelhoOuMemoria);
}

bool _JQL_ArqMFD() {
    // With a single kind there is nothing to choose between; the last text labels the check box
    // whose state reaches GeraArquivosMFD as `marcado`.
    SPedidoPeriodo pedido{"Arquivo MFD", "ArqMFD", true, {{"Arquivo MFD", true}}, "Gerar também o arquivo TDM"};
    return ExecutaEntradaFiscal(pedido, PeriodoFiscalInicial(pedido), GeraArquivosMFD);
}

bool _JQL_TabProdutos() {
    // No range and no kinds: the table is taken as it stands now, and only the folder matters.
    SPedidoPeriodo pedido{"Tabela de Produtos", "TabProdutos", false, {}, ""};
    return ExecutaEntradaFiscal(pedido, PeriodoFiscalInicial(pedido), GeraTabProdutos);
}

bool _JQL_Estoque() {
    SPedidoPeriodo pedido{"Estoque", "Estoque", false, {}, ""};
    return ExecutaEntradaFiscal(pedido, PeriodoFiscalInicial(pedido), GeraEstoque);
}

bool _JQL_TabIndiceTecnicoProducao() {
    // "IndiceTecnico" is the profile key, apart from the title shown; changing it would lose the
    // folder the operator last used.
    SPedidoPeriodo pedido{"Tabela de Índice Técnico de Produção", "IndiceTecnico", false, {}, ""};
    return ExecutaEntradaFiscal(pedido, PeriodoFiscalInicial(pedido), GeraIndiceTecnico);
}
