// The rule-source block, driven by the host, and its node.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bekrin.h"
#include "error_status.h"
#include "host_testing.h"
#include "object_signal.h"
#include "thrown_text.h"
#include "wrapper_cast.h"

namespace {

using host::Model;
using host::Param;

const std::string bekrin = blockLibrary("bekrin");
const std::string heater = std::string(VOKT_EXAMPLES_DIR) + "/heater.rules";
const std::string balance = std::string(VOKT_EXAMPLES_DIR) + "/balance.rules";

// Reads the whole file in binary mode, so the copy made from it keeps the rule file's bytes and
// line ends unchanged.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream truncates any existing file at the path before writing the text.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// text with the first occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // A missing `from` fails the current test through EXPECT_NE but still returns the text
  // unchanged, so the calling case goes on running.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The rule base a bekrin output signal carries.
const CRuleBase* ruleBaseOf(const std::vector<double>& signal) {
  // The first element of the signal carries the wrapper's address; wrapper_cast takes it as a
  // WRules, whose rule base is returned.
  return qiv::wrapper_cast<qiv::WRules>(qiv::decodeObjectSignal(signal.data()))->m_ruleBase;
}

// The array's items are untyped pointers, cast here to the CVariable each one holds.
const char* variableName(const CDynArray& variables, int index) {
  return static_cast<const CVariable*>(variables.m_items[index])->m_name;
}

class BekrinBlock : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so every test gets a
  // fresh, empty folder of its own; a failure stops SetUp before dir is set.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "bekrin_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  // Removes the folder together with every file that file() or a test wrote into it.
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A file in the temporary folder holding text; returns its path.
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    writeFile(path, text);
    return path;
  }

  // Absolute path of the folder without a trailing separator; callers add "/" themselves.
  std::string dir;
};

TEST_F(BekrinBlock, OffersTheLoadedRuleBaseAsTheSameObjectSignalAtEveryStep) {
  Model m;
  const int b = m.addBlock("rules", bekrin, {Param::text(heater)});
  ASSERT_TRUE(m.start().ok());
  ASSERT_NE(m.pwork(b, 0), nullptr);
  // Slot 0 of the block's pointer work holds its node, and the node's first output is the wrapper
  // the block is expected to offer at every step.
  const qiv::WrapperBase* offered = static_cast<qiv::NodeBase*>(m.pwork(b, 0))->outputs[0];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(m.step().ok());
    const std::vector<double> signal = m.output(b, 0);
    // An object signal has two elements: the encoded address and the marker.
    ASSERT_EQ(signal.size(), 2u);
    EXPECT_EQ(signal[1], qiv::MagicNumber);
    EXPECT_EQ(qiv::decodeObjectSignal(signal.data()), offered) << "step " << i;
  }
  const CRuleBase* rb = ruleBaseOf(m.output(b, 0));
  // The rule base's name is the path that was given as the block's parameter.
  EXPECT_STREQ(rb->m_name, heater.c_str());
  ASSERT_EQ(rb->m_antecedents.m_nSize, 2);
  ASSERT_EQ(rb->m_succedents.m_nSize, 1);
  EXPECT_STREQ(variableName(rb->m_antecedents, 1), "drop");
  EXPECT_STREQ(variableName(rb->m_succedents, 0), "power");
  EXPECT_TRUE(m.terminate().ok());
  // Terminate empties work slot 0, so no node is left behind.
  EXPECT_EQ(m.pwork(b, 0), nullptr);
}

TEST_F(BekrinBlock, TwoBlocksLoadIndependentRuleBases) {
  Model m;
  const int first = m.addBlock("first", bekrin, {Param::text(heater)});
  const int second = m.addBlock("second", bekrin, {Param::text(balance)});
  ASSERT_TRUE(m.start().ok());
  ASSERT_TRUE(m.step().ok());
  const CRuleBase* a = ruleBaseOf(m.output(first, 0));
  const CRuleBase* c = ruleBaseOf(m.output(second, 0));
  // Each block loads a rule base of its own; the later steps then show each block keeps offering
  // the same one.
  ASSERT_NE(a, c);
  EXPECT_STREQ(a->m_name, heater.c_str());
  EXPECT_STREQ(c->m_name, balance.c_str());
  EXPECT_STREQ(variableName(a->m_antecedents, 0), "error");
  EXPECT_STREQ(variableName(c->m_antecedents, 0), "angle");
  ASSERT_TRUE(m.step().ok());
  EXPECT_EQ(ruleBaseOf(m.output(first, 0)), a);
  EXPECT_EQ(ruleBaseOf(m.output(second, 0)), c);
  EXPECT_TRUE(m.terminate().ok());
}

