// Test support for the GL tests: a private Xvfb server, a hidden SDL window with an OpenGL 4.5 core
// context, and an offscreen framebuffer to draw into and read back. Included only by tests.
#pragma once
#include <SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class GLTestContext {
public:
    static constexpr int kSize = 64;

    // The process's context, made on first use; null (with the reason) when there can be none.
    static GLTestContext* Get(std::string* whyNot) {
        static GLTestContext context;
        if (!context.tried_) {
            context.tried_ = true;
            context.ok_ = context.Start(&context.whyNot_);
        }
        if (!context.ok_) *whyNot = context.whyNot_;
        return context.ok_ ? &context : nullptr;
    }

    // Binds the offscreen framebuffer (kSize x kSize, RGBA8 with a 24-bit depth buffer).
    void BindTarget() const {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, kSize, kSize);
    }

    // The framebuffer's pixels as 0xRRGGBB, rows from the top (D3D's screen order).
    std::vector<std::uint32_t> Pixels() const {
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<std::uint32_t> out(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char* p = &rgba[((kSize - 1 - y) * kSize + x) * 4];
                out[y * kSize + x] = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            }
        return out;
    }

private:
    GLTestContext() = default;
    ~GLTestContext() {
        if (fbo_) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(2, renderbuffers_);
        }
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        // No SDL_Quit: it unloads the D-Bus library SDL opened, whose never-freed globals the leak
        // checker could then no longer name (and so no longer tell apart from ours).
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    bool StartXvfb(std::string* whyNot) {
        int fds[2];
        if (pipe(fds) != 0) return *whyNot = "pipe failed", false;
        // Xvfb picks a free display itself and writes its number once it accepts connections.
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            xvfb_ = -1;
            return *whyNot = "Xvfb is not installed", false;
        }
        std::string number;
        for (int waited = 0; waited < 150 && (number.empty() || number.back() != '\n'); ++waited) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[32];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.empty() || number.back() != '\n') return *whyNot = "Xvfb did not start", false;
        number.pop_back();
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        return true;
    }

    bool Start(std::string* whyNot) {
        if (!StartXvfb(whyNot)) return false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return *whyNot = std::string("SDL: ") + SDL_GetError(), false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("gfx test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return *whyNot = std::string("SDL window: ") + SDL_GetError(), false;
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return *whyNot = std::string("GL 4.5 core context: ") + SDL_GetError(), false;
        glCreateFramebuffers(1, &fbo_);
        glCreateRenderbuffers(2, renderbuffers_);
        glNamedRenderbufferStorage(renderbuffers_[0], GL_RGBA8, kSize, kSize);
        glNamedRenderbufferStorage(renderbuffers_[1], GL_DEPTH_COMPONENT24, kSize, kSize);
        glNamedFramebufferRenderbuffer(fbo_, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        glNamedFramebufferRenderbuffer(fbo_, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
        if (glCheckNamedFramebufferStatus(fbo_, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return *whyNot = "offscreen framebuffer incomplete", false;
        return true;
    }

    bool tried_ = false, ok_ = false;
    std::string whyNot_;
    pid_t xvfb_ = -1;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0;
    GLuint renderbuffers_[2] = {0, 0};
};
