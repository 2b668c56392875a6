#include "suite/quelmo/Quelmo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/win/ZtRoot.h"

// One write per text (O_APPEND), so the texts of several processes never interleave.
extern "C" void Quelmo_Rastro(const char* texto) {
    if (!texto) return;
    const std::string pasta = ZtPath("log/");
    ::mkdir(pasta.c_str(), 0700);
    const int fd = ::open((pasta + "quelmo.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string linha(texto);
    [[maybe_unused]] const ssize_t escritos = ::write(fd, linha.data(), linha.size());
    ::close(fd);
}
