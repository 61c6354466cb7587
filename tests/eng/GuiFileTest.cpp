/*
 * Saves a small GUI tree to XML, loads it into a fresh environment and compares the result, both
 * element by element and as bytes of a second save. Further tests load the tree under a chosen
 * parent and feed the loader missing, unknown and extremely nested input. Each environment of a
 * round trip lives in its own scope, so the file is the only thing that carries state from one to
 * the next.
 */
#include "eng/gui/IGUIStaticText.h"
#include "eng/io/IReadFile.h"

#include "support/GuiTestEnvironment.h"
#include "support/ImageLogRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
namespace test_GuiFileTest {

using namespace eng;
using namespace eng::gui;
using core::rect;

namespace {

// Three texts (one a sub-element) under the root, with a skin colour changed.
void buildTree(CGUIEnvironment* env)
{
    // The four bytes of the colour differ, so a swapped channel would show after loading.
    env->getSkin()->setColor(EGDC_3D_FACE, video::SColor(0x11223344u));
    env->getSkin()->setDefaultText(EGDT_MSG_BOX_OK, L"Fine");
    // The line break in the text has to survive being written and parsed again. The ids 1 to 3 are
    // what the tests use to find the elements after loading.
    IGUIStaticText* outer = env->addStaticText(L"Outer\ntext", rect<s32>(10, 20, 200, 120), true, true, nullptr, 1);
    outer->setName("outer");
    outer->setOverrideColor(video::SColor(0xFF00FF00u));
    outer->setTextAlignment(EGUIA_CENTER, EGUIA_LOWERRIGHT);
    outer->setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_CENTER, EGUIA_SCALE);
    IGUIStaticText* inner = env->addStaticText(L"Inner", rect<s32>(5, 5, 50, 25), false, false, outer, 2);
    inner->setToolTipText(L"not written");
    env->addStaticText(L"part", rect<s32>(0, 0, 5, 5), false, false, outer, 3)->setSubElement(true);
}

TEST(GuiFile, TreeSavedToGUIXMLLoadsBackEqual)
{
    testkit::TempDir dir;
    const std::string first = dir.file("first.xml");
    const std::string second = dir.file("second.xml");
    {
        testkit::GuiTestEnvironment t;
        buildTree(t.Environment);
        ASSERT_TRUE(t.Environment->saveGUI(first.c_str()));
    }
    {
        // The first environment is already gone, so nothing found here can be left over from
        // building the tree.
        testkit::GuiTestEnvironment t;
        ASSERT_TRUE(t.Environment->loadGUI(first.c_str()));
        EXPECT_EQ(video::SColor(0x11223344u), t.Environment->getSkin()->getColor(EGDC_3D_FACE));
        EXPECT_STREQ(L"Fine", t.Environment->getSkin()->getDefaultText(EGDT_MSG_BOX_OK));
        IGUIElement* outer = t.Environment->getElementById(1);
        ASSERT_NE(nullptr, outer);
        EXPECT_EQ(t.root(), outer->parentElement());
        EXPECT_EQ(EGUIET_STATIC_TEXT, outer->elementType());
        EXPECT_STREQ("outer", outer->getName());
        EXPECT_STREQ(L"Outer\ntext", outer->getText());
        EXPECT_EQ(rect<s32>(10, 20, 200, 120), outer->relativeRect());
        IGUIElement* inner = t.Environment->getElementById(2);
        ASSERT_NE(nullptr, inner);
        EXPECT_EQ(outer, inner->parentElement());
        EXPECT_EQ(nullptr, t.Environment->getElementById(3)); // sub-elements are not written
        ASSERT_TRUE(t.Environment->saveGUI(second.c_str()));
    }
    const std::string bytes = authoring::ReadFileBytes(first);
    // Two empty files would also compare equal, so emptiness is ruled out first. The byte
    // comparison then covers attributes that are not checked one by one above, such as the
    // alignments and the override colour.
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, authoring::ReadFileBytes(second));

