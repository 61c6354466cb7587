/*
 * Keeps the list of unclaimed reward tiers, shows the selected one and sends its claim.
 * SetRechargeInfo rebuilds the list and refills the tab book and both reward books; a click on a
 * tab changes m_selected and refills the reward rows and texts from that tier. Update keeps the
 * claim button in step with the tier's status, and displayCallback draws the previews that the
 * fill methods prepared. Init has to run first, because it finds the clips and measures the places
 * that the later steps move. Claim and ToRecharge both hide the ladder and lead on to another
 * screen.
 */
#include "Game/menu/DlgFirstConsume.h"

#include "Game/menu/ScreenBoxes.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgRechargeGift.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/RechargeRewards.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/utils/StringUtils.h"
#include "fplayer/src/fplayer/character.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

constexpr int kLadderTierText = 1408;
constexpr int kLadderFirstTierText = 2060;
constexpr int kLadderReachedText = 1371;
constexpr int kLadderRestText = 1370;
constexpr int kLadderFirstRestText = 2049;
constexpr int kLadderClaimText = 1372;
constexpr int kLadderClaimedText = 1320;
constexpr int kLadderTopUpText = 1373;
constexpr int kLadderMailSlot = 71;
constexpr int kLadderSubmenuSlot = 70;
constexpr int kLadderScrollMode = 1;
// Pi/6 radians a second, or 30 degrees, so a full turn takes 12 seconds.
constexpr float kLadderTurnPerMs = 3.14159265f / 6.0f / 1000.0f;
constexpr float kLadderFullTurn = 6.2831855f;

// Gives null when the lobby menu does not exist or when the slot holds no dialog of type D, so
// callers need a single check.
template <class D>
D* LadderLobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

bool LadderShowing(DlgBase* dlg)
{
    return dlg && dlg->IsShow();
}

} // namespace

