/*
 * Plays sound files through the audio engine on a fixed set of slots. A play call picks a slot
 * under the bank's limit, attaches cached or newly loaded data, creates an emitter, and then
 * StartPlaying marks the slot as used and returns a key. Later calls turn the key back into a slot
 * with SlotOf and do nothing, or return a default, once the slot has been freed or reused. Slots,
 * data cache and bank counts must change together: a playing slot holds one data reference and, if
 * it has a bank, one unit of that bank's count. Update must run regularly, as it frees the slots
 * of finished sounds.
 */
#include "Game/engine/sound/VurSoundManager.h"

#include "Game/game/GameResMgr.h"
#include "base/thread/System.h"
#include "vur/src/VurEmitter.h"
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurIphone.h"
#include "vur/src/VurUtils.h"

#include <algorithm>
#include <strings.h>

namespace {

// Layout of a slot's state word: bits 0 to 13 hold the serial, bit 14 marks it in use, bits 16 to
// 21 hold the bank index and bit 27 marks a loop.
const uint32_t kSerialMask = 0x3FFF;
const uint32_t kInUse = 1u << 14;
const uint32_t kVurLooping = 1u << 27;
// The bank field is filled with 63, which is kNoBank, and the in-use bit is clear.
const uint32_t kFreeState = 0x3F0000;
// Serials run from 1 to 16382, so they fit the 14-bit mask and a key is never 0, not even for slot
// 0.
const int32_t kLastSerial = 16382;

int BankIndexOf(uint32_t state) { return int((state >> 16) & 0x3F); }
float Seconds(int ms) { return float(ms) / 1000.0f; }

} // namespace

VurSoundManager::VurSoundManager() : m_engine(vur::VurIphone::GetVurEngine())
{
    m_engine->Initialize();
    m_engine->Set3DGeneralParameteri(2, 4); // linear distance, clamped
    m_soundPack = GameResMgr::CreateZipPatchReader("snd.bin", true);
    if (m_soundPack)
        vur::FileSystemInterface::GetInstance()->SetArchive(m_soundPack, true);
}

VurSoundManager::~VurSoundManager()
{
    // Release kills emitters through the engine, so it has to run before the engine is destroyed.
    // The pack reader, which was set as the file system's archive, is dropped last.
    Release();
    vur::VurIphone::DestroyVurEngine();
    GameResMgr::DropZipPatchReader(m_soundPack);
}

void VurSoundManager::Release()
{
    for (SoundItem& item : m_items) {
        if (!(item.state & kInUse))
            continue;
        m_engine->KillEmitter(item.handle);
        ReleaseData(item.dataIndex);
        item.dataIndex = -1;
        item.state &= ~kInUse;
    }
    // The loop above gave back the references held by slots; this one gives back the cache's own.
    for (VurDataHandle*& data : m_data) {
        if (data)
            data->drop();
        data = nullptr;
    }
}

void VurSoundManager::AddBank(unsigned id, const char*, int limit, int policy)
{
    // Keeps the banks sorted by id for the binary search in FindBank. Inserting shifts the indices
    // of later banks, and slots remember their bank by index, so banks must be registered before
    // sounds play. A repeated id lands after the earlier one, and FindBank keeps finding the
    // first.
    auto at = std::upper_bound(m_banks.begin(), m_banks.end(), id,
                               [](unsigned v, const SoundBankItem& b) { return v < b.id; });
    m_banks.insert(at, SoundBankItem{id, int16_t(limit), int16_t(policy), 0});
}

int VurSoundManager::FindBank(unsigned bankId) const
{
    if (bankId == 0)
        return -1;
    auto at = std::lower_bound(m_banks.begin(), m_banks.end(), bankId,
                               [](const SoundBankItem& b, unsigned v) { return b.id < v; });
    const int index = int(at - m_banks.begin());
    // The state word has six bits for the index and 63 means no bank, so only indices 0 to 62 can
    // be used. A sound whose bank is not found plays without a limit.
    if (at == m_banks.end() || at->id != bankId || index >= kNoBank)
        return -1;
    return index;
}

