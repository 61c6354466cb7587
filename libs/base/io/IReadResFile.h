#pragma once
#include <atomic>
#include <cstdio>

// Root of the base library's reference-counted objects (read files, pack readers).
// A new object holds one reference for its creator; the last drop() calls onDelete()
// and deletes the object. The count is atomic: files and readers are shared between
// the loading thread, the game thread and the audio engine.
class IResReferenceCounted {
public:
    IResReferenceCounted() = default;
    IResReferenceCounted(const IResReferenceCounted&) = delete;
    IResReferenceCounted& operator=(const IResReferenceCounted&) = delete;
    virtual ~IResReferenceCounted() = default;

    void grab() const { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    // True when this call destroyed the object.
    bool drop() const
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            auto* self = const_cast<IResReferenceCounted*>(this);
            self->onDelete();
            delete self;
            return true;
        }
        return false;
    }
    int getReferenceCount() const { return m_refCount.load(std::memory_order_relaxed); }

protected:
    virtual void onDelete() {}

private:
    mutable std::atomic<int> m_refCount{1};
};

inline void intrusive_ptr_add_ref(const IResReferenceCounted* p) { p->grab(); }
inline void intrusive_ptr_release(const IResReferenceCounted* p) { p->drop(); }

// Read-only file of the base library: a disk file, a window onto another file or a memory block.
class IReadResFile : public IResReferenceCounted {
public:
    // Copies up to size bytes from the current position and advances; returns the count (0 at the end).
    virtual int read(void* buffer, unsigned size) = 0;
    // Moves the position relative to the current one or to the start.
    virtual bool seek(long position, bool relative) = 0;
    // A new, independent object over the same data at the same position (one reference for the caller).
    virtual IReadResFile* clone() const = 0;
    virtual long getSize() const = 0;
    virtual long getPos() const = 0;
    virtual const char* getFileName() const = 0;
    // Start of the whole content when it lies in memory; stores the current position when asked.
    virtual const void* getBuffer(long* position) { (void)position; return nullptr; }
    virtual const void* getExternalBuffer(const char*, long*) { return nullptr; }
    virtual bool isAllInMemory() const { return false; }
    // The disk stream the data comes from, for readers with their own stdio code. A window hands
    // out a stream of its own, so its user may seek it freely.
    virtual FILE* GetFilePtr() { return nullptr; }
    // Absolute offset of this file's first byte within GetFilePtr().
    virtual long GetBaseOffset() const { return 0; }

    // Reads up to size bytes at offset without touching the position. Disk and memory files
    // (and windows over them) do this without shared state, so several windows onto one file
    // can be read from different threads at once.
    virtual int readAt(void* buffer, unsigned size, long offset) const;
};

// Creation functions; each result holds one reference for the caller.
IReadResFile* createReadFile(const char* name);
// A window of size bytes of file from the position file has now.
IReadResFile* createLimitReadFile(const char* name, IReadResFile* file, long size);
// A window of size bytes of file starting at the absolute position start (file's position is untouched).
IReadResFile* createLimitReadFileAt(const char* name, IReadResFile* file, long start, long size);
// With deleteMemoryWhenDropped the buffer (allocated with new[]) is freed after the last file sharing it.
IReadResFile* createMemoryReadFile(void* buffer, long size, const char* name, bool deleteMemoryWhenDropped);
