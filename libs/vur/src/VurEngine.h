/*
 * Declares an audio engine in two layers: VurEngine is the facade callers hold, and
 * VurEngineInternal is the core that keeps sources, emitters, group gains and listener state.
 * Callers never hold DataObj or EmitterObj through these handle-returning calls; they get a
 * DataHandle or EmitterHandle, which the core resolves back to an object by id on later calls.
 * Each handle caches its object pointer with a generation and slot, and the core changes the
 * generation to make such caches stale. Sources and emitters are kept in separate live and pending
 * containers, and a source stays in use while it has handles or emitters.
 */
#pragma once
#include "vur/src/VurDecoder.h"
#include "vur/src/VurGroup.h"
#include "vur/src/VurMemory.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>

namespace vur {

class DriverInterface;
class DriverSourceInterface;
class EmitterObj;
class PriorityBankManager;
struct Vur3DEmitterParameters;
class StreamInterface;
class VurEngineInternal;

typedef int VurSourceLoadingFlags; // bit 0x10000 asynchronous; low 16 bits the loading mode
struct DataHandleUserData;

typedef StreamInterface* (*StreamFactory)(void* params);

// Base for objects that handles refer to. Release lowers the count but never deletes: the owner
// decides when to free an object, for a source by asking DataObj::ShouldDie.
class Handlable {
public:
    Handlable() = default;
    virtual ~Handlable() = default;
    Handlable(const Handlable&) = delete;
    Handlable& operator=(const Handlable&) = delete;

    virtual void Retain() { ++m_refCount; }
    virtual void Release()
    {
        // The guard holds the count at zero on a surplus Release. ShouldDie tests for exactly
        // zero, so a count of -1 would make an unused source fail that test.
        if (m_refCount > 0)
            --m_refCount;
    }

    int64_t m_id = 0;
    int32_t m_refCount = 0;
    // Index into the core's m_generations table, 0 to 15 for emitters. Many objects can share one
    // slot.
    int32_t m_slot = 0;
};

// Ascending ids mean that walking a container visits objects in the order their ids were given
// out.
struct HandleIdCompStruct {
    bool operator()(int64_t a, int64_t b) const { return a < b; }
};

// Maps ids to raw pointers. Erasing an entry does not free the object, so whoever removes one must
// also destroy it or pass it on.
template <class T>
struct HandlableContainer {
    typedef std::map<int64_t, T*, HandleIdCompStruct, SAllocator<std::pair<const int64_t, T*>>> Map;
    Map objects;
    // Starts at 1 and counts up, so an id never equals the -1 of an empty handle.
    int64_t nextId = 1;
};

// A reference by id plus a cached pointer. The id is what identifies the object; the pointer may
// be used only while generation, slot and serial still agree with the engine, so go through the
// engine's lookup rather than GetObjectPointer.
class Handle {
public:
    Handle() = default;
    Handle(int64_t id, VurEngineInternal** engine, Handlable* object, unsigned generation, unsigned slot);
    virtual ~Handle() = default;

    virtual int64_t GetId() const { return m_id; }
    virtual Handlable* GetObjectPointer() const { return m_object; }
    virtual void GetTimeStamp(unsigned& generation, unsigned& slot) const
    {
        generation = m_generation;
        slot = m_slot;
    }
    // Called by the engine after a lookup by id, so that the next call can take the cached pointer
    // again.
    virtual void SetTimeStamp(unsigned generation, unsigned slot)
    {
        m_generation = generation;
        m_slot = slot;
    }

