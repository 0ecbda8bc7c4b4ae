#pragma once

// The game map window beside the panel column with its command window, wired as the frame wires
// them, and the mouse on both: select a troop, press a button, click a hex.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapview/MapViewContext.h"
#include "mapview/MapViewWindows.h"
#include "mapview/MapWorld.h"
#include "panels/CommandWindow.h"
#include "panels/tests/PanelsFixture.h"
#include "rules/search/RouteSearch.h"
#include "shell/WindowMessages.h"

namespace zv::panels::testing {

// The map windows reach the command window through their host. The fire chooser answers as the
// real one does when one kind is offered (no dialog), or with `fireAnswer`; the follow and
// boarding boxes answer `askAnswer`.
class CommandMapHost : public mapview::MapViewHost {
  public:
    std::vector<std::uint16_t> fireOffers;
    std::uint16_t fireAnswer = 0;
    std::vector<std::string> asked;
    bool askAnswer = true;
    int GetSelectedCommandCode() override { return panels::GetSelectedCommandCode(); }
    void UpdateCommandButtons(std::uint16_t mask, int code) override {
        panels::UpdateCommandButtons(mask, code);
    }
    std::uint16_t GetLaunchTroop() override { return panels::GetLaunchTroop(); }
    std::uint16_t GetSeparationChoice() override { return panels::GetSeparationChoice(); }
    std::uint16_t SelectSeparableWeapon(ui::Hwnd, std::uint16_t, int mode,
                                        std::uint16_t options) override {
        fireOffers.push_back(options);
        if (mode != 1) return 0;
        if (fireAnswer != 0) return fireAnswer;
        return std::popcount(unsigned(options & 0xFF)) == 1 ? options & 0xFF : 0;
    }
    bool Ask(ui::Hwnd, const std::string& text, bool) override {
        asked.push_back(text);
        return askAnswer;
    }
};

class CommandMapTest : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        OpenMapAndCommandWindow();
    }
    void TearDown() override {
        PanelsTest::TearDown();
        services->map = nullptr;
    }
    // The map window over the game's tables and the panel column beside it.
    void OpenMapAndCommandWindow() {
        searches = std::make_unique<rules::RouteSearchSet>(game.Tables());
        mapWorld.tables = &game.Tables();
        mapWorld.simulation = &game.Sim();
        mapWorld.routeSearches = searches.get();
        mapWorld.host = &mapHost;
        services->map = &mapWorld;
        mapview::GetTroopSelection() = mapview::TroopSelection{};
        map = mapview::CreateRealViewWindow(mdiClient, 0, 0, 820, 746);
        ASSERT_TRUE(map);
        ui::SendMessage(map, zv::WM_MAP_REBUILD, 0, 0);
        manager = CreateColumn();
        command = shell::GetWindowOfKind(shell::WindowKind::CommandWnd);
        ASSERT_TRUE(command);
        UpdateCommandButtons(0, 0);
        Pump();
    }

    ui::Hwnd Button(int row) { return ui::GetDlgItem(command, kFirstCommandButton + row); }
    void ClickButton(int row) {
        ClickAt(command, (row % 5) * 36 + 8 + 18, (row / 5) * 20 + 12 + 10);
    }
    // The centre of a hex on the screen.
    ui::Point HexCentre(int x, int y) {
        mapview::MapViewContext* ctx = mapview::GetMapViewContext(map);
        std::int16_t p[2] = {std::int16_t(x), std::int16_t(y)};
        std::int16_t o[2] = {std::int16_t(ui::LoWord(ctx->GetOrigin())),
                             std::int16_t(ctx->GetOrigin() >> 16)};
        ctx->HexToPixel(p);
        ctx->HexToPixel(o);
        const ui::Point origin = Origin(map);
        return {origin.x + p[0] - o[0] + 16, origin.y + p[1] - o[1] + 16};
    }
    void ClickHex(std::uint16_t hex) {
        const ui::Point c = HexCentre(hex & 0xFF, hex >> 8);
        screen->Click(c.x, c.y);
        Pump();
    }
    std::uint16_t HexOf(std::uint16_t troop) {
        rules::TroopCursor t(game.Tables());
        return t.Select(troop) ? t.GetHexValue() : std::uint16_t(0xFFFF);
    }
    // Selects the troop on the map with the mouse, the map centred on it.
    void SelectOnMap(std::uint16_t troop) {
        const std::uint16_t hex = HexOf(troop);
        ui::SendMessage(map, zv::WM_MAP_CENTER, (hex & 0xFF) | ((hex >> 8) << 16), 0);
        Pump();
        ClickHex(hex);
        ASSERT_EQ(mapview::GetSingleSelectedTroop(), troop);
    }

    std::unique_ptr<rules::RouteSearchSet> searches;
    mapview::MapWorld mapWorld;
    CommandMapHost mapHost;
    ui::Hwnd map{}, manager{}, command{};
};

}  // namespace zv::panels::testing
