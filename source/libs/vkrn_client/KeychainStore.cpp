/*
 * Keeps small maps of text attributes in files, one map per identifier. KeychainWrapper loads an
 * item through Find when it is constructed, or fills in defaults, lets the caller edit that copy
 * in memory, and saves it through Write in updateKeyChain. Find and Write both take the file name
 * from ItemPath, which depends on g_dir, so SetDirectory has to come first. g_dir is shared by the
 * whole process and guarded by g_dirLock. On disk an item is kMagic followed by name=hex lines,
 * and Decode turns down a file that departs from that layout.
 */
#include "vkrn_client/KeychainStore.h"

#include "base/io/AtomicFile.h"
#include "base/md5/MD5.h"
#include "base/thread/Logger.h"
#include "base/thread/Mutex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vkrn {

namespace {

Mutex g_dirLock;
std::string g_dir;

const char kMagic[] = "reef-keychain 1\n";

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes lowercase only, which is what Hex writes; 'A' to 'F' give -1 and make Unhex fail.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Unhex(const std::string& text, std::string& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > 32)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Creates each prefix in turn: "/a/b" gives an empty prefix, which is skipped, then "/a", then
// "/a/b". EEXIST also comes back when a plain file has the name, hence the closing stat that
// insists on a directory.
bool MakeDirs(const std::string& dir)
{
    std::string path;
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos)
            next = dir.size();
        path = dir.substr(0, next);
        if (!path.empty() && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        pos = next + 1;
    }
    struct stat st{};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


} // namespace

void KeychainStore::SetDirectory(const std::string& dir)
{
    ScopedLock<Mutex> guard(g_dirLock);
    g_dir = dir;
    // Stops at one character so that the root "/" survives.
    while (g_dir.size() > 1 && g_dir.back() == '/')
        g_dir.pop_back();
}

std::string KeychainStore::GetDirectory()
{
    ScopedLock<Mutex> guard(g_dirLock);
    return g_dir;
}

std::string KeychainStore::ItemPath(const std::string& identifier)
{
    std::string dir = GetDirectory();
    if (dir.empty())
        return std::string();
    // Two hex digits per byte, so identifiers over 100 bytes take the MD5 name. Its "md5-" prefix
    // has characters that Hex doesn't produce, which keeps the two kinds of name apart.
    std::string name = Hex(identifier);
    // Keep file names well below the usual 255-byte limit.
    if (name.size() > 200) {
        MD5 md5;
        md5.feed(identifier.data(), static_cast<int>(identifier.size()));
        name = "md5-" + md5.hex();
    }
    return dir + "/item-" + name;
}

std::string KeychainStore::Encode(const Item& item)
{
    std::string out = kMagic;
    // Hex keeps '=' and newlines inside a value from being taken for separators; the names go out
    // as they are.
    for (const auto& [name, value] : item) {
        out += name;
        out += '=';
        out += Hex(value);
        out += '\n';
    }
    return out;
}

// Fills a local item and moves it to out at the end, so a failed decode leaves out unchanged. A
// file with the magic line alone is a valid empty item.
bool KeychainStore::Decode(const std::string& bytes, Item& out)
{
    const size_t magicLen = sizeof(kMagic) - 1;
    if (bytes.size() > kMaxItemBytes || bytes.compare(0, magicLen, kMagic) != 0)
        return false;
    Item item;
    size_t pos = magicLen;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        // Each line must end in a newline, so a file cut off in mid-line is rejected.
        if (end == std::string::npos)
            return false;
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            return false;
        std::string name = line.substr(0, eq);
        std::string value;
        if (!ValidName(name) || !Unhex(line.substr(eq + 1), value) || item.count(name))
            return false;
        item[name] = value;
    }
    out = std::move(item);
    return true;
}

bool KeychainStore::Find(const std::string& identifier, Item& out)
{
    std::string path = ItemPath(identifier);
    if (path.empty())
        return false;
    // O_NOFOLLOW makes open fail if the item path itself is a symbolic link. A failed open returns
    // without logging, since a missing item is an ordinary case.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    std::string bytes;
    char buf[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
        // Checked after each chunk, so an oversized file costs at most the limit plus one
        // 4096-byte buffer.
        if (bytes.size() > kMaxItemBytes) {
            ok = false;
            break;
        }
    }
    close(fd);
    Item item;
    if (!ok || !Decode(bytes, item)) {
        LOG_W("KeychainStore: item file [%s] is unreadable or corrupt, ignored", path.c_str());
        return false;
    }
    out = std::move(item);
    return true;
}

bool KeychainStore::Write(const std::string& identifier, const Item& item)
{
    std::string path = ItemPath(identifier);
    if (path.empty())
        return false;
    std::string dir = GetDirectory();
    if (!MakeDirs(dir))
        return false;
    std::string data = Encode(item);
    // Matches the limit in Decode; otherwise an item could be saved that Find then refuses. Hex
    // doubles the values, so roughly 32 KiB of them fill a file.
    if (data.size() > kMaxItemBytes)
        return false;
    return fileio::WriteFileAtomically(path, data, true, true);
}

// False also when the item has no file to remove.
bool KeychainStore::Delete(const std::string& identifier)
{
    std::string path = ItemPath(identifier);
    return !path.empty() && unlink(path.c_str()) == 0;
}

KeychainWrapper::KeychainWrapper(const std::string& identifier, const char* accessGroup) : m_identifier(identifier)
{
    KeychainStore::Item stored;
    // A stored item replaces the defaults completely, and accessGroup is then ignored.
    if (KeychainStore::Find(identifier, stored)) {
        m_data = std::move(stored);
        m_found = true;
        m_dirty = false;
        return;
    }
    m_data[KeychainStore::kLabel] = "Reefgem Games";
    m_data[KeychainStore::kDescription] = "Account Info";
    m_data[KeychainStore::kService] = "";
    m_data[KeychainStore::kAccount] = "";
    m_data[KeychainStore::kComment] = "";
    m_data[KeychainStore::kValue] = "";
    m_data[KeychainStore::kGeneric] = identifier;
    if (accessGroup && *accessGroup)
        m_data[KeychainStore::kAccessGroup] = accessGroup;
    m_dirty = true;
}

void KeychainWrapper::mySetObject(const char* value, const char* key)
{
    if (!value || !key)
        return;
    // An equal value leaves the item clean, but setting "" on an absent key still adds it and
    // marks the item dirty.
    auto it = m_data.find(key);
    if (it != m_data.end() && it->second == value)
        return;
    m_data[key] = value;
    m_dirty = true;
}

// The pointer refers to the string inside m_data, so it is good only until that attribute changes
// or the wrapper is destroyed.
const char* KeychainWrapper::myObjectForKey(const char* key) const
{
    auto it = key ? m_data.find(key) : m_data.end();
    return it == m_data.end() ? nullptr : it->second.c_str();
}

bool KeychainWrapper::updateKeyChain()
{
    if (!m_dirty)
        return true;
    // Works on a copy so that the file always carries m_identifier under kGeneric, even if the
    // caller has set another value there; m_data keeps the caller's.
    KeychainStore::Item item = m_data;
    item[KeychainStore::kGeneric] = m_identifier;
    if (!KeychainStore::Write(m_identifier, item)) {
        LOG_E("Couldn't add the Keychain Item.");
        return false;
    }
    return true;
}

} // namespace vkrn
