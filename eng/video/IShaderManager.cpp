/*
 * Keeps shaders registered by name, caches one batch baker for each on demand, and in
 * ICodeShaderManager also keeps the shared stage sources and builds their names. init comes first,
 * since it supplies the driver through which the file system is reached. A registered shader holds
 * a plain pointer back to its manager, set on insertion and cleared by the destructor. The
 * additional configuration text becomes part of every code name built after it is loaded, so
 * initAdditionalConfig belongs before the first makeShaderCodeName.
 */
#include "eng/video/IShaderManager.h"

#include "eng/video/CGenericBaker.h"

#include "eng/IDevice.h"
#include "eng/core/ProcessBuffer.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace eng {
namespace video {

IShaderManager::IShaderManager() : Driver(nullptr), BaseDirectory(".") {}

IShaderManager::~IShaderManager()
{
    // Shaders held elsewhere outlive the registry and the driver that owns it: they stop
    // asking the one for bakers and telling the other when they go.
    for (std::size_t i = 0; i < Shaders.getSlotCount(); ++i) {
        const boost::intrusive_ptr<IShader>& s = Shaders.get((u16)i);
        if (!s)
            continue;
        s->setShaderManager(nullptr);
        // A shader created with a different driver keeps it, as that one may still be alive.
        if (s->getDriver() == Driver)
            s->forgetDriver();
    }
}

void IShaderManager::init(IVideoDriver* driver, bool addWorkingDirectory)
{
    // Stored before the early returns, so the driver is known even when there is no device or file
    // system; BaseDirectory then stays ".".
    Driver = driver;
    IDevice* device = driver ? driver->getDevice() : nullptr;
    if (!device || !device->getFileSystem())
        return;
    const char* wd = device->getFileSystem()->getWorkingDirectory();
    if (!wd)
        return;
    BaseDirectory = wd;
    if (addWorkingDirectory)
        addShaderSearchPath(wd, false);
}

void IShaderManager::addShaderSearchPath(const char* path, bool first)
{
    if (!path)
        return;
    // A known path keeps its position, even if first is set this time. The comparison is of exact
    // text, so "fx" and "fx/" count as two paths.
    if (std::find(SearchPaths.begin(), SearchPaths.end(), std::string(path)) != SearchPaths.end())
        return;
    if (first)
        SearchPaths.insert(SearchPaths.begin(), path);
    else
        SearchPaths.push_back(path);
}

bool IShaderManager::addShader(const boost::intrusive_ptr<IShader>& shader)
{
    if (!shader)
        return false;
    // The registry borrows the shader's name; a registered name keeps its shader.
    if (Shaders.insert(shader->getName(), shader, false) == TShaderCollection::InvalidId)
        return false;
    // Set only after a successful insert: a refused shader must not point at a registry that does
    // not hold it and would not clear the pointer on destruction.
    shader->setShaderManager(this);
    return true;
}

bool IShaderManager::addShader(const char* name, const boost::intrusive_ptr<IShader>& shader)
{
    if (!name || !shader)
        return false;
    // This name belongs to the caller and may not outlive the call, so the registry is given its
    // own copy, terminator included, and the last insert argument is true instead of false.
    const std::size_t n = std::strlen(name);
    char* copy = new char[n + 1];
    std::memcpy(copy, name, n + 1);
    if (Shaders.insert(copy, shader, true) == TShaderCollection::InvalidId)
        return false;
    shader->setShaderManager(this);
    return true;
}

boost::intrusive_ptr<IBatchBaker> IShaderManager::createBatchBaker(const IShader* shader) const
{
    // The false makes the pointer take over the reference the new object starts with instead of
    // adding a second one, which would leak the baker.
    return boost::intrusive_ptr<IBatchBaker>(new CGenericBaker(shader), false);
}

boost::intrusive_ptr<IBatchBaker> IShaderManager::getBatchBaker(u16 id) const
{
    const boost::intrusive_ptr<IShader>& shader = Shaders.get(id);
    shadermanager::SShaderProperties* props = Shaders.getProperties(id);
    if (!shader || !props)
        return boost::intrusive_ptr<IBatchBaker>();
    // Made at the first request and kept with the shader's properties, so later requests share it
    // until removeBatchBaker.
    if (!props->Baker)
        props->Baker = createBatchBaker(shader.get());
    return props->Baker;
}

void IShaderManager::removeAllBatchBakers() const
{
    for (std::size_t i = 0; i < Shaders.getSlotCount(); ++i)
        removeBatchBaker((u16)i);
}

void IShaderManager::removeBatchBaker(u16 id) const
{
    shadermanager::SShaderProperties* props = Shaders.getProperties(id);
    // Only the cached reference goes; a baker still held by a caller lives on, and the next
    // getBatchBaker makes a new one.
    if (props)
        props->Baker.reset();
}

u16 IShaderManager::removeUnusedShaders()
{
    // A shader registered under two names is held twice by the registry.
    u16 removed = 0;
    // The ids are copied out first because removing a shader changes the collection, which must
    // not happen while its names are being iterated.
    std::vector<u16> ids;
    for (const auto& e : Shaders.getNames())
        ids.push_back(e.second.ID);
    for (u16 id : ids) {
        const boost::intrusive_ptr<IShader>& s = Shaders.get(id);
        if (!s)
            continue;
        if (Shaders.remove(id, false))
            ++removed;
    }
    return removed;
}

void IShaderManager::clearDriverSpecificResources()
{
    // Goes by slot and skips empty ones; the shaders stay registered and only give up their driver
    // resources.
    for (std::size_t i = 0; i < Shaders.getSlotCount(); ++i) {
        const boost::intrusive_ptr<IShader>& s = Shaders.get((u16)i);
        if (s)
            s->releaseDriverSpecificResources();
    }
}

// A length of -1 means no configuration has been loaded yet, while 0 means one was loaded and is
// empty.
ICodeShaderManager::ICodeShaderManager() : AdditionalConfig(nullptr), AdditionalConfigLength(-1) {}

ICodeShaderManager::~ICodeShaderManager() { delete[] AdditionalConfig; }

u16 ICodeShaderManager::removeUnusedShaders()
{
    // Shaders go first, so that any references they hold to codes are released before the codes
    // are gone through.
    const u16 removed = IShaderManager::removeUnusedShaders();
    Codes.removeAll(false);
    return removed;
}

boost::intrusive_ptr<IShaderCode> ICodeShaderManager::getShaderCode(const char* name) const
{
    return Codes.get(Codes.getId(name));
}

bool ICodeShaderManager::addShaderCode(const boost::intrusive_ptr<IShaderCode>& code)
{
    return code && Codes.insert(code->getName(), code, false) != TCodeCollection::InvalidId;
}

char* ICodeShaderManager::makeShaderCodeName(const char* a, const char* b, const char* c, u32* length) const
{
    return makeShaderCodeName(a, a ? (u32)std::strlen(a) : 0, b, b ? (u32)std::strlen(b) : 0, c,
                              c ? (u32)std::strlen(c) : 0, length);
}

// Joins a, b, c and the configuration text without separators. The lengths are taken as given, so
// the parts need no terminator, and a null part counts as empty. The result comes from the process
// buffer and must not be freed with delete[].
char* ICodeShaderManager::makeShaderCodeName(const char* a, u32 aLength, const char* b, u32 bLength, const char* c,
                                             u32 cLength, u32* length) const
{
    if (!a)
        aLength = 0;
    if (!b)
        bLength = 0;
    if (!c)
        cLength = 0;
    const u32 configLength = AdditionalConfigLength > 0 ? (u32)AdditionalConfigLength : 0;
    // Summed in 64 bits so that large lengths cannot wrap. The limit keeps total + 1 within an
    // int: lengths 2, 1 and 0 with 3 of configuration give 6, and 7 bytes are allocated.
    const u64 total = (u64)aLength + bLength + cLength + configLength;
    if (total >= 0x7FFFFFFF)
        return nullptr;
    // Heap excess is switched on for this one allocation, and the caller's setting is put back
    // before the result is even checked.
    const bool excess = core::isProcessBufferHeapExcessEnabled();
    core::setProcessBufferHeapExcessEnabled(true);
    char* out = static_cast<char*>(core::allocProcessBuffer((int)total + 1));
    core::setProcessBufferHeapExcessEnabled(excess);
    if (!out)
        return nullptr;
    char* p = out;
    if (aLength) {
        std::memcpy(p, a, aLength);
        p += aLength;
    }
    if (bLength) {
        std::memcpy(p, b, bLength);
        p += bLength;
    }
    if (cLength) {
        std::memcpy(p, c, cLength);
        p += cLength;
    }
    if (configLength) {
        std::memcpy(p, AdditionalConfig, configLength);
        p += configLength;
    }
    *p = 0;
    // The length reported leaves out the terminator.
    if (length)
        *length = (u32)total;
    return out;
}

void ICodeShaderManager::initAdditionalConfig(const char* fileName)
{
    static std::atomic<bool> warned(false);
    // Loads at most once: after a success, even with an empty file, later calls return here. After
    // a failure the length is still -1 and a new call tries again.
    if (AdditionalConfigLength != -1 || !fileName)
        return;
    IDevice* device = Driver ? Driver->getDevice() : nullptr;
    io::IReadFile* file = device && device->getFileSystem() ? device->getFileSystem()->createAndOpenFile(fileName)
                                                             : nullptr;
    if (!file) {
        // The flag is shared by all managers and file names, so the warning appears once per
        // process.
        if (!warned.exchange(true))
            os::Printer::logf(ELL_WARNING, "%s not found; if you do not need one, create an empty one", fileName);
        return;
    }
    const long size = file->getSize();
    // A configuration text is a few lines; refuse anything absurd.
    if (size < 0 || size > (1 << 20)) {
        os::Printer::log("additional shader configuration too large", fileName, ELL_ERROR);
        file->drop();
        return;
    }
    char* text = new char[(std::size_t)size + 1];
    const s32 got = file->read(text, (u32)size);
    file->drop();
    // A short read keeps what arrived, and a failed one counts as an empty configuration.
    const u32 n = got > 0 ? (u32)got : 0;
    text[n] = 0;
    // A '^' in the file stands for a line break: "A^B" becomes two lines, with the length
    // unchanged.
    for (u32 i = 0; i < n; ++i)
        if (text[i] == '^')
            text[i] = '\n';
    delete[] AdditionalConfig;
    AdditionalConfig = text;
    AdditionalConfigLength = (s32)n;
}

} // namespace video
} // namespace eng
