/*
 * Checks how a scene manager turns names into nodes, animators and meshes, through its default
 * factories, its mesh loaders and its mesh cache. Apart from one stand-alone loader check, the
 * tests share a fixture that builds a fresh manager over a test driver and a file system, and they
 * judge results by type, reference count and what hangs under the root node. The mesh tests
 * register small loaders of their own and write real files for them into the temp directory. The
 * .bdae tests also touch the resource file manager reached through a static pointer, so state
 * there outlives a test unless the fixture undoes it.
 */
#include "support/ResFileManagerListener.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/io/CAttributes.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Timer.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CColladaBinaryFileLoader.h"
#include "eng/scene/CDefaultSceneNodeAnimatorFactory.h"
#include "eng/scene/CDefaultSceneNodeFactory.h"
#include "eng/scene/CMesh.h"
#include "eng/scene/CMeshSceneNode.h"
#include "eng/scene/CTerrainSceneNode.h"
#include "eng/scene/IAnimatedMeshSceneNode.h"
#include "eng/scene/IMeshCache.h"
#include "eng/scene/IMeshLoader.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "support/ImageLogRecorder.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
namespace test_SceneFactoriesTest {

using namespace eng;
using namespace eng::scene;

namespace {

struct SceneFactoriesTest : ::testing::Test {
    testkit::SceneTestDriver driver;
    // The false makes the pointer take over the reference the object was created with instead of
    // adding a second one, which would leak. Member order matters too: the manager's initializer
    // uses the driver and the file system, so both must be declared above it, and they are
    // destroyed after it.
    boost::intrusive_ptr<io::IFileSystem> fileSystem{io::createFileSystem(), false};
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, fileSystem, nullptr, nullptr, nullptr),
                                                false};
    ISceneNodeFactory& nodes() { return *manager->getSceneNodeFactory(0); }
    ISceneNodeAnimatorFactory& animators() { return *manager->getSceneNodeAnimatorFactory(0); }
    ISceneNode* root() { return manager->getRootSceneNode(); }
};

TEST_F(SceneFactoriesTest, TheManagerRegistersTheDefaultFactories)
{
    // The counts are asserted, not just expected, because nodes() and animators() dereference
    // entry 0 without a null check.
    ASSERT_EQ(manager->getRegisteredSceneNodeFactoryCount(), 1u);
    ASSERT_EQ(manager->getRegisteredSceneNodeAnimatorFactoryCount(), 1u);
    EXPECT_NE(dynamic_cast<CDefaultSceneNodeFactory*>(&nodes()), nullptr);
    EXPECT_NE(dynamic_cast<CDefaultSceneNodeAnimatorFactory*>(&animators()), nullptr);
}

TEST_F(SceneFactoriesTest, NodeTypeTableByIndexAndCode)
{
    // The order is part of the check: position i here must be index i in the factory's table.
    const char* names[] = {"cube",         "sphere",    "text",   "terrain",   "skyBox",
                           "shadowVolume", "mesh",      "light",  "empty",     "dummyTransformation",
                           "camera",       "billBoard", "animatedMesh", "particleSystem", "cameraMaya",
                           "cameraFPS"};
    ASSERT_EQ(nodes().getCreatableSceneNodeTypeCount(), 16u);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_STREQ(nodes().getCreateableSceneNodeTypeName(i), names[i]);
        // Goes from index to type code and back to a name, so the lookup by code must agree with
        // the lookup by index for all sixteen entries.
        EXPECT_STREQ(nodes().getCreateableSceneNodeTypeName(nodes().getCreateableSceneNodeType(i)), names[i]);
    }
    EXPECT_EQ(nodes().getCreateableSceneNodeType(16), ESNT_UNKNOWN);
    // The u suffix selects the overload that takes an index; the next line passes an enum value
    // and so reaches the one that takes a type code. Both answer null when there is no entry.
    EXPECT_EQ(nodes().getCreateableSceneNodeTypeName(16u), nullptr);
    EXPECT_EQ(nodes().getCreateableSceneNodeTypeName(ESNT_BATCH), nullptr);
    EXPECT_EQ(nodes().getCreateableSceneNodeType(1), MAKE_SCENE_NODE_TYPE('s', 'p', 'h', 'r'));
}

