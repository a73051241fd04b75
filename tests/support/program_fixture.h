// The common ground of the screen tests: a scripted host in place of the
// terminal, every slot free, the key reader idle, colour attributes, and
// key events by name for the scripts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/program.h"
#include "core/settings.h"
#include "platform/pc_keys.h"
#include "platform/scripted_host.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace key {
inline constexpr KeyEvent Esc{27, scan::Esc};
inline constexpr KeyEvent Enter{13, scan::Enter};
inline constexpr KeyEvent Tab{9, scan::Tab};
inline constexpr KeyEvent ShiftTab{0, scan::Tab};
inline constexpr KeyEvent Backspace{8, scan::Backspace};
inline constexpr KeyEvent Space{' ', scan::Space};
inline constexpr KeyEvent Up{0, scan::Up};
inline constexpr KeyEvent Down{0, scan::Down};
inline constexpr KeyEvent Left{0, scan::Left};
inline constexpr KeyEvent Right{0, scan::Right};
inline constexpr KeyEvent PgUp{0, scan::PgUp};
inline constexpr KeyEvent PgDn{0, scan::PgDn};
inline constexpr KeyEvent Home{0, scan::Home};
inline constexpr KeyEvent End{0, scan::End};
inline constexpr KeyEvent Ins{0, scan::Ins};
inline constexpr KeyEvent Del{0, scan::Del};
inline KeyEvent F(int n) { return FunctionKey(n, 0); }
inline KeyEvent ShiftF(int n) { return FunctionKey(n, kFlagShift); }
inline KeyEvent CtrlF(int n) { return FunctionKey(n, kFlagCtrl); }
inline KeyEvent AltF(int n) { return FunctionKey(n, kFlagAlt); }
inline KeyEvent Char(char c) { return CharKey(c, 0); }
}  // namespace key

struct ProgramTest : ::testing::Test {
    ScriptedHost h;

    void SetUp() override {
        h.script.clear();
        h.beeps = 0;
        h.shells = 0;
        SetHost(&h);
        ReleaseAllScreens();
        FlushTypeAhead();
        lastKey = 0;
        lastChar = 0;
        modifierState = 0;
        activeHotKey = 0;
        hotKeyBusy = 0;
        listKeysPass = 0;
        exitRequested = 0;
        helpContext = 0;
        helpItem = 1000;
        diskErrorCode = 0;
        monoDisplay = 0;
        SetColorDefaults();
    }

    void TearDown() override { ReleaseAllScreens(); }

    void Press(KeyEvent k) { h.Key(k.ch, k.scan); }
    template <typename... K>
    void Press(KeyEvent k, K... more) {
        Press(k);
        Press(more...);
    }
    void Type(const std::string& s) { h.Type(s); }
    // Runs a screen until it waits for a key the script does not have, so
    // the test sees the screen as it stands then.
    template <typename F>
    void UntilScriptEnds(F run) {
        EXPECT_THROW(run(), ScriptEnd);
    }
};

// A folder of its own for each test that touches files, removed afterwards.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/vcp58e-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
