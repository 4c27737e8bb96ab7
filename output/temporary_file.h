// Files written under a temporary name beside their final one, so that a
// failed or interrupted write never leaves a partial file under that name.
#pragma once

#include <string>

// Creates ".<name>.tmp-XXXXXX" (mkstemp) in the folder of `finalPath`, with
// the permissions a newly created file gets (0666 less the umask, where
// mkstemp alone would give 0600), and returns its open descriptor and name.
// -1 with `error` (the system's reason) when it cannot.
int createTemporaryBeside(const std::string& finalPath, std::string& temporaryPath, std::string& error);
