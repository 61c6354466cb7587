#pragma once
// The tests' side of scene databases: where they are written, a sample effect, and
// factories and meshes that stand in for the engine's while a database loads.
#include "authoring/SceneDatabaseBuilder.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/IMesh.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testkit {
using namespace authoring;

// The folder the tests' databases are written to (made once per process).
std::string sceneDataDir();
// Writes the builder's file as `name` under that folder; returns its absolute path.
std::string registerAs(const SceneDatabaseBuilder& builder, const std::string& name);

// Image "i", effect "fx" (both profiles: a sampler, a light array and a colour, bound to
// a global and by index) and material "m" over it, setting a colour and a technique.
void addSampleEffect(SceneDatabaseBuilder& b);

// A static database mesh without buffers: a box, and the buffer slots it was given materials for.
class BoxOnlyMesh : public eng::collada::IMesh {
public:
    explicit BoxOnlyMesh(const eng::core::aabbox3d<eng::f32>& box = eng::core::aabbox3d<eng::f32>()) : Box(box) {}
    eng::collada::E_MESH_TYPE getType() const override { return eng::collada::EMT_STATIC; }
    boost::intrusive_ptr<eng::scene::IMesh> clone() const override
    {
        return boost::intrusive_ptr<eng::scene::IMesh>(new BoxOnlyMesh(Box), false);
    }
    eng::u32 getMeshBufferCount() const override { return 0; }
    boost::intrusive_ptr<eng::scene::CMeshBuffer> getMeshBuffer(eng::u32) const override { return nullptr; }
    boost::intrusive_ptr<eng::video::CMaterial> getMaterial(eng::u32) const override { return nullptr; }
    boost::intrusive_ptr<eng::video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(eng::u32) const override
    {
        return nullptr;
    }
    void setMaterial(eng::u32 i, const boost::intrusive_ptr<eng::video::CMaterial>&,
                     const boost::intrusive_ptr<eng::video::CMaterialVertexAttributeMap>&) override
    {
        MaterialSlots.push_back(i);
    }
    const eng::core::aabbox3d<eng::f32>& getBoundingBox() const override { return Box; }
    void setBoundingBox(const eng::core::aabbox3d<eng::f32>& box) override { Box = box; }

    std::vector<eng::u32> MaterialSlots;
    eng::core::aabbox3d<eng::f32> Box;
};

// A factory that logs the name of every call it gets and otherwise acts as the plain one.
class RecordingColladaFactory : public eng::collada::CColladaFactory {
public:
    typedef eng::collada::CColladaDatabase Db;
    std::vector<std::string> Calls;
    // Materials for createMaterial; without it the result is null.
    std::function<boost::intrusive_ptr<eng::video::CMaterial>(eng::collada::SMaterial*)> MakeMaterial;
    // A mesh for createGeometry; without it the result is null.
    std::function<boost::intrusive_ptr<eng::collada::IMesh>(eng::collada::SGeometry*)> MakeMesh;

    eng::collada::CSceneNodeAnimator* createAnimator(Db* db, eng::collada::SLibraryAnimationClips* clips) override;
    boost::intrusive_ptr<eng::video::CMaterialRenderer>
    createMaterialRenderer(Db* db, eng::video::IVideoDriver* driver, eng::collada::SEffect* effect,
                           const char* effectName, const char* resourceFileName,
                           eng::collada::CRootSceneNode* root) override;
    boost::intrusive_ptr<eng::video::CMaterial> createMaterial(Db* db, eng::video::IVideoDriver* driver,
                                                               eng::collada::SMaterial* material,
                                                               eng::collada::CRootSceneNode* root) override;
    boost::intrusive_ptr<eng::collada::IMesh> createGeometry(Db* db, eng::video::IVideoDriver* driver,
                                                             eng::collada::SGeometry* geometry) override;
    eng::collada::CSceneNode* createNode(Db* db, eng::collada::SNode* node) override;
    eng::collada::CBillboardSceneNode* createBillboard(Db* db, eng::collada::SNode* node) override;
    eng::collada::CCameraSceneNode* createCameraNode(Db* db, eng::collada::SCamera* camera) override;
    eng::scene::ISceneNode* createMeshNode(Db* db, const boost::intrusive_ptr<eng::collada::IMesh>& mesh,
                                           void* userData) override;
    eng::collada::CRootSceneNode* createScene(Db* db) override;
    eng::collada::CCoronasSceneNode* createCoronas(Db* db, eng::video::IVideoDriver* driver,
                                                   eng::collada::SCoronas* coronas,
                                                   eng::collada::CRootSceneNode* root) override;
};

} // namespace testkit
