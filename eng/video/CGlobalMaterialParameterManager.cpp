/*
 * Stores named, typed values back to back in one growing byte block. addParameter checks its
 * input, appends zeroed bytes and files the definition under one id in both Parameters and Defs,
 * which must stay in step because names resolve through the first and typed access indexes the
 * second. Use counts are only bookkeeping here: reaching zero removes nothing.
 */
#include "eng/video/CGlobalMaterialParameterManager.h"

#include "eng/os/Printer.h"

namespace eng {
namespace video {

CGlobalMaterialParameterManager::CGlobalMaterialParameterManager(IVideoDriver* driver) : Driver(driver) {}

// Values is a vector of plain bytes, so its own destructor would not release the handles stored
// inside it.
CGlobalMaterialParameterManager::~CGlobalMaterialParameterManager()
{
    // Handles and matrix records go back before the block.
    for (u16 id = 0; id < (u16)Defs.size(); ++id)
        if (!Defs[id].Name.isNull())
            detail::dropParameterValues(Defs[id], Values.data());
}

const SShaderParameterDef* CGlobalMaterialParameterManager::getParameterDefsImpl() const { return Defs.data(); }

u16 CGlobalMaterialParameterManager::addParameter(const char* name, E_SHADER_PARAMETER_TYPE type,
                                                  E_SHADER_PARAMETER_VALUE_TYPE valueType, u32 arraySize, u8 subId)
{
    if (!name || !name[0]) {
        os::Printer::log("addParameter", "invalid parameter name", ELL_ERROR);
        return 0xFFFF;
    }
    // The name alone decides. A second call gets the first id whatever type or array size it asks
    // for, and the use count is not raised.
    const u16 existing = Parameters.getId(name);
    if (existing != TCollection::InvalidId) {
        os::Printer::log("Global parameter exists already", name, ELL_WARNING);
        return existing;
    }
    if ((u32)type == ESPT_UNKNOWN || (u32)type >= ESPT_COUNT) {
        os::Printer::log(name, "unknown parameter type", ELL_ERROR);
        return 0xFFFF;
    }
    if ((u32)valueType == ESPVT_UNKNOWN || (u32)valueType >= ESPVT_COUNT) {
        os::Printer::log(name, "unknown parameter value type", ELL_ERROR);
        return 0xFFFF;
    }
    if (arraySize == 0) {
        os::Printer::log(name, "null array size", ELL_ERROR);
        return 0xFFFF;
    }
    // The 64-bit product keeps the size check honest: 0x40000000 elements of 4 bytes would wrap to
    // 0 in 32 bits.
    const u64 bytes = (u64)arraySize * detail::valueTypeSize(valueType);
    // A global is a handful of values; a size in the megabytes is a caller's fault.
    if (bytes > (1u << 20) || Values.size() + bytes > (1u << 24)) {
        os::Printer::log(name, "global parameter too large", ELL_ERROR);
        return 0xFFFF;
    }
    const std::size_t offset = Values.size();
    const std::size_t needed = offset + (std::size_t)bytes;
    // Capacity doubles from its current value, or from 1: 12 bytes in an empty block reserve 16.
    // Growth may move the block, so pointers from getValues do not survive it.
    if (needed > Values.capacity()) {
        std::size_t cap = Values.capacity() ? Values.capacity() : 1;
        while (cap < needed)
            cap *= 2;
        Values.reserve(cap);
    }
    Values.resize(needed, 0);

    SShaderParameterDef def;
    def.Name = name;
    def.Type = (u16)type;
    def.ValueType = (u8)valueType;
    def.SubId = subId;
    def.ArraySize = arraySize;
    // Index is the byte offset of the first element: after 16 bytes of earlier values, the next
    // parameter gets 16.
    def.Index = (u32)offset;
    const u16 id = Parameters.insert(def.Name.c_str(), def, false);
    if (id == TCollection::InvalidId) {
        // Takes back the bytes just appended, so a failed insert leaves no gap in the block.
        Values.resize(offset);
        return 0xFFFF;
    }
    if (Defs.size() <= id)
        Defs.resize((std::size_t)id + 1);
    Defs[id] = def;
    Parameters.getProperties(id)->UseCount = 1;
    return id;
}

void CGlobalMaterialParameterManager::grabInternal(u16 id)
{
    detail::globalmaterialparametermanager::SPropeties* p = Parameters.getProperties(id);
    if (p)
        ++p->UseCount;
}

void CGlobalMaterialParameterManager::dropInternal(u16 id)
{
    detail::globalmaterialparametermanager::SPropeties* p = Parameters.getProperties(id);
    // The count stops at 0 instead of wrapping, and an unknown id is ignored.
    if (p && p->UseCount)
        --p->UseCount;
}

void CGlobalMaterialParameterManager::clearParameters()
{
    // Names, ids and offsets stay, so callers can go on using the ids they hold.
    for (u16 id = 0; id < (u16)Defs.size(); ++id)
        if (!Defs[id].Name.isNull())
            TParameters::dropParameter(id);
}

const SShaderParameterDef* CGlobalMaterialParameterManager::getParameterDef(u16 id) const
{
    // The pointer goes into Defs and may dangle after the next addParameter, so it should not be
    // kept.
    return id < Defs.size() && !Defs[id].Name.isNull() ? &Defs[id] : nullptr;
}

u32 CGlobalMaterialParameterManager::getUseCount(u16 id) const
{
    const detail::globalmaterialparametermanager::SPropeties* p = Parameters.getProperties(id);
    // A result of 0 can mean an unknown id as well as a parameter without users.
    return p ? p->UseCount : 0;
}

} // namespace video
} // namespace eng
