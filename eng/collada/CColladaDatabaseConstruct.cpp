/*
 * Walks the records of a loaded file and has the factory make the matching runtime objects. A
 * scene creates one root, each visual scene adds its nodes to it, and each node builds its
 * instances and then its children. The root is passed down the whole way, because it supplies
 * materials and collects cameras, particle systems, skins and morphs. Nodes are handed to their
 * parents through adopt(), which gives up the builder's reference. A record that cannot be found
 * or built is mostly left out while the rest of the scene goes on.
 */
#include "eng/collada/CBillboardSceneNode.h"
#include "eng/collada/CCameraSceneNode.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/CCoronasSceneNode.h"
#include "eng/collada/CEventsManager.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/IMesh.h"
#include "eng/collada/IParticleSystemSceneNode.h"
#include "eng/collada/RecordLookup.h"
#include "eng/os/Printer.h"
#include "eng/video/CMaterialRenderer.h"

#include <cstring>

// What is built from the records and in which order; the factory decides how.
namespace eng {
namespace collada {

namespace {

// The id of a URL "#id"; null (and logged) for a URL without the "#".
const char* urlId(const std::string& url)
{
    // "#box" gives "box". The result points into the URL's own buffer, so it lasts only as long as
    // that string is unchanged.
    if (url.empty() || url[0] != '#') {
        os::Printer::log("scene database: URL without '#'", url.c_str(), ELL_ERROR);
        return nullptr;
    }
    return url.c_str() + 1;
}

// Adds child under parent and drops the caller's reference.
void adopt(scene::ISceneNode* parent, scene::ISceneNode* child)
{
    if (!child)
        return;
    if (parent)
        parent->addChild(child);
    // This happens without a parent too, so a child that has nowhere to go is given up instead of
    // leaked. Callers must not rely on the pointer afterwards.
    child->drop();
}

bool namesBumpMaterial(const SInstanceMaterial& binding)
{
    // Matches "#bump" and "#bump_wall", but not "#Bump" or "#wall_bump". The size test comes first
    // because compare() starts at position 1 and throws on an empty string.
    return binding.Url.size() >= 5 && binding.Url.compare(1, 4, "bump") == 0 && binding.Url[0] == '#';
}

bool isSkinned(const IMesh& mesh)
{
    return mesh.getType() == EMT_SKINNED || mesh.getType() == EMT_MODULAR_SKINNED;
}

} // namespace

boost::intrusive_ptr<video::CMaterialRenderer> CColladaDatabase::constructEffect(video::IVideoDriver* driver,
                                                                                 int index,
                                                                                 CRootSceneNode* root) const
{
    // A missing effect does not stop the call: the factory receives a null record and decides what
    // to return.
    SEffect* effect = getEffect(index);
    return Factory->createMaterialRenderer(self(), driver, effect, effect ? effect->Id.c_str() : "",
                                           getFileName(), root);
}

boost::intrusive_ptr<video::CMaterialRenderer> CColladaDatabase::constructEffect(video::IVideoDriver* driver,
                                                                                 const char* id,
                                                                                 CRootSceneNode* root) const
{
    SEffect* effect = getEffect(id);
    return Factory->createMaterialRenderer(self(), driver, effect, effect ? effect->Id.c_str() : "",
                                           getFileName(), root);
}

boost::intrusive_ptr<video::CMaterial> CColladaDatabase::constructMaterial(video::IVideoDriver* driver, int index,
                                                                           CRootSceneNode* root) const
{
    return constructMaterial(driver, getMaterial(index), root);
}

boost::intrusive_ptr<video::CMaterial> CColladaDatabase::constructMaterial(video::IVideoDriver* driver,
                                                                           SMaterial* material,
                                                                           CRootSceneNode* root) const
{
    // In contrast to the effects, a missing material does not reach the factory.
    return material ? Factory->createMaterial(self(), driver, material, root) : nullptr;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver,
                                                                SGeometry* geometry) const
{
    // Only Kind 0 is turned into a mesh here; other kinds count as not constructible.
    if (!geometry || geometry->Kind != 0)
        return nullptr;
    return Factory->createGeometry(self(), driver, geometry);
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver, const char* id) const
{
    return constructGeometry(driver, getGeometry(id));
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver, const char* fileName,
                                                                const char* id) const
{
    CResFile* other = CResFileManager::Inst ? CResFileManager::Inst->get(ResFile, fileName, true) : nullptr;
    if (!other) {
        os::Printer::log("File not found", ELL_ERROR);
        os::Printer::log(fileName ? fileName : "", ELL_ERROR);
        return nullptr;
    }
    boost::intrusive_ptr<IMesh> mesh;
    {
        // The inner block ends the external handle first and the guard after it. The handle thus
        // releases the file while automatic unloading is off, and the file stays loaded for the
        // mesh.
        CResFileManager::CAutoUnloadOff off;
        CColladaDatabase external(other, Factory);
        mesh = external.constructGeometry(driver, id);
    }
    // This also reports a geometry that exists but has another Kind, or one the factory could not
    // build.
    if (!mesh) {
        os::Printer::log("Geometry not found", ELL_ERROR);
        os::Printer::log(fileName ? fileName : "", ELL_ERROR);
        os::Printer::log(id ? id : "", ELL_ERROR);
    }
    return mesh;
}

SMaterial* CColladaDatabase::bindingMaterial(const SInstanceMaterial& binding) const
{
    // A binding within this file carries the index of its material. One that names an external
    // file is resolved by the id in its URL, and the record then belongs to that other file, so
    // callers keep a CAutoUnloadOff alive while they use it.
    if (binding.ExternalFile.empty())
        return getMaterial(binding.MaterialIndex);
    const char* id = urlId(binding.Url);
    return id ? getMaterial(binding.ExternalFile.c_str(), id) : nullptr;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver,
                                                                SInstanceGeometry* instance,
                                                                CRootSceneNode* root) const
{
    const char* id = instance ? urlId(instance->Url) : nullptr;
    if (!id)
        return nullptr;
    // An external file in the instance sends the lookup to that file; the material bindings below
    // are still resolved from this handle.
    boost::intrusive_ptr<IMesh> mesh = instance->ExternalFile.empty()
                                           ? constructGeometry(driver, id)
                                           : constructGeometry(driver, instance->ExternalFile.c_str(), id);
    if (!mesh)
        return nullptr;
    // One bump binding is enough to need tangents for the whole mesh. The conversion replaces the
    // mesh pointer, so it must come before the materials and attribute maps are set, or they would
    // be set on the mesh left behind.
    for (const SInstanceMaterial& binding : instance->Materials) {
        if (namesBumpMaterial(binding)) {
            mesh = createMeshWithTangents(mesh, driver, false, false, false);
            break;
        }
    }
    // bindingMaterial() may return a record from another file. Without this guard its temporary
    // handle could unload that file before the root reads the record.
    CResFileManager::CAutoUnloadOff keepExternal;
    for (size_t i = 0; i < instance->Materials.size(); ++i) {
        SInstanceMaterial& binding = instance->Materials[i];
        // The position of the binding is the slot in the mesh: binding 0 goes to slot 0. A slot
        // without a root gets a null material but still receives its attribute map.
        boost::intrusive_ptr<video::CMaterial> material =
            root ? root->getMaterial(bindingMaterial(binding), driver) : nullptr;
        auto map = Factory->createMaterialVertexAttributeMap(self(), &binding, mesh, material, unsigned(i), false);
        mesh->setMaterial(u32(i), material, map);
    }
    return mesh;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* driver, const char* id,
                                                                  CRootSceneNode* root) const
{
    SController* controller = getController(id);
    if (!controller)
        return nullptr;
    // A morph or skin whose source chain names it again would be built without end.
    if (controller->UnderConstruction) {
        os::Printer::logf(ELL_ERROR, "controller %s: its source leads back to it", id);
        return nullptr;
    }
    // Marks the record for the length of this call and clears the mark on every way out,
    // exceptions included. If morph A has skin B as its source and B names A, the nested call for
    // A finds the mark and returns null. The mark sits in the shared record, so it also works
    // across handles on the same data.
    struct SBuilding {
        SController& Controller;
        explicit SBuilding(SController& c) : Controller(c) { Controller.UnderConstruction = true; }
        ~SBuilding() { Controller.UnderConstruction = false; }
    } building(*controller);
    // Kind 1 is a morph and Kind 0 a skin; any other value builds nothing.
    if (controller->Kind == 1)
        return constructMorph(driver, controller, root);
    if (controller->Kind == 0)
        return constructSkin(driver, controller, root);
    return nullptr;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* driver,
                                                                  SInstanceController* instance,
                                                                  CRootSceneNode* root, bool) const
{
    const char* id = instance ? urlId(instance->Url) : nullptr;
    SController* controller = id ? getController(id) : nullptr;
    if (!controller)
        return nullptr;
    // The mesh is still without materials here. They are set first without attribute maps, then
    // the mesh is initialised, and the maps follow in a second pass; keep this order when changing
    // any of the three steps.
    boost::intrusive_ptr<IMesh> mesh = constructController(driver, id, root);
    if (!mesh)
        return nullptr;
    {
        // Needed only while material records from other files are being read, so it ends before
        // the mesh is initialised.
        CResFileManager::CAutoUnloadOff keepExternal;
        for (size_t i = 0; i < instance->Materials.size(); ++i) {
            boost::intrusive_ptr<video::CMaterial> material =
                root ? root->getMaterial(bindingMaterial(instance->Materials[i]), driver) : nullptr;
            mesh->setMaterial(u32(i), material, nullptr);
        }
    }
    // Kind can only be 0 or 1 at this point, as constructController() returned a mesh, so
    // everything that is not a morph is a skin.
    const bool sharing = controller->Kind == 1 ? Factory->isSharingMorphingBuffer(self(), controller)
                                               : Factory->isSharingSkinningBuffer(self(), controller);
    mesh->init(driver, sharing);
    for (size_t i = 0; i < instance->Materials.size(); ++i) {
        // Reads back the material set in the first pass, so the second pass needs neither the root
        // nor the external files. The map is created from the initialised mesh.
        boost::intrusive_ptr<video::CMaterial> material = mesh->getMaterial(u32(i));
        auto map = Factory->createMaterialVertexAttributeMap(self(), &instance->Materials[i], mesh, material,
                                                             unsigned(i), false);
        mesh->setMaterial(u32(i), material, map);
    }
    return mesh;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructMorph(video::IVideoDriver* driver, SController* controller,
                                                             CRootSceneNode* root) const
{
    boost::intrusive_ptr<IMesh> mesh = Factory->createMorph(self(), driver, controller, root);
    // Registered as soon as it is built, so a morph made as the source of another controller
    // through constructController() with the same root is registered as well.
    if (mesh && root)
        root->addMorphingMesh(mesh.get());
    return mesh;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructSkin(video::IVideoDriver* driver, SController* controller,
                                                            CRootSceneNode* root) const
{
    boost::intrusive_ptr<IMesh> mesh = Factory->createSkin(self(), driver, controller, root);
    // The root is told of the skin here, before constructController() has set materials or
    // initialised the mesh.
    if (mesh && root)
        root->attachSkin(mesh.get());
    return mesh;
}

CCoronasSceneNode* CColladaDatabase::constructCoronas(SInstanceCoronas* instance, video::IVideoDriver* driver,
                                                      CRootSceneNode* root) const
{
    // An empty handle gives a null id, and that keeps the next line from following null data.
    const char* id = instance && getData() ? urlId(instance->Url) : nullptr;
    SCoronas* coronas = id ? findRecord(getData()->Coronas, id) : nullptr;
    CCoronasSceneNode* node = coronas ? Factory->createCoronas(self(), driver, coronas, root) : nullptr;
    if (!node)
        return nullptr;
    // The bindings are resolved by index in this database; an index without a material is skipped.
    for (const SInstanceMaterial& binding : instance->Materials)
        if (SMaterial* material = getMaterial(binding.MaterialIndex))
            node->setMaterial(*material, driver);
    return node;
}

// Holds the steps common to both emitter kinds: find the record by URL, create the node, add its
// materials. The library and the create callback are all that differs. The callback runs only
// after an emitter was found, which implies a non-null instance.
template <class Record, class Create>
IParticleSystemSceneNode* CColladaDatabase::constructParticles(std::vector<Record>& library, SInstance* instance,
                                                               video::IVideoDriver* driver, Create create) const
{
    const char* id = instance ? urlId(instance->Url) : nullptr;
    Record* emitter = id ? findRecord(library, id) : nullptr;
    IParticleSystemSceneNode* node = emitter ? create(emitter) : nullptr;
    if (!node)
        return nullptr;
    for (const SInstanceMaterial& binding : instance->Materials)
        if (SMaterial* material = getMaterial(binding.MaterialIndex))
            node->addMaterial(*material, driver);
    return node;
}

IParticleSystemSceneNode* CColladaDatabase::constructEmitter(SInstanceEmitter* instance, video::IVideoDriver* driver,
                                                             CRootSceneNode* root) const
{
    // The library is passed by reference below, so the data must exist before the call.
    if (!getData())
        return nullptr;
    return constructParticles(getData()->Emitters, instance, driver, [&](SEmitter* emitter) {
        // The instance can be followed without a test, since constructParticles() does not call
        // this for a null instance.
        return Factory->createParticleSystem(self(), driver, emitter, instance->Strings, root);
    });
}

IParticleSystemSceneNode* CColladaDatabase::constructGNPSEmitter(SInstanceGNPSEmitter* instance,
                                                                 video::IVideoDriver* driver,
                                                                 CRootSceneNode* root) const
{
    if (!getData())
        return nullptr;
    return constructParticles(getData()->GNPSEmitters, instance, driver, [&](SGNPSEmitter* emitter) {
        return Factory->createEngNewParticleSystem(self(), driver, emitter, instance->Strings, root);
    });
}

void CColladaDatabase::addMeshNode(scene::ISceneNode* parent, scene::ISceneNode* meshNode, const SInstance& instance,
                                   bool frustumCulling) const
{
    if (!meshNode)
        return;
    // Layer and culling are set while the caller's reference is still held; adopt() gives it up.
    meshNode->setRenderingLayer(instance.RenderingLayer);
    // Passed as true for controllers and modular skins. Plain geometry passes false and keeps the
    // culling its node already has.
    if (frustumCulling)
        meshNode->setAutomaticCulling(scene::CULLING_FRUSTUM_BOX);
    adopt(parent, meshNode);
}

// Builds one instance and hangs the result under node, which may be null. It follows getData()
// without a test, so the caller must have checked it, as constructNode() does. A failed instance
// only leaves the switch, and the node's other instances are still built.
void CColladaDatabase::constructInstance(video::IVideoDriver* driver, SNode& record, SInstance& instance,
                                         scene::ISceneNode* node, CRootSceneNode* root) const
{
    switch (instance.Kind) {
    case EIK_CAMERA: {
        const char* id = urlId(instance.Url);
        SCamera* camera = id ? findRecord(getData()->Cameras, id) : nullptr;
        if (!camera)
            break;
        CCameraSceneNode* cameraNode = Factory->createCameraNode(self(), camera);
        // Registered before adopt(), which drops the reference held here; the pointer may not be
        // usable after that. The particle systems below keep the same order.
        if (root)
            root->addCamera(cameraNode);
        adopt(node, cameraNode);
        break;
    }
    case EIK_CONTROLLER: {
        boost::intrusive_ptr<IMesh> mesh = constructController(driver, &instance, root, false);
        if (!mesh)
            break;
        // A morph arrives through the same instance kind as a skin, so the type of the finished
        // mesh, not the record, selects the node.
        scene::ISceneNode* meshNode = isSkinned(*mesh) ? Factory->createSkinNode(self(), mesh, record.UserData)
                                                       : Factory->createMeshNode(self(), mesh, record.UserData);
        addMeshNode(node, meshNode, instance, true);
        break;
    }
    case EIK_GEOMETRY: {
        boost::intrusive_ptr<IMesh> mesh = constructGeometry(driver, &instance, root);
        if (mesh)
            addMeshNode(node, Factory->createMeshNode(self(), mesh, record.UserData), instance, false);
        break;
    }
    case EIK_EMITTER:
    case EIK_GNPS_EMITTER: {
        IParticleSystemSceneNode* particles = instance.Kind == EIK_EMITTER
                                                  ? constructEmitter(&instance, driver, root)
                                                  : constructGNPSEmitter(&instance, driver, root);
        if (!particles)
            break;
        particles->setRenderingLayer(instance.RenderingLayer);
        // The system is initialised after its materials and layer are set and before the root and
        // the parent receive it.
        particles->init();
        if (root)
            root->addParticleSystem(particles);
        adopt(node, particles);
        break;
    }
    case EIK_CORONAS:
        adopt(node, constructCoronas(&instance, driver, root));
        break;
    case EIK_FORCE: {
        const char* id = urlId(instance.Url);
        SForce* force = id ? findRecord(getData()->Forces, id) : nullptr;
        if (!force)
            break;
        // Stays null for a Kind other than 0, 1 or 2, and adopt() ignores a null child.
        scene::ISceneNode* forceNode = nullptr;
        if (force->Kind == 0)
            forceNode = Factory->createParticleSystemGravityForce(self(), force);
        else if (force->Kind == 1)
            forceNode = Factory->createParticleSystemWindForce(self(), force);
        else if (force->Kind == 2)
            forceNode = Factory->createParticleSystemDeflectorForce(self(), force);
        adopt(node, forceNode);
        break;
    }
    case EIK_MODULAR_SKIN: {
        // A modular skin comes straight from the factory: it passes through neither
        // constructController() nor the material binding done there.
        boost::intrusive_ptr<IMesh> mesh = Factory->createModularSkin(self(), &instance, root);
        if (mesh)
            addMeshNode(node, Factory->createModularSkinNode(self(), mesh, record.UserData), instance, true);
        break;
    }
    default:
        break;
    }
}

// Builds a record depth first and returns it with one reference, which the recursive call below
// and constructVisualScene() give up through adopt(). Null means that there is no record or data,
// or that the factory made no node.
scene::ISceneNode* CColladaDatabase::constructNode(video::IVideoDriver* driver, SNode* record,
                                                   CRootSceneNode* root) const
{
    if (!record || !getData())
        return nullptr;
    scene::ISceneNode* node = record->Billboard ? static_cast<scene::ISceneNode*>(Factory->createBillboard(self(), record))
                                                : Factory->createNode(self(), record);
    // Runs even if the factory returned no node. The instances then have no parent and are
    // dropped, although cameras and particle systems have been shown to the root by then.
    for (SInstance& instance : record->Instances)
        constructInstance(driver, *record, instance, node, root);
    if (node) {
        node->setName(record->Name.c_str());
        // The transformation applies to this node alone, relative to its parent; instances and
        // children hang below it and carry their own.
        node->setPosition(core::vector3d<f32>(record->Position[0], record->Position[1], record->Position[2]));
        node->setRotation(
            core::quaternion(record->Rotation[0], record->Rotation[1], record->Rotation[2], record->Rotation[3]));
        node->setScale(core::vector3d<f32>(record->Scale[0], record->Scale[1], record->Scale[2]));
        node->setVisible(record->Visible != 0);
    }
    // The children are built even under a null node, and adopt() then drops each finished subtree.
    for (SNode& child : record->Children)
        adopt(node, constructNode(driver, &child, root));
    return node;
}

CRootSceneNode* CColladaDatabase::constructVisualScene(video::IVideoDriver* driver, const char* id,
                                                       CRootSceneNode* root) const
{
    SVisualScene* scene = getData() ? findRecord(getData()->VisualScenes, id) : nullptr;
    if (!scene)
        return nullptr;
    // A root passed in is extended, so several visual scenes can share one. Only a call without a
    // root creates its own, and the caller then owns it.
    if (!root)
        root = Factory->createScene(self());
    if (!root)
        return nullptr;
    // Runs for each visual scene added, so a shared root ends up with the name of the last one.
    root->setName(scene->Name.c_str());
    for (SNode& node : scene->Nodes)
        adopt(root, constructNode(driver, &node, root));
    return root;
}

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver) const
{
    if (!getData())
        return nullptr;
    CRootSceneNode* root = Factory->createScene(self());
    for (SSceneInstance& instance : getData()->Scene) {
        // Other kinds of scene instance are passed over, as is a visual scene with a malformed
        // URL; the root is returned even if nothing was added to it.
        if (instance.Kind != EIK_VISUAL_SCENE)
            continue;
        if (const char* id = urlId(instance.Url))
            constructVisualScene(driver, id, root);
    }
    if (root) {
        // Runs once, after the last visual scene is in. Resolving URLs earlier would miss nodes
        // that a later scene adds.
        root->onPostLoad();
        root->resolveURLs();
    }
    return root;
}

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, bool withAnimator) const
{
    CRootSceneNode* root = constructScene(driver);
    if (withAnimator && root) {
        // No animator is a normal result for a file without animation, and the scene is returned
        // without one.
        if (CSceneNodeAnimator* animator = constructAnimator()) {
            root->addAnimator(animator);
            // Gives up the reference from constructAnimator() once the root has been handed the
            // animator.
            animator->drop();
        }
    }
    return root;
}

CSceneNodeAnimator* CColladaDatabase::constructAnimator() const
{
    SCollada* data = getData();
    if (!data)
        return nullptr;
    size_t images = 0;
    // Only images of Kind 1 count as a reason to have an animator.
    for (const SImage& image : data->Images)
        images += image.Kind == 1 ? 1 : 0;
    // Any one of the three is enough: a file with one image of Kind 1 and no animations or events
    // still gets an animator, while one with only images of other kinds gets null.
    if (images == 0 && data->Animations.empty() && !data->Events)
        return nullptr;
    CSceneNodeAnimator* animator = Factory->createAnimator(self(), &data->AnimationClips);
    if (!animator)
        return nullptr;
    // The whole animation library is handed over, not just the tracks of one clip; the clips were
    // given to the factory above.
    animator->addAnimationTrackVector(data->Animations);
    animator->setEventsManager(nullptr);
    // The manager takes its callback and user data from the animator, so it can be made only after
    // the animator exists. Without events the animator keeps the null set above.
    if (data->Events)
        animator->setEventsManager(new CEventsManager(data->Events.get(), animator->getEventsCallback(),
                                                      animator->getEventsUserData()));
    return animator;
}

} // namespace collada
} // namespace eng
