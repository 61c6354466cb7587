#pragma once
// The process-wide cache of 3D models that menu previews draw. A lookup never loads: a
// missing model becomes the one pending creation, and callers draw a picture meanwhile.
#include "base/thread/Singleton.h"
#include "eng/core/vector3d.h"

#include <array>
#include <cstdint>
#include <map>

class Model;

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
    std::array<uint32_t, 30> appearance{1, 1, 1, 1};
    bool spin = false;

    bool IsValid() const { return type >= 0 && identity >= 0 && displayId != 0; }
    bool operator<(const ModelPoolKey& other) const;
};

struct ReferredModel {
    Model* model = nullptr;
    eng::core::vector3d<float> center;
    float radius = 1.0f;
    // Real time (ms) of the last lookup; 0 until looked up.
    uint32_t lastUse = 0;
};

class ModelPool : public Singleton<ModelPool> {
public:
    ModelPool() = default;
    // Deletes every pooled model.
    ~ModelPool() override;

    // The pooled model (its last use refreshed), or null: an invalid key records nothing,
    // a missing one becomes the pending key.
    Model* GetModel(ModelPoolKey key);
    // The key waits for creation, replacing an older request; a pooled key is left alone.
    void SetModelIdentityToCreate(ModelPoolKey key);

    std::map<ModelPoolKey, ReferredModel> m_models;
    ModelPoolKey m_pending;
    uint32_t m_pendingTime = 0;
};
