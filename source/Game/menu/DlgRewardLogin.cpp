// The rewards centre's daily login tab: five day slots, today's claim button.
#include "Game/menu/DlgReward.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Game.h"
#include "Game/game/LocalReminders.h"
#include "Game/game/MoneyChecks.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/ModelOperation.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TaskRules.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/core/rect.h"
#include "eng/core/vector3d.h"
#include "fplayer/src/fplayer/character.h"

namespace {

// The camera an item day's preview turns under.
const eng::core::vector3d<float> kLoginModelEye(-3, 3, 3);
// These ids go to MenuText. The day text is filled with the day number and the revive text with
// the number of revives.
constexpr int kLoginDayText = 263;
constexpr int kLoginClaimText = 264;
constexpr int kLoginTakenText = 1320;
constexpr int kLoginReviveText = 1445;
constexpr int kLoginClaimSound = 68;
constexpr unsigned kLoginLoginNewcomerTask = 754;
// Doubles as state: ShowTodayLoginSlot puts the claim button on this frame once the reward is
// taken, and the click handler reads the frame back to refuse another claim.
constexpr int kLoginTakenFrame = 2;
constexpr const char* kLoginIconDir = "ui/icons/item/";

// The values of a login day.
enum { DAY_KIND, DAY_CURRENCY, DAY_AMOUNT, DAY_FOURTH, DAY_REVIVES };

} // namespace

// Puts a slot into its neutral look, with no light, claim button or received mark. It works on
// clips that InitDailyReward has found, and the marks for the current day are added later by
// ShowTodayLoginSlot.
void DlgReward::_st_login_reward::InitReward(DlgReward& centre, int dayNumber)
{
    StopClipOnFrame(light, 0);
    SetClipVisible(light, false);
    StopClipOnFrame(selected, 0);
    for (fplayer::character* c : {selected01, number, shadow})
        SetClipVisible(c, false);
    centre.SetText(day, FillText(MenuText(kLoginDayText), {dayNumber}, 128).c_str());
    SetClipVisible(receive, false);
    SetClipVisible(button, false);
    StopClipOnFrame(button, 0);
}

// Finds each slot's clips afresh, so it can run again after the clip has been reloaded. Clip names
// count from 1 and the array from 0: "modeitems01" fills m_loginSlots[0].
void DlgReward::InitDailyReward()
{
    for (int n = 1; n <= kLoginSlots; ++n) {
        _st_login_reward& slot = m_loginSlots[n - 1];
        // Must come before the assignment below, which overwrites the model pointer and would
        // leave the old model with no owner.
        slot.DropModel();
        slot = _st_login_reward();
        slot.root = FindUnder(NumberedName("modeitems%02d", n).c_str());
        // The slot has just been reset, so a missing root leaves all its clip pointers null rather
        // than pointing at clips from an earlier set-up.
        if (!slot.root)
            continue;
        slot.draw = FindUnder("displaycallback", slot.root);
        slot.light = FindUnder("animelight", slot.root);
        slot.day = FindUnder("txtday", slot.root);
        slot.selected = FindUnder("bgselected", slot.root);
        slot.selected01 = FindUnder("bgselected01", slot.root);
        slot.number = FindUnder("txtnumber", slot.root);
        slot.number02 = FindUnder("txtnumber02", slot.root);
        slot.shadow = FindUnder("bgshadow", slot.root);
        // Hidden once here and not kept in the slot, unlike the clips that later code switches on
        // and off.
        SetClipVisible(FindUnder("bgget", slot.root), false);
        slot.receive = FindUnder("bgReceive", slot.root);
        slot.button = FindUnder("btnget", slot.root);
        SetClipVisible(FindUnder("bgnoselected", slot.root), false);
    }
}

