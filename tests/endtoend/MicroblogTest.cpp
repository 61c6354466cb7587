// The microblog friend picker in the real client, in a "cn" region: the home screen's feature
// menu opens the friend screen (its add view, as the player has no friends), whose Sina Weibo
// button opens the picker. The local Sina Weibo component answers the login, the profile and a
// page of three friends; two are picked, the post is composed ("...@a @b ") and sent, and the
// picker closes. Closed and opened again while its list is on the way, it lists each friend once.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/app/UiDispatcher.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgSnsFriends.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/platform/linux/MicroblogBridge.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace microblog {

// The feature menu button that FeatureMenuTap::Step is told to tap. Slot 0 of the submenu it opens
// then leads to the friend screen.
constexpr int kFriendButton = 6;
const char* const kPicker = "CGM.modelist";

// Puts the picker's root clip before a path inside it: Path("btnok") gives "CGM.modelist.btnok".
std::string Path(const std::string& below)
{
    return std::string(kPicker) + "." + below;
}

// The local Sina Weibo component's pending request to that API, answered with `result` on the
// UI thread; the request's "status" text when it had one. False while there is none.
bool AnswerSina(const std::string& api, const Json::Value& result, std::string* status = nullptr)
{
    // Written by the lambda and read straight after RunAndWait, so the lambda has to have finished
    // when that call returns.
    bool answered = false;
    UiDispatcher::Instance().RunAndWait([&] {
        // Without a component the answer stays false, and the callers simply ask again on a later
        // frame.
        if (!sinaweibo)
            return;
        for (const platform::SinaRequest& r : sinaweibo->requests) {
            // Matches the end of the url, so the caller need not know the host. The size test must
            // come first, because size() is unsigned and the subtraction would wrap for a url
            // shorter than `api`. For a url of 40 characters and "users/show.json" (15), the
            // comparison starts at 25.
            if (r.url.size() < api.size() || r.url.compare(r.url.size() - api.size(), api.size(), api) != 0)
                continue;
            // The text is copied out before Finish, while `r` still refers to a listed request. A
            // matching request without a "status" parameter gives an empty string, while no match
            // at all leaves the caller's string untouched.
            if (status) {
                auto it = r.params.find("status");
                *status = it == r.params.end() ? "" : it->second.text;
            }
            // Only the first match is answered, and the return that follows keeps the loop from
            // walking the list after Finish has been called.
            answered = sinaweibo->Finish(r.id, result);
            return;
        }
    });
    return answered;
}

// A whole friend list in one page: ids 7001 to 7003 named a, b and c, with total_number equal to
// the number of users, so the reply promises no friends beyond these.
Json::Value Friends()
{
    Json::Value reply(Json::objectValue);
    Json::Value users(Json::arrayValue);
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        Json::Value u(Json::objectValue);
        u["id"] = 7001 + i;
        u["name"] = names[i];
        u["profile_image_url"] = std::string("http://127.0.0.1/p/") + names[i];
        users.append(u);
    }
    reply["users"] = users;
    reply["total_number"] = 3;
    return reply;
}

// Answers every request to that API the local Sina Weibo component still holds; how many.
int AnswerAllSina(const std::string& api, const Json::Value& result)
{
    int answered = 0;
    UiDispatcher::Instance().RunAndWait([&] {
        if (!sinaweibo)
            return;
        // The ids are gathered first and finished in a second loop, so Finish never runs while the
        // request list is being walked.
        std::vector<int> ids;
        for (const platform::SinaRequest& r : sinaweibo->requests)
            if (r.url.size() >= api.size() && r.url.compare(r.url.size() - api.size(), api.size(), api) == 0)
                ids.push_back(r.id);
        for (int id : ids)
            answered += sinaweibo->Finish(id, result) ? 1 : 0;
    });
    return answered;
}

// How many requests to that API the component has been asked for.
int AskedSina(const std::string& api)
{
    // Counts without finishing anything, so a test can wait for a request to be made and still
    // leave it unanswered. Each comparison adds 0 or 1.
    int asked = 0;
    UiDispatcher::Instance().RunAndWait([&] {
        if (sinaweibo)
            for (const platform::SinaRequest& r : sinaweibo->requests)
                asked += r.url.size() >= api.size() && r.url.compare(r.url.size() - api.size(), api.size(), api) == 0;
    });
    return asked;
}

