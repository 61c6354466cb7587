// Database animators per frame: 20 animators of a 30-bone skeleton (position and rotation
// tracks per bone, 2 s of keys every 33 ms) evaluated each frame, once with the data in
// the animations and once streamed in one-second segments. Plain timed driver: prints the
// milliseconds per frame against the 33 ms frame budget.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_animators && build-bench/bench/bench_animators
#include "Ratio.h"
#include "eng/collada/CAnimationStreamingManager.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "support/SceneDatabaseBuilder.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace eng;
using namespace eng::collada;
using authoring::SceneDatabaseBuilder;

namespace {

const int ANIMATORS = 20;
const int BONES = 30;
const int KEYS = 61;
const int FRAMES = 300;

std::vector<s32> keyTimes(int from, int count)
{
    std::vector<s32> keys;
    for (int k = 0; k < count; ++k)
        keys.push_back((from + k) * 33);
    return keys;
}

template <class T>
std::vector<T> ramp(int count, int perKey)
{
    std::vector<T> values;
    for (int i = 0; i < count * perKey; ++i)
        values.push_back(T(i % 100));
    return values;
}

// Bone b: position track 2 b, rotation (quaternion) track 2 b + 1.
std::string database(bool segments)
{
    SceneDatabaseBuilder b;
    for (int bone = 0; bone < BONES; ++bone) {
        const std::string node = "bone" + std::to_string(bone);
        b.addAnimation<float>("p" + node, 1, keyTimes(0, KEYS), ramp<float>(KEYS, 3), node);
        b.addAnimation<float>("r" + node, 5, keyTimes(0, KEYS), ramp<float>(KEYS, 4), node);
        if (segments) {
            // Added last: the library may have moved.
            SAnimation& p = b.image().Animations[size_t(2 * bone)];
            SAnimation& r = b.image().Animations[size_t(2 * bone + 1)];
            for (SAnimation* a : {&p, &r}) {
                a->Channels[0].Times.clear();
                a->Channels[0].Values.clear();
                a->Channels[0].ValueCount = 0;
            }
            p.Channels[0].KeyVector = 0;
            p.Channels[0].ValueVector = 2 * bone + 1;
            r.Channels[0].KeyVector = 0;
            r.Channels[0].ValueVector = 2 * bone + 2;
        }
    }
    if (segments) {
        for (int s = 0; s < 2; ++s) {
            const int first = s * (KEYS / 2);
            const int count = KEYS / 2 + 1;
            std::vector<SceneDatabaseBuilder::SegmentVector> vectors = {
                SceneDatabaseBuilder::segmentVector(keyTimes(first, count))};
            for (int bone = 0; bone < BONES; ++bone) {
                vectors.push_back(SceneDatabaseBuilder::segmentVector(ramp<float>(count, 3)));
                vectors.push_back(SceneDatabaseBuilder::segmentVector(ramp<float>(count, 4)));
            }
            b.addSegment(first * 33, (first + count - 1) * 33, vectors, true);
        }
    }
    *b.image().DefaultClip = {"all", 0, (KEYS - 1) * 33};
    b.image().SharedKeys = true;
    return testkit::registerAs(b, segments ? "bench_segments.bdae" : "bench_tracks.bdae");
}

// The milliseconds per frame, or a negative figure when the database gives no animator (said).
double frameMs(const std::string& path)
{
    CColladaDatabase db(path.c_str());
    std::vector<CSceneNodeAnimator*> animators;
    std::vector<std::vector<u8>> targets(ANIMATORS);
    for (int a = 0; a < ANIMATORS; ++a) {
        CSceneNodeAnimator* animator = db.constructAnimator();
        if (!animator) {
            std::fprintf(stderr, "bench_animators: %s gives no animator: case skipped\n", path.c_str());
            for (CSceneNodeAnimator* made : animators)
                made->drop();
            return -1;
        }
        targets[size_t(a)].resize(size_t(animator->getTargetsSize()));
        int offset = 0;
        for (int i = 0; i < animator->getTargetCount(); ++i) {
            animator->setTarget(i, targets[size_t(a)].data() + offset, nullptr);
            offset += animator->getTargetSize(i);
        }
        animators.push_back(animator);
    }
    const double seconds = bench::BestSeconds([&] {
        for (int frame = 0; frame < FRAMES; ++frame)
            for (int a = 0; a < ANIMATORS; ++a)
                animators[size_t(a)]->computeAnimationValues(u32(frame * 33 + a));
    });
    if (!db.getData()->AnimationSegments.empty() && !animators[0]->getCurrentBlock())
        std::printf("no streamed block: the figure measures nothing\n");
    for (CSceneNodeAnimator* animator : animators)
        animator->drop();
    return seconds * 1000 / FRAMES;
}

} // namespace

int main()
{
    // No device: the databases are read from disk by a manager of their own.
    boost::intrusive_ptr<CResFileManager> files(new CResFileManager(nullptr), false);
    CAnimationStreamingManager streaming(1 << 20);
    const double inTracks = frameMs(database(false));
    const double streamed = frameMs(database(true));
    if (inTracks < 0 || streamed < 0) {
        for (const auto& [name, ms] : {std::pair{"with the keys in the animations", inTracks}, std::pair{"streamed", streamed}})
            if (ms >= 0)
                std::printf("%d animators x %d tracks: %.3f ms per frame %s (budget 33 ms)\n", ANIMATORS, 2 * BONES, ms,
                            name);
        return 1;
    }
    std::printf("%d animators x %d tracks: %.3f ms per frame with the keys in the animations, %.3f ms streamed "
                "(budget 33 ms)\n",
                ANIMATORS, 2 * BONES, inTracks, streamed);
    return 0;
}
