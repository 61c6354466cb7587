#pragma once
// A camera made from a database camera record: its projection comes from the
// record, its target from a target node or its own orientation.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/SCollada.h"
#include "eng/scene/CCameraSceneNode.h"

namespace eng {
namespace collada {

class CCameraSceneNode : public scene::CCameraSceneNode {
public:
    CCameraSceneNode(const CColladaDatabase& database, SCamera& camera);
    ~CCameraSceneNode() override;

    bool onRegisterSceneNode() override;
    const char* getUID() const override { return Camera.Id.c_str(); }
    u32 getType() const override;
    const scene::ISceneNode* getTargetNode() const override { return TargetNode; }
    scene::ISceneNode* getTargetNode() override { return TargetNode; }
    // Held by one reference; null looks along the node's local -Z.
    void setTargetNode(scene::ISceneNode* node);
    const SCamera& getRecord() const { return Camera; }

private:
    CColladaDatabase Database;
    scene::ISceneNode* TargetNode = nullptr;
    SCamera& Camera;
};

} // namespace collada
} // namespace eng
