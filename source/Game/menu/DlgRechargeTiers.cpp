// The recharge screen's top-up reward tiers: the titles in groups of four, the picked tier's
// large and small rewards, the line that says what is left to top up, the page arrows, the
// gift group, and the claim of a reached tier into the mail.
#include "Game/menu/DlgRecharge.h"

#include "Game/data/ShopRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/BaseMenu.h"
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
#include "fplayer/src/fplayer/character.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace recharge_tiers {

constexpr int kTierNameText = 1408;
constexpr int kTierFirstText = 2060;
constexpr int kTierClaimText = 1372;
constexpr int kTierClaimedText = 1320;
constexpr int kTierReachedText = 1371;
constexpr int kTierRestText = 1370;
constexpr int kTierFirstRestText = 2049;
constexpr int kTierMailSlot = 71;
constexpr int kTierScrollMode = 1;
constexpr int kTiersPerTitle = 4;
constexpr int kRewardsPerLine = 6;
constexpr float kTierPi = 3.14159265f;
// A sixth of pi per second, spread over 1000 milliseconds, so a whole turn takes 12 seconds
// whatever the frame rate.
constexpr float kTierTurnPerMs = kTierPi / 6.0f / 1000.0f;
constexpr float kTierFullTurn = 2.0f * kTierPi;
// The bound counts the terminator: SetTittleTxt cuts a line of 256 bytes or more to 255.
constexpr size_t kTierLineBytes = 256;

const eng::video::SColor& TierRewardColour()
{
    static const eng::video::SColor colour(128, 0, 128, 255);
    return colour;
}

fplayer::character* TierChild(fplayer::character* parent, const char* name)
{
    // A missing parent yields null instead of a search, so one absent clip in the layout leaves
    // its children null and the later text and frame calls can skip them.
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

// "Tier" and the name, or the first top-up's title for the tier without a name.
std::string TierTitle(const RechargeInfo& tier)
{
    return tier.name.empty() ? MenuText(kTierFirstText) : MenuText(kTierNameText) + tier.name;
}

int TierGroups(size_t items, int perGroup)
{
    // Rounds up, so a part-filled last group still gets its own list item: 9 tiers in fours give
    // (9 + 3) / 4 = 3, and no tiers give 0.
    return int((items + size_t(perGroup) - 1) / size_t(perGroup));
}

// Only arms the move by setting the state, the sign and a zero distance; the list is not shifted
// here. TierPanelClicked passes 1 for the back arrows and -1 for the forward ones. An empty list
// is left as it is, since it has no page to go to.
void StartPageMove(BookImpl& book, float direction)
{
    if (book.m_itemCount <= 0)
        return;
    book.m_moveState = BookImpl::MOVE_PAGING;
    book.m_speed = direction;
    book.m_pagedDistance = 0;
}

// Shown, and played again from its start once it has stopped; or hidden.
void TierArrow(fplayer::character* arrow, bool shown)
{
    if (!arrow)
        return;
    arrow->m_visible = shown;
    // UpdateTierPanel calls this on each update, so a clip that is still playing must be left
    // alone; rewinding it each time would hold it on its first frame.
    if (shown && arrow->get_play_state() == fplayer::character::STOP) {
        arrow->goto_frame(0);
        arrow->set_play_state(fplayer::character::PLAY);
    }
}

} // namespace recharge_tiers

using namespace recharge_tiers;

// Looks up the four titles, bgtab01 to bgtab04, under one list cell. The frame base starts at 0
// and takes its real value from the tier's status once FillTittleSlot binds the cell.
void DlgRecharge::TitleGroupOfFour::Init(fplayer::character* clip)
{
    cell = clip;
    for (int k = 0; k < kTiersPerTitle; ++k) {
        Entry& e = entries[k];
        e.clip = TierChild(clip, NumberedName("bgtab%02d", k + 1).c_str());
        e.button = TierChild(e.clip, "btnanniu");
        SetClipFrame(e.button, 0);
        e.text = TierChild(e.clip, "text");
        e.frameBase = 0;
    }
}

