// Model previews: the pool's keys, queue, creation turns and eviction; a preview's keys from the
// tables, its pose and camera for a draw, its pictures and coupons; models made from rows with
// their effects; and the drag that turns them.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/PreviewModels.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/ModelOperation.h"
#include "Game/game/ModelPool.h"
#include "authoring/BeffWriter.h"
#include "authoring/FileBytes.h"
#include "authoring/ModelFiles.h"
#include "eng/io/IFileSystem.h"
#include "eng/os/Timer.h"
#include "eng/scene/CEmptySceneNode.h"
#include "support/GameDisplayFixture.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TableRows.h"
#include "support/TempDir.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace model_preview_test {

// The clock behind FakeNow. It is a plain global that keeps its value from one test to the next,
// so a test that checks request or use times sets it before it calls the pool.
uint32_t s_now = 0;
uint32_t FakeNow()
{
    return s_now;
}

// Fills the four fields that take part in key ordering and leaves the appearance and the spin flag
// at their defaults. The race defaults to -1, which sorts before race 0.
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
    // The node starts with one reference, held through m_root. The destructor gives that reference
    // back, so the model can live on the stack or the heap without a scene.
    RecordingModel() { m_root = new eng::scene::CEmptySceneNode(); }
    ~RecordingModel() override
    {
        // The root is dropped and cleared here because the base destructor runs next and must not
        // find a pointer to a node that has already been released.
        m_root->drop();
        m_root = nullptr;
    }
    // The two overrides count calls in place of acting on an animation, since the bare node has
    // none. The Display test reads the counters to tell which of the two was chosen.
    void FixAnimation() override { ++fixes; }
    void UnFixAnimation() override { ++unfixes; }
    int fixes = 0;
    int unfixes = 0;
};

// Each test gets a fresh pool whose sense of time is s_now. The time source is a global setting of
// the timer, so TearDown puts null back; otherwise FakeNow would stay installed for later tests in
// the same program.
class ModelPoolTest : public ::testing::Test {
protected:
    void SetUp() override { eng::os::Timer::setRealTimeSource(&FakeNow); }
    void TearDown() override { eng::os::Timer::setRealTimeSource(nullptr); }
    ModelPool pool;
};

// A good request is recorded first, so that there is something a bad key could overwrite. The
// three bad keys each break one field: display id 0, type -1 and identity -1. After each of them
// the pending display id is still 7 and its time still 10.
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

// The pool holds a single pending request, not a list. The second missing key replaces the first
// together with its time, so 101 goes with display id 22 and the first key must be asked for again
// to be made.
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
    // The entry is put straight into the map, so the lookup can be tested without creating
    // anything. The display id has its top bit set, which also takes the unsigned comparison
    // through a real lookup.
    auto* model = new RecordingModel();
    ModelPoolKey stored = Key(2, 3, 0x80000000u, 4);
    pool.m_models[stored].model = model;
    // The appearance and the spin flag do not take part in lookups.
    ModelPoolKey asked = stored;
    asked.appearance.capeItem = 99;
    asked.spin = true;
    // Two different times are used so that the last use is seen to move on at the second lookup
    // too. Eviction compares this value, so a model that is still being drawn must keep it fresh.
    for (uint32_t t : {500u, 900u}) {
        s_now = t;
        EXPECT_EQ(pool.GetModel(asked), model);
        EXPECT_EQ(pool.m_models[stored].lastUse, t);
    }
    EXPECT_EQ(pool.m_pending.type, -1) << "nothing became pending";
    pool.SetModelIdentityToCreate(stored);
    EXPECT_EQ(pool.m_pending.type, -1) << "a pooled key is not created again";
}

// The type outweighs the identity: (0, 9, 9) sorts before (1, 0, 1). Display id 0x80000000 must
// sort after 5, though it would be negative as a signed number, while the race is signed and -1
// comes before 0. Two keys that differ in spin alone are neither less nor greater, so the map
// treats them as one entry.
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

// The coupon's goods id starts at 0 here, but initFishOrAvatarModel sets it to -1 when the goods
// are no coupon, so the two values tell an untouched preview from a filled one.
TEST(ModelInfoTest, StartsWithoutModelsOrPictures)
{
    ModelInfo info;
    for (const ModelRendering* r : {&info.m_render, &info.m_couponRender}) {
        EXPECT_FALSE(r->m_key.IsValid());
        EXPECT_EQ(r->m_scale, 1.0f);
        EXPECT_EQ(r->m_colour.color, 0xFFFFFFFFu);
    }
    EXPECT_TRUE(info.m_picture.empty());
    EXPECT_TRUE(info.m_couponPicture.empty());
    EXPECT_FALSE(info.m_isCoupon);
    EXPECT_EQ(info.m_couponGoodsId, 0);
}

