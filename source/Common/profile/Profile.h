#pragma once
#include "base/thread/Singleton.h"

#include <cstdint>

// Frame profiler: named sections timed between profileBegin and profileEnd, folded once per
// frame into a per-section history and written out as a text table. Game thread only.
class CProfile : public Singleton<CProfile> {
public:
    static constexpr int kMaxSections = 128;
    static constexpr int kMaxGroups = 128;
    static constexpr int kMaxHistory = 128;
    static constexpr int kNameSize = 256;
    static constexpr int kOutputSize = 4096;
    // Dumps a section stays listed after the last frame in which it took time.
    static constexpr int kDisplayDumps = 120;

    struct ProfileSection {
        bool inUse = false;
        int group = -1;
        char name[kNameSize] = {};
        uint32_t start = 0;   // microseconds
        float accumulated = 0; // seconds
    };

    struct ProfileHistory {
        bool inUse = false;
        int group = -1;
        char name[kNameSize] = {};
        float average = 0;
        float maximum = 0;
        float current = 0;
        int countdown = 0;
    };

    CProfile();
    ~CProfile() override = default;

    void profileBegin(const char* group, const char* name);
    void profileEnd(const char* name);
    void profileEnable(bool on);
    void dumpOutputToBuffer();
    const char* getOutputBuffer() const { return m_output; }
    // The last three arguments play no part.
    ProfileHistory* storeProfileInHistory(int group, const char* name, float value, float, float, float);

    // Monotonic microseconds since the first call, wrapping at 32 bits.
    static uint32_t currentMicroSeconds();
    // Tests replace the clock; null restores the real one.
    static void SetClockForTesting(uint32_t (*clock)());

    // Set directly by the profiler's users.
    bool m_bEnabled = false;
    bool m_bHideSmall = false;  // omit sections of 0.01 ms or less
    uint32_t m_groupMask[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};

    const ProfileSection& GetSection(int i) const { return m_sections[i]; }
    const ProfileHistory& GetHistory(int i) const { return m_history[i]; }
    const char* GetGroupName(int i) const { return m_groupNames[i]; }

private:
    static uint32_t Now();
    bool GroupVisible(int group) const;
    void Append(const char* line);
    void FreeSections();
    void FreeHistory();
    static bool SameName(const char* stored, const char* name);
    static void CopyName(char* out, const char* name);

    ProfileSection m_sections[kMaxSections];
    char m_groupNames[kMaxGroups][kNameSize] = {};
    ProfileHistory m_history[kMaxHistory];
    // Stands in for the frame-rate record when every history record is taken.
    ProfileHistory m_fpsSpare;
    char m_output[kOutputSize] = {};
    int m_outputLength = 0;
    uint32_t m_prevDumpTime = 0;
    uint32_t m_curDumpTime = 0;
};
