#pragma once

// The player's result record as the result window was given it to show (the game's tables are
// emptied right after the game's end).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/Window.h"
#include "rules/records/CountryTable25Record.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"

namespace zv::shell::testing {

inline ui::WndProc gResultProc = nullptr;
inline std::vector<std::uint8_t> gResultShown;

inline ui::LResult ResultSpy(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_RESULT_SET_DATA && l != 0) {
        const auto* record = reinterpret_cast<const std::uint8_t*>(l);
        gResultShown.assign(record, record + rules::kCountryTable25RecordSize);
    }
    return ui::CallWindowProc(gResultProc, h, msg, w, l);
}

inline void SpyOnTheResultWindow() {
    const ui::Hwnd result = GetWindowOfKind(WindowKind::ResultWnd);
    ASSERT_TRUE(result);
    gResultShown.clear();
    gResultProc = reinterpret_cast<ui::WndProc>(
        ui::SetWindowLongPtr(result, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&ResultSpy)));
}

}  // namespace zv::shell::testing
