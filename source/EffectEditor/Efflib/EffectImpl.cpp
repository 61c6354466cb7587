#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "eng/scene/CSceneManager.h"

EffectImpl::EffectImpl() : m_bbox(-1, -1, -1, 1, 1, 1)
{
    EffInstance* lib = EffInstance::Get();
    eng::scene::CSceneManager* scene = lib ? lib->GetSceneManager() : nullptr;
    if (scene && scene->getRootSceneNode())
        scene->getRootSceneNode()->addChild(this);
}
