// The sign-in page's touches, its confirm question and its fish-reward previews.
#include "Game/menu/DlgSignIn.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"

namespace {

constexpr int kSignTouchAskTodayText = 1862;
constexpr int kSignTouchAskDayText = 1863;
constexpr int kSignTouchAskKind0Text = 1949;
constexpr int kSignTouchPoorText = 293;
constexpr int kSignTouchSignWait = 235;
constexpr int kSignTouchTakeWait = 237;
constexpr int kSignTouchPreviewIds[2] = {0, 1};
// 0.5235988 radians is 30 degrees, so the model turns 30 degrees a second and needs 12 seconds for
// a full turn.
constexpr float kSignTouchTurnPerMs = 0.5235988f / 1000.0f;
constexpr float kSignTouchFullTurn = 6.2831855f;

} // namespace

// Covers the three page buttons, the two confirm buttons and the preview's close button, but not
// the fish-reward buttons, which onClicked matches for itself. Null is refused first because a
// button pointer that was never set is null too and would match.
bool DlgSignIn::IsOneOf(const fplayer::character* ch) const
{
    if (!ch)
        return false;
    for (fplayer::character* b : m_pBtn)
        if (b == ch)
            return true;
    for (fplayer::character* b : m_pConfirmBtn)
        if (b == ch)
            return true;
    return ch == m_show.close;
}

bool DlgSignIn::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !IsOneOf(ch))
        return false;
    // A button that has nothing to do swallows the touch but keeps its frame, so its disabled look
    // is not replaced by the pressed one. The same test in onReleased keeps the frame from going
    // to 0.
    if ((ch == m_pBtn[0] && !m_enabled0) || (ch == m_pBtn[1] && (!m_enabled1 || m_target1 <= 0)) ||
        (ch == m_pBtn[2] && m_nextRow < 0))
        return true;
    StopClipOnFrame(const_cast<fplayer::character*>(ch), 1);
    return true;
}

bool DlgSignIn::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !IsOneOf(ch))
        return false;
    if ((ch == m_pBtn[0] && !m_enabled0) || (ch == m_pBtn[1] && (!m_enabled1 || m_target1 <= 0)) ||
        (ch == m_pBtn[2] && m_nextRow < 0))
        return true;
    StopClipOnFrame(const_cast<fplayer::character*>(ch), 0);
    return true;
}

void DlgSignIn::StartWait(int id)
{
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->SetOverTimeUIWait(id, false);
}

// Reached only when the kind-0 target is a missed day, since onClicked sends today's sign-in
// without a question. m_pendingKind has to be set here because Confirm works out the day and the
// price from it.
void DlgSignIn::AskKind0()
{
    const std::string question =
        FillText(MenuText(kSignTouchAskKind0Text), {PriceText(Price(0, m_target0)), DateText(m_target0)}, 512);
    SetText(m_pQuestion, question.c_str());
    SetClipVisible(m_pConfirm, true);
    SetClipVisible(m_pWindow, true);
    m_pendingKind = 0;
}

void DlgSignIn::AskKind1()
{
    std::string question;
    // Signing today has no days back to charge for, so the base price alone is quoted and the
    // question carries no date.
    if (m_target1 == m_today)
        question = FillText(MenuText(kSignTouchAskTodayText), {PriceText(m_base[1])}, 512);
    else
        question = FillText(MenuText(kSignTouchAskDayText), {PriceText(Price(1, m_target1)), DateText(m_target1)}, 512);
    SetText(m_pQuestion, question.c_str());
    SetClipVisible(m_pConfirm, true);
    SetClipVisible(m_pWindow, true);
    m_pendingKind = 1;
}

void DlgSignIn::Confirm()
{
    const int target = GetTarget(m_pendingKind);
    const int price = Price(m_pendingKind, target);
    CloseWindow();
    // A balance equal to the price is enough: with a price of 50, 50 goes on to the request and 49
    // gets the notice. The window is already closed in both cases.
    if (MoneyBalance(1) < price) {
        sessionui::ShowNotice(MenuText(kSignTouchPoorText));
        return;
    }
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendCheckIn(m_pendingKind, target);
    StartWait(kSignTouchSignWait);
}

