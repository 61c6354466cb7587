// The story level's target on the panel ("bgguanka"): the wanted creature or icon with its
// progress digits, the round, the coins, the countdown and the combo, drawn into the group's
// draw hooks.
#include "Game/menu/DlgHudTarget.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/PreviewModels.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayGroundTargets.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/HudTargetModes.h"
#include "Game/strings/MenuText.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/SColor.h"
#include "eng/core/rect.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace hud_target_level {

// Every panel image is drawn in white at this alpha.
constexpr unsigned kLevelImageAlpha = 150;
// Margin left free on each side of a hook, as a share of its width or height. DrawInset cuts the
// product to a whole number.
constexpr float kLevelInset = 0.19999999f;
constexpr int kLevelWarningSeconds = 30;
// Largest drop between two time updates that still starts the warning. A bigger jump past the
// limit leaves the normal digits in place.
constexpr int kLevelWarningStep = 9;
constexpr int kLevelSlash = 10;
// The largest number that five digit hooks can show.
constexpr int kLevelCoinMax = 99999;
constexpr float kLevelModelSize = 5.6f, kLevelModelScale = 1.6f;
const eng::core::vector3d<float> kLevelCamPos(-3.0f, 4.4f, 3.3f);
// Hook ids fall into blocks: target digits and then round digits from 100, both coin rows from
// 200, time digits from 300. GetLevelHookImage tells the blocks apart by these bounds alone, so a
// block must stay under 100 hooks.
constexpr int kLevelHookTarget = 1, kLevelHookBomb = 2, kLevelHookDigits = 100, kLevelHookCoins = 200,
              kLevelHookTime = 300;

CHudTargetMgr* PanelLevelRouter() { return CHudTargetMgr::s_instance.get(); }

// Null while there is no Game instance, so callers test the result before use.
GameLevelMgr* PanelLevelManager()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? game->GetGameLevelMgr() : nullptr;
}

// -1 without a router. UpdateLevelModeTarget likewise takes any negative type as a target not yet
// set, so callers handle both cases with one test.
int PanelLevelTargetType()
{
    const CHudTargetMgr* router = PanelLevelRouter();
    return router ? router->m_levelTargetType : -1;
}

eng::video::SColor PanelLevelImageColour() { return eng::video::SColor(255, 255, 255, kLevelImageAlpha); }

// n's digits into the entries from the right; the entries left of them hold 0.
void PanelWriteDigitsFromRight(std::vector<DlgHudTarget::DigitHook>& entries, int n)
{
    // With five entries, 42 becomes 0 0 0 4 2. Digits that don't fit are lost on the left: 1234 in
    // three entries leaves 2 3 4. Callers pass no negative n, since the remainder would then be
    // negative too.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        it->digit = n % 10;
        n /= 10;
    }
}

} // namespace hud_target_level

using namespace hud_target_level;

void DlgHudTarget::TranslateNumberToDigit(std::vector<int>& digits, int n)
{
    digits.clear();
    // Zero still gives one digit, so the list is empty only for a negative n, and the hooks then
    // draw nothing.
    if (n < 0)
        return;
    const std::string text = std::to_string(n);
    for (char c : text)
        digits.push_back(c - '0');
}

void DlgHudTarget::RegisterLevelHooks(SwfDisplayCallback callback)
{
    st_level_group& l = m_levelGroup;
    AddDisplayCallback(callback, l.targetHook, kLevelHookTarget);
    AddDisplayCallback(callback, l.roundHook, kLevelHookBomb);
    // Ids run on from one list to the next: with nine target hooks, the round digits start at 109.
    // GetLevelHookImage undoes this by subtracting the first list's size, so both must take the
    // lists in the same order.
    int id = kLevelHookDigits;
    for (auto* list : {&l.targetDigitHooks, &l.roundDigitHooks})
        for (fplayer::character* hook : *list)
            AddDisplayCallback(callback, hook, id++);
    id = kLevelHookCoins;
    for (auto* list : {&l.coin01Digits, &l.coinDigits})
        for (const DigitHook& digit : *list)
            AddDisplayCallback(callback, digit.hook, id++);
    id = kLevelHookTime;
    for (const DigitHook& digit : l.timeDigits)
        AddDisplayCallback(callback, digit.hook, id++);
}

// ---- figures from the HUD ----

