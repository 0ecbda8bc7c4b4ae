/*
 * Builds two report windows over the same news rows. One is an MDI child listing the player's
 * news. The other is a popup result screen: end-of-game figures drawn on a picture, the full news
 * log, and a painted end button. Each window keeps a ReportState whose record vector is indexed
 * exactly like its list view's rows, because owner-drawn rows look up their icons by row number
 * and double-clicks look up fights the same way. Rows arrive through NewsAdd messages, which
 * AddRow formats into four columns and caps at kNewsKeptMax by dropping the oldest. ShowGameResult
 * drives the end: it copies the news window's records into a byte table, feeds the non-empty slots
 * to the result window and activates it with flag 1.
 */
#include "panels/NewsWindows.h"

#include <cstring>
#include <memory>
#include <string>

#include "framework/gui/GdiHelpers.h"
#include "framework/gui/ListViewRows.h"
#include "framework/gui/TextFields.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/NewsText.h"
#include "panels/PanelClasses.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelMessages.h"
#include "panels/PanelWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ImageList.h"
#include "rules/files/GameFileLayout.h"
#include "shell/MessageTypes.h"
#include "shell/Palettes.h"
#include "shell/Settings.h"
#include "shell/WindowRegistry.h"

namespace zv::panels {

namespace {

using rules::NewsRecord;
using K = shell::WindowKind;

// Owner-draw fixed: the parent's WM_DRAWITEM paints each row's text and then its icons, which is
// why both windows route that message to DrawReportRowIcons.
constexpr uint32_t kNewsListStyle = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER | ui::WS_TABSTOP |
                                    ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS |
                                    ui::LVS_OWNERDRAWFIXED | ui::LVS_NOSORTHEADER;
// Width of a full-width character in pixels; cell text offsets use half of it, 5 px, per byte of
// the SJIS text.
constexpr int kCharWidth = 10;
constexpr int kIcon = 16;
// Column indexes follow the order AddReportListColumns inserts them: time 0, place 1, news 2,
// result 3; only columns 2 and 3 carry icons.
constexpr int kNewsColumn = 2;
constexpr int kResultColumn = 3;
// 48 marks are 12 per country for 4 country groups, as CreateTroopMarkImageList cuts them; 30 site
// icons are the 18 + 6 + 6 cells of the three ranges in CreateSiteIconImageList.
constexpr int kTroopMarks = 48;
constexpr int kSiteIcons = 30;

constexpr const char* kNewsClass = "NewsWindow";
constexpr const char* kResultClass = "ResultWindow";

// The result list, at 304,48 and 480 wide, fits the four column widths 60 + 60 + 200 + 160
// exactly.
constexpr int kResultWidth = 800;
constexpr int kResultHeight = 599;
// Client coordinates of the painted end button, 128 x 40 at 656,512; InEndButton counts both edges
// as inside.
constexpr ui::Rect kEndButton{656, 512, 656 + 128, 512 + 40};

// The image lists of one window and the records of its rows.
struct ReportState {
    // kept[i] is the record of list row i; AddKeptRecord and AddRow drop the oldest of both
    // together so the indexes stay aligned.
    std::vector<NewsRecord> kept;
    ui::ImageList* marks = nullptr;
    ui::ImageList* sites = nullptr;
    // Both pointers are nulled so a later MakeImageLists builds new lists instead of keeping
    // destroyed ones.
    void DropImages() {
        ui::ImageList_Destroy(marks);
        ui::ImageList_Destroy(sites);
        marks = sites = nullptr;
    }
};

// A static empty vector, so the record getters can return a reference that stays valid when no
// window is registered.
const std::vector<NewsRecord>& NoRecords() {
    static const std::vector<NewsRecord> kNone;
    return kNone;
}

ui::Hwnd Frame() {
    return shell::GetWindowOfKind(K::FrameWnd);
}

ui::Hwnd Item(ui::Hwnd parent, int id) {
    return ui::GetDlgItem(parent, id);
}

// ---- row icons ------------------------------------------------------------------------------

void DrawIcon(ui::Canvas* dc, const ui::ImageList* list, int index, int x, int y, int right,
              uint32_t style) {
    // A missing list or an index outside it draws nothing.
    if (list == nullptr || index < 0 || index >= ui::ImageList_GetImageCount(list)) return;
    // An icon whose 16 px would reach the cell's right limit is left out, not clipped: with right
    // 200, x 184 is skipped and x 183 is drawn.
    if (x + kIcon >= right) return;
    ui::ImageList_Draw(list, index, dc, x, y, style);
}

// The x of icon gap n of a cell text (1: the first gap), -1 when the text has no such gap.
int GapX(const char* text, int n, int left, int extra) {
    // FindNthSpace gives the byte offset of the n-th space, and each byte is 5 px: offset 6, left
    // 100 and extra 2 give 100 + 6 * 10 / 2 + 2 = 132.
    const int at = fw::FindNthSpace(text, n);
    if (at < 0) return -1;
    return left + at * kCharWidth / 2 + extra;
}

void DrawReportRowIcons(ui::Hwnd window, int listId, const fw::DrawItemStruct* item,
                        const ReportState& state) {
    // Only list-view draw items are handled, and a row with no kept record gets no icons.
    if (item == nullptr || item->ctlType != fw::ODT_LISTVIEW) return;
    const int row = int(item->itemId);
    if (row < 0 || row >= int(state.kept.size())) return;
    const ui::Hwnd list = Item(window, listId);
    // The device context is taken from the list itself, so icons land over the text
    // DrawOwnerDrawItem has just drawn; every path after this reaches the ReleaseDC at the end.
    ui::Canvas* dc = ui::GetDC(list);
    if (dc == nullptr) return;
    // A selected row's icons use ILD_SELECTED only while the window or its list holds the focus;
    // NewsWindow::OnKillFocus repaints so the icons follow a focus change.
    const uint32_t selected = uint32_t(ui::SendMessage(list, ui::LVM_GETITEMSTATE, item->itemId,
                                                       ui::LVIS_SELECTED));
    const ui::Hwnd focus = ui::GetFocus();
    const uint32_t style = (selected & ui::LVIS_SELECTED) && focus && (focus == window || focus == list)
                               ? ui::ILD_SELECTED
                               : ui::ILD_NORMAL;
    const NewsRecord& r = state.kept[size_t(row)];
    const int kind = r.Kind();
    // The columns are counted by asking for each one until LVM_GETCOLUMNA fails; the heading text
    // itself is not used.
    for (int column = 0;; ++column) {
        char heading[64] = {};
        ui::LvColumn col;
        col.mask = ui::LVCF_TEXT;
        col.pszText = heading;
        col.cchTextMax = sizeof heading;
        if (!ui::SendMessage(list, ui::LVM_GETCOLUMNA, ui::WParam(column),
                             reinterpret_cast<ui::LParam>(&col))) {
            break;
        }
        if (column != kNewsColumn && column != kResultColumn) continue;
        char text[256] = {};
        ui::LvItem query;
        query.iSubItem = column;
        query.pszText = text;
        query.cchTextMax = sizeof text;
        ui::SendMessage(list, ui::LVM_GETITEMTEXTA, item->itemId,
                        reinterpret_cast<ui::LParam>(&query));
        // LVM_GETSUBITEMRECT reads the rectangle kind from left and the column from top of the
        // Rect passed in, so it is seeded that way before the call.
        ui::Rect rect{ui::LVIR_BOUNDS, column, 0, 0};
        ui::SendMessage(list, ui::LVM_GETSUBITEMRECT, item->itemId,
                        reinterpret_cast<ui::LParam>(&rect));
        // 6 px of padding on each side; icons sit 1 px below the cell top.
        const int left = rect.left + 6, right = rect.right - 6, y = rect.top + 1;
        const ui::ImageList* marks = state.marks;
        const ui::ImageList* sites = state.sites;
        // Kinds 3 and 4 pass only the low byte of each icon value as a mark index, while the full
        // values are compared with kNewsUnidentified to tell whether the other side is known.
        const int low18 = r.FirstIcon() & 0xFF, low22 = r.SecondIcon() & 0xFF;
        // Each kind chooses which list and which record field fill the two slots; slot 2 follows
        // the text's second space, 2 px further for kinds 2 and 6.
        if (column == kNewsColumn) {
            const int first = left;  // slot 1 of the NEWS text sits at the cell's left
            auto second = [&](int extra) { return GapX(text, 2, left, extra); };
            auto at2 = [&](const ui::ImageList* l, int index, int extra) {
                const int x = second(extra);
                // A text with fewer than two spaces leaves slot 2 empty.
                if (x >= 0) DrawIcon(dc, l, index, x, y, right, style);
            };
            switch (kind) {
                case 0: case 5: case 10:
                    DrawIcon(dc, marks, r.FirstIcon(), first, y, right, style);
                    break;
                case 1:
                    DrawIcon(dc, marks, r.FirstIcon(), first, y, right, style);
                    at2(sites, r.SubIndex(), 0);
                    break;
                case 2:
                    DrawIcon(dc, sites, r.SubIndex(), first, y, right, style);
                    at2(marks, r.FirstIcon(), 2);
                    break;
                case 3:
                    DrawIcon(dc, marks, low18, first, y, right, style);
                    // The second side is drawn only when identified; kind 4 mirrors this with the
                    // fields swapped.
                    if (r.SecondIcon() != rules::kNewsUnidentified) at2(marks, low22, 0);
                    break;
                case 4:
                    DrawIcon(dc, marks, low22, first, y, right, style);
                    if (r.FirstIcon() != rules::kNewsUnidentified) at2(marks, low18, 0);
                    break;
                case 6:
                    DrawIcon(dc, marks, r.SecondIcon(), first, y, right, style);
                    at2(marks, r.FirstIcon(), 2);
                    break;
                case 7:
                    DrawIcon(dc, marks, r.SecondIcon(), first, y, right, style);
                    at2(marks, r.FirstIcon(), 0);
                    break;
                case 8:
                    DrawIcon(dc, marks, r.FirstIcon(), first, y, right, style);
                    at2(sites, r.SecondIcon(), 0);
                    break;
                case 9:
                    DrawIcon(dc, marks, r.FirstIcon(), first, y, right, style);
                    at2(marks, r.SecondIcon(), 0);
                    break;
                // Other kinds show text only.
                default:
                    break;
            }
        } else if (kind == 3 || kind == 4) {
            // The player's side first: the attacker of kind 3, the target of kind 4.
            const int own = kind == 3 ? low18 : low22, other = kind == 3 ? low22 : low18;
            const bool otherKnown = (kind == 3 ? r.SecondIcon() : r.FirstIcon()) != rules::kNewsUnidentified;
            // Icons go 2 px after the first and second spaces; for example, kind 4 with an
            // identified first icon draws low22 at gap 1 and low18 at gap 2.
            for (int slot = 1; slot <= 2; ++slot) {
                if (slot == 2 && !otherKnown) break;
                const int x = GapX(text, slot, left, 2);
                if (x >= 0) DrawIcon(dc, marks, slot == 1 ? own : other, x, y, right, style);
            }
        }
    }
    ui::ReleaseDC(list, dc);
}

// ---- list rows ------------------------------------------------------------------------------

void SetCell(ui::Hwnd list, int row, int column, std::string text) {
    // text is taken by value so the buffer pszText points at lives until LVM_SETITEMTEXTA returns.
    ui::LvItem sub;
    sub.iSubItem = column;
    sub.pszText = text.data();
    ui::SendMessage(list, ui::LVM_SETITEMTEXTA, ui::WParam(row), reinterpret_cast<ui::LParam>(&sub));
}

// WM_NEWS_ADD of both windows: a copy of the record listed, kept with its names, and the
// oldest row and record dropped together past 500.
void AddRow(rules::TableDirectory* tables, ui::Hwnd parent, int id, NewsRecord* record);

void AddKeptRecord(rules::TableDirectory* tables, ui::Hwnd window, int listId, ReportState& state,
                   const NewsRecord* record) {
    if (record == nullptr) return;
    // AddRow takes a non-const record, so it is handed this copy, and the same copy is what gets
    // kept.
    NewsRecord copy = *record;
    const ui::Hwnd list = Item(window, listId);
    // The count before the insert decides trimming: if it had already reached kNewsKeptMax, AddRow
    // deletes row 0 and the oldest kept record goes too.
    const auto before = ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0);
    AddRow(tables, window, listId, &copy);
    state.kept.push_back(copy);
    if (before >= kNewsKeptMax) state.kept.erase(state.kept.begin());
}

// Rows and records are cleared together, preserving the row-to-record alignment.
void ClearKept(ui::Hwnd window, int listId, ReportState& state) {
    ui::SendMessage(Item(window, listId), ui::LVM_DELETEALLITEMS, 0, 0);
    state.kept.clear();
}

// Each list is created only while its pointer is null, so a second call keeps the lists already
// held.
void MakeImageLists(ui::Hwnd window, int listId, ReportState& state) {
    if (state.marks == nullptr) state.marks = CreateTroopMarkImageList(window, listId);
    if (state.sites == nullptr) state.sites = CreateSiteIconImageList(window, listId);
}

// Cuts `count` 16 x 16 cells of a sheet (cell i at the point `cellOf` gives) into a new list.
template <typename CellOf>
ui::ImageList* CutIcons(const char* sheetFile, int count, CellOf cellOf) {
    fw::Dib sheet(sheetFile);
    // An unreadable sheet yields no list; the holder keeps null and DrawIcon then skips that list.
    if (!sheet.HasBits()) return nullptr;
    // Cells are copied side by side into one strip count x 16 wide, which the image list slices
    // into 16 x 16 images in order, so strip cell i becomes image i.
    auto strip = fw::Dib::CreateBlank(count * kIcon, kIcon, shell::GetPaletteTableC());
    for (int i = 0; i < count; ++i) {
        const ui::Point cell = cellOf(i);
        fw::HvDIBitBlt(strip.get(), i * kIcon, 0, kIcon, kIcon, &sheet, cell.x, cell.y, 0);
    }
    ui::ImageList* list = ui::ImageList_Create(kIcon, kIcon, ui::ILC_COLOR8 | ui::ILC_MASK, count, 0);
    if (list == nullptr) return nullptr;
    const ui::IndexedSurface surface = strip->GetBitmapHandle();
    // Index 0 is the sheets' transparent colour: the row's own background shows through it.
    ui::ImageList_AddMasked(list, &surface, strip->GetPixelColor(0, 0) & 0xFFFFFF);
    return list;
}

// The same list fills both the normal and the small image slot of the control.
void SetListImages(ui::Hwnd parent, int id, ui::ImageList* list) {
    const ui::Hwnd control = Item(parent, id);
    ui::SendMessage(control, ui::LVM_SETIMAGELIST, ui::LVSIL_NORMAL, reinterpret_cast<ui::LParam>(list));
    ui::SendMessage(control, ui::LVM_SETIMAGELIST, ui::LVSIL_SMALL, reinterpret_cast<ui::LParam>(list));
}

// ---- the news window ------------------------------------------------------------------------

// The news window: the list of the local player's news, and the empty list that stands in for
// it for a spectator or a fallen country.
class NewsWindow final : public ui::WindowBase<NewsWindow, PanelWorld> {
  public:
    // White background behind the lists.
    static constexpr ui::WindowDesc kDesc =
        WithBackground(PanelDesc(kNewsClass, 0), ui::Rgb(255, 255, 255));
    using Messages = ui::Handles<msg::NewsClear, msg::NewsAdd, msg::NewsStore, msg::NewsShow>;
    using WindowBase::WindowBase;

