// Form export and reset through the form services.
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/services/form_services.h"

namespace vex {

char* DocHandle::exportForm() {
  MutexHold hold(&mutex);
  AcroForm* f = getForm();
  if (f == nullptr) return nullptr;
  return core.services().forms()->exportFormXml(f, nullptr, 0);
}

void DocHandle::resetForm() {
  MutexHold hold(&mutex);
  AcroForm* f = getForm();
  if (f != nullptr) core.services().forms()->resetForm(f, nullptr, 1);
}

}  // namespace vex
