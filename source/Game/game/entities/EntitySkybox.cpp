/*
 * Holds up to two models, sky and hills, that hang under the scene root and are moved to the
 * active camera at each Update. The constructor registers the object with the scene manager and
 * the destructor takes it back. A change of file loads and prepares the new model first, then
 * records its name and deletes the old one.
 */
#include "Game/game/entities/EntitySkybox.h"

#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntitySkybox.h"
#include "eng/scene/ICameraSceneNode.h"

float EntitySkybox::s_farPlaneDist = 250.0f;

namespace {
void SetNodeVisible(Model* model, bool visible)
{
    if (model && model->GetRootNode())
        model->GetRootNode()->setVisible(visible);
}
} // namespace

EntitySkybox::EntitySkybox(Entity* parent, int id) : Entity(parent, id)
{
    m_entityType = KIND_SKYBOX;
    if (SceneMgr* sceneMgr = GameSceneMgr())
        sceneMgr->SetSkybox(this);
}

EntitySkybox::~EntitySkybox()
{
    // Another skybox may have registered since, and its entry must survive this destructor.
    if (SceneMgr* sceneMgr = GameSceneMgr(); sceneMgr && sceneMgr->GetSkybox() == this)
        sceneMgr->SetSkybox(nullptr);
    delete m_skyModel;
    delete m_hillModel;
}

void EntitySkybox::Update(int)
{
    SceneMgr* sceneMgr = GameSceneMgr();
    eng::scene::ICameraSceneNode* camera = sceneMgr ? sceneMgr->GetActiveCameraSceneNode() : nullptr;
    if (!camera)
        return;
    eng::core::vector3d<float> at = camera->getPosition();
    // The models follow only half the camera's height: a camera at height 100 puts them at 50, so
    // climbing still shifts the horizon a little.
    at.Y *= 0.5f;
    for (Model* model : {m_skyModel, m_hillModel})
        if (model)
            model->SetPosition(at);
}

bool EntitySkybox::IsVisible() const
{
    return m_skyModel && m_skyModel->GetRootNode() && m_skyModel->GetRootNode()->isVisible();
}

eng::core::vector3d<float> EntitySkybox::GetPosition() const
{
    SceneMgr* sceneMgr = GameSceneMgr();
    EntityCamera* camera = sceneMgr ? sceneMgr->GetActiveCamera() : nullptr;
    // This is the camera's own position, not the half-height one that Update gives the models.
    return camera ? camera->GetPosition() : Entity::GetPosition();
}

Model* EntitySkybox::LoadBoxModel(const char* fileName)
{
    auto* model = new Model();
    if (!fileName || !model->LoadModel(fileName, false, nullptr)) {
        delete model;
        return nullptr;
    }
    return model;
}

void EntitySkybox::SetupBoxModel(Model& model, float scale, int layer)
{
    SceneMgr* sceneMgr = GameSceneMgr();
    if (eng::scene::ISceneNode* root = sceneMgr ? sceneMgr->GetRootSceneNode() : nullptr)
        model.AddToParentNode(root);
    // It sits at the camera: the sky pass draws with a far value of 0, which would cull it.
    if (eng::scene::ISceneNode* node = model.GetRootNode()) {
        node->setAutomaticCulling(eng::scene::CULLING_OFF);
        node->setVisible(true);
        Model::_setRenderingLayer(node, layer);
    }
    model.SetScale(scale);
}

bool EntitySkybox::ChangeSkybox(const char* fileName)
{
    if (!fileName || m_skyFile == fileName)
        return false;
    Model* model = LoadBoxModel(fileName);
    if (!model)
        return false;
    // With the default far plane of 250 the scale is 250 / 40 - 0.1 = 6.15.
    SetupBoxModel(*model, s_farPlaneDist / 40.0f - 0.1f, kSkyLayer);
    m_skyFile = fileName;
    delete m_skyModel;
    m_skyModel = model;
    return true;
}

bool EntitySkybox::ChangeHillbox(const char* fileName)
{
    if (g_isDevice2Gor3G || !fileName || m_hillFile == fileName)
        return false;
    Model* model = LoadBoxModel(fileName);
    if (!model)
        return false;
    // The box is read before SetupBoxModel sets the scale. A half width of 100 with a far plane of
    // 250 gives 2.5, which brings the sides out to the far plane; a box without width keeps scale
    // 1 and avoids the division by zero.
    const eng::core::aabbox3d<float> box = model->GetBoundingBox();
    const float halfWidth = (box.MaxEdge.X - box.MinEdge.X) * 0.5f;
    SetupBoxModel(*model, halfWidth > 0 ? s_farPlaneDist / halfWidth : 1.0f, kHillLayer);
    m_hillFile = fileName;
    delete m_hillModel;
    m_hillModel = model;
    return true;
}

void EntitySkybox::HideSkybox(bool hide)
{
    // Both models follow this switch, so HideSkybox(false) also shows hills that HideHillbox had
    // hidden.
    SetNodeVisible(m_skyModel, !hide);
    SetNodeVisible(m_hillModel, !hide);
}

void EntitySkybox::HideHillbox(bool hide)
{
    SetNodeVisible(m_hillModel, !hide);
}

std::vector<eng::scene::ISceneNode*> EntitySkybox::GetSceneNodes() const
{
    std::vector<eng::scene::ISceneNode*> nodes;
    for (const Model* model : {m_skyModel, m_hillModel})
        if (model && model->GetRootNode())
            nodes.push_back(model->GetRootNode());
    return nodes;
}
