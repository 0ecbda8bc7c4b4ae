/*
 * Implements the unit panel: a picture of the selected troop with its name, fuel, up to six
 * members, a formation grid, and its destination and status. In other modes it shows instead one
 * member's weapons or a formation menu. UnitPanelTroop picks the troop and works out an access
 * level: 0 for own or allied, 1 for full details, 2 for seen only. LayoutPanels and the clock
 * redraw the panel. Clicks switch state_.mode between 0 (overview), 1 (one member) and 2
 * (formation menu) and then send LayoutPanels, so all drawing goes through DrawUnitPanel, which
 * starts from a fresh copy of force.bmp. Fuel text and category-icon helpers are exported as well.
 */
#include "panels/UnitPanel.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "framework/ProcessState.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/PanelClasses.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWorld.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "rules/context/RuleHelpers.h"
#include "rules/records/MapCursors.h"
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"
#include "shell/MessageTypes.h"
#include "shell/PictureHelpers.h"
#include "shell/WindowRegistry.h"
#include "simulation/CommandRecords.h"
#include "simulation/Judgement.h"
#include "simulation/Simulation.h"

namespace zv::panels {

namespace {

constexpr const char* kUnitClass = "UnitSimpleInfoWindow";
constexpr const char* kUnitPicture = "force.bmp";
constexpr const char* kMenuPicture = "selform.bmp";
constexpr int kSlots = 6;
// A troop whose state flags hold this bit does not open the information dialog.
constexpr uint16_t kNoInfoDialogFlag = 0x1000;

// Rect 0 is the big troop picture, and rects 1 to 6 are member rows 20 pixels apart, matching rows
// drawn at y 58 + 20r. Rect 7 is the formation button under the grid. Rects 8 to 11 are the four
// formation menu items, 13 pixels apart.
constexpr HitRect kHitRects[12] = {
    {8, 8, 39, 39},       {4, 54, 19, 69},      {4, 74, 19, 89},      {4, 94, 19, 109},
    {4, 114, 19, 129},    {4, 134, 19, 149},    {4, 154, 19, 169},    {27, 179, 90, 187},
    {114, 177, 192, 188}, {114, 190, 192, 201}, {114, 203, 192, 214}, {114, 216, 192, 227},
};

// The panel's window: its picture and what it shows of the troop last picked.
class UnitPanel final : public PicturePanel<UnitPanel> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kUnitClass, ui::WS_CHILD);
    static constexpr int kCloseCommand = IDM_UNIT_PANEL;
    using Messages = ui::Handles<msg::LayoutPanels, msg::UnitPanelTroop, msg::PanelClock>;
    using PicturePanel::PicturePanel;

    const UnitPanelState& State() const { return state_; }

    void On(msg::LayoutPanels) { DrawUnitPanel(Handle()); }
    void On(msg::UnitPanelTroop, uint16_t troop, int gone) { ShowTroop(Handle(), troop, gone); }
    // The clock moved: a troop of the player's side shows its goal, status, fuel and members as
    // they are now (an order given on the map takes effect at a step, after the click that
    // showed the troop). An enemy troop stays as it was seen when it was picked.
    void On(msg::PanelClock) {
        // A hidden panel does not redraw on the clock; it redraws on its next LayoutPanels.
        if (ui::IsWindowVisible(Handle()) && FollowsTheClock()) DrawUnitPanel(Handle());
    }

  private:
    bool FollowsTheClock() {
        rules::TableDirectory* tables = Context().tables;
        // A troop that is only seen (access 2) never follows the clock, so its hidden details
        // cannot change while the panel shows it.
        if (tables == nullptr || state_.access < 0 || state_.access == 2) return false;
        rules::TroopCursor t(*tables);
        if (!SelectTroop(t)) return false;
        // A spectator or a fallen country sees every troop. Full details (access 1) alone are
        // no reason: a living country also has them of an enemy it identified.
        const uint8_t player = fw::GetPlayerCountry();
        // Player numbers 4 and above are treated as a spectator.
        if (player >= 4) return true;
        rules::CountryCursor countries(*tables);
        if (countries.Select(player) && countries.GetState() == sim::kCountryFallen) return true;
        const uint8_t country = t.GetCountry();
        return country == player || rules::AreCountriesAllied(*tables, country, player);
    }

