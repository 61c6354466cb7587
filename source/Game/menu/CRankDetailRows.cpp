// The rank detail page's rows, its drawing, taps on members and the reward panel.
#include "Game/menu/CRankDetail.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/UIColors.h"
#include "Game/data/ShopRows.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

extern const char* g_strGuildIconAddr;
extern const char* g_strUserIconAddr;

namespace {

constexpr int kSlots = 2;
constexpr int kUnranked = 650;
constexpr int kNoGuild = 994;
// Display ids of the second layout are those of the first plus 1000, so id % 1000 gives the place
// within a layout. There a line's two avatars take 2 * i and 2 * i + 1, and its medal 50 + i.
// Avatar ids stay below the medals for up to 25 lines; the reward and own-row ids lie above both.
constexpr int kAvatarIdsB = 1000;
constexpr int kMedalIds = 50;
constexpr int kRewardIds = 300;
constexpr int kOwnMedalId = 500;
constexpr int kOwnAvatarIds = 501;

vkrn::vkrn_client* RowClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

// The value is passed on as a long long, so the format has to use %lld. The buffer cuts the result
// at 31 characters, which the medal picture's path in DrawMedal also has to fit.
std::string Number(const char* format, long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

void CRankDetail::st_detail_item::st_user_item::SetShown(bool shown)
{
    SetClipVisible(name, shown);
    SetClipVisible(singleName, shown);
    SetClipVisible(avatar, shown);
    SetClipVisible(avatarCallback, shown);
    SetClipVisible(gender, shown);
}

// The root must be set before this runs; without one the clip pointers stay as they were. The
// member slots are cleared first, so a second call rebinds them instead of adding more.
void CRankDetail::st_detail_item::init(BaseMenu* owner)
{
    menu = owner;
    if (!root)
        return;
    bgdi = RoradeVO::Find("bgdi", root);
    SetClipFrame(bgdi, 0);
    rank = RoradeVO::Find("txtrank", root);
    bgline = RoradeVO::Find("bgline", root);
    SetClipFrame(bgline, 0);
    score = RoradeVO::Find("txtnumber01", root);
    callback = RoradeVO::Find("callback", root);
    users.clear();
    for (int n = 1; n <= kSlots; ++n) {
        st_user_item slot;
        slot.avatar = RoradeVO::Find(NumberedName("displaycallback%02d", n).c_str(), root);
        // One clip serves two jobs: taps are tested against avatar, and pictures are drawn through
        // avatarCallback.
        slot.avatarCallback = slot.avatar;
        slot.name = RoradeVO::Find(NumberedName("txtplayername%02d", n).c_str(), root);
        // Text clips 01 and 02 hold the names of a row with two members. Clips 03 and 04 are the
        // single names, so the first slot uses txtplayername03 when a row has one member.
        slot.singleName = RoradeVO::Find(NumberedName("txtplayername%02d", n + 2).c_str(), root);
        slot.gender = RoradeVO::Find(NumberedName("bggender%02d", n).c_str(), root);
        slot.SetShown(false);
        users.push_back(slot);
    }
    root->m_visible = false;
}

// Relies on the menu that init stores, so it does nothing on a line that was not initialised.
void CRankDetail::st_detail_item::initText()
{
    if (!menu)
        return;
    const eng::video::SColor none(0);
    if (rank)
        menu->SetSWFText(rank, "", none, false);
    if (score)
        menu->SetSWFText(score, "", none, false);
    for (st_user_item& slot : users) {
        if (slot.name)
            menu->SetSWFText(slot.name, "", none, false);
        if (slot.singleName)
            menu->SetSWFText(slot.singleName, "", none, false);
    }
}

// Fills one visible line with the list item at index and returns the following index, also when
// the slot has no line.
int CRankDetail::SetItem(int slot, int index, int)
{
    if (slot < 0 || size_t(slot) >= m_curLines.size())
        return index + 1;
    st_detail_item* line = m_curLines[size_t(slot)];
    const bool inRange = m_pCurBook && index >= 0 && index < m_pCurBook->m_itemCount;
    if (inRange) {
        InitItemInfo(line);
        // An item within the count may have no data yet. Its row is then shown with the blank
        // texts left by InitItemInfo, which also keeps the former item's texts from lingering.
        if (const USER_RANK_SCORE_INFO* entry = GetRankData(index))
            SetItemInfo(line, *entry, false);
    }
    SetClipVisible(line->root, inRange);
    return index + 1;
}

void CRankDetail::InitItemInfo(st_detail_item* line)
{
    SetClipText(line->rank, "");
    SetClipText(line->score, "");
    // Rank 0 makes DrawMedal draw nothing, so a reused line does not keep the medal of the item it
    // showed before.
    line->medalRank = 0;
    for (st_detail_item::st_user_item& slot : line->users)
        slot.SetShown(false);
}

void CRankDetail::ClearItem()
{
    for (st_detail_item* line : m_curLines) {
        SetClipVisible(line->root, false);
        for (st_detail_item::st_user_item& slot : line->users)
            slot.portrait = "";
    }
}

// The index counts from 0. The result points into the stored lists, so use it at once: a new
// friends' reply replaces the whole vector it points into.
const USER_RANK_SCORE_INFO* CRankDetail::GetRankData(int index)
{
    if (index < 0)
        return nullptr;
    if (m_bFriendMode) {
        const LEADERBOARD_VIEW* view = GetCurRank();
        CRankMgr* ranks = CRankMgr::s_instance.get();
        if (!view || view->subs.empty() || !ranks)
            return nullptr;
        // The friends' list is looked up under the view's first board, whichever board id the page
        // currently holds.
        const auto it = ranks->GetFriendRank().find(uint32_t(view->subs[0].leaderboard_id));
        if (it == ranks->GetFriendRank().end() || size_t(index) >= it->second.size())
            return nullptr;
        return &it->second[size_t(index)];
    }
    rank_detail_info* detail = CurDetail();
    if (!detail)
        return nullptr;
    // find is used rather than operator[], so asking for a rank that has not arrived does not
    // create an entry for it.
    const auto it = detail->details.find(RankKeyOfRow(index));
    return it == detail->details.end() ? nullptr : &it->second.info;
}

// Used for the own row when the board's entry names no member, so the name and picture come from
// the client's current user. On a guild board they are the guild's name and logo, or text 994 and
// no picture for a player without a guild.
void CRankDetail::FillOwnMember(st_detail_item::st_user_item& slot, eng::video::SColor colour)
{
    slot.SetShown(true);
    SetClipText(slot.name, "");
    vkrn::vkrn_client* client = RowClient();
    vkrn::User* me = client ? client->GetUser(client->GetCurUser().m_userId, false) : nullptr;
    if (m_bGuildBoard) {
        SetClipVisible(slot.gender, false);
        if (me && me->GetGuildId()) {
            SetClipText(slot.singleName, client->GetCurUserGuildName(), colour);
            const char* logo = me->GetGuildlogoFileName();
            slot.portrait = logo && *logo ? logo : g_strGuildIconAddr;
        } else {
            SetClipText(slot.singleName, MenuText(kNoGuild), colour);
            slot.portrait = "";
        }
        return;
    }
    SetClipText(slot.singleName, client ? client->GetCurUserName() : "", colour);
    slot.portrait = me ? me->m_portrait.c_str() : "";
    const uint8_t gender = me ? me->m_gender : 0;
    SetClipVisible(slot.gender, gender == 1 || gender == 2);
    // Frame 1 stands for gender 1 and frame 0 for gender 2; other values hide the clip.
    // SetItemInfo follows the same rule.
    SetClipFrame(slot.gender, gender == 1 ? 1 : 0);
}

// Writes one entry into a line, either a list row or the player's own row. Members beyond the
// line's slots are not shown, and slots beyond the members are hidden. Callers run InitItemInfo
// first.
void CRankDetail::SetItemInfo(st_detail_item* line, const USER_RANK_SCORE_INFO& entry, bool own)
{
    eng::video::SColor colour = FontClr[0];
    const LEADERBOARD_VIEW* view = GetCurRank();
    const int kind = view ? view->number2 : 1;
    vkrn::vkrn_client* client = RowClient();
    const _UserId myId = client ? client->GetCurUser().m_userId : _UserId();
    vkrn::User* me = client ? client->GetUser(myId, false) : nullptr;
    const uint32_t guildId = me ? me->GetGuildId() : 0;
    // Members are keyed by text ids, on guild boards too, so the numeric guild id is turned into
    // decimal text to compare: guild 4521 becomes "4521".
    const _UserId guildKey(Number("%lld", guildId).c_str());
    bool mine = false;
    for (size_t j = 0; j < line->users.size(); ++j) {
        st_detail_item::st_user_item& slot = line->users[j];
        slot.portrait = "";
        if (j >= entry.members.size()) {
            slot.SetShown(false);
            continue;
        }
        const auto& [id, info] = entry.members[j];
        slot.SetShown(true);
        const bool highlighted = (kind == 1 && id == myId) || (kind == 2 && id == guildKey);
        mine = mine || highlighted;
        const eng::video::SColor nameColour = highlighted ? FontClr[4] : FontClr[0];
        // A lone member goes into the single name clip and a pair into the two name clips. The
        // unused clip is blanked because SetShown has just made both visible.
        if (entry.members.size() == 1) {
            SetClipText(slot.singleName, info.m_name.c_str(), nameColour);
            SetClipText(slot.name, "");
        } else {
            SetClipText(slot.name, info.m_name.c_str(), nameColour);
            SetClipText(slot.singleName, "");
        }
        slot.portrait = info.m_portrait.c_str();
        if (slot.portrait.empty())
            slot.portrait = m_bGuildBoard ? g_strGuildIconAddr : g_strUserIconAddr;
        SetClipVisible(slot.gender, info.m_gender == 1 || info.m_gender == 2);
        SetClipFrame(slot.gender, info.m_gender == 1 ? 1 : 0);
    }
    if (mine) {
        colour = FontClr[4];
        // Finding the player in a list row updates the own rank stored for the board. The own row
        // is left out, as its entry comes from that same stored detail.
        if (rank_detail_info* detail = CurDetail(); detail && !own)
            detail->rank = entry.rank;
    }
    if (own) {
        colour = FontClr[4];
        if (entry.members.empty() && !line->users.empty())
            FillOwnMember(line->users[0], colour);
    }
    const bool noGuild = m_bGuildBoard && guildId == 0;
    const char* unranked = noGuild ? "" : MenuText(kUnranked);
    // Ranks 1 to 3 leave the text blank because DrawMedal paints a number picture there. From 4 on
    // the number is written, and a rank of 0 or less gives text 650, or nothing on a guild board
    // when the player has no guild.
    if (entry.rank >= 1 && entry.rank <= 3)
        SetClipText(line->rank, "");
    else if (entry.rank >= 4)
        SetClipText(line->rank, Number("%lld", uint32_t(entry.rank)).c_str(), colour);
    else
        SetClipText(line->rank, unranked, colour);
    line->medalRank = entry.rank;
    // Rank 0 means there is no score to show, so the score clip repeats the unranked text instead
    // of printing a misleading 0.
    SetClipText(line->score, entry.rank != 0 ? Number("%lld", entry.score).c_str() : unranked, colour);
}

void CRankDetail::RefreshMyRank()
{
    if (!m_myRow.root)
        return;
    // Cleared before the lookup, so without stored detail for the board the row is shown empty
    // rather than with the previous board's values.
    InitItemInfo(&m_myRow);
    m_myRow.root->m_visible = true;
    if (rank_detail_info* detail = CurDetail())
        SetItemInfo(&m_myRow, detail->scoreInfo, true);
}

// Both layouts are registered at once, each under its own id range, so changing layout needs no
// new registration. The ids given here must match the ranges displayCallback tests and the
// arithmetic in DrawAvatar and DrawMedal.
void CRankDetail::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int layout = 0; layout < 2; ++layout) {
        std::vector<st_detail_item>& lines = layout == 0 ? m_linesA : m_linesB;
        const int base = layout == 0 ? 0 : kAvatarIdsB;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].users.size() >= 2) {
                AddDisplayCallback(callback, lines[i].users[0].avatarCallback, base + 2 * int(i));
                AddDisplayCallback(callback, lines[i].users[1].avatarCallback, base + 2 * int(i) + 1);
            }
            AddDisplayCallback(callback, lines[i].callback, base + kMedalIds + int(i));
        }
    }
    for (size_t k = 0; k < m_rewardSlots.size(); ++k)
        AddDisplayCallback(callback, m_rewardSlots[k].callback, kRewardIds + int(k));
    AddDisplayCallback(callback, m_myRow.callback, kOwnMedalId);
    if (m_myRow.users.size() >= 2) {
        AddDisplayCallback(callback, m_myRow.users[0].avatarCallback, kOwnAvatarIds);
        AddDisplayCallback(callback, m_myRow.users[1].avatarCallback, kOwnAvatarIds + 1);
    }
}

