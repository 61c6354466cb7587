#pragma once
// The sky and the distant hills: two models that always sit at the camera and are swapped
// by file name when the hero enters another zone.
#include "Game/game/entities/Entity.h"

#include <string>
#include <vector>

class Model;

class EntitySkybox : public Entity {
public:
    // The world's far plane, which the sky and hill scales follow.
    static float s_farPlaneDist;
    static constexpr int kSkyLayer = 10;
    static constexpr int kHillLayer = 9;

    explicit EntitySkybox(Entity* parent = nullptr, int id = -1);
    ~EntitySkybox() override;

    void Update(int dt) override;
    bool IsVisible() const override;
    eng::core::vector3d<float> GetPosition() const override;

    // False for the current name, and when the new model fails (the old one stays).
    bool ChangeSkybox(const char* fileName);
    // Also false on the oldest devices, which draw no hills.
    bool ChangeHillbox(const char* fileName);
    void HideSkybox(bool hide);
    void HideHillbox(bool hide);
    // The root scene nodes of the loaded models.
    std::vector<eng::scene::ISceneNode*> GetSceneNodes() const;
    const std::string& GetSkyFileName() const { return m_skyFile; }
    const std::string& GetHillFileName() const { return m_hillFile; }

    Model* m_skyModel = nullptr;
    Model* m_hillModel = nullptr;

private:
    // The loaded model placed under the scene root with that scale and layer; null on failure.
    static Model* LoadBoxModel(const char* fileName);
    static void SetupBoxModel(Model& model, float scale, int layer);

    std::string m_skyFile;
    std::string m_hillFile;
};
