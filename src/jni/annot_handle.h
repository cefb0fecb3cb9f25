// Annotation handles. An annotation is handed to Java with the page handle
// that reached it as owner, and taken back only while it is still in that
// page's annotation list: an annotation removed, moved or flattened away (and
// perhaps freed) since, or one of a closed page, gives null, whatever path
// dropped it.
#pragma once

#include <jni.h>

#include "jni/jni_support.h"

namespace vex {

struct PageHandle;
class PdfAnnotBase;

// The page handle of an annotation export: null for a bad handle. Loads the
// page's content (and with it the annotation list) on first use.
HandleUse<PageHandle> annotPage(jlong page);

// The handle of an annotation of page's list; 0 for null.
jlong annotToHandle(PageHandle* page, PdfAnnotBase* annot);

// The annotation of a live annotation handle still in the list of the page
// whose handle gave it out (that page handle in *owner when owner is set),
// when that page is of page's document; null otherwise. Every annotation
// export goes through here with the page it was called with: an annotation
// of another document would be read or changed under the wrong document's
// lock, and its objects written into this one.
HandleUse<PdfAnnotBase> annotFromHandle(const PageHandle* page, jlong annot, PageHandle** owner = nullptr);

// The same for an export that changes the annotation (on a page already
// checked as writable): a direct annotation is given its own object first,
// in the list of the page that holds it; null when it cannot be.
HandleUse<PdfAnnotBase> annotForChange(const PageHandle* page, jlong annot);

}  // namespace vex
