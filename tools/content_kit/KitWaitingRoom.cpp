#include "KitWaitingRoom.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kWaitingRoom = "waitgame";
constexpr int kSeats = 8;
constexpr int kSeatWidth = 200;
constexpr int kSeatHeight = 180;
constexpr int kPickerSlots = 5;
constexpr uint32_t kReadyColour = 0x3C9A4CFF;
constexpr uint32_t kInGameColour = 0xD08A2CFF;

// A seat's player details: the head's frame and touch area, the fish's shadow, the level and the
// family under the name, the grade's stars, the leader's kick and change buttons and the chat
// bubble over the fish.
void AddSeatDetails(ScreenMovieSpec& spec, const std::string& s, int x, int y)
{
    AddSpot(spec, s + ".bgheadframe", {x + 2, y + 48, x + 50, y + 96});
    AddClip(spec, s + ".btnIcon", {x + 4, y + 50, x + 48, y + 94});
    spec.clears.insert(s + ".btnIcon");
    AddSpot(spec, s + ".bgfishshadow", {x + 70, y + 100, x + 130, y + 108});
    AddFittedText(spec, s + ".txtwaitlv", {x + kSeatWidth - 32, y + 126, x + kSeatWidth - 2, y + 142}, "99");
    AddFittedText(spec, s + ".txtfamilyname", {x + 30, y + 126, x + kSeatWidth - 36, y + 142}, "The Reef Guild");
    AddClip(spec, s + ".bgstargroup", {x + 32, y + 165, x + 32 + 9 * 14, y + 178});
    spec.clears.insert(s + ".bgstargroup");
    for (int k = 1; k <= 9; ++k) {
        char star[24];
        std::snprintf(star, sizeof star, ".bgstar%02d", k);
        const int sx = x + 32 + (k - 1) * 14;
        // Two frames: a half star, then a whole one.
        AddTimeline(spec, s + ".bgstargroup" + star, {sx, y + 166, sx + 11, y + 177}, 2);
        spec.colours[s + ".bgstargroup" + star] = 0xF0C830FF;
    }
    AddButton(spec, s + ".btnban", {x + 4, y + 26, x + 46, y + 46});
    AddFittedText(spec, s + ".btnban.text", {x + 6, y + 28, x + 44, y + 44}, "Kick");
    AddButton(spec, s + ".btnchange", {x + 152, y + 96, x + 196, y + 108});
    // The chat bubble over the fish; its middle grows with the text.
    const std::string bubble = s + ".bgpopwaitchat";
    AddClip(spec, bubble, {x + 40, y + 10, x + 190, y + 50});
    AddClip(spec, bubble + ".chatpanel", {x + 40, y + 10, x + 190, y + 50});
    spec.clears.insert(bubble + ".chatpanel");
    AddClip(spec, bubble + ".chatpanel.chat_top", {x + 40, y + 10, x + 190, y + 16});
    AddClip(spec, bubble + ".chatpanel.chat_mid", {x + 40, y + 16, x + 190, y + 50});
    AddText(spec, bubble + ".txtpopwaitchat", {x + 46, y + 18, x + 184, y + 46});
}

