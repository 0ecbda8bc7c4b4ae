// The pack strip, the land-kind grid and the Back and Next image buttons.

#include "framework/gui/ControlCreators.h"
#include "framework/gui/WindowUtilities.h"
#include "shell/skin/SkinCommon.h"

namespace zv::shell::skin {

using namespace detail;

namespace {

// Pack buttons are 36 by 16 in the strip. Their tiles start at sheet x 164, one 36-wide column per
// button, in rows 0 (normal), 16 (pressed) and 32 (disabled).
constexpr int kPackWidth = 36;
constexpr int kPackHeight = 16;
constexpr int kPackSheetX = 164;

// Button i covers x 36i to 36i + 35 and y 0 to 16, edges included.
int HitTestPackButton(int x, int y) {
    // A point picks the first button whose span holds x. For example, x 40 falls in button 1
    // because 36 ≤ 40 ≤ 71. A point left of 0, past the last button, or outside the y range gives
    // -1.
    if (y < 0 || y > kPackHeight) return -1;
    for (int i = 0; i < kPackButtonCount; ++i) {
        if (x >= kPackWidth * i && x <= kPackWidth * i + kPackWidth - 1) return i;
    }
    return -1;
}

// Disabled buttons take row 32 and pressed ones row 16; the rest take row 0. While the extra flag
// reads 0, every button that is not pressed is drawn from row 32 as well, so only the pressed one
// keeps its look.
void PaintPackButtons(PackButtonState* s, fw::Dib* sheet) {
    const int unlocked = GetTroopInfoExtraFlag();
    for (int i = 0; i < kPackButtonCount; ++i) {
        int row = !s->enabled[i] ? 32 : s->pressed[i] ? 16 : 0;
        if (!unlocked && !s->pressed[i]) row = 32;
        fw::HvDIBitBlt(s->work.get(), kPackWidth * i, 0, kPackWidth, kPackHeight, sheet,
                       kPackSheetX + kPackWidth * i, row, 0);
    }
}

// ---- pack strip -----------------------------------------------------------------------------

class PackButtonCtl final : public SkinControl<PackButtonCtl, PackButtonState> {
  public:
    static constexpr ui::WindowDesc kDesc = SkinClass(kPackButtonClass);
    using Messages = ui::Handles<msg::SkinSetBackground, msg::SkinEnable, msg::SkinRedraw,
                                 msg::SkinGetSelection, msg::SkinSetSelection>;
    using SkinControl::SkinControl;

    // Fills work with the parent's picture behind the strip. PaintPackButtons later draws the
    // tiles over it, and the strip is not repainted until SkinRedraw arrives.
    void On(msg::SkinSetBackground, fw::Dib* picture) { CopyParentPicture(picture, s_.work.get()); }
    // which -1 applies to every button, while a value outside -1 to kPackButtonCount - 1 changes
    // none. Nothing is repainted here.
    void On(msg::SkinEnable, int which, int on) {
        for (int i = 0; i < kPackButtonCount; ++i) {
            if (which == -1 || which == i) s_.enabled[i] = on;
        }
    }
    // Rebuilds work from the sheet first, then invalidates and updates, so OnPaint shows the new
    // tiles at once.
    void On(msg::SkinRedraw) {
        PaintPackButtons(&s_, this->Picture());
        InvalidateAndUpdate(Handle());
    }
    int On(msg::SkinGetSelection) const { return s_.selected; }
    // Every pressed flag is cleared and only the new selection is pressed. An out-of-range b, such
    // as -1, is still stored, but it leaves no button pressed.
    void On(msg::SkinSetSelection, int b) {
        s_.selected = b;
        for (int& p : s_.pressed) p = 0;
        if (b >= 0 && b < kPackButtonCount) s_.pressed[b] = 1;
    }

