// The qpdf oracle for the document core: the engine's objects dumped as JSON
// lines and compared with qpdf's JSON of the same file by
// tests/fixtures/document/qpdf_compare.py.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vex {

class PdfDocument;

// One line "N G <json>" per object the document lists. withData adds the
// decoded data of every stream that can be decoded. False when the file
// cannot be written.
bool dumpObjectsJson(PdfDocument* doc, const std::string& path, bool withData);

// True when /usr/bin/python3 with pikepdf and qpdf are there.
bool haveQpdfOracle();

// Compares each (dump, pdf) pair; returns the number of mismatches (-1 when
// the comparer could not run) and puts its report in *report. *objects gets
// the number of objects qpdf listed.
int compareWithQpdf(const std::vector<std::pair<std::string, std::string>>& pairs, bool withData,
                    std::string* report, long* objects, const std::string& password = "");

}  // namespace vex
