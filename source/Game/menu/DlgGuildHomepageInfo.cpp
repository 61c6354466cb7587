// The guild home page's information page: name, level, activity, members, logo, trophy and the
// announcement, which scrolls with inertia and which members with the right may edit.
#include "Game/menu/DlgGuildHomepage.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/CRankMgr.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/GuildScreens.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "eng/os/Timer.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/vkrn_client.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {


const char* const kGuildIconFallback = "ui/icons/portrait/guild.png";
// Subtracted from the speed once per update call, whatever the frame time. Since update stops a
// coast slower than 1 pixel per millisecond, a release at 1.5 glides for about 25 updates.
constexpr float kInertiaDecay = 0.02f;
// Compared with the current language to join the two words of the first help title without a
// space.
constexpr int kChineseLanguage = 8;

uint32_t GuildRealTime()
{
    return eng::os::Timer::getRealTime();
}

} // namespace

// The scrolling code reads the time through this pointer, so a replacement must also count in
// milliseconds. Differences are taken in uint32_t, so a counter that wraps past its maximum still
// gives the right elapsed time.
DlgGuildHomepage::_st_guild_info::Clock DlgGuildHomepage::_st_guild_info::s_clock = &GuildRealTime;

// The page owns its edit box; deleting it is harmless when init never ran and the pointer is null.
DlgGuildHomepage::_st_guild_info::~_st_guild_info()
{
    delete editBox;
    apply.release();
}

// Finds the page's clips and measures the layout that scrolling is computed from. A null root
// leaves the clip fields and measurements as they were, but the scroll state, the edit box and the
// apply panel are still set up.
void DlgGuildHomepage::_st_guild_info::init(BaseMenu* m, fplayer::character* r)
{
    menu = m;
    root = r;
    if (root) {
        logoArea = guildui::Under("displaycallback", root);
        nameLabel = guildui::Under("txtname", root);
        namePart1 = guildui::Under("txtname01", root);
        namePart2 = guildui::Under("txtname02", root);
        levelLabel = guildui::Under("txtlv", root);
        levelBadge = guildui::Under("bglv01", root);
        StopClipOnFrame(levelBadge, 0);
        levelText = guildui::Under("text01", root);
        levelBadgeText = guildui::Under("bglv01.text01", root);
        activityLabel = guildui::Under("txtexp", root);
        activityBar = guildui::Under("bglv02", root);
        StopClipOnFrame(activityBar, 0);
        activityText = guildui::Under("bglv02.text", root);
        activityText01 = guildui::Under("bglv02.text01", root);
        memberLabel = guildui::Under("txtmember", root);
        memberCount = guildui::Under("txtmember01", root);
        help1 = guildui::Under("btnhelp01", root);
        help2 = guildui::Under("btnhelp02", root);
        StopClipOnFrame(help1, 0);
        StopClipOnFrame(help2, 0);
        tip = guildui::Under("bgtipgroup", root);
        SetClipVisible(tip, false);
        tipTitle = guildui::Under("bgtipgroup.txttitle", root);
        tipInfo = guildui::Under("bgtipgroup.txtinfo", root);
        tipOk = guildui::Under("bgtipgroup.btnok", root);
        StopClipOnFrame(tipOk, 0);
        tipOkText = guildui::Under("bgtipgroup.btnok.textbtn", root);
        donation1 = guildui::Under("txtdonation01", root);
        input1Btn = guildui::Under("bginput01.btn", root);
        input1Text = guildui::Under("bginput01.text", root);
        donation2 = guildui::Under("txtdonation02", root);
        input2Btn = guildui::Under("bginput02.btn", root);
        input2Text = guildui::Under("bginput02.text", root);
        btn1 = guildui::Under("btn01", root);
        btn1Anim = guildui::Under("btn01.anim", root);
        // The last frame stands for a disabled button: the press and release handlers leave a
        // button alone while it rests there.
        StopClipOnFrame(btn1Anim, guildui::LastFrame(btn1Anim));
        btn1Text = guildui::Under("btn01.txt", root);
        trophyArea = guildui::Under("biaotilan.callback", root);
        noticeTitle = guildui::Under("txtnoticetitle", root);
        notice = guildui::Under("txtnoticecontent", root);
        btn3 = guildui::Under("btn03", root);
        btn3Anim = guildui::Under("btn03.anim", root);
        StopClipOnFrame(btn3Anim, 0);
        btn3Text = guildui::Under("btn03.txt", root);
        dragArea = guildui::Under("btn", root);
        scrollGroup = guildui::Under("bgScrollbargroup", root);
        thumb = guildui::Under("bgScrollbargroup.bgScrollbar", root);
        thumbBtn = guildui::Under("bgScrollbargroup.btnbar", root);
        // The track is measured here, before setScrollBar stretches the thumb's pieces. The thumb
        // and text formulas both use these stored values, so the two conversions stay each other's
        // inverse.
        trackTop = GetClipMember(thumb, "_y");
        trackHeight = GetClipMember(scrollGroup, "_height");
        SetClipVisible(scrollGroup, false);
        textTop = GetClipMember(notice, "_y");
        boxHeight = GetClipMember(notice, "_height");
        // Until setScrollBar measures real text, the text counts as exactly as tall as its box,
        // and setAnnounceDragPos then refuses to move it.
        textHeight = boxHeight;
    }
    announceText.clear();
    lastTime = 0;
    inertia = false;
    speed = 0;
    // A repeated init replaces the edit box, so the earlier one has to go first or it would leak.
    delete editBox;
    editBox = new CCustomEditSwfBox(false, false, true);
    editBox->SetMaxLen(256);
    editBox->SetSwfCharacters(notice, root);
    apply.panel = guildui::Under("bginputgroup", root);
    apply.init(m);
}

