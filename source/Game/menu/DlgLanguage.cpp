/*
 * Lets the player pick one of four languages and switches the client's texts to it. Init gathers
 * the button clips in order into m_items, and ItemOf turns a touched clip back into its place
 * there, which the press, release, click and sound handlers share. A click hands that place to
 * ChangeGameLanguage, which maps it through g_nLanguageItem, stores the choice and refreshes the
 * texts. The global g_gotProperLang tells the first choice from later ones: until it is set, going
 * back is refused and a choice simply closes the dialog.
 */
#include "Game/menu/DlgLanguage.h"

#include "Game/app/ApplicationImpl.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/SettingControls.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>
#include <iterator>
#include "Game/menu/DlgChatControl.h"

// The index is a button's place, the value the language number: place 0 gives 8, place 1 gives 0,
// place 2 gives 9. The values also index s_LangIphoneStr, so a new one needs an entry there.
const int g_nLanguageItem[12] = {8, 0, 9, 10, 1, 2, 3, 4, 6, 7, 0, 0};

namespace {

constexpr int kLanguageButtons = 4;
constexpr int kButtonsLookedAt = 10;
constexpr int kTitleText = 72;
constexpr int kFirstLanguageText = 73;

} // namespace

DlgLanguage::DlgLanguage(BaseMenu* menu) : DlgBase(menu, "modulemenulanguage") {}

bool DlgLanguage::Init()
{
    DlgBase::Init();
    // The back button shows only once a language is chosen; Show decides it.
    m_bAutoBackCloseVisible = false;
    m_title = FindUnder("txtlanguagetitle");
    m_items.clear();
    for (int n = 1; n <= kButtonsLookedAt; ++n) {
        fplayer::character* button = FindUnder(NumberedName("btn%02d", n).c_str());
        if (n > kLanguageButtons) {
            SetClipVisible(button, false);
            continue;
        }
        CLanguageItem item;
        item.m_button = button;
        item.m_light = button ? FindUnder("bglanguage01", button) : nullptr;
        item.m_displayCallback = button ? FindUnder("displayCallback", button) : nullptr;
        settings::ShowFrame(item.m_light, 0);
        // Added even when the button clip was not found, so btn01 stays at index 0 and btn04 at
        // index 3, matching the language table.
        m_items.push_back(item);
    }
    // Has to follow the loop, because it walks m_items to label the buttons.
    _InitText();
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgLanguage::_InitText()
{
    DlgBase::_InitText();
    settings::SetStringText(m_pMenu, m_title, kTitleText);
    // Item 0 takes text 73 and item 3 text 76, so these texts must stay consecutive and in button
    // order.
    for (size_t i = 0; i < m_items.size(); ++i) {
        fplayer::character* button = m_items[i].m_button;
        settings::SetStringText(m_pMenu, button ? FindUnder("txtlanguage", button) : nullptr,
                                kFirstLanguageText + int(i));
    }
}

void DlgLanguage::Show(bool show)
{
    if (show) {
        // Decided at each opening, because the first choice sets g_gotProperLang while this dialog
        // lives on.
        SetClipVisible(GetCommonBtn(2), g_gotProperLang);
        SetClipVisible(FindUnder("bgtop"), g_gotProperLang);
    }
    DlgBase::Show(show);
}

int DlgLanguage::ItemOf(const fplayer::character* ch) const
{
    // A null clip gives -1, so it never matches an item whose own button is null.
    for (size_t i = 0; ch && i < m_items.size() && i < size_t(kButtonsLookedAt); ++i)
        if (m_items[i].m_button == ch)
            return int(i);
    return -1;
}

bool DlgLanguage::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (const int i = ItemOf(ch); i >= 0)
        settings::ShowFrame(m_items[size_t(i)].m_light, 1);
    return true;
}

bool DlgLanguage::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (const int i = ItemOf(ch); i >= 0)
        settings::ShowFrame(m_items[size_t(i)].m_light, 0);
    return true;
}

bool DlgLanguage::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // A click while the dialog's effect runs is dropped, so it cannot start a language change.
    if (!ch || EffectRunning())
        return false;
    if (const int i = ItemOf(ch); i >= 0)
        ChangeGameLanguage(this, i);
    return true;
}

bool DlgLanguage::OnClickCommonBack()
{
    if (!g_gotProperLang)
        return false;
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get(); waits && waits->IsWaiting())
        return false;
    return DlgBase::BackToLastDlg();
}

void DlgLanguage::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0, LGM::s_instance.get());
}

void DlgLanguage::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ItemOf(ch) >= 0)
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgLanguage::ChangeGameLanguage(DlgBase* dlg, int index)
{
    if (!dlg)
        return false;
    if (index < 0 || index >= int(std::size(g_nLanguageItem))) {
        LOG_E("language button %d is not in the language table", index);
        return false;
    }
    const int language = g_nLanguageItem[index];
    // Taken before Game::SetLanguage, so that the comparison further down still sees the old
    // language.
    const int before = CStringManager::m_nLanguage;
    Game::SetLanguage(language);
    LGM::SetLocalConfig("language", s_LangIphoneStr[language]);
    LGM::_SaveLocalConfig();
    ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
    if (StringTableManager* tables = portal ? portal->getStringTableManager() : nullptr)
        tables->SetCurrentLang(MULTILANG(language));
    if (CStringManager* strings = CStringManager::Get(); strings && !strings->RefreshPacks())
        LOG_E("the string packs of language %d could not be read", language);
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    if (g_gotProperLang && game)
        game->LoadClientStringTables(language, 3);
    // The open screens are refreshed only after the packs and tables have switched, as they take
    // their texts from them.
    if (LGM* lgm = LGM::s_instance.get())
        lgm->UpdateDialogText();
    CGM* cgm = CGM::s_instance.get();
    if (cgm)
        cgm->UpdateDialogText();

    // The first choice ends here: there is no earlier screen to return to, and it counts even when
    // the language equals the default.
    if (!g_gotProperLang) {
        dlg->ShowNotEffect(false);
        g_gotProperLang = true;
        return true;
    }
    // Picking the current language again leaves the dialog open, though the choice has been saved
    // and the texts re-applied by now.
    if (language == before)
        return false;
    dlg->ShowNotEffect(false);
    if (DlgBase* last = dlg->GetLastDlg())
        last->Show(true);
    if (g_bInAquariumRoom && game) {
        g_bShowLogin = false;
        game->BackToGameStart(true);
    }
    if (auto* chat = cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr)
        chat->ParseExpressionInfo();
    return true;
}
