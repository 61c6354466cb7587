/*
 * Keeps at most one current movie in s_currentMovie and forwards load, play, stop, suspend and
 * resume requests to it. The AppDelegate functions go through the free functions to the
 * MoviePlayer, which drives a controller that logs and counts the calls. LoadMovie must have
 * succeeded before PlayMovie has any effect. The shared state is plain globals without a lock, so
 * the calls belong on one thread.
 */
#include "Game/platform/linux/LocalMoviePlayer.h"

#include "Game/app/GameThread.h"
#include "base/thread/Logger.h"

#include <cstdio>
#include <sys/stat.h>

const char* const g_aMovies[2] = {"logo.m4v", "logo2.m4v"};
const char* const g_aHDMovies[2] = {"user@example.com", "logo2.m4v"};
int g_nCrtMovie = 0;
bool s_isMoviePaused = false;
bool isMovieLoading = false;
bool g_isMoviePlaying = false;

namespace {
std::unique_ptr<MoviePlayer> s_currentMovie;

enum { kPlaybackStopped = 0, kPlaybackPlaying = 1 };
enum { kLoadPlayable = 1, kLoadPlaythroughOK = 2, kLoadStalled = 4 };
} // namespace

LocalMovieController::LocalMovieController(std::string path) : m_path(std::move(path)) {}

void LocalMovieController::Play()
{
    LOG_N("movie: play %s", m_path.c_str());
    m_running = true;
    ++m_plays;
}

void LocalMovieController::Stop()
{
    LOG_N("movie: stop %s", m_path.c_str());
    m_running = false;
    ++m_stops;
}

std::unique_ptr<MoviePlayer> MoviePlayer::initWithFile(const std::string& file)
{
    // Resources live in the application directory; an empty one means the working directory.
    std::string path = std::string(g_AppPath) + file;
    struct stat st{};
    // An empty name would stat the directory itself, and a slash could lead out of it; the
    // regular-file test also turns away directories.
    if (file.empty() || file.find('/') != std::string::npos || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        LOG_W("movie %s not found", file.c_str());
        return nullptr;
    }
    std::unique_ptr<MoviePlayer> player(new MoviePlayer());
    player->mMoviePlayer = std::make_unique<LocalMovieController>(path);
    isMovieLoading = true;
    player->mMoviePlayer->scalingMode = 0;
    player->mMoviePlayer->controlStyle = g_nCrtMovie == 0 ? 0 : 1;
    player->isMoviePlaying = false;
    return player;
}

MoviePlayer::~MoviePlayer()
{
    freeMovie();
}

void MoviePlayer::playMovie()
{
    if (mMoviePlayer)
        mMoviePlayer->Play();
    isMoviePlaying = true;
}

void MoviePlayer::stopMovie()
{
    if (mMoviePlayer)
        mMoviePlayer->Stop();
}

void MoviePlayer::pauseMovie()
{
    if (mMoviePlayer)
        mMoviePlayer->Stop();
}

bool MoviePlayer::isPlaying() const
{
    // pauseMovie leaves isMoviePlaying set, and a suspended movie counts as playing even if a
    // handler clears that flag meanwhile.
    return s_isMoviePaused || isMoviePlaying;
}

void MoviePlayer::freeMovie()
{
    mMoviePlayer.reset();
}

void MoviePlayer::moviePlayBackDidFinish()
{
    isMoviePlaying = false;
}

void MoviePlayer::moviePreloadDidFinish(int errorCode)
{
    if (errorCode != 0)
        isMoviePlaying = false;
    isMovieLoading = false;
}

void MoviePlayer::moviePlayBackStateChange(int state)
{
    LOG_N("Movie Play back state change: %d\n", state);
    if (state == kPlaybackStopped)
        isMoviePlaying = false;
    else if (state == kPlaybackPlaying)
        isMovieLoading = false;
}

void MoviePlayer::moviePlayBackLoadStateChanged(int loadState)
{
    // The states are bits: 3 is playable and ends loading, 5 does too because this branch comes
    // first, and 4 alone gives the movie up only while it is still loading.
    if (loadState & (kLoadPlayable | kLoadPlaythroughOK)) {
        isMovieLoading = false;
    } else if (isMovieLoading && (loadState & kLoadStalled)) {
        isMovieLoading = false;
        isMoviePlaying = false;
    }
}

void LoadMovie(const char* file)
{
    // The old player goes first, so a failed load leaves no current movie rather than the previous
    // one.
    s_currentMovie.reset();
    s_currentMovie = MoviePlayer::initWithFile(file ? file : "");
}

void PlayMovie()
{
    if (s_currentMovie)
        s_currentMovie->playMovie();
}

void StopMovie()
{
    if (s_currentMovie) {
        s_currentMovie->stopMovie();
        s_currentMovie.reset();
    }
    // Cleared even without a movie, or a later ResumeMovie would start whichever movie is loaded
    // next.
    s_isMoviePaused = false;
}

void SuspendMovie()
{
    if (s_currentMovie && s_currentMovie->isPlaying()) {
        std::puts("SuspendMovie_5");
        s_isMoviePaused = true;
        s_currentMovie->pauseMovie();
    }
}

void ResumeMovie()
{
    // Only a movie that was suspended restarts; without this test a resume would start one that
    // was merely loaded.
    if (!s_isMoviePaused)
        return;
    std::puts("ResumeMovie_2");
    if (s_currentMovie)
        s_currentMovie->playMovie();
    s_isMoviePaused = false;
}

void CheckMoviePlaying()
{
    g_isMoviePlaying = s_currentMovie && s_currentMovie->isPlaying();
}

MoviePlayer* CurrentMovie()
{
    return s_currentMovie.get();
}

void AppDelegate_startMovie(int screenWidth)
{
    // A width of 480 still takes the first list and 481 the second; an index other than 0 or 1
    // falls back to 0.
    const char* const* list = screenWidth <= 480 ? g_aMovies : g_aHDMovies;
    int index = g_nCrtMovie >= 0 && g_nCrtMovie < 2 ? g_nCrtMovie : 0;
    LoadMovie(list[index]);
    PlayMovie();
}

void AppDelegate_stopMovie()
{
    StopMovie();
}

void AppDelegate_suspendMovie()
{
    SuspendMovie();
}

void AppDelegate_resumeMovie()
{
    ResumeMovie();
}

void AppDelegate_checkMoviePlaying()
{
    CheckMoviePlaying();
}
