// The field tree: what a kid takes from its parent, widget references,
// values, options and selection, the four names and the lookups (one table),
// Kids cycles and deep trees, and the form object that opening makes
// without writing (the AcroForm is created or made indirect at the first
// edit).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/navigation/action.h"
#include "forms_test_support.h"

using namespace vex;
using namespace vex::formtest;

namespace {

TEST(FieldTree, LoadingTakesKindAndFlagsFromTheParent) {
  FormDoc d(withForm(
      {
          // A radio group: kids with Parent become kid fields, the widget
          // without Parent a widget reference, the self reference too.
          {20, "<< /FT /Btn /Ff 49152 /T (Group1) /V /1 /DV /0 /Kids [21 0 R 22 0 R 23 0 R 20 0 R 99 0 R] >>"},
          {21, "<< /Subtype /Widget /Parent 20 0 R /AS /0 >>"},
          {22, "<< /Subtype /Widget /Parent 20 0 R /AS /1 /Ff 3.6 >>"},
          {23, "<< /Subtype /Widget /AS /Off >>"},
          // Values: DV copied when V is missing; a kid's own values only.
          {30, "<< /FT /Tx /T (t) /DV (d) /MaxLen 12 /Kids [31 0 R] /Ff -2.4 >>"},
          {31, "<< /T (k) /FT /Ch >>"},
          // Options and selection.
          {40, "<< /FT /Ch /T (c) /Opt [[(e1) (d1)] (e2) [(e3)] 7] /I [1 2.6] >>"},
      },
      "20 0 R 30 0 R 40 0 R 41 0 R"));
  AcroForm* form = d.form();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->topFields.size(), 4);
  EXPECT_EQ(form->topFields[3], nullptr);  // 41 does not load: an empty slot
  FormField* group = form->topFields[0].get();
  EXPECT_EQ(group->kind, FIELD_KIND_BUTTON);
  EXPECT_TRUE(group->isRadio());
  ASSERT_EQ(group->kids.size(), 2);
  ASSERT_EQ(group->widgetRefs.size(), 2);
  EXPECT_EQ(group->widgetRefs[0].objNum, 23);
  EXPECT_EQ(group->widgetRefs[1].objNum, 20);
  EXPECT_EQ(group->kids[0]->kind, FIELD_KIND_BUTTON);
  EXPECT_EQ(group->kids[0]->flags, 49152);
  EXPECT_EQ(group->kids[1]->flags, 4);  // its own Ff, 3.6 rounded
  EXPECT_EQ(group->kids[1]->siblingIndex, 1);
  EXPECT_EQ(group->kids[0]->value.kind, KIND_NULL);  // V not inherited
  FormField* text = form->topFields[1].get();
  EXPECT_EQ(text->flags, -2);
  EXPECT_EQ(text->maxLength, 12);
  ASSERT_EQ(text->value.kind, KIND_STRING);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text->value.bytes)), "d");
  EXPECT_EQ(text->kids[0]->kind, FIELD_KIND_CHOICE);  // its own FT replaces the parent's
  FormField* choice = form->topFields[2].get();
  ASSERT_EQ(choice->options.size(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(choice->options[0].displayText.bytes)), "d1");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(choice->options[1].exportValue.bytes)), "e2");
  EXPECT_EQ(choice->options[1].displayText.length, 0);
  EXPECT_EQ(choice->options[2].displayText.length, 0);
  EXPECT_EQ(choice->options[3].exportValue.length, 0);
  ASSERT_EQ(choice->selection.size(), 2);
  EXPECT_EQ(choice->selection[1], 3);
  EXPECT_EQ(form->findFieldByRef(23), group);
  EXPECT_EQ(form->findFieldByRef(22), group->kids[1].get());
}

