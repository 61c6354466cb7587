/*
 * Keeps a body's place, facing and motion, and carries them over to its model, its 3D name text
 * and the collision shape it puts into a terrain tile. Setters and the create packet write into
 * the DPhysicsInfo record, where preUpdate turns the facing and proposes a next position and
 * postUpdate commits it, so the two must run in that order with the same dt in milliseconds.
 * Changes raise the record's dirty flag, which UpdateModel consumes when it rotates the model. The
 * collision shape stays tied to the tile it was registered in until UnRegisterPhyiscs or a drop
 * notice ends that tie.
 */
#include "Game/game/entities/Actors/SubstanceObject.h"

#include "Game/game/Game.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainTiled.h"

#include "Game/engine/FontMgr.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Unit.h"
#include "base/network/NetPacket.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kSubstancePi = 3.14159265358979f;
constexpr float kSubstanceRadToDeg = 57.29578f;

// Both bounds are exclusive, and NaN fails both comparisons, so a NaN length does not count as
// near zero; callers that must reject NaN test for it separately.
bool SubstanceNearZero(float v) { return v > -0.000001f && v < 0.000001f; }

bool SubstanceFinite(const eng::core::vector3d<float>& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// A zero vector comes back unchanged instead of being divided by its length, so the result is not
// guaranteed to have length 1.
eng::core::vector3d<float> SubstanceUnit(const eng::core::vector3d<float>& v)
{
    const float length = v.getLength();
    return length > 0 ? v * (1.0f / length) : v;
}
} // namespace

SubstanceObject::SubstanceObject(int kind) : Object(kind) {}

SubstanceObject::~SubstanceObject()
{
    // The tile would otherwise keep a shape whose owner is gone.
    UnRegisterPhyiscs();
    // This is a virtual call inside a destructor, so it runs this class's version even when a
    // subclass overrides it.
    UnLoadModelsAndAnimations();
}

float SubstanceObject::GetDistanceFrom(const SubstanceObject* other) const
{
    return other ? GetPosition().getDistanceFrom(other->GetPosition()) : 0.0f;
}

// The angle is measured from the facing to one side, so 60 accepts up to 60 degrees left and
// right, a cone 120 degrees wide. A null object is never faced.
bool SubstanceObject::IsFacing(const SubstanceObject* other, float degrees) const
{
    if (!other)
        return false;
    const eng::core::vector3d<float> way = SubstanceUnit(other->GetPosition() - GetPosition());
    const float cosine = way.dotProduct(m_physics.direction);
    // For a half circle the sign of the cosine decides and acos is not needed. An object at the
    // very same position gives cosine 0 and does not count as faced here.
    if (std::fabs(degrees - 90.0f) < 0.000001f)
        return cosine > 0;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN; the clamp prevents that.
    return std::fabs(std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kSubstanceRadToDeg) < degrees;
}

void SubstanceObject::SetPosition(const eng::core::vector3d<float>& position)
{
    if (position != m_physics.position)
        m_physics.dirty = true;
    // nextPosition moves along too, because postUpdate copies it into position; otherwise a step
    // already computed by preUpdate would undo this placement.
    m_physics.position = position;
    m_physics.nextPosition = position;
}

// Sets just the target. The current direction follows in DPhysicsInfo::preUpdate once turnDelay
// has run out, so GetDirection still gives the old facing right after this call.
void SubstanceObject::SetDirection(const eng::core::vector3d<float>& v, int delay)
{
    if (std::isnan(v.X) || SubstanceNearZero(v.getLength()))
        return;
    if (v != m_physics.direction)
        m_physics.dirty = true;
    m_physics.targetDirection = SubstanceUnit(v);
    m_physics.turnDelay = delay;
}

void SubstanceObject::SetDirectionAtOnce(const eng::core::vector3d<float>& v)
{
    if (!SubstanceFinite(v) || SubstanceNearZero(v.getLength()))
        return;
    if (v != m_physics.direction)
        m_physics.dirty = true;
    m_physics.direction = v;
    m_physics.targetDirection = SubstanceUnit(v);
    // A delay left over from an earlier SetDirection belongs to a turn that is now obsolete.
    m_physics.turnDelay = 0;
    m_physics.UpdateAngles();
}