// The picture clips found here are what RegisterTierCallbacks hooks for drawing, so the cells have
// to be bound before the callbacks are registered.
void DlgRecharge::SmallGroupOfSix::Init(fplayer::character* clip)
{
    cell = clip;
    for (int k = 0; k < kRewardsPerLine; ++k) {
        Entry& e = entries[k];
        e.clip = TierChild(clip, NumberedName("bgshuzhi%02d", k + 1).c_str());
        e.picture = TierChild(e.clip, "displayCallback");
        e.text = TierChild(e.clip, "text");
    }
}

// Finds the clips of the three lists, their cells and the arrows. The cells come first because the
// large cards' designed positions are measured from them further down, before InitItemBook has
// moved a card.
void DlgRecharge::BindTierPanel()
{
    for (int g = 0; g < kTitleCells; ++g)
        m_titleCells[g].Init(FindChildCharacter(NumberedName("bgtab.bgtabtab.animtabtab.bgadd%02d", g + 1).c_str()));
    for (int c = 0; c < kModelCells; ++c) {
        ModelCell& cell = m_modelCells[c];
        cell.clip = FindChildCharacter(
            NumberedName("bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu%02d", c + 1).c_str());
        cell.picture = TierChild(cell.clip, "displayCallback");
        cell.plus = TierChild(cell.clip, "bgjiahao");
        cell.text = TierChild(cell.clip, "text1");
    }
    for (int g = 0; g < kSmallCells; ++g)
        m_smallCells[g].Init(FindChildCharacter(NumberedName("rewardline.group.anim.bgreward%02d", g + 1).c_str()));
    m_titleScroll = FindChildCharacter("bgtab.btnscroll");
    m_itemScroll = FindChildCharacter("bgchongzhitu.btnscroll");
    m_smallScroll = FindChildCharacter("rewardline.btnscroll");
    m_titleList = FindChildCharacter("bgtab.bgtabtab");
    m_itemList = FindChildCharacter("bgchongzhitu.bgchongzhigun");
    m_smallList = FindChildCharacter("rewardline.group");
    // The list goes to its first frame before the card positions are read, so that the measurement
    // is taken from a known pose.
    setAnimFrame(m_itemList, 0);
    m_modelX1 = GetClipMember(m_modelCells[0].clip, "_x");
    // Holds the distance between the first two cards less 50. With cards at 100 and 300 the gap is
    // 150; InitItemBook adds the 50 back to restore 300, and takes 50 off to put a lone card at
    // 200.
    m_modelGap = GetClipMember(m_modelCells[1].clip, "_x") - m_modelX1 - 50.0f;
    m_txtTierTitle = FindChildCharacter("bgreward.txttitle");
    InitButtonChr(m_btnModelBack, "bgreward.btnpage01", nullptr, true, ADJUST_NONE);
    InitButtonChr(m_btnModelForward, "bgreward.btnpage02", nullptr, true, ADJUST_NONE);
    InitButtonChr(m_btnTierBack, "bgreward.btnjump01", nullptr, true, ADJUST_NONE);
    InitButtonChr(m_btnTierForward, "bgreward.btnpage04", nullptr, true, ADJUST_NONE);
    m_giftGroup = FindChildCharacter("bggiftgroup");
}

