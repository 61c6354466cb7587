#include "Game/engine/3d/TerrainMaterials.h"

#include "Game/engine/3d/CCustomMaterialManager.h"
#include "base/thread/Logger.h"

namespace TerrainMaterials {

boost::intrusive_ptr<eng::video::CMaterial> Create(eng::video::IVideoDriver* driver, int type)
{
    // The table is the game's, filled once the device exists; without it the terrain draws nothing.
    const CCustomMaterialManager* table = CCustomMaterialManager::s_instance.load();
    boost::intrusive_ptr<eng::video::CMaterial> material =
        driver && table ? table->createMaterialInstance(E_MATERIAL_TYPE_CUSTOM(type)) : nullptr;
    if (driver && table && !material)
        LOG_W("no custom material %d for the terrain", type);
    return material;
}

} // namespace TerrainMaterials