// Stores the new state before repainting, since ShowTodayLoginSlot reads the day index and the
// taken flag from the members. Only today's slot is repainted here; the icons, amounts and
// previews of the five days are rebuilt by ShowCurrentDailyLoginReward.
void DlgReward::SetCurrentDailyLoginReward(const std::vector<LoginRewardDay>& days, int today,
                                           const std::vector<Store>& items, bool taken)
{
    m_loginDays = days;
    m_loginToday = today;
    m_loginItems = items;
    m_bLoginRewardTaken = taken;
    RefreshLocalNotification();
    ShowTodayLoginSlot();
    ShowBtnReceiveStatus();
}

// Today's slot: its light, its claim button and the received mark. A today outside the slots
// marks nothing.
void DlgReward::ShowTodayLoginSlot()
{
    // The index may be -1 before data comes, or 5 and above when there are more days than slots;
    // both would read outside the array.
    if (m_loginToday < 0 || m_loginToday >= kLoginSlots)
        return;
    _st_login_reward& slot = m_loginSlots[m_loginToday];
    SetClipVisible(slot.light, !m_bLoginRewardTaken);
    SetClipVisible(slot.button, !m_bLoginRewardTaken);
    // The frame is set even though the button is hidden when taken, because onClickedDailyReward
    // decides by the frame.
    StopClipOnFrame(slot.button, m_bLoginRewardTaken ? kLoginTakenFrame : 0);
    if (slot.button)
        SetText(FindUnder("text", slot.button), MenuText(m_bLoginRewardTaken ? kLoginTakenText : kLoginClaimText));
    SetClipVisible(slot.receive, m_bLoginRewardTaken);
}

// Rebuilds the slots from the stored days, choosing icon, text and preview by the kind of each
// day. Each item day gets a new model, so the old one is dropped first. Today's marks are applied
// last, after the loop has set the general look.
void DlgReward::ShowCurrentDailyLoginReward()
{
    // Counts the item days met so far and so picks the entry of m_loginItems. With day kinds 1, 2,
    // 1 the days at 0 and 2 take items 0 and 1.
    size_t itemDays = 0;
    for (int d = 0; d < int(m_loginDays.size()) && d < kLoginSlots; ++d) {
        _st_login_reward& slot = m_loginSlots[d];
        const uint32_t* v = m_loginDays[size_t(d)].values;
        // Past days use frame 0, today frame 2 and later days frame 1. With today at 2, the five
        // slots get 0, 0, 2, 1, 1.
        StopClipOnFrame(slot.selected, d == m_loginToday ? 2 : (d > m_loginToday ? 1 : 0));
        if (d < m_loginToday)
            SetClipVisible(slot.receive, true);
        std::string text;
        slot.DropModel();
        switch (v[DAY_KIND]) {
        case 0:
            if (v[DAY_REVIVES] != 0) {
                slot.icon = std::string(kLoginIconDir) + "revive.png";
                text = FillText(MenuText(kLoginReviveText), {v[DAY_REVIVES]}, 256);
            }
            break;
        case 1:
            if (itemDays < m_loginItems.size()) {
                const Store& row = m_loginItems[itemDays];
                // The row's own picture wins; otherwise the icon comes from the display table
                // under the row's first goods id, if that entry exists and names one.
                if (!row.picture.empty()) {
                    slot.icon = kLoginIconDir + row.picture;
                } else if (CTableCache<ItemDisplayInfo>* looks = DatabaseMgr::GetTable<ItemDisplayInfo>()) {
                    const ItemDisplayInfo* look = looks->GetEntry(uint32_t(row.goodsId[0]));
                    if (look && !look->icon.empty())
                        slot.icon = kLoginIconDir + look->icon;
                }
                text = StoreName(row);
                ObjectMgr* objects = ObjectMgr::s_instance.get();
                slot.model = ::GetViewModel(&m_loginItems[itemDays], objects ? objects->GetFocusHero() : nullptr, 3.0f);
                if (slot.model) {
                    // The box has to be brought up to date before its centre is read, as the
                    // centre is kept and not measured again while drawing.
                    slot.model->ForceUpdateBoundingBox();
                    slot.modelCentre = slot.model->GetBoundingBox().getCenter();
                }
            }
            // Advances even when the item list was too short for this day, so the count keeps
            // following the days.
            ++itemDays;
            break;
        case 2:
            if (v[DAY_CURRENCY] == 2) {
                slot.icon = std::string(kLoginIconDir) + "gold4.99.png";
                text = FillText("%d\x12img src='texture/2d/symbol/reefgem.png'/\x13", {v[DAY_AMOUNT]}, 256);
            } else if (v[DAY_CURRENCY] == 1) {
                slot.icon = std::string(kLoginIconDir) + "reefgem9.99.png";
                text = FillText("%d\x12img src='texture/2d/symbol/gold.png'/\x13", {v[DAY_AMOUNT]}, 256);
            }
            break;
        default: break;
        }
        // Written for every kind of day, so a day that sets no text wipes what an earlier fill
        // left in both clips.
        SetText(slot.number, text.c_str());
        SetText(slot.number02, text.c_str());
    }
    if (m_loginToday >= 0 && m_loginToday < kLoginSlots) {
        fplayer::character* light = m_loginSlots[m_loginToday].light;
        if (light && !m_bLoginRewardTaken) {
            // Rewinds before playing, so the light starts from its first frame each time the tab
            // is shown with an unclaimed reward.
            light->goto_frame(0);
            light->set_play_state(fplayer::character::PLAY);
        }
    }
    ShowTodayLoginSlot();
}