// Sets the fixed labels and neutral placeholder values. SetGuildInfoPageInfo overwrites the
// placeholders once a guild's data is there, so running this later would blank the page.
void DlgGuildHomepage::_st_guild_info::initText()
{
    guildui::Put(menu, nameLabel, MenuText(911));
    guildui::Put(menu, namePart1, "");
    guildui::Put(menu, namePart2, "");
    guildui::Put(menu, levelLabel, MenuText(912));
    guildui::Put(menu, levelText, "0");
    guildui::Put(menu, levelBadgeText, "0");
    guildui::Put(menu, activityLabel, MenuText(913));
    guildui::Put(menu, activityText, "0");
    guildui::Put(menu, activityText01, "0");
    guildui::Put(menu, memberLabel, MenuText(914));
    guildui::Put(menu, memberCount, "1");
    guildui::Put(menu, donation1, MenuText(143));
    guildui::Put(menu, input1Text, "");
    guildui::Put(menu, donation2, MenuText(144));
    guildui::Put(menu, input2Text, "");
    guildui::Put(menu, btn1Text, MenuText(917));
    guildui::Put(menu, noticeTitle, MenuText(267));
    guildui::Put(menu, notice, "");
    guildui::Put(menu, btn3Text, MenuText(921));
    apply.initText();
}

// Splits a name at the first 0x12 byte after its first byte. The second part starts with that
// byte, and the byte just before it goes to neither part: for A, B, x, 0x12, C the parts are "AB"
// and 0x12 followed by C. Without the byte the whole name is the first part. The first part is
// stripped of markup and cut to 127 bytes; the second is left for the caller to sanitize.
void DlgGuildHomepage::SplitGuildName(const std::string& name, std::string& part1, std::string& part2)
{
    // The search starts at index 1, so p - 1 below cannot drop under zero. A 0x12 at index 1 gives
    // an empty first part.
    const size_t p = name.size() > 1 ? name.find('\x12', 1) : std::string::npos;
    if (p == std::string::npos) {
        part1 = name;
        part2.clear();
    } else {
        part1 = name.substr(0, p - 1);
        part2 = name.substr(p);
    }
    part1 = StripMarkupBytes(part1);
    if (part1.size() > 127)
        part1.resize(127);
}

