#pragma once

// The frame's commands that no shipped menu carries but the frame still carries out when they
// come: a further editor map window (40030), a further title window (40086), the deployment
// dialog for the player's country (40088) and the debug check (40098).

namespace zv::shell {

void InstallDevelopmentCommands();
void UninstallDevelopmentCommands();

}  // namespace zv::shell
