#pragma once
// The per-device settings that any part of the game reads and writes, with or without screens
// (class-wide; any thread). The lobby's menu manager offers them under its own name.
#include "base/thread/Mutex.h"
#include "base/utils/kqvString.h"

#include <cstddef>
#include <map>
#include <string>

class CLocalConfig {
public:
    typedef std::map<kqv::string_t<32>, kqv::string_t<16>> LocalCfgMap;

    // Replaces the settings by the file's content; a missing file leaves none.
    static void _LoadLocalConfig();
    // Writes every setting, in key order, to the file; false (logged) when it cannot be
    // written, and the old file stays as it was.
    static bool _SaveLocalConfig();
    // Copies the value into out (at most size - 1 bytes, cut at a character boundary) and
    // returns true; false and out untouched when the key is missing.
    static bool GetLocalConfig(const char* key, char* out, size_t size);
    template <size_t N>
    static bool GetLocalConfig(const char* key, char (&out)[N])
    {
        return GetLocalConfig(key, out, N);
    }
    // In memory only; callers save when the change must survive. A key with white space or a
    // value with a line break would break the file and is refused.
    static void SetLocalConfig(const char* key, const char* value);
    static void ReleaseLocalConfig();
    // The settings file in the documents directory.
    static std::string LocalConfigPath();

    static LocalCfgMap s_localCfgMap;
    // The last save failed: the next change saves again (under the settings lock).
    static bool s_localCfgUnsaved;
    static Mutex s_mutexLocalCfgMap;
};