DlgFirstConsume::DlgFirstConsume(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgFirstConsume::Init()
{
    DlgBase::Init();
    InitButtonChr(m_btnClose, "btnWindowClose", nullptr, true, ADJUST_NONE);
    m_btnSure = FindUnder("btnSure");
    // This button rests on frame 2 and is pressed on frame 3, as onPressed and onReleased set it.
    SetClipFrame(m_btnSure, 2);
    m_sureLabel = m_btnSure ? FindUnder("textqu", m_btnSure) : nullptr;
    m_btnClaim = FindUnder("btnqu");
    // The claim button itself stays on frame 2. Its normal, pressed and disabled looks are frames
    // of the nested state clip found next.
    SetClipFrame(m_btnClaim, 2);
    m_claimState = m_btnClaim ? FindUnder("bgSure", m_btnClaim) : nullptr;
    SetClipFrame(m_claimState, kClaimNormal);
    m_claimLabel = m_btnClaim ? FindUnder("textqu", m_btnClaim) : nullptr;
    m_tierTitle = FindUnder("bgchongzhikuang.text");
    // Clip names count from 01 and the arrays from 0, so bgtab01 becomes m_tabs[0].
    for (int n = 1; n <= kTabViews; ++n) {
        TabView& tab = m_tabs[n - 1];
        tab.clip = FindUnder(NumberedName("bgtab.bgtabtab.animtabtab.bgtab%02d", n).c_str());
        tab.button = tab.clip ? FindUnder("btnanniu", tab.clip) : nullptr;
        SetClipFrame(tab.button, 0);
        tab.text = tab.clip ? FindUnder("text", tab.clip) : nullptr;
    }
    for (int n = 1; n <= kRewardViews; ++n) {
        RewardView& large = m_largeViews[n - 1];
        large.clip = FindUnder(NumberedName("bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu%02d", n).c_str());
        if (large.clip) {
            large.drawClip = FindUnder("displayCallback", large.clip);
            large.plus = FindUnder("bgjiahao", large.clip);
            large.text = FindUnder("text1", large.clip);
        }
        // Small views look up no plus clip, so their plus pointer stays null.
        RewardView& small = m_smallViews[n - 1];
        small.clip = FindUnder(NumberedName("rewardline.group.anim.bgshuzhi%02d", n).c_str());
        if (small.clip) {
            small.drawClip = FindUnder("displayCallback", small.clip);
            small.text = FindUnder("text", small.clip);
        }
    }
    m_tabArea = FindUnder("bgtab.btnscroll");
    m_largeArea = FindUnder("bgchongzhitu.btnscroll");
    m_smallArea = FindUnder("rewardline.btnscroll");
    SetClipFrame(FindUnder("bgchongzhitu.bgchongzhigun"), 0);
    m_leftSlotX = GetClipMember(m_largeViews[0].clip, "_x");
    // The gap is the designed pitch less 50. With the first two views at 100 and 300 it is 150,
    // and InitItemBook adds the 50 again wherever it needs the full pitch.
    m_slotGap = GetClipMember(m_largeViews[1].clip, "_x") - m_leftSlotX - 50.0f;
    _InitText();
    Show(false);
    // Update runs the books even before a tier list arrives, so they get their touch areas here;
    // SetUpBook sets them again after each reset.
    m_tabBook.m_pTouchArea = m_tabArea;
    m_largeBook.m_pTouchArea = m_largeArea;
    m_smallBook.m_pTouchArea = m_smallArea;
    return true;
}

void DlgFirstConsume::_InitText()
{
    SetText(m_tierTitle, "");
    SetText(m_claimLabel, "");
    if (m_pDlgChr)
        SetText(FindUnder("text"), "");
    SetText(m_sureLabel, CStringManager::GetString(kLadderTopUpText));
}

void DlgFirstConsume::Show(bool show)
{
    if (show) {
        // This blanks the title and the body text, so SetTittleTxt must come after it to write
        // them again from the tiers already held.
        _InitText();
        // Falling back to 0 does not promise a selection: with no tiers HasSelection stays false,
        // and m_tiers must not be indexed before it is checked.
        if (!HasSelection())
            m_selected = 0;
        if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
            web->getRechargeInfoAsync(&WebServiceData::CallBackRechargeInfo, nullptr, nullptr);
        SetTittleTxt();
    }
    DlgBase::Show(show);
}

bool DlgFirstConsume::IsShow()
{
    // Reads the clip's own visibility; without a clip the ladder counts as hidden.
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgFirstConsume::Update(int ms)
{
    DlgBase::Update(ms);
    if (!HasSelection())
        m_selected = 0;
    // Refreshing on each update means that a new selection, a new list or a claim reply reaches
    // the button without a call of its own.
    UpdateRewardStatus();
    m_tabBook.Update(ms);
    m_largeBook.Update(ms);
    m_smallBook.Update(ms);
}

// Replaces the whole list and selects its first entry. The first top-up reward goes in front if it
// has awards, and entries with status 2 are left out. For example, an open first reward and portal
// tiers with status 1, 2 and 0 give three tabs: the first reward, then the tiers with status 1 and
// 0. The books are filled after m_selected is reset because the reward rows are taken from the
// selected tier.
void DlgFirstConsume::SetRechargeInfo(const std::vector<RechargeInfo>& tiers)
{
    m_tiers.clear();
    WebServiceData* data = WebServiceData::s_instance.get();
    const FirstRechargeInfo first = data ? data->CopyFirstRecharge() : FirstRechargeInfo();
    if (!first.awards.empty() && first.status != 2) {
        m_tiers.push_back(FirstRechargeTier(first));
    }
    for (const RechargeInfo& tier : tiers)
        if (tier.status != 2)
            m_tiers.push_back(tier);
    m_selected = 0;
    InitTittleBook();
    InitItemBook();
    SetTittleTxt();
    // The home screen learns whether any reward is left, but only while it is showing.
    if (auto* home = LadderLobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM); home && home->IsShow())
        home->RefreshFirstRechargeState(!m_tiers.empty());
}

std::string DlgFirstConsume::TabText(const RechargeInfo& tier) const
{
    // An empty name marks the first top-up reward; SetTittleTxt and Claim tell the two kinds of
    // tier apart in the same way.
    if (tier.name.empty())
        return MenuText(kLadderFirstTierText);
    // The tab's 128-byte text, cut before a whole character.
    std::string text = MenuText(kLadderTierText) + tier.name;
    text.resize(Utf8FitLength(text.c_str(), 127));
    return text;
}

void DlgFirstConsume::SetTittleTxt()
{
    if (!HasSelection())
        return;
    const RechargeInfo& tier = m_tiers[m_selected];
    const std::string tab = TabText(tier);
    SetText(m_tierTitle, tab.c_str());
    std::string body;
    if (!tier.name.empty()) {
        // With a quantity of 500 and a total of 380 the text asks for 120 more. At a total of 500
        // or above the rest is below 1 and the reached text is used instead.
        const int rest = tier.quantity - tier.user_total_reefgem;
        if (rest < 1) {
            body = FillText(CStringManager::GetString(kLadderReachedText), {tab}, 256);
        } else {
            kqv::string_t<256> amount;
            GetHtmlString(GetMoneyTextOrAvatarName(3, rest).c_str(), amount, false,
                          eng::video::SColor(58, 190, 244, 255));
            body = FillText(CStringManager::GetString(kLadderRestText), {amount.c_str(), tab}, 256);
        }
    } else {
        // The first top-up reward does not compute a rest: its amount is a text from the web
        // service, and stays empty when that service does not exist.
        std::string amount;
        if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
            amount = web->getString("FIRST_TOPUP_AMOUNT", true).c_str();
        kqv::string_t<256> coloured;
        GetHtmlString(amount.c_str(), coloured, false, eng::video::SColor(58, 190, 244, 255));
        body = FillText(CStringManager::GetString(kLadderFirstRestText), {coloured.c_str()}, 256);
    }
    if (m_pDlgChr)
        SetText(FindUnder("text"), body.c_str());
}

// Shared set-up of the three lists. It resets the book, gives it its clips and counts, measures it
// and fills its views from the first entry. It may be called again for each new tier list or
// selection, and the data vector must be ready before the call because the fill method reads it.
void DlgFirstConsume::SetUpBook(Book<DlgFirstConsume>& book, fplayer::character* area, int count,
                                fplayer::character* group, fplayer::character* view0, fplayer::character* view1,
                                int axis, int filledRows, int perPage, int (DlgFirstConsume::*fill)(int, int, int))
{
    book.ResetBook();
    book.m_pTouchArea = area;
    book.SetCommonInfo(m_pMenu, this, fill, nullptr, true);
    book.SetItemCount(count);
    book.SetAxis(axis);
    book.m_pListClip = group;
    book.m_pSlotClip0 = view0;
    book.m_pSlotClip1 = view1;
    book.m_perRow = 1;
    book.m_slotRows = filledRows;
    // Six views suit both reward rows; InitTittleBook raises the number for the tabs afterwards.
    book.m_slotCount = kRewardViews;
    book.m_visibleRows = perPage;
    SetClipFrame(group, 0);
    // Pitch and scroll range are measured on real clips, so this part is skipped when the group or
    // one of the first two views was not found.
    if (group && view0 && view1) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
        book.m_scrollBar.Init(kLadderScrollMode, m_pMenu, nullptr, float(perPage), float(count));
    }
    // Every view is filled once, scrolled or not.
    for (int view = 0; view < book.m_slotCount; ++view)
        (this->*fill)(view, view, 1);
}

