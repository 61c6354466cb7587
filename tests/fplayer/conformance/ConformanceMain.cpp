// Runs the movies of the flash-script conformance corpus, each in a child process with a time
// limit, compares their trace lines with the expected output and checks the list of movies that
// must pass. Exit 77 (skipped) without the corpus.
//
//   fplayer_conformance [--update] CORPUS_DIR EXPECTED_PASS_FILE
//   fplayer_conformance --run MOVIE_DIR     (child: prints the trace lines of one movie)
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int TIME_LIMIT_SECONDS = 10;

std::string g_movie_dir;

fplayer::ut_file* open_from_movie_dir(const char* path)
{
    std::string full = path;
    if (!full.empty() && full[0] != '/')
        full = g_movie_dir + "/" + full;
    return new fplayer::ut_file(full.c_str(), "rb");
}

std::FILE* g_traces = stdout;

// Trace lines (and other information lines) go to the collected output; errors go nowhere, or to
// stderr when REEF_ERR is set (for finding out why a movie fails).
void collect(bool error, const char* message)
{
    static const bool show_errors = std::getenv("REEF_ERR") != nullptr;
    if (!error)
        std::fputs(message, g_traces);
    else if (show_errors)
        std::fputs(message, stderr);
}

// While the movie loads, the loader's messages are not traces: they are shown as errors.
void collect_while_loading(bool, const char* message)
{
    collect(true, message);
}

// Only the log reaches the collected output: what the player prints straight to standard output
// (a plug-in it cannot load, say) is not a trace line.
void keep_stdout_for_traces()
{
    std::fflush(stdout);
    const int fd = dup(1);
    std::FILE* traces = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (traces == nullptr)
        return;
    g_traces = traces;
    const int sink = std::getenv("REEF_ERR") ? dup(2) : open("/dev/null", O_WRONLY);
    if (sink >= 0) {
        dup2(sink, 1);
        close(sink);
    }
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct movie_settings {
    int frames = 1;
    bool approximate = false;
    double epsilon = 0;
};

movie_settings read_settings(const std::string& dir)
{
    movie_settings s;
    const std::string toml = read_file(dir + "/test.toml");
    std::smatch m;
    if (std::regex_search(toml, m, std::regex(R"(num_(frames|ticks)\s*=\s*(\d+))")))
        s.frames = std::atoi(m[2].str().c_str());
    if (toml.find("[approximations]") != std::string::npos) {
        s.approximate = true;
        if (std::regex_search(toml, m, std::regex(R"(epsilon\s*=\s*([0-9.eE+-]+))")))
            s.epsilon = std::atof(m[1].str().c_str());
    }
    return s;
}

int run_movie(const std::string& dir)
{
    g_movie_dir = dir;
    keep_stdout_for_traces();
    fplayer::register_log_callback(collect_while_loading);
    fplayer::register_file_opener_callback(open_from_movie_dir);
    const movie_settings s = read_settings(dir);
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("test.swf");
    if (!r)
        return 2;
    fplayer::register_log_callback(collect);
    const float frame = r->get_frame_time();
    for (int i = 0; i < s.frames; i++)
        r->advance(frame);
    std::fflush(g_traces);
    return 0;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line))
        lines.push_back(line);
    return lines;
}

// Equal lines, or with approximations the same text around numbers that agree within epsilon.
bool lines_match(const std::string& got, const std::string& want, const movie_settings& s)
{
    if (got == want)
        return true;
    if (!s.approximate)
        return false;
    static const std::regex number(R"([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
    if (std::regex_replace(got, number, "#") != std::regex_replace(want, number, "#"))
        return false;
    auto a = std::sregex_iterator(got.begin(), got.end(), number);
    auto b = std::sregex_iterator(want.begin(), want.end(), number);
    for (; a != std::sregex_iterator() && b != std::sregex_iterator(); ++a, ++b)
        if (std::fabs(std::atof(a->str().c_str()) - std::atof(b->str().c_str())) > s.epsilon)
            return false;
    return true;
}

// The movie's trace output from a child process; false on a crash, a failure or the time limit.
bool child_output(const std::string& self, const std::string& dir, std::string* out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        alarm(TIME_LIMIT_SECONDS);
        execl(self.c_str(), self.c_str(), "--run", dir.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        out->append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool movie_passes(const std::string& self, const std::string& dir)
{
    std::string output;
    if (!child_output(self, dir, &output))
        return false;
    // A carriage return in a traced text ends a line as the reference player prints it.
    std::replace(output.begin(), output.end(), '\r', '\n');
    const std::vector<std::string> got = split_lines(output);
    const std::vector<std::string> want = split_lines(read_file(dir + "/output.txt"));
    if (got.size() != want.size())
        return false;
    const movie_settings s = read_settings(dir);
    for (size_t i = 0; i < got.size(); i++)
        if (!lines_match(got[i], want[i], s))
            return false;
    return true;
}

std::vector<std::string> movie_names(const std::string& corpus)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(corpus.c_str())) {
        while (dirent* e = readdir(d)) {
            struct stat st;
            const std::string name = e->d_name;
            if (name[0] != '.' && stat((corpus + "/" + name + "/test.swf").c_str(), &st) == 0)
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::set<std::string> read_list(const std::string& path)
{
    std::set<std::string> names;
    for (const std::string& line : split_lines(read_file(path)))
        if (!line.empty() && line[0] != '#')
            names.insert(line);
    return names;
}

int run_corpus(const std::string& self, const std::string& corpus, const std::string& list_path, bool update)
{
    const std::vector<std::string> names = movie_names(corpus);
    if (names.empty()) {
        std::printf("fplayer_conformance: no corpus at %s, skipped\n", corpus.c_str());
        return 77;
    }
    std::set<std::string> expected = read_list(list_path);
    int passed = 0;
    std::vector<std::string> newly, broken;
    for (const std::string& name : names) {
        const bool ok = movie_passes(self, corpus + "/" + name);
        passed += ok;
        if (ok && !expected.count(name))
            newly.push_back(name);
        if (!ok && expected.count(name))
            broken.push_back(name);
    }
    std::printf("fplayer_conformance: %d of %zu movies pass\n", passed, names.size());
    for (const std::string& n : newly)
        std::printf("newly passing: %s\n", n.c_str());
    for (const std::string& n : broken)
        std::printf("FAILED (expected to pass): %s\n", n.c_str());
    if (update && !newly.empty()) {
        expected.insert(newly.begin(), newly.end());
        std::ofstream out(list_path);
        for (const std::string& n : expected)
            out << n << "\n";
        std::printf("added %zu movies to %s\n", newly.size(), list_path.c_str());
    }
    return broken.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--run") == 0)
        return run_movie(argv[2]);
    const bool update = argc == 4 && std::strcmp(argv[1], "--update") == 0;
    if (argc != 3 && !update) {
        std::fprintf(stderr, "usage: %s [--update] CORPUS_DIR EXPECTED_PASS_FILE\n", argv[0]);
        return 2;
    }
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return 2;
    self[n] = 0;
    return run_corpus(self, argv[argc - 2], argv[argc - 1], update);
}
