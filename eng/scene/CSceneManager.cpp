/*
 * Owns the scene tree and the things shared around it, advances its time, decides which nodes the
 * active camera can see, and sorts nodes into lists by render pass. Registering walks the tree
 * from a given top: each node that is visible and not culled is told to register, and
 * registerNodeForRendering puts it into the list for its pass. Sort keys are taken from
 * CameraPosition at that moment, so it has to be current before the walk. Ownership is by manual
 * grab and drop, and the destructor releases what the constructor and setters took.
 */
#include "eng/scene/CSceneManager.h"

#include "eng/ICursorControl.h"
#include "eng/collada/CEngNewParticleSystemSceneNode.h"
#include "eng/collada/CParticleSystemSceneNode.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/io/IFileSystem.h"
#include "eng/os/Timer.h"
#include "eng/scene/CMeshCache.h"
#include "eng/scene/CSceneCollisionManager.h"
#include "eng/scene/CSceneManagerRootNode.h"
#include "eng/scene/IMeshLoader.h"
#include "eng/video/CBatchDriver.h"
#include "eng/scene/ISceneNodeAnimatorFactory.h"
#include "eng/scene/ISceneNodeFactory.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/IShadowReceiverTarget.h"
#include "eng/scene/SceneMaterial.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace scene {

namespace {

template <class T>
void grabIf(T* p)
{
    if (p)
        p->grab();
}

template <class T>
void dropIf(T* p)
{
    if (p)
        p->drop();
}

// Culled when the box lies wholly outside the frustum box, or outside one of the planes.
bool outsidePlanes(const core::aabbox3d<f32>& box, const SViewFrustum& frustum, const int* planes, int count)
{
    // Quick rejection, which also catches boxes that lie beyond a corner of the frustum without
    // being wholly outside one plane.
    if (!box.intersectsWithBox(frustum.getBoundingBox()))
        return true;
    for (int i = 0; i < count; ++i) {
        const core::plane3d<f32>& p = frustum.Planes[planes[i]];
        // The corner furthest towards the inside.
        const core::vector3d<f32> inner(p.Normal.X >= 0 ? box.MinEdge.X : box.MaxEdge.X,
                                        p.Normal.Y >= 0 ? box.MinEdge.Y : box.MaxEdge.Y,
                                        p.Normal.Z >= 0 ? box.MinEdge.Z : box.MaxEdge.Z);
        // Plane normals point out of the frustum, so a positive distance is outside; if even the
        // innermost corner is outside, the whole box is. With normal (1,0,0) and D -10, a box
        // starting at x = 12 gives 2 and is culled, one starting at 8 gives -2 and stays.
        if (p.Normal.dotProduct(inner) + p.D > 0)
            return true;
    }
    return false;
}

bool culledBy(const core::aabbox3d<f32>& box, E_CULLING_TYPE type, const SViewFrustum& frustum)
{
    static const int AllPlanes[] = {0, 1, 2, 3, 4, 5};
    // The cheaper set leaves out three planes, so a box above or below the view is culled only by
    // the bounding box test.
    static const int ThreePlanes[] = {SViewFrustum::VF_LEFT_PLANE, SViewFrustum::VF_RIGHT_PLANE,
                                      SViewFrustum::VF_FAR_PLANE};
    switch (type) {
    case CULLING_BOX:
        return !box.intersectsWithBox(frustum.getBoundingBox());
    case CULLING_FRUSTUM_BOX:
        return outsidePlanes(box, frustum, AllPlanes, 6);
    case CULLING_FRUSTUM_BOX_3:
        return outsidePlanes(box, frustum, ThreePlanes, 3);
    // An unknown type draws the node rather than losing it.
    default:
        return false;
    }
}

} // namespace

