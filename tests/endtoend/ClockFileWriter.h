#pragma once
// The run's time for the local server: a file of eight bytes (the milliseconds, little-endian)
// mapped into this process and rewritten after each simulated frame, which reef_server's
// --clock-file reads for its matches and its put-off replies.
#include <cstdint>
#include <string>

namespace testkit {

class ClockFileWriter {
public:
    // Makes the file at `path` holding 0; Ok() says whether that worked.
    explicit ClockFileWriter(std::string path);
    ~ClockFileWriter();
    ClockFileWriter(const ClockFileWriter&) = delete;
    ClockFileWriter& operator=(const ClockFileWriter&) = delete;

    bool Ok() const { return m_map != nullptr; }
    const std::string& Path() const { return m_path; }
    // Stores `ms` in one aligned write, so the reader never sees half of it.
    void Write(uint64_t ms);

private:
    std::string m_path;
    uint64_t* m_map = nullptr;
};

} // namespace testkit
