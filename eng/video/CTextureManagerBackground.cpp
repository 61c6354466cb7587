// The background road of texture loading: a small substitute made from the
// file's last levels at once, the full chain read by a CPU worker, the upload
// done on the graphics thread.
//
// Counted references are only taken and dropped on the loading (game) thread
// and on the graphics thread: the worker hands every reference it was given on
// to the bind task unchanged.
#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/task/CTask.h"
#include "eng/task/CTaskHandler.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/TextureContainerUtil.h"
#include "eng/core/engMath.h"

#include <algorithm>

namespace eng {
namespace video {

namespace {

using core::isPowerOfTwo;

// The description of the substitute: at most 8 texels on the larger side, mipmapped.
STextureDesc substituteDesc(const STextureDesc& desc)
{
    STextureDesc low = desc;
    low.HasMipmaps = true;
    const u32 larger = std::max(desc.Width, desc.Height);
    const u32 log = container::floorLog2(larger);
    const u32 shift = log > 3 ? log - 3 : 0;
    low.Width = std::max<u32>(1, desc.Width >> shift);
    low.Height = std::max<u32>(1, desc.Height >> shift);
    return low;
}

} // namespace

CTextureManager::SImageLoaderTask::SImageLoaderTask(const boost::intrusive_ptr<IImageLoader>& loader,
                                                    const boost::intrusive_ptr<io::IReadFile>& file,
                                                    const boost::intrusive_ptr<ITexture>& texture,
                                                    const STextureDesc& fileDesc, bool releaseClientCopy,
                                                    bool uploadAtCreation,
                                                    const std::shared_ptr<SBackgroundTicket>& ticket)
    : Loader(loader), File(file), Texture(texture), FileDesc(fileDesc), ReleaseClientCopy(releaseClientCopy),
      UploadAtCreation(uploadAtCreation), Ticket(ticket)
{
}

void CTextureManager::SImageLoaderTask::operator()()
{
    if (!Ticket->Cancelled.load()) {
        if (!Loader->loadTextureData(File.get(), Texture, FileDesc, nullptr, 0xFFFFFFFFu)) {
            os::Printer::logf(ELL_ERROR, "loading %s: failed to load data, the low-resolution texture stays",
                              File->getFileName());
            Ticket->Failed = true;
        }
    }
    // Always a bind task: it makes the texture ready, or just lets the references go where they
    // were taken.
    SBindTextureTask bind;
    bind.Texture = std::move(Texture);
    bind.Loader = std::move(Loader);
    bind.File = std::move(File);
    bind.ReleaseClientCopy = ReleaseClientCopy;
    bind.UploadAtCreation = UploadAtCreation;
    bind.Ticket = Ticket;
    task::CCpuGraphicsTask* t = new task::CCpuGraphicsTask(task::CCpuTask::makeFunction(std::move(bind)));
    t->setManaged(true);
    t->setTaskHandlerAffinityMask(task::CCpuGraphicsTaskHandler::HandlersMask.load());
    t->push();
}

void CTextureManager::SBindTextureTask::operator()()
{
    if (!Texture || Ticket->Cancelled.load() || Ticket->Failed.load())
        return;
    if (Texture->hasStateFlag(ITexture::ESF_HAS_DRIVER_OBJECT)) {
        if (Texture->getClientData())
            Texture->bind(ReleaseClientCopy);
    } else if (UploadAtCreation) {
        Texture->bind(ReleaseClientCopy);
    }
    Texture->setReady(true);
}

bool CTextureManager::takesBackgroundRoad(const STextureDesc& fileDesc) const
{
    return fileDesc.HasMipmaps && driverOption(IVideoDriver::EO_MIPMAP_GENERATION) && isPowerOfTwo(fileDesc.Width) &&
           isPowerOfTwo(fileDesc.Height) && task::CCpuTaskHandler::ThreadsCount.load() >= 1 && Driver;
}

bool CTextureManager::loadInBackground(io::IReadFile* file, IImageLoader* loader,
                                       const boost::intrusive_ptr<ITexture>& texture, const STextureDesc& fileDesc,
                                       bool& failed)
{
    failed = false;
    boost::intrusive_ptr<io::IReadFile> copy(file->clone(true), false);
    const STextureDesc lowDesc = substituteDesc(fileDesc);
    boost::intrusive_ptr<ITexture> low = copy ? Driver->createTexture(texture->getName(), lowDesc) : nullptr;
    // Without its own file object or a substitute the direct road takes over.
    if (!low)
        return false;
    texture->setLowResSubstitute(low);
    if (!loader->loadTextureData(file, low, lowDesc, &fileDesc, 3)) {
        os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
        texture->setLowResSubstitute(nullptr);
        failed = true;
        return false;
    }
    applyBindRule(low.get());

    std::shared_ptr<SBackgroundTicket> ticket(new SBackgroundTicket(texture.get()));
    PendingLoads.erase(std::remove_if(PendingLoads.begin(), PendingLoads.end(),
                                      [](const std::weak_ptr<SBackgroundTicket>& w) { return w.expired(); }),
                       PendingLoads.end());
    PendingLoads.push_back(ticket);
    SImageLoaderTask load(boost::intrusive_ptr<IImageLoader>(loader), copy, texture, fileDesc,
                          !(Flags & ETMF_KEEP_CLIENT_COPIES), (Flags & ETMF_UPLOAD_AT_CREATION) != 0, ticket);
    task::CCpuTask* t = new task::CCpuTask(task::CCpuTask::makeFunction(std::move(load)));
    t->setManaged(true);
    t->setTaskHandlerAffinityMask(task::CCpuTaskHandler::HandlersMask.load());
    t->push();
    texture->setReady(false);
    return true;
}

bool CTextureManager::cancelBackgroundLoad(const ITexture* texture)
{
    bool pending = false;
    for (const std::weak_ptr<SBackgroundTicket>& w : PendingLoads)
        if (std::shared_ptr<SBackgroundTicket> t = w.lock())
            if (!texture || t->Texture == texture) {
                pending = pending || !t->Cancelled.load();
                t->Cancelled = true;
            }
    return pending;
}

bool CTextureManager::isBackgroundLoadPending(const ITexture* texture) const
{
    for (const std::weak_ptr<SBackgroundTicket>& w : PendingLoads)
        if (std::shared_ptr<SBackgroundTicket> t = w.lock())
            if (t->Texture == texture && !t->Cancelled.load())
                return true;
    return false;
}

} // namespace video
} // namespace eng
