/*
 * Exercises sound emitters from the fade arithmetic up to a whole engine, with fake voices in
 * place of audio hardware. Calls such as Play, Stop and Pause record a requested state and a fade;
 * a later Update advances the fade, drives the voice and feeds it decoded buffers. The tests
 * therefore step time by hand and look at the voice after each update. States are numbered alike
 * in emitters and voices: 0 at rest, 1 playing, 2 paused, 3 stopped and -1 failed. The engine
 * tests add handles, priority banks and group gains, and count voices to show that each one is
 * destroyed.
 */
#include "vur/src/VurDriver.h"
#include "vur/src/VurDriverSource.h"
#include "vur/src/VurEmitter.h"
#include "vur/src/VurStream.h"

#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {
namespace test_EmitterTest {

using namespace vur;

namespace {

const float kEps = 1e-5f;

TEST(VurFadeTest, LinearValuesAlongTheWay)
{
    VurFade f;
    f.Set(0.2f, 1.0f, 2.0f, false);
    struct Case {
        float step;
        float value;
        bool finished;
    } cases[] = {
        {0.0f, 0.2f, false}, {0.5f, 0.4f, false}, {1.0f, 0.8f, false},
        {0.5f, 1.0f, false}, // elapsed reached the duration: target, finished only on the next advance
        {0.1f, 1.0f, true},
    };
    for (const Case& c : cases) {
        f.Advance(c.step);
        EXPECT_NEAR(f.Value(), c.value, kEps) << "elapsed " << f.elapsed;
        EXPECT_EQ(f.finished, c.finished) << "elapsed " << f.elapsed;
    }
}

TEST(VurFadeTest, RestartStartsFromTheCurrentLevel)
{
    VurFade f;
    f.Set(1.0f, 0.0f, 1.0f, false);
    f.Advance(0.25f);
    // A quarter of the way from 1 to 0 the level is 0.75. Restarting there avoids a jump, and half
    // of the new 0.5 s gives 0.75 + 0.25 / 2 = 0.875.
    f.Restart(1.0f, 0.5f);
    EXPECT_NEAR(f.start, 0.75f, kEps);
    EXPECT_FALSE(f.finished);
    f.Advance(0.25f);
    EXPECT_NEAR(f.Value(), 0.875f, kEps);
}

TEST(VurFadeTest, ZeroDurationIsTheTargetAtOnce)
{
    VurFade f;
    f.Set(0.0f, 0.5f, 0.0f, false);
    // Read without any advance: a zero duration must yield the target and not divide by zero.
    EXPECT_FLOAT_EQ(f.Value(), 0.5f);
}

TEST(VurFadeTest, StepIsClampedToATenthOfASecond)
{
    struct {
        // Negative steps and NaN become zero, so a bad frame time can neither run a fade backwards
        // nor poison its elapsed time.
        float in, out;
    } cases[] = {{5.0f, 0.1f}, {0.1f, 0.1f}, {0.05f, 0.05f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(ClampEmitterStep(c.in), c.out) << c.in;
}

// One row of the state table: the emitter's state and play fade before a call, the call with its
// fade time, and the request and fade expected after it.
struct Transition {
    const char* name;
    int state, requested;
    float fadeStart, fadeTarget, fadeDuration, fadeElapsed; // play fade before the call
    char op;                                                 // P play, S stop, Z pause, R resume
    float fade;
    int wantRequested;
    float wantStart, wantTarget, wantDuration;
    bool wantFinished;
};

TEST(EmitterObjTest, StateTable)
{
    // A fade already heading for silence is replaced only by a shorter one: a 2 s stop leaves a
    // 0.5 s fade alone, while a 0.1 s stop takes over at the level reached, 0.5. A pause never
    // downgrades a pending stop, and a resume never cancels one. When nothing is sounding there is
    // nothing to fade, so the fade is set finished with duration 0.
    const Transition table[] = {
        {"play from rest", 0, 0, 0, 1, 0, 0, 'P', 0.5f, 1, 0, 1, 0.5f, false},
        {"play while paused fades in from the level", 2, 2, 1, 0, 1, 0.5f, 'P', 1.0f, 1, 0.5f, 1, 1.0f, false},
        {"stop when not playing is immediate", 0, 1, 0, 1, 1, 0.5f, 'S', 2.0f, 3, 0, 1, 0, true},
        {"stop while playing fades out", 1, 1, 0, 1, 0, 0, 'S', 0.5f, 3, 1, 0, 0.5f, false},
        {"longer stop keeps the shorter fade", 1, 3, 1, 0, 0.5f, 0.1f, 'S', 2.0f, 3, 1, 0, 0.5f, false},
        {"shorter stop restarts from the level", 1, 3, 1, 0, 2.0f, 1.0f, 'S', 0.1f, 3, 0.5f, 0, 0.1f, false},
        {"pause while playing fades out", 1, 1, 0, 1, 0, 0, 'Z', 0.5f, 2, 1, 0, 0.5f, false},
        {"pause before playing starts", 0, 1, 0, 1, 0.5f, 0.1f, 'Z', 0.5f, 2, 0, 1, 0, true},
        {"pause while stopping shortens only", 1, 3, 1, 0, 1.0f, 0.0f, 'Z', 2.0f, 3, 1, 0, 1.0f, false},
        {"pause at rest does nothing", 0, 0, 0, 1, 0, 0, 'Z', 0.5f, 0, 0, 1, 0, false},
        {"resume a requested pause", 1, 2, 1, 0, 1.0f, 0.5f, 'R', 0.2f, 1, 0.5f, 1, 0.2f, false},
        {"resume a paused source", 2, 2, 1, 0, 0, 0, 'R', 0.3f, 1, 0, 1, 0.3f, false},
        {"resume does not undo a stop", 2, 3, 1, 0, 1.0f, 0.0f, 'R', 0.3f, 3, 1, 0, 1.0f, false},
        {"resume at rest does nothing", 0, 0, 0, 1, 0, 0, 'R', 0.3f, 0, 0, 1, 0, false},
    };
    for (const Transition& t : table) {
        EmitterObj e(1, 0, 0);
        e.m_state = t.state;
        e.m_requestedState = t.requested;
        e.m_playFade.Set(t.fadeStart, t.fadeTarget, t.fadeDuration, false);
        // Set describes the fade from its beginning, so the elapsed time is written afterwards to
        // place it midway.
        e.m_playFade.elapsed = t.fadeElapsed;
        switch (t.op) {
        case 'P': e.Play(t.fade); break;
        case 'S': e.Stop(t.fade); break;
        case 'Z': e.Pause(t.fade); break;
        default: e.Resume(t.fade); break;
        }
        EXPECT_EQ(e.m_requestedState, t.wantRequested) << t.name;
        EXPECT_EQ(e.m_state, t.state) << t.name; // only the update talks to the source
        EXPECT_NEAR(e.m_playFade.start, t.wantStart, kEps) << t.name;
        EXPECT_FLOAT_EQ(e.m_playFade.target, t.wantTarget) << t.name;
        EXPECT_FLOAT_EQ(e.m_playFade.duration, t.wantDuration) << t.name;
        EXPECT_EQ(e.m_playFade.finished, t.wantFinished) << t.name;
    }
}

TEST(EmitterObjTest, NewEmitterDefaults)
{
    EmitterObj e(7, 3, 0);
    EXPECT_EQ(e.m_id, 7);
    EXPECT_EQ(e.m_priority, 3);
    EXPECT_TRUE(e.IsDone());
    EXPECT_FLOAT_EQ(e.AdvanceGain(0.1f), 1.0f);
    EXPECT_FLOAT_EQ(e.AdvancePitch(0.1f), 1.0f);
    EXPECT_EQ(e.m_params.relative, 0);
    // The largest finite float, so by default no distance is beyond the maximum.
    EXPECT_FLOAT_EQ(e.m_params.maxDistance, 3.4028235e38f);
    EXPECT_FLOAT_EQ(e.m_params.referenceDistance, 1.0f);
    EXPECT_FLOAT_EQ(e.m_params.rolloffFactor, 1.0f);
    EXPECT_FLOAT_EQ(e.m_params.innerConeAngle, 360.0f);
    EXPECT_FLOAT_EQ(e.m_params.outerConeAngle, 360.0f);
    EXPECT_FLOAT_EQ(e.m_params.outerConeGain, 0.0f);
    // Everything starts dirty, so the first update of a mono sound sends the full set of
    // parameters to its voice.
    for (bool d : e.m_dirty)
        EXPECT_TRUE(d);
}

TEST(EmitterObjTest, FinalGainMultipliesGroupPlayAndGainFades)
{
    EmitterObj e(1, 0, 0);
    e.m_gainModifier = 0.5f;
    e.SetGain(0.0f, 1.0f);          // 1 -> 0 over a second
    e.m_playFade.Set(0, 1, 1.0f, false); // 0 -> 1 over a second
    // Half a second in, the group modifier, the rising play fade and the falling gain fade are 0.5
    // each, giving 0.125.
    EXPECT_NEAR(e.AdvanceGain(0.5f), 0.5f * 0.5f * 0.5f, kEps);
    EXPECT_NEAR(e.AdvanceGain(0.25f), 0.5f * 0.75f * 0.25f, kEps);
    // m_gain holds the target of the fade, not the level reached on the way.
    EXPECT_FLOAT_EQ(e.m_gain, 0.0f);
}

TEST(EmitterObjTest, PitchFadeAndGroupMapping)
{
    EmitterObj e(1, 0, 0);
    e.SetPitch(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(e.m_pitch, 2.0f); // the new target right away
    EXPECT_NEAR(e.AdvancePitch(0.5f), 1.5f, kEps);
    // Group numbers outside 0 to 31 fall back to group 0, since groups are addressed by the bits
    // of a 32-bit mask.
    for (int g : {40, -1, 32}) {
        e.SetGroup(g);
        EXPECT_EQ(e.m_group, 0) << g;
    }
    e.SetGroup(31);
    EXPECT_EQ(e.m_group, 31);
}

TEST(EmitterObjTest, ThreeDParameters)
{
    EmitterObj e(1, 0, 0);
    // A new emitter has every flag set, so they are cleared to show which ones a call raises.
    std::fill(std::begin(e.m_dirty), std::end(e.m_dirty), false);
    // The integer setter ignores id 1: neither the value nor a flag changes.
    e.Set3DParameteri(1, 7);
    EXPECT_FLOAT_EQ(e.m_params.maxDistance, 3.4028235e38f);
    for (bool d : e.m_dirty)
        EXPECT_FALSE(d);
    e.Set3DParameteri(0, 1);
    EXPECT_EQ(e.m_params.relative, 1);
    EXPECT_TRUE(e.m_dirty[EmitterObj::kDirtyRelative]);
    e.SetPosition(1, 2, 3);
    EXPECT_TRUE(e.m_dirty[EmitterObj::kDirtyPosition]);
    EXPECT_FLOAT_EQ(e.m_position[2], 3.0f);
    Vur3DEmitterParameters p;
    p.referenceDistance = 4.0f;
    p.reserved = 9.0f;
    e.Set3DParameters(p);
    EXPECT_FLOAT_EQ(e.m_params.referenceDistance, 4.0f);
    // The whole block is marked dirty, including the outer gain that kept its default, while
    // velocity is not part of the block and stays unmarked.
    EXPECT_TRUE(e.m_dirty[EmitterObj::kDirtyOuterGain]);
    EXPECT_FALSE(e.m_dirty[EmitterObj::kDirtyVelocity]);
}

TEST(EmitterObjTest, ShouldDie)
{
    // Without references an emitter dies once it is at rest or stopped and nothing else is
    // requested; stopped with a request for rest is still under way and lives on. An error, or
    // state -1, ends it even while handles refer to it.
    struct {
        int state, requested, refs;
        bool error, die;
    } cases[] = {
        {0, 0, 0, false, true},  {3, 3, 0, false, true},  {0, 0, 1, false, false}, {3, 3, 2, false, false},
        {1, 1, 0, false, false}, {3, 0, 0, false, false}, {1, 1, 1, true, true},   {-1, 1, 1, false, true},
    };
    for (auto c : cases) {
        EmitterObj e(1, 0, 0);
        e.m_state = c.state;
        e.m_requestedState = c.requested;
        e.m_refCount = c.refs;
        e.m_error = c.error;
        EXPECT_EQ(e.ShouldDie(), c.die) << c.state << "/" << c.requested << " refs " << c.refs;
    }
}

TEST(PriorityBankTest, AddRefusesAndUpdateDrops)
{
    PriorityBankManager m;
    // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus sign applies.
    EmitterObj a(1, 5, 0), b(2, -2147483647 - 1, 0), c(3, 0, 0);
    EXPECT_FALSE(m.AddEmitter(0, nullptr));
    EXPECT_FALSE(m.AddEmitter(1, &a));
    EXPECT_FALSE(m.AddEmitter(-1, &a));
    EXPECT_FALSE(m.AddEmitter(0, &b)); // below the bank's minimum
    EXPECT_TRUE(m.AddEmitter(0, &a));
    a.m_inBank = true;
    // Membership is read from m_inBank, which the test sets itself after each successful add. With
    // the flag set, a second add is refused, so one emitter cannot hold two entries.
    EXPECT_FALSE(m.AddEmitter(0, &a));
    EXPECT_TRUE(m.AddEmitter(0, &c));
    c.m_inBank = true;
    EXPECT_EQ(m.GetEntryCount(0), 2u);

    a.m_requestedState = 1; // wants to play: kept
    c.m_state = 3;
    c.m_requestedState = 3;
    // Update removes the stopped emitter and clears its m_inBank, so that it could be added again
    // later.
    m.Update();
    EXPECT_EQ(m.GetEntryCount(0), 1u);
    EXPECT_TRUE(a.m_inBank);
    EXPECT_FALSE(c.m_inBank);

    m.RemoveEmitter(0, &a);
    // There is no bank 3; the call must leave the manager untouched.
    m.RemoveEmitter(3, &a);
    EXPECT_EQ(m.GetEntryCount(0), 0u);
}

TEST(VurGroupGainsTest, GroupAndMasterMultiply)
{
    VurGroupGains g;
    g.Update(0.016f);
    for (int i = 0; i < VurGroupGains::kGroupCount; ++i)
        EXPECT_FLOAT_EQ(g.GetCombinedGain(i), 1.0f) << i;

    // The mask 0x6 has bits 1 and 2 set, so just those two groups change.
    g.SetGroupGain(0x6, 0.5f, 0.0f);
    g.Update(0.016f);
    for (int i = 0; i < VurGroupGains::kGroupCount; ++i)
        EXPECT_FLOAT_EQ(g.GetCombinedGain(i), (i == 1 || i == 2) ? 0.5f : 1.0f) << i;

    g.SetGroupGain(0x80000000u, 0.25f, 0.0f);
    g.SetMasterGain(0.5f, 0.0f);
    g.Update(0.016f);
    // Combined gain is group times master: 0.25 x 0.5 = 0.125 for group 31, while untouched group
    // 0 gets the master's 0.5.
    EXPECT_FLOAT_EQ(g.GetCombinedGain(31), 0.125f);
    EXPECT_FLOAT_EQ(g.GetCombinedGain(1), 0.25f);
    EXPECT_FLOAT_EQ(g.GetCombinedGain(0), 0.5f);
}

TEST(VurGroupGainsTest, FadesOverTimeAndClamps)
{
    VurGroupGains g;
    g.SetMasterGain(0.0f, 0.999f); // runs over a full second
    g.Update(0.1f);
    EXPECT_NEAR(g.GetCombinedGain(5), 0.9f, 1e-4f);
    g.Update(5.0f); // a step is limited to a tenth by the caller; here the fade just advances
    EXPECT_NEAR(g.GetCombinedGain(5), 0.0f, 1e-6f);

    g.SetGroupGain(0xFFFFFFFFu, 1.7f, 0.0f);
    // Gains are clamped to 0 to 1 when set, and the getter reports the target without waiting for
    // an Update.
    EXPECT_FLOAT_EQ(g.GetGroupGain(0), 1.0f);
    g.SetGroupGain(1u, -3.0f, 0.0f);
    EXPECT_FLOAT_EQ(g.GetGroupGain(0), 0.0f);
    // Out-of-range groups read as silence, not as full gain.
    EXPECT_FLOAT_EQ(g.GetGroupGain(32), 0.0f);
    EXPECT_FLOAT_EQ(g.GetGroupGain(-1), 0.0f);
    EXPECT_FLOAT_EQ(g.GetCombinedGain(32), 0.0f);
}

// A voice that plays what it was given, one buffer per Consume().
class FakeSource : public DriverSourceInterface {
public:
    // State -1 is sticky in this fake: no call leaves it, so a test can break a voice once and see
    // how the emitter copes.
    void Play() override { ++plays; if (state != -1) state = 1; }
    void Stop() override { ++stops; if (state != -1) state = 3; queued = 0; }
    void Pause() override { ++pauses; if (state != -1) state = 2; }
    void Reset() override { ++resets; if (state != -1) state = 0; queued = 0; }
    // A playing voice with an empty queue reports 3, which is how the emitter learns that a sound
    // has played out.
    int GetState() override { return (state == 1 && queued == 0) ? 3 : state; }
    // Room for three buffers; a failed voice asks for none.
    bool NeedData() override { return state != -1 && queued < 3; }
    void UploadData(void*, int bytes) override
    {
        // An empty upload does not count as a queued buffer, so it cannot keep the voice playing.
        if (bytes > 0) {
            ++queued;
            uploaded += bytes;
        }
    }
    // The history is kept beside the last value, which a later update would overwrite.
    void SetGain(float g) override { gain = g; gains.push_back(g); }
    void SetPitch(float p) override { pitch = p; }
    float GetGain() override { return gain; }
    float GetPitch() override { return pitch; }
    void Set3DParameter(int id, void*) override { params.push_back(id); }
    void Consume() { if (queued > 0) --queued; }

    int state = 0, queued = 0, uploaded = 0;
    int plays = 0, stops = 0, pauses = 0, resets = 0;
    float gain = 1.0f, pitch = 1.0f;
    std::vector<float> gains;
    std::vector<int> params;
};

// Stands in for a decoder with a given number of zero bytes. The last Decode may return fewer
// bytes than asked for, and after that HasData is false.
class FakeCursor : public DecoderCursorInterface {
public:
    FakeCursor(int bytes, int channels) : DecoderCursorInterface(nullptr, nullptr), total(bytes)
    {
        m_params.channels = channels;
        m_params.bitsPerSample = 16;
        m_params.sampleRate = 8000;
        left = bytes;
    }
    int Decode(void* buffer, int bytes) override
    {
        int n = bytes < left ? bytes : left;
        std::memset(buffer, 0, n);
        left -= n;
        return n;
    }
    bool HasData() override { return left > 0; }
    // The requested frame is ignored and the whole sound becomes available again, which is enough
    // for the rewinds made here.
    int Seek(unsigned) override { ++seeks; left = total; return 0; }
    int total, left, seeks = 0;
};

// Wires an emitter by hand to a fake voice, a fake cursor and two 100-byte buffers, without an
// engine. Source and cursor are declared before the emitter, so they are destroyed after it.
struct EmitterRig {
    EmitterRig(int bytes, int channels) : cursor(bytes, channels), e(1, 0, 0)
    {
        // The storage gets its final size before pointers into it are taken; growing it later
        // could move the bytes and leave the emitter's buffers dangling.
        storage.resize(2 * 100);
        e.m_buffers = {storage.data(), storage.data() + 100};
        e.m_bufferCount = 2;
        e.m_bufferSize = 100;
        e.m_driverSource = &source;
        e.m_cursor = &cursor;
    }
    FakeSource source;
    FakeCursor cursor;
    EmitterObj e;
    std::vector<char> storage;
};

TEST(EmitterUpdateTest, PlaysOutRewindsAndComesToRest)
{
    // 250 bytes in buffers of 100 take three updates: 100, 100 and 50.
    EmitterRig r(250, 2);
    r.e.Play(0.0f);
    r.e.Update(0.016f);
    EXPECT_EQ(r.source.plays, 1);
    EXPECT_EQ(r.e.m_state, 1);
    EXPECT_EQ(r.source.uploaded, 100);
    r.e.Update(0.016f);
    r.e.Update(0.016f);
    EXPECT_EQ(r.source.uploaded, 250); // one buffer per update, the last one short
    EXPECT_FALSE(r.e.IsDone());
    // Three buffers are queued, so three are consumed; the voice then reports 3 although nobody
    // stopped it.
    for (int i = 0; i < 3; ++i)
        r.source.Consume();
    r.e.Update(0.016f); // played out: marked stopped and rewound
    EXPECT_EQ(r.e.m_requestedState, 3);
    EXPECT_TRUE(r.e.m_restart);
    EXPECT_TRUE(r.e.IsDone());
    // Coming to rest takes two more updates: this one seeks and resets the voice, and the next
    // sees the voice's state 0 and settles both emitter states.
    r.e.Update(0.016f);
    EXPECT_EQ(r.cursor.seeks, 1);
    EXPECT_EQ(r.source.resets, 1);
    r.e.Update(0.016f);
    EXPECT_EQ(r.e.m_state, 0);
    EXPECT_EQ(r.e.m_requestedState, 0);
    EXPECT_TRUE(r.e.ShouldDie());
}

TEST(EmitterUpdateTest, PauseFadesBeforePausingAndResumeFadesBackIn)
{
    EmitterRig r(100000, 2);
    r.e.Play(0.0f);
    r.e.Update(0.016f);
    r.e.Pause(0.5f);
    // A 0.5 s fade loses 0.2 of the level per 0.1 s step. The voice keeps playing during it, so no
    // pause may be counted yet.
    const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f};
    for (float g : expected) {
        r.e.Update(0.1f);
        EXPECT_NEAR(r.source.gain, g, 1e-4f);
        EXPECT_EQ(r.source.pauses, 0);
    }
    r.e.Update(5.0f * 0.02f); // fade reaches its end
    r.e.Update(0.1f);         // and is finished on the next advance
    EXPECT_EQ(r.source.pauses, 1);
    EXPECT_FLOAT_EQ(r.source.gain, 0.0f);
    EXPECT_EQ(r.e.m_state, 2);

    r.e.Resume(1.0f);
    r.e.Update(0.1f);
    // The voice is started again at once and the gain climbs from silence: 0.1 s of 1 s gives 0.1.
    EXPECT_EQ(r.source.plays, 2);
    EXPECT_NEAR(r.source.gain, 0.1f, 1e-4f);
}

TEST(EmitterUpdateTest, StopWhilePlayingWaitsForTheFadeOut)
{
    EmitterRig r(100000, 2);
    r.e.Play(0.0f);
    r.e.Update(0.016f);
    r.e.Stop(0.2f);
    r.e.Update(0.1f);
    EXPECT_EQ(r.source.stops, 0);
    EXPECT_NEAR(r.source.gain, 0.5f, 1e-4f);
    r.e.Update(0.1f);
    // The second step brings the gain to zero and the third marks the fade finished, and then the
    // voice is stopped.
    r.e.Update(0.1f);
    EXPECT_EQ(r.source.stops, 1);
    EXPECT_EQ(r.e.m_state, 3);
    EXPECT_TRUE(r.e.m_restart);
}

TEST(EmitterUpdateTest, OnlyMonoSoundsPushThreeDParameters)
{
    EmitterRig stereo(1000, 2);
    stereo.e.Update(0.016f);
    // Parameters are pushed even without a Play, so the empty list comes from the two channels and
    // not from the emitter being idle.
    EXPECT_TRUE(stereo.source.params.empty());

    EmitterRig mono(1000, 1);
    mono.e.Update(0.016f);
    // All flags start dirty, so each parameter goes out once, in ascending order of id; id 7 is
    // not among them. Afterwards a moved position sends id 8 alone.
    EXPECT_EQ(mono.source.params, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10}));
    mono.source.params.clear();
    mono.e.SetPosition(1, 2, 3);
    mono.e.Update(0.016f);
    EXPECT_EQ(mono.source.params, (std::vector<int>{8}));
}

TEST(EmitterUpdateTest, ErrorsMakeTheEmitterDie)
{
    EmitterRig broken(1000, 2);
    // A reference would normally keep the emitter alive, so its death here can be put down to the
    // error.
    broken.e.m_refCount = 1;
    broken.e.Play(0.0f);
    // The voice fails after Play was requested but before an update acted on it, so the emitter
    // must check the voice before starting it.
    broken.source.state = -1;
    broken.e.Update(0.016f);
    EXPECT_EQ(broken.source.plays, 0);
    EXPECT_TRUE(broken.e.ShouldDie());

    EmitterRig empty(1000, 2);
    empty.e.m_refCount = 1;
    empty.e.m_buffers = {nullptr};
    empty.e.m_bufferCount = 1;
    empty.e.Play(0.0f);
    empty.e.Update(0.016f);
    // With a null buffer there is nowhere to decode to, so the update puts the emitter itself into
    // the failed state.
    EXPECT_EQ(empty.e.m_state, -1);
    EXPECT_TRUE(empty.e.ShouldDie());

    EmitterRig noRing(1000, 2);
    noRing.e.m_buffers.clear();
    noRing.e.m_bufferCount = 0;
    noRing.e.Play(0.0f);
    noRing.e.Update(0.016f); // must not divide by a zero buffer count
    EXPECT_TRUE(noRing.e.ShouldDie());
}

class QuietDriver : public DriverInterface {
public:
    void Suspend() override {}
    void Resume() override {}
};

// Puts a driver that does nothing into the engine core, so the group fades and suspension run
// without an audio device.
class CoreWithDriver : public VurEngineInternal {
public:
    CoreWithDriver() { m_driver = VurNew<QuietDriver>(); }
};

TEST(VurEngineGroupGainTest, UpdateAdvancesGroupFadesWithAClampedStep)
{
    CoreWithDriver core;
    core.SetGroupGain(0x6, 0.5f, 0.0f);
    core.UpdateEmitters(0.016f);
    for (int g = 0; g < 32; ++g)
        EXPECT_FLOAT_EQ(core.GetCombinedGroupGain(g), (g == 1 || g == 2) ? 0.5f : 1.0f) << g;
    EXPECT_FLOAT_EQ(core.GetGroupGain(1), 0.5f);
    EXPECT_FLOAT_EQ(core.GetGroupGain(32), 0.0f);

    core.SetMasterGain(0.0f, 0.999f); // one second in all
    // 5 s are clamped to 0.1 s of a one-second fade, so the gain falls to 0.9 and not to 0. A
    // negative step counts as zero, so the fade does not run back.
    core.UpdateEmitters(5.0f);        // counts as a tenth
    EXPECT_NEAR(core.GetCombinedGroupGain(0), 0.9f, 1e-4f);
    core.UpdateEmitters(-1.0f); // no time
    EXPECT_NEAR(core.GetCombinedGroupGain(0), 0.9f, 1e-4f);

    ASSERT_EQ(core.Suspend(), 1);
    core.UpdateEmitters(0.1f); // suspended: nothing moves
    EXPECT_NEAR(core.GetCombinedGroupGain(0), 0.9f, 1e-4f);
    core.Resume();
    core.UpdateEmitters(0.1f);
    EXPECT_NEAR(core.GetCombinedGroupGain(0), 0.8f, 1e-4f);
    // After the resume the master continues from 0.9 to 0.8, and group 1 multiplies it by its own
    // 0.5.
    EXPECT_NEAR(core.GetCombinedGroupGain(1), 0.4f, 1e-4f);
}

// Voices constructed and not yet destroyed. SetUp zeroes it, and TearDown expects zero again once
// the engine is gone.
int g_liveSources = 0;

class CountedSource : public FakeSource {
public:
    CountedSource() { ++g_liveSources; }
    ~CountedSource() override { --g_liveSources; }
};

// A core whose driver hands out fake voices.
class VoiceCore : public VurEngineInternal {
public:
    VoiceCore() { m_driver = VurNew<QuietDriver>(); }
    // Emitters are killed here, while this class's DestroyDriverSource still overrides the base
    // one. Inside the base destructor a virtual call would no longer reach it, and the counted
    // voices would not be deleted through it.
    ~VoiceCore() override { KillAllEmitters(); }
    DriverSourceInterface* CreateDriverSource(TrackParams*, void*, int) override
    {
        CountedSource* s = new CountedSource;
        last = s;
        return s;
    }
    void DestroyDriverSource(DriverSourceInterface* s) override
    {
        // Forgetting a destroyed voice keeps last from dangling. A test that needs an older voice
        // must take its pointer before the next one is created.
        if (s == last)
            last = nullptr;
        delete s;
    }
    // Records the ids sent for the listener; the values are not kept.
    void SetDriver3DParameter(int id, void*) override { general.push_back(id); }
    CountedSource* last = nullptr;
    std::vector<int> general;
};

class EngineEmitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_liveSources = 0;
        // The fake core is put in place before the engine is obtained, so the engine works through
        // it. The static_cast below relies on that.
        VurEngineInternal::s_vurEngineInternal = VurNew<VoiceCore>();
        m_engine = VurEngine::GetVurEngine();
        ASSERT_EQ(m_engine->Initialize(), 5);
        m_core = static_cast<VoiceCore*>(VurEngine::m_internal);
        StreamMemoryBufferParams params{const_cast<char*>(m_wav.data()), static_cast<int>(m_wav.size()), true, false};
        m_data = m_engine->LoadDataSource(0, &params, 1, nullptr, 3);
        ASSERT_TRUE(m_engine->IsReady(m_data));
    }
    void TearDown() override
    {
        // The data handle is released while the engine that loaded the data still exists.
        m_data = DataHandle();
        VurEngine::DestroyVurEngine();
        EXPECT_EQ(g_liveSources, 0);
    }
    // Creates an emitter of priority 0 on the shared sound and, if asked, returns its voice, which
    // is the last one the core handed out.
    EmitterHandle Make(CountedSource** source = nullptr)
    {
        EmitterHandle h = m_core->CreateEmitter(m_data, 0, nullptr);
        if (source)
            *source = m_core->last;
        return h;
    }

