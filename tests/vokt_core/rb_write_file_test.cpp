#include <gtest/gtest.h>
#include <unistd.h>

#include <dirent.h>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <locale>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_roundtrip.h"
#include "rb_write.h"
#include "rulebase.h"
#include "rulebase_fixture.h"

// With LOCPATH set (a locale made for the tests), the C library's newlocale
// does not release the list of locale directories it splits from it.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// A path in the test's temporary directory, removed afterwards.
class TempPath {
 public:
  TempPath() {
    static int counter = 0;
    m_path = testing::TempDir() + "rb_write_" + std::to_string(getpid()) + "_" + std::to_string(counter++) +
             ".rules";
  }
  ~TempPath() { std::remove(m_path.c_str()); }
  const char* path() const { return m_path.c_str(); }
  const std::string& str() const { return m_path; }

 private:
  std::string m_path;
};

std::string written(CRuleBase& rb) {
  TempPath file;
  saveRuleBase(&rb, file.path());
  return roundtrip::fileText(file.str());
}

// The refusal of saving rb: its message and text ("(none)" for no text).
std::pair<std::string, std::string> refusalOf(CRuleBase& rb, const char* path) {
  try {
    saveRuleBase(&rb, path);
  } catch (ESyntax* e) {
    std::pair<std::string, std::string> refusal(e->message, e->text ? e->text : "(none)");
    delete e;
    return refusal;
  }
  return {"(saved)", ""};
}

// The refusal of writing rb to the stream, or "(written)".
std::string streamRefusal(CRuleBase& rb, FILE* stream) {
  try {
    writeRuleBase(&rb, stream);
  } catch (ESyntax* e) {
    std::string message = e->message;
    delete e;
    return message;
  }
  return "(written)";
}

std::pair<std::string, std::string> refusalOf(CRuleBase& rb) {
  TempPath file;
  return refusalOf(rb, file.path());
}

char** names(std::initializer_list<const char*> list) {
  char** out = new char*[list.size() + 1];
  int k = 0;
  for (const char* name : list) out[k++] = strdup(name);
  out[k] = nullptr;
  return out;
}

void addUserTerm(CSettings* settings, char** termNames, CFuzzySet* set) {
  CDynArray& terms = static_cast<CBasicSettings*>(settings)->m_userTerms;
  terms.setAtGrowing(terms.m_nSize, new CNamedItem{termNames, set});
}

// Every part of the layout: a description, an alias among the antecedents, a
// succedent alias of an antecedent, user terms, a disabled rule.
class WriterLayout : public testing::Test {
 protected:
  void SetUp() override {
    CLinguisticSettings* x = new CLinguisticSettings(0, 10);
    addUserTerm(x, names({"low", "small"}), new CFuzzyTriangSet(0, 0.25, 0.5, 0, 10));
    CTriangSettings* y = new CTriangSettings(0, 1);
    addUserTerm(y, names({"tiny"}), new CFuzzyGaussianSet(0.1, 0, 0.1, 0.2, 0, 1));
    addAntecedent(rb, "x", x, 11);
    addAntecedent(rb, "x2", x, 11);
    addSuccedent(rb, "y", y, 11);
    addSuccedent(rb, "z", x, 11);
    addRule(rb, {"sm", "low"}, {"bi", "me"});
    addRule(rb, {"ve bi", "me"}, {"tiny", "sm"});
    sizeRuleBuffers(rb);
    rb.m_enabled[1] = 0;
    rb.m_description = strdup("Two lines\nof text");
    rb.m_infMethod = LZadInfCrispProd;
    rb.m_defuzzMethod = SimpDefuzzLingExpression_COG;
    rb.m_useFuzzyFilter = true;
  }

  CRuleBase rb;
};

