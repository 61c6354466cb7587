/*
 * Moves a body through the tiled terrain and its collision shapes, and loads those shapes from
 * files. Move handles walking and passes airborne motion to MoveInAir. Both probe the path with
 * _IntersectTestLine, let Slide find a way along a wall, and then take the final height from
 * GetHeight, with walking also counting water. The position is changed only once a place is
 * accepted, so a blocked move leaves it as it was. The shape pool and archive reader are static
 * and shared.
 */
#include "Game/game/CGamePhysics.h"

#include "Game/app/DeviceInfo.h"
#include "Game/game/Game.h"
#include "Game/game/GameResMgr.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "base/io/PackPatchReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {
// Returned when there is no terrain at all, low enough to lie below ordinary ground.
const float kNoGround = -10000.0f;
const float kMaxClimb = 1.5f;
const float kPad = 0.05f;

bool ShapeFileExists(const std::string& name)
{
    // With an archive open only the archive is asked; loose files are not tried as a fallback.
    if (CPhysics::s_zipPhysics)
        return CPhysics::s_zipPhysics->findFile(name.c_str()) >= 0;
    IReadResFile* file = createReadFile(name.c_str());
    if (file)
        file->drop();
    return file != nullptr;
}

// base + "_s" + suffix on a low-end device when that file exists, else base + suffix.
std::string PickShapeFile(const std::string& base, const char* suffix)
{
    if (g_isDevice2Gor3G) {
        const std::string reduced = base + "_s" + suffix;
        if (ShapeFileExists(reduced))
            return reduced;
    }
    return base + suffix;
}

bool IsZero(const PhyVec& v)
{
    return v.X == 0 && v.Y == 0 && v.Z == 0;
}
} // namespace

void CGamePhysics::OpenZipPhysics()
{
    // An open reader is kept, but the pool is replaced on each call.
    if (!s_zipPhysics)
        s_zipPhysics = GameResMgr::CreateZipPatchReader("misc.bin", true);
    delete s_physicsPool;
    s_physicsPool = new PhysicsGeomPool();
}

void CGamePhysics::CloseZipPhysics()
{
    GameResMgr::DropZipPatchReader(s_zipPhysics);
    delete s_physicsPool;
    s_physicsPool = nullptr;
}

// Builds the file name from the model name: "House_h.mdl" becomes "house.phy". `shapes` is null
// whenever this returns false. A missing "_inside" file is not a failure, since the outer shapes
// are enough.
bool CGamePhysics::LoadModelPhysics(const char* modelName, CPhysicsGeom*& shapes, bool withInside)
{
    shapes = nullptr;
    if (!modelName)
        return false;
    std::string base = modelName;
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    // Only a lower-case "_h" is cut, before the name is lowered.
    if (base.size() >= 2 && base.compare(base.size() - 2, 2, "_h") == 0)
        base.resize(base.size() - 2);
    for (char& c : base)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    shapes = LoadPhysics(PickShapeFile(base, ".phy").c_str());
    if (!shapes)
        return false;
    if (!withInside)
        return true;
    CPhysicsGeom* inside = LoadPhysics(PickShapeFile(base, "_inside.phy").c_str());
    // Finds the tail of the outer list, where the untagged inside shapes are appended.
    CPhysicsGeom* last = shapes;
    while (last->m_next)
        last = last->m_next;
    CPhysicsGeom* walls = nullptr;
    CPhysicsGeom** wallEnd = &walls;
    for (CPhysicsGeom* g = inside; g;) {
        CPhysicsGeom* next = g->m_next;
        // Each shape is unlinked before it joins a list, so both lists end properly. Shapes with
        // either of the two low tag bits go to the separate wall list, which hangs on the first
        // outer shape; the rest extend the main list.
        g->m_next = nullptr;
        if (g->m_tag & 3) {
            *wallEnd = g;
            wallEnd = &g->m_next;
        } else {
            last->m_next = g;
            last = g;
        }
        g = next;
    }
    if (inside)
        shapes->m_secondary = walls;
    return true;
}

TerrainTiled* CGamePhysics::GetTerrain() const
{
    SceneMgr* sceneMgr = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    return sceneMgr ? sceneMgr->GetTerrainTiled() : nullptr;
}