    // 1000 mono samples of 16 bits are 2000 bytes, the amount the tests expect from one full pass
    // over the sound.
    const std::string m_wav = authoring::WavPcm(1, 8000, 16, authoring::Pcm16Bytes(authoring::TestSignal16(1000, 1, 7)));
    VurEngine* m_engine = nullptr;
    VoiceCore* m_core = nullptr;
    DataHandle m_data;
};

TEST_F(EngineEmitterTest, PlayStopAndRefusedHandles)
{
    CountedSource* src = nullptr;
    EmitterHandle h = Make(&src);
    ASSERT_NE(src, nullptr);
    // A new emitter waits in a pending list until the next engine update moves it to the live
    // ones.
    EXPECT_EQ(m_core->GetPendingEmitterCount(), 1u);
    EXPECT_TRUE(m_core->IsAlive(h));
    EXPECT_TRUE(m_core->IsDone(h));
    m_core->SetGroup(h, 40);
    m_core->Play(h, false, 0.0f);
    m_engine->Update(0.016f);
    EXPECT_EQ(m_core->GetLiveEmitterCount(), 1u);
    EXPECT_EQ(src->plays, 1);
    EXPECT_EQ(src->uploaded, 2000);
    EXPECT_FALSE(m_core->IsDone(h));

    m_core->Stop(h, 0.0f);
    m_engine->Update(0.016f);
    m_engine->Update(0.016f);
    EXPECT_EQ(src->stops, 1);
    EXPECT_TRUE(m_core->IsDone(h));
    EXPECT_TRUE(m_core->IsAlive(h)); // still referenced: can play again

    // The copy still names the emitter after the kill. Calls through it must be ignored, queries
    // answer as for a finished sound, and GetPitch returns 0.
    EmitterHandle copy = h;
    m_core->KillEmitter(h);
    EXPECT_EQ(g_liveSources, 0);
    EXPECT_FALSE(m_core->IsAlive(copy));
    EXPECT_TRUE(m_core->IsDone(copy));
    m_core->Play(copy, true, 0.0f); // refused quietly
    m_core->SetGain(copy, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(m_core->GetPitch(copy), 0.0f);
    EXPECT_EQ(m_core->GetLiveEmitterCount(), 0u);
}

TEST_F(EngineEmitterTest, UnreferencedFinishedEmitterDies)
{
    { EmitterHandle h = Make(); }
    // Dropping the handle destroys nothing by itself; the next update finds the emitter
    // unreferenced and at rest, and frees its voice.
    EXPECT_EQ(m_core->GetPendingEmitterCount(), 1u);
    m_engine->Update(0.016f);
    EXPECT_EQ(m_core->GetLiveEmitterCount(), 0u);
    EXPECT_EQ(g_liveSources, 0);
    // An empty handle counts as done but not alive, so waiting for a sound that was never created
    // ends at once.
    EmitterHandle none;
    EXPECT_TRUE(m_core->IsDone(none));
    EXPECT_FALSE(m_core->IsAlive(none));
}

TEST_F(EngineEmitterTest, GroupsStopAndGainSeparately)
{
    CountedSource *a = nullptr, *b = nullptr;
    EmitterHandle ha = Make(&a), hb = Make(&b);
    m_core->SetGroup(ha, 1);
    m_core->SetGroup(hb, 2);
    m_core->Play(ha, true, 0.0f);
    m_core->Play(hb, true, 0.0f);
    m_core->SetGroupGain(1u << 2, 0.5f, 0.0f);
    m_core->SetMasterGain(0.5f, 0.0f);
    m_engine->Update(0.016f);
    m_engine->Update(0.016f);
    // The first voice is scaled by the master alone, 0.5; the second also by its group, 0.5 x 0.5
    // = 0.25.
    EXPECT_FLOAT_EQ(a->gain, 0.5f);
    EXPECT_FLOAT_EQ(b->gain, 0.25f);

    // The mask 1 << 1 selects group 1 only, so the voice in group 2 plays on.
    m_core->StopAllEmitters(1u << 1, 0.0f);
    m_engine->Update(0.016f);
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(b->stops, 0);
    EXPECT_FALSE(m_core->IsDone(hb));
}

TEST_F(EngineEmitterTest, ListenerParametersAndPositions)
{
    CountedSource* src = nullptr;
    EmitterHandle h = Make(&src);
    m_core->Set3DGeneralParameteri(1, 5);
    m_core->Set3DGeneralParameteri(2, 4);
    m_engine->Update(0.016f);
    m_engine->Update(0.016f);
    // Id 1 is refused by the integer setter, and id 2 goes out once although two updates ran,
    // since an unchanged value is not sent again.
    EXPECT_EQ(m_core->general, (std::vector<int>{2}));
    float x = 1, y = 1, z = 1;
    m_core->Get3DListenerPosition(x, y, z);
    EXPECT_FLOAT_EQ(x + y + z, 0.0f);
    src->params.clear();
    m_core->Set3DEmitterPosition(h, 4, 5, 6);
    m_core->Set3DEmitterParameteri(h, 1, 7);
    m_engine->Update(0.016f);
    EXPECT_EQ(src->params, (std::vector<int>{8})); // a mono sound
}

TEST_F(EngineEmitterTest, EngineShutdownWithLiveEmitters)
{
    EmitterHandle h = Make();
    m_core->Play(h, true, 0.0f);
    m_engine->Update(0.016f);
    // The handle and the fixture's data handle are released after this, and TearDown destroys the
    // engine a second time, so all three must cope with an engine that is already gone.
    VurEngine::DestroyVurEngine(); // the handle outlives its engine
    EXPECT_EQ(g_liveSources, 0);
    // The core went with the engine, so the pointer is cleared instead of being left dangling.
    m_core = nullptr;
}

TEST_F(EngineEmitterTest, PlayAgainRestartsAndLowPriorityIsRefused)
{
    CountedSource* src = nullptr;
    EmitterHandle h = Make(&src);
    m_core->Play(h, false, 0.0f);
    m_engine->Update(0.016f);
    m_core->Play(h, false, 0.5f);
    m_engine->Update(0.016f); // rewinds: the voice drops what it had queued
    EXPECT_EQ(src->resets, 1);
    m_engine->Update(0.016f);
    // One pass of 2000 bytes was uploaded before the restart and another after it.
    EXPECT_EQ(src->uploaded, 4000);
    EXPECT_NEAR(src->gain, 0.016f / 0.5f, 1e-4f); // the rewinding update advanced no fade

    m_core->SetPitch(h, 1.5f, 1.0f);
    // The getter returns the target pitch at once, although the fade to it takes a second.
    EXPECT_FLOAT_EQ(m_core->GetPitch(h), 1.5f);

    CountedSource* low = nullptr;
    // The lowest int lies below the bank's minimum priority. Creation still yields an emitter with
    // a voice, but Play cannot enter it into the bank, so the voice never starts and the handle
    // reads as done.
    EmitterHandle refused = m_core->CreateEmitter(m_data, -2147483647 - 1, nullptr);
    low = m_core->last;
    m_core->Play(refused, false, 0.0f);
    m_engine->Update(0.016f);
    EXPECT_EQ(low->plays, 0);
    EXPECT_TRUE(m_core->IsDone(refused));
}

TEST_F(EngineEmitterTest, PauseAndResumeByGroup)
{
    CountedSource *a = nullptr, *b = nullptr;
    EmitterHandle ha = Make(&a), hb = Make(&b);
    m_core->SetGroup(hb, 5);
    m_core->Play(ha, true, 0.0f);
    m_core->Play(hb, true, 0.0f);
    m_engine->Update(0.016f);
    m_core->PauseAllEmitters(1u << 5, 0.0f);
    m_engine->Update(0.016f);
    m_engine->Update(0.016f);
    EXPECT_EQ(a->pauses, 0);
    EXPECT_EQ(b->pauses, 1);
    EXPECT_FLOAT_EQ(b->gain, 0.0f);
    // The mask covers all groups, but only a paused emitter is resumed: the first voice never
    // paused, so it is not started a second time.
    m_core->ResumeAllEmitters(0xFFFFFFFFu, 0.0f);
    m_engine->Update(0.016f);
    EXPECT_EQ(b->plays, 2);
    EXPECT_EQ(a->plays, 1);
    EXPECT_FLOAT_EQ(b->gain, 1.0f);
}

} // namespace

}  // namespace test_EmitterTest
}  // namespace