// The drag counts 0.03 radians per unit, taken from the base rotation and not from the rotation
// passed in, which starts at 7 to show this. A drag of 10 down gives 0.1 - 0.3 = -0.2 for X. A
// drag of 100 would give -2.9 and stops at a quarter of pi. Y has no such limit: 100 to the right
// gives 0.2 - 3 = -2.8.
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
        // The anchor is away from zero, so the expected angles come out right only if the
        // difference between the two cursors is used and not the current position itself.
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

// The near flag decides whether the animation is touched, and the fix flag then picks the call:
// near and fix gives one FixAnimation, near without fix one UnFixAnimation, and not near gives
// neither. Scale and position are applied in the four cases alike. The first call passes no model
// and must simply return.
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
    // With no position given, a fresh model is left at the origin. The pointer is optional, unlike
    // the scale, which is spread over the three axes on each call with a model.
    RecordingModel model;
    ModelOperation::Display(&model, eng::core::quaternion(), 1, eng::core::rect<int>(0, 0, 10, 10), false, false,
                            nullptr);
    EXPECT_EQ(model.GetPosition(), eng::core::vector3d<float>(0, 0, 0));
}


// ---- the pool's turns and eviction (models of kind 3 are pooled without loading) ----

TEST_F(ModelPoolTest, OneCreationEveryFifthUpdate)
{
    // Creation is spread over updates: four calls leave the pool empty and the fifth makes the
    // pending model. Making it clears the pending key, so the next five calls add nothing. The new
    // entry has last use 0 and not 50, because making a model does not count as drawing it.
    s_now = 50;
    pool.GetModel(Key(3, 1, 1));
    for (int frame = 1; frame <= 4; ++frame) {
        pool.Update(33);
        EXPECT_TRUE(pool.m_models.empty()) << "frame " << frame;
    }
    pool.Update(33);
    ASSERT_EQ(pool.m_models.size(), 1u);
    EXPECT_EQ(pool.m_models.begin()->second.lastUse, 0u) << "a new entry waits for its first draw";
    EXPECT_EQ(pool.m_pending.type, -1);
    for (int frame = 1; frame <= 5; ++frame)
        pool.Update(33);
    EXPECT_EQ(pool.m_models.size(), 1u) << "nothing pending, nothing made";
}

// The pool is filled to its limit with last uses 100 and 101 in turn. A request at 200 is newer
// than 100, so key 0 goes and key 1000 takes its place. Requests at 99 or 100 are not newer than
// the oldest use and are given up. In the three cases the pool keeps its size and nothing is left
// pending.
TEST_F(ModelPoolTest, AFullPoolEvictsItsOldestOnlyForANewerRequest)
{
    struct Case {
        const char* what;
        uint32_t requestedAt;
        bool made;
    };
    const Case cases[] = {{"a request newer than every use evicts the oldest", 200, true},
                          {"a request older than the oldest use is dropped", 99, false},
                          {"a request as old as the oldest use is dropped", 100, false}};
    ModelPool& full = pool;
    for (const Case& c : cases) {
        full.m_models.clear(); // kind 3 holds no models
        // Half of the entries share the oldest use, which makes a tie. Key 0 must lose it as the
        // first in key order, and the later check on key 2 shows that one entry goes and not the
        // whole group.
        for (uint32_t i = 0; i < ModelPool::kMaxModels; ++i)
            full.m_models[Key(3, int(i), 1)].lastUse = 100 + i % 2; // keys 0, 2, 4... share the oldest use
        s_now = c.requestedAt;
        full.SetModelIdentityToCreate(Key(3, 1000, 1));
        // CreateModel is called directly, which skips the wait for the fifth Update and leaves the
        // eviction rule as the one thing under test.
        full.CreateModel();
        EXPECT_EQ(full.m_models.size(), ModelPool::kMaxModels) << c.what;
        EXPECT_EQ(full.m_models.count(Key(3, 1000, 1)), c.made ? 1u : 0u) << c.what;
        EXPECT_EQ(full.m_models.count(Key(3, 0, 1)), c.made ? 0u : 1u) << c.what << ": the first oldest in key order";
        EXPECT_EQ(full.m_models.count(Key(3, 2, 1)), 1u) << c.what;
        EXPECT_EQ(full.m_pending.type, -1) << c.what;
        // The pending time tells the two outcomes apart: it keeps 200 after the model was made,
        // and is set back to 0 when the request was dropped.
        EXPECT_EQ(full.m_pendingTime, c.made ? 200u : 0u) << c.what;
    }
}

// A failed creation still leaves an entry, with a null model. GetModel finds the key and returns
// null without making it pending, so a preview that is drawn each frame does not start the same
// failing load again and again. The price is a place in the pool until eviction.
TEST_F(ModelPoolTest, AModelWithoutRowsIsPooledAsNothingAndNotAskedForAgain)
{
    testkit::TableRows rows;
    // Neither table is given a row, so the lookup for item 77 with display id 5 fails and no file
    // is opened.
    rows.Table<ItemDisplayInfo>();
    rows.Table<ItemModelData>();
    pool.GetModel(Key(1, 77, 5));
    pool.CreateModel();
    ASSERT_EQ(pool.m_models.size(), 1u);
    EXPECT_EQ(pool.GetModel(Key(1, 77, 5)), nullptr);
    EXPECT_EQ(pool.m_pending.type, -1) << "the failed entry stays until evicted";
}

