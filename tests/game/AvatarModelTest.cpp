// Fish assembled from table rows: a writer-built body with dummy and variant nodes, item
// models hung on the dummies, body layers named from the rows.
#include "support/ResFileManagerListener.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/app/StartupIncludes.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Actors/AnimationManager.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneNode.h"
#include "authoring/BeffWriter.h"
#include "support/CsvTables.h"
#include "support/GameDisplayFixture.h"
#include "authoring/ModelFiles.h"
#include "support/ActorPackets.h"
#include "support/SceneDatabaseBuilder.h"
#include "authoring/TableWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using eng::core::vector3d;
using namespace eng::collada;

// Three corners of one triangle in the z = 0 plane, nine floats at three per corner. Both arrays
// are handed to the builder by address, so they live at namespace scope and outlast each
// ModelBytes call.
const eng::u16 kIndices[] = {0, 1, 2};
const float kPositions[] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};

// A model file: one triangle under "body" and the given extra nodes (id = name).
std::string ModelBytes(const std::vector<std::string>& nodes)
{
    authoring::SceneDatabaseBuilder b;
    SGeometry& g = b.image().Geometries.emplace_back();
    // The "#tri" reference given to addInstance below resolves to this Id, so the two strings must
    // change together.
    g.Id = "tri";
    g.Mesh = std::make_shared<SMesh>();
    g.Mesh->Sources = {SSource{eng::video::EVAVT_FLOAT, 3, 9, kPositions, nullptr}};
    g.Mesh->Parts.push_back(authoring::indexedPart(kIndices, 2));
    b.addInstance(b.addNode("body"), EIK_GEOMETRY, "#tri");
    // The extra nodes carry no geometry. They are there to be looked up, to have models hung on
    // them, or to have their visibility switched.
    for (const std::string& n : nodes)
        b.addNode(n);
    return b.bytes();
}

// The table is reached through the same static GetTable as in Add. The second argument, true, is
// what asks for it to be emptied, and the returned table is not needed.
template <class T>
void ClearTable()
{
    DatabaseMgr::GetTable<T>(false, true);
}

// The row comes in by value, so the pointer given to AddEntry is to a local that ends with this
// call. The helper therefore relies on the table taking its own copy.
template <class T>
void Add(T row)
{
    DatabaseMgr::GetTable<T>(false)->AddEntry(&row);
}

// Gives each test a game, a scene manager with a camera, empty data tables and a temporary
// directory holding two bodies and two item models. Tests add the rows they need, then build
// avatars from model ids or display ids.
class AvatarModelTest : public testkit::GameDisplayFixture {
protected:
    void SetUp() override
    {
        // The base goes first because device and display, used from here on, come from it.
        GameDisplayFixture::SetUp();
        SceneMgr::s_renderEnable = true;
        // Read before the change below, as TearDown needs it to go back. Model paths such as
        // "model/item/pad.bdae" are relative and resolve against the temporary directory.
        oldCwd = std::filesystem::current_path().string();
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(dir.path().c_str()));
        game = new Game(nullptr, display);
        sceneMgr = new SceneMgr(display);
        // TearDown deletes only game, so the scene manager and the camera are not to be used after
        // that point.
        game->SetSceneMgr(sceneMgr);
        camera = new EntityCamera(sceneMgr->m_rootEntity);
        sceneMgr->SetActiveCamera(camera);
        // The eye sits five units along z and looks at the origin, which puts a body left at the
        // origin in front of the camera. That matters to the test that renders frames, since a
        // body animates as it is drawn.
        vector3d<float> eye(0, 0, 5), target(0, 0, 0);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        // No frame has run yet, so the camera node's transform is brought up to date by hand.
        camera->GetEngSceneNode()->updateAbsolutePosition();
        DatabaseMgr::instance();
        // The tables are reached through static calls and are not part of the fixture, so rows
        // left by an earlier test could still be there. Creature models 1 and 2 are added afresh
        // below.
        ClearTables();
        // The names of all extra-model dummies come from the avatar class itself, so the bodies
        // follow that list if it changes. The names added after them end in the two-digit variant
        // number that the avatar shows or hides.
        std::vector<std::string> nodes(std::begin(CAvatarModel::m_modelExNode), std::end(CAvatarModel::m_modelExNode));
        for (const char* n : {"hair_00", "hair_01", "hair_02", "lowerleg_01", "lowerleg_02", "lowerarm_01",
                              "lowerarm_02", "upperleg_01", "skirt_01", "cape_01", "cape_02", "Dummy_grip"})
            nodes.push_back(n);
        Write("model/avatar/fish_f01.bdae", ModelBytes(nodes));
        // Added between the two writes on purpose: only the elf body has "special_01". The
        // short-skirt cases depend on the fish lacking it.
        nodes.push_back("special_01");
        Write("model/avatar/elf_m01.bdae", ModelBytes(nodes));
        // The sword has a node of its own to be held by when folded and one for effects. The pad
        // has nothing but its "body" node.
        Write("model/item/sword.bdae", ModelBytes({"Dummy_folded-node", "fx_node"}));
        Write("model/item/pad.bdae", ModelBytes({}));
        AddCreatureModel(1, 2, "model/avatar/fish_f01.bdae");
        AddCreatureModel(2, 2, "model/avatar/elf_m01.bdae");
    }
    // The game goes while the display still exists, and the working directory is restored before
    // the fixture's members, the temporary directory among them, are destroyed.
    void TearDown() override
    {
        ClearTables();
        delete game;
        device->getFileSystem()->changeWorkingDirectoryTo(oldCwd.c_str());
        GameDisplayFixture::TearDown();
    }
    // Runs before and after each test. A test that fills a table not named here must add it, or
    // its rows may reach the next test.
    static void ClearTables()
    {
        ClearTable<CreatureDisplayInfo>();
        ClearTable<CreatureDisplayInfoExtra>();
        ClearTable<CreatureModelData>();
        ClearTable<ItemModelData>();
        ClearTable<ItemDisplayInfo>();
        ClearTable<ItemPrototype>();
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        // A failed ASSERT leaves only this helper. The calling test carries on, with the failure
        // recorded.
        ASSERT_TRUE(authoring::WriteModelFile(dir.path(), name, bytes)) << name;
    }
    // Fills the first file column only. Entries 1 and 2 of the same array are node names and
    // entries 7 and 8 effect files, which the effects test sets for itself.
    static void AddCreatureModel(uint32_t id, int32_t flags, const std::string& file)
    {
        CreatureModelData row;
        row.id = id;
        row.c1 = flags;
        row.c2_15[0] = file;
        Add(row);
    }
    static void AddItemModel(uint32_t id, int32_t flags, const std::string& file)
    {
        ItemModelData row;
        row.id = id;
        row.c1 = flags;
        row.c2_14[0] = file;
        Add(row);
    }
    // What the first number means depends on the item. For head and shoulder items it is the id of
    // an ItemModelData row, such as 300 or 400; for legs and arms it is a variant number, such as
    // 1 or 25. The second number picks the kind of skirt for leg items.
    static void AddDisplay(uint32_t item, uint32_t first, uint32_t second, const std::string& texture,
                           const std::string& secondTexture = "")
    {
        ItemDisplayInfo row;
        row.id = item;
        row.c1_2[0] = first;
        row.c1_2[1] = second;
        row.c3_4[0] = texture;
        row.c3_4[1] = secondTexture;
        Add(row);
    }
    // Gives null both when no body is loaded and when the body has no node of that name.
    eng::scene::ISceneNode* Node(CAvatarModel& a, const char* name) const
    {
        return a.GetRootNode() ? a.GetRootNode()->getSceneNodeFromName(name) : nullptr;
    }
    // False for a missing node as well as for a hidden one, so an expected false does not prove
    // that the node exists. The skirt cases use this for "special_01" on the fish, which has none.
    bool Shown(CAvatarModel& a, const char* name) const
    {
        eng::scene::ISceneNode* n = Node(a, name);
        return n && n->isVisible();
    }
    // An avatar of creature model 1 with nothing worn.
    void Build(CAvatarModel& a, AvatarPlayerFeature f = AvatarPlayerFeature{}, int model = 1, int mask = 7)
    {
        // 1 is the success result. The default mask of 7 builds the worn parts too, while tests
        // that pass 0 load the body alone and fill the slots themselves. A failed ASSERT here
        // returns from Build, not from the test.
        ASSERT_EQ(a.GenerateApperance(f, model, mask, ANIM_BLEND_NONE, false, "idle"), 1);
    }

    // A fixture object is made per test, so files written by one test are not seen by another.
    testkit::TempDir dir;
    std::string oldCwd;
    Game* game = nullptr;
    SceneMgr* sceneMgr = nullptr;
    EntityCamera* camera = nullptr;
};

