#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/engString.h"

namespace eng {

// Operating-system services offered to the engine and the GUI.
class IOSOperator : public IReferenceCounted {
public:
    virtual const wchar_t* getOperationSystemVersion() const = 0;
    virtual void copyToClipboard(const char* text) const = 0;
    // Null when there is no text.
    virtual const char* getTextFromClipboard() const = 0;
    virtual bool getProcessorSpeedMHz(u32* mhz) const = 0;
    virtual bool getSystemMemory(u32* total, u32* available) const = 0;
};

} // namespace eng
