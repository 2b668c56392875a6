#include "suite/felvor/MontaRelatorio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/registry/ZTRegistry.h"
#include "platform/com/ComServidor.h"
#include "platform/win/CodePage.h"
#include "suite/felvor/DocumentoCorrente.h"
#include "suite/felvor/EscolhaCampos.h"
#include "suite/felvor/EscritaCorrente.h"
#include "suite/felvor/EspacoRelatorio.h"
#include "suite/felvor/GravaDocumento.h"
#include "suite/felvor/LinhasGuardadas.h"
#include "suite/felvor/Paginador.h"
#include "suite/felvor/PastaRelatorio.h"
#include "suite/felvor/SaidaRelatorio.h"
#include "suite/felvor/TemporarioRelatorio.h"

using namespace felvor;

namespace {

namespace fs = std::filesystem;

// The replaced copy's last descriptor, closed here: the kernel frees the
// removed file's pages at that close, and this thread waits for it off the
// report's time.
void EsperaLiberarSubstituida(CDescritor copia) { (void)copia.Fecha(); }

// A report refused for want of room, in the program's log (UTF-8).
void LogSemEspaco(const std::string& cliente, const std::string& arquivo, const std::string& motivo) {
    std::fprintf(stderr, "%s\n",
                 Cp1252ToUtf8("zt-felvor: relatório " + arquivo + (cliente.empty() ? "" : " do cliente " + cliente) +
                              " recusado: " + motivo)
                     .c_str());
}

}  // namespace

CMontaRelatorio::CMontaRelatorio() = default;
CMontaRelatorio::~CMontaRelatorio() {
    Finaliza();
    if (m_fechaSubstituida.joinable()) m_fechaSubstituida.join();
}

void CMontaRelatorio::FechaSubstituida(CDescritor copia) {
    if (!copia.Aberto()) return;
    if (m_fechaSubstituida.joinable()) m_fechaSubstituida.join();
    try {
        m_fechaSubstituida = std::thread(EsperaLiberarSubstituida, std::move(copia));
    } catch (const std::system_error&) {
        // No thread to spare: it closes here.
    }
}

void CMontaRelatorio::SetMemoriaLinhas(size_t bytes) { m_memoriaLinhas = bytes; }

int CMontaRelatorio::ErroLinhas() const { return m_guardadas ? m_guardadas->Erro() : 0; }
CMontaRelatorio::Formato CMontaRelatorio::FormatoDoArquivo(const std::string& arquivo) {
    std::string ext = fs::path(arquivo).extension().string();
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".csv") return Formato::csv;
    if (ext == ".pdf") return Formato::pdf;
    return Formato::texto;
}

HRESULT CMontaRelatorio::Inicializa(const std::string& empresa, uint16_t, int32_t, const std::string& razaoSocial,
                                    const std::string& modulo, const std::string& idRelatorio,
                                    const std::string& arquivo, const std::string& nomeRelatorio, int32_t) {
    Finaliza();
    const std::string raiz = PastaRelatorios();
    if (raiz[0] != '/' || !NomePastaValido(empresa)) return E_INVALIDARG;
    const std::string pastaEmpresa = raiz + empresa + "/";
    std::vector<std::string> partes;
    if (!PartesDoArquivo(arquivo, pastaEmpresa, &partes)) return E_INVALIDARG;
    // A report under a temporary's name would be removed, once written, by
    // the next report opened in its folder, as a killed report's leftover.
    if (NomeDeTemporarioRelatorio(partes.back())) return E_INVALIDARG;
    const HRESULT hr = m_catalogo.Le(modulo, idRelatorio);
    if (FAILED(hr)) return hr;
    const std::string nome = partes.back();
    partes.pop_back();
    std::string alheia;
    CDescritor pasta(AbrePastaRelatorio(raiz, empresa, partes, &alheia));
    if (!alheia.empty()) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8("zt-felvor: relatório " + arquivo + " recusado: " + alheia).c_str());
        m_catalogo = CCatalogoCampos();
        return E_ACCESSDENIED;
    }
    if (!pasta.Aberto()) return E_INVALIDARG;
    const std::string cliente = ZtComClienteRemoto();
    felvor::EspacoRelatorio espaco;
    std::string motivo;
    if (const HRESULT cheio = felvor::EspacoParaRelatorio(pasta.Fd(), raiz, cliente, &espaco, &motivo);
        FAILED(cheio)) {
        LogSemEspaco(cliente, arquivo, motivo);
        m_catalogo = CCatalogoCampos();
        return cheio;
    }
    // The file itself may be new or a plain file; a link or a folder there is refused.
    struct stat st {};
    if (::fstatat(pasta.Fd(), nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) {
        pasta.Fecha();
        m_catalogo = CCatalogoCampos();
        return E_INVALIDARG;
    }
    // What a killed report left in the folder goes before this one writes there.
    RemoveTemporariosAbandonados(pasta.Fd());
    m_pasta = std::move(pasta);
    m_raiz = raiz;
    m_cliente = cliente;
    m_espaco = espaco;
    m_nomeArquivo = nome;
    m_arquivo = pastaEmpresa;
    for (const std::string& p : partes) m_arquivo += p + "/";
    m_arquivo += nome;
    m_escolhidos = LeEscolha(modulo, idRelatorio, m_catalogo, &m_escolhaDoUsuario);
    m_formato = FormatoDoArquivo(m_arquivo);
    // A CSV has no page layout: its lines are not measured.
    m_largurasValidas = m_formato != Formato::csv;
    m_chaveEscolha = "Software\\ZT Rezoruvi\\Relatorios\\" + modulo + "\\" + idRelatorio;
    m_razaoSocial = razaoSocial;
    m_nomeRelatorio = nomeRelatorio;
    m_aberto = true;
    return S_OK;
}

