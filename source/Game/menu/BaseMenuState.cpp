/*
 * Turns a movie's button events into calls on the manager's dialogs. OnEvent filters by code,
 * manager and capture, converts the cursor, shortens the path and calls DoEvent, which checks the
 * root name and picks a handler. Most handlers end in Dispatch, which finds the dialog by the
 * touched character, not by the path, and asks the tutorial before calling it. The capture is
 * updated before the later filters, so an event dropped by them has still taken or freed its
 * finger.
 */
#include "Game/menu/BaseMenuState.h"
#include "Game/game/Aquarium/Aquarium.h"

#include "Game/app/StartupIncludes.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/SpecialIndicator.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>
#include <cstring>


namespace {

// Focus, click, roll and drag-over/out codes are the movie's own business.
bool IsMenuCode(int type)
{
    // Relies on the numeric order of the event codes: a code added inside either range would be
    // dropped without notice.
    return !(type <= RoradeVO::EVENT_CLICKED || (type >= RoradeVO::EVENT_ROLL_OVER && type <= RoradeVO::EVENT_DRAG_OUT));
}

bool PassesDebugSwitch()
{
    // Zero blocks events, a negative value passes them without counting, and a positive one is a
    // budget: 2 lets two events through and blocks the third.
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

// The path after its first '.', copied into out; false when nothing follows.
bool CutFirst(const char* path, char* out, size_t size)
{
    const char* dot = path ? std::strchr(path, '.') : nullptr;
    if (!dot || !dot[1])
        return false;
    std::snprintf(out, size, "%s", dot + 1);
    return true;
}

RoradeVO::Cursor CursorOf(const RoradeVO::Event& e)
{
    RoradeVO::Cursor cursor;
    cursor.x = e.m_x;
    cursor.y = e.m_y;
    cursor.state = e.m_cursorState;
    cursor.controller = e.m_controller;
    return cursor;
}

enum Touch { TOUCH_PRESS, TOUCH_RELEASE, TOUCH_DRAG, TOUCH_CLICK };

// Overlay dialogs that take touches while a tutorial waits for its own characters.
bool IsTutorialExempt(const DlgBase* dlg, Touch touch)
{
    // dlg must not be null, since an empty slot reads as null too and would match. Slot 5 is
    // exempt for press, release and click, but its drags still face the gate.
    if (BaseMenu* cgm = CGM::s_instance.get())
        for (unsigned slot : {4u, 5u, 10u, 11u, 13u})
            if (cgm->GetDlg(slot) == dlg && !(touch == TOUCH_DRAG && slot == 5u))
                return true;
    Game* game = Game::getInstance();
    BaseMenu* igm = game ? game->GetIGM() : nullptr;
    return igm && igm->GetDlg(2) == dlg;
}

// False when the running tutorial holds the touch back.
bool PassesTutorialGate(const DlgBase* dlg, Touch touch, fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!CGM::s_instance.get() || !tuition || IsTutorialExempt(dlg, touch))
        return true;
    if (tuition->HasResponCh() && !tuition->OnClickResponseCh(ch, cursor))
        return false;
    // Next runs before the dialog sees the click, and also before Dispatch's aquarium test, so a
    // click stopped there has already moved the tutorial on.
    if (touch == TOUCH_CLICK && !tuition->IsEditedByTE(tuition->GetCurTuitionType()) &&
        tuition->IsResponseClick(ch, cursor))
        tuition->Next();
    return true;
}

bool ClickForbidden()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    return tuition && tuition->IsClickForbidden();
}

} // namespace

BaseMenuState::BaseMenuState(BaseMenu* menu) : RezoVE::State(menu->GetName().c_str()), m_menu(menu)
{
    std::snprintf(m_rootName, sizeof(m_rootName), "%s", menu->GetName().c_str());
}

void BaseMenuState::Create()
{
    // Visits the slots filled by now; a dialog put in a slot later gets no callback from here.
    for (unsigned i = 0; i < BaseMenu::kDlgs; ++i)
        if (DlgBase* dlg = m_menu->GetDlg(i))
            dlg->RegisterDisplayCallbackGeneral(&BaseMenu::SWFDisplayCallback);
}

