// The scene manager's frame: camera set-up, registration, the render lists in
// their fixed order and the deletion queue.
#include "eng/scene/CSceneManager.h"

#include "eng/core/heapsort.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/IShadowReceiverTarget.h"
#include "eng/scene/IShadowVolumeSceneNode.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/IVideoDriver.h"

namespace eng {
namespace scene {

namespace {

const u32 AllowZWriteOnTransparent = 128;
const u32 BatchingOption = 0x100;

} // namespace

// Heapsort is not stable, so entries that compare equal may come out in a different order than
// they were registered.
template <class Entry>
void CSceneManager::sortList(std::vector<Entry>& list)
{
    if (list.size() >= 2)
        core::heapsort(list.data(), (s32)list.size());
}

// Draws the entries in order while a window of two, CurrentEntry and NextEntry, moves along the
// list, so a node can look ahead while it renders. With entries A and B the window is A and B,
// then B and the sentinel. In an empty list the sentinel is entry 0 and nothing renders. A node
// must not add to the list being walked, since the sentinel has to stay last for pop_back.
template <class Entry>
void CSceneManager::renderList(E_SCENE_NODE_RENDER_PASS pass, std::vector<Entry>& list, bool clearAfter,
                               bool cullEach)
{
    CurrentRenderPass = pass;
    const std::size_t count = list.size();
    list.emplace_back(); // sentinel: the window's next entry after the last
    CurrentEntry = NextEntry;
    NextEntry = {list[0].Node, list[0].RenderData, list[0].windowValue()};
    for (std::size_t i = 0; i < count; ++i) {
        // The value comes from the window and not from the list, so whatever the previous node
        // wrote through getNextRenderedNode reaches this entry.
        CurrentEntry = {list[i].Node, list[i].RenderData, NextEntry.Value};
        const Entry& following = list[i + 1];
        NextEntry = {following.Node, following.RenderData, following.windowValue()};
        // The window has already moved on, so the node before a culled entry still sees that entry
        // as its next one.
        if (cullEach && isCulled(list[i].Node))
            continue;
        list[i].Node->render(list[i].RenderData);
    }
    // Between passes there is no entry to look ahead to, and the next call starts CurrentEntry
    // from this empty value.
    NextEntry = SWindowEntry();
    if (clearAfter)
        list.clear();
    else
        list.pop_back();
}

// Either out-pointer may be null. The value pointer addresses the window's own field, so a write
// through it changes the value the next entry is drawn with.
ISceneNode* CSceneManager::getNextRenderedNode(void** renderData, s32** value)
{
    if (renderData)
        *renderData = NextEntry.RenderData;
    if (value)
        *value = &NextEntry.Value;
    return NextEntry.Node;
}

void CSceneManager::drawInit(video::IVideoDriver* driver)
{
    CurrentDriver = driver;
    Parameters.setAttribute("drawn", 0);
    if (driver)
        driver->setOption(AllowZWriteOnTransparent, Parameters.getBool("Allow_ZWrite_On_Transparent"));
}

void CSceneManager::setupCamera()
{
    CameraPosition.set(0, 0, 0);
    if (!ActiveCamera)
        return;
    // The camera registers first and its absolute translation is read afterwards, before the other
    // nodes register. Without an active camera the position stays at the origin.
    ActiveCamera->onRegisterSceneNode();
    CameraPosition = ActiveCamera->getAbsoluteTransformation().getTranslation();
}

// Draws with whatever CurrentDriver holds, so it must be set beforehand; the overload taking a top
// node sets it to Driver. Registration comes before both drawing steps, and the shadow receivers
// are done, with the camera put back, before the main lists start.
void CSceneManager::drawAll(const std::vector<ISceneNode*>& nodes)
{
    video::IVideoDriver* driver = CurrentDriver;
    drawInit(driver);
    setupCamera();
    registerSceneNodes(nodes);
    drawShadowReceivers();
    renderLists(driver);
    CurrentRenderPass = RENDER_PASS_NONE;
    Parameters.setAttribute("calls", (s32)CullingTests);
    Parameters.setAttribute("culled", (s32)Culled);
    Parameters.setAttribute("traversed_nodes", (s32)TraversedNodes);
    // The counters add up over a frame, so they are zeroed only after their values have been
    // published.
    CullingTests = Culled = TraversedNodes = 0;
}

void CSceneManager::drawAll(ISceneNode* top)
{
    CurrentDriver = Driver;
    drawAll(std::vector<ISceneNode*>(1, top ? top : Root));
}

void CSceneManager::renderLightList(video::IVideoDriver* driver)
{
    // Sorting comes before the cut, so the lights that sort last are the ones lost: with a
    // capacity of 8 and 11 lights, the final 3 go. Without a driver the limit is 0 and no light
    // renders.
    sortList(LightList);
    const std::size_t limit = driver ? driver->getDynamicLightCapacity() : 0;
    if (LightList.size() > limit)
        LightList.resize(limit);
    renderList(RENDER_PASS_LIGHT, LightList, true, false);
}

// Draws the volumes with colour writes off, then lays ShadowColor over the picture with one
// full-screen quad. An empty list returns before any driver state is touched.
void CSceneManager::renderShadowStep(video::IVideoDriver* driver)
{
    // Every entry counts: a count that is a multiple of 256 still casts.
    if (ShadowList.empty())
        return;
    // Remembered so that the last line can put back the caller's setting instead of simply
    // switching batching on.
    const bool batching = driver && driver->getOption(BatchingOption);
    if (driver) {
        driver->setOption(BatchingOption, false);
        driver->setColorMask(false, false, false, false);
    }
    sortList(ShadowList);
    for (const SRenderDataSortNodeEntry& e : ShadowList) {
        // Only entries whose data is 0 or 1 refresh their volumes. Stopping at the first larger
        // value relies on the sort above putting small data first: for 0, 1, 2, 3 the loop handles
        // two entries.
        if ((std::uintptr_t)e.RenderData >= 2)
            break;
        if (IShadowVolumeSceneNode* shadow = dynamic_cast<IShadowVolumeSceneNode*>(e.Node))
            shadow->updateShadowVolumes();
    }
    renderList(RENDER_PASS_SHADOW_VOLUME, ShadowList, true, false);
    if (!driver)
        return;
    // Colour writes must be back on before the quad, or it would leave no visible shadow.
    driver->setColorMask(true, true, true, true);
    const boost::intrusive_ptr<video::CMaterial>& material = IShadowVolumeSceneNode::Material;
    driver->setMaterial(material, material ? IShadowVolumeSceneNode::TechniqueDraw : (u8)255, nullptr);
    driver->drawFullScreenQuad(ShadowColor);
    driver->setOption(BatchingOption, batching);
}

// The order of the passes matters. The shadow quad follows the solid pass, so it darkens solid
// nodes but not the data-sorted and transparent ones drawn after it.
void CSceneManager::renderLists(video::IVideoDriver* driver)
{
    renderList(RENDER_PASS_CAMERA, CameraList, true, false);
    if (driver) {
        // Last frame's lights go before the light pass renders this frame's.
        driver->deleteAllDynamicLights();
        if (video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager())
            if (driver->getSceneAmbientLightParameter() != 0xFFFF)
                globals->setParameter(driver->getSceneAmbientLightParameter(), 0, AmbientLight);
    }
    renderLightList(driver);
    renderList(RENDER_PASS_SKY_BOX, SkyBoxList, true, false);
    sortList(SolidList);
    renderList(RENDER_PASS_SOLID, SolidList, true, false);
    renderShadowStep(driver);
    sortList(DataSortedList);
    renderList(RENDER_PASS_SORTED_BY_DATA, DataSortedList, true, false);
    sortList(TransparentList);
    renderList(RENDER_PASS_TRANSPARENT, TransparentList, true, false);
    // Runs last because the lists hold plain node pointers, and by now each list drawn here has
    // been cleared.
    emptyDeletionQueue();
}

void CSceneManager::emptyDeletionQueue()
{
    std::vector<ISceneNode*> queue;
    // Swapping first means a node queued while another is being removed lands in the fresh queue
    // and waits for the next call, without disturbing this loop.
    queue.swap(DeletionQueue);
    for (ISceneNode* node : queue) {
        node->remove();
        // The reference is given up only after remove, so the node outlives its own detachment.
        node->drop();
    }
}

// Renders the receiver list through the targets' own cameras, view by view, then restores the
// clear colour and the active camera for the main passes.
void CSceneManager::drawShadowReceivers()
{
    if (ReceiverTargets.empty() || ShadowReceiverList.empty()) {
        // Without a target nothing draws the entries; they must not pile up frame after frame.
        ShadowReceiverList.clear();
        return;
    }
    video::IVideoDriver* driver = CurrentDriver;
    ICameraSceneNode* previous = ActiveCamera;
    // Held across the loop, since the previous camera is no longer the active one there and must
    // still exist when it is set again.
    if (previous)
        previous->grab();
    const video::SColor clearColor = driver ? driver->getClearColor() : video::SColor(0);
    for (IShadowReceiverTarget* target : ReceiverTargets) {
        if (driver)
            driver->setClearColor(target->getClearColor());
        setActiveCamera(target->getCamera());
        target->begin(driver);
        const u32 views = target->getViewCount();
        for (u32 i = 0; i < views; ++i) {
            target->selectView(i);
            if (CCameraSceneNode* camera = dynamic_cast<CCameraSceneNode*>(ActiveCamera)) {
                camera->updateAbsolutePosition(false);
                camera->recalculateMatrices();
                // The sign flip works on a copy read after the matrices are recalculated, and the
                // camera renders only once the flipped projection has been set.
                core::CMatrix4<f32> mirrored = camera->getProjectionMatrix();
                for (u32 e : {0u, 4u, 8u, 12u})
                    mirrored[e] = -mirrored[e];
                camera->setProjectionMatrix(mirrored, false);
                camera->render(nullptr);
            }
            target->beginView(driver);
            if (driver)
                driver->clearBuffers(3);
            renderList(RENDER_PASS_SHADOW_RECEIVER, ShadowReceiverList, i + 1 == views, true);
            target->endView(driver);
        }
    }
    // Also covers targets that report no views, for which renderList never runs.
    ShadowReceiverList.clear();
    if (driver)
        driver->setClearColor(clearColor);
    setActiveCamera(previous);
    if (previous)
        previous->drop();
}

} // namespace scene
} // namespace eng
