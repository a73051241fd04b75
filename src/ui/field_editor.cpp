/*
 * Edits one line of text in place on the screen. EditField draws the value in a highlight colour
 * and waits for a first key. From that key it decides whether to hand the key back unedited (-1),
 * to clear the text before typing, or to keep the old text. Its loop then treats the first key and
 * each later one as a cursor move, a deletion, an insert toggle or a character, which
 * StoreCharacter checks against the rules of the field type, and redraws slot kSlotFieldEditor
 * after each. The caller's buffer must hold width + 1 bytes, and all key state comes from lastKey
 * and lastChar as ReadKey leaves them.
 */
#include "ui/field_editor.h"

#include <cstring>

#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// Widest field; the local buffers in EditField are kMaxWidth + 1 bytes, so every width is clamped
// to this.
constexpr int kMaxWidth = 39;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsUpper(int c) { return c >= 'A' && c <= 'Z'; }

// Which characters a field type takes: 0 none, 1 taken (a first key of
// this kind clears the field), 2 taken and the old text stays.
int CharacterTest(int type, int c) {
    // Any nonzero result lets a key start editing in EditField; only a path keeps its text (2),
    // every other type clears it (1), and a point can start a small-number field but not a number
    // field.
    switch (type) {
        case kFieldSmallNumber: return IsDigit(c) || c == ' ' || c == '.';
        case kFieldNumber: return IsDigit(c) || c == ' ';
        case kFieldUpperAlnum: return IsDigit(c) || c == ' ' || IsUpper(c);
        case kFieldFileName:
            // The c && test keeps 0 out of strchr, which would match the string's terminator and
            // accept it.
            return IsDigit(c) || IsUpper(c) || (c >= 'a' && c <= 'z') || (c && std::strchr("!#$%&'()-^_{}~@", c));
        case kFieldPath: return c >= 0x20 && c < 0x7F ? 2 : 0;
        case kFieldCode: return (c >= '1' && c <= '9') || c == 'D' || c == ' ';
        default: return 0;
    }
}

// Redraws the field's text into slot 6 and shows it.
void ShowText(int col, int row, uint8_t attr, const char* text) {
    SaveScreen(kSlotFieldEditor);
    PutTextAttr(kSlotFieldEditor, col, row, attr, text);
    ShowScreen(kSlotFieldEditor);
}

// Removes the character at position at; the old last cell is blanked in the
// caller's attribute.
void DeleteAt(char* text, int at, int width, int& len, int col, int row, uint8_t attr) {
    // Shifts the tail left by one, terminator included; the move reads up to text[width], so text
    // must hold width + 1 bytes, and the caller redraws the text itself afterwards.
    std::memmove(text + at, text + at + 1, static_cast<size_t>(width - at));
    text[width] = 0;
    len--;
    SaveScreen(kSlotFieldEditor);
    // After the decrement col + len is the cell of the old last character: "ABC" with len 3 loses
    // one, len becomes 2 and column col + 2 is blanked.
    PutTextAttr(kSlotFieldEditor, col + len, row, attr, " ");
    ShowScreen(kSlotFieldEditor);
}

// Whether the current key stores a character at pos, and stores it.
bool StoreCharacter(char* text, int type, int width, int& pos) {
    int c = lastChar;
    // A full field, or a key without a character such as an arrow or an F key, stores nothing.
    if (pos >= width || c == 0) return false;
    bool dqt = type == kFieldCode && text[0] == 'D';
    if (IsDigit(c)) {
        if (dqt && pos >= 1 && pos <= 3 && (c == '8' || c == '9')) return false;
        if (dqt && pos == 4) return false;
    } else if (c == ' ') {
        if (type == kFieldFileName) return false;
    } else if (c == '.') {
        // In a number or code field a point needs a character before it and may occur once;
        // everything after it is cleared so the point ends the text, and EditField trims len to
        // match.
        if (type == kFieldNumber || type == kFieldCode) {
            if (pos == 0 || std::strchr(text, '.') || dqt) return false;
            text[pos] = '.';
            std::memset(text + pos + 1, 0, static_cast<size_t>(width - pos));
            pos++;
            return true;
        }
        // Any other field takes a point only as the first character of a path, so a small-number
        // field never stores one.
        if (type != kFieldPath || pos != 0) return false;
    } else if (type == kFieldCode) {
        bool dAtStart = c == 'D' && pos == 0;
        bool suffix = (c == 'N' || c == 'I') && pos == 4 && dqt;
        if (!dAtStart && !suffix) return false;
    } else if (type == kFieldUpperAlnum || type == kFieldFileName || type == kFieldPath) {
        if (!CharacterTest(type, c)) return false;
    } else {
        // Number fields take nothing but digits, space and the point handled above.
        return false;
    }
    text[pos++] = static_cast<char>(c);
    return true;
}

}  // namespace

