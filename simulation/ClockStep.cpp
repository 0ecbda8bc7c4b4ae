/*
 * Runs one simulation step. It takes in orders and builds a shadow game context over the tables,
 * then refreshes terrain, occupancy and visibility. It plans corps targets, ticks sites and
 * upkeep, and reseeds the game random. Each troop then checks resupply, chooses a target, decides
 * an action and executes its order. Afterwards the step advances the clock, pays site income on a
 * new day, judges the camps, runs production at hours 0 and 12, and flushes the command journal.
 * The ClockHost supplies time, speed, settings and pending net actions, and PhaseTimer adds each
 * phase's duration to an optional profile.
 */
#include "simulation/ClockStep.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <vector>

#include "rules/combat/TargetChoice.h"
#include "rules/context/ShadowGameContext.h"
#include "rules/countries/Income.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/Visibility.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "simulation/AutoBehaviour.h"
#include "simulation/AutoResupply.h"
#include "simulation/Judgement.h"
#include "simulation/OrderExecution.h"
#include "simulation/Production.h"
#include "simulation/SiteUpkeep.h"

namespace zv::sim {

namespace {

// Upper bound for the game speed; host values outside 0..5 are clamped into that range.
constexpr int kMaxGameSpeed = 5;

// Measures the phases of one step into a profile, when there is one.
class PhaseTimer {
  public:
    explicit PhaseTimer(StepProfile* profile) : profile_(profile) {
        if (profile_) last_ = Clock::now();
    }
    // Adds the time since construction or since the previous End to the phase's slot; a phase
    // ended twice in one step accumulates both spans.
    void End(StepPhase phase) {
        if (!profile_) return;
        const Clock::time_point now = Clock::now();
        profile_->nanoseconds[static_cast<int>(phase)] += static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count());
        last_ = now;
    }

  private:
    using Clock = std::chrono::steady_clock;
    StepProfile* profile_;
    Clock::time_point last_{};
};

// True only for a troop with no action counter, no move delay, no order and no destination.
bool IsIdleForDecision(rules::TroopCursor& troops) {
    return troops.GetActionCounter() == 0 && troops.GetMoveDelay() == 0 && troops.GetOrder() == 0 &&
           troops.GetDestination() == rules::kNoHex;
}

// The automatic engagement of the troop's formation, or a computer-led country in play.
bool DecidesForItself(rules::GameContext& shadow, rules::TroopCursor& troops) {
    if (rules::GetCurrentFormationByte236(troops) != 0) return true;
    rules::CountryCursor& countries = shadow.Countries();
    if (!countries.Select(troops.GetCountry())) return false;
    const std::uint8_t participation = countries.GetParticipation();
    return countries.GetState() == 1 && (participation == 1 || participation == 3);
}

// Journals the header's current day, hour, minute and daytime, with newDay 1 only when the clock
// crossed into a new day.
void WriteClock(CommandSink& journal, rules::ScenarioHeaderCursor& header, std::uint16_t newDay) {
    WriteCommand(journal, ClockCommand{.day = header.GetDay(),
                                       .hour = header.GetHour(),
                                       .minute = header.GetMinute(),
                                       .daytime = header.GetDaytime(),
                                       .newDay = newDay});
}

}  // namespace

std::int64_t ClockHost::GetCalendarSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Example: t1 = t2 = 100000 multiply to 10^10, which wraps to 1410065408 and yields seed 21516. A
// product that wraps negative gives a negative quotient, which wraps again on the cast.
std::uint16_t MakeStepSeed(std::int64_t t1, std::int64_t t2) {
    // A wrapping 32-bit product, divided with truncation toward zero.
    const auto a = static_cast<std::uint32_t>(t1);
    const auto b = static_cast<std::uint32_t>(t2);
    const auto product = static_cast<std::int32_t>(a * b);
    return static_cast<std::uint16_t>(product / 65534);
}

// Speed 0 gives 52 paced calls per step and speed 5 gives 2; each speed step saves 10 calls.
int PacedCallsPerStep(int speed) {
    const int s = std::clamp(speed, 0, kMaxGameSpeed);
    return 52 - 10 * s;
}

namespace {

// Uses the environment's shared route searches when present; otherwise it creates a set over the
// simulation's tables, owned through own.
rules::RouteSearchSet* WorldSearches(Simulation& sim, std::unique_ptr<rules::RouteSearchSet>& own) {
    if (rules::RouteSearchSet* searches = sim.ContextEnv().routeSearches) return searches;
    own = std::make_unique<rules::RouteSearchSet>(sim.Tables());
    return own.get();
}

}  // namespace

