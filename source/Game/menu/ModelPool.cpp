/*
 * Looks models up by key and turns a miss into the single pending request kept beside the map. The
 * pool owns the models in the map and deletes them with itself.
 */
#include "Game/menu/ModelPool.h"

#include "Game/engine/3d/Model.h"
#include "eng/os/Timer.h"

#include <tuple>

// Keys that differ only in appearance or spin count as equal and so find the same model.
bool ModelPoolKey::operator<(const ModelPoolKey& other) const
{
    return std::tie(type, identity, displayId, raceId) <
           std::tie(other.type, other.identity, other.displayId, other.raceId);
}

ModelPool::~ModelPool()
{
    for (auto& entry : m_models)
        delete entry.second.model;
    m_models.clear();
}

Model* ModelPool::GetModel(ModelPoolKey key)
{
    if (!key.IsValid())
        return nullptr;
    auto it = m_models.find(key);
    if (it == m_models.end()) {
        SetModelIdentityToCreate(key);
        return nullptr;
    }
    it->second.lastUse = eng::os::Timer::getRealTime();
    return it->second.model;
}

void ModelPool::SetModelIdentityToCreate(ModelPoolKey key)
{
    if (m_models.count(key))
        return;
    // Repeating a missed lookup renews the time as well, so m_pendingTime tells when the key was
    // last asked for, not first.
    m_pending = key;
    m_pendingTime = eng::os::Timer::getRealTime();
}