CSceneManager::CSceneManager(video::IVideoDriver* driver, const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                             ICursorControl* cursorControl, IMeshCache* cache, gui::IGUIEnvironment* gui)
    : Root(nullptr), CurrentDriver(driver), Driver(driver), FileSystem(fileSystem), GUIEnvironment(gui),
      CursorControl(cursorControl), ActiveCamera(nullptr), CameraPosition(0, 0, 0), AmbientLight(0, 0, 0, 0),
      MeshCache(cache), CurrentRenderPass(RENDER_PASS_NONE), SceneTime(0), HierarchyChanged(true),
      CameraChanged(true), CullingTests(0), Culled(0), TraversedNodes(0), Compiling(false), CullingEnabled(true)
{
    setShadowColor(video::SColor(0x32000000));
    if (Driver)
        Driver->setClearStencil(127);
    ISceneNode* root = new CSceneManagerRootNode(this);
    setRoot(root);
    // setRoot took its own reference, so the one from new is given up and the manager is left as
    // the owner.
    root->drop();
    grabIf(Driver);
    grabIf(CursorControl);
    grabIf(GUIEnvironment);
    // A cache passed in is shared and needs a reference of its own; a new one already comes with
    // the reference from its creation.
    if (MeshCache)
        MeshCache->grab();
    else
        MeshCache = new CMeshCache(Driver);
    // The false makes the pointer adopt the reference from new instead of adding a second one,
    // which would never be released.
    CollisionManager = boost::intrusive_ptr<ISceneCollisionManager>(new CSceneCollisionManager(this, Driver), false);
    registerDefaultFactories();
}

CSceneManager::~CSceneManager()
{
    // Each queued node was grabbed when it was queued, so it is still alive here; it is taken out
    // of the tree and then released.
    for (ISceneNode* node : DeletionQueue) {
        node->remove();
        node->drop();
    }
    DeletionQueue.clear();
    dropIf(CursorControl);
    dropIf(GUIEnvironment);
    dropIf(ActiveCamera);
    // Cleared so that the teardown below can't reach a released camera through it.
    ActiveCamera = nullptr;
    dropIf(MeshCache);
    for (IShadowReceiverTarget* target : ReceiverTargets)
        target->drop();
    if (Root) {
        // Nodes the game still holds must not keep a pointer to this manager.
        Root->setSceneManager(nullptr);
        Root->removeAll();
        Root->drop();
    }
    // Dropped after the tree, so that this reference lasts while the nodes are torn down.
    dropIf(Driver);
    collada::CParticleSystemSceneNode::deleteSharedBuffer();
    collada::CEngNewParticleSystemSceneNode::deleteSharedBuffer();
}

void CSceneManager::setRoot(ISceneNode* root)
{
    // Grabbing before dropping keeps the node alive when the current root is set again. root must
    // not be null.
    root->grab();
    if (Root)
        Root->drop();
    Root = root;
    Root->setSceneManager(this);
}

ISceneNode* CSceneManager::getRootSceneNode() const { return Root; }

void CSceneManager::setShadowColor(video::SColor color)
{
    for (video::SColor& c : ShadowColor)
        c = color;
}

ISceneNode* CSceneManager::getSceneNodeFromId(s32 id, ISceneNode* start)
{
    // A null start searches from the root; the lookups below follow the same rule.
    return (start ? start : Root)->getSceneNodeFromId(id);
}

ISceneNode* CSceneManager::getSceneNodeFromUID(const char* uid, ISceneNode* start)
{
    return (start ? start : Root)->getSceneNodeFromUID(uid);
}

ISceneNode* CSceneManager::getSceneNodeFromName(const char* name, ISceneNode* start)
{
    return (start ? start : Root)->getSceneNodeFromName(name);
}

ISceneNode* CSceneManager::getSceneNodeFromType(u32 type, ISceneNode* start)
{
    return (start ? start : Root)->getSceneNodeFromType(type);
}

void CSceneManager::getSceneNodesFromType(u32 type, std::vector<ISceneNode*>& out, ISceneNode* start)
{
    (start ? start : Root)->getSceneNodesFromType(type, out);
}

// timeMs is a step to add, unless it equals UseTimerTime, which sets the scene clock to the timer.
// SceneTime is kept in f64 so that fractions add up: three steps of 16.6 make 49.8, passed on as
// 49. Going through u64 makes large times wrap, since casting an f64 beyond the range of u32
// directly is undefined; negative times become 0.
void CSceneManager::update(f32 timeMs, bool timeOnly)
{
    if (timeMs == UseTimerTime)
        SceneTime = (f64)os::Timer::getTime();
    else
        SceneTime += timeMs;
    // The nodes take 32-bit milliseconds, left to wrap.
    const u32 now = SceneTime > 0 ? (u32)(u64)SceneTime : 0u;
    if (timeOnly)
        Root->onUpdateTime(now);
    else
        Root->onAnimate(now);
}