float CGamePhysics::GetHeight(float x, float z, float y, unsigned, PhyVec* normal, const Entity* self,
                              WATER_INFO* water, _Intersect_Info* info)
{
    TerrainTiled* terrain = GetTerrain();
    if (!terrain)
        return kNoGround;
    // Over a tile that isn't loaded the answer stays just under the caller's height, so the body
    // doesn't drop to kNoGround. `normal` and `water` are not written in this case.
    if (!terrain->IsTileLoaded(x, z))
        return y - 0.5f;
    return terrain->GetHeight(x, z, y, normal, self, water, info);
}

float CGamePhysics::GetHeightWithWater(float x, float z, float y, unsigned mask, PhyVec* normal, const Entity* self,
                                       bool atSurface, bool ignoreWater, WATER_INFO* water, _Intersect_Info* info)
{
    WATER_INFO local;
    WATER_INFO& w = water ? *water : local;
    float h = GetHeight(x, z, y, mask, normal, self, &w, info);
    if (w.state >= 2) {
        // With ground at 2 and water at 5, the height is 5 at the surface and 3.7 otherwise.
        // ignoreWater has an effect only when atSurface is false, and then gives 2.
        const float level = atSurface ? w.level : w.level - 1.3f;
        if (level > h && (atSurface || !ignoreWater)) {
            h = level;
            if (normal)
                normal->set(0, 1, 0);
        }
    }
    return h;
}

// On a hit, info->point lies 0.05 before the surface, so a later test from that point doesn't
// start inside it. Equal end points give no direction and count as no hit.
bool CGamePhysics::_IntersectTestLine(const PhyVec& from, const PhyVec& to, unsigned, const Entity* self,
                                      _Intersect_Info* info, bool ground, bool water, bool liftGround,
                                      int includeTagged)
{
    if (from == to)
        return false;
    _Intersect_Segment s;
    s.start = from;
    s.end = to;
    // The first call supplies the direction needed to lengthen the line, the second brings the
    // segment up to date with its new end.
    CPhysicsGeom::ComputeIntersectLine(s);
    // A line that ends exactly on a surface still meets it.
    s.end = to + s.dir * kPad;
    CPhysicsGeom::ComputeIntersectLine(s);
    TerrainTiled* terrain = GetTerrain();
    float d = 0;
    if (!terrain || !terrain->IsIntersectSegment(s, d, self, info, ground, water, liftGround, includeTagged))
        return false;
    d = d > kPad ? d - kPad : 0.0f;
    if (info)
        info->point = from + s.dir * d;
    return true;
}

float CGamePhysics::GroundWithWater(float x, float z, float y, const Entity* self, WATER_INFO& water, bool atSurface,
                                    PhyVec& normal)
{
    // Set beforehand because GetHeight can return without writing either of them.
    normal.set(0, 1, 0);
    water = WATER_INFO();
    float ground = GetHeight(x, z, y, 0, &normal, self, &water, nullptr);
    if (water.state >= 2) {
        const float level = atSurface ? water.level : water.level - 1.3f;
        if (level > ground) {
            ground = level;
            normal.set(0, 1, 0);
        }
    }
    return ground;
}

bool CGamePhysics::Slide(const PhyVec& hit, const PhyVec& normal, const PhyVec& end, const Entity* self, bool ground,
                         int includeTagged, PhyVec& candidate)
{
    PhyVec n(normal.X, 0, normal.Z);
    if (n.getLengthSQ() > 0)
        n.normalize();
    // Pushes the wanted end out of the wall plane. With normal (1, 0, 0), a hit at X = 0 and an
    // end at X = -2, Z = 3, the push is 2.05 and the candidate X = 0.05, Z = 3: the motion along
    // the wall is kept.
    const float push = n.dotProduct(hit - end) + kPad;
    candidate = end + n * push;
    if (!_IntersectTestLine(hit, candidate, 0, self, nullptr, ground, false, false, includeTagged))
        return true;
    // If the way along the wall is blocked too, as in a corner, it tries to stand just off the hit
    // point. `candidate` is overwritten even when this fails.
    candidate = hit + n * kPad;
    return !_IntersectTestLine(hit, candidate, 0, self, nullptr, ground, false, false, includeTagged);
}

