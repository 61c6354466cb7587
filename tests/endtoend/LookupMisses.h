#pragma once
// The texts, clips and pictures a run's screens ask for and the kit lacks: while one of these
// lives, every text lookup the kit's language packs cannot answer, every clip path a screen does
// not find and every picture file that does not open is logged once and kept, so that the run
// fails on any. Two kinds of clip are not misses: the
// parts every dialog looks for and may go without (a close, back or scroll button, a title bar),
// and the clips listed in tests/endtoend/kit_missing_clips.txt, which the kit still lacks (a kit
// test keeps that list to clips the kit does not have, so it only shrinks). A text that a field
// shows broken inside a word (the kit's field too narrow for it) is kept the same way.
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace testkit {

class LookupMisses {
public:
    LookupMisses();
    ~LookupMisses();
    LookupMisses(const LookupMisses&) = delete;
    LookupMisses& operator=(const LookupMisses&) = delete;

    // Each miss once, in the order first seen ("text 1234", "text key UI_X", "clip LGM.a.b",
    // "picture texture/2d/symbol/x.png", "field wide enough for \"Speed\" in LGM.a.b").
    std::vector<std::string> Misses() const;

private:
    static void OnText(int id, const char* name);
    static void OnClip(const char* path, void* from);
    static void OnWordBreak(const char* text, const void* field);
    static void OnPicture(const char* file);
    void Add(const std::string& miss);

    mutable std::mutex m_lock;
    std::set<std::string> m_seen, m_known;
    std::vector<std::string> m_misses;
};

} // namespace testkit
