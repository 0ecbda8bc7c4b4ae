// The orders a release on the map gives the selected troops: the command chosen in the command
// window picks a row of the order table, whose check decides the order's target (or refuses the
// click), and every selected troop gets the order.
//
// An order is a move to the clicked hex unless its row says otherwise: what the command asks
// for is done on arrival (the bit of its code in the order's action flags), so a site far away
// is occupied, a distant carrier boarded and a site bombed from the next hex. Only wait,
// disband, launch, disperse, fire and supply at the troop's own hex change the order code.

#include "mapview/MapViewContext.h"
#include "mapview/MapWorld.h"
#include "rules/combat/Attack.h"
#include "rules/combat/TargetChoice.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/MapRecords.h"
#include "rules/records/TroopCursor.h"
#include "rules/records/TroopRecord.h"
#include "rules/search/HexQueries.h"
#include "rules/troops/Carriers.h"
#include "rules/troops/Supply.h"
#include "rules/troops/TroopQueries.h"
#include "shell/WindowRegistry.h"
#include "simulation/CommandRecords.h"
#include "simulation/Simulation.h"

namespace zv::mapview {

namespace {

using rules::GameContext;
using rules::kNoTroop;

// The order codes (kind of the order record) a row may give.
constexpr std::uint16_t kOrderWait = 0;
constexpr std::uint16_t kOrderMove = 1;
constexpr std::uint16_t kOrderFire = 3;
constexpr std::uint16_t kOrderSupply = 5;
constexpr std::uint16_t kOrderLaunch = 7;
constexpr std::uint16_t kOrderSeparate = 11;
constexpr std::uint16_t kOrderSupport = 13;

// The separation choices (weapon classes of the command window's 分散) the check tells apart.
constexpr std::uint16_t kSeparateAntiSubmarine = 0x0100;
constexpr std::uint16_t kSeparateEarlyWarning = 0x0200;
constexpr std::uint16_t kSeparateInfantry = 0x0C00;
constexpr std::uint16_t kSeparateSupplies = 0x4000;
// Fire choices that aim at the hex, not at a troop on it (cruise missiles).
constexpr std::uint16_t kFireAtHex = 0x0008 | 0x0010;
// The second kind of a supply drop dropped from a carried troop: it boards its carrier again.
constexpr std::uint8_t kHomeBoard = 6;
constexpr std::uint8_t kNoSecondTroop = 0xFF;
// The flags of a launch order: the launched troop moves on to the clicked hex.
constexpr std::uint16_t kLaunchFlags = rules::kActionMove;
// A hex description's site kind where the hex has no site.
constexpr std::uint8_t kNoSiteKind = 0xFF;

// The order record 27 a release writes for every selected troop.
struct OrderDraft {
    std::uint16_t code = kOrderMove;
    std::uint16_t flags = 0;
    std::uint16_t target = kNoTroop;
    std::uint16_t parameter = 0;
    std::uint16_t secondHex = rules::kNoHex;
    std::uint8_t secondKind = 0;
    std::uint8_t secondTroop = kNoSecondTroop;
    // A launch orders the launched troop in place of the first selected one (rules::kNoTroop
    // when none was chosen: the carrier gets nothing).
    bool replacesFirst = false;
    std::uint16_t firstTroop = kNoTroop;
};

// What a row's check makes of the click. A refused click writes nothing and leaves the
// selection, the pressed button and the marks for the next try.
enum class Verdict : std::uint8_t {
    kOrder,    // the orders are written
    kRefused,  // no such order at this hex, or nothing chosen in a chooser
};

class OrderClick;
using OrderCheck = Verdict (OrderClick::*)(OrderDraft&);

// The flags of a row's order: none, or the bit of the button's code (done on arrival).
enum class Arrival : std::uint8_t { kNothing, kCodeBit };

struct OrderRow {
    int code;           // GetSelectedCommandCode (0: no button)
    bool singleOnly;    // the row needs exactly one troop selected
    std::uint16_t order;
    Arrival flags;
    OrderCheck check;
};

// One release with troops selected: S the first selected troop, T the clicked troop (rules::
// kNoTroop none), H the clicked hex.
class OrderClick {
  public:
    OrderClick(MapViewContext& view, std::uint16_t first, std::uint16_t clicked, std::uint16_t hex)
        : view_(view), g_(view.Context()), s_(first), t_(clicked), h_(hex) {
        g_.GetHexDescription(h_, hex_);
        if (g_.Troops().Select(s_)) {
            country_ = g_.Troops().GetCountry();
            sHex_ = g_.Troops().GetHexValue();
        }
    }