TEST_F(SceneFactoriesTest, NodesByNameAreExactAndHeldByTheirParent)
{
    ISceneNode* sphere = manager->addSceneNode("sphere");
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->getParent(), root());
    // The returned pointer is borrowed: the parent owns the node, so the caller must not drop it.
    EXPECT_EQ(sphere->getReferenceCount(), 1) << "the parent's reference only";
    auto* mesh = dynamic_cast<CMeshSceneNode*>(sphere);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->getMesh());
    EXPECT_EQ(mesh->getMesh()->getMeshBuffer(0)->VertexStreams->getVertexCount(), 274u);

    // Three ways to get null: the wrong case, a name that is listed in the type table but cannot
    // be made by this call, and a null name.
    EXPECT_EQ(manager->addSceneNode("Sphere"), nullptr);
    EXPECT_EQ(manager->addSceneNode("shadowVolume"), nullptr);
    EXPECT_EQ(manager->addSceneNode(nullptr), nullptr);

    auto* terrain = dynamic_cast<CTerrainSceneNode*>(manager->addSceneNode("terrain"));
    ASSERT_NE(terrain, nullptr);
    // The mask keeps the lowest three bits and ignores the rest. 0x5 is binary 101, so bits 0 and
    // 2 must be set and bit 1 must be clear.
    EXPECT_EQ(terrain->getMesh()->getMeshBuffer(0)->VertexStreams->getAttributeMask() & 0x7u, 0x5u)
        << "position and the second texture coordinates";

    ISceneNode* cube = manager->addSceneNode("cube");
    ASSERT_NE(cube, nullptr);
    // A cube reports the general mesh type. The names below are held to a stricter rule: the type
    // of the node must lead back to the very name it was made from.
    EXPECT_EQ(cube->getType(), ESNT_MESH);
    const char* made[] = {"text",      "terrain",    "skyBox",       "mesh",          "light",
                          "empty",     "dummyTransformation", "billBoard", "animatedMesh", "particleSystem"};
    for (const char* name : made) {
        ISceneNode* node = manager->addSceneNode(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_STREQ(nodes().getCreateableSceneNodeTypeName((E_SCENE_NODE_TYPE)node->getType()), name) << name;
        EXPECT_EQ(node->getID(), -1) << name;
    }
}

TEST_F(SceneFactoriesTest, CamerasBecomeActiveAndCarryTheirAnimator)
{
    // Calling the factory directly with a null parent leaves the camera unattached, yet it still
    // becomes the active one. No parent holds it, so the caller owns the reference and must drop
    // it below.
    ISceneNode* camera = nodes().addSceneNode("camera", nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getParent(), nullptr);
    EXPECT_EQ(manager->getActiveCamera(), camera);
    EXPECT_EQ(dynamic_cast<CCameraSceneNode*>(camera)->getTarget(), core::vector3d<f32>(0, 0, 100));
    camera->drop();

    struct Row {
        const char* name;
        E_SCENE_NODE_ANIMATOR_TYPE animator;
    } rows[] = {{"cameraMaya", ESNAT_CAMERA_MAYA}, {"cameraFPS", ESNAT_CAMERA_FPS}};
    for (const Row& row : rows) {
        ISceneNode* node = manager->addSceneNode(row.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(manager->getActiveCamera(), node);
        // Must stop the test on failure, since the next lines index element 0.
        ASSERT_EQ(node->getAnimators().size(), 1u);
        EXPECT_EQ(node->getAnimators()[0]->getType(), row.animator);
        EXPECT_EQ(node->getAnimators()[0]->getReferenceCount(), 1) << "held by the camera only";
    }
}

TEST_F(SceneFactoriesTest, AnimatorTableAndOutOfRange)
{
    ASSERT_EQ(animators().getCreatableSceneNodeAnimatorTypeCount(), 9u);
    for (u32 i = 0; i < 9; ++i) {
        // For animators the index equals the enum value, so reordering either the table or the
        // enum breaks this.
        EXPECT_EQ(animators().getCreateableSceneNodeAnimatorType(i), (E_SCENE_NODE_ANIMATOR_TYPE)i);
        // With a null target no node takes the animator, so the caller's reference is the one to
        // drop at the end of each pass.
        ISceneNodeAnimator* animator =
            animators().createSceneNodeAnimator(animators().getCreateableSceneNodeAnimatorTypeName(i), nullptr);
        ASSERT_NE(animator, nullptr) << i;
        EXPECT_EQ(animator->getType(), (E_SCENE_NODE_ANIMATOR_TYPE)i);
        animator->drop();
    }
    EXPECT_EQ(animators().getCreateableSceneNodeAnimatorType(9), ESNAT_UNKNOWN);
    EXPECT_EQ(animators().getCreateableSceneNodeAnimatorTypeName(9u), nullptr);
    EXPECT_EQ(animators().getCreateableSceneNodeAnimatorTypeName(ESNAT_UNKNOWN), nullptr);
    EXPECT_EQ(animators().createSceneNodeAnimator("FlyCircle", nullptr), nullptr);
    EXPECT_EQ(animators().createSceneNodeAnimator(ESNAT_UNKNOWN, nullptr), nullptr);
}

TEST_F(SceneFactoriesTest, DeletionAnimatorRemovesItsNodeFiveSecondsLater)
{
    ISceneNode* node = manager->addSceneNode("empty");
    // Read before the animator is made, so its five seconds end at now + 5000 or slightly later.
    // 4990 is therefore always too early, while 5100 leaves 100 ms for time that passes between
    // the two calls.
    const u32 now = os::Timer::getTime();
    ISceneNodeAnimator* animator = animators().createSceneNodeAnimator("deletion", node);
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(node->getAnimators().size(), 1u);
    EXPECT_EQ(animator->getReferenceCount(), 2) << "the node's and the caller's";
    // Gives up the caller's reference; from here the node alone keeps the animator alive.
    animator->drop();

    node->onAnimate(now + 4990);
    manager->drawAll();
    ASSERT_EQ(root()->getChildren().front(), node);
    node->onAnimate(now + 5100);
    manager->drawAll();
    // An empty child list yields null from front(). The node pointer must not be dereferenced any
    // more.
    EXPECT_EQ(root()->getChildren().front(), nullptr);
}

// ---- mesh loading

struct CountingLoader : IMeshLoader {
    std::string Extension;
    // When false, the loader accepts the file and reads from it but returns null, like one that
    // finds the content unusable.
    bool Makes;
    int Offers = 0;
    int Loads = 0;
    CountingLoader(std::string extension, bool makes) : Extension(std::move(extension)), Makes(makes) {}
    bool isALoadableFileExtension(const char* name) const override
    {
        const_cast<CountingLoader*>(this)->Offers++;
        // Case-sensitive, so ".msh" matches a file called "Rock.MSH" only if the manager lowers
        // the name before asking.
        return std::string(name).find(Extension) != std::string::npos;
    }
    boost::intrusive_ptr<IAnimatedMesh> createMesh(io::IReadFile* file) override
    {
        ++Loads;
        EXPECT_EQ(file->getPos(), 0);
        // Leaves the file at a position other than 0 on purpose: the position check above then
        // fails in the next loader unless the manager rewinds in between.
        file->seek(3, false);
        if (!Makes)
            return nullptr;
        return boost::intrusive_ptr<IAnimatedMesh>(new SAnimatedMesh(), false);
    }
};

struct MeshLoadingTest : SceneFactoriesTest {
    std::string dir = testing::TempDir();
    std::string write(const std::string& name)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the name is returned.
        std::ofstream(dir + name) << "some bytes";
        return dir + name;
    }
};

