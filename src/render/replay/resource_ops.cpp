// Handlers of the operators that name resources or carry objects: Do (image
// and form XObjects, within the image memory budget), sh, inline images,
// and marked content with optional-content sections.
#include <cstring>

#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "render/content/compiled_content.h"
#include "render/content/image_access.h"
#include "render/device/render_device.h"
#include "render/replay/operands.h"
#include "render/replay/operator_handlers.h"

namespace vex {

namespace {

// Decoded images a run may keep cached, in bytes.
constexpr uint64_t kImageBudget = 0xC800000;

}  // namespace

// Draws an image or a form by name. A missing resource, name or entry is ignored with 0, so the
// rest of the page still appears.
int32_t opXObject(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  OperandWalk ops(token);
  const char* name = nameOf(ops.operand(1));
  if (resources == nullptr || name == nullptr) return 0;
  ResourceEntry* e = findResourceByName(&resources->xobjects, name);
  if (e == nullptr || e->xobject == nullptr) return 0;
  if (e->useCount < INT32_MAX) e->useCount++;
  XObject* x = e->xobject;
  if (x->kind != XOBJECT_IMAGE) {
    FormXObject* form = static_cast<FormXObject*>(x);
    // The form is loaded with the caller's resources at hand before the device draws it.
    form->loadFrom(resources);
    device->drawForm(form, resources);
    return 0;
  }
  PdfImage* image = imageOfXObject(x);
  if (image == nullptr) return 0;  // images not available
  // With fewer than three XObjects the images are left out of the budget altogether.
  const bool few = resources->xobjects.count < 3;
  setFewImagesFlag(image, few);
  const int32_t kept = device->drawImage(image);
  // The count was raised above, so 1 means the first use in this run; an image drawn many times is
  // charged once.
  if (kept != 0 && !few && e->useCount == 1) {
    const uint64_t n = estimateCachedBytes(image);
    // The budget is 209715200 bytes. With 150000000 counted, an image of 70000000 would make
    // 220000000, so its data is released and the total stays. The sum is formed in 64 bits and
    // cannot wrap, and the narrowing cast loses nothing below the budget.
    if (resources->imageByteTotal + n <= kImageBudget) resources->imageByteTotal += static_cast<uint32_t>(n);
    else releaseImageData(image);
  }
  return 0;
}

int32_t opShade(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  OperandWalk ops(token);
  const char* name = nameOf(ops.operand(1));
  if (resources == nullptr || name == nullptr) return 0;
  ResourceEntry* e = findResourceByName(&resources->shadings, name);
  PdfShadingBase* shading = nullptr;
  if (e != nullptr && e->shading != nullptr) {
    if (e->useCount < INT32_MAX) e->useCount++;
    shading = e->shading;
  }
  // Called even for an unknown name, with null as the shading.
  device->shade(shading);
  return 0;
}

int32_t opInlineImage(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  InlineImageItem* item = inlineImageOf(token);
  if (item == nullptr) return 0;
  // The image is made on first use and kept in the item, so a later replay of the same content
  // reuses it. After a failure it stays null and the next replay tries again.
  if (item->image == nullptr) item->image = newInlineImage(item->dict, item->data, item->length, resources);
  if (item->image == nullptr) return 0;  // images not available
  (void)device->drawImage(item->image);
  return 0;
}

int32_t opMarkedContent(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  OperandWalk ops(token);
  const PdfObject* tag = ops.operand(1);
  if (tag == nullptr || tag->kind != KIND_NAME || tag->name == nullptr) return 0;
  // From here on each branch opens exactly one section, so that the matching EMC has one to close.
  if (ops.count() == 1) {
    device->beginMarkedContent(tag->name, nullptr);
    return 0;
  }
  // The count is at least 2 here, so this operand exists.
  const PdfObject* props = ops.operand(2);
  if (props->kind == KIND_DICT) {
    device->beginMarkedContent(tag->name, props->dict);
    return 0;
  }
  const char* name = nameOf(props);
  if (strcmp(tag->name, "OC") == 0 && resources != nullptr && name != nullptr) {
    ResourceEntry* e = findResourceByName(&resources->properties, name);
    if (e != nullptr) {
      if (e->useCount < INT32_MAX) e->useCount++;
      device->beginOptionalContent(e->property);
      return 0;
    }
  }
  // Reached for a tag other than OC or a property name that is not found: the section is opened
  // without properties.
  device->beginMarkedContent(tag->name, nullptr);
  return 0;
}

// The operator does not say which kind of section it ends, so the pairing is left to the device.
int32_t opEndMarkedContent(const OperatorToken*, PdfResources*, RenderDevice* device) {
  device->endMarkedContent();
  return 0;
}

}  // namespace vex
