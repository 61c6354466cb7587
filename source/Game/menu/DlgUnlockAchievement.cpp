/*
 * Queues achievements, messages and unlocked game modes and presents them one at a time. The
 * Achieve methods and PushUnlockMode only append and make sure the dialog is shown; Update starts
 * the next item once nothing is showing, modes before entries. An entry then becomes a title over
 * the hero, an animated banner, a reward box or an avatar pop-up. m_showing is the lock that keeps
 * a second item from starting, and PopupOldAchievement is the usual way to release it and drop the
 * finished item.
 */
#include "Game/menu/DlgUnlockAchievement.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgGameOver.h"
#include "Game/menu/DlgMsgVipBox.h"
#include "Game/menu/DlgObtainAvatar.h"
#include "Game/menu/DlgShowEffect.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/utils/StringUtils.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kUnlockedHeading = 128;
constexpr int kMessageHeading = 129;
constexpr int kTaskHeading = 598;
constexpr int kHalfSound = 70;
constexpr int kTitleSound = 78;
constexpr int kTitleKind = 1;
constexpr int kSilentKind = 5;
constexpr int kTitleMs = 1000;

// Both tests are needed: an entry with id 0 and no text is not a message, and one looked up in the
// table with id 0 is marked invalid, so Update discards it.
bool IsMessage(const DlgUnlockAchievement::_AchievementItem& entry)
{
    return entry.id == 0 && !entry.message.empty();
}

// Reward types sit in one column per slot from 50 on, and type 1 is an item. Values start at 53
// and counts at 56, so the layout leaves room for three slots before the ranges would run into
// each other.
bool HasItemReward(const AchievementRecord& achievement)
{
    for (int slot = 0; slot < AchievementRecord::kRewardSlots; ++slot)
        if (achievement.Col(50 + slot) == 1)
            return true;
    return false;
}

// Gives null when the menu does not exist, and also when the slot holds a dialog of another type,
// so callers have to test the result.
template <class T>
T* OverlayDlg(int slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<T*>(cgm->GetDlg(slot)) : nullptr;
}

DlgObtainAvatar* ObtainPopUp()
{
    return OverlayDlg<DlgObtainAvatar>(CGM::DLG_OBTAIN_AVATAR);
}

// Answers false when the menu or the task screen is absent, which lets PopupOldAchievement go on
// and drop the entry.
bool TaskScreenTakesBackAvatar()
{
    LGM* lgm = LGM::s_instance.get();
    auto* tasks = lgm ? dynamic_cast<DlgTask*>(lgm->GetDlg(LGM::DLG_TASK)) : nullptr;
    return tasks && tasks->TakeBackAvatarReward();
}

} // namespace

DlgUnlockAchievement::DlgUnlockAchievement(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

fplayer::character* DlgUnlockAchievement::BannerPart(const char* name) const
{
    return m_banner ? RoradeVO::Find(name, m_banner) : nullptr;
}

// A field the banner lacks is skipped silently, so callers need not check for it.
void DlgUnlockAchievement::SetBannerText(const char* name, const std::string& text)
{
    if (fplayer::character* field = BannerPart(name))
        SetText(field, text.c_str());
}

bool DlgUnlockAchievement::Init()
{
    DlgBase::Init();
    // The banner has the dialog clip's name: the path starts at the dialog clip itself.
    m_banner = m_pDlgChr ? RoradeVO::Find("animachievement.animachievement", m_pDlgChr) : nullptr;
    m_heading = BannerPart("txtgameachunlock");
    // Falls back to the whole dialog clip when the banner has no heading of its own, or when there
    // is no banner.
    if (!m_heading && m_pDlgChr)
        m_heading = RoradeVO::Find("txtgameachunlock", m_pDlgChr);
    m_itemReward = false;
    m_modeTipShowing = false;
    StopClipOnFrame(m_banner, 0);
    _InitText();
    RegisterChNewPos(m_banner, ADJUST_TOP);
    Show(false);
    // The banner opens and closes without an effect.
    delete m_pShowEffect;
    // Cleared right after the delete so that nothing can reach the freed effect through this
    // member.
    m_pShowEffect = nullptr;
    m_items.clear();
    m_showing = false;
    return true;
}

// Besides the first setup, this puts the normal heading back after a task or message banner has
// replaced it.
void DlgUnlockAchievement::_InitText()
{
    if (m_heading)
        SetText(m_heading, CStringManager::GetString(kUnlockedHeading));
}

void DlgUnlockAchievement::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Registers with id 0, the same id displayCallback tests for before it draws.
    if (fplayer::character* slot = BannerPart("displayCallback"); slot && callback)
        AddDisplayCallback(callback, slot, 0);
}