// ---- keys and previews from the tables ----

constexpr uint32_t kRace = 3, kRaceDisplay = 30, kFishModel = 300;
// The hat and the spinner share model row 600, so the tests tell them apart by their item type and
// icon. The coupon gets an item prototype but no display row, which is why it yields no model.
constexpr uint32_t kHat = 501, kSpinner = 502, kCoupon = 503, kHatModel = 600;

// Takes pairs of kind and id. In a store, kind 0 is an item and kind 1 a race's fish, the reverse
// of the kind that InitCharacterAndAvatarModel takes. The pairs are written by index, so the list
// must not be longer than the arrays in Store.
Store Goods(std::vector<std::pair<int, int>> goods)
{
    Store store;
    store.goodsCount = uint32_t(goods.size());
    for (size_t i = 0; i < goods.size(); ++i) {
        store.goodsKind[i] = goods[i].first;
        store.goodsId[i] = goods[i].second;
    }
    return store;
}

// The inventory type sits in c4_13[7]; it selects the slot of a suit item, and type 9 makes a
// preview spin. The default kinds describe an ordinary item, while the coupon row passes its own.
ItemPrototype Item(uint32_t id, uint32_t type, uint32_t subKind = 1, uint32_t kind = 1)
{
    ItemPrototype proto;
    proto.id = id;
    proto.subKind = subKind;
    proto.kind = kind;
    proto.c4_13[7] = type;
    return proto;
}

// A race whose fish is model row 300, a hat with model 600 and its icon, an item that turns by
// itself, a coupon for goods 42.
void AddPreviewRows(testkit::TableRows& rows)
{
    // The fish is reached in three steps: race 3 names display 30, and that names model 300 in
    // c1_2[0]. The model rows 300 and 600 themselves are not added here; ModelCreationTest adds
    // them where files are loaded. The key tests need no more than the ids.
    CharacterRace race;
    race.id = kRace;
    race.displayId = kRaceDisplay;
    rows.Add(race);
    CreatureDisplayInfo display;
    display.id = kRaceDisplay;
    display.c1_2[0] = kFishModel;
    rows.Add(display);
    for (uint32_t id : {kHat, kSpinner}) {
        ItemDisplayInfo item;
        item.id = id;
        item.c1_2[0] = kHatModel;
        item.icon = id == kHat ? "hat.png" : "spinner.png";
        rows.Add(item);
    }
    rows.Add(Item(kHat, 1));
    rows.Add(Item(kSpinner, 9));
    // A coupon is told by its kinds, 0 and 3, and carries the goods id 42 in c4_13[5], which
    // ModelInfo later reports as m_couponGoodsId.
    ItemPrototype coupon = Item(kCoupon, 0, 0, 3);
    coupon.c4_13[4] = 7;
    coupon.c4_13[5] = 42;
    rows.Add(coupon);
}

// One item gives type 1, two items give 2, a race gives 0, and an empty store, an unknown kind or
// a null store gives 3. Type 3 thus means that there is nothing to show.
TEST(ModelPoolKeyTest, StoresNameTheirModelType)
{
    struct Case {
        std::vector<std::pair<int, int>> goods;
        int type;
    } cases[] = {{{{1, 3}}, 0}, {{{0, 501}}, 1}, {{{0, 501}, {0, 502}}, 2}, {{}, 3}, {{{2, 501}}, 3}};
    for (const Case& c : cases) {
        const Store store = Goods(c.goods);
        EXPECT_EQ(ModelPoolKey::GetModelType(&store), c.type) << c.goods.size();
    }
    EXPECT_EQ(ModelPoolKey::GetModelType(nullptr), 3);
    // The goods count decides only for items: a fish entry previews even when it says none.
    Store fish = Goods({{1, 3}});
    fish.goodsCount = 0;
    EXPECT_EQ(ModelPoolKey::GetModelType(&fish), 0);
}

