/*
 * Transforms mesh vertices in place, so the template's values must already be in the output when
 * perVertex runs. perBake fetches the owner's matrix, perParticle builds the two rotations, and
 * perVertex combines them with size and position.
 */
#pragma once
// Bakers that place one copy of an arbitrary mesh per particle: scaled, turned by the
// owner, the particle's spin and its direction of motion, then moved to the particle.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PSBakeStreams.h"

#include <cmath>

namespace eng {
namespace ps {

// These keep the template's values.
template <class T>
struct PSNullColorBaker {
    static void perParticle(const T&) {}
    static void perVertex(const SBakeStreams&, u32, u32) {}
};

template <class T>
struct PSGenericNormalBaker {
    static void perBake(const core::CMatrix4<f32>&) {}
    static void perVertex(const SBakeStreams&, u32, u32) {}
};

template <class T>
struct PSGenericTexCoordsBaker {
    static void perParticle(const T&) {}
    static void perVertex(const SBakeStreams&, u32, u32) {}
};

template <class T>
struct PSGenericPositionBaker {
    static void perBake(const IParticleContext<T>* context, const core::CMatrix4<f32>&)
    {
        // Only the pointer is kept, so the matrix must stay alive until the bake ends.
        SceneNodeWorldMat = context->getWorldMatrixPtr();
    }

    static void perParticle(const IParticleContext<T>*, const T& p)
    {
        const core::vector3df d = core::vector3df(p.Velocity).normalize();
        // Axis and angle between +Z and the motion: velocity (1, 0, 0) gives axis (0, -1, 0) and a
        // quarter turn.
        const core::vector3df axis = p.Velocity.crossProduct(core::vector3df(0, 0, 1)).normalize();
        const f32 angle = static_cast<f32>(std::acos(static_cast<double>(d.Z)));
        RotMat = SQuat::about(axis, angle).toMatrix();
        if (p.SpinAngle > 0) {
            const core::vector3df a = p.RotationAxis.X > 0 ? -p.RotationAxis : p.RotationAxis;
            SpinMat = SQuat::about(a, p.SpinAngle).toMatrix();
        } else {
            // SpinMat is static, so without this reset the previous particle's spin would carry
            // over.
            SpinMat.makeIdentity();
        }
    }

    static void perVertex(const SBakeStreams& out, const T& p, u32 vertex, u32)
    {
        core::vector3df& v = out.Position.at<core::vector3df>(vertex);
        v *= p.Size;
        if (SceneNodeWorldMat)
            SceneNodeWorldMat->rotateVect(v);
        SpinMat.rotateVect(v);
        RotMat.rotateVect(v);
        // Moving comes last, so that scaling and turning act about the mesh's own origin.
        v += p.Position;
    }

    static inline core::CMatrix4<f32> SpinMat;
    static inline core::CMatrix4<f32> RotMat;
    static inline const core::CMatrix4<f32>* SceneNodeWorldMat = nullptr;
};

} // namespace ps
} // namespace eng
