/*
 * Builds the command pad, a child panel showing command.bmp with one owner-drawn button per
 * CommandButtonTable row, five to a line, each row giving a command code and a picture number. A
 * press records the selected row. Wait and disband forward the selected troop to the map window;
 * other presses mark hexes through the rules searches and ask the map to redraw, some after asking
 * the host for a choice of weapon or cargo. What a press leaves behind is read back by the free
 * getters through the window registry, and UpdateCommandButtons enables buttons by a mask of code
 * bits.
 */
#include "panels/CommandWindow.h"

#include <cstring>
#include <memory>
#include <string>

#include "framework/Dib.h"
#include "framework/gui/WindowUtilities.h"
#include "mapview/MapViewContext.h"
#include "mapview/MapWorld.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/GameContext.h"
#include "rules/records/TroopCursor.h"
#include "rules/search/HexSearch.h"
#include "rules/search/RouteSearch.h"
#include "rules/troops/TroopQueries.h"
#include "shell/ButtonBitmaps.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

constexpr const char* kCommandClass = "CommandWindow";
// Size of each command button; OnCreate lays them out five to a line from an offset of 8, 12.
constexpr int kButtonWidth = 36, kButtonHeight = 20;
// The separation classes of troops carried aboard (the hovercraft and boats of a ship).
constexpr uint16_t kCarriedTroopKinds = 0x3000;

// The mask in UpdateCommandButtons tests bit code of each row, so kDisband is bit 12.
enum Code : uint8_t {
    kWait = 0,
    kMove = 1,
    kAttack = 2,
    kFire = 3,
    kOccupy = 4,
    kSupply = 5,
    kBoard = 6,
    kLaunch = 7,
    kBomb = 8,
    kTransform = 9,
    kArm = 10,
    kSeparate = 11,
    kDisband = 12,
};

// The label is converted to SJIS and cut so a terminating zero remains, which the
// value-initialised row already holds.
CommandButtonRow Row(const char* utf8, uint8_t code, uint8_t picture) {
    CommandButtonRow r{};
    const std::string sjis = core::Utf8ToSjis(utf8);
    std::memcpy(r.label, sjis.data(), std::min(sjis.size(), sizeof r.label - 1));
    r.code = code;
    r.picture = picture;
    return r;
}

// SendMessage runs synchronously; without a map window the message is dropped.
void SendToMap(uint32_t msg, ui::WParam w) {
    const ui::Hwnd map = shell::GetWindowOfKind(shell::WindowKind::MapWnd);
    if (map) ui::SendMessage(map, msg, w, 0);
}

// Hex mark bit 0 cleared over the map, then the troop's reach from its hex marked.
void MarkReach(rules::GameContext& g, uint16_t troop, uint16_t hex) {
    g.ClearAllHexMarkBit0();
    rules::ContextRouteSearch search(g, rules::RouteInstance::Map);
    // The hex packs two coordinates, passed as its low byte and high byte, so 0x0503 gives 3 and
    // 5.
    search->ComputeAreaFromHex(g, troop, hex & 0xFF, hex >> 8, nullptr);
}

