/*
 * Drives one roll of an attribute slot from click to result. clickRoll checks the costs that
 * setInfo worked out, sends the request and sets STATE_ROLL_SENT; update then moves the window
 * through waiting, reveal, highlight and end back to idle. No method here enters STATE_REVEALING
 * or STATE_FAILED or fills the m_rolled fields: whoever handles the reply must set them, with the
 * rolled values in place before the reveal starts. setInfo redraws everything from the game's
 * records and branches on rolling(), so m_state has to be right before it is called.
 */
#include "Game/menu/StrengthenWindow.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/StrengthenInfo.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ShopItemNames.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

const int lotto_fragment_item_id = 465;

namespace {

// One wait key serves both the query and the roll, since both start their wait through
// StartEnhanceWait.
constexpr int kRollWaitKey = 197;
constexpr int kRollSoundNotice = 71;
constexpr int kRollSoundReveal = 87;
// The frame is the button's whole enabled state, with no separate flag: 0 is up, 1 pressed and 2
// disabled, and onClicked reads it back to decide whether to act.
constexpr int kRollDisabledFrame = 2;
constexpr int kRollNoticeText = 1620;
constexpr int kRollMissingItemText = 1866;
const char* const kRollIdleEffect = "Effects/didiver/scene/star_roll_01.beff";
const char* const kRollRollingEffect = "Effects/didiver/scene/star_roll_02.beff";

// A language-pack text with one number; the pack text is never used as a printf format. The
// number goes in as its digits, so a server's count past the int range shows whole.
std::string RollFormatNumber(int id, long long n)
{
    return FillText(MenuText(id), {std::to_string(n)}, 512);
}

void RollPlaySound(int index)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(index), nullptr, 0);
}

// The price step the roll counter stands in: (threshold, multiplier).
std::pair<uint32_t, uint32_t> RollPriceStep(const Game& game)
{
    // The first step with a threshold above the counter wins, so the list must be in ascending
    // order. With steps (10, 1) and (20, 2), a counter of 9 gives multiplier 1, a counter of 10
    // already gives 2, and 25 stays on the last step.
    const auto& steps = game.m_strengthenPairs;
    if (steps.empty())
        return {0, 1};
    for (const auto& step : steps)
        if (step.first > game.m_strengthenValue1)
            return step;
    return steps.back();
}

// A cost's text for needed of its type.
std::string RollCostText(uint32_t type, uint32_t needed)
{
    const char* symbol = nullptr;
    if (type == uint32_t(g_pearl_item_id))
        symbol = "pearl";
    else if (type == uint32_t(lotto_fragment_item_id))
        symbol = "debris";
    else if (type == 1)
        symbol = "reefgem";
    else if (type == 4)
        symbol = "keys";
    else if (type == 2)
        symbol = "gold";
    char out[512];
    if (symbol) {
        // Bytes 0x12 and 0x13 enclose an inline image tag, so 300 of type 2 reads as 300 followed
        // by the gold picture. The 0x12 escape ends where it does only because "i" is not a hex
        // digit; a tag name starting with a to f would be swallowed into it.
        std::snprintf(out, sizeof out, "%u\x12img src='texture/2d/symbol/%s.png'/\x13", unsigned(needed), symbol);
    } else {
        kqv::string_t<512> name;
        GetItemAttriName(int(type), name);
        std::snprintf(out, sizeof out, "%u %s", unsigned(needed), name.c_str());
    }
    return out;
}

// A negative bag count becomes 0 here; cast directly, -1 would turn into 4294967295 and satisfy
// any cost.
uint32_t RollOwnedCount(uint32_t item)
{
    return uint32_t(std::max(0, MenuBar::BagCount(int(item))));
}

// The query and the roll wait for the enhancement reply; a silent server ends the login.
void StartEnhanceWait()
{
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get()) {
        InterruptMgr* interrupts = InterruptMgr::s_instance.get();
        // Without an InterruptMgr the wait still starts, but nothing is called when it runs over
        // time.
        CallbackFuncBase* onOverTime =
            interrupts ? new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime, interrupts) : nullptr;
        waits->StartWait(kRollWaitKey, uint64_t(g_iOverTime), "", nullptr, nullptr, onOverTime, nullptr, true);
    }
}

} // namespace

