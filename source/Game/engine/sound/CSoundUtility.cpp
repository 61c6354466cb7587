/*
 * Turns sound table rows into calls on the sound manager and keeps a pool of positional sounds
 * that start and stop with the listener's distance. Playing by id finds the row, picks a file
 * variant, chooses 2D or 3D from the row's flags and returns the manager's key, or 0 when nothing
 * plays. Adding a static sound only fills a pool entry; Update later starts or stops it through a
 * distance check paced at one per second. Pool handles and manager keys are different numbers:
 * RemoveStaticSound takes the first, StopSoundByKey the second.
 */
#include "Game/engine/sound/CSoundUtility.h"

#include "Game/engine/sound/VurSoundManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/System.h"

#include <algorithm>

CSoundUtility::StaticSoundItem CSoundUtility::m_soundItemPool[kStaticSounds];
int32_t CSoundUtility::m_keyValue = 0;
int32_t CSoundUtility::m_totalSound = 0;
int32_t CSoundUtility::m_updateTime = 1000;
float CSoundUtility::m_soundDamping = 1.0f;

namespace {

const uint32_t kMusicGroup = 1u << 0;
const uint32_t kPositional = 1u << 1;
const uint32_t kLooping = 1u << 2;
const uint32_t kRandomPitch = 1u << 3;
// Static serials run from 1 to 65534, so each fits the low 16 bits of a handle and is never 0.
const int32_t kLastStaticSerial = 65534;

uint32_t Variants(const SoundEntry& row) { return row.c1_2[0]; }
uint32_t Flags(const SoundEntry& row) { return row.c1_2[1]; }
float Volume(const SoundEntry& row) { return row.c4_6[0]; }
float Near(const SoundEntry& row) { return row.c4_6[1]; }
float Far(const SoundEntry& row) { return row.c4_6[2]; }
uint32_t Bank(const SoundEntry& row) { return row.c7_17[0]; }

VurSoundManager* Manager() { return VurSoundManager::s_instance.get(); }

const SoundEntry* FindRow(unsigned id)
{
    CTableCache<SoundEntry>* table = DatabaseMgr::GetTable<SoundEntry>();
    return table ? table->GetEntry(int(id)) : nullptr;
}

} // namespace

void CSoundUtility::AddAllBanks()
{
    CTableCache<SoundBank>* table = DatabaseMgr::GetTable<SoundBank>();
    VurSoundManager* manager = Manager();
    if (!table || !manager)
        return;
    // c2 packs two values: the low 16 bits hold the limit and bit 16 the policy, so 0x10004 gives
    // limit 4 and policy 1.
    for (const auto& [id, row] : table->Rows())
        manager->AddBank(row.id, row.c1.c_str(), int(row.c2 & 0xFFFF), int((row.c2 >> 16) & 1));
    table->Cleanup();
}

std::string CSoundUtility::VariantName(const std::string& file, unsigned variants)
{
    if (variants < 2)
        return file;
    // The min caps k should the draw reach its upper bound. With 3 variants the range is 768, and
    // a draw of 300 gives 300 / 256 = 1, so k is 2.
    const unsigned k = std::min(variants, 1 + System::Rand(0, variants * 256) / 256);
    const size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? ".wav" : file.substr(dot);
    std::string rest = dot == std::string::npos ? file : file.substr(0, dot);
    const size_t underscore = rest.rfind('_');
    // Whatever follows the last underscore gives way to the number: step_1.wav can become
    // step_2.wav, while step.wav becomes step2.wav.
    if (underscore != std::string::npos)
        rest.resize(underscore + 1);
    return rest + std::to_string(k) + extension;
}

int CSoundUtility::PlaySoundItem(unsigned id, const eng::core::vector3d<float>* position, int fadeMs, bool force2D,
                                 float farFactor)
{
    const SoundEntry* row = FindRow(id);
    return row ? PlaySoundEntry(*row, position, fadeMs, force2D, farFactor) : 0;
}

int CSoundUtility::PlaySoundEntry(const SoundEntry& row, const eng::core::vector3d<float>* position, int fadeMs,
                                  bool force2D, float farFactor)
{
    VurSoundManager* manager = Manager();
    if (!manager)
        return 0;
    const std::string file = VariantName(row.c3, Variants(row));
    const uint32_t flags = Flags(row);
    const int group = (flags & kMusicGroup) ? 1 : 2;
    const bool loop = flags & kLooping;
    // For 3D play the damping shrinks the far distance, but not below the near one: near 5, far 20
    // and damping 0.1 give 2, so 5 is passed.
    int key;
    // Without a position a positional row plays as 2D.
    if ((flags & kPositional) && !force2D && position)
        key = manager->Play3D(file.c_str(), Bank(row), *position, loop, group, flags & kRandomPitch, fadeMs, false,
                              Near(row), std::max(Near(row), Far(row) * m_soundDamping), farFactor);
    else
        key = manager->Play2D(file.c_str(), Bank(row), loop, group, fadeMs, false);
    // The manager takes percent, so a row volume of 0.5 is sent as 50. A key of 0 from a failed
    // play is ignored there.
    manager->SetVolume(key, Volume(row) * 100.0f, 0);
    return key;
}

