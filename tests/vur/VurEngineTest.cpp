/*
 * Tests the engine's facade and core without a platform: how sources are loaded, named by handles,
 * made live, released and suspended. A successful load returns a handle at once and leaves the
 * source pending. Update makes it live, finishes asynchronous loads and destroys sources whose
 * last handle has gone, so the tests change handles, call Update and then read the core's
 * counters. Facade and core are reached through static pointers shared by the whole process, so a
 * test that creates them has to end with DestroyVurEngine, or the next one would start from what
 * it left.
 */
#include "vur/src/VurDriver.h"
#include "vur/src/VurEngine.h"
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurStream.h"

#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_VurEngineTest {

using namespace vur;
using namespace authoring;

namespace {

// The driver is created inside the core, out of the tests' reach, so it records its calls in
// globals. These outlive an engine and have to be cleared by whoever reads them.
int g_driverSuspends = 0;
int g_driverResumes = 0;
std::vector<float> g_driverSteps;

class CountingDriver : public DriverInterface {
public:
    void Suspend() override { ++g_driverSuspends; }
    void Resume() override { ++g_driverResumes; }
    void Update(float dt) override { g_driverSteps.push_back(dt); }
};

// A core with a driver, as the platform's core has.
class DrivenCore : public VurEngineInternal {
public:
    // Set in the constructor, the driver is in place before Initialize and before the first
    // Suspend.
    DrivenCore() { m_driver = VurNew<CountingDriver>(); }
};

class VurEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the two counters only; the test that reads g_driverSteps clears it itself.
        g_driverSuspends = g_driverResumes = 0;
        m_engine = VurEngine::GetVurEngine();
        ASSERT_EQ(m_engine->Initialize(), 5);
    }
    void TearDown() override { VurEngine::DestroyVurEngine(); }

    // A memory stream over a WAVE file (copied into the stream).
    DataHandle LoadWav(const std::string& file, int group = 3)
    {
        // The parameter block wants a non-const pointer, hence the cast. As the bytes are copied,
        // file may be a temporary, as the junk string in the refusal test is.
        StreamMemoryBufferParams params{const_cast<char*>(file.data()), static_cast<int>(file.size()), true, false};
        return m_engine->LoadDataSource(0, &params, 1, nullptr, group);
    }

    VurEngine* m_engine = nullptr;
    // 11,025 frames at 22,050 Hz, hence the 0.5 s that the tests expect.
    const std::string m_wav = WavPcm(2, 22050, 16, Pcm16Bytes(TestSignal16(11025, 2, 1)));
};

} // namespace

TEST_F(VurEngineTest, LoadsByHandleAndReportsDuration)
{
    DataHandle h = LoadWav(m_wav);
    EXPECT_NE(h.GetId(), -1);
    EXPECT_TRUE(m_engine->IsValid(h));
    EXPECT_TRUE(m_engine->IsReady(h));
    EXPECT_FLOAT_EQ(m_engine->GetDuration(h), 0.5f);
    // The source was valid, ready and had a duration while still pending, so a synchronous load
    // can be used before the first Update.
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetPendingSourceCount(), 1u);
    m_engine->Update(0.016f);
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetLiveSourceCount(), 1u);
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetPendingSourceCount(), 0u);
    for (int i = 0; i < 5; ++i)
        m_engine->Update(0.016f);
    EXPECT_TRUE(m_engine->IsValid(h)); // a referenced source survives updates
    DataHandle second = LoadWav(m_wav);
    EXPECT_NE(second.GetId(), h.GetId());
}

