// The framework timer over the monotonic clock; stopping it freezes its time.
#include "framework/DXUTTimer.h"

void CDXUTTimer::Reset() {
    base_ = Clock::now();
    stopped_ = false;
}

void CDXUTTimer::Stop() {
    if (stopped_) return;
    stoppedAt_ = Clock::now();
    stopped_ = true;
}

void CDXUTTimer::Start() {
    if (!stopped_) return;
    base_ += Clock::now() - stoppedAt_;
    stopped_ = false;
}

double CDXUTTimer::GetTime() const {
    Clock::time_point now = stopped_ ? stoppedAt_ : Clock::now();
    return std::chrono::duration<double>(now - base_).count();
}
