/*
 * Lists the waiting users held by DataFromServer on reusable cards, two players to a card, which a
 * Book scrolls sideways. InitBook sets the book up and hands it SetUserItem, which binds a card to
 * two consecutive users. The ids go through the card to its players, and each player looks its
 * user up again and hides itself when nobody is found. Update rebuilds the list when
 * DataFromServer flags a change. Touches on one area go to the book, and only what the book takes
 * for a click is tested against the portraits.
 */
#include "Game/menu/DlgScrollUsersBoard.h"

#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DisplayCallbackUserIcon.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"

#include <cstdio>

namespace {

constexpr int kBoardTitleCounts = 1435;
constexpr int kBoardTitleMode = 1434;
// The ready mark is shown for this state of a waiting user.
constexpr uint8_t kBoardUserReady = 2;
constexpr size_t kBoardTitleBytes = 255;

// An empty id gives null without a lookup, which lets ClearUsersList hide players by passing empty
// ids.
const GameUserInfo* BoardWaitingUser(const _UserId& id)
{
    DataFromServer* data = DataFromServer::s_instance.get();
    return data && !id.empty() ? data->GetGameUserInfoByUid(id) : nullptr;
}

int BoardUserCount()
{
    DataFromServer* data = DataFromServer::s_instance.get();
    return data ? int(data->GetGameUsers().size()) : 0;
}

// An index outside the list gives an empty id. With 5 users the third card asks for 4 and 5, and
// the 5 leaves its second player hidden.
_UserId BoardUserAt(int index)
{
    DataFromServer* data = DataFromServer::s_instance.get();
    if (!data || index < 0 || index >= int(data->GetGameUsers().size()))
        return _UserId();
    return data->GetGameUsers()[size_t(index)].m_userId;
}

} // namespace

// ---- one player ----

SubDlgGameUser::SubDlgGameUser(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

bool SubDlgGameUser::Init()
{
    DlgBase::Init();
    m_pPortrait = FindUnder("displaycallback");
    m_pReadyMark = FindUnder("bgwaitok");
    m_pName = FindUnder("text");
    return true;
}

void SubDlgGameUser::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // A second registration does nothing, because the icon exists already. The icon is given
    // m_pMask and m_userId at this moment, so the mask must be set earlier; later ids reach it
    // through SetUserID.
    if (!m_pPortrait || m_portraitIcon)
        return;
    m_portraitIcon = new DisplayCallbackUserIcon(m_pMenu, this, m_pMask, m_userId);
    m_displayCallbacks.push_back(m_portraitIcon);
    RoradeVO::RegisterDisplayCallback(m_pPortrait, callback, m_portraitIcon);
}

void SubDlgGameUser::SetUserID(const _UserId& id)
{
    m_userId = id;
    if (m_portraitIcon)
        m_portraitIcon->SetUserId(id);
    const GameUserInfo* user = BoardWaitingUser(id);
    // Without a user the old name and ready mark stay as they were, unseen because the whole clip
    // is hidden below.
    if (user) {
        SetText(m_pName, user->m_text.c_str());
        SetClipVisible(m_pReadyMark, user->m_byte == kBoardUserReady);
    }
    SetClipVisible(m_pDlgChr, user != nullptr);
}

// ---- one card ----

