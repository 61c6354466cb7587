/*
 * Creates, controls and destroys emitters, the playing instances of a loaded source, and
 * implements the counted handles that refer to them. CreateEmitter joins a stream cursor, a
 * decoder cursor, a driver source and buffers into an EmitterObj and files it as pending. Control
 * calls resolve the handle through GetEmitterObject and do nothing, or return a neutral value,
 * when the emitter is gone. Play and Stop also keep the priority bank in step with the emitter.
 * Destruction runs through KillEmitter, which expects the emitter to be out of both containers and
 * hands its source to the release queue.
 */
#include "vur/src/VurDriver.h"
#include "vur/src/VurDriverSource.h"
#include "vur/src/VurEmitter.h"
#include "vur/src/VurEngine.h"
#include "vur/src/VurStream.h"

#include "base/thread/Logger.h"

#include <vector>

namespace vur {

EmitterHandle::EmitterHandle(int64_t id, VurEngineInternal** engine, Handlable* object, unsigned generation,
                             unsigned slot)
    : Handle(id, engine, object, generation, slot)
{
    Acquire();
}

// The base copy brings over the cached pointer and stamp; Acquire then counts the new handle as a
// reference of its own.
EmitterHandle::EmitterHandle(const EmitterHandle& other) : Handle(other) { Acquire(); }

EmitterHandle& EmitterHandle::operator=(const EmitterHandle& other)
{
    if (this != &other) {
        // Drop finds the old emitter through this handle's own fields, so it must run before they
        // are overwritten, and Acquire only afterwards.
        Drop();
        Handle::operator=(other);
        Acquire();
    }
    return *this;
}

EmitterHandle::~EmitterHandle() { Drop(); }

void EmitterHandle::Acquire()
{
    // Tests both levels, since a handle may be default-made or may outlive its engine.
    if (m_engine && *m_engine) {
        if (EmitterObj* e = (*m_engine)->GetEmitterObject(*this))
            e->Retain();
    }
}

// Leaves the fields as they are, so a second Drop would release twice. Only the destructor and
// assignment call it, and assignment overwrites the fields next.
void EmitterHandle::Drop()
{
    if (m_engine && *m_engine)
        (*m_engine)->DecreaseEmitterRefCount(*this);
}

// Resolves a handle to its emitter, or null. It also updates the handle's cache, which is why the
// handle is taken by non-const reference.
EmitterObj* VurEngineInternal::GetEmitterObject(EmitterHandle& handle)
{
    // The serial must be checked before the cache. A new engine starts again with id 1 and
    // generation 0, so an old handle could otherwise match a different emitter or return a freed
    // pointer.
    if (handle.GetId() == -1 || handle.GetSerial() != m_serial)
        return nullptr;
    unsigned generation = 0, slot = 0;
    handle.GetTimeStamp(generation, slot);
    // Quick path: an unchanged generation means no emitter of this slot was killed since the
    // stamp, so the cached pointer still holds.
    if (slot < 16 && generation == m_generations[slot] && handle.GetObjectPointer())
        return static_cast<EmitterObj*>(handle.GetObjectPointer());
    EmitterObj* e = nullptr;
    // A stale stamp does not prove this emitter dead, as another one in the slot may have been
    // killed. If emitters 1 and 17 share slot 0 and 1 is killed, the generation goes from 0 to 1;
    // a handle to 17 misses above, is found here and gets stamp 1.
    auto it = m_emitters.objects.find(handle.GetId());
    if (it != m_emitters.objects.end()) {
        e = it->second;
    } else {
        auto pending = m_pendingEmitters.objects.find(handle.GetId());
        if (pending != m_pendingEmitters.objects.end())
            e = pending->second;
    }
    if (!e) {
        // Drops the dangling pointer, so the quick path cannot return it even if the stamp should
        // match again.
        handle.SetObjectPointer(nullptr);
        return nullptr;
    }
    handle.SetTimeStamp(m_generations[e->m_slot], static_cast<unsigned>(e->m_slot));
    handle.SetObjectPointer(e);
    return e;
}

void VurEngineInternal::DecreaseEmitterRefCount(EmitterHandle& handle)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->Release();
}

