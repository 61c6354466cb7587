/*
 * Drives one waiting room seat: the clips its state shows, the user's texts and marks, a fading
 * chat bubble, an item icon and a 3D fish that can be turned by dragging. The two fill methods
 * mark the seat occupied and run UpdateSeatState, which wipes the user, fish and item, so the new
 * ids are stored after it. From then on Update reads the session's user behind m_userId and
 * refreshes level, VIP mark, item box, names, bubble and stars. Drawing goes through
 * displayCallback, which works from m_fishGuid and m_chosenItem. Init must come first, since it
 * finds the text and bubble clips.
 */
#include "Game/menu/PlayerSeat.h"
#include "Game/menu/DlgGuildHomepage.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/ItemRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DisplayCallbackUserIcon.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgSelectSpecialItem.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/WaitingRoomNames.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <string>

namespace {

// A team member's rating.
constexpr unsigned kRatingAttr = 1000;
// The platform user's level, VIP grade and chosen special item.
constexpr unsigned kSeatLevelAttr = 31;
constexpr unsigned kSeatVipAttr = 32;
constexpr unsigned kSeatItemAttr = 65;
constexpr int kSeatClickSound = 8;
constexpr int kGuildInvitePage = 2;
constexpr int kTextRating = 2146;
constexpr int kSeatStars = 9;
// The bubble stays whole this long, then fades out over the next span; a long frame fades it by
// no more than the step.
constexpr int kBubbleFullMs = 5000;
constexpr int kBubbleFadeMs = 3000;
constexpr int kBubbleMaxStep = 600;
constexpr float kBubbleLineFactor = 1.35f;
// A seat's fish: its draw scale, the point the camera looks at, and how far a drag turns it
// (radians per point of cursor travel).
constexpr float kSeatFishScale = 5.0f;
constexpr float kSeatFishTargetY = 0.5f;
constexpr float kSeatFishTurnPerPoint = -0.0005f * 57.2957763671875f;

// Unit length unless the squared length is exactly 1 already.
eng::core::quaternion SeatUnitRotation(eng::core::quaternion q)
{
    return q.dotProduct(q) == 1.0f ? q : q.normalize();
}

// A user's game attribute as a signed 32-bit number; absent: the given value.
int SeatUserAttr(const vkrn::User& user, unsigned key, int absent)
{
    const auto it = user.m_attrs.find(key);
    // The low 32 bits are read as signed, so a stored 0xFFFFFFFF comes back as -1, the same value
    // Update passes as absent for the VIP grade.
    return it == user.m_attrs.end() ? absent : int(int32_t(ObjAttrValueToU64(it->second)));
}

CGameSession* SeatSession()
{
    return CGameSession::s_instance.get();
}

// The clips a seat state shows and hides; every other listed clip keeps what it had.
struct SeatStateClips {
    // An initializer_list only points at its elements. These stay valid because kSeatStates is a
    // namespace-scope constant initialised in place; a list filled from a local brace list would
    // dangle.
    std::initializer_list<const char*> shown;
    std::initializer_list<const char*> hidden;
};

// Indexed directly by m_seatState, so the rows must keep the order of the SeatState enum: hidden,
// invite, empty, free, occupied. A new state needs its row at the same position and a wider range
// check in UpdateSeatState.
const SeatStateClips kSeatStates[] = {
    {{}, {"bggameing", "bgwaitok", "bgstargroup"}},
    {{"bgwait", "displaycallback", "btnfish"},
     {"btnchange_b", "info", "btnIcon", "displaycallback_head", "info.bgcaptain", "btnaddfriend", "bgfishshadow"}},
    {{"btnchange_b", "displaycallback", "btnfish"},
     {"bgwait", "info", "btnIcon", "displaycallback_head", "info.bgcaptain", "btnaddfriend", "bgfishshadow"}},
    {{"btnchange_b", "btnaddfriend", "bgfishshadow"},
     {"bgwait", "info", "btnIcon", "displaycallback_head", "info.bgcaptain", "displaycallback", "btnfish"}},
    {{"info", "btnIcon", "displaycallback_head", "info.bgcaptain", "displaycallback", "btnfish"},
     {"btnaddfriend", "bgfishshadow", "bgwait", "btnchange_b"}},
};

} // namespace

