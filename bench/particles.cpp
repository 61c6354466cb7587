// Particle step cost: 16,250 particles of which every other one expires in the same step,
// removed in the node's one stable pass, against removing them one by one with the rest
// shifted down each time. Then a scene database's standard particle system: one update and
// one bake of its billboards for 100, 1,000 and 16,384 live particles, beside what bounds
// them: sorting as many floats, drawing random numbers, copying 16,384 quads.
// Plain timed driver: prints milliseconds per step.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_particles && build-bench/bench/bench_particles
#include "eng/collada/CParticleSystemSceneNode.h"
#include "eng/scene/CParticleSystemSceneNode.h"
#include "support/SceneTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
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

// A standard node given its material as its scene root would.
struct StandardNode : collada::CParticleSystemSceneNode {
    using CParticleSystemSceneNode::CParticleSystemSceneNode;
    void give(const boost::intrusive_ptr<video::CMaterial>& material) { Materials.push_back(material); }
};

// Milliseconds of one update and of one bake, with `count` particles alive throughout.
void standardStep(u32 count, double& updateMs, double& bakeMs)
{
    testkit::SceneTestDriver driver;
    collada::SEmitter emitter;
    emitter.Id = "bench";
    emitter.MaxParticles = s32(count);
    emitter.BirthRate = 1e7f;
    emitter.Life = 1e6f;
    emitter.TargetSize = 1;
    emitter.Speed = 1;
    emitter.EmitterType = 0;
    emitter.DomainSize[0] = emitter.DomainSize[1] = emitter.DomainSize[2] = 10;
    emitter.SpinTime = 2;
    boost::intrusive_ptr<StandardNode> node(new StandardNode(nullptr, &emitter, {}, nullptr), false);
    node->initParticleSystem(&driver, true);
    node->give(testkit::makeSceneMaterial(&driver, "particles", true));
    node->init();
    u32 t = 1000;
    node->onAnimate(t);
    if (node->getParticleCount() != count)
        std::printf("unexpected count %u\n", node->getParticleCount());
    updateMs = bestMs([&] { node->onAnimate(t += 16); });
    bakeMs = bestMs([&] { node->render(nullptr); });
    collada::CParticleSystemSceneNode::deleteSharedBuffer();
}

double sortMs(u32 count)
{
    std::minstd_rand random(7);
    std::vector<f32> keys(count);
    for (f32& k : keys)
        k = f32(random());
    return bestMs([&] {
        std::vector<f32> copy = keys;
        std::sort(copy.begin(), copy.end());
    });
}

// Six draws per particle, as births and spin take them.
double randomMs(u32 count)
{
    std::minstd_rand random(7);
    u32 sink = 0;
    const double ms = bestMs([&] {
        for (u32 i = 0; i < 6 * count; ++i)
            sink += random();
    });
    if (sink == 1)
        std::printf(" ");
    return ms;
}

// 16,384 quads of four 36-byte billboard vertices.
double quadCopyMs()
{
    std::vector<u8> from(16384u * 4 * 36, 1), to(from.size());
    return bestMs([&] { std::memcpy(to.data(), from.data(), from.size()); });
}

} // namespace

int main()
{
    std::printf("%u particles, half expiring in one step\n", Count);
    std::printf("  node step (one stable pass): %8.3f ms\n", nodeStepMs());
    std::printf("  removal shifting the rest:   %8.3f ms\n", shiftingMs());
    std::printf("standard particle system (billboards)\n");
    std::printf("  %6s %10s %10s %14s %14s\n", "live", "update ms", "bake ms", "sort floats ms", "6n randoms ms");
    for (u32 count : {100u, 1000u, 16384u}) {
        double update = 0, bake = 0;
        standardStep(count, update, bake);
        std::printf("  %6u %10.3f %10.3f %14.3f %14.3f\n", count, update, bake, sortMs(count), randomMs(count));
    }
    std::printf("  memcpy of 16,384 quads: %.3f ms\n", quadCopyMs());
    return 0;
}