  private:
    // The strip keeps no background picture of its own, because SkinSetBackground copies straight
    // into work.
    bool OnCreate() override {
        MakeSurfaces(false);
        return true;
    }
    void Redraw() { msg::SkinRedraw::Send(Handle()); }
    // Presses are ignored while the extra flag reads 0. Capture is taken before the hit test, so a
    // press on a gap, or on the selected or a disabled button, still holds the mouse until
    // button-up releases it. hot is -1 when no button is being tracked.
    void OnLButtonDown(ui::Point at, uint32_t /*keys*/) override {
        if (GetTroopInfoExtraFlag() == 0) return;
        ui::SetCapture(Handle());
        const int hit = HitTestPackButton(at.x, at.y);
        if (hit < 0 || hit == s_.selected || !s_.enabled[hit]) return;
        s_.hot = hit;
        s_.pressed[hit] = 1;
        Redraw();
    }
    // While a button is tracked, its pressed flag follows whether the pointer is over it. Dragging
    // off shows the button raised, and dragging back shows it pressed.
    void OnMouseMove(ui::Point at, uint32_t /*keys*/) override {
        if (s_.hot == -1) return;
        s_.pressed[s_.hot] = HitTestPackButton(at.x, at.y) == s_.hot;
        Redraw();
    }
    // A release over the tracked button makes it the selection and unpresses the old one. The
    // parent is notified on every button-up that reaches here, even when nothing changed, so it
    // learns the result only through SkinGetSelection.
    void OnLButtonUp(ui::Point at, uint32_t /*keys*/) override {
        ui::ReleaseCapture();
        if (s_.hot != -1 && HitTestPackButton(at.x, at.y) == s_.hot) {
            if (s_.selected >= 0 && s_.selected < kPackButtonCount) s_.pressed[s_.selected] = 0;
            s_.selected = s_.hot;
            s_.pressed[s_.hot] = 1;
        }
        s_.hot = -1;
        Redraw();
        msg::SkinPackClicked::Send(Parent(), Id());
    }
};

// ---- land-kind grid -------------------------------------------------------------------------

class LandButtonCtl final : public SkinControl<LandButtonCtl, LandButtonState> {
  public:
    static constexpr ui::WindowDesc kDesc = SkinClass(kLandButtonClass);
    using Messages = ui::Handles<msg::SkinSetBackground, msg::SkinEnable, msg::SkinRedraw,
                                 msg::SkinGetSelection, msg::SkinSetSelection>;
    using SkinControl::SkinControl;

    void On(msg::SkinSetBackground, fw::Dib* picture) { CopyParentPicture(picture, s_.work.get()); }
    void On(msg::SkinEnable, int which, int on) {
        for (int k = 0; k < kLandButtonCount; ++k) {
            if (which == -1 || which == k) s_.enabled[k] = on;
        }
    }
    // The grid redraws its child buttons, not itself. Their drawing comes back to this control as
    // WM_DRAWITEM, which OnDrawItem handles.
    void On(msg::SkinRedraw) {
        for (int k = 0; k < kLandButtonCount; ++k) {
            if (ui::Hwnd b = ui::GetDlgItem(Handle(), kIdFirstLandButton + k))
                InvalidateAndUpdate(b);
        }
    }
    int On(msg::SkinGetSelection) const { return s_.selected; }
    // Nothing is checked, redrawn or notified here, so the new selection shows only at the next
    // SkinRedraw or repaint.
    void On(msg::SkinSetSelection, int k) { s_.selected = k; }

