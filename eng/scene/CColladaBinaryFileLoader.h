#pragma once
#include "eng/scene/IMeshLoader.h"

namespace eng {
namespace io {
class IFileSystem;
}
namespace scene {

class CSceneManager;
class ISceneNode;

// Loads ".bdae" scene databases: the file's whole scene, with the animator of its
// animations, goes under the scene manager's root.
class CColladaBinaryFileLoader : public IMeshLoader {
public:
    CColladaBinaryFileLoader(CSceneManager* manager, const boost::intrusive_ptr<io::IFileSystem>& fileSystem);
    ~CColladaBinaryFileLoader() override;

    // ".bdae" anywhere in the name, case-sensitive.
    bool isALoadableFileExtension(const char* fileName) const override;
    // The scene is attached to the root; the result is an empty mesh that stands for it, so
    // that the mesh cache keeps a second load of the same file from attaching a second copy.
    // Null (logged) when the file holds no database or no scene.
    boost::intrusive_ptr<IAnimatedMesh> createMesh(io::IReadFile* file) override;
    ISceneNode* createScene(io::IReadFile* file) { return nullptr; }

private:
    CSceneManager* Manager;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
};

} // namespace scene
} // namespace eng