// Common setup of the title, large and small lists. "cells" is the number of clips the list
// reuses, "shown" how many of them are visible at once, and "count" the number of items, which may
// exceed both. "fill" receives a cell and the item to put in it, and "clear" empties the cells.
void DlgRecharge::SetUpTierBook(Book<DlgRecharge>& book, fplayer::character* list, fplayer::character* scroll,
                                int count, int cells, int shown, fplayer::character* cell0,
                                fplayer::character* cell1, int (DlgRecharge::*fill)(int, int, int),
                                void (DlgRecharge::*clear)())
{
    book.ResetBook();
    book.SetCommonInfo(m_pMenu, this, fill, clear, true);
    book.m_pTouchArea = scroll;
    book.SetItemCount(count);
    setAnimFrame(list, 0);
    book.SetAxis(1);
    book.m_pListClip = list;
    book.m_pSlotClip0 = cell0;
    book.m_pSlotClip1 = cell1;
    book.m_perRow = 1;
    book.m_slotRows = cells;
    book.m_slotCount = cells;
    book.m_visibleRows = shown;
    // The pitch is measured on the first two cells, so the list, both clips and the row counts
    // must be set by now. If one of the clips is missing, the measuring and the scroll bar are
    // skipped and the list is still bound.
    if (list && cell0 && cell1) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
        book.m_scrollBar.Init(kTierScrollMode, m_pMenu, nullptr, float(shown), float(count));
    }
    book.Rebind();
}

// One list item is a group of four tiers, not a tier, so item numbers of this book must be
// multiplied by four to reach m_rechargeInfo.
void DlgRecharge::InitTittleBook()
{
    SetUpTierBook(m_titleBook, m_titleList, m_titleScroll, TierGroups(m_rechargeInfo.size(), kTiersPerTitle),
                  kTitleCells, 1, m_titleCells[0].cell, m_titleCells[1].cell, &DlgRecharge::FillTittleSlot,
                  &DlgRecharge::ClearTittleSlot);
}

void DlgRecharge::InitSmallItemBook()
{
    SetUpTierBook(m_smallBook, m_smallList, m_smallScroll, TierGroups(m_smallRewards.size(), kRewardsPerLine),
                  kSmallCells, 1, m_smallCells[0].cell, m_smallCells[1].cell, &DlgRecharge::FillSmallItemSlot,
                  &DlgRecharge::ClearSmallItemSlot);
}

void DlgRecharge::InitItemBook()
{
    // Must come first: it splits the picked tier's awards into the two vectors whose sizes set the
    // item counts of the large and the small list.
    GetRecentReward();
    // The list measures its pitch on the first two cells: they stand in their designed places
    // while it does, whatever the last tier moved.
    const float second = m_modelX1 + m_modelGap + 50.0f;
    SetClipMember(m_modelCells[0].clip, "_x", m_modelX1);
    SetClipMember(m_modelCells[1].clip, "_x", second);
    const int n = int(m_modelRewards.size());
    SetUpTierBook(m_itemBook, m_itemList, m_itemScroll, n, kModelCells, 2, m_modelCells[0].clip,
                  m_modelCells[1].clip, &DlgRecharge::FillItemSlot, &DlgRecharge::ClearItemSlot);
    // A lone card is moved off the first place only after the list has been set up, because the
    // pitch was measured on that very clip.
    if (n == 1)
        SetClipMember(m_modelCells[0].clip, "_x", m_modelX1 + m_modelGap - 50.0f);
    // Two cards are visible at once, so the arrows have something to page to only from the third
    // reward on.
    SetClipVisible(m_btnModelBack, n >= 3);
    SetClipVisible(m_btnModelForward, n >= 3);
    InitSmallItemBook();
    // Each newly shown tier starts its models from the same angle, not from where the last tier's
    // had turned to.
    m_turn = eng::core::vector3d<float>(0, -kTierPi / 2, 0);
}

