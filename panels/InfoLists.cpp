// The unit-kind list (kind UnitKindListWnd) and the terrain list (kind LandListWnd): owner-drawn
// report lists with a picture and a name per row, filled once when they are made.

#include <cstring>
#include <memory>
#include <string>

#include "framework/Dib.h"
#include "framework/gui/ListViewRows.h"
#include "framework/gui/TextFields.h"
#include "panels/InfoWindows.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "rules/records/RuleCursors.h"
#include "shell/Palettes.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

using K = shell::WindowKind;

constexpr uint32_t kInfoListStyle = 0x5081840D;

// Everything that differs between the two list windows; ListWindow<N> reads entry N of kLists, so
// index 0 is the unit-kind list and index 1 the terrain list.
struct ListWindowKind {
    const char* className;
    const char* title;
    K kind;
    int listId;
    int closeCommand;
    // Text size handed to the owner-draw helper for each row.
    int drawTextSize;
    // Position and size given by MoveWindow after the rows are filled, replacing the MDI default
    // size.
    int x, y, w, h;
};

constexpr ListWindowKind kLists[2] = {
    {"UnitKindWindow", "兵器種類表", K::UnitKindListWnd, IDC_UNIT_KIND_LIST, IDM_UNIT_KIND_LIST, 10,
     20, 20, 204, 210},
    {"LandListWindow", "地形一覧", K::LandListWnd, IDC_LAND_LIST, IDM_LAND_LIST, 12, 40, 40, 152,
     210},
};

// Per-window resources freed in OnDestroy: the image list the list control draws from and, for the
// terrain list, the strip it was cut from.
struct ListState {
    ui::ImageList* images = nullptr;
    std::unique_ptr<fw::Dib> strip;  // the terrain list keeps its strip until it goes
};

// The UTF-8 title is converted to Shift-JIS for the ANSI insert message; the converted string
// lives until the send returns.
void AddColumn(ui::Hwnd list, int index, const char* utf8, int width, int fmt) {
    std::string text = core::Utf8ToSjis(utf8);
    ui::LvColumn col;
    col.mask = ui::LVCF_FMT | ui::LVCF_TEXT | ui::LVCF_WIDTH | ui::LVCF_SUBITEM;
    col.fmt = fmt;
    col.cx = width;
    col.pszText = text.data();
    col.iSubItem = index;
    ui::SendMessage(list, ui::LVM_INSERTCOLUMNA, ui::WParam(index), reinterpret_cast<ui::LParam>(&col));
}

