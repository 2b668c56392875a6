/*
 * Finds numbered message texts in a module's file and builds the error text shown to the operator.
 * A lookup turns the module number into its code, builds the path in the messages folder, reads
 * the file whole and scans it from the top until a line starts with the number. MontaTextoErro
 * then puts the fallback text in place of an empty one and adds the system's text for an OS error.
 * Nothing is kept between calls, so a changed file takes effect at the next lookup.
 */
#include "foundation/errors/ZTMensagem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include "foundation/registry/Caminhos.h"
#include "foundation/registry/Diretorios.h"
#include "foundation/text/Modulos.h"
#include "platform/win/Descritor.h"
#include "platform/win/MessageBox.h"

namespace {

// A line of the file is read in pieces of at most this many characters, as a
// 1024-byte line buffer would give them.
constexpr size_t kMaxLinha = 1023;
// Columns 1 to 8 hold the number; the text starts at column 9.
constexpr size_t kInicioTexto = 8;

// The whole file, or false when it cannot be opened or read. Other processes
// may read and write it meanwhile.
bool LeArquivoInteiro(const std::string& caminho, std::string& conteudo) {
    // O_CLOEXEC keeps the descriptor from passing to a program started meanwhile.
    CDescritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Aberto()) return false;
    // Cleared only once the file is open. After a failed read the string may hold part of the
    // file, so callers must go by the result.
    conteudo.clear();
    char bloco[8192];
    for (;;) {
        const ssize_t n = ::read(fd.Fd(), bloco, sizeof bloco);
        if (n < 0) {
            // A signal interrupted the read before any data came; the same read is simply
            // repeated.
            if (errno == EINTR) continue;
            return false;
        }
        // A read may return fewer bytes than asked for, so only zero marks the end of the file.
        if (n == 0) break;
        conteudo.append(bloco, static_cast<size_t>(n));
    }
    fd.Fecha();
    return true;
}

// The leading integer of a line: blanks, an optional sign, digits; anything
// after the digits is ignored; no digits give 0. Out-of-range values saturate.
int64_t InteiroInicial(std::string_view linha) {
    // "   16059Com" gives 16059 and "-42     Negativo" gives -42. An empty line gives 0, just as a
    // line that starts with a letter does.
    size_t i = 0;
    while (i < linha.size() && (linha[i] == ' ' || (linha[i] >= '\t' && linha[i] <= '\r'))) ++i;
    bool negativo = false;
    if (i < linha.size() && (linha[i] == '+' || linha[i] == '-')) negativo = linha[i++] == '-';
    int64_t valor = 0;
    for (; i < linha.size() && linha[i] >= '0' && linha[i] <= '9'; ++i) {
        // Below INT64_MAX / 10 another digit cannot overflow. From there on further digits are
        // dropped, and the value is already far outside the int32_t range, so it matches no
        // message number.
        if (valor < INT64_MAX / 10) valor = valor * 10 + (linha[i] - '0');
    }
    return negativo ? -valor : valor;
}

// The text is cut by byte position, not by where the digits end: "16060abcCurto" gives "Curto". A
// line of eight bytes or fewer, such as "16058", has an empty text.
std::string TextoDaLinha(std::string_view linha) {
    if (linha.size() <= kInicioTexto) return {};
    std::string texto;
    const std::string_view resto = linha.substr(kInicioTexto);
    texto.reserve(resto.size());
    for (size_t i = 0; i < resto.size(); ++i) {
        // The look-ahead is bounded, so a backslash at the very end stays as it is. So does a
        // backslash before any letter other than n.
        if (resto[i] == '\\' && i + 1 < resto.size() && resto[i + 1] == 'n') {
            texto += '\n';
            ++i;
        } else {
            texto += resto[i];
        }
    }
    return texto;
}