TEST_F(VurEngineTest, RefusesUnknownTypesAndUndecodableSources)
{
    StreamMemoryBufferParams params{const_cast<char*>(m_wav.data()), static_cast<int>(m_wav.size()), true, false};
    // Stream types 0 and 1 are registered, so 2 is the first number beyond them. Of the decoder
    // types 0 to 5 the last has no decoder, and 6 is beyond the end.
    EXPECT_EQ(m_engine->LoadDataSource(2, &params, 1, nullptr, 0).GetId(), -1);  // stream type 2
    EXPECT_EQ(m_engine->LoadDataSource(-1, &params, 1, nullptr, 0).GetId(), -1);
    EXPECT_EQ(m_engine->LoadDataSource(0, &params, 5, nullptr, 0).GetId(), -1);  // empty entry
    EXPECT_EQ(m_engine->LoadDataSource(0, &params, 6, nullptr, 0).GetId(), -1);
    EXPECT_EQ(m_engine->LoadDataSource(0, nullptr, 1, nullptr, 0).GetId(), -1);  // empty stream, no cursor
    EXPECT_EQ(LoadWav("RIFF....WAVEjunk").GetId(), -1);
    // An unknown type is turned down at the call itself, even by the asynchronous load, and not at
    // a later Update.
    EXPECT_EQ(m_engine->LoadDataSourceAsync(2, &params, 1, nullptr, 0, 0x10000).GetId(), -1);
    // None of the refused loads may leave a source behind on the pending list.
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetPendingSourceCount(), 0u);
    DataHandle invalid;
    EXPECT_FALSE(m_engine->IsValid(invalid));
    EXPECT_FALSE(m_engine->IsReady(invalid));
    EXPECT_EQ(m_engine->GetDuration(invalid), 0.0f);
    EXPECT_EQ(m_engine->ConvertToRawSource(invalid).GetId(), -1);
}

TEST_F(VurEngineTest, LastHandleQueuesTheSourceAndUpdateDestroysIt)
{
    VurEngineInternal* core = VurEngineInternal::s_vurEngineInternal;
    DataHandle keep;
    {
        DataHandle h = LoadWav(m_wav);
        DataHandle copy(h);
        DataHandle assigned;
        assigned = copy;
        // h, copy and assigned hold the source. Assigning a handle to itself must neither add nor
        // drop a reference; going through a const reference does it without naming the same
        // variable on both sides.
        const DataHandle& self = assigned;
        assigned = self;
        EXPECT_EQ(core->GetDataObject(h)->m_refCount, 3);
        keep = h;
        EXPECT_EQ(core->GetDataObject(h)->m_refCount, 4);
    }
    // Three of the four handles ended with the block.
    EXPECT_EQ(core->GetDataObject(keep)->m_refCount, 1);
    m_engine->Update(0.f);
    EXPECT_TRUE(m_engine->IsValid(keep));
    DataHandle other = LoadWav(m_wav); // a second source lives on
    // Losing the last handle only marks the source for release. Both sources are still counted
    // here, and the next Update takes the first away without touching the other.
    keep = DataHandle();
    EXPECT_EQ(core->GetLiveSourceCount() + core->GetPendingSourceCount(), 2u);
    m_engine->Update(0.f);
    EXPECT_EQ(core->GetLiveSourceCount(), 1u);
    EXPECT_TRUE(m_engine->IsValid(other));
}

TEST_F(VurEngineTest, StaleHandlesFailAndSharersAreRestamped)
{
    VurEngineInternal* core = VurEngineInternal::s_vurEngineInternal;
    // Sixteen slots: the 1st and 17th sources share slot 0.
    DataHandle first = LoadWav(m_wav);
    std::vector<DataHandle> fillers;
    // Together with first these fill the sixteen slots, so the source after them falls on slot 0
    // again.
    for (int i = 0; i < 15; ++i)
        fillers.push_back(LoadWav(m_wav));
    DataHandle sharer = LoadWav(m_wav);
    // A handle's stamp is a generation and a slot. A slot's generation goes up when a source in it
    // is destroyed, which tells the other handles of that slot that their cached pointer needs a
    // new lookup.
    unsigned g1, s1, g2, s2;
    first.GetTimeStamp(g1, s1);
    sharer.GetTimeStamp(g2, s2);
    EXPECT_EQ(s1, s2);
    m_engine->Update(0.f);

    first = DataHandle();
    m_engine->Update(0.f); // destroys the first source, bumps slot 0's generation
    EXPECT_EQ(core->GetLiveSourceCount(), 16u);
    unsigned g3, s3;
    sharer.GetTimeStamp(g3, s3);
    // The bump changes the slot and not the handles, so sharer still carries the old number. Its
    // source is alive, so the lookup has to succeed and take over g2 + 1, not fail because of its
    // neighbour.
    EXPECT_EQ(g3, g2); // not yet re-stamped
    EXPECT_TRUE(m_engine->IsValid(sharer)); // one lookup re-stamps it
    sharer.GetTimeStamp(g3, s3);
    EXPECT_EQ(g3, g2 + 1);
}

