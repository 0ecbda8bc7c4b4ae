/*
 * Flattens the findings of the game's rule-table checker into their text, one string per finding.
 */
#include "tools/zvdata/RuleSetCheck.h"

namespace zv::zvdata {

std::vector<std::string> CheckRuleTables(const rules::TableDirectory& tables) {
    std::vector<std::string> problems;
    for (rules::FileFinding& f : rules::CheckRuleTableSet(tables))
        problems.push_back(std::move(f.text));
    return problems;
}

}  // namespace zv::zvdata
