#pragma once
#include <cstdint>
#include <string>

// What the client knows of the machine it runs on.
extern std::string s_machineName;
extern bool g_isDeviceiPad;
extern bool g_isDevice2Gor3G;
// Lower-performance devices: entity groups place no effects.
extern bool g_isLowerDevice;
extern int g_sdkVersionMajor;
extern int g_sdkVersionMinor;

// Reads the machine name (uname's machine, unless a configured one is given), the system
// version and the device flags.
void DetectDeviceSDK(const char* configuredModel = nullptr);
// The device flags of a machine name: only iPads, first iPhones and first or second iPod
// touches are told apart.
void SetDeviceFlagsFromMachineName(const std::string& name);

const char* GetMachineName();
bool IsDevice_iPad();

// Physical memory in bytes, 0 when it cannot be read.
uint64_t QueryPhysicalMemory();
// At most 256 MiB of physical memory. Cached once a positive size was read; a failed query
// counts as low memory and is tried again at the next call.
bool IsLowMemory256();
// The rule on a given size (0: the query failed).
bool IsLowMemorySize(uint64_t bytes);
// Replaces the memory query (tests); null brings the system's back.
void SetPhysicalMemoryQuery(uint64_t (*query)());

// The device's first preferred language as the platform names it ("en", "zh-Hans",
// "zh-Hant", "vi", ...), from a POSIX locale name such as "zh_TW.UTF-8". Empty for none.
std::string LanguageFromLocale(const char* locale);
// From the environment: LANGUAGE (first entry), LC_ALL, LC_MESSAGES, LANG.
std::string PreferredDeviceLanguage();