    void On(msg::NewsClear) { ClearKept(Handle(), IDC_NEWS_LIST, report_); }
    void On(msg::NewsAdd, const NewsRecord* record) {
        AddKeptRecord(Context().tables, Handle(), IDC_NEWS_LIST, report_, record);
    }
    // Kept records are copied oldest first into consecutive slots from slot first, stopping at the
    // last table slot; with first 10, at most kNewsTableCount - 10 records fit.
    void On(msg::NewsStore, std::size_t first, std::uint8_t* table) {
        if (table == nullptr) return;
        for (size_t i = 0; i < report_.kept.size() && first + i < rules::kNewsTableCount; ++i)
            std::memcpy(rules::NewsAt(table, first + i), report_.kept[i].data(),
                        rules::kNewsRecordSize);
    }
    // true shows the empty list in place of the news list.
    void On(msg::NewsShow, bool empty) { ShowList(empty); }

    const std::vector<NewsRecord>& Kept() const { return report_.kept; }

  private:
    ui::LResult DefaultProc(uint32_t msg, ui::WParam w, ui::LParam l) override {
        // The window is created as an MDI child, so unhandled messages go to the MDI child default
        // procedure.
        return ui::DefMDIChildProc(Handle(), msg, w, l);
    }
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        // Both lists get the same style and columns so they look alike when swapped; only the real
        // one gets image lists and records.
        for (int id : {IDC_NEWS_LIST, IDC_NEWS_LIST_EMPTY}) {
            CreateReportListView(h, id);
            AddReportListColumns(h, id);
        }
        MakeImageLists(h, IDC_NEWS_LIST, report_);
        // CreateSiteIconImageList runs second in MakeImageLists and leaves the site list on the
        // control; this puts the mark list back. DrawReportRowIcons reads both lists from report_
        // directly.
        SetListImages(h, IDC_NEWS_LIST, report_.marks);
        ClearKept(h, IDC_NEWS_LIST, report_);
        SizePanelToClient(h, 640, 300);
        ShowList(false);
        // Registered as NewsWnd so ShowGameResult and GetNewsWindowRecords can find it; OnDestroy
        // removes the entry.
        shell::SetWindowOfKind(K::NewsWnd, h);
        return true;
    }
    void OnDestroy() override {
        report_.DropImages();
        shell::ForgetWindowOfKind(K::NewsWnd, Handle());
    }
    void OnSize(uint32_t, ui::Size client) override {
        // Both lists fill the client, so whichever is shown covers the whole window.
        for (int id : {IDC_NEWS_LIST, IDC_NEWS_LIST_EMPTY})
            ui::MoveWindow(Item(Handle(), id), 0, 0, client.cx, client.cy, true);
        Default();
    }
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        if (hdr.idFrom != uintptr_t(IDC_NEWS_LIST)) return Default();
        // The list's NM_KILLFOCUS is turned into the window's own WM_KILLFOCUS so OnKillFocus can
        // repaint the selected row with unfocused icons.
        if (hdr.code == ui::NM_KILLFOCUS) {
            ui::SendMessage(Handle(), ui::WM_KILLFOCUS, 0, 0);
            return 1;
        }
        // Double clicks are answered here and do nothing; only the result list replays fights.
        return hdr.code == ui::NM_DBLCLK ? 1 : Default();
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            case ui::WM_KILLFOCUS:
                OnKillFocus(ui::HwndFromParam(intptr_t(w)));
                return 0;
            case ui::WM_CLOSE:
                // Closing is passed to the frame as the IDM_NEWS_WINDOW command; the window is not
                // destroyed here.
                SendCloseCommandToFrame(IDM_NEWS_WINDOW);
                return 0;
            case ui::WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const fw::DrawItemStruct*>(l);
                // Text is drawn for either list, icons only for the real list, whose rows have
                // kept records.
                fw::DrawOwnerDrawItem(Handle(), int(w), item, kCharWidth);
                if (int(w) == IDC_NEWS_LIST)
                    DrawReportRowIcons(Handle(), IDC_NEWS_LIST, item, report_);
                return 1;
            }
            default:
                return Default();
        }
    }

    void OnKillFocus(ui::Hwnd gaining) {
        const ui::Hwnd list = Item(Handle(), IDC_NEWS_LIST);
        // Focus moving into the list needs no repaint; otherwise the list is redrawn at once so
        // the selected row's icons switch to ILD_NORMAL.
        if (gaining != list) {
            ui::InvalidateRect(list, nullptr, true);
            ui::UpdateWindow(list);
        }
    }
    void ShowList(bool empty) {
        ui::ShowWindow(Item(Handle(), IDC_NEWS_LIST), empty ? ui::SW_HIDE : ui::SW_SHOW);
        ui::ShowWindow(Item(Handle(), IDC_NEWS_LIST_EMPTY), empty ? ui::SW_SHOW : ui::SW_HIDE);
    }

    ReportState report_;
};

