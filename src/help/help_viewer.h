// Context help: the help file "VCP58E.HLP", read once into the help buffer
// and cut into numbered topics; the index pages that lead to them; the small
// topic window; and the full-screen viewer with page numbers for the two
// long topics "General Help" and "Keyboard Help".
#pragma once

#include <cstdint>

constexpr int kHelpTopicMax = 120;
constexpr int kHelpTitleLength = 40;
// Display lines of one page of the full-screen viewer: 20 text lines and
// the page separator.
constexpr int kHelpPageLines = 21;

struct HelpTopic {
    char title[kHelpTitleLength + 1];
    uint16_t text;       // offset of the first text line in helpBuffer
    uint16_t lineCount;  // display lines; topics 0 and 1 count their page separators too
};

extern HelpTopic helpTopics[kHelpTopicMax];
extern int helpTopicCount;     // topics found in the file
extern uint32_t helpDataSize;  // bytes of help text in helpBuffer
// Set until a load has succeeded; a failed load leaves it set, so the next
// F1 tries again.
extern uint8_t helpNeedsLoad;

// Reads helpPath\VCP58E.HLP into the help buffer and builds the topic
// table: 0 loaded; 1 no help buffer; 2 disk error (shown, key waited);
// 3 file not found; 4 file empty (both shown as "Help file not found.").
int LoadHelpFile();
// The file's bytes as read from disk, taken as a text file (CR LF becomes
// LF, Ctrl-Z ends it, at most the buffer's 64000 bytes) and cut into
// topics. 0 loaded, 1 no help buffer, 4 nothing left of the text.
int LoadHelpText(const uint8_t* raw, uint32_t size);

// F1: help from helpContext and helpItem, which are put back afterwards.
// Leaves lastKey at KeyEsc (back to the main screen) or KeyAlt.
void ShowHelp();
// The full-screen viewer of one topic; leaves lastKey at KeyEsc, KeyAlt or
// KeyHandled (F1).
void ViewHelpTopic(int topic);

// One text line of a topic in the help buffer, without its LF.
struct HelpLine {
    uint32_t start;
    uint32_t length;
};
// Text lines of a topic (page separators not counted); 0 for a topic the
// file does not hold.
int HelpTextLines(int topic);
// Text line `line` of the topic; false beyond its text.
bool FindHelpLine(int topic, int line, HelpLine* out);
// The line after `cur` in the same topic; false at the end of its text.
bool NextHelpLine(const HelpLine& cur, HelpLine* next);

// The windows, drawn into slot `level` (occupied) as the help shows them;
// for tests and for the fuzz target.
void DrawHelpIndex(int level, int page, int sel, int first);
void DrawHelpTopicWindow(int level, int topic, int top);
void DrawHelpViewer(int level, int topic, int top);
// The index page of a helpContext value (an unknown value gives the
// "< General Index >"), and its number of entries.
int HelpIndexPage(int context);
int HelpIndexEntries(int page);
