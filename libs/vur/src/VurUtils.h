/*
 * Declares static helpers that load a sound file by name, with the decoder either given or found
 * from the extension. They hold no state and work through the shared engine.
 */
#pragma once
#include "vur/src/VurEngine.h"

namespace vur {

// Loaders that turn a file name into a data source.
class VurUtils {
public:
    static DataHandle LoadDataSourceFromFileAutoDetectDecoderEx(const char* name, int group,
                                                                VurSourceLoadingFlags flags,
                                                                DataHandleUserData* userData);
    static DataHandle LoadDataSourceFromFileEx(const char* name, int decoderType, VurSourceLoadingFlags flags,
                                               int group);
    static DataHandle LoadDataSourceFromFileToRAM(const char* name, int decoderType, int group);
    static DataHandle LoadDataSourceFromFileAsRAW(const char* name, int decoderType, int group);
};

} // namespace vur
