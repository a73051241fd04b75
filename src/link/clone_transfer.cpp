/*
 * Runs the radio's clone protocol over the serial link. ExchangeIdentification fills radioId,
 * IdentifyRadio copies the working data's ID into imageId and judges the pair by mode, and the
 * block loops move RadioImage in 8-byte frames while ShowTransferProgress updates the window.
 * RunCloneTransfer wraps this in screens and turns a failed block transfer into a connection
 * retry. The judge functions send the ACK that closes an identification, except on a wrong type,
 * where the caller sends it.
 */
#include "link/clone_transfer.h"

#include <cstring>

#include "core/backups.h"
#include "core/program.h"
#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "link/serial_link.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

uint8_t radioId[8];
uint8_t imageId[8];

namespace {

constexpr uint8_t STX = 0x02;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t kReadCommand = 'R';
constexpr uint8_t kWriteCommand = 'W';
constexpr uint8_t kBlockLength = 0x08;
const uint8_t kWakeUp[7] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};

bool Send(const uint8_t* bytes, int count) { return SendBytes(bytes, count) == 0; }
bool SendByte(uint8_t b) { return Send(&b, 1); }
bool Receive(uint8_t* buf, int count) { return ReceiveBytes(buf, count) == 0; }

// STX and the 8-character identification.
bool AskIdentification() { return SendByte(STX) && Receive(radioId, 8); }

// Our ACK, then one byte from the radio that is not looked at.
bool AckExchange() {
    uint8_t b;
    return SendByte(ACK) && Receive(&b, 1);
}

bool Code(const uint8_t* id, const char* code) { return std::memcmp(id, code, 5) == 0; }

bool NoModel(const uint8_t* id) {
    static const uint8_t none[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return Code(id, "P9999") || std::memcmp(id, none, 5) == 0;
}

// A read takes any code whose positions 1 to 4 each come from one of the
// model codes "P7373", "P0150" and "P0450", tested position by position.
bool ReadableModel(const uint8_t* id) {
    // allowed[i] lists the characters position i may hold: "P0450" passes, but "P0550" fails at
    // position 2 because 5 is not in "314". A NUL is rejected first, because strchr would match
    // the string's own terminator.
    static const char* const allowed[5] = {"P", "70", "314", "75", "30"};
    for (int i = 0; i < 5; i++) {
        if (id[i] == 0 || !std::strchr(allowed[i], id[i])) return false;
    }
    return true;
}

// A radio without a model gets the closing ACK and a warning, and the transfer stops with nothing
// more shown. A readable model is acknowledged and accepted. Any other code returns kIdWrongType
// without the ACK, which RunCloneTransfer sends before its retry box.
int JudgeRead() {
    if (NoModel(radioId)) {
        if (!AckExchange()) return kIdNoConnection;
        ModelWarningBox(1);
        return kIdStopped;
    }
    if (ReadableModel(radioId)) return AckExchange() ? kIdAccepted : kIdNoConnection;
    return kIdWrongType;
}

int JudgeWrite() {
    // Apart from a fitting radio, a write sends the closing ACK before any question. Only a radio
    // without a model, or memoryMapMode 1, is offered an overwrite; any other mismatch ends with
    // the warning box.
    if (RadioFitsImage()) return AckExchange() ? kIdAccepted : kIdNoConnection;
    if (!AckExchange()) return kIdNoConnection;
    if (NoModel(radioId)) {
        Beep(2);
        return ConfirmBox(kSlotModelWarning, colWarning, "Warning !!", "Model type is none. Overwrite ?", 0) == 1
                   ? kIdAccepted
                   : kIdStopped;
    }
    if (memoryMapMode == 1) {
        Beep(2);
        return ConfirmBox(kSlotModelWarning, colWarning, "Warning !!", "Model type is wrong. Overwrite ?", 0) == 1
                   ? kIdAccepted
                   : kIdStopped;
    }
    ModelWarningBox(0);
    return kIdStopped;
}

int JudgeTest() {
    // Two P7373 IDs count as a match even when the rest differs, and they mark the data as old
    // type. Any other match needs all eight bytes equal, and a mismatch still gets its ACK.
    bool older = Code(radioId, "P7373") && Code(imageId, "P7373");
    if (std::memcmp(radioId, imageId, 8) == 0 || older) {
        if (!AckExchange()) return kIdNoConnection;
        oldTypeData = older ? 1 : 0;
        return kIdAccepted;
    }
    return AckExchange() ? kIdMismatch : kIdNoConnection;
}

// The progress window of a transfer, into slot 51.
void ShowTransferWindow(int direction) {
    DrawWindow(kSlotCloneProgress, 22, 9, 36, 6, colWindow);
    PutTextAttr(kSlotCloneProgress, 33, 10, static_cast<uint8_t>(colWindow | 0x80),
                direction == kTransferRead ? "Now Data Reading." : "Now Data Writing.");
    DrawEdgeRowAttr(kSlotCloneProgress, 22, 11, colWindow, 36, frame::kDoubleSeparator);
    PutText(kSlotCloneProgress, 24, 12, "Block");
    PutText(kSlotCloneProgress, 55, 12, "%");
    char bar[33];
    std::memset(bar, 0xB0, 32);
    bar[32] = 0;
    PutText(kSlotCloneProgress, 24, 13, bar);
    DrawKeyHelp(kSlotCloneProgress, "", "");
}

int ConnectionRetry(const char* text) {
    Beep(2);
    return RetryBox(kSlotLinkRetry, colError, "Error !!", text);
}

}  // namespace

