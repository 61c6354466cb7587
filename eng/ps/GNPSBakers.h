/*
 * Specialises steps of the quad and mesh bakers for GNPSParticle. Each perParticle() leaves its
 * result in members of the baker, which hold one particle at a time, so a particle's vertices must
 * be written before the next particle is prepared. The specialisations have to be declared before
 * anything instantiates the bakers for this type.
 */
#pragma once
// How the shared bakers place the second flavour: atlas cells, per-axis sizes and the spin
// pivot. Included wherever a system of GNPS particles is made.
#include "eng/ps/GNPSParticle.h"
#include "eng/ps/PSBillboardBakers.h"
#include "eng/ps/PSGenericBakers.h"

#include <cmath>

namespace eng {
namespace ps {

template <>
inline void PSBillboardTexCoordsBaker<GNPSParticle>::perParticle(const GNPSParticle& p)
{
    const f32* r = p.TexRect;
    // The corners run upper left, lower left, lower right, upper right, the order in which
    // Position[4] to Position[7] are filled below.
    TexCoords[0] = core::vector2df(r[0], r[1]);
    TexCoords[1] = core::vector2df(r[0], r[3]);
    TexCoords[2] = core::vector2df(r[2], r[3]);
    TexCoords[3] = core::vector2df(r[2], r[1]);
}

// A particle without spin turns about no pivot.
template <>
inline void PSBillboardPositionBaker<GNPSParticle>::perParticle(const IParticleContext<GNPSParticle>* context,
                                                                const GNPSParticle& p)
{
    core::vector3df r = Position[2], u = Position[3];
    if (context->AlignToVelocity) {
        // normalize() works in place, hence the copy of the velocity.
        u = core::vector3df(p.Velocity).normalize() * 0.5f;
        r = u.crossProduct(Position[1]).normalize() * 0.5f;
    }
    Pivot = core::vector3df(0, 0, 0);
    if (p.SpinAngle != 0) {
        core::vector3df m = u.crossProduct(r).normalize();
        // Only the sign of RotationAxis.X counts here: it picks the sense of the turn, while the
        // axis stays the quad's normal.
        if (p.RotationAxis.X > 0)
            m = -m;
        const SQuat q = SQuat::about(m, p.SpinAngle);
        // r and u must still be unturned at this point, since q turns their sum.
        Pivot = q.apply((r * p.SpinPivot.X + u * p.SpinPivot.Y) * 2);
        r = q.apply(r);
        u = q.apply(u);
    }
    r *= p.Size.X;
    u *= p.Size.Y;
    Position[4] = u - r;
    Position[5] = -r - u;
    Position[6] = r - u;
    Position[7] = r + u;
}

// The mesh is turned from its up vector onto the direction of motion (or of emission).
template <>
inline void PSGenericPositionBaker<GNPSParticle>::perParticle(const IParticleContext<GNPSParticle>* context,
                                                              const GNPSParticle& p)
{
    RotMat.makeIdentity();
    const core::vector3df* up = context->getUpVector();
    if (context->isAlignUp() && up) {
        const core::vector3df d = context->isKeepAlignUp() ? p.Velocity : p.EmitDirection;
        const core::vector3df axis = d.crossProduct(*up).normalize();
        f32 cosine = core::vector3df(d).normalize().dotProduct(*up);
        // Rounding can push the dot product just past 1, where acos gives NaN.
        cosine = cosine > 1 ? 1 : cosine < -1 ? -1 : cosine;
        RotMat = SQuat::about(axis, static_cast<f32>(std::acos(static_cast<double>(cosine)))).toMatrix();
    }
    if (p.SpinAngle > 0)
        SpinMat = SQuat::about(p.RotationAxis, p.SpinAngle).toMatrix();
    else
        SpinMat.makeIdentity();
}

template <>
inline void PSGenericPositionBaker<GNPSParticle>::perVertex(const SBakeStreams& out, const GNPSParticle& p,
                                                            u32 vertex, u32)
{
    core::vector3df& v = out.Position.at<core::vector3df>(vertex);
    // Size and pivot come before the turns, so the spin goes about the pivot; the position is
    // added last, so no turn displaces the particle itself.
    v *= p.Size;
    v -= p.SpinPivot;
    if (SceneNodeWorldMat)
        SceneNodeWorldMat->rotateVect(v);
    SpinMat.rotateVect(v);
    RotMat.rotateVect(v);
    v += p.Position;
}

} // namespace ps
} // namespace eng
