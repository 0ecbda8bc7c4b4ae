// The skinned list box and combo box.

#include <algorithm>
#include <optional>
#include <string>

#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "shell/ShellWorld.h"
#include "shell/skin/SkinCommon.h"

namespace zv::shell::skin {

using namespace detail;

namespace {

// The colours and text settings passed to every DrawTextOnDib call in this file: white for normal
// rows, green for highlighted rows and disabled combo text, dark green for a disabled combo face.
constexpr ui::ColorRef kWhite = 0xFFFFFF;
constexpr ui::ColorRef kGreen = 0x00FF00;
constexpr ui::ColorRef kDarkGreen = 0x008000;
constexpr int kTextSize = 12;
constexpr int kGothic = 1;

// The one open drop-down list of the combo boxes.
ui::Hwnd& OpenDropList() { return CurrentShellWorld().openDropList; }

// The item's text, or false when there is no such item.
bool ItemText(ui::Hwnd list, int index, std::string& out) {
    // The length is read first so the buffer can be sized for the text. An index with no item,
    // such as a visible row past the last one, answers LB_ERR, and the function returns false with
    // out left unchanged.
    const ui::LResult len = ui::SendMessage(list, ui::LB_GETTEXTLEN, ui::WParam(index), 0);
    if (len == ui::LB_ERR || len < 0) return false;
    // One extra byte holds the terminating NUL that LB_GETTEXT writes after the characters.
    std::string buffer(size_t(len) + 1, '\0');
    const ui::LResult n = ui::SendMessage(list, ui::LB_GETTEXT, ui::WParam(index),
                                          reinterpret_cast<ui::LParam>(buffer.data()));
    if (n == ui::LB_ERR) return false;
    // Trims the buffer to the character count LB_GETTEXT reported, which drops the terminator, so
    // out holds only the text.
    buffer.resize(size_t(std::max<ui::LResult>(0, n)));
    out = std::move(buffer);
    return true;
}

// Answers WM_MEASUREITEM for both owner-drawn lists, so every row is kSkinRowHeight tall. A null
// struct is ignored.
void MeasureRow(ui::MeasureItemStruct* m) {
    if (m) m->itemHeight = kSkinRowHeight;
}

// Copies the whole off-screen picture to the window's top-left corner through a DC that is
// released again. If GetDC fails, nothing is drawn.
void BlitToWindow(ui::Hwnd window, fw::Dib* picture) {
    if (ui::Canvas* dc = ui::GetDC(window)) {
        const ui::Canvas src = fw::CanvasOnDib(picture);
        dc->BitBlt(0, 0, picture->GetWidth(), picture->GetHeight(), src, 0, 0, ui::SRCCOPY);
        ui::ReleaseDC(window, dc);
    }
}

// ---- list box ---------------------------------------------------------------------------------

void PaintSkinListBox(ui::Hwnd control, const SkinListState& s, ui::Hwnd list, fw::Dib* sheet) {
    // The frame is built in a surface the size of the inner list and reaches the screen in one
    // copy at the end.
    const ui::Size size = ClientSize(list);
    auto temp = MakeSurface(list, size.cx, size.cy);
    // The inner list sits 16 pixels down in the control.
    ui::Point at{0, 0};
    // The list's origin, converted into control coordinates, picks the part of the saved
    // background that lies behind the list.
    ui::MapWindowPoints(list, control, &at, 1);
    fw::HvDIBitBltOpaque(temp.get(), 0, 0, size.cx, size.cy, s.background.get(), at.x, at.y);
    // The division rounds down, so a partly visible last row is left as plain background.
    const int rows = size.cy / kSkinRowHeight;
    const int top = int(ui::SendMessage(list, ui::LB_GETTOPINDEX, 0, 0));
    int y = 1;
    std::string text;
    // The loop walks the visible rows from the top index. Rows without an item fail ItemText and
    // are skipped. Because of the continue, y advances only for drawn rows.
    for (int r = top; r < top + rows; ++r) {
        if (!ItemText(list, r, text)) continue;
        ui::ColorRef color = kWhite;
        // LB_GETSEL is positive only for a selected row, so only selected rows get the highlight
        // strip and green text.
        if (ui::SendMessage(list, ui::LB_GETSEL, ui::WParam(r), 0) > 0) {
            // Lists narrower than 100 pixels take a 92-wide strip from one place on the sheet,
            // wider lists a 104-wide strip from another. The strip width never follows the list
            // width.
            if (size.cx < 100) {
                fw::HvDIBitBltOpaque(temp.get(), 1, y, 92, kSkinRowHeight, sheet, 52, kHighlightY);
            } else {
                fw::HvDIBitBltOpaque(temp.get(), 1, y, 104, kSkinRowHeight, sheet, 256,
                                     kHighlightY);
            }
            color = kGreen;
        }
        // The text sits 2 pixels in from the left and 2 pixels below the row's top.
        fw::DrawTextOnDib(list, temp.get(), 2, y + 2, text.c_str(), kTextSize, kGothic, color);
        y += kSkinRowHeight;
    }
    BlitToWindow(list, temp.get());
}

// An owner-drawn list under a free caption; what it shows comes from its inner LISTBOX.
class SkinListBox final : public SkinControl<SkinListBox, SkinListState> {
  public:
    static constexpr ui::WindowDesc kDesc = SkinClass(kSkinListClass);
    using Messages =
        ui::Handles<msg::SkinSetBackground, msg::SkinEnable, msg::SkinClear, msg::SkinAddItem,
                    msg::SkinSetCurSel, msg::SkinGetCurSel, msg::SkinSetTop, msg::SkinGetTop>;
    using SkinControl::SkinControl;

