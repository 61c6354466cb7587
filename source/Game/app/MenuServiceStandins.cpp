#include "Game/app/MenuServiceStandins.h"

#include "Game/app/SessionStandins.h"
#include "Game/Network/CGameSession.h"
#include "base/network/NetPacket.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>

namespace {
bool s_uiSoundOn = false;
std::vector<int> s_played;
} // namespace

void SfxUI::EnableUISound(bool on)
{
    s_uiSoundOn = on;
}

bool SfxUI::IsUISoundEnabled()
{
    return s_uiSoundOn;
}

void SfxUI::Play2DSfx(UI_SOUND_INDEX index, fplayer::character*, unsigned long long)
{
    if (!s_uiSoundOn)
        return;
    LOG_I("ui sound %d", (int)index);
    s_played.push_back(index);
}

std::vector<int> SfxUI::TakePlayed()
{
    std::vector<int> played;
    played.swap(s_played);
    return played;
}

void InitStoreMemberOnIPhone()
{
    LOG_I("store set up");
}

void ReleaseStoreMemberOnIPhone()
{
    LOG_I("store released");
}

void GamepadMgr::RemoveCtlFromCtls(Ctl ctl)
{
    m_ctls.erase(std::remove(m_ctls.begin(), m_ctls.end(), ctl), m_ctls.end());
    if (m_focus == ctl)
        m_focus.reset();
}

void GamepadMgr::RemoveOpenDlg(DlgBase* dlg)
{
    m_openDlgs.erase(std::remove(m_openDlgs.begin(), m_openDlgs.end(), dlg), m_openDlgs.end());
}

bool GamepadMgr::IsCtlInScroll(fplayer::character* ctl, fplayer::character* scroll, DlgBase* dlg)
{
    if (!ctl || !scroll || !dlg)
        return false;
    fplayer::character* target = scroll->get_parent();
    fplayer::character* top = dlg->GetDlgCharacter();
    for (fplayer::character* c = ctl->get_parent(); c && c != top; c = c->get_parent())
        if (c == target)
            return true;
    return false;
}

fplayer::character* TuitionMgr::s_lastClicked = nullptr;
RoradeVO::Cursor TuitionMgr::s_lastCursor;

void TuitionMgr::ClearResponseCh(DlgBase* dlg)
{
    if (!dlg)
        return;
    m_responseChs.erase(std::remove_if(m_responseChs.begin(), m_responseChs.end(),
                                       [dlg](fplayer::character* ch) { return dlg->IsChildOf(ch); }),
                        m_responseChs.end());
}

bool TuitionMgr::IsResponse(const fplayer::character* ch) const
{
    return std::find(m_responseChs.begin(), m_responseChs.end(), ch) != m_responseChs.end();
}

Aquarium::~Aquarium()
{
    ClearFish();
}

void Aquarium::ClearFish()
{
    for (Player* fish : m_fish)
        delete fish;
    m_fish.clear();
}

bool Aquarium::InitAquariumFromCreatePacket(INetPacket& p)
{
    ClearFish();
    uint32_t count = 0;
    p >> count;
    // Each fish takes at least its object id.
    if (count > p.Remaining() / 8)
        count = p.Remaining() / 8;
    for (uint32_t i = 0; i < count; ++i)
        if (!CreateFishFromPacket(p, nullptr))
            return false;
    return true;
}

bool Aquarium::CreateFishFromPacket(INetPacket& p, void*)
{
    uint64_t guid = 0;
    if (p.Remaining() < 8)
        return false;
    p >> guid;
    auto* fish = new Player(0x480A);
    fish->m_guid = guid;
    fish->LoadFromCharacterListPacket(p);
    m_fish.push_back(fish);
    return true;
}

unsigned long long Aquarium::GetFirstFish() const
{
    return m_fish.empty() ? 0 : m_fish.front()->m_guid;
}

void Aquarium::RemoveFish(unsigned long long guid)
{
    for (auto it = m_fish.begin(); it != m_fish.end(); ++it) {
        if ((*it)->m_guid == guid) {
            delete *it;
            m_fish.erase(it);
            break;
        }
    }
    if (m_selected == guid)
        m_selected = 0;
}

void Aquarium::AutoSelectFish()
{
    if (!m_selected)
        m_selected = GetFirstFish();
    // The selected fish is the character the session plays.
    if (CGameSession* session = CGameSession::s_instance.get(); session && m_selected)
        session->m_characterGuid = m_selected;
}

