#pragma once

// The two troop display windows: six member panels over a page area, one page per kind of
// information. DispOrganizeInfoWindow shows the troop being composed in the organisation dialog
// (the scratch troop of the working force); DispTroopInfoWindow a troop of the game (the cached
// copy of the troop information dialog). Both are child 14012 of their dialog's page tab.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Dib.h"
#include "platform/ui/WindowTypes.h"

namespace zv::organize {

inline constexpr const char* kOrganizeDisplayClass = "DispOrganizeInfoWindow";
inline constexpr const char* kTroopDisplayClass = "DispTroopInfoWindow";

// Child controls.
constexpr int kIdPackButtons = 14100;  // + slot 0-5
constexpr int kIdSliders = 14106;      // + 0-3
constexpr int kIdFormationList = 14110;
constexpr int kIdModeList = 14111;
constexpr int kIdCombos = 14112;  // + 4 * slot + j
constexpr int kIdLandButtons = 14136;
constexpr int kIdMapView = 14137;
constexpr int kIdChat = 14138;
constexpr int kIdPageBack = 14148;
constexpr int kIdPageNext = 14149;

constexpr int kPageCount = 11;
constexpr int kDeploymentPage = 10;

// Layout, in window pixels.
struct PanelOrigin {
    int x, y;
};
inline constexpr PanelOrigin kPanelOrigins[6] = {{1, 1},   {157, 1},   {313, 1},
                                                 {1, 129}, {157, 129}, {313, 129}};
constexpr int kPanelWidth = 152;
constexpr int kPanelHeight = 124;
constexpr int kPageX = 1;
constexpr int kPageY = 261;
// The height of the page tabs of the organisation and troop information dialogs: their display
// area holds the troop window, whose lowest controls (the formation and mode lists of 行動, the
// deployment page's chat) reach 367 pixels down.
constexpr int kInfoTabsHeight = 394;
constexpr int kPageWidth = 464;
constexpr int kPageHeight = 104;

struct OrganizeWorld;

int RegisterTroopDisplayClasses();
// The windows of `world`: each shows its troop of that world only.
ui::Hwnd CreateDispOrganizeInfoWindow(OrganizeWorld& world, ui::Hwnd parent, int id, int x, int y,
                                      int width, int height);
ui::Hwnd CreateDispTroopInfoWindow(OrganizeWorld& world, ui::Hwnd parent, int id, int x, int y,
                                   int width, int height);

// The troop the troop information window shows (a troop of table 9), its page and the viewer's
// country (above 3: a spectator): OrganizeWorld::troopInfoTarget.
struct TroopInfoTarget {
    int troop = -1;
    int page = 0;
    int country = 0;
};
// The troop information dialog sets them before its refresh (a fresh copy of the troop).
void SetTroopInfoTarget(OrganizeWorld& world, int troop, int page, int playerCountry);
// Another page of the same troop: the cached copy and its edits stay.
void SetTroopInfoPage(OrganizeWorld& world, int page);

// The open organisation window's transform flag (the 変形 command sets it to 0).
void SetOrganizeTransformFlag(OrganizeWorld& world, int value);

// The state of the installed world's live window of a class (the last one made), for tests; an
// empty view when none is open.
struct TroopDisplayView {
    fw::Dib* picture = nullptr;
    int selectedSlot = -1;
    int carriedPage = -1;
    int carriedPageCount = 1;
    int dragSourceSlot = -1;
};
TroopDisplayView GetTroopDisplayView(bool organizeWindow);

// The member panel under (x, y) (window pixels); -1 none.
int HitTestMemberPanel(int x, int y);

// What the page painters draw, for tests: each text with its place, colour and height, and each
// bar with its start, length, height and source row of bar_gun.bmp. Null stops recording.
struct PageText {
    int x, y;
    std::string text;  // Shift-JIS
    std::uint32_t color;
    int height;
};
struct PageBar {
    int x, y, length, height, sourceRow;
};
struct PageRecording {
    std::vector<PageText> texts;
    std::vector<PageBar> bars;
    std::vector<std::pair<int, int>> icons;  // (x, y) of gun-strip and load-class icons
    std::vector<PageText> labels;            // the words drawn over a page's picture
};
// Into the installed world (OrganizeWorld::pageRecording).
void SetPageRecording(PageRecording* recording);

}  // namespace zv::organize
