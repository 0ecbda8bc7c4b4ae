#pragma once

#include <cstddef>

namespace zv::core {

// The exit status of a program that ran out of memory (ENOMEM's number), unless the program
// chose another one when it installed the handler.
inline constexpr int kExitOutOfMemory = 12;

// Makes running out of memory end the program with a clear line on standard error
// ("NAME: out of memory; the program ends. Files it was writing keep their last whole
// version.") and `exitStatus`, instead of the runtime's abort and core dump. It covers a
// std::bad_alloc that no code catches, on any thread (code that catches bad_alloc to refuse
// one oversized request still does so), and a failed `new` whose std::bad_alloc cannot itself
// be allocated (it installs a new-handler that throws through ThrowOutOfMemory). `report`,
// when given, runs after the line, with a reserve of memory released for it, and may end the
// program itself.
void InstallOutOfMemoryExit(const char* programName, int exitStatus = kExitOutOfMemory,
                            void (*report)() = nullptr);

// Throws std::bad_alloc for a shortage found outside `new` (a system call that says ENOMEM).
// When there is no memory left even for the exception object, the runtime ends the program
// without one; the handler of InstallOutOfMemoryExit knows it from this throw and ends the
// program as running out of memory does.
[[noreturn]] void ThrowOutOfMemory();

// A shortage found outside `new` takes the path of a failed `new`: the new-handler when one is
// set (once; whatever it freed is not asked for again), then ThrowOutOfMemory.
[[noreturn]] void OutOfMemoryFound();

// True when `bytes` of fresh memory can still be mapped (neither the address-space limit nor the
// system's commit limit refuses them); the mapping goes again at once.
bool HasRoomFor(std::size_t bytes);

// For a library that ends the process when an allocation of its own fails (GLib aborts, others
// crash on the null pointer): called before it, makes sure that `bytes` can still be had, and
// otherwise takes the path of a failed `new` (the new-handler, which may free memory and return,
// as long as one is set; then std::bad_alloc).
void EnsureRoomFor(std::size_t bytes);

}  // namespace zv::core
