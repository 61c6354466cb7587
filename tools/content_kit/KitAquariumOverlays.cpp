#include "KitAquariumOverlays.h"

#include <string>

namespace kit {

namespace {

const std::string kFeedBar = "modegrow";
const std::string kLocalBox = "moudlelocalaquarium";
const std::string kCurtain = "modecurtain";
const std::string kTrophyTip = "moduleaquarium.dialogue";

} // namespace

void AddAquariumOverlayClips(ScreenMovieSpec& spec)
{
    // The feeding bar: food at the bottom left, harvest at the bottom right, back at the top left,
    // with the harvest panel between them.
    // The bar itself draws nothing and covers only its harvest panel, so the tank keeps its touches.
    spec.boxes[kFeedBar] = {300, 200, 660, 440};
    spec.clears.insert(kFeedBar);
    AddClip(spec, kFeedBar + ".bgharvest", {300, 200, 660, 440});
    AddButton(spec, kFeedBar + ".btnfood", {16, 544, 96, 624});
    AddButton(spec, kFeedBar + ".btnharvest", {864, 544, 944, 624});
    AddButton(spec, kFeedBar + ".btnPageBack", {16, 16, 96, 96});

    // The status box: its tip at the bottom, the retry and login buttons above it.
    spec.boxes[kLocalBox] = {280, 420, 680, 600};
    spec.clears.insert(kLocalBox);
    AddClip(spec, kLocalBox + ".tip", {280, 520, 680, 600});
    AddText(spec, kLocalBox + ".tip.txtTipBox", {300, 540, 660, 580});
    AddButton(spec, kLocalBox + ".retry", {300, 420, 460, 480});
    AddButton(spec, kLocalBox + ".login", {500, 420, 660, 480});

    // The curtain: its animation over the whole stage and its button.
    spec.boxes[kCurtain] = {0, 0, 960, 640};
    AddTimeline(spec, kCurtain + ".anim", {0, 0, 960, 640}, 4);
    AddButton(spec, kCurtain + ".btn", {864, 16, 944, 96});

    // The trophy tip beside the podium: the home screen moves it there. Its line counts down to
    // the next contest, so it is drawn clear and home pictures stay the same at any moment.
    spec.screens.push_back(kTrophyTip);
    spec.boxes[kTrophyTip] = {0, 0, 240, 40};
    spec.clears.insert(kTrophyTip);
    AddClearText(spec, kTrophyTip + ".txt", {0, 0, 240, 40});
}

} // namespace kit
