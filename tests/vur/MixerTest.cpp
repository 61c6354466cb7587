/*
 * Drives the software mixer with no audio device and compares the 16-bit stereo it produces with
 * values worked out by hand. The fixture sets a 32000 Hz output rate and a 512-frame period, makes
 * an active driver, and creates sources through it. A typical test uploads PCM to a source, starts
 * it, and pulls frames through the driver, so gain, pan, resampling and ramps show up in the
 * interleaved output. Other tests read a source's computed gain, pitch or state directly. Gains
 * and resampling steps are Q14 numbers, where 16384 stands for 1.0.
 */
#include "vur/src/VurDriverCallback.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {
namespace test_MixerTest {

using namespace vur;

namespace {

// Smallest concrete driver: suspend and resume do nothing, and source creation passes the untyped
// arguments on to AddSource. trackParams must really point to a TrackParams and param to an int,
// because both are cast unchecked.
class TestDriver : public DriverCallbackInterface {
public:
    void Suspend() override {}
    void Resume() override {}
    DriverSourceInterface* CreateDriverSource(void* trackParams, void* param, int) override
    {
        if (trackParams == nullptr)
            return nullptr;
        // The ring size comes from param. A null pointer gives 3 buffers, while a pointer to 0 is
        // passed on as 0, which the dead-source test depends on.
        int count = param ? *static_cast<int*>(param) : 3;
        return AddSource(*static_cast<TrackParams*>(trackParams), count);
    }
    void DestroyDriverSource(DriverSourceInterface* source) override { RemoveSource(source); }
};

TrackParams Format(int channels, int rate, int bits = 16)
{
    TrackParams t;
    t.channels = channels;
    t.sampleRate = rate;
    t.bitsPerSample = bits;
    return t;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rate and period are static, so they outlive a test and are set again before each one.
        // 512 / 32000 gives a callback of 16 ms, the figure behind the pitch glide numbers further
        // down.
        DriverCallbackSourceInterface::SetDriverSampleRate(32000);
        DriverCallbackSourceInterface::SetDriverCallbackPeriod(512.0f / 32000.0f);
        driver = std::make_unique<TestDriver>();
        driver->Init(nullptr);
        driver->SetActive(true);
    }

    DriverCallbackSourceInterface* Create(int channels, int rate, int bits = 16)
    {
        TrackParams t = Format(channels, rate, bits);
        auto* s = static_cast<DriverCallbackSourceInterface*>(driver->CreateDriverSource(&t, nullptr, 0));
        EXPECT_NE(s, nullptr);
        return s;
    }

    // Pulls one callback's worth of interleaved stereo. The buffer is prefilled with 12345 so that
    // silence written by the mixer (zeros) can be told from a buffer it never touched.
    std::vector<short> Mix(int frames)
    {
        std::vector<short> out(static_cast<size_t>(frames) * 2, 12345);
        driver->FillBuffer(out.data(), frames);
        return out;
    }

    // Makes the position relative to the listener before setting it, so x alone decides the pan: 1
    // is fully right and -1 fully left, whatever the listener's placement.
    void SetRelativePosition(DriverCallbackSourceInterface* s, float x, float y, float z)
    {
        int32_t rel = 1;
        s->Set3DParameter(0, &rel);
        float pos[3] = {x, y, z};
        s->Set3DParameter(8, pos);
    }