int StrengthenShownStars(const st_strengthen_attri& slot)
{
    // The level is capped before 1 is added, so the largest 32-bit level cannot wrap to 0. Level 2
    // gives 3, while level 9 gives 6, which setStar treats as all five stars full.
    return slot.hasDetail ? int(std::min<uint32_t>(slot.detail1, st_strengthen_window::kStars)) + 1 : 0;
}

void SendEnhanceQuery()
{
    // The leading true marks a query for the records; clickRoll sends the same message with false
    // and the ids of the slot to roll.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendEnhanceCharacterAttr(true, 0, 0, 0, 0);
    StartEnhanceWait();
}

// ---- a star ----

void st_strengthen_star::init(BaseMenu* menu, fplayer::character* clip)
{
    m_pMenu = menu;
    m_clip = clip;
    m_bg = clip ? RoradeVO::Find("bgstar", clip) : nullptr;
    m_anim = clip ? RoradeVO::Find("anim", clip) : nullptr;
    m_bigStar = clip ? RoradeVO::Find("animbigstar", clip) : nullptr;
    setState(STAR_EMPTY, 0);
}

// The last zero-based frame of the fill clip. It is 0 when the clip is missing, so advance then
// counts any target as reached and goes on to the completion.
int st_strengthen_star::animLastFrame() const
{
    return m_anim ? std::max(0, m_anim->get_frame_count() - 1) : 0;
}

// Visibility is decided by comparing enum values, so the order of StarState matters: 2 to 4 show
// the fill clip, 5 and 6 the big star, and 0 and 1 neither.
void st_strengthen_star::setState(StarState state, int target)
{
    m_state = state;
    m_target = target;
    SetClipVisible(m_anim, state >= STAR_FILLING && state <= STAR_PARTIAL_FILLED);
    SetClipVisible(m_bigStar, state >= STAR_COMPLETING);
    switch (state) {
    case STAR_EMPTY:
    case STAR_START: StopClipOnFrame(m_anim, 0); break;
    case STAR_PARTIAL:
    case STAR_PARTIAL_FILLED: StopClipOnFrame(m_anim, target); break;
    case STAR_FILLING:
        if (m_anim)
            RoradeVO::GotoFrame(m_anim, 0, true, target);
        break;
    case STAR_COMPLETING:
        if (m_bigStar)
            RoradeVO::GotoFrame(m_bigStar, 0, true, -1);
        break;
    case STAR_FULL:
        if (m_bigStar)
            StopClipOnFrame(m_bigStar, std::max(0, m_bigStar->get_frame_count() - 1));
        break;
    }
}

bool st_strengthen_star::advance()
{
    // A waiting star becomes a filling one and is tested in the same call, so a star whose target
    // is frame 0 settles at once.
    if (m_state == STAR_START)
        setState(STAR_FILLING, m_target);
    if (m_state == STAR_FILLING) {
        if (m_anim && m_anim->get_current_frame() < m_target)
            return true;
        // A target on the last frame means the star was earned, so the big star plays next. A
        // lower target is only progress towards it and the star stops there.
        if (m_target >= animLastFrame()) {
            setState(STAR_COMPLETING, m_target);
        } else {
            setState(STAR_PARTIAL_FILLED, m_target);
            StopClipOnFrame(m_bigStar, 0);
            SetClipVisible(m_bigStar, false);
            return false;
        }
        return true;
    }
    if (m_state == STAR_COMPLETING) {
        if (m_bigStar && m_bigStar->get_current_frame() < m_bigStar->get_frame_count() - 1)
            return true;
        setState(STAR_FULL, m_target);
        return false;
    }
    return false;
}

// ---- the window ----

st_strengthen_window::~st_strengthen_window()
{
    destroyEffects();
}

fplayer::character* st_strengthen_window::find(const char* path) const
{
    return m_root ? RoradeVO::Find(path, m_root) : nullptr;
}

void st_strengthen_window::text(fplayer::character* clip, const char* value)
{
    if (m_pMenu && clip)
        m_pMenu->SetSWFText(clip, value ? value : "", eng::video::SColor(0));
}

void st_strengthen_window::uiText(fplayer::character* clip, int id)
{
    text(clip, MenuText(id));
}

