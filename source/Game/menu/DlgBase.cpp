/*
 * Gives menu screens their common life: binding to a clip of the menu's movie, opening and
 * closing, links to other screens, updates and cleanup. The bound clip's visibility is the open
 * state, which Show changes and the update walk reads. Show also drives the rejection list, the
 * controller manager's open list and the show effect; when an effect plays on closing, the clip is
 * hidden only in ShowEffectFinish. Screens refer to each other by plain pointers, so a dying
 * screen first withdraws from the managers and the other screens, then deletes its sub-dialogs.
 */
#include "Game/menu/DlgBase.h"

#include "Game/app/StartupIncludes.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/BookBase.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgObtainAvatar.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/DlgShowEffect.h"
#include "Game/menu/GamepadMgr.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/NeighborOfCtl.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/ScrollBase.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <list>
#include <string>
#include <vector>

// The index is shared with m_commonBtns and the position table below: 0 is the close button, 1 the
// window's close button, 2 the back button. Keep the order, since the code addresses them by
// number.
const char* const DlgBase::s_commonBtnName[DlgBase::kCommonBtns] = {"btnclose", "btnWindowClose", "btnback"};
const _ADJUST_CH_POS DlgBase::s_commonBtnAdjustPos[DlgBase::kCommonBtns] = {ADJUST_TOP_RIGHT, ADJUST_NONE,
                                                                           ADJUST_TOP_LEFT};
SpecialIndicator* DlgBase::s_pSpecialIndicator = nullptr;

namespace {

void SetVisible(fplayer::character* ch, bool visible)
{
    if (ch)
        ch->m_visible = visible;
}

// The overlay's pop-up of that slot, unless it is the screen going itself.
template <class D>
D* OverlayPopUp(CGM* common, unsigned slot, const DlgBase* going)
{
    DlgBase* dlg = common ? common->GetDlg(slot) : nullptr;
    // The cast also gives null when the slot holds a screen of another type, so callers test one
    // pointer.
    return dlg && dlg != going ? dynamic_cast<D*>(dlg) : nullptr;
}

} // namespace

DlgBase::DlgBase() {}

DlgBase::DlgBase(BaseMenu* menu, const char* clipName, DlgBase* parent) : m_pMenu(menu)
{
    if (!menu)
        return;
    m_clipName = clipName ? clipName : "";
    fplayer::character* clip = nullptr;
    if (parent) {
        m_pParentDlg = parent;
        // This hands ownership to the parent, whose Release deletes its sub-dialogs.
        parent->m_subDlgs.push_back(this);
        clip = RoradeVO::Find(m_clipName.c_str(), parent->GetDlgCharacter());
    } else if (menu->GetMovie()) {
        const std::string path = menu->GetName() + "." + m_clipName;
        clip = menu->GetMovie()->Find(path.c_str());
    }
    BindClip(clip);
    RegisterChNewPos(m_pTitleBg, ADJUST_TOP);
    SetText(FindUnder("bgtop.text01"), "");
    SetText(FindUnder("bgtop.text02"), "");
}

// Looks up the common buttons, the scroll button and the title under the clip. In the call from
// the constructor, a derived constructor's body has not run yet, so names it assigns there are not
// seen here.
void DlgBase::BindClip(fplayer::character* clip)
{
    m_pDlgChr = clip;
    if (!clip)
        return;
    m_dlgData.SetData(clip);
    for (int i = 0; i < kCommonBtns; ++i) {
        fplayer::character* btn = FindUnder(s_commonBtnName[i]);
        m_commonBtns[i] = btn;
        if (!btn)
            continue;
        btn->goto_frame(0);
        btn->m_visible = true;
        // The window's close button has no screen edge to hold to, so it is not registered for
        // repositioning.
        if (i != 1)
            RegisterChNewPos(btn, s_commonBtnAdjustPos[i]);
        m_buttons.push_back(btn);
    }
    // The close button starts hidden even though the loop has just shown it; this matches
    // SetBtnBackAndCloseVisible.
    SetVisible(m_commonBtns[0], false);
    // The first name that is found wins: the screen's own, then the two common spellings.
    for (const char* name : {m_scrollBtnName.c_str(), "btnscroll", "btnScroll"})
        if (!m_pScrollBtn)
            m_pScrollBtn = FindUnder(name);
    m_pTitleBg = FindUnder(m_titleBgName.c_str());
    m_pTitleText = FindUnder(m_titleTextName.c_str());
}

