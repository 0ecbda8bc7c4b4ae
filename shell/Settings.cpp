/*
 * Reads and writes the game's settings in ZV6WIN.INI in the program directory: integer options in
 * section Environ, window placements in Windows and file names in FILE. Each read first asks
 * ReadAhead to prefetch every known key of its section. A macro gives each Environ option a getter
 * with its default and a putter that cuts the value to the option's width. A placement is stored
 * as the text "flags,left,top,width,height,visible"; loading parses it, fits it to the parent area
 * and applies it to the window, and saving writes the window's current rectangle back.
 * ApplyDisplaySettings pushes the stored options to the info and panel windows, the menu-check
 * hook and the map window.
 */
#include "shell/Settings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/ProcessState.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Window.h"
#include "shell/MessageTypes.h"
#include "shell/ShellWorld.h"

namespace zv::shell {

namespace {

constexpr const char* kEnviron = "Environ";
constexpr const char* kWindows = "Windows";
constexpr const char* kFile = "FILE";
constexpr std::size_t kPathBufferSize = 260;
// Strings read out keep at most 79 bytes plus the terminator, so output buffers need 80 bytes.
constexpr std::size_t kValueLimit = 80;  // bytes a read keeps, terminator included

enum class Width { Byte, U16, I16, Int };

// The stored value of an option: the setter's argument cut to the option's width.
int CutToWidth(int value, Width width) {
    switch (width) {
        case Width::Byte:
            return static_cast<uint8_t>(value);
        case Width::U16:
            return static_cast<uint16_t>(value);
        case Width::I16:
            return static_cast<int16_t>(value);
        case Width::Int:
            return value;
    }
    return value;
}

int PutEnvironCut(const char* key, int value, Width width) {
    return PutEnvironInt(key, CutToWidth(value, width));
}

std::string Cut(std::string value) {
    // The value keeps the length SjisCutLength gives for 79 bytes, so the terminator still fits in
    // 80.
    value.resize(core::SjisCutLength(value, kValueLimit - 1));
    return value;
}

char* CopyOut(const std::string& value, char* out) {
    if (out == nullptr) return nullptr;
    const std::string v = Cut(value);
    // out must hold 80 bytes; a null out returns null and writes nothing.
    std::memcpy(out, v.data(), v.size());
    out[v.size()] = '\0';
    return out;
}

// One signed decimal field: blanks, a sign, digits up to the first other byte.
int ParseField(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    int64_t v = 0;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
        // The value is capped at 2^31 while it is built, so a long digit run cannot overflow
        // before the clamp.
        v = std::min<int64_t>(v * 10 + (field[i++] - '0'), int64_t(INT32_MAX) + 1);
    }
    if (negative) v = -v;
    // Examples: " -12x" gives -12, "abc" and "" give 0, "99999999999" gives INT32_MAX and
    // "-2147483648" is exact.
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Splits into at most `count` fields; returns how many the text has.
int SplitFields(std::string_view text, char separator, int count, int* out) {
    int n = 0;
    std::size_t start = 0;
    while (n < count) {
        // Each field runs to the next separator or to the end of the text.
        const std::size_t end = text.find(separator, start);
        out[n++] =
            ParseField(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // An empty text still counts one field with value 0. "1,,3" gives 1, 0 and 3 and returns 3,
    // and fields beyond count are ignored.
    return n;
}

std::string PlacementText(int flags, const PlacementRect& r, int visible) {
    char text[96];
    // Six ints of at most 11 characters with five commas fit well within 96 bytes.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", flags, r.left, r.top, r.width, r.height,
                  visible);
    return text;
}

// Every key the game reads in a section, read ahead together the first time one is asked for:
// in a settings file of any size the section then costs one pass, whatever it holds.
constexpr std::string_view kEnvironKeys[] = {
    "GameSpeed",   "FightMine",      "FightOther",    "FightSimple",   "PaneConf",
    "BGM",         "SOUND",          "Map",           "MapSize",       "MapFrame",
    "Lader",       "Supply",         "Move",          "Troop",         "Info",
    "DispPanel",   "MaxAttackRenge", "AttackRengeMagnifying",            "HexSizeKind",
    "FrameSwidth", "MapDispKind",    "MapOtherDispSwitch",               "TroopManeDispSwitch",
    "DrawType",    "RbuttonType",    "PenType",       "AriaType",      "DeleteType",
    "SprayAriaType", "SprayNumType", "DispTerType",   "UserName"};

void ReadAhead(const std::string& file, std::string_view section) {
    // Sections are matched ignoring case; any other section is read without prefetch.
    if (core::EqualsIgnoringCase(section, kEnviron)) {
        core::IniPrefetch(file, section, kEnvironKeys);
    } else if (core::EqualsIgnoringCase(section, kWindows)) {
        // The key list is built once, from WindowKindName of every kind in order.
        static const std::vector<std::string_view> names = [] {
            std::vector<std::string_view> all;
            for (int kind = 0; kind < kWindowKindCount; ++kind) all.push_back(WindowKindName(kind));
            return all;
        }();
        core::IniPrefetch(file, section, names);
    }
}

// A stored placement as the window may take it: within its parent's client area (the MDI
// client's, for the windows placed in its coordinates), or the desktop's for a window without a
// parent, as a whole; a size that is no size is the one the caller came with. A file edited by
// hand, or written on a larger screen, must not put the window where nobody can see or reach it,
// and what is written back at the end is then the fitted place.
PlacementRect FitPlacement(ui::Hwnd window, uint32_t style, PlacementRect r,
                           const PlacementRect& incoming) {
    // Example: in an 800 × 600 area a stored 900, -20, 1000 × 700 with a thick frame becomes 0, 0,
    // 800 × 600. A fixed 300 × 200 window is placed at 500, 0.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    if (r.width <= 0) r.width = incoming.width;
    if (r.height <= 0) r.height = incoming.height;
    ui::Rect area{};
    const ui::Hwnd parent = (style & ui::WS_CHILD) ? ui::GetParent(window) : ui::Hwnd{};
    ui::GetClientRect(parent ? parent : ui::GetDesktopWindow(), &area);
    // Before the area is known only the corner and the incoming sizes are applied.
    if (area.Width() <= 0 || area.Height() <= 0) return r;  // nothing to fit into yet
    // These apply only when the incoming size was also zero or less, and then the window takes the
    // whole area.
    if (r.width <= 0) r.width = area.Width();
    if (r.height <= 0) r.height = area.Height();
    r.width = std::min(r.width, area.Width());
    r.height = std::min(r.height, area.Height());
    // A window that keeps its size is placed by the size it has.
    ui::Rect now{};
    ui::GetWindowRect(window, &now);
    const bool sized = (style & ui::WS_THICKFRAME) != 0;
    // A window without a thick frame keeps its own size, so its corner is limited by that size
    // rather than the stored one.
    const int width = sized ? r.width : std::min(now.Width(), area.Width());
    const int height = sized ? r.height : std::min(now.Height(), area.Height());
    r.left = std::min(r.left, area.Width() - width);
    r.top = std::min(r.top, area.Height() - height);
    return r;
}

void CheckMark(int command, int value) {
    // The game's marks need nothing: without a hook nothing is called.
    if (const MenuCheckHook hook = CurrentShellWorld().menuCheckHook.load())
        hook(command, value != 0 ? 1 : 0);
}

}  // namespace

std::string GetIniFilePath() {
    // The file always lies in the program directory; there is no per-user location.
    return std::string(fw::GetProgramDirectory()) + "\\ZV6WIN.INI";
}

char* GetIniFilePath(char* buffer) {
    if (buffer == nullptr) return nullptr;
    const std::string path = GetIniFilePath();
    // Longer paths are cut to 259 characters, so buffer must hold 260 bytes.
    const std::size_t n = std::min(path.size(), kPathBufferSize - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    return buffer;
}

int GetProfileIntFrom(const char* section, const char* key, int def) {
    // A null section or key returns the default without touching the file.
    if (section == nullptr || key == nullptr) return def;
    const std::string file = GetIniFilePath();
    ReadAhead(file, section);
    return core::IniGetInt(file, section, key, def);
}

int PutProfileIntTo(const char* section, const char* key, int value) {
    if (section == nullptr || key == nullptr) return 0;
    // The value is written as decimal text; the result is 1 only when the write succeeds.
    return core::IniWriteString(GetIniFilePath(), section, key, std::to_string(value)) ? 1 : 0;
}

int GetEnvironInt(const char* key, int def) {
    return GetProfileIntFrom(kEnviron, key, def);
}
int PutEnvironInt(const char* key, int value) {
    return PutProfileIntTo(kEnviron, key, value);
}
int GetWindowsInt(const char* key, int def) {
    return GetProfileIntFrom(kWindows, key, def);
}
int PutWindowsInt(const char* key, int value) {
    return PutProfileIntTo(kWindows, key, value);
}

char* GetUserNameSetting(const char* section, const char* key, const char* def, char* out) {
    // A null default reads as empty, and a null section or key gives that fallback, cut to 79
    // bytes.
    const std::string fallback = def ? def : "";
    if (section == nullptr || key == nullptr) return CopyOut(fallback, out);
    const std::string file = GetIniFilePath();
    ReadAhead(file, section);
    return CopyOut(core::IniGetString(file, section, key, fallback), out);
}

int PutUserNameSetting(const char* section, const char* key, const char* text) {
    if (section == nullptr || key == nullptr || text == nullptr) return 0;
    return core::IniWriteString(GetIniFilePath(), section, key, text) ? 1 : 0;
}

char* GetFileSetting(const char* key, const char* def, char* out) {
    return GetUserNameSetting(kFile, key, def, out);
}

int PutFileSetting(const char* key, const char* text) {
    return PutUserNameSetting(kFile, key, text);
}

// Each use defines a getter that reads Environ with its default and a putter that stores the value
// cut to the named width.
#define ZV_ENVIRON_OPTION(Getter, Putter, key, def, width) \
    int Getter() {                                         \
        return GetEnvironInt(key, def);                    \
    }                                                      \
    int Putter(int v) {                                    \
        return PutEnvironCut(key, v, Width::width);        \
    }

// For example, PutGameSpeed(260) stores 4, and a missing key reads as 5.
ZV_ENVIRON_OPTION(GetGameSpeed, PutGameSpeed, "GameSpeed", 5, Byte)
ZV_ENVIRON_OPTION(GetFightMine, PutFightMine, "FightMine", 1, U16)
ZV_ENVIRON_OPTION(GetFightOther, PutFightOther, "FightOther", 1, U16)
ZV_ENVIRON_OPTION(GetFightSimple, PutFightSimple, "FightSimple", 1, U16)
ZV_ENVIRON_OPTION(GetPaneConf, PutPaneConf, "PaneConf", 62, U16)
ZV_ENVIRON_OPTION(GetBgm, PutBgm, "BGM", 1, Byte)
ZV_ENVIRON_OPTION(GetSound, PutSound, "SOUND", 1, Byte)
ZV_ENVIRON_OPTION(GetMapOption, PutMapOption, "Map", 0, Byte)
ZV_ENVIRON_OPTION(GetMapSize, PutMapSize, "MapSize", 0, Byte)
ZV_ENVIRON_OPTION(GetMapFrame, PutMapFrame, "MapFrame", 0, Byte)
ZV_ENVIRON_OPTION(GetLader, PutLader, "Lader", 0, Byte)
ZV_ENVIRON_OPTION(GetSupply, PutSupply, "Supply", 0, Byte)
ZV_ENVIRON_OPTION(GetMove, PutMove, "Move", 0, Byte)
ZV_ENVIRON_OPTION(GetTroop, PutTroop, "Troop", 0, Byte)
ZV_ENVIRON_OPTION(GetInfo, PutInfo, "Info", 0, Byte)
ZV_ENVIRON_OPTION(GetDispPanel, PutDispPanel, "DispPanel", 1, Byte)
ZV_ENVIRON_OPTION(GetMaxAttackRenge, PutMaxAttackRenge, "MaxAttackRenge", 15, Byte)
ZV_ENVIRON_OPTION(GetAttackRengeMagnifying, PutAttackRengeMagnifying, "AttackRengeMagnifying", 20,
                  Byte)
ZV_ENVIRON_OPTION(GetHexSizeKind, PutHexSizeKind, "HexSizeKind", 2, U16)
ZV_ENVIRON_OPTION(GetFrameSwidth, PutFrameSwidth, "FrameSwidth", 1, Int)
ZV_ENVIRON_OPTION(GetMapDispKind, PutMapDispKind, "MapDispKind", 0, Int)
ZV_ENVIRON_OPTION(GetMapOtherDispSwitch, PutMapOtherDispSwitch, "MapOtherDispSwitch", 0, U16)
ZV_ENVIRON_OPTION(GetDrawType, PutDrawType, "DrawType", 0, I16)
ZV_ENVIRON_OPTION(GetRbuttonType, PutRbuttonType, "RbuttonType", 2, I16)
ZV_ENVIRON_OPTION(GetPenType, PutPenType, "PenType", 0, Int)
ZV_ENVIRON_OPTION(GetAriaType, PutAriaType, "AriaType", 1064, Int)
ZV_ENVIRON_OPTION(GetDeleteType, PutDeleteType, "DeleteType", 0, I16)
ZV_ENVIRON_OPTION(GetSprayAriaType, PutSprayAriaType, "SprayAriaType", 0, I16)
ZV_ENVIRON_OPTION(GetSprayNumType, PutSprayNumType, "SprayNumType", 0, I16)
ZV_ENVIRON_OPTION(GetDispTerType, PutDispTerType, "DispTerType", 7, I16)

#undef ZV_ENVIRON_OPTION

int GetTroopManeDispSwitch() {
    // This option has only a reader, so any value in the file passes through uncut.
    return GetEnvironInt("TroopManeDispSwitch", 0);
}

int SplitIntList(int count, char separator, int* out, const char* text) {
    // The result is always 1. out is zeroed first, so missing fields read 0: count 4 with ';' and
    // "5;6" gives 5, 6, 0, 0.
    if (out == nullptr || count <= 0) return 1;
    std::fill(out, out + count, 0);
    if (text != nullptr) SplitFields(text, separator, count, out);
    return 1;
}

void ReadPlacementValues(const char* key, int* flags, PlacementRect* rect, int* visible) {
    int f = flags ? *flags : 0, v = visible ? *visible : 0;
    PlacementRect r = rect ? *rect : PlacementRect{};
    // The fields start as the incoming values, and parsed fields overwrite them from the front. A
    // stored "1,10,20" changes only flags, left and top.
    int fields[6] = {f, r.left, r.top, r.width, r.height, v};
    if (key != nullptr) {
        // A missing key reads as the incoming values; a short value keeps the rest of them.
        const std::string file = GetIniFilePath();
        ReadAhead(file, kWindows);
        // The default text is built from the incoming values, so a missing key parses back to
        // those same values.
        const std::string text = Cut(core::IniGetString(file, kWindows, key, PlacementText(f, r, v)));
        int parsed[6];
        const int n = SplitFields(text, ',', 6, parsed);
        std::copy(parsed, parsed + n, fields);
    }
    if (flags) *flags = fields[0];
    if (rect) *rect = {fields[1], fields[2], fields[3], fields[4]};
    if (visible) *visible = fields[5];
}

int WritePlacementValues(const char* key, int flags, const PlacementRect& rect, int visible) {
    if (key == nullptr) return 0;
    return core::IniWriteString(GetIniFilePath(), kWindows, key,
                                PlacementText(flags, rect, visible))
               ? 1
               : 0;
}

int LoadWindowPlacement(int kind, int* flags, PlacementRect* rect, int* visible) {
    const ui::Hwnd window = GetWindowOfKind(kind);
    if (!window) return 0;  // also every number that is no kind
    int f = flags ? *flags : 0, v = visible ? *visible : 0;
    PlacementRect r = rect ? *rect : PlacementRect{};
    const PlacementRect incoming = r;
    // The key is the window kind's name, and a null output pointer still reads into local copies.
    ReadPlacementValues(std::string(WindowKindName(kind)).c_str(), &f, &r, &v);
    const uint32_t style = uint32_t(ui::GetWindowLong(window, ui::GWL_STYLE));
    r = FitPlacement(window, style, r, incoming);
    if (flags) *flags = f;
    if (rect) *rect = r;
    if (visible) *visible = v;
    // Only windows with a thick frame take the stored size; the others are only moved.
    ui::SetWindowPos(window, ui::HWND_TOP, r.left, r.top, r.width, r.height,
                     (style & ui::WS_THICKFRAME) ? 0 : ui::SWP_NOSIZE);
    // A visible flag of 0 does not hide the window; only a non-zero flag shows it.
    if (v != 0) ui::ShowWindow(window, ui::SW_SHOWNORMAL);
    return 1;
}

void SaveWindowPlacement(int kind) {
    const ui::Hwnd window = GetWindowOfKind(kind);
    if (!window) return;
    ui::Rect r;
    if (!ui::GetWindowRect(window, &r)) return;
    ui::Point corner{r.left, r.top};
    const uint32_t style = uint32_t(ui::GetWindowLong(window, ui::GWL_STYLE));
    // Popups keep screen coordinates; other windows are converted to the MDI client's coordinates,
    // or their parent's when no MDI client exists.
    if (!(style & ui::WS_POPUP)) {
        // MDI children are placed in the MDI client's coordinates.
        ui::Hwnd client = GetWindowOfKind(WindowKind::MdiWnd);
        if (!client) client = ui::GetParent(window);
        ui::ScreenToClient(client, &corner);
    }
    // The flags field is always saved as 0.
    WritePlacementValues(std::string(WindowKindName(kind)).c_str(), 0,
                         {corner.x, corner.y, r.Width(), r.Height()},
                         ui::IsWindowVisible(window) ? 1 : 0);
}

void SetMenuCheckHook(MenuCheckHook hook) {
    CurrentShellWorld().menuCheckHook.store(hook);
}

int ApplyDisplaySettings() {
    // The table window follows the Info option, and the panel manager follows DispPanel.
    ui::ShowWindow(GetWindowOfKind(WindowKind::TableGroopWnd),
                   GetInfo() != 0 ? ui::SW_SHOW : ui::SW_HIDE);
    const ui::Hwnd panels = GetWindowOfKind(WindowKind::PanelManeger);
    if (GetDispPanel() != 0) {
        // The panels are laid out before they are shown.
        ui::SendMessage(panels, WM_LAYOUT_PANELS, 0, 0);
        ui::ShowWindow(panels, ui::SW_SHOW);
    } else {
        ui::ShowWindow(panels, ui::SW_HIDE);
    }

    CheckMark(kCmdBgm, GetBgm());
    CheckMark(kCmdSound, GetSound());
    const int mine = GetFightMine(), other = GetFightOther();
    CheckMark(kCmdFightMine, mine);
    CheckMark(kCmdFightOther, other);
    // This writes FightSimple to the file as a side effect, so the stored value changes as well.
    if (mine == 0 && other == 0) PutFightSimple(0);  // no fights shown: no simple display either
    CheckMark(kCmdFightSimple, GetFightSimple());

    const ui::Hwnd map = GetWindowOfKind(WindowKind::MapWnd);
    const struct {
        int option;
        int value;
    } options[] = {{1, GetMapSize()}, {2, GetMapFrame()}, {3, GetSupply()},
                   {4, GetMove()},    {6, GetLader()},    {0, GetMapOption()}};
    for (const auto& o : options) {
        msg::MapDisplaySetting::Send(map, o.option, o.value);
    }
    // The troop captions are set to the stored mode outright. Stepping them on
    // (kCmdCycleTroopDisplay) as many times as the stored number moved a map that already showed
    // a mode somewhere else on every re-application.
    const int troop = GetTroop();
    // A stored Troop value outside 0-4 sends caption mode 0.
    const int captions = troop >= 0 && troop <= 4 ? troop : 0;
    msg::MapDisplaySetting::Send(map, kMapOptionTroopCaptions, captions);
    return 1;
}

int ReapplyDisplaySettings() {
    // This applies every setting again exactly as ApplyDisplaySettings does.
    return ApplyDisplaySettings();
}

}  // namespace zv::shell