    // The parent's picture is copied into the clean background, which PaintSkinListBox reads, and
    // into the work surface, which the child buttons draw from. The control and the inner list are
    // then invalidated, and UpdateWindow repaints the control at once.
    void On(msg::SkinSetBackground, fw::Dib* picture) {
        CopyParentPicture(picture, s_.background.get());
        CopyParentPicture(picture, s_.work.get());
        ui::InvalidateRect(Handle(), nullptr, true);
        if (const ui::Hwnd list = List()) ui::InvalidateRect(list, nullptr, true);
        ui::UpdateWindow(Handle());
    }
    // Only the value 1 clears WS_DISABLED on the inner list; any other value sets it. The style is
    // edited directly, and s_.enabled keeps the raw value.
    void On(msg::SkinEnable, int /*which*/, int on) {
        s_.enabled = on;
        const ui::Hwnd list = List();
        if (!list) return;
        uint32_t style = uint32_t(ui::GetWindowLong(list, ui::GWL_STYLE));
        style = on == 1 ? style & ~ui::WS_DISABLED : style | ui::WS_DISABLED;
        ui::SetWindowLong(list, ui::GWL_STYLE, int32_t(style));
    }
    void On(msg::SkinClear) {
        ui::SendMessage(List(), ui::LB_RESETCONTENT, 0, 0);
        s_.count = 0;
    }
    // The item goes to the end of the inner list, or to its sorted place, through LB_ADDSTRING.
    // The row height is then set for the index the caller passed as item. s_.count counts the
    // calls.
    void On(msg::SkinAddItem, int item, const char* text) {
        const ui::Hwnd list = List();
        ui::SendMessage(list, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(text));
        ui::SendMessage(list, ui::LB_SETITEMHEIGHT, ui::WParam(item), kSkinRowHeight);
        ++s_.count;
    }
    // These four handlers are plain forwards to the inner LISTBOX and return its answer unchanged,
    // including LB_ERR.
    ui::LResult On(msg::SkinSetCurSel, int item) {
        return ui::SendMessage(List(), ui::LB_SETCURSEL, ui::WParam(item), 0);
    }
    ui::LResult On(msg::SkinGetCurSel) { return ui::SendMessage(List(), ui::LB_GETCURSEL, 0, 0); }
    ui::LResult On(msg::SkinSetTop, int top) {
        return ui::SendMessage(List(), ui::LB_SETTOPINDEX, ui::WParam(top), 0);
    }
    ui::LResult On(msg::SkinGetTop) { return ui::SendMessage(List(), ui::LB_GETTOPINDEX, 0, 0); }

