/*
 * Masks forbidden words in player text by looking up pieces of it in lists sorted by hash.
 * Construction loads two word packs and files their words through AddBadWord into a list that
 * ListFor picks by script, spaces and length. FilterBadWord cuts the text into runs and works out
 * the list itself, so its bucket arithmetic must stay in step with ListFor. Hash and SameWord fold
 * case through the same Lower, so words that differ only in ASCII case share a hash and match.
 */
#include "Game/strings/DirtyWordMgr.h"

#include "Game/strings/StringFiles.h"
#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"

#include <algorithm>
#include <cwchar>

CDirtyWordMgr* CDirtyWordMgr::s_instance = nullptr;
const char CDirtyWordMgr::s_badWordMask[9] = "!@#$%^&*";

namespace {
wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }

bool SameWord(const wchar_t* a, const wchar_t* b, size_t length)
{
    for (size_t k = 0; k < length; ++k)
        if (Lower(a[k]) != Lower(b[k])) return false;
    return true;
}
}  // namespace

bool CDirtyStringPack::Load(const char* file)
{
    m_words.clear();
    std::vector<unsigned char> bytes;
    uint32_t count = 0;
    if (!strfiles::LoadCounted(file, 4, "offsets", bytes, count)) return false;
    const unsigned char* area = bytes.data() + 4 + size_t(count) * 4;
    // LoadCounted has checked that the offset table fits, so this subtraction cannot wrap.
    const size_t units = (bytes.size() - 4 - size_t(count) * 4) / 2;
    std::vector<std::wstring> words;
    words.reserve(size_t(count));
    for (size_t k = 0; k < count; ++k) {
        // Offsets count bytes from the start of the text area, while words are read in 16-bit
        // units: offset 6 is unit 3.
        size_t start = strfiles::Get32(bytes.data() + 4 + k * 4) / 2;
        if (start >= units) {
            LOG_E("[%s] word %zu outside the file", file, k);
            return false;
        }
        std::wstring w;
        // A last word without a terminator ends at the end of the area.
        for (size_t u = start; u < units; ++u) {
            uint16_t c = strfiles::Get16(area + u * 2);
            if (c == 0) break;
            w += wchar_t(c);
        }
        words.push_back(std::move(w));
    }
    // Handed over only after every offset has passed; an early return leaves the list empty.
    m_words = std::move(words);
    return true;
}

CDirtyWordMgr::CDirtyWordMgr()
{
    s_instance = this;
    m_dirty.Load("strings/dirtyword.bin");
    m_names.Load("strings/nameword.bin");
    for (const auto& w : m_names.m_words) AddBadWord(w.c_str(), kNameFlags);
    for (const auto& w : m_dirty.m_words) AddBadWord(w.c_str(), kDirtyFlags);
}

CDirtyWordMgr::~CDirtyWordMgr()
{
    if (s_instance == this) s_instance = nullptr;
}

uint32_t CDirtyWordMgr::Hash(const wchar_t* word, size_t length)
{
    // Unsigned arithmetic wraps, which is harmless for a hash. "ab" and "AB" both give 97 * 13 +
    // 98 = 1359.
    uint32_t h = 0;
    for (size_t k = 0; k < length; ++k) h = h * 13u + uint32_t(Lower(word[k]));
    return h;
}

std::vector<WordItem>* CDirtyWordMgr::ListFor(const wchar_t* word, size_t length)
{
    if (length == 0) return nullptr;
    // The last bucket collects all longer words (a 10-character word goes to index 7), so Find has
    // to compare lengths too.
    if (IsCJK(word[0])) return &m_cjk[std::min<size_t>(length, 8) - 1];
    size_t spaces = size_t(std::count(word, word + length, L' '));
    // The filter joins at most three words, so a phrase with more than two spaces has no list.
    if (spaces > 2) return nullptr;
    if (spaces > 0) return &m_phrases[spaces - 1];
    return &m_words[std::min<size_t>(length, 20) - 1];
}

void CDirtyWordMgr::AddBadWord(const wchar_t* word, int flags)
{
    if (!word) return;
    size_t length = std::wcslen(word);
    std::vector<WordItem>* list = ListFor(word, length);
    if (!list) return;
    if (IsCJK(word[0]) && length > size_t(kMaxChars)) return;  // could never match
    uint32_t h = Hash(word, length);
    auto it = std::lower_bound(list->begin(), list->end(), h,
                               [](const WordItem& e, uint32_t v) { return e.hash < v; });
    for (auto same = it; same != list->end() && same->hash == h; ++same) {
        if (same->word.size() == length && SameWord(same->word.c_str(), word, length)) {
            // On both lists: keep both meanings, so chat still masks it.
            same->flags |= flags;
            return;
        }
    }
    // Inserting at the lower bound keeps the list sorted by hash, which the binary search here and
    // in Find relies on.
    list->insert(it, WordItem{std::wstring(word, length), h, flags});
    if (IsCJK(word[0])) {
        m_longestCjk = std::max(m_longestCjk, length);
        // Indexed by length, hence one more element than the longest word; the filter reads it up
        // to m_longestCjk.
        if (m_cjkLengths.size() <= length) m_cjkLengths.resize(length + 1, false);
        m_cjkLengths[length] = true;
    }
}

