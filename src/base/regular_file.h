// Whether a path names a regular file, for the readers that open a path
// they were handed (a font file a delegate or an application named): a
// pipe, a socket or a device would hold an open or a read up for good.
#pragma once

namespace vex {

// True when path (links followed) is a regular file; false for null, a
// missing path and every other kind of file.
bool isRegularFile(const char* path);

}  // namespace vex
