#pragma once
// The process-wide cache of 3D models that menu previews draw. A lookup never loads: a
// missing model becomes the one pending creation, made at the next creation turn (every fifth
// frame), and callers draw a picture meanwhile.
#include "Game/engine/3d/AvatarModel.h"
#include "base/thread/Singleton.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <map>

class Model;
struct Store;

// A suit's appearance before any goods: body, face, hair and hair colour 1, nothing worn.
AvatarPlayerFeature DefaultSuitAppearance();

struct ModelPoolKey {
    // 0 character, 1 avatar item, 2 suit, 3 nothing to show; -1 unset.
    int type = -1;
    // Race id, item id or the store record's first goods id; -1 unset.
    int identity = -1;
    // The model-data row; 0 for no model.
    uint32_t displayId = 0;
    // The race a suit is dressed on; -1 otherwise.
    int raceId = -1;
    // Copied along, never compared: the suit's appearance words and the self-turning flag.
    AvatarPlayerFeature appearance = DefaultSuitAppearance();
    bool spin = false;

    bool IsValid() const { return type >= 0 && identity >= 0 && displayId != 0; }
    bool operator<(const ModelPoolKey& other) const;

    // 0 a fish (whatever the goods count), 1 one item, 2 a suit of several items, 3 nothing
    // (an item entry without goods, another kind).
    static int GetModelType(const Store* store);
    // The model row of an item (kind 1) or a race's fish (kind 0) into the key; false when
    // there is none, the key then left as it was.
    static bool GetModelIdentity(int kind, int id, ModelPoolKey& key);
    // The appearance that dresses the store's item goods on a fish.
    static AvatarPlayerFeature GetSuitModelAPF(const Store* store);
    // The race the suit is made for, else the race of the own fish.
    static int GetGoodsSuitTargetRaceId(const Store* store);
};

struct ReferredModel {
    Model* model = nullptr;
    // The bounding box's centre and largest extent at the identity pose.
    eng::core::vector3d<float> center;
    float radius = 1.0f;
    // Real time (ms) of the last lookup; 0 until looked up.
    uint32_t lastUse = 0;

    void InitBBoxCenterAndRadius();
};

class ModelPool : public Singleton<ModelPool> {
public:
    static constexpr size_t kMaxModels = 64;
    static constexpr int kCreationTurn = 5;

    ModelPool() = default;
    // Deletes every pooled model.
    ~ModelPool() override;
    // Deletes every pooled model and forgets the pending one.
    void Clear();

    // Once a frame: every fifth call creates the pending model.
    void Update(int ms);
    // The pooled model (its last use refreshed), or null: an invalid key records nothing,
    // a missing one becomes the pending key.
    Model* GetModel(ModelPoolKey key);
    // The pooled entry (its last use refreshed), or null as GetModel.
    ReferredModel* GetModelInfo(ModelPoolKey key);
    // The key waits for creation, replacing an older request; a pooled key is left alone.
    void SetModelIdentityToCreate(ModelPoolKey key);
    // Pools the pending model: a full pool gives up its least recently used entry, unless that
    // one was used after the request, which is then dropped.
    void CreateModel();
    static Model* CreateCharacterModel(const ModelPoolKey& key);
    static Model* CreateSuitModel(const ModelPoolKey& key);
    static Model* CreateAvatarModel(const ModelPoolKey& key);

    std::map<ModelPoolKey, ReferredModel> m_models;
    ModelPoolKey m_pending;
    uint32_t m_pendingTime = 0;
    int m_frame = 0;

private:
    // Makes room for one more entry; false when the request is to be dropped.
    bool EvictForPending();
};