// ---- the result window ----------------------------------------------------------------------

bool InEndButton(ui::Point at) {
    return at.x >= kEndButton.left && at.x <= kEndButton.right && at.y >= kEndButton.top &&
           at.y <= kEndButton.bottom;
}

// The end button's face (normal at y 0, pressed at y 40) with its word, on the background.
void PaintEndButton(ui::Hwnd h, fw::Dib* background, fw::DibFiles& pictures, bool pressed) {
    fw::Dib* button = pictures.Get("end_btn.bmp");
    if (background == nullptr || !button->HasBits()) return;
    fw::HvDIBitBltOpaque(background, kEndButton.left, kEndButton.top,
                         kEndButton.right - kEndButton.left, kEndButton.bottom - kEndButton.top,
                         button, 0, pressed ? 40 : 0);
    const int shift = pressed ? 1 : 0;
    fw::DrawTextShadowedOnDib(h, background,
                              {kEndButton.left + shift, kEndButton.top + shift,
                               kEndButton.right + shift, kEndButton.bottom + shift},
                              "終了", 16, 1, kWhite, ui::DT_CENTER, ui::TextEncoding::Utf8);
}

void DrawFigures(const ResultWindowHooks* hooks, ui::Hwnd window, fw::Dib* background,
                 const rules::CountryTable25Record& r, fw::DibFiles* pictures);

