/*
 * Shared helpers for the guild screens: some answer who the current user is in the guild and what
 * their title allows, others place, fill and inspect clips. The guild queries all start from the
 * session's client, and without a session they fall back to null, false, zero rights or a default
 * id. The clip helpers likewise accept a null clip.
 */
#include "Game/menu/GuildScreens.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>

namespace guildui {

vkrn::vkrn_client* Client()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

GUILD* CurGuild()
{
    vkrn::vkrn_client* client = Client();
    return client ? client->GetCurUserGuild() : nullptr;
}

bool InGuild()
{
    // A guild record with id 0 counts as having no guild.
    const GUILD* guild = CurGuild();
    return guild && guild->id != 0;
}

_UserId CurUserId()
{
    vkrn::vkrn_client* client = Client();
    return client ? client->GetCurUser().m_userId : _UserId();
}

int TitleOf(const _UserId& id)
{
    vkrn::vkrn_client* client = Client();
    const vkrn::User* member = client ? client->GetCurGuildMember(id) : nullptr;
    return member ? int(member->GetTitle()) : kNoMemberTitle;
}

uint32_t TitleRights(const GUILD& g, int title)
{
    // A title outside the table, such as one read for a non-member, must not index it and carries
    // no rights.
    if (title < 0 || title >= GUILD::kTitleCount)
        return 0;
    return uint32_t(g.titles[title].rights);
}

uint32_t CurRights()
{
    const GUILD* guild = CurGuild();
    if (!guild || guild->id == 0)
        return 0;
    const _UserId me = CurUserId();
    vkrn::vkrn_client* client = Client();
    // Membership is checked first, so a user without a member record gets 0 before any title is
    // looked up.
    if (!client || !client->GetCurGuildMember(me))
        return 0;
    return TitleRights(*guild, TitleOf(me));
}

void PlainMsg(const char* text)
{
    sessionui::ShowBoxForm(10, text, nullptr);
}

// Both managers must exist before the wait starts, since the timeout callback is bound to the
// interrupt manager. The time limit is g_iOverTime, and running out calls LoginOverTime.
void StartGuildWait(int id)
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    InterruptMgr* interrupts = InterruptMgr::s_instance.get();
    if (!waits || !interrupts)
        return;
    waits->StartWait(id, uint64_t(g_iOverTime), "", nullptr, nullptr,
                     new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime, interrupts), nullptr, true);
}

void PlaceEditBox(CCustomControl* box, fplayer::character* text)
{
    if (!box || !text)
        return;
    // Clip positions are in twips, 20 to a pixel; they are scaled to the screen, shifted by the
    // screen offset and rounded by adding 0.5.
    const fplayer::matrix& world = text->get_world_matrix();
    const float s = scaling_Y_swf;
    const int left = int(world.m_[0][2] / 20.0f * s + res_2_screen_offset_X_swf + 0.5f);
    int top = int(world.m_[1][2] / 20.0f * s + res_2_screen_offset_Y_swf + 0.5f);
    const int width = int(text->get_width() / 20.0f * s + 0.5f);
    const int t = int(text->get_height() / 20.0f * s + 0.5f);
    // The box is up to twice the text's height, capped at 50 but not below the text, and the
    // growth is split above and below. A text 20 high gives a box of 40 moved up 10; 40 gives 50
    // moved up 5; 60 stays 60 and is not moved.
    int height = 2 * t < 50 ? 2 * t : 50;
    if (height > t)
        top -= (height - t) / 2;
    else
        height = t;
    box->Relocate(left, top, width, height, false);
}

fplayer::character* Under(const char* name, fplayer::character* parent)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

void Put(BaseMenu* menu, fplayer::character* clip, const char* text)
{
    if (menu && clip)
        menu->SetSWFText(clip, text ? text : "", eng::video::SColor(0));
}

bool Visible(const fplayer::character* clip)
{
    return clip && clip->m_visible;
}

int Frame(const fplayer::character* clip)
{
    return clip ? clip->get_current_frame() : 0;
}

int LastFrame(const fplayer::character* clip)
{
    // Frames count from 0, so a clip of five frames ends at 4.
    return clip ? clip->get_frame_count() - 1 : 0;
}

bool OnLastFrame(const fplayer::character* clip)
{
    // The null test is needed because Frame and LastFrame both answer 0 for a null clip and would
    // look equal.
    return clip && clip->get_current_frame() == LastFrame(clip);
}

std::string DropMarkupControls(std::string text)
{
    // These two bytes act as the angle brackets of the text fields' markup. Only they are removed,
    // so the letters of a tag remain as ordinary text.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\x12' || c == '\x13'; }),
               text.end());
    return text;
}

} // namespace guildui