// Without a host, the built-in default host is used.
ClockStep::ClockStep(Simulation& sim, ClockHost* host)
    : sim_(&sim),
      host_(host ? host : &defaultHost_),
      searches_(WorldSearches(sim, ownSearches_)),
      context_(sim, *searches_, corps_) {}

ClockStep::~ClockStep() = default;

void ClockStep::ReloadTerrain() {
    // Read the terrain now, and make room for the searches the troops will keep: the first
    // step then writes to memory already in place instead of paying a page fault for every
    // new page (about 130 of them on the default maps, each some 10-20 us on a virtual
    // machine). The step reloads again only when the sites change.
    terrainKnown_ = false;
    // Clearing terrainKnown_ forces the reload even when the sites are unchanged.
    ReloadTerrainIfSitesChanged();
    rules::TroopCursor troops(sim_->Tables(), rules::TableId::ShadowTroop);
    std::vector<std::uint16_t> inPlay;
    // Search memos are reserved only for used troop records that have members.
    for (std::uint16_t t = 0; t < rules::kTroopTableLimit; ++t) {
        if (troops.Select(t) && troops.GetRecord()->IsUsed() && troops.HasMembers()) {
            inPlay.push_back(t);
        }
    }
    searches_->ReserveTroopMemos(inPlay);
}

void ClockStep::ReloadTerrainIfSitesChanged() {
    // Records kind, X and Y from each 8-byte site record; any change, or the first call, reloads
    // all terrain.
    std::array<std::uint8_t, 3 * 200> now{};
    const std::uint8_t* sites = sim_->Tables().GetTableBase(rules::TableId::ShadowSite);
    for (int s = 0; s < rules::kSiteCount; ++s) {
        const std::uint8_t* r = sites + 8 * s;
        now[3 * s] = r[rules::SiteRecord::kKind];
        now[3 * s + 1] = r[rules::SiteRecord::kX];
        now[3 * s + 2] = r[rules::SiteRecord::kY];
    }
    if (terrainKnown_ && now == terrainSites_) return;
    terrainSites_ = now;
    terrainKnown_ = true;
    searches_->ReloadAllTerrain();
}

