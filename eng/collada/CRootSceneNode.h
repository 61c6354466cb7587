#pragma once
// The root of a scene built from a database: its cameras, morphing and skinned
// meshes, and the material instances made for it, one per material id.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CSceneNode.h"
#include "eng/collada/IMesh.h"
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <string>
#include <vector>

namespace eng {
namespace collada {

class CCameraSceneNode;

class CRootSceneNode : public CSceneNode {
public:
    explicit CRootSceneNode(const CColladaDatabase& database) : Database(database) {}
    ~CRootSceneNode() override;

    virtual void onPostLoad() {}
    virtual void resolveURLs() {}

    void addCamera(CCameraSceneNode* camera);
    void addMorphingMesh(IMesh* mesh);
    void attachSkin(IMesh* mesh);
    // The instance already made here for a material of that id, or a new one.
    boost::intrusive_ptr<video::CMaterial> getMaterial(SMaterial* material, video::IVideoDriver* driver);
    // Always a new instance, remembered.
    boost::intrusive_ptr<video::CMaterial> addMaterial(SMaterial* material, video::IVideoDriver* driver);

    const std::vector<CCameraSceneNode*>& getCameras() const { return Cameras; }
    const std::vector<boost::intrusive_ptr<IMesh>>& getMeshes() const { return Meshes; }
    const CColladaDatabase& getDatabase() const { return Database; }

private:
    CColladaDatabase Database;
    std::vector<CCameraSceneNode*> Cameras;
    std::vector<boost::intrusive_ptr<IMesh>> Meshes;
    std::multimap<std::string, boost::intrusive_ptr<video::CMaterial>> Materials;
};

} // namespace collada
} // namespace eng
