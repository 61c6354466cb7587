#include "KitWorldIntro.h"

#include <cstdint>
#include <string>

namespace kit {

namespace {

std::string IntroNumbered(const char* prefix, int n)
{
    return prefix + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

// A page: a picture panel with its lines of text and, along the bottom, a dark strip holding the
// last line. The guide's icon has no picture in the kit: its clip is there, drawing nothing. The second page tints its upper lines dark blue, so its panel is
// pale; the other pages write light text on a deep panel.
void AddIntroPage(ScreenMovieSpec& world, const std::string& page, int lines, uint32_t colour)
{
    AddClip(world, page, {60, 40, 900, 560});
    world.colours[page] = colour;
    AddClip(world, page + ".zhedang", {0, 560, 960, 640});
    world.colours[page + ".zhedang"] = 0x0C2C38FF;
    AddClip(world, page + ".icon", {24, 568, 88, 632});
    world.clears.insert(page + ".icon");
    // The last of several lines sits on the strip (the game moves it to the screen's bottom edge
    // with the strip), clear of the go-on button at the right.
    for (int i = 1; i <= lines; ++i) {
        const int y = 70 + (i - 1) * 90;
        const bool strip = lines > 1 && i == lines;
        AddText(world, page + (lines == 1 ? ".text" : IntroNumbered(".text", i)),
                strip ? ScreenBox{40, 576, 760, 624} : ScreenBox{180, y, 880, y + 80});
    }
}

} // namespace

void AddWorldIntroClips(ScreenMovieSpec& world)
{
    const std::string v = "modelteach";
    world.boxes[v] = {0, 0, 960, 640};
    world.clears.insert(v);
    for (int page = 1; page <= 3; ++page) {
        const std::string p = v + IntroNumbered(".image", page);
        AddIntroPage(world, p, page < 3 ? 4 : 1, page == 2 ? 0xDCEEE6FF : 0x1E4E5CFF);
        world.hiddenAtStart.insert(p);
    }
    // The second page's picture of the player's language, a frame per language.
    for (int n = 1; n <= 3; ++n)
        AddTimeline(world, v + ".image02.bglanguage" + std::to_string(n), {720 + 50 * (n - 1), 480, 760 + 50 * (n - 1), 520},
                    4);
    AddClip(world, v + ".btnjump01", {780, 580, 940, 630});
    // The animation groups the introduction keeps out of sight: their buttons and animations.
    for (int g = 1; g <= 9; ++g) {
        const std::string group = v + IntroNumbered(".tution", g);
        AddSpot(world, group, {0, 0, 1, 1});
        world.hiddenAtStart.insert(group);
        AddSpot(world, group + ".btn", {0, 0, 1, 1});
        world.clears.insert(group + ".btn");
    }
    AddSpot(world, v + ".tution05.anim01", {0, 0, 1, 1});
    AddSpot(world, v + ".tution05.anim02", {0, 0, 1, 1});
    AddSpot(world, v + ".tution07.anim01", {0, 0, 1, 1});
    // The catch button over the whole screen, above the pages: every tap lands on it.
    AddClip(world, v + ".btn", {0, 0, 960, 640});
    world.clears.insert(v + ".btn");
}

} // namespace kit