  private:
    // The inner list is found by its child id on each call, so this returns null before OnCreate
    // has made the list.
    ui::Hwnd List() const { return ui::GetDlgItem(Handle(), kIdInnerList); }
    bool OnCreate() override {
        MakeSurfaces(true);
        const ui::Size size = ClientSize(Handle());
        // The inner list starts 16 pixels down and is 17 pixels shorter than the control, never
        // less than 1 pixel. For example, a 120-high control gets a 103-high list.
        fw::CreateOwnerDrawListBoxCtl(Handle(), kIdInnerList, 0, 16, size.cx,
                                      std::max(1, size.cy - 17));
        return true;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_CTLCOLORLISTBOX:
                // The list's colour request is answered by NullBrushAnswer instead of going to the
                // default handling.
                return NullBrushAnswer();
            case ui::WM_MEASUREITEM:
                MeasureRow(reinterpret_cast<ui::MeasureItemStruct*>(l));
                return 1;
            case ui::WM_DRAWITEM:
                return OnDrawItem(reinterpret_cast<const ui::DrawItemStruct*>(l));
            default:
                return SkinControl::OnMessage(msg, w, l);
        }
    }
    // Child buttons are drawn from the work surface. For the list, any item's draw request
    // repaints all visible rows instead of one item. The parent is then told the current
    // selection, but only when it differs from the last one reported.
    ui::LResult OnDrawItem(const ui::DrawItemStruct* item) {
        if (item == nullptr) return 1;
        if (item->ctlType == ui::ODT_BUTTON)
            return DrawChildButton(Handle(), item, true, s_.work.get());
        if (item->ctlType != ui::ODT_LISTBOX) return 1;
        const ui::Hwnd list = List();
        PaintSkinListBox(Handle(), s_, list, Picture());
        const int sel = int(ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0));
        if (sel != s_.lastReported) {
            s_.lastReported = sel;
            // The message carries the new index, which is LB_ERR when nothing is selected, and
            // this control's id.
            msg::SkinListSelected::Send(Parent(), sel, Id());
        }
        return 1;
    }
    // The scroll bar's arrows.
    void OnCommand(int id, int /*code*/, ui::Hwnd /*control*/) override {
        const ui::Hwnd list = List();
        // Each arrow click moves the list one row. Any other id sends the same top back. The index
        // sent is never below 0.
        int top = int(ui::SendMessage(list, ui::LB_GETTOPINDEX, 0, 0));
        if (id == kIdScrollUp) --top;
        if (id == kIdScrollDown) ++top;
        ui::SendMessage(list, ui::LB_SETTOPINDEX, ui::WParam(std::max(0, top)), 0);
    }
};

}  // namespace

// The window procedure of the registered list class; all dispatch goes through SkinControl's Proc.
ui::LResult SkinListBoxProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return SkinListBox::Proc(window, msg, wp, lp);
}

// ---- combo box --------------------------------------------------------------------------------

namespace {

// The button sheet of the combo box (read once by the combo box); null for another window.
fw::Dib* ComboSheet(ui::Hwnd combo);

// Paints the drop-down list off screen. The background and the highlight both come from the
// combo's button sheet. If the list's parent is not a SkinComboBox, a copy of kButtonSheet is
// loaded instead, anew on each such paint.
void PaintComboDropList(ui::Hwnd list) {
    const ui::Size size = ClientSize(list);
    auto temp = MakeSurface(list, size.cx, size.cy);
    // Keeps the fallback sheet alive until the end of this paint, so the pointer in sheet stays
    // valid.
    std::optional<fw::Dib> once;
    fw::Dib* sheet = ComboSheet(ui::GetParent(list));
    if (sheet == nullptr) sheet = &once.emplace(kButtonSheet);
    fw::HvDIBitBltOpaque(temp.get(), 0, 0, size.cx, size.cy, sheet, 0, 240);
    const int rows = size.cy / kSkinRowHeight;
    const int top = int(ui::SendMessage(list, ui::LB_GETTOPINDEX, 0, 0));
    // The highlight follows LB_GETCURSEL, so at most one row is marked. When sel is LB_ERR, no r
    // from a non-negative top matches it.
    const int sel = int(ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0));
    int y = 3;
    std::string text;
    for (int r = top; r < top + rows; ++r) {
        if (!ItemText(list, r, text)) continue;
        ui::ColorRef color = kWhite;
        if (r == sel) {
            // The highlight strip is 51 wide and starts one pixel above the text row.
            fw::HvDIBitBltOpaque(temp.get(), 1, y - 1, 51, kSkinRowHeight, sheet, 1, kHighlightY);
            color = kGreen;
        }
        fw::DrawTextOnDib(list, temp.get(), 2, y, text.c_str(), kTextSize, kGothic, color);
        y += kSkinRowHeight;
    }
    BlitToWindow(list, temp.get());
}