  private:
    // Lays out kLandButtonCount 16-by-16 child buttons, four to a row, with ids counting up from
    // kIdFirstLandButton. Button k sits at column k % 4 and row k / 4, so k 6 lands at (32, 16)
    // from the client's corner. All of them start enabled.
    bool OnCreate() override {
        MakeSurfaces(false);
        ui::Rect client{};
        ui::GetClientRect(Handle(), &client);
        for (int k = 0; k < kLandButtonCount; ++k) {
            s_.enabled[k] = 1;
            fw::CreateButtonCtl2(Handle(), kIdFirstLandButton + k, client.left + (k % 4) * 16,
                                 client.top + (k / 4) * 16, 16, 16);
        }
        return true;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (msg == ui::WM_DRAWITEM)
            return OnDrawItem(reinterpret_cast<const ui::DrawItemStruct*>(l));
        return SkinControl::OnMessage(msg, w, l);
    }
    // Works on a copy so the caller's struct stays as it was. The selected button gets the
    // selected look, and a disabled one loses it and gets the disabled look. DrawChildButton then
    // greys every button while the grid window itself is disabled.
    ui::LResult OnDrawItem(const ui::DrawItemStruct* item) {
        if (item == nullptr) return 1;
        ui::DrawItemStruct copy = *item;
        const int k = int(copy.ctlId) - kIdFirstLandButton;
        if (k == s_.selected) copy.itemState |= ui::ODS_SELECTED;
        if (k >= 0 && k < kLandButtonCount && !s_.enabled[k]) {
            copy.itemState &= ~ui::ODS_SELECTED;
            copy.itemState |= ui::ODS_DISABLED;
        }
        return DrawChildButton(Handle(), &copy, ui::IsWindowEnabled(Handle()), s_.work.get());
    }
    // Clicks on ids outside the grid, on disabled buttons or on the current selection are dropped.
    // Otherwise the selection changes and the parent is told before the grid redraws.
    void OnCommand(int id, int /*code*/, ui::Hwnd /*control*/) override {
        const int k = id - kIdFirstLandButton;
        if (k < 0 || k >= kLandButtonCount || !s_.enabled[k]) return;
        if (k == s_.selected) return;
        s_.selected = k;
        msg::SkinLandChanged::Send(Parent(), Id());
        msg::SkinRedraw::Send(Handle());
    }
};

// ---- Back and Next --------------------------------------------------------------------------

bool InsideArrow(ui::Point p) {
    // The hit area runs from 0 to 20 on both axes, edges included, which is one pixel past the
    // 20-pixel face.
    return p.x >= 0 && p.x <= 20 && p.y >= 0 && p.y <= 20;
}

// A page button. The face is drawn over the parent's picture; a disabled button keeps its window
// but shows only the parent's picture under it.
template <class T, int FaceX>
class ArrowButton : public SkinControl<T, ArrowButtonState> {
    using Base = SkinControl<T, ArrowButtonState>;
    using Base::s_;

  public:
    using Messages = ui::Handles<msg::SkinSetBackground, msg::SkinEnable, msg::SkinRedraw>;
    using Base::Base;
    using Base::Handle;

    // Stores the parent's picture behind the button in background, the layer Paint copies first.
    // It does not repaint, so the new background shows at the next Repaint.
    void On(msg::SkinSetBackground, fw::Dib* picture) {
        this->CopyParentPicture(picture, s_.background.get());
    }
    // which is ignored, since a page button is a single button. Disabling the button in the middle
    // of a press ends the press and gives up the capture, so no click can follow.
    void On(msg::SkinEnable, int /*which*/, int on) {
        s_.enabled = on;
        if (!s_.enabled && s_.tracking) {
            // A press in progress ends without a click.
            s_.tracking = 0;
            s_.pressed = 0;
            if (ui::GetCapture() == Handle()) ui::ReleaseCapture();
        }
        Repaint();
    }
    void On(msg::SkinRedraw) { InvalidateAndUpdate(Handle()); }

