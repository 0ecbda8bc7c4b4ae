/*
 * Finds the panels' session in the installed program services and forwards busy bits and the speed
 * question to its simulation. Missing services, world or simulation are tolerated: busy bits then
 * go nowhere and the game speed counts as changeable.
 */
#include "panels/PanelWorld.h"

#include "shell/ProgramServices.h"
#include "simulation/Simulation.h"

namespace zv::panels {

PanelWorld* CurrentPanelWorld() {
    const shell::ProgramServices* services = shell::CurrentServices();
    return services != nullptr ? services->panels : nullptr;
}
rules::TableDirectory* PanelTables() {
    const PanelWorld* world = CurrentPanelWorld();
    return world ? world->tables : nullptr;
}

void PanelWorld::SetBusyBit(int bit, int on) const {
    if (simulation) simulation->SetBusyBit(bit, on);
}

bool PanelWorld::MayChangeGameSpeed() const {
    return !simulation || simulation->IsSinglePlay() || simulation->IsJournalHost();
}

void SetPanelBusyBit(int bit, int on) {
    if (const PanelWorld* world = CurrentPanelWorld()) world->SetBusyBit(bit, on);
}

bool MayChangeGameSpeed() {
    const PanelWorld* world = CurrentPanelWorld();
    return !world || world->MayChangeGameSpeed();
}

}  // namespace zv::panels