DlgBase::~DlgBase()
{
    // A portal reply still on its way must not reach a screen that is gone.
    ReefgemPlusWebService::DetachUser(this);
    WithdrawFromOthers();
    DelelteAllCtlAndOthers(true, true);
    m_interactiveGuid = 0;
    // The derived part is already destroyed at this point, so a derived class must release its own
    // things in its own destructor.
    DlgBase::Release();
    // The effect lists the screens it works on, so this one is taken off the list before the
    // effect is deleted.
    if (m_pShowEffect)
        m_pShowEffect->RemoveDlg(this);
    delete m_pScroll;
    m_pScroll = nullptr;
    delete m_pShowEffect;
    m_pShowEffect = nullptr;
}

// A screen of a manager that goes (the lobby's when a match starts) may be the back link, a
// close-with entry or a rejection of a screen of a manager that stays (the overlay's), the
// owner of a question in the overlay's message box, of an obtained pop-up's OK or of a wait's
// callbacks, the owner of controls a background screen took, or still on the controller
// manager's open list. The managers are unreachable while they are released.
void DlgBase::WithdrawFromOthers()
{
    if (GamepadMgr* pad = GamepadMgr::s_instance.get())
        pad->RemoveOpenDlg(this);
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->DropCallbacksOf(this);
    CGM* common = CGM::s_instance.get();
    if (auto* box = OverlayPopUp<DlgMsgBox>(common, CGM::DLG_MSGBOX, this))
        box->WithdrawMsgOf(this);
    if (auto* avatar = OverlayPopUp<DlgObtainAvatar>(common, CGM::DLG_OBTAIN_AVATAR, this))
        avatar->DropCallBackOf(this);
    if (auto* goods = OverlayPopUp<DlgObtainGoods>(common, CGM::DLG_OBTAIN_GOODS, this))
        goods->DropCallBackOf(this);
    // Managers that do not exist leave null entries, which the loop condition skips.
    BaseMenu* menus[] = {LGM::s_instance.get(), IGM::s_instance.get(), common, WGM::s_instance.get(),
                         STOREM::s_instance.get()};
    for (BaseMenu* menu : menus)
        for (unsigned i = 0; menu && i < BaseMenu::kDlgs; ++i)
            if (DlgBase* dlg = menu->GetDlg(i); dlg && dlg != this)
                dlg->Forget(this);
}

void DlgBase::Forget(const DlgBase* gone)
{
    if (m_pLastDlg == gone)
        m_pLastDlg = nullptr;
    // The cast only fits the list's element type; nothing is written through the pointer.
    m_closeWithMe.remove(const_cast<DlgBase*>(gone));
    m_rejections.remove_if([gone](const RejectionParam& r) { return r.dlg == gone; });
    // A background screen gives the controls it took back when it closes.
    m_savedCtls.erase(std::remove_if(m_savedCtls.begin(), m_savedCtls.end(),
                                     [gone](const boost::shared_ptr<NeighborOfCtl>& ctl) {
                                         return ctl && ctl->m_pDlg == gone;
                                     }),
                      m_savedCtls.end());
    // Sub-dialogs are not in the managers' slots, so they are reached from here, level by level.
    // The dying screen itself is left out.
    for (DlgBase* sub : m_subDlgs)
        if (sub != gone)
            sub->Forget(gone);
}

bool DlgBase::Init()
{
    m_pInitChild = m_initChildName.empty() ? nullptr : FindUnder(m_initChildName.c_str());
    m_interactiveGuid = 0;
    return false;
}

