/*
 * Turns parsed records into meshes, scene nodes, materials and material renderers. Material
 * creation takes the longest path: createMaterial first asks the root for a finished material,
 * then the longer createMaterialRenderer looks for a renderer by name in the driver's manager and
 * builds one if there is none. Naming, extra effects and buffer settings go through virtual
 * methods, so a derived factory can replace one step and keep the rest. The code here keeps no
 * state of its own; reuse rests on the root and on the driver's manager.
 */
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/CBillboardSceneNode.h"
#include "eng/collada/CCameraSceneNode.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CCoronasSceneNode.h"
#include "eng/collada/CMorphingMesh.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/CLightSceneNode.h"
#include "eng/collada/CMesh.h"
#include "eng/collada/CMeshSceneNode.h"
#include "eng/collada/CModularSkinnedMeshSceneNode.h"
#include "eng/collada/CSkinnedMesh.h"
#include "eng/collada/IMesh.h"
#include "eng/collada/IParticleSystemSceneNode.h"
#include "eng/IDevice.h"
#include "eng/collada/CResFileManager.h"
#include "eng/os/Printer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ESceneNodeTypes.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

// The plain factory makes the scene's structure (root, nodes, cameras,
// billboards, animators) and neutral results for everything drawn.
namespace eng {
namespace collada {

namespace {

// The effect URL without its "#".
const char* effectNameOf(const SMaterial& material)
{
    // "#metal" gives "metal". The empty URL needs its own case because stepping one character into
    // it would pass its terminator. The result points into the material's string, so it must be
    // used before that string changes.
    return material.EffectUrl.empty() ? "" : material.EffectUrl.c_str() + 1;
}

// A light node of the engine's scene named by the URL's part after "#" (or the whole URL).
scene::ISceneNode* externalLight(const char* url)
{
    // The device comes from the global resource manager because the callers have none to pass.
    // Each link may be missing, and dynamic_cast turns a scene manager of another class into null
    // as well.
    IDevice* device = CResFileManager::Inst ? CResFileManager::Inst->getDevice() : nullptr;
    auto* scenes = device ? dynamic_cast<scene::CSceneManager*>(device->getSceneManager()) : nullptr;
    if (!url || !scenes)
        return nullptr;
    // "lamps#sun" looks up "sun", and plain "sun" is looked up as it stands.
    const char* hash = std::strchr(url, '#');
    scene::ISceneNode* node = scenes->getSceneNodeFromUID(hash ? hash + 1 : url, nullptr);
    // The lookup goes by UID alone, so a node of another type can match; it is turned into null
    // here to keep callers from treating it as a light.
    return node && node->getType() == scene::ESNT_LIGHT ? node : nullptr;
}

} // namespace

CSceneNodeAnimator* CColladaFactory::createAnimator(CColladaDatabase* database, SLibraryAnimationClips* clips)
{
    // The database is dereferenced without a test, here and in the other methods that pass it on
    // as a reference, so it must not be null.
    return new CSceneNodeAnimator(*database, clips);
}

scene::ISceneNode* CColladaFactory::createLight(CColladaDatabase* database, SLight* light)
{
    // A missing record gives null, and the database is then not touched.
    return light ? new CLightSceneNode(*database, *light) : nullptr;
}

// Leaves the list as it came, so a renderer is built from the single entry that
// createMaterialRenderer put in.
void CColladaFactory::getAdditionalEffects(CColladaDatabase*, SEffect*, SEffectList&) {}

// The file name plays no part, so the effect id alone decides which existing renderer is reused.
const char* CColladaFactory::getEffectName(CColladaDatabase*, const char* effectId, const char*) { return effectId; }

boost::intrusive_ptr<video::CMaterialRenderer> CColladaFactory::createMaterialRenderer(CColladaDatabase*,
                                                                                       video::IVideoDriver*, SEffect*,
                                                                                       CRootSceneNode*)
{
    return nullptr;
}

boost::intrusive_ptr<video::CMaterialRenderer> CColladaFactory::createMaterialRenderer(
    CColladaDatabase* database, video::IVideoDriver* driver, SEffect* effect, const char* effectName,
    const char* resourceFileName, CRootSceneNode* root)
{
    // Without a driver or its manager there is nowhere to look up or register a renderer, not even
    // the wireframe one, so this test comes first.
    video::CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
    if (!manager)
        return nullptr;
    // Tested before the name lookup, so a missing effect shows as wireframe even if a renderer
    // with the same name exists.
    if (!effect) {
        os::Printer::log("Effect could not be loaded, using pink wireframe.", ELL_ERROR);
        return manager->createPinkWireFrameMaterialRenderer("Material PinkWireFrame");
    }
    // The copy keeps the name valid for the calls below, whatever the override returned a pointer
    // to. A null id becomes "" since std::string can't be built from null; an override must not
    // return null either.
    const std::string name = getEffectName(database, effectName ? effectName : "", resourceFileName);
    const u16 id = manager->getId(name.c_str());
    // 0xFFFF means the manager has no renderer of that name. Any other id ends the work here, and
    // the effect record is not read again.
    if (id != 0xFFFF)
        return manager->get(id);
    // The effect itself goes in first, so the hook below sees a filled list and can add to it.
    SEffectList effects{SEffectListEntry{database, effect}};
    getAdditionalEffects(database, effect, effects);
    // The namespace prefix is needed: inside the class the plain name would find the member
    // overloads and hide the free function.
    return collada::createMaterialRenderer(database, driver, name.c_str(), effects, root);
}

boost::intrusive_ptr<video::CMaterial> CColladaFactory::createMaterial(CColladaDatabase* database,
                                                                       video::IVideoDriver* driver,
                                                                       SMaterial* material, CRootSceneNode* root)
{
    if (!material)
        return nullptr;
    // Reuse goes by the material's id within one root. Without a root each call builds a new
    // material.
    if (root)
        if (boost::intrusive_ptr<video::CMaterial> made = root->hasMaterial(material->Id.c_str()))
            return made;
    // The virtual call lets a derived factory supply its own renderer. A null EffectRecord is
    // passed on deliberately, as it yields the wireframe renderer and the material can still be
    // made. An empty file name is passed as null.
    boost::intrusive_ptr<video::CMaterialRenderer> renderer =
        createMaterialRenderer(database, driver, material->EffectRecord, effectNameOf(*material),
                               material->EffectFile.empty() ? nullptr : material->EffectFile.c_str(), root);
    return renderer ? collada::createMaterial(database, driver, renderer, *material, root) : nullptr;
}

// Buffers keep their data in memory; the driver uploads what it draws.
SBufferConfig CColladaFactory::getVertexBufferConfig(CColladaDatabase*) { return SBufferConfig{video::EBU_MEMORY, 0, 0}; }

SBufferConfig CColladaFactory::getIndexBufferConfig(CColladaDatabase*) { return SBufferConfig{video::EBU_MEMORY, 0, 0}; }

// Handed by createGeometry to the mesh it builds.
bool CColladaFactory::isSharingMeshBuffers(CColladaDatabase*) { return true; }

bool CColladaFactory::isSharingSkinningBuffer(CColladaDatabase*, SController*) { return true; }

bool CColladaFactory::isSharingMorphingBuffer(CColladaDatabase*, SController*) { return true; }

boost::intrusive_ptr<IMesh> CColladaFactory::createGeometry(CColladaDatabase* database, video::IVideoDriver* driver,
                                                            SGeometry* geometry)
{
    if (!geometry)
        return nullptr;
    // The false argument makes the pointer adopt the reference the new object already holds.
    // Counting another one would keep the mesh alive forever.
    return boost::intrusive_ptr<IMesh>(new CMesh(*database, driver, *geometry, getVertexBufferConfig(database),
                                                 getIndexBufferConfig(database), isSharingMeshBuffers(database)),
                                       false);
}

boost::intrusive_ptr<IMesh> CColladaFactory::createMorph(CColladaDatabase* database, video::IVideoDriver* driver,
                                                         SController* controller, CRootSceneNode* root)
{
    // Kind 1 marks a morph controller and 0 a skin, as createSkin tests; a controller of the wrong
    // kind gives null.
    if (!controller || controller->Kind != 1)
        return nullptr;
    return boost::intrusive_ptr<IMesh>(new CMorphingMesh(database, driver, *controller, root), false);
}

CSceneNode* CColladaFactory::createNode(CColladaDatabase* database, SNode* node)
{
    return new CSceneNode(*database, node);
}

CBillboardSceneNode* CColladaFactory::createBillboard(CColladaDatabase* database, SNode* node)
{
    return new CBillboardSceneNode(*database, node);
}

CCameraSceneNode* CColladaFactory::createCameraNode(CColladaDatabase* database, SCamera* camera)
{
    return camera ? new CCameraSceneNode(*database, *camera) : nullptr;
}

scene::ISceneNode* CColladaFactory::createMeshNode(CColladaDatabase*, const boost::intrusive_ptr<IMesh>& mesh, void*)
{
    // The node class follows from the method called, not from the mesh's actual type, here and in
    // the two skin variants below. The user data is ignored.
    return mesh ? new CMeshSceneNode(mesh) : nullptr;
}

scene::ISceneNode* CColladaFactory::createSkinNode(CColladaDatabase*, const boost::intrusive_ptr<IMesh>& mesh, void*)
{
    return mesh ? new CSkinnedMeshSceneNode(mesh) : nullptr;
}

scene::ISceneNode* CColladaFactory::createModularSkinNode(CColladaDatabase*, const boost::intrusive_ptr<IMesh>& mesh,
                                                          void*)
{
    return mesh ? new CModularSkinnedMeshSceneNode(mesh) : nullptr;
}

CRootSceneNode* CColladaFactory::createScene(CColladaDatabase* database) { return new CRootSceneNode(*database); }

boost::intrusive_ptr<IMesh> CColladaFactory::createSkin(CColladaDatabase* database, video::IVideoDriver* driver,
                                                        SController* controller, CRootSceneNode* root)
{
    if (!database || !controller || controller->Kind != 0 || !controller->Skin)
        return nullptr;
    // Held by its concrete type because hasSource is called on it before it is returned as an
    // IMesh.
    boost::intrusive_ptr<CSkinnedMesh> mesh(new CSkinnedMesh(*database, driver, *controller, root), false);
    // A mesh without a source is dropped: the local pointer releases it on return and the caller
    // gets null.
    return mesh->hasSource() ? mesh : nullptr;
}

boost::intrusive_ptr<IMesh> CColladaFactory::createModularSkin(CColladaDatabase* database,
                                                               SInstanceModularSkin* instance, CRootSceneNode* root)
{
    if (!database || !instance)
        return nullptr;
    return boost::intrusive_ptr<IMesh>(new CModularSkinnedMesh(*database, instance, root, -1, true, nullptr), false);
}

CCoronasSceneNode* CColladaFactory::createCoronas(CColladaDatabase* database, video::IVideoDriver* driver,
                                                  SCoronas* coronas, CRootSceneNode* root)
{
    return coronas ? new CCoronasSceneNode(database, driver, *coronas, root) : nullptr;
}

scene::ISceneNode* CColladaFactory::getExternalLightSceneNode(CColladaDatabase*,
                                                              const boost::intrusive_ptr<const video::CMaterial>&,
                                                              unsigned short, unsigned, const char* name)
{
    // The material, parameter and index are ignored, so equal names give the same light through
    // either overload.
    return externalLight(name);
}

scene::ISceneNode*
CColladaFactory::getExternalLightSceneNode(CColladaDatabase*, const boost::intrusive_ptr<const video::CMaterialRenderer>&,
                                           unsigned short, unsigned, const char* name)
{
    return externalLight(name);
}

} // namespace collada
} // namespace eng
