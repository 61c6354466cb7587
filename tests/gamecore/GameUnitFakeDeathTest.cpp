// A unit's dying show by its death style, the show a unit out of sight skips, the model swap
// that cannot load, the avatar's bound extra models riding on a swapped model, and the local
// teleport whose trace ends early.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "support/ActorPackets.h"
#include "support/ModelTestFixture.h"
#include "support/BareModel.h"
#include "support/DropSingleton.h"
#include "authoring/SceneDatabaseBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A computer-controlled match creature whose row gives its death style.
class StyledCreature : public GameUnit {
public:
    // The style goes into the row's flags, the creature is marked as AI, and it gets a bare body
    // at once, because a unit without a model would skip the show under test.
    explicit StyledCreature(uint32_t style) : GameUnit(KIND_NPC)
    {
        m_row.flags = style;
        m_isAI = true;
        m_pModel = new testkit::BareModel();
    }
    // Points at the creature's own row, so the pointer is good only as long as the creature lives.
    const NPCPrototype* GetProto() const override { return &m_row; }
    NPCPrototype m_row;
};

class GameUnitFakeDeathTest : public ::testing::Test {
protected:
    // Runs after the test body, when units on its stack are already destroyed but the Game member
    // still exists.
    void TearDown() override { testkit::DropActorRegistries(); }
    Game game{nullptr, nullptr};
};

TEST_F(GameUnitFakeDeathTest, AUnitOutOfSightSkipsItsShow)
{
    // No model is ever set, so there is nothing to show. The unit must still end up gone, dead and
    // invisible, just without passing through the cinematic state.
    GameUnit bodiless(KIND_PLAYER);
    bodiless.EnterFakeDeathCinematic(0, true);
    EXPECT_FALSE(bodiless.IsInFakeDeathCinematic());
    EXPECT_TRUE(bodiless.m_gone);
    EXPECT_TRUE(bodiless.IsDead());
    EXPECT_FALSE(bodiless.IsVisible());

    // In a match, culled by the last pass and not projected inside the screen.
    PlayGround ground;
    GameUnit culled(KIND_PLAYER);
    culled.m_pModel = new testkit::BareModel();
    culled.SetPlayGround(&ground);
    culled.m_culled = true;
    culled.EnterFakeDeathCinematic(0, true);
    EXPECT_FALSE(culled.IsInFakeDeathCinematic());
    culled.m_culled = false;
    // The skipped show has already left the unit dead, so the flag is cleared to make the second
    // call a new death. With the cull flag off as well, the same arguments now start the show.
    culled.m_bDead = false;
    culled.EnterFakeDeathCinematic(0, true);
    EXPECT_TRUE(culled.IsInFakeDeathCinematic()) << "in sight";
    // Detaches the unit while both it and the play ground still exist.
    culled.SetPlayGround(nullptr);
}

