#pragma once
#include "base/io/IReadResFile.h"

// A thin byte stream over one read file, for loaders that read field by field.
class CResFileStream {
public:
    explicit CResFileStream(IReadResFile* file = nullptr);
    ~CResFileStream();
    CResFileStream(const CResFileStream&) = delete;
    CResFileStream& operator=(const CResFileStream&) = delete;

    // Reads up to size bytes; a read that delivers nothing sets the end flag.
    int read(unsigned char* buffer, int size);
    // Makes file (non-null) the stream's file, taking a reference.
    void setInputFileObject(IReadResFile* file);
    bool isEnd() const { return m_end; }
    IReadResFile* getFile() const { return m_file; }

private:
    bool m_end = false;
    IReadResFile* m_file = nullptr;
};