void VurSoundManager::ReleaseData(int index)
{
    // Drops only the slot's reference; the entry stays in the cache under the cache's own one,
    // ready for reuse.
    if (index >= 0 && index < kCacheSize && m_data[index])
        m_data[index]->drop();
}

void VurSoundManager::FreeSlot(int slot, uint32_t state)
{
    SoundItem& item = m_items[slot];
    // The bank index lives in the state word, so it must be read before the new state overwrites
    // it below.
    const int bank = BankIndexOf(item.state);
    if (bank != kNoBank && bank < int(m_banks.size()) && m_banks[bank].playing > 0)
        --m_banks[bank].playing;
    item.handle = vur::EmitterHandle();
    ReleaseData(item.dataIndex);
    item.dataIndex = -1;
    item.state = state;
}

int VurSoundManager::ReplaceOldestOfBank(int bank, const char* file)
{
    int oldest = -1;
    for (int i = 0; i < kSlots; ++i) {
        const SoundItem& item = m_items[i];
        // The sequence grows with each slot handed out, so the lowest value marks the sound that
        // started first.
        if ((item.state & kInUse) && BankIndexOf(item.state) == bank &&
            (oldest < 0 || item.sequence < m_items[oldest].sequence))
            oldest = i;
    }
    if (oldest < 0)
        return -1;
    SoundItem& item = m_items[oldest];
    const int data = item.dataIndex;
    const bool sameFile = data >= 0 && m_data[data] && strcasecmp(m_data[data]->Name().c_str(), file) == 0;
    // Stopping drops the slot's reference. For the same file an extra one is taken first and
    // handed back to the slot afterwards: the count goes from 2 to 3 and back to 2, and AttachData
    // then finds the data already in place.
    if (sameFile)
        m_data[data]->grab();
    StopSoundItem(oldest, 0);
    if (sameFile)
        item.dataIndex = data;
    return oldest;
}

VurDataHandle* VurSoundManager::LoadData(const char* file, int group)
{
    if (!file || !*file)
        return nullptr;
    vur::DataHandle data = vur::VurUtils::LoadDataSourceFromFileAutoDetectDecoderEx(file, group, 0, nullptr);
    if (!m_engine->IsValid(data))
        return nullptr;
    return new VurDataHandle(data, file);
}

bool VurSoundManager::AttachData(int slot, const char* file, int group)
{
    SoundItem& item = m_items[slot];
    // Set already when ReplaceOldestOfBank kept the data of the same file, together with its
    // reference.
    if (item.dataIndex >= 0)
        return true;
    int empty = -1, evictable = -1;
    for (int i = 0; i < kCacheSize; ++i) {
        VurDataHandle* data = m_data[i];
        if (data && file && strcasecmp(data->Name().c_str(), file) == 0) {
            data->grab();
            item.dataIndex = i;
            return true;
        }
        if (!data && empty < 0)
            empty = i;
        // A count of 1 means that only the cache still holds the data and no slot is using it, so
        // the entry may be replaced.
        if (data && evictable < 0 && data->getReferenceCount() == 1)
            evictable = i;
    }
    const int target = empty >= 0 ? empty : evictable;
    if (target < 0)
        return false; // every entry is playing: the cache stays as it is
    // Loads before the old entry is dropped, so a failed load leaves the cache unchanged.
    VurDataHandle* loaded = LoadData(file, group);
    if (!loaded)
        return false;
    if (m_data[target])
        m_data[target]->drop();
    m_data[target] = loaded;
    // The creation reference belongs to the cache; this second one belongs to the slot and is
    // given back by ReleaseData.
    loaded->grab();
    item.dataIndex = target;
    return true;
}