PlayerSeat::PlayerSeat(BaseMenu* menu, const char* clipName, DlgBase* waitingRoom)
    : DlgBase(menu, clipName, waitingRoom)
{
}

bool PlayerSeat::Init()
{
    DlgBase::Init();
    m_pName = FindUnder("txtwaitname");
    m_pFamily = FindUnder("txtfamilyname");
    m_pLevel = FindUnder("txtwaitlv");
    m_pBubble = FindUnder("bgpopwaitchat");
    // The bubble's parts are looked up under m_pBubble, so it has to be found before them.
    m_pBubbleText = FindUnder("txtpopwaitchat", m_pBubble);
    m_pBubbleTop = FindUnder("chatpanel.chat_top", m_pBubble);
    m_pBubbleMid = FindUnder("chatpanel.chat_mid", m_pBubble);
    // The text's resting place is read once, before any message moves the clip. SetChatPopPos
    // measures from these values each time, so they must not be read again after a bubble has been
    // shown.
    m_bubbleTextX = GetClipMember(m_pBubbleText, "_x");
    m_bubbleTextY = GetClipMember(m_pBubbleText, "_y");
    SetText(m_pBubbleText, "");
    SetClipVisible(m_pBubble, false);
    ShowChild("btnchange", false);
    SetClipFrame(Child("bgfishshadow"), 0);
    _InitText();
    return true;
}

// Runs from Init and again on each Show call, so name, family and level are blank after Show.
// Whoever fills the seat has to write the names after that call.
void PlayerSeat::_InitText()
{
    SetText(m_pName, "");
    SetText(m_pFamily, "");
    SetText(m_pLevel, "");
    SetText(FindUnder("btnchange_b.text"), MenuText(529));
    SetText(FindUnder("btnban.text"), MenuText(1225));
    SetText(FindUnder("btnaddfriend.text"), MenuText(374));
    SetText(FindUnder("bgitem.bgequip"), MenuText(1556));
}

void PlayerSeat::Show(bool show)
{
    _InitText();
    SetClipVisible(m_pDlgChr, show);
    if (!show) {
        // The id is set directly, not through SetUserId, so the rating bar is left alone here; the
        // head icon therefore has to be told separately. m_seatState keeps its value too.
        m_userId = _UserId();
        if (m_headIcon)
            m_headIcon->SetUserId(m_userId);
        m_fishGuid = 0;
    }
}

bool PlayerSeat::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return DlgBase::onClicked(path, ch, controller, cursor);
    CGameSession* session = SeatSession();
    // Tested ahead of the observer check below, so the player card opens for observers as well.
    if (ch == FindUnder("btnIcon")) {
        if (CGM* cgm = CGM::s_instance.get())
            cgm->AddFriend(m_itemIconRect, m_userId, session ? session->GetUserNameByUid(m_userId) : "", m_pParentDlg,
                           true, false);
        return true;
    }
    // From here on the buttons act for the player, so an observer's click goes to the base dialog
    // instead.
    if (g_bObserverMode || (session && session->m_client.GetCurUser().IsObserver()))
        return DlgBase::onClicked(path, ch, controller, cursor);
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    if (ch == FindUnder("btnaddfriend")) {
        // Moving to a free place is possible only when the parent really is a DlgWaiting and the
        // game is not set for matching. The click returns true even when these tests stop the
        // move.
        if (auto* room = dynamic_cast<DlgWaiting*>(m_pParentDlg); room && game && !game->IsForMatching())
            room->SwitchSeatForCustom(this);
        return true;
    }
    if (ch == FindUnder("btnban")) {
        if (session)
            session->m_client.KickoutTeamMember(m_userId);
        return true;
    }
    if (ch == FindUnder("bgitem.btn")) {
        // Only the seat of the current user opens the picker; a click on another player's item box
        // does nothing. The empty test keeps a seat without a user from matching an empty current
        // id.
        if (session && !m_userId.empty() && m_userId == session->m_client.GetCurUser().m_userId)
            if (DlgSelectSpecialItem* picker = DlgWaiting::Picker())
                picker->Show(true);
        return true;
    }
    if (ch == FindUnder("btnchange_b")) {
        OpenInvite();
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

// A guild contest invites from the guild's home page, anything else from the friend list's
// invitation tab.
void PlayerSeat::OpenInvite()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    CGM* cgm = CGM::s_instance.get();
    if (game && game->IsInContest() && game->IsFamilyContest()) {
        if (auto* guild = cgm ? dynamic_cast<DlgGuildHomepage*>(cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE)) : nullptr) {
            guild->SetLastDlg(m_pParentDlg);
            guild->Show(true);
            guild->ShowGuildItem(kGuildInvitePage);
        }
        // Returns even if the guild page could not be found, so a guild contest never falls back
        // to the friend list.
        return;
    }
    if (auto* friends = cgm ? dynamic_cast<DlgFriendList*>(cgm->GetDlg(CGM::DLG_FRIEND_LIST)) : nullptr) {
        friends->SetLastDlg(m_pParentDlg);
        friends->SetTargetTabType(2);
        friends->Show(true);
    }
}