void DlgFirstConsume::InitTittleBook()
{
    SetUpBook(m_tabBook, m_tabArea, static_cast<int>(m_tiers.size()), FindUnder("bgtab.bgtabtab"), m_tabs[0].clip,
              m_tabs[1].clip, 2, 7, 4, &DlgFirstConsume::FillTittleSlot);
    // SetUpBook has filled just the first six views, so the two remaining tabs are added to the
    // count and filled here.
    m_tabBook.m_slotCount = kTabViews;
    for (int view = kRewardViews; view < kTabViews; ++view)
        FillTittleSlot(view, view, 1);
}

// Puts one tier on one tab, or hides the tab when there is no such tier. The return value is the
// index after the given one on every path, as in the other two fill methods.
int DlgFirstConsume::FillTittleSlot(int view, int tier, int)
{
    if (view < 0 || view >= kTabViews)
        return tier + 1;
    TabView& tab = m_tabs[view];
    if (tier < 0 || tier >= static_cast<int>(m_tiers.size())) {
        SetClipVisible(tab.clip, false);
        return tier + 1;
    }
    SetClipVisible(tab.clip, true);
    SetText(tab.text, TabText(m_tiers[tier]).c_str());
    return tier + 1;
}

// Splits the selected tier's awards into the two rows. Items whose store row has a model type from
// 0 to 2 become large previews; everything else, including items without a store row, goes to the
// small row. Both rows end up empty without a selection.
void DlgFirstConsume::GetRecentReward()
{
    m_large.clear();
    m_small.clear();
    if (!HasSelection())
        return;
    for (const RechargeRewardItem& award : m_tiers[m_selected].awards) {
        if (award.type == "item") {
            const Store* row = RechargeRewardStore(award.id);
            const int kind = row ? ModelPoolKey::GetModelType(row) : -1;
            if (kind >= 0 && kind <= 2) {
                m_large.push_back(award);
                continue;
            }
        }
        m_small.push_back(award);
    }
    // A large row with fewer than two entries borrows the first cash award from the small row. One
    // model item, one cash award and one other item give two large previews and one small. The
    // loop ends right after the erase, so the shifted indexes are never used.
    if (m_large.size() < 2) {
        for (size_t i = 0; i < m_small.size(); ++i) {
            if (m_small[i].type != "cash")
                continue;
            m_large.push_back(m_small[i]);
            m_small.erase(m_small.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

// Refills both reward rows for the selected tier. The split must come first, since the books take
// their counts from it, and the final places of the first two views are set after the book has
// measured them.
void DlgFirstConsume::InitItemBook()
{
    GetRecentReward();
    const int n = static_cast<int>(m_large.size());
    // The list measures its pitch on the first two views: they stand in their designed places
    // while it does, whatever the last tier moved.
    SetClipMember(m_largeViews[0].clip, "_x", m_leftSlotX);
    SetClipMember(m_largeViews[1].clip, "_x", m_leftSlotX + m_slotGap + 50.0f);
    SetUpBook(m_largeBook, m_largeArea, n, FindUnder("bgchongzhitu.bgchongzhigun"), m_largeViews[0].clip,
              m_largeViews[1].clip, 1, 6, 2, &DlgFirstConsume::FillItemSlot);
    // The first two views keep the designed spacing around one or two rewards.
    float first = m_leftSlotX, second = m_leftSlotX + m_slotGap + 50.0f;
    // With designed places 100 and 300, the gap is 150: a single reward stands at 250, and two
    // stand at 150 and 350, which is the same middle and still 200 apart. Three or more keep 100
    // and 300.
    if (n == 1) {
        first = m_leftSlotX + m_slotGap;
    } else if (n == 2) {
        first = m_leftSlotX + m_slotGap / 2 - 25.0f;
        second = m_leftSlotX + m_slotGap * 1.5f + 25.0f;
    }
    SetClipMember(m_largeViews[0].clip, "_x", first);
    SetClipMember(m_largeViews[1].clip, "_x", second);
    InitSmallItemBook();
    // Each new selection starts its models from the same angle, a quarter turn back.
    m_turn = eng::core::vector3d<float>(0, -3.14159265f / 2, 0);
}

int DlgFirstConsume::FillItemSlot(int view, int reward, int)
{
    if (view < 0 || view >= kRewardViews)
        return reward + 1;
    RewardView& v = m_largeViews[view];
    if (reward < 0 || reward >= static_cast<int>(m_large.size())) {
        SetClipVisible(v.clip, false);
        return reward + 1;
    }
    SetClipVisible(v.clip, true);
    const RechargeRewardItem& r = m_large[reward];
    if (r.type == "item") {
        // GetRecentReward lets an item into the large row only if its store row was found. Items
        // show their name, other rewards a picture and a count such as x5.
        if (const Store* row = RechargeRewardStore(r.id)) {
            RechargeRewardLargeModel(row, v.preview);
            SetText(v.text, StoreName(*row).c_str());
        }
    } else if (const char* picture = RechargeRewardPicture(r.type)) {
        // A fresh ModelInfo removes the model that an earlier tier may have left in this view, so
        // the picture stands alone.
        v.preview = ModelInfo();
        v.preview.m_picture = picture;
        SetText(v.text, FillText("x%d", {r.count}, 32).c_str());
    }
    // The plus joins a reward to the next one, so the last has none: of three rewards, the first
    // two show it.
    SetClipVisible(v.plus, reward + 1 < static_cast<int>(m_large.size()));
    return reward + 1;
}

void DlgFirstConsume::InitSmallItemBook()
{
    SetUpBook(m_smallBook, m_smallArea, static_cast<int>(m_small.size()), FindUnder("rewardline.group"),
              m_smallViews[0].clip, m_smallViews[1].clip, 1, 5, 3, &DlgFirstConsume::FillSmallItemSlot);
}

int DlgFirstConsume::FillSmallItemSlot(int view, int reward, int)
{
    if (view < 0 || view >= kRewardViews)
        return reward + 1;
    RewardView& v = m_smallViews[view];
    if (reward < 0 || reward >= static_cast<int>(m_small.size())) {
        SetClipVisible(v.clip, false);
        // Emptying the preview keeps displayCallback from passing on the last tier's reward for a
        // hidden view.
        v.preview = ModelInfo();
        return reward + 1;
    }
    SetClipVisible(v.clip, true);
    const RechargeRewardItem& r = m_small[reward];
    RechargeRewardSmallPreview(r, v.preview);
    SetText(v.text, FillText("x%d", {r.count}, 32).c_str());
    return reward + 1;
}

// Sets the claim button from the tier's status. The frame is more than a look: onPressed,
// onReleased and onClicked read it to decide whether the button may react, so a disabled frame
// here also blocks the claim.
void DlgFirstConsume::UpdateRewardStatus()
{
    if (!HasSelection())
        return;
    switch (m_tiers[m_selected].status) {
    case 0:
        SetClipFrame(m_claimState, kClaimDisabled);
        SetText(m_claimLabel, CStringManager::GetString(kLadderClaimText));
        break;
    case 1:
        // An open claim keeps the button disabled. Otherwise a pressed frame is left alone,
        // because this runs on every update and would wipe out the press while the finger is still
        // down.
        if (m_claimAwaited)
            SetClipFrame(m_claimState, kClaimDisabled);
        else if (m_claimState && m_claimState->get_current_frame() != kClaimPressed)
            SetClipFrame(m_claimState, kClaimNormal);
        SetText(m_claimLabel, CStringManager::GetString(kLadderClaimText));
        break;
    case 2:
        SetClipFrame(m_claimState, kClaimDisabled);
        SetText(m_claimLabel, CStringManager::GetString(kLadderClaimedText));
        break;
    default:
        break;
    }
}

// Large views take the ids 0 to 5 and small ones 6 to 11; displayCallback splits them at the same
// border.
void DlgFirstConsume::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int i = 0; i < kRewardViews; ++i)
        AddDisplayCallback(callback, m_largeViews[i].drawClip, i);
    for (int i = 0; i < kRewardViews; ++i)
        AddDisplayCallback(callback, m_smallViews[i].drawClip, kRewardViews + i);
}

void DlgFirstConsume::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id >= 0 && id < kRewardViews) {
        RewardView& v = m_largeViews[id];
        // The shared angle moves on for view 0 alone. Advancing it for each view would turn the
        // models several times too fast. A frame of 33 ms adds about one degree.
        if (id == 0) {
            m_turn.Y += static_cast<float>(Game::m_frameTime) * kLadderTurnPerMs;
            if (m_turn.Y > kLadderFullTurn)
                m_turn.Y -= kLadderFullTurn;
        }
        ModelPool* pool = ModelPool::s_instance.get();
        // The angle is set only when the pool returns a model for the preview's key; all such
        // models turn together.
        if (pool && pool->GetModel(v.preview.m_render.m_key))
            v.preview.m_render.m_rotation = eng::core::vector3d<float>(0, m_turn.Y, 0);
        DlgChestShop::RenderModel(v.preview, x, y, w, h, colour, v.drawClip, 0.85f, 0.85f, nullptr, false, 1.0f,
                                  true);
    } else if (id >= kRewardViews && id < 2 * kRewardViews) {
        RewardView& v = m_smallViews[id - kRewardViews];
        DlgChestShop::RenderModel(v.preview, x, y, w, h, colour, v.drawClip, 1.0f, 1.0f, nullptr, false, 1.0f, true);
    }
}

