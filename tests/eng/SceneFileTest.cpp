/*
 * Round-trips scene graphs through XML and checks the reloaded tree, the written text and the
 * messages logged on the way. The fixture supplies one scene manager over a test driver and a real
 * file system; the round-trip test makes a second one to load into, so nothing left in the saved
 * scene can pass for loaded data. Trees are flattened to text for comparison, and a user-data
 * serializer records the callbacks that loading makes. The tests for bad input write their XML by
 * hand, into a file or a memory buffer.
 */
#include "eng/io/CAttributes.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/CMemoryReadFile.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ISceneNodeAnimatorFactory.h"
#include "eng/scene/ISceneUserDataSerializer.h"
#include "support/ImageLogRecorder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
namespace test_SceneFileTest {

using namespace eng;
using namespace eng::scene;

namespace {

// One class serves both directions. While saving, collectUserData supplies data; while loading,
// the other two callbacks append to the lists in call order, so a test can check the order as well
// as the content.
struct TagSerializer : ISceneUserDataSerializer {
    std::vector<std::string> Created;
    std::vector<std::string> Applied;
    void notifyNodeCreated(ISceneNode* node) override { Created.push_back(node->getName()); }
    void applyUserData(ISceneNode* node, io::IAttributes* data) override
    {
        Applied.push_back(std::string(node->getName()) + "=" + data->getString("Tag").c_str());
    }
    io::IAttributes* collectUserData(ISceneNode* node) override
    {
        // Nodes other than lamp carry no user data, which is why the round-trip test expects
        // exactly one applied entry, lamp=bright.
        if (std::string(node->getName()) != "lamp")
            return nullptr;
        // Returned with its creation reference still held, since nothing here drops it.
        io::IAttributes* data = new io::CAttributes();
        data->addString("Tag", "bright");
        return data;
    }
};

struct SceneFileTest : ::testing::Test {
    // Members are initialised in declaration order, and makeManager, the initializer of manager,
    // uses both driver and fileSystem. They must therefore stay above it; this also means they are
    // destroyed after it.
    testkit::SceneTestDriver driver;
    // The false makes the pointer adopt the reference that creation already gave. Adding another
    // would keep the object alive after the test.
    boost::intrusive_ptr<io::IFileSystem> fileSystem{io::createFileSystem(), false};
    boost::intrusive_ptr<CSceneManager> manager = makeManager();
    // Named after the running test, so that tests do not overwrite each other's files.
    std::string path = testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";