void PlayerSeat::Update(int dt)
{
    DlgBase::Update(dt);
    CGameSession* session = SeatSession();
    // The user is looked up only for an occupied seat. Without one, Update stops right after the
    // base call, so the bubble's timer stands still as well.
    const vkrn::User* user =
        session && m_seatState == SEAT_OCCUPIED ? session->m_client.GetUser(m_userId, true) : nullptr;
    if (!user)
        return;
    const int level = SeatUserAttr(*user, kSeatLevelAttr, 0);
    SetClipVisible(m_pLevel, level >= 1);
    if (level >= 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", level);
        SetText(m_pLevel, text);
    }
    fplayer::character* vip = FindUnder("info.bgvip");
    const int vipGrade = SeatUserAttr(*user, kSeatVipAttr, -1);
    // A clip with two or more frames stays visible and shows frame 0 for a grade and frame 1 for
    // none. A clip with fewer frames has no picture for "none" and is hidden instead. Grade 0
    // counts as a grade, since only -1 means absent.
    if (vip && vip->get_frame_count() >= 2) {
        SetClipVisible(vip, true);
        SetClipFrame(vip, vipGrade == -1 ? 1 : 0);
    } else {
        SetClipVisible(vip, vipGrade != -1);
    }
    // Must be stored before UpdateItemBox, which decides from it whether the box shows;
    // displayCallback later draws the icon of the same id.
    m_chosenItem = uint32_t(SeatUserAttr(*user, kSeatItemAttr, 0));
    UpdateItemBox(*user);
    FillPlayerAndFamilyName(m_userId);
    UpdateDisplayChatPop(dt);
    ShowStar();
}

void PlayerSeat::ShowStar()
{
    WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get();
    const Player* fish = view ? view->GetViewFish(m_fishGuid) : nullptr;
    if (!fish)
        return;
    uint32_t race = fish->m_race;
    // The view's fish may carry no race yet; then the unit with the same guid in the object
    // manager supplies it. If that is missing too, the stars are left as they are.
    if (race == 0) {
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        const auto* unit = objects ? dynamic_cast<const Player*>(objects->GetUnit(m_fishGuid)) : nullptr;
        if (!unit)
            return;
        race = unit->m_race;
    }
    ShowChild("bgstargroup", true);
    CharacterRace row;
    auto* races = DatabaseMgr::GetTable<CharacterRace>(true, false, false);
    int halves = races && races->GetEntry(int(race), &row) ? int(row.gradeHalves) : 0;
    // Each star uses up two halves. With 5 halves, stars 1 and 2 see 5 and 3 and take frame 1,
    // star 3 sees 1 and takes frame 0, and the rest see -1 or less and are hidden. A race without
    // a table row counts as 0 and hides all stars. The subtraction sits in the loop header so that
    // a missing star clip still uses up its share.
    for (int i = 1; i <= kSeatStars; ++i, halves -= 2) {
        fplayer::character* star = FindUnder(NumberedName("bgstargroup.bgstar%02d", i).c_str());
        if (!star)
            continue;
        SetClipVisible(star, halves >= 1);
        if (halves >= 1)
            SetClipFrame(star, halves >= 2 ? 1 : 0);
    }
}

