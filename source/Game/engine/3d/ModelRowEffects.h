#pragma once
// Hangs a model-data row's six effects on the model: slot i's effect file on the node named by
// slot i, under the model's root. A slot with an empty name or file, or whose node is missing, is
// left alone; an effect that fails to load leaves its slot empty.
#include "Game/engine/3d/AvatarModel.h"
#include "eng/scene/ISceneNode.h"

#include <string>

template <class Row>
void AttachRowEffects(Model& model, const Row& row)
{
    eng::scene::ISceneNode* root = model.GetRootNode();
    for (int slot = 0; slot < 6; ++slot) {
        const std::string& node = row.effectNode(slot);
        const std::string& file = row.effectFile(slot);
        if (node.empty() || file.empty() || !root)
            continue;
        if (eng::scene::ISceneNode* at = root->getSceneNodeFromUID(node.c_str()))
            model.SetEffectAttached(slot, CAvatarModel::LoadEffectAt(at, file));
    }
}
