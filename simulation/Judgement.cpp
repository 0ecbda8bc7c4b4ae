/*
 * Decides a game's outcome from a context's country, site, troop and table data, and reports
 * winners and losers as masks with bit c for country c. JudgeCamps is the entry point. Before the
 * day limit it uses JudgeHeadquarters, which retires in-play countries that have no headquarters
 * member and declares victory once the surviving participants are allied with every survivor.
 * After the limit, a single game with a local country makes that country the loser. Otherwise
 * capitals, site score, losses and funds are tried in turn, and if none decides, every camp loses.
 * Each judge returns 1 when it decided and 0 to pass. Judging writes to the context, and country
 * falls are also appended to an optional journal.
 */
#include "simulation/Judgement.h"

#include "rules/records/CountryTable25Record.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopRemoval.h"

namespace zv::sim {

namespace {

constexpr int kCountries = rules::kCountryCount;

// Masks are 8 bits wide, so an index of 8 or more gives 0 after the cast.
std::uint8_t Bit(int c) {
    return static_cast<std::uint8_t>(1u << c);
}

// State and participation of country c; false when it does not select.
bool ReadCountry(rules::GameContext& shadow, int c, std::uint8_t& state,
                 std::uint8_t& participation, std::uint8_t& alliance) {
    rules::CountryCursor& countries = shadow.Countries();
    if (!countries.Select(c)) return false;
    state = countries.GetState();
    participation = countries.GetParticipation();
    alliance = countries.GetAllianceMask();
    return true;
}

std::uint8_t StateOf(rules::GameContext& shadow, int c) {
    std::uint8_t state = 0, participation = 0, alliance = 0;
    // 0xFF marks a country that does not select.
    if (!ReadCountry(shadow, c, state, participation, alliance)) return 0xFF;
    return state;
}

std::uint8_t AllianceOf(rules::GameContext& shadow, int c) {
    std::uint8_t state = 0, participation = 0, alliance = 0;
    // A country that does not select has an empty alliance, so it never joins another camp.
    if (!ReadCountry(shadow, c, state, participation, alliance)) return 0;
    return alliance;
}

// The owners 0-3 of capitals among the 200 sites.
std::uint8_t CapitalHolders(rules::GameContext& shadow) {
    rules::SiteCursor& sites = shadow.Sites();
    std::uint8_t holders = 0;
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (!sites.Select(s) || sites.GetKind() != rules::kCapitalKind) continue;
        const std::uint8_t owner = sites.GetOwner();
        if (owner < kCountries) holders |= Bit(owner);
    }
    return holders;
}

// Picks the best group by value (the first among equals); 0 when all values are equal. Winners
// get the best group's mask, losers every other group's.
int DecideByGroupValue(const AllianceGroup* groups, int count, bool highestWins,
                       std::uint8_t& winners, std::uint8_t& losers) {
    if (count < 2) return 0;
    bool allEqual = true;
    int best = 0;
    for (int g = 1; g < count; ++g) {
        if (groups[g].score != groups[0].score) allEqual = false;
        const bool better = highestWins ? groups[g].score > groups[best].score
                                        : groups[g].score < groups[best].score;
        if (better) best = g;
    }
    if (allEqual) return 0;
    winners = static_cast<std::uint8_t>(groups[best].mask);
    for (int g = 0; g < count; ++g) {
        if (g != best) losers |= static_cast<std::uint8_t>(groups[g].mask);
    }
    return 1;
}

// The day limit has passed in network play (or with no local country): compare the camps.
int JudgeAtTimeLimit(rules::GameContext& shadow, const JudgeInputs& in, std::uint8_t& winners,
                     std::uint8_t& losers) {
    if (JudgeByCapitals(shadow, winners, losers)) return 1;
    if (JudgeBySiteScore(shadow, winners, losers)) return 1;
    if (in.tables && JudgeByLosses(shadow, *in.tables, winners, losers)) return 1;
    if (JudgeByFunds(shadow, winners, losers)) return 1;
    AllianceGroup groups[kMaxAllianceGroups];
    const int count = BuildAllianceGroups(shadow, groups);
    // A failed capitals judge clears the masks and the group judges leave them untouched when they
    // pass, so winners only needs resetting here.
    winners = 0;
    for (int g = 0; g < count; ++g) losers |= static_cast<std::uint8_t>(groups[g].mask);
    return 1;
}

}  // namespace

// Returns 0xFF when any country is out but still taking part. Every judge reads that as decided,
// with both masks empty. Otherwise it returns the mask of the countries in play.
std::uint8_t ActiveCountryMask(rules::GameContext& shadow) {
    std::uint8_t active = 0;
    for (int c = 0; c < kCountries; ++c) {
        std::uint8_t state = 0, participation = 0, alliance = 0;
        if (!ReadCountry(shadow, c, state, participation, alliance)) continue;
        if (state == kCountryOut && participation != kNotTakingPart) return 0xFF;
        if (state == kCountryInPlay) active |= Bit(c);
    }
    return active;
}

