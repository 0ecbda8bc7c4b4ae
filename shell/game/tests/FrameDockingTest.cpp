// The docked windows of a game lie side by side below the tool strip, in the order table group,
// panel column, map; the overview sits in the map's bottom-right corner. The view menu's
// commands show and hide them, and the rest moves up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ProcessState.h"
#include "shell/WindowMessages.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "rules/records/Bytes.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "shell/Settings.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameWindow.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/SimulationClock.h"
#include "shell/game/tests/DefaultGame.h"
#include "shell/game/tests/ProgramFixture.h"
#include "simulation/ClockStepWorld.h"
#include "simulation/Simulation.h"

namespace zv::shell {
namespace {

using testing::ProgramRun;
using testing::RectInClient;
using G = rules::GameSettingsRecord;

void StartGame(ui::Hwnd frame) {
    testing::StartDefaultGame(frame);
    SuspendClock();
}

using testing::Shown;

TEST(FrameDocking, TheDockedWindowsLieSideBySideInTheirOrder) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartGame(frame);
        run.Pump();
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        const ui::Hwnd table = GetWindowOfKind(WindowKind::TableGroopWnd);
        const ui::Hwnd panels = GetWindowOfKind(WindowKind::PanelManeger);
        ASSERT_TRUE(map);
        ASSERT_TRUE(table);
        ASSERT_TRUE(panels);
        ASSERT_EQ(ui::GetParent(map), frame) << "the game's map is docked";
        ui::Rect client{};
        ui::GetClientRect(frame, &client);
        const int panelWidth = RectInClient(panels, frame).Width();
        ASSERT_GT(panelWidth, 0);
        struct Case {
            bool table, panels;
            int mapX;
        } const cases[] = {
            {true, false, 202},
            {false, false, 0},
            {false, true, panelWidth},
            {true, true, 202 + panelWidth},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "table " << c.table << " panels " << c.panels);
            if (Shown(WindowKind::TableGroopWnd) != c.table) ui::SendMessage(frame, ui::WM_COMMAND, 40056, 0);
            if (Shown(WindowKind::PanelManeger) != c.panels) ui::SendMessage(frame, ui::WM_COMMAND, 40095, 0);
            run.Pump();
            EXPECT_EQ(Shown(WindowKind::TableGroopWnd), c.table);
            EXPECT_EQ(Shown(WindowKind::PanelManeger), c.panels);
            EXPECT_EQ(RectInClient(map, frame), (ui::Rect{c.mapX, 22, client.right, client.bottom}));
            if (c.table) {
                EXPECT_EQ(RectInClient(table, frame), (ui::Rect{0, 22, 202, client.bottom}));
            }
            if (c.panels) {
                const int x = c.table ? 202 : 0;
                // The column is as tall as the whole client area, not reduced by the strip.
                EXPECT_EQ(RectInClient(panels, frame), (ui::Rect{x, 22, x + panelWidth, 22 + client.bottom}));
            }
        }
        // The overview (at its largest size) keeps its size in the map's bottom-right corner,
        // also after the map moved.
        PutLader(0);
        const ui::Hwnd grasp = GetWindowOfKind(WindowKind::NowGraspWnd);
        EXPECT_TRUE(grasp);
        if (grasp) ui::SendMessage(grasp, zv::WM_GRASP_RESIZE, 0, ui::LParam(std::uint16_t(-2)));
        run.Pump();
        EXPECT_TRUE(Shown(WindowKind::NowGraspWnd));
        for (int k = 0; k < 2 && grasp && Shown(WindowKind::NowGraspWnd); ++k) {
            ui::SendMessage(frame, ui::WM_COMMAND, 40056, 0);
            run.Pump();
            ui::Rect mapClient{};
            ui::GetClientRect(map, &mapClient);
            const ui::Rect g = RectInClient(grasp, map);
            EXPECT_EQ(g.right, mapClient.right);
            EXPECT_EQ(g.bottom, mapClient.bottom);
            EXPECT_GT(g.Width(), 64 * 8);
        }
        // A running game ends through the journal: the clock delivers the exit.
        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

// The game fills the frame at any size: the map runs from the panel column to the client area's
// right and bottom edges. The column shows every panel the settings show, stacked from the top
// with the speed panel below them, whatever the frame's height: in a short frame its lower
// panels reach below the client area, none is left out.
TEST(FrameDocking, TheGameFillsTheFrameAtEverySize) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        StartGame(frame);
        run.Pump();
        const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
        const ui::Hwnd panels = GetWindowOfKind(WindowKind::PanelManeger);
        const ui::Hwnd speed = GetWindowOfKind(WindowKind::SpeedWnd);
        ASSERT_TRUE(map && panels && speed);
        ASSERT_TRUE(Shown(WindowKind::PanelManeger));
        // The column's panels top down, with their heights.
        const WindowKind kinds[] = {WindowKind::HqWnd, WindowKind::UnitSinpleInfo, WindowKind::CommandWnd,
                                    WindowKind::TerrainInfo, WindowKind::PauseWnd, WindowKind::MessageWnd};
        const int kindHeights[] = {160, 232, 80, 36, 20, 62};
        struct Size {
            int w, h;
        } const sizes[] = {{1920, 1080}, {1024, 768}, {700, 500}, {640, 400}, {640, 300}, {1280, 1024}};
        // The default column, and every panel with the HQ miniature on top.
        for (const int mask : {62, 127}) {
            PutPaneConf(mask);
            ui::SendMessage(panels, zv::WM_LAYOUT_PANELS, 0, 0);
            for (const Size& size : sizes) {
                SCOPED_TRACE(::testing::Message() << "PaneConf " << mask << ", " << size.w << " x " << size.h);
                run.screen->Resize(size.w, size.h);
                run.Pump();
                ui::Rect client{};
                ui::GetClientRect(frame, &client);
                const ui::Rect column0 = RectInClient(panels, frame);
                EXPECT_EQ(RectInClient(map, frame), (ui::Rect{column0.right, 22, client.right, client.bottom}))
                    << "the map fills the rest of the frame";
                // The map's own picture covers its client area: no part of it is left unpainted.
                ui::Rect mapClient{};
                ui::GetClientRect(map, &mapClient);
                std::int32_t view[4] = {};
                ui::SendMessage(map, zv::WM_MAP_QUERY_VIEW, 0, reinterpret_cast<ui::LParam>(view));
                EXPECT_EQ(view[2], std::min(64, mapClient.Width() / 32)) << "whole hexes across";
                EXPECT_EQ(view[3], std::min(64, mapClient.Height() / 24)) << "whole rows down";

                int y = 22;
                for (int i = 0; i < 6; ++i) {
                    const bool on = (mask & (1 << i)) != 0;
                    EXPECT_EQ(Shown(kinds[i]), on) << "panel " << i;
                    if (!on) continue;
                    EXPECT_EQ(RectInClient(GetWindowOfKind(kinds[i]), frame).top, y) << "panel " << i;
                    y += kindHeights[i];
                }
                EXPECT_TRUE(Shown(WindowKind::SpeedWnd));
                EXPECT_EQ(RectInClient(speed, frame).top, y) << "right below the last panel";
            }
        }
        ResumeClock();
        run.MenuKeys('F', 'Q');
        run.Key(ui::VK_RETURN);
    });
}

}  // namespace
}  // namespace zv::shell
