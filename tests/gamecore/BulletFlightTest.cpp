// Thrown items: the arc frame by frame, bounce allowances, explosion timing and power, the
// shooter's own hit, the server's removal in each flight mode, a range of 0, and the throw packet
// with its hit report (2406 then 2397).
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/game/entities/Actors/GameItemBullet.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"
#include "eng/scene/CEmptySceneNode.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using BV = eng::core::vector3d<float>;

// An item row: flight mode (bits 2-3 of the flags), hit mode, speed and range in hundredths,
// lifetime, effect kind.
NPCPrototype BulletRow(uint32_t mode, uint32_t hitMode, uint32_t speed, uint32_t range, uint32_t lifetime,
                       uint32_t effectKind = 0)
{
    NPCPrototype row;
    // The mode sits in bits 2 and 3 of the flags, so mode 2 is stored as 8. Bit 0 stays clear
    // here; the thaw test sets it itself to limit a bullet to enemies.
    row.flags = mode << 2;
    row.c1_4[0] = hitMode;
    row.c41 = speed;
    row.c42 = range;
    row.c21_28[0] = lifetime;
    row.c6_9[0] = effectKind;
    row.c34_35[1] = 100;
    return row;
}

// Builds the actor registries and a session by hand, with every packet the session sends kept in
// `sent`. Tests throw bullets through `Throw` and then either step them with `UpdateBullet` or
// call single steps such as `CheckHitUnit` and `BulletHit` directly, so no game loop runs and each
// millisecond is the test's own.
class BulletFlightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _ground_y = 0;
        // Units of scale 1 measure 1 across, so the reaches below read as distances.
        _default_fish_size = 1.0f;
        DatabaseMgr::newInstance();
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        // The registry has to be a client of the server object before anything is thrown or
        // placed, and the packet recording goes on last because it needs the session.
        server->AddClient(objects);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
    }
    void TearDown() override
    {
        RestoreMatchTuning();
        testkit::DropActorRegistries();
        if (CGameSession* s = CGameSession::s_instance.get()) {
            // The static pointer is cleared before the delete, so nothing that runs in the
            // destructor can reach the half-destroyed session through it. The database manager
            // below gets the same order from `exchange`.
            CGameSession::s_instance = nullptr;
            delete s;
        }
        delete DatabaseMgr::s_instance.exchange(nullptr);
    }
    GameItemBullet* Throw(const NPCPrototype& row, BV dir = {1, 0, 0}, uint64_t shooter = 0, int item = 7)
    {
        // The bullet keeps a pointer to its row, so the row is copied to the heap: growth of the
        // vector moves the unique_ptr but not the row itself. A test may therefore change
        // `rows.back()` after the throw and the bullet sees it.
        rows.push_back(std::make_unique<NPCPrototype>(row));
        // Ids count up from 1, which leaves id 0 free for the cut throw packet in the packet test.
        auto* bullet = new GameItemBullet(shooter, item, {0, 0, 0}, {1, 1, 1}, dir, rows.back().get(), ++serial);
        objects->AddGameItemBullet(bullet);
        return bullet;
    }

    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
    std::vector<std::unique_ptr<NPCPrototype>> rows;
    uint32_t serial = 0;
};

