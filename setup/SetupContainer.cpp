/*
 * Keeps one popup container window over the frame, with a table of set-up pages by slot; it
 * switches between the pages and, when the chain runs out, either hands the prepared game to the
 * frame or ends the program. MainMenuContainer owns the PageTable. Every free function reaches
 * that table through the container handle recorded in the current SetupWorld's choices, via
 * PagesOf. Creating the container makes only the title page. The single-play and network pages are
 * made later, and going back to the title destroys every slot above it. Page kinds come from a
 * fixed slot table and from hook entries found by class name. The file also keeps the choices the
 * pages share and the small control helpers they use.
 */
#include "setup/SetupContainer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/ControlCreators.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/ListViewRows.h"
#include "framework/gui/WindowUtilities.h"
#include "mapview/MapWorld.h"
#include "mapview/OpeningDemo.h"
#include "netplay/SessionManager.h"
#include "panels/PanelCommon.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/GameContext.h"
#include "rules/context/TableDirectory.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/MapRecords.h"
#include "setup/Conditions.h"
#include "setup/NetworkPages.h"
#include "setup/SetupInternal.h"
#include "setup/SetupWorld.h"
#include "setup/SinglePlayPages.h"
#include "shell/MessageTypes.h"
#include "shell/WindowRegistry.h"
#include "shell/game/FrameMenus.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/TitleWindow.h"
#include "shell/game/WindowClasses.h"
#include "simulation/Simulation.h"

namespace zv::setup {

namespace {

// The set-up choices of whichever SetupWorld is current; every getter and setter below reads and
// writes them through this.
SetupChoices& State() {
    return CurrentSetupWorld().choices;
}
SetupHooks& TheHooks() {
    return CurrentSetupWorld().hooks;
}

// A container's pages by slot and the page it shows (kNoPage: none).
struct PageTable {
    // Indexed by slot 0 to kSetupPageCount - 1; a null handle means the slot holds no page.
    std::array<ui::Hwnd, kSetupPageCount> pages{};
    // Stays kNoPage until the first ShowSetupPage.
    std::uint8_t current = kNoPage;

