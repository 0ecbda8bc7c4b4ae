/*
 * Builds the program's one set-up session on first use and starts the user-name field as seventeen
 * blanks with a terminator.
 */
#include "setup/SetupWorld.h"

#include "netplay/NetworkGui.h"
#include "organize/DeploymentSession.h"
#include "shell/ChatWindow.h"

namespace zv::setup {

SetupWorld::SetupWorld() {
    userNameField.fill(' ');
    userNameField[17] = '\0';
}

SetupWorld::~SetupWorld() = default;

SetupWorld& CurrentSetupWorld() {
    static SetupWorld world;
    return world;
}

}  // namespace zv::setup