const char kLayout[] =
    "!COMMENT!\nTwo lines\nof text\n!END_COMMENT!\n\n"
    "TypeOfDescription=linguistic\n"
    "InfMethod=Fuzzy_Approximation-func_prod\n"
    "DefuzzMethod=SimpDefuzzLingExpression_COG\n"
    "UseFuzzyFilter=true\n\n"
    "NumberOfAntecedentVariables=2\n"
    "NumberOfSuccedentVariables=2\n"
    "NumberOfRules=2\n\n"
    "AntVariable1\n"
    " name=x\n"
    " settings=linguistic\n"
    " context=<0,10>\n"
    " discretization=11\n"
    " UserTerm\n"
    "  name=low, small\n"
    "  type=triang\n"
    "  parameters= 0 0.25 0.5\n"
    " End_UserTerm\n"
    "End_AntVariable1\n\n"
    "AntVariable2\n"
    " name=x2\n"
    " settings=alias(x)\n"
    "End_AntVariable2\n\n"
    "SucVariable1\n"
    " name=y\n"
    " settings=triang\n"
    " context=<0,1>\n"
    " UserTerm\n"
    "  name=tiny\n"
    "  type=gaussian\n"
    "  parameters= 0.1 0 0.1 0.2\n"
    " End_UserTerm\n"
    "End_SucVariable1\n\n"
    "SucVariable2\n"
    " name=z\n"
    " settings=alias(x)\n"
    "End_SucVariable2\n\n"
    "RULES\n"
    " \"sm\" \"low\" | \"bi\" \"me\"\n"
    "# \"ve bi\" \"me\" | \"tiny\" \"sm\"\n"
    "END_RULES\n";

}  // namespace

TEST_F(WriterLayout, WritesTheCanonicalLayoutThatReadsBack) {
  EXPECT_EQ(kLayout, written(rb));
  TempPath file;
  EXPECT_EQ("", roundtrip::roundTripFault(rb, file.str(), false));
}

TEST_F(WriterLayout, WritesToAnOpenStreamAndOneVariableBlock) {
  char buffer[4096] = {};
  FILE* stream = fmemopen(buffer, sizeof buffer - 1, "w");
  ASSERT_NE(nullptr, stream);
  EXPECT_EQ(0, writeRuleBase(&rb, stream));
  writeVariable(&rb, stream, 1, 1);
  std::fclose(stream);
  EXPECT_EQ(std::string(kLayout) + "SucVariable2\n name=z\n settings=alias(x)\nEnd_SucVariable2\n\n", buffer);
}

TEST(Writer, ADescriptionThatIsEmptyOrNoneIsLeftOut) {
  CRuleBase rb(0);
  free(rb.m_description);
  rb.m_description = strdup("");
  EXPECT_EQ(0u, written(rb).find("TypeOfDescription=linguistic\n"));
  free(rb.m_description);
  rb.m_description = nullptr;
  EXPECT_EQ(0u, written(rb).find("TypeOfDescription=linguistic\n"));
}

TEST(Writer, ARuleBaseWithoutRulesIsWrittenWithRuleCountZeroWhichTheReaderRefuses) {
  const char* varNames[] = {"y"};
  const int roles[] = {1};
  const CUniverse context(0.0, 1.0);
  CRuleBase rb(0, 1, varNames, roles, &context, 11);
  const std::string text = written(rb);
  EXPECT_NE(std::string::npos,
            text.find("NumberOfAntecedentVariables=0\nNumberOfSuccedentVariables=1\nNumberOfRules=0\n"));
  EXPECT_EQ(text.size() - std::strlen("End_SucVariable1\n\nRULES\nEND_RULES\n"),
            text.find("End_SucVariable1\n\nRULES\nEND_RULES\n"));
  TempPath file;
  EXPECT_EQ("", roundtrip::roundTripFault(rb, file.str(), false));
}

TEST(Writer, EachMethodIsWrittenByTheKeywordOfItsRow) {
  CRuleBase rb(0);
  TempPath file;
  for (int row = 0; row < 5; ++row) {
    rb.m_infMethod = ruleFileInferenceTable[row].method;
    EXPECT_NE(std::string::npos,
              written(rb).find(std::string("\nInfMethod=") + ruleFileInferenceTable[row].keyword + "\n"));
    EXPECT_EQ("", roundtrip::roundTripFault(rb, file.str(), false)) << row;
  }
  for (const DefuzzificationTableEntry& row : defuzzificationMethodTable) {
    rb.m_defuzzMethod = row.method;
    EXPECT_NE(std::string::npos, written(rb).find(std::string("\nDefuzzMethod=") + row.keyword + "\n"));
    EXPECT_EQ("", roundtrip::roundTripFault(rb, file.str(), false)) << row.keyword;
  }
}

