#pragma once
// The menu state of a manager's root clip: filters the movie's button events, keeps the
// touch with one manager and one character per finger, and hands them on by path.
#include "fplayer/src/rezove/RezoVE.h"

class BaseMenu;
class DlgBase;

class BaseMenuState : public RezoVE::State {
public:
    static constexpr int ROOT_NAME_SIZE = 128;

    explicit BaseMenuState(BaseMenu* menu);

    // Installs the display callback on every dialog of the manager.
    void Create() override;
    void OnEvent(RoradeVO::Event& event) override;

    // Drops every leading-group level after the first component: "LGM.group_a.btn" is "LGM.btn".
    static void removeMaskString(char* path, const char* mask);

    BaseMenu* GetMenu() const { return m_menu; }
    fplayer::character* GetLastPressed() const { return m_lastPressed; }

protected:
    // By code: press, move while pressed, release (a click too) and release outside.
    virtual void DoEvent(const char* path, RoradeVO::Event& event);
    // rest: the path after the root's name; null when empty.
    virtual void onButtonPressed(const char* rest, fplayer::character* ch, int controller, const RoradeVO::Event& e);
    virtual void onButtonDragged(const char* rest, fplayer::character* ch, int controller, const RoradeVO::Event& e);
    virtual void onButtonReleased(const char* rest, fplayer::character* ch, int controller, const RoradeVO::Event& e);
    virtual void onButtonClicked(const char* rest, fplayer::character* ch, int controller, const RoradeVO::Event& e);
    virtual void onButtonReleasedOutside(const char* rest, fplayer::character* ch, int controller,
                                         const RoradeVO::Event& e);

    // A touch to the first shown dialog holding ch, past the tutorial's gate.
    void Dispatch(int touch, const char* rest, fplayer::character* ch, int controller, const RoradeVO::Event& e);

    fplayer::character* m_lastPressed = nullptr;
    BaseMenu* m_menu;
    char m_rootName[ROOT_NAME_SIZE];
};
