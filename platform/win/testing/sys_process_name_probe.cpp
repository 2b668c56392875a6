// A process with a name longer than the kernel keeps: it waits until its
// standard input closes, so a test can look for it in the process list.
#include <unistd.h>

int main() {
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return 0;
}
