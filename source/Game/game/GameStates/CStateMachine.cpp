/*
 * Runs one state at a time and keeps paused ones for a later return. A state has one owner at a
 * time: the current pointer, a ring slot, the pending pointer, or the caller PopState hands it to.
 */
#include "Game/game/GameStates/CStateMachine.h"

#include "Game/game/GameStates/GameState.h"

CStateMachine::~CStateMachine()
{
    Destroy(m_pCurrent);
    Destroy(m_pPending);
    for (GameState*& s : m_paused)
        Destroy(s);
}

void CStateMachine::Destroy(GameState*& s)
{
    if (!s)
        return;
    GameState* gone = s;
    // Cleared before DeInitState runs, so code reached from there no longer finds the dying state
    // here.
    s = nullptr;
    gone->DeInitState();
    delete gone;
}

void CStateMachine::SetState(GameState* s)
{
    if (m_pCurrent) {
        // A full ring gives up its oldest state.
        Destroy(m_paused[m_top]);
        m_pCurrent->PauseState();
        m_paused[m_top] = m_pCurrent;
        m_top = (m_top + 1) % kSlots;
    }
    m_pCurrent = s;
    if (s)
        s->InitState();
}

GameState* CStateMachine::PopState(bool deferDelete)
{
    // m_top is the next slot to fill, so the last paused state is one behind it, wrapping from 0
    // to 9.
    const int prev = m_top == 0 ? kSlots - 1 : m_top - 1;
    // A second pop in one frame must not destroy the state below.
    if (!m_paused[prev] || m_pPending)
        return nullptr;
    m_top = prev;
    GameState* popped = m_pCurrent;
    if (deferDelete) {
        m_pPending = popped;
        popped = nullptr;
    } else if (popped) {
        popped->PauseState();
    }
    m_pCurrent = m_paused[prev];
    m_paused[prev] = nullptr;
    if (m_pCurrent)
        m_pCurrent->ResumeState();
    return popped;
}

void CStateMachine::UpdateCurrentState(int dt)
{
    if (!m_pCurrent)
        return;
    m_pCurrent->UpdateState(dt);
    Destroy(m_pPending);
}

void CStateMachine::RenderCurrentState()
{
    if (m_pCurrent)
        m_pCurrent->RenderState();
}

void CStateMachine::DestroyUselessState()
{
    Destroy(m_pPending);
}
