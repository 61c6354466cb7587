// The shadow pass of a body: the disc (or the focus and quest rings) on the ground under it,
// sized by its height above the ground, turned with it, lying on the slope and lifted over small
// steps at its rim, coloured by what the hero makes of it.
#include "Game/game/entities/Actors/SubstanceObject.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ShadowMesh.h"
#include "Game/game/entities/Actors/Unit.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kShadowRadToDeg = 57.29578f;
// Bodies of this kind cast their shadow from the middle of their model's box.
constexpr uint32_t kShadowBoxCentredKind = 0x380A;
// A rim point is lifted onto ground that rises at most this far above the disc's plane.
constexpr float kShadowRimStep = 0.3f;
// The disc's centre lies 0.5 above the ground, so a rim point at this limit is level with the
// ground under the centre.
constexpr float kShadowRimFloor = -0.5f;

// Hands out a reference to the shared material, so the caller must not keep it beyond the life of
// ObjectMgr's static pointer.
const boost::intrusive_ptr<eng::video::CMaterial>& ShadowMaterialOf(ShadowLook::Material material)
{
    switch (material) {
    case ShadowLook::SHADOW_RING:
        return ObjectMgr::s_focusRing;
    case ShadowLook::SHADOW_FISH:
        return ObjectMgr::s_shadowFishMtl;
    default:
        return ObjectMgr::s_shadowMtl;
    }
}

// Takes red, green and blue from the table and replaces its alpha. The bytes are copied in memory
// order, so the layout is R, G, B, A whatever the machine's byte order. An index outside 0 to 4 is
// clamped to the table.
uint32_t ShadowColour(int index, uint8_t alpha)
{
    uint8_t bytes[4];
    std::memcpy(bytes, k_faction_color[std::clamp(index, 0, 4)], sizeof(bytes));
    bytes[3] = alpha;
    uint32_t colour;
    std::memcpy(&colour, bytes, sizeof(colour));
    return colour;
}
} // namespace

// The extern declaration in the header gives this const table external linkage; without it the
// table would be private to this file.
const uint8_t k_faction_color[5][4] = {
    {0, 255, 0, 255}, {255, 255, 0, 255}, {255, 0, 0, 255}, {87, 87, 87, 255}, {58, 255, 255, 255}};

// The first matching case wins: the hero's target, then a highlighted body, then a quest relation,
// then the plain shadow. The call advances the pulse counters, so calling it more than once per
// drawn frame speeds the animation up.
ShadowLook SubstanceObject::ChooseShadowLook(float clearance, float boxDiagonal)
{
    ShadowLook look;
    const Unit* hero = ObjectMgr::s_instance ? ObjectMgr::s_instance->GetHeroUnit() : nullptr;
    const bool heroTarget = hero && hero->GetTargetGuid() != 0 && hero->GetTargetGuid() == m_guid;
    const float ring = m_footprintDiameter / 1.2f;
    if (heroTarget) {
        look.scale = ring;
        int& w = m_selectPulse;
        // Two animations share one counter. OnSelect starts it at 1800 and it counts down while
        // the ring grows from about 0.7 to full size; from 0 it counts up while the ring shrinks
        // from about double. At the default step of 33 both come to rest between 600 and 1200,
        // where the ring keeps its plain size.
        if (w <= 600) {
            w += m_pulseStep;
            look.scale *= 1.0f + float(600 - w) / 600.0f;
        } else if (w >= 1200 && w <= 1800) {
            w -= m_pulseStep;
            look.scale *= 1.0f + 0.3f * float(w - 1200) / -600.0f;
        }
        const Unit* self = dynamic_cast<const Unit*>(this);
        look.colour = self ? std::clamp(hero->GetRelationShip(self), 0, 2) : 3;
        look.material = ShadowLook::SHADOW_RING;
        return look;
    }
    if (m_highlighted) {
        look.scale = 1.5f;
        look.colour = 1;
        look.material = ShadowLook::SHADOW_RING;
        return look;
    }
    if (IsHeroQuestRelation()) {
        const int q = m_questPulse += m_pulseStep;
        // The ring breathes: its factor falls from 1.3 at 0 to 1.15 at 600 and climbs back to 1.3
        // at 1200, so the restart at 0 shows no jump.
        if (q <= 600) {
            look.scale = ring * (1.0f + 0.29999995f * float(1200 - q) / 1200.0f);
        } else if (q > 1200) {
            m_questPulse = 0;
            look.scale = ring * 1.3f;
        } else {
            look.scale = ring * (1.15f + 0.29999995f * float(q - 600) / 1200.0f);
        }
        look.colour = 4;
        look.material = ShadowLook::SHADOW_RING;
        return look;
    }
    // Clearing both counters makes the next selection or quest ring start its animation from the
    // beginning.
    m_selectPulse = m_questPulse = 0;
    // The shadow shrinks with height: clearance 10 gives 0.6 of the box diagonal, clearance 20
    // gives 0.2.
    look.scale = (1.0f - 0.8f * clearance / 20.0f) * boxDiagonal;
    look.colour = 3;
    look.material = IsKind(KIND_PLAYER) ? ShadowLook::SHADOW_FISH : ShadowLook::SHADOW_PLAIN;
    return look;
}

// A body without a model or root node counts as not culled. CulledCallback runs only when the
// result differs from the last pass, and by then m_culled already holds the new value.
bool SubstanceObject::UpdateCulled()
{
    eng::scene::CSceneManager* scene = modelsupport::EngSceneMgr();
    const bool culled = m_pModel && m_pModel->GetRootNode() && scene && scene->isCulled(m_pModel->GetRootNode());
    m_culled = culled;
    if (culled != m_wasCulled)
        CulledCallback(culled);
    m_wasCulled = culled;
    return culled;
}

