/*
 * Drives the track objects that turn keyed animation records into values and write them to scene
 * nodes and lights. Records are built in memory, wrapped in an accessor and passed to a track,
 * which decodes keys, takes differences, interpolates or searches by time; other calls blend plain
 * arrays by weight. The tracks are shared instances, so the last key found travels through the
 * caller's hint argument. The final test checks which instance is selected for a record.
 */
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/MaterialTracks.h"
#include "eng/collada/RotationTracks.h"
#include "eng/collada/ScalarTracks.h"
#include "eng/collada/VectorTrackMixins.h"
#include "eng/scene/CEmptySceneNode.h"
#include "support/SceneDatabaseBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace test_ColladaTrackTest {

using namespace eng;
using namespace eng::collada;
using namespace eng::collada::animation_track;
using authoring::SceneDatabaseBuilder;

namespace {

typedef core::vector3d<f32> V3;
typedef core::quaternion Q;

template <class Mixin>
IAnimationTrackEx* vectorTrack()
{
    return CVirtualEx<CApplyValueEx<V3, Mixin>>::getInstance();
}

template <class Mixin>
IAnimationTrackEx* rotationTrack()
{
    return CVirtualEx<CApplyValueEx<Q, Mixin>>::getInstance();
}

// Compares signs too: q and -q are the same rotation but don't match here.
void expectQuat(const Q& q, f32 x, f32 y, f32 z, f32 w)
{
    EXPECT_NEAR(q.X, x, 1e-5f);
    EXPECT_NEAR(q.Y, y, 1e-5f);
    EXPECT_NEAR(q.Z, z, 1e-5f);
    EXPECT_NEAR(q.W, w, 1e-5f);
}

struct ColladaTrackTest : ::testing::Test {
    SceneDatabaseBuilder builder;
    scene::CEmptySceneNode* node = new scene::CEmptySceneNode();
    ~ColladaTrackTest() override { node->drop(); }
};

TEST_F(ColladaTrackTest, QuantisedKeysDecodeThroughOffsetAndScale)
{
    SAnimation& animation = builder.addAnimation<short>("p", 1, {0}, {-4, 2, 0});
    // A key decodes as offset + scale * stored: 10 + 0.5 * -4 = 8, 0 + 2 * 2 = 4 and 1 + 1 * 0 =
    // 1.
    animation.Offsets = {10, 0, 1};
    animation.Scales = {0.5f, 2, 1};
    V3 value;
    vectorTrack<CSceneNodePositionMixin<short>>()->getKeyBasedValue(SAnimationAccessor(&animation), 0, &value);
    EXPECT_EQ(value, V3(8, 4, 1));
}

TEST_F(ColladaTrackTest, VectorBlendsOfNoneOneAndMany)
{
    IAnimationTrackEx* track = vectorTrack<CSceneNodeScaleMixin<f32>>();
    const V3 values[2] = {V3(1, 1, 1), V3(3, 3, 3)};
    // No inputs give zero whatever the weights. A single input is returned unscaled, so weight 0.5
    // still gives 1. Two are summed without normalising: weights 1 and 1 give 1 + 3 = 4.
    struct Row {
        int count;
        float w0, w1;
        V3 expected;
    } rows[] = {{0, 1, 1, V3(0, 0, 0)}, {1, 0.5f, 0, V3(1, 1, 1)}, {2, 0.5f, 0.5f, V3(2, 2, 2)}, {2, 1, 1, V3(4, 4, 4)}};
    for (const Row& row : rows) {
        const float weights[2] = {row.w0, row.w1};
        // Starting from 9 shows that the result is written even when there are no inputs.
        V3 blended(9, 9, 9), added(9, 9, 9);
        track->getBlendedValue(values, weights, row.count, &blended);
        track->getAddedValue(values, weights, row.count, &added);
        EXPECT_EQ(blended, row.expected) << row.count;
        EXPECT_EQ(added, row.expected) << row.count;
    }
    const float weights[2] = {0.5f, 0.5f};
    track->applyBlendedValue(values, weights, 2, node, nullptr);
    EXPECT_EQ(node->getScale(), V3(2, 2, 2));
}

TEST_F(ColladaTrackTest, ComponentTracksFillFromTheDefaultOrZeros)
{
    SAnimation& animation = builder.addAnimation<f32>("z", 4, {0, 100}, {5, 7});
    // The track animates Z alone, and X and Y come from this default. For Z, key 1 gives 7, the
    // difference of the keys is 7 - 5 = 2, and halfway lies 5 + 0.5 * 2 = 6.
    animation.DefaultValue = {1, 2, 3};
    IAnimationTrackEx* track = vectorTrack<CSceneNodePositionComponentMixin<CSceneNodePositionZEx<f32>, 2, f32>>();
    SAnimationAccessor acc(&animation);
    V3 value;
    track->getKeyBasedValue(acc, 1, &value);
    EXPECT_EQ(value, V3(1, 2, 7));
    track->getKeyBasedValue(acc, 0, 1, &value);
    EXPECT_EQ(value, V3(1, 2, 2));
    track->getKeyBasedValue(acc, 0, 1, 0.5f, &value);
    EXPECT_EQ(value, V3(1, 2, 6));
    node->setPosition(V3(9, 9, 9));
    int hint = 0;
    track->applyValue(acc, 100, node, nullptr, hint, true);
    EXPECT_EQ(node->getPosition(), V3(1, 2, 7));
    EXPECT_EQ(hint, 0) << "the hinted key is kept up to the next key's time";

    animation.DefaultValue.clear();
    track->getKeyBasedValue(acc, 1, &value);
    EXPECT_EQ(value, V3(0, 0, 7));
}

TEST_F(ColladaTrackTest, TimeEntryPointsSearchThenInterpolateOrTakeTheKey)
{
    SAnimation& animation = builder.addAnimation<f32>("p", 1, {0, 100, 200}, {0, 0, 0, 10, 0, 0, 20, 0, 0});
    IAnimationTrackEx* track = vectorTrack<CSceneNodePositionMixin<f32>>();
    SAnimationAccessor acc(&animation);
    // Times before the first or after the last key clamp to that key. At 150 without interpolation
    // key 1 holds, giving 10 rather than 15.
    struct Row {
        int time;
        bool interpolate;
        f32 x;
        int key;
    } rows[] = {{-50, true, 0, 0}, {50, true, 5, 0}, {100, true, 10, 1}, {150, false, 10, 1}, {500, true, 20, 2}};
    for (const Row& row : rows) {
        V3 value;
        // Starts at the last key, so for earlier times the search has to move it back and report
        // the key used.
        int hint = 2;
        track->getValue(acc, row.time, &value, hint, row.interpolate);
        EXPECT_EQ(value.X, row.x) << row.time;
        EXPECT_EQ(hint, row.key) << row.time;
    }
    V3 relative;
    int hint = 0;
    // Two times give the change between them: 15 at 150 minus 10 at 100.
    track->getValue(acc, 100, 150, &relative, hint, true);
    EXPECT_EQ(relative.X, 5);
    V3 untouched(7, 7, 7);
    track->getValue(acc, 50, &untouched, 1.0f, true);
    EXPECT_EQ(untouched, V3(7, 7, 7));
}

TEST_F(ColladaTrackTest, LightColourBytesClampAndConvert)
{
    IAnimationTrackEx* track = vectorTrack<CLightColorMixin<u8>>();
    const u8 values[6] = {200, 0, 10, 100, 0, 20};
    const float weights[2] = {1, 1};
    u8 out[3];
    track->getBlendedValue(values, weights, 2, out);
    // 200 + 100 exceeds a byte and clamps at 255; 10 + 20 fits.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 30);
    SAnimation& animation = builder.addAnimation<u8>("c", 16, {0, 100}, {0, 10, 255, 255, 5, 0});
    // Without quantisation the bytes are used as stored. Halfway from 0 to 255 is 127.5, truncated
    // to 127.
    animation.Quantization.reset();
    SAnimationAccessor acc(&animation);
    track->getKeyBasedValue(acc, 0, 1, 0.5f, out);
    EXPECT_EQ(out[0], 127);
    // Differences wrap where blends clamp: 5 - 10 becomes 251 as a byte.
    track->getKeyBasedValue(acc, 0, 1, out);
    EXPECT_EQ(out[1], u8(5 - 10));
    boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
    const u8 colour[3] = {255, 128, 0};
    // Bytes are divided by 255 on the way in, with alpha set to 1, and retrieveValue must restore
    // the same three bytes.
    track->applyValue(colour, light.get(), nullptr);
    EXPECT_FLOAT_EQ(light->DiffuseColor.g, 128 / 255.0f);
    EXPECT_EQ(light->DiffuseColor.a, 1.0f);
    track->retrieveValue(light.get(), out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 128);
    EXPECT_EQ(out[2], 0);
}

TEST_F(ColladaTrackTest, RotationBlendsAndProducts)
{
    IAnimationTrackEx* track = rotationTrack<CSceneNodeQuaternionMixin<f32>>();
    const f32 h = std::sqrt(0.5f);
    const Q a(0, 0, h, h), b(h, 0, 0, h);
    const Q values[2] = {a, b};
    Q out;
    // A first weight of 1 yields the first value, even with 0.5 on the second.
    const float first[2] = {1, 0.5f};
    track->getBlendedValue(values, first, 2, &out);
    expectQuat(out, a.X, a.Y, a.Z, a.W);
    const float none[2] = {0, 0};
    track->getBlendedValue(values, none, 2, &out);
    expectQuat(out, 0, 0, 0, 1);
    // Weights count by their ratio: 0.3 / (0.3 + 0.3) = 0.5, so the result is the midpoint
    // although they don't sum to 1.
    const float half[2] = {0.3f, 0.3f};
    track->getBlendedValue(values, half, 2, &out);
    Q mid;
    mid.slerp(a, b, 0.5f);
    expectQuat(out, mid.X, mid.Y, mid.Z, mid.W);
    const float ones[2] = {1, 1};
    track->getAddedValue(values, ones, 2, &out);
    // The later value multiplies from the left; a * b would be another rotation.
    const Q ba = b * a;
    expectQuat(out, ba.X, ba.Y, ba.Z, ba.W);
    const float minusOne[1] = {-1};
    track->getAddedValue(values, minusOne, 1, &out);
    expectQuat(out, 0, 0, -h, h);
    Q neg;
    // The two ends are the same rotation with opposite signs, so no turning is needed; the result
    // takes the sign of the second end.
    neg.slerp(a, a * -1.0f, 0.3f);
    expectQuat(neg, 0, 0, -h, -h);
}

TEST_F(ColladaTrackTest, AngleTracksTurnAboutTheDefaultAxis)
{
    const f32 pi = 3.14159265f;
    // Keys are angles in radians about the axis in the default value. At time 50 the angle is pi /
    // 2, and a quaternion stores half of it, hence sin and cos of pi / 4.
    SAnimation& animation = builder.addAnimation<f32>("r", 7, {0, 100}, {0, pi});
    animation.DefaultValue = {0, 0, 1};
    IAnimationTrackEx* track = rotationTrack<CSceneNodeQuaternionAngleMixin<f32>>();
    int hint = 0;
    track->applyValue(SAnimationAccessor(&animation), 50, node, nullptr, hint, true);
    expectQuat(node->getRotation(), 0, 0, std::sin(pi / 4), std::cos(pi / 4));
    Q self;
    track->getKeyBasedValue(SAnimationAccessor(&animation), 1, 1, &self);
    expectQuat(self, 0, 0, 0, 1);
}

TEST_F(ColladaTrackTest, ScalarTracks)
{
    const f32 four = 4;
    const float half = 0.5f;
    f32 out = 0;
    // Unlike in the vector tracks, a single scalar is scaled by its weight: 4 * 0.5 = 2.
    CFloatEx::s_Instance.getBlendedValue(&four, &half, 1, &out);
    EXPECT_EQ(out, 2);
    SAnimation& weights = builder.addAnimation<f32>("w", 14, {0, 100}, {1, 3});
    // The two-key form returns the value at the second key, 1, and not the difference 1 - 3.
    CWeightEx::s_Instance.getKeyBasedValue(SAnimationAccessor(&weights), 1, 0, &out);
    EXPECT_EQ(out, 1);

    // Visible means a key of at least 1, taken without interpolation though it is requested: at
    // 250 the key 0.999 holds, whereas interpolating towards 2.5 would give about 1.75 and show
    // the node.
    SAnimation& visibility = builder.addAnimation<f32>("v", 20, {0, 100, 200, 300}, {0, 1, 0.999f, 2.5f});
    struct Row {
        int time;
        bool visible;
    } rows[] = {{50, false}, {100, true}, {250, false}, {300, true}};
    for (const Row& row : rows) {
        CVisibilityEx::s_Instance.applyValue(SAnimationAccessor(&visibility), row.time, node, nullptr, true);
        EXPECT_EQ(bool(node->getFlags() & scene::ISceneNode::NODE_VISIBLE), row.visible) << row.time;
    }
    // Both weighted sums are 0.5, yet the results differ: a 0 entry turns the blend off when it
    // has weight and doesn't count at weight 0.
    const u32 pair[2] = {1, 0};
    const float equal[2] = {0.5f, 0.5f}, firstOnly[2] = {0.5f, 0};
    u32 word = 7;
    CVisibilityEx::s_Instance.getBlendedValue(pair, equal, 2, &word);
    EXPECT_EQ(word, 0u);
    CVisibilityEx::s_Instance.getBlendedValue(pair, firstOnly, 2, &word);
    EXPECT_EQ(word, 1u);
}

TEST_F(ColladaTrackTest, TextureTransformMatrixAndBlend)
{
    // Field 2 is the angle in degrees. Entries 8 and 9 hold the offset that keeps the centre (0.5,
    // 0.5) fixed: the turn takes it to (-0.5, 0.5), so (1, 0) is added.
    core::CMatrix4<f32> m = CTextureTransformEx::getMatrix({{0, 0, 90, 1, 1}});
    EXPECT_NEAR(m[0], 0, 1e-5f);
    EXPECT_NEAR(m[1], 1, 1e-5f);
    EXPECT_NEAR(m[4], -1, 1e-5f);
    EXPECT_NEAR(m[8], 1, 1e-5f);
    EXPECT_NEAR(m[9], 0, 1e-5f);
    m = CTextureTransformEx::getMatrix({{0, 0, 0, 1, 1}});
    EXPECT_FALSE(m.getDefinitelyIdentityMatrix());
    const STextureTransform values[2] = {{{1, 2, 3, 1, 1}}, {{3, 4, 5, 3, 3}}};
    const STextureTransform before[2] = {values[0], values[1]};
    const float weights[2] = {0.5f, 0.5f};
    STextureTransform out;
    CTextureTransformEx::s_Instance.getBlendedValue(values, weights, 2, &out);
    const f32 expected[5] = {2, 3, 4, 2, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out.Field[i], expected[i]);
        EXPECT_EQ(values[1].Field[i], before[1].Field[i]);
    }
    SAnimation& rotation = builder.addAnimation<f32>("uv", 107, {0, 100}, {0, 90});
    // The record animates the angle alone: halfway to 90 is 45, and the other four fields come
    // from the default.
    rotation.DefaultValue = {0.5f, 0, 0, 2, 2};
    int hint = 0;
    CTextureTransformEx::s_Instance.getValue(SAnimationAccessor(&rotation), 50, &out, hint, true);
    const f32 rotated[5] = {0.5f, 0, 45, 2, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out.Field[i], rotated[i]);
}

