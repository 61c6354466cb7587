#pragma once
// The lobby's menu manager: the movie "ui/LGM.swf" with the screens from login to the home
// aquarium, the start-up flow over the lobby flags, the focus mask and the plain background,
// the kick notice, and the per-device settings that any part of the game reads and writes.
#include "Game/menu/BaseMenu.h"
#include "base/thread/Mutex.h"
#include "base/thread/Singleton.h"
#include "base/utils/kqvString.h"

#include <cstddef>
#include <map>

class LGM : public BaseMenu, public Singleton<LGM> {
public:
    typedef std::map<kqv::string_t<32>, kqv::string_t<16>> LocalCfgMap;

    LGM();
    ~LGM() override;

    // ---- per-device settings (class-wide; any thread) ----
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
    static Mutex s_mutexLocalCfgMap;
};
