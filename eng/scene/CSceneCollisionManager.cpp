/*
 * Answers geometric queries on a scene: which node's bounding box a ray or screen point meets,
 * where a segment strikes a selector's triangles, and where a moving ellipsoid ends up after
 * sliding along them. Screen picking turns a pixel into a ray through the camera's frustum, then
 * walks the node tree with it. The ellipsoid query divides the world by the radius, so that a unit
 * sphere can be swept instead, and repeats sweep and slide, first for the movement and then for
 * gravity. Triangles go into one member buffer that the queries overwrite, so two must not
 * overlap.
 */
#include "eng/scene/CSceneCollisionManager.h"

#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneNode.h"
#include "eng/scene/ITriangleSelector.h"
#include "eng/scene/SViewFrustum.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {
namespace scene {

namespace {

typedef core::vector3d<f32> vec3;
const f32 LargestFloat = 3.4028235e38f;
// Bounds the recursion of collideWithWorld: where each slide runs into another wall, the body
// stops after six sweeps at the place it has reached.
const s32 MaxSlideDepth = 6;

// The collision side of a triangle: (p3 - p1) x (p2 - p1), so a triangle faces d when n.d <= 0.
vec3 planeNormal(const core::triangle3d<f32>& t)
{
    // With A (0,0,0), B (1,0,0) and C (0,1,0) this gives (0,0,-1): a sphere moving along +Z is
    // tested against the triangle, one moving along -Z passes through.
    return (t.pointC - t.pointA).crossProduct(t.pointB - t.pointA).normalize();
}

// Meets the unbounded line with the triangle's plane. Whether the hit is inside the triangle, or
// behind point because k is negative, is left to the caller.
bool planeWithLine(const core::triangle3d<f32>& t, const vec3& point, const vec3& vector, vec3& out)
{
    const vec3 n = planeNormal(t);
    const f32 t2 = n.dotProduct(vector);
    if (std::fabs(t2) <= 0.000001f)
        return false;
    const f32 k = -(n.dotProduct(point) - n.dotProduct(t.pointA)) / t2;
    out = point + vector * k;
    return true;
}

// Lowest root of a t^2 + b t + c strictly inside (0, limit).
bool lowestRoot(f32 a, f32 b, f32 c, f32 limit, f32& root)
{
    const f32 d = b * b - 4.f * a * c;
    if (d < 0)
        return false;
    const f32 s = std::sqrt(d);
    // The edge test passes a negative a, which reverses the order of the roots, hence the swap. A
    // zero a gives infinities or NaN, and these fail the range test below.
    f32 r1 = (-b - s) / (2 * a);
    f32 r2 = (-b + s) / (2 * a);
    if (r1 > r2)
        std::swap(r1, r2);
    for (f32 r : {r1, r2}) {
        if (r > 0 && r < limit) {
            root = r;
            return true;
        }
    }
    return false;
}

bool outsideOnAxis(f32 lo, f32 hi, f32 a, f32 b, f32 c)
{
    return (lo > a && lo > b && lo > c) || (hi < a && hi < b && hi < c);
}

// Cheap rejection before the plane test: if the segment's range and the triangle's range are apart
// on one axis, they can't meet. A false result doesn't prove a hit.
bool rayMissesExtent(const core::line3d<f32>& ray, const core::triangle3d<f32>& t)
{
    const f32 s[3] = {ray.start.X, ray.start.Y, ray.start.Z};
    const f32 e[3] = {ray.end.X, ray.end.Y, ray.end.Z};
    const vec3* p[3] = {&t.pointA, &t.pointB, &t.pointC};
    for (int axis = 0; axis < 3; ++axis) {
        const f32 v[3] = {axis == 0 ? p[0]->X : axis == 1 ? p[0]->Y : p[0]->Z,
                          axis == 0 ? p[1]->X : axis == 1 ? p[1]->Y : p[1]->Z,
                          axis == 0 ? p[2]->X : axis == 1 ? p[2]->Y : p[2]->Z};
        if (outsideOnAxis(std::min(s[axis], e[axis]), std::max(s[axis], e[axis]), v[0], v[1], v[2]))
            return true;
    }
    return false;
}

bool insideTriangle(const vec3& q, const core::triangle3d<f32>& t)
{
    // Barycentric test with x and y left multiplied by the determinant a*c - b*b, which saves a
    // division. For A (0,0,0), B (1,0,0), C (0,1,0) and q (0.25,0.25,0), x and y are 0.25 and z is
    // -0.5, so q is inside. An offset of q along the normal drops out of the dot products.
    const vec3 f = t.pointB - t.pointA;
    const vec3 g = t.pointC - t.pointA;
    const vec3 v = q - t.pointA;
    const f32 a = f.dotProduct(f), b = f.dotProduct(g), c = g.dotProduct(g);
    const f32 d = v.dotProduct(f), e = v.dotProduct(g);
    const f32 x = d * c - e * b;
    const f32 y = e * a - d * b;
    const f32 z = x + y - (a * c - b * b);
    // z must be negative, so a point on the side from B to C is outside, and so is every point of
    // a triangle with zero area.
    return std::signbit(z) && !std::signbit(x) && !std::signbit(y);
}

// A screen coordinate as an int. A point just in front of the eye projects far beyond the int
// range: it is held at the range's edge, on its own side; one that is not a number is off screen.
s32 screenInt(f64 v)
{
    if (std::isnan(v))
        return -10000;
    // Clamping is done in f64 because f32 can't hold 2147483647: it would round up to 2147483648,
    // which overflows the cast.
    return (s32)std::clamp(v, (f64)std::numeric_limits<s32>::min(), (f64)std::numeric_limits<s32>::max());
}

} // namespace

CSceneCollisionManager::CSceneCollisionManager(CSceneManager* sceneManager, video::IVideoDriver* driver)
    : SceneManager(sceneManager), Driver(driver)
{
}

ICameraSceneNode* CSceneCollisionManager::cameraOr(ICameraSceneNode* camera) const
{
    // May still return null, when no camera is given and the scene manager has no active one, so
    // callers check the result.
    if (camera || !SceneManager)
        return camera;
    return SceneManager->getActiveCamera();
}

// Depth-first search below root, which is not tested itself. bestDistance and bestNode carry the
// best hit so far through the whole recursion.
void CSceneCollisionManager::getPickedNodeBB(ISceneNode* root, const core::line3d<f32>& ray, s32 idBitMask,
                                             bool noDebugObjects, f32& bestDistance, ISceneNode*& bestNode) const
{
    for (ISceneNode* child : root->getChildren()) {
        // An invisible node takes its whole subtree out of the search, whereas one rejected by the
        // debug or id filter below still has its children visited.
        if (!child->isVisible())
            continue;
        if ((!noDebugObjects || !child->isDebugObject()) && (idBitMask == 0 || (child->getID() & idBitMask))) {
            core::CMatrix4<f32> inverse(core::CMatrix4<f32>::EM4CONST_NOTHING);
            if (!child->getAbsoluteTransformation().getInverse(inverse))
                continue;
            // The ray is taken into the node's space, where the box is axis-aligned, instead of
            // transforming the box.
            core::line3d<f32> local = ray;
            inverse.transformVect(local.start);
            inverse.transformVect(local.end);
            const core::aabbox3d<f32>& box = child->getBoundingBox();
            f32 tNear, tFar;
            if (box.intersectsWithSegment(local, tNear, tFar)) {
                vec3 corners[8];
                box.getEdges(corners);
                // Hits are ranked by the farthest box corner, not the entry point, so a small box
                // inside a large one wins. From (0,0,-10), a box from -5 to 5 on each axis scores
                // 25 + 25 + 225 = 275, and one from -1 to 1 scores 1 + 1 + 121 = 123.
                f32 distance = 0;
                for (const vec3& c : corners)
                    distance = std::max(distance, c.getDistanceFromSQ(local.start));
                if (distance < bestDistance) {
                    bestNode = child;
                    bestDistance = distance;
                }
            }
        }
        getPickedNodeBB(child, ray, idBitMask, noDebugObjects, bestDistance, bestNode);
    }
}

ISceneNode* CSceneCollisionManager::getSceneNodeFromRayBB(const core::line3d<f32>& ray, s32 idBitMask,
                                                          bool noDebugObjects, ISceneNode* root)
{
    if (!root)
        root = SceneManager ? SceneManager->getRootSceneNode() : nullptr;
    ISceneNode* best = nullptr;
    f32 bestDistance = LargestFloat;
    if (root)
        getPickedNodeBB(root, ray, idBitMask, noDebugObjects, bestDistance, best);
    return best;
}

ISceneNode* CSceneCollisionManager::getSceneNodeFromScreenCoordinatesBB(const core::position2d<s32>& position,
                                                                        s32 idBitMask, bool noDebugObjects)
{
    const core::line3d<f32> ray = getRayFromScreenCoordinates(position, nullptr);
    // getRayFromScreenCoordinates reports failure as a ray of zero length.
    if (ray.start == ray.end)
        return nullptr;
    return getSceneNodeFromRayBB(ray, idBitMask, noDebugObjects, nullptr);
}

ISceneNode* CSceneCollisionManager::getSceneNodeFromCameraBB(ICameraSceneNode* camera, s32 idBitMask,
                                                             bool noDebugObjects)
{
    if (!camera)
        return nullptr;
    const vec3 start = camera->getAbsolutePosition();
    // The ray has the length of the far value, whatever the distance to the target.
    const vec3 end = start + (camera->getTarget() - start).normalize() * camera->getFarValue();
    return getSceneNodeFromRayBB(core::line3d<f32>(start, end), idBitMask, noDebugObjects, nullptr);
}

bool CSceneCollisionManager::getCollisionPoint(const core::line3d<f32>& ray, ITriangleSelector* selector,
                                               vec3& outPoint, core::triangle3d<f32>& outTriangle)
{
    if (!selector)
        return false;
    // The buffer only grows here, to spare reallocations, so it can hold stale triangles past
    // count. The loop below must stop at count.
    const s32 total = selector->getTriangleCount();
    if (total > 0 && Triangles.size() < (size_t)total)
        Triangles.resize(total);
    core::aabbox3d<f32> box(ray.start);
    box.addInternalPoint(ray.end);
    s32 count = 0;
    selector->getTriangles(Triangles.data(), (s32)Triangles.size(), count, box, nullptr);
    count = std::min<s32>(std::max(count, 0), (s32)Triangles.size());

    const vec3 direction = (ray.end - ray.start).normalize();
    const f32 lengthSQ = ray.getLengthSQ();
    f32 nearest = LargestFloat;
    bool found = false;
    for (s32 i = 0; i < count; ++i) {
        const core::triangle3d<f32>& t = Triangles[i];
        if (rayMissesExtent(ray, t))
            continue;
        if (t.pointA.getDistanceFromSQ(ray.start) >= nearest && t.pointB.getDistanceFromSQ(ray.start) >= nearest &&
            t.pointC.getDistanceFromSQ(ray.start) >= nearest)
            continue;
        vec3 hit;
        // The plane hit may lie anywhere on the endless line, before the start or past the end;
        // the distance tests below sort that out.
        if (!planeWithLine(t, ray.start, direction, hit) || !t.isPointInside(hit))
            continue;
        const f32 s = hit.getDistanceFromSQ(ray.start);
        const f32 e = hit.getDistanceFromSQ(ray.end);
        // A point of the line lies between the ends only if it is nearer to both than they are to
        // each other. On a ray from 0 to 10, a hit at 4 gives 16 and 36, both under 100, while 12
        // fails on s and -2 fails on e, each with 144. A hit exactly on an end is not counted.
        if (s < lengthSQ && e < lengthSQ && s < nearest) {
            nearest = s;
            outTriangle = t;
            outPoint = hit;
            found = true;
        }
    }
    return found;
}

vec3 CSceneCollisionManager::getCollisionResultPosition(ITriangleSelector* selector, const vec3& position,
                                                        const vec3& radius, const vec3& velocity,
                                                        core::triangle3d<f32>& outTriangle, bool& outFalling,
                                                        f32 slidingSpeed, const vec3& gravity)
{
    return collideEllipsoidWithWorld(selector, position, radius, velocity, slidingSpeed, gravity, outTriangle,
                                     outFalling);
}

vec3 CSceneCollisionManager::collideEllipsoidWithWorld(ITriangleSelector* selector, const vec3& position,
                                                       const vec3& radius, const vec3& velocity, f32 slidingSpeed,
                                                       const vec3& gravity, core::triangle3d<f32>& outTriangle,
                                                       bool& outFalling)
{
    // A zero radius would divide by zero below. On this early return outTriangle and outFalling
    // keep the caller's values.
    if (!selector || radius.X == 0 || radius.Y == 0 || radius.Z == 0)
        return position;
    SCollisionData data;
    data.eRadius = radius;
    data.R3Position = position;
    data.R3Velocity = velocity;
    data.nearestDistance = LargestFloat;
    data.selector = selector;
    data.slidingSpeed = slidingSpeed;
    data.triangleHits = 0;

    // Dividing by the radius turns the ellipsoid into a unit sphere: with radius (2,4,2), position
    // (10,8,0) becomes (5,2,0).
    vec3 final = collideWithWorld(0, data, position / radius, velocity / radius);
    outFalling = false;
    if (gravity != vec3(0, 0, 0)) {
        // Gravity is a second sweep from where the movement ended. The hit count restarts, so
        // outFalling tells only whether gravity met something, and a wall touched while moving
        // doesn't count as ground.
        data.R3Position = final * radius;
        data.R3Velocity = gravity;
        data.triangleHits = 0;
        final = collideWithWorld(0, data, final, gravity / radius);
        outFalling = (data.triangleHits == 0);
    }
    if (data.triangleHits) {
        // The triangle was stored in ellipsoid space and has to be scaled back to world units.
        outTriangle = data.intersectionTriangle;
        outTriangle.pointA *= radius;
        outTriangle.pointB *= radius;
        outTriangle.pointC *= radius;
    }
    return final * radius;
}

// One step of sweep and slide. It resets the per-step fields of data but not triangleHits, which
// adds up over the steps of a pass.
vec3 CSceneCollisionManager::collideWithWorld(s32 recursionDepth, SCollisionData& data, vec3 position, vec3 velocity)
{
    if (recursionDepth >= MaxSlideDepth)
        return position;
    data.velocity = velocity;
    data.normalizedVelocity = velocity;
    data.normalizedVelocity.normalize();
    data.basePoint = position;
    data.foundCollision = false;
    data.nearestDistance = LargestFloat;

    // The box is built in world units from the whole sweep, widened by the radius; the scale
    // matrix below brings the fetched triangles into ellipsoid space.
    core::aabbox3d<f32> box(data.R3Position);
    box.addInternalPoint(data.R3Position + data.R3Velocity);
    box.MinEdge -= data.eRadius;
    box.MaxEdge += data.eRadius;

    const s32 total = std::max(data.selector->getTriangleCount(), 0);
    // Refilled at each depth. That is possible because the loop over the triangles has ended
    // before the recursive call.
    Triangles.resize(total);
    core::CMatrix4<f32> scale(core::CMatrix4<f32>::EM4CONST_IDENTITY);
    scale.setScale(vec3(1.f / data.eRadius.X, 1.f / data.eRadius.Y, 1.f / data.eRadius.Z));
    s32 count = 0;
    data.selector->getTriangles(Triangles.data(), total, count, box, &scale);
    count = std::min(std::max(count, 0), total);
    for (s32 i = 0; i < count; ++i)
        testTriangleIntersection(data, Triangles[i]);

    if (!data.foundCollision)
        return position + velocity;

    const vec3 destination = position + velocity;
    vec3 newBase = position;
    // Stops slidingSpeed short of the contact, so that the next sweep doesn't start in touch with
    // the surface: at distance 0.5 with slidingSpeed 0.01 the sphere moves 0.49. The contact point
    // is drawn back by the same amount to keep its place relative to the sphere. If already closer
    // than that, the sphere stays where it is.
    if (data.nearestDistance >= data.slidingSpeed) {
        vec3 v = velocity;
        v.setLength(data.nearestDistance - data.slidingSpeed);
        newBase = data.basePoint + v;
        v.normalize();
        data.intersectionPoint -= v * data.slidingSpeed;
    }
    // The slide plane passes through the contact and is perpendicular to the line from it to the
    // centre. With slidingSpeed 0, base (0,1.5,0), velocity (1,-1,0) and a floor at y = 0, the
    // sphere stops at (0.5,1,0) and touches (0.5,0,0). The destination (1,0.5,0) is projected to
    // (1,0,0), which leaves (0.5,0,0) to slide.
    const vec3 slideNormal = (newBase - data.intersectionPoint).normalize();
    const vec3 newDestination =
        destination - slideNormal * (slideNormal.dotProduct(destination) - slideNormal.dotProduct(data.intersectionPoint));
    const vec3 newVelocity = newDestination - data.intersectionPoint;
    // A remainder shorter than the gap isn't worth another sweep.
    if (newVelocity.getLength() < data.slidingSpeed)
        return newBase;
    return collideWithWorld(recursionDepth + 1, data, newBase, newVelocity);
}

void CSceneCollisionManager::testTriangleIntersection(SCollisionData& data, const core::triangle3d<f32>& triangle)
{
    const vec3 n = planeNormal(triangle);
    if (n.dotProduct(data.normalizedVelocity) > 0)
        return;
    // dist is the signed distance of the centre from the plane, and nv is how much it changes over
    // the full velocity.
    const f32 dist = n.dotProduct(data.basePoint) - n.dotProduct(triangle.pointA);
    const f32 nv = n.dotProduct(data.velocity);
    bool embedded = false;
    f32 t0 = 0;
    if (std::fabs(nv) <= 0.000001f) {
        if (std::fabs(dist) >= 1.f)
            return;
        // Moving along the plane while overlapping it: there is no moment of first touch with the
        // face, so only corners and edges are tested.
        embedded = true;
    } else {
        // Times at which the centre is one radius from the plane on either side. With dist 3 and
        // nv -4 they are 1 and 0.5, so after the swap the sphere overlaps the plane from 0.5 to 1.
        t0 = (-1.f - dist) / nv;
        f32 t1 = (1.f - dist) / nv;
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > 1.f || t1 < 0.f)
            return;
        t0 = std::min(std::max(t0, 0.f), 1.f);
    }

