/*
 * Reads the catalog's optional-content settings and output intents into doc->optionalContent, and
 * decides from them whether content is shown. loadOCProperties has to run before visibility is
 * asked for, because the group and exception lists it fills are consulted before a group's own
 * dictionary. Membership dictionaries are resolved by recursion, each member going through the
 * same test. The output-intent pass is independent and sets only the CMYK flag.
 */
#include "document/pages/optional_content.h"

#include <cstring>
#include <memory>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"

namespace vex {

// Null pointers and zero counts let the destructor run after an explicit call without freeing a
// block twice.
void OptionalContentState::clearLists() {
  memFree(exceptions);
  exceptions = nullptr;
  exceptionCount = 0;
  memFree(groups);
  groups = nullptr;
  groupCount = 0;
}

namespace {

// The reference items of an array value (resolved first) as a new list.
void readReferenceList(PdfDocument* doc, const PdfObject* value, OcReference** list, int32_t* count) {
  // Freed before the value is looked at, so a missing value, one that is not an array or a failed
  // allocation leaves an empty list.
  memFree(*list);
  *list = nullptr;
  *count = 0;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind == KIND_ARRAY && v->array->count > 0) {
    const PdfArray* a = v->array;
    // Sized for every item, though fewer may be used: five items of which two are not references
    // give room for five and a count of 3.
    OcReference* out = static_cast<OcReference*>(memCalloc(static_cast<size_t>(a->count), sizeof(OcReference)));
    if (out != nullptr) {
      int32_t n = 0;
      for (int32_t i = 0; i < a->count; ++i) {
        // Items that are not references take no part in the list.
        if (a->items[i].kind != KIND_REF) continue;
        out[n].objNum = a->items[i].objNum;
        out[n].gen = a->items[i].gen;
        ++n;
      }
      *list = out;
      *count = n;
    }
  }
}

// Compares object numbers only; the stored generation plays no part.
bool listHas(const OcReference* list, int32_t count, int32_t objNum) {
  for (int32_t i = 0; i < count; ++i)
    if (list[i].objNum == objNum) return true;
  return false;
}

bool nameIs(const PdfObject& v, const char* name) { return v.kind == KIND_NAME && std::strcmp(v.name, name) == 0; }

// The usage state of a group dictionary: Usage -> View -> ViewState decides
// when all three are there (only the name ON keeps it visible).
int32_t usageVisible(PdfDocument* doc, const PdfDict* group) {
  int32_t visible = 1;
  PdfValue usage;
  resolveInto(doc, usage.get(), dictFind(group, "Usage"));
  if (usage->kind == KIND_DICT) {
    PdfValue view;
    resolveInto(doc, view.get(), dictFind(usage->dict, "View"));
    if (view->kind == KIND_DICT) {
      const PdfObject* state = dictFind(view->dict, "ViewState");
      if (state != nullptr) {
        PdfValue s;
        resolveInto(doc, s.get(), state);
        visible = nameIs(*s, "ON") ? 1 : 0;
      }
    }
  }
  return visible;
}

// The exception list is searched before the group list because a group can be in both. With base
// state OFF, a group in the ON list gives 1 and one only in OCGs gives 0; with base state ON, a
// group in the OFF list gives 0 and the rest of OCGs 1. This works because exceptions hold the
// opposite of the base state, so baseStateOff is itself their answer.
int32_t visibleAt(PdfDocument* doc, const PdfObject* value, int32_t depth) {
  if (value == nullptr || value->kind == KIND_NULL) return 1;
  const OptionalContentState& oc = doc->optionalContent;
  if (value->kind == KIND_REF) {
    if (listHas(oc.exceptions, oc.exceptionCount, value->objNum)) return oc.baseStateOff;
    if (listHas(oc.groups, oc.groupCount, value->objNum)) return oc.baseStateOff ? 0 : 1;
  }
  // Reached by inline dictionaries and by references in neither list, such as membership
  // dictionaries. A value that is no dictionary, or has another Type, stays visible.
  int32_t visible = 1;
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind == KIND_DICT) {
    PdfValue type;
    resolveInto(doc, type.get(), dictFind(v->dict, "Type"));
    if (nameIs(*type, "OCG")) {
      visible = usageVisible(doc, v->dict);
    } else if (nameIs(*type, "OCMD")) {
      // A membership dictionary names one group or an array of them; its
      // policy says how their states combine (any on by default). Items that
      // are not groups take no part; with none left the content stays
      // visible. Nested membership dictionaries are followed only so far.
      if (depth < kMaxOcDepth) {
        PdfValue policy;
        resolveInto(doc, policy.get(), dictFind(v->dict, "P"));
        const bool allOn = nameIs(*policy, "AllOn");
        const bool anyOff = nameIs(*policy, "AnyOff");
        const bool allOff = nameIs(*policy, "AllOff");
        const PdfObject* list = dictFind(v->dict, "OCGs");
        PdfValue ocgs;
        resolveInto(doc, ocgs.get(), list);
        // A single group is passed on unresolved, so that a reference keeps the object number the
        // lists are searched for. The resolved copy only tells one group from an array.
        const PdfObject* items = list;
        int32_t count = (list != nullptr && ocgs->kind == KIND_DICT) ? 1 : 0;
        if (ocgs->kind == KIND_ARRAY) {
          items = ocgs->array->items;
          count = ocgs->array->count;
        }
        int32_t on = 0, off = 0;
        for (int32_t i = 0; i < count; ++i) {
          if (items[i].kind != KIND_REF && items[i].kind != KIND_DICT) continue;
          // The growing depth also ends the recursion when a membership dictionary names itself.
          if (visibleAt(doc, &items[i], depth + 1) != 0)
            ++on;
          else
            ++off;
        }
        // With two members on and one off, AllOn gives 0, AnyOff 1, AllOff 0 and the default 1.
        if (on + off > 0) {
          if (allOn)
            visible = off == 0 ? 1 : 0;
          else if (anyOff)
            visible = off > 0 ? 1 : 0;
          else if (allOff)
            visible = on == 0 ? 1 : 0;
          else
            visible = on > 0 ? 1 : 0;
        }
      }
    }
  }
  return visible;
}

}  // namespace