// Returns 0 for a clear path, 1 for a hit on a surface flat enough to stand on and 2 for a wall.
// Since a steep slope can refuse the step after a clear path, 0 does not prove that the position
// changed.
int CGamePhysics::Move(PhyVec& position, const PhyVec& delta, unsigned mask, Entity* self, WATER_INFO& water,
                       bool force, _Intersect_Info* info, bool onGround, bool atSurface, int includeTagged,
                       float climbFactor, float)
{
    PhyVec d = delta;
    if (onGround)
        d.Y = 0;
    if (IsZero(d) && !force)
        return 0;
    if (!onGround)
        return MoveInAir(position, delta, mask, self, water, info, includeTagged);
    _Intersect_Info local;
    _Intersect_Info& hit = info ? *info : local;
    // The probe line is raised by the climb height so that low steps pass beneath it. With a
    // factor of 1, a step of 0.4 gives 0.4, and a step of 5 is capped at 1.5.
    const float climb = std::min(d.getLength() * climbFactor, kMaxClimb);
    const PhyVec from = position + PhyVec(0, climb, 0);
    const PhyVec to = from + d;
    PhyVec candidate = to;
    int result = 0;
    if (_IntersectTestLine(from, to, mask, self, &hit, false, false, false, includeTagged)) {
        // A normal Y of 0.5 is a surface tilted 60 degrees; anything steeper is treated as a wall.
        if (std::fabs(hit.normal.Y) >= 0.5f) {
            candidate = hit.point;
            result = 1;
        } else {
            result = 2;
            // With object physics disabled, a hit on a shape keeps the full target, so the body
            // passes through although the result is still 2.
            const bool passObjects = Game::m_bDisableObjPhy && hit.geom;
            if (!passObjects && !Slide(hit.point, hit.normal, to, self, false, includeTagged, candidate)) {
                hit.normal.Y = 1;
                return 2;
            }
        }
    }
    PhyVec normal;
    const float ground = GroundWithWater(candidate.X, candidate.Z, candidate.Y + climb, self, water, atSurface, normal);
    hit.normal = normal;
    // Only rising ground is refused; steep ground leading down is accepted.
    if (ground > position.Y && std::fabs(normal.Y) < 0.574f) {
        // Steeper than about 55 degrees uphill.
        hit.normal.Y = 1;
        return result;
    }
    position.set(candidate.X, ground, candidate.Z);
    return result;
}

int CGamePhysics::MoveInAir(PhyVec& position, const PhyVec& delta, unsigned mask, Entity* self, WATER_INFO& water,
                            _Intersect_Info* info, int includeTagged)
{
    _Intersect_Info local;
    _Intersect_Info& hit = info ? *info : local;
    // The probe runs half a unit above the feet, and `feet` takes that half off again.
    const PhyVec from = position + PhyVec(0, 0.5f, 0);
    const PhyVec to = from + delta;
    float feet = to.Y - 0.5f;
    PhyVec candidate = to;
    bool recorded = false;
    int result = 0;
    if (_IntersectTestLine(from, to, mask, self, &hit, true, false, false, includeTagged)) {
        if (std::fabs(hit.normal.Y) >= 0.5f) {
            candidate = hit.point;
        } else {
            result = 2;
            const bool passObjects = Game::m_bDisableObjPhy && hit.geom;
            if (!passObjects && !Slide(hit.point, hit.normal, to, self, true, includeTagged, candidate))
                return 1;
        }
        if (hit.normal.Y < -0.5f) {
            // A ceiling: stay under it.
            position.set(candidate.X, position.Y - 0.5f, candidate.Z);
            return result;
        }
        feet = candidate.Y - 0.5f;
        recorded = true;
    }
    // In a fall without a hit, the ground is searched from the old height: falling from 10 by 3,
    // the query is 11, not 8, so ground passed on the way is still found.
    const float query = delta.Y < 0 && !recorded ? position.Y : feet;
    PhyVec normal(0, 1, 0);
    water = WATER_INFO();
    const float ground = GetHeight(candidate.X, candidate.Z, query + 1.0f, mask, &normal, self, &water, nullptr);
    // `recorded` is checked with hit.geom because `hit` may be the caller's own and hold old data.
    // Feet at 3.3 over ground at 3 land when falling, since the gap is below 0.5, but not when
    // rising. Ground more than 1.1 above the feet lifts the body in either case.
    const bool land = (recorded && !hit.geom) || (hit.geom && recorded && delta.Y <= 0 && hit.normal.Y >= 0.5f) ||
                      ground > feet + 1.1f || (feet - ground < 0.5f && delta.Y <= 0);
    if (land) {
        hit.normal = normal;
        position.set(candidate.X, ground, candidate.Z);
        return 1;
    }
    // Still airborne: the horizontal place comes from the probe or slide, the height from the
    // requested motion alone.
    position.set(candidate.X, position.Y + delta.Y, candidate.Z);
    return result;
}
