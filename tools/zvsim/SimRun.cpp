/*
 * Runs the headless game for the run command and reports on it. PlayOnce loads a host game and
 * steps it once per minute, writing a day line whenever the scenario day changes and recording
 * each step's thread processor time and wall time. With the replay check, two replica worlds copy
 * the host's tables, execute the journal the tap captured after each host step, and must match the
 * host's live tables. Run repeats PlayOnce, requires every play to end at the same minute with the
 * same hash, keeps each minute's least time and appends one summary line.
 */
#include "tools/zvsim/SimRun.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "simulation/ClockStepWorld.h"
#include "simulation/Judgement.h"

namespace zv::zvsim {

namespace {

// One line about the state of the game at the start of a day.
std::string DayLine(sim::HeadlessGame& game) {
    rules::TableDirectory& tables = game.Tables();
    rules::ScenarioHeaderCursor header(tables);
    rules::CountryCursor countries(tables);
    rules::TroopCursor troops(tables);
    rules::SiteCursor sites(tables);
    // Counts indexed by country; any troop or site whose country value is kCountryCount or more is
    // skipped so the index stays in range.
    std::array<int, rules::kCountryCount> troopCount{};
    std::array<int, rules::kCountryCount> siteCount{};
    for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
        if (troops.Select(t) && troops.GetRecord()->IsUsed() &&
            troops.GetCountry() < rules::kCountryCount) {
            ++troopCount[troops.GetCountry()];
        }
    }
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (sites.Select(s) && sites.GetKind() != rules::kFreeSite &&
            sites.GetOwner() < rules::kCountryCount) {
            ++siteCount[sites.GetOwner()];
        }
    }
    std::string line = "day=" + std::to_string(header.GetDay());
    for (int c = 0; c < rules::kCountryCount; ++c) {
        // Countries not taking part get no entry, though any troops or sites they hold were still
        // counted above.
        if (!countries.Select(c) || countries.GetParticipation() == sim::kNotTakingPart) continue;
        line += " c" + std::to_string(c) + "=state:" + std::to_string(countries.GetState()) +
                ",troops:" + std::to_string(troopCount[c]) +
                ",sites:" + std::to_string(siteCount[c]) +
                ",funds:" + std::to_string(countries.GetFunds());
    }
    return line;
}

// The calling thread's processor time: the step's own work, whatever else the machine runs.
std::uint64_t ThreadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds scaled to nanoseconds plus the nanosecond part, e.g. 2 s and 500 ns give 2000000500.
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
}

// Every figure is in microseconds, as the per-step vectors store them.
struct Summary {
    std::uint64_t mean = 0;
    std::uint64_t p95 = 0;
    std::uint64_t worst = 0;
    std::uint64_t worstMinute = 0;  // the first minute that took `worst`, from 1
};

// Takes the vector by value, so sorting leaves the caller's per-minute order alone. The worst
// minute is found before sorting, which loses the index.
Summary Summarise(std::vector<std::uint32_t> micros) {
    Summary s;
    if (micros.empty()) return s;
    std::uint64_t sum = 0;
    for (std::uint32_t us : micros) sum += us;
    s.mean = sum / micros.size();
    // max_element returns the first maximum, so ties report the earliest minute; +1 makes it count
    // from 1.
    s.worstMinute = static_cast<std::uint64_t>(std::max_element(micros.begin(), micros.end()) -
                                               micros.begin()) +
                    1;
    std::sort(micros.begin(), micros.end());
    // For 100 steps 100*95/100 picks index 95; for 10 steps it picks index 9, the largest; for one
    // step, index 0.
    s.p95 = micros[std::min(micros.size() - 1, micros.size() * 95 / 100)];
    s.worst = micros.back();
    return s;
}