void loadOCProperties(PdfDocument* doc, const PdfObject* ocProperties) {
  if (doc == nullptr || ocProperties == nullptr) return;
  OptionalContentState& oc = doc->optionalContent;
  PdfValue props;
  resolveInto(doc, props.get(), ocProperties);
  if (props->kind != KIND_DICT) {
    return;
  }
  readReferenceList(doc, dictFind(props->dict, "OCGs"), &oc.groups, &oc.groupCount);
  PdfValue d;
  resolveInto(doc, d.get(), dictFind(props->dict, "D"));
  if (d->kind == KIND_DICT) {
    PdfValue base;
    resolveInto(doc, base.get(), dictFind(d->dict, "BaseState"));
    // Must be set before the exceptions are read, as it chooses between the ON and OFF arrays. A
    // missing BaseState, or a name other than OFF, counts as on.
    oc.baseStateOff = nameIs(*base, "OFF") ? 1 : 0;
    base.reset();
    readReferenceList(doc, dictFind(d->dict, oc.baseStateOff ? "ON" : "OFF"), &oc.exceptions, &oc.exceptionCount);
  }
}

int32_t isOCVisible(PdfDocument* doc, const PdfObject* value) {
  if (doc == nullptr) return 1;
  return visibleAt(doc, value, 0);
}

// Looks only at the start of each DestOutputProfile. Intents without a readable profile count
// neither way; a value that is not an array leaves the flag unchanged.
void loadOutputIntents(PdfDocument* doc, const PdfObject* outputIntents) {
  if (doc == nullptr || outputIntents == nullptr) return;
  PdfValue list;
  resolveInto(doc, list.get(), outputIntents);
  if (list->kind != KIND_ARRAY) {
    return;
  }
  bool cmyk = false, other = false;
  for (int32_t i = 0; i < list->array->count; ++i) {
    PdfValue item;
    resolveInto(doc, item.get(), &list->array->items[i]);
    if (item->kind == KIND_DICT) {
      PdfValue profile;
      resolveInto(doc, profile.get(), dictFind(item->dict, "DestOutputProfile"));
      if (profile->kind == KIND_STREAM) {
        std::unique_ptr<StreamFilter> reader(doc->openStreamReader(profile->stream));
        if (reader != nullptr) {
          uint8_t head[256];
          int32_t got = 0;
          // One read may return fewer bytes than asked for, so reading goes on until the buffer is
          // full or the data ends.
          while (got < 256) {
            const int32_t n = reader->read(head + got, 256 - got);
            if (n <= 0) break;
            got += n;
          }
          // A profile too short to hold the colour-space field counts as
          // not CMYK.
          if (got > 0) {
            // An ICC profile header names its colour space in bytes 16 to 19, hence the minimum of
            // 20 bytes.
            if (got >= 20 && (std::memcmp(head + 16, "CMYK", 4) == 0 || std::memcmp(head + 16, "CMY ", 4) == 0))
              cmyk = true;
            else
              other = true;
          }
        }
      }
    }
  }
  list.reset();
  // One CMYK profile beside an RGB one gives 0, as does an empty array.
  doc->optionalContent.cmykOutputIntent = (cmyk && !other) ? 1 : 0;
}

}  // namespace vex
