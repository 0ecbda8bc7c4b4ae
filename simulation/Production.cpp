/*
 * Produces troops from each country's corps. RunProductionRound takes each active computer-played
 * country, draws random template troops from its corps and finds each a free cell near the
 * capital. The cell may be the capital or a hex beside it, an airport, a port, or a supplied own
 * site within 5 hexes. The drawn troop is marked as a reinforcement request at that hex and a
 * PlaceCommand is journalled. ProcessSitesTick later turns each request whose hex is empty into a
 * troop in the shadow tables and journals a ProductionCommand. ExecuteProduction repeats a
 * production on the tables it is given. ProduceTroop is the shared path, and WithForce picks the
 * force cursor that matches the context.
 */
#include "simulation/Production.h"

#include "rules/context/RuleHelpers.h"
#include "rules/countries/CountryStatistics.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/HexQueries.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopOrders.h"
#include "rules/troops/TroopQueries.h"
#include "simulation/Judgement.h"
#include "simulation/OrderExecution.h"

namespace zv::sim {

namespace {

constexpr int kTroopsPerCountry = rules::kTroopsPerCountry;
// The production round looks at no more candidates than a country has troop records.
constexpr int kMaxCandidates = 40;

// Calls fn with a force cursor over the corps of the context's tables (live or shadow).
template <typename Fn>
auto WithForce(rules::GameContext& ctx, Fn fn) {
    // A shadow context gets a ShadowForceCursor, handed to fn through its ForceCursor base. fn
    // must return the same type in both branches, because WithForce's return type is deduced from
    // them.
    if (ctx.IsShadow()) {
        rules::ShadowForceCursor force(ctx.Tables());
        return fn(static_cast<rules::ForceCursor&>(force));
    }
    rules::ForceCursor force(ctx.Tables());
    return fn(force);
}

// The first site of the country's capital kind; -1 when it has none.
int FindCapital(rules::GameContext& ctx, std::uint8_t country) {
    rules::SiteCursor& sites = ctx.Sites();
    // Sites are scanned in index order, so if the country owns several capital-kind sites the
    // lowest index wins; an index that fails to select is skipped.
    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (sites.Select(s) && sites.GetKind() == rules::kCapitalKind &&
            sites.GetOwner() == country) {
            return s;
        }
    }
    return -1;
}

void ClearFlags(rules::TroopCursor& troop, std::uint16_t bits) {
    troop.SetStateFlags(static_cast<std::uint16_t>(troop.GetStateFlags() & ~bits));
}

// The corps troop was produced: its request ends, and unless it is reusable it leaves the corps.
void EndRequest(rules::ForceCursor& force, std::uint16_t forceTroop) {
    // A corps troop that no longer selects is left untouched.
    if (!force.SelectTroop(forceTroop)) return;
    ClearFlags(force, rules::kTroopReinforcement);
    // Only a non-template troop is reset: a template stays in the corps as a candidate that later
    // rounds can draw again.
    if (!(force.GetStateFlags() & rules::kTroopTemplate)) force.ResetCurrentTroop();
}

// Copies the corps troop into a free troop slot of the country; cell holds x in its low 16 bits
// and y in its high 16 bits, so x=12, y=7 is 0x0007000C. Returns 0 when any check fails, and every
// check runs before a table is written. The checks are the deploy limit, the production limit,
// country state 1, funds below the cost, an off-map hex and no free slot. Returns 1 otherwise.
int ProduceTroop(rules::GameContext& ctx, rules::ForceCursor& force, std::uint8_t country,
                 std::uint16_t forceTroop, std::uint32_t cell, bool live) {
    const int x = static_cast<int>(cell & 0xFFFF);
    const int y = static_cast<int>(cell >> 16);
    rules::TroopCursor& troops = ctx.Troops();
    // Troops at every altitude count against the deploy limit, and reaching it exactly already
    // refuses.
    const int used = troops.CountTroopsByAltitude(country, rules::kAnyAltitude);
    if (ctx.Header().GetDeployLimit() <= used) return 0;

    rules::CountryCursor& countries = ctx.Countries();
    if (!countries.Select(country)) return 0;
    if (countries.GetProductionLimit() <= static_cast<std::int32_t>(countries.GetProducedCount()))
        return 0;
    if (countries.GetState() != 1) return 0;

    if (forceTroop == rules::kNoTroop) return 0;
    // The slot must be selected before the troop. The cost is the summed member B value of that
    // corps troop.
    if (!force.SelectSlot(country) || !force.SelectTroop(forceTroop)) return 0;
    const std::int32_t cost = rules::SumMemberValueB(force);
    if (countries.GetFunds() < cost) return 0;

    if (!ctx.SelectHexInfoXY(x, y)) return 0;
    const std::uint16_t slot = rules::FindFreeTroopSlot(troops, country);
    if (slot == rules::kNoTroop) return 0;
    // Both cursors are selected again just before the copy, so the record goes from the requested
    // corps troop into the found slot whatever the searches above left selected.
    if (!force.SelectTroop(forceTroop) || !troops.Select(slot)) return 0;
    rules::CopyRecordIn(troops, *force.GetRecord());

    troops.SetCountry(country);
    troops.SetHex(rules::MakeHexPosition(x, y));
    // The copy is put on the map and drops the request and both mark bits it carried over from the
    // corps record.
    troops.SetStateFlags(static_cast<std::uint16_t>(
        (troops.GetStateFlags() | rules::kTroopOnMap) &
        ~(rules::kTroopReinforcement | rules::kTroopSelectionMark | rules::kTroopMapMark)));

    // The country is selected again after the troop work before its funds are charged and its
    // produced count is raised.
    countries.Select(country);
    countries.SetFunds(countries.GetFunds() - cost);
    countries.IncrementProducedCount();
    // Only live production adds the cost to the country statistics; the same goes for the count by
    // kind below.
    if (live) rules::AddCountryStatTotal(ctx.Tables(), country, cost);

    // If the hex no longer selects, the troop exists but the hex is not pointed at it.
    if (ctx.SelectHexInfoXY(x, y)) ctx.SetHexTroopIndex(slot);
    troops.Select(slot);
    rules::RestoreFull(troops, 1);
    if (live) rules::CountTroopByKind(ctx.Tables(), country, slot);
    return 1;
}

// An own troop of a computer country standing idle on the hex steps aside (to its first free
// passable neighbour) so that the troop due there can appear; true when it was told to. A
// player's troops move only on the player's orders: his request waits for the hex instead.
bool MakeIdleTroopGiveWay(StepContext& step, rules::GameContext& shadow, std::uint8_t country,
                          std::uint16_t hex) {
    rules::CountryCursor& countries = shadow.Countries();
    // Only a computer-played country's troops are moved; a player's request just waits.
    if (!countries.Select(country) || countries.GetParticipation() != kPlayedByComputer) {
        return false;
    }
    // hex packs x in the low byte and y in the high byte, so 0x0503 is x=3, y=5.
    if (!shadow.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return false;
    const std::uint16_t holder = shadow.GetHexTroopIndex();
    if (holder == rules::kNoTroopIndex) return false;
    rules::TroopCursor& troops = shadow.Troops();
    if (!troops.Select(holder) || troops.GetCountry() != country || !troops.IsOnMap()) {
        return false;
    }
    // Idle means both no order kind and HasNoOrder, on top of being the country's own troop and on
    // the map.
    if (troops.GetOrderKind() != rules::kOrderNone || !HasNoOrder(troops)) return false;
    return AskTroopToGiveWay(step, shadow, rules::kNoTroop, holder, hex);
}

// The capital and the hexes beside it where ground troops appear; none without a capital.
int CapitalCells(rules::GameContext& shadow, std::uint8_t country, std::uint16_t out[7]) {
    // out gets the capital's hex first, then every on-map neighbour that is not another country's
    // site. Occupied hexes are kept here, unlike in CollectProductionCells, because the caller
    // wants the idle troops standing on them.
    const int capital = FindCapital(shadow, country);
    if (capital < 0) return 0;
    rules::SiteCursor& sites = shadow.Sites();
    sites.Select(capital);
    std::uint16_t capitalHex = 0;
    sites.GetHex(capitalHex);
    int n = 0;
    out[n++] = capitalHex;
    rules::HexDescription around[rules::kHexDirectionCount];
    shadow.GetNeighbourInfos(capitalHex, around);
    for (const rules::HexDescription& d : around) {
        if (!d.IsOnMap()) continue;
        if (d.siteIndex != rules::kNoSiteIndex && d.siteOwner != country) continue;
        out[n++] = rules::MakeHexPosition(d.x, d.y);
    }
    return n;
}

// An empty list matches nothing.
bool SiteCellKindMatches(std::uint16_t kind, std::initializer_list<std::uint16_t> kinds) {
    for (std::uint16_t k : kinds) {
        if (kind == k) return true;
    }
    return false;
}

}  // namespace

// Production runs only while the header's option word carries kOptionProductionInGame.
bool IsProductionEnabled(rules::GameContext& ctx) {
    return (ctx.Header().GetOptionWord() & rules::kOptionProductionInGame) != 0;
}

// Shadow production leaves statistics and kind counts alone, and the corps request is not ended
// here.
int ProduceTroopInShadow(rules::GameContext& shadow, std::uint8_t country, std::uint16_t forceTroop,
                         std::uint32_t cell) {
    return WithForce(shadow, [&](rules::ForceCursor& force) {
        return ProduceTroop(shadow, force, country, forceTroop, cell, false);
    });
}

// The same path with live set, so statistics and kind counts are updated; the request is still not
// ended.
int ProduceTroopAtSite(rules::GameContext& live, std::uint8_t country, std::uint16_t forceTroop,
                       std::uint32_t cell) {
    return WithForce(live, [&](rules::ForceCursor& force) {
        return ProduceTroop(live, force, country, forceTroop, cell, true);
    });
}

void ExecuteProduction(rules::GameContext& live, std::uint16_t forceTroop, std::uint16_t hex,
                       std::uint8_t country) {
    // Turns the byte-packed hex into ProduceTroop's 16-bit halves: hex 0x0503 becomes cell
    // 0x00050003.
    const std::uint32_t cell =
        static_cast<std::uint32_t>(hex & 0xFF) | (static_cast<std::uint32_t>(hex >> 8) << 16);
    const bool produced = WithForce(live, [&](rules::ForceCursor& force) {
        if (!force.SelectSlot(country)) return false;
        // A shadow context passes live as false, so it writes no statistics.
        if (!ProduceTroop(live, force, country, forceTroop, cell, live.IsShadow() == 0)) {
            return false;
        }
        // The slot is selected again after production, then the request ends: the corps troop is
        // reset, or kept if it is a template.
        force.SelectSlot(country);
        EndRequest(force, forceTroop);
        return true;
    });
    // The troop lists are refreshed only when a troop was actually produced.
    if (!produced) return;
    live.Events().RefreshTroopListWindow();
    live.Events().RefreshTroopList();
}

// For each active country with a capital, produces every pending request whose hex is empty in the
// shadow tables. Each produced request is ended and journalled as a ProductionCommand for the live
// tables. Returns 1 if anything was produced, and 0 otherwise or when production is off.
int ProcessSitesTick(StepContext& step, rules::GameContext& shadow) {
    if (!IsProductionEnabled(shadow)) return 0;
    rules::ShadowForceCursor force(shadow.Tables());
    int result = 0;
    for (int c = 0; c < rules::kCountryCount; ++c) {
        const auto country = static_cast<std::uint8_t>(c);
        if (FindCapital(shadow, country) < 0) continue;
        if (!shadow.Countries().Select(c) || shadow.Countries().GetState() != 1) continue;
        if (!force.SelectSlot(country)) continue;
        for (std::uint16_t i = 0; i < rules::kMapTroopCount; ++i) {
            // The slot is selected again on every pass, since the previous pass's production and
            // EndRequest work through the same cursor.
            force.SelectSlot(country);
            if (!force.SelectTroop(i) || !force.HasMembers()) continue;
            if (!(force.GetStateFlags() & rules::kTroopReinforcement)) continue;
            // The request's hex is x in the low byte and y in the high byte; a 0xFF in either byte
            // is passed over.
            const std::uint16_t hex = force.GetHexValue();
            const int x = hex & 0xFF;
            const int y = hex >> 8;
            if (x == 0xFF || y == 0xFF) continue;
            if (!shadow.SelectHexInfoXY(x, y)) continue;
            if (shadow.GetHexTroopIndex() != rules::kNoTroopIndex) {
                // The request waits for its hex; an own troop idling there makes room.
                MakeIdleTroopGiveWay(step, shadow, country, hex);
                continue;
            }
            const std::uint32_t cell =
                static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16);
            // Passing i lets the journalled command name the same corps troop the live tables will
            // copy.
            if (!ProduceTroop(shadow, force, country, i, cell, false)) continue;
            force.SelectSlot(country);
            EndRequest(force, i);
            WriteCommand(step.Journal(),
                         ProductionCommand{.forceTroop = i, .hex = hex, .country = country});
            result = 1;
        }
    }
    return result;
}