TEST_F(VurEngineTest, DestroyedSourceHandleWithFreshLookingCacheIsInvalid)
{
    VurEngineInternal* core = VurEngineInternal::s_vurEngineInternal;
    DataHandle h = LoadWav(m_wav);
    m_engine->Update(0.f);
    DataObj* obj = core->GetDataObject(h);
    ASSERT_NE(obj, nullptr);
    unsigned g, s;
    h.GetTimeStamp(g, s);
    // A handle not counted as a reference (as a raw copy of the fields would be).
    Handle raw(h.GetId(), &VurEngineInternal::s_vurEngineInternal, obj, g, s);
    // This was the only counted reference, so the Update destroys the source and obj dangles. From
    // here on the pointer is only carried along in raw and must not be read through.
    h = DataHandle();
    m_engine->Update(0.f);
    EXPECT_EQ(core->GetLiveSourceCount(), 0u);
    DataHandle probe;
    // The cast selects the assignment of the base class, which copies the fields without counting
    // a reference.
    static_cast<Handle&>(probe) = raw; // same id, stamp and cached pointer; no engine reference taken
    EXPECT_FALSE(m_engine->IsValid(probe));
    // The failed check also clears the cached pointer, so the destroyed object can no longer be
    // reached through probe.
    EXPECT_EQ(probe.GetObjectPointer(), nullptr);
}

TEST_F(VurEngineTest, AsyncLoadCompletesAtUpdate)
{
    StreamMemoryBufferParams params{const_cast<char*>(m_wav.data()), static_cast<int>(m_wav.size()), true, false};
    DataHandle streamed = m_engine->LoadDataSourceAsync(0, &params, 1, nullptr, 4, 0x10000);
    DataHandle inMemory = m_engine->LoadDataSourceAsync(0, &params, 1, nullptr, 4, 0x10001);
    std::string bad = "RIFF\x04\x00\x00\x00WAVX";
    StreamMemoryBufferParams badParams{bad.data(), static_cast<int>(bad.size()), true, false};
    DataHandle broken = m_engine->LoadDataSourceAsync(0, &badParams, 1, nullptr, 4, 0x10000);
    // Before the Update the three handles look alike: valid, not ready and with a duration of 0.
    // The broken one cannot be told from the others yet.
    for (DataHandle* h : {&streamed, &inMemory, &broken}) {
        EXPECT_TRUE(m_engine->IsValid(*h));
        EXPECT_FALSE(m_engine->IsReady(*h));
        EXPECT_EQ(m_engine->GetDuration(*h), 0.0f);
    }
    m_engine->Update(0.f);
    EXPECT_TRUE(m_engine->IsReady(streamed));
    EXPECT_TRUE(m_engine->IsReady(inMemory));
    EXPECT_FLOAT_EQ(m_engine->GetDuration(inMemory), 0.5f);
    EXPECT_FALSE(m_engine->IsReady(broken));
    EXPECT_TRUE(m_engine->IsValid(broken)); // failed, released at the next update
    // broken is still held at this point, so the release of a failed load does not wait for its
    // last handle. The failure shows after one Update and the release comes with the next, which
    // leaves a caller one update in which the handle is valid but not ready.
    m_engine->Update(0.f);
    EXPECT_FALSE(m_engine->IsValid(broken));
    EXPECT_TRUE(m_engine->IsValid(streamed));

}

TEST_F(VurEngineTest, DecodeToMemoryAndConvertToRaw)
{
    VurEngineInternal* core = VurEngineInternal::s_vurEngineInternal;
    const std::string pcm = Pcm16Bytes(TestSignal16(1000, 2, 6));
    const std::string wav = WavPcm(2, 22050, 16, pcm);
    StreamMemoryBufferParams params{const_cast<char*>(wav.data()), static_cast<int>(wav.size()), true, false};
    // The last argument chooses the form of the loaded source; this value has it decoded into
    // memory.
    DataHandle decoded = m_engine->LoadDataSourceAsync(0, &params, 1, nullptr, 7, 0x10002);
    m_engine->Update(0.f);
    ASSERT_TRUE(m_engine->IsReady(decoded));
    DataObj* obj = core->GetDataObject(decoded);
    EXPECT_EQ(obj->m_decoder->GetType(), 0);
    // 1,000 frames of 2 channels and 2 bytes: the stream holds the samples alone, without the WAVE
    // header.
    EXPECT_EQ(obj->m_stream->Size(), 4000);
    EXPECT_EQ(obj->m_group, 7);

    DataHandle streamed = LoadWav(wav, 5);
    DataHandle raw = m_engine->ConvertToRawSource(streamed);
    ASSERT_TRUE(m_engine->IsReady(raw));
    EXPECT_NE(raw.GetId(), streamed.GetId());
    EXPECT_TRUE(m_engine->IsReady(streamed)); // the original stays
    DataObj* r = core->GetDataObject(raw);
    // The converted copy takes over the group given to LoadWav as well as the length.
    EXPECT_EQ(r->m_group, 5);
    EXPECT_EQ(r->m_format.frames, 1000);
    // The decoder's cursor is built on the stream's, so it is destroyed first, and each cursor
    // goes back to the object that made it.
    StreamCursorInterface* sc = r->m_stream->CreateNewCursor();
    DecoderCursorInterface* dc = r->m_decoder->CreateNewCursor(sc);
    std::string out(4000, '\0');
    EXPECT_EQ(dc->Decode(out.data(), 4000), 4000);
    // The converted source yields the very bytes the WAVE file was made from.
    EXPECT_EQ(out, pcm);
    r->m_decoder->DestroyCursor(dc);
    r->m_stream->DestroyCursor(sc);
}

