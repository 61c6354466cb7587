#include "Game/menu/BaseMenuState.h"

#include "Game/menu/BaseMenu.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>
#include <cstring>

int g_disable_ui_event = -1;

namespace {

// Focus, click, roll and drag-over/out codes are the movie's own business.
bool IsMenuCode(int type)
{
    return !(type <= RoradeVO::EVENT_CLICKED || (type >= RoradeVO::EVENT_ROLL_OVER && type <= RoradeVO::EVENT_DRAG_OUT));
}

bool PassesDebugSwitch()
{
    if (g_disable_ui_event == 0)
        return false;
    if (g_disable_ui_event > 0)
        --g_disable_ui_event;
    return true;
}

const char* LastComponent(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    return dot ? dot + 1 : path;
}

} // namespace

BaseMenuState::BaseMenuState(BaseMenu* menu) : RezoVE::State(menu->GetName().c_str()), m_menu(menu)
{
    std::snprintf(m_rootName, sizeof(m_rootName), "%s", menu->GetName().c_str());
}

void BaseMenuState::removeMaskString(char* path, const char* mask)
{
    const size_t maskLen = std::strlen(mask);
    char* dot = std::strchr(path, '.');
    // The first component is kept whole only up to 31 characters.
    if (!dot || dot - path > 31)
        return;
    char* rest = dot + 1;
    while (std::strncmp(rest, mask, maskLen) == 0) {
        char* next = std::strchr(rest, '.');
        if (!next) {
            *dot = '\0';
            return;
        }
        std::memmove(rest, next + 1, std::strlen(next + 1) + 1);
    }
}

void BaseMenuState::OnEvent(RoradeVO::Event& event)
{
    if (!BaseMenu::s_enableMenuEvent || !IsMenuCode(event.m_type))
        return;
    if (!BaseMenu::s_eventedBaseMenu)
        BaseMenu::s_eventedBaseMenu = m_menu;
    if (BaseMenu::s_eventedBaseMenu != m_menu || !PassesDebugSwitch())
        return;
    if (!BaseMenu::ApplyCapture(event))
        return;
    RoradeVO::Event copy = event;
    if (event.m_target) {
        // The cursor from the character's twips to stage pixels.
        const fplayer::matrix& m = event.m_target->get_world_matrix();
        copy.m_x = (m.m_[0][0] * event.m_x + m.m_[0][1] * event.m_y + m.m_[0][2]) / 20.0f;
        copy.m_y = (m.m_[1][0] * event.m_x + m.m_[1][1] * event.m_y + m.m_[1][2]) / 20.0f;
    }
    m_menu->m_curCursor = event.m_controller;
    char path[RoradeVO::Event::PATH_SIZE];
    std::snprintf(path, sizeof(path), "%s", event.GetCharacterPath());
    if (std::strcmp(LastComponent(path), "btnempty") == 0)
        return;
    removeMaskString(path, "group_");
    DoEvent(path, copy);
}

void BaseMenuState::DoEvent(const char* path, RoradeVO::Event& event)
{
    char first[ROOT_NAME_SIZE];
    const char* dot = std::strchr(path, '.');
    size_t firstLen = dot ? (size_t)(dot - path) : std::strlen(path);
    std::snprintf(first, sizeof(first), "%.*s", (int)firstLen, path);
    const char* rest = dot && dot[1] ? dot + 1 : nullptr;
    const bool ours = std::strcmp(first, m_rootName) == 0;
    fplayer::character* ch = event.m_target;
    const int c = event.m_controller;
    switch (event.m_type) {
    case RoradeVO::EVENT_PRESS:
        RoradeVO::GotoFrame(ch, "pressed", false, nullptr);
        if (ours)
            onButtonPressed(rest, ch, c, event);
        m_lastPressed = ch;
        break;
    case RoradeVO::EVENT_MOVE:
        if (ours)
            onButtonDragged(rest, ch, c, event);
        break;
    case RoradeVO::EVENT_RELEASE:
        RoradeVO::GotoFrame(ch, "released", false, nullptr);
        if (ours) {
            onButtonReleased(rest, ch, c, event);
            onButtonClicked(rest, ch, c, event);
        }
        break;
    case RoradeVO::EVENT_RELEASE_OUTSIDE:
        if (ours) {
            RoradeVO::GotoFrame(ch, "released", false, nullptr);
            onButtonReleasedOutside(rest, ch, c, event);
        }
        break;
    default:
        break;
    }
}

// Dialogs take these once they exist; a plain state has no one to tell.
void BaseMenuState::onButtonPressed(const char*, fplayer::character*, int, const RoradeVO::Event&) {}
void BaseMenuState::onButtonDragged(const char*, fplayer::character*, int, const RoradeVO::Event&) {}
void BaseMenuState::onButtonReleased(const char*, fplayer::character*, int, const RoradeVO::Event&) {}
void BaseMenuState::onButtonClicked(const char*, fplayer::character*, int, const RoradeVO::Event&) {}
void BaseMenuState::onButtonReleasedOutside(const char*, fplayer::character*, int, const RoradeVO::Event&) {}
