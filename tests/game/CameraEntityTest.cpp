/*
 * Checks the follow camera's arithmetic and its frame-by-frame behaviour. The two CameraAngles
 * tests call static helpers and need no scene. The remaining tests share a fixture that aims the
 * scene's camera at a known target, calls Update with 33 ms steps and reads back target, eye,
 * angles and distance. The focus tests reach the same camera through ObjectMgr and GameUnit
 * instead. Configuration figures, the frame time and the game mode are globals, so whatever a test
 * changes has to be put back before the next one runs.
 */
#include "Game/engine/3d/Camera.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/SubstanceObject.h"
#include "Game/game/entities/EntityCamera.h"
#include "support/ModelTestFixture.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::core::vector3d;

TEST(CameraAngles, TargetParametersAndAnglesFromVectors)
{
    // Pitches are kept as 0 to 360, so looking down by 45 degrees reads as 360 - 45 = 315. An eye
    // 10 up and 10 along +z from the target gives that same 315 with yaw 0, and a distance of
    // sqrt(100 + 100), about 14.14.
    CTargetParam param;
    EXPECT_EQ(param.verticalAngle, 315.0f);
    EXPECT_EQ(param.horizontalAngle, 0.0f);
    EXPECT_FLOAT_EQ(param.distance, 50.1f);
    param.SetLookAt({0, 10, 10}, {0, 0, 0});
    EXPECT_NEAR(param.verticalAngle, 315.0f, 1e-3f);
    EXPECT_NEAR(param.horizontalAngle, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(param.distance, std::sqrt(200.0f));

    struct Case {
        vector3d<float> v;
        float pitch;
        float yaw;
    };
    // Yaw is 0 along +z, 90 along +x and 180 along -z; straight up is a pitch of -90, stored as
    // 270. A vector of no length must still yield 0 and 0, and starting both outputs at -1 shows
    // that they are really written.
    for (const Case& c : std::vector<Case>{{{0, 0, -1}, 0, 180}, {{0, 1, 0}, 270, 0}, {{0, 0, 0}, 0, 0}, {{1, 0, 0}, 0, 90}}) {
        float pitch = -1, yaw = -1;
        EntityCamera::GetAngleFromVector(c.v, &pitch, &yaw);
        EXPECT_NEAR(pitch, c.pitch, 1e-3f) << c.v.X << "," << c.v.Y << "," << c.v.Z;
        EXPECT_NEAR(yaw, c.yaw, 1e-3f) << c.v.X << "," << c.v.Y << "," << c.v.Z;
    }
    // Either output may be null. There is nothing to compare here: the call passes by returning.
    EntityCamera::GetAngleFromVector({1, 1, 1}, nullptr, nullptr);
}

TEST(CameraAngles, NearPlaneStaysOnTheEyesSideOfTheSurface)
{
    struct Case {
        float pitch;
        float above;
        float result;
    };
    // The lowest pitch allowed when the eye is at -0.2: asin(0.3696) is about 21.69 degrees, less
    // 22.5 gives -0.81. The check after the loop pins that number, so a slip in this formula
    // cannot hide in the table.
    const float under = std::asin(0.3696f) * 57.29578f - 22.5f;
    // Results come back as signed degrees, so 315 returns as -45. At -0.2 a pitch of 10 is pulled
    // down to -0.81, while -45 is already below that limit and stays. At 0 a pitch of -30 is
    // raised to 22.5, and 40 at 0.1 is high enough to stay. At -0.6 and 0.6 the pitch passes
    // through unchanged.
    for (const Case& c : std::vector<Case>{{315, -0.2f, -45}, {10, -0.2f, under}, {10, -0.6f, 10},
                                           {-30, 0.0f, 22.5f}, {40, 0.1f, 40}, {-30, 0.6f, -30}})
        EXPECT_NEAR(EntityCamera::ClampPitchToSurface(c.pitch, c.above), c.result, 1e-3f)
            << c.pitch << " at " << c.above;
    EXPECT_NEAR(under, -0.81f, 0.01f);
}

// Holds the camera tests' common state: the spring factor is fixed before the base fixture is set
// up, the frame time after it, and both are restored before the base is torn down.
class CameraEntityTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        // The configuration's default spring, taken by the camera when it is made.
        savedSpring = _camSpringFactor;
        _camSpringFactor = 0.02f;
        ModelTestFixture::SetUp();
        savedFrame = Game::m_frameTime;
        // Matches the 33 that the tests hand to Update, so the global frame time and the argument
        // agree.
        Game::m_frameTime = 33;
    }
    void TearDown() override
    {
        Game::m_frameTime = savedFrame;
        _camSpringFactor = savedSpring;
        ModelTestFixture::TearDown();
    }
    // A target camera at distance 10, looking down at 45 degrees from straight behind.
    void Target(float horizontal = 0, bool smooth = true)
    {
        // The vertical angle is left at its default of 315, which is where the 45 degrees come
        // from.
        CTargetParam p;
        p.target = {100, 0, 100};
        p.distance = 10;
        p.horizontalAngle = horizontal;
        camera->SetTargetCam(p, 0);
        camera->SetSmoothing(smooth);
    }
    // Reads the height from the engine camera rather than from GetEye; the difference between the
    // two is what the shake test measures.
    float CameraY()
    {
        vector3d<float> p;
        camera->m_camera->GetPosition(&p);
        return p.Y;
    }
    int savedFrame = 33;
    float savedSpring = 0;
};