int VurSoundManager::GetFreeItemIndex(const char* file, unsigned bankId, int group)
{
    const int bank = FindBank(bankId);
    int slot = -1;
    if (bank >= 0) {
        const SoundBankItem& b = m_banks[bank];
        // At the limit, policy 0 refuses the new sound and policy 1 takes over the slot of the
        // bank's oldest. With limit 2 and two sounds playing, a third is either dropped or
        // replaces the first. If nothing was replaced, the search for a free slot below still
        // runs.
        if (b.playing >= b.limit) {
            if (b.policy == 0)
                return -1;
            if (b.policy == 1)
                slot = ReplaceOldestOfBank(bank, file);
        }
    }
    if (slot < 0) {
        for (int i = 0; i < kSlots && slot < 0; ++i)
            if (!(m_items[i].state & kInUse))
                slot = i;
        if (slot < 0)
            return -1;
        // Clears what an earlier sound left behind; a stale data index would make AttachData
        // return early with the wrong file.
        m_items[slot].dataIndex = -1;
        m_items[slot].state = 0;
    }
    if (!AttachData(slot, file, group)) {
        m_items[slot].state = kFreeState;
        return -1;
    }
    // Counted only once the data is attached, so the failure path above has no count to undo. From
    // here on the slot must go on to StartPlaying or be handed to FreeSlot, which takes the count
    // back.
    if (bank >= 0)
        ++m_banks[bank].playing;
    SoundItem& item = m_items[slot];
    item.sequence = ++m_sequence;
    // Stores the bank index in bits 16 to 21: index 2 gives 0x20000, no bank gives 0x3F0000. The
    // in-use bit is set later, in StartPlaying.
    item.state = (item.state & ~(0x3Fu << 16)) | (uint32_t(bank >= 0 ? bank : kNoBank) << 16);
    return slot;
}

int VurSoundManager::PrepareEmitter(const char* file, unsigned bankId, int group, bool highPriority)
{
    const int slot = GetFreeItemIndex(file, bankId, group);
    if (slot < 0)
        return -1;
    SoundItem& item = m_items[slot];
    VurDataHandle* data = m_data[item.dataIndex];
    if (!m_engine->IsReady(*data)) {
        // Gives back the bank count and the data reference taken above. The data itself stays
        // cached, so a later request for the same file can find it there.
        FreeSlot(slot, 0);
        return -1;
    }
    item.handle = m_engine->CreateEmitter(*data, highPriority ? 4 : 0, nullptr);
    // Relative to the listener: full gain wherever it is, until a positional block says otherwise.
    m_engine->Set3DEmitterParameteri(item.handle, 0, 1);
    m_engine->SetAutoKillAfterDone(item.handle, true);
    // SetGroupVolume addresses groups as single bits of a 32-bit mask, which sets the upper end at
    // 31; other values leave the emitter's group untouched.
    if (group >= 1 && group <= 31)
        m_engine->SetGroup(item.handle, group);
    return slot;
}

int VurSoundManager::StartPlaying(int slot, bool loop, int fadeInMs)
{
    SoundItem& item = m_items[slot];
    item.state |= kInUse;
    if (m_engine->IsAlive(item.handle))
        m_engine->Play(item.handle, loop, Seconds(fadeInMs));
    m_serial = m_serial >= kLastSerial ? 1 : m_serial + 1;
    // Replaces serial and loop flag together and keeps the in-use bit and the bank index. The new
    // serial makes keys from the slot's earlier sound invalid.
    item.state = (item.state & ~(kSerialMask | kVurLooping)) | uint32_t(m_serial) | (loop ? kVurLooping : 0);
    // Slot 5 with serial 9 gives 5 * 65536 + 9 = 327689.
    return slot << 16 | m_serial;
}

int VurSoundManager::Play2D(const char* file, unsigned bankId, bool loop, int group, int fadeInMs,
                            bool highPriority)
{
    const int slot = PrepareEmitter(file, bankId, group, highPriority);
    if (slot < 0)
        return 0;
    vur::EmitterHandle& handle = m_items[slot].handle;
    m_engine->SetPitch(handle, 1.0f, 0.0f);
    return StartPlaying(slot, loop, fadeInMs);
}