    // Any slot outside 0 to 9 gives a null handle, so callers may pass kNoPage (255) as "none"
    // without checking it first.
    ui::Hwnd Page(int slot) const {
        return slot >= 0 && slot < kSetupPageCount ? pages[static_cast<std::size_t>(slot)] : ui::Hwnd{};
    }
};

// The page table of a container; null for any other window.
PageTable* PagesOf(ui::Hwnd container);

// Blanks the first 259 of the 260 bytes and terminates at the last, so a blank first character
// reads as "nothing chosen".
void ForgetChoice(ChosenSetupFile& file) {
    std::memset(file.name, ' ', sizeof file.name - 1);
    file.name[sizeof file.name - 1] = '\0';
}

// Does nothing when there is no game world or the world has no simulation.
void ResetBusy() {
    shell::GameWorld* world = shell::CurrentGameWorld();
    if (world && world->simulation) world->simulation->ResetBusyState();
}

// A hidden page of a class registered by name (AddSetupPageClass), with the pages' styles.
ui::Hwnd CreateNamedPage(ui::Hwnd container, const std::string& className) {
    constexpr std::uint32_t style = ui::WS_CHILD | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN;
    return ui::CreateWindowEx(0, className, "", style, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT,
                              ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, container, 0, nullptr, nullptr);
}

// Puts a new page into its slot; false when it could not be made.
bool PutPage(ui::Hwnd container, int slot, ui::Hwnd page) {
    // When the window is not a container the page is not recorded, but the result still says
    // whether the page was made.
    if (PageTable* table = PagesOf(container)) table->pages[static_cast<std::size_t>(slot)] = page;
    return static_cast<bool>(page);
}

// Destroys slots from the last one down to `first`; with first 1 the title page survives.
void DestroyPages(ui::Hwnd container, int first) {
    PageTable* table = PagesOf(container);
    if (!table) return;
    for (int i = kSetupPageCount - 1; i >= first; --i) {
        // A page's going may end the container's own (the program closing meanwhile).
        table = PagesOf(container);
        if (!table) return;
        // The slot is emptied before the window goes, so anything that reads the table during the
        // destruction finds no dead handle.
        const ui::Hwnd page = std::exchange(table->pages[static_cast<std::size_t>(i)], ui::Hwnd{});
        if (page) ui::DestroyWindow(page);
    }
}

// The set-up is done: every set-up window goes and the frame starts the prepared game.
void FinishSetup(ui::Hwnd container) {
    // The owner is read before the container is destroyed, because it cannot be read from the
    // container afterwards.
    const ui::Hwnd frame = ui::GetWindow(container, ui::GW_OWNER);
    ui::ShowWindow(container, ui::SW_HIDE);
    DestroyPages(container, 0);
    ui::DestroyWindow(container);
    if (net::SessionManager* session = fw::GetSessionManager()) session->ClearReadyFlags();
    // Posted rather than sent, so the frame handles the start after this handler and the
    // destruction above have returned; the flag is true when the start-from-save value is nonzero.
    msg::StartGame::Post(frame, GetStartFromSave() != 0);
}

// The player quits from the title: the pages, the container and then the frame go.
void QuitProgram(ui::Hwnd container) {
    const ui::Hwnd frame = ui::GetWindow(container, ui::GW_OWNER);
    DestroyPages(container, 0);
    ui::DestroyWindow(container);
    if (frame) ui::DestroyWindow(frame);
}

// Only the title page itself gives way to the map editor: a set-up road holds a session or a
// half-prepared game on its pages.
bool MayLeaveForEditor() {
    // False when no container is recorded; the title must also be the current page and visible.
    const PageTable* table = PagesOf(State().container);
    if (!table) return false;
    const ui::Hwnd title = table->Page(kPageTitle);
    return table->current == kPageTitle && title && ui::IsWindowVisible(title);
}

// The map editor has taken the frame: the title's music stops and every set-up window goes.
// What the title's recorded battle left in the news window and the message panel is news of no
// map the editor holds.
void LeaveForEditor(ui::Hwnd container) {
    shell::PlayMusicFile(nullptr);
    msg::NewsClear::Send(shell::GetWindowOfKind(shell::WindowKind::NewsWnd));
    msg::PanelMessage::Send(shell::GetWindowOfKind(shell::WindowKind::PanelManeger), "");
    DestroyPages(container, 0);
    ui::DestroyWindow(container);
}

// Without a lobby, shows the title with nothing to hide. With a lobby, it jumps straight to the
// participant list: settings switch to network play, the network pages are made and filled, and
// the title is not sent a hide, since kNoPage is the old page.
void OnTitleStart(ui::Hwnd container, bool lobby, ui::LParam block) {
    if (!lobby) {
        ShowSetupPage(container, kPageTitle, kNoPage);
        ResetBusy();
        return;
    }
    const PageTable* table = PagesOf(container);
    const ui::Hwnd title = table ? table->Page(kPageTitle) : ui::Hwnd{};
    // Does nothing when the title page is missing or has no parent.
    if (!title || !ui::GetParent(title)) return;
    ResetBusy();
    if (rules::TableDirectory* tables = LiveTables()) {
        rules::GameSettingsCursor settings(*tables);
        settings.SetDeployment(1);
        settings.SetSinglePlay(0);
    }
    // If creation stops partway, slot 6 may be null; the filler is then skipped and the page
    // switch is still sent.
    CreateMultiPlayPages(container);
    const ui::Hwnd participants = GetSetupPage(kPageNetParticipants);
    if (TheHooks().lobbyFiller && participants) TheHooks().lobbyFiller(participants, block);
    msg::SetupNextPage::Send(container, kPageNetParticipants, kNoPage);
}

// The container of the pages: it holds their table.
class MainMenuContainer final : public ui::WindowBase<MainMenuContainer, SetupWorld> {
  public:
    // CreateMainMenuWindow uses this style and may strip WS_VISIBLE from it.
    static constexpr ui::WindowDesc kDesc{
        .className = kMainMenuClass,
        .classStyle = ui::CS_HREDRAW | ui::CS_VREDRAW,
        .hasBackground = true,
        .background = ui::Rgb(0, 0, 0),
        .windowExtraBytes = 4,
        .style = ui::WS_POPUP | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN};
    using Messages = ui::Handles<msg::TitleStart, msg::SetupNextPage, msg::SetupPrevPage>;
    using WindowBase::WindowBase;

    PageTable& Pages() { return pages_; }

