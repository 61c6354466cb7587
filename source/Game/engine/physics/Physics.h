#pragma once
// Lists of shape chains, loading of ".phy" files by name and the cache of loaded files.
#include "Game/engine/physics/PhysicsGeom.h"
#include "base/thread/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

class CPackPatchReader;
class CResFileStream;

// Loaded shape files by name: clones of their chains, sorted by a case-sensitive hash and
// matched by name without regard to case.
class PhysicsGeomPool {
public:
    struct PhysicsGeom_Item {
        CPhysicsGeom* geom;
        uint32_t hash;
        std::string name;
    };

    PhysicsGeomPool() = default;
    PhysicsGeomPool(const PhysicsGeomPool&) = delete;
    PhysicsGeomPool& operator=(const PhysicsGeomPool&) = delete;
    ~PhysicsGeomPool();

    static uint32_t Hash(const char* name);
    void CachePhysicsGeom(CPhysicsGeom* first, const char* name);
    // A new clone of the cached chain, or null.
    CPhysicsGeom* ClonePhysicsGeom(const char* name);

private:
    std::vector<PhysicsGeom_Item> m_items;
};

class CPhysics {
public:
    CPhysics() = default;
    CPhysics(const CPhysics&) = delete;
    CPhysics& operator=(const CPhysics&) = delete;
    virtual ~CPhysics() = default;

    // A chain by file name, through the cache; the caller owns it.
    static CPhysicsGeom* LoadPhysics(const char* name);
    // A chain from an open stream: no cache, no lock.
    static CPhysicsGeom* LoadPhysics(CResFileStream* stream);
    // Appends to list, or to this object's own list.
    void RegisterGeom(CPhysicsGeom* first, std::vector<CPhysicsGeom*>* list = nullptr);
    // Removes the first occurrence; deleteIt deletes the chain.
    void UnRegisterGeom(CPhysicsGeom* first, std::vector<CPhysicsGeom*>* list = nullptr, bool deleteIt = false);
    // Deletes the secondary chain and the chain, and clears the pointer.
    static void DeleteGeom(CPhysicsGeom*& first);

    std::vector<CPhysicsGeom*> m_geoms;

    // The pack shape files come from, or null for the file system.
    static CPackPatchReader* s_zipPhysics;
    static PhysicsGeomPool* s_physicsPool;
    static Mutex m_mutex;
};
