#include "Game/app/MenuStandins.h"

void BaseMenu::SetCursorState(int cursor, float x, float y, float z, int state, int kind)
{
    ScopedLock<Mutex> lock(m_mutex);
    if (kind == 1) {
        for (const CursorEvent& e : m_queue)
            if (e.cursor == cursor && e.state == -1)
                return;
    }
    m_queue.push_back(CursorEvent{x, y, z, state, cursor});
}

std::vector<CursorEvent> BaseMenu::TakeCursorEvents()
{
    std::vector<CursorEvent> out;
    ScopedLock<Mutex> lock(m_mutex);
    out.swap(m_queue);
    return out;
}