// Showing a dialog that is already shown leaves the current display alone. Hiding stops the banner
// and releases the lock but keeps both queues, so an interrupted entry is still at the front and
// starts afresh later.
void DlgUnlockAchievement::Show(bool show)
{
    if (show && !IsShow()) {
        m_showing = false;
        m_modeTipShowing = false;
        _InitText();
    } else if (!show) {
        SetClipVisible(m_banner, false);
        m_holdMs = 0;
        m_showing = false;
        m_modeTipShowing = false;
    }
    DlgBase::Show(show);
}

void DlgUnlockAchievement::AchieveAchievement(unsigned id, Achievement* achievement, std::vector<Store>& rewards,
                                              bool flag, bool channel)
{
    if (!IsShow())
        Show(true);
    _AchievementItem entry;
    entry.id = id;
    if (achievement) {
        // The cast makes the assignment copy just the Achievement part of the record.
        static_cast<Achievement&>(entry.achievement) = *achievement;
    } else {
        entry.achievement = AchievementRecord::FromTable(id);
        // The lookup counts only if the row carries the requested id. Asking for 7 and getting a
        // row with id 0 leaves the entry invalid, and Update drops it without showing anything.
        entry.valid = entry.achievement.id == id && id != 0;
    }
    entry.rewards = rewards;
    entry.flag = flag;
    entry.channel = channel;
    m_items.push_back(std::move(entry));
    // Rewinds the banner only while it is idle; doing so during a display would break off the
    // entry now playing.
    if (!m_showing)
        StopClipOnFrame(m_banner, 0);
}

void DlgUnlockAchievement::AchieveMsgAchievement(const std::string& text)
{
    if (!IsShow())
        Show(true);
    _AchievementItem entry;
    entry.message = text;
    m_items.push_back(std::move(entry));
    if (!m_showing)
        StopClipOnFrame(m_banner, 0);
}

void DlgUnlockAchievement::PushUnlockMode(int mode)
{
    // A mode stays in the list until its tip ends, so pushing it again while it waits or is on
    // display adds nothing.
    if (std::find(m_modes.begin(), m_modes.end(), mode) == m_modes.end())
        m_modes.push_back(mode);
    if (!IsShow())
        Show(true);
}

void DlgUnlockAchievement::ClearAchieve()
{
    m_items.clear();
    m_modes.clear();
    m_showing = false;
    m_modeTipShowing = false;
}

// Erasing from an empty vector is undefined behaviour, hence the check; a call with nothing queued
// has no effect.
void DlgUnlockAchievement::DropFront()
{
    if (!m_items.empty())
        m_items.erase(m_items.begin());
}

void DlgUnlockAchievement::PopupOldAchievement()
{
    m_halfReached = false;
    StopClipOnFrame(m_banner, 0);
    // Must be read before m_showing is cleared, because it decides below whether the front entry
    // was this dialog's own display.
    const bool started = m_showing;
    m_showing = false;
    m_holdMs = 0;
    // A mode tip comes from m_modes, so only that list loses its front. Returning here keeps a
    // waiting achievement from being dropped in its place.
    if (m_modeTipShowing) {
        m_modeTipShowing = false;
        if (!m_modes.empty())
            m_modes.erase(m_modes.begin());
        return;
    }
    // The task screen's own avatar pop-up ended: the queue's entry is still to be shown.
    if (m_itemReward && !m_items.empty() && TaskScreenTakesBackAvatar())
        return;
    // The obtained-avatar pop-up also ends pop-ups that others opened: only an entry this
    // dialog started leaves its queue.
    if (started)
        DropFront();
    m_itemReward = false;
}

