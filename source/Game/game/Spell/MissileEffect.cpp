/*
 * Flies a spell's effect from its start point to a target unit, frame by frame. Init reads the
 * spell row, creates the hidden effect and, for flight modes 1 and 2, sets up the circling; Launch
 * then shows the effect and lets Update move it. Update looks the target up afresh each time, so
 * the missile follows a moving unit, and sets the arrived flag at the end. While circling, a point
 * on the spiral replaces the target as the destination, so both flights share the same movement
 * code.
 */
#include "Game/game/Spell/MissileEffect.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/SpellRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Spell/SpellEffect.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Unit.h"
#include "base/thread/System.h"
#include "eng/core/quaternion.h"

#include <cmath>

namespace {

using MissileVec3 = eng::core::vector3d<float>;

// A random share in hundredths, (half - r mod span) / 100, taken as a signed number.
float MissileRandomShare(int half, int span)
{
    // The unsigned remainder stays within 0 to span - 1 even for a negative random number; half 20
    // and span 40 give -0.19 to 0.20.
    const int r = static_cast<int>(static_cast<unsigned>(System::Rand()) % static_cast<unsigned>(span));
    return static_cast<float>(half - r) / 100.0f;
}

} // namespace

// Row 0 is a filler, as only modes 1 and 2 pass KnownFlightMode. With no random share, row 1
// brakes from 16 to 0 in half a second, turning 400 degrees meanwhile.
const float MissileEffect::DSA[3][5] = {
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {4.0f, 800.0f, 3.0f, 16.0f, -32.0f},
    {4.0f, 240.0f, 3.0f, 5.0f, -3.0f},
};

MissileVec3 MissileAimPoint(const eng::core::aabbox3d<float>& box)
{
    MissileVec3 centre = box.getCenter();
    const MissileVec3 extent = box.getExtent();
    const float height = std::fabs(extent.Y);
    // A box 8 high and 2 wide and deep, standing at height 0, has its centre at 4 and is aimed at
    // 6.
    if (height > std::fabs(extent.X) && height > std::fabs(extent.Z))
        centre.Y += height / 4.0f;
    return centre;
}

MissileEffect::MissileEffect(unsigned long long casterGuid, unsigned long long targetGuid, int effectId, float speed,
                             eng::core::vector3d<float> position, unsigned int visualId, int id)
    : SubstanceObject(KIND_MISSILE), m_casterGuid(casterGuid), m_targetGuid(targetGuid),
      m_effectId(static_cast<uint32_t>(effectId)), m_visualId(visualId), m_missileId(id)
{
    SetSpeed(speed);
    SetPosition(position);
}

MissileEffect::~MissileEffect()
{
    // The manager may already be gone, and -1 means that no effect was created.
    if (EffectManager* effects = EffectManager::s_instance.get(); effects && m_effect != -1)
        effects->DestoryEffectInstance(m_effect);
}

void MissileEffect::SetPosition(const eng::core::vector3d<float>& position)
{
    SubstanceObject::SetPosition(position);
}

void MissileEffect::Init()
{
    SpellVisualEffect row;
    EffectManager* effects = EffectManager::s_instance.get();
    if (!FindSpellRow(m_effectId, row) || !effects)
        return;
    m_flightMode = static_cast<int>(row.flightMode());
    // Must precede the scaling and placing below, since it swaps the two units and moves the start
    // point.
    if (KnownFlightMode())
        InitDrainSoulMissileArgument();
    m_effect = effects->CreateEffectInstance(row.file().c_str());
    if (m_effect == -1)
        return;
    effects->SetVisible(m_effect, false);
    float scale = SpellEffectScale(row);
    // After the swap of a circling flight this is the body the missile leaves from, not the
    // spell's caster.
    if (SubstanceObject* caster = SpellOwnerBody(m_casterGuid); caster && caster->GetModel()) {
        const eng::core::aabbox3d<float> box = caster->GetModel()->GetBoundingBox();
        scale *= CalcScaleFromHight(box.MaxEdge.Y - box.MinEdge.Y);
    }
    if (std::fabs(scale - 1.0f) >= 0.000001f)
        effects->SetScale(m_effect, MissileVec3(scale, scale, scale));
    effects->SetPosition(m_effect, GetPosition());
}

