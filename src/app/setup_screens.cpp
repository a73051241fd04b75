/*
 * Runs the Setup menu's interactive windows: the COM port choice, Color or Black & White display
 * mode, the colour of each screen role, and the help file's drive and path. Each screen saves the
 * slot under it, draws its window into a slot, reads keys in a loop and sets helpContext and
 * helpItem before each read so that help matches the current choice. The screens work on shared
 * globals: comPort, displayMode, colorRecord and helpPath receive the choice, while lastKey and
 * lastChar carry the key just read. A confirmed choice leaves lastKey at Esc so the caller goes
 * back to the main screen. SetupDisplayMode enters SetupColors for Color mode, and SetupColors
 * calls RedrawColorBackground after each change.
 */
#include "app/setup_screens.h"

#include <cstring>

#include "app/menu_bar.h"
#include "core/program.h"
#include "core/settings.h"
#include "files/disk_checks.h"
#include "ui/dialogs.h"
#include "ui/field_editor.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

const char kTwoButtonHelp[] = "<-,->,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main";
const char kTwoButtonShift[] = "Space,F2:Move";

// Any of these keys flips between the two buttons, so with only two buttons left and right act
// alike.
bool TogglesButton(int16_t key) { return key == KeyLeft || key == KeyRight || key == KeyF2 || key == KeyShiftF2; }

void DrawPortWindow(int b) {
    SaveScreen(kSlotSetupPort);
    DrawWindow(kSlotSetupPort, 30, 4, 35, 6, colWindow);
    PutText(kSlotSetupPort, 31, 6, "    Setup Communication Port     ");
    PutText(kSlotSetupPort, 31, 8, "      [ COM1 ]    [ COM2 ]       ");
    PutHotLetter(kSlotSetupPort, 42, 8, colWindow, '1');
    PutHotLetter(kSlotSetupPort, 54, 8, colWindow, '2');
    // The bar starts at column 38 under COM1 or at column 50 under COM2, 6 cells wide.
    FillAttrRun(kSlotSetupPort, b == 0 ? 38 : 50, 8, colHighlight, 6);
    DrawKeyHelp(kSlotSetupPort, kTwoButtonHelp, kTwoButtonShift);
    ShowScreen(kSlotSetupPort);
}

// The display colour mode window with the bar on b, into a slot.
void DrawModeWindowInto(int level, int b) {
    DrawWindow(level, 20, 4, 36, 6, colWindow);
    PutText(level, 21, 6, "        Display Color Mode        ");
    PutText(level, 21, 8, "   [ Color ]   [ Black & White ]  ");
    PutHotLetter(level, 26, 8, colWindow, 'C');
    PutHotLetter(level, 38, 8, colWindow, 'B');
    // The bar covers 7 cells from column 25 for Color, or 15 from column 37 for Black & White.
    if (b == 0) {
        FillAttrRun(level, 25, 8, colHighlight, 7);
    } else {
        FillAttrRun(level, 37, 8, colHighlight, 15);
    }
}

void DrawModeWindow(int b) {
    SaveScreen(kSlotSetupMode);
    DrawModeWindowInto(kSlotSetupMode, b);
    DrawKeyHelp(kSlotSetupMode, kTwoButtonHelp, kTwoButtonShift);
    ShowScreen(kSlotSetupMode);
}

// The role tables run in parallel, indexed by role 0 to 7, which is also the colorRecord entry
// shown beside each line.
const char* const kRoleLines[8] = {
    "  display back color        :           ", "  input data color          :           ",
    "  feature highlight color   :           ", "  screen border info. color :           ",
    "  windows menu color        :           ", "  general message color     :           ",
    "  windows color             :           ", "  help window color         :           ",
};
const char kRoleLetters[] = "DIFSMGWH";
// Column of each role's hot letter within its line; the windows menu role's M sits at column 35,
// the others on the first word at 27.
const int kRoleHotColumn[8] = {27, 27, 27, 27, 35, 27, 27, 27};
// Indexed by an attribute's background bits; padded to one width so a shorter name overwrites a
// longer one.
const char* const kColourNames[8] = {"Black    ", "Blue     ", "Green    ", "Cyan     ",
                                     "Red      ", "Magenta  ", "Brown    ", "Lightgray"};

// The colour set-up window with the bar on role, into a slot: every role
// shows its background's name in its own colours.
void DrawColourWindowInto(int level, int role) {
    DrawWindow(level, 24, 4, 42, 12, colWindow);
    PutText(level, 25, 5, "          Setup Display Color           ");
    DrawEdgeRowAttr(level, 24, 6, colWindow, 42, frame::kDoubleSeparator);
    for (int i = 0; i < 8; i++) {
        PutText(level, 25, 7 + i, kRoleLines[i]);
        PutHotLetter(level, kRoleHotColumn[i], 7 + i, colWindow, kRoleLetters[i]);
    }
    FillAttrRun(level, 27, 7 + role, colHighlight, 25);
    for (int i = 0; i < 8; i++) {
        // (attribute >> 4) & 7 picks the background, e.g. 0x1F gives 1, Blue; the name is drawn in
        // that same attribute so it previews the role.
        PutTextAttr(level, 55, 7 + i, colorRecord[i], kColourNames[(colorRecord[i] >> 4) & 7]);
    }
}

