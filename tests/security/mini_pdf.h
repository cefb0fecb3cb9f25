// A one-page PDF written with the object writer, encrypted through a given
// encryptor: the oracle files for the encryptor tests (qpdf --check,
// pdftotext) until the document writer exists.
#pragma once

#include <string>

namespace vex {

class EncryptorBase;

// The page shows this text in Helvetica.
extern const char* const kMiniPdfText;

// Writes path: catalog, pages, page, content stream, font, Info (Title is a
// string) and, with an encryptor, its Encrypt dictionary (written plain) and
// the ID whose first string the encryptor was made with (16 bytes, id16).
bool writeMiniPdf(const std::string& path, EncryptorBase* encryptor, const std::string& id16);

}  // namespace vex
