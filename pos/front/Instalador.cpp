#include "pos/front/Instalador.h"
#include "pos/front/InstaladorCom.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "foundation/registry/Aplicativo.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/registry/ZTRegistry.h"
#include "foundation/text/Modulos.h"
#include "platform/win/ArquivoTemporario.h"
#include "platform/win/Descritor.h"
#include "platform/win/EstadoRegistro.h"
#include "platform/win/IniFile.h"
#include "platform/win/LoteRegistro.h"
#include "platform/win/Registry.h"
#include "platform/win/ZtRoot.h"
#include "pos/front/VendaroArquivoPAF.h"
#include "printer/core/ImpressoraInstalada.h"
#include "printer/core/Lumeta.h"
#include "suite/nuvrel/Nuvrel.h"

namespace fs = std::filesystem;

namespace {

std::string ComBarra(std::string pasta) {
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    return pasta;
}

std::string LeTudo(const fs::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A copy is the owner's only, as everything of the installation (the source
// files keep their modes: a copy would otherwise take them).
void SoDoDono(const fs::path& arquivo, std::error_code& ec) {
    fs::permissions(arquivo, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, ec);
}

// Copies every file of the folder tree; a file with the same content is left alone.
bool CopiaPasta(const fs::path& origem, const fs::path& destino, std::string* erro) {
    std::error_code ec;
    fs::create_directories(destino, ec);
    if (ec) {
        *erro = "não foi possível criar " + destino.string();
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(origem, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path alvo = destino / fs::relative(it->path(), origem);
        if (it->is_directory()) {
            fs::create_directories(alvo, ec);
        } else if (it->is_regular_file()) {
            if (!fs::exists(alvo) || LeTudo(alvo) != LeTudo(it->path()))
                fs::copy_file(it->path(), alvo, fs::copy_options::overwrite_existing, ec);
            if (!ec) SoDoDono(alvo, ec);
        }
        if (ec) break;
    }
    if (ec) *erro = "não foi possível copiar " + origem.string() + ": " + ec.message();
    return !ec;
}

// The makers' settings files in the installation folder: the simulated
// Bematech printer's port and MFD model, written once, and the folder in
// which the Bematech, Elgin and Sweda libraries write their files (the
// readings, the fiscal-memory and journal files), whichever brand is chosen
// later.
bool InstalaConfiguracaoFabricantes(ResultadoInstalacao& r) {
    const std::string ini = r.pastaInstalacao + "BemaFI32.ini";
    if (!fs::exists(ini)) {
        if (!WritePrivateProfileStringA("Sistema", "Porta", "COM1", ini.c_str()) ||
            !WritePrivateProfileStringA("MFD", "Impressora", "1", ini.c_str())) {
            r.erro = "não foi possível gravar " + ini;
            return false;
        }
    }
    if (!GravaPastaArquivosFabricantes()) {
        r.erro = "não foi possível gravar a pasta de arquivos das impressoras fiscais em " + r.pastaInstalacao;
        return false;
    }
    return true;
}

// The installed-files list and the files it names, from the program folder
// into the installation folder. A name that is not a plain file name fails
// the installation; a named file the program folder lacks is reported and
// left out (the company opening then refuses the list).
bool InstalaArquivosPAF(const fs::path& dados, const std::string& pastaProgramas, ResultadoInstalacao& r) {
    const fs::path origemLista = dados / "Instalacao" / kListaArquivosPAF;
    if (!fs::exists(origemLista)) return true;
    std::vector<std::string> nomes;
    if (!LeListaArquivosPAF(origemLista.string(), nomes)) {
        r.erro = "lista de arquivos inválida: " + origemLista.string();
        return false;
    }
    std::error_code ec;
    const fs::path destinoLista = fs::path(r.pastaInstalacao) / kListaArquivosPAF;
    fs::copy_file(origemLista, destinoLista, fs::copy_options::overwrite_existing, ec);
    if (!ec) SoDoDono(destinoLista, ec);
    if (ec) {
        r.erro = "não foi possível copiar " + origemLista.string();
        return false;
    }
    if (pastaProgramas.empty()) return true;
    const fs::path programas = pastaProgramas;
    for (const std::string& nome : nomes) {
        const fs::path origem = programas / nome, destino = fs::path(r.pastaInstalacao) / nome;
        if (!fs::is_regular_file(origem)) {
            r.feito.push_back("Arquivo ausente: " + origem.string());
            continue;
        }
        fs::copy_file(origem, destino, fs::copy_options::update_existing, ec);
        if (!ec) SoDoDono(destino, ec);
        if (ec) {
            r.erro = "não foi possível copiar " + origem.string();
            return false;
        }
    }
    r.feito.push_back("Arquivos do PAF-ECF: " + std::to_string(nomes.size()));
    return true;
}

// A new file of mode 0600 with the content; false when it exists or fails.
bool GravaPrivado(const std::string& caminho, const std::string& conteudo, std::string* erro) {
    CDescritor fd(::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.Aberto()) {
        *erro = "não foi possível criar " + caminho;
        return false;
    }
    const bool ok = EscreveTudo(fd.Fd(), conteudo) && ::fchmod(fd.Fd(), 0600) == 0;
    fd.Fecha();
    if (!ok) {
        ::unlink(caminho.c_str());
        *erro = "não foi possível gravar " + caminho;
    }
    return ok;
}

bool Grava(const char* chave, const char* nome, const std::string& valor, std::string* erro) {
    if (GravaStringRegistry(HKEY_LOCAL_MACHINE, chave, nome, valor) == ERROR_SUCCESS) return true;
    *erro = std::string("não foi possível gravar ") + chave + "\\" + nome;
    return false;
}

// The program's identification (developer, certification report) with its
// neutral defaults, where none is written yet: the file list, the PAF-ECF
// identification report and the movements file read it.
bool InstalaIdentificacaoPrograma(ResultadoInstalacao& r) {
    if (!InstalaDesenvolvedorPAF(&r.erro)) return false;
    r.feito.push_back("Identificação do programa: " + DesenvolvedorPAF().cnpj + " " + VersaoPAF(""));
    return true;
}

// The installation's identity as its folder keeps it (empty: none).
std::string IdentidadeDaPasta(const std::string& pasta) {
    std::ifstream e(pasta + kArquivoIdentidadeInstalacao);
    std::string identidade;
    std::getline(e, identidade);
    return identidade;
}

// What is wrong with an identity file that gives no identity.
std::string EstadoArquivoIdentidade(const std::string& caminho) {
    struct stat st {};
    if (::lstat(caminho.c_str(), &st) != 0) {
        if (errno == ENOENT) return "não existe";
        return std::string("não pode ser lido (") + std::strerror(errno) + ")";
    }
    if (!S_ISREG(st.st_mode)) return "não pode ser lido (não é um arquivo comum)";
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string("não pode ser lido (") + std::strerror(errno) + ")";
    ::close(fd);
    return "não pode ser lido (está vazio)";
}

// The installation's identity: kept when its folder has one, else drawn
// (16 random bytes in hexadecimal) and written there; then written into the
// settings store, so a store of another installation is told at the start.
bool InstalaIdentidade(ResultadoInstalacao& r) {
    std::string identidade = IdentidadeDaPasta(r.pastaInstalacao);
    if (identidade.empty()) {
        unsigned char aleatorio[16];
        if (RAND_bytes(aleatorio, sizeof aleatorio) != 1) {
            r.erro = "não foi possível sortear a identidade da instalação";
            return false;
        }
        for (unsigned char c : aleatorio) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            identidade += hex;
        }
        if (!GravaPrivado(r.pastaInstalacao + kArquivoIdentidadeInstalacao, identidade + "\n", &r.erro)) return false;
    }
    if (!Grava(kChaveTovra, kValorIdentidadeInstalacao, identidade, &r.erro)) return false;
    r.feito.push_back("Identidade da instalação: " + identidade);
    return true;
}

}  // namespace

bool CriaSenhaTela(const std::string& caminho, std::string* erro) {
    if (fs::exists(caminho)) return true;
    static const char kLetras[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char aleatorio[8];
    if (RAND_bytes(aleatorio, sizeof aleatorio) != 1) {
        *erro = "não foi possível sortear a senha";
        return false;
    }
    std::string senha;
    for (unsigned char c : aleatorio) senha += kLetras[c % (sizeof kLetras - 1)];
    return GravaPrivado(caminho, senha + "\n", erro);
}

std::string PastaProgramaAtual() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

const std::vector<SImpressoraSimulada>& ImpressorasSimuladas() {
    static const std::vector<SImpressoraSimulada> impressoras = {
        {"Bematech", kModeloSimulado, "BESIM000001"},      {"Daruma", "Daruma FS 700", "DRSIM000001"},
        {"Elgin", "Elgin IF MFD FIT 1E", "ELSIM000001"},   {"Epson", "Epson TM-T81 FBII", "EPSIM000001"},
        {"Sweda", "Sweda IF ST200", "SWSIM000001"},
    };
    return impressoras;
}

ResultadoInstalacao InstalaFormasPagamentoSimuladas(const std::vector<std::pair<std::string, bool>>& formas) {
    ResultadoInstalacao r;
    std::string nomes;
    for (const auto& [nome, vinculada] : formas) nomes += (nomes.empty() ? "" : ", ") + nome;
    for (const SImpressoraSimulada& i : ImpressorasSimuladas()) {
        std::string erro;
        if (!ProgramaFormasPagtoImpressora(i.modelo, formas, &erro)) {
            r.erro = std::string("não foi possível programar as formas de pagamento da impressora ") + i.modelo +
                     " (" + i.serie + "): " + erro;
            return r;
        }
    }
    r.feito.push_back("Formas de pagamento das impressoras simuladas: " + nomes);
    r.ok = true;
    return r;
}

const SImpressoraSimulada* ImpressoraSimulada(const std::string& marca) {
    for (const SImpressoraSimulada& i : ImpressorasSimuladas())
        if (strcasecmp(i.marca, marca.c_str()) == 0) return &i;
    return nullptr;
}

namespace {

// The store of a copy of this installation made in another folder: said with
// both folders and the command that adopts the copy.
std::string TextoCopiaDeOutraPasta(const std::string& arquivo, const std::string& pastaStore,
                                   const std::string& pasta) {
    return "O arquivo de configurações do caixa " + arquivo + " é desta instalação, mas na pasta " + pastaStore +
           ", não na pasta de onde o caixa foi iniciado (" + pasta +
           ").\n\nÉ uma cópia da instalação (uma cópia de segurança restaurada em outra pasta ou em outro "
           "computador): com ele o caixa gravaria os movimentos na pasta " + pastaStore +
           ", da outra instalação, e nada será vendido.\n\nPara que o caixa trabalhe nesta pasta, feche o caixa "
           "da pasta " + pastaStore + " (se ainda for usado) e execute, nesta instalação, zt-instala " +
           kOpcaoAdotaCopia + ": a configuração passa a ser desta pasta.";
}

}  // namespace

std::string PastaInstalacaoTovra() { return ComBarra(ZtPath("c/ZT Rezoruvi")) + "Tovra ECF/"; }

std::string TextoConfiguracoesPerdidas() {
    const std::string arquivo = CaminhoArmazenamentoRegistro();
    const std::string pasta = PastaInstalacaoTovra();
    std::error_code ec;
    const bool instalado = fs::is_directory(pasta, ec);
    std::string motivo;
    std::string falta;
    switch (EstadoArmazenamentoRegistro(&motivo)) {
    case EEstadoRegistro::Ilegivel:
        falta = "está danificado e não pode ser lido (" + motivo + ")";
        break;
    case EEstadoRegistro::Ausente:
        if (!instalado) return {};   // a new computer: nothing was ever installed here
        falta = "não existe";
        break;
    case EEstadoRegistro::Integro: {
        if (!instalado) return {};
        const std::string caminhoStore = PegaDiretorioInstalacao(kModuloCaixa);
        if (caminhoStore.empty()) {
            falta = "não tem a instalação deste caixa";
            break;
        }
        // The store must be this installation's: a store restored from
        // another installation would have the till write that one's files.
        const std::string daPasta = IdentidadeDaPasta(pasta);
        const std::string doStore = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovra, kValorIdentidadeInstalacao, "");
        if (daPasta == doStore) {
            // The same installation: the store must also name this folder,
            // the one the till runs from. A copy of the installation (a backup
            // restored elsewhere, a new computer) keeps the original's
            // identity and a store that names the original's folder, where the
            // till would write. A relative path names no folder of its own
            // (the names are the current folder's), as the till reads it.
            std::string pastaStore = caminhoStore;
            pastaStore.erase(pastaStore.rfind('/') + 1);
            std::error_code erro;
            if (pastaStore.empty() || pastaStore.front() != '/' || fs::equivalent(pastaStore, pasta, erro)) return {};
            if (!daPasta.empty()) return TextoCopiaDeOutraPasta(arquivo, pastaStore, pasta);
        }
        const auto nome = [](const std::string& id) { return id.empty() ? std::string("nenhuma") : id; };
        // The folder's identity file lost or unreadable is no proof of another
        // installation: said as it is, and still refused (the store cannot be
        // told to be this installation's).
        if (daPasta.empty() && !doStore.empty()) {
            const std::string arquivoId = pasta + kArquivoIdentidadeInstalacao;
            return "O arquivo de configurações do caixa " + arquivo + " (instalação de identidade " + doStore +
                   ", pasta " + caminhoStore + ") não pode ser conferido com esta instalação (pasta " + pasta +
                   "): o arquivo de identidade desta instalação " + arquivoId + " " + EstadoArquivoIdentidade(arquivoId) +
                   ", e nada será vendido.\n\nFeche o caixa e restaure o arquivo de identidade da última cópia de "
                   "segurança desta instalação, ou execute a instalação novamente (zt-instala, com as mesmas opções "
                   "da primeira vez: a base central e a impressora) e confira a configuração da impressora antes de "
                   "vender.";
        }
        return "O arquivo de configurações do caixa " + arquivo + " é de outra instalação (identidade " +
               nome(doStore) + ", pasta " + caminhoStore + "), não desta instalação (identidade " + nome(daPasta) +
               ", pasta " + pasta +
               ").\n\nCom ele o caixa gravaria os movimentos e usaria a impressora e a base central da outra "
               "instalação: nada será vendido.\n\nFeche o caixa e restaure o arquivo da última cópia de segurança "
               "desta instalação, ou execute a instalação novamente (zt-instala, com as mesmas opções da primeira "
               "vez: a base central e a impressora) e confira a configuração da impressora antes de vender.";
    }
    }
    return "O arquivo de configurações do caixa " + arquivo + " " + falta + ", mas o Tovra ECF está instalado em " +
           pasta +
           ".\n\nNesse arquivo ficam a impressora fiscal e sua porta, a ligação com a base central e a pasta da "
           "instalação: sem ele o caixa não sabe com que impressora nem com que base trabalha, e nada será vendido."
           "\n\nFeche o caixa e restaure o arquivo da última cópia de segurança (com os arquivos registry.db-wal e "
           "registry.db-shm da mesma cópia, se houver), ou execute a instalação novamente (zt-instala, com as mesmas "
           "opções da primeira vez: a base central e a impressora) e confira a configuração da impressora antes de "
           "vender.";
}

ResultadoInstalacao InstalaTovra(const std::string& pastaDados, const std::string& pastaProgramas,
                                 const std::string& marca) {
    ResultadoInstalacao r;
    const SImpressoraSimulada* impressora = marca.empty() ? nullptr : ImpressoraSimulada(marca);
    if (!marca.empty() && !impressora) {
        r.erro = "impressora desconhecida: " + marca + " (";
        for (const SImpressoraSimulada& i : ImpressorasSimuladas())
            r.erro += std::string(&i == &ImpressorasSimuladas().front() ? "" : ", ") + i.marca;
        r.erro += ")";
        return r;
    }
    const std::string raiz = ComBarra(ZtPath("c/ZT Rezoruvi"));
    const std::string mensagens = raiz + "Mensagens/";
    const std::string ajuda = raiz + "Ajuda/";
    const std::string feriados = raiz + "Feriados/";
    r.pastaInstalacao = PastaInstalacaoTovra();
    const fs::path dados(pastaDados);
    if (!fs::is_directory(dados / "Mensagens") || !fs::is_directory(dados / "Ajuda")) {
        r.erro = "pasta de dados sem Mensagens e Ajuda: " + pastaDados;
        return r;
    }
    std::error_code ec;
    fs::create_directories(r.pastaInstalacao, ec);
    if (ec) {
        r.erro = "não foi possível criar " + r.pastaInstalacao;
        return r;
    }
    if (!CopiaPasta(dados / "Mensagens", mensagens, &r.erro) || !CopiaPasta(dados / "Ajuda", ajuda, &r.erro))
        return r;
    if (!Grava(kChaveSuiteInstalacao, "Mensagens", mensagens, &r.erro) ||
        !Grava(kChaveSuiteInstalacao, "Ajuda", ajuda, &r.erro))
        return r;
    r.feito.push_back("Mensagens: " + mensagens);
    r.feito.push_back("Ajuda: " + ajuda);
    // The companies' holiday calendars, when the data brings them.
    if (fs::is_directory(dados / "Feriados")) {
        if (!CopiaPasta(dados / "Feriados", feriados, &r.erro) ||
            !Grava(kChaveSuiteInstalacao, "Feriados", feriados, &r.erro))
            return r;
        r.feito.push_back("Feriados: " + feriados);
    }
    // The servers' report field catalogue, when the data brings it.
    if (fs::is_directory(dados / "Relatorios")) {
        const std::string relatorios = raiz + "Relatorios/";
        if (!CopiaPasta(dados / "Relatorios", relatorios, &r.erro) ||
            !Grava(kChaveSuiteInstalacao, "Relatorios", relatorios, &r.erro))
            return r;
        r.feito.push_back("Catálogo de campos dos relatórios: " + relatorios);
    }
    r.feito.push_back(LinhaRelatoriosServidores());

    if (!InstalaArquivosPAF(dados, pastaProgramas, r)) return r;
    if (!InstalaIdentificacaoPrograma(r)) return r;

    const std::string chaveModulo = std::string(kChaveSuiteInstalacao) + "\\" + PegaNomeModulo(kModuloCaixa);
    if (!Grava(chaveModulo.c_str(), "Path", r.pastaInstalacao, &r.erro)) return r;
    r.feito.push_back("Instalação: " + r.pastaInstalacao);
    if (!InstalaIdentidade(r)) return r;

    // The simulated printer on COM1: the brand asked for (each brand's its
    // own serial), else a model chosen before, else the Bematech.
    const std::string modelo = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", "");
    if (modelo.empty() && !impressora) {
        if (!Grava(kChaveImpressoraInstalacao, "Modelo", kModeloSimulado, &r.erro) ||
            !Grava(kChaveImpressoraInstalacao, "Cheque", "0", &r.erro))
            return r;
    }
    if (!InstalaConfiguracaoFabricantes(r)) return r;
    if (impressora && !GravaModeloPortaImpressora(impressora->modelo, "COM1")) {
        r.erro = std::string("não foi possível configurar a impressora fiscal ") + impressora->modelo;
        return r;
    }
    const std::string instalado = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveImpressoraInstalacao, "Modelo", "");
    std::string linha = "Impressora fiscal: " + instalado + " em COM1";
    for (const SImpressoraSimulada& i : ImpressorasSimuladas())
        if (instalado == i.modelo) linha += std::string(" (simulada, número de série ") + i.serie + ")";
    r.feito.push_back(linha);

