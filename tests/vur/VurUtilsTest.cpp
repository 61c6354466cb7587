/*
 * Drives the file loaders of VurUtils with a running engine and checks the handles they return:
 * readiness, duration, and id -1 on failure. Generated WAV data goes to a scratch directory or
 * into a pack, and the loaders reach both by relative name through the shared file system. One
 * test swaps that file system's read callback to log chunk sizes. The last test leaves files aside
 * and checks VurThread and Mutex.
 */
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurThread.h"
#include "vur/src/VurUtils.h"

#include "base/io/PackPatchReader.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"
#include "authoring/WavWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
namespace test_VurUtilsTest {

using namespace vur;
using namespace authoring;
using namespace testkit;

namespace {

// CountingRead is a plain function with no state of its own, so the sizes go to a global; clear it
// before installing the hook.
std::vector<size_t> g_reads;

size_t CountingRead(void* buffer, size_t size, size_t count, void* handle)
{
    size_t got = readStdIO(buffer, size, count, handle);
    g_reads.push_back(got);
    return got;
}

class VurUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(m_old, sizeof(m_old)), nullptr);
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
        m_engine = VurEngine::GetVurEngine();
        m_engine->Initialize();
    }
    void TearDown() override
    {
        // The pack test has already destroyed the engine when it gets here, so this call also has
        // to work with no engine left.
        VurEngine::DestroyVurEngine();
        ASSERT_EQ(chdir(m_old), 0);
    }
    TempDir m_dir;
    char m_old[4096];
    VurEngine* m_engine = nullptr;
    // 4000 samples at 8000 Hz last 0.5 s, the duration the tests expect.
    const std::string m_wav = WavPcm(1, 8000, 16, Pcm16Bytes(TestSignal16(4000, 1, 2)));
};

} // namespace

