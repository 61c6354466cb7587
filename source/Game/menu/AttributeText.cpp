/*
 * Turns attribute kinds, values and star counts into what the menus display. GetAttributeText
 * builds the line from a menu text and a signed number, and SetAttributeAddInfo puts its plain
 * form into a clip. SetAttributeStar works on frames instead of text.
 */
#include "Game/menu/AttributeText.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/strings/MenuText.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>

const kqv::string_t<32> g_strEnhanceQuality[5] = {kqv::string_t<32>("D"), kqv::string_t<32>("C"),
                                                  kqv::string_t<32>("B"), kqv::string_t<32>("A"),
                                                  kqv::string_t<32>("S")};

namespace {

// The UI texts naming attribute kinds 0-3.
constexpr int kAttributeKindNames[4] = {1952, 1953, 1954, 1951};

} // namespace

const char* EnhanceQualityName(int quality)
{
    return quality >= 0 && quality < 5 ? g_strEnhanceQuality[quality].c_str() : "";
}

void GetAttributeText(unsigned kind, unsigned value, kqv::string_t<512>& out, bool highlight)
{
    // Cleared before the kind is checked, so an unknown kind never leaves the caller's old text
    // behind.
    out.assign("");
    if (kind >= 4)
        return;
    char number[256];
    std::snprintf(number, sizeof(number), "+%u", value);
    kqv::string_t<256> shown(number);
    // The plain number is already in shown; highlighting replaces it with marked-up text, which is
    // why shown and not number goes into the line.
    if (highlight)
        GetHtmlString(number, shown, false, eng::video::SColor(0, 247, 99, 255));
    char text[512];
    std::snprintf(text, sizeof(text), "%s %s", MenuText(kAttributeKindNames[kind]), shown.c_str());
    out.assign(text);
}

void SetAttributeAddInfo(BaseMenu* menu, fplayer::character* clip, unsigned kind, unsigned value)
{
    if (!menu || !clip)
        return;
    kqv::string_t<512u> text;
    GetAttributeText(kind, value, text, false);
    // A colour of zero makes SetSWFText write the line without a font tag.
    menu->SetSWFText(clip, text.c_str(), eng::video::SColor(0));
}

void SetAttributeStar(BaseMenu*, fplayer::character* clip, unsigned stars)
{
    if (!clip)
        return;
    // Three stars put bgstar01 to bgstar03 on frame 0 and the last two on frame 1; more than five
    // simply light them all.
    for (unsigned k = 1; k <= 5; ++k) {
        SetClipFrame(RoradeVO::Find(NumberedName("bgstar%02d", int(k)).c_str(), clip), stars >= k ? 0 : 1);
    }
}
