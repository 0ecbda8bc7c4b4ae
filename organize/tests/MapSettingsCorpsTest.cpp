// The map settings dialog's 軍団選択 buttons through the corps dialogs the program gives them:
// dialog 318 "確認", dialog 317 "軍団選択" and the organisation dialog, driven by clicks.

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "mapview/MapSettingsDialog.h"
#include "mapview/MapWorld.h"
#include "organize/CorpsFiles.h"
#include "organize/tests/OrganizeFixture.h"
#include "platform/core/Sjis.h"
#include "rules/records/MapCursors.h"
#include "rules/records/TroopCursor.h"
#include "rules/testing/MapBuilder.h"

namespace zv::organize::testing {
namespace {

constexpr int kHeadquarters = 45;
constexpr int kTank = 23;

class MapSettingsCorps : public OrganizeTest {
  protected:
    // Corps files 00, 01 and 03 and an unreadable 02: the rows are 00, 01, 03 and the entries
    // 0-3, so the third row is entry 3. A map where blue and red take part, no corps chosen.
    void SetUp() override {
        OrganizeTest::SetUp();
        CopyThreeCorpsAndAnUnreadableOne();
        rules::testing::MapBuilder map(tables, 0);
        map.Title("試験地図").Country(0).Country(1);
        rules::CountryCursor countries(tables);
        countries.Select(0);
        countries.SetName(core::Utf8ToSjis("青"));
        countries.Select(1);
        countries.SetName(core::Utf8ToSjis("赤"));
        mapWorld.tables = &tables;
        mapWorld.corpsChooser = ChooseCountryCorpsNumber;
        mapWorld.messageSink = [this](ui::Hwnd, const std::string& text, const std::string& caption,
                                      std::uint32_t type) {
            editorBoxes.push_back({text, caption, type});
            return type == ui::MB_YESNO ? editorAnswer : int(ui::IDOK);
        };
        services->map = &mapWorld;
        mapview::RegisterMapSettingsDialogs();
    }
    void TearDown() override {
        OrganizeTest::TearDown();
        services->map = nullptr;
    }

    ui::Hwnd OpenSettings() {
        const ui::Hwnd dlg = mapview::OpenMapSettingsDialog(mapWorld, owner);
        EXPECT_TRUE(dlg);
        ui::ShowWindow(dlg, ui::SW_SHOW);
        Pump();
        settings = dlg;
        return dlg;
    }

    // A click on the corps button of `country`; each step then acts on the window that is active
    // when it comes (the next modal dialog), and the caption of that window is kept.
    void PressCorpsButton(int country, std::vector<std::function<void(ui::Hwnd)>> steps) {
        captionsSeen.clear();
        gSteps.assign(steps.begin(), steps.end());
        gFixture = this;
        screen->SetAutoAdvance(true);
        ArmNextStep();
        const ui::Point p = Centre(ui::GetDlgItem(settings, mapview::kIdCorpsButton + country));
        screen->Click(p.x, p.y);
        Pump();
        ui::KillTimer({}, gTimer);
        screen->SetAutoAdvance(false);
        EXPECT_TRUE(gSteps.empty()) << gSteps.size() << " steps found no dialog";
        gSteps.clear();
        gFixture = nullptr;
    }
    // After the last step, or with none, whatever dialog is still up is a failure and is closed.
    static void ArmNextStep() {
        gTimer = ui::SetTimer({}, 97, 60, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            ui::KillTimer({}, id);
            MapSettingsCorps* self = gFixture;
            if (!self) return;
            const ui::Hwnd active = ui::GetActiveWindow();
            if (gSteps.empty()) {
                if (active && active != self->settings && active != self->owner) {
                    ADD_FAILURE() << "a dialog is still open: " << core::SjisToUtf8(ui::GetWindowText(active));
                    ui::SendMessage(active, ui::WM_CLOSE, 0, 0);
                }
                return;
            }
            self->captionsSeen.push_back(core::SjisToUtf8(ui::GetWindowText(active)));
            const auto step = gSteps.front();
            gSteps.pop_front();
            // The step's own clicks move the clock: the next one waits for the dialog they open.
            step(active);
            ArmNextStep();
        });
    }