    // Move (or no button): within the reach; a clicked troop other than S is followed when
    // the player agrees.
    Verdict Move(OrderDraft& o) {
        if (!view_.IsHexInMarkedRange(h_)) return Verdict::kRefused;
        o.target = t_ == s_ || t_ == kNoTroop || Follow(t_) ? t_ : kNoTroop;
        return Verdict::kOrder;
    }
    Verdict Clicked(OrderDraft& o) {
        o.target = t_;
        return Verdict::kOrder;
    }
    Verdict Attack(OrderDraft& o) {
        o.target = t_;
        return Here(t_ != kNoTroop && rules::RateEnemyInRange(g_, s_, t_) != rules::kAttackImpossible);
    }
    Verdict Bomb(OrderDraft&) {
        return Here(hex_.siteKind != kNoSiteKind && !OnClickedHex() &&
                    hex_.siteOwner != rules::kNeutralCountry && !Allied(hex_.siteOwner));
    }
    Verdict Occupy(OrderDraft&) {
        return Here(!Allied(hex_.siteKind == kNoSiteKind ? rules::kNoCountry : hex_.siteOwner));
    }
    Verdict AtHex(OrderDraft&) { return Verdict::kOrder; }
    Verdict Launch(OrderDraft& o) {
        if (OnClickedHex()) return Verdict::kRefused;
        const std::uint16_t launched = view_.World().Host().GetLaunchTroop();
        o.target = t_;
        if (launched == s_) return Verdict::kOrder;
        if (t_ != s_ && t_ != kNoTroop && !Follow(t_)) o.target = kNoTroop;
        o.replacesFirst = true;
        o.firstTroop = launched;
        o.code = kOrderLaunch;
        o.flags = kLaunchFlags;
        return Verdict::kOrder;
    }
    Verdict Separate(OrderDraft& o);
    Verdict Fire(OrderDraft& o) {
        if (OnClickedHex() || t_ == s_) return Verdict::kRefused;
        // The launch kinds that reach the hex (and hit the seen enemy on it); the chooser
        // offers only those.
        const std::uint16_t options =
            rules::GetAvailableLaunchKinds(g_, s_, t_, h_, 3, &rules::EvaluateLaunchAttack);
        if (options == 0) return Verdict::kRefused;
        o.parameter = view_.World().Host().SelectSeparableWeapon(
            shell::GetWindowOfKind(shell::WindowKind::MapWnd), s_, 1, options);
        if (o.parameter == 0) return Verdict::kRefused;
        o.target = (o.parameter & kFireAtHex) ? kNoTroop : t_;
        return Verdict::kOrder;
    }
    Verdict Board(OrderDraft& o) {
        if (OnClickedHex()) return Verdict::kRefused;
        auto& troops = g_.Troops();
        if (t_ != kNoTroop && troops.Select(t_) && troops.GetCountry() == country_ &&
            troops.Select(s_) && troops.TryLoadOnto(t_, s_, 0) != 0) {
            o.target = t_;
            return Verdict::kOrder;
        }
        if (t_ != kNoTroop) {
            view_.World().Host().Ask(shell::GetWindowOfKind(shell::WindowKind::MapWnd),
                                     "この部隊は搭乗できません", false);
        }
        return Verdict::kRefused;
    }
    Verdict Supply(OrderDraft& o);

