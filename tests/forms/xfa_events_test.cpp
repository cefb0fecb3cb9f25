// XFA templates: submit and reset events reach the AcroForm fields their
// dotted paths name ([n] indices and unnamed subforms looked through), only
// an event's first child counts, paths of any length, and templates that
// are not streams, do not parse or nest too deep give no event.
#include <gtest/gtest.h>

#include <string>

#include "forms_test_support.h"

using namespace vex;
using namespace vex::formtest;

namespace {

std::string streamBody(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A form whose XFA array holds the template as object 5 and datasets as 6.
std::map<int, std::string> xfaForm(const std::string& xfaTemplate, std::map<int, std::string> fields,
                                   const std::string& fieldRefs) {
  fields[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>";
  fields[3] = "<< /Fields [" + fieldRefs + "] /XFA [(template) 5 0 R (datasets) 6 0 R] >>";
  fields[5] = streamBody(xfaTemplate);
  fields[6] = streamBody("<xfa:datasets/>");
  return fields;
}

const std::map<int, std::string> kFields = {
    {20, "<< /FT /Btn /Ff 65536 /T (form1[0]) /Kids [21 0 R 22 0 R 23 0 R 24 0 R] >>"},
    {21, "<< /T (submitBtn[0]) /Parent 20 0 R >>"},
    {22, "<< /T (resetBtn[0]) /Parent 20 0 R >>"},
    {23, "<< /T (other[0]) /Parent 20 0 R >>"},
    {24, "<< /T (a[0]) /Parent 20 0 R /Kids [25 0 R] >>"},
    {25, "<< /T (b[0]) /Parent 24 0 R >>"},
};

TEST(XfaEvents, SubmitAndResetReachTheirFields) {
  const std::string tpl =
      "<template xmlns='http://www.xfa.org/schema/xfa-template/2.5/'>"
      "<subform name='form1'>"
      "<field name='submitBtn'><event activity='click'><submit target='T1' format='xml'/></event></field>"
      "<field name='resetBtn'><event><script>xfa.host.resetData();</script></event></field>"
      "<field name='other'><event><script>x</script><submit target='T2'/></event></field>"
      "<subform><subform name='a'><field name='b'><event><submit target='deep'/></event></field></subform></subform>"
      "<field name='nosubmit'><event><submit/></event></field>"
      "</subform>"
      "<field name='top'><event><submit target='ignored'/></event></field>"
      "</template>";
  FormDoc d(xfaForm(tpl, kFields, "20 0 R"));
  AcroForm* form = d.form();
  EXPECT_EQ(form->hasXfa, 1);
  EXPECT_EQ(form->datasetsReference.objNum, 6);
  const FormField* top = form->topFields[0].get();
  const FormField* submit = top->kids[0].get();
  EXPECT_EQ(submit->xfaAction, 1);
  ASSERT_NE(submit->xfaTarget, nullptr);
  EXPECT_STREQ(submit->xfaTarget.get(), "T1");
  EXPECT_EQ(top->kids[1]->xfaAction, 2);
  EXPECT_EQ(top->kids[1]->xfaTarget, nullptr);
  EXPECT_EQ(top->kids[2]->xfaAction, 0);  // the first child is a script without resetData
  // a unnamed subform adds nothing: .form1.a.b
  EXPECT_EQ(top->kids[3]->kids[0]->xfaAction, 1);
  EXPECT_STREQ(top->kids[3]->kids[0]->xfaTarget.get(), "deep");
  EXPECT_EQ(top->xfaAction, 0);
}

TEST(XfaEvents, LongPathsAndBadTemplates) {
  // Names longer than 256 bytes in all: the path grows as needed.
  const std::string s1(150, 's'), s2(150, 't'), f(100, 'f');
  const std::string tpl = "<template><subform name='" + s1 + "'><subform name='" + s2 + "'><field name='" + f +
                          "'><event><submit target='far'/></event></field></subform></subform></template>";
  std::map<int, std::string> fields = {
      {20, "<< /FT /Btn /Ff 65536 /T (" + s1 + ") /Kids [21 0 R] >>"},
      {21, "<< /T (" + s2 + ") /Parent 20 0 R /Kids [22 0 R] >>"},
      {22, "<< /T (" + f + ") /Parent 21 0 R >>"},
  };
  FormDoc d(xfaForm(tpl, fields, "20 0 R"));
  const FormField* leaf = d.form()->topFields[0]->kids[0]->kids[0].get();
  EXPECT_EQ(leaf->xfaAction, 1);
  ASSERT_NE(leaf->xfaTarget, nullptr);
  EXPECT_STREQ(leaf->xfaTarget.get(), "far");
  // Deep nesting, text that does not parse, and a template that is no
  // stream: no events, no crash.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<subform name='x'>";
  const std::string bad[] = {deep, "<template><subform name='form1'", "", "not xml at all"};
  for (const std::string& t : bad) {
    FormDoc b(xfaForm(t, kFields, "20 0 R"));
    EXPECT_EQ(b.form()->topFields[0]->kids[0]->xfaAction, 0);
  }
  std::map<int, std::string> notStream = kFields;
  notStream[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>";
  notStream[3] = "<< /Fields [20 0 R] /XFA [(template) (text) (datasets)] >>";
  FormDoc n(notStream);
  EXPECT_EQ(n.form()->hasXfa, 1);
  EXPECT_EQ(n.form()->topFields[0]->kids[0]->xfaAction, 0);
}

}  // namespace
