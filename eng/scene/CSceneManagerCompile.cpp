// Compiling static nodes: one frame drawn into the recording batch driver, whose draws
// become the segments and batches of a batch node's mesh.
#include "eng/scene/CSceneManager.h"

#include "eng/scene/CBatchSceneNode.h"
#include "eng/scene/SBatchCompileCallbacks.h"
#include "eng/video/CBatchDriver.h"

namespace eng {
namespace scene {

namespace {

// The append buffer sizes of the client's display.
constexpr u32 BatchVertexCapacity = 0x500000;
constexpr u32 BatchIndexCapacity = 0xa0000;

} // namespace

// Made at the first call that finds a Driver and kept for later compiles. It returns null while
// there is no Driver, so each caller tests the result. The false argument makes the pointer take
// over the reference that new gave, where true would add a second one.
video::CBatchDriver* CSceneManager::getBatchDriver()
{
    if (!BatchDriver && Driver)
        BatchDriver = boost::intrusive_ptr<video::CBatchDriver>(
            new video::CBatchDriver(BatchVertexCapacity, BatchIndexCapacity, Driver), false);
    return BatchDriver.get();
}

CBatchSceneNode* CSceneManager::compile(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* into,
                                        bool skipPostCompile, ISegmentCompileCallback* segmentCallback,
                                        ISplitSegmentChoiceCallback* splitCallback, const core::vector3d<f32>& extent)
{
    // The cell size is set before compileInternal because the draws are recorded in there. With no
    // batch driver the setting is skipped and compileInternal still returns a node.
    if (video::CBatchDriver* batch = getBatchDriver())
        batch->setGridCellSize(extent);
    return compileInternal(&nodes, nullptr, into, skipPostCompile, segmentCallback, splitCallback);
}

CBatchSceneNode* CSceneManager::compile(ISceneNode* top, CBatchSceneNode* into, bool skipPostCompile,
                                        ISegmentCompileCallback* segmentCallback,
                                        ISplitSegmentChoiceCallback* splitCallback, const core::vector3d<f32>& extent)
{
    if (video::CBatchDriver* batch = getBatchDriver())
        batch->setGridCellSize(extent);
    // A null node list tells compileInternal to walk the tree from top instead.
    return compileInternal(nullptr, top, into, skipPostCompile, segmentCallback, splitCallback);
}

CBatchSceneNode* CSceneManager::compile(const std::vector<ISceneNode*>& nodes, CBatchSceneNode* into,
                                        bool skipPostCompile, ISegmentCompileCallback* segmentCallback,
                                        ISplitSegmentChoiceCallback* splitCallback, u32 count)
{
    // The count is handed on as the byte limit of the batch driver's kd-tree, so it is not a
    // number of nodes or segments.
    if (video::CBatchDriver* batch = getBatchDriver())
        batch->setKdTreeByteLimit(count);
    return compileInternal(&nodes, nullptr, into, skipPostCompile, segmentCallback, splitCallback);
}

CBatchSceneNode* CSceneManager::compile(ISceneNode* top, CBatchSceneNode* into, bool skipPostCompile,
                                        ISegmentCompileCallback* segmentCallback,
                                        ISplitSegmentChoiceCallback* splitCallback, u32 count)
{
    if (video::CBatchDriver* batch = getBatchDriver())
        batch->setKdTreeByteLimit(count);
    return compileInternal(nullptr, top, into, skipPostCompile, segmentCallback, splitCallback);
}

// Draws one frame with the batch driver in place of the video driver. The two local callbacks
// collect the result into the node while the lists are rendered, and setup then completes it with
// the real driver.
CBatchSceneNode* CSceneManager::compileInternal(const std::vector<ISceneNode*>* nodes, ISceneNode* top,
                                                CBatchSceneNode* into, bool skipPostCompile,
                                                ISegmentCompileCallback* segmentCallback,
                                                ISplitSegmentChoiceCallback* splitCallback)
{
    video::CBatchDriver* batch = getBatchDriver();
    CBatchSceneNode* node = into ? into : new CBatchSceneNode(-1);
    // Without a batch driver the caller still gets its node, or a new one, but setup has not run
    // on it.
    if (!batch)
        return node;
    SDefaultSegmentCompileCallback segments(node, this, segmentCallback);
    SDefaultEndOfBatchCallback batches(node, &segments, Driver);
    batch->setEndOfBatchCallback(&batches);
    batch->setSegmentCompileCallback(&segments);
    batch->setSplitChoiceCallback(splitCallback);
    batch->initBuffer();
    drawInit(batch);

    // Transparent geometry joins the solid lists, and nodes draw every buffer of theirs.
    const bool wasCompiling = Compiling;
    Compiling = true;
    if (nodes)
        registerSceneNodesCompile(*nodes);
    else
        registerSceneNodesCompile(top);
    renderLists(batch);
    // Puts the earlier value back instead of false, so a compile started while the flag was on
    // leaves it on.
    Compiling = wasCompiling;

    // The order matters: flush ends the recording, finalize closes what the callbacks gathered,
    // and only then can setup work on the node.
    batch->flush();
    batches.finalize();
    node->setup(skipPostCompile, Driver);
    // getVideoDriver hands out CurrentDriver, so it has to name the real driver again once the
    // recording is over.
    CurrentDriver = Driver;
    batch->releaseAppendBuffers();
    // The batch driver outlives this call but the callbacks are locals or belong to the caller, so
    // its pointers to them must be cleared before returning.
    batch->setEndOfBatchCallback(nullptr);
    batch->setSegmentCompileCallback(nullptr);
    batch->setSplitChoiceCallback(nullptr);
    batches.Batches.clear();
    return node;
}

} // namespace scene
} // namespace eng