TEST_F(BekrinBlock, AMissingFileIsNamedInAnErrorTextThatOutlivesTheCallback) {
  // Both an absent file and an empty path must give the same kind of error, with the path quoted
  // as it was given.
  for (const std::string& path : {dir + "/absent.rules", std::string()}) {
    Model m;
    const int b = m.addBlock("rules", bekrin, {Param::text(path)});
    const std::string text = "File '" + path + "' does not exists";
    expectError(m.start(), "rules", "mdlStart", text);
    EXPECT_EQ(m.pwork(b, 0), nullptr);
    // Heap allocations made after start returned, so the check below reads the error status after
    // memory the callback freed may have been reused.
    std::vector<std::string> churn(64, std::string(200, '#'));
    ASSERT_NE(m.errorStatus(b), nullptr);
    EXPECT_EQ(std::string(m.errorStatus(b)), text);
  }
}

// A character-array parameter holding text as it is, NUL characters included.
Param charArray(const std::string& text) {
  // The 1-by-N character array is filled directly, so NUL characters stay in the parameter; each
  // byte passes through unsigned char so bytes above 127 are not sign-extended into mxChar.
  mxArray* array = mxCreateNumericMatrix(1, text.size(), mxCHAR_CLASS, mxREAL);
  mxChar* chars = static_cast<mxChar*>(mxGetData(array));
  for (size_t i = 0; i < text.size(); ++i) chars[i] = static_cast<unsigned char>(text[i]);
  return Param::adopt(array);
}

TEST_F(BekrinBlock, APathOf199CharactersIsUsedWholeAndNoLongerOneIsCut) {
  // The folder must leave room for a file name: with a 40-character folder the name is 199 - 40 -
  // 1 = 158 characters, giving 40 + 1 + 158 = 199.
  ASSERT_LT(dir.size(), 150u) << "temporary folder too deep for this test";
  const std::string whole = dir + "/" + std::string(199 - dir.size() - 1, 'r');
  ASSERT_EQ(whole.size(), 199u);
  writeFile(whole, readFile(heater));
  {
    Model m;
    const int b = m.addBlock("rules", bekrin, {Param::text(whole)});
    ASSERT_TRUE(m.start().ok());
    ASSERT_TRUE(m.step().ok());
    EXPECT_EQ(std::string(ruleBaseOf(m.output(b, 0))->m_name), whole);
    EXPECT_TRUE(m.terminate().ok());
  }
  // Longer paths, one of them naming an existing file: never the file at the cut path.
  const std::string deep = dir + "/" + std::string(150, 'd');
  // The existing file's path is the folder plus 1 + 150 + 1 + 100 = 252 characters, past the
  // limit, so it is refused although the file is there.
  std::filesystem::create_directory(deep);
  const std::string existing = deep + "/" + std::string(100, 'f');
  writeFile(existing, readFile(heater));
  // Paths of 200 and 499 characters and the existing one; each error quotes only the first 199
  // characters, followed by "...".
  for (const std::string& path : {whole + "x", whole + std::string(300, 'x'), existing}) {
    Model m;
    const int b = m.addBlock("rules", bekrin, {Param::text(path)});
    expectError(m.start(), "rules", "mdlStart",
                "File '" + path.substr(0, 199) + "...' not opened: the path is longer than 199 characters");
    EXPECT_EQ(m.pwork(b, 0), nullptr);
  }
  // A path that goes on after a NUL character names another file than the one before it.
  Model m;
  // The parameter is the heater path, a NUL, then ".bak"; the error quotes only the part before
  // the NUL.
  m.addBlock("rules", bekrin, {charArray(heater + std::string(1, '\0') + ".bak")});
  expectError(m.start(), "rules", "mdlStart",
              "File '" + heater + "' not opened: the path goes on after a NUL character");
}

