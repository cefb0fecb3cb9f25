// The tool run through the ./vexdoc wrapper keeps itself current: before a
// command it looks whether a file of the source tree changed since its tree
// was last brought up to date, and if so has the build do that and runs the
// new tool in its place. The look costs well under a millisecond (one stat
// per file), where a build's no-op check costs a hundred.
#pragma once

namespace vex {

// The environment variable by which the wrapper asks for the look (it is
// removed before the command runs, so tools started by the command do not
// look again).
constexpr const char* kSelfBuildVariable = "VEXDOC_SELF_BUILD";

// When asked for: returns true when the tool is current (built now if a
// source had changed and the build left the tool as it was), replaces the
// process with the rebuilt tool when the build changed it, and returns false
// (the build's messages on stderr) when the build failed. Otherwise true.
bool keepToolCurrent(char** argv);

}  // namespace vex
