/*
 * Measures named sections and turns them into a text table once per dump. profileBegin finds or
 * claims a section record, profileEnd adds the elapsed seconds to it, and dumpOutputToBuffer folds
 * the totals into the history, prints them and clears the sections. Both record tables fill from
 * the front and are only cleared whole, so the first unused record ends a search. A section must
 * be ended before the dump to be counted in it.
 */
#include "Common/profile/Profile.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
std::atomic<uint32_t (*)()> s_testClock{nullptr};

const char kSeparator[] = "-----------------------------\n";
} // namespace

uint32_t CProfile::currentMicroSeconds()
{
    // Ticks are nanoseconds of the monotonic clock; the factor turns them into microseconds.
    static const uint64_t sSystemStartTime = [] {
        // Runs once, on the first call, so later readings are offsets from that moment.
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    }();
    static const double sMicroSecondsPerTick = 0.001;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ticks = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
    // Adding 0.5 makes the truncation below round to nearest: 1,600 ns gives 1.6 + 0.5 = 2.1,
    // hence 2.
    double us = static_cast<double>(ticks - sSystemStartTime) * sMicroSecondsPerTick + 0.5;
    // The step through 64 bits matters: converting a double too large for uint32_t directly is
    // undefined, whereas narrowing an integer wraps, here about every 71.6 minutes.
    return static_cast<uint32_t>(static_cast<uint64_t>(us));
}

void CProfile::SetClockForTesting(uint32_t (*clock)())
{
    s_testClock.store(clock);
}

uint32_t CProfile::Now()
{
    uint32_t (*clock)() = s_testClock.load();
    return clock ? clock() : currentMicroSeconds();
}

CProfile::CProfile()
{
    // Both times start equal, so the first dump measures its frame rate from construction.
    m_prevDumpTime = Now();
    m_curDumpTime = m_prevDumpTime;
}

bool CProfile::SameName(const char* stored, const char* name)
{
    // Compares 255 characters, the most CopyName can store, so a longer name still matches its own
    // truncated copy. Null counts as the empty name.
    return std::strncmp(stored, name ? name : "", kNameSize - 1) == 0;
}

void CProfile::CopyName(char* out, const char* name)
{
    std::snprintf(out, kNameSize, "%s", name ? name : "");
}

void CProfile::profileBegin(const char* group, const char* name)
{
    if (!m_bEnabled)
        return;
    for (ProfileSection& s : m_sections) {
        if (!s.inUse)
            break;
        if (SameName(s.name, name)) {
            // Only the start is reset; accumulated stays, so runs of 2 ms and 3 ms in one frame
            // add up to 5 ms.
            s.start = Now();
            return;
        }
    }
    ProfileSection* free = nullptr;
    for (ProfileSection& s : m_sections) {
        if (!s.inUse) {
            free = &s;
            break;
        }
    }
    // With all 128 records taken the section goes untimed, and its profileEnd finds no match.
    if (free == nullptr)
        return;
    // Group names outlive the dumps, which keeps a group's index stable for the history records
    // that store it. The slot stays -1 when other names fill the table, and GroupVisible hides
    // that value.
    int slot = -1;
    for (int g = 0; g < kMaxGroups; ++g) {
        if (m_groupNames[g][0] == '\0') {
            CopyName(m_groupNames[g], group);
            slot = g;
            break;
        }
        if (SameName(m_groupNames[g], group)) {
            slot = g;
            break;
        }
    }
    free->group = slot;
    CopyName(free->name, name);
    free->inUse = true;
    free->accumulated = 0;
    free->start = Now();
}

void CProfile::profileEnd(const char* name)
{
    if (!m_bEnabled)
        return;
    // The clock is read before the search so that the lookup is not charged to the section.
    uint32_t now = Now();
    for (ProfileSection& s : m_sections) {
        if (!s.inUse)
            break;
        if (SameName(s.name, name)) {
            // Unsigned subtraction stays right across the 32-bit wrap: start 4294967290 and now 10
            // give 16 microseconds.
            s.accumulated += static_cast<float>(static_cast<uint32_t>(now - s.start) * 0.000001);
            return;
        }
    }
}

CProfile::ProfileHistory* CProfile::storeProfileInHistory(int group, const char* name, float value, float, float,
                                                          float)
{
    if (!m_bEnabled)
        return nullptr;
    for (ProfileHistory& h : m_history) {
        if (!h.inUse)
            break;
        if (SameName(h.name, name)) {
            h.current = value;
            // A moving average: an old average of 10 and a new value of 20 give 4 + 8 = 12.
            h.average = 0.2f * value + 0.8f * h.average;
            if (value > h.maximum)
                h.maximum = value;
            return &h;
        }
    }
    for (ProfileHistory& h : m_history) {
        if (!h.inUse) {
            CopyName(h.name, name);
            h.group = group;
            h.inUse = true;
            // The first sample seeds all three figures, so the average need not climb from zero.
            h.average = h.maximum = h.current = value;
            h.countdown = 0;
            return &h;
        }
    }
    return nullptr;
}

