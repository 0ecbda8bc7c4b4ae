// The organisation dialog run modally, as the corps manager's 編集 runs it: what it writes.

#include <cstring>

#include "organize/tests/OrganizeFixture.h"
#include "rules/records/ForceRecord.h"
#include "rules/troops/TroopMembers.h"

namespace zv::organize::testing {
namespace {

// Runs the organisation dialog modally through RunCorpsEditor and drives it with queued steps. The
// step list and its cursor are static members because the timer callback is a captureless lambda
// and cannot reach the fixture instance.
class OrganizeSave : public OrganizeTest {
  protected:
    // Runs the editor on a corps file; the steps run one after another from a timer while the
    // modal dialog is up, each after the input of the one before has been handled.
    int RunEditor(const std::string& file, std::vector<std::function<void(ui::Hwnd)>> steps) {
        // Steps are stored before the timer is set, since the callback reads them. gNext restarts
        // at 0 so a second RunEditor in one test, as CancelAlwaysAsksBeforeClosing does, begins at
        // its own first step.
        gSteps = std::move(steps);
        gNext = 0;
        // Auto-advance is on only while the modal editor runs, and is switched off again once
        // RunCorpsEditor returns.
        screen->SetAutoAdvance(true);
        // Timer 91 fires every 30 ms and each tick runs one step. The step gets the dialog handle
        // read from the organize state at that moment, so it always sees the dialog that is
        // current then. Once the list is used up, the timer kills itself through the id it was
        // handed.
        ui::SetTimer({}, 91, 30, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            if (gNext >= gSteps.size()) {
                ui::KillTimer({}, id);
                return;
            }
            // The cursor moves on before the step runs. If a step pumps input and a tick arrives
            // during it, that tick takes the next step instead of repeating this one.
            const std::size_t n = gNext++;
            gSteps[n](GetOrganizeState().dialog);
        });
        // Blocks until the modal editor closes. The tests expect 1 after 保存して閉じる and 0 after
        // キャンセル.
        const int result = RunCorpsEditor(owner, file);
        screen->SetAutoAdvance(false);
        // Drops the lambdas before the test's locals that they capture by reference go out of
        // scope.
        gSteps.clear();
        return result;
    }
    // The lists are children of the list tab control, so the lookup goes two levels down.
    ui::Hwnd ListIn(ui::Hwnd dialog, int id) { return ui::GetDlgItem(ui::GetDlgItem(dialog, kIdListTabs), id); }
    // LVM_GETITEMRECT reads which rectangle to return from the left field on input, so left is set
    // to LVIR_BOUNDS before sending. The row's centre is then turned into a screen point by At.
    ui::Point RowPoint(ui::Hwnd dialog, int id, int row) {
        ui::Rect r{};
        r.left = ui::LVIR_BOUNDS;
        ui::SendMessage(ListIn(dialog, id), ui::LVM_GETITEMRECT, ui::WParam(row), reinterpret_cast<ui::LParam>(&r));
        return At(ListIn(dialog, id), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Drop point for formation slot `slot`: a fixed offset from that slot's panel origin, inside
    // the troop display that sits within the info tab control.
    ui::Point PanelPoint(ui::Hwnd dialog, int slot) {
        ui::Hwnd display = ui::GetDlgItem(ui::GetDlgItem(dialog, kIdInfoTabs), kIdTroopDisplay);
        return At(display, kPanelOrigins[slot].x + 76, kPanelOrigins[slot].y + 30);
    }
    // Steps that choose an altitude code and drag a unit onto a panel.
    void AddCompose(std::vector<std::function<void(ui::Hwnd)>>& steps, int code, int unit, int slot) {
        // Combo items are zero-based and altitude codes start at 1, so code 4 selects item 3.
        // CB_SETCURSEL raises no notification, so CBN_SELCHANGE is sent by hand for the dialog to
        // react.
        steps.push_back([code](ui::Hwnd d) {
            ui::SendDlgItemMessage(d, kIdAltitudeCombo, ui::CB_SETCURSEL, ui::WParam(code - 1), 0);
            ui::SendMessage(d, ui::WM_COMMAND, ui::MakeWParam(kIdAltitudeCombo, ui::CBN_SELCHANGE), 0);
        });
        steps.push_back([this, unit](ui::Hwnd d) {
            int row = -1;
            // Looks the unit up in the dialog's row table and stops at the first match.
            for (int r = 0; r < kUnitRowCapacity && row < 0; ++r) {
                if (GetOrganizeState().unitRows[std::size_t(r)] == unit) row = r;
            }
            // A missing unit fails the step, and so does a match at row 0.
            ASSERT_GT(row, 0);
            // Scrolls the row into view first, so the rectangle taken next is one the mouse can
            // hit.
            ui::SendMessage(ListIn(d, kIdUnitList), ui::LVM_ENSUREVISIBLE, ui::WParam(row), 0);
            const ui::Point p = RowPoint(d, kIdUnitList, row);
            // Press on the row, then move 8 pixels so a drag begins. The drop over the panel is
            // the next step, which runs after this input has been handled.
            screen->MouseMove(p.x, p.y);
            screen->MouseDown(p.x, p.y);
            screen->MouseMove(p.x + 8, p.y + 8);
        });
        steps.push_back([this, slot](ui::Hwnd d) {
            const ui::Point p = PanelPoint(d, slot);
            screen->MouseMove(p.x, p.y);
            screen->MouseUp(p.x, p.y);
        });
    }
    // Five empty steps at 30 ms each give about 150 ms, more than one 100 ms period of the
    // dialog's timer, before the click at the button's centre.
    void AddClick(std::vector<std::function<void(ui::Hwnd)>>& steps, int id) {
        // Give the dialog's 100 ms timer time to bring the buttons up to date.
        for (int i = 0; i < 5; ++i) steps.push_back([](ui::Hwnd) {});
        steps.push_back([this, id](ui::Hwnd d) {
            const ui::Point p = Centre(ui::GetDlgItem(d, id));
            screen->Click(p.x, p.y);
        });
    }

    // Writes a corps file holding a cleared force with a fixed name, so each test starts from a
    // known empty corps in the corps directory.
    void MakeEmptyCorps(const std::string& file) {
        rules::ForceCursor fc(tables, 5, nullptr);
        fc.SelectSlot(5);
        fc.ClearForce();
        fc.SetName(core::Utf8ToSjis("保存試験").c_str());
        ASSERT_TRUE(fc.SaveUserForceFile(world.corpsDirectory, file.c_str()).ok);
    }

    // Shared with the timer callback. Inline statics let them be defined inside the class.
    static inline std::vector<std::function<void(ui::Hwnd)>> gSteps;
    static inline std::size_t gNext = 0;
};

// One troop is composed, registered and saved. The file must be the fixed header followed by the
// working Force record, must load back into the same record and troop, and no other file may be
// written.
TEST_F(OrganizeSave, SaveAndCloseWritesTheCorpsItWasReadFromByteForByte) {
    MakeEmptyCorps("useFrc10.prm");
    CopyDefaultCorps("useFrc00.prm");
    // Snapshot of another corps file, which the save must leave byte-identical.
    const auto untouched = ReadFile("useFrc00.prm");
    const int tank = Unit("鉄牙 主力戦車");
    std::vector<std::function<void(ui::Hwnd)>> steps;
    AddCompose(steps, 4, tank, 1);
    AddClick(steps, kIdRegisterTroop);
    AddClick(steps, kIdSaveAndClose);
    EXPECT_EQ(RunEditor("useFrc10.prm", std::move(steps)), 1);

    const auto bytes = ReadFile("useFrc10.prm");
    // The first 16 bytes are compared raw against the expected header. The record after them must
    // equal the first kForceRecordSize bytes of the Force table the editor worked in.
    ASSERT_EQ(bytes.size(), rules::kCorpsFileSize);
    const std::uint8_t header[16] = {105, 0, 1, 0, 0x66, 0x06, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), header, 16), 0);
    const std::uint8_t* working = tables.GetTableBase(rules::TableId::Force);
    EXPECT_EQ(std::memcmp(bytes.data() + 16, working, rules::kForceRecordSize), 0);
    // Read back into country 0's slot (slot 1), the corps is the one composed.
    rules::ForceCursor back(tables, 0, nullptr);
    back.SelectSlot(0);
    ASSERT_TRUE(back.LoadUserForceFile(world.corpsDirectory, "useFrc10.prm").ok);
    // This load places the record one record's size past the table base, and it must match the
    // saved working record.
    EXPECT_EQ(std::memcmp(tables.GetTableBase(rules::TableId::Force) + rules::kForceRecordSize, working,
                          rules::kForceRecordSize),
              0);
    // Troop 0 of the loaded corps must hold the tank as member 1 and carry its generated name.
    back.SelectForceTroop(0);
    EXPECT_EQ(back.GetMemberUnit(1), tank);
    EXPECT_EQ(core::SjisToUtf8(back.TroopCursor::GetName()), "第001陸上隊");
    EXPECT_EQ(ReadFile("useFrc00.prm"), untouched);  // the last file read before is not touched
    // Scratch mode must be off once the editor has closed.
    EXPECT_FALSE(workspace.ScratchOn());
}

// A troop is registered and then cancelled. The discard question is shown, the run returns 0, and
// the file stays byte-identical.
TEST_F(OrganizeSave, CancelAnsweredYesWritesNothing) {
    MakeEmptyCorps("useFrc10.prm");
    const auto before = ReadFile("useFrc10.prm");
    std::vector<std::function<void(ui::Hwnd)>> steps;
    AddCompose(steps, 4, Unit("鉄牙 主力戦車"), 0);
    AddClick(steps, kIdRegisterTroop);
    AddClick(steps, kIdCancel);
    EXPECT_EQ(RunEditor("useFrc10.prm", std::move(steps)), 0);
    EXPECT_TRUE(BoxSaid("変更した内容が失われます。よろしいですか？"));
    EXPECT_EQ(ReadFile("useFrc10.prm"), before);
}

// キャンセル always asks, whether the corps changed or was only looked at (another altitude
// chosen): No keeps the editor open, Yes closes it and writes nothing.
TEST_F(OrganizeSave, CancelAlwaysAsksBeforeClosing) {
    MakeEmptyCorps("useFrc10.prm");
    const auto before = ReadFile("useFrc10.prm");
    std::vector<std::function<void(ui::Hwnd)>> steps;
    steps.push_back([](ui::Hwnd d) {
        // Item 3 is altitude code 4, the same choice AddCompose makes for code 4. Only the view
        // changes and no troop is registered.
        ui::SendDlgItemMessage(d, kIdAltitudeCombo, ui::CB_SETCURSEL, 3, 0);
        ui::SendMessage(d, ui::WM_COMMAND, ui::MakeWParam(kIdAltitudeCombo, ui::CBN_SELCHANGE), 0);
    });
    AddClick(steps, kIdCancel);
    bool lookedOpenAfterNo = false;
    // Runs after the first cancel was answered No, and records whether the dialog is still there
    // and visible.
    steps.push_back([&](ui::Hwnd d) { lookedOpenAfterNo = d && ui::IsWindowVisible(d); });
    AddClick(steps, kIdCancel);
    // Message boxes take the answers in order: No to the first cancel keeps the editor open, Yes
    // to the second closes it.
    answers = {ui::IDNO, ui::IDYES};
    EXPECT_EQ(RunEditor("useFrc10.prm", std::move(steps)), 0);
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& b : boxes) EXPECT_EQ(b.text, "変更した内容が失われます。よろしいですか？");
    EXPECT_TRUE(lookedOpenAfterNo) << "No closed the editor";
    // After the run, the organize state must no longer name a dialog.
    EXPECT_FALSE(GetOrganizeState().dialog) << "the editor is still open";

