/*
 * Resolves a file name against several archive lists in turn and opens the first match, with the
 * disk as the last resort. The packs held here are asked first, then the lists inherited from
 * CFileSystem. ArchivesOnly cuts off the disk step both when opening and when testing existence,
 * so the two answers follow the same switch.
 */
#include "Game/engine_ext/CMTFileSystem.h"

#include "Game/engine_ext/CPackReader.h"
#include "eng/io/CPakReader.h"
#include "eng/io/CUnZipReader.h"
#include "eng/io/CZipReader.h"

namespace eng {
namespace io {

CMTFileSystem::CMTFileSystem() : ArchivesOnly(false) {}

CMTFileSystem::~CMTFileSystem()
{
    for (CPackReader* pack : PackFileSystems)
        pack->drop();
    PackFileSystems.clear();
}

IReadFile* CMTFileSystem::createAndOpenFile(const char* fileName)
{
    // A null or empty name is turned away before any reader sees it.
    if (!fileName || !*fileName)
        return nullptr;
    // Walked by index with the length read again each step.
    for (size_t i = 0; i < PackFileSystems.size(); ++i)
        if (IReadFile* f = PackFileSystems[i]->openFile(fileName))
            return f;
    if (IReadFile* f = openFromArchives(fileName))
        return f;
    if (ArchivesOnly)
        return nullptr;
    return createReadFile(fileName);
}

bool CMTFileSystem::existFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return false;
    for (size_t i = 0; i < PackFileSystems.size(); ++i)
        if (PackFileSystems[i]->findFile(fileName) != -1)
            return true;
    for (size_t i = 0; i < ZipFileSystems.size(); ++i)
        if (ZipFileSystems[i]->findFile(fileName) != -1)
            return true;
    for (size_t i = 0; i < PakFileSystems.size(); ++i)
        if (PakFileSystems[i]->findFile(fileName) != -1)
            return true;
    for (size_t i = 0; i < UnZipFileSystems.size(); ++i)
        if (UnZipFileSystems[i]->findFile(fileName) != -1)
            return true;
    if (ArchivesOnly)
        return false;
    // On disk, a file exists if it can be opened for reading; one that is there but cannot be
    // opened counts as missing.
    return (bool)open(fileName, "rb");
}

bool CMTFileSystem::addZipFileArchive(CZipReader* reader, bool archivesOnly, u32)
{
    if (archivesOnly)
        ArchivesOnly = true;
    if (!reader)
        return false;
    reader->grab();
    ZipFileSystems.push_back(reader);
    return true;
}

bool CMTFileSystem::addPackFileArchive(CPackReader* reader, bool archivesOnly, u32)
{
    if (archivesOnly)
        ArchivesOnly = true;
    if (!reader)
        return false;
    // This reference is paid back by the drop in the destructor. A reader added twice is grabbed
    // twice and dropped twice, so the count stays even.
    reader->grab();
    PackFileSystems.push_back(reader);
    return true;
}

} // namespace io
} // namespace eng
