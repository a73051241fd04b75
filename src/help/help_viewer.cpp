/*
 * Loads the help text file into helpBuffer and shows it in three windows: an index of pages built
 * from the constant kPages table, a small six-row topic window and a full-screen paged viewer.
 * LoadHelpFile reads the raw file. LoadHelpText then strips a CR before an LF, stops at Ctrl-Z and
 * splits the text at each NUL into helpTopics, each with a title, the offset of its first text
 * line and a line count. Lines are never stored on their own: FindHelpLine and NextHelpLine walk
 * the buffer from a topic's first line, one LF at a time. ShowHelp starts from helpContext and
 * helpItem, restores both when it returns, and composes the index and topic windows over the saved
 * screen below them.
 */
#include "help/help_viewer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/program.h"
#include "core/settings.h"
#include "help/printing.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

// Filled by LoadHelpText; entries past helpTopicCount are zero.
HelpTopic helpTopics[kHelpTopicMax];
int helpTopicCount;
// Bytes of converted text in helpBuffer; line walks never read past this.
uint32_t helpDataSize;
// Stays set until a load succeeds, so the file is read on first use and read again after a failed
// load.
uint8_t helpNeedsLoad = 1;

namespace {

// Help's slots (screen.h): the screen under the index and topic windows
// (kSlotHelpIndex, composed one above), under the full-screen viewer
// (kSlotHelpViewer, likewise), under the loading notice, and the print
// dialog of the viewer.

// A Ctrl-Z ends a text file.
constexpr uint8_t kEndOfText = 0x1A;

// ---------------------------------------------------------------- index pages

struct IndexEntry {
    const char* text;
    int16_t page;   // child page, or 0
    int16_t topic;  // topic, when page is 0
};

// An index page, found by its context number; count is set by Page from the length of the array.
struct IndexPage {
    int16_t context;
    const char* title;
    const IndexEntry* entries;
    int count;
};

constexpr IndexEntry kGeneralEntries[] = {
    {"File", kHelpPageFile, 0},       {"Model", kHelpPageModel, 0}, {"Edit", kHelpPageEdit, 0},
    {"Program", kHelpPageProgram, 0}, {"Setup", kHelpPageSetup, 0}, {"Help", kHelpPageHelp, 0},
};
constexpr IndexEntry kFileEntries[] = {
    {"New", 0, kHelpTopicNew},           {"Load", 0, kHelpTopicNew + 1},   {"Save", 0, kHelpTopicNew + 2},
    {"Save As", 0, kHelpTopicNew + 3},   {"Delete", 0, kHelpTopicNew + 4}, {"Print", 0, kHelpTopicNew + 5},
    {"Go to DOS", 0, kHelpTopicNew + 6}, {"Exit", 0, kHelpTopicNew + 7},
};
constexpr IndexEntry kModelEntries[] = {{"LR-450", 0, kHelpTopicLr450}, {"LR-150", 0, kHelpTopicLr150}};
constexpr IndexEntry kEditEntries[] = {
    {"Key Assignment", kHelpPageKeyAssign, 0},
    {"Optional Feature", kHelpPageFeatures, 0},
    {"Channel", kHelpPageChannel, 0},
};
constexpr IndexEntry kProgramEntries[] = {
    {"Read From Radio", 0, kHelpTopicReadRadio},
    {"Write To Radio", 0, kHelpTopicWriteRadio},
    {"Test Mode", kHelpPageTestMode, 0},
};
constexpr IndexEntry kSetupEntries[] = {
    {"Communication Port", 0, kHelpTopicComPort},
    {"Display Color", kHelpPageDisplay, 0},
    {"Help Path", 0, kHelpTopicHelpPath},
};
constexpr IndexEntry kHelpEntries[] = {{"General Help", 0, kHelpTopicGeneral},
                                       {"Keyboard Help", 0, kHelpTopicKeyboard}};
constexpr IndexEntry kKeyEntries[] = {{"Moni Key", 0, kHelpTopicMoniKey}};
// Feature, tuning and colour topics are numbered consecutively from their first topic, so each
// entry adds its offset to that base.
constexpr int16_t kF = kHelpTopicFirstFeature;
constexpr IndexEntry kFeatureEntries[] = {
    {"Time Out Timer", 0, kF},     {"TOT Pre-Alert", 0, kF + 1}, {"TOT Rekey Time", 0, kF + 2},
    {"TOT Reset Time", 0, kF + 3}, {"Squelch Level", 0, kF + 4},
};
constexpr IndexEntry kChannelEntries[] = {
    {"Frequency", 0, kHelpTopicFrequency},
    {"QT/DQT Select No", 0, kHelpTopicSelectNo},
    {"Channel Copy", 0, kHelpTopicChannelCopy},
};
constexpr int16_t kT = kHelpTopicFirstTuning;
constexpr IndexEntry kTestEntries[] = {
    {"Frequency Channel", 0, kHelpTopicTestChannel},
    {"Signalling Tone", 0, kHelpTopicTestTone},
    {"RF High Power", 0, kT},
    {"RF Low Power", 0, kT + 1},
    {"Battery", 0, kT + 2},
    {"Squelch (Tight)", 0, kT + 3},
    {"Squelch (Open)", 0, kT + 4},
    {"QT Deviation", 0, kT + 5},
    {"DQT Deviation", 0, kT + 6},
    {"Print Tuning Data", 0, kT + 7},
};
constexpr IndexEntry kDisplayEntries[] = {{"Color Color", kHelpPageColors, 0},
                                          {"Black Color", 0, kHelpTopicBlackColor}};
constexpr int16_t kC = kHelpTopicFirstColor;
constexpr IndexEntry kColorEntries[] = {
    {"Display Back Color", 0, kC},          {"Input Data Color", 0, kC + 1},
    {"Feature Highlight Color", 0, kC + 2}, {"Screen Bordor Inf. Color", 0, kC + 3},
    {"Windows Menu Color", 0, kC + 4},      {"General Messege Color", 0, kC + 5},
    {"Windows Color", 0, kC + 6},           {"Help Window Color", 0, kC + 7},
};

// N is deduced from the array, so a page's count always matches its entries.
template <int N>
constexpr IndexPage Page(int16_t context, const char* title, const IndexEntry (&entries)[N]) {
    return {context, title, entries, N};
}

// Searched in order by PageOf; kPages[0], the general index, is also the fallback. Two pages share
// a title but differ in context.
const IndexPage kPages[] = {
    Page(kHelpPageGeneral, "< General Index >", kGeneralEntries),
    Page(kHelpPageFile, "< File Index >", kFileEntries),
    Page(kHelpPageModel, "< Model Index >", kModelEntries),
    Page(kHelpPageEdit, "< Edit Index >", kEditEntries),
    Page(kHelpPageProgram, "< Program Index >", kProgramEntries),
    Page(kHelpPageSetup, "< Setup Index >", kSetupEntries),
    Page(kHelpPageHelp, "< Help Index >", kHelpEntries),
    Page(kHelpPageKeyAssign, "< Key Assignment Index >", kKeyEntries),
    Page(kHelpPageFeatures, "< Optional Feature Index >", kFeatureEntries),
    Page(kHelpPageChannel, "< Channel Index >", kChannelEntries),
    Page(kHelpPageTestMode, "< Test Mode Index >", kTestEntries),
    Page(kHelpPageDisplay, "< Display Color Index >", kDisplayEntries),
    Page(kHelpPageColors, "< Display Color Index >", kColorEntries),
};

// Linear search; a context that no page has yields the general index, so callers always get a page
// with entries.
const IndexPage& PageOf(int context) {
    for (const IndexPage& p : kPages) {
        if (p.context == context) return p;
    }
    return kPages[0];
}

// The entry of a page that leads to the topic; the first when none does.
int EntryOfTopic(const IndexPage& page, int topic) {
    // Entries that lead to a child page are passed over, since their topic field is not used.
    for (int i = 0; i < page.count; i++) {
        if (page.entries[i].page == 0 && page.entries[i].topic == topic) return i;
    }
    return 0;
}

// First visible row of an index list opened on entry sel: the top, or the
// last eight entries when sel lies beyond the eighth.
constexpr int kIndexRows = 8;
// Example with 10 entries: sel 9 gives first row 2, so rows 2 to 9 show; sel 5 gives 0. A page of
// at most eight entries always opens at 0.
int FirstRowFor(const IndexPage& page, int sel) {
    if (sel < kIndexRows) return 0;
    return page.count > kIndexRows ? page.count - kIndexRows : 0;
}

// --------------------------------------------------------------- the help text

bool ValidTopic(int topic) { return topic >= 0 && topic < helpTopicCount; }

// For the long topics this count includes the slots kept for page separators; HelpTextLines
// removes them. An invalid topic has zero lines, so the windows draw blank rows.
uint32_t TopicLineCount(int topic) { return ValidTopic(topic) ? helpTopics[topic].lineCount : 0; }

// Length of the text line that starts at pos, up to its LF; false when no
// LF ends it within the topic (a NUL or the end of the text comes first).
bool LineAt(uint32_t pos, HelpLine* out) {
    uint32_t p = pos;
    while (p < helpDataSize && helpBuffer[p] != '\n' && helpBuffer[p] != 0) p++;
    // A NUL starts the next topic, so the last line of a topic is found only when an LF comes
    // before that NUL.
    if (p >= helpDataSize || helpBuffer[p] != '\n') return false;
    *out = {pos, p - pos};
    return true;
}

// Copies a text line into out (size bytes), cut to fit; NUL-terminated.
void CopyLine(const HelpLine& line, char* out, int size) {
    // Example: a 100-byte line copied into a 96-byte buffer gives 95 bytes and the terminator;
    // size must be at least 1.
    uint32_t n = line.length < static_cast<uint32_t>(size - 1) ? line.length : static_cast<uint32_t>(size - 1);
    std::memcpy(out, helpBuffer + line.start, n);
    out[n] = '\0';
}

// --------------------------------------------------------------- loading

// The raw file may hold up to two bytes (CR LF) per byte of text.
constexpr uint32_t kRawMax = 2 * kHelpBufferSize + 1;
// Holds the file as read, before LoadHelpText converts it into helpBuffer.
uint8_t rawFile[kRawMax];

// The notice is drawn over the screen saved at kSlotHelpLoad, and that screen is shown again
// whatever the result. LoadHelpFile has already shown its own message on failure, and
// helpNeedsLoad stays set so the next opening tries again.
bool LoadWithNotice() {
    SaveScreen(kSlotHelpLoad);
    NoticeBox("Please wait for loading", "the Help file from disk.");
    int r = LoadHelpFile();
    ShowScreen(kSlotHelpLoad);
    if (r != 0) return false;
    helpNeedsLoad = 0;
    return true;
}

// --------------------------------------------------------------- drawing

constexpr char kIndexKeyHelpGeneral[] = "\x18,\x19,Space,F2:Move  Enter:Select  Alt:Abort  Esc:Main";
// Used on every page but the general one, which has no parent page for F1 to go back to.
constexpr char kIndexKeyHelp[] = "\x18,\x19,Space,F2:Move  Enter:Select  F1:Help Index  Alt:Abort  Esc:Main";
constexpr char kTopicKeyHelp[] = "\x18,\x19,Space,F2:Move  F1:Help Index  Alt:Abort  Esc:Main";
constexpr char kMoveShifted[] = "Space,F2:Move";

// A help window: double-line frame in colHelp with shadow, and a single
// line down column lineCol that meets the edges with 0xD1 and 0xCF.
void DrawHelpFrame(int level, int col, int row, int width, int height, int lineCol) {
    DrawWindow(level, col, row, width, height, colHelp);
    PutText(level, lineCol, row, "\xD1");
    for (int r = row + 1; r < row + height - 1; r++) PutText(level, lineCol, r, "\xB3");
    PutText(level, lineCol, row + height - 1, "\xCF");
}

// Text rows of the small topic window, screen rows 9 to 14.
constexpr int kTopicRows = 6;

// The viewer's text area: columns 2..77, rows 2..22.
constexpr int kViewLeft = 2, kViewTop = 2, kViewRight = 77, kViewBottom = 22;
// 76 columns; separators are padded with dashes to this width.
constexpr int kViewWidth = kViewRight - kViewLeft + 1;

// Display line L of the viewer: a page separator, a text line, or blank.
void ViewerLineText(int topic, int displayLine, char* out, int size) {
    out[0] = '\0';
    if (displayLine < 0 || static_cast<uint32_t>(displayLine) >= TopicLineCount(topic)) return;
    // The last display line of each page of kHelpPageLines is a separator numbered with that page.
    // With P lines a page, display line P-1 reads '< 1 >' and display line P shows text line P-1,
    // because each earlier page used up one display line.
    if (displayLine % kHelpPageLines == kHelpPageLines - 1) {
        int n = std::snprintf(out, static_cast<size_t>(size), "----------------------------------< %d >",
                              displayLine / kHelpPageLines + 1);
        if (n < 0) n = 0;
        while (n < kViewWidth && n < size - 1) out[n++] = '-';
        // snprintf may report more than it wrote, so the terminator is placed within the buffer.
        out[n < size ? n : size - 1] = '\0';
        return;
    }
    HelpLine line;
    if (FindHelpLine(topic, displayLine - displayLine / kHelpPageLines, &line)) CopyLine(line, out, size);
}

constexpr char kViewShortKeyHelp[] = "\x18,\x19:Move  F5:Print  Alt:Abort  Esc:Main";
constexpr char kViewShortShifted[] = "Space,F2:Select";
constexpr char kViewFirstKeyHelp[] = "\x18,\x19:Move  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";
constexpr char kViewLastKeyHelp[] = "\x18,\x19:Move  PgUp:Page Up  F5:Print  Alt:Abort  Esc:Main";
constexpr char kViewMiddleKeyHelp[] = "\x18,\x19:Move  PgUp:Page Up  PgDn:Page Down  F5:Print  Alt:Abort  Esc:Main";

// The highest top line the viewer scrolls to: the line count rounded down to a whole page. With P
// lines a page and 2P+3 display lines this is 2P; a topic shorter than a page gives 0.
int LastPageTop(int topic) { return static_cast<int>(TopicLineCount(topic) / kHelpPageLines * kHelpPageLines); }

void DrawViewerKeyHelp(int level, int topic, int top) {
    // Checked in this order. A topic shorter than a page offers no paging keys; at or past the
    // last page top, only PgUp is offered; at the very top, only PgDn.
    if (TopicLineCount(topic) < static_cast<uint32_t>(kHelpPageLines)) {
        DrawKeyHelp(level, kViewShortKeyHelp, kViewShortShifted);
    } else if (top >= LastPageTop(topic)) {
        DrawKeyHelp(level, kViewLastKeyHelp, "");
    } else if (top == 0) {
        DrawKeyHelp(level, kViewFirstKeyHelp, "");
    } else {
        DrawKeyHelp(level, kViewMiddleKeyHelp, "");
    }
}

// One line moved into the viewer's text area from below (up) or above.
void ScrollViewer(int topic, int top, bool up) {
    char text[kViewWidth + 24];
    // Called after top has changed. Moving up brings in the new bottom line, top+kHelpPageLines-1;
    // moving down brings in the new top line. The key help is drawn again because the top may have
    // crossed into another page.
    ViewerLineText(topic, up ? top + kHelpPageLines - 1 : top, text, sizeof text);
    SaveScreen(kSlotHelpViewer + 1);
    if (up)
        ScrollUpLine(kSlotHelpViewer + 1, kViewLeft, kViewTop, kViewRight, kViewBottom, text);
    else
        ScrollDownLine(kSlotHelpViewer + 1, kViewLeft, kViewTop, kViewRight, kViewBottom, text);
    DrawViewerKeyHelp(kSlotHelpViewer + 1, topic, top);
    ShowScreen(kSlotHelpViewer + 1);
}

// Full redraw, used after jumps and after printing.
void ShowViewer(int topic, int top) {
    SaveScreen(kSlotHelpViewer + 1);
    DrawHelpViewer(kSlotHelpViewer + 1, topic, top);
    ShowScreen(kSlotHelpViewer + 1);
}

}  // namespace