    // Second round: a troop is registered before cancelling, which shows one more box first.
    steps.clear();
    AddCompose(steps, 4, Unit("鉄牙 主力戦車"), 0);
    AddClick(steps, kIdRegisterTroop);
    AddClick(steps, kIdCancel);
    bool openAfterNo = false;
    steps.push_back([&](ui::Hwnd d) { openAfterNo = d && ui::IsWindowVisible(d); });
    AddClick(steps, kIdCancel);
    boxes.clear();
    answers = {ui::IDYES, ui::IDNO, ui::IDYES};  // the registration's question, then キャンセル's
    EXPECT_EQ(RunEditor("useFrc10.prm", std::move(steps)), 0);
    int asked = 0;
    // Only the discard question is counted, leaving out the registration's box, so 2 means both
    // cancels asked it.
    for (const Box& b : boxes) asked += b.text == "変更した内容が失われます。よろしいですか？";
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(openAfterNo) << "No closed the editor";
    EXPECT_EQ(ReadFile("useFrc10.prm"), before);
}

// The user folder is renamed away mid-dialog. 保存して閉じる still returns 1, but it shows the save error
// in a box and the old file survives.
TEST_F(OrganizeSave, AFailedWriteSaysSoAndKeepsTheOldFile) {
    MakeEmptyCorps("useFrc10.prm");
    const auto before = ReadFile("useFrc10.prm");
    std::vector<std::function<void(ui::Hwnd)>> steps;
    AddCompose(steps, 4, Unit("鉄牙 主力戦車"), 0);
    AddClick(steps, kIdRegisterTroop);
    // The folder goes away while the dialog is open: nowhere to write the temporary file.
    steps.push_back([this](ui::Hwnd) { fs::rename(corpsDir / "USER", corpsDir / "AWAY"); });
    AddClick(steps, kIdSaveAndClose);
    const int result = RunEditor("useFrc10.prm", std::move(steps));
    // The folder is renamed back before any check, so the file read at the end finds it and later
    // tests find it in place.
    fs::rename(corpsDir / "AWAY", corpsDir / "USER");
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(GetOrganizeSaveError().empty());
    EXPECT_TRUE(BoxSaid(GetOrganizeSaveError()));
    EXPECT_EQ(ReadFile("useFrc10.prm"), before);
}

