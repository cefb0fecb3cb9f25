// Subcommands of the vexdoc tool register themselves with a static
// CommandRegistration, one file per subcommand.
#pragma once

#include <string>
#include <vector>

namespace vex {

struct Command {
  const char* name;
  const char* usage;    // arguments after the name, for the help text
  const char* summary;  // one line
  int (*run)(const std::vector<std::string>& args);  // exit status
  // Opens documents to draw or edit them: this machine's fonts and the
  // annotation font are registered before run, as an application sets
  // them up once, since drawing, flattening and every edit may generate an
  // appearance that sets text (FreeText boxes, stamp labels, captions,
  // field values, signature texts).
  bool drawsOrEdits = false;
};

struct CommandRegistration {
  explicit CommandRegistration(const Command& c);
};

const std::vector<Command>& allCommands();

// Prints "vexdoc: <message>" to stderr and returns the status for a failed command.
int commandError(const std::string& message);

}  // namespace vex
