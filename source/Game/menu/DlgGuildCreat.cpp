/*
 * Runs the dialog for founding a guild: an optional entrance panel that leads either to the guild
 * list or to the founding form, and the form itself. The form's name is committed from its edit
 * box, trimmed and measured, and then sent at once if the guild stone is owned. Otherwise a
 * message box offers the stone, its callback requests the purchase, and Update polls until the
 * stone arrives before sending the same name. Both panels are plain structs bound in Init, and the
 * dialog's m_showEntrance decides which one Show(true) opens.
 */
#include "Game/menu/DlgGuildCreat.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/GuildScreens.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/DirtyWordMgr.h"
#include "Game/strings/TextFiller.h"
#include "base/utils/StringUtils.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/vkrn_client.h"

#include <string>

int g_guildStoneId = 1123;
// Counted in the width units of TrimGuildName, so 12 allows twelve narrow characters or six wide
// ones.
int g_guildNameMaxLength = 12;

namespace {


constexpr int kCreateTitle = 919;
// The session's wait of an item purchase.
constexpr int kPurchaseWait = 89;
constexpr int kStoneAnswerConfirm = 10;
// The lobby manager's slot of the sub-menu.
constexpr unsigned kSubmenuSlot = 70;

// Null without the lobby manager or its shop. The form then sends its request without a purchase
// step, while Update needs the shop before it tests ownership.
DlgChestShop* GuildShop()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP)) : nullptr;
}

// The stone's level and name fill the entrance's and the form's texts; empty without the row.
std::string GuildStoneText(int text)
{
    const Store* stone = DlgGuildCreat::GuildStone();
    if (!stone)
        return std::string();
    return FillText(MenuText(text), {int(stone->level), DlgGuildCreat::GuildStoneName(*stone)}, 1024);
}

} // namespace

// The row is looked up on each call rather than kept, and is null without a session or when the
// store map lacks it, so callers have to test it.
const Store* DlgGuildCreat::GuildStone()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->GetStoreInMap(g_guildStoneId) : nullptr;
}

int DlgGuildCreat::GuildStonePrice(const Store& stone)
{
    return GetPrice(StorePrice(stone), StoreDiscount(stone));
}

std::string DlgGuildCreat::GuildStoneName(const Store& stone)
{
    return StoreName(stone);
}

// Trims the name in place and returns its display width, 0 for an empty or blank name. Characters
// up to 0xFF count 1 and the others 2, so "Reef" gives 4 and the same word followed by two Chinese
// characters gives 8.
int DlgGuildCreat::TrimGuildName(std::string& name)
{
    const char* blanks = " \t\n\r";
    const size_t begin = name.find_first_not_of(blanks);
    if (begin == std::string::npos) {
        name.clear();
    } else {
        // For " Reef " the first kept index is 1 and the last is 4, so 4 - 1 + 1 = 4 characters
        // stay.
        name = name.substr(begin, name.find_last_not_of(blanks) - begin + 1);
    }
    // Trimming only reaches the ends; this removes line breaks left between the words.
    std::erase(name, '\n');
    // Zero-filled, so the counting loop below stops at once for an empty name.
    wchar_t wide[256] = {};
    utf82unicode(name.c_str(), wide, 256);
    int width = 0;
    for (const wchar_t* c = wide; *c; ++c)
        width += uint32_t(*c) <= 0xFF ? 1 : 2;
    return width;
}

// ---- the entrance ----

void DlgGuildCreat::_dlg_choose_guildtar::init(BaseMenu* m)
{
    menu = m;
    // The caller sets the panel before init; without it the clips are not bound here.
    if (!panel)
        return;
    intro = guildui::Under("txtguildintroduce", panel);
    joinText = guildui::Under("bgEntrance01.text", panel);
    joinBtn = guildui::Under("bgEntrance01.btnEntrance01", panel);
    joinAnim = guildui::Under("bgEntrance01.btnEntrance01.anim", panel);
    StopClipOnFrame(joinAnim, 0);
    joinBtnText = guildui::Under("bgEntrance01.btnEntrance01.txt", panel);
    foundText = guildui::Under("bgEntrance02.text", panel);
    foundBtn = guildui::Under("bgEntrance02.btnEntrance01", panel);
    foundAnim = guildui::Under("bgEntrance02.btnEntrance01.anim", panel);
    StopClipOnFrame(foundAnim, 0);
    foundBtnText = guildui::Under("bgEntrance02.btnEntrance01.txt", panel);
    // Binding leaves the panel hidden; Show turns it on when the entrance is wanted.
    SetClipVisible(panel, false);
}

