// Reads arbitrary bytes as a "VurN" sound bank: the chunk walk, the tables, then sequencing
// through state changes, snapshots and rewinds.
#include "vur/src/DecoderNative.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"
#include "driver/Seeds.h"
#include "authoring/VxnWriter.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Plays the input as a sound bank from a memory stream. One decoder cursor decodes in 2050-byte
// steps while the music state is set and the position is moved back, then it is reset and decodes
// again, and a second cursor goes over the same decoder. Each decoder cursor reads through a
// stream cursor, so it is destroyed before that stream cursor, and the decoder and the stream go
// last. The seeds are two-state banks that differ only in their transition rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The 1 MiB limit (1,048,576 bytes) also keeps the size within the int that the stream
    // parameters take.
    if (size > (1u << 20))
        return 0;
    vur::StreamMemoryBufferParams params{const_cast<uint8_t*>(data), static_cast<int>(size), true, false};
    vur::StreamInterface* stream = vur::StreamMemoryBufferFactory(&params);
    vur::DecoderInterface* decoder = vur::DecoderNativeFactory(nullptr);
    if (vur::StreamCursorInterface* sc = stream->CreateNewCursor()) {
        auto* dc = static_cast<vur::DecoderNativeCursor*>(decoder->CreateNewCursor(sc));
        if (dc) {
            std::vector<unsigned char> buf(2050);
            const char* names[] = {"", "a", "b", "state", "A"};
            // The cap of 48 rounds ends the run for a bank that loops for ever, where HasData
            // alone might never turn false.
            for (int i = 0; i < 48 && dc->HasData(); ++i) {
                if (i % 5 == 2)
                    dc->SetInteractiveMusicState(names[i % 5]);
                dc->Decode(buf.data(), static_cast<int>(buf.size()));
                // Rounds 6, 13, 20, 27, 34 and 41 ask for half of the limit as it stands at that
                // moment, so a limit of 1000 asks for 500.
                if (i % 7 == 6)
                    dc->Rewind(dc->GetRewindLimit() / 2);
            }
            dc->Reset();
            dc->Decode(buf.data(), 1000);
            // A second cursor shares the tables.
            if (vur::StreamCursorInterface* sc2 = stream->CreateNewCursor()) {
                vur::DecoderCursorInterface* dc2 = decoder->CreateNewCursor(sc2);
                if (dc2)
                    dc2->Decode(buf.data(), 1000);
                decoder->DestroyCursor(dc2);
                stream->DestroyCursor(sc2);
            }
            decoder->DestroyCursor(dc);
        }
        stream->DestroyCursor(sc);
    }
    vur::VurDelete(decoder);
    vur::VurDelete(stream);
    vur::VurNativeSubDecoder::Clean();
    return 0;
}

namespace {

// Two states ("A" and "state") over two looping segments; every change takes the one rule.
std::string StatesBank(const authoring::VxnRule& rule)
{
    authoring::VxnWriter w;
    for (int i = 0; i < 2; ++i) {
        w.playlists.push_back({0, -1});
        authoring::VxnGroup g;
        g.playlist = i;
        w.groups.push_back(g);
        authoring::VxnElement e;
        e.playlist = i;
        e.segment = i;
        e.loops = -1;
        w.elements.push_back(e);
        // The first segment is built from the value 100 and the second from 200, so the two can be
        // told apart.
        w.segments.push_back(authoring::ConstantPcmSegment(static_cast<int16_t>(100 * (i + 1)), 300, 1, {50, 150}));
        for (int to = 0; to < 2; ++to)
            w.transitions.push_back({i, to, 0, 0});
    }
    w.states = {{0, "A"}, {1, "state"}};
    w.rules = {rule};
    return w.Build();
}

} // namespace

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    authoring::VxnRule plain;
    seeds.push_back(StatesBank(plain));
    authoring::VxnRule faded;
    faded.synchronous = 1;
    faded.exitPoint = 1;
    faded.fadeIn = 0.01f;
    faded.fadeOut = 0.02f;
    faded.fadeOutDelay = 0.005f;
    seeds.push_back(StatesBank(faded));
    // Rule times no bank should hold: they must neither hang nor overflow the sequencer.
    authoring::VxnRule wild;
    // A NaN makes every ordered comparison false, so a range test such as "below zero" does not
    // catch it, and 1.0e30 is far beyond any 64-bit integer count.
    wild.fadeIn = std::numeric_limits<float>::quiet_NaN();
    wild.fadeOut = 1.0e30f;
    wild.fadeOutDelay = -1.0e30f;
    seeds.push_back(StatesBank(wild));
}
