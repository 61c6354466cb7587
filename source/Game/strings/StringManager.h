#pragma once
// UI texts by numeric id or by name, from the current language's pack file ("strings/EN.bar"
// and the like) and the name map "strings/string_mapping.dat"; numbers and dates written the
// way the language writes them.
//
// An id is pack (bits 12 and up) and index (bits 0-11). Lookups never return null: a missing
// text gives a marker ("ID ERR!!", "ERR!!", "!!NOT LOADED!!", "!!id_too_large!!"). Returned
// pointers stay valid until the next RefreshPacks().
#include "base/data/MultiLang.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CStringPack {
public:
    CStringPack() = default;
    virtual ~CStringPack() = default;
    CStringPack(const CStringPack&) = delete;
    CStringPack& operator=(const CStringPack&) = delete;

    std::unique_ptr<uint32_t[]> m_buffer;  // raw pack bytes, 4-byte aligned, zero after the end
    uint32_t m_count = 0;
    const unsigned char* m_offsets = nullptr;
    const char* m_text = nullptr;  // null while not loaded
};

class CStringID {
public:
    // Loads "strings/string_mapping.dat"; false when it cannot be opened or is malformed.
    bool LoadAndInitStringMapping();

    std::vector<std::pair<int, const char*>> m_pairs;
    uint32_t m_count = 0;
    std::vector<char> m_buffer;
};

class CStringManager {
public:
    static constexpr int kLanguages = 11;

    CStringManager();
    virtual ~CStringManager();
    CStringManager(const CStringManager&) = delete;
    CStringManager& operator=(const CStringManager&) = delete;

    // Creates and loads the name map; 0 when the file cannot be read.
    int Init();
    // (Re)loads the packs of the current language; 0 when the file cannot be read or is
    // malformed (the packs already loaded stay).
    int RefreshPacks();

    static const char* GetString(int id);
    static const char* GetString(const char* name);
    // Told of every text looked up: its id, and its key when looked up by key (id -1 for a key
    // the name map lacks), so that a run can list the texts its screens ask for.
    using LookupObserver = void (*)(int id, const char* name);
    static void SetLookupObserver(LookupObserver observer) { s_lookupObserver = observer; }
    // Digits grouped the language's way; at most size bytes are written, always terminated.
    static void FormatNumber(int value, char* buffer, int size);
    static void FormatDate(unsigned long long seconds, char* buffer, int size);
    static void FormatDate(int year, int month, int day, char* buffer, int size);
    static void FormatDate(int month, int day, char* buffer, int size);

    static CStringManager* Get() { return s_instance; }
    static CStringManager* GetInstance() { return s_instance; }

    static int m_nLanguage;
    static CStringPack* m_pPacks;
    static int m_nPacks;
    static CStringID* m_stringId;

    static const char* const fileStringName[kLanguages];
    static const char* const s_dateFormat[kLanguages];
    static const char* const s_dateFormat_noyear[kLanguages];

private:
    static const char* Lookup(int id);

    static CStringManager* s_instance;
    static LookupObserver s_lookupObserver;
};

struct KqvLess {
    bool operator()(const kqv::string_t<32>& a, const kqv::string_t<32>& b) const
    {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    }
};

// Named tables of key-to-text strings per language, filled from web-portal replies.
class StringTable {
public:
    StringTable() = default;
    explicit StringTable(const kqv::string_t<32>& name) : m_name(name) {}

    // The text of a key, or the shared empty string.
    const kqv::string_t<32>& GetString(const kqv::string_t<32>& key) const;
    // The text of a key, or null when the key is missing.
    const kqv::string_t<32>* Find(const kqv::string_t<32>& key) const;
    void SetString(const kqv::string_t<32>& key, const kqv::string_t<32>& text);
    const kqv::string_t<32>& GetName() const { return m_name; }

private:
    kqv::string_t<32> m_name;
    std::map<kqv::string_t<32>, kqv::string_t<32>, KqvLess> m_strings;
};

class StringTableManager {
public:
    StringTableManager() = default;
    // A copy's current and default tables are its own tables of the same names.
    StringTableManager(const StringTableManager& other);
    StringTableManager& operator=(const StringTableManager& other);

    // The table of that name, created empty when missing.
    StringTable* AddStringTable(const kqv::string_t<32>& name);
    // The table of that name, or a shared empty table.
    const StringTable& GetStringTable(const kqv::string_t<32>& name) const;
    bool SetDefaultLang(MULTILANG lang);
    bool SetCurrentLang(MULTILANG lang);
    // The current table's text; the default table's when the current one lacks the key or, with
    // fallback, has an empty text for it.
    const kqv::string_t<32>& GetString(const kqv::string_t<32>& key, bool fallback) const;

    static const char* GetLangName(MULTILANG lang);

private:
    std::map<kqv::string_t<32>, StringTable, KqvLess> m_tables;
    StringTable* m_default = nullptr;
    StringTable* m_current = nullptr;
};
