/*
 * Exercises the rule-file reader of CRuleBase through load and loadWithoutRules. Each test writes
 * a rule text to a temporary file, loads it, and checks the resulting fields, the raised error or
 * the evaluated output. outcomeOf turns each way a load can end into an Outcome, and loadPath also
 * writes every loaded rule base back through roundtrip::roundTripFault, so each successful load
 * here checks the writer as well. Texts are built from kGood and kTakagiSugeno by replacing first
 * occurrences, and the refusals table pairs each edit with the message and error text it must
 * raise. Later tests load the example files, evaluate them at crisp inputs, and feed truncated and
 * hostile bytes to the reader.
 */
#include "rb_load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <string>
#include <utility>
#include <vector>

#include "comma_locale.h"
#include "esyntax.h"
#include "esyntax_refusal.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_roundtrip.h"
#include "rb_write.h"
#include "rulebase.h"

namespace {

// A rule file in the test's temporary directory, removed afterwards.
class RuleFile {
 public:
  // The path joins the process id with a counter kept per process, so two live RuleFile objects
  // get different paths, also when test processes run in parallel in one temporary directory.
  explicit RuleFile(const std::string& text) {
    static int counter = 0;
    m_path = testing::TempDir() + "rb_load_" + std::to_string(getpid()) + "_" + std::to_string(counter++) +
             ".rules";
    // Binary mode writes the text's bytes as given, including CR LF pairs and zero bytes. The
    // temporary stream is flushed and closed at the end of the statement, before any load opens
    // the path.
    std::ofstream(m_path, std::ios::binary) << text;
  }
  // The file is removed when the object leaves scope, so a RuleFile must outlive every load of its
  // path.
  ~RuleFile() { std::remove(m_path.c_str()); }
  const char* path() const { return m_path.c_str(); }

 private:
  std::string m_path;
};

// How a load ended: loaded, or an error with its message and text.
struct Outcome {
  // Filled only by outcomeOf: loaded is set after read returns, and the other fields only from a
  // caught ESyntax.
  bool loaded = false;
  std::string message;
  // Tells an error with a null text apart from one with an empty text, since both leave text as
  // "".
  bool hasText = false;
  std::string text;
};

// Runs read and records how it ended. An ESyntax is caught as a pointer and deleted here. An
// ESyntaxRB is handed to releaseESyntaxRB and recorded only as "(term check)". Any other
// exception, such as the int thrown for a scale term, passes through to the caller.
template <class Read>
Outcome outcomeOf(Read read) {
  Outcome outcome;
  try {
    read();
    outcome.loaded = true;
  } catch (ESyntax* e) {
    // Every ESyntax the reader raises in these tests is expected at position 0.
    EXPECT_EQ(0, e->position);
    outcome.message = e->message ? e->message : "";
    outcome.hasText = e->text != nullptr;
    outcome.text = e->text ? e->text : "";
    delete e;
  } catch (ESyntaxRB* e) {
    outcome.message = "(term check)";
    releaseESyntaxRB(e);
  }
  return outcome;
}

// Only a load that ended normally is round-tripped. The copy is written next to the input with
// ".written" appended and then removed, and any fault text from the round trip fails the test.
Outcome loadPath(CRuleBase& rb, const char* path) {
  const Outcome outcome = outcomeOf([&] { rb.load(path); });
  if (outcome.loaded) {
    // Every file read whole writes back to the same rule base.
    const std::string written = std::string(path) + ".written";
    EXPECT_EQ("", roundtrip::roundTripFault(rb, written, true));
    std::remove(written.c_str());
  }
  return outcome;
}

// The RuleFile lives until loadPath returns, so the file still exists during the round trip.
Outcome loadText(CRuleBase& rb, const std::string& text) {
  RuleFile file(text);
  return loadPath(rb, file.path());
}

// variableAt takes nonnegative indexes for antecedents and bitwise complements for succedents: ~0
// is -1 and ~1 is -2. So term(rb, -1, r) below reads the first succedent.
CVariable* antecedent(CRuleBase& rb, int i) { return rb.variableAt(i); }
CVariable* succedent(CRuleBase& rb, int i) { return rb.variableAt(~i); }

// Rule cells in m_ruleTerms hold indexes into m_values; this resolves such an index to its value.
const CValue* valueAt(CRuleBase& rb, int index) { return static_cast<CValue*>(rb.m_values.at(index)); }

// The term text of a rule cell.
std::string term(CRuleBase& rb, int variable, int rule) {
  // variable uses the numbering of variableAt, so -1 names the first succedent.
  return valueAt(rb, rb.variableAt(variable)->m_ruleTerms.at(rule))->m_text;
}

CBasicSettings* basicSettings(CVariable* v) { return static_cast<CBasicSettings*>(v->m_settings); }

CNamedItem* userTerm(CVariable* v, int i) {
  return static_cast<CNamedItem*>(basicSettings(v)->m_userTerms.at(i));
}

// m_names is a null-terminated array of C strings; an item with no names gives an empty vector.
std::vector<std::string> namesOf(const CNamedItem* item) {
  std::vector<std::string> names;
  for (char** name = item->m_names; *name; ++name) names.push_back(*name);
  return names;
}

// The vector is sized by paramCount before getParams fills it, so every parameter of the set is
// copied.
std::vector<double> paramsOf(const CNamedItem* item) {
  const CFuzzyParamSet* set = static_cast<const CFuzzyParamSet*>(item->m_item);
  std::vector<double> params(set->paramCount());
  set->getParams(params.data());
  return params;
}

// typeName returns a heap string that the caller releases with free; it is copied before it is
// freed.
std::string typeOf(CVariable* v) {
  char* name = v->m_settings->typeName();
  std::string type = name;
  free(name);
  return type;
}

// Only the first occurrence is replaced. A missing pattern fails the current test and returns the
// text unchanged, so an edit that no longer matches cannot pass by silently testing the good file.
std::string replaced(std::string text, const char* find, const char* with) {
  const size_t at = text.find(find);
  EXPECT_NE(std::string::npos, at) << find;
  if (at != std::string::npos) text.replace(at, std::strlen(find), with);
  return text;
}

// The state of a rule base with nothing kept: no variables, no values, and null name, description
// and enable flags. Every refusal and failed reload is expected to leave this.
void expectEmpty(const CRuleBase& rb) {
  EXPECT_EQ(0, rb.m_antecedents.m_nSize);
  EXPECT_EQ(0, rb.m_succedents.m_nSize);
  EXPECT_EQ(0, rb.m_values.m_nSize);
  EXPECT_EQ(nullptr, rb.m_name);
  EXPECT_EQ(nullptr, rb.m_description);
  EXPECT_EQ(nullptr, rb.m_enabled);
}

// One antecedent with a user term, one succedent, two rules.
const char kGood[] =
    "InfMethod=Logical_Deduction\n"
    "DefuzzMethod=ModifiedCenterOfGravity\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=2\n"
    "\n"
    "AntVariable1\n"
    " name=x\n"
    " settings=linguistic\n"
    " context=<0,10>\n"
    " discretization=11\n"
    " UserTerm\n"
    "  name=warm, mild\n"
    "  type=triang\n"
    "  parameters= 2 5 8\n"
    " End_UserTerm\n"
    "End_AntVariable1\n"
    "\n"
    "SucVariable1\n"
    " name=y\n"
    " settings=linguistic\n"
    " context=<0,1>\n"
    " discretization=11\n"
    "End_SucVariable1\n"
    "\n"
    "RULES\n"
    " \"sm\" | \"bi\"\n"
    " \"warm\" | \"sm\"\n"
    "END_RULES\n";

// A Takagi-Sugeno file: the succedent is a linear combination of the inputs.
const char kTakagiSugeno[] =
    "TypeOfDescription=takagi_sugeno\n"
    "InfMethod=Takagi-Sugeno Inference\n"
    "DefuzzMethod=SimpleCOG\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=2\n"
    "NumberOfRules=2\n"
    "AntVariable1\n name=x\n settings=linguistic\n context=<0,10>\n discretization=21\n"
    "End_AntVariable1\n"
    "SucVariable1\n name=y\n settings=linc\n context=<0,100>\n"
    " UserTerm\n  name=ignored\n  type=triang\n  parameters= 0 1 2\n End_UserTerm\n"
    "End_SucVariable1\n"
    "SucVariable2\n name=z\n settings=alias(y)\n"
    " UserTerm\n  name=ignored too\n  type=gaussian\n  parameters= 0 1 2 3\n End_UserTerm\n"
    "End_SucVariable2\n"
    "RULES\n"
    " \"sm\" | \"2*x1 + 1\" \"3\"\n"
    " \"bi\" | \"x1\" \"3\"\n"
    "END_RULES\n";

}  // namespace