// The command pad: its picture, the pressed command and what the press asked of the player.
class CommandPad final : public PicturePanel<CommandPad> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kCommandClass, ui::WS_CHILD);
    static constexpr int kCloseCommand = 0;  // closed as any window
    using PicturePanel::PicturePanel;

    // UpdateCommandButtons on this pad.
    void Update(uint16_t mask) {
        // A new mask clears the launch troop and the selection, but the separation choice, range
        // and cargo bit stay until the next separate press.
        launchTroop_ = rules::kNoTroop;
        // Button i is enabled when the mask has the bit of its row's code; mask 0x0003 enables
        // only the wait and move rows.
        for (int i = 0; i < kCommandButtonCount; ++i) {
            const uint8_t c = CommandButtonTable()[size_t(i)].code;
            ui::EnableWindow(ui::GetDlgItem(Handle(), kFirstCommandButton + i),
                             (mask & (1u << c)) != 0);
        }
        selectedRow_ = -1;
        RepaintButtons();
    }
    int SelectedRow() const { return selectedRow_; }
    uint16_t LaunchTroop() const { return launchTroop_; }
    uint16_t SeparationChoice() const { return separationChoice_; }
    uint8_t SeparationRange() const { return separationRange_; }
    uint16_t CargoBit() const { return cargoBit_; }

  private:
    void OnCommand(int id, int, ui::Hwnd) override {
        const int row = id - kFirstCommandButton;
        if (row >= 0 && row < kCommandButtonCount) Press(row);
    }
    // Button colour requests get NullBrushResult and owner-draw requests go to OnDrawItem;
    // everything else goes to the base panel.
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_CTLCOLORBTN:
                return NullBrushResult();
            case ui::WM_DRAWITEM:
                return OnDrawItem(reinterpret_cast<const ui::DrawItemStruct*>(l));
            default:
                return PicturePanel::OnMessage(msg, w, l);
        }
    }
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        picture_ = LoadPicture("command.bmp");
        for (int i = 0; i < kCommandButtonCount; ++i) {
            ui::CreateWindowEx(ui::WS_EX_TOPMOST, "Button", "",
                               ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN |
                                   ui::BS_PUSHLIKE | ui::BS_OWNERDRAW,
                               (i % 5) * kButtonWidth + 8, (i / 5) * kButtonHeight + 12,
                               kButtonWidth, kButtonHeight, h, kFirstCommandButton + i, nullptr,
                               nullptr);
        }
        // The panel takes the size of command.bmp.
        SizePanelToClient(h, picture_->GetWidth(), picture_->GetHeight());
        return true;
    }
    ui::LResult OnDrawItem(const ui::DrawItemStruct* item) {
        if (item == nullptr || item->ctlType != ui::ODT_BUTTON) return 0;
        const int row = int(item->ctlId) - kFirstCommandButton;
        if (row < 0 || row >= kCommandButtonCount) return 0;
        // The copy carries ODS_SELECTED for the selected row, so the pressed command stays drawn
        // down after the click is over.
        ui::DrawItemStruct shown = *item;
        if (row == selectedRow_) shown.itemState |= ui::ODS_SELECTED;
        shell::DrawBitmapButton(Handle(), &shown, picture_.get(),
                                CommandButtonTable()[size_t(row)].picture);
        return 1;
    }

    void RepaintButtons() {
        for (int i = 0; i < kCommandButtonCount; ++i) {
            const ui::Hwnd b = ui::GetDlgItem(Handle(), kFirstCommandButton + i);
            if (b) {
                ui::InvalidateRect(b, nullptr, false);
                ui::UpdateWindow(b);
            }
        }
    }

    // The selection is recorded and drawn first, so it shows even when the press stops early. Wait
    // and disband go to the map without the tables; every other code needs live tables.
    void Press(int row) {
        const ui::Hwnd h = Handle();
        selectedRow_ = int16_t(row);
        RepaintButtons();
        const uint8_t code = CommandButtonTable()[size_t(row)].code;
        const uint16_t troop = mapview::GetSingleSelectedTroop();
        PanelHost& host = Context().Host();
        if (code == kWait || code == kDisband) {
            SendToMap(WM_MAP_COMMAND, troop);
            return;
        }
        rules::TableDirectory* tables = Context().tables;
        if (tables == nullptr) return;
        rules::GameContext g(*tables, mapview::MapContextEnv());
        rules::TroopCursor& t = g.Troops();
        // With no single selected troop, or one the cursor cannot select, hex is kNoHex and the
        // marking steps are skipped.
        const bool hasTroop = troop != rules::kNoTroop && t.Select(troop);
        const uint16_t hex = hasTroop ? t.GetHexValue() : rules::kNoHex;
        switch (code) {
            case kArm:
                // The map gets the command only when the weapon exchange returns nonzero.
                if (hasTroop && host.ShowWeaponExchange(h, troop) != 0) {
                    SendToMap(WM_MAP_COMMAND, troop);
                }
                return;
            case kLaunch: {
                if (!hasTroop) return;
                // When no cargo is chosen, launchTroop_ stays kNoTroop for GetLaunchTroop;
                // otherwise reach is marked for the cargo troop from the carrier's hex.
                launchTroop_ = host.ChooseCargoTroop(h, troop);
                if (launchTroop_ == rules::kNoTroop) return;
                MarkReach(g, launchTroop_, hex);
                SendToMap(WM_MAP_TICK_REDRAW, 0);
                return;
            }
            case kAttack:
                if (hasTroop) rules::MarkHexesInRange(g, troop, 100, 0);
                break;
            case kFire:
                if (hasTroop) {
                    // The fire range is kept in separationRange_, the same field a separate press
                    // fills.
                    separationRange_ = rules::GetWeaponRange(t, 255, 1);
                    rules::MarkHexesInRange(g, troop, separationRange_, 0);
                }
                break;
            case kSupply:
                if (hasTroop) {
                    MarkReach(g, troop, hex);
                    rules::MarkNeighbourTargets(g, troop);
                }
                break;
            case kSeparate: {
                // A choice of an earlier press does not outlive a chooser closed now.
                separationChoice_ = 0;
                cargoBit_ = 0;
                // The chooser's low word holds the weapon kind and bits 16 to 23 hold the range; 0
                // means nothing was chosen, and the press stops without a redraw.
                const uint32_t choice = host.SelectSeparableWeapon(h, troop, 0, 0);
                if (choice == 0) return;
                // Example: choice 0x00051000 has a carried kind bit in its low word, so a cargo
                // troop is asked for, and its range is 5.
                if (ui::LoWord(choice) & kCarriedTroopKinds) {
                    // A carried kind leaves with a troop aboard: none chosen (cancelled, or
                    // nothing aboard) gives no order, as 発進 with nothing chosen.
                    cargoBit_ = host.ChooseCargoTroopBit(h, troop);
                    if (cargoBit_ == 0) return;
                }
                separationChoice_ = ui::LoWord(choice);
                separationRange_ = uint8_t((choice >> 16) & 0xFF);
                if (hasTroop) {
                    rules::MarkHexesInRange(g, troop, uint8_t(choice >> 16),
                                            ui::LoWord(choice));
                }
                break;
            }
            default:  // move, occupy, board, bomb, transform
                if (hasTroop) MarkReach(g, troop, hex);
                break;
        }
        // The map redraws with the new marks after every press that falls through the switch.
        SendToMap(WM_MAP_TICK_REDRAW, 0);
    }

    // -1 means no row is selected, as after Update.
    int16_t selectedRow_ = -1;
    // kNoTroop until a launch press chooses cargo.
    uint16_t launchTroop_ = rules::kNoTroop;
    // Low word of the separable weapon choice; 0 while none is chosen.
    uint16_t separationChoice_ = 0;
    // Range of the last fire or separate press.
    uint8_t separationRange_ = 0;
    // Bit from ChooseCargoTroopBit, set only for carried kinds.
    uint16_t cargoBit_ = 0;
};