void DlgGuildCreat::_dlg_choose_guildtar::initText()
{
    guildui::Put(menu, intro, GuildStoneText(902).c_str());
    guildui::Put(menu, joinText, MenuText(903));
    guildui::Put(menu, joinBtnText, MenuText(904));
    guildui::Put(menu, foundText, MenuText(905));
    guildui::Put(menu, foundBtnText, MenuText(906));
}

// ---- the founding form ----

DlgGuildCreat::_dlg_creatguild::~_dlg_creatguild()
{
    // The form owns its edit box, which init creates.
    delete editBox;
}

void DlgGuildCreat::_dlg_creatguild::init(BaseMenu* m, DlgBase* o)
{
    menu = m;
    owner = o;
    if (!form)
        return;
    SetClipVisible(guildui::Under("btnUpload", form), false);
    benefits = guildui::Under("txtBenefits", form);
    closeBtn = guildui::Under("btnWindowClose", form);
    StopClipOnFrame(closeBtn, 0);
    chatIcon = guildui::Under("btnchatIcon", form);
    nameText = guildui::Under("txtaddfriend", form);
    // Button and animation are one clip here, so the pressed frame set through the clicked clip
    // and the frames set through establishAnim act on the same picture.
    establishBtn = establishAnim = guildui::Under("btnEstablishGuild", form);
    StopClipOnFrame(establishAnim, 0);
    establishText = guildui::Under("btnEstablishGuild.text", form);
    hint = guildui::Under("bgtip", form);
    SetClipVisible(hint, false);
    if (nameText) {
        // A repeated init replaces the box instead of leaking the earlier one.
        delete editBox;
        editBox = new CCustomEditBox(1, 1, 1, 1, false, false, true);
        guildui::PlaceEditBox(editBox, nameText);
        editBox->SetMaxLen(g_guildNameMaxLength);
    }
    SetClipVisible(form, false);
}

// Refreshing the texts also discards the entered name and puts the prompt back. Since Show(true)
// comes through here, the form opens empty each time.
void DlgGuildCreat::_dlg_creatguild::initText()
{
    guildui::Put(menu, benefits, GuildStoneText(907).c_str());
    name.clear();
    guildui::Put(menu, nameText, MenuText(973));
    guildui::Put(menu, establishText, MenuText(906));
    guildui::Put(menu, guildui::Under("txtwordnumber", form), MenuText(1132));
}

// Takes the typed text over as the name, but only once the box reports that editing has ended.
// Until then it does nothing, so update can call it on each frame.
void DlgGuildCreat::_dlg_creatguild::commit()
{
    if (!editBox || !editBox->IsEditEnded())
        return;
    // Cleared so that the same ended edit is not committed a second time.
    editBox->ClearEditEnded();
    editBox->SetActive(false);
    name = guildui::DropMarkupControls(editBox->GetValue());
    // The cleaned text goes back into the box as well, so box, clip and name agree.
    editBox->SetValue(name.c_str());
    guildui::Put(menu, nameText, name.c_str());
}

void DlgGuildCreat::_dlg_creatguild::close()
{
    if (editBox && editBox->IsActive()) {
        // commit ignores an edit that is still running, so it is ended first to keep the typed
        // text.
        editBox->SetEditEnded();
        commit();
    }
    SetClipVisible(form, false);
}

void DlgGuildCreat::_dlg_creatguild::update()
{
    if (editBox && editBox->IsActive())
        commit();
}

// Trims the stored name and shows the hint when it is empty or too wide. With the limit of 12,
// seven wide characters measure 14 and are refused. The hint stays until the next click that
// reaches the form.
bool DlgGuildCreat::_dlg_creatguild::checkName()
{
    const int width = TrimGuildName(name);
    if (width == 0 || width > g_guildNameMaxLength) {
        guildui::Put(menu, guildui::Under("text", hint), MenuText(width == 0 ? 973 : 974));
        SetClipVisible(hint, true);
        return false;
    }
    return true;
}

