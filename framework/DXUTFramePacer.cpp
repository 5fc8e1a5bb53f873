// Frame pacing: trusts vertical sync until presents come back much faster than the refresh period,
// and otherwise spaces frames one refresh period apart.
#include "framework/DXUTFramePacer.h"

#include <algorithm>

void CDXUTFramePacer::Configure(bool vsyncOffered, double refreshHz, bool noWait) {
    period_ = 1.0 / (refreshHz > 0.0 ? std::clamp(refreshHz, 20.0, 500.0) : 60.0);
    vsyncTrusted_ = vsyncOffered;
    noWait_ = noWait;
    havePrevious_ = false;
    shortFrames_ = 0;
}

double CDXUTFramePacer::NextFrameTime(double frameStart, double now) {
    if (noWait_) return now;
    if (vsyncTrusted_ && havePrevious_) {
        // A present that blocks on the refresh cannot come back in less than half a period twice
        // in a row; ten such frames mean the swap interval is not honoured.
        if (now - previousPresent_ < 0.5 * period_) {
            if (++shortFrames_ >= kShortFramesToDistrust) vsyncTrusted_ = false;
        } else {
            shortFrames_ = 0;
        }
    }
    havePrevious_ = true;
    previousPresent_ = now;
    if (vsyncTrusted_) return now;
    return std::max(now, frameStart + period_);
}