TEST_F(VurEngineTest, RegistrationStopsAtThirtyOneTypes)
{
    VurEngineInternal* core = VurEngineInternal::s_vurEngineInternal;
    // Initialize registered 2 stream types and 6 decoder types.
    int last = 0;
    // Numbers 0 and 1 are taken, so 29 more registrations end at 30, which makes 31 types in all.
    for (int i = 2; i < 31; ++i)
        last = core->RegisterStreamType(StreamMemoryBufferFactory);
    EXPECT_EQ(last, 30);
    EXPECT_EQ(core->RegisterStreamType(StreamMemoryBufferFactory), -1); // the 32nd
    // Six numbers are taken, so 25 more fit. A null decoder factory uses up a number like any
    // other.
    for (int i = 6; i < 31; ++i)
        last = core->RegisterDecoderType(nullptr);
    EXPECT_EQ(last, 30);
    EXPECT_EQ(core->RegisterDecoderType(nullptr), -1);
}

TEST(VurEngineCore, SuspendWithoutDriverDoesNothing)
{
    VurEngineInternal core; // not initialised: no driver
    // Without a driver the call is not even counted: it returns 0 and the core does not become
    // suspended.
    EXPECT_EQ(core.Suspend(), 0);
    EXPECT_FALSE(core.IsSuspended());
}

TEST(VurEngineFacade, DefaultsWithoutEngine)
{
    // Holds only if the tests run before this one have destroyed their engines.
    ASSERT_EQ(VurEngine::m_internal, nullptr);
    VurEngine* engine = VurEngine::GetVurEngine();
    VurEngineInternal* core = VurEngine::m_internal;
    VurEngine::m_internal = nullptr; // as after the core has gone
    DataHandle h;
    EXPECT_EQ(engine->Initialize(), 0);
    // Without a core the facade reports itself suspended, while the other calls answer with an
    // empty handle, false or 0, and Update simply returns.
    EXPECT_TRUE(engine->IsEngineSuspended());
    engine->SuspendEngine();
    engine->ResumeEngine();
    EXPECT_EQ(engine->LoadDataSource(0, nullptr, 1, nullptr, 0).GetId(), -1);
    EXPECT_EQ(engine->LoadDataSourceAsync(0, nullptr, 1, nullptr, 0, 0).GetId(), -1);
    EXPECT_FALSE(engine->IsValid(h));
    EXPECT_FALSE(engine->IsReady(h));
    EXPECT_EQ(engine->GetDuration(h), 0.0f);
    EXPECT_EQ(engine->ConvertToRawSource(h).GetId(), -1);
    engine->Update(1.0f);
    // The core is put back first so that the destroy finds it; the checks below expect both static
    // pointers to be null.
    VurEngine::m_internal = core;
    VurEngine::DestroyVurEngine();
    EXPECT_EQ(VurEngine::s_vurEngine, nullptr);
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal, nullptr);
}