// Fills the page from a guild record, where values[0] is used as the level, values[1] as the
// activity and texts[0] as the announcement. It also stores the level, name and logo that the
// skill list, the logo drawing and the user lookup read later.
void DlgGuildHomepage::SetGuildInfoPageInfo(const GUILD& g)
{
    _st_guild_info& info = m_info;
    // An id of 0 means there is no guild to show: both action buttons are disabled and the texts
    // already on the page stay.
    if (g.id == 0) {
        StopClipOnFrame(info.btn3Anim, guildui::LastFrame(info.btn3Anim));
        fplayer::character* logoBtn = get_Btn(0);
        StopClipOnFrame(logoBtn, guildui::LastFrame(logoBtn));
        return;
    }
    m_guildLevel = g.values[0];
    m_logoName = g.logo.c_str();
    m_guildName = g.name.c_str();
    std::string part1, part2;
    SplitGuildName(g.name, part1, part2);
    guildui::Put(m_pMenu, info.namePart1, part1.c_str());
    guildui::Put(m_pMenu, info.namePart2, SanitizePlayerText(part2).c_str());
    const std::string level = std::to_string(g.values[0]);
    guildui::Put(m_pMenu, info.levelText, level.c_str());
    guildui::Put(m_pMenu, info.levelBadgeText, level.c_str());
    const std::string activity = std::to_string(g.values[1]);
    guildui::Put(m_pMenu, info.activityText, activity.c_str());
    guildui::Put(m_pMenu, info.activityText01, activity.c_str());
    guildui::Put(m_pMenu, info.memberCount,
        (std::to_string(g.member_count) + "/" + std::to_string(g.member_limit)).c_str());
    // The order matters from here: the text must be in the clip before setScrollBar reads its
    // height, and the positions are reset so a new announcement starts at its first line.
    const std::string announcement = SanitizePlayerText(g.texts[0]);
    guildui::Put(m_pMenu, info.notice, announcement.c_str());
    info.curAnnouncement = announcement;
    info.initAnnounceTextPos();
    info.setScrollBar();
    const uint32_t rights = guildui::CurRights();
    int btn3Frame = 0;
    // On the player's own guild the button edits the announcement and needs that right. On another
    // guild it applies for membership, so it is disabled for a player who already belongs to one.
    if (m_bState)
        btn3Frame = (rights & guildui::kRightAnnounce) ? 0 : guildui::LastFrame(info.btn3Anim);
    else
        btn3Frame = guildui::InGuild() ? guildui::LastFrame(info.btn3Anim) : 0;
    StopClipOnFrame(info.btn3Anim, btn3Frame);
    info.myGuild = m_bState;
    info.guildId = g.id;
    guildui::Put(m_pMenu, info.btn3Text, MenuText(m_bState ? 921 : 904));
    fplayer::character* logoBtn = get_Btn(0);
    // Changing the logo needs both the own guild and the logo right; a right held in the own guild
    // must not enable the button on another guild's page.
    StopClipOnFrame(logoBtn, m_bState && (rights & guildui::kRightLogo) ? 0 : guildui::LastFrame(logoBtn));
    ShowGuildUpgradeActivityFrame(g);
    // Emptied first so that the previous guild's trophy does not stay on screen when there is no
    // rank manager to ask.
    info.trophy.reset();
    if (CRankMgr* ranks = CRankMgr::s_instance.get()) {
        int unused = 0;
        ranks->GetGuildTrophyIcon(g, info.trophy, unused, false);
    }
}

// Shows the activity as a share of what the game's table asks for at the guild's level, using the
// bar clip's frames as the scale. With 101 frames, 500 required and an activity of 250 the bar
// stops on frame 50. A level without an entry leaves it on frame 0.
void DlgGuildHomepage::ShowGuildUpgradeActivityFrame(const GUILD& g)
{
    fplayer::character* bar = m_info.activityBar;
    if (g.id == 0 || !bar)
        return;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    int frame = 0;
    if (game) {
        auto it = game->m_guildUpgradeActivity.find(g.values[0]);
        const int required = it == game->m_guildUpgradeActivity.end() ? 0 : it->second;
        const int activity = g.values[1];
        // The lower limit on required also guards the division. The product is taken in 64 bits
        // because a large activity times the frame count could overflow an int.
        if (required >= 1 && activity <= required)
            frame = int(int64_t(activity) * (bar->get_frame_count() - 1) / required);
    }
    StopClipOnFrame(bar, frame);
}

// Takes in a changed announcement for the own guild; pages of other guilds ignore it. A null text
// is treated as empty.
void DlgGuildHomepage::RefreshGuildAnnouncement(const char* text)
{
    if (!m_bState)
        return;
    const std::string clean = SanitizePlayerText(text ? text : "");
    guildui::Put(m_pMenu, m_info.notice, clean.c_str());
    m_info.curAnnouncement = clean;
    // Drops an edit still in progress and clears the changed flag, so the next click on the button
    // starts from the announcement stored above.
    m_info.initEdit();
}

// Answers from the loaded member list by user id. For a null user or one not in the list the
// outputs are left untouched, so the caller must give them a sensible value beforehand.
void DlgGuildHomepage::GetGuildNameAndLogoForUser(const vkrn::User* user, kqv::string_t<256>& name,
                                                  kqv::string_t<256>& logo)
{
    if (!user)
        return;
    for (const vkrn::User& member : m_members)
        if (member.m_userId == user->m_userId) {
            name = m_guildName;
            logo = m_logoName;
            return;
        }
}

