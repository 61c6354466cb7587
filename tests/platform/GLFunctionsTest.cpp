/*
 * Checks that the two GL entry-point tables look up the right names through a caller-supplied
 * loader and report the lookups that failed. Each test passes Load a loader that records every
 * name and answers with a stub address or null. It then compares the recorded names, the returned
 * count and the list of missing names with the pointers in the table. No GL context is needed,
 * because the pointers are compared with null and not called.
 */
#include "eng/video/GLFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using eng::video::GLES1Functions;
using eng::video::GLES2Functions;

namespace {

// Only its address matters; the tables would call it through other signatures, so a test must not
// call an entry.
void Stub() {}

// Hands out a stub for every name except those in absent, and remembers what was asked.
struct FakeLoader {
    std::vector<std::string> asked;
    std::set<std::string> absent;

    void* operator()(const char* name)
    {
        asked.push_back(name);
        return absent.count(name) ? nullptr : reinterpret_cast<void*>(&Stub);
    }
};

bool Asked(const FakeLoader& l, const char* name) { return std::find(l.asked.begin(), l.asked.end(), name) != l.asked.end(); }

} // namespace

TEST(GLFunctionsTest, ES2TableAsksForCoreAndExtensionNames)
{
    FakeLoader loader;
    GLES2Functions gl;
    std::vector<std::string> missing;
    // With std::ref the names land in this loader; a copy would keep them to itself and leave
    // asked empty here.
    EXPECT_EQ(gl.Load(std::ref(loader), &missing), 0);
    EXPECT_TRUE(missing.empty());
    for (const char* name : {"glClear", "glReadPixels", "glShaderSource", "glUniformMatrix4fv", "glBindFramebuffer",
                             "glRenderbufferStorage", "glVertexAttribPointer", "glDiscardFramebufferEXT", "glBlitFramebuffer",
                             "glRenderbufferStorageMultisample",
                             "glMapBufferOES"})
        EXPECT_TRUE(Asked(loader, name)) << name;
    EXPECT_FALSE(Asked(loader, "glMatrixMode")) << "fixed-function entries belong to the ES 1.1 table";
    EXPECT_EQ(loader.asked.size(), std::set<std::string>(loader.asked.begin(), loader.asked.end()).size())
        << "every entry is asked for once";
    EXPECT_NE(gl.Clear, nullptr);
    EXPECT_NE(gl.DiscardFramebufferEXT, nullptr);
}

TEST(GLFunctionsTest, ES1TableAsksForFixedFunctionAndFramebufferObjectNames)
{
    FakeLoader loader;
    GLES1Functions gl;
    EXPECT_EQ(gl.Load(std::ref(loader)), 0);
    for (const char* name : {"glMatrixMode", "glLoadMatrixf", "glEnableClientState", "glVertexPointer", "glTexEnvi",
                             "glClear", "glReadPixels", "glGenFramebuffersOES", "glRenderbufferStorageOES",
                             "glDrawTexiOES"})
        EXPECT_TRUE(Asked(loader, name)) << name;
    EXPECT_FALSE(Asked(loader, "glShaderSource"));
}

TEST(GLFunctionsTest, OnlyMissingCoreEntriesFailTheLoad)
{
    FakeLoader loader;
    loader.absent = {"glClear", "glViewport", "glDiscardFramebufferEXT"};
    GLES2Functions gl;
    std::vector<std::string> missing;
    // Three names are withheld but two are counted: a null extension entry does not fail the load.
    EXPECT_EQ(gl.Load(std::ref(loader), &missing), 2);
    EXPECT_EQ(missing, (std::vector<std::string>{"glClear", "glViewport"}));
    EXPECT_EQ(gl.Clear, nullptr);
    EXPECT_EQ(gl.DiscardFramebufferEXT, nullptr);
    EXPECT_NE(gl.ClearColor, nullptr);

    FakeLoader loader1;
    loader1.absent = {"glGenFramebuffersOES", "glMatrixMode"};
    GLES1Functions gl1;
    // Emptied by hand, so the check below does not depend on whether Load appends or replaces.
    missing.clear();
    EXPECT_EQ(gl1.Load(std::ref(loader1), &missing), 1);
    EXPECT_EQ(missing, (std::vector<std::string>{"glMatrixMode"}));
    EXPECT_EQ(gl1.GenFramebuffersOES, nullptr);
}