TEST(VurEngineFacade, HandleOutlivingItsEngineIsInert)
{
    // Declared outside the block so that it outlives the engine that filled it.
    DataHandle survivor;
    {
        VurEngine* engine = VurEngine::GetVurEngine();
        engine->Initialize();
        // In 8-bit WAVE data 0x80 is the middle value, so this is silence, 80 frames or 10 ms.
        std::string wav = WavPcm(1, 8000, 8, std::string(80, '\x80'));
        StreamMemoryBufferParams params{wav.data(), static_cast<int>(wav.size()), true, false};
        survivor = engine->LoadDataSource(0, &params, 1, nullptr, 0);
        ASSERT_TRUE(engine->IsValid(survivor));
        VurEngine::DestroyVurEngine();
    }
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal, nullptr);
    // A new engine must not take the old handle for one of its own sources.
    VurEngine* engine = VurEngine::GetVurEngine();
    engine->Initialize();
    std::string wav = WavPcm(1, 8000, 8, std::string(80, '\x80'));
    StreamMemoryBufferParams params{wav.data(), static_cast<int>(wav.size()), true, false};
    DataHandle fresh = engine->LoadDataSource(0, &params, 1, nullptr, 0);
    // The first source of either engine gets the same id, so the id alone cannot tell the two
    // handles apart. The old one must still be refused.
    EXPECT_EQ(fresh.GetId(), survivor.GetId());
    EXPECT_FALSE(engine->IsValid(survivor));
    EXPECT_TRUE(engine->IsValid(fresh));
    fresh = DataHandle();
    survivor = DataHandle();
    VurEngine::DestroyVurEngine();
}

TEST(VurEngineSuspend, CountsAndDriverCalls)
{
    g_driverSuspends = g_driverResumes = 0;
    // The core is installed before GetVurEngine is called, so that the facade works with this one
    // and its counting driver.
    VurEngineInternal::s_vurEngineInternal = VurNew<DrivenCore>();
    VurEngine* engine = VurEngine::GetVurEngine();
    engine->Initialize();
    std::string wav = WavPcm(1, 8000, 16, Pcm16Bytes(TestSignal16(10, 1, 1)));
    StreamMemoryBufferParams params{wav.data(), static_cast<int>(wav.size()), true, false};
    {
        // The handle ends with this block, while the engine is suspended, and leaves a pending
        // source that nobody refers to.
        DataHandle h = engine->LoadDataSource(0, &params, 1, nullptr, 0);
        engine->SuspendEngine();
        engine->SuspendEngine();
        EXPECT_TRUE(engine->IsEngineSuspended());
        // The driver hears only of the steps away from 0 and back to it: 0, 1, 2 makes one Suspend
        // call, and 2, 1, 0 further down makes one Resume call.
        EXPECT_EQ(g_driverSuspends, 1);
        EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetSuspendCount(), 2);
    }
    engine->Update(0.f); // suspended: the pending source stays pending and is not released
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetPendingSourceCount(), 1u);
    engine->ResumeEngine();
    EXPECT_TRUE(engine->IsEngineSuspended());
    EXPECT_EQ(g_driverResumes, 0);
    engine->ResumeEngine();
    EXPECT_FALSE(engine->IsEngineSuspended());
    EXPECT_EQ(g_driverResumes, 1);
    engine->ResumeEngine(); // at 0: nothing
    EXPECT_EQ(g_driverResumes, 1);
    // With the suspension over, one Update clears the unreferenced source away, and it does not
    // stay behind as a live one.
    engine->Update(0.f);
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetPendingSourceCount(), 0u);
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetLiveSourceCount(), 0u);
    VurEngine::DestroyVurEngine();
}

TEST(VurEngineUpdate, EveryEmitterUpdateStepsTheDriverWithTheClampedTime)
{
    g_driverSteps.clear();
    VurEngineInternal::s_vurEngineInternal = VurNew<DrivenCore>();
    VurEngine* engine = VurEngine::GetVurEngine();
    engine->Initialize();
    // The time is held between 0 and 0.1 s before it reaches the driver. A gap of 5 s becomes one
    // step of 0.1 and a negative time becomes 0, which is still passed on as a step.
    const struct {
        float seconds;
        float step;
    } cases[] = {{0.05f, 0.05f}, {5.0f, 0.1f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        g_driverSteps.clear();
        engine->Update(c.seconds);
        ASSERT_EQ(g_driverSteps.size(), 1u) << c.seconds;
        EXPECT_FLOAT_EQ(g_driverSteps[0], c.step) << c.seconds;
    }
    engine->SuspendEngine();
    g_driverSteps.clear();
    engine->Update(0.05f);
    EXPECT_TRUE(g_driverSteps.empty()) << "a suspended engine updates nothing";
    engine->ResumeEngine();
    VurEngine::DestroyVurEngine();
}

}  // namespace test_VurEngineTest
}  // namespace
