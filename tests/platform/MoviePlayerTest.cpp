/*
 * Drives the movie functions through the global state they share: loading, playing, suspending,
 * resuming, finishing and stopping are checked by the flags, the controller's play count and the
 * text written to standard output. The fixture points the resource directory at a temporary one
 * that holds only logo.m4v, so a name either resolves there or leaves no current movie. The player
 * and its flags are globals, so the fixture stops the movie and lowers two of the flags after a
 * test.
 */
#include "Game/app/GameThread.h"
#include "Game/platform/linux/LocalMoviePlayer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before SetApplicationResourceDir changes it. TearDown writes it back, or later
        // tests in this process would look in a directory that no longer exists.
        std::memcpy(savedPath, g_AppPath, sizeof savedPath);
        SetApplicationResourceDir(dir.path().c_str());
        authoring::WriteFileBytes(dir.path() + "/logo.m4v", "movie");
    }
    void TearDown() override
    {
        StopMovie();
        g_isMoviePlaying = false;
        isMovieLoading = false;
        std::memcpy(g_AppPath, savedPath, sizeof savedPath);
    }

    testkit::TempDir dir;
    // Sized from g_AppPath itself, so both memcpy calls stay in bounds if that array changes
    // length.
    char savedPath[sizeof g_AppPath];
};

TEST_F(MoviePlayerTest, MissingFileLeavesNoMovie)
{
    LoadMovie("missing.m4v");
    EXPECT_EQ(CurrentMovie(), nullptr);
    PlayMovie();
    CheckMoviePlaying();
    EXPECT_FALSE(g_isMoviePlaying);
    LoadMovie(nullptr);
    EXPECT_EQ(CurrentMovie(), nullptr);
}

TEST_F(MoviePlayerTest, SuspendAndResumeWithoutMovieDoNothing)
{
    testing::internal::CaptureStdout();
    SuspendMovie();
    ResumeMovie();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(s_isMoviePaused);
}

TEST_F(MoviePlayerTest, PlaySuspendResume)
{
    // logo.m4v is the only file present, so a current movie after this call means that the list
    // for width 480 names it.
    AppDelegate_startMovie(480);
    MoviePlayer* movie = CurrentMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(isMovieLoading);
    EXPECT_EQ(movie->controller()->controlStyle, 0);  // hidden for the first movie
    EXPECT_TRUE(movie->controller()->IsRunning());

    // ResumeMovie without a suspend does nothing.
    ResumeMovie();
    EXPECT_EQ(movie->controller()->PlayCount(), 1);

    testing::internal::CaptureStdout();
    SuspendMovie();
    // rfind from position 0 can match only at the very start, so 0 means the output begins with
    // this line; more may follow it.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("SuspendMovie_5\n", 0), 0u);
    EXPECT_TRUE(s_isMoviePaused);
    EXPECT_FALSE(movie->controller()->IsRunning());
    // A suspended movie counts as playing.
    movie->moviePlayBackDidFinish();
    // The finish event above came during the suspend, and the movie must still be there to resume.
    CheckMoviePlaying();
    EXPECT_TRUE(g_isMoviePlaying);

    testing::internal::CaptureStdout();
    ResumeMovie();
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("ResumeMovie_2\n", 0), 0u);
    EXPECT_FALSE(s_isMoviePaused);
    // One play from the start and one from this resume; the early ResumeMovie added none.
    EXPECT_EQ(movie->controller()->PlayCount(), 2);

    // A finished movie is not suspended.
    movie->moviePlayBackDidFinish();
    testing::internal::CaptureStdout();
    SuspendMovie();
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("SuspendMovie_5"), std::string::npos);
    CheckMoviePlaying();
    EXPECT_FALSE(g_isMoviePlaying);

    StopMovie();
    EXPECT_EQ(CurrentMovie(), nullptr);
}

TEST_F(MoviePlayerTest, WideScreensUseTheSecondList)
{
    AppDelegate_startMovie(1024);
    EXPECT_EQ(CurrentMovie(), nullptr);  // "user@example.com" is no file here
}

TEST_F(MoviePlayerTest, UnsubscribedHandlers)
{
    LoadMovie("logo.m4v");
    MoviePlayer* movie = CurrentMovie();
    ASSERT_NE(movie, nullptr);
    movie->playMovie();
    movie->moviePlayBackLoadStateChanged(4);  // stalled while loading
    EXPECT_FALSE(isMovieLoading);
    EXPECT_FALSE(movie->isMoviePlaying);
    // Raised again by hand, because the load state handler has already cleared it and the next
    // handler must be seen to do so itself.
    isMovieLoading = true;
    movie->moviePlayBackStateChange(1);
    EXPECT_FALSE(isMovieLoading);
    movie->isMoviePlaying = true;
    movie->moviePreloadDidFinish(-11800);
    EXPECT_FALSE(movie->isMoviePlaying);
}

} // namespace