// One seat: four to a row, two rows; its parts lie inside its box.
void AddSeat(ScreenMovieSpec& spec, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s.waitplayerinfo%02d", kWaitingRoom.c_str(), i);
    const std::string s = name;
    const int x = 40 + ((i - 1) % 4) * (kSeatWidth + 20), y = i <= 4 ? 110 : 320;
    const ScreenBox seat = {x, y, x + kSeatWidth, y + kSeatHeight};
    AddClip(spec, s, seat);
    AddClip(spec, s + ".info", {x, y + 130, x + kSeatWidth, y + kSeatHeight});
    AddClip(spec, s + ".info.bgcaptain", {x + 4, y + 134, x + 24, y + 154});
    AddClip(spec, s + ".info.bgvip", {x + 4, y + 158, x + 26, y + 176});
    AddSpot(spec, s + ".displaycallback_head", {x + 4, y + 50, x + 48, y + 94});
    AddText(spec, s + ".txtwaitname", {x + 30, y + 140, x + kSeatWidth - 10, y + 165});
    AddClip(spec, s + ".bgblue02", {x + 4, y + 4, x + 24, y + 24});
    AddClip(spec, s + ".bgred02", {x + 4, y + 4, x + 24, y + 24});
    // The ready mark and the mark of a player whose game is under way, each with its word.
    AddClip(spec, s + ".bgwaitok", {x + kSeatWidth - 80, y + 8, x + kSeatWidth - 6, y + 40});
    spec.colours[s + ".bgwaitok"] = kReadyColour;
    AddClip(spec, s + ".bggameing", {x + kSeatWidth - 80, y + 8, x + kSeatWidth - 6, y + 40});
    spec.colours[s + ".bggameing"] = kInGameColour;
    AddClip(spec, s + ".bgwait", {x + 60, y + 50, x + 140, y + 100});
    // The player's fish turns in this box (drawn from its corner); a drag over it turns the fish.
    AddSpot(spec, s + ".displaycallback", {x + 50, y + 8, x + 150, y + 108});
    AddClip(spec, s + ".btnfish", {x + 50, y + 8, x + 150, y + 108});
    spec.clears.insert(s + ".btnfish");
    AddClip(spec, s + ".btnchange_b", {x + 50, y + 100, x + 150, y + 125});
    AddText(spec, s + ".btnchange_b.text", {x + 55, y + 102, x + 145, y + 122});
    AddClip(spec, s + ".btnaddfriend", {x + 50, y + 60, x + 150, y + 90});
    // "Move here" on one line: at the height's font it would wrap out of the button.
    AddFittedText(spec, s + ".btnaddfriend.text", {x + 55, y + 62, x + 145, y + 88}, "Move here");
    AddClip(spec, s + ".bgmyself", {x, y, x + kSeatWidth, y + 6});
    AddClip(spec, s + ".zhanlitiao01", {x, y + 110, x + kSeatWidth, y + 125});
    AddText(spec, s + ".zhanlitiao01.txt1", {x + 4, y + 110, x + kSeatWidth, y + 125});
    AddClip(spec, s + ".zhanlitiao02", {x, y + 110, x + kSeatWidth, y + 125});
    AddText(spec, s + ".zhanlitiao02.txt1", {x + 4, y + 110, x + kSeatWidth, y + 125});
    // The special item box: its icon, its touch area and the no-item label.
    AddClip(spec, s + ".bgitem", {x + kSeatWidth - 50, y + 50, x + kSeatWidth - 6, y + 94});
    AddSpot(spec, s + ".bgitem.displaycallback", {x + kSeatWidth - 48, y + 52, x + kSeatWidth - 8, y + 92});
    AddClip(spec, s + ".bgitem.btn", {x + kSeatWidth - 50, y + 50, x + kSeatWidth - 6, y + 94});
    // The no-item label says "None" in a box narrower than the word at the height's font.
    AddFittedText(spec, s + ".bgitem.bgequip", {x + kSeatWidth - 48, y + 62, x + kSeatWidth - 8, y + 82}, "None");
    AddSpot(spec, s + ".bgitem.bglight", {x + kSeatWidth - 50, y + 46, x + kSeatWidth - 6, y + 50});
    AddSeatDetails(spec, s, x, y);
}

} // namespace