TEST(Writer, MethodNamesAreTheKeywordsOfTheirRows) {
  for (const InferenceTableEntry& row : inferenceMethodTable)
    EXPECT_EQ(row.keyword, inferenceMethodName(row.method));
  for (const DefuzzificationTableEntry& row : defuzzificationMethodTable)
    EXPECT_EQ(row.keyword, defuzzificationMethodName(row.method));
  EXPECT_EQ(nullptr, inferenceMethodName(nullptr));
  EXPECT_EQ(nullptr, defuzzificationMethodName(nullptr));
}

// What the file cannot name is refused, before the file is opened.
TEST(Writer, RefusesAMethodOrTypeWithoutKeywordAndLeavesTheFileAlone) {
  CRuleBase takagiSugeno(1);
  CRuleBase none(0);
  none.m_infMethod = nullptr;
  CRuleBase defuzz(0);
  defuzz.m_defuzzMethod = nullptr;
  CRuleBase type(0);
  type.m_typeOfDescription = 3;
  const struct {
    CRuleBase* rb;
    const char* message;
    const char* text;
  } cases[] = {
      {&takagiSugeno, "no rule-file keyword for the inference method", "Takagi-Sugeno Inference"},
      {&none, "no rule-file keyword for the inference method", "(none)"},
      {&defuzz, "no rule-file keyword for the defuzzification method", "(none)"},
      {&type, "no rule-file keyword for the description type", "(none)"},
  };
  TempPath file;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::ofstream(file.str()) << "kept";
    EXPECT_EQ(std::make_pair(std::string(c.message), std::string(c.text)), refusalOf(*c.rb, file.path()));
    EXPECT_EQ("kept", roundtrip::fileText(file.str()));
    char buffer[16] = {};
    FILE* stream = fmemopen(buffer, sizeof buffer - 1, "w");
    EXPECT_EQ(c.message, streamRefusal(*c.rb, stream));
    std::fclose(stream);
    EXPECT_STREQ("", buffer);
  }
  // The Takagi-Sugeno rule base is otherwise whole: with a method the file names it reads back.
  EXPECT_EQ("", roundtrip::roundTripFault(takagiSugeno, file.str(), false));
}

TEST(Writer, RefusesAPathItCannotOpenAndAStreamItCannotWrite) {
  CRuleBase rb(0);
  const std::string missingDir = testing::TempDir() + "no_such_dir/x.rules";
  for (const std::string& path : {missingDir, testing::TempDir()}) {
    EXPECT_EQ(std::make_pair(std::string("cannot write file by open"), path), refusalOf(rb, path.c_str()));
  }
  EXPECT_EQ(std::make_pair(std::string("cannot write file by open"), std::string("(none)")),
            refusalOf(rb, nullptr));

  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(std::make_pair(std::string("cannot write file by write"), std::string("/dev/full")),
            refusalOf(rb, "/dev/full"));
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(nullptr, full);
  EXPECT_EQ("cannot write file by write", streamRefusal(rb, full));
  std::fclose(full);
}

TEST_F(WriterLayout, RestoresTheGlobalLocaleOnEveryExit) {
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
  EXPECT_EQ(kLayout, written(rb));
  rb.m_infMethod = nullptr;
  EXPECT_EQ("no rule-file keyword for the inference method", streamRefusal(rb, stdout));
  EXPECT_EQ(',', std::use_facet<std::numpunct<char>>(std::locale()).decimal_point());
  std::locale::global(saved);

  NamedGlobalLocale named("C.UTF-8");
  if (!named.installed()) GTEST_SKIP() << "no C.UTF-8 locale";
  const std::string cName = std::setlocale(LC_ALL, nullptr);
  EXPECT_EQ("no rule-file keyword for the inference method", refusalOf(rb).first);
  EXPECT_EQ(named.name(), std::locale().name());
  EXPECT_EQ(cName, std::setlocale(LC_ALL, nullptr));
}

