#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/scene/ESceneNodeTypes.h"

namespace eng {
namespace scene {

class ISceneNode;

// Makes scene nodes by type code or type name. A node made under a parent is held by the
// parent; one made without a parent is returned with its creation reference.
class ISceneNodeFactory : public IReferenceCounted {
public:
    virtual ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent = nullptr) = 0;
    virtual ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent = nullptr) = 0;
    virtual u32 getCreatableSceneNodeTypeCount() const = 0;
    // ESNT_UNKNOWN past the count.
    virtual E_SCENE_NODE_TYPE getCreateableSceneNodeType(u32 index) const = 0;
    // Null past the count, or for a type the factory does not know.
    virtual const char* getCreateableSceneNodeTypeName(u32 index) const = 0;
    virtual const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const = 0;
};

} // namespace scene
} // namespace eng
