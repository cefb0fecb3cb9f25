// The action factory, the Next chains and the loads of the action classes.
#include "document/navigation/action.h"

#include <memory>
#include <cstring>
#include <new>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/file/number_set.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "filters/stream_filter.h"

namespace vex {

// One context serves a whole createAction call: createBounded lends it to each action through
// Action::context, and loadNext hands it back to createBounded for the following ones. depth rises
// and falls with the nested loads, while total and seen only grow.
struct ActionLoadContext {
  ObjectNumberSet seen;  // action objects already met in this chain
  int32_t depth = 0;
  int32_t total = 0;
};

namespace {

// A flag entry: a boolean, or a reference to one; anything else 0.
int32_t readFlag(PdfDocument* doc, const PdfDict* dict, const char* key, int32_t absent) {
  // absent is returned only when the key is missing. With a default of 1, a dictionary without H
  // gives 1, but an H holding a number gives 0.
  const PdfObject* v = dictFind(dict, key);
  if (v == nullptr) return absent;
  PdfValue r;
  resolveInto(doc, r.get(), v);
  const int32_t out = r->kind == KIND_BOOL ? (r->boolValue != 0 ? 1 : 0) : 0;
  return out;
}

// The destination is cleared first, so a missing key leaves an empty string and not the former
// text.
void readText(PdfDocument* doc, const PdfDict* dict, const char* key, ByteString* dest) {
  clearByteString(dest);
  if (const PdfObject* v = dictFind(dict, key)) loadByteString(doc, dest, v);
}

// Matches the exact, case-sensitive name and makes an empty action; the caller runs load. Kinds
// without a class of their own, such as Sound or Trans, become an ActionPlain that carries the
// kind. An unknown name gives null, as does a failed allocation.
Action* newActionOfName(const char* s) {
  struct Entry {
    const char* name;
    int32_t kind;
  };
  static const Entry kNames[] = {
      {"GoTo", ACTION_GOTO},
      {"GoToR", ACTION_GOTO_R},
      {"GoToE", ACTION_GOTO_E},
      {"Launch", ACTION_LAUNCH},
      {"Thread", ACTION_THREAD},
      {"URI", ACTION_URI},
      {"Sound", ACTION_SOUND},
      {"Movie", ACTION_MOVIE},
      {"Hide", ACTION_HIDE},
      {"Named", ACTION_NAMED},
      {"SubmitForm", ACTION_SUBMIT_FORM},
      {"ResetForm", ACTION_RESET_FORM},
      {"ImportData", ACTION_IMPORT_DATA},
      {"JavaScript", ACTION_JAVASCRIPT},
      {"SetOCGState", ACTION_SET_OCG_STATE},
      {"Rendition", ACTION_RENDITION},
      {"Trans", ACTION_TRANS},
      {"GoTo3DView", ACTION_GOTO_3D_VIEW},
  };
  for (const Entry& e : kNames) {
    if (std::strcmp(e.name, s) != 0) continue;
    switch (e.kind) {
      case ACTION_GOTO:
        return new (std::nothrow) ActionGoTo();
      case ACTION_GOTO_R:
        return new (std::nothrow) ActionGoToR();
      case ACTION_GOTO_E:
        return new (std::nothrow) ActionGoToE();
      case ACTION_LAUNCH:
        return new (std::nothrow) ActionLaunch();
      case ACTION_THREAD:
        return new (std::nothrow) ActionThread();
      case ACTION_URI:
        return new (std::nothrow) ActionURI();
      case ACTION_HIDE:
        return new (std::nothrow) ActionHide();
      case ACTION_NAMED:
        return new (std::nothrow) ActionNamed();
      case ACTION_SUBMIT_FORM:
        return new (std::nothrow) ActionSubmitForm();
      case ACTION_RESET_FORM:
        return new (std::nothrow) ActionResetForm();
      case ACTION_JAVASCRIPT:
        return new (std::nothrow) ActionJavaScript();
      case ACTION_RENDITION:
        return new (std::nothrow) ActionRendition();
      default:
        return new (std::nothrow) ActionPlain(e.kind);
    }
  }
  return nullptr;
}

// Makes one action and, through its load, everything its Next leads to. The caller owns the
// result; null means nothing usable was found or a limit was reached.
Action* createBounded(PdfDocument* doc, const PdfObject* value, ActionLoadContext* ctx) {
  if (value == nullptr || ctx->depth >= Action::kMaxDepth || ctx->total >= Action::kMaxChainActions) return nullptr;
  // The number is recorded before the value is resolved, so a loop ends: with 5 -> 6 -> 5, the
  // second 5 is refused and the chain stops after 6. Direct values have no number and are bounded
  // by depth and total alone.
  if (value->kind == KIND_REF && !ctx->seen.insert(value->objNum)) return nullptr;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  Action* action = nullptr;
  if (v->kind == KIND_NULL) {
    // nothing
  } else if (v->kind != KIND_DICT) {
    // A value that is neither null nor a dictionary is read as a bare destination. It has no Next,
    // so load is not called.
    ActionGoTo* go = new (std::nothrow) ActionGoTo();
    if (go != nullptr) parseDestination(&go->dest, doc, v.get());
    action = go;
    ctx->total++;
  } else {
    PdfValue s;
    if (const PdfObject* sv = dictFind(v->dict, "S")) resolveInto(doc, s.get(), sv);
    // A missing or null S counts as GoTo. An S of another type, or an unknown name, makes no
    // action, and the Next of that dictionary is then not followed either.
    if (s->kind == KIND_NULL)
      action = new (std::nothrow) ActionGoTo();
    else if (s->kind == KIND_NAME && s->name != nullptr)
      action = newActionOfName(s->name);
    s.reset();
    if (action != nullptr) {
      ctx->total++;
      // depth is raised only while load runs, so the items of one Next array all start at the same
      // depth; total is not lowered again and limits the breadth.
      ctx->depth++;
      action->context = ctx;
      action->load(doc, v->dict);
      // The context lives on the stack of createAction or loadNext, so the pointer must not
      // outlive this load.
      action->context = nullptr;
      ctx->depth--;
    }
  }
  return action;
}

}  // namespace

Action* createAction(PdfDocument* doc, const PdfObject* value) {
  ActionLoadContext ctx;
  return createBounded(doc, value, &ctx);
}

Action::~Action() {
  // Iteratively, so that a long chain cannot exhaust the stack.
  Action* n = next;
  next = nullptr;
  while (n != nullptr) {
    Action* after = n->next;
    // delete runs this same destructor on n. With next already null its loop does nothing;
    // otherwise it would free the rest of the chain and leave after dangling.
    n->next = nullptr;
    delete n;
    n = after;
  }
}

void Action::load(PdfDocument* doc, const PdfDict* dict) { loadNext(doc, dict); }

// Flattens the Next tree into one list, depth first. Each new action arrives with its own chain
// already attached, so end walks to the tail before the next item is added: A with Next [B C],
// where B has Next D, becomes A, B, D, C.
void Action::loadNext(PdfDocument* doc, const PdfDict* dict) {
  const PdfObject* nv = dict != nullptr ? dictFind(dict, "Next") : nullptr;
  if (nv == nullptr) return;
  // Used when load is called outside createBounded. This action's own number is then not in seen.
  ActionLoadContext local;
  ActionLoadContext* ctx = context != nullptr ? context : &local;
  Action* end = this;
  while (end->next != nullptr) end = end->next;
  if (nv->kind == KIND_REF) {
    // A reference to an action goes to the factory unresolved, so that the
    // chain meets its number; a reference to an array is read as the array.
    PdfValue r;
    resolveInto(doc, r.get(), nv);
    // The number of the array itself is not recorded. A direct action in it whose Next names the
    // same array again is stopped by the depth and total limits.
    if (r->kind == KIND_ARRAY && r->array != nullptr) {
      for (int32_t i = 0; i < r->array->count; ++i) {
        Action* a = createBounded(doc, &r->array->items[i], ctx);
        // A rejected item is skipped and end stays put, so later items still join the chain.
        if (a == nullptr) continue;
        end->next = a;
        while (end->next != nullptr) end = end->next;
      }
    } else if (r->kind != KIND_NULL) {
      end->next = createBounded(doc, nv, ctx);
    }
    return;
  }
  if (nv->kind == KIND_ARRAY && nv->array != nullptr) {
    for (int32_t i = 0; i < nv->array->count; ++i) {
      Action* a = createBounded(doc, &nv->array->items[i], ctx);
      if (a == nullptr) continue;
      end->next = a;
      while (end->next != nullptr) end = end->next;
    }
    return;
  }
  // A direct dictionary arrives here, and so does a direct name or string, which createBounded
  // turns into a GoTo action.
  end->next = createBounded(doc, nv, ctx);
}

void ActionGoTo::load(PdfDocument* doc, const PdfDict* dict) {
  parseDestination(&dest, doc, dictFind(dict, "D"));
  Action::load(doc, dict);
}

// Kept apart from load so that ActionGoToE can reuse it. Calling ActionGoToR::load there would run
// loadNext twice and append direct Next actions a second time.
void ActionGoToR::loadOwn(PdfDocument* doc, const PdfDict* dict) {
  parseDestination(&dest, doc, dictFind(dict, "D"));
  file.load(doc, dictFind(dict, "F"));
  newWindow = readFlag(doc, dict, "NewWindow", 0);
}

void ActionGoToR::load(PdfDocument* doc, const PdfDict* dict) {
  loadOwn(doc, dict);
  Action::load(doc, dict);
}

void ActionGoToE::load(PdfDocument* doc, const PdfDict* dict) {
  loadOwn(doc, dict);
  target.load(doc, dictFind(dict, "T"));
  Action::load(doc, dict);
}

void ActionLaunch::load(PdfDocument* doc, const PdfDict* dict) {
  file.load(doc, dictFind(dict, "F"));
  newWindow = readFlag(doc, dict, "NewWindow", 0);
  win.load(doc, dictFind(dict, "Win"));
  Action::load(doc, dict);
}

void ActionThread::load(PdfDocument* doc, const PdfDict* dict) {
  file.load(doc, dictFind(dict, "F"));
  Action::load(doc, dict);
}

void ActionURI::load(PdfDocument* doc, const PdfDict* dict) {
  readText(doc, dict, "URI", &uri);
  isMap = readFlag(doc, dict, "IsMap", 0);
  Action::load(doc, dict);
}

void ActionHide::load(PdfDocument* doc, const PdfDict* dict) {
  target.load(doc, dictFind(dict, "T"));
  // Without H the action hides its target, hence the default of 1.
  hide = readFlag(doc, dict, "H", 1);
  Action::load(doc, dict);
}

void ActionNamed::load(PdfDocument* doc, const PdfDict* dict) {
  PdfValue n;
  if (const PdfObject* nv = dictFind(dict, "N")) resolveInto(doc, n.get(), nv);
  // Without a name in N the Next entry is not read, so the chain ends here. A name outside the
  // four leaves code as it was, but the chain goes on.
  if (n->kind == KIND_NAME && n->name != nullptr) {
    static const char* const kCodes[4] = {"NextPage", "PrevPage", "FirstPage", "LastPage"};
    for (int32_t i = 0; i < 4; ++i) {
      // Codes start at 1: PrevPage, at index 1, gives 2.
      if (!std::strcmp(n->name, kCodes[i])) code = i + 1;
    }
    Action::load(doc, dict);
  }
}

void ActionResetForm::loadOwn(PdfDocument* doc, const PdfDict* dict) {
  flags = readIntValue(doc, dictFind(dict, "Flags"));
  if (const PdfObject* fv = dictFind(dict, "Fields")) {
    PdfValue r;
    resolveInto(doc, r.get(), fv);
    // The array is copied because r releases its value at the end of this block.
    if (r->kind == KIND_ARRAY && r->array != nullptr) copyArray(&fields, r->array);
  }
}

void ActionResetForm::load(PdfDocument* doc, const PdfDict* dict) {
  loadOwn(doc, dict);
  Action::load(doc, dict);
}

void ActionSubmitForm::load(PdfDocument* doc, const PdfDict* dict) {
  file.load(doc, dictFind(dict, "F"));
  loadOwn(doc, dict);
  Action::load(doc, dict);
}

void ActionJavaScript::load(PdfDocument* doc, const PdfDict* dict) {
  // Needed before script.bytes is overwritten below, and it leaves the script empty when JS is
  // missing or its stream cannot be opened.
  clearByteString(&script);
  if (const PdfObject* jv = dictFind(dict, "JS")) {
    PdfValue js;
    resolveInto(doc, js.get(), jv);
    if (js->kind == KIND_STREAM) {
      if (std::unique_ptr<StreamFilter> reader{doc->openStreamReader(js->stream)}) {
        int32_t length = 0;
        uint8_t* data = readStreamFully(reader.get(), kMaxScript, &length);
        reader.reset();
        if (data != nullptr && length > 0) {
          // script takes over the buffer without a copy, so only the other branch frees it,
          // including a buffer that came back with length 0.
          script.bytes = data;
          script.length = length;
        } else {
          memFree(data);
        }
      }
    } else {
      loadByteString(doc, &script, js.get());
    }
  }
  Action::load(doc, dict);
}

namespace {

// Looks for the media file of a rendition: MR leads through its clip C, which must be of type MCD,
// to D, while SR leads to another rendition. S has to be a direct name, as a reference is not
// resolved here. The depth limit ends a selector that contains itself.
void loadRenditionBounded(ActionRendition* action, PdfDocument* doc, const PdfDict* rendition, int32_t depth) {
  if (rendition == nullptr || depth > Action::kMaxDepth) return;
  const PdfObject* s = dictFind(rendition, "S");
  if (s == nullptr || s->kind != KIND_NAME || s->name == nullptr) return;
  if (!std::strcmp(s->name, "MR")) {
    PdfValue clip;
    if (const PdfObject* cv = dictFind(rendition, "C")) resolveInto(doc, clip.get(), cv);
    if (clip->kind == KIND_DICT) {
      const PdfObject* cs = dictFind(clip->dict, "S");
      if (cs != nullptr && cs->kind == KIND_NAME && cs->name != nullptr && !std::strcmp(cs->name, "MCD")) {
        action->file.load(doc, dictFind(clip->dict, "D"));
      }
    }
  } else if (!std::strcmp(s->name, "SR")) {
    PdfValue list;
    if (const PdfObject* rv = dictFind(rendition, "R")) resolveInto(doc, list.get(), rv);
    if (list->kind == KIND_ARRAY && list->array != nullptr && list->array->count > 0) {
      PdfValue first;
      // Only the first rendition of the list is followed, even when it yields no file. list and
      // first must stay alive during the recursion, which reads their dictionary.
      resolveInto(doc, first.get(), &list->array->items[0]);
      if (first->kind == KIND_DICT) loadRenditionBounded(action, doc, first->dict, depth + 1);
    }
  }
}

}  // namespace

void loadMediaRendition(ActionRendition* action, PdfDocument* doc, const PdfDict* rendition) {
  loadRenditionBounded(action, doc, rendition, 0);
}

void ActionRendition::load(PdfDocument* doc, const PdfDict* dict) {
  PdfValue r;
  if (const PdfObject* rv = dictFind(dict, "R")) resolveInto(doc, r.get(), rv);
  if (r->kind == KIND_DICT) loadMediaRendition(this, doc, r->dict);
  // Released before the Next chain is loaded, so nested loads do not hold on to each rendition
  // above them.
  r.reset();
  Action::load(doc, dict);
}

}  // namespace vex
