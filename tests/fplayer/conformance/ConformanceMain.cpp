// Runs the movies of the flash-script conformance corpus in child processes with a time limit,
// compares their trace lines with the expected output and checks the list of movies that must
// pass. Exit 77 (skipped) without the corpus. A movie on the list runs in a child of its own; the
// others run several to a child (a child per movie cost more than the movies under the
// sanitizers), and one that passes there is run again alone before it counts as newly passing.
//
//   fplayer_conformance [--update] CORPUS_DIR EXPECTED_PASS_FILE
//   fplayer_conformance --run MOVIE_DIR     (child: prints the trace lines of one movie)
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/listener.h"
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
#include <functional>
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

// While the movie loads, the loader's own notes are not traces: they are shown as errors. Traces
// of scripts that run during the load are collected.
void collect_while_loading(bool error, const char* message)
{
    static const char* const LOADER_NOTES[] = {"*** no tag loader", "warning: hit stream-end tag", "add_frame_name("};
    for (const char* note : LOADER_NOTES)
        if (std::strncmp(message, note, std::strlen(note)) == 0)
            error = true;
    collect(error, message);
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
    std::vector<std::regex> number_patterns; // numbers in their groups compare within epsilon
};

// The characters of a TOML basic string (its backslash escapes resolved).
std::string toml_string(const std::string& quoted)
{
    std::string out;
    for (size_t i = 0; i < quoted.size(); i++) {
        if (quoted[i] == '\\' && i + 1 < quoted.size()) {
            const char c = quoted[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += quoted[i];
        }
    }
    return out;
}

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
        if (std::regex_search(toml, m, std::regex(R"(number_patterns\s*=\s*\[(.*)\])"))) {
            const std::string list = m[1].str();
            const std::regex item(R"re("((?:[^"\\]|\\.)*)")re");
            for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator(); ++it)
                s.number_patterns.emplace_back(toml_string((*it)[1].str()));
        }
    }
    return s;
}

// One entry of a movie's input.json.
struct input_event {
    std::string kind;
    int x = 0, y = 0;
    std::string name;       // key, control code or text
    uint32_t codepoint = 0; // TextInput
};

// The first character of a JSON string's text (UTF-8, or a \\u escape).
uint32_t first_codepoint(const std::string& text)
{
    if (text.size() >= 6 && text[0] == '\\' && text[1] == 'u')
        return (uint32_t)std::strtoul(text.substr(2, 4).c_str(), nullptr, 16);
    if (text.size() >= 2 && text[0] == '\\')
        return text[1] == 'n' ? '\n' : text[1] == 't' ? '\t' : text[1] == 'r' ? '\r' : (unsigned char)text[1];
    const unsigned char* b = (const unsigned char*)text.c_str();
    if (b[0] < 0x80)
        return b[0];
    const int extra = b[0] >= 0xF0 ? 3 : b[0] >= 0xE0 ? 2 : 1;
    uint32_t c = b[0] & (0x3F >> extra);
    for (int i = 1; i <= extra && i < (int)text.size(); i++)
        c = (c << 6) | (b[i] & 0x3F);
    return c;
}

std::vector<input_event> read_input_events(const std::string& path)
{
    std::vector<input_event> events;
    const std::string json = read_file(path);
    const std::regex object(R"(\{[^{}]*\})");
    const std::regex type(R"re("type"\s*:\s*"(\w+)")re");
    const std::regex pos(R"("pos"\s*:\s*\[\s*(-?[\d.]+)\s*,\s*(-?[\d.]+)\s*\])");
    const std::regex text(R"re("(key|code|codepoint|text)"\s*:\s*"((?:[^"\\]|\\.)*)")re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), object); it != std::sregex_iterator(); ++it) {
        const std::string o = it->str();
        std::smatch m;
        input_event e;
        if (std::regex_search(o, m, type))
            e.kind = m[1].str();
        if (std::regex_search(o, m, pos)) {
            e.x = (int)std::atof(m[1].str().c_str());
            e.y = (int)std::atof(m[2].str().c_str());
        }
        if (std::regex_search(o, m, text)) {
            e.name = m[2].str();
            e.codepoint = first_codepoint(e.name);
        }
        events.push_back(e);
    }
    return events;
}

// Advances the player's current root (a script may have replaced the first one) and feeds it
// input through the player's own entry points: the mouse state and the focused text field.
struct movie_driver {
    fplayer::smart_ptr<fplayer::player> p;
    fplayer::smart_ptr<fplayer::root> r;
    int buttons = 0;

    void advance()
    {
        if (fplayer::root* current = p->get_root())
            r = current;
        r->advance(r->get_frame_time());
    }

    // A typed character or editing key reaches what listens for key presses on the root: the
    // focused text field and clips with key-press handlers.
    void type_key(int key)
    {
        fplayer::event_id ev(fplayer::event_id::KEY_PRESS);
        ev.m_key_code = (uint8_t)(key > 255 ? 0 : key);
        if (ev.m_key_code != 0)
            r->get_keypress_listener().notify(ev);
    }

    void apply(const input_event& e)
    {
        static const struct {
            const char* name;
            int key;
        } CONTROL_KEYS[] = {{"Backspace", 8}, {"Delete", 46}, {"Enter", 13}, {"Left", 37}, {"Right", 39},
                            {"Up", 38},       {"Down", 40},   {"Home", 36},  {"End", 35}, {"Tab", 9}};
        if (e.kind == "MouseMove" || e.kind == "MouseDown" || e.kind == "MouseUp") {
            buttons = e.kind == "MouseDown" ? 1 : e.kind == "MouseUp" ? 0 : buttons;
            r->notify_mouse_state(e.x, e.y, buttons);
        } else if (e.kind == "TextInput") {
            type_key((int)e.codepoint);
        } else if (e.kind == "TextControl") {
            for (const auto& k : CONTROL_KEYS)
                if (e.name == k.name)
                    type_key(k.key);
        }
        // Key downs and ups, the clipboard and input methods have no entry point in the player.
    }
};

int run_movie(const std::string& dir)
{
    g_movie_dir = dir;
    fplayer::register_log_callback(collect_while_loading);
    fplayer::register_file_opener_callback(open_from_movie_dir);
    const movie_settings s = read_settings(dir);
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("test.swf");
    if (!r)
        return 2;
    fplayer::register_log_callback(collect);
    movie_driver driver{p, r};
    driver.advance();
    int frames = 1;
    for (const input_event& e : read_input_events(dir + "/input.json")) {
        if (e.kind == "Wait") {
            driver.advance();
            frames++;
        } else {
            driver.apply(e);
        }
    }
    for (; frames < s.frames; frames++)
        driver.advance();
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

// The expected output's lines end in LF or CR LF alike. A traced text's own carriage returns end
// lines as the reference player prints them (a traced CR LF is two line ends).
std::string expected_with_line_feeds(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

std::string traced_with_line_feeds(std::string text)
{
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// Equal lines, or with approximations the same text around numbers that agree within epsilon.
bool lines_match(const std::string& got, const std::string& want, const movie_settings& s)
{
    if (got == want)
        return true;
    if (!s.approximate)
        return false;
    for (const std::regex& pattern : s.number_patterns) {
        std::smatch w, g;
        if (!std::regex_search(want, w, pattern))
            continue;
        if (!std::regex_search(got, g, pattern) || g.size() != w.size())
            return false;
        for (size_t i = 1; i < w.size(); i++)
            if (!(std::fabs(std::atof(g[i].str().c_str()) - std::atof(w[i].str().c_str())) <= s.epsilon))
                return false;
        return true;
    }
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

// Runs `child` in a forked child with the write end of a pipe (it must not return) and reads all it
// writes into `out`; true when the child exited with status 0.
bool fork_reading(const std::function<void(int fd)>& child, std::string* out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        child(fds[1]);
        std::_Exit(3);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        out->append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The movie's trace output from a child process; false on a crash, a failure or the time limit.
// The child is a fork that runs the movie itself: starting the program anew for each of hundreds of
// movies cost more than the movies (most under the sanitizers). exit(), not _exit(), so that the
// leak check still runs in the child.
bool child_output(const std::string& dir, std::string* out)
{
    return fork_reading(
        [&dir](int fd) {
            dup2(fd, 1);
            close(fd);
            keep_stdout_for_traces();
            alarm(TIME_LIMIT_SECONDS);
            std::exit(run_movie(dir));
        },
        out);
}

bool output_matches(const std::string& dir, const std::string& output)
{
    const std::vector<std::string> got = split_lines(traced_with_line_feeds(output));
    const std::vector<std::string> want = split_lines(expected_with_line_feeds(read_file(dir + "/output.txt")));
    if (got.size() != want.size())
        return false;
    const movie_settings s = read_settings(dir);
    for (size_t i = 0; i < got.size(); i++)
        if (!lines_match(got[i], want[i], s))
            return false;
    return true;
}

bool movie_passes(const std::string& dir)
{
    std::string output;
    return child_output(dir, &output) && output_matches(dir, output);
}

bool write_all(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Child: runs the movies one after another, each under the time limit, and writes to `fd` for
// each "<status> <bytes>\n" and its trace output.
[[noreturn]] void run_batch(const std::vector<std::string>& dirs, int fd)
{
    keep_stdout_for_traces();
    for (const std::string& dir : dirs) {
        char* buf = nullptr;
        size_t len = 0;
        std::FILE* mem = open_memstream(&buf, &len);
        if (mem == nullptr)
            std::_Exit(3);
        g_traces = mem;
        alarm(TIME_LIMIT_SECONDS);
        const int status = run_movie(dir);
        alarm(0);
        std::fclose(mem);
        char header[64];
        const int n = std::snprintf(header, sizeof(header), "%d %zu\n", status, len);
        const bool written = write_all(fd, header, size_t(n)) && write_all(fd, buf, len);
        std::free(buf);
        if (!written)
            std::_Exit(3);
    }
    // No leak check here: a movie that passes is run again alone, with it.
    std::_Exit(0);
}

// Runs the movies in one child; the outputs of those that finished (with status 0, or empty for
// another status), in order. Fewer than asked when one crashed or ran out of time.
std::vector<std::pair<int, std::string>> batch_outputs(const std::vector<std::string>& dirs)
{
    std::vector<std::pair<int, std::string>> done;
    std::string stream;
    fork_reading([&dirs](int fd) { run_batch(dirs, fd); }, &stream);
    size_t at = 0;
    while (done.size() < dirs.size()) {
        const size_t eol = stream.find('\n', at);
        int movie_status = 0;
        size_t len = 0;
        if (eol == std::string::npos || std::sscanf(stream.c_str() + at, "%d %zu", &movie_status, &len) != 2 ||
            len > stream.size() - eol - 1)
            break;
        done.emplace_back(movie_status, stream.substr(eol + 1, len));
        at = eol + 1 + len;
    }
    return done;
}

// Which of the movies pass, those on the list alone, the rest a batch at a time.
std::vector<bool> passing_movies(const std::string& corpus, const std::vector<std::string>& names,
                                 const std::set<std::string>& expected, bool alone)
{
    const size_t BATCH = 16;
    std::vector<bool> ok(names.size(), false);
    std::vector<size_t> rest;
    for (size_t i = 0; i < names.size(); i++) {
        if (alone || expected.count(names[i]))
            ok[i] = movie_passes(corpus + "/" + names[i]);
        else
            rest.push_back(i);
    }
    for (size_t next = 0; next < rest.size();) {
        std::vector<std::string> dirs;
        for (size_t k = next; k < rest.size() && dirs.size() < BATCH; k++)
            dirs.push_back(corpus + "/" + names[rest[k]]);
        const std::vector<std::pair<int, std::string>> done = batch_outputs(dirs);
        for (size_t k = 0; k < done.size(); k++) {
            const std::string& dir = dirs[k];
            if (done[k].first == 0 && output_matches(dir, done[k].second))
                ok[rest[next + k]] = movie_passes(dir);
        }
        // A movie that crashed or ran out of time ended its batch: it fails, the next batch
        // starts after it.
        next += done.size() < dirs.size() ? done.size() + 1 : dirs.size();
    }
    return ok;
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

int run_corpus(const std::string& corpus, const std::string& list_path, bool update)
{
    const std::vector<std::string> names = movie_names(corpus);
    if (names.empty()) {
        std::printf("fplayer_conformance: no corpus at %s, skipped\n", corpus.c_str());
        return 77;
    }
    std::set<std::string> expected = read_list(list_path);
    // Updating the list runs every movie alone, so that none is missed for what another left behind.
    const std::vector<bool> passing = passing_movies(corpus, names, expected, update);
    int passed = 0;
    std::vector<std::string> newly, broken;
    for (size_t i = 0; i < names.size(); i++) {
        const std::string& name = names[i];
        const bool ok = passing[i];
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
    if (argc == 3 && std::strcmp(argv[1], "--run") == 0) {
        keep_stdout_for_traces();
        return run_movie(argv[2]);
    }
    const bool update = argc == 4 && std::strcmp(argv[1], "--update") == 0;
    if (argc != 3 && !update) {
        std::fprintf(stderr, "usage: %s [--update] CORPUS_DIR EXPECTED_PASS_FILE\n", argv[0]);
        return 2;
    }
    return run_corpus(argv[argc - 2], argv[argc - 1], update);
}
