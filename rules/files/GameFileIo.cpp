#include "rules/files/GameFileIo.h"

#include <cerrno>
#include <cstring>

#include "framework/FileObject.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace zv::rules {

namespace {

// Reads at most `limit` bytes from the start of the file.
FileStatus ReadUpTo(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out) {
    fw::FileObject file;
    if (!file.Open(path, fw::kFileModeReadExisting)) {
        return FileStatus::Failure("cannot open " + core::ShownPath(path));
    }
    std::vector<std::uint8_t> data(limit);
    std::size_t filled = 0;
    while (filled < data.size()) {
        const int got = file.Read(data.data() + filled, data.size() - filled);
        if (got < 0) {
            file.Close();
            return FileStatus::Failure("cannot read " + core::ShownPath(path));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    file.Close();
    data.resize(filled);
    out = std::move(data);
    return FileStatus::Success();
}

}  // namespace

FileStatus ReadFileHead(const std::string& path, std::size_t maxSize,
                        std::vector<std::uint8_t>& out) {
    return ReadUpTo(path, maxSize, out);
}

FileStatus WriteGameFile(const std::string& path, const std::vector<std::uint8_t>& image) {
    if (!core::WriteFileAtomically(path, image.data(), image.size())) {
        return FileStatus::Failure(core::CannotWriteText(path, errno));
    }
    return FileStatus::Success();
}

std::string GamePath(const std::string& programDir, const char* subFolder,
                     const std::string& name) {
    std::string path = programDir;
    path += '\\';
    path += subFolder;
    path += '\\';
    path += name;
    return path;
}

}  // namespace zv::rules
