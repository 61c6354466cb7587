// The lottery screen's card page and card reveal: made with the screen, given its touches on the
// kind book's card page, and the card draw's reply held for the luck animation before its reveal.
#include "Game/game/Game.h"
#include "Game/menu/CCardLottery.h"
#include "Game/menu/CCardLottoPrize.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/UIWaitMgr.h"

// Builds the card page and its reveal window, then carries a card draw from reply to reveal.
// BeginCardReveal raises m_luckWait, and UpdateCardDraw polls until the luck animation is over
// before showing the prizes. The list passed on here is whatever m_pPrizeList holds at this
// moment, so it has to be set up earlier.
void DlgLottery::InitCardPages()
{
    m_pCardLottery = new CCardLottery(m_pMenu, "bgcardgroup.bgchoose01", this);
    m_pCardLottery->SetPrizeList(m_pPrizeList);
    m_pCardLottery->Init();
    m_pCardLottoPrize = new CCardLottoPrize(m_pMenu, "bgwindow", this);
    m_pCardLottoPrize->Init();
}

void DlgLottery::RefreshCardInfo()
{
    if (m_pCardLottery)
        m_pCardLottery->RefreshChangedInfo();
}

void DlgLottery::SetLottoType(int kind)
{
    m_curKind = kind;
    Game* game = Game::getInstance();
    // Kinds from typeNum upwards count as ultimate: with typeNum 6, kind 5 is ordinary and kind 6
    // is ultimate. Without a Game the flag is false.
    m_ultimateKind = game && kind >= game->m_lottoAskInfo.typeNum;
}

bool DlgLottery::BeginCardReveal(bool fromDraw, bool luck)
{
    if (!fromDraw || !m_pCardLottery || !m_pCardLottery->IsShow())
        return false;
    if (luck)
        m_pCardLottery->BeginLuckyAnim(m_curKind);
    // Raised with or without luck, since UpdateCardDraw shows the prizes in both cases. Returning
    // true tells the caller that the reveal is held back.
    m_luckWait = true;
    return true;
}

void DlgLottery::UpdateCardDraw()
{
    if (!m_luckWait || !m_pCardLottery || !m_pCardLottery->IsLuckyAnimEnd())
        return;
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->CancelWait(kDrawWait);
    if (!m_prizes.empty() && m_pCardLottoPrize)
        m_pCardLottoPrize->ShowThis(true, m_prizes, m_curKind);
    // Cleared even when there were no prizes to show, so the reveal runs once per draw.
    m_luckWait = false;
}

bool DlgLottery::CardPagePressed(int controller, const RoradeVO::Cursor& cursor)
{
    fplayer::character* page = FindUnder("bgcardgroup");
    return m_pCardLottery && page && IsCursorOnChr(page, controller, cursor) &&
           m_pCardLottery->onPressedBaseOnCursor(true, nullptr, controller, cursor);
}

bool DlgLottery::CardPageClicked(int controller, const RoradeVO::Cursor& cursor)
{
    fplayer::character* page = FindUnder("bgcardgroup");
    if (!m_pCardLottery || !page || !m_kindBook.IsOnMostLeft() || !IsCursorOnChr(page, controller, cursor))
        return false;
    // The card page's own answer is dropped: a click on this page counts as taken even if it hit
    // no card.
    m_pCardLottery->onClickedBaseOnCursor(true, nullptr, controller, cursor);
    return true;
}
