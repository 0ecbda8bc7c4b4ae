#pragma once

// The typed base of a window class: one place that registers the class from a small descriptor,
// makes windows handing each one its context, and calls typed handlers.
//
//   class TrashBox final : public ui::WindowBase<TrashBox, OrganizeWorld> {
//     public:
//       static constexpr ui::WindowDesc kDesc{.className = "TrashBoxWindow",
//                                             .cursor = ui::IDC_ARROW};
//       using Messages = ui::Handles<Refresh>;        // the private messages it takes
//       using WindowBase::WindowBase;                 // TrashBox(Hwnd, OrganizeWorld&)
//
//       bool OnCreate() override;                     // Context() is the world handed in
//       void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override;
//       void OnLButtonUp(ui::Point at, std::uint32_t keys) override;
//       void On(Refresh);                             // one per entry of Messages
//   };
//   TrashBox::Create(world, dialog, kIdTrashBox, 480, 350, 68, 80);
//
// Create registers the class (once) and hands the context through the creation parameters:
// WM_NCCREATE makes `new T(window, context)`, WM_NCDESTROY deletes it. A window of the class made
// any other way (CreateWindowEx by name, with no context) is refused at WM_NCCREATE. A handler a
// class does not write does what DefWindowProc does; inside one, Default() does that too. The
// base calls the handlers virtually, so a class may override them privately; its private
// messages' `On` handlers are public (the base calls them by name). For a message without a
// typed handler, override OnMessage. T's destructor only frees memory (windows still alive when
// the window manager goes get no messages); window work belongs in OnDestroy.
//
// A class that needs no context names `void`: WindowBase<T> and T(Hwnd).
//
// A handler whose message has an answer (a command a menu checks, say) gives it with Answer(v).
// A document window of an MDI client is made with CreateMdi, which hands the context through
// the MDI creation record; its class's Default() is then usually DefMDIChildProc's (override
// DefaultProc).

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/ui/Canvas.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PrivateMessage.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowObject.h"
#include "platform/ui/WindowTypes.h"
#include "platform/ui/controls/CommonControls.h"

namespace zv::ui {

// A window class as values: what RegisterClass takes (the class's name, style, cursor,
// background and window bytes) and the styles its windows are made with.
struct WindowDesc {
    const char* className = "";
    uint32_t classStyle = 0;
    int cursor = 0;  // a system cursor (IDC_ARROW ...); 0 keeps the cursor as it is
    bool hasBackground = false;
    ColorRef background = 0;
    int windowExtraBytes = 0;
    int menuId = 0;  // the class menu (a registered menu's number) of its top-level windows
    uint32_t style = WS_CHILD | WS_VISIBLE;
    uint32_t exStyle = 0;
};

// WM_NOTIFY's record as the notification's own type (which starts with the NmHdr).
template <typename Record>
const Record& NotifyRecord(const NmHdr& hdr) {
    return *reinterpret_cast<const Record*>(&hdr);
}

namespace detail {

// The message a handler is answering, for Default.
struct CurrentMessage {
    uint32_t msg = 0;
    WParam w = 0;
    LParam l = 0;
    bool defaulted = false;
    LResult defaultResult = 0;
    bool answered = false;
    LResult answer = 0;
};

// What a window's creation parameters point at: the class it was made for and the context.
struct Creation {
    const void* tag = nullptr;
    void* context = nullptr;
};

// What both bases keep around a message: the message a handler is answering (for Default), and
// how deep the object's own handlers run, so that an object whose window goes while one of them
// runs (DestroyWindow, a close that destroys) lives until that handler has returned.
class MessageFrames {
  protected:
    // Runs `route` as the handling of the message; `finish` (which deletes the object) runs after
    // it when the window has gone and no handler of the object runs any more.
    template <typename R, typename Route, typename Finish>
    R Framed(uint32_t msg, WParam w, LParam l, Route route, Finish finish) {
        CurrentMessage frame{msg, w, l};
        CurrentMessage* const outer = current_;
        current_ = &frame;
        ++depth_;
        const R result = route();
        --depth_;
        current_ = outer;
        if (released_ && depth_ == 0) finish();
        return result;
    }

