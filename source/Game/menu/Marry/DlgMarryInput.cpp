// The marriage panel's touches, page buttons and custom drawing.
#include "Game/menu/Marry/DlgMarry.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/TextFiller.h"
#include "eng/IDevice.h"
#include "eng/core/rect.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

namespace {

// Lets the list routing share one function for the four touch events.
enum MarryTouch { kMarryPress, kMarryRelease, kMarryDrag, kMarryClick };

// The first slot that takes the touch ends it.
template <class Slots>
bool RouteToSlots(Slots& slots, int kind, int controller, const RoradeVO::Cursor& cursor)
{
    for (auto& slot : slots) {
        // Whatever is neither a press nor a release is passed on as a click, so drags must be
        // stopped before they get here. RouteProposalList does that, and RouteFlirtSlots is not
        // called for drags.
        const bool taken = kind == kMarryPress     ? slot.onPressed(controller, cursor)
                           : kind == kMarryRelease ? slot.onReleased(controller, cursor)
                                                   : slot.onClicked(controller, cursor);
        if (taken)
            return true;
    }
    return false;
}

const char* const kMarryDefaultPortrait = "ui/icons/portrait/defaulticon.png";

CGameSession* MarryInputSession()
{
    return CGameSession::s_instance.get();
}

bool MarryShown(const fplayer::character* clip)
{
    return clip && clip->m_visible;
}

} // namespace

// Feeds the proposal book from two clips: the knob moves the bar, and the scroll area moves the
// list and may pass the touch on to a slot. A true result means the touch is used up; false lets
// the caller go on to its next handler.
bool DlgMarry::RouteProposalList(int kind, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    Book<DlgMarry>& book = m_proposalBook;
    // The null test on ch matters because a clip that was not found is null too, and the two would
    // compare equal.
    if (ch && ch == m_btns[BTN_KNOB]) {
        if (kind == kMarryPress)
            book.OnPressedBtnBar(cursor);
        else if (kind == kMarryRelease)
            book.OnReleasedBtnBar(cursor);
        else if (kind == kMarryDrag)
            book.OnDraggedBtnBar(cursor);
        else if (MarryShown(m_pPlayerGroup)) {
            book.OnClicked(cursor);
            return true;
        }
        return false;
    }
    if (!ch || ch != m_btns[BTN_SCROLL])
        return false;
    // The state the book must be in after it has seen the touch for the slots to get it as well.
    int wanted = 0;
    if (kind == kMarryPress) {
        book.OnPressed(cursor);
        wanted = BookImpl::MOVE_PRESSED;
    } else if (kind == kMarryRelease) {
        book.OnReleased(cursor);
        wanted = BookImpl::MOVE_RELEASED;
    } else if (kind == kMarryDrag) {
        // Drags only scroll; the slots do not hear of them.
        book.OnDragged(cursor);
        return false;
    } else {
        if (!MarryShown(m_pPlayerGroup))
            return false;
        book.OnClicked(cursor);
        wanted = BookImpl::MOVE_CLICKED;
    }
    // The book sees the touch first and its move state then decides. After a click, for instance,
    // the slots are reached only if the book reports MOVE_CLICKED; in another state, such as
    // during a scroll, the entry under the finger is not triggered.
    if (book.m_moveState != wanted)
        return false;
    return RouteToSlots(m_proposalSlots, kind, controller, cursor);
}

bool DlgMarry::RouteFlirtSlots(int kind, int controller, const RoradeVO::Cursor& cursor)
{
    // The slots are tested by cursor, not by clip, so a hidden popup has to be ruled out here or
    // it would still take touches.
    if (!MarryShown(m_popups[POPUP_FLIRT]))
        return false;
    return RouteToSlots(m_flirtSlots, kind, controller, cursor);
}

// Touches are ignored while an effect runs. After that the order is proposal list, flirt slots,
// base class, and onReleased keeps the same order so that a release reaches the handler that could
// have taken the press.
bool DlgMarry::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (RouteProposalList(kMarryPress, ch, controller, cursor))
        return true;
    if (RouteFlirtSlots(kMarryPress, controller, cursor))
        return true;
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgMarry::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (RouteProposalList(kMarryRelease, ch, controller, cursor))
        return true;
    if (RouteFlirtSlots(kMarryRelease, controller, cursor))
        return true;
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgMarry::onDragged(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // The result can be dropped, since RouteProposalList returns false for every drag.
    RouteProposalList(kMarryDrag, ch, controller, cursor);
    return false;
}

