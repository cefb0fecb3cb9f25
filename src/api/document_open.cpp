// The open sequence of the open exports: the model's open, then its catalog,
// reported as the code the application sees.
#include "api/doc_handle.h"
#include "security/refusal_code.h"
#include "security/security_handler.h"

namespace vex {

int openDocumentCode(DocHandle* handle, IoStream* stream, SecurityHandler* handler, const EngineContext* engine,
                     int openFlag) {
  if (!handle || !stream) return OPEN_CODE_NO_FILE;
  int r = handle->openDocument(stream, handler, openFlag);
  if (r == OPEN_DAMAGED) return OPEN_CODE_DAMAGED;
  if (r == OPEN_REFUSED) return securityRefusalCode(handler ? handler->kind : 1, handle->core.securityFilter);
  if (handle->loadCatalog(engine) != 0) return OPEN_CODE_DAMAGED;
  return OPEN_CODE_OK;
}

}  // namespace vex