// The result window: the end picture with the player's figures, the whole news log and the
// end button that leads back to the title.
class ResultWindow final : public ui::WindowBase<ResultWindow, PanelWorld> {
  public:
    // A popup rather than an MDI child: it has an owner window and is placed in screen
    // coordinates.
    static constexpr ui::WindowDesc kDesc =
        PanelDesc(kResultClass, ui::WS_POPUP | ui::WS_CLIPCHILDREN);
    using Messages = ui::Handles<msg::NewsClear, msg::NewsAdd, msg::ResultSetData, msg::ResultShow,
                                 msg::ResultActivate>;
    using WindowBase::WindowBase;

    void On(msg::NewsClear) { ClearKept(Handle(), IDC_RESULT_LIST, report_); }
    void On(msg::NewsAdd, const NewsRecord* record) {
        AddKeptRecord(Context().tables, Handle(), IDC_RESULT_LIST, report_, record);
    }
    void On(msg::ResultSetData, const std::uint8_t* figures) {
        if (figures == nullptr) return;
        // figures must hold kCountryTable25RecordSize bytes; they replace the stored figures and
        // are drawn into the background straight away.
        std::memcpy(figures_.data(), figures, rules::kCountryTable25RecordSize);
        DrawFigures(&Context().resultHooks, Handle(), background_.get(), figures_, &pictures_);
    }
    void On(msg::ResultShow, int mayShow) {
        // Shown only when the caller allows it with 1 and the window was activated with flag 1;
        // flag 2 from OnCreate or 0 from Leave keeps it hidden.
        const bool show = mayShow == 1 && showFlag_ == 1;
        // The window is made at start-up, when the screen window may not have its final size
        // yet (a window manager maximises it only once it shows): centred then, it stood in the
        // corner of a larger screen. It cannot be moved, so centring it again changes nothing
        // on a screen that kept its size.
        if (show) CentreOnScreen();
        ui::ShowWindow(Handle(), show ? ui::SW_SHOW : ui::SW_HIDE);
    }
    void On(msg::ResultActivate, int showFlag) {
        // Without a frame the flag is not stored and nothing is shown; a minimised frame sends 0,
        // so the result stays hidden.
        if (ui::Hwnd frame = Frame()) {
            showFlag_ = showFlag;
            msg::ResultShow::Send(Handle(), ui::IsIconic(frame) ? 0 : 1);
        }
    }

