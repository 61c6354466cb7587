/*
 * Looks up the engine services a model needs and walks scene nodes and their timeline controllers.
 * The lookups check the links they pass through and give null or false when one is missing, so
 * callers test the result instead of the chain. The walks accept a null node and do nothing.
 */
#include "Game/engine/3d/ModelSupport.h"

#include "Game/game/Game.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneNode.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ITimelineController.h"

// The instance is tested first, so asking for the scene manager does not depend on the game
// existing.
SceneMgr* GameSceneMgr() { return Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr; }

namespace modelsupport {

eng::video::IVideoDriver* Driver() { return s_engDevice ? s_engDevice->getVideoDriver() : nullptr; }

// The game's own scene manager comes first; the device's is used when there is no game or it has
// no engine scene.
eng::scene::CSceneManager* EngSceneMgr()
{
    if (SceneMgr* sceneMgr = GameSceneMgr())
        if (sceneMgr->GetEngSceneMgr())
            return sceneMgr->GetEngSceneMgr();
    return s_engDevice ? static_cast<eng::scene::CSceneManager*>(s_engDevice->getSceneManager()) : nullptr;
}

bool FileExists(const std::string& path)
{
    return s_engDevice && s_engDevice->getFileSystem() && s_engDevice->getFileSystem()->existFile(path.c_str());
}

std::string FileName(const std::string& dir, const std::string& base, const char* suffix)
{
    return dir + base + suffix;
}

// Covers this node's animators but not those of its children, and skips animators without a
// controller.
void ForEachController(eng::scene::ISceneNode* node, const std::function<void(eng::scene::ITimelineController&)>& fn)
{
    if (!node)
        return;
    for (eng::scene::ISceneNodeAnimator* animator : node->getAnimators())
        if (eng::scene::ITimelineController* controller = animator->getTimelineCtrl())
            fn(*controller);
}

eng::scene::ITimelineController* FirstController(eng::scene::ISceneNode* node)
{
    if (!node)
        return nullptr;
    for (eng::scene::ISceneNodeAnimator* animator : node->getAnimators())
        if (eng::scene::ITimelineController* controller = animator->getTimelineCtrl())
            return controller;
    return nullptr;
}

// Goes depth first: a child's whole subtree is visited before its next sibling.
void ForEachNode(eng::scene::ISceneNode* top, const std::function<void(eng::scene::ISceneNode&)>& fn)
{
    if (!top)
        return;
    fn(*top);
    for (eng::scene::ISceneNode* child : top->getChildren())
        ForEachNode(child, fn);
}

} // namespace modelsupport
