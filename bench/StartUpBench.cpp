// Start-up to the sign-in window: the program started afresh in each iteration, from its
// start until the sign-in window of the configured mode has painted, beside two peers
// started the same way in the same iteration: a bare QDialog with a Chinese title, and
// that dialog holding the sign-in's texts (the cost of fonts that any Chinese window pays).
// Counters are medians over the iterations: wall and CPU time and peak memory of each
// process, and the program's ratios to the bare dialog (target: within 1.5x of wall time on
// an X server, where users see the window).
// Offscreen unless QT_QPA_PLATFORM is set: QT_QPA_PLATFORM=xcb DISPLAY=:55 measures on an X server.
// Offscreen nothing of a window system is shared by the three, so the fonts weigh more: there
// the text peer alone is about 1.5x the bare dialog (text_wall_ratio).
// TESMAR_STARTUP_PROGRAM names another build of the program to measure (one with the exit hook).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Mode
{
    const char *name;
    const char *config; // Config.ini beside the program; empty: no file
    const char *window; // the class of the sign-in window the mode opens
};

const Mode kModes[] = {
    {"multi-user", "", "TfrmF_LoginM"},
    {"single machine", "[Version]\r\nbSingle=1\r\n", "TfrmF_LoginS"},
    {"cloud", "[Version]\r\nbYun=1\r\n", "TfrmF_Login"},
};

// A process that does not show its window within this time has failed.
constexpr int kTimeoutMs = 30000;

struct Run
{
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    double rssMb = 0;
};

// A program folder and a runtime folder of its own: no Config.ini of the machine is read and
// no running copy of the program answers the single-instance check.
class Folders
{
public:
    explicit Folders(const char *config)
    {
        char pattern[] = "/tmp/tesmar-startup-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_root = pattern;
        std::filesystem::create_directory(home());
        std::filesystem::create_directory(runtime());
        chmod(runtime().c_str(), 0700);
        if (*config)
            std::ofstream(home() + "/Config.ini", std::ios::binary) << config;
    }
    ~Folders()
    {
        if (!m_root.empty())
            std::filesystem::remove_all(m_root);
    }
    bool valid() const { return !m_root.empty(); }
    std::string home() const { return m_root + "/home"; }
    std::string runtime() const { return m_root + "/run"; }

private:
    std::string m_root;
};

std::vector<std::string> environment(const Folders &folders, const char *window)
{
    std::map<std::string, std::string> values;
    for (char **entry = environ; *entry; ++entry) {
        const char *eq = std::strchr(*entry, '=');
        if (eq)
            values[std::string(*entry, size_t(eq - *entry))] = eq + 1;
    }
    values["TESMAR_HOME"] = folders.home();
    values["XDG_RUNTIME_DIR"] = folders.runtime();
    values["TESMAR_EXIT_WHEN_SHOWN"] = window;
    if (values["QT_QPA_PLATFORM"].empty())
        values["QT_QPA_PLATFORM"] = "offscreen";
    std::vector<std::string> env;
    for (const auto &[key, value] : values)
        env.push_back(key + "=" + value);
    return env;
}

Run start(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &entry : env)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = 0;
    const auto begin = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    bool timedOut = false;
    const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd waitFor {pidFd, POLLIN, 0};
        if (poll(&waitFor, 1, kTimeoutMs) == 0) {
            timedOut = true;
            kill(pid, SIGKILL);
        }
        close(pidFd);
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    run.ok = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wallMs = std::chrono::duration<double, std::milli>(end - begin).count();
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.rssMb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    return run;
}

std::string programPath()
{
    const char *other = std::getenv("TESMAR_STARTUP_PROGRAM");
    return other && *other ? other : TESMAR_PROGRAM_PATH;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct Series
{
    std::vector<double> wall, cpu, rss;
    void add(const Run &run)
    {
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
        rss.push_back(run.rssMb);
    }
};

void BM_StartUpToSignIn(benchmark::State &state)
{
    const Mode &mode = kModes[state.range(0)];
    state.SetLabel(mode.name);
    Folders folders(mode.config);
    if (!folders.valid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // Three processes, started in turn; the one that starts first changes each iteration.
    struct Subject
    {
        std::vector<std::string> args;
        std::vector<std::string> env;
        Series series;
    };
    Subject subjects[] = {
        {{programPath()}, environment(folders, mode.window), {}},
        {{BARE_DIALOG_PATH}, environment(folders, "QDialog"), {}},
        {{BARE_DIALOG_PATH, "text"}, environment(folders, "QDialog"), {}},
    };
    // One start of each before the measure: the files are then in the page cache.
    for (const Subject &subject : subjects) {
        if (!start(subject.args, subject.env).ok) {
            state.SkipWithError((subject.args[0] + " did not show its window").c_str());
            return;
        }
    }
    int turn = 0;
    for (auto _ : state) {
        Run program;
        for (int i = 0; i < 3; ++i) {
            Subject &subject = subjects[(turn + i) % 3];
            const Run run = start(subject.args, subject.env);
            if (!run.ok) {
                state.SkipWithError((subject.args[0] + " did not show its window").c_str());
                return;
            }
            subject.series.add(run);
            if (&subject == &subjects[0])
                program = run;
        }
        ++turn;
        state.SetIterationTime(program.wallMs / 1e3);
    }
    const Series &program = subjects[0].series;
    const Series &bare = subjects[1].series;
    const Series &text = subjects[2].series;
    state.counters["program_ms"] = median(program.wall);
    state.counters["bare_ms"] = median(bare.wall);
    state.counters["text_ms"] = median(text.wall);
    state.counters["program_cpu_ms"] = median(program.cpu);
    state.counters["bare_cpu_ms"] = median(bare.cpu);
    state.counters["program_rss_mb"] = median(program.rss);
    state.counters["bare_rss_mb"] = median(bare.rss);
    state.counters["text_rss_mb"] = median(text.rss);
    state.counters["wall_ratio"] = median(program.wall) / median(bare.wall);
    state.counters["cpu_ratio"] = median(program.cpu) / median(bare.cpu);
    state.counters["rss_ratio"] = median(program.rss) / median(bare.rss);
    state.counters["text_wall_ratio"] = median(text.wall) / median(bare.wall);
}

BENCHMARK(BM_StartUpToSignIn)
    ->ArgName("mode")
    ->DenseRange(0, int(std::size(kModes)) - 1)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
