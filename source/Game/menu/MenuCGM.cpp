/*
 * Builds the overlay menu's dialogs from two tables, decides each frame what of the overlay is
 * visible, and hands chat lines, player cards and whispers to the dialog concerned. Init loads the
 * movie and fills the slots; the message methods then find their dialog by slot number and cast
 * it, doing nothing when the slot is empty or holds another type. Update and Render return at once
 * until m_bInited is set, and Release clears it again. Whether the chat icon and the invitation
 * pop-up show is worked out from the state of other singletons, such as the lobby menu and the
 * session, so those are tested for null on each use.
 */
#include "Game/menu/MenuCGM.h"
#include "Game/menu/DlgSnsFriends.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgGuildCreat.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgGamepadCursor.h"
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgModeInstruction.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgMsgVipBox.h"
#include "Game/menu/DlgNoticeBoard.h"
#include "Game/menu/DlgObtainAvatar.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgRechargeGift.h"
#include "Game/menu/DlgStoreCover.h"
#include "Game/menu/DlgTeach.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/DlgWorldHorn.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/MenuWGM.h"
#include "base/proto/UserId.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <initializer_list>
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatIcon.h"
#include "Game/menu/DlgChatText.h"

namespace {

// Gives the constructors of different dialog classes one plain function signature, since the
// address of a constructor cannot be taken. Each table row stores the instantiation for its class.
template <class T>
DlgBase* MakeCgmDlg(BaseMenu* menu, const char* clip)
{
    return new T(menu, clip, nullptr);
}

// One table row: the slot a dialog is stored under, the movie clip it is built on, and the
// function that creates it.
struct CgmSlot {
    unsigned slot;
    const char* clip;
    DlgBase* (*make)(BaseMenu*, const char*);
};

// In creation order; the cover comes first and is fitted to the screen.
const CgmSlot kCgmFirstSlots[] = {
    {CGM::DLG_STORE_COVER, "btncover", &MakeCgmDlg<DlgStoreCover>},
    {CGM::DLG_MSGBOX, "DlgMsgBox", &MakeCgmDlg<DlgMsgBox>},
    {CGM::DLG_MSG_VIP_BOX, "dlgvip", &MakeCgmDlg<DlgMsgVipBox>},
    {CGM::DLG_CHAT_ICON, "DlgChatIcon", &MakeCgmDlg<DlgChatIcon>},
    {CGM::DLG_CHAT_CONTROL, "DlgChatControl", &MakeCgmDlg<DlgChatControl>},
    {CGM::DLG_CHAT_TEXT, "DlgChatText", &MakeCgmDlg<DlgChatText>},
    {CGM::DLG_FRIEND_LIST, "DlgFriendList", &MakeCgmDlg<DlgFriendList>},
    {CGM::DLG_TEACH, "DlgTeach", &MakeCgmDlg<DlgTeach>},
    {CGM::DLG_PLAYER_LINK, "dlgPlayerLink", &MakeCgmDlg<DlgPlayerLink>},
    {CGM::DLG_UNLOCK_ACHIEVEMENT, "animachievement", &MakeCgmDlg<DlgUnlockAchievement>},
    {CGM::DLG_TOP_TIP, "dlgtip", &MakeCgmDlg<DlgTopTipMsg>},
    {CGM::DLG_OBTAIN_AVATAR, "modellvup", &MakeCgmDlg<DlgObtainAvatar>},
    {CGM::DLG_INVITE_MSG, "moudelinvite", &MakeCgmDlg<DlgInviteMsg>},
    {CGM::DLG_TUITION, "modeltuition", &MakeCgmDlg<DlgTuition>},
    {CGM::DLG_MODE_INSTRUCTION, "modenewteach", &MakeCgmDlg<DlgModeInstruction>},
    {CGM::DLG_GUILD_CREAT, "modeGuild", &MakeCgmDlg<DlgGuildCreat>},
    {CGM::DLG_GUILD_LIST, "bgGuildgroup", &MakeCgmDlg<DlgGuildList>},
    {CGM::DLG_GUILD_HOMEPAGE, "bgmyguildgroup", &MakeCgmDlg<DlgGuildHomepage>},
    {CGM::DLG_SEND_FLOWERS, "modesendflower", &MakeCgmDlg<DlgSendFlowers>},
};
// After the clip "moduleconsume1" is hidden.
const CgmSlot kCgmLastSlots[] = {
    {CGM::DLG_REWARD, "moduleconsume", &MakeCgmDlg<DlgReward>},
    {CGM::DLG_RECHARGE_GIFT, "bgshouchong", &MakeCgmDlg<DlgRechargeGift>},
    {CGM::DLG_FIRST_CONSUME, "bgchongzhi", &MakeCgmDlg<DlgFirstConsume>},
    {CGM::DLG_NOTICE_BOARD, "bggonggao", &MakeCgmDlg<DlgNoticeBoard>},
    {CGM::DLG_NEWBIE_REWARD, "bgbigreward", &MakeCgmDlg<DlgNewbieReward>},
    {CGM::DLG_OBTAIN_GOODS, "bggetitem", &MakeCgmDlg<DlgObtainGoods>},
    {CGM::DLG_WORLD_HORN, "dlghorn", &MakeCgmDlg<DlgWorldHorn>},
    {CGM::DLG_SNS_FRIENDS, "modelist", &MakeCgmDlg<DlgSnsFriends>},
    {CGM::DLG_GAMEPAD_CURSOR, "focuszu", &MakeCgmDlg<DlgGamepadCursor>},
};

// Paths start at the movie's root clip. They are hidden after all dialogs have been created and
// initialised, so a clip that some dialog's Init made visible ends up hidden all the same.
const char* const kCgmHiddenClips[] = {"CGM.bganimegroup", "CGM.dlgvip",      "CGM.moduleconsume", "CGM.bgbigreward",
                                       "CGM.bgchongzhi",   "CGM.bgvip",       "CGM.focuszu"};

// The lobby screens under which the chat icon stays hidden: server region, language, server
// list, login, room search, level selection and account setup.
const unsigned kLobbyScreensWithoutChat[] = {LGM::DLG_SERVER_REGION, LGM::DLG_LANGUAGE, LGM::DLG_SERVER_SELECT,
                                             LGM::DLG_LOGIN,         37,                77,
                                             74};

// The channel of world-horn lines, and the observers' channel.
constexpr int kWorldHornChannel = 13;
// Lines on this channel are dropped unless the current user is an observer.
constexpr int kObserverChannel = 11;
// Inclusive: ReceiveMsg takes channels 0 to 15 and drops -1 or 16.
constexpr int kLastChannel = 15;
// A world-horn line of this type code is the special kind.
constexpr int kSpecialHornType = 208;

// Null when there is no engine device, so callers test the result before calling through it.
eng::video::IVideoDriver* CgmDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

// Counts an empty slot as hidden, so the result of a slot lookup can be passed in untested.
bool CgmIsShown(DlgBase* dlg)
{
    return dlg && dlg->IsShow();
}

} // namespace