// Divides the picked tier's awards between the large cards and the small lines. An item goes to
// the large cards when its store row is found and its model type is 2 or lower; the rest keep
// their order among the small ones.
void DlgRecharge::GetRecentReward()
{
    m_modelRewards.clear();
    m_smallRewards.clear();
    if (!HasTier())
        return;
    for (const RechargeRewardItem& award : m_rechargeInfo[size_t(m_selectedTier)].awards) {
        if (award.type == "item") {
            const Store* row = RechargeRewardStore(award.id);
            if (row && ModelPoolKey::GetModelType(row) <= 2) {
                m_modelRewards.push_back(award);
                continue;
            }
        }
        m_smallRewards.push_back(award);
    }
    // With fewer than two large rewards, the first cash reward is moved up to join them. A tier of
    // one model, cash and a small item thus shows the model and the cash large, and the item
    // small.
    if (m_modelRewards.size() > 1)
        return;
    for (size_t i = 0; i < m_smallRewards.size(); ++i) {
        if (m_smallRewards[i].type != "cash")
            continue;
        m_modelRewards.push_back(m_smallRewards[i]);
        m_smallRewards.erase(m_smallRewards.begin() + std::ptrdiff_t(i));
        // One cash reward is moved at most, and leaving the loop right after the erase means the
        // shifted elements are never walked with a stale index.
        break;
    }
}

// Binds one title cell to a group of four tiers. The list reuses its cells, so each title is set
// in full, hidden or shown, whatever it held before. The result is the next item's number, also
// for a cell out of range.
int DlgRecharge::FillTittleSlot(int cell, int item, int)
{
    if (cell < 0 || cell >= kTitleCells)
        return item + 1;
    for (int k = 0; k < kTiersPerTitle; ++k) {
        TitleGroupOfFour::Entry& e = m_titleCells[cell].entries[k];
        // Item 2 and title 1 give tier 9. In a part-filled last group the indices run past the
        // end, and those titles are hidden.
        const int t = kTiersPerTitle * item + k;
        if (t < 0 || t >= int(m_rechargeInfo.size())) {
            SetClipVisible(e.clip, false);
            continue;
        }
        SetClipVisible(e.clip, true);
        const RechargeInfo& tier = m_rechargeInfo[size_t(t)];
        // The button's frames come in pairs by status, plain then picked: status 1 has base 2 and
        // shows frame 3 when picked. The base is kept in the entry so that TierPanelPressed can
        // light a title without looking up its tier.
        if (tier.status == 0 || tier.status == 1 || tier.status == 2)
            e.frameBase = 2 * tier.status;
        SetClipFrame(e.button, e.frameBase + (t == m_selectedTier ? 1 : 0));
        // A tier that can be claimed shows the claim text in place of its title.
        const std::string text = tier.status == 1 ? MenuText(kTierClaimText) : TierTitle(tier);
        PutTierText(e.text, text, false);
    }
    return item + 1;
}

// Binds one large card, either as a store item with its model and name or as a picture with a
// count. An item whose store row is not found is tried as a picture by its type.
int DlgRecharge::FillItemSlot(int cell, int item, int)
{
    if (cell < 0 || cell >= kModelCells)
        return item + 1;
    ModelCell& c = m_modelCells[cell];
    if (item < 0 || item >= int(m_modelRewards.size())) {
        SetClipVisible(c.clip, false);
        return item + 1;
    }
    SetClipVisible(c.clip, true);
    const RechargeRewardItem& r = m_modelRewards[size_t(item)];
    const Store* row = RechargeRewardStore(r.id);
    if (r.type == "item" && row) {
        RechargeRewardLargeModel(row, c.preview);
        PutTierText(c.text, StoreName(*row), true);
    } else if (const char* picture = RechargeRewardPicture(r.type)) {
        // The whole preview is reset before the picture is set, so a model left by the card's last
        // reward is not kept beside it.
        c.preview = ModelInfo();
        c.preview.m_picture = picture;
        PutTierText(c.text, "x" + GetNumTxtWest(r.count), true);
    }
    // The plus sign joins a card to the next one, so the last reward goes without: of two rewards,
    // item 0 shows it and item 1 does not.
    SetClipVisible(c.plus, item + 1 < int(m_modelRewards.size()));
    return item + 1;
}

