/*
 * Compiles a corps source text into the force record of the rule tables, checking each line
 * against those tables as it goes. A line is either a 'key = value' setting (name, comment, type)
 * or a 'troop ...' or 'template ...' line. The type must come before any troop, because each
 * troop's units are tested against it. Each troop is parsed, has its members checked, and is then
 * built into a free troop slot; templates are flagged once built. The force's name, comment and
 * type are set only after the whole text passes, and the first failure stops with a message naming
 * the source line.
 */
#include "tools/zvdata/CorpsSource.h"

#include "platform/core/Sjis.h"
#include "rules/records/ForceCursor.h"
#include "rules/records/RuleCursors.h"
#include "tools/zvdata/RuleSetCheck.h"
#include "tools/zvdata/SourceText.h"

namespace zv::zvdata {

namespace {

// Troops and templates are counted separately against this limit, so the 81st line of either kind
// fails.
constexpr int kOrganisationLimit = 80;

// Looks for a type that is present in the tables and whose Shift-JIS name, once converted, equals
// the text byte for byte, so case and spacing must match. Returns the first such index, or -1,
// which the caller reports as an unknown type.
int FindProductionType(const rules::TableDirectory& tables, const std::string& utf8) {
    for (int k = 0; k < rules::kProductionTypeCount; ++k)
        if (rules::IsProductionTypePresent(tables, k) &&
            core::SjisToUtf8(rules::GetProductionTypeName(tables, k)) == utf8)
            return k;
    return -1;
}

}  // namespace

// On failure, error holds the reason and the function returns false. The force was cleared at the
// start and keeps any troops already built, so the tables are not left as they were before the
// call.
bool CompileCorps(rules::TableDirectory& tables, const std::string& sourceName,
                  std::string_view utf8, std::string& error) {
    const UnitNames names(tables);
    rules::ForceCursor corps(tables, 5);
    // Clearing first means FindFreeTroopSlot starts from an empty force, with nothing left from an
    // earlier compile.
    corps.SelectSlot(5);
    corps.ClearForce();

    std::string corpsName, comment;
    int type = -1;
    int troops = 0, templates = 0, deployableHq = 0;
    for (const SourceLine& line : ReadSourceLines(utf8)) {
        const std::string where = sourceName + " line " + std::to_string(line.number) + ": ";
        // The trailing space is part of the prefix, so 'troopX' is not taken as a troop line and
        // falls through to the settings parser. The substr offsets 6 and 9 further down are these
        // prefixes' lengths.
        const bool isTroop = line.text.rfind("troop ", 0) == 0;
        const bool isTemplate = line.text.rfind("template ", 0) == 0;
        if (isTroop || isTemplate) {
            if (type < 0) {
                error = where + "the production type must come before the troops";
                return false;
            }
            TroopSpec spec;
            std::string reason;
            if (!ParseTroopSpec(std::string_view(line.text).substr(isTroop ? 6 : 9), names, spec,
                                reason)) {
                error = where + reason;
                return false;
            }
            if (!spec.carrier.empty()) {
                error = where + "a corps troop starts in the corps, not aboard another";
                return false;
            }
            int hq = 0;
            // Through hq, CheckTroopMembers reports a count that only real troops add to
            // deployableHq, so a template never meets the headquarters requirement.
            reason = CheckTroopMembers(tables, spec, &hq);
            if (!reason.empty()) {
                error = where + reason;
                return false;
            }
            rules::UnitInfoCursor unit(tables);
            rules::UnitKindCursor kind(tables);
            for (std::int16_t u : spec.units) {
                unit.Select(u);
                kind.Select(unit.GetUnitKind());
                // The shift binds tighter than the &, so bit 'type' of the sides mask is tested.
                // With sides 0b0101, type 2 gives (5 >> 2) & 1 = 1 and passes, while type 1 gives
                // 0 and fails. The unit's kind must also carry kClassOffered.
                if (!(static_cast<std::uint32_t>(unit.GetProductionSides()) >> type & 1u) ||
                    !(kind.GetClassFlags() & kClassOffered)) {
                    error = where + core::SjisToUtf8(unit.GetName()) +
                            " is not offered to this production type";
                    return false;
                }
            }
            // The counter is raised before the comparison, so it first exceeds the limit on the
            // 81st troop or template.
            if ((isTroop ? ++troops : ++templates) > kOrganisationLimit) {
                error = where + "the organisation keeps at most 80 troops and 80 templates";
                return false;
            }
            const std::uint16_t slot = corps.FindFreeTroopSlot();
            if (slot == rules::kNoTroop || !corps.SelectForceTroop(slot)) {
                error = where + "the corps is full";
                return false;
            }
            // The troop is built with no hex, since it starts inside the corps; the cursor is
            // still on the slot chosen above.
            if (!BuildTroop(corps, spec, 5, rules::kNoHex, reason)) {
                error = where + reason;
                return false;
            }
            // The template flag is or-ed onto the flags BuildTroop wrote, so it has to come after
            // the build.
            if (isTemplate)
                corps.SetStateFlags(
                    static_cast<std::uint16_t>(corps.GetStateFlags() | rules::kTroopTemplate));
            else
                deployableHq += hq;
            continue;
        }
        std::string key, value;
        if (!SplitSetting(line.text, key, value)) {
            error = where + "expected 'key = value', 'troop ...' or 'template ...'";
            return false;
        }
        if (key == "name") {
            // The name may fill its whole field, while the comment is held to one byte less than
            // its field, as the two messages state.
            if (value.empty() || !FitsSjis(value, rules::ForceRecord::kNameSize)) {
                error = where + "the corps name must have 1 to 24 Shift-JIS bytes";
                return false;
            }
            corpsName = value;
        } else if (key == "comment") {
            if (!FitsSjis(value, rules::ForceRecord::kCommentSize - 1)) {
                error = where + "the comment must fit 255 Shift-JIS bytes";
                return false;
            }
            comment = value;
        } else if (key == "type") {
            // A later 'type' line replaces an earlier one, but troops already accepted were tested
            // against the earlier type. The last 'name' and the last 'comment' also win.
            type = FindProductionType(tables, value);
            if (type < 0) {
                error = where + "no production type is named '" + value + "'";
                return false;
            }
        } else {
            error = where + "unknown setting '" + key + "'";
            return false;
        }
    }
    // A text of settings alone passes this test but fails the headquarters test below.
    if (corpsName.empty() || type < 0) {
        error = sourceName + ": a corps needs a name and a type";
        return false;
    }
    if (deployableHq == 0) {
        error = sourceName + ": a corps needs a headquarters troop to deploy";
        return false;
    }
    // Troop selections moved the cursor, so the force is selected again before its own fields are
    // set.
    corps.SelectSlot(5);
    corps.SetName(core::Utf8ToSjis(corpsName).c_str());
    corps.SetComment(core::Utf8ToSjis(comment).c_str());
    corps.SetProductionType(static_cast<std::uint16_t>(type));
    return true;
}

}  // namespace zv::zvdata
