#pragma once

// The typed base of a dialog, the counterpart of WindowBase.h: runs or opens a dialog from a
// template handing it its context, and calls typed handlers.
//
//   class NameDialog final : public ui::DialogBase<NameDialog, CorpsFolder> {
//     public:
//       using DialogBase::DialogBase;              // NameDialog(Hwnd, CorpsFolder&)
//       using Messages = ui::Handles<Clear>;      // its private messages, one On(...) each
//       void On(Clear);
//     private:
//       bool OnInit() override;                   // Context() is the folder handed in
//       void OnCommand(int id, int code, ui::Hwnd control) override;
//   };
//   const intptr_t result = NameDialog::Run(folder, owner, kNameDialog);
//
// The object is made at WM_INITDIALOG, which carries the context (the dialog manager's own
// messages before it get the default answers), and deleted after WM_NCDESTROY. A dialog of the
// procedure made without its context (DialogBoxParam with another parameter) is destroyed at
// once: the modal run answers -1, the modeless one null. A handler answers "handled", except
// where it calls Default(), which leaves the message to the dialog manager; a handler that
// does not exist leaves it too. OnNotify's and the private messages' answers reach the sender
// (through DWLP_MSGRESULT). OnMessage gets every other message and answers as a dialog
// procedure does (non-zero: handled; a message's own answer through Answer).

#include <cstdint>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WindowBase.h"

namespace zv::ui {

template <typename T, typename Ctx>
class DialogBase : private detail::MessageFrames {
    friend class detail::MessageFrames;  // RouteInput calls the handlers

  public:
    DialogBase(Hwnd dialog, Ctx& context) : dialog_(dialog), context_(&context) {}
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;
    virtual ~DialogBase() = default;

    Hwnd Handle() const { return dialog_; }

    // Modal: the dialog's EndDialog result; -1 when it could not be made.
    static intptr_t Run(Ctx& context, Hwnd owner, int templateNumber) {
        detail::Creation creation{&kTag, &context};
        return DialogBoxParam(nullptr, templateNumber, owner, &Proc, ToParam(creation));
    }
    static intptr_t Run(Ctx& context, Hwnd owner, const DialogTemplate& t) {
        detail::Creation creation{&kTag, &context};
        return DialogBoxIndirectParam(nullptr, t, owner, &Proc, ToParam(creation));
    }
    // Modeless: the dialog, or null.
    static Hwnd Open(Ctx& context, Hwnd owner, int templateNumber) {
        detail::Creation creation{&kTag, &context};
        return CreateDialogParam(nullptr, templateNumber, owner, &Proc, ToParam(creation));
    }
    static Hwnd Open(Ctx& context, Hwnd owner, const DialogTemplate& t) {
        detail::Creation creation{&kTag, &context};
        return CreateDialogIndirectParam(nullptr, t, owner, &Proc, ToParam(creation));
    }

    // For a dialog that another component makes with its own WM_INITDIALOG parameter (a file
    // dialog's child pane gets the dialog's record) and whose procedure passes its messages on
    // to Proc: delivers WM_INITDIALOG with `context` in that parameter's place, which makes the
    // object.
    static intptr_t InitWith(Ctx& context, Hwnd dialog, WParam w) {
        detail::Creation creation{&kTag, &context};
        return Proc(dialog, WM_INITDIALOG, w, ToParam(creation));
    }

    // The object of `dialog` when it is a dialog of this class; null for any other window.
    static T* Of(Hwnd dialog) {
        if (!IsWindow(dialog) || GetClassName(dialog) != kDialogClass) return nullptr;
        if (GetWindowLongPtr(dialog, DWLP_DLGPROC) != reinterpret_cast<intptr_t>(&Proc))
            return nullptr;
        return reinterpret_cast<T*>(GetWindowLongPtr(dialog, DWLP_USER));
    }

    static intptr_t Proc(Hwnd dialog, uint32_t msg, WParam w, LParam l) {
        T* self = reinterpret_cast<T*>(GetWindowLongPtr(dialog, DWLP_USER));
        if (self == nullptr) {
            if (msg != WM_INITDIALOG) return 0;
            const auto* creation = reinterpret_cast<const detail::Creation*>(l);
            if (creation == nullptr || creation->tag != &kTag) {
                DestroyWindow(dialog);
                return 0;
            }
            self = new T(dialog, *static_cast<Ctx*>(creation->context));
            SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<intptr_t>(self));
        }
        if (msg != WM_NCDESTROY) return self->Dispatch(msg, w, l);
        SetWindowLongPtr(dialog, DWLP_USER, 0);
        if (self->Release()) delete self;
        return 0;
    }

  protected:
    // What the dialog works on, handed in when it was run or opened.
    Ctx& Context() const { return *context_; }

    // Leaves the message being handled to the dialog manager.
    void Default() {
        if (current_ != nullptr) current_->defaulted = true;
    }
    // A handled message whose own answer is `result`.
    intptr_t Answer(LResult result) {
        SetWindowLongPtr(dialog_, DWLP_MSGRESULT, static_cast<intptr_t>(result));
        return 1;
    }
    Hwnd Item(int id) const { return GetDlgItem(dialog_, id); }
    bool End(intptr_t result) { return EndDialog(dialog_, result); }

    // The handlers (the base calls them virtually, so a class may override them privately).
    // True from OnInit gives the first control the focus.
    virtual bool OnInit() { return true; }
    virtual void OnDestroy() {}
    virtual void OnCommand(int /*id*/, int /*code*/, Hwnd /*control*/) { Default(); }
    virtual void OnClose() { Default(); }
    virtual void OnTimer(uintptr_t /*id*/) { Default(); }
    virtual void OnLButtonDown(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnLButtonUp(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnMouseMove(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnRButtonDown(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual void OnRButtonUp(Point /*at*/, uint32_t /*keys*/) { Default(); }
    virtual LResult OnNotify(const NmHdr& /*hdr*/) {
        Default();
        return 0;
    }
    virtual intptr_t OnMessage(uint32_t /*msg*/, WParam /*w*/, LParam /*l*/) { return 0; }

  private:
    static constexpr char kTag = 0;

    static LParam ToParam(detail::Creation& creation) {
        return reinterpret_cast<LParam>(&creation);
    }

    intptr_t Dispatch(uint32_t msg, WParam w, LParam l) {
        return Framed<intptr_t>(
            msg, w, l, [&] { return Route(msg, w, l); }, [this] { delete static_cast<T*>(this); });
    }

    intptr_t Route(uint32_t msg, WParam w, LParam l) {
        DialogBase& self = *this;
        switch (msg) {
            case WM_INITDIALOG:
                return self.OnInit() ? 1 : 0;
            case WM_DESTROY:
                // The dialog manager still does its part.
                self.OnDestroy();
                return 0;
            case WM_CLOSE:
                self.OnClose();
                break;
            case WM_NOTIFY: {
                const auto* hdr = reinterpret_cast<const NmHdr*>(l);
                if (hdr == nullptr) return 0;
                const LResult answer = self.OnNotify(*hdr);
                return current_->defaulted ? 0 : Answer(answer);
            }
            default: {
                if (RouteInput(self, msg, w, l)) break;
                LResult answer = 0;
                if (detail::DeliverPrivate(static_cast<T&>(*this), msg, w, l, &answer))
                    return Answer(answer);
                return self.OnMessage(msg, w, l);
            }
        }
        return current_->defaulted ? 0 : 1;
    }

    Hwnd dialog_;
    Ctx* context_;
};

}  // namespace zv::ui