  private:
    static Verdict Here(bool possible) { return possible ? Verdict::kOrder : Verdict::kRefused; }
    bool OnClickedHex() const { return sHex_ == h_; }
    bool Allied(std::uint8_t country) {
        return rules::AreCountriesAllied(g_.Tables(), country_, country);
    }
    bool Follow(std::uint16_t troop) { return ConfirmFollow(view_.World(), troop) != 0; }

    MapViewContext& view_;
    rules::GameContext& g_;
    std::uint16_t s_, t_, h_;
    std::uint16_t sHex_ = rules::kNoHex;
    std::uint8_t country_ = rules::kNoCountry;
    rules::HexDescription hex_;
};

Verdict OrderClick::Separate(OrderDraft& o) {
    o.parameter = view_.World().Host().GetSeparationChoice();
    const std::uint16_t choice = o.parameter;
    auto& troops = g_.Troops();
    if (choice == 0) return Verdict::kRefused;
    if (choice & kSeparateAntiSubmarine) {
        // At a seen enemy submarine.
        if (t_ == kNoTroop || OnClickedHex() || !troops.Select(t_) || !troops.HasMembers() ||
            !troops.IsOnMap() || troops.GetTroopAltitudeClass() != 5 ||
            Allied(troops.GetCountry()) || country_ >= rules::kCountryCount ||
            !(troops.GetVisibilityMask() & ((1u << country_) | (1u << (4 + country_))))) {
            return Verdict::kRefused;
        }
        o.target = t_;
    } else if (choice & kSeparateEarlyWarning) {
        o.target = kNoTroop;
    } else if (choice & kSeparateInfantry) {
        // At a site that is not the troop's camp's.
        if (OnClickedHex() || hex_.siteKind == kNoSiteKind || Allied(hex_.siteOwner)) {
            return Verdict::kRefused;
        }
        o.target = kNoTroop;
    } else if (choice & kSeparateSupplies) {
        // Supplies dropped on an empty hex; the drop comes back to the troop, or boards its
        // carrier again when the troop is carried.
        if (OnClickedHex() || t_ != kNoTroop) return Verdict::kRefused;
        o.code = kOrderSupport;
        o.flags = 0;
        o.target = kNoTroop;
        o.secondHex = sHex_;
        troops.Select(s_);
        const std::uint16_t carrier = troops.GetCarrier();
        if (carrier != kNoTroop && troops.Select(carrier)) {
            o.secondHex = troops.GetHexValue();
            o.secondKind = kHomeBoard;
            o.secondTroop = static_cast<std::uint8_t>(carrier);
        }
    } else {
        o.target = t_;
    }
    return Verdict::kOrder;
}

Verdict OrderClick::Supply(OrderDraft& o) {
    std::uint16_t site = rules::kNoSiteIndex;
    const bool atSite = rules::FindSupplySiteAt(g_, s_, h_, &site) != 0;
    auto fromTroop = [&] { return t_ != kNoTroop && rules::CanSupplyFromTroop(g_, s_, h_, t_) != 0; };
    // A site first for the troop's own hex, the clicked troop first elsewhere.
    if (t_ == kNoTroop) {
        if (!atSite) return Verdict::kRefused;
        o.target = kNoTroop;
    } else if (t_ == s_ && atSite) {
        o.target = kNoTroop;
    } else if (fromTroop()) {
        o.target = t_;
    } else if (t_ != s_ && atSite) {
        o.target = kNoTroop;
    } else {
        return Verdict::kRefused;
    }
    if (OnClickedHex()) {
        o.code = kOrderSupply;
        o.flags = 0;
    } else {
        o.code = kOrderMove;
        o.flags = rules::kActionSupply;
    }
    return Verdict::kOrder;
}

// The order table: the first row whose code matches (and, for the single-troop rows, with one
// troop selected) decides; any other code is a move with the code's action on arrival at the
// clicked troop.
constexpr OrderRow kOrderRows[] = {
    {kCodeNone, false, kOrderMove, Arrival::kNothing, &OrderClick::Move},
    {kCodeMove, false, kOrderMove, Arrival::kNothing, &OrderClick::Move},
    {kCodeWait, false, kOrderWait, Arrival::kNothing, &OrderClick::Clicked},
    {kCodeAttack, false, kOrderMove, Arrival::kCodeBit, &OrderClick::Attack},
    {kCodeBomb, false, kOrderMove, Arrival::kCodeBit, &OrderClick::Bomb},
    {kCodeOccupy, false, kOrderMove, Arrival::kCodeBit, &OrderClick::Occupy},
    {kCodeDisband, false, kOrderMove, Arrival::kCodeBit, &OrderClick::Clicked},
    {kCodeLaunch, true, kOrderMove, Arrival::kCodeBit, &OrderClick::Launch},
    {kCodeSeparate, true, kOrderSeparate, Arrival::kCodeBit, &OrderClick::Separate},
    {kCodeFire, true, kOrderFire, Arrival::kCodeBit, &OrderClick::Fire},
    {kCodeBoard, true, kOrderMove, Arrival::kCodeBit, &OrderClick::Board},
    {kCodeTransform, true, kOrderMove, Arrival::kCodeBit, &OrderClick::AtHex},
    {kCodeSupply, true, kOrderMove, Arrival::kCodeBit, &OrderClick::Supply},
};
constexpr OrderRow kOtherCode = {-1, false, kOrderMove, Arrival::kCodeBit, &OrderClick::Clicked};

const OrderRow& FindOrderRow(int code, bool single) {
    for (const OrderRow& row : kOrderRows) {
        if (row.code == code && (single || !row.singleOnly)) return row;
    }
    return kOtherCode;
}

}  // namespace

int MapViewContext::IssueOrdersForSelection(std::uint16_t targetTroop, std::uint16_t targetHex) {
    selection_.state = kSelectionMade;
    if (selection_.count == 0) return 0;
    if (selection_.clickMode == kClickModeWaypoint) {
        MoveDraggedWaypoints(targetHex);
    } else {
        const int code = world_.Host().GetSelectedCommandCode();
        const OrderRow& row = FindOrderRow(code, selection_.count == 1);
        OrderDraft order;
        order.code = row.order;
        order.flags = row.flags == Arrival::kCodeBit && code < 16 ? static_cast<std::uint16_t>(1u << code) : 0;
        OrderClick click(*this, selection_.entries[0].troop, targetTroop, targetHex);
        const Verdict verdict = (click.*row.check)(order);
        selection_.clickMode = static_cast<std::int16_t>(order.code);
        if (verdict != Verdict::kOrder || !IsHexInMarkedRange(targetHex)) return 0;
        for (int i = 0; i < selection_.count; ++i) {
            std::uint16_t troop = selection_.entries[i].troop;
            if (i == 0 && order.replacesFirst) troop = order.firstTroop;
            if (troop == rules::kNoTroop || Orders() == nullptr) continue;
            sim::BuildOrder26(*Orders(), troop);
            sim::BuildOrder27(*Orders(), troop, targetHex, order.target, order.code, order.flags,
                              order.parameter, 0, order.secondHex, order.secondKind,
                              order.secondTroop);
        }
    }
    selection_.state = kSelectionNone;
    ClearSelection();
    ClearMarksAndRedraw();
    world_.Host().UpdateCommandButtons(0, 1);
    return 1;
}

void MapViewContext::MoveDraggedWaypoints(std::uint16_t hex) {
    GameContext& g = Context();
    for (int i = 0; i < selection_.count; ++i) {
        const TroopSelectionEntry& e = selection_.entries[i];
        if (e.troop == rules::kNoTroop || e.waypointIndex == kNoWaypoint || !g.Troops().Select(e.troop))
            continue;
        if (rules::CanAddWaypoint(g, e.troop, hex, e.waypointIndex) && Orders() != nullptr) {
            sim::BuildOrder15(*Orders(), e.troop, hex, static_cast<std::uint8_t>(e.waypointIndex));
        }
    }
}

}  // namespace zv::mapview
