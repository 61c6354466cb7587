/*
 * Follows a position through the zones of the current map and turns the zone it is in into fog,
 * light, sky, weather and sound. Load collects the map's top zones; Update then blends colours on
 * every call and, at intervals, looks for the current top zone and the detail zone inside it. A
 * change of top zone reloads the detail list before that list is searched. Values a detail zone
 * leaves at 0 or empty mostly come from its top zone. Background music, combat music and
 * suppression share m_bgSound, m_combatMusic and m_suppressed, so the order of the steps within
 * one check matters.
 */
#include "Game/game/Zones/ZoneMgr.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/WeatherSystem.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntitySkybox.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"
#include "eng/scene/CSceneManager.h"
#include "eng/core/SColor.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>
#include <string>

namespace {

constexpr int kZoneSoundFadeMs = 3000;
constexpr int kZoneBgPauseFadeMs = 1000;
// The hero's update value and mask of being in combat.
constexpr unsigned kZoneCombatValue = 78;
constexpr unsigned kZoneCombatMask = 8;
// The map whose top zones never apply weather through the entry path.
constexpr uint32_t kZoneNoWeatherMap = 2;

// Combat music by top zone id.
struct ZoneCombatTrack {
    int32_t topZone;
    unsigned sound;
};
constexpr ZoneCombatTrack kZoneCombatTracks[] = {{71, 744}, {145, 746}, {317, 697},
                                                 {320, 747}, {324, 745}, {403, 551}};

// The last zone whose weather the entry path applied; it outlives every load.
std::weak_ptr<Zone> s_weatherZone;

CTableCache<Zone>* ZoneTable()
{
    return DatabaseMgr::GetTable<Zone>(true, false, false);
}

// The localized name of a zone, cut to what a name may hold; false when there is none.
bool LocalizedZoneName(int32_t id, std::string& out)
{
    if (!CDbStringMgr<String_Zones>::GetUtf8String(id, out, MULTILANG(CStringManager::m_nLanguage), false))
        return false;
    out.resize(Utf8FitLength(out.c_str(), ZoneMgr::kMaxName));
    return true;
}

// Null when a link of the chain is missing, so callers test the result before they touch global
// parameters.
eng::video::IVideoDriver* ZoneDriver()
{
    SceneMgr* scene = GameSceneMgr();
    eng::scene::CSceneManager* engScene = scene ? scene->GetEngSceneMgr() : nullptr;
    return engScene ? engScene->getVideoDriver() : nullptr;
}

eng::video::SColor ZoneColour(unsigned rgb)
{
    return eng::video::SColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
}

// The fog end of a zone; 0 when its divisor cannot give one.
float ZoneFogEnd(const Zone& zone)
{
    // The end lies a fraction of the way from start to far: start 10, far 110 and divisor 2 give
    // 10 + 100 / 2 = 60. Both a zero divisor and a result that is not finite come back as 0, which
    // BlendFog reads as "not set".
    if (zone.fogDivisor() == 0.0f)
        return 0.0f;
    const float end = zone.fogStart() + (zone.fogFar() - zone.fogStart()) / zone.fogDivisor();
    return std::isfinite(end) ? end : 0.0f;
}

// A 0 in a zone's own value means "not set" and lets the top zone's value through.
unsigned ZoneOr(unsigned own, unsigned top)
{
    return own != 0 ? own : top;
}

} // namespace

// Moves a packed colour toward the target and returns true when it changed the current value or
// wrote it again. A target of 0 means no colour and leaves the current one alone; a current value
// of 0 takes the target at once, without a blend.
bool InterporlateColor(unsigned& current, unsigned target, float t)
{
    if (target == 0 || current == target)
        return false;
    if (current == 0) {
        current = target;
        return true;
    }
    // The share of the old colour that is kept, held within 0 to 1. A channel going from 100 to
    // 200 at t = 0.25 keeps 0.75 and becomes 200 + 0.75 * (100 - 200) = 125. At t = 1 nothing is
    // kept and the target is hit exactly.
    const float keep = t < 1.0f ? 1.0f - (t < 0.0f ? 0.0f : t) : 0.0f;
    unsigned blended = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float from = static_cast<float>((current >> shift) & 0xFF);
        const float to = static_cast<float>((target >> shift) & 0xFF);
        const float value = to + keep * (from - to);
        const unsigned byte = value < 0.0f ? 0u : value >= 255.0f ? 255u : static_cast<unsigned>(value);
        blended |= byte << shift;
    }
    current = blended;
    return true;
}

