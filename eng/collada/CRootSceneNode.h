#pragma once
// The root of a scene built from a database. It holds what the scene shares:
// the materials made for it (one per material record), cameras, skins,
// morphing meshes, particle systems and the light references that materials
// still have to resolve; it can also defer its tree's animation to the time
// it is registered for drawing.
#include "eng/collada/CSceneNode.h"
#include "eng/collada/IMesh.h"
#include "eng/video/CMaterial.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace video {
class CMaterialRenderer;
}
namespace collada {

class CCameraSceneNode;
class IParticleSystemSceneNode;

class CRootSceneNode : public CSceneNode {
public:
    // "daer", first character in the lowest byte.
    static const u32 Type = 0x72656164;

    explicit CRootSceneNode(const CColladaDatabase& database);
    ~CRootSceneNode() override;

    // The database's path; "" without a file.
    const char* getUID() const override;
    u32 getType() const override { return Type; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;

    void addCamera(CCameraSceneNode* camera);
    void addMorphingMesh(IMesh* mesh);
    void addParticleSystem(IParticleSystemSceneNode* particles);
    // After the post-load the skin is attached at once; before, it waits for it.
    void attachSkin(IMesh* mesh);
    IMesh* getMorphingMesh(const char* name) const;
    void removeMorphingMesh(IMesh* mesh);
    scene::ISceneNode* getLight(const char* name) const;
    // Names compare ignoring case.
    IParticleSystemSceneNode* getParticleSystem(const char* name) const;

    boost::intrusive_ptr<video::CMaterial> hasMaterial(const char* name) const;
    // Built for this root through the database; remembered when not null.
    boost::intrusive_ptr<video::CMaterial> addMaterial(SMaterial* material, video::IVideoDriver* driver);
    // The material made for that record id; else, with a driver, built from the database's record.
    boost::intrusive_ptr<video::CMaterial> getMaterial(const char* name, video::IVideoDriver* driver);
    boost::intrusive_ptr<video::CMaterial> getMaterial(SMaterial* material, video::IVideoDriver* driver);
    const boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index) const override;
    u32 getMaterialCount() const override { return u32(Materials.size()); }

    // A light reference of a material (or of a renderer) to resolve once the scene is built.
    void addURLToResolve(const boost::intrusive_ptr<video::CMaterial>& material, u16 parameter, u32 index,
                         const char* url);
    void addURLToResolve(const boost::intrusive_ptr<video::CMaterialRenderer>& renderer, u16 parameter, u32 index,
                         const char* url);
    virtual void resolveURLs();
    virtual void onPostLoad();

    void onAnimate(u32 timeMs) override;
    bool onRegisterSceneNode() override;
    // 1: the tree animates in onAnimate; otherwise when registered, unless culled.
    void setAnimateImmediately(int value) { AnimateImmediately = value; }
    int getAnimateImmediately() const { return AnimateImmediately; }
    bool isPostLoaded() const { return PostLoaded; }

    const std::vector<CCameraSceneNode*>& getCameras() const { return Cameras; }
    const std::vector<boost::intrusive_ptr<IMesh>>& getSkins() const { return Skins; }

private:
    struct SURLToResolve {
        int Kind; // 0 a material, 1 a renderer
        std::string Url;
        boost::intrusive_ptr<video::CMaterial> Material;
        boost::intrusive_ptr<video::CMaterialRenderer> Renderer;
        u16 Parameter;
        u32 Index;
    };
    scene::ISceneNode* findLight(const SURLToResolve& url) const;

    // Held: a system taken out of the tree (and dropped there) stays valid for the lookups.
    std::vector<boost::intrusive_ptr<IParticleSystemSceneNode>> ParticleSystems;
    void attachNow(IMesh* mesh);
    void bindCameraTargets();
    std::vector<boost::intrusive_ptr<IMesh>> PendingSkins;
    std::vector<boost::intrusive_ptr<IMesh>> Skins;
    std::vector<boost::intrusive_ptr<IMesh>> MorphingMeshes;
    std::vector<CCameraSceneNode*> Cameras;
    std::vector<std::pair<SMaterial*, boost::intrusive_ptr<video::CMaterial>>> Materials;
    std::vector<scene::ISceneNode*> Lights;
    bool PostLoaded = false;
    int AnimateImmediately = 1;
    u32 LastAnimationTime = 0;
    std::vector<SURLToResolve> URLsToResolve;
};

} // namespace collada
} // namespace eng