    // The messages both bases hand to the same handlers, unpacked for `base`'s: the command, the
    // timer and the mouse buttons, and the double click and the keys where the base has handlers
    // for them (windows do, dialogs leave them to OnMessage). False for any other message.
    template <typename Base>
    static bool RouteInput(Base& base, uint32_t msg, WParam w, LParam l) {
        const Point at{GetXLParam(l), GetYLParam(l)};
        const auto keys = static_cast<uint32_t>(w);
        constexpr bool kKeys = requires {
            base.OnKeyDown(keys, keys);
        };
        constexpr bool kDoubleClick = requires {
            base.OnLButtonDblClk(at, keys);
        };
        switch (msg) {
            case WM_COMMAND:
                base.OnCommand(LoWord(w), HiWord(w), HwndFromParam(l));
                return true;
            case WM_TIMER:
                base.OnTimer(static_cast<uintptr_t>(w));
                return true;
            case WM_MOUSEMOVE:
                base.OnMouseMove(at, keys);
                return true;
            case WM_LBUTTONDOWN:
                base.OnLButtonDown(at, keys);
                return true;
            case WM_LBUTTONUP:
                base.OnLButtonUp(at, keys);
                return true;
            case WM_RBUTTONDOWN:
                base.OnRButtonDown(at, keys);
                return true;
            case WM_RBUTTONUP:
                base.OnRButtonUp(at, keys);
                return true;
            case WM_LBUTTONDBLCLK:
                if constexpr (kDoubleClick) {
                    base.OnLButtonDblClk(at, keys);
                    return true;
                }
                return false;
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_CHAR:
                if constexpr (kKeys) {
                    const auto flags = static_cast<uint32_t>(l);
                    if (msg == WM_KEYDOWN) base.OnKeyDown(keys, flags);
                    if (msg == WM_KEYUP) base.OnKeyUp(keys, flags);
                    if (msg == WM_CHAR) base.OnChar(keys, flags);
                    return true;
                }
                return false;
            default:
                return false;
        }
    }
    // After the window's last message: true when the object may go at once.
    bool Release() {
        released_ = true;
        return depth_ == 0;
    }

    CurrentMessage* current_ = nullptr;

  private:
    int depth_ = 0;
    bool released_ = false;
};

template <typename T>
concept HasMessages = requires {
    typename T::Messages;
};

// Calls T's On(M, values...) for the private message `msg`, when T lists it; true if it did.
template <typename T, typename... Ms>
bool DeliverPrivate(T& self, Handles<Ms...>, uint32_t msg, WParam w, LParam l, LResult* result) {
    auto deliver = [&](auto message) {
        using M = decltype(message);
        *result = M::Apply(
            [&](auto&&... values) -> LResult {
                if constexpr (std::is_void_v<decltype(self.On(M{}, values...))>) {
                    self.On(M{}, values...);
                    return 0;
                } else {
                    return static_cast<LResult>(self.On(M{}, values...));
                }
            },
            w, l);
        return true;
    };
    return ((msg == Ms::kNumber && deliver(Ms{})) || ...);
}

template <typename T>
bool DeliverPrivate(T& self, uint32_t msg, WParam w, LParam l, LResult* result) {
    if constexpr (HasMessages<T>) {
        return DeliverPrivate(self, typename T::Messages{}, msg, w, l, result);
    } else {
        return false;
    }
}

template <typename Ctx>
using ContextRef = std::conditional_t<std::is_void_v<Ctx>, int, Ctx>&;

}  // namespace detail

template <typename T, typename Ctx = void>
class WindowBase : private detail::MessageFrames {
    friend class detail::MessageFrames;  // RouteInput calls the handlers

  public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;
    virtual ~WindowBase() = default;

    Hwnd Handle() const { return window_; }

    // Registers the class of T::kDesc; true when it is registered (also from before).
    static bool Register() {
        WindowClass existing;
        if (GetClassInfo(T::kDesc.className, &existing)) return true;
        WindowClass wc;
        wc.name = T::kDesc.className;
        wc.style = T::kDesc.classStyle;
        wc.proc = &Proc;
        wc.windowExtraBytes = T::kDesc.windowExtraBytes;
        if (T::kDesc.cursor != 0) wc.cursor = LoadCursor(nullptr, T::kDesc.cursor);
        wc.hasBackground = T::kDesc.hasBackground;
        wc.background = T::kDesc.background;
        wc.menuId = T::kDesc.menuId;
        return RegisterClass(wc);
    }

