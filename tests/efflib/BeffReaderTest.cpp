// Effect files read into effect nodes: every record reaches its objects, one start delay per file,
// missing scenes are skipped in place, and broken files are refused without leaving anything behind.
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "EffectEditor/Efflib/Affectors.h"
#include "eng/collada/CResFileManager.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ITimelineController.h"
#include "authoring/BeffWriter.h"
#include "support/MaterialTestSupport.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {
namespace test_BeffReaderTest {

using namespace authoring;
using namespace testkit;
using efftest::Rig;
using efftest::SceneFile;
using efftest::load;
using V3 = eng::core::vector3d<float>;

namespace {

// Nothing of a refused file is left: no parts and no scene children.
void expectEmpty(const EffectImpl& effect, const std::string& what)
{
    EXPECT_TRUE(effect.GetEmitters().empty()) << what;
    EXPECT_TRUE(effect.GetNodes().empty()) << what;
    EXPECT_TRUE(effect.GetAlphaControllers().empty()) << what;
    // The list gives null at its front when the effect has no scene children.
    EXPECT_EQ(effect.getChildren().front(), nullptr) << what;
    // A root read before the failure may already have set the loop flag, so it has to be reset as
    // well.
    EXPECT_FALSE(effect.IsLoop()) << what;
}

} // namespace

TEST(BeffReaderTest, HeaderOnlyFilesAndVersions)
{
    // A file may be empty or end inside its header, in which case defaults apply, but a wrong
    // version or a node count that the bytes can't back up refuses it. The short header gives its
    // length of 8 explicitly, since its zero bytes would otherwise end the string early.
    const struct {
        const char* what;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"empty file", "", true},
        {"20-byte header without nodes", [] { return BeffWriter().Bytes(); }(), true},
        {"short header keeps the defaults", std::string("beff\x08\0\0\0", 8), true},
        {"version 7", [] { BeffWriter w; w.version = 7; return w.Bytes(); }(), false},
        {"negative node count", [] { BeffWriter w; w.nodeCount = -1; return w.Bytes(); }(), false},
        {"nodes past the end", [] { BeffWriter w; w.nodeCount = 3; return w.Bytes(); }(), false},
    };
    for (const auto& c : cases) {
        Rig rig;
        ScopedMaterialLog log;
        EXPECT_EQ(load(*rig.effect, c.bytes, "Effects/a.beff"), c.loads) << c.what;
        // Holds for both outcomes, as even the files that load contain no nodes.
        expectEmpty(*rig.effect, c.what);
        if (c.loads) {
            EXPECT_TRUE(rig.effect->IsFinished()) << c.what << ": no nodes, finished at once";
            EXPECT_STREQ(rig.effect->GetName(), "Effects/a.beff") << c.what;
        } else {
            // The name is kept just for a file that loaded, so a refused one leaves it null.
            EXPECT_EQ(rig.effect->GetName(), nullptr) << c.what;
            EXPECT_TRUE(log.Log.contains("effect file")) << c.what;
        }
    }
}