std::int16_t ClockStep::RealTimeTick(int paced) {
    // Pacing applies only when the host reports a speed. Example at speed 5: the limit is 0, so
    // the first call raises pacing_ to 1 and returns, and the second resets it and runs the step.
    if (paced != 0) {
        if (const std::optional<int> speed = host_->GetGameSpeed()) {
            sim_->ShareGameSpeed(std::clamp(*speed, 0, kMaxGameSpeed));
            // The counter runs 0..limit and one more call passes: limit + 2 calls per step.
            const auto limit = static_cast<std::uint32_t>(PacedCallsPerStep(*speed) - 2);
            if (limit >= pacing_) {
                ++pacing_;
                return 0;
            }
            pacing_ = 0;
        }
        // Paced ticks also wait while any busy bit or player wait is set; unpaced ticks skip this
        // check.
        if (sim_->GetBusyMask() != 0 || sim_->GetCombinedWaitWord() != 0) return 0;
    }
    // Once a game end has been journalled, no further step runs.
    if (gameOver_.load() != 0) return 0;

    PhaseTimer timer(profile_);
    const std::uint64_t searchesBefore = context_.counters.routeSearches;
    CommandSink& journal = *sim_;
    context_.settings = host_->GetBehaviourSettings();

    sim_->ProcessIncomingOrders();
    timer.End(StepPhase::Orders);

    // Incoming orders are processed before the shadow context is built over the tables.
    rules::ShadowGameContext shadow(sim_->Tables(), context_.Env());
    searches_->Sim().SetRoutesCutShort(context_.fastSearches);
    searches_->SetReuseTroopSearches(context_.fastSearches);
    ReloadTerrainIfSitesChanged();
    shadow.RebuildTroopOccupancy();
    rules::RecomputeVisibility(shadow);
    rules::ScenarioHeaderCursor& header = shadow.Header();
    // Day 0 marks a game not yet started: it becomes day 1, and the clock and a refresh are
    // journalled once.
    if (header.GetDay() == 0) {
        header.SetDay(1);
        WriteClock(journal, header, 0);
        WriteCommand(journal, RefreshCommand{});
    }
    timer.End(StepPhase::Prepare);

    PlanCorpsTargets(context_, shadow);
    timer.End(StepPhase::Plan);

    int result = ProcessSitesTick(context_, shadow);
    timer.End(StepPhase::Production);

    // The seed comes from two back-to-back calendar reads. Upkeep still runs on the previous
    // random state, and the seed is journalled only after seeding.
    const std::int64_t t1 = host_->GetCalendarSeconds();
    const std::int64_t t2 = host_->GetCalendarSeconds();
    const std::uint16_t seed = MakeStepSeed(t1, t2);
    RunStepUpkeep(context_, shadow);
    rules::SeedGameRandom(sim_->Random(), seed);
    WriteCommand(journal, SeedCommand{.seed = seed});
    timer.End(StepPhase::Upkeep);

    rules::TroopCursor& troops = shadow.Troops();
    JournalOrderCommands orderCommands(journal);
    context_.NewTroopLoop();
    // Every troop table slot is visited, but a troop off the map only while under a launch order;
    // currentTroop tells the step context which troop is being handled.
    for (std::uint16_t i = 0; i < rules::kTroopTableLimit; ++i) {
        context_.currentTroop = i;
        if (!troops.Select(i) || !troops.HasMembers()) continue;
        if (troops.GetOrderKind() != rules::kOrderLaunch && !troops.IsOnMap()) continue;

        CheckTroopResupply(context_, shadow, i);

        // DecidesForItself reads the country table only: the troop stays selected. The target
        // choice moves the cursor, so the second question selects the troop again.
        if (troops.Select(i) && IsIdleForDecision(troops) && DecidesForItself(shadow, troops) &&
            !(troops.GetStateFlags() & rules::kTroopLaunchedPart)) {
            rules::ChooseTarget(shadow, i, 0, orderCommands, context_.TargetChoice());
        }

        // Only troops below kMapTroopCount decide actions, while any troop may choose a target
        // first.
        if (i < rules::kMapTroopCount && troops.Select(i) && IsIdleForDecision(troops) &&
            DecidesForItself(shadow, troops) &&
            !(troops.GetStateFlags() & rules::kTroopLaunchedPart)) {
            DecideTroopAction(context_, shadow, i);
        }

        // Resupply, target choice and decision may move the cursor, so the troop is selected again
        // before its order runs.
        troops.Select(i);
        if (ExecuteTroopOrder(context_, i)) result = 1;
    }
    context_.currentTroop = rules::kNoTroop;
    timer.End(StepPhase::Troops);

    // Site income is added only when the clock advance crosses into a new day.
    const int newDay = header.AdvanceClock();
    if (newDay) rules::AddSiteIncome(shadow);
    WriteClock(journal, header, newDay ? 1 : 0);

    JudgeInputs judge;
    judge.journal = &journal;
    judge.tables = &sim_->Tables();
    judge.singlePlay = sim_->IsSinglePlay() != 0;
    judge.playerCountry = sim_->GetPlayerCountry();
    std::uint8_t winners = 0;
    std::uint8_t losers = 0;
    // A judgement with any winner or loser journals the game end, including whether the day limit
    // passed. It also sets gameOver_, which stops every later tick.
    if (JudgeCamps(shadow, judge, winners, losers) && (winners != 0 || losers != 0)) {
        WriteCommand(
            journal,
            GameEndCommand{.winners = winners,
                           .losers = losers,
                           .timeLimit = static_cast<std::uint16_t>(header.IsDayLimitPassed())});
        gameOver_.store(1);
    }
    WriteCommand(journal, RefreshCommand{});
    if (const int action = host_->GetPendingNetAction(); action != 0) {
        WriteCommand(journal, NoticeCommand{.kind = static_cast<std::uint16_t>(action),
                                            .country = sim_->GetPlayerCountry()});
    }
    timer.End(StepPhase::Judgement);
    // Production rounds run only at minute 0 of hours 0 and 12; their time adds to the Production
    // phase, which already holds the sites tick.
    if ((header.GetHour() == 0 || header.GetHour() == 12) && header.GetMinute() == 0 &&
        IsProductionEnabled(shadow)) {
        RunProductionRound(context_, shadow);
    }
    timer.End(StepPhase::Production);

    // The tap sees the outgoing commands before the journal is flushed.
    if (tap_) tap_(sim_->OutgoingCommands());
    sim_->FlushCommandJournal();
    timer.End(StepPhase::Journal);
    if (profile_) profile_->routeSearches += context_.counters.routeSearches - searchesBefore;
    // Returns the sites tick's result, raised to 1 when any troop order executed.
    return static_cast<std::int16_t>(result);
}

}  // namespace zv::sim