bool DlgMarry::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (m_pEditBox && m_pEditBox->IsActive()) {
        // Marks the editor as finished even if the edit box has not reported its end, so that
        // CloseEditorIfDone may take over the text. This comes before the buttons are handled
        // because WRITE_1 sends m_message.
        m_bEditorDone = true;
        UpdateDlgText();
    }
    if (MarryShown(m_pPlayerGroup) && RouteProposalList(kMarryClick, ch, controller, cursor))
        return true;
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    // While a flirt is in progress, clicks no longer reach the flirt slots. Presses and releases
    // still do, as onPressed and onReleased do not test this flag.
    if (marriage && !(marriage->m_state & CMarriageMgr::kFlirting) && RouteFlirtSlots(kMarryClick, controller, cursor))
        return true;
    // The lists above can work from the cursor alone, but the buttons below are matched by clip,
    // and a null ch would equal a button that was not found.
    if (!ch)
        return false;
    if (ch == m_btns[BTN_EDIT]) {
        OpenEditor();
        return true;
    }
    return ClickPageButton(ch) || ClickFormButton(ch);
}

// Matches the clicked clip against the page's buttons. True means the click was recognised, even
// when a missing session or request kept it from doing anything.
bool DlgMarry::ClickPageButton(const fplayer::character* ch)
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    CGameSession* session = MarryInputSession();
    CGM* cgm = CGM::s_instance.get();
    const uint32_t state = marriage ? marriage->m_state : 0;
    const bool proposing = (state & CMarriageMgr::kProposing) != 0;
    const bool married = (state & CMarriageMgr::kMarried) != 0;
    // Null unless the player has an open proposal, so testing it covers the state flag as well.
    const MarriageRequest* own = proposing && marriage ? marriage->GetProposeRequest() : nullptr;
    if (ch == m_btns[BTN_PROPOSALS]) {
        if (marriage && marriage->GetBeProposedNumber() > 0) {
            // The list takes the place of the single page. From now on its visibility also makes
            // InitPopupMateManage treat a chosen ring as an answer to a proposal.
            SetClipVisible(m_pPlayerGroup, true);
            SetClipVisible(m_groups[GROUP_SINGLE], false);
            FillPlayerBeProposedWithNewData();
        } else {
            ShowMsg(MenuText(1668));
        }
        return true;
    }
    if (ch == m_buttons12[BTN_SINGLE_CHAT]) {
        // In the player's own request name2 holds the other side's user id. The whisper opens only
        // if the client returns a user record for it.
        if (own && cgm && session && session->m_client.GetUser(_UserId(own->name2), false))
            cgm->SendWhisper(_UserId(own->name2), m_targetName.c_str());
        return true;
    }
    if (ch == m_buttons12[BTN_CANCEL]) {
        if (own && session)
            session->SendAccountMarriageRequestCancel(own->id);
        return true;
    }
    if (ch == m_btns[BTN_SEARCH]) {
        // The button has two uses. With an open proposal it offers the chosen user as a friend;
        // without one it moves the friend screen to its friends tab, where a partner can be looked
        // for. If the parent is another kind of dialog, nothing happens but the click still counts
        // as handled.
        if (own) {
            eng::core::rect<int> none;
            if (cgm)
                cgm->AddFriend(none, _UserId(own->name2), m_targetName.c_str(), this, true, false);
        } else if (auto* friends = dynamic_cast<DlgFriendList*>(m_pParentDlg)) {
            friends->SetTargetTabType(DlgFriendList::VIEW_FRIENDS);
            friends->ShowUI(DlgFriendList::VIEW_FRIENDS);
        }
        return true;
    }
    if (ch == m_buttons12[BTN_MARRIED_CHAT]) {
        if (married && cgm && session && session->m_client.GetUser(PartnerId(), false))
            cgm->SendWhisper(PartnerId(), m_mateName.c_str());
        return true;
    }
    if (ch == m_buttons12[BTN_FLIRT]) {
        // As with WRITE_2 in the forms, frame 2 means the button is disabled.
        if (m_buttons12[BTN_FLIRT]->get_current_frame() == 2)
            return false;
        SetClipVisible(m_popups[POPUP_FLIRT], true);
        FillFlirtItemWithNewData();
        return true;
    }
    if (ch == m_buttons12[BTN_FLIRT_CLOSE]) {
        SetClipVisible(m_popups[POPUP_FLIRT], false);
        return true;
    }
    if (ch == m_buttons12[BTN_MANAGE]) {
        // With no ring and no target, the marriage state alone selects the divorce form to show.
        InitPopupMateManage(nullptr, false, nullptr, 0);
        return true;
    }
    if (ch == m_buttons12[BTN_HELP]) {
        ShowMsg(FillText(MenuText(1806), {_iFlirtingPunishDay}, 1023));
        return false;
    }
    if (ch == m_btns[BTN_PARTNER]) {
        eng::core::rect<int> none;
        if (married && cgm)
            cgm->AddFriend(none, PartnerId(), m_mateName.c_str(), this, true, false);
        return true;
    }
    return false;
}

