// The guild list in the real client against the local server. From the home screen the player
// opens the feature menu, its friends' button and the friends' submenu, whose fourth entry is the
// guild list: the guild stone's store row is asked for first and the list opens once it arrived,
// with the first page of the server's guilds. A tap on a
// guild's row asks for its details, whose answer opens the guild's home page in visiting mode;
// its apply button opens the application popup, whose OK sends the application with the default
// message.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace guildlist {

// Frames a screen must have been up before the test taps or photographs it. The count starts at
// the first frame the screen qualified: a submenu first seen at frame 400 is tapped from frame 430
// on.
constexpr uint64_t kSettleFrames = 30;
constexpr int kFriendButton = 6;
// The friends' submenu's guild-list entry: the second of its second column.
constexpr int kGuildListSlot = 3;
// Bounds for the entry's centre point, half-open: x = 0 is on the stage, x = 960 is off it.
constexpr float kStageWidth = 960, kStageHeight = 640;
const std::string kSearch = "CGM.bgGuildgroup.bgguildsearch.";
const std::string kInfo = "CGM.bgmyguildgroup.bgmembersgroup.";
const std::string kSkills = "CGM.bgmyguildgroup.bgskills.bgskillsgroup.";
constexpr int kSkillsTab = 3;

// Progress of the run, filled by the frame callback and checked once the client has ended. The
// flags act as a state machine: each stage runs until its flag turns true, and later stages rely
// on the earlier ones being done.
struct Seen {
    // Zero means "not seen yet", which is unambiguous because the callback's frames start at 1.
    uint64_t submenuFrame = 0, listFrame = 0, visitFrame = 0;
    bool friendsTapped = false, entryTapped = false, entryOnStage = false, listCaptured = false, rowTapped = false;
    bool visitCaptured = false, applyTapped = false, okTapped = false, skillsTapped = false, skillsCaptured = false;
    uint64_t skillsFrame = 0;
    std::string skillName;
    bool storeKnownBeforeList = false;
    size_t rows = 0;
    uint32_t visited = 0;
    size_t members = 0;
    std::string firstName;
    testkit::RgbaImage list, visit, skills;
};

// Finds a clip by its full dotted path in the CGM movie, or gives null while there is no CGM. The
// lookup is made afresh on each call, so no pointer is kept from one frame to the next.
fplayer::character* CgmClip(const std::string& path)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? cgm->GetMovie()->Find(path.c_str()) : nullptr;
}

} // namespace guildlist

