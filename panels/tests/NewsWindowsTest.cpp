// The news and result windows over the news of a recorded game of the default map: the rows and
// records they keep, table 26 filled from the news window, the end of the game shown in the
// result window, a fight replayed from its row and the end button driven with the mouse.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panels/NewsText.h"
#include "panels/NewsWindows.h"
#include "panels/PanelWindows.h"
#include "panels/tests/PanelsFixture.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/TextFields.h"
#include "platform/core/Sjis.h"
#include "platform/ui/TextFitCheck.h"
#include "platform/ui/controls/CommonControls.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/files/GameFileLayout.h"

namespace zv::panels {
namespace {

using K = shell::WindowKind;
using rules::NewsRecord;
using testing::gFrameCommands;

// Stands in for the fight manager: what the result window asks of it.
std::vector<std::pair<uint32_t, ui::LParam>> gFightCalls;
ui::LResult FightStandIn(ui::Hwnd h, uint32_t msg, ui::WParam w, ui::LParam l) {
    if (msg == WM_FIGHT_RAISE || msg == WM_FIGHT_DATA || msg == WM_FIGHT_LOWER)
        gFightCalls.emplace_back(msg, l);
    return ui::DefWindowProc(h, msg, w, l);
}

class NewsWindowsTest : public testing::PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        news = CreateNewsWindow(mdiClient);
        ASSERT_TRUE(news);
        result = CreateResultWindow(frame);
        ASSERT_TRUE(result);
        gFightCalls.clear();
    }

    int Rows(ui::Hwnd window, int id) {
        return int(ui::SendMessage(ui::GetDlgItem(window, id), ui::LVM_GETITEMCOUNT, 0, 0));
    }
    std::string Cell(ui::Hwnd window, int id, int row, int column) {
        char text[256] = {};
        ui::LvItem q;
        q.iSubItem = column;
        q.pszText = text;
        q.cchTextMax = sizeof text;
        ui::SendMessage(ui::GetDlgItem(window, id), ui::LVM_GETITEMTEXTA, ui::WParam(row),
                        reinterpret_cast<ui::LParam>(&q));
        return core::SjisToUtf8(text);
    }

    // Steps the default map's game (every country played by the computer, the player watching
    // country 0) and hands each news to the news window and its sentence to the message panel,
    // as the frame does, until enough attacks were reported or the game ended.
    void PlayRecordedGame(int maxSteps, int wantedFights) {
        const ui::Hwnd manager = CreateColumn();
        game.SetNewsTap([&](const uint8_t* record) {
            ui::SendMessage(news, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(record));
            NewsRecord copy;
            std::memcpy(copy.data(), record, rules::kNewsRecordSize);
            sentences.push_back(FormatNewsSentence(game.Tables(), copy)
                                    ? core::SjisToUtf8(FormatNewsSentence(game.Tables(), copy))
                                    : "<null>");
            ui::SendMessage(manager, WM_PANEL_MESSAGE, 0,
                            reinterpret_cast<ui::LParam>(FormatNewsSentence(game.Tables(), copy)));
        });
        int fights = 0;
        for (int i = 0; i < maxSteps && fights < wantedFights && !game.Outcome().over; ++i) {
            game.Step();
            fights = 0;
            for (const NewsRecord& r : GetNewsWindowRecords())
                fights += r.Kind() == rules::kNewsAttacked || r.Kind() == rules::kNewsWasAttacked;
        }
        game.SetNewsTap(nullptr);
    }

    // Two disbandments alike but for the mark: a real one and one outside the list; the news
    // window shown.
    void AddTwoDisbandments() {
        const uint16_t troop = FindTroop(0);
        for (uint16_t icon : {uint16_t(7), rules::kNewsUnidentified}) {
            NewsRecord r = NewsRecord::Zeroed();
            r.SetKind(rules::kNewsDisbanded);
            r.SetFirstTroop(troop);
            r.SetFirstIcon(icon);
            ui::SendMessage(news, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(&r));
        }
        ui::ShowWindow(news, ui::SW_SHOW);
    }

