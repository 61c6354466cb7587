// Every element kind the factory makes, saved to GUI XML and loaded into a fresh environment: the
// loaded tree holds all 22 kinds, and a file saved from it loads and saves back equal.
#include "eng/gui/IGUIElementFactory.h"
#include "eng/gui/IGUITabControl.h"
#include "eng/gui/IGUITable.h"

#include "support/GuiTestEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
namespace test_GuiAllKindsTest {

using namespace eng;
using namespace eng::gui;

namespace {

// One element of every kind, each with its own id; the tab goes into the tab control.
void buildEveryKind(IGUIEnvironment* env)
{
    IGUIElement* root = env->getRootGUIElement();
    IGUIElementFactory* factory = env->getDefaultGUIElementFactory();
    ASSERT_EQ(EGUIET_COUNT, factory->getCreatableGUIElementTypeCount());
    IGUITabControl* tabs = nullptr;
    for (s32 i = 0; i < EGUIET_COUNT; ++i) {
        const EGUI_ELEMENT_TYPE type = factory->getCreateableGUIElementType(i);
        // The context menu closes when another element takes the focus: it comes last.
        if (type == EGUIET_TAB || type == EGUIET_CONTEXT_MENU)
            continue;
        IGUIElement* e = env->addGUIElement(GUIElementTypeNames[type], root);
        ASSERT_NE(nullptr, e) << GUIElementTypeNames[type];
        e->setID(100 + i);
        if (type == EGUIET_TAB_CONTROL)
            tabs = static_cast<IGUITabControl*>(e);
        if (type == EGUIET_TABLE) {
            IGUITable* table = static_cast<IGUITable*>(e);
            table->addColumn(L"name");
            table->addColumn(L"value");
            table->addRow(0);
            table->setCellText(0, 0, L"k\u00e9y");
            table->setCellText(0, 1, L"42");
        }
    }
    ASSERT_NE(nullptr, tabs);
    tabs->addTab(L"first", 150);
    IGUIElement* tab = env->addGUIElement("tab", tabs);
    ASSERT_NE(nullptr, tab);
    tab->setID(100 + EGUIET_TAB);
    tab->setText(L"second");
    // A modal screen alone writes nothing; over a window it brings the window back modal.
    IGUIElement* screen = env->addGUIElement("modalScreen", root);
    ASSERT_NE(nullptr, screen);
    env->addWindow(core::rect<s32>(10, 10, 200, 100), false, L"modal", screen, 160);
    IGUIElement* menu = env->addGUIElement("contextMenu", root);
    ASSERT_NE(nullptr, menu);
    menu->setID(100 + EGUIET_CONTEXT_MENU);
}

void collectKinds(IGUIElement* e, std::set<EGUI_ELEMENT_TYPE>& kinds)
{
    for (IGUIElement* child : e->getChildren()) {
        if (child->isSubElement())
            continue;
        kinds.insert(child->elementType());
        collectKinds(child, kinds);
    }
}

// Loads a GUI file into a fresh environment and saves it again.
void loadAndSave(const std::string& from, const std::string& to)
{
    testkit::GuiTestEnvironment t;
    ASSERT_TRUE(t.Environment->loadGUI(from.c_str()));
    ASSERT_TRUE(t.Environment->saveGUI(to.c_str()));
}

TEST(GuiAllKinds, EveryKindRoundTripsThroughGUIXML)
{
    testkit::TempDir dir;
    const std::string built = dir.file("built.xml");
    {
        testkit::GuiTestEnvironment t;
        buildEveryKind(t.Environment);
        ASSERT_TRUE(t.Environment->saveGUI(built.c_str()));
    }
    testkit::GuiTestEnvironment t;
    ASSERT_TRUE(t.Environment->loadGUI(built.c_str()));
    std::set<EGUI_ELEMENT_TYPE> kinds;
    collectKinds(t.root(), kinds);
    for (s32 i = 0; i < EGUIET_COUNT; ++i)
        EXPECT_TRUE(kinds.count((EGUI_ELEMENT_TYPE)i)) << GUIElementTypeNames[i];
    IGUIElement* table = t.Environment->getElementById(100 + EGUIET_TABLE);
    ASSERT_NE(nullptr, table);
    EXPECT_STREQ(L"k\u00e9y", static_cast<IGUITable*>(table)->getCellText(0, 0));
    IGUIElement* tabs = t.Environment->getElementById(100 + EGUIET_TAB_CONTROL);
    ASSERT_NE(nullptr, tabs);
    EXPECT_EQ(2, static_cast<IGUITabControl*>(tabs)->getTabCount());
    IGUIElement* modal = t.Environment->getElementById(160);
    ASSERT_NE(nullptr, modal);
    EXPECT_EQ(t.root(), modal->parentElement()) << "a modal screen is not written";

    const std::string first = dir.file("first.xml"), second = dir.file("second.xml");
    loadAndSave(built, first);
    loadAndSave(first, second);
    const std::string bytes = authoring::ReadFileBytes(first);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == authoring::ReadFileBytes(second)) << "the file saved back differs";
}

} // namespace

}  // namespace test_GuiAllKindsTest
}  // namespace