namespace {

// The users board along the bottom of the team states: a title, the touch area, and a list of
// eight cards of two players across the visible width.
void AddUsersBoard(ScreenMovieSpec& spec, const std::string& room)
{
    const std::string b = room + ".bgplayerinfo";
    AddClip(spec, b, {20, 520, 740, 636});
    AddText(spec, b + ".txttip", {30, 522, 730, 546});
    AddClip(spec, b + ".mask", {20, 550, 740, 630});
    AddClip(spec, b + ".btn", {20, 550, 740, 630});
    AddClip(spec, b + ".bgplayer", {20, 550, 740, 630});
    for (int card = 1; card <= 8; ++card) {
        char name[96];
        std::snprintf(name, sizeof name, "%s.bgplayer.bgplayergroup%02d", b.c_str(), card);
        // Eight cards across the board's width, so that none reaches the ready button.
        const int x = 20 + (card - 1) * 90;
        AddClip(spec, name, {x, 550, x + 88, 630});
        for (int player = 1; player <= 2; ++player) {
            const std::string p = std::string(name) + ".bgplayer0" + std::to_string(player);
            const int px = x + (player - 1) * 44;
            AddClip(spec, p, {px, 550, px + 43, 630});
            AddSpot(spec, p + ".displaycallback", {px + 2, 552, px + 41, 600});
            AddClip(spec, p + ".bgwaitok", {px + 26, 604, px + 41, 626});
            spec.colours[p + ".bgwaitok"] = kReadyColour;
            AddText(spec, p + ".text", {px + 2, 604, px + 26, 626});
        }
    }
    AddClip(spec, b + ".bgScrollbargroup", {20, 630, 740, 636});
}

} // namespace

void AddWaitingRoomClips(ScreenMovieSpec& lobby)
{
    const std::string& w = kWaitingRoom;
    lobby.boxes[w] = {0, 0, 960, 640};
    // The room's panel lets the world show through around the seats.
    lobby.clears.insert(w);
    AddClip(lobby, w + ".bgtop", {300, 10, 660, 60});
    AddText(lobby, w + ".bgtop.text", {320, 20, 640, 50});
    AddClip(lobby, w + ".bgroomnumber", {20, 60, 220, 100});
    AddText(lobby, w + ".bgroomnumber.txtroomnumber", {30, 68, 210, 92});
    // The way back (the dialog base's "btnback") under its labelled group.
    AddButton(lobby, w + ".btnback", {10, 10, 90, 56});
    AddClip(lobby, w + ".bgback", {10, 10, 90, 56});
    lobby.buttons.insert(w + ".bgback");
    AddText(lobby, w + ".bgback.txtopenroom", {14, 20, 86, 46});
    for (int i = 1; i <= kSeats; ++i)
        AddSeat(lobby, i);
    AddClip(lobby, w + ".lankuang", {280, 520, 680, 556});
    AddText(lobby, w + ".lankuang.text", {290, 526, 670, 550});
    AddClip(lobby, w + ".animred", {760, 540, 940, 556});
    AddClip(lobby, w + ".btnready01", {760, 560, 940, 620});
    lobby.buttons.insert(w + ".btnready01");
    AddText(lobby, w + ".btnready01.text", {780, 575, 920, 605});
    // The ready button's touch area and its two glows (the contest gate's light among them).
    AddClip(lobby, w + ".btnready01.btn", {760, 560, 940, 620});
    lobby.clears.insert(w + ".btnready01.btn");
    for (const char* glow : {"bglight", "animetlight"}) {
        AddClip(lobby, w + ".btnready01." + glow, {756, 556, 944, 564});
        lobby.hiddenAtStart.insert(w + ".btnready01." + glow);
    }
    // The leader's mode and change buttons, and the watchers' line, along the top right.
    AddButton(lobby, w + ".btngamemode", {680, 10, 810, 56});
    AddText(lobby, w + ".btngamemode.text", {686, 18, 804, 48});
    AddButton(lobby, w + ".btnchange", {820, 10, 950, 56});
    AddClip(lobby, w + ".bgwatch", {680, 64, 950, 100});
    AddText(lobby, w + ".bgwatch.text", {690, 70, 940, 94});
    lobby.hiddenAtStart.insert(w + ".bgwatch");
    // The open-room controls over the ready button, and the tip that points at them.
    AddClip(lobby, w + ".bgopen", {560, 520, 750, 620});
    AddText(lobby, w + ".bgopen.txtopenroom", {570, 526, 750, 552});
    AddClip(lobby, w + ".btnwaitopenroom", {600, 570, 740, 614});
    lobby.buttons.insert(w + ".btnwaitopenroom");
    AddClip(lobby, w + ".btnaddplayer", {600, 570, 740, 614});
    lobby.buttons.insert(w + ".btnaddplayer");
    AddClip(lobby, w + ".bgpop", {420, 470, 740, 520});
    AddText(lobby, w + ".bgpop.txtpopwaitchat", {430, 476, 730, 514});
    AddClip(lobby, w + ".bgpop.chatpanel", {420, 470, 740, 520});
    AddClip(lobby, w + ".bgpop.chatpanel.chat_top", {420, 470, 740, 476});
    AddClip(lobby, w + ".bgpop.chatpanel.chat_mid", {420, 476, 740, 514});
    AddClip(lobby, w + ".bgpop.chatpanel.chat_bot01", {700, 514, 720, 520});
    AddClip(lobby, w + ".bgpop.chatpanel.chat_bot02", {440, 514, 460, 520});
    AddUsersBoard(lobby, w);
    // The search's panel: its title, the time searched and the time expected, and its stop button.
    AddClip(lobby, w + ".bgsearch", {300, 220, 660, 300});
    AddText(lobby, w + ".bgsearch.txttitle", {310, 226, 590, 262});
    AddText(lobby, w + ".bgsearch.txttime01", {310, 268, 480, 294});
    AddText(lobby, w + ".bgsearch.txttime02", {490, 268, 650, 294});
    AddButton(lobby, w + ".bgsearch.btn", {600, 226, 654, 262});
    lobby.hiddenAtStart.insert(w + ".bgsearch.btn");
    // The leader's markers beside the mode button and the invite button, and the invite's line.
    AddSpot(lobby, w + ".bgopen01", {680, 4, 810, 10});
    AddSpot(lobby, w + ".bgfriend", {600, 566, 740, 570});
    AddFittedText(lobby, w + ".txtaddfriend", {600, 554, 740, 568}, "Invite a friend");
    // The contest panel: the contest's name, then its rewards and fee as caption and price rows.
    AddClip(lobby, w + ".bgmodeinfo", {260, 110, 700, 420});
    AddText(lobby, w + ".bgmodeinfo.txttitle", {280, 120, 680, 150});
    for (int row = 1; row <= 6; ++row) {
        char name[64];
        std::snprintf(name, sizeof name, "%s.bgmodeinfo.txtmoney%02d", w.c_str(), row);
        const int y = 160 + (row - 1) * 40;
        AddText(lobby, name, {280, y, 680, y + 34});
    }
}

