// A fixture page with its annotations loaded, found by their NM: the set-up
// the annotation tests share. Inline, so that the test program's resource
// folder is the one used.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "annot_test_engine.h"
#include "annots/pdf_annot.h"
#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "test_support.h"

namespace vex {
namespace annottest {

class NamedAnnots {
 public:
  NamedAnnots() { annotEngine(&engine_); }
  ~NamedAnnots() { closePage(); }

  // Opens the fixture (once) and loads page index; false on failure.
  bool openPage(const char* fixture, int32_t index) {
    closePage();
    if (file_.doc() == nullptr && file_.open(testsupport::fixturePath(fixture).c_str(), &engine_) != 0) return false;
    page_ = file_.takePage(index);
    if (page_ == nullptr || page_->loadContent(nullptr) != 1) return false;
    for (int32_t i = 0; i < page_->annotCount; ++i) {
      PdfAnnot* a = static_cast<PdfAnnot*>(page_->annots[i]);
      if (a != nullptr && a->name.bytes != nullptr) byName_[reinterpret_cast<const char*>(a->name.bytes)] = a;
    }
    return true;
  }
  void closePage() {
    byName_.clear();
    if (page_ == nullptr) return;
    page_->unloadContent();
    file_.dropPage(page_);
    page_ = nullptr;
  }
  // The annotation of that NM (a test failure when there is none).
  PdfAnnot* named(const std::string& nm) {
    auto it = byName_.find(nm);
    EXPECT_NE(it, byName_.end()) << nm;
    return it == byName_.end() ? nullptr : it->second;
  }
  // The same, of the class with that type code.
  template <typename T>
  T* named(const std::string& nm, int32_t type) {
    PdfAnnot* a = named(nm);
    if (a == nullptr || a->type != type) {
      ADD_FAILURE() << nm << " is not of type " << type;
      return nullptr;
    }
    return static_cast<T*>(a);
  }
  PdfDocument* doc() { return file_.doc(); }
  rendertest::FixtureFile& file() { return file_; }
  PdfPage* page() { return page_; }

 private:
  EngineContext engine_;
  rendertest::FixtureFile file_;
  PdfPage* page_ = nullptr;
  std::map<std::string, PdfAnnot*> byName_;
};

}  // namespace annottest
}  // namespace vex
