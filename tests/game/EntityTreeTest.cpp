/*
 * Exercises the entity tree and the pool that entities leave it for. An entity made without a
 * parent hangs itself under the scene's root, and destroying a parent takes its subtree along, so
 * the cases that need a free entity call SetParent(nullptr) first. The pool then finds entities by
 * key and file and drops them by age. Models come from the files that WriteFish writes, so it has
 * to run before a test loads one.
 */
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/Entity3D.h"
#include "Game/game/entities/EntityEffect.h"
#include "Game/game/entities/EntityGroup.h"
#include "Game/game/entities/EntityHouse.h"
#include "Game/game/entities/EntityPool.h"
#include "support/ModelTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::core::vector3d;

// Records its destruction by name.
class CountedEntity : public Entity {
public:
    CountedEntity(Entity* parent, const char* name, std::vector<std::string>& log) : Entity(parent), m_log(log)
    {
        SetName(name);
    }
    // This body runs before the base destructor, so a name is logged ahead of anything the base
    // does to the children. The log is held by reference and must outlive the entity.
    ~CountedEntity() override { m_log.push_back(m_name); }
    std::vector<std::string>& m_log;
};

class EntityTreeTest : public testkit::ModelTestFixture {
protected:
    Entity* Root() const { return sceneMgr->m_rootEntity; }
    // A model entity of the pool holding that file, with that key.
    Entity3D* Pooled(const char* file, uint32_t key)
    {
        // A null parent puts the new entity under the root, so it is detached at once; otherwise
        // the tree would still hold what the pool is given.
        auto* e = new Entity3D(nullptr, -1);
        e->SetParent(nullptr);
        EXPECT_TRUE(e->LoadModel(file, nullptr, false, false)) << file;
        e->m_poolKey = key;
        return e;
    }
};

TEST_F(EntityTreeTest, AnEntityWithoutParentJoinsTheRootOnceThereIsOne)
{
    sceneMgr->DestroyRootEntity();
    // With no root it stays unattached, and no parent will delete it, so the test does.
    auto* orphan = new Entity(nullptr);
    EXPECT_EQ(orphan->m_parent, nullptr);
    delete orphan;

    sceneMgr->CreateRootEntity();
    EXPECT_EQ(Root()->m_parent, nullptr) << "the root adopts nothing, not even itself";
    auto* first = new Entity(nullptr);
    auto* second = new Entity(nullptr);
    ASSERT_GE(Root()->m_children.size(), 2u);
    EXPECT_EQ(Root()->m_children.back(), second);
    EXPECT_EQ(first->m_parent, Root());
}

TEST_F(EntityTreeTest, DestroyingAGroupTakesItsWholeSubtreeInOrder)
{
    std::vector<std::string> log;
    auto* group = new EntityGroup(Root(), 0, 0);
    auto* a = new CountedEntity(group, "a", log);
    new CountedEntity(a, "a1", log);
    new CountedEntity(group, "b", log);
    // Counted while the group is still attached, so exactly one fewer must remain.
    const size_t rootChildren = Root()->m_children.size();
    group->Destroy();
    // Each entity's own part goes before its children.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a1", "b"}));
    EXPECT_EQ(Root()->m_children.size(), rootChildren - 1);
}

TEST_F(EntityTreeTest, SetParentLeavesTheOldParentsList)
{
    auto* from = new Entity(Root());
    auto* to = new Entity(Root());
    auto* child = new Entity(from);
    child->SetParent(to);
    EXPECT_TRUE(from->m_children.empty());
    ASSERT_EQ(to->m_children.size(), 1u);
    EXPECT_EQ(child->m_parent, to);
    child->SetParent(to);
    EXPECT_EQ(to->m_children.size(), 1u) << "the same parent again changes nothing";
    // Deleting the old parent must not reach the moved child.
    delete from;
    EXPECT_EQ(to->m_children.front(), child);
}

