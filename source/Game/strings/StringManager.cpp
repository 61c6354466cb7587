/*
 * Turns ids, names, numbers and dates into text for the language in m_nLanguage. Init fills the
 * name map and RefreshPacks the text packs; both are static, so the lookups need no object and
 * give markers until they are loaded. The language has to be set before RefreshPacks, which picks
 * the file by it, while numbers and dates read it at each call. The string tables at the end are
 * separate and keep their own current and default language.
 */
#include "Game/strings/StringManager.h"

#include "Game/strings/StringFiles.h"
#include "base/thread/Logger.h"

#include <cstdio>
#include <ctime>

int CStringManager::m_nLanguage = 0;
CStringPack* CStringManager::m_pPacks = nullptr;
int CStringManager::m_nPacks = 0;
CStringID* CStringManager::m_stringId = nullptr;
CStringManager* CStringManager::s_instance = nullptr;
CStringManager::LookupObserver CStringManager::s_lookupObserver = nullptr;

// Indexed by language number, in the same order as the two date format arrays below.
const char* const CStringManager::fileStringName[kLanguages] = {
    "strings/EN.bar", "strings/FR.bar", "strings/DE.bar", "strings/IT.bar", "strings/SP.bar", "strings/BR.bar",
    "strings/JP.bar", "strings/KR.bar", "strings/CN.bar", "strings/CNT.bar", "strings/VIE.bar"};

// The argument order is fixed by FormatDate: entry 0 takes month name, day, year; entries 1 to 5
// take day, month name, year; the rest take three numbers. A format whose conversions do not fit
// its group would read the wrong argument types.
const char* const CStringManager::s_dateFormat[kLanguages] = {
    "%s %d, %d", "%d %s %d", "%d. %s %d", "%d %s %d", "%d de %s de %d", "%d de %s, %d",
    "%d年%d月%d日", "%d년%d월%d일", "%d年%d月%d日", "%d年%d月%d日", "%d/%d/%d"};

const char* const CStringManager::s_dateFormat_noyear[kLanguages] = {
    "%s %d", "%d %s", "%d. %s", "%d %s", "%d de %s de", "%d de %s",
    "%d月%d日", "%d월%d일", "%d月%d日", "%d月%d日", "%d/%d"};

namespace {
const char kIdErr[] = "ID ERR!!";
const char kErr[] = "ERR!!";
const char kNotLoaded[] = "!!NOT LOADED!!";
const char kTooLarge[] = "!!id_too_large!!";

// A language number out of range counts as 0, so the result can index the arrays directly.
int Language()
{
    int k = CStringManager::m_nLanguage;
    return (k >= 0 && k < CStringManager::kLanguages) ? k : 0;
}

// One pack's bytes checked and copied into an aligned, zero-terminated buffer.
struct ParsedPack {
    std::unique_ptr<uint32_t[]> buffer;
    uint32_t count = 0;
    const unsigned char* offsets = nullptr;
    const char* text = nullptr;
};

bool ParsePack(const unsigned char* p, size_t size, ParsedPack& out, const char* file, int index)
{
    // The parsed pack keeps its null text, which Lookup reports as "!!NOT LOADED!!".
    if (size == 0) return true;  // a pack without text
    if (size < 4) {
        LOG_E("[%s] pack %d: %zu bytes, too short", file, index, size);
        return false;
    }
    uint64_t count = strfiles::Get32(p);
    if (4 + count * 4 > size) {
        LOG_E("[%s] pack %d: %llu offsets do not fit", file, index, (unsigned long long)count);
        return false;
    }
    size_t textSize = size - 4 - size_t(count) * 4;
    // All offsets are checked once here, so Lookup can follow them without a check of its own.
    for (uint64_t k = 0; k < count; ++k) {
        uint32_t off = strfiles::Get32(p + 4 + k * 4);
        if (off >= textSize) {
            LOG_E("[%s] pack %d: string %llu outside the pack", file, index, (unsigned long long)k);
            return false;
        }
    }
    // Rounds up with at least one spare byte: 10 bytes take 3 words (2 zero bytes after the data),
    // 8 bytes also take 3 (4 zero bytes).
    out.buffer.reset(new uint32_t[size / 4 + 1]);
    auto* bytes = reinterpret_cast<unsigned char*>(out.buffer.get());
    std::memcpy(bytes, p, size);
    std::memset(bytes + size, 0, (size / 4 + 1) * 4 - size);  // every text ends inside the buffer
    out.count = uint32_t(count);
    out.offsets = bytes + 4;
    out.text = reinterpret_cast<const char*>(bytes + 4 + count * 4);
    return true;
}
}  // namespace

