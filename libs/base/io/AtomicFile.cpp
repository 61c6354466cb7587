/*
 * Fills a uniquely named sibling file and renames it over the target, running each step only if
 * the earlier ones succeeded.
 */
#include "base/io/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {
namespace {

bool WriteAll(int fd, const std::string& data)
{
    // A single write may take fewer bytes than asked, so the loop resumes at the first unwritten
    // byte.
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& data, bool ownerOnly, bool sync)
{
    // The process id separates processes and the counter separates calls within one, so concurrent
    // writers of the same path get different temporary files.
    static std::atomic<unsigned> s_seq{0};
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".~%d.%u", static_cast<int>(getpid()), s_seq.fetch_add(1));
    const std::string tmp = path + suffix;
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, ownerOnly ? 0600 : 0666);
    if (fd < 0)
        return false;
    bool ok = (!ownerOnly || fchmod(fd, 0600) == 0) && WriteAll(fd, data) && (!sync || fsync(fd) == 0);
    // Saved at once because the later close and unlink can overwrite errno.
    int err = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        errno = err;
    }
    return ok;
}

} // namespace fileio