TEST(FieldTree, LongArraysKeepEveryEntry) {
  // 65536 entries of I and 65536 kids (the most an array may hold): counts
  // and positions are 32-bit, so nothing wraps to 0.
  std::string sel;
  for (int i = 0; i < 65536; ++i) sel += "0 ";
  std::string kids;
  std::map<int, std::string> objects;
  for (int i = 0; i < 65536; ++i) {
    kids += std::to_string(100 + i) + " 0 R ";
    objects[100 + i] = "<< /Parent 20 0 R >>";
  }
  objects[20] = "<< /FT /Ch /T (big) /I [" + sel + "] /Kids [" + kids + "] >>";
  FormDoc d(withForm(objects, "20 0 R"));
  const FormField* f = d.form()->topFields[0].get();
  EXPECT_EQ(f->selection.size(), 65536);
  ASSERT_EQ(f->kids.size(), 65536);
  EXPECT_EQ(nameOf(f->kids[65535].get()), "big#65535");
  EXPECT_EQ(nameOf(f->kids[0].get()), "big#0");
}

TEST(FieldTree, CyclesAndDeepTreesEnd) {
  // Kids cycles (through a grandchild and through a shared kid) and a chain
  // of 5000 levels load without running away.
  std::map<int, std::string> objects = {
      {20, "<< /FT /Tx /T (a) /Kids [21 0 R] >>"},
      {21, "<< /T (b) /Parent 20 0 R /Kids [20 0 R 22 0 R 22 0 R] >>"},
      {22, "<< /T (c) /Parent 21 0 R /Kids [21 0 R 20 0 R] >>"},
  };
  for (int i = 0; i < 5000; ++i)
    objects[1000 + i] = "<< /T (n) /Kids [" + std::to_string(1001 + i) + " 0 R] /Parent 1 0 R >>";
  FormDoc d(withForm(objects, "20 0 R 1000 0 R"));
  const FormField* a = d.form()->topFields[0].get();
  ASSERT_EQ(a->kids.size(), 1);
  ASSERT_EQ(a->kids[0]->kids.size(), 1);  // the second 22 is met already
  EXPECT_TRUE(a->kids[0]->kids[0]->kids.empty());
  int depth = 0;
  for (const FormField* f = d.form()->topFields[1].get(); !f->kids.empty(); f = f->kids[0].get()) ++depth;
  EXPECT_EQ(depth, kMaxFieldDepth);
  EXPECT_EQ(fullNameOf(a->kids[0]->kids[0].get()), "a.b.c");
}

