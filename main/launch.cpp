// The program users start: it starts the engine beside it with its heap on transparent huge pages. glibc
// reads that choice only when a process starts, so the engine cannot make it itself. The software GL
// driver zero-fills every render target in the heap, and on 4 KiB pages each first touch of the data and
// the targets is a fault of its own: the largest part of start-up there.
#include "MXLaunchEnvironment.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int, char** argv)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
    {
        std::fprintf(stderr, "kelvaran: cannot find its own folder: %s\n", std::strerror(errno));
        return 127;
    }
    std::string engine(self, static_cast<std::size_t>(length));
    engine = engine.substr(0, engine.rfind('/') + 1) + "kelvaran_engine";

    const std::string tunables = MXTunablesWithHugePageHeap(std::getenv("GLIBC_TUNABLES"));
    setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    // Same process, arguments and signal dispositions: to its caller the engine is this program.
    execv(engine.c_str(), argv);
    std::fprintf(stderr, "kelvaran: cannot start %s: %s\n", engine.c_str(), std::strerror(errno));
    return 127;
}
