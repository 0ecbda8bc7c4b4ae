#pragma once

namespace zv::core {

// An ASCII letter folded to lower case; every other byte (those of Shift-JIS and UTF-8
// characters among them) as it is.
inline char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace zv::core