// The text has to be set before the position, because SetChatPopPos measures the height of the
// text now in the clip.
void PlayerSeat::ShowMessage(const char* text, const _UserId& user)
{
    SetChatPopText(text, user);
    SetChatPopPos();
}

void PlayerSeat::SetChatPopText(const char* text, const _UserId& user)
{
    SetText(m_pBubbleText, text ? text : "");
    SetClipMember(m_pBubbleMid, "_height", GetClipMember(m_pBubbleText, "textHeight") * kBubbleLineFactor);
    // The previous bubble may have been partly faded, and hiding does not restore the alpha, so
    // each new message starts opaque and with a fresh timer.
    SetClipMember(m_pBubble, "_alpha", 100);
    SetClipVisible(m_pBubble, true);
    // Remembers who spoke, so that UpdateDisplayChatPop can drop the bubble once the seat belongs
    // to somebody else.
    m_bubbleUser = user;
    m_bubbleShown = true;
    m_bubbleTimer = 0;
}

// The bubble grows upward from the text's place with its text's height.
void PlayerSeat::SetChatPopPos()
{
    if (!m_pBubbleText)
        return;
    const float height = GetClipMember(m_pBubbleText, "textHeight") * kBubbleLineFactor;
    // Measured from the resting place, not from the current _y, so repeated messages do not climb.
    // With a resting y of 100 and a text height of 20, height is 27 and top is 73; a top piece 10
    // high then goes to 63.
    const float top = m_bubbleTextY - height;
    SetClipMember(m_pBubbleText, "_x", m_bubbleTextX);
    SetClipMember(m_pBubbleText, "_y", top);
    SetClipMember(m_pBubbleMid, "_y", top);
    SetClipMember(m_pBubbleTop, "_y", top - GetClipMember(m_pBubbleTop, "_height"));
}

void PlayerSeat::HideBubble()
{
    SetClipVisible(m_pBubble, false);
    m_bubbleTimer = 0;
    m_bubbleShown = false;
}

void PlayerSeat::UpdateDisplayChatPop(int dt)
{
    // The seat has changed hands since the message, so the old user's bubble is hidden. Taking
    // over the new id makes this happen once per change; the timer needs no reset here, as the
    // next message sets it to 0.
    if (!(m_bubbleUser == m_userId)) {
        m_bubbleUser = m_userId;
        SetClipVisible(m_pBubble, false);
        m_bubbleShown = false;
        return;
    }
    if (!m_bubbleShown)
        return;
    // The update that carries the timer past the limit returns here as well, so fading begins with
    // the next one at the earliest.
    if (m_bubbleTimer < kBubbleFullMs) {
        m_bubbleTimer += dt;
        return;
    }
    // From a timer of 5000, a frame of 1000 ms counts as 600: fading is 600 of 3000 and the alpha
    // becomes 80.
    m_bubbleTimer += std::min(dt, kBubbleMaxStep);
    const int fading = m_bubbleTimer - kBubbleFullMs;
    if (fading < kBubbleFadeMs) {
        SetClipMember(m_pBubble, "_alpha", (1.0f - float(fading) / float(kBubbleFadeMs)) * 100.0f);
        return;
    }
    SetClipVisible(m_pBubble, false);
    m_bubbleTimer = 0;
    m_bubbleShown = false;
}

// Uses the session without a null check: Update calls this only with a user it has just got from
// that session. Keep that precondition for any new caller.
void PlayerSeat::UpdateItemBox(const vkrn::User& user)
{
    CGameSession* session = SeatSession();
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const vkrn::User& me = session->m_client.GetCurUser();
    // The current user's own box shows even when empty, so that an item can be picked; another
    // player's box shows only once an item is chosen. Observers and modes without special items
    // get no box.
    const bool shown = game && game->m_mapSpecialItemEnabled[game->GetGameModeID()] && !me.IsObserver() &&
                       (user.m_userId == me.m_userId || m_chosenItem != 0);
    for (const char* name : {"bgitem", "bgitem.bglight", "bgitem.displaycallback", "bgitem.btn"})
        ShowChild(name, shown);
    // Another player's box needs a chosen item to show, so this label can appear only on the
    // current user's own seat.
    ShowChild("bgitem.bgequip", shown && m_chosenItem == 0);
}