// Runs the banner in three stages: play to the middle frame, stop there while m_holdMs counts up,
// then play the rest. With 40 frames the stop comes at frame 20 or the first later frame seen by
// an update.
void DlgUnlockAchievement::AdvanceBanner(int ms)
{
    if (!m_banner)
        return;
    const int frame = m_banner->get_current_frame();
    const int frames = m_banner->get_frame_count();
    if (!m_halfReached && m_banner->get_play_state() == fplayer::character::PLAY && frame >= frames / 2) {
        m_halfReached = true;
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kHalfSound), nullptr, 0);
        StopClipOnFrame(m_banner, frame);
        m_holdMs = 0;
    } else if (m_halfReached && m_banner->get_play_state() == fplayer::character::STOP) {
        m_holdMs += ms;
        // The fade is linear over the last part of the hold: 100 at kFadeFromMs, about 50 midway
        // and 0 at kHoldMs.
        if (m_holdMs >= kFadeFromMs)
            SetClipMember(m_banner, "_alpha",
                          float(std::min(100, (kHoldMs - m_holdMs) * 100 / (kHoldMs - kFadeFromMs))));
        if (m_holdMs >= kHoldMs) {
            // Moves past the held frame before playing on. m_halfReached stays true, so the first
            // branch cannot stop the banner a second time.
            m_banner->goto_frame(frame + 1);
            m_banner->set_play_state(fplayer::character::PLAY);
        }
    }
    // The hold must be complete as well, so the stop in the middle is not taken for the end of the
    // clip.
    if (m_halfReached && m_holdMs >= kHoldMs && RoradeVO::IsAnimOver(m_banner))
        PopupOldAchievement();
}

// Without a hero or a game-over dialog there is no match to wait for and the answer is true at
// once. Otherwise the display waits until the game-over dialog has been shown and kGameOverWaitMs
// have passed since.
bool DlgUnlockAchievement::MatchWaitOver(int ms)
{
    IGM* igm = IGM::s_instance.get();
    auto* over = igm ? dynamic_cast<DlgGameOver*>(igm->GetDlg(IGM::DLG_GAME_OVER)) : nullptr;
    if (!ObjectMgr::FindHero() || !over)
        return true;
    if (!over->HasShowGameOverDlg()) {
        // Resetting here makes the wait count from the game-over dialog and not from earlier in
        // the match. Once it is over, later entries do not wait again while that dialog still
        // counts as shown.
        m_matchMs = 0;
        return false;
    }
    m_matchMs += ms;
    return m_matchMs >= kGameOverWaitMs;
}

void DlgUnlockAchievement::Update(int ms)
{
    DlgBase::Update(ms);
    // Item pop-ups and mode tips run in another dialog and end through PopupOldAchievement, so the
    // banner clock is kept away from them.
    if (m_showing && !m_itemReward && !m_modeTipShowing)
        AdvanceBanner(ms);
    if (m_showing)
        return;
    // Waiting modes take precedence and skip the check for top tips; entries are looked at only
    // when no mode is queued.
    const bool modesWaiting = !m_modes.empty();
    bool matchWait = modesWaiting;
    if (!modesWaiting) {
        if (m_items.empty())
            return;
        auto* tips = OverlayDlg<DlgTopTipMsg>(CGM::DLG_TOP_TIP);
        if (tips && tips->GetTopTipMsgNum() > 0)
            return;
        const _AchievementItem& front = m_items.front();
        // One invalid entry is dropped per update; the next one gets its turn on the following
        // call.
        if (!IsMessage(front) && !front.valid) {
            DropFront();
            return;
        }
        // Only entries with an item reward wait for the match to end, so money, titles and
        // messages can appear during play.
        matchWait = !IsMessage(front) && HasItemReward(front.achievement);
    }
    if (matchWait && !MatchWaitOver(ms))
        return;
    // Someone else may have the pop-up open. Starting now would put a second display over it, so
    // the queue waits until it closes.
    if (ObtainPopUp() && ObtainPopUp()->IsShow())
        return;
    if (modesWaiting) {
        const int mode = m_modes.front();
        if (!ObtainPopUp()) {
            // Nowhere to show the tip: it is dropped rather than holding the queue.
            m_modes.erase(m_modes.begin());
            return;
        }
        // Both flags are set before the pop-up opens, so that if the tip ends at once
        // PopupOldAchievement already knows it belongs to a mode.
        m_showing = true;
        m_modeTipShowing = true;
        ShowUnlockModeTip(mode);
        return;
    }
    StartEntry(ms);
}