// Type 3 is the one type here tried with both flags that has two slots: 4 for the first model and
// 5 for the second. Type 4 gives -1 either way, as do the other types without a slot, 0 and 34.
TEST_F(AvatarModelTest, InventoryTypesMapToSlots)
{
    const struct {
        int type;
        bool second;
        int slot;
    } cases[] = {{3, true, 5},  {3, false, 4}, {4, false, -1}, {4, true, -1}, {33, false, 9}, {34, false, -1},
                 {0, false, -1}, {1, false, 3}, {14, false, 13}, {27, false, 19}, {29, false, 20}, {32, false, 23}};
    for (const auto& c : cases)
        EXPECT_EQ(CAvatarModel::GetExModelIndex(c.type, c.second), c.slot) << c.type << " " << c.second;
}

// Follows one slot through loading, keeping and reloading, then covers mirroring, a failed load
// and slots out of range.
TEST_F(AvatarModelTest, ExtraModelsHangOnTheirDummies)
{
    CAvatarModel avatar;
    Build(avatar);
    avatar.ChangeExModel(3, 77, "model/item/pad.bdae", "pad.tga", false, false);
    Model* pad = avatar.GetExModel(3);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad->GetParentNode(), nullptr);
    // The dummy is chosen by the slot number: slot 3 means the head. The caller names only the
    // file.
    EXPECT_STREQ(pad->GetParentNode()->getUID(), "Dummy_Head-node");
    // The same item again keeps the model; item 0 always reloads.
    avatar.ChangeExModel(3, 77, "model/item/pad.bdae", "pad.tga", false, false);
    EXPECT_EQ(avatar.GetExModel(3), pad);
    // The two flags mirror the model, the first along X and the second along Z, giving a scale of
    // (-1, 1, -1). That scale is the proof of the reload: a new pointer would be weak evidence,
    // since a new model may land at an old address. From here on the pad pointer is not used.
    avatar.ChangeExModel(3, 0, "model/item/pad.bdae", "pad.tga", true, true);
    EXPECT_NE(avatar.GetExModel(3), nullptr);
    EXPECT_EQ(avatar.GetExModel(3)->GetScale(), vector3d<float>(-1, 1, -1));
    avatar.ChangeExModel(4, 78, "model/item/pad.bdae", "pad.tga", true, false);
    EXPECT_EQ(avatar.GetExModel(4)->GetScale(), vector3d<float>(-1, 1, 1));
    // A model that does not load leaves the slot empty, its item forgotten.
    avatar.ChangeExModel(6, 79, "model/item/none.bdae", "x.tga", false, false);
    EXPECT_EQ(avatar.GetExModel(6), nullptr);
    EXPECT_EQ(avatar.GetExModelItemId(6), 0u);
    // Slots outside 0-23 are refused.
    avatar.ChangeExModel(-1, 80, "model/item/pad.bdae", "x.tga", false, false);
    // There is no result to check for these two calls; they only have to return without touching a
    // slot.
    avatar.ChangeExModel(24, 80, "model/item/pad.bdae", "x.tga", false, false);
    // Idle after the appear animation.
    avatar.UpdateExModel();
    // No animation files exist in this test, so a single update is enough to bring slot 4 to idle.
    EXPECT_TRUE(avatar.IsExModelIdle(4));
}

