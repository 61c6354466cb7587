/*
 * Loads chains of collision shapes by file name and releases them. A named load first asks the
 * cache; on a miss it opens the file, parses it into a chain and leaves a clone behind, so cache
 * and caller never share shape objects. The mutex is held over that whole path, while registering,
 * unregistering and deleting take no lock.
 */
#include "Game/engine/physics/Physics.h"

#include "base/io/PackPatchReader.h"
#include "base/io/ResFileStream.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <strings.h>

CPackPatchReader* CPhysics::s_zipPhysics = nullptr;
PhysicsGeomPool* CPhysics::s_physicsPool = nullptr;
Mutex CPhysics::m_mutex;

// ---- PhysicsGeomPool ----

PhysicsGeomPool::~PhysicsGeomPool()
{
    for (PhysicsGeom_Item& item : m_items)
        CPhysics::DeleteGeom(item.geom);
}

uint32_t PhysicsGeomPool::Hash(const char* name)
{
    uint32_t h = 0;
    // Characters are sign-extended and the sum wraps at 32 bits. For "ab" this gives 97 * 13 + 98
    // = 1359.
    for (const char* c = name; *c; ++c)
        h = h * 13u + (uint32_t)(int32_t)(signed char)*c;
    return h;
}

void PhysicsGeomPool::CachePhysicsGeom(CPhysicsGeom* first, const char* name)
{
    if (!first || !name)
        return;
    const uint32_t h = Hash(name);
    // Inserting after equal hashes keeps the vector sorted, which the binary search in
    // ClonePhysicsGeom relies on.
    auto at = std::upper_bound(m_items.begin(), m_items.end(), h,
                               [](uint32_t v, const PhysicsGeom_Item& item) { return v < item.hash; });
    m_items.insert(at, PhysicsGeom_Item{first->Clone(), h, name});
}

CPhysicsGeom* PhysicsGeomPool::ClonePhysicsGeom(const char* name)
{
    if (!name)
        return nullptr;
    const uint32_t h = Hash(name);
    auto it = std::lower_bound(m_items.begin(), m_items.end(), h,
                               [](const PhysicsGeom_Item& item, uint32_t v) { return item.hash < v; });
    // Different names can share a hash, so the whole run of equal hashes is compared by name.
    for (; it != m_items.end() && it->hash == h; ++it) {
        if (strcasecmp(it->name.c_str(), name) == 0)
            return it->geom->Clone();
    }
    return nullptr;
}

// ---- CPhysics ----

CPhysicsGeom* CPhysics::LoadPhysics(CResFileStream* stream)
{
    return CPhysicsGeom::CreateGeomFromFile(stream);
}

CPhysicsGeom* CPhysics::LoadPhysics(const char* name)
{
    if (!name)
        return nullptr;
    ScopedLock<Mutex> lock(m_mutex);
    if (s_physicsPool) {
        if (CPhysicsGeom* cached = s_physicsPool->ClonePhysicsGeom(name))
            return cached;
    }
    IReadResFile* file = s_zipPhysics ? s_zipPhysics->openFile(name) : createReadFile(name);
    if (!file)
        return nullptr;
    CResFileStream stream(file);
    file->drop();
    CPhysicsGeom* first = CPhysicsGeom::CreateGeomFromFile(&stream);
    if (!first) {
        LOG_E("Physics File %s has error!\n", name);
        return nullptr;
    }
    if (s_physicsPool)
        s_physicsPool->CachePhysicsGeom(first, name);
    return first;
}

void CPhysics::RegisterGeom(CPhysicsGeom* first, std::vector<CPhysicsGeom*>* list)
{
    if (first)
        (list ? *list : m_geoms).push_back(first);
}

void CPhysics::UnRegisterGeom(CPhysicsGeom* first, std::vector<CPhysicsGeom*>* list, bool deleteIt)
{
    // Deletion below happens even if the list did not hold the chain. The caller's pointer is
    // passed by value and is not cleared.
    std::vector<CPhysicsGeom*>& v = list ? *list : m_geoms;
    auto it = std::find(v.begin(), v.end(), first);
    if (it != v.end())
        v.erase(it);
    // The secondary chain goes with it: leaving it would leak a model's inside shapes.
    if (deleteIt)
        DeleteGeom(first);
}

void CPhysics::DeleteGeom(CPhysicsGeom*& first)
{
    if (!first)
        return;
    if (first->m_secondary)
        DeleteGeom(first->m_secondary);
    for (CPhysicsGeom* g = first; g;) {
        // The link must be read before the shape that holds it is deleted.
        CPhysicsGeom* next = g->m_next;
        delete g;
        g = next;
    }
    first = nullptr;
}