ZoneMgr::~ZoneMgr()
{
    StopBgSounds();
}

void ZoneMgr::Load()
{
    // Everything tied to the previous map is dropped before the table is looked up, so without a
    // table the manager has no zones at all. Clearing m_loadedTop makes the next check in Update
    // load detail zones for whichever top zone it finds.
    m_topZones.clear();
    m_curTop = nullptr;
    m_loadedTop = nullptr;
    m_blended = Zone();
    m_detailZones.clear();
    m_curDetail = nullptr;
    CTableCache<Zone>* table = ZoneTable();
    if (!table)
        return;
    for (const auto& [id, row] : table->Rows()) {
        if (!row.isTop() || row.mapId() != static_cast<uint32_t>(Game::m_curMapId))
            continue;
        // The zone is a copy of the row, so the localized name set on it does not change the
        // cached table.
        auto zone = std::make_shared<Zone>(row);
        std::string name;
        if (LocalizedZoneName(zone->id, name))
            zone->name = name;
        m_topZones.push_back(std::move(zone));
    }
}

void ZoneMgr::ReloadDetailZones()
{
    // The list and the current detail zone are cleared together, so m_curDetail never names a zone
    // of another top zone's list.
    m_detailZones.clear();
    m_curDetail = nullptr;
    CTableCache<Zone>* table = ZoneTable();
    if (!m_curTop || !table)
        return;
    for (const auto& [id, row] : table->Rows()) {
        if (row.topZoneId() != m_curTop->id)
            continue;
        auto zone = std::make_shared<Zone>(row);
        if (!LocalizedZoneName(zone->id, zone->name)) {
            // Unlike in Load, where the row's own name stays, a detail zone without a localized
            // name gets a numbered placeholder and a warning in the log.
            zone->name = "unknown zone " + std::to_string(zone->id);
            LOG_W("WARNING %s\n", zone->name.c_str());
        }
        m_detailZones.push_back(std::move(zone));
    }
}

bool ZoneMgr::GetZoneByID(unsigned id, Zone& out)
{
    CTableCache<Zone>* table = ZoneTable();
    if (!table || !table->GetEntry(static_cast<int>(id), &out))
        return false;
    std::string name;
    if (LocalizedZoneName(out.id, name))
        out.name = name;
    return true;
}

std::string ZoneMgr::GetCurTopZoneNameFromMap(unsigned mapId, float x, float z)
{
    CTableCache<Zone>* table = ZoneTable();
    if (!table)
        return {};
    // Takes the first row of the map on layer 1 or 2 that contains the point; rows on other layers
    // are passed over. An empty string means no such zone.
    for (const auto& [id, row] : table->Rows()) {
        if (row.mapId() != mapId || (row.layer() != 1 && row.layer() != 2) || !row.contains(x, z))
            continue;
        Zone named = row;
        LocalizedZoneName(named.id, named.name);
        // Kept in the cached row, where GetZoneByID finds it when the strings have none.
        table->AddEntry(&named);
        // Returning here also ends the walk over the rows, so the loop does not go on over a table
        // that AddEntry has just written to.
        return named.name;
    }
    return {};
}

EntityCamera* ZoneMgr::SceneCamera() const
{
    SceneMgr* scene = GameSceneMgr();
    return scene ? scene->GetActiveCamera() : nullptr;
}

// The detail zone wins over the top zone. The pointer is borrowed from m_curDetail or m_curTop and
// lasts only as long as they hold the zone.
const Zone* ZoneMgr::ColourZone() const
{
    return m_curDetail ? m_curDetail.get() : m_curTop.get();
}

