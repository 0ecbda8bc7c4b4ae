#pragma once

#include <cstddef>
#include <string>

#include "tools/zvdata/ContentBuild.h"

// Every file the content build writes goes through here: the project's atomic writer replaces
// it whole (a temporary beside it, flushed, synced and renamed, errors checked at the close), so
// a full disk or a kill leaves the last good file, never an empty or half one. The first failure
// is said once, naming the path and the reason, and stops the build's writing.
namespace zv::zvdata {

// Writes the whole file. False, with "cannot write PATH: reason" in the report and the build
// stopped, when it fails; false without a word when an earlier write stopped the build.
bool WriteBuiltFile(const std::string& path, const void* data, std::size_t size,
                    BuildReport& report);

// Makes a folder and the folders above it. False, with "cannot create the folder PATH:
// reason" and the build stopped, when it cannot.
bool MakeBuiltFolder(const std::string& path, BuildReport& report);

// A failure of one of the game's own writers (its message already names path and reason):
// said once, and the build stops.
void StopBuild(const std::string& message, BuildReport& report);

}  // namespace zv::zvdata