    void On(msg::TitleStart, bool lobby, ui::LParam block) { OnTitleStart(Handle(), lobby, block); }
    // A target of kNoPage means the set-up is done: ShowSetupPage then only hides the old page,
    // and the game is started.
    void On(msg::SetupNextPage, std::uint8_t target, std::uint8_t old) {
        ShowSetupPage(Handle(), target, old);
        if (target == kNoPage) FinishSetup(Handle());
    }
    // Going back to the title destroys slots 1 to 9, so either road starts afresh with new pages;
    // a target of kNoPage quits the program.
    void On(msg::SetupPrevPage, std::uint8_t target, std::uint8_t old) {
        ShowSetupPage(Handle(), target, old);
        if (target == kPageTitle) DestroyPages(Handle(), 1);
        if (target == kNoPage) QuitProgram(Handle());
    }

  private:
    // The container is recorded before the title page is made and cleared again if that page
    // fails, so a failed creation leaves no handle behind.
    bool OnCreate() override {
        SetupChoices& s = Context().choices;
        if (rules::TableDirectory* tables = LiveTables()) {
            rules::GameContext ctx(*tables, mapview::MapContextEnv());
            ctx.ResetAllGameTables();
        }
        s.container = Handle();
        if (!PutPage(Handle(), kPageTitle,
                     SetupPageKindOf(kPageTitle).create(Context(), Handle()))) {
            s.container = {};
            return false;
        }
        // Both chosen files are forgotten, single play is written to the settings, no saved game
        // is chosen and selectedCorps -1 means no corps entry.
        s.chosen[0].fromSave = 0;
        s.chosen[1].fromSave = 0;
        s.mainMenuOpen = 1;
        ForgetChoice(s.chosen[0]);
        ForgetChoice(s.chosen[1]);
        shell::ResetGameState();
        WriteSettingsSinglePlay(1);
        s.savedGameChosen = 0;
        s.selectedCorps = -1;
        // Raises the container to the top of the z-order without moving or resizing it.
        ui::SetWindowPos(Handle(), ui::HWND_TOP, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
        return true;
    }
    // The frame may grow after the title opened (it is maximised last): the page keeps its place
    // in the middle.
    void OnSize(std::uint32_t, ui::Size) override {
        // With no current page (kNoPage) there is nothing to centre.
        if (const ui::Hwnd page = pages_.Page(pages_.current)) {
            fw::CenterWindowInParent(Handle(), page, kSetupPageWidth, kSetupPageHeight, ui::SWP_NOZORDER);
        }
        Default();
    }
    ui::LResult OnMessage(std::uint32_t msg, ui::WParam w, ui::LParam) override {
        // Only WM_ENABLE is handled here; every other message gets the default handling.
        if (msg != ui::WM_ENABLE) return Default();
        // A modal dialog over the title (the corps editor, the name dialog, a box) holds the
        // frame as well: its menu bar above the title waits until the dialog is gone.
        if (const ui::Hwnd frame = ui::GetWindow(Handle(), ui::GW_OWNER))
            ui::EnableWindow(frame, w != 0);
        return 0;
    }
    void OnDestroy() override {
        SetupChoices& s = Context().choices;
        s.mainMenuOpen = 0;
        // Pages are children and go with the container; their table goes with this object.
        pages_ = PageTable{};
        // The handle is cleared only if it is still this container, so a newer container recorded
        // meanwhile stays recorded.
        if (s.container == Handle()) s.container = {};
    }

    PageTable pages_;
};

// A null handle short-circuits; for any window that is not a container the result is null.
PageTable* PagesOf(ui::Hwnd container) {
    MainMenuContainer* c = container ? MainMenuContainer::Of(container) : nullptr;
    return c ? &c->Pages() : nullptr;
}

bool RegisterPageClass(const std::string& name, ui::WndProc proc) {
    return panels::RegisterPanelClass(name.c_str(), proc, false);
}

}  // namespace

// Null when there is no current game world.
rules::TableDirectory* LiveTables() {
    shell::GameWorld* world = shell::CurrentGameWorld();
    return world ? world->tables : nullptr;
}

// Does nothing without live tables.
void WriteSettingsSinglePlay(std::int32_t singlePlay) {
    if (rules::TableDirectory* tables = LiveTables()) {
        rules::GameSettingsCursor(*tables).SetSinglePlay(singlePlay);
    }
}

// Example: "Tokyo   " with maxBytes 3 has no terminator, loses its blanks to "Tokyo", then keeps
// the length SjisCutLength allows within 3 bytes.
std::string CutSjisName(std::string_view text, std::size_t maxBytes) {
    // Stored names are terminated or blank-filled: the name ends at the terminator and loses
    // its trailing blanks.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text.substr(0, core::SjisCutLength(text, maxBytes)));
}

// A file without bits is replaced by a blank 600 x 400 picture, so a page always has a picture of
// page size.
std::unique_ptr<fw::Dib> LoadPagePicture(const char* fileName) {
    auto picture = std::make_unique<fw::Dib>(fileName);
    if (!picture->HasBits()) picture = fw::Dib::CreateBlank(kSetupPageWidth, kSetupPageHeight, nullptr);
    return picture;
}

// True means the message is handled and *result is set; false leaves it to the caller's default
// handling.
bool SetupPage::AnswerPageMessage(ui::Hwnd page, std::uint32_t msg, ui::WParam w, ui::LParam l,
                                  ui::LResult* result) const {
    switch (msg) {
        // Answering 1 skips erasing; the page paints its picture over the whole area instead.
        case ui::WM_ERASEBKGND:
            *result = 1;
            return true;
        case ui::WM_DRAWITEM:
            fw::DrawOwnerDrawItem(page, static_cast<int>(w),
                                  reinterpret_cast<const fw::DrawItemStruct*>(l), 10);
            *result = 1;
            return true;
        case ui::WM_CTLCOLORBTN:
            // Buttons get the white-label colours only on pages that ask for them; otherwise they
            // fall to the caller.
            if (!whiteButtons_) return false;
            [[fallthrough]];
        case ui::WM_CTLCOLORSTATIC:
            return AnswerWhiteLabel(w, IsWhiteLabel(ui::GetDlgCtrlID(ui::HwndFromParam(l))),
                                    result);
        default:
            return false;
    }
}

// Copies the dirty rectangle from the page's background picture.
void SetupPage::PaintPicture(ui::Canvas& canvas, const ui::Rect& dirty) const {
    fw::PaintFromBitmap(canvas, dirty, background_.get());
}

// Each call replaces both the font and the background picture.
void SetupPage::LoadBasics(const char* picture) {
    font_ = std::make_unique<ui::Font>(fw::CreateJapaneseFont(12, 1, 1));
    background_ = LoadPagePicture(picture);
}

// Calls the procedure registered for the window's class name, which reaches the class procedure
// even from a replaced procedure; falls back to DefWindowProc when the class is unknown or has no
// procedure.
ui::LResult CallClassProcedure(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    ui::WindowClass wc;
    if (ui::GetClassInfo(ui::GetClassName(h), &wc) && wc.proc) return ui::CallWindowProc(wc.proc, h, msg, w, l);
    return ui::DefWindowProc(h, msg, w, l);
}

// Non-labels return false and keep their default colours. Labels get white text on a transparent
// background, and the brush is static so its address stays valid after the return.
bool AnswerWhiteLabel(ui::WParam w, bool isLabel, ui::LResult* result) {
    static const ui::Brush kBlack = ui::Brush::SolidColor(ui::Rgb(0, 0, 0));
    if (!isLabel) return false;
    if (auto* dc = reinterpret_cast<ui::Canvas*>(w)) {
        dc->SetTextColor(ui::Rgb(255, 255, 255));
        dc->SetBkMode(ui::TRANSPARENT);
    }
    *result = reinterpret_cast<ui::LResult>(&kBlack);
    return true;
}

void SetSetupMessageBoxHook(SetupMessageBoxHook hook) {
    CurrentSetupWorld().messageBox = std::move(hook);
}

// An installed hook replaces the box entirely; otherwise the text is converted to Shift-JIS and
// captioned with the frame's title.
int SetupMessageBox(ui::Hwnd owner, const char* utf8Text, std::uint32_t type) {
    if (const auto& hook = CurrentSetupWorld().messageBox) return hook(owner, utf8Text, type);
    return ui::MessageBox(owner, core::Utf8ToSjis(utf8Text), shell::GetFrameTitle(), type);
}

const SetupPageKind& SetupPageKindOf(int slot) {
    static const std::array<SetupPageKind, kSetupPageCount> kKinds = {
        TitlePageKind(),      FilePageKind(),     CorpsPageKind(),        ConditionsPageKind(),
        ConnectionPageKind(), SessionsPageKind(), ParticipantsPageKind(), NetworkMapPageKind(),
        RolePageKind(),       CountriesPageKind()};
    // The kinds follow slots 0 to 9; the slot is clamped, so 255 gives slot 9's kind and -1 gives
    // the title's kind.
    return kKinds[static_cast<std::size_t>(std::clamp(slot, 0, kSetupPageCount - 1))];
}

// Asks each kind in slot order and returns the first page object found.
SetupPage* SetupPageOf(ui::Hwnd page) {
    if (!page) return nullptr;
    for (int slot = 0; slot < kSetupPageCount; ++slot) {
        if (SetupPage* object = SetupPageKindOf(slot).pageOf(page)) return object;
    }
    return nullptr;
}

// Registers the container and the kinds of slots 0 to 3, then each hook-added kind; the network
// kinds in the slot table are not registered by this function.
int RegisterSetupWindowClasses() {
    if (!MainMenuContainer::Register()) return 0;
    for (int slot = kPageTitle; slot <= kPageSingleConditions; ++slot) {
        if (!SetupPageKindOf(slot).registerClass()) return 0;
    }
    for (const SetupPageKind& kind : TheHooks().extraPages) {
        if (!kind.registerClass()) return 0;
    }
    return 1;
}

ui::Hwnd CreateMainMenuWindow(ui::Hwnd parent, bool shown) {
    // Over the frame's client area: the frame's menu bar stays in reach above the title.
    const ui::Rect r = shell::TitleWindowRect(parent);
    // With shown false only the WS_VISIBLE bit is cleared; the rest of the style is kept.
    const std::uint32_t style = MainMenuContainer::kDesc.style & (shown ? ~0u : ~ui::WS_VISIBLE);
    return MainMenuContainer::Create(CurrentSetupWorld(), parent, 0, r.left, r.top, r.Width(),
                                     r.Height(), shell::GetFrameTitle(), style);
}

int IsMainMenuOpen() { return State().mainMenuOpen; }

ui::Hwnd GetMainMenuWindow() { return State().container; }

// The current index is set before any page is touched. The old page gets SetupPageShow false, then
// the new page is centred and gets true; for example old 0 and new 1 hides the title and shows the
// file page.
void ShowSetupPage(ui::Hwnd container, std::uint8_t newIndex, std::uint8_t oldIndex) {
    PageTable* table = PagesOf(container);
    if (table) table->current = newIndex;
    // Entering the connection page closes the session and reopens its transport even when there is
    // no page table, and then tells the frame.
    if (newIndex == kPageNetConnection) {
        if (net::SessionManager* session = fw::GetSessionManager()) {
            session->Close();
            session->OpenTransport();
            const ui::Hwnd frame = ui::GetWindow(container, ui::GW_OWNER);
            if (frame) msg::SetNetworkTarget::Send(frame);
        }
    }
    if (!table) return;
    if (const ui::Hwnd old = table->Page(oldIndex)) msg::SetupPageShow::Send(old, false);
    // Hiding the old page may have ended the set-up (the program closing meanwhile).
    table = PagesOf(container);
    if (const ui::Hwnd page = table ? table->Page(newIndex) : ui::Hwnd{}) {
        fw::CenterWindowInParent(container, page, kSetupPageWidth, kSetupPageHeight, ui::SWP_NOZORDER);
        msg::SetupPageShow::Send(page, true);
    }
}

// Looks in the recorded container, not in a container passed by the caller.
ui::Hwnd GetSetupPage(int index) {
    const PageTable* table = PagesOf(State().container);
    return table ? table->Page(index) : ui::Hwnd{};
}

std::uint8_t GetCurrentSetupPage() {
    const PageTable* table = PagesOf(State().container);
    return table ? table->current : kNoPage;
}

// Stops at the first slot that fails; pages already made stay in the table until DestroyPages
// removes them.
int CreateSinglePlayPages(ui::Hwnd container) {
    SetupWorld& world = CurrentSetupWorld();
    for (int slot = kPageSingleFile; slot <= kPageSingleConditions; ++slot) {
        if (!PutPage(container, slot, SetupPageKindOf(slot).create(world, container))) return 0;
    }
    return 1;
}

// Each network slot takes the hook kind whose class name matches its entry in
// kMultiPlayPageClasses; for example, i = 2 looks for "MultiPlay6" and puts its page into slot 6.
// A missing kind stops the loop with 0.
int CreateMultiPlayPages(ui::Hwnd container) {
    SetupWorld& world = CurrentSetupWorld();
    for (int i = 0; i < 6; ++i) {
        const auto& kinds = world.hooks.extraPages;
        const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const SetupPageKind& k) {
            return k.className == kMultiPlayPageClasses[i];
        });
        if (kind == kinds.end() ||
            !PutPage(container, kPageNetConnection + i, kind->create(world, container))) {
            return 0;
        }
    }
    return 1;
}

