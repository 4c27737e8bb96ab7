// The leak scan must survive a thread-local block of a loaded library that
// starts 16 bytes past a page boundary. Allocations of the block's size
// class are made until the next one would start there; the library's block,
// allocated when first touched, then takes that place, and the scan at exit
// runs over it. A
// wrong guess of the block's bounds crashes the scan, and the process ends
// with the sanitizer's fatal error instead of status 0.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tls_block_scan <library>\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto touch = reinterpret_cast<char* (*)()>(dlsym(library, "touchBlock"));
    const size_t size = 24;  // the class the library's block falls in
    std::vector<void*> held;
    held.reserve(100000);
    held.push_back(std::malloc(size));
    for (;;) {
        void* p = std::malloc(size);
        const uintptr_t stride = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(held.back());
        held.push_back(p);
        if ((reinterpret_cast<uintptr_t>(p) + stride) % 4096 == 16) break;
        if (held.size() == 100000) {
            std::fprintf(stderr, "no allocation fell 16 bytes past a page boundary\n");
            return 1;
        }
    }
    const uintptr_t block = reinterpret_cast<uintptr_t>(touch());
    for (void* p : held) std::free(p);
    if (block % 4096 != 16) {
        std::fprintf(stderr, "the block fell elsewhere (%#lx); the case is not shown\n", static_cast<unsigned long>(block));
        return 1;
    }
    return 0;
}
