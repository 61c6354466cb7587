// Particle step cost: 16,250 particles of which every other one expires in the same step,
// removed in the node's one stable pass, against removing them one by one with the rest
// shifted down each time. Plain timed driver: prints milliseconds per step.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_particles && build-bench/bench/bench_particles
#include "eng/scene/CParticleSystemSceneNode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace eng;
using namespace eng::scene;

namespace {

constexpr u32 Count = CParticleSystemSceneNode::MaxParticles;

// Hands out the whole batch once.
class OnceEmitter : public IParticleEmitter {
public:
    explicit OnceEmitter(std::vector<SParticle> batch) : Batch(std::move(batch)) {}
    s32 emitt(u32, u32, SParticle*& out) override
    {
        if (Given)
            return 0;
        Given = true;
        out = Batch.data();
        return (s32)Batch.size();
    }
    void setDirection(const core::vector3d<f32>&) override {}
    void setMinParticlesPerSecond(u32) override {}
    void setMaxParticlesPerSecond(u32) override {}
    void setMinStartColor(const video::SColor&) override {}
    void setMaxStartColor(const video::SColor&) override {}
    const core::vector3d<f32>& getDirection() const override { return Direction; }
    u32 getMinParticlesPerSecond() const override { return 1; }
    u32 getMaxParticlesPerSecond() const override { return 1; }
    const video::SColor& getMinStartColor() const override { return Color; }
    const video::SColor& getMaxStartColor() const override { return Color; }

private:
    std::vector<SParticle> Batch;
    bool Given = false;
    core::vector3d<f32> Direction;
    video::SColor Color;
};

// Every other particle dies at time 50.
std::vector<SParticle> batch()
{
    std::vector<SParticle> out(Count);
    for (u32 i = 0; i < Count; ++i) {
        out[i] = SParticle{};
        out[i].deathTime = i % 2 ? 50 : 100000;
        out[i].velocity = core::vector3d<f32>(0.001f, 0, 0);
    }
    return out;
}

template <class F>
double bestMs(F&& run)
{
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

double nodeStepMs()
{
    return bestMs([] {
        boost::intrusive_ptr<CParticleSystemSceneNode> node(new CParticleSystemSceneNode(true, -1), false);
        IParticleEmitter* emitter = new OnceEmitter(batch());
        node->setEmitter(emitter);
        emitter->drop();
        node->doParticleSystem(1);
        node->doParticleSystem(2);
        node->doParticleSystem(100);
        if (node->getNumberOfParticles() != Count / 2)
            std::printf("unexpected count %u\n", node->getNumberOfParticles());
    });
}

double shiftingMs()
{
    return bestMs([] {
        std::vector<SParticle> particles = batch();
        for (std::size_t i = 0; i < particles.size();) {
            if (particles[i].deathTime < 100) {
                particles.erase(particles.begin() + (std::ptrdiff_t)i);
                continue;
            }
            particles[i].position += particles[i].velocity;
            ++i;
        }
    });
}

} // namespace

int main()
{
    std::printf("%u particles, half expiring in one step\n", Count);
    std::printf("  node step (one stable pass): %8.3f ms\n", nodeStepMs());
    std::printf("  removal shifting the rest:   %8.3f ms\n", shiftingMs());
    return 0;
}