// Turns the facing about the vertical axis by a radians and keeps its height component. The signs
// match YawOf: direction (0, 0, 1) has yaw pi, and a = pi/2 turns it to (-1, 0, 0), whose yaw is
// 3pi/2.
void SubstanceObject::RotateY(float a)
{
    if (std::fabs(a) < 0.000001f)
        return;
    const eng::core::vector3d<float>& d = m_physics.direction;
    const float c = std::cos(a), s = std::sin(a);
    const eng::core::vector3d<float> turned(d.X * c - d.Z * s, d.Y, d.Z * c + d.X * s);
    if (!SubstanceNearZero(turned.getLength())) {
        const eng::core::vector3d<float> unit = SubstanceUnit(turned);
        if (unit != m_physics.direction)
            m_physics.dirty = true;
        // The target is set together with the direction, so preUpdate finds no difference and does
        // not turn the body back.
        m_physics.direction = m_physics.targetDirection = unit;
    }
    // The angle is added without wrapping, so repeated turns can take yaw outside the 0 to 2pi
    // that YawOf returns.
    m_physics.yaw += a;
}

// Turns by the difference to the stored yaw, so the result is right only while that yaw agrees
// with the direction; UpdateRotationY restores the agreement.
void SubstanceObject::SetRotateY(float a)
{
    const float difference = a - m_physics.yaw;
    if (!SubstanceNearZero(difference))
        RotateY(difference);
}

void SubstanceObject::SetRotatePitch(float p)
{
    const float yaw = m_physics.yaw;
    // The inverse of YawOf and PitchOf: yaw pi with pitch 0 gives (0, 0, 1). The yaw itself stays
    // as it was, even when the pitch points straight up and the direction no longer shows it.
    const eng::core::vector3d<float> unit =
        SubstanceUnit({std::cos(p) * std::sin(yaw), std::sin(p), -std::cos(p) * std::cos(yaw)});
    if (unit != m_physics.direction)
        m_physics.dirty = true;
    m_physics.direction = m_physics.targetDirection = unit;
    m_physics.pitch = p;
}

// The reads must keep the packet's order: base fields, flags, create value, three position floats,
// three direction floats, disable reason. All of them happen before the early returns below, so a
// rejected direction leaves the stream at the same place for a subclass that reads on.
void SubstanceObject::LoadFromCreatePacket(INetPacket& packet)
{
    Object::LoadFromCreatePacket(packet);
    packet >> m_physicsFlags;
    packet >> m_createValue;
    float v[6] = {};
    for (float& f : v)
        packet >> f;
    // Stored directly, without the RefreshViewState call that DisableMe makes.
    packet >> m_disableReason;
    SetPosition({v[0], v[1], v[2]});
    const eng::core::vector3d<float> direction(v[3], v[4], v[5]);
    // A direction with NaN in it passes the length test; it must not become the facing.
    if (!SubstanceFinite(direction))
        return;
    const bool zero = SubstanceNearZero(direction.getLength());
    if (!zero) {
        const eng::core::vector3d<float> unit = SubstanceUnit(direction);
        if (unit != m_physics.direction)
            m_physics.dirty = true;
        m_physics.targetDirection = unit;
        m_physics.turnDelay = 0;
    }
    // A zero direction carries no facing, so the body keeps the one it had, while the position
    // from the packet has already been applied.
    if (zero)
        return;
    m_physics.direction = direction;
    m_physics.UpdateAngles();
}

void SubstanceObject::Disappear()
{
    m_bDisappear = true;
    FontMgr* fonts = FontMgr::s_instance.get();
    for (intptr_t& text : m_nameText) {
        if (text && fonts)
            fonts->drawText3dEnd(text);
        // The handle is cleared even without a font manager; RenderName takes a nonzero handle as
        // a live text to move.
        text = 0;
    }
    if (m_pModel && m_pModel->FadeState() == 0)
        m_pModel->StartFadeOut(true);
    EndHeadIconHandle();
    // The collision ends at once, although the model is still held and may be fading out.
    UnRegisterPhyiscs();
}