// The drop-down list is a LISTBOX whose own procedure stands in front of its class's.
ui::LResult CallClass(ui::Hwnd list, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    // The LISTBOX class procedure is looked up on every call, and the message is handed to it. If
    // the class can't be found, DefWindowProc takes the message. Every case of ComboDropListProc
    // passes its messages on this way after the subclassing in CreateComboDropList.
    ui::WindowClass listBox;
    if (ui::GetClassInfo("LISTBOX", &listBox) && listBox.proc != nullptr) {
        return ui::CallWindowProc(listBox.proc, list, msg, wp, lp);
    }
    return ui::DefWindowProc(list, msg, wp, lp);
}

// The row under a point of the list's client area: the top index plus the row.
int DropListRowAt(ui::Hwnd list, int y) {
    // The list's own item height is used, with kSkinRowHeight as the fallback when it reports zero
    // or an error. For example, with top 4, height 12 and y 30 the row is 4 + 2 = 6. The result is
    // not capped at the item count.
    int height = int(ui::SendMessage(list, ui::LB_GETITEMHEIGHT, 0, 0));
    if (height <= 0) height = kSkinRowHeight;
    const int top = int(ui::SendMessage(list, ui::LB_GETTOPINDEX, 0, 0));
    return std::max(0, top) + y / height;
}

// With edgesIncluded, the border values 0 and the client width and height count as inside; without
// it, a point on any edge is outside. In a 100x60 client, (0, 30) is inside only with edges
// included.
bool InsideClient(ui::Hwnd list, int x, int y, bool edgesIncluded) {
    const ui::Size s = ClientSize(list);
    return edgesIncluded ? x >= 0 && x <= s.cx && y >= 0 && y <= s.cy
                         : x > 0 && x < s.cx && y > 0 && y < s.cy;
}

}  // namespace

// The recorded list is returned only while it is still a window, so a stale handle reads as null.
ui::Hwnd GetOpenComboDropList() {
    const ui::Hwnd open = OpenDropList();
    return ui::IsWindow(open) ? open : ui::Hwnd{};
}

// Creates a plain owner-drawn LISTBOX, points its window procedure at ComboDropListProc, and hides
// it so it starts closed. Returns null if creation fails.
ui::Hwnd CreateComboDropList(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    const uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE | ui::LBS_OWNERDRAWFIXED |
                           ui::LBS_HASSTRINGS | ui::LBS_NOINTEGRALHEIGHT | ui::LBS_DISABLENOSCROLL;
    const ui::Hwnd list = ui::CreateWindowEx(0, "LISTBOX", "", style, x, y, width, height, parent,
                                             id, nullptr, nullptr);
    if (!list) return {};
    // The procedure is replaced before the hide. The hide therefore already passes through the
    // WM_SHOWWINDOW case, which gives the combo its closed height.
    ui::SetWindowLongPtr(list, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&ComboDropListProc));
    ui::ShowWindow(list, ui::SW_HIDE);
    return list;
}