// Appends at the end (index = current row count), with only the picture in column 0, then writes
// the name into column 1 of the row the control reports, which may differ from n if the list
// sorts.
void AddRow(ui::Hwnd list, int picture, const char* sjisName) {
    const int n = int(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
    ui::LvItem item;
    item.mask = ui::LVIF_IMAGE;
    item.iItem = n;
    item.iImage = picture;
    const int row = int(ui::SendMessage(list, ui::LVM_INSERTITEMA, 0, reinterpret_cast<ui::LParam>(&item)));
    std::string name = sjisName;
    ui::LvItem sub;
    sub.mask = ui::LVIF_TEXT;
    sub.iItem = row;
    sub.iSubItem = 1;
    sub.pszText = name.data();
    ui::SendMessage(list, ui::LVM_SETITEMA, 0, reinterpret_cast<ui::LParam>(&sub));
}

// The same image list serves both the large-icon and small-icon views.
void SetImages(ui::Hwnd list, ui::ImageList* images) {
    ui::SendMessage(list, ui::LVM_SETIMAGELIST, ui::LVSIL_NORMAL, reinterpret_cast<ui::LParam>(images));
    ui::SendMessage(list, ui::LVM_SETIMAGELIST, ui::LVSIL_SMALL, reinterpret_cast<ui::LParam>(images));
}

// One picture per `cell` pixels of the Dib's width; index 0 of the palette is transparent.
ui::ImageList* ImagesFrom(fw::Dib* dib, int cell, uint32_t flags) {
    if (dib == nullptr || !dib->HasBits()) return nullptr;
    // The initial count is the number of whole cells across the strip; for example a 928-pixel
    // strip with 32-pixel cells reserves 29 pictures.
    ui::ImageList* images = ui::ImageList_Create(cell, cell, flags | ui::ILC_MASK, dib->GetWidth() / cell, 0);
    if (images == nullptr) return nullptr;
    const ui::IndexedSurface surface = dib->GetBitmapHandle();
    // The colour keyed out is the one found at the strip's top-left pixel, limited to its 24 RGB
    // bits.
    ui::ImageList_AddMasked(images, &surface, dib->GetPixelColor(0, 0) & 0xFFFFFF);
    return images;
}

// The unit kinds' pictures: the neutral row of the category sheet, 16 pixels a picture.
void BuildUnitKindImages(ui::Hwnd list, ListState& state) {
    fw::Dib sheet("category.bmp");
    if (!sheet.HasBits()) return;
    // The strip is as wide as the sheet and holds only its top 16 rows, so each 16-pixel column
    // becomes one picture.
    auto strip = fw::Dib::CreateBlank(sheet.GetWidth(), 16, shell::GetPaletteTableC());
    fw::HvDIBitBlt(strip.get(), 0, 0, sheet.GetWidth(), 16, &sheet, 0, 0, 0);
    state.images = ImagesFrom(strip.get(), 16, ui::ILC_COLOR4);
    SetImages(list, state.images);
}

void FillUnitKindList(rules::TableDirectory* tables, ui::Hwnd list) {
    // Redraw is turned off while rows are cleared and added, and turned back on at the end, so the
    // list paints once instead of per row.
    ui::SendMessage(list, ui::WM_SETREDRAW, 0, 0);
    ui::SendMessage(list, ui::LVM_DELETEALLITEMS, 0, 0);
    if (tables != nullptr) {
        rules::UnitKindCursor kinds(*tables);
        // Scans ids 0 to 1999 and skips ids that do not select or whose kind type is 0xFF.
        for (int k = 0; k < 2000; ++k) {
            if (!kinds.Select(k) || kinds.GetKindType() == 0xFF) continue;
            // The 25-byte zeroed buffer takes at most 24 characters, so the name stays terminated
            // even when the record fills its 24 bytes.
            char name[25] = {};
            std::strncpy(name, kinds.GetName(), 24);
            AddRow(list, kinds.GetGraphicIndex(), name);
        }
    }
    ui::SendMessage(list, ui::WM_SETREDRAW, 1, 0);
}

// The 29 terrain pictures: hexBig's top row, its site row, then the road and the river over a
// plain hex.
void BuildLandImageList(ui::Hwnd list, ListState& state) {
    fw::Dib hex("hexBig.bmp");
    fw::Dib line("lineBig.bmp");
    if (!hex.HasBits()) return;
    const int w = hex.GetWidth();
    // The strip is 928 pixels (29 cells of 32). When hexBig is 608 wide, its top row fills
    // pictures 0 to 18, the 256-pixel site row fills 19 to 26, and the road and river land at
    // pixels 864 and 896, pictures 27 and 28, the numbers FillLandList uses.
    auto strip = fw::Dib::CreateBlank(928, 32, shell::GetPaletteTableC());
    // White under everything (the static colour at the top of the game's palettes).
    std::memset(strip->GetBits(), 255, size_t(strip->GetRowBytes()) * 32);
    fw::HvDIBitBlt(strip.get(), 0, 0, w, 32, &hex, 0, 0, 0);
    // The site row is taken from hexBig's row starting at y 96.
    fw::HvDIBitBlt(strip.get(), w, 0, 256, 32, &hex, 0, 96, 0);
    fw::HvDIBitBlt(strip.get(), w + 256, 0, 32, 32, &hex, 0, 0, 0);
    // The road picture is drawn onto the plain hex just copied into the same cell; the river cell
    // below repeats this with the next row of lineBig.
    fw::HvDIBitBlt(strip.get(), w + 256, 0, 32, 32, &line, 576, 64, 0);
    fw::HvDIBitBlt(strip.get(), w + 288, 0, 32, 32, &hex, 0, 0, 0);
    fw::HvDIBitBlt(strip.get(), w + 288, 0, 32, 32, &line, 576, 96, 0);
    state.images = ImagesFrom(strip.get(), 32, ui::ILC_COLOR8);
    // The strip is kept in the window's state after the image list is made from it.
    state.strip = std::move(strip);
    SetImages(list, state.images);
}

void FillLandList(rules::TableDirectory* tables, ui::Hwnd list) {
    ui::SendMessage(list, ui::WM_SETREDRAW, 0, 0);
    ui::SendMessage(list, ui::LVM_DELETEALLITEMS, 0, 0);
    if (tables != nullptr) {
        rules::LandKindCursor land(*tables);
        const std::string road = core::Utf8ToSjis("道路");
        const std::string river = core::Utf8ToSjis("川");
        // Terrain ids 0 to 28 match the 29 pictures in the strip; ids that do not select are left
        // out.
        for (int k = 0; k <= 28; ++k) {
            if (!land.Select(k)) continue;
            char name[25] = {};
            std::strncpy(name, land.GetName(), 24);
            // Spaces are stripped before comparing, so a padded record name still matches the road
            // or river name.
            const std::string bare = fw::StripSpaces(name);
            // The road and the river are pictured by their names, whatever graphic they carry.
            const int picture = bare == road ? 27 : bare == river ? 28 : land.GetGraphicNumber();
            AddRow(list, picture, name);
        }
    }
    ui::SendMessage(list, ui::WM_SETREDRAW, 1, 0);
}

// A list window of kind N: its pictures.
template <int N>
class ListWindow final : public ui::WindowBase<ListWindow<N>, PanelWorld> {
    using Base = ui::WindowBase<ListWindow<N>, PanelWorld>;
    // The kind's constants, fixed at compile time for each instantiation.
    static constexpr const ListWindowKind& k = kLists[N];

  public:
    static constexpr ui::WindowDesc kDesc =
        WithBackground(PanelDesc(k.className, 0x02CC0001), kLightGray);
    using Base::Base;

  private:
    ui::LResult DefaultProc(uint32_t msg, ui::WParam w, ui::LParam l) override {
        return ui::DefMDIChildProc(this->Handle(), msg, w, l);
    }
    // The list control is found by its child id, not kept as a field.
    ui::Hwnd List() const { return ui::GetDlgItem(this->Handle(), k.listId); }

    bool OnCreate() override {
        const ui::Hwnd h = this->Handle();
        // The control starts at 640x480; the MoveWindow below triggers OnSize, which fits it to
        // the client area.
        const ui::Hwnd made = ui::CreateWindowEx(0, ui::kListViewClass, "", kInfoListStyle, 0, 0,
                                                 640, 480, h, k.listId, nullptr, nullptr);
        if (N == 0) {
            // Both unit-kind columns start at width 0 and are sized after the window is moved.
            AddColumn(made, 0, "ﾏｰｸ", 0, ui::LVCFMT_CENTER);
            AddColumn(made, 1, "名  称", 0, ui::LVCFMT_CENTER);
            BuildUnitKindImages(made, state_);
            FillUnitKindList(this->Context().tables, made);
        } else {
            AddColumn(made, 0, "地形", 40, ui::LVCFMT_CENTER);
            AddColumn(made, 1, "名  称", 120, ui::LVCFMT_LEFT);
            BuildLandImageList(made, state_);
            FillLandList(this->Context().tables, made);
        }
        // Moving the window resizes the list through OnSize before the unit-kind columns are
        // measured.
        ui::MoveWindow(h, k.x, k.y, k.w, k.h, true);
        if (N == 0) {
            // The mark and the name share the list's width one to four, measured at the size
            // the window opens with (a size the window got before its move left the columns a
            // third of the list and the mark's title cut).
            ui::Rect r{};
            ui::GetClientRect(made, &r);
            const int width = r.Width() - ui::GetSystemMetrics(ui::SM_CXVSCROLL);
            // For example a 180-pixel client less a 17-pixel scroll bar leaves 163; unit is 32, so
            // the mark gets 32 and the name 131.
            const int unit = width / 5;
            ui::SendMessage(made, ui::LVM_SETCOLUMNWIDTH, 0, unit);
            ui::SendMessage(made, ui::LVM_SETCOLUMNWIDTH, 1, width - unit);
        }
        return true;
    }
    void OnSize(uint32_t, ui::Size client) override {
        // The list always fills the whole client area.
        ui::MoveWindow(List(), 0, 0, client.cx, client.cy, true);
        this->Default();
    }
    ui::LResult OnNotify(const ui::NmHdr& n) override {
        // Notifications from other controls go to default handling.
        if (int(n.idFrom) != k.listId) return this->Default();
        // The list's focus loss and right click are re-sent to this window as its own WM_KILLFOCUS
        // and WM_RBUTTONDOWN, so the MDI child reacts as if it had been clicked itself.
        if (n.code == ui::NM_KILLFOCUS) ui::SendMessage(this->Handle(), ui::WM_KILLFOCUS, 0, 0);
        if (n.code == ui::NM_RCLICK) ui::SendMessage(this->Handle(), ui::WM_RBUTTONDOWN, 0, 0);
        return 1;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_KILLFOCUS:
                // When focus leaves for any window other than the list, the list is repainted with
                // erasing so its rows redraw in their unfocused look.
                if (ui::HwndFromParam(intptr_t(w)) != List())
                    ui::InvalidateRect(List(), nullptr, true);
                return this->Default();
            case ui::WM_DRAWITEM:
                // Rows are owner-drawn by a shared helper at this kind's text size.
                fw::DrawOwnerDrawItem(this->Handle(), k.listId,
                                      reinterpret_cast<const ui::DrawItemStruct*>(l),
                                      k.drawTextSize);
                return 1;
            case ui::WM_CLOSE:
                SendCloseCommandToFrame(k.closeCommand);
                // Closing is handed to the frame as a menu command, and default handling is
                // skipped, so the window is not destroyed here.
                return 0;
            default:
                return this->Default();
        }
    }
    void OnDestroy() override {
        // Frees the image list, then drops the strip, then removes this window from the registry
        // of window kinds.
        if (state_.images) ui::ImageList_Destroy(state_.images);
        state_.images = nullptr;
        state_.strip.reset();
        shell::ForgetWindowOfKind(k.kind, this->Handle());
        this->Default();
    }

    ListState state_;
};

