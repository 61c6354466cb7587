#pragma once
// A house with its interior model: when the hero walks into a part of the interior, the
// interior shows and, for the closed parts, the outside world is hidden.
#include "Game/game/entities/Entity3D.h"

class EntityHouse : public Entity3D {
public:
    enum { STATE_OUTSIDE = 1, STATE_INSIDE_CLOSED = 2, STATE_INSIDE_OPEN = 3 };
    // Interior shape flags.
    enum { SHAPE_HIDES_OUTSIDE = 1, SHAPE_SHOWS_OUTSIDE = 2 };

    // The house the hero is in, or null.
    static EntityHouse* CurrentHeroHouse;

    EntityHouse(Entity* parent, int id);
    ~EntityHouse() override;

    // The house, then "<dir><base>_inside.bdae" beside it (the base without "_h"); false when
    // either fails.
    bool LoadModel(const char* fileName, eng::io::IReadFile* file, bool deferred);
    void UnloadModel() override;
    void RegisterModel(eng::scene::ISceneNode* parent) override;
    void UnRegisterModel() override;
    void SetPosition(const eng::core::vector3d<float>& position) override;
    void SetRotation(const eng::core::quaternion& rotation) override;
    void SetScale(const eng::core::vector3d<float>& scale) override;
    // The interior logic; the scene manager calls it while there is a hero.
    void Update(int dt) override;

    int GetState() const { return m_state; }
    Model* GetInsideModel() const { return m_insideModel; }
    // The interior's file beside a loaded house model.
    static std::string InsidePath(const Model& house);

private:
    using Entity3D::LoadModel;
    void ShowInside(bool show);
    // The hiding flags of the first interior shape containing p; -1 when none does.
    int ShapeFlagsAt(const eng::core::vector3d<float>& p) const;
    void Enter(int flags);

    Model* m_insideModel = nullptr;
    bool m_insideRegistered = false;
    int m_state = STATE_OUTSIDE;
};