TEST(BeffReaderTest, EveryFieldReachesItsObject)
{
    // The values mostly differ from each other and from zero, so a field read from the wrong
    // offset or stored in the wrong member shows up in the checks below.
    BeffEmitter e;
    e.type = 2;
    e.soundId = 77;
    e.faceCamera = 1;
    e.flags = 2 | 8;
    e.duration = 40;
    e.startFrame = 3;
    e.emitInterval = 5;
    e.killAtEnd = -1;
    e.seekTarget = 1;
    e.randomSpeedVariation = 11;
    e.directedSpeedVariation = 12;
    e.radiusY = BeffConstant(4.0f);
    e.radiusVariation = BeffConstant(30);
    e.positionZ = BeffFloatTrack{{{0, 1.0f}, {10, 2.0f}}, true};
    // Keys are in frames and lookups in milliseconds: frame 30 is 1000 ms, so a lookup at 2000
    // lies past the last key and returns its value.
    e.direction = BeffVectorTrack{{{0, {1, 2, 3}}, {30, {0, 0, 1}}}};
    BeffParticleDef& p = e.particle;
    p.type = 3;
    p.flags = 1;
    p.life = 20;
    p.sizeVariation = -10;
    p.sameSizeVariation = 1;
    p.angleY = 0.5f;
    p.spinZVariation = 7;
    // Stored as four separate bytes, lowest first, so m_reserved[0] is 1 and m_reserved[3] is 4.
    p.reserved = 0x04030201;
    p.blendType = -1;
    p.anchorX = 2;
    p.uvRotation = 3;
    p.flipV = 1;
    p.texture = "spark.tga";
    p.colorG = BeffIntTrack{{{0, 10}, {2, 20}}};
    p.scaleY = BeffConstant(3.0f);
    // The first number is the id and the second the type, which picks the class: 0 gravity, 1
    // acceleration, 2 random, 3 vortex. The ids are chosen unlike the types so that the two can't
    // be mixed up.
    BeffAffector gravity{5, 0};
    gravity.vector = BeffConstant(std::array<float, 3>{0, -1, 0});
    BeffAffector random{6, 2};
    random.impulse = {1, 2, 3};
    random.interval = 4;
    BeffAffector vortex{7, 3};
    vortex.mode = 1;
    e.affectors = {gravity, BeffAffector{8, 1}, random, vortex};
    BeffEmitter child;
    // Sets the child apart from its parent's 40, so the order in the emitter list can be checked.
    child.duration = 99;
    e.children = {child};
    BeffWriter w;
    w.Emitter(e);

    Rig rig;
    ASSERT_TRUE(load(*rig.effect, w.Bytes()));
    ASSERT_EQ(rig.effect->GetEmitters().size(), 2u);
    // A parent is listed after its children, so index 0 is the child here.
    IEmitter* c = rig.effect->GetEmitters()[0];
    IEmitter* m = rig.effect->GetEmitters()[1];
    EXPECT_EQ(c->m_duration, 99) << "a child comes before its parent";
    EXPECT_EQ(c->getParent(), m);
    EXPECT_EQ(m->getParent(), rig.effect);
    EXPECT_EQ(m->m_type, 2);
    EXPECT_EQ(m->m_soundId, 77);
    // The effect passes on the sound id found in its emitter.
    EXPECT_EQ(rig.effect->GetSoundID(), 77);
    EXPECT_TRUE(m->m_faceCamera);
    EXPECT_FALSE(m->m_followParent);
    EXPECT_TRUE(m->m_moveNode);
    EXPECT_EQ(m->m_duration, 40);
    EXPECT_EQ(m->m_startFrame, 3);
    EXPECT_EQ(m->m_emitInterval, 5);
    EXPECT_FALSE(m->m_killAtEnd) << "true only when > 0";
    EXPECT_TRUE(m->m_seekTarget);
    EXPECT_EQ(m->m_randomSpeedVariation, 11);
    EXPECT_EQ(m->m_directedSpeedVariation, 12);
    EXPECT_EQ(m->m_radiusY.getDataAtTime(0), 4.0f);
    EXPECT_EQ(m->m_radiusVariation.getDataAtTime(0), 30);
    EXPECT_TRUE(m->m_positionZ.Loop);
    EXPECT_EQ(m->m_direction.getDataAtTime(0), V3(1, 2, 3));
    EXPECT_EQ(m->m_direction.getDataAtTime(2000), V3(0, 0, 1));
    const ParticleDesc& d = *m->m_particleDesc;
    EXPECT_EQ(d.m_particleType, 3);
    EXPECT_TRUE(d.m_moveWithEmitter);
    EXPECT_FALSE(d.m_rotateWithEmitter);
    EXPECT_EQ(d.m_life, 20);
    EXPECT_EQ(d.m_sizeVariation, -10);
    EXPECT_TRUE(d.m_sameSizeVariation);
    EXPECT_EQ(d.m_angleY, 0.5f);
    EXPECT_EQ(d.m_spinZVariation, 7);
    EXPECT_EQ(d.m_reserved[0], 1);
    EXPECT_EQ(d.m_reserved[3], 4);
    EXPECT_EQ(d.m_blendType, -1);
    EXPECT_TRUE(d.m_material) << "the blend type picks the material";
    EXPECT_EQ(d.m_anchorX, 2);
    EXPECT_EQ(d.m_uvRotation, 3);
    EXPECT_EQ(d.m_flipU, 0);
    EXPECT_EQ(d.m_flipV, 1);
    // The file stores the bare name; the folder is put in front while reading.
    EXPECT_STREQ(d.GetTextureName(), "texture/spark.tga");
    // 50 ms is 1.5 frames, cut to frame 1, which is halfway between the keys at 0 and 2: 10 + 10 /
    // 2 = 15.
    EXPECT_EQ(d.m_colorG.getDataAtTime(50), 15);
    EXPECT_EQ(d.m_scaleY.getDataAtTime(0), 3.0f);
    ASSERT_EQ(m->m_affectors.size(), 4u);
    EXPECT_EQ(m->m_affectors[0]->m_id, 5);
    auto* g = dynamic_cast<AffectorGravity*>(m->m_affectors[0]);
    // A failed cast has to stop the test here, because the next line uses the pointer.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_pullDirection.getDataAtTime(0), V3(0, -1, 0));
    EXPECT_NE(dynamic_cast<AffectorAcc*>(m->m_affectors[1]), nullptr);
    auto* r = dynamic_cast<AffectorRandom*>(m->m_affectors[2]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_impulseZ, 3.0f);
    EXPECT_EQ(r->m_interval, 4);
    auto* v = dynamic_cast<AffectorVortex*>(m->m_affectors[3]);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_mode, 1);
    // The vortex sets no vector of its own above, so this is the writer's default arriving in the
    // axis track.
    EXPECT_EQ(v->m_axisTrack.getDataAtTime(0), V3(0, 1, 0));
}

