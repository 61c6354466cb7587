// The model's near and far scenes: which one distance asks for, switching between them,
// and hiding and showing by distance.
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/engine/3d/CCustomColladaFactory.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/scene/ITimelineController.h"

#include <cstdio>

using eng::core::vector3d;
using eng::scene::ISceneNode;
using eng::scene::ITimelineController;
using namespace modelsupport;

namespace {
// Past the switch distance plus this band a far model comes back near only this much closer.
constexpr float kLodBand = 2.0f;

// Checks the type tag before the cast, so null and nodes of another type both come back as null.
eng::collada::CRootSceneNode* AsRoot(ISceneNode* node)
{
    return node && node->getType() == eng::collada::CRootSceneNode::Type
               ? static_cast<eng::collada::CRootSceneNode*>(node)
               : nullptr;
}

void SetImmediate(ISceneNode* node, int value)
{
    if (eng::collada::CRootSceneNode* root = AsRoot(node))
        root->setAnimateImmediately(value);
}
} // namespace

// Gives 1 for far and 0 for near. Squares are compared so no root is taken: with m_lodThread 10
// the limit is 12, so a distance of exactly 12 gives 144 >= 144 and level 1. With no active camera
// the answer is far.
int Model::GetModelLODLevel(const vector3d<float>& pos)
{
    eng::scene::CSceneManager* engScene = EngSceneMgr();
    eng::scene::ICameraSceneNode* camera = engScene ? engScene->getActiveCamera() : nullptr;
    if (!camera)
        return 1;
    const float limit = m_lodThread + kLodBand;
    return camera->getAbsolutePosition().getDistanceFromSQ(pos) >= limit * limit ? 1 : 0;
}

ISceneNode* Model::LoadLevelScene(int level)
{
    // Near tries the "_h" file and falls back to the plain name. Far has no fallback and gives
    // null, which SwitchModelLOD takes as a failed switch.
    std::string name = FileName(m_dir, m_baseName, level == 0 ? "_h.bdae" : "_l.bdae");
    if (!FileExists(name)) {
        if (level != 0)
            return nullptr;
        name = FileName(m_dir, m_baseName, ".bdae");
    }
    return eng::collada::CColladaDatabase::constructScene(Driver(), name.c_str(),
                                                          &eng::collada::s_customColladaFactory);
}

// True means the model now stands at the asked level, or has it recorded; false means it was
// hidden or could not switch. Level 2 stands for hiding, while 0 and 1 also index m_levelRoots, so
// other values must not be passed.
bool Model::SwitchModelLOD(int level)
{
    if (level == 2) {
        if (s_EnableLodHide) {
            m_flags |= MF_HIDDEN_BY_DISTANCE;
            if (m_root)
                m_root->setVisible(false);
        }
        return false;
    }
    // Asking for level 0 or 1 undoes a distance hide first, even if the level itself then stays
    // the same.
    if (m_flags & MF_HIDDEN_BY_DISTANCE) {
        if (m_root)
            m_root->setVisible(true);
        m_flags &= ~MF_HIDDEN_BY_DISTANCE;
    }
    if (level == GetLevel())
        return true;
    // Either flag is enough to pass. A failed load below clears both, so later calls stop here
    // instead of looking for the file again.
    if (!(m_flags & (MF_LOD_ALLOWED | MF_LOADED)))
        return false;
    // With no scene yet only the flag is recorded.
    if (!m_root) {
        SetFlag(MF_FAR, level == 1);
        return true;
    }
    // Scenes are kept per level, so the load and set-up below run once and later switches reuse
    // the same scene.
    ISceneNode* scene = m_levelRoots[level];
    if (!scene) {
        scene = LoadLevelScene(level);
        if (!scene) {
            m_flags &= ~(MF_LOD_ALLOWED | MF_LOADED);
            return false;
        }
        m_levelRoots[level] = scene;
        std::vector<ISceneNode*> skinned;
        scene->getSceneNodesFromType(kSkinnedNodeType, skinned);
        m_levelSkinned[level] = skinned.empty() ? nullptr : skinned.front();
        scene->setAutomaticCulling(eng::scene::CULLING_FRUSTUM_BOX);
        if (!scene->getAnimators().empty()) {
            ForEachController(m_root, [](ITimelineController& c) { c.setLoop(true); });
            scene->onAnimate(0);
            SetImmediate(scene, 0);
        } else {
            // ReplaceRoot raises this flag again if it moves m_animator onto the scene.
            scene->setFlag(ISceneNode::NODE_ANIMATED, false);
        }
    }
    ReplaceRoot(scene, level);
    return true;
}

