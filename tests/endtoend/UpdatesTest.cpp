// The real client brings its packs up to date at start-up from the local server's download
// service: the file list, a changed pack (its first sending cut halfway, then resumed) and a
// patch pack, the update screen's bar, and the packs opened afterwards with both in force: the
// lobby draws the patch's movie and its splash picture, the patch's extra panel on the login
// screen only.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/app/ApplicationImpl.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/Game.h"
#include "Game/game/GameResMgr.h"
#include "Game/game/GameWorld.h"
#include "Game/game/ResourceUpdater.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"
#include "authoring/FileBytes.h"
#include "base/io/IReadResFile.h"
#include "base/io/PackPatchReader.h"
#include "base/md5/MD5.h"
#include "content_kit/KitFiles.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

using testkit::EndToEndRun;
using testkit::LineWith;

namespace {

std::string Md5Of(const std::string& bytes)
{
    MD5 md5;
    md5.feed(bytes.data(), int(bytes.size()));
    return md5.hex();
}

// A file of the mounted packs (patches included), or "(missing)".
std::string MountedFileText(const char* name)
{
    eng::IDevice* device = s_engDevice;
    eng::io::IReadFile* file = device && device->getFileSystem() ? device->getFileSystem()->createAndOpenFile(name) : nullptr;
    if (!file)
        return "(missing)";
    std::string text(size_t(file->getSize()), '\0');
    file->read(text.data(), eng::u32(text.size()));
    file->drop();
    return text;
}

// Whether the shared reader of a pack holds a file.
bool PackHolds(const char* pack, const char* name)
{
    CPackPatchReader* reader = GameResMgr::CreateZipPatchReader(pack, false);
    IReadResFile* file = reader ? reader->openFile(name) : nullptr;
    const bool found = file != nullptr;
    if (file)
        file->drop();
    GameResMgr::DropZipPatchReader(reader);
    return found;
}

} // namespace

