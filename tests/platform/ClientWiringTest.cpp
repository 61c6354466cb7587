// The pieces the client connects at start-up: the modal screens behind the game thread's
// requests, the storage directories, the machine name, and the game's file system under the
// UI strings.
#include "Common/web/LocalUrlOpener.h"
#include "Game/app/AppBridges.h"
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine_ext/GameFileAccess.h"
#include "Game/app/UiDispatcher.h"
#include "Game/engine_ext/CMTFileSystem.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine_ext/CPackReader.h"
#include "Game/menu/DlgHeadCapturer.h"
#include "Game/platform/linux/ClientApp.h"
#include "Game/platform/linux/EngGLView.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/NotificationBridge.h"
#include "Game/platform/linux/OfferWallBridge.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "Game/platform/linux/PeripheryStartup.h"
#include "Game/strings/StringFiles.h"
#include "Game/strings/StringManager.h"
#include "base/io/ExternalFile.h"
#include "eng/IDevice.h"
#include "eng/io/CFileOpener.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/KeychainStore.h"

#include "authoring/PackWriter.h"
#include "authoring/StringPackWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// The game thread's side of a modal request: one iteration with the UI calls run inline.
class ModalWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: it clears the configuration and the hooks that the next two calls
        // fill in.
        Reset();
        platform::LocalPlatformConfig::LoadText("[adwall]\ndomob_app_id = DM1\n");
        platform::StartPeriphery("", "");
        UiDispatcher::Instance().Unbind(); // UI calls run inline on this thread
        SetGameFrameLimit(0);
        g_gameThreadEnd = false;
        // The test's own thread poses as the game thread, so GameThreadIteration can be called
        // directly and its effects checked as soon as it returns.
        gameThreadId = pthread_self();
        pacer.Start();
    }
    void TearDown() override
    {
        gameThreadId = 0;
        Reset();
        // Reset leaves the modal screens registered, so they are taken out here to keep them from
        // answering requests in later tests.
        AppBridge_SetModalScreens(ModalScreens());
    }
    // Runs before and after each test, since the state it clears outlives the fixture. The walls
    // and the portal are closed first and the timers cleared afterwards, so that no poll still
    // queued for them runs in a later test.
    void Reset()
    {
        ResetOfferWallsForTesting();
        // Lowered before the call below, because updateReefGemPlus closes the view when it finds
        // this flag down.
        g_showReefGemPlus = false;
        if (g_inReefGemPlus.load())
            updateReefGemPlus(); // closes the portal view
        platform::UiTimers::Instance().Clear();
        platform::SetPeripheryHooks(platform::PeripheryHooks());
        platform::SetRenderDisabledForPeriphery(false);
        platform::LocalPlatformConfig::Clear();
        platform::LocalNotificationCenter::Instance().ResetForTesting();
        LocalUrlOpener::ClearForTesting();
        g_bShowAdWall = false;
        g_bGoToEmail = false;
        g_softInterrupt = false;
        g_bDisableRender = false;
    }
    // Runs the due polls until none is left (bounded).
    static void ClosePolls()
    {
        // A screen that stayed open could queue its poll again and again; after 16 turns the loop
        // gives up, and the caller's expectations fail instead of the test hanging.
        for (int i = 0; i < 16 && platform::UiTimers::Instance().RunNext(); ++i) {
        }
    }

    // A hand-driven clock: the pacer's wait only adds to it, so a wait of 33 ms moves it from 0 to
    // 33 without a real delay.
    uint32_t now = 0;
    FramePacer pacer{[this] { return now; }, [this](uint32_t ms) { now += ms; }};
};

TEST_F(ModalWiringTest, OfferWallRequestOpensTheRealWallAndStopsRendering)
{
    g_iAdWallIndex = ADWALL_DOMOB;
    g_bShowAdWall = true;
    ASSERT_TRUE(GameThreadIteration(pacer));
    ASSERT_NE(g_adPowerWall, nullptr) << "the request reached showAdWall";
    EXPECT_EQ(g_adPowerWall->Component().network, "Domob");
    EXPECT_TRUE(g_bInAdWall.load());
    EXPECT_FALSE(g_bShowAdWall.load());
    EXPECT_TRUE(g_softInterrupt.load());
    EXPECT_TRUE(g_bDisableRender.load()) << "the game's render switch follows the wall";

    // The cast relies on ADWALL_DOMOB having been requested above. The wall, the interrupt and the
    // render switch are checked only after the polls that follow the close report.
    static_cast<DomobWallDelegate*>(g_adPowerWall.get())->wallClosed();
    ClosePolls();
    EXPECT_EQ(g_adPowerWall, nullptr);
    EXPECT_FALSE(g_softInterrupt.load());
    EXPECT_FALSE(g_bDisableRender.load());
}