int DlgRecharge::FillSmallItemSlot(int cell, int item, int)
{
    if (cell < 0 || cell >= kSmallCells)
        return item + 1;
    for (int k = 0; k < kRewardsPerLine; ++k) {
        SmallGroupOfSix::Entry& e = m_smallCells[cell].entries[k];
        // Item 1 and place 2 give reward 8. Past the end the clip is hidden and its preview
        // emptied too, because DrawTierCell draws from whatever preview the entry holds.
        const int index = kRewardsPerLine * item + k;
        if (index < 0 || index >= int(m_smallRewards.size())) {
            SetClipVisible(e.clip, false);
            e.preview = ModelInfo();
            continue;
        }
        SetClipVisible(e.clip, true);
        const RechargeRewardItem& r = m_smallRewards[size_t(index)];
        RechargeRewardSmallPreview(r, e.preview);
        PutTierText(e.text, FillText("x%d", {r.count}, 32), false);
    }
    return item + 1;
}

void DlgRecharge::ClearTittleSlot()
{
    for (TitleGroupOfFour& cell : m_titleCells)
        for (TitleGroupOfFour::Entry& e : cell.entries)
            SetClipVisible(e.clip, false);
}

// Unlike the other two clear functions, this one drops the data: with the vector empty,
// FillItemSlot hides whichever card it is given until GetRecentReward fills it again.
void DlgRecharge::ClearItemSlot()
{
    m_modelRewards.clear();
}

void DlgRecharge::ClearSmallItemSlot()
{
    for (SmallGroupOfSix& cell : m_smallCells)
        for (SmallGroupOfSix::Entry& e : cell.entries)
            e.preview = ModelInfo();
}

// Does nothing without a menu or a clip, which lets the fill functions pass on clips that were not
// found in the layout.
void DlgRecharge::PutTierText(fplayer::character* clip, const std::string& text, bool coloured)
{
    if (m_pMenu && clip)
        m_pMenu->SetSWFText(clip, text.c_str(), coloured ? TierRewardColour() : eng::video::SColor(0));
}

// Writes the line above the rewards. A claimed tier is tested first, so its amounts no longer
// matter; then come the named tiers, reached or with a rest to pay, and last the nameless first
// top-up, whose amount comes from the web service's strings.
void DlgRecharge::SetTittleTxt()
{
    if (!HasTier())
        return;
    const RechargeInfo& tier = m_rechargeInfo[size_t(m_selectedTier)];
    const std::string name = TierTitle(tier);
    std::string line;
    if (tier.status == 2) {
        line = MenuText(kTierClaimedText);
    } else if (!tier.name.empty()) {
        // A tier of 500 with 380 topped up leaves 120; an exact match or more gives 0 or less and
        // counts as reached.
        const int rest = tier.quantity - tier.user_total_reefgem;
        if (rest < 1) {
            line = FillText(MenuText(kTierReachedText), {name}, kTierLineBytes);
        } else {
            kqv::string_t<256> amount;
            GetHtmlString(GetMoneyTextOrAvatarName(3, rest).c_str(), amount, false, TierRewardColour());
            line = FillText(MenuText(kTierRestText), {amount.c_str(), name}, kTierLineBytes);
        }
    } else {
        std::string amount;
        // Without the service the amount stays empty and the line is still written around it.
        if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
            amount = web->getString("FIRST_TOPUP_AMOUNT", true).c_str();
        kqv::string_t<256> coloured;
        GetHtmlString(amount.c_str(), coloured, false, TierRewardColour());
        line = FillText(MenuText(kTierFirstRestText), {coloured.c_str()}, kTierLineBytes);
    }
    // The claimed text does not pass through FillText, so the length limit is applied here for all
    // the cases alike.
    if (line.size() >= kTierLineBytes)
        line.resize(kTierLineBytes - 1);
    PutTierText(m_txtTierTitle, line, false);
}

