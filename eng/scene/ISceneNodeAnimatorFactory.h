#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/scene/ESceneNodeTypes.h"

namespace eng {
namespace scene {

class ISceneNode;
class ISceneNodeAnimator;

// Makes node animators by type or name. The animator is added to a given target and is
// returned with its creation reference either way.
class ISceneNodeAnimatorFactory : public IReferenceCounted {
public:
    virtual ISceneNodeAnimator* createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type, ISceneNode* target) = 0;
    virtual ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, ISceneNode* target) = 0;
    virtual u32 getCreatableSceneNodeAnimatorTypeCount() const = 0;
    // ESNAT_UNKNOWN past the count.
    virtual E_SCENE_NODE_ANIMATOR_TYPE getCreateableSceneNodeAnimatorType(u32 index) const = 0;
    // Null past the count, or for a type the factory does not know.
    virtual const char* getCreateableSceneNodeAnimatorTypeName(u32 index) const = 0;
    virtual const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const = 0;
};

} // namespace scene
} // namespace eng
