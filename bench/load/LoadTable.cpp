// quorlin-load-table: the load benchmark. Writes the benchmark scenes with the project's generator
// (Maya ASCII and the same meshes as OBJ), then measures, in alternating rounds, every step in a
// process of its own, and prints one table per size with the median of the rounds:
//   page-cache read of the file (the floor), the statement reader alone, the whole load through
//   quorlin-info (process start to exit), tinyobjloader and assimp on the OBJ (start to exit), the
//   same loads pinned to two cores, and the viewer's start to its first presented frame under Xvfb.
// Usage: quorlin-load-table [--sizes 10,50,137,500] [--runs N] [--data DIR] [--no-viewer]
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Xvfb.h"

// The steps below are listed with their leading fields only; the rest start empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

struct Run {
    bool ok = false;
    double wall = 0;     // process start to exit, seconds
    double inside = 0;   // what the process printed as its own seconds, when it prints them
    double peakMiB = 0;  // the process's peak resident memory
};

// Runs argv to its end, with stdout read back (for the probe's seconds); pinned to the first two
// cores when twoCores; with DISPLAY set when display is not empty.
Run Measure(const std::vector<std::string>& args, bool twoCores = false, const std::string& display = "",
            const std::map<std::string, std::string>& env = {}) {
    Run run;
    int out[2];
    if (pipe(out) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (twoCores) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(0, &set);
            CPU_SET(1, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        dup2(out[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        if (text.size() < 4096) text.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    run.inside = std::atof(text.c_str());
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double FileMB(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? double(st.st_size) / 1e6 : 0;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct Step {
    std::string label;
    std::vector<std::string> args;
    bool obj = false;       // its MB/s is of the OBJ file
    bool inside = false;    // its figure is the seconds it printed, not its process time
    bool twoCores = false;
    bool viewer = false;
    std::map<std::string, std::string> env;
    std::vector<double> seconds, peaks;
    int failures = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes = {10, 50, 137, 500};
    int runs = 5;
    std::string data = std::string(QUORLIN_BINARY_DIR) + "/bench-data";
    bool viewer = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sizes" && i + 1 < argc) {
            sizes.clear();
            for (char* s = argv[++i]; *s;) {
                char* end = nullptr;
                const double v = std::strtod(s, &end);
                if (end == s) break;
                sizes.push_back(v);
                s = *end == ',' ? end + 1 : end;
            }
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (a == "--no-viewer") {
            viewer = false;
        } else {
            std::fputs("Usage: quorlin-load-table [--sizes 10,50,137,500] [--runs N] [--data DIR] [--no-viewer]\n", stderr);
            return 2;
        }
    }
    mkdir(data.c_str(), 0755);

    std::string display;
    pid_t xvfb = -1;
    if (viewer) {
        xvfb = xvfb::Start(&display);
        if (xvfb < 0) {
            std::fputs("quorlin-load-table: Xvfb did not start; the viewer is not measured\n", stderr);
            viewer = false;
        }
    }
    std::printf("quorlin-load-table: %d alternating rounds per size, medians; %ld cores online\n", runs,
                sysconf(_SC_NPROCESSORS_ONLN));
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        std::fclose(f);
    }
    std::printf("machine load average at the start: %.1f %.1f %.1f\n", load[0], load[1], load[2]);

    for (double size : sizes) {
        char name[64];
        std::snprintf(name, sizeof name, "bench%g", size);
        const std::string ma = data + "/" + name + ".ma", obj = data + "/" + name + ".obj";
        if (!Exists(ma) || !Exists(obj)) {
            char mb[32];
            std::snprintf(mb, sizeof mb, "%g", size);
            if (!Measure({QUORLIN_SAMPLE_GEN, "--bench", mb, "--output", ma}).ok) {
                std::fprintf(stderr, "quorlin-load-table: cannot write %s\n", ma.c_str());
                return 1;
            }
        }
        const double maMB = FileMB(ma), objMB = FileMB(obj);
        std::vector<Step> steps = {
            {"page-cache read (floor)", {QUORLIN_LOAD_PROBE, "floor", ma}, false, true},
            {"statement reader alone", {QUORLIN_LOAD_PROBE, "reader", ma}, false, true},
            {"reader alone, QUORLIN_THREADS=1", {QUORLIN_LOAD_PROBE, "reader", ma}, false, true, false, false, {{"QUORLIN_THREADS", "1"}}},
            {"whole load (quorlin-info)", {QUORLIN_INFO, ma}},
            {"whole load, QUORLIN_THREADS=1", {QUORLIN_INFO, ma}, false, false, false, false, {{"QUORLIN_THREADS", "1"}}},
#ifdef QUORLIN_BENCH_TINYOBJ
            {"tinyobjloader (OBJ)", {QUORLIN_LOAD_PROBE, "tinyobj", obj}, true},
#endif
#ifdef QUORLIN_BENCH_ASSIMP
            {"assimp (OBJ, post-processed)", {QUORLIN_LOAD_PROBE, "assimp", obj}, true},
#endif
            {"whole load on 2 cores", {QUORLIN_INFO, ma}, false, false, true},
#ifdef QUORLIN_BENCH_TINYOBJ
            {"tinyobjloader on 2 cores", {QUORLIN_LOAD_PROBE, "tinyobj", obj}, true, false, true},
#endif
        };
        if (viewer) {
            steps.push_back({"viewer to first frame (Xvfb)",
                             {QUORLIN_VIEWER, "-noerrormsgboxes", "-quitafterframe:1", ma}, false, false, false, true});
        }
        // Warm the page cache with both files, then rounds in rotating order.
        Measure({QUORLIN_LOAD_PROBE, "floor", ma});
        Measure({QUORLIN_LOAD_PROBE, "floor", obj});
        for (int r = 0; r < runs; ++r) {
            for (size_t k = 0; k < steps.size(); ++k) {
                Step& s = steps[(k + size_t(r)) % steps.size()];
                const Run run = Measure(s.args, s.twoCores, s.viewer ? display : std::string(), s.env);
                if (!run.ok) {
                    ++s.failures;
                    continue;
                }
                s.seconds.push_back(s.inside ? run.inside : run.wall);
                s.peaks.push_back(run.peakMiB);
            }
        }
        double tinyobj = 0;
        for (const Step& s : steps)
            if (s.label == "tinyobjloader (OBJ)") tinyobj = Median(s.seconds);
        std::printf("\n%s.ma: %.1f MB; %s.obj: %.1f MB\n", name, maMB, name, objMB);
        std::printf("%-32s %9s %9s %10s %10s %8s\n", "step", "seconds", "MB/s", "x tinyobj", "peak MiB", "x file");
        for (const Step& s : steps) {
            if (s.seconds.empty()) {
                std::printf("%-32s %9s (%d failed runs)\n", s.label.c_str(), "failed", s.failures);
                continue;
            }
            const double t = Median(s.seconds), peak = Median(s.peaks);
            const double mb = s.obj ? objMB : maMB;
            char ratio[32] = "";
            if (tinyobj > 0) std::snprintf(ratio, sizeof ratio, "%.3f", t / tinyobj);
            char fileRatio[32] = "";
            if (!s.inside) std::snprintf(fileRatio, sizeof fileRatio, "%.2f", peak * 1048576.0 / (mb * 1e6));
            char peakText[32] = "";
            if (!s.inside) std::snprintf(peakText, sizeof peakText, "%.0f", peak);
            std::printf("%-32s %9.3f %9.0f %10s %10s %8s%s\n", s.label.c_str(), t, mb / t, ratio, peakText, fileRatio,
                        s.failures ? " (some runs failed)" : "");
        }
        std::fflush(stdout);
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return 0;
}
