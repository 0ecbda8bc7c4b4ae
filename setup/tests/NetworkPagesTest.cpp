#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/ProcessState.h"
#include "framework/media/TimedMessageDialog.h"
#include "mapview/MapPreview.h"
#include "netplay/Protocol.h"
#include "organize/CorpsFiles.h"
#include "organize/OrganizeWorld.h"
#include "platform/core/Sjis.h"
#include "platform/core/tests/TestOutput.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TextFitCheck.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/ControlConstants.h"
#include "rules/context/GameEvents.h"
#include "rules/files/MapFiles.h"
#include "rules/records/Bytes.h"
#include "rules/records/GameSettingsCursor.h"
#include "rules/records/MapCursors.h"
#include "rules/records/MapRecords.h"
#include "setup/Conditions.h"
#include "setup/NetworkPages.h"
#include "setup/NetworkPagesInternal.h"
#include "setup/SetupContainer.h"
#include "setup/SetupInternal.h"
#include "setup/SinglePlayPages.h"
#include "setup/tests/NetworkPagesFixture.h"
#include "shell/ChatWindow.h"
#include "shell/Settings.h"
#include "shell/ShellDialogs.h"
#include "shell/WindowRegistry.h"
#include "shell/game/GameDocument.h"
#include "shell/game/GameMessages.h"
#include "shell/game/WindowClasses.h"

namespace zv::setup::testing {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const char* utf8) { return core::Utf8ToSjis(utf8); }

// Page 9's role lists: the participants' entries follow the four roles, one per slot.
constexpr int kFirstSlotEntryForTest = 4;

// ---- the address dialog's checks ---------------------------------------------------------------

TEST(NetworkAddressChecks, PortsAndAddressesTable) {
    const char* badPort = "ポート番号は１～６５５３５の数字で入力してください。";
    const char* badAddress = "アドレスが正しくありません。数字のアドレス（例：192.168.0.2）を入力してください。";
    struct PortCase {
        const char* text;
        const char* error;  // null: accepted
        int port;
    };
    const PortCase ports[] = {{"47630", nullptr, 47630}, {"1", nullptr, 1},     {"65535", nullptr, 65535},
                              {"0", badPort, 0},         {"65536", badPort, 0}, {"", badPort, 0},
                              {"12a", badPort, 0},       {"-5", badPort, 0},    {"999999", badPort, 0}};
    for (const PortCase& c : ports) {
        SCOPED_TRACE(c.text);
        std::uint16_t port = 0;
        const std::string error = CheckPortText(c.text, port);
        EXPECT_EQ(error, c.error ? c.error : "");
        if (!c.error) {
            EXPECT_EQ(port, c.port);
        }
    }
    struct AddressCase {
        const char* text;
        const char* error;
        const char* address;
    };
    const AddressCase addresses[] = {{"", nullptr, ""},
                                     {"  ", nullptr, ""},
                                     {"localhost", nullptr, "127.0.0.1"},
                                     {"192.168.0.2", nullptr, "192.168.0.2"},
                                     {" 10.0.0.1 ", nullptr, "10.0.0.1"},
                                     {"::1", nullptr, "::1"},
                                     {"256.1.1.1", badAddress, ""},
                                     {"game.example", badAddress, ""},
                                     {"1.2.3", badAddress, ""}};
    for (const AddressCase& c : addresses) {
        SCOPED_TRACE(c.text);
        std::string address = "unchanged";
        const std::string error = CheckAddressText(c.text, address);
        EXPECT_EQ(error, c.error ? c.error : "");
        if (!c.error) {
            EXPECT_EQ(address, c.address);
        }
    }
}

// ---- dialogs -------------------------------------------------------------------------------------

TEST_F(NetPagesTest, AddressDialogRefusesABadPortAndKeepsItsEntries) {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;
    int result = -1;
    WithModal([&] { result = ShowAddressDialog({}, address, port); },
              [&](ui::Hwnd dlg) {
                  ui::SetDlgItemText(dlg, kIdPortEdit, "70000");
                  ClickControl(dlg, ui::IDOK);
                  // The refusal leaves the dialog up: the player mends the port.
                  ASSERT_TRUE(ui::IsWindow(dlg));
                  ui::SetDlgItemText(dlg, kIdPortEdit, "47700");
                  ClickControl(dlg, ui::IDOK);
              });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, 47700);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ポート番号は１～６５５３５の数字で入力してください。");
}

TEST_F(NetPagesTest, UserNameDialogKeepsSeventeenBytesWithoutSplittingACharacter) {
    struct Case {
        const char* name;
        std::string typed;     // Shift-JIS
        int button;            // IDOK or IDCANCEL
        std::string expected;  // the name the caller's buffer holds afterwards
    };
    const std::string nine = Sjis("ああああああああああ").substr(0, 18);  // nine double-byte characters
    const Case cases[] = {
        {"nine double-byte characters keep eight", nine, ui::IDOK, nine.substr(0, 16)},
        {"twenty letters keep seventeen", std::string(20, 'a'), ui::IDOK, std::string(17, 'a')},
        {"a letter then nine characters keeps the letter and eight", "b" + nine, ui::IDOK, "b" + nine.substr(0, 16)},
        {"cancel keeps the name confirmed last", "other", ui::IDCANCEL, "b" + nine.substr(0, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[18];
        std::memset(buffer, ' ', sizeof buffer);
        int result = -1;
        WithModal([&] { result = ShowUserNameDialog({}, buffer); },
                  [&](ui::Hwnd dlg) {
                      ui::SetDlgItemText(dlg, kIdDialogEdit, c.typed);
                      ClickControl(dlg, c.button);
                  });
        EXPECT_EQ(result, c.button == ui::IDOK ? 1 : 0);
        EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), c.expected);
        EXPECT_EQ(GetDialogUserName(), c.expected);
    }
    // A log-on name longer than the field starts the dialog cut on a character boundary.
    char longName[18];
    std::memset(longName, 'x', 16);
    longName[16] = '\x82';  // a lead byte whose second byte does not fit
    longName[17] = '\0';
    std::string shown;
    WithModal([&] { ShowUserNameDialog({}, longName); },
              [&](ui::Hwnd dlg) {
                  shown = ui::GetDlgItemText(dlg, kIdDialogEdit);
                  ClickControl(dlg, ui::IDCANCEL);
              });
    EXPECT_EQ(shown, std::string(16, 'x'));
}

// ---- the participant list --------------------------------------------------------------------------

std::vector<std::uint8_t> SlotTable(const std::vector<std::pair<int, std::string>>& occupied) {
    std::vector<std::uint8_t> t(net::SlotDataMsg::kSize, 0);
    rules::WriteS32(t.data(), 0, net::ZVCMSG_SETSLOTDATA);
    for (const auto& [slot, name] : occupied) {
        rules::WriteS32(t.data(), net::SlotDataMsg::kStates + 4 * slot, 1);
        // Written raw, as a hostile host could: no terminator within the field.
        std::memcpy(t.data() + net::SlotDataMsg::kNames + net::SlotDataMsg::kNameWidth * slot, name.data(),
                    std::min(name.size(), net::SlotDataMsg::kNameWidth));
        std::memcpy(t.data() + net::SlotDataMsg::kLabels + net::SlotDataMsg::kLabelWidth * slot, "ZV6-V1.0.0.0", 12);
    }
    return t;
}

TEST_F(NetPagesTest, ParticipantListCutsNetworkNamesAndTheHostMayGoOnOnlyWithOthers) {
    Participant& host = Add();
    host.EnterNetworkPages();
    ASSERT_EQ(host.manager->Host(6, "t"), 1);
    const ui::Hwnd page = host.Page(kPageNetParticipants);
    ui::SendMessage(host.container, WM_SETUP_NEXT_PAGE, kPageNetParticipants, kPageNetConnection);
    const ui::Hwnd list = ui::GetDlgItem(page, kIdParticipantList);
    const ui::Hwnd next = ui::GetDlgItem(page, kIdSetupNext);

    // 16 letters and a double-byte character would end past the field's 17 bytes.
    const std::string longName = std::string(16, 'n') + "\x82\xA0" + "zz";
    auto alone = SlotTable({{0, "host"}});
    auto two = SlotTable({{0, "host"}, {3, longName}});
    netpages::ShowSlotListOnPage(page, alone.data());
    EXPECT_FALSE(ui::IsWindowEnabled(next));
    netpages::ShowSlotListOnPage(page, two.data());
    EXPECT_TRUE(ui::IsWindowEnabled(next));
    const std::vector<std::string> rows = ListRows(list);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "ホ－ＮＯ．0：host(ZV6-V1.0.0.0)");
    EXPECT_EQ(rows[1], "｜－ＮＯ．1：空き");
    EXPECT_EQ(rows[3], "｜－ＮＯ．3：" + std::string(16, 'n') + "(ZV6-V1.0.0.0)");
    EXPECT_EQ(GetLobbyPlayerName(3), std::string(16, 'n'));
    // The other participant leaves: the host can no longer go on.
    netpages::ShowSlotListOnPage(page, alone.data());
    EXPECT_FALSE(ui::IsWindowEnabled(next));
    EXPECT_EQ(GetLobbyPlayerName(3), "");
    Shot("netpages_participants_table");
}

// ---- joining and its refusals ------------------------------------------------------------------

TEST_F(NetPagesTest, JoinRefusalsTable) {
    Participant& client = Add();
    client.EnterNetworkPages();
    const ui::Hwnd connection = client.Page(kPageNetConnection);
    // The local network's sessions.
    ClickListRow(ui::GetDlgItem(connection, kIdConnectionList), 1);
    ClickControl(connection, kIdSetupNext);
    ASSERT_EQ(client.current, kPageNetSession);
    const ui::Hwnd sessions = client.Page(kPageNetSession);

    // Nothing found yet: the placeholder row cannot be joined.
    EXPECT_EQ(ListRows(ui::GetDlgItem(sessions, kIdSessionList)),
              std::vector<std::string>{"検索を押すとゲーム一覧が表示されます。"});
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(sessions, kIdJoinButton)));

    // The session is seen while it takes players and closes before the join arrives.
    struct Case {
        const char* name;
        int maxPlayers;
        std::function<void(Participant& host)> close;
    };
    const Case cases[] = {
        {"full session", 2,
         [&](Participant& host) {
             JoinWithoutPages(Add(), "filler");
             // The filler holds its slot once the host has its version.
             ASSERT_TRUE(Until([&] { return host.manager->CountOccupiedSlots() == 2; }));
         }},
        {"joins closed", 6, [&](Participant& host) { host.manager->SendNextMapSelect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::size_t before = people.size();
        Participant& host = Add();
        host.manager->OpenTransport();
        host.manager->Connection()->SetPlayerName("host");
        ASSERT_EQ(host.manager->Host(c.maxPlayers, c.name), 1);
        if (!client.manager->Connection()->IsSearching()) ClickControl(sessions, kIdSearchButton);
        ASSERT_TRUE(Until([&] { return client.manager->Connection()->RowNode(0) != nullptr; }));
        ClickListRow(ui::GetDlgItem(sessions, kIdSessionList), 0);
        c.close(host);
        ClickControl(sessions, kIdJoinButton);
        EXPECT_EQ(client.current, kPageNetSession);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back(), "ゲームが進行中です。参加できません。");
        while (people.size() > before) people.pop_back();
        // The closed session leaves the list once it is no longer heard from.
        ASSERT_TRUE(Until([&] { return client.manager->Connection()->RowNode(0) == nullptr; }));
    }
}