void DlgGuildCreat::_dlg_creatguild::onClicked(const fplayer::character* ch, fplayer::character* entrance,
                                               DlgGuildCreat* dlg)
{
    if (guildui::Visible(hint))
        SetClipVisible(hint, false);
    // A click anywhere but on the name icon finishes the edit before the buttons are looked at, so
    // the establish button below works on the text just typed. This also holds for a click that
    // hit no clip.
    if (ch != chatIcon && editBox) {
        if (editBox->IsActive())
            editBox->SetEditEnded();
        commit();
    }
    if (!ch)
        return;
    if (ch == closeBtn) {
        SetClipVisible(form, false);
        SetClipVisible(entrance, true);
        return;
    }
    if (ch == chatIcon && editBox && !editBox->IsActive()) {
        StopClipOnFrame(establishAnim, 0);
        // The clip is emptied while the box, which is placed by this clip, takes the input; the
        // box starts from the last committed name.
        guildui::Put(menu, nameText, "");
        editBox->SetValue(name.c_str());
        editBox->SetActive(true);
        return;
    }
    if (ch != establishBtn || !checkName())
        return;
    StopClipOnFrame(establishAnim, 2);
    if (guildui::InGuild()) {
        guildui::PlainMsg(FillText("%s", {MenuText(977)}, 256).c_str());
        return;
    }
    // Three outcomes follow: with the stone owned, or no shop to ask, the request goes out now;
    // without the stone's row or the message box nothing happens; otherwise the player is asked to
    // buy.
    DlgChestShop* shop = GuildShop();
    if (!shop || DlgChestShop::IsGuildStoneOwned()) {
        sendCreatGuild();
        dlg->BackToLastDlg();
        return;
    }
    const Store* stone = GuildStone();
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!stone || !box)
        return;
    int display = 3;
    const int currencies[Store::kMaxPrices] = {stone->moneyType1, stone->moneyType2, stone->moneyType3,
                                               stone->moneyType4, stone->moneyType5};
    const uint32_t shares[Store::kMaxPrices] = {stone->price1, stone->price2, stone->price3, stone->price4,
                                                stone->price5};
    // The last price that is not zero decides: currency 0 gives display 2, any other gives 3. With
    // price1 = 100 in currency 0 and price2 = 50 in currency 1 the result is 3. Without any price
    // it stays 3.
    for (size_t i = 0; i < Store::kMaxPrices; ++i)
        if (shares[i] != 0)
            display = currencies[i] == 0 ? 2 : 3;
    const std::string text =
        FillText(MenuText(972),
                 {GuildStoneName(*stone), GetMoneyTextOrAvatarName(display, GuildStonePrice(*stone)).c_str()}, 256);
    // Nothing is bought yet; the purchase goes on in CallBackBuyGuildStone when the box is
    // answered.
    box->ShowMsg(text.c_str(), new CallbackFuncMember<DlgGuildCreat>(&DlgGuildCreat::CallBackBuyGuildStone, dlg), 30, 2,
                 1, false, false, true, false, false, "", "", false, false);
}

// Sends the founding request for the committed name and starts the guild wait. Both the form and
// Update call it, the latter after a purchase, when a refresh of the texts may have emptied the
// name; an empty name sends nothing.
void DlgGuildCreat::_dlg_creatguild::sendCreatGuild()
{
    if (name.empty())
        return;
    GUILD record;
    char filtered[128] = {};
    CDirtyWordMgr* words = CDirtyWordMgr::Get();
    // A bad word stops the request with a message. The filtered buffer only serves this call: the
    // name sent below is built from the entered one.
    if (words && words->FilterBadWord(name.c_str(), filtered, sizeof filtered, true, true)) {
        guildui::PlainMsg(MenuText(975));
        return;
    }
    record.name = guildui::DropMarkupControls(name);
    vkrn::vkrn_client* client = guildui::Client();
    if (!client)
        return;
    client->CreateGuild(record);
    guildui::StartGuildWait(kCreateWait);
}

// ---- the dialog ----

