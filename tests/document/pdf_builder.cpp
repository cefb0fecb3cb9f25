/*
 * Assembles PDF files by appending to one string, whose length is therefore the file offset of
 * whatever comes next. Writing an object records its offset under its number, and the classic
 * table looks those offsets up later, so objects must be added before the table that lists them.
 * Both kinds of cross-reference section return their own start, the value to hand to startxref.
 * The two text functions go the other way and turn parsed values back into text for comparison.
 */
#include "pdf_builder.h"

#include <cstdio>

#include "base/mem.h"
#include "base/object_writer.h"
#include "document/file/object_walk.h"

namespace vex {

PdfBuilder::PdfBuilder(const char* version, bool marked) {
  data = std::string("%PDF-") + version + "\n";
  if (marked) data += "%\xE2\xE3\xCF\xD3\n";
  else data += "%comment\n";
}

int64_t PdfBuilder::object(int num, const std::string& body, int gen) {
  int64_t at = size();
  // Writing a number again replaces its offset, so a later table points at the newest copy while
  // the older bytes stay in data.
  offsets[num] = at;
  data += std::to_string(num) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n";
  return at;
}

int64_t PdfBuilder::stream(int num, const std::string& dictEntries, const std::string& bytes, int gen) {
  return object(num, "<<" + dictEntries + " /Length " + std::to_string(bytes.size()) + ">>\nstream\n" + bytes +
                         "\nendstream",
                gen);
}

int64_t PdfBuilder::objectStream(int num, const std::vector<std::pair<int, std::string>>& members,
                                 const std::string& extraEntries) {
  std::string head, body;
  // Member offsets count from First, the length of the number list. Members 4 "<<>>" and 5 "true"
  // give the list "4 0 5 5 " plus a newline, so First is 9 and the second member starts 5 bytes
  // after it.
  for (const auto& m : members) {
    head += std::to_string(m.first) + " " + std::to_string(body.size()) + " ";
    body += m.second + "\n";
  }
  head += "\n";
  return stream(num,
                "/Type /ObjStm /N " + std::to_string(members.size()) + " /First " + std::to_string(head.size()) +
                    extraEntries,
                head + body);
}

int64_t PdfBuilder::xrefTable(const std::vector<int>& nums, const std::string& trailerEntries, int size) {
  int64_t at = this->size();
  data += "xref\n";
  size_t i = 0;
  int maxNum = 0;
  while (i < nums.size()) {
    // Extends j to the end of a consecutive run: {0, 1, 2, 5} gives the subsections "0 3" and "5
    // 1", and a default Size of 6.
    size_t j = i;
    while (j + 1 < nums.size() && nums[j + 1] == nums[j] + 1) j++;
    data += std::to_string(nums[i]) + " " + std::to_string(j - i + 1) + "\n";
    for (size_t k = i; k <= j; k++) {
      char row[32];
      if (nums[k] == 0) snprintf(row, sizeof row, "0000000000 65535 f \n");
      else snprintf(row, sizeof row, "%010lld 00000 n \n", static_cast<long long>(offsets[nums[k]]));
      data += row;
      if (nums[k] > maxNum) maxNum = nums[k];
    }
    i = j + 1;
  }
  data += "trailer\n<< /Size " + std::to_string(size >= 0 ? size : maxNum + 1) + " " + trailerEntries + " >>\n";
  return at;
}

int64_t PdfBuilder::xrefStream(int num, const std::map<int, XrefRow>& rows, const std::string& extraEntries,
                               int size) {
  int64_t at = this->size();
  std::map<int, XrefRow> all = rows;
  // The stream lists itself, replacing any row passed for num. This holds only because nothing is
  // appended between taking the offset and writing the object.
  all[num] = {1, at, 0};
  std::string bytes, index;
  int maxNum = 0;
  auto it = all.begin();
  while (it != all.end()) {
    int first = it->first, count = 0;
    auto run = it;
    while (run != all.end() && run->first == first + count) {
      const XrefRow& r = run->second;
      bytes += static_cast<char>(r.type);
      // Rows are big-endian and 7 bytes long, matching W: type 1 at offset 0x1234 becomes 01 00 00
      // 12 34 00 00.
      for (int s = 24; s >= 0; s -= 8) bytes += static_cast<char>((r.f2 >> s) & 0xFF);
      bytes += static_cast<char>((r.f3 >> 8) & 0xFF);
      bytes += static_cast<char>(r.f3 & 0xFF);
      if (run->first > maxNum) maxNum = run->first;
      ++run;
      count++;
    }
    index += std::to_string(first) + " " + std::to_string(count) + " ";
    it = run;
  }
  stream(num,
         "/Type /XRef /W [1 4 2] /Index [" + index + "] /Size " + std::to_string(size >= 0 ? size : maxNum + 1) +
             " " + extraEntries,
         bytes);
  return at;
}

void PdfBuilder::startxref(int64_t offset) { data += "startxref\n" + std::to_string(offset) + "\n%%EOF\n"; }

std::string valueText(const PdfObject* value) {
  GrowableMemoryStream out;
  PdfObject copy;
  copyValue(&copy, value);
  // Only a stream's dictionary is written here; objectText adds the decoded data.
  if (copy.kind == KIND_STREAM && copy.stream) writeDictionary(&copy.stream->dict, &out, nullptr);
  else writeObject(&copy, &out, nullptr);
  clearValue(&copy);
  return std::string(reinterpret_cast<const char*>(out.data), out.end);
}

std::string objectText(PdfDocument* doc, int num, int gen) {
  PdfObject v;
  doc->getIndirectObject(&v, num, gen);
  std::string text = valueText(&v);
  if (v.kind == KIND_STREAM && v.stream) {
    int32_t n = 0;
    uint8_t* bytes = decodeStreamData(doc, v.stream, 1 << 26, &n);
    text += " stream:";
    static const char* hex = "0123456789ABCDEF";
    for (int32_t i = 0; i < n; i++) {
      text += hex[bytes[i] >> 4];
      text += hex[bytes[i] & 15];
    }
    // Sets a null result from the decoder apart from data of length zero.
    if (!bytes) text += "<none>";
    memFree(bytes);
  }
  clearValue(&v);
  return text;
}

}  // namespace vex
