/*
 * Shows a modal sheet of one unit kind, drawn onto a copy of a picture that already carries the
 * captions. The figures come from the rule tables through cursors, and WM_PAINT copies the
 * finished canvas to the window. Four pack buttons redraw the sheet for the chosen pack. A click
 * elsewhere moves on to the unit the shown one transforms into. ShowUnitKindInfoDialog registers
 * the template on first use and sets panel busy bit 0 for as long as the modal loop runs. The two
 * getters at the end report the pack and unit that a given dialog window shows.
 */
#include <array>
#include <memory>
#include <string>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/ListWindows.h"
#include "panels/PanelCommon.h"
#include "panels/PanelWorld.h"
#include "panels/UnitPanel.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/records/RuleCursors.h"
#include "shell/PictureHelpers.h"

namespace zv::panels {

namespace {

constexpr ui::ColorRef kRed = 0x0000FF;  // COLORREF 255
// The point size that Text and Sjis pass for every sheet figure; the button numbers use 11
// instead.
constexpr int kTextSize = 12;
constexpr int kPackCount = 4;
constexpr int kWeaponSlots = 6;
constexpr const char* kWeaponDetailPicture = "uinfo_a.bmp";

// One pack button: `pressed` moves its number down and right by one pixel and picks the pressed
// row of the button sheet; `state` 0 greys it out and makes it ignore presses.
struct PackButton {
    int pressed = 0;
    int state = 0;  // 1 enabled
    ui::Rect rect;
};

// In the order of the target classes the defence type counts in (high air first, sites last),
// as the rule tables and the troop pages have them.
const char* const kDefenceTypeNames[10] = {"高高度", "中高度", "低高度", "車　両", "歩　兵",
                                           "司令部", "艦　船", "潜水艦", " ﾐｻｲﾙ ", "施　設"};

// What a sheet shows: the unit, out of the tables.
struct WeaponSheet {
    // With null tables the sheet shows only the bare picture and all four buttons stay disabled.
    rules::TableDirectory* tables = nullptr;
    // kNoUnitInfo makes the sheet show only its picture, and the transformation chain has no next
    // unit.
    std::uint16_t unit = kNoUnitInfo;
};

// The sheet of one unit kind: its figures, its weapons per pack and the four pack buttons.
class WeaponDetailDialog final : public ui::DialogBase<WeaponDetailDialog, WeaponSheet> {
  public:
    using DialogBase::DialogBase;

    // Read through GetWeaponDetailPack; it changes only when a button press is released over the
    // same enabled button, or resets to 0 when ShowUnit runs.
    int Pack() const { return pack_; }
    std::uint16_t Unit() const { return unit_; }

  private:
    // Everything is drawn into canvas_ beforehand, so painting is one copy. Erasing is claimed as
    // done so the background is not cleared under that copy.
    intptr_t OnMessage(uint32_t msg, ui::WParam, ui::LParam) override {
        switch (msg) {
            case ui::WM_PAINT:
                fw::PaintWindowFromBitmap(Handle(), canvas_.get());
                return 1;
            case ui::WM_ERASEBKGND:
                return 1;
            case ui::WM_GETDLGCODE:
                return ui::DLGC_WANTALLKEYS;
            default:
                return 0;
        }
    }
    // Enter and Escape, like the close box, end the modal loop with 1.
    void OnCommand(int id, int, ui::Hwnd) override {
        if (id == ui::IDOK || id == ui::IDCANCEL) End(1);
    }
    void OnClose() override { End(1); }
    void OnDestroy() override { canvas_.reset(); }

