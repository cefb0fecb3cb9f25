// Actions: one class per action type, made by createAction from an action
// dictionary (or from a bare destination), chained through Next. Deleting
// the head of a chain deletes the whole chain. Records are read-only after
// loading.
//
// Next chains, nested renditions and embedded targets are followed with a
// bound: each action object is met at most once per chain, a chain holds at
// most kMaxChainActions actions, and loads nest at most kMaxDepth deep.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/pdf_object.h"
#include "document/navigation/destination.h"

namespace vex {

class PdfDocument;
struct ActionLoadContext;

// Kind numbers relied on by every reader of actions.
enum : int32_t {
  ACTION_GOTO = 1,
  ACTION_GOTO_R = 2,
  ACTION_GOTO_E = 3,
  ACTION_LAUNCH = 4,
  ACTION_THREAD = 5,
  ACTION_URI = 6,
  ACTION_SOUND = 7,
  ACTION_MOVIE = 8,
  ACTION_HIDE = 9,
  ACTION_NAMED = 10,
  ACTION_SUBMIT_FORM = 11,
  ACTION_RESET_FORM = 12,
  ACTION_IMPORT_DATA = 13,
  ACTION_JAVASCRIPT = 14,
  ACTION_RENDITION = 15,
  ACTION_TRANS = 16,
  ACTION_GOTO_3D_VIEW = 17,
  ACTION_SET_OCG_STATE = 18,
};

// Codes of Named actions.
enum : int32_t {
  NAMED_NONE = 0,
  NAMED_NEXT_PAGE = 1,
  NAMED_PREV_PAGE = 2,
  NAMED_FIRST_PAGE = 3,
  NAMED_LAST_PAGE = 4,
};

class Action {
 public:
  static constexpr int32_t kMaxDepth = 128;
  static constexpr int32_t kMaxChainActions = 4096;

  explicit Action(int32_t k) : kind(k) {}
  // Deletes the rest of the chain.
  virtual ~Action();
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  // Reads Next; each class reads its own keys and then calls this.
  virtual void load(PdfDocument* doc, const PdfDict* dict);

  int32_t kind;
  Action* next = nullptr;  // owned

  // Set while createAction runs the load: the bounds of the chain.
  ActionLoadContext* context = nullptr;

 protected:
  // Reads Next without loading anything else.
  void loadNext(PdfDocument* doc, const PdfDict* dict);
};

class ActionGoTo : public Action {
 public:
  ActionGoTo() : Action(ACTION_GOTO) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  Destination dest;
};

class ActionGoToR : public Action {
 public:
  ActionGoToR() : Action(ACTION_GOTO_R) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  Destination dest;
  FileSpec file;
  int32_t newWindow = 0;

 protected:
  explicit ActionGoToR(int32_t k) : Action(k) {}
  void loadOwn(PdfDocument* doc, const PdfDict* dict);
};

class ActionGoToE : public ActionGoToR {
 public:
  ActionGoToE() : ActionGoToR(ACTION_GOTO_E) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  EmbeddedTarget target;
};

class ActionLaunch : public Action {
 public:
  ActionLaunch() : Action(ACTION_LAUNCH) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  FileSpec file;
  int32_t newWindow = 0;
  LaunchWinParams win;
};

class ActionThread : public Action {
 public:
  ActionThread() : Action(ACTION_THREAD) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  FileSpec file;
};

class ActionURI : public Action {
 public:
  ActionURI() : Action(ACTION_URI) {}
  ~ActionURI() override { clearByteString(&uri); }
  void load(PdfDocument* doc, const PdfDict* dict) override;
  ByteString uri;
  int32_t isMap = 0;
};

// Actions with nothing of their own: Sound, Movie, ImportData, SetOCGState,
// Trans, GoTo3DView.
class ActionPlain : public Action {
 public:
  explicit ActionPlain(int32_t k) : Action(k) {}
};

class ActionHide : public Action {
 public:
  ActionHide() : Action(ACTION_HIDE) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  EmbeddedTarget target;
  int32_t hide = 1;
};

class ActionNamed : public Action {
 public:
  ActionNamed() : Action(ACTION_NAMED) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  int32_t code = NAMED_NONE;
};

class ActionResetForm : public Action {
 public:
  ActionResetForm() : Action(ACTION_RESET_FORM) {}
  ~ActionResetForm() override { clearArray(&fields); }
  void load(PdfDocument* doc, const PdfDict* dict) override;
  int32_t flags = 0;
  PdfArray fields;

 protected:
  explicit ActionResetForm(int32_t k) : Action(k) {}
  void loadOwn(PdfDocument* doc, const PdfDict* dict);
};

class ActionSubmitForm : public ActionResetForm {
 public:
  ActionSubmitForm() : ActionResetForm(ACTION_SUBMIT_FORM) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  FileSpec file;
};

class ActionJavaScript : public Action {
 public:
  // Scripts longer than this are cut.
  static constexpr int32_t kMaxScript = 0x1400000;
  ActionJavaScript() : Action(ACTION_JAVASCRIPT) {}
  ~ActionJavaScript() override { clearByteString(&script); }
  void load(PdfDocument* doc, const PdfDict* dict) override;
  ByteString script;
};

class ActionRendition : public Action {
 public:
  ActionRendition() : Action(ACTION_RENDITION) {}
  void load(PdfDocument* doc, const PdfDict* dict) override;
  FileSpec file;  // of the media clip
};

// A new action (owned by the caller) for an action dictionary, a bare
// destination (array, name or string) or a reference to either; null for a
// null value, an unknown S name or an S of the wrong kind.
Action* createAction(PdfDocument* doc, const PdfObject* value);

// Fills the rendition action's filespec from a rendition
// dictionary (media rendition, or the first item of a selector rendition).
void loadMediaRendition(ActionRendition* action, PdfDocument* doc, const PdfDict* rendition);

}  // namespace vex
