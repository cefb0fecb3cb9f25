// The popup side of markup annotations (the Popup, its open state, and the
// subject, contents and author label of the popup's owner) and the actions
// behind Links, Screens and Widgets: the page a link goes to, a remote
// destination, a URI, a script, a file link. The exports check the handles
// and the writable flag.
#pragma once

#include <cstdint>

namespace vex {

class DocHandle;
class PdfAnnot;
class PdfPage;
class Utf8Text;

// A Popup itself; else the page's annotation named by the annotation's
// Popup entry; null when none. Under the mutex.
PdfAnnot* apiGetAnnotPopup(DocHandle* doc, PdfPage* page, PdfAnnot* annot);
// Open of a Popup; false for other kinds. No mutex.
bool annotPopupOpen(const PdfAnnot* annot);
// Writes Open into the annotation's dictionary (a Popup keeps the flag
// too): true when written. Under the mutex.
bool apiSetAnnotPopupOpen(DocHandle* doc, PdfAnnot* annot, bool open);

// Subject (Subj), text (Contents) and label (T) of the popup owner: for a
// Popup whose Parent is on the page that annotation, else the annotation
// itself. The getters fill out (empty text when the entry is absent) and
// return false for a kind without the texts (a Widget); the setters take
// UTF-16 text (null: the empty text), store it as a UTF-16BE text string and
// return the class setter's result. All under the mutex.
bool apiGetAnnotPopupSubject(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Utf8Text* out);
bool apiSetAnnotPopupSubject(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const uint16_t* text);
bool apiGetAnnotPopupText(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Utf8Text* out);
bool apiSetAnnotPopupText(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const uint16_t* text);
bool apiGetAnnotPopupLabel(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Utf8Text* out);
bool apiSetAnnotPopupLabel(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const uint16_t* text);

// The page index a Link, Screen or Widget goes to (current: the index of
// the page it is on, for NextPage and PrevPage); the last GoTo or Named
// action of the chain decides. -1 when none, or when the index lies outside
// the document.
int32_t apiGetAnnotDest(DocHandle* doc, int32_t current, PdfAnnot* annot);
// "file/page" of the last GoToR action of the chain that names a file; false
// (out empty) when none.
bool apiGetAnnotRemoteDest(DocHandle* doc, PdfAnnot* annot, Utf8Text* out);
// The first URI, JavaScript, or file name of a GoToR, GoToE or Launch action
// of the chain of a Link, Screen or Widget (file links: Link and Widget
// only); false when none. No mutex: the chains are loaded state.
bool apiGetAnnotURI(DocHandle* doc, PdfAnnot* annot, Utf8Text* out);
bool apiGetAnnotJS(DocHandle* doc, PdfAnnot* annot, Utf8Text* out);
bool apiGetAnnotFileLink(DocHandle* doc, PdfAnnot* annot, Utf8Text* out);

}  // namespace vex
