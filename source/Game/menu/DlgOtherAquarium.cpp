/*
 * Runs a visit to another player's aquarium as an overlay. The owner's id and name must be stored
 * first, because showing the overlay asks the web service for the aquarium of that stored id, and
 * the portrait and player card use it too. Showing also sets the visiting flag on Game and closes
 * the dialogs of the CGM, LGM and IGM menus. The message board belongs to LGM, so clicks here swap
 * it with the overlay's own message entries. Going back clears the flag and the owner and shows
 * the LGM aquarium dialog again.
 */
#include "Game/menu/DlgOtherAquarium.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "eng/core/rect.h"
#include "fplayer/src/fplayer/character.h"

namespace {

constexpr int kVisitBoardLabel = 1190;
constexpr int kVisitOwnerName = 895;

// Null when LGM does not exist yet or its dialog is not a DlgMessageBoard, so callers must test
// the result.
DlgMessageBoard* VisitBoard()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgMessageBoard*>(lgm->GetDlg(LGM::DLG_MESSAGE_BOARD)) : nullptr;
}

} // namespace

DlgOtherAquarium::DlgOtherAquarium(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgOtherAquarium::Init()
{
    DlgBase::Init();
    fplayer::character* friendGroup = FindUnder("bgfriendgroup");
    m_icon = friendGroup ? FindUnder("displaycallbackicon", friendGroup) : nullptr;
    m_cardBtn = friendGroup ? FindUnder("btn", friendGroup) : nullptr;
    m_message = FindUnder("bgMessage");
    m_messageBtn = m_message ? FindUnder("btnzhu", m_message) : nullptr;
    SetClipFrame(m_messageBtn, 0);
    m_newMessageBox = m_message ? FindUnder("bgnewmsgbox", m_message) : nullptr;
    m_boardBtn = FindUnder("btnmessage");
    SetText(NameText(), "");
    RegisterChNewPos(m_message, ADJUST_LEFT);
    RegisterChNewPos(m_boardBtn, ADJUST_LEFT);
    RegisterChNewPos(friendGroup, ADJUST_TOP);
    _InitText();
    Show(false);
    return true;
}

fplayer::character* DlgOtherAquarium::NameText()
{
    return FindUnder("bgfriendgroup.txtplayername");
}

void DlgOtherAquarium::_InitText()
{
    SetText(m_boardBtn ? FindUnder("text", m_boardBtn) : nullptr, MenuText(kVisitBoardLabel));
}

// Call this before Show(true), which requests the aquarium of m_ownerGuid.
void DlgOtherAquarium::SetOwnerGuidAndName(const _UserId& id, const std::string& name)
{
    m_ownerGuid = id;
    m_ownerName = name;
    fplayer::character* text = NameText();
    SetText(text, FillText(MenuText(kVisitOwnerName), {name}, 127).c_str());
    SetClipVisible(text, true);
}

void DlgOtherAquarium::Show(bool show)
{
    _InitText();
    // Hiding leaves the visiting flag and the owner as they are; BackToLastDlg is what ends the
    // visit.
    if (!show) {
        DlgBase::Show(false);
        return;
    }
    g_bChooseFish = false;
    Game* game = Game::getInstance();
    if (game)
        game->m_bVisitingOtherAquarium = true;
    if (CGM* cgm = CGM::s_instance.get())
        cgm->CloseAllDlg(nullptr);
    if (LGM* lgm = LGM::s_instance.get())
        lgm->CloseAllDlg(nullptr);
    if (IGM* igm = IGM::s_instance.get())
        igm->CloseAllDlg(nullptr);
    WebServiceData::VisitAquarium(m_ownerGuid);
    SetClipVisible(m_message, true);
    // The flag was set a few lines above, so the new-message box is hidden whenever a Game exists.
    SetClipVisible(m_newMessageBox, !(game && game->m_bVisitingOtherAquarium));
    SetClipVisible(m_boardBtn, true);
    if (Aquarium* tank = Aquarium::s_instance.get())
        tank->ShowTrophyModel(true);
    DlgBase::Show(true);
}

bool DlgOtherAquarium::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    DlgMessageBoard* board = VisitBoard();
    // With the board open, a click anywhere on the overlay first closes it, even one that hits no
    // clip.
    if (board && board->IsShow()) {
        board->PushInMsgBoardWithoutAnim();
        // A visited board pushed in stays shown but closed; it goes, and its entries come back.
        if (board->IsShow()) {
            board->Show(false);
            SetClipVisible(m_message, true);
            SetClipVisible(m_boardBtn, true);
        }
    }
    if (!ch)
        return true;
    if (ch == m_messageBtn || ch == m_boardBtn) {
        // The two message entries disappear while the board is open; the closing branch above
        // brings them back.
        if (board && !board->IsShow()) {
            board->Show(true);
            SetClipVisible(m_message, false);
            SetClipVisible(m_boardBtn, false);
        }
    } else if (ch == m_cardBtn) {
        // An empty rectangle serves as an anchor point: on a 1280 by 720 screen it is pixel (640,
        // 180), converted to movie coordinates.
        const int x = int(ScnXToSwfX(float(SCREEN_WIDTH / 2)));
        const int y = int(ScnYToSwfY(float(SCREEN_HEIGHT / 4)));
        eng::core::rect<int> at(x, y, x, y);
        if (CGM* cgm = CGM::s_instance.get())
            cgm->AddFriend(at, m_ownerGuid, m_ownerName.c_str(), this, true, false);
    }
    return true;
}

void DlgOtherAquarium::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Id 0 is the portrait clip, the one picture RegisterDisplayCallback registers.
    if (id != 0)
        return;
    ShowUserIcon(m_ownerGuid, x, y, w, h, nullptr, false, nullptr);
    ShowUserTrophyIcon(m_ownerGuid, x, y, w, h, nullptr, false);
}

void DlgOtherAquarium::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, m_icon, 0);
}

bool DlgOtherAquarium::BackToLastDlg()
{
    Show(false);
    if (Game* game = Game::getInstance())
        game->m_bVisitingOtherAquarium = false;
    // Cleared after hiding, so no owner from this visit remains for the next one.
    m_ownerGuid = _UserId();
    m_ownerName.clear();
    SetText(NameText(), "");
    if (LGM* lgm = LGM::s_instance.get()) {
        if (DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM))
            home->Show(true);
        if (DlgBase* board = lgm->GetDlg(LGM::DLG_MESSAGE_BOARD))
            board->Show(false);
    }
    return true;
}