    const std::vector<NewsRecord>& Kept() const { return report_.kept; }

  private:
    bool OnCreate() override {
        const ui::Hwnd h = Handle();
        // background_ owns the Dib Duplicate returns; the button and figures are painted into it,
        // and OnPaint only copies it out.
        background_ = pictures_.Get("victory.bmp")->Duplicate();
        PaintEndButton(h, background_.get(), pictures_, false);
        // Zeroed figures until ResultSetData supplies real ones.
        figures_.bytes.fill(0);
        CreateReportListView(h, IDC_RESULT_LIST);
        AddReportListColumns(h, IDC_RESULT_LIST);
        MakeImageLists(h, IDC_RESULT_LIST, report_);
        SetListImages(h, IDC_RESULT_LIST, report_.marks);
        ClearKept(h, IDC_RESULT_LIST, report_);
        // The list sits right of the figures, 304..784 across and 48..488 down, above the end
        // button at y 512.
        ui::MoveWindow(Item(h, IDC_RESULT_LIST), 304, 48, 480, 440, false);
        CentreOnScreen();
        shell::SetWindowOfKind(K::ResultWnd, h);
        // Show flag 2: stays hidden until the end of a game activates it with 1.
        msg::ResultActivate::Send(h, 2);
        return true;
    }
    void OnDestroy() override {
        report_.DropImages();
        background_.reset();
        shell::ForgetWindowOfKind(K::ResultWnd, Handle());
    }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        // Only the dirty part of the prepared background is copied; the list is a clipped child
        // window and paints itself.
        fw::PaintFromBitmap(canvas, dirty, background_.get());
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        // A command from IDC_RESULT_END only sends WM_CLOSE, which goes to the frame; it does not
        // run Leave's music, fight and title steps.
        if (id == IDC_RESULT_END) ui::SendMessage(Handle(), ui::WM_CLOSE, 0, 0);
    }
    void OnLButtonDown(ui::Point at, uint32_t) override {
        // The end button is a painted area, not a control: a press inside it captures the mouse so
        // the release is seen even outside the window.
        if (!InEndButton(at)) return;
        ui::SetCapture(Handle());
        pressed_ = tracking_ = true;
        DrawEndButton(true);
    }
    void OnMouseMove(ui::Point at, uint32_t) override {
        // While tracking, the face follows the pointer, pressed inside and normal outside, and is
        // redrawn only when that changes.
        if (!tracking_) return;
        const bool inside = InEndButton(at);
        if (inside != pressed_) {
            pressed_ = inside;
            DrawEndButton(inside);
        }
    }
    void OnLButtonUp(ui::Point at, uint32_t) override {
        const bool wasTracking = tracking_;
        if (ui::GetCapture() == Handle()) ui::ReleaseCapture();
        pressed_ = tracking_ = false;
        DrawEndButton(false);
        // Leave runs only when the press began on the button and the release is on it too; any
        // other release just restores the normal face.
        if (wasTracking && InEndButton(at)) Leave();
    }
    // A double click on an attack's row replays its fight.
    ui::LResult OnNotify(const ui::NmHdr& hdr) override {
        if (hdr.idFrom != uintptr_t(IDC_RESULT_LIST) || hdr.code != ui::NM_DBLCLK) return Default();
        const int row = ui::NotifyRecord<ui::NmItemActivate>(hdr).iItem;
        // Rows map to kept records by index; a row without one, or a kind other than the two
        // attack kinds, is answered with 1 and nothing happens.
        if (row < 0 || row >= int(report_.kept.size())) return 1;
        NewsRecord& r = report_.kept[size_t(row)];
        if (r.Kind() != rules::kNewsAttacked && r.Kind() != rules::kNewsWasAttacked) return 1;
        if (ui::Hwnd fights = shell::GetWindowOfKind(K::RealManager)) {
            // The fight window is raised before it receives the record to replay.
            msg::FightRaise::Send(fights);
            msg::FightData::Send(fights, r.FightRecord());
        }
        return 1;
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        switch (msg) {
            // OnPaint covers the dirty area from the background picture, so the default erase is
            // skipped.
            case ui::WM_ERASEBKGND:
                return 1;
            case ui::WM_CLOSE:
                SendCloseCommandToFrame(IDM_RESULT_WINDOW);
                return 0;
            case ui::WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const fw::DrawItemStruct*>(l);
                fw::DrawOwnerDrawItem(Handle(), int(w), item, kCharWidth);
                // Only the result list exists here, so every draw item goes on for icons;
                // DrawReportRowIcons rejects non-list items.
                DrawReportRowIcons(Handle(), IDC_RESULT_LIST, item, report_);
                return 1;
            }
            default:
                return Default();
        }
    }

    void CentreOnScreen() {
        const int sw = ui::GetSystemMetrics(ui::SM_CXSCREEN);
        const int sh = ui::GetSystemMetrics(ui::SM_CYSCREEN);
        // Centring the 800-wide window on a 1024 x 768 screen gives x = (1024 - 800) / 2 = 112 and
        // y = (768 - 600) / 2 = 84.
        ui::SetWindowPos(Handle(), ui::Hwnd{}, (sw - kResultWidth) / 2, (sh - 600) / 2,
                         kResultWidth, kResultHeight, ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    }

    void DrawEndButton(bool pressed) {
        PaintEndButton(Handle(), background_.get(), pictures_, pressed);
        // The face is painted into the background, then the window is invalidated without erasing
        // and updated at once so the change shows before the next mouse message.
        ui::InvalidateRect(Handle(), nullptr, false);
        ui::UpdateWindow(Handle());
    }

    void Leave() {
        const ui::Hwnd h = Handle();
        const ResultWindowHooks& hooks = Context().resultHooks;
        // Flag 0 first, so any later ResultShow keeps the window hidden until ShowGameResult
        // activates it again.
        showFlag_ = 0;
        // The music hook is given null here, not a file name as in DrawFigures.
        if (hooks.playMusic) hooks.playMusic(nullptr);
        // A registered fight window is sent FightLower before this window closes.
        if (ui::Hwnd fights = shell::GetWindowOfKind(K::RealManager)) msg::FightLower::Send(fights);
        ui::SendMessage(h, ui::WM_CLOSE, 0, 0);
        // The session is left only when both hooks exist and isJournalHost returns true; the frame
        // then gets IDM_BACK_TO_TITLE with 2 as its lParam.
        if (hooks.isJournalHost && hooks.isJournalHost() && hooks.leaveSession)
            hooks.leaveSession();
        if (ui::Hwnd frame = Frame()) ui::SendMessage(frame, ui::WM_COMMAND, IDM_BACK_TO_TITLE, 2);
    }

    ReportState report_;
    std::unique_ptr<fw::Dib> background_;
    // Its pictures, read once: the end button is drawn again as the mouse presses it.
    fw::DibFiles pictures_;
    // The figures last set by ResultSetData.
    rules::CountryTable25Record figures_{};
    // 1 lets ResultShow show the window; ResultActivate stores it, with 2 sent from OnCreate and 1
    // from ShowGameResult, and Leave resets it to 0.
    int showFlag_ = 0;
    // pressed_ is the face currently drawn; tracking_ is true only between a press on the button
    // and the release.
    bool pressed_ = false;
    bool tracking_ = false;
};