// Sets a country's bit when at least one of its troops on the map has a headquarters member.
// Troops whose country is out of range are skipped.
std::uint8_t HeadquartersCountryMask(rules::GameContext& shadow) {
    rules::TroopCursor& troops = shadow.Troops();
    std::uint8_t mask = 0;
    for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t) {
        if (!troops.Select(t) || !troops.HasMembers()) continue;
        const std::uint8_t country = troops.GetCountry();
        if (country >= kCountries) continue;
        if (rules::CountHqMembers(troops) > 0) mask |= Bit(country);
    }
    return mask;
}

// With keepState 0 the country becomes fallen, and the call returns early when it does not select
// or has already fallen, so the removal runs once. A nonzero keepState skips that check and always
// removes the troops and releases the sites.
void RetireCountry(rules::GameContext& shadow, std::uint8_t country, std::uint8_t keepState) {
    if (keepState == 0) {
        rules::CountryCursor& countries = shadow.Countries();
        if (!countries.Select(country) || countries.GetState() == kCountryFallen) return;
        countries.SetState(kCountryFallen);
    }
    rules::RemoveCountryTroops(shadow, country);
    rules::ReleaseCountrySites(shadow, country);
}

// Creates one group per in-play country whose alliance mask shares no bit with an earlier group's
// mask, with its score starting at 0. Example: countries 0 and 1 are in play and both have mask
// 0b0011. Group 0 gets 0b0011 and country 1 adds no group.
int BuildAllianceGroups(rules::GameContext& shadow, AllianceGroup groups[kMaxAllianceGroups]) {
    std::uint8_t states[kCountries];
    for (int c = 0; c < kCountries; ++c) states[c] = StateOf(shadow, c);
    int count = 0;
    for (int i = 0; i < kCountries; ++i) {
        if (states[i] != kCountryInPlay) continue;
        std::uint8_t mask = AllianceOf(shadow, i);
        bool grouped = false;
        for (int g = 0; g < count; ++g) {
            if (groups[g].mask & mask) grouped = true;
        }
        if (grouped) continue;
        // A camp describes the countries still in play: every ally out of play leaves it,
        // whatever its number, so a fallen country never reaches the outcome's masks.
        for (int c = 0; c < kCountries; ++c) {
            if (c != i && (mask & Bit(c)) && states[c] != kCountryInPlay) {
                mask = static_cast<std::uint8_t>(mask & ~Bit(c));
            }
        }
        groups[count++] = {mask, 0};
    }
    return count;
}

// Each in-play country without a headquarters member is retired, unless it has already fallen, and
// is added to losers. Returns 0 when no such country exists.
int JudgeHeadquarters(rules::GameContext& shadow, const JudgeInputs& in, std::uint8_t& winners,
                      std::uint8_t& losers) {
    const std::uint8_t active = ActiveCountryMask(shadow);
    if (active == 0xFF) {
        winners = 0;
        losers = 0;
        return 1;
    }
    const std::uint8_t hq = HeadquartersCountryMask(shadow);
    for (int c = 0; c < kCountries; ++c) {
        if (!(active & Bit(c)) || (hq & Bit(c))) continue;
        if (StateOf(shadow, c) != kCountryFallen) {
            // The fall is written to the journal, when one is given, as well as applied to the
            // context here.
            if (in.journal) {
                WriteCommand(
                    *in.journal,
                    CountryFallCommand{.country = static_cast<std::uint8_t>(c), .keepState = 0});
            }
            RetireCountry(shadow, static_cast<std::uint8_t>(c), 0);
        }
        losers |= Bit(c);
    }
    if (losers == 0) return 0;

    // Only the participants' survivors must be allied with every survivor; computer countries
    // fighting on among themselves do not keep the game going once no participant stands.
    for (int c = 0; c < kCountries; ++c) {
        if (!(active & hq & Bit(c))) continue;
        std::uint8_t state = 0, participation = 0, alliance = 0;
        if (!ReadCountry(shadow, c, state, participation, alliance)) continue;
        if (participation != kPlayedByParticipant && participation != kPlayedByParticipantToo) {
            continue;
        }
        // The retirements above stay in the context even when this returns 0.
        if ((hq & alliance) != hq) return 0;
    }
    rules::CountryCursor& countries = shadow.Countries();
    // Every headquarters country becomes victor here, including one not counted as active.
    for (int c = 0; c < kCountries; ++c) {
        if (!(hq & Bit(c))) continue;
        if (countries.Select(c)) countries.SetState(kCountryVictor);
        winners |= Bit(c);
    }
    // Victors and fallen countries from earlier judgements join the masks too.
    for (int c = 0; c < kCountries; ++c) {
        const std::uint8_t state = StateOf(shadow, c);
        if (state == kCountryVictor) winners |= Bit(c);
        if (state == kCountryFallen) losers |= Bit(c);
    }
    return 1;
}