const char* GetChosenSetupFile(bool network, std::int32_t* fromSave) {
    // Entry 0 holds the single-play choice and entry 1 the network choice.
    const ChosenSetupFile& file = State().chosen[network ? 1 : 0];
    if (fromSave) *fromSave = file.fromSave;
    return file.name;
}

void SetChosenSetupFile(bool network, const char* name, std::int32_t fromSave) {
    ChosenSetupFile& file = State().chosen[network ? 1 : 0];
    // Forgetting first means a shorter name leaves no tail of the older one; a null or empty name
    // leaves the blanks.
    ForgetChoice(file);
    if (name && *name) {
        // A 300-byte name is cut to 259 bytes and terminated at index 259.
        const std::size_t n = std::min(std::strlen(name), sizeof file.name - 1);
        std::memcpy(file.name, name, n);
        file.name[n] = '\0';
    }
    file.fromSave = fromSave;
}

void SetChosenFromSave(bool network, std::int32_t fromSave) {
    State().chosen[network ? 1 : 0].fromSave = fromSave;
}

int GetSelectedCorpsFile() { return State().selectedCorps; }
void SetSelectedCorpsFile(int entry) { State().selectedCorps = entry; }

std::uint8_t GetSavedGameChosen() { return State().savedGameChosen; }
void SetSavedGameChosen(std::uint8_t chosen) { State().savedGameChosen = chosen; }
std::int32_t GetStartFromSave() { return State().startFromSave; }
void SetStartFromSave(std::int32_t fromSave) { State().startFromSave = fromSave; }