TEST(BeffReaderTest, OneStartDelayPerFileForTopLevelEmitters)
{
    const struct {
        // Columns are the file's two limits and the range the result must lie in. A negative
        // minimum gives no delay at all, a maximum below the minimum gives the minimum, and the
        // upper limit itself is left out: 10 and 20 allow 10 to 19.
        int min, max, lo, hi;
    } cases[] = {{100, 100, 100, 100}, {-5, 50, 0, 0}, {30, 10, 30, 30}, {10, 20, 10, 19}};
    for (const auto& c : cases) {
        BeffEmitter parent;
        parent.children = {BeffEmitter()};
        BeffWriter w;
        w.delayMin = c.min;
        w.delayMax = c.max;
        // Makes three emitters, listed as child, parent and the second top-level one.
        w.Emitter(parent).Emitter(BeffEmitter());
        Rig rig;
        ASSERT_TRUE(load(*rig.effect, w.Bytes())) << c.min;
        const auto& emitters = rig.effect->GetEmitters();
        ASSERT_EQ(emitters.size(), 3u);
        EXPECT_EQ(emitters[0]->m_delayTime, 0) << "children get no delay";
        EXPECT_GE(emitters[1]->m_delayTime, c.lo) << c.min;
        EXPECT_LE(emitters[1]->m_delayTime, c.hi) << c.min;
        // The delay is drawn once and shared. A draw per emitter could differ in the last case,
        // where ten values are possible.
        EXPECT_EQ(emitters[1]->m_delayTime, emitters[2]->m_delayTime) << "one delay per file";
    }
}

TEST(BeffReaderTest, MissingSceneIsSkippedWithoutShiftingLaterNodes)
{
    BeffEmitter e;
    e.duration = 77;
    // Names a node of the scene that isn't there, so the emitter has to fall back to the effect as
    // its parent.
    e.attachName = "part";
    BeffWriter w;
    // The missing root still has a loop value and three alpha keys in the file. They have to be
    // read past, or the emitter behind them would start at the wrong byte and its duration would
    // not be 77.
    w.Collada(BeffColladaRoot{"no_such_scene.bdae", 1, BeffIntTrack{{{0, 0}, {1, 9}, {2, 255}}}}).Emitter(e);
    Rig rig;
    ScopedMaterialLog log;
    ASSERT_TRUE(load(*rig.effect, w.Bytes()));
    EXPECT_TRUE(rig.effect->GetNodes().empty());
    EXPECT_FALSE(rig.effect->m_loop) << "a skipped root sets no loop";
    ASSERT_EQ(rig.effect->GetEmitters().size(), 1u);
    EXPECT_EQ(rig.effect->GetEmitters()[0]->m_duration, 77);
    EXPECT_EQ(rig.effect->GetEmitters()[0]->getParent(), rig.effect);
    EXPECT_TRUE(log.Log.contains("no_such_scene.bdae"));
}

