// Choice fields: option texts and values, selecting, inserting and removing
// options with Opt, I and V kept consistent (one table), refused indices,
// the option holder, and the list box's appearance: the selected item
// highlighted and scrolled into view, the last item included.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "forms/annot_widget.h"
#include "forms_test_support.h"

using namespace vex;
using namespace vex::formtest;

namespace {

std::map<int, std::string> oneField(const std::string& field) {
  return {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>"}, {3, "<< /Fields [20 0 R] >>"}, {20, field}};
}


std::string bytesOf(const ByteString* s) {
  return s == nullptr ? "<none>" : std::string(reinterpret_cast<const char*>(s->bytes), s->length);
}

const char kList[] = "<< /FT /Ch /T (l) /Subtype /Widget /Rect [0 0 100 56] /Opt [[(a) (A)] (b) [(c) (C)]] /I [1] >>";
const char kListOpt[] = "[[(a) (A)] (b) [(c) (C)]]";
const char kComboOpt[] = "[[(x) (X)] [(y) (Y)]]";
const char kCombo[] = "<< /FT /Ch /Ff 131072 /T (k) /Subtype /Widget /Rect [0 0 100 20] /Opt [[(x) (X)] [(y) (Y)]] >>";

TEST(ChoiceFields, TextsValuesAndSelection) {
  FormDoc d(oneField(kList));
  auto w = loadWidget(d, 20);
  EXPECT_EQ(w->getItemCount(), 3);
  EXPECT_EQ(bytesOf(w->getItemText(0)), "A");
  EXPECT_EQ(bytesOf(w->getItemText(1)), "b");
  EXPECT_EQ(bytesOf(w->getItemValue(2)), "c");
  EXPECT_EQ(w->getItemText(3), nullptr);
  EXPECT_EQ(w->getItemText(-1), nullptr);
  EXPECT_EQ(w->getComboSelection(), 1);
  ASSERT_EQ(w->getListSelectionCount(), 1);
  EXPECT_EQ(w->getListSelections()[0], 1);
}

// Most choice fields hold their choice in V alone: the selection is the
// option V names, by export value, else by text; I wins where it is given.
TEST(ChoiceFields, SelectionFromVWithoutI) {
  const struct {
    const char* name;
    const char* field;
    std::vector<int32_t> selection;
  } cases[] = {
      {"combo by export value", "<< /FT /Ch /Ff 131072 /T (k) /Subtype /Widget /Rect [0 0 100 20] "
                                "/Opt [[(r) (Red)] [(g) (Green)] [(b) (Blue)]] /V (g) >>", {1}},
      {"combo by text", "<< /FT /Ch /Ff 131072 /T (k) /Subtype /Widget /Rect [0 0 100 20] "
                        "/Opt [[(1) (One)] [(2) (Two)]] /V (Two) >>", {1}},
      {"combo, UTF-16 V", "<< /FT /Ch /Ff 131072 /T (k) /Subtype /Widget /Rect [0 0 100 20] "
                          "/Opt [(Apple) (Banana)] /V <FEFF00420061006E0061006E0061> >>", {1}},
      {"combo, V no option", "<< /FT /Ch /Ff 131072 /T (k) /Subtype /Widget /Rect [0 0 100 20] "
                             "/Opt [(a) (b)] /V (typed) >>", {}},
      {"combo, I wins", "<< /FT /Ch /Ff 131072 /T (k) /Subtype /Widget /Rect [0 0 100 20] "
                        "/Opt [(a) (b)] /V (b) /I [0] >>", {0}},
      {"list, one V", "<< /FT /Ch /T (l) /Subtype /Widget /Rect [0 0 100 56] /Opt [(Cat) (Dog) (Elephant)] "
                      "/V (Elephant) >>", {2}},
      {"list, V array", "<< /FT /Ch /T (l) /Subtype /Widget /Rect [0 0 100 56] "
                        "/Opt [[(c) (Cat)] [(d) (Dog)] [(e) (Elephant)]] /V [(e) (Dog) (e)] >>", {2, 1}},
      {"list, DV only", "<< /FT /Ch /T (l) /Subtype /Widget /Rect [0 0 100 56] /Opt [(a) (b)] /DV (b) >>", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormDoc d(oneField(c.field));
    auto w = loadWidget(d, 20);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getComboSelection(), c.selection.empty() ? -1 : c.selection[0]);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < w->getListSelectionCount(); ++i) got.push_back(w->getListSelections()[i]);
    EXPECT_EQ(got, c.selection);
    // Only read: nothing is written into the field.
    EXPECT_EQ(entryText(d.built.doc, 20, "I"), std::string(c.name) == "combo, I wins" ? "[0]" : "<absent>");
  }
}

TEST(ChoiceFields, EditsKeepOptIAndVTogether) {
  const struct {
    const char* name;
    const char* field;
    // 's' select list (a, b), 'c' combo item (a), 'i' insert (a, texts),
    // 'r' remove (a)
    char op;
    int a, b;
    int32_t result;
    const char* opt;
    const char* i;
    const char* v;
  } cases[] = {
      {"list select", kList, 's', 0, 2, 1, kListOpt, "[0 2]", "[(a) (c)]"},
      {"list select none", kList, 's', -9, 0, 1, kListOpt, "[]", "[]"},
      {"list select bad", kList, 's', 0, 3, 0, kListOpt, "[1]", "<absent>"},
      {"combo item", kCombo, 'c', 1, 0, 1, kComboOpt, "[1]", "(y)"},
      {"combo item bad", kCombo, 'c', 2, 0, 0, kComboOpt, "<absent>", "<absent>"},
      {"insert first", kList, 'i', 0, 0, 1, "[[(n) (N)] [(a) (A)] (b) [(c) (C)]]", "[2]", "[(b)]"},
      {"insert at end", kList, 'i', 3, 0, 1, "[[(a) (A)] (b) [(c) (C)] [(n) (N)]]", "[1]", "[(b)]"},
      {"insert past end", kList, 'i', 4, 0, 0, kListOpt, "[1]", "<absent>"},
      {"remove below", kList, 'r', 0, 0, 1, "[(b) [(c) (C)]]", "[0]", "[(b)]"},
      {"remove selected", kList, 'r', 1, 0, 1, "[[(a) (A)] [(c) (C)]]", "[]", "[]"},
      {"remove bad", kList, 'r', 3, 0, 0, kListOpt, "[1]", "<absent>"},
      {"combo remove", kCombo, 'r', 0, 0, 1, "[[(y) (Y)]]", "[]", "<absent>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormDoc d(oneField(c.field));
    auto w = loadWidget(d, 20);
    int32_t result = 0;
    if (c.op == 's') {
      const int32_t idx[2] = {c.a, c.b};
      result = c.a < 0 ? w->setListSelections(nullptr, 0) : w->setListSelections(idx, 2);
    } else if (c.op == 'c') {
      result = w->setComboItem(c.a) ? 1 : 0;
    } else if (c.op == 'i') {
      const uint16_t v[] = {'n', 0}, t[] = {'N', 0};
      result = w->insertItem(c.a, v, t);
    } else {
      result = w->removeItem(c.a);
    }
    EXPECT_EQ(result, c.result);
    // Strings as their text: the writer prints them in hex, and texts the
    // engine writes carry the FE FF mark.
    const auto clean = [](const std::string& s) {
      std::string out;
      for (size_t i = 0; i < s.size(); ++i) {
        size_t end = s[i] == '<' ? s.find('>', i) : std::string::npos;
        for (size_t k = i + 1; end != std::string::npos && k < end; ++k)
          if (!std::isxdigit(static_cast<unsigned char>(s[k]))) end = std::string::npos;
        if (end == std::string::npos) {
          out += s[i];
          continue;
        }
        std::string bytes;
        for (size_t k = i + 1; k + 1 < end; k += 2) bytes += static_cast<char>(std::stoi(s.substr(k, 2), nullptr, 16));
        std::string text;
        if (bytes.rfind("\xFE\xFF", 0) == 0) {
          for (size_t k = 3; k < bytes.size(); k += 2) text += bytes[k];
        } else {
          text = bytes;
        }
        out += "(" + text + ")";
        i = end;
      }
      return out;
    };
    EXPECT_EQ(clean(entryText(d.built.doc, 20, "Opt")), c.opt);
    EXPECT_EQ(entryText(d.built.doc, 20, "I"), c.i);
    EXPECT_EQ(clean(entryText(d.built.doc, 20, "V")), c.v);
  }
}

TEST(ChoiceFields, OptionsOfTheHolder) {
  FormDoc d({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>"},
             {3, "<< /Fields [20 0 R] >>"},
             {20, "<< /FT /Ch /Ff 131072 /T (k) /Opt [(p) (q)] /I [1] /Kids [21 0 R] >>"},
             {21, "<< /Parent 20 0 R /Subtype /Widget /Rect [0 0 100 20] >>"}});
  auto w = loadWidget(d, 21);
  EXPECT_EQ(w->getItemCount(), 2);
  EXPECT_EQ(w->getComboSelection(), 1);
  EXPECT_EQ(w->getListSelectionCount(), 1);
  EXPECT_TRUE(w->field->parent->setComboSelection(0));
  EXPECT_EQ(entryText(d.built.doc, 20, "I"), "[0]");
  EXPECT_EQ(entryText(d.built.doc, 20, "V"), "<70>");
}

TEST(ChoiceFields, ListBoxScrollsTheSelectionIntoView) {
  if (formsFontEngine() == nullptr) GTEST_SKIP() << "DejaVu Sans is not installed";
  std::string opts;
  for (int i = 0; i < 11; ++i) opts += "(i" + std::to_string(i) + ") ";
  // Size 12: items 16 high, 56 of box: 3 whole items (v = 4 partly).
  const struct {
    int sel;
    int first;  // the first item drawn
  } cases[] = {{10, 8}, {3, 3}, {-1, 0}, {9, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sel);
    FormDoc d({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>"},
               {3, "<< /Fields [20 0 R] /DR << /Font << >> >> >>"},
               {20, "<< /FT /Ch /T (l) /Subtype /Widget /Rect [0 0 100 56] /DA (/Helv 12 Tf 0 g) /Opt [" + opts +
                        "] >>"}},
              1, formsFontEngine());
    auto w = loadWidget(d, 20);
    if (c.sel >= 0) {
      ASSERT_TRUE(w->setListSelections(&c.sel, 1));
    } else {
      w->rebuildChoiceAppearance();
    }
    const std::string ap = appearanceText(d.built.doc, w.get());
    // The first item's baseline: 56 - 10.2 - 2.
    EXPECT_NE(ap.find("BT\r\n2.000000 43.799999 Td\r\n"), std::string::npos) << ap;
    const size_t highlight = ap.find("0.600000 0.756863 0.854902 rg\r\n");
    EXPECT_EQ(highlight != std::string::npos, c.sel >= 0) << ap;
    // Items drawn: as many BT as fit (4 at most), each a Td.
    size_t items = 0;
    for (size_t at = ap.find(" Td\r\n"); at != std::string::npos; at = ap.find(" Td\r\n", at + 1)) ++items;
    EXPECT_EQ(items, std::min<size_t>(4, 11 - c.first)) << ap;
    EXPECT_NE(ap.find("BT\r\n/VXF001 12.000000 Tf\r\nET\r\n"), std::string::npos) << ap;
    PdfValue dict;
    d.built.doc->getIndirectObject(dict.get(), 20, 0);
    const PdfObject* da = dictFind(dict->dict, "DA");
    ASSERT_NE(da, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(da->bytes), da->length), "/VXF001 12 Tf 0 g");
  }
}

}  // namespace
