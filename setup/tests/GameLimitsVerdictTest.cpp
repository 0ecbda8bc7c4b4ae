// The limits of a map or saved game (last day, deploy limit, total of troops) and its names:
// zvdata's check, the game's loaders, the headless runner, the map and save lists and the
// conditions page give one verdict on each file. Fixed limits the page would refuse are read
// (the map editor opens such a map to repair it) and refused where a game would start from the
// file, with the page's words; a map whose rules may be changed at game start is read whatever
// its limits, and the page then holds the player to its ranges with its own words.

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "rules/context/GameEvents.h"
#include "rules/files/GameFileLayout.h"
#include "rules/files/MapFiles.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/Bytes.h"
#include "rules/records/ForceRecord.h"
#include "rules/records/MapRecords.h"
#include "platform/ui/Dialog.h"
#include "setup/Conditions.h"
#include "setup/SinglePlayPages.h"
#include "setup/tests/PagesFixture.h"
#include "shell/game/GameMessages.h"
#include "simulation/ClockStepWorld.h"
#include "tools/zvdata/GameFileCheck.h"

namespace zv::setup {
namespace {

namespace fs = std::filesystem;
using VerdictBytes = std::vector<std::uint8_t>;
using H = rules::ScenarioHeaderRecord;
using C = rules::CountryRecord;

// Offsets of the tables in a map or saved game file.
std::size_t ImageAt(std::span<const rules::TableImage> images, rules::TableId table) {
    std::size_t at = rules::kGameFileHeaderSize;
    for (const rules::TableImage& image : images) {
        if (image.table == table) return at;
        at += image.bytes;
    }
    return 0;
}

class LimitVerdicts : public testing::SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        // A map folder of this test's own beside the SAVE folder of the fixture.
        fs::remove(fs::path(programDir) / "MAP");
        fs::create_directory(fs::path(programDir) / "MAP");
        std::string error;
        // A game of the first map played for a while by the computer, saved; country 0 is then
        // handed to the player, as a saved game of single play has it.
        sim::HeadlessGame game;
        ASSERT_TRUE(game.Load(ZV_PROGRAM_DIR, "MAP00001.ddm", error)) << error;
        sim::HeadlessStartOptions start;
        start.computerAll = true;
        start.seed = 5;
        game.BeginPlay(start);
        for (int minute = 0; minute < 30; ++minute) game.Step();
        rules::GameEvents quiet;
        ASSERT_TRUE(rules::WriteSaveGame(game.Tables(), quiet, dir.File("base.ddg")).ok);
        save = dir.Get("base.ddg");
        save[CountryAt(save, true, 0) + C::kParticipation] = 0;
        // The first map with its limits greyed on the page: the rules may not be changed.
        const std::string shipped = dir.Read(std::string(ZV_PROGRAM_DIR) + "/MAP/MAP00001.ddm");
        map.assign(shipped.begin(), shipped.end());
        const std::size_t header = HeaderAt(false);
        rules::WriteU16(
            map.data() + header, H::kOptionWord,
            static_cast<std::uint16_t>(rules::ReadU16(map.data() + header, H::kOptionWord) & ~1u));
    }

    static std::size_t HeaderAt(bool isSave) {
        return ImageAt(isSave ? std::span<const rules::TableImage>(rules::kSaveFileImages)
                              : std::span<const rules::TableImage>(rules::kMapFileImages),
                       rules::TableId::ScenarioHeader);
    }
    static std::size_t CountryAt(const VerdictBytes&, bool isSave, int c) {
        return ImageAt(isSave ? std::span<const rules::TableImage>(rules::kSaveFileImages)
                              : std::span<const rules::TableImage>(rules::kMapFileImages),
                       rules::TableId::Country) +
               static_cast<std::size_t>(c) * C::kSize;
    }
    static std::size_t ForceAt(bool isSave, int slot) {
        return ImageAt(isSave ? std::span<const rules::TableImage>(rules::kSaveFileImages)
                              : std::span<const rules::TableImage>(rules::kMapFileImages),
                       rules::TableId::Force) +
               static_cast<std::size_t>(slot) * rules::kForceRecordSize;
    }

