// The element every XFDF writer shares: the head (page, rect, flags, colour),
// the class's parts (xfdf_classes.cpp), subject and title, the rich-text
// contents with the popup element, and the end tag. The element is built in
// memory, so that nothing is written unless all of it could be made; only
// an attachment's data goes from its block to the stream as hexadecimal.
#include "annots/xfdf_writer.h"

#include <cstdio>
#include <cstring>

#include "annots/annot_classes.h"
#include "annots/annot_geometry.h"
#include "annots/appearance_content.h"
#include "annots/xfdf_classes.h"
#include "annots/xfdf_text.h"
#include "base/io_stream.h"

namespace vex {

const char* const kXfdfNamespace = "http://ns.adobe.com/xfdf/";
const char* const kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
const char* const kXfaDataNamespace = "http://www.xfa.org/schema/xfa-data/1.0/";

namespace {

// Hex digits of the data element, two a byte, written a block at a time.
constexpr int32_t kHexBlockBytes = 32768;

// The stream takes every byte or the write failed.
Status writeAll(IoStream* out, const char* bytes, int64_t length) {
  if (length <= 0) return Status::ok;
  return out->write(bytes, length) == length ? Status::ok : Status::ioError;
}

// The rect attribute is left out for an annotation without a rectangle (the
// empty box it loads with), as other missing values are.
void appendPageAndRect(ContentText* out, int32_t page, const FixedRect& r) {
  char number[16];
  const int n = std::snprintf(number, sizeof number, "%d", static_cast<int>(page));
  out->append(" page=\"");
  out->append(number, n);
  if (!rectIsEmptyBox(r)) {
    out->append("\" rect=\"");
    appendXfdfPair(out, r.x0, r.y0);
    out->append(",", 1);
    appendXfdfPair(out, r.x1, r.y1);
  }
  out->append("\" ");
}

void appendFlags(ContentText* out, int32_t flags) {
  static const char* const words[] = {"invisible", "hidden",   "print",  "nozoom",       "norotate",
                                      "noview",    "readonly", "locked", "togglenoview", "lockedcontents"};
  out->append("flags=\"");
  bool first = true;
  for (int bit = 0; bit < 10; ++bit) {
    if ((flags & (1 << bit)) == 0) continue;
    if (!first) out->append(",", 1);
    out->append(words[bit]);
    first = false;
  }
  out->append("\" ");
}

void appendTextAttribute(ContentText* out, const char* name, const ByteString* text) {
  if (!hasXfdfText(text)) return;
  out->append(name);
  out->append("=\"", 2);
  appendXfdfText(out, text);
  out->append("\" ", 2);
}

// The subject and title attributes.
void appendTitle(PdfAnnot* annot, ContentText* out) {
  appendTextAttribute(out, "subject", annot->getSubject());
  appendTextAttribute(out, "title", annot->getTitle());
}

// The rich-text contents and the popup element; nothing without Contents.
void appendContents(PdfAnnot* annot, int32_t page, ContentText* out) {
  const ByteString* contents = annot->getContents();
  if (!hasXfdfText(contents)) return;
  out->append("<contents-richtext><body xmlns=\"");
  out->append(kXhtmlNamespace);
  out->append("\" xmlns:xfa=\"");
  out->append(kXfaDataNamespace);
  out->append("\" xfa:APIVersion=\"Vexlor:1.0\" xfa:spec=\"2.0.2\"><p><span>");
  appendXfdfText(out, contents);
  out->append("</span></p>\n</body></contents-richtext>\n");
  const PdfAnnot* popup = annot->popup;
  if (popup == nullptr) {
    out->append("<popup/>\n");
    return;
  }
  out->append("<popup ");
  appendFlags(out, popup->flags);
  const bool open = popup->type == ANNOT_POPUP && static_cast<const AnnotPopup*>(popup)->open != 0;
  out->append(open ? "open=\"yes\"" : "open=\"no\"");
  appendPageAndRect(out, page, popup->rect);
  out->append("/>\n");
}

Status writeHex(IoStream* out, const uint8_t* bytes, int32_t length) {
  static const char digits[] = "0123456789ABCDEF";
  char block[2 * kHexBlockBytes];
  for (int32_t at = 0; at < length;) {
    const int32_t take = length - at < kHexBlockBytes ? length - at : kHexBlockBytes;
    for (int32_t i = 0; i < take; ++i) {
      block[2 * i] = digits[bytes[at + i] >> 4];
      block[2 * i + 1] = digits[bytes[at + i] & 0xF];
    }
    const Status s = writeAll(out, block, 2 * static_cast<int64_t>(take));
    if (s != Status::ok) return s;
    at += take;
  }
  return Status::ok;
}

Status bufferStatus(const ContentText& text) { return text.ok() ? Status::ok : Status::noMemory; }

}  // namespace

Status writeAnnotXfdf(PdfAnnot* annot, int32_t page, IoStream* out) {
  if (annot == nullptr || out == nullptr) return Status::failed;
  const char* tag = xfdfTagOfType(annot->type);
  if (tag == nullptr) return Status::unsupported;

  // Everything up to the data (or the contents), then the rest.
  ContentText head, tail;
  XfdfFileData data;
  head.append("<");
  head.append(tag);
  appendPageAndRect(&head, page, annot->rect);
  appendFlags(&head, annot->flags);
  head.append("color=\"");
  appendXfdfColor(&head, annot->colorWord);
  head.append("\" ");
  Status s = appendXfdfOwnAttributes(annot, &head, &data);
  if (s != Status::ok) return s;
  appendTitle(annot, &head);
  head.append(">\n");
  s = appendXfdfChildren(annot, &head);
  if (s != Status::ok) return s;
  if (data.bytes.get() != nullptr) tail.append("\n</data>\n");
  appendContents(annot, page, &tail);
  tail.append("</");
  tail.append(tag);
  tail.append(">\n");
  if ((s = bufferStatus(head)) != Status::ok || (s = bufferStatus(tail)) != Status::ok) return s;

  if ((s = writeAll(out, head.text(), head.length())) != Status::ok) return s;
  if (data.bytes.get() != nullptr && (s = writeHex(out, data.bytes.get(), data.length)) != Status::ok) return s;
  return writeAll(out, tail.text(), tail.length());
}

Status writeXfdfStart(IoStream* out) {
  if (out == nullptr) return Status::failed;
  ContentText text;
  text.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"");
  text.append(kXfdfNamespace);
  text.append("\" xml:space=\"preserve\">\n<annots>\n");
  if (!text.ok()) return Status::noMemory;
  return writeAll(out, text.text(), text.length());
}

Status writeXfdfEnd(IoStream* out) {
  if (out == nullptr) return Status::failed;
  static const char end[] = "</annots>\n</xfdf>\n";
  return writeAll(out, end, static_cast<int64_t>(sizeof end - 1));
}

}  // namespace vex