    bool SelectTroop(rules::TroopCursor& t) {
        // kNoTroop is never passed to Select, so there is no troop to show.
        return state_.troop != rules::kNoTroop && t.Select(uint16_t(state_.troop));
    }

    // The formation slots of the troop's present members (unit selects), in slot order.
    int PresentSlots(rules::TableDirectory& tables, rules::TroopCursor& t, int* slots) {
        rules::UnitInfoCursor unit(tables);
        int n = 0;
        for (int s = 0; s < kSlots; ++s) {
            const int16_t id = t.GetMemberUnit(s);
            // Empty slots (unit -1) and unknown units are skipped, and the rest are packed in
            // order. For example, members in slots 0, 2 and 5 give slots {0, 2, 5} and a count of
            // 3.
            if (id != -1 && unit.Select(id)) slots[n++] = s;
        }
        return n;
    }

    int ComputeUnitPanelAccess(int troop) {
        // Access starts at 0. A troop that cannot be read returns -1, leaving access at 0.
        state_.access = 0;
        rules::TableDirectory* tables = Context().tables;
        if (tables == nullptr) return -1;
        rules::TroopCursor t(*tables);
        if (troop == rules::kNoTroop || !t.Select(uint16_t(troop))) return -1;
        const uint8_t player = fw::GetPlayerCountry();
        const uint8_t country = t.GetCountry();
        rules::CountryCursor countries(*tables);
        if (player >= 4) {
            state_.access = 1;
        } else if (countries.Select(player) && countries.GetState() == sim::kCountryFallen) {
            state_.access = 1;
        } else if (country == player || rules::AreCountriesAllied(*tables, country, player)) {
            state_.access = 0;
        } else {
            const uint16_t seen = t.GetVisibilityMask();
            // The second test comes last, so it wins. For example, player 1 with mask 0x0022 has
            // bit 1 set, giving 2, then bit 5 set, giving 1, so access ends as 1.
            if (seen & (1u << player)) state_.access = 2;
            if (seen & (1u << (player + 4))) state_.access = 1;
        }
        // A newly picked troop always opens in the overview mode.
        state_.mode = 0;
        state_.own = country == player ? 1 : 0;
        // The formation button reacts only when the troop has alternative formations to offer.
        state_.alternatives = rules::HasAlternativeFormations(t) ? 1 : 0;
        return state_.access;
    }

    // One member row at y: its icon, its number r, the unit's name, machines and platoon maximum.
    void DrawMemberRow(ui::Hwnd h, rules::TroopCursor& t, rules::UnitInfoCursor& unit, int slot,
                       int r, int y, int country) {
        // The category icon is drawn 4 pixels above the text's y.
        DrawCategoryIcon(picture_.get(), unit.GetUnitKind(), 4, y - 4, country, &pictures_);
        PanelText(h, picture_.get(), 24, y, Format("%d.", r), 12, kWhite);
        PanelTextSjis(h, picture_.get(), 40, y, unit.GetName(), 12, kWhite);
        PanelText(h, picture_.get(), 164, y, Format("%d", t.GetMemberStrength(slot)), 12, kWhite);
        PanelText(h, picture_.get(), 180, y, Format("%d", unit.GetMaxStrength()), 12, kWhite);
    }

