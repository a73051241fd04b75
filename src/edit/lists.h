// The pop-up windows of the channel editor: the frequency list, the QT/DQT
// list and the channel copy window.
#pragma once

// Runs the frequency list for curChannel; on Enter sets the channel's
// chFreqNo (and chCodeSelect when it had no frequency) and puts the chosen
// frequency text into text (10 bytes). 0 when chosen, 1 after Esc or Alt
// (lastKey is then KeyHandled).
int ChooseFrequency(char* text);

// Runs the QT/DQT list; on Enter copies the 5 characters of the chosen cell
// into text (6 bytes); Esc or Alt leave it alone and lastKey tells.
void ChooseCode(char* text);

// The channel copy window for curChannel.
void ChannelCopy();
