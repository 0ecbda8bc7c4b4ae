/*
 * Checks JudgeCamps, which decides whether the game has ended and which countries win or lose,
 * across a table of four-country scenarios, and checks RetireCountry on a departing participant.
 * Each case sets state, participation, alliances, headquarters troops, sites, losses and funds in
 * a StepWorld, then runs JudgeCamps on a shadow. It compares the return value, the winner and
 * loser bitmasks (bit k for country k) and the country-fall commands that were journaled. At the
 * day limit the cases expect capitals to be weighed first, then site value, then fewest losses,
 * then most funds; among tied camps, the first in country order wins.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "rules/records/CountryTable25Record.h"
#include "simulation/Judgement.h"
#include "simulation/tests/StepFixture.h"

namespace zv::sim::steptest {
namespace {

// Shorthands for the three participation values, which keep each row of the case table short.
constexpr std::uint8_t P = kPlayedByParticipant;
constexpr std::uint8_t C = kPlayedByComputer;
constexpr std::uint8_t X = kNotTakingPart;

// A site for AddSite: its kind and owning country. Going by the case names, kinds 0 to 5 are
// capital, large city, city, town, airport and port. The tie results give a town 1, a city,
// airport or port 2, and a large city 3, which equals port plus town.
struct SiteSpec {
    int kind;
    int owner;
};

// Fields a case leaves out are zero: no sites, losses, funds or fall commands, the day limit not
// passed, not single play, player country 0.
struct JudgeCase {
    // Used as the test name, so it must be unique and a valid identifier.
    const char* name = "";
    // In this and every per-country array below, index k is country k.
    std::uint8_t state[4] = {};
    std::uint8_t participation[4] = {};
    std::uint8_t alliance[4] = {};  // own bit added by the test
    std::uint8_t hq = 0;            // countries with a headquarters troop
    bool dayLimitPassed = false;
    bool singlePlay = false;
    // Passed on as JudgeInputs::playerCountry and used nowhere in the setup.
    std::uint8_t player = 0;
    // Placed in list order along row 20.
    std::vector<SiteSpec> sites = {};
    int losses[4] = {};                                  // troops lost of altitude class 1
    std::vector<std::array<int, 3>> lossesByClass = {};  // {country, class 1-5, count}
    // The setup turns a zero entry into 1000, so no case can leave a country with empty funds.
    std::int32_t funds[4] = {};
    // Expected.
    int result = 0;
    std::uint8_t winners = 0;
    std::uint8_t losers = 0;
    // The countries JudgeCamps must journal a fall for, in journal order.
    std::vector<int> fallCommands = {};
};

class JudgementTest : public StepWorld, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(JudgementTest, DecidesTheEndOfTheGame) {
    const JudgeCase& c = GetParam();
    rules::CountryCursor countries(tables);
    int y = 2;
    // Countries go on rows 2, 5, 8 and 11, with the plain troop at x 3 and the headquarters at x
    // 5, so no two troops share a hex.
    for (int k = 0; k < 4; ++k) {
        // A zero in .funds becomes 1000. EverythingEqualEveryCampLoses thus sets country 0's 3000
        // against camp {1, 2} at 1500 + 1500 = 3000, and every camp loses.
        map.Country(static_cast<std::uint8_t>(k), c.funds[k] ? c.funds[k] : 1000);
        countries.Select(k);
        countries.SetState(c.state[k]);
        countries.SetParticipation(c.participation[k]);
        // Each country is always allied with itself, e.g. country 1 with .alliance 4 gets mask
        // 0b0110.
        countries.SetAllianceMask(static_cast<std::uint8_t>(c.alliance[k] | (1u << k)));
        // Only in-play countries get a plain troop. One without its hq bit has no headquarters,
        // and the cases expect it to fall, as country 0 does in LastHqLostAndTheRestAllied.
        if (c.state[k] == kCountryInPlay)
            map.AddTroop(static_cast<std::uint8_t>(k), 3, y, {kInfantry});
        if (c.hq & (1u << k)) map.AddTroop(static_cast<std::uint8_t>(k), 5, y, {kHeadquarters});
        y += 3;
    }
    int x = 8;
    // Sites run along row 20 from x 8, one hex apart.
    for (const SiteSpec& s : c.sites) map.AddSite(s.kind, s.owner, x++, 20);
    for (int k = 0; k < 4; ++k) {
        // Country stats records are 44 bytes apart, and .losses writes only the first loss byte,
        // class 1.
        tables.GetTableBase(
            rules::TableId::CountryStats)[44 * k + rules::CountryTable25Record::kTroopsLost] =
            static_cast<std::uint8_t>(c.losses[k]);
    }
    // This runs after .losses, so an entry for class 1 replaces that value, and class c lands c -
    // 1 bytes further on. In LossesOfEveryAltitudeClassCount, country 0 loses 1 + 1 = 2 against
    // country 1's 3 and wins. In LossesOfTheLastClassAloneDecide, country 0's two class-5 losses
    // lose to country 1's one class-4 loss.
    for (const auto& [k, altitudeClass, count] : c.lossesByClass) {
        tables.GetTableBase(
            rules::TableId::CountryStats)[44 * k + rules::CountryTable25Record::kTroopsLost +
                                          altitudeClass - 1] = static_cast<std::uint8_t>(count);
    }
    rules::ScenarioHeaderCursor header(tables);
    // Day 5 is past a limit of 4 but not a limit of 10.
    header.SetDay(5);
    header.SetDayLimit(c.dayLimitPassed ? 4 : 10);
    Ready();

    auto shadow = Shadow();
    JudgeInputs in;
    in.journal = sim.get();
    in.tables = &tables;
    in.singlePlay = c.singlePlay;
    in.playerCountry = c.player;
    // 0xEE shows any output left unwritten; the masks are only compared when the result is 1.
    std::uint8_t winners = 0xEE, losers = 0xEE;
    EXPECT_EQ(JudgeCamps(*shadow, in, winners, losers), c.result);
    if (c.result == 1) {
        EXPECT_EQ(winners, c.winners);
        EXPECT_EQ(losers, c.losers);
    }
    std::vector<int> falls;
    // Only country-fall records are collected, and each must carry a zero keep-state byte.
    for (const CommandView& v : Journal()) {
        if (v.opcode != kCmdCountryFall) continue;
        falls.push_back(v.U8(CountryFallRecord::kCountry));
        EXPECT_EQ(v.U8(CountryFallRecord::kKeepState), 0);
    }
    EXPECT_EQ(falls, c.fallCommands);
    // The fall must already show in the country's state when the check runs, not only in the
    // journal.
    for (int k : c.fallCommands)
        EXPECT_EQ(Country(k)[rules::CountryRecord::kState], kCountryFallen);
}

// CountryOutWithoutNoParticipationBlocksTheJudgement expects result 1 with both masks zero and no
// fall, even though country 1 is in play without headquarters. CampFundsAddUpWithoutOverflow gives
// camp {0, 1, 2} a total of 3 × 999999999 = 2999999997, above the int32 maximum of 2147483647.
// Against country 3's 1000, that camp must still win, so the sum must not wrap.
// DayLimitAllHoldCapitalsSitesDecide gives country 0 two towns for 2 and country 1 a large city
// for 3, so country 1 wins.
const JudgeCase kCases[] = {
    {.name = "LastHqLostAndTheRestAllied",
     .state = {1, 1, 1, 0},
     .participation = {P, P, P, X},
     .alliance = {0, 4, 2, 0},
     .hq = 0b0110,
     .singlePlay = true,
     .player = 1,
     .result = 1,
     .winners = 0b0110,
     .losers = 0b0001,
     .fallCommands = {0}},
    {.name = "SurvivorsNotAlliedWarGoesOn",
     .state = {1, 1, 1, 0},
     .participation = {P, P, P, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .singlePlay = true,
     .result = 0,
     .winners = 0,
     .losers = 0,
     .fallCommands = {2}},
    {.name = "NobodyFallsNothingHappens",
     .state = {1, 1, 0, 0},
     .participation = {P, C, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .singlePlay = true,
     .result = 0,
     .winners = 0,
     .losers = 0},
    {.name = "ComputerNotAlliedWithComputerDoesNotStopTheCamp",
     .state = {1, 1, 1, 1},
     .participation = {P, C, C, P},
     .alliance = {0b0110, 0b0001, 0b0001, 0},
     .hq = 0b0111,
     .singlePlay = true,
     .result = 1,
     .winners = 0b0111,
     .losers = 0b1000,
     .fallCommands = {3}},
    // Once no participant stands, the survivors win whether or not they are allied.
    {.name = "PlayerFallsWhileUnalliedComputersFightOn",
     .state = {1, 1, 1, 0},
     .participation = {P, C, C, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0110,
     .singlePlay = true,
     .player = 0,
     .result = 1,
     .winners = 0b0110,
     .losers = 0b0001,
     .fallCommands = {0}},
    {.name = "LastParticipantFallsWhileUnalliedComputersFightOn",
     .state = {3, 1, 1, 1},
     .participation = {P, C, C, P},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0110,
     .player = 3,
     .result = 1,
     .winners = 0b0110,
     .losers = 0b1001,
     .fallCommands = {3}},
    {.name = "ParticipantStandsAgainstAComputerWarGoesOn",
     .state = {1, 1, 1, 1},
     .participation = {P, C, C, P},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .player = 3,
     .result = 0,
     .winners = 0,
     .losers = 0,
     .fallCommands = {2, 3}},
    {.name = "ComputerOnlyEnemyCampsWinTogether",
     .state = {1, 1, 1, 0},
     .participation = {C, C, C, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0110,
     .singlePlay = true,
     .player = 6,
     .result = 1,
     .winners = 0b0110,
     .losers = 0b0001,
     .fallCommands = {0}},
    {.name = "ComputerOnlyAlliedSurvivorsWin",
     .state = {1, 1, 1, 0},
     .participation = {C, C, C, X},
     .alliance = {0, 4, 2, 0},
     .hq = 0b0110,
     .singlePlay = true,
     .player = 6,
     .result = 1,
     .winners = 0b0110,
     .losers = 0b0001,
     .fallCommands = {0}},
    {.name = "CountryOutWithoutNoParticipationBlocksTheJudgement",
     .state = {1, 1, 0, 0},
     .participation = {P, P, P, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0001,
     .singlePlay = true,
     .result = 1,
     .winners = 0,
     .losers = 0},
    {.name = "EarlierFallenCountryCountsAsLoser",
     .state = {1, 1, 3, 0},
     .participation = {P, P, P, X},
     .alliance = {2, 1, 0, 0},
     .hq = 0b0010,
     .singlePlay = true,
     .result = 1,
     .winners = 0b0010,
     .losers = 0b0101,
     .fallCommands = {0}},
    {.name = "DayLimitSinglePlayPlayerLoses",
     .state = {1, 1, 0, 0},
     .participation = {P, C, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .dayLimitPassed = true,
     .singlePlay = true,
     .player = 1,
     .result = 1,
     .winners = 0,
     .losers = 0b0010},
    {.name = "DayLimitWithoutLocalCountryComparesCamps",
     .state = {1, 1, 0, 0},
     .participation = {C, C, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .dayLimitPassed = true,
     .singlePlay = true,
     .player = 6,
     .sites = {{0, 0}},
     .result = 1,
     .winners = 0b0001,
     .losers = 0b0010},
    {.name = "DayLimitCapitalHolderWins",
     .state = {1, 1, 1, 0},
     .participation = {P, P, P, X},
     .alliance = {4, 0, 1, 0},
     .hq = 0b0111,
     .dayLimitPassed = true,
     .sites = {{0, 1}},
     .result = 1,
     .winners = 0b0010,
     .losers = 0b0101},
    // Allies of a holder hold too, in country order: 1 through its ally 3, then 2 through 1.
    {.name = "DayLimitAlliesOfACapitalHolderHoldItToo",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .alliance = {0, 0b1100, 0b0010, 0b0010},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .sites = {{0, 3}},
     .result = 1,
     .winners = 0b1110,
     .losers = 0b0001},
    {.name = "DayLimitAllHoldCapitalsSitesDecide",
     .state = {1, 1, 0, 0},
     .participation = {P, P, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .dayLimitPassed = true,
     .sites = {{0, 0}, {0, 1}, {1, 1}, {3, 0}, {3, 0}},
     .result = 1,
     .winners = 0b0010,
     .losers = 0b0001},
    // A port weighs as a city: a port and a town tie with a large city, and with equal losses
    // and funds every camp loses. A lighter or heavier port would hand one camp the win.
    {.name = "PortWeighsAsMuchAsACity",
     .state = {1, 1, 0, 0},
     .participation = {P, P, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .dayLimitPassed = true,
     .sites = {{1, 0}, {5, 1}, {3, 1}},
     .result = 1,
     .winners = 0,
     .losers = 0b0011},
    // Four camps at the day limit, no capitals anywhere: the best value wins, the first of the
    // camps that tie at the top, wherever it stands in the order.
    {.name = "ThreeCampsTiedAtTheTopSiteScoreFirstOfThemWins",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .sites = {{2, 0}, {1, 1}, {1, 2}, {1, 3}},
     .result = 1,
     .winners = 0b0010,
     .losers = 0b1101},
    {.name = "BestSiteScoreLastInTheOrderWins",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .sites = {{3, 0}, {3, 1}, {3, 2}, {1, 3}},
     .result = 1,
     .winners = 0b1000,
     .losers = 0b0111},
    // Camps {0, 1}, {2} and {3} at 2 points each (two towns, a city, an airport): the first camp.
    {.name = "ThreeAlliedCampsTiedSiteScoreTheFirstCampWins",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .alliance = {0b0010, 0b0001, 0, 0},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .sites = {{3, 0}, {3, 1}, {2, 2}, {4, 3}},
     .result = 1,
     .winners = 0b0011,
     .losers = 0b1100},
    {.name = "FourCampsTiedEverywhereEveryCampLoses",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .sites = {{2, 0}, {5, 1}, {4, 2}, {2, 3}},
     .losses = {1, 1, 1, 1},
     .funds = {700, 700, 700, 700},
     .result = 1,
     .winners = 0,
     .losers = 0b1111},
    {.name = "ThreeCampsTiedAtTheFewestLossesFirstOfThemWins",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .losses = {5, 2, 2, 2},
     .result = 1,
     .winners = 0b0010,
     .losers = 0b1101},
    {.name = "FewestLossesLastInTheOrderWins",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .losses = {3, 3, 3, 1},
     .result = 1,
     .winners = 0b1000,
     .losers = 0b0111},
    {.name = "ThreeCampsTiedAtTheMostFundsFirstOfThemWins",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .funds = {1000, 5000, 5000, 5000},
     .result = 1,
     .winners = 0b0010,
     .losers = 0b1101},
    {.name = "MostFundsLastInTheOrderWins",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .funds = {1000, 1000, 1000, 9000},
     .result = 1,
     .winners = 0b1000,
     .losers = 0b0111},
    {.name = "EqualSitesLossesDecide",
     .state = {1, 1, 0, 0},
     .participation = {P, P, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .dayLimitPassed = true,
     .sites = {{2, 0}, {4, 1}},
     .losses = {3, 1, 0, 0},
     .result = 1,
     .winners = 0b0010,
     .losers = 0b0001},
    // Every altitude class counts: country 0 lost one ship and one aircraft, country 1 three
    // ground troops.
    {.name = "LossesOfEveryAltitudeClassCount",
     .state = {1, 1, 0, 0},
     .participation = {P, P, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .dayLimitPassed = true,
     .lossesByClass = {{0, 1, 1}, {0, 5, 1}, {1, 3, 3}},
     .result = 1,
     .winners = 0b0001,
     .losers = 0b0010},
    {.name = "LossesOfTheLastClassAloneDecide",
     .state = {1, 1, 0, 0},
     .participation = {P, P, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .dayLimitPassed = true,
     .lossesByClass = {{0, 5, 2}, {1, 4, 1}},
     .result = 1,
     .winners = 0b0010,
     .losers = 0b0001},
    {.name = "EqualLossesFundsDecide",
     .state = {1, 1, 0, 0},
     .participation = {P, P, X, X},
     .alliance = {0, 0, 0, 0},
     .hq = 0b0011,
     .dayLimitPassed = true,
     .losses = {2, 2, 0, 0},
     .funds = {5000, 4000, 0, 0},
     .result = 1,
     .winners = 0b0001,
     .losers = 0b0010},
    {.name = "EverythingEqualEveryCampLoses",
     .state = {1, 1, 1, 0},
     .participation = {P, P, P, X},
     .alliance = {0, 4, 2, 0},
     .hq = 0b0111,
     .dayLimitPassed = true,
     .funds = {3000, 1500, 1500, 0},
     .result = 1,
     .winners = 0,
     .losers = 0b0111},
    {.name = "CampFundsAddUpWithoutOverflow",
     .state = {1, 1, 1, 1},
     .participation = {P, P, P, P},
     .alliance = {0b0110, 0b0101, 0b0011, 0},
     .hq = 0b1111,
     .dayLimitPassed = true,
     .funds = {999999999, 999999999, 999999999, 1000},
     .result = 1,
     .winners = 0b0111,
     .losers = 0b1000},
    {.name = "FallenAllyLeavesItsCamp",
     .state = {3, 1, 1, 0},
     .participation = {P, P, P, X},
     .alliance = {2, 1, 0, 0},
     .hq = 0b0110,
     .dayLimitPassed = true,
     .player = 1,
     .sites = {{0, 1}, {0, 2}, {1, 1}},
     .result = 1,
     .winners = 0b0010,
     .losers = 0b0100},
};

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Scenarios, JudgementTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class RetireTest : public StepWorld {};

TEST_F(RetireTest, DepartedParticipantKeepsStateThenFallsWithoutHeadquarters) {
    // Country 1's headquarters troop, which the retirement must take off the map.
    const std::uint16_t hq = map.AddTroop(1, 4, 4, {kHeadquarters});
    map.AddTroop(0, 8, 8, {kHeadquarters});
    // A capital (kind 0) owned by country 1, which must become neutral and turn into a large city.
    const std::uint16_t site = map.AddSite(0, 1, 10, 10);
    Ready();
    auto shadow = Shadow();
    // The state stays in play after this call. Because its headquarters is gone, the judgement
    // below makes country 1 fall.
    RetireCountry(*shadow, 1, 1);
    EXPECT_EQ(Country(1)[rules::CountryRecord::kState], kCountryInPlay);
    EXPECT_FALSE(Troop(hq).IsUsed());
    EXPECT_EQ(Site(site)[rules::SiteRecord::kOwner], rules::kNeutralCountry);
    EXPECT_EQ(Site(site)[rules::SiteRecord::kKind], 1) << "a neutral capital is a large city";

    JudgeInputs in;
    in.journal = sim.get();
    in.tables = &tables;
    std::uint8_t winners = 0, losers = 0;
    // Country 0 alone still has a headquarters, so the game ends with 0 winning and 1 losing and
    // fallen.
    EXPECT_EQ(JudgeCamps(*shadow, in, winners, losers), 1);
    EXPECT_EQ(winners, 0b0001);
    EXPECT_EQ(losers, 0b0010);
    EXPECT_EQ(Country(1)[rules::CountryRecord::kState], kCountryFallen);

    // A second retirement of a fallen country changes nothing.
    map.AddSite(2, 4, 12, 12);
    RetireCountry(*shadow, 1, 0);
    EXPECT_EQ(Country(1)[rules::CountryRecord::kState], kCountryFallen);
}

}  // namespace
}  // namespace zv::sim::steptest
