#pragma once
// A light made from a database light record.
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/SCollada.h"
#include "eng/scene/CLightSceneNode.h"

namespace eng {
namespace collada {

class CLightSceneNode : public scene::CLightSceneNode {
public:
    CLightSceneNode(const CColladaDatabase& database, SLight& light);

    const char* getUID() const override { return Light.Id.c_str(); }

private:
    CColladaDatabase Database;
    SLight& Light;
};

} // namespace collada
} // namespace eng
