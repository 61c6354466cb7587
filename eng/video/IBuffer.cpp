/*
 * Manages bytes that may live in memory, on the device or in both. Flags records who owns the
 * memory copy and which copy is newer, and MapState packs a mapping into one byte, with the depth
 * in the low five bits and the access code in the top three. The outermost map chooses between the
 * memory copy and the driver's mapImpl; nested calls only raise the depth and return the pointer
 * of the current mapping. Each successful map needs one unmap, and the last one closes a driver
 * mapping and clears the state.
 */
#include "eng/video/IBuffer.h"

#include "eng/os/Printer.h"

#include <cstring>
#include <new>

namespace eng {
namespace video {

IBuffer::IBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data, u8 flags)
    : Data(data), Size(size), Type((u8)type), Usage((u8)usage), Flags(flags), MapState(0)
{
    if (size != 0 && usage != EBU_MEMORY && data)
        Flags |= EF_DIRTY;
}

IBuffer::~IBuffer()
{
    if (Flags & EF_OWNS_DATA)
        delete[] static_cast<u8*>(Data);
}

void IBuffer::reset(u32 size, void* data, bool ownData)
{
    if (size == 0) {
        if (Flags & EF_OWNS_DATA)
            delete[] static_cast<u8*>(Data);
        Data = nullptr;
        Size = 0;
        Flags = (u8)((Flags | EF_OWNS_DATA) & ~EF_DEVICE_NEWER);
        return;
    }
    // Passing the current pointer back skips the free, which would leave Data dangling, and only
    // updates size and ownership.
    if (data != Data) {
        if (Flags & EF_OWNS_DATA)
            delete[] static_cast<u8*>(Data);
        Data = data;
        if (Usage != EBU_MEMORY && (data || size != Size))
            Flags |= EF_DIRTY;
    }
    Size = size;
    if (ownData || !data)
        Flags |= EF_OWNS_DATA;
    else
        Flags &= (u8)~EF_OWNS_DATA;
    if (!data)
        Flags &= (u8)~EF_DEVICE_NEWER;
}

boost::intrusive_ptr<IBuffer> IBuffer::clone() const
{
    boost::intrusive_ptr<IBuffer> c = cloneImpl();
    if (c && (Flags & EF_OWNS_DATA) && Data && !(c->Flags & EF_OWNS_DATA)) {
        u8* bytes = new (std::nothrow) u8[Size];
        if (!bytes) {
            os::Printer::log("buffer clone: out of memory", ELL_ERROR);
            return nullptr;
        }
        std::memcpy(bytes, Data, Size);
        c->Data = bytes;
        c->Size = Size;
        c->Flags |= EF_OWNS_DATA;
    } else if (c && (Flags & EF_OWNS_DATA) && Data && c->Data == Data) {
        // An owning clone of an owning buffer must not share the bytes it frees.
        u8* bytes = new (std::nothrow) u8[Size];
        if (!bytes) {
            // The clone still points at this buffer's bytes and is marked as owning them, so its
            // destructor would free them unless Data is cleared first.
            c->Data = nullptr;
            c->Size = 0;
            os::Printer::log("buffer clone: out of memory", ELL_ERROR);
            return nullptr;
        }
        std::memcpy(bytes, Data, Size);
        c->Data = bytes;
    }
    return c;
}

bool IBuffer::copy()
{
    if ((Flags & EF_OWNS_DATA) || Size == 0 || !Data)
        return false;
    u8* bytes = new (std::nothrow) u8[Size];
    if (!bytes) {
        os::Printer::log("buffer copy: out of memory", ELL_ERROR);
        return false;
    }
    std::memcpy(bytes, Data, Size);
    Data = bytes;
    Flags |= EF_OWNS_DATA;
    return true;
}

bool IBuffer::enterNested() const
{
    // The depth has five bits below the access code. At 31 another step would carry into it: 0x3F,
    // access 1 at depth 31, would become 0x40, access 2 at depth 0.
    if ((MapState & 0x1F) >= MaxMapDepth) {
        os::Printer::log("buffer map: mapping nested too deep", ELL_ERROR);
        return false;
    }
    ++MapState;
    return true;
}

void* IBuffer::nestedPointer() const { return (Flags & EF_DRIVER_MAPPED) ? getMappedPtr() : Data; }

const void* IBuffer::map(E_BUFFER_READ_MAP_ACCESS access) const
{
    if (MapState & 0x1F)
        return enterNested() ? nestedPointer() : nullptr;

    IBuffer* self = const_cast<IBuffer*>(this);
    if (access == EBRMA_LOCAL && Data) {
        if (Flags & EF_DEVICE_NEWER) {
            const void* device = self->mapImpl(0);
            if (device) {
                std::memcpy(Data, device, Size);
                Flags &= (u8)~EF_DEVICE_NEWER;
                unmapImpl();
            } else {
                // The memory copy stays marked older, so the next read tries again.
                os::Printer::log("buffer map: the device copy could not be read back", ELL_WARNING);
            }
        }
        MapState = (u8)(1 | (EBRMA_LOCAL << 5));
        return Data;
    }
    // Reading the device copy is right only while the memory copy holds no newer changes; a dirty
    // buffer falls through to Data.
    if ((Flags & EF_DEVICE_COPY) && !(Flags & EF_DIRTY)) {
        void* device = self->mapImpl(0);
        if (!device)
            return nullptr;
        Flags |= EF_DRIVER_MAPPED;
        MapState = (u8)(1 | ((u32)access << 5));
        return device;
    }
    if (!Data)
        return nullptr;
    MapState = (u8)(1 | (((u32)access & 7) << 5));
    return Data;
}

void* IBuffer::map(E_BUFFER_MAP_ACCESS access)
{
    if (MapState & 0x1F)
        return enterNested() ? nestedPointer() : nullptr;

    if ((Flags & EF_DEVICE_COPY) && (access < EBMA_LOCAL_WRITE || !Data)) {
        // Bit 1 asks for writing and bit 0 for reading, so EBMA_WRITE and EBMA_WRITE_DISCARD both
        // pass 2 and EBMA_READ_WRITE passes 3.
        void* device = mapImpl(((u32)access & 1) | 2);
        if (!device)
            return nullptr;
        Flags |= EF_DRIVER_MAPPED;
        MapState = (u8)(1 | (((u32)access & 7) << 5));
        return device;
    }
    if (!Data)
        return nullptr;
    MapState = (u8)(1 | (((u32)access & 7) << 5));
    // The caller is assumed to write, so the buffer becomes dirty here; unmap does not look at the
    // access code.
    if (Usage != EBU_MEMORY)
        Flags |= EF_DIRTY;
    return Data;
}

void IBuffer::unmap() const
{
    if ((MapState & 0x1F) >= 2) {
        --MapState;
        return;
    }
    if (Flags & EF_DRIVER_MAPPED) {
        Flags &= (u8)~EF_DRIVER_MAPPED;
        unmapImpl();
    }
    MapState = 0;
}

} // namespace video
} // namespace eng
