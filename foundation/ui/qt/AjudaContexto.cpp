/*
 * Looks up help topics in a module's XML index and shows them in one shared browser window. A
 * request first settles the program name, from a property on the window or its ancestors or else
 * from the running executable. The index is then read from disk and searched, giving a help folder
 * and a topic that ExibeTopico turns into a file URL. A step that finds nothing leaves an empty
 * name or topic, which ends in a return of 0. Strings are held in CP1252 and converted where they
 * meet Qt.
 */
#include "foundation/ui/qt/AjudaContexto.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <QXmlStreamReader>
#include <charconv>

#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/ui/qt/IdControle.h"
#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

namespace {

std::string DoQt(const QStringView texto) { return Utf8ToCp1252(texto.toString().toStdString()); }

bool IguaisSemCaixa(const std::string& a, const std::string& b) { return RegFoldName(a) == RegFoldName(b); }

// Expects the reader on a start element and leaves it on the matching end element. Each recursive
// call consumes its child's end tag, so the end tag seen in this loop is the element's own.
// Malformed or truncated text ends the loop with Invalid, and CarregaXML then discards the partial
// tree.
CNoXML LeElemento(QXmlStreamReader& leitor) {
    CNoXML no;
    no.elemento = true;
    no.nome = DoQt(leitor.name());
    for (const auto& a : leitor.attributes()) no.atributos.emplace_back(DoQt(a.name()), DoQt(a.value()));
    while (leitor.readNext() != QXmlStreamReader::Invalid) {
        if (leitor.isEndElement()) break;
        if (leitor.isStartElement()) {
            no.filhos.push_back(LeElemento(leitor));
        } else if (leitor.isComment() || leitor.isProcessingInstruction() ||
                   (leitor.isCharacters() && !leitor.isWhitespace())) {
            // The XML reader keeps these as children of their own kind; blank
            // text between elements is not kept.
            no.filhos.push_back(CNoXML{});
        }
    }
    return no;
}

// The program's element: its own name, or "form" with "formName" in any case.
const CNoXML* ElementoPrograma(const CNoXML& raiz, const std::string& programa) {
    // Only direct children of the root are searched, and the first match in document order wins,
    // whichever of the two forms it has.
    for (const auto& filho : raiz.filhos) {
        if (!filho.elemento) continue;
        if (filho.nome == programa) return &filho;
        if (filho.nome == "form" && IguaisSemCaixa(PegaAtributoTexto(filho, "formName"), programa)) return &filho;
    }
    return nullptr;
}

struct IndiceAjuda {
    std::string pastaAjuda;
    CDocumentoXML documento;
};

// Nothing is cached: each lookup parses the file again, so a changed index takes effect on the
// next request. Callers must check documento.erro before using the root.
IndiceAjuda CarregaIndice(const char* modulo) {
    IndiceAjuda indice;
    indice.pastaAjuda = PegaDiretorioAjuda();
    const std::string caminho = ConcatenaCaminho(indice.pastaAjuda, std::string(modulo ? modulo : "") + ".ContextHelp");
    indice.documento = CarregaXML(caminho);
    return indice;
}

// The window a help opened without a control belongs to: the active one,
// else the program's visible main window.
QWidget* JanelaDona(QWidget* dono) {
    if (dono) return dono->window();
    if (QWidget* ativa = QApplication::activeWindow()) return ativa->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

// Closing the browser deletes it, and the QPointer then turns null by itself. That is how
// ExibeTopico knows it must create a new window.
QPointer<QTextBrowser>& JanelaAtual() {
    static QPointer<QTextBrowser> janela;
    return janela;
}

// Shows the topic ("pagina.html" or "pagina.html#parte") of a help folder.
int ExibeTopico(QWidget* dono, const ParAjuda& ajuda) {
    if (ajuda.first.empty() || ajuda.second.empty()) return 0;
    const QString topico = QString::fromStdString(Cp1252ToUtf8(ajuda.second));
    // "tef.html#visa" splits into the file "tef.html" and the fragment "visa". The part after '#'
    // must come off first, because the check below looks for a real file of that name.
    const qsizetype cerquilha = topico.indexOf(u'#');
    const QString arquivo = cerquilha < 0 ? topico : topico.left(cerquilha);
    const QString caminho = QString::fromStdString(Cp1252ToUtf8(ConcatenaCaminho(ajuda.first, std::string())));
    QFileInfo info(caminho + arquivo);
    // Leaves before the window is touched, so a missing topic neither opens a browser nor changes
    // the page of an open one.
    if (!info.isFile()) return 0;
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (cerquilha >= 0) url.setFragment(topico.mid(cerquilha + 1));

    QPointer<QTextBrowser>& janela = JanelaAtual();
    // An open browser is reused and stays with its first owner, even when another window asks for
    // the next topic.
    if (!janela) {
        // The help belongs to the window that opened it: it goes with that
        // window and never keeps the program running on its own.
        janela = new QTextBrowser(JanelaDona(dono));
        // Having a parent, the browser would otherwise be laid inside the owner as a child widget.
        janela->setWindowFlag(Qt::Window, true);
        janela->setAttribute(Qt::WA_DeleteOnClose, true);
        janela->setOpenLinks(true);
        janela->resize(640, 480);
        // Where no window manager draws a frame to close it with, the keys do.
        for (const QKeySequence& tecla : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W),
                                          QKeySequence(Qt::ALT | Qt::Key_F4)}) {
            auto* atalho = new QShortcut(tecla, janela);
            QObject::connect(atalho, &QShortcut::activated, janela, &QWidget::close);
        }
    }
    janela->setWindowTitle(QStringLiteral("Ajuda"));
    janela->setSource(url);
    janela->show();
    janela->raise();
    // It takes the keyboard as it opens, also where no window manager gives a
    // new window the activation: Esc closes it without a click first.
    janela->setFocus(Qt::ActiveWindowFocusReason);
    janela->activateWindow();
    return 1;
}

