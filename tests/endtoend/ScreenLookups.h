#pragma once
// The running client's screens and clips as the end-to-end runs read them on its frames: null or
// empty while the menus that hold them are not made.
#include "Game/menu/DlgBase.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <string>

namespace testkit {

template <class T = DlgBase>
T* LobbyDlg(int slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<T*>(lgm->GetDlg(slot)) : nullptr;
}

template <class T = DlgBase>
T* OverlayDlg(int slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<T*>(cgm->GetDlg(slot)) : nullptr;
}

// A clip of the lobby's movie by its full path ("LGM....").
inline fplayer::character* LobbyClip(const char* path)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm && lgm->GetMovie() ? lgm->GetMovie()->Find(path) : nullptr;
}

inline fplayer::character* LobbyClip(const std::string& path) { return LobbyClip(path.c_str()); }

// The text a lobby clip shows (a text field's or a button's), empty when it has none.
inline std::string LobbyClipText(const std::string& path)
{
    const char* text = RoradeVO::GetText(LobbyClip(path));
    return text ? text : "";
}

// The home's first top-up offer shows once the portal's reward tiers have come, whenever that is:
// home pictures wait for it.
inline bool HomeTopUpOfferShown()
{
    const fplayer::character* offer = LobbyClip("LGM.moduleaquarium.bgtopup.bgshouchongci");
    return offer && offer->m_visible;
}

// The text of a lobby text field by its full path.
inline std::string LobbyFieldText(const char* path)
{
    auto* field = dynamic_cast<fplayer::edit_text_character*>(LobbyClip(path));
    return field ? field->get_text_value().c_str() : "";
}

// A clip of the overlay's movie by its full path ("CGM....").
inline fplayer::character* OverlayClip(const char* path)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm && cgm->GetMovie() ? cgm->GetMovie()->Find(path) : nullptr;
}

// The text of an overlay text field by its full path.
inline std::string OverlayFieldText(const char* path)
{
    auto* field = dynamic_cast<fplayer::edit_text_character*>(OverlayClip(path));
    return field ? field->get_text_value().c_str() : "";
}

// A clip of the match's movie by its full path ("IGM....").
inline fplayer::character* MatchClip(const char* path)
{
    IGM* igm = IGM::s_instance.get();
    return igm && igm->GetMovie() ? igm->GetMovie()->Find(path) : nullptr;
}

// The text of a match text field by its full path.
inline std::string MatchFieldText(const char* path)
{
    auto* field = dynamic_cast<fplayer::edit_text_character*>(MatchClip(path));
    return field ? field->get_text_value().c_str() : "";
}

// The clip and every clip above it are shown.
inline bool ClipShown(const fplayer::character* ch)
{
    for (const fplayer::character* c = ch; c; c = c->get_parent())
        if (!c->m_visible)
            return false;
    return ch != nullptr;
}

inline fplayer::character* ShownLobbyClip(const std::string& path)
{
    fplayer::character* clip = LobbyClip(path);
    return ClipShown(clip) ? clip : nullptr;
}

inline fplayer::character* ShownMatchClip(const char* path)
{
    fplayer::character* clip = MatchClip(path);
    return ClipShown(clip) ? clip : nullptr;
}

// What a shown mark of the lobby says: the texts of its own drawing ("" when hidden or wordless).
inline std::string ShownLobbyMarkWords(const std::string& path)
{
    auto* mark = dynamic_cast<fplayer::sprite_instance*>(ShownLobbyClip(path));
    std::string words;
    if (!mark)
        return words;
    fplayer::display_list& list = mark->get_display_list();
    for (int i = 0; i < list.size(); ++i)
        if (auto* field = dynamic_cast<fplayer::edit_text_character*>(list.get_character(i)))
            words += field->get_text_value().c_str();
    return words;
}

// Nothing waits on the server: no wait spinner is up.
inline bool NoServerWait()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return !waits || !waits->IsWaiting();
}

} // namespace testkit