unsigned CSoundUtility::GetSoundItemByName(const char* file, SoundEntry* out)
{
    CTableCache<SoundEntry>* table = DatabaseMgr::GetTable<SoundEntry>();
    if (!table || !file)
        return 0;
    for (const auto& [id, row] : table->Rows()) {
        if (row.c3 == file) {
            if (out)
                *out = row;
            return row.id;
        }
    }
    return 0;
}

bool CSoundUtility::IsLoopingItem(unsigned id)
{
    const SoundEntry* row = FindRow(id);
    return row && (Flags(*row) & kLooping);
}

void CSoundUtility::StopSoundByKey(unsigned key, unsigned fadeMs)
{
    if (VurSoundManager* manager = Manager())
        manager->Stop(int(key), int(fadeMs));
}

int CSoundUtility::AddStaticSound(unsigned id, const eng::core::vector3d<float>& position)
{
    const SoundEntry* row = FindRow(id);
    if (!row || id == 0)
        return 0;
    for (int slot = 0; slot < kStaticSounds; ++slot) {
        StaticSoundItem& item = m_soundItemPool[slot];
        if (item.id != 0)
            continue;
        // The serial tells successive users of one slot apart. It starts at 1, so even a handle
        // for slot 0 differs from the failure result 0; slot 3 with serial 7 gives 196615.
        m_keyValue = m_keyValue >= kLastStaticSerial ? 1 : m_keyValue + 1;
        item.id = id;
        item.key = 0;
        item.position = position;
        item.rangeSq = Far(*row) * Far(*row);
        item.serial = m_keyValue;
        ++m_totalSound;
        return slot << 16 | m_keyValue;
    }
    return 0;
}

bool CSoundUtility::RemoveStaticSound(int handle)
{
    const int slot = handle >> 16;
    if (handle <= 0 || slot >= kStaticSounds)
        return false;
    StaticSoundItem& item = m_soundItemPool[slot];
    // A handle kept after its slot was freed and reused carries the old serial and is refused
    // here.
    if (item.id == 0 || item.serial != (handle & 0xFFFF))
        return false;
    if (item.key != 0)
        StopSoundByKey(unsigned(item.key), 0);
    item = StaticSoundItem();
    --m_totalSound;
    return true;
}

void CSoundUtility::Update(int frameMs)
{
    if (m_totalSound <= 0)
        return;
    m_updateTime += frameMs;
    if (m_updateTime < 1000)
        return;
    // Subtracting instead of zeroing carries the remainder over: 1033 ms leaves 33 for the next
    // round. The counter starts at 1000, so the first update with a static sound checks at once.
    m_updateTime -= 1000;
    CheckDistances();
}

void CSoundUtility::CheckDistances()
{
    VurSoundManager* manager = Manager();
    if (!manager)
        return;
    eng::core::vector3d<float> listener;
    manager->GetListenerPos(listener);
    int visited = 0;
    for (int slot = 0; slot < kStaticSounds && visited < m_totalSound; ++slot) {
        StaticSoundItem& item = m_soundItemPool[slot];
        if (item.id == 0)
            continue;
        ++visited;
        // Ranges are kept squared to match the squared distance; an entry without one gets 1600, a
        // radius of 40.
        const float range = item.rangeSq > 0.0f ? item.rangeSq : 1600.0f;
        if (listener.getDistanceFromSQ(item.position) < m_soundDamping * range) {
            // A key that has become invalid is replaced, so a sound that ended or failed to start
            // is tried again at the next check while the listener stays in range.
            if (item.key == 0 || !manager->IsValidKey(item.key))
                item.key = PlaySoundItem(item.id, &item.position, 1000, false, 1.0f);
        } else if (item.key != 0) {
            if (manager->IsValidKey(item.key))
                manager->Stop(item.key, 1000);
            item.key = 0;
        }
    }
}

void CSoundUtility::Reset()
{
    for (StaticSoundItem& item : m_soundItemPool)
        item = StaticSoundItem();
    m_keyValue = 0;
    m_totalSound = 0;
    m_updateTime = 1000;
    m_soundDamping = 1.0f;
}
