#pragma once
#include "support/TempDir.h"

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testkit {

// Everything left in an open file, read chunk by chunk until read() gives nothing more.
// Serves every file interface with read(buffer, size) returning the count read.
template <class File>
std::string ReadAll(File* f, unsigned chunk = 65536)
{
    std::string out;
    std::vector<char> buf(chunk);
    for (;;) {
        const auto n = f->read(buf.data(), chunk);
        if (n <= 0)
            break;
        out.append(buf.data(), static_cast<size_t>(n));
    }
    return out;
}

// The whole content of a file just opened, which is then dropped; "<null>" when nothing was opened.
template <class File>
std::string ContentOf(File* f, unsigned chunk = 65536)
{
    if (!f)
        return "<null>";
    std::string s = ReadAll(f, chunk);
    f->drop();
    return s;
}

// Reads two files to their end at the same time, each on a thread of its own, with its own chunk size.
template <class FileA, class FileB>
std::pair<std::string, std::string> ReadAllAtOnce(FileA* a, unsigned chunkA, FileB* b, unsigned chunkB)
{
    std::string ra, rb;
    std::thread ta([&] { ra = ReadAll(a, chunkA); });
    std::thread tb([&] { rb = ReadAll(b, chunkB); });
    ta.join();
    tb.join();
    return {std::move(ra), std::move(rb)};
}

// A file loader that reads names below a directory; a missing or empty file is not found.
inline std::function<bool(const char*, std::vector<unsigned char>&)> DirectoryLoader(const std::string& root)
{
    return [root](const char* name, std::vector<unsigned char>& out) {
        const std::string bytes = ReadFileBytes(root + "/" + name);
        if (bytes.empty())
            return false;
        out.assign(bytes.begin(), bytes.end());
        return true;
    };
}

} // namespace testkit
