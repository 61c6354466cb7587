#pragma once
#include "fplayer/src/rezove/RoradeVO.h"

// The menu manager's RoradeVO: a stack of menu states, each bound to one clip of the movie.
// Showing a state plays its clip's "show" frames, covering or removing it "focus_out" or
// "hide"; touches and fscommands go to the state that owns the touched clip.
class RezoVE : public RoradeVO, public RoradeVO::EventHandler {
public:
    enum Status { STATUS_NONE = 0, STATUS_SHOWN = 1, STATUS_HIDING = 2, STATUS_SHOWN_AGAIN = 3, STATUS_COVERED = 4 };

    class State {
    public:
        static constexpr int NAME_SIZE = 64;

        // Names longer than 63 bytes are cut.
        explicit State(const char* name);
        virtual ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        virtual void Create() {}
        virtual void Show() {}
        virtual void Hide() {}
        virtual void GotFocus() {}
        virtual void LostFocus() {}
        virtual void Update() {}
        virtual void Update(int) { Update(); }
        virtual void UpdateBackground() {}
        virtual void UpdateBackground(int) { UpdateBackground(); }
        virtual void OnEvent(RoradeVO::Event&) {}
        virtual void OnFSCommand(const char*, const char*) {}
        virtual bool CanHandleEvent(RoradeVO::Event&) { return true; }

        const char* GetName() const { return m_name; }
        fplayer::character* GetCharacter() const { return m_character.get_ptr(); }
        int GetStatus() const { return m_status; }
        RezoVE* GetOwner() const { return m_owner; }

        RezoVE* m_owner = nullptr;
        char m_name[NAME_SIZE];
        fplayer::weak_ptr<fplayer::character> m_character;
        fplayer::weak_ptr<fplayer::character> m_focus;
        int m_status = STATUS_NONE;
    };

    RezoVE();
    ~RezoVE() override;

    void RegisterState(State* state, const char* path);
    virtual void PushMenu(const char* name) { SetMenu(name, true); }
    virtual void SwitchMenu(const char* name) { SetMenu(name, false); }
    void SetMenu(const char* name, bool push);
    virtual void PopMenu();
    void PopAll();
    virtual void SetFocusDefault();

    void Unload() override;
    void Update(int milliseconds, bool full) override;
    void OnEvent(RoradeVO::Event& event) override;
    void OnFSCommand(const char* command, const char* argument) override;
    bool CanHandleEvent(RoradeVO::Event& event) override;

    State* GetStateHandler(fplayer::character* ch);
    State* GetCurrent() const { return m_stack.size() > 0 ? m_stack[m_stack.size() - 1] : nullptr; }
    int GetStackSize() const { return m_stack.size(); }

private:
    // Makes the state's clip visible and the top character.
    void Uncover(State* state);

    fplayer::array<State*> m_states;
    fplayer::array<State*> m_stack;
};
