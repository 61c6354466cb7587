#pragma once
// The registry of one driver's shaders: by name and by 16-bit id, with one
// batch baker cached per shader.
#include "eng/video/IShader.h"
#include "eng/video/SIDedCollection.h"

#include <string>
#include <vector>

namespace eng {
namespace video {

namespace shadermanager {
struct SShaderProperties {
    boost::intrusive_ptr<IBatchBaker> Baker;
};
} // namespace shadermanager

class IShaderManager {
public:
    typedef core::detail::SIDedCollection<boost::intrusive_ptr<IShader>, unsigned short, false,
                                          shadermanager::SShaderProperties>
        TShaderCollection;

    IShaderManager();
    virtual ~IShaderManager();

    // Keeps the driver and the file system's working directory.
    virtual void init(IVideoDriver* driver, bool addWorkingDirectory);
    // Removes every shader only the registry holds; returns how many went.
    virtual u16 removeUnusedShaders();
    virtual void clearDriverSpecificResources();
    virtual boost::intrusive_ptr<IShader> createEmptyShader(const char* name) = 0;
    virtual boost::intrusive_ptr<IBatchBaker> createBatchBaker(const IShader* shader) const;

    void addShaderSearchPath(const char* path, bool first);
    // Under the shader's own name.
    bool addShader(const boost::intrusive_ptr<IShader>& shader);
    // Under a copy of name.
    bool addShader(const char* name, const boost::intrusive_ptr<IShader>& shader);

    boost::intrusive_ptr<IBatchBaker> getBatchBaker(u16 id) const;
    void removeBatchBaker(u16 id) const;
    // Every cached baker goes (with it its batch material, while the driver's managers exist).
    void removeAllBatchBakers() const;

    u16 getId(const char* name) const { return Shaders.getId(name); }
    boost::intrusive_ptr<IShader> getShader(u16 id) const { return Shaders.get(id); }
    boost::intrusive_ptr<IShader> getShader(const char* name) const { return Shaders.get(Shaders.getId(name)); }
    u16 getNextFreeId() const { return Shaders.getNextFreeId(); }
    u16 getShaderCount() const { return Shaders.getEntryCount(); }
    bool remove(u16 id, bool force) { return Shaders.remove(id, force); }

    IVideoDriver* getDriver() const { return Driver; }
    const std::vector<std::string>& getSearchPaths() const { return SearchPaths; }
    const std::string& getBaseDirectory() const { return BaseDirectory; }

protected:
    mutable TShaderCollection Shaders;
    IVideoDriver* Driver;
    std::vector<std::string> SearchPaths;
    std::string BaseDirectory;
};

// Managers whose shaders are built from source code.
class ICodeShaderManager : public IShaderManager {
public:
    typedef core::detail::SIDedCollection<boost::intrusive_ptr<IShaderCode>, unsigned short, false,
                                          core::detail::sidedcollection::SEmptyProperties>
        TCodeCollection;

    ICodeShaderManager();
    ~ICodeShaderManager() override;

    u16 removeUnusedShaders() override;

    boost::intrusive_ptr<IShaderCode> getShaderCode(const char* name) const;
    bool addShaderCode(const boost::intrusive_ptr<IShaderCode>& code);
    // a, b and c joined, then the additional configuration text; a process
    // buffer the caller releases.
    char* makeShaderCodeName(const char* a, const char* b, const char* c, u32* length) const;
    char* makeShaderCodeName(const char* a, u32 aLength, const char* b, u32 bLength, const char* c, u32 cLength,
                             u32* length) const;
    // Loads the text once; a missing file warns once per process.
    void initAdditionalConfig(const char* fileName);
    const char* getAdditionalConfig() const { return AdditionalConfig; }
    s32 getAdditionalConfigLength() const { return AdditionalConfigLength; }

protected:
    TCodeCollection Codes;
    char* AdditionalConfig;
    s32 AdditionalConfigLength;
};

} // namespace video
} // namespace eng
