// Arbitrary bytes as configuration text ("game.conf" of the pack, and the text the server sends
// later): parsed from a file and as an update. Includes are looked up below an empty directory.
#include "base/config/Config.h"
#include "base/io/ReadResFile.h"
#include "driver/ScratchDir.h"
#include "driver/Seeds.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string ConfigTextDirectory() { return FuzzScratchDir() + "/"; }

void CheckConfigKeys(const Config& c)
{
    for (const auto& [key, value] : c.GetValues()) {
        const std::string k = key.c_str();
        // Every key holds the dot between section and name, and nothing upper-case.
        if (k.find('.') == std::string::npos)
            __builtin_trap();
        for (char ch : k)
            if (std::isupper(static_cast<unsigned char>(ch)))
                __builtin_trap();
        (void)c.GetInteger("", k.c_str(), 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = ConfigTextDirectory() + "fuzz.conf";
    Config c;
    IReadResFile* f = createMemoryReadFile(const_cast<uint8_t*>(data), static_cast<long>(size), name.c_str(), false);
    const int r = c.Open(f, nullptr);
    f->drop();
    if (r < 0)
        __builtin_trap(); // a readable file is never refused as a whole
    CheckConfigKeys(c);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (c.UpdateConfig(text.c_str()) < 0)
        __builtin_trap();
    CheckConfigKeys(c);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("[network]\ndownload_url_1 = http://127.0.0.1:8080/res ; inline\n"
                    "[cam]\ncameraDistIpad = 40|cameraDistScaleUnit = 0x10\n");
    seeds.push_back("top = 1\n[broken\nno equals\nInclude missing.conf\nIncludeNoSpace\n");
    seeds.push_back(std::string(1500, 'x') + " = long\r\n[" + std::string(300, 's') + "]\nk=v");
    static const char nul[] = "[a]\nk = \"q;v\"\n\0after = nul\n";
    seeds.push_back(std::string(nul, sizeof nul - 1));
}
