/*
 * Each helper first checks report.stopped and returns quietly once the build has stopped.
 * StopBuild is the only place that sets that flag, so only the first failure's message is kept.
 */
#include "tools/zvdata/BuildOutput.h"

#include <cerrno>
#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace zv::zvdata {

bool WriteBuiltFile(const std::string& path, const void* data, std::size_t size,
                    BuildReport& report) {
    if (report.stopped) return false;
    if (core::WriteFileAtomically(path, data, size)) return true;
    StopBuild(core::CannotWriteText(path, errno), report);
    return false;
}

bool MakeBuiltFolder(const std::string& path, BuildReport& report) {
    if (report.stopped) return false;
    if (core::DirectoryExists(path)) return true;
    std::error_code ec;
    std::filesystem::create_directories(core::ResolvePath(path), ec);
    // The second check catches a call that reported no error but left no folder at the path; that
    // case gets the "file in the way" message.
    if (!ec && core::DirectoryExists(path)) return true;
    StopBuild("cannot create the folder " + core::ShownPath(path) + ": " +
                  (ec ? ec.message() : std::string("a file of that name is in the way")),
              report);
    return false;
}

void StopBuild(const std::string& message, BuildReport& report) {
    if (report.stopped) return;
    report.stopped = true;
    report.problems.push_back(message);
}

}  // namespace zv::zvdata
