// The rewards centre's level-gift list, its first top-up offer and its online page's set-up.
#include "Game/menu/DlgReward.h"

#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"

namespace {

constexpr int kRookiePageTakenText = 1320;
constexpr int kRookiePageNotTakenText = 2000;
constexpr int kRookiePageRookieSlots = 4;
// Fewer than the four slot rows, so the book has spare lines beyond the two in view while the list
// scrolls.
constexpr int kRookiePageRookieVisibleRows = 2;
constexpr int kRookiePageRookieScrollMode = 2;
// Radians per millisecond: 0.5235988 is 30 degrees, so a preview turns 30 degrees a second and
// comes round in 12 seconds.
constexpr float kRookiePageTurnPerMs = 0.5235988f / 1000.0f;
constexpr float kRookiePageFullTurn = 6.2831855f;

// Points at the list inside Game rather than a copy, so callers fetch it when needed and see
// current taken flags. Null means there is no Game, which callers treat as an empty list.
const std::vector<Game::st_newbie_reward>* RookieGifts()
{
    Game* game = Game::getInstance();
    return game ? &game->m_vecNewbieReward : nullptr;
}

} // namespace

void DlgReward::_st_reward_rookie::init(DlgReward& centre, fplayer::character* page, int number)
{
    root = page ? centre.FindUnder(NumberedName("group.anim.bgline%02d", number).c_str(), page) : nullptr;
    if (!root)
        return;
    level = centre.FindUnder("txtlv", root);
    status = centre.FindUnder("txtStatus", root);
    background = centre.FindUnder("bg", root);
    StopClipOnFrame(background, 0);
    for (int k = 0; k < kRookieRewards; ++k) {
        draw[k] = centre.FindUnder(NumberedName("bg%02d.displaycallback", k + 1).c_str(), root);
        text[k] = centre.FindUnder(NumberedName("bg%02d.text", k + 1).c_str(), root);
    }
}

// Has to run once the pages are known and before InitRookieBook, which takes its measuring clips
// from the first two lines.
void DlgReward::InitRookieReward()
{
    for (int n = 1; n <= kRookieRows; ++n)
        m_rookieRows[n - 1].init(*this, m_pages[REWARD_ROOKIE], n);
}

// Sets the level-gift list up from scratch for the current number of gifts; ShowRookieReward calls
// it on each showing, so a changed gift list is picked up.
void DlgReward::InitRookieBook()
{
    m_rookieBook.ResetBook();
    m_rookieBook.m_pTouchArea = m_pRookieDrag;
    m_rookieBook.m_pBarButton = m_pRookieBar;
    m_rookieBook.SetCommonInfo(m_pMenu, this, &DlgReward::FillRookieSlot, &DlgReward::ClearRookieSlot, true);
    const std::vector<Game::st_newbie_reward>* gifts = RookieGifts();
    const int count = gifts ? int(gifts->size()) : 0;
    m_rookieBook.SetItemCount(count);
    fplayer::character* page = m_pages[REWARD_ROOKIE];
    fplayer::character* group = page ? FindUnder("group", page) : nullptr;
    StopClipOnFrame(group, 0);
    m_rookieBook.SetAxis(2);
    m_rookieBook.m_pListClip = group;
    // Two neighbouring lines are enough for the book, as the distance between them gives the
    // height of a row.
    m_rookieBook.m_pSlotClip0 = group ? m_rookieRows[0].root : nullptr;
    m_rookieBook.m_pSlotClip1 = group ? m_rookieRows[1].root : nullptr;
    m_rookieBook.m_perRow = 1;
    m_rookieBook.m_visibleRows = kRookiePageRookieVisibleRows;
    m_rookieBook.m_slotRows = kRookiePageRookieSlots;
    m_rookieBook.m_slotCount = kRookiePageRookieSlots;
    fplayer::character* bar = page ? FindUnder("bgScrollbargroup01", page) : nullptr;
    m_rookieBook.m_pScrollBarClip = bar;
    // The layout steps depend on both measuring clips. When one is missing they are left out, and
    // ShowRookieReward makes the same test to fill the lines directly.
    if (group && m_rookieBook.m_pSlotClip0 && m_rookieBook.m_pSlotClip1) {
        m_rookieBook.UpdateAnimstartAndItemwidth();
        m_rookieBook.InitAnimStart();
        m_rookieBook.InitFirstItemIdx();
        m_rookieBook.UpdateMoveScope();
        if (bar) {
            const float pitch = GetClipMember(m_rookieBook.m_pSlotClip1, "_y") -
                                GetClipMember(m_rookieBook.m_pSlotClip0, "_y");
            m_rookieBook.m_scrollBar.Init(kRookiePageRookieScrollMode, m_pMenu, bar, pitch * float(kRookiePageRookieVisibleRows),
                                          pitch * float(count));
        }
    }
}

// Opens the list near the first gift not yet taken. If the first three of five are taken, that
// gift is at 3 and the list starts at 2, leaving one taken gift in view above it.
void DlgReward::ShowRookieReward()
{
    InitRookieBook();
    const std::vector<Game::st_newbie_reward>* gifts = RookieGifts();
    const int count = gifts ? int(gifts->size()) : 0;
    int first = 0;
    while (first < count && (*gifts)[size_t(first)].taken == 1)
        ++first;
    // With every gift taken, or none in the list, the search runs off the end and the list starts
    // from the top.
    if (first >= count)
        first = 0;
    const int start = first > 0 ? first - 1 : first;
    if (m_rookieBook.m_pListClip && m_rookieBook.m_pSlotClip0 && m_rookieBook.m_pSlotClip1) {
        m_rookieBook.SetFirstItemIdx(start);
        m_rookieBook.Rebind();
        return;
    }
    // Without the list's clips the rows show the gifts from the start row unscrolled.
    int index = start;
    // The returned index feeds the next line. Starting at 2 with five gifts, the slots take 2, 3
    // and 4, and the last slot gets 5 and is hidden.
    for (int slot = 0; slot < kRookiePageRookieSlots; ++slot)
        index = FillRookieSlot(slot, index, 1);
}

