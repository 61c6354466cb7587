/*
 * Counts down the time the server gave and keeps one spell visual alive meanwhile, known by a
 * handle where 0 means none. Expiry and destruction share one removal, so the visual is ended in
 * either case.
 */
#include "Game/game/entities/Actors/EtherealObject.h"

#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "base/network/NetPacket.h"

EtherealObject::~EtherealObject()
{
    RemoveVisual();
}

void EtherealObject::LoadFromCreatePacket(INetPacket& packet)
{
    SubstanceObject::LoadFromCreatePacket(packet);
    uint32_t ignored[2] = {};
    // Read in packet order; the two values between the time and the spell are read just to get
    // past them.
    packet >> m_timeLeft >> ignored[0] >> ignored[1] >> m_spellId;
}

void EtherealObject::Update(int dt)
{
    m_timeLeft -= dt;
    // While the handle stays 0, the start is tried again on each update. At exactly 0 ms left
    // nothing starts, and a running visual stays until the time is negative.
    if (m_effectHandle == 0 && m_timeLeft >= 1) {
        ObjectMgr* mgr = ObjectMgr::s_instance.get();
        if (SpellEffectMgr* visuals = SpellEffectMgr::s_instance.get())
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
    // A visual at a point is kept with the auras and impacts: it ends as they do, by its handle.
    if (SpellEffectMgr* visuals = SpellEffectMgr::s_instance.get())
        visuals->RemoveAurasEffect(m_effectHandle);
    m_effectHandle = 0;
}
