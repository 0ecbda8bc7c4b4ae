// Every message of the file readers and writers names the file as the system writes its path
// (forward slashes, the spelling on the disk), however the game spelt it ("\MAP\map90070.DDM").
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "rules/context/TableDirectory.h"
#include "rules/files/DatFile.h"
#include "rules/files/FileFindings.h"
#include "rules/files/GameFileIo.h"
#include "rules/files/MapFiles.h"
#include "rules/files/MapImport.h"
#include "rules/files/RuleTableCheck.h"
#include "rules/records/ForceCursor.h"
#include "rules/testing/GameEventsRecorder.h"
#include "rules/testing/ImpossibleFiles.h"
#include "rules/testing/MapBuilder.h"
#include "rules/testing/RuleTableWriter.h"
#include "rules/testing/TempFolder.h"

namespace zv::rules {
namespace {

using testing::GameEventsRecorder;
using testing::RuleTableWriter;
using testing::TempFolder;

// Each case causes one failure whose message must quote the file's real path. The fixture builds
// the folders and a small map for the write cases to save.
class MessagePaths : public ::testing::Test {
  protected:
    MessagePaths() {
        RuleTableWriter::Basic().InstallInto(tables);
        // The folders are made in the disk spelling that the expected paths use, while the cases
        // ask for MAP, map, RULES and so on. The names are appended straight to dir.Path(), so
        // that path ends with a separator.
        for (const char* folder : {"MAP", "SAVE", "USER", "Rules"})
            std::filesystem::create_directories(dir.Path() + folder);
        // The map gets a title, two countries, a site and troops, so the map and corps writers
        // below have records to save.
        testing::MapBuilder map(tables, 0);
        map.Title("path").Country(0, 5000).Country(1, 7000);
        map.AddSite(0, 0, 1, 1);
        map.AddTroop(0, 2, 2, {0, 1}, "first");
        map.AddTroop(1, 61, 61, {2});
        map.AddForceTroop(5, {1}, "work");
    }

    // The program folder as the game spells it: its own folder then "\SUB\NAME".
    std::string GameDir() const { return dir.Path().substr(0, dir.Path().size() - 1); }