// Looks up each clip once under root and puts the window in a neutral look; the fish and slot come
// later through show. A dotted path such as "btn02.text" reaches a clip inside another.
void st_strengthen_window::init(DlgBase* owner, BaseMenu* menu, fplayer::character* root)
{
    m_owner = owner;
    m_pMenu = menu;
    m_root = root;
    m_btnClose = find("btnWindowClose");
    m_txtTime = find("txttime");
    m_txtTitle = find("txttitle");
    m_txtMaxTitle = find("txtmaxtitle");
    m_txtOutcomeLeft = find("text02");
    m_txtOutcomeRight = find("text03");
    m_txtQuality = find("text");
    m_txtRolled = find("text01");
    m_txtCurrentTitle = find("text04");
    m_txtCurrent = find("text05");
    m_txtExplain = find("txtexplain");
    m_progress = find("bgprogress");
    m_btnRoll = find("btn02");
    m_btnRollText = find("btn02.text");
    m_btnKeep = find("btn01");
    m_btnKeepText = find("btn01.text");
    m_ball = find("animball");
    m_ballHighlight = find("animball.bghighlight");
    m_ballCallback = find("animball.displaycallback_3D");
    m_light = find("bglight");
    m_txtResult = find("txtresult");
    m_txtAttri = find("txtattri");
    m_txtTip = find("txttip");
    for (int i = 0; i < 2; ++i) {
        m_txtCost[i] = find(NumberedName("txtconsumption%02d", i + 1).c_str());
    }
    for (fplayer::character* clip : {m_btnClose, m_btnRoll, m_btnKeep, m_ball, m_ballHighlight, m_light, m_progress})
        StopClipOnFrame(clip, 0);
    for (fplayer::character* clip : {m_progress, m_ballHighlight, m_ball, m_light})
        SetClipVisible(clip, false);
    for (int k = 0; k < kStars; ++k) {
        m_stars[k].init(menu, find(NumberedName("bgstar%02d", k + 1).c_str()));
    }
    setStar(0, 0, 0, 0, false);
}

// Blanks the changing texts and writes the fixed captions. show calls it before setInfo, which
// would otherwise have its values wiped.
void st_strengthen_window::initText()
{
    for (fplayer::character* clip : {m_txtQuality, m_txtRolled, m_txtCost[0], m_txtCost[1], m_txtTip, m_txtCurrent,
                                     m_txtResult, m_txtAttri})
        text(clip, "");
    uiText(m_txtTitle, 1794);
    uiText(m_txtMaxTitle, 1622);
    uiText(m_txtCurrentTitle, 1782);
    uiText(m_txtExplain, 2195);
    uiText(m_btnRollText, 1867);
    uiText(m_btnKeepText, 1776);
}

bool st_strengthen_window::isVisible() const
{
    return m_root && m_root->m_visible;
}

// Hiding only frees the effects and leaves the roll state as it is, because update does nothing
// while the window is hidden. Showing resets that state, and does so before setInfo, so the slot
// is drawn as idle and not as a roll result.
void st_strengthen_window::show(bool visible, int fish, int slot)
{
    SetClipVisible(m_root, visible);
    if (!visible) {
        destroyEffects();
        return;
    }
    initText();
    m_fish = fish;
    m_slot = slot;
    m_refreshRequested = false;
    m_starsAnimating = false;
    m_state = STATE_IDLE;
    m_elapsed = 0;
    m_noticePending = false;
    SetClipVisible(m_light, false);
    showBall(true);
    setInfo(fish, slot);
    SetTxtAlpha(100);
    SetClipFrame(m_ball, 0);
    showEffect(true);
}

// Finds the record by fish id on each call and moves m_fish to the index where it stands now. The
// pointer is good only until the game's list changes, so it must not be kept.
st_strengthen_info* st_strengthen_window::shownRecord()
{
    Game* game = Game::getInstance();
    if (!game || !m_hasRecord)
        return nullptr;
    std::vector<st_strengthen_info>& records = game->m_vecStrengthenInfo;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].characterId == m_fishId) {
            m_fish = int(i);
            return &records[i];
        }
    return nullptr;
}

st_strengthen_attri* st_strengthen_window::shownSlot()
{
    st_strengthen_info* record = shownRecord();
    if (!record || m_slot < 0 || size_t(m_slot) >= record->attributes.size())
        return nullptr;
    return &record->attributes[size_t(m_slot)];
}

void st_strengthen_window::refreshInfo()
{
    // shownRecord has to run first because it corrects m_fish: if the fish moved from index 3 to
    // 1, setInfo is called with 1.
    if (shownRecord())
        setInfo(m_fish, m_slot);
    else
        m_hasRecord = false;
}