TEST_F(VurUtilsTest, ExtensionChoosesTheDecoder)
{
    // Each name gets the same WAV bytes, so only the extension can make the difference in the
    // results.
    for (const char* name : {"a.wav", "A.WAV", "b.mp3", "noext", "x.ogg", "y.mpc", "z.vxn"})
        ASSERT_TRUE(WriteFileBytes(m_dir.file(name), m_wav));
    struct Case { const char* name; bool loads; };
    // Only the WAVE decoder is present: the other known extensions reach empty entries.
    const Case cases[] = {{"a.wav", true}, {"A.WAV", true}, {"b.mp3", false}, {"noext", false},
                          {"x.ogg", false}, {"y.mpc", false}, {"z.vxn", false}, {"missing.wav", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataHandle h = VurUtils::LoadDataSourceFromFileAutoDetectDecoderEx(c.name, 2, 0, nullptr);
        EXPECT_EQ(m_engine->IsReady(h), c.loads);
        if (c.loads) {
            EXPECT_FLOAT_EQ(m_engine->GetDuration(h), 0.5f);
        }
    }
    EXPECT_EQ(VurUtils::LoadDataSourceFromFileAutoDetectDecoderEx(nullptr, 0, 0, nullptr).GetId(), -1);
}

TEST_F(VurUtilsTest, RamLoaderReadsInChunks)
{
    // 44 bytes of header leave 199956 bytes of samples, one byte each; at 8000 a second that gives
    // the duration checked below, about 24.99 s.
    std::string big = WavPcm(1, 8000, 8, std::string(200000 - 44, '\x80'));
    ASSERT_EQ(big.size(), 200000u);
    ASSERT_TRUE(WriteFileBytes(m_dir.file("big.wav"), big));
    g_reads.clear();
    FileSystemInterface::m_IOFunc.read = CountingRead;
    DataHandle h = VurUtils::LoadDataSourceFromFileEx("big.wav", 1, 1, 0);
    // Put back before the ASSERT below, which could end the test early: m_IOFunc is static, and
    // the hook would stay in place for later tests.
    FileSystemInterface::m_IOFunc.read = readStdIO;
    // 200000 - 3 * 65536 = 3392, the last partial chunk; no further read follows to find the end.
    EXPECT_EQ(g_reads, (std::vector<size_t>{65536, 65536, 65536, 3392}));
    ASSERT_TRUE(m_engine->IsReady(h));
    EXPECT_FLOAT_EQ(m_engine->GetDuration(h), 199956.0f / 8000.0f);
    EXPECT_EQ(VurUtils::LoadDataSourceFromFileToRAM("missing.wav", 1, 0).GetId(), -1);
    ASSERT_TRUE(WriteFileBytes(m_dir.file("empty.wav"), ""));
    EXPECT_EQ(VurUtils::LoadDataSourceFromFileToRAM("empty.wav", 1, 0).GetId(), -1);
}

TEST_F(VurUtilsTest, RamLoaderWithoutItsTypesKeepsNoBuffer)
{
    ASSERT_TRUE(WriteFileBytes(m_dir.file("a.wav"), m_wav));
    // An empty entry, a type never registered: the bytes read must not be left behind.
    for (int decoder : {5, 9, -1})
        EXPECT_EQ(VurUtils::LoadDataSourceFromFileToRAM("a.wav", decoder, 0).GetId(), -1) << decoder;
    DataHandle wave = VurUtils::LoadDataSourceFromFileToRAM("a.wav", 1, 0);
    EXPECT_TRUE(m_engine->IsReady(wave));
}

TEST_F(VurUtilsTest, StreamsFromTheSoundPackAndLoadsAsynchronously)
{
    PackWriter pack;
    pack.add("sfx/hit.wav", m_wav);
    ASSERT_TRUE(pack.write(m_dir.file("snd.bin")));
    IReadResFile* file = createReadFile(m_dir.file("snd.bin").c_str());
    ASSERT_NE(file, nullptr);
    CPackPatchReader* reader = new CPackPatchReader(file);
    file->drop();
    FileSystemInterface::GetInstance()->SetArchive(reader, true);

    DataHandle streamed = VurUtils::LoadDataSourceFromFileAutoDetectDecoderEx("sfx/hit.wav", 0, 0, nullptr);
    EXPECT_TRUE(m_engine->IsReady(streamed));
    DataHandle ram = VurUtils::LoadDataSourceFromFileEx("sfx/hit.wav", 1, 1, 0);
    EXPECT_TRUE(m_engine->IsReady(ram));
    DataHandle async = VurUtils::LoadDataSourceFromFileEx("sfx/hit.wav", 1, 0x10000, 0);
    // With 0x10000 the call returns a handle that isn't ready yet; the next Update completes the
    // load.
    EXPECT_FALSE(m_engine->IsReady(async));
    m_engine->Update(0.f);
    EXPECT_TRUE(m_engine->IsReady(async));
    EXPECT_FLOAT_EQ(m_engine->GetDuration(async), 0.5f);
    DataHandle raw = VurUtils::LoadDataSourceFromFileEx("sfx/hit.wav", 1, 2, 0);
    EXPECT_TRUE(m_engine->IsReady(raw));
    EXPECT_FLOAT_EQ(m_engine->GetDuration(raw), 0.5f);
    m_engine->Update(0.f);
    // Streamed, ram, async and raw make four; an intermediate source still alive would make it
    // five.
    EXPECT_EQ(VurEngineInternal::s_vurEngineInternal->GetLiveSourceCount(), 4u); // the streamed step is gone
    raw = DataHandle();

    // The handles are locals and would outlive the engine destroyed below, so they are emptied
    // first and Update runs once with them gone.
    streamed = DataHandle();
    ram = DataHandle();
    async = DataHandle();
    m_engine->Update(0.f);
    VurEngine::DestroyVurEngine(); // the engine lets go of the pack entries before the pack goes
    reader->drop();
}

TEST(VurThreadTest, RunsUntilStopped)
{
    // Shared with the worker thread, hence atomic, and declared outside the block so that it
    // outlives the thread.
    std::atomic<int> calls{0};
    auto cb = [](void* a, void* b) {
        static_cast<std::atomic<int>*>(a)->fetch_add(1);
        EXPECT_EQ(b, reinterpret_cast<void*>(0x5));
    };
    double t0 = _GetTime();
    {
        VurThread thread(cb, &calls, reinterpret_cast<void*>(0x5), nullptr);
        EXPECT_STREQ(thread.GetName(), "VurThread");
        EXPECT_TRUE(thread.IsAlive());
        // Waits for three calls but gives up after 200 sleeps of 5 ms, about 1 s, so a thread that
        // doesn't run fails the check below and doesn't hang the test.
        for (int i = 0; i < 200 && calls.load() < 3; ++i)
            usleep(5000);
        thread.Stop();
        EXPECT_FALSE(thread.IsAlive());
    }
    EXPECT_GE(calls.load(), 3);
    EXPECT_GT(_GetTime(), t0);
    // Without a callback no thread is left running. The 75-character name is cut to 63.
    VurThread idle(nullptr, nullptr, nullptr, "a-name-that-is-much-longer-than-sixty-three-characters-in-all-of-its-length");
    EXPECT_FALSE(idle.IsAlive());
    EXPECT_EQ(std::string(idle.GetName()).size(), 63u);

    Mutex m;
    EXPECT_TRUE(m.TryLock());
    EXPECT_FALSE(m.TryLock()); // not recursive
    m.Unlock();
}

}  // namespace test_VurUtilsTest
}  // namespace