void PlayerSeat::ShowChild(const char* name, bool show)
{
    SetClipVisible(FindUnder(name), show);
}

// Picks the bar for the seat's row but takes the other one if the first choice has no txt1 clip.
// Until this has run, m_pRatingBar and m_pRatingText are null and no rating can appear. The bar
// that was not picked is hidden for good, as later calls touch only the chosen one.
void PlayerSeat::setZYPos(bool top)
{
    fplayer::character* first = FindUnder("zhanlitiao01");
    fplayer::character* second = FindUnder("zhanlitiao02");
    m_pRatingBar = top ? first : second;
    m_pRatingText = FindUnder("txt1", m_pRatingBar);
    if (!m_pRatingText) {
        m_pRatingBar = top ? second : first;
        m_pRatingText = FindUnder("txt1", m_pRatingBar);
    }
    SetClipVisible(m_pRatingBar == first ? second : first, false);
}

// Starts from a clean seat: user, fish and chosen item are dropped for every state, the occupied
// one included. Callers must therefore set m_seatState before this call and the user and fish
// after it.
void PlayerSeat::UpdateSeatState()
{
    ShowChild("bgmyself", false);
    m_fishGuid = 0;
    SetUserId(_UserId());
    m_chosenItem = 0;
    // Keeps the table index below in range; an unknown state is treated as hidden.
    if (m_seatState < SEAT_HIDDEN || m_seatState > SEAT_OCCUPIED)
        m_seatState = SEAT_HIDDEN;
    SetClipVisible(m_pDlgChr, m_seatState != SEAT_HIDDEN);
    const SeatStateClips& clips = kSeatStates[m_seatState];
    for (const char* name : clips.shown)
        ShowChild(name, true);
    for (const char* name : clips.hidden)
        ShowChild(name, false);
    // The ready and playing marks and the kick button are not in the occupied row of the table, so
    // they keep what they had; the fill methods and the waiting room set them afterwards.
    if (m_seatState == SEAT_OCCUPIED) {
        SetClipVisible(m_pName, true);
        return;
    }
    if (m_seatState != SEAT_HIDDEN)
        SetText(m_pName, "");
    // A seat that has just lost its player may still show his marks, stars, item box and kick
    // button, so the three unoccupied visible states clear them.
    if (m_seatState >= SEAT_INVITE && m_seatState <= SEAT_FREE)
        for (const char* name : {"btnban", "bgitem", "bgitem.bglight", "bgitem.displaycallback", "bgitem.btn",
                                 "bggameing", "bgwaitok", "bgstargroup"})
            ShowChild(name, false);
}

void PlayerSeat::ShowPlayerState(int mark)
{
    ShowChild("bggameing", mark == 1);
    ShowChild("bgwaitok", mark == 2);
}

void PlayerSeat::ShowEnemy(bool enemy)
{
    m_enemy = enemy;
    ShowChild("bgred02", enemy);
    ShowChild("bgblue02", !enemy);
}

// The order matters: Show blanks the texts, UpdateSeatState clears the ids, and only then are the
// user's id and fish stored. Swapping them would lose the new user.
void PlayerSeat::FillWithRoomUserInfo(const GameRoomUser& user, bool enemy)
{
    Show(true);
    m_seatState = SEAT_OCCUPIED;
    UpdateSeatState();
    SetUserId(user.m_userId);
    m_fishGuid = user.m_guid;
    // Only a ready user changes the marks; for one who is not ready they stay as they were, and
    // ShowPlayerState can set them.
    if (user.m_ready) {
        ShowChild("bggameing", false);
        ShowChild("bgwaitok", true);
    }
    ShowEnemy(enemy);
    for (const char* name : {"btnchange_b", "btnaddfriend", "bgfishshadow"})
        ShowChild(name, false);
    ShowChild("displaycallback", true);
    ShowChild("btnfish", true);
    FillPlayerAndFamilyName(user.m_userId);
    // The occupied state has just shown the captain mark, so it is taken back here. ShowLeader has
    // to be called after this method to have an effect.
    ShowChild("info.bgcaptain", false);
    ShowHeadTrophySign(user, m_pMenu, FindUnder("bgheadframe"));
}