    TableDirectory tables;
    TempFolder dir;
};

TEST_F(MessagePaths, EveryReaderAndWriterNamesTheRealPath) {
    // Files on the disk in one spelling, asked for in another.
    ASSERT_TRUE(WriteMapFile(tables, dir.File("MAP/MAP90070.ddm")));
    // The written map is read back, spoiled with the first of ImpossibleMapSpoils and put back, so
    // a later load refuses it for its records and not for its size.
    std::vector<std::uint8_t> map = dir.Get("MAP/MAP90070.ddm");
    testing::ImpossibleMapSpoils(tables).front().spoil(map);
    dir.Put("MAP/MAP90070.ddm", map);
    // 100 bytes is not a map's size; the same file serves later as another edition's map too short
    // to read.
    dir.Put("MAP/MAP90071.ddm", std::vector<std::uint8_t>(100, 0));
    // Four million zero bytes make a saved game too long to load.
    dir.Put("SAVE/Long.ddg", std::vector<std::uint8_t>(4000000, 0));
    // The corps file is written from a real force slot, spoiled the same way and put back, so
    // loading it fails on its records.
    ForceCursor corps(tables, 5);
    corps.SelectSlot(5);
    ASSERT_TRUE(corps.SaveUserForceFile(dir.Path(), "useFrc91.prm"));
    std::vector<std::uint8_t> prm = dir.Get("USER/useFrc91.prm");
    testing::ImpossibleCorpsSpoils(tables).front().spoil(prm);
    dir.Put("USER/useFrc91.prm", prm);
    // Sixteen zero bytes are no corps file at all.
    dir.Put("USER/useFrc92.prm", std::vector<std::uint8_t>(16, 0));
    // A folder where a file is expected makes every write to Taken.ddm fail, whatever spelling the
    // case uses.
    std::filesystem::create_directories(dir.File("MAP/Taken.ddm"));
    // Cut inside its header, which then names one record and a body of 0 bytes.
    dir.Put("Rules/landkind.dat", std::vector<std::uint8_t>{0, 0, 1, 0});

    GameEventsRecorder events;
    // Loads go into a second directory with the same basic rule tables, so tables stays the map
    // that the write cases save.
    TableDirectory loaded;
    RuleTableWriter::Basic().InstallInto(loaded);
    const std::string g = GameDir();
    struct Case {
        const char* what;
        std::string shown;  // below the folder
        // Each message is built only inside the loop, so a failure is reported under its own
        // case's trace.
        std::function<std::string()> message;
    };
    const std::vector<Case> cases = {
        {"a map refused for its records", "MAP/MAP90070.ddm",
         [&] { return LoadMapFromMapFolder(loaded, events, g, "map90070.DDM").error; }},
        {"a map of the wrong size", "MAP/MAP90071.ddm",
         [&] { return LoadMapFromMapFolder(loaded, events, g, "MAP90071.DDM").error; }},
        {"a map the editor opens", "MAP/MAP90070.ddm",
         [&] { return LoadMapFile(loaded, events, g + "\\map\\Map90070.ddm").error; }},
        {"a saved game that is missing", "SAVE/none.ddg",
         [&] { return LoadSaveGame(loaded, events, g, "none.ddg").error; }},
        {"a saved game too long", "SAVE/Long.ddg",
         [&] { return LoadSaveGame(loaded, events, g, "LONG.DDG").error; }},
        {"a corps refused for its records", "USER/useFrc91.prm",
         [&] {
             ForceCursor c(loaded, 5);
             return c.LoadUserForceFile(g, "USEFRC91.PRM").error;
         }},
        {"a file that is no corps", "USER/useFrc92.prm",
         [&] {
             ForceCursor c(loaded, 5);
             return c.LoadUserForceFile(g, "useFrc92.prm").error;
         }},
        {"a map that cannot be written", "MAP/Taken.ddm",
         [&] { return WriteMapFile(tables, g + "\\map\\TAKEN.ddm").error; }},
        {"a corps that cannot be written", "USER/new/useFrc93.prm",
         [&] { return corps.SaveUserForceFile(g, "new\\useFrc93.prm").error; }},
        {"a rule table that does not read", "Rules/landkind.dat",
         [&] {
             DatFileImage image;
             std::string error;
             // The result flag is not checked; only the error text filled in through the last
             // argument matters.
             ReadDatFile(g + "\\RULES\\LANDKIND.DAT", 40, image, error);
             return error;
         }},
        {"a rule table that cannot be written", "MAP/Taken.ddm",
         [&] {
             std::string error;
             WriteDatFile(g + "\\Map\\taken.ddm", 104, 0, {}, nullptr, error);
             return error;
         }},
        {"another edition's map", "MAP/MAP90071.ddm",
         [&] {
             OtherMapImage image;
             // The 100-byte map is shorter than the other edition's two 256-byte headers, so the
             // read fails.
             return ReadOtherMapFile(g + "\\map\\map90071.ddm", image).error;
         }},
        {"a write of any file", "MAP/Taken.ddm",
         [&] { return core::CannotWriteText(g + "\\MAP\\TAKEN.DDM", EISDIR); }},
        {"a finding in a file", "MAP/MAP90070.ddm",
         [&] {
             // Here the test passes the path through ShownPath itself and checks that the refusal
             // carries it on.
             return RefuseImpossible(core::ShownPath(g + "\\MAP\\map90070.ddm"),
                                     {{kImpossible, "site 1, kind: 99"}})
                 .error;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = c.message();
        // dir.File gives the full path in the disk's spelling, so this also checks the case of
        // every folder and file name, however the request spelt it.
        EXPECT_NE(message.find(dir.File(c.shown)), std::string::npos) << message;
        // No backslash may remain anywhere in the message.
        EXPECT_EQ(message.find('\\'), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace zv::rules