    std::unique_ptr<TestDriver> driver;
};

TEST_F(MixerTest, MonoGainAndPanTable)
{
    // Each sample is multiplied by a Q14 gain and shifted right by 14. Centred, 10000 * 11585 >>
    // 14 is 7070 and the negative gives -7071, since the shift rounds down. Hard right at gain
    // 0.5, 1000 * 8192 >> 14 is 500.
    struct Case {
        float x;
        float gain;
        int16_t sample;
        short left, right;
    };
    // Hand-computed: centred pan 11585/16384 each side; shifts are arithmetic.
    const Case cases[] = {
        {0.0f, 1.0f, 10000, 7070, 7070},
        {0.0f, 1.0f, -10000, -7071, -7071},
        {1.0f, 0.5f, 1000, 0, 500},
        {-1.0f, 0.25f, -3000, -750, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        auto* s = Create(1, 32000);
        // 600 frames are well over the 256 mixed, so the voice doesn't run out and its closing
        // fade stays out of the comparison.
        std::vector<int16_t> data(600, c.sample);
        // The centred cases set no position at all, so they also cover a new source's default
        // placement.
        if (c.x != 0.0f)
            SetRelativePosition(s, c.x, 0, 0);
        s->SetGain(c.gain);
        s->UploadData(data.data(), static_cast<int>(data.size() * 2));
        s->Play();
        auto out = Mix(256);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(out[2 * i], c.left) << i;
            ASSERT_EQ(out[2 * i + 1], c.right) << i;
        }
        // Voices are summed, so a source left playing would add itself to the next case's output.
        driver->DestroyDriverSource(s);
    }
}

TEST_F(MixerTest, StereoSourceKeepsChannelsApart)
{
    // A stereo source takes gain but no pan: 0.75 is 12288 in Q14, so 2000 becomes 1500 on the
    // left and -4000 becomes -3000 on the right.
    auto* s = Create(2, 32000);
    std::vector<int16_t> data;
    for (int i = 0; i < 300; ++i) {
        data.push_back(2000);
        data.push_back(-4000);
    }
    s->SetGain(0.75f);
    s->UploadData(data.data(), static_cast<int>(data.size() * 2));
    s->Play();
    auto out = Mix(128);
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(out[2 * i], 1500);
        ASSERT_EQ(out[2 * i + 1], -3000);
    }
    // Equal source and output rates advance one whole source frame per output frame, 16384 in Q14.
    // The offset counts bytes, 4 for each 16-bit stereo frame.
    EXPECT_EQ(s->GetResamplingStep(), 16384);
    EXPECT_EQ(s->GetByteOffset(), 128 * 4);
}

TEST_F(MixerTest, SumsSaturateInsteadOfWrapping)
{
    std::vector<int16_t> data;
    for (int i = 0; i < 200; ++i) {
        data.push_back(30000);
        data.push_back(-30000);
    }
    // Two full-scale voices add up to 60000 and -60000, beyond 16 bits. Wrapping would turn 60000
    // into -5536, so the sum has to be held in a wider type and clamped on the way out.
    for (int k = 0; k < 2; ++k) {
        auto* s = Create(2, 32000);
        s->UploadData(data.data(), static_cast<int>(data.size() * 2));
        s->Play();
    }
    auto out = Mix(64);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(out[2 * i], 32767);
        ASSERT_EQ(out[2 * i + 1], -32768);
    }
}

TEST_F(MixerTest, Resamples16kHzAcrossBuffersAndPasses)
{
    auto* s = Create(2, 16000);
    // A ramp of 100 per source frame; at half speed each output frame adds 50.
    std::vector<int16_t> a, b;
    for (int k = 0; k < 100; ++k) {
        a.push_back(static_cast<int16_t>(k * 100));
        a.push_back(static_cast<int16_t>(-k * 100));
    }
    // The second buffer carries the ramp on from where the first ends, so a fault at the seam
    // would break the straight line. Output frame 199 sits at source frame 99.5, halfway between
    // 9900 in the first buffer and 10000 in the second, giving 9950.
    for (int k = 100; k < 300; ++k) {
        b.push_back(static_cast<int16_t>(k * 100));
        b.push_back(static_cast<int16_t>(-k * 100));
    }
    s->UploadData(a.data(), static_cast<int>(a.size() * 2));
    s->UploadData(b.data(), static_cast<int>(b.size() * 2));
    s->Play();
    auto out = Mix(256);
    EXPECT_EQ(s->GetResamplingStep(), 8192);
    // Frames 199 to 201 straddle the buffer boundary, and odd frames need interpolation while even
    // ones land on a source frame.
    for (int i : {0, 1, 3, 7, 199, 200, 201, 255}) {
        EXPECT_EQ(out[2 * i], 50 * i) << i;
        EXPECT_EQ(out[2 * i + 1], -50 * i) << i;
    }
    // The next pass continues where this one stopped.
    auto next = Mix(64);
    // The first pass used 256 / 2 = 128 source frames, so this one must open on frame 128 with
    // 12800. Restarting or losing the fractional position would show here.
    EXPECT_EQ(next[0], 50 * 256);
    EXPECT_EQ(next[2 * 5], 50 * 261);
}