TEST_F(GameUnitFakeDeathTest, ABodyShowsForTheStickTimeThenFadesAndTheShowEndsWithTheFade)
{
    // Each row gives the time from the start of the show to its fade. Style 0x10 appears twice
    // because its delay depends on the killer: 1 ms without one, the full stick time with one.
    const struct {
        uint32_t style;
        uint64_t killer;
        int fadeAfterMs;  // 0: fading from the start
    } cases[] = {
        {0x10, 0, 1},                    // a killer-less explosion starts at the stick time - 1
        {0x10, 0x480A00000009ULL, _stick_time},
        {0x00, 0, _stick_time},          // bones
        {0x20, 0, 0},                    // fades at once
    };
    for (const auto& c : cases) {
        StyledCreature unit(c.style);
        unit.EnterFakeDeathCinematic(c.killer, false);
        ASSERT_TRUE(unit.IsInFakeDeathCinematic()) << c.style;
        // Read after the show has begun, so it is the model the show is using, and the fade is
        // checked on that one.
        Model* model = unit.m_pModel;
        if (c.fadeAfterMs == 0) {
            EXPECT_NE(0, model->FadeState()) << c.style;
        } else {
            // Stops one millisecond short of the fade and then steps over it, which pins the exact
            // moment. For the row with 1 this is an update of 0 ms, still unfaded, followed by one
            // of 1 ms that starts the fade.
            unit.UpdateFakeDeathCinematic(c.fadeAfterMs - 1);
            EXPECT_EQ(0, model->FadeState()) << c.style << " killer " << c.killer;
            EXPECT_TRUE(unit.IsInFakeDeathCinematic());
            unit.UpdateFakeDeathCinematic(1);
            EXPECT_NE(0, model->FadeState()) << c.style << " killer " << c.killer;
        }
        unit.UpdateFakeDeathCinematic(16);
        EXPECT_TRUE(unit.IsInFakeDeathCinematic()) << "the fade runs";
        // Ends the fade by hand instead of running its whole length. The show does not end here
        // but in the next update, which finds the fade finished, hides the unit and clears the
        // stored killer.
        model->StopFade();
        unit.UpdateFakeDeathCinematic(16);
        EXPECT_FALSE(unit.IsInFakeDeathCinematic()) << c.style;
        EXPECT_FALSE(unit.IsVisible());
        EXPECT_EQ(0u, unit.m_fakeDeathKillerGuid);
    }
}

// Which sound the dying show plays: the eating sound when eaten (the eater's, else the victim's
// own bitten sound), otherwise, in sight, the victim's dying sound or else a killer's eating sound.
TEST_F(GameUnitFakeDeathTest, TheDyingShowPlaysTheSoundOfHowTheUnitDied)
{
    // Three different ids, so the returned number alone tells which unit and which slot it came
    // from.
    constexpr unsigned kBitten = 50, kDying = 80, kEating = 61;
    // The killer is passed as a guid, not a pointer, so the eater has to be spawned through the
    // registries for its sounds to be found.
    ObjectServer::newInstance()->AddClient(ObjectMgr::newInstance());
    CNetPacket<16> none;
    auto* eater = static_cast<GameUnit*>(ObjectServer::instance()->SpawnUnit(MakeGuid(KIND_NPC, 5), none, true));
    ASSERT_NE(nullptr, eater);
    eater->m_soundSolution.sounds[6] = kEating;
    const uint64_t killer = eater->GetGUID();
    // The last two rows show that culling silences both branches, even for an eaten victim with
    // every sound set. The row with neither a killer nor a dying sound falls through to 0, meaning
    // no sound.
    const struct {
        uint64_t killer;
        bool eaten, culled, ownDying;
        unsigned sound;
    } cases[] = {
        {killer, true, false, true, kEating},
        {0, true, false, true, kBitten},
        {0, false, false, true, kDying},
        {killer, false, false, true, kDying},
        {killer, false, false, false, kEating},
        {0, false, false, false, 0},
        {killer, false, true, true, 0},
        {killer, true, true, true, 0},
    };
    for (const auto& c : cases) {
        GameUnit victim(KIND_NPC);
        victim.m_soundSolution.sounds[0] = kBitten;
        // A 0 in the dying slot counts as no sound of its own, which lets the choice move on to
        // the killer's eating sound.
        victim.m_soundSolution.sounds[8] = c.ownDying ? kDying : 0;
        victim.m_culled = c.culled;
        EXPECT_EQ(c.sound, victim.DyingSoundId(c.killer, c.eaten))
            << "killer " << c.killer << " eaten " << c.eaten << " culled " << c.culled << " own " << c.ownDying;
    }
}

TEST_F(GameUnitFakeDeathTest, AModelThatCannotLoadLeavesTheUnitItsOwn)
{
    GameUnit unit(KIND_UNIT);
    Model* own = new testkit::BareModel();
    unit.m_pModel = own;
    // Nothing has written this file, so the load fails. The swap must then change nothing: the
    // unit keeps the same model, still visible, and no saved model is left behind that a later end
    // would try to restore.
    EXPECT_FALSE(unit.ChangeModelBegin("model/item/missing.bdae"));
    EXPECT_EQ(own, unit.m_pModel);
    EXPECT_EQ(nullptr, unit.m_savedModel);
    EXPECT_TRUE(own->IsVisible());
    EXPECT_FALSE(unit.ChangeModelEnd()) << "nothing to end";
    EXPECT_EQ(own, unit.m_pModel);
}

