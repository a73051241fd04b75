// Any bytes as the help file: they load, every topic draws in the small
// window and the full-screen viewer, every index page draws, the viewer
// takes its keys, and a topic prints, without reading outside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/program.h"
#include "help/help_viewer.h"
#include "help/printing.h"
#include "platform/pc_keys.h"
#include "platform/printer.h"
#include "platform/scripted_host.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr int kLevel = 81;

void DrawTopic(int topic) {
    const int count = topic >= 0 && topic < helpTopicCount ? helpTopics[topic].lineCount : 0;
    for (int top : {0, 1, count - 6, count - 1}) {
        if (top < 0) continue;
        SaveScreen(kLevel);
        DrawHelpTopicWindow(kLevel, topic, top);
        ShowScreen(kLevel);
    }
    const int last = count / kHelpPageLines * kHelpPageLines;
    for (int top : {0, 20, 21, last - kHelpPageLines, last - 1, last}) {
        if (top < 0) continue;
        SaveScreen(kLevel);
        DrawHelpViewer(kLevel, topic, top);
        ShowScreen(kLevel);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedHost* host = [] {
        auto* h = new ScriptedHost;
        SetHost(h);
        AllocHelpBuffer();
        setenv("VCP58E_PRINTER", "/dev/null", 1);
        return h;
    }();
    ReleaseAllScreens();
    host->script.clear();
    if (size > 200000) size = 200000;
    if (LoadHelpText(data, static_cast<uint32_t>(size)) != 0) return 0;
    helpNeedsLoad = 0;

    for (int t = -1; t <= helpTopicCount; t++) DrawTopic(t);
    for (int context : {1, 10, 11, 12, 13, 14, 15, 120, 121, 122, 132, 141, 1410, 0}) {
        const int n = HelpIndexEntries(context);
        for (int sel : {0, n - 1}) {
            SaveScreen(kLevel);
            DrawHelpIndex(kLevel, context, sel, sel >= 8 ? n - 8 : 0);
            ShowScreen(kLevel);
        }
    }

    // The viewer with its keys, on the first long topic.
    activeHotKey = 1;
    for (uint8_t s : {scan::End, scan::Up, scan::PgUp, scan::PgUp, scan::Down, scan::PgDn, scan::Home, scan::Esc}) {
        host->Key(s == scan::Esc ? 27 : 0, s);
    }
    ViewHelpTopic(0);
    activeHotKey = 0;

    PrinterBeginJob();
    for (int t = 0; t < helpTopicCount && t < 3; t++) PrintHelpTopic(t);
    PrinterEndJob();
    return 0;
}
