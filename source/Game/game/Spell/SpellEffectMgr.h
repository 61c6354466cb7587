#pragma once
// Keeps every spell visual of a match alive and drives it frame by frame: the casts in progress
// (one per caster, by GUID), the independent visuals (impacts, auras, ethereal objects) and the
// flying missiles. Ids of visuals and missiles come from one counter running 2..65534, then 1.
#include "base/thread/Singleton.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <list>
#include <map>

class MissileEffect;
class SpellEffect;
struct SpellPrototype;

// The attributes a skill's effects may raise.
enum ATTRIBUTES : uint32_t {
    ATTRIBUTE_HEALTH = 1,
    ATTRIBUTE_SPEED = 26,
    ATTRIBUTE_ENDURANCE = 27,
    ATTRIBUTE_ANGER = 28,
};

class SpellEffectMgr : public Singleton<SpellEffectMgr> {
public:
    static constexpr int kLastId = 65534;

    SpellEffectMgr() = default;
    ~SpellEffectMgr() override;
    SpellEffectMgr(const SpellEffectMgr&) = delete;
    SpellEffectMgr& operator=(const SpellEffectMgr&) = delete;

    void Init() {}
    void DeInit();

    int AddSpellEffect(unsigned long long casterGuid, unsigned int visualId, unsigned int state,
                       eng::core::vector3d<float> position);
    int AddMissileEffect(unsigned long long casterGuid, unsigned long long targetGuid, unsigned int visualId,
                         float speed, eng::core::vector3d<float> position);
    int AddAurasEffect(unsigned long long casterGuid, unsigned long long unitGuid, unsigned int visualId,
                       int duration);
    void RemoveAurasEffect(int id);
    void RemoveAurasEffect(unsigned long long unitGuid, unsigned int visualId);
    SpellEffect* GetSpellEffect(int id) const;
    void RemoveSpellEffect(int id);
    void RemoveSpellEffectByGuid(unsigned long long casterGuid);
    MissileEffect* GetMissileEffect(int id) const;
    void Update(int ms);

    // The first sum of a skill's effect values for an attribute; the second through the pointer.
    static int GetSkillProperty(ATTRIBUTES attribute, SpellPrototype const& skill, int* second);

    // Persistent visuals (impacts, auras, ethereal objects) in creation order.
    const std::list<SpellEffect*>& GetPersistentEffects() const { return m_persistent; }
    const std::map<uint64_t, SpellEffect*>& GetCastEffects() const { return m_casts; }
    const std::list<MissileEffect*>& GetMissiles() const { return m_missiles; }
    int GetIdCounter() const { return m_idCounter; }
    void SetIdCounter(int counter) { m_idCounter = counter; }

private:
    int NextId();
    void UpdateCasts(int ms);
    void UpdateMissiles(int ms);
    void UpdatePersistent(int ms);
    // Deletes the first persistent visual that the test accepts.
    template <class Match>
    void RemoveFirstPersistent(Match match);

    std::list<MissileEffect*> m_missiles;
    std::map<uint64_t, SpellEffect*> m_casts;
    std::list<SpellEffect*> m_persistent;
    int m_idCounter = 1;
};
