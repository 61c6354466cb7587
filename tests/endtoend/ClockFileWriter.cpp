/*
 * Maps an eight-byte file as shared memory for the object's lifetime, so a write is a plain memory
 * store that other processes see without a system call.
 */
#include "ClockFileWriter.h"

#include <atomic>
#include <bit>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace testkit {

ClockFileWriter::ClockFileWriter(std::string path) : m_path(std::move(path))
{
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Growing the emptied file fills it with zero bytes; storing through a map of an empty file
    // would raise SIGBUS.
    if (::ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* map = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED)
            m_map = static_cast<uint64_t*>(map);
    }
    ::close(fd);
}

ClockFileWriter::~ClockFileWriter()
{
    // The mapping outlives the closed descriptor, so only it needs releasing; the file stays on
    // disk.
    if (m_map)
        ::munmap(m_map, sizeof(uint64_t));
}

void ClockFileWriter::Write(uint64_t ms)
{
    if (!m_map)
        return;
    // The file's order is little-endian, the machine's own here.
    static_assert(std::endian::native == std::endian::little);
    std::atomic_ref<uint64_t>(*m_map).store(ms, std::memory_order_release);
}

} // namespace testkit
