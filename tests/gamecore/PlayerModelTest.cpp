// A player's body in the scene: built from its display row, placed, given its status rings,
// half transparent in the ghost modes, rebuilt when the display id changes, and registered
// under the scene root when the drawn-object manager takes the player in.
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Player.h"
#include "support/ModelTestFixture.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ActorPackets.h"
#include "support/ScopedScreenSize.h"
#include "eng/scene/CCameraSceneNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fixture with two bodies to choose from: display 18 leads to model row 7 and display 30 to
// model row 8, and the tests tell the two apart by file name. The tables, the session and the
// actor registries outlive a single test, so SetUp writes the rows each time and TearDown gives
// everything up again.
class PlayerModelTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        WriteFish();
        authoring::ModelFileSpec tall;
        tall.extent = {1, 4, 1};
        Write("model/tall.bdae", authoring::ModelFileBytes(tall));
        // Loading a player also loads one model for each ring, so each name in the array needs a
        // file behind it.
        for (const char* ring : Player::s_playerRing)
            Write(ring, authoring::ModelFileBytes(authoring::ModelFileSpec()));
        // The row names the "_h" file while the first test expects shark.bdae, so the loaded name
        // is derived from the row's. The tall model has no such suffix and is expected under its
        // own name.
        AddBody(18, 7, "model/fish/shark_h.bdae");
        AddBody(30, 8, "model/tall.bdae");
    }
    void TearDown() override
    {
        // Units go first, while the session, the tables and the base fixture's scene still exist.
        testkit::DropActorRegistries();
        // The global pointer is emptied before the delete runs, so the destructor cannot reach the
        // dying session through it. In tests that made no session this deletes null, which does
        // nothing.
        delete CGameSession::s_instance.exchange(nullptr);
        DatabaseMgr::GetTable<CreatureDisplayInfo>(false, true);
        DatabaseMgr::GetTable<CreatureModelData>(false, true);
        ModelTestFixture::TearDown();
    }
    // A display row naming a single-model row.
    static void AddBody(uint32_t display, uint32_t modelId, const char* file)
    {
        CreatureDisplayInfo row;
        row.id = display;
        row.c1_2[0] = modelId;
        row.scale = 100;
        DatabaseMgr::GetTable<CreatureDisplayInfo>(false)->AddEntry(&row);
        CreatureModelData model;
        model.id = modelId;
        model.c1 = 1;
        model.c2_15[0] = file;
        DatabaseMgr::GetTable<CreatureModelData>(false)->AddEntry(&model);
    }
    eng::scene::ISceneNode* SceneRoot() const { return sceneMgr->GetRootSceneNode(); }
};