void DlgUnlockAchievement::StartEntry(int ms)
{
    m_holdMs = 0;
    m_itemReward = false;
    // A copy: showing a channel reward or an item can end the entry at once.
    const _AchievementItem entry = m_items.front();
    const int kind = entry.achievement.Col(AchievementRecord::COL_KIND);
    // A title does not set m_showing, so Update comes back here on each call until StartTitle has
    // counted its time and dropped the entry.
    if (kind == kTitleKind) {
        StartTitle(entry, ms);
        return;
    }
    if (kind == kSilentKind) {
        DropFront();
        return;
    }
    StartBanner(entry);
}

void DlgUnlockAchievement::StartTitle(const _AchievementItem& entry, int ms)
{
    // A zero timer marks the first call, so the title is handed to the hero once and not on each
    // update. Without a hero the time still runs, and the entry cannot get stuck.
    if (m_titleMs == 0)
        if (Hero* hero = ObjectMgr::FindHero()) {
            // Appends the count of the first reward slot: a name of "Diver" with 5 in column 56
            // gives "Diver+5".
            std::string title = AchievementNameText(entry.achievement) + FillText("+%d", {entry.achievement.Col(56)});
            hero->DisplayTitle(title);
        }
    m_titleMs += ms;
    // At 16 ms per update, 62 calls give 992 and the 63rd gives 1008, which passes 1000: the timer
    // is cleared for the next title, the sound plays and the entry goes.
    if (m_titleMs > kTitleMs) {
        m_titleMs = 0;
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kTitleSound), nullptr, 0);
        DropFront();
    }
}

void DlgUnlockAchievement::StartBanner(const _AchievementItem& entry)
{
    const AchievementRecord& a = entry.achievement;
    const std::string name = IsMessage(entry) ? entry.message : AchievementNameText(entry.achievement);
    std::string line;
    int lastCount = 0, lastKind = 0;
    for (int slot = 0; slot < AchievementRecord::kRewardSlots; ++slot) {
        const int type = a.Col(50 + slot);
        const int value = a.Col(53 + slot);
        const int count = a.Col(56 + slot);
        if (type == 1)
            m_itemReward = true;
        // Only values 2 to 4 produce a money line. Several lines are joined by line breaks, but
        // lastCount and lastKind keep the last match: counts 100 and then 5 give two lines and a
        // lastCount of 5.
        if (type == 2 && value >= 2 && value <= 4) {
            if (!line.empty())
                line += "\n";
            line += GetMoneyTextOrAvatarName(value, count).c_str();
            lastCount = count;
            lastKind = value;
        }
    }
    // Has to be set before any pop-up or box is tried, because PopupOldAchievement drops the entry
    // only if it finds this flag set.
    m_showing = true;
    m_halfReached = false;
    if (a.IsTask()) {
        if (m_heading)
            SetText(m_heading, CStringManager::GetString(kTaskHeading));
        SetBannerText("txtgameachname", name);
        SetBannerText("txtgameachgold", "");
    } else if (entry.channel) {
        ShowChannelReward(entry, lastCount, lastKind);
        return;
    } else if (m_itemReward) {
        // False means no pop-up opened and none will report its end, so the entry is ended here;
        // otherwise m_showing would block the queue.
        if (!ShowGetAvatar(&a, &entry.rewards, nullptr))
            PopupOldAchievement();
        return;
    } else {
        SetBannerText("txtgameachname", name);
        fplayer::character* gold = BannerPart("txtgameachgold");
        SetClipVisible(gold, lastCount >= 1);
        if (lastCount >= 1)
            SetBannerText("txtgameachgold", line);
    }
    // The heading is shared between entries, so it is written each time: id 0 gets the message
    // heading, and other non-task entries get the normal one back.
    if (a.id == 0 && m_heading)
        SetText(m_heading, CStringManager::GetString(kMessageHeading));
    else if (!a.IsTask())
        _InitText();
    for (const char* part : {"bggold", "bgreefgem", "bgshell"})
        SetClipVisible(BannerPart(part), false);
    // Only a task can get here with an item reward. Its banner is not played, and the entry holds
    // the queue until PopupOldAchievement is called.
    if (m_itemReward)
        return;
    SetClipVisible(m_banner, true);
    // The previous banner faded out while it was held, so without this the next one would start
    // nearly or fully transparent.
    SetClipMember(m_banner, "_alpha", 100);
    if (m_banner) {
        m_banner->goto_frame(0);
        m_banner->set_play_state(fplayer::character::PLAY);
    }
}