// The model swap over real model files, so the extra models hang in a scene.
class GameUnitModelSwapTest : public testkit::ModelTestFixture {};

TEST_F(GameUnitModelSwapTest, BoundExtraModelsRideOnTheTemporaryModelAndGoHomeAfter)
{
    WriteFish();
    GameUnit unit(KIND_PLAYER);
    auto* avatar = new CAvatarModel();
    ASSERT_TRUE(avatar->LoadModel("model/fish/shark_h.bdae", false, nullptr));
    unit.SetModel(avatar);
    // Item type 27 is one of the bound types, 25 is not.
    const int bound = CAvatarModel::GetExModelIndex(27, false);
    const int other = CAvatarModel::GetExModelIndex(25, false);
    // Both slots get the same file, so only the item type behind the slot can explain why one
    // extra model moves and the other stays.
    avatar->ChangeExModel(bound, 1, "model/fish/shark_l.bdae", nullptr, false, false);
    avatar->ChangeExModel(other, 2, "model/fish/shark_l.bdae", nullptr, false, false);
    Model* extra = avatar->GetExModel(bound);
    Model* kept = avatar->GetExModel(other);
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(kept, nullptr);
    // Kept so that the later checks can tell a move to the temporary model from a return to the
    // original parent.
    eng::scene::ISceneNode* home = extra->GetParentNode();
    ASSERT_EQ(home, avatar->GetRootNode()) << "the fish has no dummy for it: the root";

    // The avatar was loaded from this same file, yet the swap must produce a separate model
    // object; the checks below compare pointers and root nodes, not file names.
    ASSERT_TRUE(unit.ChangeModelBegin("model/fish/shark_h.bdae"));
    Model* temporary = unit.m_pModel;
    ASSERT_NE(temporary, avatar);
    EXPECT_EQ(extra->GetParentNode(), temporary->GetRootNode());
    EXPECT_EQ(kept->GetParentNode(), home) << "other extra models stay on the saved model";
    temporary->SetVisible(false);
    // Hiding the temporary model does not reach the extra one by itself; the unit's model update
    // passes the visibility on. Zero elapsed time is enough for that.
    unit.UpdateModel(0);
    EXPECT_FALSE(extra->IsVisible()) << "it follows the shown model";
    temporary->SetVisible(true);
    unit.UpdateModel(0);
    EXPECT_TRUE(extra->IsVisible());

    ASSERT_TRUE(unit.ChangeModelEnd());
    EXPECT_EQ(unit.m_pModel, avatar);
    EXPECT_EQ(extra->GetParentNode(), home) << "back under the avatar before the temporary model goes";
    avatar->SetVisible(false);
    unit.UpdateModel(0);
    EXPECT_FALSE(extra->IsVisible()) << "without a swap it follows its own avatar";
}