TEST_F(WriterLayout, WritesNumbersWithADecimalPointWhateverTheHostLocale) {
  CommaLocale comma;
  if (!comma.installed()) GTEST_SKIP() << CommaLocale::whyNot();
  const std::string hostC = std::setlocale(LC_ALL, nullptr);
  EXPECT_EQ(kLayout, written(rb));
  EXPECT_EQ(hostC, std::setlocale(LC_ALL, nullptr));
  EXPECT_EQ(std::locale(CommaLocale::kName).name(), std::locale().name());

  // A locale of this thread's own.
  const locale_t own = newlocale(LC_ALL_MASK, CommaLocale::kName, static_cast<locale_t>(0));
  ASSERT_NE(static_cast<locale_t>(0), own);
  const locale_t before = uselocale(own);
  EXPECT_EQ(kLayout, written(rb));
  EXPECT_EQ(own, uselocale(before));
  freelocale(own);
}

// Triangular settings make their own terms again when they are read; the
// terms added to them are written.
TEST(Writer, WritesTheUserTermsAddedToTriangularSettings) {
  CRuleBase rb;
  CTriangSettings* humidity = new CTriangSettings(0, 100);
  addUserTerm(humidity, names({"muggy"}), new CFuzzyTriangSet(60, 85, 100, 0, 100));
  CTriangSettings* noOwnTerms = new CTriangSettings(1, 5);
  addUserTerm(noOwnTerms, names({"mid"}), new CFuzzyTrapezoidSet(2, 3, 3.5, 4, 1, 5));
  addAntecedent(rb, "humidity", humidity, 301);
  addSuccedent(rb, "y", noOwnTerms, 301);
  addRule(rb, {"not muggy"}, {"mid"});
  sizeRuleBuffers(rb);
  rb.m_infMethod = LLogInfPreCrisp;
  const std::string text = written(rb);
  EXPECT_NE(
      std::string::npos,
      text.find(
          " context=<0,100>\n UserTerm\n  name=muggy\n  type=triang\n  parameters= 60 85 100\n End_UserTerm\n"
          "End_AntVariable1"));
  EXPECT_NE(std::string::npos,
            text.find(" context=<1,5>\n UserTerm\n  name=mid\n  type=trapezoid\n  parameters= 2 3 3.5 4\n"));
  TempPath file;
  EXPECT_EQ("", roundtrip::roundTripFault(rb, file.str(), false));
}

namespace {

// An example rule base whose contexts a program changed, and what the
// writer makes of it after a term check.
struct ChangedContext {
  const char* file;
  std::function<void(CRuleBase&)> change;
  std::vector<std::string> lines;               // written, in this order
  std::pair<std::string, std::string> refusal;  // instead, when its message is not empty
};

CBasicSettings& settingsOf(CRuleBase& rb, int variable) {
  return *static_cast<CBasicSettings*>(rb.variableAt(variable)->m_settings);
}

}  // namespace

// A rule base whose contexts changed is written as it evaluates: user terms
// and the triangles of triangular settings keep their place relative to the
// context, so they are carried onto it; the reader makes the triangles of
// the context itself, so those that are the reader's own are left out, the
// others written as user terms, and an edited triangle that the reader's
// own would hide is refused. A symmetry flag that the context no longer has
// is refused too.
TEST(Writer, ATermOnAChangedContextIsWrittenCarriedOntoIt) {
  const ChangedContext cases[] = {
      {"fan.rules",  // humidity as a fraction
       [](CRuleBase& rb) {
         rb.variableAt(1)->context() = {0, 1};
       },
       {" name=humidity\n settings=triang\n context=<0,1>\n UserTerm\n  name=muggy\n  type=triang\n"
        "  parameters= 0.6 0.85 1\n End_UserTerm\nEnd_AntVariable2"},
       {}},
      {"fan.rules",  // temperature shifted: no triangles are made there
       [](CRuleBase& rb) {
         rb.variableAt(0)->context() = {10, 50};
       },
       {" context=<10,50>\n UserTerm\n  name=sm, small\n  type=triang\n  parameters= 10 10 30\n",
        "  name=me, medium\n  type=triang\n  parameters= 20 30 40\n",
        "  name=bi, big\n  type=triang\n  parameters= 30 50 50\n End_UserTerm\nEnd_AntVariable1"},
       {}},
      {"fan.rules",  // a triangle edited
       [](CRuleBase& rb) {
         const double params[] = {0, 0, 10};
         static_cast<CFuzzyParamSet*>(namedItemAt(settingsOf(rb, 0).m_userTerms, 0)->m_item)
             ->setParams(params);
       },
       {},
       {"value does not read back: parameters of user term 'sm' of variable 'temperature'", "0 0 10"}},
      {"fan.rules",  // a gaussian term on a doubled context
       [](CRuleBase& rb) {
         addUserTerm(&settingsOf(rb, ~0), names({"calm"}), new CFuzzyGaussianSet(1, 4, 5, 4, 0, 10));
         rb.variableAt(~0)->context() = {0, 20};
       },
       {" context=<0,20>\n UserTerm\n  name=calm\n  type=gaussian\n  parameters= 4 8 10 16\n"},
       {}},
      {"balance.rules",  // no longer symmetric
       [](CRuleBase& rb) {
         rb.variableAt(~0)->context() = {-10, 30};
       },
       {},
       {"value does not read back: symmetry of variable 'force'", "<-10,30>"}},
  };
  for (const ChangedContext& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? c.refusal.first : c.lines[0]);
    CRuleBase rb;
    rb.load((std::string(VOKT_EXAMPLES_DIR "/") + c.file).c_str());
    c.change(rb);
    checkTerms(&rb);
    if (!c.refusal.first.empty()) {
      EXPECT_EQ(c.refusal, refusalOf(rb));
      continue;
    }
    const std::string text = written(rb);
    for (const std::string& line : c.lines) EXPECT_NE(std::string::npos, text.find(line)) << text;
  }
}