void DlgHudTarget::SetLevelModeTime(int seconds)
{
    st_level_group& l = m_levelGroup;
    if (m_bLevelMode && l.bgdaojishi && l.bgdaojishi->m_visible) {
        // Compares with the time of the previous call, so it must run before m_levelModeTime is
        // updated below. Going from 31 to 29 starts the warning; going from 60 to 20 does not,
        // because the step is over 9.
        if (m_levelModeTime >= kLevelWarningSeconds && seconds < kLevelWarningSeconds &&
            m_levelModeTime - seconds <= kLevelWarningStep) {
            SetClipFrame(l.bgtime, 1);
            m_bCountDownWarning = true;
        }
        // The shown time doesn't climb while a countdown runs: with 40 stored, an update of 45
        // still shows 40.
        const int shown = m_levelModeTime >= 1 ? std::min(seconds, m_levelModeTime) : seconds;
        PanelWriteDigitsFromRight(l.timeDigits, std::max(0, shown));
    }
    // Recorded even when the countdown clip is hidden, because a type 1 target draws its digits
    // from this value. It only falls while it is at least 1; once below that, the next value is
    // taken as it is, which lets a new countdown begin.
    if (seconds < m_levelModeTime || m_levelModeTime < 1)
        m_levelModeTime = seconds;
}

void DlgHudTarget::SetLevelModeTimeVisible(bool visible)
{
    // For type 1 the time appears in the target's own digits, so the countdown clip stays hidden
    // whatever the caller asks.
    SetClipVisible(m_levelGroup.bgdaojishi, g_bHasMatchTimeLimitMode && visible && PanelLevelTargetType() != 1);
}

void DlgHudTarget::SetLevelModeCoinNum(int n)
{
    st_level_group& l = m_levelGroup;
    if (!m_bLevelMode || !PanelLevelRouter())
        return;
    const int type = PanelLevelTargetType();
    // Type 4 and a target not yet set show no coins, so both rows are hidden.
    if (type == 4 || type < 0) {
        SetClipVisible(l.bgjinbi01, false);
        SetClipVisible(l.bgjinbi, false);
        return;
    }
    // There are two coin rows and one shows at a time: bgjinbi when the match has a time limit and
    // the target is not type 1, bgjinbi01 otherwise.
    const bool timed = g_bHasMatchTimeLimitMode && type != 1;
    PanelWriteDigitsFromRight(timed ? l.coinDigits : l.coin01Digits, std::clamp(n, 0, kLevelCoinMax));
    for (auto [clip, shown] : {std::pair{l.bgjinbi01, !timed}, std::pair{l.bgjinbi, timed}})
        if (clip && clip->m_visible != shown)
            SetClipVisible(clip, shown);
}

void DlgHudTarget::SetLevelModeRound(int round)
{
    // A negative round empties the digits, yet the clip is still shown, so only its image without
    // a number appears.
    TranslateNumberToDigit(m_levelGroup.roundDigits, round);
    SetClipVisible(m_levelGroup.bgjindan01, true);
}

void DlgHudTarget::SetLevelModeCombo(bool show, int n)
{
    st_level_group& l = m_levelGroup;
    // The combo has two places. The second is used while the round or the timed coin row is
    // visible, and the other is hidden on each call, so a change of layout can't leave two combos
    // on screen.
    const bool second = (l.bgjindan01 && l.bgjindan01->m_visible) || (l.bgjinbi && l.bgjinbi->m_visible);
    fplayer::character* used = second ? l.bgcombo02 : l.bgcombo01;
    SetClipVisible(second ? l.bgcombo01 : l.bgcombo02, false);
    SetClipVisible(used, show);
    if (show && used)
        SetText(FindUnder("text_score", used), std::to_string(n).c_str());
}

// ---- the target ----