void ZoneMgr::BlendColours(int dt)
{
    const Zone* zone = ColourZone();
    if (!zone)
        return;
    const Zone& top = m_curTop ? *m_curTop : *zone;
    m_blendTime += dt;
    // The blend reaches 1 after 2000 ms: at 500 ms t is 0.25. Each call starts from the colour
    // already blended, not from the one at the start, so the change runs faster than a straight
    // line in time. Resetting m_blendTime starts a new blend from the colour now shown.
    const float t = std::fmin(static_cast<float>(m_blendTime) * 0.0005f, 1.0f);
    eng::video::IVideoDriver* driver = ZoneDriver();
    if (InterporlateColor(m_blended.c12_13[1], ZoneOr(zone->fogColor(), top.fogColor()), t) && driver)
        if (eng::video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager())
            if (const eng::u16 fog = driver->getFogParameter(0); fog != 0xFFFF)
                globals->setParameter(fog, 0, ZoneColour(m_blended.fogColor()));
    EntityCamera* entity = SceneCamera();
    Camera* camera = entity ? entity->m_camera : nullptr;
    if (InterporlateColor(m_blended.c17_18[0], ZoneOr(zone->diffuseColor(), top.diffuseColor()), t) && camera)
        camera->SetLightDiffuseColor(ZoneColour(m_blended.diffuseColor()));
    if (InterporlateColor(m_blended.c17_18[1], ZoneOr(zone->ambientColor(), top.ambientColor()), t) && camera)
        camera->SetLightAmbientColor(ZoneColour(m_blended.ambientColor()));
    // The light direction is not blended; it is taken straight from the colour zone on each call.
    if (camera)
        camera->SetLightDirection(eng::core::vector3d<float>(zone->c28_30[0], zone->c28_30[1], zone->c28_30[2]));
    BlendFog(*zone, t);
}

void ZoneMgr::BlendFog(const Zone& zone, float t)
{
    const Zone& top = m_curTop ? *m_curTop : zone;
    eng::video::IVideoDriver* driver = ZoneDriver();
    eng::video::CGlobalMaterialParameterManager* globals = driver ? driver->getGlobalMaterialParameterManager() : nullptr;
    // The id 0xFFFF stands for a missing parameter and is also used when there is no parameter
    // manager. Testing range against it therefore guards the uses of globals below as well.
    const eng::u16 range = globals ? globals->getId("FogStartEnd0") : eng::u16(0xFFFF);
    eng::core::vector2d<float> pair;
    const float start = zone.fogStart() != 0.0f ? zone.fogStart() : top.fogStart();
    float& blendedStart = m_blended.c14_16[0];
    if (start != 0.0f && start != blendedStart) {
        blendedStart = blendedStart == 0.0f ? start : blendedStart + t * (start - blendedStart);
        // Start and end share one parameter, so the current pair is read first and only one half
        // is replaced. The write is skipped unless start stays below end, which keeps the fog
        // range from turning inside out while the two halves move separately.
        if (range != 0xFFFF && globals->getParameter(range, 0, pair) && blendedStart < pair.Y)
            globals->setParameter(range, 0, eng::core::vector2d<float>(blendedStart, pair.Y));
    }
    float end = ZoneFogEnd(zone);
    if (end == 0.0f)
        end = ZoneFogEnd(top);
    m_blended.c14_16[2] = 1.0f;
    float& blendedEnd = m_blended.c14_16[1];
    if (end != 0.0f && end != blendedEnd) {
        blendedEnd = blendedEnd == 0.0f ? end : blendedEnd + t * (end - blendedEnd);
        if (range != 0xFFFF && globals->getParameter(range, 0, pair) && pair.X < blendedEnd)
            globals->setParameter(range, 0, eng::core::vector2d<float>(pair.X, blendedEnd));
    }
}

