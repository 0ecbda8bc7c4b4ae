// 再描画 (Ctrl+F5) rebuilds both maps: the map window is told to rebuild with the command's
// parameters, and the overview map, when there is one, to compose its picture again.

#include <utility>
#include <vector>

#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "shell/FrameCommands.h"
#include "shell/WindowMessages.h"
#include "shell/WindowRegistry.h"
#include "shell/editor/MapEditorDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/tests/ProgramFixture.h"

namespace zv::shell {
namespace {

using RedrawSeen = std::vector<std::pair<ui::Hwnd, uint32_t>>;

// A stand-in window that notes the rebuild messages it gets in the list its user data names.
ui::LResult RedrawSpyProc(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    auto* seen = reinterpret_cast<RedrawSeen*>(ui::GetWindowLongPtr(h, ui::GWLP_USERDATA));
    if (seen && (msg == zv::WM_MAP_REBUILD || msg == zv::WM_GRASP_REBUILD)) seen->emplace_back(h, msg);
    return ui::DefWindowProc(h, msg, w, l);
}

TEST(RedrawCommand, RebuildsTheMapAndTheOverview) {
    testing::ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        ASSERT_EQ(OpenMapDocument(frame, 1), 1);
        ui::WindowClass wc;
        wc.name = "RedrawCommandSpy";
        wc.proc = RedrawSpyProc;
        ui::RegisterClass(wc);
        const auto spy = [&] {
            return ui::CreateWindowEx(0, "RedrawCommandSpy", "", ui::WS_CHILD, 0, 0, 10, 10, frame, 0, nullptr,
                                      nullptr);
        };
        const ui::Hwnd realMap = GetWindowOfKind(WindowKind::MapWnd);
        const ui::Hwnd realGrasp = GetWindowOfKind(WindowKind::NowGraspWnd);
        RedrawSeen seen;
        const ui::Hwnd map = spy(), grasp = spy();
        for (ui::Hwnd h : {map, grasp}) ui::SetWindowLongPtr(h, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(&seen));
        SetWindowOfKind(WindowKind::MapWnd, map);
        SetWindowOfKind(WindowKind::NowGraspWnd, grasp);
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdRedraw, 0);
        EXPECT_EQ(seen, (RedrawSeen{{map, zv::WM_MAP_REBUILD}, {grasp, zv::WM_GRASP_REBUILD}}));
        // Without an overview only the map window hears of it.
        seen.clear();
        SetWindowOfKind(WindowKind::NowGraspWnd, {});
        ui::SendMessage(frame, ui::WM_COMMAND, kCmdRedraw, 0);
        EXPECT_EQ(seen, (RedrawSeen{{map, zv::WM_MAP_REBUILD}}));
        SetWindowOfKind(WindowKind::MapWnd, realMap);
        SetWindowOfKind(WindowKind::NowGraspWnd, realGrasp);
        ui::DestroyWindow(map);
        ui::DestroyWindow(grasp);
        ui::PostMessage(frame, WM_EXIT_GAME, 0, 0);
    });
}

}  // namespace
}  // namespace zv::shell
