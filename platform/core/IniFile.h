#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zv::core {

// Settings files in the private-profile format: "[Section]" lines and "Key=Value" lines.
// Section and key names compare without regard to ASCII case (the bytes of double-byte
// Shift-JIS characters compare exactly); surrounding blanks of names and values are
// ignored, and a value in matching quotes loses them. Values are opaque bytes. When a
// section or key occurs twice, the first occurrence counts. `file` is a game path.
// A read goes through the file once for the section it asks for and keeps that section's keys
// until the file changes (every call compares the file's device, inode, size and times with
// the ones it was read under, and a file changed within the file system's last tick of time is
// read again each time, so a change is seen by the next read); a file of any size costs
// one pass per section (a section too large to keep whole keeps what IniPrefetch and the reads
// asked for, and knows which keys it lacks). All calls of the process are serialised, so they
// are safe from several threads.

// A line longer than 64 KiB is no setting: the reader skips it and logs its number once for
// each version of the file, through `log` when one is set (nullptr: standard error).
void IniSetLog(std::function<void(std::string_view)> log);

// The value as an integer: optional blanks and sign, then decimal digits, or "0x" hex,
// "0o" octal or "0b" binary digits, read up to the first other character (no digit gives
// 0; the value wraps modulo 2^32). A missing file, section or key, or an empty value,
// gives `def`.
int IniGetInt(const std::string& file, std::string_view section, std::string_view key, int def);

// Reads ahead the keys of a section that a reader is going to ask for, so that a section too
// large to keep whole costs one pass for all of them rather than one each. Nothing happens when
// the file cannot be read, and for a section already kept whole.
void IniPrefetch(const std::string& file, std::string_view section,
                 std::span<const std::string_view> keys);

// The value, or `def` when the file, section or key is missing.
std::string IniGetString(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view def);

// Stores key=value. The file is created on the first write (its folder must exist); a new
// section goes at the end, a new key after the last line of its section, and every other
// line stays as it was. The file is replaced atomically; a key that already reads as the value
// leaves the file untouched. Returns false and changes
// nothing when the file cannot be read or written, or when a name is empty or a name or
// the value holds a line break (which would forge other lines), a key holds '=' or starts
// with '[', or a section holds ']'. A line longer than the reader's limit is no setting here
// either: no header, no key, kept as it is. While an IniWriteBatch is open the write is held
// back for its end (true, unless the entry is refused or the file is a folder).
bool IniWriteString(const std::string& file, std::string_view section, std::string_view key,
                    std::string_view value);

// One key=value for the writes of several at once.
struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
};

// Stores every entry as IniWriteString would one after the other (a key given twice keeps its
// last value), in one pass over the file: the file is read for where they go, then copied into
// its replacement with them in place. The memory it takes does not grow with the file. False,
// and nothing changed, when any entry is refused or the file cannot be read or written.
bool IniWriteStrings(const std::string& file, std::span<const IniEntry> entries);

// Holds back the settings written while one exists (any thread may write): the reads see them
// at once, and when the last open batch ends each file gets them in one IniWriteStrings. A write
// that then fails is logged (IniSetLog). So the settings a program stores on its way out, one
// by one, cost one pass over a file of any size rather than one each.
class IniWriteBatch {
  public:
    IniWriteBatch();
    ~IniWriteBatch();
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;
};

// The same on settings text held in memory: the value of a key (nullopt when the section or
// key is missing), the integer reading of a value, and the text with key=value stored (nullopt
// for what IniWriteString refuses).
std::optional<std::string> IniFindValue(std::string_view content, std::string_view section,
                                        std::string_view key);
int IniParseInt(std::string_view value);
std::optional<std::string> IniStoreValue(std::string_view content, std::string_view section,
                                         std::string_view key, std::string_view value);
std::optional<std::string> IniStoreValues(std::string_view content,
                                          std::span<const IniEntry> entries);

}  // namespace zv::core