    // A window of the class with T::kDesc's styles (registering the class first); null when it
    // could not be made.
    // `style` replaces T::kDesc's for a class whose windows are made in more than one way.
    static Hwnd Create(detail::ContextRef<Ctx> context, Hwnd parent, int id, int x, int y,
                       int width, int height, const std::string& title = "",
                       uint32_t style = T::kDesc.style) requires(!std::is_void_v<Ctx>) {
        return Make(&context, parent, id, x, y, width, height, title, style);
    }
    static Hwnd Create(Hwnd parent, int id, int x, int y, int width, int height,
                       const std::string& title = "",
                       uint32_t style = T::kDesc.style) requires(std::is_void_v<Ctx>) {
        return Make(nullptr, parent, id, x, y, width, height, title, style);
    }
    // A document window of the MDI client `client` (CreateMDIWindow with T::kDesc's style
    // unless `style` is given); null when it could not be made.
    static Hwnd CreateMdi(detail::ContextRef<Ctx> context, Hwnd client, const char* title,
                          int x = MdiCreateStruct::CW_USEDEFAULT_MDI,
                          int y = MdiCreateStruct::CW_USEDEFAULT_MDI,
                          int width = MdiCreateStruct::CW_USEDEFAULT_MDI,
                          int height = MdiCreateStruct::CW_USEDEFAULT_MDI,
                          uint32_t style = T::kDesc.style) requires(!std::is_void_v<Ctx>) {
        if (!Register()) return {};
        detail::Creation creation{&kTag, &context};
        return CreateMDIWindow(T::kDesc.className, title, style, x, y, width, height, client,
                               nullptr, reinterpret_cast<LParam>(&creation));
    }

    // The object of `window` when it is a window of this class; null for any other window.
    static T* Of(Hwnd window) { return WindowObjectOf<T>(window, T::kDesc.className); }

    static LResult Proc(Hwnd window, uint32_t msg, WParam w, LParam l) {
        T* self = WindowObjectOf<T>(window);
        if (self == nullptr) {
            if (msg != WM_NCCREATE) return DefWindowProc(window, msg, w, l);
            const auto* cs = reinterpret_cast<const CreateStruct*>(l);
            const detail::Creation* creation = nullptr;
            if (cs != nullptr && (cs->exStyle & WS_EX_MDICHILD) && cs->createParams != nullptr) {
                // An MDI document: the creation record rides in the MDI record's lParam.
                creation = reinterpret_cast<const detail::Creation*>(
                    static_cast<const MdiCreateStruct*>(cs->createParams)->lParam);
            } else if (cs != nullptr) {
                creation = static_cast<const detail::Creation*>(cs->createParams);
            }
            // Made without its context (by class name): refused.
            if (creation == nullptr || creation->tag != &kTag) return 0;
            if constexpr (std::is_void_v<Ctx>) {
                self = new T(window);
            } else {
                self = new T(window, *static_cast<Ctx*>(creation->context));
            }
            SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(self));
        }
        if (msg != WM_NCDESTROY) return self->Dispatch(msg, w, l);
        SetWindowLongPtr(window, GWLP_USERDATA, 0);
        // The window's last message: Dispatch deletes the object once no handler of it runs
        // (after this message's own, or after the outer handler that destroyed the window), so
        // nothing here touches it afterwards.
        self->Release();
        return self->Dispatch(msg, w, l);
    }

    // Public, so that the class's `using WindowBase::WindowBase;` gives the base a constructor
    // it can call.
    explicit WindowBase(Hwnd window) requires(std::is_void_v<Ctx>) : window_(window) {}
    WindowBase(Hwnd window, detail::ContextRef<Ctx> context) requires(!std::is_void_v<Ctx>)
        : window_(window), context_(&context) {}

  protected:
    // What the window works on, handed in at its creation.
    detail::ContextRef<Ctx> Context() const requires(!std::is_void_v<Ctx>) { return *context_; }

