#include <algorithm>
#include <cstdio>
#include <cstring>

#include "command.h"
#include "self_build.h"

namespace vex {

static std::vector<Command>& registry() {
  static std::vector<Command> commands;
  return commands;
}

CommandRegistration::CommandRegistration(const Command& c) { registry().push_back(c); }

const std::vector<Command>& allCommands() { return registry(); }

int commandError(const std::string& message) {
  std::fprintf(stderr, "vexdoc: %s\n", message.c_str());
  return 1;
}

static void printUsage(FILE* out) {
  std::vector<Command> cmds = registry();
  std::sort(cmds.begin(), cmds.end(), [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
  std::fprintf(out, "usage: vexdoc <command> [arguments]\n\ncommands:\n");
  for (const Command& c : cmds) std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

}  // namespace vex

using namespace vex;

int main(int argc, char** argv) {
  if (!keepToolCurrent(argv)) return 1;
  if (argc < 2 || !std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    printUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const Command& c : registry()) {
    if (!std::strcmp(c.name, argv[1])) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "vexdoc: unknown command '%s'\n", argv[1]);
  printUsage(stderr);
  return 2;
}