CStringManager::CStringManager() { s_instance = this; }

CStringManager::~CStringManager()
{
    // Packs and name map are shared statics, so lookups after this give error markers.
    delete[] m_pPacks;
    m_pPacks = nullptr;
    m_nPacks = 0;
    delete m_stringId;
    m_stringId = nullptr;
    if (s_instance == this) s_instance = nullptr;
}

int CStringManager::Init()
{
    if (!m_stringId) m_stringId = new CStringID();
    return m_stringId->LoadAndInitStringMapping() ? 1 : 0;
}

bool CStringID::LoadAndInitStringMapping()
{
    const char* file = "strings/string_mapping.dat";
    std::vector<unsigned char> bytes;
    uint32_t count = 0;
    if (!strfiles::LoadCounted(file, 8, "pairs", bytes, count)) return false;
    size_t areaStart = 4 + size_t(count) * 8;
    size_t areaSize = bytes.size() - areaStart;
    std::vector<char> buffer(bytes.begin() + long(areaStart), bytes.end());
    // Ends the last name even when the file does not.
    buffer.push_back(0);
    std::vector<std::pair<int, uint32_t>> entries;
    entries.reserve(size_t(count));
    for (size_t k = 0; k < count; ++k) {
        int id = int(strfiles::Get32(bytes.data() + 4 + k * 8));
        uint32_t off = strfiles::Get32(bytes.data() + 8 + k * 8);
        if (off >= areaSize) {
            LOG_E("[%s] name %zu outside the file", file, k);
            return false;
        }
        entries.emplace_back(id, off);
    }
    // m_pairs points into m_buffer, so both are replaced together, and only after every offset has
    // passed; a failed reload keeps the old map.
    m_buffer = std::move(buffer);
    m_pairs.clear();
    m_pairs.reserve(entries.size());
    for (const auto& e : entries) m_pairs.emplace_back(e.first, m_buffer.data() + e.second);
    m_count = uint32_t(m_pairs.size());
    return true;
}

int CStringManager::RefreshPacks()
{
    const char* file = fileStringName[Language()];
    std::vector<unsigned char> bytes;
    if (!strfiles::Load(file, bytes)) return 0;
    if (bytes.size() < 2) {
        LOG_E("[%s] too short", file);
        return 0;
    }
    // This counts boundaries, not packs: n boundaries enclose n - 1 packs.
    int n = int16_t(strfiles::Get16(bytes.data()));
    if (n <= 0) {
        LOG_E("[%s] pack count %d", file, n);
        return 0;
    }
    // Pack data starts right after the boundary table; 12 boundaries put it at 2 + 48 = 50.
    size_t at = 2 + size_t(n) * 4;
    if (at > bytes.size()) {
        LOG_E("[%s] %d boundaries do not fit", file, n);
        return 0;
    }
    std::vector<ParsedPack> parsed(size_t(n - 1));
    for (int i = 0; i + 1 < n; ++i) {
        uint32_t b0 = strfiles::Get32(bytes.data() + 2 + size_t(i) * 4);
        uint32_t b1 = strfiles::Get32(bytes.data() + 2 + size_t(i + 1) * 4);
        // Only the differences between boundaries matter, as packs are read one after another from
        // at. Since at never passes the end of the file, the remaining size cannot wrap.
        if (b1 < b0 || b1 - b0 > bytes.size() - at) {
            LOG_E("[%s] pack %d: bad boundaries %u, %u", file, i, b0, b1);
            return 0;
        }
        if (!ParsePack(bytes.data() + at, b1 - b0, parsed[size_t(i)], file, i)) return 0;
        at += b1 - b0;
    }

    // The live packs are touched only from here on, after the whole file has parsed. The array is
    // reused when the count is unchanged.
    if (m_pPacks && m_nPacks != n - 1) {
        delete[] m_pPacks;
        m_pPacks = nullptr;
        m_nPacks = 0;
    }
    if (!m_pPacks && n - 1 > 0) {
        m_pPacks = new CStringPack[size_t(n - 1)];
        m_nPacks = n - 1;
    }
    for (int i = 0; i + 1 < n; ++i) {
        CStringPack& pack = m_pPacks[i];
        ParsedPack& p = parsed[size_t(i)];
        // Moving the unique_ptr leaves the heap block where it is, so the offset and text pointers
        // taken while parsing stay valid. The pack's previous buffer is freed here.
        pack.m_buffer = std::move(p.buffer);
        pack.m_count = p.count;
        pack.m_offsets = p.offsets;
        pack.m_text = p.text;
    }
    return 1;
}