bool RadioWithoutModel(const uint8_t* id) { return NoModel(id); }
bool RadioModelReadable(const uint8_t* id) { return ReadableModel(id); }

bool RadioFitsImage() {
    // The band information (position 5) may differ.
    bool same = std::memcmp(radioId, imageId, 5) == 0 && std::memcmp(radioId + 6, imageId + 6, 2) == 0;
    bool older = Code(radioId, "P7373") && Code(imageId, "P7373");
    return same || older;
}

int AcknowledgeIdentification() { return AckExchange() ? kIdAccepted : kIdNoConnection; }

void ShowTransferProgress(int total, int done) {
    // done is a byte address, so done / 8 is the block shown. With total 255 and done 128, the
    // window shows block 16, 128*100/255 = 50 percent and 128*32/255 = 16 bar cells. The final
    // call (255, 256) gives block 32, 100 percent and all 32 cells.
    PutTextDirect(29, 12, numberTexts[done / 8]);
    PutTextDirect(51, 12, numberTexts[static_cast<int32_t>(done) * 100 / total]);
    FillCharsDirect(24, 13, 0xDB, done * 32 / total);
}

void ModelWarningBox(int kind) {
    Beep(2);
    SaveScreen(kSlotModelWarning);
    // The outer slot holds the screen under the box. Keys other than those tested redraw the box.
    // Esc discards the outer save, while Enter, Alt or O show it again.
    for (;;) {
        SaveScreen(kSlotModelWarning + 1);
        DrawWindow(kSlotModelWarning + 1, 25, 7, 31, 9, colError);
        PutText(kSlotModelWarning + 1, 36, 9, "Warning !!");
        PutText(kSlotModelWarning + 1, 31, 11, kind == 0 ? "Model type is wrong." : "Model type is none.");
        PutTextAttr(kSlotModelWarning + 1, 37, 13, colHighlight, "[ Ok ]");
        DrawKeyHelp(kSlotModelWarning + 1, "Enter:Select  Alt:Abort  Esc:Main", "");
        ShowScreen(kSlotModelWarning + 1);
        ReadKey();
        if (lastKey == KeyEsc) {
            DiscardScreen(kSlotModelWarning);
            return;
        }
        if (lastKey == KeyEnter || lastKey == KeyAlt || lastKey == KeyO) {
            ShowScreen(kSlotModelWarning);
            return;
        }
    }
}

int ExchangeIdentification() {
    // Cleared at entry so an earlier long wait cannot stretch the STX answer. It is set only
    // around the ACK that answers PROGRAM.
    longWait = 0;
    if (OpenLink() != 0) return kIdNoConnection;
    if (!AskIdentification()) {
        // A radio that is not in programming mode yet wakes up on PROGRAM
        // and may take up to a second to answer it.
        if (!Send(kWakeUp, sizeof kWakeUp)) return kIdNoConnection;
        longWait = 1;
        uint8_t answer = 0;
        bool ok = Receive(&answer, 1);
        longWait = 0;
        if (!ok || answer != ACK || !AskIdentification()) return kIdNoConnection;
    }
    longWait = 0;
    return kIdAccepted;
}

int IdentifyRadio(int mode) {
    // The image's ID lines up with the radio's: 0xD7 is its first character.
    for (int i = 0; i < 8; i++) imageId[i] = WorkImage[kModelId + 7 - i];
    if (ExchangeIdentification() != kIdAccepted) return kIdNoConnection;
    // Any mode other than kTransferRead and kTransferWrite is judged as the test mode, not only
    // kIdentifyTestMode.
    switch (mode) {
        case kTransferRead: return JudgeRead();
        case kTransferWrite: return JudgeWrite();
        default: return JudgeTest();
    }
}