// Replaces the tiers and rebuilds the whole panel. The first top-up goes in front when it has
// awards, and the pick is found by counting claimed tiers: with three claimed, index 3 is picked.
// That is the first unclaimed tier as long as the claimed ones come before the others.
void DlgRecharge::SetRechargeInfo(const std::vector<RechargeInfo>& tiers)
{
    m_rechargeInfo.clear();
    m_selectedTier = 0;
    WebServiceData* data = WebServiceData::s_instance.get();
    const FirstRechargeInfo first = data ? data->CopyFirstRecharge() : FirstRechargeInfo();
    if (!first.awards.empty()) {
        m_rechargeInfo.push_back(FirstRechargeTier(first));
        if (first.status == 2)
            ++m_selectedTier;
    }
    for (const RechargeInfo& tier : tiers) {
        m_rechargeInfo.push_back(tier);
        if (tier.status == 2)
            ++m_selectedTier;
    }
    // When all tiers are claimed the count equals the size and points past the end, so the pick
    // returns to the first tier.
    if (!HasTier())
        m_selectedTier = 0;
    InitTittleBook();
    // Moves the titles to the group that holds the pick: tier 5 is in group 1. InitTittleBook has
    // reset and already bound the list, hence the second Rebind after the index changes.
    m_titleBook.SetFirstItemIdx(m_selectedTier / kTiersPerTitle);
    m_titleBook.Rebind();
    InitItemBook();
    SetTittleTxt();
    LGM* lgm = LGM::s_instance.get();
    auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
    if (home && home->IsShow())
        home->RefreshFirstRechargeState(!m_rechargeInfo.empty());
}

// Touches no clip itself: it raises a flag that UpdateTierPanel takes up in the dialog's own
// update, then passes the same answer on to the general handler.
void DlgRecharge::CallbackRefreshRechargeGift(const std::vector<RechargeInfo>& tiers, void* user)
{
    if (LGM::s_instance.get())
        if (DlgRecharge* screen = Screen())
            screen->m_bRefreshGift = true;
    WebServiceData::CallBackRechargeInfo(tiers, user);
}

void DlgRecharge::ShowGiftGroup()
{
    RechargeInfo next;
    ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
    const bool offered = web && web->getNextRechargeGiftPackage(next);
    // Hiding takes effect at once, but showing is left to the next UpdateTierPanel, which asks the
    // service again. Of the package itself nothing is used here; only the yes or no counts.
    m_bRefreshGift = offered;
    if (!offered)
        SetClipVisible(m_giftGroup, false);
}

void DlgRecharge::RequestTiers(bool fresh)
{
    ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
    if (!web)
        return;
    // After a purchase or a claim the cached answer holds the tiers from before it.
    if (fresh)
        web->removeCache("recharge_info", false);
    // The same data is asked for twice because each callback serves a different screen: this one
    // refreshes the gift group here, the next one hands the tiers to the reward dialog, or to null
    // when there is no CGM.
    web->getRechargeInfoAsync(&DlgRecharge::CallbackRefreshRechargeGift, nullptr, nullptr);
    CGM* cgm = CGM::s_instance.get();
    web->getRechargeInfoAsync(&WebServiceData::CallBackRechargeInfo, cgm ? cgm->GetDlg(CGM::DLG_REWARD) : nullptr,
                              nullptr);
}

void DlgRecharge::RefreshTiersAfterPurchase(bool reefgem)
{
    ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
    if (!web)
        return;
    web->removeCache("recharge_info", false);
    web->getRechargeInfoAsync(&DlgRecharge::CallbackRefreshRechargeGift, nullptr, nullptr);
    // The cache was dropped a few lines up, so the tiers are requested without dropping it again.
    if (reefgem && IsShow())
        RequestTiers(false);
}