    // The conditions page of the file: the box it showed, or "" when it started the game. With
    // `retype`, after a box the player types limits in range and confirms again: `again` gets
    // that verdict.
    std::string PageVerdict(const std::string& name, bool isSave, bool retype = false,
                            std::string* again = nullptr) {
        boxes.clear();
        SetChosenSetupFile(false, name.c_str(), isSave ? 1 : 0);
        EXPECT_EQ(CreateSinglePlayPages(container), 1);
        ShowSetupPage(container, kPageSingleConditions, kPageTitle);
        Pump();
        // A file refused on reading shows its box here.
        const ui::Hwnd page = GetSetupPage(kPageSingleConditions);
        if (boxes.empty() && page) {
            if (!isSave)
                testing::ClickComboItem(screen, ui::GetDlgItem(page, RoleComboId(0)), kRoleUser,
                                        [this] { Pump(); });
            Click(page, kIdSetupNext);
        }
        const std::string verdict = boxes.empty() ? "" : boxes.front();
        if (retype && page && !boxes.empty()) {
            boxes.clear();
            for (const auto& [id, text] : {std::pair{kIdLastDay, std::string("30")},
                                           std::pair{kIdDeployable, std::string("40")},
                                           std::pair{kIdTotalTroops, std::string("80")}}) {
                EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(page, id))) << "typed anew";
                ui::SetDlgItemText(page, id, text);
            }
            Click(page, kIdSetupNext);
            if (again) *again = boxes.empty() ? "" : boxes.front();
        }
        // A fresh set-up for the next file.
        ui::DestroyWindow(container);
        container = CreateMainMenuWindow(owner);
        ui::SendMessage(container, zv::WM_TITLE_START, 0, 0);
        Pump();
        return verdict;
    }

    VerdictBytes save, map;
};

