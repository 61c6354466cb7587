#pragma once
#include "eng/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

#include <utility>

namespace eng {
namespace video {

enum E_BUFFER_TYPE { EBT_VERTEX = 0, EBT_INDEX = 1 };

// 4: memory only, never a device buffer and never marked dirty.
enum E_BUFFER_USAGE { EBU_STATIC = 0, EBU_DYNAMIC = 1, EBU_STREAM = 2, EBU_NONE = 3, EBU_MEMORY = 4 };

// Mapping for writing: bit 0 = the caller also reads; below 4 maps the device
// copy directly when there is one, 4 and 5 go through the memory copy.
enum E_BUFFER_MAP_ACCESS {
    EBMA_WRITE = 0,
    EBMA_READ_WRITE = 1,
    EBMA_WRITE_DISCARD = 2,
    EBMA_READ_WRITE_DISCARD = 3,
    EBMA_LOCAL_WRITE = 4,
    EBMA_LOCAL_READ_WRITE = 5
};

// Mapping for reading: 0 reads the device copy directly when it is current and
// the memory copy is clean; 1 reads the memory copy, refreshed first if older.
enum E_BUFFER_READ_MAP_ACCESS { EBRMA_DIRECT = 0, EBRMA_LOCAL = 1 };

// Bytes in memory, on the device or both, with counted mapping.
class IBuffer : public IReferenceCounted {
public:
    enum E_FLAG : u8 {
        EF_OWNS_DATA = 0x01,
        EF_DIRTY = 0x02,
        EF_DEVICE_NEWER = 0x04,
        EF_DEVICE_COPY = 0x08,
        EF_DRIVER_MAPPED = 0x20
    };
    static constexpr u32 MaxMapDepth = 31;

    IBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data, u8 flags);
    ~IBuffer() override;

    // Replaces the memory copy (see the flag rules in the source).
    void reset(u32 size, void* data, bool ownData);
    // A copy made by the driver's buffer class; an owning original gives the clone its own bytes.
    boost::intrusive_ptr<IBuffer> clone() const;
    // Gives a buffer that borrows its data a private copy; false when it owns data or is empty.
    bool copy();

    // Null when nothing can be mapped (no memory copy and no device copy), or
    // when the mapping is already nested as deep as the map state can count.
    const void* map(E_BUFFER_READ_MAP_ACCESS access) const;
    void* map(E_BUFFER_MAP_ACCESS access);
    // Ends one level of mapping; the last one closes a driver mapping.
    void unmap() const;

    void* getData() const { return Data; }
    u32 getSize() const { return Size; }
    E_BUFFER_TYPE getType() const { return (E_BUFFER_TYPE)Type; }
    E_BUFFER_USAGE getUsage() const { return (E_BUFFER_USAGE)Usage; }
    u8 getFlags() const { return Flags; }
    bool ownsData() const { return (Flags & EF_OWNS_DATA) != 0; }
    bool isDirty() const { return (Flags & EF_DIRTY) != 0; }
    u32 getMapDepth() const { return MapState & 0x1F; }
    u32 getMapAccess() const { return MapState >> 5; }
    bool isMapped() const { return getMapDepth() != 0; }

    // For the driver's buffer classes.
    void setFlags(u8 flags) { Flags = flags; }
    // A new usage takes effect at the next bind.
    void setUsage(E_BUFFER_USAGE usage) { Usage = (u8)usage; }

    virtual void bindImpl(bool releaseClientCopy) = 0;
    virtual void unbindImpl() = 0;
    virtual void* mapImpl(u32 access) = 0;
    virtual void unmapImpl() const = 0;
    virtual void* getMappedPtr() const = 0;
    virtual boost::intrusive_ptr<IBuffer> cloneImpl() const = 0;

protected:
    void* Data;
    u32 Size;
    u8 Type;
    u8 Usage;
    mutable u8 Flags;
    mutable u8 MapState;

private:
    bool enterNested() const;
    void* nestedPointer() const;
};

// Holds a buffer mapped for the life of the object.
template <class AccessType, AccessType Access>
class SMapBufferBase {
public:
    explicit SMapBufferBase(const boost::intrusive_ptr<IBuffer>& buffer)
        : Buffer(buffer), Pointer(buffer ? buffer->map(Access) : nullptr)
    {
    }
    ~SMapBufferBase()
    {
        if (Buffer && Pointer)
            Buffer->unmap();
    }
    SMapBufferBase(const SMapBufferBase&) = delete;
    SMapBufferBase& operator=(const SMapBufferBase&) = delete;

    auto get() const { return Pointer; }

private:
    boost::intrusive_ptr<IBuffer> Buffer;
    decltype(std::declval<IBuffer&>().map(Access)) Pointer;
};

} // namespace video
} // namespace eng
