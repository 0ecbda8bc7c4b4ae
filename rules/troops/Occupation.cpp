/*
 * Hands the site on a troop's hex to the troop's country when the site's owner is neither that
 * country nor its ally. ExecOccupy reads the income from the site's old kind, then downgrades a
 * non-neutral capital and resets the site's durabilities and supply flag. Depending on the new
 * kind's performance flags, it credits funds and captured supplies to the taker. It then
 * recomputes the supply networks involved and, outside shadow mode, posts news for the player's
 * side and refreshes the camp info.
 */
#include "rules/troops/Occupation.h"

#include <algorithm>
#include <cstdint>

#include "rules/context/RuleHelpers.h"
#include "rules/countries/Income.h"
#include "rules/countries/NewsPosting.h"
#include "rules/search/SupplyNetwork.h"
#include "rules/troops/TroopRemoval.h"
#include "rules/records/TroopCursor.h"

namespace zv::rules {

namespace {

// SiteKind 性能フラグ: bit 0 pays the capture bonus, bits 0 and 1 credit the supplies.
constexpr std::uint8_t kPaysCaptureBonus = 0x01;
constexpr std::uint8_t kCreditsSupplies = 0x03;

// The supply-network mask bit of a country; none for a number no mask can hold.
std::uint8_t CountryBit(std::uint8_t c) {
    // Country 3 gives 0x08; country 8 or higher gives 0, so it adds nothing to the mask.
    return c < 8 ? static_cast<std::uint8_t>(1u << c) : 0;
}

}  // namespace

int ExecOccupy(GameContext& ctx, std::uint16_t troop) {
    TroopCursor& troops = ctx.Troops();
    if (!troops.Select(troop)) return 0;
    const std::uint16_t hex = troops.GetHexValue();
    const std::uint8_t taker = troops.GetCountry();
    if (!ctx.SelectHexInfoXY(hex & 0xFF, hex >> 8)) return 0;
    const std::uint16_t site = ctx.GetHexSiteIndex();
    SiteCursor& sites = ctx.Sites();
    if (site == kNoSiteIndex || !sites.Select(site)) return 0;
    const std::uint8_t oldKind = sites.GetKind();
    if (oldKind >= kSiteKindCount) return 0;
    const std::uint8_t owner = sites.GetOwner();
    if (owner == taker) return 0;
    if (AreCountriesAllied(ctx.Tables(), owner, taker, ctx.GetTableSet().country)) return 0;

    if (!sites.SiteKindCursor::Select(oldKind)) return 0;
    // The income comes from the old kind, before the kind cursor moves to the new kind.
    const std::uint16_t income = sites.GetIncome();
    const std::uint8_t newKind =
        oldKind == kCapitalKind && owner != kNeutralCountry ? kLargeCityKind : oldKind;
    if (!sites.SiteKindCursor::Select(newKind)) return 0;

    // Reselects the site record after the kind lookups, before any field is written.
    sites.Select(site);
    sites.SetOwner(taker);
    sites.SetKind(newKind);
    // Both durabilities restart from entry 0 of the new kind's table.
    sites.SetCaptureDurability(sites.SiteKindCursor::GetCaptureDurability(0));
    sites.SetDestroyDurability(sites.SiteKindCursor::GetDestroyDurability(0));
    sites.SetSupplied(0);

    const std::uint8_t performance = sites.GetPerformanceFlags();
    CountryCursor& countries = ctx.Countries();
    if ((performance & kCreditsSupplies) && countries.Select(taker)) {
        if (performance & kPaysCaptureBonus) {
            countries.SetFunds(AddToFunds(countries.GetFunds(), income));
        }
        // The sum is taken in 64 bits and capped at INT32_MAX, so a large total cannot wrap when
        // stored.
        const std::int64_t supplies =
            static_cast<std::int64_t>(countries.GetCapturedSupplies()) + sites.GetSupplies();
        countries.SetCapturedSupplies(
            static_cast<std::int32_t>(std::min<std::int64_t>(supplies, INT32_MAX)));
    }

    // A network runs through the sites of the country and its allies: the allies of the old
    // owner and of the taker see theirs change too.
    std::uint8_t networks = static_cast<std::uint8_t>(CountryBit(owner) | CountryBit(taker));
    // Each country allied to either side adds its bit, so one call covers every affected network.
    for (std::uint8_t c = 0; c < kCountryCount; ++c) {
        if (AreCountriesAllied(ctx.Tables(), c, owner, ctx.GetTableSet().country) ||
            AreCountriesAllied(ctx.Tables(), c, taker, ctx.GetTableSet().country)) {
            networks = static_cast<std::uint8_t>(networks | CountryBit(c));
        }
    }
    RecomputeSupplyNetwork(ctx, networks);
    ReloadRouteTerrain(ctx);
    // Shadow mode skips both the news and the camp refresh.
    if (ctx.IsShadow()) return 1;

    troops.Select(troop);
    NewsRecord news = NewsRecord::Zeroed();
    // For example, owner 2 and old kind 3 give 6*2+3 = 15.
    news.SetSubIndex(static_cast<std::uint8_t>(6 * owner + oldKind));
    news.SetHexXY(static_cast<std::uint8_t>(hex & 0xFF), static_cast<std::uint8_t>(hex >> 8));
    news.SetValue(income);
    news.SetFirstTroop(troop);
    news.SetFirstIcon(TroopPictureNumber(troops));
    if (taker == ctx.GetPlayerCountry()) {
        news.SetKind(kNewsOccupied);
        news.SetCountry(taker);
        PostNewsEvent(ctx, news);
    }
    // Owner and taker differ (checked above), so at most one of the two news posts is made.
    if (owner == ctx.GetPlayerCountry()) {
        news.SetKind(kNewsSiteTaken);
        news.SetCountry(owner);
        PostNewsEvent(ctx, news);
    }
    ctx.Events().RefreshCampInfo();
    return 1;
}

}  // namespace zv::rules
