#pragma once
// Animators built from animation files, each with the timeline controller that plays its
// clips, and the few questions the game asks of their targets.
namespace eng {
namespace collada {
class CSceneNodeAnimator;
}
} // namespace eng

namespace animfiles {

// The animator of a database file through the default factory (one reference for the
// caller); null when the file does not load or holds no animation.
eng::collada::CSceneNodeAnimator* BuildAnimator(const char* file);

int TargetCount(eng::collada::CSceneNodeAnimator& animator);
// The channel type of target i (1..13 a node's transform).
int TargetType(eng::collada::CSceneNodeAnimator& animator, int i);
// Target i's value at timeMs, written as its track writes it (3 floats for a translation,
// 4 for a rotation).
void TargetValue(eng::collada::CSceneNodeAnimator& animator, int i, int timeMs, void* out);

} // namespace animfiles
