/*
 * Installs itself as the engine's logger for its lifetime and keeps each line with its level in
 * two parallel vectors that tests search. The logging overloads all end in add, which appends
 * under the mutex that the queries and clear also take. The destructor puts back the logger found
 * at construction, so nested recorders must be destroyed in reverse order.
 */
#pragma once
// Captures the engine log (eng::os::Printer) for the image and pixel tests.
#include "eng/os/Printer.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace testkit {

class ImageLogRecorder : public eng::ILogger {
public:
    ImageLogRecorder() : m_previous(eng::os::Printer::Logger) { eng::os::Printer::Logger = this; }
    ~ImageLogRecorder() override { eng::os::Printer::Logger = m_previous; }
    ImageLogRecorder(const ImageLogRecorder&) = delete;
    ImageLogRecorder& operator=(const ImageLogRecorder&) = delete;

    // Stays at debug, since setLogLevel ignores its argument.
    eng::ELOG_LEVEL getLogLevel() const override { return eng::ELL_DEBUG; }
    void setLogLevel(eng::ELOG_LEVEL) override {}
    void log(const char* text, eng::ELOG_LEVEL level) override { add(level, text); }
    // Text "load" with hint "a.png" is stored as "load|a.png"; a null hint still leaves the bar,
    // "load|".
    void log(const char* text, const char* hint, eng::ELOG_LEVEL level) override
    {
        add(level, std::string(text) + "|" + (hint ? hint : ""));
    }
    void logv(eng::ELOG_LEVEL level, const char* format, va_list args) override
    {
        // Longer messages are cut to 511 characters plus the terminator, so a search for text
        // beyond that finds nothing.
        char buf[512];
        std::vsnprintf(buf, sizeof(buf), format, args);
        add(level, buf);
    }

    // True when a line of this level (or any level for -1) contains the text.
    bool contains(const std::string& text, int level = -1) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if ((level < 0 || levels[i] == level) && lines[i].find(text) != std::string::npos)
                return true;
        return false;
    }
    bool hasError() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int l : levels)
            if (l == eng::ELL_ERROR)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.clear();
        levels.clear();
    }

    std::vector<std::string> lines;
    std::vector<int> levels;

private:
    // Background loads log from worker threads.
    void add(eng::ELOG_LEVEL level, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.push_back(text);
        levels.push_back((int)level);
    }

    eng::ILogger* m_previous;
    mutable std::mutex m_mutex;
};

} // namespace testkit