    VurEngineInternal** GetEngine() const { return m_engine; }
    void SetObjectPointer(Handlable* object) { m_object = object; }
    uint32_t GetSerial() const { return m_serial; }

protected:
    // -1 marks an empty handle, which resolves to no object.
    int64_t m_id = -1;
    unsigned m_generation = 0;
    unsigned m_slot = 0;
    Handlable* m_object = nullptr;
    // Points at the engine pointer, not at the engine. Once that pointer is null, the handle can
    // tell that the engine is gone and does nothing when copied or destroyed.
    VurEngineInternal** m_engine = nullptr;
    // Which engine made the handle: one that outlives its engine must not match objects of a later one.
    uint32_t m_serial = 0;
};

class DataHandle : public Handle {
public:
    DataHandle() = default;
    DataHandle(int64_t id, VurEngineInternal** engine, Handlable* object, unsigned generation, unsigned slot);
    DataHandle(const DataHandle& other);
    DataHandle& operator=(const DataHandle& other);
    ~DataHandle() override;

private:
    void Acquire();
    void Drop();
};

// Counts itself on the emitter for as long as it refers to it. The count does not protect the
// emitter: KillEmitter frees it whatever the count is, and the remaining handles then resolve to
// null.
class EmitterHandle : public Handle {
public:
    EmitterHandle() = default;
    EmitterHandle(int64_t id, VurEngineInternal** engine, Handlable* object, unsigned generation, unsigned slot);
    EmitterHandle(const EmitterHandle& other);
    EmitterHandle& operator=(const EmitterHandle& other);
    ~EmitterHandle() override;

private:
    void Acquire();
    void Drop();
};

class DataObj : public Handlable {
public:
    DataObj() = default;
    ~DataObj() override = default;

    // A source goes when it has neither emitters nor handles, or at once when loading failed. With
    // a count of 0 and one emitter still playing it stays, and can go only after that emitter has
    // been killed.
    bool ShouldDie() const { return (m_emitters.empty() && m_refCount == 0) || m_state == -1; }
    // Completes an asynchronous load; acts only while loading.
    void Update();

    int32_t m_group = 0;
    int32_t m_bank = 0;
    TrackParams m_format;
    // Stream and decoder make the cursors that emitters read through, so both must outlive every
    // emitter of this source. CreateEmitter refuses a source that lacks either.
    StreamInterface* m_stream = nullptr;
    DecoderInterface* m_decoder = nullptr;
    // Ids of the emitters made from this source: CreateEmitter adds one and KillEmitter removes
    // it. A leftover id would keep ShouldDie false.
    std::list<int64_t, SAllocator<int64_t>> m_emitters;
    // KillEmittersOf sets this to keep a source that is being freed out of the release queue.
    bool m_queued = false;
    int32_t m_state = 0; // 0 ready, 3 loading, -1 failed
    uint16_t m_loadingMode = 0;

private:
    bool ReadFormat();
    bool LoadToMemory();
    bool DecodeToMemory();
};

// The core behind the facade. The virtual methods let a platform replace the voice handling, while
// handle lookup and the containers stay here.
class VurEngineInternal {
public:
    static const int kMaxTypes = 32;

    VurEngineInternal();
    virtual ~VurEngineInternal();
    VurEngineInternal(const VurEngineInternal&) = delete;
    VurEngineInternal& operator=(const VurEngineInternal&) = delete;

    virtual void Initialize();
    virtual int Suspend();
    virtual void Resume();
    virtual bool IsSuspended();
    virtual void UpdateSources();
    virtual void UpdateEmitters(float seconds);

    static VurEngineInternal* GetVurEngineInternal();
    // Emitter handles store the address of this pointer, so it must hold the engine that made them
    // for as long as they are to resolve.
    static VurEngineInternal* s_vurEngineInternal;

    int RegisterStreamType(StreamFactory factory);
    int RegisterDecoderType(DecoderFactory factory);
    StreamFactory GetStreamFactory(int type) const;
    DecoderFactory GetDecoderFactory(int type) const;

    DataHandle LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams, int group);
    DataHandle LoadDataSourceAsync(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                   int group, VurSourceLoadingFlags flags);
    DataHandle ConvertToRawSource(DataHandle& handle);
    bool IsReady(DataHandle& handle);
    bool IsValid(DataHandle& handle);
    float GetDuration(DataHandle& handle);

    DataObj* GetDataObject(DataHandle& handle);
    void DecreaseDataObjectRefCount(DataHandle& handle);