void CRankDetail::DrawAvatar(int x, int y, int w, int h, int id)
{
    st_detail_item::st_user_item* slot = nullptr;
    bool listRow = true;
    if (id == kOwnAvatarIds || id == kOwnAvatarIds + 1) {
        const size_t j = size_t(id - kOwnAvatarIds);
        if (j >= m_myRow.users.size())
            return;
        slot = &m_myRow.users[j];
        listRow = false;
    } else {
        const int local = id % kAvatarIdsB;
        const size_t lineIndex = size_t(local / 2);
        if (!m_pCurBook || lineIndex >= m_curLines.size())
            return;
        // The first item index can be negative, so it is held at 0. Lines past the last item draw
        // nothing, which keeps an old portrait from appearing below the end of a short list.
        const int item = std::max(0, m_pCurBook->m_firstItemIdx) + int(lineIndex);
        if (item >= m_pCurBook->m_itemCount || size_t(local % 2) >= m_curLines[lineIndex]->users.size())
            return;
        slot = &m_curLines[lineIndex]->users[size_t(local % 2)];
    }
    // The drawn place is kept in movie coordinates, as left, top, right and bottom.
    // OnClickedDetailPage hands it to AddFriend, so it has to follow the row on each draw. A scale
    // of 0 or less counts as 1 to avoid dividing by zero.
    slot->rect[0] = int32_t(ScnXToSwfX(float(x)));
    slot->rect[1] = int32_t(ScnYToSwfY(float(y)));
    slot->rect[2] = slot->rect[0] + int32_t(float(w) / (scaling_X_swf > 0 ? scaling_X_swf : 1.0f));
    slot->rect[3] = slot->rect[1] + int32_t(float(h) / (scaling_Y_swf > 0 ? scaling_Y_swf : 1.0f));
    fplayer::character* mask = listRow ? m_mask : nullptr;
    if (m_bGuildBoard) {
        // Only list rows fall back to the guild icon. In the own row an empty portrait is
        // deliberate: FillOwnMember leaves it so for a player without a guild.
        const char* path = slot->portrait.empty() && listRow ? g_strGuildIconAddr : slot->portrait.c_str();
        DrawImage(path, x, y, w, h, nullptr, mask);
        return;
    }
    ShowIcon(slot->portrait.c_str(), true, g_strUserIconAddr, x, y, w, h, mask, false, nullptr);
    ShowUserTrophyIcon(_UserId(), x, y, w, h, mask, false);
}