// Carries the old root's state over to the new scene, then swaps them. The steps up to the
// assignment of m_root depend on m_root still being the old scene.
void Model::ReplaceRoot(ISceneNode* scene, int level)
{
    ISceneNode* old = m_root;
    // Nodes are paired by UID, and those without a twin are skipped. The top node is made visible
    // whatever the old one was.
    ForEachNode(old, [old, scene](ISceneNode& node) {
        ISceneNode* twin = &node == old ? scene : scene->getSceneNodeFromUID(node.getUID());
        if (twin)
            twin->setVisible(&node == old || node.isVisible());
    });
    SwitchChildrenToNode(scene);
    SwitchTextureToNode(scene);
    if (m_animator) {
        // The old root holds the only reference.
        m_animator->grab();
        // The extra reference taken above keeps the animator alive between the two scenes; it is
        // given back once the new scene holds its own.
        old->removeAnimator(m_animator);
        old->removeBindedAnimator(m_animator);
        scene->addAnimator(m_animator);
        m_animator->drop();
        scene->setFlag(ISceneNode::NODE_ANIMATED, true);
        SetImmediate(scene, 0);
    }
    // m_root is still the old scene, so this clears "item" there, after SwitchTextureToNode has
    // copied its texture. Run after the swap, it would strip the new scene.
    DropTextures();

    if (ISceneNode* parent = old->getParent())
        parent->addChild(scene);
    scene->setRelativeTransformation(old->getRelativeTransformation());
    // The immediate setting is raised for this one onAnimate call and then lowered again.
    SetImmediate(scene, 1);
    scene->onAnimate(0);
    SetImmediate(scene, 0);
    // Copied by value because the old root is removed next. It is written to the new root below,
    // so the bounds stay the same across levels.
    const eng::core::aabbox3d<float> box = old->getBoundingBox();
    old->remove();
    m_root = scene;
    m_displayNode = m_levelSkinned[level];
    // Shows cape_01 and hides the later ones, overriding the visibility copied above. The walk
    // ends at the first gap: with 01, 02 and 04 present, 04 is left alone.
    for (int n = 1; n < 100; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "cape_%02d", n);
        ISceneNode* cape = m_root->getSceneNodeFromName(name);
        if (!cape)
            break;
        cape->setVisible(n == 1);
    }
    if (auto* root = AsRoot(m_root))
        const_cast<eng::core::aabbox3d<float>&>(root->getBoundingBox()) = box;

    // The new scene's materials have not been given the technique yet. Without the reset to
    // TECH_0, SwitchTechnique would see the same type and return early.
    const E_TECH_TYPES technique = m_technique;
    m_technique = TECH_0;
    if (technique != TECH_0)
        SwitchTechnique(technique);
    if (std::abs(m_alphaFactor - 1.0f) >= 1e-6f) {
        SwitchTechnique(TECH_ALPHA);
        // The alpha fills all four channels: a factor of 0.5 gives 127, so the colour is
        // 0x7F7F7F7F.
        const eng::u32 a = eng::u32(int(m_alphaFactor * 255.0f)) & 0xFF;
        SetFadeColor(eng::video::SColor(a * 0x01010101u));
    }
    SetFlag(MF_FAR, level == 1);
}

void Model::ApplyDistanceRules()
{
    eng::scene::CSceneManager* engScene = EngSceneMgr();
    eng::scene::ICameraSceneNode* camera = engScene ? engScene->getActiveCamera() : nullptr;
    if (!camera || !m_root)
        return;
    // Distance is measured from the hero when there is one, though an active camera is still
    // required above.
    const vector3d<float> eye = ObjectMgr::FindHero() ? ObjectMgr::FindHero()->GetPosition() : camera->getAbsolutePosition();
    const float d2 = eye.getDistanceFromSQ(m_root->getAbsolutePosition());
    if (s_EnableLodHide && FadeState() == 0 && !m_fadeLock) {
        // Compared with the squared distance. Height 2, radius 0.5 and scale 1 give 1000: the
        // model fades out beyond about 31.6 units and returns below 880, about 29.7 units. The gap
        // of 120 stops it flickering at the edge.
        const float hideDistance = 1000.0f * m_height * m_radius * m_scale.Y * m_scale.Y;
        if ((m_flags & MF_HIDDEN_BY_DISTANCE) && d2 < hideDistance - 120.0f) {
            m_root->setVisible(true);
            StartFadeIn(false);
        } else if (!(m_flags & MF_HIDDEN_BY_DISTANCE) && d2 > hideDistance) {
            StartFadeOut(false);
        }
    }
    // A fade started just above makes FadeState non-zero, so a level switch never shares a call
    // with it.
    if ((m_flags & MF_HIDDEN_BY_DISTANCE) || !(m_flags & MF_LOD_ALLOWED) || FadeState() != 0)
        return;
    // Larger models switch farther out. With m_lodThread 10, radius 1 and scale 1 the reach is 11:
    // far beyond 11, near again inside 9, unchanged in between.
    const float reach = m_lodThread + m_radius * m_scale.Y;
    if (GetLevel() == 0) {
        if (d2 > reach * reach)
            SwitchModelLOD(1);
    } else if (d2 < (reach - kLodBand) * (reach - kLodBand)) {
        SwitchModelLOD(0);
    }
}
