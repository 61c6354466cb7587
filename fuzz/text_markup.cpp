// Text markup from chat, tables and servers: tags between 0x12 and 0x13 with quoted attributes,
// laid out by the text manager (no driver, no faces: every glyph is empty) in every style.
#include "Game/engine/TTFMgr.h"
#include "Game/menu/SwfHooks.h"
#include "driver/Seeds.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TTFMgr* text = [] {
        s_useDeviceFont = false;
        return Singleton<TTFMgr>::newInstance();
    }();
    if (size < 1)
        return 0;
    const int fontSize = data[0] & 63;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string body = input.c_str();
    std::map<std::string, std::string> attributes;
    TTFMgr::parse_tag(attributes, body.c_str());
    static std::vector<TTFCharValue> records(TTFMgr::kParseRecords);
    for (FONT_STYLE style : {FONT_STYLE_PLAIN, FONT_STYLE_SHADOW, FONT_STYLE_OUTLINE}) {
        const int n = text->ParseText(records.data(), body.c_str(), fontSize, style);
        if (n < 0 || n > TTFMgr::kParseRecords)
            __builtin_trap();
        for (int i = 0; i < n; ++i)
            if (!records[size_t(i)].isImage)
                text->removeTTFChar(wchar_t(records[size_t(i)].code), fontSize);
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(std::string("\x14") + "plain \xE4\xB8\xAD text");
    seeds.push_back(std::string("\x10") + "a\x12img src='ui/a.png' width=\"50\"\x13" "b\x12/img\x13");
    seeds.push_back(std::string("\x20") + "\x12img src='open\x13\x12\x12\x13\x11\xC2\xA0");
    seeds.push_back(std::string("\x08") + "\x12" + std::string(700, 'x') + "\x13" + "tail");
}