eng::core::rect<int> MedalRect(int x, int y, int w, int h, int rank)
{
    if (rank < 1 || rank > 3)
        return eng::core::rect<int>(x, y, x, y);
    // The inset applies to each side: 0 for rank 1, 0.15 for rank 2 and 0.15 + 0.03 = 0.18 for
    // rank 3. A clip 100 wide therefore gives medals 100, 70 and about 64 wide.
    float inset = 0;
    for (int k = 0; k < rank - 1; ++k)
        inset += 0.15f * float(std::pow(0.2, k));
    return eng::core::rect<int>(int(float(x) + float(w) * inset), int(float(y) + float(h) * inset),
                                int(float(x + w) - float(w) * inset), int(float(y + h) - float(h) * inset));
}

void CRankDetail::DrawMedal(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    const st_detail_item* line = nullptr;
    if (id == kOwnMedalId) {
        line = &m_myRow;
    } else {
        const size_t i = size_t(id % kAvatarIdsB - kMedalIds);
        if (i >= m_curLines.size())
            return;
        line = m_curLines[i];
    }
    const int r = line->medalRank;
    if (r < 1 || r > 3)
        return;
    const eng::core::rect<int> dest = MedalRect(x, y, w, h, r);
    const eng::core::position2d<int>& at = dest.UpperLeftCorner;
    // List medals are clipped by the list's mask so that they vanish at its edge while scrolling;
    // the own row lies outside the list and is drawn unmasked.
    DrawImage(Number("ui/icons/number/num%lld.png", r).c_str(), at.X, at.Y, dest.LowerRightCorner.X - at.X,
              dest.LowerRightCorner.Y - at.Y, colour, id == kOwnMedalId ? nullptr : m_mask);
}