void DlgMarry::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Slot k gets id k for its portrait and 3 + k for its ring, so slot 2 uses 2 and 5. The limit
    // of kProposalSlots keeps the ranges apart: a fourth slot's portrait would get id 3, which is
    // the first slot's ring.
    for (int k = 0; k < int(m_proposalSlots.size()) && k < kProposalSlots; ++k) {
        AddDisplayCallback(callback, m_proposalSlots[k].Portrait(), k);
        AddDisplayCallback(callback, m_proposalSlots[k].RingAnchor(), 3 + k);
    }
    // Ids 100 and 101 belong to the single page and 200 to 203 to the married page;
    // displayCallback switches on the same numbers.
    AddDisplayCallback(callback, FindUnder("displaycallback", m_subs[SUB_PLAYER]), 100);
    AddDisplayCallback(callback, FindUnder("bgring.displaycallback", m_groups[GROUP_SINGLE]), 101);
    AddDisplayCallback(callback, FindUnder("bgplayerhead01.displaycallback", m_groups[GROUP_MARRIED]), 200);
    AddDisplayCallback(callback, FindUnder("bgplayerhead02.displaycallback", m_groups[GROUP_MARRIED]), 201);
    AddDisplayCallback(callback, FindUnder("displaycallback_ring", m_groups[GROUP_MARRIED]), 202);
    AddDisplayCallback(callback, FindUnder("displaycallback_skills", m_groups[GROUP_MARRIED]), 203);
}

void DlgMarry::DrawSkillIcon(const eng::core::rect<int>& dest)
{
    IconMgr* icons = IconMgr::s_instance.get();
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    if (m_skillProto.c3.empty() || !icons || !driver)
        return;
    RenderIcon* icon = icons->AddIcon(("ui/icons/item/" + m_skillProto.c3).c_str(), false);
    // An icon that has no texture is skipped for this drawing call.
    if (icon && icon->texture)
        eng::video::C2DDriver::draw2DImage(driver, icon->texture, dest, icon->srcRect, nullptr, nullptr, true);
}

// Draws the content behind one registered anchor, chosen by id. It reads the marriage state on
// each call, so an anchor whose state no longer applies stays blank without having to be
// unregistered.
void DlgMarry::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // The rectangle takes corners, not a size: x 10 with w 64 gives a right edge of 74.
    eng::core::rect<int> dest(x, y, x + w, y + h);
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    CGameSession* session = MarryInputSession();
    if (!marriage || !session)
        return;
    const uint32_t state = marriage->m_state;
    // Undoes the numbering from RegisterDisplayCallback: id 4 is slot 4 % 3 = 1 and, not being
    // below 3, its ring.
    if (id >= 0 && id < 6) {
        if (id % 3 >= int(m_proposalSlots.size()))
            return;
        PlayerItemSlot& slot = m_proposalSlots[id % 3];
        if (!slot.HasData())
            return;
        if (id < 3) {
            // In a received proposal name1 is the proposer. Without a user record there is no
            // portrait name to load, so nothing is drawn.
            const vkrn::User* user = session->m_client.GetUser(_UserId(slot.Request().name1), false);
            if (user)
                ShowIcon(user->m_portrait.c_str(), true, kMarryDefaultPortrait, x, y, w, h, FindUnder("mask", m_pPlayerGroup),
                         false, nullptr);
        } else {
            slot.RingModel().displayCallback(dest, colour, 1.0f, nullptr, nullptr);
        }
        return;
    }
    // The request is fetched only while the proposing flag is set; otherwise ids 100 and 101 draw
    // nothing.
    const MarriageRequest* own = (state & CMarriageMgr::kProposing) ? marriage->GetProposeRequest() : nullptr;
    const bool married = (state & CMarriageMgr::kMarried) != 0;
    switch (id) {
    case 100:
        if (own && session->m_client.GetUser(_UserId(own->name2), false))
            ShowUserIcon(_UserId(own->name2), x, y, w, h, nullptr, true, colour);
        break;
    case 101:
        if (own)
            m_ringModel.displayCallback(dest, colour, 1.0f, nullptr, nullptr);
        break;
    case 200:
        // The partner is drawn only once the client has a user record for that id. The player's
        // own side, id 201, takes its id from the current user and needs no such test.
        if (married && session->m_client.GetUser(PartnerId(), false)) {
            ShowUserIcon(PartnerId(), x, y, w, h, nullptr, true, colour);
            ShowUserTrophyIcon(PartnerId(), x, y, w, h, nullptr, false);
        }
        break;
    case 201:
        if (married) {
            const _UserId me = session->m_client.GetCurUser().m_userId;
            ShowUserIcon(me, x, y, w, h, nullptr, false, colour);
            ShowUserTrophyIcon(me, x, y, w, h, nullptr, false);
        }
        break;
    case 202:
        if (married)
            m_ringModel.displayCallback(dest, colour, 1.0f, nullptr, nullptr);
        break;
    case 203:
        if (married)
            DrawSkillIcon(dest);
        break;
    default:
        break;
    }
}