// The pad of the game's panel column; null without one.
CommandPad* CurrentPad() {
    return CommandPad::Of(shell::GetWindowOfKind(shell::WindowKind::CommandWnd));
}

}  // namespace

// Built once on first call. The row order is the button layout and differs from the code order;
// the third value of each row is the picture number passed to DrawBitmapButton.
const std::array<CommandButtonRow, kCommandButtonCount>& CommandButtonTable() {
    static const std::array<CommandButtonRow, kCommandButtonCount> table = {
        Row("待機", kWait, 33),     Row("移動", kMove, 34),   Row("攻撃", kAttack, 35),
        Row("射撃", kFire, 36),     Row("爆撃", kBomb, 37),   Row("変形", kTransform, 38),
        Row("占領", kOccupy, 40),   Row("補給", kSupply, 41), Row("武装", kArm, 42),
        Row("分散", kSeparate, 43), Row("搭乗", kBoard, 44),  Row("発進", kLaunch, 45),
        Row("解散", kDisband, 46),
    };
    return table;
}

bool RegisterCommandWindowClass() {
    return CommandPad::Register();
}

// instance is not used; without a current panel world no window is made and an empty handle comes
// back.
ui::Hwnd CreateCommandWindow(void* instance, ui::Hwnd parent, intptr_t menu, uint32_t style) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    return CreatePanel<CommandPad>(*world, "命令画面", parent, menu, style);
}

// Returns the first row whose code matches, or -1, and updates the pad either way. Example: code 3
// gives row 3, and code 9 gives row 5.
int UpdateCommandButtons(uint16_t mask, int code) {
    int first = -1;
    for (int i = 0; i < kCommandButtonCount; ++i) {
        if (CommandButtonTable()[size_t(i)].code == code) {
            first = i;
            break;
        }
    }
    if (CommandPad* pad = CurrentPad()) pad->Update(mask);
    return first;
}

// 0 means no pad or no selection, so a selected wait, whose code is also 0, is reported as
// kWaitCommandCode instead.
int GetSelectedCommandCode() {
    const CommandPad* pad = CurrentPad();
    if (pad == nullptr || pad->SelectedRow() < 0) return 0;
    const uint8_t code = CommandButtonTable()[size_t(pad->SelectedRow())].code;
    return code == kWait ? kWaitCommandCode : code;
}

// Each getter reports its default value when no command pad exists.
uint16_t GetLaunchTroop() {
    const CommandPad* pad = CurrentPad();
    return pad ? pad->LaunchTroop() : rules::kNoTroop;
}
uint16_t GetSeparationChoice() {
    const CommandPad* pad = CurrentPad();
    return pad ? pad->SeparationChoice() : uint16_t(0);
}
uint8_t GetSeparationRange() {
    const CommandPad* pad = CurrentPad();
    return pad ? pad->SeparationRange() : uint8_t(0);
}
uint16_t GetSeparationCargoBit() {
    const CommandPad* pad = CurrentPad();
    return pad ? pad->CargoBit() : uint16_t(0);
}

}  // namespace zv::panels
