/*
 * Fills a fixed set of line clips from the achievement records the game holds for the current
 * mode, and lets those records decide whether the dialog opens at all. Init has to run first,
 * because it finds the clips the other methods write to and arms the one-time flag. Show(true)
 * spends that flag, has SetPveTargetInfo fill the lines and uses its result as the visibility. The
 * close button, the back action and a repeated Show(true) all end with the dialog hidden.
 */
#include "Game/menu/DlgPveTarget.h"

#include "Game/data/AchievementRecord.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"

#include <cstdio>
#include <initializer_list>
#include <string>

namespace pve_target {

constexpr int kPveTitle = 886;
// The close button's frames.
constexpr int kPveCloseNormal = 0, kPveClosePressed = 1;

Game* PveGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

void PveStopAtLast(fplayer::character* clip)
{
    // Frames count from 0, so a clip of 20 frames stops on frame 19.
    if (clip)
        StopClipOnFrame(clip, clip->get_frame_count() - 1);
}

} // namespace pve_target

using namespace pve_target;

DlgPveTarget::DlgPveTarget(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgPveTarget::IsPveTargetMode(int mode)
{
    if (mode >= 38 && mode <= 41)
        return true;
    // This list has gaps, so modes such as 10 or 24 fall through to false.
    for (int m : {8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 23, 25, 26, 27, 28, 29, 30, 32, 33})
        if (m == mode)
            return true;
    return false;
}

bool DlgPveTarget::Init()
{
    DlgBase::Init();
    for (int i = 0; i < kLines; ++i) {
        _st_pve_target_item& item = m_items[i];
        // Clip names count from 1: i = 0 looks up bginfoline01. A line the movie lacks is skipped
        // and gets no child clips.
        item.root = FindUnder(NumberedName("bginfoline%02d", i + 1).c_str());
        if (!item.root)
            continue;
        item.txtinfo = FindUnder("txtinfo", item.root);
        item.txtTaskReward = FindUnder("txtTaskReward", item.root);
        item.bgfinish = FindUnder("bgfinish", item.root);
        item.animecomplete = FindUnder("bgfinish.animecomplete", item.root);
        item.bgtarget = FindUnder("bgtarget", item.root);
        SetClipVisible(item.bgfinish, false);
        SetClipVisible(item.bgtarget, false);
        StopClipOnFrame(item.animecomplete, 0);
    }
    m_pTitle = FindUnder("txttitle");
    m_pClose = FindUnder("btnWindowClose");
    StopClipOnFrame(m_pClose, kPveCloseNormal);
    m_bFirstShow = true;
    _InitText();
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgPveTarget::_InitText()
{
    for (_st_pve_target_item& item : m_items) {
        SetText(item.txtinfo, "");
        SetText(item.txtTaskReward, "");
    }
    SetText(m_pTitle, MenuText(kPveTitle));
}

void DlgPveTarget::Show(bool show)
{
    Game* game = PveGame();
    // The flag is spent before the lines are filled, so a mode whose targets are all done uses up
    // its showing too. An absent game or an unlisted mode leaves the flag set for a later call.
    if (show && m_bFirstShow && game && IsPveTargetMode(game->GetGameModeID())) {
        m_bFirstShow = false;
        DlgBase::Show(SetPveTargetInfo());
        return;
    }
    DlgBase::Show(false);
}

bool DlgPveTarget::SetPveTargetInfo()
{
    Game* game = PveGame();
    if (!game)
        return false;
    const int group = game->GetStPveAchieveIdx(game->GetGameModeID());
    if (group < 0 || group >= int(std::size(game->m_pveTargets)))
        return false;
    const std::vector<AchievementRecord>& targets = game->m_pveTargets[group].achievements;
    if (targets.empty())
        return false;
    bool open = false;
    for (int i = 0; i < kLines; ++i) {
        _st_pve_target_item& item = m_items[i];
        // Three records hide the last two lines. Records beyond kLines are neither shown nor
        // counted in the result.
        if (size_t(i) >= targets.size()) {
            SetClipVisible(item.root, false);
            continue;
        }
        const AchievementRecord& target = targets[size_t(i)];
        SetText(item.txtinfo, AchievementNameText(target).c_str());
        const int id = int(target.id);
        SetText(item.txtTaskReward,
                GetMoneyTextOrAvatarName(GetAchieveRewardTypeOrAvatarId(id), GetAchieveRewardNum(id)).c_str());
        // 0 is open and 1 is finished. Another value, say 2, puts the animation on its last frame,
        // hides both markers and does not count as open.
        const int32_t done = target.status[0];
        if (done != 0)
            PveStopAtLast(item.animecomplete);
        else
            StopClipOnFrame(item.animecomplete, 0);
        SetClipVisible(item.bgfinish, done == 1);
        SetClipVisible(item.bgtarget, done == 0);
        SetClipVisible(item.root, true);
        // One open line is enough: 1, 0, 1 gives true and 1, 1, 1 gives false.
        open = open || done == 0;
    }
    return open;
}

bool DlgPveTarget::BackToLastDlg()
{
    Show(false);
    return true;
}

bool DlgPveTarget::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // The null test matters when the movie has no close button: m_pClose is then null and a null
    // ch would match it.
    if (!ch || ch != m_pClose)
        return false;
    SetClipFrame(m_pClose, kPveClosePressed);
    return true;
}

bool DlgPveTarget::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_pClose)
        return false;
    SetClipFrame(m_pClose, kPveCloseNormal);
    return true;
}

bool DlgPveTarget::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_pClose)
        return false;
    Show(false);
    return true;
}