TEST_F(AvatarModelTest, OnlyMouthAndCentreSlotsDisappearSlowly)
{
    CAvatarModel avatar;
    Build(avatar);
    avatar.ChangeExModel(19, 5, "model/item/pad.bdae", "pad.tga", false, false);
    avatar.ChangeExModel(17, 6, "model/item/pad.bdae", "pad.tga", false, false);
    Model* centre = avatar.GetExModel(19);
    ASSERT_NE(centre, nullptr);
    // Kept only for comparing addresses below. The model behind it is gone once slot 17 is
    // emptied, so it must not be dereferenced.
    const Model* neck = avatar.GetExModel(17);
    // Item 0 with no file empties a slot. The slot and its item id are cleared at once in both
    // cases; only what becomes of the old model differs.
    avatar.ChangeExModel(19, 0, nullptr, nullptr, false, false);
    avatar.ChangeExModel(17, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(avatar.GetExModel(19), nullptr);
    EXPECT_EQ(avatar.GetExModel(17), nullptr);
    EXPECT_EQ(avatar.GetExModelItemId(19), 0u);
    // The centre model plays "equip_disappear" (there is none here, so it ends at once) and the
    // scene manager deletes it at its end.
    const std::vector<Model*>& dying = sceneMgr->m_modelsToDelete;
    // An ASSERT, because the flag check at the end reads the model and may do so only while it is
    // still waiting in this list. No scene update runs in between, so the list has not been worked
    // off.
    ASSERT_NE(std::find(dying.begin(), dying.end(), centre), dying.end());
    // The neck model went at once.
    EXPECT_EQ(std::find(dying.begin(), dying.end(), neck), dying.end());
    EXPECT_TRUE(centre->GetFlags() & Model::MF_DELETE_AT_END);
}

// A model on its way out hangs on the avatar until its "equip_disappear" ends; the avatar going
// first, or changing its body, must not leave it behind for ever.
TEST_F(AvatarModelTest, AModelOnItsWayOutGoesWithTheAvatar)
{
    // The body animates, so the scene steps what hangs on it.
    Write("model/avatar/anim/idle.bdae", authoring::AnimationFileBytes(1000));
    // The 500 must be well under the time stepped below: 60 frames of 33 make 1980, so the
    // animation has ended long before the last frame.
    Write("model/item/anim/equip_disappear.bdae", authoring::AnimationFileBytes(500));
    // The two flags are never both set. Rebuilding an avatar that was already deleted would be a
    // use after free.
    struct Case {
        const char* what;
        bool deleteAvatar;
        bool changeBody;
    } cases[] = {{"the avatar stays", false, false}, {"the avatar is deleted", true, false},
                 {"the avatar changes its body", false, true}};
    for (const Case& c : cases) {
        // On the heap, so that a case can delete it while its old model is still playing.
        auto* avatar = new CAvatarModel();
        Build(*avatar);
        // Without a place in the scene the avatar would not be drawn, its tree would not animate
        // and the disappear animation would never end.
        avatar->AddToParentNode(sceneMgr->GetRootSceneNode());
        avatar->ChangeExModel(19, 5, "model/item/pad.bdae", "pad.tga", false, false);
        Model* centre = avatar->GetExModel(19);
        ASSERT_NE(centre, nullptr);
        // Holds the root node of the model beyond the life of the model itself. The centre pointer
        // may dangle once frames run, so this node is what the final check looks at.
        const boost::intrusive_ptr<eng::scene::ISceneNode> kept(centre->GetRootNode());
        avatar->ChangeExModel(19, 0, nullptr, nullptr, false, false);
        ASSERT_TRUE(centre->GetFlags() & Model::MF_DELETE_AT_END) << c.what;
        if (c.deleteAvatar)
            delete avatar;
        // Creature 2 has another body file, so the tree that the dying model hangs on is replaced
        // under it.
        if (c.changeBody)
            Build(*avatar, AvatarPlayerFeature{}, 2);
        // A body's tree animates as it is drawn.
        for (int frame = 0; frame < 60; ++frame) {
            sceneMgr->Update(33);
            sceneMgr->Render(nullptr);
        }
        // The cases that kept the avatar through the frames give it up here, so each round starts
        // without the last one's avatar.
        if (!c.deleteAvatar)
            delete avatar;
        // One more frame, so that the drawn list no longer holds the node either.
        sceneMgr->Update(33);
        sceneMgr->Render(nullptr);
        // One reference means that only kept still holds the node. A higher count means that a
        // model or a parent has not let go of it.
        EXPECT_EQ(kept->getReferenceCount(), 1) << c.what << ": the model was never deleted";
    }
}

// Item ids belong to the slots, not to the models. After the sword moves from slot 0 to slot 2 it
// replaces the pad there, yet slot 0 still reports 11 and slot 2 still reports 12. This differs
// from handing a model to another avatar, where the id travels along.
TEST_F(AvatarModelTest, MovingAWeaponKeepsItsItemIds)
{
    CAvatarModel avatar;
    Build(avatar);
    avatar.ChangeExModel(0, 11, "model/item/sword.bdae", "s.tga", false, false);
    avatar.ChangeExModel(2, 12, "model/item/pad.bdae", "p.tga", false, false);
    Model* sword = avatar.GetExModel(0);
    // Moving a slot onto itself must leave the model in place, not drop it as the old occupant of
    // its own target.
    avatar.MoveExModel(0, 0, "Dummy_folded-node");
    EXPECT_EQ(avatar.GetExModel(0), sword);
    avatar.MoveExModel(0, 2, "Dummy_folded-node");
    EXPECT_EQ(avatar.GetExModel(0), nullptr);
    EXPECT_EQ(avatar.GetExModel(2), sword);
    EXPECT_EQ(avatar.GetExModelItemId(0), 11u);
    EXPECT_EQ(avatar.GetExModelItemId(2), 12u);
    // The model hangs on the body dummy of its target slot. The node name passed in belongs to the
    // sword's own file, not to the body.
    EXPECT_STREQ(sword->GetParentNode()->getUID(), "Dummy_R_Back-node");
}

// A unit's weapon state moves its avatar's weapon models between the hands and their folds.
TEST_F(AvatarModelTest, WeaponStatesFoldAndWearTheWeaponModels)
{
    // State 4 puts item 13 into the right hand, so its rows must exist before the unit changes
    // state. Display row 13 leads to model row 402, which leads to the pad file.
    AddItemModel(402, 0, "model/item/pad.bdae");
    AddDisplay(13, 402, 0, "special.tga");
    ItemPrototype special;
    special.id = 13;
    Add(special);
    {
        // The unit lives in an inner scope so that it is gone before the actor registries are
        // dropped at the end.
        GameUnit unit(KIND_NPC);
        // Made on the heap and handed to the unit through m_pModel; the test does not delete it
        // itself.
        auto* avatar = new CAvatarModel();
        Build(*avatar);
        unit.m_pModel = avatar;
        avatar->ChangeExModel(0, 11, "model/item/sword.bdae", "s.tga", false, false);
        avatar->ChangeExModel(1, 12, "model/item/pad.bdae", "p.tga", false, false);
        Model* sword = avatar->GetExModel(0);
        Model* dagger = avatar->GetExModel(1);
        unit.m_showWeapons = true;
        // What counts here is that neither value is -1, which marks a hand without a weapon. These
        // values are separate from the item ids 11 and 12 given to the avatar's slots.
        unit.m_weaponDisplayIds[0] = 3;
        unit.m_weaponDisplayIds[1] = 5;
        unit.m_weaponNodes[0] = 2; // the right back
        unit.m_weaponNodes[1] = 8; // the left side
        AnimationManager& anims = *unit.GetAnimationManager();

        // The rows form one sequence, each starting from the slots the row before left behind.
        // State 5 shows why: after state 1 it changes nothing, but after state 2 it sends the
        // sword from slot 0 to slot 2 and leaves the dagger in slot 1. Reordering rows changes the
        // expected results.
        const struct {
            unsigned state;
            Model* slot0;
            Model* slot1;
            Model* slot2;
            Model* slot8;
        } steps[] = {
            {1, nullptr, nullptr, sword, dagger}, // both folded
            {5, nullptr, nullptr, sword, dagger}, // ignored while folded
            {2, sword, dagger, nullptr, nullptr}, // both back in hand
            {5, nullptr, dagger, sword, nullptr}, // only the main hand folds
            {2, sword, dagger, nullptr, nullptr},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.state);
            anims.SwitchWeaponState(step.state);
            EXPECT_EQ(avatar->GetExModel(0), step.slot0);
            EXPECT_EQ(avatar->GetExModel(1), step.slot1);
            EXPECT_EQ(avatar->GetExModel(2), step.slot2);
            EXPECT_EQ(avatar->GetExModel(8), step.slot8);
        }
        EXPECT_STREQ(sword->GetParentNode()->getUID(), "Dummy_R_Hand-node");

        // Both weapons fold as in state 1, and a third model takes the emptied slot 0.
        anims.SwitchWeaponState(4);
        EXPECT_EQ(avatar->GetExModel(2), sword);
        EXPECT_EQ(avatar->GetExModel(8), dagger);
        ASSERT_NE(avatar->GetExModel(0), nullptr);
        EXPECT_EQ(avatar->GetExModelItemId(0), 13u) << "the special weapon in the right hand";
        anims.SwitchWeaponState(2);
        EXPECT_EQ(avatar->GetExModel(0), sword) << "the special weapon goes when the state is left";
        EXPECT_EQ(avatar->GetExModel(1), dagger);

        // Only the sword folds here, so the dagger is still in slot 1 when its display id becomes
        // -1. Returning to state 2 brings the sword back and clears slot 1; the dagger pointer is
        // not used after that.
        anims.SwitchWeaponState(5);
        unit.m_weaponDisplayIds[1] = -1;
        anims.SwitchWeaponState(2);
        EXPECT_EQ(avatar->GetExModel(0), sword);
        EXPECT_EQ(avatar->GetExModel(1), nullptr) << "a hand without a weapon is emptied";
    }
    // Comes last, after the unit has been destroyed.
    testkit::DropActorRegistries();
}

