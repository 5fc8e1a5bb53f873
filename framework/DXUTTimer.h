// The framework timer: seconds since it was started, not counting the time it spent stopped.
#pragma once
#include <chrono>

class CDXUTTimer {
public:
    using Clock = std::chrono::steady_clock;

    void Reset();  // time 0 from now, running
    void Stop();   // time stands still until Start
    void Start();
    bool IsStopped() const { return stopped_; }
    double GetTime() const;

private:
    Clock::time_point base_ = Clock::now();
    Clock::time_point stoppedAt_{};
    bool stopped_ = false;
};
