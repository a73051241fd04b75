// The include-direction check of CI: clean on the program's own sources,
// and it catches a header included from a folder above.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string output;
};

// Runs the include check script on a source folder with its error output folded into the output.
// The status is the script's exit code, or -1 when the pipe cannot be opened or the script did not
// exit normally.
Outcome RunCheck(const fs::path& src) {
    std::string cmd = std::string(VCP_SOURCE_DIR) + "/scripts/check_includes.sh " + src.string() + " 2>&1";
    Outcome o{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) o.output += buf;
    int st = pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(IncludeCheckTest, TheProgramIncludesOnlyDownward) {
    Outcome o = RunCheck(fs::path(VCP_SOURCE_DIR) / "src");
    EXPECT_EQ(o.status, 0) << o.output;
}

TEST(IncludeCheckTest, AnUpwardIncludeFails) {
    // The process id in the folder name keeps parallel runs apart, and the removal clears whatever
    // an earlier run with the same id left behind.
    fs::path src = fs::temp_directory_path() / ("include_check_" + std::to_string(getpid()));
    fs::remove_all(src);
    Write(src / "core/a.h", "#pragma once\n");
    Write(src / "ui/b.cpp", "#include <cstdio>\n#include \"core/a.h\"\n#include \"platform/host.h\"\n");
    EXPECT_EQ(RunCheck(src).status, 0);

    // The key reader reaching up into the menu bar.
    Write(src / "ui/c.cpp", "#include \"core/a.h\"\n  #  include \"app/menu_bar.h\"\n");
    Outcome o = RunCheck(src);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("ui/c.cpp:2: includes app/menu_bar.h from 'app', above 'ui'"), std::string::npos)
        << o.output;
    fs::remove_all(src);
}

}  // namespace