// ------------------------------------------------------------------- the text

int LoadHelpText(const uint8_t* raw, uint32_t size) {
    // Returns 1 without a text buffer and 4 when no text is left; otherwise 0, even when no NUL
    // started a topic.
    if (helpBufferMissing || !helpBuffer) return 1;
    uint32_t n = 0;
    // Conversion stops at the buffer size, at the first Ctrl-Z or at the end of the raw bytes. A
    // CR is dropped only when an LF follows it, so a lone CR stays in the text.
    for (uint32_t i = 0; i < size && n < static_cast<uint32_t>(kHelpBufferSize); i++) {
        uint8_t c = raw[i];
        if (c == kEndOfText) break;
        if (c == '\r' && i + 1 < size && raw[i + 1] == '\n') continue;
        helpBuffer[n++] = c;
    }
    helpDataSize = n;
    helpTopicCount = 0;
    // Old topics are cleared, so a reload never keeps stale counts or titles.
    std::memset(helpTopics, 0, sizeof helpTopics);
    if (n == 0) return 4;

    // Bytes before the first NUL are no topic; each NUL starts one, its
    // first line being the title.
    int topic = -1;
    bool inTitle = false;
    int titleLength = 0;
    for (uint32_t i = 0; i < n; i++) {
        uint8_t c = helpBuffer[i];
        if (c == 0) {
            // Topics past kHelpTopicMax end the parsing; their text stays in the buffer but is
            // never shown.
            if (topic + 1 >= kHelpTopicMax) break;
            topic++;
            // text first points at the title; once the title's LF is seen, it points at the first
            // text line. Offsets are held in 16 bits.
            helpTopics[topic].text = static_cast<uint16_t>(i + 1);
            inTitle = true;
            titleLength = 0;
            continue;
        }
        if (topic < 0) continue;
        HelpTopic& t = helpTopics[topic];
        if (inTitle) {
            if (c == '\n') {
                inTitle = false;
                t.text = static_cast<uint16_t>(i + 1);
            } else if (titleLength < kHelpTitleLength) {
                t.title[titleLength++] = static_cast<char>(c);
            }
            continue;
        }
        // Only LFs after the title are counted, and the count stops at UINT16_MAX.
        if (c != '\n' || t.lineCount == UINT16_MAX) continue;
        // The two long topics keep room for the viewer's page separators.
        if (topic <= kHelpTopicKeyboard && t.lineCount % kHelpPageLines == kHelpPageLines - 1) t.lineCount++;
        if (t.lineCount < UINT16_MAX) t.lineCount++;
    }
    // Topics are numbered from 0, starting at the first NUL.
    helpTopicCount = topic + 1;
    return 0;
}