TEST_F(AvatarModelTest, AModelChangesAvatars)
{
    CAvatarModel from, to;
    // Mask 0 builds no parts, so slot 3 of each avatar holds just what the next lines put there.
    Build(from, AvatarPlayerFeature{}, 1, 0);
    Build(to, AvatarPlayerFeature{}, 1, 0);
    from.ChangeExModel(3, 77, "model/item/pad.bdae", "pad.tga", false, false);
    to.ChangeExModel(3, 88, "model/item/pad.bdae", "pad.tga", false, false);
    Model* moved = from.GetExModel(3);
    // The target slot is already taken by item 88. The moved model replaces it and brings its own
    // id, so slot 3 of the target then reads 77 while the source slot is cleared to 0.
    CAvatarModel::SwitchExModelFromAvatarToAvatar(&from, &to, 3);
    EXPECT_EQ(from.GetExModel(3), nullptr);
    EXPECT_EQ(from.GetExModelItemId(3), 0u);
    EXPECT_EQ(to.GetExModel(3), moved);
    EXPECT_EQ(to.GetExModelItemId(3), 77u);
    ASSERT_NE(moved->GetParentNode(), nullptr);
    // Both bodies come from the same file, so a matching node name would prove nothing. The
    // comparison is with the node in the target's own tree.
    EXPECT_EQ(moved->GetParentNode(), to.GetRootNode()->getSceneNodeFromUID("Dummy_Head-node"));
    // An empty slot hands nothing over.
    CAvatarModel::SwitchExModelFromAvatarToAvatar(&from, &to, 3);
    EXPECT_EQ(to.GetExModel(3), moved);
}