TEST_F(CameraEntityTest, AFrozenCameraIgnoresAnglesAndUpdates)
{
    // The fixture's camera starts out frozen, so the angle stays 0 and Update leaves the position
    // alone until Target() makes it a target camera.
    camera->SetTargetCamVerticalAngle(500);
    EXPECT_EQ(camera->GetVerticalAngle(), 0.0f);
    const vector3d<float> before = camera->GetPosition();
    camera->Update(33);
    EXPECT_EQ(camera->GetPosition(), before);
    Target();
    // The vertical angle is held to 280 to 410, that is 80 degrees one way and 50 the other around
    // 360: 500 becomes 410 and 200 becomes 280.
    camera->SetTargetCamVerticalAngle(500);
    EXPECT_EQ(camera->GetVerticalAngle(), 410.0f);
    camera->SetTargetCamVerticalAngle(200);
    EXPECT_EQ(camera->GetVerticalAngle(), 280.0f);
    // The inverse cosine must follow the clamped angle: 1 / cos(280 degrees) is about 5.76, not
    // the value for the 200 that was asked for.
    EXPECT_NEAR(camera->GetInvCos(), 1.0f / std::cos(280.0f * 3.14159265f / 180.0f), 1e-3f);
}

TEST_F(CameraEntityTest, TheTargetFollowsTheActorInsideTheArena)
{
    SubstanceObject actor;
    Target(0, false);
    // The overlong name only has to be harmless; the expectations below depend on the actor's
    // position alone.
    camera->SetTargetCamActor(&actor, "Bip01_Head_with_a_name_longer_than_sixty_three_characters_is_cut_here", nullptr, 0);
    struct Case {
        vector3d<float> at;
        vector3d<float> target;
    };
    // The target is the actor's position moved 2 along +z, then kept within bounds: x from 34 to
    // 158 and z from 39 to 163, with y untouched. So (80, 2, 90) gives (80, 2, 92), while the
    // actors at 0 and 200 stop at the edges.
    for (const Case& c : std::vector<Case>{{{0, 1, 0}, {34, 1, 39}}, {{200, 1, 200}, {158, 1, 163}},
                                           {{80, 2, 90}, {80, 2, 92}}}) {
        actor.SetPosition(c.at);
        camera->Update(33);
        EXPECT_EQ(camera->m_target, c.target) << c.at.X;
        // Without smoothing the eye sits on its goal: 10 back and 45 degrees up.
        EXPECT_NEAR(camera->GetEye().Y, c.target.Y + 10 * std::sin(45 * 3.14159265f / 180), 1e-3f);
    }
}

// The match's own arena bounds the view, not the default one: a fish far out in a large arena
// stays in the picture.
TEST_F(CameraEntityTest, TheTargetFollowsTheActorAcrossTheMatchsArena)
{
    PlayGround ground;
    ground.m_center = {0, 0, 0};
    // A ground 400 wide around 0 reaches from -200 to 200. The target stops 10 short of that in x,
    // at -190 and 190, and the z range is shifted by 5, from -185 to 195.
    ground.SetPlayGroundSize(400, 400);
    GameUnit unit(KIND_PLAYER);
    unit.SetPlayGround(&ground);
    Target(0, false);
    camera->SetTargetCamActor(&unit, nullptr, nullptr, 0);
    struct Case {
        vector3d<float> at;
        vector3d<float> target;
    };
    for (const Case& c : std::vector<Case>{{{-150, 1, 160}, {-150, 1, 162}},
                                           {{-588, 1, 660}, {-190, 1, 195}},
                                           {{300, 1, -300}, {190, 1, -185}}}) {
        unit.SetPosition(c.at);
        camera->Update(33);
        EXPECT_EQ(camera->m_target, c.target) << c.at.X << "," << c.at.Z;
    }
    // Detaches the unit from the local ground before the two go out of scope.
    unit.SetPlayGround(nullptr);
}

