#pragma once
// The second particle flavour: sizes per axis, atlas cells, random motion and spin rates,
// each particle knowing when it was born so that a system can be rewound.
#include "eng/core/SColor.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/vector3d.h"
#include "eng/ps/IParticleSystem.h"

#include <algorithm>

namespace eng {
namespace ps {

struct GNPSParticle {
    core::vector3d<f32> Position;
    core::vector3d<f32> Velocity;
    core::vector3d<f32> EmitDirection;
    video::SColor Color{0xFFFFFFFFu};
    f32 TexMatrix[6] = {1, 0, 0, 0, 1, 0};
    f32 TexRect[4] = {0, 0, 1, 1};
    f32 TrackOffset = 0;
    f32 TrackLength = 0;
    f32 Age = 0;
    f32 Lifetime = 0;
    core::vector3d<f32> Size;
    core::vector3d<f32> BaseSize;
    f32 SpinRate = 0;
    f32 SpinAngle = 0;
    core::vector3d<f32> RotationAxis;
    f32 MotionAngleOffset = 0;
    f32 BaseSpinRate = 0;
    core::vector3d<f32> SpinPivot;
    f32 NoiseAmplitude = 0;
    f32 BirthTime = 0;
    f32 CameraDistanceSq = 0;

    bool isDead() const { return Age >= Lifetime || Age < 0; }

    // The eight corners Position +- Size, the full size on each axis.
    void updateBBox(core::aabbox3d<f32>& box) const
    {
        for (int c = 0; c < 8; ++c)
            box.addInternalPoint(core::vector3d<f32>(Position.X + (c & 1 ? Size.X : -Size.X),
                                                     Position.Y + (c & 2 ? Size.Y : -Size.Y),
                                                     Position.Z + (c & 4 ? Size.Z : -Size.Z)));
    }
};

// Particles born at or after the time.
template <class T>
struct BornNKillCheck {
    f32 Time;
    bool operator()(const T& p) const { return p.BirthTime >= Time; }
};

// Ages a particle by the step; true when it is then dead.
template <class T>
struct AgeNKillCheck {
    f32 Delta;
    bool operator()(T& p) const
    {
        p.Age += Delta;
        return p.Age >= p.Lifetime || p.Age < 0;
    }
};

// A clock that runs back keeps the system and drops the particles born since.
template <>
inline void IParticleSystem<GNPSParticle>::rewind(f32 t)
{
    auto& particles = this->Particles;
    particles.erase(std::remove_if(particles.begin(), particles.end(), BornNKillCheck<GNPSParticle>{t}),
                    particles.end());
}

} // namespace ps
} // namespace eng