// Goes through the same steps as Release, in the same order, so a menu can be deleted without a
// Release beforehand.
CGM::~CGM()
{
    BaseMenu::Release();
    m_bInited = false;
    DropTexture();
}

void CGM::Init(unsigned)
{
    if (m_bInited)
        return;
    // IsShow looks up the root clip by this name, and the paths in kCgmHiddenClips begin with it;
    // the three must change together.
    m_name = "CGM";
    m_swfPath = "ui/CGM.swf";
    // The movie has to be loaded before InitCGM, which builds dialogs on its clips and looks
    // others up in m_rezoVE.
    DoLoadSWF();
    InitCGM();
    DoInit();
    m_bInited = true;
}

// Creates the dialogs in table order, which is not slot order: the cover of slot 6 comes first and
// the chat icon of slot 0 fourth. The tables have 19 and 9 rows and so fill the 28 slots of
// DLG_NUM; a new slot needs a row in one of them, or lookups of it find no dialog.
void CGM::InitCGM()
{
    auto make = [this](const CgmSlot& s) {
        DlgBase* dlg = s.make(this, s.clip);
        // Stored before its own Init runs, so that code reached from Init can already find this
        // dialog in its slot, along with those created earlier.
        SetDlg(s.slot, dlg);
        dlg->Init();
        return dlg;
    };
    // The fitting applies to whichever row stands first, so moving the cover down the table would
    // scale and hide another dialog in its place.
    bool first = true;
    for (const CgmSlot& s : kCgmFirstSlots) {
        DlgBase* dlg = make(s);
        if (first) {
            if (fplayer::character* clip = dlg->GetDlgCharacter()) {
                ScaleSwfAndSetPos(clip, true, true);
                clip->m_visible = false;
            }
            first = false;
        }
    }
    if (m_rezoVE)
        if (fplayer::character* clip = m_rezoVE->Find("moduleconsume1"))
            clip->m_visible = false;
    for (const CgmSlot& s : kCgmLastSlots)
        make(s);
    if (m_rezoVE)
        for (const char* path : kCgmHiddenClips)
            if (fplayer::character* clip = m_rezoVE->Find(path))
                clip->m_visible = false;
    // Set here as well as at the end of Init, so the menu already counts as initialised while Init
    // goes on to DoInit.
    m_bInited = true;
}