TEST(EndToEnd, UpdatesPacksAtStartUp)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    testkit::TempDir work;
    const std::string updates = work.file("updates");
    const kit::DataFiles next = kit::UpdateFiles();
    ASSERT_TRUE(kit::WriteDataDir(next, updates));
    ASSERT_TRUE(authoring::WriteFileBytes(work.file("scenario.txt"),
                                          "download.cut = misc.bin\ndownload.patches = " + kit::UpdatePatches() + "\n"));
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--updates", updates, "--scenario", work.file("scenario.txt")})) << error;
    // The kit's configuration, pointed at this run's server; a device with a language and a network
    // goes on to the login screen, which draws its splash picture.
    const std::string base = run.HttpBase();
    ASSERT_TRUE(kit::WriteDataDir({{"conf.bin", kit::ConfPack(base)}}, run.DataDir()));
    ASSERT_TRUE(run.SetNetwork("wifi"));
    run.SetDeviceLanguage("en");

    constexpr uint64_t kLastFrame = 2500;
    std::vector<int> appStates;
    std::set<int> updaterStates;
    bool barCaptured = false;
    testkit::RgbaImage bar;
    std::string documents, patched, splash, world;
    bool changedPackOpen = false;
    // The menu's frame a fixed number of frames after the login screen came up.
    constexpr uint64_t kFramesIntoLogin = 10;
    uint64_t loginFrame = 0;
    // Past the login, on the home screen: whether the patch's panel still shows there.
    testkit::ClipTap quick;
    bool homeSeen = false, patchedPanelOnHome = false;
    bool menuCaptured = false;
    testkit::RgbaImage menu;
    for (uint64_t f = 1; f < kLastFrame; ++f) {
        run.At(f, [&](EndToEndRun::Frame& frame) {
            // Frames run on simulated time; the transfers and the full bar's second in real time.
            // Once the game runs on the updated packs the rest of the frames need no wait.
            if (documents.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            ApplicationImpl* app = ApplicationImpl::Instance();
            if (!app)
                return;
            const int state = app->GetState();
            if (appStates.empty() || appStates.back() != state)
                appStates.push_back(state);
            const int updater = ResourceUpdater::updateState.load();
            if (state == ApplicationImpl::STATE_UPDATE_RES)
                updaterStates.insert(updater);
            // The finished bar stays up a second before the hand-over: the frame just drawn shows it.
            if (!barCaptured && state == ApplicationImpl::STATE_UPDATE_RES && updater == 8)
                barCaptured = frame.read(bar);
            if (documents.empty() && state >= ApplicationImpl::STATE_RUNNING && Game::getInstance()) {
                documents = Game::GetDocumentDirectory();
                patched = MountedFileText(kit::kUpdatePatchFile);
                splash = MountedFileText(kit::kSplashPicture);
                changedPackOpen = PackHolds("misc.bin", "kit/update.txt");
            }
            LGM* lgm = LGM::s_instance.get();
            DlgBase* login = lgm ? lgm->GetDlg(LGM::DLG_LOGIN) : nullptr;
            if (!loginFrame && login && login->IsShow())
                loginFrame = frame.number;
            if (loginFrame && !menuCaptured && frame.number == loginFrame + kFramesIntoLogin)
                menuCaptured = frame.read(menu);
            if (menuCaptured && !homeSeen && quick.Step(frame.number, testkit::OfferedQuickLogin())) {
                DlgBase* home = lgm ? lgm->GetDlg(LGM::DLG_AQUARIUM) : nullptr;
                if (home && home->IsShow()) {
                    homeSeen = true;
                    patchedPanelOnHome = testkit::ShownLobbyClip("LGM.kitpatched") != nullptr;
                }
            }
            if (world.empty() && Game::m_pWorld)
                world = Game::m_pWorld->m_name;
        });
    }
    run.StopWhen([&] { return barCaptured && !documents.empty() && !world.empty() && menuCaptured && homeSeen; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    // Start-up: the update, then the packs.
    const auto updateAt = std::find(appStates.begin(), appStates.end(), int(ApplicationImpl::STATE_UPDATE_RES));
    ASSERT_NE(updateAt, appStates.end());
    const auto packsAt = std::find(updateAt, appStates.end(), int(ApplicationImpl::STATE_OPEN_PACKS));
    EXPECT_NE(packsAt, appStates.end()) << "the update never handed over to the packs";
    // The taken list (state 2) lasts from the HTTP thread's answer to the next frame's update, so a
    // frame may never see it: the server's log below shows the list and the downloads it led to.
    std::string seen;
    for (int state : updaterStates)
        seen += " " + std::to_string(state);
    EXPECT_TRUE(updaterStates.count(8)) << "the update did not finish; its states:" << seen << "\n" << log;
    EXPECT_FALSE(updaterStates.count(10));

    // The server's side: the list, the cut sending, its resume and the patch.
    const size_t miscSize = next[0].bytes.size();
    EXPECT_NE(LineWith(lines, {"GET /files/list?", "action=getFileList", "-> 200 list of 2"}), "") << log;
    EXPECT_NE(LineWith(lines, {"GET /files/misc.bin", "range=bytes=0-", "cut at " + std::to_string(miscSize / 2)}), "")
        << log;
    EXPECT_NE(LineWith(lines, {"GET /files/misc.bin", "range=bytes=" + std::to_string(miscSize / 2) + "-", "206 from"}),
              "")
        << log;
    EXPECT_NE(LineWith(lines, {"GET /files/res_p1.bin", "-> 206 from 0"}), "") << log;

    // The client's side: both files whole in the documents directory, and in force.
    ASSERT_FALSE(documents.empty()) << "the game never ran";
    for (const kit::DataFile& file : next)
        EXPECT_EQ(Md5Of(authoring::ReadFileBytes(documents + file.path)), Md5Of(file.bytes)) << file.path;
    EXPECT_EQ(patched, kit::UpdatePatchText()) << "the patch pack is not laid over res.bin";
    EXPECT_TRUE(splash == kit::PatchedSplashPicture()) << "the splash picture is not the patch's";
    EXPECT_TRUE(changedPackOpen) << "misc.bin is not the downloaded copy";
    EXPECT_EQ(world, "aquarium") << "the menu state did not load its world from map.bin";

    // The lobby as the patch brought it: the movie's extra screen at the top right, over the
    // login screen's splash picture in the patch's colour.
    ASSERT_TRUE(menuCaptured) << "no menu frame " << kFramesIntoLogin << " frames after the login screen came up";
    const std::string menuMismatch = testkit::matchReference(testkit::TopRows(menu, 48),
                                                             testkit::ReferencePath("updated_menu.png"), "updated_menu",
                                                             8, 0.01);
    EXPECT_TRUE(menuMismatch.empty()) << menuMismatch;

    ASSERT_TRUE(homeSeen) << "the home screen never came after the login";
    EXPECT_FALSE(patchedPanelOnHome) << "the login screen's patch panel stays on the home screen";

    ASSERT_TRUE(barCaptured) << "the finished bar was never drawn";
    const std::string mismatch = testkit::matchReference(bar, testkit::ReferencePath("updater_progress.png"), "updater_progress", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