// Sorts an id into avatar, medal or reward. The limit of 2000 matters, since id % 1000 alone would
// also accept 2003 as a list avatar. With eight lines the avatars take 0 to 15 and the medals 50
// to 57, clear of the reward ids from 300 and the own row's from 500.
void CRankDetail::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    const int local = id % kAvatarIdsB;
    const int lines = int(m_curLines.size());
    if (id == kOwnAvatarIds || id == kOwnAvatarIds + 1 || (id < 2 * kAvatarIdsB && local >= 0 && local < 2 * lines))
        DrawAvatar(x, y, w, h, id);
    else if (id == kOwnMedalId || (id < 2 * kAvatarIdsB && local >= kMedalIds && local < kMedalIds + lines))
        DrawMedal(x, y, w, h, id, colour);
    else if (id >= kRewardIds && id < kRewardIds + int(m_rewardSlots.size())) {
        st_reward_item& slot = m_rewardSlots[size_t(id - kRewardIds)];
        ModelPool* pool = ModelPool::s_instance.get();
        const std::string& picture = slot.model.m_picture;
        if (picture.rfind("ui/icons/", 0) == 0) {
            // A currency's picture names its own file, not one of the items' pictures.
            DrawImage(picture.c_str(), x, y, w, h, nullptr);
        } else if (pool && pool->GetModel(slot.model.m_render.m_key)) {
            // Put back to zero before each draw, so the reward is shown facing the same way
            // whatever rotation its model held.
            slot.model.m_render.m_rotation = eng::core::vector3d<float>(0, 0, 0);
            eng::core::rect<int> rect(x, y, x + w, y + h);
            slot.model.m_render.Render(rect, nullptr);
        } else {
            DlgChestShop::RenderModel(slot.model, x, y, w, h, colour, slot.callback, 1.0f, 0.5f, nullptr, false, 1.0f,
                                      true);
        }
    }
}

