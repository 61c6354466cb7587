#pragma once
// The one place through which the game creates, moves and destroys library
// effects. Callers hold integer handles (slot << 16 | serial), never pointers:
// a handle whose effect was destroyed or replaced is stale, and every operation
// on it does nothing or answers a fixed default. Game thread only.
#include "base/thread/Singleton.h"
#include "eng/core/quaternion.h"
#include "eng/core/vector3d.h"

#include <vector>

class EffectImpl;
namespace eng {
namespace scene {
class CSceneManager;
class ISceneNode;
} // namespace scene
} // namespace eng

constexpr int k_maxEffectInstances = 50;
// The weapon-trail textures of blades 1 to 10.
extern const char* const BLADE_TEXTURES[10];

class EffectManager : public Singleton<EffectManager> {
public:
    EffectManager() = default;
    ~EffectManager() override;

    // -1 when the file cannot be loaded; a live effect is replaced only for a loaded one.
    int CreateEffectInstance(const char* path);
    // A weapon trail between the dummies below node; -1 without both dummies.
    int CreateStripeEffectInstance(eng::scene::ISceneNode* node, unsigned char blade);
    void DestoryEffectInstance(int handle);
    bool IsAlive(int handle) const { return Find(handle) != nullptr; }

    void SetPosition(int handle, const eng::core::vector3d<float>& position);
    void SetScale(int handle, float scale);
    void SetScale(int handle, const eng::core::vector3d<float>& scale);
    void SetRotate(int handle, const eng::core::quaternion& rotation);
    eng::core::vector3d<float> GetAbsolutePosition(int handle) const;
    void SetVisible(int handle, bool visible);
    bool IsVisible(int handle) const;
    void Pause(int handle);
    void Resume(int handle);
    void PauseEmitter(int handle);
    void ResumeEmitter(int handle);
    bool IsFinished(int handle) const;
    void SetDestroyWhenFinish(int handle, bool destroy);
    void AttachToNode(int handle, eng::scene::ISceneNode* node);
    void DetachNode(int handle);
    bool IsLoop(int handle) const;
    eng::scene::ISceneNode* GetParentNode(int handle) const;
    const char* GetEffectName(int handle) const;
    // Draws the effect over the menus each frame; duplicates are kept.
    void ShowEffectInMenu(int handle) { m_menuEffects.push_back(handle); }

    // Destroys the finished effects that were marked for it; dt is not used.
    void Update(unsigned int dt);
    // Draws the menu effects through the menu scene, after the menus.
    void RenderEffectInMenu();
    // The scene (with an active camera) that draws effects over the menus.
    void SetMenuScene(eng::scene::CSceneManager* scene) { m_menuScene = scene; }

    // The effect of a live handle, or null.
    EffectImpl* Find(int handle) const;
    const std::vector<int>& GetMenuEffects() const { return m_menuEffects; }

private:
    int FindSlot();
    int Store(int slot, EffectImpl* effect);
    void Remove(int slot);
    void RemoveMenuEntry(int handle);
    void DrawMenuScene();

    EffectImpl* m_effects[k_maxEffectInstances] = {};
    int m_replaceCursor = 0;
    std::vector<int> m_menuEffects;
    int m_serial = 1;
    eng::scene::CSceneManager* m_menuScene = nullptr;
};