TEST_F(ModalWiringTest, InvalidOfferWallIndexClearsItsRequestThroughTheRealPath)
{
    // If the flag stayed up, each iteration would serve the same bad request and no frame would
    // run. The count shows it does not: with n frames before, it is still n after the first
    // iteration and n + 1 after the second.
    for (int index : {-1, 99}) {
        g_iAdWallIndex = index;
        g_bShowAdWall = true;
        const uint64_t frames = GameFrameCount();
        ASSERT_TRUE(GameThreadIteration(pacer));
        EXPECT_FALSE(g_bShowAdWall.load()) << index;
        EXPECT_FALSE(g_softInterrupt.load()) << index;
        EXPECT_EQ(g_adPowerWall, nullptr);
        EXPECT_EQ(platform::UiTimers::Instance().Pending(), 0u);
        EXPECT_EQ(GameFrameCount(), frames) << "the iteration served the request, not a frame";
        // The next iteration is a frame again: the request is not asked for forever.
        ASSERT_TRUE(GameThreadIteration(pacer));
        EXPECT_EQ(GameFrameCount(), frames + 1);
    }
}

// A share's completion asks whether the photo mode began it: the answer comes once, then the
// flag is clear.
TEST_F(ModalWiringTest, TheShareCompletionTakesThePhotoModesFlagOnce)
{
    const auto& take = platform::GetPeripheryHooks().takeHeadCapture;
    ASSERT_TRUE(take);
    g_bTakeHeadCapture = false;
    EXPECT_FALSE(take());
    g_bTakeHeadCapture = true;
    EXPECT_TRUE(take());
    EXPECT_FALSE(take());
    EXPECT_FALSE(g_bTakeHeadCapture.load());
}

TEST_F(ModalWiringTest, MailAndPortalRequestsReachTheirScreens)
{
    g_emailAddress = "friend@example.org";
    g_emailSubject = "Hi";
    g_emailBody = "Come";
    g_bGoToEmail = true;
    ASSERT_TRUE(GameThreadIteration(pacer));
    EXPECT_EQ(LocalUrlOpener::Opened(), (std::vector<std::string>{"mailto:friend@example.org?subject=Hi&body=Come"}));
    EXPECT_TRUE(g_bDisableRender.load());
    // The mail screen has to be closed through its poll before the portal is requested, as both
    // raise the same interrupt flag and the checks below could not tell them apart.
    ClosePolls();
    EXPECT_FALSE(g_softInterrupt.load());
    EXPECT_FALSE(g_bDisableRender.load());

    g_showReefGemPlus = true;
    ASSERT_TRUE(GameThreadIteration(pacer));
    EXPECT_TRUE(g_inReefGemPlus.load()) << "the portal view opened";
    EXPECT_TRUE(g_softInterrupt.load());
    // Only the flag is cleared here; the closing itself happens in the polls run next.
    g_showReefGemPlus = false; // the portal's close action
    ClosePolls();
    EXPECT_FALSE(g_inReefGemPlus.load());
    EXPECT_FALSE(g_softInterrupt.load());
}

TEST_F(ModalWiringTest, OpeningAndClosingThePortalForgetTheFingersHeldOnTheGame)
{
    CTouchPad::Start();
    // The order matters: the second round closes the portal that the first one opened. Each round
    // puts one finger down, and the count must go from 1 to 0. Opening runs through a game thread
    // iteration, closing through the UI polls.
    for (bool open : {true, false}) {
        CTouchPad::TouchBegin(10, 10, false, 7);
        ASSERT_EQ(CTouchPad::GetCurrentTouchedPoints(), 1);
        g_showReefGemPlus = open; // cleared: the portal's close action
        if (open)
            ASSERT_TRUE(GameThreadIteration(pacer));
        else
            ClosePolls();
        EXPECT_EQ(g_inReefGemPlus.load(), open);
        EXPECT_EQ(CTouchPad::GetCurrentTouchedPoints(), 0) << (open ? "opening" : "closing");
    }
    CTouchPad::Stop();
}

TEST_F(ModalWiringTest, WithoutRegisteredScreensARequestIsClosedAtOnce)
{
    // Replaces the screens registered in SetUp with an empty set. The request still has to be
    // withdrawn and the interrupt lifted, or the game would stay interrupted for a screen nobody
    // opens.
    AppBridge_SetModalScreens(ModalScreens());
    g_iAdWallIndex = ADWALL_DOMOB;
    g_bShowAdWall = true;
    ASSERT_TRUE(GameThreadIteration(pacer));
    EXPECT_FALSE(g_bShowAdWall.load());
    EXPECT_FALSE(g_softInterrupt.load());
    EXPECT_EQ(g_adPowerWall, nullptr);
}

