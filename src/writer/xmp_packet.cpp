/*
 * Builds an XMP metadata packet as UTF-8 XML from a document's information dictionary. The
 * dictionary's values are first converted into fixed-size buffers, then the packet is written
 * front to back into one block of fixed room. Groups whose values are all empty are left out,
 * while the PDF/A identification and the extension schemas are always added. Appending never
 * fails: text that finds no room is cut, and the end of the finished block is trimmed back to a
 * whole line.
 */
#include "writer/xmp_packet.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "base/pdf_dates.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "document/file/pdf_document.h"

namespace vex {

namespace {

const char kRdfNs[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const char kPdfaIdNs[] = "http://www.aiim.org/pdfa/ns/id/";
const char kXmpNs[] = "http://ns.adobe.com/xap/1.0/";
const char kDcNs[] = "http://purl.org/dc/elements/1.1/";
const char kPdfNs[] = "http://ns.adobe.com/pdf/1.3/";
const char kExtensionNs[] = "http://www.aiim.org/pdfa/ns/extension/";
const char kSchemaNs[] = "http://www.aiim.org/pdfa/ns/schema#";
const char kPropertyNs[] = "http://www.aiim.org/pdfa/ns/property#";
const char kXmpMmNs[] = "http://ns.adobe.com/xap/1.0/mm/";

// Appends text to the packet block, never past its room.
struct Packet {
  // Borrowed: the packet neither allocates nor frees the block. used stays at or below
  // kXmpPacketRoom - 1, which keeps a place for the closing zero; the size calculations below rely
  // on that.
  char* data;
  int32_t used = 0;

  void text(const char* s) {
    size_t n = strlen(s);
    // Once the room is used up n becomes 0, so later calls add nothing and no shorter text can
    // slip in behind a cut one.
    if (n > static_cast<size_t>(kXmpPacketRoom - 1 - used)) n = static_cast<size_t>(kXmpPacketRoom - 1 - used);
    memcpy(data + used, s, n);
    used += static_cast<int32_t>(n);
    data[used] = 0;
  }
  // Arguments are inserted without escaping, so they must already be fit to stand in XML.
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(data + used, static_cast<size_t>(kXmpPacketRoom - used), fmt, ap);
    va_end(ap);
    if (n < 0) n = 0;
    // vsnprintf returns the length the full text would have had, not what it stored. With room for
    // 10 more characters and a text of 25, it stores 10 and returns 25; without the clamp used
    // would run past the block.
    if (n > kXmpPacketRoom - 1 - used) n = kXmpPacketRoom - 1 - used;
    used += n;
  }
  void indent(int n) {
    for (int i = 0; i < n; i++) text(" ");
  }
  // A description start tag with rdf:about="" and the namespaces given as
  // prefix, URI pairs.
  void description(int count, const char* const* pairs) {
    indent(4);
    text("<rdf:Description rdf:about=\"\"");
    for (int i = 0; i < count; i++) format(" xmlns:%s=\"%s\"", pairs[2 * i], pairs[2 * i + 1]);
    text(">\n");
  }
  void endDescription() { text("    </rdf:Description>\n"); }
};

// Each buffer has the size that readInfoValue passes to the conversion as its limit, so the two
// must change together.
struct InfoValues {
  char title[kXmpValueRoom], author[kXmpValueRoom], subject[kXmpValueRoom], keywords[kXmpValueRoom];
  char creator[kXmpValueRoom], producer[kXmpValueRoom], created[kXmpValueRoom], modified[kXmpValueRoom];
};

// Leaves an empty string in out when there is no dictionary or the key is missing; the packet
// builder takes that as a sign to omit the element.
void readInfoValue(PdfDocument* doc, const PdfDict* info, const char* key, char* out) {
  out[0] = 0;
  const PdfObject* v = info != nullptr ? dictFind(info, key) : nullptr;
  if (v == nullptr) return;
  // Holds the object loaded for a reference. It has to live until the conversion at the end,
  // because the string handed over there borrows its bytes instead of copying them.
  PdfValue resolved;
  if (v->kind == KIND_REF && doc != nullptr) {
    doc->getIndirectObject(resolved.get(), v->objNum, v->gen);
    v = resolved.get();
  }
  ByteString s;
  if (v->kind == KIND_STRING) {
    s.length = v->length;
    s.bytes = v->bytes;
  } else if (v->kind == KIND_NAME && v->name != nullptr) {
    s.length = static_cast<int32_t>(strlen(v->name));
    s.bytes = reinterpret_cast<uint8_t*>(v->name);
  }
  pdfTextToXmlUtf8(&s, out, kXmpValueRoom);
}

// One property of the extension schema description.
void property(Packet* p, int indent, const char* name, const char* type) {
  p->indent(indent);
  p->text("<rdf:li rdf:parseType=\"Resource\">\n");
  p->indent(indent + 2);
  p->text("<pdfaProperty:category>internal</pdfaProperty:category>\n");
  p->indent(indent + 2);
  p->text("<pdfaProperty:description></pdfaProperty:description>\n");
  p->indent(indent + 2);
  p->format("<pdfaProperty:name>%s</pdfaProperty:name>\n", name);
  p->indent(indent + 2);
  p->format("<pdfaProperty:valueType>%s</pdfaProperty:valueType>\n", type);
  p->indent(indent);
  p->text("</rdf:li>\n");
}

struct SchemaProperty {
  const char* name;
  const char* type;
};

// The fixed indents here and the 16 passed to property fit the one place that calls this, inside
// the bag of extensionSchemas.
void schema(Packet* p, const char* uri, const char* prefix, const char* title, const SchemaProperty* props, int n) {
  p->text("          <rdf:li rdf:parseType=\"Resource\">\n");
  p->format("            <pdfaSchema:namespaceURI>%s</pdfaSchema:namespaceURI>\n", uri);
  p->format("            <pdfaSchema:prefix>%s</pdfaSchema:prefix>\n", prefix);
  p->format("            <pdfaSchema:schema>%s</pdfaSchema:schema>\n", title);
  p->text("            <pdfaSchema:property>\n");
  p->text("              <rdf:Seq>\n");
  for (int i = 0; i < n; i++) property(p, 16, props[i].name, props[i].type);
  p->text("              </rdf:Seq>\n");
  p->text("            </pdfaSchema:property>\n");
  p->text("          </rdf:li>\n");
}

// PDF/A-1 wants properties outside its predefined schemas described in the packet itself. The
// counts passed along are written by hand and must match the arrays: 3 prefix and URI pairs, then
// 2, 3 and 1 properties.
void extensionSchemas(Packet* p) {
  const char* const ns[] = {"pdfaExtension", kExtensionNs, "pdfaSchema", kSchemaNs, "pdfaProperty", kPropertyNs};
  p->description(3, ns);
  p->text("      <pdfaExtension:schemas>\n");
  p->text("        <rdf:Bag>\n");
  const SchemaProperty mm[] = {{"InstanceID", "URI"}, {"OriginalDocumentID", "URI"}};
  schema(p, kXmpMmNs, "xmpMM", "XMP Media Management Schema", mm, 2);
  const SchemaProperty id[] = {{"part", "Integer"}, {"amd", "Text"}, {"conformance", "Text"}};
  schema(p, kPdfaIdNs, "pdfaid", "PDF/A ID Schema", id, 3);
  const SchemaProperty pdf[] = {{"Trapped", "Text"}};
  schema(p, kPdfNs, "pdf", "Adobe PDF Schema", pdf, 1);
  p->text("        </rdf:Bag>\n");
  p->text("      </pdfaExtension:schemas>\n");
  p->endDescription();
}

}  // namespace

// The returned block comes from memAlloc and passes to the caller. Null means an allocation
// failed; a missing or unusable info still gives a packet, only without the document's own values.
uint8_t* buildXmpPacket(PdfDocument* doc, const PdfObject* info, int32_t* length) {
  *length = 0;
  char* block = static_cast<char*>(memAlloc(kXmpPacketRoom));
  InfoValues* v = static_cast<InfoValues*>(memAlloc(sizeof(InfoValues)));
  // Either allocation may be the one that failed, so both pointers are released and memFree has to
  // accept null.
  if (block == nullptr || v == nullptr) {
    memFree(block);
    memFree(v);
    return nullptr;
  }
  block[0] = 0;
  PdfValue resolved;
  const PdfDict* dict = nullptr;
  if (info != nullptr && info->kind == KIND_REF && doc != nullptr) {
    doc->getIndirectObject(resolved.get(), info->objNum, info->gen);
    // A reference that leads to something other than a dictionary leaves dict null, and every
    // value then reads as empty.
    if (resolved->kind == KIND_DICT) dict = resolved->dict;
  } else if (info != nullptr && info->kind == KIND_DICT) {
    dict = info->dict;
  }
  readInfoValue(doc, dict, "Title", v->title);
  readInfoValue(doc, dict, "Author", v->author);
  readInfoValue(doc, dict, "Subject", v->subject);
  readInfoValue(doc, dict, "Keywords", v->keywords);
  readInfoValue(doc, dict, "Creator", v->creator);
  readInfoValue(doc, dict, "Producer", v->producer);
  char date[kXmpValueRoom];
  readInfoValue(doc, dict, "CreationDate", date);
  // The raw date goes through a buffer of its own because the conversion writes to a separate
  // destination. Without a date the destination is emptied explicitly, since the tests further
  // down look at its first byte.
  if (date[0]) pdfDateToXmpDate(v->created, date);
  else v->created[0] = 0;
  readInfoValue(doc, dict, "ModDate", date);
  if (date[0]) pdfDateToXmpDate(v->modified, date);
  else v->modified[0] = 0;
  // From here on dict may point to released memory. Everything needed from it has been copied into
  // v.
  resolved.reset();

  Packet p{block};
  // The begin attribute holds the UTF-8 byte order mark, from which a reader scanning for packets
  // can tell the encoding.
  p.text("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n");
  p.text("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Vexlor XMP Gen 0.1\">\n");
  p.format("  <rdf:RDF xmlns:rdf=\"%s\">", kRdfNs);
  const char* const idNs[] = {"pdfaid", kPdfaIdNs};
  p.description(1, idNs);
  // The claim of PDF/A-1 level B is fixed text, whatever the document holds; making the document
  // meet it is up to the caller.
  p.text("      <pdfaid:part>1</pdfaid:part>\n");
  p.text("      <pdfaid:conformance>B</pdfaid:conformance>\n");
  p.endDescription();
  // The condition must name every value written inside the group: one left out of it would be lost
  // whenever it is the only one present.
  if (v->creator[0] || v->created[0] || v->modified[0]) {
    const char* const ns[] = {"xmp", kXmpNs};
    p.description(1, ns);
    if (v->creator[0]) p.format("      <xmp:CreatorTool>%s</xmp:CreatorTool>\n", v->creator);
    if (v->modified[0]) p.format("      <xmp:ModifyDate>%s</xmp:ModifyDate>\n", v->modified);
    if (v->created[0]) p.format("      <xmp:CreateDate>%s</xmp:CreateDate>\n", v->created);
    p.endDescription();
  }
  if (v->title[0] || v->author[0] || v->subject[0]) {
    const char* const ns[] = {"dc", kDcNs};
    p.description(1, ns);
    if (v->title[0]) {
      p.format("      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%s</rdf:li></rdf:Alt></dc:title>\n", v->title);
    }
    // The author string becomes a single list item, even when it names several people.
    if (v->author[0]) p.format("      <dc:creator><rdf:Seq><rdf:li>%s</rdf:li></rdf:Seq></dc:creator>\n", v->author);
    if (v->subject[0]) {
      p.format("      <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%s</rdf:li></rdf:Alt></dc:description>\n",
               v->subject);
    }
    p.endDescription();
  }
  if (v->producer[0] || v->keywords[0]) {
    const char* const ns[] = {"pdf", kPdfNs};
    p.description(1, ns);
    if (v->producer[0]) p.format("      <pdf:Producer>%s</pdf:Producer>\n", v->producer);
    if (v->keywords[0]) p.format("      <pdf:Keywords>%s</pdf:Keywords>\n", v->keywords);
    p.endDescription();
  }
  extensionSchemas(&p);
  p.text("  </rdf:RDF>\n");
  p.text("</x:xmpmeta>\n");
  p.text("  \n");
  // The value w marks the packet as one that may be edited in place.
  p.text("<?xpacket end=\"w\"?>\n");
  memFree(v);
  // The packet ends with its last line end.
  int32_t n = p.used;
  while (n > 0 && block[n - 1] != '\n') n--;
  // A complete packet already ends with a line end and loses nothing here. If the room ran out in
  // the middle of a line, that partial line is dropped, so the text does not stop inside a tag's
  // name. The length given back leaves out this closing zero.
  block[n] = 0;
  *length = n;
  return reinterpret_cast<uint8_t*>(block);
}

}  // namespace vex
