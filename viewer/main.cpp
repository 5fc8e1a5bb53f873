// Quorlin: a viewer for Maya ASCII scenes. The entry makes the application state and runs the
// framework with the viewer's handlers.
#include "viewer/ViewerApp.h"

int main(int argc, char** argv) {
    static ViewerApp app;
    return RunViewer(app, argc, argv);
}
