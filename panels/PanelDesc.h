#pragma once

// What the panel window classes share: their class descriptor (CS_HREDRAW | CS_VREDRAW, 4 window
// bytes and the arrow cursor, with no background brush unless one is given), their creation with
// the caller's style, and the picture panels' base.

#include <cstdint>
#include <memory>

#include "framework/Dib.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/PanelCommon.h"
#include "panels/PanelWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/WindowBase.h"

namespace zv::panels {

constexpr ui::ColorRef kPanelGray = ui::Rgb(128, 128, 128);
constexpr ui::ColorRef kLightGray = ui::Rgb(192, 192, 192);  // the stock light grey brush

constexpr ui::WindowDesc PanelDesc(const char* className, std::uint32_t style) {
    return ui::WindowDesc{.className = className,
                          .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW,
                          .cursor = ui::IDC_ARROW,
                          .windowExtraBytes = 4,
                          .style = style};
}

constexpr ui::WindowDesc WithBackground(ui::WindowDesc desc, ui::ColorRef background) {
    desc.hasBackground = true;
    desc.background = background;
    return desc;
}

// A panel window of class W at the default place and size with the caller's style: the menu
// id only for a non-popup style; the title is UTF-8.
template <typename W, typename Ctx>
ui::Hwnd CreatePanel(Ctx& context, const char* utf8Title, ui::Hwnd parent, intptr_t menu,
                     std::uint32_t style) {
    const int id = (style & ui::WS_POPUP) ? 0 : int(menu);
    return W::Create(context, parent, id, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                     ui::CW_USEDEFAULT, core::Utf8ToSjis(utf8Title), style);
}
// The same for a class that needs no context.
template <typename W>
ui::Hwnd CreatePanel(const char* utf8Title, ui::Hwnd parent, intptr_t menu, std::uint32_t style) {
    const int id = (style & ui::WS_POPUP) ? 0 : int(menu);
    return W::Create(parent, id, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                     ui::CW_USEDEFAULT, core::Utf8ToSjis(utf8Title), style);
}

// A panel that paints from a picture of its own (picture_): WM_PAINT paints from it,
// WM_ERASEBKGND erases nothing, WM_CLOSE asks the frame with T::kCloseCommand (0: the default
// close) and WM_DESTROY drops it. A panel that handles other messages itself passes the rest on
// to PicturePanel::OnMessage.
template <typename T>
class PicturePanel : public ui::WindowBase<T, PanelWorld> {
    using Base = ui::WindowBase<T, PanelWorld>;

  public:
    using Base::Base;

  protected:
    void OnDestroy() override { picture_.reset(); }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        fw::PaintFromBitmap(canvas, dirty, picture_.get());
    }
    ui::LResult OnMessage(std::uint32_t msg, ui::WParam, ui::LParam) override {
        if (msg == ui::WM_ERASEBKGND) return 1;
        if (msg == ui::WM_CLOSE && T::kCloseCommand != 0) {
            SendCloseCommandToFrame(T::kCloseCommand);
            return 0;
        }
        return this->Default();
    }

    std::unique_ptr<fw::Dib> picture_;
};

}  // namespace zv::panels
