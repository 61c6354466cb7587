#include "KitMenuBar.h"

#include "authoring/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

namespace menu_bar_kit {

const std::string kHallBar = "moduleaquarium.bghallbar";

} // namespace menu_bar_kit

void AddMenuBarClips(ScreenMovieSpec& lobby)
{
    using namespace menu_bar_kit;
    // The home screen's layout: every figure sits in the head group.
    AddClip(lobby, kHallBar, {0, 0, 520, 96});
    AddClip(lobby, kHallBar + ".bghead", {0, 0, 520, 96});
    // The portrait fills the corner; the button over it only takes touches.
    AddSpot(lobby, kHallBar + ".displaycallbackicon", {0, 0, 80, 80});
    AddClip(lobby, kHallBar + ".bghead.btnplayer", {0, 0, 80, 80});
    lobby.clears.insert(kHallBar + ".bghead.btnplayer");
    AddClip(lobby, kHallBar + ".bghead.btnvip", {92, 8, 136, 40});
    AddClip(lobby, kHallBar + ".bghead.btnvip.bgvip", {94, 10, 134, 38});
    lobby.timelines[kHallBar + ".bghead.btnvip.bgvip"] = 2;
    AddText(lobby, kHallBar + ".textlv", {92, 46, 136, 66});
    AddText(lobby, kHallBar + ".txtplayername", {144, 8, 330, 30});
    // Each figure after the word that names it (the movie's own text: no screen writes it).
    const auto label = [&lobby](const std::string& path, const ScreenBox& box, const char* word) {
        AddFittedText(lobby, path, box, word);
        lobby.initialTexts[path] = word;
    };
    label(kHallBar + ".txtlabelkey", {144, 34, 190, 56}, "Keys");
    AddText(lobby, kHallBar + ".textkey", {194, 34, 260, 56});
    label(kHallBar + ".bghead.txtlabelgold", {340, 8, 400, 30}, "Gold");
    AddText(lobby, kHallBar + ".bghead.textgold", {404, 8, 512, 30});
    label(kHallBar + ".bghead.txtlabelgem", {340, 36, 400, 58}, "Gems");
    AddText(lobby, kHallBar + ".bghead.textreefgem", {404, 36, 512, 58});
    label(kHallBar + ".bghead.txtlabelpearl", {340, 64, 400, 86}, "Pearls");
    AddText(lobby, kHallBar + ".bghead.textPear", {404, 64, 512, 86});
    AddClip(lobby, kHallBar + ".bghead.bgnumber", {144, 62, 330, 90});
    label(kHallBar + ".bghead.bgnumber.txtlabelfish", {150, 64, 196, 88}, "Fish");
    AddText(lobby, kHallBar + ".bghead.bgnumber.txtnumber", {200, 64, 324, 88});
    // The hall button takes touches over the pearl figure (above it, so the figure's text does not
    // take them); it draws nothing of its own.
    AddClip(lobby, kHallBar + ".btnmmhall", {340, 62, 512, 90});
    lobby.clears.insert(kHallBar + ".btnmmhall");
}

