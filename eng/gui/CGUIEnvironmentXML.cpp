// GUI files: element trees as "eng_gui" documents, and the root's own attributes.
#include "eng/gui/CGUIEnvironment.h"
#include "eng/io/CAttributesXML.h"
#include "eng/io/IAttributes.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/io/IWriteFile.h"
#include "eng/io/IXMLReader.h"
#include "eng/io/IXMLWriter.h"
#include "eng/os/Printer.h"

#include <cwchar>

namespace eng {
namespace gui {

namespace {

// Deepest element nesting read from a GUI file.
constexpr u32 MaxGUIDepth = 64;

// A node without a name matches nothing, so callers may test the reader at whatever node it stands
// on.
bool isNamed(io::IXMLReader* reader, const wchar_t* name)
{
    const wchar_t* nodeName = reader->getNodeName();
    return nodeName && std::wcscmp(nodeName, name) == 0;
}

bool isElementNode(io::IXMLReader* reader) { return isNamed(reader, L"element") || isNamed(reader, L"eng_gui"); }

} // namespace

bool CGUIEnvironment::saveGUI(const char* filename, IGUIElement* start)
{
    if (!FileSystem)
        return false;
    io::IWriteFile* file = FileSystem->createAndWriteFile(filename, false);
    if (!file)
        return false;
    const bool result = saveGUI(file, start);
    // This gives up the reference that createAndWriteFile returned. The overload taking a file
    // leaves that file's reference count alone, so a caller who opens the file keeps ownership of
    // it.
    file->drop();
    return result;
}

bool CGUIEnvironment::saveGUI(io::IWriteFile* file, IGUIElement* start)
{
    if (!file || !FileSystem)
        return false;
    io::IXMLWriter* writer = FileSystem->createXMLWriter(file);
    if (!writer)
        return false;
    writer->writeXMLHeader();
    // A null start saves the whole tree from the environment down, which yields an "eng_gui" root.
    // A start other than the environment yields a bare "element" at the top instead.
    writeGUIElement(writer, start ? start : this);
    writer->drop();
    return true;
}

// Writes a node before its children and recurses in child order, so the nesting of the tags
// mirrors the tree. A node that serializes no attributes gets no tag of its own, and its children
// are then written at the level where it would have stood.
void CGUIEnvironment::writeGUIElement(io::IXMLWriter* writer, IGUIElement* node)
{
    if (!writer || !node || !FileSystem)
        return;
    io::IAttributes* attributes = FileSystem->createEmptyAttributes(nullptr);
    if (!attributes)
        return;
    node->serializeAttributes(attributes);

    // Decided once, after serialization, and used for both the opening and the closing tag, so the
    // two stay balanced.
    const bool tagged = attributes->getAttributeCount() != 0;
    const wchar_t* name = node == this ? L"eng_gui" : L"element";
    if (tagged) {
        if (node == this) {
            writer->writeElement(name, false);
        } else {
            // The type name is what readGUIElement later hands to addGUIElement to rebuild the
            // element. The root needs none, since its tag name alone identifies it.
            const core::stringw type = core::stringc2stringw(node->getTypeName());
            writer->writeElement(name, false, L"type", type.c_str());
        }
        writer->writeLineBreak();
        writer->writeLineBreak();
        io::CXMLAttributesWriter attributesWriter(writer, false, L"attributes");
        attributesWriter.write(attributes);
        writer->writeLineBreak();
    }
    // Sub-elements are left out because their owner creates them itself, as CGUIFileOpenDialog
    // does with its list box. Saving them would produce a second copy on loading.
    for (IGUIElement* child : node->getChildren())
        if (!child->isSubElement())
            writeGUIElement(writer, child);
    if (tagged) {
        writer->writeClosingTag(name);
        writer->writeLineBreak();
        writer->writeLineBreak();
    }
    attributes->drop();
}

bool CGUIEnvironment::loadGUI(const char* filename, IGUIElement* parent)
{
    io::IReadFile* file = FileSystem ? FileSystem->createAndOpenFile(filename) : nullptr;
    if (!file) {
        os::Printer::log("Unable to open gui file", filename ? filename : "", ELL_ERROR);
        return false;
    }
    const bool result = loadGUI(file, parent);
    file->drop();
    return result;
}

bool CGUIEnvironment::loadGUI(io::IReadFile* file, IGUIElement* parent)
{
    if (!file) {
        os::Printer::log("Unable to open GUI file", ELL_ERROR);
        return false;
    }
    io::IXMLReader* reader = FileSystem ? FileSystem->createXMLReader(file) : nullptr;
    if (!reader) {
        os::Printer::log("GUI is not a valid XML file", file->getFileName(), ELL_ERROR);
        return false;
    }
    // Each call handles one top-level node together with what is nested in it, returning at the
    // closing tag, so this loop goes on with whatever follows.
    while (reader->read())
        readGUIElement(reader, parent);
    reader->drop();
    return true;
}

void CGUIEnvironment::readGUIElement(io::IXMLReader* reader, IGUIElement* node) { readGUIElement(reader, node, 0); }

void CGUIEnvironment::readGUIElement(io::IXMLReader* reader, IGUIElement* node, u32 depth)
{
    if (!reader)
        return;
    const io::EXML_NODE type = reader->getNodeType();
    if (type == io::EXN_NONE || type == io::EXN_ELEMENT_END || type == io::EXN_UNKNOWN)
        return;
    // Bounds the recursion, and with it the stack a file can use up. The outermost element has
    // depth 0, so depths 0 to 64 are read and 65 is refused.
    if (depth > MaxGUIDepth) {
        os::Printer::log("GUI file nests its elements too deeply", ELL_ERROR);
        return;
    }

    // The file's own attributes (the skin) belong to the environment; its elements go under the
    // parent the caller named, not silently onto the root.
    IGUIElement* target = nullptr;
    if (isNamed(reader, L"eng_gui")) {
        target = this;
        if (!node)
            node = this;
    } else if (isNamed(reader, L"element")) {
        const core::stringc typeName = core::stringw2stringc(reader->getAttributeValue(L"type"));
        // The new element becomes both the receiver of the attributes and the parent of the nested
        // elements. If creation fails the loop below still runs, because the reader has to get
        // past the nested content to this element's closing tag.
        node = target = addGUIElement(typeName.c_str(), node);
        if (!node)
            os::Printer::log("Could not create GUI element of unknown type", typeName.c_str(), ELL_WARNING);
    } else {
        node = nullptr;
    }

    while (reader->read()) {
        if (reader->getNodeType() == io::EXN_ELEMENT) {
            if (isNamed(reader, L"attributes")) {
                io::IAttributes* attributes = FileSystem->createEmptyAttributes(Driver);
                if (!attributes)
                    continue;
                io::CXMLAttributesReader attributesReader(reader, true, L"attributes");
                attributesReader.read(attributes);
                // The block is read even without a target, which moves the reader past its
                // entries; the values are then simply discarded.
                if (target)
                    target->deserializeAttributes(attributes);
                attributes->drop();
            } else if (isElementNode(reader)) {
                // The nested call consumes its own closing tag, so the next element end seen in
                // this loop belongs to this level.
                readGUIElement(reader, node, depth + 1);
            } else {
                const core::stringc name = core::stringw2stringc(reader->getNodeName());
                os::Printer::log("Found unknown element in GUI file", name.c_str(), ELL_WARNING);
            }
        } else if (reader->getNodeType() == io::EXN_ELEMENT_END && isElementNode(reader)) {
            return;
        }
    }
}

void CGUIEnvironment::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    // Without a skin nothing is added, and writeGUIElement then writes no "eng_gui" tag around the
    // children.
    if (!CurrentSkin)
        return;
    out->addEnum("Skin", CurrentSkin->getType(), GUISkinTypeNames);
    CurrentSkin->serializeAttributes(out, options);
}

void CGUIEnvironment::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (in->existsAttribute("Skin")) {
        const s32 type = in->getEnum("Skin", GUISkinTypeNames);
        // A negative value means the name is not in GUISkinTypeNames. The current skin then stays
        // as it is, and the skin attributes in the file are not applied to it.
        if (type < 0) {
            os::Printer::log("GUI file names an unknown skin type", ELL_WARNING);
        } else {
            // A skin of the right type is kept and only updated, so the object is replaced just
            // when the type differs. The type has to be settled first, because the remaining
            // attributes are read by the skin itself.
            if (!CurrentSkin || (s32)CurrentSkin->getType() != type) {
                IGUISkin* skin = createSkin((EGUI_SKIN_TYPE)type);
                setSkin(skin);
                skin->drop();
            }
            CurrentSkin->deserializeAttributes(in, options);
        }
    }
    // The root's rectangle is not taken from the file: it follows the present screen. With a
    // driver at 800 by 600 it becomes (0, 0) to (800, 600), and without a driver it is empty.
    RelativeRect = AbsoluteRect = Driver ? core::rect<s32>(0, 0, Driver->getScreenSize().Width,
                                                             Driver->getScreenSize().Height)
                                         : core::rect<s32>(0, 0, 0, 0);
}

} // namespace gui
} // namespace eng
