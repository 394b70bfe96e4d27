// Numbers in term texts are read and written with '.' as the decimal point
// in a host process whose locale uses a decimal comma.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "esyntax.h"
#include "lingexpr.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"
#include "textutil.h"

// With LOCPATH set (a locale made for the tests), the C library's newlocale
// does not release the list of locale directories it splits from it.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// Numbers shown exactly, whatever the locale.
std::string show(const double* values, int n) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  for (int i = 0; i < n; ++i) out << values[i] << ' ';
  return out.str();
}

std::string errorText(ESyntax* error) {
  const std::string text = std::string("error: ") + (error->message ? error->message : "");
  delete error;
  return text;
}

struct Reader {
  const char* name;
  std::function<std::string()> read;
};

// Each reader of numbers on the way from a term text to its meaning, and the
// writer of expression texts, with what it makes of one text.
std::vector<Reader> readers() {
  return {
      {"readNumbers",
       [] {
         const char* cursor = " 1.5 2.25e1 -0.125";
         double values[3];
         const int n = readNumbers(cursor, values, 3);
         return show(values, n);
       }},
      {"term evaluator",
       [] {
         CLinguisticSettings settings(0, 10);
         try {
           std::unique_ptr<CFuzzyDiscreteSet> set(settings.parse("about 2.5 or ve sm", 101));
           return show(set->m_membDeg, set->m_totalMembNum);
         } catch (ESyntax* error) {
           return errorText(error);
         }
       }},
      {"recursive-descent reader",
       [] {
         CLinguisticSettings settings(0, 10);
         std::unique_ptr<char[]> text(settings.canonicalText("about 2.5"));
         return std::string(text.get());
       }},
      {"linear-combination reader",
       [] {
         CLinCSettings settings(0, 1);
         char text[] = "0.5 + 2.5*x1 - 1.5e-1 x2";
         double coef[3];
         try {
           settings.parse(text, coef, 2);
           return show(coef, 3);
         } catch (ESyntax* error) {
           return errorText(error);
         }
       }},
      {"expression parser",
       [] {
         CLinguisticSettings linguistic(0, 10);
         CLinCSettings linc(0, 1);
         ESyntax* about = linguistic.validate("about 2.5 or sm");
         ESyntax* singleton = linc.validate("2.5");
         return (about ? errorText(about) : "about accepted") + ", " +
                (singleton ? errorText(singleton) : "singleton accepted");
       }},
      {"expression texts",
       [] {
         CLinguisticSettings settings(0, 10);
         char about[64] = "";
         char singleton[64] = "";
         EFuzzyNumber(&settings, HEDGE_ABOUT, 2.5).toText(about);
         ESingletonExpr(0.25).toText(singleton);
         return std::string(about) + ", " + singleton;
       }},
  };
}

char cDecimalPoint() { return *std::localeconv()->decimal_point; }

}  // namespace

TEST(NumbersInTermTexts, AreReadAndWrittenAlikeUnderACommaLocale) {
  const std::vector<Reader> all = readers();
  std::vector<std::string> expected;
  for (const Reader& reader : all) expected.push_back(reader.read());
  EXPECT_EQ("1.5 22.5 -0.125 ", expected[0]);
  EXPECT_EQ("about 2.5", expected[2]);
  EXPECT_EQ("0.5 2.5 -0.14999999999999999 ", expected[3]);
  EXPECT_EQ("about accepted, singleton accepted", expected[4]);
  EXPECT_EQ("about 2.5, 0.25", expected[5]);

  CommaLocale comma;
  if (!comma.installed()) GTEST_SKIP() << CommaLocale::whyNot();
  ASSERT_EQ(',', cDecimalPoint());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(expected[i], all[i].read()) << all[i].name;
  EXPECT_EQ(',', cDecimalPoint()) << "the host's locale is left as it was";
}

namespace {

const char kAboutRules[] =
    "InfMethod=Logical_Deduction\n"
    "DefuzzMethod=ModifiedCenterOfGravity\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=2\n"
    "AntVariable1\n name=x\n settings=linguistic\n context=<0,10>\n discretization=101\n"
    "End_AntVariable1\n"
    "SucVariable1\n name=y\n settings=linguistic\n context=<0,1>\n discretization=101\n"
    "End_SucVariable1\n"
    "RULES\n"
    " \"about 2.5\" | \"about 0.25\"\n"
    " \"about 7.5 or bi\" | \"ve bi\"\n"
    "END_RULES\n";

// Every degree of every meaning, in value order.
std::string meanings(const CRuleBase& rb) {
  std::string all;
  for (int i = 0; i < rb.m_values.m_nSize; ++i) {
    const CFuzValue* value = static_cast<const CFuzValue*>(rb.m_values.m_items[i]);
    CFuzzyDiscreteSet full(*static_cast<const CFuzzyDiscreteSet*>(value->m_meaning));
    all += show(full.m_membDeg, full.m_totalMembNum) + "\n";
  }
  return all;
}

}  // namespace

// The output-variable block re-derives every meaning at each step, in the
// host's locale.
TEST(NumbersInTermTexts, TheTermCheckAfterALoadReadsThemAlikeUnderACommaLocale) {
  const std::string path = testing::TempDir() + "term_numbers_" + std::to_string(getpid()) + ".rules";
  std::ofstream(path, std::ios::binary) << kAboutRules;
  CRuleBase rb;
  rb.load(path.c_str());
  std::remove(path.c_str());
  const std::string expected = meanings(rb);

  CommaLocale comma;
  if (!comma.installed()) GTEST_SKIP() << CommaLocale::whyNot();
  try {
    checkTerms(&rb);
  } catch (ESyntaxRB* error) {
    releaseESyntaxRB(error);
    FAIL() << "terms that do not parse";
  }
  EXPECT_EQ(expected, meanings(rb));
}
