/*
 * Builds the list of buttons in a dialog that a game controller can reach. CompAllCtlRAuto
 * discards the old list, searches the dialog's clip for visible, enabled buttons, records the
 * accepted ones in m_ctls through RegisterCtl and CreateCtlToSet, and passes them to the shared
 * GamepadMgr. A dialog with a background can take over: the other dialogs' controls are parked in
 * m_savedCtls until DelelteAllCtlAndOthers gives them back. GamepadMgr may be absent, so its
 * instance is tested before use.
 */
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/GamepadMgr.h"
#include "Game/menu/MenuServices.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef boost::shared_ptr<NeighborOfCtl> Ctl;

std::vector<fplayer::character*> Collect(fplayer::character* clip, const char* pattern, int options)
{
    // The player's result list is shared by every search: copy it out.
    const fplayer::array<fplayer::character*>& found = RoradeVO::FindCharacters(clip, pattern, options);
    std::vector<fplayer::character*> out;
    for (int i = 0; i < found.size(); ++i)
        out.push_back(found[i]);
    return out;
}

std::string Lower(const char* text)
{
    std::string s = text;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return s;
}

// Whether a candidate clip counts as a control of the dialog, by its name and place.
bool IsControlName(fplayer::character* ch, fplayer::character* dlgClip)
{
    const char* name = ch->get_name().c_str();
    if (std::strncmp(name, "btn", 3) != 0)
        return false;
    // The prefix test above is case-sensitive but this one is not: "btnEmpty2" passes there and is
    // turned down here. A clip named just "btn" is refused only directly under the dialog's clip.
    const std::string lower = Lower(name);
    if (lower.find("btnempty") != std::string::npos || lower.find("btn_empty") != std::string::npos)
        return false;
    return !(std::strcmp(name, "btn") == 0 && ch->get_parent() == dlgClip);
}

} // namespace

// Gives an empty pointer for a null clip, for one already in m_ctls and for an unregistered
// container, so a container must be registered before the controls inside it.
boost::shared_ptr<NeighborOfCtl> DlgBase::RegisterCtl(fplayer::character* ctl, fplayer::character* container)
{
    if (!ctl)
        return Ctl();
    for (const Ctl& entry : m_ctls)
        if (entry && entry->m_pCtl == ctl)
            return Ctl();
    fplayer::rect r;
    ctl->get_bound(&r);
    if (fplayer::character* parent = ctl->get_parent())
        parent->get_world_matrix().transform(&r);
    const int x0 = (int)(r.m_x_min / 20.0f + 0.5f);
    const int y0 = (int)(r.m_y_min / 20.0f + 0.5f);
    const int width = (int)(ctl->get_width() / 20.0f);
    const int height = (int)(ctl->get_height() / 20.0f);
    // Each side is pulled in by 15 pixels, so buttons that touch still get separate rectangles.
    // With x0 = 10, a width of 100 gives 25 to 95. A width of 20 would give 25 to 15, so right
    // becomes 26 and one pixel remains.
    const int left = x0 + 15, top = y0 + 15;
    int right = x0 + width - 15, bottom = y0 + height - 15;
    if (right <= left)
        right = x0 + 16;
    if (bottom <= top)
        bottom = y0 + 16;
    if (!container || container == ctl)
        return CreateCtlToSet(ctl, container, Ctl(), left, top, right, bottom);
    for (const Ctl& entry : m_ctls)
        if (entry && entry->m_pCtl == container)
            return CreateCtlToSet(ctl, container, entry, left, top, right, bottom);
    return Ctl();
}

boost::shared_ptr<NeighborOfCtl> DlgBase::CreateCtlToSet(fplayer::character* ctl, fplayer::character* container,
                                                         boost::shared_ptr<NeighborOfCtl> parent, int left, int top,
                                                         int right, int bottom)
{
    Ctl entry(new NeighborOfCtl);
    entry->m_pCtl = ctl;
    entry->m_rect[0] = left;
    entry->m_rect[1] = top;
    entry->m_rect[2] = right;
    entry->m_rect[3] = bottom;
    // A container's link to itself is a cycle; dropping the entry breaks it.
    entry->m_scroll = ctl == container ? entry : parent;
    entry->m_pMenu = m_pMenu;
    entry->m_pDlg = this;
    entry->m_bActive = true;
    m_ctls.push_back(entry);
    return entry;
}