TerrainTiled* SubstanceObject::GetTerrain() const
{
    SceneMgr* sceneMgr = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    return sceneMgr ? sceneMgr->GetTerrainTiled() : nullptr;
}

// Returns null without a terrain, for a position that has no tile index, or when the terrain
// yields no tile there; RegisterPhyiscs treats these alike.
STerrainTile* SubstanceObject::TileUnder() const
{
    TerrainTiled* terrain = GetTerrain();
    int column = 0, row = 0;
    const eng::core::vector3d<float> at = GetPosition();
    if (!terrain || !TerrainTileIndexAt(at.X, at.Z, terrain->m_cellSize, terrain::kChunkLog + terrain::kCellLog,
                                        column, row))
        return nullptr;
    return terrain->GetTerrainTile(column, row);
}

bool SubstanceObject::RegisterPhyiscs()
{
    // Removing the earlier shape first keeps a repeated call from leaving two shapes behind. It
    // also means that a false return leaves the body with no shape, even if it had one before.
    UnRegisterPhyiscs();
    if (!m_pModel)
        return false;
    STerrainTile* tile = TileUnder();
    if (!tile)
        return false;
    const std::string name = m_pModel->GetDirectory() + m_pModel->GetBaseName();
    CPhysicsGeom* shape = nullptr;
    if (!CGamePhysics::LoadModelPhysics(name.c_str(), shape, false) || !shape) {
        CPhysics::DeleteGeom(shape);
        return false;
    }
    PhyMatrix place = GetRotation().getMatrix();
    place.setTranslation(GetPosition());
    shape->SetSerilParentTransform(place, nullptr);
    SetPhysicsGeom(shape);
    CPhysics().RegisterGeom(shape, &tile->m_geoms);
    tile->m_box.addInternalBox(shape->m_chainBox);
    // Remembered because the body may stand over another tile by the time the shape has to come
    // out.
    m_pTile = tile;
    m_physicsRegistered = true;
    return true;
}

// Does nothing when no shape is registered, so the destructor may call it again after Disappear.
// The object manager hears of a change only when a shape was really removed.
void SubstanceObject::UnRegisterPhyiscs()
{
    if (!m_physicsRegistered || !m_pPhysicsGeom)
        return;
    // The tile it went into, not the one under the body now: the body may have moved since.
    CPhysicsGeom* shape = m_pPhysicsGeom;
    // The body lets go of the shape before it is deleted, so it does not hold a dangling pointer
    // during the calls below.
    SetPhysicsGeom(nullptr);
    if (m_pTile)
        CPhysics().UnRegisterGeom(shape, &m_pTile->m_geoms, true);
    else
        CPhysics::DeleteGeom(shape);
    m_pTile = nullptr;
    m_physicsRegistered = false;
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->RaiseCollisionChanged();
}

// Handles a shape that is being dropped from elsewhere: it is forgotten here, not deleted. With
// the pointer and the flag cleared, a later UnRegisterPhyiscs returns at its guard instead of
// deleting the shape a second time.
void SubstanceObject::OnPhysicsGeomDropped(CPhysicsGeom* geom)
{
    if (!geom || geom != m_pPhysicsGeom)
        return;
    m_pPhysicsGeom = nullptr;
    m_pTile = nullptr;
    m_physicsRegistered = false;
}

void SubstanceObject::RenderName()
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (m_name.empty() || !m_pModel || !fonts)
        return;
    const eng::core::vector3d<float> at = GetPosition() + m_pModel->GetChildSceneNodeOffset("Dummy_Name");
    // Once the text exists it is only moved, so a new m_name does not show until the handle has
    // been cleared and the text is begun again.
    if (m_nameText[0]) {
        fonts->updateText3dPositon(m_nameText[0], at);
        return;
    }
    const eng::video::SColor colour(0xFFFED8A2u);
    m_nameText[0] = fonts->drawText3dBegin(m_name.c_str(), at, colour, colour, 0, FontMgr::FONT(0), 16);
}