TEST_F(MeshLoadingTest, LoadersAreAskedFromTheLastWithTheLoweredNameAndTheMeshIsCachedAsGiven)
{
    auto* maker = new CountingLoader(".msh", true);
    auto* refuser = new CountingLoader(".msh", false);
    manager->addExternalMeshLoader(maker);
    // Registered last and therefore asked first. In the opposite order the maker would succeed at
    // once and the refuser's count would stay 0.
    manager->addExternalMeshLoader(refuser);
    const std::string name = write("Rock.MSH");

    boost::intrusive_ptr<IAnimatedMesh> mesh = manager->getMesh(name.c_str());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(refuser->Loads, 1) << "a null mesh lets the search go on";
    EXPECT_EQ(maker->Loads, 1) << "and the next loader gets the file rewound";
    EXPECT_EQ(manager->getMeshCache()->getMeshByFilename(name.c_str()), mesh);

    // With the file gone, a second getMesh can succeed only from the cache, which is keyed by the
    // name as given, capitals included.
    std::remove(name.c_str());
    EXPECT_EQ(manager->getMesh(name.c_str()), mesh) << "cached: the file is not opened again";
    EXPECT_EQ(maker->Loads, 1);
    maker->drop();
    refuser->drop();
}

TEST_F(MeshLoadingTest, MissingAndUnsupportedFilesAreLoggedFailures)
{
    testkit::ImageLogRecorder log;
    EXPECT_FALSE(manager->getMesh((dir + "nothing.msh").c_str()));
    EXPECT_TRUE(log.contains("Could not load mesh, because file could not be opened.", ELL_ERROR));
    // This file does exist, so opening succeeds and the failure comes from no loader accepting the
    // name, which logs a different message.
    const std::string name = write("rock.unknown");
    EXPECT_FALSE(manager->getMesh(name.c_str()));
    EXPECT_TRUE(log.contains("file format seems to be unsupported", ELL_ERROR));
}

