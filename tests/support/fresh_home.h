// A fresh program home in a temporary folder, with no drive named by the
// user: VCP58E_HOME points at it and every VCP58E_DRIVE_x is unset. The
// environment is put back and the folder removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct FreshHome {
    std::string path;
    std::vector<std::pair<std::string, std::string>> saved;  // "\x01": was unset

    FreshHome() {
        char tmpl[] = "/tmp/vcp58e-home-XXXXXX";
        path = mkdtemp(tmpl);
        Keep("VCP58E_HOME");
        setenv("VCP58E_HOME", path.c_str(), 1);
        for (char l = 'A'; l <= 'Z'; l++) {
            std::string var = std::string("VCP58E_DRIVE_") + l;
            Keep(var);
            unsetenv(var.c_str());
        }
    }
    ~FreshHome() {
        for (auto& [name, value] : saved) {
            if (value == "\x01")
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::filesystem::remove_all(path);
    }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

  private:
    void Keep(const std::string& var) {
        const char* v = std::getenv(var.c_str());
        saved.push_back({var, v ? v : "\x01"});
    }
};