void AddMyInformationClips(ScreenMovieSpec& lobby)
{
    using namespace menu_bar_kit;
    const std::string d = "bginformation";
    lobby.boxes[d] = {0, 0, 960, 640};
    const std::string bar = d + ".bghallbar";
    AddClip(lobby, bar, {0, 0, 960, 84});
    // The way back of the menu framework.
    AddButton(lobby, d + ".btnback", {16, 16, 116, 68});
    const struct {
        const char* group;
        const char* button;
        ScreenBox box;
    } money[] = {{"bggold", "btngold", {500, 8, 700, 38}},
                 {"bgreefgem", "btnreefgem", {500, 46, 700, 76}},
                 {"bgPearl", "btnPearl", {720, 8, 920, 38}},
                 {"bgfish", "btncap", {720, 46, 920, 76}}};
    for (const auto& m : money) {
        const std::string g = bar + "." + m.group;
        const ScreenBox& b = m.box;
        AddClip(lobby, g, b);
        AddText(lobby, g + ".text", {b.x0 + 8, b.y0 + 4, b.x1 - 36, b.y1 - 4});
        AddClip(lobby, g + ".bgadd01", {b.x1 - 30, b.y0 + 2, b.x1 - 2, b.y1 - 2});
        lobby.timelines[g + ".bgadd01"] = 2;
        AddClip(lobby, d + "." + m.button, {b.x1 - 30, b.y0 + 2, b.x1 - 2, b.y1 - 2});
        lobby.clears.insert(d + "." + m.button);
    }
    AddSpot(lobby, d + ".displaycallback01", {40, 100, 160, 220});
    AddClip(lobby, d + ".btnvip", {170, 100, 214, 140});
    AddClip(lobby, d + ".btnvip.bgvip", {172, 102, 212, 138});
    lobby.timelines[d + ".btnvip.bgvip"] = 2;
    AddClip(lobby, d + ".bggender01", {222, 104, 250, 132});
    lobby.timelines[d + ".bggender01"] = 2;
    AddClip(lobby, d + ".btntitle01", {260, 100, 640, 132});
    AddText(lobby, d + ".btntitle01.text", {264, 104, 636, 128});
    AddClip(lobby, d + ".btntitle02", {260, 140, 640, 172});
    AddText(lobby, d + ".btntitle02.text", {264, 144, 636, 168});
    for (int i = 0; i < 4; ++i) {
        const std::string box = d + ".bgkuang0" + std::to_string(i + 1);
        const int x = 40 + i * 225;
        AddClip(lobby, box, {x, 236, x + 210, 366});
        AddSpot(lobby, box + ".callback", {x + 8, 244, x + 58, 294});
        AddText(lobby, box + ".text01", {x + 66, 248, x + 204, 270});
        AddText(lobby, box + ".text02", {x + 66, 276, x + 204, 298});
        // The whole box is the button: a clear touch area over it, not a frame of its own.
        AddClip(lobby, box + ".btn", {x, 236, x + 210, 366});
        lobby.clears.insert(box + ".btn");
    }
    AddClip(lobby, d + ".trophy", {40, 380, 920, 540});
    for (int n = 0; n < 5; ++n) {
        const std::string medal = d + ".trophy.jiangbei0" + std::to_string(n + 1);
        const int x = 60 + n * 176;
        AddClip(lobby, medal, {x, 388, x + 156, 532});
        AddSpot(lobby, medal + ".callback", {x + 28, 392, x + 128, 478});
        AddText(lobby, medal + ".text01", {x + 4, 482, x + 152, 504});
        AddText(lobby, medal + ".text02", {x + 4, 506, x + 152, 528});
    }
    const char* const buttons[] = {"btngeren", "btnshezhi", "btnfankui", "btnfans"};
    for (int i = 0; i < 4; ++i) {
        const std::string b = d + "." + buttons[i];
        const int x = 120 + i * 190;
        AddClip(lobby, b, {x, 560, x + 170, 612});
        AddText(lobby, b + ".text", {x + 10, 574, x + 160, 598});
    }
}

void AddScreenMenuBarClips(ScreenMovieSpec& spec, const std::string& bar, const ScreenBox& box,
                           const ScreenBox* hall)
{
    const int h = box.y1 - box.y0;
    const int money = (box.x1 - box.x0) / 4;
    const int goldX = box.x1 - 2 * money, gemX = box.x1 - money;
    // The parts these bars do not draw. Their buttons (the key and capacity shortcuts, the VIP
    // and rank buttons) are hidden too: a one-pixel button is none a person can find.
    const auto quiet = [&](const std::string& path) {
        AddClip(spec, path, {box.x0, box.y0, box.x0 + 1, box.y0 + 1});
        spec.clears.insert(path);
        if (path.compare(path.rfind('.') + 1, 3, "btn") == 0)
            spec.hiddenAtStart.insert(path);
    };
    const auto quietText = [&](const std::string& path) { AddClearText(spec, path, {box.x0, box.y0, box.x0 + 120, box.y1}); };
    AddClip(spec, bar, box);
    AddClip(spec, bar + ".bghead", {box.x0, box.y0, goldX - 2, box.y1});
    spec.clears.insert(bar + ".bghead");
    AddSpot(spec, bar + ".displaycallbackicon", {box.x0 + 2, box.y0 + 2, box.x0 + h - 2, box.y1 - 2});
    quiet(bar + ".bghead.btnplayer");
    quiet(bar + ".bghead.btnvip");
    quiet(bar + ".bghead.btnvip.bgvip");
    AddText(spec, bar + ".textlv", {box.x0 + h, box.y0 + 2, box.x0 + h + 40, box.y1 - 2});
    AddText(spec, bar + ".txtplayername", {box.x0 + h + 44, box.y0 + 2, goldX - 4, box.y1 - 2});
    const struct {
        const char* group;
        const char* text;
        const char* button;
        int x;
    } figures[] = {{"bggold", "textgold", "btngold", goldX}, {"bgreefgem", "textreefgem", "btnreefgem", gemX}};
    for (const auto& f : figures) {
        const std::string g = bar + "." + f.group;
        AddClip(spec, g, {f.x, box.y0 + 2, f.x + money - 4, box.y1 - 2});
        AddText(spec, g + "." + f.text, {f.x + 4, box.y0 + 2, f.x + money - 8, box.y1 - 2});
        quiet(g + ".bgadd01");
        quiet(g + ".bgadd01.anim");
        AddClip(spec, bar + "." + f.button, {f.x, box.y0 + 2, f.x + money - 4, box.y1 - 2});
        spec.clears.insert(bar + "." + f.button);
    }
    // The reefgem button's pressed look.
    quiet(bar + ".bgreefgem.bgadd02");
    // The hall button, left of the bar: it leads to the hall from every screen that holds a bar.
    AddClip(spec, bar + ".btnmmhall", hall ? *hall : ScreenBox{box.x0 - 88, box.y0, box.x0 - 4, box.y1});
    for (const char* part : {"bglight", "animranklist", "bgexp2", "bgfish", "bgkey", "bgpearl", "bgpearl.bgadd01",
                             "bgvip", "bgvip.bgnewmsgbox", "bgvip.bgvipstate", "bgvip.btnvip", "bgvip.mask",
                             "btncap", "btnkey", "btnrank", "bgnumber", "bgadd01", "bgadd02", "bgadd03",
                             "bgadd04", "bgadd01.anim", "bgadd02.anim", "bgadd03.anim", "bgadd04.anim"})
        quiet(bar + "." + part);
    for (const char* text : {"bgkey.textkey", "bgpearl.textgold", "bgvip.bgnewmsgbox.txtnews", "bgnumber.txtslash",
                             "textkey", "txthall", "txthall01", "txtday", "txture"})
        quietText(bar + "." + text);
}

