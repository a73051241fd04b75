// read, write, verify and fleet: the clone transfer's exchange (the same
// functions the screens call) without the screens, with backups, a
// read-back after each write and errors that say what to try.
#include <cstring>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "app/command_line.h"
#include "core/backups.h"
#include "core/radio_image.h"
#include "edit/image_fields.h"
#include "link/clone_transfer.h"
#include "link/serial_link.h"
#include "platform/com_ports.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/port_finder.h"
#include "platform/serial_port.h"
#include "platform/workers.h"

namespace {

// Transfers go in 8-byte blocks: the read covers the whole image, the write only the first
// kWorkSize bytes, so the block counts in messages are these sizes divided by 8.
constexpr int kReadBlocks = kImageSize / 8;
constexpr int kWriteBlocks = kWorkSize / 8;

// What one radio operation came to.
struct Outcome {
    // Stays kExitOk unless a step fails; both the JSON result word and the process exit status
    // follow it.
    int code = kExitOk;
    std::string port;
    std::string radioId;
    std::string error;
    std::string backup;
    std::string checksum;  // of the memory read last
    // Filled only by Compare, with one line per field that differs.
    std::vector<std::string> differences;
    // Set only after a write read back equal, or by verify when the radio matched the file.
    bool verified = false;
};

// Device slot 0 is the one port every command here works on; UsePort may point it elsewhere first.
std::string Device() { return ComDevicePath(0); }

// The port named by --port (or the environment), checked before the first
// byte so that the error can say what is wrong with it.
bool UsePort(const std::string& port, Outcome* out) {
    // An empty port keeps whatever device slot 0 already names.
    if (!port.empty()) SetComDevice(0, port);
    out->port = Device();
    std::string group;
    // Each of the three known problems gets its own hint; any other answer lets the command go on.
    switch (SerialDeviceProblem(out->port, &group)) {
        case kPortMissing:
            out->error =
                "no such device " + out->port + ": run vcp58e ports to see the serial ports, then give one with --port";
            break;
        case kPortNoAccess:
            out->error = "permission denied on " + out->port + ": join the group " + group + " (sudo usermod -aG " +
                         group + " $USER), then log in again";
            break;
        case kPortNotTerminal:
            out->error = out->port + " is not a serial port: run vcp58e ports to see the serial ports";
            break;
        default: return true;
    }
    // Port problems share the link exit code with cable and reply failures.
    out->code = kExitLink;
    return false;
}

// Used whenever either identification exchange does not come back as kIdAccepted, since to the
// user these all look the same.
void NoReply(Outcome* out) {
    out->code = kExitLink;
    out->error = "no reply from the radio on " + out->port +
                 ": check the cable, that the radio is switched on and in programming mode, and the port "
                 "(vcp58e ports)";
}

// address is a byte address in the image; address / 8 + 1 turns it into a 1-based block number,
// e.g. byte 64 gives block 9 of blocks.
void BrokenOff(Outcome* out, const char* what, int address, int blocks) {
    out->code = kExitLink;
    out->error = std::string(what) + " broken off at block " + std::to_string(address / 8 + 1) + " of " +
                 std::to_string(blocks) + " on " + out->port +
                 ": check the cable and that the radio stays in programming mode, then try again";
}

// The radio's answer to STX, taken without the screens' questions. For a
// write, imageId must be set; a read takes the read rules.
bool Identify(bool forWrite, bool force, Outcome* out) {
    if (ExchangeIdentification() != kIdAccepted) {
        NoReply(out);
        return false;
    }
    out->radioId = IdText(radioId);
    bool accepted;
    std::string why;
    // A write needs the radio to fit the data file's ID in imageId, which RunWrite fills
    // beforehand; a read needs a model that can be read at all.
    if (forWrite) {
        accepted = RadioFitsImage();
        if (!accepted)
            why = RadioWithoutModel(radioId)
                      ? "the radio has no model (ID " + out->radioId + ")"
                      : "the radio is " + out->radioId + ", the data file is for " + IdText(imageId);
    } else {
        accepted = !RadioWithoutModel(radioId) && RadioModelReadable(radioId);
        if (!accepted)
            why = RadioWithoutModel(radioId) ? "the radio has no model (ID " + out->radioId + "); nothing read"
                                             : "the radio's model " + out->radioId + " is no LR-150 or LR-450";
    }
    // The radio waits for the ACK of its ID either way.
    if (AcknowledgeIdentification() != kIdAccepted) {
        NoReply(out);
        return false;
    }
    // force only overrides a refused model on a write; a read of an unreadable model always stops
    // here with kExitModel.
    if (accepted || (forWrite && force)) return true;
    out->code = kExitModel;
    out->error = why + (forWrite ? ": nothing written; give --force to write it anyway" : "");
    return false;
}

// The whole memory into image.
bool ReadAll(const CliOptions& o, const char* label, uint8_t* image, Outcome* out) {
    // ReadImageBlocks fills the shared RadioImage; failed receives the byte address where it
    // stopped.
    BeginProgress(o, label);
    int failed = 0;
    int r = ReadImageBlocks(ProgressStep, &failed);
    EndProgress();
    if (r != 0) {
        BrokenOff(out, "reading", failed, kReadBlocks);
        return false;
    }
    // Copied out because RunWrite later fills RadioImage with the packed data, so the memory read
    // before a write must live in its own buffer.
    std::memcpy(image, RadioImage, kImageSize);
    // The checksum always describes the latest read: for a write that is the verify pass, or the
    // backup pass when verification is off.
    out->checksum = ImageChecksum(image);
    return true;
}

// The written range of the radio against what was sent; differences named
// by field ("expected -> radio").
bool Compare(const uint8_t* sent, const uint8_t* radio, Outcome* out) {
    // expected starts as the radio's image so that bytes past kWorkSize, which a write does not
    // send, always match; only the first kWorkSize bytes come from sent.
    uint8_t expected[kImageSize];
    std::memcpy(expected, radio, kImageSize);
    std::memcpy(expected, sent, kWorkSize);
    out->differences = DiffImages(expected, radio);
    return out->differences.empty();
}

Outcome RunRead(const CliOptions& o, const std::string& port, uint8_t* image) {
    Outcome out;
    // The order matters: no identification on a bad port, and no read after a refused model.
    if (!UsePort(port, &out) || !Identify(false, false, &out) || !ReadAll(o, "Reading", image, &out)) return out;
    std::string error;
    // A failed backup only warns here: the memory was read and can still be saved to the named
    // file.
    out.backup = KeepBackup(image, kBackupRead, &error);
    if (out.backup.empty()) Complain("warning: no backup kept: " + error);
    return out;
}

// The verified write of a data file.
Outcome RunWrite(const CliOptions& o, const std::string& port, const uint8_t* file) {
    Outcome out;
    uint8_t packed[kImageSize];
    // The file is turned into the form sent to the radio; the same packed bytes are later written
    // and compared.
    PackedForWrite(file, packed);
    // The model ID of the data, in the radio's order, as the screens take it.
    for (int i = 0; i < 8; i++) imageId[i] = packed[kModelId + 7 - i];
    // Identify checks the radio against imageId, so imageId must be filled before this call.
    if (!UsePort(port, &out) || !Identify(true, o.force, &out)) return out;
    uint8_t before[kImageSize];
    // The radio's current memory is read and kept first; without a kept copy the write does not
    // start.
    if (!ReadAll(o, "Backing up", before, &out)) return out;
    std::string error;
    out.backup = KeepBackup(before, kBackupBeforeWrite, &error);
    if (out.backup.empty()) {
        out.code = kExitFile;
        out.error = "the radio's memory could not be kept (" + error + "): nothing written";
        return out;
    }
    // WriteImageBlocks sends from RadioImage, so the packed data is placed there before the
    // kWriteBlocks blocks go out.
    std::memcpy(RadioImage, packed, kImageSize);
    BeginProgress(o, "Writing");
    int failed = 0;
    int r = WriteImageBlocks(ProgressStep, &failed);
    EndProgress();
    if (r != 0) {
        BrokenOff(&out, "writing", failed, kWriteBlocks);
        // A broken write can leave the radio partly written, so the message points at the kept
        // memory.
        out.error += " (the radio's old memory is in " + out.backup + ")";
        return out;
    }
    // With noVerify the outcome stays ok and verified stays false.
    if (o.noVerify) return out;
    uint8_t back[kImageSize];
    if (!ReadAll(o, "Verifying", back, &out)) return out;
    // The read-back is compared with packed, not with the file as read, because packed is what was
    // sent.
    if (!Compare(packed, back, &out)) {
        out.code = kExitMismatch;
        out.error =
            "the radio differs from the data after the write: write again, and check the cable if it "
            "stays so (the radio's old memory is in " +
            out.backup + ")";
        return out;
    }
    out.verified = true;
    return out;
}

// Optional fields appear only when non-empty, so a failure before identification has no radio_id.
JsonOut OutcomeJson(const char* command, const Outcome& r) {
    JsonOut j;
    j.Add("command", command);
    j.Add("result", r.code == kExitOk ? "ok" : "error");
    j.Add("exit", r.code);
    j.Add("port", r.port);
    if (!r.radioId.empty()) j.Add("radio_id", r.radioId);
    if (!r.backup.empty()) j.Add("backup", r.backup);
    if (!r.checksum.empty()) j.Add("checksum", r.checksum);
    if (!r.error.empty()) j.Add("error", r.error);
    return j;
}

// A result in words, or as JSON, and the exit code.
int Report(const CliOptions& o, const char* command, const Outcome& r, JsonOut j, const std::string& success) {
    // In JSON mode nothing else goes to standard output; differences travel inside the JSON, which
    // the callers add to j.
    if (o.json) {
        WriteOut(j.Text() + "\n");
        return r.code;
    }
    // Differences come before the verdict, so an error that refers to the differences above
    // follows them.
    for (const std::string& d : r.differences) WriteOut(d + "\n");
    if (r.code == kExitOk)
        Say(success);
    else
        Complain(std::string(command) + ": " + r.error);
    return r.code;
}

// Only the first --port counts here; an empty result leaves the device to UsePort's fallback.
std::string OnePort(const CliOptions& o) { return o.ports.empty() ? "" : o.ports[0]; }

// A worker of the fleet: one radio on one port, the outcome as one line.
struct FleetJob {
    // Points into CommandFleet's options and file buffer, which outlive the workers because every
    // started worker is finished before CommandFleet returns.
    const CliOptions* options;
    std::string port;
    const uint8_t* file;
};

// One tab-separated line of six fields, the form ParseOutcomeLine reads back; tabs and newlines in
// text fields become blanks so the split stays right. Differences and verified are not carried.
std::string OutcomeLine(const Outcome& r) {
    auto clean = [](std::string s) {
        for (char& c : s)
            if (c == '\t' || c == '\n') c = ' ';
        return s;
    };
    return std::to_string(r.code) + "\t" + clean(r.port) + "\t" + clean(r.radioId) + "\t" + r.checksum + "\t" +
           clean(r.backup) + "\t" + clean(r.error) + "\n";
}

// Splits on every tab; a line with fewer than six fields, such as empty text from a worker that
// wrote nothing, becomes a link error. The line's own port field is ignored in favour of the job's
// port.
Outcome ParseOutcomeLine(const std::string& line, const std::string& port) {
    Outcome r;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    r.port = port;
    if (parts.size() < 6) {
        r.code = kExitLink;
        r.error = "the worker for " + port + " ended without a result";
        return r;
    }
    r.code = std::atoi(parts[0].c_str());
    r.radioId = parts[2];
    r.checksum = parts[3];
    r.backup = parts[4];
    r.error = parts[5];
    while (!r.error.empty() && r.error.back() == '\n') r.error.pop_back();
    return r;
}

int FleetWorker(void* arg, int fd) {
    FleetJob* job = static_cast<FleetJob*>(arg);
    // A copy, so setting quiet leaves the shared options untouched.
    CliOptions o = *job->options;
    o.quiet = true;  // radios side by side draw no bars over each other
    SerialCloseAll();
    Outcome r = RunWrite(o, job->port, job->file);
    WriteResult(fd, OutcomeLine(r));
    return r.code;
}

// Short words for the fleet log's result column; any other code reads as error.
const char* ResultWord(int code) {
    switch (code) {
        case kExitOk: return "ok";
        case kExitFile: return "backup-failed";
        case kExitLink: return "link-error";
        case kExitModel: return "wrong-model";
        case kExitMismatch: return "verify-mismatch";
        default: return "error";
    }
}

// The data file the command names; false with the outcome filled in when it
// cannot be read.
bool ReadFileArgument(const CliOptions& o, uint8_t* file, Outcome* r) {
    // ReadDataFile fills r->error itself; only the code is set here.
    if (ReadDataFile(o.args[0], file, &r->error) == kExitOk) return true;
    r->code = kExitFile;
    return false;
}

}  // namespace