    EmitterHandle CreateEmitter(DataHandle& data, int priority, void* driverParam);
    // The handle version takes the emitter out of the containers and then calls the pointer
    // version, which frees it. A caller of the pointer version must do that removal itself.
    void KillEmitter(EmitterHandle& handle);
    virtual void KillEmitter(EmitterObj* emitter);
    // A core that overrides the voice hooks calls this from its own destructor.
    void KillAllEmitters();
    void Play(EmitterHandle& handle, bool loop, float fade);
    void Stop(EmitterHandle& handle, float fade);
    void Pause(EmitterHandle& handle, float fade);
    void Resume(EmitterHandle& handle, float fade);
    // Bit n of groupMask selects group n, so a mask of 5 covers groups 0 and 2.
    void StopAllEmitters(unsigned groupMask, float fade);
    void PauseAllEmitters(unsigned groupMask, float fade);
    void ResumeAllEmitters(unsigned groupMask, float fade);
    void SetGain(EmitterHandle& handle, float gain, float fade);
    void SetPitch(EmitterHandle& handle, float pitch, float fade);
    float GetPitch(EmitterHandle& handle);
    void SetGroup(EmitterHandle& handle, int group);
    void SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill);
    bool IsAlive(EmitterHandle& handle);
    bool IsDone(EmitterHandle& handle);
    void Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z);
    void Set3DEmitterParameters(EmitterHandle& handle, const Vur3DEmitterParameters& params);
    void Set3DEmitterParameteri(EmitterHandle& handle, int id, int value);
    void Set3DGeneralParameteri(int id, int value);
    void Get3DListenerPosition(float& x, float& y, float& z);
    EmitterObj* GetEmitterObject(EmitterHandle& handle);
    DataHandle GetData(EmitterHandle& handle);
    void DecreaseEmitterRefCount(EmitterHandle& handle);
    // An emitter fresh from CreateEmitter is counted as pending, not as live.
    size_t GetLiveEmitterCount() const { return m_emitters.objects.size(); }
    size_t GetPendingEmitterCount() const { return m_pendingEmitters.objects.size(); }

    virtual void SetGroupGain(unsigned groupMask, float gain, float fade);
    virtual void SetMasterGain(float gain, float fade);
    float GetGroupGain(int group) const { return m_groupGains.GetGroupGain(group); }
    float GetCombinedGroupGain(int group) const { return m_groupGains.GetCombinedGain(group); }

    uint32_t GetSerial() const { return m_serial; }
    int GetSuspendCount() const { return m_suspendCount; }
    size_t GetLiveSourceCount() const { return m_sources.objects.size(); }
    size_t GetPendingSourceCount() const { return m_pendingSources.objects.size(); }

protected:
    // Voices and listener parameters go to the output driver.
    virtual DriverSourceInterface* CreateDriverSource(TrackParams* params, void* driverParam, int priority);
    virtual void DestroyDriverSource(DriverSourceInterface* source);
    virtual void SetDriver3DParameter(int id, void* value);

    // Leaves out pending emitters, so a subclass that walks this container does not see those just
    // created.
    HandlableContainer<EmitterObj>& LiveEmitters() { return m_emitters; }
    VurGroupGains& GroupGains() { return m_groupGains; }

    // May be null: the default voice hooks check for it, and CreateEmitter then returns an empty
    // handle.
    DriverInterface* m_driver = nullptr;

