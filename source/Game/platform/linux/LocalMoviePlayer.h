#pragma once
#include <memory>
#include <string>
#include <vector>

// The local stand-in for the platform's movie player controller: it plays nothing, it
// records what it is asked and can be told that playback finished.
class LocalMovieController {
public:
    explicit LocalMovieController(std::string path);

    void Play();
    void Stop();
    const std::string& Path() const { return m_path; }
    bool IsRunning() const { return m_running; }
    int PlayCount() const { return m_plays; }
    int StopCount() const { return m_stops; }

    int scalingMode = 0;    // none
    int controlStyle = 1;   // the platform's default
    float background[3] = {0, 0, 0};

private:
    std::string m_path;
    bool m_running = false;
    int m_plays = 0;
    int m_stops = 0;
};

// One movie from the application's resources.
class MoviePlayer {
public:
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // The player for file (name with extension) in the resource directory, or null when
    // there is no such file.
    static std::unique_ptr<MoviePlayer> initWithFile(const std::string& file);

    void playMovie();
    void stopMovie();
    // Stops the controller (the platform restarts the file from its beginning on resume).
    void pauseMovie();
    bool isPlaying() const;
    void freeMovie();

    // The platform's playback-did-finish notification.
    void moviePlayBackDidFinish();
    // Handlers the player subscribes to none of.
    void moviePreloadDidFinish(int errorCode);
    void moviePlayBackStateChange(int state);
    void moviePlayBackLoadStateChanged(int loadState);
    static bool shouldAutorotateToInterfaceOrientation(int) { return true; }

    LocalMovieController* controller() const { return mMoviePlayer.get(); }
    bool isMoviePlaying = false;

private:
    MoviePlayer() = default;
    std::unique_ptr<LocalMovieController> mMoviePlayer;
};

// The logo movies: [0] for screens at most 480 pixels wide, [1] for wider ones.
extern const char* const g_aMovies[2];
extern const char* const g_aHDMovies[2];
extern int g_nCrtMovie;
extern bool s_isMoviePaused;
extern bool isMovieLoading;
extern bool g_isMoviePlaying;

// The single current movie, driven from the UI thread.
void LoadMovie(const char* file);
void PlayMovie();
void StopMovie();
void SuspendMovie();
void ResumeMovie();
void CheckMoviePlaying();
// The current movie, or null (tests).
MoviePlayer* CurrentMovie();

// The application delegate's operations.
void AppDelegate_startMovie(int screenWidth);
void AppDelegate_stopMovie();
void AppDelegate_suspendMovie();
void AppDelegate_resumeMovie();
void AppDelegate_checkMoviePlaying();
