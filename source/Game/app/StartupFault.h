#pragma once
// A file the client cannot start without, missing or damaged: an error line naming it and a box
// telling the player, and the start-up goes no further than where it found it.
#include <string>

// The text id of the box ("%s" takes the file's name).
constexpr int kBadStartFileText = 197;

// Logs and tells for the first file reported only: the start-up ends on it.
void ReportBadStartFile(const char* file);
// The first file reported since the last clear; empty when none.
std::string BadStartFile();
void ClearBadStartFile();