// A listed host that has gone by the time 参加 is pressed: the join says the host does not
// answer. (An address where nothing listens is not listed at all.)
TEST_F(NetPagesTest, AHostThatDoesNotAnswerIsToldAsSuch) {
    Participant& host = Add();
    Participant& client = Add();
    host.manager->OpenTransport();
    ASSERT_EQ(host.manager->Host(6, "gone"), 1);
    client.EnterNetworkPages();
    const ui::Hwnd connection = client.Page(kPageNetConnection);
    ClickListRow(ui::GetDlgItem(connection, kIdConnectionList), 1);  // the local network
    ClickControl(connection, kIdSetupNext);
    ASSERT_EQ(client.current, kPageNetSession);
    const ui::Hwnd sessions = client.Page(kPageNetSession);
    ClickControl(sessions, kIdSearchButton);
    ASSERT_TRUE(Until([&] {
        return client.manager->Connection()->RowNode(0) != nullptr &&
               !ListRows(ui::GetDlgItem(sessions, kIdSessionList)).empty();
    }));
    ClickListRow(ui::GetDlgItem(sessions, kIdSessionList), 0);
    host.manager->Close();
    ClickControl(sessions, kIdJoinButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ホストが応答しません。アドレスとポート番号を確かめてください。");
    EXPECT_EQ(client.current, kPageNetSession);
}


// ---- the set-up container ------------------------------------------------------------------------

TEST_F(NetPagesTest, TheTitlesNetworkButtonAsksForTheNameAndOpensTheConnectionPage) {
    Participant& p = Add();
    // The title page keeps the name in the settings file of the program directory: a folder of
    // the test's own.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("netpages-title-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    fw::SetProgramDirectory(dir.string() + "/");
    fw::SetSessionManager(p.manager.get(), [](net::SessionManager* m) { return m ? m->Connection() : nullptr; });
    InstallNetworkPages();
    ASSERT_EQ(RegisterSetupWindowClasses(), 1);
    const ui::Hwnd container = CreateMainMenuWindow(p.frame);
    ASSERT_TRUE(container);
    ui::SendMessage(container, zv::WM_TITLE_START, 0, 0);
    Pump();

    // A name of the full 17 bytes, double-byte characters and letters mixed, is kept whole.
    const std::string name = Sjis("山田たろうJr.1234");
    ASSERT_EQ(name.size(), 17u);
    WithModal([&] { ClickControl(GetSetupPage(kPageTitle), kIdMultiPlay); },
              [&](ui::Hwnd dlg) {
                  ui::SetDlgItemText(dlg, kIdDialogEdit, name);
                  ClickControl(dlg, ui::IDOK);
              });
    EXPECT_EQ(GetCurrentSetupPage(), kPageNetConnection);
    const ui::Hwnd page = GetSetupPage(kPageNetConnection);
    ASSERT_TRUE(page);
    EXPECT_TRUE(ui::IsWindowVisible(page));
    EXPECT_EQ(ListRows(ui::GetDlgItem(page, kIdConnectionList)), (std::vector<std::string>{"ＴＣＰ／ＩＰ接続", "ＬＡＮ接続"}));
    ASSERT_NE(p.manager->Connection(), nullptr);
    EXPECT_EQ(p.manager->Connection()->PlayerName(), name);
    char stored[shell::kUserNameBufferSize] = {};
    shell::GetUserNameSetting("environ", "UserName", "NONE", stored);
    EXPECT_EQ(std::string(stored), name) << "written back whole";
    // Every network page of the road exists.
    for (int i = kPageNetConnection; i <= kPageNetCountries; ++i) EXPECT_TRUE(GetSetupPage(i)) << i;

    // Back to the title: the transport is closed, the network pages are gone.
    ClickControl(page, kIdSetupBack);
    EXPECT_EQ(GetCurrentSetupPage(), kPageTitle);
    EXPECT_EQ(p.manager->Connection(), nullptr);
    EXPECT_FALSE(GetSetupPage(kPageNetConnection));

    // The next time the dialog offers the stored name whole.
    std::string offered;
    WithModal([&] { ClickControl(GetSetupPage(kPageTitle), kIdMultiPlay); },
              [&](ui::Hwnd dlg) {
                  offered = ui::GetDlgItemText(dlg, kIdDialogEdit);
                  ClickControl(dlg, ui::IDCANCEL);
              });
    EXPECT_EQ(offered, name);
    EXPECT_EQ(GetCurrentSetupPage(), kPageTitle);

    ui::DestroyWindow(container);
    fw::SetSessionManager(nullptr, nullptr);
    shell::ClearGameWindowModules();
    fw::SetProgramDirectory(ZV_PROGRAM_DIR "/");
    std::filesystem::remove_all(dir);
}

TEST_F(NetPagesTest, ALobbyStartShowsItsParticipantsOnPageSix) {
    Participant& p = Add();
    fw::SetSessionManager(p.manager.get(), [](net::SessionManager* m) { return m ? m->Connection() : nullptr; });
    InstallNetworkPages();
    ASSERT_EQ(RegisterSetupWindowClasses(), 1);
    const ui::Hwnd container = CreateMainMenuWindow(p.frame);
    ASSERT_TRUE(container);
    const auto table = SlotTable({{0, "lobbyhost"}, {2, "guest"}});
    ui::SendMessage(container, zv::WM_TITLE_START, 1, reinterpret_cast<ui::LParam>(table.data()));
    Pump();
    EXPECT_EQ(GetCurrentSetupPage(), kPageNetParticipants);
    const std::vector<std::string> rows = ListRows(ui::GetDlgItem(GetSetupPage(kPageNetParticipants), kIdParticipantList));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "ホ－ＮＯ．0：lobbyhost(ZV6-V1.0.0.0)");
    EXPECT_EQ(rows[2], "｜－ＮＯ．2：guest(ZV6-V1.0.0.0)");
    ui::DestroyWindow(container);
    fw::SetSessionManager(nullptr, nullptr);
    shell::ClearGameWindowModules();
}

// ---- a whole set-up by mouse -----------------------------------------------------------------------

// A program folder of the test's own: the built one's entries linked, except the folders named,
// which start empty (MAP gets links to the built maps) so that the test may change their files.
// The program runs from it until it goes.
struct OwnProgramFolder {
    fs::path dir;
    OwnProgramFolder(const std::string& tag, std::initializer_list<const char*> own)
        : dir(fs::temp_directory_path() / ("zv-" + tag + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(ZV_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            const bool mine = std::any_of(own.begin(), own.end(), [&](const char* o) { return name == o; });
            if (!mine && name != "ZV6WIN.INI") fs::create_symlink(entry.path(), dir / name);
        }
        for (const char* o : own) {
            fs::create_directories(dir / o);
            if (std::string(o) != "MAP") continue;
            for (const auto& map : fs::directory_iterator(fs::path(ZV_PROGRAM_DIR) / "MAP"))
                fs::copy_file(map.path(), dir / o / map.path().filename());
        }
        fw::SetProgramDirectory(dir.string() + "/");
    }
    ~OwnProgramFolder() {
        fw::SetProgramDirectory(ZV_PROGRAM_DIR "/");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

class NetPagesGame : public NetPagesTest {
  protected:
    // The text of the last timed notice.
    static std::string TimedNoticeText() {
        return core::SjisToUtf8(fw::TimedMessageDialogText(fw::LastTimedMessageDialog()));
    }
    void SetUp() override {
        NetPagesTest::SetUp();
        host = &Add("1.0.0.0", HostPauseMs());
        client = &Add(ClientVersion());
        services->tables = &host->tables;
        services->simulation = host->sim.get();
        // The chat panel the pages borrow.
        shell::SetWindowOfKind(shell::WindowKind::ChatWindow, shell::CreateChatWindow(host->frame, shell::kChatWindowId));
    }
    void TearDown() override {
        services->tables = nullptr;
        services->simulation = nullptr;
        shell::DetachChatWindow();
        if (ui::IsWindow(shell::GetChatWindow())) ui::DestroyWindow(shell::GetChatWindow());
        shell::SetWindowOfKind(shell::WindowKind::ChatWindow, ui::Hwnd{});
        NetPagesTest::TearDown();
    }
    // Waits until `pred` holds for every participant.
    bool Everybody(const std::function<bool(const Participant&)>& pred) {
        return Until(
            [&] {
                return std::all_of(people.begin(), people.end(),
                                   [&](const auto& p) { return pred(*p); });
            },
            20000);
    }
    // Clicks row `row` of a list view.
    void ClickRow(ui::Hwnd list, int row) {
        ui::Rect r{};
        r.left = ui::LVIR_BOUNDS;
        ASSERT_TRUE(ui::SendMessage(list, ui::LVM_GETITEMRECT, ui::WParam(row), reinterpret_cast<ui::LParam>(&r)));
        ClickAt(list, r.left + 8, (r.top + r.bottom) / 2);
    }
    // Both participants through pages 4-6: the host makes a session, the client finds it and joins.
    void MeetOnParticipantsPage(const std::string& clientLabel = "ZV6-V1.0.0.0") {
        host->EnterNetworkPages();
        host->manager->Connection()->SetPlayerName(Sjis("ホスト"));
        if (takeShots) Shot("netpages_connection");
        ClickListRow(ui::GetDlgItem(host->Page(kPageNetConnection), kIdConnectionList), 1);
        ClickControl(host->Page(kPageNetConnection), kIdSetupNext);
        ASSERT_EQ(host->current, kPageNetSession);
        host->manager->Connection()->SetPlayerName(Sjis("ホスト"));
        WithModal([&] { ClickControl(host->Page(kPageNetSession), kIdNewGameButton); },
                  [&](ui::Hwnd dlg) {
                      ui::SetDlgItemText(dlg, kIdDialogEdit, Sjis("週末の対戦"));
                      ClickControl(dlg, ui::IDOK);
                  });
        ASSERT_EQ(host->current, kPageNetParticipants);

        client->EnterNetworkPages();
        ClickListRow(ui::GetDlgItem(client->Page(kPageNetConnection), kIdConnectionList), 1);
        ClickControl(client->Page(kPageNetConnection), kIdSetupNext);
        client->manager->Connection()->SetPlayerName(Sjis(clientName.c_str()));
        const ui::Hwnd sessions = client->Page(kPageNetSession);
        ClickControl(sessions, kIdSearchButton);
        ASSERT_TRUE(Until([&] { return client->manager->Connection()->RowNode(0) != nullptr &&
                                       !ListRows(ui::GetDlgItem(sessions, kIdSessionList)).empty(); }));
        EXPECT_EQ(ListRows(ui::GetDlgItem(sessions, kIdSessionList))[0], "週末の対戦 (1人/6人中)");
        if (takeShots) Shot("netpages_sessions");
        ClickListRow(ui::GetDlgItem(sessions, kIdSessionList), 0);
        ClickControl(sessions, kIdJoinButton);
        ASSERT_EQ(client->current, kPageNetParticipants);
        const ui::Hwnd next = ui::GetDlgItem(host->Page(kPageNetParticipants), kIdSetupNext);
        ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(next) && host->manager->SlotLabel(1) == clientLabel; }));
        ASSERT_TRUE(Until([&] { return ListRows(ui::GetDlgItem(client->Page(kPageNetParticipants), kIdParticipantList)).size() == 6; }));
        EXPECT_EQ(ItemText(client->Page(kPageNetParticipants), kIdParticipantStatus), "ようこそ！接続確認できました。");
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(client->Page(kPageNetParticipants), kIdSetupNext)));
    }

    virtual std::string ClientVersion() const { return "1.0.0.0"; }
    // The host's pause before it tells everybody to go on from the map page.
    virtual std::uint32_t HostPauseMs() const { return 0; }
    // Both on page 8: the host chose a map (the first: two countries; the third: four) and it
    // reached the client.
    void ToRolePage(int mapRow = 0) {
        MeetOnParticipantsPage();
        if (HasFatalFailure()) return;
        ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
        ASSERT_EQ(host->current, kPageNetFile);
        ClickRow(ui::GetDlgItem(host->Page(kPageNetFile), kIdFileList), mapRow);
        ClickControl(host->Page(kPageNetFile), kIdSetupNext);
        ASSERT_TRUE(Until([&] { return host->current == kPageNetRole && client->current == kPageNetRole; }, 20000));
    }
    // Both on page 9: each chose a corps to play.
    void ToCountriesPage(int mapRow = 0) {
        ToRolePage(mapRow);
        if (HasFatalFailure()) return;
        ClickRow(CorpsList(host), 0);
        ClickControl(host->Page(kPageNetRole), kIdSetupNext);
        ClickRow(CorpsList(client), 1);
        ClickControl(client->Page(kPageNetRole), kIdSetupNext);
        ASSERT_TRUE(Until([&] { return host->current == kPageNetCountries && client->current == kPageNetCountries; }));
    }
    // The role rows a participant may choose now.
    std::vector<int> OpenRows(ui::Hwnd page) {
        std::vector<int> open;
        for (int c = 0; c < 4; ++c) {
            if (ui::IsWindowEnabled(ui::GetDlgItem(page, RoleComboId(c)))) open.push_back(c);
        }
        return open;
    }
    static int Sel(ui::Hwnd page, int id) { return static_cast<int>(ui::SendDlgItemMessage(page, id, ui::CB_GETCURSEL, 0, 0)); }
    // On page 9 the host takes the first country open to it and passes the turn on to the
    // client; the rows that were open.
    std::vector<int> HostTakesFirstCountry() {
        const ui::Hwnd hostPage = host->Page(kPageNetCountries);
        const ui::Hwnd clientPage = client->Page(kPageNetCountries);
        std::vector<int> open = OpenRows(hostPage);
        if (open.empty()) {
            ADD_FAILURE() << "no country is open to the host";
            return open;
        }
        ChooseComboEntry(hostPage, RoleComboId(open[0]), kRoleUser);
        ui::SetDlgItemText(hostPage, FundsEditId(open[0]), "5000");
        ClickControl(hostPage, kIdSetupNext);
        EXPECT_TRUE(
            Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(clientPage, kIdSetupNext)); }));
        return open;
    }
    // On its turn the client takes country `row` with funds of 6000 and passes the turn on.
    void ClientTakesCountry(int row) {
        const ui::Hwnd clientPage = client->Page(kPageNetCountries);
        ChooseComboEntry(clientPage, RoleComboId(row), kRoleUser);
        ui::SetDlgItemText(clientPage, FundsEditId(row), "6000");
        ClickControl(clientPage, kIdSetupNext);
    }
    // The host takes country `hostRow` and passes the turn, the client takes `clientRow`, and the
    // host finishes: "同盟変更" shows `ticked` on both pages on the way, and both games allow
    // alliance changes exactly then.
    void FinishWithAllianceChange(int hostRow, int clientRow, bool ticked) {
        const ui::Hwnd hostPage = host->Page(kPageNetCountries);
        const ui::Hwnd clientPage = client->Page(kPageNetCountries);
        const auto shows = [&](ui::Hwnd page) {
            return (ui::IsDlgButtonChecked(page, kIdAllianceChange) == ui::BST_CHECKED) == ticked;
        };
        ui::SetDlgItemText(hostPage, FundsEditId(hostRow), "5000");
        ClickControl(hostPage, kIdSetupNext);
        ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(clientPage, kIdSetupNext)); }));
        EXPECT_TRUE(shows(clientPage));
        ClientTakesCountry(clientRow);
        ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
        EXPECT_TRUE(shows(hostPage));
        ClickControl(hostPage, kIdSetupNext);
        ASSERT_TRUE(Until([&] { return host->startGames == 1 && client->startGames == 1; }));
        for (Participant* p : {host, client}) {
            EXPECT_EQ((rules::GameSettingsCursor(p->tables).GetRuleOptions() &
                       rules::GameSettingsRecord::kRuleAllianceChange) != 0,
                      ticked)
                << p->index;
        }
    }
    ui::Hwnd CorpsList(Participant* p) {
        for (ui::Hwnd c = ui::GetWindow(p->Page(kPageNetRole), ui::GW_CHILD); c; c = ui::GetWindow(c, ui::GW_HWNDNEXT)) {
            if (ui::Hwnd list = ui::GetDlgItem(c, organize::kIdCorpsList)) return list;
        }
        return {};
    }

    Participant* host = nullptr;
    Participant* client = nullptr;
    // The name the client's player typed (UTF-8).
    std::string clientName = "きみ";
    // Only one test writes the shared steps' pictures (tests run side by side).
    bool takeShots = false;
};