// The first piece whose leading integer equals the number wins, and later repeats are not reached.
// The rest of an overlong line is tested like a line of its own: 1108 characters give pieces of
// 1023 and 85. Looking for 0 finds the first piece without a leading number.
std::string ProcuraMensagem(const std::string& conteudo, int32_t numero) {
    size_t pos = 0;
    bool continuacao = false;   // the previous piece was a full-length piece of a longer line
    while (pos < conteudo.size()) {
        // A piece ends after its line feed or after kMaxLinha characters.
        size_t fim = pos;
        while (fim < conteudo.size() && fim - pos < kMaxLinha && conteudo[fim] != '\n') ++fim;
        // A line feed right after 1023 characters is taken together with that piece, so a line of
        // exactly this length leaves nothing behind.
        const bool temLF = fim < conteudo.size() && conteudo[fim] == '\n';
        std::string_view peca(conteudo.data() + pos, fim - pos);
        // Moved on before any continue below, so each round makes progress.
        pos = temLF ? fim + 1 : fim;
        // CR LF and LF both end a line.
        if (temLF && !peca.empty() && peca.back() == '\r') peca.remove_suffix(1);
        // The bare line end of a line that filled the previous piece is no line of its own.
        const bool soFimDeLinha = continuacao && peca.empty() && temLF;
        // With 1023 characters and CR LF the limit falls before the CR. The next piece is then
        // only the line end and becomes empty once the CR is removed.
        continuacao = !temLF && peca.size() == kMaxLinha;
        // Without this skip the leftover line end would count as an empty line with number 0 and
        // could answer a search for message 0.
        if (soFimDeLinha) continue;
        // A match on a line without text returns the same empty string as no match at all.
        if (InteiroInicial(peca) == numero) return TextoDaLinha(peca);
    }
    return {};
}

}  // namespace

std::string CarregaMensagem(int32_t numero, int32_t modulo) {
    return CarregaMensagem(numero, PegaSiglaModulo(modulo));
}

// Both other overloads end here. A file that opens but lacks the number gives an empty text
// without a box; only a failed open or read warns the operator.
std::string CarregaMensagem(int32_t numero, const std::string& siglaModulo) {
    const std::string caminho = ConcatenaCaminho(PegaDiretorioMensagens(), "ZT" + siglaModulo + "Mens.txt");
    std::string conteudo;
    if (!LeArquivoInteiro(caminho, conteudo)) {
        const std::string aviso = "Não foi possível abrir o arquivo texto de Mensagens " + caminho +
                                  ". Caso o caminho esteja correto, atualize o arquivo.";
        MessageBoxA(nullptr, aviso.c_str(), "Erro", MB_OK | MB_ICONEXCLAMATION);
        return {};
    }
    return ProcuraMensagem(conteudo, numero);
}

void CarregaMensagem(std::string& texto, int32_t numero, int32_t modulo) {
    texto = CarregaMensagem(numero, modulo);
}

std::string TextoErroDesconhecido(int32_t numero) {
    return "Erro desconhecido encontrado. Código (" + std::to_string(numero) + ")";
}

// For "Falha ao gravar" and error 2 the result is that text, a line break and "Erro do SO: 2 - "
// with the table's text for 2. An error missing from the table, such as 987654, adds nothing, not
// even its number.
std::string MontaTextoErro(const std::string& texto, int32_t numero, int32_t erroSO) {
    std::string resultado = texto.empty() ? TextoErroDesconhecido(numero) : texto;
    if (erroSO != 0) {
        const std::string textoSO = PegaTextoErroSO(erroSO);
        if (!textoSO.empty()) resultado += "\nErro do SO: " + std::to_string(erroSO) + " - " + textoSO;
    }
    return resultado;
}

// When the message file cannot be read, two boxes appear: first the warning from CarregaMensagem,
// then this one with the unknown-error text. The type is passed on as given, with no icon added.
void MostraMensagemErro(int32_t numero, int32_t modulo, int32_t erroSO, UINT tipo) {
    // Text and title are kept in locals because the box receives only pointers into them.
    const std::string texto = MontaTextoErro(CarregaMensagem(numero, modulo), numero, erroSO);
    const std::string titulo = PegaNomeModulo(modulo);
    MessageBoxA(nullptr, texto.c_str(), titulo.c_str(), tipo);
}