// ---- the model ----

eng::core::quaternion SubstanceObject::ModelRotationFor(const eng::core::vector3d<float>& d)
{
    // This yaw is measured from +Z, unlike DPhysicsInfo::YawOf, which gives pi for +Z; the two
    // must not be mixed.
    float yaw = std::atan2(d.X, d.Z) * kSubstanceRadToDeg;
    if (yaw < 0)
        yaw += 360.0f;
    // The angle from straight up less 90 degrees: a level facing gives 0, straight down gives 90,
    // and straight up gives -90, which becomes 270.
    float pitch = std::atan2(std::sqrt(d.X * d.X + d.Z * d.Z), d.Y) * kSubstanceRadToDeg - 90.0f;
    if (pitch < 0)
        pitch += 360.0f;
    // Quaternions take half angles in radians. Facing (1, 0, 0) has yaw 90 and pitch 0, so q is
    // about (0, 0.707, 0, 0.707) and the inverse returned is (0, -0.707, 0, 0.707).
    const float x = pitch / kSubstanceRadToDeg * 0.5f, y = yaw / kSubstanceRadToDeg * 0.5f;
    const float sr = std::sin(x), cr = std::cos(x), sp = std::sin(y), cp = std::cos(y);
    // Euler angles (x, y, 0) as a quaternion.
    eng::core::quaternion q(sr * cp, cr * sp, -sr * sp, cr * cp);
    q.normalize();
    return eng::core::quaternion(-q.X, -q.Y, -q.Z, q.W);
}

void SubstanceObject::UpdateModel(int)
{
    if (!m_pModel || !m_pModel->GetRootNode())
        return;
    // A body built before the scene was there, or rebuilt, joins the scene on its first frame.
    if (!m_bRegistered && Game::IsHaveInstance())
        if (SceneMgr* scene = Game::getInstance()->GetSceneMgr())
            RegisterModel(scene->GetRootSceneNode());
    if (m_physics.dirty) {
        // Cleared even when the model does not follow the direction, so switching
        // m_modelFollowsDirection back on has no effect until something sets the flag again.
        // Without a model the early return above leaves it set for the first frame that has one.
        m_physics.dirty = false;
        if (m_modelFollowsDirection)
            m_pModel->SetRotation(ModelRotationFor(m_physics.direction));
    }
    m_pModel->SetPosition(m_physics.position);
    if (m_pPhysicsGeom) {
        const eng::core::vector3d<float> scale = m_pModel->GetScale();
        UpdatePhysicsGeom(&scale);
    }
}

// A strict comparison, as std::sort requires. Both pointers must be valid and m_distToHero must be
// filled in beforehand; squared distances sort in the same order as distances.
bool ActorLowerCmpDistToHero(const SubstanceObject* a, const SubstanceObject* b)
{
    return a->m_distToHero < b->m_distToHero;
}

void SubstanceObject::UnLoadModelsAndAnimations()
{
    if (!m_pModel)
        return;
    Model* model = m_pModel;
    m_pModel = nullptr;
    m_bModelFlag = false;
    m_bRegistered = false;
    // Without a scene nothing would delete a queued model.
    if (Game::IsHaveInstance() && Game::getInstance()->GetSceneMgr())
        model->QueueForDeletion();
    else
        delete model;
}

// ---- the physics record ----

float DPhysicsInfo::YawOf(const eng::core::vector3d<float>& v) { return kSubstancePi - std::atan2(v.X, v.Z); }

// Expects a unit vector. Rounding can take Y slightly beyond 1 or -1, where asin gives NaN, so the
// ends are answered directly.
float DPhysicsInfo::PitchOf(const eng::core::vector3d<float>& v)
{
    if (v.Y >= 1.0f)
        return kSubstancePi * 0.5f;
    if (v.Y <= -1.0f)
        return -kSubstancePi * 0.5f;
    return std::asin(v.Y);
}

