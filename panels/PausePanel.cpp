#include <memory>

#include "framework/Dib.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/PanelClasses.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWindows.h"
#include "panels/PanelWorld.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "rules/records/MapCursors.h"
#include "shell/MessageTypes.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

constexpr const char* kPauseClass = "PauseWindow";
constexpr const char* kPausePicture = "pause.bmp";
constexpr const char* kPauseButtonSheet = "btn_pnl.bmp";
constexpr int kTileWidth = 44, kTileHeight = 16;
constexpr int kWarTileY = 60, kWaitTileY = 76;

// Bit c for each country at war; -1 when a country not at war still has a player, in which
// case the panel shows no war tiles at all.
int WarMask(rules::TableDirectory* tables) {
    if (tables == nullptr) return 0;
    rules::CountryCursor country(*tables);
    int mask = 0;
    for (int c = 0; c < 4; ++c) {
        if (!country.Select(c)) continue;
        const int state = country.GetState();
        if (state == 1) {
            mask |= 1 << c;
        } else if (state == 0 && country.GetParticipation() != 2) {
            return -1;
        }
    }
    return mask;
}

// The panel's window: the picture it paints from (and the pictures it keeps to draw it again) and
// the players it was last told the game waits for.
class PausePanel final : public PicturePanel<PausePanel> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kPauseClass, ui::WS_CHILD);
    static constexpr int kCloseCommand = IDM_PAUSE_PANEL;
    using Messages = ui::Handles<msg::LayoutPanels, msg::PausePanelWaitMask>;
    using PicturePanel::PicturePanel;

    void On(msg::LayoutPanels) { Draw(); }
    void On(msg::PausePanelWaitMask, std::uint16_t mask) {
        waitMask_ = uint8_t(mask & 0xFF);
        Draw();
    }

    uint8_t WaitMask() const { return waitMask_; }

  private:
    bool OnCreate() override {
        picture_ = pictures_.Get(kPausePicture)->Duplicate();
        waitMask_ = 0xFF;
        SizePanelToClient(Handle(), picture_->GetWidth(), picture_->GetHeight());
        Draw();
        return true;
    }
    void Draw() {
        fw::Dib* dib = picture_.get();
        RestorePicture(dib, pictures_.Get(kPausePicture));
        fw::Dib* sheet = pictures_.Get(kPauseButtonSheet);
        const int war = WarMask(Context().tables);
        for (int i = 0; i < 4; ++i) {
            if (war >= 0 && (war & (1 << i))) {
                fw::HvDIBitBlt(dib, 4 + 48 * i, 2, kTileWidth, kTileHeight, sheet, kTileWidth * i,
                               kWarTileY, 0);
            }
        }
        if (waitMask_ != 0xFF) {
            for (int i = 0; i < 4; ++i) {
                if (waitMask_ & (1 << i)) {
                    fw::HvDIBitBlt(dib, 4 + 48 * i, 2, kTileWidth, kTileHeight, sheet,
                                   kTileWidth * i, kWaitTileY, 0);
                }
            }
        }
        InvalidateAndUpdate(Handle());
    }

    fw::DibFiles pictures_;
    uint8_t waitMask_ = 0xFF;  // 0xFF until the first wait mask: no waiting tiles
};

}  // namespace

bool RegisterPauseClass() {
    return PausePanel::Register();
}

ui::Hwnd CreatePauseWindow(void* instance, ui::Hwnd parent, intptr_t menu, uint32_t style) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    return CreatePanel<PausePanel>(*world, "ポーズ状況", parent, menu, style);
}

}  // namespace zv::panels

namespace zv::panels {
uint8_t GetPauseWaitMask() {
    const auto* panel = PausePanel::Of(shell::GetWindowOfKind(shell::WindowKind::PauseWnd));
    return panel ? panel->WaitMask() : 0xFF;
}
}  // namespace zv::panels
