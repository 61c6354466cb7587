/*
 * Holds the process-wide state that joins the engine to the GL view: an initialised flag, the
 * shared view pointer and the resource path. flush() needs both the flag and a view before it
 * forwards the call.
 */
#include "eng/CIPhoneOSDevice.h"

#include "eng/IEngGLView.h"

#include <atomic>
#include <mutex>
#include <string>

namespace eng {

namespace {

std::atomic<bool> ViewInitialized{false};
std::atomic<IEngGLView*> SharedView{nullptr};

std::mutex& ResourcePathMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& ResourcePath()
{
    static std::string path;
    return path;
}

} // namespace

IEngGLView::~IEngGLView()
{
    IEngGLView* self = this;
    // Clears the pointer if it still names this view, so destroying an old view leaves its
    // successor registered.
    SharedView.compare_exchange_strong(self, nullptr);
}

IEngGLView* IEngGLView::EngViewInstance() { return SharedView.load(); }

void IEngGLView::setEngViewInstance(IEngGLView* view) { SharedView.store(view); }

void CIPhoneOSDevice::engGLViewHasBeenInitialized() { ViewInitialized.store(true); }

bool CIPhoneOSDevice::isEngGLViewInitialized() { return ViewInitialized.load(); }

void CIPhoneOSDevice::resetEngGLViewInitialized() { ViewInitialized.store(false); }

void CIPhoneOSDevice::flush()
{
    if (!ViewInitialized.load())
        return;
    if (IEngGLView* view = IEngGLView::EngViewInstance())
        view->flush();
}

void CIPhoneOSDevice::setResourcePath(const char* path)
{
    std::lock_guard<std::mutex> lock(ResourcePathMutex());
    ResourcePath() = path ? path : "";
}

std::string CIPhoneOSDevice::getResourcePath()
{
    std::lock_guard<std::mutex> lock(ResourcePathMutex());
    // The copy is made while the lock is held, so a concurrent setResourcePath cannot change it
    // midway.
    return ResourcePath();
}

} // namespace eng