TEST_F(MixerTest, Resamples44kHzByLinearInterpolation)
{
    auto* s = Create(2, 44100);
    std::vector<int16_t> data;
    // 512 output frames use about 706 source frames, so 800 are enough to keep the voice from
    // ending inside the pass.
    for (int k = 0; k < 800; ++k) {
        data.push_back(static_cast<int16_t>(k * 16));
        data.push_back(static_cast<int16_t>(k * 16));
    }
    s->UploadData(data.data(), static_cast<int>(data.size() * 2));
    s->Play();
    auto out = Mix(512);
    // 44100 / 32000 * 16384 is 22579.2, cut to 22579. Frame 100 then falls at source position
    // 137.81, and 137.81 * 16 is 2204.98, cut to 2204.
    EXPECT_EQ(s->GetResamplingStep(), 22579);
    // Frame i lands at i * 22579 / 16384 source frames; values hand-computed.
    const std::pair<int, short> points[] = {{0, 0}, {1, 22}, {2, 44}, {10, 220}, {100, 2204}};
    for (auto [i, v] : points) {
        EXPECT_EQ(out[2 * i], v) << i;
        EXPECT_EQ(out[2 * i + 1], v) << i;
    }
}

TEST_F(MixerTest, RateRatioPicksThePath)
{
    auto* a = Create(1, 22050);
    auto* b = Create(1, 32000);
    // The samples are silent because just the steps matter here. Both voices play in the same pass
    // and must keep separate steps: 22050 / 32000 * 16384 is cut to 11289, while the other source
    // stays at 16384.
    std::vector<int16_t> data(2000, 0);
    for (auto* s : {a, b}) {
        s->UploadData(data.data(), static_cast<int>(data.size() * 2));
        s->Play();
    }
    Mix(64);
    EXPECT_EQ(a->GetResamplingStep(), 11289);
    EXPECT_EQ(b->GetResamplingStep(), 16384);
}

TEST_F(MixerTest, GainAndPitchLimits)
{
    auto* s = Create(1, 32000);
    // Pitch is held between 1 / 16384, the smallest non-zero Q14 value, and 2. The lower bound
    // keeps a request for 0 from giving a pitch of zero. Gain is held between 0 and 1.
    s->SetPitch(3.0f);
    EXPECT_FLOAT_EQ(s->GetPitch(), 2.0f);
    s->SetPitch(0.0f);
    EXPECT_FLOAT_EQ(s->GetPitch(), 1.0f / 16384.0f);
    s->SetGain(1.5f);
    EXPECT_FLOAT_EQ(s->GetGain(), 1.0f);
    s->SetGain(-0.5f);
    EXPECT_FLOAT_EQ(s->GetGain(), 0.0f);
}

TEST_F(MixerTest, DistanceModels)
{
    // One row per situation: d is the distance and q14 the expected gain. Model 4 falls linearly
    // from ref to max, so 55 gives 1 - 45 / 90 = 0.5, or 8192, and distances outside that range
    // are clamped. Model 1 doesn't clamp below ref, so 0.5 gives 32768, a gain of 2. In model 6,
    // 40 is first clamped to max 20, then (20 / 10) to the power -2 gives 4096. Model 0 ignores
    // distance.
    struct Case {
        int model;
        float ref, max, rolloff, d;
        int32_t q14;
    };
    const Case cases[] = {
        {4, 10, 100, 1, 55, 8192},    {4, 10, 100, 1, 200, 0},     {4, 10, 100, 1, 5, 16384},
        {4, 10, 100, 1, 32.5f, 12288}, {3, 10, 100, 1, 200, 0},    {2, 1, 1000, 1, 4, 4096},
        {2, 1, 1000, 1, 0.5f, 16384}, {1, 1, 1000, 1, 0.5f, 32768}, {5, 10, 100, 1, 40, 4096},
        {6, 10, 100, 1, 5, 16384},    {6, 10, 20, 2, 40, 4096},    {0, 10, 100, 1, 55, 16384},
    };
    auto* s = Create(1, 32000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " d " << c.d);
        Vur3DGeneralParameters g{1.0f, 343.3f, c.model};
        ListenerParameters l{{0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}};
        DriverCallbackSourceInterface::Set3DParameters(l, g);
        // Set3DParameter takes a pointer to non-const data, hence the casts on the constant table.
        s->Set3DParameter(2, const_cast<float*>(&c.ref));
        s->Set3DParameter(1, const_cast<float*>(&c.max));
        s->Set3DParameter(3, const_cast<float*>(&c.rolloff));
        // With the listener at the origin, a position on one axis makes its coordinate the
        // distance.
        float pos[3] = {0, c.d, 0};
        s->Set3DParameter(8, pos);
        EXPECT_EQ(s->ComputeDistanceGain(), c.q14);
    }
}

