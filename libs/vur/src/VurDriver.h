#pragma once

namespace vur {

// The output driver as the engine core sees it.
class DriverInterface {
public:
    virtual ~DriverInterface() = default;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
};

// The platform's driver; none until an output exists.
DriverInterface* CreateDriver();

} // namespace vur