void st_strengthen_window::getAttriText(const st_strengthen_attri& slot, kqv::string_t<512u>& left,
                                        kqv::string_t<512u>& right)
{
    left.clear();
    right.clear();
    const size_t count = slot.maxima.size();
    for (size_t e = 0; e < count; ++e) {
        kqv::string_t<512u> line;
        // Entries alternate between the columns, and each but the last in its column ends with a
        // line break. With five entries, 0, 2 and 4 go left and 1 and 3 go right, and only 0, 1
        // and 2 get a break.
        GetAttributeText(slot.maxima[e].first, slot.maxima[e].second, line, true);
        if (e + 2 < count)
            line += char(10);
        (e % 2 == 0 ? left : right) += line;
    }
}

// Redraws the slot and recomputes m_needed, m_highlight and, for a roll on a detailed slot,
// m_sameKind, which the click and reveal code read later. An index outside the list leaves the
// window without a record, so shownSlot then returns null.
void st_strengthen_window::setInfo(int fish, int slot)
{
    m_hasRecord = false;
    m_highlight = false;
    Game* game = Game::getInstance();
    if (!game || fish < 0 || size_t(fish) >= game->m_vecStrengthenInfo.size())
        return;
    const st_strengthen_info& record = game->m_vecStrengthenInfo[size_t(fish)];
    // The id and the flag are set before shownSlot is called, since it finds the slot through
    // them.
    m_hasRecord = true;
    m_fishId = record.characterId;
    m_fish = fish;
    m_slot = slot;
    st_strengthen_attri* attr = shownSlot();
    if (!attr)
        return;
    for (fplayer::character* clip : {m_txtQuality, m_txtRolled, m_txtCost[0], m_txtCost[1], m_txtTip})
        text(clip, "");
    // detail1 star level, detail2 kind, detail3 value, detail4/5 progress and its need, detail7 quality.
    const int stars = StrengthenShownStars(*attr);
    // During a roll the stars start from the count last drawn, so only the gain is animated; when
    // idle they are placed directly.
    if (rolling()) {
        m_starsAnimating = true;
        setStar(m_starsShownBefore, stars + 1, attr->detail4, attr->detail5, true);
    } else {
        m_starsAnimating = false;
        setStar(stars, stars + 1, attr->detail4, attr->detail5, false);
    }
    m_starsShownBefore = stars;
    uiText(m_txtTitle, 1794);
    if (attr->hasDetail) {
        if (rolling()) {
            SetAttributeAddInfo(m_pMenu, m_txtRolled, m_rolledKind, m_rolledValue);
            m_sameKind = attr->detail2 == m_rolledKind;
            buttonFrame(m_btnKeep, kRollDisabledFrame);
            // Only qualities 0 to 4 have a line, and 3 and 4 also ask for the light and sound that
            // reveal adds at its end.
            if (m_rolledQuality <= 4) {
                text(m_txtQuality, FillText(MenuText(1618), {EnhanceQualityName(int(m_rolledQuality))}, 512).c_str());
                m_highlight = m_rolledQuality >= 3;
            }
        } else if (attr->detail3 != 0) {
            SetAttributeAddInfo(m_pMenu, m_txtCurrent, attr->detail2, attr->detail3);
        }
    }
    // At multiplier 1 the text counts the rolls left before the price rises, so a counter of 7
    // under a threshold of 10 shows 3. At a higher multiplier it shows the multiplier.
    const std::pair<uint32_t, uint32_t> step = RollPriceStep(*game);
    if (step.second == 1) {
        // Past the last step the count would go below zero: show none left.
        const long long left = std::max(0LL, (long long)step.first - (long long)game->m_strengthenValue1);
        text(m_txtTime, RollFormatNumber(1793, left).c_str());
    } else {
        text(m_txtTime, RollFormatNumber(1795, step.second).c_str());
    }
    // While a roll is in progress the outcome columns keep what the last idle call wrote.
    if (!rolling()) {
        kqv::string_t<512u> left, right;
        getAttriText(*attr, left, right);
        text(m_txtOutcomeLeft, left.c_str());
        text(m_txtOutcomeRight, right.c_str());
    }
    for (size_t i = 0; i < 2; ++i) {
        // Cleared first so that a slot with fewer than two costs keeps no need from an earlier
        // slot. A cost of 150 at multiplier 2 becomes 300.
        m_needed[i] = 0;
        if (i >= attr->costs.size())
            continue;
        // A count times a multiplier past 32 bits stays at the most a count can say.
        m_needed[i] = uint32_t(std::min<uint64_t>(uint64_t(attr->costs[i].second) * step.second, UINT32_MAX));
        text(m_txtCost[i], RollCostText(attr->costs[i].first, m_needed[i]).c_str());
    }
    uiText(m_btnRollText, 1867);
    uiText(m_txtTip, 1858);
    // A slot with flagA set can be rolled only once its record is limitBroken. The test ignores
    // the roll state, so the button opens again at the reveal's refresh, and a new roll then cuts
    // the reveal short through resetToIdle.
    const bool open = attr->hasDetail && (!attr->flagA || record.limitBroken);
    buttonFrame(m_btnRoll, open ? 0 : kRollDisabledFrame);
    // Keep opens only for a roll result whose kind differs from the slot's current kind.
    buttonFrame(m_btnKeep, rolling() && attr->hasDetail && !m_sameKind ? 0 : kRollDisabledFrame);
}