bool DlgFirstConsume::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed() || !ch)
        return false;
    // Touches on tabs arrive on the scroll area above them, so the cursor is tested against each
    // button. The tab under it gets frame 1 and the others go back to 0; onReleased leaves these
    // frames as they are.
    if (ch == m_tabArea) {
        for (TabView& tab : m_tabs)
            if (tab.button)
                SetClipFrame(tab.button, IsCursorOnChr(tab.button, controller, cursor) ? 1 : 0);
        return true;
    }
    if (ch == m_largeArea || ch == m_smallArea)
        return true;
    if (ch == m_btnClaim) {
        if (m_claimState && m_claimState->get_current_frame() != kClaimDisabled)
            SetClipFrame(m_claimState, kClaimPressed);
        return true;
    }
    if (ch == m_btnSure) {
        SetClipFrame(m_btnSure, 3);
        return true;
    }
    return false;
}

bool DlgFirstConsume::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed() || !ch)
        return false;
    if (ch == m_btnClaim) {
        // A disabled button must not return to normal here, or a release during an open claim
        // would make it usable again.
        if (m_claimState && m_claimState->get_current_frame() != kClaimDisabled)
            SetClipFrame(m_claimState, kClaimNormal);
        return true;
    }
    if (ch == m_btnSure) {
        SetClipFrame(m_btnSure, 2);
        return true;
    }
    return ch == m_tabArea || ch == m_largeArea || ch == m_smallArea;
}