// Subclass procedure of every drop-down list. It handles showing and hiding, painting, hover and
// clicks. Each message goes on to the LISTBOX class, except a press strictly inside the client
// area and a release outside it.
ui::LResult ComboDropListProc(ui::Hwnd list, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    switch (msg) {
        // On show, any other open list is closed, the combo grows to kComboOpenHeight so the list
        // below the face is visible, the mouse is captured so clicks outside reach this list, and
        // the list is recorded as open. On hide, the combo shrinks back, capture is released if
        // held, and the record is cleared if it points here.
        case ui::WM_SHOWWINDOW: {
            const ui::Hwnd combo = ui::GetParent(list);
            ui::Point origin{0, 0};
            // The combo's own position in its parent's coordinates, so that MoveWindow resizes it
            // in place.
            ui::MapWindowPoints(combo, ui::GetParent(combo), &origin, 1);
            if (wp) {
                const ui::Hwnd other = GetOpenComboDropList();
                if (other && other != list) ui::ShowWindow(other, ui::SW_HIDE);
                ui::MoveWindow(combo, origin.x, origin.y, kComboWidth, kComboOpenHeight, true);
                ui::SetCapture(list);
                OpenDropList() = list;
            } else {
                ui::MoveWindow(combo, origin.x, origin.y, kComboWidth, kComboClosedHeight, true);
                if (ui::GetCapture() == list) ui::ReleaseCapture();
                if (OpenDropList() == list) OpenDropList() = {};
            }
            return CallClass(list, msg, wp, lp);
        }
        case ui::WM_ERASEBKGND:
            // Erasing is answered as done; PaintComboDropList redraws the whole client anyway.
            return 1;
        case ui::WM_DRAWITEM: {
            // Any item draw repaints the whole list itself. The class procedure then gets a copy
            // of the request with the ODA_FOCUS bit cleared, and the original struct is left
            // untouched.
            const auto* item = reinterpret_cast<const ui::DrawItemStruct*>(lp);
            ui::DrawItemStruct copy{};
            if (item) {
                copy = *item;
                copy.itemAction &= ~ui::ODA_FOCUS;
            }
            PaintComboDropList(list);
            return CallClass(list, msg, wp, item ? reinterpret_cast<ui::LParam>(&copy) : lp);
        }
        case ui::WM_MOUSEMOVE: {
            const int x = UnsignedLow(lp);
            const int y = UnsignedHigh(lp);
            // While the list is visible, hovering selects the row under the pointer and repaints,
            // so the highlight follows the mouse.
            if (ui::IsWindowVisible(list) && InsideClient(list, x, y, true)) {
                ui::SendMessage(list, ui::LB_SETCURSEL, ui::WParam(DropListRowAt(list, y)), 0);
                PaintComboDropList(list);
            }
            return CallClass(list, msg, wp, lp);
        }
        case ui::WM_LBUTTONDOWN: {
            const int x = UnsignedLow(lp);
            const int y = UnsignedHigh(lp);
            // A press strictly inside is swallowed, because choosing happens on release. A press
            // anywhere else, including outside the list while it holds capture, closes the list
            // and is then passed on.
            if (InsideClient(list, x, y, false)) return 0;
            ui::ShowWindow(list, ui::SW_HIDE);
            return CallClass(list, msg, wp, lp);
        }
        case ui::WM_LBUTTONUP: {
            const int x = UnsignedLow(lp);
            const int y = UnsignedHigh(lp);
            // A release inside, edges included, picks the row under it, capped at the last item,
            // tells the combo through SkinSelectItem, and closes the list. For example, with 5
            // items a computed row of 7 becomes 4. With no items, the index becomes -1, which
            // SelectItem turns into 0.
            if (!InsideClient(list, x, y, true)) return 0;
            const int count = int(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0));
            int index = DropListRowAt(list, y);
            if (index > count - 1) index = count - 1;
            ui::SendMessage(list, ui::LB_SETCURSEL, ui::WParam(index), 0);
            const ui::Hwnd combo = ui::GetParent(list);
            msg::SkinSelectItem::Send(combo, index);
            ui::ShowWindow(list, ui::SW_HIDE);
            return CallClass(list, msg, wp, lp);
        }
        case ui::WM_DESTROY:
            // Forgets the list if it is the open one, so the record does not outlive it.
            if (OpenDropList() == list) OpenDropList() = {};
            return CallClass(list, msg, wp, lp);
        default:
            return CallClass(list, msg, wp, lp);
    }
}