private:
    DataObj* NewDataObj(int group);
    DataHandle MakeHandle(DataObj* obj);
    void Queue(DataObj* obj);
    void ReleaseDatasource(DataObj* obj);
    bool CreateSourceParts(int streamType, void* streamParams, int decoderType, void* decoderParams,
                           StreamInterface*& stream, DecoderInterface*& decoder);

    HandlableContainer<DataObj> m_sources;
    HandlableContainer<DataObj> m_pendingSources;
    std::list<DataObj*, SAllocator<DataObj*>> m_releaseQueue;
    StreamFactory m_streamFactories[kMaxTypes] = {};
    int m_streamTypeCount = 0;
    DecoderFactory m_decoderFactories[kMaxTypes] = {};
    int m_decoderTypeCount = 0;
    // One counter per slot. Killing an emitter raises the counter of its slot, which makes the
    // cached pointer of every handle stamped with the old value stale.
    uint32_t m_generations[16] = {};
    // Slot for the next object, going from 15 back to 0.
    int m_nextSlot = 0;
    int32_t m_suspendCount = 0;
    // Has no default value, so a constructor must set it. Lookups reject a handle whose serial
    // differs.
    uint32_t m_serial;
    VurGroupGains m_groupGains;

    void KillEmittersOf(DataObj* obj);
    bool CreateEmitterParts(DataObj* data, StreamCursorInterface*& sc, DecoderCursorInterface*& dc,
                            TrackParams& params);
    // Ids for both emitter containers come from m_emitters.nextId, which keeps them unique across
    // the two.
    HandlableContainer<EmitterObj> m_emitters;
    HandlableContainer<EmitterObj> m_pendingEmitters;
    // The type is only forward-declared here, so the constructor and destructor of this class must
    // be defined where PriorityBankManager is complete.
    std::unique_ptr<PriorityBankManager> m_bankManager;
    float m_listenerPosition[3] = {};
    float m_listenerVelocity[3] = {};
    float m_listenerOrientation[6] = {0, 0, -1, 0, 1, 0};
    float m_dopplerFactor = 1.0f;
    float m_speedOfSound = 343.3f;
    int32_t m_distanceModel = 2;
    // Entry 2 stands for the distance model and is set when Set3DGeneralParameteri stores a new
    // one.
    bool m_listenerDirty[6] = {};
};

// The facade repeats most of the core's interface, so a new core operation that callers need has
// to be declared here too.
class VurEngine {
public:
    VurEngine();
    virtual ~VurEngine();
    VurEngine(const VurEngine&) = delete;
    VurEngine& operator=(const VurEngine&) = delete;

    virtual int Initialize();
    virtual void Shutdown() {}
    virtual void SuspendEngine();
    virtual void ResumeEngine();
    virtual bool IsEngineSuspended();

    static VurEngine* GetVurEngine();
    static void DestroyVurEngine();

    DataHandle LoadDataSource(int streamType, void* streamParams, int decoderType, void* decoderParams, int group);
    DataHandle LoadDataSourceAsync(int streamType, void* streamParams, int decoderType, void* decoderParams,
                                   int group, VurSourceLoadingFlags flags);
    DataHandle ConvertToRawSource(DataHandle& handle);
    bool IsReady(DataHandle& handle);
    bool IsValid(DataHandle& handle);
    float GetDuration(DataHandle& handle);
    void Update(float seconds);

    EmitterHandle CreateEmitter(DataHandle& data, int priority, void* driverParam);
    void KillEmitter(EmitterHandle& handle);
    DataHandle GetData(EmitterHandle& handle);
    void SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill);
    void SetGain(EmitterHandle& handle, float gain, float fade);
    void SetPitch(EmitterHandle& handle, float pitch, float fade);
    float GetPitch(EmitterHandle& handle);
    void Play(EmitterHandle& handle, bool loop, float fade);
    void Stop(EmitterHandle& handle, float fade);
    void Pause(EmitterHandle& handle, float fade);
    void Resume(EmitterHandle& handle, float fade);
    void StopAllEmitters(unsigned groupMask, float fade);
    void PauseAllEmitters(unsigned groupMask, float fade);
    void ResumeAllEmitters(unsigned groupMask, float fade);
    void SetGroup(EmitterHandle& handle, int group);
    bool IsAlive(EmitterHandle& handle);
    bool IsDone(EmitterHandle& handle);
    void SetGroupGain(unsigned groupMask, float gain, float fade);
    float GetGroupGain(int group);
    void Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z);
    void Set3DEmitterParameters(EmitterHandle& handle, const Vur3DEmitterParameters& params);
    void Set3DEmitterParameteri(EmitterHandle& handle, int id, int value);
    void Set3DGeneralParameteri(int id, int value);
    void Get3DListenerPosition(float& x, float& y, float& z);

    static VurEngine* s_vurEngine;
    // Static, so all facade objects share one core, and constructing a facade with its own core
    // replaces it for all of them.
    static VurEngineInternal* m_internal;

protected:
    // A platform facade brings its own core.
    explicit VurEngine(VurEngineInternal* core) { m_internal = core; }
};

} // namespace vur
