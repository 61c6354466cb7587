/*
 * Ends a dialog's interaction with a world object once the hero is too far from it or the object
 * is gone. The high half of m_interactiveGuid tells the kind, and each kind has its own measure of
 * reach.
 */
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/Actors/SceneObjects.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/menu/DlgBase.h"

#include <cmath>
#include <cstdlib>

namespace {

float Distance(const SubstanceObject& a, const SubstanceObject& b)
{
    const eng::core::vector3d<float> p = a.GetPosition(), q = b.GetPosition();
    return std::sqrt((p.X - q.X) * (p.X - q.X) + (p.Y - q.Y) * (p.Y - q.Y) + (p.Z - q.Z) * (p.Z - q.Z));
}

bool HasBits(uint32_t value, uint32_t bits)
{
    return (value & bits) == bits;
}

} // namespace

// A dialog that belongs to a world object closes when the hero moves out of that object's reach.
void DlgBase::UpdateInteractive()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!m_interactiveGuid || !objects)
        return;
    const SubstanceObject* hero = objects->GetHero();
    const uint32_t type = (uint32_t)(m_interactiveGuid >> 32);
    // 0x080A contains the bits of 0x000A, so the narrower kind has to be tested first.
    if (HasBits(type, 0x080A)) {
        const SubstanceObject* object = objects->GetSceneObject(m_interactiveGuid);
        if (!object) {
            OverInteractive();
            return;
        }
        // The range is in hundredths of a world unit: a distance of 2.5 becomes 250 and closes the
        // dialog when m_interactRange is 249.
        if (hero && (unsigned)std::abs((int)(100.0f * Distance(*hero, *object))) > object->m_interactRange)
            OverInteractive();
        return;
    }
    if (!HasBits(type, 0x000A))
        return;
    const auto* object = dynamic_cast<const SubstanceObject*>(objects->GetObject(m_interactiveGuid));
    if (!object) {
        m_interactiveGuid = 0;
        return;
    }
    if (!hero)
        return;
    float reach = 0.66f * hero->GetMeleeAttackRange();
    const uint32_t bits = object->GetKind();
    if (HasBits(bits, 0x180A))
        reach += object->GetFloatValue(53) * object->GetFloatValue(54) + 10.0f;
    else if (HasBits(bits, 0x480A))
        reach += 1.0f;
    // The distance loses its fraction before the test: at a reach of 3.2, a distance of 3.9 counts
    // as 3 and stays open.
    if ((float)std::abs((int)Distance(*hero, *object)) > reach)
        OverInteractive();
}