// Makes both cursors or neither. On failure sc and dc are null and nothing is left for the caller
// to free, though params may have been filled in.
bool VurEngineInternal::CreateEmitterParts(DataObj* data, StreamCursorInterface*& sc, DecoderCursorInterface*& dc,
                                           TrackParams& params)
{
    sc = data->m_stream->CreateNewCursor();
    dc = sc ? data->m_decoder->CreateNewCursor(sc) : nullptr;
    if (dc)
        params = dc->GetTrackParams();
    // At least one channel and 8 bits per sample guarantee that the frame size worked out in
    // CreateEmitter is not zero.
    if (dc && params.channels >= 1 && params.bitsPerSample >= 8 && m_driver)
        return true;
    // The decoder cursor was built on the stream cursor, so it goes first.
    if (dc)
        data->m_decoder->DestroyCursor(dc);
    if (sc)
        data->m_stream->DestroyCursor(sc);
    sc = nullptr;
    dc = nullptr;
    return false;
}

DriverSourceInterface* VurEngineInternal::CreateDriverSource(TrackParams* params, void* driverParam, int priority)
{
    return m_driver ? m_driver->CreateDriverSource(params, driverParam, priority) : nullptr;
}

void VurEngineInternal::DestroyDriverSource(DriverSourceInterface* source)
{
    if (m_driver && source)
        m_driver->DestroyDriverSource(source);
}

void VurEngineInternal::SetDriver3DParameter(int id, void* value)
{
    if (m_driver)
        m_driver->Set3DParameter(id, value);
}

// Needs a source in state 0 with stream and decoder. Each failure undoes what was built so far and
// returns an empty handle, which the other calls accept as a missing emitter.
EmitterHandle VurEngineInternal::CreateEmitter(DataHandle& handle, int priority, void* driverParam)
{
    DataObj* data = GetDataObject(handle);
    if (!data || data->m_state != 0 || !data->m_stream || !data->m_decoder)
        return EmitterHandle();
    StreamCursorInterface* sc = nullptr;
    DecoderCursorInterface* dc = nullptr;
    TrackParams params;
    if (!CreateEmitterParts(data, sc, dc, params))
        return EmitterHandle();
    DriverSourceInterface* source = CreateDriverSource(&params, driverParam, priority);
    const int frameSize = params.channels * (params.bitsPerSample / 8);
    long long size = 0;
    if (source) {
        if (source->AllowBufferReference() && dc->AllowBufferReference())
            size = static_cast<long long>(params.bitsPerSample) * params.frames / 8;
        else
            size = static_cast<long long>(params.sampleRate) * frameSize * 250 / 1000;
        if (frameSize > 0)
            size -= size % frameSize;
    }
    // A buffer is handed around as an int byte count.
    if (!source || size < 1 || size > 0x7fffffffLL) {
        if (source)
            DestroyDriverSource(source);
        else
            LOG_E("no driver source for a new emitter");
        // No EmitterObj owns the cursors yet, so they are released by hand here and in the next
        // failure branch.
        data->m_decoder->DestroyCursor(dc);
        data->m_stream->DestroyCursor(sc);
        return EmitterHandle();
    }
    EmitterObj* e = VurNew<EmitterObj>(m_emitters.nextId++, priority, data->m_bank);
    if (!e) {
        DestroyDriverSource(source);
        data->m_decoder->DestroyCursor(dc);
        data->m_stream->DestroyCursor(sc);
        return EmitterHandle();
    }
    e->m_bufferSize = static_cast<int>(size);
    e->m_driverSource = source;
    e->m_cursor = dc;
    e->m_data = data;
    e->m_decoderType = data->m_decoder->GetType();
    const bool cursorRefs = dc->AllowBufferReference();
    int count = 1;
    if (source->AllowBufferReference() && !cursorRefs) {
        // One buffer more than the driver source reports: 3 gives 4. A count of 0 or less, or of
        // 64 or more, falls back to 4.
        const int n = source->GetBufferCount();
        count = (n > 0 && n < 64) ? n + 1 : 4;
    }
    if (cursorRefs) {
        // The decoder cursor supplies the memory itself, so the list gets a single null entry and
        // nothing is allocated.
        e->m_buffers.push_back(nullptr);
    } else {
        for (int i = 0; i < count; ++i) {
            void* b = VurAlloc(static_cast<unsigned long>(size), __FILE__, __LINE__);
            // Running out of memory part way is not fatal: the emitter keeps the buffers it got,
            // and only having none sets m_error.
            if (!b)
                break;
            e->m_buffers.push_back(b);
        }
        if (e->m_buffers.empty())
            e->m_error = true;
    }
    e->m_bufferCount = static_cast<int>(e->m_buffers.size());
    e->SetGroup(data->m_group);
    // Recording the id keeps the source from being released while this emitter exists.
    data->m_emitters.push_back(e->m_id);
    e->m_slot = m_nextSlot;
    m_nextSlot = (m_nextSlot + 1) & 15;
    // Must come before the handle is built, because its constructor looks the emitter up to count
    // the first reference.
    m_pendingEmitters.objects[e->m_id] = e;
    return EmitterHandle(e->m_id, &s_vurEngineInternal, e, m_generations[e->m_slot], static_cast<unsigned>(e->m_slot));
}

