// The leak check the program's runs end with, with a loaded module's thread-local block 16 bytes past a
// page start: where GCC 12's checker would take the block's bounds from a glibc 2.19 header that is not
// there and its tracer crash. Linked with the program's own sanitizer settings. Exit code 0: the check ran
// and found nothing; 2: the block did not land there, so nothing was tested.
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

namespace
{
// AddressSanitizer's allocator: a 24-byte request takes a 48-byte chunk of which the first 16 bytes are its
// header, and a fresh run of chunks is handed out in ascending order.
constexpr std::size_t kRequest = 24;
constexpr uintptr_t kChunk = 48;
constexpr uintptr_t kHeader = 16;
constexpr uintptr_t kPage = 4096;
} // namespace

int main(int argc, char** argv)
{
    void* module = argc > 1 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : nullptr;
    auto touch = module ? reinterpret_cast<void* (*)()>(dlsym(module, "MXTouchThreadLocalBlock")) : nullptr;
    if (!touch)
    {
        std::fprintf(stderr, "no probe module: %s\n", argc > 1 ? dlerror() : "none named");
        return 2;
    }
    std::vector<void*> held;
    held.reserve(kPage);
    for (std::size_t i = 0; i < kPage; ++i)
    {
        held.push_back(std::malloc(kRequest));
        if ((reinterpret_cast<uintptr_t>(held.back()) - kHeader + kChunk) % kPage == 0)
            break;
    }
    const uintptr_t block = reinterpret_cast<uintptr_t>(touch());
    if (block % kPage != kHeader)
    {
        std::fprintf(stderr, "the block landed at %#lx, not 16 bytes past a page start\n",
                     static_cast<unsigned long>(block));
        return 2;
    }
    __lsan_do_leak_check();
    std::printf("leak check ran with the block at %#lx\n", static_cast<unsigned long>(block));
    for (void* pointer : held)
        std::free(pointer);
    dlclose(module);
    return 0;
}