int EditField(int col, int row, uint8_t attr, int width, int type, char* text) {
    if (width > kMaxWidth) width = kMaxWidth;
    // strnlen stops at width, and the terminator written next cuts any longer text to the field.
    int len = static_cast<int>(strnlen(text, static_cast<size_t>(width)));
    text[len] = 0;
    const int initialLength = len;

    SetCursor(col, row);
    // The highlight keeps the background nibble of attr and takes its foreground from the high
    // nibble of colHighlight: attr 0x1F with colHighlight 0xE0 gives 0x1E.
    const uint8_t selection = static_cast<uint8_t>((attr & 0xF0) + (colHighlight >> 4));
    char blanks[kMaxWidth + 1];
    std::memset(blanks, ' ', static_cast<size_t>(width));
    blanks[width] = 0;
    SaveScreen(kSlotFieldEditor);
    PutTextAttr(kSlotFieldEditor, col, row, selection, blanks);
    PutTextAttr(kSlotFieldEditor, col, row, selection, text);
    ShowScreen(kSlotFieldEditor);
    ShowBlockCursor();
    // The first key is read here and, if editing starts, is handled again by the first pass of the
    // loop below, so it becomes the first character typed.
    ReadKey();
    HideCursor();

    // Space and F2 open a list or step a value in some screens.
    if (helpContext == kHelpPageTestMode && lastKey == KeyF2) return -1;
    if (listKeysPass == 1 && (lastKey == KeyF2 || lastKey == KeyShiftF2)) return -1;

    int start = CharacterTest(type, lastChar);
    // Right in a path, Ins, Del and Ctrl+F1 start editing with the old text kept.
    if ((type == kFieldPath && lastKey == KeyRight) || lastKey == KeyIns || lastKey == KeyDel || lastKey == KeyCtrlF(1))
        start = 2;
    // Any other key goes back to the caller in lastKey with the text untouched.
    if (start == 0) return -1;

    char initial[kMaxWidth + 1];
    // This copy, made before any change, is what Ctrl+F10 puts back.
    std::memcpy(initial, text, static_cast<size_t>(width) + 1);
    SaveScreen(kSlotFieldEditor);
    if (start == 1) {
        std::memset(text, 0, static_cast<size_t>(width) + 1);
        PutTextAttr(kSlotFieldEditor, col, row, selection, blanks);
        len = 0;
    }
    PutTextAttr(kSlotFieldEditor, col, row, colInputData, text);
    RedrawKeyHelp(kSlotFieldEditor);
    ShowScreen(kSlotFieldEditor);
    ShowBlockCursor();
    int pos = 0;
    bool insert = false;

    for (;;) {
        HideCursor();
        // Esc and Alt end the edit like Enter: the changes stay and the result is the new length.
        if (lastKey == KeyEsc || lastKey == KeyAlt || lastKey == KeyCtrlF(10) || lastKey == KeyEnter) {
            int result = len;
            if (lastKey == KeyCtrlF(10)) {
                std::memcpy(text, initial, static_cast<size_t>(width) + 1);
                result = initialLength;
            }
            // Only file names and paths are redrawn in the field's own attribute; other types stay
            // in colInputData.
            if (type == kFieldFileName || type == kFieldPath) {
                SaveScreen(kSlotFieldEditor);
                PutTextAttr(kSlotFieldEditor, col, row, attr, blanks);
                PutTextAttr(kSlotFieldEditor, col, row, attr, text);
                ShowScreen(kSlotFieldEditor);
            }
            return result;
        }
        // F2 here must be the F2 key, not the Space bar, which also yields KeyF2 but with lastChar
        // ' '; these two cases return the cursor position instead of the length.
        if ((lastKey == KeyF(9) && type == kFieldFileName) ||
            (lastKey == KeyF2 && lastChar != ' ' && type == kFieldCode)) {
            return pos;
        }

        if (lastKey == KeyLeft && pos > 0) {
            pos--;
            insert = false;
        } else if (lastKey == KeyRight && pos < len) {
            pos++;
            insert = false;
        } else if (lastKey == KeyDel && pos < len) {
            DeleteAt(text, pos, width, len, col, row, attr);
            insert = false;
        } else if (lastChar == 8 && pos > 0) {
            DeleteAt(text, pos - 1, width, len, col, row, attr);
            pos--;
            insert = false;
        } else if (lastKey == KeyIns) {
            insert = !insert;
        }

        // Insert mode stays on across keys until a move, a deletion or a full field turns it off;
        // for each key a gap is opened first and closed again below if nothing went into it.
        if (insert) {
            if (pos >= len || len >= width) {
                // Nothing can be inserted at the end or into a full field.
                Beep(1);
                insert = false;
                ShowBlockCursor();
                ReadKey();
                continue;
            }
            // The move shifts text[pos..width-1] right by one, so the last byte written is
            // text[width]; text[pos] stays 0 until StoreCharacter fills it.
            std::memmove(text + pos + 1, text + pos, static_cast<size_t>(width - pos));
            text[pos] = 0;
            len++;
        }

        bool point = lastChar == '.';
        bool stored = StoreCharacter(text, type, width, pos);
        if (stored && point && len > pos) {
            // Everything after a point was dropped with it, from the
            // screen too, so that what is seen is the value.
            SaveScreen(kSlotFieldEditor);
            // blanks + (width - (len - pos)) is a run of len - pos spaces: with width 10, "12345"
            // and a point typed at position 2, pos becomes 3 and two blanks cover columns col + 3
            // and col + 4.
            PutTextAttr(kSlotFieldEditor, col + pos, row, attr, blanks + (width - (len - pos)));
            ShowScreen(kSlotFieldEditor);
        }
        if (stored && point) len = pos;
        if (insert && !stored) {
            // The gap was not filled: close it again.
            std::memmove(text + pos, text + pos + 1, static_cast<size_t>(width - pos));
            text[width] = 0;
            len--;
        }
        // Typing at the end moves pos past len and extends the text: len 3, pos 3 and a digit give
        // pos 4 and len 4.
        if (pos > len) len = pos;

        ShowText(col, row, colInputData, text);
        SetCursor(col + pos, row);
        // The block cursor shows overwrite mode and the normal shape insert mode; an insert that
        // filled the field ends insert mode with a beep.
        if (!insert) {
            ShowBlockCursor();
        } else if (len == width) {
            insert = false;
            ShowBlockCursor();
            Beep(1);
        } else {
            RestoreCursorShape();
        }
        ReadKey();
    }
}
