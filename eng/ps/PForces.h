#pragma once
// The scene's forces: gravity and wind pull along a frame's third axis or towards its
// origin, deflectors bounce particles off a rectangle. Each reads its frame and
// parameters live from the force node that holds it.
#include "eng/ps/IParticleContext.h"
#include "eng/ps/PForce.h"
#include "eng/ps/PSRotate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {
namespace ps {

// Where a gravity or wind force points at x and how strong it is there.
struct PDirectionalForce {
    const core::CMatrix4<f32>* Frame = nullptr;
    f32 Strength = 0;
    f32 Decay = 0;
    // 0 planar, otherwise spherical.
    s32 Type = 0;

    void at(const core::vector3df& x, core::vector3df& direction, f32& magnitude) const
    {
        const core::vector3df p = Frame->getTranslation();
        f32 d;
        if (Type == 0) {
            direction = core::vector3df((*Frame)[8], (*Frame)[9], (*Frame)[10]).normalize();
            d = std::fabs(direction.dotProduct(x - p));
        } else {
            direction = p - x;
            d = direction.getLength();
            direction.normalize();
        }
        const f32 a = Strength * 1000;
        magnitude = Decay > 0 ? a * std::exp(-Decay * d) : a;
    }
};

struct PGravity : PDirectionalForce {
    template <class T, class It>
    void apply(It first, It last, IParticleContext<T>* context) const
    {
        if (!Frame)
            return;
        const f32 dt = context->DeltaTime;
        for (; first != last; ++first) {
            core::vector3df direction;
            f32 magnitude;
            at(first->Position, direction, magnitude);
            first->Velocity += direction * (dt * magnitude);
        }
    }
};

struct PWind : PDirectionalForce {
    f32 Turbulence = 0;
    f32 Frequency = 0;
    // Kept, not applied.
    f32 Scale = 0;

    template <class T, class It>
    void apply(It first, It last, IParticleContext<T>* context) const
    {
        if (!Frame)
            return;
        const f32 dt = context->DeltaTime;
        for (; first != last; ++first) {
            core::vector3df direction;
            f32 magnitude;
            at(first->Position, direction, magnitude);
            core::vector3df w = direction * (dt * magnitude);
            if (Turbulence > 0) {
                w.X += Turbulence * (dt * Frequency * gust());
                w.Y += Turbulence * (dt * Frequency * gust());
                w.Z += Turbulence * (dt * Frequency * gust());
            }
            first->Position += w * dt;
        }
    }

private:
    static f32 gust() { return static_cast<f32>(std::rand() / 2147483648.0); }
};

struct PDeflector {
    const core::CMatrix4<f32>* Frame = nullptr;
    f32 Bounce = 0;
    f32 Variation = 0;
    f32 Chaos = 0;
    f32 Friction = 0;
    f32 InheritVelocity = 0;
    f32 Width = 0;
    f32 Length = 0;

    // The rectangle of one frame: origin, unit axes and half extents.
    struct SPlane {
        core::vector3df P, A, B, N;
        f32 HalfA = 0, HalfB = 0;
        explicit SPlane(const core::CMatrix4<f32>& m, f32 width, f32 length)
            : P(m.getTranslation()), A(m[0], m[1], m[2]), B(m[4], m[5], m[6]), N(m[8], m[9], m[10])
        {
            HalfA = A.getLength() * width / 2;
            HalfB = B.getLength() * length / 2;
            A.normalize();
            B.normalize();
            N.normalize();
        }
    };

    // Deflects the particles crossing the rectangle in this step; previous is the frame
    // of the last application, updated here.
    template <class T, class It>
    void apply(It first, It last, IParticleContext<T>* context, core::CMatrix4<f32>& previous) const
    {
        if (!Frame)
            return;
        const SPlane now(*Frame, Width, Length), before(previous, Width, Length);
        const f32 dt = context->DeltaTime;
        for (; first != last; ++first)
            deflect(*first, now, before, dt, *context->getPRand());
        previous = *Frame;
    }

private:
    template <class T>
    void deflect(T& p, const SPlane& now, const SPlane& before, f32 dt, PSRandom& random) const
    {
        const core::vector3df s = p.Velocity * dt;
        const f32 ns = now.N.dotProduct(s);
        if (ns == 0)
            return;
        const f32 t = now.N.dotProduct(now.P - p.Position) / ns;
        if (!(t > 0 && t <= 1))
            return;
        const core::vector3df c = p.Position + s * t;
        const f32 offA = (c - now.P).dotProduct(now.A), offB = (c - now.P).dotProduct(now.B);
        if (!(std::fabs(offA / now.HalfA) <= 1 && std::fabs(offB / now.HalfB) <= 1))
            return;
        const f32 vn = now.N.dotProduct(p.Velocity);
        const core::vector3df vt = p.Velocity - now.N * vn;
        const f32 bounce = Bounce * Variation != 0 ? Bounce + Bounce * Variation * (random.rand() - 0.5f) : Bounce;
        const f32 n = -vn * bounce;
        core::vector3df v = now.N * n + vt * tangentFactor(n, vt.getLength(), dt * (1 - t));
        if (Chaos > 0) {
            v = turnRandomly(v, Chaos * 180, random);
            const f32 into = now.N.dotProduct(v);
            if (into < 0)
                v -= now.N * (2 * into);
        }
        if (InheritVelocity > 0)
            v += (c - (before.P + before.A * offA + before.B * offB)) * InheritVelocity;
        p.Position = c + now.N * 0.3f;
        p.Velocity = v;
    }

    // How much of the sliding speed survives the contact; friction outside 0..1 is clamped.
    f32 tangentFactor(f32 n, f32 vt, f32 tau) const
    {
        const f32 friction = std::clamp(Friction, 0.0f, 1.0f);
        if (friction == 0)
            return 1;
        if (friction == 1)
            return 0;
        const f32 keep = 1 - friction;
        const f32 slide = static_cast<f32>(std::exp(tau * std::log(static_cast<double>(keep))));
        if (n >= 0.07f * vt)
            return keep;
        if (n < 0.035f * vt)
            return slide;
        const f32 w = n / (0.035f * vt) - 1;
        return w * keep + (1 - w) * slide;
    }
};

// A force of a node's record, applied to one system. The record is the key.
template <class T, class F>
class PForceProxy : public PForce<T> {
public:
    using typename PForce<T>::ParticleItt;

    PForceProxy(const F* force, s32 priority) : PForce<T>(force, priority), Force(force) {}
    void apply(ParticleItt first, ParticleItt last, IParticleContext<T>* context) override
    {
        Force->apply(first, last, context);
    }

private:
    const F* Force;
};

// The deflector's proxy keeps the frame of its last application.
template <class T>
class PForceProxy<T, PDeflector> : public PForce<T> {
public:
    using typename PForce<T>::ParticleItt;

    PForceProxy(const PDeflector* force, s32 priority, const core::CMatrix4<f32>& frame)
        : PForce<T>(force, priority), Force(force), Previous(frame)
    {
    }
    void apply(ParticleItt first, ParticleItt last, IParticleContext<T>* context) override
    {
        Force->apply(first, last, context, Previous);
    }

private:
    const PDeflector* Force;
    core::CMatrix4<f32> Previous;
};

} // namespace ps
} // namespace eng
