#pragma once
// A node made from a database node record: it keeps the record (ids, user
// property, authored transform) and a handle on its database.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/SCollada.h"
#include "eng/scene/CEmptySceneNode.h"

namespace eng {
namespace collada {

class CSceneNode : public scene::CEmptySceneNode {
public:
    // "daen", first character in the lowest byte.
    static const u32 Type = 0x6E656164;

    CSceneNode(const CColladaDatabase& database, const SNode* node);
    // A node of no database.
    explicit CSceneNode(const SNode* node = nullptr);

    const SNode* getNodeRecord() const { return Node; }
    const CColladaDatabase& getDatabase() const { return Database; }
    const char* getUID() const override { return Node ? Node->Id.c_str() : ""; }
    const char* getScopeID() const override { return Node ? Node->ScopeId.c_str() : ""; }
    // The record's user property, whatever the name asked for.
    const char* getUserPropertyStr(const char*) const override;
    using scene::CEmptySceneNode::getUserProperty;
    const std::string* getUserProperty() const { return Node ? Node->UserProperty.get() : nullptr; }
    u32 getType() const override { return Type; }
    // Back to the record's transform, the children's too when recursive.
    void resetTransform(bool recursive) override;
    // The local box: the union of the descendants' boxes in this node's space.
    virtual void computeBoundingBox();
    // Gathers the boxes of the descendant meshes into `box`; false when there is none.
    bool computeBoundingBox(core::aabbox3d<f32>& box) const;

protected:
    void applyRecordTransform();

    CColladaDatabase Database;
    const SNode* Node;
};

// Whether a node draws a database mesh (static, skinned or modular skinned).
bool isDatabaseMeshNode(const scene::ISceneNode* node);

} // namespace collada
} // namespace eng