// Returns 1 without a text buffer, 2 after a disk error (reported and cleared), 3 when the file
// cannot be found or read, and 4 when it holds no text. Each failure shows its message and waits
// for a key.
int LoadHelpFile() {
    if (helpBufferMissing || !helpBuffer) return 1;
    char dosPath[64];
    // helpPath is cut at 30 characters and the file name at 15. A path of three characters or
    // fewer, a drive root such as 'A:\', gets no extra backslash, while a longer path such as
    // 'C:\HELP' gets one.
    bool root = strnlen(helpPath, sizeof helpPath) <= 3;
    std::snprintf(dosPath, sizeof dosPath, "%.30s%s%.15s", helpPath, root ? "" : "\\", helpFileName);

    diskErrorCode = 0;
    std::string path;
    size_t got = 0;
    FileStatus st = ResolveDosPath(dosPath, &path);
    // Reading starts only once the path has resolved; kRawMax is the capacity passed for the raw
    // bytes.
    if (st.ok) st = ReadFileBytes(path, rawFile, kRawMax, &got);
    if (!st.ok && st.diskError) RecordDiskError(static_cast<uint8_t>(st.diskError));
    if (diskErrorCode) {
        ShowDiskError(diskErrorCode);
        WaitAnyKey();
        diskErrorCode = 0;
        return 2;
    }
    if (!st.ok) {
        ErrHelpFileNotFound();
        WaitAnyKey();
        return 3;
    }
    if (LoadHelpText(rawFile, static_cast<uint32_t>(got)) != 0) {
        ErrHelpFileNotFound();
        WaitAnyKey();
        return 4;
    }
    return 0;
}