// Fills cells with free places for the country. These are the capital hex if empty, then its free
// on-map neighbours not owned by another country's site. Last come the country's supplied sites
// within 5 hexes of the capital that are not free, capital or town kinds. Returns how many were
// written: 0 without a capital or when its hex does not select.
int CollectProductionCells(rules::GameContext& shadow, std::uint8_t country,
                           ProductionCells& cells) {
    const int capital = FindCapital(shadow, country);
    if (capital < 0) return 0;
    rules::SiteCursor& sites = shadow.Sites();
    sites.Select(capital);
    std::uint16_t capitalHex = 0;
    sites.GetHex(capitalHex);
    const int cx = capitalHex & 0xFF;
    const int cy = capitalHex >> 8;
    if (!shadow.SelectHexInfoXY(cx, cy)) return 0;

    int count = 0;
    auto add = [&](std::uint16_t kind, int x, int y) {
        // Cells past kProductionCellCount are dropped without notice.
        if (count >= kProductionCellCount) return;
        cells[static_cast<std::size_t>(count++)] = {kind, 0, static_cast<std::uint8_t>(x),
                                                    static_cast<std::uint8_t>(y)};
    };
    if (shadow.GetHexTroopIndex() == rules::kNoTroopIndex) add(rules::kCapitalKind, cx, cy);

    rules::HexDescription around[rules::kHexDirectionCount];
    shadow.GetNeighbourInfos(capitalHex, around);
    for (const rules::HexDescription& n : around) {
        if (!n.IsOnMap() || n.troopIndex != rules::kNoTroopIndex) continue;
        if (n.siteIndex != rules::kNoSiteIndex && n.siteOwner != country) continue;
        add(kCellBesideCapital, n.x, n.y);
    }

    for (int s = 0; s < rules::kSiteCount; ++s) {
        if (!sites.Select(s) || sites.GetOwner() != country) continue;
        const std::uint8_t kind = sites.GetKind();
        if (kind == rules::kFreeSite || kind == rules::kCapitalKind || kind == rules::kTownKind)
            continue;
        if (sites.GetSupplied() == 0) continue;
        std::uint16_t hex = 0;
        sites.GetHex(hex);
        const int x = hex & 0xFF;
        const int y = hex >> 8;
        // A site at distance 5 still counts; one at 6 is skipped.
        if (rules::HexDistance(static_cast<std::uint16_t>(cx), static_cast<std::uint16_t>(cy),
                               static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)) > 5) {
            continue;
        }
        if (!shadow.SelectHexInfoXY(x, y)) continue;
        if (shadow.GetHexTroopIndex() != rules::kNoTroopIndex) continue;
        add(kind, x, y);
    }
    return count;
}

