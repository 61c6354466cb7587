/*
 * Declares the overridable steps by which loaded scene data becomes nodes, meshes, materials and
 * lights. Small hooks feed larger ones: the buffer settings go into createGeometry, while the
 * effect name and the additional effects go into the longer createMaterialRenderer, which
 * createMaterial calls in turn. Overriding a small hook therefore changes the result of the larger
 * method without rewriting it. The class has no data members, so each call receives its database
 * and whatever else it needs as arguments.
 */
#pragma once
// Turns database records into runtime objects; the program derives its own
// factory to change materials and renderers. Results marked new carry one
// reference for the caller; null results are skipped by the callers.
#include "eng/collada/MaterialBuilder.h"
#include "eng/collada/SCollada.h"
#include "eng/collada/SMesh.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialVertexAttributeMap.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace eng {
namespace video {
// Forward declarations are enough for the pointers and references used here. Code that holds or
// destroys an intrusive_ptr to one of these types needs that type's full header.
class IVideoDriver;
class CMaterialRenderer;
}
namespace scene {
class ISceneNode;
}
namespace collada {

class CColladaDatabase;
class CRootSceneNode;
class CSceneNode;
class CSceneNodeAnimator;
class CBillboardSceneNode;
class CCameraSceneNode;
class CCoronasSceneNode;
class IParticleSystemSceneNode;
class IMesh;

// Without state in the base class, one factory object can serve several databases; a derived class
// that adds state must allow for that.
class CColladaFactory {
public:
    CColladaFactory() = default;
    // Virtual so that a derived factory can be deleted through a base pointer.
    virtual ~CColladaFactory() = default;

