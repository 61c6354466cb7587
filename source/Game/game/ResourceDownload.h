#pragma once
// The resource-download protocol: the file-list request and its JSON reply, the saved list
// "fileList.info", the progress record kept beside each data file, and file MD5s.
#include <json/json.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PatchFileManager;

// One file of the list, and the content of its progress record.
struct DownLoadFileInfo {
    DownLoadFileInfo() = default;
    DownLoadFileInfo(std::string name, std::string fileUrl, uint32_t contentLength, std::string md5,
                     uint32_t currentPos);
    // The progress record: five "key->value" lines.
    std::string getSaveContent() const;

    std::string name;
    std::string fileUrl;
    uint32_t contentLength = 0;
    uint32_t currentPos = 0;
    std::string md5;
};

namespace stdString {
// Removes leading (trailing) white space in place.
void lTrim(std::string& text);
void rTrim(std::string& text);
} // namespace stdString

// Unsigned decimal after leading white space, up to the first non-digit; 0 for none.
unsigned long stringToUnsignLong(const std::string& text);
// The file's MD5 as 32 lower-case hexadecimal digits; "-1" when it cannot be opened.
std::string getLocalFileMd5(const std::string& path);
// The file-list address of index 1 or 2 with the client's query (values URL-encoded).
std::string getFileListUrl(int index);
// The save name of a file: the documents directory and the URL's last path component.
std::string DownloadSaveName(const std::string& documents, const std::string& fileUrl);

// Appends the entries of a file-list reply in order (patch entries also to the patch list).
// Entries whose name or owner is not a plain file name are refused (logged). A reply
// without a "fileList" array yields nothing.
void initFileListFromJson(const Json::Value& reply, std::vector<DownLoadFileInfo>& list, PatchFileManager& patches);
// The same from the reply's text; false when it is not JSON.
bool initFileListFromText(const std::string& text, std::vector<DownLoadFileInfo>& list, PatchFileManager& patches);
// A saved "fileList.info" as reply text: its trimmed non-empty lines joined; empty when absent.
std::string ReadSavedFileList(const std::string& path);
// A progress record as key to value; empty when absent or unreadable.
std::map<std::string, std::string> loalLocalFileInfo(const std::string& path);
// Writes the whole text to path, replacing it; false on failure.
bool WriteWholeFile(const std::string& path, const std::string& text);

// A small file rewritten often: kept open and overwritten in place (cut first when the new text is
// shorter), so that each rewrite costs two system calls instead of a truncating open.
class InPlaceFile {
public:
    InPlaceFile() = default;
    ~InPlaceFile() { Close(); }
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    // Makes the file at path hold exactly text (opening it, or switching to it, as needed).
    bool Write(const std::string& path, const std::string& text);
    void Close();

private:
    int m_fd = -1;
    std::string m_path;
    size_t m_size = 0;
};