TEST(BeffReaderTest, ColladaRootLoopsCarriesItsAlphaAndHostsAttachedEmitters)
{
    SceneFile scene("effect_scene.bdae");
    BeffEmitter attached;
    // Node names are matched without regard to case: this finds the node "part".
    attached.attachName = "PART";
    BeffEmitter unknown;
    unknown.attachName = "nothing";
    BeffWriter w;
    w.Collada(BeffColladaRoot{scene.path, 1, BeffIntTrack{{{0, 0}, {3, 90}}}}).Emitter(attached).Emitter(unknown);
    Rig rig;
    ASSERT_TRUE(load(*rig.effect, w.Bytes()));
    ASSERT_EQ(rig.effect->GetNodes().size(), 1u);
    eng::scene::ISceneNode* root = rig.effect->GetNodes()[0];
    EXPECT_EQ(root->getParent(), rig.effect);
    EXPECT_TRUE(rig.effect->IsLoop());
    // Alpha controllers are kept in a list of their own, so the emitter count below stays at two.
    ASSERT_EQ(rig.effect->GetAlphaControllers().size(), 1u);
    IEmitter* controller = rig.effect->GetAlphaControllers()[0];
    EXPECT_EQ(controller->m_alphaNode, root);
    EXPECT_EQ(controller->m_type, 5);
    // 100 ms is frame 3, exactly the root's last key.
    EXPECT_EQ(controller->m_particleDesc->m_colorA.getDataAtTime(100), 90);
    const auto& emitters = rig.effect->GetEmitters();
    ASSERT_EQ(emitters.size(), 2u);
    ASSERT_NE(emitters[0]->getParent(), nullptr);
    EXPECT_STREQ(emitters[0]->getParent()->getUID(), "part");
    EXPECT_EQ(emitters[1]->getParent(), rig.effect) << "an unknown attach name keeps the effect as parent";

    // The attached emitter moves with its node.
    emitters[0]->m_followParent = true;
    emitters[0]->m_forceUpdate = true;
    rig.effect->SetPosition(V3(0, 10, 0));
    rig.scene->getRootSceneNode()->onAnimate(33);
    // The effect was moved by 10 on Y, and the emitter gets there through its parent node, without
    // being positioned itself.
    EXPECT_EQ(emitters[0]->getAbsolutePosition(), V3(3, 10, 0));
}

TEST(BeffReaderTest, InvalidTypesAndCountsRefuseTheFile)
{
    // Puts a missing scene and a good emitter in front of the broken one, so the reader already
    // has something to clear away when it fails. The change is made to an otherwise valid emitter,
    // so nothing else can be the cause.
    auto withEmitter = [](auto change) {
        BeffEmitter e;
        change(e);
        BeffWriter w;
        w.Collada(BeffColladaRoot{"absent.bdae"}).Emitter(BeffEmitter()).Emitter(e);
        return w.Bytes();
    };
    // Covers values outside their range as well as counts and lengths the file can't hold. Emitter
    // type 5 exists in memory for alpha controllers but is refused when a file asks for it.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"node type 2", [] { BeffWriter w; w.Emitter(BeffEmitter()); BeffNode bad; bad.nodeType = 2; w.nodes.push_back(bad); return w.Bytes(); }()},
        {"emitter type 4", withEmitter([](BeffEmitter& e) { e.type = 4; })},
        {"emitter type 5", withEmitter([](BeffEmitter& e) { e.type = 5; })},
        {"blend type 3", withEmitter([](BeffEmitter& e) { e.particle.blendType = 3; })},
        {"affector type 4", withEmitter([](BeffEmitter& e) { e.affectors = {BeffAffector{1, 4}}; })},
        {"child count past the end", withEmitter([](BeffEmitter& e) { e.childCount = 1; })},
        {"negative child count", withEmitter([](BeffEmitter& e) { e.childCount = -2; })},
        {"negative text length", withEmitter([](BeffEmitter& e) { e.particle.textureBytes = -5; })},
        {"key count past the end", withEmitter([](BeffEmitter& e) { e.particle.scaleY.count = 1000; })},
    };
    for (const auto& c : cases) {
        Rig rig;
        ScopedMaterialLog log;
        EXPECT_FALSE(load(*rig.effect, c.bytes)) << c.what;
        // The good emitter read earlier must be gone too, not just the broken one.
        expectEmpty(*rig.effect, c.what);
        EXPECT_TRUE(log.Log.contains("effect file")) << c.what;
    }
}