TEST_F(MeshLoadingTest, MeshNodesLoadTheMeshTheirAttributeNames)
{
    // A scene file names meshes by file: one not yet loaded is loaded, not left out.
    struct FrameLoader : IMeshLoader {
        // Kept as a member so the test can recognise this exact mesh inside the animated mesh that
        // createMesh wraps around it.
        boost::intrusive_ptr<IMesh> Frame{new CMesh(), false};
        bool isALoadableFileExtension(const char* name) const override
        {
            return std::string(name).find(".msh") != std::string::npos;
        }
        boost::intrusive_ptr<IAnimatedMesh> createMesh(io::IReadFile*) override
        {
            return boost::intrusive_ptr<IAnimatedMesh>(new SAnimatedMesh(Frame), false);
        }
    };
    boost::intrusive_ptr<FrameLoader> loader(new FrameLoader(), false);
    manager->addExternalMeshLoader(loader.get());
    for (const char* type : {"mesh", "animatedMesh"}) {
        SCOPED_TRACE(type);
        // Emptied on each pass so that the later cache lookup can only find what this pass loaded.
        manager->getMeshCache()->clear();
        const std::string name = write(std::string(type) + ".msh");
        ISceneNode* node = manager->addSceneNode(type);
        ASSERT_NE(node, nullptr);
        io::CAttributes attributes;
        // Writes out the node's full attribute set first, so that only the mesh name differs when
        // it is read back.
        node->serializeAttributes(&attributes);
        attributes.setAttribute("Mesh", name.c_str());
        node->deserializeAttributes(&attributes);
        boost::intrusive_ptr<IAnimatedMesh> loaded = manager->getMeshCache()->getMeshByFilename(name.c_str());
        ASSERT_TRUE(loaded) << "the named file was loaded";
        // A plain mesh node ends up with the frame inside the loaded mesh, an animated one with
        // the loaded mesh itself.
        if (auto* meshNode = dynamic_cast<CMeshSceneNode*>(node))
            EXPECT_EQ(meshNode->getMesh(), loader->Frame);
        else
            EXPECT_EQ(dynamic_cast<IAnimatedMeshSceneNode*>(node)->getMesh(), loaded);
        std::remove(name.c_str());
    }
}

TEST(ColladaBinaryFileLoaderTest, ExtensionIsACaseSensitiveSubstring)
{
    CColladaBinaryFileLoader loader(nullptr, nullptr);
    EXPECT_TRUE(loader.isALoadableFileExtension("a/level.bdae"));
    EXPECT_TRUE(loader.isALoadableFileExtension("a/level.bdae.bak"));
    // The match looks for the lower-case text anywhere in the name: "level.bdae.bak" passes, the
    // same name in capitals does not.
    EXPECT_FALSE(loader.isALoadableFileExtension("a/level.BDAE.bak"));
    EXPECT_FALSE(loader.isALoadableFileExtension(nullptr));
}

struct BdaeLoadingTest : SceneFactoriesTest {
    authoring::SceneDatabaseBuilder builder;
    std::string path;
    // Runs before path and the inherited manager are destroyed, so the path is still valid for the
    // unload. AutoUnload is set back to true because the static instance carries it into later
    // tests.
    ~BdaeLoadingTest() override
    {
        collada::CResFileManager::Inst->unload(path.c_str());
        collada::CResFileManager::Inst->AutoUnload = true;
    }
};

TEST_F(BdaeLoadingTest, SceneHangsUnderTheRootOnceAndCountsAsLoaded)
{
    builder.addNode("plain");
    // Two key times, 0 and 1000, share six values, three per key: (0, 0, 0) and (1, 1, 1). This
    // single animation accounts for the one animator expected on the scene below.
    builder.addAnimation<float>("pos", 1, {0, 1000}, {0, 0, 0, 1, 1, 1}, "plain");
    path = testkit::registerAs(builder, "loader.bdae");
    testkit::ImageLogRecorder log;

    EXPECT_TRUE(manager->getMesh(path.c_str()));
    EXPECT_TRUE(log.contains("Loaded mesh", ELL_INFORMATION));
    EXPECT_FALSE(log.hasError());
    ISceneNode* scene = root()->getChildren().front();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<collada::CRootSceneNode*>(scene), nullptr);
    EXPECT_NE(scene->getSceneNodeFromName("plain"), nullptr);
    EXPECT_EQ(scene->getAnimators().size(), 1u);

    manager->getMesh(path.c_str());
    // The scene was the first child of the root, so having no next sibling means the repeated load
    // added nothing after it.
    EXPECT_EQ(scene->SiblingLink.Next, nullptr) << "no second copy of the scene";
}

TEST_F(BdaeLoadingTest, FileThatIsNoDatabaseAttachesNothing)
{
    // Stored in the fixture's member so that the destructor unloads this name as well, even though
    // loading fails.
    path = testing::TempDir() + "broken.bdae";
    std::ofstream(path) << "not a database at all";
    testkit::ImageLogRecorder log;
    EXPECT_FALSE(manager->getMesh(path.c_str()));
    EXPECT_EQ(root()->getChildren().front(), nullptr);
    EXPECT_TRUE(log.hasError());
}

} // namespace

}  // namespace test_SceneFactoriesTest
}  // namespace