template <int N>
ui::Hwnd CreateInfoListWindow(ui::Hwnd mdiClient, bool show) {
    // With no current panel world, no window is made and a null handle is returned.
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    constexpr int kDefault = ui::MdiCreateStruct::CW_USEDEFAULT_MDI;
    const ui::Hwnd h =
        ListWindow<N>::CreateMdi(*world, mdiClient, core::Utf8ToSjis(kLists[N].title).c_str(),
                                 kDefault, kDefault, kDefault, kDefault);
    if (!h) return h;
    // The new handle is registered under the kind before it is shown or hidden.
    shell::SetWindowOfKind(kLists[N].kind, h);
    ui::ShowWindow(h, show ? ui::SW_SHOWNORMAL : ui::SW_HIDE);
    return h;
}

}  // namespace

bool RegisterInfoListClass(int which) {
    // 0 registers the unit-kind class; any other value registers the terrain class.
    return which == 0 ? ListWindow<0>::Register() : ListWindow<1>::Register();
}

ui::Hwnd CreateUnitKindWindow(ui::Hwnd mdiClient, bool show) {
    return CreateInfoListWindow<0>(mdiClient, show);
}
ui::Hwnd CreateLandListWindow(ui::Hwnd mdiClient, bool show) {
    return CreateInfoListWindow<1>(mdiClient, show);
}

}  // namespace zv::panels
