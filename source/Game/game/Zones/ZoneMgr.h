#pragma once
// The zones of a map: rectangles on the ground (x, z) from the zone table. Top zones cover a map,
// detail zones refine one top zone. Once a second the manager finds the zones that hold the
// hero and sets the scene's fog, light, sky and hill boxes, weather, background and ambient
// sounds from them (colours and fog blended over two seconds); in combat a few top zones
// switch to combat music.
#include "Game/data/WorldRows.h"
#include "Game/game/Zones/BgSoundManager.h"
#include "base/thread/Singleton.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class EntityCamera;

class ZoneMgr : public Singleton<ZoneMgr> {
public:
    static constexpr int kCheckIntervalMs = 1000;
    static constexpr int kBlendMs = 2000;
    static constexpr size_t kMaxName = 127;

    ZoneMgr() = default;
    ~ZoneMgr() override;
    ZoneMgr(const ZoneMgr&) = delete;
    ZoneMgr& operator=(const ZoneMgr&) = delete;

    void Load();
    void ReloadDetailZones();
    // position null: the hero's.
    void Update(int dt, const eng::core::vector3d<float>* position);
    void UpdateCombatMusic();
    void StopBgSounds();
    void ResumeBgSounds();
    bool GetZoneByID(unsigned id, Zone& out);
    std::string GetCurTopZoneNameFromMap(unsigned mapId, float x, float z);

    const Zone* GetCurTopZone() const { return m_curTop.get(); }
    const Zone* GetCurDetailZone() const { return m_curDetail.get(); }
    const Zone& GetBlendedState() const { return m_blended; }
    const std::list<std::shared_ptr<Zone>>& GetTopZones() const { return m_topZones; }
    const std::list<std::shared_ptr<Zone>>& GetDetailZones() const { return m_detailZones; }
    bool IsSuppressed() const { return m_suppressed; }
    bool IsCombatMusic() const { return m_combatMusic; }
    int GetAmbientHandle() const { return m_ambientHandle; }

    BgSoundManager m_bgSound;

private:
    using ZonePtr = std::shared_ptr<Zone>;

    // The zone whose colours apply: the detail zone, else the top zone.
    const Zone* ColourZone() const;
    void BlendColours(int dt);
    void BlendFog(const Zone& zone, float t);
    void LeaveTopZoneIfOutside(float x, float z);
    // Returns F: a containing top zone other than the one the scan began with.
    ZonePtr ScanTopZones(float x, float z);
    void ApplyTopZoneBoxes();
    // The zone's sky and hill boxes, each falling back to the top zone's when empty.
    void ApplyBoxes(const Zone& zone);
    // Applies the weather, boxes and sounds of an entered zone (or of the top zone when a detail
    // zone was left); colourZone is the zone whose colours applied before this check.
    void EnterZone(const ZonePtr& entered, const Zone* colourZone);
    // Starts a background sound when it differs from the current one; false when not in the table.
    bool PlayBackground(unsigned soundId);
    void PlayAmbient(const Zone& zone);
    EntityCamera* SceneCamera() const;

    std::list<ZonePtr> m_topZones;
    std::list<ZonePtr> m_detailZones;
    ZonePtr m_curTop;
    ZonePtr m_curDetail;
    ZonePtr m_loadedTop;
    int m_checkTimer = 0;
    Zone m_blended;
    int m_blendTime = 0;
    int m_ambientHandle = 0;
    bool m_suppressed = false;
    bool m_combatMusic = false;
};

// Blends one 0xRRGGBB colour towards a target by t (weight of the target); false when the
// target is 0 or already reached.
bool InterporlateColor(unsigned& current, unsigned target, float t);
