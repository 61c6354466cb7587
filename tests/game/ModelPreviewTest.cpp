#include "Game/engine/3d/Model.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/ModelPool.h"
#include "eng/os/Timer.h"
#include "eng/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

namespace {

uint32_t s_now = 0;
uint32_t FakeNow()
{
    return s_now;
}

ModelPoolKey Key(int type, int identity, uint32_t displayId, int raceId = -1)
{
    ModelPoolKey key;
    key.type = type;
    key.identity = identity;
    key.displayId = displayId;
    key.raceId = raceId;
    return key;
}

// A model over a bare scene node that logs the animation calls.
class RecordingModel : public Model {
public:
    RecordingModel() { m_root = new eng::scene::CEmptySceneNode(); }
    ~RecordingModel() override
    {
        m_root->drop();
        m_root = nullptr;
    }
    void FixAnimation() override { ++fixes; }
    void UnFixAnimation() override { ++unfixes; }
    int fixes = 0;
    int unfixes = 0;
};

class ModelPoolTest : public ::testing::Test {
protected:
    void SetUp() override { eng::os::Timer::setRealTimeSource(&FakeNow); }
    void TearDown() override { eng::os::Timer::setRealTimeSource(nullptr); }
    ModelPool pool;
};

TEST_F(ModelPoolTest, InvalidKeysRecordNothing)
{
    s_now = 10;
    pool.GetModel(Key(0, 5, 7));
    for (const ModelPoolKey& bad : {Key(0, 5, 0), Key(-1, 5, 7), Key(0, -1, 7)}) {
        EXPECT_EQ(pool.GetModel(bad), nullptr);
        EXPECT_EQ(pool.m_pending.displayId, 7u);
        EXPECT_EQ(pool.m_pendingTime, 10u);
    }
}

TEST_F(ModelPoolTest, OnlyTheLastMissingKeyStaysPending)
{
    s_now = 100;
    EXPECT_EQ(pool.GetModel(Key(0, 1, 11)), nullptr);
    s_now = 101;
    EXPECT_EQ(pool.GetModel(Key(1, 2, 22)), nullptr);
    EXPECT_EQ(pool.m_pending.type, 1);
    EXPECT_EQ(pool.m_pending.identity, 2);
    EXPECT_EQ(pool.m_pending.displayId, 22u);
    EXPECT_EQ(pool.m_pendingTime, 101u);
}

TEST_F(ModelPoolTest, APooledKeyReturnsItsModelAndRefreshesItsLastUse)
{
    auto* model = new RecordingModel();
    ModelPoolKey stored = Key(2, 3, 0x80000000u, 4);
    pool.m_models[stored].model = model;
    // The appearance and the spin flag do not take part in lookups.
    ModelPoolKey asked = stored;
    asked.appearance[7] = 99;
    asked.spin = true;
    for (uint32_t t : {500u, 900u}) {
        s_now = t;
        EXPECT_EQ(pool.GetModel(asked), model);
        EXPECT_EQ(pool.m_models[stored].lastUse, t);
    }
    EXPECT_EQ(pool.m_pending.type, -1) << "nothing became pending";
    pool.SetModelIdentityToCreate(stored);
    EXPECT_EQ(pool.m_pending.type, -1) << "a pooled key is not created again";
}

TEST(ModelPoolKeyTest, OrdersOnFourFieldsWithTheDisplayIdUnsigned)
{
    EXPECT_TRUE(Key(0, 9, 9) < Key(1, 0, 1));
    EXPECT_TRUE(Key(1, 1, 5) < Key(1, 1, 0x80000000u));
    EXPECT_TRUE(Key(1, 1, 5, -1) < Key(1, 1, 5, 0));
    ModelPoolKey a = Key(1, 1, 5), b = Key(1, 1, 5);
    b.spin = true;
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(ModelInfoTest, StartsWithoutModelsOrPictures)
{
    ModelInfo info;
    for (const ModelRendering* r : {&info.m_rendering, &info.m_couponRendering}) {
        EXPECT_FALSE(r->m_key.IsValid());
        EXPECT_EQ(r->m_scale, 1.0f);
        EXPECT_EQ(r->m_colour.color, 0xFFFFFFFFu);
    }
    EXPECT_TRUE(info.m_iconName.empty());
    EXPECT_TRUE(info.m_couponPicName.empty());
    EXPECT_FALSE(info.m_bCoupon);
    EXPECT_EQ(info.m_couponId, 0);
}

TEST(ModelOperationTest, RotateTurnsByTheDragAndClampsThePitch)
{
    struct Case {
        float dx, dy;
        bool pitch;
        float x, y;
    } cases[] = {
        {0, 100, true, -0.7853982f, 0.2f},  // 0.1 - 3 clamped
        {0, -100, true, 0.7853982f, 0.2f},  // 0.1 + 3 clamped
        {0, 10, true, 0.1f - 0.3f, 0.2f},   // within the range
        {0, 100, false, 0.1f, 0.2f},        // no pitch: X stays
        {100, 0, false, 0.1f, 0.2f - 3.0f}, // to the right: towards negative Y
    };
    const eng::core::vector3d<float> base(0.1f, 0.2f, 0.3f);
    for (const Case& c : cases) {
        RoradeVO::Cursor anchor, current;
        anchor.x = 50;
        anchor.y = 60;
        current.x = anchor.x + c.dx;
        current.y = anchor.y + c.dy;
        eng::core::vector3d<float> rotation(7, 7, 7);
        ModelOperation::Rotate(anchor, current, base, rotation, c.pitch);
        EXPECT_NEAR(rotation.X, c.x, 1e-5f) << c.dx << "," << c.dy;
        EXPECT_NEAR(rotation.Y, c.y, 1e-5f) << c.dx << "," << c.dy;
        EXPECT_EQ(rotation.Z, 7) << "Z is not written";
    }
}

TEST(ModelOperationTest, DisplayPlacesTheModelAndFixesTheAnimationOnlyWhenNear)
{
    ModelOperation::Display(nullptr, eng::core::quaternion(), 2, eng::core::rect<int>(0, 0, 10, 10), true, true,
                            nullptr);
    struct Case {
        bool fix, near;
        int fixes, unfixes;
    } cases[] = {{true, false, 0, 0}, {false, false, 0, 0}, {true, true, 1, 0}, {false, true, 0, 1}};
    for (const Case& c : cases) {
        RecordingModel model;
        eng::core::vector3d<float> pos(1, 2, 3);
        ModelOperation::Display(&model, eng::core::quaternion(), 2.5f, eng::core::rect<int>(0, 0, 10, 10), c.fix,
                                c.near, &pos);
        EXPECT_EQ(model.fixes, c.fixes) << c.fix << c.near;
        EXPECT_EQ(model.unfixes, c.unfixes) << c.fix << c.near;
        EXPECT_EQ(model.GetScale(), eng::core::vector3d<float>(2.5f, 2.5f, 2.5f));
        EXPECT_EQ(model.GetPosition(), pos);
    }
    RecordingModel model;
    ModelOperation::Display(&model, eng::core::quaternion(), 1, eng::core::rect<int>(0, 0, 10, 10), false, false,
                            nullptr);
    EXPECT_EQ(model.GetPosition(), eng::core::vector3d<float>(0, 0, 0));
}

} // namespace
