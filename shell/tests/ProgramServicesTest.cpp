/*
 * Tests that ScopedServices installs a ProgramServices block for the life of a scope and puts the
 * previous block back when the scope closes. Lookups such as GetShellTables, the framework's
 * program directory and the window-of-kind functions all go through whichever block is current. A
 * nested scope starts as a copy of the enclosing one, so each test fills in only the fields it
 * needs, and with no scope open the current services are null. The second group runs each piece of
 * shell state through two ShellWorld objects in nested scopes, showing that the state belongs to
 * the installed world.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/ProcessState.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "rules/context/TableDirectory.h"
#include "shell/ChatWindow.h"
#include "shell/Palettes.h"
#include "shell/ProgramServices.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellTables.h"
#include "shell/ShellWorld.h"
#include "shell/WindowRegistry.h"
#include "shell/skin/SkinControls.h"

namespace zv::shell {
namespace {

TEST(ProgramServices, ScopesNestAndPutBackWhatWasInstalled) {
    ASSERT_EQ(CurrentServices(), nullptr);
    rules::TableDirectory outerTables;
    rules::TableDirectory innerTables;
    {
        ScopedServices outer;
        outer->tables = &outerTables;
        EXPECT_EQ(GetShellTables(), &outerTables);
        {
            // The inner scope starts as a copy of the outer one and changes only its own.
            ScopedServices inner;
            EXPECT_EQ(inner->tables, &outerTables);
            inner->tables = &innerTables;
            EXPECT_EQ(GetShellTables(), &innerTables);
            EXPECT_EQ(outer->tables, &outerTables);
        }
        // `&*outer` is the address of the block the outer scope holds, so this proves the inner
        // scope put back that same block when it closed.
        EXPECT_EQ(CurrentServices(), &*outer);
        EXPECT_EQ(GetShellTables(), &outerTables);
    }
    EXPECT_EQ(CurrentServices(), nullptr);
    EXPECT_EQ(GetShellTables(), nullptr);
}

TEST(ProgramServices, TheProcessStateGoesToTheFrameworkAndComesBack) {
    // Taken before any scope opens, so the last check shows the framework's own process state is
    // back and not just some directory.
    const std::string builtInDirectory = fw::GetProgramDirectory();
    fw::ProcessState mine;
    mine.programDirectory = "/nowhere/";
    {
        // Only `process` is named, so the other fields take their defaults.
        ScopedServices services(ProgramServices{.process = &mine});
        EXPECT_EQ(std::string(fw::GetProgramDirectory()), "/nowhere/");
        // The setter writes into the installed process state, so `mine` sees the 2 through its
        // atomic `playerCountry`.
        fw::SetPlayerCountry(2);
        EXPECT_EQ(mine.playerCountry.load(), 2);
    }
    EXPECT_EQ(std::string(fw::GetProgramDirectory()), builtInDirectory);
}

TEST(ProgramServices, TheRegistryOfTheServicesAnswersUntilTheyGo) {
    // A window manager has to exist before CreateWindowEx can make the frame.
    ui::WindowManager wm(std::make_unique<ui::HeadlessBackend>(320, 240));
    const ui::Hwnd frame = ui::CreateWindowEx(0, "STATIC", "", ui::WS_POPUP, 0, 0, 10, 10, {}, 0,
                                              nullptr, nullptr);
    WindowRegistry registry;
    {
        ScopedServices services(ProgramServices{.registry = &registry});
        // The free function writes to the registry of the current services, not to a program-wide
        // one.
        SetWindowOfKind(WindowKind::FrameWnd, frame);
        EXPECT_EQ(registry.GetWindowOfKind(WindowKind::FrameWnd), frame);
    }
    // The built-in registry never saw the frame.
    EXPECT_FALSE(GetWindowOfKind(WindowKind::FrameWnd));
    // The registry object outlives the scope and still holds the handle; only the lookup path
    // changed when the scope closed.
    EXPECT_EQ(registry.GetWindowOfKind(WindowKind::FrameWnd), frame);
    ui::DestroyWindow(frame);
}

}  // namespace
}  // namespace zv::shell

namespace zv::shell {
namespace {

// A stub session whose overrides all return zero or "played by no person"; only its address
// matters to the chat-session case.
struct SilentSession : ChatSession {
    int SessionState() override { return 0; }
    uint32_t SlotValue(int) override { return 0; }
    int CountryParticipation(int) override { return ChatSession::kPlayedByNoPerson; }
    int SendChat(uint16_t, const std::string&, bool) override { return 0; }
};

// Written by the installed alliance callback; it is reset to -1 before each probe, so a 1 proves
// RunDebugCheck ran the callback with country 1.
int gConcluded = -1;

// What the shell keeps between calls lives in the installed world: a second world starts empty,
// the first has its state back when it is installed again, and the program-wide world never saw
// any of it.
TEST(ShellWorlds, EachInstalledWorldKeepsItsOwnState) {
    // Static, so the pointer stored by the chat-session case stays valid across cases and after
    // the loop.
    static SilentSession session;
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<bool()> isSet;
    };
    // Each case pairs a setter with a probe, and each probe must be false on a freshly made
    // ShellWorld; both the inner scope and the check after the scopes rely on that.
    const Case cases[] = {
        {"colour table",
         [] {
             // The probe reads entry 7's `blue`, which the first member of this initializer sets
             // to 9.
             ui::RgbQuad table[kPaletteEntries] = {};
             table[7] = {9, 8, 7, 0};
             SetPaletteTableC(table);
         },
         [] { return GetPaletteTableC()[7].blue == 9; }},
        {"chat session", [] { SetChatSession(&session); },
         [] { return GetChatSession() == &session; }},
        {"pack strip lock", [] { skin::SetTroopInfoExtraFlagQuery([] { return 0; }); },
         [] { return skin::GetTroopInfoExtraFlag() == 0; }},
        {"window registry",
         [] { CurrentWindowRegistry().SetWindowOfKind(WindowKind::HqWnd, ui::Hwnd{77}); },
         [] {
             return CurrentWindowRegistry().StoredHandle(int(WindowKind::HqWnd)) == ui::Hwnd{77};
         }},
        {"debug check",
         [] {
             DebugCheckServices services;
             services.allianceConclude = [](int country) { gConcluded = country; };
             SetDebugCheckServices(services);
         },
         [] {
             // Reset before every probe, so an earlier run cannot make this probe true.
             gConcluded = -1;
             RunDebugCheck();
             return gConcluded == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh worlds for each case, so state set by one case cannot leak into the next.
        ShellWorld first, second;
        {
            ScopedServices outer;
            outer->shell = &first;
            c.set();
            EXPECT_TRUE(c.isSet());
            {
                ScopedServices inner;
                inner->shell = &second;
                // The inner scope copies the outer services but replaces `shell`, so the probe
                // sees the empty `second` world.
                EXPECT_FALSE(c.isSet());
            }
            EXPECT_TRUE(c.isSet());
        }
        EXPECT_FALSE(c.isSet());
    }
}

}  // namespace
}  // namespace zv::shell
