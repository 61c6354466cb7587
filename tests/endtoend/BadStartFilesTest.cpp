// A file the client cannot start without, damaged in or missing from the run's data directory
// (a pack gone, an entry gone from its pack): the client logs an
// error naming it, puts up the alert box that names it and ends, instead of drawing an empty scene
// or waiting on a lobby it was never told of.
#include "EndToEndRun.h"

#include "Game/platform/linux/LocalNotifications.h"
#include "authoring/PackWriter.h"
#include "base/io/IReadResFile.h"
#include "base/io/PackResReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace bad_start_files_test {

// The damaged bytes, or none: the file is removed.
using Damage = std::function<std::optional<std::string>(const std::string&)>;

std::optional<std::string> Emptied(const std::string&) { return std::string(); }
std::optional<std::string> FirstThird(const std::string& bytes) { return bytes.substr(0, bytes.size() / 3); }
std::optional<std::string> FirstHalf(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }
std::optional<std::string> Removed(const std::string&) { return std::nullopt; }

struct BadFileCase {
    const char* name;
    const char* pack;
    // The entry damaged, or null for the pack file itself.
    const char* entry;
    Damage damage;
    // What the error line and the box name.
    const char* file;
};

const BadFileCase kBadFiles[] = {
    {"EmptyVersionConf", "conf.bin", "version.conf", &Emptied, "version.conf"},
    {"TruncatedGameConf", "conf.bin", "game.conf", &FirstThird, "game.conf"},
    {"TruncatedConfPack", "conf.bin", nullptr, &FirstHalf, "conf.bin"},
    {"ConfPackWithoutItsFiles", "conf.bin", nullptr, &Emptied, "conf.bin"},
    {"TruncatedResPack", "res.bin", nullptr, &FirstHalf, "res.bin"},
    {"TruncatedLobbyMovie", "res.bin", "ui/LGM.swf", &FirstHalf, "LGM.swf"},
    {"EmptyGameLevelTable", "misc.bin", "tables/gamelevel.tbl", &Emptied, "gamelevel.tbl"},
    {"NoInitPack", "init.bin", nullptr, &Removed, "init.bin"},
    {"NoConfPack", "conf.bin", nullptr, &Removed, "conf.bin"},
    {"NoResPack", "res.bin", nullptr, &Removed, "res.bin"},
    {"NoTexPack", "tex.bin", nullptr, &Removed, "tex.bin"},
    {"NoMiscPack", "misc.bin", nullptr, &Removed, "misc.bin"},
    {"NoMapPack", "map.bin", nullptr, &Removed, "map.bin"},
    {"NoFontPack", "fnt.bin", nullptr, &Removed, "fnt.bin"},
    {"NoSoundPack", "snd.bin", nullptr, &Removed, "snd.bin"},
    {"NoGameConf", "conf.bin", "game.conf", &Removed, "conf.bin"},
    {"NoLobbyMovie", "res.bin", "ui/LGM.swf", &Removed, "LGM.swf"},
    {"NoGameLevelTable", "misc.bin", "tables/gamelevel.tbl", &Removed, "gamelevel.tbl"},
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower((unsigned char)c));
    return text;
}

std::string ReadAll(IReadResFile* file)
{
    std::string bytes(size_t(file->getSize()), '\0');
    const int got = bytes.empty() ? 0 : file->read(bytes.data(), unsigned(bytes.size()));
    bytes.resize(got > 0 ? size_t(got) : 0);
    return bytes;
}

// The pack at `path` written again with `entry` damaged; false when it cannot be read or written.
bool DamageEntry(const std::string& path, const std::string& entry, const Damage& damage)
{
    IReadResFile* file = createReadFile(path.c_str());
    if (!file)
        return false;
    auto* reader = new CPackResReader(file, false, false);
    file->drop();
    authoring::PackWriter pack;
    bool found = false;
    for (int i = 0; i < reader->getFileCount(); ++i) {
        const std::string name = reader->getFileInfo(i)->name;
        IReadResFile* in = reader->openFile(i);
        std::string bytes = in ? ReadAll(in) : std::string();
        if (in)
            in->drop();
        // The reader keeps its names lower-cased.
        if (name == Lower(entry)) {
            found = true;
            const std::optional<std::string> damaged = damage(bytes);
            if (!damaged)
                continue;
            bytes = *damaged;
        }
        pack.add(name, bytes, authoring::PackMethod::Deflate);
    }
    reader->drop();
    return found && pack.write(path);
}

bool DamageFile(const BadFileCase& c, const std::string& dataDir)
{
    const std::string path = dataDir + "/" + c.pack;
    if (c.entry)
        return DamageEntry(path, c.entry, c.damage);
    const std::string bytes = testkit::ReadFileBytes(path);
    if (bytes.empty())
        return false;
    const std::optional<std::string> damaged = c.damage(bytes);
    return damaged ? testkit::WriteFileBytes(path, *damaged) : std::remove(path.c_str()) == 0;
}

void PrintTo(const BadFileCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndToEndBadStartFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(EndToEndBadStartFile, TheClientNamesTheFileToThePlayerAndEnds)
{
    const BadFileCase& c = GetParam();
    EndToEndRun run;
    ASSERT_TRUE(run.Ok());
    ASSERT_TRUE(run.StartInEnglish());
    ASSERT_TRUE(DamageFile(c, run.DataDir())) << c.pack;
    platform::LocalNotificationCenter::Instance().ResetForTesting();
    // The damaged file itself, and what the readers say of it.
    run.AllowError(c.file);
    run.AllowError("Pack directory");
    // The clips of a damaged movie are not there to be found.
    run.AllowLookupMisses();
    constexpr uint64_t kLastFrame = 600;
    uint64_t lastFrame = 0;
    run.PaceFrames(1, kLastFrame);
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) { lastFrame = now.number; });
    run.RunClient(kLastFrame);

    const std::vector<std::string>& lines = run.ClientLines();
    EXPECT_NE(testkit::LineWith(lines, {"E|", c.file, "missing or damaged"}), "") << testing::PrintToString(lines);
    const std::vector<platform::LocalAlert> alerts = platform::LocalNotificationCenter::Instance().Alerts();
    ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(alerts[0].message.find(c.file), std::string::npos) << alerts[0].message;
    EXPECT_NE(alerts[0].message.find("missing or damaged"), std::string::npos) << alerts[0].message;
    EXPECT_EQ(alerts[0].cancelButton, "OK");
    EXPECT_LT(lastFrame + 1, kLastFrame) << "the client went on after telling the player";
}

INSTANTIATE_TEST_SUITE_P(Files, EndToEndBadStartFile, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

} // namespace bad_start_files_test