void CreateSetupButtons(ui::Hwnd page, const ui::Font* font, int style) {
    static constexpr const char* kCaptions[4][2] = {
        {"次へ", "戻る"}, {"決定", "キャンセル"}, {"次へ", "切断"}, {"決定", "切断"}};
    // A style outside 0 to 3 falls back to row 0.
    const int row = (style >= 0 && style < 4) ? style : 0;
    // Next sits on the right at x 511 and Back to its left at x 411, both at y 371, below the band
    // top of 363.
    CreateTextButton(page, kIdSetupNext, 511, 371, 80, 20, 0,
                     core::Utf8ToSjis(kCaptions[row][0]).c_str(), font);
    CreateTextButton(page, kIdSetupBack, 411, 371, 80, 20, 0,
                     core::Utf8ToSjis(kCaptions[row][1]).c_str(), font);
}

void EnableSetupNextButton(ui::Hwnd page, bool enable) {
    ui::EnableWindow(ui::GetDlgItem(page, kIdSetupNext), enable);
}

// Example: a 600 x 400 client gives x = (600 - 480) / 2 = 60 and y = (min(400, 363) - 338) / 2 =
// 12. A smaller client clamps both to 0, and a failed client query leaves the list unmoved.
void PlaceCorpsList(ui::Hwnd page, ui::Hwnd list, std::uint32_t flags) {
    ui::Rect client;
    if (!ui::GetClientRect(page, &client)) return;
    const int x = std::max(0, (client.Width() - kCorpsListWidth) / 2);
    const int y =
        std::max(0, (std::min(client.Height(), kSetupButtonBandTop) - kCorpsListHeight) / 2);
    ui::SetWindowPos(list, ui::HWND_TOP, x, y, kCorpsListWidth, kCorpsListHeight, flags);
}

