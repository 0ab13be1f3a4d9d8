// The sanitized runs' leak check outlives a thread whose dynamic TLS block sits 16 bytes past a
// page boundary (scripts/run-sanitized-tests.sh).
//
// GCC 12's sanitizer runtime, reading each thread's dynamic TLS through its __tls_get_addr
// interceptor, takes such a block for an old C library's, whose start and size lie in the 16
// bytes before it. Here those bytes are the allocator's header: at exit the leak check scans the
// range they make and its tracer dies on it ("Tracer caught signal 11"), after a run that did
// all its work. The run's ASAN_OPTIONS turn the interceptor off (intercept_tls_get_addr=0); the
// blocks stay reachable through the thread's own descriptor.
//
// Usage: dynamic_tls_at_exit <module>. Threads reach the module's block one at a time until one
// lands on that offset; that one stays alive while the program ends, so the check meets it.
// Exit status 0: the check passed; 2: no block landed there, so the case was not shown.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kMaxThreads = 4096;
constexpr std::uintptr_t kPage = 4096;
// The size of the old C library's header that the runtime looks for before a block.
constexpr std::uintptr_t kMisreadOffset = 16;

using TBlockOf = void *(*)();

// Starts a thread that reaches its block and, when the block lands on the misread offset, stays
// alive until the process ends. Answers whether it stayed.
bool StartThreadThatMayStay(TBlockOf i_BlockOf)
{
    std::promise<bool> landed;
    std::future<bool> answer = landed.get_future();
    // The thread owns the promise: one that stays may still be inside set_value() when this
    // function has returned.
    std::thread thread([landed = std::move(landed), i_BlockOf]() mutable {
        const auto uBlock = reinterpret_cast<std::uintptr_t>(i_BlockOf());
        const bool bStays = uBlock % kPage == kMisreadOffset;
        landed.set_value(bStays);
        while (bStays)
            ::pause();
    });
    const bool bStays = answer.get();
    if (bStays)
        thread.detach();
    else
        thread.join();
    return bStays;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <module>\n", argv[0]);
        return 3;
    }
    void *const pModule = ::dlopen(argv[1], RTLD_NOW);
    if (!pModule) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 3;
    }
    const auto blockOf = reinterpret_cast<TBlockOf>(::dlsym(pModule, "DynamicTlsBlock"));
    if (!blockOf) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 3;
    }
    for (int i = 0; i < kMaxThreads; ++i) {
        if (StartThreadThatMayStay(blockOf)) {
            std::fprintf(stderr, "thread %d stays with its block on the offset\n", i + 1);
            return 0;
        }
    }
    std::fprintf(stderr, "no block of %d threads landed on the offset\n", kMaxThreads);
    return 2;
}