void PlayerSeat::FillPlayerAndFamilyName(const _UserId& id)
{
    std::string name, family;
    GetUserNameAndFamilyName(id, name, family);
    // An empty name leaves the text alone, so a name already on the seat survives when a later
    // Update gets none. The family name is always written, since an empty one clears the text.
    if (!name.empty())
        SetText(m_pName, name.c_str());
    SetText(m_pFamily, family.c_str());
}

void PlayerSeat::SetUserId(const _UserId& id)
{
    // The id is kept even if no rating can be found for it, and the head icon follows at once so
    // that both name the same user.
    m_userId = id;
    if (m_headIcon)
        m_headIcon->SetUserId(id);
    if (id.empty()) {
        SetClipVisible(m_pRatingBar, false);
        SetClipVisible(m_pRatingText, false);
        return;
    }
    DataFromServer* model = DataFromServer::s_instance.get();
    if (!model)
        return;
    // The first member with this id ends the search. If no shown team has him, the rating bar
    // keeps its state, which is hidden after UpdateSeatState has passed an empty id.
    for (const TeamInfo& team : model->m_teamsToShow)
        for (const TeamMemberInfo& member : team.m_members)
            if (member.m_userId == id) {
                const auto rating = member.m_attrs.find(kRatingAttr);
                // A member without the attribute still gets the bar, with a rating of 0.
                ShowPlayerELO(rating == member.m_attrs.end() ? 0 : int(int32_t(ObjAttrValueToU64(rating->second))),
                              true);
                return;
            }
}

void PlayerSeat::ShowPlayerELO(int value, bool show)
{
    SetClipVisible(m_pRatingBar, show);
    SetClipVisible(m_pRatingText, show);
    if (!show)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "%s%d", MenuText(kTextRating), value);
    SetText(m_pRatingText, text);
}

void PlayerSeat::FillWithTeamUserInfo(const TeamMemberInfo& member, bool enemy)
{
    Show(true);
    m_seatState = SEAT_OCCUPIED;
    UpdateSeatState();
    SetUserId(member.m_userId);
    CGameSession* session = CGameSession::s_instance.get();
    // The current user's fish comes from the session's own character guid; others are known only
    // through the fish attribute of the team data. Without that attribute the guid is 0 and
    // SeatFishModel returns null, so no fish is drawn.
    if (session && member.m_userId == session->m_client.GetCurUser().m_userId) {
        m_fishGuid = session->m_characterGuid;
    } else {
        const auto fish = member.m_attrs.find(DataFromServer::kFishAttr);
        m_fishGuid = fish == member.m_attrs.end() ? 0 : ObjAttrValueToU64(fish->second);
    }
    FillPlayerAndFamilyName(member.m_userId);
    ShowEnemy(enemy);
    // Statuses 0 and 1 set both marks explicitly; any other status leaves them unchanged.
    if (member.m_status == 0) {
        ShowChild("bggameing", false);
        ShowChild("bgwaitok", false);
    } else if (member.m_status == 1) {
        ShowChild("bggameing", false);
        ShowChild("bgwaitok", true);
    }
}

void PlayerSeat::PlayClickSfx(fplayer::character* ch, int, const RoradeVO::Cursor*)
{
    if (!ch)
        return;
    for (const char* name : {"btnchange_b", "btnban", "bgitem.btn", "btnaddfriend", "btnIcon"})
        if (ch == FindUnder(name)) {
            SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kSeatClickSound), nullptr, 0);
            return;
        }
}

