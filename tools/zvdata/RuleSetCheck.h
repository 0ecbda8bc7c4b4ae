#pragma once

#include <string>
#include <vector>

#include "rules/context/TableDirectory.h"
#include "rules/files/RuleTableCheck.h"

// What the rules and the windows rely on in the nine rule tables, checked on a loaded set by the
// game's own checker: the content tool reports every finding, the game refuses the impossible.
namespace zv::zvdata {

using rules::IsLaunchWeaponType;
using rules::kClassOffered;
using rules::kKindEcm;
using rules::kKindHeadquarters;
using rules::kKindHidden;
using rules::kKindRadar;
using rules::kKindSpecialA;
using rules::kKindSpecialB;
using rules::kKindSupply;
using rules::kKindTypeAircraft;
using rules::kKindTypeEmpty;
using rules::kKindTypeHelicopter;
using rules::kKindTypeSpecial;
using rules::kMaxKindType;
using rules::kMinUnitKinds;

// Every problem found, one line each, naming the file, record and field (UTF-8). Empty when
// the set is sound.
std::vector<std::string> CheckRuleTables(const rules::TableDirectory& tables);

}  // namespace zv::zvdata
