#pragma once
// A game state: the lobby side or one match. The state machine runs the current one.
class GameState {
public:
    virtual ~GameState() {}
    virtual void UpdateState(int dt) = 0;
    virtual void RenderState() = 0;
    virtual void PauseState() {}
    virtual void ResumeState() {}
    virtual void InitState() = 0;
    virtual void DeInitState() = 0;
    // The state that plays a match; the session asks it without knowing the states.
    virtual bool IsMatchState() const { return false; }
    // Leaving a match: the match state shows its logout picture.
    virtual void LoadLogoutTexture() {}

    // The match state's sub-states the game core reads.
    enum { MATCH_START = 0, MATCH_LOADED = 3, MATCH_PLAY = 4 };

    void SetSubstate(int s) { substate = s; }
    int GetSubstate() const { return substate; }
    static void InitGamePointers() {}

    int substate = 0;

protected:
    // Hands back to the system the heap a state's loading freed: the client keeps freed memory resident
    // from frame to frame (a high trim threshold), so the state would otherwise hold it to its end.
    static void ReturnFreedHeap();
};
