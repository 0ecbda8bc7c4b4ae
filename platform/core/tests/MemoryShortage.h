#pragma once

// Leaves the process no memory: the address space limited to what it holds, and the heap filled
// to its last bytes but `spare` bytes in small blocks. For death tests: nothing of it is undone.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zv::testing {

// Where the blocks that fill the memory go, so that the compiler cannot drop them.
inline void* volatile gLastExhaustingBlock = nullptr;

inline void ExhaustMemory(std::size_t spare = 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    std::size_t bytes = 0;
    if (FILE* status = std::fopen("/proc/self/statm", "r")) {
        unsigned long pages = 0;
        if (std::fscanf(status, "%lu", &pages) == 1) bytes = pages * std::size_t(::sysconf(_SC_PAGESIZE));
        std::fclose(status);
    }
    limit.rlim_cur = bytes + (1u << 20);
    ::setrlimit(RLIMIT_AS, &limit);
    std::vector<void*> kept;
    kept.reserve(spare / 1024 + 1);
    for (std::size_t i = 0; i < spare / 1024; ++i) kept.push_back(std::malloc(1024));
    for (std::size_t size = 1u << 20; size > 0; size /= 2) {
        for (void* got; (got = std::malloc(size)) != nullptr;) gLastExhaustingBlock = got;
    }
    for (void* block : kept) std::free(block);
}

}  // namespace zv::testing
