// The match's units tell the HUD what changed through its interface alone: with no screen manager
// made, a recording implementation sees each notification and its arguments.
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Turns each notification into one line of text, kept in call order, so a test compares the whole
// sequence at once. RenderHeld is a plain query: it answers m_held and leaves no line.
class RecordingHud final : public IHudScreens {
public:
    int ChatBubbleFor(uint64_t unitGuid) override
    {
        Note("bubble for " + std::to_string(unitGuid));
        return m_bubble;
    }
    bool ShowChatBubble(int bubble, const char* text) override
    {
        Note("show bubble " + std::to_string(bubble) + " " + text);
        return true;
    }
    void HideChatBubble(int bubble) override { Note("hide bubble " + std::to_string(bubble)); }
    void ReleaseChatBubble(uint64_t unitGuid) override { Note("release bubble " + std::to_string(unitGuid)); }
    void ShowTopLevelTimer(bool show) override { Note(show ? "timer on" : "timer off"); }
    void ItemsChanged() override { Note("items"); }
    void SpeedUpStarted() override { Note("speed-up started"); }
    void ShowSpeedUp(bool on) override { Note(on ? "speed-up on" : "speed-up off"); }
    void HeroEntered() override { Note("hero entered"); }
    bool RenderHeld() override { return m_held; }

    void Note(const std::string& line) { m_calls.push_back(line); }

    std::vector<std::string> m_calls;
    // The answer ChatBubbleFor gives every unit. A test sets it to -1 to play a HUD that has no
    // bubble to give.
    int m_bubble = 3;
    bool m_held = false;
};

class HudScreensNotifyTest : public ::testing::Test {
protected:
    // Only the HUD is registered, and by address, so m_hud must stay registered no longer than the
    // fixture lives.
    void SetUp() override { ui::RegisterScreens({.hud = &m_hud}); }
    void TearDown() override
    {
        // The reset comes first, while m_hud still lives, so nothing the drops below destroy can
        // add lines to the recorder.
        ui::ResetScreens();
        RestoreMatchTuning();
        testkit::DropActorRegistries();
        testkit::DropSingleton<TuitionParser>();
    }

    RecordingHud m_hud;
};

TEST_F(HudScreensNotifyTest, AUnitsChatBubbleIsTakenShownHiddenAndReleased)
{
    Game game(nullptr, nullptr);
    const uint64_t guid = MakeGuid(KIND_PLAYER, 7);
    const std::string id = std::to_string(guid);
    {
        // The inner scope ends the unit's life before the last expectation: its destruction is
        // what sends the release.
        GameUnit unit{KIND_UNIT};
        unit.m_pModel = new testkit::BareModel();
        unit.SetGUID(guid);
        unit.SetChatBubbleText("hello");
        EXPECT_EQ(3, unit.m_bubbleId);
        unit.SetChatBubbleText("again");
        // One update of 5001 is enough to run out the bubble's time and hide it.
        unit.UpdateChatBubble(5001);
        // "bubble for" stands only once: the second text goes to bubble 3, already held in
        // m_bubbleId, without asking the HUD again.
        EXPECT_EQ((std::vector<std::string>{"bubble for " + id, "show bubble 3 hello", "show bubble 3 again",
                                            "hide bubble 3"}),
                  m_hud.m_calls)
            << "a unit keeps the bubble it was given";
        m_hud.m_calls.clear();
    }
    EXPECT_EQ(std::vector<std::string>{"release bubble " + id}, m_hud.m_calls);
}

TEST_F(HudScreensNotifyTest, AUnitWithoutABubbleReleasesNone)
{
    Game game(nullptr, nullptr);
    m_hud.m_bubble = -1;
    {
        GameUnit unit{KIND_UNIT};
        unit.m_pModel = new testkit::BareModel();
        unit.SetChatBubbleText("hello");
        EXPECT_EQ(-1, unit.m_bubbleId);
        // Asking for the bubble leaves a line of its own, so the lines are cleared here and only
        // the unit's destruction is judged.
        m_hud.m_calls.clear();
    }
    EXPECT_TRUE(m_hud.m_calls.empty());
}