TEST(Writer, BasicSettingsAreWrittenAsSuchWhichTheReaderRefuses) {
  CRuleBase rb;
  addAntecedent(rb, "b", new CBasicSettings(0, 1), 11);
  addSuccedent(rb, "y", new CLinguisticSettings(0, 1), 11);
  addRule(rb, {"about 0.5"}, {"sm"});
  sizeRuleBuffers(rb);
  rb.m_infMethod = LLogInfPreCrisp;
  EXPECT_NE(std::string::npos,
            written(rb).find(" name=b\n settings=basic\n context=<0,1>\nEnd_AntVariable1\n"));
  TempPath file;
  EXPECT_EQ("", roundtrip::roundTripFault(rb, file.str(), false));
}

namespace {

// An antecedent x with linguistic settings over [low, high] and a user term
// "mid" of the given parameters, a succedent y, two rules; the term check has
// run, so that the round trip compares the outputs too.
std::unique_ptr<CRuleBase> numbersRuleBase(double low, double high, const std::vector<double>& mid) {
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  CLinguisticSettings* x = new CLinguisticSettings(low, high);
  addUserTerm(x, names({"mid"}), new CFuzzyTrapezoidSet(mid[0], mid[1], mid[2], mid[3], low, high));
  addAntecedent(*rb, "x", x, 51);
  addSuccedent(*rb, "y", new CLinguisticSettings(0, 1), 51);
  addRule(*rb, {"mid"}, {"bi"});
  addRule(*rb, {"sm"}, {"sm"});
  sizeRuleBuffers(*rb);
  rb->m_infMethod = LZadInfCrisp;
  rb->m_defuzzMethod = SimpleCOG;
  checkTerms(rb.get());
  return rb;
}

// The first line of text that begins with start, or "".
std::string lineFrom(const std::string& text, const std::string& start) {
  const size_t begin = text.find("\n" + start);
  return begin == std::string::npos ? "" : text.substr(begin + 1, text.find('\n', begin + 1) - begin - 1);
}

}  // namespace