    void ClickItem(ui::Hwnd d, int id) {
        const ui::Point p = Centre(ui::GetDlgItem(d, id));
        screen->Click(p.x, p.y);
        Pump();
    }
    void ClickRow(ui::Hwnd d, int row) { ClickListRow(d, kIdCorpsList, row); }
    std::string ButtonText(int country) {
        return core::SjisToUtf8(ui::GetDlgItemText(settings, mapview::kIdCorpsButton + country));
    }
    // The force slot of a country, as bytes.
    std::vector<std::uint8_t> Slot(int country) {
        rules::ForceCursor fc(tables, std::uint8_t(country), nullptr);
        fc.SelectSlot(std::uint8_t(country));
        const std::uint8_t* at = fc.GetForceRecord()->data();
        return {at, at + rules::kForceRecordSize};
    }
    std::string SlotName(int country) {
        rules::ForceCursor fc(tables, std::uint8_t(country), nullptr);
        fc.SelectSlot(std::uint8_t(country));
        return core::SjisToUtf8(fc.GetName());
    }
    std::uint16_t SlotHasCorps(int country) {
        rules::ForceCursor fc(tables, std::uint8_t(country), nullptr);
        fc.SelectSlot(std::uint8_t(country));
        return fc.GetAssignedFlag();
    }
    // The corps file's force record as the country's slot holds it once chosen: header word 282
    // set to 1.
    std::vector<std::uint8_t> ChosenRecord(const std::string& name) {
        const auto bytes = ReadFile(name);
        std::vector<std::uint8_t> record(bytes.begin() + 16, bytes.begin() + 16 + rules::kForceRecordSize);
        record[282] = 1;
        record[283] = 0;
        return record;
    }
    // Country `country` holds the corps of `file`, chosen earlier: its slot and corps number.
    void GiveCorps(int country, const std::string& file, std::uint16_t number) {
        rules::ForceCursor fc(tables, std::uint8_t(country), nullptr);
        fc.SelectSlot(std::uint8_t(country));
        ASSERT_TRUE(fc.LoadUserForceFile(world.corpsDirectory, file.c_str()).ok);
        fc.SetAssignedFlag(1);
        rules::CountryCursor countries(tables);
        countries.Select(country);
        countries.SetSetting82(number);
    }
    // OK on the settings; the corps number the country then has.
    std::uint16_t ConfirmedCorpsNumber(int country) {
        ClickItem(settings, ui::IDOK);
        EXPECT_FALSE(ui::IsWindowVisible(settings)) << "the settings were refused";
        rules::CountryCursor countries(tables);
        countries.Select(country);
        return countries.GetSetting82();
    }

    mapview::MapWorld mapWorld;
    ui::Hwnd settings{};
    std::vector<Box> editorBoxes;
    int editorAnswer = ui::IDYES;
    std::vector<std::string> captionsSeen;
    static inline MapSettingsCorps* gFixture = nullptr;
    static inline std::deque<std::function<void(ui::Hwnd)>> gSteps;
    static inline uintptr_t gTimer = 0;
};

// Corps files but no corps yet: the corps choice comes at once, without the question; the chosen
// row's file goes into the country's slot, the button names the corps, and the map keeps the
// entry of that row as the country's corps number.
TEST_F(MapSettingsCorps, AChosenRowLoadsItsFileIntoTheCountrysSlot) {
    OpenSettings();
    std::string name, counts;
    PressCorpsButton(1, {[&](ui::Hwnd choice) {
        ClickRow(choice, 2);
        name = core::SjisToUtf8(ui::GetDlgItemText(choice, kIdCorpsName));
        counts = core::SjisToUtf8(ui::GetDlgItemText(choice, 1236));
        Shot("organize_map_settings_corps_choice");
        ClickItem(choice, kIdCorpsLoad);
    }});
    EXPECT_EQ(captionsSeen, std::vector<std::string>{"軍団選択"});
    EXPECT_EQ(counts, "高度別　　　　部隊数／小隊数");
    EXPECT_EQ(Slot(1), ChosenRecord("useFrc03.prm"));
    EXPECT_EQ(SlotHasCorps(1), 1);
    EXPECT_EQ(name, SlotName(1));
    EXPECT_EQ(ButtonText(1), SlotName(1));
    EXPECT_EQ(ButtonText(0), "軍団選択") << "blue's button is left alone";
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(editorBoxes.empty());
    EXPECT_EQ(ConfirmedCorpsNumber(1), 3);
}

// A country with a corps, and corps files: dialog 318 asks what to do first. Each of its buttons,
// and the cancels of the dialogs behind them.
TEST_F(MapSettingsCorps, WithACorpsTheConfirmationOffersLoadEditAndCancel) {
    GiveCorps(0, "useFrc01.prm", 1);
    const auto before = Slot(0);
    OpenSettings();
    const std::string corpsName = SlotName(0);
    ASSERT_EQ(ButtonText(0), corpsName);

    // キャンセル of 318: the slot and the corps number stay.
    std::vector<std::string> buttons;
    PressCorpsButton(0, {[&](ui::Hwnd confirm) {
        for (int id : {kIdCorpsLoad, kIdCorpsEditSelected, kIdCorpsCancel})
            buttons.push_back(core::SjisToUtf8(ui::GetDlgItemText(confirm, id)));
        Shot("organize_map_settings_corps_confirm");
        ClickItem(confirm, kIdCorpsCancel);
    }});
    EXPECT_EQ(captionsSeen, std::vector<std::string>{"確認"});
    EXPECT_EQ(buttons, (std::vector<std::string>{"新規軍団読み込み", "選択軍団の編集", "キャンセル"}));
    EXPECT_EQ(Slot(0), before);
    EXPECT_EQ(ButtonText(0), corpsName);

    // 新規軍団読み込み, then キャンセル of 317: nothing changes either.
    PressCorpsButton(0, {[&](ui::Hwnd confirm) { ClickItem(confirm, kIdCorpsLoad); },
                         [&](ui::Hwnd choice) { ClickItem(choice, kIdCorpsCancel); }});
    EXPECT_EQ(captionsSeen, (std::vector<std::string>{"確認", "軍団選択"}));
    EXPECT_EQ(Slot(0), before);

    // 新規軍団読み込み and a row: the file of that row replaces the corps.
    PressCorpsButton(0, {[&](ui::Hwnd confirm) { ClickItem(confirm, kIdCorpsLoad); },
                         [&](ui::Hwnd choice) {
                             ClickRow(choice, 0);
                             ClickItem(choice, kIdCorpsLoad);
                         }});
    EXPECT_EQ(captionsSeen, (std::vector<std::string>{"確認", "軍団選択"}));
    EXPECT_EQ(Slot(0), ChosenRecord("useFrc00.prm"));
    EXPECT_EQ(ButtonText(0), SlotName(0));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ConfirmedCorpsNumber(0), 0);
}

