// Frame pacing: where the display's vertical sync throttles presentation the loop runs flat out;
// where it is not offered, or presents return far faster than the refresh rate, the loop waits out
// the rest of each refresh period so that an idle window does not keep a processor busy.
#pragma once

class CDXUTFramePacer {
public:
    // vsyncOffered: the swap interval of 1 was accepted. refreshHz <= 0 means unknown (60 is used).
    // noWait: never wait (runs with a constant frame time).
    void Configure(bool vsyncOffered, double refreshHz, bool noWait);
    // Called after each present with the time the frame's work began and the time now (seconds);
    // answers the time at which the next frame may begin.
    double NextFrameTime(double frameStart, double now);
    bool TrustsVsync() const { return vsyncTrusted_; }
    double Period() const { return period_; }

private:
    static constexpr int kShortFramesToDistrust = 10;
    double period_ = 1.0 / 60.0;
    bool vsyncTrusted_ = false;
    bool noWait_ = false;
    bool havePrevious_ = false;
    double previousPresent_ = 0.0;
    int shortFrames_ = 0;
};
