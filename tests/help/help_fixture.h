// Help and printing tests: a program home of their own in a temporary
// folder (the help file goes to A:\VCP58E there), the help buffer in place,
// and help files built from topics.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "help/help_viewer.h"
#include "support/program_fixture.h"

// One topic of a help file: NUL, title, CR LF, and the text lines given,
// or `lines` numbered lines "<prefix> 1" ... when no text is given.
inline std::string HelpTopicBytes(const std::string& title, int lines, const std::string& prefix = "line") {
    std::string s(1, '\0');
    s += title + "\r\n";
    for (int i = 1; i <= lines; i++) s += prefix + " " + std::to_string(i) + "\r\n";
    return s;
}

// A help file of n topics titled "Topic 0" ... with three lines each,
// except those given in `special` (topic number, bytes).
inline std::string HelpFileBytes(int n, const std::vector<std::pair<int, std::string>>& special = {}) {
    std::string s = "help file\r\n";
    for (int i = 0; i < n; i++) {
        std::string t;
        for (const auto& sp : special) {
            if (sp.first == i) t = sp.second;
        }
        s += t.empty() ? HelpTopicBytes("Topic " + std::to_string(i), 3) : t;
    }
    return s;
}

struct HelpTest : ProgramTest {
    TempDir home;

    void SetUp() override {
        ProgramTest::SetUp();
        setenv("VCP58E_HOME", home.path.c_str(), 1);
        std::memset(helpPath, 0, sizeof helpPath);
        std::strcpy(helpPath, "A:\\VCP58E");
        std::memset(helpFileName, 0, sizeof helpFileName);
        std::strcpy(helpFileName, "VCP58E.HLP");
        if (!helpBuffer) AllocHelpBuffer();
        helpBufferMissing = 0;
        helpNeedsLoad = 1;
        helpTopicCount = 0;
    }
    void TearDown() override {
        unsetenv("VCP58E_HOME");
        FreeHelpBuffer();
        ProgramTest::TearDown();
    }

    std::string HelpDir() { return home.path + "/A/VCP58E"; }
    void WriteHelpFile(const std::string& bytes) {
        mkdir((home.path + "/A").c_str(), 0755);
        mkdir(HelpDir().c_str(), 0755);
        std::ofstream(HelpDir() + "/VCP58E.HLP", std::ios::binary) << bytes;
    }
    // The file written and loaded; ASSERT-style result check left to the caller.
    int Load(const std::string& bytes) {
        WriteHelpFile(bytes);
        return LoadHelpFile();
    }

    // F1 pressed as the key reader carries it out.
    void PressF1() {
        lastKey = 1;
        HandleGlobalKeys();
    }

    static std::string Trim(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
