/*
 * Turns a ".bdae" file into scene nodes: the resource manager loads the file, a database on the
 * stack builds the node tree, and the tree is hung under the scene manager's root. The mesh
 * returned to the caller carries no geometry.
 */
#include "eng/scene/CColladaBinaryFileLoader.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/scene/CMesh.h"
#include "eng/scene/CSceneManager.h"

#include <cstring>

namespace eng {
namespace scene {

CColladaBinaryFileLoader::CColladaBinaryFileLoader(CSceneManager* manager,
                                                   const boost::intrusive_ptr<io::IFileSystem>& fileSystem)
    : Manager(manager), FileSystem(fileSystem)
{
}

CColladaBinaryFileLoader::~CColladaBinaryFileLoader() = default;

bool CColladaBinaryFileLoader::isALoadableFileExtension(const char* fileName) const
{
    return fileName && std::strstr(fileName, ".bdae") != nullptr;
}

boost::intrusive_ptr<IAnimatedMesh> CColladaBinaryFileLoader::createMesh(io::IReadFile* file)
{
    collada::CResFileManager* files = collada::CResFileManager::Inst;
    // These preconditions fail silently with null; only the two failures further down are logged.
    if (!file || !Manager || !files)
        return nullptr;
    collada::CResFile* resFile = files->load(file, false, nullptr, false);
    if (!resFile) {
        os::Printer::log("Scene database could not be loaded", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    collada::CColladaDatabase database(resFile, &collada::CColladaDatabase::DefaultFactory);
    collada::CRootSceneNode* root = database.constructScene(Manager->getVideoDriver(), true);
    if (!root) {
        os::Printer::log("Scene database holds no scene", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    // The order matters: the root takes its own reference in addChild, then the creation reference
    // is dropped. Dropping first could destroy the tree.
    Manager->getRootSceneNode()->addChild(root);
    root->drop();
    // With false the pointer adopts the new mesh's creation reference instead of adding a second
    // one.
    return boost::intrusive_ptr<IAnimatedMesh>(new SAnimatedMesh(), false);
}

} // namespace scene
} // namespace eng