void CGM::Release()
{
    BaseMenu::Release();
    m_bInited = false;
    DropTexture();
}

// The texture is released before the driver is asked to remove unused ones, so this texture can go
// in the same sweep. Without a driver only the sweep is left out.
void CGM::DropTexture()
{
    eng::video::IVideoDriver* driver = CgmDriver();
    eng::video::releaseTexture(driver, m_tex);
    if (driver)
        driver->removeUnused();
}

void CGM::Update(int dtMs)
{
    if (!m_bInited)
        return;
    DoUpdate(dtMs);
    // Can only turn the flag off. It is tested first, so a false set elsewhere is kept even when
    // the overlay itself has nothing against drawing the scene.
    if (SceneMgr::s_renderEnable)
        SceneMgr::s_renderEnable = Is3dRenderEnable();
    UpdateInvitePopup();
}

// The pop-up shows when the player is not in a match, the waiting room is absent, hidden or able
// to accept an invitation, and at least one invitation is queued. An invitation that arrives
// during a match therefore appears once the match is over, if it is still queued then.
void CGM::UpdateInvitePopup()
{
    auto* invites = dynamic_cast<DlgInviteMsg*>(GetDlg(DLG_INVITE_MSG));
    if (!invites)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    LGM* lgm = LGM::s_instance.get();
    // 29 is a slot of the lobby menu, not of this one, whose slots end at 27.
    auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(29)) : nullptr;
    const bool visible = !(session && session->IsCurUserInGame()) &&
                         (!waiting || !waiting->IsShow() || waiting->CanAcceptInvite()) &&
                         invites->GetInviteMsgNum() >= 1;
    // This runs every frame, so the dialog is touched only when the wanted state differs from the
    // present one.
    if (visible != invites->IsShow())
        invites->ShowNotEffect(visible);
}

void CGM::Render()
{
    if (!m_bInited)
        return;
    if (eng::video::IVideoDriver* driver = CgmDriver()) {
        driver->beginScene2D();
        driver->endScene2D();
    }
    DoRender();
}

bool CGM::DlgShown(unsigned index) const
{
    return CgmIsShown(GetDlg(index));
}

bool CGM::IsShow() const
{
    fplayer::character* root = m_rezoVE ? m_rezoVE->Find(m_name.c_str()) : nullptr;
    return !root || root->m_visible;
}

bool CGM::Is3dRenderEnable() const
{
    // Both cover the whole screen: the scene behind them need not be drawn.
    return !DlgShown(DLG_CHAT_CONTROL) && !DlgShown(DLG_FRIEND_LIST);
}

// Walks slots 0 to 27 and calls keep with the slot number and the dialog. Keep is asked only about
// dialogs that exist and are shown, so it may use the pointer untested; returning true spares the
// dialog.
template <class Keep>
void CGM::CloseShownDlgs(Keep keep)
{
    for (unsigned i = 0; i < DLG_NUM; ++i) {
        DlgBase* dlg = GetDlg(i);
        if (CgmIsShown(dlg) && !keep(i, dlg))
            dlg->ShowNotEffect(false);
    }
}

void CGM::CloseAllDlg(DlgBase* except)
{
    // A null except matches nothing, because keep is never given a null dialog; only the top tip
    // and the world horn are then spared.
    CloseShownDlgs([except](unsigned i, DlgBase* dlg) {
        return dlg == except || i == DLG_TOP_TIP || i == DLG_WORLD_HORN;
    });
    // Runs for a hidden box too, so the clearing does not depend on the loop above having closed
    // it.
    auto* box = dynamic_cast<DlgMsgBox*>(GetDlg(DLG_MSGBOX));
    if (box && box != except)
        box->Clear();
}

// The tests run in a fixed order. World-horn lines leave first, so neither the ignored channels
// nor the blacklist apply to them; the other lines must pass both, and the observer test as well,
// before they reach the chat text.
void CGM::ReceiveMsg(MsgInfo& msg)
{
    if (msg.channel < 0 || msg.channel > kLastChannel)
        return;
    if (msg.channel == kWorldHornChannel) {
        if (auto* horn = dynamic_cast<DlgWorldHorn*>(GetDlg(DLG_WORLD_HORN)))
            horn->SetWorldHornMsg(msg.text.c_str(), msg.type == kSpecialHornType ? 1 : 0);
        return;
    }
    auto* control = dynamic_cast<DlgChatControl*>(GetDlg(DLG_CHAT_CONTROL));
    if (control && control->IsChannelIgnored(msg.channel))
        return;
    CGameSession* session = CGameSession::s_instance.get();
    // Without a session the blacklist cannot be asked and the line goes on, whereas the observer
    // test below drops its line in that case.
    if (session && session->m_client.IsInBlackList(msg.sender))
        return;
    if (msg.channel == kObserverChannel && !(session && session->m_client.GetCurUser().IsObserver()))
        return;
    if (auto* chat = dynamic_cast<DlgChatText*>(GetDlg(DLG_CHAT_TEXT)))
        chat->ReceiveMsg(msg);
}

