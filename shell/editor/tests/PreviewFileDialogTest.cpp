// The file dialogs with their preview pane: each default map in its three modes, the filter
// texts and the file selection.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "mapview/MapPreview.h"
#include "mapview/tests/EditorFixture.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/ProgramServices.h"
#include "shell/editor/EditorWorld.h"
#include "shell/editor/PreviewFileDialog.h"

namespace zv::shell {
namespace {

using mapview::testing::EditorFixture;

// Each test gets its own EditorWorld installed in the services, so the selection functions read
// and write `editor` rather than a world left behind by another test.
class PreviewDialog : public EditorFixture {
  public:
    void SetUp() override {
        EditorFixture::SetUp();
        services->editor = &editor;
        fw::SetProgramDirectory(mapview::testing::kProgramDir);
    }
    void TearDown() override {
        // Cleared before the base teardown, so nothing reached through the services can touch
        // `editor` once it is destroyed.
        services->editor = nullptr;
        EditorFixture::TearDown();
    }
    // Shows the open dialog with the preview; `act` runs once it is up and should close it.
    int Run(std::function<void(ui::Hwnd)> act) {
        // Stays -1 if the dialog body never ran, which fails any test expecting 0 or 1.
        int r = -1;
        RunModal(
            [&] {
                // The hook has to be in place before ShowFileDialog creates the dialog, or the
                // preview pane is not added to it.
                SetFileDialogHook(FilePreviewHook, kPreviewPaneTemplate);
                const std::string dir = mapview::testing::kProgramDir + "/MAP/";
                // Returns 0 on cancel and 1 on OK, as the tests below expect.
                r = ShowFileDialog({}, "マップファイル", "MAP?????.ddm", dir.c_str(), 0);
            },
            std::move(act));
        return r;
    }
    void ClickRow(ui::Hwnd dlg, const std::string& name) {
        // A missing row records a failure without ending the test, and the pump is skipped.
        if (!ui::testing::ClickListBoxRowNamed(*screen, ui::GetDlgItem(dlg, ui::lst1), name)) {
            ADD_FAILURE() << name << " not listed";
            return;
        }
        // Lets the dialog handle the selection change, so the preview exists before the caller
        // reads it.
        Pump();
    }
    // The child pane of the file dialog.
    static ui::Hwnd Pane(ui::Hwnd dlg) {
        // The pane is identified as the child that holds the mode button, not by its place among
        // the children. A null handle means no pane.
        for (ui::Hwnd c = ui::GetWindow(dlg, ui::GW_CHILD); c; c = ui::GetWindow(c, ui::GW_HWNDNEXT))
            if (ui::GetDlgItem(c, kIdPreviewNormal)) return c;
        return {};
    }

