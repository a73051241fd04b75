// What the fuzz targets that drive screens share.
#pragma once

#include "platform/scripted_host.h"
#include "ui/screen.h"

// Runs a screen until it ends or waits for a key the script does not have;
// afterwards every slot is free and the script empty.
template <typename F>
void RunScreen(ScriptedHost& host, F run) {
    try {
        run();
    } catch (const ScriptEnd&) {}
    ReleaseAllScreens();
    host.script.clear();
}
