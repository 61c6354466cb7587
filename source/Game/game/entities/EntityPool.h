#pragma once
// Model entities of tiles that left the terrain window, kept a while for reuse. Sorted by
// pool key; the pool owns what it holds.
#include <cstddef>
#include <cstdint>
#include <vector>

class Entity;

class EntityPool {
public:
    struct Entity_Item {
        Entity* entity;
        int32_t life;
    };

    EntityPool() = default;
    EntityPool(const EntityPool&) = delete;
    EntityPool& operator=(const EntityPool&) = delete;
    ~EntityPool();

    // After every entity of an equal key, with life 0.
    void AddEntity(Entity* entity);
    // The first model entity of that key loaded from that file; the caller owns it. Null for none.
    Entity* GetOutEntity(const char* fileName, uint32_t key);
    void IncreaseAllLife();
    // Destroys the entities whose life is at least minLife (all with 0); how many.
    int CleanAll(int minLife);
    size_t Size() const { return m_items.size(); }
    const std::vector<Entity_Item>& Items() const { return m_items; }

private:
    std::vector<Entity_Item> m_items;
};