TEST_F(NetPagesGame, HostAndClientSetUpAGameByMouseAndBothFramesStartIt) {
    takeShots = true;
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    const std::vector<std::string> rows = ListRows(ui::GetDlgItem(host->Page(kPageNetParticipants), kIdParticipantList));
    EXPECT_EQ(rows[0], "ホ－ＮＯ．0：ホスト(ZV6-V1.0.0.0)");
    EXPECT_EQ(rows[1], "｜－ＮＯ．1：きみ(ZV6-V1.0.0.0)");
    Shot("netpages_participants");

    // Page 6 -> 7 on the host; the client follows on its own once the map has arrived.
    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    ASSERT_EQ(host->current, kPageNetFile);
    ASSERT_TRUE(Until([&] {
        return ItemText(client->Page(kPageNetParticipants), kIdParticipantStatus) == "ホストがマップを選択中です。";
    }));
    const ui::Hwnd mapPage = host->Page(kPageNetFile);
    ClickRow(ui::GetDlgItem(mapPage, kIdFileList), 0);
    ASSERT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(mapPage, kIdSetupNext)));
    Shot("netpages_map");
    ClickControl(mapPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->current == kPageNetRole && client->current == kPageNetRole; }, 20000));

    // Page 8: both play, each with a corps.
    for (Participant* p : {host, client}) {
        const ui::Hwnd role = p->Page(kPageNetRole);
        EXPECT_EQ(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdWatchCheck)), p == client);
        ui::Hwnd corps{};
        for (ui::Hwnd c = ui::GetWindow(role, ui::GW_CHILD); c; c = ui::GetWindow(c, ui::GW_HWNDNEXT)) {
            if (ui::GetDlgItem(c, organize::kIdCorpsList)) corps = c;
        }
        ASSERT_TRUE(corps);
        ClickRow(ui::GetDlgItem(corps, organize::kIdCorpsList), 0);
        ASSERT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdSetupNext)));
    }
    Shot("netpages_role");
    ClickControl(host->Page(kPageNetRole), kIdSetupNext);
    ClickControl(client->Page(kPageNetRole), kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->current == kPageNetCountries && client->current == kPageNetCountries; }));

    // Page 9: the host takes the first country that takes part, the client the second.
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    std::vector<int> open;
    for (int c = 0; c < 4; ++c) {
        if (ui::IsWindowEnabled(ui::GetDlgItem(hostPage, RoleComboId(c)))) open.push_back(c);
    }
    ASSERT_GE(open.size(), 2u);
    EXPECT_EQ(ItemText(hostPage, kIdCountriesStatus), "参加国とゲーム条件を設定してください");
    EXPECT_EQ(ItemText(clientPage, kIdCountriesStatus), "ホストが参加国とゲーム条件を設定しています");
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(clientPage, kIdSetupNext)));
    ChooseComboEntry(hostPage, RoleComboId(open[0]), kRoleUser);
    ui::SetDlgItemText(hostPage, FundsEditId(open[0]), "5000");

    // The host's entries are checked before anything is sent.
    struct Refusal {
        int id;
        const char* text;
        const char* message;
    };
    const Refusal refusals[] = {
        {kIdLastDay, "0", "作戦日数が１～９９以外で設定されています"},
        {kIdLastDay, "100", "作戦日数が１～９９以外で設定されています"},
        {kIdDeployable, "41", "展開部隊数が１～４０以外で設定されています"},
        {kIdTotalTroops, "81", "総部隊数が１～８０以外で設定されています"},
        {kIdTotalTroops, "5", "総部隊数は展開部隊数以上の数を設定してください"},
        {FundsEditId(open[0]), "", "軍事費が設定されていません"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        const std::string kept = ui::GetDlgItemText(hostPage, r.id);
        ui::SetDlgItemText(hostPage, kIdDeployable, "10");
        ui::SetDlgItemText(hostPage, r.id, r.text);
        boxes.clear();
        ClickControl(hostPage, kIdSetupNext);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], r.message);
        ui::SetDlgItemText(hostPage, r.id, r.id == kIdTotalTroops ? "80" : kept);
    }
    ui::SetDlgItemText(hostPage, kIdLastDay, "10");
    ui::SetDlgItemText(hostPage, kIdDeployable, "10");
    ui::SetDlgItemText(hostPage, kIdTotalTroops, "40");
    boxes.clear();
    ClickControl(hostPage, kIdSetupNext);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Text(ui::GetDlgItem(hostPage, kIdSetupNext)), "配置へ");
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)));

    // The client's turn: the host's country is shown as the host's and stays closed to it.
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(clientPage, kIdSetupNext)); }));
    EXPECT_EQ(ItemText(clientPage, kIdCountriesStatus), "きみさん参加国を選択してください");
    EXPECT_EQ(ui::SendDlgItemMessage(clientPage, RoleComboId(open[0]), ui::CB_GETCURSEL, 0, 0), 4);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(clientPage, RoleComboId(open[0]))));
    EXPECT_EQ(ui::GetDlgItemText(clientPage, kIdLastDay), "10");
    ChooseComboEntry(clientPage, RoleComboId(open[1]), kRoleUser);
    // The largest funds show whole in the box, the caret after the last digit as after typing.
    const ui::Hwnd funds = ui::GetDlgItem(clientPage, FundsEditId(open[1]));
    ui::SetWindowText(funds, "99999999");
    ui::SendMessage(funds, ui::EM_SETSEL, 8, 8);
    ui::Rect inside{};
    ui::SendMessage(funds, ui::EM_GETRECT, 0, reinterpret_cast<ui::LParam>(&inside));
    const auto x = [&](int at) {
        return static_cast<std::int16_t>(ui::SendMessage(funds, ui::EM_POSFROMCHAR, ui::WParam(at), 0) & 0xFFFF);
    };
    EXPECT_GE(x(0), inside.left) << "the first digit is scrolled out of the box";
    EXPECT_LE(x(8), inside.right) << "the last digit is cut";
    Shot("netpages_countries_client_turn");
    ClickControl(clientPage, kIdSetupNext);

    // Everybody chose: the host may finish.
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    EXPECT_EQ(ItemText(hostPage, kIdCountriesStatus), "全員の設定が終了しました");
    EXPECT_EQ(ui::SendDlgItemMessage(hostPage, RoleComboId(open[1]), ui::CB_GETCURSEL, 0, 0), 5);
    Shot("netpages_countries_host_done");
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->startGames == 1 && client->startGames == 1; }));

    // Both wrote the same game-start record: the client's and the host's countries as persons.
    using G = rules::GameSettingsRecord;
    for (Participant* p : {host, client}) {
        const std::uint8_t* g = p->tables.GetTableBase(rules::TableId::GameSettings);
        EXPECT_EQ(rules::ReadS32(g, G::kSinglePlay), 0);
        EXPECT_EQ(g[G::kDayLimit], 10);
        EXPECT_EQ(g[G::CountryEntry(open[0]) + G::kEntryParticipation], 0);
        EXPECT_EQ(g[G::CountryEntry(open[1]) + G::kEntryParticipation], 0);
        EXPECT_EQ(rules::ReadS32(g, G::CountryEntry(open[1]) + G::kEntryFunds), 99999999);
        EXPECT_EQ(rules::ReadS32(g, G::CountryEntry(open[0]) + G::kEntryProductionLimit), 40);
    }
    // The frame's game start gives each participant its own country, though both records count
    // both countries as persons'.
    for (Participant* p : {host, client}) {
        shell::ScopedServices own;
        own->tables = &p->tables;
        own->simulation = p->sim.get();
        fw::SetSessionManager(p->manager.get(), nullptr);
        shell::ApplyGameStartSettings(p->frame);
        EXPECT_EQ(fw::GetPlayerCountry(), p == host ? open[0] : open[1]);
    }
    fw::SetSessionManager(nullptr, nullptr);

    // Every field that reaches the tables agrees; only the corps file is each one's own.
    const std::uint8_t* a = host->tables.GetTableBase(rules::TableId::GameSettings);
    const std::uint8_t* b = client->tables.GetTableBase(rules::TableId::GameSettings);
    EXPECT_EQ(std::memcmp(a, b, G::kCountries), 0);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(std::memcmp(a + G::CountryEntry(c), b + G::CountryEntry(c), G::kEntryCorpsFile), 0) << c;
    }
}

// A participant's name is what its player typed: an "&" in it shows in the lines that name it,
// on both sides, instead of marking a mnemonic; so does one in the map's name.
TEST_F(NetPagesGame, ANameWithAnAmpersandShowsWholeInTheLinesThatNameIt) {
    clientName = "Bob<&>";
    ToCountriesPage();
    if (HasFatalFailure()) return;
    EXPECT_EQ(host->manager->SlotName(1), "Bob<&>");
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    ASSERT_GE(HostTakesFirstCountry().size(), 2u);
    EXPECT_EQ(ItemText(clientPage, kIdCountriesStatus), "Bob<&>さん参加国を選択してください");
    EXPECT_EQ(ItemText(hostPage, kIdCountriesStatus), "Bob<&>さんが参加国を設定中です");
    for (ui::Hwnd page : {hostPage, clientPage}) {
        EXPECT_TRUE(DrawsTextLiterally(ui::GetDlgItem(page, kIdCountriesStatus)));
    }
    ui::SetDlgItemText(hostPage, kIdMapName, "R&D");
    EXPECT_TRUE(DrawsTextLiterally(ui::GetDlgItem(hostPage, kIdMapName)));
    Shot("netpages_countries_ampersand_name");
}