void st_strengthen_window::buttonFrame(fplayer::character* button, int frame)
{
    StopClipOnFrame(button, frame);
}

// Stars up to full are complete, those past upto are empty, and star upto shows the progress.
// Animating with full 2, upto 4, progress 30 of 60 and a 61-frame clip, star 3 fills to frame 60
// and completes, star 4 stops at frame 30 and star 5 stays empty.
void st_strengthen_window::setStar(int full, int upto, uint32_t progress, uint32_t needed, bool animate)
{
    for (int k = 1; k <= kStars; ++k) {
        st_strengthen_star& star = m_stars[k - 1];
        const int frames = star.m_anim ? star.m_anim->get_frame_count() : 0;
        // The product is taken in 64 bits so that large progress values do not overflow, and a
        // need of 0 counts as no progress instead of dividing by it.
        const int partial = needed < 1 ? 0 : int(uint64_t(progress) * uint64_t(std::max(0, frames - 1)) / needed);
        if (k <= full)
            star.setState(STAR_FULL, star.animLastFrame());
        else if (k > upto)
            star.setState(STAR_EMPTY, 0);
        else if (animate)
            star.setState(STAR_START, k < upto ? star.animLastFrame() : partial);
        else if (k < upto)
            star.setState(STAR_FULL, star.animLastFrame());
        else
            star.setState(STAR_PARTIAL, partial);
    }
}

// Moves only the first unfinished star on each update, so the stars fill one after another from
// the left. The pace follows the update calls, not the elapsed time.
void st_strengthen_window::advanceStars()
{
    if (!m_starsAnimating)
        return;
    for (st_strengthen_star& star : m_stars)
        if (star.m_state == STAR_START || star.m_state == STAR_FILLING || star.m_state == STAR_COMPLETING) {
            star.advance();
            return;
        }
    m_starsAnimating = false;
}

void st_strengthen_window::SetTxtAlpha(int alpha)
{
    const float a = float(std::min(alpha, 100));
    SetClipMember(m_txtQuality, "_alpha", a);
    SetClipMember(m_txtRolled, "_alpha", a);
}

// Replaces whichever effect is running, so at most one of the two handles is set afterwards. A
// handle of 0 means none.
void st_strengthen_window::showEffect(bool idle)
{
    EffectManager* effects = EffectManager::s_instance.get();
    int& created = idle ? m_idleEffect : m_rollEffect;
    int& other = idle ? m_rollEffect : m_idleEffect;
    if (effects) {
        if (created)
            effects->DestoryEffectInstance(created);
        if (other)
            effects->DestoryEffectInstance(other);
    }
    created = 0;
    other = 0;
    if (!effects)
        return;
    const int handle = effects->CreateEffectInstance(idle ? kRollIdleEffect : kRollRollingEffect);
    // A negative handle is a failed creation; the field stays 0 so that it is never passed on for
    // destruction.
    if (handle < 0)
        return;
    effects->SetPosition(handle, eng::core::vector3d<float>(0, 0, 0));
    // The instance has to outlive its own playback because the stored handle is used again to
    // destroy it.
    effects->SetDestroyWhenFinish(handle, false);
    created = handle;
}

// Zeroing the handles makes a repeated call do nothing, as when the window is hidden and then
// destructed.
void st_strengthen_window::destroyEffects()
{
    if (EffectManager* effects = EffectManager::s_instance.get())
        for (int handle : {m_idleEffect, m_rollEffect})
            if (handle)
                effects->DestoryEffectInstance(handle);
    m_idleEffect = 0;
    m_rollEffect = 0;
}