namespace {

enum class SymbolShape { Disc, Diamond, Key, Chunk, Heart, Star, Card };

// Whether the point (x, y), from -1 to 1 across the picture, lies inside the shape.
bool InSymbol(SymbolShape shape, float x, float y)
{
    const auto disc = [&](float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
    switch (shape) {
    case SymbolShape::Disc:
        return disc(0, 0, 0.9f);
    case SymbolShape::Diamond:
        return std::fabs(x) * 1.3f + std::fabs(y) <= 0.95f;
    case SymbolShape::Key:
        return (disc(-0.45f, 0, 0.45f) && !disc(-0.45f, 0, 0.2f)) || (x > -0.05f && x < 0.9f && std::fabs(y) < 0.14f) ||
               (x > 0.5f && x < 0.64f && y > 0 && y < 0.4f) || (x > 0.76f && x < 0.9f && y > 0 && y < 0.4f);
    case SymbolShape::Chunk:
        return disc(-0.25f, 0.1f, 0.55f) || disc(0.3f, 0.2f, 0.45f) || disc(0.05f, -0.35f, 0.45f);
    case SymbolShape::Heart:
        return disc(-0.42f, -0.3f, 0.45f) || disc(0.42f, -0.3f, 0.45f) || (y >= -0.3f && std::fabs(x) <= 0.87f * (0.9f - y) / 1.2f);
    case SymbolShape::Card:
        return std::fabs(x) <= 0.6f && std::fabs(y) <= 0.85f;
    case SymbolShape::Star: {
        // Five points: the radius swings between 0.4 and 0.95 with the angle.
        const float r = std::hypot(x, y), a = std::atan2(y, x) + 1.5708f;
        const float swing = std::fabs(std::fmod(a * 5.0f / 6.2832f + 100.0f, 1.0f) - 0.5f) * 2.0f;
        return r <= 0.4f + 0.55f * swing;
    }
    }
    return false;
}

// A 16-pixel symbol: the shape in its colour, lighter at the top, with a dark edge, clear around.
std::string SymbolPicture(uint32_t rgba, SymbolShape shape)
{
    constexpr int kSide = 16;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0);
    const auto at = [](int i) { return (float(i) + 0.5f) / kSide * 2.0f - 1.0f; };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (!InSymbol(shape, at(x), at(y)))
                continue;
            constexpr int kNeighbours[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            bool edge = false;
            for (const auto& n : kNeighbours)
                edge = edge || !InSymbol(shape, at(x + n[0]), at(y + n[1]));
            const float light = edge ? 0.6f : y < kSide / 3 ? 1.25f : 1.0f;
            const auto channel = [&](int shift) {
                return uint32_t(std::min(255.0f, float((rgba >> shift) & 0xFF) * light));
            };
            pixels[size_t(y) * kSide + x] = channel(24) << 24 | channel(16) << 16 | channel(8) << 8 | 0xFFu;
        }
    return authoring::PngRgba(kSide, kSide, pixels);
}

} // namespace