TEST_F(MixerTest, DistanceModelFourInTheMix)
{
    int32_t model = 4;
    // Parameter numbers on the driver and on a source are separate sets: 2 selects the distance
    // model here, but the reference distance on the source below.
    driver->Set3DParameter(2, &model);
    auto* s = Create(1, 32000);
    float ref = 10, max = 100, pos[3] = {0, 0, -55};
    s->Set3DParameter(2, &ref);
    s->Set3DParameter(1, &max);
    s->Set3DParameter(8, pos);
    std::vector<int16_t> data(300, 10000);
    s->UploadData(data.data(), static_cast<int>(data.size() * 2));
    s->Play();
    auto out = Mix(64);
    // Straight ahead: distance 0.5 -> 8192, pan 11585 -> 5792; 5792 * 10000 >> 14.
    EXPECT_EQ(out[0], 3535);
    EXPECT_EQ(out[1], 3535);
}

TEST_F(MixerTest, VoiceEndingMidPassFadesOutAndReportsPlayedOut)
{
    auto* s = Create(1, 32000);
    SetRelativePosition(s, 1, 0, 0); // right gain 16384, left 0
    std::vector<int16_t> data(50, 10000);
    s->UploadData(data.data(), static_cast<int>(data.size() * 2));
    s->Play();
    // States as these tests see them: 0 new or reset, 1 playing, 2 paused, 3 stopped or played
    // out, -1 unusable.
    EXPECT_EQ(s->GetState(), 1);
    auto out = Mix(512);
    // 50 frames left, ramp 96: the fade covers all 50, 327 per frame.
    EXPECT_EQ(out[1], 9800);
    // The gain drops before each sample is scaled. Frame 0 uses 16384 - 327 = 16057, frame 24 uses
    // 16384 - 25 * 327 = 8209 and frame 49 uses 34, which gives 9800, 5010 and 20.
    EXPECT_EQ(out[2 * 24 + 1], 5010);
    EXPECT_EQ(out[2 * 49 + 1], 20);
    for (int i = 1; i < 50; ++i)
        ASSERT_LE(out[2 * i + 1], out[2 * (i - 1) + 1]);
    // Past the last source frame the rest of the pass must be written as silence, not left at the
    // prefill value.
    for (int i = 50; i < 512; ++i)
        ASSERT_EQ(out[2 * i + 1], 0);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(out[2 * i], 0);
    // Running dry changes the state without a call to Stop, and the source asks for data again.
    EXPECT_EQ(s->GetState(), 3);
    EXPECT_TRUE(s->NeedData());
}

TEST_F(MixerTest, PausedVoiceRampsUpFromSilence)
{
    auto* s = Create(2, 32000);
    std::vector<int16_t> data(2 * 2000, 8000);
    s->UploadData(data.data(), static_cast<int>(data.size() * 2));
    s->Play();
    // A first start is at full gain from frame 0; the ramp belongs to resuming after a pause.
    EXPECT_EQ(Mix(64)[0], 8000);
    s->Pause();
    EXPECT_EQ(s->GetState(), 2);
    // A paused voice is silent from the first frame of the next pass, with no fade-out.
    EXPECT_EQ(Mix(64)[0], 0);
    s->Play();
    auto out = Mix(256);
    // 96-frame ramp from 0 by 16384 / 96 = 170 per frame.
    EXPECT_EQ(out[0], 83);
    // The step is added before scaling, so frame 0 has gain 170 and yields 83, and frame 95 has 96
    // * 170 = 16320 and yields 7968. The rounding shortfall to 16384 must be gone by the next
    // pass, where the output is 8000 again.
    EXPECT_EQ(out[2 * 95], (16320 * 8000) >> 14);
    for (int i = 1; i < 96; ++i)
        ASSERT_GT(out[2 * i], out[2 * (i - 1)]);
    EXPECT_EQ(Mix(8)[0], 8000);
}

