// The scene manager's making by name: meshes through its loaders and cache, nodes and
// animators through its factories, and whole trees to and from "eng_scene" XML files.
#include "eng/scene/CSceneManager.h"

#include "eng/io/CAttributesXML.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/io/IWriteFile.h"
#include "eng/io/IXMLWriter.h"
#include "eng/os/Printer.h"
#include "eng/scene/CColladaBinaryFileLoader.h"
#include "eng/scene/CDefaultSceneNodeAnimatorFactory.h"
#include "eng/scene/CDefaultSceneNodeFactory.h"
#include "eng/scene/IMeshCache.h"
#include "eng/scene/IMeshLoader.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ISceneUserDataSerializer.h"

#include <cwchar>

namespace eng {
namespace scene {

namespace {

// These names are used for writing as well as reading. Changing one changes the files that
// saveScene makes and stops loadScene from recognising files written before.
const wchar_t* const SceneElement = L"eng_scene";
const wchar_t* const NodeElement = L"node";
const wchar_t* const TypeAttribute = L"type";
const wchar_t* const AttributesElement = L"attributes";
const wchar_t* const MaterialsElement = L"materials";
const wchar_t* const AnimatorsElement = L"animators";
const wchar_t* const UserDataElement = L"userData";

// Deepest node nesting read from a file; deeper subtrees are skipped whole.
constexpr u32 MaxNodeDepth = 256;

// Null on either side is no match, even null against null, so a reader's node name can be passed
// without a test.
bool same(const wchar_t* a, const wchar_t* b) { return a && b && std::wcscmp(a, b) == 0; }

typedef boost::intrusive_ptr<io::IAttributes> AttributesPtr;

// Consumes the rest of the current element, however deep, without recursion.
void skipElement(io::IXMLReader* reader)
{
    // Starts at 1 for the element whose opening tag was already read. For a node holding one
    // attributes element, the count goes 1, 2 at the inner opening tag, 1 at its end tag and 0 at
    // the node's own. Running out of input ends the loop too.
    u32 open = 1;
    while (open > 0 && reader->read()) {
        if (reader->getNodeType() == io::EXN_ELEMENT)
            ++open;
        else if (reader->getNodeType() == io::EXN_ELEMENT_END)
            --open;
    }
}

} // namespace

// Node factories and mesh loaders are asked from the back, so those added after these defaults
// take precedence over them. Animator factories are asked from the front, so there the earlier
// entry wins. The false arguments take over the references that new gave.
void CSceneManager::registerDefaultFactories()
{
    NodeFactories.emplace_back(new CDefaultSceneNodeFactory(this, CursorControl, FileSystem), false);
    AnimatorFactories.emplace_back(new CDefaultSceneNodeAnimatorFactory(this, CursorControl), false);
    MeshLoaders.emplace_back(new CColladaBinaryFileLoader(this, FileSystem), false);
}

// Null is ignored, which lets getMesh call its loaders without a test. The stored pointer adds its
// own reference, so the caller keeps the one it had.
void CSceneManager::addExternalMeshLoader(IMeshLoader* loader)
{
    if (loader)
        MeshLoaders.emplace_back(loader);
}

void CSceneManager::registerSceneNodeFactory(ISceneNodeFactory* factory)
{
    if (factory)
        NodeFactories.emplace_back(factory);
}

void CSceneManager::registerSceneNodeAnimatorFactory(ISceneNodeAnimatorFactory* factory)
{
    if (factory)
        AnimatorFactories.emplace_back(factory);
}

ISceneNodeFactory* CSceneManager::getSceneNodeFactory(u32 index) const
{
    return index < NodeFactories.size() ? NodeFactories[index].get() : nullptr;
}

ISceneNodeAnimatorFactory* CSceneManager::getSceneNodeAnimatorFactory(u32 index) const
{
    return index < AnimatorFactories.size() ? AnimatorFactories[index].get() : nullptr;
}

// Tries the cache, then opens the file and offers it to the loaders until one makes a mesh. The
// cache is asked and filled with the name as given, while the loaders' extension test sees a
// lower-case copy.
boost::intrusive_ptr<IAnimatedMesh> CSceneManager::getMesh(const char* fileName)
{
    if (!fileName)
        return nullptr;
    if (boost::intrusive_ptr<IAnimatedMesh> cached = MeshCache->getMeshByFilename(fileName))
        return cached;
    // Having no file system gives a null file and so takes the same error path as a file that
    // can't be opened.
    boost::intrusive_ptr<io::IReadFile> file(FileSystem ? FileSystem->createAndOpenFile(fileName) : nullptr, false);
    if (!file) {
        os::Printer::log("Could not load mesh, because file could not be opened.", fileName, ELL_ERROR);
        return nullptr;
    }
    core::stringc lowered(fileName);
    // Changes only the letters A to Z, whatever the locale: 'M' is 77, and 77 - 65 + 97 gives 109,
    // which is 'm'. Other bytes stay as they are.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    boost::intrusive_ptr<IAnimatedMesh> mesh;
    for (auto loader = MeshLoaders.rbegin(); loader != MeshLoaders.rend() && !mesh; ++loader) {
        if (!(*loader)->isALoadableFileExtension(lowered.c_str()))
            continue;
        // A loader tried earlier may have read part of the file before giving up, so each one
        // starts from the beginning.
        file->seek(0, false);
        mesh = (*loader)->createMesh(file.get());
        if (mesh)
            MeshCache->addMesh(fileName, mesh);
    }
    file.reset();
    if (mesh)
        os::Printer::log("Loaded mesh", fileName, ELL_INFORMATION);
    else
        os::Printer::log("Could not load mesh, file format seems to be unsupported", fileName, ELL_ERROR);
    return mesh;
}

ISceneNode* CSceneManager::addSceneNode(const char* typeName, ISceneNode* parent)
{
    if (!parent)
        parent = Root;
    // Going from the back lets a factory registered later replace a default type by answering to
    // the same name.
    for (auto factory = NodeFactories.rbegin(); factory != NodeFactories.rend(); ++factory)
        if (ISceneNode* node = (*factory)->addSceneNode(typeName, parent))
            return node;
    return nullptr;
}

void CSceneManager::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    // The three keys must match those in deserializeAttributes. The options argument is not used.
    out->addString("Name", Root->getName());
    out->addInt("Id", Root->getID());
    out->addColorf("AmbientLight", AmbientLight);
}

void CSceneManager::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    Root->setName(in->getString("Name"));
    Root->setID(in->getInt("Id"));
    AmbientLight = in->getColorf("AmbientLight");
    Root->setPosition(core::vector3d<f32>(0, 0, 0));
    Root->setRotation(core::quaternion(0, 0, 0, 1));
    Root->setScale(core::vector3d<f32>(1, 1, 1));
    Root->setVisible(true);
    Root->setAutomaticCulling(CULLING_OFF);
    Root->setIsDebugObject(false);
    // Has to follow the position, rotation and scale, so that the absolute transform is worked out
    // from the new values.
    Root->updateAbsolutePosition(false);
}

