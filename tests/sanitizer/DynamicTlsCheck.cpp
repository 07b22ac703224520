// The sanitizer runtime and a dynamic thread-local block that starts 16 bytes past a page
// boundary. The program steps the allocator's 48-byte chunks (a 32-byte request and its
// 16-byte header) until the next one starts at such an address, then lets glibc allocate the
// library's block there, and keeps a heap pointer only in that block.
//
//   dynamic_tls_check        exit 0: no crash at exit, and the pointer held in the block is
//                            not reported as a leak
//   dynamic_tls_check leak   also loses one allocation of 77 bytes, which must be reported
//   ASAN_OPTIONS=intercept_tls_get_addr=1 dynamic_tls_check
//                            the runtime's own default: the leak check at exit crashes with
//                            "Tracer caught signal 11" (GCC 12's and clang 14's runtimes)
//
// Exit 77 when the allocator did not place the block at that address (another runtime or
// C library): the case is then not exercised.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kRequest = 32;     // the library's thread-local size
constexpr uintptr_t kChunk = 48;    // the request with the allocator's header
constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kOffset = 16;   // where the runtime's guess reads a header that is not there
constexpr int kMaxSteps = 4 * int(kPage / kChunk);

void* stepped[kMaxSteps];

std::string besideThisProgram(const char* name) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return name;
    std::string path(exe, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

int main(int argc, char** argv) {
    void* library = dlopen(besideThisProgram("libtls_block.so").c_str(), RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "cannot load the library: %s\n", dlerror());
        return 2;
    }
    auto tlsSlot = reinterpret_cast<void** (*)()>(dlsym(library, "tlsSlot"));
    if (!tlsSlot) return 2;

    int steps = 0;
    while (steps < kMaxSteps) {
        stepped[steps] = std::malloc(kRequest);
        if (((uintptr_t(stepped[steps++]) + kChunk) & (kPage - 1)) == kOffset) break;
    }
    void** slot = tlsSlot();  // the block is allocated here
    const bool placed = (uintptr_t(slot) & (kPage - 1)) == kOffset;
    std::printf("thread-local block at %p\n", static_cast<void*>(slot));
    slot[0] = std::malloc(100);  // reachable only through the block

    if (argc > 1 && std::strcmp(argv[1], "leak") == 0) {
        void* volatile lost = std::malloc(77);
        lost = nullptr;
        (void)lost;
    }
    for (int i = 0; i < steps; ++i) std::free(stepped[i]);
    if (!placed) {
        std::printf("the block is not 16 bytes past a page boundary: nothing to check here\n");
        return 77;
    }
    return 0;
}
