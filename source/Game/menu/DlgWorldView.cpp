// The world introduction's pages, their fades and the hand-over to the server selection.
#include "Game/menu/DlgWorldView.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CheatController.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/MenuWGM.h"
#include "Game/strings/StringManager.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>
#include <cstdlib>

// Indexed by group number less one: "tution05" has two clips and "tution07" has one. HideAnim sets
// each count to 0 after using it.
int g_worldViwAnimNum[9] = {0, 0, 0, 0, 2, 0, 1, 0, 0};

namespace {

// A fade runs from 100 down over 450 ms' worth of steps, so a page leaves at about 11.
constexpr int kFadeSpan = 450;
// Makes the fade in start where the fade out stopped: just past 400 ms it gives 50 * 100 / 450 =
// 11, and at 800 ms 450 * 100 / 450 = 100.
constexpr int kFadeInStart = 350;

// One text field of a page: its clip path or path format, its text id, and whether it takes the
// blue tint of _InitText instead of the default colour.
struct PageText {
    const char* clip;
    int n; // the number of the clip's format, 0 for a plain name
    int text;
    bool tinted;
};

const PageText kPageTexts[] = {
    {"image01.text%02d", 1, 1960, false}, {"image01.text%02d", 2, 1959, false},
    {"image01.text%02d", 3, 1961, false}, {"image01.text%02d", 4, 1958, false},
    {"image02.text%02d", 1, 1963, true},  {"image02.text%02d", 2, 1964, true},
    {"image02.text%02d", 3, 1965, true},  {"image02.text%02d", 4, 1962, false},
    {"image03.text", 0, 1966, false},
};

// The version is part of the key, so each version keeps its own mark: "1.2" gives
// "1.2_first_show_world_view".
std::string WorldViewKey()
{
    char key[256];
    std::snprintf(key, sizeof(key), "%s_first_show_world_view", Game::GetVersion());
    return key;
}

// The shared pointer is cleared before the delete, so code that runs during the destruction finds
// no instance instead of a half-destroyed one.
void DestroyCheat()
{
    if (CheatController* cheat = CheatController::s_instance.get()) {
        CheatController::s_instance = nullptr;
        delete cheat;
    }
}

} // namespace

DlgWorldView::DlgWorldView(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
}

DlgWorldView::~DlgWorldView()
{
    DestroyCheat();
}

bool DlgWorldView::Init()
{
    DlgBase::Init();
    m_pBtn = FindUnder("btn");
    ScaleSwfAndSetPos(m_pBtn, true, true);
    for (int i = 0; i < kPages; ++i) {
        m_pImages[i] = FindUnder(NumberedName("image%02d", i + 1).c_str());
        SetClipVisible(m_pImages[i], false);
        // The third page names its text clip "text", where the first two have "text04"; a part
        // that is not found is skipped.
        for (const char* part : {"zhedang", "icon", i < 2 ? "text04" : "text"})
            if (fplayer::character* clip = FindUnder(part, m_pImages[i]))
                RegisterChNewPos(clip, ADJUST_BOTTOM);
    }
    m_pJump = FindUnder("btnjump01");
    if (m_pJump)
        RegisterChNewPos(m_pJump, ADJUST_BOTTOM_RIGHT);
    HideAnim();
    _InitText();
    Show(false);
    if (!CheatController::s_instance)
        CheatController::newInstance()->Init();
    return true;
}

void DlgWorldView::HideAnim()
{
    for (int g = 1; g <= 9; ++g) {
        int& count = g_worldViwAnimNum[g - 1];
        fplayer::character* group = FindUnder(NumberedName("tution%02d", g).c_str());
        // A second call finds every count at 0 and so touches only the groups' "btn" clips.
        for (int a = 1; a <= count; ++a) {
            fplayer::character* anim = FindUnder(NumberedName("anim%02d", a).c_str(), group);
            StopClipOnFrame(anim, 0);
            SetClipVisible(anim, false);
        }
        SetClipVisible(FindUnder("btn", group), false);
        count = 0;
    }
}

void DlgWorldView::_InitText()
{
    const eng::video::SColor tint(0, 58, 108, 255);
    for (const PageText& t : kPageTexts) {
        const std::string name = t.n ? NumberedName(t.clip, t.n) : std::string(t.clip);
        if (fplayer::character* clip = FindUnder(name.c_str()))
            if (m_pMenu)
                m_pMenu->SetSWFText(clip, MenuText(t.text), t.tinted ? tint : eng::video::SColor(0));
    }
    fplayer::character* page2 = m_pImages[1];
    // The second page's pictures hold one frame per language, picked by the current language
    // number.
    for (int n = 1; n <= 3; ++n)
        StopClipOnFrame(FindUnder(NumberedName("bglanguage%d", n).c_str(), page2), CStringManager::m_nLanguage);
}

