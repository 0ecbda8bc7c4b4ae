#pragma once

// The set-up's session: what the container, its pages, the network pages' dialogs and the rest
// of the program share about the set-up. Every set-up window is handed it when it is made; the
// module's entry functions, which other modules call without one, read the program's set-up
// (CurrentSetupWorld). The choices outlive the container: the frame reads them when the game
// starts, and the next container starts them afresh.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WindowTypes.h"
#include "setup/NetworkPages.h"
#include "setup/SetupContainer.h"

namespace zv::net {
class NetworkGui;
}
namespace zv::organize {
class DeploymentNetworkGui;
}
namespace zv::shell {
class ChatSession;
}

namespace zv::setup {

struct SetupWorld;
class SetupPage;

// A page class the container makes into a slot: its name, its registration, how a page of it is
// made over a container, and its page object (null for a class whose windows have none).
struct SetupPageKind {
    std::string className;
    std::function<bool()> registerClass;
    std::function<ui::Hwnd(SetupWorld& world, ui::Hwnd container)> create;
    std::function<SetupPage*(ui::Hwnd page)> pageOf;
};

// What the set-up shares with the rest of the program while the container is open and after.
struct SetupChoices {
    ui::Hwnd container{};
    ChosenSetupFile chosen[2]{};  // 0 single play, 1 network
    std::uint8_t savedGameChosen = 0;
    std::int32_t startFromSave = 0;
    int mainMenuOpen = 0;
    // The corps file entry chosen on a corps page (-1 none); the conditions page writes it.
    int selectedCorps = -1;
};

// What the program connects (InstallSetupModule, InstallNetworkPages) and tests replace.
struct SetupHooks {
    OpeningDemoRunner openingDemo;
    UserNameDialog userNameDialog;
    LobbyParticipantsFiller lobbyFiller;
    // The network page classes, by name (AddSetupPageClass, InstallNetworkPages).
    std::vector<SetupPageKind> extraPages;
};

struct SetupWorld {
    SetupWorld();
    ~SetupWorld();
    SetupWorld(const SetupWorld&) = delete;
    SetupWorld& operator=(const SetupWorld&) = delete;

    SetupChoices choices;
    SetupHooks hooks;
    // Answers the set-up's boxes instead of showing them (tests); null: real boxes.
    std::function<int(ui::Hwnd owner, const std::string& utf8Text, std::uint32_t type)> messageBox;

    // The network pages: the sessions bound to containers (by the container's handle), the
    // participant-name table of the last slot table shown, the names dialogs 1104 and 1102
    // confirmed last.
    std::map<std::uint64_t, NetworkSetupBinding> bindings;
    std::array<std::string, 6> participantNames;
    std::array<char, 18> userNameField{};
    std::string sessionName;

    // The session manager's GUI over the frame (its pages and the deployment dialog) and the
    // chat panel's view of the session, made when the network pages are installed.
    std::unique_ptr<net::NetworkGui> networkGui;
    std::unique_ptr<organize::DeploymentNetworkGui> deploymentGui;
    std::unique_ptr<shell::ChatSession> chat;
};

// The program's set-up (one per process: its choices outlive every container).
SetupWorld& CurrentSetupWorld();

}  // namespace zv::setup