void ZoneMgr::Update(int dt, const eng::core::vector3d<float>* position)
{
    BlendColours(dt);
    // Colours blend on every call, but the zone search waits until the timer has reached the
    // interval. The call that runs the search sets the timer back to 0 and does not count its own
    // dt.
    if (m_checkTimer < kCheckIntervalMs) {
        m_checkTimer += dt;
        return;
    }
    m_checkTimer = 0;
    // The colour zone before this check; the entry path reads it.
    const ZonePtr colourZone = m_curDetail ? m_curDetail : m_curTop;
    float x = 0;
    float z = 0;
    if (position) {
        x = position->X;
        z = position->Z;
    } else if (Hero* hero = ObjectMgr::FindHero()) {
        x = hero->GetPosition().X;
        z = hero->GetPosition().Z;
    }
    // Leaving comes before the scan, which starts from m_curTop: a zone the position has left must
    // not compete by layer with the zones around it.
    LeaveTopZoneIfOutside(x, z);
    ZonePtr top = ScanTopZones(x, z);
    // The detail list is loaded only when the top zone differs from the last one loaded. Leaving
    // all top zones keeps m_loadedTop, so coming back into the same zone finds its list still in
    // place.
    if (m_curTop && m_curTop != m_loadedTop) {
        m_loadedTop = m_curTop;
        ReloadDetailZones();
        ApplyTopZoneBoxes();
    }

    ZonePtr entered;
    bool left = false;
    ZonePtr best;
    // The current detail zone stays the candidate to beat while it contains the point. Once
    // outside, it is dropped and noted in left, so the top zone's settings return even if no other
    // detail zone is found.
    if (m_curDetail && m_curDetail->contains(x, z)) {
        best = m_curDetail;
    } else if (m_curDetail) {
        m_curDetail = nullptr;
        left = true;
    }
    // The zone the scan began with is passed over, so of two overlapping zones of equal layer
    // the other one takes over at every check.
    const ZonePtr start = best;
    for (const ZonePtr& zone : m_detailZones) {
        if (zone == start || !zone->contains(x, z))
            continue;
        // On equal layers the later zone in the list wins.
        if (!best || best->layer() <= zone->layer()) {
            best = zone;
            m_curDetail = zone;
            entered = zone;
        }
    }

    // The top zone acts by itself only when no detail zone holds the position. ScanTopZones
    // returns null while the current top zone is the only one containing the point, so this part
    // runs on a fresh entry or where top zones overlap.
    if (!m_curDetail && top) {
        if (top->backgroundSound() != 0 && !m_suppressed &&
            m_bgSound.m_curSoundId != static_cast<int>(top->backgroundSound()))
            PlayBackground(top->backgroundSound());
        // Remembering the zone makes this entry happen once per zone rather than at every check.
        // The weak pointer expires when Load frees the old zones, so a zone loaded again counts as
        // new.
        if (top->mapId() != kZoneNoWeatherMap && s_weatherZone.lock() != top) {
            s_weatherZone = top;
            entered = top;
        }
    }
    // EnterZone and the methods it calls read m_curTop without a test, so nothing may go past this
    // point without a top zone.
    if (!m_curTop)
        return;
    if (entered || left)
        EnterZone(entered, colourZone.get());
    UpdateCombatMusic();
}

void ZoneMgr::LeaveTopZoneIfOutside(float x, float z)
{
    if (!m_curTop || m_curTop->contains(x, z))
        return;
    m_curTop = nullptr;
    if (m_bgSound.m_handle != 0) {
        if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
            sounds->Stop(m_bgSound.m_handle, kZoneSoundFadeMs);
        // Resetting the id as well as the handle lets the same sound start again later, since
        // callers skip a sound whose id is already current.
        m_bgSound.m_curSoundId = -1;
        m_bgSound.m_handle = 0;
    }
    // While this is set, Update starts no top zone music by itself and PlayAmbient pauses what it
    // starts. ResumeBgSounds clears it.
    m_suppressed = true;
}

