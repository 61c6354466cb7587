// The home screen's clips that it binds only to keep them out of sight: groups it always hides,
// word pictures it steps to the frame of one language (the kit's buttons carry their words as
// captions), the top bar's shared figures (the home screen shows its head group's instead) and the
// more menu's scaled backdrop. Each exists, clear and out of sight, on its parent's corner, so that
// the screen binds what a real movie gives it and nothing more shows or takes a tap. A clip whose
// parent the kit does not draw, or whose name another clip of the screen has, stays missing.
#include "KitHomeScreen.h"

#include <algorithm>
#include <string>

namespace kit {

namespace {

const std::string kKeptRoot = "moduleaquarium";

const char* const kKeptClips[] = {
    // Always hidden: groups, buttons and panels of features the screen keeps folded away.
    "bg_enter", "bg_main.bgtaskgroup", "bghallbar.bgplayerinfor.bgkey",
    "bghallgroup", "bghelpgroup", "bglottogroup", "bglvupgroup", "bgmailgroup",
    "bgmailgroup.animmail.bgmail.btnmail.bgnews", "bgmoregroup", "bgnewgroup", "bgplaygroup",
    "bgreefgem.bgtipgroup", "bgreefgem.bgtipgroup.bgtip.text", "bgtaskgroup", "bgtopupgroup", "bgxiaomigroup",
    "bgxiaomigroup.btnxiaomi",
    "btnbackground", "btnfood", "btnshopchest", "btntopupgroup",
    // Word pictures of one language.
    "bgfunctiongroup.btnpull.txture", "bghallbar.txture", "bgmenu.bgfreereefgem.bgfreegroup",
    "bgshopshop.btnshop.bgshoptet", "bgtask.bgtask", "btnfriend.bgfriend", "btnlvup.bglvup", "btnmail.bgemail",
    "btnmmhall.bghall", "btnmmhelp.bghelp", "btnmmlotto.bglotto", "btnmmtopup.bgadd", "btnnew.bgnew",
    "btnpull.bgmore", "btnword.bggame",
    // The top bar's shared figures.
    "bghallbar.animranklist",
    "bghallbar.bgexp2", "bghallbar.bgfish", "bghallbar.bggold", "bghallbar.bggold.textgold", "bghallbar.bgkey",
    "bghallbar.bgkey.textkey", "bghallbar.bgnumber.txtslash", "bghallbar.bgpearl",
    "bghallbar.bgreefgem", "bghallbar.bgreefgem.textreefgem", "bghallbar.bgvip.bgnewmsgbox", "bghallbar.bgvip.bgnewmsgbox.txtnews", "bghallbar.bgvip.bgvipstate", "bghallbar.bgvip.btnvip", "bghallbar.bgvip.mask",
    "bghallbar.btncap", "bghallbar.btngold", "bghallbar.btnkey", "bghallbar.btnreefgem", "bghallbar.txtday",
    "bghallbar.txthall", "bghallbar.txthall01",
    // The more menu's backdrop, cover and pop-up button.
    "bgmenu.background", "bgmenu.btn", "bgmenu.displaycallback_bg", "bgmenugroup.btnpopup"};

std::string ParentOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// A text field the screen writes (a word picture, "txture", is a picture).
bool IsText(const std::string& path)
{
    const std::string leaf = path.substr(path.rfind('.') + 1);
    return leaf != "txture" && (leaf.rfind("text", 0) == 0 || leaf.rfind("txt", 0) == 0);
}

bool Has(const ScreenMovieSpec& lobby, const std::string& path)
{
    return std::find(lobby.screens.begin(), lobby.screens.end(), path) != lobby.screens.end();
}

// Whether another clip of the screen has this name: the screen finds some clips by name alone, and
// a second one would be found in the drawn one's place.
bool NameTaken(const ScreenMovieSpec& lobby, const std::string& path)
{
    const std::string leaf = path.substr(path.rfind('.'));
    const std::string prefix = kKeptRoot + ".";
    for (const std::string& p : lobby.screens)
        if (p.compare(0, prefix.size(), prefix) == 0 && p.size() >= leaf.size() &&
            p.compare(p.size() - leaf.size(), leaf.size(), leaf) == 0)
            return true;
    return false;
}

// A clear point at its parent's corner, out of sight from the start; only below a clip the kit
// draws, and only where no other clip of the screen has its name.
void AddKept(ScreenMovieSpec& lobby, const std::string& path)
{
    const std::string parent = ParentOf(path);
    if (Has(lobby, path) || (parent != kKeptRoot && !Has(lobby, parent)) || NameTaken(lobby, path))
        return;
    const auto above = lobby.boxes.find(parent);
    const ScreenBox corner = above == lobby.boxes.end()
                                 ? ScreenBox{0, 0, 1, 1}
                                 : ScreenBox{above->second.x0, above->second.y0, above->second.x0 + 1, above->second.y0 + 1};
    // A text the screen writes is wide enough for one line of it, so that it never breaks a word.
    // A picture's spot is placed by its corner, where its screen draws the picture.
    if (IsText(path))
        AddClearText(lobby, path, {corner.x0, corner.y0, corner.x0 + 200, corner.y0 + 30});
    else if (path.find(".displaycallback") != std::string::npos)
        AddSpot(lobby, path, corner);
    else
        AddClearClip(lobby, path, corner);
    lobby.hiddenAtStart.insert(path);
}

} // namespace

void AddHomeKeptClips(ScreenMovieSpec& lobby)
{
    for (const char* clip : kKeptClips)
        AddKept(lobby, kKeptRoot + "." + clip);
}

} // namespace kit
