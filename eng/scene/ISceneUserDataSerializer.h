#pragma once

namespace eng {
namespace io {
class IAttributes;
}
namespace scene {

class ISceneNode;

// The caller's own data of the nodes of a scene file.
class ISceneUserDataSerializer {
public:
    virtual ~ISceneUserDataSerializer() {}
    virtual void notifyNodeCreated(ISceneNode* node) = 0;
    virtual void applyUserData(ISceneNode* node, io::IAttributes* userData) = 0;
    // A set the caller of the scene writer then owns one reference to, or null.
    virtual io::IAttributes* collectUserData(ISceneNode* node) = 0;
};

} // namespace scene
} // namespace eng
