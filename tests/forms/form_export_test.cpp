// Form XML and submit text: escaping of names and values (valid element
// names, one root always, no cuts), the field-selection rule with the
// exclude flag, check boxes, radio groups (with and without Opt, their
// kids' AS read from the dictionaries), list and combo boxes.
#include <gtest/gtest.h>

#include <string>

#include "base/pdf_value.h"
#include "forms_test_support.h"

using namespace vex;
using namespace vex::formtest;

namespace {

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::map<int, std::string> withForm(std::map<int, std::string> objects, const std::string& fields,
                                    const std::string& extra = "") {
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>";
  objects[3] = "<< /Fields [" + fields + "] " + extra + " >>";
  return objects;
}

struct Case {
  const char* field;  // the field dictionary (object 20, the only field)
  const char* xml;    // between <fields> and </fields>
  const char* submit;
};

TEST(FormExport, OneFieldTable) {
  const std::string longName(300, 'n');
  const std::string longValue(1200, 'v');
  const std::string longCase = "<< /FT /Tx /T (" + longName + ") /V (" + longValue + ") >>";
  const std::string longXml = "<" + longName + ">" + longValue + "</" + longName + ">";
  const std::string longSubmit = longName + "=" + longValue;
  const Case cases[] = {
      {"<< /FT /Tx /T (a&b) /V (x<y) >>", "<a_b>x&lt;y</a_b>", "a%26b=x<y"},
      {"<< /FT /Tx /T (first name) /V (1 2) >>", "<firstname>1 2</firstname>", "first%20name=1%202"},
      {"<< /FT /Tx /T ( lead) /V (z) >>", "<lead>z</lead>", ""},
      {"<< /FT /Tx /T (x[3]) /V (q) >>", "<x>q</x>", "x=q"},
      {"<< /FT /Tx /T ([3]) /V (q) >>", "q", ""},
      {"<< /FT /Tx /T (1st) /V (\"'&) >>", "<_1st>&quot;&apos;&amp;</_1st>", "1st=\"'%26"},
      {"<< /FT /Tx /T <FEFF00E9004E> /V <FEFF20AC> >>", "<\xC3\xA9N>\xE2\x82\xAC</\xC3\xA9N>", "\xC3\xA9N=\xE2\x82\xAC"},
      {"<< /FT /Tx /T (t) >>", "<t></t>", "t="},
      {"<< /FT /Btn /T (cb) /V /Yes /Opt [(Export)] >>", "<cb>Export</cb>", "cb=Export"},
      {"<< /FT /Btn /T (cb) /V /Off /Opt [(Export)] >>", "<cb>Off</cb>", "cb=Off"},
      {"<< /FT /Btn /T (cb) >>", "<cb>Off</cb>", "cb=Off"},
      {"<< /FT /Btn /T (cb) /V /A#26B >>", "<cb>A&amp;B</cb>", "cb=A%26B"},
      {"<< /FT /Btn /Ff 65536 /T (push) >>", "", ""},
      // A list box submits a pair per selected option.
      {"<< /FT /Ch /T (lb) /Opt [(a) (b&) (c)] /I [0 2] >>", "<lb><value>a</value>\r\n<value>c</value>\r\n</lb>",
       "lb=a&lb=c"},
      // Without I the selection is the options V names.
      {"<< /FT /Ch /T (lb) /Opt [[(c) (Cat)] [(d) (Dog)]] /V [(d)] >>", "<lb><value>d</value>\r\n</lb>", "lb=d"},
      {"<< /FT /Ch /T (lb) /Opt [(a) (b&)] /V (b&) >>", "<lb><value>b&amp;</value>\r\n</lb>", "lb=b%26"},
      {"<< /FT /Ch /Ff 131072 /T (cx) /Opt [[(1) (One)] [(2) (Two)]] /V (Two) >>", "<cx>2</cx>", "cx=2"},
      {"<< /FT /Ch /Ff 131072 /T (cx) /Opt [[(e1) (d1)] [(e2) (d2)]] /I [1] /V (e2) >>", "<cx>e2</cx>", "cx=e2"},
      {"<< /FT /Ch /Ff 131072 /T (cx) /V (typed) >>", "<cx>typed</cx>", "cx=typed"},
      {"<< /FT /Sig /T (s) >>", "<s></s>", "s="},
      {"<< /T (none) /V (v) >>", "<none></none>", ""},
      {longCase.c_str(), longXml.c_str(), longSubmit.c_str()},
  };
  for (const Case& c : cases) {
    FormDoc d(withForm({{20, c.field}}, "20 0 R"));
    AcroForm* form = d.form();
    EXPECT_EQ(takeText(form->exportFormXml(nullptr, 0)), std::string(kDecl) + "<fields>" + c.xml + "</fields>")
        << c.field;
    EXPECT_EQ(takeText(formSubmitText(form, nullptr, 0)), c.submit) << c.field;
  }
}

TEST(FormExport, RadioGroupsSubmitTheStateOrItsExportValue) {
  const std::map<int, std::string> kids = {
      {21, "<< /Parent 20 0 R /Subtype /Widget /AS /Off >>"},
      {22, "<< /Parent 20 0 R /Subtype /Widget /AS /1 >>"},
  };
  struct Radio {
    const char* field;
    const char* xml;
    const char* submit;
  } cases[] = {
      {"<< /FT /Btn /Ff 32768 /T (r) /V /1 /Kids [21 0 R 22 0 R] >>", "<r>1</r>", "r=1"},
      {"<< /FT /Btn /Ff 32768 /T (r) /V /1 /Kids [21 0 R 22 0 R] /Opt [(no) (yes)] >>", "<r>1</r>", "r=yes"},
      {"<< /FT /Btn /Ff 32768 /T (r) /V /Choice /Kids [21 0 R 22 0 R] >>", "<r>Choice</r>", "r=Choice"},
      {"<< /FT /Btn /Ff 32768 /T (r) /Kids [21 0 R 22 0 R] >>", "<r></r>", "r="},
  };
  for (const Radio& c : cases) {
    auto objects = kids;
    objects[20] = c.field;
    FormDoc d(withForm(objects, "20 0 R"));
    EXPECT_EQ(takeText(d.form()->exportFormXml(nullptr, 0)), std::string(kDecl) + "<fields>" + c.xml + "</fields>");
    EXPECT_EQ(takeText(formSubmitText(d.form(), nullptr, 0)), c.submit) << c.field;
  }
}

TEST(FormExport, SelectionRuleAndRoots) {
  const std::map<int, std::string> fields = {
      {20, "<< /FT /Tx /T (a) /V (1) >>"},
      {21, "<< /FT /Tx /T (b) /V (2) /Kids [22 0 R] >>"},
      {22, "<< /FT /Tx /T (c) /V (3) /Parent 21 0 R >>"},
  };
  FormDoc d(withForm(fields, "20 0 R 21 0 R"));
  AcroForm* form = d.form();
  EXPECT_EQ(takeText(formSubmitText(form, nullptr, 0)), "a=1&b=2&c=3");
  // One field: kids' elements come before the field's own value.
  const FormField* b = form->topFields[1].get();
  EXPECT_EQ(takeText(b->writeXmlTree(nullptr)), "<b><c>3</c>2</b>");
  EXPECT_EQ(takeText(b->writeXml(nullptr)), "<b>2</b>");
  EXPECT_EQ(takeText(b->writeSubmitTree(nullptr)), "b=2&c=3");
  EXPECT_EQ(takeText(b->writeSubmit(nullptr)), "b=2");
  PdfValue list;
  PdfArray* a = setArrayValue(list.get());
  arrayAppendRef(a, 22, 0);
  arrayAppendString(a, "a", 1);
  arrayAppendInt(a, 5);  // passed over
  // A list: the listed fields in list order, without kids, one root.
  EXPECT_EQ(takeText(formSubmitText(form, a, 0)), "c=3&a=1");
  EXPECT_EQ(takeText(form->exportFormXml(a, 0)), std::string(kDecl) + "<fields><c>3</c><a>1</a></fields>");
  // Exclude: every field but the listed ones.
  EXPECT_EQ(takeText(formSubmitText(form, a, 1)), "b=2");
  EXPECT_EQ(takeText(form->exportFormXml(a, 1)), std::string(kDecl) + "<fields><b>2</b></fields>");
  // A list that finds nothing: the declaration and the empty root, no submit text.
  PdfValue none;
  arrayAppendString(setArrayValue(none.get()), "zz", 2);
  EXPECT_EQ(takeText(form->exportFormXml(none->array, 0)), std::string(kDecl) + "<fields></fields>");
  EXPECT_EQ(formSubmitText(form, none->array, 0), nullptr);
  // A form with XFA keeps one root as well.
  FormDoc xfa(withForm({{20, "<< /FT /Tx /T (a) /V (1) >>"}, {21, "<< /FT /Tx /T (b) /V (2) >>"}}, "20 0 R 21 0 R",
                       "/XFA []"));
  EXPECT_EQ(xfa.form()->hasXfa, 1);
  EXPECT_EQ(takeText(xfa.form()->exportFormXml(nullptr, 0)),
            std::string(kDecl) + "<fields><a>1</a><b>2</b></fields>");
}

}  // namespace
