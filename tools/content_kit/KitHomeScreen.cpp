#include "KitHomeScreen.h"

#include "authoring/PngWriter.h"

namespace kit {

void AddHomeScreenClips(ScreenMovieSpec& lobby)
{
    // Over the banner's button, so that the picture shows and the button still takes the tap.
    AddSpot(lobby, "moduleaquarium.bg_main.bg_gonggao.displayCallback", {340, 126, 620, 164});
    // The line-up's way back to the free swim: the dialog base's back button, which the screen
    // shows only while the fish are lined up.
    AddButton(lobby, "moduleaquarium.btnback", {16, 120, 72, 176});
    lobby.hiddenAtStart.insert("moduleaquarium.btnback");
    // The two-choice top-up pack: the screen binds it and hides it after a choice; it waits
    // out of sight.
    const std::string packs = "moduleaquarium.bgPacks";
    AddClip(lobby, packs, {280, 180, 680, 460});
    lobby.hiddenAtStart.insert(packs);
    for (int choice = 1; choice <= 2; ++choice) {
        const std::string c = packs + ".bgselected0" + std::to_string(choice);
        const int x = 300 + (choice - 1) * 190;
        AddClip(lobby, c, {x, 200, x + 170, 440});
        AddSpot(lobby, c + ".displaycallback", {x + 10, 210, x + 160, 340});
        AddText(lobby, c + ".text", {x + 10, 350, x + 160, 380});
        AddButton(lobby, c + ".btn", {x + 10, 390, x + 160, 430});
    }
    AddButton(lobby, packs + ".btn01", {280, 180, 680, 460});
}

void AddHomeScreenPictures(DataFiles& out)
{
    // Only the English default: every other language falls back to it.
    out.push_back({"ui/icons/UI/default_notice_en.png", authoring::PngSolid(128, 32, 0xC08030FFu)});
    out.push_back({"ui/texture/chongzhilibao01.png", authoring::PngSolid(64, 64, 0xE0A040FFu)});
    out.push_back({"ui/texture/freereefgem01.png", authoring::PngSolid(64, 64, 0x40A0E0FFu)});
}

} // namespace kit