// ---- the announcement's scrolling ----

void DlgGuildHomepage::_st_guild_info::initAnnounceTextPos()
{
    // The text and both thumb clips go back together; each position is derived from the other
    // while scrolling, so resetting one alone would put them out of step.
    SetClipMember(notice, "_y", textTop);
    SetClipMember(thumb, "_y", trackTop);
    SetClipMember(thumbBtn, "_y", trackTop);
}

// Measures the announcement and sizes the thumb to the visible share of it. Text that fits its box
// hides the bar, and the drag code then refuses to move it.
void DlgGuildHomepage::_st_guild_info::setScrollBar()
{
    if (!notice || !scrollGroup || !thumb)
        return;
    textHeight = GetClipMember(notice, "textHeight");
    if (textHeight <= boxHeight) {
        SetClipVisible(scrollGroup, false);
        return;
    }
    SetClipMember(thumb, "_y", 0);
    SetClipMember(thumbBtn, "_y", 0);
    // With a track of 200, a box of 100 and a text of 400 the thumb is 50 high, before the limits
    // below. The minimum keeps it large enough to touch for very long texts.
    thumbHeight = trackHeight * boxHeight / textHeight;
    if (thumbHeight < kThumbMin)
        thumbHeight = kThumbMin;
    const float groupHeight = GetClipMember(scrollGroup, "_height");
    if (thumbHeight > groupHeight)
        thumbHeight = groupHeight;
    fplayer::character* bg03 = guildui::Under("bg03", scrollGroup);
    fplayer::character* bg02 = guildui::Under("bg02", scrollGroup);
    if (bg03 && bg02) {
        // The thumb is stretched by its middle piece: bg03 is moved so its lower edge lands on the
        // thumb height, and bg02 grows by the same distance. With bg03 at 40, 10 high, and a thumb
        // of 80, delta is 30. A repeat with the same thumb height gives 0, so nothing accumulates.
        const float delta = thumbHeight - (GetClipMember(bg03, "_y") + GetClipMember(bg03, "_height"));
        float h02 = GetClipMember(bg02, "_height") + delta;
        SetClipMember(bg02, "_height", h02 < 1 ? 1 : h02);
        SetClipMember(bg03, "_y", GetClipMember(bg03, "_y") + delta);
    }
    SetClipMember(thumbBtn, "_height", thumbHeight);
    SetClipVisible(scrollGroup, true);
}

// Moves the text by the distance since the last cursor position, for finger drags and for the
// coasting that update feeds in. A step that would reach or pass an end is refused whole, not
// shortened. With a top of 20, a box of 100 and a text of 300 the text stays between -180 and 20,
// so a step of 10 from 15 is dropped.
void DlgGuildHomepage::_st_guild_info::setAnnounceDragPos(const RoradeVO::Cursor& cursor)
{
    const float dy = cursor.y - lastY;
    // Stored before the range check, so after a refused step the next one is measured from here
    // and the text does not jump by the distance collected beyond the end.
    lastX = cursor.x;
    lastY = cursor.y;
    const uint32_t now = s_clock();
    const float y = GetClipMember(notice, "_y");
    if ((dy > 0 && y + dy >= textTop) || (dy < 0 && y + dy <= textTop + boxHeight - textHeight) ||
        textHeight <= boxHeight) {
        lastTime = now;
        return;
    }
    // While coasting, update owns the speed; working it out again here would undo its decay. In a
    // finger drag, 12 pixels in 4 milliseconds give a speed of 3.
    if (!inertia) {
        // A drag within the same millisecond counts as one.
        const uint32_t elapsed = now - lastTime;
        speed = dy / float(elapsed < 1 ? 1 : elapsed);
    }
    lastTime = now;
    SetClipMember(notice, "_y", y + dy);
}

// Makes the thumb follow the text after a text drag. With a track of 200 from 0, a text of 400,
// its top at 20 and now at -80, the thumb goes to 50. Positions off the track are ignored.
void DlgGuildHomepage::_st_guild_info::updateScrollBar()
{
    if (syncThumb && scrollGroup && scrollGroup->m_visible && thumb && notice && textHeight > 0) {
        const float position = trackTop + trackHeight * (textTop - GetClipMember(notice, "_y")) / textHeight;
        if (position >= trackTop && position <= trackTop + trackHeight - thumbHeight) {
            SetClipMember(thumb, "_y", position);
            SetClipMember(thumbBtn, "_y", position);
        }
    }
    // A drag raises the flag again with each step, and during a coast it has to stay up until the
    // text has come to rest.
    if (!inertia)
        syncThumb = false;
}