// Signs the player in at the component once it has been asked `count` times; true once done.
bool CompleteSinaLogIn(int count)
{
    bool done = false;
    UiDispatcher::Instance().RunAndWait([&] {
        // The threshold ties the sign-in to one opening of the picker: with `count` 2 and a single
        // login asked for, nothing is completed and the caller tries again on a later frame.
        if (sinaweibo && sinaweibo->logIns >= count) {
            sinaweibo->CompleteLogIn("42", "token42", 4102444800.0, "refresh42");
            done = true;
        }
    });
    return done;
}

// From the home screen to the friend screen's Sina Weibo button (its add view's invitations tab, as
// the player has no friends), tapped as a person taps.
struct ToSinaButton {
    // The taps keep their progress between frames, so one object has to serve the whole walk, with
    // Step called on each frame until the button is tapped.
    testkit::FeatureMenuTap features;
    testkit::ClipTap entry, addEntry, invitations;
    // Zero stands for "not yet", which works because the tests count frames from 1.
    uint64_t friendsFrame = 0, addFrame = 0;

    // The shown button once the way there is done; null while on the way.
    fplayer::character* Step(uint64_t frame, CFlexibleMenu& menu, DlgSubmenu& submenu, DlgFriendList& list)
    {
        constexpr uint64_t kSettle = 30;
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        const bool waiting = waits && waits->IsWaiting();
        // The way in runs backwards through this block: the feature menu is tapped until the
        // submenu shows, then the submenu's first slot until the friend screen shows.
        if (!list.IsShow()) {
            if (submenu.IsShow()) {
                // No tap is made under a server wait; the step is just tried again on the next
                // frame.
                if (!waiting)
                    entry.Step(frame, submenu.GetSlot(0).btn);
            } else {
                features.Step(frame, menu, kFriendButton);
            }
            return nullptr;
        }
        // Set once, on the first frame the screen is seen. If that is frame 400, nothing is tapped
        // before frame 430, and not then either if a server wait is still on.
        if (!friendsFrame)
            friendsFrame = frame;
        if (waiting || frame < friendsFrame + kSettle)
            return nullptr;
        fplayer::character* addView = testkit::OverlayClip("CGM.DlgFriendList.modeaddplayer");
        if (!addView || !addView->m_visible) {
            addEntry.Step(frame, testkit::OverlayClip("CGM.DlgFriendList.group.animegroup.Item01.bg01.bgItem.btninvite"));
            // Rewritten on each frame that still lacks the add view, so the settling time runs
            // from the last such frame: last missing at 500, next tap at 530 at the earliest. If
            // the view is there from the start, this stays 0 and adds no delay.
            addFrame = frame;
            return nullptr;
        }
        if (frame < addFrame + kSettle)
            return nullptr;
        if (list.IsRecommendTab()) {
            invitations.Step(frame, testkit::OverlayClip("CGM.DlgFriendList.modeaddplayer.btntab02"));
            return nullptr;
        }
        fplayer::character* button = testkit::OverlayClip("CGM.DlgFriendList.modeaddplayer.btnsina");
        // A missing and a hidden button both give null, which the caller takes as "still on the
        // way".
        return button && button->m_visible ? button : nullptr;
    }
};

} // namespace microblog

