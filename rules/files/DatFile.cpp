/*
 * Reads and writes the rule-table *.dat files: a 16-byte header (kind at byte 0, record count at
 * 2, body size at 4, an 8-byte id at 8) followed by the body. DatFileHeader::Parse and Write
 * convert between that layout and the struct. ReadDatFile checks the header against the caller's
 * record size before it reads the body. ReadDatHeader and ReadDatBody are simpler probes that
 * report only whether a read failed. BuildDatImage assembles a whole file image that WriteDatFile
 * writes in one step.
 */
#include "rules/files/DatFile.h"

#include <cerrno>
#include <cstring>

#include "framework/FileObject.h"
#include "framework/ProcessState.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "rules/records/Bytes.h"

namespace zv::rules {

std::uint16_t DatFileKindOf(TableId id) {
    switch (id) {
        case TableId::LandKind:
            return kKindLandKind;
        case TableId::UnitKind:
            return kKindUnitKind;
        case TableId::UnitInfo:
            return kKindUnitInfo;
        case TableId::MvcostKd:
            return kKindMvcostKd;
        case TableId::WeaponKd:
            return kKindWeaponKd;
        case TableId::SiteKind:
            return kKindSiteKind;
        // Any other table gets kind 0 in its header.
        default:
            return 0;
    }
}

DatFileHeader DatFileHeader::Parse(const std::uint8_t* bytes) {
    DatFileHeader header;
    header.kind = ReadU16(bytes, 0);
    header.recordCount = ReadU16(bytes, 2);
    header.bodySize = ReadU32(bytes, 4);
    std::memcpy(header.id, bytes + 8, sizeof header.id);
    return header;
}

void DatFileHeader::Write(std::uint8_t* bytes) const {
    WriteU16(bytes, 0, kind);
    WriteU16(bytes, 2, recordCount);
    WriteU32(bytes, 4, bodySize);
    std::memcpy(bytes + 8, id, sizeof id);
}

namespace {

// Reads up to `count` bytes; fewer at the end of the file, -1 when the file cannot be read.
long ReadUpTo(fw::FileObject& file, std::uint8_t* out, std::size_t count) {
    // File::Read may return fewer bytes than asked, so the loop keeps reading until the count is
    // reached, the file ends (0) or a read fails (-1).
    std::size_t filled = 0;
    while (filled < count) {
        const int got = file.Read(out + filled, count - filled);
        if (got < 0) return -1;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<long>(filled);
}

}  // namespace

bool ReadDatFile(const std::string& path, std::uint32_t recordSize, DatFileImage& image,
                 std::string& error) {
    const std::string shown = core::ShownPath(path);
    fw::FileObject file;
    if (!file.Open(path, fw::kFileModeReadExisting)) {
        error = shown + ": cannot open the file";
        return false;
    }
    // A file cut inside its header reads the missing header bytes as zero.
    std::uint8_t headerBytes[kDatHeaderBytes] = {};
    if (ReadUpTo(file, headerBytes, sizeof headerBytes) < 0) {
        error = shown + ": cannot read the header";
        return false;
    }
    const DatFileHeader header = DatFileHeader::Parse(headerBytes);
    // The table holds the header's count of records in a buffer of the header's body size: a
    // body size below count x record size would leave records past the buffer.
    const std::uint64_t needed = static_cast<std::uint64_t>(header.recordCount) * recordSize;
    if (header.bodySize < needed) {
        error = shown + ": the header says " + std::to_string(header.recordCount) + " records of " +
                std::to_string(recordSize) + " bytes but a body of " +
                std::to_string(header.bodySize) + " bytes";
        return false;
    }
    // Only the records are kept: body bytes past them are never read. Records the file does
    // not hold stay zero, and bytes after the body are not read.
    std::vector<std::uint8_t> body(static_cast<std::size_t>(needed), 0);
    if (!body.empty() && ReadUpTo(file, body.data(), body.size()) < 0) {
        error = shown + ": cannot read the body";
        return false;
    }
    file.Close();
    image.header = header;
    // The count and id are copied both into the header and into the image's own fields.
    image.recordCount = header.recordCount;
    std::memcpy(image.id, header.id, sizeof image.id);
    image.body = std::move(body);
    return true;
}

int ReadDatHeader(const std::string& path, std::uint16_t& count, std::uint32_t& total, char id[8]) {
    // The buffer is zeroed so that a short file leaves the bytes it lacks zero. Count and size are
    // stored from these bytes even when the read fails.
    std::uint8_t bytes[kDatHeaderBytes] = {};
    fw::FileObject file(path, fw::kFileModeReadExisting);
    const int read = file.Read(bytes, sizeof bytes);
    file.Close();
    const DatFileHeader header = DatFileHeader::Parse(bytes);
    count = header.recordCount;
    total = header.bodySize;
    // An empty file reads 0, not -1, so it still returns 1 and its id is copied as zeros.
    if (read == -1) return 0;
    std::memcpy(id, header.id, sizeof header.id);
    return 1;
}

int ReadDatBody(const std::string& path, std::uint8_t* buffer, std::uint32_t size) {
    fw::FileObject file(path, fw::kFileModeReadExisting);
    // The body starts right after the 16 header bytes. The result is 0 only when Read returns -1,
    // so fewer bytes than `size` still count as success.
    file.Seek(static_cast<std::int32_t>(kDatHeaderBytes), 0);
    const int read = file.Read(buffer, size);
    file.Close();
    return read == -1 ? 0 : 1;
}

std::vector<std::uint8_t> BuildDatImage(std::uint16_t kind, std::uint16_t count,
                                        const std::vector<std::uint8_t>& body, const char id[8]) {
    std::vector<std::uint8_t> image(kDatHeaderBytes + body.size());
    DatFileHeader header;
    header.kind = kind;
    header.recordCount = count;
    // The body size written to the header is the vector's length, cut to 32 bits.
    header.bodySize = static_cast<std::uint32_t>(body.size());
    // With a null id, the header's id stays all zero.
    if (id) std::memcpy(header.id, id, sizeof header.id);
    header.Write(image.data());
    if (!body.empty()) std::memcpy(image.data() + kDatHeaderBytes, body.data(), body.size());
    return image;
}

bool WriteDatFile(const std::string& path, std::uint16_t kind, std::uint16_t count,
                  const std::vector<std::uint8_t>& body, const char id[8], std::string& error) {
    const std::vector<std::uint8_t> image = BuildDatImage(kind, count, body, id);
    if (!core::WriteFileAtomically(path, image.data(), image.size())) {
        // errno is read right after the failed write, before any other call can change it.
        error = core::CannotWriteText(path, errno);
        return false;
    }
    return true;
}

std::string JoinGamePath(const std::string& directory, const std::string& name) {
    // Examples: "" and "a.dat" give "a.dat"; "data/" or "data\\" keep their own separator; "data"
    // gives "data/a.dat".
    if (directory.empty()) return name;
    const char last = directory.back();
    if (last == '/' || last == '\\') return directory + name;
    return directory + "/" + name;
}

std::string DefaultRuleDirectory() {
    return fw::GetProgramDirectory();
}

}  // namespace zv::rules
