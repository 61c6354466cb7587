/*
 * Declares the factory that builds the engine's animators from an enum value or a name. The index,
 * the enum value and the position in the name table are one and the same number, from 0 to
 * TypeCount - 1.
 */
#pragma once
#include "eng/scene/ISceneNodeAnimatorFactory.h"

namespace eng {

class ICursorControl;

namespace scene {

class CSceneManager;

// Names of the animator types 0 to 8, null-terminated.
extern const char* const SceneNodeAnimatorTypeNames[];

// The engine's own animators by type or name, with fixed default parameters.
class CDefaultSceneNodeAnimatorFactory : public ISceneNodeAnimatorFactory {
public:
    CDefaultSceneNodeAnimatorFactory(CSceneManager* manager, ICursorControl* cursor);
    ~CDefaultSceneNodeAnimatorFactory() override;

    // Returns null for a type it cannot make; otherwise the caller receives the creation
    // reference, with or without a target.
    ISceneNodeAnimator* createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type, ISceneNode* target) override;
    ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, ISceneNode* target) override;
    u32 getCreatableSceneNodeAnimatorTypeCount() const override { return TypeCount; }
    E_SCENE_NODE_ANIMATOR_TYPE getCreateableSceneNodeAnimatorType(u32 index) const override;
    const char* getCreateableSceneNodeAnimatorTypeName(u32 index) const override;
    const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const override;

    // Must equal the number of names before the terminating null, since the lookups stop at this
    // count.
    static constexpr u32 TypeCount = 9;

private:
    ISceneNodeAnimator* createAnimator(E_SCENE_NODE_ANIMATOR_TYPE type, ISceneNode* target);

    CSceneManager* Manager;
    ICursorControl* CursorControl;
};

} // namespace scene
} // namespace eng
