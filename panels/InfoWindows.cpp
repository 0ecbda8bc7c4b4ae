/*
 * Builds three MDI table windows (countries, sites and troop counts) from one class template whose
 * kind is chosen by index. Each kind has a build function that makes a template picture holding
 * the background and row labels, and a draw function that copies the template into the display
 * picture and writes the current figures on top. The window builds, sizes and draws once on
 * creation, then redraws each time it receives its refresh message or is shown; painting only
 * copies the display picture. The camp rows' text and colour come from the Camp*Text functions,
 * each of which reads the country's state first.
 */
#include "panels/InfoWindows.h"

#include <cstdio>
#include <memory>
#include <tuple>

#include "framework/Dib.h"
#include "framework/ProcessState.h"
#include "framework/gui/GdiHelpers.h"
#include "framework/gui/WindowUtilities.h"
#include "panels/PanelCommon.h"
#include "panels/PanelDesc.h"
#include "panels/PanelWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/CanvasConstants.h"
#include "platform/ui/Mdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowBase.h"
#include "rules/context/RuleHelpers.h"
#include "rules/countries/Income.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/MapCursors.h"
#include "shell/MessageTypes.h"
#include "shell/Palettes.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowRegistry.h"
#include "simulation/SessionPort.h"
#include "simulation/Simulation.h"

