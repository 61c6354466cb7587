// Audio engine throughput: the output render path (mix at 32,000 Hz, resampled to 44.1 and
// 48 kHz) and the sound-bank sequencer's Decode, in frames per second of CPU time against the
// 32,000 frames per second that real time needs (the ratio is how many times faster).
//   cmake -S . -B build-audio-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-audio-bench bench_audio && build-audio-bench/bench/bench_audio [voices]
#include "vur/src/DecoderNative.h"
#include "vur/src/VurIphone.h"
#include "vur/src/VurStream.h"

#include "support/ManualAudioOutput.h"
#include "authoring/VxnWriter.h"
#include "authoring/WavWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The mixing rate, which stays the yardstick whatever rate the output runs at.
constexpr double kRealTime = 32000.0;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Turns a frame count and a duration into a rate: 640,000 frames in 0.5 s print as 1,280,000
// frames/s, 40.0 x real time.
void Report(const char* what, double frames, double seconds)
{
    const double rate = frames / seconds;
    std::printf("%-40s %12.0f frames/s  %8.1f x real time\n", what, rate, rate / kRealTime);
}

// Renders looped voices through an output that this code pulls by hand. The output and its rate
// are set before the engine starts, and the engine is destroyed before the output is uninstalled.
void RenderPath(double hardwareRate, int voices)
{
    testkit::ManualAudioOutput::Install();
    testkit::ManualAudioOutput::Scripted().rate = hardwareRate;
    vur::VurEngine* engine = vur::VurIphone::GetVurEngine();
    engine->Initialize();
    const std::string wav = authoring::WavPcm(2, 22050, 16, authoring::Pcm16Bytes(authoring::TestSignal16(22050, 2, 9)));
    std::vector<vur::EmitterHandle> emitters;
    for (int i = 0; i < voices; ++i) {
        // Every voice points at the same wav bytes. The string stays in scope until the engine is
        // destroyed, so the pointer holds for as long as a voice may read it.
        vur::StreamMemoryBufferParams params{const_cast<char*>(wav.data()), static_cast<int>(wav.size()), true, false};
        vur::DataHandle data = engine->LoadDataSource(0, &params, 1, nullptr, 0);
        emitters.push_back(engine->CreateEmitter(data, 0, nullptr));
        engine->Play(emitters.back(), true, 0.0f);
    }
    engine->Update(0.03f);
    testkit::ManualAudioOutput* out = testkit::ManualAudioOutput::Current();
    const int frames = 512;
    // Rounds down to whole pulls: 1722 at 44,100 Hz and 1875 at 48,000 Hz. The latter is 960,000
    // output frames, reported as 640,000 mixed ones.
    const int pulls = static_cast<int>(20 * hardwareRate / frames); // 20 s of audio
    const double t0 = Now();
    for (int i = 0; i < pulls; ++i) {
        out->Pull(frames);
        // The engine's own update runs on one pull in three, inside the timed loop, so its cost is
        // part of the figure.
        if (i % 3 == 0)
            engine->Update(0.0116f);
    }
    char what[64];
    std::snprintf(what, sizeof what, "render %d voices to %.0f Hz", voices, hardwareRate);
    // Mixed frames at 32,000 Hz for that much output.
    Report(what, pulls * static_cast<double>(frames) * kRealTime / hardwareRate, Now() - t0);
    // The emitter handles are released while the engine that made them still exists.
    emitters.clear();
    vur::VurIphone::DestroyVurEngine();
    testkit::ManualAudioOutput::Uninstall();
}

// Builds a bank in memory with two states, A and B, each with its own playlist, element and
// segment, then times 2000 Decode calls. With mixing set, the state keeps changing during the run.
void SequencerDecode(bool mixing)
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
        w.states.push_back({i, i ? "B" : "A"});
        for (int to = 0; to < 2; ++to)
            w.transitions.push_back({i, to, 0, 0});
        w.segments.push_back(authoring::VxnSegment{
            authoring::Pcm16Bytes(authoring::TestSignal16(64000, 2, 3 + static_cast<uint32_t>(i))), 64000, {}});
    }
    // Two channels of 16-bit samples make 4 bytes a frame, the same 4 that sizes the buffer and
    // divides Decode's result below.
    w.channels = 2;
    w.blockAlign = 4;
    authoring::VxnRule rule;
    rule.fadeOut = 2.0f; // a change keeps two segments mixing for two seconds
    rule.fadeIn = 2.0f;
    w.rules = {rule};
    const std::string bank = w.Build();
    vur::StreamMemoryBufferParams params{const_cast<char*>(bank.data()), static_cast<int>(bank.size()), true, false};
    vur::StreamInterface* stream = vur::StreamMemoryBufferFactory(&params);
    vur::DecoderInterface* decoder = vur::DecoderNativeFactory(nullptr);
    vur::StreamCursorInterface* sc = stream->CreateNewCursor();
    auto* cursor = static_cast<vur::DecoderNativeCursor*>(decoder->CreateNewCursor(sc));
    std::vector<char> buffer(4096 * 4);
    double frames = 0;
    const double t0 = Now();
    for (int i = 0; i < 2000; ++i) {
        // Calls 0, 40, 80 ask for B and calls 20, 60, 100 for A. Twenty full buffers are 81,920
        // frames, 2.56 s at 32,000 Hz, so two-second fades fill most of the run.
        if (mixing && i % 20 == 0)
            cursor->SetInteractiveMusicState(i % 40 ? "A" : "B");
        // Counts what Decode returned, not the buffer size, so a short result adds only its own
        // frames.
        frames += cursor->Decode(buffer.data(), static_cast<int>(buffer.size())) / 4;
    }
    Report(mixing ? "sequencer Decode, changing states" : "sequencer Decode, one segment", frames, Now() - t0);
    // Taken down from the user to the used: the decoder's cursor reads through the stream's
    // cursor, so it goes first.
    decoder->DestroyCursor(cursor);
    stream->DestroyCursor(sc);
    vur::VurDelete(decoder);
    vur::VurDelete(stream);
}

} // namespace

// The optional argument is the voice count, 16 by default; text that is no number becomes 0, and
// then no emitter is made.
int main(int argc, char** argv)
{
    const int voices = argc > 1 ? std::atoi(argv[1]) : 16;
    RenderPath(44100, voices);
    RenderPath(48000, voices);
    SequencerDecode(false);
    SequencerDecode(true);
    return 0;
}