// Finds the top zone with the highest layer around the point and makes it m_curTop. The result is
// null when no zone but the current one contains the point; where another overlaps it, the winner
// is returned even if that is still the current zone.
ZoneMgr::ZonePtr ZoneMgr::ScanTopZones(float x, float z)
{
    ZonePtr current = m_curTop;
    ZonePtr found;
    for (const ZonePtr& zone : m_topZones) {
        if (zone == current || !zone->contains(x, z))
            continue;
        if (current) {
            found = current;
            // The current zone keeps its place on an equal layer, so two overlapping top zones of
            // the same layer do not take turns.
            if (current->layer() >= zone->layer())
                continue;
        }
        current = zone;
        found = zone;
        m_curTop = zone;
        // A new top zone restarts the colour blend, from the colours reached so far.
        m_blendTime = 0;
    }
    return found;
}

void ZoneMgr::ApplyTopZoneBoxes()
{
    SceneMgr* scene = GameSceneMgr();
    EntitySkybox* sky = scene ? scene->GetSkybox() : nullptr;
    if (!sky)
        return;
    if (!m_curTop->skybox().empty())
        sky->ChangeSkybox(m_curTop->skybox().c_str());
    const std::string& hill = m_curTop->hillbox();
    // The name "0" asks for no hillbox and hides it, while an empty name leaves the present one as
    // it is.
    if (hill == "0") {
        sky->HideHillbox(true);
    } else if (!hill.empty()) {
        sky->ChangeHillbox(hill.c_str());
        sky->HideHillbox(false);
    }
}

// Sky and hill fall back to the top zone separately, so a detail zone may replace one and inherit
// the other.
void ZoneMgr::ApplyBoxes(const Zone& zone)
{
    SceneMgr* scene = GameSceneMgr();
    EntitySkybox* sky = scene ? scene->GetSkybox() : nullptr;
    if (!sky)
        return;
    const std::string& skybox = zone.skybox().empty() ? m_curTop->skybox() : zone.skybox();
    if (!skybox.empty())
        sky->ChangeSkybox(skybox.c_str());
    const std::string& hill = zone.hillbox().empty() ? m_curTop->hillbox() : zone.hillbox();
    if (hill == "0") {
        sky->HideHillbox(true);
    } else if (!hill.empty()) {
        sky->ChangeHillbox(hill.c_str());
        sky->HideHillbox(false);
    }
}

// Applies the settings of the zone just entered, or of the top zone when entered is null because a
// detail zone was left. Only an entered zone sets the weather. m_curTop must not be null.
void ZoneMgr::EnterZone(const ZonePtr& entered, const Zone* colourZone)
{
    if (entered) {
        Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
        if (WeatherSystem* weather = game ? game->GetWeatherSystem() : nullptr)
            weather->SetWeather(static_cast<WeatherSystem::WEATHER_TYPE>(entered->weather()));
    }
    const Zone& zone = entered ? *entered : *m_curTop;
    m_blendTime = 0;
    ApplyBoxes(zone);
    const unsigned sound = ZoneOr(zone.backgroundSound(), m_curTop->backgroundSound());
    if (sound != 0) {
        if (m_combatMusic) {
            // No sound starts under combat music; a combat zone entered from a detail zone ends it.
            if (colourZone != m_curTop.get() && zone.combatMusic() != 0)
                m_combatMusic = false;
        } else if (m_bgSound.m_curSoundId != static_cast<int>(sound)) {
            PlayBackground(sound);
        }
    }
    PlayAmbient(zone);
}

// The running ambient sound is faded out and the handle cleared first, so a zone with no ambient
// sound of its own or from its top zone ends up silent. The same item is started anew on each
// entry.
void ZoneMgr::PlayAmbient(const Zone& zone)
{
    VurSoundManager* sounds = VurSoundManager::s_instance.get();
    const unsigned item = ZoneOr(zone.ambientSound(), m_curTop->ambientSound());
    if (m_ambientHandle != 0 && sounds)
        sounds->Stop(m_ambientHandle, kZoneSoundFadeMs);
    m_ambientHandle = 0;
    if (item == 0)
        return;
    const eng::core::vector3d<float> origin(0, 0, 0);
    m_ambientHandle = CSoundUtility::PlaySoundItem(item, &origin, kZoneSoundFadeMs, false, 1.0f);
    // Under suppression the sound is started but paused at once, so ResumeBgSounds has a handle to
    // resume.
    if (m_suppressed && sounds)
        sounds->Pause(m_ambientHandle, 0);
}