DlgGuildCreat::DlgGuildCreat(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgGuildCreat::~DlgGuildCreat()
{
    delete m_pMenuBar;
}

bool DlgGuildCreat::Init()
{
    DlgBase::Init();
    m_entrance.panel = FindUnder("bgGuildEntrance");
    m_entrance.init(m_pMenu);
    m_form.form = FindUnder("bgEstablish");
    m_form.init(m_pMenu, this);
    if (m_form.form) {
        ScaleSwfAndSetPos(FindUnder("bgEstablish.background"), true, true);
        ScaleSwfAndSetPos(FindUnder("bgEstablish.btn"), true, true);
    }
    fplayer::character* bar = FindUnder("bghallbar");
    // The bar is created once and deleted in the destructor, so a second Init keeps the existing
    // one.
    if (bar && m_pMenu && !m_pMenuBar) {
        m_pMenuBar = new MenuBar(this, bar, m_pMenu, nullptr, 2);
        m_pMenuBar->Init();
        m_pMenuBar->InitText();
    }
    _InitText();
    // Comes last, once everything is bound, and puts the dialog into its closed state.
    Show(false);
    return true;
}

void DlgGuildCreat::_InitText()
{
    m_title = MenuText(kCreateTitle);
    DlgBase::_InitText();
    m_entrance.initText();
    m_form.initText();
}

bool DlgGuildCreat::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void DlgGuildCreat::Show(bool show)
{
    // The form is the default: hiding resets m_showEntrance, so it has to be set again before each
    // Show(true) that should open the entrance.
    if (show) {
        _InitText();
        if (m_showEntrance)
            m_entrance.initText();
        SetClipVisible(m_entrance.panel, m_showEntrance);
        if (!m_showEntrance)
            m_form.initText();
        SetClipVisible(m_form.form, !m_showEntrance);
    } else {
        // Hiding ends a running edit without committing it, unlike the form's close.
        if (m_form.editBox && m_form.editBox->IsActive()) {
            m_form.editBox->ClearEditEnded();
            m_form.editBox->SetActive(false);
        }
        m_showEntrance = false;
        // A stone bought after the dialog closed founds nothing.
        m_waitingForStone = false;
    }
    if (m_pMenuBar)
        m_pMenuBar->Update(0);
    DlgBase::Show(show);
}

void DlgGuildCreat::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_pMenuBar && m_pMenuBar->IsVisible())
        m_pMenuBar->Update(ms);
    m_form.update();
    if (!m_waitingForStone)
        return;
    // Ownership is tested before the wait, so a stone that arrives just as the wait ends still
    // founds the guild.
    if (GuildShop() && DlgChestShop::IsGuildStoneOwned()) {
        // Cleared before leaving, because BackToLastDlg may only close the form and return to the
        // entrance without calling Show(false); the request would then go out again on the next
        // frame.
        m_waitingForStone = false;
        m_form.sendCreatGuild();
        BackToLastDlg();
        return;
    }
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    // The purchase wait is over and the stone is not there, so the purchase counts as failed and a
    // stone gained later sends nothing.
    if (!waits || !waits->IsWaiting(kPurchaseWait))
        m_waitingForStone = false;
}

// Receives the message box's answer as a pointer to int; null or any value but the confirming one
// ends the matter. The stone's row is looked up again, as it may have changed or gone while the
// box was open.
void DlgGuildCreat::CallBackBuyGuildStone(void* result)
{
    const Store* stone = GuildStone();
    if (!result || *static_cast<int*>(result) != kStoneAnswerConfirm || !stone)
        return;
    const int price = GuildStonePrice(*stone);
    if (!IsMoneyEnough(stone->moneyType1, price, true, this, nullptr))
        return;
    CGameSession* session = CGameSession::s_instance.get();
    Game* game = Game::getInstance();
    const GameRoomUser* me = game ? game->GetCurUser() : nullptr;
    if (!session || !me)
        return;
    session->SendBuyAccountItem(me->m_userId, stone->id, 0, unsigned(StorePrice(*stone)), 0);
    // From here Update takes over: it sends the founding request once the stone is owned.
    m_waitingForStone = true;
}

