// The overview window's size step: each step request moves the stored size 0 -> 3 -> 2 -> 1 -> 0;
// the size picks the scale, 0 hides the window, and the frame re-lays its docked windows.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "mapview/GraspMapView.h"
#include "mapview/tests/MapViewFixture.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "shell/Settings.h"
#include "shell/WindowMessages.h"

namespace zv::mapview {
namespace {

class OverviewWindow : public testing::MapWorldFixture {
  protected:
    struct DockingHost : testing::RecordingHost {
        int relaid = 0;
        void RememberDockedWindows() override { ++relaid; }
    } docking;
    void SetUp() override {
        MapWorldFixture::SetUp();
        world.host = &docking;
        auto backend = std::make_unique<ui::HeadlessBackend>(1024, 768);
        wm = std::make_unique<ui::WindowManager>(std::move(backend));
    }
    void TearDown() override {
        wm.reset();
        MapWorldFixture::TearDown();
    }
    std::unique_ptr<ui::WindowManager> wm;
};

TEST_F(OverviewWindow, SizeStepsCycleThroughTheScalesAndHideAtZero) {
    shell::PutLader(0);
    const ui::Hwnd h = CreateNowGraspWindow(ui::Hwnd{}, 10, 10);
    ASSERT_TRUE(h);
    ASSERT_NE(GetGraspMapView(), nullptr);
    struct Step {
        int lader, scale;
        bool shown;
        int cell;  // pixels per hex
        int x, y;  // where hex (5, 3) lies in the picture: odd rows half a cell right, rows
                   // closer than a cell by the overlap (2 pixels, 1 at the smallest scale)
    } const steps[] = {{3, 0, true, 8, 44, 18},
                       {2, 1, true, 6, 33, 12},
                       {1, 2, true, 4, 22, 9},
                       {0, 0, false, 8, 44, 18},
                       {3, 0, true, 8, 44, 18}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.lader);
        const int relaid = docking.relaid;
        EXPECT_EQ(ui::SendMessage(h, WM_GRASP_RESIZE, 0, ui::LParam(std::uint16_t(-2))), 1);
        EXPECT_EQ(shell::GetLader(), s.lader);
        EXPECT_EQ(GetGraspMapView()->GetScale(), s.scale);
        EXPECT_EQ(ui::IsWindowVisible(h), s.shown);
        EXPECT_EQ(docking.relaid, relaid + 1);
        int w = 0, hh = 0;
        GetGraspMapView()->GetSize(w, hh);
        ui::Rect r{};
        ui::GetClientRect(h, &r);
        EXPECT_EQ(r.Width(), w) << "the window takes the picture's size";
        EXPECT_EQ(r.Height(), hh);
        // 64 hexes across at the scale's cell width, odd rows shifted by part of a cell.
        EXPECT_GE(w, 64 * s.cell);
        EXPECT_LE(w, 65 * s.cell);
        int px = 0, py = 0;
        GetGraspMapView()->CellOf(5, 3, px, py);
        EXPECT_EQ(px, s.x);
        EXPECT_EQ(py, s.y);
    }
    // Any other request applies the stored size without stepping it.
    shell::PutLader(2);
    EXPECT_EQ(ui::SendMessage(h, WM_GRASP_RESIZE, 0, 0), 1);
    EXPECT_EQ(shell::GetLader(), 2);
    EXPECT_EQ(GetGraspMapView()->GetScale(), 1);
    EXPECT_TRUE(ui::IsWindowVisible(h));
    shell::PutLader(7);  // out of range in the file: taken as the last size
    EXPECT_EQ(ui::SendMessage(h, WM_GRASP_RESIZE, 0, ui::LParam(std::uint16_t(-2))), 1);
    EXPECT_EQ(shell::GetLader(), 2);
    ui::DestroyWindow(h);
}

// The overview is composed again at every game minute: by day and by night, under fog, from the
// sheets it keeps, the same picture and no file read.
TEST_F(OverviewWindow, ComposingAgainReadsNoPictureFile) {
    TurnOnFog();
    shell::PutLader(3);
    const ui::Hwnd h = CreateNowGraspWindow(ui::Hwnd{}, 10, 10);
    ASSERT_TRUE(h);
    rules::ScenarioHeaderCursor header(tables);
    auto compose = [&] {
        std::vector<std::uint64_t> seen;
        for (int daytime : {1, 0}) {
            header.SetDaytime(static_cast<std::uint8_t>(daytime));
            EXPECT_EQ(ui::SendMessage(h, WM_GRASP_REBUILD, 0, 0), 1);
            seen.push_back(testing::PixelHash(*GetGraspMapView()->Picture()));
        }
        return seen;
    };
    const std::vector<std::uint64_t> first = compose();
    EXPECT_NE(first[0], first[1]) << "day and night look alike";
    fw::DibReadLog reads;
    for (int minute = 0; minute < 3; ++minute) EXPECT_EQ(compose(), first);
    EXPECT_TRUE(reads.Names().empty()) << reads.Text();
    ui::DestroyWindow(h);
}

}  // namespace
}  // namespace zv::mapview