void DlgHudTarget::ApplyLevelTargetType(int type)
{
    // Runs once per change of target, from UpdateLevelModeTarget.
    st_level_group& l = m_levelGroup;
    const CHudTargetMgr* router = PanelLevelRouter();
    SetClipVisible(l.bgmax, type == 8);
    // A survive target counts the time itself; the match timer may have shown the countdown
    // before the target was known.
    if (g_bHasMatchTimeLimitMode && type != 1)
        SetClipVisible(l.bgdaojishi, true);
    else if (type == 1)
        SetClipVisible(l.bgdaojishi, false);
    SetClipVisible(l.bgjindan, true);
    // Types that get no icon here are drawn as a 3D model. Type 2 has an icon only when its target
    // value is below 1, and type 5 only in a tower mode.
    const char* icon = nullptr;
    if (type == 1)
        icon = "texture/2d/number/time.png";
    else if (type == 2 && router && router->m_levelTargetValue < 1)
        icon = "texture/2d/number/fish02.png";
    else if (type == 4)
        icon = "texture/2d/number/score.png";
    else if (type == 5 && hudtarget::IsTowerMode(m_mode))
        icon = "texture/2d/number/fish01.png";
    l.drawIcon = icon != nullptr;
    l.iconPath = icon ? icon : "";
    // Another target needs its own model.
    l.model.reset();
}

void DlgHudTarget::UpdateLevelModeTarget()
{
    st_level_group& l = m_levelGroup;
    CHudTargetMgr* router = PanelLevelRouter();
    GameLevelMgr* levels = PanelLevelManager();
    if (!m_bLevelMode || !levels || !router)
        return;
    // The digits are rebuilt from nothing on each call, so each early return below leaves the
    // target without digits.
    l.digits.clear();
    l.digitCount = 0;
    // No target has been set yet. If the level itself is won by surviving, type 1 is stored in the
    // router and marked as changed, so the block below sets up the clips in this same call.
    if (router->m_levelTargetType < 0) {
        if (!levels->IsCurGameLevelTargetSurviveTime())
            return;
        router->m_levelTargetType = 1;
        router->m_levelTargetChanged = true;
    }
    const int type = router->m_levelTargetType;
    if (router->m_levelTargetChanged) {
        router->m_levelTargetChanged = false;
        ApplyLevelTargetType(type);
    }
    if (type == 8)
        return;
    const GameLevelRecord* level = levels->GetCurGameLevel();
    // The type is used as an index into the level's slots, so it is checked against their number
    // first. Without a usable slot, target and progress are 0 and, except for type 1, no digits
    // appear.
    const bool known = level && type < GameLevelRecord::kResultSlots;
    const int target = known ? level->slotValue1[type] : 0;
    const int progress = known ? level->slotValue2[type] : 0;
    l.targetReached = target <= progress;
    if (type == 1) {
        TranslateNumberToDigit(l.digits, std::max(0, m_levelModeTime));
        l.digitCount = int(l.digits.size());
    } else if (target > 0) {
        // Progress 3 of 12 becomes 3, 10, 1, 2 with digitCount 1, where 10 stands for the slash.
        // The count lets the drawing tell progress from target.
        TranslateNumberToDigit(l.digits, std::max(0, progress));
        l.digitCount = int(l.digits.size());
        l.digits.push_back(kLevelSlash);
        std::vector<int> of;
        TranslateNumberToDigit(of, target);
        l.digits.insert(l.digits.end(), of.begin(), of.end());
    }
}

// Called from DrawTarget when there is neither an icon nor a model. Each early return leaves the
// model empty, so the next draw tries again, for instance once the hero or the wanted creature is
// known.
void DlgHudTarget::CreatLeveModeTarModel()
{
    st_level_group& l = m_levelGroup;
    const CHudTargetMgr* router = PanelLevelRouter();
    if (!router || router->m_levelTargetValue < 0 || router->m_levelTargetType < 0)
        return;
    unsigned display = 0;
    // Type 8 shows the focus hero's own model, and its digits are cleared.
    if (router->m_levelTargetType == 8) {
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        const Unit* hero = objects ? objects->GetFocusHero() : nullptr;
        display = hero ? hero->GetUInt32Value(UNIT_DISPLAY_ID) : 0;
        l.digits.clear();
    } else {
        const PlayGround* ground = MatchPlayGround();
        const int prototype = ground ? StoryWantedCreatureId(*ground) : -1;
        if (prototype < 1)
            return;
        display = GetDisplayInfoIdByProtoId(prototype);
    }
    if (display == 0)
        return;
    l.model.reset(CreateModelBuyDisplayInfoId(int(display), true));
    if (!l.model)
        return;
    // Scales the model by the diagonal of its bounding box so that creatures of different sizes
    // fill the hook alike: a diagonal of 2.8 gives a scale of 2. An empty box would divide by
    // zero, so it gets a fixed scale.
    const float diagonal = l.model->GetBoundingBox().getExtent().getLength();
    l.model->SetScale(diagonal > 0 ? kLevelModelSize / diagonal : kLevelModelScale);
}