TEST_F(AvatarModelTest, LoadingTheSameCreatureKeepsExtraModels)
{
    // No part built: only the body is loaded.
    CAvatarModel avatar;
    Build(avatar, AvatarPlayerFeature{}, 1, 0);
    avatar.ChangeExModel(3, 77, "model/item/pad.bdae", "pad.tga", false, false);
    // The same creature id and mask again: the body is kept, and slot 3 with it.
    Build(avatar, AvatarPlayerFeature{}, 1, 0);
    EXPECT_NE(avatar.GetExModel(3), nullptr);
    // Creature 2 brings a different body, so the models hung on the old one are dropped.
    Build(avatar, AvatarPlayerFeature{}, 2, 0);
    EXPECT_EQ(avatar.GetExModel(3), nullptr);
    EXPECT_EQ(avatar.GetCreatureModelId(), 2u);
}

// Variants 0 to 2 are hidden one by one. 03 is missing, so the walk goes on at 20, which it hides,
// and shows 21, the one asked for. With 22 missing it ends, and "v_23" keeps the visibility it was
// loaded with.
TEST_F(AvatarModelTest, VariantWalkJumpsToTwentyAndStopsAtAGap)
{
    Write("model/avatar/walk01.bdae", ModelBytes({"v_00", "v_01", "v_02", "v_20", "v_21", "v_23"}));
    AddCreatureModel(3, 0, "model/avatar/walk01.bdae");
    CAvatarModel avatar;
    Build(avatar, AvatarPlayerFeature{}, 3);
    avatar.ShowVariant("v", 0, 21);
    EXPECT_FALSE(Shown(avatar, "v_00"));
    EXPECT_FALSE(Shown(avatar, "v_02"));
    EXPECT_FALSE(Shown(avatar, "v_20"));
    EXPECT_TRUE(Shown(avatar, "v_21"));
    // 22 is missing: the walk stops before 23.
    EXPECT_TRUE(Shown(avatar, "v_23"));
}

// Layer names start with the body's file name less its number, so "fish_f01" gives "fish_f". Body
// 2 makes "_body_02", and the face layer adds "_face_03" to that name. The hair index picks the
// node to show, while the colour index goes into the hair layer's name.
TEST_F(AvatarModelTest, BodyLayersComeFromTheFeature)
{
    CAvatarModel avatar;
    AvatarPlayerFeature f{};
    f.bodyIndex = 2;
    f.faceIndex = 3;
    f.hairIndex = 1;
    f.hairColorIndex = 0;
    Build(avatar, f);
    EXPECT_EQ(avatar.GetBodyLayer(0), "fish_f_body_02.tga");
    EXPECT_EQ(avatar.GetBodyLayer(1), "fish_f_body_02_face_03.tga");
    // Model letter "f": the hair-a layer, the colour raised to 1.
    EXPECT_EQ(avatar.GetBodyLayer(2), "fish_f_hair_a_01.tga");
    EXPECT_TRUE(Shown(avatar, "hair_01"));
    EXPECT_FALSE(Shown(avatar, "hair_00"));
    // "elf_m" keeps the hair-a layer too.
    CAvatarModel elf;
    Build(elf, f, 2);
    EXPECT_EQ(elf.GetBodyLayer(2), "elf_m_hair_a_01.tga");
}