// Every altitude code registers the class troop creation uses everywhere: the members' class.
TEST_F(OrganizeSave, EveryAltitudeClassComesBackFromTheFile) {
    MakeEmptyCorps("useFrc10.prm");
    rules::UnitInfoCursor units(tables);
    rules::UnitKindCursor kinds(tables);
    int unitOfCode[7] = {-1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < tables.GetTableRecordCount(rules::TableId::UnitInfo); ++i) {
        // A unit qualifies only if it passes all three filters: class flag 0x10 on its kind, bit 1
        // in its production sides, and a kind other than 101.
        if (!units.Select(i) || !kinds.Select(units.GetUnitKind()) || !(kinds.GetClassFlags() & 0x10)) continue;
        if (!(units.GetProductionSides() & 1) || units.GetUnitKind() == 101) continue;
        const int code = AltitudeCodeOfUnit(units.GetAltitudeClass(), units.GetDefenceType());
        // Keeps the first qualifying unit for each altitude code. Index 0 stays unused, and codes
        // of 0 or less are skipped.
        if (code > 0 && unitOfCode[code] < 0) unitOfCode[code] = i;
    }
    std::vector<std::function<void(ui::Hwnd)>> steps;
    // Six compose-and-register rounds run in code order, and the read-back below expects troop t
    // to hold code t+1.
    for (int code = 1; code <= 6; ++code) {
        ASSERT_GE(unitOfCode[code], 0) << "no unit of code " << code;
        AddCompose(steps, code, unitOfCode[code], 0);
        AddClick(steps, kIdRegisterTroop);
    }
    AddClick(steps, kIdSaveAndClose);
    ASSERT_EQ(RunEditor("useFrc10.prm", std::move(steps)), 1);

    // Loading into another slot, 2, reads the saved corps again from the file.
    rules::ForceCursor back(tables, 2, nullptr);
    back.SelectSlot(2);
    ASSERT_TRUE(back.LoadUserForceFile(world.corpsDirectory, "useFrc10.prm").ok);
    for (int t = 0; t < 6; ++t) {
        back.SelectForceTroop(std::uint16_t(t));
        const int stored = back.GetTroopAltitudeClass();
        EXPECT_EQ(stored, AltitudeClassOfCode(t + 1)) << "troop " << t;
        // The stored class must equal both the code's class and the class RefreshAltitudeClass
        // computes from the members.
        EXPECT_EQ(stored, back.RefreshAltitudeClass()) << "troop " << t;
    }
}

}  // namespace
}  // namespace zv::organize::testing
