/*
 * Builds a small PDF in memory, opens it with an engine context filled beforehand, and records the
 * font uses it hands out so that destruction can return them.
 */
#include "font_doc.h"

#include "fonts/font_service_impl.h"
#include "fonts/registry/global_instance.h"

namespace vex {

FontDoc::FontDoc(const std::vector<Body>& bodies) {
  engine.registry = &globalResources();
  engine.services.install(fontServiceImpl());
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::vector<int> nums = {0, 1, 2};
  int n = 3;
  for (const Body& body : bodies) {
    if (body.stream) b.stream(n, body.text, body.bytes);
    else b.object(n, body.text);
    // Two bodies leave nums as {0, 1, 2, 3, 4}.
    nums.push_back(n++);
  }
  b.startxref(b.xrefTable(nums, "/Root 1 0 R"));
  opened = std::make_unique<OpenedDoc>(b.data, 1, true, &engine);
}

FontDoc::~FontDoc() {
  // Runs before the members are destroyed, so the document is still open here.
  for (PdfFont* f : uses) unloadFont(doc(), f);
}

PdfFont* FontDoc::loadedFont(int32_t n) {
  PdfObject ref;
  setRefValue(&ref, n, 0);
  PdfFont* f = loadFont(doc(), &ref);
  if (f == nullptr) return nullptr;
  // One entry per call: asking twice for a font records two uses to give back.
  uses.push_back(f);
  if (!f->loaded()) f->load();
  return f;
}

}  // namespace vex
