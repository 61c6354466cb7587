// Founding a guild in the real client against the local server. From the home screen the player
// opens the feature menu, its friends' button and the friends' submenu, whose third entry founds
// a guild: the guild stone's store row is asked for first and the guild entrance opens once it
// arrived. The player picks founding, types the guild's name and founds it; without a stone the
// stone is offered, and confirming buys it. Once the bought stone is in the bag the founding is
// sent to the game server, whose answer shows the founding's notice. The player confirms it, goes
// back to the submenu and opens his guild from the same entry: its members are the founder alone,
// its master.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ImageCompare.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using testkit::EndToEndRun;

namespace guildcreate {

constexpr uint64_t kSettleFrames = 30;
constexpr int kFriendButton = 6;
// The friends' submenu's founding entry: the first of its second column.
constexpr int kFoundSlot = 2;
const std::string kCreate = "CGM.modeGuild.";
const char* const kName = "Reef Lords";

struct Seen {
    uint64_t submenuFrame = 0, entranceFrame = 0, typedFrame = 0, offerFrame = 0, noticeFrame = 0;
    bool friendsTapped = false, entryTapped = false, foundTapped = false, fieldTapped = false, typed = false;
    bool formCaptured = false, establishTapped = false, offerConfirmed = false, noticeCaptured = false;
    bool entranceFirst = false, waitedForStone = false;
    bool noticeConfirmed = false, backTapped = false, ownTapped = false, membersTapped = false, membersSeen = false;
    uint64_t backFrame = 0, ownFrame = 0;
    std::vector<std::pair<std::string, uint32_t>> members;
    std::string offer, notice;
    testkit::RgbaImage form, created;
};

// The guild home page's members tab.
constexpr int kMembersTab = 2;

fplayer::character* CgmClip(const std::string& path)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? cgm->GetMovie()->Find(path.c_str()) : nullptr;
}

// The text of the message box's current message ("" when it shows none).
std::string ShownMessage()
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    return box && box->IsShow() && !box->GetQueue().empty() ? box->GetQueue().front().text : "";
}

} // namespace guildcreate