// Clicks, presses and releases are dropped while any wait or effect runs, so the player cannot
// click through this dialog during a purchase.
bool DlgGuildCreat::InputRefused()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgGuildCreat::onClicked(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_pMenuBar)
        m_pMenuBar->onClicked(path, ch, controller, cursor, this);
    if (guildui::Visible(m_entrance.panel) && ch) {
        if (ch == m_entrance.foundBtn) {
            // The entrance stays visible behind the form. The form receives this same click below,
            // where it matches none of its buttons.
            SetClipVisible(m_form.form, true);
        } else if (ch == m_entrance.joinBtn) {
            // This dialog hides before the list opens and is handed over as the list's last
            // dialog, so the list can lead back here.
            Show(false);
            CGM* cgm = CGM::s_instance.get();
            auto* list = cgm ? dynamic_cast<DlgGuildList*>(cgm->GetDlg(CGM::DLG_GUILD_LIST)) : nullptr;
            if (list && !list->IsShow()) {
                list->SetLastDlg(this);
                list->ShowInitGuildList();
            }
        }
    }
    if (guildui::Visible(m_form.form))
        m_form.onClicked(ch, m_entrance.panel, this);
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

bool DlgGuildCreat::onPressed(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_pMenuBar)
        m_pMenuBar->onPressed(path, ch, controller, cursor);
    if (guildui::Visible(m_entrance.panel) && ch) {
        if (ch == m_entrance.joinBtn)
            SetClipFrame(m_entrance.joinAnim, 1);
        if (ch == m_entrance.foundBtn)
            SetClipFrame(m_entrance.foundAnim, 1);
    }
    if (guildui::Visible(m_form.form) && ch && (ch == m_form.closeBtn || ch == m_form.establishBtn))
        SetClipFrame(const_cast<fplayer::character*>(ch), 1);
    DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgGuildCreat::onReleased(char* path, const fplayer::character* ch, int controller,
                               const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_pMenuBar)
        m_pMenuBar->onReleased(path, ch, controller, cursor);
    if (guildui::Visible(m_entrance.panel) && ch) {
        if (ch == m_entrance.joinBtn)
            SetClipFrame(m_entrance.joinAnim, 0);
        if (ch == m_entrance.foundBtn)
            SetClipFrame(m_entrance.foundAnim, 0);
    }
    if (guildui::Visible(m_form.form) && ch && (ch == m_form.closeBtn || ch == m_form.establishBtn))
        SetClipFrame(const_cast<fplayer::character*>(ch), 0);
    DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

// Leaves by one of three ways, tested in this order: back to the guild list if it opened this
// dialog, from the form back to the entrance if the entrance was in use, or out to the last
// dialog, if there is one.
bool DlgGuildCreat::BackToLastDlg()
{
    CGM* cgm = CGM::s_instance.get();
    if (cgm && m_pLastDlg && m_pLastDlg == cgm->GetDlg(CGM::DLG_GUILD_LIST)) {
        Show(false);
        m_pLastDlg->Show(true);
        LGM* lgm = LGM::s_instance.get();
        // With the list shown again, the lobby's sub-menu becomes the place the next return from
        // here leads to.
        m_pLastDlg = lgm ? lgm->GetDlg(kSubmenuSlot) : nullptr;
        return true;
    }
    if (m_showEntrance && guildui::Visible(m_form.form)) {
        m_form.close();
        m_entrance.initText();
        SetClipVisible(m_entrance.panel, true);
        return true;
    }
    Show(false);
    if (m_pLastDlg)
        m_pLastDlg->Show(true);
    m_pLastDlg = nullptr;
    return true;
}

// The common close button does not leave the dialog: it commits and closes the form, then shows
// the entrance, even if the dialog was opened directly on the form.
bool DlgGuildCreat::OnClickCommonClose()
{
    m_form.close();
    SetClipVisible(m_entrance.panel, true);
    return true;
}

void DlgGuildCreat::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // These three clips play no click sound. The test for null comes first, since a null clip
    // would otherwise equal one that was not found.
    if (ch && (ch == FindUnder("modeGuild.btn") || ch == FindUnder("bgGuildEntrance.btn") ||
               ch == FindUnder("bgEstablish.btn")))
        return;
    if (ch && ch == GetCommonBtn(2)) {
        PlayClickCloseSound(ch);
        return;
    }
    DlgBase::PlayClickSfx(ch, controller, cursor);
}

void DlgGuildCreat::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0, nullptr, nullptr);
    if (m_pMenuBar)
        m_pMenuBar->RegisterDisplayCallback(callback, m_displayCallbacks, 1);
}

// Only the menu bar draws through callbacks here; an id it does not claim is ignored.
void DlgGuildCreat::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (m_pMenuBar && m_pMenuBar->isCallbackInThis(id))
        m_pMenuBar->displayCallback(x, y, w, h, id, colour);
}
