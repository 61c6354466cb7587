#include "KitSns.h"

#include <string>

namespace kit {

namespace {

const std::string kPicker = "modelist";
const std::string kList = kPicker + ".bgsdkgroup01";
const std::string kCompose = kPicker + ".bgsdkgroup02";
const std::string kShare = kPicker + ".bgshare";
constexpr int kRows = 10;
constexpr int kRowPitch = 42;
constexpr int kMentions = 8;

// The friend list: ten rows, copies of the first moved a pitch down, under a touch area.
void AddFriendRows(ScreenMovieSpec& spec)
{
    AddClip(spec, kList, {200, 96, 760, 540});
    const std::string group = kList + ".group";
    AddClearClip(spec, group, {210, 104, 720, 534});
    for (int n = 1; n <= kRows; ++n) {
        const std::string row = NumberedChild(group, "bg", n);
        // Frame 0 a group header, 1 pressed, 2 a friend.
        AddTimeline(spec, row, {210, 106, 720, 106 + kRowPitch - 4}, 3);
        spec.offsets[row] = {0, (n - 1) * kRowPitch};
        AddText(spec, row + ".text", {224, 112, 600, 140});
        AddTimeline(spec, row + ".bgarrow", {690, 116, 710, 136}, 2);
        AddClip(spec, row + ".bghook", {650, 112, 680, 140});
        AddClearClip(spec, row + ".btn", {210, 106, 720, 106 + kRowPitch - 4});
    }
    AddClearClip(spec, kList + ".btnscroll", {210, 104, 720, 534});
    const std::string bar = kList + ".bgScrollbargroup";
    AddClip(spec, bar, {730, 104, 750, 534});
    AddClearClip(spec, bar + ".bgScrollbar", {730, 104, 750, 164});
    AddClip(spec, bar + ".bgScrollbar.bg02", {730, 104, 750, 110});
    AddClip(spec, bar + ".bgScrollbar.bg01", {730, 110, 750, 158});
    AddClip(spec, bar + ".bgScrollbar.bg03", {730, 158, 750, 164});
    AddButton(spec, bar + ".btnBar", {730, 104, 750, 164});
}

// The compose panel: the text (a tap edits it), the picture and the mentioned friends.
void AddCompose(ScreenMovieSpec& spec)
{
    AddClip(spec, kCompose, {200, 96, 760, 540});
    AddClearClip(spec, kCompose + ".btn", {212, 108, 748, 300});
    spec.multilineTexts.insert(kCompose + ".txtinput");
    AddText(spec, kCompose + ".txtinput", {220, 116, 560, 292});
    AddSpot(spec, kCompose + ".displaycallback", {580, 116, 740, 292});
    const std::string friends = kCompose + ".bgfriendgroup";
    AddClearClip(spec, friends, {212, 316, 748, 432});
    for (int n = 1; n <= kMentions; ++n) {
        const int x = 216 + 132 * ((n - 1) % 4);
        const int y = 320 + 56 * ((n - 1) / 4);
        const std::string slot = NumberedChild(friends, "bg", n);
        AddButton(spec, slot, {x, y, x + 124, y + 48});
        AddText(spec, slot + ".text", {x + 6, y + 12, x + 118, y + 36});
        AddClearClip(spec, slot + ".btn", {x, y, x + 124, y + 48});
    }
}

// The two networks to post on or bind: Tencent Weibo, then Sina Weibo.
void AddNetworkChoice(ScreenMovieSpec& spec)
{
    AddClip(spec, kShare, {200, 96, 760, 540});
    for (int n = 1; n <= 2; ++n) {
        const int x = 250 + 240 * (n - 1);
        const std::string button = NumberedChild(kShare, "btn", n);
        AddButton(spec, button, {x, 240, x + 220, 380});
        AddTimeline(spec, button + ".bg", {x + 70, 254, x + 150, 334}, 3);
        AddText(spec, button + ".text", {x + 10, 340, x + 210, 370});
    }
}

} // namespace

void AddSnsFriendsClips(ScreenMovieSpec& overlay)
{
    overlay.boxes[kPicker] = {180, 60, 780, 610};
    AddFriendRows(overlay);
    AddCompose(overlay);
    AddNetworkChoice(overlay);
    AddButton(overlay, kPicker + ".btnok", {420, 552, 540, 600});
    AddText(overlay, kPicker + ".btnok.text", {430, 564, 530, 590});
    AddButton(overlay, kPicker + ".btnWindowClose", {736, 64, 772, 100});
}

} // namespace kit
