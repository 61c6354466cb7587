#include "Game/game/ResourceDownload.h"

#include "Game/game/PatchFileManager.h"
#include "base/config/Config.h"
#include "base/http/HttpUtils.h"
#include "base/md5/MD5.h"
#include "base/thread/Logger.h"
#include "base/utils/StringUtils.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Records and lists are small: anything larger is not one.
constexpr std::streamoff kMaxDownloadTextBytes = 16 << 20;
constexpr size_t kMd5BlockBytes = 1 << 16;

bool IsTrimSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The file's lines, trimmed, empty ones dropped; false when it cannot be read.
bool ReadTrimmedLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxDownloadTextBytes) {
        LOG_E("download file %s: %lld bytes refused", path.c_str(), (long long)size);
        return false;
    }
    in.seekg(0);
    std::string line;
    while (std::getline(in, line)) {
        stdString::lTrim(line);
        stdString::rTrim(line);
        if (!line.empty())
            lines.push_back(line);
    }
    return true;
}

std::string JsonText(const Json::Value& object, const char* member)
{
    const Json::Value& v = object[member];
    return v.isString() ? v.asString() : std::string();
}

uint32_t JsonLength(const Json::Value& object)
{
    const Json::Value& v = object["contentLength"];
    if (!v.isNumeric())
        return 0;
    const double d = v.asDouble();
    if (!(d > 0))
        return 0;
    return d >= 4294967295.0 ? 4294967295u : uint32_t(d);
}

void AppendQuery(std::string& url, const char* key, const std::string& value)
{
    url += key;
    url += HttpUtils::encodeUrl(HttpStr(value.c_str())).c_str();
}

} // namespace

DownLoadFileInfo::DownLoadFileInfo(std::string name_, std::string fileUrl_, uint32_t contentLength_,
                                   std::string md5_, uint32_t currentPos_)
    : name(std::move(name_)), fileUrl(std::move(fileUrl_)), contentLength(contentLength_), currentPos(currentPos_),
      md5(std::move(md5_))
{
}

std::string DownLoadFileInfo::getSaveContent() const
{
    return "name->" + name + "\nfileUrl->" + fileUrl + "\ncontentLength->" + std::to_string(contentLength) +
           "\ncurrentPos->" + std::to_string(currentPos) + "\nmd5->" + md5 + "\n";
}

void stdString::lTrim(std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsTrimSpace(text[i]))
        ++i;
    text.erase(0, i);
}

void stdString::rTrim(std::string& text)
{
    size_t n = text.size();
    while (n > 0 && IsTrimSpace(text[n - 1]))
        --n;
    text.resize(n);
}

unsigned long stringToUnsignLong(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsTrimSpace(text[i]))
        ++i;
    unsigned long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned long next = value * 10 + unsigned(text[i] - '0');
        if (next / 10 != value)
            return 0xFFFFFFFFul;
        value = next;
    }
    return value;
}

std::string getLocalFileMd5(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "-1";
    MD5 md5;
    std::vector<char> block(kMd5BlockBytes);
    while (in) {
        in.read(block.data(), std::streamsize(block.size()));
        md5.feed(block.data(), int(in.gcount()));
    }
    return md5.hex();
}

std::string getFileListUrl(int index)
{
    std::string url = Config::instance()->GetString("network", ("download_url_" + std::to_string(index)).c_str(), "").c_str();
    AppendQuery(url, "?_app_sale_channel=", _app_sale_channel);
    AppendQuery(url, "&_iap_pay_channel=", _iap_pay_channel);
    AppendQuery(url, "&GGI=", g_ggi.c_str());
    AppendQuery(url, "&Ver=", g_version.c_str());
    AppendQuery(url, "&release_region=", _app_release_region);
    return url + "&action=getFileList";
}

std::string DownloadSaveName(const std::string& documents, const std::string& fileUrl)
{
    const size_t slash = fileUrl.rfind('/');
    return documents + (slash == std::string::npos ? fileUrl : fileUrl.substr(slash + 1));
}

void initFileListFromJson(const Json::Value& reply, std::vector<DownLoadFileInfo>& list, PatchFileManager& patches)
{
    if (!reply.isObject() || !reply["fileList"].isArray())
        return;
    for (const Json::Value& element : reply["fileList"]) {
        if (!element.isObject())
            continue;
        DownLoadFileInfo info(JsonText(element, "name"), JsonText(element, "url"), JsonLength(element),
                              JsonText(element, "md5"), 0);
        if (!IsPlainFileName(info.name.c_str())) {
            LOG_E("file list: entry \"%s\" refused: not a plain file name", info.name.c_str());
            continue;
        }
        if (JsonText(element, "isPatch") == "true" &&
            !patches.AddPatchFile(JsonText(element, "ownerName").c_str(), info.name.c_str()))
            continue;
        list.push_back(std::move(info));
    }
}

bool initFileListFromText(const std::string& text, std::vector<DownLoadFileInfo>& list, PatchFileManager& patches)
{
    Json::Value reply;
    if (!HttpUtils::decodeString(text, reply))
        return false;
    initFileListFromJson(reply, list, patches);
    return true;
}

std::string ReadSavedFileList(const std::string& path)
{
    std::vector<std::string> lines;
    std::string joined;
    if (ReadTrimmedLines(path, lines))
        for (const std::string& line : lines)
            joined += line;
    return joined;
}

std::map<std::string, std::string> loalLocalFileInfo(const std::string& path)
{
    std::map<std::string, std::string> record;
    std::vector<std::string> lines;
    if (!ReadTrimmedLines(path, lines))
        return record;
    for (const std::string& line : lines) {
        std::vector<std::string> tokens;
        size_t i = 0;
        while (i < line.size() && tokens.size() < 2) {
            const size_t start = line.find_first_not_of("->", i);
            if (start == std::string::npos)
                break;
            const size_t end = line.find_first_of("->", start);
            tokens.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            i = end == std::string::npos ? line.size() : end;
        }
        if (tokens.size() == 2)
            record[tokens[0]] = tokens[1];
    }
    return record;
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    return bool(out.flush());
}

bool InPlaceFile::Write(const std::string& path, const std::string& text)
{
    if (m_fd >= 0 && path != m_path)
        Close();
    if (m_fd < 0) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
            LOG_E("%s cannot be opened: %s", path.c_str(), std::strerror(errno));
            Close();
            return false;
        }
        m_path = path;
        m_size = size_t(st.st_size);
    }
    // Cut before writing: a stop in between leaves a prefix of the old text, never old lines after
    // the new ones (a record's later lines win).
    if (text.size() < m_size && ::ftruncate(m_fd, off_t(text.size())) != 0) {
        LOG_E("%s cannot be cut: %s", path.c_str(), std::strerror(errno));
        Close();
        return false;
    }
    m_size = std::min(m_size, text.size());
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(m_fd, text.data() + done, text.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            LOG_E("%s cannot be written: %s", path.c_str(), std::strerror(errno));
            Close();
            return false;
        }
        done += size_t(n);
    }
    m_size = text.size();
    return true;
}

void InPlaceFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_size = 0;
}