// Finds the member under the cursor by walking the visible lines with the same item arithmetic as
// DrawAvatar; the first hit ends the search. On boards of kind 2 a tap asks for the guild's
// details, on kind 1 it opens the friend box beside the avatar.
void CRankDetail::OnClickedDetailPage(const RoradeVO::Cursor& cursor)
{
    const LEADERBOARD_VIEW* view = GetCurRank();
    if (!view || !m_pCurBook)
        return;
    for (size_t i = 0; i < m_curLines.size(); ++i) {
        const int item = std::max(0, m_pCurBook->m_firstItemIdx) + int(i);
        const USER_RANK_SCORE_INFO* entry = item < m_pCurBook->m_itemCount ? GetRankData(item) : nullptr;
        if (!entry)
            continue;
        st_detail_item* line = m_curLines[i];
        for (size_t j = 0; j < entry->members.size() && j < line->users.size(); ++j) {
            st_detail_item::st_user_item& slot = line->users[j];
            if (!slot.avatar || !IsCursorOnChr(slot.avatar, 0, cursor))
                continue;
            const auto& [id, info] = entry->members[j];
            if (view->number2 == 2) {
                // Turns the text id back into the number from which SetItemInfo builds its guild
                // key.
                if (vkrn::vkrn_client* client = RowClient())
                    client->GetGuildDetail(unsigned(std::strtoul(id.c_str(), nullptr, 10)));
                if (UIWaitMgr* waits = UIWaitMgr::s_instance.get()) {
                    InterruptMgr* interrupts = InterruptMgr::s_instance.get();
                    waits->StartWait(kGuildWait, uint64_t(g_iOverTime), "", nullptr, nullptr,
                                     interrupts ? new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime,
                                                                                       interrupts)
                                                : nullptr,
                                     nullptr, true);
                }
            } else if (view->number2 == 1) {
                if (CGM* cgm = CGM::s_instance.get()) {
                    eng::core::rect<int> rect(slot.rect[0], slot.rect[1], slot.rect[2], slot.rect[3]);
                    cgm->AddFriend(rect, id, info.m_name.c_str(), m_pParentDlg, true, false);
                }
            }
            PlayClickNormalSound(m_pCurBook->m_pTouchArea);
            return;
        }
    }
}

