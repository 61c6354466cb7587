// Loads arbitrary documents as "eng_scene" files into a scene manager without a driver,
// then writes the tree back out.
#include "eng/io/CFileSystem.h"
#include "eng/io/CMemoryWriteFile.h"
#include "eng/io/IReadFile.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ISceneNodeAnimatorFactory.h"
#include "driver/Seeds.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// All arguments but the file system are null, so whatever is loaded or built has to work without a
// driver. Passing false to the pointers takes over the reference the new object was born with;
// adding one more would keep the manager alive after each input.
boost::intrusive_ptr<eng::scene::CSceneManager> makeManager()
{
    boost::intrusive_ptr<eng::io::IFileSystem> fileSystem(eng::io::createFileSystem(), false);
    return boost::intrusive_ptr<eng::scene::CSceneManager>(
        new eng::scene::CSceneManager(nullptr, fileSystem, nullptr, nullptr, nullptr), false);
}

// Copies by length, since the saved bytes may contain zeros, and the copy outlives the file.
std::string bytesOf(const eng::io::CMemoryWriteFile& file)
{
    return std::string((const char*)file.getBuffer(), file.getBufferSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    boost::intrusive_ptr<eng::scene::CSceneManager> manager = makeManager();
    boost::intrusive_ptr<eng::io::IReadFile> in(
        eng::io::createMemoryReadFile(data, (long)size, "fuzz_scene.xml", false), false);
    // No result is looked at, so a document that loads only in part still goes through the frame
    // and the save below.
    manager->loadScene(in.get());
    // One frame of animation plays what the attributes set up.
    manager->update(40.f, false);
    boost::intrusive_ptr<eng::io::CMemoryWriteFile> out(new eng::io::CMemoryWriteFile(), false);
    manager->saveScene(out.get());
    return 0;
}

// A scene with every node type the factory makes without a driver, nested, with animators.
void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    boost::intrusive_ptr<eng::scene::CSceneManager> manager = makeManager();
    const char* types[] = {"text", "mesh", "light", "empty", "dummyTransformation", "camera",
                           "billBoard", "animatedMesh", "particleSystem", "cameraMaya", "cameraFPS"};
    eng::scene::ISceneNode* parent = nullptr;
    // Each node made becomes the parent of the next, giving one deep chain. A type that yields
    // null is skipped and leaves the parent as it was, so without a mesh node the light would hang
    // under text.
    for (const char* type : types)
        if (eng::scene::ISceneNode* node = manager->addSceneNode(type, parent)) {
            node->setName(type);
            parent = node;
        }
    eng::scene::ISceneNodeAnimatorFactory* animators = manager->getSceneNodeAnimatorFactory(0);
    // The names come from the factory, so new animator types reach the seed without a change here.
    // The drop() gives back the creation's reference.
    for (eng::u32 i = 0; i < animators->getCreatableSceneNodeAnimatorTypeCount(); ++i)
        if (eng::scene::ISceneNodeAnimator* animator = animators->createSceneNodeAnimator(
                animators->getCreateableSceneNodeAnimatorTypeName(i), manager->getRootSceneNode()))
            animator->drop();
    boost::intrusive_ptr<eng::io::CMemoryWriteFile> out(new eng::io::CMemoryWriteFile(), false);
    manager->saveScene(out.get());
    seeds.push_back(bytesOf(*out));
    // Saving the scene above never yields a node type named bogus, so this text adds one, with a
    // child inside it.
    seeds.push_back("<eng_scene><node type=\"bogus\"><node type=\"empty\"/></node><node type=\"empty\">"
                    "<animators><attributes><string name=\"Type\" value=\"rotation\"/></attributes></animators>"
                    "<userData><attributes/></userData><materials/></node></eng_scene>");
}