    // The utility library's signing key, outside the registry and the sources.
    const std::string chaveGravada = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovra, "ChaveAssinatura", "");
    r.chaveAssinatura = chaveGravada.empty() ? r.pastaInstalacao + "assinatura.pem" : chaveGravada;
    if (!JQLGaranteChaveAssinatura(r.chaveAssinatura)) {
        r.erro = "não foi possível preparar a chave de assinatura " + r.chaveAssinatura;
        return r;
    }
    r.feito.push_back("Chave de assinatura: " + r.chaveAssinatura);

    const std::string pastaTela = ZtPath("vnc");
    fs::create_directories(pastaTela, ec);
    ::chmod(pastaTela.c_str(), 0700);
    r.senhaTela = ComBarra(pastaTela) + "senha";
    if (!CriaSenhaTela(r.senhaTela, &r.erro)) return r;
    r.feito.push_back("Senha da tela remota: " + r.senhaTela);
    r.ok = true;
    return r;
}

namespace {

// The day of the last Z of the simulated printer whose folder this is
// (yyyymmdd; 0 for none): the third field of its state's "dayState" line.
long DiaUltimaReducaoSimulada(const fs::path& pasta) {
    std::ifstream estado(pasta / "state", std::ios::binary);
    for (std::string linha; std::getline(estado, linha);) {
        if (linha.rfind("dayState\t", 0) != 0) continue;
        std::string campo;
        std::istringstream campos(linha.substr(linha.find('\t') + 1));
        for (int i = 0; i < 3 && std::getline(campos, campo, '\x1f'); ++i)
            if (i == 2) return std::atol(campo.c_str());
    }
    return 0;
}

}  // namespace