// For each active computer country, n starts at one more than RandomBelow(5). n is then capped so
// the troop count cannot pass kTroopsPerCountry: at kTroopsPerCountry minus 2 with n at 4, n
// becomes 2.
void RunProductionRound(StepContext& step, rules::GameContext& shadow) {
    rules::ShadowForceCursor force(shadow.Tables());
    rules::CountryCursor& countries = shadow.Countries();
    ProductionCells cellBuffer;
    ProductionCells* cells = &cellBuffer;
    for (int c = 0; c < rules::kCountryCount; ++c) {
        const auto country = static_cast<std::uint8_t>(c);
        if (!countries.Select(c) || countries.GetState() != 1 ||
            countries.GetParticipation() != kPlayedByComputer) {
            continue;
        }
        int n = 1 + step.RandomBelow(5);
        const int count = shadow.Troops().CountTroopsByAltitude(country, rules::kAnyAltitude);
        // Only a country above the per-country limit is skipped here; one exactly at it goes on
        // with n capped to 0, so its idle troops can still give way.
        if (count > kTroopsPerCountry) continue;
        // The buffer is cleared per country so used marks from the previous country do not carry
        // over.
        cells->fill(ProductionCell{});
        const int cellCount = CollectProductionCells(shadow, country, *cells);

        std::uint16_t candidates[kMaxCandidates];
        int candidateCount = 0;
        force.SelectSlot(country);
        for (std::uint16_t i = 0; i < rules::kMapTroopCount && candidateCount < kMaxCandidates;
             ++i) {
            if (!force.SelectTroop(i) || !force.HasMembers()) continue;
            const std::uint16_t flags = force.GetStateFlags();
            // Candidates are template troops with members that are not already requested, at most
            // kMaxCandidates of them.
            if ((flags & rules::kTroopReinforcement) || !(flags & rules::kTroopTemplate)) continue;
            candidates[candidateCount++] = i;
        }

        // Ground troops appear only at the capital and beside it. When the country's own idle
        // troops hold all of those hexes, nothing could ever be produced there: they step aside
        // for the next round.
        bool groundCellFree = false;
        for (int k = 0; k < cellCount; ++k) {
            const std::uint16_t kind = (*cells)[static_cast<std::size_t>(k)].kind;
            if (kind == rules::kCapitalKind || kind == kCellBesideCapital) groundCellFree = true;
        }
        // This runs even when cellCount is 0, before that case is skipped below.
        if (!groundCellFree && candidateCount > 0) {
            std::uint16_t ring[1 + rules::kHexDirectionCount];
            const int ringCount = CapitalCells(shadow, country, ring);
            for (int k = 0; k < ringCount; ++k)
                MakeIdleTroopGiveWay(step, shadow, country, ring[k]);
        }
        if (cellCount == 0) continue;
        if (count + n > kTroopsPerCountry) n = kTroopsPerCountry - count;

        // The free cell where the corps troop could appear; none when it does not select.
        auto cellFor = [&](std::uint16_t troop) -> ProductionCell* {
            force.SelectSlot(country);
            if (!force.SelectTroop(troop)) return nullptr;
            // Altitude 1 and 2 want an airport, and 2 falls back to site kinds 0, 1 or 2. Altitude
            // 4 and 5 want a port. Any other altitude wants the capital or a hex beside it whose
            // terrain class has a move cost other than 0 and 0xFF.
            const std::uint8_t altitude = force.RefreshAltitudeClass();
            const std::uint8_t* costs = rules::GetMoveCostTable(force);
            ProductionCell* found = nullptr;
            auto first = [&](auto accepts) -> ProductionCell* {
                for (int k = 0; k < cellCount; ++k) {
                    ProductionCell& cell = (*cells)[static_cast<std::size_t>(k)];
                    if (!cell.used && accepts(cell)) return &cell;
                }
                return nullptr;
            };
            if (altitude == 1 || altitude == 2) {
                found = first(
                    [](const ProductionCell& cell) { return cell.kind == rules::kAirportKind; });
                if (!found && altitude == 2) {
                    found = first([](const ProductionCell& cell) {
                        return SiteCellKindMatches(cell.kind, {0, 1, 2});
                    });
                }
            } else if (altitude == 4 || altitude == 5) {
                found =
                    first([](const ProductionCell& cell) { return cell.kind == rules::kPortKind; });
            } else {
                found = first([&](const ProductionCell& cell) {
                    if (cell.kind != rules::kCapitalKind && cell.kind != kCellBesideCapital)
                        return false;
                    // Selecting the hex moves the shadow's hex cursor; a terrain class at or past
                    // kMoveCostClasses would index outside the cost table, so it is refused.
                    if (!shadow.SelectHexInfoXY(cell.x, cell.y)) return false;
                    const std::uint8_t terrain = shadow.GetHexTerrainClass(1);
                    if (terrain >= rules::kMoveCostClasses) return false;
                    return costs[terrain] != 0 && costs[terrain] != 0xFF;
                });
            }
            return found;
        };

        for (int pick = 0; pick < n; ++pick) {
            if (candidateCount == 0) continue;
            const std::uint16_t troop = candidates[step.RandomBelow(candidateCount)];
            // A drawn troop with no free cell of its kind (a ship without a port) uses up its
            // pick: the round asks for fewer troops, never for others than it drew.
            ProductionCell* found = cellFor(troop);
            if (!found) continue;
            const std::uint16_t hex = rules::MakeHexPosition(found->x, found->y);
            force.SelectSlot(country);
            force.SelectTroop(troop);
            // The corps troop becomes a request at the cell's hex, which ProcessSitesTick produces
            // once the hex is empty; the PlaceCommand journals the same placement.
            force.SetStateFlags(
                static_cast<std::uint16_t>(force.GetStateFlags() | rules::kTroopReinforcement));
            force.SetHex(hex);
            WriteCommand(step.Journal(),
                         PlaceCommand{.forceTroop = troop, .hex = hex, .country = country});
            // Marked used so no later pick this round lands on the same cell.
            found->used = 1;
        }
    }
}

}  // namespace zv::sim