// The item's id goes into the word that belongs to its type: the third case has type 8 and id 702,
// so word 10 must read 702. Words 0 to 3 are 1 and words 12 to 17 are 0 whatever the items are.
// The two extra goods, one without a row and one without an update slot, must not disturb these
// words.
TEST(ModelPoolKeyTest, ASuitDressesEachItemInTheWordOfItsSlot)
{
    testkit::TableRows rows;
    // Inventory type -> equipment slot -> update slot -> appearance word.
    struct Case {
        uint32_t type;
        int word;
    } cases[] = {{1, 4}, {2, 22}, {8, 10}, {14, 11}, {28, 23}, {32, 29}, {33, 20}};
    std::vector<std::pair<int, int>> goods;
    for (size_t i = 0; i < std::size(cases); ++i) {
        rows.Add(Item(uint32_t(700 + i), cases[i].type));
        goods.push_back({0, int(700 + i)});
    }
    goods.push_back({0, 799}); // no row: skipped
    rows.Add(Item(798, 10));   // a slot without an update slot
    goods.push_back({0, 798});
    const Store store = Goods(goods);
    const AvatarPlayerFeature f = ModelPoolKey::GetSuitModelAPF(&store);
    // The feature is copied into plain words so that it can be checked by position. The copy takes
    // 30 words of 4 bytes, so AvatarPlayerFeature must be at least 120 bytes long, and moving its
    // fields changes the expected indices.
    uint32_t words[30];
    std::memcpy(words, &f, sizeof words);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(words[cases[i].word], 700 + i) << "type " << cases[i].type;
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(words[w], 1u);
    for (int w = 12; w <= 17; ++w)
        EXPECT_EQ(words[w], 0u);
}

// Kind 0 is a race and kind 1 an item here. When a row is missing or the kind is another number,
// the call returns false and the key keeps type -1 and display id 0, so it stays invalid and the
// pool would ignore it.
TEST(ModelRenderingTest, PreviewsTakeTheirModelRowFromTheTables)
{
    testkit::TableRows rows;
    AddPreviewRows(rows);
    struct Case {
        const char* what;
        int kind, id;
        bool ok;
        int type;
        uint32_t displayId;
        bool spin;
    } cases[] = {{"a race's fish", 0, kRace, true, 0, kFishModel, false},
                 {"an item", 1, kHat, true, 1, kHatModel, false},
                 {"an item of type 9 turns", 1, kSpinner, true, 1, kHatModel, true},
                 {"a race without rows", 0, 99, false, -1, 0, false},
                 {"an item without a display row", 1, kCoupon, false, -1, 0, false},
                 {"a kind above 1", 2, kHat, false, -1, 0, false},
                 {"a negative kind names no race", -1, kRace, false, -1, 0, false}};
    for (const Case& c : cases) {
        ModelRendering r;
        EXPECT_EQ(r.InitCharacterAndAvatarModel(c.kind, c.id), c.ok) << c.what;
        EXPECT_EQ(r.m_key.type, c.type) << c.what;
        EXPECT_EQ(r.m_key.displayId, c.displayId) << c.what;
        EXPECT_EQ(r.m_key.spin, c.spin) << c.what;
    }
    // A suit is the race's body with items on it, so its key mixes both: the display id is the
    // fish model 300, the identity is the first item's id, 501, and the race is kept as well.
    // Without a race there is no body, and the call fails.
    ModelRendering suit;
    const Store two = Goods({{0, kHat}, {0, kSpinner}});
    EXPECT_FALSE(suit.InitModelByStore(&two, 0)) << "no race, no suit";
    ASSERT_TRUE(suit.InitModelByStore(&two, kRace));
    EXPECT_EQ(suit.m_key.type, 2);
    EXPECT_EQ(suit.m_key.identity, int(kHat));
    EXPECT_EQ(suit.m_key.displayId, kFishModel);
    EXPECT_EQ(suit.m_key.raceId, int(kRace));
}

// Each draw adds 0.03 to the yaw of a spinning preview, so two draws give 0.06. The turn is
// counted in draws and not in time, and the hat, whose key does not spin, stays at 0.
TEST(ModelRenderingTest, ASpinningPreviewTurnsAtEveryDraw)
{
    testkit::TableRows rows;
    AddPreviewRows(rows);
    for (int id : {int(kSpinner), int(kHat)}) {
        ModelRendering r;
        ASSERT_TRUE(r.InitCharacterAndAvatarModel(1, id));
        eng::core::rect<int> rect(0, 0, 10, 10);
        r.Render(rect, nullptr);
        r.Render(rect, nullptr);
        EXPECT_NEAR(r.m_rotation.Y, id == int(kSpinner) ? 0.06f : 0.0f, 1e-6f) << id;
    }
}

