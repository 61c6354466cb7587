#include "Game/game/entities/Actors/EtherealObject.h"

#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/SpellVisuals.h"
#include "base/network/NetPacket.h"

EtherealObject::~EtherealObject()
{
    RemoveVisual();
}

void EtherealObject::LoadFromCreatePacket(INetPacket& packet)
{
    SubstanceObject::LoadFromCreatePacket(packet);
    uint32_t ignored[2] = {};
    packet >> m_timeLeft >> ignored[0] >> ignored[1] >> m_spellId;
}

void EtherealObject::Update(int dt)
{
    m_timeLeft -= dt;
    if (m_effectHandle == 0 && m_timeLeft >= 1) {
        ObjectMgr* mgr = ObjectMgr::s_instance.get();
        if (SpellVisuals* visuals = SpellVisuals::Current())
            m_effectHandle =
                visuals->AddSpellEffect(mgr ? mgr->GetHeroGuid() : 0, m_spellId, kVisualAtPoint, GetPosition());
    }
    if (m_timeLeft < 0)
        RemoveVisual();
}

void EtherealObject::RemoveVisual()
{
    if (m_effectHandle == 0)
        return;
    // The visual was started as a spell effect: it ends as one, by its handle.
    if (SpellVisuals* visuals = SpellVisuals::Current())
        visuals->RemoveSpellEffect(m_effectHandle);
    m_effectHandle = 0;
}