ui::Hwnd CreateTextButton(ui::Hwnd page, int id, int x, int y, int w, int h, std::uint32_t style,
                          const char* caption, const ui::Font* font) {
    const ui::Hwnd button = fw::CreateButtonCtl(page, id, x, y, w, h, style);
    // Null when the control could not be made; a null caption becomes empty text.
    if (!button) return {};
    if (font) ui::SendMessage(button, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(font), 0);
    ui::SetWindowText(button, caption ? caption : "");
    return button;
}

ui::Hwnd CreateFileListView(ui::Hwnd page, int id, int x, int y, int w, int h,
                            const char* caption, const ui::Font* font) {
    const ui::Hwnd list =
        fw::CreateListViewCtl(page, id, x, y, w, h, ui::WS_BORDER | ui::LVS_OWNERDRAWFIXED);
    if (!list) return {};
    if (font) ui::SendMessage(list, ui::WM_SETFONT, reinterpret_cast<ui::WParam>(font), 0);
    ui::Rect client{};
    ui::GetClientRect(list, &client);
    // The caption is copied because the column's text field takes a writable buffer.
    std::string text = caption ? caption : "";
    ui::LvColumn column;
    column.mask = ui::LVCF_TEXT | ui::LVCF_WIDTH;
    // One column spans the list's client width, measured after the border.
    column.cx = client.right - client.left;
    column.pszText = text.data();
    ui::SendMessage(list, ui::LVM_INSERTCOLUMNA, 0, reinterpret_cast<ui::LParam>(&column));
    return list;
}