TEST_F(LimitVerdicts, EveryReaderAndThePageAgreeOnEachFile) {
    using Spoil = void (*)(VerdictBytes& file, std::size_t header, std::size_t countries,
                           std::size_t forces);
    struct Case {
        const char* what;
        bool isSave;
        Spoil spoil;
        // A part of the refusal every reader gives; null: all take the file. With `atStart`, the
        // readers take it and every place a game would start from it refuses it with these words.
        const char* refusal;
        // For a file the readers take: the page's words when it holds the player to its range
        // (the limits are typed anew there); null: it starts the game as loaded.
        const char* pageRefusal = nullptr;
        bool atStart = false;
        // The single-play page gives every game its own last hour (24): only the network page
        // reads the file's, which no page shows to be typed anew.
        bool networkOnly = false;
    };
    const Spoil none = [](VerdictBytes&, std::size_t, std::size_t, std::size_t) {};
    const char* const kDays = "作戦日数が１～９９以外で設定されています";
    const char* const kDeploy = "展開部隊数が１～４０以外で設定されています";
    const char* const kTotal = "総部隊数が１～８０以外で設定されています";
    const char* const kBelow = "総部隊数は展開部隊数以上の数を設定してください";
    const char* const kHour = "制限時間（時）が０～２４以外で設定されています";
    const Case cases[] = {
        {"a saved game as the game writes it", true, none, nullptr},
        {"a saved game's day limit 255", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDayLimit] = 255;
         },
         kDays, nullptr, true},
        {"a saved game's day limit 0", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kDayLimit] = 0; },
         kDays, nullptr, true},
        // A saved game's limits are greyed whatever its rule word says.
        {"a saved game's day limit 0 with its rules changeable", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDayLimit] = 0;
             rules::WriteU16(f.data() + h, H::kOptionWord, 7);
         },
         kDays, nullptr, true},
        {"a saved game's day limit 1", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kDayLimit] = 1; },
         nullptr},
        {"a saved game's day limit 99", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kDayLimit] = 99; },
         nullptr},
        {"a saved game's deploy limit 255", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDeployLimit] = 255;
         },
         kDeploy, nullptr, true},
        {"a saved game's deploy limit 0", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDeployLimit] = 0;
         },
         kDeploy, nullptr, true},
        {"a saved game's deploy limit 1", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDeployLimit] = 1;
         },
         nullptr},
        {"a saved game's production limit 2^31-1", true,
         [](VerdictBytes& f, std::size_t, std::size_t c, std::size_t) {
             for (int i = 0; i < 4; ++i)
                 rules::WriteS32(f.data() + c + i * C::kSize, C::kProductionLimit,
                                 std::numeric_limits<std::int32_t>::max());
         },
         kTotal, nullptr, true},
        {"a saved game's production limit -1", true,
         [](VerdictBytes& f, std::size_t, std::size_t c, std::size_t) {
             rules::WriteS32(f.data() + c, C::kProductionLimit, -1);
         },
         kTotal, nullptr, true},
        // 0 shows as the most a game allows.
        {"a saved game's production limit 0", true,
         [](VerdictBytes& f, std::size_t, std::size_t c, std::size_t) {
             for (int i = 0; i < 4; ++i)
                 rules::WriteS32(f.data() + c + i * C::kSize, C::kProductionLimit, 0);
         },
         nullptr},
        {"a saved game's production limit 39 beside a deploy limit of 40", true,
         [](VerdictBytes& f, std::size_t h, std::size_t c, std::size_t) {
             f[h + H::kDeployLimit] = 40;
             for (int i = 0; i < 4; ++i)
                 rules::WriteS32(f.data() + c + i * C::kSize, C::kProductionLimit, 39);
         },
         kBelow, nullptr, true},
        // The page shows the first country's; the game start gives every country the page's.
        {"a saved game's third country of production limit 500", true,
         [](VerdictBytes& f, std::size_t, std::size_t c, std::size_t) {
             rules::WriteS32(f.data() + c + 2 * C::kSize, C::kProductionLimit, 500);
         },
         nullptr},
        // Names and texts hold any byte as they stand.
        {"a saved game's title with an escape sequence", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             std::memcpy(f.data() + h + H::kTitle, "\x1b[31mX", 7);
         },
         nullptr},
        // A map's rules fixed: its limits are greyed on the page.
        {"a fixed map as shipped", false, none, nullptr},
        {"a fixed map's day limit 0", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kDayLimit] = 0; },
         kDays, nullptr, true},
        {"a fixed map's day limit 100", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDayLimit] = 100;
         },
         kDays, nullptr, true},
        {"a fixed map's deploy limit 41", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDeployLimit] = 41;
         },
         kDeploy, nullptr, true},
        {"a fixed map's production limit 81", false,
         [](VerdictBytes& f, std::size_t, std::size_t c, std::size_t) {
             rules::WriteS32(f.data() + c, C::kProductionLimit, 81);
         },
         kTotal, nullptr, true},
        {"a fixed map's hour limit 99", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kHourLimit] = 99; },
         kHour, nullptr, true, true},
        {"a fixed map's hour limit 25", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kHourLimit] = 25; },
         kHour, nullptr, true, true},
        {"a fixed map's hour limit 24", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kHourLimit] = 24; },
         nullptr},
        {"a fixed map's hour limit 0", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kHourLimit] = 0; },
         nullptr},
        // The hour is never shown to be typed anew, whatever the rule word allows.
        {"a changeable map's hour limit 99", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kHourLimit] = 99;
             rules::WriteU16(f.data() + h, H::kOptionWord, 7);
         },
         kHour, nullptr, true, true},
        {"a saved game's hour limit 255", true,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) { f[h + H::kHourLimit] = 255; },
         kHour, nullptr, true, true},
        // Rules that may be changed at game start: the page shows the file's limits to be typed
        // anew and holds the player to its range with its own words.
        {"a changeable map's day limit 0 (hours alone, as the editor writes it)", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDayLimit] = 0;
             rules::WriteU16(f.data() + h, H::kOptionWord, 7);
         },
         nullptr, kDays},
        {"a changeable map's day limit 255", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDayLimit] = 255;
             rules::WriteU16(f.data() + h, H::kOptionWord, 1);
         },
         nullptr, kDays},
        {"a changeable map's deploy limit 0", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDeployLimit] = 0;
             rules::WriteU16(f.data() + h, H::kOptionWord, 7);
         },
         nullptr, kDeploy},
        {"a changeable map's deploy limit 41", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             f[h + H::kDeployLimit] = 41;
             rules::WriteU16(f.data() + h, H::kOptionWord, 7);
         },
         nullptr, kDeploy},
        {"a changeable map's production limit 81", false,
         [](VerdictBytes& f, std::size_t h, std::size_t c, std::size_t) {
             rules::WriteS32(f.data() + c, C::kProductionLimit, 81);
             rules::WriteU16(f.data() + h, H::kOptionWord, 7);
         },
         nullptr, kTotal},
        {"a changeable map's production limit -5", false,
         [](VerdictBytes& f, std::size_t h, std::size_t c, std::size_t) {
             rules::WriteS32(f.data() + c, C::kProductionLimit, -5);
             rules::WriteU16(f.data() + h, H::kOptionWord, 7);
         },
         nullptr, kTotal},
        {"a changeable map's production limit 30 beside a deploy limit of 40", false,
         [](VerdictBytes& f, std::size_t h, std::size_t c, std::size_t) {
             f[h + H::kDeployLimit] = 40;
             rules::WriteS32(f.data() + c, C::kProductionLimit, 30);
             rules::WriteU16(f.data() + h, H::kOptionWord, 7);
         },
         nullptr, kBelow},
        {"a map's country name with a bell", false,
         [](VerdictBytes& f, std::size_t, std::size_t c, std::size_t) {
             std::memcpy(f.data() + c + C::kSize + C::kName,
                         "\x07"
                         "AB",
                         4);
         },
         nullptr},
        {"a map's corps name with an escape sequence", false,
         [](VerdictBytes& f, std::size_t, std::size_t, std::size_t forces) {
             std::memcpy(f.data() + forces + rules::ForceRecord::kName, "\x1b]0;XAB\x07", 9);
         },
         nullptr},
        // The map settings write the description from a box of several lines.
        {"a map's description of two lines", false,
         [](VerdictBytes& f, std::size_t h, std::size_t, std::size_t) {
             std::memcpy(f.data() + h + H::kDescription, "AB\r\nCD", 7);
         },
         nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VerdictBytes file = c.isSave ? save : map;
        c.spoil(file, HeaderAt(c.isSave), CountryAt(file, c.isSave, 0), ForceAt(c.isSave, 0));
        const std::string name = std::string(c.isSave ? "V" : "MAP9") + std::to_string(n++) +
                                 (c.isSave ? ".ddg" : ".ddm");
        const std::string path = programDir + (c.isSave ? "SAVE/" : "MAP/") + name;
        {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_TRUE(out);
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
        auto refusedFor = [&](const std::string& text) {
            return c.refusal && text.find(c.refusal) != std::string::npos;
        };

        const zvdata::FileCheck check = zvdata::CheckGameFile(path, ZV_PROGRAM_DIR);
        std::string checkText;
        for (const std::string& p : check.problems) checkText += p + "\n";
        EXPECT_EQ(check.refused, c.refusal != nullptr) << checkText;
        if (c.refusal) EXPECT_TRUE(refusedFor(checkText)) << checkText;
        // What the page will hold the player to, the check reports without refusing.
        if (c.pageRefusal)
            EXPECT_NE(checkText.find(c.pageRefusal), std::string::npos) << checkText;

        rules::TableDirectory loaded;
        ASSERT_TRUE(loaded.LoadAllTables(ZV_PROGRAM_DIR));
        rules::GameEvents quiet;
        const rules::FileStatus status =
            c.isSave ? rules::LoadSaveGame(loaded, quiet, programDir, name)
                     : rules::LoadMapFromMapFolder(loaded, quiet, programDir, name);
        const bool read = c.refusal == nullptr || c.atStart;
        EXPECT_EQ(status.ok, read) << status.error;
        if (!read) EXPECT_TRUE(refusedFor(status.error)) << status.error;
        // The map editor's open and its undo snapshots read a map as every reader does.
        if (!c.isSave) {
            rules::TableDirectory editor;
            ASSERT_TRUE(editor.LoadAllTables(ZV_PROGRAM_DIR));
            EXPECT_EQ(rules::LoadMapFile(editor, quiet, path).ok, read);
            if (read) {
                const std::string snapshot = programDir + "snapshot.tmp";
                ASSERT_TRUE(rules::WriteUndoMapFile(editor, snapshot).ok);
                EXPECT_TRUE(rules::ReadUndoMapFile(editor, snapshot).ok);
                fs::remove(snapshot);
            }
        }
        // The map and save lists, where a game would start from the file: the page's words.
        const rules::FileStatus listed = rules::CheckMapOrSaveFile(loaded, path);
        EXPECT_EQ(listed.ok, c.refusal == nullptr) << listed.error;
        if (c.atStart) EXPECT_EQ(listed.error, c.refusal);
        if (c.refusal && !c.atStart) EXPECT_TRUE(refusedFor(listed.error)) << listed.error;

        sim::HeadlessGame runner;
        std::string error;
        EXPECT_EQ(runner.Load(programDir, name, error), c.refusal == nullptr) << error;
        if (c.refusal) EXPECT_TRUE(refusedFor(error)) << error;

        std::string again = "(not asked)";
        const std::string page = PageVerdict(name, c.isSave, c.pageRefusal != nullptr, &again);
        if (c.networkOnly) {
            EXPECT_EQ(page, "") << "the single-play page starts the game with its own hour";
        } else if (c.atStart) {
            EXPECT_EQ(page, c.refusal) << "the page's own words";
        } else if (c.refusal) {
            // The page says why in a player's words; the record and the field go to the log.
            EXPECT_EQ(page, name + "は読み込めません。\n扱えないデータがあります。");
            for (const char ch : page)
                EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n') << page;
        } else if (c.pageRefusal) {
            EXPECT_EQ(page, c.pageRefusal) << "the page's own words";
            EXPECT_EQ(again, "") << "the page starts the game once the limits are in range";
        } else {
            EXPECT_EQ(page, "") << "the page starts the game";
        }
    }
}

}  // namespace
}  // namespace zv::setup
