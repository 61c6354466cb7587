#pragma once
#include "base/thread/RwLock.h"
#include "base/thread/Singleton.h"

#include <atomic>
#include <string>
#include <vector>

// Process-wide log front end. Letters: 'E' error, 'W' warning, 'N' notice,
// 'I' information, 'S' bare line, 'C' notice always written.
// Each accepted line is written to standard output by the calling thread.
class Logger : public Singleton<Logger> {
public:
    Logger();
    ~Logger() override;

    static void Log(const char* file, const char* function, int line, char letter, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    void SetLevel(int level) { m_level = level; }
    int GetLevel() const { return m_level; }

    // Rank of a level letter: 'S'/'C' 0, 'E' 1, 'W' 2, 'N' 3, 'I' 4, others 5.
    static int Rank(char letter);
    // Builds one line as written (without the colour prefix); exposed for tests.
    static std::string FormatLine(char letter, const char* file, const char* function, int line, const char* message,
                                  int discarded, bool withTime);

private:
    void Write(const char* file, const char* function, int line, char letter, const char* message);

    std::atomic<int> m_level{6};
    std::atomic<int> m_discarded{0};
    bool m_console = true;
};

#define LOG_E(...) Logger::Log(__FILE__, __func__, __LINE__, 'E', __VA_ARGS__)
#define LOG_W(...) Logger::Log(__FILE__, __func__, __LINE__, 'W', __VA_ARGS__)
#define LOG_N(...) Logger::Log(__FILE__, __func__, __LINE__, 'N', __VA_ARGS__)
#define LOG_I(...) Logger::Log(__FILE__, __func__, __LINE__, 'I', __VA_ARGS__)
#define LOG_S(...) Logger::Log(__FILE__, __func__, __LINE__, 'S', __VA_ARGS__)
#define LOG_C(...) Logger::Log(__FILE__, __func__, __LINE__, 'C', __VA_ARGS__)