void SetFileListColumnTitle(ui::Hwnd page, int id, const char* caption) {
    std::string text = caption ? caption : "";
    ui::LvColumn column;
    // Only the text changes; the column keeps its width.
    column.mask = ui::LVCF_TEXT;
    column.pszText = text.data();
    ui::SendMessage(ui::GetDlgItem(page, id), ui::LVM_SETCOLUMNA, 0,
                    reinterpret_cast<ui::LParam>(&column));
}

void SetOpeningDemoRunner(OpeningDemoRunner runner) { TheHooks().openingDemo = std::move(runner); }

void SetUserNameDialog(UserNameDialog dialog) { TheHooks().userNameDialog = std::move(dialog); }

void SetLobbyParticipantsFiller(LobbyParticipantsFiller filler) {
    TheHooks().lobbyFiller = std::move(filler);
}

// Kinds are keyed by class name: adding the same name twice keeps a single entry holding the
// latest kind.
void AddSetupPageKind(SetupPageKind kind) {
    auto& kinds = TheHooks().extraPages;
    for (SetupPageKind& entry : kinds) {
        if (entry.className == kind.className) {
            entry = std::move(kind);
            return;
        }
    }
    kinds.push_back(std::move(kind));
}

void AddSetupPageClass(const char* className, ui::WndProc procedure) {
    const std::string name = className;
    // The lambdas capture the name by value, so they stay valid after the caller's string is gone.
    AddSetupPageKind(
        {name, [name, procedure] { return RegisterPageClass(name, procedure); },
         [name](SetupWorld&, ui::Hwnd container) { return CreateNamedPage(container, name); },
         nullptr});
}

void ResetSetupHooks() {
    // Resets every hook and added kind; the message box hook lives outside the hooks and survives
    // this.
    TheHooks() = SetupHooks{};
}

// The title page's access to the hooks (TitlePage.cpp).
const OpeningDemoRunner& CurrentOpeningDemoRunner() { return TheHooks().openingDemo; }
const UserNameDialog& CurrentUserNameDialog() { return TheHooks().userNameDialog; }

// Installs the network pages and then joins the frame's registration once, under the name "setup",
// so repeated calls register nothing twice. The factory and leave hooks are set again on every
// call.
void InstallSetupModule() {
    InstallNetworkPages();
    const auto& modules = shell::GameWindowModules();
    const bool added = std::any_of(modules.begin(), modules.end(),
                                   [](const shell::GameWindowModule& m) { return m.name == "setup"; });
    // Only the registration callback does work; the other two do nothing.
    if (!added) shell::AddGameWindowModule({"setup", [] { return RegisterSetupWindowClasses() != 0; },
                                [](ui::Hwnd, ui::Hwnd) {}, [] {}});
    shell::SetTitleWindowFactory(
        [](ui::Hwnd frame, bool shown) { return CreateMainMenuWindow(frame, shown); });
    shell::SetTitleLeaveHooks({[](ui::Hwnd) { return MayLeaveForEditor(); },
                               [](ui::Hwnd container) { LeaveForEditor(container); }});
    // A minute idle on the title plays the recorded battle.
    SetOpeningDemoRunner([](ui::Hwnd owner) { return mapview::RunOpeningDemo(owner); });
}

}  // namespace zv::setup
