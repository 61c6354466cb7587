// Per-frame track evaluation of 1,000 animated nodes: position, angle rotation
// and scale channels, hinted key search. Plain timed driver: prints nanoseconds
// per channel evaluation.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_animationtracks && build-bench/bench/bench_animationtracks
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/SAnimationAccessor.h"
#include "eng/collada/IAnimationTrackEx.h"
#include "eng/scene/CEmptySceneNode.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace eng;
using namespace eng::collada;

namespace {

// The last key lies at 59 * 33 = 1947, while the clock in main wraps at KEYS * 33 = 1980.
const int NODES = 1000;
const int KEYS = 60;
const int FRAMES = 300;

// Builds an animation with one channel of KEYS keys, each holding perKey floats that rise by one
// from key to key.
SAnimation makeAnimation(int type, int perKey)
{
    SAnimation animation;
    animation.Channel.ChannelType = type;
    animation.DefaultValue = {0, 1, 0};
    animation.Channels.emplace_back();
    SAnimationKeys& keys = animation.Channels.back();
    std::vector<f32> values;
    for (int k = 0; k < KEYS; ++k) {
        keys.Times.push_back(k * 33);
        for (int c = 0; c < perKey; ++c)
            values.push_back(f32(k + c));
    }
    keys.ValueCount = u32(values.size());
    // Values is raw byte storage while ValueCount counts floats: three per key give 180 values in
    // 720 bytes.
    keys.Values.resize(values.size() * sizeof(f32));
    std::memcpy(keys.Values.data(), values.data(), keys.Values.size());
    animation.Track = CColladaDatabase::getAnimationTrackEx(&animation);
    return animation;
}

} // namespace

int main()
{
    SAnimation channels[3] = {makeAnimation(1, 3), makeAnimation(7, 1), makeAnimation(10, 3)};
    std::vector<scene::CEmptySceneNode*> nodes;
    for (int i = 0; i < NODES; ++i)
        nodes.push_back(new scene::CEmptySceneNode());
    // The nodes share the three animations, but each node keeps its own search hint per channel:
    // node 2, channel 1 uses slot 7.
    std::vector<int> hints(size_t(NODES) * 3, 0);
    const auto t0 = std::chrono::steady_clock::now();
    for (int frame = 0; frame < FRAMES; ++frame) {
        // Frame 282 gives 1974 and frame 283 wraps to 1, so the run crosses the loop point once.
        const int time = (frame * 7) % (KEYS * 33);
        for (int n = 0; n < NODES; ++n)
            for (int c = 0; c < 3; ++c)
                SAnimationAccessor(&channels[c])
                    .applyValue(time + n % 5, nodes[size_t(n)], nullptr, hints[size_t(n * 3 + c)], true);
    }
    // The clock is read before the nodes are dropped, so their teardown is not timed.
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%d nodes x 3 channels: %.1f ns per channel, %.3f ms per frame\n", NODES,
                ns / (double(FRAMES) * NODES * 3), ns / FRAMES / 1e6);
    for (scene::CEmptySceneNode* node : nodes)
        node->drop();
    return 0;
}
