#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rules/files/GameFileLayout.h"
#include "rules/files/RecordCheck.h"
#include "rules/records/BattleRecord.h"
#include "rules/records/NewsRecord.h"
#include "rules/records/RuleCursors.h"
#include "rules/testing/RuleTableWriter.h"

namespace zv::rules {
namespace {

// The news of an attack as the rules post it: both sides seen, one member each that fought.
NewsRecord SoundAttackNews(NewsKind kind) {
    NewsRecord news = NewsRecord::Zeroed();
    news.SetKind(kind);
    news.SetTimeHours(3 * 24 + 5);
    news.SetMinute(12);
    news.SetHexXY(5, 7);
    news.SetCountry(kind == kNewsAttacked ? 0 : 1);
    news.SetFirstTroop(2);
    news.SetFirstIcon(3);
    news.SetSecondTroop(41);
    news.SetSecondIcon(12 + 4);
    auto& fight = *reinterpret_cast<BattleRecord*>(news.FightRecord());
    for (int s = 0; s < 2; ++s) {
        BattleSide& side = fight.Side(s);
        side.SetTroop(s == 0 ? 2 : 41);
        side.SetCountry(static_cast<std::uint8_t>(s));
        std::memcpy(side.data() + BattleSide::kName, s == 0 ? "Alpha" : "Bravo", 6);
        side.bytes[BattleSide::kAltitudeClass] = 3;
        side.bytes[BattleSide::kTerrainClass] = 0;
        for (int m = 0; m < kBattleMemberCount; ++m) {
            BattleMember& member = side.Member(m);
            member.SetUnit(m == 0 ? 0 : -1);
            if (m != 0) continue;
            member.SetU8(BattleMember::kStrength, 2);
            member.SetU8(BattleMember::kSurvivors, 1);
            member.SetU8(BattleMember::kWeaponSlot, 0);
            member.SetAction(s == 0 ? 0 : 1);
        }
    }
    return news;
}

// The fight panes clip or skip every number of a fight record they draw by, so a saved game's
// news keeps any of them: only a side's name, which the pane writes as it stands, is held to the
// rule of every name. Each case changes one field; a refusal names the field.
TEST(NewsFightBounds, OnlyTheSideNamesAreHeld) {
    TableDirectory tables;
    testing::RuleTableWriter::Basic().InstallInto(tables);
    const int units = tables.GetTableRecordCount(TableId::UnitInfo);
    ASSERT_GT(units, 0);

    using Change = std::function<void(BattleRecord&)>;
    struct Case {
        std::string what;
        Change change;
        const char* field;  // the refusal's field, null when taken
    };
    auto side = [](int s, std::size_t offset, std::uint8_t v) {
        return [=](BattleRecord& f) { f.Side(s).bytes[offset] = v; };
    };
    auto fighter = [](int s, std::size_t offset, std::uint8_t v) {
        return [=](BattleRecord& f) { f.Side(s).Member(0).SetU8(offset, v); };
    };
    const std::size_t places = 39;  // machines the panes place
    const std::vector<Case> cases = {
        {"attacker country 4 (unseen)", side(0, BattleSide::kCountry, 4), nullptr},
        {"attacker country 5", side(0, BattleSide::kCountry, 5), nullptr},
        {"target country 255", side(1, BattleSide::kCountry, 255), nullptr},
        {"target altitude class 6", side(1, BattleSide::kAltitudeClass, 6), nullptr},
        {"attacker terrain 29", side(0, BattleSide::kTerrainClass, 29), nullptr},
        {"a name of 24 bytes",
         [](BattleRecord& f) { std::memset(f.Side(1).data() + BattleSide::kName, 'x', 24); },
         nullptr},
        {"a name without its end",
         [](BattleRecord& f) { std::memset(f.Side(1).data() + BattleSide::kName, 'x', 25); },
         "target name"},
        {"a name with DEL", [](BattleRecord& f) { f.Side(0).bytes[BattleSide::kName + 2] = 0x7F; },
         "attacker name"},
        {"a unit beyond the last",
         [units](BattleRecord& f) { f.Side(0).Member(0).SetUnit(std::int16_t(units)); }, nullptr},
        {"unit -2", [](BattleRecord& f) { f.Side(1).Member(0).SetUnit(-2); }, nullptr},
        {"255 machines", fighter(1, BattleMember::kStrength, 255), nullptr},
        {"3 left of 2", fighter(0, BattleMember::kSurvivors, 3), nullptr},
        {"places for 255", fighter(0, places, 255), nullptr},
        {"weapon slot 6", fighter(0, BattleMember::kWeaponSlot, 6), nullptr},
        {"action 9", fighter(1, BattleMember::kAction, 9), nullptr},
        {"action 254", fighter(0, BattleMember::kAction, 254), nullptr},
    };
    std::vector<std::uint8_t> log(kNewsLogBytes, kNewsEmptySlot);
    GameStateView view;
    view.game = true;
    view.news = log.data();
    for (const NewsKind kind : {kNewsAttacked, kNewsWasAttacked}) {
        const NewsRecord sound = SoundAttackNews(kind);
        std::memcpy(log.data(), sound.data(), kNewsRecordSize);
        ASSERT_TRUE(CheckGameState(tables, view).empty()) << "the record as the rules post it";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + (kind == kNewsAttacked ? " (attacked)" : " (was attacked)"));
            NewsRecord news = sound;
            c.change(*reinterpret_cast<BattleRecord*>(news.FightRecord()));
            std::memcpy(log.data(), news.data(), kNewsRecordSize);
            const FileFindings findings = CheckGameState(tables, view);
            if (!c.field) {
                EXPECT_TRUE(findings.empty()) << findings.front().text;
                continue;
            }
            ASSERT_EQ(findings.size(), 1u);
            EXPECT_EQ(findings[0].level, kImpossible);
            EXPECT_EQ(findings[0].text.rfind(std::string("news 0, fight, ") + c.field + ":", 0),
                      0u)
                << findings[0].text;
        }
    }
}

}  // namespace
}  // namespace zv::rules