// Contexts read back as doubles, set parameters as floats: each is written as
// "%g" where that reads back, else with the digits that it needs.
TEST(WriterNumbers, ContextsAndSetParametersReadBackAsTheyAre) {
  const struct {
    double low, high;
    std::vector<double> mid;
    const char* context;
    const char* parameters;
  } cases[] = {
      {0, 10, {1, 2.5, 3, 4}, " context=<0,10>", "  parameters= 1 2.5 3 4"},
      {1000000,
       1000001,
       {1000000, 1000000.25, 1000000.5, 1000001},
       " context=<1e+06,1000001>",
       "  parameters= 1e+06 1000000.25 1000000.5 1000001"},
      // 1/3 reads back as the float nearest to it; 10.0000105f needs nine digits.
      {0.1 + 0.2,
       20,
       {1.0 / 3, 0.5, 1.0000001f, 10.0000105f},
       " context=<0.30000000000000004,20>",
       "  parameters= 0.33333334 0.5 1.0000001 10.0000105"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    std::unique_ptr<CRuleBase> rb = numbersRuleBase(c.low, c.high, c.mid);
    const std::string text = written(*rb);
    EXPECT_EQ(c.context, lineFrom(text, " context="));
    EXPECT_EQ(c.parameters, lineFrom(text, "  parameters="));
    TempPath file;
    EXPECT_EQ("", roundtrip::roundTripFault(*rb, file.str(), false, 101));
  }
}

// Scale parameters read back as floats, and those of new settings are no
// floats: their line is left out, so that they read back exactly.
TEST(WriterNumbers, TheScaleLineIsWrittenUnlessTheScaleIsThatOfNewSettings) {
  const CScaleParams& d = defaultScaleParams;
  const CScaleParams fromFile = {roundtrip::single(d.m_smc2), roundtrip::single(d.m_bic1),
                                 roundtrip::single(d.m_mea1), roundtrip::single(d.m_centOfTerms)};
  const CScaleParams sevenDigits = {fromFile.m_smc2, fromFile.m_bic1, roundtrip::single(0.3040001),
                                    fromFile.m_centOfTerms};
  const CScaleParams noFloats = {0.1, 0.9, 0.3, 0.45};
  const struct {
    const char* name;
    const CScaleParams* scale;  // null: as the settings were made
    const char* line;           // "": none
    int points;                 // inputs at which the outputs are compared
  } cases[] = {
      {"new", nullptr, "", 101},
      {"set to the defaults", &d, "", 101},
      {"read from \"lingparams=0.05 0.304 0.4 0.94\"", &fromFile, " lingparams=0.05 0.304 0.4 0.94", 101},
      {"a float of seven digits", &sevenDigits, " lingparams=0.05 0.3040001 0.4 0.94", 101},
      // Read back as the nearest floats, which evaluate otherwise.
      {"no floats", &noFloats, " lingparams=0.1 0.3 0.45 0.9", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CRuleBase> rb = numbersRuleBase(0, 10, {1, 2, 3, 4});
    if (c.scale) {
      static_cast<CLinguisticSettings*>(rb->variableAt(0)->m_settings)->setScaleParams(*c.scale);
      checkTerms(rb.get());
    }
    EXPECT_EQ(c.line, lineFrom(written(*rb), " lingparams="));
    TempPath file;
    EXPECT_EQ("", roundtrip::roundTripFault(*rb, file.str(), false, c.points));
  }
}

// A number that the reader would refuse as it reads it back is refused, before
// anything is written, with a message that names the variable and the number
// as written as its text.
TEST(WriterNumbers, RefusesNumbersThatTheReaderWouldRefuseAndWritesNothing) {
  auto scale = [](double mea1, double centOfTerms) {
    return [=](CRuleBase& rb) {
      const CScaleParams p = {0.05, 0.94, mea1, centOfTerms};
      static_cast<CLinguisticSettings*>(rb.variableAt(0)->m_settings)->setScaleParams(p);
    };
  };
  auto userTerm = [](std::function<CFuzzySet*()> set) {
    return [=](CRuleBase& rb) { addUserTerm(rb.variableAt(0)->m_settings, names({"warm"}), set()); };
  };
  const struct {
    CInterval context;  // of x; y is over [0, 1]
    int discretization;
    std::function<void(CRuleBase&)> change;
    const char* message;
    const char* text;
  } cases[] = {
      // 99999 times the width is finite up to about 1.8e303.
      {{-8.9e302, 8.9e302}, 11, nullptr, "(saved)", ""},
      {{-9e302, 9e302}, 11, nullptr, "value does not read back: context of variable 'x'", "<-9e+302,9e+302>"},
      {{0, 1}, 1, nullptr, "value does not read back: discretization of variable 'x'", "1"},
      {{0, 1}, 100001, nullptr, "value does not read back: discretization of variable 'x'", "100001"},
      // 0.3 and 0.30000001 are the same float.
      {{0, 1},
       11,
       scale(0.3, 0.30000001),
       "value does not read back: scale of variable 'x'",
       "0.05 0.3 0.3 0.94"},
      {{0, 1},
       11,
       userTerm([] {
         CFuzzyTriangSet* set = new CFuzzyTriangSet(0, 0.5, 1, 0, 1);
         const double params[3] = {0, 0.5, 1e39};
         set->setParams(params);
         return set;
       }),
       "value does not read back: parameters of user term 'warm' of variable 'x'",
       "0 0.5 1e+39"},
      // A width of 1e-50 reads back as 0.
      {{0, 1},
       11,
       userTerm([] { return new CFuzzyGaussianSet(1e-50, 0.2, 0.4, 0.1, 0, 1); }),
       "value does not read back: parameters of user term 'warm' of variable 'x'",
       "1e-50 0.2 0.4 0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const char* varNames[] = {"x", "y"};
    const int roles[] = {0, 1};
    const CInterval bounds[] = {c.context, {0, 1}};
    const CUniverse contexts(bounds, 2);
    CRuleBase rb(1, 1, varNames, roles, &contexts, c.discretization);
    if (c.change) c.change(rb);

    TempPath missing;
    EXPECT_EQ(std::make_pair(std::string(c.message), std::string(c.text)), refusalOf(rb, missing.path()));
    if (std::string(c.message) == "(saved)") continue;
    EXPECT_NE(0, access(missing.path(), F_OK)) << "file made";
    TempPath present;
    std::ofstream(present.str()) << "kept";
    refusalOf(rb, present.path());
    EXPECT_EQ("kept", roundtrip::fileText(present.str()));
    char buffer[16] = {};
    FILE* stream = fmemopen(buffer, sizeof buffer - 1, "w");
    EXPECT_EQ(c.message, streamRefusal(rb, stream));
    std::fclose(stream);
    EXPECT_STREQ("", buffer);
    // The round trip takes the refusal of a scale as the reader's.
    if (c.message == std::string("value does not read back: scale of variable 'x'")) {
      EXPECT_EQ("", roundtrip::roundTripFault(rb, present.str(), false));
    }
  }
}

namespace {

// A rule base of one antecedent x (aliased by succedent y) with a user term,
// and one rule, for the text checks.
class TextCheck : public testing::Test {
 protected:
  void SetUp() override {
    settings = new CLinguisticSettings(0, 1);
    userTerm = new CNamedItem{names({"warm"}), new CFuzzyTriangSet(0, 0.5, 1, 0, 1)};
    settings->m_userTerms.setAtGrowing(0, userTerm);
    addAntecedent(rb, "x", settings, 11);
    addSuccedent(rb, "y", new CLinguisticSettings(0, 1), 11);
    addRule(rb, {"sm"}, {"bi"});
    sizeRuleBuffers(rb);
    rb.m_infMethod = LLogInfPreCrisp;
  }

  void setName(int variable, const char* name) {
    free(rb.variableAt(variable)->m_name);
    rb.variableAt(variable)->m_name = strdup(name);
  }
  void setUserTermNames(std::initializer_list<const char*> list) {
    freeNames(userTerm->m_names);
    userTerm->m_names = names(list);
  }
  void setTerm(int variable, const std::string& text) {
    CValue* value = valueAt(rb, rb.variableAt(variable)->m_ruleTerms.at(0));
    free(value->m_text);
    value->m_text = strdup(text.c_str());
  }
  void setDescription(const char* text) {
    free(rb.m_description);
    rb.m_description = strdup(text);
  }
  void makeAlias() {
    CVariable* y = rb.variableAt(-1);
    delete y->m_settings;
    y->m_settings = settings;
  }

  // "" when the text writes and reads back whole, else the refusal.
  std::string outcome() {
    TempPath file;
    std::pair<std::string, std::string> refusal = refusalOf(rb, file.path());
    if (refusal.first != "(saved)") return refusal.first + " [" + refusal.second + "]";
    return roundtrip::roundTripFault(rb, file.str(), false);
  }

  CRuleBase rb;
  CLinguisticSettings* settings;
  CNamedItem* userTerm;
};

}  // namespace

TEST_F(TextCheck, VariableNames) {
  const struct {
    const char* name;
    bool whole;
  } cases[] = {
      {"outside air ", true},
      {"speed (m/s)", true},
      {"a=b;#|\"", true},
      {"NumberOfRules=3", true},
      {"", false},
      {" x", false},
      {"a,b", false},
      {"a\tb", false},
      {"caf\xc3\xa9", false},
      {"myRULES", false},
      {"xsettings=linc", false},
      {"AntVariable2", false},
      {"UserTerm", false},
      {"a!COMMENT!", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setName(-1, c.name);
    EXPECT_EQ(c.whole ? "" : std::string("text does not read back: variable name [") + c.name + "]",
              outcome());
  }
}

TEST_F(TextCheck, AliasNames) {
  makeAlias();
  setName(0, "air (in");
  EXPECT_EQ("", outcome());
  for (const char* name : {"x ", "a)b"}) {
    setName(0, name);
    EXPECT_EQ(std::string("text does not read back: alias [") + name + "]", outcome());
  }
  // The reader looks an alias name up among the variables before it: here
  // it finds the first x, whose settings are not the alias's.
  setName(0, "x");
  int second = addAntecedent(rb, "x", new CLinguisticSettings(0, 1), 11);
  rb.variableAt(second)->m_ruleTerms.setAtGrowing(0, rb.internValue("sm", second));
  rb.variableAt(-1)->m_settings = rb.variableAt(second)->m_settings;
  EXPECT_EQ("text does not read back: alias [x]", outcome());
}

TEST_F(TextCheck, UserTermNames) {
  const struct {
    std::vector<const char*> names;
    const char* refused;  // null: reads back whole
  } cases[] = {
      {{"warm", "very warm", "w"}, nullptr},
      {{" lead", "b"}, nullptr},
      {{"", "b"}, nullptr},
      {{""}, nullptr},
      {{"a "}, "a "},
      {{"a", " b"}, " b"},
      {{"a", ""}, ""},
      {{"a,b"}, "a,b"},
      {{"a", "type=x"}, "type=x"},
      {{"End_UserTerm"}, "End_UserTerm"},
      {{"\xff"}, "\xff"},
  };
  setTerm(0, "me");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.size() > 0 ? c.names[0] : "");
    freeNames(userTerm->m_names);
    userTerm->m_names = new char*[c.names.size() + 1]();
    for (size_t k = 0; k < c.names.size(); ++k) userTerm->m_names[k] = strdup(c.names[k]);
    EXPECT_EQ(c.refused ? std::string("text does not read back: user-term name [") + c.refused + "]" : "",
              outcome());
  }
  setUserTermNames({});
  EXPECT_EQ("text does not read back: user-term name [(none)]", outcome());
}

TEST_F(TextCheck, Terms) {
  setName(0, "x");
  const struct {
    std::string term;
    bool whole;
  } cases[] = {
      {"sm or bi", true}, {"", false},         {"a\"b", false},
      {"\"", false},      {"me RULES", false}, {"SucVariable1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    setTerm(0, c.term);
    EXPECT_EQ(c.whole ? "" : "text does not read back: term [" + c.term + "]", outcome());
  }
}

TEST_F(TextCheck, Descriptions) {
  const struct {
    const char* text;
    bool whole;
  } cases[] = {
      {"one line", true},
      {"  leading and trailing blanks  ", true},
      {"\n\nblank lines around\n\n", true},
      {"CR LF\r\ninside", true},
      {"name=, settings=, UserTerm and \"quotes\"", true},
      {"\rleading CR", false},
      {"trailing CR\r", false},
      {"uses InfMethod=LLogInfCrisp", false},
      {"the RULES", false},
      {"!END_COMMENT! early", false},
      {"AntVariable1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    setDescription(c.text);
    EXPECT_EQ(c.whole ? "" : std::string("text does not read back: description [") + c.text + "]", outcome());
  }
}

TEST_F(TextCheck, ASetWithoutParametersIsRefused) {
  delete static_cast<CFuzzySet*>(userTerm->m_item);
  const double degrees[3] = {0, 1, 0};
  userTerm->m_item = new CFuzzyDiscreteSet(3, degrees, 0, 1);
  EXPECT_EQ("user-term set cannot be written [discrete]", outcome());
}