    struct Icon {
        bool site;
        int index;  // -1: none
    };
    // True when the list shows the icon's cell (a troop mark of "Unt_midl.bmp", a site icon of
    // "hexMidl.bmp") with its top left at (x, y): every opaque pixel of the cell shows.
    bool Shows(ui::Hwnd list, Icon icon, int x, int y) {
        if (!markSheet) markSheet = std::make_unique<fw::Dib>("Unt_midl.bmp");
        if (!siteSheet) siteSheet = std::make_unique<fw::Dib>("hexMidl.bmp");
        fw::Dib& sheet = icon.site ? *siteSheet : *markSheet;
        if (!sheet.HasBits()) return false;
        ui::Point cell{((icon.index / 12) * 6 + 3) * 16, (icon.index % 12) * 16};
        if (icon.site && icon.index < 18) cell = {icon.index * 16, 16};
        else if (icon.site && icon.index < 24) cell = {(icon.index - 18) * 16, 32};
        else if (icon.site) cell = {208 + (icon.index - 24) * 16, 0};
        wm->Flush();
        const ui::Point o = Origin(list);
        int compared = 0;
        for (int dy = 0; dy < 16; ++dy) {
            for (int dx = 0; dx < 16; ++dx) {
                if (*sheet.GetPixelAddress(cell.x + dx, cell.y + dy) == 0) continue;
                ++compared;
                if (screen->PixelAt(o.x + x + dx, o.y + y + dy) !=
                    ScreenColour(sheet, cell.x + dx, cell.y + dy)) {
                    return false;
                }
            }
        }
        return compared > 0;
    }

    ui::Hwnd news{};
    ui::Hwnd result{};
    std::vector<std::string> sentences;
    // Loaded once the fixture has set the program's directory.
    std::unique_ptr<fw::Dib> markSheet, siteSheet;
};

TEST_F(NewsWindowsTest, KeepsTheLastFiveHundredAndStoresThemOldestFirst) {
    std::vector<uint8_t> table(rules::kNewsLogBytes, 0xFF);
    ui::SendMessage(news, WM_NEWS_STORE, 0, reinterpret_cast<ui::LParam>(table.data()));
    EXPECT_EQ(table, std::vector<uint8_t>(rules::kNewsLogBytes, 0xFF)) << "nothing kept, nothing stored";

    const uint16_t troop = FindTroop(0);
    for (int i = 0; i <= kNewsKeptMax; ++i) {
        NewsRecord r = NewsRecord::Zeroed();
        r.SetKind(rules::kNewsDisbanded);
        r.SetCountry(0);
        r.SetFirstTroop(troop);
        r.SetTimeHours(uint16_t(i));
        ui::SendMessage(news, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(&r));
    }
    ASSERT_EQ(Rows(news, IDC_NEWS_LIST), kNewsKeptMax);
    ASSERT_EQ(GetNewsWindowRecords().size(), size_t(kNewsKeptMax));
    // The first news went with its row; rows and records stay paired.
    EXPECT_EQ(Cell(news, IDC_NEWS_LIST, 0, 0), "000/01:00");
    EXPECT_EQ(GetNewsWindowRecords().front().TimeHours(), 1);
    EXPECT_EQ(Cell(news, IDC_NEWS_LIST, kNewsKeptMax - 1, 0), "020/20:00");
    EXPECT_TRUE(GetNewsWindowRecords().back().HasCachedName(0)) << "listed names are kept";

    ui::SendMessage(news, WM_NEWS_STORE, 0, reinterpret_cast<ui::LParam>(table.data()));
    for (int i = 0; i < kNewsKeptMax; ++i)
        ASSERT_EQ(rules::NewsAt(table.data(), size_t(i))->TimeHours(), i + 1) << i;

    // A spectator or a fallen country sees the empty list.
    ui::SendMessage(news, WM_NEWS_SHOW, 1, 0);
    EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(news, IDC_NEWS_LIST)));
    EXPECT_EQ(ui::GetWindowLong(ui::GetDlgItem(news, IDC_NEWS_LIST_EMPTY), ui::GWL_STYLE) & ui::WS_VISIBLE,
              ui::WS_VISIBLE);
    ui::SendMessage(news, WM_NEWS_SHOW, 0, 0);
    EXPECT_TRUE(ui::GetWindowLong(ui::GetDlgItem(news, IDC_NEWS_LIST), ui::GWL_STYLE) & ui::WS_VISIBLE);

    ui::SendMessage(news, WM_NEWS_CLEAR, 0, 0);
    EXPECT_EQ(Rows(news, IDC_NEWS_LIST), 0);
    EXPECT_TRUE(GetNewsWindowRecords().empty());
}