// For the long topics, the count holds one separator slot per page, so subtracting count/P gives
// the text lines: P+1 slots give P lines. Other topics have no slots.
int HelpTextLines(int topic) {
    uint32_t count = TopicLineCount(topic);
    if (topic <= kHelpTopicKeyboard) count -= count / kHelpPageLines;
    return static_cast<int>(count);
}

// Walks from the topic's first line one LF at a time, so the cost grows with line. Returns false
// for an invalid topic, for a line outside the topic, or when the text ends early.
bool FindHelpLine(int topic, int line, HelpLine* out) {
    if (!ValidTopic(topic) || line < 0 || line >= HelpTextLines(topic)) return false;
    HelpLine cur;
    if (!LineAt(helpTopics[topic].text, &cur)) return false;
    for (int i = 0; i < line; i++) {
        if (!NextHelpLine(cur, &cur)) return false;
    }
    *out = cur;
    return true;
}

// The next line starts just after the LF that ends cur.
bool NextHelpLine(const HelpLine& cur, HelpLine* next) { return LineAt(cur.start + cur.length + 1, next); }

// ------------------------------------------------------------------- drawing

int HelpIndexPage(int context) { return PageOf(context).context; }

int HelpIndexEntries(int page) { return PageOf(page).count; }

// Eight rows from first; each row's attribute run is set to colHighlight for sel and colHelp
// otherwise, and rows past the page's end are blank. The markers at rows 9 and 16 show only when
// entries lie above first or below the eighth row.
void DrawHelpIndex(int level, int pageNo, int sel, int first) {
    const IndexPage& page = PageOf(pageNo);
    DrawHelpFrame(level, 22, 8, 38, 10, 57);
    PutText(level, 24, 8, page.title);
    for (int r = 0; r < kIndexRows; r++) {
        int e = first + r;
        const char* text = e >= 0 && e < page.count ? page.entries[e].text : "";
        PutTextField(level, 24, 9 + r, 33, text);
        FillAttrRun(level, 24, 9 + r, e == sel ? colHighlight : colHelp, 33);
    }
    PutText(level, 58, 9, first > 0 ? "\x1E" : " ");
    PutText(level, 58, 16, first + kIndexRows < page.count ? "\x1F" : " ");
    DrawKeyHelp(level, page.context == kHelpPageGeneral ? kIndexKeyHelpGeneral : kIndexKeyHelp, kMoveShifted);
}

