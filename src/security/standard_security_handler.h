// The standard security handler (Filter "Standard"): a password opens the
// document when it passes the user or the owner test of revisions 2 to 6,
// and the file key that test derives decrypts every string and stream.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "security/file_key_handler.h"

namespace vex {

class StandardSecurityHandler : public FileKeyHandler {
 public:
  // The password bytes as the caller passes them (UTF-8, not normalised);
  // null or a length of 0 is the empty password.
  StandardSecurityHandler(const uint8_t* password, int32_t length);
  ~StandardSecurityHandler() override;

  // Wipes the password and the file key and frees every buffer.
  void reset() override;
  int32_t outputLength(int32_t length) override { return length; }
  // Tests the password (user first, then owner) and, when one passes, keeps
  // the file key and the permissions (P for the user, -1 for the owner).
  // When only embedded files are encrypted (EFF, strings and streams
  // plain), a wrong password still opens, with no key and P.
  // The password is wiped when open returns, whatever the result.
  Status open(const ByteString* firstId, const PdfDict* encrypt) override;

  int32_t v = 0;          // V
  int32_t r = 0;          // R
  int32_t keyLength = 0;  // file key length in bytes
  // Copies of the Encrypt strings and the first ID string, held only while
  // open runs.
  ByteString u, o, ue, oe;
  ByteString password;
  ByteString firstId;
  // Which password passed: PASSWORD_USER or PASSWORD_OWNER, 0 before open or
  // after a refusal.
  int32_t passwordMatch = 0;

 private:
  void dropOpenState();
};

}  // namespace vex