  private:
    // Needs both pictures, because work is rebuilt from background on every Paint. The first Paint
    // runs while background is still blank.
    bool OnCreate() override {
        this->MakeSurfaces(true);
        Paint();
        return true;
    }
    // Repainting when the window is shown (w 1) brings work up to date with any background or
    // state that was set while it was hidden.
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (msg == ui::WM_SHOWWINDOW && w == 1) Repaint();
        return Base::OnMessage(msg, w, l);
    }
    // A disabled button ignores presses. Capture keeps mouse messages coming after the pointer
    // leaves the button.
    void OnLButtonDown(ui::Point /*at*/, uint32_t /*keys*/) override {
        if (!s_.enabled) return;
        ui::SetCapture(Handle());
        s_.pressed = 1;
        s_.tracking = 1;
        Repaint();
    }
    // Repaints only when the pressed look has to change, that is, while tracking and when the
    // pointer crosses the arrow's edge.
    void OnMouseMove(ui::Point at, uint32_t /*keys*/) override {
        const bool inside = InsideArrow(at);
        if (!s_.tracking) return;
        if (inside == (s_.pressed != 0)) return;
        s_.pressed = inside ? 1 : 0;
        Repaint();
    }
    // The handle is kept in a local because the object may be gone after the notification. Capture
    // and state are reset before the parent hears of the click, so it finds the button at rest.
    void OnLButtonUp(ui::Point at, uint32_t /*keys*/) override {
        const ui::Hwnd window = Handle();
        if (ui::GetCapture() == window) ui::ReleaseCapture();
        const bool click = s_.tracking && InsideArrow(at);
        s_.pressed = 0;
        s_.tracking = 0;
        if (click) msg::SkinButtonClicked::Send(this->Parent(), this->Id());
        // The parent may have destroyed the button on the click, and this object with it.
        if (this->StillControl(window)) Repaint();
    }
    // Every paint starts from an opaque copy of background, so a disabled button shows only that.
    // An enabled button also draws its 20-by-20 face from sheet column FaceX, at row 48, or row 68
    // when pressed.
    void Paint() {
        fw::Dib* work = s_.work.get();
        fw::HvDIBitBltOpaque(work, 0, 0, work->GetWidth(), work->GetHeight(), s_.background.get(),
                             0, 0);
        if (!s_.enabled) return;
        const int y = s_.pressed ? kArrowFacePressedY : kArrowFaceY;
        fw::HvDIBitBlt(work, 0, 0, kArrowFaceSize, kArrowFaceSize, this->Picture(), FaceX, y, 0);
    }
    // Rebuilds work, then SkinRedraw invalidates and updates, so the change is on screen before
    // this returns.
    void Repaint() {
        Paint();
        msg::SkinRedraw::Send(Handle());
    }
};

// The class differs from NextButton only in its face column, kBackFaceX (322), and its class name.
class BackButton final : public ArrowButton<BackButton, kBackFaceX> {
  public:
    static constexpr ui::WindowDesc kDesc = SkinClass(kBackButtonClass);
    using ArrowButton::ArrowButton;
};

class NextButton final : public ArrowButton<NextButton, kNextFaceX> {
  public:
    static constexpr ui::WindowDesc kDesc = SkinClass(kNextButtonClass);
    using ArrowButton::ArrowButton;
};

}  // namespace

// These window procedures go to the registered classes, and each forwards every message to its
// control's typed Proc.
ui::LResult PackButtonCtlProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return PackButtonCtl::Proc(window, msg, wp, lp);
}

ui::LResult LandButtonCtlProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return LandButtonCtl::Proc(window, msg, wp, lp);
}

ui::LResult BackButtonProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return BackButton::Proc(window, msg, wp, lp);
}

ui::LResult NextButtonProc(ui::Hwnd window, uint32_t msg, ui::WParam wp, ui::LParam lp) {
    return NextButton::Proc(window, msg, wp, lp);
}

// Returns the state of a Back or Next button. Any other window, including the pack strip and the
// land grid, gives nullptr.
const ArrowButtonState* ArrowButtonStateOf(ui::Hwnd button) {
    if (const BackButton* back = BackButton::Of(button)) return &back->State();
    if (const NextButton* next = NextButton::Of(button)) return &next->State();
    return nullptr;
}

// ---- registration and creation --------------------------------------------------------------

int RegisterPackButtonCtlWindow(void* /*instance*/) {
    // Each registration ignores instance and turns Register's result into 1 or 0 for
    // RegisterSkinControls.
    return PackButtonCtl::Register() ? 1 : 0;
}
int RegisterLandButtonCtlWindow(void* /*instance*/) {
    return LandButtonCtl::Register() ? 1 : 0;
}
int RegisterBackButtonWIndow(void* /*instance*/) {
    return BackButton::Register() ? 1 : 0;
}
int RegisterNextButtonWIndow(void* /*instance*/) {
    return NextButton::Register() ? 1 : 0;
}

// Each control is made with its window name in UTF-8; CreateSkinControl converts it to Shift JIS
// before the window is created.
ui::Hwnd CreatePackButtonCtl(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    return CreateSkinControl<PackButtonCtl>("パックボタンコントロール", parent, id, x, y, width,
                                            height);
}
ui::Hwnd CreateLandButtonCtl(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    return CreateSkinControl<LandButtonCtl>("地形ボタンコントロール", parent, id, x, y, width,
                                            height);
}
ui::Hwnd CreateBackButtonCtl(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    return CreateSkinControl<BackButton>("戻るボタンコントロール", parent, id, x, y, width, height);
}
ui::Hwnd CreateNextButtonCtl(ui::Hwnd parent, int id, int x, int y, int width, int height) {
    return CreateSkinControl<NextButton>("次へボタンコントロール", parent, id, x, y, width, height);
}

}  // namespace zv::shell::skin