namespace {

// A face with the chosen item's text and a drop button; the drop-down list opens below it.
class SkinComboBox final : public SkinControl<SkinComboBox, SkinComboState> {
  public:
    static constexpr ui::WindowDesc kDesc = SkinClass(kSkinComboClass);
    using Messages =
        ui::Handles<msg::SkinSetBackground, msg::SkinShow, msg::SkinEnable, msg::SkinRedraw,
                    msg::SkinAddItem, msg::SkinSelectItem, msg::SkinSetCurSel, msg::SkinGetCurSel>;
    using SkinControl::SkinControl;

    // Only the surfaces are updated here; the face shows the new picture the next time PaintFace
    // runs.
    void On(msg::SkinSetBackground, fw::Dib* picture) {
        CopyParentPicture(picture, s_.background.get());
        CopyParentPicture(picture, s_.work.get());
    }
    void On(msg::SkinShow, int command) {
        // Showing or hiding the box always leaves its list closed.
        ui::ShowWindow(Handle(), command);
        if (const ui::Hwnd list = List()) ui::ShowWindow(list, ui::SW_HIDE);
    }
    void On(msg::SkinEnable, int /*which*/, int on) {
        s_.enabled = on;
        // The face is rebuilt off screen, then invalidated without erasing so the new state
        // reaches the screen.
        PaintFace();
        ui::InvalidateRect(Handle(), nullptr, false);
    }
    void On(msg::SkinRedraw) {
        InvalidateAndUpdate(Handle());
        // Repaints the box and its drop button at once.
        if (ui::Hwnd b = ui::GetDlgItem(Handle(), kIdComboDrop)) InvalidateAndUpdate(b);
    }
    void On(msg::SkinAddItem, int item, const char* text) {
        const ui::Hwnd list = List();
        if (!list) return;
        ui::SendMessage(list, ui::LB_ADDSTRING, 0, reinterpret_cast<ui::LParam>(text));
        ui::SendMessage(list, ui::LB_SETITEMHEIGHT, ui::WParam(item), kSkinRowHeight);
    }
    void On(msg::SkinSelectItem, int item) {
        if (const ui::Hwnd list = List()) SelectItem(item, list);
    }
    // Without a list, setting answers 0 and reading answers -1.
    ui::LResult On(msg::SkinSetCurSel, int item) {
        const ui::Hwnd list = List();
        return list ? ui::SendMessage(list, ui::LB_SETCURSEL, ui::WParam(item), 0) : 0;
    }
    ui::LResult On(msg::SkinGetCurSel) {
        const ui::Hwnd list = List();
        return list ? ui::SendMessage(list, ui::LB_GETCURSEL, 0, 0) : -1;
    }

