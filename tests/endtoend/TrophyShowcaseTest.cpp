// The trophy showcase in the real client: a tap on the home tank's podium opens it over the home
// screen with the player's three trophies (the default coral trophy for the guild and the week,
// honour level 1's silver cup) and their names.
#include "EndToEndRun.h"
#include "HomeDecorationSteps.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgTrophyShow.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "eng/core/vector2d.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>

using testkit::EndToEndRun;

TEST(EndToEnd, ThePodiumOpensTheTrophyShowcase)
{
    EndToEndRun run;
    // Fish without bodies (they roam at random); the player holds honour level 1 of three.
    ASSERT_TRUE(run.StartInEnglish("trophy_showcase",
                                   "game.character_display = 99\ngame.character_body = 99\n"
                                   "lobby.honours = 10001:7:1\nhonour.levels = 5101:0,5102:100,5103:200\n"
                                   "honour.groups = 0,2\n"));
    constexpr uint64_t kLastFrame = 6000;
    // The showcase's opening effect is over well before this many frames.
    constexpr uint64_t kSettleFrames = 40;
    constexpr float kLifts[] = {2.6f, 2.0f, 3.0f, 1.5f};
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    homedecorations::TankTap tap;
    using Clock = std::chrono::steady_clock;
    Clock::time_point trophyCame{};
    uint64_t shownAt = 0;
    bool captured = false;
    const DlgBase* from = nullptr;
    const DlgBase* homeDlg = nullptr;
    testkit::RgbaImage frame;
    std::string guildName, guildTitle, weekName, honourName;
    int honourProto = 0, playFrame = -1;
    bool ownGroup = false, visitorGroup = true;
    // Then the guild slot's help opens the explanation panel, and the panel's own close closes it.
    testkit::ClipTap helpTap, panelCloseTap;
    uint64_t helpTapped = 0;
    bool panelOpened = false, panelClosed = false, panelHidden = false, showcaseStayed = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login || panelClosed)
            return;
        if (captured) {
            auto* open = dynamic_cast<DlgTrophyShow*>(lgm->GetDlg(homedecorations::kTrophyScreenSlot));
            if (!open)
                return;
            if (!helpTap.Step(now.number, testkit::LobbyClip("LGM.modeltrophy.sange.jiangbei01.btntip01")))
                return;
            if (!helpTapped)
                helpTapped = now.number;
            panelOpened = panelOpened || open->Help().IsVisible();
            if (panelOpened && now.number >= helpTapped + kSettleFrames &&
                panelCloseTap.Step(now.number, testkit::LobbyClip("LGM.modeltrophy.bgtrophyexplain.btnWindowClose")) &&
                now.number >= panelCloseTap.pressed + 10) {
                panelHidden = !open->Help().IsVisible();
                showcaseStayed = open->IsShow();
                panelClosed = panelHidden || now.number > panelCloseTap.pressed + 60;
            }
            return;
        }
        quick.Step(now.number, testkit::OfferedQuickLogin());
        DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
        auto* showcase = dynamic_cast<DlgTrophyShow*>(lgm->GetDlg(homedecorations::kTrophyScreenSlot));
        Aquarium* tank = Aquarium::s_instance.get();
        const GameUnit* podium = tank ? tank->GetTrophyPodiumNpc3D() : nullptr;
        const bool mayPress = tap.Step(now.number);
        if (!shownAt && showcase && showcase->IsShow()) {
            shownAt = now.number;
            from = showcase->GetLastDlg();
            homeDlg = home;
        }
        if (shownAt && now.number >= shownAt + kSettleFrames) {
            captured = now.read(frame);
            guildName = testkit::LobbyClipText("LGM.modeltrophy.sange.jiangbei01.txtmedal01");
            guildTitle = testkit::LobbyClipText("LGM.modeltrophy.sange.jiangbei01.txt");
            weekName = testkit::LobbyClipText("LGM.modeltrophy.sange.jiangbei02.txtmedal01");
            honourName = testkit::LobbyClipText("LGM.modeltrophy.sange.jiangbei03.txtmedal01");
            honourProto = showcase->OwnerSlot(DlgTrophyShow::KIND_HONOUR).protoId;
            ownGroup = testkit::ClipShown(testkit::LobbyClip("LGM.modeltrophy.sange"));
            visitorGroup = testkit::ClipShown(testkit::LobbyClip("LGM.modeltrophy.liangge"));
            const fplayer::character* play = testkit::LobbyClip("LGM.modeltrophy.btnplaygame");
            playFrame = play ? play->get_current_frame() : -1;
            return;
        }
        // The podium's body, clear of the home screen's bottom bar, once the trophy stands on it; a
        // tap the tank did not take is made again a little higher or lower, as a person does.
        eng::core::vector2d<float> at;
        float x = 0, y = 0;
        const bool ready = home && home->IsShow() && testkit::HomeTopUpOfferShown() && homedecorations::Shown(podium) &&
                           homedecorations::Shown(tank->GetTrophyNpc3D());
        if (ready && trophyCame == Clock::time_point{})
            trophyCame = Clock::now();
        // The podium's sparkle is over after a second.
        if (!shownAt && mayPress && ready && Clock::now() - trophyCame > std::chrono::seconds(2) &&
            homedecorations::ScreenPointOf(podium, kLifts[tap.taps % std::size(kLifts)], at, x, y))
            tap.Press(now.number, x, y);
    });
    run.StopWhen([&] { return panelClosed; }, 2);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(captured) << "a tap on the podium never opened the showcase (" << tap.taps << " taps)";
    EXPECT_EQ(homeDlg, from) << "the showcase goes back to the home screen";
    EXPECT_TRUE(ownGroup);
    EXPECT_FALSE(visitorGroup);
    EXPECT_EQ(0, playFrame);
    EXPECT_EQ(5102, honourProto) << "honour level 1's trophy";
    EXPECT_EQ("No guild", guildName);
    // The guild and the week slot share their title, which must name neither kind alone.
    EXPECT_EQ("Contest trophy", guildTitle);
    EXPECT_EQ("Coral Branch", weekName);
    EXPECT_EQ("Silver Cup", honourName);
    EXPECT_TRUE(panelOpened) << "the guild slot's help opens the explanation panel";
    EXPECT_TRUE(panelHidden) << "the panel's close button closes it";
    EXPECT_TRUE(showcaseStayed) << "closing the panel leaves the showcase open";
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("trophy_showcase.png"), "trophy_showcase", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