    bool found = false;
    f32 t = 1.f;
    vec3 contact;
    if (!embedded) {
        // The sphere's point nearest the plane at first touch. If it falls inside the triangle, no
        // corner or edge can be reached earlier, so their tests are skipped.
        const vec3 q = data.basePoint - n + data.velocity * t0;
        if (insideTriangle(q, triangle)) {
            found = true;
            t = t0;
            contact = q;
        }
    }
    if (!found) {
        const vec3& velocity = data.velocity;
        const vec3& base = data.basePoint;
        const f32 velocitySQ = velocity.getLengthSQ();
        for (const vec3* p : {&triangle.pointA, &triangle.pointB, &triangle.pointC}) {
            if (found)
                break;
            f32 root;
            // Solves for the time when the centre is one unit from the corner. A corner 3 ahead
            // with speed 4 gives 16, -24 and 8, with roots 0.5 and 1; at 0.5 the centre has moved
            // 2 and is 1 away.
            if (lowestRoot(velocitySQ, 2.f * velocity.dotProduct(base - *p), p->getDistanceFromSQ(base) - 1.f, t,
                           root)) {
                t = root;
                contact = *p;
                found = true;
            }
        }
        const vec3* edges[3][2] = {{&triangle.pointA, &triangle.pointB},
                                   {&triangle.pointB, &triangle.pointC},
                                   {&triangle.pointC, &triangle.pointA}};
        for (const auto& edge : edges) {
            const vec3 e = *edge[1] - *edge[0];
            const vec3 w = *edge[0] - base;
            const f32 eSQ = e.getLengthSQ();
            const f32 ev = e.dotProduct(velocity);
            const f32 ew = e.dotProduct(w);
            // The same quadratic for the distance to the edge's endless line. The limit t is the
            // earliest contact so far, so an edge replaces a corner only if it is met sooner.
            const f32 a = eSQ * -velocitySQ + ev * ev;
            const f32 b = eSQ * (2.f * velocity.dotProduct(w)) - 2.f * ev * ew;
            const f32 c = eSQ * (1.f - w.getLengthSQ()) + ew * ew;
            f32 root;
            if (lowestRoot(a, b, c, t, root)) {
                // Place of the contact along the edge, 0 at its first corner and 1 at its second;
                // outside that range the sphere met only the line's extension.
                const f32 f = (ev * root - ew) / eSQ;
                if (f >= 0.f && f <= 1.f) {
                    t = root;
                    contact = *edge[0] + e * f;
                    found = true;
                }
            }
        }
    }
    if (!found)
        return;
    const f32 distance = t * data.velocity.getLength();
    if (!data.foundCollision || distance < data.nearestDistance) {
        // Kept as a length, not as a fraction of the velocity, since collideWithWorld compares it
        // with slidingSpeed.
        data.nearestDistance = distance;
        data.intersectionPoint = contact;
        data.foundCollision = true;
        data.intersectionTriangle = triangle;
        ++data.triangleHits;
    }
}