void AddMenuBarPictures(DataFiles& out)
{
    // The profile's box icons.
    const std::pair<const char*, uint32_t> menuIcons[] = {
        {"charm", 0xF060A0FF}, {"family", 0x60A0F0FF}, {"achievement", 0xF0D040FF}, {"flower", 0xF08060FF}};
    for (const auto& [name, colour] : menuIcons)
        out.push_back({std::string("texture/2d/menuicon/") + name + ".png", authoring::PngSolid(32, 32, colour)});
    // The floating money changes' symbols, and the health symbol after a combat number.
    const struct {
        const char* name;
        uint32_t colour;
        SymbolShape shape;
    } symbols[] = {{"gold", 0xE0C040FF, SymbolShape::Disc},     {"reefgem", 0x40C0E0FF, SymbolShape::Diamond},
                   {"keys", 0xC0A060FF, SymbolShape::Key},      {"debris", 0x909090FF, SymbolShape::Chunk},
                   {"pearl", 0xF0F0F0FF, SymbolShape::Disc},    {"hp", 0xE04050FF, SymbolShape::Heart},
                   {"EXP", 0x70D040FF, SymbolShape::Star},      {"medal", 0xE8B830FF, SymbolShape::Disc},
                   // The flowers in chat lines and notices, the pearls of a match's results, the
                   // hearts of a marriage, and the message board's gifts and cards.
                   {"flower", 0xF070B0FF, SymbolShape::Star},   {"shell", 0xF0E0D0FF, SymbolShape::Chunk},
                   {"heart01", 0xE03060FF, SymbolShape::Heart}, {"heart02", 0xF06080FF, SymbolShape::Heart},
                   {"gift", 0xE05050FF, SymbolShape::Diamond},  {"greencard", 0x40C060FF, SymbolShape::Card},
                   {"bluecard", 0x4080E0FF, SymbolShape::Card}, {"purplecard", 0xA050D0FF, SymbolShape::Card},
                   // The chat channels' marks in the channel list.
                   {"whisper", 0xE080E0FF, SymbolShape::Disc},  {"room", 0x80C0F0FF, SymbolShape::Card},
                   {"world", 0x29D4EDFF, SymbolShape::Disc},    {"team", 0xF04040FF, SymbolShape::Star},
                   {"guild", 0x60C060FF, SymbolShape::Diamond}, {"horn", 0xF0B030FF, SymbolShape::Star},
                   {"watch", 0xC0C0C0FF, SymbolShape::Chunk}};
    for (const auto& symbol : symbols)
        out.push_back({std::string("texture/2d/symbol/") + symbol.name + ".png", SymbolPicture(symbol.colour, symbol.shape)});
    // A story level's reward icons, plain and highlighted, drawn as the symbols of their currency.
    const struct {
        const char* name;
        uint32_t colour;
        SymbolShape shape;
    } rewardIcons[] = {{"gold.png", 0xE0C040FF, SymbolShape::Disc},      {"gold01.png", 0xF8D850FF, SymbolShape::Disc},
                       {"reefgem.png", 0x40C0E0FF, SymbolShape::Diamond}, {"reefgem01.png", 0x60E0F8FF, SymbolShape::Diamond},
                       {"item_key.png", 0xC0A060FF, SymbolShape::Key},    {"exp.png", 0x70D040FF, SymbolShape::Star},
                       {"exp01.png", 0x90F060FF, SymbolShape::Star}};
    for (const auto& icon : rewardIcons)
        out.push_back({std::string("ui/icons/item/") + icon.name, SymbolPicture(icon.colour, icon.shape)});
    // The bonus panel's icons.
    const std::pair<const char*, uint32_t> icons[] = {
        {"speed.png", 0x40A0F0FF}, {"endurance.png", 0x40F0A0FF}, {"angry.png", 0xF04040FF},
        {"exp2.png", 0xF0C040FF},  {"gold2.png", 0xE0B030FF},     {"vip.png", 0xC040F0FF},
        {"Loginlvup.png", 0x60E060FF}};
    for (const auto& [name, colour] : icons)
        out.push_back({std::string("ui/icons/item/") + name, authoring::PngSolid(32, 32, colour)});
    // The gold won beside a boss match's results; the reefgems a trophy's preview shows.
    out.push_back({"ui/icons/money/gold.png", authoring::PngSolid(32, 32, 0xE0C040FF)});
    out.push_back({"ui/icons/money/reefgem.png", authoring::PngSolid(32, 32, 0x40C0E0FF)});
    // The shop's coupon badges, in English and in Chinese.
    for (const char* coupon : {"coupons3", "coupons5", "coupons7"})
        for (const char* suffix : {".png", "_en.png"})
            out.push_back({std::string("ui/icons/item/") + coupon + suffix, authoring::PngSolid(32, 16, 0xF0A030FF)});
}

} // namespace kit