TEST_F(CameraEntityTest, JumpsAreMeasuredFromTheLastTarget)
{
    SubstanceObject actor;
    Target(30);
    camera->SetTargetCamActor(&actor, nullptr, nullptr, 0);
    actor.SetPosition({98, 0, 98});
    camera->Update(33);
    ASSERT_EQ(camera->m_target, vector3d<float>(98, 0, 100));
    // Sets the angle to 30 again at the same target, so the next move is measured from x = 98. The
    // actor stays attached, which is why its later moves still steer the camera.
    camera->SetTargetCam([] {
        CTargetParam p;
        p.target = {98, 0, 100};
        p.distance = 10;
        p.horizontalAngle = 30;
        return p;
    }(), 0);
    // From 98 to 103 is exactly 5, which still counts as a smooth move and keeps the angle. The
    // next step, 103 to 108.01, is over the limit and resets the horizontal angle to 0. Measured
    // from 98 instead of the last target, that second step would be about 10, so the 5.01 figure
    // relies on the target having moved to 103.
    actor.SetPosition({103, 0, 98});
    camera->Update(33);
    EXPECT_EQ(camera->GetHorizontalAngle(), 30.0f) << "exactly 5 units is smoothed";
    actor.SetPosition({108.01f, 0, 98});
    camera->Update(33);
    EXPECT_EQ(camera->GetHorizontalAngle(), 0.0f) << "5.01 units snaps and faces forward";
}

TEST_F(CameraEntityTest, TheSpringApproachesTheGoalAndSmoothingOffSitsOnIt)
{
    Target(0, true);
    camera->Update(33);
    const vector3d<float> first = camera->GetEye();
    camera->SetTargetCam([] {
        CTargetParam p;
        p.target = {102, 0, 100};
        p.distance = 10;
        return p;
    }(), 0);
    camera->Update(33);
    // With a horizontal angle of 0 the eye has the same x as the target, so moving the target from
    // 100 to 102 gives a goal exactly 2 away.
    const float step = camera->GetEye().X - first.X;
    EXPECT_GT(step, 0.0f);
    EXPECT_LT(step, 2.0f) << "the spring moves part of the way";
    camera->SetSmoothing(false);
    camera->Update(33);
    EXPECT_FLOAT_EQ(camera->GetEye().X, 102.0f);
}

TEST_F(CameraEntityTest, DistanceEasesOutAndShortensAtOnce)
{
    Target();
    camera->Update(33);
    camera->EaseToDistance(20);
    std::vector<float> seen;
    for (int i = 0; i < 3; ++i) {
        camera->Update(33);
        seen.push_back(camera->GetCurrentDistance());
    }
    // Each step is 0.8 of the previous step plus 0.01 of the distance still to go. From 10 towards
    // 20: 0.01 * 10 = 0.1, then 0.08 + 0.099 = 0.179, then 0.1432 + 0.09721 = 0.24041.
    EXPECT_NEAR(seen[0], 10.1f, 1e-4f);
    EXPECT_NEAR(seen[1], 10.279f, 1e-4f);
    EXPECT_NEAR(seen[2], 10.51941f, 1e-4f);
    // The cap of 500 frames keeps a stalled ease from hanging the test. The exact comparison
    // afterwards shows that the distance ends on 20 and does not run past it.
    for (int i = 0; i < 500 && camera->GetCurrentDistance() < 20; ++i)
        camera->Update(33);
    EXPECT_EQ(camera->GetCurrentDistance(), 20.0f);
    camera->EaseToDistance(5);
    camera->Update(33);
    EXPECT_EQ(camera->GetCurrentDistance(), 5.0f);
}

TEST_F(CameraEntityTest, AShakeRunsThreeHundredMillisecondsThenPutsTheCameraBack)
{
    Target(0, false);
    camera->Update(33);
    camera->Shake(0);
    std::vector<float> offsets;
    for (int i = 0; i < 11; ++i) {
        camera->Update(33);
        // Smoothing is off, so the eye rests on its goal and the difference is the shake alone.
        // Rounding to thousandths removes float noise and lets the whole list be compared exactly.
        offsets.push_back(std::round((CameraY() - camera->GetEye().Y) * 1000.0f) / 1000.0f);
    }
    // Eight frames, up to 264 ms, are displaced; from the ninth at 297 ms on, the engine camera is
    // level with the eye again.
    EXPECT_EQ(offsets, (std::vector<float>{0.01f, -0.01f, 0.01f, -0.01f, 0.01f, -0.05f, 0.05f, -0.01f, 0, 0, 0}));
}