// Showing the ball also blanks the result texts and fades them out fully. A caller that wants text
// must fill it afterwards and restore the alpha, as show and resetToIdle do.
void st_strengthen_window::showBall(bool visible)
{
    if (!m_ball)
        return;
    if (visible) {
        for (fplayer::character* clip : {m_txtQuality, m_txtRolled, m_txtCost[0], m_txtCost[1], m_txtTip})
            text(clip, "");
        SetTxtAlpha(0);
        SetClipFrame(m_ballHighlight, 0);
        SetClipVisible(m_ballHighlight, false);
    } else {
        SetClipFrame(m_ball, 0);
    }
    SetClipVisible(m_ball, visible);
}

// The state goes to idle first so that refreshInfo draws the slot's stored values, and refreshInfo
// follows showBall because that call blanks the texts. The m_rolled fields are left alone, since
// refreshAttri still needs them after a keep.
void st_strengthen_window::resetToIdle()
{
    m_state = STATE_IDLE;
    m_elapsed = 0;
    m_noticePending = false;
    SetClipVisible(m_light, false);
    showBall(true);
    refreshInfo();
    SetTxtAlpha(100);
    SetClipFrame(m_ball, 0);
    showEffect(true);
}

void st_strengthen_window::update(int ms)
{
    if (!isVisible())
        return;
    advanceStars();
    switch (m_state) {
    // The click only marks the roll as sent; the next update blanks the texts and swaps in the
    // rolling effect. STATE_WAITING then has no case of its own and lasts until m_state is changed
    // from outside.
    case STATE_ROLL_SENT:
        showBall(true);
        showEffect(false);
        m_state = STATE_WAITING;
        break;
    case STATE_REVEALING: reveal(ms); break;
    case STATE_HIGHLIGHT:
        if (!m_ballHighlight || m_ballHighlight->get_current_frame() >= m_ballHighlight->get_frame_count() - 1) {
            SetClipVisible(m_ballHighlight, false);
            m_state = STATE_END;
        }
        break;
    case STATE_END:
        showEffect(true);
        m_state = STATE_IDLE;
        m_elapsed = 0;
        if (m_noticePending) {
            m_noticePending = false;
            RollPlaySound(kRollSoundNotice);
            sessionui::ShowNotice(MenuText(kRollNoticeText));
        }
        break;
    case STATE_FAILED:
        resetToIdle();
        ShowOperateFailedTip();
        break;
    default: break;
    }
}

// Each timed step fires on the call where the elapsed time crosses its mark, so it runs once
// however long the frames are: going from 80 to 120 ms triggers the 100 ms refresh. The count
// starts at the 0 set by clickRoll, as waiting does not add to it.
void st_strengthen_window::reveal(int ms)
{
    const int before = m_elapsed;
    m_elapsed += ms;
    if (before < kRevealInfoMs && m_elapsed >= kRevealInfoMs) {
        // The refresh comes before the keep check below because setInfo decides m_sameKind; one
        // long frame can cross both marks.
        refreshInfo();
        m_refreshRequested = true;
        SetTxtAlpha(0);
        RollPlaySound(kRollSoundReveal);
    }
    if (before < kRevealKeepMs && m_elapsed >= kRevealKeepMs && m_btnKeep && m_btnKeep->m_visible && !m_sameKind)
        buttonFrame(m_btnKeep, 0);
    if (m_elapsed >= kRevealInfoMs)
        SetTxtAlpha((m_elapsed - kRevealInfoMs) * 100 / (kRevealEndMs - kRevealInfoMs));
    if (m_elapsed < kRevealEndMs)
        return;
    m_state = STATE_HIGHLIGHT;
    m_elapsed = 0;
    SetClipVisible(m_light, m_highlight);
    if (m_highlight)
        RollPlaySound(kRollSoundNotice);
    if (m_ballHighlight) {
        RoradeVO::GotoFrame(m_ballHighlight, 0, true, -1);
        m_ballHighlight->m_visible = true;
    }
}

// A disabled button still counts as hit but keeps its frame; moving it to 1 would make it
// clickable.
bool st_strengthen_window::onPressed(const fplayer::character* ch)
{
    for (fplayer::character* button : {m_btnClose, m_btnRoll, m_btnKeep})
        if (ch && ch == button) {
            if (button->get_current_frame() != kRollDisabledFrame)
                StopClipOnFrame(button, 1);
            return true;
        }
    return false;
}