TEST(FieldTree, NamesAndLookups) {
  FormDoc d(withForm(
      {
          {20, "<< /FT /Btn /Ff 32768 /T (Root) /Kids [21 0 R] >>"},
          {21, "<< /T (Parent) /Parent 20 0 R /Kids [22 0 R 23 0 R 24 0 R] >>"},
          {22, "<< /Parent 21 0 R >>"},
          {23, "<< /Parent 21 0 R >>"},
          {24, "<< /Parent 21 0 R >>"},
          {30, "<< /FT /Tx /T (form1[0]) /Kids [31 0 R 33 0 R] >>"},
          {31, "<< /T (#x) /Parent 30 0 R /Kids [32 0 R] >>"},
          {32, "<< /T (name[0]) /Parent 31 0 R >>"},
          {33, "<< /Parent 30 0 R /Kids [34 0 R] >>"},
          {34, "<< /T (address[0]) /Parent 33 0 R /Kids [35 0 R] >>"},
          {35, "<< /T (city[0]) /Parent 34 0 R >>"},
          {40, "<< /FT /Tx /T (a[0]) /Kids [41 0 R] >>"},
          {41, "<< /T (b[2]) /Parent 40 0 R >>"},
          {50, "<< /FT /Tx >>"},
          {60, "<< /FT /Tx /T ([3]) >>"},
      },
      "20 0 R 30 0 R 40 0 R 50 0 R 60 0 R"));
  AcroForm* form = d.form();
  FormField* root = form->topFields[0].get();
  FormField* parent = root->kids[0].get();
  FormField* form1 = form->topFields[1].get();
  FormField* name = form1->kids[0]->kids[0].get();
  FormField* city = form1->kids[1]->kids[0]->kids[0].get();
  FormField* a = form->topFields[2].get();
  struct Case {
    const FormField* field;
    const char* name;
    const char* withoutNumber;
    const char* full;
    const char* full2;
  } cases[] = {
      {parent->kids[0].get(), "Parent#0", "Parent", "Root.Parent#0", "Root.Parent#0"},
      {parent->kids[1].get(), "Parent#1", "Parent", "Root.Parent#1", "Root.Parent#1"},
      {name, "name[0]", "name[0]", "form1.name", "form1[0].name[0]"},
      {city, "city[0]", "city[0]", "form1#1.address.city", "form1[0]#1.address[0].city[0]"},
      {a->kids[0].get(), "b[2]", "b[2]", "a.b", "a[0].b[2]"},
      {form->topFields[3].get(), "#0", "", "", ""},
      {form->topFields[4].get(), "[3]", "[3]", "", "[3]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nameOf(c.field), c.name);
    EXPECT_EQ(nameWithoutNumberOf(c.field), c.withoutNumber);
    EXPECT_EQ(fullNameOf(c.field), c.full);
    EXPECT_EQ(fullName2Of(c.field), c.full2);
  }
  // Lookups by dotted name: [n] and unnamed levels looked through; a
  // name that only starts with a key does not search that field's kids.
  struct Lookup {
    FormField* top;
    const char* path;
    const FormField* want;
  } lookups[] = {
      {a, "a.b", a->kids[0].get()},  {a, "ab", nullptr},          {a, "a", a},
      {form1, "form1.name", name},   {form1, "form1.address.city", city},
      {form1, "form1.city", city},  // a level whose key does not match is looked through
      {root, "Root.Parent", parent}, {root, "Parent", parent},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(l.top->findByName(l.path), l.want) << l.path;
  // Names are cut to the caller's capacity and always end with a 0 unit.
  uint16_t small[5];
  EXPECT_EQ(name->getFullName2(small, 5), 4);
  EXPECT_EQ(small[4], 0);
  // Only top-level fields are found by partial name.
  const auto u = navtest::u16("Root");
  EXPECT_EQ(form->findFieldByName(u.data()), root);
  EXPECT_EQ(form->findFieldByName(navtest::u16("Parent").data()), nullptr);
  const std::string form1Name = "form1[0]";
  const ByteString pdfName = navtest::bytes(form1Name);
  EXPECT_EQ(form->findFieldByPdfName(&pdfName), form1);
  // After a removal the kids that stay keep their numbers.
  form->removeField(parent->kids[1].get());
  ASSERT_EQ(parent->kids.size(), 2);
  EXPECT_EQ(nameOf(parent->kids[1].get()), "Parent#2");
  PdfValue kids;
  d.built.doc->getIndirectObject(kids.get(), 21, 0);
  EXPECT_EQ(dictFind(kids->dict, "Kids")->array->count, 2);
  // Removing a top-level field rewrites Fields.
  form->removeField(a);
  PdfValue acro;
  d.built.doc->getIndirectObject(acro.get(), 3, 0);
  EXPECT_EQ(dictFind(acro->dict, "Fields")->array->count, 4);
  EXPECT_EQ(form->topFields.size(), 4);
}

TEST(FieldTree, ScriptsFlagsAndNames) {
  FormDoc d(withForm(
      {
          {20, "<< /FT /Btn /Ff 32768 /T (r) /Kids [21 0 R] /AA << /K << /S /JavaScript /JS (1) >> >> >>"},
          {21, "<< /Parent 20 0 R /Subtype /Widget /AA << /F << /S /JavaScript /JS (2) >> >> >>"},
          {30, "<< /FT /Tx /T (t) /AA << /V << /S /URI /URI (http://x) >> >> /Kids [31 0 R] >>"},
          {31, "<< /Parent 30 0 R /T (k) >>"},
      },
      "20 0 R 30 0 R"));
  AcroForm* form = d.form();
  FormField* radio = form->topFields[0].get();
  FormField* kid = radio->kids[0].get();
  std::unique_ptr<Action> script(radio->getScript(0));
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->kind, ACTION_JAVASCRIPT);
  // The kid has AA without K: none, even though the parent has K.
  EXPECT_EQ(std::unique_ptr<Action>(kid->getScript(0)), nullptr);
  EXPECT_NE(std::unique_ptr<Action>(kid->getScript(1)), nullptr);
  EXPECT_EQ(std::unique_ptr<Action>(kid->getScript(4)), nullptr);
  // Not JavaScript: none; no AA: the parent is asked.
  FormField* text = form->topFields[1].get();
  EXPECT_EQ(std::unique_ptr<Action>(text->getScript(2)), nullptr);
  EXPECT_EQ(std::unique_ptr<Action>(text->kids[0]->getScript(2)), nullptr);
  // Read-only on a radio kid lands on the group.
  kid->setFlags(1);
  EXPECT_EQ(radio->flags, 0x8001);
  PdfValue v;
  d.built.doc->getIndirectObject(v.get(), 20, 0);
  EXPECT_EQ(dictFind(v->dict, "Ff")->intValue, 0x8001);
  d.built.doc->getIndirectObject(v.get(), 21, 0);
  EXPECT_EQ(dictFind(v->dict, "Ff"), nullptr);
  // Renaming writes a text string.
  text->setName(navtest::u16("new").data());
  d.built.doc->getIndirectObject(v.get(), 30, 0);
  const PdfObject* t = dictFind(v->dict, "T");
  ASSERT_EQ(t->length, 8);
  EXPECT_EQ(t->bytes[0], 0xFE);
  EXPECT_EQ(nameOf(text), "new");
}

TEST(FieldTree, OpeningWritesNothingAndTheFirstEditMakesTheForm) {
  struct Case {
    const char* catalog;
    bool hasEntry;
  } cases[] = {
      {"<< /Type /Catalog /Pages 2 0 R >>", false},
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /NeedAppearances true >> >>", true},
  };
  for (const Case& c : cases) {
    FormDoc d({{1, c.catalog}, {40, "<< /FT /Tx /T (x) >>"}});
    AcroForm* form = d.form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(d.built.doc->changed.size(), 0) << c.catalog;
    EXPECT_EQ(form->formReference.objNum, 0);
    ASSERT_NE(form->addField(40, 0), nullptr);
    const PdfObject* entry = dictFind(d.built.h->catalog.dict, "AcroForm");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->kind, KIND_REF);
    EXPECT_EQ(entry->objNum, form->formReference.objNum);
    PdfValue acro, catalog;
    d.built.doc->getIndirectObject(acro.get(), entry);
    ASSERT_EQ(acro->kind, KIND_DICT);
    EXPECT_EQ(dictFind(acro->dict, "Fields")->array->count, 1);
    EXPECT_EQ(dictFind(acro->dict, "NeedAppearances") != nullptr, c.hasEntry);
    d.built.doc->getIndirectObject(catalog.get(), 1, 0);
    EXPECT_EQ(dictFind(catalog->dict, "AcroForm")->kind, KIND_REF);
  }
}