// Returns true when the click was on one of the claim buttons, even if nothing is sent, and false
// to let other handlers try it.
bool DlgReward::onClickedDailyReward(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    for (_st_login_reward& slot : m_loginSlots) {
        // The null test matters because a slot without clips has a null button, which a null
        // character would otherwise match.
        if (!ch || ch != slot.button)
            continue;
        if (slot.button->get_current_frame() == kLoginTakenFrame)
            return true;
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kLoginClaimSound), slot.button, 0);
        // The sound has already played, so a click inside the gap is heard but sends nothing. At
        // 6000 the click is still refused; from 6001 it goes through.
        if (m_nLoginClickTime <= kLoginClickGapMs)
            return true;
        CGameSession* session = CGameSession::s_instance.get();
        if (!session)
            return true;
        session->SendTakeLoginReward();
        // Restarts the gap only after a claim was sent; a click that finds no session leaves the
        // counter alone.
        m_nLoginClickTime = 0;
        Game* game = Game::getInstance();
        // The claim also completes a newcomer task, which is reported only while that task is
        // still open and a user is present.
        if (game && game->GetCurUser() && !IsNewComerTaskCompleted(int(kLoginLoginNewcomerTask)))
            session->SendCompleteNewbieQuest(game->GetCurUser()->m_userId, kLoginLoginNewcomerTask);
        return true;
    }
    return false;
}

// Deleting null does nothing, so this is fine for slots without a preview, and clearing the
// pointer lets it be called repeatedly.
void DlgReward::_st_login_reward::DropModel()
{
    delete model;
    model = nullptr;
}

// Draws a day's turning model if it has one, else its icon, else nothing. The slot number indexes
// the array unchecked.
void DlgReward::DrawLoginSlot(int slot, int x, int y, int w, int h, eng::video::SColor* colour)
{
    _st_login_reward& day = m_loginSlots[slot];
    if (day.model) {
        // The rectangle takes two corners, not a size, hence the sums. The frame time sets how far
        // the model turns in this draw.
        ModelOperation::TurnAndRender(day.model, day.modelCentre, Game::m_frameTime,
                                      eng::core::rect<int>(x, y, x + w, y + h), kLoginModelEye,
                                      eng::core::vector3d<float>(0, 0, 0));
        return;
    }
    const std::string& icon = day.icon;
    if (icon.empty())
        return;
    // Leaves a 15 percent margin on each side: a 200 wide area gives an image 140 wide, starting
    // 30 in. Multiplying before dividing keeps the integer arithmetic from falling to 0.
    DrawImage(icon.c_str(), x + w * 15 / 100, y + h * 15 / 100, w * 70 / 100, h * 70 / 100, colour);
}
