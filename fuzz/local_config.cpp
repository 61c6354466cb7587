// Arbitrary bytes as the per-device settings file: loaded, read back through a small buffer,
// saved and loaded again; the second load must give the same settings.
#include "Game/app/StartupIncludes.h"
#include "Game/menu/MenuLGM.h"
#include "driver/ScratchDir.h"
#include "driver/Seeds.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Directory() { return FuzzScratchDir() + "/"; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::SetDocumentDirectory(Directory());
    {
        std::ofstream out(LGM::LocalConfigPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    }
    LGM::_LoadLocalConfig();
    char small[8];
    for (const auto& [key, value] : LGM::s_localCfgMap)
        if (!LGM::GetLocalConfig(key.c_str(), small))
            __builtin_trap();
    const LGM::LocalCfgMap first = LGM::s_localCfgMap;
    LGM::_SaveLocalConfig();
    LGM::_LoadLocalConfig();
    // What was read survives a save, except entries that would not fit the format again.
    for (const auto& [key, value] : LGM::s_localCfgMap) {
        auto it = first.find(key);
        if (it == first.end() || !(it->second == value))
            __builtin_trap();
    }
    LGM::ReleaseLocalConfig();
    std::remove(LGM::LocalConfigPath().c_str());
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("sound_bgm 80\nsound_sfx 60\nlanguage en\n");
    seeds.push_back("a b c\nnospace\n\nlast 42");
    seeds.push_back("crlf 7\r\nSHOW_QUICK_MSG 1\n RecentFish_01 12\n");
    seeds.push_back("long " + std::string(600, 'v') + "\n");
}
