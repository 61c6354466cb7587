#pragma once
#include "eng/core/IReferenceCounted.h"

namespace eng {
namespace io {

class IAttributes;

// How attributes are read and written; Flags == 2 asks for the editor's extra values.
struct SAttributeReadWriteOptions {
    enum { EARWF_FOR_EDITOR = 2 };
    s32 Flags = 0;
    const wchar_t* Filename = nullptr;
};

// An object that writes its properties to, and reads them from, a named attribute set.
class IAttributeExchangingObject : public virtual IReferenceCounted {
public:
    virtual void serializeAttributes(IAttributes* out, SAttributeReadWriteOptions* options = nullptr) const
    {
        (void)out;
        (void)options;
    }
    virtual void deserializeAttributes(IAttributes* in, SAttributeReadWriteOptions* options = nullptr)
    {
        (void)in;
        (void)options;
    }
};

} // namespace io
} // namespace eng