    void DrawWeapons(ui::Hwnd h, rules::TableDirectory& tables, rules::TroopCursor& t,
                     rules::UnitInfoCursor& unit, int slot) {
        // The weapon sheet is duplicated on every call, so text from an earlier member never
        // remains underneath.
        auto scratch = pictures_.Get("weapon.bmp")->Duplicate();
        rules::WeaponKdCursor weapon(tables);
        for (int w = 0; w < 6; ++w) {
            // The six weapon rows are 17 pixels apart: y 15, 32, 49, 66, 83 and 100 on the scratch
            // picture.
            const int y = 15 + 17 * w;
            const uint16_t id = unit.GetWeaponId(w);
            // Weapon id 0 means an empty mount. It is shown as "Nothing" with dashes, as is an id
            // the weapon table cannot select.
            const bool missing = id == 0 || !weapon.Select(id);
            if (missing) {
                PanelText(h, scratch.get(), 20, y, "Nothing", 12, kWhite);
                PanelText(h, scratch.get(), 130, y, " --", 12, kWhite);
                PanelText(h, scratch.get(), 156, y, "--", 12, kWhite);
            } else {
                PanelTextSjis(h, scratch.get(), 20, y, weapon.GetName(), 12, kWhite);
                PanelText(h, scratch.get(), 130, y, Format("%3d", t.GetMemberAmmo(slot, w)), 12,
                          kWhite);
                PanelText(h, scratch.get(), 156, y,
                          Format("%d", unit.GetPackAmmo(t.GetMemberPack(slot), w)), 12, kWhite);
            }
        }
        // The weapon block is copied onto the panel at y 72, just under the single member row
        // drawn at y 58.
        fw::HvDIBitBlt(picture_.get(), 0, 72, scratch->GetWidth(), scratch->GetHeight(),
                       scratch.get(), 0, 0, 0);
    }

    std::string FormationName(rules::TroopCursor& t, int f) {
        char name[17] = {};
        // The name takes at most 16 bytes. The 17th byte stays zero, so a name filling all 16
        // bytes is still terminated.
        std::memcpy(name, t.GetFormationName(f), 16);
        return name;
    }

    void DrawUnitPanel(ui::Hwnd h) {
        RestorePicture(picture_.get(), pictures_.Get(kUnitPicture));
        rules::TableDirectory* tables = Context().tables;
        // Without tables or a troop with members, the panel shows only the restored base picture.
        if (tables == nullptr) return InvalidateAndUpdate(h);
        rules::TroopCursor t(*tables);
        if (!SelectTroop(t) || rules::CountMembers(t) == 0) return InvalidateAndUpdate(h);
        const bool hidden = state_.access == 2;
        // A seen-only troop is drawn with country 4 in place of its owner. Its name, members and
        // grid are replaced or left out below.
        const int country = hidden ? 4 : t.GetCountry();
        const int picture = rules::GetShownPicture(t);
        // A value of 0xFF for the country or the picture means there is no big picture to draw.
        if (country != 0xFF && picture != 0xFF)
            shell::DrawUnitBigPicture(8, 8, picture_.get(), country, picture, &pictures_);
        if (hidden) {
            PanelText(h, picture_.get(), 48, 6, "UNKNOWN", 12, kWhite);
        } else {
            PanelTextSjis(h, picture_.get(), 48, 6, t.GetName(), 12, kWhite);
        }
        char fuel[32];
        // Fuel is the lowest among the members, shown against the lowest pack fuel; see
        // FormatFuelText.
        FormatFuelText(fuel, state_.access, rules::GetMinMemberFuel(t),
                       rules::GetMinMemberPackFuel(t));
        PanelText(h, picture_.get(), 104, 24, fuel, 12, kWhite);

        rules::UnitInfoCursor unit(*tables);
        int slots[kSlots];
        const int present = PresentSlots(*tables, t, slots);
        // The full member list appears in modes 0 and 2, never for a hidden troop.
        if (state_.mode != 1 && !hidden) {
            for (int r = 0; r < present; ++r) {
                unit.Select(t.GetMemberUnit(slots[r]));
                DrawMemberRow(h, t, unit, slots[r], r + 1, 58 + 20 * r, country);
            }
        }
        // chosenMember indexes the packed slots, not formation slots. With slots {0, 2, 5},
        // choosing row 2 shows slot 2's member as "2." along with its weapons.
        if (state_.mode == 1 && state_.chosenMember >= 0 && state_.chosenMember < present) {
            const int slot = slots[state_.chosenMember];
            unit.Select(t.GetMemberUnit(slot));
            DrawMemberRow(h, t, unit, slot, state_.chosenMember + 1, 58, country);
            DrawWeapons(h, *tables, t, unit, slot);
        }
        if (!hidden) {
            for (int r = 0; r < present; ++r) {
                const int s = slots[r];
                unit.Select(t.GetMemberUnit(s));
                // Slot s goes to column s % 3 and row s / 3 of the grid. For example, slot 4 puts
                // its icon at (56, 211) and its number at (73, 212). The number is the member's
                // place in the list, not its slot.
                DrawCategoryIcon(picture_.get(), unit.GetUnitKind(), (s % 3 + 1) * 28,
                                 (s / 3) * 18 + 193, country, &pictures_);
                PanelText(h, picture_.get(), (s % 3) * 28 + 45, (s / 3) * 18 + 194,
                          Format("%d", r + 1), 16, kGreen);
            }
        }
        // The formation menu covers the area where destination and status would go, so drawing
        // stops once it is placed.
        if (state_.mode == 2) {
            auto menu = pictures_.Get(kMenuPicture)->Duplicate();
            for (int k = 0; k < 4; ++k) {
                PanelTextSjis(h, menu.get(), 3, 2 + 13 * k, FormationName(t, k).c_str(), 10,
                              kWhite);
            }
            // The menu sits at (110, 176), so item k's text lands at (113, 178 + 13k), the same
            // spot Hover uses for highlighting.
            fw::HvDIBitBlt(picture_.get(), 110, 176, 85, 56, menu.get(), 0, 0, 0);
            return InvalidateAndUpdate(h);
        }
        const uint16_t destination = t.GetDestination();
        // The low byte is x and the high byte is y. For example, 0x0A05 shows "X= 5,Y=10", and
        // 0xFF in either byte shows "none".
        const int dx = destination & 0xFF, dy = destination >> 8;
        if (hidden) {
            PanelText(h, picture_.get(), 136, 192, "  不  明   ", 12, kWhite);
            PanelText(h, picture_.get(), 148, 214, "不  明", 12, kWhite);
        } else {
            PanelText(h, picture_.get(), 136, 192,
                      (dx == 0xFF || dy == 0xFF) ? std::string("  な  し   ")
                                                 : Format("X=%2d,Y=%2d", dx, dy),
                      12, kWhite);
            PanelText(h, picture_.get(), 148, 214, t.GetStatusText(1, fw::GetPlayerCountry()), 12,
                      kWhite);
        }
        InvalidateAndUpdate(h);
    }

