// The set-up's windows are made with the set-up they belong to: made by class name, without it,
// they are refused, so no page works on whatever happens to be installed.

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowManager.h"
#include "setup/NetworkPages.h"
#include "setup/SetupContainer.h"
#include "setup/SetupInternal.h"

namespace zv::setup {
namespace {

TEST(SetupWindows, ClassesRefuseWindowsMadeByNameAndTheirPagesAreObjects) {
    ui::WindowManager wm(std::make_unique<ui::HeadlessBackend>(800, 600));
    ASSERT_EQ(RegisterSetupWindowClasses(), 1);
    ASSERT_EQ(RegisterNetworkPageClasses(), 1);
    const ui::Hwnd owner =
        ui::CreateWindowEx(0, "STATIC", "", ui::WS_POPUP, 0, 0, 800, 600, {}, 0, nullptr, nullptr);
    ASSERT_TRUE(owner);
    auto byName = [&](const char* name) {
        return ui::CreateWindowEx(0, name, "", ui::WS_CHILD, 0, 0, 600, 400, owner, 0, nullptr,
                                  nullptr);
    };
    for (const char* name : {kMainMenuClass, kTitlePageClass, kSingleFilePageClass,
                             kSingleCorpsPageClass, kSingleConditionsPageClass}) {
        EXPECT_FALSE(byName(name)) << name;
    }
    for (const char* name : kMultiPlayPageClasses) EXPECT_FALSE(byName(name)) << name;

    const ui::Hwnd connection = CreateNetworkPage(owner, kPageNetConnection);
    const ui::Hwnd sessions = CreateNetworkPage(owner, kPageNetSession);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(sessions);
    EXPECT_EQ(ui::GetClassName(connection), kMultiPlayPageClasses[0]);
    EXPECT_EQ(ui::GetClassName(sessions), kMultiPlayPageClasses[1]);
    ui::Rect r{};
    ui::GetWindowRect(sessions, &r);
    EXPECT_EQ(r.Width(), kSetupPageWidth);
    EXPECT_EQ(r.Height(), kSetupPageHeight);
    EXPECT_NE(SetupPageOf(connection), nullptr);
    EXPECT_NE(SetupPageOf(connection), SetupPageOf(sessions));
    // Not a page: the owner, and a slot outside the network road.
    EXPECT_EQ(SetupPageOf(owner), nullptr);
    EXPECT_FALSE(CreateNetworkPage(owner, kPageTitle));
    ui::DestroyWindow(owner);
    EXPECT_FALSE(ui::IsWindow(connection));
}

}  // namespace
}  // namespace zv::setup