// The maps give their countries the anthems BGM1-BGM4 in country order.
constexpr int kMapAnthem[4] = {1, 2, 3, 4};

// Both pages show the same anthem in every row: the participants' as they chose them, the
// computer's rows their country's own, as the page first showed them; a row the client takes
// keeps its country's anthem, and the host shows what the client chose.
TEST_F(NetPagesGame, BothPagesShowTheSameAnthems) {
    ToCountriesPage();
    if (HasFatalFailure()) return;
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    const auto anthems = [](ui::Hwnd page) {
        std::vector<int> shown;
        for (int c = 0; c < 4; ++c) shown.push_back(Sel(page, AnthemComboId(c)));
        return shown;
    };
    const std::vector<int> open = HostTakesFirstCountry();
    ASSERT_GE(open.size(), 2u);
    EXPECT_EQ(anthems(clientPage), anthems(hostPage));
    EXPECT_EQ(Sel(clientPage, AnthemComboId(open[1])), kMapAnthem[open[1]]) << "the computer's row";

    ChooseComboEntry(clientPage, RoleComboId(open[1]), kRoleUser);
    EXPECT_EQ(Sel(clientPage, AnthemComboId(open[1])), kMapAnthem[open[1]])
        << "the country's own anthem";
    ChooseComboEntry(clientPage, AnthemComboId(open[1]), 5);
    ClickControl(clientPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    EXPECT_EQ(Sel(hostPage, AnthemComboId(open[1])), 5);
    EXPECT_EQ(anthems(hostPage), anthems(clientPage));
}

// The computer's rows keep their country's anthem through every role change on page 9, on the
// host's page and on the client's, and every participant starts the game with it: role changes
// used to turn them into "BGMなし" on the page that made them, and the game gave the computer's
// countries none.
TEST_F(NetPagesGame, TheComputersRowsKeepTheirCountrysAnthem) {
    ToCountriesPage(2);
    if (HasFatalFailure()) return;
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    ASSERT_EQ(OpenRows(hostPage), (std::vector<int>{0, 1, 2, 3})) << "the map of four countries";
    const auto anthems = [](ui::Hwnd page) {
        std::vector<int> shown;
        for (int c = 0; c < 4; ++c) shown.push_back(Sel(page, AnthemComboId(c)));
        return shown;
    };
    const std::vector<int> map(std::begin(kMapAnthem), std::end(kMapAnthem));
    EXPECT_EQ(anthems(hostPage), map) << "as the page opens";
    // The host tries its row as a player and as a spectator, then another row, then its own
    // again with an anthem of its choice.
    struct Step {
        int row, role;
    } const steps[] = {{0, kRoleUser},   {0, kRoleSpectator}, {1, kRoleUser},
                       {1, kRoleAbsent}, {1, kRoleComputer},  {0, kRoleUser}};
    for (const Step& st : steps) {
        SCOPED_TRACE(::testing::Message() << "row " << st.row << " role " << st.role);
        ChooseComboEntry(hostPage, RoleComboId(st.row), st.role);
        EXPECT_EQ(anthems(hostPage), map);
    }
    ChooseComboEntry(hostPage, AnthemComboId(0), 6);
    ui::SetDlgItemText(hostPage, FundsEditId(0), "5000");
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(
        Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(clientPage, kIdSetupNext)); }));
    EXPECT_EQ(anthems(clientPage), (std::vector<int>{6, 2, 3, 4}));
    ChooseComboEntry(clientPage, RoleComboId(1), kRoleUser);
    EXPECT_EQ(anthems(clientPage), (std::vector<int>{6, 2, 3, 4}));
    ui::SetDlgItemText(clientPage, FundsEditId(1), "6000");
    ClickControl(clientPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    EXPECT_EQ(anthems(hostPage), (std::vector<int>{6, 2, 3, 4}));
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->startGames == 1 && client->startGames == 1; }));
    using G = rules::GameSettingsRecord;
    for (Participant* p : {host, client}) {
        const std::uint8_t* g = p->tables.GetTableBase(rules::TableId::GameSettings);
        std::vector<int> music;
        for (int c = 0; c < 4; ++c) music.push_back(g[G::CountryEntry(c) + G::kEntryMusic]);
        EXPECT_EQ(music, (std::vector<int>{6, 2, 3, 4})) << p->index;
    }
}

// "同盟変更" follows the countries taking part: the host's row set to 観戦 for a moment leaves it
// as the host set it, checked or not; two countries taking part clear and close it, and a third
// again opens it without the tick. The game starts with what the page showed.
TEST_F(NetPagesGame, TheAllianceChangeBoxKeepsWhatTheHostChose) {
    ToCountriesPage(2);
    if (HasFatalFailure()) return;
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const std::vector<int> open = OpenRows(hostPage);
    ASSERT_EQ(open.size(), 4u) << "the map of four countries";
    const auto allianceChange = [&] {
        return ui::IsDlgButtonChecked(hostPage, kIdAllianceChange) == ui::BST_CHECKED;
    };
    EXPECT_TRUE(allianceChange()) << "a new network game offers alliance changes";
    for (bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        if (allianceChange() != wanted) ClickControl(hostPage, kIdAllianceChange);
        ASSERT_EQ(allianceChange(), wanted);
        for (int role : {kRoleUser, kRoleSpectator, kRoleUser}) {
            ChooseComboEntry(hostPage, RoleComboId(open[0]), role);
            EXPECT_EQ(allianceChange(), wanted) << role;
            EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdAllianceChange))) << role;
        }
    }
    // Two countries taking part clear and close it; a third again opens it, still clear.
    ChooseComboEntry(hostPage, RoleComboId(open[2]), kRoleAbsent);
    ChooseComboEntry(hostPage, RoleComboId(open[3]), kRoleAbsent);
    EXPECT_FALSE(allianceChange());
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdAllianceChange)));
    ChooseComboEntry(hostPage, RoleComboId(open[2]), kRoleComputer);
    EXPECT_FALSE(allianceChange()) << "the tick is not given back";
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdAllianceChange)));
    ChooseComboEntry(hostPage, RoleComboId(open[3]), kRoleComputer);
    ClickControl(hostPage, kIdAllianceChange);
    ASSERT_TRUE(allianceChange());
    FinishWithAllianceChange(open[0], open[1], true);
}

// With two countries no alliance is possible: "同盟変更" is neither ticked nor open on either
// page, not even after the host changes its role, and the game starts without it.
TEST_F(NetPagesGame, NoAllianceChangeIsOfferedOnAMapOfTwoCountries) {
    ToCountriesPage();
    if (HasFatalFailure()) return;
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    const std::vector<int> open = OpenRows(hostPage);
    ASSERT_EQ(open.size(), 2u) << "the map of two countries";
    const auto offered = [](ui::Hwnd page) {
        return ui::IsDlgButtonChecked(page, kIdAllianceChange) == ui::BST_CHECKED ||
               ui::IsWindowEnabled(ui::GetDlgItem(page, kIdAllianceChange));
    };
    EXPECT_FALSE(offered(hostPage));
    EXPECT_FALSE(offered(clientPage));
    for (int role : {kRoleUser, kRoleSpectator, kRoleUser}) {
        ChooseComboEntry(hostPage, RoleComboId(open[0]), role);
        EXPECT_FALSE(offered(hostPage)) << role;
    }
    FinishWithAllianceChange(open[0], open[1], false);
}

// Page 9's role lists name the participants: a name of the full 17 bytes shows whole in every
// list as it opens, with no scroll bar where every row fits (the lists were as narrow as their
// boxes), and whole where the list stands for the country a participant chose.
TEST_F(NetPagesGame, TheRoleListsShowLongNamesWhole) {
    clientName = "山田たろうJr.1234";
    ToCountriesPage();
    if (HasFatalFailure()) return;
    EXPECT_EQ(host->manager->SlotName(1), Sjis(clientName.c_str()));
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    const std::vector<int> open = OpenRows(hostPage);
    ASSERT_GE(open.size(), 2u);
    const auto checkOpenList = [&](Participant* p, ui::Hwnd page, int id, const std::string& shot) {
        SCOPED_TRACE(id);
        const ui::Hwnd combo = ui::GetDlgItem(page, id);
        ui::SendMessage(combo, ui::CB_SHOWDROPDOWN, 1, 0);
        Pump();
        ASSERT_EQ(ui::SendMessage(combo, ui::CB_GETDROPPEDSTATE, 0, 0), 1);
        ui::ComboBoxInfo info;
        ASSERT_EQ(
            ui::SendMessage(combo, ui::CB_GETCOMBOBOXINFO, 0, reinterpret_cast<ui::LParam>(&info)),
            1);
        EXPECT_EQ(ui::GetWindowLong(info.hwndList, ui::GWL_STYLE) & ui::WS_VSCROLL, 0)
            << "a scroll bar";
        if (!shot.empty()) {
            std::string error;
            EXPECT_TRUE(screen->WriteScreenshot(zv::testing::ScreenshotPath(shot), &error))
                << error;
        }
        for (const std::string& problem : ui::CheckWindowTexts(p->container))
            ADD_FAILURE() << problem;
        ui::SendMessage(combo, ui::CB_SHOWDROPDOWN, 0, 0);
        Pump();
    };
    for (int c : open)
        checkOpenList(host, hostPage, RoleComboId(c),
                      c == open[0] ? "netpages_role_list_long_name" : "");
    for (int id : {kIdSpectatorRole0, kIdSpectatorRole1}) checkOpenList(host, hostPage, id, "");

    // The client takes a country: the host's row shows its name, and the client's list is as
    // wide.
    HostTakesFirstCountry();
    if (HasFatalFailure()) return;
    checkOpenList(client, clientPage, RoleComboId(open[1]), "");
    ClientTakesCountry(open[1]);
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    EXPECT_EQ(Sel(hostPage, RoleComboId(open[1])), kFirstSlotEntryForTest + 1);
    Shot("netpages_countries_long_name");
}

// Page 8: ticking 観戦 forgets the chosen corps and leaves the list open; choosing a corps
// then clears 観戦 again, and 次へ follows whichever was chosen last.
TEST_F(NetPagesGame, WatchingForgetsTheCorpsAndAChosenCorpsClearsWatching) {
    ToRolePage();
    if (HasFatalFailure()) return;
    const ui::Hwnd role = client->Page(kPageNetRole);
    const ui::Hwnd corps = CorpsList(client);
    const ui::Hwnd next = ui::GetDlgItem(role, kIdSetupNext);
    ASSERT_TRUE(corps);
    const auto selectedRow = [&] {
        return int(ui::SendMessage(corps, ui::LVM_GETNEXTITEM, ui::WParam(-1), ui::LVNI_SELECTED));
    };
    ClickRow(corps, 1);
    ASSERT_EQ(selectedRow(), 1);
    ASSERT_TRUE(ui::IsWindowEnabled(next));

    ClickControl(role, kIdWatchCheck);
    ASSERT_EQ(ui::IsDlgButtonChecked(role, kIdWatchCheck), ui::BST_CHECKED);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_TRUE(ui::IsWindowEnabled(corps));
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetParent(corps)));
    EXPECT_TRUE(ui::IsWindowEnabled(next));
    Shot("netpages_role_watching");

    // A corps chosen while watching: the player plays it.
    ClickRow(corps, 0);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(ui::IsDlgButtonChecked(role, kIdWatchCheck), ui::BST_UNCHECKED);
    EXPECT_TRUE(ui::IsWindowEnabled(next));

    // Ticked and cleared again: no corps and no watching, nothing to send.
    ClickControl(role, kIdWatchCheck);
    ClickControl(role, kIdWatchCheck);
    EXPECT_EQ(ui::IsDlgButtonChecked(role, kIdWatchCheck), ui::BST_UNCHECKED);
    EXPECT_FALSE(ui::IsWindowEnabled(next));
    EXPECT_TRUE(ui::IsWindowEnabled(corps));
}