bool AvancaDiaDemoAposReducaoZ(std::vector<std::string>& feito, std::string* erro) {
    if (LeValorDataHoraSimulada().empty()) return true;
    const SYSTEMTIME agora = GetCurrentTime_LocalTime();
    const long hoje = agora.wYear * 10000L + agora.wMonth * 100L + agora.wDay;
    bool reduzido = false;
    std::error_code ec;
    for (fs::directory_iterator it(ZtPath("ecfsim"), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory() && DiaUltimaReducaoSimulada(it->path()) == hoje) reduzido = true;
    if (!reduzido) return true;
    ULONGLONG ticks = Helper_SystemTimeToFileTime(MontaSystemTime(agora.wDay, agora.wMonth, agora.wYear));
    SYSTEMTIME proximo{};
    do {
        ticks += 86400ull * kTicksPorSegundo;
        if (!FileTimeParaSystemTime(ticks, proximo)) return true;
    } while (proximo.wDayOfWeek == 0);
    // No next day inside the system's days: the clock stays, and the till says why at its start.
    if (proximo.wYear > 2026) return true;
    const SYSTEMTIME inicio = MontaSystemTime(proximo.wDay, proximo.wMonth, proximo.wYear, 8, 0, 0);
    if (GravaDataHoraSimulada(inicio) != ERROR_SUCCESS) {
        if (erro) *erro = "Não foi possível acertar o relógio simulado.";
        return false;
    }
    char texto[160];
    std::snprintf(texto, sizeof texto,
                  "A Redução Z de %02u/%02u/%04u encerrou o dia: o relógio simulado passou ao próximo dia útil, "
                  "%02u/%02u/%04u 08:00 (ZT_DATETIME).",
                  unsigned{agora.wDay}, unsigned{agora.wMonth}, unsigned{agora.wYear}, unsigned{proximo.wDay},
                  unsigned{proximo.wMonth}, unsigned{proximo.wYear});
    feito.push_back(texto);
    return true;
}

bool AcertaRelogioSimulado(const SYSTEMTIME& agora, int diasAFrente, std::vector<std::string>& feito,
                           std::string* erro) {
    const auto dentro = [](const SYSTEMTIME& st) { return st.wYear >= 1927 && st.wYear <= 2026; };
    SYSTEMTIME alcance{};
    const ULONGLONG ticks =
        Helper_SystemTimeToFileTime(agora) + static_cast<ULONGLONG>(diasAFrente) * 86400ull * kTicksPorSegundo;
    const bool alcanceLido = FileTimeParaSystemTime(ticks, alcance);
    if (dentro(agora) && alcanceLido && dentro(alcance)) return true;
    if (LeValorDataHoraSimulada().empty()) {
        const SYSTEMTIME inicio = MontaSystemTime(1, 6, 2026, agora.wHour, agora.wMinute, agora.wSecond);
        if (GravaDataHoraSimulada(inicio) != ERROR_SUCCESS) {
            if (erro) *erro = "Não foi possível acertar o relógio simulado.";
            return false;
        }
    }
    feito.push_back(dentro(agora)
                        ? "Um vencimento das condições de pagamento (até " + std::to_string(diasAFrente) +
                              " dias depois de hoje) passa de 31/12/2026: o Tovra ECF usa um relógio simulado em "
                              "2026 (ZT_DATETIME)."
                        : "A data deste computador está fora de 1927-2026: o Tovra ECF usa um relógio simulado em "
                          "2026 (ZT_DATETIME).");
    return true;
}

namespace {

// A text value of the store to move to this folder.
struct SValorCaminho {
    HKEY raiz;
    std::string chave;
    std::string nome;
    std::string texto;
};

// The text values below `chave` of `raiz` that begin with `prefixo`, in
// every key below it.
void ProcuraCaminhos(HKEY raiz, const std::string& chave, const std::string& prefixo,
                     std::vector<SValorCaminho>& achados) {
    HKEY aberta = nullptr;
    if (RegOpenKeyExA(raiz, chave.c_str(), 0, KEY_READ, &aberta) != ERROR_SUCCESS) return;
    std::vector<std::string> nomes, subchaves;
    for (DWORD i = 0;; ++i) {
        char nome[1024];
        DWORD tamanho = sizeof nome, tipo = 0;
        const LONG r = RegEnumValueA(aberta, i, nome, &tamanho, nullptr, &tipo, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS || (r != ERROR_SUCCESS && r != ERROR_MORE_DATA)) break;
        if (r == ERROR_SUCCESS && tipo == REG_SZ) nomes.emplace_back(nome, tamanho);
    }
    for (DWORD i = 0;; ++i) {
        char nome[1024];
        DWORD tamanho = sizeof nome;
        const LONG r = RegEnumKeyExA(aberta, i, nome, &tamanho, nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS) break;
        subchaves.emplace_back(nome, tamanho);
    }
    if (!IsPredefinedKey(aberta)) RegCloseKey(aberta);
    for (const std::string& nome : nomes) {
        const std::string texto = LeStringRegistry(raiz, chave, nome, "");
        if (texto.rfind(prefixo, 0) == 0) achados.push_back({raiz, chave, nome, texto});
    }
    for (const std::string& sub : subchaves)
        ProcuraCaminhos(raiz, chave.empty() ? sub : chave + "\\" + sub, prefixo, achados);
}

// Whether another process holds the lock the till takes on `caminho` (a
// folder, or a file of one); an absent one is held by no one. Held by this
// process until `fd` is closed, so the other till cannot start meanwhile.
bool TravadaPorOutro(const std::string& caminho, bool pasta, CDescritor& fd) {
    fd = CDescritor(::open(caminho.c_str(), (pasta ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC));
    if (!fd.Aberto()) return false;
    return ::flock(fd.Fd(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace

ResultadoInstalacao AdotaCopiaInstalacao() {
    ResultadoInstalacao r;
    r.pastaInstalacao = PastaInstalacaoTovra();
    const std::string raiz = ComBarra(ZtPath(""));
    std::string motivo;
    if (EstadoArmazenamentoRegistro(&motivo) != EEstadoRegistro::Integro) {
        r.erro = "o arquivo de configurações " + CaminhoArmazenamentoRegistro() + " não existe ou não pode ser lido" +
                 (motivo.empty() ? std::string() : " (" + motivo + ")");
        return r;
    }
    std::string pastaStore = PegaDiretorioInstalacao(kModuloCaixa);
    pastaStore.erase(pastaStore.rfind('/') + 1);
    std::error_code ec;
    if (pastaStore.empty() || pastaStore.front() != '/') {
        r.erro = "o arquivo de configurações não tem a pasta de uma instalação do caixa";
        return r;
    }
    if (fs::equivalent(pastaStore, r.pastaInstalacao, ec)) {
        r.erro = "o arquivo de configurações já é desta pasta (" + r.pastaInstalacao + "): nada a adotar";
        return r;
    }
    const std::string daPasta = IdentidadeDaPasta(r.pastaInstalacao);
    const std::string doStore = LeStringRegistry(HKEY_LOCAL_MACHINE, kChaveTovra, kValorIdentidadeInstalacao, "");
    if (daPasta.empty() || daPasta != doStore) {
        r.erro = "o arquivo de configurações não é de uma cópia desta instalação (identidade " +
                 (doStore.empty() ? std::string("nenhuma") : doStore) + " no arquivo, " +
                 (daPasta.empty() ? std::string("nenhuma") : daPasta) + " na pasta " + r.pastaInstalacao + ")";
        return r;
    }
    // The original's root: the store's installation folder less the part
    // the installation adds under ZT_ROOT.
    const std::string sufixo = r.pastaInstalacao.substr(raiz.size());
    if (pastaStore.size() <= sufixo.size() ||
        pastaStore.compare(pastaStore.size() - sufixo.size(), sufixo.size(), sufixo) != 0) {
        r.erro = "a pasta " + pastaStore + " do arquivo de configurações não é a de uma instalação do caixa";
        return r;
    }
    const std::string raizOriginal = pastaStore.substr(0, pastaStore.size() - sufixo.size());
    // The original's till running (either of its locks held): it still
    // writes there, and the copy would take its printer and movements.
    CDescritor travaRaiz, travaPasta;
    if (TravadaPorOutro(raizOriginal, true, travaRaiz) ||
        TravadaPorOutro(pastaStore + "Tovra ECF Duplano.trava", false, travaPasta)) {
        r.erro = "o caixa da instalação original (" + raizOriginal +
                 ") está sendo executado: feche-o antes de adotar a cópia";
        return r;
    }
    std::vector<SValorCaminho> valores;
    for (HKEY chave : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) ProcuraCaminhos(chave, "", raizOriginal, valores);
    CLoteRegistro lote;
    for (const SValorCaminho& v : valores) {
        const std::string novo = raiz + v.texto.substr(raizOriginal.size());
        if (GravaStringRegistry(v.raiz, v.chave, v.nome, novo) != ERROR_SUCCESS) {
            r.erro = "não foi possível gravar " + v.chave + "\\" + v.nome;
            return r;
        }
    }
    if (!lote.Conclui()) {
        r.erro = "não foi possível gravar o arquivo de configurações " + CaminhoArmazenamentoRegistro();
        return r;
    }
    r.feito.push_back("Cópia da instalação de " + raizOriginal + " adotada nesta pasta: " + raiz + " (" +
                      std::to_string(valores.size()) + " caminhos da configuração)");
    r.ok = true;
    return r;
}