void CRankDetail::UpdateRewardInfo()
{
    CRankMgr* ranks = CRankMgr::s_instance.get();
    // The refresh flag stays set while no rewards have arrived, so a later call tries again. Once
    // there are some it is cleared, and the panel is filled once per request.
    if (!m_bRewardRefresh || !ranks || ranks->GetRewards().empty())
        return;
    m_bRewardRefresh = false;
    // Period 0 is the running one; any other asks for last week's reward, which has no caption,
    // countdown or note.
    const LBReward* reward = ranks->FindReward(int(m_boardId), m_period != 0);
    if (!reward) {
        SetDetailGroupShow(false);
        return;
    }
    SetDetailGroupShow(true);
    const bool weekly = m_boardId == rank_board_week_trophy || m_boardId == rank_board_guild_week_trophy;
    SetClipText(m_rewardCaption, MenuText(weekly ? 2165 : 2196));
    SetClipVisible(m_rewardCaption, m_period == 0);
    SetClipVisible(m_rewardCountdown, m_period == 0);
    SetClipVisible(m_rewardNote, m_period == 0);
    m_rewardEndTime = m_period == 0 ? int32_t(reward->lb_end_time) : 0;
    const std::vector<RewardRule>& rules = reward->rules;
    // Fewer rules than slots are pushed to the right: three rules over five slots give offset 2,
    // so slots 0 and 1 are hidden and slots 2 to 4 show rules 0 to 2. With more than five rules
    // the offset is 0 and the first ones are shown.
    const int offset = std::max(0, kRewardSlots - int(rules.size()));
    CTableCache<Store>* store = DatabaseMgr::GetTable<Store>();
    for (int i = 0; i < int(m_rewardSlots.size()); ++i) {
        st_reward_item& slot = m_rewardSlots[size_t(i)];
        slot.model = ModelInfo();
        const int r = i - offset;
        if (r < 0 || size_t(r) >= rules.size()) {
            SetClipVisible(slot.icon, false);
            continue;
        }
        SetClipVisible(slot.icon, true);
        const RewardRule& rule = rules[size_t(r)];
        if (rule.type == 1) {
            // A rule stores only its last rank, so its first is one past the previous rule's.
            // Values 1, 3 and 10 give 1, 2-3 and 4-10; a range of a single rank uses text 2177
            // instead. This needs the rules in rising order.
            const int from = r == 0 ? 1 : rules[size_t(r) - 1].value + 1;
            const int to = rule.value;
            SetClipText(slot.range, from < to ? (Number("%lld", from) + "-" + Number("%lld", to)).c_str()
                                              : FillText(MenuText(2177), {to}, 511).c_str());
        } else {
            SetClipText(slot.range, FillText(MenuText(1211), {rule.value}, 511).c_str());
        }
        SetClipText(slot.text, "");
        if (rule.rewards.empty())
            continue;
        const Reward& first = rule.rewards.front();
        // Only rewards of type 3 name a Store row; for the others the row is null and the type and
        // quantity have to be enough. Just the rule's first reward is shown.
        const Store* row = first.type == 3 && store ? store->GetEntry(uint32_t(first.id)) : nullptr;
        kqv::string_t<512> text;
        SetModelForRankReward(row, first.type, first.quantity, slot.model, text);
        SetClipText(slot.text, text.c_str());
    }
}

// True means that a new request for the rewards went out, not merely that the time has passed:
// AskRewards refuses while its retry delay runs.
bool CRankDetail::IsRankReachedEndTime()
{
    CRankMgr* ranks = CRankMgr::s_instance.get();
    if (!ranks)
        return false;
    const time_t now = CRankMgr::s_clock();
    for (const LBReward& reward : ranks->GetRewards()) {
        // Last week's reward is skipped because its end lies in the past by nature and would ask
        // for new rewards again and again.
        if (!reward.lb_ids.count(int32_t(m_boardId)) || reward.is_last_week)
            continue;
        if (reward.lb_end_time > 0 && time_t(reward.lb_end_time) <= now)
            return ranks->AskRewards();
    }
    return false;
}