int VurSoundManager::Play3D(const char* file, unsigned bankId, const eng::core::vector3d<float>& position, bool loop,
                            int group, bool randomPitch, int fadeInMs, bool highPriority, float nearDistance,
                            float farDistance, float farFactor)
{
    eng::core::vector3d<float> listener;
    GetListenerPos(listener);
    // The distance is squared, so a sound that does not loop is dropped beyond 40 units, before it
    // takes a slot or pushes out another sound.
    if (!loop && listener.getDistanceFromSQ(position) > 1600.0f)
        return 0;
    if (farDistance <= 0.0f)
        farDistance = 20.0f;
    const int slot = PrepareEmitter(file, bankId, group, highPriority);
    if (slot < 0)
        return 0;
    vur::EmitterHandle& handle = m_items[slot].handle;
    // The far distance is positive by now, so only a negative near distance skips this block. The
    // emitter then stays relative to the listener, as PrepareEmitter left it, and plays without a
    // position.
    if (nearDistance >= 0.0f && farDistance >= 0.0f) {
        m_engine->Set3DEmitterPosition(handle, position.X, position.Y, position.Z);
        vur::Vur3DEmitterParameters params;
        // Switches the emitter from listener-relative to world coordinates, undoing the setting
        // made in PrepareEmitter.
        params.relative = 0;
        params.maxDistance = farDistance * farFactor;
        params.referenceDistance = nearDistance;
        params.rolloffFactor = 1.0f;
        params.innerConeAngle = 360.0f;
        params.outerConeAngle = 360.0f;
        params.outerConeGain = 0.0f;
        m_engine->Set3DEmitterParameters(handle, params);
    }
    m_engine->SetPitch(handle, randomPitch ? System::Randf(0.96f, 1.083f) : 1.0f, 0.0f);
    return StartPlaying(slot, loop, fadeInMs);
}

int VurSoundManager::SlotOf(int key) const
{
    if (key <= 0 || (key >> 16) >= kSlots)
        return -1;
    const int slot = key >> 16;
    const uint32_t state = m_items[slot].state;
    // The slot must be in use and carry the key's serial; a key whose sound has ended fails one of
    // the two, even if another sound now plays in the slot.
    if (!(state & kInUse) || (state & kSerialMask) != (uint32_t(key) & kSerialMask))
        return -1;
    return slot;
}

bool VurSoundManager::IsValidKey(int key) const { return SlotOf(key) >= 0; }

bool VurSoundManager::IsLoop(int key) const
{
    const int slot = SlotOf(key);
    return slot >= 0 && (m_items[slot].state & kVurLooping);
}

void VurSoundManager::StopSoundItem(int slot, int fadeOutMs)
{
    SoundItem& item = m_items[slot];
    if (item.dataIndex < 0 || !m_data[item.dataIndex] || !m_engine->IsReady(*m_data[item.dataIndex]))
        return;
    if (m_engine->IsAlive(item.handle))
        m_engine->Stop(item.handle, Seconds(fadeOutMs));
    // The slot is freed at once, even with a fade-out, so the key is invalid as soon as this
    // returns and the slot can take another sound.
    FreeSlot(slot, kFreeState);
}

void VurSoundManager::Stop(int key, int fadeOutMs)
{
    const int slot = SlotOf(key);
    if (slot >= 0)
        StopSoundItem(slot, fadeOutMs);
}

void VurSoundManager::Pause(int key, int fadeMs)
{
    const int slot = SlotOf(key);
    // A slot in use has a data index, since AttachData succeeds before the in-use bit is set; that
    // is why it is used here without a check. A paused sound keeps its slot and key.
    if (slot < 0 || !m_engine->IsReady(*m_data[m_items[slot].dataIndex]) || !m_engine->IsAlive(m_items[slot].handle))
        return;
    m_engine->Pause(m_items[slot].handle, Seconds(fadeMs));
}