bool DlgFirstConsume::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    return !InputClosed() && ch && (ch == m_tabArea || ch == m_largeArea || ch == m_smallArea);
}

bool DlgFirstConsume::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed() || !ch)
        return false;
    if (ch == m_btnClose)
        return BackToLastDlg();
    if (ch == m_tabArea) {
        for (int view = 0; view < kTabViews; ++view) {
            const TabView& tab = m_tabs[view];
            // Hidden tabs have no tier behind them, so they are passed over even if the cursor is
            // on their place.
            if (!tab.clip || !tab.clip->m_visible || !tab.button || !IsCursorOnChr(tab.button, controller, cursor))
                continue;
            // The scroll position turns a view into a tier: with the list starting at entry 3, a
            // click on view 2 selects tier 5.
            const int tier = (m_tabBook.m_pListClip ? m_tabBook.m_firstItemIdx : 0) + view;
            m_selected = tier;
            if (!HasSelection())
                return false;
            SetTittleTxt();
            InitItemBook();
            return true;
        }
        return true;
    }
    if (ch == m_largeArea || ch == m_smallArea)
        return true;
    if (ch == m_btnClaim) {
        // Normal and pressed frames are both accepted, so it does not matter whether the release
        // was handled before the click.
        if (m_claimState && m_claimState->get_current_frame() != kClaimDisabled && HasSelection())
            Claim();
        return true;
    }
    if (ch == m_btnSure) {
        ToRecharge();
        return true;
    }
    return false;
}

