#include "KitFriendList.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kList = "DlgFriendList";
const std::string kAdd = kList + ".modeaddplayer";
// A grid entry's size and the pitch of the grid's columns.
constexpr int kEntryW = 200, kEntryH = 196;
constexpr int kColumnPitch = 210;

void AddHolder(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.clears.insert(path);
}

std::string Numbered(const std::string& parent, const char* format, int n)
{
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return parent + "." + name;
}

// One entry at (x, y): its looks, portrait, name and state lines, marks and buttons.
void AddEntry(ScreenMovieSpec& spec, const std::string& e, int x, int y, bool recommended)
{
    const ScreenBox box = {x, y, x + kEntryW, y + kEntryH};
    AddHolder(spec, e, box);
    AddClip(spec, e + ".bgmyfriendgray", box);
    AddClip(spec, e + ".bgmyfriendblue", box);
    AddClip(spec, e + ".bgmyfriendyellow", box);
    AddSpot(spec, e + ".displaycallback", {x + 10, y + 10, x + 80, y + 80});
    AddClip(spec, e + ".bgvip", {x + 62, y + 8, x + 84, y + 28});
    AddText(spec, e + ".txtname", {x + 88, y + 12, x + 196, y + 40});
    AddText(spec, e + ".txtstate", {x + 88, y + 46, x + 196, y + 74});
    AddClip(spec, e + ".bglabel", {x + 10, y + 88, x + 80, y + 116});
    AddHolder(spec, e + ".bggender", {x + 150, y + 88, x + 190, y + 118});
    AddClip(spec, e + ".bggender.bgman", {x + 150, y + 88, x + 190, y + 118});
    AddClip(spec, e + ".bggender.bgwomen", {x + 150, y + 88, x + 190, y + 118});
    AddClip(spec, e + ".addfriend", {x + 70, y + 40, x + 130, y + 100});
    AddButton(spec, e + ".btninvite", {x + 10, y + 130, x + 96, y + 184});
    AddText(spec, e + ".btninvite.text", {x + 14, y + 144, x + 92, y + 172});
    AddButton(spec, e + ".bgchat", {x + 104, y + 130, x + 190, y + 184});
    AddText(spec, e + ".bgchat.text", {x + 108, y + 144, x + 186, y + 172});
    if (!recommended) {
        AddClip(spec, e + ".bgchatsi", {x + 178, y + 12, x + 194, y + 28});
        AddSpot(spec, e + ".displaycallback_gameicon", {x + 150, y + 50, x + 190, y + 84});
    }
}

void AddFriendGrid(ScreenMovieSpec& spec)
{
    const std::string group = kList + ".group";
    AddHolder(spec, group, {40, 130, 900, 560});
    // The columns past the fourth wait to the right; the grid scrolls them into sight.
    AddHolder(spec, group + ".animegroup", {40, 130, 40 + 8 * kColumnPitch, 560});
    // The columns are copies of the first, each moved a pitch further right.
    for (int n = 1; n <= 8; ++n) {
        const int x = 50;
        const std::string row = Numbered(group + ".animegroup", "Item%02d", n);
        AddHolder(spec, row, {x, 140, x + kEntryW, 550});
        spec.offsets[row] = {(n - 1) * kColumnPitch, 0};
        AddHolder(spec, row + ".bg01", {x, 140, x + kEntryW, 140 + kEntryH});
        AddEntry(spec, row + ".bg01.bgItem", x, 140, false);
        AddHolder(spec, row + ".bg02", {x, 350, x + kEntryW, 350 + kEntryH});
        AddEntry(spec, row + ".bg02.bgItem", x, 350, false);
    }
    AddHolder(spec, kList + ".mask", {40, 130, 900, 560});
    AddHolder(spec, kList + ".marry", {40, 130, 900, 560});
    AddHolder(spec, kList + ".marry.btnScroll", {40, 130, 900, 560});
    AddButton(spec, kList + ".btnleft", {0, 300, 36, 380});
    AddButton(spec, kList + ".btnright", {904, 300, 940, 380});
}

void AddRecommendedGrid(ScreenMovieSpec& spec)
{
    const std::string area = kAdd + ".bginvitation";
    AddHolder(spec, area, {40, 150, 40 + 10 * 172, 560});
    for (int n = 1; n <= 10; ++n) {
        const int x = 44;
        const std::string row = Numbered(area, "bgItemgroup%02d", n);
        AddHolder(spec, row, {x, 150, x + kEntryW, 556});
        spec.offsets[row] = {(n - 1) * 172, 0};
        AddEntry(spec, row + ".Item01", x, 150, true);
        AddEntry(spec, row + ".Item02", x, 356, true);
    }
    AddHolder(spec, kAdd + ".btnScroll", {40, 150, 900, 560});
}