TEST_F(CameraEntityTest, ALockedCameraStandsStill)
{
    Target(0, false);
    camera->Update(33);
    camera->SetLockCam(true);
    // The new distance is remembered while locked but not applied: the eye stays at z = 107.07,
    // and the first update after unlocking takes it to 121.21.
    camera->SetTargetCamDist(30);
    camera->Update(33);
    EXPECT_NEAR(camera->GetEye().Z, 100 + 10 * std::cos(45 * 3.14159265f / 180), 1e-3f);
    camera->SetLockCam(false);
    camera->Update(33);
    EXPECT_NEAR(camera->GetEye().Z, 100 + 30 * std::cos(45 * 3.14159265f / 180), 1e-3f);
}

TEST_F(CameraEntityTest, ClearingTheFocusUnitFreezesTheCamera)
{
    Target(0, false);
    camera->Update(33);
    ObjectMgr* objects = ObjectMgr::newInstance();
    objects->SetFocusUnit(nullptr);
    EXPECT_EQ(camera->GetCameraType(), EntityCamera::TYPE_FROZEN);
    const vector3d<float> eye = camera->GetEye();
    // Without the freeze, a distance of 30 would move the eye on the next update.
    camera->SetTargetCamDist(30);
    camera->Update(33);
    EXPECT_EQ(camera->GetEye(), eye) << "a frozen camera stays where the focus left it";
    testkit::DropActorRegistries();
}

// The focus unit takes the scene's camera: the default target parameters, then the unit's moves.
TEST_F(CameraEntityTest, TheFocusUnitTakesTheCamera)
{
    ObjectMgr* objects = ObjectMgr::newInstance();
    GameUnit unit(KIND_PLAYER);
    unit.SetGUID(MakeGuid(KIND_PLAYER, 7));
    unit.SetPosition({80, 2, 90});
    objects->SetFocusUnit(&unit);
    EXPECT_EQ(camera->GetCameraType(), EntityCamera::TYPE_TARGET);
    EXPECT_FLOAT_EQ(camera->GetCurrentDistance(), CTargetParam().distance);
    // No Update has run yet, so taking the focus must itself place the target, 2 along +z from the
    // unit.
    EXPECT_EQ(camera->m_target, vector3d<float>(80, 2, 92));
    unit.SetPosition({90, 2, 90});
    camera->Update(33);
    EXPECT_EQ(camera->m_target.X, 90.0f) << "the camera goes where the unit goes";
    // The unit is a local, so the focus is released before it is destroyed.
    objects->SetFocusUnit(nullptr);
    testkit::DropActorRegistries();
}