// Plain white UTF-8 text at x, y on a Dib, 16 px unless size is given; unlike the funds and the
// button word, it has no shadow.
void Text(ui::Hwnd h, fw::Dib* dib, int x, int y, const std::string& utf8, int size = 16) {
    fw::DrawTextOnDib(h, dib, x, y, utf8.c_str(), size, 1, kWhite, ui::TextEncoding::Utf8);
}

}  // namespace

// ---- the report list --------------------------------------------------------------------------

ui::Hwnd CreateReportListView(ui::Hwnd parent, int id) {
    // Starts at 100 x 100; OnSize moves the news lists and OnCreate moves the result list to their
    // final places.
    return ui::CreateWindowEx(0, ui::kListViewClass, "", kNewsListStyle, 0, 0, 100, 100, parent,
                              intptr_t(id), nullptr, nullptr);
}

// The columns keep these widths as rows arrive: a longer text ends in "..." at its column's edge
// and the player drags the header's divider to read it whole.
void AddReportListColumns(ui::Hwnd parent, int id) {
    struct Column {
        const char* utf8;
        int width;
    };
    // Headings are UTF-8 here and converted to SJIS because the columns go in with the ANSI
    // message; each converted buffer only needs to last for its LVM_INSERTCOLUMNA call.
    static constexpr Column kColumns[] = {{"時間", 60}, {"座標", 60}, {"NEWS", 200}, {"結果", 160}};
    const ui::Hwnd list = Item(parent, id);
    int index = 0;
    for (const Column& c : kColumns) {
        std::string text = core::Utf8ToSjis(c.utf8);
        ui::LvColumn col;
        col.mask = ui::LVCF_FMT | ui::LVCF_TEXT | ui::LVCF_WIDTH | ui::LVCF_SUBITEM;
        col.fmt = ui::LVCFMT_LEFT;
        col.cx = c.width;
        col.pszText = text.data();
        col.iSubItem = index;
        ui::SendMessage(list, ui::LVM_INSERTCOLUMNA, ui::WParam(index), reinterpret_cast<ui::LParam>(&col));
        ++index;
    }
}