SubDlgGameUsersItem::SubDlgGameUsersItem(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool SubDlgGameUsersItem::Init()
{
    DlgBase::Init();
    m_first = new SubDlgGameUser(m_pMenu, "bgplayer01", this);
    m_first->Init();
    m_second = new SubDlgGameUser(m_pMenu, "bgplayer02", this);
    m_second->Init();
    return true;
}

void SubDlgGameUsersItem::SetMask(fplayer::character* mask)
{
    // Both players are used without a null test, so Init must have run before.
    m_first->m_pMask = m_second->m_pMask = mask;
}

void SubDlgGameUsersItem::SetUserIDs(const _UserId& first, const _UserId& second)
{
    m_first->SetUserID(first);
    m_second->SetUserID(second);
}

bool SubDlgGameUsersItem::ClickProcessing(int controller, const RoradeVO::Cursor& cursor)
{
    SubDlgGameUser* hit = nullptr;
    for (SubDlgGameUser* player : {m_first, m_second})
        if (!hit && player && player->GetPortrait() && IsCursorOnChr(player->GetPortrait(), controller, cursor))
            hit = player;
    if (!hit)
        return false;
    // A player who left the list meanwhile swallows the tap.
    const GameUserInfo* user = BoardWaitingUser(hit->GetUserID());
    CGM* cgm = CGM::s_instance.get();
    if (user && cgm) {
        eng::core::rect<int> none;
        // The card's parent is the board, so this passes on the dialog that holds the board.
        DlgBase* room = m_pParentDlg ? m_pParentDlg->GetParentDlg() : nullptr;
        cgm->AddFriend(none, user->m_userId, user->m_text.c_str(), room, true, false);
    }
    return true;
}

// ---- the board ----

DlgScrollUsersBoard::DlgScrollUsersBoard(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgScrollUsersBoard::Init()
{
    DlgBase::Init();
    m_pMask = FindUnder("mask");
    m_cards.clear();
    for (int n = 1; n <= kCards; ++n) {
        auto* card = new SubDlgGameUsersItem(m_pMenu, NumberedName("bgplayergroup%02d", n).c_str(), this);
        card->Init();
        card->SetMask(m_pMask);
        m_cards.push_back(card);
    }
    RegisterChNewPos(m_pDlgChr, ADJUST_BOTTOM);
    m_pTouch = FindUnder("btn");
    m_pTip = FindUnder("txttip");
    m_pList = FindUnder("bgplayer");
    m_pScrollGroup = FindUnder("bgScrollbargroup");
    InitBook();
    return true;
}

void DlgScrollUsersBoard::Show(bool show)
{
    if (show)
        InitBook();
    DlgBase::Show(show);
}

// Runs from Init, at each showing and after a change of the users, so it sets the whole state
// anew: the book is reset and configured, the cards are cleared and then bound again.
void DlgScrollUsersBoard::InitBook()
{
    const int count = BoardUserCount();
    m_book.ResetBook();
    m_book.SetCommonInfo(m_pMenu, this, &DlgScrollUsersBoard::SetUserItem, &DlgScrollUsersBoard::ClearUsersList,
                         false);
    AddBook(&m_book);
    m_book.SetItemCount(count);
    m_book.SetAxis(1);
    m_book.m_pListClip = m_pList;
    m_book.m_pSlotClip0 = m_cards.size() > 1 ? m_cards[0]->GetDlgCharacter() : nullptr;
    m_book.m_pSlotClip1 = m_cards.size() > 1 ? m_cards[1]->GetDlgCharacter() : nullptr;
    m_book.m_perRow = kPerLine;
    m_book.m_visibleRows = kLinesPerPage;
    m_book.m_slotRows = kSlots;
    m_book.m_slotCount = kCards;
    m_book.m_pScrollBarClip = m_pScrollGroup;
    ClearUsersList();
    SetClipFrame(m_pList, 0);
    if (m_pList && m_book.m_pSlotClip0 && m_book.m_pSlotClip1) {
        // The distance between two neighbouring cards is the unit of scrolling, and players are
        // rounded up to whole cards. With 9 players and a pitch of 100, (9 + 1) / 2 gives 5 cards,
        // so the bar gets 400 for a page and 500 for the content.
        const float pitch = GetClipMember(m_book.m_pSlotClip1, "_x") - GetClipMember(m_book.m_pSlotClip0, "_x");
        m_book.m_scrollBar.Init(1, m_pMenu, m_pScrollGroup, pitch * kLinesPerPage,
                                pitch * float((count + kPerLine - 1) / kPerLine));
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.SetFirstItemIdx(-1, false);
        m_book.UpdateMoveScope();
        m_book.Rebind();
    } else {
        // Without the clips to measure, the cards are filled directly. The index grows by 2 per
        // card, so the eight cards show users 0 to 15.
        for (int slot = 0, index = 0; slot < kCards; ++slot)
            index = SetUserItem(slot, index, kPerLine);
    }
    SetClipVisible(m_pList, true);
    // A page is 4 cards of 2 players, so 8 players need no bar and the ninth brings it up.
    SetClipVisible(m_pScrollGroup, count > kCards);
    DataFromServer* data = DataFromServer::s_instance.get();
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    // The counts are shown only while m_firstCount is not zero; otherwise the title names the
    // mode, with an empty name when there is no game.
    if (data && data->m_firstCount != 0)
        m_title = FillText(MenuText(kBoardTitleCounts), {data->m_firstCount, data->m_secondCount}, kBoardTitleBytes);
    else
        m_title = FillText(MenuText(kBoardTitleMode), {game ? game->GetGameModeName(game->m_gameInfo, false) : ""},
                           kBoardTitleBytes);
    SetText(m_pTip, m_title.c_str());
}

// Returns the index for the next card. The step of 2 is kept even when the slot has no card, so
// the numbering does not shift.
int DlgScrollUsersBoard::SetUserItem(int slot, int index, int)
{
    if (SubDlgGameUsersItem* card = GetCard(slot))
        card->SetUserIDs(BoardUserAt(index), BoardUserAt(index + 1));
    return index + kPerLine;
}

void DlgScrollUsersBoard::ClearUsersList()
{
    for (SubDlgGameUsersItem* card : m_cards)
        card->SetUserIDs(_UserId(), _UserId());
}

void DlgScrollUsersBoard::Update(int ms)
{
    // The flag is cleared so that one change causes one rebuild; left set, it would reset the list
    // at every update.
    if (DataFromServer* data = DataFromServer::s_instance.get(); data && data->GetGameUserChanged()) {
        data->SetGameUserChanged(false);
        InitBook();
    }
    DlgBase::Update(ms); // steps the list too
}

bool DlgScrollUsersBoard::onPressed(char* path, const fplayer::character* ch, int controller,
                                    const RoradeVO::Cursor& cursor)
{
    // The null test keeps a null clip from matching a touch area that was not found.
    if (ch && ch == m_pTouch) {
        m_book.OnPressed(cursor);
        return true;
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgScrollUsersBoard::onDragged(char* path, const fplayer::character* ch, int controller,
                                    const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pTouch) {
        m_book.OnDragged(cursor);
        return true;
    }
    return DlgBase::onDragged(path, ch, controller, cursor);
}

bool DlgScrollUsersBoard::onReleased(char* path, const fplayer::character* ch, int controller,
                                     const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pTouch) {
        m_book.OnReleased(cursor);
        return true;
    }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgScrollUsersBoard::onClicked(char*, const fplayer::character* ch, int controller,
                                    const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_pTouch)
        return false;
    // The book must see the click first, because the state it leaves in m_moveState decides
    // whether the portraits are tested at all.
    m_book.OnClicked(cursor);
    if (m_book.m_moveState != BookImpl::MOVE_CLICKED)
        return false;
    for (SubDlgGameUsersItem* card : m_cards)
        if (card->ClickProcessing(controller, cursor))
            return true;
    return false;
}