TEST_F(NewsWindowsTest, AClosedWindowTakesItsNewsWithIt) {
    NewsRecord r = NewsRecord::Zeroed();
    r.SetKind(rules::kNewsDisbanded);
    r.SetFirstTroop(FindTroop(0));
    ui::SendMessage(news, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(&r));
    ui::SendMessage(result, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(&r));
    ASSERT_EQ(GetNewsWindowRecords().size(), 1u);
    ASSERT_EQ(GetResultWindowRecords().size(), 1u);

    ui::DestroyWindow(news);
    EXPECT_FALSE(shell::GetWindowOfKind(K::NewsWnd));
    EXPECT_TRUE(GetNewsWindowRecords().empty());
    EXPECT_EQ(GetResultWindowRecords().size(), 1u) << "the result window keeps its own";

    // The next news window starts empty and lists only what it is given.
    news = CreateNewsWindow(mdiClient);
    ASSERT_TRUE(news);
    EXPECT_TRUE(GetNewsWindowRecords().empty());
    EXPECT_EQ(Rows(news, IDC_NEWS_LIST), 0);
    ui::SendMessage(news, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(&r));
    EXPECT_EQ(GetNewsWindowRecords().size(), 1u);
    EXPECT_EQ(Rows(news, IDC_NEWS_LIST), 1);
}

TEST_F(NewsWindowsTest, IconsNeedRoomInTheirColumn) {
    AddTwoDisbandments();
    const ui::Hwnd list = ui::GetDlgItem(news, IDC_NEWS_LIST);
    auto cellHash = [&](int row) {
        ui::Rect r{ui::LVIR_BOUNDS, 2, 0, 0};
        ui::SendMessage(list, ui::LVM_GETSUBITEMRECT, ui::WParam(row), reinterpret_cast<ui::LParam>(&r));
        return AreaHash(list, r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    Pump();
    EXPECT_NE(cellHash(0), cellHash(1)) << "the mark is drawn in its gap";
    ui::SendMessage(list, ui::LVM_SETCOLUMNWIDTH, 2, 21);
    ui::InvalidateRect(list, nullptr, true);
    Pump();
    EXPECT_EQ(cellHash(0), cellHash(1)) << "no room: the mark is skipped";
    EXPECT_NE(cellHash(0), cellHash(2)) << "the text is still drawn";
}

// The report lists keep their four columns as inserted, 時間 60, 座標 60, NEWS 200 and 結果 160
// pixels, however long the news that arrive: a longer text is drawn to its column's edge and
// ends there in "...". The player drags the header's divider to change a column; an icon is
// drawn only where it ends left of the column's right edge less 6 (slot 1 of the NEWS cell
// at its left + 6, slot n at left + 6 + 5 x the byte index of the n-th gap), the text always.
TEST_F(NewsWindowsTest, LongNewsKeepTheColumnsAsInsertedAndIconsNeedRoomLeftOfTheirEdge) {
    // An attack between two troops of 24-byte names (the longest the record keeps), with
    // three-digit unit counts.
    const std::string longName = core::Utf8ToSjis("長長長長長長長長長長長長");
    ASSERT_EQ(longName.size(), rules::kNewsNameCacheSize);
    constexpr uint16_t kOwnMark = 5, kOtherMark = 14;
    NewsRecord r = NewsRecord::Zeroed();
    r.SetKind(rules::kNewsAttacked);
    r.SetFirstTroop(FindTroop(0));
    r.SetSecondTroop(FindTroop(1));
    r.SetFirstIcon(kOwnMark);
    r.SetSecondIcon(kOtherMark);
    r.SetFirstUnits(120, 118);
    r.SetSecondUnits(200, 190);
    r.SetCachedName(0, longName.c_str());
    r.SetCachedName(1, longName.c_str());
    for (int i = 0; i < 3; ++i) {
        ui::SendMessage(news, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(&r));
        ui::SendMessage(result, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(&r));
    }
    for (const auto& [window, id] : {std::pair{news, IDC_NEWS_LIST}, std::pair{result, IDC_RESULT_LIST}}) {
        const ui::Hwnd list = ui::GetDlgItem(window, id);
        std::vector<int> widths;
        for (int c = 0; c < 4; ++c) widths.push_back(int(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, c, 0)));
        EXPECT_EQ(widths, (std::vector<int>{60, 60, 200, 160})) << "list " << id;
    }

    ui::ShowWindow(news, ui::SW_SHOW);
    ui::BringWindowToTop(news);
    const ui::Hwnd list = ui::GetDlgItem(news, IDC_NEWS_LIST);
    const ui::Hwnd header = ui::HwndFromParam(ui::SendMessage(list, ui::LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(header);
    Pump();
    auto cellOf = [&](int column) {
        ui::Rect cell{ui::LVIR_BOUNDS, column, 0, 0};
        ui::SendMessage(list, ui::LVM_GETSUBITEMRECT, 0, reinterpret_cast<ui::LParam>(&cell));
        return cell;
    };
    // The lines drawn in row 0's cell of a column: held to the cell less its indents.
    auto drawnIn = [&](int column) {
        const ui::Rect cell = cellOf(column);
        const ui::Point o = Origin(list);
        std::vector<ui::TextDrawRecord> lines;
        ui::TextDrawLog log;
        ui::RedrawWindow(list, nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE);
        wm->Flush();
        for (const ui::TextDrawRecord& t : log.Records()) {
            if (t.limit && t.limit->left == o.x + cell.left + 6 && t.limit->top == o.y + cell.top)
                lines.push_back(t);
        }
        return lines;
    };
    // Both long cells are drawn, shortened at their columns' edges.
    for (const int column : {2, 3}) {
        SCOPED_TRACE(column);
        const std::vector<ui::TextDrawRecord> lines = drawnIn(column);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].shortened) << ui::Utf8Of(lines[0].text);
        EXPECT_EQ(lines[0].limit->right, Origin(list).x + cellOf(column).right - 6);
        EXPECT_LE(lines[0].box.right, lines[0].limit->right);
    }
    EXPECT_TRUE(ui::Utf8Of(drawnIn(2)[0].text).starts_with("長長")) << "the NEWS text from its start";

    // The second gap of " 　 <name>は、 　 <name>を攻撃" lies at byte 32: its mark at left' + 160
    // needs a column wider than 188 pixels; slot 1 at left' needs one wider than 28.
    char text[256] = {};
    ui::LvItem q;
    q.iSubItem = 2;
    q.pszText = text;
    q.cchTextMax = sizeof text;
    ui::SendMessage(list, ui::LVM_GETITEMTEXTA, 0, reinterpret_cast<ui::LParam>(&q));
    ASSERT_EQ(fw::FindNthSpace(text, 2), 32) << core::SjisToUtf8(text);
    struct Width {
        int width;
        bool slot1, slot2;
    };
    const Width widths[] = {{200, true, true}, {189, true, true}, {188, true, false},
                            {29, true, false}, {28, false, false}};
    for (const Width& w : widths) {
        SCOPED_TRACE(w.width);
        // The player drags the NEWS column's divider (after 時間 and 座標) to the width.
        const int now = int(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, 2, 0));
        ui::Point d{120 + now, 5};
        ui::ClientToScreen(header, &d);
        screen->MouseMove(d.x, d.y);
        screen->MouseDown(d.x, d.y);
        screen->MouseMove(d.x + w.width - now, d.y);
        screen->MouseUp(d.x + w.width - now, d.y);
        Pump();
        ASSERT_EQ(ui::SendMessage(list, ui::LVM_GETCOLUMNWIDTH, 2, 0), w.width);
        const ui::Rect cell = cellOf(2);
        const int left = cell.left + 6, y = cell.top + 1;
        EXPECT_FALSE(drawnIn(2).empty()) << "the text is drawn";
        wm->Flush();
        EXPECT_EQ(Shows(list, {false, kOwnMark}, left, y), w.slot1) << "slot 1";
        EXPECT_EQ(Shows(list, {false, kOtherMark}, left + 32 * 10 / 2, y), w.slot2) << "slot 2";
    }
}