// Six rows from text line top. The first line is found once and the rest follow by NextHelpLine;
// rows past the count, or after the text has ended, stay blank.
void DrawHelpTopicWindow(int level, int topic, int top) {
    DrawHelpFrame(level, 3, 8, 74, 8, 74);
    char title[kHelpTitleLength + 8];
    std::snprintf(title, sizeof title, "< %s >", ValidTopic(topic) ? helpTopics[topic].title : "");
    PutText(level, 5, 8, title);
    int count = static_cast<int>(TopicLineCount(topic));
    HelpLine line;
    bool have = FindHelpLine(topic, top, &line);
    for (int r = 0; r < kTopicRows; r++) {
        char text[96] = "";
        if (have && top + r < count) {
            CopyLine(line, text, sizeof text);
            have = NextHelpLine(line, &line);
        }
        PutTextField(level, 4, 9 + r, 69, text);
    }
    PutText(level, 75, 9, top > 0 ? "\x1E" : " ");
    PutText(level, 75, 14, top + kTopicRows < count ? "\x1F" : " ");
    DrawKeyHelp(level, kTopicKeyHelp, kMoveShifted);
}

// Draws the frame across the whole screen on rows 1 to 23, and kHelpPageLines text rows from
// display line top.
void DrawHelpViewer(int level, int topic, int top) {
    DrawEdgeRowAttr(level, 0, 1, colHelp, kScreenCols, frame::kDoubleTop);
    for (int r = 2; r < 23; r++) DrawEdgeRowAttr(level, 0, r, colHelp, kScreenCols, frame::kDoubleSide);
    DrawEdgeRowAttr(level, 0, 23, colHelp, kScreenCols, frame::kDoubleBottom);
    char title[kHelpTitleLength + 8];
    std::snprintf(title, sizeof title, "< %s >", ValidTopic(topic) ? helpTopics[topic].title : "");
    PutText(level, 4, 1, title);
    // The first text line is looked up once; the others follow it.
    HelpLine line;
    bool looked = false, have = false;
    for (int r = 0; r < kHelpPageLines; r++) {
        const int d = top + r;
        char text[kViewWidth + 24] = "";
        if (d >= 0 && static_cast<uint32_t>(d) < TopicLineCount(topic)) {
            // A separator row does not advance the text walk, so the row after it continues with
            // the next text line.
            if (d % kHelpPageLines == kHelpPageLines - 1) {
                ViewerLineText(topic, d, text, sizeof text);
            } else {
                // When the page starts on a separator, the first lookup happens on the row after
                // it.
                if (!looked)
                    have = FindHelpLine(topic, d - d / kHelpPageLines, &line);
                else if (have)
                    have = NextHelpLine(line, &line);
                looked = true;
                if (have) CopyLine(line, text, sizeof text);
            }
        }
        PutTextField(level, kViewLeft, kViewTop + r, kViewWidth, text);
    }
    DrawViewerKeyHelp(level, topic, top);
}