core::line3d<f32> CSceneCollisionManager::getRayFromScreenCoordinates(const core::position2d<s32>& position,
                                                                      ICameraSceneNode* camera)
{
    // The zero ray is the failure result, returned without a scene manager, camera or render
    // target.
    core::line3d<f32> ray(0, 0, 0, 0, 0, 0);
    if (!SceneManager)
        return ray;
    camera = cameraOr(camera);
    if (!camera || !Driver || !Driver->getCurrentRenderTarget())
        return ray;
    const SViewFrustum* frustum = camera->getViewFrustum();
    const vec3 farLeftUp = frustum->getFarLeftUp();
    const vec3 leftToRight = frustum->getFarRightUp() - farLeftUp;
    const vec3 upToDown = frustum->getFarLeftDown() - farLeftUp;

    const core::rect<s32>& viewport = Driver->getCurrentRenderTarget()->getViewport();
    // Fractions across the viewport: in one of 800 by 600, (400,300) gives 0.5 and 0.5, the centre
    // of the far plane.
    const f32 dx = (f32)position.X / (f32)(viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X);
    const f32 dy = (f32)position.Y / (f32)(viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y);

    ray.start = frustum->CameraPosition;
    // Without perspective the rays don't meet at the eye, so the start shifts sideways with the
    // pixel; subtracting 0.5 leaves it at the camera for the centre.
    if (camera->isOrthogonal())
        ray.start = frustum->CameraPosition + leftToRight * (dx - 0.5f) + upToDown * (dy - 0.5f);
    ray.end = farLeftUp + leftToRight * dx + upToDown * dy;
    return ray;
}

