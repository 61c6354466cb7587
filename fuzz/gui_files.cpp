// Loads arbitrary documents as GUI files into an environment without a driver, then writes the
// tree back out.
#include "eng/gui/CGUIEnvironment.h"
#include "eng/gui/IGUIComboBox.h"
#include "eng/gui/IGUIListBox.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/gui/IGUITabControl.h"
#include "eng/gui/IGUITable.h"
#include "eng/io/CFileSystem.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/IReadFile.h"

#include "driver/Seeds.h"
#include "support/GuiTestEnvironment.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Loads the input as a GUI document into an environment that has no driver, then saves the
// resulting tree to memory. Seeds are made the other way round: trees are built in code and
// written by the same saveGUI, so they start out in the environment's own format. The file system
// is created on first use and shared by the environments constructed directly here, while
// environments and memory files live for one call and are released with drop.
boost::intrusive_ptr<eng::io::IFileSystem>& fileSystem()
{
    // The false makes intrusive_ptr take over the reference that createFileSystem returns instead
    // of adding another one.
    static boost::intrusive_ptr<eng::io::IFileSystem> fs(eng::io::createFileSystem(), false);
    return fs;
}

std::string saved(eng::gui::CGUIEnvironment* environment)
{
    eng::io::CMemoryWriteFile* out = new eng::io::CMemoryWriteFile();
    environment->saveGUI(out);
    // Copied out before the drop below gives up the writer that holds the buffer. The explicit
    // length keeps zero bytes, at which a plain C string would stop.
    const std::string bytes((const char*)out->getBuffer(), out->getBufferSize());
    out->drop();
    return bytes;
}

// A tree of the common element kinds, saved by the environment itself.
void addCommonKinds(std::vector<std::string>& seeds)
{
    using eng::core::rect;
    testkit::GuiTestEnvironment env;
    eng::gui::IGUIEnvironment* gui = env.Environment;
    // Parent of the elements that follow, so the saved document contains nested elements and not
    // just a flat list.
    eng::gui::IGUIElement* parent = gui->addStaticText(L"panel", rect<eng::s32>(0, 0, 400, 300), true, true, nullptr, 9, true);
    gui->addButton(rect<eng::s32>(10, 10, 90, 40), parent, 1, L"OK");
    gui->addCheckBox(true, rect<eng::s32>(10, 50, 90, 70), parent, 2, L"check");
    eng::gui::IGUIListBox* list = gui->addListBox(rect<eng::s32>(100, 10, 200, 120), parent, 3);
    list->addItem(L"one");
    list->addItem(L"two");
    gui->addEditBox(L"edit", rect<eng::s32>(10, 130, 200, 150), true, parent, 4);
    gui->addScrollBar(true, rect<eng::s32>(10, 160, 200, 175), parent, 5);
    eng::gui::IGUIComboBox* combo = gui->addComboBox(rect<eng::s32>(10, 180, 200, 200), parent, 6);
    combo->addItem(L"a");
    gui->addSpinBox(L"3", rect<eng::s32>(10, 210, 90, 230), parent, 7);
    seeds.push_back(saved(env.Environment));
}

// One element of every kind, a table with cells and a tab control with its tabs.
void addEveryKind(std::vector<std::string>& seeds)
{
    using namespace eng::gui;
    CGUIEnvironment* environment = new CGUIEnvironment(fileSystem(), nullptr, nullptr);
    IGUIElement* root = environment->getRootGUIElement();
    // i serves both as the element type and as the index into the name table, so the comparisons
    // below pick out the element just created. They also test e, since creation by name may give
    // null.
    for (int i = 0; i < EGUIET_COUNT; ++i) {
        IGUIElement* e = environment->addGUIElement(GUIElementTypeNames[i], root);
        if (i == EGUIET_TAB_CONTROL && e) {
            static_cast<IGUITabControl*>(e)->addTab(L"first");
            // Adds a second tab through creation by name, with the tab control as its parent, next
            // to the one made by addTab.
            environment->addGUIElement("tab", e);
        }
        if (i == EGUIET_TABLE && e) {
            IGUITable* table = static_cast<IGUITable*>(e);
            table->addColumn(L"name");
            // Both columns and the row must exist before the cell text is set: row 0, column 1 is
            // the "value" cell.
            table->addColumn(L"value");
            table->addRow(0);
            table->setCellText(0, 1, L"cell");
        }
    }
    seeds.push_back(saved(environment));
    environment->drop();
}

} // namespace

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    addCommonKinds(seeds);
    addEveryKind(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A new environment for each input keeps the elements of one document out of the next one's
    // tree.
    eng::gui::CGUIEnvironment* environment = new eng::gui::CGUIEnvironment(fileSystem(), nullptr, nullptr);

    // The false leaves ownership of the bytes with the caller; the reader must not free the
    // fuzzer's buffer.
    eng::io::IReadFile* in = eng::io::createMemoryReadFile(data, (long)size, "fuzz.xml", false);
    environment->loadGUI(in);
    in->drop();

    eng::io::CMemoryWriteFile* out = new eng::io::CMemoryWriteFile();
    // The output is discarded. Saving matters because it walks the loaded elements and writes out
    // whatever attributes the document gave them.
    environment->saveGUI(out);
    out->drop();
    environment->drop();
    return 0;
}
