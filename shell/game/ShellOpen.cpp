#include "shell/game/ShellOpen.h"

#include <cstring>
#include <string>

#include "platform/core/DesktopOpen.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

namespace zv::shell {

namespace {

// Why the desktop's opener did not open the file, said to the player (UTF-8).
std::string ReasonInWords(const core::DesktopOpenResult& r) {
    using F = core::DesktopOpenFailure;
    switch (r.failure) {
        case F::NothingToOpen:
        case F::FileNotFound: return "ファイルが見つかりません。";
        case F::NoOpener: return "ページを開くプログラム（xdg-open）が見つかりません。";
        case F::OpenerFailed:
            // xdg-open's codes: 2 the file is not there, 3 nothing to show it with.
            if (r.code == 2) return "ファイルが見つかりません。";
            if (r.code == 3) return "ページを表示するブラウザが見つかりませんでした。";
            return "ブラウザでページを開けませんでした（終了コード " + std::to_string(r.code) + "）。";
        case F::OpenerKilled: return "ページを開くプログラムが途中で終了しました。";
        case F::OpenerLost:
        case F::None: break;
    }
    return "ページを開くプログラムから応答がありませんでした。";
}

}  // namespace

ShellOpenResult ShellExecute(ui::Hwnd owner, const char* operation, const std::string& file,
                             const char* parameters, const char* directory, int show) {
    (void)owner;
    (void)parameters;
    (void)directory;
    (void)show;
    if (operation != nullptr && std::strcmp(operation, "open") != 0) {
        return {SE_ERR_UNSUPPORTED, "この操作はできません。"};
    }
    // The game's paths use either separator and any case; the opener needs the real one.
    const std::string path = file.find("://") == std::string::npos ? core::ResolvePath(file) : file;
    if (file.find("://") == std::string::npos && !core::FileExists(path)) {
        return {SE_ERR_FNF, "ファイルが見つかりません。"};
    }
    const core::DesktopOpenResult r = core::DesktopOpen(path);
    if (!r.ok) return {SE_ERR_NOASSOC, ReasonInWords(r)};
    return {42, {}};
}

}  // namespace zv::shell
