#pragma once
// A model over a bare scene node: it takes a scale, a fade colour, a technique and visibility
// without any file behind it.
#include "Game/engine/3d/Model.h"
#include "eng/scene/CEmptySceneNode.h"

namespace testkit {

class BareModel : public Model {
public:
    BareModel() { m_root = new eng::scene::CEmptySceneNode(); }
    ~BareModel() override
    {
        m_root->drop();
        m_root = nullptr;
    }
};

} // namespace testkit
