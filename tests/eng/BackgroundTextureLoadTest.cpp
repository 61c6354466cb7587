// Textures loaded in the background: a low-resolution substitute at once, the full
// chain from a CPU worker, the upload on the graphics thread; cancelled on removal.
#include "eng/io/CMemoryReadFile.h"
#include "eng/task/CTask.h"
#include "eng/task/CTaskHandler.h"
#include "eng/task/CTaskManager.h"
#include "eng/video/CTextureManager.h"
#include "support/ImageLogRecorder.h"
#include "support/TestTexture.h"
#include "authoring/TextureFileWriter.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {
namespace test_BackgroundTextureLoadTest {

using namespace eng;
using namespace eng::video;
using testkit::TestTexture;

namespace {

// A file whose copies for the worker are cut short: the full load fails, the substitute does not.
class ShortCopies : public io::CMemoryReadFile {
public:
    ShortCopies(const std::string& bytes, const char* name)
        : CMemoryReadFile(bytes.data(), (long)bytes.size(), name, false), Bytes(bytes)
    {
    }
    io::IReadFile* clone(bool) const override
    {
        return new io::CMemoryReadFile(Bytes.data(), (long)Bytes.size() - 16, getFileName(), false);
    }
    const std::string& Bytes;
};
// Binds of every test texture, also of those already gone.
std::atomic<int> g_binds{0};

class CountingTexture : public TestTexture {
public:
    using TestTexture::TestTexture;
    bool bindImpl(bool release) override
    {
        ++g_binds;
        return TestTexture::bindImpl(release);
    }
};

boost::intrusive_ptr<ITexture> makeTexture(IVideoDriver* driver, const char* name, const STextureDesc& desc)
{
    return boost::intrusive_ptr<ITexture>(new CountingTexture(name, desc, driver), false);
}

class TextureDriver : public testkit::VideoTestDriver {
public:
    TextureDriver()
    {
        // Everything but early allocation: the test texture's driver maps need uploaded data.
        setCapabilities(0xFFFFFFFFu & ~0x2000u);
        setOption(EO_MIPMAP_GENERATION, true);
    }
    boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc) override
    {
        return makeTexture(this, name, desc);
    }
};

// Byte i of level k: distinct per level, so that a level can be recognised.
u8 texel(u32 level, u32 i) { return (u8)(level * 37 + i % 29); }

// A 64 x 32 RGBA PVR with its full chain of seven levels.
std::string chainPVR()
{
    authoring::PVRFile f;
    f.width = 64;
    f.height = 32;
    f.mipMapCount = 6;
    f.flags = 18 | 0x100;
    u32 w = 64, h = 32;
    for (u32 level = 0; level < 7; ++level) {
        for (u32 i = 0; i < w * h * 4; ++i)
            f.data.push_back((char)texel(level, i));
        w = std::max<u32>(1, w / 2);
        h = std::max<u32>(1, h / 2);
    }
    return authoring::WritePVR(f);
}

bool holdsLevel(const u8* data, u32 level, u32 bytes)
{
    for (u32 i = 0; i < bytes; ++i)
        if (data[i] != texel(level, i))
            return false;
    return true;
}

// One CPU worker on a thread of its own while it lives; the test thread is the graphics thread.
struct Workers {
    Workers()
    {
        task::CCpuTaskHandler::ThreadsCount = 1;
        Thread = std::thread([this] {
            task::CCpuTaskHandler handler;
            Id = handler.getID();
            Ready = true;
            while (!Stop)
                handler.run(true);
        });
        while (!Ready)
            std::this_thread::yield();
    }
    ~Workers()
    {
        Stop = true;
        // An empty task wakes the handler from its wait for work.
        task::CCpuTask* wake = new task::CCpuTask();
        wake->setManaged(true);
        wake->setTaskHandlerAffinityMask(Id);
        wake->push();
        Thread.join();
        task::CCpuTaskHandler::ThreadsCount = 0;
    }
    std::atomic<bool> Ready{false}, Stop{false};
    std::atomic<u32> Id{0};
    std::thread Thread;
};

struct BackgroundTextureLoadTest : ::testing::Test {
    TextureDriver driver;
    CTextureManager manager{&driver};
    task::CCpuGraphicsTaskHandler graphics;
    std::string bytes = chainPVR();

