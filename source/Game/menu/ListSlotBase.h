#pragma once
// One row of a scrolled list: the menu that owns the movie, the dialog that owns the list and
// the row's clip. Rows override what they need; the base's answers take no touch.
#include "Game/menu/ListDataBase.h"
#include "fplayer/src/rezove/RoradeVO.h"

class BaseMenu;
class DlgBase;
namespace fplayer {
class character;
}

class ListSlotBase {
public:
    ListSlotBase() = default;
    ListSlotBase(BaseMenu* menu, DlgBase* owner, fplayer::character* clip)
        : m_pMenu(menu), m_pOwner(owner), m_pClip(clip)
    {
    }
    virtual ~ListSlotBase() = default;

    // Binds the row's clips; the base only clears the row.
    virtual void Init() { Clear(); }
    virtual void Fill(const ListDataBase*) {}
    virtual void Clear() {}
    virtual bool onPressed(int, const RoradeVO::Cursor&) { return false; }
    virtual bool onReleased(int, const RoradeVO::Cursor&) { return false; }
    virtual bool onDragged(int, const RoradeVO::Cursor&) { return false; }
    virtual bool onClicked(int, const RoradeVO::Cursor&) { return false; }
    virtual bool onButtonReleasedOutside(int controller, const RoradeVO::Cursor& cursor)
    {
        return onReleased(controller, cursor);
    }
    virtual bool OnSelected() { return false; }

    BaseMenu* m_pMenu = nullptr;
    DlgBase* m_pOwner = nullptr;
    fplayer::character* m_pClip = nullptr;
};
