/*
 * Keeps copies of a radio image as files in a backups folder under the program's home and lists
 * them again. KeepBackup names each file from the image's model ID, the local time and a reason
 * word, adding -2, -3 and so on when a name is taken. ListBackups reads back only names of that
 * shape through ParseName and sorts them newest first.
 */
#include "core/backups.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/radio_image.h"
#include "platform/files.h"
#include "platform/host.h"

const char kBackupRead[] = "read";
const char kBackupBeforeWrite[] = "before-write";

namespace {

constexpr char kExtension[] = ".U1T";
// Upper bound on the numbered names tried for one model, second and reason.
constexpr int kMaxSuffix = 10000;

// The 8 ID characters in the radio's order (image byte 0xD7 first); only
// letters and digits stay, anything else becomes '_', and empty trailing
// characters (0x00, 0xFF, blanks) are dropped.
std::string ModelPart(const uint8_t* image) {
    std::string id;
    for (int i = 7; i >= 0; i--) {
        uint8_t c = image[kModelId + i];
        id.push_back(std::isalnum(c) && c < 0x80 ? static_cast<char>(c) : '_');
    }
    // end counts from the back: id[end - 1] came from image byte kModelId + 8 - end, and the raw
    // byte, not its '_' replacement, decides whether it is empty. E.g. three trailing 0xFF bytes
    // leave 5 characters.
    size_t end = id.size();
    while (end > 0) {
        uint8_t c = image[kModelId + 8 - end];
        if (c != 0x00 && c != 0xFF && c != ' ') break;
        end--;
    }
    id.resize(end);
    return id.empty() ? "NOID" : id;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// MODEL-YYYYMMDD-HHMMSS-REASON[-N].U1T into its parts; false for any other name.
bool ParseName(const std::string& name, BackupEntry* e, int* suffix) {
    size_t ext = std::strlen(kExtension);
    if (name.size() <= ext || name.compare(name.size() - ext, ext, kExtension) != 0) return false;
    std::string base = name.substr(0, name.size() - ext);
    // ModelPart never yields '-', so the first '-' ends the model; the date fills d1+1 to d1+8,
    // '-' sits at d1+9, the time fills d1+10 to d1+15, '-' sits at d1+16 and the reason starts at
    // d1+17.
    size_t d1 = base.find('-');
    if (d1 == std::string::npos || d1 + 16 > base.size() || base[d1 + 9] != '-' || base[d1 + 16] != '-') return false;
    std::string date = base.substr(d1 + 1, 8), time = base.substr(d1 + 10, 6);
    if (!AllDigits(date) || !AllDigits(time)) return false;
    std::string reason = base.substr(d1 + 17);
    *suffix = 1;
    // An all-digit part after the last '-' is the suffix; without one the suffix is 1, matching
    // KeepBackup's unnumbered first name.
    size_t last = reason.rfind('-');
    if (last != std::string::npos && AllDigits(reason.substr(last + 1))) {
        *suffix = std::atoi(reason.c_str() + last + 1);
        reason.resize(last);
    }
    // Only the two known reasons are accepted, so other files in the folder are skipped.
    if (reason != kBackupRead && reason != kBackupBeforeWrite) return false;
    e->name = name;
    e->model = base.substr(0, d1);
    // Every field is zero-padded, so this text sorts in time order.
    e->time = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) + " " + time.substr(0, 2) + ":" +
              time.substr(2, 2) + ":" + time.substr(4, 2);
    e->reason = reason;
    return true;
}

}  // namespace

std::string BackupFolder() { return ProgramHome() + "/backups"; }

std::string KeepBackup(const uint8_t* image, const char* reason, std::string* error) {
    std::string folder = BackupFolder();
    if (!MakeFolderTree(folder)) {
        if (error) *error = "cannot create the folder " + folder;
        return "";
    }
    LocalTime t = host().Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::string base = folder + "/" + ModelPart(image) + "-" + stamp + "-" + reason;
    for (int n = 1; n <= kMaxSuffix; n++) {
        std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + kExtension;
        bool exists = false;
        // WriteNewFile reports a taken name through exists, and only that case moves on to the
        // next suffix; any other failure ends with a full-disk or write message.
        FileStatus st = WriteNewFile(path, image, kImageSize, &exists);
        if (st.ok) return path;
        if (!exists) {
            if (error) *error = st.full ? "the disk is full (" + folder + ")" : "cannot write " + path;
            return "";
        }
    }
    if (error) *error = "too many backups named " + base;
    return "";
}

std::vector<BackupEntry> ListBackups() {
    struct Sorted {
        BackupEntry e;
        int suffix;
    };
    std::vector<Sorted> found;
    for (const std::string& name : FolderFiles(BackupFolder())) {
        Sorted s;
        if (ParseName(name, &s.e, &s.suffix)) found.push_back(s);
    }
    // Newest time first, then the higher suffix, so of backups made in the same second the last
    // numbered one leads; the name settles any remaining tie.
    std::sort(found.begin(), found.end(), [](const Sorted& a, const Sorted& b) {
        if (a.e.time != b.e.time) return a.e.time > b.e.time;
        if (a.suffix != b.suffix) return a.suffix > b.suffix;
        return a.e.name < b.e.name;
    });
    std::vector<BackupEntry> out;
    for (const Sorted& s : found) out.push_back(s.e);
    return out;
}