core::position2d<s32> CSceneCollisionManager::getScreenCoordinatesFrom3DPosition(const vec3& position,
                                                                                 ICameraSceneNode* camera)
{
    if (!SceneManager || !Driver || !Driver->getCurrentRenderTarget())
        return core::position2d<s32>(-1000, -1000);
    camera = cameraOr(camera);
    if (!camera)
        return core::position2d<s32>(-1000, -1000);
    const core::rect<s32>& viewport = Driver->getCurrentRenderTarget()->getViewport();
    const s32 halfWidth = (viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X) / 2;
    const s32 halfHeight = (viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y) / 2;

    const core::CMatrix4<f32>& projection = camera->getProjectionMatrix();
    const core::CMatrix4<f32>& view = camera->getViewMatrix();
    core::CMatrix4<f32> m = projection;
    // A matrix flagged as identity is left out of the product, which saves the multiplication.
    if (!view.getDefinitelyIdentityMatrix()) {
        if (projection.getDefinitelyIdentityMatrix())
            m = view;
        else
            core::CMatrix4<f32>::setbyproduct_nocheck(m.pointer(), projection.pointer(), view.pointer());
        m.setDefinitelyIdentityMatrix(false);
    }
    f32 h[4];
    m.transformVect(h, position);
    // A negative w means the point is behind the eye, where the division would mirror it onto the
    // screen.
    if (h[3] < 0)
        return core::position2d<s32>(-10000, -10000);
    const f32 s = h[3] == 0 ? 1.f : 1.f / h[3];
    // Adding 0.5 before floor rounds to the nearest pixel, and y is subtracted because screen rows
    // run downwards. With half sizes 400 and 300, h[0] and h[1] at 5 and w at 10, the result is
    // (600,150).
    return core::position2d<s32>(screenInt(halfWidth + (f64)std::floor(halfWidth * h[0] * s + 0.5f)),
                                 screenInt(halfHeight - (f64)std::floor(halfHeight * (h[1] * s) + 0.5f)));
}

} // namespace scene
} // namespace eng