TEST_F(MixerTest, RingAndStates)
{
    int count = 2;
    TrackParams t = Format(1, 32000);
    auto* s = static_cast<DriverCallbackSourceInterface*>(driver->CreateDriverSource(&t, &count, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetBufferCount(), 2);
    EXPECT_EQ(s->GetState(), 0);
    // Each buffer is 100 mono frames, or 200 bytes, and the ring has two slots.
    std::vector<int16_t> a(100, 1), b(100, 2), c(100, 3);
    EXPECT_TRUE(s->NeedData());
    s->UploadData(a.data(), 200);
    s->UploadData(b.data(), 200);
    EXPECT_FALSE(s->NeedData());
    s->UploadData(c.data(), 200); // ring full: ignored
    s->UploadData(c.data(), 0);
    s->Play();
    Mix(150);
    EXPECT_TRUE(s->NeedData());
    // 150 frames finish the first buffer, freeing its slot, and reach halfway into the second. The
    // offset counts on across buffers, so it is 300 and not 100.
    EXPECT_EQ(s->GetByteOffset(), 300);
    // Stop sets the offset back to 0 and leaves the source silent in state 3; Reset is what
    // returns it to state 0.
    s->Stop();
    EXPECT_EQ(s->GetState(), 3);
    EXPECT_EQ(s->GetByteOffset(), 0);
    auto out = Mix(16);
    EXPECT_EQ(out[0], 0);
    s->Reset();
    EXPECT_EQ(s->GetState(), 0);
}

TEST_F(MixerTest, UnsupportedFormatsStaySilentAndZeroBufferSourceIsDead)
{
    // Sources in formats the mixer can't play are still created and accept data and Play, but add
    // nothing to the mix.
    auto* eight = Create(1, 32000, 8);
    auto* six = Create(6, 32000);
    std::vector<int16_t> data(600, 20000);
    for (auto* s : {eight, six}) {
        s->UploadData(data.data(), static_cast<int>(data.size() * 2));
        s->Play();
    }
    auto out = Mix(32);
    // Zero, not 12345: the mixer still writes the pass when no voice contributes.
    for (short v : out)
        ASSERT_EQ(v, 0);

    // Zero buffers yields a non-null source stuck in state -1. Play can't move it out of that
    // state, and NeedData stays false so a caller doesn't try to feed it.
    int zero = 0;
    TrackParams t = Format(1, 32000);
    auto* dead = driver->CreateDriverSource(&t, &zero, 0);
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->GetState(), -1);
    dead->Play();
    EXPECT_EQ(dead->GetState(), -1);
    EXPECT_FALSE(dead->NeedData());
}

TEST_F(MixerTest, ConeGain)
{
    // inner and outer are full cone angles, so 60 and 180 mean 30 and 90 degrees off axis. Between
    // them the gain goes linearly from 1 to the outer gain: at 45 degrees it is 48.75 / 60 =
    // 0.8125, or 13312.
    struct Case {
        float inner, outer;
        float dir[3];
        int32_t q14;
    };
    // Source 10 units in front of the listener; the listener lies along +z from it.
    const Case cases[] = {
        {60, 180, {0, 0, 1}, 16384},  // facing the listener
        {60, 180, {1, 0, 0}, 4096},   // 90 degrees: outer gain
        {60, 180, {0, 0, -1}, 4096},  // facing away
        {60, 180, {1, 0, 1}, 13312},  // 45 degrees: (45 + 15 * 0.25) / 60
        {360, 360, {1, 0, 0}, 16384}, // no cone
        {60, 180, {0, 0, 0}, 16384},  // no direction
    };
    ListenerParameters l{{0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    DriverCallbackSourceInterface::Set3DParameters(l, Vur3DGeneralParameters{1.0f, 343.3f, 2});
    auto* s = Create(1, 32000);
    float pos[3] = {0, 0, -10}, outerGain = 0.25f;
    s->Set3DParameter(8, pos);
    s->Set3DParameter(6, &outerGain);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir[0] << "," << c.dir[1] << "," << c.dir[2]);
        s->Set3DParameter(4, const_cast<float*>(&c.inner));
        s->Set3DParameter(5, const_cast<float*>(&c.outer));
        // The direction need not have unit length: (1, 0, 1) has to count as 45 degrees, and a
        // zero vector turns the cone off.
        s->Set3DParameter(10, const_cast<float*>(c.dir));
        EXPECT_NEAR(s->ComputeConeGain(), c.q14, 1);
    }
}

