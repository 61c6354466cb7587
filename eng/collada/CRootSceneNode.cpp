/*
 * Collects what a database scene shares while it is being built, then finishes the scene and
 * drives its animation. Builders add cameras, skins, particle systems, materials and light URLs in
 * any order. After that resolveURLs hands lights to material parameters, and onPostLoad attaches
 * the waiting skins, binds camera targets and computes the box; neither calls the other, so both
 * have to be run. Per frame, onAnimate records the time that onRegisterSceneNode uses when the
 * tree's animation is deferred. Material entries keep raw record pointers, so the database records
 * must outlive them.
 */
#include "eng/collada/CRootSceneNode.h"

#include "eng/collada/CCameraSceneNode.h"
#include "eng/collada/CSkinnedMesh.h"
#include "eng/collada/IParticleSystemSceneNode.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Printer.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterialRenderer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace eng {
namespace collada {

namespace {
// Set once the scene is built and post-loaded.
const u32 PostLoadedFlag = 0x100;
}

CRootSceneNode::CRootSceneNode(const CColladaDatabase& database) : CSceneNode(database, nullptr)
{
    // The root is not culled as a node; onRegisterSceneNode makes its own frustum test when
    // animation is deferred.
    setAutomaticCulling(scene::CULLING_OFF);
}

// Children go first: they may still reach the root's lists while they leave.
CRootSceneNode::~CRootSceneNode()
{
    removeAll();
    URLsToResolve.clear();
    Materials.clear();
    // Each drop pairs with the grab in addCamera, as the list holds plain pointers.
    for (CCameraSceneNode* camera : Cameras)
        camera->drop();
}

const char* CRootSceneNode::getUID() const
{
    const char* path = Database.getFileName();
    return path ? path : "";
}

void CRootSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    CSceneNode::serializeAttributes(out, options);
    if (out)
        out->addString("Source", getUID());
}

void CRootSceneNode::addCamera(CCameraSceneNode* camera)
{
    if (!camera)
        return;
    camera->grab();
    Cameras.push_back(camera);
}

void CRootSceneNode::addMorphingMesh(IMesh* mesh)
{
    if (mesh)
        MorphingMeshes.push_back(mesh);
}

void CRootSceneNode::addParticleSystem(IParticleSystemSceneNode* particles)
{
    if (particles)
        ParticleSystems.push_back(particles);
}

void CRootSceneNode::attachSkin(IMesh* mesh)
{
    if (!mesh)
        return;
    // Before the post-load the skin is only queued; onPostLoad attaches it later through the same
    // attachNow.
    if (!PostLoaded) {
        PendingSkins.push_back(mesh);
        return;
    }
    attachNow(mesh);
}

void CRootSceneNode::attachNow(IMesh* mesh)
{
    Skins.push_back(mesh);
    // Every mesh is listed in Skins, but only a CSkinnedMesh is told about its root.
    if (auto* skin = dynamic_cast<CSkinnedMesh*>(mesh))
        skin->attach(this);
}

IMesh* CRootSceneNode::getMorphingMesh(const char* name) const
{
    for (const auto& mesh : MorphingMeshes)
        if (name && mesh->getName() == name)
            return mesh.get();
    return nullptr;
}

void CRootSceneNode::removeMorphingMesh(IMesh* mesh)
{
    // Erasing releases the list's reference, which may destroy the mesh if nobody else holds one.
    // A mesh added twice loses just its first entry.
    auto found = std::find(MorphingMeshes.begin(), MorphingMeshes.end(), mesh);
    if (found != MorphingMeshes.end())
        MorphingMeshes.erase(found);
}

scene::ISceneNode* CRootSceneNode::getLight(const char* name) const
{
    for (scene::ISceneNode* light : Lights)
        if (name && std::strcmp(light->getUID(), name) == 0)
            return light;
    return nullptr;
}

