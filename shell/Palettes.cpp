/*
 * Loads the game's colour tables from bitmap files into the palette tables of the current shell
 * world, hands out pointers to them and lets callers overwrite tables c and d by copying a whole
 * table over them. It also turns colour tables into palette entries and reads the colour count and
 * colour-table size from a bitmap info header. The game palette is an optional value that may be
 * absent; realising a palette does nothing here.
 */
#include "shell/Palettes.h"

#include <array>
#include <cstring>
#include <optional>

#include "framework/Dib.h"
#include "shell/ShellWorld.h"

namespace zv::shell {

namespace {

using Table = PaletteTables::Table;

// All tables live in the current shell world, so every function in this file reads and writes that
// world's copy.
PaletteTables& Tables() { return CurrentShellWorld().palettes; }

// A file without bits returns early and leaves the table as it was, which is all zero after
// ResetPaletteTables.
void LoadTable(const char* file, Table& table) {
    fw::Dib dib(file);
    if (!dib.HasBits()) return;
    // Entries 0-254 only: entry 255 keeps its zero.
    ui::RgbQuad entries[kPaletteEntries - 1] = {};
    const int n = dib.GetColorEntries(0, kPaletteEntries - 1, entries);
    // The copy stops at the smaller of the reported count and 255, so entry 255 is never written
    // here.
    for (int i = 0; i < n && i < kPaletteEntries - 1; ++i) table[i] = entries[i];
}

// Assembles the value byte by byte as little-endian, whatever the host order or alignment: bytes
// 28 00 00 00 give 40.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

void LoadPalettes(ui::Hwnd /*frame*/) {
    PaletteTables& tables = Tables();
    // Each table is loaded on its own; a missing file leaves only that table unchanged.
    LoadTable("pal3.bmp", tables.b);
    LoadTable("pal2.bmp", tables.a);
    LoadTable("palette.bmp", tables.c);
}

const ui::RgbQuad* GetPaletteTableA() { return Tables().a.data(); }
const ui::RgbQuad* GetPaletteTableB() { return Tables().b.data(); }
const ui::RgbQuad* GetPaletteTableC() { return Tables().c.data(); }

void SetPaletteTableD(const ui::RgbQuad* table) {
    // Copies sizeof(Table) bytes, so the source must hold a full table; null leaves the table
    // unchanged.
    if (table) std::memcpy(Tables().d.data(), table, sizeof(Table));
}
void SetPaletteTableC(const ui::RgbQuad* table) {
    if (table) std::memcpy(Tables().c.data(), table, sizeof(Table));
}

// Assigning an empty PaletteTables zeroes every table and drops the game palette.
void ResetPaletteTables() { Tables() = {}; }

int RealizeGamePalette(ui::Hwnd /*window*/) {
    // Only palette-based devices of 8 bits or less need a realised palette; every surface of the
    // window layer is a 32-bit one.
    return 0;
}

const ui::LogicalPalette* GetGamePalette() {
    const PaletteTables& tables = Tables();
    // The pointer refers into the shell world's optional and is valid only until DeleteGamePalette
    // or a reset.
    return tables.gamePalette ? &*tables.gamePalette : nullptr;
}

int DeleteGamePalette() {
    PaletteTables& tables = Tables();
    // Gives 1 only when a palette was there to drop, so a second call gives 0.
    if (!tables.gamePalette) return 0;
    tables.gamePalette.reset();
    return 1;
}

const ui::RgbQuad* GetSystemColorTable() { return Tables().system.data(); }

void GetStaticSystemColors(ui::Canvas* /*dc*/, ui::PaletteEntry* out) {
    if (out == nullptr) return;
    const auto& statics = ui::DefaultPalette();
    // Copies at most 20 entries, or fewer if the default palette is shorter; out needs room for
    // 20.
    for (int i = 0; i < 20 && i < int(statics.size()); ++i) out[i] = statics[i];
}

void ColorTableToPaletteEntries(const ui::RgbQuad* table, ui::PaletteEntry* out, int count) {
    if (table == nullptr || out == nullptr) return;
    // The fourth byte of each entry is 0; count is not checked against the table's size.
    for (int i = 0; i < count; ++i) out[i] = {table[i].red, table[i].green, table[i].blue, 0};
}

int GetHeaderColorCount(const uint8_t* header) {
    if (header == nullptr) return 0;
    const uint32_t size = ReadU32(header);
    int bits = 0;
    // A 12-byte core header keeps the bit count at offset 10 and has no colours-used field.
    if (size == 12) {
        bits = ReadU16(header + 10);
    } else {
        // A non-zero colours-used field wins. Example: a 40-byte header with 0 there and 8 bits
        // gives 256, and 24 bits gives 0.
        const uint32_t used = ReadU32(header + 32);
        if (used != 0) return int(used);
        bits = ReadU16(header + 14);
    }
    switch (bits) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

int GetHeaderColorTableBytes(const uint8_t* header) {
    if (header == nullptr) return 0;
    // Core headers use 3-byte entries and the others use 4-byte entries. For example, a 4-bit core
    // header gives 16 × 3 = 48 bytes.
    const int per = ReadU32(header) == 12 ? 3 : 4;
    return GetHeaderColorCount(header) * per;
}

}  // namespace zv::shell