// The nearest widget with the property wins. The walk follows parents across window borders, so a
// dialog without the property takes its owner window's.
std::string ProgramaDaJanela(QWidget* item) {
    for (QWidget* w = item; w; w = w->parentWidget()) {
        const QVariant valor = w->property(kPropriedadeProgramaAjuda);
        if (valor.isValid()) return valor.toString().toStdString();
    }
    return NomeProgramaAtual();
}

}  // namespace

CDocumentoXML CarregaXML(const std::string& caminho) {
    CDocumentoXML documento;
    QFile arquivo(QString::fromStdString(Cp1252ToUtf8(caminho)));
    if (!arquivo.open(QIODevice::ReadOnly)) {
        documento.erro = 2;
        return documento;
    }
    QXmlStreamReader leitor(&arquivo);
    bool achou = false;
    // Reading goes on after the root element has closed, so that an error further down the file is
    // noticed too.
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement() && !achou) {
            documento.raiz = LeElemento(leitor);
            achou = true;
        }
    }
    // The tree may be half built at this point; emptying it keeps callers from finding entries of
    // a broken index.
    if (leitor.hasError() || !achou) {
        documento.erro = 13;
        documento.raiz = CNoXML{};
    }
    return documento;
}

// A missing attribute and an empty one give the same result, an empty string.
std::string PegaAtributoTexto(const CNoXML& elemento, const std::string& nome) {
    for (const auto& [chave, valor] : elemento.atributos)
        if (chave == nome) return valor;
    return "";
}

uint32_t PegaAtributoNumero(const CNoXML& elemento, const std::string& nome) {
    const std::string texto = PegaAtributoTexto(elemento, nome);
    uint32_t numero = 0;
    // Leading digits are enough: "3024" gives 3024 and "12ab" gives 12. Text that starts with a
    // letter, blank or sign gives 0, as does a number too large for 32 bits.
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), numero);
    return erro == std::errc() ? numero : 0;
}

ParAjuda BuscaAjudaPrograma(const char* modulo, const char* programa, const char* atributo) {
    const IndiceAjuda indice = CarregaIndice(modulo);
    if (indice.documento.erro != 0 || !programa) return {};
    const CNoXML* elemento = ElementoPrograma(indice.documento.raiz, programa);
    if (!elemento) return {};
    ParAjuda par;
    // The folder is filled in as soon as the program is found, even when the requested attribute
    // is missing. An empty second part therefore means a known program without that topic.
    par.first = ConcatenaCaminho(indice.pastaAjuda, PegaAtributoTexto(*elemento, "helpFile"));
    par.second = PegaAtributoTexto(*elemento, atributo ? atributo : "");
    return par;
}

ParAjuda BuscaAjudaControle(const char* programa, int32_t controle, const char* modulo) {
    const IndiceAjuda indice = CarregaIndice(modulo);
    if (indice.documento.erro != 0 || !programa) return {};
    const CNoXML* elemento = ElementoPrograma(indice.documento.raiz, programa);
    if (!elemento) return {};
    ParAjuda par;
    par.first = ConcatenaCaminho(indice.pastaAjuda, PegaAtributoTexto(*elemento, "helpFile"));
    for (const auto& filho : elemento->filhos) {
        // A comment or stray text ends the search, and controls listed after it are not found.
        // ElementoPrograma, in contrast, skips such children.
        if (!filho.elemento) break;
        // The index holds unsigned numbers, so a negative control number is compared as its 32-bit
        // pattern: -1 matches 4294967295.
        if (PegaAtributoNumero(filho, "idHelp") == static_cast<uint32_t>(controle)) {
            par.second = PegaAtributoTexto(filho, "link");
            break;
        }
    }
    return par;
}

int MostraAjudaConteudo(const char* modulo) {
    QWidget* dono = JanelaDona(nullptr);
    // With no window to ask, the program name comes from the executable itself.
    const std::string programa = dono ? ProgramaDaJanela(dono) : NomeProgramaAtual();
    if (programa.empty()) return 0;
    return ExibeTopico(dono, BuscaAjudaPrograma(modulo, programa.c_str(), "conteudoIndice"));
}

int MostraAjudaPrincipal(const char* modulo) {
    QWidget* dono = JanelaDona(nullptr);
    const std::string programa = dono ? ProgramaDaJanela(dono) : NomeProgramaAtual();
    if (programa.empty()) return 0;
    return ExibeTopico(dono, BuscaAjudaPrograma(modulo, programa.c_str(), "ajudaTovra"));
}

int MostraAjudaContexto(QWidget* item, const char* modulo) {
    if (!item) return 0;
    const std::string programa = ProgramaDaJanela(item);
    if (programa.empty()) return 0;
    return ExibeTopico(item, BuscaAjudaControle(programa.c_str(), IdControle(item), modulo));
}

std::string NomeProgramaAtual() {
    char caminho[4096] = {};
    // readlink writes no terminating zero, so the name is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    if (n <= 0) return "";
    return ExtraiNomeArquivo(std::string(caminho, static_cast<size_t>(n)));
}

std::string NomeModuloDoEndereco(const void* endereco) {
    Dl_info info{};
    // An address outside every loaded object counts as belonging to the running program.
    if (!endereco || dladdr(endereco, &info) == 0 || !info.dli_fname) return NomeProgramaAtual();
    return ExtraiNomeArquivo(std::string(info.dli_fname));
}

QTextBrowser* JanelaAjuda() { return JanelaAtual(); }
