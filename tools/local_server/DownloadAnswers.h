#pragma once
// The download service: the file list (JSON, "action=getFileList") and the files themselves,
// from a directory read once at start, with "Range: bytes=N-" resumes. A scenario key may cut
// the first sending of one file halfway, to show a resumed download.
#include "HttpAnswers.h"
#include "HttpRequestReader.h"
#include "Scenario.h"

#include <set>
#include <string>
#include <vector>

namespace localserver {

constexpr const char* kDownloadListPath = "/files/list";
constexpr const char* kDownloadFilesPath = "/files/";

class DownloadService {
public:
    struct File {
        std::string name;
        std::string bytes;
        std::string md5;
        std::string owner; // the pack a patch is laid over; empty for a whole pack
    };
    static constexpr size_t kMaxFiles = 64;
    static constexpr size_t kMaxFileBytes = 64u << 20;

    // Reads every regular file of `dir` (an empty dir: nothing offered); the patch owners come
    // from the scenario's "download.patches". False with the reason on a file that cannot be read,
    // too many or too large files.
    bool Load(const std::string& dir, const Scenario& scenario, std::string& error);
    const std::vector<File>& Files() const { return m_files; }

    static bool Serves(const HttpAsk& ask);
    // The whole response as sent, and what the log says of it.
    std::string Answer(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask, std::string& note);

private:
    std::string List(const ServerAddress& address) const;

    std::vector<File> m_files;
    std::set<std::string> m_cutDone;
};

// The first byte of "bytes=N-" (a missing header reads 0); false when the header is another form.
bool ReadRangeStart(const std::string& range, size_t& start);

} // namespace localserver