// A headless view and the display's engine device over it.
class DisplayFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::EngGLLayer layer;
        layer.width = 16;
        layer.height = 16;
        // Without a display this fatal failure ends SetUp and the test body is skipped, but
        // TearDown still runs.
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        eng::io::CFileOpener::setWorkingDirectory(dir.path().c_str());
        CStringManager::m_nLanguage = 0;
        // Precedes the display's opening, because the device made there is expected to run over
        // the game's file system.
        gamefiles::Install();
        display = Display::Create();
        ASSERT_TRUE(display->Open(16, 16, nullptr));
    }
    void TearDown() override
    {
        // The display goes first, while the view and the temporary directory still exist; both are
        // members and are destroyed after TearDown.
        Display::Release();
        eng::io::CFileOpener::setWorkingDirectory("");
        strfiles::SetLoader(nullptr);
    }

    testkit::TempDir dir;
    platform::EngGLView view;
    Display* display = nullptr;
};

TEST_F(DisplayFileSystemTest, StringPackInsideAPackIsFoundThroughTheDevice)
{
    eng::IDevice* device = display->GetEngDevice();
    ASSERT_NE(device, nullptr);
    auto* fs = dynamic_cast<eng::io::CMTFileSystem*>(device->getFileSystem().get());
    ASSERT_NE(fs, nullptr) << "the device runs over the game's file system";

    const char* name = CStringManager::fileStringName[0];
    authoring::PackWriter w;
    w.add(name, authoring::BuildStringPacks({{"hello", "world"}}), authoring::PackMethod::Deflate);
    ASSERT_TRUE(w.write(dir.file("packs/ui.pack")));
    auto* reader = new eng::io::CPackReader(dir.file("packs/ui.pack").c_str());
    ASSERT_TRUE(fs->addPackFileArchive(reader, false));
    // Gives back the reference that came from new; the reads below then depend on the file system
    // keeping the reader alive.
    reader->drop();
    // A loose file of this name could satisfy the reads without the pack, and would also spoil the
    // failed load expected at the end.
    ASSERT_FALSE(std::filesystem::exists(dir.file(name))) << "only the pack holds it";

    CStringManager mgr;
    ASSERT_EQ(mgr.RefreshPacks(), 1);
    EXPECT_STREQ(CStringManager::GetString(0), "hello");
    EXPECT_STREQ(CStringManager::GetString(1), "world");

    // Once the device is gone the loader reads the disk again, not a freed file system.
    display->Close();
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(strfiles::Load(name, bytes));
}

TEST(ClientWiringTest, RunSetsUpTheStorageAndTheMachineName)
{
    testkit::TempDir tmp;
    // Copied into a string, as the returned pointer may not keep the old name once Run sets
    // another.
    const std::string savedMachine = vkrn::GetMachineName();
    std::string savedEx[EX_FILE_TYPE_NUM];
    for (int t = 0; t < EX_FILE_TYPE_NUM; ++t)
        savedEx[t] = s_exFileDirectory[t];

    // The UI loop serves the modal screens' timers on every turn.
    std::atomic<bool> served{false};
    // Queued before Run and never run by the test itself, so only the client's loop can set the
    // flag.
    platform::UiTimers::Instance().Schedule(0, [&served] { served = true; });

    platform::ClientOptions o;
    o.headless = true;
    o.frames = 10;
    o.width = 32;
    o.height = 24;
    o.dataDir = tmp.file("data");
    o.userDir = tmp.file("user");
    o.model = "TestBox9,1";
    {
        platform::ClientApp app(o);
        ASSERT_EQ(app.Run(), 0);
    }
    const std::string user = tmp.file("user") + "/";
    struct stat st{};
    ASSERT_EQ(::stat((user + "keychain").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file-type bits, leaving the permissions: 0700 opens the keychain
    // directory to its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(vkrn::KeychainStore::GetDirectory().rfind(user + "keychain", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(user + "documents"));
    EXPECT_EQ(s_exFileDirectory[EX_FILE_DOCUMENTS], user + "documents/");
    EXPECT_EQ(s_exFileDirectory[EX_FILE_CACHES], user + "caches/");
    EXPECT_EQ(s_exFileDirectory[EX_FILE_TMP], user + "tmp/");
    EXPECT_STREQ(vkrn::GetMachineName(), "TestBox9,1");
    EXPECT_TRUE(served.load());

    // Run has changed process-wide state, which is put back here for later tests. Clearing the
    // timers also keeps a callback that refers to the local variable above from outliving it.
    platform::UiTimers::Instance().Clear();
    AppBridge_SetModalScreens(ModalScreens());
    platform::SetPeripheryHooks(platform::PeripheryHooks());
    vkrn::KeychainStore::SetDirectory("");
    vkrn::SetMachineName(savedMachine.c_str());
    for (int t = 0; t < EX_FILE_TYPE_NUM; ++t)
        s_exFileDirectory[t] = savedEx[t];
}

} // namespace
