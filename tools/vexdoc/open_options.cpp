/*
 * Splits the security options from a command's other arguments, builds the matching security
 * handler from them, and translates the codes of refused opens. A certificate path decides the
 * handler's kind; without one the password handler is made, even with an empty password.
 */
#include "open_options.h"

#include "base/io_stream.h"
#include "command.h"
#include "security/pubkey_security_handler.h"
#include "security/refusal_code.h"
#include "security/standard_security_handler.h"

namespace vex {

const char* const kOpenOptionsUsage = "[--password P] [--cert FILE.p12 --cert-password P]";

bool takeOpenOptions(std::vector<std::string>* args, OpenOptions* options) {
  std::vector<std::string> rest;
  bool certPasswordGiven = false;
  for (size_t i = 0; i < args->size(); i++) {
    const std::string& a = (*args)[i];
    // The word after an option is taken as its value whatever it looks like, so "--password
    // --cert" sets the password to "--cert". A repeated option keeps its last value.
    std::string* target = a == "--password" ? &options->password
                          : a == "--cert" ? &options->certPath
                          : a == "--cert-password" ? &options->certPassword
                                                   : nullptr;
    if (!target) {
      rest.push_back(a);
      continue;
    }
    if (i + 1 >= args->size()) {
      commandError(a + " needs a value");
      return false;
    }
    *target = (*args)[++i];
    // A flag, not a test for an empty string, so that an empty certificate password without --cert
    // is still refused.
    if (a == "--cert-password") certPasswordGiven = true;
  }
  if (certPasswordGiven && options->certPath.empty()) {
    commandError("--cert-password needs --cert");
    return false;
  }
  *args = rest;
  return true;
}

std::unique_ptr<SecurityHandler> makeSecurityHandler(const OpenOptions& options) {
  if (options.certPath.empty()) {
    return std::make_unique<StandardSecurityHandler>(reinterpret_cast<const uint8_t*>(options.password.data()),
                                                     static_cast<int32_t>(options.password.size()));
  }
  FileStream cert(options.certPath.c_str(), 1);
  if (!cert.file) {
    commandError("cannot read certificate " + options.certPath);
    return nullptr;
  }
  return std::make_unique<PubKeySecurityHandler>(&cert, options.certPassword.c_str());
}

int mapRefusedOpen(int code, const SecurityHandler* handler, const char* securityFilter) {
  // Only -1 and -2 are mapped; success and other failures pass through unchanged, as does any code
  // without a handler.
  if ((code != -1 && code != -2) || !handler) return code;
  return securityRefusalCode(handler->kind, securityFilter);
}

}  // namespace vex
