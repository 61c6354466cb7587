// Spell visuals on units: casts by caster, impacts and auras, their effects' placement on the
// model's dummies, the impact pause, missiles launched together from the cast and their
// flights (straight and drain-soul), ids, and the skill sums.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/SpellRows.h"
#include "Game/game/Spell/MissileEffect.h"
#include "Game/game/Spell/SpellEffect.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/AnimationManager.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "Game/game/entities/Actors/Unit.h"
#include "support/ModelTestFixture.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using SpellV3 = eng::core::vector3d<float>;

// The row's type picks the table, so the helpers below only have to fill a row and pass it on.
template <class T>
void AddSpellTableRow(T row)
{
    DatabaseMgr::GetTable<T>(false)->AddEntry(&row);
}

// The position in `states` is the state number: {0, 101, 102} shows row 101 in state 1 and row 102
// in state 2. The tests use 3 for an impact and 4 for an aura. At most six entries fit, since
// index 6 holds the missile's effect and would be overwritten; index 8 holds the delay in
// milliseconds.
void AddVisual(uint32_t id, std::initializer_list<uint32_t> states, uint32_t missile = 0, uint32_t delay = 0)
{
    SpellVisual row;
    row.id = id;
    int i = 0;
    for (uint32_t s : states)
        row.c1_9[i++] = s;
    row.c1_9[6] = missile;
    row.c1_9[8] = delay;
    AddSpellTableRow(row);
}

// Filling starts at index 1, so an entry's position in `effects` is the slot later given to
// GetEffectHandle: {0, 41, 42} puts effect 41 in slot 1 and 42 in slot 2. Index 8 holds the camera
// shake, which leaves room for seven slots.
void AddState(uint32_t id, std::initializer_list<uint32_t> effects, uint32_t shake = 0)
{
    SpellVisualState row;
    row.id = id;
    int i = 1;
    for (uint32_t e : effects)
        row.c1_10[i++] = e;
    row.c1_10[8] = shake;
    AddSpellTableRow(row);
}

// `scale` is a percentage, `mode` picks the place on the model, and a `flight` of 1 or 2 makes a
// missile fly as a drain-soul one.
void AddEffect(uint32_t id, const std::string& file, uint32_t scale = 100, uint32_t mode = 0, uint32_t flight = 0)
{
    SpellVisualEffect row;
    row.id = id;
    row.c1_2[1] = file;
    row.c6_9[0] = scale;
    row.c6_9[1] = mode;
    row.c6_9[2] = flight;
    AddSpellTableRow(row);
}

// Gives each test the scene of the base fixture plus fresh effect and spell managers, two effect
// files and two models. Tests spawn units, fill the tables with the helpers above, and then step
// time themselves through Update.
class SpellEffectTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the next line already needs its device.
        ModelTestFixture::SetUp();
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        effects = EffectManager::newInstance();
        spells = SpellEffectMgr::newInstance();
        ObjectServer::instance()->AddClient(ObjectMgr::instance());
        WriteEffect("fx/once.beff", 2000);
        // A duration of -1 makes the effect loop, so it never finishes by itself; the other one
        // ends after 2000 ms. Several tests depend on this difference.
        WriteEffect("fx/loop.beff", -1);
        authoring::ModelFileSpec fish;
        // The tests look these nodes up by name and expect effects and missiles at these offsets.
        // For a unit at (5, 0, 0) the left hand is therefore at (3, 1, 0).
        fish.dummies = {{"Dummy_Head-node", {0, 3, 0}},
                        {"dummy_center02-node", {0, 1, 0}},
                        {"Dummy_Chest-node", {0, 1, 1}},
                        {"Dummy_R_Hand-node", {2, 1, 0}},
                        {"Dummy_L_Hand-node", {-2, 1, 0}}};
        WriteFish(fish);
        authoring::ModelFileSpec tall;
        tall.extent = {1, 4, 1};
        tall.dummyIcon = false;
        Write("model/tall.bdae", authoring::ModelFileBytes(tall));
    }
    void TearDown() override
    {
        // The visuals go first, while the units, the effects and the device they work with still
        // exist. The base scene is taken down last, in the reverse of SetUp.
        spells->DeInit();
        testkit::DropActorRegistries();
        // Each row type the helpers can add has its line here, since the tables outlive a single
        // test. A new row type needs one as well.
        DatabaseMgr::GetTable<SpellVisual>(false, true);
        DatabaseMgr::GetTable<SpellVisualState>(false, true);
        DatabaseMgr::GetTable<SpellVisualEffect>(false, true);
        DatabaseMgr::GetTable<Spell_Effect>(false, true);
        ModelTestFixture::TearDown();
    }
    // A unit of the server registry, also drawn; with the fish model when asked.
    Unit* Spawn(uint32_t serial, bool model = true, const SpellV3& at = SpellV3(0, 0, 0),
                const char* file = "model/fish/shark_h.bdae", uint32_t kind = KIND_UNIT)
    {
        CNetPacket<64> empty;
        Unit* unit = ObjectServer::instance()->SpawnUnit(MakeGuid(kind, serial), empty, true);
        // ASSERT cannot be used in a function that returns a value, so a failed spawn is only
        // reported here and the checks for null below keep the rest from crashing.
        EXPECT_NE(unit, nullptr);
        if (unit && model) {
            EXPECT_TRUE(unit->LoadModel(file, nullptr, false, false));
        }
        if (unit) {
            unit->SetPosition(at);
            // No time passes in this update. The absolute positions are then worked out by hand,
            // root before children, because a child's position builds on its parent's and no frame
            // is drawn here to do it.
            unit->UpdateModel(0);
            if (unit->GetModel() && unit->GetModel()->GetRootNode())
                unit->GetModel()->GetRootNode()->updateAbsolutePosition();
            RefreshNodes(unit);
        }
        return unit;
    }
    // Goes one level deep and expects the root's own absolute position to be up to date. A unit
    // without a model is left alone.
    static void RefreshNodes(Unit* unit)
    {
        if (unit->GetModel() && unit->GetModel()->GetRootNode())
            for (eng::scene::ISceneNode* child : unit->GetModel()->GetRootNode()->getChildren())
                child->updateAbsolutePosition();
    }
    // Counts in list order, in which new visuals go to the end. The index must be below the list's
    // size, or the iterator runs past the end.
    SpellEffect* Persistent(size_t index) const
    {
        auto it = spells->GetPersistentEffects().begin();
        std::advance(it, index);
        return *it;
    }
    EffectImpl* Impl(int handle) const { return effects->Find(handle); }

    EffectManager* effects = nullptr;
    SpellEffectMgr* spells = nullptr;
};

