// The help file the program carries (help/VCP58E.HLP): its topics in the
// order the program addresses them, and texts that fit their windows.
#include "help_fixture.h"

// These are the help file's bytes and their count, linked into the test.
extern const unsigned char kHelpFileData[];
extern const std::size_t kHelpFileSize;

namespace {

struct HelpFileTest : HelpTest {
    // Every test starts from the help file parsed by LoadHelpText, which must return 0. The size
    // is narrowed to 32 bits for that call.
    void SetUp() override {
        HelpTest::SetUp();
        ASSERT_GT(kHelpFileSize, 0u);
        ASSERT_EQ(LoadHelpText(kHelpFileData, static_cast<uint32_t>(kHelpFileSize)), 0);
    }
    // FindHelpLine gives the line's start offset and length within helpBuffer. A line it cannot
    // find yields an empty string.
    std::string Line(int topic, int line) {
        HelpLine l;
        if (!FindHelpLine(topic, line, &l)) return "";
        return std::string(reinterpret_cast<char*>(helpBuffer) + l.start, l.length);
    }
    std::string Text(int topic) {
        std::string s;
        // Every line of the topic is joined with a newline after each, so a message can be
        // searched for across the whole topic.
        for (int i = 0; i < HelpTextLines(topic); i++) s += Line(topic, i) + "\n";
        return s;
    }
};

TEST_F(HelpFileTest, TopicsStandInTheirFixedOrder) {
    const char* const titles[] = {
        "General Help",
        "Keyboard Help",
        "New",
        "Load",
        "Save",
        "Save As",
        "Delete",
        "Print",
        "Go to DOS",
        "Exit",
        "LR-450",
        "LR-150",
        "Moni Key",
        "Time Out Timer",
        "TOT Pre-Alert",
        "TOT Rekey Time",
        "TOT Reset Time",
        "Squelch Level",
        "Frequency",
        "QT/DQT Select No",
        "Channel Copy",
        "Read From Radio",
        "Write To Radio",
        "Frequency Channel",
        "Signalling Tone",
        "RF High Power",
        "RF Low Power",
        "Battery",
        "Squelch (Tight)",
        "Squelch (Open)",
        "QT Deviation",
        "DQT Deviation",
        "Print Tuning Data",
        "Communication Port",
        "Black Color",
        "Display Back Color",
        "Input Data Color",
        "Feature Highlight Color",
        "Screen Bordor Inf. Color",
        "Windows Menu Color",
        "General Messege Color",
        "Windows Color",
        "Help Window Color",
        "Help Path",
    };
    // Topic numbers index helpTopics, so the count and the order must match these 44 titles
    // exactly, spelled as the file spells them.
    ASSERT_EQ(helpTopicCount, 44);
    for (int t = 0; t < 44; t++) EXPECT_STREQ(helpTopics[t].title, titles[t]) << t;
}

TEST_F(HelpFileTest, TextsFitTheirWindows) {
    // Only NUL, CR, LF and printable ASCII bytes are allowed anywhere in the file.
    for (size_t i = 0; i < kHelpFileSize; i++) {
        uint8_t c = kHelpFileData[i];
        ASSERT_TRUE(c == 0 || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << i;
    }
    for (int t = 0; t < helpTopicCount; t++) {
        SCOPED_TRACE(helpTopics[t].title);
        // The full-screen viewer shows 76 columns, the small window 69.
        const size_t width = t < 2 ? 76 : 69;
        // Every topic must have at least three lines.
        EXPECT_GE(HelpTextLines(t), 3);
        for (int i = 0; i < HelpTextLines(t); i++) EXPECT_LE(Line(t, i).size(), width) << Line(t, i);
    }
    // The two long topics are read page by page.
    EXPECT_GT(HelpTextLines(0), 21);
    EXPECT_GT(HelpTextLines(1), 21);
}

TEST_F(HelpFileTest, KeyboardHelpCoversEachKindOfTerminal) {
    // By the fixed order, topic 1 is Keyboard Help.
    const std::string text = Text(1);
    for (const char* words :
         {"kitty keyboard protocol", "Linux text console", "F12 stands for pressing and releasing Alt", "ESC prefix",
          "A lone Shift or Ctrl cannot be seen"}) {
        EXPECT_NE(text.find(words), std::string::npos) << words;
    }
}

TEST_F(HelpFileTest, ScreensExplainTheirMessages) {
    struct Case {
        int topic;
        const char* message;
    };
    const Case cases[] = {
        {3, "\"File not found.\""},
        {4, "\"Disk Full.\""},
        {5, "\"Bad file name.\""},
        {7, "\"Printer not ready.\""},
        {19, "\"First select frequency data.\""},
        {19, "\"Invalid Data.\""},
        {21, "\"Check Connection. Retry or Cancel ?\""},
        {21, "\"Check radio Type. Retry or Cancel ?\""},
        {22, "\"Model type is wrong.\""},
        {23, "\"Execute read from radio.\""},
        {23, "\"Test frequency is none.\""},
        {33, "\"There is no COM2 port.\""},
        {34, "\"Can not Setup Color.\""},
        {43, "\"File not found.\""},
    };
    // The numbers follow the fixed order; for example, 3 is Load, 21 is Read From Radio and 43 is
    // Help Path. Each topic's text must contain its quoted message.
    for (const Case& c : cases) EXPECT_NE(Text(c.topic).find(c.message), std::string::npos) << c.topic << c.message;
}

}  // namespace
