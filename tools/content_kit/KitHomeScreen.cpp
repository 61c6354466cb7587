#include "KitHomeScreen.h"

#include "authoring/PngWriter.h"

namespace kit {

void AddHomeScreenClips(ScreenMovieSpec& lobby)
{
    // Over the banner's button, so that the picture shows and the button still takes the tap.
    AddSpot(lobby, "moduleaquarium.bg_main.bg_gonggao.displayCallback", {340, 126, 620, 164});
}

void AddHomeScreenPictures(DataFiles& out)
{
    // Only the English default: every other language falls back to it.
    out.push_back({"ui/icons/UI/default_notice_en.png", authoring::PngSolid(128, 32, 0xC08030FFu)});
}

} // namespace kit