// The countries in play, for the replay worlds' local countries.
std::vector<std::uint8_t> CountriesInPlay(rules::TableDirectory& tables) {
    // Countries come out in index order, which fixes which two replicas are built.
    rules::CountryCursor countries(tables);
    std::vector<std::uint8_t> out;
    for (int c = 0; c < rules::kCountryCount; ++c) {
        if (countries.Select(c) && countries.GetState() == sim::kCountryInPlay) {
            out.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return out;
}

}  // namespace

bool ParseRunArguments(const std::vector<std::string>& args, RunOptions& options,
                       std::string& error) {
    if (args.empty() || args[0] != "run") {
        error = "not the run command";
        return false;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A value flag given as the last argument fails this test and falls through to the unknown
        // or incomplete error, e.g. a trailing "--minutes".
        const bool hasValue = i + 1 < args.size();
        std::int64_t number = 0;
        if (a == "--map" && hasValue) {
            options.map = args[++i];
        } else if (a == "--program-dir" && hasValue) {
            options.programDir = args[++i];
        } else if (a == "--minutes" && hasValue) {
            // Zero is accepted; the step loop then never runs, and neither day lines nor times are
            // recorded.
            if (!ParseNumber(args[++i], 0, 100000000, number)) {
                error = "--minutes takes a number of minutes";
                return false;
            }
            options.minutes = number;
        } else if (a == "--seed" && hasValue) {
            // The upper bound is the largest 32-bit value, so the cast below cannot truncate.
            if (!ParseNumber(args[++i], 0, 0xFFFFFFFFll, number)) {
                error = "--seed takes a number 0-4294967295";
                return false;
            }
            options.seed = static_cast<std::uint32_t>(number);
        } else if (a == "--computer-all") {
            options.computerAll = true;
        } else if (a == "--replay-check") {
            options.replayCheck = true;
        } else if (a == "--reference-searches") {
            options.referenceSearches = true;
        } else if (a == "--repeat" && hasValue) {
            if (!ParseNumber(args[++i], 1, 20, number)) {
                error = "--repeat takes a number of plays 1-20";
                return false;
            }
            options.repeat = static_cast<int>(number);
        } else {
            error = "unknown or incomplete argument: " + a;
            return false;
        }
    }
    // Checked after the loop so --map may come anywhere; a repeated flag keeps its last value.
    if (options.map.empty()) {
        error = "--map FILE is required";
        return false;
    }
    return true;
}

namespace {

// One play of the game: its lines and outcome in `result`, each step's times in `times`.
struct StepTimes {
    // One entry per step, in microseconds; entry i belongs to minute i+1.
    std::vector<std::uint32_t> cpu;  // processor time of the stepping thread
    std::vector<std::uint32_t> wall;
};

void PlayOnce(const RunOptions& options, RunResult& result, StepTimes& times) {
    auto host = std::make_unique<sim::HeadlessGame>();
    std::string error;
    // Exit code 3 with no lines; Run returns such a result without a summary.
    if (!host->Load(options.programDir, options.map, error)) {
        result.exitCode = 3;
        result.errors.push_back("zvsim: " + error);
        return;
    }

    // Replay worlds start from the host's tables before play and then only execute its journals.
    std::vector<std::unique_ptr<sim::HeadlessGame>> replicas;
    std::vector<std::uint8_t> replicaCountries;
    std::vector<std::uint8_t> journal;
    sim::HeadlessStartOptions start;
    start.computerAll = options.computerAll;
    start.seed = options.seed;
    // The tap replaces the buffer with each journal the host hands it, so after a step it holds
    // that step's journal for the replicas.
    host->SetJournalTap(
        [&journal](std::span<const std::uint8_t> j) { journal.assign(j.begin(), j.end()); });
    host->BeginPlay(start);
    host->Clock().Context().fastSearches = !options.referenceSearches;
    if (options.replayCheck) {
        std::vector<std::uint8_t> inPlay = CountriesInPlay(host->Tables());
        while (inPlay.size() < 2) inPlay.push_back(rules::kNoCountry);
        for (int k = 0; k < 2; ++k) {
            auto replica = std::make_unique<sim::HeadlessGame>();
            // Copied after BeginPlay and before the first step, so host and replicas start from
            // equal tables.
            replica->CopyTablesFrom(host->Tables());
            replica->BeginAsReplica(inPlay[static_cast<std::size_t>(k)]);
            replicaCountries.push_back(inPlay[static_cast<std::size_t>(k)]);
            replicas.push_back(std::move(replica));
        }
    }

    int lastDay = -1;
    // Playing to the end means at most 256*24*60 = 368640 steps.
    const std::int64_t limit = options.minutes == kToTheEnd ? kLongestGameMinutes : options.minutes;
    for (std::int64_t step = 1; step <= limit; ++step) {
        rules::ScenarioHeaderCursor header(host->Tables());
        // lastDay starts at -1, so the first iteration always prints; each line describes the
        // state before that minute's step.
        if (header.GetDay() != lastDay) {
            lastDay = header.GetDay();
            result.lines.push_back(DayLine(*host));
        }
        const auto before = std::chrono::steady_clock::now();
        // The processor-time reading is nested inside the wall-clock window, so both measure the
        // same Step call.
        const std::uint64_t cpuBefore = ThreadNanoseconds();
        host->Step();
        const std::uint64_t cpuTook = ThreadNanoseconds() - cpuBefore;
        const auto took = std::chrono::steady_clock::now() - before;
        times.cpu.push_back(static_cast<std::uint32_t>(cpuTook / 1000u));
        times.wall.push_back(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
        // Counts steps made, so a play stopped by a replay failure or an ended game reports where
        // it stopped.
        result.minutes = step;

        for (std::size_t k = 0; k < replicas.size(); ++k) {
            replicas[k]->ExecuteJournal(journal);
            if (const auto diff =
                    sim::FindLiveTableDifference(host->Tables(), replicas[k]->Tables())) {
                result.exitCode = 1;
                result.errors.push_back("zvsim: replay check failed at step " +
                                        std::to_string(step) + ": the world with local country " +
                                        std::to_string(replicaCountries[k]) + " differs first in " +
                                        *diff);
                // Only the first differing replica is reported; the check below then ends the
                // play.
                break;
            }
        }
        if (result.exitCode != 0 || host->Outcome().over) break;
    }
    // Outcome and hash are read however the loop ended, including after a replay failure.
    result.outcome = host->Outcome().Text();
    result.hash = host->Tables().HashLiveTables();
}

// Each minute's least time over the plays: what the machine added to one play is gone unless
// it hit the same minute in every play.
void KeepLeast(std::vector<std::uint32_t>& least, const std::vector<std::uint32_t>& more) {
    // Stops at the shorter vector; Run calls this only after both plays reached the same minute
    // count, so the lengths agree.
    for (std::size_t i = 0; i < least.size() && i < more.size(); ++i) {
        least[i] = std::min(least[i], more[i]);
    }
}

}  // namespace

// Digits only, so a sign or space is refused. Because the value is compared with high after every
// digit, it cannot overflow: for "0050" with high 20 it stays at 0, 0, 5, then 50 exceeds 20 and
// the text is refused.
bool ParseNumber(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& out) {
    if (text.empty()) return false;
    std::int64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
        if (value > high) return false;
    }
    // low can only be checked once every digit is read.
    if (value < low) return false;
    out = value;
    return true;
}

std::string Hex64(std::uint64_t value) {
    char text[32];
    // Zero-padded lowercase hex, e.g. 255 gives "00000000000000ff".
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

RunResult Run(const RunOptions& options) {
    RunResult result;
    StepTimes times;
    PlayOnce(options, result, times);
    // Later plays run only while every play so far has succeeded; the first play's lines and
    // outcome are the ones reported.
    for (int again = 1; again < options.repeat && result.exitCode == 0; ++again) {
        RunResult other;
        StepTimes otherTimes;
        PlayOnce(options, other, otherTimes);
        if (other.exitCode != 0) {
            result.exitCode = other.exitCode;
            result.errors.insert(result.errors.end(), other.errors.begin(), other.errors.end());
            break;
        }
        // A play that ended at another minute or with another table hash makes the game
        // nondeterministic for this data and seed.
        if (other.hash != result.hash || other.minutes != result.minutes) {
            result.exitCode = 1;
            result.errors.push_back("zvsim: the game played again went otherwise (play " +
                                    std::to_string(again + 1) + " ended at minute " +
                                    std::to_string(other.minutes) + " with hash " +
                                    Hex64(other.hash) + ")");
            break;
        }
        // After this, entry i holds minute i+1's least time over all the plays so far.
        KeepLeast(times.cpu, otherTimes.cpu);
        KeepLeast(times.wall, otherTimes.wall);
    }
    // A replay or repeat failure (code 1) still gets its summary line; only unreadable data skips
    // it.
    if (result.exitCode == 3) return result;

    const Summary cpu = Summarise(times.cpu);
    const Summary wall = Summarise(times.wall);
    // step_worst_minute comes from the processor-time summary, not the wall-time one.
    result.lines.push_back(
        "minutes=" + std::to_string(result.minutes) + " outcome=" + result.outcome +
        " hash=" + Hex64(result.hash) + " step_mean_us=" + std::to_string(cpu.mean) +
        " step_p95_us=" + std::to_string(cpu.p95) + " step_worst_us=" + std::to_string(cpu.worst) +
        " wall_mean_us=" + std::to_string(wall.mean) + " wall_p95_us=" + std::to_string(wall.p95) +
        " wall_worst_us=" + std::to_string(wall.worst) +
        " step_worst_minute=" + std::to_string(cpu.worstMinute));
    return result;
}

}  // namespace zv::zvsim