std::string PegaTextoErroSO(int32_t erroSO) {
    struct Texto {
        int32_t erro;
        const char* texto;
    };
    // The system's texts of the Windows errors this port produces.
    static constexpr Texto kTextos[] = {
        {ERROR_INVALID_FUNCTION, "Função incorreta."},
        {ERROR_FILE_NOT_FOUND, "O sistema não pode encontrar o arquivo especificado."},
        {ERROR_PATH_NOT_FOUND, "O sistema não pode encontrar o caminho especificado."},
        {ERROR_TOO_MANY_OPEN_FILES, "O sistema não pode abrir o arquivo."},
        {ERROR_ACCESS_DENIED, "Acesso negado."},
        {ERROR_INVALID_HANDLE, "O identificador é inválido."},
        {ERROR_NOT_ENOUGH_MEMORY, "Não há armazenamento suficiente disponível para processar este comando."},
        {ERROR_BAD_FORMAT, "Foi feita uma tentativa de carregar um programa com um formato incorreto."},
        {ERROR_INVALID_DATA, "Os dados são inválidos."},
        {ERROR_OUTOFMEMORY, "Não há armazenamento suficiente disponível para concluir esta operação."},
        {ERROR_NOT_READY, "O dispositivo não está pronto."},
        {ERROR_WRITE_FAULT, "O sistema não pode gravar no dispositivo especificado."},
        {ERROR_READ_FAULT, "O sistema não pode ler do dispositivo especificado."},
        {ERROR_SHARING_VIOLATION,
         "O arquivo já está sendo usado por outro processo."},
        {ERROR_LOCK_VIOLATION, "O processo não pode acessar o arquivo porque outro processo bloqueou uma parte do arquivo."},
        {ERROR_HANDLE_EOF, "Atingido o fim do arquivo."},
        {ERROR_HANDLE_DISK_FULL, "O disco está cheio."},
        {ERROR_NOT_SUPPORTED, "A solicitação não é suportada."},
        {ERROR_BAD_NETPATH, "O caminho da rede não foi encontrado."},
        {ERROR_BAD_NET_NAME, "O nome da rede não foi encontrado."},
        {ERROR_FILE_EXISTS, "O arquivo existe."},
        {ERROR_INVALID_PARAMETER, "O parâmetro está incorreto."},
        {ERROR_BROKEN_PIPE, "O pipe foi finalizado."},
        {ERROR_DISK_FULL, "Não há espaço suficiente no disco."},
        {ERROR_INSUFFICIENT_BUFFER, "A área de dados passada para uma chamada do sistema é muito pequena."},
        {ERROR_INVALID_NAME, "A sintaxe do nome do arquivo, do nome do diretório ou do rótulo do volume está incorreta."},
        {ERROR_MOD_NOT_FOUND, "Não foi possível encontrar o módulo especificado."},
        {ERROR_PROC_NOT_FOUND, "Não foi possível encontrar o procedimento especificado."},
        {ERROR_DIR_NOT_EMPTY, "O diretório não está vazio."},
        {ERROR_BAD_PATHNAME, "O nome de caminho especificado é inválido."},
        {ERROR_BUSY, "O recurso solicitado está em uso."},
        {ERROR_ALREADY_EXISTS, "Não é possível criar um arquivo já existente."},
        {ERROR_FILENAME_EXCED_RANGE, "O nome do arquivo ou a extensão é muito grande."},
        {ERROR_MORE_DATA, "Há mais dados disponíveis."},
        {ERROR_NO_MORE_ITEMS, "Não há mais dados disponíveis."},
        {ERROR_DIRECTORY, "O nome do diretório é inválido."},
        {ERROR_NOACCESS, "Acesso inválido ao local de memória."},
        {ERROR_BADKEY, "O registro de configuração está inválido."},
        {ERROR_CANTOPEN, "Não foi possível abrir a chave do registro de configuração."},
        {ERROR_CANTREAD, "Não foi possível ler a chave do registro de configuração."},
        {ERROR_CANTWRITE, "Não foi possível gravar a chave do registro de configuração."},
        {ERROR_KEY_DELETED, "Operação ilegal tentada em uma chave do registro marcada para exclusão."},
        {ERROR_CANCELLED, "A operação foi cancelada pelo usuário."},
        {ERROR_TIMEOUT, "A operação retornou porque o tempo limite expirou."},
        {RPC_S_SERVER_UNAVAILABLE, "O servidor RPC não está disponível."},
    };
    // A linear search is enough for a short table used only on failures. A new row needs no
    // particular place, as long as its error number is not listed already.
    for (const auto& t : kTextos) {
        if (t.erro == erroSO) return t.texto;
    }
    // Zero is not in the table, so success has no text.
    return {};
}
