// The security options every document command of the vexdoc tool takes:
// --password P for password-protected documents, --cert FILE.p12 and
// --cert-password P for documents encrypted for certificate holders. The
// handler is made the way the open exports make it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "security/security_handler.h"

namespace vex {

// For the usage lines of the commands.
extern const char* const kOpenOptionsUsage;

struct OpenOptions {
  std::string password;      // empty when not given
  std::string certPath;      // empty: open with the password
  std::string certPassword;  // the PKCS#12 password
};

// Removes the security options (and their values) from args. False with a
// message on stderr when an option lacks its value or --cert-password comes
// without --cert.
bool takeOpenOptions(std::vector<std::string>* args, OpenOptions* options);

// A StandardSecurityHandler with the password, or with --cert a
// PubKeySecurityHandler over the PKCS#12 file (whose certificate may fail to
// load: the open is then refused). Null with a message when the certificate
// file cannot be opened.
std::unique_ptr<SecurityHandler> makeSecurityHandler(const OpenOptions& options);

// The open code the application would see for a refused open: the document
// core reports refusals in the password variants' terms; the certificate
// variants map them by the document's Filter name.
int mapRefusedOpen(int code, const SecurityHandler* handler, const char* securityFilter);

}  // namespace vex