void DlgBase::AddACtl(fplayer::character* ctl, fplayer::character* container)
{
    Ctl entry = RegisterCtl(ctl, container);
    if (!entry)
        return;
    entry->m_bActive = true;
    std::vector<Ctl> one(1, entry);
    if (GamepadMgr* pad = GamepadMgr::s_instance.get())
        pad->AddCtlToCtls(one);
}

// The entry leaves GamepadMgr and turns inactive but stays in m_ctls, so callers can run this
// while walking that list.
void DlgBase::RemoveCtlFromSet(boost::shared_ptr<NeighborOfCtl>& entry)
{
    if (!entry)
        return;
    if (GamepadMgr* pad = GamepadMgr::s_instance.get())
        pad->RemoveCtlFromCtls(entry);
    entry->m_bActive = false;
}

void DlgBase::RemoveCtlFromSet(fplayer::character* ctl)
{
    for (Ctl& entry : m_ctls)
        if (entry && entry->m_pCtl == ctl) {
            RemoveCtlFromSet(entry);
            return;
        }
}

void DlgBase::DelelteAllCtlAndOthers(bool settle, bool restore)
{
    const bool hadCtls = !m_ctls.empty();
    for (Ctl& entry : m_ctls) {
        RemoveCtlFromSet(entry);
        // A self-link would keep the entry's reference count above zero after the list lets go of
        // it.
        if (entry && entry->m_scroll == entry)
            entry->m_scroll.reset();
        entry.reset();
    }
    m_ctls.clear();
    GamepadMgr* pad = GamepadMgr::s_instance.get();
    if (!pad)
        return;
    if (settle && !m_bHasBackground && hadCtls && !m_pParentDlg)
        pad->settleNeighOfCtls(true);
    if (m_bHasBackground && restore) {
        pad->AddCtlToCtls(m_savedCtls);
        pad->m_focus.reset();
        m_savedCtls.clear();
    }
}

void DlgBase::CompAllCtlRAuto(bool takeOver)
{
    // Must be worked out before DelelteAllCtlAndOthers runs, which reads it to choose between
    // settling and restoring.
    m_bHasBackground = false;
    if (!m_pMenu || !m_pMenu->GetMovie() || !m_pDlgChr)
        return;
    for (fplayer::character* ch : Collect(m_pDlgChr, "background", RoradeVO::COLLECT_VISIBLE))
        if (ch->get_name() == "background")
            m_bHasBackground = true;
    // On a dialog with a background, takeOver first returns the controls parked by an earlier run,
    // so that the parking below collects them again instead of doubling them.
    DelelteAllCtlAndOthers(true, takeOver);
    GamepadMgr* pad = GamepadMgr::s_instance.get();
    if (!m_bHasBackground && m_pParentDlg)
        return;
    if (m_bHasBackground && takeOver && pad) {
        for (const Ctl& entry : pad->m_ctls)
            if (entry && entry->m_pDlg != this)
                m_savedCtls.push_back(entry);
        pad->m_ctls.clear();
        pad->m_focus.reset();
    }
    const std::vector<fplayer::character*> candidates =
        Collect(m_pDlgChr, "btn", RoradeVO::COLLECT_VISIBLE | RoradeVO::COLLECT_ENABLED);
    for (fplayer::character* ch : candidates) {
        if (!IsControlName(ch, m_pDlgChr))
            continue;
        // A scroll button that contains another candidate is not a target itself. Without
        // GamepadMgr the containment cannot be tested, so the button stays.
        if (Lower(ch->get_name().c_str()).find("btnscroll") != std::string::npos && pad) {
            bool holdsOther = false;
            for (fplayer::character* other : candidates)
                holdsOther = holdsOther || (other != ch && pad->IsCtlInScroll(other, ch, this));
            if (holdsOther)
                continue;
        }
        // The innermost of nested buttons wins.
        for (fplayer::character* up = ch->get_parent(); up && up != m_pDlgChr; up = up->get_parent()) {
            // Only ancestors registered earlier in this loop are dropped, so outer buttons have to
            // come before inner ones in candidates. A plain erase is enough: these entries have no
            // self-link and GamepadMgr has not received them yet.
            auto it = std::find_if(m_ctls.begin(), m_ctls.end(), [up](const Ctl& e) { return e && e->m_pCtl == up; });
            if (it != m_ctls.end())
                m_ctls.erase(it);
        }
        RegisterCtl(ch, nullptr);
    }
    if (pad)
        pad->AddCtlToCtls(m_ctls);
}
