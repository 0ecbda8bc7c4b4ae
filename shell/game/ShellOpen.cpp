#include "shell/game/ShellOpen.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/DesktopOpen.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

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

// How often a running opener is looked at.
constexpr std::uint32_t kVerdictPollMs = 100;

// An opener that was started and whose verdict is still to be read.
struct Watch {
    ui::Hwnd owner;
    core::DesktopOpening opening;
    ShellOpenFailed onFailure;
    std::optional<core::DesktopOpenResult> verdict;
};

// The timer that looks at the openers started for a window; it goes with the window.
constexpr uintptr_t kVerdictTimer = 0x5E0F;

// Kept for the program's life (not destroyed at exit, when no window layer is left to tell).
std::vector<Watch>& AllWatches() {
    static auto* watches = new std::vector<Watch>;
    return *watches;
}

void PollWatches(ui::Hwnd timerWindow, uint32_t, uintptr_t, uint32_t) {
    std::vector<Watch>& list = AllWatches();
    for (Watch& watch : list) {
        if (!watch.verdict) watch.verdict = watch.opening.Verdict();
    }
    // A box in the middle of a menu would fight it for the mouse: the verdict waits for its end.
    if (ui::IsMenuActive()) return;
    std::vector<Watch> told;
    bool waiting = false;
    for (auto it = list.begin(); it != list.end();) {
        if (it->verdict || !ui::IsWindow(it->owner)) {
            told.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            waiting = waiting || it->owner == timerWindow;
            ++it;
        }
    }
    if (!waiting) ui::KillTimer(timerWindow, kVerdictTimer);
    // Told after the list is settled: a box's own loop runs this timer again meanwhile.
    for (Watch& watch : told) {
        if (watch.verdict && !watch.verdict->ok && watch.onFailure && ui::IsWindow(watch.owner))
            watch.onFailure({SE_ERR_NOASSOC, ReasonInWords(*watch.verdict)});
    }
}

void AddWatch(Watch watch) {
    const ui::Hwnd owner = watch.owner;
    AllWatches().push_back(std::move(watch));
    // Again for each opening: it only restarts the window's timer.
    ui::SetTimer(owner, kVerdictTimer, kVerdictPollMs, PollWatches);
}

}  // namespace

ShellOpenResult ShellExecute(ui::Hwnd owner, const char* operation, const std::string& file,
                             const char* parameters, const char* directory, int show,
                             ShellOpenFailed onLateFailure) {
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
    core::DesktopOpening opening;
    if (const auto failed = opening.Start(path)) return {SE_ERR_NOASSOC, ReasonInWords(*failed)};
    AddWatch({owner, std::move(opening), std::move(onLateFailure), std::nullopt});
    return {42, {}};
}

}  // namespace zv::shell