TEST_F(BulletFlightTest, AnArcOfRange10AtSpeed5FrameByFrame)
{
    // Speed 5 over range 10 gives 2 s in the air. Rising and falling evenly in that time at an
    // acceleration of -10 takes a starting speed of 10 * 2 / 2 = 10.
    GameItemBullet* bullet = Throw(BulletRow(2, 0, 500, 1000, 300));
    EXPECT_FLOAT_EQ(10.0f, bullet->m_vy);
    EXPECT_FLOAT_EQ(-10.0f, bullet->m_accel);
    // Each 100 ms frame adds the current vertical speed, then slows it.
    const float heights[] = {1.0f, 1.9f, 2.7f, 3.4f};
    // The vertical speed runs 10, 9, 8, 7, so the frames add 1.0, 0.9, 0.8 and 0.7. Along X the
    // four frames cover 4 * 0.1 * 5 = 2.
    for (float y : heights) {
        EXPECT_FALSE(bullet->UpdateBullet(100));
        EXPECT_NEAR(y, bullet->m_pos.Y, 1e-4f);
    }
    EXPECT_NEAR(2.0f, bullet->m_pos.X, 1e-4f);
    // Fifteen more frames bring the flight to 1.9 s, one frame short of the landing.
    for (int frame = 4; frame < 19; ++frame)
        EXPECT_FALSE(bullet->UpdateBullet(100));
    EXPECT_FALSE(bullet->m_landed);
    EXPECT_EQ(0, bullet->m_elapsed) << "no lifetime while it flies";
    EXPECT_FALSE(bullet->UpdateBullet(100));
    EXPECT_TRUE(bullet->m_landed) << "2 s: the range is reached";
    // The height is set at the landing, not summed: twenty frames of the steps above would leave
    // 0.1 * (200 - 190) = 1.0, so the exact 0 is the ground's height.
    EXPECT_EQ(0.0f, bullet->m_pos.Y);
    EXPECT_EQ(0, bullet->m_elapsed) << "the landing frame counts no lifetime";
    // Three frames bring the lifetime to exactly 300 ms, which does not end the bullet yet; the
    // fourth frame does.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(bullet->UpdateBullet(100));
    EXPECT_FALSE(bullet->IsFinished());
    EXPECT_TRUE(bullet->UpdateBullet(100)) << "without an end effect it goes as it ends";
    EXPECT_TRUE(bullet->IsFinished()) << "its lifetime counts from the landing";
}

TEST_F(BulletFlightTest, AnArcOfNoRangeHasLanded)
{
    // The tiny distance checks that a flight too short to matter counts as landed too, not just an
    // exact 0. The finite checks catch a position spoiled by dividing by a flight time of almost
    // nothing.
    for (float range : {0.0f, 1e-6f}) {
        // Range 0 aims at a point: here the start itself.
        GameItemBullet* bullet = Throw(BulletRow(2, 0, 500, 0, 100), {range, 0, 0});
        EXPECT_TRUE(bullet->m_landed);
        EXPECT_FALSE(bullet->UpdateBullet(33));
        EXPECT_TRUE(std::isfinite(bullet->m_pos.Y)) << range;
        EXPECT_TRUE(std::isfinite(bullet->m_pos.X)) << range;
    }
}

// The item's model swims its flight, lies idle once landed and plays its end when it finishes;
// an item with nowhere to fly is idle from the start.
TEST_F(BulletFlightTest, TheModelFliesLiesIdleAndEndsWithItsDisappearance)
{
    GameItemBullet* bullet = Throw(BulletRow(2, 0, 500, 1000, 100));
    bullet->SetModel(new testkit::BareModel());
    EXPECT_FALSE(bullet->UpdateBullet(100));
    EXPECT_EQ("fly", bullet->m_curSecAnm);
    while (!bullet->m_landed)
        ASSERT_FALSE(bullet->UpdateBullet(100));
    EXPECT_EQ("idle", bullet->m_curSecAnm);
    // With a life of 100 ms the first of these frames only reaches the limit and the second ends
    // the bullet.
    bullet->UpdateBullet(100);
    bullet->UpdateBullet(100);
    ASSERT_TRUE(bullet->IsFinished());
    EXPECT_EQ("disappear", bullet->m_curPrimAnm);
    // This bullet has no model, so the animation chosen for it is read from `m_secAnm` and not
    // from the playing one, `m_curSecAnm`.
    EXPECT_EQ("idle", Throw(BulletRow(2, 0, 500, 0, 100), {0, 0, 0})->m_secAnm);
}

TEST_F(BulletFlightTest, BounceAllowances)
{
    // For a bullet item the row's count holds, but items 54, 52 and 53 do not fall below 6, 3 and
    // 1: item 54 turns 2 into 6 and leaves 9 alone. Where the bullet field is 0 the row's 4 is
    // ignored, giving item 70 one bounce and item 40 none.
    const struct {
        int item;
        uint32_t bulletItem;
        uint32_t rowBounces;
        int bounces;
    } cases[] = {
        {54, 1, 2, 6}, {54, 1, 9, 9}, {52, 1, 1, 3}, {52, 1, 5, 5}, {53, 1, 0, 1},
        {70, 0, 4, 1}, {40, 1, 4, 4}, {40, 0, 4, 0},
    };
    for (const auto& c : cases) {
        NPCPrototype row;
        row.c37_40[3] = c.bulletItem;
        row.c6_9[1] = c.rowBounces;
        EXPECT_EQ(c.bounces, GameItemBullet::MaxBounces(c.item, row)) << c.item << "/" << c.rowBounces;
    }
}

