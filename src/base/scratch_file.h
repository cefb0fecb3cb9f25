// Files the host names for the engine's own data (a script's new document, a
// document's cache of new stream data): opened for reading and writing from
// empty, whether the host made the file already or not.
#pragma once

#include <cstdio>

namespace vex {

class FileStream;

// Opens path read-write and empty: a missing file is made (mode 0600), an
// existing regular file is truncated (the usual temporary-file call of the
// host makes one). A symbolic link (not followed), a directory, a device, a
// pipe or a socket is refused and left as it is. *created tells whether this
// call made the file (the caller removes only what it made). Null on
// failure.
FILE* openScratchFile(const char* path, bool* created);

// The same into stream (which must have no file open): 0 opened, 2 failure.
int openScratchStream(FileStream* stream, const char* path);

}  // namespace vex
