// A network player who closes its deployment window leaves the session: the game start goes
// back to the title and says goodbye, and the others are told who left.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/ProcessState.h"
#include "netplay/tests/NetFixture.h"
#include "organize/OrganizeDialog.h"
#include "platform/core/Sjis.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "rules/records/Bytes.h"
#include "rules/records/GameSettingsCursor.h"
#include "shell/WindowMessages.h"
#include "shell/game/GameDocument.h"
#include "shell/game/tests/DefaultGame.h"
#include "shell/game/tests/ProgramFixture.h"

namespace zv::shell::testing {
namespace {

net::SessionConnection* ConnectionOfManager(net::SessionManager* m) {
    return m ? m->Connection() : nullptr;
}

// Runs once the deployment dialog stands, from its modal loop.
std::function<void()> gInNetworkDeployment;

TEST(NetworkDeployment, AClientClosingItsDeploymentWindowLeavesAndTheHostIsTold) {
    ProgramRun run;
    run.Run([&](ui::Hwnd frame) {
        GameWorld* world = CurrentGameWorld();
        LoadDefaultMap(*world->tables, 0, true);
        rules::WriteS32(world->tables->GetTableBase(rules::TableId::GameSettings),
                        rules::GameSettingsRecord::kSinglePlay, 0);

        // The program takes part as the client of slot 1, playing country 0, deploying.
        net::testing::Session s(1);
        net::testing::Endpoint& host = s.Host();
        net::testing::Endpoint& client = s.Client(0);
        net::testing::GiveSlotsCountryWords(host, {2, 1});
        std::vector<std::uint8_t> block(host.manager->SettingBlock(),
                                        host.manager->SettingBlock() + net::GameSettingBlock::kSize);
        host.manager->SendNextMapSelect();
        host.manager->SendGameSettingNext(block.data());
        // The client holds the settings once its own slot reads country 0 (word 1).
        ASSERT_TRUE(s.Until([&] {
            return client.manager->State() == net::kStateSettingsDone && client.manager->GetSlotValue(1) == 1u;
        }));

        net::SessionManager* own = fw::GetSessionManager();
        fw::SetSessionManager(client.manager.get(), ConnectionOfManager);
        TitleCount titles;
        bool closed = false;
        gInNetworkDeployment = [&] {
            closed = true;
            // The window's close box.
            ui::SendMessage(organize::GetOrganizeState().dialog, ui::WM_CLOSE, 0, 0);
        };
        run.screen->SetAutoAdvance(true);
        ui::SetTimer({}, 98, 50, [](ui::Hwnd, uint32_t, uintptr_t id, uint32_t) {
            if (!organize::GetOrganizeState().dialog) return;
            ui::KillTimer({}, id);
            if (auto act = std::exchange(gInNetworkDeployment, nullptr)) act();
        });
        ui::SendMessage(frame, WM_START_GAME, 0, 0);
        run.screen->SetAutoAdvance(false);
        fw::SetSessionManager(own, ConnectionOfManager);
        EXPECT_TRUE(closed) << "no deployment dialog";
        EXPECT_EQ(titles.count, 1) << "back to the title";
        EXPECT_FALSE(client.manager->HasConnection()) << "the session was not left";

        // The host hears a goodbye (not a lost connection) and names the leaver.
        EXPECT_TRUE(s.Until([&] { return !host.gui.notices.empty(); }));
        EXPECT_EQ(host.manager->SlotLeft(1), 1);
        EXPECT_FALSE(host.manager->IsSlotOccupied(1));
        EXPECT_EQ(host.gui.notices, std::vector<std::string>{core::Utf8ToSjis("c0さんが終了または切断しました。")});
        ui::PostMessage(frame, ui::WM_CLOSE, 0, 0);
        run.Key(ui::VK_RETURN);
    });
}

}  // namespace
}  // namespace zv::shell::testing
