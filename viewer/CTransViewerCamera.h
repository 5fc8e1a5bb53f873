// CTransViewerCamera: the viewer's camera. The left button turns the model, the right button pans it
// in the screen plane, the wheel moves it nearer or farther; the view's orientation stays fixed.
#pragma once
#include "framework/ModelViewerCamera.h"
#include "viewer/CTransArcBall.h"

class CTransViewerCamera : public CModelViewerCamera {
public:
    LRESULT HandleMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void FrameMove(float elapsedTime) override;

    // The window of both arcballs and of the pan tracker.
    void SetWindow(int width, int height, float arcballRadius = 0.9f);

    const CTransArcBall& PanTracker() const { return panTracker_; }

private:
    CTransArcBall panTracker_;
};