  private:
    ui::Hwnd List() const { return ui::GetDlgItem(Handle(), kIdComboList); }
    bool OnCreate() override {
        // The drop button takes the 16x16 top-right corner. The list sits below the 16-pixel face,
        // 15 pixels narrower than the box and 60 high, hidden until opened. The box starts
        // enabled.
        MakeSurfaces(true);
        s_.enabled = 1;
        const ui::Size size = ClientSize(Handle());
        fw::CreateButtonCtl2(Handle(), kIdComboDrop, size.cx - 16, 0, 16, 16);
        CreateComboDropList(Handle(), kIdComboList, 0, 16, size.cx - 15, 60);
        return true;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_CTLCOLORLISTBOX:
                return NullBrushAnswer();
            case ui::WM_MEASUREITEM:
                MeasureRow(reinterpret_cast<ui::MeasureItemStruct*>(l));
                return 1;
            case ui::WM_DRAWITEM:
                // The raw w and l go on to the list unchanged, so the list receives the same draw
                // request.
                return OnDrawItem(reinterpret_cast<const ui::DrawItemStruct*>(l), w, l);
            default:
                return SkinControl::OnMessage(msg, w, l);
        }
    }
    // Opens or closes the drop-down list.
    void OnLButtonDown(ui::Point /*at*/, uint32_t /*keys*/) override {
        const ui::Hwnd list = List();
        // Disabled boxes ignore clicks, and so does a box whose list is gone.
        if (!s_.enabled || !list) return;
        ui::ShowWindow(list, ui::IsWindowVisible(list) ? ui::SW_HIDE : ui::SW_SHOW);
        // Each toggle re-selects s_.selection in the list, so the highlight starts on the
        // committed choice.
        ui::SendMessage(list, ui::LB_SETCURSEL, ui::WParam(s_.selection), 0);
    }
    void OnCommand(int id, int /*code*/, ui::Hwnd /*control*/) override {
        // The drop button acts as a click on the face: it sends WM_LBUTTONDOWN to the box itself.
        if (id == kIdComboDrop) ui::SendMessage(Handle(), ui::WM_LBUTTONDOWN, 0, 0);
    }
    // The drop button is drawn with the box's enabled state. Draw requests for the list are
    // forwarded to the list, which paints itself. Any other id is ignored.
    ui::LResult OnDrawItem(const ui::DrawItemStruct* item, ui::WParam w, ui::LParam l) {
        if (item == nullptr) return 1;
        if (int(item->ctlId) == kIdComboDrop) {
            return DrawChildButton(Handle(), item, s_.enabled != 0, s_.work.get());
        }
        const ui::Hwnd list = List();
        if (int(item->ctlId) == kIdComboList && list) ui::SendMessage(list, ui::WM_DRAWITEM, w, l);
        return 1;
    }
    // Rebuilds the face in the work surface from the clean background, then writes the selected
    // item's text. A disabled box gets a dark-green fill inside a 1-pixel margin and green text
    // instead of white. With no list, or a selection the list doesn't hold, only the background is
    // left.
    void PaintFace() {
        fw::Dib* work = s_.work.get();
        const int w = work->GetWidth();
        const int h = work->GetHeight();
        fw::HvDIBitBltOpaque(work, 0, 0, w, h, s_.background.get(), 0, 0);
        const ui::Hwnd list = List();
        std::string text;
        if (!list || !ItemText(list, s_.selection, text)) return;
        ui::ColorRef color = kWhite;
        if (!s_.enabled) {
            fw::FillRectColor(Handle(), work, 1, 1, w - 2, h - 2, kDarkGreen);
            color = kGreen;
        }
        fw::DrawTextOnDib(Handle(), work, 2, 3, text.c_str(), kTextSize, kGothic, color);
    }
    void SelectItem(int index, ui::Hwnd list) {
        const int count = int(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0));
        // An index outside 0..count-1, such as -1 or count, falls back to 0. The parent hears the
        // choice before the box changes any state of its own.
        if (index < 0 || index >= count) index = 0;
        const ui::Hwnd window = Handle();
        msg::SkinComboSelected::Send(Parent(), index, Id());
        // The parent may have destroyed the box on the choice, and this object with it.
        if (!StillControl(window)) return;
        // Only once the box has survived the parent's handling does it store the choice, redraw
        // the face and move the list's selection.
        s_.selection = index;
        PaintFace();
        ui::SendMessage(list, ui::LB_SETCURSEL, ui::WParam(index), 0);
    }
};

// Finds the SkinComboBox object behind the handle. Any other window yields null, which sends
// PaintComboDropList to its fallback sheet.
fw::Dib* ComboSheet(ui::Hwnd combo) {
    SkinComboBox* box = SkinComboBox::Of(combo);
    return box != nullptr ? box->Picture() : nullptr;
}

}  // namespace

ui::LResult SkinComboBoxProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return SkinComboBox::Proc(window, msg, wp, lp);
}

// Both register functions turn Register's result into 1 or 0; the instance argument is not used.
int RegisterListBoxWindow(void* /*instance*/) {
    return SkinListBox::Register() ? 1 : 0;
}
int RegisterComboBoxWindow(void* /*instance*/) {
    return SkinComboBox::Register() ? 1 : 0;
}

ui::Hwnd CreateSkinListBox(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    return CreateSkinControl<SkinListBox>("リストボックスコントロール", parent, id, x, y, width,
                                          height);
}
ui::Hwnd CreateSkinComboBox(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    return CreateSkinControl<SkinComboBox>("コンボボックスコントロール", parent, id, x, y, width,
                                           height);
}

}  // namespace zv::shell::skin
