// What the `annot` subcommands share: argument parsing, the session that
// holds the open document and its loaded pages, the edit-and-save run, and
// the registries through which each kind of `annot add` and each further
// verb of `annot` joins from its own file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/fixed26.h"
#include "base/geometry.h"

namespace vex {

class DocHandle;
class PdfPage;
struct CommandDocument;
class FileStream;
struct EngineContext;

// The options given (--name value) and the plain words, in order.
struct AnnotArgs {
  std::map<std::string, std::string> options;
  std::vector<std::string> plain;
  // The value of an option, "" when absent.
  std::string option(const char* name) const;
  bool has(const char* name) const { return options.count(name) != 0; }
};

// Numbers as the tool reads them: finite, |v| <= 1e7.
bool annotNumber(const std::string& s, double* out);
bool annotInt(const std::string& s, long low, long high, int* out);
Fixed26 annotFixed(double v);
// "X0,Y0,X1,Y1".
bool annotRect(const std::string& s, FixedRect* out);

// Splits args into options and plain words; an option must be one of the
// base options, of a registered kind, or of `extra`. False with a message.
bool splitAnnotArgs(const std::vector<std::string>& args, const std::vector<const char*>& extra, AnnotArgs* out);

// The open document and the pages it holds loaded, given back at the end.
class AnnotSession {
 public:
  AnnotSession() = default;
  ~AnnotSession();
  AnnotSession(const AnnotSession&) = delete;
  AnnotSession& operator=(const AnnotSession&) = delete;
  // Opens path (mode 1 read only, 3 read and write); false with a message.
  bool open(CommandDocument* d, const std::string& path, FileStream* file, EngineContext* engine, int mode);
  // Page number n (from 1) with its content loaded, or null with a message.
  PdfPage* page(int n);
  // Sets up a page engine, opens path read only and gives page n as page() does.
  PdfPage* openReadOnlyPage(CommandDocument* d, const std::string& path, FileStream* file, EngineContext* engine,
                            int n);
  DocHandle* h = nullptr;

 private:
  std::vector<PdfPage*> pages_;
};

// An edit of one page of a copy: IN OUT --page N ... copied, opened for
// writing, edited by `edit`, saved incrementally (UpdateOutput: OUT as it
// was when anything fails). `extra` names the options the edit takes;
// `what` completes "annotation <what> on page N" in the report. Exit
// status.
using AnnotEdit = bool (*)(AnnotSession* s, PdfPage* page, const AnnotArgs& a);
int runAnnotEdit(const std::vector<std::string>& args, const std::vector<const char*>& extra, AnnotEdit edit,
                 const char* what);

// A kind of `annot add`: its word, its usage after "annot add IN OUT --page N ",
// the options it takes, and the adder (true when the annotation was made;
// a false answer has printed why, or "could not be added" follows).
struct AnnotAddKind {
  const char* word;
  const char* usage;
  std::vector<const char*> options;
  AnnotEdit add;
};
struct AnnotAddRegistration {
  explicit AnnotAddRegistration(const AnnotAddKind& kind);
};
const std::vector<AnnotAddKind>& annotAddKinds();

// A verb of `annot` beyond add, remove, copy, move and at: its word, its
// usage after "annot <word> ", and the runner given the words after it.
struct AnnotVerb {
  const char* word;
  const char* usage;
  int (*run)(const std::vector<std::string>& args);
};
struct AnnotVerbRegistration {
  explicit AnnotVerbRegistration(const AnnotVerb& verb);
};
const std::vector<AnnotVerb>& annotVerbs();

// The usage text of `annot`, every kind and verb included.
std::string annotUsage();

}  // namespace vex
