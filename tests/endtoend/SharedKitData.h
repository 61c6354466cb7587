#pragma once
#include <string>

namespace testkit {

// Writes the content kit's data directory, made from the project's data files under
// `projectData`, into `dataDir`. Every run of one test build on the same project data gets the
// same directory, and making it is most of a short run's start: under $REEF_TEST_TMP the first
// run makes it once (the others wait for it) and every run copies it.
bool WriteKitDataDir(const std::string& projectData, const std::string& dataDir);

} // namespace testkit