// ---- drawing ----

void DlgHudTarget::DrawInset(const char* image, int x, int y, int w, int h)
{
    // A hook 64 wide gets a margin of 12 on each side, which leaves an image 40 wide.
    const int dx = int(float(w) * kLevelInset), dy = int(float(h) * kLevelInset);
    DrawPanelImage(image, x + dx, y + dy, w - 2 * dx, h - 2 * dy);
}

void DlgHudTarget::DrawPanelImage(const char* image, int x, int y, int w, int h)
{
    eng::video::SColor colour = PanelLevelImageColour();
    DrawImage(image, x, y, w, h, &colour);
}

void DlgHudTarget::DrawTarget(int x, int y, int w, int h)
{
    st_level_group& l = m_levelGroup;
    // The icon comes before the model. With neither, this draw only creates the model, which is
    // first seen on the next one.
    if (l.drawIcon)
        DrawInset(l.iconPath.c_str(), x, y, w, h);
    else if (l.model)
        BaseMenu::Render3dModelIn2d(l.model.get(), eng::core::rect<int>(x, y, x + w, y + h), kLevelCamPos,
                                    eng::core::vector3d<float>(0, 0, 0));
    else
        CreatLeveModeTarModel();
}

std::string DlgHudTarget::GetLevelHookImage(int id) const
{
    const st_level_group& l = m_levelGroup;
    // The zero padding picks the image set: digit 7 is shuzi07.png normally and shuzi0007.png
    // during the warning.
    const char* warningOr2 = m_bCountDownWarning ? "texture/2d/number/shuzi%04d.png" : "texture/2d/number/shuzi%02d.png";
    if (id == kLevelHookBomb)
        return "texture/2d/number/zhadan.png";
    if (id >= kLevelHookDigits && id < kLevelHookCoins) {
        int m = id - kLevelHookDigits;
        const std::vector<int>* digits = &l.digits;
        // Past the target's hooks, the id belongs to the round, and m is counted again from the
        // round's first digit.
        if (m >= int(l.targetDigitHooks.size())) {
            m -= int(l.targetDigitHooks.size());
            digits = &l.roundDigits;
        }
        // There are usually more hooks than digits; a hook beyond the last digit gets -1 and stays
        // blank.
        const int digit = m < int(digits->size()) ? (*digits)[size_t(m)] : -1;
        if (digit < 0)
            return "";
        if (digit == kLevelSlash)
            return "texture/2d/number/shuzi0_1.png";
        if (PanelLevelTargetType() == 1)
            return NumberedName(warningOr2, digit);
        // Once the target is reached, 12/10 draws the 1 and 2 before the slash from the
        // three-figure set and the 10 after it from the plain one.
        if (l.targetReached && m < l.digitCount)
            return NumberedName("texture/2d/number/shuzi%03d.png", digit);
        return NumberedName("texture/2d/number/shuzi%d.png", digit);
    }
    if (id >= kLevelHookCoins && id < kLevelHookTime) {
        size_t m = size_t(id - kLevelHookCoins);
        const std::vector<DigitHook>* coins = &l.coin01Digits;
        if (m >= coins->size()) {
            m -= coins->size();
            coins = &l.coinDigits;
        }
        // A coin digit not yet written holds -1 and is drawn as 0, whereas an unwritten time digit
        // below draws nothing.
        return m < coins->size() ? NumberedName("texture/2d/number/shuzi%03d.png", std::max(0, (*coins)[m].digit))
                                 : "";
    }
    if (id >= kLevelHookTime) {
        const size_t m = size_t(id - kLevelHookTime);
        return m < l.timeDigits.size() && l.timeDigits[m].digit >= 0 ? NumberedName(warningOr2, l.timeDigits[m].digit)
                                                                     : "";
    }
    return "";
}

bool DlgHudTarget::DrawLevelHook(int x, int y, int w, int h, int id)
{
    if (id == kLevelHookTarget) {
        DrawTarget(x, y, w, h);
        return true;
    }
    const std::string image = GetLevelHookImage(id);
    if (id == kLevelHookBomb)
        DrawInset(image.c_str(), x, y, w, h);
    else if (!image.empty())
        DrawPanelImage(image.c_str(), x, y, w, h);
    // An id from 2 up counts as handled even when its image was empty and nothing was drawn.
    return id >= kLevelHookBomb;
}