void VurEngineInternal::KillEmitter(EmitterHandle& handle)
{
    EmitterObj* e = GetEmitterObject(handle);
    if (!e)
        return;
    // Only one container holds the id; erasing from the other has no effect.
    m_emitters.objects.erase(e->m_id);
    m_pendingEmitters.objects.erase(e->m_id);
    KillEmitter(e);
}

// Frees the emitter and everything it owns. It does not touch the containers, so an emitter still
// listed there would leave a dangling pointer behind.
void VurEngineInternal::KillEmitter(EmitterObj* e)
{
    if (!e)
        return;
    // Makes cached pointers to this emitter stale before it is freed.
    m_generations[e->m_slot & 15] += 1;
    if (e->m_inBank)
        m_bankManager->RemoveEmitter(e->m_bank, e);
    // The driver source may still refer to the buffers, so it is destroyed before they are freed.
    DestroyDriverSource(e->m_driverSource);
    e->m_driverSource = nullptr;
    // Buffers that belong to the cursor are not freed here. The test needs the cursor, so this has
    // to precede its destruction.
    if (!(e->m_cursor && e->m_cursor->AllowBufferReference())) {
        for (void* b : e->m_buffers)
            VurFree(b);
    }
    e->m_buffers.clear();
    DataObj* data = e->m_data;
    if (data && e->m_cursor) {
        // Fetched first, as the decoder cursor that knows it is destroyed on the next line.
        StreamCursorInterface* sc = e->m_cursor->GetStreamCursor();
        data->m_decoder->DestroyCursor(e->m_cursor);
        if (sc)
            data->m_stream->DestroyCursor(sc);
    }
    e->m_cursor = nullptr;
    if (data) {
        data->m_emitters.remove(e->m_id);
        // With the id removed, this may have been the last thing holding the source, so it is
        // queued to be considered for release.
        Queue(data);
    }
    VurDelete(e);
}

void VurEngineInternal::KillEmittersOf(DataObj* obj)
{
    // Emitters are collected and unlisted first and killed afterwards, so KillEmitter never runs
    // during the walk over a container.
    std::vector<EmitterObj*> victims;
    HandlableContainer<EmitterObj>* containers[] = {&m_emitters, &m_pendingEmitters};
    for (HandlableContainer<EmitterObj>* c : containers) {
        for (auto it = c->objects.begin(); it != c->objects.end();) {
            if (it->second->m_data == obj) {
                victims.push_back(it->second);
                it = c->objects.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The source is being freed: it must not land in the release queue again.
    obj->m_queued = true;
    for (EmitterObj* e : victims)
        KillEmitter(e);
}

// KillEmitter and the voice hooks are virtual. Inside the base destructor such calls reach the
// base versions, so a subclass with its own hooks must call this while it is still whole.
void VurEngineInternal::KillAllEmitters()
{
    std::vector<EmitterObj*> all;
    HandlableContainer<EmitterObj>* containers[] = {&m_emitters, &m_pendingEmitters};
    for (HandlableContainer<EmitterObj>* c : containers) {
        for (auto& entry : c->objects)
            all.push_back(entry.second);
        c->objects.clear();
    }
    for (EmitterObj* e : all)
        KillEmitter(e);
}

// Starts an emitter if its priority bank accepts it. A refused emitter is stopped at once without
// a fade, even if it was already playing.
void VurEngineInternal::Play(EmitterHandle& handle, bool loop, float fade)
{
    EmitterObj* e = GetEmitterObject(handle);
    if (!e)
        return;
    // Leaves the bank before asking again, so that the emitter is not entered twice or made to
    // compete with itself.
    if (e->m_inBank) {
        m_bankManager->RemoveEmitter(e->m_bank, e);
        e->m_inBank = false;
    }
    if (!m_bankManager->AddEmitter(e->m_bank, e)) {
        e->m_inBank = false;
        e->Stop(0.0f);
        return;
    }
    // Has to be read before e->Play, which acts on the emitter's state. A Play on an emitter
    // already playing, or asked to, becomes a restart.
    if (e->m_state == EmitterObj::kStatePlaying || e->m_requestedState == EmitterObj::kStatePlaying)
        e->m_restart = true;
    e->Play(fade);
    e->m_requestedLoop = loop;
    e->m_inBank = true;
}

static void StopInBank(PriorityBankManager& banks, EmitterObj* e, float fade)
{
    // The bank entry is given up right away, even when a fade lets the emitter sound a little
    // longer.
    if (e->m_inBank)
        banks.RemoveEmitter(e->m_bank, e);
    e->m_inBank = false;
    e->Stop(fade);
}

void VurEngineInternal::Stop(EmitterHandle& handle, float fade)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        StopInBank(*m_bankManager, e, fade);
}

void VurEngineInternal::Pause(EmitterHandle& handle, float fade)
{
    // Bank membership is left alone, so a paused emitter keeps its place.
    if (EmitterObj* e = GetEmitterObject(handle))
        e->Pause(fade);
}

void VurEngineInternal::Resume(EmitterHandle& handle, float fade)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->Resume(fade);
}

void VurEngineInternal::StopAllEmitters(unsigned groupMask, float fade)
{
    // Both containers are walked, so the call also reaches emitters that were created but are
    // still pending.
    HandlableContainer<EmitterObj>* containers[] = {&m_emitters, &m_pendingEmitters};
    for (HandlableContainer<EmitterObj>* c : containers)
        for (auto& entry : c->objects)
            if (groupMask & (1u << entry.second->m_group))
                StopInBank(*m_bankManager, entry.second, fade);
}

void VurEngineInternal::PauseAllEmitters(unsigned groupMask, float fade)
{
    HandlableContainer<EmitterObj>* containers[] = {&m_emitters, &m_pendingEmitters};
    for (HandlableContainer<EmitterObj>* c : containers)
        for (auto& entry : c->objects)
            if (groupMask & (1u << entry.second->m_group))
                entry.second->Pause(fade);
}

void VurEngineInternal::ResumeAllEmitters(unsigned groupMask, float fade)
{
    HandlableContainer<EmitterObj>* containers[] = {&m_emitters, &m_pendingEmitters};
    for (HandlableContainer<EmitterObj>* c : containers)
        for (auto& entry : c->objects)
            if (groupMask & (1u << entry.second->m_group))
                entry.second->Resume(fade);
}

void VurEngineInternal::SetGain(EmitterHandle& handle, float gain, float fade)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->SetGain(gain, fade);
}