    // New; never null.
    virtual CSceneNodeAnimator* createAnimator(CColladaDatabase* database, SLibraryAnimationClips* clips);
    // Gives null for a null record.
    virtual scene::ISceneNode* createLight(CColladaDatabase* database, SLight* light);
    // On entry the list already holds the effect's own entry; an override appends to it.
    virtual void getAdditionalEffects(CColladaDatabase* database, SEffect* effect, SEffectList& out);
    // The result is the key under which renderers are reused, so effects that need different
    // renderers must get different names. It must stay valid until the caller has copied it. The
    // file name may be null.
    virtual const char* getEffectName(CColladaDatabase* database, const char* effectId, const char* fileName);
    // Overriding one of the two overloads in a derived class hides the other from calls made
    // through that class, unless a using-declaration brings it back. Calls through the base class
    // still reach both.
    virtual boost::intrusive_ptr<video::CMaterialRenderer> createMaterialRenderer(CColladaDatabase* database,
                                                                                  video::IVideoDriver* driver,
                                                                                  SEffect* effect,
                                                                                  CRootSceneNode* root);
    // May get a null effect with the empty name.
    virtual boost::intrusive_ptr<video::CMaterialRenderer>
    createMaterialRenderer(CColladaDatabase* database, video::IVideoDriver* driver, SEffect* effect,
                           const char* effectName, const char* resourceFileName, CRootSceneNode* root);
    // The root may be null, which turns off the reuse of materials. A null record, or a renderer
    // that could not be made, gives null.
    virtual boost::intrusive_ptr<video::CMaterial> createMaterial(CColladaDatabase* database,
                                                                  video::IVideoDriver* driver, SMaterial* material,
                                                                  CRootSceneNode* root);
    virtual boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    createMaterialVertexAttributeMap(CColladaDatabase* database, SInstanceMaterial* binding,
                                     const boost::intrusive_ptr<IMesh>& mesh,
                                     const boost::intrusive_ptr<video::CMaterial>& material, unsigned materialIndex,
                                     bool);
    // Asked anew for each geometry, so an override may answer differently per database.
    virtual SBufferConfig getVertexBufferConfig(CColladaDatabase* database);
    virtual SBufferConfig getIndexBufferConfig(CColladaDatabase* database);
    virtual bool isSharingMeshBuffers(CColladaDatabase* database);
    // Receives the controller, which lets an override decide for each skin separately.
    virtual bool isSharingSkinningBuffer(CColladaDatabase* database, SController* controller);
    virtual bool isSharingMorphingBuffer(CColladaDatabase* database, SController* controller);
    // Combines both buffer settings and the mesh sharing answer, so those hooks run before the
    // mesh exists.
    virtual boost::intrusive_ptr<IMesh> createGeometry(CColladaDatabase* database, video::IVideoDriver* driver,
                                                       SGeometry* geometry);
    // Accepts controllers of Kind 1; a null or other controller gives null rather than an error.
    virtual boost::intrusive_ptr<IMesh> createMorph(CColladaDatabase* database, video::IVideoDriver* driver,
                                                    SController* controller, CRootSceneNode* root);
    // New.
    virtual CSceneNode* createNode(CColladaDatabase* database, SNode* node);
    virtual CBillboardSceneNode* createBillboard(CColladaDatabase* database, SNode* node);
    // Unlike the two methods above, returns null when its record is null.
    virtual CCameraSceneNode* createCameraNode(CColladaDatabase* database, SCamera* camera);
    // The base class leaves userData unread, so its meaning is up to the override and its caller.
    virtual scene::ISceneNode* createMeshNode(CColladaDatabase* database, const boost::intrusive_ptr<IMesh>& mesh,
                                              void* userData);
    virtual scene::ISceneNode* createSkinNode(CColladaDatabase* database, const boost::intrusive_ptr<IMesh>& mesh,
                                              void* userData);
    virtual scene::ISceneNode* createModularSkinNode(CColladaDatabase* database,
                                                     const boost::intrusive_ptr<IMesh>& mesh, void* userData);
    virtual CRootSceneNode* createScene(CColladaDatabase* database);
    // Needs a controller of Kind 0 with a skin record. The result is also null when the finished
    // mesh reports no source, so callers must test it even for a valid controller.
    virtual boost::intrusive_ptr<IMesh> createSkin(CColladaDatabase* database, video::IVideoDriver* driver,
                                                   SController* controller, CRootSceneNode* root);
    // Takes no driver, unlike createSkin.
    virtual boost::intrusive_ptr<IMesh> createModularSkin(CColladaDatabase* database, SInstanceModularSkin* instance,
                                                          CRootSceneNode* root);
    virtual CCoronasSceneNode* createCoronas(CColladaDatabase* database, video::IVideoDriver* driver,
                                             SCoronas* coronas, CRootSceneNode* root);
    virtual IParticleSystemSceneNode* createEngNewParticleSystem(CColladaDatabase* database,
                                                                 video::IVideoDriver* driver, SGNPSEmitter* emitter,
                                                                 const std::vector<std::string>& strings,
                                                                 CRootSceneNode* root);
    virtual IParticleSystemSceneNode* createParticleSystem(CColladaDatabase* database, video::IVideoDriver* driver,
                                                           SEmitter* emitter, const std::vector<std::string>& strings,
                                                           CRootSceneNode* root);
    virtual scene::ISceneNode* createParticleSystemGravityForce(CColladaDatabase* database, SForce* force);
    virtual scene::ISceneNode* createParticleSystemWindForce(CColladaDatabase* database, SForce* force);
    virtual scene::ISceneNode* createParticleSystemDeflectorForce(CColladaDatabase* database, SForce* force);
    // Finds a light that is already in the scene instead of making one, so the result is not new.
    // The name may be a bare UID or have a part before "#", and an unknown name or a node of
    // another type gives null.
    virtual scene::ISceneNode* getExternalLightSceneNode(CColladaDatabase* database,
                                                         const boost::intrusive_ptr<const video::CMaterial>& material,
                                                         unsigned short parameter, unsigned index, const char* name);
    // Differs from the overload above in the pointer type alone, so a bare nullptr in that place
    // would be ambiguous.
    virtual scene::ISceneNode*
    getExternalLightSceneNode(CColladaDatabase* database,
                              const boost::intrusive_ptr<const video::CMaterialRenderer>& renderer,
                              unsigned short parameter, unsigned index, const char* name);
};

} // namespace collada
} // namespace eng