// ------------------------------------------------------------------- the screens

void ViewHelpTopic(int topic) {
    // The screen under the viewer is kept at kSlotHelpViewer; a failed load discards it and
    // returns.
    SaveScreen(kSlotHelpViewer);
    if (helpNeedsLoad && !LoadWithNotice()) {
        DiscardScreen(kSlotHelpViewer);
        return;
    }
    const int last = LastPageTop(topic);
    int top = 0;
    ShowViewer(topic, top);
    for (;;) {
        ReadKey();
        switch (lastKey) {
            case KeyUp:
                if (top > 0) ScrollViewer(topic, --top, false);
                break;
            case KeyDown:
                // Down stops once top reaches the last page top, so the view never scrolls past
                // the final page's start.
                if (top < last) ScrollViewer(topic, ++top, true);
                break;
            case KeyPgUp:
                if (top > 0) {
                    // A top inside a page snaps back to that page's start; a top already at a
                    // start goes back one page. With P lines a page, top P+5 becomes P and top P
                    // becomes 0.
                    top = top % kHelpPageLines ? top / kHelpPageLines * kHelpPageLines : top - kHelpPageLines;
                    ShowViewer(topic, top);
                }
                break;
            case KeyPgDn:
                if (top < last) {
                    // Goes to the next page start, so top P+5 becomes 2P. It never passes last,
                    // which is itself a page start greater than top.
                    top = (top / kHelpPageLines + 1) * kHelpPageLines;
                    ShowViewer(topic, top);
                }
                break;
            case KeyHome:
                top = 0;
                ShowViewer(topic, top);
                break;
            case KeyEnd:
                top = last;
                ShowViewer(topic, top);
                break;
            case KeyF(5):
                // Esc in the print dialog leaves help altogether; any other return redraws the
                // viewer.
                PrintReport(kSlotHelpPrint, kReportHelpTopic, topic);
                if (lastKey == KeyEsc) {
                    DiscardScreen(kSlotHelpViewer);
                    return;
                }
                ShowViewer(topic, top);
                break;
            // Esc discards the saved screen instead of showing it; Alt and F1 (KeyHandled) show it
            // again, so the caller's window comes back.
            case KeyEsc: DiscardScreen(kSlotHelpViewer); return;
            case KeyAlt:
            case KeyHandled: ShowScreen(kSlotHelpViewer); return;
            // Only the key help is redrawn while Shift is held.
            case KeyShift:
                SaveScreen(kSlotHelpViewer + 1);
                RedrawKeyHelp(kSlotHelpViewer + 1);
                ShowScreen(kSlotHelpViewer + 1);
                break;
            default: break;
        }
    }
}

