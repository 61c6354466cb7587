// Reads arbitrary bytes as a run of effect-file key tracks of the three value types and samples each.
#include "EffectEditor/Efflib/LoadKeyData.h"
#include "driver/Seeds.h"
#include "eng/io/IReadFile.h"
#include "authoring/EffectFileWriter.h"

#include <cstddef>
#include <cstdint>

namespace {

// Up to sixteen tracks are read back to back from one shared file cursor, the value type cycling
// int, float, vector with the index. Each track is sampled even when its load failed, so
// getDataAtTime also meets partly filled tracks. A failed load then ends the run.
template <class T>
bool readAndSample(eng::io::IReadFile& file)
{
    CKeyData<T> track;
    const bool ok = LoadKeyData(track, file);
    for (int ms : {-10, 0, 33, 400, 100000})
        (void)track.getDataAtTime(ms);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eng::io::IReadFile* f = eng::io::createMemoryReadFile(data, (long)size, "fuzz.beff", false);
    for (int i = 0; i < 16; ++i) {
        const bool ok = i % 3 == 0 ? readAndSample<int>(*f)
                        : i % 3 == 1 ? readAndSample<float>(*f)
                                     : readAndSample<eng::core::vector3d<float>>(*f);
        if (!ok)
            break;
    }
    f->drop();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    authoring::EffectFileWriter w;
    // Written in the order the reader cycles through, int, float, vector, so each track meets its
    // own type.
    w.IntTrack({{0, 0}, {3, 255}}).FloatTrack({{0, 0.5f}, {10, 1.0f}}, true).VectorTrack({{0, {0, 1, 0}}, {5, {1, 0, 0}}});
    seeds.push_back(w.Bytes());
    seeds.push_back(authoring::EffectFileWriter().IntTrack({}).Bytes());
}