void AddSpecialItemClips(ScreenMovieSpec& lobby)
{
    const std::string p = "specialitem";
    lobby.boxes[p] = {160, 90, 800, 550};
    AddClip(lobby, p + ".btnWindowClose", {740, 96, 792, 140});
    lobby.buttons.insert(p + ".btnWindowClose");
    AddText(lobby, p + ".txttitle", {300, 100, 660, 130});
    AddText(lobby, p + ".text01", {180, 470, 780, 530});
    AddClip(lobby, p + ".bgchoosepropgroup", {180, 150, 780, 450});
    for (int i = 1; i <= kPickerSlots; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s.bgchoosepropgroup.bgchooseprop%02d", p.c_str(), i);
        const std::string s = name;
        const int x = 180 + (i - 1) * 120;
        AddClip(lobby, s, {x, 150, x + 110, 450});
        AddClip(lobby, s + ".btnmode", {x, 150, x + 110, 380});
        AddSpot(lobby, s + ".displaycallback", {x + 20, 160, x + 95, 250});
        AddClip(lobby, s + ".bgprohibit", {x + 20, 160, x + 95, 250});
        AddText(lobby, s + ".txtname", {x + 5, 270, x + 105, 300});
        AddText(lobby, s + ".txtgamemodename", {x + 5, 305, x + 105, 335});
        AddClip(lobby, s + ".btnbuy", {x + 10, 390, x + 105, 440});
        lobby.buttons.insert(s + ".btnbuy");
        AddText(lobby, s + ".btnbuy.txtSure", {x + 15, 400, x + 100, 430});
    }
    AddClip(lobby, p + ".btnscroll", {180, 150, 780, 450});
}

} // namespace kit
