// libFuzzer target: streamed animation segment data, prepared into vectors and then searched
// and read by a track through the accessor, with each key encoding; bad data must give no
// vectors or only reads inside the data.
#include "driver/Seeds.h"
#include "eng/collada/CAnimationSegmentData.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/SAnimationAccessor.h"
#include "eng/core/vector3d.h"
#include "support/SceneDatabaseBuilder.h"

#include <string>
#include <vector>

// Prepares the input as a set of vectors, then plays it through a hand-made animation with two
// channels. Each pass of the outer loop reads the same vectors under another key encoding for
// channel 0, samples values, searches channel 1 for keys with and without a hint, and asks both
// channels for their length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng::collada;
    SAnimationData vectors;
    // The size is tested before the cast, which would otherwise cut it to 32 bits.
    if (size > 0xFFFFFFFFu || !prepareSegmentData(data, eng::u32(size), vectors))
        return 0;
    SAnimation animation;
    animation.Channel.ChannelType = 1;
    // Channel 0 uses vectors 0 and 1, channel 1 uses 2 and 3. The input may hold fewer, as the
    // first seed does.
    animation.Channels.resize(2);
    animation.Channels[0].KeyVector = 0;
    animation.Channels[0].ValueVector = 1;
    animation.Channels[1].KeyVector = 2;
    animation.Channels[1].ValueVector = 3;
    animation.Track = CColladaDatabase::getAnimationTrackEx(&animation);
    SKeyCache cache;
    for (int encoding : {EKE_INT32_MS, EKE_U16_FRAMES, EKE_U8_FRAMES}) {
        animation.Channels[0].KeyEncoding = encoding;
        SAnimationAccessor acc(&animation, &vectors, &cache);
        // Carried from one time to the next, so later searches start from an earlier result.
        int hint = 0;
        // Covers a time before zero, ordinary times, and the largest int.
        for (int time : {-40, 0, 33, 999, 1000, 123456, 0x7FFFFFFF}) {
            eng::core::vector3d<eng::f32> value;
            acc.getValue(time, &value, hint, true);
            int key = 0;
            float fraction = 0;
            acc.findKeyFrameNo(1, time, key, fraction);
            acc.findKeyFrameNo(1, time, key, fraction, hint);
        }
        acc.getLength(0);
        acc.getLength(1);
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    typedef authoring::SceneDatabaseBuilder B;
    auto add = [&](const std::vector<B::SegmentVector>& v) {
        const std::vector<uint8_t> bytes = B::segmentData(v);
        seeds.emplace_back(bytes.begin(), bytes.end());
    };
    // Three keys with nine floats, three for each key.
    add({B::segmentVector(std::vector<eng::s32>{0, 100, 200}),
         B::segmentVector(std::vector<float>{0, 0, 0, 1, 2, 3, 4, 5, 6})});
    add({B::segmentVector(std::vector<eng::u16>{0, 3, 6}), B::segmentVector(std::vector<short>{1, 2, 3, 4, 5, 6}),
         B::segmentVector(std::vector<eng::u8>{0, 30, 60}), B::segmentVector(std::vector<float>{1, 2, 3})});
    add({});
}
