// The five menu movies: one table of clips per movie. A screen that binds more clips adds
// them to its movie's table ("screen.child" nests).
#include "KitAchievementPopUps.h"
#include "KitTutorials.h"
#include "KitModeCards.h"
#include "KitTeach.h"
#include "KitWorldIntro.h"
#include "KitFiles.h"
#include "KitAquariumOverlays.h"
#include "KitMail.h"
#include "KitMessageBoard.h"
#include "KitAccountSetup.h"
#include "KitEnhancement.h"
#include "KitSubmenu.h"
#include "KitFishPanel.h"
#include "KitFlexibleMenu.h"
#include "KitSocialEffects.h"
#include "KitHud.h"
#include "KitLoading.h"
#include "KitMenuBar.h"
#include "KitStore.h"
#include "KitModeChoice.h"
#include "KitFishGallery.h"
#include "KitGallery.h"
#include "KitTaskPanel.h"
#include "KitInMatch.h"
#include "KitMatchEnd.h"
#include "KitMatchGoal.h"
#include "KitSettings.h"
#include "KitShop.h"
#include "KitShopBuyList.h"
#include "KitShopCoupon.h"
#include "KitGuilds.h"
#include "KitNoticeBoard.h"
#include "KitPlayerCard.h"
#include "KitFriendList.h"
#include "KitSns.h"
#include "KitMarriage.h"
#include "KitFlowers.h"
#include "KitStartRoad.h"
#include "KitHall.h"
#include "KitStory.h"
#include "KitChat.h"
#include "KitInvitations.h"
#include "KitWorldHorn.h"
#include "KitRewardsCentre.h"
#include "KitTopUpRewards.h"
#include "KitWaitingRoom.h"
#include "KitRankHome.h"
#include "KitRanks.h"
#include "KitContests.h"
#include "KitShowcase.h"
#include "KitPhotoMode.h"
#include "KitHomeScreen.h"
#include "ScreenMovie.h"

#include "KitPortraits.h"
#include "KitLottery.h"
#include "KitLotteryCards.h"
#include "KitPrizes.h"
#include "authoring/PngWriter.h"
#include "authoring/TgaWriter.h"

#include <cstdint>
#include <string>