namespace zv::panels {

namespace {

using K = shell::WindowKind;

constexpr ui::ColorRef kGrey = 0x808080;
constexpr ui::ColorRef kBlack = 0x000000;

// The template with its labels and the picture shown, one pair per table window, and the pictures
// the window draws from each time it is told to draw again.
struct TablePictures {
    std::unique_ptr<fw::Dib> templ;
    std::unique_ptr<fw::Dib> display;
    fw::DibFiles files;
};

// A label written twice, one pixel apart, to thicken it.
void Label(ui::Hwnd h, fw::Dib* dib, int y, const char* utf8, int size) {
    // Drawing the same text at x 7 and x 8 thickens its strokes.
    PanelText(h, dib, 7, y, utf8, size, kBlack);
    PanelText(h, dib, 8, y, utf8, size, kBlack);
}

void MakeDisplay(TablePictures& p, int w, int h) {
    // Template and display are both made here at the same size, so RestoreDisplay can copy the
    // whole template over the display.
    p.templ = fw::Dib::CreateBlank(w, h, shell::GetPaletteTableC());
    p.display = fw::Dib::CreateBlank(w, h, shell::GetPaletteTableC());
}

void RestoreDisplay(TablePictures& p) {
    // Each draw starts from a fresh copy of the template, clearing the previous figures while
    // keeping the labels; if either picture is missing, nothing is copied.
    if (p.templ && p.display)
        fw::HvDIBitBlt(p.display.get(), 0, 0, p.templ->GetWidth(), p.templ->GetHeight(),
                       p.templ.get(), 0, 0, 0);
}

using zv::core::Sjis;

ui::ColorRef RowColor(std::uint8_t state) {
    // State 1 draws in white; every other state, including a country that does not select, draws
    // in grey.
    return state == 1 ? 0xFFFFFF : kGrey;
}

// ---- the camp window --------------------------------------------------------------------------

constexpr int kCampBlock = 133;

void BuildCampTemplate(const PanelWorld&, ui::Hwnd h, TablePictures& pictures) {
    auto picture = LoadPicture("cmp_inf.bmp");
    const int w = picture && picture->HasBits() ? picture->GetWidth() : 200;
    // Without the picture the template is 200 wide and four blocks of 133 high (532), blank apart
    // from its labels.
    const int ht = picture && picture->HasBits() ? picture->GetHeight() : 4 * kCampBlock;
    MakeDisplay(pictures, w, ht);
    if (picture && picture->HasBits())
        fw::HvDIBitBlt(pictures.templ.get(), 0, 0, w, ht, picture.get(), 0, 0, 0);
    static const char* const kRows[6] = {"ユーザー", " 軍  団 ", " 状  態 ",
                                         " 同  盟 ", " 収  入 ", " 部隊数 "};
    for (int c = 0; c < 4; ++c) {
        // Block c starts at 5 + 133c; its six row labels follow 22 pixels lower, 18 apart, so
        // block 1 has its title at 138 and rows at 160, 178, up to 250.
        const int off = 5 + kCampBlock * c;
        Label(h, pictures.templ.get(), off, " 陣 営 ", 16);
        for (int k = 0; k < 6; ++k) Label(h, pictures.templ.get(), off + 22 + 18 * k, kRows[k], 14);
    }
}

void CenteredText(ui::Hwnd h, fw::Dib* dib, int top, const CampRow& row, int size) {
    // Values are centred in a 124-pixel box from x 72 to 196, one 18-pixel row high.
    const ui::Rect box{72, top, 196, top + 18};
    fw::DrawTextShadowedOnDib(h, dib, box, row.text.c_str(), size, 1, row.color, ui::DT_CENTER);
}

int NameSize(const CampRow& row) {
    // Texts of 20 bytes or more drop to size 10 so long names fit the box.
    return row.text.size() >= 20 ? 10 : 12;
}

bool SinglePlay(const PanelWorld& world) {
    // A panel world without a simulation counts as single play.
    return world.simulation == nullptr || world.simulation->IsSinglePlay();
}

void DrawCampInfo(const PanelWorld& world, ui::Hwnd h, TablePictures& pictures) {
    RestoreDisplay(pictures);
    fw::Dib* dib = pictures.display.get();
    rules::TableDirectory* tables = world.tables;
    if (dib == nullptr || tables == nullptr) {
        InvalidateAndUpdate(h);
        return;
    }
    // Each country's mark is one quarter of campMark's width, and mark a is taken from column a.
    fw::Dib* marks = pictures.files.Get("campMark.bmp");
    const int m = marks->HasBits() ? marks->GetWidth() / 4 : 0;
    rules::CountryCursor country(*tables);
    for (int c = 0; c < 4; ++c) {
        if (!country.Select(c)) continue;
        // Block c's first value row is at 44 + 133c; the name sits 18 above it and the other
        // values follow 18 apart.
        const int y = 44 + kCampBlock * c;
        const CampRow player =
            SinglePlay(world) ? CampPlayerText(world, c) : CampParticipantText(world, c);
        CenteredText(h, dib, y - 18, player, NameSize(player));
        const CampRow corps = CampCorpsText(world, c);
        CenteredText(h, dib, y, corps, NameSize(corps));
        CenteredText(h, dib, y + 18, CampStateText(world, c), 14);
        country.Select(c);
        // Only the four country bits count, and the country's own bit is cleared; for c = 1 and
        // mask 0b0111 the allies are 0b0101, countries 0 and 2.
        const std::uint8_t allies = country.GetAllianceMask() & 0x0F & ~(1u << c);
        if (allies == 0) {
            CenteredText(h, dib, y + 36, {Sjis("同盟なし"), RowColor(country.GetState())}, 14);
        } else if (m > 0) {
            int n = 0;
            for (int a = 0; a < 4; ++a) n += (allies >> a) & 1;
            // The marks step 15 pixels apart, so the start shifts left as more are shown: 0 for
            // one, 7 for two, 15 for three.
            const int shift = n == 1 ? 0 : n == 2 ? -7 : -15;
            // For m = 14 and two allies, x starts at 54 + 73 - 7 = 120 and the second mark goes at
            // 135.
            int x = (123 - m) / 2 + 73 + shift;
            for (int a = 0; a < 4; ++a) {
                if (!((allies >> a) & 1)) continue;
                fw::HvDIBitBlt(dib, x, y + 36, m, marks->GetHeight(), marks, a * m, 0, 0);
                x += 15;
            }
        }
        CenteredText(h, dib, y + 54, CampIncomeText(world, c), 14);
        CenteredText(h, dib, y + 72, CampTroopCountText(world, c), 14);
    }
    InvalidateAndUpdate(h);
}

// ---- the site window --------------------------------------------------------------------------

constexpr int kSiteHeight = 276;

void BuildSiteTemplate(const PanelWorld&, ui::Hwnd h, TablePictures& pictures) {
    auto picture = LoadPicture("siteNum.bmp");
    const bool ok = picture && picture->HasBits();
    // The template is 24 header rows, six 36-row kind blocks copied from the picture's rows 24 to
    // 59, and a 36-row total block from rows 60 on: 24 + 216 + 36 = 276, kSiteHeight.
    const int w = ok ? picture->GetWidth() : 412;
    MakeDisplay(pictures, w, kSiteHeight);
    if (ok) {
        fw::Dib* t = pictures.templ.get();
        fw::HvDIBitBlt(t, 0, 0, w, 24, picture.get(), 0, 0, 0);
        for (int k = 0; k < 6; ++k) fw::HvDIBitBlt(t, 0, 24 + 36 * k, w, 36, picture.get(), 0, 24, 0);
        fw::HvDIBitBlt(t, 0, 240, w, 36, picture.get(), 0, 60, 0);
    }
    static const char* const kKinds[6] = {"首都", "大都市", "都市", "町", "空港", "軍港"};
    // Labels sit 12 rows into each kind block, starting at 36.
    for (int k = 0; k < 6; ++k) Label(h, pictures.templ.get(), 36 + 36 * k, kKinds[k], 14);
}

void Figure(ui::Hwnd h, fw::Dib* dib, int x, int y, const char* format, long value) {
    char text[32];
    // The figure is formatted into a 32-byte buffer and written in white at size 14.
    std::snprintf(text, sizeof text, format, value);
    PanelText(h, dib, x, y, text, 14, 0xFFFFFF);
}

void DrawSiteInfo(const PanelWorld& world, ui::Hwnd h, TablePictures& pictures) {
    RestoreDisplay(pictures);
    fw::Dib* dib = pictures.display.get();
    rules::TableDirectory* tables = world.tables;
    if (dib != nullptr && tables != nullptr) {
        long kindSites[6] = {}, kindIncome[6] = {}, allSites = 0, allIncome = 0;
        // Five owner columns (0 to 4), 59 pixels apart from x 57, while per-kind and overall sums
        // build up for the last column.
        for (int o = 0; o <= 4; ++o) {
            const int x = 57 + 59 * o;
            long sites = 0, income = 0;
            for (int k = 0; k < 6; ++k) {
                const long n = rules::CountSitesOfKind(*tables, std::uint8_t(o), k);
                const long g = rules::GetIncomeFromSiteKind(*tables, std::uint8_t(o), k);
                // Within kind block k, the site count goes on the upper line (27 + 36k) and its
                // income 18 below.
                Figure(h, dib, x, 27 + 36 * k, "%8ld", n);
                Figure(h, dib, x, 45 + 36 * k, "%8ld", g);
                sites += n, income += g, kindSites[k] += n, kindIncome[k] += g;
            }
            Figure(h, dib, x, 244, "%8ld", sites);
            Figure(h, dib, x, 262, "%8ld", income);
            allSites += sites, allIncome += income;
        }
        for (int k = 0; k < 6; ++k) {
            // The column at x 352 holds each kind's sum over all five owners, and its last two
            // lines the grand totals.
            Figure(h, dib, 352, 27 + 36 * k, "%8ld", kindSites[k]);
            Figure(h, dib, 352, 45 + 36 * k, "%8ld", kindIncome[k]);
        }
        Figure(h, dib, 352, 244, "%8ld", allSites);
        Figure(h, dib, 352, 262, "%8ld", allIncome);
    }
    InvalidateAndUpdate(h);
}

// ---- the troop-count window -------------------------------------------------------------------

constexpr int kTroopNumHeight = 152;

void BuildTroopNumTemplate(const PanelWorld&, ui::Hwnd h, TablePictures& pictures) {
    auto picture = LoadPicture("frcNum.bmp");
    const bool ok = picture && picture->HasBits();
    // The template is a 24-row header, six 18-row bands copied from the picture's rows 24 to 41
    // and a 20-row total band from row 42: 24 + 108 + 20 = 152, kTroopNumHeight.
    const int w = ok ? picture->GetWidth() : 378;
    MakeDisplay(pictures, w, kTroopNumHeight);
    if (ok) {
        fw::Dib* t = pictures.templ.get();
        fw::HvDIBitBlt(t, 0, 0, w, 24, picture.get(), 0, 0, 0);
        for (int k = 0; k < 6; ++k) fw::HvDIBitBlt(t, 0, 24 + 18 * k, w, 18, picture.get(), 0, 24, 0);
        fw::HvDIBitBlt(t, 0, 132, w, 20, picture.get(), 0, 42, 0);
    }
    static const char* const kRows[6] = {"航空機", "ヘリ", "車両", "司令部", "艦船", "潜水艦"};
    for (int k = 0; k < 6; ++k) Label(h, pictures.templ.get(), 27 + 18 * k, kRows[k], 14);
}

void DrawTroopNum(const PanelWorld& world, ui::Hwnd h, TablePictures& pictures) {
    RestoreDisplay(pictures);
    fw::Dib* dib = pictures.display.get();
    rules::TableDirectory* tables = world.tables;
    if (dib != nullptr && tables != nullptr) {
        long rows[6] = {}, all = 0;
        for (int c = 0; c < 4; ++c) {
            // One column per country, 59 pixels apart from x 82; categories 1 to 6 map to rows 0
            // to 5.
            const int x = 82 + 59 * c;
            long total = 0;
            for (int i = 1; i <= 6; ++i) {
                // Vehicles leave out the headquarters troops, which have their own row.
                const long n = rules::CountCountryTroopsByCategory(*tables, std::uint8_t(c), i);
                Figure(h, dib, x, 27 + 18 * (i - 1), "%4ld", n);
                total += n, rows[i - 1] += n;
            }
            Figure(h, dib, x, 136, "%4ld", total);
            all += total;
        }
        // The column at x 318 holds each category's sum over the four countries and, at row 136,
        // the overall total.
        for (int i = 0; i < 6; ++i) Figure(h, dib, 318, 27 + 18 * i, "%4ld", rows[i]);
        Figure(h, dib, 318, 136, "%4ld", all);
    }
    InvalidateAndUpdate(h);
}

// ---- the common window class ------------------------------------------------------------------

struct TableWindowKind {
    const char* className;
    const char* title;
    K kind;
    void (*build)(const PanelWorld&, ui::Hwnd, TablePictures&);
    void (*draw)(const PanelWorld&, ui::Hwnd, TablePictures&);
};

// The order here must match the refresh-message tuple below and the indexes
// RegisterInfoWindowClass and the Create functions pass.
constexpr TableWindowKind kTableWindows[3] = {
    {"CampInfoWindow", "陣営情報", K::CampInfoWnd, BuildCampTemplate, DrawCampInfo},
    {"SiteInfoWindow", "建物一覧", K::SiteListWnd, BuildSiteTemplate, DrawSiteInfo},
    {"TroopNumWindow", "部隊数一覧", K::TroopNumListWnd, BuildTroopNumTemplate, DrawTroopNum},
};
// The refresh message of each (no parameters).
template <int N>
using TableRefresh = std::tuple_element_t<
    N, std::tuple<msg::CampInfoRefresh, msg::SiteInfoRefresh, msg::TroopNumRefresh>>;

// A table window of kind N: its template and the picture it shows.
template <int N>
class TableWindow final : public ui::WindowBase<TableWindow<N>, PanelWorld> {
    using Base = ui::WindowBase<TableWindow<N>, PanelWorld>;
    static constexpr const TableWindowKind& k = kTableWindows[N];