    // The tools are optional. The checks above have already run by now, so skipping gives up only
    // the outside opinion on the XML.
    if (std::system("command -v xmllint >/dev/null 2>&1 && command -v iconv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint or iconv missing";
    // The file is written as UTF-32LE and converted for xmllint, which prints nothing and reports
    // through its exit status whether the XML is well formed.
    const std::string cmd = "iconv -f UTF-32LE -t UTF-8 '" + first + "' | xmllint --noout - 2>/dev/null";
    EXPECT_EQ(0, std::system(cmd.c_str()));
}

TEST(GuiFile, LoadingUnderAParentPutsTheTreeThereAndTheSkinOnTheEnvironment)
{
    testkit::TempDir dir;
    const std::string file = dir.file("tree.xml");
    {
        testkit::GuiTestEnvironment t;
        buildTree(t.Environment);
        ASSERT_TRUE(t.Environment->saveGUI(file.c_str()));
    }
    testkit::GuiTestEnvironment t;
    // Id 50 stays clear of the ids 1 to 3 in the file, so the lookup below cannot find the holder
    // by mistake.
    IGUIElement* holder = t.Environment->addStaticText(L"holder", rect<s32>(100, 100, 400, 400), false, false, nullptr, 50);
    ASSERT_TRUE(t.Environment->loadGUI(file.c_str(), holder));
    IGUIElement* outer = t.Environment->getElementById(1);
    ASSERT_NE(nullptr, outer);
    EXPECT_EQ(holder, outer->parentElement());
    EXPECT_EQ(rect<s32>(100, 100, 400, 400), holder->relativeRect()) << "the file's root attributes stay off the parent";
    // The skin belongs to the environment as a whole, so its colours apply even though the
    // elements went under a holder.
    EXPECT_EQ(video::SColor(0x11223344u), t.Environment->getSkin()->getColor(EGDC_3D_FACE));
}

TEST(GuiFile, BadGUIFilesAreRefusedOrSkippedWithAMessage)
{
    testkit::TempDir dir;
    testkit::GuiTestEnvironment t;
    // The recorder has to exist before the first load, since it can only report messages logged
    // during its life.
    testkit::ImageLogRecorder log;
    EXPECT_FALSE(t.Environment->loadGUI(dir.file("missing.xml").c_str()));
    EXPECT_TRUE(log.contains("Unable to open gui file", ELL_ERROR));
    // The cast picks the overload that takes a file; a plain nullptr would fit the file name
    // version as well.
    EXPECT_FALSE(t.Environment->loadGUI((io::IReadFile*)nullptr));

    // An unknown type is skipped; its children land on the root.
    const std::string doc = "<?xml version=\"1.0\"?><eng_gui><element type=\"gadget\"><attributes/>"
                            "<element type=\"staticText\"><attributes><int name=\"Id\" value=\"9\"/></attributes>"
                            "</element></element><bogus/></eng_gui>";
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("odd.xml"), doc));
    // Loading still succeeds: the unknown type and the stray tag each cost a log message, not the
    // document.
    EXPECT_TRUE(t.Environment->loadGUI(dir.file("odd.xml").c_str()));
    IGUIElement* text = t.Environment->getElementById(9);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(t.root(), text->parentElement());
    EXPECT_TRUE(log.contains("Could not create GUI element of unknown type|gadget"));
    EXPECT_TRUE(log.contains("bogus"));

    // Nesting beyond reason is cut off instead of exhausting the stack.
    std::string deep = "<eng_gui>";
    // The elements are never closed, so the text ends 5000 levels deep.
    for (int i = 0; i < 5000; ++i)
        deep += "<element type=\"none\">";
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("deep.xml"), deep));
    // Cutting off the nesting is logged as an error but does not make the load fail.
    EXPECT_TRUE(t.Environment->loadGUI(dir.file("deep.xml").c_str()));
    EXPECT_TRUE(log.contains("nests its elements too deeply", ELL_ERROR));
}

} // namespace

}  // namespace test_GuiFileTest
}  // namespace
