/*
 * Edits five radio settings in a window: the model, the two-character Radio Type 2, and three
 * option bits of WorkImage[kOptionBits]. Each pass of the loop redraws the window from WorkImage,
 * modelIndex and functionRow. It then reads a key, or runs the field editor on the Radio Type 2
 * row, and switches a value, moves the row or leaves. Leaving with Esc or Alt is refused while
 * Radio Type 2 has no digit or capital letter, unless exitRequested is set. SetModelCode runs on
 * leaving only when the model changed.
 */
#include "service/radio_function.h"

#include <cstdio>

#include "core/program.h"
#include "core/radio_image.h"
#include "edit/channel_editor.h"
#include "ui/field_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

// Cursor row 0..4; it is kept between openings and reset to 0 when out of range.
uint8_t functionRow;

namespace {

constexpr int kLeft = 15;
constexpr int kTop = 7;
constexpr int kWidth = 31;
constexpr int kHeight = 9;
constexpr int kFirstRow = 10;
constexpr int kItems = 5;
constexpr int kLabelCol = 18;
constexpr int kLabelWidth = 12;
constexpr int kValueCol = 35;
// The one item that is typed into rather than switched.
constexpr int kRadioType2Row = 1;
constexpr int kTypeWidth = 2;

// Bits of optionBits behind the three option items.
constexpr uint8_t kLowKeyBit = 0x01;
constexpr uint8_t kSelfProgramBit = 0x02;
constexpr uint8_t kIfFrequencyBit = 0x80;

struct FunctionItem {
    const char* line;  // the row between the frame's sides
    // Widths cover the brackets from column 34: 8 spans "[      ]", 9 spans "[       ]", 7 spans
    // "[     ]".
    int highlight;     // value cells in the highlight from column 34 (0: an edit field)
};

const FunctionItem kItemLines[kItems] = {
    {"  Radio Type 1  : [      ]   ", 8}, {"  Radio Type 2  : [  ]       ", 0}, {"  Low key       : [       ]  ", 9},
    {"  IF Frequency  : [     ]MHz ", 7}, {"  Self-Program  : [       ]  ", 9},
};

// "Enable " is padded to 7 characters so it fully overwrites "Disable" in the same cell.
const char* EnableText(uint8_t bit) { return WorkImage[kOptionBits] & bit ? "Enable " : "Disable"; }

// The radio accepts the ID only with a digit or capital letter in it.
bool RadioType2Valid() {
    for (int i = 0; i < kTypeWidth; i++) {
        const uint8_t c = WorkImage[kRadioType2 + i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return true;
    }
    return false;
}

// The two Radio Type 2 characters, first the one at 0xD1; out holds 3
// bytes. With blanks the shown value keeps its place; start-up data (two 0
// bytes) gives an empty text.
void RadioType2Text(char* out, bool blanks) {
    // The byte at kRadioType2 + 1 is shown first, so the pair is stored in reverse order.
    const uint8_t first = WorkImage[kRadioType2 + 1];
    const uint8_t second = WorkImage[kRadioType2];
    // With bytes {second = 'A', first = 0} and blanks false, the text is " A"; with both bytes 0
    // it is "".
    out[0] = static_cast<char>(first ? first : (blanks || second ? ' ' : 0));
    out[1] = static_cast<char>(second ? second : (blanks ? ' ' : 0));
    out[2] = 0;
}

void DrawRadioFunction() {
    SaveScreen(kSlotRadioFunction);
    DrawWindow(kSlotRadioFunction, kLeft, kTop, kWidth, kHeight, colWindow);
    PutText(kSlotRadioFunction, kLeft + 1, kTop + 1, "       Radio Function        ");
    DrawEdgeRowAttr(kSlotRadioFunction, kLeft, kTop + 2, colWindow, kWidth, frame::kDoubleSeparator);
    for (int i = 0; i < kItems; i++) PutText(kSlotRadioFunction, kLeft + 1, kFirstRow + i, kItemLines[i].line);

    char type2[kTypeWidth + 1];
    RadioType2Text(type2, true);
    // modelIndex 1 shows LR-150; every other value shows LR-450.
    PutText(kSlotRadioFunction, kValueCol, kFirstRow, modelIndex == 1 ? "LR-150" : "LR-450");
    PutText(kSlotRadioFunction, kValueCol, kFirstRow + 1, type2);
    PutText(kSlotRadioFunction, kValueCol, kFirstRow + 2, EnableText(kLowKeyBit));
    PutText(kSlotRadioFunction, kValueCol, kFirstRow + 3, WorkImage[kOptionBits] & kIfFrequencyBit ? "45.05" : "46.35");
    PutText(kSlotRadioFunction, kValueCol, kFirstRow + 4, EnableText(kSelfProgramBit));

    const int row = kFirstRow + functionRow;
    FillAttrRun(kSlotRadioFunction, kLabelCol, row, colHighlight, kLabelWidth);
    // The Radio Type 2 row has highlight 0 because the field editor shows that value.
    FillAttrRun(kSlotRadioFunction, kValueCol - 1, row, colHighlight, kItemLines[functionRow].highlight);

    // Leaving is offered only while Radio Type 2 would be accepted.
    char help[80];
    // On the Radio Type 2 row with a valid ID this gives "Arrows:Move  Enter:Input  Alt:Abort
    // Esc:Main"; with an invalid ID the leaving keys are left out.
    std::snprintf(help, sizeof help, "%s%s",
                  functionRow == kRadioType2Row ? "Arrows:Move  Enter:Input  " : "Arrows:Move  Space,F2:Select  ",
                  RadioType2Valid() ? "Alt:Abort  Esc:Main" : "");
    DrawKeyHelp(kSlotRadioFunction, help, functionRow == kRadioType2Row ? "" : "Space,F2:Select");
    ShowScreen(kSlotRadioFunction);
}

// Space/F2 and their Shift forms switch the item's value; Radio Type 2 is
// typed instead.
void SwitchValue() {
    switch (functionRow) {
        // Any modelIndex other than 0 becomes 0 here.
        case 0: modelIndex = modelIndex == 0 ? 1 : 0; break;
        case 2: WorkImage[kOptionBits] ^= kLowKeyBit; break;
        case 3: WorkImage[kOptionBits] ^= kIfFrequencyBit; break;
        case 4: WorkImage[kOptionBits] ^= kSelfProgramBit; break;
        default: break;
    }
}

void StoreRadioType2(const char* text) {
    // Empty characters are stored as blanks in reverse order. An emptied field therefore stores
    // two blanks, which RadioType2Valid rejects.
    WorkImage[kRadioType2 + 1] = static_cast<uint8_t>(text[0] ? text[0] : ' ');
    WorkImage[kRadioType2] = static_cast<uint8_t>(text[1] ? text[1] : ' ');
}

}  // namespace

void EditRadioFunction() {
    if (functionRow >= kItems) functionRow = 0;
    // The model on entry, compared on leaving to decide whether SetModelCode runs.
    const uint8_t model = modelIndex;
    SaveScreen(kSlotRadioFunctionUnder);
    for (;;) {
        helpContext = kHelpPageProgram;
        helpItem = kHelpIndexItem;
        DrawRadioFunction();
        char text[kTypeWidth + 1];
        int typed = -1;
        if (functionRow == kRadioType2Row) {
            RadioType2Text(text, false);
            listKeysPass = 1;
            typed = EditField(kValueCol, kFirstRow + kRadioType2Row, colWindow, kTypeWidth, kFieldUpperAlnum, text);
            listKeysPass = 0;
        } else {
            ReadKey();
        }

        switch (lastKey) {
            case KeyF2:
            case KeyShiftF2: SwitchValue(); break;
            case KeyEnter:
                // The field is stored only when the field editor returned something other than -1.
                if (functionRow == kRadioType2Row && typed != -1) StoreRadioType2(text);
                functionRow = static_cast<uint8_t>((functionRow + 1) % kItems);
                break;
            case KeyDown: functionRow = static_cast<uint8_t>((functionRow + 1) % kItems); break;
            // Wraps around: Up from row 0 gives (0 + 5 - 1) % 5 = 4.
            case KeyUp: functionRow = static_cast<uint8_t>((functionRow + kItems - 1) % kItems); break;
            case KeyEsc:
            case KeyAlt:
                // A refused exit stays in the loop, and the window is redrawn with the reduced
                // help line.
                if (!RadioType2Valid() && !exitRequested) break;
                DrawMainStatus(kSlotBase);
                ShowScreen(kSlotRadioFunctionUnder);
                if (modelIndex != model) SetModelCode();
                return;
            default: break;
        }
    }
}
