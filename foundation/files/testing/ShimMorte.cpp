// A preload library that kills its own process at a chosen file operation,
// so tests can see what a crash in mid-write leaves behind.
//
//   ZT_SHIM_MORTE_OPERACAO  write, rename (renameat too), link, unlink, ftruncate, fsync
//                           or listen (a socket made ready for connections)
//   ZT_SHIM_MORTE_N         the n-th call of that operation dies (1 = first)
//   ZT_SHIM_MORTE_CAMINHO   only calls naming a path that contains this text
//                           count (rename, link and unlink; either path of a
//                           rename or link), so a program's other files (its
//                           socket, its logs) do not move the count
//   ZT_SHIM_MORTE_BYTES     for write: bytes that reach the file first (0 default),
//                           written as an ordinary write even on a descriptor
//                           opened for direct writes (see below)
//   ZT_SHIM_MORTE_PARA      1: the chosen call stops the process (SIGSTOP)
//                           instead; continued, it goes on as if nothing happened
//   ZT_SHIM_MORTE_FSYNC_VAZIO  1: fsync is counted but does not wait for the
//                           disk (a killed process loses nothing the kernel
//                           holds, so long crash sweeps need not pay for it)
//
//   ZT_SHIM_FALHA_LEITURA   n: the n-th read of a descriptor above 2 fails with
//                           EIO and the process goes on (a disk that fails
//                           in the middle of a file)
//
// Writes to the standard streams (descriptors 0-2) are never counted.
//
// A descriptor written around the page cache (O_DIRECT) takes whole aligned
// blocks only: the chosen write's first bytes would be refused (EINVAL) and
// the process killed with nothing of that write in the file. So the shim
// switches that descriptor to ordinary writes just for those bytes: a torn
// prefix of any length reaches the file as it would through the cache, so
// the code under test meets a file cut off anywhere, even inside a block
// (a crash during a direct write leaves whole blocks: a milder case).
#include <dlfcn.h>
#include <fcntl.h>
#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> g_chamadas{0};
std::atomic<long> g_leituras{0};

const char* Operacao() {
    const char* op = std::getenv("ZT_SHIM_MORTE_OPERACAO");
    return op ? op : "";
}

long Numero(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? std::strtol(v, nullptr, 10) : 0;
}

// True when the call names the chosen path, or when no path was chosen.
bool NoCaminho(const char* a, const char* b) {
    const char* trecho = std::getenv("ZT_SHIM_MORTE_CAMINHO");
    if (!trecho || !*trecho) return true;
    return (a && std::strstr(a, trecho)) || (b && std::strstr(b, trecho));
}

// True when this call of `op` is the one that dies; `a` and `b` are the
// paths the call names, if any.
bool ChegouAVez(const char* op, const char* a = nullptr, const char* b = nullptr) {
    if (std::strcmp(Operacao(), op) != 0) return false;
    if ((a || b) && !NoCaminho(a, b)) return false;
    const long n = Numero("ZT_SHIM_MORTE_N");
    return n > 0 && ++g_chamadas == n;
}

// Kills the process, or stops it until a SIGCONT when it is to pause.
void Morre() {
    if (Numero("ZT_SHIM_MORTE_PARA") == 1) {
        ::raise(SIGSTOP);
        return;
    }
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();
}

template <class F>
F Original(const char* nome) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buf, size_t n) {
    static auto original = Original<ssize_t (*)(int, void*, size_t)>("read");
    const long falha = Numero("ZT_SHIM_FALHA_LEITURA");
    if (fd > 2 && falha > 0 && ++g_leituras == falha) {
        errno = EIO;
        return -1;
    }
    return original(fd, buf, n);
}

ssize_t write(int fd, const void* buf, size_t n) {
    static auto original = Original<ssize_t (*)(int, const void*, size_t)>("write");
    if (fd > 2 && ChegouAVez("write")) {
        size_t k = static_cast<size_t>(Numero("ZT_SHIM_MORTE_BYTES"));
        if (k > n) k = n;
        if (Numero("ZT_SHIM_MORTE_PARA") == 1) {
            Morre();
            return original(fd, buf, n);
        }
        if (k > 0) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0 && (flags & O_DIRECT) != 0) ::fcntl(fd, F_SETFL, flags & ~O_DIRECT);
            original(fd, buf, k);
        }
        Morre();
    }
    return original(fd, buf, n);
}

int rename(const char* de, const char* para) {
    static auto original = Original<int (*)(const char*, const char*)>("rename");
    if (ChegouAVez("rename", de, para)) Morre();
    return original(de, para);
}

// A rename relative to open folders counts as a rename.
int renameat(int pastaDe, const char* de, int pastaPara, const char* para) {
    static auto original = Original<int (*)(int, const char*, int, const char*)>("renameat");
    if (ChegouAVez("rename", de, para)) Morre();
    return original(pastaDe, de, pastaPara, para);
}

int link(const char* de, const char* para) {
    static auto original = Original<int (*)(const char*, const char*)>("link");
    if (ChegouAVez("link", de, para)) Morre();
    return original(de, para);
}

int unlink(const char* caminho) {
    static auto original = Original<int (*)(const char*)>("unlink");
    if (ChegouAVez("unlink", caminho)) Morre();
    return original(caminho);
}

int ftruncate(int fd, off_t tamanho) {
    static auto original = Original<int (*)(int, off_t)>("ftruncate");
    if (ChegouAVez("ftruncate")) Morre();
    return original(fd, tamanho);
}

int listen(int fd, int fila) {
    static auto original = Original<int (*)(int, int)>("listen");
    if (ChegouAVez("listen")) Morre();
    return original(fd, fila);
}

int fsync(int fd) {
    static auto original = Original<int (*)(int)>("fsync");
    if (ChegouAVez("fsync")) Morre();
    if (Numero("ZT_SHIM_MORTE_FSYNC_VAZIO") == 1) return 0;
    return original(fd);
}

}  // extern "C"