bool CDirtyWordMgr::Find(const std::vector<WordItem>& list, const wchar_t* word, size_t length, int mode)
{
    uint32_t h = Hash(word, length);
    auto it = std::lower_bound(list.begin(), list.end(), h, [](const WordItem& e, uint32_t v) { return e.hash < v; });
    // Different words can share a hash, so the whole stretch of equal hashes is tried. A
    // names-only entry (flags 2) fails mode 1 but passes mode 3.
    for (; it != list.end() && it->hash == h; ++it)
        if ((it->flags & mode) && it->word.size() == length && SameWord(it->word.c_str(), word, length)) return true;
    return false;
}

bool CDirtyWordMgr::FilterBadWord(const char* text, char* out, int outSize, bool forName, bool removeLineBreaks)
{
    if (!out || outSize <= 0) return false;
    out[0] = 0;
    if (!text) return false;

    wchar_t decoded[kMaxChars + 2];
    utf82unicode(text, decoded, kMaxChars + 2);
    std::wstring t = decoded;
    // Done before the text is split, so "ba\nd" is checked as "bad"; otherwise a line feed
    // separates words.
    if (removeLineBreaks) t.erase(std::remove_if(t.begin(), t.end(), [](wchar_t c) { return c == L'\n' || c == L'\r'; }),
                                  t.end());

    const int mode = forName ? 3 : 1;
    size_t masked = 0;
    auto mask = [&](size_t at, size_t length) {
        // The running count also picks the symbol, so the pattern carries on between words:
        // lengths 3 and 2 give "!@#" and "$%". Masking keeps the length, so stored positions stay
        // valid.
        for (size_t k = 0; k < length; ++k) t[at + k] = wchar_t(s_badWordMask[masked++ % 8]);
    };
    struct Word {
        size_t at, length;
    };
    std::vector<Word> memory;  // the last two unmatched words, oldest first

    const size_t n = t.size();
    size_t i = 0;
    while (i < n) {
        if (t[i] == L' ' || t[i] == L'\n') {
            ++i;
            continue;
        }
        const bool cjk = IsCJK(t[i]);
        size_t j = i;
        while (j < n && t[j] != L' ' && t[j] != L'\n' && IsCJK(t[j]) == cjk) ++j;
        const size_t runLength = j - i;

        if (cjk) {
            // Longest words first; a masked stretch is no longer CJK and cannot match again.
            for (size_t len = std::min(runLength, m_longestCjk); len >= 1; --len) {
                // Skips lengths no filed word has, which saves a pass over the run.
                if (!m_cjkLengths[len]) continue;
                const auto& list = m_cjk[std::min<size_t>(len, 8) - 1];
                for (size_t s = i; s + len <= j; ++s)
                    if (Find(list, t.c_str() + s, len, mode)) mask(s, len);
            }
        } else if (Find(m_words[std::min<size_t>(runLength, 20) - 1], t.c_str() + i, runLength, mode)) {
            mask(i, runLength);
            memory.clear();
        } else {
            // Phrases ending with this word: three words first, then two.
            bool matched = false;
            // With "a b" remembered and "c" current, k = 2 tries "a b c" in m_phrases[1], then k =
            // 1 tries "b c" in m_phrases[0]. Words are joined by one space, however many
            // separators the text has.
            for (size_t k = memory.size(); k >= 1 && !matched; --k) {
                std::wstring phrase;
                for (size_t m = memory.size() - k; m < memory.size(); ++m) {
                    phrase.append(t, memory[m].at, memory[m].length);
                    phrase += L' ';
                }
                phrase.append(t, i, runLength);
                if (Find(m_phrases[k - 1], phrase.c_str(), phrase.size(), mode)) {
                    for (size_t m = memory.size() - k; m < memory.size(); ++m) mask(memory[m].at, memory[m].length);
                    mask(i, runLength);
                    memory.clear();
                    matched = true;
                }
            }
            if (!matched) {
                // At most two words are kept, so k - 1 stays inside m_phrases.
                if (memory.size() == 2) memory.erase(memory.begin());
                memory.push_back(Word{i, runLength});
            }
        }
        i = j;
    }
    unicode2utf8(t.c_str(), out, outSize);
    return masked > 0;
}