TEST_F(BulletFlightTest, TimingClassAndPowerOfTheExplosion)
{
    // The timing classes change just after 100 and 250 ms, hence the pairs 100/101 and 250/251.
    // Power falls from 100 to 10 with the explosion's progress, and the loss is cut to a whole
    // number: at 100 of 700 ms it is 90 / 7 = 12.86, taken as 12, which leaves 88.
    const struct {
        int elapsed;
        int timing;
        int power;
    } cases[] = {{0, 2, 100}, {50, 2, 94}, {100, 2, 88}, {101, 1, 88}, {250, 1, 68}, {251, 0, 68}, {800, 0, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.timing, GameItemBullet::TimingClassAt(c.elapsed)) << c.elapsed;
        // Progress is capped at 1, so 800 ms gives the lowest power of 10 and not less.
        const float p = std::min(1.0f, float(c.elapsed) / float(_default_explosion_effect_time));
        EXPECT_EQ(c.power, GameItemBullet::PowerAt(p)) << c.elapsed;
    }
}

TEST_F(BulletFlightTest, TheShootersOwnBulletReachesItOnlyAfterTwoSeconds)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    // Hero and bullet share the origin, so distance cannot decide the outcome. The limit is
    // strict: 2000 ms still spares the shooter and 2001 does not.
    for (int elapsed : {2000, 2001}) {
        GameItemBullet* bullet = Throw(BulletRow(0, 3, 0, 100, 5000), {1, 0, 0}, hero->GetGUID());
        bullet->m_elapsed = elapsed;
        EXPECT_EQ(elapsed > 2000, bullet->CheckHitUnit(true) == hero) << elapsed;
        rows.back()->c1_4[0] = 2;
        EXPECT_EQ(nullptr, bullet->CheckHitUnit(true)) << "hit mode 2 never reaches its shooter";
    }
}

TEST_F(BulletFlightTest, TheServerEndsBulletsOfEveryMode)
{
    // The row's life of 60 s cannot run out within the 100 frames (10 s) allowed below, so
    // whatever ends a bullet here is the server's removal. The arc needs 20 frames to land and one
    // more to finish.
    const struct {
        uint32_t mode;
        int framesToEnd;
    } cases[] = {
        {0, 1},  // lying: at once
        {2, 21}, // an arc in the air: after its landing (2 s at 100 ms frames)
        {1, 1},  // sliding: at once too
    };
    for (const auto& c : cases) {
        GameItemBullet* bullet = Throw(BulletRow(c.mode, 0, 500, 1000, 60000));
        objects->CheckRemoveGameItemBullet(bullet->m_bulletId);
        int frames = 0;
        while (!bullet->IsFinished() && frames < 100) {
            bullet->UpdateBullet(100);
            ++frames;
        }
        EXPECT_EQ(c.framesToEnd, frames) << "mode " << c.mode;
    }
}

TEST_F(BulletFlightTest, ASlideKeepsItsScaleAndEndsAtItsCap)
{
    NPCPrototype row = BulletRow(1, 0, 100, 0, 10);
    // The other rows hold 100 here. A slide must ignore the 300 and keep the scale of 1 it was
    // thrown with.
    row.c34_35[1] = 300;
    GameItemBullet* bullet = Throw(row, {50, 0, 0});
    // The row's life of 10 ms is already past after the first frame, yet the slide goes on: only
    // the cap ends it, on the frame after the loop has covered it.
    for (int t = 0; t < GameItemBullet::kSlideLifeCapMs; t += 1000)
        EXPECT_FALSE(bullet->UpdateBullet(1000));
    EXPECT_EQ(BV(1, 1, 1), bullet->m_scale);
    bullet->UpdateBullet(1000);
    EXPECT_TRUE(bullet->IsFinished());
}