// Opened from a Help-menu item, it goes straight to the viewer and falls into the index only when
// the viewer is left with F1; from anywhere else, it opens the index page of helpContext.
// helpContext and helpItem are restored on every return.
void ShowHelp() {
    if (helpBufferMissing) return;
    const int16_t savedContext = helpContext, savedItem = helpItem;
    if (helpNeedsLoad && !LoadWithNotice()) {
        helpContext = savedContext;
        helpItem = savedItem;
        return;
    }
    int sel = 0;
    if (helpContext == kHelpPageHelp && helpItem != kHelpIndexItem) {
        // Help-menu items follow kHelpItemHelpMenu, so the offset gives the topic number.
        int topic = helpItem - kHelpItemHelpMenu;
        ViewHelpTopic(topic);
        if (lastKey != KeyHandled) {
            helpContext = savedContext;
            helpItem = savedItem;
            return;
        }
        // Leaving the viewer with F1 opens the Help page with the viewed topic selected.
        sel = EntryOfTopic(PageOf(kHelpPageHelp), topic);
        helpItem = kHelpIndexItem;
    }
    // An unknown context falls back to the general index.
    helpContext = static_cast<int16_t>(HelpIndexPage(helpContext));
    int first = FirstRowFor(PageOf(helpContext), sel);
    int top = 0;

    SaveScreen(kSlotHelpIndex);
    for (bool open = true; open;) {
        const IndexPage& page = PageOf(helpContext);
        const int topic = helpItem;
        // Each pass starts from a fresh copy of the saved screen at the level above, so the
        // previous window leaves no traces.
        SaveScreen(kSlotHelpIndex + 1);
        CopyScreen(kSlotHelpIndex + 1, kSlotHelpIndex);
        if (helpItem == kHelpIndexItem)
            DrawHelpIndex(kSlotHelpIndex + 1, page.context, sel, first);
        else
            DrawHelpTopicWindow(kSlotHelpIndex + 1, topic, top);
        ShowScreen(kSlotHelpIndex + 1);
        ReadKey();

        if (lastKey == KeyEsc || lastKey == KeyAlt) break;
        // Any helpItem other than kHelpIndexItem means the small topic window is open on that
        // topic.
        if (helpItem != kHelpIndexItem) {
            // The small topic window.
            const int count = static_cast<int>(TopicLineCount(topic));
            switch (lastKey) {
                case KeyDown:
                case KeyF2:
                    if (top < count - kTopicRows) top++;
                    break;
                case KeyUp:
                case KeyShiftF2:
                    if (top > 0) top--;
                    break;
                case KeyHome: top = 0; break;
                case KeyEnd: top = count > kTopicRows ? count - kTopicRows : 0; break;
                case KeyHandled:  // F1: the index page with this topic's entry
                    sel = EntryOfTopic(page, topic);
                    first = FirstRowFor(page, sel);
                    helpItem = kHelpIndexItem;
                    break;
                default: break;
            }
            continue;
        }
        // The index window.
        switch (lastKey) {
            case KeyUp:
            case KeyShiftF2:
                if (sel > 0) sel--;
                if (sel < first) first = sel;
                break;
            case KeyDown:
            case KeyF2:
                if (sel < page.count - 1) sel++;
                // Dragging first keeps sel within the eight visible rows.
                if (sel > first + kIndexRows - 1) first = sel - (kIndexRows - 1);
                break;
            case KeyHome: sel = first = 0; break;
            case KeyEnd:
                sel = page.count - 1;
                first = page.count > kIndexRows ? page.count - kIndexRows : 0;
                break;
            case KeyEnter: {
                const IndexEntry& e = page.entries[sel];
                // On the Help page, each entry opens the full viewer; the index stays open only
                // when the viewer is left with F1.
                if (page.context == kHelpPageHelp) {
                    ViewHelpTopic(e.topic);
                    if (lastKey != KeyHandled) open = false;
                } else if (e.page != 0) {
                    helpContext = e.page;
                    sel = first = 0;
                } else {
                    // Other topics open in the small window from their first line.
                    helpItem = e.topic;
                    top = 0;
                }
                break;
            }
            case KeyHandled:  // F1: the parent page, with the page just left selected
                if (page.context != kHelpPageGeneral) {
                    // The parent is the page whose context is this one divided by ten, and the
                    // entry selected is the remainder. A context of 34 would go back to page 3
                    // with entry 4 selected, cut to the parent's last entry.
                    helpContext = static_cast<int16_t>(HelpIndexPage(page.context / 10));
                    const IndexPage& parent = PageOf(helpContext);
                    sel = page.context % 10;
                    if (sel >= parent.count) sel = parent.count - 1;
                    first = FirstRowFor(parent, sel);
                }
                break;
            default: break;
        }
    }
    helpContext = savedContext;
    helpItem = savedItem;
    ShowScreen(kSlotHelpIndex);
}
