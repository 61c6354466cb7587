/*
 * Finds the feeding bar's clips once and turns touches on its three buttons into frame changes.
 * The back button is the one with a click action here: it gives the home screen its more-fish
 * button back and hides the bar. While an effect runs, presses, releases and clicks are all
 * refused.
 */
#include "Game/menu/DlgFeedFish.h"

#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/MenuLGM.h"

DlgFeedFish::DlgFeedFish(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgFeedFish::Init()
{
    DlgBase::Init();
    m_bgHarvest = FindUnder("bgharvest");
    SetClipVisible(m_bgHarvest, false);
    m_btnFood = FindUnder("btnfood");
    SetClipFrame(m_btnFood, 0);
    RegisterChNewPos(m_btnFood, ADJUST_BOTTOM_LEFT);
    m_btnHarvest = FindUnder("btnharvest");
    SetClipFrame(m_btnHarvest, 0);
    RegisterChNewPos(m_btnHarvest, ADJUST_BOTTOM_RIGHT);
    m_btnPageBack = FindUnder("btnPageBack");
    SetClipFrame(m_btnPageBack, 0);
    RegisterChNewPos(m_btnPageBack, ADJUST_TOP_LEFT);
    Show(false);
    return true;
}

// Events bring a const clip. Comparing pointers and returning the matching member gives the
// callers a clip whose frame they may change.
fplayer::character* DlgFeedFish::OwnButton(const fplayer::character* ch) const
{
    if (!ch)
        return nullptr;
    for (fplayer::character* button : {m_btnPageBack, m_btnFood, m_btnHarvest})
        if (button == ch)
            return button;
    return nullptr;
}

bool DlgFeedFish::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    fplayer::character* button = OwnButton(ch);
    // The button is null here when another clip was pressed, and the press is then reported as not
    // handled.
    SetClipFrame(button, 1);
    return button != nullptr;
}

bool DlgFeedFish::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    SetClipFrame(OwnButton(ch), 0);
    // Any release counts as handled, even on a clip that is not one of the bar's buttons.
    return true;
}

bool DlgFeedFish::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                          const RoradeVO::Cursor& cursor)
{
    return onReleased(path, ch, controller, cursor);
}

bool DlgFeedFish::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning() || !ch || ch != m_btnPageBack)
        return false;
    LGM* lgm = LGM::s_instance.get();
    // Without the lobby menu or the home screen the bar still closes; just the button's return is
    // skipped.
    if (auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr)
        home->SetMoreFishButtonVisible(true);
    Show(false);
    return true;
}

void DlgFeedFish::Show(bool show)
{
    if (show)
        _InitText();
    DlgBase::Show(show);
}