TEST(FieldTree, DefaultResourcesAreMadeOnce) {
  FormDoc d(withForm({{20, "<< /FT /Tx /T (x) >>"}}, "20 0 R"));
  AcroForm* form = d.form();
  EXPECT_EQ(form->defaultResources(), nullptr);
  PdfResources* first = form->getResources();
  ASSERT_NE(first, nullptr);
  const int32_t changed = d.built.doc->changed.size();
  EXPECT_EQ(form->getResources(), first);
  EXPECT_EQ(d.built.doc->changed.size(), changed);
  EXPECT_GT(first->ownObjNum, 0);
  EXPECT_TRUE(form->addResourceFont("VXF001", 20, 0));
  PdfValue dr;
  d.built.doc->getIndirectObject(dr.get(), first->ownObjNum, 0);
  PdfValue fonts;
  resolveInto(d.built.doc, fonts.get(), dictFind(dr->dict, "Font"));
  ASSERT_EQ(fonts->kind, KIND_DICT);
  EXPECT_NE(dictFind(fonts->dict, "VXF001"), nullptr);
  // A direct DR becomes an object of its own.
  FormDoc direct({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>"}, {3, "<< /Fields [] /DR << /Font << >> >> >>"}});
  PdfResources* res = direct.form()->getResources();
  ASSERT_NE(res, nullptr);
  PdfValue acro;
  direct.built.doc->getIndirectObject(acro.get(), 3, 0);
  EXPECT_EQ(dictFind(acro->dict, "DR")->kind, KIND_REF);
  EXPECT_EQ(dictFind(acro->dict, "DR")->objNum, res->ownObjNum);
}

}  // namespace
