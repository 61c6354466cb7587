// The per-device settings: one "key value" line per entry, in key order, in the documents
// directory. Every operation holds the recursive settings lock for its whole duration.
#include "Game/ui/LocalConfig.h"

#include "Game/game/Game.h"
#include "base/io/AtomicFile.h"
#include "base/thread/Logger.h"

#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

CLocalConfig::LocalCfgMap CLocalConfig::s_localCfgMap;
Mutex CLocalConfig::s_mutexLocalCfgMap;
bool CLocalConfig::s_localCfgUnsaved = false;

namespace {

// A settings file is a few kilobytes; anything far larger is not ours.
constexpr std::streamoff kMaxConfigBytes = 1 << 20;

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

// The longest prefix of text that fits in room bytes without splitting a UTF-8 character.
size_t FitUtf8(std::string_view text, size_t room)
{
    if (text.size() <= room)
        return text.size();
    size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

std::string CLocalConfig::LocalConfigPath()
{
    const std::string dir = Game::GetDocumentDirectory();
    return dir.empty() ? std::string() : dir + "LocalConfig.cnfg";
}

void CLocalConfig::_LoadLocalConfig()
{
    ScopedLock<Mutex> lock(s_mutexLocalCfgMap);
    s_localCfgMap.clear();
    s_localCfgUnsaved = false;
    const std::string path = LocalConfigPath();
    if (path.empty())
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    in.seekg(0, std::ios::end);
    if (in.tellg() > kMaxConfigBytes) {
        LOG_E("config file %s is too large; the settings start empty", path.c_str());
        return;
    }
    in.seekg(0, std::ios::beg);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (line.empty() || space == std::string::npos)
            continue;
        // "key \n" holds an empty value; a last "key " without its line feed holds nothing.
        if (space + 1 == line.size() && in.eof())
            continue;
        // A repeated key keeps the later value.
        s_localCfgMap[kqv::string_t<32>(std::string_view(line).substr(0, space))] =
            kqv::string_t<16>(std::string_view(line).substr(space + 1));
    }
}

bool CLocalConfig::_SaveLocalConfig()
{
    ScopedLock<Mutex> lock(s_mutexLocalCfgMap);
    std::string text;
    for (const auto& [key, value] : s_localCfgMap) {
        text.append(key.c_str(), (size_t)key.length());
        text += ' ';
        text.append(value.c_str(), (size_t)value.length());
        text += '\n';
    }
    const std::string path = LocalConfigPath();
    // Without a documents directory (tools, tests) the settings live in memory only.
    if (path.empty())
        return false;
    if (!fileio::WriteFileAtomically(path, text, false, false)) {
        // The settings stay in memory; the next change writes them all again.
        LOG_E("settings not saved to %s: retried at the next change", path.c_str());
        s_localCfgUnsaved = true;
        return false;
    }
    s_localCfgUnsaved = false;
    return true;
}

bool CLocalConfig::GetLocalConfig(const char* key, char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    ScopedLock<Mutex> lock(s_mutexLocalCfgMap);
    const auto it = s_localCfgMap.find(kqv::string_t<32>(OrEmpty(key)));
    if (it == s_localCfgMap.end())
        return false;
    std::string_view value = it->second.view();
    if (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.remove_suffix(1);
    const size_t n = FitUtf8(value, size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return true;
}

void CLocalConfig::SetLocalConfig(const char* key, const char* value)
{
    key = OrEmpty(key);
    value = OrEmpty(value);
    if (std::strpbrk(key, " \n\r") || std::strpbrk(value, "\n\r")) {
        LOG_W("setting \"%s\" refused: it would break the settings file", key);
        return;
    }
    ScopedLock<Mutex> lock(s_mutexLocalCfgMap);
    s_localCfgMap[kqv::string_t<32>(key)] = kqv::string_t<16>(value);
    if (s_localCfgUnsaved)
        _SaveLocalConfig();
}

void CLocalConfig::ReleaseLocalConfig()
{
    ScopedLock<Mutex> lock(s_mutexLocalCfgMap);
    s_localCfgMap.clear();
    s_localCfgUnsaved = false;
}
