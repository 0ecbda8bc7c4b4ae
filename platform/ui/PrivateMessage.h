#pragma once

// A private message declared once with what it carries. The declaration packs the values into
// the message's two parameters for every sender and unpacks them for the receiving window's
// handler, so no sender or receiver casts a parameter:
//
//   using BarMoved = ui::PrivateMessage<WM_SKIN_BAR_POS, int, int>;  // position, control id
//   using Discard = ui::PrivateMessage<WM_ORGANIZE_DISCARD, ui::Unused, const void*>;
//   using Refresh = ui::PrivateMessage<WM_TROOP_INFO_REFRESH>;
//
//   BarMoved::Send(parent, 70, kIdSlider);            // wParam 70, lParam kIdSlider
//   void On(BarMoved, int position, int control);     // the handler of a WindowBase or DialogBase
//
// The first type travels in wParam, the second in lParam; `Unused` leaves its slot 0 and out of
// the parameter lists. What may travel: integers, enumerations and bool (as their value),
// pointers (as the address), window handles and points (x in the low 16 bits, y in the high, as
// mouse messages carry them). Another type travels once it has a MessageParam specialisation.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/ui/Messages.h"
#include "platform/ui/Surface.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTypes.h"

namespace zv::ui {

// A parameter slot the message does not use (sent as 0).
struct Unused {};

// How a value of type T travels in a message parameter: Pack gives the parameter, Unpack the
// value back.
template <typename T, typename Enable = void>
struct MessageParam;

template <typename T>
struct MessageParam<T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>> {
    static constexpr intptr_t Pack(T v) { return static_cast<intptr_t>(v); }
    static constexpr T Unpack(intptr_t p) {
        if constexpr (std::is_same_v<T, bool>) {
            return p != 0;
        } else {
            return static_cast<T>(p);
        }
    }
};

template <typename T>
struct MessageParam<T*> {
    static intptr_t Pack(T* p) { return reinterpret_cast<intptr_t>(p); }
    static T* Unpack(intptr_t p) { return reinterpret_cast<T*>(p); }
};

template <>
struct MessageParam<Hwnd> {
    static constexpr intptr_t Pack(Hwnd h) { return HwndToParam(h); }
    static constexpr Hwnd Unpack(intptr_t p) { return HwndFromParam(p); }
};

template <>
struct MessageParam<Point> {
    static constexpr intptr_t Pack(Point p) { return MakeLParam(p.x, p.y); }
    static constexpr Point Unpack(intptr_t p) { return {GetXLParam(p), GetYLParam(p)}; }
};

namespace detail {

struct Packed {
    WParam w = 0;
    LParam l = 0;
};

template <typename T>
WParam ToWParam(const T& v) {
    return static_cast<WParam>(MessageParam<T>::Pack(v));
}
template <typename T>
LParam ToLParam(const T& v) {
    return MessageParam<T>::Pack(v);
}
template <typename T>
T FromWParam(WParam w) {
    return MessageParam<T>::Unpack(static_cast<intptr_t>(w));
}
template <typename T>
T FromLParam(LParam l) {
    return MessageParam<T>::Unpack(l);
}

// The two slots: Pack takes exactly the values the message carries, Apply hands them unpacked
// to a function.
template <typename W, typename L>
struct MessageSlots {
    static Packed Pack(W w, L l) { return {ToWParam(w), ToLParam(l)}; }
    template <typename F>
    static decltype(auto) Apply(F&& f, WParam w, LParam l) {
        return std::forward<F>(f)(FromWParam<W>(w), FromLParam<L>(l));
    }
};
template <>
struct MessageSlots<Unused, Unused> {
    static Packed Pack() { return {}; }
    template <typename F>
    static decltype(auto) Apply(F&& f, WParam, LParam) {
        return std::forward<F>(f)();
    }
};
template <typename W>
struct MessageSlots<W, Unused> {
    static Packed Pack(W w) { return {ToWParam(w), 0}; }
    template <typename F>
    static decltype(auto) Apply(F&& f, WParam w, LParam) {
        return std::forward<F>(f)(FromWParam<W>(w));
    }
};
template <typename L>
struct MessageSlots<Unused, L> {
    static Packed Pack(L l) { return {0, ToLParam(l)}; }
    template <typename F>
    static decltype(auto) Apply(F&& f, WParam, LParam l) {
        return std::forward<F>(f)(FromLParam<L>(l));
    }
};

}  // namespace detail

template <uint32_t Number, typename W = Unused, typename L = Unused>
struct PrivateMessage : detail::MessageSlots<W, L> {
    static constexpr uint32_t kNumber = Number;

    // The values go through Pack, whose parameters are the message's types: a wrong count or a
    // value that does not convert fails to compile.
    template <typename... Values>
    static LResult Send(Hwnd to, Values&&... values) {
        const detail::Packed p = detail::MessageSlots<W, L>::Pack(std::forward<Values>(values)...);
        return SendMessage(to, Number, p.w, p.l);
    }
    template <typename... Values>
    static bool Post(Hwnd to, Values&&... values) {
        const detail::Packed p = detail::MessageSlots<W, L>::Pack(std::forward<Values>(values)...);
        return PostMessage(to, Number, p.w, p.l);
    }
};

// The private messages a window class handles: `using Messages = ui::Handles<Refresh, Discard>;`
// in the class, with one `On(Message, values...)` per message.
template <typename... Ms>
struct Handles {};

}  // namespace zv::ui
