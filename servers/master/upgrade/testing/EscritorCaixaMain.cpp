// A stand-in of the cash server's coupon writer: says "iniciado" on its
// standard output, takes the cash mark (kind 4), refuses while an upgrade step waits
// (exit 81, the 2081 of the servers), and appends one version-10 coupon
// header (COO 777) to the given day file.
//   zt_atualiza_escritor <data folder/> <day file>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "contracts/servers/AtualizacaoVersao.h"
#include "foundation/files/ZTArqMarca.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string pasta = argv[1];
    const char sinal[] = "iniciado\n";
    if (::write(1, sinal, sizeof sinal - 1) != static_cast<ssize_t>(sizeof sinal - 1)) return 2;
    int r = 0;
    CZTArqMarca marca(&r, pasta.c_str(), 4);
    if (r != 0) return 4;
    if (AtualizacaoVersaoPendente(pasta)) return 81;
    uint8_t mestre[2] = {};
    const int fm = ::open((pasta + "JQMESTRE.DAT").c_str(), O_RDONLY);
    if (fm < 0 || ::read(fm, mestre, 2) != 2) return 5;
    ::close(fm);
    if (mestre[0] != 10 || mestre[1] != 0) return 3;
    const int fd = ::open((pasta + argv[2]).c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return 6;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size % 208 != 0) return 7;
    uint8_t cabecalho[208] = {};
    const int32_t coo = 777;
    std::memcpy(cabecalho + 48, &coo, 4);
    const bool ok = ::write(fd, cabecalho, sizeof cabecalho) == static_cast<ssize_t>(sizeof cabecalho);
    ::close(fd);
    return ok ? 0 : 8;
}
