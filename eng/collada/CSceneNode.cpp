/*
 * Builds scene nodes from database records and computes the boxes around the meshes below them.
 * The record supplies name and transform at construction and again in resetTransform; a node
 * without a record, such as a root, skips both. The two box computations differ: one stores a
 * local box in every node on the way, the other leaves the nodes unchanged and gathers transformed
 * mesh boxes into the caller's box.
 */
#include "eng/collada/CSceneNode.h"

namespace eng {
namespace collada {

namespace {
// "daem", "daes", "daeM": mesh, skinned mesh and modular skinned mesh nodes.
const u32 MeshNodeTypes[] = {0x6D656164, 0x73656164, 0x4D656164};

void addBox(core::aabbox3d<f32>& box, const core::aabbox3d<f32>& part, bool& found)
{
    // The first part replaces whatever the box held, so its starting contents cannot widen the
    // union.
    if (found)
        box.addInternalBox(part);
    else
        box = part;
    found = true;
}
} // namespace

bool isDatabaseMeshNode(const scene::ISceneNode* node)
{
    for (u32 type : MeshNodeTypes)
        if (node->getType() == type)
            return true;
    return false;
}

CSceneNode::CSceneNode(const CColladaDatabase& database, const SNode* node) : Database(database), Node(node)
{
    if (Node) {
        setName(Node->Name.c_str());
        applyRecordTransform();
    }
}

CSceneNode::CSceneNode(const SNode* node) : CSceneNode(CColladaDatabase(static_cast<CResFile*>(nullptr), nullptr), node)
{
}

void CSceneNode::applyRecordTransform()
{
    // Node must not be null here; both callers test it first.
    setPosition(core::vector3d<f32>(Node->Position[0], Node->Position[1], Node->Position[2]));
    setRotation(core::quaternion(Node->Rotation[0], Node->Rotation[1], Node->Rotation[2], Node->Rotation[3]));
    setScale(core::vector3d<f32>(Node->Scale[0], Node->Scale[1], Node->Scale[2]));
}

const char* CSceneNode::getUserPropertyStr(const char*) const
{
    return Node && Node->UserProperty ? Node->UserProperty->c_str() : nullptr;
}

void CSceneNode::resetTransform(bool recursive)
{
    if (Node)
        applyRecordTransform();
    // A node without a record keeps its own transform but still passes the reset on.
    if (recursive)
        for (scene::ISceneNode* child : getChildren())
            child->resetTransform(true);
}

void CSceneNode::computeBoundingBox()
{
    bool found = false;
    for (scene::ISceneNode* child : getChildren()) {
        auto* sub = dynamic_cast<CSceneNode*>(child);
        // The child's box must be current before it is read below.
        if (sub)
            sub->computeBoundingBox();
        else if (!isDatabaseMeshNode(child))
            continue;
        core::aabbox3d<f32> box = child->getBoundingBox();
        // This moves the box from the child's space into this node's: a box from 0 to 1 on x, in a
        // child shifted by 5, becomes 5 to 6.
        child->getRelativeTransformation().transformBoxEx(box);
        addBox(Box, box, found);
    }
}

bool CSceneNode::computeBoundingBox(core::aabbox3d<f32>& box) const
{
    bool found = false;
    for (scene::ISceneNode* child : getChildren()) {
        // A mesh node contributes its own box and the walk does not go below it.
        if (isDatabaseMeshNode(child)) {
            addBox(box, child->getTransformedBoundingBox(), found);
        } else if (auto* sub = dynamic_cast<const CSceneNode*>(child)) {
            core::aabbox3d<f32> inner;
            if (sub->computeBoundingBox(inner))
                addBox(box, inner, found);
        }
    }
    return found;
}

} // namespace collada
} // namespace eng