namespace kit {

namespace {

// The lobby side: one clip per screen slot, the clips hidden at start and the step indicator.
const ScreenMovieSpec kLobbyMovie = {
    "LGM",
    {"Dlglogin",         "bghallgroup",       "moudlelocalaquarium", "modulemenulanguage", "moduleoption",
     "waitgame",         "moduleaquarium",    "moduleshop",          "modephoto",        "moduleTipBox",
     "modelchoosemode01", "moduleadjust",     "moduleperformance",   "moduleabout",      "modegrow",
     "modelserver",      "moudleCreatehome",  "moduleprepaidgold",   "btncover",         "modelshopbuy",
     "modeltask",        "modellottery",      "modelcollection",     "hecheng",          "bgfishinfo",
     "xintanchu",        "hechengtanchu",     "modelgetreefgem",     "modeserver",       "bgvisit",
     "ModeAfterSelectFish", "specialitem",    "bgMessageSystem",     "modechooseteam",   "modematch",
     "modeltrophy",      "modelsynthetic",    "modecurtain",         "modelGrowup",      "modelcheckpoint",
     "moduleRank",       "ModeBreakFish",     "modulelist",          "modulemore",       "moduleMail",
     "bgMessageSystem01", "bginformation",    "bgxingbie",           "paihangbang",      "bisaicaidan",
     "gerenpaihang",     "modulegamesetting", "moduleSign",          "modechoosegame",   "bg_newnew",
     "animStep",
     // The start road's screens: the server list, the region list and the login screen.
     "modelserver.btnserver01", "modelserver.btnserver02", "modelserver.btnserver03", "modelserver.btnserver04",
     "modelserver.bgconnection", "modeserver.bgservergroup.bgchoose01", "modeserver.bgservergroup.bgchoose02",
     "modeserver.bgservergroup.bgchoose03", "modeserver.bgservergroup.bgchoose04",
     "modeserver.bgservergroup.bgchoose05", "modeserver.bgservergroup.bgchoose06", "modeserver.btnscroll",
     "modeserver.bgScrollbargroup.btnBar", "Dlglogin.displaycallback_splash", "Dlglogin.displaycallback_splashen",
     "Dlglogin.bgbox", "Dlglogin.bgbox02.bg02.btnlanding03", "Dlglogin.bgbox02.bg02.btnlanding04",
     "Dlglogin.bgbox02.btnlanding01", "Dlglogin.bgbox02.btnlanding02", "Dlglogin.bgbox02.btnlanding05",
     "Dlglogin.btnAgreement.bglight", "Dlglogin.txtAgreement", "Dlglogin.bgbox02.txtinfo",
     // The search tip: its line and the tip clip at the bottom.
     "moduleTipBox.txtTipBox", "moduleTipBox.tip",
     // The home screen over the tank: its main group, the button column, the page arrows and the
     // "more" menu with its twelve entries.
     "moduleaquarium.bg_main", "moduleaquarium.bg_main.btnset", "moduleaquarium.bg_main.btnset.bgsignal",
     "moduleaquarium.bg_main.bgMessage", "moduleaquarium.bg_main.bgMessage.btnzhu",
     "moduleaquarium.bg_main.bg_gonggao", "moduleaquarium.bg_main.bg_gonggao.btn", "moduleaquarium.btngift",
     "moduleaquarium.btnchongzhi", "moduleaquarium.btnpage01", "moduleaquarium.btnpage02",
     "moduleaquarium.bgfunctiongroup", "moduleaquarium.bgfunctiongroup.btnpull",
     "moduleaquarium.bgfunctiongroup.bggroup01", "moduleaquarium.bgfunctiongroup.mask",
     "moduleaquarium.bgfunctiongroup.btnon", "moduleaquarium.bgfunctiongroup.btnunder", "moduleaquarium.bgmenu",
     "moduleaquarium.bgmenu.btnscroll", "moduleaquarium.bgmenu.txttitle", "moduleaquarium.bgmenu.btnWindowClose",
     "moduleaquarium.bgmenu.bgcollect", "moduleaquarium.bgmenu.bg03", "moduleaquarium.bgmenu.bgrank",
     "moduleaquarium.bgmenu.bguc", "moduleaquarium.bgmenu.bgsuggest", "moduleaquarium.bgmenu.bgreefgem",
     "moduleaquarium.bgmenu.bgguild", "moduleaquarium.bgmenu.bgfreereefgem", "moduleaquarium.bgmenu.bgmail",
     "moduleaquarium.bgmenu.bg09", "moduleaquarium.bgmenu.bgshop", "moduleaquarium.bgmenu.bgbackpack"},
    // The login screen's panel, buttons and terms check box lie apart, as a player taps them.
    {{"Dlglogin.bgbox", {200, 150, 760, 250}},
     {"Dlglogin.bgbox02", {200, 150, 760, 470}},
     {"Dlglogin.bgbox02.btnlanding01", {220, 200, 380, 280}},
     {"Dlglogin.bgbox02.btnlanding02", {400, 200, 560, 280}},
     {"Dlglogin.bgbox02.btnlanding05", {580, 200, 740, 280}},
     {"Dlglogin.bgbox02.bg02", {220, 300, 740, 450}},
     {"Dlglogin.bgbox02.bg02.btnlanding03", {240, 330, 480, 420}},
     {"Dlglogin.bgbox02.bg02.btnlanding04", {500, 330, 720, 420}},
     {"Dlglogin.btnAgreement", {200, 500, 240, 540}},
     {"Dlglogin.btnAgreement.bglight", {205, 505, 235, 535}},
     {"Dlglogin.txtAgreement", {250, 500, 760, 540}},
     {"Dlglogin.bgbox02.txtinfo", {220, 160, 740, 190}},
     {"moduleTipBox", {280, 260, 680, 380}},
     {"moduleTipBox.txtTipBox", {300, 300, 660, 340}},
     // The fish panel stands at the side of the chosen fish, which shows in the middle.
     {"ModeAfterSelectFish", {656, 40, 944, 600}},
     // The home screen lies around the tank, which shows through its middle.
     {"moduleaquarium", {0, 0, 960, 640}},
     {"moduleaquarium.bg_main", {0, 0, 960, 640}},
     {"moduleaquarium.bg_main.btnset", {16, 560, 96, 624}},
     // The signal mark in the button's corner, clear of its caption.
     {"moduleaquarium.bg_main.btnset.bgsignal", {74, 563, 92, 577}},
     {"moduleaquarium.bg_main.bgMessage", {16, 400, 96, 480}},
     {"moduleaquarium.bg_main.bgMessage.btnzhu", {22, 420, 90, 474}},
     {"moduleaquarium.bg_main.bg_gonggao", {330, 110, 630, 170}},
     {"moduleaquarium.bg_main.bg_gonggao.btn", {340, 126, 620, 164}},
     {"moduleaquarium.btngift", {16, 200, 96, 280}},
     {"moduleaquarium.btnchongzhi", {16, 300, 96, 380}},
     {"moduleaquarium.btnpage01", {120, 280, 184, 360}},
     {"moduleaquarium.btnpage02", {776, 280, 840, 360}},
     {"moduleaquarium.bgfunctiongroup", {864, 200, 944, 620}},
     {"moduleaquarium.bgfunctiongroup.btnpull", {868, 204, 940, 260}},
     {"moduleaquarium.bgfunctiongroup.bggroup01", {868, 290, 940, 600}},
     {"moduleaquarium.bgfunctiongroup.mask", {868, 290, 940, 520}},
     {"moduleaquarium.bgfunctiongroup.btnon", {868, 264, 940, 286}},
     {"moduleaquarium.bgfunctiongroup.btnunder", {868, 524, 940, 546}},
     {"moduleaquarium.bgmenu", {180, 80, 780, 580}},
     {"moduleaquarium.bgmenu.btnscroll", {200, 150, 760, 560}},
     // Below the head bar, which covers the menu's top left corner.
     {"moduleaquarium.bgmenu.txttitle", {200, 100, 640, 130}},
     {"moduleaquarium.bgmenu.btnWindowClose", {700, 90, 760, 140}},
     {"moduleaquarium.bgmenu.bgcollect", {210, 160, 380, 240}},
     {"moduleaquarium.bgmenu.bg03", {395, 160, 565, 240}},
     {"moduleaquarium.bgmenu.bgrank", {580, 160, 750, 240}},
     {"moduleaquarium.bgmenu.bguc", {210, 260, 380, 340}},
     {"moduleaquarium.bgmenu.bgsuggest", {210, 260, 380, 340}},
     {"moduleaquarium.bgmenu.bgreefgem", {395, 260, 565, 340}},
     {"moduleaquarium.bgmenu.bgguild", {580, 260, 750, 340}},
     {"moduleaquarium.bgmenu.bgfreereefgem", {210, 360, 380, 440}},
     {"moduleaquarium.bgmenu.bgmail", {395, 360, 565, 440}},
     {"moduleaquarium.bgmenu.bg09", {580, 360, 750, 440}},
     {"moduleaquarium.bgmenu.bgshop", {210, 460, 380, 540}},
     {"moduleaquarium.bgmenu.bgbackpack", {395, 460, 565, 540}}},
    // The login buttons dim (their third frame) while the terms are not accepted.
    {"Dlglogin.bgbox02.btnlanding01", "Dlglogin.bgbox02.btnlanding02", "Dlglogin.bgbox02.btnlanding05",
     "Dlglogin.bgbox02.bg02.btnlanding03", "Dlglogin.bgbox02.bg02.btnlanding04",
     // The home screen's buttons (the pull button is a clip of two states: see AddHomeScreenClips).
     "moduleaquarium.bg_main.btnset", "moduleaquarium.bg_main.bgMessage.btnzhu", "moduleaquarium.btngift",
     "moduleaquarium.btnchongzhi", "moduleaquarium.btnpage01", "moduleaquarium.btnpage02",
     "moduleaquarium.bgfunctiongroup.btnon",
     "moduleaquarium.bgfunctiongroup.btnunder", "moduleaquarium.bgmenu.btnWindowClose"},
    // The login-mode panel's information line (the reward of a first login).
    {"Dlglogin.bgbox02.txtinfo", "moduleTipBox.txtTipBox", "moduleaquarium.bgmenu.txttitle"},
    960,
    640,
    {},
    {},
    // The login screen's frame lets the scene show round its panel; the home screen's frame, its
    // column, the column's list and its mask let the tank show through.
    {"Dlglogin", "moduleaquarium", "moduleaquarium.bg_main", "moduleaquarium.bgfunctiongroup",
     "moduleaquarium.bgfunctiongroup.bggroup01", "moduleaquarium.bgfunctiongroup.mask",
     "moduleaquarium.bgmenu.btnscroll"}};

// The match side: the HUD, the match screens and the results.
const ScreenMovieSpec kMatchMovie = {
    "IGM",
    // The joystick sits just above the HUD, below every screen a match opens over them.
    {"bgmodetarget",       "dlgHud",          "HUD_HMP",            "modelrank",          "HUD_PAIMING",
     "moduleoption",       "modulegameover",  "modulesettlement",   "modulebosssettle",
     "dlgpodium",          "moudlepause",     "modulesettlement01", "buttonSwitch",
     "modetarget",      "modelchatbubble",    "moduleCountdown",
     "modelchatbubbleicegroup", "moudelobserveresult", "modechoose", "moduleFamilysettlement",
     "moduleSinglesettle", "reconnectscreen", "moduleplayerover",   "moduleteamover",
     "moduleteamrank",     "HUD_SHOP",        "modulemyhead",       "modulelanguage",
     "reefgemlogo",        "moduleapstart",   "moduleapover",       "waitgame",
     "loadreefgem",        "moduleavatar",    "moduleList",         "moduleinfo",
     "bggamedialogbox",    "modefriend",      "moduleaquarium",     "moduleAPteamrank",
     "modeltip",           "modellvupinfo",   "btnblackcover",      "group_performence.dlgwatch",
     "group_performence.dlgreport", "chatinput", "moduleingamesetting", "modelPrivateChat",
     "modellvup",          "modelteach"},
    // The HUD, the joystick and the skill bar place their own clips.
    {},
    {},
    {},
    960,
    640,
    {},
    // The results wait for the end of the match.
    {"HUD_PAIMING", "modulesettlement", "modulebosssettle", "dlgpodium", "modulesettlement01", "moudelobserveresult",
     "moduleFamilysettlement", "moduleSinglesettle",
     // So do the screens a match brings up on demand: the slot offer, the help tips, the rebirth
     // count-down, the mode's targets, game over and the in-match menu. (The chat bubbles' group
     // stays shown: only its bubbles come and go.)
     "modechoose", "modelchatbubbleicegroup", "moduleCountdown", "modetarget", "modulegameover",
     "moduleoption"},
    // The group of the watch and report screens holds them only: nothing of its own is drawn.
    {"group_performence"}};

// The overlay shared by both sides.
const ScreenMovieSpec kOverlayMovie = {
    "CGM",
    // The guild screens lie under the player card they open, and the card under the message box
    // that its confirmations show.
    {"DlgChatIcon",   "DlgChatText",  "DlgChatControl", "DlgFriendList",  "modeGuild",      "bgGuildgroup",
     "bgmyguildgroup", "dlgPlayerLink", "DlgMsgBox",    "dlgvip",         "btncover",       "DlgTeach",
     "animachievement", "dlgtip",     "modellvup",      "moudelinvite",   "modeltuition",   "modenewteach",
     "modesendflower", "dlghorn",     "moduleconsume",  "bgshouchong",    "bgchongzhi",     "bggonggao",
     "bgbigreward",   "bggetitem",    "modelist",       "focuszu",        "bgvip",
     "focuszu.focus01", "focuszu.focus02", "focuszu.focus03", "focuszu.focus04",
     "bganimegroup.bgtip", "bganimegroup.bgghost", "bganimegroup.bgRedEggGroup",
     "bganimegroup.bgBlueEggGroup", "bganimegroup.bgtip.txtmovehere", "bganimegroup.bgtip.textleft",
     "bganimegroup.bgtip.textright", "bganimegroup.bgtip.texttop", "bganimegroup.bgtip.textbottom",
     // The message box: its panel, text and the confirm and close buttons of its offer and notice.
     "DlgMsgBox.background", "DlgMsgBox.textMsg", "DlgMsgBox.btnYes", "DlgMsgBox.btnYes.textbtn", "DlgMsgBox.btnok",
     "DlgMsgBox.btnok.textbtn",
     // The top tip's banner line.
     "dlgtip.txttip",
     // The VIP box: its yes button, the VIP group and the channel reward's top-up group.
     "dlgvip.btnYes01", "dlgvip.btnYes01.textbtn", "dlgvip.bgvipgroup", "dlgvip.bgvipgroup.txtvip01",
     "dlgvip.bgvipgroup.txtvip03", "dlgvip.bgtopupgroup", "dlgvip.bgtopupgroup.txttopup01",
     "dlgvip.bgtopupgroup.txttopup02", "dlgvip.bgtopupgroup.txttopupinfo01", "dlgvip.bgtopupgroup.txttopupinfo02",
     "dlgvip.bgtopupgroup.txttopupinfo03"},
    {{"DlgMsgBox", {180, 160, 780, 480}},
     // The match's egg marks and arrow are moved by their placement: drawn around their origin.
     {"bganimegroup", {0, 0, 1, 1}},
     {"bganimegroup.bgBlueEggGroup", {-14, -14, 14, 14}},
     {"bganimegroup.bgRedEggGroup", {-14, -14, 14, 14}},
     {"bganimegroup.bgghost", {-14, -14, 14, 14}},
     {"bganimegroup.bgtip", {-60, -16, 60, 16}},
     {"bganimegroup.bgtip.txtmovehere", {-58, -14, 58, 0}},
     {"bganimegroup.bgtip.textleft", {-58, 0, 0, 14}},
     {"bganimegroup.bgtip.textright", {0, 0, 58, 14}},
     {"bganimegroup.bgtip.texttop", {-29, 0, 29, 14}},
     {"bganimegroup.bgtip.textbottom", {-29, 0, 29, 14}},
     {"btncover", {0, 0, 960, 640}},
     // The chat icon: a small button on the right edge, below the home screen's side buttons and
     // above the match's; the chat lines: a strip low on the screen, above the match's bottom
     // controls.
     {"DlgChatIcon", kChatIconBox},
     {"DlgChatText", {120, 440, 600, 520}},
     {"dlgtip", {180, 20, 780, 100}},
     {"dlgtip.txttip", {200, 50, 760, 90}},
     {"DlgMsgBox.background", {200, 180, 760, 460}},
     {"DlgMsgBox.textMsg", {220, 220, 740, 300}},
     {"DlgMsgBox.btnYes", {260, 360, 440, 430}},
     {"DlgMsgBox.btnYes.textbtn", {270, 375, 430, 415}},
     {"DlgMsgBox.btnok", {520, 360, 700, 430}},
     {"DlgMsgBox.btnok.textbtn", {530, 375, 690, 415}},
     {"dlgvip", {200, 150, 760, 490}},
     {"dlgvip.btnYes01", {380, 410, 580, 470}},
     {"dlgvip.btnYes01.textbtn", {390, 425, 570, 455}},
     {"dlgvip.bgvipgroup", {220, 170, 740, 390}},
     {"dlgvip.bgvipgroup.txtvip01", {240, 190, 720, 230}},
     {"dlgvip.bgvipgroup.txtvip03", {240, 250, 720, 290}},
     {"dlgvip.bgtopupgroup", {220, 170, 740, 390}},
     {"dlgvip.bgtopupgroup.txttopup01", {240, 180, 720, 215}},
     {"dlgvip.bgtopupgroup.txttopup02", {240, 220, 720, 255}},
     {"dlgvip.bgtopupgroup.txttopupinfo01", {240, 265, 720, 300}},
     {"dlgvip.bgtopupgroup.txttopupinfo02", {240, 305, 720, 340}},
     {"dlgvip.bgtopupgroup.txttopupinfo03", {240, 345, 720, 380}}},
    {"DlgMsgBox.btnYes", "DlgMsgBox.btnok", "dlgvip.btnYes01"},
    {"DlgMsgBox.textMsg", "DlgMsgBox.btnYes.textbtn", "DlgMsgBox.btnok.textbtn", "dlgtip.txttip",
     "bganimegroup.bgtip.txtmovehere", "bganimegroup.bgtip.textleft", "bganimegroup.bgtip.textright",
     "bganimegroup.bgtip.texttop", "bganimegroup.bgtip.textbottom", "dlgvip.btnYes01.textbtn",
     "dlgvip.bgvipgroup.txtvip01", "dlgvip.bgvipgroup.txtvip03", "dlgvip.bgtopupgroup.txttopup01",
     "dlgvip.bgtopupgroup.txttopup02", "dlgvip.bgtopupgroup.txttopupinfo01", "dlgvip.bgtopupgroup.txttopupinfo02",
     "dlgvip.bgtopupgroup.txttopupinfo03"},
    960,
    640,
    // The top tip's banner: its stop in the middle is the tip's, its last frame ends it.
    {{"dlgtip", 20}},
    {},
    // The cover over the whole screen that server waits show: it takes touches, draws nothing;
    // so does the holder of the match's egg marks.
    {"btncover", "bganimegroup"}};

// The world introduction shown before the first server selection.
const ScreenMovieSpec kWorldMovie = {"WGM", {"modelteach"}, {}};

// The loading screen.
const ScreenMovieSpec kLoadingMovie = {"loading", {"DlgLoading", "moudlelocalaquarium"}, {}};

struct MovieFile {
    const char* path;
    const ScreenMovieSpec* spec;
    // Adds the clips a group of screens binds beyond the table (null: none).
    void (*extend)(ScreenMovieSpec&);
};

// The match screens' clips beyond their panels.
void AddMatchClips(ScreenMovieSpec& match)
{
    AddHudClips(match);
    AddMatchOptionClips(match);
    AddMatchEndClips(match);
    AddInMatchClips(match);
    AddMatchGoalClips(match);
}

// The overlay's screens' clips beyond their panels.
void AddOverlayClips(ScreenMovieSpec& overlay)
{
    AddNoticeBoardClips(overlay);
    AddPlayerCardClips(overlay);
    AddFriendListClips(overlay);
    AddSnsFriendsClips(overlay);
    AddMarriageClips(overlay);
    AddFlowerClips(overlay);
    AddTopUpRewardClips(overlay);
    AddRewardsCentreClips(overlay);
    AddChatClips(overlay);
    AddWorldHornClips(overlay);
    AddInvitationClips(overlay);
    AddTutorialClips(overlay);
    AddModeCardClips(overlay);
    AddTeachClips(overlay);
    AddGuildClips(overlay);
    AddAchievementPopUpClips(overlay);
    AddPrizeClips(overlay);
}

// The lobby screens' clips beyond their panels.
void AddLobbyClips(ScreenMovieSpec& lobby)
{
    AddStartRoadClips(lobby);
    AddRankClips(lobby);
    AddContestClips(lobby);
    AddShowcaseClips(lobby);
    AddPhotoModeClips(lobby);
    AddRankHomeClips(lobby);
    AddModeChoiceClips(lobby);
    AddTaskPanelClips(lobby);
    AddGalleryClips(lobby);
    AddFishGalleryClips(lobby);
    AddStoryClips(lobby);
    AddHallClips(lobby);
    AddWaitingRoomClips(lobby);
    AddSpecialItemClips(lobby);
    AddSettingsClips(lobby);
    AddFlexibleMenuClips(lobby);
    AddMenuBarClips(lobby);
    AddMyInformationClips(lobby);
    AddRechargeClips(lobby);
    AddShopClips(lobby);
    AddShopCouponClips(lobby);
    AddShopBuyListClips(lobby);
    AddAccountSetupClips(lobby);
    AddFishPanelClips(lobby);
    AddEnhancementClips(lobby);
    AddAquariumOverlayClips(lobby);
    AddMessageBoardClips(lobby);
    AddMailClips(lobby);
    AddSubmenuClips(lobby);
    AddHomeScreenClips(lobby);
    AddOnlineRewardClips(lobby);
    AddHomeTutorialClips(lobby);
    AddHomeKeptClips(lobby);
    AddLotteryClips(lobby);
    AddLotteryCardClips(lobby);
}

const MovieFile kMovieFiles[] = {
    {"ui/LGM.swf", &kLobbyMovie, &AddLobbyClips}, {"ui/IGM.swf", &kMatchMovie, &AddMatchClips},
    {"ui/CGM.swf", &kOverlayMovie, &AddOverlayClips},          {"ui/WGM.swf", &kWorldMovie, &AddWorldIntroClips},
    {"ui/loading.swf", &kLoadingMovie, &AddLoadingClips},
};

} // namespace

ScreenMovieSpec PatchedLobbySpec()
{
    ScreenMovieSpec patched = kLobbyMovie;
    AddLobbyClips(patched);
    patched.screens.push_back(kPatchedPanel);
    patched.boxes[kPatchedPanel] = kPatchedPanelBox;
    return patched;
}

std::string PatchedLobbyMovie()
{
    return ScreenMovie(PatchedLobbySpec());
}

std::vector<std::pair<std::string, ScreenMovieSpec>> MovieSpecs()
{
    std::vector<std::pair<std::string, ScreenMovieSpec>> specs;
    for (const MovieFile& movie : kMovieFiles) {
        specs.push_back({movie.path, *movie.spec});
        if (movie.extend)
            movie.extend(specs.back().second);
    }
    return specs;
}

void AddMovies(DataFiles& out)
{
    for (const auto& [path, spec] : MovieSpecs())
        out.push_back({path, ScreenMovie(spec)});
    AddMenuBarPictures(out);
    AddEnhancementPictures(out);
    AddGuildPictures(out);
    AddMarriagePictures(out);
    AddEnhancementEffects(out);
    AddSubmenuIcons(out);
    AddRechargePictures(out);
    AddMapPictures(out);
    AddFlexibleMenuFiles(out);
    AddSocialEffectFiles(out);
    AddAccountSetupPictures(out);
    AddChatPictures(out);
    AddHudPictures(out);
    AddStoryPictures(out);
    AddHomeScreenPictures(out);
    AddRankPictures(out);
    AddRankHomePictures(out);
    AddPrizeFiles(out);
    AddLotteryFiles(out);
    AddLotteryCardFiles(out);
    AddPhotoModePictures(out);
    // The mask a modal box dims the screen behind it with, stretched over the whole screen.
    out.push_back({"texture/2d/UImask.png", authoring::PngSolid(8, 8, 0x00000080)});
    // The login screen's splash picture.
    out.push_back({kSplashPicture, SeaStrip(256, 64, 0x3C78E6FFu)});
    // The loading screen draws its picture without the one-pixel border: a magenta edge on the
    // screen shows a wrong source rectangle. Both pictures are near the screen's size, which
    // keeps the filtered edge within a pixel.
    out.push_back({"texture/2d/bg03.tga", authoring::TgaBordered(256, 0x204060, 0xFF00FF)});
    // The loading screen's icon of a mode without one of its own.
    out.push_back({"texture/2d/gamemode/ffamode.tga", authoring::TgaBordered(64, 0x30A0C0, 0xF0F0F0)});
    // The picture behind the loading screen and the match results; it is drawn without its border too.
    out.push_back({"texture/2d/bg.tga", authoring::TgaBordered(256, 0x306048, 0xFF00FF)});
}

} // namespace kit
