/*
 * Works out the machine's model, system version, memory size and preferred language from uname,
 * sysconf and the environment. DetectDeviceSDK fills the plain globals that the model getters
 * read, so it has to run before them. The memory query and its cached result are atomics, and the
 * query can be replaced. The language lookup keeps no state and reads the environment at each
 * call.
 */
#include "Game/app/DeviceInfo.h"

#include "base/thread/Logger.h"
#include "vkrn_client/DeviceIdentity.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

std::string s_machineName;
bool g_isDeviceiPad = false;
bool g_isDevice2Gor3G = false;
bool g_isLowerDevice = false;
int g_sdkVersionMajor = 0;
int g_sdkVersionMinor = 0;

namespace {
std::atomic<uint64_t (*)()> s_memoryQuery{nullptr};
std::atomic<uint64_t> s_cachedMemory{0};

uint64_t SystemPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure, which the unsigned casts would turn into a huge size; 0 stands
    // for unknown.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return (uint64_t)pages * (uint64_t)pageSize;
}
} // namespace

void SetDeviceFlagsFromMachineName(const std::string& name)
{
    g_isDeviceiPad = false;
    bool iPod1 = false, iPod2 = false, iPhone1 = false;
    if (name.find("iPad") != std::string::npos) {
        g_isDeviceiPad = true;
    } else if (name.find("iPod") != std::string::npos) {
        if (name.find("iPod1") != std::string::npos)
            iPod1 = true;
        else if (name.find("iPod2") != std::string::npos)
            iPod2 = true;
    } else if (name.find("iPhone1") != std::string::npos) {
        iPhone1 = true;
    }
    g_isDevice2Gor3G = iPhone1 || iPod1 || iPod2;
}

void DetectDeviceSDK(const char* configuredModel)
{
    utsname u;
    const bool haveUname = uname(&u) == 0;
    g_sdkVersionMajor = 0;
    g_sdkVersionMinor = 0;
    if (haveUname) {
        int major = 0, minor = 0;
        // One number is enough: release "6.8.0" gives 6 and 8, while a bare "23" gives 23 and 0.
        if (std::sscanf(u.release, "%d.%d", &major, &minor) >= 1) {
            g_sdkVersionMajor = major;
            g_sdkVersionMinor = minor;
        }
    }
    if (configuredModel && *configuredModel)
        s_machineName = configuredModel;
    else
        s_machineName = haveUname ? u.machine : "";
    if (s_machineName.size() > 31)
        s_machineName.resize(31);
    SetDeviceFlagsFromMachineName(s_machineName);
    // The platform client sends the model with its device record.
    vkrn::SetMachineName(s_machineName.c_str());
}

const char* GetMachineName()
{
    return s_machineName.c_str();
}

bool IsDevice_iPad()
{
    return g_isDeviceiPad;
}

uint64_t QueryPhysicalMemory()
{
    uint64_t (*query)() = s_memoryQuery.load();
    return query ? query() : SystemPhysicalMemory();
}

void SetPhysicalMemoryQuery(uint64_t (*query)())
{
    // Dropping the cached size makes the next IsLowMemory256 ask the new query.
    s_memoryQuery.store(query);
    s_cachedMemory.store(0);
}

bool IsLowMemorySize(uint64_t bytes)
{
    // This is 256 x 1024 x 1024 bytes, inclusive; an unknown size of 0 passes too.
    return bytes <= 268435456ull;
}

bool IsLowMemory256()
{
    uint64_t bytes = s_cachedMemory.load();
    if (bytes == 0) {
        bytes = QueryPhysicalMemory();
        if (bytes > 0)
            s_cachedMemory.store(bytes);
    }
    return IsLowMemorySize(bytes);
}

std::string LanguageFromLocale(const char* locale)
{
    if (!locale || !*locale)
        return std::string();
    std::string name(locale);
    const size_t cut = name.find_first_of(".@:");
    if (cut != std::string::npos)
        name.resize(cut);
    // Tested after the cut, so "C.UTF-8" counts as no language just as "C" does.
    if (name.empty() || name == "C" || name == "POSIX")
        return std::string();
    std::string lang = name, region;
    const size_t sep = name.find_first_of("_-");
    if (sep != std::string::npos) {
        lang = name.substr(0, sep);
        region = name.substr(sep + 1);
    }
    // Chinese is split by script: "zh_TW" gives zh-Hant, "zh_CN" or plain "zh" gives zh-Hans.
    // Other languages lose their region, so "vi_VN" gives "vi".
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO" || region == "Hant")
            return "zh-Hant";
        return "zh-Hans";
    }
    return lang;
}

std::string PreferredDeviceLanguage()
{
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string first(list);
        const size_t colon = first.find(':');
        if (colon != std::string::npos)
            first.resize(colon);
        std::string lang = LanguageFromLocale(first.c_str());
        if (!lang.empty())
            return lang;
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // The first non-empty variable decides even when it names no language: LC_ALL=C gives an
        // empty result although LANG is vi_VN.
        if (value && *value)
            return LanguageFromLocale(value);
    }
    return std::string();
}
