/*
 * Shows a small picture panel for the hex under the cursor: that terrain's hex bitmap, its name,
 * and the defence percentage the current troop gets on it. A TerrainPanelCell message stores the
 * troop, site owner and land kind, then redraws at once. GetTerrainPanelCell lets other code read
 * back what the registered panel was last told. Draw starts each time from a fresh copy of
 * terrain.bmp, so each redraw replaces the previous hex's drawing instead of painting over it.
 */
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
#include "rules/records/RuleCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/troops/TroopMembers.h"
#include "rules/troops/TroopQueries.h"
#include "shell/MessageTypes.h"
#include "shell/PictureHelpers.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

// The window class name under which TerrainPanel::Register registers the panel.
constexpr const char* kTerrainClass = "LandSimpleInfoWindow";
constexpr const char* kTerrainPicture = "terrain.bmp";
// Land kind 29 and above name no terrain the panel can show.
constexpr int kNoLandKind = 29;

// The panel's window: the picture it paints from (and the pictures it keeps to draw it again, as
// the cursor goes from hex to hex) and the cell it was last told.
class TerrainPanel final : public PicturePanel<TerrainPanel> {
  public:
    static constexpr ui::WindowDesc kDesc = PanelDesc(kTerrainClass, ui::WS_CHILD);
    static constexpr int kCloseCommand = IDM_TERRAIN_PANEL;
    using Messages = ui::Handles<msg::TerrainPanelCell>;
    using PicturePanel::PicturePanel;

    // The troop; the site owner (low word) and the land kind (high word).
    void On(msg::TerrainPanelCell, uint16_t troop, uint32_t cell) {
        troop_ = troop;
        // The cell packs both values; for example, cell 0x00050003 gives siteOwner_ 3 and
        // landKind_ 5.
        siteOwner_ = int(ui::LoWord(cell));
        landKind_ = int(ui::HiWord(cell));
        Draw();
    }

    void GetCell(uint16_t* troop, int* siteOwner, int* landKind) const {
        *troop = troop_;
        *siteOwner = siteOwner_;
        *landKind = landKind_;
    }

  private:
    bool OnCreate() override {
        // The panel draws on a duplicate so that the cached original stays untouched for
        // RestorePicture to copy back from on every redraw.
        picture_ = pictures_.Get(kTerrainPicture)->Duplicate();
        SizePanelToClient(Handle(), picture_->GetWidth(), picture_->GetHeight());
        // The first cell has troop 0 and a high word of 0x001D, which is 29, that is kNoLandKind.
        // The first Draw therefore shows only the bare picture.
        msg::TerrainPanelCell::Send(Handle(), 0, 0xFFFF001Du);
        return true;
    }
    void Draw() {
        const ui::Hwnd h = Handle();
        fw::Dib* dib = picture_.get();
        RestorePicture(dib, pictures_.Get(kTerrainPicture));
        rules::TableDirectory* tables = Context().tables;
        // Without tables, or for land kind 29, the panel keeps the restored base picture and is
        // only repainted.
        if (tables != nullptr && landKind_ != kNoLandKind) {
            rules::LandKindCursor land(*tables);
            // A negative land kind, or one the land table cannot select, also leaves the base
            // picture.
            if (landKind_ >= 0 && land.Select(landKind_)) {
                shell::LoadHexBitmaps(h, dib, 16, 2, landKind_, siteOwner_, &pictures_);
                PanelTextSjis(h, dib, 65, 18, land.GetName(), 12, kWhite);
                const int defence = TroopTerrainDefence(*tables, troop_, landKind_);
                // TroopTerrainDefence returns -1 when there is no troop with members, so the
                // percentage column then stays empty while the name is still shown.
                if (defence >= 0) PanelText(h, dib, 143, 18, Format("%3d％", defence), 12, kWhite);
            }
        }
        InvalidateAndUpdate(h);
    }

    fw::DibFiles pictures_;
    uint16_t troop_ = rules::kNoTroop;
    int siteOwner_ = 0;
    // These defaults are the same values that GetTerrainPanelCell hands out when no panel exists.
    int landKind_ = 0xFF;
};

}  // namespace

// Adds the land kind's action-kind value and the best defence among the troop's members. For
// example, 20 and 15 give 35, which the panel prints as " 35％". An unselectable troop or one
// without members gives -1.
int TroopTerrainDefence(rules::TableDirectory& tables, std::uint16_t troop, int landKind) {
    rules::TroopCursor t(tables);
    if (!t.Select(troop) || rules::CountMembers(t) == 0) return -1;
    return int(rules::SelectActionKinds(t, landKind)) + int(rules::GetBestDefenceOfMembers(t));
}

bool RegisterLandSimpleInfoClass() {
    return TerrainPanel::Register();
}

ui::Hwnd CreateLandSimpleInfoWindow(void* instance, ui::Hwnd parent, intptr_t menu,
                                    uint32_t style) {
    (void)instance;
    PanelWorld* world = CurrentPanelWorld();
    // Without an installed panels' world, no window is made and a null handle comes back.
    if (world == nullptr) return {};
    return CreatePanel<TerrainPanel>(*world, "地形簡易情報", parent, menu, style);
}

}  // namespace zv::panels

namespace zv::panels {
void GetTerrainPanelCell(uint16_t* troop, int* siteOwner, int* landKind) {
    // When no terrain info window is registered, the outputs get the same defaults as a fresh
    // panel: no troop, owner 0, land kind 0xFF.
    if (const TerrainPanel* panel =
            TerrainPanel::Of(shell::GetWindowOfKind(shell::WindowKind::TerrainInfo))) {
        panel->GetCell(troop, siteOwner, landKind);
    } else {
        *troop = rules::kNoTroop;
        *siteOwner = 0;
        *landKind = 0xFF;
    }
}
}  // namespace zv::panels