TEST_F(HudScreensNotifyTest, TheFocusHeroAtTheTopLevelShowsTheTimerAndLeavingItHidesIt)
{
    Game game(nullptr, nullptr);
    TuitionParser::instance();
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    EXPECT_EQ(std::vector<std::string>{"hero entered"}, m_hud.m_calls);
    m_hud.m_calls.clear();
    // This unit takes the same step from level 4 as the hero does below, so the only reason for
    // its silence is that it lacks the focus.
    GameUnit other(KIND_PLAYER);
    other.m_level = 4;
    other.LevelUp();
    EXPECT_TRUE(m_hud.m_calls.empty()) << "not the focus";
    hero->SetFocus();
    // Whatever taking the focus told the HUD is dropped, so the lines below come from the level
    // changes alone.
    m_hud.m_calls.clear();
    hero->m_level = 4;
    hero->LevelUp();
    // LevelUp from 4 reaches the top level and gives "timer on"; setting level 3 goes back below
    // it and gives "timer off".
    hero->SetLevel(3);
    EXPECT_EQ((std::vector<std::string>{"timer on", "timer off"}), m_hud.m_calls);
}

TEST_F(HudScreensNotifyTest, EveryChangeOfTheHerosItemsIsTold)
{
    Hero hero(KIND_HERO);
    ItemStorage* storage = hero.GetItemStorage();
    auto item = [](uint64_t guid) {
        auto* made = new Item();
        made->SetGUID(guid);
        return made;
    };
    ASSERT_EQ(ItemStorage::RESULT_DONE, storage->AddItemToSlot(item(1), 3));
    ASSERT_EQ(ItemStorage::RESULT_BAD_SLOT, storage->AddItemToSlot(item(2), -1));
    ASSERT_EQ(ItemStorage::RESULT_SLOT_TAKEN, storage->AddItemToSlot(item(3), 3));
    // The lines are not cleared between the adds, so the count covers all three: two lines for
    // three adds, none of them from the second item offered to slot 3.
    EXPECT_EQ((std::vector<std::string>{"items", "items"}), m_hud.m_calls) << "a taken slot changes nothing";
}

TEST_F(HudScreensNotifyTest, TheSpeedUpLookStartsOnceAndEndsWhenAsked)
{
    Hero hero(KIND_HERO);
    hero.StartSpeedUp();
    hero.StartSpeedUp();
    hero.FinishSpeedUp(false);
    hero.StartSpeedUp();
    hero.FinishSpeedUp(true);
    // Five calls give three lines. The second start finds the speed-up running and is silent;
    // FinishSpeedUp(false) ends it without a line, yet the next start is told again;
    // FinishSpeedUp(true) gives "speed-up off".
    EXPECT_EQ((std::vector<std::string>{"speed-up started", "speed-up started", "speed-up off"}), m_hud.m_calls);
}

TEST_F(HudScreensNotifyTest, WithoutScreensTheUnitsRunAsBefore)
{
    // SetUp has registered m_hud, so it is taken out again before any unit exists.
    ui::ResetScreens();
    Game game(nullptr, nullptr);
    TuitionParser::instance();
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->SetChatBubbleText("hello");
    // With no HUD to ask, the unit ends with -1, the same value as when a HUD has no bubble to
    // give.
    EXPECT_EQ(-1, hero->m_bubbleId);
    hero->UpdateChatBubble(5001);
    hero->SetFocus();
    hero->m_level = 4;
    hero->LevelUp();
    EXPECT_EQ(ItemStorage::RESULT_DONE, hero->GetItemStorage()->AddItemToSlot(new Item(), 2));
    hero->StartSpeedUp();
    hero->FinishSpeedUp(true);
    ObjectMgr::instance()->Update(16);
    EXPECT_TRUE(m_hud.m_calls.empty());
}

} // namespace