// In a window as narrow as the table group's page, the NEWS column starts in sight and runs
// past the list's side: its title, its text and its first mark show as far as they are in
// sight, the result column's text is drawn (clipped) too, and nothing reads as cut text.
TEST_F(NewsWindowsTest, AColumnPastTheListsSideShowsWhatIsInSight) {
    AddTwoDisbandments();
    ui::SetWindowPos(news, ui::Hwnd{}, 0, 0, 200, 300, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    const ui::Hwnd list = ui::GetDlgItem(news, IDC_NEWS_LIST);
    ui::Rect sight{};
    ui::GetClientRect(list, &sight);
    ui::Rect cell{ui::LVIR_BOUNDS, 2, 0, 0};
    ui::SendMessage(list, ui::LVM_GETSUBITEMRECT, 0, reinterpret_cast<ui::LParam>(&cell));
    ASSERT_LT(cell.left + 40, sight.right) << "the NEWS column starts in sight";
    ASSERT_GT(cell.right, sight.right) << "and runs past the side";
    const std::string newsText = Cell(news, IDC_NEWS_LIST, 0, 2);
    const std::string resultText = Cell(news, IDC_NEWS_LIST, 0, 3);
    ASSERT_FALSE(newsText.empty());
    std::vector<std::string> drawn;
    {
        ui::TextDrawLog log;
        ui::RedrawWindow(news, nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_ALLCHILDREN);
        wm->Flush();
        for (const ui::TextDrawRecord& r : log.Records()) drawn.push_back(ui::Utf8Of(r.text));
    }
    // A drawn line's text leaves out the blanks at its ends (the cell's first icon gap).
    auto trimmed = [](std::string text) {
        for (const std::string blank : {" ", "　"}) {
            while (text.starts_with(blank)) text.erase(0, blank.size());
            while (text.ends_with(blank)) text.erase(text.size() - blank.size());
        }
        return text;
    };
    auto has = [&](const std::string& text) {
        return std::find(drawn.begin(), drawn.end(), trimmed(trimmed(text))) != drawn.end();
    };
    EXPECT_TRUE(has("NEWS")) << "the third column's title";
    EXPECT_TRUE(has(newsText)) << newsText;
    if (!resultText.empty()) EXPECT_TRUE(has(resultText)) << resultText;
    // The first row's mark stands at the start of the NEWS cell; the second row's is unknown.
    const int w = sight.right - cell.left - 1, h = cell.bottom - cell.top;
    ui::Rect second{ui::LVIR_BOUNDS, 2, 0, 0};
    ui::SendMessage(list, ui::LVM_GETSUBITEMRECT, 1, reinterpret_cast<ui::LParam>(&second));
    EXPECT_NE(AreaHash(list, cell.left, cell.top, w, h), AreaHash(list, second.left, second.top, w, h))
        << "the mark is drawn in the part in sight";
    for (const std::string& p : ui::CheckWindowTexts(news)) ADD_FAILURE() << p;
}

TEST_F(NewsWindowsTest, RecordedGameFillsTheNewsAndTheResult) {
    PlayRecordedGame(20000, 6);
    const std::vector<NewsRecord> kept = GetNewsWindowRecords();
    ASSERT_FALSE(kept.empty()) << "the computer-played game gave the player no news";
    ASSERT_EQ(Rows(news, IDC_NEWS_LIST), int(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].Country(), 0);
        NewsRecord copy = kept[i];
        EXPECT_EQ(Cell(news, IDC_NEWS_LIST, int(i), 0), NewsTimeText(kept[i]));
        EXPECT_EQ(Cell(news, IDC_NEWS_LIST, int(i), 2),
                  core::SjisToUtf8(FormatNewsListText(game.Tables(), &copy)));
        EXPECT_EQ(Cell(news, IDC_NEWS_LIST, int(i), 3), core::SjisToUtf8(FormatNewsResultText(&copy)));
        EXPECT_NE(sentences[i], "<null>");
    }
    EXPECT_EQ(core::SjisToUtf8(GetMessagePanelText()), sentences.back());
    ui::ShowWindow(news, ui::SW_SHOW);
    ui::MoveWindow(news, 0, 0, 660, 340, true);
    Shot("panels_news_window");

    // The end of the game: table 26 through the news window into the result window.
    rules::CountryTable25Record stats = *rules::GetCountryStats(game.Tables(), 0);
    rules::RecordCountryEndState(game.Tables(), 0);
    stats = *rules::GetCountryStats(game.Tables(), 0);
    stats.SetOutcome(0);
    uint8_t* table26 = game.Tables().GetTableBase(rules::TableId::News);
    ShowGameResult(table26, stats);
    EXPECT_TRUE(ui::IsWindowVisible(result));
    ASSERT_EQ(GetResultWindowRecords().size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(Cell(result, IDC_RESULT_LIST, int(i), 2), Cell(news, IDC_NEWS_LIST, int(i), 2));
    Shot("panels_result_victory");

    stats.SetOutcome(1);
    ui::SendMessage(result, WM_RESULT_SET_DATA, 0, reinterpret_cast<ui::LParam>(stats.data()));
    ui::InvalidateRect(result, nullptr, false);
    Shot("panels_result_defeat");
}

// The result window stands in the middle of the screen it is shown on: ((width - 800) / 2,
// (height - 600) / 2). It is made at start-up, before a window manager has maximised the screen
// window, and shown only at the end of a game on the grown screen.
TEST_F(NewsWindowsTest, TheResultIsCentredOnTheScreenItIsShownOn) {
    struct Case {
        int w, h, x, y;
    };
    const Case cases[] = {{1024, 768, 112, 84}, {1920, 1080, 560, 240}, {1024, 768, 112, 84}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.w);
        screen->Resize(c.w, c.h);
        Pump();
        ui::SendMessage(result, WM_RESULT_ACTIVATE, 0, 1);
        ASSERT_TRUE(ui::IsWindowVisible(result));
        ui::Rect r{};
        ui::GetWindowRect(result, &r);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.Width(), 800);
        EXPECT_EQ(r.Height(), 599);
        ui::ShowWindow(result, ui::SW_HIDE);
    }
}

