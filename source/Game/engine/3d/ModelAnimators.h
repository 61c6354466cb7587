#pragma once
// The animators a model plays: built from its animation files, switched in and out of the
// blender and combiner by the model's blend flags, and driven through their controllers.
#include <string>

class Model;
namespace eng {
namespace scene {
class ISceneNodeAnimator;
}
namespace collada {
class CTimelineController;
}
} // namespace eng

namespace ModelAnimators {

using Controller = eng::collada::CTimelineController;

// The animator of an animation file with its timeline controller (one reference for the
// caller); null when the file does not build.
eng::scene::ISceneNodeAnimator* Build(const std::string& path);
// The switch of the model's pending changes (main and upper body) with the blend time asked.
void Switch(Model& model, int blendTime);
void SetTimeScale(eng::scene::ISceneNodeAnimator& animator, int blendFlags, float scale, bool onlyLooping);
void UpdateBlender(eng::scene::ISceneNodeAnimator& animator, int dt);
// Keeps the time of an animator whose nodes are not animated running to the scene clock.
void AdvanceCulled(eng::scene::ISceneNodeAnimator& animator, double sceneTimeMs, int dt);

} // namespace ModelAnimators
