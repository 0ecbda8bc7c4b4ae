#pragma once

// What the skinned controls share (not for the controls' users).

#include <memory>
#include <string>

#include "framework/Dib.h"
#include "framework/gui/WindowUtilities.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "shell/MessageTypes.h"
#include "shell/skin/SkinControls.h"

namespace zv::shell::skin::detail {

inline constexpr const char* kButtonSheet = "btn_gun.bmp";
inline constexpr const char* kBarPicture = "bar_gun.bmp";

// Highlight bars and tiles of the button sheet.
constexpr int kThumbX = 300, kThumbY = 48, kThumbSize = 7;
constexpr int kBackFaceX = 322;
constexpr int kNextFaceX = 346;
constexpr int kArrowFaceY = 48;
constexpr int kArrowFacePressedY = 68;
constexpr int kArrowFaceSize = 20;
constexpr int kHighlightY = 308;

// The stock null brush, the answer to WM_CTLCOLORBTN and WM_CTLCOLORLISTBOX.
ui::LResult NullBrushAnswer();

ui::Size ClientSize(ui::Hwnd window);
// A blank Dib of the window's client size (or of the size given) with colour table A.
std::unique_ptr<fw::Dib> MakeSurface(ui::Hwnd window);
std::unique_ptr<fw::Dib> MakeSurface(ui::Hwnd window, int width, int height);
// Copies the window's client rectangle from `ancestor`'s background picture (whose client
// origin is the picture's origin) into `into`, opaque.
void CopyBackgroundFrom(ui::Hwnd window, ui::Hwnd ancestor, fw::Dib* picture, fw::Dib* into);
// The control's own id.
int ControlId(ui::Hwnd window);

// What every skinned control is: a window of the typed base that keeps its state S (whose `work`
// picture is what the control shows) and the pictures it draws that one from, read once, paints
// from that picture and asks for no brush. A control T derives from SkinControl<T, S>; the messages it takes beyond these are its handlers, the
// skinned controls' own messages (msg::Skin*) its On(...) handlers.
template <class T, class S>
class SkinControl : public ui::WindowBase<T> {
  public:
    using ui::WindowBase<T>::WindowBase;
    using ui::WindowBase<T>::Handle;
    const S& State() const { return s_; }
    // The button sheet (or another picture file) as read when first drawn from.
    fw::Dib* Picture(const char* file = kButtonSheet) { return pictures_.Get(file); }

  protected:
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        fw::PaintFromBitmap(canvas, dirty, s_.work.get());
    }
    // The controls that take further messages answer these first.
    ui::LResult OnMessage(uint32_t msg, ui::WParam /*w*/, ui::LParam /*l*/) override {
        if (msg == ui::WM_CTLCOLORBTN) return NullBrushAnswer();
        return this->Default();
    }
    ui::Hwnd Parent() const { return ui::GetParent(Handle()); }
    int Id() const { return ControlId(Handle()); }
    // True while `window` is still this control: a parent may destroy a control on its
    // notification, and the object goes with the window.
    bool StillControl(ui::Hwnd window) const {
        return ui::IsWindow(window) && T::Of(window) == static_cast<const T*>(this);
    }
    // The work picture (and the background picture, when asked) at the client's size.
    void MakeSurfaces(bool withBackground) {
        s_.work = MakeSurface(Handle());
        if constexpr (requires { s_.background; }) {
            if (withBackground) s_.background = MakeSurface(Handle());
        }
    }
    // Copies the parent's picture behind the control.
    void CopyParentPicture(fw::Dib* picture, fw::Dib* into) {
        CopyBackgroundFrom(Handle(), Parent(), picture, into);
    }

    S s_;

  private:
    fw::DibFiles pictures_;
};

// The class of a skinned control: what every one registers with, and its name.
constexpr ui::WindowDesc SkinClass(const char* className) {
    return {.className = className,
            .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW,
            .cursor = ui::IDC_ARROW,
            .windowExtraBytes = 4,
            .style = kSkinControlStyle};
}

void InvalidateAndUpdate(ui::Hwnd window);
// Unsigned words of an lParam (the drop-down list's mouse messages).
inline int UnsignedLow(ui::LParam l) {
    return ui::LoWord(uintptr_t(l));
}
inline int UnsignedHigh(ui::LParam l) {
    return ui::HiWord(uintptr_t(l));
}
// A child button's WM_DRAWITEM: the disabled look when the control is disabled, then
// DrawSkinButton over the work surface.
ui::LResult DrawChildButton(ui::Hwnd control, const ui::DrawItemStruct* item, bool enabled,
                            fw::Dib* work);
std::string ToSjis(const char* utf8);
// Makes a control of class T with its window name (UTF-8).
template <class T>
ui::Hwnd CreateSkinControl(const char* windowName, ui::Hwnd parent, int id, int x, int y, int width,
                           int height) {
    return T::Create(parent, id, x, y, width, height, ToSjis(windowName));
}

}  // namespace zv::shell::skin::detail
