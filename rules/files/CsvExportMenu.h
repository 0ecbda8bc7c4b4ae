#pragma once

#include <cstddef>
#include <iterator>

// The menu of the rule tables' CSV export: one frame command per table. The ids and texts live
// here only; the frame's command table (shell/FrameCommands.h, shell/game/FrameMenus.cpp) takes
// its CSV commands from this table, so the two cannot disagree.
namespace zv::rules {

enum class CsvExportTable {
    LandKind,
    SiteKind,
    UnitKind,
    WeaponKd,
    MvcostKd,
    UnitInfo,
    ActionKd,
    DefencKd
};

inline constexpr CsvExportTable kCsvExportTables[] = {
    CsvExportTable::LandKind, CsvExportTable::SiteKind, CsvExportTable::UnitKind,
    CsvExportTable::WeaponKd, CsvExportTable::MvcostKd, CsvExportTable::UnitInfo,
    CsvExportTable::ActionKd, CsvExportTable::DefencKd};

// The menu item of one export: the frame's command id and the item's text (UTF-8).
struct CsvExportMenuItem {
    int id;
    const char* text;
};

// In the order of CsvExportTable.
inline constexpr CsvExportMenuItem kCsvExportMenu[] = {
    {40048, "地形種類CSV"},       {40049, "建物種類CSV"},     {40050, "兵器種類CSV"},
    {40051, "武器種類CSV"},       {40052, "移動コストCSV"},   {40053, "兵器情報CSV"},
    {40054, "行動アクションCSV"}, {40089, "地形防御種類CSV"},
};
static_assert(std::size(kCsvExportMenu) == std::size(kCsvExportTables));

constexpr const CsvExportMenuItem& GetCsvExportMenuItem(CsvExportTable table) {
    return kCsvExportMenu[static_cast<std::size_t>(table)];
}

}  // namespace zv::rules