TEST_F(PlayerModelTest, APlayerComingIntoViewGetsItsBodyAndHiddenRings)
{
    Player player(KIND_PLAYER);
    // The position is set before there is a body, so loading has to place the new body itself.
    player.SetPosition({3, 0, 4});
    player.LoadModelsAndAnimations();
    Model* body = player.GetModel();
    ASSERT_NE(body, nullptr);
    // Field 6 holds the display id and was never set. Loading writes the replacement 18 back into
    // the field, which is why row 18 must be in the table.
    EXPECT_EQ(player.GetUInt32Value(6), 18u) << "display 0 becomes 18";
    EXPECT_TRUE(body->IsSameFileName("model/fish/shark.bdae")) << "the near file of the display row's model";
    EXPECT_EQ(body->GetPosition(), eng::core::vector3d<float>(3, 0, 4));
    EXPECT_EQ(body->GetLevel(), 0);
    EXPECT_FLOAT_EQ(body->m_alphaFactor, 1.0f) << "opaque outside the ghost modes";
    Model* rings[3];
    for (int i = 0; i < 3; ++i) {
        rings[i] = player.m_safeRingModels[i];
        ASSERT_NE(rings[i], nullptr);
        EXPECT_TRUE(rings[i]->IsSameFileName(Player::s_playerRing[i]));
        EXPECT_FALSE(rings[i]->IsVisible());
        EXPECT_EQ(rings[i]->GetParentNode(), SceneRoot());
    }

    // A second load may replace the body, so only its presence is checked, but the rings must be
    // the very same objects.
    player.LoadModelsAndAnimations();
    EXPECT_NE(player.GetModel(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(player.m_safeRingModels[i], rings[i]) << "rings are made once";
}

TEST_F(PlayerModelTest, GhostModesDrawPlayersAtHalfAlphaDuringAMatch)
{
    CGameSession* session = CGameSession::newInstance();
    PlayGround ground;
    // Half alpha needs three things at once: mode 19, 20, 23 or 25, a room id other than 0, and a
    // play ground. The last two rows keep mode 20 and take away one of the other conditions each.
    const struct {
        int mode;
        bool inGame;
        bool ground;
        float alpha;
    } rows[] = {{20, true, true, 0.5f},  {19, true, true, 0.5f}, {23, true, true, 0.5f}, {25, true, true, 0.5f},
                {21, true, true, 1.0f},  {1, true, true, 1.0f},  {20, false, true, 1.0f}, {20, true, false, 1.0f}};
    for (const auto& row : rows) {
        // Mode, room and ground are all set before the load, because the alpha is read straight
        // after it with no update between.
        game->SetGameModeID(row.mode);
        session->m_gameRoom.m_roomId = row.inGame ? 7 : 0;
        Player player(KIND_PLAYER);
        player.m_pPlayGround = row.ground ? &ground : nullptr;
        player.LoadModelsAndAnimations();
        ASSERT_NE(player.GetModel(), nullptr);
        EXPECT_FLOAT_EQ(player.GetModel()->m_alphaFactor, row.alpha) << row.mode << " " << row.inGame << " " << row.ground;
        // The player is destroyed at the end of each round and by then no longer points at the
        // ground.
        player.m_pPlayGround = nullptr;
    }
    session->m_gameRoom.m_roomId = 0;
}

TEST_F(PlayerModelTest, ADisplayChangeRebuildsTheBodyInTheSceneKeepingItsAlpha)
{
    Player player(KIND_PLAYER);
    player.LoadModelsAndAnimations();
    Model* first = player.GetModel();
    ASSERT_NE(first, nullptr);
    // Writing the field changes no model; UpdateDisplay does that. The first call comes too early,
    // but the change is not lost: the same pending 30 is applied by the call after RegisterModel.
    player.SetU32Value(6, 30);
    player.UpdateDisplay();
    EXPECT_EQ(player.GetModel(), first) << "not before the body is in the scene";

    player.RegisterModel(SceneRoot());
    // Set on the old body by hand, so a 0.25 found on the new one can only have been carried over.
    first->m_alphaFactor = 0.25f;
    player.UpdateDisplay();
    Model* second = player.GetModel();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsSameFileName("model/tall.bdae"));
    EXPECT_EQ(player.m_displayId, 30u);
    EXPECT_EQ(second->GetParentNode(), SceneRoot()) << "the new body takes the old one's place";
    EXPECT_FLOAT_EQ(second->m_alphaFactor, 0.25f);
    // 0.25 x 255 = 63.75, cut down to 63.
    EXPECT_EQ(second->m_fadeColor.getAlpha(), 63u);
    player.UpdateDisplay();
    EXPECT_EQ(player.GetModel(), second) << "once per change";
}

// A display change while a death model stands in rebuilds the fish's own body, which stays
// aside and hidden; the death model stays shown.
TEST_F(PlayerModelTest, ADisplayChangeUnderADeathModelRebuildsTheBodyAside)
{
    Player player(KIND_PLAYER);
    player.LoadModelsAndAnimations();
    player.RegisterModel(SceneRoot());
    ASSERT_TRUE(player.ChangeModelBegin(Player::s_playerRing[0]));
    Model* stand = player.GetModel();
    ASSERT_FALSE(player.m_savedModel->IsVisible());
    player.SetU32Value(6, 30);
    player.UpdateDisplay();
    EXPECT_EQ(stand, player.GetModel());
    ASSERT_NE(nullptr, player.m_savedModel);
    EXPECT_TRUE(player.m_savedModel->IsSameFileName("model/tall.bdae"));
    EXPECT_FALSE(player.m_savedModel->IsVisible());
    // Ending the change brings back the saved body and shows it. It is the tall one, so the
    // rebuild done meanwhile is what returns.
    ASSERT_TRUE(player.ChangeModelEnd());
    EXPECT_TRUE(player.GetModel()->IsSameFileName("model/tall.bdae"));
    EXPECT_TRUE(player.GetModel()->IsVisible());
}

TEST_F(PlayerModelTest, TheDrawnObjectManagerPutsTheHerosBodyIntoTheScene)
{
    // RegisterModel is not called here, so the parent checked below was set while the hero was
    // being placed.
    Hero* hero = testkit::PlaceTestHero({1, 0, 1});
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->GetModel(), nullptr);
    EXPECT_TRUE(hero->IsRegistered());
    EXPECT_EQ(hero->GetModel()->GetParentNode(), SceneRoot());
}

// A body is followed smoothly (and shows its expressions) only while it can be seen: its node shown,
// and in a match in view or swimming to a point on the screen.
TEST_F(PlayerModelTest, ABodyIsSmoothedOnlyWhileItCanBeSeen)
{
    testkit::ScopedScreenSize screen{480, 320};
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    ASSERT_NE(hero->GetModel(), nullptr);
    const auto look = [this](const eng::core::vector3d<float>& at) {
        PlaceCamera({0, 0, 5}, at);
        // No frame is drawn here, so the matrices are recalculated by hand; otherwise the next
        // check would still see the previous view.
        static_cast<eng::scene::CCameraSceneNode*>(camera->GetEngSceneNode())->recalculateMatrices();
    };
    // The camera stands at z = 5. Looking at z = 10 it has the hero at z = 0 behind it, while z =
    // 9 lies 4 units in front.
    const eng::core::vector3d<float> here(0, 0, 0), ahead(0, 0, 9);
    look(here);
    EXPECT_TRUE(hero->NeedSmooth(here, here)) << "in view";
    look({0, 0, 10});
    EXPECT_FALSE(hero->NeedSmooth(here, here)) << "behind the camera";
    EXPECT_TRUE(hero->NeedSmooth(here, ahead)) << "going to a point on the screen";
    hero->GetModel()->GetRootNode()->setVisible(false);
    // The camera is turned back to the hero, so the hidden node is the only reason left for a
    // refusal.
    look(here);
    EXPECT_FALSE(hero->NeedSmooth(here, here)) << "its node switched off";
    GameUnit bare(KIND_NPC);
    EXPECT_FALSE(bare.NeedSmooth(here, here)) << "no body";
}

} // namespace
