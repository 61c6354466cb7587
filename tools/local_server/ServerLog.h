#pragma once
// The local server's log: every request and packet it receives and what it sent back, one
// line each, to a file (flushed per line, for the tests that read it). With a file, the console
// gets only what a person running the server needs: the ready line, naming the file once, and
// the lines that tell of a refusal or a stop. Without one, every line goes to the console.
#include <fstream>
#include <string>

namespace localserver {

class ServerLog {
public:
    // An empty path logs to the console only; false when the file cannot be made.
    bool Open(const std::string& path);
    void Line(const std::string& line);
    // A line that tells of a fault: the console gets it as an error whether or not there is a file.
    void Error(const std::string& line);

private:
    std::ofstream m_file;
    std::string m_path;
};

} // namespace localserver