bool st_strengthen_window::onReleased(const fplayer::character* ch)
{
    for (fplayer::character* button : {m_btnClose, m_btnRoll, m_btnKeep})
        if (ch && ch == button) {
            if (button->get_current_frame() != kRollDisabledFrame)
                StopClipOnFrame(button, 0);
            return true;
        }
    return false;
}

// A click on a disabled button is consumed without any action.
bool st_strengthen_window::onClicked(const fplayer::character* ch)
{
    if (!ch || (ch != m_btnClose && ch != m_btnRoll && ch != m_btnKeep))
        return false;
    if (ch->get_current_frame() == kRollDisabledFrame)
        return true;
    if (ch == m_btnRoll)
        clickRoll();
    else if (ch == m_btnKeep)
        clickKeep();
    else
        show(false, m_fish, m_slot);
    return true;
}

// Relies on m_needed from the last setInfo for this slot, with the multiplier already applied. It
// stops at the first cost that falls short, so only one shortage is reported.
bool st_strengthen_window::costsAffordable(const st_strengthen_attri& slot)
{
    for (size_t i = 0; i < 2 && i < slot.costs.size(); ++i) {
        const uint32_t type = slot.costs[i].first;
        // Types 4, 2 and 1 are currencies and map to money kinds 2, 0 and 1; -1 sends any other
        // type to the bag count.
        const int money = type == 4 ? 2 : type == 2 ? 0 : type == 1 ? 1 : -1;
        if (money >= 0) {
            // The need is capped before it becomes an int; a value such as 3000000000 would
            // otherwise turn negative.
            if (!IsMoneyEnough(money, int(std::min<uint32_t>(m_needed[i], INT32_MAX)), true, m_owner, nullptr))
                return false;
            continue;
        }
        if (m_needed[i] != 0 && RollOwnedCount(type) < m_needed[i]) {
            kqv::string_t<512> name;
            GetItemAttriName(int(type), name);
            sessionui::ShowNotice(FillText(MenuText(kRollMissingItemText), {name.c_str()}));
            return false;
        }
    }
    return true;
}

void st_strengthen_window::clickRoll()
{
    // A notice still pending is shown now because resetToIdle would drop it.
    if (m_noticePending) {
        m_noticePending = false;
        RollPlaySound(kRollSoundNotice);
        sessionui::ShowNotice(MenuText(kRollNoticeText));
    }
    SetClipVisible(m_light, false);
    const st_strengthen_attri* attr = shownSlot();
    if (!attr || !costsAffordable(*attr))
        return;
    const uint32_t slotId = attr->attrId, stars = attr->detail1;
    // The reset comes before the lines below because it sets the state to idle and reopens the
    // buttons through setInfo; run later, it would undo the sent state and allow a second click.
    resetToIdle();
    m_state = STATE_ROLL_SENT;
    m_elapsed = 0;
    buttonFrame(m_btnRoll, kRollDisabledFrame);
    buttonFrame(m_btnKeep, kRollDisabledFrame);
    m_sameKind = false;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendEnhanceCharacterAttr(false, m_fishId, slotId, stars, 0);
    StartEnhanceWait();
}

// The slot takes the rolled result only once the server confirms the keep (refreshAttri).
void st_strengthen_window::clickKeep()
{
    const st_strengthen_attri* attr = shownSlot();
    if (attr)
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendSaveEnhanceCharacterAttr(m_fishId, attr->attrId);
    m_refreshRequested = true;
    resetToIdle();
}

// A confirmation for a fish or slot no longer shown is ignored, as the m_rolled fields belong to
// the shown one. The result is written into the game's own record, so later refreshes draw it;
// star level and progress stay as they are.
void st_strengthen_window::refreshAttri(uint32_t fishId, uint32_t slotId)
{
    st_strengthen_attri* attr = shownSlot();
    if (!attr || m_fishId != fishId || attr->attrId != slotId)
        return;
    m_refreshRequested = true;
    attr->detail2 = m_rolledKind;
    attr->detail3 = m_rolledValue;
    attr->detail7 = m_rolledQuality;
    SetAttributeAddInfo(m_pMenu, m_txtCurrent, attr->detail2, attr->detail3);
}
