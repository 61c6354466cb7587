#include "KitFlexibleMenu.h"

#include "authoring/BeffWriter.h"
#include "authoring/PngWriter.h"

#include <cstdio>
#include <string>

namespace kit {

namespace flexible_menu_kit {

// The window rests on frames 0, 9, 18 and 28 and ends on 38.
constexpr int kWindowFrames = 39;
constexpr int kGroupFrames = 4;
constexpr int kIceFrames = 8;
const std::string kMenu = "moduleaquarium.bgmenugroup";

// One button: its group, hit area, caption, pressed look, two badges and the ice cover.
void AddMenuButton(ScreenMovieSpec& spec, int number, int x)
{
    const std::string g = kMenu + ".menubtn" + TwoDigits(number);
    const int y0 = 566, y1 = 630;
    AddTimeline(spec, g, {x, y0, x + 60, y1}, kGroupFrames);
    AddClip(spec, g + ".btn" + TwoDigits(number), {x, y0, x + 60, y1});
    spec.clears.insert(g + ".btn" + TwoDigits(number));
    AddTimeline(spec, g + ".anim", {x + 4, y0 + 4, x + 56, y1 - 4}, 2);
    // Its caption fills the button's face (the face has no picture of its own), centred, in the
    // largest size the longest fits.
    AddFittedText(spec, g + ".text", {x + 1, y0 + 18, x + 59, y1 - 18}, "Options");
    spec.centredTexts.insert(g + ".text");
    for (const char* badge : {"bgtip", "bgtip01"}) {
        AddClip(spec, g + "." + badge, {x + 40, y0 - 6, x + 62, y0 + 14});
        AddText(spec, g + "." + badge + ".txtnews", {x + 42, y0 - 4, x + 60, y0 + 12});
    }
    AddTimeline(spec, g + ".animice", {x, y0, x + 60, y1}, 2);
    AddClip(spec, g + ".bgice", {x + 2, y0 + 2, x + 58, y1 - 2});
    AddTimeline(spec, g + ".bgice.animanniu", {x + 6, y0 + 6, x + 54, y1 - 6}, kIceFrames);
}

} // namespace flexible_menu_kit

void AddFlexibleMenuClips(ScreenMovieSpec& lobby)
{
    using namespace flexible_menu_kit;
    AddTimeline(lobby, kMenu, {110, 560, 850, 636}, kWindowFrames);
    AddClip(lobby, kMenu + ".btntian", {114, 566, 164, 630});
    lobby.buttons.insert(kMenu + ".btntian");
    AddClip(lobby, kMenu + ".tanhao", {440, 548, 458, 566});
    AddTimeline(lobby, kMenu + ".tanhao.animtanhao", {440, 548, 458, 566}, 2);
    for (int i = 0; i < 10; ++i)
        AddMenuButton(lobby, i + 1, 170 + i * 66);
    // Over the buttons: the ice breaking off one of them shows there.
    AddSpot(lobby, kMenu + ".callback", {170, 560, 850, 636});
    // Last, so the touches on the row reach the scroll area the menu hit-tests.
    AddClip(lobby, kMenu + ".btnscroll", {170, 560, 850, 636});
    lobby.clears.insert(kMenu + ".btnscroll");
}

void AddFlexibleMenuFiles(DataFiles& out)
{
    // The ice breaking off an unlocked button: a short burst of pale blue that ends by itself.
    authoring::BeffEmitter emitter;
    emitter.duration = 12;
    emitter.particle.colorR = authoring::BeffConstant(200);
    emitter.particle.colorG = authoring::BeffConstant(235);
    emitter.particle.colorB = authoring::BeffConstant(255);
    emitter.particle.width = authoring::BeffConstant(3.0f);
    emitter.particle.height = authoring::BeffConstant(3.0f);
    emitter.particle.texture = "ice_spot.png";
    authoring::BeffWriter w;
    w.Emitter(emitter);
    out.push_back({"Effects/didiver/scene/ice_01.beff", w.Bytes()});
    // White, so the particles take their own colour.
    out.push_back({"texture/ice_spot.png", authoring::PngSolid(8, 8, 0xFFFFFFFF)});
}

} // namespace kit