// ---- writing

bool CSceneManager::saveScene(const char* fileName, ISceneUserDataSerializer* serializer)
{
    boost::intrusive_ptr<io::IWriteFile> file(FileSystem ? FileSystem->createAndWriteFile(fileName, false) : nullptr,
                                              false);
    return file && saveScene(file.get(), serializer);
}

bool CSceneManager::saveScene(io::IWriteFile* file, ISceneUserDataSerializer* serializer)
{
    // These tests come before any output, so a missing file, file system or writer fails with
    // nothing written.
    if (!file || !FileSystem)
        return false;
    boost::intrusive_ptr<io::IXMLWriter> writer(FileSystem->createXMLWriter(file), false);
    if (!writer)
        return false;
    writer->writeXMLHeader();
    writeSceneNode(writer.get(), Root, serializer);
    return true;
}

// Asks the factories in the same order as addSceneNode. A type that none of them names gives an
// empty string instead of null, because writeSceneNode converts the result without a test.
const char* CSceneManager::nodeTypeName(const ISceneNode* node) const
{
    for (auto factory = NodeFactories.rbegin(); factory != NodeFactories.rend(); ++factory)
        if (const char* name = (*factory)->getCreateableSceneNodeTypeName((E_SCENE_NODE_TYPE)node->getType()))
            return name;
    return "";
}

