// A body's facing and motion: turning at its rate after its delay, gliding, gravity, the
// create packet's placement, facing tests and the tile under a position.
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using vec = eng::core::vector3d<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Zero degrees is +Z and 90 is +X, since X is the first argument of atan2. The factor is 180 / pi.
float YawDegrees(const vec& v) { return std::atan2(v.X, v.Z) * 57.29578f; }

// Degrees between two horizontal directions.
float TurnedDegrees(const vec& a, const vec& b)
{
    // The raw difference can pass half a turn. From 170 to -170 it is -340, which the wrap below
    // turns into the real 20.
    float d = YawDegrees(b) - YawDegrees(a);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

// cut limits how many bytes of the layer reach the packet, to imitate one that ends early; the
// default keeps them all.
void LoadBody(SubstanceObject& body, const testkit::SubstanceCreateLayer& layer, size_t cut = std::string::npos)
{
    const std::string bytes = testkit::WriteSubstanceCreateLayer(layer).substr(0, cut);
    CNetPacket<64> packet;
    packet.Append(bytes.data(), bytes.size());
    body.LoadFromCreatePacket(packet);
}

// 23.76 degrees in 33 ms is 0.72 degrees per millisecond. Three such steps cover only 71.28 of the
// 90 degrees, so the quarter turn needs at least a fourth.
TEST(SubstanceBodyTest, TurnsAtMost23point76DegreesPerFrameAfterItsDelay)
{
    DPhysicsInfo physics;
    physics.targetDirection = {1, 0, 0};
    physics.turnDelay = 100;
    int frames = 0;
    int firstTurn = -1;
    vec before = physics.direction;
    // The exact comparison requires the last step to land on the target itself. The limit of 20
    // frames ends the loop if a turn keeps missing it.
    while (physics.direction != physics.targetDirection && frames < 20) {
        physics.preUpdate(33);
        ++frames;
        const float turned = std::fabs(TurnedDegrees(before, physics.direction));
        EXPECT_LE(turned, 23.76f + 0.01f) << "frame " << frames;
        if (turned > 0 && firstTurn < 0)
            firstTurn = frames;
        before = physics.direction;
    }
    EXPECT_EQ(4, firstTurn) << "100 ms of delay: 67, 34, 1, then -32";
    EXPECT_EQ(physics.targetDirection, physics.direction);
    // The stored yaw is pi minus the atan2 angle, unlike YawDegrees: +Z gives pi, and this target
    // gives pi / 2.
    EXPECT_NEAR(3.14159265f - std::atan2(1.0f, 0.0f), physics.yaw, 1e-5f);
}

TEST(SubstanceBodyTest, AnOppositeTargetTurnsByTheSignOfTheDifference)
{
    const struct {
        vec from;
        vec to;
    } rows[] = {
        // Yaw differences of exactly -180 and 180: the turn still happens.
        {{0, 0, 1}, {0, 0, -1}},
        {{0, 0, -1}, {0, 0, 1}},
        {{1, 0, 0}, {-1, 0, 0}},
    };
    for (const auto& row : rows) {
        DPhysicsInfo physics;
        physics.direction = row.from;
        physics.targetDirection = row.to;
        physics.preUpdate(33);
        const float turned = TurnedDegrees(row.from, physics.direction);
        // The size of the step is fixed here, while either sense of rotation passes. A body stuck
        // at an exact half turn would fail.
        EXPECT_NEAR(23.76f, std::fabs(turned), 0.01f) << row.from.X << "," << row.from.Z;
        EXPECT_NE(row.from, physics.direction);
    }
}

TEST(SubstanceBodyTest, AZeroRateGlidesTowardsTheTargetAtDtOver300)
{
    DPhysicsInfo physics;
    // A rate of 0 selects the glide, which moves the vector straight towards the target by dt /
    // 300 of the gap. 150 ms gives (0.5, 0, 0.5), which is not unit length on the way; 300 ms
    // gives the whole gap and lands exactly.
    physics.turnRate = 0;
    physics.targetDirection = {1, 0, 0};
    physics.preUpdate(150);
    EXPECT_NEAR(0.5f, physics.direction.X, 1e-5f);
    EXPECT_NEAR(0.5f, physics.direction.Z, 1e-5f);
    physics.preUpdate(300);
    EXPECT_EQ(vec(1, 0, 0), physics.direction);
}

TEST(SubstanceBodyTest, StepsMoveAndGravityBendsTheVelocity)
{
    DPhysicsInfo physics;
    physics.speedDirection = {1, 0, 0};
    physics.speed = 10;
    // The extra displacement is added whole, not scaled by time: speed 10 for half a second gives
    // 5 along X, while Y gets the full 1.
    physics.extraDisplacement = {0, 1, 0};
    physics.preUpdate(500);
    EXPECT_EQ(vec(0, 0, 0), physics.position) << "only postUpdate commits";
    physics.postUpdate(500);
    EXPECT_EQ(vec(5, 1, 0), physics.position);
    EXPECT_EQ(10.0f, physics.speed) << "no gravity, no change";
    // One second of gravity adds 18 downwards to the velocity (10, 0, 0), so the new speed is the
    // length of (10, -18, 0), about 20.6. Speed and unit direction are stored apart and both have
    // to change.
    physics.setGravity();
    physics.postUpdate(1000);
    EXPECT_NEAR(std::sqrt(100.0f + 18.0f * 18.0f), physics.speed, 1e-4f);
    EXPECT_LT(physics.speedDirection.Y, 0.0f);
    physics.enabled = false;
    physics.preUpdate(500);
    EXPECT_EQ(physics.position, physics.nextPosition) << "a disabled body stays";
}

TEST(SubstanceBodyTest, SetDirectionIgnoresNaNAndZeroAndOnlySetsTheTarget)
{
    GameUnit unit(KIND_NPC);
    // Neither call may disturb the starting target of +Z. A zero vector has no direction to
    // normalise, and a NaN would spread into later turns.
    unit.SetDirection({0, 0, 0}, 50);
    unit.SetDirection({kNaN, 0, 1}, 50);
    EXPECT_EQ(vec(0, 0, 1), unit.GetDirectionTar());
    // The target is normalised from length 3 to 1, while the current direction waits for an update
    // to turn it.
    unit.SetDirection({3, 0, 0}, 50);
    EXPECT_EQ(vec(1, 0, 0), unit.GetDirectionTar());
    EXPECT_EQ(vec(0, 0, 1), unit.GetDirection());
    EXPECT_EQ(50, unit.m_physics.turnDelay);
    // A negative speed is clamped to zero.
    unit.SetSpeed(-4);
    EXPECT_EQ(0.0f, unit.GetSpeed());
}

TEST(SubstanceBodyTest, RotationsTurnDirectionAndTargetTogether)
{
    GameUnit unit(KIND_NPC);
    // Derives the yaw from the current direction first, so the value read next matches it.
    unit.UpdateRotationY();
    const float yaw = unit.GetRotationY();
    unit.RotateY(0.0000005f);
    EXPECT_EQ(yaw, unit.GetRotationY()) << "below 1e-6 nothing turns";
    // The body starts at +Z, whose yaw is pi. A quarter more is 1.5 pi, and pi minus that is -pi /
    // 2, which points along -X. The target must follow, or the next update would turn the body
    // back.
    unit.SetRotateY(yaw + 3.14159265f / 2);
    EXPECT_NEAR(-1.0f, unit.GetDirection().X, 1e-5f);
    EXPECT_EQ(unit.GetDirection(), unit.GetDirectionTar());
    unit.SetRotatePitch(3.14159265f / 6);
    // A pitch of 30 degrees lifts Y to sin 30 = 0.5, and the horizontal part shrinks so that the
    // length stays 1.
    EXPECT_NEAR(0.5f, unit.GetDirection().Y, 1e-5f);
    EXPECT_NEAR(1.0f, unit.GetDirection().getLength(), 1e-5f);
    unit.UpdateRotationPitch();
    EXPECT_NEAR(3.14159265f / 6, unit.GetRotationPitch(), 1e-5f);
}

TEST(SubstanceBodyTest, TheCreatePacketPlacesTheBody)
{
    const struct {
        const char* what;
        vec direction;
        bool turns;
    } rows[] = {{"a direction", {0, 0, -2}, true}, {"all zeros", {0, 0, 0}, false}, {"NaN", {kNaN, 0, 1}, false},
                {"infinite", {std::numeric_limits<float>::infinity(), 0, 0}, false}};
    for (const auto& row : rows) {
        GameUnit unit(KIND_NPC);
        // Starting from +X, not from the initial +Z, tells a direction that was kept from one that
        // was reset.
        unit.SetDirectionAtOnce({1, 0, 0});
        const float yaw = unit.GetRotationY();
        testkit::SubstanceCreateLayer layer;
        layer.heightQuery = 0x40;
        layer.createValue = 0x1122334455667788ull;
        layer.position[0] = 7;
        layer.position[2] = -3;
        layer.direction[0] = row.direction.X;
        layer.direction[1] = row.direction.Y;
        layer.direction[2] = row.direction.Z;
        layer.disableReason = 9;
        LoadBody(unit, layer);
        EXPECT_EQ(vec(7, 0, -3), unit.GetPosition()) << row.what;
        EXPECT_EQ(0x40u, unit.m_physicsFlags) << row.what;
        EXPECT_EQ(0x1122334455667788ull, unit.m_createValue) << row.what;
        EXPECT_EQ(9u, unit.m_disableReason) << row.what;
        if (row.turns) {
            // Only the target is normalised; the current direction keeps the length 2 from the
            // packet.
            EXPECT_EQ(vec(0, 0, -2), unit.GetDirection()) << "kept as received";
            EXPECT_EQ(vec(0, 0, -1), unit.GetDirectionTar());
        } else {
            EXPECT_EQ(vec(1, 0, 0), unit.GetDirection()) << row.what;
            EXPECT_EQ(vec(1, 0, 0), unit.GetDirectionTar()) << row.what;
            // Rejected directions must leave the angles alone too, since a NaN there would persist
            // after the vector itself was kept.
            EXPECT_EQ(yaw, unit.GetRotationY()) << row.what;
            EXPECT_FALSE(std::isnan(unit.GetRotationPitch())) << row.what;
        }
    }
}

TEST(SubstanceBodyTest, AShortCreatePacketKeepsIntegersAndZeroesFloats)
{
    GameUnit unit(KIND_NPC);
    unit.m_physicsFlags = 5;
    unit.m_createValue = 6;
    unit.m_disableReason = 7;
    unit.SetPosition(1, 2, 3);
    testkit::SubstanceCreateLayer layer;
    layer.heightQuery = 0x99;
    layer.position[0] = 4;
    layer.position[1] = 4;
    // The cut leaves 4 bytes of flags, 8 of the create value, 4 for x and 2 of y. The incomplete y
    // and the absent z become 0 in place of the old 2 and 3, while the disable reason keeps its 7.
    LoadBody(unit, layer, 4 + 8 + 4 + 2); // x whole, y cut short
    EXPECT_EQ(0x99u, unit.m_physicsFlags);
    EXPECT_EQ(0u, unit.m_createValue);
    EXPECT_EQ(vec(4, 0, 0), unit.GetPosition());
    EXPECT_EQ(7u, unit.m_disableReason);
    GameUnit empty(KIND_NPC);
    empty.m_createValue = 6;
    // Six bytes hold the flags and only two of the eight for the create value.
    LoadBody(empty, layer, 6);
    EXPECT_EQ(6u, empty.m_createValue) << "a u64 the packet no longer holds stays";
}

TEST(SubstanceBodyTest, FacingAtExactly90DegreesIsAHalfSpace)
{
    GameUnit looker(KIND_NPC);
    looker.SetDirectionAtOnce({0, 0, 1});
    // The angle is measured to each side of the facing and the limit itself is outside. At 90
    // degrees a body exactly sideways is not faced, but one 0.01 ahead is. (1, 0, 1) lies 45
    // degrees off, so 46 accepts it and 44 does not.
    const struct {
        vec at;
        float degrees;
        bool facing;
    } rows[] = {{{10, 0, 0.01f}, 90, true}, {{10, 0, -0.01f}, 90, false}, {{10, 0, 0}, 90, false},
                {{1, 0, 1}, 46, true},      {{1, 0, 1}, 44, false},       {{0, 0, -5}, 179, false}};
    for (const auto& row : rows) {
        GameUnit other(KIND_NPC);
        other.SetPosition(row.at);
        EXPECT_EQ(row.facing, looker.IsFacing(&other, row.degrees)) << row.at.X << "," << row.at.Z << " " << row.degrees;
    }
    EXPECT_FALSE(looker.IsFacing(nullptr, 90));
    EXPECT_EQ(0.0f, looker.GetDistanceFrom(nullptr));
}

TEST(SubstanceBodyTest, TileIndexOfAPosition)
{
    // The rows fit a tile side of 2 << 6 = 128 with rounding down, not towards zero: 129 is in
    // column 1, -1 in column -1 and -129 in row -2. NaN, infinity and values too large for an int
    // give no tile.
    const struct {
        float x, z;
        bool found;
        int column, row;
    } rows[] = {
        {0, 0, true, 0, 0},
        {129, 64, true, 1, 0},
        {-1, -129, true, -1, -2},
        {kNaN, 0, false, 0, 0},
        {0, std::numeric_limits<float>::infinity(), false, 0, 0},
        {1e30f, 0, false, 0, 0},
        {-1e30f, 5, false, 0, 0},
    };
    for (const auto& row : rows) {
        int column = 0, r = 0;
        EXPECT_EQ(row.found, TerrainTileIndexAt(row.x, row.z, 2, 6, column, r)) << row.x << "," << row.z;
        // The outputs are compared only when a tile was found.
        if (row.found) {
            EXPECT_EQ(row.column, column) << row.x;
            EXPECT_EQ(row.row, r) << row.z;
        }
    }
    int column = 0, r = 0;
    EXPECT_TRUE(TerrainTileIndexAt(100, 100, 1, 99, column, r)) << "the shift is capped at 31";
    EXPECT_EQ(0, column);
}

TEST(SubstanceBodyTest, TheModelRotationIsTheInverseOfTheFacingsYawAndPitch)
{
    // sin 45 and cos 45, the half angle of a quarter turn about Y. Facing +X is a quarter turn, so
    // its inverse has -h in Y. Facing -Z is a half turn, where W is 0 and the sign of Y has to
    // settle which of the two equal quaternions is compared.
    const float h = std::sqrt(0.5f);
    const struct {
        vec direction;
        float x, y, z, w;
    } rows[] = {
        {{0, 0, 1}, 0, 0, 0, 1},
        {{1, 0, 0}, 0, -h, 0, h},
        {{0, 0, -1}, 0, -1, 0, 0},
    };
    for (const auto& row : rows) {
        const eng::core::quaternion q = SubstanceObject::ModelRotationFor(row.direction);
        // q and -q are the same rotation.
        const float sign = (q.W < 0 || (q.W == 0 && q.Y > 0)) ? -1.0f : 1.0f;
        EXPECT_NEAR(row.x, sign * q.X, 1e-5f) << row.direction.X << "," << row.direction.Z;
        EXPECT_NEAR(row.y, sign * q.Y, 1e-5f) << row.direction.X << "," << row.direction.Z;
        EXPECT_NEAR(row.z, sign * q.Z, 1e-5f) << row.direction.X << "," << row.direction.Z;
        EXPECT_NEAR(row.w, sign * q.W, 1e-5f) << row.direction.X << "," << row.direction.Z;
    }
}

TEST(SubstanceBodyTest, NearestToTheHeroSortsFirst)
{
    GameUnit near(KIND_NPC), far(KIND_NPC);
    near.m_distToHero = 1;
    far.m_distToHero = 2;
    EXPECT_TRUE(ActorLowerCmpDistToHero(&near, &far));
    EXPECT_FALSE(ActorLowerCmpDistToHero(&far, &near));
    // A body is not less than itself, as std::sort requires of a comparison.
    EXPECT_FALSE(ActorLowerCmpDistToHero(&near, &near));
}

// A body the hero has a quest with.
class QuestFish : public GameUnit {
public:
    QuestFish() : GameUnit(KIND_NPC) {}
    bool IsHeroQuestRelation() const override { return true; }
};

class SubstanceShadowTest : public ::testing::Test {
protected:
    void SetUp() override { hero = testkit::PlaceTestHero({0, 0, 0}); }
    // The hero comes from the test kit and the fixture holds only a pointer to it. Dropping the
    // registries keeps this hero out of the next test.
    void TearDown() override { testkit::DropActorRegistries(); }
    Hero* hero = nullptr;
};

TEST_F(SubstanceShadowTest, ColourAndMaterialByCase)
{
    GameUnit target(KIND_NPC), highlighted(KIND_NPC), plain(KIND_NPC);
    QuestFish quest;
    Player player(KIND_PLAYER);
    // The hero remembers its target by GUID, so the body needs one before it is targeted.
    target.SetGUID(MakeGuid(KIND_NPC, 5));
    hero->SetTargetGuid(target.GetGUID());
    highlighted.m_highlighted = true;
    const struct {
        const char* what;
        SubstanceObject* body;
        int colour;
        // The target's colour follows its relation to the hero, so it is asked for here; the other
        // rows have fixed colours.
        ShadowLook::Material material;
    } rows[] = {
        {"target", &target, hero->GetRelationShip(&target), ShadowLook::SHADOW_RING},
        {"highlighted", &highlighted, 1, ShadowLook::SHADOW_RING},
        {"quest", &quest, 4, ShadowLook::SHADOW_RING},
        {"plain", &plain, 3, ShadowLook::SHADOW_PLAIN},
        {"player", &player, 3, ShadowLook::SHADOW_FISH},
    };
    for (const auto& row : rows) {
        const ShadowLook look = row.body->ChooseShadowLook(15, 2);
        EXPECT_EQ(row.colour, look.colour) << row.what;
        EXPECT_EQ(row.material, look.material) << row.what;
    }
    EXPECT_FLOAT_EQ(1.5f, highlighted.ChooseShadowLook(15, 2).scale);
    // With 15 and 2 the factor is 1 - 0.8 * 15 / 20 = 0.4, giving a scale of 0.8.
    EXPECT_FLOAT_EQ((1 - 0.8f * 15 / 20) * 2, plain.ChooseShadowLook(15, 2).scale) << "lower bodies cast bigger shadows";
    EXPECT_EQ(255, k_faction_color[1][0]);
    EXPECT_EQ(87, k_faction_color[3][1]);
}

TEST_F(SubstanceShadowTest, ASelectedRingShrinksTo07AndGrowsBackIn600ms)
{
    GameUnit target(KIND_NPC);
    target.SetGUID(MakeGuid(KIND_NPC, 6));
    target.m_footprintDiameter = 1.2f; // ring size 1
    hero->SetTargetGuid(target.GetGUID());
    // Selecting the body by its own GUID starts the pulse.
    target.OnSelect(target.GetGUID());
    std::vector<float> scales;
    // No time is passed in: each call to ChooseShadowLook moves the pulse on by one frame, so
    // asking twice in a frame would run it at double speed. Growing by 0.3 over about 18 frames
    // adds under 0.02 per call, which the tolerance on the first sample allows for.
    for (int t = 0; t < 1000; t += 33)
        scales.push_back(target.ChooseShadowLook(15, 2).scale);
    EXPECT_NEAR(0.7f, scales.front(), 0.02f);
    // If the ring never fills, grown is the sample count, 31, and 31 * 33 = 1023 fails the 600 ms
    // check.
    const size_t grown = size_t(std::find_if(scales.begin(), scales.end(), [](float s) { return s >= 0.999f; }) -
                                scales.begin());
    for (size_t i = 1; i < grown; ++i)
        EXPECT_GT(scales[i], scales[i - 1]) << "grows every frame until full, frame " << i;
    EXPECT_NEAR(600, int(grown) * 33, 40) << "about 600 ms";
    EXPECT_FLOAT_EQ(1.0f, scales.back());
    target.OnSelect(1);
    EXPECT_EQ(0, target.m_selectPulse) << "another object selected";
}

TEST_F(SubstanceShadowTest, TheQuestRingPulsesBetween115And13)
{
    QuestFish quest;
    quest.m_footprintDiameter = 1.2f;
    // Both start outside the expected range, so the first sample replaces them.
    float low = 10, high = 0;
    int resets = 0;
    for (int frame = 0; frame < 80; ++frame) {
        const float scale = quest.ChooseShadowLook(15, 2).scale;
        low = std::min(low, scale);
        high = std::max(high, scale);
        // Counts the frames on which the pulse wraps to 0. At 33 ms a frame, 1200 ms are passed on
        // the 37th, so 80 frames see wraps at about 37 and 74.
        resets += quest.m_questPulse == 0;
    }
    EXPECT_NEAR(1.15f, low, 0.01f);
    EXPECT_NEAR(1.3f, high, 0.01f);
    EXPECT_EQ(2, resets) << "a 1200 ms period over 80 frames of 33 ms";
}

} // namespace
