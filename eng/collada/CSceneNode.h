#pragma once
// A node made from a database node record; its box covers its children's.
#include "eng/collada/SCollada.h"
#include "eng/scene/CEmptySceneNode.h"

namespace eng {
namespace collada {

class CColladaDatabase;

class CSceneNode : public scene::CEmptySceneNode {
public:
    explicit CSceneNode(const SNode* node = nullptr) : Node(node) {}

    const SNode* getNodeRecord() const { return Node; }
    // The local box: the union of the children's boxes in this node's space.
    virtual void computeBoundingBox();

protected:
    const SNode* Node;
};

} // namespace collada
} // namespace eng
