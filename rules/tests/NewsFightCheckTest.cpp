/*
 * Builds an attack news record shaped as the rules post it, then changes one field of its embedded
 * fight record at a time and requires the game-state check to report nothing for each variant.
 * SoundAttackNews fills the news header and both battle sides. The test copies each variant into
 * the first slot of a news log whose other slots hold the empty-slot marker, and points a
 * GameStateView at that log. Every case runs once for kNewsAttacked and once for kNewsWasAttacked,
 * which differ only in the country set on the news.
 */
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
    // Time is kept in whole hours with the minute stored apart: 3 * 24 + 5 = 77 stands for day 3,
    // hour 5.
    news.SetTimeHours(3 * 24 + 5);
    news.SetMinute(12);
    news.SetHexXY(5, 7);
    // An attacked news belongs to country 0 and a was-attacked news to country 1, matching the two
    // battle sides below.
    news.SetCountry(kind == kNewsAttacked ? 0 : 1);
    news.SetFirstTroop(2);
    news.SetFirstIcon(3);
    news.SetSecondTroop(41);
    news.SetSecondIcon(12 + 4);
    // The fight record lives inside the news bytes, so writing through this reference fills the
    // sides in place and the returned copy carries them.
    auto& fight = *reinterpret_cast<BattleRecord*>(news.FightRecord());
    for (int s = 0; s < 2; ++s) {
        BattleSide& side = fight.Side(s);
        // The side troops repeat FirstTroop 2 and SecondTroop 41 set above, so header and fight
        // record agree.
        side.SetTroop(s == 0 ? 2 : 41);
        side.SetCountry(static_cast<std::uint8_t>(s));
        // Six bytes copy the five letters and their terminating zero.
        std::memcpy(side.data() + BattleSide::kName, s == 0 ? "Alpha" : "Bravo", 6);
        side.bytes[BattleSide::kAltitudeClass] = 3;
        side.bytes[BattleSide::kTerrainClass] = 0;
        for (int m = 0; m < kBattleMemberCount; ++m) {
            BattleMember& member = side.Member(m);
            // Only member 0 holds a unit (unit 0); the others get -1 and the loop skips the rest
            // of their fields.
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

// The fight panes clip or skip every number of a fight record they draw by, and write a side's
// name as it stands (at most 24 bytes), so a saved game's news keeps any of them. Each case
// changes one field.
TEST(NewsFightBounds, EveryFieldIsTaken) {
    TableDirectory tables;
    testing::RuleTableWriter::Basic().InstallInto(tables);
    // The unit count feeds the "a unit beyond the last" case, which sets the unit to exactly this
    // count, one past the last index.
    const int units = tables.GetTableRecordCount(TableId::UnitInfo);
    ASSERT_GT(units, 0);

    using Change = std::function<void(BattleRecord&)>;
    struct Case {
        std::string what;
        Change change;
    };
    // side and fighter build changes that overwrite a single byte, of a side or of that side's
    // member 0.
    auto side = [](int s, std::size_t offset, std::uint8_t v) {
        return [=](BattleRecord& f) { f.Side(s).bytes[offset] = v; };
    };
    auto fighter = [](int s, std::size_t offset, std::uint8_t v) {
        return [=](BattleRecord& f) { f.Side(s).Member(0).SetU8(offset, v); };
    };
    const std::size_t places = 39;  // machines the panes place
    const std::vector<Case> cases = {
        {"attacker country 4 (unseen)", side(0, BattleSide::kCountry, 4)},
        {"attacker country 5", side(0, BattleSide::kCountry, 5)},
        {"target country 255", side(1, BattleSide::kCountry, 255)},
        {"target altitude class 6", side(1, BattleSide::kAltitudeClass, 6)},
        {"attacker terrain 29", side(0, BattleSide::kTerrainClass, 29)},
        {"a name of 24 bytes",
         [](BattleRecord& f) { std::memset(f.Side(1).data() + BattleSide::kName, 'x', 24); }},
        {"a name without its end",
         [](BattleRecord& f) { std::memset(f.Side(1).data() + BattleSide::kName, 'x', 25); }},
        {"a name with DEL", [](BattleRecord& f) { f.Side(0).bytes[BattleSide::kName + 2] = 0x7F; }},
        {"a name with a TAB and an escape sequence",
         [](BattleRecord& f) { std::memcpy(f.Side(0).data() + BattleSide::kName, "\tA\x1b[2J", 7); }},
        {"names of 0xFF bytes",
         [](BattleRecord& f) {
             for (int s = 0; s < 2; ++s)
                 std::memset(f.Side(s).data() + BattleSide::kName, 0xFF, BattleSide::kNameSize);
         }},
        {"a unit beyond the last",
         [units](BattleRecord& f) { f.Side(0).Member(0).SetUnit(std::int16_t(units)); }},
        {"unit -2", [](BattleRecord& f) { f.Side(1).Member(0).SetUnit(-2); }},
        {"255 machines", fighter(1, BattleMember::kStrength, 255)},
        {"3 left of 2", fighter(0, BattleMember::kSurvivors, 3)},
        {"places for 255", fighter(0, places, 255)},
        {"weapon slot 6", fighter(0, BattleMember::kWeaponSlot, 6)},
        {"action 9", fighter(1, BattleMember::kAction, 9)},
        {"action 254", fighter(0, BattleMember::kAction, 254)},
    };
    // Every slot starts as the empty marker, so the check sees only the record copied into the
    // first slot.
    std::vector<std::uint8_t> log(kNewsLogBytes, kNewsEmptySlot);
    GameStateView view;
    view.game = true;
    view.news = log.data();
    for (const NewsKind kind : {kNewsAttacked, kNewsWasAttacked}) {
        const NewsRecord sound = SoundAttackNews(kind);
        std::memcpy(log.data(), sound.data(), kNewsRecordSize);
        // The unchanged record must pass first; otherwise a passing case could not be told from a
        // check that rejects everything.
        ASSERT_TRUE(CheckGameState(tables, view).empty()) << "the record as the rules post it";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + (kind == kNewsAttacked ? " (attacked)" : " (was attacked)"));
            // Each case starts from a fresh copy of the sound record, so changes never add up
            // across cases.
            NewsRecord news = sound;
            c.change(*reinterpret_cast<BattleRecord*>(news.FightRecord()));
            std::memcpy(log.data(), news.data(), kNewsRecordSize);
            const FileFindings findings = CheckGameState(tables, view);
            EXPECT_TRUE(findings.empty()) << findings.front().text;
        }
    }
}

}  // namespace
}  // namespace zv::rules