IParticleSystemSceneNode* CRootSceneNode::getParticleSystem(const char* name) const
{
    for (const auto& particles : ParticleSystems)
        if (name && strcasecmp(particles->getUID(), name) == 0)
            return particles.get();
    return nullptr;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::hasMaterial(const char* name) const
{
    // The key is the record's Id, compared exactly, and the first match wins. A null name matches
    // nothing.
    for (const auto& entry : Materials)
        if (name && entry.first->Id == name)
            return entry.second;
    return nullptr;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::addMaterial(SMaterial* material, video::IVideoDriver* driver)
{
    // No check for an existing entry is made here; the getMaterial overloads look in hasMaterial
    // first, which keeps one material per record. A failed construction is not remembered, so a
    // later request tries again.
    boost::intrusive_ptr<video::CMaterial> made = Database.constructMaterial(driver, material, this);
    if (made)
        Materials.emplace_back(material, made);
    return made;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::getMaterial(const char* name, video::IVideoDriver* driver)
{
    if (boost::intrusive_ptr<video::CMaterial> listed = hasMaterial(name))
        return listed;
    unsigned libraries = CColladaDatabase::EL_MATERIALS;
    // The cast to SMaterial below relies on the search being given the material library alone.
    void* record = driver ? const_cast<void*>(Database.find(name, libraries)) : nullptr;
    return record ? addMaterial(static_cast<SMaterial*>(record), driver) : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CRootSceneNode::getMaterial(SMaterial* material, video::IVideoDriver* driver)
{
    if (!material)
        return nullptr;
    if (boost::intrusive_ptr<video::CMaterial> listed = hasMaterial(material->Id.c_str()))
        return listed;
    return driver ? addMaterial(material, driver) : nullptr;
}

const boost::intrusive_ptr<video::CMaterial>& CRootSceneNode::getMaterial(u32 index) const
{
    // The function returns a reference, so an index past the end needs a lasting empty pointer to
    // refer to. A reference to a real entry points into Materials and can be invalidated by the
    // next addMaterial.
    static const boost::intrusive_ptr<video::CMaterial> none;
    return index < Materials.size() ? Materials[index].second : none;
}

void CRootSceneNode::addURLToResolve(const boost::intrusive_ptr<video::CMaterial>& material, u16 parameter, u32 index,
                                     const char* url)
{
    // Kind 0 fills Material and leaves Renderer null. The entry holds a reference to the material
    // until resolveURLs or the destructor clears the list.
    URLsToResolve.push_back(SURLToResolve{0, url ? url : "", material, nullptr, parameter, index});
}

void CRootSceneNode::addURLToResolve(const boost::intrusive_ptr<video::CMaterialRenderer>& renderer, u16 parameter,
                                     u32 index, const char* url)
{
    URLsToResolve.push_back(SURLToResolve{1, url ? url : "", nullptr, renderer, parameter, index});
}

scene::ISceneNode* CRootSceneNode::findLight(const SURLToResolve& url) const
{
    // "#sun" looks up the light "sun" in this scene. A bare "#", an empty URL or an id not found
    // here goes on to the database's external lookup, which receives the whole URL, "#" included.
    scene::ISceneNode* light = url.Url.size() > 1 && url.Url[0] == '#' ? getLight(url.Url.c_str() + 1) : nullptr;
    if (light)
        return light;
    if (url.Kind == 0)
        return Database.getExternalLightSceneNode(url.Material, url.Parameter, url.Index, url.Url.c_str());
    return Database.getExternalLightSceneNode(url.Renderer, url.Parameter, url.Index, url.Url.c_str());
}

// A found light becomes the value of the material's (or renderer's) parameter.
void CRootSceneNode::resolveURLs()
{
    for (const SURLToResolve& url : URLsToResolve) {
        // The cast yields null both for a missing light and for a node of another type, so both
        // end in the same log message and leave the parameter as it was.
        auto* light = dynamic_cast<scene::CLightSceneNode*>(findLight(url));
        if (!light) {
            os::Printer::log("failed to resolve light parameter", ELL_ERROR);
            continue;
        }
        if (url.Kind == 0 && url.Material)
            url.Material->setParameter(url.Parameter, url.Index, light->getLight());
        else if (url.Kind == 1 && url.Renderer)
            url.Renderer->setParameter(url.Parameter, url.Index, light->getLight());
    }
    // Failed entries go too, so they are not retried by a second call.
    URLsToResolve.clear();
}

// A target URL is "#" and a node's id; a node that is not in the scene leaves no target.
void CRootSceneNode::bindCameraTargets()
{
    for (CCameraSceneNode* camera : Cameras) {
        const std::string& url = camera->getRecord().TargetUrl;
        // The test for an empty URL keeps the step past "#" inside the string.
        if (!url.empty())
            camera->setTargetNode(getSceneNodeFromUID(url.c_str() + 1));
    }
}

void CRootSceneNode::onPostLoad()
{
    std::vector<boost::intrusive_ptr<IMesh>> pending;
    // Swapping empties the member first, so a skin queued while this loop runs cannot disturb the
    // vector being walked.
    pending.swap(PendingSkins);
    for (auto& skin : pending)
        attachNow(skin.get());
    bindCameraTargets();
    for (const auto& particles : ParticleSystems)
        particles->attach(this);
    // Positions are brought up to date before the box, which is gathered from the meshes'
    // transformed boxes.
    updateAbsolutePosition(true);
    computeBoundingBox(Box);
    Flags |= PostLoadedFlag;
    PostLoaded = true;
}

void CRootSceneNode::onAnimate(u32 timeMs)
{
    // With 0 only the root's own position is updated here, and the children wait for
    // onRegisterSceneNode.
    if (AnimateImmediately == 1)
        CSceneNode::onAnimate(timeMs);
    else
        updateAbsolutePosition(false);
    LastAnimationTime = timeMs;
}

// A deferred root animates its tree only when it is in view.
bool CRootSceneNode::onRegisterSceneNode()
{
    if (AnimateImmediately)
        return true;
    // A culled tree keeps its last pose; once back in view it is animated at the latest time,
    // without replaying the frames between.
    if (getAutomaticCulling() == scene::CULLING_OFF && SceneManager &&
        SceneManager->isCulled(getTransformedBoundingBox(), scene::CULLING_FRUSTUM_BOX))
        return true;
    CSceneNode::onAnimate(LastAnimationTime);
    return true;
}

} // namespace collada
} // namespace eng