bool ZoneMgr::PlayBackground(unsigned soundId)
{
    // A sound missing from the table leaves the current music and its id alone.
    if (!m_bgSound.SelectEntry(soundId))
        return false;
    // No variant has the number -1, so the first pick for a new sound is free of the no-repeat
    // rule.
    m_bgSound.m_lastVariant = -1;
    m_bgSound.PlayRandom();
    m_bgSound.m_curSoundId = static_cast<int>(soundId);
    return true;
}

void ZoneMgr::UpdateCombatMusic()
{
    Hero* hero = ObjectMgr::FindHero();
    if (!hero || !m_curTop)
        return;
    const bool inCombat = hero->HasFlag(kZoneCombatValue, kZoneCombatMask);
    // The zone's combat value serves only as a switch here; the track itself is chosen by the top
    // zone's id in kZoneCombatTracks.
    const bool zoneWantsIt = m_curDetail && m_curDetail->combatMusic() != 0;
    if (m_combatMusic) {
        // Combat music goes on while either reason holds, so leaving combat inside a combat zone
        // does not end it.
        if (inCombat || zoneWantsIt)
            return;
        // With combat over, the music returns to the detail zone's sound or else the top zone's.
        // If neither has one, the combat track is paused rather than stopped and keeps its handle.
        const unsigned sound = m_curDetail && m_curDetail->backgroundSound() != 0 ? m_curDetail->backgroundSound()
                                                                                  : m_curTop->backgroundSound();
        if (sound != 0) {
            if (m_bgSound.m_curSoundId != static_cast<int>(sound))
                PlayBackground(sound);
        } else {
            m_bgSound.m_paused = true;
            if (VurSoundManager* sounds = VurSoundManager::s_instance.get(); sounds && m_bgSound.m_handle != 0)
                sounds->Pause(m_bgSound.m_handle, kZoneBgPauseFadeMs);
        }
        m_combatMusic = false;
        return;
    }
    if (!inCombat && !zoneWantsIt)
        return;
    // Top zone 71, for example, gets sound 744. For a top zone without a row the loop ends with
    // m_combatMusic still false, and the zone's own music plays on.
    for (const ZoneCombatTrack& track : kZoneCombatTracks) {
        if (track.topZone != m_curTop->id)
            continue;
        if (m_bgSound.m_curSoundId != static_cast<int>(track.sound))
            PlayBackground(track.sound);
        m_combatMusic = true;
        return;
    }
}

// Fades out the background sound and suppresses new top zone music until ResumeBgSounds. The
// destructor calls it too, and without a handle it only sets the flag.
void ZoneMgr::StopBgSounds()
{
    if (m_bgSound.m_handle != 0) {
        if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
            sounds->Stop(m_bgSound.m_handle, kZoneSoundFadeMs);
        m_bgSound.m_curSoundId = -1;
        m_bgSound.m_handle = 0;
    }
    m_suppressed = true;
}

// After StopBgSounds there is no background handle left to resume; clearing m_suppressed is what
// lets a later check in Update start the zone's music again. A sound that was only paused
// continues on its old handle.
void ZoneMgr::ResumeBgSounds()
{
    VurSoundManager* sounds = VurSoundManager::s_instance.get();
    if (m_ambientHandle != 0 && sounds)
        sounds->Resume(m_ambientHandle, kZoneSoundFadeMs);
    if (m_bgSound.m_handle != 0 && m_bgSound.m_paused && sounds)
        sounds->Resume(m_bgSound.m_handle, kZoneBgPauseFadeMs);
    m_bgSound.m_paused = false;
    m_suppressed = false;
}
