// vexdoc sign IN OUT --signer P12 --signer-password P [--page N --rect
// X0,Y0,X1,Y1 | --field NAME] [--name T] [--reason T] [--location T]
// [--contact T] [--password P]: signs a copy of IN (an incremental update
// with a detached PKCS#7 signature), on the existing unsigned signature
// field NAME or on a new visible field at the rectangle of page N (from
// 1); the copy becomes OUT only once signed. Prints the result code; exits 0 only when signed.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/doc_handle.h"
#include "api/doc_sign.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "base/utf.h"
#include "command.h"
#include "doc_args.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "document/services/annot_services.h"
#include "forms/acro_form.h"
#include "page_engine.h"

namespace vex {

namespace {

// Shared by the usage error in runSign and the registration at the end, so the two texts stay the
// same.
const char* const kUsage =
    "IN OUT --signer P12 --signer-password P [--page N --rect X0,Y0,X1,Y1 | --field NAME] [--name T] "
    "[--reason T] [--location T] [--contact T] [--password P]";

// All four numbers must be read, or r is left untouched. The corners keep the order in which they
// were given; they are not sorted here.
bool parseRect(const std::string& text, FixedRect* r) {
  double v[4];
  if (std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
  r->x0 = fixedFromFloat(static_cast<float>(v[0]));
  r->y0 = fixedFromFloat(static_cast<float>(v[1]));
  r->x1 = fixedFromFloat(static_cast<float>(v[2]));
  r->y1 = fixedFromFloat(static_cast<float>(v[3]));
  return true;
}

// Finds a widget's field through its object number. It takes the document's mutex itself, and
// findWidget has let go of that mutex before calling it.
FormFieldBase* fieldOfWidget(DocHandle* h, PdfAnnotBase* a) {
  MutexHold hold(&h->mutex);
  AcroForm* form = h->getForm();
  return form != nullptr ? form->findFieldByRef(a->annotObjNum()) : nullptr;
}

// The widget annotation of the named field on some page (the page keeps a
// reference while the widget is used), or null.
PdfAnnotBase* findWidget(DocHandle* h, const std::string& name, PdfPage** pageOut) {
  FormFieldBase* field = nullptr;
  {
    // The lock covers only the lookup by name and ends with this block, before the pages are
    // loaded and fieldOfWidget locks again.
    MutexHold hold(&h->mutex);
    AcroForm* form = h->getForm();
    if (form == nullptr) return nullptr;
    // UTF-8 never needs more UTF-16 units than it has bytes: a two-byte letter becomes one unit
    // and a four-byte character two. One more unit is for the terminator.
    std::u16string units(name.size() + 1, u'\0');
    utf8ToUtf16(name.c_str(), reinterpret_cast<uint16_t*>(&units[0]), static_cast<int32_t>(units.size()));
    field = form->findFieldByName(reinterpret_cast<const uint16_t*>(units.c_str()));
  }
  if (field == nullptr) return nullptr;
  const int32_t pages = h->getPageCount();
  for (int32_t i = 0; i < pages; ++i) {
    PdfPage* page = h->getPage(i);
    if (page == nullptr) continue;
    std::atomic<int32_t> status{0};
    // The page's annotations are looked at only after its content has loaded. A page that fails to
    // load is released and the search moves on.
    if (loadPageContent(h, page, &status) != 0) {
      for (int32_t k = 0; k < page->annotCount; ++k) {
        PdfAnnotBase* a = page->annots[k];
        // A widget matches by the field it is linked to or, failing that, by the field the form
        // finds for its object number. Widgets without a positive number are left out of the
        // second test. With several widgets on one field, the first in page order is taken.
        if (a != nullptr && a->annotType() == ANNOT_WIDGET &&
            (a->widgetField() == field || (a->annotObjNum() > 0 && fieldOfWidget(h, a) == field))) {
          *pageOut = page;
          // Returns without releasing the page, so the widget stays valid. The caller must release
          // *pageOut when it is done.
          return a;
        }
      }
    }
    h->releasePage(page);
  }
  return nullptr;
}

int runSign(const std::vector<std::string>& argv) {
  std::vector<std::string> rest = argv;
  UpdateOutput output;
  CommandDocument d;
  if (!d.takeOptions(&rest)) return 1;
  std::vector<std::string> files;
  std::string signer, signerPassword, fieldName, rectText;
  // Kept apart from the text because an empty password is allowed: --signer-password "" counts as
  // given, while leaving the option out does not.
  bool havePassword = false;
  int pageNumber = 0;
  // The order is that of kTextOptions, and the assignments to st below rely on it: 0 name, 1
  // reason, 2 location, 3 contact.
  std::string texts[4];
  static const char* const kTextOptions[4] = {"--name", "--reason", "--location", "--contact"};
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& a = rest[i];
    const bool hasValue = i + 1 < rest.size();
    int text = -1;
    for (int t = 0; t < 4; ++t) {
      if (a == kTextOptions[t]) text = t;
    }
    if (text >= 0 || a == "--signer" || a == "--signer-password" || a == "--field" || a == "--page" ||
        a == "--rect") {
      // The next argument is taken as the value whatever it looks like, even when it starts with
      // "--".
      if (!hasValue) return commandError(a + " needs a value");
      const std::string& v = rest[++i];
      if (text >= 0) texts[text] = v;
      else if (a == "--signer") signer = v;
      else if (a == "--signer-password") signerPassword = v, havePassword = true;
      else if (a == "--field") fieldName = v;
      else if (a == "--page") pageNumber = std::atoi(v.c_str());
      else rectText = v;
    } else {
      // Anything not recognised lands here, unknown options too. One of those beside IN and OUT
      // makes three entries, and the count below then gives the usage message.
      files.push_back(a);
    }
  }
  if (files.size() != 2 || signer.empty() || !havePassword) return commandError(std::string("usage: sign ") + kUsage);
  // The two tests are equal when both options are given and also when neither is, so one
  // comparison refuses both cases.
  if (fieldName.empty() == rectText.empty()) return commandError("give either --field NAME or --page N --rect R");
  FixedRect rect{0, 0, 0, 0};
  // A missing or non-numeric --page leaves 0 and is refused here. With --field the page number is
  // not looked at.
  if (!rectText.empty() && (pageNumber < 1 || !parseRect(rectText, &rect))) {
    return commandError("--rect needs X0,Y0,X1,Y1 and --page a page number from 1");
  }
  if (files[0] == files[1]) return commandError("IN and OUT must differ");
  FileStream identity;
  // Opened before the output, so a wrong identity path ends the command before any copy of IN is
  // started.
  if (identity.open(signer.c_str(), 1) != 0) return commandError("cannot open " + signer);
  EngineContext engine;
  setupPageEngine(&engine, false);
  if (!output.open(&d, files[0], files[1], &engine)) return 1;
  DocHandle* h = d.file.handle;
  SignTexts st;
  // Texts that were not given are passed as empty strings, not as null.
  st.name = texts[0].c_str();
  st.reason = texts[1].c_str();
  st.location = texts[2].c_str();
  st.contact = texts[3].c_str();
  PdfPage* page = nullptr;
  int32_t result;
  if (!fieldName.empty()) {
    PdfAnnotBase* widget = findWidget(h, fieldName, &page);
    // findWidget sets page only when it finds something, so page is still null here and the
    // release below is skipped.
    if (widget == nullptr) {
      std::fprintf(stderr, "vexdoc: no widget of a field named %s\n", fieldName.c_str());
      result = SIGN_NO_FIELD;
    } else {
      result = signField(h, widget, nullptr, &identity, signerPassword.c_str(), st);
    }
  } else {
    page = h->getPage(pageNumber - 1);
    result = page == nullptr ? SIGN_MISSING_ARGUMENT
                             : signPage(h, page, nullptr, rect, &identity, signerPassword.c_str(), st);
  }
  // One release for both ways: the page findWidget kept referenced, or the one taken by number.
  if (page != nullptr) h->releasePage(page);
  // Printed before the commit, so this is the result of signing alone. If the commit then fails,
  // only the exit status shows it.
  std::printf("%d\n", result);
  // A refused signature leaves OUT as it was.
  return result == SIGN_DONE && output.commit() ? 0 : 1;
}

CommandRegistration reg({"sign", kUsage, "sign a copy of a document with a PKCS#12 identity", runSign, true});

}  // namespace

}  // namespace vex