void MissileEffect::InitDrainSoulMissileArgument()
{
    const float* dsa = DSA[m_flightMode];
    // With the units exchanged, Update needs no special case: its target is now the spell's
    // caster.
    std::swap(m_casterGuid, m_targetGuid);
    if (Unit* source = ObjectServer::FindUnit(m_casterGuid))
        m_spiralCentre = MissileAimPoint(source->GetBoundingBox());
    // The missile starts on the body itself; only the circle's centre is lifted afterwards.
    SetPosition(m_spiralCentre);
    m_spiralCentre.Y += dsa[0];
    // Saved before the circling speed overwrites it, for the straight flight that follows.
    m_baseSpeed = GetSpeed();
    SetSpeed(dsa[3] * (1.0f + MissileRandomShare(20, 40)));
    m_spiralPhase = true;
    m_spiralAngle = static_cast<float>(static_cast<unsigned>(System::Rand()) % 360u);
    m_spiralRadius = dsa[2] + MissileRandomShare(50, 100);
}

void MissileEffect::Launch()
{
    // Leaving -1 is what allows Update to move the missile.
    m_flightCounter = 0;
    if (EffectManager* effects = EffectManager::s_instance.get(); effects && m_effect != -1)
        effects->SetVisible(m_effect, true);
}

void MissileEffect::Update(int ms)
{
    Unit* target = ObjectServer::FindUnit(m_targetGuid);
    // A vanished target ends the flight, even before the launch.
    if (!target) {
        m_arrived = true;
        return;
    }
    MissileVec3 destination = MissileAimPoint(target->GetBoundingBox());
    // An aim point at the world origin also counts as arrival.
    if (std::fabs(destination.getLengthSQ()) <= 0.000001f) {
        m_arrived = true;
        return;
    }
    EffectManager* effects = EffectManager::s_instance.get();
    if (m_flightCounter < 0 || m_effect == -1 || m_arrived || !effects)
        return;
    const int step = m_flightCounter++;
    const MissileVec3 from = GetPosition();
    MissileVec3 direction;
    // The first update after the launch only places the effect at its start point; movement begins
    // with the second.
    if (step != 0) {
        if (KnownFlightMode())
            UpdateDrainSoulMissile(destination, ms);
        direction = destination - from;
        if (direction.getLengthSQ() > 0)
            direction.normalize();
        // Speed is in units a second: 20 over 50 ms moves the missile 1 unit.
        const MissileVec3 next = from + direction * (static_cast<float>(ms) * GetSpeed() / 1000.0f);
        // The product turns negative once the step passes the destination: from 0 towards 10, a
        // step to 12 gives -10 * 2 = -20, so the missile snaps to 10.
        if ((from - destination).dotProduct(next - destination) < 0) {
            SetPosition(destination);
            m_arrived = true;
        } else {
            SetPosition(next);
        }
    }
    effects->SetPosition(m_effect, GetPosition());
    eng::core::quaternion turn;
    turn.rotationFromTo(direction, MissileVec3(0, 0, -1));
    effects->SetRotate(m_effect, turn);
}

void MissileEffect::UpdateDrainSoulMissile(eng::core::vector3d<float>& destination, int ms)
{
    if (!m_spiralPhase)
        return;
    const float* dsa = DSA[m_flightMode];
    const float speed = GetSpeed() + dsa[4] * static_cast<float>(ms) / 1000.0f;
    // Once braking would take the speed below zero the circling ends for good, and the untouched
    // destination sends the missile to its target in this same update.
    if (speed < 0) {
        m_spiralPhase = false;
        SetSpeed(m_baseSpeed);
        return;
    }
    SetSpeed(speed);
    m_spiralAngle += dsa[1] * static_cast<float>(ms) / 1000.0f;
    const float radians = m_spiralAngle * 0.017453292f;
    // The circle lies level around the lifted centre; the missile chases this moving point at its
    // current speed and is not placed on it.
    destination = m_spiralCentre + MissileVec3(m_spiralRadius * std::sin(radians), 0, m_spiralRadius * std::cos(radians));
}