void VurEngineInternal::SetPitch(EmitterHandle& handle, float pitch, float fade)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->SetPitch(pitch, fade);
}

float VurEngineInternal::GetPitch(EmitterHandle& handle)
{
    EmitterObj* e = GetEmitterObject(handle);
    // A missing emitter gives 0.
    return e ? e->m_pitch : 0.0f;
}

void VurEngineInternal::SetGroup(EmitterHandle& handle, int group)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->SetGroup(group);
}

void VurEngineInternal::SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->m_autoKill = autoKill;
}

bool VurEngineInternal::IsAlive(EmitterHandle& handle)
{
    EmitterObj* e = GetEmitterObject(handle);
    return e && !e->ShouldDie();
}

bool VurEngineInternal::IsDone(EmitterHandle& handle)
{
    EmitterObj* e = GetEmitterObject(handle);
    // A missing emitter counts as done, while IsAlive reports false for it, so code waiting for
    // the end of a sound does not hang on a killed one.
    return !e || e->IsDone();
}

void VurEngineInternal::Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->SetPosition(x, y, z);
}

void VurEngineInternal::Set3DEmitterParameters(EmitterHandle& handle, const Vur3DEmitterParameters& params)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->Set3DParameters(params);
}

void VurEngineInternal::Set3DEmitterParameteri(EmitterHandle& handle, int id, int value)
{
    if (EmitterObj* e = GetEmitterObject(handle))
        e->Set3DParameteri(id, value);
}

void VurEngineInternal::Set3DGeneralParameteri(int id, int value)
{
    // Parameter 2, the distance model, is the one handled; other ids are ignored. The value is
    // stored and marked dirty, not sent to the driver here.
    if (id != 2)
        return;
    m_distanceModel = value;
    m_listenerDirty[2] = true;
}

void VurEngineInternal::Get3DListenerPosition(float& x, float& y, float& z)
{
    x = m_listenerPosition[0];
    y = m_listenerPosition[1];
    z = m_listenerPosition[2];
}

} // namespace vur

namespace vur {

DataHandle VurEngineInternal::GetData(EmitterHandle& handle)
{
    EmitterObj* e = GetEmitterObject(handle);
    // Gives an empty handle when the emitter is gone; otherwise the caller gets a new handle to
    // the source.
    if (!e || !e->m_data)
        return DataHandle();
    return MakeHandle(e->m_data);
}

} // namespace vur