// The callback does one stage per frame and returns, and the checks wait until the client has
// finished. A stage that never completes uses up the remaining frames, and the assertion for it
// then names where the road stopped.
TEST(EndToEnd, TheGuildListOpensAGuildHomePageAndApplies)
{
    using namespace guildlist;
    EndToEndRun run;
    // The guild stone's store row is the server's default.
    ASSERT_TRUE(run.StartInEnglish("guild_list", "game.extra_fish = 2\n"));

    constexpr uint64_t kLastFrame = 3200;
    run.PaceFrames(1, kLastFrame);
    testkit::FeatureMenuTap features;
    testkit::QuickLoginHome toHome;
    // One object per target: a tap spans several frames, so Step is called again on later frames
    // until it answers true.
    testkit::ClipTap entry, row, apply, ok, skills;
    // The callback holds this by reference, so it must outlive RunClient.
    Seen seen;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        CGM* cgm = CGM::s_instance.get();
        // The order matters: AtHome is only asked once Login has answered true, and nothing below
        // runs before both have.
        if (!cgm || !toHome.Login(now.number) || !toHome.AtHome(now.number, kSettleFrames, 3))
            return;
        auto* list = dynamic_cast<DlgGuildList*>(cgm->GetDlg(CGM::DLG_GUILD_LIST));
        auto* page = dynamic_cast<DlgGuildHomepage*>(cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE));
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        // Without a wait manager this counts as not waiting.
        const bool waiting = waits && waits->IsWaiting();
        if (!list || !page)
            return;
        if (!seen.entryTapped) {
            auto* feature = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
            CFlexibleMenu* menu = feature ? feature->GetFlexibleMenu() : nullptr;
            auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(DlgAquarium::kSubmenuSlot));
            if (!menu || !submenu)
                return;
            // An open submenu takes over from the feature menu: from here only the entry is
            // tapped, and the feature menu is no longer stepped.
            if (submenu->IsShow()) {
                if (!seen.submenuFrame)
                    seen.submenuFrame = now.number;
                if (now.number < seen.submenuFrame + kSettleFrames || waiting)
                    return;
                fplayer::character* button = submenu->GetSlot(kGuildListSlot).btn;
                const float x = DlgBase::GetChrCenterSwfX(button), y = DlgBase::GetChrCenterSwfY(button);
                // Recomputed on each frame of the tap, so the value kept is the position at the
                // tap's last step. A missing button counts as off the stage.
                seen.entryOnStage = button && x >= 0 && x < kStageWidth && y >= 0 && y < kStageHeight;
                seen.entryTapped = entry.Step(now.number, button);
                return;
            }
            seen.friendsTapped = features.Step(now.number, *menu, kFriendButton);
            return;
        }
        if (!seen.listCaptured) {
            // An open list is not enough: its rows come from the server, so the stage waits until
            // at least a first page is there.
            if (!list->IsShow() || waiting || list->GetGuildRows().size() < DlgGuildList::kFirstPage)
                return;
            if (!seen.listFrame) {
                seen.listFrame = now.number;
                CGameSession* session = CGameSession::s_instance.get();
                // Looked up once, on the first frame the filled list is seen; a later arrival of
                // the store row would not turn this true.
                seen.storeKnownBeforeList = session && session->GetStoreInMap(1123) != nullptr;
            }
            if (now.number < seen.listFrame + kSettleFrames)
                return;
            seen.rows = list->GetGuildRows().size();
            seen.firstName = list->GetGuildRows().at(0).name;
            // If the read fails the stage repeats on the next frame, row count and name included,
            // so these always belong to the same frame as the picture.
            seen.listCaptured = now.read(seen.list);
            return;
        }
        if (!seen.rowTapped) {
            seen.rowTapped =
                row.Step(now.number, CgmClip(kSearch + "bg.group01.animgroup.bgGuildinformation01.btnjoin"));
            return;
        }
        if (!seen.visitCaptured) {
            // The page must be shown with m_bState false; while it is true the stage does not
            // advance.
            if (!page->IsShow() || page->m_bState || waiting)
                return;
            if (!seen.visitFrame)
                seen.visitFrame = now.number;
            if (now.number < seen.visitFrame + kSettleFrames)
                return;
            seen.visited = page->GetInfo().guildId;
            seen.members = page->GetMembers().size();
            seen.visitCaptured = now.read(seen.visit);
            return;
        }
        if (!seen.applyTapped) {
            seen.applyTapped = apply.Step(now.number, CgmClip(kInfo + "btn03"));
            return;
        }
        if (!seen.okTapped) {
            // The button is tapped only while the popup is visible.
            if (page->GetInfo().apply.visible())
                seen.okTapped = ok.Step(now.number, CgmClip(kInfo + "bginputgroup.btnok"));
            return;
        }
        // Then the guild's skills: the tab lists the spells the mode synchronisation named.
        if (!seen.skillsTapped) {
            // The popup has to be gone and no wait running before the tab is tapped.
            if (!page->GetInfo().apply.visible() && !waiting)
                seen.skillsTapped = skills.Step(now.number, page->GetTabArea(kSkillsTab));
            return;
        }
        if (!seen.skillsCaptured) {
            // After the application's top tip has gone, which would cover the picture for a while.
            DlgBase* tip = cgm->GetDlg(CGM::DLG_TOP_TIP);
            // A tip that shows up again holds the picture back but does not restart the settle
            // count.
            if (page->GetCurTab() != kSkillsTab || (tip && tip->IsShow()))
                return;
            if (!seen.skillsFrame)
                seen.skillsFrame = now.number;
            if (now.number < seen.skillsFrame + kSettleFrames)
                return;
            seen.skillName = testkit::OverlayFieldText((kSkills + "bgskills01.txtskillsname").c_str());
            seen.skillsCaptured = now.read(seen.skills);
        }
    });
    // The skills picture is the last stage, so nothing is left to drive after it.
    run.StopWhen([&] { return seen.skillsCaptured; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> server = run.ServerLines();
    std::string log;
    for (const std::string& line : server)
        log += line + "\n";
    // The fatal checks follow the order of the road, so the first to fail names the stage that
    // stalled; values read along the way use EXPECT and let the rest report.
    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(seen.friendsTapped) << "the feature menu never rested open after " << features.toggleTaps << " taps";
    ASSERT_TRUE(seen.entryTapped) << "the friends' submenu never opened";
    EXPECT_TRUE(seen.entryOnStage) << "the submenu's guild-list entry lies off the stage";
    ASSERT_TRUE(seen.listCaptured) << "the guild list never filled; the server's log:\n" << log;
    EXPECT_TRUE(seen.storeKnownBeforeList) << "the list opens once the stone's store row arrived";
    // The callback waited for at least this many rows, so what this can still catch is a list
    // holding more than one page.
    EXPECT_EQ(size_t(DlgGuildList::kFirstPage), seen.rows);
    EXPECT_EQ("Coral Knights", seen.firstName);
    ASSERT_TRUE(seen.visitCaptured) << "the guild's home page never opened";
    // The same id must appear in the server's request line below, which ties the tapped row to the
    // page that opened.
    EXPECT_EQ(101u, seen.visited);
    EXPECT_EQ(9u, seen.members);
    ASSERT_TRUE(seen.okTapped) << "the application popup never showed";
    EXPECT_NE(testkit::LineWith(server, {"TC_GUILD_GET_LIST", "first=0", "count=20"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"CT_GET_GUILD_INFO", "guild=101"}), "") << log;
    // The operation and the default message are looked for together; an empty result means no such
    // line.
    EXPECT_NE(testkit::LineWith(server, {"CL_GUILD_OPERATE", "operation=770", "I would like to join your guild."}),
              "")
        << log;

    // An empty string means the picture matches; otherwise the text describes the mismatch.
    const std::string listMismatch =
        testkit::matchReference(seen.list, testkit::ReferencePath("guild_list.png"), "guild_list", 8, 0.01);
    EXPECT_TRUE(listMismatch.empty()) << listMismatch;
    // Fatal, so the visit picture further down is compared only if the skills tab was captured
    // too.
    ASSERT_TRUE(seen.skillsCaptured) << "the skills tab never showed";
    EXPECT_EQ("Deep breath", seen.skillName);
    const std::string skillsMismatch = testkit::matchReference(
        seen.skills, testkit::ReferencePath("guild_skills_visit.png"), "guild_skills_visit", 8, 0.01);
    EXPECT_TRUE(skillsMismatch.empty()) << skillsMismatch;
    const std::string visitMismatch = testkit::matchReference(seen.visit, testkit::ReferencePath("guild_home_visit.png"),
                                                              "guild_home_visit", 8, 0.01);
    EXPECT_TRUE(visitMismatch.empty()) << visitMismatch;
}