void DlgUnlockAchievement::ShowChannelReward(const _AchievementItem& entry, int, int)
{
    // The number prefixes are out of order because the first two lines are swapped in the call
    // below. Rewards A, B, C arrive as "1. B", "2. A", "3. C"; with fewer rewards the unused lines
    // keep just their number.
    std::string lines[3] = {"2. ", "1. ", "3. "};
    for (size_t i = 0; i < 3 && i < entry.rewards.size(); ++i)
        lines[i] += StoreName(entry.rewards[i]);
    auto* box = OverlayDlg<DlgMsgVipBox>(CGM::DLG_MSG_VIP_BOX);
    // A box that is already open counts as unavailable, so it is not overwritten with this entry's
    // lines.
    if (box && !box->IsShow()) {
        box->ShowAchievement(lines[1], lines[0], lines[2], this);
        return;
    }
    // No box to take it: the entry ends here rather than holding the queue.
    PopupOldAchievement();
}

// Takes over the callback in either case: it is deleted on failure and handed to the pop-up on
// success, so the caller must not use or delete it afterwards.
bool DlgUnlockAchievement::ShowGetAvatar(const Achievement* achievement, const std::vector<Store>* rewards,
                                         CallbackFuncBase* callback)
{
    DlgObtainAvatar* popup = ObtainPopUp();
    if (!achievement || !rewards || !popup) {
        delete callback;
        return false;
    }
    for (const Store& item : *rewards) {
        popup->SetAvatarModel(item.picture, &item, g_default_obtain_avatar_scale);
    }
    // All rewards are passed on as models, but just the first one supplies the text; an empty list
    // gives an empty string.
    std::string text = rewards->empty() ? std::string() : StoreName(rewards->front());
    popup->ShowAvatar(text, 0, -1, achievement, true, true);
    popup->SetCallBack(callback);
    return true;
}

void DlgUnlockAchievement::ShowUnlockModeTip(int mode)
{
    DlgObtainAvatar* popup = ObtainPopUp();
    if (!popup)
        return;
    // Maps value24 of the mode record to the string id of the heading. A value of 2 gives string
    // 1994, and a value not listed leaves the heading empty.
    static const std::map<int, int> kHeadings = {{1, 345}, {2, 1994}, {0, 349}, {8, 351}};
    // The default picture, kept when no record matches the mode or the matching one has an empty
    // text3.
    std::string picture = FillText("texture/2d/gamemode/%s", {"ffamode.tga"});
    std::string heading, name;
    if (Game* game = Game::getInstance())
        for (const _st_game_mode_data& record : game->GetGameModeInfo()) {
            if (int(record.modeId) != mode)
                continue;
            if (!record.text3.empty())
                picture = record.text3.substr(0, Utf8FitLength(record.text3.c_str(), 127));
            const auto it = kHeadings.find(record.value24);
            heading = it == kHeadings.end() ? "" : CStringManager::GetString(it->second);
            name = CStringManager::GetString(record.nameKey.c_str());
            break;
        }
    // The bar is added in any case, so an unknown mode gives a tip of just "|".
    std::string tip = heading + "|" + name;
    popup->SetAvatarModel(picture, nullptr, g_default_obtain_avatar_scale);
    popup->ShowAvatar(tip, 0, -1, nullptr, false, false);
}

void DlgUnlockAchievement::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Draws only while an entry holds the display. The queue is checked as well because the front
    // entry is read just below.
    if (id != 0 || !m_showing || m_modeTipShowing || !m_banner || !m_banner->m_visible || m_items.empty())
        return;
    const _AchievementItem& entry = m_items.front();
    if (IsMessage(entry))
        return;
    // The icon name is read from the table by id and not from the queued copy, so an entry whose
    // id has no row is shown without an icon.
    const AchievementRecord row = AchievementRecord::FromTable(entry.id);
    // A row without an icon has nothing to draw; its empty name would ask for the folder.
    if (row.id != entry.id || row.id == 0 || row.c60.empty())
        return;
    IconMgr* icons = IconMgr::s_instance.get();
    const std::string path = FillText("ui/icons/achievement/%s", {row.c60.c_str()});
    RenderIcon* icon = icons ? icons->AddIcon(path.c_str(), false) : nullptr;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    // Until both icon and texture are there nothing is drawn, and the next callback asks again.
    // The rectangle is built from corners: x 10 with w 50 ends at 60.
    if (icon && icon->texture && driver)
        eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h),
                                           icon->srcRect, nullptr, nullptr, true);
}
