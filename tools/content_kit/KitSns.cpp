/*
 * Builds a picker whose three panels, the friend list, the compose panel and the network choice,
 * share one box of 200 to 760 by 96 to 540. AddSnsFriendsClips sets the picker's own box, has one
 * helper fill each panel, then adds the ok and close buttons directly under the picker. The
 * helpers pass nothing to each other; they meet only in the spec and in the path constants.
 */
#include "KitSns.h"

#include <string>

namespace kit {

namespace {

const std::string kSnsPicker = "modelist";
// The panel paths are built from kSnsPicker at start-up, so it must stay declared above them:
// strings in one file are initialised in order of declaration.
const std::string kSnsList = kSnsPicker + ".bgsdkgroup01";
const std::string kSnsCompose = kSnsPicker + ".bgsdkgroup02";
const std::string kSnsShare = kSnsPicker + ".bgshare";
constexpr int kSnsRows = 10;
constexpr int kSnsRowPitch = 42;
constexpr int kSnsMentions = 8;

// The friend list: ten rows, copies of the first moved a pitch down, under a touch area.
void AddSnsFriendRows(ScreenMovieSpec& spec)
{
    AddClip(spec, kSnsList, {200, 96, 760, 540});
    const std::string group = kSnsList + ".group";
    AddClearClip(spec, group, {210, 104, 720, 534});
    for (int n = 1; n <= kSnsRows; ++n) {
        const std::string row = NumberedChild(group, "bg", n);
        // Frame 0 a group header, 1 pressed, 2 a friend.
        AddTimeline(spec, row, {210, 106, 720, 106 + kSnsRowPitch - 4}, 3);
        // Every row keeps the first row's box and is moved by its offset alone. Row 10 goes down 9
        // * 42 = 378 and covers 484 to 522, inside the group's bottom at 534; an eleventh would
        // end at 564.
        spec.offsets[row] = {0, (n - 1) * kSnsRowPitch};
        AddText(spec, row + ".text", {224, 112, 600, 140});
        AddTimeline(spec, row + ".bgarrow", {690, 116, 710, 136}, 2);
        AddClip(spec, row + ".bghook", {650, 112, 680, 140});
        AddClearClip(spec, row + ".btn", {210, 106, 720, 106 + kSnsRowPitch - 4});
    }
    AddClearClip(spec, kSnsList + ".btnscroll", {210, 104, 720, 534});
    const std::string bar = kSnsList + ".bgScrollbargroup";
    AddClip(spec, bar, {730, 104, 750, 534});
    // The thumb's height of 60 is split into end pieces of 6 and a middle of 48 that meet without
    // gaps. The button btnBar covers the same box, so the two must move together.
    AddClearClip(spec, bar + ".bgScrollbar", {730, 104, 750, 164});
    AddClip(spec, bar + ".bgScrollbar.bg02", {730, 104, 750, 110});
    AddClip(spec, bar + ".bgScrollbar.bg01", {730, 110, 750, 158});
    AddClip(spec, bar + ".bgScrollbar.bg03", {730, 158, 750, 164});
    AddButton(spec, bar + ".btnBar", {730, 104, 750, 164});
}

// The compose panel: the text (a tap edits it), the picture and the mentioned friends.
void AddSnsCompose(ScreenMovieSpec& spec)
{
    AddClip(spec, kSnsCompose, {200, 96, 760, 540});
    AddClearClip(spec, kSnsCompose + ".btn", {212, 108, 748, 300});
    spec.multilineTexts.insert(kSnsCompose + ".txtinput");
    AddText(spec, kSnsCompose + ".txtinput", {220, 116, 560, 292});
    AddSpot(spec, kSnsCompose + ".displaycallback", {580, 116, 740, 292});
    const std::string friends = kSnsCompose + ".bgfriendgroup";
    AddClearClip(spec, friends, {212, 316, 748, 432});
    for (int n = 1; n <= kSnsMentions; ++n) {
        // Slots fill four to a row, left to right. Slot 6 has index 5, so its column is 5 % 4 = 1
        // and its row 5 / 4 = 1, which puts it at x 348, y 376.
        const int x = 216 + 132 * ((n - 1) % 4);
        const int y = 320 + 56 * ((n - 1) / 4);
        const std::string slot = NumberedChild(friends, "bg", n);
        AddButton(spec, slot, {x, y, x + 124, y + 48});
        AddText(spec, slot + ".text", {x + 6, y + 12, x + 118, y + 36});
        AddClearClip(spec, slot + ".btn", {x, y, x + 124, y + 48});
    }
}

// The two networks to post on or bind: Tencent Weibo, then Sina Weibo.
void AddSnsNetworkChoice(ScreenMovieSpec& spec)
{
    AddClip(spec, kSnsShare, {200, 96, 760, 540});
    for (int n = 1; n <= 2; ++n) {
        // The first button spans 250 to 470 and the second 490 to 710.
        const int x = 250 + 240 * (n - 1);
        const std::string button = NumberedChild(kSnsShare, "btn", n);
        // Below the mentions of the compose panel, which is shown instead.
        AddButton(spec, button, {x, 444, x + 220, 540});
        AddTimeline(spec, button + ".bg", {x + 80, 450, x + 140, 500}, 3);
        AddText(spec, button + ".text", {x + 10, 506, x + 210, 534});
    }
}

} // namespace

void AddSnsFriendsClips(ScreenMovieSpec& overlay)
{
    overlay.boxes[kSnsPicker] = {180, 60, 780, 610};
    AddSnsFriendRows(overlay);
    AddSnsCompose(overlay);
    AddSnsNetworkChoice(overlay);
    AddButton(overlay, kSnsPicker + ".btnok", {420, 552, 540, 600});
    AddText(overlay, kSnsPicker + ".btnok.text", {430, 564, 530, 590});
    AddButton(overlay, kSnsPicker + ".btnWindowClose", {736, 64, 772, 100});
}

} // namespace kit
