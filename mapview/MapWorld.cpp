/*
 * Gives the map module its installed world, the default message box of MapViewHost, and the rules
 * environment built from a world, or from the player country alone when no world is installed.
 */
#include "mapview/MapWorld.h"

#include "framework/ProcessState.h"
#include "platform/core/Sjis.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/DialogConstants.h"
#include "shell/ProgramServices.h"

namespace zv::mapview {

bool MapViewHost::Ask(ui::Hwnd owner, const std::string& utf8Text, bool yesNo) {
    // Text and caption both go to the message box as Shift-JIS.
    const std::string text = core::Utf8ToSjis(utf8Text);
    const int answer = ui::MessageBox(owner, text, core::Utf8ToSjis("ZV6"),
                                      yesNo ? ui::MB_YESNO : ui::MB_OK);
    // An OK box counts as accepted whatever it returns.
    return yesNo ? answer == ui::IDYES : true;
}

MapWorld* CurrentMapWorld() {
    const shell::ProgramServices* services = shell::CurrentServices();
    // No installed services also means no world.
    return services != nullptr ? services->map : nullptr;
}

rules::GameContextEnv MapContextEnv(const MapWorld& world) {
    rules::GameContextEnv env;
    env.events = world.events;
    env.routeSearches = world.routeSearches;
    env.playerCountry = fw::GetPlayerCountry();
    return env;
}

rules::GameContextEnv MapContextEnv() {
    if (const MapWorld* world = CurrentMapWorld(); world != nullptr) return MapContextEnv(*world);
    // Without a world, events and route searches keep the defaults of GameContextEnv.
    rules::GameContextEnv env;
    env.playerCountry = fw::GetPlayerCountry();
    return env;
}

}  // namespace zv::mapview