const char* CStringManager::GetString(int id)
{
    if (s_lookupObserver) s_lookupObserver(id, nullptr);
    return Lookup(id);
}

const char* CStringManager::Lookup(int id)
{
    if (id < 0) return kIdErr;
    // Id 12293 (0x3005) is index 5 of pack 3.
    int pack = id >> 12;
    if (pack >= m_nPacks || !m_pPacks) return kErr;
    const CStringPack& p = m_pPacks[pack];
    if (!p.m_text) return kNotLoaded;
    uint32_t index = uint32_t(id) & 0xFFF;
    if (index >= p.m_count) return kTooLarge;
    return p.m_text + strfiles::Get32(p.m_offsets + index * 4);
}

const char* CStringManager::GetString(const char* name)
{
    if (!name) return kIdErr;
    // A linear search in which the first pair with the name wins. It goes on to Lookup rather than
    // GetString(int), so the observer hears of the text once, with its name.
    if (m_stringId)
        for (const auto& pr : m_stringId->m_pairs)
            if (std::strcmp(pr.second, name) == 0) {
                if (s_lookupObserver) s_lookupObserver(pr.first, name);
                return Lookup(pr.first);
            }
    if (s_lookupObserver) s_lookupObserver(-1, name);
    return kIdErr;
}

void CStringManager::FormatNumber(int value, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    // The sign is left out of the digit count, so -123 is not taken for four digits.
    const char* d = digits[0] == '-' ? digits + 1 : digits;
    int count = int(std::strlen(d));
    const int lang = Language();
    const bool spaced = lang == 1 || lang == 4;
    // French (1) and Spanish (4) group from five digits on: 1234 stays "1234" and 12345 becomes
    // "12 345". English gives "1,234", German "1.234".
    const bool group = count >= 5 || (count == 4 && !spaced);
    const char sep = spaced ? ' ' : (lang == 2 || lang == 3) ? '.' : ',';

    char grouped[24];
    int w = 0;
    if (d != digits) grouped[w++] = '-';
    for (int k = 0; k < count; ++k) {
        grouped[w++] = d[k];
        int after = count - 1 - k;
        // A separator follows a digit when a multiple of three digits remains. The longest result,
        // "-2,147,483,648", has 14 characters and fits.
        if (group && after > 0 && after % 3 == 0) grouped[w++] = sep;
    }
    grouped[w] = 0;
    std::snprintf(buffer, size_t(size), "%s", grouped);
}

void CStringManager::FormatDate(unsigned long long seconds, char* buffer, int size)
{
    // Only the low 32 bits count, read as signed: 0xFFFFFFFF means one second before the epoch.
    time_t t = time_t(int32_t(uint32_t(seconds)));
    struct tm parts {};
    localtime_r(&t, &parts);
    // tm counts years from 1900 and months from 0.
    FormatDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, buffer, size);
}

void CStringManager::FormatDate(int year, int month, int day, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    const int lang = Language();
    if (lang == 0)
        std::snprintf(buffer, size_t(size), s_dateFormat[lang], GetString(month + 5), day, year);
    else if (lang <= 5)
        std::snprintf(buffer, size_t(size), s_dateFormat[lang], day, GetString(month + 5), year);
    else
        std::snprintf(buffer, size_t(size), s_dateFormat[lang], year, month, day);
}

