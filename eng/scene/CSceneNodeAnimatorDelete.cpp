#include "eng/scene/CSceneNodeAnimatorDelete.h"

#include "eng/scene/CSceneManager.h"

namespace eng {
namespace scene {

void CSceneNodeAnimatorDelete::animateNode(ISceneNode* node, u32 timeMs)
{
    if (timeMs <= DeleteTime || !node || !SceneManager)
        return;
    // The editor keeps every node on screen.
    if (SceneManager->getParameters().existsAttribute("ENG_Editor") &&
        SceneManager->getParameters().getBool("ENG_Editor"))
        return;
    SceneManager->addToDeletionQueue(node);
}

} // namespace scene
} // namespace eng
