#include "platform/core/OutOfMemory.h"

#include <cxxabi.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <typeinfo>

namespace zv::core {
namespace {

// Set once at start-up, read only by the terminate handler.
char gLine[160];
std::size_t gLineLength = 0;
int gStatus = kExitOutOfMemory;
void (*gReport)() = nullptr;
void* gReserve = nullptr;
std::terminate_handler gPrevious = nullptr;

// Set on a thread while ThrowOutOfMemory allocates its exception, cleared as the throw unwinds.
// The runtime calls std::terminate from inside a throw, with no exception to show, when neither
// the heap nor its emergency pool has room for the exception object; this tells that end from
// every other terminate without an exception.
thread_local bool tThrowingOutOfMemory = false;

bool IsOutOfMemory(std::exception_ptr error) {
    if (!error) return false;
    // Known by its type first: rethrowing allocates, and the memory may be gone.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type != nullptr && (*type == typeid(std::bad_alloc) || *type == typeid(std::bad_array_new_length)))
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void OnTerminate() {
    const std::exception_ptr error = std::current_exception();
    if (IsOutOfMemory(error) || (!error && tThrowingOutOfMemory)) {
        // write(2) needs no memory, unlike stdio.
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, gLine, gLineLength);
        std::free(gReserve);
        gReserve = nullptr;
        if (gReport != nullptr) gReport();
        std::_Exit(gStatus);
    }
    if (gPrevious != nullptr) gPrevious();
    std::abort();
}

// A failed `new` throws its bad_alloc from here rather than from inside the runtime, so that a
// bad_alloc that cannot be allocated is known for what it is.
void OnNewFailure() {
    ThrowOutOfMemory();
}

}  // namespace

void ThrowOutOfMemory() {
    struct ClearWhenThrown {
        ~ClearWhenThrown() { tThrowingOutOfMemory = false; }
    };
    tThrowingOutOfMemory = true;
    const ClearWhenThrown clear;
    throw std::bad_alloc();
}

void OutOfMemoryFound() {
    if (const std::new_handler handler = std::get_new_handler()) handler();
    ThrowOutOfMemory();
}

bool HasRoomFor(std::size_t bytes) {
    // Not touched, so nothing is really used; but it counts against the limits a later
    // allocation would meet.
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    ::munmap(block, bytes);
    return true;
}

void EnsureRoomFor(std::size_t bytes) {
    while (!HasRoomFor(bytes)) {
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) ThrowOutOfMemory();
        handler();
    }
}

void InstallOutOfMemoryExit(const char* programName, int exitStatus, void (*report)()) {
    static const char kTail[] =
        ": out of memory; the program ends. Files it was writing keep their last whole "
        "version.\n";
    std::size_t name = std::strlen(programName);
    if (name > sizeof gLine - sizeof kTail) name = sizeof gLine - sizeof kTail;
    std::memcpy(gLine, programName, name);
    std::memcpy(gLine + name, kTail, sizeof kTail - 1);
    gLineLength = name + sizeof kTail - 1;
    gStatus = exitStatus;
    gReport = report;
    // Room for the report (a message box draws and allocates) once everything else is gone.
    if (report != nullptr && gReserve == nullptr) gReserve = std::malloc(4 << 20);
    std::set_new_handler(&OnNewFailure);
    const std::terminate_handler previous = std::set_terminate(&OnTerminate);
    if (previous != &OnTerminate) gPrevious = previous;
}

}  // namespace zv::core
