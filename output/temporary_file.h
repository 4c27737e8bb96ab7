// Files written under a temporary name beside their final one, so that a
// failed or interrupted write never leaves a partial file under that name.
#pragma once

#include <functional>
#include <string>

// Creates ".<name>.tmp-XXXXXX" (mkstemp) in the folder of `finalPath`, with
// the permissions a newly created file gets (0666 less the umask, where
// mkstemp alone would give 0600), and returns its open descriptor and name.
// -1 with `error` (the system's reason) when it cannot. The name is kept in
// a list of live temporaries until settleTemporary.
int createTemporaryBeside(const std::string& finalPath, std::string& temporaryPath, std::string& error);

// Writes `path` whole or not at all: `write` fills a temporary made beside it
// (createTemporaryBeside) through its open descriptor, which `write` owns and
// closes, or by its name; the temporary is renamed to `path` when `write`
// returns true and removed when not. False with "could not write <path>:
// <why>" in error, the why from `write` or from the system.
bool writeThroughTemporary(const std::string& path,
                           const std::function<bool(int fd, const std::string& temporary, std::string& why)>& write,
                           std::string& error);

// The temporary is gone (renamed to its final name or removed): it leaves
// the list of live temporaries.
void settleTemporary(const std::string& temporaryPath);

// Removes every live temporary (an interrupted program's last act) and
// returns how many there were. Safe to call from any thread.
int removeLiveTemporaries();

// "" when path names nothing or a regular file this user may write, which a
// finished temporary may then replace; otherwise why it must not be replaced
// ("is a named pipe", "is a symbolic link", "is not writable", ...).
std::string replacementRefusal(const std::string& path);