    // `gone` 1: the troop is gone, forgotten if it is the one shown.
    void ShowTroop(ui::Hwnd h, uint16_t troop, int gone) {
        if (gone == 1) {
            // A notice about some other troop is ignored; only the troop shown is forgotten.
            if (int(troop) == state_.troop) {
                state_.troop = rules::kNoTroop;
                ComputeUnitPanelAccess(rules::kNoTroop);
                DrawUnitPanel(h);
            }
            return;
        }
        state_.troop = int(troop);
        rules::TableDirectory* tables = Context().tables;
        rules::TroopCursor* t = nullptr;
        std::unique_ptr<rules::TroopCursor> cursor;
        if (tables) {
            cursor = std::make_unique<rules::TroopCursor>(*tables);
            t = cursor.get();
        }
        // Member count and access are recomputed only for a troop that can be read; otherwise the
        // panel draws empty.
        if (t && state_.troop != rules::kNoTroop && t->Select(uint16_t(state_.troop))) {
            int slots[kSlots];
            state_.memberCount = PresentSlots(*tables, *t, slots);
            // A troop with no members left counts as no troop at all.
            if (state_.memberCount == 0) state_.troop = rules::kNoTroop;
            ComputeUnitPanelAccess(state_.troop);
        }
        DrawUnitPanel(h);
    }