// Writes a node depth first: its attributes, materials, animators and user data, then its children
// inside the same element. A debug object is left out together with its whole subtree.
void CSceneManager::writeSceneNode(io::IXMLWriter* writer, ISceneNode* node, ISceneUserDataSerializer* serializer)
{
    if (!node || node->isDebugObject())
        return;
    // Kept for the closing tag as well. The root gets no type attribute because loading fills the
    // existing root and never creates one.
    const wchar_t* element = node == Root ? SceneElement : NodeElement;
    if (node == Root) {
        writer->writeElement(element, false);
    } else {
        const core::stringw type = core::stringc2stringw(nodeTypeName(node));
        writer->writeElement(element, false, TypeAttribute, type.c_str());
    }
    writer->writeLineBreak();
    writer->writeLineBreak();

    AttributesPtr attributes(FileSystem->createEmptyAttributes(CurrentDriver), false);
    if (node == Root)
        serializeAttributes(attributes.get());
    else
        node->serializeAttributes(attributes.get());
    if (attributes->getAttributeCount() != 0) {
        io::CXMLAttributesWriter(writer, false).write(attributes.get());
        writer->writeLineBreak();
    }
    if (node->getMaterialCount() > 0 && CurrentDriver) {
        writer->writeElement(MaterialsElement);
        writer->writeLineBreak();
        writer->writeClosingTag(MaterialsElement);
        writer->writeLineBreak();
    }
    // writeAnimators clears and refills the attributes object passed here, so the node's own
    // attributes must have been written by now.
    if (!node->getAnimators().empty())
        writeAnimators(writer, node, attributes.get());
    // The serializer hands over a reference, which the pointer releases at the end of the block. A
    // null result means this node gets no user data element.
    if (serializer)
        if (AttributesPtr userData{serializer->collectUserData(node), false}) {
            writer->writeLineBreak();
            writer->writeElement(UserDataElement);
            io::CXMLAttributesWriter(writer, false).write(userData.get());
            writer->writeClosingTag(UserDataElement);
            writer->writeLineBreak();
            writer->writeLineBreak();
        }
    // Follows the sibling links until null, so the file keeps the children in their order in the
    // tree.
    for (ISceneNode* child = node->getChildren().front(); child; child = child->SiblingLink.Next)
        writeSceneNode(writer, child, serializer);
    attributes.reset();
    writer->writeClosingTag(element);
    writer->writeLineBreak();
    writer->writeLineBreak();
}

// Writes one attributes block for each animator, with its type name under "Type", the key that
// applyAnimator looks up.
void CSceneManager::writeAnimators(io::IXMLWriter* writer, ISceneNode* node, io::IAttributes* attributes)
{
    writer->writeElement(AnimatorsElement);
    for (ISceneNodeAnimator* animator : node->getAnimators()) {
        // Without this, values of the previous animator would turn up in the next one's block.
        attributes->clear();
        const char* type = nullptr;
        // Stops at the first factory that knows the type, going from the front as applyAnimator
        // does.
        for (auto factory = AnimatorFactories.begin(); factory != AnimatorFactories.end() && !type; ++factory)
            type = (*factory)->getCreateableSceneNodeAnimatorTypeName(animator->getType());
        attributes->addString("Type", type ? type : "");
        animator->serializeAttributes(attributes);
        io::CXMLAttributesWriter(writer, false).write(attributes);
    }
    writer->writeClosingTag(AnimatorsElement);
    writer->writeLineBreak();
}

// ---- reading

bool CSceneManager::loadScene(const char* fileName, ISceneUserDataSerializer* serializer)
{
    // A null name opens nothing and is logged as an empty string.
    boost::intrusive_ptr<io::IReadFile> file(FileSystem && fileName ? FileSystem->createAndOpenFile(fileName)
                                                                    : nullptr,
                                             false);
    if (!file) {
        os::Printer::log("Unable to open scene file", fileName ? fileName : "", ELL_ERROR);
        return false;
    }
    return loadScene(file.get(), serializer);
}

bool CSceneManager::loadScene(io::IReadFile* file, ISceneUserDataSerializer* serializer)
{
    if (!file) {
        os::Printer::log("Unable to open scene file", ELL_ERROR);
        return false;
    }
    boost::intrusive_ptr<io::IXMLReader> reader(FileSystem ? FileSystem->createXMLReader(file) : nullptr, false);
    if (!reader) {
        os::Printer::log("Scene is not a valid XML file", file->getFileName(), ELL_ERROR);
        return false;
    }
    // The null parent means that only an eng_scene element is accepted. Whatever else comes first
    // gives a null node, but readChildElements reads on from it, and an eng_scene met there still
    // leads to the root.
    while (reader->read())
        readSceneNode(reader.get(), nullptr, serializer, 0);
    return true;
}

// Finds or makes the node for the element just read. With a null parent only eng_scene counts and
// gives the existing root; with a parent only a node element counts and is created through the
// factories. The children of an unknown type get a null parent in turn, so they are read but not
// created.
ISceneNode* CSceneManager::nodeOfElement(io::IXMLReader* reader, ISceneNode* parent)
{
    if (reader->getNodeType() != io::EXN_ELEMENT)
        return nullptr;
    const wchar_t* name = reader->getNodeName();
    if (!parent)
        return same(name, SceneElement) ? Root : nullptr;
    if (!same(name, NodeElement))
        return nullptr;
    const core::stringc type = core::stringw2stringc(reader->getAttributeValueSafe(TypeAttribute));
    for (auto factory = NodeFactories.rbegin(); factory != NodeFactories.rend(); ++factory)
        if (ISceneNode* node = (*factory)->addSceneNode(type.c_str(), parent))
            return node;
    os::Printer::log("Could not create scene node of unknown type", type.c_str(), ELL_INFORMATION);
    return nullptr;
}

