#include "edit/key_features.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/radio_image.h"
#include "ui/dialogs.h"
#include "ui/field_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

uint8_t featureRow;

namespace {

constexpr uint8_t kErased = 0xFF;

// ---------------------------------------------------------------------------
// Key Assignment

constexpr int kKeyCol = 20;
constexpr int kKeyTop = 8;
constexpr int kKeyWidth = 36;
constexpr int kMoniRow = 11;
constexpr int kMoniValueCol = 36;
constexpr int kMoniKeyMax = 3;

// 17 characters for the brackets; an unknown value leaves them empty.
const char* MoniKeyText(uint8_t value) {
    switch (value) {
        case 0:
        case kErased: return "Off              ";
        case 1: return "Monitor Momentary";
        case 2: return "Monitor Lock     ";
        case 3: return "SQ Off Momentary ";
        default: return "                 ";
    }
}

void DrawKeyAssignment() {
    SaveScreen(kSlotKeyAssign);
    DrawWindow(kSlotKeyAssign, kKeyCol, kKeyTop, kKeyWidth, 5, colWindow);
    PutText(kSlotKeyAssign, kKeyCol + 1, kKeyTop + 1, "          Key Assignment          ");
    DrawEdgeRowAttr(kSlotKeyAssign, kKeyCol, kKeyTop + 2, colWindow, kKeyWidth, frame::kDoubleSeparator);
    PutText(kSlotKeyAssign, kKeyCol + 1, kMoniRow, "  Moni key  : [                 ] ");
    PutText(kSlotKeyAssign, kMoniValueCol, kMoniRow, MoniKeyText(WorkImage[kMoniKey]));
    FillAttrRun(kSlotKeyAssign, 23, kMoniRow, colHighlight, 8);
    FillAttrRun(kSlotKeyAssign, 35, kMoniRow, colHighlight, 19);
    PutHotLetter(kSlotKeyAssign, 23, kMoniRow, colHighlight, 'M');
    DrawKeyHelp(kSlotKeyAssign, "Arrows:Move  Space,F2:Select  Alt:Abort  Esc:Main", "Space,F2:Select");
    ShowScreen(kSlotKeyAssign);
}

// ---------------------------------------------------------------------------
// Optional Feature

constexpr int kFeatureCol = 20;
constexpr int kFeatureTop = 8;
constexpr int kFeatureWidth = 37;
constexpr int kFirstFeatureRow = 11;
constexpr int kFeatureRows = 5;
constexpr int kValueCol = 47;
constexpr int kUnitCol = 51;
constexpr int kSquelchRow = 4;

struct FeatureLine {
    int offset;         // the field in WorkImage
    const char* label;  // the whole row between the bars
    int hotCol;
    char hot;
    int unit;          // seconds per stored step (1 for the squelch level)
    int maximum;       // largest stored value
    int typedMinimum;  // smallest typed value above Off (0: none)
    uint8_t erased;    // what an erased 0xFF becomes
};

const FeatureLine kLines[kFeatureRows] = {
    {kTotTime, "  Time out timer (tot) : [   ]s    ", 23, 'T', 30, 10, 30, 2},
    {kTotPreAlert, "  tot Pre-alert        : [   ]s    ", 27, 'P', 5, 50, 5, 11},
    {kTotRekeyTime, "  tOt rekey time       : [   ]s    ", 24, 'O', 1, 60, 1, 0},
    {kTotResetTime, "  tot rEset time       : [   ]s    ", 28, 'E', 1, 15, 1, 0},
    {kSquelchLevel, "  Squelch level        : [ ]       ", 23, 'S', 1, 9, 0, 5},
};

bool TimerOff() { return WorkImage[kTotTime] == 0; }

// Pre-alert, rekey and reset mean nothing while the timer is off.
bool RowLocked(int row) { return row >= 1 && row <= 3 && TimerOff(); }

void ClearTimerTimes() {
    WorkImage[kTotPreAlert] = 0;
    WorkImage[kTotRekeyTime] = 0;
    WorkImage[kTotResetTime] = 0;
}

// An erased image gets the values of a new data set as soon as it is shown.
void ApplyFeatureDefaults() {
    for (const FeatureLine& line : kLines) {
        if (WorkImage[line.offset] == kErased) WorkImage[line.offset] = line.erased;
    }
    if (WorkImage[kSquelchLevel] > kLines[kSquelchRow].maximum)
        WorkImage[kSquelchLevel] = static_cast<uint8_t>(kLines[kSquelchRow].maximum);
}

// "%3d" of the seconds, or "Off"; out holds 4 bytes.
void SecondsText(int row, char* out) {
    const FeatureLine& line = kLines[row];
    int value = WorkImage[line.offset];
    if (value == 0) {
        std::strcpy(out, "Off");
    } else {
        std::snprintf(out, 4, "%3d", value * line.unit);
    }
}

// The value as the window shows it.
void ShownText(int row, char* out) {
    if (row == kSquelchRow) {
        std::snprintf(out, 4, "%1d", WorkImage[kSquelchLevel]);
    } else if (RowLocked(row)) {
        std::strcpy(out, "***");
    } else {
        SecondsText(row, out);
    }
}

// The value as the field editor starts with it.
void EditText(int row, char* out) {
    if (row == kSquelchRow) {
        std::snprintf(out, 4, "%d", WorkImage[kSquelchLevel]);
    } else {
        SecondsText(row, out);
    }
}

void DrawOptionalFeatures() {
    SaveScreen(kSlotFeatures);
    DrawWindow(kSlotFeatures, kFeatureCol, kFeatureTop, kFeatureWidth, 9, colWindow);
    PutText(kSlotFeatures, kFeatureCol + 1, kFeatureTop + 1, "          Optional Feature         ");
    DrawEdgeRowAttr(kSlotFeatures, kFeatureCol, kFeatureTop + 2, colWindow, kFeatureWidth, frame::kDoubleSeparator);
    for (int row = 0; row < kFeatureRows; row++) {
        const int screenRow = kFirstFeatureRow + row;
        PutText(kSlotFeatures, kFeatureCol + 1, screenRow, kLines[row].label);
        char text[4];
        ShownText(row, text);
        PutText(kSlotFeatures, kValueCol, screenRow, text);
        // "Off" and "***" carry no unit.
        if (row != kSquelchRow && (text[0] == 'O' || text[0] == '*')) PutText(kSlotFeatures, kUnitCol, screenRow, " ");
    }
    const int selectedRow = kFirstFeatureRow + featureRow;
    FillAttrRun(kSlotFeatures, 23, selectedRow, colHighlight, 20);
    const bool locked = RowLocked(featureRow);
    if (locked) FillAttrRun(kSlotFeatures, kValueCol - 1, selectedRow, colHighlight, 5);
    for (int row = 0; row < kFeatureRows; row++) {
        uint8_t attr = row == featureRow ? colHighlight : colWindow;
        PutHotLetter(kSlotFeatures, kLines[row].hotCol, kFirstFeatureRow + row, attr, kLines[row].hot);
    }
    if (locked) {
        DrawKeyHelp(kSlotFeatures, "Arrows:Move  Alt:Abort  Esc:Main", "");
    } else {
        DrawKeyHelp(kSlotFeatures, "Arrows:Move  Enter:Input  Space,F2:Up  Alt:Abort  Esc:Main", "Space,F2:Down");
    }
    ShowScreen(kSlotFeatures);
}

// Space/F2 up, Shift+Space/F2 down, with wrap-around.
void StepFeature(int row) {
    if (RowLocked(row)) {
        Beep(1);
        return;
    }
    const FeatureLine& line = kLines[row];
    WorkImage[line.offset] =
        static_cast<uint8_t>(StepCyclic(WorkImage[line.offset], line.maximum, 0, line.erased, kErased));
    if (row == 0 && TimerOff()) ClearTimerTimes();
}

// A typed number of seconds (or the squelch level), pulled to its limits
// with one beep.
void TakeTypedValue(int row, const char* text) {
    if (RowLocked(row)) return;
    const FeatureLine& line = kLines[row];
    unsigned long value = std::strtoul(text, nullptr, 10);
    const unsigned long highest = static_cast<unsigned long>(line.maximum * line.unit);
    if (value != 0 && value < static_cast<unsigned long>(line.typedMinimum)) {
        Beep(1);
        value = static_cast<unsigned long>(line.typedMinimum);
    } else if (value > highest) {
        Beep(1);
        value = highest;
    }
    WorkImage[line.offset] = static_cast<uint8_t>(value / static_cast<unsigned long>(line.unit));
    if (row == 0 && TimerOff()) ClearTimerTimes();
}

// The row whose hot letter was typed, or -1.
int HotLetterRow(uint16_t ch) {
    for (int row = 0; row < kFeatureRows; row++) {
        if (ch == static_cast<uint8_t>(kLines[row].hot)) return row;
    }
    return -1;
}

}  // namespace