TEST_F(MixerTest, DopplerPitch)
{
    // The expected ratio is c / (c - v), with v the speed towards the listener. At a tenth of the
    // speed of sound that is 1 / 0.9, or 18204 in Q14. At 0.9 c it would be 10 and is capped at
    // 2.9; at or above c the formula breaks down, and the supersonic row expects no shift.
    struct Case {
        float factor;
        float vz;
        int32_t q14;
    };
    // Source 10 units in front, listener still; speed of sound 343.3.
    const Case cases[] = {
        {1, 34.33f, 18204},  // approaching at c/10: 1 + 1/9
        {1, -34.33f, 14894}, // receding: 1 - 1/11
        {1, 0, 16384},
        {1, 308.97f, 47513}, // 10x, limited to 2.9
        {1, 400, 16384},     // faster than sound
        {0, 34.33f, 16384},  // Doppler off
    };
    auto* s = Create(1, 32000);
    float pos[3] = {0, 0, -10};
    s->Set3DParameter(8, pos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vz);
        ListenerParameters l{{0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}};
        DriverCallbackSourceInterface::Set3DParameters(l, Vur3DGeneralParameters{c.factor, 343.3f, 2});
        // The source sits at z = -10, so a positive z velocity brings it closer.
        float vel[3] = {0, 0, c.vz};
        s->Set3DParameter(9, vel);
        EXPECT_NEAR(s->ComputeDopplerPitch(), c.q14, 2);
    }
}

TEST_F(MixerTest, PitchGlidesToItsTargetWithinAnUpdate)
{
    auto* s = Create(1, 32000);
    std::vector<int16_t> data(20000, 0);
    s->UploadData(data.data(), static_cast<int>(data.size() * 2));
    s->Play();
    // One pass at pitch 1 gets the voice going, since the glide applies to a playing voice.
    Mix(512);
    // Callback 512 frames = 262 in Q14 seconds, update interval 540: 7949 per pass.
    s->SetPitch(2.0f);
    Mix(512);
    EXPECT_EQ(s->GetResamplingStep(), 16384 + 7949);
    Mix(512);
    EXPECT_EQ(s->GetResamplingStep(), 16384 + 2 * 7949);
    // The glide moves by a fixed amount, not a share of what remains. A third full step would
    // reach 40231, so it stops at the target, 32768, and stays there.
    Mix(512);
    EXPECT_EQ(s->GetResamplingStep(), 32768);
    Mix(512);
    EXPECT_EQ(s->GetResamplingStep(), 32768);
    // Not playing: the pitch is taken at once.
    s->Pause();
    s->SetPitch(1.0f);
    s->Play();
    Mix(64);
    EXPECT_EQ(s->GetResamplingStep(), 16384);
}

TEST_F(MixerTest, AbsurdSampleRatesDoNotReadOutOfBounds)
{
    std::vector<int16_t> data(300, 1000);
    // Rate 1 works out at about half a Q14 unit and would round down to a step of 0, and
    // 2000000000 at over a billion. The step must stay between 1 and 1 << 24, which is 1024 source
    // frames per output frame.
    for (int rate : {-44100, 0, 1, 2000000000}) {
        SCOPED_TRACE(rate);
        auto* s = Create(1, rate);
        s->UploadData(data.data(), static_cast<int>(data.size() * 2));
        s->Play();
        Mix(256);
        // The second pass starts from whatever position the first one left, possibly after the 300
        // frames have run out.
        Mix(256);
        EXPECT_GE(s->GetResamplingStep(), 1);
        EXPECT_LE(s->GetResamplingStep(), 1 << 24);
        driver->DestroyDriverSource(s);
    }
}

TEST_F(MixerTest, InactiveDriverWritesNothing)
{
    // An inactive driver leaves the caller's buffer as it was, and doesn't clear it to silence.
    driver->SetActive(false);
    auto out = Mix(16);
    for (short v : out)
        ASSERT_EQ(v, 12345);
}

} // namespace

}  // namespace test_MixerTest
}  // namespace
