#pragma once
// Whole numbers as the menus write them: digits grouped by three in English, as they stand in
// every other language.
#include <string>

// The digits grouped; a text that is not all digits comes back as it is.
std::string GetNumTxtWest(const char* digits);
std::string GetNumTxtWest(int n);