TEST_F(MapSettingsCorps, CancellingTheChoiceKeepsTheCorpsNumber) {
    GiveCorps(0, "useFrc01.prm", 1);
    OpenSettings();
    PressCorpsButton(0, {[&](ui::Hwnd confirm) { ClickItem(confirm, kIdCorpsCancel); }});
    EXPECT_EQ(ConfirmedCorpsNumber(0), 1) << "the corps the button still names stays the country's";
}

// 選択軍団の編集: the organisation dialog works on a copy of the country's slot, and 保存して終了
// puts the edited corps back into the slot; no corps file is written. Its キャンセル keeps the
// slot as it was.
TEST_F(MapSettingsCorps, EditingStoresTheEditedCorpsBackIntoTheSlot) {
    GiveCorps(0, "useFrc01.prm", 7);
    const auto before = Slot(0);
    const std::string corpsName = SlotName(0);
    const auto files = [this] {
        std::vector<std::vector<std::uint8_t>> all;
        for (const char* f : {"useFrc00.prm", "useFrc01.prm", "useFrc02.prm", "useFrc03.prm"})
            all.push_back(ReadFile(f));
        return all;
    };
    const auto filesBefore = files();
    OpenSettings();

    // キャンセル in the organisation dialog (its question answered Yes).
    PressCorpsButton(0, {[&](ui::Hwnd confirm) { ClickItem(confirm, kIdCorpsEditSelected); },
                         [&](ui::Hwnd) {
                             rules::ForceCursor work(tables, kWorkingForce, &workspace);
                             work.SelectSlot(kWorkingForce);
                             work.SetName(core::Utf8ToSjis("捨てる名").c_str());
                             ui::SendMessage(GetOrganizeState().dialog, ui::WM_COMMAND, kIdCancel, 0);
                         }});
    EXPECT_EQ(captionsSeen.size(), 2u);
    EXPECT_EQ(Slot(0), before);
    EXPECT_EQ(ButtonText(0), corpsName);

    std::string title;
    PressCorpsButton(0, {[&](ui::Hwnd confirm) { ClickItem(confirm, kIdCorpsEditSelected); },
                         [&](ui::Hwnd) {
                             title = core::SjisToUtf8(GetOrganizeState().title);
                             // What the dialog edits: the working force.
                             rules::ForceCursor work(tables, kWorkingForce, &workspace);
                             work.SelectSlot(kWorkingForce);
                             work.SetName(core::Utf8ToSjis("改編軍団").c_str());
                             ui::SendMessage(GetOrganizeState().dialog, ui::WM_COMMAND, kIdSaveAndClose, 0);
                         }});
    EXPECT_EQ(captionsSeen.size(), 2u);
    // "%s %s": the corps' name and its production type's name.
    rules::ForceCursor slot(tables, 0, nullptr);
    slot.SelectSlot(0);
    EXPECT_EQ(title, corpsName + " " +
                         core::SjisToUtf8(std::string(rules::GetProductionTypeName(tables, slot.GetProductionType()))));
    EXPECT_EQ(SlotName(0), "改編軍団");
    EXPECT_EQ(ButtonText(0), "改編軍団");
    EXPECT_EQ(SlotHasCorps(0), 1);
    EXPECT_EQ(files(), filesBefore) << "no corps file is written";
    EXPECT_EQ(ConfirmedCorpsNumber(0), 7) << "an edit keeps the corps number";
}