    // The dialogs' own world: no file chosen yet.
    EditorWorld editor;
};

TEST_F(PreviewDialog, EachDefaultMapInItsThreeModes) {
    // Hashes of the 128 x 128 pictures (8-bit pixels) of modes 0, 1 and 2.
    const std::map<std::string, std::array<std::uint64_t, 3>> golden = {
        {"MAP00001.ddm", {0xe848724fd0a89319ull, 0x70c33477dbb6e933ull, 0x2303b335d431e023ull}},
        {"MAP00002.ddm", {0xd0bfaaa31d782962ull, 0x877f4c1ff30afdd3ull, 0xf6ccf122363e1723ull}},
        {"MAP00003.ddm", {0x2fbd64ad2294b02dull, 0x573f30467a85b34bull, 0x6dcc800f70f06727ull}},
        {"MAP00004.ddm", {0xda79d5dc93bba4c0ull, 0xa7d59fe07bd94affull, 0xa46786e489b71f2full}},
    };
    const int r = Run([&](ui::Hwnd dlg) {
        const ui::Hwnd pane = Pane(dlg);
        ASSERT_TRUE(pane);
        // The pane opens in mode 0.
        EXPECT_TRUE(ui::IsDlgButtonChecked(pane, kIdPreviewNormal));
        for (const auto& [name, hashes] : golden) {
            ClickRow(dlg, name);
            const mapview::MapPreviewRecord* p = mapview::GetMapPreview();
            ASSERT_NE(p, nullptr) << name;
            // A nonzero country mask and a description show the file was actually read.
            EXPECT_NE(p->countryMask, 0) << name;
            EXPECT_NE(TextOf(pane, kIdPreviewDescription), "") << name;
            for (int mode = 0; mode < 3; ++mode) {
                // The mode buttons have consecutive IDs, so kIdPreviewNormal + 1 and + 2 select
                // modes 1 and 2.
                ClickItem(pane, kIdPreviewNormal + mode);
                EXPECT_EQ(GetFilePreviewMode(), mode);
                const std::uint64_t h = mapview::testing::PixelHash(*p->pictures[mode]);
                EXPECT_EQ(h, hashes[mode]) << name << " mode " << mode;
                Shot("mapedit_preview_" + name.substr(0, 8) + "_" + std::to_string(mode));
            }
            // Back to mode 0, so the next file starts in the default mode.
            ClickItem(pane, kIdPreviewNormal);
        }
        // Painted again for every file and mode pointed at, the pane draws from what it keeps.
        fw::DibReadLog reads;
        for (const auto& entry : golden) {
            ClickRow(dlg, entry.first);
            for (int mode = 0; mode < 3; ++mode) ClickItem(pane, kIdPreviewNormal + mode);
        }
        EXPECT_EQ(reads.Text(), "");
        ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    EXPECT_EQ(r, 0);
    EXPECT_STREQ(GetSelectedFilePath(), "") << "a cancelled dialog keeps the selection";
    EXPECT_EQ(mapview::GetMapPreview(), nullptr) << "the pane frees the preview when it closes";
    // Closing the dialog also puts the mode back to 0.
    EXPECT_EQ(GetFilePreviewMode(), 0);
}

TEST_F(PreviewDialog, ChoosingAFileFillsTheSelection) {
    const int r = Run([&](ui::Hwnd dlg) {
        ClickRow(dlg, "MAP00002.ddm");
        ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDOK, 0);
    });
    ASSERT_EQ(r, 1);
    const FileSelection& s = GetFileSelection();
    EXPECT_STREQ(s.name, "MAP00002");
    EXPECT_STREQ(s.extension, ".ddm");
    // The directory ends with its separator, so the path is the directory followed by the name and
    // extension.
    EXPECT_EQ(std::string(s.path), std::string(s.directory) + "MAP00002.ddm");
    // A path given directly is split the same way: name without extension, directory with its
    // trailing separator.
    SetFileSelection("C:\\ZV6\\MAP\\MAP00009.ddm");
    EXPECT_STREQ(GetSelectedFileName(), "MAP00009");
    EXPECT_STREQ(GetFileSelection().directory, "C:\\ZV6\\MAP\\");
}

TEST(FileFilter, LabelPatternAndDefaults) {
    using namespace std::string_literals;
    // The label, converted to Shift JIS, is followed by the pattern in parentheses, a NUL, the
    // pattern and a NUL; the s suffix keeps those NULs inside the string.
    EXPECT_EQ(BuildFileFilter("マップファイル", "MAP?????.ddm"),
              core::Utf8ToSjis("マップファイル") + "(MAP?????.ddm)\0MAP?????.ddm\0"s);
    // A null pattern becomes *.* and a null label becomes the default label.
    EXPECT_EQ(BuildFileFilter(nullptr, nullptr), core::Utf8ToSjis("すべてのファイル") + "(*.*)\0*.*\0"s);
    EXPECT_EQ(BuildFileFilter("ゲームファイル", nullptr), core::Utf8ToSjis("ゲームファイル") + "(*.*)\0*.*\0"s);
}

// The selection belongs to the installed editor world: another world does not see it, and
// without one nothing is kept and no dialog opens.
TEST(FileSelectionWorld, EachWorldKeepsItsOwn) {
    ScopedServices services;
    EditorWorld first, second;
    services->editor = &first;
    SetFileSelection("MAP/MAP00001.ddm");
    services->editor = &second;
    // The second world starts with an empty selection.
    EXPECT_STREQ(GetSelectedFilePath(), "");
    SetFileSelection("MAP/MAP00002.ddm");
    services->editor = &first;
    EXPECT_STREQ(GetSelectedFileName(), "MAP00001");
    EXPECT_STREQ(second.selection.name, "MAP00002");
    services->editor = nullptr;
    // With no world installed, the selection is dropped and no dialog opens (return 0).
    SetFileSelection("MAP/MAP00003.ddm");
    EXPECT_STREQ(GetSelectedFilePath(), "");
    EXPECT_EQ(ShowFileDialog({}, nullptr, nullptr, nullptr, 0), 0);
    // Nothing done while no world was installed reached the first world.
    EXPECT_STREQ(first.selection.name, "MAP00001");
}

}  // namespace
}  // namespace zv::shell