// A compile reports a bad parameter from mdlInitializeSizes, and a direct check call reports it
// from mdlCheckParameters; for a wrong count the two texts differ.
TEST_F(BekrinBlock, TheParameterMustBeOneCharacterArray) {
  struct Case {
    std::vector<Param> params;
    std::string compileText;
    std::string checkText;
  } cases[] = {
      {{Param::real(1)}, "First parameter must be a string.", "First parameter must be a string."},
      {{Param::logical(true)}, "First parameter must be a string.", "First parameter must be a string."},
      {{Param::text(heater), Param::text(heater)},
       "Parameter count mismatch: the block expects 1 parameter(s), 2 given.",
       parameterMismatch('1')},
      {{}, "Parameter count mismatch: the block expects 1 parameter(s), 0 given.", parameterMismatch('1')},
  };
  for (const Case& c : cases) {
    Model m;
    const int b = m.addBlock("rules", bekrin, c.params);
    expectError(m.compile(), "rules", "mdlInitializeSizes", c.compileText);
    expectError(m.call(b, SS_CALL_CHECK_PARAMETERS), "rules", "mdlCheckParameters", c.checkText);
  }
}

// A small valid rule file; the cases below break one thing in it each.
const std::string smallRules =
    "TypeOfDescription=linguistic\n"
    "InfMethod=Logical_Deduction\n"
    "DefuzzMethod=DefuzzLingExpression\n"
    "NumberOfAntecedentVariables=1\n"
    "NumberOfSuccedentVariables=1\n"
    "NumberOfRules=2\n"
    "AntVariable1\n name=speed\n settings=linguistic\n context=<0,1>\n discretization=11\nEnd_AntVariable1\n"
    "SucVariable1\n name=power\n settings=linguistic\n context=<0,10>\n discretization=11\nEnd_SucVariable1\n"
    "RULES\n"
    " \"sm\" | \"bi\"\n"
    " \"bi\" | \"sm\"\n"
    "END_RULES\n";

TEST_F(BekrinBlock, ReaderErrorsEndAsTheErrorStatusOfStart) {
  Model valid;
  // The unchanged file must load and run, so each failure below comes from the one change its case
  // makes.
  valid.addBlock("rules", bekrin, {Param::text(file("valid.rules", smallRules))});
  ASSERT_TRUE(valid.run(1).ok());

  const std::string& text = smallRules;
  struct Case {
    const char* name;
    std::string content;
    std::string error;
  } cases[] = {
      {"empty", "", "bad file type"},
      {"no end", replaced(text, "END_RULES", "END"), "bad file type"},
      {"no count", replaced(text, "NumberOfRules=2", ""), "missing: NumberOfRules"},
      {"bad context", replaced(text, "context=<0,1>", "context=<1,1>"), "bad context bounds"},
      {"no bar", replaced(text, "\"bi\" | \"sm\"", "\"bi\"   \"sm\""), "error in rules"},
      {"bad terms",
       replaced(replaced(text, "\"sm\" | \"bi\"", "\"zz\" | \"bi\""), "| \"sm\"", "| \"qq and\""),
       "Terms that do not parse in rule 1 antecedent 'speed', rule 2 succedent 'power'."},
      {"zero on a context from 0", replaced(text, "\"sm\" | \"bi\"", "\"ze\" | \"bi\""),
       "Linguistic scale error 1: a zero or signed term was asked of a context that starts at 0."},
  };
  // Every case writes to the same bad.rules, overwriting the previous case's content before its
  // model starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.addBlock("rules", bekrin, {Param::text(file("bad.rules", c.content))});
    expectError(m.run(2), "rules", "mdlStart", c.error);
  }

  Model folder;
  // A folder given as the path is opened but cannot be read as a file.
  folder.addBlock("rules", bekrin, {Param::text(dir)});
  expectError(folder.start(), "rules", "mdlStart", "cannot read file by open");
}

TEST(BekrinNode, TakesNoInputAndKeepsItsOutput) {
  // The node is built straight from the path, without a host; its only output is the loaded rule
  // wrapper.
  qiv::Bekrin node(heater);
  ASSERT_NE(node.m_rules, nullptr);
  EXPECT_EQ(node.outputs, std::vector<qiv::WrapperBase*>{node.m_rules});
  node.process({});
  EXPECT_EQ(node.outputs[0], node.m_rules);
  // With no inputs the output stays the same wrapper, while any input at all is refused.
  EXPECT_EQ(thrownText([&] { node.process({node.m_rules}); }), "Wrong number of input values [class Bekrin]");
}

TEST(BekrinNode, AFileThatCannotBeReadFailsTheConstructor) {
  // A zero-initialised SimStruct starts with no error status; runReporting turns the exception
  // that the constructor throws into its text.
  SimStruct S{};
  qiv::runReporting(&S, [] { qiv::Bekrin node("/nonexistent/dir/x.rules"); });
  ASSERT_NE(S.errorStatus, nullptr);
  EXPECT_STREQ(S.errorStatus, "cannot read file by open");
}

}  // namespace