// The outcome byte of the player's figures chooses the picture under them and, when the BGM
// setting is on, the music: 0 is a victory, anything else a defeat.
TEST_F(NewsWindowsTest, TheOutcomeChoosesThePictureAndTheMusic) {
    std::vector<std::string> music;
    struct Unhook {
        ~Unhook() { SetResultWindowHooks({}); }
    } unhook;
    ResultWindowHooks hooks;
    hooks.playMusic = [&](const char* file) { music.emplace_back(file ? file : ""); };
    SetResultWindowHooks(hooks);
    fw::Dib victory("victory.bmp"), defeat("defeat.bmp");
    ASSERT_TRUE(victory.HasBits() && defeat.HasBits());
    // The band above the figures' texts holds the picture alone.
    auto sameBand = [](fw::Dib& a, fw::Dib& b) {
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (*a.GetPixelAddress(x, y) != *b.GetPixelAddress(x, y)) return false;
        return true;
    };
    ASSERT_FALSE(sameBand(victory, defeat));
    struct Case {
        int outcome, bgm;
        fw::Dib* picture;
        std::vector<std::string> music;
    };
    const Case cases[] = {{0, 1, &victory, {"win.mid"}},
                          {1, 1, &defeat, {"lose.mid"}},
                          {2, 1, &defeat, {"lose.mid"}},
                          {0, 0, &victory, {}},
                          {1, 0, &defeat, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "outcome " << c.outcome << " bgm " << c.bgm);
        shell::PutBgm(c.bgm);
        music.clear();
        // The background shows the other picture before.
        fw::Dib background(c.picture == &victory ? "defeat.bmp" : "victory.bmp");
        rules::CountryTable25Record figures;
        figures.bytes.fill(0);
        figures.SetOutcome(uint8_t(c.outcome));
        DrawResultPanel(result, &background, figures);
        EXPECT_TRUE(sameBand(background, *c.picture));
        EXPECT_EQ(music, c.music);
    }
}

