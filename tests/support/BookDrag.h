#pragma once
// A finger dragged up (or left, on a sideways list) a scrolled list by `distance` pixels, the list
// then advanced one frame by `frame`: how far the list's clip moved (0 when it did not take the drag).
#include "Game/menu/AnimPlayingOnDragged.h"

#include <functional>

namespace testkit {

inline float DragBook(BookImpl& book, float distance, const std::function<void()>& frame)
{
    RoradeVO::Cursor at;
    at.x = 100;
    at.y = 300;
    at.state = 1;
    const float before = book.GetCurrAnimPos();
    book.OnPressed(at);
    (book.m_axis == 2 ? at.y : at.x) -= distance;
    book.OnDragged(at);
    frame();
    return before - book.GetCurrAnimPos();
}

} // namespace testkit