TEST_F(BulletFlightTest, TheThrowPacketMakesTheBulletWithTheThrownSpeed)
{
    NPCPrototype row = BulletRow(2, 0, 500, 1000, 300);
    row.id = 52;
    // This field decides whether an item is a bullet at all; item 8 below differs from 52 by its 0
    // here and must throw nothing.
    row.c37_40[3] = 1;
    DatabaseMgr::GetTable<NPCPrototype>(false)->AddEntry(&row);
    NPCPrototype other = row;
    other.id = 8;
    other.c37_40[3] = 0;
    DatabaseMgr::GetTable<NPCPrototype>(false)->AddEntry(&other);
    Hero* shooter = testkit::PlaceTestHero({0, 0, 0});
    shooter->m_faceTarget = true;
    shooter->m_faceTargetGuid = 9;
    // The body holds the item, the position, a triple of ones and the direction; a full one adds
    // the speed in hundredths (1000 is 10), the bullet's id, the trigger parameter and the face
    // flag. Without `full` it stops after the direction.
    const auto body = [](uint32_t item, bool full, uint32_t id = 77) {
        testkit::BodyWriter w;
        w.u32(item).f32(1).f32(2).f32(3).f32(1).f32(1).f32(1).f32(1).f32(0).f32(0);
        if (full)
            w.u32(1000).u32(id).u32(5).u8(1);
        return w.str();
    };
    CNetPacket<128> packet;
    const std::string bytes = body(52, true);
    packet.Append(bytes.data(), bytes.size());
    shooter->HandleShootBullet(packet);
    GameItemBullet* bullet = objects->GetGameItemBullet(77);
    ASSERT_NE(nullptr, bullet);
    EXPECT_FLOAT_EQ(10.0f, bullet->m_speed) << "the thrown speed";
    // The thrown speed belongs to the one bullet. Written into the shared row it would carry over
    // to later throws, and the short throw below would no longer fly at 5.
    EXPECT_EQ(500u, DatabaseMgr::GetTable<NPCPrototype>(false)->GetEntry(52)->c41) << "the row stays";
    EXPECT_EQ(5, bullet->m_triggerParam);
    EXPECT_EQ(BV(1, 2, 3), bullet->m_pos);
    EXPECT_EQ(BV(1, 0, 0), shooter->GetDirectionTar()) << "the face flag turns the shooter";
    EXPECT_FALSE(shooter->m_faceTarget) << "and ends its lock";
    EXPECT_EQ(0u, shooter->m_faceTargetGuid);

    // A short throw keeps the row's speed; an item that is no bullet makes nothing.
    CNetPacket<128> shortPacket;
    const std::string cut = body(52, false);
    shortPacket.Append(cut.data(), cut.size());
    shooter->HandleShootBullet(shortPacket);
    // The cut body has no id, so the bullet is registered under 0.
    ASSERT_NE(nullptr, objects->GetGameItemBullet(0));
    EXPECT_FLOAT_EQ(5.0f, objects->GetGameItemBullet(0)->m_speed);
    const size_t count = objects->BulletCount();
    CNetPacket<128> notBullet;
    const std::string none = body(8, true);
    notBullet.Append(none.data(), none.size());
    shooter->HandleShootBullet(notBullet);
    EXPECT_EQ(count, objects->BulletCount());

    // A body with a launch node throws from it.
    auto* model = new testkit::BareModel();
    auto* launch = new eng::scene::CEmptySceneNode();
    launch->setName("bullet_shoot-node");
    launch->setPosition({4, 5, 6});
    // The root node holds the child from here on, so the test can drop its own reference and still
    // use the pointer.
    model->GetRootNode()->addChild(launch);
    launch->drop();
    // No frame runs in this test, so the node's absolute position must be worked out by hand
    // before the throw reads it.
    launch->updateAbsolutePosition();
    shooter->SetModel(model);
    CNetPacket<128> fromNode;
    const std::string launched = body(52, true, 78);
    fromNode.Append(launched.data(), launched.size());
    shooter->HandleShootBullet(fromNode);
    ASSERT_NE(nullptr, objects->GetGameItemBullet(78));
    // The packet still says (1, 2, 3); the node's position wins over it.
    EXPECT_EQ(BV(4, 5, 6), objects->GetGameItemBullet(78)->m_origin);
}

