#pragma once
// A user's portrait drawn where a clip lies: the icon, then the user's trophy over it.
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"

class DisplayCallbackUserIcon : public DlgBase::DisplayCallbackParams {
public:
    // The owner draws the icon; clipTo (may be null) bounds the drawing.
    DisplayCallbackUserIcon(BaseMenu* menu, DlgBase* owner, fplayer::character* clipTo, const _UserId& user);

    void Render(fplayer::render_state& rs) override;
    void SetUserId(const _UserId& user) { m_userId = user; }
    const _UserId& GetUserId() const { return m_userId; }

private:
    DlgBase* m_owner;
    fplayer::character* m_clipTo;
    _UserId m_userId;
};