void BaseMenuState::removeMaskString(char* path, const char* mask)
{
    const size_t maskLen = std::strlen(mask);
    char* dot = std::strchr(path, '.');
    // The first component is kept whole only up to 31 characters.
    if (!dot || dot - path > 31)
        return;
    char* rest = dot + 1;
    // "LGM.group_a.group_b.btn" loses one level per pass and ends as "LGM.btn"; "LGM.group_a" has
    // nothing after the mask and becomes "LGM". The loop stops at the first component without the
    // mask, so a group further down stays. The source and target overlap, hence memmove, and the
    // extra byte carries the terminator.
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
    // The first event claims the touch for this manager, and the other managers' events are
    // dropped until the claim is cleared. The debug switch is asked after the ownership test, so
    // foreign events do not use up its budget.
    if (!BaseMenu::s_eventedBaseMenu)
        BaseMenu::s_eventedBaseMenu = m_menu;
    if (BaseMenu::s_eventedBaseMenu != m_menu || !PassesDebugSwitch())
        return;
    if (!BaseMenu::ApplyCapture(event))
        return;
    // The converted position goes into a copy, leaving the movie's own event unchanged; without a
    // target the position stays as it came.
    RoradeVO::Event copy = event;
    if (event.m_target) {
        // The cursor from the character's twips to stage pixels.
        const fplayer::matrix& m = event.m_target->get_world_matrix();
        // Twenty twips make a pixel: with an unscaled, unrotated matrix and a shift of 400, a
        // local x of 200 gives (200 + 400) / 20 = 30.
        copy.m_x = (m.m_[0][0] * event.m_x + m.m_[0][1] * event.m_y + m.m_[0][2]) / 20.0f;
        copy.m_y = (m.m_[1][0] * event.m_x + m.m_[1][1] * event.m_y + m.m_[1][2]) / 20.0f;
    }
    m_menu->m_curCursor = event.m_controller;
    char path[RoradeVO::Event::PATH_SIZE];
    std::snprintf(path, sizeof(path), "%s", event.GetCharacterPath());
    // Such a character swallows the touch: the capture and the current cursor are already set, but
    // no handler runs.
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
    // "LGM.dlg.btn" splits into "LGM" and "dlg.btn". The buffer has the size of m_rootName, so an
    // overlong name is cut at the same place on both sides and still compares equal.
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
            // One release yields both calls, in this order. Each looks the dialog up anew, so a
            // release handler that hides it can keep the click from arriving.
            onButtonReleased(rest, ch, c, event);
            onButtonClicked(rest, ch, c, event);
        }
        if (DlgBase::s_pSpecialIndicator)
            DlgBase::s_pSpecialIndicator->UnregistOwner(ch, true);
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

void BaseMenuState::onButtonPressed(const char* rest, fplayer::character* ch, int c, const RoradeVO::Event& e)
{
    Dispatch(TOUCH_PRESS, rest, ch, c, e);
}

void BaseMenuState::onButtonDragged(const char* rest, fplayer::character* ch, int c, const RoradeVO::Event& e)
{
    Dispatch(TOUCH_DRAG, rest, ch, c, e);
}

void BaseMenuState::onButtonReleased(const char* rest, fplayer::character* ch, int c, const RoradeVO::Event& e)
{
    Dispatch(TOUCH_RELEASE, rest, ch, c, e);
}

void BaseMenuState::onButtonClicked(const char* rest, fplayer::character* ch, int c, const RoradeVO::Event& e)
{
    Dispatch(TOUCH_CLICK, rest, ch, c, e);
}

void BaseMenuState::Dispatch(int touch, const char* rest, fplayer::character* ch, int c, const RoradeVO::Event& e)
{
    const RoradeVO::Cursor cursor = CursorOf(e);
    // Press and release still pass while clicks are forbidden.
    if ((touch == TOUCH_DRAG || touch == TOUCH_CLICK) && ClickForbidden())
        return;
    if (touch == TOUCH_CLICK) {
        // Recorded before the dialog lookup and the gate, so the parser also learns of clicks that
        // no dialog receives.
        if (TuitionParser* parser = TuitionParser::s_instance.get()) {
            parser->m_clickedCh = ch;
            parser->m_clickCursor = cursor;
        }
    }
    char path[RoradeVO::Event::PATH_SIZE] = {};
    // Drops a second component: "dlg.btn" reaches the dialog as "btn", and a path of one component
    // as null.
    char* cut = CutFirst(rest, path, sizeof(path)) ? path : nullptr;
    DlgBase* dlg = m_menu->FindShownDialog(ch);
    if (!dlg)
        return;
    if (!PassesTutorialGate(dlg, (Touch)touch, ch, cursor))
        return;
    if (touch == TOUCH_CLICK) {
        Aquarium* aquarium = Aquarium::s_instance.get();
        if (aquarium && aquarium->GetSelectTargetIndex() >= 0)
            return;
    }
    switch (touch) {
    case TOUCH_PRESS:
        dlg->onPressedGeneral(cut, ch, c, cursor);
        break;
    case TOUCH_RELEASE:
        dlg->onReleasedGeneral(cut, ch, c, cursor);
        break;
    case TOUCH_DRAG: {
        TuitionMgr* tuition = TuitionMgr::s_instance.get();
        if (!tuition || !tuition->IsDrawFocusMask())
            dlg->onDraggedGeneral(cut, ch, c, cursor);
        break;
    }
    default: {
        dlg->onClickedGeneral(cut, ch, c, cursor);
        // The dialog is used again after its click handler, so that handler must not delete it.
        dlg->PlayClickSfx(cut ? RoradeVO::Find(cut, dlg->GetDlgCharacter()) : nullptr, c, &cursor);
        break;
    }
    }
}

// Skips both the click ban and the tutorial gate, so a shown dialog that took the press still
// hears that the finger left.
void BaseMenuState::onButtonReleasedOutside(const char* rest, fplayer::character* ch, int c, const RoradeVO::Event& e)
{
    DlgBase* dlg = m_menu->FindShownDialog(ch);
    if (!dlg)
        return;
    char path[RoradeVO::Event::PATH_SIZE] = {};
    char* cut = CutFirst(rest, path, sizeof(path)) ? path : nullptr;
    dlg->onButtonReleasedOutsideGeneral(cut, ch, c, CursorOf(e));
}