    BackgroundTextureLoadTest() { manager.setTextureCreator(&makeTexture); }
    boost::intrusive_ptr<ITexture> load(const char* name, bool shortCopies = false)
    {
        boost::intrusive_ptr<io::IReadFile> f(
            shortCopies ? new ShortCopies(bytes, name)
                        : new io::CMemoryReadFile(bytes.data(), (long)bytes.size(), name, false),
            false);
        return manager.getTexture(f.get(), name);
    }
    // Runs graphics tasks until the condition holds or a second has passed.
    template <class F>
    bool pumpUntil(F done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            graphics.run(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Every queued task has run: nothing is left in the queue for a while.
    void drain()
    {
        for (int quiet = 0; quiet < 20;) {
            graphics.run(false);
            quiet = task::CTaskManager::getInstance()->getQueuedCount() ? 0 : quiet + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

} // namespace

TEST_F(BackgroundTextureLoadTest, WithoutWorkersEveryTextureLoadsDirectly)
{
    boost::intrusive_ptr<ITexture> t = load("direct.pvr");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isReady());
    EXPECT_FALSE(t->getLowResSubstitute());
}

TEST_F(BackgroundTextureLoadTest, SubstituteFirstThenTheFullTexture)
{
    manager.setFlags(manager.getFlags() | CTextureManager::ETMF_KEEP_CLIENT_COPIES);
    Workers workers;
    boost::intrusive_ptr<ITexture> t = load("chain.pvr");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isReady());
    const boost::intrusive_ptr<ITexture> low = t->getLowResSubstitute();
    ASSERT_TRUE(low);
    EXPECT_EQ(low->getSize(), core::dimension2d<u32>(8, 4));
    EXPECT_EQ(low->getLevelCount(), 4);
    EXPECT_TRUE(low->hasMipmaps());
    // The substitute holds the file's last four levels: 8 x 4 is the file's fourth.
    ASSERT_TRUE(low->getClientLevelData(0, 0));
    EXPECT_TRUE(holdsLevel(low->getClientLevelData(0, 0), 3, 8 * 4 * 4));
    EXPECT_TRUE(holdsLevel(low->getClientLevelData(0, 3), 6, 4));
    EXPECT_EQ(manager.findTexture("chain.pvr"), t);

    ASSERT_TRUE(pumpUntil([&] { return t->isReady(); }));
    const TestTexture* full = static_cast<const TestTexture*>(t.get());
    EXPECT_EQ(full->Binds, 1);
    ASSERT_TRUE(t->getClientLevelData(0, 0));
    EXPECT_TRUE(holdsLevel(t->getClientLevelData(0, 0), 0, 64 * 32 * 4));
    EXPECT_TRUE(holdsLevel(t->getClientLevelData(0, 6), 6, 4));
    EXPECT_EQ(t->getLowResSubstitute(), low);
}

TEST_F(BackgroundTextureLoadTest, AFailedFullLoadKeepsTheSubstituteAndIsNeverMadeReady)
{
    testkit::ImageLogRecorder log;
    boost::intrusive_ptr<ITexture> t;
    {
        Workers workers;
        t = load("broken.pvr", true);
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->getLowResSubstitute());
        // Both tasks have run once the load is no longer pending; the worker is joined before
        // its log lines are read.
        EXPECT_TRUE(pumpUntil([&] { return !manager.isBackgroundLoadPending(t.get()); }));
    }
    EXPECT_TRUE(log.contains("loading broken.pvr: failed to load data, the low-resolution texture stays", ELL_ERROR));
    EXPECT_FALSE(t->isReady());
    EXPECT_TRUE(t->getLowResSubstitute());
    EXPECT_EQ(static_cast<const TestTexture*>(t.get())->Binds, 0);
}

TEST_F(BackgroundTextureLoadTest, ATextureRemovedWhileQueuedIsNotBoundAfterwards)
{
    // No worker yet: the load stays queued.
    task::CCpuTaskHandler::ThreadsCount = 1;
    boost::intrusive_ptr<ITexture> t = load("gone.pvr");
    task::CCpuTaskHandler::ThreadsCount = 0;
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isReady());
    ITexture* raw = t.get();
    t.reset();
    // Held by the manager and the queued load only: the load does not keep it registered.
    EXPECT_TRUE(manager.removeTexture(raw));
    EXPECT_FALSE(manager.findTexture("gone.pvr"));
    const int binds = g_binds;
    {
        Workers workers;
        drain();
    }
    EXPECT_EQ(g_binds, binds);
}

}  // namespace test_BackgroundTextureLoadTest
}  // namespace
