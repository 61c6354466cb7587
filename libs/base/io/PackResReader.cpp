/*
 * Opens pack entries by finding a name in m_entries and passing the entry to the format code,
 * which answers with unpacked memory or a range of the pack. The constructor takes a reference on
 * the file and fills the table; with a null file the table stays empty.
 */
#include "base/io/PackResReader.h"

CPackResReader::CPackResReader(IReadResFile* file, bool, bool) : m_file(file)
{
    if (!m_file)
        return;
    m_file->grab();
    packfmt::Directory dir;
    packfmt::scan(m_file->getSize(), readerOf(m_file), packfmt::Flavor::Base, dir);
    m_count = dir.count;
    m_compressed = dir.compressed;
    m_entries = std::move(dir.entries);
    m_names = std::move(dir.names);
}

CPackResReader::~CPackResReader()
{
    if (m_file)
        m_file->drop();
}

packfmt::ReadAt CPackResReader::readerOf(IReadResFile* f)
{
    // Reads in pieces of at most 1 GiB, since readAt counts in int; a result below size means an
    // error or the end. The lambda holds f without a reference and must not outlive it.
    return [f](long offset, void* buffer, size_t size) -> long {
        long done = 0;
        while (size > 0) {
            const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
            const int n = f->readAt(static_cast<char*>(buffer) + done, chunk, offset + done);
            if (n <= 0)
                break;
            done += n;
            size -= static_cast<size_t>(n);
        }
        return done;
    };
}

int CPackResReader::findFile(const char* name) const
{
    return packfmt::find(m_entries, name);
}

const SPackResFileEntry* CPackResReader::getFileInfo(int index) const
{
    if (index < 0 || index >= getFileCount())
        return nullptr;
    return &m_entries[static_cast<size_t>(index)];
}

IReadResFile* CPackResReader::openEntry(IReadResFile* file, const SPackResFileEntry& entry)
{
    const packfmt::EntryData d = packfmt::openEntry(readerOf(file), file->getSize(), entry, entry.name);
    switch (d.kind) {
    case packfmt::EntryData::Memory:
        // The final true hands d.data to the memory file, which frees it with delete[].
        return createMemoryReadFile(d.data, d.size, entry.name, true);
    case packfmt::EntryData::Window:
        return createLimitReadFileAt(entry.name, file, d.start, d.size);
    default:
        return nullptr;
    }
}

IReadResFile* CPackResReader::openFile(int index)
{
    const SPackResFileEntry* e = getFileInfo(index);
    // A negative offset marks a patched entry, whose data is not in this pack.
    if (!e || !m_file || e->offset < 0)
        return nullptr;
    return openEntry(m_file, *e);
}

IReadResFile* CPackResReader::openFile(const char* name)
{
    const int index = findFile(name);
    return index < 0 ? nullptr : openFile(index);
}
