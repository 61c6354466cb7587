#pragma once
#include "authoring/SwfWriter.h"

#include <map>
#include <string>
#include <vector>

namespace fplayer {
class ut_file;
}

namespace testkit {
using namespace authoring;

// Captures the player's log while alive ("E:" error lines, "M:" message lines).
class PlayerLog {
public:
    PlayerLog();
    ~PlayerLog();
    static std::vector<std::string>& lines();
    int errors() const;
    int count(const std::string& text) const;
};

// Serves movies from memory through the player's file opener while alive.
class MemoryMovies {
public:
    MemoryMovies();
    ~MemoryMovies();
    void add(const std::string& path, const SwfWriter::Bytes& bytes) { files()[path] = bytes; }
    // Number of times each path was opened.
    int opens(const std::string& path) { return openCounts()[path]; }

private:
    static std::map<std::string, SwfWriter::Bytes>& files();
    static std::map<std::string, int>& openCounts();
    static fplayer::ut_file* open(const char* path);
};

} // namespace testkit