void DlgBase::Release()
{
    m_interactiveGuid = 0;
    // Taken out first: a sub-dialog that goes looks through the live screens for links to it.
    std::vector<DlgBase*> subs;
    // With the list emptied, a Forget that reaches this screen meanwhile cannot walk into
    // sub-dialogs already deleted.
    subs.swap(m_subDlgs);
    for (DlgBase* sub : subs)
        delete sub;
    for (DisplayCallbackParams* params : m_displayCallbacks)
        delete params;
    m_displayCallbacks.clear();
}

// The parameters stay owned by this screen and are freed in Release, so the callback must not run
// after that. Without a menu argument the screen's own menu is used.
void DlgBase::AddDisplayCallback(SwfDisplayCallback callback, fplayer::character* clip, int id, BaseMenu* menu)
{
    if (!clip || !callback)
        return;
    auto* params = new DisplayCallbackParams(id, menu ? menu : m_pMenu);
    m_displayCallbacks.push_back(params);
    RoradeVO::RegisterDisplayCallback(clip, callback, params);
}

// Takes ownership of the scroll. Setting the same one again keeps it, and null deletes the current
// one.
void DlgBase::SetScroll(ScrollBase* scroll)
{
    if (scroll != m_pScroll)
        delete m_pScroll;
    m_pScroll = scroll;
}

// Takes ownership of the effect. The old one is unlinked and deleted first, and the new one gets
// this screen on its list, which the destructor undoes.
void DlgBase::SetShowEffect(DlgShowEffect* effect)
{
    if (effect == m_pShowEffect)
        return;
    if (m_pShowEffect) {
        m_pShowEffect->RemoveDlg(this);
        delete m_pShowEffect;
    }
    m_pShowEffect = effect;
    if (effect)
        effect->m_dlgs.push_back(this);
}

bool DlgBase::EffectRunning() const
{
    return m_pShowEffect && !m_pShowEffect->isIdle();
}

// The end of a closing effect is where the clip really disappears and its textures are freed. On
// opening only the screen's own hook runs.
void DlgBase::ShowEffectFinish(bool show, void* p)
{
    if (!show && m_pDlgChr) {
        m_pDlgChr->m_visible = false;
        FreeTexture();
    }
    DoShowEffectFinish(show, p);
}

void DlgBase::ShowEffectUpdate(bool show, void* p)
{
    DoShowEffectUpdate(show, p);
}

// Stays true while a closing effect plays, because the clip is hidden only at its end.
bool DlgBase::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// Opening and closing do their main work only when the visibility changes. The controller list on
// opening and the tutorial hooks on closing run even for a screen already in that state.
void DlgBase::Show(bool show)
{
    GamepadMgr* pad = GamepadMgr::s_instance.get();
    if (show) {
        m_bResetOnShow = false;
        if (m_pDlgChr && !m_pDlgChr->m_visible) {
            // Conflicting dialogs are closed before this one becomes visible.
            DoDlgRejection(true);
            m_pDlgChr->m_visible = true;
            PlayWindowOpenClose(true);
            if (m_pShowEffect) {
                if (m_bNoEffect)
                    ShowEffectFinish(true, nullptr);
                else
                    m_pShowEffect->begin(true);
            }
        } else if (m_pDlgChr && !m_bNoEffect && EffectRunning()) {
            // Reached when the screen is shown again while its effect still runs, for example
            // during closing, when the clip is still visible.
            m_pShowEffect->restart();
        }
        if (m_bAutoBackCloseVisible)
            SetBtnBackAndCloseVisible();
        if (pad) {
            // Removing the screen first keeps it on the list once and moves it to the end.
            pad->RemoveOpenDlg(this);
            pad->m_openDlgs.push_back(this);
        }
        if (m_bAutoControls)
            CompAllCtlRAuto(true);
        return;
    }
    if (m_pDlgChr && m_pDlgChr->m_visible) {
        if (pad)
            pad->RemoveOpenDlg(this);
        DelelteAllCtlAndOthers(true, true);
        DoDlgRejection(false);
        m_interactiveGuid = 0;
        std::list<DlgBase*> closing;
        // The links are spent by one closing and must be set again for the next. Walking a
        // separate list also keeps the loop intact if a closing screen changes m_closeWithMe.
        closing.swap(m_closeWithMe);
        for (DlgBase* dlg : closing)
            if (dlg)
                dlg->Show(false);
        PlayWindowOpenClose(false);
        // Without an effect the clip goes at once and DoShowEffectFinish is not called. With an
        // effect that is suppressed, the finish runs immediately, hook included; otherwise it is
        // left to the running effect.
        if (!m_pShowEffect) {
            m_pDlgChr->m_visible = false;
            FreeTexture();
        } else if (m_bNoEffect) {
            ShowEffectFinish(false, nullptr);
        } else {
            m_pShowEffect->begin(false);
        }
    }
    RunTutorialHooksOnHide();
}