// Takes over a finished edit: the cleaned text goes to the edit box and the clip, and the button
// changes its caption. Returns true just when the edited clip was the announcement, which lets
// onClicked tell a committing click from a sending one. Does nothing until the box reports its
// end.
bool DlgGuildHomepage::_st_guild_info::commit()
{
    if (!editBox || !editBox->IsEditEnded())
        return false;
    // Cleared at once so that the poll in update does not commit the same edit a second time.
    editBox->ClearEditEnded();
    editBox->SetActiveAutoRelocate(false);
    editedText = guildui::DropMarkupControls(editBox->GetValue());
    const bool announcement = editTarget == notice;
    if (announcement) {
        announceText = editedText;
        setScrollBar();
    }
    editBox->SetValue(editedText.c_str());
    guildui::Put(menu, editTarget, editedText.c_str());
    changed = true;
    guildui::Put(menu, btn3Text, MenuText(496));
    return announcement;
}

// Abandons an edit without keeping its text. An active box is first marked as ended, then that
// mark is cleared here, so commit never gets to see it.
void DlgGuildHomepage::_st_guild_info::initEdit()
{
    if (!editBox)
        return;
    if (editBox->IsActive())
        editBox->SetEditEnded();
    if (editBox->IsEditEnded()) {
        editBox->ClearEditEnded();
        editBox->SetActiveAutoRelocate(false);
        editedText.clear();
    }
    changed = false;
    guildui::Put(menu, btn3Text, MenuText(921));
}

void DlgGuildHomepage::_st_guild_info::update(int ms)
{
    // Polls for an edit that ended without a click on the page, such as one finished from the
    // keyboard.
    if (editBox && editBox->IsActive())
        commit();
    if (inertia) {
        // Truncation makes speeds between -1 and 1 count as zero, so a slow release ends here
        // without gliding.
        if (std::fabs(std::trunc(speed)) < 1) {
            speed = 0;
            inertia = false;
        } else {
            const float before = speed;
            speed += speed > 0 ? -kInertiaDecay : kInertiaDecay;
            if ((before > 0) != (speed > 0) || speed == 0) {
                speed = 0;
                inertia = false;
            } else {
                // Coasting is played as a continued drag: the release point moves on by speed
                // times frame time, and the drag code applies the same end checks as for a finger.
                releaseCursor.y += float(ms) * speed;
                setAnnounceDragPos(releaseCursor);
            }
        }
    }
    updateScrollBar();
    if (apply.visible())
        apply.update(ms);
}

// ---- touches ----

void DlgGuildHomepage::_st_guild_info::onPressed(const fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    // While the apply panel is open it gets the touches, and the page beneath must not react.
    if (apply.visible()) {
        apply.onPressed(ch);
        return;
    }
    if (!ch)
        return;
    if (ch == btn1 && !guildui::OnLastFrame(btn1Anim))
        SetClipFrame(btn1Anim, 1);
    if (ch == btn3 && !guildui::OnLastFrame(btn3Anim))
        SetClipFrame(btn3Anim, 1);
    if (ch == help1 || ch == help2 || ch == tipOk)
        SetClipFrame(const_cast<fplayer::character*>(ch), 1);
    // A touch stops a running coast. The start point must be taken here, or the first drag step
    // would be measured from where the previous drag ended.
    if (ch == dragArea) {
        lastX = pressX = cursor.x;
        lastY = pressY = cursor.y;
        lastTime = s_clock();
        speed = 0;
        inertia = false;
    }
    if (ch == thumbBtn)
        thumbCursor = cursor;
}

void DlgGuildHomepage::_st_guild_info::onReleased(const fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    if (apply.visible()) {
        apply.onReleased(ch);
        return;
    }
    if (!ch)
        return;
    if (ch == btn1 && !guildui::OnLastFrame(btn1Anim))
        SetClipFrame(btn1Anim, 0);
    if (ch == btn3 && !guildui::OnLastFrame(btn3Anim))
        SetClipFrame(btn3Anim, 0);
    if (ch == help1 || ch == help2 || ch == tipOk)
        SetClipFrame(const_cast<fplayer::character*>(ch), 0);
    // Starts the coast with the speed left by the last drag step; update slows it down and ends
    // it.
    if (ch == dragArea) {
        releaseCursor = cursor;
        inertia = true;
        lastTime = s_clock();
    }
}