int ReadRadioBlock(int address) {
    FlushTypeAhead();  // keys pressed during a transfer are lost
    // The radio echoes the request as a write frame and then sends 8 data bytes. These go straight
    // into RadioImage before the ACK exchange, so a block that fails at the ACK has already
    // overwritten its 8 bytes.
    const uint8_t request[4] = {kReadCommand, 0x00, static_cast<uint8_t>(address), kBlockLength};
    uint8_t header[4];
    if (!Send(request, 4) || !Receive(header, 4)) return 1;
    const uint8_t expected[4] = {kWriteCommand, 0x00, static_cast<uint8_t>(address), kBlockLength};
    if (std::memcmp(header, expected, 4) != 0) return 1;
    if (!Receive(RadioImage + address, 8)) return 1;
    uint8_t answer = 0;
    if (!SendByte(ACK) || !Receive(&answer, 1) || answer != ACK) return 1;
    return 0;
}

int ReadImageBlocks(TransferProgress progress, int* failedAddress) {
    longWait = 0;
    for (int address = 0; address < kImageSize; address += 8) {
        if (ReadRadioBlock(address) != 0) {
            if (failedAddress) *failedAddress = address;
            return 1;
        }
        if (progress) progress(255, address);
    }
    return 0;
}

int WriteImageBlocks(TransferProgress progress, int* failedAddress) {
    // Image bytes 0xF0..0xFF (the tuning values) are never written here.
    for (int address = 0; address < kWorkSize; address += 8) {
        FlushTypeAhead();
        // A frame is the 4-byte write header plus 8 image bytes, and the radio answers with one
        // ACK, without the echo a read gets.
        uint8_t block[12] = {kWriteCommand, 0x00, static_cast<uint8_t>(address), kBlockLength};
        std::memcpy(block + 4, RadioImage + address, 8);
        uint8_t answer = 0;
        if (!Send(block, sizeof block) || !Receive(&answer, 1) || answer != ACK) {
            if (failedAddress) *failedAddress = address;
            return 1;
        }
        if (progress) progress(239, address);
    }
    return 0;
}

int ReadRadioBlocks() {
    // The edited data goes into RadioImage before the blocks overwrite it, and a failed read is
    // undone by the same call in RunCloneTransfer.
    StoreWorkImage();
    // The last byte belongs to no working copy, so StoreWorkImage cannot
    // put it back: a read that fails restores it here.
    const uint8_t lastByte = RadioImage[kImageSize - 1];
    if (ReadImageBlocks(ShowTransferProgress, nullptr) != 0) {
        RadioImage[kImageSize - 1] = lastByte;
        return 1;
    }
    // What the radio held is kept as it came, before any conversion; a
    // backup that cannot be written does not stop the read.
    KeepBackup(RadioImage, kBackupRead, nullptr);
    ConvertImageLayout(LayoutUnpack);
    LoadWorkImage();
    ShowTransferProgress(255, 256);
    MessageBox("Done Reading The Radio Data.", "Press any key.");
    return 0;
}

int WriteRadioBlocks() {
    longWait = 0;
    StoreWorkImage();
    ConvertImageLayout(LayoutPack);
    if (WriteImageBlocks(ShowTransferProgress, nullptr) != 0) return 1;
    ShowTransferProgress(239, 240);
    MessageBox("Done Writing The PC Data.", "Press any key");
    return 0;
}

void RunCloneTransfer(int direction) {
    if (ConfirmBox(kSlotCloneConfirm, colWindow,
                   direction == kTransferRead ? "Read data from the radio." : "Write data to the radio.", "", 1) != 1)
        return;
    for (;;) {
        SaveScreen(kSlotCloneProgress);
        ShowTransferWindow(direction);
        ShowScreen(kSlotCloneProgress);
        ShowTransferProgress(10, 0);

        int r = IdentifyRadio(direction);
        if (r == kIdAccepted) {
            int blocks = direction == kTransferRead ? ReadRadioBlocks() : WriteRadioBlocks();
            if (blocks == 0) break;
            // A failed block transfer is handled like a lost connection and gets the same retry
            // box.
            r = kIdNoConnection;
        }
        if (r == kIdNoConnection) {
            // A partly read image gives way to the data being edited.
            StoreWorkImage();
            if (ConnectionRetry("Check Connection. Retry or Cancel ?") == 1) continue;
            return;
        }
        if (r == kIdWrongType) {
            AckExchange();
            if (ConnectionRetry("Check radio Type. Retry or Cancel ?") == 1) continue;
            return;
        }
        // kIdStopped has already shown its warning, and kIdMismatch also ends here without a box.
        return;
    }
    // The loop is left only after a successful transfer, so these steps run only on freshly read
    // data.
    if (direction == kTransferRead) {
        std::strcpy(currentFileName, "VCP58E.810");
        RedrawTableHeadings();
        if (oldTypeData == 1) SetOldTypeFrequencies();
        FixEmptyCodes();
    }
    lastKey = KeyEsc;
}