// A lobby screen, or the common overlay's friend list, whose tutorial ends when it closes.
void DlgBase::RunTutorialHooksOnHide()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!tuition || !m_pDlgChr)
        return;
    const int type = tuition->GetCurTuitionType();
    // True means the clip belongs to one of the lobby screens, so the friend list need not be
    // tested.
    if (RunLobbyTutorialHooks(*tuition, type))
        return;
    CGM* common = CGM::s_instance.get();
    const DlgBase* friends = common ? common->GetDlg(CGM::DLG_FRIEND_LIST) : nullptr;
    if (friends && friends->m_pDlgChr == m_pDlgChr && type == 396)
        tuition->Finish(false);
}

// The result tells whether this screen is one of the listed ones, not whether a tutorial was
// finished.
bool DlgBase::RunLobbyTutorialHooks(TuitionMgr& tuition, int type)
{
    Game* game = Game::getInstance();
    BaseMenu* lobby = game ? game->GetLGM() : nullptr;
    RezoVE* movie = lobby ? lobby->GetMovie() : nullptr;
    if (!movie)
        return false;
    struct Hook {
        const char* clip;
        int type1, type2;
    };
    // Each clip names the two tutorial types it ends: "modeltask" ends 394 or 391, while the other
    // two repeat their single type.
    static const Hook hooks[] = {{"modeltask", 394, 391}, {"modellottery", 393, 393}, {"modelGrowup", 392, 392}};
    for (const Hook& hook : hooks) {
        const std::string path = lobby->GetName() + "." + hook.clip;
        // The caller has made sure that m_pDlgChr is set, so a clip missing from the movie cannot
        // match by both being null.
        if (movie->Find(path.c_str()) == m_pDlgChr) {
            if (type == hook.type1 || type == hook.type2)
                tuition.Finish(false);
            return true;
        }
    }
    return false;
}

// The earlier flag is put back rather than cleared, so a screen that has its effect switched off
// for good keeps it so.
void DlgBase::ShowNotEffect(bool show)
{
    const bool saved = m_bNoEffect;
    m_bNoEffect = true;
    Show(show);
    m_bNoEffect = saved;
}

// The first entry for a dialog wins: registering it again with another type changes nothing. The
// link is one-way; the other dialog's list is not touched.
void DlgBase::RegisterRejection(DlgBase* other, RejectionParam::RejectionType type)
{
    for (const RejectionParam& r : m_rejections)
        if (r.dlg == other)
            return;
    m_rejections.push_back(RejectionParam{type, other});
}

// Opening hides the listed dialogs and keeps only the CLOSE_AND_RESTORE ones that were really
// showing; closing shows those again and empties the list. With A (restore, showing), B (restore,
// hidden) and C (another type, showing), A and C are hidden and only A comes back later. Dropped
// entries must be registered again before the next opening.
void DlgBase::DoDlgRejection(bool opening)
{
    if (!opening) {
        std::list<RejectionParam> entries;
        entries.swap(m_rejections);
        for (const RejectionParam& r : entries)
            if (r.type == RejectionParam::CLOSE_AND_RESTORE && r.dlg && !r.dlg->IsShow())
                r.dlg->Show(true);
        return;
    }
    // Hiding another dialog can show this one again, which walks the list anew: walk a list of
    // our own and put back what stays.
    std::list<RejectionParam> entries;
    entries.swap(m_rejections);
    for (auto it = entries.begin(); it != entries.end();) {
        DlgBase* other = it->dlg;
        if (other && other->IsShow()) {
            other->Show(false);
            if (it->type == RejectionParam::CLOSE_AND_RESTORE) {
                ++it;
                continue;
            }
        }
        it = entries.erase(it);
    }
    // Entries registered while the others were being hidden landed in the emptied member list.
    // They are added here unless the dialog is already kept.
    for (const RejectionParam& added : m_rejections) {
        bool known = false;
        for (const RejectionParam& kept : entries)
            known = known || kept.dlg == added.dlg;
        if (!known)
            entries.push_back(added);
    }
    m_rejections.swap(entries);
}