TEST(ModelRenderingTest, APoseTurnsTheCentreOntoTheOriginAndZoomsTheEye)
{
    // A quarter turn about one axis has the sine and cosine of 45 degrees in its quaternion, both
    // the root of one half. The last case turns about two axes, and the minus sign of its Z fixes
    // the order in which they are combined; the other order would give +0.5.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        eng::core::vector3d<float> rotation;
        float qx, qy, qz, qw;
    } quaternions[] = {{"none", {0, 0, 0}, 0, 0, 0, 1},
                       {"x 90", {1.5707964f, 0, 0}, h, 0, 0, h},
                       {"y 90", {0, 1.5707964f, 0}, 0, h, 0, h},
                       {"z 90", {0, 0, 1.5707964f}, 0, 0, h, h},
                       {"fish yaw", {0, -1.3089969f, 0}, 0, -0.6087614f, 0, 0.7933533f},
                       {"x and y 90", {1.5707964f, 1.5707964f, 0}, 0.5f, 0.5f, -0.5f, 0.5f}};
    for (const Case& c : quaternions) {
        const eng::core::quaternion q = ModelRendering::EulerQuaternion(c.rotation);
        EXPECT_NEAR(q.X, c.qx, 1e-5f) << c.what;
        EXPECT_NEAR(q.Y, c.qy, 1e-5f) << c.what;
        EXPECT_NEAR(q.Z, c.qz, 1e-5f) << c.what;
        EXPECT_NEAR(q.W, c.qw, 1e-5f) << c.what;
    }
    ReferredModel entry;
    entry.center = {1, 0, 0};
    entry.radius = 0.1f;
    const eng::core::vector3d<float> eye(0, 2.4f, 4.0f);
    // A quarter turn about Y takes the centre (1, 0, 0) to (0, 0, -1), so the model moves by (0,
    // 0, 1) to bring it back to the origin. For the zoom, 1 / 0.1 would be 10 but is held at 5, so
    // the eye moves to a fifth of its distance: 2.4 / 5 = 0.48 and 4 / 5 = 0.8.
    const PreviewPlacement item = ModelRendering::Place(entry, 1.0f, 1, true, 1.0f, eye, {0, 1.5707964f, 0});
    EXPECT_NEAR(item.position.X, 0, 1e-5f);
    EXPECT_NEAR(item.position.Z, 1, 1e-5f) << "the centre (1, 0, 0) turned a quarter about y lands on the origin";
    EXPECT_NEAR(item.eye.Y, 0.48f, 1e-5f) << "an item of radius 0.1 zooms by 5, not 10";
    EXPECT_NEAR(item.eye.Z, 0.8f, 1e-5f);
    // The fish ignores the radius in the entry: its eye is multiplied by 2.0 / 1.0, so (0, 2.4, 4)
    // becomes (0, 4.8, 8).
    const PreviewPlacement fish = ModelRendering::Place(entry, 2.0f, 0, false, 1.0f, eye, {0, 0, 0});
    EXPECT_EQ(fish.position, eng::core::vector3d<float>(0, 0, 0)) << "not centred";
    EXPECT_NEAR(fish.eye.Y, 4.8f, 1e-5f) << "a fish zooms by the scale over its own scale";
    EXPECT_NEAR(fish.eye.Z, 8.0f, 1e-5f);
    // A factor of 0 would pull the eye onto the origin, the very point where the model stands, so
    // the eye is handed back unchanged.
    EXPECT_EQ(ModelRendering::Place(entry, 0.0f, 0, false, 1.0f, eye, {0, 0, 0}).eye, eye) << "no zoom by nothing";
}

TEST(ModelInfoTest, APreviewFacesItsKindAndKeepsItsPicture)
{
    testkit::TableRows rows;
    AddPreviewRows(rows);
    ModelInfo fish;
    fish.initFishOrAvatarModel(kRace, 0, true, false, 1.5f, 2.5f);
    EXPECT_EQ(fish.m_render.m_rotation, eng::core::vector3d<float>(0, -1.3089969f, 0));
    EXPECT_EQ(fish.m_render.m_baseRotation, fish.m_render.m_rotation);
    EXPECT_EQ(fish.m_render.m_eye, eng::core::vector3d<float>(0, 2.4f, 4.0f));
    EXPECT_TRUE(fish.m_render.m_centre);
    EXPECT_EQ(fish.m_render.m_scale, 1.5f);
    EXPECT_EQ(fish.m_couponGoodsId, -1);

    ModelInfo hat;
    hat.initFishOrAvatarModel(kHat, 1, true, false, 1.5f, 2.5f);
    EXPECT_EQ(hat.m_render.m_rotation, eng::core::vector3d<float>(0, 0, 0));
    EXPECT_FALSE(hat.m_render.m_centre);
    EXPECT_EQ(hat.m_render.m_scale, 2.5f);
    EXPECT_EQ(hat.m_picture, "hat.png");
    EXPECT_FALSE(hat.m_isCoupon);

    ModelInfo coupon;
    // An old picture is set first to show that filling the preview clears it. Otherwise a preview
    // object used again for a coupon would go on showing the former item.
    coupon.m_picture = "old.png";
    coupon.initFishOrAvatarModel(kCoupon, 1, true, true, 1, 1);
    EXPECT_FALSE(coupon.m_render.m_key.IsValid());
    EXPECT_TRUE(coupon.m_isCoupon);
    EXPECT_EQ(coupon.m_couponGoodsId, 42);
    EXPECT_TRUE(coupon.m_picture.empty()) << "a coupon's picture comes from the shop's coupon icons";
}