TEST(BeffReaderTest, FilesCutAtOrInsideAnyRecordAreRefused)
{
    SceneFile scene("cut_scene.bdae");
    BeffEmitter e;
    e.attachName = "part";
    e.particle.texture = "a.tga";
    // One affector each of types 0, 2 and 3, along with a child, a texture and a scene root, gives
    // the file many kinds of records to cut at.
    e.affectors = {BeffAffector{1, 0}, BeffAffector{2, 2}, BeffAffector{3, 3}};
    e.children = {BeffEmitter()};
    BeffWriter w;
    w.Collada(BeffColladaRoot{scene.path, 0}).Emitter(e);
    const std::string full = w.Bytes();
    const auto marks = w.Marks;
    for (const auto& [record, offset] : marks) {
        // The first cut leaves the record out completely, the second ends the file one byte into
        // it.
        for (size_t cut : {offset, offset + 1}) {
            // Cuts within the first 20 bytes are skipped for the header, since such files load
            // with defaults and would fail the check below.
            if (cut <= 20 && record == "header")
                continue; // a short header keeps its defaults
            Rig rig;
            ScopedMaterialLog log;
            EXPECT_FALSE(load(*rig.effect, full.substr(0, cut))) << record << " cut at " << cut;
            expectEmpty(*rig.effect, record);
        }
    }
    Rig rig;
    // The uncut file loads with its child and parent, so the refusals above are due to the cuts
    // alone.
    EXPECT_TRUE(load(*rig.effect, full));
    EXPECT_EQ(rig.effect->GetEmitters().size(), 2u);
}

TEST(BeffReaderTest, LongTextsAreCutAndTerminated)
{
    BeffEmitter e;
    e.particle.texture = std::string(600, 'x');
    // The length covers just the 600 letters, so the reader has to end the text itself and can't
    // count on a zero from the file.
    e.particle.textureBytes = 600; // no terminating zero
    e.attachName = std::string(300, 'y');
    e.particle.scaleX = BeffConstant(6.0f);
    BeffWriter w;
    w.Emitter(e);
    Rig rig;
    ASSERT_TRUE(load(*rig.effect, w.Bytes()));
    ASSERT_EQ(rig.effect->GetEmitters().size(), 1u);
    const ParticleDesc& d = *rig.effect->GetEmitters()[0]->m_particleDesc;
    // 511 characters of the name are kept, and the folder prefix comes on top of them.
    EXPECT_EQ(std::string(d.GetTextureName()), "texture/" + std::string(511, 'x'));
    EXPECT_EQ(d.m_scaleX.getDataAtTime(0), 6.0f) << "the rest of the text is skipped, not read as fields";
}