void CMontaRelatorio::Finaliza() {
    // Its temporary is removed in the folder, still open.
    m_corrente.reset();
    m_correnteIniciado = false;
    m_moldeCorrente.reset();
    m_cabecalhoCorrente.clear();
    m_bytesGuardados = 0;
    m_aberto = false;
    m_razaoSocial.clear();
    m_nomeRelatorio.clear();
    m_arquivo.clear();
    m_nomeArquivo.clear();
    m_pasta.Fecha();
    m_inicio = m_fim = 0;
    m_temPeriodo = false;
    m_anoQuatro = true;
    m_adicionais.clear();
    m_catalogo = CCatalogoCampos();
    m_escolhidos.clear();
    m_escolhaDoUsuario = false;
    m_chaveEscolha.clear();
    m_colunas.clear();
    m_colunasSubordinadas.clear();
    m_chaves.clear();
    // The lines' memory and temporary file go with the report.
    m_guardadas.reset();
    std::string().swap(m_aberta);
    m_tamanhoAberta = 0;
    m_final.clear();
    m_linhaAberta = false;
    m_detalhe = m_detalheSubordinada = 0;
    m_largurasValidas = false;
    m_largoPrincipal = m_largoSubordinada = m_largoTexto = 0;
    m_principaisGuardadas = m_subordinadasGuardadas = 0;
}

void CMontaRelatorio::SetCabecalhoPeriodo(DMA inicio, DMA fim, int32_t formato) {
    m_inicio = inicio;
    m_fim = fim;
    m_temPeriodo = true;
    m_anoQuatro = formato == 1;
}

// A heading line drops the control bytes at its start as a body line does
// (a page break means nothing there).
void CMontaRelatorio::SetCabecalhoAdicional(const std::string& texto) {
    bool quebra = false;
    m_adicionais.emplace_back(SemControle(texto, &quebra));
}

bool CMontaRelatorio::GetUtilizaLinhaSub(bool padrao) const {
    if (!m_aberto) return padrao;
    const std::string valor = LeStringRegistry(HKEY_CURRENT_USER, m_chaveEscolha, "LinhaSubordinada");
    if (valor == "0") return false;
    if (valor == "1") return true;
    return padrao;
}

int32_t CMontaRelatorio::GetQtdeCampos() const { return static_cast<int32_t>(m_escolhidos.size()); }

std::string CMontaRelatorio::TituloCampo(int32_t campo) const {
    const std::string* titulo = m_catalogo.Titulo(campo);
    return titulo ? *titulo : std::string();
}

HRESULT CMontaRelatorio::GetCampoEscolhido(int32_t indice, int32_t* campo) const {
    if (!campo) return E_POINTER;
    *campo = 0;
    if (indice < 0 || indice >= GetQtdeCampos()) return E_INVALIDARG;
    *campo = m_escolhidos[static_cast<size_t>(indice)];
    return S_OK;
}