// A player eaten in a rescue match: bones for the stick time, then the tomb with the cemetery
// effect on its node; leaving the show gives the fish its own body back and takes the effect.
TEST_F(GameUnitModelSwapTest, AnEatenPlayerLiesAsBonesThenUnderATombUntilItLeaves)
{
    WriteFish();
    Write("model/item/bone/bone.bdae", authoring::ModelFileBytes());
    authoring::ModelFileSpec tomb;
    // The dummy sits 3 units above the origin, so an effect placed at the model's root instead of
    // on this node would fail the position check.
    tomb.dummies.push_back({"dummy_effect", {0, 3, 0}});
    Write("model/item/tombstone.bdae", authoring::ModelFileBytes(tomb));
    WriteEffect("Effects/didiver/item/cemetery.beff", -1);
    EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
    EffectManager* effects = EffectManager::newInstance();
    // The rescue switch is global, so its value is remembered here and put back at the end for the
    // tests that follow.
    const bool rescue = _can_rescue_teammate;
    _can_rescue_teammate = true;

    PlayGround ground;
    Player fish(KIND_PLAYER);
    auto* own = new CAvatarModel();
    ASSERT_TRUE(own->LoadModel("model/fish/shark_h.bdae", false, nullptr));
    fish.SetModel(own);
    fish.SetPlayGround(&ground);
    fish.SetPosition({6, 0, 2});
    // Any nonzero value will do; it makes the reset to 0 on death visible.
    fish.m_stormSound = 9;
    fish.EnterFakeDeathCinematic(0, false);
    EXPECT_EQ(0, fish.m_stormSound) << "the special event's sound stops with the death";
    ASSERT_TRUE(fish.IsInFakeDeath());
    EXPECT_EQ(own, fish.m_savedModel);
    ASSERT_NE(own, fish.m_pModel);
    EXPECT_EQ(Abs("model/item/bone/bone.bdae"), RootFile(*fish.m_pModel));
    EXPECT_EQ(-1, fish.m_tombstoneEffect);

    // One update of the whole stick time is enough to go from bones to tomb. This is a second swap
    // on top of the first, and it must not overwrite the saved model with the bones, or the fish
    // could never get its own body back.
    fish.UpdateFakeDeathCinematic(_stick_time);
    EXPECT_EQ(own, fish.m_savedModel) << "the tomb replaces the bones, not the fish";
    ASSERT_TRUE(effects->IsAlive(fish.m_tombstoneEffect));
    EXPECT_TRUE(effects->IsVisible(fish.m_tombstoneEffect));
    eng::scene::ISceneNode* node = fish.m_pModel->FindNamedNode("dummy_effect");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(node->getAbsolutePosition(), effects->GetAbsolutePosition(fish.m_tombstoneEffect));
    // Leaving the show resets the field to -1, so the id is copied first to ask the manager
    // whether that effect is really gone.
    const int effect = fish.m_tombstoneEffect;

    fish.QuitFakeDeathCinematic();
    EXPECT_EQ(own, fish.m_pModel);
    EXPECT_EQ(nullptr, fish.m_savedModel);
    EXPECT_FALSE(effects->IsAlive(effect));
    EXPECT_EQ(-1, fish.m_tombstoneEffect);
    fish.SetPlayGround(nullptr);
    _can_rescue_teammate = rescue;
}

