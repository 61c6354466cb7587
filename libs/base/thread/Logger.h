#pragma once
#include "base/thread/RwLock.h"
#include "base/thread/Singleton.h"
#include "base/thread/Thread.h"
#include "base/thread/ThreadSafeBlockQueue.h"
#include "base/utils/kqvString.h"

#include <atomic>
#include <ctime>
#include <fstream>
#include <string>

// Process-wide log front end. Letters: 'E' error (with source position),
// 'W' warning, 'N' notice, 'I' information, 'S' bare line, 'C' notice that is
// always written, 'D' debug. A line is written when its rank ('S'/'C' 0, 'E' 1,
// 'W' 2, 'N' 3, 'I' 4, others 5, 'D' 7) is not above the level (6 at start), so
// debug lines cost nothing until the level is raised to 7.
//
// Unless the logger thread has been started, each accepted line goes to
// standard output at once, on the calling thread, after its colour prefix (only when standard
// output is a terminal, so files and pipes get plain text).
// With the thread started, lines are queued and written by it to a daily file
// (directory/name.YYYY_MM_DD.log) or to the system log, echoed to the console.
class Logger : public Thread, public Singleton<Logger> {
public:
    Logger();
    ~Logger() override;

    static void Log(const char* file, const char* function, int line, char letter, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    void SetLevel(int level) { m_level = level; }
    int GetLevel() const { return m_level; }

    static int Rank(char letter);
    // Console colour prefix of a letter ("" for 'S').
    static const char* ColourOf(char letter);
    // One line as written, without the colour prefix: "L|time|message[ (FILE:..)][ (discard: n)]\n".
    static std::string FormatLine(char letter, const char* file, const char* function, int line, const char* message,
                                  int discarded, bool withTime);
    // What the system-log step sends for a queued line, and with which priority;
    // untyped is set when the line's type letter is unknown (sent as "(error log type)...").
    static std::string SysLogText(const std::string& line, bool console, int* priority, bool* untyped);

    // Settings for thread mode; change them only while the logger thread is stopped.
    void SetConsole(bool on) { m_console = on; }
    // Colour prefixes on console lines; on by default only when standard output is a terminal.
    void SetColour(bool on) { m_colour = on; }
    bool GetColour() const { return m_colour; }
    void SetLogToFile(bool on) { m_file = on; }
    void SetName(const char* name) { m_name = name; }
    void SetDirectory(const char* directory) { m_directory = directory; }
    // directory + "/" + name + "." + "%Y_%m_%d" + ".log"
    std::string LogFilePath(const std::tm& utc) const;
    size_t GetQueueLength() const { return m_queue.Size(); }

    const char* GetThreadName() override { return "Logger"; }

protected:
    int _Prepare() override;
    int _Kernel() override;
    int _Finish() override;

private:
    static void AppendLine(std::string& out, char letter, const char* file, const char* function, int line,
                           const char* message, int discarded, bool withTime);
    void Console(const std::string& line, char letter);
    std::string* TakeString();
    void GiveBack(std::string* s);
    int Step(long waitMS);
    int FileStep(long waitMS);
    int SysLogStep(long waitMS);
    void SwitchFile(const std::tm& utc);

    std::atomic<int> m_level{6};
    std::atomic<int> m_discarded{0};
    std::atomic<bool> m_console{true};
    std::atomic<bool> m_file{false};
    std::atomic<bool> m_colour;
    kqv::string_t<32> m_name;
    kqv::string_t<32> m_directory;
    int m_currentDay = 0;
    std::ofstream m_logFile;
    ThreadSafeBlockQueue<std::string*> m_queue;

    static constexpr int kPoolSize = 256;
    RwLock m_poolLock;
    std::string* m_pool[kPoolSize] = {};
    int m_poolCount = 0;
};

#define LOG_E(...) Logger::Log(__FILE__, __func__, __LINE__, 'E', __VA_ARGS__)
#define LOG_W(...) Logger::Log(__FILE__, __func__, __LINE__, 'W', __VA_ARGS__)
#define LOG_N(...) Logger::Log(__FILE__, __func__, __LINE__, 'N', __VA_ARGS__)
#define LOG_I(...) Logger::Log(__FILE__, __func__, __LINE__, 'I', __VA_ARGS__)
#define LOG_S(...) Logger::Log(__FILE__, __func__, __LINE__, 'S', __VA_ARGS__)
#define LOG_D(...) Logger::Log(__FILE__, __func__, __LINE__, 'D', __VA_ARGS__)
#define LOG_C(...) Logger::Log(__FILE__, __func__, __LINE__, 'C', __VA_ARGS__)
