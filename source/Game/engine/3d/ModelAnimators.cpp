#include "Game/engine/3d/ModelAnimators.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/animation/AnimatorFiles.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/CSceneNodeAnimator.h"
#include "eng/collada/CTimelineController.h"
#include "eng/scene/ISceneNode.h"

using eng::scene::ISceneNode;
using eng::scene::ISceneNodeAnimator;
using eng::scene::ITimelineController;

namespace ModelAnimators {

namespace {
Controller* TimelineOf(ISceneNodeAnimator* animator)
{
    return animator ? dynamic_cast<Controller*>(animator->getTimelineCtrl()) : nullptr;
}

// Clip 0, looping as asked, reporting its end to the model (or to nobody).
void StartClip(ISceneNodeAnimator* animator, bool loop, ITimelineController::EndCallback callback, void* model)
{
    Controller* controller = TimelineOf(animator);
    if (!controller)
        return;
    controller->setClip(0);
    controller->setLoop(loop);
    controller->setEndCallback(callback, model);
}

// The animator of "<dir>anim/<name>.bdae", falling back to idle; null when neither builds.
ISceneNodeAnimator* BuildMain(Model& model)
{
    if (ISceneNodeAnimator* animator = Build(model.m_dir + "anim/" + model.m_animName + ".bdae"))
        return animator;
    model.m_animName = "idle";
    return Build(model.m_dir + "anim/idle.bdae");
}

void Attach(Model& model, ISceneNodeAnimator* animator)
{
    ISceneNode* root = model.m_root;
    root->resetTransform(true);
    root->addAnimator(animator);
    root->setFlag(ISceneNode::NODE_ANIMATED, true);
    if (root->getType() == eng::collada::CRootSceneNode::Type)
        static_cast<eng::collada::CRootSceneNode*>(root)->setAnimateImmediately(0);
}
} // namespace

ISceneNodeAnimator* Build(const std::string& path) { return animfiles::BuildAnimator(path.c_str()); }

void Switch(Model& model, int)
{
    uint32_t& flags = model.m_flags;
    ISceneNode* root = model.m_root;
    ISceneNodeAnimator* previous = model.m_animator;
    if (previous) {
        previous->grab();
        root->removeAnimator(previous);
        root->removeBindedAnimator(previous);
    }
    model.m_animator = nullptr;
    ISceneNodeAnimator* added = nullptr;
    if (flags & Model::MF_MAIN_PENDING) {
        added = model.m_animName.empty() ? nullptr : BuildMain(model);
        if (!added) {
            flags &= ~(Model::MF_MAIN_PENDING | Model::MF_UPPER_PENDING);
            flags |= Model::MF_MAIN_ENDED;
            if (previous)
                previous->drop();
            return;
        }
        StartClip(added, (flags & Model::MF_MAIN_LOOP) != 0, &Model::AnimEndCallback, &model);
        flags &= ~Model::MF_MAIN_ENDED;
        model.m_animator = added;
    } else {
        model.m_animator = previous;
    }
    if (model.m_animator)
        Attach(model, model.m_animator);
    if (added)
        added->drop();
    if (previous)
        previous->drop();
    flags &= ~(Model::MF_MAIN_PENDING | Model::MF_UPPER_PENDING);
}

void SetTimeScale(ISceneNodeAnimator& animator, int, float scale, bool)
{
    if (ITimelineController* controller = animator.getTimelineCtrl())
        controller->setScale(scale);
}

void UpdateBlender(ISceneNodeAnimator&, int) {}

void AdvanceCulled(ISceneNodeAnimator& animator, float sceneTimeMs, int)
{
    if (ITimelineController* controller = animator.getTimelineCtrl())
        controller->update(int(sceneTimeMs));
}

} // namespace ModelAnimators
