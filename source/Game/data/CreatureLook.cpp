/*
 * Walks from a creature's prototype id through the linked tables, collecting a pointer to each
 * row, and looks up the creature's name from the same prototype. CreatureLookRow does each table
 * lookup, and its null result ends the chain.
 */
#include "Game/data/CreatureLook.h"

#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "base/data/ftable/DatabaseMgr.h"

namespace {
// Null stands for both a missing table and a missing row.
template <class T>
const T* CreatureLookRow(uint32_t id)
{
    CTableCache<T>* table = DatabaseMgr::GetTable<T>(true, false, false);
    return table ? table->GetEntry(static_cast<int>(id)) : nullptr;
}
} // namespace

bool FindCreatureLook(uint32_t prototypeId, CreatureLook& look)
{
    // Clears pointers left from an earlier lookup, since the chain may stop early.
    look = CreatureLook();
    look.prototype = CreatureLookRow<NPCPrototype>(prototypeId);
    if (look.prototype)
        look.appearance = CreatureLookRow<NPCAppearance>(look.prototype->appearanceId);
    if (look.appearance)
        look.display = CreatureLookRow<CreatureDisplayInfo>(look.appearance->displayId);
    if (look.display) {
        look.model = CreatureLookRow<CreatureModelData>(look.display->modelId());
        if (look.display->extraId() != 0)
            look.extra = CreatureLookRow<CreatureDisplayInfoExtra>(look.display->extraId());
    }
    // The model is reached only through the three rows before it, so this one test covers all
    // four; a missing extra row does not count.
    return look.model != nullptr;
}

std::string CreatureName(uint32_t prototypeId)
{
    std::string name;
    if (const NPCPrototype* prototype = CreatureLookRow<NPCPrototype>(prototypeId))
        CDbStringMgr<String_Creature>::GetUtf8String(static_cast<int>(prototype->nameId), name,
                                                     DatabaseMgr::m_curLang.load(), false);
    return name;
}
