// The language packs: every language the client knows gets a pack file; English is written
// from the table below, the other languages repeat it. A screen that shows a text adds its id
// and English text to the table.
#include "KitFiles.h"

#include "authoring/StringPackWriter.h"

#include <map>

namespace kit {

namespace {

struct KitText {
    int id; // (pack << 12) | index
    const char* text;
};

const KitText kEnglishTexts[] = {
    {25, "You were disconnected from the server."},
    {26, "Your account was signed in on another device."},
};

// Packs per file and texts per pack; an id without a text of its own reads "#<id>".
constexpr int kStringPacks = 4;
constexpr int kTextsPerPack = 512;

const char* const kLanguageFiles[] = {"strings/EN.bar", "strings/FR.bar", "strings/DE.bar",  "strings/IT.bar",
                                      "strings/SP.bar", "strings/BR.bar", "strings/JP.bar",  "strings/KR.bar",
                                      "strings/CN.bar", "strings/CNT.bar", "strings/VIE.bar"};

std::string EnglishPacks()
{
    std::map<int, std::string> known;
    for (const KitText& t : kEnglishTexts)
        known[t.id] = t.text;
    std::vector<std::vector<std::string>> packs(kStringPacks);
    for (int pack = 0; pack < kStringPacks; ++pack) {
        for (int index = 0; index < kTextsPerPack; ++index) {
            const int id = (pack << 12) | index;
            const auto it = known.find(id);
            packs[size_t(pack)].push_back(it != known.end() ? it->second : "#" + std::to_string(id));
        }
    }
    return authoring::BuildStringPacks(packs);
}

} // namespace

void AddStrings(DataFiles& out)
{
    const std::string english = EnglishPacks();
    for (const char* file : kLanguageFiles)
        out.push_back({file, english});
}

} // namespace kit