// Each call cuts a new list from the sheet and sets it on the given control; the list is destroyed
// by the caller, as ReportState::DropImages does.
ui::ImageList* CreateSiteIconImageList(ui::Hwnd parent, int id) {
    // Countries 0-2 in row 1, country 3 in row 2, the neutral owner in row 0 from column 13.
    ui::ImageList* list = CutIcons("hexMidl.bmp", kSiteIcons, [](int i) {
        // For example, i = 20 is row 2 at x (20 - 18) * 16 = 32, and i = 25 is row 0 at x 208 + 16
        // = 224.
        if (i < 18) return ui::Point{i * kIcon, 16};
        if (i < 24) return ui::Point{(i - 18) * kIcon, 32};
        return ui::Point{208 + (i - 24) * kIcon, 0};
    });
    if (list) SetListImages(parent, id, list);
    return list;
}

ui::ImageList* CreateTroopMarkImageList(ui::Hwnd parent, int id) {
    // Mark 12 x country + picture: the upright facing of the country's column group.
    ui::ImageList* list = CutIcons("Unt_midl.bmp", kTroopMarks, [](int i) {
        // Mark 13 is country 1, picture 1: x = (1 * 6 + 3) * 16 = 144, y = 16.
        return ui::Point{((i / 12) * 6 + 3) * kIcon, (i % 12) * kIcon};
    });
    if (list) SetListImages(parent, id, list);
    return list;
}

void AddNewsListRow(ui::Hwnd parent, int id, NewsRecord* record) {
    // Formats a row with the current panel world's tables; it adds only the list row and keeps no
    // record.
    AddRow(PanelTables(), parent, id, record);
}

namespace {

void AddRow(rules::TableDirectory* tables, ui::Hwnd parent, int id, NewsRecord* record) {
    const ui::Hwnd list = Item(parent, id);
    if (!list || record == nullptr) return;
    // Redraw is off while the row is filled and the oldest row dropped, then the list is
    // invalidated once.
    ui::SendMessage(list, ui::WM_SETREDRAW, 0, 0);
    const int n = int(ui::SendMessage(list, ui::LVM_GETITEMCOUNT, 0, 0));
    std::string time = NewsTimeText(*record);
    ui::LvItem item;
    item.mask = ui::LVIF_TEXT;
    // The row is appended at index n, the current count, and the index the list returns is used
    // for the other cells.
    item.iItem = n;
    item.pszText = time.data();
    const int row = int(ui::SendMessage(list, ui::LVM_INSERTITEMA, 0, reinterpret_cast<ui::LParam>(&item)));
    SetCell(list, row, 1, NewsPlaceText(*record));
    // Without tables, or when formatting gives null, the news cell is left blank.
    const char* news = tables ? FormatNewsListText(*tables, record) : nullptr;
    SetCell(list, row, 2, news ? news : "");
    SetCell(list, row, 3, FormatNewsResultText(record));
    // n is the count before the insert, so with kNewsKeptMax rows already shown the list briefly
    // holds one more, then row 0 goes.
    if (n >= kNewsKeptMax) ui::SendMessage(list, ui::LVM_DELETEITEM, 0, 0);
    ui::SendMessage(list, ui::WM_SETREDRAW, 1, 0);
    ui::InvalidateRect(list, nullptr, true);
}

void DrawFigures(const ResultWindowHooks* hooks, ui::Hwnd window, fw::Dib* background,
                 const rules::CountryTable25Record& r, fw::DibFiles* pictures) {
    if (background == nullptr) return;
    fw::DibFiles once;
    // With no picture cache passed, a local one serves this call only.
    if (pictures == nullptr) pictures = &once;
    // Outcome 0 selects the victory picture and win music; any other value selects the defeat
    // ones.
    const bool won = r.Outcome() == 0;
    // The chosen picture goes into the background first; captions, button and figures are then
    // drawn over it in that order.
    RestorePicture(background, pictures->Get(won ? "victory.bmp" : "defeat.bmp"));
    // Music plays only when the BGM setting is on and a playMusic hook is set.
    if (shell::GetBgm() && hooks != nullptr && hooks->playMusic)
        hooks->playMusic(won ? "win.mid" : "lose.mid");
    // The captions of the figures (the pictures carry only their frames).
    Text(window, background, 40, 96, "終了時刻", 12);
    Text(window, background, 40, 152, "資金", 12);
    Text(window, background, 40, 226, "部隊", 12);
    static constexpr const char* kClasses[] = {"高空", "低空", "地上", "海上", "海中"};
    // Five unit classes 40 px apart from x 100; the four row captions below are 22 px apart from y
    // 256.
    for (int i = 0; i < 5; ++i) Text(window, background, 100 + 40 * i, 232, kClasses[i], 10);
    static constexpr const char* kRows[] = {"開始", "生産", "終了", "喪失"};
    for (int i = 0; i < 4; ++i) Text(window, background, 48, 256 + 22 * i, kRows[i], 12);
    Text(window, background, 40, 346, "拠点", 12);
    static constexpr const char* kSites[] = {"首都", "大都", "都市", "町", "空港", "港"};
    for (int i = 0; i < 6; ++i) Text(window, background, 102 + 32 * i, 370, kSites[i], 10);
    Text(window, background, 48, 392, "保有", 12);
    Text(window, background, 48, 414, "補給", 12);
    // The button is painted again over the newly placed picture.
    PaintEndButton(window, background, *pictures, false);

    // EndHours counts whole hours: 50 gives day 2 and hour 2, with EndMinute as the minutes.
    const int hours = r.EndHours();
    Text(window, background, 88, 126,
         Format("第%2d日目%2d時%2d分", hours / 24, hours % 24, int(r.EndMinute())));
    const std::string funds = Format("%8d", int(r.FundsAtEnd()));
    // Funds are right-aligned in the box 88..216 so their digits line up.
    fw::DrawTextShadowedOnDib(window, background, {88, 174, 216, 190}, funds.c_str(), 16, 1, kWhite,
                              ui::DT_RIGHT, ui::TextEncoding::Utf8);
    static constexpr int kRowY[] = {254, 276, 298, 320};
    // Unit counts are single record bytes: row r, class k is byte 24 + 5r + k, covering bytes
    // 24..43; row 2, class 3 is byte 37.
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 5; ++k)
            Text(window, background, 104 + 40 * k, kRowY[row],
                 Format("%2d", int(r.bytes[size_t(24 + 5 * row + k)])));
    // Site counts are bytes 4 + 6r + k, covering bytes 4..15, for two rows and six site kinds.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 6; ++k)
            Text(window, background, 104 + 32 * k, 390 + 22 * row,
                 Format("%2d", int(r.bytes[size_t(4 + 6 * row + k)])));
}

}  // namespace