void AddAddPlayerView(ScreenMovieSpec& spec)
{
    AddHolder(spec, kAdd, {0, 60, 960, 640});
    spec.hiddenAtStart.insert(kAdd);
    for (const char* tab : {"btntab01", "btntab02"}) {
        const int x = std::string(tab) == "btntab01" ? 40 : 220;
        AddButton(spec, kAdd + "." + tab, {x, 104, x + 170, 144});
        AddText(spec, kAdd + "." + tab + ".text", {x + 10, 110, x + 160, 138});
        AddClearText(spec, kAdd + "." + tab + ".text01", {x + 10, 110, x + 160, 138});
    }
    AddRecommendedGrid(spec);
    const char* const invites[] = {"btnmail", "btnsina", "btntengxun", "btnfacebook", "btntwitter"};
    for (int i = 0; i < 5; ++i) {
        const int x = 120 + i * 150;
        AddButton(spec, kAdd + "." + invites[i], {x, 250, x + 130, 330});
        AddText(spec, kAdd + "." + invites[i] + ".text", {x + 8, 276, x + 122, 304});
    }
    AddClip(spec, kAdd + ".bgtip", {560, 566, 900, 600});
    AddText(spec, kAdd + ".bgtip.text", {570, 570, 890, 596});
}

} // namespace

void AddFriendListClips(ScreenMovieSpec& spec)
{
    spec.boxes[kList] = {0, 0, 960, 640};
    AddClip(spec, kList + ".bgtop", {300, 6, 660, 54});
    AddText(spec, kList + ".bgtop.text", {320, 14, 640, 46});
    AddHolder(spec, kList + ".bgback", {8, 6, 140, 54});
    AddButton(spec, kList + ".bgback.btnback", {8, 6, 140, 54});
    AddText(spec, kList + ".bgback.txtopenroom", {44, 16, 136, 44});
    AddHolder(spec, kList + ".bgCamera", {680, 6, 800, 54});
    AddText(spec, kList + ".bgCamera.txtopenroom", {684, 16, 796, 44});
    AddHolder(spec, kList + ".bgcamera", {810, 6, 950, 54});
    AddClip(spec, kList + ".bgcamera01", {810, 6, 950, 54});
    AddButton(spec, kList + ".btncamera", {810, 6, 950, 54});
    AddClip(spec, kList + ".bgblue", {30, 96, 930, 570});
    AddText(spec, kList + ".txtmyfriend", {40, 62, 200, 92});
    AddButton(spec, kList + ".btnFriend01", {210, 62, 350, 94});
    AddClip(spec, kList + ".btnFriend01.bgmyfriendgreen", {210, 62, 350, 94});
    AddButton(spec, kList + ".btnFriend02", {360, 62, 500, 94});
    AddClip(spec, kList + ".btnFriend02.bgmyfriendgreen", {360, 62, 500, 94});
    AddText(spec, kList + ".btnFriend02.txtmyfriend", {368, 66, 492, 90});
    AddButton(spec, kList + ".btnAdd", {510, 62, 670, 94});
    AddText(spec, kList + ".btnAdd.txtmyfriend", {518, 66, 662, 90});
    AddClip(spec, kList + ".btnAdd.bgmyfriendgray", {510, 62, 670, 94});
    AddClip(spec, kList + ".bgonlinefriend", {780, 62, 930, 94});
    AddText(spec, kList + ".bgonlinefriend.text", {790, 66, 920, 90});
    AddClip(spec, kList + ".bgheart", {680, 62, 740, 94});
    AddText(spec, kList + ".bgheart.text", {690, 66, 730, 90});
    AddFriendGrid(spec);
    AddHolder(spec, kList + ".bgmarrygroup", {30, 96, 930, 570});
    AddHolder(spec, kList + ".bgmarrygroup.bgplayergroup", {30, 96, 930, 570});
    AddAddPlayerView(spec);
    // The name search along the bottom.
    AddText(spec, kList + ".txtaddfriend01", {40, 576, 190, 604});
    AddText(spec, kList + ".txtplayername", {196, 576, 270, 604});
    AddButton(spec, kList + ".btnchatIcon", {276, 570, 560, 610});
    AddText(spec, kList + ".btnchatIcon.text", {284, 576, 552, 604});
    AddText(spec, kList + ".txtaddfriend", {284, 612, 552, 636});
    AddButton(spec, kList + ".btnsearch", {570, 570, 690, 610});
    AddText(spec, kList + ".btnsearch.text", {578, 576, 682, 604});
    AddButton(spec, kList + ".btndelete", {700, 570, 740, 610});
    AddText(spec, kList + ".txtslash", {750, 576, 770, 604});
    AddSpot(spec, kList + ".displaycallback01", {780, 576, 800, 596});
}

} // namespace kit