// Capital holders win together with their in-play allies. holders grows as the loop runs, so a
// country can join through an ally added earlier in the same pass. Only in-play countries enter
// the masks, and the judge decides only when both masks are nonempty.
int JudgeByCapitals(rules::GameContext& shadow, std::uint8_t& winners, std::uint8_t& losers) {
    const std::uint8_t active = ActiveCountryMask(shadow);
    if (active == 0xFF) {
        winners = 0;
        losers = 0;
        return 1;
    }
    std::uint8_t holders = CapitalHolders(shadow);
    for (int i = 0; i < kCountries; ++i) {
        if (!(active & Bit(i)) || (holders & Bit(i))) continue;
        if (AllianceOf(shadow, i) & holders) holders |= Bit(i);
    }
    for (int c = 0; c < kCountries; ++c) {
        if (!(active & Bit(c))) continue;
        if (holders & Bit(c)) {
            winners |= Bit(c);
        } else {
            losers |= Bit(c);
        }
    }
    if (winners != 0 && losers != 0) return 1;
    winners = 0;
    losers = 0;
    return 0;
}

// Counts each owner's sites by kind 0-5, skipping sites whose packed hex has x in the low byte or
// y in the high byte outside the map. Weights: kind 1 counts 3, kinds 2, 4 and 5 count 2, kind 3
// counts 1 and kind 0 counts nothing. Example: one kind-1 site and two kind-3 sites score 5. The
// highest score wins.
int JudgeBySiteScore(rules::GameContext& shadow, std::uint8_t& winners, std::uint8_t& losers) {
    int counts[kCountries][6] = {};
    rules::SiteCursor& sites = shadow.Sites();
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (!sites.Select(s)) continue;
        const std::uint8_t kind = sites.GetKind();
        const std::uint8_t owner = sites.GetOwner();
        std::uint16_t hex = 0;
        sites.GetHex(hex);
        if (kind > 5 || owner >= kCountries) continue;
        if ((hex & 0xFF) >= rules::kMapSize || (hex >> 8) >= rules::kMapSize) continue;
        ++counts[owner][kind];
    }
    AllianceGroup groups[kMaxAllianceGroups];
    const int count = BuildAllianceGroups(shadow, groups);
    for (int g = 0; g < count; ++g) {
        for (int c = 0; c < kCountries; ++c) {
            if (!(groups[g].mask & Bit(c))) continue;
            const int* k = counts[c];
            groups[g].score += 3 * k[1] + 2 * (k[2] + k[4] + k[5]) + k[3];
        }
    }
    return DecideByGroupValue(groups, count, true, winners, losers);
}

// Each country's score is the sum of its troops-lost bytes over the altitude classes in the
// country stats table. The fewest losses win.
int JudgeByLosses(rules::GameContext& shadow, const rules::TableDirectory& tables,
                  std::uint8_t& winners, std::uint8_t& losers) {
    const std::uint8_t* stats = tables.GetTableBase(rules::TableId::CountryStats);
    AllianceGroup groups[kMaxAllianceGroups];
    const int count = BuildAllianceGroups(shadow, groups);
    for (int g = 0; g < count; ++g) {
        for (int c = 0; c < kCountries; ++c) {
            if (!(groups[g].mask & Bit(c))) continue;
            const std::uint8_t* record =
                stats + static_cast<std::size_t>(c) * rules::kCountryTable25RecordSize;
            for (int k = 0; k < rules::kStatAltitudeClasses; ++k) {
                groups[g].score += record[rules::CountryTable25Record::kTroopsLost + k];
            }
        }
    }
    return DecideByGroupValue(groups, count, false, winners, losers);
}

// Funds are summed in 64 bits per camp, and the highest sum wins.
int JudgeByFunds(rules::GameContext& shadow, std::uint8_t& winners, std::uint8_t& losers) {
    AllianceGroup groups[kMaxAllianceGroups];
    const int count = BuildAllianceGroups(shadow, groups);
    rules::CountryCursor& countries = shadow.Countries();
    for (int g = 0; g < count; ++g) {
        std::int64_t sum = 0;
        for (int c = 0; c < kCountries; ++c) {
            if ((groups[g].mask & Bit(c)) && countries.Select(c)) sum += countries.GetFunds();
        }
        groups[g].score = sum;
    }
    return DecideByGroupValue(groups, count, true, winners, losers);
}

// Both masks start empty, so each judge only adds bits.
int JudgeCamps(rules::GameContext& shadow, const JudgeInputs& in, std::uint8_t& winners,
               std::uint8_t& losers) {
    winners = 0;
    losers = 0;
    if (!shadow.Header().IsDayLimitPassed()) return JudgeHeadquarters(shadow, in, winners, losers);
    if (in.singlePlay && in.playerCountry < kCountries) {
        losers |= Bit(in.playerCountry);
        return 1;
    }
    // A single game watched without a country of one's own is judged like a network game:
    // the local country's bit would name no country.
    return JudgeAtTimeLimit(shadow, in, winners, losers);
}

}  // namespace zv::sim