TEST_F(EntityTreeTest, MoveOutTakesOnlyTheModelKinds)
{
    auto* group = new EntityGroup(Root(), 0, 0);
    auto* model = new Entity3D(group, 1);
    auto* effect = new EntityEffect(group, 2);
    auto* inside = new EntityHouseInside(group, 3);
    auto* house = new EntityHouse(group, 4);
    EntityPool pool;
    // Takes the Entity3D and the EntityHouseInside; the effect and the house stay in their old
    // order. The moved ones lose their parent, so destroying the group afterwards does not reach
    // them.
    EXPECT_EQ(group->MoveOutChildren(pool), 2);
    EXPECT_EQ(group->m_children, (std::vector<Entity*>{effect, house}));
    ASSERT_EQ(pool.Size(), 2u);
    EXPECT_EQ(model->m_parent, nullptr);
    EXPECT_EQ(inside->m_parent, nullptr);
    group->Destroy();
}

TEST_F(EntityTreeTest, ThePoolHandsOutTheEntityOfTheRightFileAmongEqualKeys)
{
    WriteFish();
    EntityPool pool;
    Entity3D* near = Pooled("model/fish/shark_h.bdae", 7);
    Entity3D* far = Pooled("model/fish/shark_l.bdae", 7);
    Entity3D* other = Pooled("model/fish/shark_l.bdae", 3);
    pool.AddEntity(near);
    pool.AddEntity(far);
    pool.AddEntity(other);
    ASSERT_EQ(pool.Items().front().entity, other) << "sorted by key";

    // Key 7 matches both near and far, so the file decides. Asking again finds only near under
    // that key, which holds another file, and gives null. Two entities remain, and the one handed
    // out is now the caller's to delete.
    EXPECT_EQ(pool.GetOutEntity("model/fish/shark_l.bdae", 7), far);
    EXPECT_EQ(pool.GetOutEntity("model/fish/shark_l.bdae", 7), nullptr);
    EXPECT_EQ(pool.GetOutEntity("model/fish/shark_h.bdae", 3), nullptr) << "a key of another file";
    EXPECT_EQ(pool.Size(), 2u);
    delete far;
}

TEST_F(EntityTreeTest, AgeingKeepsWhatWasPooledAtTheLastTileChange)
{
    EntityPool pool;
    std::vector<std::string> log;
    auto* old = new Entity3D(nullptr, -1);
    old->SetParent(nullptr);
    pool.AddEntity(old);
    // Ages old to 1 while fresh, added later, stays at 0; CleanAll(1) therefore removes old alone,
    // and CleanAll(0) takes the rest.
    pool.IncreaseAllLife();
    auto* fresh = new Entity3D(nullptr, -1);
    fresh->SetParent(nullptr);
    pool.AddEntity(fresh);

    EXPECT_EQ(pool.CleanAll(1), 1);
    ASSERT_EQ(pool.Size(), 1u);
    EXPECT_EQ(pool.Items().front().entity, fresh);
    EXPECT_EQ(pool.CleanAll(0), 1);
    EXPECT_EQ(pool.Size(), 0u);
}

TEST_F(EntityTreeTest, AModelEntityFollowsItsModel)
{
    WriteFish();
    auto* e = new Entity3D(Root(), 1);
    EXPECT_FALSE(e->IsVisible());
    // No model is loaded yet, so this is the entity's default box.
    EXPECT_EQ(e->GetBoundingBox().MaxEdge, vector3d<float>(1, 1, 1));
    ASSERT_TRUE(e->LoadModel("model/fish/shark_h.bdae", nullptr, false, false));
    EXPECT_FALSE(e->LoadModel("model/fish/missing.bdae", nullptr, false, false));
    EXPECT_TRUE(e->GetModel()->IsSameFileName("model/fish/shark.bdae")) << "a failed load keeps the model";
    e->RegisterModel(EngRoot());
    EXPECT_TRUE(e->IsRegistered());
    e->SetPosition({3, 0, 0});
    EXPECT_EQ(e->GetPosition(), vector3d<float>(3, 0, 0));
    vector3d<float> hit;
    EXPECT_FALSE(e->GetIntersectionWithLine({3, 50, 0}, {1, 0, 0}, hit)) << "a line passing far above";
    e->UnRegisterModel();
    EXPECT_FALSE(e->IsRegistered());
    delete e;
}

} // namespace