void DlgRecharge::UpdateTierPanel()
{
    // Reads and lowers the flag in one step, so a request raised by a callback after this point is
    // kept for the next update.
    if (m_bRefreshGift.exchange(false)) {
        RechargeInfo next;
        ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
        SetClipVisible(m_giftGroup, web && web->getNextRechargeGiftPackage(next));
    }
    // PickTier stores its index before checking it, so one past the end can stand here; it falls
    // back to the first tier.
    if (m_selectedTier >= int(m_rechargeInfo.size()))
        m_selectedTier = 0;
    // The dialog's update has stepped the three lists.
    const float p = GetClipMember(m_titleList, "_x");
    const float width = m_titleBook.m_itemWidth;
    // The first group counts as reached within 20 units of the resting place, so the back arrow
    // does not return for small movements of the list.
    const bool atStart = m_titleBook.m_firstItemIdx == 0 && p > -20.0f && p < 20.0f;
    TierArrow(m_btnTierBack, !atStart);
    // The last group is in view when the first bound item is the last but one and the list stands
    // more than one item width off: with 3 groups, index 1.
    const bool atEnd = m_titleBook.m_firstItemIdx == m_titleBook.m_itemCount - 2 && (p < -width || p > width);
    TierArrow(m_btnTierForward, !atEnd);
}

bool DlgRecharge::TierPanelPressed(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    for (fplayer::character* button : {m_btnModelBack, m_btnModelForward, m_btnTierBack, m_btnTierForward})
        if (button && ch == button) {
            setAnimFrame(button, 1);
            return true;
        }
    // The press arrives on the scroll area that covers the titles, not on a title, so the one
    // under the cursor is found by position and lit; the others return to their plain frame.
    if (ch && ch == m_titleScroll) {
        for (TitleGroupOfFour& cell : m_titleCells)
            for (TitleGroupOfFour::Entry& e : cell.entries)
                if (e.button)
                    SetClipFrame(e.button, e.frameBase + (IsCursorOnChr(e.button, controller, cursor) ? 1 : 0));
        return true;
    }
    return ch && (ch == m_itemScroll || ch == m_smallScroll);
}

bool DlgRecharge::TierPanelReleased(const fplayer::character* ch)
{
    // All four arrows go back to their plain frame whichever clip was released, since the finger
    // may have slid off the one it pressed.
    for (fplayer::character* button : {m_btnModelBack, m_btnModelForward, m_btnTierBack, m_btnTierForward})
        setAnimFrame(button, 0);
    return ch && (ch == m_titleScroll || ch == m_itemScroll || ch == m_smallScroll);
}

// The result tells whether the click belonged to the tier panel. "handled" is a separate answer
// that starts true and turns false only when a tapped title has no tier behind it.
bool DlgRecharge::TierPanelClicked(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor,
                                   bool& handled)
{
    handled = true;
    if (!ch)
        return false;
    if (ch == m_btnModelBack || ch == m_btnModelForward) {
        StartPageMove(m_itemBook, ch == m_btnModelBack ? 1.0f : -1.0f);
        return true;
    }
    if (ch == m_btnTierBack || ch == m_btnTierForward) {
        StartPageMove(m_titleBook, ch == m_btnTierBack ? 1.0f : -1.0f);
        return true;
    }
    if (ch == m_itemScroll || ch == m_smallScroll)
        return true;
    if (ch != m_titleScroll)
        return false;
    // The list took the click first: only a tap picks, the end of a drag only moved the titles.
    if (m_titleBook.m_moveState != BookImpl::MOVE_CLICKED)
        return true;
    for (int g = 0; g < kTitleCells; ++g) {
        for (int k = 0; k < kTiersPerTitle; ++k) {
            const TitleGroupOfFour::Entry& e = m_titleCells[g].entries[k];
            // Hidden titles keep their place in a part-filled group, so they are skipped before
            // the position test and cannot be picked.
            if (!e.clip || !e.clip->m_visible || !e.button || !IsCursorOnChr(e.button, controller, cursor))
                continue;
            // Cell g shows the group g places after the first bound one: first item 1, cell 0 and
            // title 2 make tier 6.
            handled = PickTier(kTiersPerTitle * (m_titleBook.m_firstItemIdx + g) + k);
            return true;
        }
    }
    return true;
}