TEST(EndToEnd, AFounderBuysTheGuildStoneAndFoundsAGuild)
{
    using namespace guildcreate;
    EndToEndRun run;
    // The guild stone's store row is the server's default.
    ASSERT_TRUE(run.StartInEnglish("guild_create", "game.extra_fish = 2\n"));

    constexpr uint64_t kLastFrame = 3600;
    run.PaceFrames(1, kLastFrame);
    testkit::FeatureMenuTap features;
    testkit::QuickLoginHome toHome;
    testkit::ClipTap entry, found, field, establish, confirm, ok, back, own, membersTab;
    Seen seen;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        CGM* cgm = CGM::s_instance.get();
        if (!cgm || seen.membersSeen || !toHome.Login(now.number))
            return;
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        auto* create = dynamic_cast<DlgGuildCreat*>(cgm->GetDlg(CGM::DLG_GUILD_CREAT));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(DlgAquarium::kSubmenuSlot));
        if (!home || !create || !menu || !submenu || !toHome.AtHome(now.number, kSettleFrames))
            return;
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        const bool waiting = waits && waits->IsWaiting();
        // The feature menu, its friends' button, the submenu's founding entry.
        if (!seen.entryTapped) {
            if (submenu->IsShow()) {
                if (!seen.submenuFrame)
                    seen.submenuFrame = now.number;
                if (now.number >= seen.submenuFrame + kSettleFrames && !waiting)
                    seen.entryTapped = entry.Step(now.number, submenu->GetSlot(kFoundSlot).btn);
                return;
            }
            seen.friendsTapped = features.Step(now.number, *menu, kFriendButton);
            return;
        }
        if (!seen.foundTapped) {
            if (!create->IsShow() || waiting)
                return;
            if (!seen.entranceFrame) {
                seen.entranceFrame = now.number;
                seen.entranceFirst = create->IsShowEntrance();
            }
            if (now.number < seen.entranceFrame + kSettleFrames)
                return;
            seen.foundTapped = found.Step(now.number, CgmClip(kCreate + "bgGuildEntrance.bgEntrance02.btnEntrance01"));
            return;
        }
        CCustomEditBox* box = create->GetForm().editBox;
        if (!seen.typed) {
            if (!box)
                return;
            if (!seen.fieldTapped) {
                seen.fieldTapped = field.Step(now.number, CgmClip(kCreate + "bgEstablish.btnchatIcon"));
                return;
            }
            if (box->IsActive())
                seen.typed = testkit::TypeAndReturn(kName, 0);
            seen.typedFrame = now.number;
            return;
        }
        if (!seen.formCaptured) {
            if (now.number < seen.typedFrame + kSettleFrames || box->IsActive())
                return;
            seen.formCaptured = now.read(seen.form);
            return;
        }
        if (!seen.establishTapped) {
            seen.establishTapped = establish.Step(now.number, CgmClip(kCreate + "bgEstablish.btnEstablishGuild"));
            return;
        }
        // The stone's offer, confirmed once it has come to rest; then the purchase and the
        // founding run by themselves.
        if (!seen.offerConfirmed) {
            if (seen.offer.empty()) {
                seen.offer = ShownMessage();
                seen.offerFrame = now.number;
                return;
            }
            if (ShownMessage() != seen.offer)
                return;
            if (now.number >= seen.offerFrame + kSettleFrames)
                seen.offerConfirmed = confirm.Step(now.number, testkit::ShownYesButton());
            return;
        }
        if (!seen.noticeCaptured) {
            seen.waitedForStone = seen.waitedForStone || create->IsWaitingForStone();
            const std::string shown = ShownMessage();
            if (shown.empty() || shown == seen.offer)
                return;
            if (!seen.noticeFrame) {
                seen.noticeFrame = now.number;
                seen.notice = shown;
            }
            if (now.number >= seen.noticeFrame + kSettleFrames)
                seen.noticeCaptured = now.read(seen.created);
            return;
        }
        // The founded guild: the notice confirmed, back to the submenu, its guild entry again.
        if (!seen.noticeConfirmed) {
            seen.noticeConfirmed = ok.Step(now.number, testkit::ShownMessageButton());
            return;
        }
        if (!seen.backTapped) {
            if (!ShownMessage().empty() || waiting)
                return;
            seen.backTapped = back.Step(now.number, CgmClip(kCreate + "btnback"));
            seen.backFrame = now.number;
            return;
        }
        auto* page = dynamic_cast<DlgGuildHomepage*>(cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE));
        if (!seen.ownTapped) {
            if (create->IsShow() || !submenu->IsShow() || waiting || now.number < seen.backFrame + kSettleFrames)
                return;
            seen.ownTapped = own.Step(now.number, submenu->GetSlot(kFoundSlot).btn);
            return;
        }
        if (!page || !page->IsShow() || !page->m_bState || waiting)
            return;
        if (!seen.ownFrame)
            seen.ownFrame = now.number;
        if (now.number < seen.ownFrame + kSettleFrames)
            return;
        if (!seen.membersTapped) {
            seen.membersTapped = membersTab.Step(now.number, page->GetTabArea(kMembersTab));
            return;
        }
        if (page->GetCurTab() != kMembersTab)
            return;
        for (const vkrn::User& member : page->GetMembers())
            seen.members.push_back({member.m_userId.c_str(), member.GetTitle()});
        seen.membersSeen = true;
    });
    run.StopWhen([&] { return seen.membersSeen; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> server = run.ServerLines();
    std::string log;
    for (const std::string& line : server)
        log += line + "\n";
    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(seen.friendsTapped) << "the feature menu never rested open after " << features.toggleTaps << " taps";
    ASSERT_TRUE(seen.entryTapped) << "the friends' submenu never opened";
    ASSERT_TRUE(seen.foundTapped) << "the guild entrance never opened; the server's log:\n" << log;
    EXPECT_TRUE(seen.entranceFirst) << "the submenu opens the entrance, not the form";
    ASSERT_TRUE(seen.typed) << "the name field never took the keyboard";
    ASSERT_TRUE(seen.formCaptured);
    ASSERT_TRUE(seen.offerConfirmed) << "no stone was offered";
    EXPECT_NE(seen.offer.find("Guild stone"), std::string::npos) << seen.offer;
    ASSERT_TRUE(seen.noticeCaptured) << "the founding's answer never showed; the server's log:\n" << log;
    EXPECT_TRUE(seen.waitedForStone);
    EXPECT_NE(testkit::LineWith(server, {"GET_SPECIFIC_STORE", "1123"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"BUY_ACCOUNT_ITEM", "store=1123"}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"CG_CREATE_GUILD", kName}), "") << log;
    EXPECT_NE(testkit::LineWith(server, {"lobby", "-> 0x4101 from game"}), "") << "the founded guild's push; " << log;
    ASSERT_TRUE(seen.ownTapped) << "the submenu never showed again after Back";
    ASSERT_TRUE(seen.membersSeen) << "the founded guild's members tab never showed; the server's log:\n" << log;
    EXPECT_EQ((std::vector<std::pair<std::string, uint32_t>>{{"10001", 0}}), seen.members)
        << "the founder alone, as the guild's master";

    for (const auto& [image, name] :
         {std::pair{&seen.form, "guild_create_form"}, std::pair{&seen.created, "guild_created"}}) {
        const std::string mismatch =
            testkit::matchReference(*image, testkit::ReferencePath(std::string(name) + ".png"), name, 8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