// The cap type decides which hair node shows for hair index 2. Type 2 falls back to "hair_00",
// type 1 keeps the wearer's "hair_02" and type 0 hides both. The type comes from the flags of the
// item's model row: 2, 1 and 0 for rows 300, 301 and 302.
TEST_F(AvatarModelTest, HeadItemsDecideTheHair)
{
    AddItemModel(300, 2, "model/item/pad.bdae");
    AddItemModel(301, 1, "model/item/pad.bdae");
    AddItemModel(302, 0, "model/item/pad.bdae");
    AddDisplay(50, 300, 0, "a.tga");
    AddDisplay(51, 301, 0, "a.tga");
    AddDisplay(52, 302, 0, "a.tga");
    // Model row 7 is never added, so item 53 has a display row that leads nowhere. It gets cap
    // type 1, the same as wearing nothing, and the hair stays.
    AddDisplay(53, 7, 0, "hat.tga");
    const struct {
        uint32_t head;
        int cap;
        bool hair0, hair2;
    } cases[] = {{50, 2, true, false}, {51, 1, false, true}, {52, 0, false, false}, {53, 1, false, true},
                 {0, 1, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(CAvatarModel::GetEqCapType(c.head), c.cap);
        CAvatarModel avatar;
        AvatarPlayerFeature f{};
        f.hairIndex = 2;
        f.headItem = c.head;
        Build(avatar, f);
        EXPECT_EQ(Shown(avatar, "hair_00"), c.hair0);
        EXPECT_EQ(Shown(avatar, "hair_02"), c.hair2);
    }
}

// The second number of the display row selects the kind: 99 is a long skirt, 98 a short one and 0
// plain legs. A skirt hides both leg nodes and puts its texture in layer 8, leaving layer 4 empty;
// legs do the opposite. A short skirt counts as one only if the body has "special_01", which is
// why item 61 gives different results on models 2 and 1.
TEST_F(AvatarModelTest, SkirtsReplaceTheLegs)
{
    AddDisplay(60, 1, 99, "skirt_long.tga");
    AddDisplay(61, 1, 98, "skirt_short.tga");
    AddDisplay(62, 1, 0, "legs.tga");
    const struct {
        const char* what;
        int model;
        uint32_t legs;
        bool skirt, special, upperleg, lowerleg;
        const char* layer4;
        const char* layer8;
    } cases[] = {
        {"long skirt", 1, 60, true, false, false, false, "", "skirt_long.tga"},
        {"short skirt with a special node", 2, 61, false, true, false, false, "", "skirt_short.tga"},
        {"short skirt without one: legs", 1, 61, false, false, true, true, "skirt_short.tga", ""},
        {"plain legs", 1, 62, false, false, true, true, "legs.tga", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAvatarModel avatar;
        AvatarPlayerFeature f{};
        f.lowerLegItem = c.legs;
        Build(avatar, f, c.model);
        EXPECT_EQ(Shown(avatar, "skirt_01"), c.skirt);
        EXPECT_EQ(Shown(avatar, "special_01"), c.special);
        EXPECT_EQ(Shown(avatar, "upperleg_01"), c.upperleg);
        EXPECT_EQ(Shown(avatar, "lowerleg_01"), c.lowerleg);
        EXPECT_EQ(avatar.GetBodyLayer(4), c.layer4);
        EXPECT_EQ(avatar.GetBodyLayer(8), c.layer8);
    }
}

// Covers where the off-hand item ends up and how one shoulder item fills two slots.
TEST_F(AvatarModelTest, ShouldersAndWeaponsGoToTheirSlots)
{
    AddItemModel(400, 0, "model/item/pad.bdae");
    AddItemModel(401, 0, "model/item/sword.bdae");
    AddDisplay(70, 400, 0, "pad.tga");
    AddDisplay(71, 401, 0, "sword.tga");
    AddDisplay(72, 401, 0, "shield.tga");
    ItemPrototype sword;
    sword.id = 71;
    Add(sword);
    ItemPrototype shield;
    shield.id = 72;
    shield.subKind = 2;
    shield.kind = 4;
    Add(shield);
    // The rows for items 71 and 72 stay the same throughout. The first two cases differ only in
    // the off-hand subtype of the feature, 5 against 4, and that alone moves the off-hand model
    // from slot 6 to slot 1. The third repeats the first with a two-hand item added, which
    // overrides the pair.
    const struct {
        const char* what;
        uint32_t main, off, two, offType, offSub;
        std::vector<int> filled, empty;
    } cases[] = {
        {"shield pair goes to slot 6", 71, 72, 0, 4, 5, {0, 6}, {1}},
        {"other pairs use slot 1", 71, 72, 0, 4, 4, {0, 1}, {6}},
        {"two-hand weapon empties 1 and 6", 71, 72, 71, 4, 5, {0}, {1, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAvatarModel avatar;
        AvatarPlayerFeature f{};
        f.shoulderItem = 70;
        f.mainHandItem = c.main;
        f.offHandItem = c.off;
        f.twoHandItem = c.two;
        f.offHandType = c.offType;
        f.offHandSubType = c.offSub;
        Build(avatar, f);
        for (int s : c.filled)
            EXPECT_NE(avatar.GetExModel(s), nullptr) << s;
        for (int s : c.empty)
            EXPECT_EQ(avatar.GetExModel(s), nullptr) << s;
        // A shoulder item without a second model: the same model mirrored in slot 5.
        ASSERT_NE(avatar.GetExModel(5), nullptr);
        // Display row 70 names no second model, so slot 5 is filled from the first one with X
        // negated. Both slots carry the same item id.
        EXPECT_EQ(avatar.GetExModel(5)->GetScale().X, -1.f);
        EXPECT_EQ(avatar.GetExModelItemId(4), 70u);
        EXPECT_EQ(avatar.GetExModelItemId(5), 70u);
    }
}

// Starts from a display id instead of a filled feature. Row 900 names creature model 1 and,
// through c7, the extra row 901, which supplies the looks and the worn items.
TEST_F(AvatarModelTest, DisplayRowsFillTheFeature)
{
    CreatureDisplayInfo display;
    display.id = 900;
    display.c1_2[0] = 1;
    display.c7 = 901;
    Add(display);
    CreatureDisplayInfoExtra extra;
    extra.id = 901;
    // Two indices packed in one number: the low byte 2 is the body and the next byte 3 the face,
    // giving "body_02_face_03".
    extra.c1 = 0x0302;
    extra.c2 = 1;
    // The hair colour, which ends up in the layer name as "hair_a_04".
    extra.c3 = 4;
    // The array begins at column 4 of the row, so an index is the column less 4: column 11 is
    // entry 7 and column 13 is entry 9.
    extra.c4_21[11 - 4] = 63;  // lower leg item
    // Item 71 has no display row in this test, and the build below is still expected to return 1.
    extra.c4_21[13 - 4] = 71;  // two-hand item
    Add(extra);
    AddDisplay(63, 5, 0, "leg5.tga");
    CAvatarModel avatar;
    ASSERT_EQ(avatar.GenerateApperance(900, 0, 0, 1, 7, false, "idle", ANIM_BLEND_NONE), 1);
    EXPECT_EQ(avatar.GetBodyLayer(0), "fish_f_body_02.tga");
    EXPECT_EQ(avatar.GetBodyLayer(1), "fish_f_body_02_face_03.tga");
    EXPECT_EQ(avatar.GetBodyLayer(2), "fish_f_hair_a_04.tga");
    EXPECT_EQ(avatar.GetBodyLayer(4), "leg5.tga");
    // A missing display row or model row gives nothing.
    CAvatarModel missing;
    // Display id 999 has no row, so the result is 0 instead of the 1 that means success.
    EXPECT_EQ(missing.GenerateApperance(999, 0, 0, 1, 7, false, "idle", ANIM_BLEND_NONE), 0);
}

TEST_F(AvatarModelTest, OuterArmVariantsFromTwentyUseLayerEleven)
{
    AddDisplay(80, 25, 0, "arm25.tga");
    AddDisplay(81, 3, 0, "arm3.tga");
    CAvatarModel avatar;
    Build(avatar);
    // Item 80 has variant 25, past the 20 passed as the last argument, so its texture goes to
    // layer 11 and layer 5 stays empty.
    avatar.ChangeEqInBody(80, 8, TEXTURE_PART_BODY, 5, nullptr, 20);
    EXPECT_EQ(avatar.GetBodyLayer(5), "");
    EXPECT_EQ(avatar.GetBodyLayer(11), "arm25.tga");
    // Variant 3 is below 20, so the texture goes to layer 5, and layer 11 must be cleared as well
    // or the old sleeve would remain on top of the new one.
    avatar.ChangeEqInBody(81, 8, TEXTURE_PART_BODY, 5, nullptr, 20);
    EXPECT_EQ(avatar.GetBodyLayer(5), "arm3.tga");
    EXPECT_EQ(avatar.GetBodyLayer(11), "");
}

// The development-mode tables: rows read from CSV files written by the table writer.
TEST_F(AvatarModelTest, CsvTablesBuildTheFish)
{
    // Declared first so that it is in force when the avatar reads its rows, and stays so until the
    // avatar is gone.
    testkit::ScopedCsvTables tables(dir.path());
    CreatureDisplayInfo display;
    display.id = 900;
    display.c1_2[0] = 1;
    display.c7 = 901;
    CreatureDisplayInfoExtra extra;
    extra.id = 901;
    // Packed as in the display-row test: body 5 in the low byte and face 1 in the next.
    extra.c1 = 0x0105;
    extra.c2 = 0;
    extra.c3 = 2;
    // Column 4, the first of the array, is the head item. Its chain runs from item 50 through
    // model row 300 to the pad file, which the end of the test expects in slot 3.
    extra.c4_21[4 - 4] = 50;
    CreatureModelData model;
    model.id = 1;
    model.c1 = 2;
    model.c2_15[0] = "model/avatar/fish_f01.bdae";
    ItemDisplayInfo head;
    head.id = 50;
    head.c1_2[0] = 300;
    head.c3_4[0] = "hat.tga";
    ItemModelData hat;
    hat.id = 300;
    hat.c1 = 1;
    hat.c2_14[0] = "model/item/pad.bdae";
    // One file per row type, each named after its type in lower case. All five must be written
    // before GenerateApperance, which is the first to need them.
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/creaturedisplayinfo.csv"), authoring::WriteCsv(std::vector<CreatureDisplayInfo>{display})));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/creaturedisplayinfoextra.csv"), authoring::WriteCsv(std::vector<CreatureDisplayInfoExtra>{extra})));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/creaturemodeldata.csv"), authoring::WriteCsv(std::vector<CreatureModelData>{model})));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/itemdisplayinfo.csv"), authoring::WriteCsv(std::vector<ItemDisplayInfo>{head})));
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("tables/itemmodeldata.csv"), authoring::WriteCsv(std::vector<ItemModelData>{hat})));
    CAvatarModel avatar;
    ASSERT_EQ(avatar.GenerateApperance(900, 0, 0, 0, 7, false, "idle", ANIM_BLEND_NONE), 1);
    EXPECT_EQ(avatar.GetBodyLayer(0), "fish_f_body_05.tga");
    EXPECT_EQ(avatar.GetBodyLayer(1), "fish_f_body_05_face_01.tga");
    EXPECT_EQ(avatar.GetBodyLayer(2), "fish_f_hair_a_02.tga");
    ASSERT_NE(avatar.GetExModel(3), nullptr);
    EXPECT_EQ(avatar.GetExModelItemId(3), 50u);
    EXPECT_STREQ(avatar.GetExModel(3)->GetParentNode()->getUID(), "Dummy_Head-node");
}