bool DlgSignIn::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    // While the window is open the page's own buttons and the fish buttons do nothing, so no
    // second request or question can start beneath it.
    const bool windowOpen = IsDlgShowShowing();
    CGameSession* session = CGameSession::s_instance.get();
    if (ch == m_pBtn[0] && m_enabled0 && !windowOpen) {
        if (m_target0 == m_today) {
            if (session)
                session->SendCheckIn(0, m_today);
            StartWait(kSignTouchSignWait);
        } else {
            AskKind0();
        }
        return true;
    }
    if (ch == m_pBtn[1] && m_enabled1 && m_target1 > 0 && !windowOpen) {
        AskKind1();
        return true;
    }
    if (ch == m_pBtn[2] && m_nextRow >= 0 && !windowOpen) {
        if (session)
            session->SendTakeCheckInReward(m_nextRow, m_nextColumn);
        StartWait(kSignTouchTakeWait);
        return true;
    }
    if (ch == m_pConfirmBtn[0]) {
        Confirm();
        return true;
    }
    if (ch == m_pConfirmBtn[1] || ch == m_show.close) {
        CloseWindow();
        return true;
    }
    for (int k = 0; k < kKinds; ++k)
        if (ch == m_fish[k].button && !windowOpen) {
            OpenPreview(k);
            return true;
        }
    // A known button that could not act still claims the click, while an unknown character is left
    // to other handlers.
    return IsOneOf(ch);
}

// Shows the reward in the last column of the row. Only model types 0 and 1 have a panel; for other
// types both the panel and the window are hidden.
void DlgSignIn::OpenPreview(int row)
{
    const Store& reward = m_grid[row][kColumns - 1].reward;
    m_showModel.Reset();
    const int kind = ModelPoolKey::GetModelType(&reward);
    const int goods = reward.goodsId[0];
    if (m_showModel.InitCharacterAndAvatarModel(kind, goods))
        m_showModel.InitRenderInfo({0, -1.5707964f, 0}, row == 0, 0.8f, {0, 2.4f, 4.0f}, {0, 0, 0},
                                   eng::video::SColor(0xFFFFFFFFu));
    m_show.setInfo(*this, kind == 1 ? 1 : 0, goods);
    const bool shown = kind == 0 || kind == 1;
    SetClipVisible(m_show.root, shown);
    SetClipVisible(m_pWindow, shown);
}

void DlgSignIn::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The ids 0 and 1 are also the row numbers, so displayCallback can use an id directly as an
    // index into m_fishPreview.
    for (int k = 0; k < kKinds; ++k)
        AddDisplayCallback(callback, m_fish[k].draw, kSignTouchPreviewIds[k]);
}

void DlgSignIn::SetupFishPreview(int row)
{
    const Store& reward = m_grid[row][kColumns - 1].reward;
    ModelRendering& preview = m_fishPreview[row];
    if (!preview.InitCharacterAndAvatarModel(ModelPoolKey::GetModelType(&reward), reward.goodsId[0]))
        return;
    if (row == 0)
        preview.InitRenderInfo({0, 0.6981317f, 0}, true, 1.1f, {0, 2.0f, 4.0f}, {0, 0, 0},
                               eng::video::SColor(0xFFFFFFFFu));
    else
        preview.InitRenderInfo({0, 0.7853982f, 0}, true, 0.65f, {0, 2.0f, 4.0f}, {0, 0, 0},
                               eng::video::SColor(0xFFFFFFFFu));
}

void DlgSignIn::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Refusing other ids keeps the index within the two previews.
    if (id != kSignTouchPreviewIds[0] && id != kSignTouchPreviewIds[1])
        return;
    eng::core::rect<int> rect(x, y, x + w, y + h);
    if (m_fishPreview[id].m_key.IsValid())
        m_fishPreview[id].Render(rect, nullptr);
    SetupFishPreview(id);
}

void DlgSignIn::DrawPreview(int x, int y, int w, int h)
{
    // The angle advances by frame time, not by call count: a 33 ms frame adds about 0.0173
    // radians, or one degree. Taking off one full turn is enough unless a single frame lasts
    // longer than 12 seconds.
    m_showYaw += float(Game::m_frameTime) * kSignTouchTurnPerMs;
    if (m_showYaw > kSignTouchFullTurn)
        m_showYaw -= kSignTouchFullTurn;
    if (!m_showModel.m_key.IsValid())
        return;
    m_showModel.m_rotation.Y = m_showYaw;
    eng::core::rect<int> rect(x, y, x + w, y + h);
    m_showModel.Render(rect, nullptr);
}