    boost::intrusive_ptr<CSceneManager> makeManager()
    {
        return boost::intrusive_ptr<CSceneManager>(new CSceneManager(&driver, fileSystem, nullptr, nullptr, nullptr),
                                                   false);
    }
    // The written file is UTF-32LE; the tests look at its ASCII text.
    static std::string read(const std::string& name)
    {
        std::stringstream s;
        s << std::ifstream(name, std::ios::binary).rdbuf();
        const std::string bytes = s.str();
        std::string text;
        // Skips the first four-byte unit, then keeps the lowest byte of each one, which comes
        // first in little-endian order: 41 00 00 00 gives "A". The bound drops an incomplete unit
        // at the end, and a missing or empty file gives an empty string.
        for (size_t i = 4; i + 3 < bytes.size(); i += 4)
            text += bytes[i];
        return text;
    }
    // Reports true when xmllint or iconv is not installed, so the tests still run there, only
    // without this check.
    static bool wellFormed(const std::string& name)
    {
        if (std::system("command -v xmllint >/dev/null 2>&1 && command -v iconv >/dev/null 2>&1") != 0)
            return true;
        // A pipe's status is that of its last command, so the result is xmllint's verdict on the
        // converted text.
        return std::system(("iconv -f UTF-32LE -t UTF-8 '" + name + "' | xmllint --noout - 2>/dev/null").c_str()) == 0;
    }
    // Type, name, position and animators of each node, depth first.
    static void describe(ISceneNode* node, std::string& out, int depth = 0)
    {
        std::ostringstream s;
        // One space of indent per level makes the depth part of the text: lamp, under group under
        // world, gets two spaces, so a node reloaded at another level changes the string.
        s << std::string(depth, ' ') << node->getType() << " " << node->getName() << " " << node->getID() << " ("
          << node->getPosition().X << "," << node->getPosition().Y << "," << node->getPosition().Z << ")";
        for (ISceneNodeAnimator* a : node->getAnimators())
            s << " anim" << a->getType();
        out += s.str() + "\n";
        for (ISceneNode* child = node->getChildren().front(); child; child = child->SiblingLink.Next)
            describe(child, out, depth + 1);
    }
    std::string describe(CSceneManager& m)
    {
        std::string out;
        describe(m.getRootSceneNode(), out);
        return out;
    }
};

TEST_F(SceneFileTest, SavedSceneReloadsIntoAnEqualTree)
{
    ISceneNode* root = manager->getRootSceneNode();
    root->setName("world");
    root->setID(7);
    manager->setAmbientLight(video::SColorf(0.25f, 0.5f, 0.75f, 1));
    ISceneNode* group = manager->addSceneNode("empty");
    group->setName("group");
    group->setPosition(core::vector3d<f32>(1, 2, 3));
    ISceneNode* lamp = manager->addSceneNode("light", group);
    lamp->setName("lamp");
    lamp->setID(12);
    ISceneNode* spinner = manager->addSceneNode("dummyTransformation", group);
    spinner->setName("spinner");
    // The drop releases the reference the factory returned; the node keeps the animator alive.
    manager->getSceneNodeAnimatorFactory(0)->createSceneNodeAnimator("rotation", spinner)->drop();
    ISceneNode* debug = manager->addSceneNode("empty", spinner);
    // A debug object is left out of the file together with everything below it, even though
    // underDebug is not marked itself.
    debug->setIsDebugObject(true);
    manager->addSceneNode("empty", debug)->setName("underDebug");
    manager->addSceneNode("billBoard")->setName("board");

    TagSerializer saving;
    ASSERT_TRUE(manager->saveScene(path.c_str(), &saving));
    EXPECT_TRUE(wellFormed(path));
    const std::string text = read(path);
    EXPECT_EQ(text.find("underDebug"), std::string::npos);

    boost::intrusive_ptr<CSceneManager> loaded = makeManager();
    TagSerializer loading;
    ASSERT_TRUE(loaded->loadScene(path.c_str(), &loading));
    // The original still has the debug branch, which the file never held, so it must go before the
    // two trees can match.
    debug->remove();
    EXPECT_EQ(describe(*loaded), describe(*manager));
    EXPECT_EQ(loaded->getAmbientLight().b, 0.75f);
    EXPECT_EQ(loading.Applied, std::vector<std::string>{"lamp=bright"});
    // Children are reported before their parent: lamp and spinner, then their group, then board,
    // and the root last.
    const std::vector<std::string> created = {"lamp", "spinner", "group", "board", "world"};
    EXPECT_EQ(loading.Created, created);
}

TEST_F(SceneFileTest, AnimatorsWriteTheirTypeFirstAndADebugOnlyChildWritesNoNode)
{
    ISceneNode* debug = manager->addSceneNode("empty");
    debug->setIsDebugObject(true);
    manager->getSceneNodeAnimatorFactory(0)->createSceneNodeAnimator("flyCircle", manager->getRootSceneNode())->drop();
    ASSERT_TRUE(manager->saveScene(path.c_str()));
    const std::string text = read(path);
    EXPECT_NE(text.find("<eng_scene>"), std::string::npos);
    EXPECT_EQ(text.find("<node"), std::string::npos);
    EXPECT_NE(text.find("AmbientLight"), std::string::npos);
    const size_t animators = text.find("<animators>");
    ASSERT_NE(animators, std::string::npos);
    const size_t firstAttribute = text.find("name=\"", animators);
    // The first name attribute after the tag must be Type; 12 is the length of the compared text,
    // its trailing space included.
    EXPECT_EQ(text.compare(firstAttribute, 12, "name=\"Type\" "), 0) << text.substr(animators, 200);
    EXPECT_NE(text.find("value=\"flyCircle\"", animators), std::string::npos);
}

TEST_F(SceneFileTest, UnknownNodeTypeIsLoggedAndSkippedWithItsSubtree)
{
    const char* scene = "<?xml version=\"1.0\"?>\n"
                        "<eng_scene>\n"
                        " <attributes><string name=\"Name\" value=\"top\" /></attributes>\n"
                        " <node type=\"bogus\">\n"
                        "  <attributes><string name=\"Name\" value=\"strange\" /></attributes>\n"
                        "  <node type=\"empty\"><attributes><string name=\"Name\" value=\"lost\" />"
                        "</attributes></node>\n"
                        " </node>\n"
                        " <gadget/>\n"
                        " <node type=\"empty\"><attributes><string name=\"Name\" value=\"kept\" /></attributes>\n"
                        "  <animators><attributes><string name=\"Type\" value=\"nonsense\" /></attributes>"
                        "<attributes><string name=\"Type\" value=\"rotation\" /></attributes></animators>\n"
                        "  <materials><attributes><int name=\"x\" value=\"1\" /></attributes></materials>\n"
                        "  <node type=\"empty\"/>\n"
                        " </node>\n"
                        "</eng_scene>\n";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before loadScene opens it.
    std::ofstream(path) << scene;
    testkit::ImageLogRecorder log;
    ASSERT_TRUE(manager->loadScene(path.c_str()));
    EXPECT_TRUE(log.contains("Could not create scene node of unknown type|bogus", ELL_INFORMATION));
    EXPECT_TRUE(log.contains("gadget", ELL_INFORMATION));
    ISceneNode* root = manager->getRootSceneNode();
    EXPECT_STREQ(root->getName(), "top");
    // This node has a valid type and is lost only because its parent could not be created.
    EXPECT_EQ(root->getSceneNodeFromName("lost"), nullptr);
    EXPECT_EQ(root->getSceneNodeFromName("strange"), nullptr);
    ISceneNode* kept = root->getSceneNodeFromName("kept");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getParent(), root);
    // Two animators are listed; nonsense yields none and does not stop rotation after it from
    // being made.
    EXPECT_EQ(kept->getAnimators().size(), 1u);
    EXPECT_NE(kept->getChildren().front(), nullptr) << "an empty node element still makes its node";
}

TEST_F(SceneFileTest, FilesThatCannotBeReadFail)
{
    testkit::ImageLogRecorder log;
    EXPECT_FALSE(manager->loadScene((testing::TempDir() + "no_such_scene.xml").c_str()));
    EXPECT_TRUE(log.contains("Unable to open scene file", ELL_ERROR));
    // The casts pick the file overload; a bare nullptr would fit the path overload too.
    EXPECT_FALSE(manager->loadScene((io::IReadFile*)nullptr));
    EXPECT_FALSE(manager->saveScene((io::IWriteFile*)nullptr));
    EXPECT_FALSE(manager->saveScene((testing::TempDir() + "no/such/dir/x.xml").c_str()));
}

TEST_F(SceneFileTest, DeeplyNestedNodesAreCutOffNotOverflowed)
{
    // Builds 5000 balanced levels. Loading still succeeds, and only the warning tells that the
    // deeper nodes were dropped.
    std::string scene = "<eng_scene>";
    for (int i = 0; i < 5000; ++i)
        scene += "<node type=\"empty\">";
    for (int i = 0; i < 5000; ++i)
        scene += "</node>";
    scene += "</eng_scene>";
    boost::intrusive_ptr<io::IReadFile> file(
        new io::CMemoryReadFile(scene.data(), (long)scene.size(), "deep.xml", false), false);
    testkit::ImageLogRecorder log;
    EXPECT_TRUE(manager->loadScene(file.get()));
    EXPECT_TRUE(log.contains("nested too deeply", ELL_WARNING));
}

} // namespace

}  // namespace test_SceneFileTest
}  // namespace
