#include "KitHomeScreen.h"

#include "KitPortraits.h"

#include "authoring/PngWriter.h"

#include <string>

namespace kit {

namespace {

const std::string kHome = "moduleaquarium";

// A panel the screen brings up on demand: out of sight until then.
void AddHidden(ScreenMovieSpec& lobby, const std::string& path, const ScreenBox& box)
{
    AddClip(lobby, path, box);
    lobby.hiddenAtStart.insert(path);
}

// The task button above the function column, the reward and rank buttons along the top right
// (each pair in one place: the screen shows one of them), the panels and badges the screen
// brings up, and the caption of each of the more menu's twelve entries.
void AddHomeButtons(ScreenMovieSpec& lobby)
{
    const std::string task = kHome + ".animtask";
    AddClip(lobby, task, {864, 110, 944, 190});
    AddClip(lobby, task + ".bgtask", {864, 110, 944, 190});
    AddClip(lobby, task + ".bgtask.bgtaskanim", {864, 110, 944, 190});
    AddClip(lobby, task + ".bgtask.bgtaskanim.anim", {864, 110, 944, 190});
    AddButton(lobby, task + ".bgtask.bgtaskanim.anim.btntask", {868, 114, 940, 186});
    AddHidden(lobby, kHome + ".btntaskgroup", {864, 110, 944, 190});
    // The online-time corner: its countdown, or a badge once a reward is claimable.
    for (const char* reward : {"btnrewardtime01", "btnrewardtime02"}) {
        const std::string corner = kHome + "." + reward;
        AddButton(lobby, corner, {540, 12, 610, 82});
        AddText(lobby, corner + ".txttime", {542, 60, 608, 78});
        AddClip(lobby, corner + ".btnReceive", {590, 12, 610, 32});
        lobby.colours[corner + ".btnReceive"] = 0xF0C030FF;
    }
    for (const char* rank : {"btnrank01", "btnrank02"})
        AddButton(lobby, kHome + "." + rank, {620, 12, 690, 82});
    AddHidden(lobby, kHome + ".bgrewardgroup", {300, 180, 660, 460});
    AddHidden(lobby, kHome + ".bgfriendgroup", {300, 180, 660, 460});
    // The newcomer chain's progress: the stage's name, the tasks left and the bar.
    AddHidden(lobby, kHome + ".bgprogress", {200, 534, 760, 552});
    AddText(lobby, kHome + ".bgprogress.txttotal01", {206, 536, 330, 550});
    AddText(lobby, kHome + ".bgprogress.txttotal", {560, 536, 754, 550});
    AddSpot(lobby, kHome + ".bgprogress.bgprogress", {340, 538, 550, 548});
    AddSpot(lobby, kHome + ".bgprogress.bgprogress.bgprogress", {340, 538, 550, 548});
    AddHidden(lobby, kHome + ".bgnotice", {560, 100, 740, 130});
    // A decoration the screen shows with its other elements: drawn by the tank, nothing of its own.
    AddHidden(lobby, kHome + ".bgopen01", {380, 200, 580, 240});
    lobby.clears.insert(kHome + ".bgopen01");
    AddHidden(lobby, kHome + ".bghallbar.btnrank", {470, 8, 512, 30});
    AddHidden(lobby, kHome + ".bghallbar.bglight", {0, 0, 520, 96});
    const char* const entries[] = {"bgcollect", "bg03",   "bgrank", "bguc",  "bgsuggest", "bgreefgem",
                                   "bgguild",   "bgfreereefgem", "bgmail", "bg09", "bgshop", "bgbackpack"};
    for (const char* entry : entries) {
        const std::string e = kHome + ".bgmenu." + entry;
        const auto box = lobby.boxes.find(e);
        if (box == lobby.boxes.end())
            continue;
        const ScreenBox& b = box->second;
        AddText(lobby, e + ".text", {b.x0 + 6, b.y1 - 28, b.x1 - 6, b.y1 - 4});
    }
}

} // namespace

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
    // The pull button's frames are its state, closed (0) and open (1), which a tap toggles: it
    // has no "pressed" frame, else the press would show it open before the tap is read.
    lobby.timelines["moduleaquarium.bgfunctiongroup.btnpull"] = 2;
    AddHomeButtons(lobby);
}

void AddHomeScreenPictures(DataFiles& out)
{
    // Only the English default: every other language falls back to it.
    out.push_back({"ui/icons/UI/default_notice_en.png", NoticeBanner()});
    out.push_back({"ui/texture/chongzhilibao01.png", authoring::PngSolid(64, 64, 0xE0A040FFu)});
    out.push_back({"ui/texture/freereefgem01.png", authoring::PngSolid(64, 64, 0x40A0E0FFu)});
}

} // namespace kit