void CStringManager::FormatDate(int month, int day, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    const int lang = Language();
    if (lang == 0)
        std::snprintf(buffer, size_t(size), s_dateFormat_noyear[lang], GetString(month + 5), day);
    else if (lang <= 5)
        std::snprintf(buffer, size_t(size), s_dateFormat_noyear[lang], day, GetString(month + 5));
    else
        std::snprintf(buffer, size_t(size), s_dateFormat_noyear[lang], month, day);
}

// ---- string tables ----

namespace {
// Returned by reference for missing keys and tables, so they need static lifetime.
const kqv::string_t<32> s_emptyString;
const StringTable s_emptyTable;
}  // namespace

const kqv::string_t<32>& StringTable::GetString(const kqv::string_t<32>& key) const
{
    auto it = m_strings.find(key);
    return it == m_strings.end() ? s_emptyString : it->second;
}

const kqv::string_t<32>* StringTable::Find(const kqv::string_t<32>& key) const
{
    auto it = m_strings.find(key);
    return it == m_strings.end() ? nullptr : &it->second;
}

void StringTable::SetString(const kqv::string_t<32>& key, const kqv::string_t<32>& text) { m_strings[key] = text; }

StringTableManager::StringTableManager(const StringTableManager& other)
{
    *this = other;
}

StringTableManager& StringTableManager::operator=(const StringTableManager& other)
{
    if (this == &other)
        return *this;
    m_tables = other.m_tables;
    // The copied pointers would lead into the other manager's map, so each table is found again by
    // name in this one.
    const auto own = [this](const StringTable* table) -> StringTable* {
        if (!table)
            return nullptr;
        auto it = m_tables.find(table->GetName());
        return it == m_tables.end() ? nullptr : &it->second;
    };
    m_current = own(other.m_current);
    m_default = own(other.m_default);
    return *this;
}

StringTable* StringTableManager::AddStringTable(const kqv::string_t<32>& name)
{
    auto it = m_tables.find(name);
    // Map nodes do not move on insertion, so returned pointers and the current and default tables
    // survive later additions.
    if (it == m_tables.end()) it = m_tables.emplace(name, StringTable(name)).first;
    return &it->second;
}

const StringTable& StringTableManager::GetStringTable(const kqv::string_t<32>& name) const
{
    auto it = m_tables.find(name);
    return it == m_tables.end() ? s_emptyTable : it->second;
}

bool StringTableManager::SetDefaultLang(MULTILANG lang)
{
    auto it = m_tables.find(kqv::string_t<32>(GetLangName(lang)));
    // An unknown language clears the earlier choice instead of keeping it.
    m_default = it == m_tables.end() ? nullptr : &it->second;
    return m_default != nullptr;
}

bool StringTableManager::SetCurrentLang(MULTILANG lang)
{
    auto it = m_tables.find(kqv::string_t<32>(GetLangName(lang)));
    m_current = it == m_tables.end() ? nullptr : &it->second;
    return m_current != nullptr;
}

const kqv::string_t<32>& StringTableManager::GetString(const kqv::string_t<32>& key, bool fallback) const
{
    const kqv::string_t<32>* text = m_current ? m_current->Find(key) : nullptr;
    if (text && (!fallback || !text->empty())) return *text;
    // Reached when the key is missing, whatever fallback says, or when its text is empty and
    // fallback is set. If the current table is also the default, a second search would find
    // nothing new.
    if (m_default && m_default != m_current) return m_default->GetString(key);
    return text ? *text : s_emptyString;
}

const char* StringTableManager::GetLangName(MULTILANG lang)
{
    static const char* const names[] = {"en", "fr", "de", "it", "es", "br", "ja", "ko", "zh", "cnt", "vi", ""};
    int k = int(lang);
    // Value 11 has an empty name; numbers outside 0 to 11 count as English.
    if (k >= 0 && k <= 11) return names[k];
    return "en";
}
