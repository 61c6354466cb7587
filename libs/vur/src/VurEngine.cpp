/*
 * Owns the audio engine's data sources and drives everything once per frame behind the VurEngine
 * facade. A load pairs a stream with a decoder in a data object and returns a counted handle;
 * dropping handles only queues the object, and the actual freeing waits for the next source
 * update. Each Update first settles sources, meaning pending loads and releases, and then advances
 * listener, driver, group gains and emitters. Initialize must run before loading, because it
 * registers the stream and decoder types that loads refer to by number.
 */
#include "vur/src/VurEngine.h"
#include "vur/src/DecoderMSWav.h"
#include "vur/src/DecoderMPC8.h"
#include "vur/src/DecoderNative.h"
#include "vur/src/DecoderRaw.h"
#include "vur/src/DecoderStbVorbis.h"
#include "vur/src/VurDriver.h"
#include "vur/src/VurDriverSource.h"
#include "vur/src/VurEmitter.h"
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurStream.h"

#include <vector>

namespace vur {

VurEngine* VurEngine::s_vurEngine = nullptr;
VurEngineInternal* VurEngine::m_internal = nullptr;
// Handles made by MakeHandle store the address of this pointer, not its value. Once it is null
// they skip all engine work, so a handle may outlive the engine.
VurEngineInternal* VurEngineInternal::s_vurEngineInternal = nullptr;

// ---------------------------------------------------------------------------------------------
// Handles

namespace {
// Counts engine instances. A handle carries the serial of the engine it was made under, and
// GetDataObject turns it away under a later one.
uint32_t s_engineSerial = 0;
}

Handle::Handle(int64_t id, VurEngineInternal** engine, Handlable* object, unsigned generation, unsigned slot)
    : m_id(id), m_generation(generation), m_slot(slot), m_object(object), m_engine(engine)
{
    if (m_engine && *m_engine)
        m_serial = (*m_engine)->GetSerial();
}

// Takes one reference, which the destructor gives back through Drop. Without an object pointer the
// id is looked up instead, and an unknown id takes nothing.
DataHandle::DataHandle(int64_t id, VurEngineInternal** engine, Handlable* object, unsigned generation, unsigned slot)
    : Handle(id, engine, object, generation, slot)
{
    if (m_engine && *m_engine) {
        if (m_object)
            m_object->Retain();
        else if (DataObj* obj = (*m_engine)->GetDataObject(*this))
            obj->Retain();
    }
}

DataHandle::DataHandle(const DataHandle& other) : Handle(other) { Acquire(); }

DataHandle& DataHandle::operator=(const DataHandle& other)
{
    if (this != &other) {
        // Must come before the base assignment, which overwrites the id and pointer needed to find
        // the old object.
        Drop();
        Handle::operator=(other);
        Acquire();
    }
    return *this;
}

DataHandle::~DataHandle() { Drop(); }

// Goes through GetDataObject, so a handle whose object has gone adds no reference.
void DataHandle::Acquire()
{
    if (m_engine && *m_engine) {
        if (DataObj* obj = (*m_engine)->GetDataObject(*this))
            obj->Retain();
    }
}

void DataHandle::Drop()
{
    if (m_engine && *m_engine)
        (*m_engine)->DecreaseDataObjectRefCount(*this);
}

// ---------------------------------------------------------------------------------------------
// Data objects

bool DataObj::ReadFormat()
{
    // Opens short-lived cursors just to learn the track format. The decoder cursor reads through
    // the stream cursor and is therefore destroyed first.
    StreamCursorInterface* sc = m_stream->CreateNewCursor();
    if (!sc)
        return false;
    DecoderCursorInterface* dc = m_decoder->CreateNewCursor(sc);
    if (dc) {
        m_format = dc->GetTrackParams();
        m_decoder->DestroyCursor(dc);
    }
    m_stream->DestroyCursor(sc);
    return dc && m_format.channels >= 1;
}

// Replaces the stream with an in-memory one while keeping the decoder, so the data stays in its
// encoded form and is decoded during playback.
bool DataObj::LoadToMemory()
{
    const int size = m_stream->Size();
    if (size < 1)
        return false;
    StreamCursorInterface* sc = m_stream->CreateNewCursor();
    if (!sc)
        return false;
    unsigned char* bytes = static_cast<unsigned char*>(VurAlloc(static_cast<unsigned long>(size), __FILE__, __LINE__));
    int got = bytes ? sc->Read(bytes, size) : 0;
    m_stream->DestroyCursor(sc);
    // A short read counts as failure, and the original stream is still in place then.
    if (got < size) {
        VurFree(bytes);
        return false;
    }
    StreamMemoryBufferParams params;
    params.buffer = bytes;
    params.size = size;
    params.copy = true;
    params.takeOwnership = true;
    StreamInterface* memory = StreamMemoryBufferFactory(&params);
    if (!memory) {
        VurFree(bytes);
        return false;
    }
    // The old stream goes only once its replacement exists. The format is then read again through
    // the new one.
    VurDelete(m_stream);
    m_stream = memory;
    return ReadFormat();
}

// Decodes the whole track up front and swaps both parts: a memory stream holding the samples and
// the raw decoder, so playback no longer needs the original decoder.
bool DataObj::DecodeToMemory()
{
    StreamCursorInterface* sc = m_stream->CreateNewCursor();
    if (!sc)
        return false;
    DecoderCursorInterface* dc = m_decoder->CreateNewCursor(sc);
    if (!dc) {
        m_stream->DestroyCursor(sc);
        return false;
    }
    m_format = dc->GetTrackParams();
    // Size in bytes: 2 channels, 44100 frames and 16 bits give 2 * 44100 * 2 = 176400. Widened to
    // 64 bits first so that a long track cannot wrap before the limit below is checked.
    const long long size = static_cast<long long>(m_format.channels) * m_format.frames * (m_format.bitsPerSample / 8);
    int decoded = 0;
    unsigned char* pcm = nullptr;
    if (m_format.channels >= 1 && size >= 1 && size <= 0x7fffffffLL) {
        pcm = static_cast<unsigned char*>(VurAlloc(static_cast<unsigned long>(size), __FILE__, __LINE__));
        if (pcm)
            decoded = dc->Decode(pcm, static_cast<int>(size));
    }
    m_decoder->DestroyCursor(dc);
    m_stream->DestroyCursor(sc);
    VurEngineInternal* core = VurEngineInternal::s_vurEngineInternal;
    // Type 0 is the raw decoder only because Initialize registers it first.
    DecoderFactory rawFactory = core ? core->GetDecoderFactory(0) : nullptr;
    if (decoded < 1 || !rawFactory) {
        VurFree(pcm);
        return false;
    }
    StreamMemoryBufferParams params;
    params.buffer = pcm;
    // The decoder may deliver fewer bytes than the format promised, and only those are kept.
    params.size = decoded;
    params.copy = true;
    StreamInterface* memory = StreamMemoryBufferFactory(&params);
    // The stream was asked to copy, so this buffer is no longer needed.
    VurFree(pcm);
    DecoderInterface* raw = rawFactory(&m_format);
    if (!memory || !raw || memory->Size() < 1) {
        VurDelete(memory);
        VurDelete(raw);
        return false;
    }
    // Nothing is replaced until both new parts exist, so a failure leaves the object with its old
    // stream and decoder.
    VurDelete(m_decoder);
    VurDelete(m_stream);
    m_stream = memory;
    m_decoder = raw;
    return true;
}

// Performs a load requested by LoadDataSourceAsync. State 3 means waiting, 0 ready and -1 failed.
// The work runs inside UpdateSources on the calling thread, so a long track in mode 2 holds up
// that frame.
void DataObj::Update()
{
    if (m_state != 3)
        return;
    bool ok = true;
    if (!m_stream || !m_decoder)
        ok = false;
    else if (m_loadingMode == 2)
        ok = DecodeToMemory();
    else if (m_loadingMode == 1)
        ok = LoadToMemory();
    else if (m_loadingMode == 0)
        ok = ReadFormat();
    m_state = ok ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Core

VurEngineInternal::VurEngineInternal()
    : m_serial(++s_engineSerial), m_bankManager(std::make_unique<PriorityBankManager>())
{
}

VurEngineInternal::~VurEngineInternal()
{
    // Emitters use their data sources, so they go first.
    KillAllEmitters();
    HandlableContainer<DataObj>* containers[] = {&m_sources, &m_pendingSources};
    for (HandlableContainer<DataObj>* c : containers) {
        // Works on a copy with the container already empty, so releasing an object cannot disturb
        // the map being walked. An object sits in only one of the two containers and is released
        // once.
        auto objects = c->objects;
        c->objects.clear();
        for (auto& entry : objects)
            ReleaseDatasource(entry.second);
    }
    // Its entries point to objects freed just above.
    m_releaseQueue.clear();
    VurNativeSubDecoder::Clean();
    VurDelete(m_driver);
    m_driver = nullptr;
    FileSystemInterface::DestroyInstance();
    // From here on, handles that are still alive see a null engine and do nothing.
    if (s_vurEngineInternal == this)
        s_vurEngineInternal = nullptr;
}

VurEngineInternal* VurEngineInternal::GetVurEngineInternal()
{
    if (!s_vurEngineInternal)
        s_vurEngineInternal = VurNew<VurEngineInternal>();
    return s_vurEngineInternal;
}

void VurEngineInternal::Initialize()
{
    // Keeps an existing driver, so a repeated call does not create a second one.
    if (!m_driver)
        m_driver = CreateDriver();
    FileSystemInterface::GetInstance();
}

// Suspensions nest, and only the first reaches the driver. Two calls give 2, after which it takes
// two Resume calls to run again. Without a driver the count stays as it is.
int VurEngineInternal::Suspend()
{
    if (!m_driver)
        return m_suspendCount;
    if (m_suspendCount == 0)
        m_driver->Suspend();
    return ++m_suspendCount;
}

void VurEngineInternal::Resume()
{
    // Only the last outstanding suspension wakes the driver, and surplus calls at 0 are ignored.
    if (m_suspendCount >= 2) {
        --m_suspendCount;
    } else if (m_suspendCount == 1) {
        if (m_driver)
            m_driver->Resume();
        m_suspendCount = 0;
    }
}

bool VurEngineInternal::IsSuspended() { return m_suspendCount > 0; }

// The returned index is the type number that loads use later, so the order of registration
// matters. The highest index handed out is kMaxTypes - 2; after that the result is -1.
int VurEngineInternal::RegisterStreamType(StreamFactory factory)
{
    if (m_streamTypeCount > kMaxTypes - 2)
        return -1;
    m_streamFactories[m_streamTypeCount] = factory;
    return m_streamTypeCount++;
}

int VurEngineInternal::RegisterDecoderType(DecoderFactory factory)
{
    if (m_decoderTypeCount > kMaxTypes - 2)
        return -1;
    m_decoderFactories[m_decoderTypeCount] = factory;
    return m_decoderTypeCount++;
}

StreamFactory VurEngineInternal::GetStreamFactory(int type) const
{
    // Unknown numbers give null, which CreateSourceParts treats as a failed load.
    return (type >= 0 && type < m_streamTypeCount) ? m_streamFactories[type] : nullptr;
}

DecoderFactory VurEngineInternal::GetDecoderFactory(int type) const
{
    return (type >= 0 && type < m_decoderTypeCount) ? m_decoderFactories[type] : nullptr;
}

// Turns a handle into its object, or null if that object has gone. Each object belongs to one of
// 16 slots, and releasing an object raises its slot's generation. While the handle's generation
// still matches, nothing in that slot has been freed and the cached pointer can be used directly;
// otherwise the id is looked up and the handle refreshed.
DataObj* VurEngineInternal::GetDataObject(DataHandle& handle)
{
    if (handle.GetId() == -1 || handle.GetSerial() != m_serial)
        return nullptr;
    unsigned generation = 0, slot = 0;
    handle.GetTimeStamp(generation, slot);
    if (slot < 16 && generation == m_generations[slot] && handle.GetObjectPointer())
        return static_cast<DataObj*>(handle.GetObjectPointer());
    // A mismatch does not prove that this object died. Objects created 16 apart share a slot, so
    // freeing one sends the other's handles through this lookup once.
    DataObj* obj = nullptr;
    auto it = m_sources.objects.find(handle.GetId());
    if (it != m_sources.objects.end()) {
        obj = it->second;
    } else {
        // Sources loaded since the last update are still pending, yet their handles must already
        // work.
        auto pending = m_pendingSources.objects.find(handle.GetId());
        if (pending != m_pendingSources.objects.end())
            obj = pending->second;
    }
    if (!obj) {
        // Forgets the cached pointer so the dead object cannot be reached through this handle
        // again.
        handle.SetObjectPointer(nullptr);
        return nullptr;
    }
    handle.SetTimeStamp(m_generations[obj->m_slot], static_cast<unsigned>(obj->m_slot));
    handle.SetObjectPointer(obj);
    return obj;
}

void VurEngineInternal::Queue(DataObj* obj)
{
    // The flag keeps an object from being queued twice. A second entry would point to freed memory
    // once the first had released it.
    if (!obj->m_queued) {
        obj->m_queued = true;
        m_releaseQueue.push_back(obj);
    }
}

// Does not free anything, even at the last reference. Queueing leaves the decision to
// UpdateSources, so a source can be dropped in mid-frame while emitters still use it.
void VurEngineInternal::DecreaseDataObjectRefCount(DataHandle& handle)
{
    if (DataObj* obj = GetDataObject(handle)) {
        obj->Release();
        Queue(obj);
    }
}

DataObj* VurEngineInternal::NewDataObj(int group)
{
    DataObj* obj = VurNew<DataObj>();
    if (!obj)
        return nullptr;
    // Ids come from m_sources even though the object starts out pending, so they stay unique when
    // the containers are merged.
    obj->m_id = m_sources.nextId++;
    obj->m_group = group;
    obj->m_slot = m_nextSlot;
    // Slots are dealt out in turn, with 15 followed by 0.
    m_nextSlot = (m_nextSlot + 1) & 15;
    m_pendingSources.objects[obj->m_id] = obj;
    return obj;
}

DataHandle VurEngineInternal::MakeHandle(DataObj* obj)
{
    return DataHandle(obj->m_id, &s_vurEngineInternal, obj, m_generations[obj->m_slot],
                      static_cast<unsigned>(obj->m_slot));
}

// Creates both parts or neither. On success the caller owns them; on failure no stream is left
// behind and both outputs are null, provided they came in as null.
bool VurEngineInternal::CreateSourceParts(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                          StreamInterface*& stream, DecoderInterface*& decoder)
{
    StreamFactory sf = GetStreamFactory(streamType);
    DecoderFactory df = GetDecoderFactory(decoderType);
    if (!sf || !df)
        return false;
    stream = sf(streamParams);
    if (!stream)
        return false;
    decoder = df(decoderParams);
    if (!decoder) {
        VurDelete(stream);
        stream = nullptr;
        return false;
    }
    return true;
}

// Loads at once: the cursors are opened as a trial, and a source whose format cannot be read or
// has no channel is refused with an empty handle. The source is not decoded into memory.
DataHandle VurEngineInternal::LoadDataSource(int streamType, void* streamParams, int decoderType,
                                             void* decoderParams, int group)
{
    StreamInterface* stream = nullptr;
    DecoderInterface* decoder = nullptr;
    if (!CreateSourceParts(streamType, streamParams, decoderType, decoderParams, stream, decoder))
        return DataHandle();
    TrackParams format;
    bool ok = false;
    if (StreamCursorInterface* sc = stream->CreateNewCursor()) {
        if (DecoderCursorInterface* dc = decoder->CreateNewCursor(sc)) {
            format = dc->GetTrackParams();
            decoder->DestroyCursor(dc);
            ok = format.channels >= 1;
        }
        stream->DestroyCursor(sc);
    }
    DataObj* obj = ok ? NewDataObj(group) : nullptr;
    if (!obj) {
        VurDelete(decoder);
        VurDelete(stream);
        return DataHandle();
    }
    obj->m_format = format;
    obj->m_stream = stream;
    obj->m_decoder = decoder;
    return MakeHandle(obj);
}

// Only creates the parts; the stream is first read in a later UpdateSources. Until then the handle
// is valid but not ready, so a broken file shows up later and not in the returned handle.
DataHandle VurEngineInternal::LoadDataSourceAsync(int streamType, void* streamParams, int decoderType,
                                                  void* decoderParams, int group, VurSourceLoadingFlags flags)
{
    StreamInterface* stream = nullptr;
    DecoderInterface* decoder = nullptr;
    if (!CreateSourceParts(streamType, streamParams, decoderType, decoderParams, stream, decoder))
        return DataHandle();
    DataObj* obj = NewDataObj(group);
    if (!obj) {
        VurDelete(decoder);
        VurDelete(stream);
        return DataHandle();
    }
    obj->m_stream = stream;
    obj->m_decoder = decoder;
    obj->m_state = 3;
    // The low 16 bits of the flags select the mode that DataObj::Update acts on.
    obj->m_loadingMode = static_cast<uint16_t>(flags & 0xffff);
    // Without this the object would stay in state 3, since UpdateSources only updates queued
    // objects.
    Queue(obj);
    return MakeHandle(obj);
}

// Decodes a ready source into a new, independent raw source in the same group. The original and
// its handle stay as they were. A source still loading gives an empty handle.
DataHandle VurEngineInternal::ConvertToRawSource(DataHandle& handle)
{
    DataObj* obj = GetDataObject(handle);
    if (!obj || obj->m_state != 0 || !obj->m_stream || !obj->m_decoder)
        return DataHandle();
    StreamCursorInterface* sc = obj->m_stream->CreateNewCursor();
    if (!sc)
        return DataHandle();
    DecoderCursorInterface* dc = obj->m_decoder->CreateNewCursor(sc);
    if (!dc) {
        obj->m_stream->DestroyCursor(sc);
        return DataHandle();
    }
    TrackParams format = dc->GetTrackParams();
    const long long size = static_cast<long long>(format.channels) * format.frames * (format.bitsPerSample / 8);
    unsigned char* pcm = nullptr;
    int decoded = 0;
    // The upper limit is the largest int, because Decode takes its size as one.
    if (size >= 1 && size <= 0x7fffffffLL) {
        pcm = static_cast<unsigned char*>(VurAlloc(static_cast<unsigned long>(size), __FILE__, __LINE__));
        if (pcm && dc->Seek(0) == 0)
            decoded = dc->Decode(pcm, static_cast<int>(size));
    }
    obj->m_decoder->DestroyCursor(dc);
    obj->m_stream->DestroyCursor(sc);
    if (!pcm || decoded < 1) {
        VurFree(pcm);
        return DataHandle();
    }
    StreamMemoryBufferParams params;
    params.buffer = pcm;
    params.size = decoded;
    params.copy = true;
    // Stream type 0 is the memory stream and decoder type 0 the raw decoder, both by order of
    // registration. The copy flag is what allows the samples to be freed straight afterwards.
    DataHandle raw = LoadDataSource(0, &params, 0, &format, obj->m_group);
    VurFree(pcm);
    return raw;
}

bool VurEngineInternal::IsReady(DataHandle& handle)
{
    // Stricter than IsValid, which is also true for a source that is waiting to load or has just
    // failed.
    DataObj* obj = GetDataObject(handle);
    return obj && obj->m_state == 0;
}

bool VurEngineInternal::IsValid(DataHandle& handle) { return GetDataObject(handle) != nullptr; }

float VurEngineInternal::GetDuration(DataHandle& handle)
{
    DataObj* obj = GetDataObject(handle);
    if (!obj || obj->m_state != 0 || obj->m_format.sampleRate < 1)
        return 0.0f;
    // Seconds: 66150 frames at 44100 per second give 1.5. The check above keeps a zero rate out of
    // the division.
    return static_cast<float>(obj->m_format.frames) / static_cast<float>(obj->m_format.sampleRate);
}

// Frees an object for good. Callers take it out of the containers first, so no lookup by id can
// find it.
void VurEngineInternal::ReleaseDatasource(DataObj* obj)
{
    // Done before anything is deleted, so pointers cached in handles stop matching.
    m_generations[obj->m_slot & 15] += 1;
    // Emitters play through this object's decoder and stream and have to go before them.
    KillEmittersOf(obj);
    obj->m_emitters.clear();
    VurDelete(obj->m_decoder);
    VurDelete(obj->m_stream);
    VurDelete(obj);
}

void VurEngineInternal::UpdateSources()
{
    // While suspended, nothing is loaded or freed, and queued objects wait.
    if (m_suspendCount > 0)
        return;
    if (!m_pendingSources.objects.empty()) {
        for (auto& entry : m_pendingSources.objects)
            m_sources.objects[entry.first] = entry.second;
        m_pendingSources.objects.clear();
    }
    // Taken once, so objects queued again inside the loop wait for the next update instead of
    // being handled twice in this one.
    size_t count = m_releaseQueue.size();
    while (count-- > 0 && !m_releaseQueue.empty()) {
        DataObj* obj = m_releaseQueue.front();
        m_releaseQueue.pop_front();
        if (obj->ShouldDie()) {
            m_sources.objects.erase(obj->m_id);
            m_pendingSources.objects.erase(obj->m_id);
            ReleaseDatasource(obj);
        } else {
            // Cleared before Update so that a failed load, or a handle dropped later, can queue
            // the object again.
            obj->m_queued = false;
            obj->Update();
            if (obj->m_state == -1)
                Queue(obj); // a failed load goes at the next update
        }
    }
}

void VurEngineInternal::UpdateEmitters(float seconds)
{
    if (m_suspendCount > 0)
        return;
    const float dt = ClampEmitterStep(seconds);
    // The position in this array is the parameter id passed to the driver, and it also indexes
    // m_listenerDirty.
    void* listener[6] = {&m_dopplerFactor,    &m_speedOfSound,      &m_distanceModel,
                         m_listenerPosition, m_listenerVelocity, m_listenerOrientation};
    for (int id = 0; id < 6; ++id) {
        if (m_listenerDirty[id]) {
            SetDriver3DParameter(id, listener[id]);
            m_listenerDirty[id] = false;
        }
    }
    // The driver's own step: it retries an output that failed to start.
    if (m_driver)
        m_driver->Update(dt);
    // Advanced before the emitters so that each one gets this frame's group gain.
    m_groupGains.Update(dt);
    // New emitters join here and get their first update in this same frame.
    for (auto& entry : m_pendingEmitters.objects)
        m_emitters.objects[entry.first] = entry.second;
    m_pendingEmitters.objects.clear();
    // Collected first and removed later, because erasing from the map inside the loop would
    // invalidate its iterator.
    std::vector<EmitterObj*> dying;
    for (auto& entry : m_emitters.objects) {
        EmitterObj* e = entry.second;
        e->m_gainModifier = m_groupGains.GetCombinedGain(e->m_group);
        e->Update(dt);
        if (e->ShouldDie())
            dying.push_back(e);
    }
    // Looks at the states of the listed emitters, so it has to run before any of them is killed
    // below.
    m_bankManager->Update();
    for (auto it = dying.rbegin(); it != dying.rend(); ++it) {
        m_emitters.objects.erase((*it)->m_id);
        KillEmitter(*it);
    }
}

void VurEngineInternal::SetGroupGain(unsigned groupMask, float gain, float fade)
{
    m_groupGains.SetGroupGain(groupMask, gain, fade);
}

void VurEngineInternal::SetMasterGain(float gain, float fade) { m_groupGains.SetMasterGain(gain, fade); }

// ---------------------------------------------------------------------------------------------
// Facade

VurEngine::VurEngine() { m_internal = VurEngineInternal::GetVurEngineInternal(); }

// Deleting the internal engine also stops all emitters and frees all sources. The pointers are
// cleared so that later calls and surviving handles find no engine.
VurEngine::~VurEngine()
{
    VurDelete(m_internal);
    m_internal = nullptr;
    VurEngineInternal::s_vurEngineInternal = nullptr;
}

VurEngine* VurEngine::GetVurEngine()
{
    if (!s_vurEngine)
        s_vurEngine = VurNew<VurEngine>();
    return s_vurEngine;
}

// A later GetVurEngine builds a new engine with a new serial, under which handles from this one
// are no longer accepted.
void VurEngine::DestroyVurEngine()
{
    VurDelete(s_vurEngine);
    s_vurEngine = nullptr;
}

// Registration order fixes the type numbers, and the internal code relies on 0 being the memory
// stream and the raw decoder. Streams are 0 for memory and 1 for C files. Run it once per engine,
// as each call appends another set of types. Returns the number of the last decoder type, or 0
// without an internal engine.
int VurEngine::Initialize()
{
    if (!m_internal)
        return 0;
    m_internal->Initialize();
    m_internal->RegisterStreamType(StreamMemoryBufferFactory);
    m_internal->RegisterStreamType(StreamCFileFactory);
    m_internal->RegisterDecoderType(DecoderRawFactory);       // 0 raw
    m_internal->RegisterDecoderType(DecoderMSWavFactory);     // 1 WAVE
    m_internal->RegisterDecoderType(DecoderStbVorbisFactory); // 2 Ogg Vorbis
    m_internal->RegisterDecoderType(DecoderMPC8Factory);      // 3 Musepack
    m_internal->RegisterDecoderType(DecoderNativeFactory);    // 4 sound bank
    // Takes up a number without a factory, so loads that ask for it fail.
    return m_internal->RegisterDecoderType(nullptr);      // 5
}

void VurEngine::SuspendEngine()
{
    if (m_internal)
        m_internal->Suspend();
}

void VurEngine::ResumeEngine()
{
    if (m_internal)
        m_internal->Resume();
}

// Having no engine counts as suspended.
bool VurEngine::IsEngineSuspended() { return m_internal ? m_internal->IsSuspended() : true; }

DataHandle VurEngine::LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                     int group)
{
    return m_internal ? m_internal->LoadDataSource(streamType, streamParams, decoderType, decoderParams, group)
                      : DataHandle();
}

DataHandle VurEngine::LoadDataSourceAsync(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                          int group, VurSourceLoadingFlags flags)
{
    return m_internal
               ? m_internal->LoadDataSourceAsync(streamType, streamParams, decoderType, decoderParams, group, flags)
               : DataHandle();
}

DataHandle VurEngine::ConvertToRawSource(DataHandle& handle)
{
    return m_internal ? m_internal->ConvertToRawSource(handle) : DataHandle();
}

bool VurEngine::IsReady(DataHandle& handle) { return m_internal && m_internal->IsReady(handle); }
bool VurEngine::IsValid(DataHandle& handle) { return m_internal && m_internal->IsValid(handle); }
float VurEngine::GetDuration(DataHandle& handle) { return m_internal ? m_internal->GetDuration(handle) : 0.0f; }

void VurEngine::Update(float seconds)
{
    if (!m_internal)
        return;
    // Sources go first, so loads that finish and objects that are freed are settled before the
    // emitters advance.
    m_internal->UpdateSources();
    m_internal->UpdateEmitters(seconds);
}

} // namespace vur