bool CSceneManager::postEventFromUser(const SEvent& event)
{
    // Events go to the active camera alone; without one the event counts as not handled.
    return ActiveCamera ? ActiveCamera->onEvent(event) : false;
}

void CSceneManager::clear()
{
    Root->removeAll();
    for (IShadowReceiverTarget* target : ReceiverTargets)
        target->drop();
    // Emptied so that the destructor doesn't drop the same targets again. The root and the active
    // camera stay.
    ReceiverTargets.clear();
}

// The new manager shares the driver, file system, cursor control, mesh cache and GUI with this
// one. The caller receives the reference from new and has to drop it.
CSceneManager* CSceneManager::createNewSceneManager(bool cloneContent)
{
    CSceneManager* manager = new CSceneManager(CurrentDriver, FileSystem, CursorControl, MeshCache, GUIEnvironment);
    if (cloneContent)
        if (ISceneNode* copy = Root->clone()) {
            // The clone replaces the root made by the constructor; if cloning returns null, that
            // empty root remains.
            manager->setRoot(copy);
            copy->drop();
        }
    return manager;
}

void CSceneManager::setActiveCamera(ICameraSceneNode* camera)
{
    if (camera == ActiveCamera)
        return;
    // The new camera is grabbed before the old one is dropped. Either may be null.
    grabIf(camera);
    dropIf(ActiveCamera);
    ActiveCamera = camera;
    CameraChanged = true;
}

void CSceneManager::addToDeletionQueue(ISceneNode* node)
{
    if (!node)
        return;
    // The reference keeps the node alive until the queue is worked off; a node queued twice is
    // grabbed and dropped twice.
    node->grab();
    DeletionQueue.push_back(node);
}

void CSceneManager::addShadowReceiverTarget(IShadowReceiverTarget* target)
{
    if (!target)
        return;
    target->grab();
    ReceiverTargets.push_back(target);
}

bool CSceneManager::isCulled(const ISceneNode* node)
{
    if (!CullingEnabled)
        return false;
    // A null node counts as culled, so callers skip it, but with culling disabled the test above
    // answers first.
    if (!node)
        return true;
    const E_CULLING_TYPE type = node->getAutomaticCulling();
    // Without a camera there is no frustum to test against, so the node is kept. The counters
    // below cover only tests really made.
    if (type == CULLING_OFF || !ActiveCamera)
        return false;
    ++CullingTests;
    const bool culled = culledBy(node->getTransformedBoundingBox(), type, *ActiveCamera->getViewFrustum());
    if (culled)
        ++Culled;
    return culled;
}

// Tests a bare box. Unlike the overload for nodes, it neither consults CullingEnabled nor touches
// the counters.
bool CSceneManager::isCulled(const core::aabbox3d<f32>& box, E_CULLING_TYPE type) const
{
    if (type == CULLING_OFF || !ActiveCamera)
        return false;
    return culledBy(box, type, *ActiveCamera->getViewFrustum());
}

void CSceneManager::registerWalk(ISceneNode* node, bool cull)
{
    ++TraversedNodes;
    // Any of these conditions ends the walk for the whole subtree: children of a hidden or culled
    // node, or of one whose onRegisterSceneNode returns false, are not visited. The order matters,
    // as a culled node must not register.
    if (!node->isVisible() || (cull && isCulled(node)) || !node->onRegisterSceneNode())
        return;
    // The next sibling is read after the child's own walk, so a node must not unlink itself while
    // registering.
    for (ISceneNode* child = node->getChildren().front(); child; child = child->SiblingLink.Next)
        registerWalk(child, cull);
}

void CSceneManager::registerSceneNodes(ISceneNode* top)
{
    if (top)
        registerWalk(top, true);
}

void CSceneManager::registerSceneNodes(const std::vector<ISceneNode*>& nodes)
{
    for (ISceneNode* node : nodes)
        registerSceneNodes(node);
}

