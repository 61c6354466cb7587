// The game enters and leaves a match with the states the menu layer makes, reached through its
// interface alone: a recording layer hands out states that note what the game asks of them, and
// without a layer the same way in and out makes no state and does not fail.
#include "Game/game/Game.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GameState.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/IMenuLayer.h"
#include "Game/ui/Screens.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gamemenulayer {

using Calls = std::vector<std::string>;

class RecordingState : public GameState {
public:
    RecordingState(std::string name, bool match, Calls& calls) : m_name(std::move(name)), m_match(match), m_calls(calls)
    {
    }
    void UpdateState(int) override {}
    void RenderState() override {}
    void InitState() override { Note("init"); }
    void DeInitState() override { Note("deinit"); }
    bool IsMatchState() const override { return m_match; }
    void LoadLogoutTexture() override { Note("logout picture"); }
    const std::string& Name() const { return m_name; }

private:
    void Note(const char* what) { m_calls.push_back(m_name + " " + what); }

    std::string m_name;
    bool m_match;
    Calls& m_calls;
};

class RecordingMenuLayer : public IMenuLayer {
public:
    Calls calls;

    GameState* NewLobbyState() override
    {
        calls.push_back("new lobby");
        return new RecordingState("lobby", false, calls);
    }
    GameState* NewMatchState(uint64_t heroGuid) override
    {
        calls.push_back("new match " + std::to_string(heroGuid));
        return new RecordingState("match", true, calls);
    }
};

const std::string* CurrentName(Game& game)
{
    CStateMachine* machine = game.GetStateMachine();
    auto* state = machine ? dynamic_cast<RecordingState*>(machine->GetCurrentState()) : nullptr;
    return state ? &state->Name() : nullptr;
}

bool Has(const Calls& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class GameMenuLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The other areas show nothing: the layer alone answers.
        ui::ClearScreens();
        ui::RegisterScreens({.menus = &layer});
        game = new Game(nullptr, nullptr);
    }
    void TearDown() override
    {
        delete game;
        testkit::DropSingleton<ObjectMgr>();
        ui::ResetScreens();
    }
    // The exit's wait runs out and the exit is carried out.
    void FinishExit()
    {
        game->UpdateUnLoadGameplay(1000);
        game->UpdateUnLoadGameplay(1000);
    }

    RecordingMenuLayer layer;
    Game* game = nullptr;
};

// The match state comes from the layer with the hero's id; the logout shows its picture, and the
// exit goes back to the lobby state below it and lets the match state go.
TEST_F(GameMenuLayerTest, AMatchIsEnteredAndLeftWithTheLayersStates)
{
    game->m_pStateMachine = new CStateMachine();
    game->m_pStateMachine->SetState(layer.NewLobbyState());

    ASSERT_TRUE(game->EnterGame(77));
    EXPECT_TRUE(Has(layer.calls, "new match 77"));
    ASSERT_NE(CurrentName(*game), nullptr);
    EXPECT_EQ(*CurrentName(*game), "match");
    EXPECT_FALSE(Has(layer.calls, "match logout picture"));

    game->SetLogout();
    EXPECT_TRUE(Has(layer.calls, "match logout picture"));

    FinishExit();
    ASSERT_NE(CurrentName(*game), nullptr);
    EXPECT_EQ(*CurrentName(*game), "lobby");
    EXPECT_TRUE(Has(layer.calls, "match deinit"));
    EXPECT_EQ(std::count(layer.calls.begin(), layer.calls.end(), "new lobby"), 1);
}

// Only the state that plays a match is restarted to the match's start.
TEST_F(GameMenuLayerTest, ARestartSetsOnlyTheMatchStateBackToItsStart)
{
    game->m_pStateMachine = new CStateMachine();
    game->m_pStateMachine->SetState(layer.NewLobbyState());
    game->m_pStateMachine->GetCurrentState()->SetSubstate(GameState::MATCH_PLAY);
    game->RestartSubstate();
    EXPECT_EQ(game->m_pStateMachine->GetCurrentState()->GetSubstate(), GameState::MATCH_PLAY);

    game->EnterGame(5);
    game->m_pStateMachine->GetCurrentState()->SetSubstate(GameState::MATCH_PLAY);
    game->RestartSubstate();
    EXPECT_EQ(game->m_pStateMachine->GetCurrentState()->GetSubstate(), GameState::MATCH_START);
}

// An exit that finds no state at all starts the lobby with the layer's lobby state.
TEST_F(GameMenuLayerTest, AnExitWithoutAStateStartsTheLayersLobbyState)
{
    game->SetLogout();
    FinishExit();
    ASSERT_NE(CurrentName(*game), nullptr);
    EXPECT_EQ(*CurrentName(*game), "lobby");
    EXPECT_TRUE(Has(layer.calls, "lobby init"));
}

// Without the menu layer the same way in and out makes no state and leaves the game out of a match.
TEST_F(GameMenuLayerTest, WithoutTheLayerNoStateIsMade)
{
    ui::ClearScreens();
    ASSERT_TRUE(game->EnterGame(9));
    ASSERT_NE(game->GetStateMachine(), nullptr);
    EXPECT_EQ(game->GetStateMachine()->GetCurrentState(), nullptr);
    game->SetLogout();
    FinishExit();
    EXPECT_EQ(game->GetStateMachine()->GetCurrentState(), nullptr);
    EXPECT_TRUE(layer.calls.empty());
}

} // namespace gamemenulayer
