#pragma once
// The registry of the objects the client draws and fully updates: the hero, the units near
// it, thrown item bullets, scene and ethereal objects. It keeps distance-sorted display lists
// of players and NPCs, limits how many of each are drawn, fades and switches their detail,
// draws them with their shadows, and answers who the hero and the camera's focus are.
#include "base/thread/Singleton.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class EtherealObject;
class GameItemBullet;
class GameUnit;
class Hero;
class Object;
class Player;
class SceneObject;
class ShadowMesh;
class Unit;
namespace eng::video {
class CMaterial;
}

// The local hero object the game session made at map load; the session owns it.
bool IsSessionHero(const Unit* unit);

class ObjectMgr : public Singleton<ObjectMgr> {
public:
    // 400 units, squared: the farthest a unit is held.
    static constexpr float kMaxAdmitDist = 160000.0f;
    // 1,500 units, squared: reduced detail from here on.
    static constexpr float kLodDist = 2250000.0f;

    ObjectMgr();
    ~ObjectMgr() override;

    void Update(int dt);
    void UpdateUnits(int dt);
    void UpdateBullets(int dt);
    void Render();
    void RenderShadow();

    bool AddUnit(Unit* unit);
    void RemoveUnit(Unit* unit);
    void RemoveAllUnits();
    // A unit being destroyed leaves every list without further steps.
    void ForgetUnit(const Unit* unit);

    // Lookups for callers that may run while no manager exists (null then).
    static Unit* FindUnit(uint64_t guid) { return s_instance ? s_instance->GetUnit(guid) : nullptr; }
    static Hero* FindHero() { return s_instance ? s_instance->GetHero() : nullptr; }

    void SetHeroGuid(uint64_t guid) { m_heroGuid = guid; }
    uint64_t GetHeroGuid() const { return m_heroGuid; }
    Hero* GetHero();
    Unit* GetHeroUnit();
    Unit* GetUnit(uint64_t guid) const;
    Object* GetObject(uint64_t guid);
    SceneObject* GetSceneObject(uint64_t guid) const;
    // Holds a scene object (the counterpart of RemoveSceneObject); false when one has its GUID.
    bool AddSceneObject(SceneObject* object);
    void RemoveSceneObject(SceneObject* object);
    // Holds an ethereal object for its frames (the server registry owns it).
    void AddEtherealObject(EtherealObject* object);
    void RemoveEtherealObject(EtherealObject* object);
    void AddGameItemBullet(GameItemBullet* bullet);
    void CheckRemoveGameItemBullet(uint32_t id);

    void SetFocusUnit(Unit* unit);
    Unit* GetFocusUnit() const { return GetUnit(m_focusUnitGuid); }
    uint64_t GetFocusUnitGuid() const { return m_focusUnitGuid; }
    Player* GetFocusHero();
    // The unit the player's own displays follow: the focus unit, or the focus hero when there is
    // none or it is a fish the client drives (the home aquarium's, robots).
    GameUnit* GetFocusPlayerUnit();
    void SetFocusHeroGuid(Player* player);
    uint64_t GetFocusHeroGuid() const;
    int GetFocusHeroTeamId();

    void SwitchHideAll();
    bool IsHideAll() const { return m_hideAll; }
    void RefreshAllUnitsName();

    // Raised when collision geometry goes; units redo their ground step while it is up.
    void RaiseCollisionChanged()
    {
        m_collisionChanged = true;
        m_collisionChangedAge = 0;
    }
    bool IsCollisionChanged() const { return m_collisionChanged; }

    float GetNpcAdmitDist() const { return m_npcAdmitDist; }
    float GetPlayerAdmitDist() const { return m_playerAdmitDist; }
    const std::vector<Player*>& GetPlayerList() const { return m_players; }
    const std::vector<Unit*>& GetNpcList() const { return m_npcs; }
    size_t UnitCount() const { return m_units.size(); }
    size_t BulletCount() const { return m_bullets.size(); }
    GameItemBullet* GetGameItemBullet(uint32_t id) const
    {
        const auto it = m_bullets.find(id);
        return it != m_bullets.end() ? it->second : nullptr;
    }
    const std::map<uint64_t, Unit*>& GetUnits() const { return m_units; }

    static bool s_enable;
    static int s_displayNpcNb;
    static int s_displayPlayerNb;
    static int s_displayUnitAddNb;
    // The shadow pass's disc and its materials (plain, fish, focus ring), shared by every manager.
    static std::unique_ptr<ShadowMesh> s_shadowMesh;
    static boost::intrusive_ptr<eng::video::CMaterial> s_shadowMtl;
    static boost::intrusive_ptr<eng::video::CMaterial> s_shadowFishMtl;
    static boost::intrusive_ptr<eng::video::CMaterial> s_focusRing;
    // Makes the disc and its materials; nothing without a video driver.
    static void GenerateShadowMesh();

private:
    static void ReleaseShadowMesh();
    void RecomputeAdmitDist(bool players);
    void EraseFromList(Unit* unit);
    void SortByDistance(bool players, const Unit* hero);
    void DisplayNpcs();
    void DisplayPlayers();
    bool IsObserver() const;

    bool m_collisionChanged = false;
    int m_collisionChangedAge = 0;
    std::map<uint32_t, GameItemBullet*> m_bullets;
    uint64_t m_heroGuid = 0;
    Hero* m_hero = nullptr;
    Player* m_focusHero = nullptr;
    std::map<uint64_t, Unit*> m_units;
    std::map<uint64_t, SceneObject*> m_sceneObjects;
    std::map<uint64_t, EtherealObject*> m_etherealObjects;
    std::vector<Player*> m_players;
    std::vector<Unit*> m_npcs;
    bool m_hideAll = false;
    float m_npcAdmitDist = kMaxAdmitDist;
    float m_playerAdmitDist = kMaxAdmitDist;
    uint64_t m_focusUnitGuid = 0;
    uint64_t m_watchedGuid = 0;
    int m_watchedTeam = -1;
};