// A picture fills a square as high as its rectangle, centred; a smaller scale shrinks that
// square about its centre.
TEST(ModelInfoPicture, ThePictureSquareIsCentredAndScaled)
{
    using R = eng::core::rect<int>;
    // In a 200 by 100 rectangle the square has side 100 and begins at (200 - 100) / 2 = 50. At
    // scale 0.75 the side is 75 about the centre (100, 50), which gives 62.5 to 137.5 and 12.5 to
    // 87.5. These halves round up, to 63, 138, 13 and 88.
    const struct {
        R dest;
        float scale;
        R expected;
    } cases[] = {
        {R(0, 0, 200, 100), 1.0f, R(50, 0, 150, 100)},
        {R(0, 0, 200, 100), 0.75f, R(63, 13, 138, 88)},
        {R(10, 20, 90, 100), 0.75f, R(20, 30, 80, 90)},
        {R(0, 0, 100, 100), 0.5f, R(25, 25, 75, 75)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelInfo::PictureDest(c.dest, c.scale), c.expected) << c.scale;
}

// ---- models made from rows ----

const eng::u16 kTriangle[] = {0, 1, 2};
// Three corners of three coordinates. The arrays are at namespace scope so that they outlive the
// builder, whose mesh source is handed a pointer to them.
const float kCorners[] = {-1, -1, 0, 1, -1, 0, 0, 3, 0};

// One triangle under "body" (2 wide, 4 high), with the extra nodes.
std::string TriangleModel(const std::vector<std::string>& nodes)
{
    using namespace eng::collada;
    // The instance finds the mesh by "#tri", so the text after the hash must match the geometry's
    // id. The extra nodes get no mesh; they are there to be found by name as places to attach
    // effects.
    authoring::SceneDatabaseBuilder b;
    SGeometry& g = b.image().Geometries.emplace_back();
    g.Id = "tri";
    g.Mesh = std::make_shared<SMesh>();
    g.Mesh->Sources = {SSource{eng::video::EVAVT_FLOAT, 3, 9, kCorners, nullptr}};
    g.Mesh->Parts.push_back(authoring::indexedPart(kTriangle, 2));
    b.addInstance(b.addNode("body"), EIK_GEOMETRY, "#tri");
    for (const std::string& n : nodes)
        b.addNode(n);
    return b.bytes();
}

class ModelCreationTest : public testkit::GameDisplayFixture {
protected:
    // The base fixture comes first because it supplies the device and the display. The working
    // directory then moves to the temporary folder, so that the relative paths in the rows, such
    // as "model/item/hat.bdae", lead to the files written here.
    void SetUp() override
    {
        GameDisplayFixture::SetUp();
        oldCwd = std::filesystem::current_path().string();
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(dir.path().c_str()));
        game = new Game(nullptr, display);
        game->SetSceneMgr(new SceneMgr(display));
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        ASSERT_TRUE(authoring::WriteModelFile(dir.path(), "model/item/hat.bdae", TriangleModel({"fx_node"})));
        ASSERT_TRUE(authoring::WriteFileBytes(dir.file("fx/glow.beff"), authoring::BeffWriter().Bytes()));
        AddPreviewRows(rows);
        // In c2_14, entry 0 is the model file, entries from 1 on are node names, and the effect
        // file for a node lies six places further. The pairs are 1 with 7, which works, 2 with 8,
        // whose node does not exist, and 3 with 9, whose file does not exist.
        ItemModelData hat;
        hat.id = kHatModel;
        hat.c2_14[0] = "model/item/hat.bdae";
        hat.c2_14[1] = "fx_node";
        hat.c2_14[7] = "fx/glow.beff";
        hat.c2_14[2] = "no_such_node";
        hat.c2_14[8] = "fx/glow.beff";
        hat.c2_14[3] = "fx_node";
        hat.c2_14[9] = "fx/missing.beff";
        rows.Add(hat);
        // The race's fish: a plain model with an effect on its node.
        CreatureModelData fish;
        fish.id = kFishModel;
        fish.c1 = 1;
        fish.c2_15[0] = "model/item/hat.bdae";
        fish.c2_15[1] = "fx_node";
        fish.c2_15[7] = "fx/glow.beff";
        rows.Add(fish);
    }
    void TearDown() override
    {
        // The effect system goes before the game, and the old working directory is restored while
        // the device still exists. The temporary folder is a member and is removed after TearDown,
        // when the program no longer stands inside it.
        EffInstance::Destroy();
        delete game;
        device->getFileSystem()->changeWorkingDirectoryTo(oldCwd.c_str());
        GameDisplayFixture::TearDown();
    }

    testkit::TempDir dir;
    testkit::TableRows rows;
    std::string oldCwd;
    Game* game = nullptr;
};