TEST_F(NewsWindowsTest, DoubleClickReplaysAFightAndTheEndButtonReturnsToTheTitle) {
    ui::WindowClass wc;
    wc.name = "FightStandIn";
    wc.proc = FightStandIn;
    ui::RegisterClass(wc);
    const ui::Hwnd fights =
        ui::CreateWindowEx(0, "FightStandIn", "", ui::WS_POPUP, 0, 0, 10, 10, frame, 0, nullptr, nullptr);
    shell::SetWindowOfKind(K::RealManager, fights);

    const uint16_t a = FindTroop(0), b = FindTroop(1);
    NewsRecord disband = NewsRecord::Zeroed();
    disband.SetKind(rules::kNewsDisbanded);
    disband.SetFirstTroop(a);
    NewsRecord attack = NewsRecord::Zeroed();
    attack.SetKind(rules::kNewsAttacked);
    attack.SetFirstTroop(a);
    attack.SetSecondTroop(b);
    attack.FightRecord()[0] = 0x5A;
    for (const NewsRecord* r : {&disband, &attack})
        ui::SendMessage(result, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(r));
    ui::SendMessage(result, WM_RESULT_ACTIVATE, 0, 1);
    ASSERT_TRUE(ui::IsWindowVisible(result));

    auto doubleClickRow = [&](int row) {
        ui::Rect r{ui::LVIR_BOUNDS, 0, 0, 0};
        const ui::Hwnd list = ui::GetDlgItem(result, IDC_RESULT_LIST);
        ui::SendMessage(list, ui::LVM_GETITEMRECT, ui::WParam(row), reinterpret_cast<ui::LParam>(&r));
        ui::Point p{r.left + 80, (r.top + r.bottom) / 2};
        ui::ClientToScreen(list, &p);
        screen->Click(p.x, p.y);
        screen->Click(p.x, p.y);
        Pump();
    };
    doubleClickRow(0);
    EXPECT_TRUE(gFightCalls.empty()) << "a disbandment has no fight";
    doubleClickRow(1);
    ASSERT_EQ(gFightCalls.size(), 2u);
    EXPECT_EQ(gFightCalls[0].first, WM_FIGHT_RAISE);
    EXPECT_EQ(gFightCalls[1].first, WM_FIGHT_DATA);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(gFightCalls[1].second)[0], 0x5A);

    // Pressed, moved out and released: nothing happens. The button is drawn again at every
    // change from what the window keeps: the same pixels, no file read.
    const ui::Point o = Origin(result);
    gFrameCommands.clear();
    const uint64_t released = ClientHash(result);
    fw::DibReadLog reads;
    screen->MouseMove(o.x + 700, o.y + 530);
    screen->MouseDown(o.x + 700, o.y + 530);
    Pump();
    Shot("panels_result_end_pressed");
    const uint64_t pressed = ClientHash(result);
    EXPECT_NE(pressed, released);
    for (int i = 0; i < 3; ++i) {
        screen->MouseMove(o.x + 500, o.y + 300);
        Pump();
        EXPECT_EQ(ClientHash(result), released);
        screen->MouseMove(o.x + 700, o.y + 530);
        Pump();
        EXPECT_EQ(ClientHash(result), pressed);
    }
    screen->MouseMove(o.x + 500, o.y + 300);
    screen->MouseUp(o.x + 500, o.y + 300);
    Pump();
    EXPECT_TRUE(gFrameCommands.empty());
    EXPECT_TRUE(reads.Names().empty()) << reads.Text();
    // Pressed, out and back in before the release: the window closes and the title comes.
    screen->MouseMove(o.x + 700, o.y + 530);
    screen->MouseDown(o.x + 700, o.y + 530);
    screen->MouseMove(o.x + 500, o.y + 300);
    screen->MouseMove(o.x + 720, o.y + 540);
    screen->MouseUp(o.x + 720, o.y + 540);
    Pump();
    EXPECT_EQ(gFrameCommands, (std::vector<int>{IDM_RESULT_WINDOW, IDM_BACK_TO_TITLE}));
    ASSERT_FALSE(gFightCalls.empty());
    EXPECT_EQ(gFightCalls.back().first, WM_FIGHT_LOWER);
}