int StepCyclic(int value, int maximum, int minimum, int replacement, int emptyMarker) {
    if (value == emptyMarker) value = replacement;
    // Only the limit itself wraps round; a value outside the limits
    // (foreign data) steps by one like any other. Callers keep the result
    // in a byte, which every value shows safely.
    if (lastKey == KeyF2) return value == maximum ? minimum : value + 1;
    if (lastKey == KeyShiftF2) return value == minimum ? maximum : value - 1;
    return value;
}

void EditKeyAssignment() {
    SaveScreen(kSlotKeyAssignUnder);
    for (;;) {
        helpContext = kHelpPageKeyAssign;
        helpItem = kHelpTopicMoniKey;
        DrawKeyAssignment();
        ReadKey();
        if (lastKey == KeyEsc || lastKey == KeyAlt) break;
        if (lastKey == KeyF2 || lastKey == KeyShiftF2) {
            WorkImage[kMoniKey] = static_cast<uint8_t>(StepCyclic(WorkImage[kMoniKey], kMoniKeyMax, 0, 0, kErased));
        }
    }
    ShowScreen(kSlotKeyAssignUnder);
}

void EditOptionalFeatures() {
    if (featureRow >= kFeatureRows) featureRow = 0;
    SaveScreen(kSlotFeaturesUnder);
    for (;;) {
        helpContext = kHelpPageFeatures;
        ApplyFeatureDefaults();
        DrawOptionalFeatures();
        helpItem = static_cast<int16_t>(kHelpTopicFirstFeature + featureRow);

        const int row = featureRow;
        const bool locked = RowLocked(row);
        char text[4];
        EditText(row, text);
        int typed = -1;
        if (locked) {
            ReadKey();
        } else {
            listKeysPass = 1;
            typed = EditField(kValueCol, kFirstFeatureRow + row, colWindow, row == kSquelchRow ? 1 : 3,
                              kFieldSmallNumber, text);
            listKeysPass = 0;
        }

        int hot = HotLetterRow(lastChar);
        if (hot >= 0) {
            featureRow = static_cast<uint8_t>(hot);
            continue;
        }
        if (lastKey == KeyEsc || lastKey == KeyAlt) break;
        switch (lastKey) {
            case KeyF2:
            case KeyShiftF2: StepFeature(row); break;
            case KeyEnter:
                // Only Enter takes a typed value; any other key drops it.
                if (typed != -1) TakeTypedValue(row, text);
                featureRow = static_cast<uint8_t>((row + 1) % kFeatureRows);
                break;
            case KeyDown: featureRow = static_cast<uint8_t>((row + 1) % kFeatureRows); break;
            case KeyUp: featureRow = static_cast<uint8_t>((row + kFeatureRows - 1) % kFeatureRows); break;
            case KeyDigit:
            case KeyDot:
                // A value that means nothing while the timer is off cannot be typed.
                if (locked) Beep(1);
                break;
            default: break;
        }
    }
    ShowScreen(kSlotFeaturesUnder);
}