// The key comes from the tables and goes through the pool as in a real preview, except that
// CreateModel is called at once. Pair n of the row fills effect slot n, so slot 0 holds an effect
// under fx_node and the two broken pairs leave slots 1 and 2 null without failing the model.
TEST_F(ModelCreationTest, AnItemModelCarriesTheEffectsWhoseNodeAndFileExist)
{
    ModelPool pool;
    ModelRendering hat;
    ASSERT_TRUE(hat.InitCharacterAndAvatarModel(1, kHat));
    pool.SetModelIdentityToCreate(hat.m_key);
    pool.CreateModel();
    Model* model = pool.GetModel(hat.m_key);
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->m_attachedEffects[0], nullptr);
    EXPECT_EQ(model->m_attachedEffects[0]->getParent(), model->GetRootNode()->getSceneNodeFromUID("fx_node"));
    EXPECT_EQ(model->m_attachedEffects[1], nullptr) << "no node of that name";
    EXPECT_EQ(model->m_attachedEffects[2], nullptr) << "an effect that does not load";
    EXPECT_TRUE(model->GetRootNode()->getFlags() & eng::scene::ISceneNode::NODE_ANIMATED);
    // A model without a skinned mesh measures by its root, which holds no box of its own.
    EXPECT_NEAR(pool.m_models.begin()->second.radius, 0.1f, 1e-6f);
}

// A shop entry's preview: one item fitted to the size (a point-sized item by size / 0.1, at most
// five times), a race's fish, or nothing.
TEST_F(ModelCreationTest, AShopEntryPreviewsItsItemOrFishOrNothing)
{
    // The item's measured radius is the minimum 0.1, so a size of 0.3 gives 0.3 / 0.1 = 3, while
    // 2.0 would give 20 and is held at 5.
    struct Case {
        const char* what;
        Store entry;
        float size;
        float scale; // 0: no model
    } cases[] = {
        {"one item, small", Goods({{0, int(kHat)}}), 0.3f, 3.0f},
        {"one item, capped", Goods({{0, int(kHat)}}), 2.0f, 5.0f},
        {"a fish race", Goods({{1, int(kRace)}}), 1.0f, 1.5f},
        {"a set of items without a unit", Goods({{0, int(kHat)}, {0, int(kSpinner)}}), 1.0f, 0},
        {"another kind of goods", Goods({{2, int(kHat)}}), 1.0f, 0},
        {"an item without rows", Goods({{0, 999}}), 1.0f, 0},
        {"a race without rows", Goods({{1, 99}}), 1.0f, 0},
    };
    for (Case& c : cases) {
        // The caller owns the model that GetViewModel returns, hence the unique_ptr. Null is a
        // normal answer for an entry without a preview, so callers must test for it.
        std::unique_ptr<Model> model(GetViewModel(&c.entry, nullptr, c.size));
        ASSERT_EQ(c.scale != 0, model != nullptr) << c.what;
        if (model) {
            EXPECT_NEAR(model->GetScale().X, c.scale, 1e-5f) << c.what;
        }
    }
    EXPECT_EQ(GetViewModel(nullptr, nullptr, 1.0f), nullptr);
    EXPECT_EQ(CreateFishModelByGood(nullptr, &cases[3].entry, 1.0f), nullptr);
}

// The daily login's item day turns its item's model in place of the icon; the next drawing of a
// day of another kind drops it, and an item without a model keeps only its icon.
TEST_F(ModelCreationTest, ALoginItemDayTurnsItsItemsModel)
{
    DlgReward centre(nullptr, "centre");
    LoginRewardDay itemDay;
    itemDay.values[0] = 1;
    LoginRewardDay goldDay;
    goldDay.values[0] = 2;
    goldDay.values[1] = 1;
    goldDay.values[2] = 100;
    Store hat = Goods({{0, int(kHat)}});
    hat.picture = "hat.png";
    // Days and stores are matched by index: the hat belongs to day 0 and the goods of kind 2 to
    // day 1. This call just hands over the data; the models are looked at after
    // ShowCurrentDailyLoginReward, which follows it.
    centre.SetCurrentDailyLoginReward({itemDay, itemDay}, 0, {hat, Goods({{2, int(kHat)}})}, false);
    centre.ShowCurrentDailyLoginReward();
    ASSERT_NE(nullptr, centre.GetLoginSlot(0).model);
    EXPECT_EQ(nullptr, centre.GetLoginSlot(1).model) << "goods without a model";
    EXPECT_EQ("ui/icons/item/hat.png", centre.GetLoginSlot(0).icon);
    centre.SetCurrentDailyLoginReward({goldDay}, 0, {}, false);
    centre.ShowCurrentDailyLoginReward();
    EXPECT_EQ(nullptr, centre.GetLoginSlot(0).model);
}

// A creature's model carries its row's effects; a prototype needs both ids, and a plain model row
// gives the display's own model.
TEST_F(ModelCreationTest, CreatureModelsCarryTheirEffectsAndNeedTheirIds)
{
    // The race id leads through display 30 to model row 300. The model belongs to the caller.
    std::unique_ptr<Model> race(CreateCharacterModel(int(kRace)));
    ASSERT_NE(race, nullptr);
    ASSERT_NE(race->m_attachedEffects[0], nullptr);
    EXPECT_EQ(race->m_attachedEffects[0]->getParent(), race->GetRootNode()->getSceneNodeFromUID("fx_node"));
    EXPECT_EQ(CreateModelByProtoId(0, int(kRaceDisplay), true), nullptr);
    EXPECT_EQ(CreateModelByProtoId(7, 0, true), nullptr);
    EXPECT_EQ(CreateModelByProtoId(7, 999, true), nullptr) << "no display row";
    // This fixture adds no row for prototype 7, yet a model is made: the id has to be nonzero, and
    // display 30 supplies the rest.
    std::unique_ptr<Model> plain(CreateModelByProtoId(7, int(kRaceDisplay), false));
    ASSERT_NE(plain, nullptr);
    EXPECT_NEAR(plain->GetScale().X, 1.5f, 1e-6f);
    ASSERT_NE(plain->m_attachedEffects[0], nullptr);
}