// Hidden sub-dialogs get no update, and neither does anything below them. The list is walked in
// place, so a sub-dialog's update must not add or delete its siblings.
void DlgBase::UpdateGeneral(int ms)
{
    Update(ms);
    for (DlgBase* sub : m_subDlgs)
        if (sub->IsShow())
            sub->UpdateGeneral(ms);
}

void DlgBase::Update(int ms)
{
    if (m_pShowEffect)
        m_pShowEffect->update(ms);
    if (m_pScroll)
        m_pScroll->Update(ms);
    // Entries of m_books are used unchecked, so null must not be put in.
    for (BookBase* book : m_books)
        book->Update(ms);
    CheckKeyEvent();
}

void DlgBase::OverInteractive()
{
    Show(false);
    // Show clears the id only when the screen was visible; this covers one that was already
    // hidden.
    m_interactiveGuid = 0;
}


// The pointer leads into the effect, so it is valid only until the effect is replaced or deleted.
eng::video::SColor* DlgBase::GetDPCBAlphaClr()
{
    return m_pShowEffect ? &m_pShowEffect->m_color : nullptr;
}

bool DlgBase::IsChildOf(const fplayer::character* ch) const
{
    return m_pDlgChr && ch && BaseMenu::IsChildOf(m_pDlgChr, ch);
}

// Goes down to the deepest sub-dialog that accepts the clip and falls back to this screen, so the
// result is never null. Hidden sub-dialogs count too, and the earliest registered match wins.
DlgBase* DlgBase::FindSubDlg(const fplayer::character* ch)
{
    if (ch)
        for (DlgBase* sub : m_subDlgs)
            if (sub->m_pDlgChr && sub->IsChildOf(ch))
                return sub->FindSubDlg(ch);
    return this;
}

void DlgBase::SetBtnBackAndCloseVisible()
{
    SetVisible(m_commonBtns[2], true);
    SetVisible(m_commonBtns[0], false);
}

// While a wait is running the click is refused with false and the screen stays. BackToLastDlg
// makes no such test, so calling it directly passes over the wait.
bool DlgBase::OnClickCommonBack()
{
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        if (waits->IsWaiting())
            return false;
    return BackToLastDlg();
}

bool DlgBase::BackToLastDlg()
{
    Show(false);
    if (m_pLastDlg) {
        m_pLastDlg->Show(true);
        // A back link serves once; whoever opens this screen next has to set it again.
        m_pLastDlg = nullptr;
    }
    return true;
}

void DlgBase::_InitText()
{
    SetText(m_pTitleText, m_title.c_str());
    SetText(FindUnder("bgtop.text01"), "");
}

// Null text is written as empty, and a null clip is ignored, so lookups can be passed in directly.
void DlgBase::SetText(fplayer::character* ch, const char* text)
{
    if (ch && m_pMenu)
        m_pMenu->SetSWFText(ch, text ? text : "", eng::video::SColor(0));
}

// A null parent means the screen's own clip. A parent that was itself not found therefore widens
// the search to the whole screen instead of failing.
fplayer::character* DlgBase::FindUnder(const char* name, fplayer::character* parent)
{
    fplayer::character* from = parent ? parent : m_pDlgChr;
    return from ? RoradeVO::Find(name, from) : nullptr;
}

