#pragma once

// The class descriptors the panel windows share: CS_HREDRAW | CS_VREDRAW, 4 window bytes and the
// arrow cursor, with no background brush unless one is given (RegisterPanelClass's class).

#include <cstdint>

#include "platform/core/Sjis.h"
#include "platform/ui/WindowBase.h"

namespace zv::panels {

constexpr ui::ColorRef kPanelGray = ui::Rgb(128, 128, 128);
constexpr ui::ColorRef kLightGray = ui::Rgb(192, 192, 192);  // the stock light grey brush

constexpr ui::WindowDesc PanelDesc(const char* className, std::uint32_t style,
                                   bool mdiChild = false) {
    return ui::WindowDesc{.className = className,
                          .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW,
                          .cursor = ui::IDC_ARROW,
                          .windowExtraBytes = 4,
                          .style = style,
                          .mdiChild = mdiChild};
}

constexpr ui::WindowDesc WithBackground(ui::WindowDesc desc, ui::ColorRef background) {
    desc.hasBackground = true;
    desc.background = background;
    return desc;
}

// A panel window of class W at the default place and size with the caller's style: the menu
// id only for a non-popup style; the title is UTF-8 (CreatePanelWindow for the typed classes).
template <typename W, typename Ctx>
ui::Hwnd CreatePanel(Ctx& context, const char* utf8Title, ui::Hwnd parent, intptr_t menu,
                     std::uint32_t style) {
    const int id = (style & ui::WS_POPUP) ? 0 : int(menu);
    return W::CreateStyled(context, style, parent, id, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                           ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, core::Utf8ToSjis(utf8Title));
}
// The same for a class that needs no context.
template <typename W>
ui::Hwnd CreatePanel(const char* utf8Title, ui::Hwnd parent, intptr_t menu, std::uint32_t style) {
    const int id = (style & ui::WS_POPUP) ? 0 : int(menu);
    return W::CreateStyled(style, parent, id, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                           ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, core::Utf8ToSjis(utf8Title));
}

}  // namespace zv::panels