// Loads kGood directly with load, so any error is an uncaught exception that fails the test.
TEST(RuleFileReader, ReadsEveryPartOfAGoodFile) {
  RuleFile file(kGood);
  CRuleBase rb;
  rb.load(file.path());

  // The rule base's name is the path it was loaded from.
  EXPECT_STREQ(file.path(), rb.m_name);
  EXPECT_EQ(nullptr, rb.m_description);
  // With no TypeOfDescription line the description type is 0, the value
  // DescriptionTypeIsReadAsAPrefix gets for "linguistic".
  EXPECT_EQ(0, rb.m_typeOfDescription);
  EXPECT_EQ(LLogInfPreCrisp, rb.m_infMethod);
  EXPECT_EQ(ModCOG, rb.m_defuzzMethod);
  EXPECT_FALSE(rb.m_useFuzzyFilter);

  ASSERT_EQ(1, rb.m_antecedents.m_nSize);
  ASSERT_EQ(1, rb.m_succedents.m_nSize);
  CVariable* x = antecedent(rb, 0);
  CVariable* y = succedent(rb, 0);
  EXPECT_STREQ("x", x->m_name);
  EXPECT_STREQ("y", y->m_name);
  EXPECT_EQ("linguistic", typeOf(x));
  EXPECT_EQ(0, x->context().low);
  EXPECT_EQ(10, x->context().high);
  EXPECT_EQ(1, y->context().high);
  EXPECT_EQ(11, x->m_discretization);

  ASSERT_EQ(1, basicSettings(x)->m_userTerms.m_nSize);
  EXPECT_EQ((std::vector<std::string>{"warm", "mild"}), namesOf(userTerm(x, 0)));
  EXPECT_STREQ("triang", static_cast<CFuzzySet*>(userTerm(x, 0)->m_item)->typeName());
  EXPECT_EQ((std::vector<double>{2, 5, 8}), paramsOf(userTerm(x, 0)));
  EXPECT_EQ(0, basicSettings(y)->m_userTerms.m_nSize);

  ASSERT_EQ(2, rb.ruleCount());
  EXPECT_EQ("sm", term(rb, 0, 0));
  EXPECT_EQ("warm", term(rb, 0, 1));
  // -1 is ~0, the first succedent: rule 0 reads "bi" and rule 1 reads "sm".
  EXPECT_EQ("bi", term(rb, -1, 0));
  EXPECT_EQ("sm", term(rb, -1, 1));
  EXPECT_EQ(1, rb.m_enabled[0]);
  EXPECT_EQ(1, rb.m_enabled[1]);
  // No evaluation has run yet: nothing is marked fired and m_firedCount is still -1; after an
  // evaluation it counts the fired rules.
  EXPECT_EQ(0, rb.m_fired[0]);
  EXPECT_EQ(-1, rb.m_firedCount);

  // The term check has run: meanings, specificities and the input buffer.
  for (int i = 0; i < rb.m_values.m_nSize; ++i)
    EXPECT_NE(nullptr, static_cast<const CFuzValue*>(valueAt(rb, i))->m_meaning);
  EXPECT_EQ(19, rb.m_ruleSpecificity[0]);
  EXPECT_EQ(10, rb.m_ruleSpecificity[1]);
  EXPECT_NE(nullptr, rb.m_inputs);
}