fplayer::character* DlgBase::FindChildCharacter(const char* path)
{
    if (!m_pDlgChr)
        return nullptr;
    // A screen without a menu may search only while the game has an in-game or lobby manager.
    if (!m_pMenu) {
        Game* game = Game::getInstance();
        if (!game || (!game->GetIGM() && !game->GetLGM()))
            return nullptr;
    }
    return RoradeVO::Find(path, m_pDlgChr);
}

// The output is overwritten even when the clip is missing, and is then null. A found button starts
// at frame 0 and joins m_buttons.
void DlgBase::InitButtonChr(fplayer::character*& out, const char* name, fplayer::character* parent, bool visible,
                            _ADJUST_CH_POS pos)
{
    out = FindUnder(name, parent);
    if (!out)
        return;
    out->goto_frame(0);
    out->m_visible = visible;
    if (pos != ADJUST_NONE)
        RegisterChNewPos(out, pos);
    m_buttons.push_back(out);
}

// Unlike InitButtonChr and InitCharacter, this leaves the output untouched when the clip is
// missing, so callers should start it at null.
void DlgBase::InitTextChr(const char* name, fplayer::character* parent, const char* text, fplayer::character** out,
                          bool visible)
{
    fplayer::character* ch = FindUnder(name, parent);
    if (!ch)
        return;
    SetText(ch, text);
    m_texts.push_back(ch);
    ch->m_visible = visible;
    if (out)
        *out = ch;
}

// A null parent gives null here; there is no fallback to the screen's own clip as in FindUnder.
void DlgBase::InitCharacter(BaseMenu*, const char* name, fplayer::character* parent, fplayer::character** out,
                            bool visible)
{
    fplayer::character* ch = parent ? RoradeVO::Find(name, parent) : nullptr;
    SetVisible(ch, visible);
    if (out)
        *out = ch;
}

// Language 8 shows "bgname_cn" and 0 shows "bgname_en". For other languages the button keeps what
// the movie set.
void DlgBase::ChangeButtonLanguage(fplayer::character* button)
{
    if (!button)
        return;
    const int language = CStringManager::m_nLanguage;
    if (language != 0 && language != 8)
        return;
    SetVisible(RoradeVO::Find("bgname_cn", button), language == 8);
    SetVisible(RoradeVO::Find("bgname_en", button), language == 0);
}

// A name that is not found is stored as null under the id, and using an id again replaces its
// entry.
fplayer::character* DlgBase::add_Btn(int id, const char* name)
{
    return m_btns[id] = FindUnder(name);
}

fplayer::character* DlgBase::add_Txt(int id, const char* name)
{
    return m_txts[id] = FindUnder(name);
}

fplayer::character* DlgBase::get_Btn(int id) const
{
    // Looked up with find, because indexing the map would add an entry for an unknown id.
    auto it = m_btns.find(id);
    return it == m_btns.end() ? nullptr : it->second;
}

fplayer::character* DlgBase::get_Txt(int id) const
{
    auto it = m_txts.find(id);
    return it == m_txts.end() ? nullptr : it->second;
}

// An unknown id gives a null clip, which SetText ignores.
void DlgBase::setTxtContent(int id, const char* text)
{
    SetText(get_Txt(id), text);
}

void DlgBase::setChrVisible(fplayer::character* clip, bool visible)
{
    if (clip)
        clip->m_visible = visible;
}

void DlgBase::setAnimFrame(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

// Pass a real clip: an id whose button was not found holds null, and a null clip would match it.
bool DlgBase::isClicked_Btn(const fplayer::character* clip, int id) const
{
    auto it = m_btns.find(id);
    return it != m_btns.end() && it->second == clip;
}

// Frame 1 is the pressed look and frame 0 the released one, the same frame the buttons are set up
// with.
void DlgBase::onPressed_Btn(const fplayer::character* clip)
{
    setAnimFrame(const_cast<fplayer::character*>(clip), 1);
}

void DlgBase::onReleased_Btn(const fplayer::character* clip)
{
    setAnimFrame(const_cast<fplayer::character*>(clip), 0);
}
