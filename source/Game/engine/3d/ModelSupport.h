#pragma once
// What the model's files share: the engine services it reaches through the display, and
// walks over the controllers of a scene's own animators.
#include "eng/core/engTypes.h"

#include <functional>
#include <string>

namespace eng {
namespace scene {
class CSceneManager;
class ISceneNode;
class ITimelineController;
} // namespace scene
namespace video {
class IVideoDriver;
}
} // namespace eng

namespace modelsupport {

// "daes": the skinned-mesh node, first character in the lowest byte.
constexpr eng::u32 kSkinnedNodeType = 0x73656164;

eng::video::IVideoDriver* Driver();
// The engine scene manager of the game's scene manager, else the device's.
eng::scene::CSceneManager* EngSceneMgr();
bool FileExists(const std::string& path);
// "<dir><base><suffix>".
std::string FileName(const std::string& dir, const std::string& base, const char* suffix);
// Every timeline controller of the node's own animators, in order.
void ForEachController(eng::scene::ISceneNode* node, const std::function<void(eng::scene::ITimelineController&)>& fn);
eng::scene::ITimelineController* FirstController(eng::scene::ISceneNode* node);
// Every node of the tree, the top first.
void ForEachNode(eng::scene::ISceneNode* top, const std::function<void(eng::scene::ISceneNode&)>& fn);

} // namespace modelsupport