// Reads the radio into o.args[0]; the backup is kept before the file is written, so a file error
// can still point at it.
int CommandRead(const CliOptions& o) {
    uint8_t image[kImageSize];
    Outcome r = RunRead(o, OnePort(o), image);
    if (r.code == kExitOk) {
        std::string error;
        if (WriteDataFile(o.args[0], image, &error) != kExitOk) {
            r.code = kExitFile;
            r.error = error + (r.backup.empty() ? "" : " (the memory read is kept in " + r.backup + ")");
        }
    }
    // file is added only on success; on failure the JSON carries the error instead.
    JsonOut j = OutcomeJson("read", r);
    if (r.code == kExitOk) j.Add("file", o.args[0]);
    return Report(o, "read", r, j,
                  "Read " + r.radioId + " from " + r.port + " into " + o.args[0] + " (backup " + r.backup + ")");
}

int CommandWrite(const CliOptions& o) {
    uint8_t file[kImageSize];
    Outcome r;
    // When the file cannot be read, r keeps kExitFile and its error and the radio is never
    // touched, so port and radio_id stay empty.
    if (ReadFileArgument(o, file, &r)) r = RunWrite(o, OnePort(o), file);
    JsonOut j = OutcomeJson("write", r);
    j.AddBool("verified", r.verified);
    j.AddList("differences", r.differences);
    // Built whatever the outcome; Report uses it only when the code is ok.
    std::string done = "Wrote " + o.args[0] + " to " + r.radioId + " on " + r.port +
                       (o.noVerify ? " (not verified)" : ", verified") + "; its old memory is in " + r.backup;
    return Report(o, "write", r, j, done);
}

