// The end-to-end harness: a private Xvfb server, runs of the viewer with a time limit, and the
// screenshots it writes, read back as RGB pixels.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

// An Xvfb server on a display number it chose itself (so parallel tests never collide).
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False, with a reason, when the server does not come up within a few seconds.
    bool Start(std::string* error);
    void Stop();
    // ":N"
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct ProcessResult {
    int exitCode = -1;       // -1 when the process was killed for running too long or by a signal
    bool timedOut = false;
    std::string output;      // standard output and standard error together
};

// Environment of the current process with DISPLAY set to display (or removed when it is empty);
// WAYLAND_DISPLAY is always removed so that the X display is the one used.
std::vector<std::string> EnvironmentWithDisplay(const std::string& display);

// A child process whose output goes to a file in a fresh temporary folder.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& workingDirectory);
    // Waits at most timeoutSeconds, then kills it.
    ProcessResult Wait(double timeoutSeconds);
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string outputPath_;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& workingDirectory, double timeoutSeconds);

// Runs a shell command line with the given environment; its exit code.
int RunShell(const std::string& command, const std::vector<std::string>& env, double timeoutSeconds);

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows from the top, 3 bytes a pixel
    // 0xRRGGBB
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};

// False, with a reason and an empty picture, when the file does not exist or does not decode.
bool ReadPicture(const std::string& path, Picture* picture, std::string* error);
