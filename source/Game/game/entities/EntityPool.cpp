/*
 * Keeps entities in one vector sorted by pool key, so storing and fetching both find their place
 * by binary search. Taking an entity out hands it to the caller, while those that stay are deleted
 * by age or with the pool.
 */
#include "Game/game/entities/EntityPool.h"

#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Entity3D.h"

#include <algorithm>

EntityPool::~EntityPool()
{
    for (Entity_Item& item : m_items)
        if (item.life >= 0)
            delete item.entity;
}

void EntityPool::AddEntity(Entity* entity)
{
    if (!entity)
        return;
    // The upper bound falls after equal keys, so GetOutEntity meets the longest-held entity of a
    // key first.
    auto at = std::upper_bound(m_items.begin(), m_items.end(), entity->m_poolKey,
                               [](uint32_t key, const Entity_Item& item) { return key < item.entity->m_poolKey; });
    m_items.insert(at, Entity_Item{entity, 0});
}

Entity* EntityPool::GetOutEntity(const char* fileName, uint32_t key)
{
    auto it = std::lower_bound(m_items.begin(), m_items.end(), key,
                               [](const Entity_Item& item, uint32_t k) { return item.entity->m_poolKey < k; });
    for (; it != m_items.end() && it->entity->m_poolKey == key; ++it) {
        Entity* entity = it->entity;
        // Different names can share a key, so the file name decides. This check must come before
        // the cast to Entity3D.
        if (!entity->IsModelKind())
            continue;
        const Model* model = static_cast<Entity3D*>(entity)->GetModel();
        if (model && fileName && model->IsSameFileName(fileName)) {
            m_items.erase(it);
            return entity;
        }
    }
    return nullptr;
}

void EntityPool::IncreaseAllLife()
{
    for (Entity_Item& item : m_items)
        ++item.life;
}

int EntityPool::CleanAll(int minLife)
{
    std::vector<Entity*> doomed;
    auto keep = m_items.begin();
    for (Entity_Item& item : m_items) {
        if (item.life >= minLife)
            doomed.push_back(item.entity);
        else
            *keep++ = item;
    }
    // The list is compacted before the deletes, so no destructor runs while the pool still lists
    // its entity.
    m_items.erase(keep, m_items.end());
    for (Entity* entity : doomed)
        delete entity;
    return (int)doomed.size();
}
