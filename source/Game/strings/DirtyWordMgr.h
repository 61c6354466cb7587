#pragma once
// Word filter for player-written text. Chat text has every forbidden word masked; a proposed
// name is refused when anything in it would be masked. Words come from "strings/dirtyword.bin"
// (forbidden everywhere) and "strings/nameword.bin" (forbidden in names only).
#include <cstdint>
#include <string>
#include <vector>

// One loaded word list: its words, widened from UTF-16 units.
class CDirtyStringPack {
public:
    CDirtyStringPack() = default;
    virtual ~CDirtyStringPack() = default;

    // False (and no words) when the file is missing or malformed.
    bool Load(const char* file);

    std::vector<std::wstring> m_words;
};

struct WordItem {
    std::wstring word;
    uint32_t hash = 0;
    int flags = 0;  // 1: forbidden in chat, 2: forbidden in names
};

class CDirtyWordMgr {
public:
    static constexpr int kNameFlags = 2;
    static constexpr int kDirtyFlags = 3;
    static constexpr int kMaxChars = 1023;

    // Loads both lists (a missing file leaves its list empty) and files their words.
    CDirtyWordMgr();
    virtual ~CDirtyWordMgr();
    CDirtyWordMgr(const CDirtyWordMgr&) = delete;
    CDirtyWordMgr& operator=(const CDirtyWordMgr&) = delete;

    // Files one word; a word already filed keeps its entry and gains the new flags.
    void AddBadWord(const wchar_t* word, int flags);
    // Writes the filtered text as UTF-8 to out (outSize bytes with the terminator) and returns
    // whether anything was masked. forName: name words match too. removeLineBreaks: line feeds
    // and carriage returns are dropped first.
    bool FilterBadWord(const char* text, char* out, int outSize, bool forName, bool removeLineBreaks);

    static CDirtyWordMgr* Get() { return s_instance; }

    static uint32_t Hash(const wchar_t* word, size_t length);
    static const char s_badWordMask[9];

private:
    static bool IsCJK(wchar_t c) { return uint32_t(c) >= 0x2E80; }
    std::vector<WordItem>* ListFor(const wchar_t* word, size_t length);
    static bool Find(const std::vector<WordItem>& list, const wchar_t* word, size_t length, int mode);

    CDirtyStringPack m_dirty;
    CDirtyStringPack m_names;
    std::vector<WordItem> m_words[20];
    std::vector<WordItem> m_phrases[2];
    std::vector<WordItem> m_cjk[8];
    size_t m_longestCjk = 0;
    std::vector<bool> m_cjkLengths;  // lengths of the filed CJK words

    static CDirtyWordMgr* s_instance;
};