// Page 8 names a corps file the readers refuse, with its reason, in the bottom band between
// 観戦 and the buttons, where its two lines fit; the list has no row for it.
TEST_F(NetPagesGame, TheRolePageNamesACorpsFileItCannotRead) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zv-corpsnote-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "USER");
    for (const char* name : {"useFrc00.prm", "useFrc01.prm"})
        fs::copy_file(fs::path(ZV_PROGRAM_DIR) / "USER" / name, folder / "USER" / name);
    fs::resize_file(folder / "USER" / "useFrc01.prm", fs::file_size(folder / "USER" / "useFrc01.prm") - 1);
    organizeWorld.corpsDirectory = folder.string() + "/";
    ui::TextDrawLog log;
    ToRolePage();
    if (HasFatalFailure()) return;
    const ui::Hwnd role = client->Page(kPageNetRole);
    const ui::Hwnd line = ui::GetDlgItem(role, kIdStatusLine);
    ASSERT_TRUE(line);
    EXPECT_TRUE(ui::IsWindowVisible(line));
    EXPECT_EQ(core::SjisToUtf8(ui::GetWindowText(line)),
              "useFrc01.prmは読み込めません。\nファイルの大きさが軍団ファイルと違います。");
    EXPECT_EQ(ui::SendMessage(CorpsList(client), ui::LVM_GETITEMCOUNT, 0, 0), 1);
    ui::Rect box{}, page{}, watch{}, back{}, list{};
    ui::GetWindowRect(line, &box);
    ui::GetWindowRect(role, &page);
    ui::GetWindowRect(ui::GetDlgItem(role, kIdWatchCheck), &watch);
    ui::GetWindowRect(ui::GetDlgItem(role, kIdSetupBack), &back);
    ui::GetWindowRect(CorpsList(client), &list);
    EXPECT_GE(box.top - page.top, kSetupButtonBandTop) << "the line crosses the band's edge";
    EXPECT_LE(box.bottom, page.bottom);
    EXPECT_GE(box.left, watch.right) << "the line runs over 観戦";
    EXPECT_LE(box.right, back.left) << "the line runs under the buttons";
    EXPECT_LE(list.bottom, box.top) << "the line lies over the list";
    Pump();
    int lines = 0;
    for (const ui::TextDrawRecord& r : log.Records()) {
        if (r.text.find(U"読み込め") == std::u32string::npos && r.text.find(U"大きさ") == std::u32string::npos)
            continue;
        ++lines;
        EXPECT_EQ(ui::TextFitProblem(r), "") << ui::Utf8Of(r.text);
    }
    EXPECT_GT(lines, 0) << "the notice was drawn";
    Shot("netpages_role_corps_refused");
    organizeWorld.corpsDirectory = ZV_PROGRAM_DIR "/";
    fs::remove_all(folder);
}

// In the game, a participant that leaves can no longer be written to: its box in the chat
// panel is cleared and disabled (it stayed checked and enabled, and lines went to nobody).
TEST_F(NetPagesGame, AChatRecipientThatLeftIsClearedAndDisabled) {
    ToCountriesPage();
    if (HasFatalFailure()) return;
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const std::vector<int> open = HostTakesFirstCountry();
    ASSERT_GE(open.size(), 2u);
    ClientTakesCountry(open[1]);
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->startGames == 1 && client->startGames == 1; }));

    // The host's game: its chat panel lets it choose among the persons playing.
    InstallNetworkPages();
    fw::SetSessionManager(host->manager.get(), nullptr);
    shell::SetChatSession(CurrentSetupWorld().chat.get());
    fw::SetPlayerCountry(open[0]);
    // The panel went with the last page that held it: the game's frame makes its own.
    if (!ui::IsWindow(shell::GetChatWindow()))
        shell::SetWindowOfKind(shell::WindowKind::ChatWindow,
                               shell::CreateChatWindow(host->frame, shell::kChatWindowId));
    const ui::Hwnd chat = shell::GetChatWindow();
    ASSERT_TRUE(ui::IsWindow(chat));
    msg::ChatSetMode::Send(chat, 1, 0);
    const ui::Hwnd box = ui::GetDlgItem(chat, shell::kIdChatFirstRecipient + open[1]);
    EXPECT_TRUE(ui::IsWindowEnabled(box));
    EXPECT_EQ(ui::SendMessage(box, ui::BM_GETCHECK, 0, 0), ui::BST_CHECKED);

    client->manager->Leave();
    EXPECT_TRUE(Until([&] { return !host->manager->IsSlotOccupied(1); }));
    EXPECT_TRUE(Until([&] { return !ui::IsWindowEnabled(box); }));
    EXPECT_EQ(ui::SendMessage(box, ui::BM_GETCHECK, 0, 0), ui::BST_UNCHECKED);
    // One's own country's box stays checked (disabled), so that one's own lines still show.
    const ui::Hwnd own = ui::GetDlgItem(chat, shell::kIdChatFirstRecipient + open[0]);
    EXPECT_FALSE(ui::IsWindowEnabled(own));
    EXPECT_EQ(ui::SendMessage(own, ui::BM_GETCHECK, 0, 0), ui::BST_CHECKED);
    // A panel set up afresh offers it no more either.
    msg::ChatSetMode::Send(chat, 1, 0);
    EXPECT_FALSE(ui::IsWindowEnabled(box));

    shell::SetChatSession(nullptr);
    fw::SetSessionManager(nullptr, nullptr);
    shell::ClearGameWindowModules();
}

TEST_F(NetPagesGame, RolesThatCannotMakeAGameAreRefusedAndChosenAgain) {
    ToRolePage();
    if (HasFatalFailure()) return;
    const ui::Hwnd hostRole = host->Page(kPageNetRole);
    const ui::Hwnd clientRole = client->Page(kPageNetRole);
    // The host plays; the client only watches: one player makes no game.
    ClickRow(CorpsList(host), 0);
    ClickControl(hostRole, kIdSetupNext);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hostRole, kIdSetupNext)));
    ClickControl(clientRole, kIdWatchCheck);
    ASSERT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(clientRole, kIdSetupNext)));
    ClickControl(clientRole, kIdSetupNext);
    ASSERT_TRUE(Until([&] {
        return ui::IsWindowEnabled(ui::GetDlgItem(clientRole, kIdWatchCheck)) &&
               ui::IsWindowEnabled(ui::GetDlgItem(hostRole, kIdPlayerRadio));
    }));
    Shot("netpages_role_refused");
    EXPECT_EQ(host->current, kPageNetRole);
    EXPECT_EQ(client->current, kPageNetRole);
    // The host still cannot watch; the client's box was cleared. Each chooses again: the corps
    // lists and the role buttons are open, 次へ is not, not even for the host's corps chosen
    // before.
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hostRole, kIdWatchCheck)));
    EXPECT_EQ(ui::SendDlgItemMessage(clientRole, kIdWatchCheck, ui::BM_GETCHECK, 0, 0), ui::BST_UNCHECKED);
    for (Participant* p : {host, client}) {
        const ui::Hwnd role = p->Page(kPageNetRole);
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdSetupNext))) << p->index;
        EXPECT_TRUE(ui::IsWindowEnabled(CorpsList(p))) << p->index;
        EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdPlayerRadio))) << p->index;
        EXPECT_EQ(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdSpectatorRadio)), p == client);
    }

    // Both play now.
    ClickRow(CorpsList(host), 0);
    ASSERT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hostRole, kIdSetupNext)));
    ClickControl(hostRole, kIdSetupNext);
    ClickRow(CorpsList(client), 1);
    ClickControl(clientRole, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->current == kPageNetCountries && client->current == kPageNetCountries; }));

    // What the network says on page 9 is checked before use: a slot, a country, an anthem or
    // alliances out of range change nothing they should not.
    const ui::Hwnd page = client->Page(kPageNetCountries);
    std::vector<std::uint8_t> block(net::GameSettingBlock::kSize, 0);
    auto setting = [&](int entry, std::int32_t slot, std::int32_t word, std::int32_t codes, std::uint8_t mask,
                       std::int32_t funds) {
        std::uint8_t* p = block.data() + net::GameSettingBlock::Player(entry);
        rules::WriteS32(p, net::PlayerSetting::kSlot, slot);
        rules::WriteS32(p, net::PlayerSetting::kCountry, word);
        rules::WriteS32(p, net::PlayerSetting::kCodes, codes);
        rules::WriteS32(p, net::PlayerSetting::kFunds, funds);
        p[net::PlayerSetting::kAlliance] = mask;
    };
    const int before0 = static_cast<int>(ui::SendDlgItemMessage(page, RoleComboId(0), ui::CB_GETCURSEL, 0, 0));
    setting(0, 200, 1, 0, 0, 100);         // no such slot
    setting(1, 1, 9, 0, 0, 100);           // no such country
    setting(2, 0, 2, 250, 0xFF, -5);       // anthem and funds out of range, stray alliance bits
    rules::WriteS32(block.data() + net::GameSettingBlock::kConditions, 0, 5000);  // days
    block[net::GameSettingBlock::kConditions + 36 + 4 * 1] = 0xFF;               // country 1's alliances
    netpages::OnGameSettingGame(page, 9, block.data());
    EXPECT_EQ(ui::SendDlgItemMessage(page, RoleComboId(0), ui::CB_GETCURSEL, 0, 0), before0);
    EXPECT_EQ(ui::SendDlgItemMessage(page, RoleComboId(1), ui::CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(ui::SendDlgItemMessage(page, AnthemComboId(1), ui::CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ui::GetDlgItemText(page, FundsEditId(1)), "0");
    EXPECT_EQ(GetAllianceMask(page, 1), 0x0F);
    EXPECT_EQ(ui::GetDlgItemText(page, kIdLastDay), "99");
}

// The role lists show every entry when they open, and every entry leads somewhere: one's own
// name is taken as "ﾕｰｻﾞｰ", another participant's name is refused with what to do and the row
// stays open; the choice then goes through.
TEST_F(NetPagesGame, EveryEntryOfTheRoleListsLeadsSomewhere) {
    ToCountriesPage();
    if (HasFatalFailure()) return;
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    const std::vector<int> open = OpenRows(hostPage);
    ASSERT_GE(open.size(), 2u);
    const int entries = static_cast<int>(ui::SendDlgItemMessage(hostPage, RoleComboId(open[0]), ui::CB_GETCOUNT, 0, 0));
    ASSERT_EQ(entries, 10);  // four roles, six participants

    // 国設定 before a country is chosen does nothing: no box, nothing sent, the page stays.
    boxes.clear();
    ClickControl(hostPage, kIdSetupNext);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Text(ui::GetDlgItem(hostPage, kIdSetupNext)), "国設定");
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)));
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, RoleComboId(open[0]))));

    // The host's own name: the list opens from "ﾕｰｻﾞｰ" with every row in view.
    ClickComboRow(hostPage, RoleComboId(open[0]), kFirstSlotEntryForTest + 0, "netpages_countries_role_list_open");
    EXPECT_EQ(droppedTop, 0);
    EXPECT_GE(droppedRows, entries);
    EXPECT_EQ(Sel(hostPage, RoleComboId(open[0])), kRoleUser);
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, RoleComboId(open[0]))));
    EXPECT_TRUE(boxes.empty());
    Shot("netpages_countries_role_list");

    // The guest's name and a free slot's: refused, the row keeps "CPU" and stays open.
    const char* refusal = "参加者の名前は、その参加者が選んだ国に表示されます。自分が担当する国には「ﾕｰｻﾞｰ」を選んでください。";
    for (int entry : {kFirstSlotEntryForTest + 1, kFirstSlotEntryForTest + 4}) {
        SCOPED_TRACE(entry);
        boxes.clear();
        ClickComboRow(hostPage, RoleComboId(open[1]), entry);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], refusal);
        EXPECT_EQ(Sel(hostPage, RoleComboId(open[1])), kRoleComputer);
        EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, RoleComboId(open[1]))));
        // The host's own row was left alone.
        EXPECT_EQ(Sel(hostPage, RoleComboId(open[0])), kRoleUser);
    }

    // 国設定 takes the host's country; the guest's turn comes.
    boxes.clear();
    ui::SetDlgItemText(hostPage, FundsEditId(open[0]), "5000");
    ClickControl(hostPage, kIdSetupNext);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Text(ui::GetDlgItem(hostPage, kIdSetupNext)), "配置へ");
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(clientPage, kIdSetupNext)); }));

    // The guest takes a country by its own name; the host's stays the host's.
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(clientPage, RoleComboId(open[0]))));
    ClickComboRow(clientPage, RoleComboId(open[1]), kFirstSlotEntryForTest + 1);
    EXPECT_EQ(Sel(clientPage, RoleComboId(open[1])), kRoleUser);
    // Alliances stay the host's.
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(clientPage, kIdAllianceChange)));
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 3; ++k) EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(clientPage, AllianceBoxId(c, k))));
    }
    ui::SetDlgItemText(clientPage, FundsEditId(open[1]), "6000");
    ClickControl(clientPage, kIdSetupNext);
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    EXPECT_EQ(Sel(hostPage, RoleComboId(open[1])), kFirstSlotEntryForTest + 1);
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->startGames == 1 && client->startGames == 1; }));
}

