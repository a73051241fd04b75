// Drive A: in a folder of its own with the data folder A:\DATA, the data
// path pointing there, and new data in the editors.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/radio_image.h"
#include "files/data_files.h"
#include "support/program_fixture.h"

struct DataDriveTest : ProgramTest {
    using Bytes = std::vector<uint8_t>;
    TempDir drive;
    std::string folder;

    void SetUp() override {
        ProgramTest::SetUp();
        // Drive A is pointed at the temporary folder through the environment; TearDown unsets the
        // variable before the base fixture's own teardown.
        setenv("VCP58E_DRIVE_A", drive.path.c_str(), 1);
        folder = drive.path + "/DATA";
        mkdir(folder.c_str(), 0755);
        // The whole buffer is zeroed before the copy, so no bytes from an earlier test stay after
        // the terminator.
        std::memset(dataPath, 0, sizeof dataPath);
        std::strcpy(dataPath, "A:\\DATA");
        std::strcpy(dataFileExt, ".U1T");
        std::strcpy(currentFileName, "VCP58E.810");
        ClearRadioImage();
        SetNewData(0);
        modelIndex = 0;
        oldTypeData = 0;
    }
    void TearDown() override {
        unsetenv("VCP58E_DRIVE_A");
        ProgramTest::TearDown();
    }
    void Write(const std::string& name, const Bytes& b) {
        // Creates or truncates the file in A:\DATA and writes the bytes raw; a failed open or
        // write is not reported.
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Bytes Read(const std::string& name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        // A missing or unreadable file gives an empty vector, since the stream iterator is at its
        // end at once.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool Exists(const std::string& name) {
        struct stat st;
        // True for any name that stat finds, folders included.
        return stat((folder + "/" + name).c_str(), &st) == 0;
    }
};