bool DlgRecharge::PickTier(int tier)
{
    m_selectedTier = tier;
    if (!HasTier())
        return false;
    SetTittleTxt();
    InitItemBook();
    // A copy, not a reference: the claim starts requests that lead to new tiers, and
    // SetRechargeInfo clears the vector a reference would point into.
    const RechargeInfo picked = m_rechargeInfo[size_t(tier)];
    if (picked.status == 1)
        ClaimTier(picked);
    return true;
}

// Sends the claim and then moves the player to the mail. The tier is not named in the request; an
// empty name merely selects the first top-up's call over the ordinary one.
void DlgRecharge::ClaimTier(const RechargeInfo& tier)
{
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get()) {
        if (!tier.name.empty())
            web->fetchPayAwards(&DlgRechargeGift::FetchPayAwardCallback, nullptr);
        else
            web->fetchFirstPayAwards(&DlgRechargeGift::FetchPayAwardCallback, nullptr);
        // The cached tiers still show the reward as claimable, so they are dropped before the
        // reward dialog's copy is requested.
        web->removeCache("recharge_info", false);
        CGM* cgm = CGM::s_instance.get();
        web->getRechargeInfoAsync(&WebServiceData::CallBackRechargeInfo,
                                  cgm ? cgm->GetDlg(CGM::DLG_REWARD) : nullptr, nullptr);
    }
    LGM* lgm = LGM::s_instance.get();
    auto* mail = lgm ? dynamic_cast<DlgMail*>(lgm->GetDlg(kTierMailSlot)) : nullptr;
    // The claim has been sent by now; without a ready mail screen the player simply stays here.
    if (!mail || !mail->IsSetUp())
        return;
    Show(false);
    // Makes this screen the one the mail returns to, set before the mail is shown.
    mail->SetLastDlg(this);
    mail->EnterMailState(0, nullptr);
    mail->Show(true);
}

// Gives each picture a number that DrawTierCell can turn back into its cell: group 1, place 2 is
// kSmallCellId + 8.
void DlgRecharge::RegisterTierCallbacks(SwfDisplayCallback callback)
{
    for (int c = 0; c < kModelCells; ++c)
        AddDisplayCallback(callback, m_modelCells[c].picture, kModelCellId + c);
    for (int g = 0; g < kSmallCells; ++g)
        for (int k = 0; k < kRewardsPerLine; ++k)
            AddDisplayCallback(callback, m_smallCells[g].entries[k].picture, kSmallCellId + g * kRewardsPerLine + k);
}

void DlgRecharge::DrawTierCell(int id, int x, int y, int w, int h, eng::video::SColor* colour)
{
    if (id >= kModelCellId && id < kModelCellId + kModelCells) {
        ModelCell& cell = m_modelCells[id - kModelCellId];
        // The shared angle advances with the first card alone; if each card added to it, two cards
        // would turn twice as fast.
        if (id == kModelCellId) {
            m_turn.Y += float(Game::m_frameTime) * kTierTurnPerMs;
            if (m_turn.Y > kTierFullTurn)
                m_turn.Y -= kTierFullTurn;
        }
        ModelPool* pool = ModelPool::s_instance.get();
        // A preview without a model in the pool, such as a picture, keeps its own rotation.
        if (pool && pool->GetModel(cell.preview.m_render.m_key))
            cell.preview.m_render.m_rotation = m_turn;
        DlgChestShop::RenderModel(cell.preview, x, y, w, h, colour, cell.picture, 0.85f, 0.85f, nullptr, false, 1.0f,
                                  true);
        return;
    }
    const int index = id - kSmallCellId;
    if (index < 0 || index >= kSmallCells * kRewardsPerLine)
        return;
    // Undoes the numbering of RegisterTierCallbacks: 8 is group 8 / 6 = 1, place 8 % 6 = 2.
    SmallGroupOfSix::Entry& e = m_smallCells[index / kRewardsPerLine].entries[index % kRewardsPerLine];
    DlgChestShop::RenderModel(e.preview, x, y, w, h, colour, e.picture, 1.0f, 1.0f, nullptr, false, 1.0f, true);
}