// Every kind's icons in the NEWS column and, for the fights, the result column: which list,
// which field and which gap. The marks are cut from the troop sheet, the site icons from the
// hex sheet (owner x 6 + kind); a row shows a cell where the cell's opaque pixels show.
TEST_F(NewsWindowsTest, EachKindDrawsItsIconsInItsGaps) {
    ASSERT_TRUE(fw::Dib("Unt_midl.bmp").HasBits() && fw::Dib("hexMidl.bmp").HasBits());
    const ui::Hwnd list = ui::GetDlgItem(news, IDC_NEWS_LIST);
    auto shows = [&](Icon icon, int x, int y) { return Shows(list, icon, x, y); };
    const uint16_t first = FindTroop(0), second = FindTroop(1);
    ASSERT_NE(first, rules::kNoTroop);
    ASSERT_NE(second, rules::kNoTroop);
    // The fights name their marks by the low byte only; the other kinds by the whole field.
    constexpr uint16_t kA = 5, kB = 14, kHighB = 14 | 0x0100;
    constexpr uint8_t kSite = 8;
    constexpr uint16_t kUnknown = rules::kNewsUnidentified;
    const Icon a{false, 5}, b{false, 14}, none{false, -1};
    struct Case {
        uint8_t kind;
        uint16_t icon18, icon22;
        Icon slot1, slot2;
        int extra2;             // pixels added to the second gap's x
        Icon result1, result2;  // the result column's gaps 1 and 2 (fights only)
    };
    const Case cases[] = {
        {0, kA, 0, a, none, 0, none, none},          {5, kA, 0, a, none, 0, none, none},
        {10, kA, 0, a, none, 0, none, none},         {1, kA, 0, a, {true, kSite}, 0, none, none},
        {2, kA, 0, {true, kSite}, a, 2, none, none}, {3, kA, kHighB, a, b, 0, a, b},
        {4, kA | 0x0200, kB, b, a, 0, b, a},         {3, kA, kUnknown, a, none, 0, a, none},
        {4, kUnknown, kHighB, b, none, 0, b, none},  {6, kA, kB, {false, 14}, a, 2, none, none},
        {7, kA, kB, {false, 14}, a, 0, none, none},  {8, kA, 20, a, {true, 20}, 0, none, none},
        {9, kA, kB, a, {false, 14}, 0, none, none},
    };
    ui::ShowWindow(news, ui::SW_SHOW);
    ui::MoveWindow(news, 0, 0, 1000, 400, true);
    ui::SendMessage(list, ui::LVM_SETCOLUMNWIDTH, 2, 560);
    for (const Case& c : cases) {
        NewsRecord r = NewsRecord::Zeroed();
        r.SetKind(c.kind);
        r.SetSubIndex(kSite);
        r.SetFirstTroop(first);
        r.SetFirstIcon(c.icon18);
        r.SetSecondTroop(c.icon22 == kUnknown ? kUnknown : second);
        r.SetSecondIcon(c.icon22);
        ui::SendMessage(news, WM_NEWS_CLEAR, 0, 0);
        ui::SendMessage(news, WM_NEWS_ADD, 0, reinterpret_cast<ui::LParam>(&r));
        ui::InvalidateRect(list, nullptr, true);
        Pump();
        for (int column : {2, 3}) {
            SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " second " << c.icon22
                                              << " column " << column);
            char text[256] = {};
            ui::LvItem q;
            q.iSubItem = column;
            q.pszText = text;
            q.cchTextMax = sizeof text;
            ui::SendMessage(list, ui::LVM_GETITEMTEXTA, 0, reinterpret_cast<ui::LParam>(&q));
            ui::Rect cell{ui::LVIR_BOUNDS, column, 0, 0};
            ui::SendMessage(list, ui::LVM_GETSUBITEMRECT, 0, reinterpret_cast<ui::LParam>(&cell));
            const int left = cell.left + 6, y = cell.top + 1;
            auto gapX = [&](int n, int extra) {
                const int at = fw::FindNthSpace(text, n);
                return at < 0 ? -1 : left + at * 10 / 2 + extra;
            };
            const Icon one = column == 2 ? c.slot1 : c.result1;
            const Icon two = column == 2 ? c.slot2 : c.result2;
            const int x1 = column == 2 ? left : gapX(1, 2);
            const int x2 = column == 2 ? gapX(2, c.extra2) : gapX(2, 2);
            if (one.index >= 0) {
                ASSERT_GE(x1, 0);
                EXPECT_TRUE(shows(one, x1, y)) << "first icon";
            }
            if (two.index >= 0) {
                ASSERT_GE(x2, 0) << "no second gap in " << core::SjisToUtf8(text);
                EXPECT_TRUE(shows(two, x2, y)) << "second icon";
            } else if (x2 >= 0) {
                // Nothing in the second gap: neither mark of the record.
                EXPECT_FALSE(shows(a, x2, y) || shows(b, x2, y)) << "an icon in the second gap";
            }
        }
    }
    Shot("panels_news_icons");
}

