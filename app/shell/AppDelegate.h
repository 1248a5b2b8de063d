#pragma once
// The application object: the engine calls it when it sets up the GL context, when launching has
// finished and when the app goes to and comes back from the background. It holds no state.
#include "stage/director/Application.h"

class AppDelegate : public stage::Application {
public:
    // Requests 8-bit red, green, blue and alpha, a 24-bit depth and 8-bit stencil buffer, no
    // multisampling.
    void initGLContextAttrs() override;
    // Loads the text table, makes sure the director has a view, switches the statistics off,
    // sets the frame interval of 0.025 s (40 frames a second where no display sets the pace) and
    // runs the loading screen.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop; sound goes on.
    void applicationDidEnterBackground() override;
    // Starts the frame loop again.
    void applicationWillEnterForeground() override;
};