// Two players and two spectators: on the countries page each spectator answers its turn at
// once with the word of its spectator row, 5 for the first and 6 for the second, which names
// no country; the host shows them in the spectator rows, and each spectator's game start gives
// it no country of its own.
TEST_F(NetPagesGame, SpectatorsAnswerWithTheWordsOfTheSpectatorRows) {
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    std::vector<Participant*> watchers;
    for (int i = 0; i < 2; ++i) {
        Participant& w = Add();
        w.CreatePages();
        JoinWithoutPages(w, "w" + std::to_string(i));
        if (HasFatalFailure()) return;
        watchers.push_back(&w);
    }
    std::string text;
    ASSERT_TRUE(Until([&] {
        return host->manager->CountOccupiedSlots() == 4 &&
               host->manager->CheckAllConnected(text) == 0 &&
               watchers[0]->manager->OwnSlot() >= 0 && watchers[1]->manager->OwnSlot() >= 0;
    }));
    // In the order of their slots, 2 and 3.
    if (watchers[0]->manager->OwnSlot() > watchers[1]->manager->OwnSlot())
        std::swap(watchers[0], watchers[1]);
    ASSERT_EQ(watchers[0]->manager->OwnSlot(), 2);
    ASSERT_EQ(watchers[1]->manager->OwnSlot(), 3);
    // The first map: two countries, for two players and two spectators.
    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    ASSERT_EQ(host->current, kPageNetFile);
    ClickRow(ui::GetDlgItem(host->Page(kPageNetFile), kIdFileList), 0);
    ClickControl(host->Page(kPageNetFile), kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.current == kPageNetRole; }));
    // The spectators' pages lie off the screen: their buttons are pressed by message.
    for (Participant* w : watchers) {
        const ui::Hwnd role = w->Page(kPageNetRole);
        ui::SendDlgItemMessage(role, kIdWatchCheck, ui::BM_CLICK, 0, 0);
        ui::SendDlgItemMessage(role, kIdSetupNext, ui::BM_CLICK, 0, 0);
    }
    ClickRow(CorpsList(host), 0);
    ClickControl(host->Page(kPageNetRole), kIdSetupNext);
    ClickRow(CorpsList(client), 1);
    ClickControl(client->Page(kPageNetRole), kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.current == kPageNetCountries; }));

    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const std::vector<int> open = HostTakesFirstCountry();
    ASSERT_EQ(open.size(), 2u);
    ClientTakesCountry(open[1]);
    // The spectators' turns pass without anybody choosing.
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    EXPECT_EQ(host->manager->GetSlotValue(2), 5u);
    EXPECT_EQ(host->manager->GetSlotValue(3), 6u);
    // Their rows show their names (after the three role names).
    EXPECT_EQ(Sel(hostPage, kIdSpectatorRole0), 3 + 2);
    EXPECT_EQ(Sel(hostPage, kIdSpectatorRole1), 3 + 3);
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.startGames == 1; }));
    for (int i = 0; i < 2; ++i) {
        shell::ScopedServices own;
        own->tables = &watchers[i]->tables;
        own->simulation = watchers[i]->sim.get();
        fw::SetSessionManager(watchers[i]->manager.get(), nullptr);
        shell::ApplyGameStartSettings(watchers[i]->frame);
        EXPECT_EQ(fw::GetPlayerCountry(), 4 + i) << "spectator " << i << ": no country";
    }
    fw::SetSessionManager(nullptr, nullptr);
}

// MAP00002.ddm in tables of their own, the countries that take part playing: a game to save.
static void LoadPlayingMap(rules::TableDirectory& saved) {
    ASSERT_TRUE(saved.LoadAllTables(ZV_PROGRAM_DIR "/"));
    rules::GameEvents quiet;
    ASSERT_TRUE(rules::LoadMapFromMapFolder(saved, quiet, ZV_PROGRAM_DIR "/", "MAP00002.ddm"));
    rules::CountryCursor countries(saved);
    for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(countries.Select(c));
        countries.SetState(countries.GetParticipation() == 1 ? 1 : 0);
    }
}

// A saved network game: the host finds it among the saved games of page 7 (a single game's save
// is not listed there) and sends it; everybody holds it, page 8 asks only player or spectator
// (no corps: nobody deploys), the spectator's turn on page 9 passes by itself, and the game starts
// from the save on every frame, with nothing to deploy.
TEST_F(NetPagesGame, ASavedGameIsChosenSentAndStartedWithAPlayerAndASpectator) {
    // A program folder of the test's own whose SAVE folder holds a network game's save and a
    // single game's.
    const OwnProgramFolder folder("netsave-pages", {"SAVE"});
    const fs::path& dir = folder.dir;
    {
        rules::TableDirectory saved;
        ASSERT_NO_FATAL_FAILURE(LoadPlayingMap(saved));
        rules::GameEvents quiet;
        rules::CountryCursor countries(saved);
        // The first and the third country are in debt (a headquarters placed with nothing left
        // to pay for it): the host will play the first, the computer the third.
        for (const auto& [c, debt] : {std::pair{0, -300}, std::pair{2, -1234}}) {
            ASSERT_TRUE(countries.Select(c));
            countries.SetFunds(debt);
            countries.SetComputerFunds(debt);
        }
        std::uint8_t* header = saved.GetTableBase(rules::TableId::ScenarioHeader);
        header[rules::ScenarioHeaderRecord::kHour] = 9;
        header[rules::ScenarioHeaderRecord::kMinute] = 25;
        // A game saved without alliance changes (its information lacks "初期設定での同盟変更可能").
        rules::ScenarioHeaderCursor scenario(saved);
        scenario.SetOptionWord(static_cast<std::uint16_t>(scenario.GetOptionWord() & ~4));
        // Its last day, the lowest the page takes, is carried as it stands.
        scenario.SetDayLimit(1);
        rules::GameSettingsCursor(saved).SetSinglePlay(0);
        ASSERT_TRUE(rules::WriteSaveGame(saved, quiet, (dir / "SAVE" / "netsave.ddg").string()));
        rules::GameSettingsCursor(saved).SetSinglePlay(1);
        ASSERT_TRUE(rules::WriteSaveGame(saved, quiet, (dir / "SAVE" / "alone.ddg").string()));
    }

    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    Participant& watcher = Add();
    watcher.CreatePages();
    JoinWithoutPages(watcher, "みるひと");
    if (HasFatalFailure()) return;
    std::string text;
    ASSERT_TRUE(Until([&] {
        return host->manager->CountOccupiedSlots() == 3 &&
               host->manager->CheckAllConnected(text) == 0 && watcher.manager->OwnSlot() == 2;
    }));

    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    ASSERT_EQ(host->current, kPageNetFile);
    const ui::Hwnd mapPage = host->Page(kPageNetFile);
    ClickControl(mapPage, kIdSavedGames);
    const ui::Hwnd files = ui::GetDlgItem(mapPage, kIdFileList);
    ASSERT_EQ(ui::SendMessage(files, ui::LVM_GETITEMCOUNT, 0, 0), 1)
        << "only the network game's save";
    ClickRow(files, 0);
    std::int32_t fromSave = 0;
    EXPECT_EQ(std::string(GetChosenSetupFile(true, &fromSave)), "netsave.ddg");
    EXPECT_EQ(fromSave, 1);
    ClickControl(mapPage, kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.current == kPageNetRole; }));

    // Everybody holds the save: its clock, no deployment.
    for (const auto& p : people) {
        const std::uint8_t* header = p->tables.GetTableBase(rules::TableId::ScenarioHeader);
        EXPECT_EQ(header[rules::ScenarioHeaderRecord::kHour], 9) << p->index;
        EXPECT_EQ(header[rules::ScenarioHeaderRecord::kMinute], 25) << p->index;
        if (p.get() != host) {
            EXPECT_EQ(p->manager->GetNetFromSave(), 1) << p->index;
        }
    }
    EXPECT_EQ(rules::GameSettingsCursor(host->tables).GetDeployment(), 0);

    // Page 8 of a saved game: player or spectator only; the host cannot watch.
    for (Participant* p : {host, client, &watcher}) {
        const ui::Hwnd role = p->Page(kPageNetRole);
        EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(role, kIdWatchCheck)));
        EXPECT_TRUE(ui::IsWindowVisible(ui::GetDlgItem(role, kIdPlayerRadio)));
        EXPECT_TRUE(ui::IsWindowVisible(ui::GetDlgItem(role, kIdSpectatorRadio)));
        EXPECT_EQ(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdSpectatorRadio)), p != host);
        EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdSetupNext)));
        EXPECT_FALSE(ui::IsWindowVisible(CorpsList(p)));
    }
    Shot("netpages_save_role");
    // Only the host playing makes no game: refused. A saved game's page has no corps whose choice
    // would bring 次へ back, so it comes back with the refusal; everybody chooses again.
    for (Participant* p : {client, &watcher}) {
        ui::SendDlgItemMessage(p->Page(kPageNetRole), kIdSpectatorRadio, ui::BM_CLICK, 0, 0);
        ui::SendDlgItemMessage(p->Page(kPageNetRole), kIdSetupNext, ui::BM_CLICK, 0, 0);
    }
    ClickControl(host->Page(kPageNetRole), kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) {
        return ui::IsWindowEnabled(ui::GetDlgItem(p.Page(kPageNetRole), kIdSetupNext)) &&
               ui::IsWindowEnabled(ui::GetDlgItem(p.Page(kPageNetRole), kIdPlayerRadio));
    }));
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.current == kPageNetRole; }));
    ui::SendDlgItemMessage(client->Page(kPageNetRole), kIdPlayerRadio, ui::BM_CLICK, 0, 0);
    // The spectator's page lies off the screen: its buttons are pressed by message.
    ui::SendDlgItemMessage(watcher.Page(kPageNetRole), kIdSpectatorRadio, ui::BM_CLICK, 0, 0);
    ui::SendDlgItemMessage(watcher.Page(kPageNetRole), kIdSetupNext, ui::BM_CLICK, 0, 0);
    ClickControl(host->Page(kPageNetRole), kIdSetupNext);
    ClickControl(client->Page(kPageNetRole), kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.current == kPageNetCountries; }));

    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    const std::vector<int> open = OpenRows(hostPage);
    ASSERT_EQ(open, (std::vector<int>{0, 1, 2}));
    // The page shows the save's conditions: no alliance changes, and nobody may change that.
    for (ui::Hwnd page : {hostPage, clientPage}) {
        EXPECT_EQ(ui::IsDlgButtonChecked(page, kIdAllianceChange), ui::BST_UNCHECKED);
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(page, kIdAllianceChange)));
    }
    ChooseComboEntry(hostPage, RoleComboId(open[0]), kRoleUser);
    // A saved game keeps its funds and its conditions.
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, FundsEditId(open[0]))));
    EXPECT_EQ(ItemText(hostPage, FundsEditId(open[0])), "-300");
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdLastDay)));
    EXPECT_EQ(ItemText(hostPage, kIdLastDay), "1");
    EXPECT_EQ(ui::IsDlgButtonChecked(hostPage, kIdAllianceChange), ui::BST_UNCHECKED);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdAllianceChange)));
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(
        Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(clientPage, kIdSetupNext)); }));
    // The host's choice shows its debt on both pages.
    EXPECT_EQ(ItemText(hostPage, FundsEditId(open[0])), "-300");
    EXPECT_EQ(ItemText(clientPage, FundsEditId(open[0])), "-300");
    ChooseComboEntry(clientPage, RoleComboId(open[1]), kRoleUser);
    ClickControl(clientPage, kIdSetupNext);
    // The spectator's turn passes without anybody choosing.
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    EXPECT_EQ(ItemText(hostPage, kIdCountriesStatus), "全員の設定が終了しました");
    EXPECT_EQ(host->manager->GetSlotValue(2), 5u);
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.startGames == 1; }));
    for (const auto& p : people) {
        EXPECT_EQ(rules::GameSettingsCursor(p->tables).GetDeployment(), 0) << p->index;
        EXPECT_EQ(rules::GameSettingsCursor(p->tables).GetSinglePlay(), 0) << p->index;
        EXPECT_EQ(rules::GameSettingsCursor(p->tables).GetDayLimit(), 1) << p->index;
        EXPECT_EQ(rules::GameSettingsCursor(p->tables).GetRuleOptions() &
                      rules::GameSettingsRecord::kRuleAllianceChange,
                  0)
            << p->index;
        // Every participant starts the debts the save holds.
        rules::GameSettingsCursor record(p->tables);
        record.Select(0);
        EXPECT_EQ(record.GetFunds(), -300) << p->index;
        record.Select(2);
        EXPECT_EQ(record.GetFunds(), -1234) << p->index;
        // The computer plays the third country with the anthem the save gives it.
        const std::uint8_t* g = p->tables.GetTableBase(rules::TableId::GameSettings);
        EXPECT_EQ(
            g[rules::GameSettingsRecord::CountryEntry(2) + rules::GameSettingsRecord::kEntryMusic],
            kMapAnthem[2])
            << p->index;
        shell::ScopedServices own;
        own->tables = &p->tables;
        own->simulation = p->sim.get();
        fw::SetSessionManager(p->manager.get(), nullptr);
        shell::ApplyGameStartSettings(p->frame);
        EXPECT_EQ(fw::GetPlayerCountry(), p.get() == host     ? open[0]
                                          : p.get() == client ? open[1]
                                                              : 4)
            << p->index;
    }
    fw::SetSessionManager(nullptr, nullptr);
}

