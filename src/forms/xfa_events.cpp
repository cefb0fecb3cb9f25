// The submit and reset events of an XFA template: the template's subforms
// are walked for fields whose first event is a submit with a target or a
// script calling resetData, and each event goes to the AcroForm field its
// dotted path names, so that push buttons of XFA-made forms submit and
// reset like buttons with SubmitForm and ResetForm actions.
#include "forms/xfa_events.h"

#include <tinyxml.h>

#include <cstring>
#include <new>

#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"
#include "forms/acro_form.h"
#include "forms/xfa_template_bounds.h"

namespace vex {

namespace {

constexpr int32_t kMaxTemplateBytes = 16 * 1024 * 1024;
// Subforms nested deeper than this are not walked.
constexpr int32_t kMaxSubformDepth = 128;
// A field path longer than this is no field of the form (AcroForm names are
// far shorter), and a form has only a handful of submit and reset buttons:
// both keep the events' memory and their matching to the fields linear.
constexpr int32_t kMaxPathBytes = 4096;
constexpr int32_t kMaxEvents = 4096;

}  // namespace

bool appendNameValueItem(XfaEventList* list, const char* path, const char* target, int32_t kind) {
  XfaEventItem item;
  item.path.add(path);
  item.target.add(target);
  item.kind = kind;
  return list->append(std::move(item));
}

void parseXfaSubform(XfaEventList* list, const TiXmlElement* element, TextOut* path, int32_t depth) {
  if (element == nullptr || depth > kMaxSubformDepth) return;
  const int32_t start = path->size();
  if (const char* name = element->Attribute("name")) {
    if (static_cast<int64_t>(start) + 1 + static_cast<int64_t>(std::strlen(name)) > kMaxPathBytes) return;
    path->addChar('.');
    path->add(name);
  }
  const int32_t n = path->size();
  for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char* tag = child->Value();
    if (tag == nullptr) continue;
    if (std::strcmp(tag, "subform") == 0) {
      parseXfaSubform(list, child, path, depth + 1);
      path->truncate(n);
      continue;
    }
    const char* fieldName = std::strcmp(tag, "field") == 0 ? child->Attribute("name") : nullptr;
    if (fieldName == nullptr || list->size() >= kMaxEvents) continue;
    if (static_cast<int64_t>(n) + 1 + static_cast<int64_t>(std::strlen(fieldName)) > kMaxPathBytes) continue;
    path->addChar('.');
    path->add(fieldName);
    const TiXmlElement* event = child->FirstChildElement("event");
    const TiXmlElement* what = event != nullptr ? event->FirstChildElement() : nullptr;
    if (what != nullptr && what->Value() != nullptr) {
      TextOut text;
      text.add(path->data(), path->size());
      text.addChar('\0');
      if (std::strcmp(what->Value(), "submit") == 0) {
        if (const char* target = what->Attribute("target")) (void)appendNameValueItem(list, text.data(), target, 1);
      } else if (std::strcmp(what->Value(), "script") == 0) {
        const char* script = what->GetText();
        if (script != nullptr && std::strstr(script, "resetData") != nullptr)
          (void)appendNameValueItem(list, text.data(), "", 2);
      }
    }
    path->truncate(n);
  }
  path->truncate(start);
}

void AcroForm::matchXfaTemplate(const PdfObject* templateValue) {
  PdfValue stream;
  resolveInto(document, stream.get(), templateValue);
  if (stream->kind != KIND_STREAM) return;
  StreamFilter* reader = document->openStreamReader(stream->stream);
  if (reader == nullptr) return;
  int32_t length = 0;
  uint8_t* text = readStreamFully(reader, kMaxTemplateBytes, &length);
  delete reader;
  if (text == nullptr) return;
  XfaEventList list;
  {
    // The parser wants a NUL-terminated text. It reads a byte per
    // character (the names compared are bytes anyway), so that the bounds
    // are measured on the reading it will make: a UTF-8 byte order mark,
    // which that reading does not skip, is dropped first.
    const char* start = reinterpret_cast<const char*>(text);
    int32_t size = length;
    if (size >= 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0) {
      start += 3;
      size -= 3;
    }
    GrowArray<char> xml;
    if (size > 0 && xml.appendRange(start, size) && xml.append('\0') && xmlWithinBounds(xml.data(), XmlTextBounds())) {
      TiXmlDocument doc;
      doc.Parse(xml.data(), nullptr, TIXML_ENCODING_LEGACY);
      const TiXmlElement* root = doc.FirstChildElement();
      if (root != nullptr) {
        for (const TiXmlElement* e = root->FirstChildElement("subform"); e != nullptr;
             e = e->NextSiblingElement("subform")) {
          TextOut path;
          parseXfaSubform(&list, e, &path, 0);
        }
      }
    }
  }
  memFree(text);
  for (auto& field : topFields) {
    if (field == nullptr) continue;
    for (XfaEventItem& item : list) {
      item.path.addChar('\0');
      FormField* hit = field->findByName(item.path.data() + 1);
      item.path.truncate(item.path.size() - 1);
      if (hit == nullptr) continue;
      hit->xfaTarget.reset();
      if (!item.target.empty()) {
        hit->xfaTarget.reset(new (std::nothrow) char[static_cast<size_t>(item.target.size()) + 1]);
        if (hit->xfaTarget != nullptr) std::memcpy(hit->xfaTarget.get(), item.target.data(), static_cast<size_t>(item.target.size()));
        if (hit->xfaTarget != nullptr) hit->xfaTarget[item.target.size()] = 0;
      }
      hit->xfaAction = item.kind;
    }
  }
}

}  // namespace vex