bool RegisterNewsWindowClass() {
    return NewsWindow::Register();
}

bool RegisterResultWindowClass() {
    return ResultWindow::Register();
}

ui::Hwnd CreateNewsWindow(ui::Hwnd mdiClient) {
    PanelWorld* world = CurrentPanelWorld();
    // Without a panel world no window is made and a null handle is returned.
    if (world == nullptr) return {};
    const ui::Hwnd h = NewsWindow::CreateMdi(
        *world, mdiClient, core::Utf8ToSjis("ニュース").c_str(),
        ui::MdiCreateStruct::CW_USEDEFAULT_MDI, ui::MdiCreateStruct::CW_USEDEFAULT_MDI, 640, 300);
    // The news window starts hidden; NewsShow only chooses which list it shows.
    if (h) ui::ShowWindow(h, ui::SW_HIDE);
    return h;
}

const std::vector<NewsRecord>& GetNewsWindowRecords() {
    // With no registered news window, the shared empty vector is returned.
    const auto* news = NewsWindow::Of(shell::GetWindowOfKind(K::NewsWnd));
    return news ? news->Kept() : NoRecords();
}

void SetResultWindowHooks(ResultWindowHooks hooks) {
    // The hooks live in the panel world, where the result window reads them through Context();
    // without a world they are dropped.
    if (PanelWorld* world = CurrentPanelWorld()) world->resultHooks = std::move(hooks);
}

ui::Hwnd CreateResultWindow(ui::Hwnd owner) {
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    // A popup at 0,0, 800 x 599, owned by owner; OnCreate centres it and keeps it hidden.
    return ResultWindow::Create(*world, owner, 0, 0, 0, kResultWidth, kResultHeight,
                                core::Utf8ToSjis("最終結果"));
}

const std::vector<NewsRecord>& GetResultWindowRecords() {
    const auto* result = ResultWindow::Of(shell::GetWindowOfKind(K::ResultWnd));
    return result ? result->Kept() : NoRecords();
}

void DrawResultPanel(ui::Hwnd window, fw::Dib* background, const rules::CountryTable25Record& r,
                     fw::DibFiles* pictures) {
    const PanelWorld* world = CurrentPanelWorld();
    // Draws figures into any given background, with the current world's hooks when there is a
    // world.
    DrawFigures(world != nullptr ? &world->resultHooks : nullptr, window, background, r, pictures);
}

void ShowGameResult(uint8_t* newsTable, const rules::CountryTable25Record& result) {
    if (newsTable == nullptr) return;
    // Every byte of the news log is set to 0xFF, then the news window writes its kept records from
    // slot 0; later slots keep that fill.
    std::memset(newsTable, 0xFF, rules::kNewsLogBytes);
    if (ui::Hwnd news = shell::GetWindowOfKind(K::NewsWnd))
        msg::NewsStore::Send(news, 0, newsTable);
    const ui::Hwnd window = shell::GetWindowOfKind(K::ResultWnd);
    if (!window) return;
    // The figures come first and draw the end picture; the list is then rebuilt from the non-empty
    // table slots in slot order, so it ends with the last kNewsKeptMax of them.
    msg::ResultSetData::Send(window, result.data());
    msg::NewsClear::Send(window);
    for (size_t i = 0; i < rules::kNewsTableCount; ++i) {
        const NewsRecord* r = rules::NewsAt(newsTable, i);
        if (!r->IsEmptySlot()) msg::NewsAdd::Send(window, r);
    }
    // Flag 1 shows the window unless the frame is minimised.
    msg::ResultActivate::Send(window, 1);
}

}  // namespace zv::panels