TEST_F(ColladaTrackTest, MaterialComponentTrackKeepsTheDefault)
{
    SAnimation& animation = builder.addAnimation<u8>("m", 104, {0}, {99});
    animation.Quantization.reset();
    animation.DefaultValue = {10, 20, 30, 40};
    // The last template argument picks component 2, so that byte takes the key and the others keep
    // the default.
    IAnimationTrackEx* track = CMaterialTrack<u8[4], u8, 4, video::SColor, 2>::getInstance();
    u8 out[4];
    track->getKeyBasedValue(SAnimationAccessor(&animation), 0, out);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[2], 99);
    EXPECT_EQ(out[3], 40);
    u8 untouched[4] = {1, 2, 3, 4};
    track->retrieveValue(nullptr, untouched);
    EXPECT_EQ(untouched[0], 1);
}

TEST_F(ColladaTrackTest, SelectionByTypeStorageAndComponents)
{
    // A negative storage leaves the record without quantisation. The record dies with the call,
    // but the returned track is a shared instance and outlives it.
    auto select = [&](int type, int storage, int valueType = 6, int perKey = 1, u32 mask = 15, int target = 4) {
        SAnimation animation;
        animation.Channel.ChannelType = type;
        if (storage >= 0)
            animation.Quantization.reset(new SQuantization{storage});
        animation.Value = SValueDesc{valueType, perKey};
        animation.Components = SComponentSelection{mask, target};
        return CColladaDatabase::getAnimationTrackEx(&animation);
    };
    // Storage picks the key type: none for f32, 0 for char, 1 for short; 3 has no track and gives
    // null.
    EXPECT_EQ(select(1, -1), vectorTrack<CSceneNodePositionMixin<f32>>());
    EXPECT_EQ(select(1, 1), vectorTrack<CSceneNodePositionMixin<short>>());
    EXPECT_EQ(select(1, 3), nullptr);
    EXPECT_EQ(select(0, -1), nullptr);
    EXPECT_EQ(select(110, -1), nullptr);
    EXPECT_EQ(select(28, -1), &CFloatEx::s_Instance);
    EXPECT_EQ(select(15, -1), nullptr);
    EXPECT_EQ(select(7, 0), rotationTrack<CSceneNodeQuaternionAngleMixin<char>>());
    EXPECT_EQ(select(20, -1), &CVisibilityEx::s_Instance);
    EXPECT_EQ(select(106, -1), &CTextureTransformEx::s_Instance);
    // The mask picks the component by bit: 2 selects component 1, and 4 selects component 2. Two
    // bits with one value per key match nothing, and mask 0 gives the -1 track. The extra
    // parentheses keep the template commas from splitting the macro's arguments.
    EXPECT_EQ(select(104, -1, 1, 1, 2, 4), (CMaterialTrack<u8[4], u8, 4, video::SColor, 1>::getInstance()));
    EXPECT_EQ(select(104, -1, 1, 1, 3, 4), nullptr);
    EXPECT_EQ(select(104, -1, 6, 1, 4, 3), (CMaterialTrack<f32[3], f32, 3, core::vector3d<f32>, 2>::getInstance()));
    EXPECT_EQ(select(104, -1, 6, 1, 0, 3), (CMaterialTrack<f32[3], f32, 3, core::vector3d<f32>, -1>::getInstance()));
    EXPECT_EQ(select(104, -1, 6, 1, 4, 2), nullptr);
    EXPECT_EQ(CColladaDatabase::getAnimationTrackEx(nullptr), nullptr);
}

} // namespace

}  // namespace test_ColladaTrackTest
}  // namespace