// The participants' answer to the map does not come: after its wait the map page says so, and
// the host may choose and send again, which then goes through.
TEST_F(NetPagesGame, TheMapPageGivesUpWaitingAndTheHostMaySendAgain) {
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    ASSERT_EQ(host->current, kPageNetFile);
    ASSERT_TRUE(Until([&] {
        return ItemText(client->Page(kPageNetParticipants), kIdParticipantStatus) == "ホストがマップを選択中です。";
    }));
    const ui::Hwnd mapPage = host->Page(kPageNetFile);
    const ui::Hwnd next = ui::GetDlgItem(mapPage, kIdSetupNext);
    const ui::Hwnd files = ui::GetDlgItem(mapPage, kIdFileList);
    // Before a map is chosen the description box shows as a box, not as a lone scroll bar on
    // the black page.
    ui::Rect box{};
    ui::GetWindowRect(ui::GetDlgItem(mapPage, kIdMapDescription), &box);
    Pump();
    EXPECT_NE(screen->PixelAt(box.left + 20, box.bottom - 8) & 0xFFFFFF, 0u);
    client->stalled = true;
    ClickRow(files, 0);
    ClickControl(mapPage, kIdSetupNext);
    EXPECT_EQ(ItemText(mapPage, kIdStatusLine), "マップを送りました。届くのを待っています。");
    EXPECT_TRUE(ui::IsWindowVisible(ui::GetDlgItem(mapPage, kIdStatusLine)));
    EXPECT_FALSE(ui::IsWindowEnabled(next));
    EXPECT_FALSE(ui::IsWindowEnabled(files));
    for (int tick = 0; tick < 2 * kMapDeliveryTicks && ui::IsWindowEnabled(next) == false; ++tick) {
        screen->AdvanceClock(1000);
        Pump(1);
    }
    EXPECT_EQ(host->current, kPageNetFile);
    EXPECT_EQ(ItemText(mapPage, kIdStatusLine), "マップが届いたことを確かめられませんでした。");
    EXPECT_TRUE(ui::IsWindowEnabled(next));
    EXPECT_TRUE(ui::IsWindowEnabled(files));
    Shot("netpages_map_not_confirmed");

    // The participant answers again; the host sends once more and everybody goes on.
    client->stalled = false;
    ASSERT_TRUE(Until([&] { return host->manager->MapDeliveredFlag(); }));
    ClickControl(mapPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->current == kPageNetRole && client->current == kPageNetRole; }, 20000));
}

// A map that cannot be sent (gone from the folder since it was chosen): the host is told, leaves
// the session for the title and forgets the map's preview; the participant is sent back too.
TEST_F(NetPagesGame, AMapThatCannotBeSentReturnsTheHostToTheTitle) {
    const OwnProgramFolder own("netmap-gone", {"MAP"});
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    ASSERT_EQ(host->current, kPageNetFile);
    const ui::Hwnd mapPage = host->Page(kPageNetFile);
    ClickRow(ui::GetDlgItem(mapPage, kIdFileList), 0);
    std::int32_t fromSave = 0;
    const std::string chosen = GetChosenSetupFile(true, &fromSave);
    ASSERT_TRUE(fs::remove(own.dir / "MAP" / chosen)) << chosen;
    ASSERT_NE(mapview::GetMapPreview(), nullptr);
    boxes.clear();
    ClickControl(mapPage, kIdSetupNext);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "マップを送ることができませんでした。タイトルに戻ります。");
    EXPECT_TRUE(host->backAtTitle);
    EXPECT_EQ(host->current, kPageTitle);
    EXPECT_EQ(mapview::GetMapPreview(), nullptr) << "the preview is forgotten";
    EXPECT_EQ(host->manager->State(), net::kStateIdle) << "the session is left";
    ASSERT_TRUE(Until([&] { return client->backAtTitle; }));
}

// While a saved game travels the choice stays as it was sent: the list, its two kinds and the
// delete button are locked (the save being sent cannot be deleted). When the wait ends they are
// live again, with the chosen save's delete button. On its role page a saved game's 次へ asks
// once: it waits for the answer with the choice.
TEST_F(NetPagesGame, TheSaveBeingSentCannotBeChangedNorDeleted) {
    const OwnProgramFolder own("netsave-locked", {"SAVE"});
    {
        rules::TableDirectory saved;
        ASSERT_NO_FATAL_FAILURE(LoadPlayingMap(saved));
        rules::GameEvents quiet;
        rules::GameSettingsCursor(saved).SetSinglePlay(0);
        ASSERT_TRUE(rules::WriteSaveGame(saved, quiet, (own.dir / "SAVE" / "netsave.ddg").string()));
    }
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    ASSERT_EQ(host->current, kPageNetFile);
    const ui::Hwnd mapPage = host->Page(kPageNetFile);
    ClickControl(mapPage, kIdSavedGames);
    ClickRow(ui::GetDlgItem(mapPage, kIdFileList), 0);
    const int choosing[] = {kIdFileList, kIdNewGame, kIdSavedGames, kIdDeleteSave};
    for (const int id : choosing) EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(mapPage, id))) << id;

    client->stalled = true;
    ClickControl(mapPage, kIdSetupNext);
    EXPECT_EQ(ItemText(mapPage, kIdStatusLine), "マップを送りました。届くのを待っています。");
    for (const int id : choosing) EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(mapPage, id))) << id;
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(mapPage, kIdSetupNext)));
    boxes.clear();
    ClickControl(mapPage, kIdDeleteSave);
    EXPECT_TRUE(boxes.empty()) << "no question: " << boxes.front();
    EXPECT_TRUE(fs::exists(own.dir / "SAVE" / "netsave.ddg"));

    for (int tick = 0; tick < 2 * kMapDeliveryTicks &&
                       !ui::IsWindowEnabled(ui::GetDlgItem(mapPage, kIdSetupNext));
         ++tick) {
        screen->AdvanceClock(1000);
        Pump(1);
    }
    EXPECT_EQ(ItemText(mapPage, kIdStatusLine), "マップが届いたことを確かめられませんでした。");
    for (const int id : choosing) EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(mapPage, id))) << id;

    client->stalled = false;
    ASSERT_TRUE(Until([&] { return host->manager->MapDeliveredFlag(); }));
    ClickControl(mapPage, kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.current == kPageNetRole; }));
    const ui::Hwnd role = client->Page(kPageNetRole);
    const ui::Hwnd next = ui::GetDlgItem(role, kIdSetupNext);
    ASSERT_TRUE(ui::IsWindowEnabled(next));
    ClickControl(role, kIdSetupNext);
    EXPECT_FALSE(ui::IsWindowEnabled(next)) << "one request per choice";
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdPlayerRadio)));
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(role, kIdSpectatorRadio)));
    ClickControl(host->Page(kPageNetRole), kIdSetupNext);
    ASSERT_TRUE(Everybody([](const Participant& p) { return p.current == kPageNetCountries; }));
}

class NetPagesPause : public NetPagesGame {
  protected:
    std::uint32_t HostPauseMs() const override { return 3000; }
};

// Between the map's delivery and the next page the host pauses; meanwhile its map page stays
// as it was, says what happens and keeps answering.
TEST_F(NetPagesPause, TheMapPageStaysDrawnWhileTheHostPauses) {
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    const ui::Hwnd mapPage = host->Page(kPageNetFile);
    ClickRow(ui::GetDlgItem(mapPage, kIdFileList), 0);
    const std::string description = ItemText(mapPage, kIdMapDescription);
    ClickControl(mapPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return ItemText(mapPage, kIdStatusLine) == "マップが届きました。次へ進みます。"; }, 20000));
    // The pause runs on the page's clock: the page is still there, its choice and description
    // as they were.
    EXPECT_EQ(host->current, kPageNetFile);
    EXPECT_TRUE(ui::IsWindowVisible(mapPage));
    EXPECT_EQ(ItemText(mapPage, kIdMapDescription), description);
    EXPECT_EQ(ui::SendDlgItemMessage(mapPage, kIdFileList, ui::LVM_GETNEXTITEM, ui::WParam(-1), ui::LVNI_SELECTED), 0);
    EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(mapPage, kIdSetupNext)));
    Shot("netpages_map_delivered");
    screen->AdvanceClock(2900);
    Pump();
    EXPECT_EQ(host->current, kPageNetFile);
    ASSERT_TRUE(Until([&] { return host->current == kPageNetRole && client->current == kPageNetRole; }, 20000));
}

// The progress windows of the game-data transfer: the sender's and the receiver's come up with
// the transfer's blocks as their range, advance once a block while shown and go at its end;
// a transfer that stops half-way ends with its session, and a new one starts its bar anew.
namespace progress {
struct Call {
    std::uint32_t msg;
    ui::LParam l;
    bool shown;
};
std::vector<Call>* gCalls[2] = {nullptr, nullptr};
ui::WndProc gOld[2] = {nullptr, nullptr};
ui::Hwnd gBars[2];
ui::LResult Watch(ui::Hwnd h, std::uint32_t msg, ui::WParam w, ui::LParam l) {
    const int i = h == gBars[0] ? 0 : 1;
    if (gCalls[i] && (msg == ui::PBM_SETRANGE32 || msg == ui::PBM_SETPOS || msg == ui::PBM_STEPIT)) {
        gCalls[i]->push_back({msg, l, ui::IsWindowVisible(ui::GetParent(h))});
    }
    return ui::CallWindowProc(gOld[i], h, msg, w, l);
}
}  // namespace progress