// The result panel prints each figure of the player's record where its caption stands: the end
// time, the funds right-aligned in their box, the troop counts by altitude class and the sites.
TEST_F(NewsWindowsTest, ResultPanelPrintsEachFigureAtItsPlace) {
    rules::CountryTable25Record figures;
    figures.bytes.fill(0);
    figures.SetEndHours(3 * 24 + 5);
    figures.bytes[2] = 7;
    figures.SetFundsAtEnd(1234567);
    for (size_t i = 4; i < 16; ++i) figures.bytes[i] = uint8_t(40 + i);   // sites: 44..55
    for (size_t i = 24; i < 44; ++i) figures.bytes[i] = uint8_t(i - 23);  // troops: 1..20
    fw::Dib drawn("victory.bmp");
    DrawResultPanel(result, &drawn, figures);
    // Writes the line on a bare picture and compares the box it covers with the panel.
    auto matches = [&](const std::function<void(fw::Dib*)>& write) {
        fw::Dib expected("victory.bmp");
        const ui::Rect box = WrittenBox(expected, [&] { write(&expected); });
        if (box.right <= box.left) return false;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (drawn.GetPixelColor(x, y) != expected.GetPixelColor(x, y)) return false;
        return true;
    };
    auto line = [&](int x, int y, const std::string& text) {
        return matches([&](fw::Dib* dib) {
            fw::DrawTextOnDib(result, dib, x, y, text.c_str(), 16, 1, kWhite,
                              ui::TextEncoding::Utf8);
        });
    };
    EXPECT_TRUE(line(88, 126, "第 3日目 5時 7分"));
    EXPECT_TRUE(matches([&](fw::Dib* dib) {
        fw::DrawTextShadowedOnDib(result, dib, {88, 174, 216, 190}, " 1234567", 16, 1, kWhite,
                                  ui::DT_RIGHT, ui::TextEncoding::Utf8);
    })) << "funds";
    const int troopRows[] = {254, 276, 298, 320};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 5; ++k) {
            const int value = 1 + 5 * row + k;
            EXPECT_TRUE(
                line(104 + 40 * k, troopRows[row], (value < 10 ? " " : "") + std::to_string(value)))
                << "troops row " << row << " column " << k;
        }
    }
    for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < 6; ++k) {
            EXPECT_TRUE(line(104 + 32 * k, 390 + 22 * row, std::to_string(44 + 6 * row + k)))
                << "sites row " << row << " column " << k;
        }
    }
}

}  // namespace
}  // namespace zv::panels
