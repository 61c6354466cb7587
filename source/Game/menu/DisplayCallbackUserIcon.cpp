/*
 * Draws one user's icon and trophy in the screen rectangle that DisplayCallbackScreenRect works
 * out anew at each Render.
 */
#include "Game/menu/DisplayCallbackUserIcon.h"

#include "Game/menu/TrophyDisplay.h"
#include "Game/menu/DisplayCallbackRect.h"

DisplayCallbackUserIcon::DisplayCallbackUserIcon(BaseMenu* menu, DlgBase* owner, fplayer::character* clipTo,
                                                 const _UserId& user)
    : DisplayCallbackParams(-1, menu), m_owner(owner), m_clipTo(clipTo), m_userId(user)
{
}

void DisplayCallbackUserIcon::Render(fplayer::render_state& rs)
{
    eng::core::rect<int> at;
    // Without an owner nothing is drawn, and a clip starting past the right or bottom edge costs
    // no icon work.
    if (!m_owner || !DisplayCallbackScreenRect(rs, at))
        return;
    const int x = at.UpperLeftCorner.X, y = at.UpperLeftCorner.Y, w = at.getWidth(), h = at.getHeight();
    m_owner->ShowUserIcon(m_userId, x, y, w, h, m_clipTo, false, nullptr);
    ShowUserTrophyIcon(m_userId, x, y, w, h, m_clipTo, false);
}