    void Click(ui::Hwnd h, int x, int y) {
        rules::TableDirectory* tables = Context().tables;
        std::unique_ptr<rules::TroopCursor> t;
        if (tables) t = std::make_unique<rules::TroopCursor>(*tables);
        // Without a readable troop, a click just redraws the panel.
        if (!t || !SelectTroop(*t)) {
            msg::LayoutPanels::Send(h);
            return;
        }
        // Clicks act only on own or allied troops (access 0); in mode 1 a left click changes
        // nothing, and the right button returns to the overview.
        if (state_.mode == 0 && state_.access == 0) {
            if (kHitRects[0].Contains(x, y)) {
                // The information dialog opens only for the player's own troop whose state flags
                // lack kNoInfoDialogFlag. Either way, the click on the picture ends here.
                if (state_.own == 1 && !(t->GetStateFlags() & kNoInfoDialogFlag)) {
                    Context().Host().ShowTroopInfo(h, t->GetCountry(), uint16_t(state_.troop), 0);
                }
                return;
            }
            bool member = false;
            // Only rows that hold a present member react, so clicks on empty rows fall through.
            for (int k = 0; k < state_.memberCount && k < kSlots; ++k) {
                if (kHitRects[1 + k].Contains(x, y)) {
                    state_.mode = 1;
                    state_.chosenMember = k;
                    member = true;
                    break;
                }
            }
            // Member rows are tested first, and the formation button only when no row was hit.
            if (!member && kHitRects[7].Contains(x, y) && state_.own == 1 &&
                state_.alternatives == 1) {
                state_.mode = 2;
            }
        } else if (state_.mode == 2 && state_.access == 0) {
            for (int k = 0; k < 4; ++k) {
                if (!kHitRects[8 + k].Contains(x, y)) continue;
                // Item k becomes a formation order carrying index k. Without a simulation, the
                // menu still closes.
                if (sim::Simulation* simulation = Context().simulation)
                    sim::BuildOrder37(*simulation, uint16_t(state_.troop), uint16_t(k));
                state_.mode = 0;
                break;
            }
        }
        // Each click ends in a full redraw, including one that hit no rect.
        msg::LayoutPanels::Send(h);
    }

    void Hover(ui::Hwnd h, int x, int y) {
        // Hovering highlights nothing for troops the player does not control.
        if (state_.access != 0) return;
        if (state_.mode == 0 && state_.own == 1 && state_.alternatives == 1) {
            const HitRect& r = kHitRects[7];
            const bool inside = r.Contains(x, y);
            // hover 0 means the button is drawn highlighted and -1 means plain. The face is copied
            // only when that changes, for example on entering or leaving the button.
            if (inside != (state_.hover == 0)) {
                // The 63×8 face comes from the menu sheet at x 85: y 11 for the highlighted look
                // and y 0 for the plain one.
                fw::HvDIBitBlt(picture_.get(), r.left, r.top, 63, 8, pictures_.Get(kMenuPicture),
                               85, inside ? 11 : 0, 0);
                const ui::Rect rc{r.left, r.top, r.right + 1, r.bottom + 1};
                ui::InvalidateRect(h, &rc, false);
                state_.hover = inside ? 0 : -1;
            }
            ui::UpdateWindow(h);
            return;
        }
        rules::TableDirectory* tables = Context().tables;
        if (state_.mode == 2 && tables) {
            rules::TroopCursor t(*tables);
            if (SelectTroop(t)) {
                // The previous item is redrawn in white first. Item h sits at 165 + 13h, the same
                // as 178 + 13(h - 1); for example, h 2 gives y 191.
                if (state_.hover >= 1 && state_.hover <= 4) {
                    PanelTextSjis(h, picture_.get(), 113, 165 + 13 * state_.hover,
                                  FormationName(t, state_.hover - 1).c_str(), 10, kWhite);
                    state_.hover = -1;
                }
                for (int k = 0; k < 4; ++k) {
                    if (kHitRects[8 + k].Contains(x, y)) {
                        PanelTextSjis(h, picture_.get(), 113, 178 + 13 * k,
                                      FormationName(t, k).c_str(), 10, kYellow);
                        // hover holds the item number from 1 to 4, so 0 and -1 keep their meaning
                        // for the button.
                        state_.hover = k + 1;
                        break;
                    }
                }
            }
            InvalidateAndUpdate(h);
            return;
        }
        ui::UpdateWindow(h);
    }

    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        picture_ = pictures_.Get(kUnitPicture)->Duplicate();
        SizePanelToClient(h, picture_->GetWidth(), picture_->GetHeight());
        // chosenMember -1 keeps mode 1 from drawing any member until a row is clicked.
        state_ = UnitPanelState{};
        msg::UnitPanelTroop::Send(h, rules::kNoTroop, 0);
        state_.mode = 0;
        state_.chosenMember = -1;
        DrawUnitPanel(h);
        return true;
    }
    void OnMouseMove(ui::Point at, uint32_t) override { Hover(Handle(), at.x, at.y); }
    void OnLButtonDown(ui::Point at, uint32_t) override { Click(Handle(), at.x, at.y); }
    void OnRButtonDown(ui::Point, uint32_t) override {
        // A right click returns to the overview from any mode, closing the member view or the
        // formation menu.
        state_.mode = 0;
        msg::LayoutPanels::Send(Handle());
    }

  private:
    UnitPanelState state_;
    // Its pictures, read once: the panel draws again for every troop the player points at.
    fw::DibFiles pictures_;
};