int CommandVerify(const CliOptions& o) {
    uint8_t file[kImageSize];
    Outcome r;
    if (ReadFileArgument(o, file, &r)) {
        uint8_t packed[kImageSize], radio[kImageSize];
        PackedForWrite(file, packed);
        // Read like the read command, including its backup; a failed read stays a link or model
        // error, not a mismatch.
        r = RunRead(o, OnePort(o), radio);
        if (r.code == kExitOk && !Compare(packed, radio, &r)) {
            r.code = kExitMismatch;
            r.error = "the radio differs from " + o.args[0] + " (differences above): write it again with vcp58e write";
        }
        // True only if the read succeeded and the compare found nothing.
        r.verified = r.code == kExitOk;
    }
    JsonOut j = OutcomeJson("verify", r);
    j.AddList("differences", r.differences);
    return Report(o, "verify", r, j, "The radio " + r.radioId + " on " + r.port + " holds " + o.args[0]);
}

// Reads the radio for a comparison elsewhere: the image and the error message go back to the
// caller, the exit code is the result.
int ReadRadioForDiff(const CliOptions& o, uint8_t* image, std::string* error) {
    Outcome r = RunRead(o, OnePort(o), image);
    *error = r.error;
    return r.code;
}

// Writes one data file to many radios and reports each; the exit code is the first failure's code
// in recorded order, or kExitOk when all succeed or no radio was done.
int CommandFleet(const CliOptions& o) {
    uint8_t file[kImageSize];
    if (!ReadDataFileOrComplain(o.args[0], file, "fleet: ")) return kExitFile;
    // The log gets each radio's line as soon as it is done.
    bool logFailed = false;
    // After one failed append the log is given up for the rest of the run, so the user gets a
    // single complaint.
    auto logLine = [&](const std::string& line) {
        if (o.log.empty() || logFailed) return;
        FileStatus st = AppendFileBytes(o.log, reinterpret_cast<const uint8_t*>(line.data()), line.size());
        if (!st.ok) {
            logFailed = true;
            Complain("fleet: cannot write the log " + o.log + ": check the folder and your rights");
        }
    };
    // The CSV header goes only into a new log, so a log appended over several runs keeps one
    // header.
    if (!o.log.empty() && !FileExists(o.log)) logLine("time,port,radio_id,result,checksum\n");
    std::vector<Outcome> results;
    // results.size() after the push numbers the radios from 1 in recording order.
    auto record = [&](const Outcome& r) {
        results.push_back(r);
        std::string line =
            LocalTimeStamp() + "," + r.port + "," + r.radioId + "," + ResultWord(r.code) + "," + r.checksum;
        logLine(line + "\n");
        if (!o.json) {
            if (r.code == kExitOk)
                Say("radio " + std::to_string(results.size()) + " on " + r.port + ": " + r.radioId + " ok, checksum " +
                    r.checksum);
            else
                Complain("radio " + std::to_string(results.size()) + " on " + r.port + ": " + r.error);
        }
    };
    // Zero or one --port means the interactive loop on a single port.
    if (o.ports.size() <= 1) {
        // One port: radio after radio, each connected when the user says so.
        for (int n = 1;; n++) {
            WriteErr("Connect radio " + std::to_string(n) + ", press Enter (q to stop) ");
            std::string line;
            // End of input, q or Q ends the loop; any other line, an empty one included, starts a
            // write.
            if (!ReadInputLine(&line) || line == "q" || line == "Q") {
                WriteErr("\n");
                break;
            }
            record(RunWrite(o, OnePort(o), file));
        }
    } else {
        // Several ports: one worker process each, side by side.
        std::vector<FleetJob> jobs;
        for (const std::string& p : o.ports) jobs.push_back({&o, p, file});
        std::vector<Worker> workers(jobs.size());
        std::vector<bool> started(jobs.size());
        SerialCloseAll();
        // All workers are started before any is waited for, so the radios are written at the same
        // time; a failed start is remembered and later reported as a link error.
        for (size_t i = 0; i < jobs.size(); i++) started[i] = StartWorker(FleetWorker, &jobs[i], &workers[i]);
        // Outcomes are collected and recorded in the order of the ports, not in order of
        // completion.
        for (size_t i = 0; i < jobs.size(); i++) {
            Outcome r;
            if (!started[i]) {
                r.code = kExitLink;
                r.port = jobs[i].port;
                r.error = "could not start the work for " + jobs[i].port;
            } else {
                std::string text;
                FinishWorker(&workers[i], &text);
                r = ParseOutcomeLine(text, jobs[i].port);
            }
            record(r);
        }
    }
    // Example: outcomes ok, wrong model, link error give ok 1, failed 2 and exit kExitModel.
    int ok = 0, firstFailure = kExitOk;
    for (const Outcome& r : results) {
        if (r.code == kExitOk)
            ok++;
        else if (firstFailure == kExitOk)
            firstFailure = r.code;
    }
    const int failed = static_cast<int>(results.size()) - ok;
    if (o.json) {
        std::string list = "[";
        // Each radio's object is the same JSON a single write produces, joined by commas into an
        // array.
        for (size_t i = 0; i < results.size(); i++) list += (i ? "," : "") + OutcomeJson("write", results[i]).Text();
        JsonOut j;
        j.Add("command", "fleet");
        j.Add("result", failed == 0 ? "ok" : "error");
        j.Add("exit", firstFailure);
        j.Add("ok", ok);
        j.Add("failed", failed);
        j.AddRaw("radios", list + "]");
        WriteOut(j.Text() + "\n");
    } else {
        Say(std::to_string(results.size()) + " radio" + (results.size() == 1 ? "" : "s") + ": " + std::to_string(ok) +
            " ok, " + std::to_string(failed) + " failed");
    }
    return firstFailure;
}