void DlgGuildHomepage::_st_guild_info::onDragged(const fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == dragArea) {
        // Lets updateScrollBar move the thumb. The thumb branch below clears the flag, or the
        // thumb under the finger would be set again from the text.
        syncThumb = true;
        setAnnounceDragPos(cursor);
        return;
    }
    if (!ch || ch != thumbBtn)
        return;
    syncThumb = false;
    const float dy = cursor.y - thumbCursor.y;
    thumbCursor = cursor;
    const float y = GetClipMember(thumb, "_y") + dy;
    if (y < trackTop || y > trackTop + trackHeight - thumbHeight || trackHeight <= 0)
        return;
    SetClipMember(thumb, "_y", y);
    SetClipMember(thumbBtn, "_y", y);
    if (!notice)
        return;
    // The inverse of the formula in updateScrollBar: a thumb at 50 on a track of 200 from 0, with
    // a text of 400 and its top at 20, puts the text at -80.
    const float textY = textTop - textHeight * (y - trackTop) / trackHeight;
    if (textY >= textTop + boxHeight - textHeight && textY <= textTop)
        SetClipMember(notice, "_y", textY);
}

void DlgGuildHomepage::_st_guild_info::onClicked(const fplayer::character* ch, const RoradeVO::Cursor&)
{
    if (apply.visible()) {
        apply.onClicked(ch);
        return;
    }
    // A click anywhere ends an announcement edit. An edit in one of the two input fields goes on
    // when the click is on that field's own button.
    const bool commitsEdit = (editTarget && editTarget == notice) ||
                             (editTarget == input1Text && editTarget && ch != input1Btn) ||
                             (editTarget == input2Text && editTarget && ch != input2Btn);
    bool committedAnnouncement = false;
    // The end mark comes first because commit refuses a box without it. This runs before the null
    // check below, so a click on no clip also closes the edit.
    if (commitsEdit && editBox && editBox->IsActive()) {
        editBox->SetEditEnded();
        committedAnnouncement = commit();
        editTarget = nullptr;
    }
    if (!ch)
        return;
    if (ch == help1) {
        const char* format = CStringManager::m_nLanguage == kChineseLanguage ? "%s%s" : "%s %s";
        char title[256];
        std::snprintf(title, sizeof title, format, MenuText(919), MenuText(912));
        guildui::Put(menu, tipTitle, title);
        guildui::Put(menu, tipInfo, MenuText(1124));
        guildui::Put(menu, tipOkText, MenuText(105));
        SetClipVisible(tip, true);
    } else if (ch == help2) {
        guildui::Put(menu, tipTitle, MenuText(1122));
        guildui::Put(menu, tipInfo, MenuText(_app_sale_channel == "android_tencent" ? 1547 : 1123));
        guildui::Put(menu, tipOkText, MenuText(105));
        SetClipVisible(tip, true);
    } else if (ch == tipOk) {
        SetClipVisible(tip, false);
    } else if (ch == btn3 && !guildui::OnLastFrame(btn3Anim)) {
        // For the own guild the button works in steps: one click opens the edit, a click during
        // the edit commits it, and the next sends it. An edit already committed by update is sent
        // by the next click.
        if (myGuild) {
            // The rights are read again because the button's frame dates from when the page was
            // last filled.
            if (!(guildui::CurRights() & guildui::kRightAnnounce)) {
                guildui::PlainMsg(MenuText(979));
            } else if (committedAnnouncement) {
                // The edit is taken in by this click; the next one sends it.
            } else if (changed) {
                if (vkrn::vkrn_client* client = guildui::Client())
                    client->ModifyGuildStr(0, guildui::DropMarkupControls(editedText).c_str());
                guildui::StartGuildWait(-1);
            } else {
                // Editing starts from the stored announcement, not from the clip. The scroll bar
                // is hidden meanwhile; commit measures the text again and shows it if needed.
                editTarget = notice;
                if (editBox && !editBox->IsActive()) {
                    editedText = curAnnouncement;
                    guildui::Put(menu, notice, "");
                    editBox->SetValue(editedText.c_str());
                    editBox->SetActiveAutoRelocate(true);
                    SetClipVisible(scrollGroup, false);
                }
            }
        } else if (guildui::InGuild()) {
            guildui::PlainMsg(MenuText(965));
        } else {
            apply.show(true, guildId);
        }
    }
}