    // The canvas is a duplicate, so PaintSheet can restore it from the untouched picture each
    // time. Each button rect is inclusive, 40 x 16 (428..467 by 244..259 for button 0), with a 40
    // px pitch.
    bool OnInit() override {
        const ui::Hwnd h = Handle();
        const std::uint16_t unit = Context().unit;
        canvas_ = pictures_.Get(kWeaponDetailPicture)->Duplicate();
        for (int k = 0; k < kPackCount; ++k)
            buttons_[k].rect = {428 + 40 * k, 244, 467 + 40 * k, 259};
        ShowUnit(unit);
        // The window is sized so the client area equals the picture: for example, a 640 x 400
        // picture with 4 px frames and an 18 px caption gives 648 x 426.
        const int cw = canvas_->GetWidth(), ch = canvas_->GetHeight();
        const int ww = cw + 2 * ui::GetSystemMetrics(ui::SM_CXDLGFRAME);
        const int wh = ch + 2 * ui::GetSystemMetrics(ui::SM_CYDLGFRAME) +
                       ui::GetSystemMetrics(ui::SM_CYCAPTION);
        ui::SetWindowPos(h, ui::Hwnd{}, 0, 0, ww, wh, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
        fw::CenterWindowOnScreen(h, ww, wh, ui::SWP_NOZORDER);
        return true;
    }

    // A press on an enabled, unpressed button captures the mouse so the release still arrives when
    // it ends outside the window. With no next unit, a click elsewhere changes nothing and skips
    // the repaint.
    void OnLButtonDown(ui::Point at, uint32_t) override {
        const int x = at.x, y = at.y;
        const int k = ButtonAt(x, y);
        if (k >= 0 && buttons_[k].state == 1 && !buttons_[k].pressed) {
            held_ = k;
            ui::SetCapture(Handle());
            buttons_[k].pressed = 1;
            PaintButtons();
        } else if (next_ != kNoUnitInfo) {
            // Anywhere else, the pressed and the disabled buttons included, walks the
            // transformation chain one unit on.
            ShowUnit(next_);
        } else {
            return;
        }
        InvalidateAndUpdate(Handle());
    }

    // While a button is held, it looks pressed only while the pointer is over it, as a push button
    // does.
    void OnMouseMove(ui::Point at, uint32_t) override {
        if (held_ < 0) return;
        buttons_[held_].pressed = ButtonAt(at.x, at.y) == held_;
        PaintButtons();
        InvalidateAndUpdate(Handle());
    }

    // ReleaseCapture runs on every release. A release over the held, enabled button makes that
    // pack the current one and the only pressed button, and redraws the sheet. Any other release
    // only raises the held button again.
    void OnLButtonUp(ui::Point at, uint32_t) override {
        ui::ReleaseCapture();
        const int k = ButtonAt(at.x, at.y);
        if (held_ >= 0) {
            if (k == held_ && buttons_[k].state == 1) {
                pack_ = k;
                for (int i = 0; i < kPackCount; ++i) buttons_[i].pressed = i == k;
                PaintSheet();
            } else {
                buttons_[held_].pressed = 0;
            }
            held_ = -1;
        }
        PaintButtons();
        InvalidateAndUpdate(Handle());
    }

    void Text(int x, int y, const std::string& utf8, ui::ColorRef color = kWhite) {
        PanelText(Handle(), canvas_.get(), x, y, utf8, kTextSize, color);
    }
    void Sjis(int x, int y, const char* sjis) {
        PanelTextSjis(Handle(), canvas_.get(), x, y, sjis, kTextSize, kWhite);
    }
    // A figure, or "--" in red where the value means "none".
    void Figure(int x, int y, const char* format, int value, bool none) {
        if (none) Text(x, y, "--", kRed);
        else Text(x, y, Format(format, value));
    }

    // The button sheet has one 40 px column per button from x 388, with rows at y 0 (up), 16
    // (pressed) and 32 (disabled). When the sheet has no bits, only the numbers are drawn;
    // disabled numbers are grey.
    void PaintButtons() {
        fw::Dib* sheet = pictures_.Get("btn_gun.bmp");
        for (int k = 0; k < kPackCount; ++k) {
            const PackButton& b = buttons_[k];
            const int sy = b.state != 1 ? 32 : (b.pressed ? 16 : 0);
            if (sheet->HasBits())
                fw::HvDIBitBlt(canvas_.get(), b.rect.left, b.rect.top, 40, 16, sheet, 388 + 40 * k,
                               sy, 0);
            PanelText({}, canvas_.get(), b.rect.left + 16 + (b.pressed ? 1 : 0),
                      b.rect.top + 2 + (b.pressed ? 1 : 0), Format("%d", k + 1), 11,
                      b.state == 1 ? kWhite : ui::Rgb(128, 128, 128));
        }
    }

    // A pack button is enabled only when that pack has fuel. The pressed mark starts on the unit's
    // default pack, while ShowUnit still draws pack 0.
    void SetButtons(rules::UnitInfoCursor& unit, bool exists) {
        for (int k = 0; k < kPackCount; ++k) {
            PackButton& b = buttons_[k];
            b.state = (exists && unit.GetPackFuel(k) != 0) ? 1 : 0;
            b.pressed = exists && k == unit.GetDefaultPack();
        }
    }

    // Six weapon rows, 14 px apart from y 290. A slot whose weapon id does not select a weapon
    // shows "Nothing" and red dashes across every column.
    void PaintWeapons(rules::UnitInfoCursor& unit, rules::TableDirectory& tables) {
        rules::WeaponKdCursor weapon(tables);
        for (int slot = 0; slot < kWeaponSlots; ++slot) {
            const int y = 290 + 14 * slot;
            const bool present = weapon.Select(unit.GetWeaponId(slot)) != 0;
            if (!present) {
                Text(144, y, "Nothing", kRed);
                for (int k = 0; k < 10; ++k) Text(252 + 20 * k, y, "--", kRed);
                for (int x : {460, 488, 512, 540}) Text(x, y, "--", kRed);
            } else {
                Sjis(144, y, weapon.GetName());
                for (int k = 0; k < 10; ++k) Text(252 + 20 * k, y, Format("%2d", weapon.GetHitRate(k)));
                Text(460, y, Format("%d", weapon.GetPower()));
                Text(488, y, Format("%d", weapon.GetSalvo()));
                Text(512, y, Format("%3d", weapon.GetFireCount()));
                Text(540, y, Format("%d", weapon.GetRange()));
                Sjis(564, y, weapon.GetMegaMarker());
            }
            // The ammo grid puts packs in columns 44 px apart from x 468 and slots in rows 15 px
            // apart from y 106. For example, pack 2, slot 3 lands at (556, 151), dashed when the
            // slot has no weapon.
            for (int k = 0; k < kPackCount; ++k)
                Figure(468 + 44 * k, 106 + 15 * slot, "%2d", unit.GetPackAmmo(k, slot), !present);
        }
        for (int k = 0; k < kPackCount; ++k) {
            const int x = 468 + 44 * k;
            Text(x, 196, Format("%2d", unit.GetPackEcm(k)));
            Text(x, 211, Format("%2d", unit.GetPackFuelTanks(k)));
            Text(x, 226, Format("%5d", unit.GetPackFuel(k)));
        }
    }

    // Bit 0 of the capabilities marks a carrier and bits 1-4 (0x01E) a carried unit. With neither,
    // the load plate is not drawn at all.
    void PaintLoad(rules::UnitInfoCursor& unit, std::uint16_t capabilities) {
        const bool carrier = capabilities & 0x001;
        const bool carried = capabilities & 0x01E;
        if (!carrier && !carried) return;
        if (fw::Dib* plate = pictures_.Get("uinfo_b.bmp"); plate->HasBits())
            fw::HvDIBitBlt(canvas_.get(), 256, 40, plate->GetWidth(), plate->GetHeight(), plate, 0,
                           0, 0);
        if (carrier) {
            // What it carries: the load classes as skill plates, the weight it takes, and the
            // layers its pack aims at.
            shell::DrawSkillIcons(312, 48, canvas_.get(), 0x001, &pictures_);
            Text(312, 76, Format("%5d", unit.GetCarryWeightTotal()));
            std::uint8_t layers[8] = {};
            const int n = unit.GetPackTargetLayers(pack_, layers);
            // At most four target layers, 48 px apart. `% 11` keeps each shift inside the 11 skill
            // bits, so layer 12 draws the icon of bit 1.
            for (int i = 0; i < n && i < 4; ++i)
                shell::DrawSkillIcons(260 + 48 * i, 120, canvas_.get(), 1u << (layers[i] % 11),
                                      &pictures_);
        } else {
            std::uint8_t classes[8] = {};
            const int n = unit.ListCarrierClasses(classes);
            for (int i = 0; i < n && i < 2; ++i)
                shell::DrawSkillIcons(312 + 48 * i, 48, canvas_.get(), 1u << (classes[i] % 11),
                                      &pictures_);
            Text(312, 76, Format("%5d", unit.GetWeight()));
            shell::DrawSkillIcons(260, 120, canvas_.get(), capabilities & 0x01E, &pictures_);
        }
    }

    // Restores the clean picture first, so figures of the previous unit or pack never remain. With
    // no tables or no selectable unit, the sheet stays bare.
    void PaintSheet() {
        // The picture carries the captions; the figures go beside them.
        RestorePicture(canvas_.get(), pictures_.Get(kWeaponDetailPicture));
        rules::TableDirectory* tables = Context().tables;
        if (tables == nullptr) return;
        rules::UnitInfoCursor unit(*tables);
        if (unit_ == kNoUnitInfo || !unit.Select(unit_)) return;
        const int kind = unit.GetUnitKind();
        // Countries 0-3 pick their own icon row; any other value falls back to row 0.
        const int country = fw::GetPlayerCountry() < 4 ? fw::GetPlayerCountry() : 0;
        Sjis(72, 14, unit.GetName());
        DrawFightCategoryIcon(canvas_.get(), kind, 248, 12, country, &pictures_);
        // The qualified Select moves the cursor to the kind record, so the unit is selected again
        // before its own fields are read.
        if (unit.UnitKindCursor::Select(kind)) Sjis(268, 14, unit.UnitKindCursor::GetName());
        unit.Select(unit_);
        if (const char* name = DefenceTypeName(unit.GetDefenceType())) Text(408, 14, name);
        Text(500, 14, Format("%d", unit.GetMaxStrength()));
        // The total durability is the per-unit figure times the maximum strength; for example, 5 x
        // 10 shows " 50".
        Text(564, 14, Format("%3d", unit.GetDurabilityPerUnit() * unit.GetMaxStrength()));
        Text(456, 46, Format("%6d", unit.GetPrice()));
        Text(540, 46, Format("%6d", unit.GetPriceWithSurcharge()));
        shell::LoadUnitPicture(canvas_.get(), unit.GetSilhouette(), unit.GetMaxStrength(), 8, 44, 1,
                               1, 0, &pictures_);
        unit.Select(unit_);
        // Capabilities are cut to the 11 skill bits. Up to four set bits fill a 2 x 2 grid: the
        // k-th icon goes to (64 + 88·(k%2), 96 + 24·(k/2)), so the third lands at (64, 120). Only
        // bits 0-4 get a weight beside the icon.
        const std::uint16_t capabilities = unit.GetCapabilityFlags(pack_) & 0x7FF;
        for (int bit = 0, k = 0; bit < 11 && k < 4; ++bit) {
            if (!(capabilities & (1u << bit))) continue;
            shell::DrawSkillIcons(64 + 88 * (k % 2), 96 + 24 * (k / 2), canvas_.get(), 1u << bit,
                                  &pictures_);
            const int tx = 116 + 88 * (k % 2), ty = 100 + 24 * (k / 2);
            if (bit == 0) Text(tx, ty, Format("%3d", unit.GetCarryWeightTotal()));
            else if (bit <= 4) Text(tx, ty, Format("%3d", unit.GetWeight()));
            ++k;
        }
        // Ten defence rates in two columns of five: i = 7 goes to (84, 322).
        for (int i = 0; i < 10; ++i)
            Text(32 + 52 * (i / 5), 290 + 16 * (i % 5), Format("%3d", unit.GetDefenceRate(i)));
        // 21 move costs in three rows of seven: t = 9 goes to (308, 216). Select(unit_) follows
        // each read, so later fields read unit_ again whatever GetMoveCost left selected. A cost
        // of 0 or 255 shows as red dashes.
        for (int t = 0; t < 21; ++t) {
            const int cost = unit.GetMoveCost(pack_, t);
            unit.Select(unit_);
            Figure(268 + 20 * (t % 7), 184 + 32 * (t / 7), "%d", cost, cost == 0 || cost == 255);
        }
        for (int k = 0; k < 5; ++k) {
            const int y = 188 + 14 * k;
            const int range = unit.GetRadarRange(k);
            Text(56, y, Format("%2d", range));
            // The second radar column is the range capped at 2, so a range of 5 shows 5 and 2.
            Text(92, y, Format("%2d", range < 2 ? range : 2));
            Text(176, y, Format("%2d", unit.GetDaySight()));
            Text(212, y, Format("%2d", unit.GetNightSight()));
        }
        PaintLoad(unit, capabilities);
        unit.Select(unit_);
        PaintWeapons(unit, *tables);
    }

    // Shows unit u: the buttons follow its packs, the sheet its pack 0.
    void ShowUnit(std::uint16_t u) {
        unit_ = u;
        pack_ = 0;
        bool exists = false;
        std::uint16_t next = kNoUnitInfo;
        if (rules::TableDirectory* tables = Context().tables) {
            rules::UnitInfoCursor unit(*tables);
            exists = u != kNoUnitInfo && unit.Select(u);
            SetButtons(unit, exists);
            if (exists) next = unit.GetTransformUnit();
        } else {
            for (PackButton& b : buttons_) b.state = b.pressed = 0;
        }
        next_ = next;
        PaintSheet();
        PaintButtons();
    }

    // Returns the first inclusive rect that holds the point, or -1 when none does.
    int ButtonAt(int x, int y) const {
        for (int k = 0; k < kPackCount; ++k) {
            const ui::Rect& r = buttons_[k].rect;
            if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return k;
        }
        return -1;
    }

    // The drawn sheet, shown by WM_PAINT; it is released in OnDestroy.
    std::unique_ptr<fw::Dib> canvas_;
    // Its pictures, read once: the sheet is drawn again for each pack, button press and unit.
    fw::DibFiles pictures_;
    int pack_ = 0;
    std::uint16_t unit_ = kNoUnitInfo;
    std::uint16_t next_ = kNoUnitInfo;
    // The index of the button held since the mouse went down, or -1 when none is held.
    int held_ = -1;
    std::array<PackButton, kPackCount> buttons_;
};

// Gives null for a window that has no WeaponDetailDialog, and the getters below then answer -1 or
// kNoUnitInfo.
WeaponDetailDialog* WeaponDetailOf(ui::Hwnd dialog) {
    return WeaponDetailDialog::Of(dialog);
}

}  // namespace

// Adds the template only once, however often the dialog is opened. Its 200 x 120 size is replaced
// in OnInit by the picture's size.
void RegisterListWindowDialogs() {
    if (ui::DialogTemplate existing;
        ui::DialogRegistry::Global().Find(kWeaponDetailDialog, &existing))
        return;
    ui::DialogTemplate t;
    t.number = kWeaponDetailDialog;
    t.title = "兵器詳細";
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
    t.cx = 200;
    t.cy = 120;
    ui::DialogRegistry::Global().Add(std::move(t));
}

// Busy bit 0 is set only for the modal run and cleared once it returns. The result is 1 whichever
// way the sheet closed.
int ShowUnitKindInfoDialog(ui::Hwnd owner, std::uint16_t unit) {
    RegisterListWindowDialogs();
    WeaponSheet sheet{PanelTables(), unit};
    SetPanelBusyBit(0, 1);
    WeaponDetailDialog::Run(sheet, owner, kWeaponDetailDialog);
    SetPanelBusyBit(0, 0);
    return 1;
}

// Gives null outside 0-9, and PaintSheet then leaves the defence type blank.
const char* DefenceTypeName(int type) { return type >= 0 && type < 10 ? kDefenceTypeNames[type] : nullptr; }

int GetWeaponDetailPack(ui::Hwnd dialog) {
    const WeaponDetailDialog* sheet = WeaponDetailOf(dialog);
    return sheet ? sheet->Pack() : -1;
}
std::uint16_t GetWeaponDetailUnit(ui::Hwnd dialog) {
    const WeaponDetailDialog* sheet = WeaponDetailOf(dialog);
    return sheet ? sheet->Unit() : kNoUnitInfo;
}

}  // namespace zv::panels
