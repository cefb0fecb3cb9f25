/*
 * Registers the "version" subcommand, which prints the fixed version string to stdout and refuses
 * extra arguments with status 1.
 */
#include <cstdio>

#include "command.h"

#define VEXDOC_VERSION "0.1.0"

namespace vex {

static int runVersion(const std::vector<std::string>& args) {
  if (!args.empty()) return commandError("version takes no arguments");
  std::printf("vexdoc %s\n", VEXDOC_VERSION);
  return 0;
}

static CommandRegistration reg({"version", "", "print the engine version", runVersion});

}  // namespace vex
