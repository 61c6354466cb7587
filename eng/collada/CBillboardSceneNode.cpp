/*
 * Turns a scene node towards the active camera whenever its absolute transformation is updated.
 * facingRotation builds the turn from the billboard's facing and axis vectors, and
 * updateAbsolutePosition inserts it between the parent's translation and the rest of the parent's
 * transformation. Without a billboard or a camera the ordinary update runs instead. The bounding
 * box is widened to allow for the turning and is moved into world space on demand.
 */
#include "eng/collada/CBillboardSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace collada {

namespace {
typedef core::vector3d<f32> V3;
typedef core::CMatrix4<f32> M4;

V3 unit(V3 v)
{
    return v.normalize();
}

V3 byAxes(const f32* v, const M4& p)
{
    // Multiplies v as a row vector by the upper 3x3 part, so translation is left out and
    // directions stay directions.
    return V3(v[0] * p[0] + v[1] * p[4] + v[2] * p[8], v[0] * p[1] + v[1] * p[5] + v[2] * p[9],
              v[0] * p[2] + v[1] * p[6] + v[2] * p[10]);
}

M4 fromRows(const V3& a, const V3& b, const V3& c)
{
    M4 m;
    const V3* rows[3] = {&a, &b, &c};
    for (int r = 0; r < 3; ++r) {
        m[u32(r * 4 + 0)] = rows[r]->X;
        m[u32(r * 4 + 1)] = rows[r]->Y;
        m[u32(r * 4 + 2)] = rows[r]->Z;
    }
    return m;
}

f32& component(V3& v, int i)
{
    return i == 0 ? v.X : (i == 1 ? v.Y : v.Z);
}

// Rotation by angle a about unit axis u.
M4 aboutAxis(const V3& u, f32 a)
{
    // Goes through the half-angle quaternion, so u must have length 1. For row vectors a positive
    // angle turns clockwise seen from the tip of u: 90 degrees about Z takes X to -Y.
    const f32 s = sinf(a / 2);
    const f32 x = u.X * s, y = u.Y * s, z = u.Z * s, w = cosf(a / 2);
    return fromRows(V3(1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y),
                    V3(2 * x * y + 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x),
                    V3(2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, 1 - 2 * x * x - 2 * y * y));
}
} // namespace

bool CBillboardSceneNode::facingRotation(const M4& P, const V3& p, M4& R) const
{
    const SBillboard& board = *Node->Billboard;
    scene::ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!camera)
        return false;
    const M4& V = camera->getViewMatrix();
    const V3 f = unit(byAxes(board.Facing, P));
    const V3 u = unit(byAxes(board.Axis, P));
    const V3 s = unit(u.crossProduct(f));
    const V3 u2 = unit(f.crossProduct(s));
    // Mode 2 takes the direction from the view matrix, the same for all nodes; otherwise it runs
    // from this node's position to the camera.
    const V3 d = board.DirectionMode == 2 ? V3(-V[2], -V[6], -V[10]) : unit(camera->getAbsolutePosition() - p);
    if (board.AxisMode == 2) {
        // g and h are the camera direction and the facing vector with their parts along u removed,
        // so the turn stays about the axis.
        const V3 g = unit(u.crossProduct(d).crossProduct(u));
        const V3 h = unit(s.crossProduct(u));
        // Rounding can push the product just past 1, where acos would return NaN.
        const f32 k = std::clamp(g.dotProduct(h), -1.0f, 1.0f);
        f32 a = f32(std::acos(double(k)));
        // Matches the turning sense of aboutAxis: with u = Y, facing Z and the camera along X, the
        // angle becomes -90 degrees and Z is carried to X.
        if (u.dotProduct(h.crossProduct(g)) >= 0)
            a = -a;
        R = aboutAxis(u, a);
        return true;
    }
    V3 r, t;
    if (board.DirectionMode == 2) {
        r = V3(V[0], V[4], V[8]);
        t = V3(V[1], V[5], V[9]);
    } else {
        const V3 n = unit(d.crossProduct(V3(V[1], V[5], V[9])));
        r = -n;
        t = unit(n.crossProduct(d));
    }
    M4 inverseF;
    // Facing vector parallel to the axis: no frame to turn; keep the identity rather than collapse the node.
    if (!fromRows(s, u2, f).getInverse(inverseF)) {
        R = M4();
        return true;
    }
    // Undoes the billboard's own frame, then applies the camera's, which takes s to r, u2 to t and
    // f to d.
    fromRows(r, t, d).mult34(inverseF, R);
    return true;
}

void CBillboardSceneNode::updateAbsolutePosition(bool recursive)
{
    M4 P = Parent ? Parent->getAbsoluteTransformation() : M4();
    const V3 p = P.getTranslation();
    // With the translation removed, the turn pivots on the parent's position instead of the world
    // origin.
    P.setTranslation(V3(0, 0, 0));
    M4 R;
    if (!Node || !Node->Billboard || !facingRotation(P, p, R)) {
        ISceneNode::updateAbsolutePosition(recursive);
        return;
    }
    M4 T;
    T.setTranslation(p);
    M4 TR, E;
    T.mult34(R, TR);
    TR.mult34(P, E);
    // Seen from a point, the order is relative transformation, parent's linear part, turn,
    // translation; the node's own offset is therefore turned as well.
    E.mult34(getRelativeTransformation(), AbsoluteTransformation);
    // The base update is not called on this path, so its flags and the children have to be handled
    // here.
    Flags = (Flags & ~(NODE_RELATIVE_CHANGED | NODE_PARENT_CHANGED)) | NODE_ABSOLUTE_CHANGED | NODE_BOX_STALE;
    if (recursive)
        for (scene::ISceneNode* child : getChildren())
            child->updateAbsolutePosition(true);
}

void CBillboardSceneNode::computeBoundingBox()
{
    CSceneNode::computeBoundingBox();
    // For a box from (-1, 0, 0) to (3, 4, 0) the lengths are 1 and 5, so the cube reaches from -5
    // to 5.
    const f32 r = std::max(Box.MinEdge.getLength(), Box.MaxEdge.getLength());
    const SBillboard* board = Node ? Node->Billboard.get() : nullptr;
    const f32* a = board ? board->Axis : nullptr;
    core::aabbox3d<f32> cube(-r, -r, -r, r, r, r);
    if (board && board->AxisMode == 2) {
        for (int axis = 0; axis < 3; ++axis) {
            // Turning about a coordinate axis leaves the extent along it unchanged, so the box's
            // own range is kept there. Any other axis, even (0, -1, 0), keeps the full cube.
            const bool unitAxis = a[axis] == 1 && a[(axis + 1) % 3] == 0 && a[(axis + 2) % 3] == 0;
            if (!unitAxis)
                continue;
            component(cube.MinEdge, axis) = component(Box.MinEdge, axis);
            component(cube.MaxEdge, axis) = component(Box.MaxEdge, axis);
        }
    }
    Box = cube;
}

const core::aabbox3d<f32>& CBillboardSceneNode::getTransformedBoundingBox() const
{
    if (Flags & NODE_BOX_STALE) {
        TransformedBoundingBox = getBoundingBox();
        // Uses the parent's transformation, as AbsoluteTransformation already contains the turn.
        if (Parent)
            Parent->getAbsoluteTransformation().transformBoxEx(TransformedBoundingBox);
        Flags &= ~NODE_BOX_STALE;
    }
    return TransformedBoundingBox;
}

} // namespace collada
} // namespace eng
