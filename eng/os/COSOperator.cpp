/*
 * Answers system queries from the version text given at construction and from sysconf and uname.
 * Clipboard and memory-usage requests have no backing here and report nothing.
 */
#include "eng/os/COSOperator.h"

#include "eng/os/Printer.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace eng {

COSOperator::COSOperator(const char* osVersion) : OperatingSystem(core::stringc2stringw(osVersion))
{
    os::Printer::log(osVersion ? osVersion : "", ELL_INFORMATION);
}

void COSOperator::copyToClipboard(const char*) const {}

const char* COSOperator::getTextFromClipboard() const
{
    return nullptr;
}

bool COSOperator::getProcessorSpeedMHz(u32* mhz) const
{
    const long hz = sysconf(_SC_CLK_TCK);
    // sysconf returns -1 on failure, so the check precedes the unsigned cast.
    if (hz <= 0)
        return false;
    if (mhz)
        *mhz = (u32)hz;
    return true;
}

bool COSOperator::getSystemMemory(u32*, u32*) const
{
    return false;
}

core::stringc COSOperator::getUnameVersion()
{
    utsname info;
    if (uname(&info) != 0)
        return core::stringc();
    return core::stringc(info.version);
}

namespace os {

u64 getPhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Both factors are widened first: 2,000,000 pages of 4096 bytes make 8,192,000,000, too large
    // for 32 bits.
    return (u64)pages * (u64)pageSize;
}

} // namespace os
} // namespace eng
