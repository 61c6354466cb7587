/*
 * Follows the static pointer CResFileManager::Inst through its life: set when a manager is
 * constructed, directly or by a device, and cleared when that manager is destroyed. Database
 * handles find their files through this pointer, so they load nothing while it is null. The tests
 * therefore depend on each manager or device being gone when its scope ends.
 */
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "support/ResFileManagerListener.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/StubDevice.h"

#include <gtest/gtest.h>

namespace {
namespace test_ResFileManagerInstTest {

using namespace eng;
using namespace eng::collada;
using authoring::SceneDatabaseBuilder;

namespace {

TEST(ResFileManagerInstTest, AManagerPublishesItselfUntilItIsDestroyed)
{
    {
        boost::intrusive_ptr<CResFileManager> manager(new CResFileManager(nullptr), false);
        EXPECT_EQ(CResFileManager::Inst, manager.get());
        EXPECT_EQ(manager->getDevice(), nullptr);
        EXPECT_TRUE(manager->AutoUnload);
        EXPECT_FALSE(manager->UseImageIds);
        EXPECT_TRUE(manager->CheckZip);
        EXPECT_FALSE(manager->CheckZipOnce);
        EXPECT_EQ(manager->getResFactory(), &CResFileManager::DefaultResFactory);
    }
    EXPECT_EQ(CResFileManager::Inst, nullptr);
    // The destruction of a manager that is no longer the published one leaves the newer one.
    boost::intrusive_ptr<CResFileManager> older(new CResFileManager(nullptr), false);
    // Constructing a second manager replaces the published pointer at once, so older must compare
    // Inst with itself before clearing it.
    boost::intrusive_ptr<CResFileManager> newer(new CResFileManager(nullptr), false);
    older.reset();
    EXPECT_EQ(CResFileManager::Inst, newer.get());
}

TEST(ResFileManagerInstTest, TheDeviceMakesTheManagerAndItsCacheEndsWithIt)
{
    SceneDatabaseBuilder builder;
    builder.addNode("n");
    const std::string path = testkit::registerAs(builder, "inst.bdae");
    CResFile* file = nullptr;
    {
        testkit::StubDevice device;
        ASSERT_NE(CResFileManager::Inst, nullptr);
        EXPECT_EQ(CResFileManager::Inst->getDevice(), &device);
        file = CResFileManager::Inst->get(path.c_str(), true);
        ASSERT_NE(file, nullptr);
        // Declared after the device, so the handle is destroyed first, while the manager still
        // exists.
        CColladaDatabase db(path.c_str(), nullptr);
        EXPECT_EQ(db.getResFile(), file) << "database handles load through the device's manager";
    }
    EXPECT_EQ(CResFileManager::Inst, nullptr);
}

TEST(ResFileManagerInstTest, WithoutAManagerNothingLoads)
{
    SceneDatabaseBuilder builder;
    builder.addNode("n");
    const std::string path = testkit::registerAs(builder, "none.bdae");
    {
        // Making and destroying a device gives the state after a shutdown, with the pointer back
        // at null.
        testkit::StubDevice device;
    }
    ASSERT_EQ(CResFileManager::Inst, nullptr);
    CColladaDatabase db(path.c_str(), nullptr);
    EXPECT_EQ(db.getResFile(), nullptr);
    EXPECT_EQ(CColladaDatabase::constructScene(nullptr, path.c_str(), nullptr), nullptr);
    EXPECT_EQ(CColladaDatabase::constructAnimator(path.c_str(), nullptr), nullptr);
    // Built and destroyed while Inst is null; getting through this without a crash is the whole
    // check.
    CResFileManager::CAutoUnloadOff off;
}

} // namespace

}  // namespace test_ResFileManagerInstTest
}  // namespace