int DrawIconFrom(const char* sheet, fw::Dib* dib, int unitKind, int x, int y, int country,
                 fw::DibFiles* pictures) {
    rules::TableDirectory* tables = PanelTables();
    // Without tables, or with an unknown unit kind, nothing is drawn and the result is 0.
    if (tables == nullptr) return 0;
    rules::UnitKindCursor kind(*tables);
    if (!kind.Select(unitKind)) return 0;
    std::optional<fw::Dib> once;
    // With a cache, the sheet comes from it. Otherwise it is loaded into a local Dib that is freed
    // on return.
    fw::Dib* picture = pictures != nullptr ? pictures->Get(sheet) : &once.emplace(sheet);
    // Countries 0 to 3 use sheet rows 16 to 64 pixels down, and any other value uses row 0. For
    // example, country 2 with graphic index 3 reads from (48, 48).
    const int row = (country >= 0 && country <= 3) ? (country + 1) * 16 : 0;
    return fw::HvDIBitBlt(dib, x, y, 16, 16, picture, kind.GetGraphicIndex() * 16, row, 0);
}

}  // namespace

const UnitPanelState& GetUnitPanelState() {
    // When no unit panel is registered, callers get this default state.
    static const UnitPanelState kNone{};
    const UnitPanel* panel =
        UnitPanel::Of(shell::GetWindowOfKind(shell::WindowKind::UnitSinpleInfo));
    return panel ? panel->State() : kNone;
}
const HitRect* UnitPanelHitRects() {
    return kHitRects;
}

void FormatFuelText(char* out, int access, uint16_t fuel, uint16_t packFuel) {
    if (access == 2) {
        // A seen-only troop shows question marks instead of its fuel.
        std::snprintf(out, 32, "    ?( ? %%)");
    } else if (packFuel == 0) {
        // A pack fuel of 0 shows dashes in place of the percentage, so there is never a division
        // by zero.
        std::snprintf(out, 32, "%5d(---%%)", fuel);
    } else {
        // The percentage rounds down; for example, fuel 150 with pack fuel 300 gives "  150(
        // 50%)".
        std::snprintf(out, 32, "%5d(%3u%%)", fuel, unsigned(fuel) * 100u / unsigned(packFuel));
    }
}

int DrawCategoryIcon(fw::Dib* dib, int unitKind, int x, int y, int country,
                     fw::DibFiles* pictures) {
    return DrawIconFrom("category.bmp", dib, unitKind, x, y, country, pictures);
}
int DrawFightCategoryIcon(fw::Dib* dib, int unitKind, int x, int y, int country,
                          fw::DibFiles* pictures) {
    return DrawIconFrom("fig_cate.bmp", dib, unitKind, x, y, country, pictures);
}

bool RegisterUnitSimpleInfoClass() {
    return UnitPanel::Register();
}

ui::Hwnd CreateUnitSimpleInfoWindow(void* instance, ui::Hwnd parent, intptr_t menu,
                                    uint32_t style) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    // Without an installed panels' world, no window is made and a null handle comes back.
    if (world == nullptr) return {};
    return CreatePanel<UnitPanel>(*world, "部隊簡易情報", parent, menu, style);
}

}  // namespace zv::panels