// Without corps files: a country with a corps goes straight to the organisation dialog; one
// without gets nothing at all.
TEST_F(MapSettingsCorps, WithoutCorpsFilesOnlyTheCountrysOwnCorpsCanBeEdited) {
    GiveCorps(0, "useFrc01.prm", 4);
    for (const char* f : {"useFrc00.prm", "useFrc01.prm", "useFrc02.prm", "useFrc03.prm"})
        fs::remove(corpsDir / "USER" / f);
    OpenSettings();
    const auto red = Slot(1);
    PressCorpsButton(1, {});
    EXPECT_TRUE(captionsSeen.empty());
    EXPECT_EQ(Slot(1), red);
    EXPECT_EQ(SlotHasCorps(1), 0);
    EXPECT_EQ(ButtonText(1), "軍団選択");

    bool organising = false;
    PressCorpsButton(0, {[&](ui::Hwnd) {
        organising = GetOrganizeState().dialog != ui::Hwnd{};
        ui::SendMessage(GetOrganizeState().dialog, ui::WM_COMMAND, kIdSaveAndClose, 0);
    }});
    EXPECT_TRUE(organising) << "the organisation dialog came without dialog 318";
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ConfirmedCorpsNumber(1), 0xFFFF);
    rules::CountryCursor countries(tables);
    countries.Select(0);
    EXPECT_EQ(countries.GetSetting82(), 4);
}

// Troops of the country on the map: the question comes first; No ends the command, Yes takes
// the troops back and the choice follows.
TEST_F(MapSettingsCorps, TroopsOnTheMapAreRecalledAfterTheQuestion) {
    {
        rules::testing::MapBuilder map(tables, 0);
        map.Title("試験地図").Country(0).Country(1);
        map.AddTroop(0, 5, 5, {kHeadquarters}, "司令部");
        map.AddTroop(0, 6, 5, {kTank}, "戦車隊");
        map.AddTroop(1, 20, 5, {kTank}, "赤戦車");
    }
    rules::CountryCursor countries(tables);
    countries.Select(0);
    countries.SetName(core::Utf8ToSjis("青"));
    const auto countOnMap = [this](int country) {
        rules::TroopCursor troops(tables);
        int n = 0;
        for (std::uint16_t t = 0; t < rules::kMapTroopCount; ++t)
            if (troops.Select(t) && troops.GetRecord()->IsUsed() && troops.GetRecord()->Country() == country) ++n;
        return n;
    };
    ASSERT_EQ(countOnMap(0), 2);
    OpenSettings();

    editorAnswer = ui::IDNO;
    PressCorpsButton(0, {});
    ASSERT_EQ(editorBoxes.size(), 1u);
    EXPECT_EQ(editorBoxes[0].text,
              "青国の部隊はマップに配置されています。作業を続けるには部隊を回収しなければなりません。回収してよろしいですか？");
    EXPECT_EQ(editorBoxes[0].caption, "軍団選択");
    EXPECT_EQ(editorBoxes[0].type, std::uint32_t(ui::MB_YESNO));
    EXPECT_EQ(countOnMap(0), 2);

    editorAnswer = ui::IDYES;
    PressCorpsButton(0, {[&](ui::Hwnd choice) {
        ClickRow(choice, 1);
        ClickItem(choice, kIdCorpsLoad);
    }});
    EXPECT_EQ(editorBoxes.size(), 2u);
    EXPECT_EQ(captionsSeen, std::vector<std::string>{"軍団選択"});
    EXPECT_EQ(countOnMap(0), 0) << "blue's troops went back";
    EXPECT_EQ(countOnMap(1), 1) << "red's stay";
    EXPECT_EQ(Slot(0), ChosenRecord("useFrc01.prm"));
    EXPECT_EQ(ConfirmedCorpsNumber(0), 1);
}

// A file that changed after the list was made is refused in the corps files' own words, and the
// country's slot keeps what it had.
TEST_F(MapSettingsCorps, AFileRefusedAtLoadingIsNamedWithItsReason) {
    OpenSettings();
    const auto before = Slot(1);
    PressCorpsButton(1, {[&](ui::Hwnd choice) {
        ClickRow(choice, 2);
        std::ofstream(corpsDir / "USER" / "useFrc03.prm", std::ios::binary | std::ios::trunc) << "gone";
        ClickItem(choice, kIdCorpsLoad);
    }});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "useFrc03.prmは読み込めません。\n軍団ファイルではありません。");
    EXPECT_EQ(Slot(1), before);
    EXPECT_EQ(ButtonText(1), "軍団選択");
    EXPECT_EQ(ConfirmedCorpsNumber(1), 0xFFFF);
}

}  // namespace
}  // namespace zv::organize::testing