eng::core::vector3d<float> SubstanceObject::ShadowCentre() const
{
    if (GetKind() == kShadowBoxCentredKind && m_pModel)
        return m_pModel->GetBoundingBox().getCenter();
    return GetPosition();
}

eng::core::CMatrix4<float> SubstanceObject::ShadowTransform(float scale, const eng::core::vector3d<float>& at) const
{
    const eng::core::vector3d<float>& d = m_physics.direction;
    float yaw = std::atan2(d.X, d.Z) * kShadowRadToDeg;
    if (yaw < 0)
        yaw += 360.0f;
    eng::core::CMatrix4<float> scaling;
    scaling.setScale(eng::core::vector3d<float>(scale, 1.0f, scale));
    eng::core::CMatrix4<float> placing;
    placing.setRotationDegrees(eng::core::vector3d<float>(0, yaw, 0));
    placing.setTranslation(at);
    // The scale acts first, then the turn and the shift. Its y factor is 1, so the rim heights set
    // by LayShadowRim stay in world units.
    return placing * scaling;
}

void SubstanceObject::RenderShadow()
{
    // UpdateCulled stands first so that culling changes are reported even when there is no hero or
    // this body casts no shadow.
    if (UpdateCulled() || !ObjectMgr::FindHero() || !CastsShadow())
        return;
    CGamePhysics* physics = CGamePhysics::s_instance.get();
    eng::video::IVideoDriver* driver = modelsupport::Driver();
    if (!physics || !driver)
        return;
    const eng::core::vector3d<float> centre = ShadowCentre();
    PhyVec normal(0, 1, 0);
    WATER_INFO water;
    const float ground = physics->GetHeight(centre.X, centre.Z, centre.Y + 0.5f, m_physicsFlags, &normal, this, &water,
                                            nullptr);
    // Written as a negation so that a NaN height also ends the pass; a body below the ground found
    // draws nothing.
    if (!(centre.Y >= ground) || water.state > 3)
        return;
    // The disc is made by the first shadow drawn (see ObjectMgr's constructor).
    if (!ObjectMgr::s_shadowMesh)
        ObjectMgr::GenerateShadowMesh();
    ShadowMesh* mesh = ObjectMgr::s_shadowMesh.get();
    if (!mesh)
        return;
    // Ground steeper than about 78 degrees, or a NaN normal, is treated as flat. LayShadowRim
    // divides by normal.Y, so it must not come near zero.
    if (!(normal.Y >= 0.2f))
        normal = PhyVec(0, 1, 0);
    // A body standing on the ground gets 10, the same as one up to 10.5 above it, so the shadow
    // starts to shrink only beyond that height.
    const float clearance = std::clamp(centre.Y - (ground + 0.5f), 10.0f, 20.0f);
    float diagonal = 0;
    if (m_pModel) {
        const eng::core::aabbox3d<float> box = m_pModel->GetBoundingBox();
        diagonal = box.MaxEdge.getDistanceFrom(box.MinEdge);
    }
    const ShadowLook look = ChooseShadowLook(clearance, diagonal);
    const eng::core::CMatrix4<float> world = ShadowTransform(look.scale, {centre.X, ground + 0.5f, centre.Z});
    LayShadowRim(*mesh, *physics, world, normal, centre.Y, ground);
    const float alpha = m_pModel ? std::clamp(m_pModel->m_alphaFactor, 0.0f, 1.0f) : 1.0f;
    const uint32_t colour = ShadowColour(look.colour, uint8_t(alpha * 255.0f));
    // The mesh is shared by all bodies, so the colours, like the rim heights, have to be written
    // anew before each draw.
    for (int i = 0; i < ShadowMesh::kVertices; ++i)
        mesh->Vertex(i).colour = colour;
    mesh->Draw(*driver, world, ShadowMaterialOf(look.material));
}

void SubstanceObject::LayShadowRim(ShadowMesh& mesh, CGamePhysics& physics, const eng::core::CMatrix4<float>& world,
                                   const PhyVec& normal, float bodyY, float ground)
{
    // Starts at 1 because vertex 0 is not part of the rim and keeps its height.
    for (int i = 1; i < ShadowMesh::kVertices; ++i) {
        // Positions come from the rest shape, not from the shared vertices that the previous
        // body's shadow has changed.
        const ShadowVertex& rest = mesh.Rest().vertices[i];
        // The rim point on the ground plane through the centre, relative to the disc.
        eng::core::vector3d<float> offset(rest.x, 0, rest.z);
        world.rotateVect(offset);
        // The height that keeps the offset perpendicular to the normal: with normal (-0.6, 0.8, 0)
        // and offset (1, 0, 0) the rim rises by 0.75.
        float y = -(offset.X * normal.X + offset.Z * normal.Z) / normal.Y;
        const float step = physics.GetHeight(world.getTranslation().X + offset.X, world.getTranslation().Z + offset.Z,
                                             bodyY + 0.5f, m_physicsFlags, nullptr, this, nullptr, nullptr) -
                           ground;
        // With the plane at 0, ground 0.2 higher lifts the rim to 0.2, while ground 0.5 higher is
        // left alone, so the disc does not climb walls. Ground below the plane never pulls the rim
        // down.
        if (y < step && y > step - kShadowRimStep)
            y = step;
        mesh.Vertex(i).y = std::max(y, kShadowRimFloor);
    }
}