bool CProfile::GroupVisible(int group) const
{
    // The mask has two 32-bit words, so groups from 64 up are hidden like -1. Group 37 is bit 5 of
    // word 1.
    if (group < 0 || group > 63)
        return false;
    return (m_groupMask[group / 32] >> (group % 32)) & 1u;
}

void CProfile::Append(const char* line)
{
    int len = static_cast<int>(std::strlen(line));
    // One byte is kept for the terminator, so the text holds at most 4,095 characters. A line that
    // does not fit is dropped whole, though a shorter one may still follow.
    if (m_outputLength + len >= kOutputSize)
        return;
    std::memcpy(m_output + m_outputLength, line, static_cast<size_t>(len));
    m_outputLength += len;
    m_output[m_outputLength] = '\0';
}

void CProfile::FreeSections()
{
    for (ProfileSection& s : m_sections)
        s = ProfileSection();
}

void CProfile::FreeHistory()
{
    for (ProfileHistory& h : m_history)
        h = ProfileHistory();
    m_fpsSpare = ProfileHistory();
}

void CProfile::dumpOutputToBuffer()
{
    if (!m_bEnabled)
        return;
    m_curDumpTime = Now();
    m_outputLength = 0;
    m_output[0] = '\0';

    char line[3 * kNameSize];
    std::snprintf(line, sizeof line, "%5s:\t %5s:\t %s\n", "Cur", "Max", "Profile Name");
    Append(line);
    Append(kSeparator);

    for (ProfileSection& s : m_sections) {
        if (!s.inUse)
            break;
        ProfileHistory* h = storeProfileInHistory(s.group, s.name, s.accumulated, 0, 0, 0);
        // Only sections that took time renew their countdown. This same dump uses up the first of
        // the 120, leaving 119 more.
        if (s.accumulated > 0 && h != nullptr)
            h->countdown = kDisplayDumps;
    }

    for (ProfileHistory& h : m_history) {
        if (!h.inUse)
            break;
        if (h.countdown < 1)
            continue;
        if (GroupVisible(h.group)) {
            char cur[64];
            char max[64];
            std::snprintf(cur, sizeof cur, "%3.1f", h.current * 1000.0f);
            std::snprintf(max, sizeof max, "%3.1f", h.maximum * 1000.0f);
            std::snprintf(line, sizeof line, "%5s:\t %5s:\t %s\n", cur, max, h.name);
            if (!m_bHideSmall || h.current * 1000.0f > 0.01f)
                Append(line);
        }
        // Counts down even when the group is hidden or the line was omitted as too small.
        --h.countdown;
    }
    Append(kSeparator);

    // Two dumps within the same microsecond give no frame rate; the record keeps its last one.
    uint32_t elapsed = m_curDumpTime - m_prevDumpTime;
    ProfileHistory* fps = nullptr;
    for (ProfileHistory& h : m_history) {
        if (!h.inUse)
            break;
        if (SameName(h.name, "FPS")) {
            fps = &h;
            break;
        }
    }
    if (elapsed != 0) {
        // 16,667 microseconds between dumps gives a rate of about 60.
        float rate = static_cast<float>(1.0 / (elapsed * 0.000001));
        fps = storeProfileInHistory(-1, "FPS", rate, 0, 0, 0);
        // Profiling is known to be enabled here, so null can only mean a full history; the spare
        // record then follows the same averaging.
        if (fps == nullptr) {
            fps = &m_fpsSpare;
            if (!fps->inUse) {
                CopyName(fps->name, "FPS");
                fps->inUse = true;
                fps->group = -1;
                fps->average = fps->maximum = fps->current = rate;
            } else {
                fps->current = rate;
                fps->average = 0.2f * rate + 0.8f * fps->average;
                if (rate > fps->maximum)
                    fps->maximum = rate;
            }
        }
    } else if (fps == nullptr && m_fpsSpare.inUse) {
        fps = &m_fpsSpare;
    }
    char avg[64];
    std::snprintf(avg, sizeof avg, "%3.1f", fps ? fps->average : 0.0f);
    std::snprintf(line, sizeof line, "%5s:\t %s\n", avg, "FPS");
    Append(line);

    // Frees the records for the next frame; a section still open now loses its start time.
    FreeSections();
    m_prevDumpTime = m_curDumpTime;
}

void CProfile::profileEnable(bool on)
{
    // Setting the current state again must not wipe the history.
    if (m_bEnabled == on)
        return;
    m_bEnabled = on;
    if (on)
        FreeSections();
    FreeHistory();
}