TEST(EndToEnd, TheMicroblogPickerMentionsTwoFriendsAndPosts)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("sns_cn", "region.code = cn\n"));
    {
        // Opened for appending so that settings already in the file stay, and written before
        // RunClient so that the client can find the section when it runs.
        std::ofstream conf(run.UserDir() + "/platform.conf", std::ios::app);
        conf << "[sina]\napp_key = 2\napp_secret = s\nredirect_uri = http://127.0.0.1/sns\ncallback_url = sso.2\n";
    }

    constexpr uint64_t kLastFrame = 3000;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::FeatureMenuTap features;
    testkit::QuickLoginHome toHome;
    testkit::ClipTap entry, addEntry, invitations, sina, rowA, rowB, compose, post;
    uint64_t friendsFrame = 0, addFrame = 0, pickerFrame = 0, listFrame = 0, composeFrame = 0;
    bool loggedIn = false, profiled = false, listed = false, captured = false, shared = false;
    int picked = 0;
    std::string posted;
    std::string stage = "login", stages;
    // Records a stage only when it changes, so a stop that lasts 50 frames appears once in the
    // failure message instead of 50 times.
    auto note = [&](const std::string& now) {
        if (now != stage)
            stages += " / " + now;
        stage = now;
    };
    testkit::RgbaImage composeImage;
    // A state machine: a frame does at most one step of the road and returns, and the flags and
    // frame numbers outside the lambda carry the progress to the next one. The order is the way to
    // the button, login, profile, friend list, two rows, compose, picture, post.
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (shared || !toHome.Login(now.number))
            return;
        // dynamic_cast of a null pointer gives null, so a dialog that does not exist yet ends the
        // frame at the check below.
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(DlgAquarium::kSubmenuSlot));
        auto* list = testkit::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST);
        auto* picker = testkit::OverlayDlg<DlgSnsFriends>(CGM::DLG_SNS_FRIENDS);
        if (!menu || !submenu || !list || !picker || !toHome.AtHome(now.number, kSettleFrames))
            return;
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        // The same road as ToSinaButton::Step, here with each stop noted for the message that
        // reports a picker that never opened.
        if (!pickerFrame) {
            if (picker->IsShow()) {
                pickerFrame = now.number;
                return;
            }
            // After the release the button is not tapped again; the frames until the picker shows
            // only note what state it is in.
            if (sina.released) {
                note("after the tap: picker state " + std::to_string(picker->GetState()) + ", friend screen " +
                     (list->IsShow() ? "shown" : "hidden"));
                return;
            }
            if (!list->IsShow()) {
                note("to the friend screen");
                if (submenu->IsShow()) {
                    if (!(waits && waits->IsWaiting()))
                        entry.Step(now.number, submenu->GetSlot(0).btn);
                    return;
                }
                features.Step(now.number, *menu, microblog::kFriendButton);
                return;
            }
            // No friends: the friend screen opens on its add view, whose invitations tab holds the
            // network buttons.
            if (!friendsFrame)
                friendsFrame = now.number;
            // The recommended players come first, under a server wait.
            if ((waits && waits->IsWaiting()) || now.number < friendsFrame + kSettleFrames)
                return;
            fplayer::character* addView = testkit::OverlayClip("CGM.DlgFriendList.modeaddplayer");
            if (!addView || !addView->m_visible) {
                note("friends view");
                addEntry.Step(now.number,
                              testkit::OverlayClip("CGM.DlgFriendList.group.animegroup.Item01.bg01.bgItem.btninvite"));
                addFrame = now.number;
                return;
            }
            if (now.number < addFrame + kSettleFrames)
                return;
            if (list->IsRecommendTab()) {
                fplayer::character* tab = testkit::OverlayClip("CGM.DlgFriendList.modeaddplayer.btntab02");
                note(std::string("recommended tab") + (tab ? (tab->m_visible ? " tab shown" : " tab hidden") : " no tab") +
                     (invitations.released ? " tapped" : ""));
                invitations.Step(now.number, testkit::OverlayClip("CGM.DlgFriendList.modeaddplayer.btntab02"));
                return;
            }
            fplayer::character* button = testkit::OverlayClip("CGM.DlgFriendList.modeaddplayer.btnsina");
            note("friend screen view " + std::to_string(list->GetCurPage()) + (button ? " button" : " no button") +
                 (button && button->m_visible ? " shown" : " hidden"));
            if (button && button->m_visible)
                sina.Step(now.number, button);
            return;
        }
        // The local component: the player signs in, then the profile and the friends come.
        if (!loggedIn) {
            UiDispatcher::Instance().RunAndWait([&] {
                if (sinaweibo && sinaweibo->logIns > 0) {
                    sinaweibo->CompleteLogIn("42", "token42", 4102444800.0, "refresh42");
                    loggedIn = true;
                }
            });
            return;
        }
        if (!profiled) {
            Json::Value profile(Json::objectValue);
            profile["screen_name"] = "Reefer";
            profile["name"] = "reefer";
            // Stays false until the picker has made the request, so this step repeats on each
            // frame. The friend list is not looked for until the profile has been answered.
            profiled = microblog::AnswerSina("users/show.json", profile);
            return;
        }
        if (!listed) {
            listed = microblog::AnswerSina("friendships/friends.json", microblog::Friends());
            return;
        }
        if (!listFrame) {
            if (picker->GetState() == DlgSnsFriends::STATE_PICKING)
                listFrame = now.number;
            return;
        }
        if (now.number < listFrame + kSettleFrames)
            return;
        // Later steps are reached only through these lines, so a tap's Step must keep returning
        // true on the frames after it is done.
        if (!rowA.Step(now.number, testkit::OverlayClip(microblog::Path("bgsdkgroup01.group.bg01.btn").c_str())))
            return;
        if (!rowB.Step(now.number, testkit::OverlayClip(microblog::Path("bgsdkgroup01.group.bg02.btn").c_str())))
            return;
        if (!compose.Step(now.number, testkit::OverlayClip(microblog::Path("btnok").c_str()))) {
            // Taken again on each frame until the compose tap is done, so `picked` holds the count
            // from just before that, after both rows were tapped.
            picked = picker->GetSelectedCount();
            return;
        }
        if (!composeFrame) {
            if (picker->GetState() == DlgSnsFriends::STATE_COMPOSING)
                composeFrame = now.number;
            return;
        }
        if (now.number < composeFrame + kSettleFrames)
            return;
        // The picture has to be taken before the post tap, as the picker closes after posting. A
        // read that fails is tried again on the next frame.
        if (!captured) {
            captured = now.read(composeImage);
            return;
        }
        // The same clip as the compose tap, now on the compose panel. It needs a ClipTap of its
        // own, since `compose` has already finished.
        if (!post.Step(now.number, testkit::OverlayClip(microblog::Path("btnok").c_str())))
            return;
        Json::Value status(Json::objectValue);
        status["id"] = 1;
        if (microblog::AnswerSina("statuses/update.json", status, &posted))
            shared = true;
    });
    bool closed = false;
    run.StopWhen(
        [&] {
            auto* picker = testkit::OverlayDlg<DlgSnsFriends>(CGM::DLG_SNS_FRIENDS);
            // A hidden picker counts only after the post was answered; before that it may just not
            // have opened yet.
            closed = shared && picker && !picker->IsShow();
            return closed;
        },
        10);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    // The checks follow the order of the road, so the first one to fail names the step where the
    // run got stuck.
    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(pickerFrame, 0u) << "the Sina Weibo button opened no picker: " << stages;
    ASSERT_TRUE(loggedIn) << "the picker started no login";
    ASSERT_TRUE(listed) << "the picker asked for no friends";
    ASSERT_NE(listFrame, 0u) << "the friends were never listed";
    EXPECT_EQ(2, picked);
    ASSERT_TRUE(captured) << "the compose panel never showed";
    ASSERT_TRUE(shared) << "nothing was posted";
    // Each picked name has "@" before it and a space after it, in row order. The third friend, c,
    // was not picked and must not appear.
    EXPECT_EQ("Diver invites you to the reef.@a @b ", posted);
    EXPECT_TRUE(closed) << "the picker stayed open after the post";
    const std::string mismatch = testkit::matchReference(
        composeImage, testkit::ReferencePath("sns_compose.png"), "sns_compose", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// The player closes the picker while the friend list is on its way and opens it again: the picker
// signs in and asks again, both lists arrive, and each friend is listed once.
TEST(EndToEnd, TheMicroblogPickerReopenedWhileLoadingListsEachFriendOnce)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("sns_reopen_cn", "region.code = cn\n"));
    {
        std::ofstream conf(run.UserDir() + "/platform.conf", std::ios::app);
        conf << "[sina]\napp_key = 2\napp_secret = s\nredirect_uri = http://127.0.0.1/sns\ncallback_url = sso.2\n";
    }
    constexpr uint64_t kLastFrame = 3000;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    microblog::ToSinaButton toButton;
    testkit::ClipTap open, close, reopen;
    // Counters instead of flags, because each step happens once per opening: 1 after the first, 2
    // after the second.
    int logIns = 0, profiles = 0, listsAnswered = 0;
    uint64_t listFrame = 0;
    bool done = false, reopened = false;
    // -1 means never read, which keeps that case apart from an empty list with 0 rows.
    int rows = -1, state = -1;
    testkit::RgbaImage listImage;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (done || !toHome.Login(now.number))
            return;
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(DlgAquarium::kSubmenuSlot));
        auto* list = testkit::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST);
        auto* picker = testkit::OverlayDlg<DlgSnsFriends>(CGM::DLG_SNS_FRIENDS);
        if (!menu || !submenu || !list || !picker || !toHome.AtHome(now.number, kSettleFrames))
            return;
        if (!open.released) {
            // The inner Step walks towards the button and gives null until it is shown, so `open`
            // is stepped with null on the way.
            open.Step(now.number, toButton.Step(now.number, *menu, *submenu, *list));
            return;
        }
        // First opening: signed in, the profile answered, the list asked for and not answered.
        if (logIns < 1) {
            logIns += microblog::CompleteSinaLogIn(1) ? 1 : 0;
            return;
        }
        if (profiles < 1) {
            profiles += microblog::AnswerAllSina("users/show.json", Json::Value(Json::objectValue));
            return;
        }
        // The picker may be closed only once its list request is pending. Closing it earlier would
        // leave no late reply, which is the case under test.
        if (microblog::AskedSina("friendships/friends.json") < 1)
            return;
        if (!close.released) {
            close.Step(now.number, testkit::OverlayClip(microblog::Path("btnWindowClose").c_str()));
            return;
        }
        if (!reopened) {
            // The second tap waits until the picker is hidden. The friend screen is still on its
            // invitations tab, so the button can be tapped directly without walking the road
            // again.
            if (picker->IsShow())
                return;
            reopened = reopen.Step(now.number, testkit::OverlayClip("CGM.DlgFriendList.modeaddplayer.btnsina"));
            return;
        }
        if (logIns < 2) {
            logIns += microblog::CompleteSinaLogIn(2) ? 1 : 0;
            return;
        }
        if (profiles < 2) {
            profiles += microblog::AnswerAllSina("users/show.json", Json::Value(Json::objectValue));
            return;
        }
        // The first opening's request was left unanswered and still counts, so 2 means that the
        // reopened picker has asked as well.
        if (microblog::AskedSina("friendships/friends.json") < 2)
            return;
        if (listsAnswered < 2) {
            // Normally answers both requests in one go, adding 2. Both replies carry the same
            // three friends, so a picker that kept both would list 6 rows.
            listsAnswered += microblog::AnswerAllSina("friendships/friends.json", microblog::Friends());
            return;
        }
        if (!listFrame) {
            if (picker->GetState() == DlgSnsFriends::STATE_PICKING)
                listFrame = now.number;
            return;
        }
        if (now.number < listFrame + kSettleFrames)
            return;
        // Rows and state are taken on the same frame as the picture, so the numbers and the image
        // describe the same screen. A failed read leaves `done` false and the next frame tries
        // again.
        if (now.read(listImage)) {
            rows = picker->GetTotalDisplayListNb();
            state = picker->GetState();
            done = true;
        }
    });
    run.StopWhen([&] { return done; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(open.released) << "the Sina Weibo button was never tapped";
    ASSERT_TRUE(close.released) << "the picker was not closed while its list was on its way";
    ASSERT_TRUE(reopened) << "the picker was not opened again";
    EXPECT_EQ(2, logIns) << "the reopened picker signs in again";
    // An exact count: a third list request answered along with the others would fail here too.
    ASSERT_EQ(2, listsAnswered) << "both openings ask for the list";
    ASSERT_TRUE(done) << "the friends were never listed";
    EXPECT_EQ(DlgSnsFriends::STATE_PICKING, state);
    EXPECT_EQ(3, rows) << "each of the three friends once";
    const std::string mismatch =
        testkit::matchReference(listImage, testkit::ReferencePath("sns_friends_once.png"), "sns_friends_once", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