  public:
    static constexpr ui::WindowDesc kDesc =
        WithBackground(PanelDesc(k.className, 0x02C20001), kLightGray);
    using Messages = ui::Handles<TableRefresh<N>>;
    using Base::Base;

    // Redraws the display picture from the template; the draw function itself invalidates and
    // updates the window.
    void On(TableRefresh<N>) {
        k.draw(this->Context(), this->Handle(), pictures_);
        this->Default();
    }

  private:
    ui::LResult DefaultProc(uint32_t msg, ui::WParam w, ui::LParam l) override {
        return ui::DefMDIChildProc(this->Handle(), msg, w, l);
    }
    bool OnCreate() override {
        const ui::Hwnd h = this->Handle();
        k.build(this->Context(), h, pictures_);
        // The client area is sized to the template, which build has just made.
        SizePanelToClient(h, pictures_.templ->GetWidth(), pictures_.templ->GetHeight());
        k.draw(this->Context(), h, pictures_);
        return true;
    }
    void OnPaint(ui::Canvas& canvas, const ui::Rect& dirty) override {
        // Painting only copies the already drawn display picture.
        fw::PaintFromBitmap(canvas, dirty, pictures_.display.get());
    }
    void OnDestroy() override {
        pictures_.templ.reset();
        pictures_.display.reset();
        shell::ForgetWindowOfKind(k.kind, this->Handle());
        this->Default();
    }
    ui::LResult OnMessage(uint32_t msg, ui::WParam w, ui::LParam l) override {
        // Each time the window is shown it sends itself a refresh, so the figures are current
        // after being hidden; the message then goes to default handling.
        if (msg == ui::WM_SHOWWINDOW && w != 0) TableRefresh<N>::Send(this->Handle());
        (void)l;
        return this->Default();
    }

