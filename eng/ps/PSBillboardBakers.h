/*
 * Builds one quad per particle in three stages that must run in order: perBake derives what the
 * whole bake shares from the view matrix, perParticle prepares one particle's values, and
 * perVertex writes them to the output. The stages pass their results on through the static
 * members. Colour, normal and texture coordinates are skipped when the output lacks them, but a
 * position stream is required.
 */
#pragma once
// Bakers that turn each particle into a camera-facing quad of the four-vertex template.
// Their scratch values are static, one set per particle type: bakes run one at a time.
#include "eng/core/SColor.h"
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSBakeStreams.h"

namespace eng {
namespace ps {

struct PSNullShaderParametersBaker {
    template <class T>
    static void perBake(const IParticleContext<T>*, const core::CMatrix4<f32>&)
    {
    }
};

template <class T>
struct PSBillboardColorBaker {
    static void perParticle(const T& p) { Color = p.Color; }
    static void perVertex(const SBakeStreams& out, u32 vertex, u32)
    {
        if (out.Color)
            out.Color.at<video::SColor>(vertex) = Color;
    }
    static inline video::SColor Color{0xFFFFFFFFu};
};

template <class T>
struct PSBillboardNormalBaker {
    // One normal serves every quad of the bake, the same vector the position baker puts in
    // Position[1]; spin and velocity alignment do not change it.
    static void perBake(const core::CMatrix4<f32>& view) { Normal = -core::vector3df(view[2], view[6], view[10]); }
    static void perVertex(const SBakeStreams& out, u32 vertex, u32)
    {
        if (out.Normal)
            out.Normal.at<core::vector3df>(vertex) = Normal;
    }
    static inline core::vector3df Normal{0, 1, 0};
};

template <class T>
struct PSBillboardTexCoordsBaker {
    // The standard particle keeps the whole texture.
    static void perParticle(const T&) {}
    static void perVertex(const SBakeStreams& out, u32 vertex, u32 j)
    {
        if (out.TexCoord)
            out.TexCoord.at<core::vector2df>(vertex) = TexCoords[j];
    }
    // Indexed by template corner j, in the same order as the offsets in Position[4] to
    // Position[7]; j must stay within 0 to 3.
    static inline core::vector2df TexCoords[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
};

template <class T>
struct PSBillboardPositionBaker {
    // The camera's axes and the quad's half-axes, once per bake.
    static void perBake(const IParticleContext<T>* context, const core::CMatrix4<f32>& view)
    {
        Position[0] = core::vector3df(view[1], view[5], view[9]);
        Position[1] = -core::vector3df(view[2], view[6], view[10]);
        core::vector3df a = context->RightAxis, b = context->UpAxis;
        const core::CMatrix4<f32>* world = context->getWorldMatrixPtr();
        if (context->AxesInLocalSpace && world) {
            world->rotateVect(a);
            world->rotateVect(b);
        }
        Position[2] = a;
        Position[3] = b;
        // With both axes fixed they are used as given, unnormalised, so their lengths also scale
        // the quad.
        if (context->FixedRightAxis && context->FixedUpAxis)
            return;
        const core::vector3df r = Position[0].crossProduct(Position[1]).normalize() * 0.5f;
        Position[0].normalize();
        Position[2] = r;
        Position[3] = Position[0] * 0.5f;
        // The normal of the camera-facing plane. Crossing it with the one fixed axis gives the
        // free axis, at right angles to the fixed one.
        const core::vector3df n = Position[3].crossProduct(r);
        if (context->FixedRightAxis) {
            Position[2] = core::vector3df(context->RightAxis).normalize() * 0.5f;
            Position[3] = Position[2].crossProduct(n).normalize() * 0.5f;
        } else if (context->FixedUpAxis) {
            Position[3] = core::vector3df(context->UpAxis).normalize() * 0.5f;
            Position[2] = n.crossProduct(Position[3]).normalize() * 0.5f;
        }
    }

    // The four corner offsets of one particle.
    static void perParticle(const IParticleContext<T>* context, const T& p)
    {
        core::vector3df r = Position[2], u = Position[3];
        // Alignment replaces both axes for this particle, even fixed ones: up follows the motion
        // and right is perpendicular to it.
        if (context->AlignToVelocity) {
            u = core::vector3df(p.Velocity).normalize() * 0.5f;
            r = u.crossProduct(Position[1]).normalize() * 0.5f;
        }
        if (p.SpinAngle != 0) {
            // Spin turns the quad within its own plane, so the axis is the plane's normal.
            // RotationAxis contributes only the sign of its X, which picks the direction.
            core::vector3df m = u.crossProduct(r).normalize();
            if (p.RotationAxis.X > 0)
                m = -m;
            const SQuat q = SQuat::about(m, p.SpinAngle);
            r = q.apply(r);
            u = q.apply(u);
        }
        const f32 s = p.Size;
        // With r (0.5, 0, 0), u (0, 0.5, 0) and Size 2, corner 0 is (-1, 1, 0) and corner 1 is
        // (-1, -1, 0).
        Position[4] = (u - r) * s;
        Position[5] = (-r - u) * s;
        Position[6] = (r - u) * s;
        Position[7] = (r + u) * s;
    }

    static void perVertex(const SBakeStreams& out, const T& p, u32 vertex, u32 j)
    {
        // Pivot is added after spin and size, so it shifts the quad without being turned or
        // scaled.
        Position[8] = p.Position + Pivot + Position[4 + j];
        out.Position.at<core::vector3df>(vertex) = Position[8];
    }

    static inline core::vector3df Pivot;
    // Slots 0 and 1 hold the view axes, 2 and 3 the half right and half up axes, 4 to 7 the corner
    // offsets, and 8 the last vertex written.
    static inline core::vector3df Position[9];
};

} // namespace ps
} // namespace eng