// The far and near files of a body whose slot 2 dummy is missing, the near one also lacking
// the slot 6 dummy: a level switch takes the extra models to the same place in the new scene,
// under its root where it has no such place.
TEST_F(AvatarModelTest, ALevelSwitchTakesTheExtraModelsAlong)
{
    std::vector<std::string> nodes;
    for (const char* n : CAvatarModel::m_modelExNode)
        if (std::string(n) != "Dummy_R_Back-node")
            nodes.push_back(n);
    Write("model/avatar/lod_f01_l.bdae", ModelBytes(nodes));
    // The far file is already written, so this removes the dummy from the near one only. The
    // search has to succeed, which relies on the avatar's list containing this name.
    nodes.erase(std::find(nodes.begin(), nodes.end(), "Dummy_Shield-node"));
    Write("model/avatar/lod_f01.bdae", ModelBytes(nodes));
    AddCreatureModel(4, 2, "model/avatar/lod_f01.bdae");
    CAvatarModel avatar;
    Build(avatar, AvatarPlayerFeature{}, 4, 0);
    // Building starts on level 1, the file with the "_l" suffix. The near file is level 0.
    ASSERT_EQ(avatar.GetLevel(), 1);
    for (int slot : {2, 3, 6})
        avatar.ChangeExModel(slot, 70u + unsigned(slot), "model/item/pad.bdae", "pad.tga", false, false);
    eng::scene::ISceneNode* far = avatar.GetRootNode();
    // With no back dummy in either file, slot 2 hangs on the root from the start.
    ASSERT_EQ(avatar.GetExModel(2)->GetParentNode(), far);

    ASSERT_TRUE(avatar.SwitchModelLOD(0));
    eng::scene::ISceneNode* near = avatar.GetRootNode();
    ASSERT_NE(near, far);
    // The parent is compared with the node in the new tree, since a model left under the old tree
    // would have a parent of the same name.
    EXPECT_EQ(avatar.GetExModel(3)->GetParentNode(), near->getSceneNodeFromUID("Dummy_Head-node"));
    EXPECT_EQ(avatar.GetExModel(2)->GetParentNode(), near) << "a model on the root stays in the scene";
    EXPECT_EQ(avatar.GetExModel(6)->GetParentNode(), near) << "a missing dummy puts it on the root";
    // And back.
    ASSERT_TRUE(avatar.SwitchModelLOD(1));
    // The same root pointer comes back, so the far scene was kept during the switch and not loaded
    // again.
    EXPECT_EQ(avatar.GetRootNode(), far);
    EXPECT_EQ(avatar.GetExModel(3)->GetParentNode(), far->getSceneNodeFromUID("Dummy_Head-node"));
    // Slot 6 had been put on the near root. It returns to its dummy because the place is worked
    // out anew from the slot, not from where the model last hung.
    EXPECT_EQ(avatar.GetExModel(6)->GetParentNode(), far->getSceneNodeFromUID("Dummy_Shield-node"));
    EXPECT_EQ(avatar.GetExModel(2)->GetParentNode(), far);
}

