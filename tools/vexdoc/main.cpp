#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "host_fonts.h"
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
  std::fprintf(out, "usage: vexdoc [--annot-font NAME] <command> [arguments]\n\n"
                   "--annot-font NAME: the face annotation and form text is set in (default %s)\n\ncommands:\n",
               kDefaultAnnotFont);
  for (const Command& c : cmds) std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

}  // namespace vex

using namespace vex;

// Takes "--annot-font NAME" (anywhere) out of the arguments; false when the
// name is missing or no registered face has it.
static bool takeAnnotFont(std::vector<char*>* args) {
  for (size_t i = 1; i < args->size(); ++i) {
    if (std::strcmp((*args)[i], "--annot-font") != 0) continue;
    if (i + 1 >= args->size()) {
      std::fprintf(stderr, "vexdoc: --annot-font needs a face name\n");
      return false;
    }
    const std::string name = (*args)[i + 1];
    args->erase(args->begin() + static_cast<std::ptrdiff_t>(i), args->begin() + static_cast<std::ptrdiff_t>(i) + 2);
    chooseAnnotFont(name);
    // The fonts are registered now because the name must be checked;
    // otherwise only before a command that draws or edits.
    if (!setUpHostFonts()) {
      std::fprintf(stderr, "vexdoc: no registered font face is named '%s'\n", name.c_str());
      return false;
    }
    return true;
  }
  return true;
}

int main(int rawArgc, char** rawArgv) {
  if (!keepToolCurrent(rawArgv)) return 1;
  std::vector<char*> args(rawArgv, rawArgv + rawArgc);
  if (!takeAnnotFont(&args)) return 2;
  const int argc = static_cast<int>(args.size());
  char** argv = args.data();
  if (argc < 2 || !std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    printUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const Command& c : registry()) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    // A machine without the annotation face still draws and edits; its
    // generated text is then left out, as an application's would be.
    if (c.drawsOrEdits) (void)setUpHostFonts();
    return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "vexdoc: unknown command '%s'\n", argv[1]);
  printUsage(stderr);
  return 2;
}