// Registers without culling, so that the result doesn't depend on where the camera looks.
void CSceneManager::registerSceneNodesCompile(ISceneNode* top)
{
    if (top)
        registerWalk(top, false);
}

void CSceneManager::registerSceneNodesCompile(const std::vector<ISceneNode*>& nodes)
{
    for (ISceneNode* node : nodes)
        registerSceneNodesCompile(node);
}

s32 CSceneManager::resolveLayer(const ISceneNode* node, s32 layer) const
{
    // NODE_RENDERING_LAYER is a marker for using the node's own layer; other values override it.
    return layer == NODE_RENDERING_LAYER ? node->getRenderingLayer() : layer;
}

void CSceneManager::addSolid(ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& material,
                             void* renderData, s32 layer)
{
    SolidList.emplace_back();
    SDefaultNodeEntry& e = SolidList.back();
    e.Node = node;
    e.RenderData = renderData;
    e.Material = material;
    e.Layer = resolveLayer(node, layer);
}

void CSceneManager::addTransparent(ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& material,
                                   void* renderData, const core::vector3d<f32>* position, s32 layer)
{
    TransparentList.emplace_back();
    STransparentNodeEntry& e = TransparentList.back();
    e.Node = node;
    e.RenderData = renderData;
    e.Material = material;
    e.Layer = resolveLayer(node, layer);
    const core::vector3d<f32> at = position ? *position : node->getAbsolutePosition();
    // The offset is added to a squared distance: at distance 10, an offset of 5 gives 105, not 15
    // squared.
    e.Key = CameraPosition.getDistanceFromSQ(at) + node->getCameraOffset();
}

// Returns whether the node was added: false for null, for a pass without a list and for a camera
// already listed. The other lists accept the same node repeatedly, so one node can register
// several materials.
bool CSceneManager::registerNodeForRendering(ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& material,
                                             void* renderData, E_SCENE_NODE_RENDER_PASS pass,
                                             const core::vector3d<f32>* position, s32 layer)
{
    if (!node)
        return false;
    switch (pass) {
    case RENDER_PASS_CAMERA:
        for (const SUnsortedNodeEntry& e : CameraList)
            if (e.Node == node)
                return false;
        CameraList.push_back({node, renderData});
        return true;
    case RENDER_PASS_LIGHT: {
        const core::vector3d<f32> diagonal = node->getBoundingBox().getExtent();
        const f32 distance = node->getAbsolutePosition().getDistanceFromSQ(CameraPosition);
        const f32 halfDiagonal = diagonal.getLengthSQ() * 0.5f;
        SDistanceNodeEntry e;
        e.Node = node;
        e.RenderData = renderData;
        // Half the squared box diagonal is subtracted, so large lights get a lower key than small
        // ones at the same distance. At distance 10 a box of 2 by 2 by 2 gives 100 - 6 = 94.
        e.Key = (f64)distance - (f64)halfDiagonal;
        LightList.push_back(e);
        return true;
    }
    case RENDER_PASS_SKY_BOX:
        SkyBoxList.push_back({node, renderData});
        return true;
    case RENDER_PASS_SHADOW_VOLUME:
        ShadowList.push_back({node, renderData});
        return true;
    case RENDER_PASS_SORTED_BY_DATA:
        DataSortedList.push_back({node, renderData});
        return true;
    case RENDER_PASS_SHADOW_RECEIVER:
        ShadowReceiverList.push_back({node, renderData});
        return true;
    case RENDER_PASS_AUTOMATIC:
        // While compiling, transparent materials go to the solid list too, since a key based on
        // the camera's distance would mean nothing for a result used from other views.
        if (!Compiling && isTransparent(material.get()))
            addTransparent(node, material, renderData, position, layer);
        else
            addSolid(node, material, renderData, layer);
        return true;
    case RENDER_PASS_SOLID:
        addSolid(node, material, renderData, layer);
        return true;
    case RENDER_PASS_TRANSPARENT:
        if (Compiling)
            addSolid(node, material, renderData, layer);
        else
            addTransparent(node, material, renderData, position, layer);
        return true;
    default:
        return false;
    }
}

} // namespace scene
} // namespace eng