void DrawColourKeyHelp(int level) {
    DrawKeyHelp(level, "\x18\x19:Move  Space,F2:Select  F10:Default  Alt:Abort  Esc:Main", "Space,F2:Select");
}

void DrawHelpPathWindow() {
    SaveScreen(kSlotHelpPath);
    DrawWindow(kSlotHelpPath, 12, 7, 55, 5, colWindow);
    PutText(kSlotHelpPath, 13, 9, "     Drive & Path :                                  ");
    PutText(kSlotHelpPath, 33, 9, helpPath);
    DrawKeyHelp(kSlotHelpPath, "Enter:Input  Alt:Abort  Esc:Main", "");
    ShowScreen(kSlotHelpPath);
}

}  // namespace

void SetupComPort() {
    // Without a second port the choice is forced to COM1 and only an error is shown.
    if (!Com2Present()) {
        comPort = 0;
        ErrNoCom2();
        ReadKey();
        return;
    }
    int b = comPort;
    SaveScreen(kSlotSetupPortUnder);
    for (;;) {
        helpContext = kHelpPageSetup;
        helpItem = kHelpTopicComPort;
        DrawPortWindow(b);
        ReadKey();
        if (TogglesButton(lastKey)) {
            b ^= 1;
        } else if (lastKey == KeyEsc || lastKey == KeyAlt) {
            DiscardScreen(kSlotSetupPortUnder);
            return;
        } else if (lastKey == KeyF(10)) {
            // F10 moves the bar back to COM1 without choosing it.
            b = 0;
        } else if (lastChar == '1' || lastChar == '2' || lastKey == KeyEnter) {
            if (lastChar == '1') b = 0;
            if (lastChar == '2') b = 1;
            comPort = static_cast<uint8_t>(b);
            lastKey = KeyEsc;
            DiscardScreen(kSlotSetupPortUnder);
            return;
        }
    }
}

void SetupDisplayMode() {
    // A monochrome display cannot take colours, so mode 1 is forced after the message.
    if (monoDisplay == 1) {
        SaveScreen(kSlotSetupMessageUnder);
        Beep(2);
        SaveScreen(kSlotSetupMessage);
        DrawWindow(kSlotSetupMessage, 20, 8, 40, 7, colError);
        PutText(kSlotSetupMessage, 21, 9, "                Error !               ");
        PutText(kSlotSetupMessage, 21, 11, "          Can not Setup Color.        ");
        PutText(kSlotSetupMessage, 21, 12, "    This Display is Monochrome CRT.   ");
        PutText(kSlotSetupMessage, 21, 13, "            Press any key.            ");
        DrawKeyHelp(kSlotSetupMessage, "", "");
        ShowScreen(kSlotSetupMessage);
        WaitAnyKey();
        ShowScreen(kSlotSetupMessageUnder);
        lastKey = KeyEsc;
        displayMode = 1;
        return;
    }
    int b = displayMode;
    for (;;) {
        helpContext = kHelpPageDisplay;
        helpItem = kHelpIndexItem;
        // With the bar on Color the help opens the colours page; on Black & White it shows the
        // black topic.
        if (b == 0) {
            helpContext = kHelpPageColors;
        } else {
            helpItem = kHelpTopicBlackColor;
        }
        DrawModeWindow(b);
        ReadKey();
        if (TogglesButton(lastKey)) {
            b ^= 1;
            continue;
        }
        if (lastKey == KeyEsc || lastKey == KeyAlt) return;
        // Keys other than the toggles, C, B, Enter, Esc and Alt are ignored.
        if (lastChar == 'C')
            b = 0;
        else if (lastChar == 'B')
            b = 1;
        else if (lastKey != KeyEnter)
            continue;

        displayMode = static_cast<uint8_t>(b);
        // Black & White takes effect at once and ends the setup with lastKey Esc.
        if (b == 1) {
            helpItem = kHelpTopicBlackColor;
            SetMonoColors();
            RedrawColorBackground(0);
            lastKey = KeyEsc;
            return;
        }
        helpContext = kHelpPageColors;
        // The picture under the colour screen is saved and put back after it; an Alt from
        // SetupColors returns to the mode window, an Esc goes on to the main screen.
        SaveScreen(kSlotSetupColorsUnder);
        SetupColors();
        ShowScreen(kSlotSetupColorsUnder);
        if (lastKey == KeyEsc) return;
    }
}