// A CSV's document starts with its first line, under the header declared
// by then. A text's waits for kInicioTexto bytes of lines, by when the
// report has declared its columns and made lines of every kind, and starts
// on the mould they make; the lines stored so far go to it first. Started
// once: lines after a GeraRelatorio go only to the store. A PDF is not
// written as its lines close (its font depends on the whole document).
void CMontaRelatorio::ComecaCorrente() {
    m_correnteIniciado = true;
    CDocumentoCorrente::Cria cria;
    if (m_formato == Formato::csv) {
        m_cabecalhoCorrente = CabecalhoCsv();
        cria = [this](CSaidaRelatorio& saida) { return std::make_unique<CEscritaCsv>(saida, m_cabecalhoCorrente); };
    } else if (m_formato == Formato::texto && m_largurasValidas) {
        m_moldeCorrente = std::make_unique<CMoldePaginas>(MoldePaginas());
        m_versaoCorrente = m_versaoColunas;
        cria = [this](CSaidaRelatorio& saida) { return std::make_unique<CEscritaTexto>(saida, *m_moldeCorrente); };
    } else {
        return;
    }
    m_corrente = std::make_unique<CDocumentoCorrente>(m_pasta.Fd(), m_nomeArquivo, m_espaco, cria);
    ParaCadaLinha([&](const Linha& l) { m_corrente->Poe(l.tipo, l.bytes); });
}

// The text's mould still holds for the lines made so far: no column
// declared otherwise, no line wider than its pages.
bool CMontaRelatorio::MoldeMantido() const {
    return m_largurasValidas && m_versaoColunas == m_versaoCorrente &&
           std::max({m_largoPrincipal, m_largoSubordinada, m_largoTexto}) <= m_moldeCorrente->largura;
}

bool CMontaRelatorio::CorrenteValido() const {
    if (!m_corrente || !m_corrente->Escrevendo()) return false;
    if (m_moldeCorrente) return MoldeMantido() && *m_moldeCorrente == MoldePaginas();
    return m_cabecalhoCorrente == CabecalhoCsv();
}
void CMontaRelatorio::SetColunasChave(std::vector<int32_t> campos) { m_chaves = std::move(campos); }
HRESULT CMontaRelatorio::GeraRelatorio() {
    if (!m_aberto) return E_UNEXPECTED;
    if (m_linhaAberta) FinalizaLinha();
    const Formato formato = m_formato;
    HRESULT hr = S_OK;
    // Without a QGuiApplication the program cannot draw a PDF.
    if (formato == Formato::pdf && !PdfDisponivel()) return E_UNEXPECTED;
    // A document written while its lines were made, still what the report
    // would write, is all but done; else it is written from the stored lines.
    const bool valido = CorrenteValido();
    if (std::unique_ptr<CDocumentoCorrente> corrente = std::move(m_corrente); valido) {
        if (const int erro = ErroLinhas(); erro != 0) return HResultErrno(erro);
        CDescritor substituida;
        hr = corrente->Termina(m_pasta.Fd(), m_nomeArquivo, m_final, &substituida);
        FechaSubstituida(std::move(substituida));
        return Gravado(hr);
    }
    // The document goes to the file as it is laid out, a block at a time.
    CDescritor substituida;
    hr = GravaAtomico(m_pasta.Fd(), m_nomeArquivo, m_espaco, &substituida, [&](CSaidaRelatorio& saida) {
        if (formato == Formato::pdf)
            Pdf(saida);
        else if (formato == Formato::csv)
            Csv(saida);
        else
            Texto(saida);
        return ErroLinhas();
    });
    FechaSubstituida(std::move(substituida));
    return Gravado(hr);
}

// A report written counts in its client's share; one refused for want of
// room says why in the program's log.
HRESULT CMontaRelatorio::Gravado(HRESULT hr) {
    if (SUCCEEDED(hr)) {
        felvor::AnotaRelatorioDoCliente(m_raiz, m_cliente, m_arquivo.substr(m_raiz.size()));
        if (m_avisoGravado) m_avisoGravado(m_arquivo);
    } else if (hr == HResultErrno(ENOSPC)) {
        LogSemEspaco(m_cliente, m_arquivo,
                     "passaria da parte do cliente (EspacoPorClienteKB) ou dos relatórios (EspacoTotalKB), ou "
                     "deixaria o disco sem a reserva (ReservaDiscoKB)");
    }
    return hr;
}
