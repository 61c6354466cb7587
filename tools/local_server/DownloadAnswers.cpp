/*
 * Holds a directory of update files in memory and serves them over HTTP, so that a client can list
 * them, fetch them and resume a broken download. Load reads the files with their MD5 and patch
 * owner, and must run before Answer, which looks files up only among those records. List turns the
 * records into JSON whose URLs lead back to the path Serves recognises. Answer returns the
 * response as one string and leaves a short note on the outcome for the caller.
 */
#include "DownloadAnswers.h"

#include "authoring/FileBytes.h"
#include "base/md5/MD5.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <json/value.h>
#include <json/writer.h>

namespace localserver {

namespace {

// Builds the head alone; the caller appends the body. Further headers in `extra` must each start
// with their own line break, as they follow the length directly.
std::string DownloadHead(int status, const char* reason, size_t length, const std::string& extra)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: application/octet-stream" +
           "\r\nContent-Length: " + std::to_string(length) + extra + "\r\nConnection: close\r\n\r\n";
}

std::string DownloadPlain(int status, const char* reason, const std::string& text)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
}

// "name:owner,name:owner" into the owner of each patch.
std::string PatchOwner(const std::string& patches, const std::string& name)
{
    // Walks the comma-separated items and returns the first match: in "a.pak:core,b.pak:main",
    // "b.pak" skips the item at 0, continues at 11 and gives "main". After the last item `at` is
    // one past the size, which ends the loop. An empty result marks a file that is no patch.
    size_t at = 0;
    while (at <= patches.size()) {
        const size_t end = std::min(patches.find(',', at), patches.size());
        const std::string item = patches.substr(at, end - at);
        const size_t colon = item.find(':');
        if (colon != std::string::npos && item.substr(0, colon) == name)
            return item.substr(colon + 1);
        at = end + 1;
    }
    return "";
}

} // namespace

bool ReadRangeStart(const std::string& range, size_t& start)
{
    start = 0;
    if (range.empty())
        return true;
    // The shortest accepted form is "bytes=5-", 8 characters: the prefix, one digit and the dash.
    // Closed ranges such as "bytes=5-9" and suffix ranges such as "bytes=-5" don't end in a dash
    // and are refused.
    if (range.compare(0, 6, "bytes=") != 0 || range.size() < 8 || range.back() != '-')
        return false;
    const std::string digits = range.substr(6, range.size() - 7);
    // At most ten digits pass, so stoull below can neither overflow nor meet a character it can't
    // parse.
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    start = size_t(std::stoull(digits));
    return true;
}

bool DownloadService::Load(const std::string& dir, const Scenario& scenario, std::string& error)
{
    namespace fs = std::filesystem;
    // Cleared before anything can fail, so a failed load never keeps the previous directory's
    // files.
    m_files.clear();
    if (dir.empty())
        return true;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            names.push_back(it->path().filename().string());
    if (ec) {
        error = "updates " + dir + ": " + ec.message();
        return false;
    }
    if (names.size() > kMaxFiles) {
        error = "updates " + dir + ": more than " + std::to_string(kMaxFiles) + " files";
        return false;
    }
    // Directory order is unspecified; sorting keeps the served list the same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        std::error_code sizeError;
        if (fs::file_size(path, sizeError) > kMaxFileBytes || sizeError) {
            error = "updates: " + path + " cannot be read or is too large";
            return false;
        }
        File file{name, authoring::ReadFileBytes(path), "", PatchOwner(scenario.Text("download.patches"), name)};
        MD5 md5;
        md5.feed(file.bytes.data(), int(file.bytes.size()));
        file.md5 = md5.hex();
        m_files.push_back(std::move(file));
    }
    return true;
}

bool DownloadService::Serves(const HttpAsk& ask)
{
    return ask.path.compare(0, std::char_traits<char>::length(kDownloadFilesPath), kDownloadFilesPath) == 0;
}

std::string DownloadService::List(const ServerAddress& address) const
{
    Json::Value list(Json::arrayValue);
    for (const File& f : m_files) {
        Json::Value entry(Json::objectValue);
        entry["name"] = f.name;
        entry["url"] = "http://" + address.host + ":" + std::to_string(address.httpPort) + kDownloadFilesPath + f.name;
        entry["contentLength"] = Json::UInt64(f.bytes.size());
        entry["md5"] = f.md5;
        // Sent as the strings "true" and "false", not as JSON booleans.
        entry["isPatch"] = f.owner.empty() ? "false" : "true";
        if (!f.owner.empty())
            entry["ownerName"] = f.owner;
        list.append(entry);
    }
    Json::Value reply(Json::objectValue);
    reply["fileList"] = list;
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, reply);
}

std::string DownloadService::Answer(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask,
                                    std::string& note)
{
    if (ask.path == kDownloadListPath) {
        if (ask.query.find("action=getFileList") == std::string::npos) {
            note = "400 no action";
            return DownloadPlain(400, "Bad Request", "the file list needs action=getFileList\n");
        }
        const std::string body = List(address);
        note = "200 list of " + std::to_string(m_files.size());
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    // A path other than the list's must have passed Serves, since substr throws when the path is
    // shorter than the prefix.
    const std::string name = ask.path.substr(std::char_traits<char>::length(kDownloadFilesPath));
    const auto file = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.name == name; });
    if (file == m_files.end()) {
        note = "404";
        return DownloadPlain(404, "Not Found", "no such file: " + name + "\n");
    }
    size_t start = 0;
    if (!ReadRangeStart(ask.range, start)) {
        note = "400 range " + ask.range;
        return DownloadPlain(400, "Bad Request", "only ranges of the form bytes=N- are served\n");
    }
    const size_t total = file->bytes.size();
    if (start >= total && total > 0) {
        note = "416 from " + std::to_string(start);
        return "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(total) +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    std::string body = file->bytes.substr(start);
    // The range's last position is inclusive: 100 bytes asked from 40 sends 60, as "bytes
    // 40-99/100".
    const std::string head =
        ask.range.empty()
            ? DownloadHead(200, "OK", body.size(), "")
            : DownloadHead(206, "Partial Content", body.size(),
                           "\r\nContent-Range: bytes " + std::to_string(start) + "-" + std::to_string(total - 1) + "/" +
                               std::to_string(total));
    note = (ask.range.empty() ? "200" : "206 from " + std::to_string(start)) + " of " + std::to_string(total);
    // The scenario's file is cut halfway the first time it is sent whole.
    if (start == 0 && scenario.Text("download.cut") == name && m_cutDone.insert(name).second) {
        // The head was built before this, so its Content-Length still promises the full size: of
        // 100 bytes 50 arrive before the connection closes, and the client can ask for
        // "bytes=50-". The name entered m_cutDone in the condition, so the next request from 0
        // gets everything.
        body.resize(body.size() / 2);
        note += " cut at " + std::to_string(body.size());
    }
    return head + body;
}

} // namespace localserver