    TablePictures pictures_;
};

template <int N>
ui::Hwnd CreateTableWindow(ui::Hwnd mdiClient, bool show) {
    // With no current panel world, no window is made and a null handle is returned.
    PanelWorld* world = CurrentPanelWorld();
    if (world == nullptr) return {};
    constexpr int kDefault = ui::MdiCreateStruct::CW_USEDEFAULT_MDI;
    const ui::Hwnd h =
        TableWindow<N>::CreateMdi(*world, mdiClient, Sjis(kTableWindows[N].title).c_str(), kDefault,
                                  kDefault, kDefault, kDefault);
    if (!h) return h;
    // The new handle is registered under the kind before it is shown or hidden.
    shell::SetWindowOfKind(kTableWindows[N].kind, h);
    ui::ShowWindow(h, show ? ui::SW_SHOWNORMAL : ui::SW_HIDE);
    return h;
}

}  // namespace

// ---- the camp rows ------------------------------------------------------------------------------

namespace {
// The country's cursor and state; false when it does not select.
bool CampCountry(const PanelWorld& world, int c, std::uint8_t* state,
                 std::uint8_t* player = nullptr) {
    rules::TableDirectory* tables = world.tables;
    if (tables == nullptr) return false;
    rules::CountryCursor country(*tables);
    // A country that does not select leaves state and player untouched and makes every Camp*Text
    // row return empty grey text.
    if (!country.Select(c)) return false;
    *state = country.GetState();
    if (player) *player = country.GetParticipation();
    return true;
}
}  // namespace

CampRow CampPlayerText(const PanelWorld& world, int c) {
    std::uint8_t state = 0, player = 0;
    if (!CampCountry(world, c, &state, &player)) return {"", kGrey};
    // State 0 shows dashes; participation 0 or 3 counts as a user, 2 as dashes, and any other
    // value as the computer.
    const char* t = state == 0 ? "---"
                    : (player == 0 || player == 3) ? "ユーザー"
                    : player == 2 ? "---"
                                  : "コンピュータ";
    return {Sjis(t), RowColor(state)};
}

CampRow CampParticipantText(const PanelWorld& world, int c) {
    std::uint8_t state = 0, player = 0;
    if (!CampCountry(world, c, &state, &player)) return {"", kGrey};
    if (state == 0 || player == 2) return {"---", RowColor(state)};
    if (player == 1) return {Sjis("コンピュータ"), RowColor(state)};
    sim::SessionPort* session = world.simulation ? world.simulation->Session() : nullptr;
    if (session != nullptr) {
        // The session stores country c as c + 1 in a slot value; the first slot holding it gives
        // the lobby name shown.
        for (int slot = 0; slot < sim::kParticipantSlots; ++slot)
            if (session->GetSlotValue(slot) == std::uint32_t(c + 1))
                return {session->GetLobbyPlayerName(slot), RowColor(state)};
    }
    // No session, or no slot for this country, leaves the name empty in the state's colour.
    return {"", RowColor(state)};
}

CampRow CampCorpsText(const PanelWorld& world, int c) {
    std::uint8_t state = 0;
    if (!CampCountry(world, c, &state)) return {"", kGrey};
    if (state == 0) return {"---", kGrey};
    rules::ForceCursor force(*world.tables, std::uint8_t(c));
    // The corps name comes from force slot c of country c; a slot that does not select gives empty
    // text.
    if (!force.SelectSlot(std::uint8_t(c))) return {"", RowColor(state)};
    return {force.GetName(), RowColor(state)};
}

CampRow CampStateText(const PanelWorld& world, int c) {
    std::uint8_t state = 0;
    if (!CampCountry(world, c, &state)) return {"", kGrey};
    // Only states 0, 1 and 3 have a label; other states give empty text.
    const char* t = state == 0 ? "不参戦" : state == 1 ? "参  戦" : state == 3 ? "滅  亡" : "";
    return {Sjis(t), RowColor(state)};
}

CampRow CampIncomeText(const PanelWorld& world, int c) {
    std::uint8_t state = 0;
    if (!CampCountry(world, c, &state)) return {"", kGrey};
    // Income is shown only for states 1 and 3, right-aligned in nine characters; other states get
    // nine dashes.
    if (state != 1 && state != 3) return {"---------", RowColor(state)};
    char text[16];
    std::snprintf(text, sizeof text, "%9d",
                  int(rules::GetCountryIncome(*world.tables, std::uint8_t(c))));
    return {text, RowColor(state)};
}

CampRow CampTroopCountText(const PanelWorld& world, int c) {
    std::uint8_t state = 0;
    if (!CampCountry(world, c, &state)) return {"", kGrey};
    if (state == 0) return {"---", kGrey};
    rules::TableDirectory& tables = *world.tables;
    const std::uint8_t player = fw::GetPlayerCountry();
    // Troop counts appear only for a country in state 1 or 3 that is allied with the player's
    // country, the sum of categories 1 to 6 in three characters; every other country shows dashes.
    if ((state == 1 || state == 3) && rules::AreCountriesAllied(tables, std::uint8_t(c), player) == 1) {
        int n = 0;
        for (int i = 1; i <= 6; ++i) n += rules::CountCountryTroopsByCategory(tables, std::uint8_t(c), i);
        char text[16];
        std::snprintf(text, sizeof text, "%3d", n);
        return {text, RowColor(state)};
    }
    return {"---", RowColor(state)};
}

bool RegisterInfoWindowClass(InfoWindowClass which) {
    switch (which) {
        case InfoWindowClass::Camp:
            return TableWindow<0>::Register();
        case InfoWindowClass::Site:
            return TableWindow<1>::Register();
        case InfoWindowClass::TroopNum:
            return TableWindow<2>::Register();
        default:
            // The list classes follow the three table classes: a value of 3 registers the
            // unit-kind list and any other remaining value the terrain list.
            return RegisterInfoListClass(int(which) - 3);
    }
}

ui::Hwnd CreateCampInfoWindow(ui::Hwnd mdiClient, bool show) {
    return CreateTableWindow<0>(mdiClient, show);
}
ui::Hwnd CreateSiteInfoWindow(ui::Hwnd mdiClient, bool show) {
    return CreateTableWindow<1>(mdiClient, show);
}
ui::Hwnd CreateTroopNumWindow(ui::Hwnd mdiClient, bool show) {
    return CreateTableWindow<2>(mdiClient, show);
}

}  // namespace zv::panels
