#pragma once
// The gallery's vertical lists: one item per slot row.
#include "Game/menu/AnimPlayingOnDragged.h"

// Lays `book` (just reset) over `list`: `slots` slot rows, `visible` of them in view, for `items`
// rows; enabled when there is any.
inline void SetGalleryColumn(BookImpl& book, fplayer::character* list, int slots, int visible, int items)
{
    book.SetAxis(2);
    book.m_pListClip = list;
    book.m_slotCount = slots;
    book.m_slotRows = slots;
    book.m_visibleRows = visible;
    book.m_perRow = 1;
    book.SetItemCount(items);
}