// The focus unit's camera stands further off the bigger the unit; modes may fix the angle or the
// distance, and the near-view modes take the short distance.
TEST_F(CameraEntityTest, TheFocusCameraDistanceFollowsScaleAndMode)
{
    // Put back by index at the end of the test, so the order here must match the one there. The
    // table uses EXPECT rather than ASSERT, so a failing row still reaches the restoring lines.
    const float saved[6] = {camDist, camAngle, _camDistDefault, _camDistScaleUnit, _camDistDefaultIpad,
                            _camDistScaleUnitIpad};
    camDist = 42;
    camAngle = 45;
    _camDistDefault = 25;
    _camDistScaleUnit = 3.1f;
    _camDistDefaultIpad = 35;
    _camDistScaleUnitIpad = 3.1f;
    _camAngleModeMap = {{7, 30.0f}};
    // Mode 12 has an entry of 70 that must lose: its row expects 48.2.
    _camDistanceModeMap = {{8, 40.0f}, {12, 70.0f}};
    // The usual distance is the default plus scale times the unit figure: 25 + 2 * 3.1 = 31.2, or
    // 35 + 6.2 = 41.2 with the ipad figures. Mode 8 replaces it with a flat 40, whatever the
    // scale. Modes 12 and 18 start from camDist, 42 + 6.2 = 48.2. Mode 7 changes only the angle,
    // and a scale of 0 leaves the bare 25.
    const struct {
        float scale;
        int mode;
        bool ipad;
        float distance;
        float angle;
    } rows[] = {
        {1, 1, false, 28.1f, 45},  {2, 1, false, 31.2f, 45}, {2, 1, true, 41.2f, 45},
        {2, 7, false, 31.2f, 30},  {2, 8, false, 40, 45},    {2, 12, false, 48.2f, 45},
        {2, 18, false, 48.2f, 45}, {2, 16, false, 31.2f, 45}, {0, 1, false, 25, 45},
    };
    for (const auto& row : rows) {
        const GameUnit::FollowCameraFigures f = GameUnit::FollowCameraFor(row.scale, row.mode, row.ipad);
        EXPECT_FLOAT_EQ(f.distance, row.distance) << row.scale << " mode " << row.mode << " ipad " << row.ipad;
        EXPECT_FLOAT_EQ(f.angle, row.angle) << row.scale << " mode " << row.mode << " ipad " << row.ipad;
    }

    ObjectMgr* objects = ObjectMgr::newInstance();
    GameUnit unit(KIND_PLAYER);
    unit.SetGUID(MakeGuid(KIND_PLAYER, 7));
    unit.m_scaleCurrent = 2;
    objects->SetFocusUnit(&unit);
    EXPECT_FLOAT_EQ(camera->GetCurrentDistance(), CTargetParam().distance) << "only the focus flag's holder sets it";
    objects->SetFocusUnit(nullptr);
    // Unlike SetFocusUnit, this applies the follow figures: 25 + 2 * 3.1 = 31.2, and an angle of
    // 45 becomes 360 - 45 = 315.
    unit.SetFocus();
    EXPECT_FLOAT_EQ(camera->GetCurrentDistance(), 31.2f);
    EXPECT_FLOAT_EQ(camera->GetVerticalAngle(), 315.0f);
    unit.m_scaleCurrent = 3;
    // Growing to scale 3 gives 25 + 9.3 = 34.3, visible at once without a camera update.
    unit.UpdateLevelChange();
    EXPECT_FLOAT_EQ(camera->GetCurrentDistance(), 34.3f) << "a growing unit takes the camera further off";
    objects->SetFocusUnit(nullptr);
    testkit::DropActorRegistries();

    // The two maps are emptied, not restored, so anything they held before this test is gone.
    _camAngleModeMap.clear();
    _camDistanceModeMap.clear();
    camDist = saved[0];
    camAngle = saved[1];
    _camDistDefault = saved[2];
    _camDistScaleUnit = saved[3];
    _camDistDefaultIpad = saved[4];
    _camDistScaleUnitIpad = saved[5];
}

// A unit given the camera faces along +z, except a player's fish beyond the camera in the two-goal
// modes, which faces back; its physics record takes the facing's yaw and pitch.
TEST_F(CameraEntityTest, ResettingTheCameraAngleFacesTheUnitAwayFromTheCamera)
{
    ObjectMgr::newInstance();
    // Modes 30 and 34 lie just outside the two-goal range, and the creature in mode 32 shows that
    // the kind matters as well as the mode.
    const struct {
        uint32_t kind;
        int mode;
        float dz; // the unit's z from the camera's
        float facingZ;
    } rows[] = {
        {KIND_PLAYER, 31, 5, -1}, {KIND_PLAYER, 33, 5, -1}, {KIND_PLAYER, 31, -5, 1},
        {KIND_PLAYER, 30, 5, 1},  {KIND_PLAYER, 34, 5, 1},  {KIND_NPC, 32, 5, 1},
    };
    for (const auto& row : rows) {
        game->SetGameModeID(row.mode);
        GameUnit unit(row.kind);
        unit.SetGUID(MakeGuid(row.kind, 7));
        // Taken from the camera anew for each row, so dz holds even if an earlier row moved the
        // camera.
        const float z = camera->GetPosition().Z + row.dz;
        unit.SetPosition({80, 2, z});
        // Starts the unit facing +x, so either expected facing proves that the reset turned it.
        unit.SetDirection({1, 0, 0}, 0);
        unit.ResetCameraAngle();
        const char* what = row.kind == KIND_PLAYER ? "player" : "creature";
        EXPECT_EQ(unit.GetDirection(), vector3d<float>(0, 0, row.facingZ)) << what << " in mode " << row.mode;
        // Yaw 0 faces -z here, so a unit facing +z has a yaw of pi.
        EXPECT_FLOAT_EQ(unit.m_physics.yaw, row.facingZ > 0 ? 3.14159265f : 0.0f) << what << " in mode " << row.mode;
        EXPECT_EQ(unit.m_physics.pitch, 0.0f);
        // Takes the actor off the camera before this row's unit is destroyed at the end of the
        // loop body.
        camera->SetTargetCamActor(nullptr, nullptr, nullptr, 1);
    }
    game->SetGameModeID(0);
    testkit::DropActorRegistries();
}

} // namespace