// The items whose effects a thaw (item 13) lifts from the local fish, as their triggers name them.
std::vector<uint32_t> ThawedItems(const std::vector<testkit::SentPacket>& sent)
{
    std::vector<uint32_t> items;
    // A trigger's body starts with an 8-byte guid followed by the item as 4 bytes, so anything
    // under 12 bytes has no item to read. The copy avoids reading an unaligned integer in place.
    for (const testkit::SentPacket& p : sent)
        if (p.code == 2397 && p.body.size() >= 12) {
            uint32_t item = 0;
            std::memcpy(&item, p.body.data() + 8, 4);
            items.push_back(item);
        }
    return items;
}

// A frozen fish is thawed by item 13 however it froze (an item's aura or the server's status),
// and whoever threw it: the thaw comes before the test that spares the thrower's team.
TEST_F(BulletFlightTest, ItemThirteenThawsAFrozenFish)
{
    const struct {
        const char* name;
        bool auraFrozen;
        uint32_t statusFlags;
        bool teammate;
        bool thawed;
    } cases[] = {
        {"frozen by an aura", true, 0, false, true},
        {"frozen by the server", false, 0x4, false, true},
        {"frozen, thrown by a teammate", false, 0x4, true, true},
        {"not frozen", false, 0, false, false},
    };
    // The comparison below is of whole vectors, so the triggers must come in this order as well as
    // be complete.
    const std::vector<uint32_t> thaw = {5, 17, 23, 37, 45, 69, 71, 84, 89};
    for (const auto& c : cases) {
        // Packets pile up over the whole test, so without this a later case would also count the
        // thaw of an earlier one.
        sent.clear();
        Hero* hero = testkit::PlaceTestHero({0, 0, 0});
        hero->m_team = 1;
        hero->m_auraHold[0] = c.auraFrozen;
        hero->SetU32Value(UNIT_STATE_FLAGS, c.statusFlags);
        auto* thrower = new GameUnit(KIND_UNIT);
        // Units of earlier cases stay registered. Each case throws once and so raises `serial`,
        // which gives every thrower its own guid: 40, 41, 42, 43.
        thrower->SetGUID(MakeGuid(KIND_UNIT, 40 + serial));
        thrower->m_team = c.teammate ? 1 : 2;
        objects->AddUnit(thrower);
        NPCPrototype row = BulletRow(0, 2, 0, 100, 5000);
        row.flags |= 1u; // hits enemies only
        GameItemBullet* bullet = Throw(row, {1, 0, 0}, thrower->GetGUID(), 13);
        bullet->BulletHit(hero);
        std::vector<uint32_t> items = ThawedItems(sent);
        // Triggers for items outside the list, such as one for item 13 itself, are not the subject
        // here and are dropped before comparing.
        std::erase_if(items, [&](uint32_t item) { return std::find(thaw.begin(), thaw.end(), item) == thaw.end(); });
        EXPECT_EQ(c.thawed ? thaw : std::vector<uint32_t>{}, items) << c.name;
    }
}

// A lasting bullet's cooldown is the unit's: while one lasting bullet's hit cools down, another
// does not hit the unit either; once the unit's frames have run it out, it is hit again.
TEST_F(BulletFlightTest, ALastingHitCoolsTheUnitDownForEveryLastingBullet)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    // The last argument, effect kind 1, makes the bullet a lasting one; the 600 set next is the
    // cooldown in milliseconds that its hit leaves on the unit.
    NPCPrototype row = BulletRow(0, 2, 0, 100, 60000, 1);
    row.c6_9[3] = 600;
    GameItemBullet* first = Throw(row);
    GameItemBullet* second = Throw(row);
    const auto reports = [this] {
        return std::count_if(sent.begin(), sent.end(), [](const testkit::SentPacket& p) { return p.code == 2406; });
    };
    first->BulletHit(hero);
    EXPECT_EQ(1, reports());
    second->BulletHit(hero);
    first->BulletHit(hero);
    EXPECT_EQ(1, reports()) << "the unit is cooling down";
    // The qualified call runs just the base unit's frame, where the cooldown counts down, and
    // skips any override in `Hero`.
    hero->GameUnit::SubUpdate(599);
    second->BulletHit(hero);
    EXPECT_EQ(1, reports()) << "1 ms of its 600 left";
    hero->GameUnit::SubUpdate(1);
    second->BulletHit(hero);
    EXPECT_EQ(2, reports()) << "cooled down: the other lasting bullet hits";
}

} // namespace
