#pragma once
#include "eng/scene/ISceneNodeAnimator.h"

namespace eng {
namespace scene {

class CSceneManager;

// Queues its node for deletion once the time is past the delete time.
class CSceneNodeAnimatorDelete : public ISceneNodeAnimator {
public:
    CSceneNodeAnimatorDelete(CSceneManager* manager, u32 deleteTimeMs) : DeleteTime(deleteTimeMs), SceneManager(manager)
    {
    }
    void animateNode(ISceneNode* node, u32 timeMs) override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_DELETION; }
    ISceneNodeAnimator* createClone() override { return new CSceneNodeAnimatorDelete(SceneManager, DeleteTime); }

private:
    u32 DeleteTime;
    CSceneManager* SceneManager;
};

} // namespace scene
} // namespace eng