TEST_F(NetPagesGame, TransferProgressWindowsShowAdvanceAndClose) {
    std::vector<progress::Call> sent, received;
    const ui::Hwnd windows[2] = {shell::CreateSendProgressDialog(host->frame),
                                 shell::CreateReceiveProgressDialog(host->frame)};
    shell::SetWindowOfKind(shell::WindowKind::TransFaParaWd, windows[0]);
    shell::SetWindowOfKind(shell::WindowKind::ReceverParaWd, windows[1]);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(windows[i]);
        ui::ShowWindow(windows[i], ui::SW_HIDE);
        progress::gBars[i] = ui::GetDlgItem(windows[i], shell::kIdProgressBar);
        ASSERT_TRUE(progress::gBars[i]);
        progress::gOld[i] = reinterpret_cast<ui::WndProc>(ui::GetWindowLongPtr(progress::gBars[i], ui::GWL_WNDPROC));
        ui::SetWindowLongPtr(progress::gBars[i], ui::GWL_WNDPROC, reinterpret_cast<intptr_t>(&progress::Watch));
    }
    progress::gCalls[0] = &sent;
    progress::gCalls[1] = &received;
    struct Restore {
        ~Restore() {
            progress::gCalls[0] = progress::gCalls[1] = nullptr;
            shell::SetWindowOfKind(shell::WindowKind::TransFaParaWd, ui::Hwnd{});
            shell::SetWindowOfKind(shell::WindowKind::ReceverParaWd, ui::Hwnd{});
        }
    } restore;

    ToRolePage();
    if (HasFatalFailure()) return;
    // A range, a start at 0, then a step per block, each while the window is up; then it goes.
    const auto expectWhole = [](const std::vector<progress::Call>& calls, ui::Hwnd window, const char* which) {
        SCOPED_TRACE(which);
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0].msg, ui::PBM_SETRANGE32);
        const int blocks = static_cast<int>(calls[0].l);
        EXPECT_GT(blocks, 1);
        EXPECT_EQ(calls[1].msg, ui::PBM_SETPOS);
        int steps = 0;
        for (std::size_t k = 2; k < calls.size(); ++k) {
            EXPECT_EQ(calls[k].msg, ui::PBM_STEPIT);
            EXPECT_TRUE(calls[k].shown);
            ++steps;
        }
        EXPECT_EQ(steps, blocks);
        EXPECT_EQ(ui::SendDlgItemMessage(window, shell::kIdProgressBar, ui::PBM_GETPOS, 0, 0), blocks);
        EXPECT_FALSE(ui::IsWindowVisible(window));
    };
    expectWhole(sent, windows[0], "the host's send window");
    expectWhole(received, windows[1], "the client's receive window");

    // A map that stops after its first block: the window shows it, a new transfer starts the bar
    // again, and the host's loss ends it.
    received.clear();
    Participant& lone = Add();
    const transport::PlayerId server = 0x1234;
    lone.manager->SetIdsForTest(false, 1, server);
    const auto header = [&](int blocks) {
        auto m = net::MessageBuilder(net::ZVCMSG_FILETRANSFER_HEADER, net::TransferHeaderMsg::kSize)
                     .U16(net::TransferHeaderMsg::kKind, net::kTransferMap)
                     .S32(net::TransferHeaderMsg::kTotalSize, blocks * 1000)
                     .S32(net::TransferHeaderMsg::kBlockLength, 1000)
                     .S32(net::TransferHeaderMsg::kBlockCount, blocks)
                     .Get();
        lone.manager->HandleMessage(server, m.data(), m.size());
    };
    const auto block = [&](int index) {
        std::vector<std::uint8_t> m(net::TransferDataMsg::kHeader + 1000, 0);
        rules::WriteS32(m.data(), 0, net::ZVCMSG_FILETRANSFER_DATA);
        rules::WriteS32(m.data(), net::TransferDataMsg::kIndex, index);
        rules::WriteS32(m.data(), net::TransferDataMsg::kBlockLength, 1000);
        lone.manager->HandleMessage(server, m.data(), m.size());
    };
    const auto position = [&] {
        return static_cast<int>(ui::SendDlgItemMessage(windows[1], shell::kIdProgressBar, ui::PBM_GETPOS, 0, 0));
    };
    header(3);
    block(0);
    EXPECT_TRUE(ui::IsWindowVisible(windows[1]));
    EXPECT_EQ(position(), 1);
    header(5);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().msg, ui::PBM_SETPOS);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(ui::SendDlgItemMessage(windows[1], shell::kIdProgressBar, ui::PBM_GETRANGE, 0, 0), 5);
    block(0);
    EXPECT_EQ(position(), 1);
    Shot("netpages_receive_progress");
    // The host is gone: the notice, and with the session the window goes.
    std::vector<std::uint8_t> gone(16, 0);
    rules::WriteU32(gone.data(), 0, transport::kSysDestroyPlayer);
    rules::WriteU32(gone.data(), 4, server);
    rules::WriteU32(gone.data(), 8, transport::kServerPlayerFlag);
    lone.manager->HandleMessage(transport::kSystemPlayer, gone.data(), gone.size());
    EXPECT_EQ(TimedNoticeText(), "ネットワークから切断されました。終了します。");
    screen->AdvanceClock(3000);
    Pump();
    EXPECT_FALSE(ui::IsWindowVisible(windows[1]));
}

TEST_F(NetPagesGame, FiveParticipantsAreTooManyForAMapOfTwoCountries) {
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    // Three more join without pages: five participants.
    std::vector<Participant*> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(&Add());
        JoinWithoutPages(*more.back(), "p" + std::to_string(i));
        if (HasFatalFailure()) return;
    }
    std::string text;
    ASSERT_TRUE(Until([&] {
        return host->manager->CountOccupiedSlots() == 5 && host->manager->CheckAllConnected(text) == 0;
    }));
    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    ASSERT_EQ(host->current, kPageNetFile);
    const ui::Hwnd mapPage = host->Page(kPageNetFile);
    // The first map: two countries take part.
    ClickRow(ui::GetDlgItem(mapPage, kIdFileList), 0);
    ClickControl(mapPage, kIdSetupNext);
    EXPECT_EQ(host->current, kPageNetFile);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "参加人数が多すぎます。マップを選びなおしてください。");
    // (A participant leaving now would end the session: the host chooses a larger map.)
    int accepted = -1;
    for (int row = 1; row < 4 && accepted < 0; ++row) {
        boxes.clear();
        ClickRow(ui::GetDlgItem(mapPage, kIdFileList), row);
        ClickControl(mapPage, kIdSetupNext);
        if (boxes.empty()) accepted = row;
    }
    ASSERT_GT(accepted, 0) << "a map for three or four countries takes five participants";
    ASSERT_TRUE(Until([&] { return host->current == kPageNetRole && client->current == kPageNetRole; }, 20000));
}

TEST_F(NetPagesGame, TheHostLeavingSendsTheClientBackToTheTitle) {
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    ClickControl(host->Page(kPageNetParticipants), kIdSetupBack);
    EXPECT_TRUE(host->backAtTitle);
    ASSERT_TRUE(Until([&] { return client->backAtTitle; }));
    EXPECT_EQ(TimedNoticeText(), "ホストさんが終了または切断しました。");
}

// A third participant leaves while everybody meets on page 6. With its goodbye the host alone
// hears of it; the others stay on the page and see the slot free again. Lost without one (its
// program killed), it ends the gathering: the host names it, goes back to the title and closes
// the session when the notice ends; the client, its host gone, goes back too.
class NetPagesThirdLeaves : public NetPagesGame, public ::testing::WithParamInterface<bool> {};

TEST_P(NetPagesThirdLeaves, AThirdLeavingWhileConnected) {
    const bool goodbye = GetParam();
    MeetOnParticipantsPage();
    if (HasFatalFailure()) return;
    Participant& third = Add();
    JoinWithoutPages(third, "third");
    if (HasFatalFailure()) return;
    const ui::Hwnd clientList = ui::GetDlgItem(client->Page(kPageNetParticipants), kIdParticipantList);
    const ui::Hwnd hostList = ui::GetDlgItem(host->Page(kPageNetParticipants), kIdParticipantList);
    ASSERT_TRUE(Until([&] { return ListRows(clientList)[2] == "｜－ＮＯ．2：third(ZV6-V1.0.0.0)"; }));
    EXPECT_EQ(TimedNoticeText(), "");
    if (!goodbye) {
        third.manager->Close();
        ASSERT_TRUE(Until([&] { return host->backAtTitle; }));
        EXPECT_EQ(TimedNoticeText(), "thirdさんが終了または切断しました。");
        EXPECT_EQ(host->manager->SlotLeft(2), 0);
        EXPECT_FALSE(client->backAtTitle) << "the host is still there while its notice shows";
        // The notice's end closes the host's session; the client loses its host.
        screen->AdvanceClock(3000);
        Pump();
        EXPECT_FALSE(host->manager->HasConnection());
        ASSERT_TRUE(Until([&] { return client->backAtTitle; }));
        EXPECT_EQ(TimedNoticeText(), "ネットワークから切断されました。終了します。");
        return;
    }
    ASSERT_EQ(third.manager->Leave(), 0);
    ASSERT_TRUE(Until([&] { return ListRows(clientList)[2] == "｜－ＮＯ．2：空き"; }));
    ASSERT_TRUE(Until([&] { return ListRows(hostList)[2] == "｜－ＮＯ．2：空き"; }));
    EXPECT_EQ(host->manager->SlotLeft(2), 1);
    Until([] { return false; }, 300);
    EXPECT_EQ(client->current, kPageNetParticipants);
    EXPECT_FALSE(client->backAtTitle);
    EXPECT_EQ(host->current, kPageNetParticipants);
    EXPECT_FALSE(host->backAtTitle);
    EXPECT_EQ(TimedNoticeText(), "");
    EXPECT_TRUE(client->manager->HasConnection());
    // The host may still go on with the client.
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(host->Page(kPageNetParticipants), kIdSetupNext)));
}

INSTANTIATE_TEST_SUITE_P(GoodbyeOrLost, NetPagesThirdLeaves, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Goodbye" : "Lost");
                         });

// A client lost while everybody deploys (no organisation dialog is open here): the host is told
// who left and its frame returns to the title, as its command would after the question.
TEST_F(NetPagesGame, AClientLostWhileDeployingSendsTheHostsFrameBackToTheTitle) {
    ToCountriesPage();
    if (HasFatalFailure()) return;
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const std::vector<int> open = HostTakesFirstCountry();
    ASSERT_GE(open.size(), 2u);
    ClientTakesCountry(open[1]);
    ASSERT_TRUE(Until([&] { return ui::IsWindowEnabled(ui::GetDlgItem(hostPage, kIdSetupNext)); }));
    ClickControl(hostPage, kIdSetupNext);
    ASSERT_TRUE(Until([&] { return host->startGames == 1 && client->startGames == 1; }));
    ASSERT_EQ(host->manager->State(), net::kStateSettingsDone);
    EXPECT_TRUE(host->titleCommands.empty());
    client->manager->Close();  // no goodbye: a killed program
    ASSERT_TRUE(Until([&] { return !host->titleCommands.empty(); }));
    EXPECT_EQ(host->titleCommands, std::vector<ui::LParam>{1});
    EXPECT_EQ(TimedNoticeText(), clientName + "さんが終了または切断しました。");
}

// Each participant's countries page keeps its own alliances: the conditions the network brings
// to one page leave the other page's masks and boxes as they were.
TEST_F(NetPagesGame, EachCountriesPageKeepsItsOwnAlliances) {
    ToCountriesPage();
    if (HasFatalFailure()) return;
    const ui::Hwnd hostPage = host->Page(kPageNetCountries);
    const ui::Hwnd clientPage = client->Page(kPageNetCountries);
    std::uint8_t before[4];
    for (int c = 0; c < 4; ++c) {
        before[c] = GetAllianceMask(hostPage, c);
        ASSERT_NE(before[c], 0x0F) << c;
    }
    std::vector<std::uint8_t> block(net::GameSettingBlock::kSize, 0);
    rules::WriteS32(block.data() + net::GameSettingBlock::kConditions, 0, 10);
    for (int c = 0; c < 4; ++c) block[net::GameSettingBlock::kConditions + 36 + 4 * c] = 0x0F;
    netpages::OnGameSettingGame(clientPage, net::kTurnDone, block.data());
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(GetAllianceMask(clientPage, c), 0x0F) << c;
        EXPECT_EQ(GetAllianceMask(hostPage, c), before[c]) << c;
    }
    EXPECT_EQ(ui::SendDlgItemMessage(clientPage, AllianceBoxId(0, 0), ui::BM_GETCHECK, 0, 0), ui::BST_CHECKED);
    EXPECT_EQ(ui::SendDlgItemMessage(hostPage, AllianceBoxId(0, 0), ui::BM_GETCHECK, 0, 0),
              (before[0] >> AlliancePartner(0, 0)) & 1 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    // A window that is no conditions page has no masks to give or take.
    SetAllianceMask(host->Page(kPageNetRole), 0, 0x0F);
    EXPECT_EQ(GetAllianceMask(host->Page(kPageNetRole), 0), 0);
}

class NetPagesOtherVersion : public NetPagesGame {
  protected:
    std::string ClientVersion() const override { return "0.9.0.0"; }
};

TEST_F(NetPagesOtherVersion, AParticipantOfAnotherVersionKeepsTheHostOnTheParticipantsPage) {
    MeetOnParticipantsPage("ZV6-V0.9.0.0");
    if (HasFatalFailure()) return;
    ClickControl(host->Page(kPageNetParticipants), kIdSetupNext);
    EXPECT_EQ(host->current, kPageNetParticipants);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "接続途中もしくは未接続、異なるバージョンで接続中のプレーヤーがいます。");
}

}  // namespace
}  // namespace zv::setup::testing