// The mask's texels put the texture's centre on the focus point, over the whole screen in opaque
// black; the holder's texture is drawn again at the next call.
TEST_F(ModelCreationTest, TheFocusMaskCentresItsHoleOnThePoint)
{
    // The false makes the pointer take over the reference the new texture was born with. Adding
    // another would leave the texture alive after the test.
    boost::intrusive_ptr<eng::video::ITexture> mask(
        new testkit::TestTexture("mask", eng::video::STextureDesc(eng::video::ETT_2D, eng::video::EPF_A8R8G8B8,
                                                                  eng::video::ETL_LINEAR, 0, 256, 128)),
        false);
    const eng::video::ITexture* kept = mask.get();
    device->Add2DDriver();
    // The source spans half the texture times the scale: 128 by 64 at scale 1. The point (480,
    // 320) is the middle of the 960 by 640 screen, so the span is centred on texel (128, 64) and
    // starts at (64, 32). For the point (0, 0) that texel is the top left corner itself. A larger
    // scale spreads more texels over the screen, so the hole looks smaller.
    struct Case {
        float x, y, scale;
        eng::core::rect<int> source;
    } cases[] = {{480, 320, 1, {64, 32, 192, 96}}, {0, 0, 2, {128, 64, 384, 192}}};
    for (const Case& c : cases) {
        driver->Rects2D.clear();
        DrawCircleFocuseMask(mask, c.x, c.y, c.scale);
        EXPECT_EQ(kept, mask.get());
        ASSERT_EQ(driver->Rects2D.size(), 1u);
        EXPECT_EQ(driver->Rects2D[0].destination, eng::core::rect<int>(0, 0, 960, 640));
        EXPECT_EQ(driver->Rects2D[0].source, c.source) << c.x << "," << c.y;
        EXPECT_EQ(driver->Rects2D[0].corner.color, eng::video::SColor(0, 0, 0, 255).color);
    }
}

// A model whose root has the given box.
class BoxedModel : public Model {
public:
    // Sets the node's box directly, so that a model can be measured without loading a mesh.
    struct BoxNode : eng::scene::CEmptySceneNode {
        explicit BoxNode(const eng::core::aabbox3d<float>& box) { Box = box; }
    };
    explicit BoxedModel(const eng::core::aabbox3d<float>& box) { m_root = new BoxNode(box); }
    ~BoxedModel() override
    {
        m_root->drop();
        m_root = nullptr;
    }
};

// The first box measures 2 by 4 by 0, so the radius is 4 and the centre (0, 1, 0). The second
// measures 0.03 at most and is raised to 0.1, which keeps later divisions by the radius bounded.
TEST(ReferredModelTest, TheCentreAndTheLargestFullExtentAreTakenAtTheIdentityPose)
{
    struct Case {
        const char* what;
        eng::core::vector3d<float> min, max, centre;
        float radius;
    } cases[] = {{"the largest extent, not half of it", {-1, -1, 0}, {1, 3, 0}, {0, 1, 0}, 4.0f},
                 {"a small model keeps a radius of 0.1", {0, 0, 0}, {0.02f, 0.01f, 0.03f}, {0.01f, 0.005f, 0.015f}, 0.1f}};
    for (const Case& c : cases) {
        BoxedModel model(eng::core::aabbox3d<float>(c.min, c.max));
        // The model is moved away first to show that measuring puts it back at the origin and
        // leaves it there. A caller must therefore place the model after this call, not before.
        model.SetPosition({5, 5, 5});
        ReferredModel entry;
        entry.model = &model;
        entry.InitBBoxCenterAndRadius();
        EXPECT_NEAR(entry.radius, c.radius, 1e-5f) << c.what;
        EXPECT_NEAR(entry.center.X, c.centre.X, 1e-5f) << c.what;
        EXPECT_NEAR(entry.center.Y, c.centre.Y, 1e-5f) << c.what;
        EXPECT_NEAR(entry.center.Z, c.centre.Z, 1e-5f) << c.what;
        EXPECT_EQ(model.GetPosition(), eng::core::vector3d<float>(0, 0, 0)) << "measured where it stands at the origin";
    }
    ReferredModel empty;
    empty.InitBBoxCenterAndRadius();
    EXPECT_EQ(empty.radius, 1.0f) << "nothing to measure";
}

} // namespace model_preview_test