// Effects of the creature row on the body and of an item row on its model: those that load
// hang on their nodes, those that do not leave nothing behind; the avatar scales them all.
TEST_F(AvatarModelTest, EffectsThatLoadHangOnTheirNodesAndScaleWithTheAvatar)
{
    // Done before the avatar exists, because creature 5 loads its effects while it is built. The
    // matching Destroy comes after the inner scope, when the avatar and its effects are gone.
    EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("fx/glow.beff"), authoring::BeffWriter().Bytes()));
    CreatureModelData body;
    body.id = 5;
    body.c1 = 2;
    body.c2_15[0] = "model/avatar/fish_f01.bdae";
    // Node names and effect files are paired six entries apart: the node in entry 1 takes the
    // effect in entry 7, and the node in entry 2 the one in entry 8. The second pair names a file
    // that was never written.
    body.c2_15[1] = "Dummy_Head-node";
    body.c2_15[7] = "fx/glow.beff";
    body.c2_15[2] = "Dummy_Head-node";
    body.c2_15[8] = "fx/missing.beff";
    Add(body);
    // This row is not added to the table. It is passed straight to AttachEffectToExModel.
    ItemModelData sword;
    sword.id = 310;
    sword.c2_14[0] = "model/item/sword.bdae";
    sword.c2_14[1] = "fx_node";
    sword.c2_14[7] = "fx/glow.beff";
    sword.c2_14[2] = "fx_node";
    sword.c2_14[8] = "fx/missing.beff";
    {
        CAvatarModel avatar;
        Build(avatar, AvatarPlayerFeature{}, 5, 0);
        eng::scene::ISceneNode* head = avatar.GetRootNode()->getSceneNodeFromUID("Dummy_Head-node");
        ASSERT_NE(avatar.m_attachedEffects[0], nullptr);
        EXPECT_EQ(avatar.m_attachedEffects[0]->getParent(), head);
        // The failed effect leaves its own entry null, and the entries keep the order of the row.
        EXPECT_EQ(avatar.m_attachedEffects[1], nullptr);
        avatar.ChangeExModel(0, 11, "model/item/sword.bdae", "s.tga", false, false);
        // Counted before attaching. The effect that loads ends up under "fx_node" and the failed
        // one has to be removed, so the root must have as many children afterwards as before.
        const size_t sceneChildren = engSceneMgr()->getRootSceneNode()->getChildren().size();
        avatar.AttachEffectToExModel(0, &sword);
        EXPECT_EQ(engSceneMgr()->getRootSceneNode()->getChildren().size(), sceneChildren)
            << "a failed effect leaves the effect library's scene";
        Model* model = avatar.GetExModel(0);
        ASSERT_NE(model->m_attachedEffects[0], nullptr);
        EXPECT_EQ(model->m_attachedEffects[0]->getParent(), model->GetRootNode()->getSceneNodeFromUID("fx_node"));
        EXPECT_EQ(model->m_attachedEffects[1], nullptr);

        // One call reaches the avatar's own effect and the one on the worn sword. A scale of (2,
        // 2, 2) has a mean of 2, hence the expected value for both.
        avatar.SetChildEffectScale(vector3d<float>(2, 2, 2));
        // The uniform scale is the mean of the three.
        EXPECT_NEAR(avatar.m_attachedEffects[0]->GetScale().X, 2.0f, 1e-5f);
        EXPECT_NEAR(model->m_attachedEffects[0]->GetScale().X, 2.0f, 1e-5f);

        // Building the same creature again replaces its effect; the old one leaves the node.
        EffectImpl* first = avatar.m_attachedEffects[0];
        // The extra reference keeps the old effect alive through the rebuild, so that its parent
        // can still be read and its address cannot be given to the new effect. The drop below
        // balances it.
        first->grab();
        Build(avatar, AvatarPlayerFeature{}, 5, 0);
        ASSERT_NE(avatar.m_attachedEffects[0], nullptr);
        EXPECT_NE(avatar.m_attachedEffects[0], first);
        EXPECT_EQ(first->getParent(), nullptr);
        first->drop();
        int effects = 0;
        // The head node was looked up before the rebuild and is still valid because the same
        // creature keeps its body. Exactly one effect under it means that the new one came and the
        // old one went.
        for (eng::scene::ISceneNode* child : head->getChildren())
            effects += dynamic_cast<EffectImpl*>(child) != nullptr;
        EXPECT_EQ(effects, 1);
    }
    EffInstance::Destroy();
}

} // namespace