void CGM::SetLastMsg(const char* text, bool flag)
{
    if (auto* chat = dynamic_cast<DlgChatText*>(GetDlg(DLG_CHAT_TEXT)))
        chat->SetLastMsg(text, flag);
}

void CGM::AddFriend(eng::core::rect<int>& rect, const _UserId& id, const char* name, DlgBase* upper, bool flag,
                    bool allowSelf)
{
    if (id.empty())
        return;
    CGameSession* session = CGameSession::s_instance.get();
    // Without a session one's own id cannot be recognised, so the card opens for it as for anyone
    // else.
    if (!allowSelf && session && id == session->m_client.GetCurUser().m_userId)
        return;
    auto* card = dynamic_cast<DlgPlayerLink*>(GetDlg(DLG_PLAYER_LINK));
    if (!card)
        return;
    // Both links are set before SetPlayer, so the card already refers to upper when it is filled.
    card->SetLastDlg(upper);
    card->SetUpperDlg(upper);
    card->SetPlayer(rect, id, name, flag, allowSelf);
}

// Acts only while the list is on screen at page 2. Otherwise the request is dropped and not
// remembered for a later opening.
void CGM::RefreshFriendList()
{
    auto* friends = dynamic_cast<DlgFriendList*>(GetDlg(DLG_FRIEND_LIST));
    if (friends && friends->IsShow() && friends->GetCurPage() == 2)
        friends->ForceRefreshFriendInfo();
}

void CGM::SendWhisper(const _UserId& id, const char* name)
{
    // Relies on the enum order: slots 0 to 3 are the chat icon, chat text, chat control and friend
    // list. CloseAllDlg would also hide the chat that is about to be used.
    CloseShownDlgs([](unsigned i, DlgBase*) {
        return i <= DLG_FRIEND_LIST || i == DLG_TOP_TIP || i == DLG_WORLD_HORN;
    });
    if (auto* box = dynamic_cast<DlgMsgBox*>(GetDlg(DLG_MSGBOX)))
        box->Clear();
    DlgBase* control = GetDlg(DLG_CHAT_CONTROL);
    // The chat is brought up before BeginInput, so that typing starts in a visible chat.
    if (control && !control->IsShow())
        control->Show(true);
    if (auto* chat = dynamic_cast<DlgChatText*>(GetDlg(DLG_CHAT_TEXT)))
        chat->BeginInput(0, id, name, 0);
}

// While the lobby menu exists, one reason is enough: a listed screen is shown, the aquarium is
// shown with an idle fish selected, the account was reloaded, or a tutorial other than a task
// tutorial is running. In the remaining cases, and without a lobby menu, the game mode alone
// decides.
bool CGM::ChatIconMustHide() const
{
    if (LGM* lgm = LGM::s_instance.get()) {
        for (unsigned slot : kLobbyScreensWithoutChat)
            if (CgmIsShown(lgm->GetDlg(slot)))
                return true;
        Aquarium* aquarium = Aquarium::s_instance.get();
        if (CgmIsShown(lgm->GetDlg(LGM::DLG_AQUARIUM)) && aquarium && aquarium->GetSelectedIdleFish())
            return true;
        Game* game = Game::getInstance();
        if (game && game->m_bAccountReloaded)
            return true;
        TuitionMgr* tuition = TuitionMgr::s_instance.get();
        if (tuition && tuition->IsShow() && !tuition->IsTaskTuition(tuition->GetCurTuitionType()))
            return true;
    }
    return IsModeHideSettingAndChat();
}

void CGM::ShowChatIcon()
{
    DlgBase* icon = GetDlg(DLG_CHAT_ICON);
    const bool noMenu = !LGM::s_instance && !IGM::s_instance;
    if (noMenu || STOREM::s_instance || WGM::s_instance || g_bShowWorldView) {
        // The dialogs are closed only at the moment the icon disappears. Testing the icon first
        // keeps later frames from closing dialogs that were opened under these screens in the
        // meantime.
        if (CgmIsShown(icon)) {
            icon->Show(false);
            CloseAllDlg(nullptr);
        }
        return;
    }
    if (!icon)
        return;
    // Unlike the branch above, hiding the icon here leaves the overlay's other dialogs open. Show
    // is called only on a change, as this runs every frame.
    const bool hide = ChatIconMustHide();
    if (hide && icon->IsShow())
        icon->Show(false);
    else if (!hide && !icon->IsShow())
        icon->Show(true);
}