void SetupColors() {
    int r = 0;
    bool apply = true;
    for (;;) {
        // Colours are applied and the background rebuilt only after a change, not when the bar
        // merely moves.
        if (apply) {
            ApplyColorRecord();
            RedrawColorBackground(r);
            apply = false;
        }
        SaveScreen(kSlotSetupColors);
        DrawColourKeyHelp(kSlotSetupColors);
        ShowScreen(kSlotSetupColors);
        SaveScreen(kSlotSetupColors);
        DrawColourWindowInto(kSlotSetupColors, r);
        ShowScreen(kSlotSetupColors);
        helpContext = kHelpPageColors;
        helpItem = static_cast<int16_t>(kHelpTopicFirstColor + r);
        ReadKey();

        // A role letter moves the bar to that role; lastChar 0 skips the search, since strchr
        // would find the terminator and give role 8.
        if (const char* p = lastChar ? std::strchr(kRoleLetters, lastChar) : nullptr) {
            r = static_cast<int>(p - kRoleLetters);
            continue;
        }
        uint8_t& c = colorRecord[r];
        switch (lastKey) {
            // F2 and Shift-F2 step the background in bits 4 to 6 and clear bit 7, e.g. 0x71 + 0x10
            // gives 0x01, Lightgray wrapping to Black.
            case KeyF2: c = static_cast<uint8_t>((c + 0x10) & 0x7F); break;
            case KeyShiftF2: c = static_cast<uint8_t>((c - 0x10) & 0x7F); break;
            // Tab and Shift-Tab step the foreground in the low nibble and keep the rest, e.g. 0x1F
            // + 1 gives 0x10.
            case KeyTab: c = static_cast<uint8_t>((c & 0xF0) | ((c + 1) & 0x0F)); break;
            case KeyShiftTab: c = static_cast<uint8_t>((c & 0xF0) | ((c - 1) & 0x0F)); break;
            case KeyF(10): SetColorDefaults(); break;
            // Entries 8 and 9 are not among the eight listed roles; Alt-F7 to Alt-F10 change them
            // directly.
            case KeyAltF(7): colorRecord[8] = static_cast<uint8_t>((colorRecord[8] + 1) & 0x0F); break;
            case KeyAltF(8): colorRecord[8] = static_cast<uint8_t>(colorRecord[8] + 0x10); break;
            case KeyAltF(9): colorRecord[9] = static_cast<uint8_t>((colorRecord[9] + 1) & 0x0F); break;
            case KeyAltF(10): colorRecord[9] = static_cast<uint8_t>(colorRecord[9] + 0x10); break;
            // (r + 7) % 8 steps back with wrap-around, role 0 going to 7.
            case KeyUp: r = (r + 7) % 8; continue;
            case KeyDown:
            case KeyEnter: r = (r + 1) % 8; continue;
            case KeyEsc:
            case KeyAlt: return;
            default: continue;
        }
        // The new colours are applied at once and the whole picture redrawn.
        apply = true;
    }
}

void RedrawColorBackground(int role) {
    // The base slot gets the display back colour everywhere, then rows 0 and 24, 80 cells each,
    // the border info colour.
    FillAttrs(kSlotBase, colDisplayBack);
    FillAttrRun(kSlotBase, 0, 0, colBorderInfo, 80);
    FillAttrRun(kSlotBase, 0, 24, colBorderInfo, 80);
    // In Black & White mode only the base screen changes.
    if (displayMode == 1) return;
    // The slot under the colour window is rebuilt as the Setup menu and the mode window with the
    // bar on Color; the colour window is then drawn on a copy of it.
    CopyScreen(kSlotSetupColorsUnder, kSlotBase);
    DrawSetupMenu(kSlotSetupColorsUnder, 1);
    DrawModeWindowInto(kSlotSetupColorsUnder, 0);
    SaveScreen(kSlotSetupColors);
    CopyScreen(kSlotSetupColors, kSlotSetupColorsUnder);
    DrawColourWindowInto(kSlotSetupColors, role);
    ShowScreen(kSlotSetupColors);
}

void SetupHelpPath() {
    SaveScreen(kSlotHelpPathUnder);
    for (;;) {
        helpContext = kHelpPageSetup;
        DrawHelpPathWindow();
        char buffer[30];
        // Edited in a copy, so helpPath changes only once the path checks out; the copy holds at
        // most 29 characters.
        std::memcpy(buffer, helpPath, sizeof buffer);
        buffer[sizeof buffer - 1] = 0;
        EditField(33, 9, colWindow, 28, kFieldPath, buffer);
        if (lastKey == KeyEsc || lastKey == KeyAlt) break;
        if (lastKey != KeyEnter) continue;
        // Saved so that the not-found message can be cleared afterwards.
        SaveScreen(kSlotHelpPath);
        // Only 0 accepts the path; 1 reports the help file missing, and any other value just
        // reopens the field.
        int r = CheckDrivePath(buffer, helpFileName);
        if (r == 1) {
            ErrFileNotFound();
            WaitAnyKey();
        }
        ShowScreen(kSlotHelpPath);
        if (r == 0) {
            // Cleared first, so the byte after the copied characters stays zero.
            std::memset(helpPath, 0, sizeof helpPath);
            std::memcpy(helpPath, buffer, sizeof helpPath - 1);
            lastKey = KeyEsc;
            break;
        }
    }
    // A success also sets lastKey to Esc, so both ways out by Esc drop the saved screen; Alt puts
    // it back.
    if (lastKey == KeyEsc) {
        DiscardScreen(kSlotHelpPathUnder);
    } else {
        ShowScreen(kSlotHelpPathUnder);
    }
}