TEST_F(SpellEffectTest, CastsAreOnePerCasterAndChangeStateInPlace)
{
    Unit* caster = Spawn(1);
    AddVisual(10, {0, 101, 102});
    AddVisual(11, {0, 101});
    AddState(101, {0, 1});
    AddState(102, {0, 2});
    AddEffect(1, dir.file("fx/loop.beff"));
    // Rows 1 and 2 differ only in their id. The handle kept across the change of state below thus
    // shows that effects are matched by file and not by row.
    AddEffect(2, dir.file("fx/loop.beff"));

    EXPECT_EQ(spells->AddSpellEffect(MakeGuid(KIND_UNIT, 99), 10, 1, SpellV3()), 0) << "no such unit";
    EXPECT_TRUE(spells->GetCastEffects().empty());

    const int first = spells->AddSpellEffect(caster->GetGUID(), 10, 1, SpellV3(1, 2, 3));
    EXPECT_EQ(first, 2) << "the first id";
    SpellEffect* cast = spells->GetSpellEffect(first);
    ASSERT_NE(cast, nullptr);
    const int loopHandle = cast->GetEffectHandle(1);
    ASSERT_NE(loopHandle, -1);
    EXPECT_TRUE(effects->IsVisible(loopHandle));

    // The same visual again: the same visual, new state and position; the same file is kept.
    EXPECT_EQ(spells->AddSpellEffect(caster->GetGUID(), 10, 2, SpellV3(4, 5, 6)), first);
    EXPECT_EQ(cast->GetState(), 2);
    EXPECT_EQ(cast->GetPosition(), SpellV3(4, 5, 6));
    EXPECT_EQ(cast->GetEffectHandle(1), loopHandle) << "an effect of the same file is reused";

    // Another visual: the first one goes with its looping effect.
    const int second = spells->AddSpellEffect(caster->GetGUID(), 11, 1, SpellV3());
    // The change of state in between returned the old id and used up none, so the next new visual
    // gets the number right after the first.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(spells->GetSpellEffect(first), nullptr);
    EXPECT_FALSE(effects->IsAlive(loopHandle));
    EXPECT_EQ(spells->GetCastEffects().size(), 1u);

    // A caster that leaves the server registry loses its cast at the next update.
    delete caster;
    spells->Update(16);
    EXPECT_TRUE(spells->GetCastEffects().empty());
}

// A unit's create packet names its auras; a unit with a model shows each of them.
TEST_F(SpellEffectTest, AurasOfACreatePacketShowOnAUnitWithAModel)
{
    AddVisual(35, {0, 0, 0, 0, 135});
    // A row without effects is enough for an aura to be kept; with no row at all nothing would be
    // listed.
    AddState(135, {});
    testkit::UnitCreateLayer layer;
    // Both records name visual 35 but come from different casters. The caster does not tell auras
    // apart, so two records are read and one aura remains, with the second one's 100 ms.
    layer.auras = {{MakeGuid(KIND_UNIT, 9), 35, 4000}, {0, 35, 100}};
    const std::string body = testkit::WriteUnitCreateLayer(layer);
    for (bool model : {false, true}) {
        Unit* unit = Spawn(model ? 2 : 1, model);
        CNetPacket<512> packet;
        packet.Append(body.data(), body.size());
        // The plain unit's layer carries the auras (a game unit's own layer does not).
        unit->Unit::LoadFromCreatePacket(packet);
        EXPECT_EQ(unit->m_aurasRead, 2);
    }
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u) << "one aura per unit and visual, on the unit with a model";
    EXPECT_EQ(Persistent(0)->GetOwnerGuid(), MakeGuid(KIND_UNIT, 2));
    EXPECT_EQ(Persistent(0)->GetAuraTime(), 100) << "the second record renews the first";
}

