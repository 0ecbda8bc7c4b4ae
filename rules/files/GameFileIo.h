#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole-file reading and writing for the game's corps, map, snapshot and save files. A reader
// takes the whole file into memory and checks it before any table changes; a writer builds the
// whole image and replaces the file in one step, so a failure never leaves half a file.
namespace zv::rules {

// Result of a file operation: ok, or a message saying what went wrong. `error` is the detail
// for logs and the tools (English, naming the file and the field); `words` what a player reads
// (UTF-8, Japanese, no full stop), where the failure has words of its own.
struct FileStatus {
    bool ok = false;
    std::string error;
    std::string words;

    static FileStatus Success() { return {true, {}, {}}; }
    static FileStatus Failure(std::string message) { return {false, std::move(message), {}}; }
    static FileStatus Refusal(std::string playerWords, std::string message) {
        return {false, std::move(message), std::move(playerWords)};
    }
    explicit operator bool() const { return ok; }
};

// Why a file was refused, in a player's words: the failure's own, else the words the corps
// lists use for data they cannot take.
std::string RefusalWords(const FileStatus& status);

// The player's words of a refusal; the detail goes to the standard error stream (its control
// bytes escaped), where whoever looks into a refused file finds it.
std::string ReportRefusal(const FileStatus& status);

// Reads the first `maxSize` bytes of the file at a game path (any case, backslashes allowed)
// through the file object, fewer when it is shorter; what lies past them is never read.
// Fails when it cannot be opened or read.
FileStatus ReadFileHead(const std::string& path, std::size_t maxSize,
                        std::vector<std::uint8_t>& out);

// Replaces the file at a game path with `image`.
FileStatus WriteGameFile(const std::string& path, const std::vector<std::uint8_t>& image);

// Folder + name joined the way the game builds its paths: programDir + "\SUB\" + name.
std::string GamePath(const std::string& programDir, const char* subFolder, const std::string& name);

}  // namespace zv::rules