// The reply goes to the gift dialog's handler first. The ladder is then looked up through its
// menu, since the request carries no user pointer, and if it is found it may claim again.
void DlgFirstConsume::ClaimReply(ParamList& values, void* user)
{
    DlgRechargeGift::FetchPayAwardCallback(values, user);
    CGM* cgm = CGM::s_instance.get();
    if (auto* ladder = cgm ? dynamic_cast<DlgFirstConsume*>(cgm->GetDlg(CGM::DLG_FIRST_CONSUME)) : nullptr) {
        ladder->m_claimAwaited = false;
        ladder->UpdateRewardStatus();
    }
}

void DlgFirstConsume::Claim()
{
    // The portal's claim names no tier: one claim is out at a time, until its reply.
    if (m_claimAwaited)
        return;
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get()) {
        // The first top-up reward has a request of its own. If the request was not sent, the flag
        // stays false and the button remains usable.
        const bool sent = !m_tiers[m_selected].name.empty()
                              ? web->fetchPayAwards(&DlgFirstConsume::ClaimReply, nullptr)
                              : web->fetchFirstPayAwards(&DlgFirstConsume::ClaimReply, nullptr);
        m_claimAwaited = sent;
        UpdateRewardStatus();
        // The cached entry is dropped before the new request, so that the old claim states are not
        // served again.
        web->removeCache("recharge_info", false);
        web->getRechargeInfoAsync(&WebServiceData::CallBackRechargeInfo, nullptr, nullptr);
    }
    auto* mail = LadderLobbyDlg<DlgMail>(kLadderMailSlot);
    // Without a ready mail screen the ladder stays open.
    if (!mail || !mail->IsSetUp())
        return;
    Show(false);
    DlgBase* submenu = LadderLobbyDlg<DlgBase>(kLadderSubmenuSlot);
    // Mail gets the dialog the player came from as its last one: the submenu if it was showing,
    // which is then hidden too, otherwise this ladder.
    if (LadderShowing(submenu)) {
        submenu->Show(false);
        mail->SetLastDlg(submenu);
    } else {
        mail->SetLastDlg(this);
    }
    mail->EnterMailState(0, nullptr);
    mail->Show(true);
}

void DlgFirstConsume::ToRecharge()
{
    Show(false);
    if (!Game::IsHaveInstance())
        return;
    // The recharge screen is given the submenu if that is showing, or this ladder if the home
    // screen is. With neither showing, the ladder just closes.
    if (LadderShowing(LadderLobbyDlg<DlgBase>(kLadderSubmenuSlot)))
        Game::getInstance()->GoToRecharge(LadderLobbyDlg<DlgBase>(kLadderSubmenuSlot));
    else if (LadderShowing(LadderLobbyDlg<DlgBase>(LGM::DLG_AQUARIUM)))
        Game::getInstance()->GoToRecharge(this);
}