// Calls itself through readChildElements, so the depth test bounds the stack a file can use:
// depths 0 to 255 are read and an element at 256 is skipped.
void CSceneManager::readSceneNode(io::IXMLReader* reader, ISceneNode* parent, ISceneUserDataSerializer* serializer,
                                  u32 depth)
{
    if (depth >= MaxNodeDepth) {
        os::Printer::log("Scene file nodes nested too deeply; the subtree is skipped", ELL_WARNING);
        // The reader must end up behind this element's end tag. Otherwise the caller would take an
        // end tag from inside the subtree for its own and stop too early.
        skipElement(reader);
        return;
    }
    ISceneNode* node = nodeOfElement(reader, parent);
    // Runs for a null node too, because the reader still has to get past the element's contents.
    readChildElements(reader, node, nullptr, serializer, depth);
    // By now the attributes, animators, user data and children have been read, so children are
    // notified before their parent. The root is notified as well.
    if (node && serializer)
        serializer->notifyNodeCreated(node);
}

// The root goes through the manager, which also restores the ambient light. A null node, from an
// element that made none, is ignored.
void CSceneManager::applyNodeAttributes(ISceneNode* node, io::IAttributes* attributes)
{
    if (node == Root)
        deserializeAttributes(attributes);
    else if (node)
        node->deserializeAttributes(attributes);
}

void CSceneManager::applyAnimator(ISceneNode* node, io::IAttributes* attributes)
{
    if (!node)
        return;
    const core::stringc type = attributes->getString("Type");
    // The first factory to make the animator ends the search. A type that none of them knows is
    // passed over without a message.
    for (const auto& factory : AnimatorFactories)
        if (ISceneNodeAnimator* animator = factory->createSceneNodeAnimator(type.c_str(), node)) {
            // The attributes are read before drop, since the animator may not outlive the
            // reference given up there.
            animator->deserializeAttributes(attributes);
            animator->drop();
            return;
        }
}

// Reads up to the end of a "node" or "eng_scene" element (endName null) or of the named one.
void CSceneManager::readChildElements(io::IXMLReader* reader, ISceneNode* node, const wchar_t* endName,
                                      ISceneUserDataSerializer* serializer, u32 depth)
{
    while (reader->read()) {
        const wchar_t* name = reader->getNodeName();
        if (reader->getNodeType() == io::EXN_ELEMENT_END) {
            // The conditional binds more loosely than ||, so both element names belong to the case
            // where endName is null. Other end tags are passed over.
            if (endName ? same(name, endName) : same(name, NodeElement) || same(name, SceneElement))
                return;
            continue;
        }
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        if (same(name, AttributesElement)) {
            AttributesPtr attributes(FileSystem->createEmptyAttributes(CurrentDriver), false);
            io::CXMLAttributesReader(reader, false).read(attributes.get());
            applyNodeAttributes(node, attributes.get());
        } else if (same(name, MaterialsElement)) {
            readAttributesElements(reader, MaterialsElement, [](io::IAttributes*) {});
        } else if (same(name, AnimatorsElement)) {
            // The function runs once for each attributes block, so every block in the element
            // stands for one animator.
            readAttributesElements(reader, AnimatorsElement,
                                   [&](io::IAttributes* attributes) { applyAnimator(node, attributes); });
        } else if (same(name, UserDataElement)) {
            // The element is read to its end even without a serializer or node, which keeps its
            // attributes blocks from being applied to the node by this loop.
            readAttributesElements(reader, UserDataElement, [&](io::IAttributes* attributes) {
                if (serializer && node)
                    serializer->applyUserData(node, attributes);
            });
        } else if (same(name, NodeElement) || same(name, SceneElement)) {
            // A null node is passed on as a null parent, which keeps nodes below an unknown type
            // from being created.
            readSceneNode(reader, node, serializer, depth + 1);
        } else {
            // Only the opening tag is passed over; the contents of the unknown element go through
            // this same loop.
            os::Printer::log("Unknown element found in eng_scene file", core::stringw2stringc(name).c_str(),
                             ELL_INFORMATION);
        }
    }
}

// Calls apply once for each attributes block until the end tag endName or the end of the input.
// The same object serves all blocks and is released on return, so apply must use the values at
// once and not keep the bare pointer.
void CSceneManager::readAttributesElements(io::IXMLReader* reader, const wchar_t* endName,
                                           const std::function<void(io::IAttributes*)>& apply)
{
    AttributesPtr attributes(FileSystem->createEmptyAttributes(CurrentDriver), false);
    while (reader->read()) {
        if (reader->getNodeType() == io::EXN_ELEMENT_END && same(reader->getNodeName(), endName))
            return;
        if (reader->getNodeType() == io::EXN_ELEMENT && same(reader->getNodeName(), AttributesElement)) {
            io::CXMLAttributesReader(reader, false).read(attributes.get());
            apply(attributes.get());
        }
    }
}

} // namespace scene
} // namespace eng
