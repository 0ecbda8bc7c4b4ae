#pragma once

// What the set-up pages share inside the module and its tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/Dib.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/WindowTypes.h"
#include "setup/SetupContainer.h"
#include "setup/SetupWorld.h"

namespace zv::rules {
class TableDirectory;
}

namespace zv::setup {

// The pictures of the pages.
constexpr const char* kTitlePicture = "mainTl00.bmp";
constexpr const char* kPagePicture = "mainTl01.bmp";
constexpr const char* kCountryMarksPicture = "campMark.bmp";

// The name a network player goes by keeps at most this many bytes (an 18-byte field with its
// terminator, as the session's participant names).
constexpr std::size_t kUserNameBytes = 17;

const OpeningDemoRunner& CurrentOpeningDemoRunner();
const UserNameDialog& CurrentUserNameDialog();

// The live tables, null before the program installed its world.
rules::TableDirectory* LiveTables();
// GameSettingsRecord's single-play field.
void WriteSettingsSinglePlay(std::int32_t singlePlay);
// The text cut to at most maxBytes without splitting a double-byte character.
std::string CutSjisName(std::string_view text, std::size_t maxBytes);
// A page picture from the program directory; an empty (unloaded) Dib never comes back: a
// missing file gives a black 600 x 400 picture so that the page still shows its controls.
std::unique_ptr<fw::Dib> LoadPagePicture(const char* fileName);

// Every box of the set-up pages: OK or Yes/No, captioned with the game's title; the text is
// UTF-8. A hook installed by tests answers instead of a box (null: real boxes).
using SetupMessageBoxHook =
    std::function<int(ui::Hwnd owner, const std::string& utf8Text, std::uint32_t type)>;
void SetSetupMessageBoxHook(SetupMessageBoxHook hook);
int SetupMessageBox(ui::Hwnd owner, const char* utf8Text, std::uint32_t type);

// Before a map or saved game of the lists is chosen: whether it would load (its kind, size and
// records against the rule tables). When not, the box says which file and what in it cannot be
// played, and the result is false; nothing is loaded either way.
bool ConfirmLoadableFile(ui::Hwnd page, const std::string& folder, const std::string& name);

// WM_CTLCOLORSTATIC of a page for the labels that stand on its picture: white text, no
// background of its own, the black brush. False (nothing set) for other controls.
bool AnswerWhiteLabel(ui::WParam w, bool isLabel, ui::LResult* result);

// ---- Pages as objects ----

// What the module's routines reach of a page through its window: the page's font, its picture
// and whatever the page keeps.
class SetupPage {
  public:
    SetupPage() = default;
    SetupPage(const SetupPage&) = delete;
    SetupPage& operator=(const SetupPage&) = delete;
    virtual ~SetupPage() = default;

    fw::Dib* Background() const { return background_.get(); }
    // The four alliance masks (bit c: allied with country c) of a conditions page; null on the
    // other pages.
    virtual std::uint8_t* AllianceMasks() { return nullptr; }
    // Whether a conditions page may change "同盟変更" at all (a new game, single play or the
    // network host, a map that lets the player change the conditions); null on the other pages.
    virtual bool* AllianceChangeOpen() { return nullptr; }

  protected:
    // Whether the static control (or the button, when the page also colours buttons) stands on
    // the picture and so takes white text without a background of its own.
    virtual bool IsWhiteLabel(int /*id*/) const { return false; }
    // The page's 12-pixel bold font and its picture.
    void LoadBasics(const char* picture = kPagePicture);
    void PaintPicture(ui::Canvas& canvas, const ui::Rect& dirty) const;
    // What every page answers alike: no erasing under the picture, the owner-drawn list rows,
    // the labels on the picture. False for any other message.
    bool AnswerPageMessage(ui::Hwnd page, std::uint32_t msg, ui::WParam w, ui::LParam l,
                           ui::LResult* result) const;

    std::unique_ptr<ui::Font> font_;
    std::unique_ptr<fw::Dib> background_;
    // The page answers WM_CTLCOLORBTN as WM_CTLCOLORSTATIC (its check and radio boxes stand on
    // the picture too).
    bool whiteButtons_ = false;
};

// A page class D on the typed window base, handed the set-up it belongs to: it paints its
// picture and answers what SetupPage answers for every page; D writes the rest as handlers.
template <typename D>
class SetupPageWindow : public SetupPage, public ui::WindowBase<D, SetupWorld> {
    using Window = ui::WindowBase<D, SetupWorld>;

  public:
    SetupPageWindow(ui::Hwnd page, SetupWorld& world) : Window(page, world) {}
    using Window::Handle;

    // A page class: its name, the pages' class style, arrow cursor and window bytes; its pages
    // are hidden children of these styles.
    static constexpr ui::WindowDesc PageDesc(const char* className,
                                             std::uint32_t style = ui::WS_CHILD |
                                                                   ui::WS_CLIPSIBLINGS |
                                                                   ui::WS_CLIPCHILDREN) {
        return {.className = className,
                .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW,
                .cursor = ui::IDC_ARROW,
                .windowExtraBytes = 4,
                .style = style};
    }
    // A hidden page of the class over the container; null when it could not be made.
    static ui::Hwnd CreatePage(SetupWorld& world, ui::Hwnd container) {
        return Window::Create(world, container, 0, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                              ui::CW_USEDEFAULT, ui::CW_USEDEFAULT);
    }
    static SetupPageKind Kind() {
        return {D::kDesc.className, [] { return Window::Register(); }, &CreatePage,
                [](ui::Hwnd page) -> SetupPage* { return D::Of(page); }};
    }

  protected:
    ui::Hwnd Container() const { return ui::GetParent(Handle()); }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        PaintPicture(canvas, dirty);
    }
    ui::LResult OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam l) override {
        if (ui::LResult result = 0; AnswerPageMessage(Handle(), msg, w, l, &result)) return result;
        return this->Default();
    }
};

// The page classes of the container's slots 0-9 (SetupPageKind in SetupWorld.h).
const SetupPageKind& SetupPageKindOf(int slot);
SetupPageKind TitlePageKind();
SetupPageKind FilePageKind();
SetupPageKind CorpsPageKind();
SetupPageKind ConditionsPageKind();
SetupPageKind ConnectionPageKind();
SetupPageKind SessionsPageKind();
SetupPageKind ParticipantsPageKind();
SetupPageKind NetworkMapPageKind();
SetupPageKind RolePageKind();
SetupPageKind CountriesPageKind();

// The object of a set-up page window; null for any other window (or a page class some other
// procedure took over).
SetupPage* SetupPageOf(ui::Hwnd page);
template <typename T>
T* SetupPageOf(ui::Hwnd page) {
    return dynamic_cast<T*>(SetupPageOf(page));
}

// The procedure of the window's class: what a control or dialog a page took over passes on the
// messages it does not answer to (DefWindowProc when the class is unknown).
ui::LResult CallClassProcedure(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l);

// A page class the container makes by name into the network slots (replacing one of the same
// name); AddSetupPageClass adds a class registered with a procedure.
void AddSetupPageKind(SetupPageKind kind);

// The title page.
bool IsInQuitRectangle(int x, int y);
// The idle count of the open title page (0 when none is open).
int GetTitleIdleCounter();

}  // namespace zv::setup