// Showing marks the introduction as seen and starts again from the first page. The configuration
// is saved only when the mark is missing or 0, so later showings write nothing. Hiding changes
// neither the mark nor the page state.
void DlgWorldView::Show(bool show)
{
    if (show) {
        const std::string key = WorldViewKey();
        char value[16] = "";
        if (!LGM::GetLocalConfig(key.c_str(), value) || std::atoi(value) == 0) {
            LGM::SetLocalConfig(key.c_str(), "1");
            LGM::_SaveLocalConfig();
        }
        _InitText();
        _SetTarImage(0);
    }
    DlgBase::Show(show);
}

// The jump clip belongs to no single page, so it fades along with whichever page is fading. The
// page must be from 0 to kPages - 1, which UpdateImageShow checks before calling.
void DlgWorldView::SetPageAlpha(int page, float alpha)
{
    SetClipMember(m_pImages[page], "_alpha", alpha);
    SetClipMember(m_pJump, "_alpha", alpha);
}

// Starts the turn to a page, taking the page before it as the one that leaves. For page 1, page 0
// stays visible at full alpha and the clock starts at 0; for page 0 the current page is -1, no
// page is visible and the clock starts at 400.
void DlgWorldView::_SetTarImage(int page)
{
    m_curPage = page - 1;
    m_tarPage = page;
    m_running = true;
    // Nothing to fade out before the first page: its fade in starts at once.
    m_time = page - 1 < 0 ? kFadeMs : 0;
    for (int i = 0; i < kPages; ++i) {
        SetClipVisible(m_pImages[i], i == page - 1);
        SetClipMember(m_pImages[i], "_alpha", 100);
    }
}

// Runs one clock through both halves of a turn: up to 400 ms the old page fades out, after that
// the new one fades in. At 200 ms the old page has alpha 100 - 44.4 = 55.6; at 600 ms the new one
// has 250 * 100 / 450 = 55. A single long step can pass over the fade out entirely.
void DlgWorldView::UpdateImageShow(int ms)
{
    if (!m_running)
        return;
    m_time += ms;
    const bool curIsPage = m_curPage >= 0 && m_curPage < kPages;
    if (m_time <= kFadeMs) {
        if (curIsPage) {
            SetPageAlpha(m_curPage, 100.0f - m_time * 100.0f / kFadeSpan);
            SetClipVisible(m_pImages[m_curPage], true);
        }
        return;
    }
    if (m_tarPage != m_curPage && curIsPage)
        SetClipVisible(m_pImages[m_curPage], false);
    m_curPage = m_tarPage;
    // Caps a long step, so the alpha ends at exactly 100 and never above it.
    if (m_time > 2 * kFadeMs)
        m_time = 2 * kFadeMs;
    if (m_curPage < 0 || m_curPage >= kPages)
        return;
    const int alpha = (m_time - kFadeInStart) * 100 / kFadeSpan;
    SetPageAlpha(m_curPage, (float)alpha);
    SetClipVisible(m_pImages[m_curPage], true);
    // Clearing m_running is what lets onClicked accept the next tap.
    if (alpha >= 100) {
        m_time = 0;
        m_running = false;
    }
}

void DlgWorldView::Update(int ms)
{
    DlgBase::Update(ms);
    if (CheatController* cheat = CheatController::s_instance.get())
        cheat->Update(ms);
    UpdateImageShow(ms);
}

// The cheat controller gets the tap first, even during a fade. The page button itself counts only
// when no turn is running, so quick taps cannot skip a page. Page 2 is the last, and a tap there
// finishes.
bool DlgWorldView::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (CheatController* cheat = CheatController::s_instance.get())
        cheat->OnClick(cursor);
    if (ch && ch == m_pBtn && !m_running) {
        if (m_tarPage == kPages - 1)
            Finish();
        else
            _SetTarImage(m_tarPage + 1);
    }
    return true;
}

void DlgWorldView::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ch && ch == m_pBtn)
        DlgBase::PlayClickSfx(nullptr, controller, cursor);
}

// Hands over through global flags alone. The cheat controller is only asked here whether its input
// passed; it lives on until this dialog is destroyed.
void DlgWorldView::Finish()
{
    g_bShowServerSelect = true;
    CheatController* cheat = CheatController::s_instance.get();
    g_bShowWorldView = false;
    if (cheat && cheat->IsPass()) {
        // The developer's full server list.
        g_bShowConnectServerOnly = false;
        g_multiLang = true;
    } else {
        s_selected_lobby = "gold";
        g_showLocalAquarium = true;
    }
    Show(false);
}
