/*
 * Runs the map playability check on the world's tables and shows the report in dialog 320.
 * BuildMapCheckReport turns the findings into text, and RunMapCheck writes that text into the
 * report box. The dialog class calls RunMapCheck once, in OnInit. Both openers register the
 * template before each opening; the modal one takes the installed world.
 */
#include "mapview/MapCheckDialog.h"

#include "framework/gui/WindowUtilities.h"
#include "mapview/MapWorld.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogBase.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/files/MapCheck.h"

namespace zv::mapview {

void RegisterMapCheckDialog() {
    ui::DialogTemplate t;
    t.number = kMapCheckDialog;
    t.title = "マップチェック";
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
    t.cx = 260;
    t.cy = 150;
    t.items = {
        {kIdMapCheckReport, "EDIT", "", 8, 8, 244, 112,
         ui::ES_MULTILINE | ui::ES_READONLY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP},
        {kIdMapCheckClose, "BUTTON", "終了", 102, 128, 56, 14, ui::WS_TABSTOP | ui::BS_DEFPUSHBUTTON},
    };
    ui::DialogRegistry::Global().Add(std::move(t));
}

// clean may be null; when given, it is true only for an empty finding list, and the verdict line
// is chosen from the same test.
std::string BuildMapCheckReport(const rules::TableDirectory& tables, bool* clean) {
    const auto findings = rules::CheckMapPlayable(tables);
    std::string text;
    for (const rules::MapCheckFinding& f : findings) text += f.message + "\r\n";
    text += rules::MapCheckVerdict(!findings.empty());
    if (clean != nullptr) *clean = findings.empty();
    return text;
}

int RunMapCheck(MapWorld& world, ui::Hwnd dialog) {
    // Without tables the report box is left as it was and the result is 0, the same as for a map
    // with findings.
    if (world.tables == nullptr) return 0;
    bool clean = false;
    const std::string report = BuildMapCheckReport(*world.tables, &clean);
    // The report is built in UTF-8 and converted to Shift JIS for the control.
    ui::SetDlgItemText(dialog, kIdMapCheckReport, core::Utf8ToSjis(report));
    return clean ? 1 : 0;
}

namespace {

// The check's report: made once when the dialog opens.
class MapCheckDialog final : public ui::DialogBase<MapCheckDialog, MapWorld> {
  public:
    using DialogBase::DialogBase;

  private:
    bool OnInit() override {
        ui::Rect r{};
        ui::GetWindowRect(Handle(), &r);
        fw::CenterWindowOnScreen(Handle(), r.right - r.left, r.bottom - r.top, 0);
        RunMapCheck(Context(), Handle());
        // The report is to be read, not edited: the focus goes to 終了, so that the text does
        // not open all selected (as a box of text given the focus would be) and Enter closes.
        ui::SetFocus(ui::GetDlgItem(Handle(), kIdMapCheckClose));
        // Puts the caret at the start with nothing selected, so the report shows from its first
        // line.
        ui::SendDlgItemMessage(Handle(), kIdMapCheckReport, ui::EM_SETSEL, 0, 0);
        return false;
    }
    void OnCommand(int id, int, ui::Hwnd) override {
        // Commands other than 終了 go to the default handling; 終了 ends with 1 and the system-menu
        // close with 0, which becomes the modal result.
        if (id != kIdMapCheckClose) return Default();
        End(1);
    }
    void OnClose() override { End(0); }
};

}  // namespace

ui::Hwnd OpenMapCheckDialog(MapWorld& world, ui::Hwnd owner) {
    RegisterMapCheckDialog();
    return MapCheckDialog::Open(world, owner, kMapCheckDialog);
}

intptr_t ShowMapCheckDialog(ui::Hwnd owner) {
    MapWorld* world = CurrentMapWorld();
    if (world == nullptr) return -1;
    RegisterMapCheckDialog();
    return MapCheckDialog::Run(*world, owner, kMapCheckDialog);
}

}  // namespace zv::mapview
