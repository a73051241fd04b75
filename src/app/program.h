// Start-up, the top-level loop and the exit sequence.
#pragma once

// Runs the whole program: start-up, the top-level loop, the exit sequence.
void RunProgram(int argc, char** argv);

// The parts of the run, for tests and for the program itself.
void StartUp(int argc, char** argv);
void ShowBanner();
void PrepareFolders();
void PrepareMainScreen();
void RunTopLevelLoop();
void ExitProgram();

void ExamineCommandLine(int argc, char** argv);