// Returns index + 1 on every path, even for a bad slot or a missing gift, so whoever fills the
// lines in turn keeps advancing. The third parameter belongs to the callback's signature and is
// not used.
int DlgReward::FillRookieSlot(int slot, int index, int)
{
    if (slot < 0 || slot >= kRookieRows)
        return index + 1;
    _st_reward_rookie& row = m_rookieRows[slot];
    const std::vector<Game::st_newbie_reward>* gifts = RookieGifts();
    if (!gifts || index < 0 || index >= int(gifts->size())) {
        // A line past the end of the list is hidden rather than emptied; the next valid gift makes
        // it visible again.
        SetClipVisible(row.root, false);
        return index + 1;
    }
    const Game::st_newbie_reward& gift = (*gifts)[size_t(index)];
    SetClipVisible(row.root, true);
    SetText(row.level, FillText("LV.%d", {gift.requiredLevel}, 32).c_str());
    // The text is set through the menu directly to give it a colour, so the clip is tested here
    // first.
    if (row.status)
        m_pMenu->SetSWFText(row.status, MenuText(gift.taken ? kRookiePageTakenText : kRookiePageNotTakenText),
                            eng::video::SColor(0xFFFFFFFFu));
    StopClipOnFrame(row.background, gift.taken ? 0 : 1);
    for (int k = 0; k < kRookieRewards; ++k) {
        if (size_t(k) < gift.rewards.size()) {
            const Store& reward = gift.rewards[size_t(k)];
            SetText(row.text[k], StoreName(reward).c_str());
            DlgChestShop::SetStoreModel(&reward, row.preview[k], nullptr, false);
        } else {
            // Lines are reused for other gifts, so an unfilled place has to lose its old preview
            // or it would go on showing the previous gift's model.
            row.preview[k] = ModelInfo();
            SetText(row.text[k], "");
        }
    }
    return index + 1;
}

// Turns and draws one reward preview. The yaw lives in the preview itself, so each one carries its
// angle from frame to frame.
void DlgReward::DrawRookieReward(ModelInfo& preview, fplayer::character* clip, int x, int y, int w, int h,
                                 eng::video::SColor* colour)
{
    // Only the turning depends on a valid render key; the draw call below is made either way.
    if (preview.m_render.m_key.IsValid()) {
        float& yaw = preview.m_render.m_rotation.Y;
        yaw += float(Game::m_frameTime) * kRookiePageTurnPerMs;
        // Taking off a full turn leaves the same view while keeping the angle small, so adding
        // tiny steps doesn't lose precision over a long showing.
        if (yaw > kRookiePageFullTurn)
            yaw -= kRookiePageFullTurn;
    }
    DlgChestShop::RenderModel(preview, x, y, w, h, colour, clip, 0.9f, 0.6f, nullptr, false, 1.0f, true);
}

bool DlgReward::onClickedFirstConsume(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // The null test keeps a null character from matching a button that was never found.
    if (!ch || ch != m_pSure)
        return false;
    // This screen is hidden before the top-up screen is opened, and it passes itself along to that
    // screen.
    Show(false);
    ShowDlgRecharge(this);
    return true;
}

// Clears the online page to a blank state: lights off, texts empty, progress at its first frame.
// Four level marks and five reward boxes are looked up by number, and those not found are skipped.
void DlgReward::InitRewardOnline()
{
    fplayer::character* page = m_pages[REWARD_ONLINE];
    if (!page)
        return;
    for (int n = 1; n <= 4; ++n) {
        fplayer::character* level = FindUnder(NumberedName("bglv%02d", n).c_str(), page);
        if (level) {
            SetClipVisible(FindUnder("bglight", level), false);
            StopClipOnFrame(level, 1);
        }
        SetText(FindUnder(NumberedName("txtonline%02d", n).c_str(), page), "");
    }
    for (int n = 1; n <= 5; ++n)
        if (fplayer::character* box = FindUnder(NumberedName("bgreward%02d", n).c_str(), page))
            SetText(FindUnder("txtreward", box), "");
    SetText(FindUnder("txttitle", page), "");
    StopClipOnFrame(FindUnder("bgprogress", page), 0);
    SetClipVisible(FindUnder("bggroup02", page), false);
    m_onlineBook.m_pBarButton = FindUnder("bgScrollbargroup.btnBar", page);
}

// Builds the ten online rows again from the page's clips. Rows are made even when the group or a
// clip is missing, with a null clip, so the array is replaced completely on each call.
void DlgReward::InitContentRewardSlot()
{
    fplayer::character* page = m_pages[REWARD_ONLINE];
    fplayer::character* group = page ? FindUnder("animgroup", page) : nullptr;
    StopClipOnFrame(group, 0);
    for (int n = 1; n <= kOnlineRows; ++n) {
        fplayer::character* clip = group ? FindUnder(NumberedName("modeitems%02d", n).c_str(), group) : nullptr;
        m_onlineRows[n - 1] = ContentRewardSlot(m_pMenu, this, clip);
        m_onlineRows[n - 1].Init();
    }
    if (page)
        StopClipOnFrame(FindUnder("anim", page), 0);
}
