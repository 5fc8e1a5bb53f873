// The end-to-end harness: Xvfb, child processes with time limits, temporary folders, PNG reading.
#include "tests/viewer/ViewerHarness.h"

#include <OpenImageIO/imageio.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

std::vector<char*> CStrings(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits for pid at most timeoutSeconds; kills it after that. The exit code, or -1.
int WaitFor(pid_t pid, double timeoutSeconds, bool* timedOut) {
    const double deadline = Now() + timeoutSeconds;
    int status = 0;
    *timedOut = false;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        if (Now() > deadline) {
            *timedOut = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool XvfbServer::Start(std::string* error) {
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::vector<std::string> argv = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten",
                                           "tcp", "-noreset"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = CStrings(argv);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        pid_ = -1;
        *error = "Xvfb could not be started";
        return false;
    }
    // Xvfb writes its display number and a newline once it accepts connections.
    std::string number;
    const double deadline = Now() + 15.0;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (Now() < deadline) {
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n == 1) {
            if (c == '\n') break;
            number += c;
        } else if (n == 0) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    close(fds[0]);
    if (number.empty()) {
        *error = "Xvfb did not report a display";
        Stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

void XvfbServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    bool timedOut = false;
    WaitFor(pid_, 5.0, &timedOut);
    pid_ = -1;
}

std::vector<std::string> EnvironmentWithDisplay(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
        env.push_back(entry);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Wait(0.0);
    if (!outputPath_.empty()) std::remove(outputPath_.c_str());
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& workingDirectory) {
    char pattern[] = "/tmp/quorlin-output-XXXXXX";
    const int out = mkstemp(pattern);
    if (out < 0) return false;
    outputPath_ = pattern;

    // Forked rather than spawned so that the child can enter its working folder before exec.
    std::vector<char*> args = CStrings(argv);
    std::vector<char*> envp = CStrings(env);
    const pid_t pid = fork();
    if (pid < 0) {
        close(out);
        return false;
    }
    if (pid == 0) {
        setpgid(0, 0);
        dup2(out, 1);
        dup2(out, 2);
        close(out);
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, 0);
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(out);
    pid_ = pid;
    return true;
}

ProcessResult ChildProcess::Wait(double timeoutSeconds) {
    ProcessResult result;
    if (pid_ <= 0) return result;
    result.exitCode = WaitFor(pid_, timeoutSeconds, &result.timedOut);
    pid_ = -1;
    std::ifstream in(outputPath_);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& workingDirectory, double timeoutSeconds) {
    ChildProcess child;
    if (!child.Start(argv, env, workingDirectory)) return ProcessResult{};
    return child.Wait(timeoutSeconds);
}

int RunShell(const std::string& command, const std::vector<std::string>& env, double timeoutSeconds) {
    return RunProcess({"/bin/sh", "-c", command}, env, "", timeoutSeconds).exitCode;
}

bool ReadPicture(const std::string& path, Picture* picture, std::string* error) {
    *picture = Picture{};
    auto input = OIIO::ImageInput::open(path);
    if (!input) {
        *error = "cannot open " + path + ": " + OIIO::geterror();
        return false;
    }
    const OIIO::ImageSpec spec = input->spec();
    const size_t pixels = static_cast<size_t>(spec.width) * spec.height;
    std::vector<std::uint8_t> all(pixels * std::max(spec.nchannels, 1));
    if (spec.nchannels < 3 || !input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT8, all.data())) {
        *error = "cannot read " + path;
        return false;
    }
    picture->rgb.resize(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) picture->rgb[i * 3 + c] = all[i * spec.nchannels + c];
    picture->width = spec.width;
    picture->height = spec.height;
    return true;
}
