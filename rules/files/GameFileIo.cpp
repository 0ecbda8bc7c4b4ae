/*
 * Reads the first bytes of a file into memory through the file object, writes a whole file image
 * in one replacing step, and joins game paths. Each of these returns a FileStatus. RefusalWords
 * and ReportRefusal turn a FileStatus into what a player reads, and ReportRefusal also logs the
 * detail to stderr.
 */
#include "rules/files/GameFileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/FileObject.h"
#include "platform/core/Ascii.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace zv::rules {

namespace {

// Reads at most `limit` bytes from the start of the file.
FileStatus ReadUpTo(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out) {
    fw::FileObject file;
    if (!file.Open(path, fw::kFileModeReadExisting)) {
        return FileStatus::Refusal("ファイルを開けません", "cannot open " + core::ShownPath(path));
    }
    // The buffer is sized to the limit first and shrunk to what was read, so a shorter file yields
    // fewer bytes. A limit of 0 reads nothing and succeeds with an empty result.
    std::vector<std::uint8_t> data(limit);
    std::size_t filled = 0;
    // Read may return fewer bytes than asked, so this loops until the buffer is full or Read
    // returns 0 at end of file.
    while (filled < data.size()) {
        const int got = file.Read(data.data() + filled, data.size() - filled);
        if (got < 0) {
            file.Close();
            return FileStatus::Refusal("ファイルを読み込めません", "cannot read " + core::ShownPath(path));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    file.Close();
    data.resize(filled);
    // `out` changes only on success; every failure leaves it as it was.
    out = std::move(data);
    return FileStatus::Success();
}

}  // namespace

std::string RefusalWords(const FileStatus& status) {
    if (status.ok) return {};
    // A success has no words; a failure without words of its own gets the generic ones.
    return status.words.empty() ? std::string("扱えないデータがあります") : status.words;
}

std::string ReportRefusal(const FileStatus& status) {
    if (!status.ok && !status.error.empty())
        std::fprintf(stderr, "zv6: %s\n", core::EscapeControls(status.error).c_str());
    return RefusalWords(status);
}

FileStatus ReadFileHead(const std::string& path, std::size_t maxSize,
                        std::vector<std::uint8_t>& out) {
    return ReadUpTo(path, maxSize, out);
}

FileStatus WriteGameFile(const std::string& path, const std::vector<std::uint8_t>& image) {
    if (!core::WriteFileAtomically(path, image.data(), image.size())) {
        // errno is taken at once, before building the message strings can overwrite it.
        const int error = errno;
        // The file as the system names it: the player chose it, and may free it or its disk.
        std::string words = core::ShownPath(path) + "に書き込めません";
        if (error == ENOSPC) words += "（ディスクの空きが足りません）";
        if (error == EACCES || error == EPERM || error == EROFS) words += "（書き込みが許されていません）";
        return FileStatus::Refusal(words, core::CannotWriteText(path, error));
    }
    return FileStatus::Success();
}

std::string GamePath(const std::string& programDir, const char* subFolder,
                     const std::string& name) {
    std::string path = programDir;
    // For example, "C:\Z", "MAP" and "a.map" give "C:\Z\MAP\a.map".
    path += '\\';
    path += subFolder;
    path += '\\';
    path += name;
    return path;
}

}  // namespace zv::rules