// The counter moves on before an id is handed out: from 65532 come 65533 and 65534, then 1. Zero
// is passed over because it means failure. The visual without an impact row and the unknown visual
// 999 each use up an id although nothing is shown.
TEST_F(SpellEffectTest, IdsWrapAfter65534AndAreSpentOnImpactsThatShowNothing)
{
    Unit* unit = Spawn(1, false);
    AddVisual(20, {0, 0, 0, 0});
    spells->SetIdCounter(65532);
    const struct {
        unsigned visual;
        int id;
    } cases[] = {{20, 65533}, {20, 65534}, {20, 1}, {999, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(spells->AddSpellEffect(unit->GetGUID(), c.visual, 3, SpellV3()), c.id) << c.visual;
    EXPECT_TRUE(spells->GetPersistentEffects().empty()) << "no state-3 row keeps nothing";
    spells->RemoveAurasEffect(1);
    EXPECT_TRUE(spells->GetPersistentEffects().empty());
}

TEST_F(SpellEffectTest, AurasAreKeptOncePerUnitAndVisualAndRunOut)
{
    Unit* unit = Spawn(1, false);
    // Visual 30 has a row for the impact (131) and one for the aura (130), so the same visual can
    // be on the unit in both forms, which the removal at the end needs.
    AddVisual(30, {0, 0, 0, 131, 130});
    AddVisual(31, {0, 0, 0, 0, 130});
    AddState(130, {});
    AddState(131, {});

    EXPECT_EQ(spells->AddAurasEffect(0, MakeGuid(KIND_UNIT, 50), 30, 100), 0) << "no such object";
    const int aura = spells->AddAurasEffect(0, unit->GetGUID(), 30, 100);
    ASSERT_NE(aura, 0);
    // A repeated aura sets the time anew and does not add to it: 300, not 400.
    EXPECT_EQ(spells->AddAurasEffect(0, unit->GetGUID(), 30, 300), aura);
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    EXPECT_EQ(Persistent(0)->GetAuraTime(), 300);
    const int endless = spells->AddAurasEffect(0, unit->GetGUID(), 31, -1);

    spells->Update(200);
    EXPECT_EQ(Persistent(0)->GetAuraTime(), 100);
    // 300 - 200 leaves 100, and another 150 goes past zero. The aura is then only marked with
    // state -1 and stays listed until the next update, so code walking the list can meet finished
    // visuals. A time of -1 does not count down, so the endless aura outlasts the 100000 ms step.
    spells->Update(150);
    EXPECT_EQ(Persistent(0)->GetState(), -1) << "ran out, deleted in the next frame";
    spells->Update(100000);
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    EXPECT_EQ(Persistent(0)->GetId(), endless);
    EXPECT_EQ(Persistent(0)->GetState(), 4);

    // Visual id -1 removes the unit's first persistent visual, an impact included.
    const int impact = spells->AddSpellEffect(unit->GetGUID(), 30, 3, SpellV3());
    // The aura of visual 30 has already run out, so the impact is the only entry with that visual,
    // and naming the visual must not remove it. The call with -1 then takes the endless aura
    // because it stands first.
    spells->RemoveAurasEffect(unit->GetGUID(), 30);
    EXPECT_EQ(spells->GetPersistentEffects().size(), 2u) << "the impact is not an aura";
    spells->RemoveAurasEffect(unit->GetGUID(), 0xFFFFFFFFu);
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    EXPECT_EQ(Persistent(0)->GetId(), impact);
}

// Three of the four visuals belong to the unit that goes, and the one to keep sits second in the
// list, so the removal has to go on past its first match and past a stranger. No update follows
// the deletion: the visuals go at once.
TEST_F(SpellEffectTest, AUnitTakesEveryVisualOfItsOwnWithIt)
{
    Unit* gone = Spawn(1, false);
    Unit* stays = Spawn(2, false);
    AddVisual(30, {0, 0, 0, 131, 130});
    AddVisual(31, {0, 0, 0, 0, 130});
    AddState(130, {});
    AddState(131, {});
    spells->AddAurasEffect(0, gone->GetGUID(), 30, -1);
    const int kept = spells->AddAurasEffect(0, stays->GetGUID(), 30, -1);
    spells->AddAurasEffect(0, gone->GetGUID(), 31, -1);
    spells->AddSpellEffect(gone->GetGUID(), 30, 3, SpellV3());
    ASSERT_EQ(spells->GetPersistentEffects().size(), 4u);
    ObjectServer::instance()->DeleteCreature(gone->GetGUID());
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    EXPECT_EQ(Persistent(0)->GetId(), kept);
}

TEST_F(SpellEffectTest, AParrySparksAndALandingsDustSettles)
{
    Unit* unit = Spawn(1, false);
    // The parry shows visual 53 as an impact, state 3, while the dust is visual 20 as an aura,
    // state 4, so each row fills just the index it needs.
    AddVisual(53, {0, 0, 0, 130});
    AddVisual(20, {0, 0, 0, 0, 130});
    AddState(130, {});
    StateManager* states = unit->GetStateManager();
    ASSERT_EQ(0, states->SetState(ACTION_STATE_PARRY, 0));
    states->Update(16);
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    EXPECT_EQ(Persistent(0)->GetVisualId(), 53u);

    spells->AddAurasEffect(unit->GetGUID(), unit->GetGUID(), 20, -1);
    // The spell manager is never updated in this test, so the sparks stay listed and the count
    // changes only through the unit's states: sparks and dust make 2, and leaving the landing
    // takes the dust.
    for (int posture : {POSTURE_STATE_JUMP, POSTURE_STATE_LANDING}) {
        ASSERT_EQ(0, states->SetState(posture, 0)) << posture;
        states->Update(16);
    }
    EXPECT_EQ(spells->GetPersistentEffects().size(), 2u) << "the dust stays while the landing lasts";
    ASSERT_EQ(0, states->SetState(POSTURE_STATE_LANDSTAND, 0));
    states->Update(16);
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    EXPECT_EQ(Persistent(0)->GetVisualId(), 53u);
}

TEST_F(SpellEffectTest, AnImpactWithoutMissileWaitsPausedThenHandsItsEffectsOver)
{
    Unit* unit = Spawn(1);
    AddVisual(40, {0, 0, 0, 140}, 0, 200);
    AddState(140, {0, 41, 42});
    AddEffect(41, dir.file("fx/once.beff"));
    AddEffect(42, dir.file("fx/loop.beff"), 100, 7);
    spells->AddSpellEffect(unit->GetGUID(), 40, 3, SpellV3());
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    SpellEffect* impact = Persistent(0);
    const int once = impact->GetEffectHandle(1);
    const int loop = impact->GetEffectHandle(2);
    ASSERT_NE(once, -1);
    ASSERT_NE(loop, -1);
    EXPECT_TRUE(Impl(once)->m_paused);
    EXPECT_EQ(impact->GetTimer(), 200);

    spells->Update(150);
    // 150 + 50 is exactly the delay of 200 ms, and that still counts as waiting; the next step of
    // 16 ms goes past it.
    spells->Update(50);
    EXPECT_TRUE(Impl(once)->m_paused) << "still within the impact delay";
    EXPECT_EQ(impact->GetState(), 3);
    spells->Update(16);
    EXPECT_EQ(impact->GetState(), -1);
    ASSERT_NE(Impl(once), nullptr);
    EXPECT_FALSE(Impl(once)->m_paused) << "resumed and handed over in the same update";
    EXPECT_TRUE(Impl(once)->m_destroyWhenFinish);
    EXPECT_FALSE(effects->IsAlive(loop)) << "a looping effect cannot finish and goes";
    // The finished impact stays in the list for one more frame, as an aura that ran out does.
    spells->Update(16);
    EXPECT_TRUE(spells->GetPersistentEffects().empty());
}

// The cast visual an action carries shows when the action plays and goes when a later action
// brings its own, when the action ends, or when the animations are reset.
TEST_F(SpellEffectTest, AnActionsCastVisualShowsWithItAndGoesWhenItEnds)
{
    AddVisual(60, {0, 160});
    AddState(160, {0, 61});
    AddEffect(61, dir.file("fx/loop.beff"));
    Unit* unit = Spawn(1, false);
    // The unit needs a model to carry the animation flags, but no file is loaded, so no real
    // animation can end by itself during the test.
    unit->m_pModel = new Model();
    // A caster holds one cast at a time, and a second call with visual 60 would return the same
    // id. Three visuals side by side therefore need three casters.
    Unit* casters[] = {Spawn(2, false), Spawn(3, false), Spawn(4, false)};
    int visuals[3];
    for (int i = 0; i < 3; ++i) {
        visuals[i] = spells->AddSpellEffect(casters[i]->GetGUID(), 60, 1, SpellV3());
        ASSERT_NE(spells->GetSpellEffect(visuals[i]), nullptr);
        // The effects start hidden, so a visible one later can only have been shown by the action.
        effects->SetVisible(spells->GetSpellEffect(visuals[i])->GetEffectHandle(1), false);
    }
    StateManager& states = *unit->GetStateManager();
    AnimationManager& anims = *unit->GetAnimationManager();
    // The state manager goes first because it hands the action and its visual on, and the
    // animation manager then plays them. An ASSERT in here leaves only the lambda, not the test.
    auto act = [&](int action, int visual) {
        ASSERT_EQ(0, states.SetCustomState(action, 0, 0, 0, 150, visual, 0, 0, 0, -1));
        states.Update(33);
        anims.Update(33);
    };
    act(ACTION_STATE_SPELL_CHANT, visuals[0]);
    ASSERT_NE(spells->GetSpellEffect(visuals[0]), nullptr);
    EXPECT_TRUE(effects->IsVisible(spells->GetSpellEffect(visuals[0])->GetEffectHandle(1))) << "shown as it plays";

    act(ACTION_STATE_SPELL_GO, visuals[1]);
    EXPECT_EQ(spells->GetSpellEffect(visuals[0]), nullptr) << "replaced by the next action's";
    ASSERT_NE(spells->GetSpellEffect(visuals[1]), nullptr);
    // The end of the animation is set by hand, since the empty model has none to finish.
    unit->m_pModel->SetFlags(unit->m_pModel->GetFlags() | Model::MF_MAIN_ENDED);
    anims.Update(33);
    EXPECT_EQ(spells->GetSpellEffect(visuals[1]), nullptr) << "the action's animation ended";

    // Were the flag left on, the third action could be taken as ended as soon as it played.
    unit->m_pModel->SetFlags(unit->m_pModel->GetFlags() & ~Model::MF_MAIN_ENDED);
    act(ACTION_STATE_SPELL_CHANT, visuals[2]);
    ASSERT_NE(spells->GetSpellEffect(visuals[2]), nullptr);
    anims.Reset();
    EXPECT_EQ(spells->GetSpellEffect(visuals[2]), nullptr);
}

// Where each attachment mode puts an effect of a given slot on a fish at (10, 0, 0).
TEST_F(SpellEffectTest, EffectsArePlacedOnTheModelByMode)
{
    Unit* unit = Spawn(1, true, SpellV3(10, 0, 0));
    eng::scene::ISceneNode* root = unit->GetModel()->GetRootNode();
    const SpellV3 head = root->getSceneNodeFromUID("Dummy_Head-node")->getAbsolutePosition();
    const SpellV3 centre = unit->GetModel()->GetBoundingBox().getCenter();
    const SpellV3 target(5, 6, 7);
    // Modes 0, 1, 4 and 5 hang the effect on a node. Mode 3 places it by slot: slot 0 at the head,
    // slot 5 at the spell's target, slot 2 at the centre of the box. With mode 9 slot 2 falls back
    // to the unit's position and slot 0 gives its effect up. Placed effects are lifted by 0.1.
    const struct {
        int slot;
        uint32_t mode;
        const char* node;  // attached to this node, or null
        bool placed;       // else: placed at `at`
        SpellV3 at;
        bool destroyed;
    } cases[] = {
        {0, 0, "Dummy_Head-node", false, {}, false},
        {0, 1, "Dummy_Chest-node", false, {}, false},
        {0, 3, nullptr, true, head + SpellV3(0, 0.1f, 0), false},
        {5, 3, nullptr, true, target + SpellV3(0, 0.1f, 0), false},
        {2, 3, nullptr, true, centre + SpellV3(0, 0.1f, 0), false},
        {0, 4, "Dummy_R_Hand-node", false, {}, false},
        {2, 5, "Dummy_L_Hand-node", false, {}, false},
        {2, 9, nullptr, true, SpellV3(10, 0.1f, 0), false},
        {0, 9, nullptr, false, {}, true},
    };
    uint32_t visual = 50;
    for (const auto& c : cases) {
        // One number serves as the id of the visual, its state row and its effect. They lie in
        // separate tables, so they do not clash, and a new number per case keeps earlier rows out
        // of the way.
        ++visual;
        AddVisual(visual, {0, 0, 0, 0, 0, visual});
        SpellVisualState state;
        state.id = visual;
        state.c1_10[1 + c.slot] = visual;
        AddSpellTableRow(state);
        AddEffect(visual, dir.file("fx/loop.beff"), 100, c.mode);
        const int id = spells->AddSpellEffect(unit->GetGUID(), visual, 5, target);
        SpellEffect* effect = nullptr;
        // The visuals of the earlier cases are still on the unit, so this one has to be found by
        // the id just returned.
        for (SpellEffect* e : spells->GetPersistentEffects())
            if (e->GetId() == id)
                effect = e;
        ASSERT_NE(effect, nullptr) << visual;
        const int handle = effect->GetEffectHandle(c.slot);
        const std::string what = "slot " + std::to_string(c.slot) + " mode " + std::to_string(c.mode);
        if (c.destroyed) {
            EXPECT_EQ(handle, -1) << what;
            continue;
        }
        ASSERT_NE(handle, -1) << what;
        if (c.node) {
            // An attached effect is judged by its parent node alone, as it follows that node
            // wherever the model moves it.
            EXPECT_EQ(effects->GetParentNode(handle), root->getSceneNodeFromUID(c.node)) << what;
        } else {
            const SpellV3 at = Impl(handle)->getPosition();
            EXPECT_NEAR(at.X, c.at.X, 1e-4f) << what;
            EXPECT_NEAR(at.Y, c.at.Y, 1e-4f) << what;
            EXPECT_NEAR(at.Z, c.at.Z, 1e-4f) << what;
        }
    }
}

// Slot 0 is empty in the row, so the first effect is the one in the first filled slot, number 1.
// The search for more stops there, and slot 2 stays at -1.
TEST_F(SpellEffectTest, WithoutAModelOnlyTheFirstEffectIsMadeAndNothingPlaced)
{
    Unit* unit = Spawn(1, false);
    AddVisual(60, {0, 0, 0, 0, 160});
    AddState(160, {0, 61, 62});
    AddEffect(61, dir.file("fx/loop.beff"), 50);
    AddEffect(62, dir.file("fx/loop.beff"));
    spells->AddAurasEffect(0, unit->GetGUID(), 60, -1);
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    const int first = Persistent(0)->GetEffectHandle(1);
    ASSERT_NE(first, -1);
    EXPECT_TRUE(effects->IsVisible(first));
    EXPECT_NEAR(Impl(first)->GetScale().X, 0.5f, 1e-6f) << "scale 50 is one half";
    EXPECT_EQ(Persistent(0)->GetEffectHandle(2), -1) << "later slots are not handled";
}

// Two missiles attached to a cast leave together 120 ms after the first attachment, from the
// cast's last effect; they stay hidden until then.
TEST_F(SpellEffectTest, MissilesOfACastLeaveTogetherFromItsLastEffect)
{
    Unit* caster = Spawn(1, true, SpellV3(0, 0, 0));
    Unit* target = Spawn(2, true, SpellV3(0, 0, 40));
    AddVisual(70, {0, 0, 170}, 71);
    // Slots 1 and 3 are filled. The last effect is the one in the highest filled slot, here 73,
    // whose mode 4 hangs it on the right hand, and the missiles start from there.
    AddState(170, {0, 72, 0, 73});
    AddEffect(71, dir.file("fx/once.beff"));
    AddEffect(72, dir.file("fx/loop.beff"));
    AddEffect(73, dir.file("fx/loop.beff"), 100, 4);
    const int cast = spells->AddSpellEffect(caster->GetGUID(), 70, 2, SpellV3());
    ASSERT_NE(cast, 0);
    // Zero is the answer to a missile that cannot be made: with no speed it would never arrive,
    // and an unknown visual names no effect to fly.
    EXPECT_EQ(spells->AddMissileEffect(caster->GetGUID(), target->GetGUID(), 70, 0.0f, SpellV3()), 0) << "speed 0";
    EXPECT_EQ(spells->AddMissileEffect(caster->GetGUID(), target->GetGUID(), 999, 10.0f, SpellV3()), 0);
    const int a = spells->AddMissileEffect(caster->GetGUID(), target->GetGUID(), 70, 10.0f, SpellV3());
    const int b = spells->AddMissileEffect(caster->GetGUID(), target->GetGUID(), 70, 10.0f, SpellV3());
    MissileEffect* ma = spells->GetMissileEffect(a);
    MissileEffect* mb = spells->GetMissileEffect(b);
    ASSERT_NE(ma, nullptr);
    ASSERT_NE(mb, nullptr);
    EXPECT_FALSE(effects->IsVisible(ma->GetEffectHandle()));

    SpellEffect* visual = spells->GetSpellEffect(cast);
    visual->AttachMissileEffect(a);
    spells->Update(60);
    visual->AttachMissileEffect(b);
    EXPECT_EQ(visual->GetTimer(), 60) << "a second attachment does not restart the wait";
    // 60 + 60 reaches the 120 ms exactly, which does not launch yet; the following 16 ms do.
    // Missile b was attached halfway and still leaves with a.
    spells->Update(60);
    EXPECT_FALSE(ma->IsLaunched());
    spells->Update(16);
    EXPECT_TRUE(ma->IsLaunched());
    EXPECT_TRUE(mb->IsLaunched());
    EXPECT_TRUE(effects->IsVisible(ma->GetEffectHandle()));
    const SpellV3 hand = caster->GetModel()->GetRootNode()->getSceneNodeFromUID("Dummy_R_Hand-node")->getAbsolutePosition();
    EXPECT_EQ(ma->GetPosition(), hand) << "the last effect hangs on the right hand";
    EXPECT_EQ(mb->GetPosition(), hand);
}

TEST_F(SpellEffectTest, AStraightMissileLandsOnItsTargetAndMakesTheImpactThere)
{
    Unit* caster = Spawn(1, true, SpellV3(0, 0, 0));
    Unit* target = Spawn(2, true, SpellV3(0, 0, 10), "model/tall.bdae");
    AddVisual(80, {0, 0, 0, 180}, 81);
    AddState(180, {0, 82});
    AddEffect(81, dir.file("fx/loop.beff"));
    AddEffect(82, dir.file("fx/once.beff"));
    const int id = spells->AddMissileEffect(caster->GetGUID(), target->GetGUID(), 80, 100.0f, SpellV3(0, 0, 0));
    MissileEffect* missile = spells->GetMissileEffect(id);
    ASSERT_NE(missile, nullptr);
    spells->Update(50);
    EXPECT_EQ(missile->GetPosition(), SpellV3(0, 0, 0)) << "not launched: it waits";
    // A missile made directly, outside a cast, has to be launched by its owner; until then updates
    // leave it where it is.
    missile->Launch();
    spells->Update(50);
    EXPECT_EQ(missile->GetPosition(), SpellV3(0, 0, 0)) << "the first step after the launch does not move";
    // The tall box (4 high) is aimed at a quarter of its height above its centre.
    const SpellV3 aim = MissileAimPoint(target->GetBoundingBox());
    EXPECT_NEAR(aim.Y - target->GetBoundingBox().getCenter().Y, 1.0f, 1e-5f);
    // The speed is in units per second: 100 for 50 ms makes 5 units.
    spells->Update(50);
    EXPECT_FALSE(missile->IsArrived());
    EXPECT_NEAR((missile->GetPosition() - SpellV3(0, 0, 0)).getLength(), 5.0f, 1e-4f);
    // This step would cover 10 more units, 15 in all, while the aim point is a little over 10
    // away. The missile is set on the aim point and does not fly past it.
    spells->Update(100);
    EXPECT_TRUE(missile->IsArrived()) << "the step passed the target";
    EXPECT_EQ(missile->GetPosition(), aim);
    EXPECT_TRUE(spells->GetPersistentEffects().empty());
    // Arriving and making the impact are two separate updates. The second one drops the missile
    // and adds the impact, whose delay of 0 lets it finish at once.
    spells->Update(16);
    EXPECT_TRUE(spells->GetMissiles().empty());
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    EXPECT_EQ(Persistent(0)->GetOwnerGuid(), target->GetGUID());
    EXPECT_EQ(Persistent(0)->GetState(), -1) << "updated in the frame it was made, it has handed its effect over";
    spells->Update(16);
    EXPECT_TRUE(spells->GetPersistentEffects().empty());
}

TEST_F(SpellEffectTest, AMissileWhoseTargetGoesEndsWithoutAnImpact)
{
    Unit* caster = Spawn(1);
    Unit* target = Spawn(2, true, SpellV3(0, 0, 10));
    AddVisual(90, {0, 0, 0, 190}, 91);
    AddState(190, {0, 91});
    AddEffect(91, dir.file("fx/loop.beff"));
    const int id = spells->AddMissileEffect(caster->GetGUID(), target->GetGUID(), 90, 10.0f, SpellV3());
    ASSERT_NE(id, 0);
    // The missile was never launched, so it cannot have arrived. Visual 90 has an impact row,
    // which means an impact would show up in the list if the missing target were taken for a hit.
    delete target;
    spells->Update(16);
    spells->Update(16);
    EXPECT_TRUE(spells->GetMissiles().empty());
    EXPECT_TRUE(spells->GetPersistentEffects().empty());
}

// A ranged attack throws its missile from the grip of the ranged weapon (the left hand for short
// bows), from one unit above and aside without a grip, and only at a drawn target.
TEST_F(SpellEffectTest, ARangedAttackLaunchesFromTheWeaponsGrip)
{
    AddVisual(85, {0, 0, 0, 0}, 86);
    AddEffect(86, dir.file("fx/loop.beff"));
    Unit* target = Spawn(9, true, SpellV3(0, 0, 20));
    // The offsets are those of the fish's hand dummies: type 10 uses the left hand, type 18 the
    // right. Without a ranged weapon, or without a model to find the hand on, the start is (1, 1,
    // 1) from the unit.
    const struct {
        uint32_t rangedKind, rangedType;
        bool model;
        SpellV3 offset;
    } rows[] = {{2, 10, true, {-2, 1, 0}}, {2, 18, true, {2, 1, 0}}, {0, 0, true, {1, 1, 1}}, {2, 10, false, {1, 1, 1}}};
    uint32_t serial = 1;
    for (const auto& row : rows) {
        Unit* archer = Spawn(serial++, row.model, SpellV3(5, 0, 0));
        archer->SetU32Value(28, row.rangedKind);
        archer->SetU32Value(29, row.rangedType);
        archer->GetWeaponNodeWhenFold();
        // The missiles of the earlier rows are still in flight because nothing is updated here, so
        // the check is for one more than before.
        const size_t before = spells->GetMissiles().size();
        archer->RangeAttackLaunch(target->GetGUID(), 85, 30.0f);
        ASSERT_EQ(spells->GetMissiles().size(), before + 1);
        const MissileEffect* missile = spells->GetMissiles().back();
        // Unlike the missiles of a cast, this one is on its way at once and waits for no launch.
        EXPECT_TRUE(missile->IsLaunched());
        EXPECT_EQ(missile->GetCasterGuid(), archer->GetGUID());
        EXPECT_EQ(missile->GetTargetGuid(), target->GetGUID());
        EXPECT_EQ(missile->GetPosition(), SpellV3(5, 0, 0) + row.offset) << row.rangedType << " model " << row.model;
        EXPECT_EQ(archer->GetStateManager()->GetNextState(STATE_TYPE_ACTION), ACTION_STATE_RANGE_SHOOT);
        EXPECT_EQ(archer->GetStateManager()->GetNextStateAnimInstance(STATE_TYPE_ACTION).sound, 538);
    }
    Unit* archer = Spawn(serial, true);
    // Unit 99 was never spawned and visual 999 has no row, so the number of missiles stays at the
    // four from the table.
    archer->RangeAttackLaunch(MakeGuid(KIND_UNIT, 99), 85, 30.0f);
    archer->RangeAttackLaunch(target->GetGUID(), 999, 30.0f);
    EXPECT_EQ(spells->GetMissiles().size(), std::size(rows)) << "an unknown target throws nothing; an unknown visual neither";
}

// A drain-soul flight starts at the spell's target, circles above it and goes to the caster,
// where its impact shows; its speed and radius vary within fixed bounds.
TEST_F(SpellEffectTest, DrainSoulMissilesFlyFromTheTargetToTheCaster)
{
    Unit* caster = Spawn(1, true, SpellV3(0, 0, 0));
    Unit* victim = Spawn(2, true, SpellV3(0, 0, 10));
    AddState(195, {0, 96});
    const SpellV3 victimAim = MissileAimPoint(victim->GetBoundingBox());
    for (uint32_t mode : {1u, 2u}) {
        // Mode 1 uses visual 95 with effect 97, mode 2 visual 96 with effect 98. Both share the
        // impact row 195.
        const uint32_t visual = 94 + mode;
        AddVisual(visual, {0, 0, 0, 195}, 96 + mode);
        AddEffect(96 + mode, dir.file("fx/loop.beff"), 100, 0, mode);
        // The flight is drawn from std::rand when the missile is made, so forty fixed seeds try
        // the bounds with varied values and still give the same run every time.
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::srand(seed);
            const int id = spells->AddMissileEffect(caster->GetGUID(), victim->GetGUID(), visual, 7.0f, SpellV3());
            MissileEffect* missile = spells->GetMissileEffect(id);
            ASSERT_NE(missile, nullptr);
            // The roles are swapped on purpose: the missile's target is the caster of the spell,
            // and its caster is the victim.
            EXPECT_EQ(missile->GetTargetGuid(), caster->GetGUID());
            EXPECT_EQ(missile->GetCasterGuid(), victim->GetGUID());
            EXPECT_EQ(missile->GetPosition(), victimAim);
            EXPECT_EQ(missile->GetSpiralCentre(), victimAim + SpellV3(0, 4, 0));
            const float start = MissileEffect::DSA[mode][3];
            // The starting speed comes from the mode's row of DSA, varied by a factor from 0.81 to
            // 1.20. The 7 passed in does not affect it and is only kept as the base speed for the
            // later straight flight.
            EXPECT_GE(missile->GetSpeed(), start * 0.81f - 1e-4f) << seed;
            EXPECT_LE(missile->GetSpeed(), start * 1.20f + 1e-4f) << seed;
            EXPECT_GE(missile->GetSpiralRadius(), 2.51f - 1e-5f) << seed;
            EXPECT_LE(missile->GetSpiralRadius(), 3.50f + 1e-5f) << seed;
            EXPECT_EQ(missile->GetBaseSpeed(), 7.0f);
        }
        // Clears the forty missiles of this mode before the next one begins.
        spells->DeInit();
    }
    // One flight to its end: the circling slows down, then the missile flies to the caster.
    std::srand(7);
    const int id = spells->AddMissileEffect(caster->GetGUID(), victim->GetGUID(), 95, 50.0f, SpellV3());
    ASSERT_NE(id, 0);
    MissileEffect* missile = spells->GetMissileEffect(id);
    missile->Launch();
    bool circled = false;
    // The limit of 400 frames, about 13 seconds of flight, makes a missile that never arrives fail
    // the test instead of hanging it.
    for (int frame = 0; frame < 400 && !missile->IsArrived(); ++frame) {
        spells->Update(33);
        circled = circled || missile->IsCircling();
        // Once the circling is over the speed must be the 50 given at the start, with nothing left
        // of the random one.
        if (!missile->IsCircling() && !missile->IsArrived()) {
            EXPECT_EQ(missile->GetSpeed(), 50.0f);
        }
    }
    EXPECT_TRUE(circled);
    ASSERT_TRUE(missile->IsArrived());
    spells->Update(16);
    ASSERT_EQ(spells->GetPersistentEffects().size(), 1u);
    EXPECT_EQ(Persistent(0)->GetOwnerGuid(), caster->GetGUID()) << "the impact shows on the caster";
}

TEST_F(SpellEffectTest, ACastShakesTheCameraButAnImpactOnlyForTheHero)
{
    Unit* other = Spawn(1, false);
    Unit* hero = Spawn(2, false, SpellV3(), "", KIND_HERO);
    ASSERT_NE(hero, nullptr);
    // States 1 and 3 share the row with the shake, so the cases differ only in the state and in
    // who the unit is. The visual's delay of 250 becomes the delay of the shake.
    AddVisual(100, {0, 200, 0, 200}, 0, 250);
    AddState(200, {}, 1);
    const struct {
        Unit* caster;
        unsigned state;
        bool shakes;
    } cases[] = {{other, 1, true}, {other, 3, false}, {hero, 3, true}};
    for (const auto& c : cases) {
        // Clears what the previous case left, otherwise the impact that must not shake would still
        // show the first case's values.
        camera->Shake(0, 0);
        spells->AddSpellEffect(c.caster->GetGUID(), 100, c.state, SpellV3());
        EXPECT_EQ(camera->GetShakeDelay(), c.shakes ? 250 : 0) << c.state;
        EXPECT_EQ(camera->GetShakeTimeLeft(), c.shakes ? 300 : 0) << c.state;
    }
}

TEST(SpellScaleTest, HeightAndPercentScales)
{
    const struct {
        float height, scale;
    } heights[] = {{1.7f, 1.0f}, {2.5f, 1.1f}, {3.5f, 1.65f}, {5.5f, 2.75f}, {6.0f, 2.5f}, {-0.5f, 2.5f}, {0.0f, 1.0f}};
    // The scale does not simply grow with the height: 5.5 gives 2.75 but 6.0 only 2.5. A height of
    // 0 leaves the size alone, while a negative one gets the same 2.5 as a very tall unit.
    for (const auto& h : heights)
        EXPECT_NEAR(CalcScaleFromHight(h.height), h.scale, 1e-5f) << h.height;
    const struct {
        uint32_t percent;
        float scale;
    } percents[] = {{100, 1.0f}, {50, 0.5f}, {0, 0.0f}, {250, 2.5f}};
    for (const auto& p : percents) {
        SpellVisualEffect row;
        row.c6_9[0] = p.percent;
        // These quotients can be held exactly in a float, so they are compared without a
        // tolerance.
        EXPECT_EQ(SpellEffectScale(row), p.scale) << p.percent;
    }
}

TEST(SpellSkillPropertyTest, SumsTheSkillsEffectsOfTheAttributeUpToTheFirstGap)
{
    auto effect = [](uint32_t id, uint32_t attribute, uint32_t active, uint32_t kind, int32_t value) {
        Spell_Effect row;
        row.id = id;
        row.c11 = attribute;
        row.c6_7[0] = active;
        row.c6_7[1] = kind;
        row.c8_10[1] = value;
        AddSpellTableRow(row);
    };
    // Kind 4 adds to the returned sum, 5 + 3 = 8, and kind 14 goes to the second result, 7. Rows 3
    // and 4 are passed over without ending the walk, otherwise the 3 of row 5 would be missed.
    effect(1, 26, 1, 4, 5);
    effect(2, 26, 1, 14, 7);
    effect(3, 26, 0, 4, 100);  // not active
    effect(4, 27, 1, 4, 100);  // another attribute
    effect(5, 26, 1, 4, 3);
    effect(6, 26, 1, 4, 1000); // after the gap
    SpellPrototype skill;
    // The ids sit at indices 10 to 15 of the skill's fields, and the 0 at the end is the gap that
    // stops the walk.
    const uint32_t ids[6] = {1, 2, 3, 4, 5, 0};
    for (int i = 0; i < 6; ++i)
        skill.c22_37[10 + i] = ids[i];
    // Starts at -1 to show that the second result is set and not added to, which would give 6. The
    // last call passes null, so a caller may do without it.
    int second = -1;
    EXPECT_EQ(SpellEffectMgr::GetSkillProperty(ATTRIBUTE_SPEED, skill, &second), 8);
    EXPECT_EQ(second, 7);
    EXPECT_EQ(SpellEffectMgr::GetSkillProperty(ATTRIBUTE_HEALTH, skill, nullptr), 0);
    // This test runs without the fixture, so it has to deal with its table itself.
    DatabaseMgr::GetTable<Spell_Effect>(false, true);
}

} // namespace