// The up-and-down of a local teleport shows through the unit's frame: the unit rides its trace
// at the start, comes down the trace played backwards at the target, and its facing leaves the
// model alone until the teleport is over.
TEST_F(GameUnitModelSwapTest, ALocalTeleportRidesItsTraceThroughTheFrame)
{
    authoring::SceneDatabaseBuilder trace;
    // Two keys, at 0 and 1000 ms, lift the body from height 0 to 10, so the trace climbs 2.5 units
    // every 250 ms.
    trace.addAnimation<float>("rise", 1, {0, 1000}, {0, 0, 0, 0, 10, 0}, "body");
    eng::collada::SAnimationClip clip;
    clip.Id = "all";
    clip.End = 1000;
    trace.image().AnimationClips.Clips.push_back(clip);
    Write("model/npc/creature/up_down.bdae", trace.bytes());
    AnimTraceMgr* traces = Singleton<AnimTraceMgr>::newInstance();
    PlayGround ground;
    GameUnit unit(KIND_NPC);
    unit.m_pModel = new testkit::BareModel();
    unit.SetPlayGround(&ground);
    unit.SetPosition({4, 0, 0});
    unit.SetInTeleportFake({40, 0, 0});
    ASSERT_TRUE(unit.m_inFakeTeleport);
    // The traces advance before the unit, so the unit reads this frame's height and not the one
    // from the frame before.
    const auto frame = [&](int ms) {
        traces->Update(ms);
        unit.Update(ms);
    };
    const auto near = [](const GameUnit::vec3& want, const GameUnit::vec3& got) {
        return (want - got).getLength() < 0.01f;
    };
    // Turned in the middle of the teleport: the new facing is remembered but reaches the model
    // only once the teleport has ended.
    unit.SetDirectionAtOnce({1, 0, 0});
    frame(250);
    EXPECT_TRUE(near({4, 2.5f, 0}, unit.m_pModel->GetPosition())) << unit.m_pModel->GetPosition().Y;
    const eng::core::quaternion turned = SubstanceObject::ModelRotationFor({1, 0, 0});
    EXPECT_FALSE(unit.m_pModel->GetRotation() == turned) << "the facing does not turn the model meanwhile";
    // At 500 ms the climb alone would have reached only height 5. The unit has already changed
    // over to the target, where the reversed trace starts from its end at 10.
    frame(250);
    EXPECT_TRUE(near({40, 10, 0}, unit.m_pModel->GetPosition())) << "down from the top at the target";
    // The reversed trace has run for 250 ms: 10 - 2.5 = 7.5.
    frame(250);
    EXPECT_TRUE(near({40, 7.5f, 0}, unit.m_pModel->GetPosition())) << unit.m_pModel->GetPosition().Y;
    // The way down is cut off after 500 ms as well. The unit does not wait for the trace to reach
    // 0 but is set on the target's own height.
    frame(250);
    EXPECT_FALSE(unit.m_inFakeTeleport);
    EXPECT_TRUE(near({40, 0, 0}, unit.m_pModel->GetPosition()));
    EXPECT_TRUE(unit.m_pModel->GetRotation() == turned) << "the facing turns the model again";
    unit.SetPlayGround(nullptr);
    testkit::DropSingleton<AnimTraceMgr>();
}

TEST_F(GameUnitFakeDeathTest, ATeleportWhoseTraceEndsEarlyPutsTheHeroOnTheTargetNextFrame)
{
    CGameSession* session = CGameSession::newInstance();
    std::vector<std::pair<uint16_t, std::string>> sent;
    // The tap writes into the local list by reference, so the list has to outlive the session's
    // last send; the session is deleted below while the list still exists.
    session->m_sendTap = [&](const INetPacket& p) {
        sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
    };
    Hero* hero = testkit::PlaceTestHero({1, 0, 1});
    // A bare body in place of the one the registry built, which goes first.
    hero->UnloadModel();
    hero->m_pModel = new testkit::BareModel();
    const GameUnit::vec3 target(40, 0, 30);
    // Unlike the test above, this one writes no trace file, so there is no movement to ride and
    // the trace is over at once.
    hero->SetInTeleportFake(target);
    ASSERT_TRUE(hero->m_inFakeTeleport);
    EXPECT_TRUE(hero->IsInFakeDeathCinematic());
    // The first update only notes that the trace is over; the second puts the hero on the target,
    // leaves the cinematic state and sends the one packet, which has no body.
    hero->UpdateFakeTeleportCinematic(16);
    EXPECT_TRUE(hero->m_inFakeTeleport) << "the end waits for the next frame";
    hero->UpdateFakeTeleportCinematic(16);
    EXPECT_FALSE(hero->m_inFakeTeleport);
    EXPECT_FALSE(hero->IsInFakeDeathCinematic());
    EXPECT_EQ(target, hero->GetPosition());
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(2389, sent[0].first);
    EXPECT_TRUE(sent[0].second.empty());
    // The teleport is already over, so a forced exit must not send the packet a second time.
    hero->ForceExitLocalTeleport();
    EXPECT_EQ(1u, sent.size()) << "only during a teleport";
    // The hero goes while the session still exists, and the global session pointer is cleared
    // before the delete so that nothing can reach a deleted session through it.
    testkit::DropActorRegistries();
    CGameSession::s_instance = nullptr;
    delete session;
}

} // namespace
