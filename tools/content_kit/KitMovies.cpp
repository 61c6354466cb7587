// The five menu movies: one table of clips per movie. A screen that binds more clips adds
// them to its movie's table ("screen.child" nests).
#include "KitFiles.h"
#include "ScreenMovie.h"

#include "authoring/PngWriter.h"
#include "authoring/TgaWriter.h"

#include <cstdint>
#include <string>

namespace kit {

namespace {

// The lobby side: one clip per screen slot, the clips hidden at start and the step indicator.
const ScreenMovieSpec kLobbyMovie = {
    "LGM",
    {"Dlglogin",         "bghallgroup",       "moudlelocalaquarium", "modulelanguage",   "moduleoption",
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
     "chatpanel",        "animStep",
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
     "moduleTipBox.txtTipBox", "moduleTipBox.tip"},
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
     {"moduleTipBox.txtTipBox", {300, 300, 660, 340}}},
    // The login buttons dim (their third frame) while the terms are not accepted.
    {"Dlglogin.bgbox02.btnlanding01", "Dlglogin.bgbox02.btnlanding02", "Dlglogin.bgbox02.btnlanding05",
     "Dlglogin.bgbox02.bg02.btnlanding03", "Dlglogin.bgbox02.bg02.btnlanding04"},
    // The login-mode panel's information line (the reward of a first login).
    {"Dlglogin.bgbox02.txtinfo", "moduleTipBox.txtTipBox"}};

// The match side: the HUD, the match screens and the results.
const ScreenMovieSpec kMatchMovie = {
    "IGM",
    {"bgmodetarget",       "dlgHud",          "modelrank",          "HUD_PAIMING",
     "moduleoption",       "modulegameover",  "modulesettlement",   "modulebosssettle",
     "dlgpodium",          "moudlepause",     "modulesettlement01", "buttonSwitch",
     "directpad",          "modetarget",      "modelchatbubble",    "moduleCountdown",
     "modelchatbubbleicegroup", "moudelobserveresult", "modechoose", "moduleFamilysettlement",
     "moduleSinglesettle", "reconnectscreen", "moduleplayerover",   "moduleteamover",
     "moduleteamrank",     "HUD_SHOP",        "modulemyhead",       "modulelanguage",
     "reefgemlogo",        "moduleapstart",   "moduleapover",       "waitgame",
     "loadreefgem",        "moduleavatar",    "moduleList",         "moduleinfo",
     "bggamedialogbox",    "modefriend",      "moduleaquarium",     "moduleAPteamrank",
     "modeltip",           "modellvupinfo",   "btnblackcover",      "group_performence.dlgwatch",
     "group_performence.dlgreport", "chatinput", "moduleingamesetting", "modelPrivateChat",
     "modellvup",          "modelteach"},
    {},
    {},
    {},
    960,
    640,
    {},
    // The results wait for the end of the match.
    {"HUD_PAIMING", "modulesettlement", "dlgpodium", "modulesettlement01", "moudelobserveresult",
     "moduleFamilysettlement"}};

// The overlay shared by both sides.
const ScreenMovieSpec kOverlayMovie = {
    "CGM",
    {"DlgChatIcon",   "DlgChatText",  "DlgChatControl", "DlgFriendList",  "DlgMsgBox",      "dlgvip",
     "btncover",      "dlgPlayerLink", "DlgTeach",      "animachievement", "dlgtip",        "modellvup",
     "moudelinvite",  "modeltuition", "modenewteach",   "modeGuild",      "bgGuildgroup",   "bgmyguildgroup",
     "modesendflower", "dlghorn",     "moduleconsume",  "bgshouchong",    "bgchongzhi",     "bggonggao",
     "bgbigreward",   "bggetitem",    "modelist",       "focuszu",        "bgvip",
     "focuszu.focus01", "focuszu.focus02", "focuszu.focus03", "focuszu.focus04",
     "bganimegroup.bgtip", "bganimegroup.bgghost", "bganimegroup.bgRedEggGroup",
     "bganimegroup.bgBlueEggGroup",
     // The message box: its panel, text and the confirm and close buttons of its offer and notice.
     "DlgMsgBox.background", "DlgMsgBox.textMsg", "DlgMsgBox.btnYes", "DlgMsgBox.btnYes.textbtn", "DlgMsgBox.btnok",
     "DlgMsgBox.btnok.textbtn",
     // The top tip's banner line.
     "dlgtip.txttip"},
    {{"DlgMsgBox", {180, 160, 780, 480}},
     {"dlgtip", {180, 20, 780, 100}},
     {"dlgtip.txttip", {200, 50, 760, 90}},
     {"DlgMsgBox.background", {200, 180, 760, 460}},
     {"DlgMsgBox.textMsg", {220, 220, 740, 300}},
     {"DlgMsgBox.btnYes", {260, 360, 440, 430}},
     {"DlgMsgBox.btnYes.textbtn", {270, 375, 430, 415}},
     {"DlgMsgBox.btnok", {520, 360, 700, 430}},
     {"DlgMsgBox.btnok.textbtn", {530, 375, 690, 415}}},
    {"DlgMsgBox.btnYes", "DlgMsgBox.btnok"},
    {"DlgMsgBox.textMsg", "DlgMsgBox.btnYes.textbtn", "DlgMsgBox.btnok.textbtn", "dlgtip.txttip"},
    960,
    640,
    // The top tip's banner: its stop in the middle is the tip's, its last frame ends it.
    {{"dlgtip", 20}}};

// The world introduction shown before the first server selection.
const ScreenMovieSpec kWorldMovie = {"WGM", {"modelteach"}, {}};

// The loading screen.
const ScreenMovieSpec kLoadingMovie = {"loading", {"DlgLoading", "moudlelocalaquarium"}, {}};

struct MovieFile {
    const char* path;
    const ScreenMovieSpec* spec;
};

const MovieFile kMovieFiles[] = {
    {"ui/LGM.swf", &kLobbyMovie},   {"ui/IGM.swf", &kMatchMovie},       {"ui/CGM.swf", &kOverlayMovie},
    {"ui/WGM.swf", &kWorldMovie},   {"ui/loading.swf", &kLoadingMovie},
};

} // namespace

void AddMovies(DataFiles& out)
{
    for (const MovieFile& movie : kMovieFiles)
        out.push_back({movie.path, ScreenMovie(*movie.spec)});
    // The login screen's splash picture.
    out.push_back({"ui/copy_texture/splash_en.png", authoring::PngSolid(64, 32, 0x205080FF)});
    // The loading screen draws its picture without the one-pixel border: a magenta edge on the
    // screen shows a wrong source rectangle.
    out.push_back({"texture/2d/bg03.tga", authoring::TgaBordered(32, 0x204060, 0xFF00FF)});
    // The picture behind the loading screen and the match results. Both draw it without its
    // border; a picture near the screen's size keeps the filtered edge within a pixel.
    out.push_back({"texture/2d/bg.tga", authoring::TgaBordered(256, 0x306048, 0xFF00FF)});
}

} // namespace kit
