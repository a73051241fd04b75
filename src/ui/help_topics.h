// Help positions. Every screen sets helpContext to the index page of the
// help that covers it and helpItem to a topic of the help file, or to
// kHelpIndexItem for the index page itself; F1 opens help there. The
// parent of page p is page p / 10, and p % 10 is the entry of the parent
// that leads to p.
#pragma once

#include <cstdint>

// Index pages (helpContext).
constexpr int16_t kHelpPageGeneral = 1;      // "< General Index >"
constexpr int16_t kHelpPageFile = 10;        // "< File Index >"
constexpr int16_t kHelpPageModel = 11;       // "< Model Index >"
constexpr int16_t kHelpPageEdit = 12;        // "< Edit Index >"
constexpr int16_t kHelpPageProgram = 13;     // "< Program Index >"
constexpr int16_t kHelpPageSetup = 14;       // "< Setup Index >"
constexpr int16_t kHelpPageHelp = 15;        // "< Help Index >", the Help menu
constexpr int16_t kHelpPageKeyAssign = 120;  // "< Key Assignment Index >"
constexpr int16_t kHelpPageFeatures = 121;   // "< Optional Feature Index >"
constexpr int16_t kHelpPageChannel = 122;    // "< Channel Index >"
// The test and tuning screens: F2 and F5 act differently there (field
// editor, print).
constexpr int16_t kHelpPageTestMode = 132;  // "< Test Mode Index >"
constexpr int16_t kHelpPageDisplay = 141;   // "< Display Color Index >"
constexpr int16_t kHelpPageColors = 1410;   // "< Display Color Index >", the roles

// Items (helpItem): topics of the help file, in the file's order.
constexpr int16_t kHelpTopicGeneral = 0;   // "General Help" (full-screen viewer)
constexpr int16_t kHelpTopicKeyboard = 1;  // "Keyboard Help" (full-screen viewer)
constexpr int16_t kHelpTopicNew = 2;       // File menu item i is topic kHelpTopicNew + i
constexpr int16_t kHelpTopicLoad = 3;
constexpr int16_t kHelpTopicSave = 4;
constexpr int16_t kHelpTopicPrint = 7;
constexpr int16_t kHelpTopicExit = 9;
constexpr int16_t kHelpTopicLr450 = 10;
constexpr int16_t kHelpTopicLr150 = 11;
constexpr int16_t kHelpTopicMoniKey = 12;
constexpr int16_t kHelpTopicFirstFeature = 13;  // the five optional features, in window order
constexpr int16_t kHelpTopicFrequency = 18;
constexpr int16_t kHelpTopicSelectNo = 19;
constexpr int16_t kHelpTopicChannelCopy = 20;
constexpr int16_t kHelpTopicReadRadio = 21;
constexpr int16_t kHelpTopicWriteRadio = 22;
constexpr int16_t kHelpTopicTestChannel = 23;  // test mode: Freq. Table No.
constexpr int16_t kHelpTopicTestTone = 24;     // test mode: Signalling
constexpr int16_t kHelpTopicFirstTuning = 25;  // the eight tuning menu items, in menu order
constexpr int16_t kHelpTopicComPort = 33;
constexpr int16_t kHelpTopicBlackColor = 34;
constexpr int16_t kHelpTopicFirstColor = 35;  // the eight colour roles, in window order
constexpr int16_t kHelpTopicHelpPath = 43;
// Items that are no topic of the file.
constexpr int16_t kHelpItemHelpMenu = 44;      // Help menu item i (44 + i) stands for topic i
constexpr int16_t kHelpItemTuningPrint = 104;  // while F5 prints the tuning data
constexpr int16_t kHelpIndexItem = 1000;       // the index page itself: no particular item
