// The home screen's answers to tutorial steps about its flexible menu.
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/TuitionMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <vector>

namespace {

// The tutorials whose first step points at the menu button: the solo teaching and the guide.
constexpr int kMenuButtonTutorials[] = {5, 15};

} // namespace

void DlgAquarium::RegisterMenuButtonForTuition()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    fplayer::character* button = get_Btn(kMenuBtn);
    if (!tuition || !button)
        return;
    using point = eng::core::vector2d<float>;
    std::vector<fplayer::character*> responding = {button};
    for (int type : kMenuButtonTutorials)
        tuition->InitResponseCh(type, 0, this, button, &responding, point(7.0f, 7.0f), true, true, false,
                                point(0, 0), true, false, point(0, 0));
}

bool DlgAquarium::IsMenuIceAnimPlaying() const { return m_pFlexibleMenu && m_pFlexibleMenu->IsMenuIceAnimPlaying(); }

bool DlgAquarium::IsMenuIceAnimPlayed(fplayer::character* btn) const
{
    return m_pFlexibleMenu && m_pFlexibleMenu->IsMenuIceAnimPlayed(btn);
}

void DlgAquarium::PlayMenuIceAnimForTuition(fplayer::character* btn)
{
    if (m_pFlexibleMenu)
        m_pFlexibleMenu->PlayMenuIceAnimForTution(btn);
}

void DlgAquarium::SetMenuShake(fplayer::character* btn)
{
    if (m_pFlexibleMenu)
        m_pFlexibleMenu->SetMenuShake(btn);
}
