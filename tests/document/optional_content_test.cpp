// Optional-content visibility over the pikepdf fixtures oc_base_off.pdf and
// oc_base_on.pdf, and the CMYK output-intent flag.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "document/pages/optional_content.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "model_file.h"
#include "test_support.h"

using namespace vex;

namespace {

// Visibility of every Properties entry of page 1, by name. A membership
// dictionary naming one group by reference (not in an array) takes that
// group's state from the default configuration as an array of one does, and
// one naming several combines their states by its policy.
std::map<std::string, int> visibility(const char* fixture) {
  std::map<std::string, int> out;
  ModelFile f;
  EXPECT_EQ(f.open(testsupport::fixturePath(std::string("pages/") + fixture).c_str()), OPEN_OK);
  // EXPECT is used here because gtest's ASSERT macros need a void function. A failed open
  // therefore returns an empty map, and the caller's comparison fails as well instead of reading a
  // null model.
  if (f.model == nullptr) return out;
  DocumentModel* h = f.model;
  PdfPage* page = takePage(h, 0);
  EXPECT_NE(page, nullptr);
  if (page == nullptr) return out;
  EXPECT_EQ(page->loadContent(nullptr), 1);
  const ResourceTable& t = page->resources->properties;
  // The table is read between loadContent and unloadContent, and names and states are copied into
  // the map, so the result outlives the page.
  for (int32_t i = 0; i < t.count; ++i) out[t.entries[i].name] = t.entries[i].property->visible;
  page->unloadContent();
  dropPage(h, page);
  return out;
}

TEST(OptionalContent, BaseStateOffWithOnList) {
  // Whole maps are compared, so a missing or extra Properties entry fails as surely as a wrong
  // state.
  const std::map<std::string, int> expected = {
      {"g5", 1},         {"g6", 0},         {"g7", 0},         {"g8", 1},          {"g9", 1},
      {"one_g6", 0},     {"one_g5", 1},     {"direct_g6", 0},  {"direct_g7", 0},   {"two_alloff", 1},
      {"two_anyon", 1},  {"two_allon", 0},  {"two_anyoff", 0}, {"on_alloff", 0},   {"ve", 1},
      {"empty", 1},      {"selfish", 1}};
  EXPECT_EQ(visibility("oc_base_off.pdf"), expected);
}

TEST(OptionalContent, BaseStateOnWithOffList) {
  // The same table as for the base state OFF: each fixture's list makes up for its base state, so
  // one differing entry means the base state or its list was misapplied.
  const std::map<std::string, int> expected = {
      {"g5", 1},         {"g6", 0},         {"g7", 0},         {"g8", 1},          {"g9", 1},
      {"one_g6", 0},     {"one_g5", 1},     {"direct_g6", 0},  {"direct_g7", 0},   {"two_alloff", 1},
      {"two_anyon", 1},  {"two_allon", 0},  {"two_anyoff", 0}, {"on_alloff", 0},   {"ve", 1},
      {"empty", 1},      {"selfish", 1}};
  EXPECT_EQ(visibility("oc_base_on.pdf"), expected);
}

TEST(OptionalContent, InlineGroupsAndNull) {
  PdfDocument doc;
  EXPECT_EQ(isOCVisible(&doc, nullptr), 1);
  PdfObject g;
  PdfDict* d = setDictValue(&g);
  dictSetName(d, "Type", "OCG");
  PdfObject usage, view;
  setDictValue(&usage);
  setDictValue(&view);
  dictSetName(view.dict, "ViewState", "OFF");
  dictSet(usage.dict, "View", &view);
  // The dictionaries are nested from the inside out, giving Usage, then View, then ViewState, all
  // direct objects without any default configuration in the document.
  dictSet(d, "Usage", &usage);
  EXPECT_EQ(isOCVisible(&doc, &g), 0);
  dictSetName(view.dict, "ViewState", "ON");
  // The changed view is set into usage again and usage into the group, so the new state arrives
  // whether or not dictSet copies.
  dictSet(usage.dict, "View", &view);
  dictSet(d, "Usage", &usage);
  EXPECT_EQ(isOCVisible(&doc, &g), 1);
  clearValue(&g);
  clearValue(&usage);
  clearValue(&view);
}

// An output intent whose profile stream starts with a header of the given
// colour space signature.
void appendIntent(PdfArray* list, const char* signature, std::vector<std::string>* keep, MemoryStream** streams,
                  int* n) {
  // An ICC header is 128 bytes with the colour space signature at bytes 16 to 19, which is why
  // "RGB " needs its trailing space.
  std::string header(128, '\0');
  std::memcpy(&header[16], signature, 4);
  keep->push_back(header);
  // The stream gets the address of the string held in keep, since the local header is gone on
  // return.
  MemoryStream* s = new MemoryStream(&(*keep)[keep->size() - 1][0], 128);
  streams[(*n)++] = s;
  PdfObject profile;
  profile.kind = KIND_STREAM;
  profile.stream = new PdfStream();
  profile.stream->dataLength = 128;
  profile.stream->plainData = 1;
  profile.stream->source = s;
  dictSetInt(&profile.stream->dict, "Length", 128);
  PdfObject intent;
  setDictValue(&intent);
  dictSet(intent.dict, "DestOutputProfile", &profile);
  arrayAppend(list, &intent);
  clearValue(&profile);
  clearValue(&intent);
}

TEST(OptionalContent, CmykOutputIntent) {
  std::vector<std::string> keep;
  // Reserved ahead so that adding the second header does not reallocate the vector under the first
  // stream's pointer.
  keep.reserve(4);
  MemoryStream* streams[4];
  int n = 0;
  PdfDocument doc;
  PdfObject list;
  PdfArray* a = setArrayValue(&list);
  appendIntent(a, "CMYK", &keep, streams, &n);
  loadOutputIntents(&doc, &list);
  EXPECT_EQ(doc.optionalContent.cmykOutputIntent, 1);
  appendIntent(a, "RGB ", &keep, streams, &n);
  loadOutputIntents(&doc, &list);
  // The CMYK intent is still first in the list, yet the flag falls back to 0.
  EXPECT_EQ(doc.optionalContent.cmykOutputIntent, 0);
  // Null changes nothing.
  doc.optionalContent.cmykOutputIntent = 1;
  loadOutputIntents(&doc, nullptr);
  EXPECT_EQ(doc.optionalContent.cmykOutputIntent, 1);
  // The list goes first because its profile streams still point at the sources deleted next.
  clearValue(&list);
  for (int i = 0; i < n; ++i) delete streams[i];
}

}  // namespace