void DPhysicsInfo::UpdateAngles()
{
    yaw = YawOf(direction);
    pitch = PitchOf(direction);
}

void DPhysicsInfo::Turn(float dt)
{
    dirty = true;
    // The largest turn of this frame in degrees: a rate of 720 with dt 33 gives 23.76.
    const float h = turnRate * dt / 1000.0f;
    if (h > 0) {
        float d = (YawOf(targetDirection) - YawOf(direction)) * kSubstanceRadToDeg;
        // Both yaws lie between 0 and 360, so one correction is enough to find the shorter way:
        // from 10 to 350 the difference 340 becomes -20.
        if (d > 180.0f)
            d -= 360.0f;
        else if (d < -180.0f)
            d += 360.0f;
        // Taking over the target exactly, height included, ends the turn, as preUpdate compares
        // the two vectors for equality. The stepwise turn below changes the yaw only and keeps the
        // direction's height.
        if (d * d < h * h) {
            direction = targetDirection;
        } else {
            // Exactly opposite still turns: by -h when the difference is 0.
            const float t = (d > 0 ? h : -h) / kSubstanceRadToDeg;
            const float c = std::cos(t), s = std::sin(t);
            direction = SubstanceUnit({direction.X * c - direction.Z * s, direction.Y, direction.X * s + direction.Z * c});
        }
    } else {
        // Each frame covers a share of what is left, a tenth at dt 30, so the gap shrinks without
        // closing; the 0.01 snap below finishes the turn.
        direction += (targetDirection - direction) * (dt / 300.0f);
        if (direction.getDistanceFrom(targetDirection) <= 0.01f)
            direction = targetDirection;
    }
    UpdateAngles();
}

void DPhysicsInfo::preUpdate(float dt)
{
    // Units per second times milliseconds: speed 5 with dt 100 moves 0.5. The velocity used is the
    // one left by the previous postUpdate.
    stepDisplacement = speedDirection * (speed * dt * 0.001f) + extraDisplacement;
    if (!enabled) {
        nextPosition = position;
        return;
    }
    // The turn starts in the frame where the delay runs out: 100 with dt 33 goes 67, 34, 1, -32,
    // and the fourth frame turns.
    if (turnDelay >= 1)
        turnDelay -= static_cast<int>(dt);
    if (direction != targetDirection && turnDelay <= 0)
        Turn(dt);
    nextPosition = position + stepDisplacement;
}

void DPhysicsInfo::postUpdate(float dt)
{
    if (nextPosition != position)
        dirty = true;
    position = nextPosition;
    if (!enabled)
        return;
    // Gravity acts after the move, so it shows in the next step. A level speed of 5 under -18 for
    // 100 ms becomes (5, -1.8), which is split again into speed 5.31 and a unit direction.
    const eng::core::vector3d<float> v = speedDirection * speed + gravity * (dt * 0.001f);
    const float length = v.getLength();
    // Without gravity, speed and direction stay exactly as they were set; a near zero length is
    // skipped because it cannot be normalised.
    if (!SubstanceNearZero(length) && HasGravity()) {
        speed = length;
        speedDirection = v * (1.0f / length);
    }
}

// Writes column and row only when it returns true. The shift turns cell indices into tile indices:
// with shift 3, cell 17 lies in tile 2.
bool TerrainTileIndexAt(float x, float z, int cellSize, int shift, int& column, int& row)
{
    if (!std::isfinite(x) || !std::isfinite(z) || cellSize <= 0)
        return false;
    // Converting a float outside the int range is undefined: such positions have no tile.
    const double fx = std::floor(double(x) / cellSize), fz = std::floor(double(z) / cellSize);
    constexpr double kIntRange = 2147483647.0;
    if (fx < -kIntRange || fx > kIntRange || fz < -kIntRange || fz > kIntRange)
        return false;
    // Shifting a 32-bit int by a negative count or by 32 and more is undefined.
    const int s = std::clamp(shift, 0, 31);
    column = static_cast<int>(fx) >> s;
    row = static_cast<int>(fz) >> s;
    return true;
}
