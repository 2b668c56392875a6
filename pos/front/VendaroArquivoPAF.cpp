// The installed-files list "Tovra ECF.txt": the developer (N1), the program
// (N2), one line per installed file with its MD5 digest (N3) and the totals
// (N9), written in the installation folder, signed, and its own digest kept.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/errors/PontoMorte.h"
#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "foundation/text/Texto.h"
#include "platform/win/MessageBox.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "pos/front/VendaroDoc.h"
#include "pos/store/ZTAppInfo.h"
#include "suite/nuvrel/BibliotecaNuvrel.h"
#include "suite/wobrel/Wobrel.h"
#include "pos/store/Legendas.h"
#include "foundation/errors/PontosMorteCaixa.h"

namespace {

constexpr size_t kMaxCaminho = 259;

// Longer paths are cut, not refused: 300 characters become the first 259.
std::string Corta(std::string caminho) {
    if (caminho.size() > kMaxCaminho) caminho.resize(kMaxCaminho);
    return caminho;
}

// Pads a value to the record's fixed width, so a later field keeps its offset in the line however
// short the value is.
std::string Campo(const std::string& texto, uint16_t largura) {
    return CJQLGenerica::FormataCampo(texto, largura, false, false);
}

// The CNPJ's digits, 14 of them (zeros on the left when short).
std::string Cnpj(const std::string& texto) {
    std::string digitos;
    for (char c : texto)
        if (std::isdigit(static_cast<unsigned char>(c))) digitos += c;
    // The cut has to come before the padding: 14 - digitos.size() is unsigned and would wrap round
    // to a huge count with 15 digits. "1.234-5" gives "00000000012345", and a text without digits
    // gives 14 zeros.
    if (digitos.size() > 14) digitos.resize(14);
    return std::string(14 - digitos.size(), '0') + digitos;
}

}  // namespace

bool NomeArquivoPAFValido(const std::string& nome) {
    // ".." is refused wherever it stands, so "a..b" fails too, although it names no parent folder.
    return !nome.empty() && nome.find('/') == std::string::npos && nome.find('\\') == std::string::npos &&
           nome.find("..") == std::string::npos;
}

bool LeListaArquivosPAF(const std::string& caminho, std::vector<std::string>& nomes) {
    nomes.clear();
    std::ifstream lista(caminho);
    if (!lista) return false;
    std::string linha;
    while (std::getline(lista, linha)) {
        // getline leaves the CR of a CR LF file on the line; without this trim it would become
        // part of the name. Leading blanks are kept.
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' ' || linha.back() == '\t'))
            linha.pop_back();
        if (linha.empty()) continue;
        if (!NomeArquivoPAFValido(linha)) {
            // One bad name empties the whole result, so a caller cannot go on with the names read
            // before it.
            nomes.clear();
            return false;
        }
        nomes.push_back(linha);
    }
    return !nomes.empty();
}

bool CVendaroDoc::GeraArquivoPAF() {
    // Cleared before the first check, so whichever return is taken below, a digest is held only
    // after a complete run.
    m_digestoLista.clear();
    const REG_DPL_CONTROLE controle = m_appInfo.GetControle();
    if (controle.cCodigoEmpresa[0] == 0) return false;
    const std::string pasta = PegaDiretorioInstalacao(kModuloCaixa, "");
    const std::string uf = TextoDoCampo(controle.cUF);
    if (controle.iPonteiroECF == 0 || TextoAparado(uf).empty()) return false;

    const SDesenvolvedorPAF d = DesenvolvedorPAF();
    std::vector<std::string> linhas;
    linhas.push_back("N1" + Cnpj(d.cnpj) + Campo(d.inscricaoEstadual, 14) + Campo(d.inscricaoMunicipal, 14) +
                     Campo(d.razaoSocial, 50));
    linhas.push_back("N2" + Campo(d.laudo, 10) + Campo(kNomeProgramaPAF, 50) + Campo(VersaoPAF(uf), 12));

    std::vector<std::string> nomes;
    // The names are read before the library is loaded: a missing or refused list ends the run
    // without a message box.
    if (pasta.empty() || !LeListaArquivosPAF(ConcatenaCaminho(pasta, kListaArquivosPAF), nomes)) return false;

    // md5 and assina are entry points obtained from this object, so it stays in scope until the
    // last call through them.
    const CBibliotecaNuvrel nuvrel;
    if (!nuvrel.Carregada()) {
        ZTMensagem(kMsgBibliotecaPAFNaoCarregada);
        return false;
    }
    const auto md5 = nuvrel.Entrada<PFN_JQL_GerarMD5_Arquivo>("_JQL_GerarMD5_Arquivo");
    if (!md5) {
        ZTMensagem(kMsgFuncaoPAFNaoEncontrada);
        return false;
    }
    for (const std::string& nome : nomes) {
        char digesto[260] = {};
        // The digests are taken before the output file is opened; a listed file that cannot be
        // digested leaves the previous list untouched.
        if (!md5(Corta(ConcatenaCaminho(pasta, nome)).c_str(), digesto)) return false;
        linhas.push_back("N3" + Campo(nome, 50) + Campo(ParaMaiusculas(digesto), 32));
    }
    char contagem[16];
    // Counts the N3 lines only: three names give "000003".
    std::snprintf(contagem, sizeof contagem, "%06d", static_cast<int>(nomes.size()));
    linhas.push_back("N9" + Cnpj(d.cnpj) + Campo(d.inscricaoEstadual, 14) + contagem);

    // Each line ends with CR CR LF, as a text-mode stream writes "\r\n".
    // A list that cannot be created, written or closed is a failure: an old
    // file left in its place must not be digested as if it were new.
    const std::string caminho = Corta(ConcatenaCaminho(pasta, kArquivoListaPAF));
    // Binary mode keeps the CR CR LF as spelled out below. Opening also empties the old list, so
    // from here on a failure leaves a partial file and no digest.
    std::FILE* arquivo = std::fopen(caminho.c_str(), "wb");
    if (!arquivo) return false;
    bool escrito = true;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const std::string texto = linhas[i] + "\r\r\n";
        escrito = escrito && std::fwrite(texto.data(), 1, texto.size(), arquivo) == texto.size();
        // With three names there are six lines, and the point falls after the third.
        if (i + 1 == linhas.size() / 2) PontoMorte(morte::ListaPAFMeio);   // a crash test's point
    }
    // The call stands to the left of && so that it runs even after a failed write; the other way
    // round, the next line would skip fclose and leak the handle. Buffered data may be refused
    // only here.
    escrito = (std::fflush(arquivo) == 0) && escrito;
    escrito = (std::fclose(arquivo) == 0) && escrito;
    if (!escrito) return false;
    const auto assina = nuvrel.Entrada<PFN_JQL_AssinarArquivo>("_JQL_AssinarArquivo");
    if (!assina) {
        ZTMensagem(kMsgFuncaoPAFNaoEncontrada);
        return false;
    }
    // Signing changes the file, so it comes before the digest below, which covers the lines and
    // the signature together.
    if (!assina(caminho.c_str())) return false;

    char digesto[260] = {};
    if (!md5(caminho.c_str(), digesto)) return false;
    // Kept in the case the library returns, unlike the N3 digests, which are put in capitals.
    m_digestoLista = digesto;
    char texto[400];
    // Fits: the path has at most 259 characters and the words around it 26.
    std::snprintf(texto, sizeof texto, "Arquivo MD-5 gerado em '%s'.", caminho.c_str());
    MessageBoxA(nullptr, texto, kLegendaDuplano, MB_OK | MB_ICONINFORMATION);
    return true;
}