void VurSoundManager::Resume(int key, int fadeMs)
{
    const int slot = SlotOf(key);
    if (slot < 0 || !m_engine->IsReady(*m_data[m_items[slot].dataIndex]) || !m_engine->IsAlive(m_items[slot].handle))
        return;
    m_engine->Resume(m_items[slot].handle, Seconds(fadeMs));
}

void VurSoundManager::SetVolume(int key, float percent, int fadeMs)
{
    const int slot = SlotOf(key);
    // Percent becomes a gain factor: 50 gives 0.5.
    if (slot >= 0 && m_engine->IsReady(*m_data[m_items[slot].dataIndex]))
        m_engine->SetGain(m_items[slot].handle, percent / 100.0f, Seconds(fadeMs));
}

void VurSoundManager::SetHandlerPitch(int key, float pitch)
{
    const int slot = SlotOf(key);
    if (slot >= 0)
        m_engine->SetPitch(m_items[slot].handle, pitch, 0.0f);
}

float VurSoundManager::GetHandlerPitch(int key)
{
    const int slot = SlotOf(key);
    return slot >= 0 ? m_engine->GetPitch(m_items[slot].handle) : 1.0f;
}

float VurSoundManager::GetDuration(int key)
{
    const int slot = SlotOf(key);
    if (slot < 0)
        return 0.0f;
    vur::DataHandle data = m_engine->GetData(m_items[slot].handle);
    return m_engine->GetDuration(data);
}

void VurSoundManager::StopAllSounds(int fadeOutMs)
{
    m_engine->StopAllEmitters(0xFFFFFFFFu, Seconds(fadeOutMs));
    // Slots are emptied directly instead of through FreeSlot, so the bank counts are zeroed as a
    // whole afterwards.
    for (SoundItem& item : m_items) {
        if (!(item.state & kInUse))
            continue;
        item.handle = vur::EmitterHandle();
        item.state = 0;
        ReleaseData(item.dataIndex);
        item.dataIndex = -1;
    }
    for (SoundBankItem& bank : m_banks)
        bank.playing = 0;
}

void VurSoundManager::PauseAllSounds(int fadeMs) { m_engine->PauseAllEmitters(0xFFFFFFFFu, Seconds(fadeMs)); }

void VurSoundManager::ResumeAllSounds(int fadeMs) { m_engine->ResumeAllEmitters(0xFFFFFFFFu, Seconds(fadeMs)); }

void VurSoundManager::SetGroupVolume(int group, float percent, int fadeMs)
{
    // A negative value keeps the current volume: it is read back and set again.
    if (percent < 0.0f)
        percent = GetGroupVolume(group);
    // The setter takes a bit mask, so group 2 becomes 4, while GetGroupGain takes the plain
    // number.
    m_engine->SetGroupGain(1u << group, percent / 100.0f, Seconds(fadeMs));
}

float VurSoundManager::GetGroupVolume(int group) { return m_engine->GetGroupGain(group) * 100.0f; }

void VurSoundManager::GetListenerPos(eng::core::vector3d<float>& out)
{
    m_engine->Get3DListenerPosition(out.X, out.Y, out.Z);
}

void VurSoundManager::Update(int frameMs)
{
    m_engine->Update(Seconds(frameMs));
    for (int i = 0; i < kSlots; ++i) {
        SoundItem& item = m_items[i];
        // Loops are skipped, so they hold their slot until they are stopped or replaced. Freeing a
        // finished sound ends its key and lowers its bank's count, which makes room for the next
        // one.
        if ((item.state & kInUse) && !(item.state & kVurLooping) && m_engine->IsDone(item.handle))
            FreeSlot(i, kFreeState);
    }
}

void VurSoundManager::ApplicationWillResignActive()
{
    // Only the VurIphone engine has this hook; with another engine the cast gives null and the
    // call does nothing.
    if (auto* engine = dynamic_cast<vur::VurIphone*>(m_engine))
        engine->ApplicationWillResignActive();
}

void VurSoundManager::ApplicationDidBecomeActive()
{
    if (auto* engine = dynamic_cast<vur::VurIphone*>(m_engine))
        engine->ApplicationDidBecomeActive();
}
