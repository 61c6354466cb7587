#pragma once
#include "base/thread/GException.h"

// A packet that could not be read as its message says.
class BufferException : public GException {
public:
    using GException::GException;
};

// Received data that the connection cannot follow.
class RcvDataException : public GException {
public:
    using GException::GException;
};
