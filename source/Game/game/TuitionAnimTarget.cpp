// Where a tutorial's pointing animation goes: the lobby list cells and the arrow at the edge.
#include "Game/game/TuitionParser.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdint>

namespace {

template <class Dlg>
Dlg* LobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<Dlg*>(lgm->GetDlg(slot)) : nullptr;
}

template <class Map, class Key>
fplayer::character* Lookup(const Map& cells, Key key)
{
    const auto found = cells.find(key);
    return found != cells.end() ? found->second : nullptr;
}

// A shop cell counts only while its centre shows inside the list's window.
fplayer::character* VisibleShopCell(DlgChestShop& shop, int key)
{
    fplayer::character* cell = Lookup(shop.m_iconChars, uint32_t(key));
    fplayer::character* root = shop.GetDlgCharacter();
    fplayer::character* window = root ? RoradeVO::Find("scissor_mask", root) : nullptr;
    if (!cell || !window)
        return cell;
    RoradeVO::Cursor centre;
    centre.x = DlgBase::GetChrCenterSwfX(cell);
    centre.y = DlgBase::GetChrCenterSwfY(cell);
    return DlgBase::IsCursorOnChr(window, 0, centre) ? cell : nullptr;
}

} // namespace

fplayer::character* TuitionParser::GetListCell(uint32_t target, int key)
{
    switch (target) {
    case 5:
        if (auto* modes = LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE))
            return Lookup(modes->m_modeBalls, key);
        return nullptr;
    case 6:
    case 8:
        if (auto* shop = LobbyDlg<DlgChestShop>(LGM::DLG_SHOP))
            return VisibleShopCell(*shop, key);
        return nullptr;
    case 10:
        if (auto* strengthen = LobbyDlg<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN))
            return strengthen->AttributeClip(uint32_t(key));
        return nullptr;
    default:
        return nullptr;
    }
}

int ArrowDirectionForEdge(float angle, eng::core::vector2d<float>& offset)
{
    if (angle == 90.0f)
        return 1;
    if (angle == 180.0f) {
        offset.Y = -offset.Y;
        return 2;
    }
    if (angle == 270.0f) {
        offset.X = -offset.X;
        return 0;
    }
    return 3;
}
