/*
 * Builds a troop's picture number and stamps news records with the game time before posting them
 * for the player's own country.
 */
#include "rules/countries/NewsPosting.h"
#include "rules/records/TroopCursor.h"

namespace zv::rules {

// Twelve pictures per country: country 2, icon 5 gives 29.
std::uint16_t TroopPictureNumber(TroopCursor& troop) {
    return static_cast<std::uint16_t>(12 * troop.GetCountry() + troop.GetIcon());
}

// The record is a copy, so stamping it leaves the caller's record as it was.
void PostNewsEvent(GameContext& ctx, NewsRecord record) {
    const std::uint8_t player = ctx.GetPlayerCountry();
    if (player >= kCountryCount || record.Country() != player) return;
    ScenarioHeaderCursor& header = ctx.Header();
    record.SetTimeHours(static_cast<std::uint16_t>(header.GetDay() * 24 + header.GetHour()));
    record.SetMinute(header.GetMinute());
    ctx.Events().NewsPosted(record.data());
}

}  // namespace zv::rules