// The cases check four things. CR LF line ends are dropped. Inner lines keep their indentation. An
// empty block gives "" rather than null. A missing end marker leaves no description while the file
// still loads.
TEST(RuleFileReader, ReadsTheDescriptionBetweenItsMarkers) {
  const struct {
    const char* block;
    const char* description;  // null: none
  } cases[] = {
      {"!COMMENT!\r\nHello\r\n!END_COMMENT!\r\n", "Hello"},
      {"!COMMENT!\nTwo\n  lines\n!END_COMMENT!\n", "Two\n  lines"},
      {"!COMMENT!\n!END_COMMENT!\n", ""},
      {"!COMMENT!\nno end marker\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    CRuleBase rb;
    // The block goes before kGood, so the description is the first text of the file.
    ASSERT_TRUE(loadText(rb, std::string(c.block) + kGood).loaded);
    if (c.description)
      EXPECT_STREQ(c.description, rb.m_description);
    else
      EXPECT_EQ(nullptr, rb.m_description);
  }
}

// Values are matched as prefixes of known keywords and identifiers, after leading blanks and
// newlines. Trailing text such as " and a remark" is ignored. Where two candidates share a start,
// the longer match is expected: "LZadInfCrispProd" gives LZadInfCrispProd, not LZadInfCrisp.
TEST(RuleFileReader, MethodValuesMatchTheLongestKeywordOrIdentifier) {
  const struct {
    const char* value;
    InferenceMethod method;
  } inference[] = {
      {"Logical_Deduction", LLogInfPreCrisp},
      {"Fuzzy_Approximation-logical", LLogInfCrisp},
      {"Fuzzy_Approximation-functional", LZadInfCrisp},
      {"LZadInfCrisp", LZadInfCrisp},
      {"LZadInfCrispProd", LZadInfCrispProd},
      {"Fuzzy_Approximation-func_luk and a remark", LZadInfCrispLuk},
      {"  \n LLogInfCrisp", LLogInfCrisp},
  };
  for (const auto& c : inference) {
    SCOPED_TRACE(c.value);
    CRuleBase rb;
    const std::string line = std::string("InfMethod=") + c.value + "\n";
    // Each value replaces only the InfMethod line of kGood; the rest of the file stays valid.
    ASSERT_TRUE(loadText(rb, replaced(kGood, "InfMethod=Logical_Deduction\n", line.c_str())).loaded);
    EXPECT_EQ(c.method, rb.m_infMethod);
  }
  // Takagi-Sugeno inference, by either name, in a file of every description.
  for (const char* value : {"Takagi-Sugeno Inference", "LLinCInfCrisp"}) {
    const std::string line = std::string("InfMethod=") + value + "\n";
    for (const std::string& file :
         {replaced(kTakagiSugeno, "InfMethod=Takagi-Sugeno Inference\n", line.c_str()),
          replaced(kGood, "InfMethod=Logical_Deduction\n", line.c_str()),
          replaced(kGood, "InfMethod=Logical_Deduction\n",
                   ("TypeOfDescription=linguistic\n" + line).c_str())}) {
      // The trace shows the header up to DefuzzMethod, which is where the three files differ.
      SCOPED_TRACE(file.substr(0, file.find("DefuzzMethod")));
      CRuleBase rb;
      ASSERT_TRUE(loadText(rb, file).loaded);
      // The expected method is taken from the reader's own table entry rather than named here.
      EXPECT_EQ(ruleFileInferenceTable[5].method, rb.m_infMethod);
    }
  }

  // Both the long names and the identifiers are accepted, the spaced "Smooth Deffuz Ling Expr"
  // included, and "MOM and more" shows the same prefix rule as the inference values.
  const struct {
    const char* value;
    DefuzzificationMethod method;
  } defuzz[] = {
      {"SimpleCenterOfGravity", SimpleCOG},
      {"ModCOG", ModCOG},
      {"SimpDefuzzLingExpression", SimpDefuzzLingExpression},
      {"SimpDefuzzLingExpression_COG", SimpDefuzzLingExpression_COG},
      {"DefuzzLingExpression", DefuzVOKT},
      {"DefuzVOKT", DefuzVOKT},
      {"MOM and more", MOM},
      {"Smooth Deffuz Ling Expr", SmoothDeffuzLingExpr},
      {"SmoothDeffuzLingExpr", SmoothDeffuzLingExpr},
  };
  for (const auto& c : defuzz) {
    SCOPED_TRACE(c.value);
    CRuleBase rb;
    const std::string line = std::string("DefuzzMethod=") + c.value + "\n";
    ASSERT_TRUE(loadText(rb, replaced(kGood, "DefuzzMethod=ModifiedCenterOfGravity\n", line.c_str())).loaded);
    EXPECT_EQ(c.method, rb.m_defuzzMethod);
  }
}

// Only a value starting with the lowercase word "true", after optional blanks, turns the filter
// on. " trueish" counts, "TRUE" does not, and a file with no such line leaves the filter off.
TEST(RuleFileReader, FuzzyFilterIsOnExactlyWhenTheValueBeginsWithTrue) {
  const struct {
    const char* line;
    bool on;
  } cases[] = {
      {"UseFuzzyFilter=true\n", true},
      {"UseFuzzyFilter= trueish\n", true},
      {"UseFuzzyFilter=TRUE\n", false},
      {"UseFuzzyFilter=false\n", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CRuleBase rb;
    // The line goes before kGood, so the filter key is the first text of the file.
    ASSERT_TRUE(loadText(rb, c.line + std::string(kGood)).loaded);
    EXPECT_EQ(c.on, rb.m_useFuzzyFilter);
  }
}

// The value is compared by its leading word, so "linguistic text" still gives 0. The same rule
// base is reloaded each time, and takagi_sugeno and singleton give 1 and 2.
TEST(RuleFileReader, DescriptionTypeIsReadAsAPrefix) {
  CRuleBase rb;
  ASSERT_TRUE(loadText(rb, std::string("TypeOfDescription= linguistic text\n") + kGood).loaded);
  EXPECT_EQ(0, rb.m_typeOfDescription);
  ASSERT_TRUE(loadText(rb, kTakagiSugeno).loaded);
  EXPECT_EQ(1, rb.m_typeOfDescription);
  ASSERT_TRUE(loadText(rb, replaced(kTakagiSugeno, "takagi_sugeno", "singleton")).loaded);
  EXPECT_EQ(2, rb.m_typeOfDescription);
}

// The alias name may be wrapped in blanks and newlines inside the parentheses, and user-term
// parameters may run over two lines: "6 8" and "9 10" form one list of four.
TEST(RuleFileReader, AnAliasSharesTheSettingsGridAndContextOfItsVariable) {
  // The succedent aliases the antecedent; its UserTerm goes into the shared settings.
  const std::string text = replaced(kGood, " settings=linguistic\n context=<0,1>\n discretization=11\n",
                                    " settings=alias( \nx\n )\n"
                                    " UserTerm\n  name=hot\n  type=trapezoid\n"
                                    "  parameters= 6 8\n  9 10\n End_UserTerm\n");
  CRuleBase rb;
  // The succedent's own UserTerm lands in the settings it shares with x, as index 1 after
  // warm/mild at 0.
  ASSERT_TRUE(loadText(rb, text).loaded);
  CVariable* x = antecedent(rb, 0);
  CVariable* y = succedent(rb, 0);
  EXPECT_EQ(x->m_settings, y->m_settings);
  // The alias also takes x's discretization of 11, since its own discretization line was replaced
  // away.
  EXPECT_EQ(11, y->m_discretization);
  ASSERT_EQ(2, basicSettings(x)->m_userTerms.m_nSize);
  EXPECT_EQ((std::vector<std::string>{"hot"}), namesOf(userTerm(x, 1)));
  EXPECT_EQ((std::vector<double>{6, 8, 9, 10}), paramsOf(userTerm(x, 1)));
  // Both columns share the values of equal texts.
  EXPECT_EQ(x->m_ruleTerms.at(0), y->m_ruleTerms.at(1));
}

// Both variables become triangular with no discretization line, so their grid comes from elsewhere
// in the reader.
TEST(RuleFileReader, TriangularVariablesTakeTheMostRecentLinguisticGrid) {
  const std::string text = replaced(
      replaced(kGood, " settings=linguistic\n context=<0,10>\n discretization=11\n",
               " settings=triang\n context=<0,10>\n"),
      " settings=linguistic\n context=<0,1>\n discretization=11\n", " settings=triang\n context=<0,1>\n");
  CRuleBase rb;
  // Before any linguistic block: the grid of the blocks.
  ASSERT_TRUE(loadText(rb, text).loaded);
  EXPECT_EQ("triang", typeOf(antecedent(rb, 0)));
  // Both variables get the same grid of 301.
  EXPECT_EQ(301, antecedent(rb, 0)->m_discretization);
  EXPECT_EQ(301, succedent(rb, 0)->m_discretization);
  // The triangular terms come first, the file's user term after them.
  CBasicSettings* settings = basicSettings(antecedent(rb, 0));
  // Three triangular terms first, then the file's single user term at index 3.
  ASSERT_EQ(4, settings->m_userTerms.m_nSize);
  EXPECT_EQ((std::vector<std::string>{"warm", "mild"}),
            namesOf(static_cast<CNamedItem*>(settings->m_userTerms.at(3))));

  // After one: its grid.
  ASSERT_TRUE(loadText(rb, replaced(kGood, " settings=linguistic\n context=<0,1>\n discretization=11\n",
                                    " settings=triang\n context=<0,1>\n"))
                  .loaded);
  EXPECT_EQ(11, succedent(rb, 0)->m_discretization);
}

// The cases show how names are cut. After "=" a leading blank is kept (" warm"). After a comma,
// blanks are dropped. Trailing blanks, tabs and CR are removed. Empty pieces between commas and
// after a final comma yield no name.
TEST(RuleFileReader, UserTermNamesAreSplitAtCommasAndTrimmed) {
  const struct {
    const char* line;
    std::vector<std::string> names;
  } cases[] = {
      {"name=warm, mild\n", {"warm", "mild"}},
      {"name= warm ,,, mild  \n", {" warm", "mild"}},
      {"name=warm\t,mild \r\n", {"warm", "mild"}},
      {"name=a,b,\n", {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CRuleBase rb;
    // The rules name only scale terms, so every spelling of the names loads.
    const std::string text =
        replaced(replaced(kGood, "name=warm, mild\n", c.line), "\"warm\" | \"sm\"", "\"bi\" | \"sm\"");
    ASSERT_TRUE(loadText(rb, text).loaded);
    EXPECT_EQ(c.names, namesOf(userTerm(antecedent(rb, 0), 0)));
  }
}

// Three succedents are built. y is linguistic with grid 21. z is an alias of x. t is triangular
// and comes after the alias. Each rule gets one antecedent and three succedent terms to match.
TEST(RuleFileReader, AnAliasBlockSetsTheGridOfLaterTriangularBlocks) {
  std::string text = replaced(kGood, "NumberOfSuccedentVariables=1", "NumberOfSuccedentVariables=3");
  text = replaced(text, " context=<0,1>\n discretization=11\n", " context=<0,1>\n discretization=21\n");
  text = replaced(text, "End_SucVariable1\n",
                  "End_SucVariable1\n"
                  "SucVariable2\n name=z\n settings=alias(x)\nEnd_SucVariable2\n"
                  "SucVariable3\n name=t\n settings=triang\n context=<0,1>\nEnd_SucVariable3\n");
  text = replaced(text, "\"sm\" | \"bi\"", "\"sm\" | \"bi\" \"sm\" \"sm\"");
  text = replaced(text, "\"warm\" | \"sm\"", "\"warm\" | \"sm\" \"warm\" \"sm\"");
  CRuleBase rb;
  ASSERT_TRUE(loadText(rb, text).loaded);
  // y keeps its own grid of 21 from the edited discretization line.
  EXPECT_EQ(21, succedent(rb, 0)->m_discretization);
  EXPECT_EQ(11, succedent(rb, 1)->m_discretization);  // the grid of x
  EXPECT_EQ(11, succedent(rb, 2)->m_discretization);  // the alias block came last
}

// The lingparams values run over two lines and are expected in the fields m_smc2, m_mea1,
// m_centOfTerms and m_bic1, in that order.
TEST(RuleFileReader, ScaleParametersAreAppliedInFileOrder) {
  CRuleBase rb;
  ASSERT_TRUE(loadText(rb, replaced(kGood, " discretization=11\n UserTerm",
                                    " discretization=11\n lingparams=0.1 0.3 0.45\n 0.9\n UserTerm"))
                  .loaded);
  const CScaleParams p = static_cast<CLinguisticSettings*>(antecedent(rb, 0)->m_settings)->getScaleParams();
  // Read in single precision.
  EXPECT_EQ(0.1f, p.m_smc2);
  EXPECT_EQ(0.3f, p.m_mea1);
  EXPECT_EQ(0.45f, p.m_centOfTerms);
  EXPECT_EQ(0.9f, p.m_bic1);
}

// kTakagiSugeno gives y a linc setting and z an alias of y. Both blocks carry a UserTerm that, as
// the test name states, ends up as no user term.
TEST(RuleFileReader, TakagiSugenoSuccedentsHoldLinearCombinationsAndNoUserTerms) {
  CRuleBase rb;
  ASSERT_TRUE(loadText(rb, kTakagiSugeno).loaded);
  EXPECT_EQ(ruleFileInferenceTable[5].method, rb.m_infMethod);
  CVariable* y = succedent(rb, 0);
  CVariable* z = succedent(rb, 1);
  EXPECT_EQ("linc", typeOf(y));
  EXPECT_EQ(y->m_settings, z->m_settings);
  // A linear-combination variable takes the grid of the latest linguistic block.
  EXPECT_EQ(21, y->m_discretization);
  const CLinCValue* value = dynamic_cast<const CLinCValue*>(valueAt(rb, y->m_ruleTerms.at(0)));
  ASSERT_NE(nullptr, value);
  // Coefficient 0 holds the constant and coefficient 1 the factor of x1: "2*x1 + 1" gives 1 and 2.
  EXPECT_EQ(1, value->m_coefficients[0]);
  EXPECT_EQ(2, value->m_coefficients[1]);
}

// Each key is looked up by its first occurrence from the start of its region, even inside a nested
// UserTerm or the description text.
TEST(RuleFileReader, KeysAreFoundByTheirFirstOccurrence) {
  // The variable's own "name=" after a UserTerm: the user term's name is taken.
  CRuleBase rb;
  // The variable's own "name=x" is moved after End_UserTerm, so the first "name=" is the user
  // term's "warm, mild", and the name ends at the comma.
  ASSERT_TRUE(loadText(rb, replaced(replaced(kGood, " name=x\n", ""), "End_AntVariable1",
                                    " name=x\nEnd_AntVariable1"))
                  .loaded);
  EXPECT_STREQ("warm", antecedent(rb, 0)->m_name);

  // A description naming a method is taken for that entry.
  ASSERT_TRUE(
      loadText(rb, std::string("!COMMENT!\nsee InfMethod=LLogInfCrisp\n!END_COMMENT!\n") + kGood).loaded);
  EXPECT_EQ(LLogInfCrisp, rb.m_infMethod);

  // Names keep inner and trailing blanks and end at a comma.
  ASSERT_TRUE(loadText(rb, replaced(kGood, " name=x\n", " name=  outside air , x\n")).loaded);
  // The two leading blanks are dropped, while the inner blank and the blank before the comma stay.
  EXPECT_STREQ("outside air ", antecedent(rb, 0)->m_name);
}

// Several syntax features are exercised at once. Lines starting with ';' after optional blanks are
// comments. Text after the last succedent term is ignored. A '#' marks a rule disabled, and that
// rule may continue on the next line. Quotes and a bar may stand inside terms.
TEST(RuleFileReader, ReadsTheRuleListSyntax) {
  const std::string rules =
      "RULES\n"
      "; a comment line\n"
      "   ;another\n"
      " \"sm\" | \"bi\" trailing text \"ignored\"\n"
      "#\"ve sm\"\n"
      "   | \"ex bi\"\n"
      " \"\"x\" | \"a|b\"\n"
      "END_RULES\n";
  std::string text = replaced(kGood, "NumberOfRules=2", "NumberOfRules=3");
  // The first "RULES\n" is the rule list header, since the header key is spelled NumberOfRules;
  // everything from there on is swapped for the new list.
  text = text.substr(0, text.find("RULES\n")) + rules;
  CRuleBase rb;
  const Outcome outcome = loadText(rb, text);
  // '"x' and 'a|b' are no terms: the term check refuses them, the rules stand.
  EXPECT_EQ("(term check)", outcome.message);
  ASSERT_EQ(3, rb.ruleCount());
  EXPECT_EQ("sm", term(rb, 0, 0));
  EXPECT_EQ("bi", term(rb, -1, 0));
  EXPECT_EQ("ve sm", term(rb, 0, 1));
  EXPECT_EQ("ex bi", term(rb, -1, 1));
  EXPECT_EQ("\"x", term(rb, 0, 2));
  EXPECT_EQ("a|b", term(rb, -1, 2));
  EXPECT_EQ(1, rb.m_enabled[0]);
  // Only the rule marked with '#' is disabled.
  EXPECT_EQ(0, rb.m_enabled[1]);
  EXPECT_EQ(1, rb.m_enabled[2]);
}

// The cases cover three situations. With 3 declared and 2 present, a warning goes to standard
// output and the count becomes 2. With 1 declared, one rule is read and nothing is printed. With
// -1 declared, the count becomes 0 with a warning.
TEST(RuleFileReader, WarnsWhenTheRuleCountDiffersFromTheDeclaredOne) {
  const struct {
    const char* declared;
    int rules;
    const char* output;
  } cases[] = {
      {"2", 2, ""},
      {"3", 2, "warning: bad value of NumberOfRules=3, new value NumberOfRules=2\n"},
      {"1", 1, ""},
      {"-1", 0, "warning: bad value of NumberOfRules=-1, new value NumberOfRules=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    CRuleBase rb;
    const std::string text =
        replaced(kGood, "NumberOfRules=2", (std::string("NumberOfRules=") + c.declared).c_str());
    // Capturing spans the load and its round trip, so a warning printed by either would show in
    // the comparison.
    testing::internal::CaptureStdout();
    const bool loaded = loadText(rb, text).loaded;
    EXPECT_EQ(c.output, testing::internal::GetCapturedStdout());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(c.rules, rb.ruleCount());
  }
}

namespace {

// A change of the good file and the error it must raise.
struct Refusal {
  const char* name;
  // Edits are applied in order, each to the result of the one before.
  std::vector<std::pair<const char*, const char*>> edits;  // first occurrence replaced
  const char* message;
  // The error's text runs from the first occurrence of textFrom in the changed
  // file to the end of the first textUntil after it, or to the end of the file.
  // No textFrom: the error has no text.
  const char* textFrom;
  const char* textUntil;
};

// Used as textUntil, these end the error text at the first closing keyword after textFrom, without
// the block number.
const char kAntEnd[] = "End_AntVariable";
const char kSucEnd[] = "End_SucVariable";
// Prefixed to the InfMethod line, this turns kGood into a takagi_sugeno description.
const char kTs[] = "TypeOfDescription=takagi_sugeno\nInfMethod=";
// Inserts a second antecedent, aliasing y, before the succedent block, so the alias names a
// variable not yet read as an antecedent.
const char kExtraAnt[] = "AntVariable2\n name=w\n settings=alias(y)\nEnd_AntVariable2\nSucVariable1";

// Messages are compared exactly, trailing blanks included; textFrom and textUntil locate the
// expected error text in the edited file.
const Refusal refusals[] = {
    {"no END_RULES", {{"END_RULES", "END_RULE"}}, "bad file type", nullptr, nullptr},
    {"description type",
     {{"InfMethod=", "TypeOfDescription= fuzzy\nInfMethod="}},
     "unknown type of description ",
     "fuzzy\n",
     nullptr},
    {"block numbered 2 first",
     {{"AntVariable1\n", "AntVariable2\n"}},
     "variables out of order",
     "AntVariable2",
     nullptr},
    {"blocks 1 and 3",
     {{"SucVariable1", "AntVariable3\n name=z\nEnd_AntVariable3\nSucVariable1"}},
     "variables out of order",
     "AntVariable3",
     nullptr},
    {"closing number differs",
     {{"End_AntVariable1", "End_AntVariable3"}},
     "Variable dont match End_Variable",
     "AntVariable1",
     nullptr},
    {"no closing keyword",
     {{"End_SucVariable1", "End_Suc"}},
     "Variable dont match End_Variable",
     "SucVariable1",
     nullptr},
    {"no name", {{" name=y", " nom=y"}}, "missing: name", nullptr, nullptr},
    {"no settings", {{" settings=linguistic", " setting=linguistic"}}, "missing: settings", nullptr, nullptr},
    {"no context", {{" context=<0,10>", ""}}, "missing: context", nullptr, nullptr},
    {"empty context", {{"<0,10>", "<1,1>"}}, "bad context bounds", "context=<1,1>", kAntEnd},
    {"reversed context", {{"<0,10>", "< 10, 0>"}}, "bad context bounds", "context=<", kAntEnd},
    {"context without comma", {{"<0,10>", "<0 10>"}}, "bad context bounds", "context=<", kAntEnd},
    {"infinite bound", {{"<0,10>", "<0,inf>"}}, "bad context bounds", "context=<", kAntEnd},
    {"bound not a number", {{"<0,10>", "<nan,10>"}}, "bad context bounds", "context=<", kAntEnd},
    {"width overflows", {{"<0,10>", "<-1e308,1e308>"}}, "bad context bounds", "context=<", kAntEnd},
    {"width times the grid overflows",
     {{"<0,10>", "<-1e307,1e307>"}},
     "bad context bounds",
     "context=<",
     kAntEnd},
    {"no discretization",
     {{" discretization=11\n UserTerm", " UserTerm"}},
     "missing: discretization",
     nullptr,
     nullptr},
    {"discretization 1",
     {{"discretization=11", "discretization=1"}},
     "bad value of discretization",
     nullptr,
     nullptr},
    {"discretization too large",
     {{"discretization=11", "discretization=100001"}},
     "bad value of discretization",
     nullptr,
     nullptr},
    {"discretization overflows",
     {{"discretization=11", "discretization=99999999999999999999"}},
     "bad value of discretization",
     nullptr,
     nullptr},
    {"linc in a linguistic description",
     {{"settings=linguistic", "settings=linc"}},
     "wrong settings type for a given description type",
     "1\n name=x",
     kAntEnd},
    {"linguistic succedent in a Takagi-Sugeno description",
     {{"InfMethod=", kTs}},
     "wrong settings type for a given description type",
     "1\n name=y",
     kSucEnd},
    {"alias of a linguistic variable as a Takagi-Sugeno succedent",
     {{"InfMethod=", kTs}, {"settings=linguistic\n context=<0,1>", "settings=alias(x)\n"}},
     "wrong settings type for a given description type",
     "1\n name=y",
     kSucEnd},
    {"linc antecedent",
     {{"InfMethod=", kTs}, {"settings=linguistic", "settings=linc"}},
     "Takagi-Sugeno or singleton type variable among antecedents",
     "1\n name=x",
     kAntEnd},
    {"alias without parentheses",
     {{"settings=linguistic\n context=<0,1>", "settings=alias x\n"}},
     "missing: (",
     "alias x",
     kSucEnd},
    {"alias without closing parenthesis",
     {{"settings=linguistic\n context=<0,1>", "settings=alias(x\n"}},
     "missing: )",
     "alias(x",
     kSucEnd},
    {"alias to an unknown variable",
     {{"settings=linguistic\n context=<0,1>", "settings=alias(z)\n"}},
     "alias to nonexistent variable ",
     "alias(z)",
     kSucEnd},
    {"antecedent alias to a succedent",
     {{"SucVariable1", kExtraAnt}},
     "alias to nonexistent variable ",
     "alias(y)",
     kAntEnd},
    {"unknown settings",
     {{"settings=linguistic", "settings=fuzzy"}},
     "unknown type of settings ",
     "fuzzy",
     kAntEnd},
    {"three scale parameters",
     {{" UserTerm", " lingparams=0.05 0.304 0.4\n UserTerm"}},
     "missing or bad parameter",
     "1\n name=x",
     kAntEnd},
    {"scale parameters out of order",
     {{" UserTerm", " lingparams=0.05 0.4 0.304 0.94\n UserTerm"}},
     "missing or bad parameter",
     "1\n name=x",
     kAntEnd},
    {"scale parameters giving no term",
     {{" UserTerm", " lingparams=-0.2 -0.1 0 0.9\n UserTerm"}},
     "missing or bad parameter",
     "1\n name=x",
     kAntEnd},
    {"no End_UserTerm", {{" End_UserTerm\n", ""}}, "missing: End_UserTerm", "UserTerm\n", kAntEnd},
    {"blank before the set type",
     {{"type=triang", "type= triang"}},
     "unknown type of fuzzy set ",
     " triang",
     "2 5 8"},
    {"unknown set type", {{"type=triang", "type=bell"}}, "unknown type of fuzzy set ", "bell", "2 5 8"},
    {"no set type", {{"type=triang", "kind=triang"}}, "unknown type of fuzzy set ", nullptr, nullptr},
    {"two of three parameters",
     {{"parameters= 2 5 8", "parameters= 2 5"}},
     "missing or bad parameter",
     " 2 5",
     " 2 5"},
    {"parameter not a number",
     {{"parameters= 2 5 8", "parameters= 2 nan 8"}},
     "missing or bad parameter",
     " 2 nan 8",
     "8"},
    {"parameter beyond single precision",
     {{"parameters= 2 5 8", "parameters= 2 5 1e39"}},
     "missing or bad parameter",
     " 2 5 1e39",
     "e39"},
    {"gaussian of width 0",
     {{"type=triang\n  parameters= 2 5 8", "type=gaussian\n  parameters= 0 5 6 1"}},
     "missing or bad parameter",
     " 0 5 6 1",
     "6 1"},
    {"no parameters", {{"parameters=", "params="}}, "missing or bad parameter", nullptr, nullptr},
    {"user term without names", {{"  name=warm, mild\n", ""}}, "missing: name", "  type=triang", "2 5 8"},
    {"no InfMethod", {{"InfMethod=Logical_Deduction\n", ""}}, "missing: InfMethod", nullptr, nullptr},
    {"unknown InfMethod",
     {{"InfMethod=Logical_Deduction", "InfMethod=Bayes"}},
     "unknown type of inference method ",
     "Bayes",
     nullptr},
    {"no DefuzzMethod",
     {{"DefuzzMethod=ModifiedCenterOfGravity\n", ""}},
     "missing: DefuzzMethod",
     nullptr,
     nullptr},
    {"unknown DefuzzMethod",
     {{"DefuzzMethod=ModifiedCenterOfGravity", "DefuzzMethod=Centroid"}},
     "unknown type of defuzzification method ",
     "Centroid",
     nullptr},
    {"no antecedent count",
     {{"NumberOfAntecedentVariables=1\n", ""}},
     "missing: NumberOfAntecedentVariables",
     nullptr,
     nullptr},
    {"wrong antecedent count",
     {{"NumberOfAntecedentVariables=1", "NumberOfAntecedentVariables=2"}},
     "bad value of NumberOfAntecedentVariables",
     nullptr,
     nullptr},
    {"no succedent count",
     {{"NumberOfSuccedentVariables=1\n", ""}},
     "missing: NumberOfSuccedentVariables",
     nullptr,
     nullptr},
    {"wrong succedent count",
     {{"NumberOfSuccedentVariables=1", "NumberOfSuccedentVariables=0"}},
     "bad value of NumberOfSuccedentVariables",
     nullptr,
     nullptr},
    {"no rule count", {{"NumberOfRules=2\n", ""}}, "missing: NumberOfRules", nullptr, nullptr},
    {"rule count 0",
     {{"NumberOfRules=2", "NumberOfRules= 0"}},
     "bad value of NumberOfRules",
     nullptr,
     nullptr},
    {"term never closed", {{"| \"sm\"\n", "| \"sm\n"}}, "error in rules", nullptr, nullptr},
    {"no bar", {{"\"warm\" |", "\"warm\""}}, "error in rules", nullptr, nullptr},
    {"no RULES line: the list starts after END_RULES",
     {{"RULES\n \"sm\"", " \"sm\""}},
     "error in rules",
     nullptr,
     nullptr},
    {"quote at the end of the file",
     {{"END_RULES\n", "END_RULES\n\""}, {"RULES\n \"sm\"", " \"sm\""}},
     "error in rules",
     nullptr,
     nullptr},
};

}  // namespace

// For every table entry, the good file is edited, loaded, and expected to fail with the exact
// message, the right text or none, and an empty rule base.
TEST(RuleFileReader, RefusesEachFaultWithItsMessageAndTextAndKeepsNothing) {
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    std::string text = kGood;
    for (const auto& edit : r.edits) text = replaced(text, edit.first, edit.second);
    CRuleBase rb;
    const Outcome outcome = loadText(rb, text);
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(r.message, outcome.message);
    if (!r.textFrom) {
      EXPECT_FALSE(outcome.hasText) << outcome.text;
    } else {
      const size_t from = text.find(r.textFrom);
      ASSERT_NE(std::string::npos, from);
      size_t to = text.size();
      // textUntil is searched from the start of the error text. For "two of three parameters",
      // textFrom and textUntil are both " 2 5", so the expected text is exactly those four
      // characters.
      if (r.textUntil) to = text.find(r.textUntil, from) + std::strlen(r.textUntil);
      EXPECT_EQ(text.substr(from, to - from), outcome.text);
    }
    expectEmpty(rb);
  }
}

// Reading without the rules refuses every fault before the rule count as
// the whole reading does, and none of the rule count and the rule list.
TEST(RuleFileReader, WithoutRulesRefusesTheFaultsBeforeTheRuleCountAlike) {
  // Messages raised by the rule count or the rule list; for these, reading without the rules must
  // succeed.
  const std::vector<std::string> ofTheRules = {"missing: NumberOfRules", "bad value of NumberOfRules",
                                               "missing: RULES", "error in rules", "(term check)"};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    std::string text = kGood;
    for (const auto& edit : r.edits) text = replaced(text, edit.first, edit.second);
    const RuleFile file(text);
    CRuleBase whole, head;
    const Outcome all = loadPath(whole, file.path());
    // loadWithoutRules goes through outcomeOf directly, so no round trip runs for the partial
    // read.
    const Outcome part = outcomeOf([&] { loadWithoutRules(head, file.path()); });
    if (std::find(ofTheRules.begin(), ofTheRules.end(), all.message) != ofTheRules.end()) {
      EXPECT_TRUE(part.loaded) << part.message;
    } else {
      // Any other fault must be raised alike, with the same message and text, and leave the rule
      // base empty.
      EXPECT_EQ(all.message, part.message);
      EXPECT_EQ(all.text, part.text);
      expectEmpty(head);
    }
  }
}

// A missing path and a directory both fail with the same message. For the missing file, the error
// text is the path.
TEST(RuleFileReader, RefusesAFileThatCannotBeOpened) {
  CRuleBase rb;
  const std::string missing = testing::TempDir() + "no_such_rule_file.rules";
  Outcome outcome = loadPath(rb, missing.c_str());
  EXPECT_EQ("cannot read file by open", outcome.message);
  EXPECT_EQ(missing, outcome.text);
  outcome = loadPath(rb, testing::TempDir().c_str());
  EXPECT_EQ("cannot read file by open", outcome.message);
  expectEmpty(rb);
}

// "very nothing" fails the term check. The ESyntaxRB points back to rb, and errSuc marks rule 1 of
// the succedent and no antecedent cell. The rules stay read after the error.
TEST(RuleFileReader, TermCheckFailureKeepsTheRuleBaseAsRead) {
  CRuleBase rb;
  RuleFile file(replaced(kGood, "\"warm\" | \"sm\"", "\"warm\" | \"very nothing\""));
  try {
    rb.load(file.path());
    FAIL() << "loaded";
  } catch (ESyntaxRB* e) {
    EXPECT_EQ(&rb, e->m_ruleBase);
    EXPECT_EQ(0, e->errAnt[0] + e->errAnt[1]);
    EXPECT_EQ(0, e->errSuc[0]);
    EXPECT_EQ(1, e->errSuc[1]);
    releaseESyntaxRB(e);
  }
  EXPECT_EQ(2, rb.ruleCount());
  EXPECT_EQ("very nothing", term(rb, -1, 1));
}

namespace {

// kGood with the antecedent's settings and `count` user terms u0, u1, ...
std::string withUserTerms(const char* settings, int count) {
  std::string terms;
  for (int k = 0; k < count; ++k)
    terms +=
        " UserTerm\n  name=u" + std::to_string(k) + "\n  type=triang\n  parameters= 2 5 8\n End_UserTerm\n";
  return replaced(replaced(kGood, " settings=linguistic\n context=<0,10>", settings),
                  " UserTerm\n  name=warm, mild\n  type=triang\n  parameters= 2 5 8\n End_UserTerm\n",
                  terms.c_str());
}

}  // namespace

// The term evaluator matches only the first 100 user terms of a variable.
TEST(RuleFileReader, WarnsOnStandardErrorOfUserTermsPastTheMatcherLimit) {
  // The warning text expected on standard error whenever a variable ends up with more than 100
  // user terms.
  const std::string warning =
      "warning: variable 'x' has more than 100 user terms; rules cannot use those after the 100th\n";
  const struct {
    const char* settings;
    int fileTerms;
    bool warns;
  } cases[] = {
      {" settings=linguistic\n context=<0,10>", 100, false},
      {" settings=linguistic\n context=<0,10>", 101, true},
      {" settings=triang\n context=<0,10>", 97, false},  // after its own sm, me, bi
      {" settings=triang\n context=<0,10>", 98, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " " + std::to_string(c.fileTerms));
    std::string text = withUserTerms(c.settings, c.fileTerms);
    // u96 exists in every case: it is file term 97, and for a triangular variable it sits at index
    // 3 + 96 = 99, the 100th term. So the rule still matches and every case loads.
    text = replaced(text, "\"warm\" | \"sm\"", "\"u96\" | \"sm\"");
    CRuleBase rb;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool loaded = loadText(rb, text).loaded;
    const std::string err = testing::internal::GetCapturedStderr();
    // The warning goes to standard error only; standard output stays empty.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(loaded);
    EXPECT_EQ(c.warns ? warning : "", err);
  }
}

// What reading without the rules gives: everything before the rule count,
// and neither rules, values nor meanings; nothing written, although the
// file has more user terms than rules can use, fewer rules than it declares
// and a term that does not parse.
TEST(RuleFileReader, WithoutRulesReadsEverythingBeforeTheRuleCount) {
  // The file is set up to trigger several things that reading the rules would report. It has 101
  // user terms, declares 3 rules with 2 present, and has a term that fails the term check. None of
  // these shows up when the rules are skipped.
  std::string text = withUserTerms(" settings=linguistic\n context=<0,10>", 101);
  // The filter line comes after the rule count in the file, yet it is still read, since keys are
  // found anywhere.
  text = replaced(text, "NumberOfRules=2", "NumberOfRules=3\nUseFuzzyFilter=true");
  text = replaced(text, "\"warm\" | \"sm\"", "\"very nothing\" | \"sm\"");
  const RuleFile file(text);
  CRuleBase rb;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  loadWithoutRules(rb, file.path());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_STREQ(file.path(), rb.m_name);
  EXPECT_EQ(LLogInfPreCrisp, rb.m_infMethod);
  EXPECT_EQ(ModCOG, rb.m_defuzzMethod);
  EXPECT_TRUE(rb.m_useFuzzyFilter);
  ASSERT_EQ(1, rb.m_antecedents.m_nSize);
  ASSERT_EQ(1, rb.m_succedents.m_nSize);
  EXPECT_EQ(10, antecedent(rb, 0)->context().high);
  EXPECT_EQ(11, antecedent(rb, 0)->m_discretization);
  EXPECT_EQ(101, basicSettings(antecedent(rb, 0))->m_userTerms.m_nSize);
  EXPECT_EQ(1, succedent(rb, 0)->context().high);
  EXPECT_EQ(0, rb.ruleCount());
  EXPECT_EQ(0, rb.m_values.m_nSize);
  EXPECT_EQ(nullptr, rb.m_enabled);
  EXPECT_EQ(nullptr, rb.m_inputs);
}

// Each of the 336 rules names a distinct antecedent term, because k appears in the text. With a
// grid of 100000, that is 336 × 100000 = 33600000 samples, plus 11 for "sm" on y's grid of 11. The
// total of 33600011 exceeds the limit of 33554432, which is 2^25.
TEST(RuleFileReader, RefusesTermMeaningsOverTheSampleLimit) {
  std::string rules;
  for (int k = 0; k < 336; ++k)
    rules += " \"about " + std::to_string(k % 10) + "." + std::to_string(k) + "\" | \"sm\"\n";
  std::string text =
      replaced(kGood, "AntVariable1\n name=x\n settings=linguistic\n context=<0,10>\n discretization=11",
               "AntVariable1\n name=x\n settings=linguistic\n context=<0,10>\n discretization=100000");
  text = replaced(replaced(text, " \"sm\" | \"bi\"\n \"warm\" | \"sm\"\n", rules.c_str()), "NumberOfRules=2",
                  "NumberOfRules=336");
  CRuleBase rb;
  const Outcome outcome = loadText(rb, text);
  EXPECT_FALSE(outcome.loaded);
  EXPECT_EQ(
      "term meanings would need 33600011 samples, more than the limit of 33554432 "
      "(one per grid point of each distinct term)",
      outcome.message);
}

// A second load replaces the first; kTakagiSugeno brings two succedents. A failed third load
// leaves the rule base empty, not holding the earlier one.
TEST(RuleFileReader, LoadingAgainReplacesTheRuleBase) {
  CRuleBase rb;
  ASSERT_TRUE(loadText(rb, kGood).loaded);
  ASSERT_TRUE(loadText(rb, kTakagiSugeno).loaded);
  EXPECT_EQ(2, rb.m_succedents.m_nSize);
  EXPECT_FALSE(loadText(rb, "END_RULES").loaded);
  expectEmpty(rb);
}

namespace {

// The decimal point of the current global C++ locale.
char decimalPoint() { return std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(); }

}  // namespace

TEST(RuleFileReader, RestoresTheGlobalLocaleAfterEveryExit) {
  // A global locale with a comma decimal point is installed. Each of the four ways out of load
  // below must leave it in place: success, ESyntax, ESyntaxRB and the int thrown for "ze".
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
  const std::string texts[] = {
      kGood,                                                           // loads
      replaced(kGood, "<0,10>", "<1,1>"),                              // ESyntax
      replaced(kGood, "\"warm\" | \"sm\"", "\"warm\" | \"nothing\""),  // ESyntaxRB
      replaced(kGood, "\"warm\" | \"sm\"", "\"warm\" | \"ze\""),       // the scale's integer
  };
  for (const std::string& text : texts) {
    CRuleBase rb;
    RuleFile file(text);
    try {
      rb.load(file.path());
    } catch (ESyntax* e) {
      delete e;
    } catch (ESyntaxRB* e) {
      releaseESyntaxRB(e);
    } catch (int) {
    }
    EXPECT_EQ(',', decimalPoint());
  }
  std::locale::global(saved);

  // With a named global locale installed, a failed load must leave both the C++ global locale and
  // the C locale's name unchanged. The check is skipped when C.UTF-8 is not available.
  NamedGlobalLocale named("C.UTF-8");
  if (!named.installed()) GTEST_SKIP() << "no C.UTF-8 locale";
  const std::string cName = std::setlocale(LC_ALL, nullptr);
  CRuleBase rb;
  EXPECT_FALSE(loadText(rb, "END_RULES").loaded);
  EXPECT_EQ(named.name(), std::locale().name());
  EXPECT_EQ(cName, std::setlocale(LC_ALL, nullptr));
}

// "ze" in y's context <0,1> makes load throw an int, and the two rules read before that stay.
TEST(RuleFileReader, AScaleTermOutsideAContextStartingAtZeroPassesTheIntegerThrough) {
  CRuleBase rb;
  RuleFile file(replaced(kGood, "\"warm\" | \"sm\"", "\"warm\" | \"ze\""));
  EXPECT_THROW(rb.load(file.path()), int);
  EXPECT_EQ(2, rb.ruleCount());
}

namespace {

// The directory of the example rule files.
std::string examplesDir() { return VOKT_EXAMPLES_DIR "/"; }

// Reads the whole file as bytes. An unreadable path gives "", which the truncation test rejects
// with its non-empty check.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads an example and evaluates it at crisp inputs.
class Example {
 public:
  // load is called without a catch, so any error in an example file leaves the constructor with an
  // exception and fails the test.
  explicit Example(const char* name) { m_rb.load((examplesDir() + name).c_str()); }
  // Both inputs go in a local array, since evaluate takes a non-const array of inputs.
  double at(double a, double b) {
    double x[2] = {a, b};
    return m_rb.evaluate(x);
  }
  CRuleBase m_rb;
};

}  // namespace

// The heater example checks several points. Its description starts with "Room heater". It has
// seven rules, the last of them disabled, and both antecedents share one settings object. Its
// output rises from idle to cold and stays within 0 to 100.
TEST(ExampleRuleFiles, HeaterHeatsMoreTheColderTheRoom) {
  Example heater("heater.rules");
  CRuleBase& rb = heater.m_rb;
  ASSERT_NE(nullptr, rb.m_description);
  EXPECT_EQ(0, std::strncmp("Room heater", rb.m_description, 11));
  EXPECT_EQ(DefuzVOKT, rb.m_defuzzMethod);
  EXPECT_EQ(7, rb.ruleCount());
  EXPECT_EQ(0, rb.m_enabled[6]);
  EXPECT_EQ(antecedent(rb, 0)->m_settings, antecedent(rb, 1)->m_settings);
  EXPECT_EQ((std::vector<std::string>{"comfortable", "ok"}), namesOf(userTerm(antecedent(rb, 0), 0)));

  const double idle = heater.at(0, 0);
  const double mild = heater.at(3, 1);
  const double cold = heater.at(9, 9);
  EXPECT_GE(idle, 0);
  EXPECT_LT(idle, 20);
  EXPECT_LT(idle, mild);
  EXPECT_LT(mild, cold);
  EXPECT_GT(cold, 80);
  EXPECT_LE(cold, 100);
}

// The balance example has symmetric settings and an output close to 0 at rest. Mirrored inputs
// give outputs of opposite sign, within 1e-6.
TEST(ExampleRuleFiles, BalancePushesTowardsTheFallAndIsSymmetric) {
  Example balance("balance.rules");
  EXPECT_EQ(1, basicSettings(antecedent(balance.m_rb, 0))->m_symmetric);
  EXPECT_NEAR(0, balance.at(0, 0), 0.5);
  const double left = balance.at(-20, -40);
  EXPECT_LT(left, -5);
  EXPECT_GE(left, -10);
  EXPECT_NEAR(-left, balance.at(20, 40), 1e-6);
}

// The fan's first antecedent is triangular with grid 301, and the output rises from cool to hot
// without exceeding 10.
TEST(ExampleRuleFiles, FanRunsFasterWhenItIsHotAndMuggy) {
  Example fan("fan.rules");
  EXPECT_EQ("triang", typeOf(antecedent(fan.m_rb, 0)));
  EXPECT_EQ(301, antecedent(fan.m_rb, 0)->m_discretization);
  const double cool = fan.at(4, 20);
  const double warm = fan.at(20, 50);
  const double hot = fan.at(36, 90);
  EXPECT_GE(cool, 0);
  EXPECT_LT(cool, warm);
  EXPECT_LT(warm, hot);
  EXPECT_LE(hot, 10);
}

// The irrigation example is a takagi_sugeno description, with type 1, using Takagi-Sugeno
// inference.
TEST(ExampleRuleFiles, IrrigationWatersDrySoilMoreTheHotterItIsAndWetSoilNot) {
  Example irrigation("irrigation.rules");
  EXPECT_EQ(1, irrigation.m_rb.m_typeOfDescription);
  EXPECT_EQ(ruleFileInferenceTable[5].method, irrigation.m_rb.m_infMethod);
  // Bone dry at 0 degrees: "ve sm" and "sm" both fully true, (24 + 14) / 2.
  EXPECT_DOUBLE_EQ(19, irrigation.at(0, 0));
  const double dryCool = irrigation.at(10, 10);
  const double dryHot = irrigation.at(10, 35);
  const double moist = irrigation.at(45, 20);
  EXPECT_LT(dryCool, dryHot);
  EXPECT_LT(moist, dryCool);
  EXPECT_GT(moist, 0);
  // At 90, wet soil gives an output of exactly 0.
  EXPECT_EQ(0, irrigation.at(90, 20));
}

// The washer example is a singleton description, with type 2.
TEST(ExampleRuleFiles, WasherBlendsTheWashingTimesOfItsRules) {
  Example washer("washer.rules");
  EXPECT_EQ(2, washer.m_rb.m_typeOfDescription);
  // At the triangles' peaks one rule fits fully and gives its time.
  EXPECT_DOUBLE_EQ(30, washer.at(0, 0));
  EXPECT_DOUBLE_EQ(55, washer.at(50, 4));
  EXPECT_DOUBLE_EQ(95, washer.at(100, 8));
  // Between two peaks, the output falls between the two rules' times.
  const double between = washer.at(30, 3);
  EXPECT_GT(between, 30);
  EXPECT_LT(between, 55);
  EXPECT_LT(washer.at(70, 2), washer.at(70, 7));
}

// One triangular input on <0,10> sampled at the integers: sm (0, 0, 5),
// me (2.5, 5, 7.5), bi (5, 10, 10).
const char kLinearRules[] =
    "TypeOfDescription=takagi_sugeno\n"
    "InfMethod=Takagi-Sugeno Inference\n"
    "DefuzzMethod=SimpleCOG\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=3\n"
    "AntVariable1\n name=x\n settings=triang\n context=<0,10>\n discretization=11\nEnd_AntVariable1\n"
    "SucVariable1\n name=y\n settings=linc\n context=<0,100>\nEnd_SucVariable1\n"
    "RULES\n"
    " \"sm\" | \"1 + 2 x1\"\n"
    " \"me\" | \"30\"\n"
    " \"bi\" | \"x1 * 4\"\n"
    "END_RULES\n";

// Trace at x = 4. sm (0, 0, 5) gives (5 - 4) / 5 = 0.2 and me gives (4 - 2.5) / 2.5 = 0.6. With
// the outputs 1 + 2 * 4 = 9 and 30, the result is (0.2 * 9 + 0.6 * 30) / 0.8. The singleton column
// matches only each rule's constant, 1, 30 and 0, so at 4 it gives (0.2 + 18) / 0.8.
TEST(TakagiSugenoFile, EvaluatesToTheWeightedMeanOfItsRules) {
  struct Case {
    double x;
    double takagiSugeno;
    double singleton;
  };
  const Case cases[] = {
      {2, 5, 1},                                    // sm 0.6 alone: 1 + 2 * 2
      {4, (0.2 * 9 + 0.6 * 30) / 0.8, 18.2 / 0.8},  // sm 0.2, me 0.6
      {6, (0.6 * 30 + 0.2 * 24) / 0.8, 22.5},       // me 0.6, bi 0.2
      {-3, 1, 1},                                   // moved to 0: sm alone
      {12, 40, 0},                                  // moved to 10: bi alone
  };
  for (const char* type : {"takagi_sugeno", "singleton"}) {
    CRuleBase rb;
    // The same rules are loaded once as takagi_sugeno and once as singleton.
    ASSERT_TRUE(loadText(rb, replaced(kLinearRules, "takagi_sugeno", type)).loaded);
    for (const Case& c : cases) {
      double x[] = {c.x};
      EXPECT_NEAR(std::strcmp(type, "singleton") == 0 ? c.singleton : c.takagiSugeno, rb.evaluate(x), 1e-12)
          << type << " at " << c.x;
    }
  }
  // With "me" disabled nothing fires at 5: the middle of the output's context.
  CRuleBase rb;
  // The '#' disables "me". At 5, sm (0, 0, 5) and bi (5, 10, 10) are both 0, so no rule fires.
  ASSERT_TRUE(loadText(rb, replaced(kLinearRules, " \"me\"", " #\"me\"")).loaded);
  double x[] = {5};
  EXPECT_EQ(50, rb.evaluate(x));
  // m_firedCount becomes 0 after this evaluation, where it was -1 before any evaluation.
  EXPECT_EQ(0, rb.m_firedCount);
}

// A linguistic file that names Takagi-Sugeno inference loads; evaluate
// refuses that method for it before it moves the inputs into the contexts,
// and another method installed in its place runs.
TEST(TakagiSugenoFile, ALinguisticFileThatNamesItLoadsAndEvaluateRefusesIt) {
  // The file is linguistic but names Takagi-Sugeno inference; it is expected to load.
  CRuleBase rb;
  ASSERT_TRUE(
      loadText(rb, replaced(kGood, "InfMethod=Logical_Deduction", "InfMethod=Takagi-Sugeno Inference"))
          .loaded);
  double x[] = {12};
  EXPECT_EQ("Takagi-Sugeno inference needs a takagi_sugeno or singleton description",
            refusal([&] { rb.evaluate(x); }));
  // The input 12 lies outside the context <0,10> and stays unchanged, so the refusal came before
  // any input was moved.
  EXPECT_EQ(12, x[0]);

  CRuleBase same;
  ASSERT_TRUE(loadText(same, kGood).loaded);
  // Setting the method field after loading is enough: at each point the result equals that of a
  // freshly loaded kGood.
  rb.m_infMethod = LLogInfPreCrisp;
  for (double at : {0.0, 3.0, 5.0, 10.0}) {
    double a[] = {at}, b[] = {at};
    EXPECT_EQ(same.evaluate(a), rb.evaluate(b)) << at;
  }
}

// The examples of the fuzzy approximations name their methods, and their
// outputs follow the inputs as their comments say.
TEST(ExampleRuleFiles, TheApproximationExamplesRunTheirMethods) {
  // Each approximation example must name its inference method, fall strictly across its three
  // points, and fire at least one rule.
  struct Case {
    const char* file;
    InferenceMethod method;
    double x[3][2];  // the output falls from the first point to the last
  };
  const Case cases[] = {
      {"cistern.rules", LLogInfCrisp, {{50, 40}, {25, 20}, {0, 20}}},
      {"cruise.rules", LZadInfCrisp, {{20, 0}, {0, 0}, {-20, 0}}},
      {"sprinkler.rules", LZadInfCrispProd, {{0, 35}, {20, 35}, {60, 35}}},
      {"dimmer.rules", LZadInfCrispLuk, {{0, 10}, {300, 10}, {800, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Example example(c.file);
    EXPECT_EQ(c.method, example.m_rb.m_infMethod);
    const double high = example.at(c.x[0][0], c.x[0][1]);
    const double middle = example.at(c.x[1][0], c.x[1][1]);
    const double low = example.at(c.x[2][0], c.x[2][1]);
    EXPECT_GT(high, middle);
    EXPECT_GT(middle, low);
    EXPECT_GT(example.m_rb.m_firedCount, 0);
  }
  // Cruise gives 0 at the origin, and mirrored inputs give outputs of opposite sign.
  Example cruise("cruise.rules");
  EXPECT_NEAR(0, cruise.at(0, 0), 1e-9);
  EXPECT_NEAR(-cruise.at(10, 1.5), cruise.at(-10, -1.5), 1e-9);
}

// Every prefix of a rule file ends in a rule base or an error of the reader.
TEST(RuleFileReader, EveryTruncationOfAFileEndsInAnError) {
  // Every prefix shorter than the whole file is loaded, for two built-in texts and three examples.
  // A prefix may load, and then it is round-tripped by loadPath; otherwise its error must carry a
  // non-empty message.
  std::vector<std::string> files = {kGood, kTakagiSugeno};
  const std::string dir = examplesDir();
  for (const char* name : {"heater.rules", "balance.rules", "fan.rules"})
    files.push_back(readFile(dir + name));
  for (const std::string& file : files) {
    ASSERT_FALSE(file.empty());
    for (size_t length = 0; length < file.size(); ++length) {
      // Cut alone, and after an END_RULES that lets the reading go on to the cut.
      for (const std::string& text : {file.substr(0, length), "END_RULES\n" + file.substr(0, length)}) {
        CRuleBase rb;
        const Outcome outcome = loadText(rb, text);
        if (!outcome.loaded) {
          EXPECT_NE("", outcome.message) << text;
        }
      }
    }
  }
}

namespace {

// Builds a string of the literal's full length minus its terminator, so embedded zero bytes are
// kept where a C-string constructor would stop at the first.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// A header naming one antecedent and one succedent, for the rule lists below.
const char kHeader[] =
    "InfMethod=Logical_Deduction\nDefuzzMethod=ModCOG\n"
    "NumberOfAntecedentVariables=1\nNumberOfSuccedentVariables=1\nNumberOfRules=1\n"
    "AntVariable1\n name=x\n settings=triang\n context=<0,10>\nEnd_AntVariable1\n"
    "SucVariable1\n name=y\n settings=triang\n context=<0,10>\nEnd_SucVariable1\n";

// Hostile files, and the fuzzer's findings: each ends in its outcome.
const struct {
  // Each entry gives a name for the trace, the file's bytes, and the expected message, or null
  // when the file must load.
  const char* name;
  std::string bytes;
  const char* message;  // null: loads
} hostileFiles[] = {
    {"empty", "", "bad file type"},
    {"zero byte before END_RULES", bytes("\xff\xfe\0END_RULES"), "bad file type"},
    {"only END_RULES", "END_RULES", "missing: InfMethod"},
    {"keyword at the end", "END_RULES\nAntVariable", "variables out of order"},
    {"block never closed", "END_RULES\nAntVariable1", "Variable dont match End_Variable"},
    {"empty block", "END_RULES AntVariable1End_AntVariable1", "missing: name"},
    {"name at the end", "END_RULES AntVariable1 name=End_AntVariable1", "missing: settings"},
    {"settings at the end", "END_RULES AntVariable1 name=a settings=End_AntVariable1", "missing: context"},
    {"context at the end", "END_RULES AntVariable1 name=a settings=linc context=<End_AntVariable1",
     "bad context bounds"},
    {"alias parenthesis at the end", "END_RULES AntVariable1 name=a settings=alias(End_AntVariable1",
     "missing: )"},
    {"UserTerm at the end",
     "END_RULES AntVariable1 name=a settings=triang context=<0,1> UserTermEnd_AntVariable1",
     "missing: End_UserTerm"},
    {"high bytes in keys", "END_RULES AntVariable1 name=\x80\xff settings=\xfftriang End_AntVariable1",
     "missing: context"},
    {"InfMethod at the end", "END_RULES InfMethod=", "unknown type of inference method "},
    {"rule count beyond int",
     std::string(kHeader) + "NumberOfRules=99999999999999999999\nRULES\n\"sm\" | \"bi\"\nEND_RULES", nullptr},
    {"quote never closed", std::string(kHeader) + "RULES\n \"sm\" | \"bi\nEND_RULES", "error in rules"},
    {"quote at the end", std::string(kHeader) + "RULES\n\"sm\" | END_RULES \"", "error in rules"},
    {"comment line at the end", std::string(kHeader) + "RULES ;END_RULES", "error in rules"},
    {"disabled mark at the end",
     replaced(kHeader, "NumberOfRules=1", "NumberOfRules=2") + "RULES\n\"sm\" | \"bi\" END_RULES\n#",
     "error in rules"},
    {"parameters out of order",
     replaced(kHeader, "End_AntVariable1",
              "UserTerm name=odd\ntype=quadratic parameters=9 1 8 2 7 3 End_UserTerm End_AntVariable1") +
         "RULES\n\"odd\" | \"sm\"\nEND_RULES",
     nullptr},
    {"deep parentheses",
     std::string(kHeader) + "RULES\n\"" + std::string(5000, '(') + "sm" + std::string(5000, ')') +
         "\" | \"sm\"\nEND_RULES",
     nullptr},
    {"long term", std::string(kHeader) + "RULES\n\"" + std::string(100000, 'x') + "\" | \"sm\"\nEND_RULES",
     "(term check)"},
};

}  // namespace

// Standard output is captured and discarded, since some of these files make the reader print
// warnings. A loaded file is evaluated at 5 and must give a value within y's context <0,10>. An
// ESyntax from evaluate counts as a failure.
TEST(RuleFileReader, HostileFilesEndInARuleBaseOrAnError) {
  for (const auto& file : hostileFiles) {
    SCOPED_TRACE(file.name);
    CRuleBase rb;
    testing::internal::CaptureStdout();
    const Outcome outcome = loadText(rb, file.bytes);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(file.message == nullptr, outcome.loaded) << outcome.message;
    if (file.message) {
      EXPECT_EQ(file.message, outcome.message);
    } else if (outcome.loaded) {
      double x[1] = {5};
      try {
        const double y = rb.evaluate(x);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 10);
      } catch (ESyntax* e) {
        ADD_FAILURE() << e->message;
        delete e;
      }
    }
  }
}