TEST(BeffReaderTest, PathsAreReadThroughTheCache)
{
    TempDir dir;
    const std::string path = dir.file("fire.beff");
    BeffWriter w;
    w.Emitter(BeffEmitter());
    ASSERT_TRUE(WriteFileBytes(path, w.Bytes()));
    Rig rig;
    ASSERT_TRUE(rig.effect->LoadEffect(path.c_str()));
    EXPECT_EQ(rig.effect->GetEmitters().size(), 1u);
    EXPECT_GE(EffInstance::Get()->GetCacheIndex(path.c_str()), 0);
    // With the file gone from disk, the second load can succeed just from the cached bytes.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EffectImpl* again = new EffectImpl();
    EXPECT_TRUE(again->LoadEffect(path.c_str())) << "read from the cache";
    EXPECT_EQ(again->GetEmitters().size(), 1u);
    // This effect was made with new outside the rig, so the test has to detach it and then give up
    // its own reference.
    again->remove();
    again->drop();

    ScopedMaterialLog log;
    EffectImpl* missing = new EffectImpl();
    // A path that is neither cached nor on disk makes the load return false; the effect still has
    // to be released by hand.
    EXPECT_FALSE(missing->LoadEffect(dir.file("none.beff").c_str()));
    missing->remove();
    missing->drop();
}

TEST(BeffReaderTest, AFileHoldsAtMostItsBoundOfEmitters)
{
    // Every emitter may hold a thousand particles: the count a file asks for is bounded.
    const struct {
        // Children count towards the bound like their parents. One parent with the bound minus one
        // children fits exactly, while two parents with half the bound each go over it: 2 * (1 +
        // half) is more than the bound.
        int topLevel, children;
        bool loads;
    } cases[] = {{k_maxEffectEmitters, 0, true}, {k_maxEffectEmitters + 1, 0, false},
                 {1, k_maxEffectEmitters - 1, true}, {2, k_maxEffectEmitters / 2, false}};
    for (const auto& c : cases) {
        BeffEmitter parent;
        parent.children.assign((size_t)c.children, BeffEmitter());
        BeffWriter w;
        for (int i = 0; i < c.topLevel; ++i)
            w.Emitter(parent);
        Rig rig;
        ScopedMaterialLog log;
        EXPECT_EQ(load(*rig.effect, w.Bytes()), c.loads) << c.topLevel << " x " << c.children;
        if (c.loads) {
            // Both loading cases reach the bound exactly, so no emitter was dropped without
            // notice.
            EXPECT_EQ(rig.effect->GetEmitters().size(), (size_t)k_maxEffectEmitters);
        } else {
            expectEmpty(*rig.effect, "too many emitters");
            EXPECT_TRUE(log.Log.contains("emitters")) << c.topLevel;
        }
    }
}

TEST(BeffReaderTest, ColladaRootThatDoesNotLoopPlaysItsAnimationsOnce)
{
    authoring::SceneDatabaseBuilder b;
    b.addNode("part");
    // Moves "part" from (0, 0, 0) to (1, 1, 1) between its two keys, which gives the loaded scene
    // an animator to check.
    b.addAnimation<float>("pos", 1, {0, 1000}, {0, 0, 0, 1, 1, 1}, "part");
    const std::string path = testkit::registerAs(b, "animated_scene.bdae");
    for (int loop : {0, -1, 1}) {
        BeffWriter w;
        w.Collada(BeffColladaRoot{path, loop});
        Rig rig;
        ASSERT_TRUE(load(*rig.effect, w.Bytes())) << loop;
        ASSERT_EQ(rig.effect->GetNodes().size(), 1u);
        const auto& animators = rig.effect->GetNodes()[0]->getAnimators();
        // Without this the loop below would pass with nothing to look at.
        ASSERT_FALSE(animators.empty()) << "the scene's animator";
        for (eng::scene::ISceneNodeAnimator* animator : animators) {
            ASSERT_NE(animator->getTimelineCtrl(), nullptr);
            // The animators and the effect read the same number differently. Just values above
            // zero make the animation repeat, while any value but zero makes the effect loop, so
            // -1 gives a looping effect whose animations play once.
            EXPECT_EQ(animator->getTimelineCtrl()->getLoop(), loop > 0) << loop;
        }
        EXPECT_EQ(rig.effect->IsLoop(), loop != 0) << "a negative value sets both";
    }
    // The scene was registered with a manager shared by the whole program, so it is taken out
    // again for the tests that follow. The manager may not exist, hence the check.
    if (eng::collada::CResFileManager* files = eng::collada::CResFileManager::Inst)
        files->unload(path.c_str(), true);
}

}  // namespace test_BeffReaderTest
}  // namespace
