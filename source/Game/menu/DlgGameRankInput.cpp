// The ranking's touches: press looks, dragging and sliding the list, and the clicks.
#include "Game/menu/DlgGameRank.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "eng/core/rect.h"

#include <algorithm>
#include <cmath>

namespace {

// Both the distance the list slides per update and the speed at which the slide ends: a speed of
// 50 gives nine steps of 5 and stops when 5 is left.
constexpr float kSlideStep = 5;
// Bounds for the size of one drag step; the sign of the movement is kept, so a counted move of -4
// shifts the list by -10.
constexpr float kMinDragStep = 10;
constexpr float kMaxDragStep = 50;

void RankInputLook(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

// A missing clip yields -1, which differs from kDisabledFrame, so a button without a look clip is
// not taken for a disabled one.
int RankInputFrame(fplayer::character* clip)
{
    return clip ? clip->get_current_frame() : -1;
}

// A movement large enough on the device's scale to count as a drag.
bool RankMoved(float units)
{
    // The fraction is cut off before scaling: at a scale of 1, a move of 2.9 becomes 2 and does
    // not count, while 3.0 does.
    return float(int(std::fabs(units))) * scaling_Y_swf > 2;
}

} // namespace

int DlgGameRank::LineOf(const fplayer::character* ch, fplayer::character* st_rankResult::*clip) const
{
    // The test of ch keeps a null clip from matching a line whose own clip is null.
    for (int k = 0; ch && k < kLines; ++k)
        if (m_lines[k].*clip == ch)
            return k;
    return -1;
}

bool DlgGameRank::IsButton(const fplayer::character* ch) const
{
    return ch && (ch == m_btnBack || ch == m_btnShop || ch == m_btnNext || ch == m_btnExit || ch == m_btnHall);
}

fplayer::character* DlgGameRank::PressLook(const fplayer::character* ch) const
{
    // ch must not be null here, since it would equal a button clip that was not found; onPressed
    // and onReleased reject null first.
    if (ch == m_btnBack)
        return m_btnBackLook;
    if (ch == m_btnShop)
        return m_btnShop;
    // Null makes both press and release ignore the button, so the disabled frame is not
    // overwritten by frame 1 or 0.
    if (ch == m_btnNext)
        return m_canPlayAgain && RankInputFrame(m_btnNextLook) != kDisabledFrame ? m_btnNextLook : nullptr;
    if (ch == m_btnExit)
        return m_btnExitLook;
    if (ch == m_btnHall)
        return RankInputFrame(m_btnHallLook) != kDisabledFrame ? m_btnHallLook : nullptr;
    const int k = LineOf(ch, &st_rankResult::btnGood);
    return k >= 0 ? m_lines[k].btnGood : nullptr;
}

bool DlgGameRank::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning() || !ch)
        return false;
    if (fplayer::character* look = PressLook(ch)) {
        RankInputLook(look, 1);
        return true;
    }
    if (LineOf(ch, &st_rankResult::dragArea) < 0)
        return false;
    // Drag measures the first movement from this point.
    m_dragOriginY = cursor.y;
    return true;
}

bool DlgGameRank::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    fplayer::character* look = PressLook(ch);
    // A like button goes back only while it is shown.
    if (!look || (LineOf(ch, &st_rankResult::btnGood) >= 0 && !ch->m_visible))
        return false;
    RankInputLook(look, 0);
    return true;
}

void DlgGameRank::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (IsButton(ch))
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

void DlgGameRank::Drag(const fplayer::character* ch, float y)
{
    const float dy = y - m_dragOriginY;
    if (LineOf(ch, &st_rankResult::dragArea) >= 0 && RankMoved(dy)) {
        // One event moves the list by at most 50 even if the finger went 80; the origin still
        // jumps to the finger, so the remaining 30 is dropped and the next event measures only new
        // movement.
        const float step =
            dy > 0 ? std::clamp(dy, kMinDragStep, kMaxDragStep) : std::clamp(dy, -kMaxDragStep, -kMinDragStep);
        UpdateRankPos(step);
        m_dragSpeed = step;
        m_dragOriginY = y;
        return;
    }
    // Off the drag areas the origin follows the finger, so coming back onto a line does not add
    // the distance covered outside.
    if (LineOf(ch, &st_rankResult::dragArea) < 0)
        m_dragOriginY = y;
    // Reached when the finger rests or leaves the lines: the last drag step becomes the starting
    // speed of the slide that UpdateSliding runs down.
    m_sliding = RankMoved(m_dragSpeed);
    if (!m_sliding)
        m_dragSpeed = 0;
}