    // What DefWindowProc does with the message being handled; its answer, which the window
    // then gives (for the handlers that answer nothing themselves).
    LResult Default() {
        if (current_ == nullptr) return 0;
        current_->defaulted = true;
        current_->defaultResult = DefaultProc(current_->msg, current_->w, current_->l);
        return current_->defaultResult;
    }
    // The message's answer, for a handler that answers nothing itself (it wins over Default's).
    void Answer(LResult result) {
        if (current_ == nullptr) return;
        current_->answered = true;
        current_->answer = result;
    }
    // What Default runs: DefWindowProc; an MDI document's class runs DefMDIChildProc.
    virtual LResult DefaultProc(uint32_t msg, WParam w, LParam l) {
        return DefWindowProc(window_, msg, w, l);
    }

    // The handlers (a class may override them privately: the base calls them virtually). A
    // false OnCreate fails the creation.
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}
    // Between BeginPaint and EndPaint; `dirty` in client coordinates.
    virtual void OnPaint(Canvas& /*canvas*/, const Rect& /*dirty*/) {}
    virtual void OnCommand(int /*id*/, int /*code*/, Hwnd /*control*/) { Default(); }
    virtual void OnTimer(uintptr_t /*id*/) { Default(); }
    virtual void OnSize(uint32_t /*type*/, Size /*client*/) { Default(); }
    virtual void OnMouseMove(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnLButtonDown(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnLButtonUp(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnLButtonDblClk(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnRButtonDown(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnRButtonUp(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnKeyDown(uint32_t /*key*/, uint32_t /*flags*/) { Default(); }
    virtual void OnKeyUp(uint32_t /*key*/, uint32_t /*flags*/) { Default(); }
    virtual void OnChar(uint32_t /*code*/, uint32_t /*flags*/) { Default(); }
    virtual LResult OnNotify(const NmHdr& /*hdr*/) { return Default(); }
    // Every other message.
    virtual LResult OnMessage(uint32_t /*msg*/, WParam /*w*/, LParam /*l*/) { return Default(); }

  private:
    static constexpr char kTag = 0;  // its address tells this class's creation record

    static Hwnd Make(void* context, Hwnd parent, int id, int x, int y, int width, int height,
                     const std::string& title, uint32_t style) {
        if (!Register()) return {};
        detail::Creation creation{&kTag, context};
        return CreateWindowEx(T::kDesc.exStyle, T::kDesc.className, title, style, x, y, width,
                              height, parent, id, nullptr, &creation);
    }

    LResult Dispatch(uint32_t msg, WParam w, LParam l) {
        return Framed<LResult>(
            msg, w, l, [&] { return Route(msg, w, l); }, [this] { delete static_cast<T*>(this); });
    }

    LResult Route(uint32_t msg, WParam w, LParam l) {
        WindowBase& self = *this;
        switch (msg) {
            case WM_CREATE:
                return self.OnCreate() ? 0 : -1;
            case WM_DESTROY:
                self.OnDestroy();
                return 0;
            case WM_PAINT: {
                PaintStruct ps;
                if (Canvas* canvas = BeginPaint(window_, &ps)) self.OnPaint(*canvas, ps.rcPaint);
                EndPaint(window_, &ps);
                return 0;
            }
            case WM_SIZE:
                self.OnSize(static_cast<uint32_t>(w), Size{LoWord(static_cast<uintptr_t>(l)),
                                                           HiWord(static_cast<uintptr_t>(l))});
                break;
            case WM_NOTIFY: {
                const auto* hdr = reinterpret_cast<const NmHdr*>(l);
                return hdr != nullptr ? self.OnNotify(*hdr) : Default();
            }
            default: {
                if (RouteInput(self, msg, w, l)) break;
                LResult result = 0;
                if (detail::DeliverPrivate(static_cast<T&>(*this), msg, w, l, &result))
                    return result;
                return self.OnMessage(msg, w, l);
            }
        }
        // The handlers that answer nothing: their Answer, else what Default answered, if it ran.
        if (current_->answered) return current_->answer;
        return current_->defaulted ? current_->defaultResult : 0;
    }

    Hwnd window_;
    std::conditional_t<std::is_void_v<Ctx>, int*, Ctx*> context_ = nullptr;
};

}  // namespace zv::ui
