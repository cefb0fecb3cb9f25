// The twelve global objects that give scripts the names they expect for
// databases, catalogs, collaboration, debugging, persistent globals, search,
// security, web services, spelling, statements, utilities and XML data
// without doing that work: fixed answers and fixed values, no native state.
// Each installer puts its object on the global object.
#pragma once

#include <duktape.h>

namespace vex {

void installAdbcObject(duk_context* ctx);
void installCatalogObject(duk_context* ctx);
void installCollabObject(duk_context* ctx);
void installDbgObject(duk_context* ctx);
void installGlobalObject(duk_context* ctx);
void installSearchObject(duk_context* ctx);
void installSecurityObject(duk_context* ctx);
void installSoapObject(duk_context* ctx);
void installSpellObject(duk_context* ctx);
void installStatementObject(duk_context* ctx);
void installUtilObject(duk_context* ctx);
void installXmlDataObject(duk_context* ctx);

}  // namespace vex