bool DlgGameRank::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    Drag(ch, cursor.y);
    return true;
}

void DlgGameRank::UpdateSliding()
{
    if (!m_sliding)
        return;
    if (std::fabs(m_dragSpeed) <= kSlideStep) {
        m_dragSpeed = 0;
        m_sliding = false;
        return;
    }
    const float step = m_dragSpeed > 0 ? kSlideStep : -kSlideStep;
    UpdateRankPos(step);
    m_dragSpeed -= step;
}

void DlgGameRank::Leave()
{
    // A click that wants the hall or the shop sets its global flag before calling this.
    Show(false);
    if (Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr)
        game->ShowBackToMMDlg(this, true);
}

void DlgGameRank::ClickLike(int line)
{
    RankInputLook(m_lines[line].btnGood, 0);
    // One like per ranking: the buttons of all lines go at once, even when no session is there to
    // send it.
    for (st_rankResult& l : m_lines) {
        SetClipVisible(l.btnGood, false);
        SetClipVisible(l.btnGoodBlue, false);
    }
    m_liked = true;
    // Lines and score board records can be in different order, so the line is translated first; -1
    // must not reach the board as an index.
    const int record = PlacedRecords()[size_t(line)];
    PlayGround* ground = MatchPlayGround();
    CGameSession* session = CGameSession::s_instance.get();
    if (record >= 0 && ground && session)
        session->m_client.AddGoodToUser(ground->m_scoreBoard[size_t(record)].userId);
}

void DlgGameRank::ClickIcon(int line)
{
    CGM* cgm = CGM::s_instance.get();
    st_rankResult& l = m_lines[line];
    if (!cgm || l.user.empty())
        return;
    CGameSession* session = CGameSession::s_instance.get();
    const char* sessionName = session ? session->GetUserNameByUid(l.user) : nullptr;
    // The line's own name wins, then the session's; the empty fallback matters because a
    // std::string cannot be built from null.
    const std::string name = !l.name.empty() ? l.name : (sessionName ? sessionName : "");
    eng::core::rect<int> at(l.rect[0], l.rect[1], l.rect[2], l.rect[3]);
    cgm->AddFriend(at, l.user, name.c_str(), nullptr, true, false);
}

bool DlgGameRank::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch)
        return false;
    g_bJoinRoomFromHall = false;
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    if (game)
        game->ResetSpecialTurnParam();
    bool cardOpened = false;
    if (ch == m_btnBack) {
        Show(false);
        if (DlgBase* from = GetLastDlg()) {
            from->Show(true);
            SetLastDlg(nullptr);
        }
    } else if (ch == m_btnNext && RankInputFrame(m_btnNextLook) != kDisabledFrame) {
        // When replay is refused the player is told one reason: missing attempts come first, and
        // only if those suffice the lack of power.
        const int mode = game ? game->GetGameModeID() : 0;
        if (game && m_canPlayAgain)
            game->SetReturnToRoom(false);
        else if (game && !game->CheckHasChalngTimes(mode, nullptr))
            game->TipChalngTimesNotEnough(mode, this);
        else if (game)
            game->TipPowerShortage();
    } else if (ch == m_btnExit) {
        Leave();
    } else if (ch == m_btnHall && RankInputFrame(m_btnHallLook) != kDisabledFrame) {
        g_bToGameHallDirectly = true;
        Leave();
    } else if (ch == m_btnShop) {
        g_bToShopMenuDirectly = true;
        Leave();
    } else if (const int like = LineOf(ch, &st_rankResult::btnGood); like >= 0) {
        ClickLike(like);
    } else if (const int icon = LineOf(ch, &st_rankResult::btnIcon); icon >= 0) {
        ClickIcon(icon);
        cardOpened = true;
    }
    // A click that did not open the player card closes it, even one that hit no button.
    if (!cardOpened)
        if (CGM* cgm = CGM::s_instance.get())
            if (DlgBase* card = cgm->GetDlg(CGM::DLG_PLAYER_LINK); card && card->IsShow())
                card->Show(false);
    return true;
}
