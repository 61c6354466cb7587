#pragma once
// The current game state, a ring of ten paused states below it, and a popped state that is
// destroyed after the next update.
class GameState;

class CStateMachine {
public:
    static constexpr int kSlots = 10;

    CStateMachine() = default;
    ~CStateMachine();
    CStateMachine(const CStateMachine&) = delete;
    CStateMachine& operator=(const CStateMachine&) = delete;

    // Pauses the current state into the ring and makes s current (taking it over).
    void SetState(GameState* s);
    // Resumes the last paused state. With deferDelete the current state is destroyed after the
    // next update; otherwise it is paused and handed to the caller (returned).
    GameState* PopState(bool deferDelete);
    void UpdateCurrentState(int dt);
    void RenderCurrentState();
    void DestroyUselessState();

    GameState* GetCurrentState() const { return m_pCurrent; }
    GameState* GetPaused(int slot) const { return slot >= 0 && slot < kSlots ? m_paused[slot] : nullptr; }
    GameState* GetPending() const { return m_pPending; }
    int GetTop() const { return m_top; }

private:
    static void Destroy(GameState*& s);

    int m_top = 0;
    GameState* m_paused[kSlots] = {};
    GameState* m_pCurrent = nullptr;
    GameState* m_pPending = nullptr;
};