void PlayerSeat::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // These ids come back as the id argument of displayCallback, so the numbers here and the tests
    // there must change together.
    const std::pair<int, const char*> targets[] = {{0, "displaycallback"}, {1, "bgitem.displaycallback"}};
    for (const auto& [id, name] : targets) {
        fplayer::character* clip = FindUnder(name);
        if (!clip)
            continue;
        AddDisplayCallback(callback, clip, id);
    }
    // The head portrait is drawn by the waiting room.
    if (fplayer::character* head = FindUnder("displaycallback_head"); head && !m_headIcon) {
        // Created once, since the !m_headIcon test stops a repeated call from making a second one.
        // It starts with the present user; SetUserId and Show pass later changes on. The callback
        // is registered with the icon itself, so the portrait does not pass through this seat's
        // displayCallback.
        m_headIcon = new DisplayCallbackUserIcon(m_pMenu, m_pParentDlg, head, m_userId);
        m_displayCallbacks.push_back(m_headIcon);
        RoradeVO::RegisterDisplayCallback(head, callback, m_headIcon);
    }
}

void PlayerSeat::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (m_seatState != SEAT_OCCUPIED)
        return;
    const eng::core::rect<int> rect(x, y, x + w, y + h);
    if (id == 0) {
        // RenderViewModel takes its rectangle from this field, so it has to be set before the
        // call.
        m_fishViewport = rect;
        RenderViewModel();
        return;
    }
    if (id != 1 || m_chosenItem == 0)
        return;
    CTableCache<ItemDisplayInfo>* table = DatabaseMgr::GetTable<ItemDisplayInfo>(true, false, false);
    const ItemDisplayInfo* row = table ? table->GetEntry(int(m_chosenItem)) : nullptr;
    if (!row)
        return;
    DlgSelectSpecialItem::DrawItemIcon(row->icon, rect, false, nullptr, colour);
    // Stored only after an icon was drawn; onClicked hands this rectangle to AddFriend when the
    // head icon is clicked.
    m_itemIconRect = rect;
}

Model* PlayerSeat::SeatFishModel() const
{
    WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get();
    return view && m_fishGuid != 0 ? view->GetViewModel(m_fishGuid) : nullptr;
}

void PlayerSeat::RenderViewModel()
{
    Model* model = SeatFishModel();
    if (!model)
        return;
    model->SetScale(eng::core::vector3d<float>(kSeatFishScale, kSeatFishScale, kSeatFishScale));
    eng::core::vector3d<float> eye(BaseMenu::cam_X, 0.0f, BaseMenu::cam_Z);
    // Only the direction comes from cam_X and cam_Z, while the distance is always
    // UI_CAMERA_DISTANCE: 3 and 4 become 0.6 and 0.8 before the multiplication.
    eye.normalize();
    BaseMenu::Render3dModelIn2d(model, m_fishViewport, eye * BaseMenu::UI_CAMERA_DISTANCE,
                                eng::core::vector3d<float>(0.0f, kSeatFishTargetY, 0.0f));
}

bool PlayerSeat::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    Model* model = ch && ch == FindUnder("btnfish") ? SeatFishModel() : nullptr;
    if (!model)
        return DlgBase::onPressed(path, ch, controller, cursor);
    // Rotation and cursor are saved together, as onDragged works out each turn from this pair and
    // not from the previous drag step.
    m_savedRotation = model->GetRotation();
    m_pressCursor = cursor;
    return true;
}

// Only the fish's touch area turns anything; a drag elsewhere is the seat's and goes no further.
bool PlayerSeat::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    Model* model = ch && ch == FindUnder("btnfish") ? SeatFishModel() : nullptr;
    if (!model)
        return false;
    // The whole travel since the press, so moving the cursor back to where it was pressed brings
    // the fish back to its saved rotation.
    const float angle = (cursor.x - m_pressCursor.x) * kSeatFishTurnPerPoint;
    // A quaternion for a turn about the y axis holds the sine and cosine of half the angle. A
    // travel of 20 points gives about -0.573 radians, so y is about -0.283 and w about 0.959.
    const eng::core::quaternion turn =
        SeatUnitRotation(eng::core::quaternion(0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2)));
    // Built from the saved rotation, not the model's current one; otherwise every drag event would
    // add the full travel again.
    model->SetRotation(SeatUnitRotation(turn * m_savedRotation));
    return true;
}
