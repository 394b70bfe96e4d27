// The whole chain on the example rule files, checked against the rule base's
// own evaluation with the same contexts and methods, and its command-line
// front end.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chain_fixture.h"
#include "chain_model.h"
#include "inference.h"
#include "reference_rule_base.h"

namespace {

using chain::ChainSettings;

using Reference = chaintest::ReferenceRuleBase;

// The text with the first occurrence of `find` replaced.
std::string replaced(std::string text, const std::string& find, const std::string& with) {
  const size_t at = text.find(find);
  EXPECT_NE(at, std::string::npos) << find;
  return at == std::string::npos ? text : text.replace(at, find.size(), with);
}

// An n-by-n grid over the input universes, first input varying fastest.
std::vector<std::vector<double>> grid(const ChainSettings& s, int n) {
  std::vector<std::vector<double>> points;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const chain::Universe& a = s.inputs[0];
      const chain::Universe& b = s.inputs[1];
      points.push_back({a.low + (a.high - a.low) * i / (n - 1), b.low + (b.high - b.low) * j / (n - 1)});
    }
  return points;
}

// Runs the chain over the points and compares every output with the reference.
void expectChainMatchesEvaluate(const ChainSettings& s, const std::vector<std::vector<double>>& points) {
  SCOPED_TRACE(s.rulesPath + ", inference " + std::to_string(s.inference) + ", defuzzification " +
               std::to_string(s.defuzzification));
  Reference reference(s);
  chain::Chain c(s, VOKT_MEX_DIR);
  ASSERT_TRUE(c.start().ok());
  for (const std::vector<double>& x : points) {
    double y = 0;
    const host::Status status = c.step(x, y);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_DOUBLE_EQ(y, reference.evaluate(x)) << "at " << ::testing::PrintToString(x);
    EXPECT_GE(y, s.output.low);
    EXPECT_LE(y, s.output.high);
  }
  EXPECT_TRUE(c.terminate().ok());
}

TEST(Chain, MatchesTheRuleBasesEvaluationOnTheExamples) {
  for (const char* file : {"heater.rules", "balance.rules", "fan.rules"}) {
    const ChainSettings defaults = chain::settingsFromRuleFile(chaintest::example(file));
    expectChainMatchesEvaluate(defaults, grid(defaults, 7));
  }
}

// The example rule files of linguistic descriptions, by name.
std::vector<std::string> linguisticExamples() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(VOKT_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".rules") continue;
    CRuleBase rb;
    rb.load(entry.path().c_str());
    if (rb.m_typeOfDescription == 0) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// `count` points spread over the input universes, context ends included.
std::vector<std::vector<double>> spread(const ChainSettings& s, int count) {
  std::vector<std::vector<double>> points(count);
  for (int k = 0; k < count; ++k)
    for (size_t i = 0; i < s.inputs.size(); ++i) {
      const chain::Universe& u = s.inputs[i];
      const int step = static_cast<int>((k * (2 * i + 3) + i) % 13);
      points[k].push_back(u.low + (u.high - u.low) * step / 12);
    }
  return points;
}

// Every crisp inference row with every defuzzification row that runs, on
// every linguistic example: the chain's output is bit for bit the rule
// base's own evaluation.
TEST(Chain, GivesTheRuleBasesEvaluationForEveryCrispMethodOnEveryExample) {
  const std::vector<std::string> files = linguisticExamples();
  ASSERT_GE(files.size(), 3u);
  for (const std::string& file : files)
    for (int inference : {1, 2, 4, 5, 6})
      for (int defuzzification = 1; defuzzification <= 6; ++defuzzification) {
        ChainSettings s = chain::settingsFromRuleFile(file);
        s.inference = inference;
        s.defuzzification = defuzzification;
        SCOPED_TRACE(file + ", inference " + std::to_string(inference) + ", defuzzification " +
                     std::to_string(defuzzification));
        Reference reference(s);
        chain::Chain c(s, VOKT_MEX_DIR);
        ASSERT_TRUE(c.start().ok());
        for (const std::vector<double>& x : spread(s, 12)) {
          double y = 0;
          const host::Status status = c.step(x, y);
          ASSERT_TRUE(status.ok()) << status.message();
          EXPECT_EQ(reference.evaluate(x), y);
        }
        EXPECT_TRUE(c.terminate().ok());
      }
}

// The check before the first step evaluates every block but the
// defuzzification block once, at the low ends of the universes: the steps
// after it still give the rule base's own evaluation bit for bit.
TEST(Chain, ACheckBeforeTheStepsChangesNoOutput) {
  for (const char* file : {"heater.rules", "tank.rules", "cruise.rules"})
    for (int defuzzification : {2, 5, 7}) {
      ChainSettings s = chain::settingsFromRuleFile(chaintest::example(file));
      s.defuzzification = defuzzification;
      SCOPED_TRACE(std::string(file) + ", defuzzification " + std::to_string(defuzzification));
      Reference reference(s);
      chain::Chain c(s, VOKT_MEX_DIR);
      ASSERT_TRUE(c.start().ok());
      EXPECT_EQ(c.ruleBase(), nullptr);
      ASSERT_TRUE(c.check().ok());
      ASSERT_NE(c.ruleBase(), nullptr);
      EXPECT_EQ(c.ruleBase()->m_antecedents.m_nSize, c.inputCount());
      EXPECT_EQ(c.smoothingRefusalAtLowEnds(), "");
      for (const std::vector<double>& x : spread(s, 6)) {
        double y = 0;
        ASSERT_TRUE(c.step(x, y).ok());
        EXPECT_EQ(reference.evaluate(x), y) << "at " << ::testing::PrintToString(x);
      }
      EXPECT_TRUE(c.terminate().ok());
      EXPECT_EQ(c.ruleBase(), nullptr);
    }
}

TEST(Chain, MatchesTheRuleBasesEvaluationForEveryDefuzzificationMethod) {
  ChainSettings s = chain::settingsFromRuleFile(chaintest::example("balance.rules"));
  for (double row : {1.0, 2.5, 3.0, 4.0, 5.0, 6.0}) {
    s.defuzzification = row;
    expectChainMatchesEvaluate(s, grid(s, 5));
  }
}

// The smoothed defuzzification re-infers around the inputs of the inference
// that the output-variable block ran: one antecedent (its file's own method)
// and two.
TEST(Chain, MatchesTheRuleBasesSmoothedDefuzzification) {
  const ChainSettings tank = chain::settingsFromRuleFile(chaintest::example("tank.rules"));
  EXPECT_EQ(tank.defuzzification, 7);
  std::vector<std::vector<double>> levels;
  for (int i = 0; i <= 40; ++i) levels.push_back({2.5 * i});
  expectChainMatchesEvaluate(tank, levels);
  ChainSettings balance = chain::settingsFromRuleFile(chaintest::example("balance.rules"));
  balance.defuzzification = 7;
  expectChainMatchesEvaluate(balance, grid(balance, 4));
}

TEST(Chain, MatchesTheRuleBasesEvaluationOnUniversesOtherThanTheFilesContexts) {
  ChainSettings heater = chain::settingsFromRuleFile(chaintest::example("heater.rules"));
  heater.inputs = {{0, 20}, {0, 20}};
  heater.output = {0, 200};
  expectChainMatchesEvaluate(heater, grid(heater, 6));
  ChainSettings balance = chain::settingsFromRuleFile(chaintest::example("balance.rules"));
  balance.inputs = {{-1, 1}, {-3, 3}};
  balance.output = {-5, 5};
  expectChainMatchesEvaluate(balance, grid(balance, 6));
}

// The output-variable block skips a term check that can only give the same
// again: over long runs every output is bit for bit that of a chain that
// checks the terms at every step.
TEST(Chain, GivesTheOutputsOfATermCheckAtEveryStep) {
  ChainSettings heaterWide = chain::settingsFromRuleFile(chaintest::example("heater.rules"));
  heaterWide.inputs = {{0, 20}, {0, 20}};
  heaterWide.output = {0, 200};
  ChainSettings balanceNarrow = chain::settingsFromRuleFile(chaintest::example("balance.rules"));
  balanceNarrow.inputs = {{-1, 1}, {-3, 3}};
  balanceNarrow.output = {-5, 5};
  std::vector<ChainSettings> chains = {heaterWide, balanceNarrow};
  for (const char* file : {"heater.rules", "balance.rules", "fan.rules"})
    chains.push_back(chain::settingsFromRuleFile(chaintest::example(file)));
  for (ChainSettings s : chains)
    for (int row = 1; row < defuzzificationMethodCount; ++row) {
      s.defuzzification = row;
      SCOPED_TRACE(s.rulesPath + ", defuzzification " + std::to_string(row));
      Reference everyStep(s, true);
      chain::Chain c(s, VOKT_MEX_DIR);
      ASSERT_TRUE(c.start().ok());
      unsigned state = 12345;
      const auto uniform = [&state](const chain::Universe& u) {
        state = state * 1103515245u + 12345u;
        return u.low + (u.high - u.low) * ((state >> 8) % 1001) / 1000.0;
      };
      for (int k = 0; k < 300; ++k) {
        const std::vector<double> x = {uniform(s.inputs[0]), uniform(s.inputs[1])};
        double y = 0;
        ASSERT_TRUE(c.step(x, y).ok()) << k;
        const double expected = everyStep.evaluate(x);
        ASSERT_EQ(std::memcmp(&y, &expected, sizeof y), 0) << "step " << k << ": " << y << " != " << expected;
      }
    }
}

TEST(Chain, TakesItsDefaultsFromTheRuleFile) {
  const ChainSettings s = chain::settingsFromRuleFile(chaintest::example("heater.rules"));
  ASSERT_EQ(s.inputs.size(), 2u);
  EXPECT_EQ(s.inputs[1].high, 10);
  EXPECT_EQ(s.output.high, 100);
  EXPECT_EQ(s.inference, 2);        // Logical_Deduction
  EXPECT_EQ(s.defuzzification, 5);  // DefuzzLingExpression
}

// Long enough for the sanitizer build to see every set and meaning released.
TEST(Chain, RunsAThousandSteps) {
  const ChainSettings s = chain::settingsFromRuleFile(chaintest::example("fan.rules"));
  Reference reference(s);
  chain::Chain c(s, VOKT_MEX_DIR);
  ASSERT_TRUE(c.start().ok());
  for (int k = 0; k < 1000; ++k) {
    const std::vector<double> x = {40.0 * (k % 41) / 40, 100.0 * (k % 37) / 36};
    double y = 0;
    ASSERT_TRUE(c.step(x, y).ok()) << k;
    ASSERT_DOUBLE_EQ(y, reference.evaluate(x)) << k;
  }
  EXPECT_TRUE(c.terminate().ok());
}

// The defaults come from the head of the rule file, before its rules: a file
// whose rules do not read still gives them, and an error of the head carries
// the part of the file it concerns.
TEST(Chain, ReadsItsDefaultsFromTheHeadOfTheRuleFile) {
  std::ifstream example(chaintest::example("heater.rules"));
  const std::string heater(std::istreambuf_iterator<char>(example), {});
  const chaintest::TempFile badRules("bad_rules.rules", replaced(heater, "| \"ex sm\"\n", "| \"ex sm\n"));
  EXPECT_EQ(chain::settingsFromRuleFile(badRules.path()).inputs.size(), 2u);
  const chaintest::TempFile badContext("bad_context.rules",
                                       replaced(heater, "context=<0,10>", "context=<5,1>"));
  try {
    chain::settingsFromRuleFile(badContext.path());
    ADD_FAILURE() << "read";
  } catch (const chain::RuleFileError& e) {
    EXPECT_STREQ(e.what(), "bad context bounds");
    EXPECT_EQ(e.part().substr(0, 14), "context=<5,1>\n");
  }
}

// The command-line front end: its output, its errors and its exit status.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// A command line and its shell redirections, run with standard error kept
// apart from standard output.
ProgramRun runCommand(const std::string& command) {
  const chaintest::TempFile errors("stderr.txt", "");
  FILE* pipe = popen((command + " 2>" + errors.path()).c_str(), "r");
  ProgramRun run{-1, "", ""};
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errors.path());
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

ProgramRun runProgram(const std::string& arguments) {
  return runCommand(std::string(VOKT_CHAIN_PROGRAM) + " " + arguments);
}

ProgramRun runChain(const std::string& arguments, const std::string& input,
                    const std::string& program = VOKT_CHAIN_PROGRAM) {
  chaintest::TempFile samples("samples.csv", input);
  return runCommand(program + " " + arguments + " < " + samples.path());
}

// The numbers of the output, one a line, each read back whole.
std::vector<double> numbersIn(const std::string& out) {
  std::vector<double> numbers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    char* end = nullptr;
    numbers.push_back(std::strtod(line.c_str(), &end));
    EXPECT_EQ(*end, '\0') << line;
  }
  return numbers;
}

// Every output reads back as the very double the rule base gives.
TEST(ChainProgram, PrintsTheCrispOutputOfEveryRowAsTheSameDouble) {
  const std::string rules = chaintest::example("heater.rules");
  const ProgramRun run = runChain("--rules " + rules, "0,0\n\n2.5, 7\n10,10\n0.1,9.3\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Reference reference(chain::settingsFromRuleFile(rules));
  std::vector<double> expected;
  for (const std::vector<double>& x : {std::vector<double>{0, 0}, {2.5, 7}, {10, 10}, {0.1, 9.3}})
    expected.push_back(reference.evaluate(x));
  EXPECT_EQ(numbersIn(run.out), expected);
  // In the shortest text that does so.
  EXPECT_EQ(runChain("--rules " + chaintest::example("balance.rules"), "0,0\n").out, "0\n");
}

TEST(ChainProgram, ItsOptionsReplaceTheRuleFilesDefaults) {
  const std::string rules = chaintest::example("balance.rules");
  const ProgramRun run = runChain("-r " + rules + " -i -1,1 -i -2,2 --output=-5,5 -m 2 -d 6", "0.5,-1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  Reference reference({rules, {{-1, 1}, {-2, 2}}, {-5, 5}, 2, 6});
  EXPECT_EQ(numbersIn(run.out), std::vector<double>{reference.evaluate({0.5, -1})});
}

// How often a file is opened while `action` runs. Closes are watched too, so
// that the queue holds no two equal events in a row, which it would merge.
template <class Action>
int opensDuring(const std::string& path, Action action) {
  const int watch = inotify_init1(IN_NONBLOCK);
  EXPECT_GE(watch, 0);
  EXPECT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE), 0);
  action();
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
    for (char* at = events; at < events + got;
         at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
      opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
  close(watch);
  return opens;
}

// The rule-source block alone loads the rule file whole. With every option
// given, nothing else opens it; otherwise its head is read first for the
// defaults, and its rules are still read once: the reader's warning about
// the rule count, written as its rules are read, comes once, on standard
// error, never among the results.
TEST(ChainProgram, TheRuleSourceBlockAloneLoadsTheRuleFile) {
  std::ifstream example(chaintest::example("heater.rules"));
  const std::string heater(std::istreambuf_iterator<char>(example), {});
  const chaintest::TempFile rules("heater.rules", replaced(heater, "NumberOfRules=7", "NumberOfRules=8"));
  const struct {
    std::string options;
    int opens;
    const char* why;
  } cases[] = {
      {" -i 0,10 -i 0,10 -o 0,100 -m 2 -d 5", 2, "the block's test that the file exists, then its reader"},
      {"", 3, "the head for the defaults, then the block's test that the file exists and its reader"},
  };
  Reference reference({rules.path(), {{0, 10}, {0, 10}}, {0, 100}, 2, 5});
  for (const auto& c : cases) {
    ProgramRun run;
    const int opens =
        opensDuring(rules.path(), [&] { run = runChain("-r " + rules.path() + c.options, "2.5,7\n"); });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(numbersIn(run.out), std::vector<double>{reference.evaluate({2.5, 7})}) << c.options;
    EXPECT_EQ(run.err, "warning: bad value of NumberOfRules=8, new value NumberOfRules=7\n") << c.options;
    EXPECT_EQ(opens, c.opens) << c.why;
  }
}

// Every spelling of a number that the C library reads is read alike, and
// what it refuses stays refused. A number below the normal doubles (a
// subnormal, or one that reads as 0) is a number, in the rows and in the
// universes; one that overflows is not.
TEST(ChainProgram, ReadsNumbersAsTheCLibraryDoes) {
  const std::string heater = "--rules " + chaintest::example("heater.rules");
  const ProgramRun same = runChain(heater, "5,2.5\n+5,2.50\n 5,0x1.4p1\n5e0,25e-1\t\n0.5e1 ,2.5\r\n");
  ASSERT_EQ(same.status, 0) << same.err;
  const std::string first = same.out.substr(0, same.out.find('\n') + 1);
  EXPECT_EQ(same.out, first + first + first + first + first);
  for (const char* refused : {"1e400,1", "5,-1e400"}) {
    const ProgramRun run = runChain(heater, std::string(refused) + "\n");
    EXPECT_EQ(run.status, 1) << refused;
    EXPECT_NE(run.err.find("is not a number"), std::string::npos) << refused;
  }
  const ProgramRun tiny = runChain(heater, "1e-310,2.5\n4.9e-324,2.5\n1e-400,2.5\n0,2.5\n");
  ASSERT_EQ(tiny.status, 0) << tiny.err;
  const std::string atZero = tiny.out.substr(0, tiny.out.find('\n') + 1);
  EXPECT_EQ(tiny.out, atZero + atZero + atZero + atZero);
  const ProgramRun tinyUniverses = runChain(heater + " -i 1e-310,10 -i 1e-310,10 -o 2.2e-310,100", "5,2.5\n");
  ASSERT_EQ(tinyUniverses.status, 0) << tinyUniverses.err;
  EXPECT_EQ(tinyUniverses.out, runChain(heater + " -i 0,10 -i 0,10 -o 0,100", "5,2.5\n").out);
  for (const char* option : {"-i 0,1e400", "-o -1e999,100"}) {
    const ProgramRun run = runChain(heater + " " + option, "5,2.5\n");
    EXPECT_EQ(run.status, 2) << option;
    EXPECT_NE(run.err.find("needs LOW,HIGH"), std::string::npos) << option;
  }
}

TEST(ChainProgram, ErrorsNameTheBlockAndEndWithAFailure) {
  const std::string heater = "--rules " + chaintest::example("heater.rules");
  struct Case {
    std::string arguments;
    std::string input;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {heater, "1,1\n11,1\n", 1, "vokt-chain: line 2: Block 'pomtel1', mdlOutputs: Value out of range\n"},
      {"--rules /nonexistent.rules", "", 1,
       "vokt-chain: rule file '/nonexistent.rules': Block 'bekrin', mdlStart: File '/nonexistent.rules' does "
       "not exists\n"},
      {heater, "1,x\n", 1, "vokt-chain: line 1: 'x' is not a number\n"},
      {heater, "2abc,1\n", 1, "vokt-chain: line 1: '2abc' is not a number\n"},
      {heater, "1,2,3\n", 1, "vokt-chain: line 1: 3 values, the chain has 2 inputs\n"},
      {heater, "5,5,\n", 1, "vokt-chain: line 1: '' is not a number\n"},
      {heater, std::string("5,5\0x\x7f\\\n", 8), 1,
       "vokt-chain: line 1: '5\\x00x\\x7f\\\\' is not a number\n"},
      {heater, "1," + std::string(100000, '7') + "x\n", 1,
       "vokt-chain: line 1: '" + std::string(64, '7') + "...' (100001 bytes) is not a number\n"},
      {heater + " /tmp", "", 1, "vokt-chain: cannot read the samples '/tmp'\n"},
      {heater + " >/dev/full", "1,1\n", 1, "vokt-chain: cannot write the output\n"},
      {heater + " >&-", "1,1\n", 1, "vokt-chain: cannot write the output: standard output is closed\n"},
      {"", "", 2, "vokt-chain: --rules FILE is required\nTry 'vokt-chain --help'.\n"},
      {heater + " -zq", "", 2, "vokt-chain: unknown option -z\nTry 'vokt-chain --help'.\n"},
      {heater + " --help=x", "", 2, "vokt-chain: unknown option --help=x\nTry 'vokt-chain --help'.\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runChain(c.arguments, c.input);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.err, c.err) << c.arguments;
    EXPECT_EQ(run.out.find("vokt-chain"), std::string::npos) << c.arguments;
  }
}

// A refusal that holds for every sample comes before the first is read: on
// empty input, and ahead of a row that is no number.
void expectRefusedBeforeTheSamples(const std::string& arguments, int status, const std::string& err,
                                   const std::string& program = VOKT_CHAIN_PROGRAM) {
  for (const char* input : {"", "x\n"}) {
    const ProgramRun run = runChain(arguments, input, program);
    EXPECT_EQ(run.status, status) << arguments << ", input '" << input << "'";
    EXPECT_EQ(run.err, err) << arguments << ", input '" << input << "'";
    EXPECT_EQ(run.out, "") << arguments;
  }
}

// A variable block of a rule file: linguistic settings on <0,1>, 11 samples.
std::string variableBlock(const std::string& kind, int number, const std::string& name) {
  const std::string block = kind + std::to_string(number);
  return block + "\n name=" + name + "\n settings=linguistic\n context=<0,1>\n discretization=11\nEnd_" +
         block + "\n";
}

// The text of a rule file of one input and two outputs.
std::string twoOutputs() {
  return "TypeOfDescription=linguistic\nInfMethod=Logical_Deduction\nDefuzzMethod=DefuzzLingExpression\n"
         "UseFuzzyFilter=false\nNumberOfAntecedentVariables=1\nNumberOfSuccedentVariables=2\nNumberOfRules="
         "2\n" +
         variableBlock("AntVariable", 1, "x") + variableBlock("SucVariable", 1, "y") +
         variableBlock("SucVariable", 2, "z") +
         "RULES\n\"sm\" | \"sm\" \"bi\"\n\"bi\" | \"bi\" \"sm\"\nEND_RULES\n";
}

// What the chain refuses whatever the samples hold: universes that are none
// as wrong options; the count of --input naming the option; the blocks'
// checks of the methods and of the rule base against the universes, with
// their own messages.
TEST(ChainProgram, RefusesWhatHoldsForEverySampleBeforeReadingOne) {
  const std::string heater = "-r " + chaintest::example("heater.rules");
  const std::string usage = "\nTry 'vokt-chain --help'.\n";
  const std::string dulmat = "vokt-chain: Block 'dulmat', mdlOutputs: ";
  const std::string ofHeater = " of rule file '" + chaintest::example("heater.rules") + "'\n";
  const chaintest::TempFile twoOutputFile("two_outputs.rules", twoOutputs());
  const struct {
    std::string arguments;
    int status;
    std::string err;
  } cases[] = {
      {heater + " -i 10,0", 2, "vokt-chain: --input needs LOW below HIGH, not '10,0'" + usage},
      {heater + " -i 0,10 -i 5,5", 2, "vokt-chain: --input needs LOW below HIGH, not '5,5'" + usage},
      {heater + " -o 100,0", 2, "vokt-chain: --output needs LOW below HIGH, not '100,0'" + usage},
      {heater + " --output=0,0", 2, "vokt-chain: --output needs LOW below HIGH, not '0,0'" + usage},
      {heater + " -i nan,1", 2, "vokt-chain: --input needs finite bounds, not 'nan,1'" + usage},
      {heater + " -o 0,inf", 2, "vokt-chain: --output needs finite bounds, not '0,inf'" + usage},
      {heater + " -i 0,10", 1, "vokt-chain: --input given 1 time for the 2 inputs" + ofHeater},
      // Every option given: the count comes from the rule-source block's rule base.
      {heater + " -i 0,10 -i 0,10 -i 0,10 -o 0,100 -m 2 -d 5", 1,
       "vokt-chain: --input given 3 times for the 2 inputs" + ofHeater},
      {"-r " + chaintest::example("tank.rules") + " -i 0,100 -i 0,100", 1,
       "vokt-chain: --input given 2 times for the 1 input of rule file '" + chaintest::example("tank.rules") +
           "'\n"},
      {heater + " -m 3", 1,
       dulmat + "Inference method 3 (LLogInfFuz) takes fuzzy sets as inputs; the block chain gives crisp "
                "inputs only.\n"},
      {heater + " -m 7 -d 7", 1,
       dulmat + "Inference method 7 (LZadInfFuz) takes fuzzy sets as inputs; the block chain gives crisp "
                "inputs only.\n"},
      // Takagi-Sugeno inference gives no set; no other method reads linear consequents.
      {"-r " + chaintest::example("irrigation.rules"), 1,
       dulmat + "Inference method 8 (LLinCInfCrisp) gives a crisp value, not a fuzzy set; the block chain "
                "needs an inferred set.\n"},
      {"-r " + chaintest::example("washer.rules") + " -m 2", 1,
       dulmat + "rule base has linear-combination succedents; it needs Takagi-Sugeno inference\n"},
      {"-r " + twoOutputFile.path(), 1,
       dulmat + "The rule base has 2 succedent variables; the block chain serves exactly one.\n"},
      {"-r " + chaintest::example("balance.rules") + " -i 0,1 -i 0,1", 1,
       dulmat + "Symmetricity of input variable 1 does not match.\n"},
      {heater + " -o -100,100", 1, dulmat + "Symmetricity of outpuput variable does not match.\n"},
      {heater + " -i 0,3 -i 0,10", 1,
       dulmat + "Input variables 1 and 2 share one context in the rule base, but their universes differ.\n"},
      {heater + " -i 0,1e308 -i 0,1e308", 1,
       dulmat + "The universe of input variable 1 is too wide for its grid.\n"},
      // "about 65" and "about 80" lie outside the universe 0,50.
      {heater + " -o 0,50", 1,
       dulmat + "Terms that do not parse in rule 4 succedent 'power', rule 5 succedent 'power'.\n"},
  };
  for (const auto& c : cases) expectRefusedBeforeTheSamples(c.arguments, c.status, c.err);
}

// A method row is a whole number of its table, written in digits; anything
// else is a wrong option, refused before any file is read (neither the rule
// file nor the samples here exist). A row the table holds passes, also one
// that the chain then refuses.
TEST(ChainProgram, MethodRowsAreWholeRowsOfTheirTables) {
  const std::string missing = "--rules /nonexistent.rules /nonexistent.csv ";
  const std::string inference = "needs a row number from 1 to 8, not ";
  const std::string defuzzification = "needs a row number from 1 to 7, not ";
  const struct {
    std::string options;
    std::string refusal;  // empty: the row passes
  } cases[] = {
      {"-m 2.5", "--inference " + inference + "'2.5'"},
      {"-d 1.5", "--defuzzification " + defuzzification + "'1.5'"},
      {"-m 0", "--inference " + inference + "'0'"},
      {"-m 9", "--inference " + inference + "'9'"},
      {"-m -1", "--inference " + inference + "'-1'"},
      {"-d 0", "--defuzzification " + defuzzification + "'0'"},
      {"-d 8", "--defuzzification " + defuzzification + "'8'"},
      {"--inference=", "--inference " + inference + "''"},
      {"--inference many", "--inference " + inference + "'many'"},
      {"-m 1x", "--inference " + inference + "'1x'"},
      {"-m ' 1'", "--inference " + inference + "' 1'"},
      {"-m '1 '", "--inference " + inference + "'1 '"},
      {"-m +1", "--inference " + inference + "'+1'"},
      {"-m 1e0", "--inference " + inference + "'1e0'"},
      {"-m 0x2", "--inference " + inference + "'0x2'"},
      {"-d 99999999999999999999", "--defuzzification " + defuzzification + "'99999999999999999999'"},
      {"-m 2 -d 7.0", "--defuzzification " + defuzzification + "'7.0'"},
      {"-m 1 -d 7", ""},
      {"--inference=8 --defuzzification=1", ""},
      {"-m 08 -d 01", ""},
  };
  for (const auto& c : cases) {
    const ProgramRun run = runProgram(missing + c.options);
    EXPECT_EQ(run.out, "") << c.options;
    if (c.refusal.empty()) {
      EXPECT_EQ(run.status, 1) << c.options;
      EXPECT_NE(run.err.find("rule file '/nonexistent.rules'"), std::string::npos) << c.options << run.err;
    } else {
      EXPECT_EQ(run.status, 2) << c.options;
      EXPECT_EQ(run.err, "vokt-chain: " + c.refusal + "\nTry 'vokt-chain --help'.\n") << c.options;
    }
  }
}

// An error of the rule file names the file, the first line of the part of
// it that the reader's error holds, and the rule-source block's message:
// the same whether the defaults were read from the file or all given.
TEST(ChainProgram, ErrorsOfTheRuleFileNameTheFileAndThePartOfIt) {
  std::ifstream example(chaintest::example("heater.rules"));
  const std::string heater(std::istreambuf_iterator<char>(example), {});
  const std::string block = "Block 'bekrin', mdlStart: ";
  const struct {
    std::string find;
    std::string replace;
    std::string part;
    std::string message;
  } cases[] = {
      {"context=<0,10>", "context=<5,1>", ", at 'context=<5,1>'", "bad context bounds"},
      {"context=<0,10>\n", "context=<5,1>\r\n", ", at 'context=<5,1>'", "bad context bounds"},
      {"settings=linguistic", "settings=" + std::string(100, 'z'),
       ", at '" + std::string(64, 'z') + "...' (100 bytes)", "unknown type of settings "},
      {"NumberOfRules=7", "NumberOfRules=0", "", "bad value of NumberOfRules"},
      {"\nRULES\n", "\n", "", "error in rules"},
      {"\"ok\"                | \"ex sm\"", "\"very nothing\"      | \"ex sm\"", "",
       "Terms that do not parse in rule 1 antecedent 'drop'."},
  };
  for (const auto& c : cases) {
    const chaintest::TempFile rules("broken.rules", replaced(heater, c.find, c.replace));
    const std::string expected =
        "vokt-chain: rule file '" + rules.path() + "'" + c.part + ": " + block + c.message + "\n";
    for (const char* options : {"", " -i 0,10 -i 0,10 -o 0,100 -m 2 -d 5"}) {
      const ProgramRun run = runChain("-r " + rules.path() + options, "1,1\n");
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, expected) << c.replace << options;
      EXPECT_EQ(run.out, "");
    }
  }
}

// A linguistic rule file that names Takagi-Sugeno inference loads: the
// chain refuses that row as it does for every file, and runs the row given
// in its place as on the file that names another method.
TEST(ChainProgram, RunsALinguisticFileThatNamesTakagiSugenoInferenceByTheRowGiven) {
  std::ifstream example(chaintest::example("heater.rules"));
  const std::string heater(std::istreambuf_iterator<char>(example), {});
  const chaintest::TempFile rules("heater_ts.rules", replaced(heater, "InfMethod=Logical_Deduction",
                                                              "InfMethod=Takagi-Sugeno Inference"));
  expectRefusedBeforeTheSamples(
      "-r " + rules.path(), 1,
      "vokt-chain: Block 'dulmat', mdlOutputs: Inference method 8 (LLinCInfCrisp) "
      "gives a crisp value, not a fuzzy set; the block chain needs an inferred set.\n");
  const std::string rows = "0,0\n2.5,7\n10,10\n0.1,9.3\n";
  const ProgramRun run = runChain("-r " + rules.path() + " -m 2", rows);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, runChain("-r " + chaintest::example("heater.rules") + " -m 2", rows).out);
}

// A linguistic rule file that smooths: `inputs` inputs on <0,1> with grids
// of 11 samples, one output on <0,1> with `samples`, and `rules` rules whose
// terms run through five of the scale's words.
std::string smoothedRuleText(const char* inference, int inputs, int rules, int samples) {
  const char* words[] = {"ve sm", "sm", "me", "bi", "ve bi"};
  std::string text =
      "TypeOfDescription=linguistic\nInfMethod=" + std::string(inference) +
      "\nDefuzzMethod=Smooth Deffuz Ling Expr\nUseFuzzyFilter=false\nNumberOfAntecedentVariables=" +
      std::to_string(inputs) + "\nNumberOfSuccedentVariables=1\nNumberOfRules=" + std::to_string(rules) +
      "\n";
  for (int i = 1; i <= inputs; ++i) text += variableBlock("AntVariable", i, "x" + std::to_string(i));
  text += "SucVariable1\n name=y\n settings=linguistic\n context=<0,1>\n discretization=" +
          std::to_string(samples) + "\nEnd_SucVariable1\nRULES\n";
  for (int r = 0; r < rules; ++r) {
    for (int i = 0, rest = r; i < inputs; ++i, rest /= 5) text += "\"" + std::string(words[rest % 5]) + "\" ";
    text += "| \"" + std::string(words[r % 5]) + "\"\n";
  }
  return text + "END_RULES\n";
}

// Smoothing whose work passes the limit is refused before any inference,
// instead of running for minutes or days (the timeout ends a run that does
// not refuse): before the first row where even the low ends of the
// universes, where its grid is smallest, make too much work with no rule
// firing (six inputs: 41^6 grid points there; four inputs of 40 rules on
// 100000 output samples), else at the row whose grid does (three inputs of
// 300 rules on 100000 output samples: 41^3 points at the low ends, 81^3 in
// the middle, where 17 of the rules fire at a point on average).
TEST(ChainProgram, RefusesSmoothingPastItsWorkLimitBeforeInferring) {
  const std::string limit = " work units, more than the limit of 60000000000 (";
  const std::string everySample =
      "vokt-chain: defuzzification method 7 (SmoothDeffuzLingExpr) refuses every sample: at the low ends of "
      "the universes, where its grid is smallest, and if no rule fired there, smoothing would need ";
  const struct {
    std::string text;
    std::string work;
  } beforeTheRows[] = {
      {smoothedRuleText("Logical_Deduction", 6, 2, 11),
       "2291925296283" + limit +
           "4750104241 grid points around the inputs with 0 rule firings, 483 units each on average for 2 "
           "rules, 11 output samples and 6 inputs)"},
      {smoothedRuleText("Fuzzy_Approximation-logical", 4, 40, 100000),
       "285339694258" + limit +
           "2825761 grid points around the inputs with 0 rule firings, 100978 units each on average for 40 "
           "rules, 100000 output samples and 4 inputs)"},
  };
  for (const auto& c : beforeTheRows) {
    const chaintest::TempFile rules("smoothed.rules", c.text);
    expectRefusedBeforeTheSamples("-r " + rules.path(), 1, everySample + c.work + "\n",
                                  "timeout 10 " VOKT_CHAIN_PROGRAM);
  }
  const chaintest::TempFile rules("smoothed.rules",
                                  smoothedRuleText("Fuzzy_Approximation-logical", 3, 300, 100000));
  const ProgramRun run = runChain("-r " + rules.path(), "0.5,0.5,0.5\n", "timeout 10 " VOKT_CHAIN_PROGRAM);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "vokt-chain: line 1: Block 'defuzzyfication', mdlOutputs: smoothing would need 2763149179662" + limit +
          "531441 grid points around the inputs with 9038700 rule firings, 5199353 units each on average "
          "for 300 rules, 100000 output samples and 3 inputs)\n");
  EXPECT_EQ(run.out, "");
}

// Smoothing within the limit runs: the examples, the tank its own file's
// way and the heater on its two inputs; and three inputs of 125 rules on
// 301 output samples, of which a few fire at each point, as the build
// before the limit ran them.
TEST(ChainProgram, SmoothsWithinItsWorkLimit) {
  const struct {
    std::string rules;
    const char* options;
    const char* row;
  } runs[] = {
      {chaintest::example("tank.rules"), "", "50\n"},
      {chaintest::example("heater.rules"), " -d 7", "5,1\n"},
  };
  for (const auto& r : runs) {
    const ProgramRun run = runChain("--rules " + r.rules + r.options, r.row);
    EXPECT_EQ(run.status, 0) << r.rules << run.err;
    EXPECT_EQ(numbersIn(run.out).size(), 1u) << r.rules;
  }
  const chaintest::TempFile rules("smoothed.rules", smoothedRuleText("Logical_Deduction", 3, 125, 301));
  const ProgramRun run = runChain("-r " + rules.path(), "0.5,0.5,0.5\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0.45655364575175256\n");
}

TEST(ChainProgram, AClosedStandardInputIsAnErrorAnEmptyOneIsNot) {
  const std::string heater = "--rules " + chaintest::example("heater.rules");
  const ProgramRun closed = runProgram(heater + " <&-");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "vokt-chain: cannot read the samples '-': standard input is closed\n");
  const ProgramRun empty = runProgram(heater + " </dev/null");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out + empty.err, "");
}

// The program finds its libraries beside itself, wherever its build tree is.
TEST(ChainProgram, FindsItsLibrariesBesideItself) {
  namespace fs = std::filesystem;
  const fs::path tree = fs::path(testing::TempDir()) / ("moved_build_" + std::to_string(getpid()));
  fs::create_directories(tree / "mex");
  fs::copy_file(VOKT_CHAIN_PROGRAM, tree / "vokt-chain");
  fs::copy_file(fs::path(VOKT_MEX_DIR) / "libvokt_mx.so", tree / "mex" / "libvokt_mx.so");
  const std::string program = (tree / "vokt-chain").string();
  const std::string heater = "--rules " + chaintest::example("heater.rules");
  const ProgramRun without = runChain(heater, "1,1\n", program);
  EXPECT_EQ(without.status, 1);
  EXPECT_EQ(without.err, "vokt-chain: no block libraries in '" + tree.string() + "/mex' or '" +
                             tree.string() +
                             "/" VOKT_INSTALLED_MEX_DIR "': give their directory with --library-dir\n");
  EXPECT_EQ(runChain(heater + " -L " VOKT_MEX_DIR, "1,1\n", program).status, 0);
  for (const char* block : {"bekrin", "pomtel", "gastur", "dulmat", "defuzzyfication"})
    fs::copy_file(chain::blockLibrary(VOKT_MEX_DIR, block),
                  chain::blockLibrary((tree / "mex").string(), block));
  const ProgramRun moved = runChain(heater, "1,1\n", program);
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(moved.out, runChain(heater, "1,1\n").out);
  fs::remove_all(tree);
}

// Every row of both method tables, with its file keyword and whether the
// chain runs it, which the row's contract decides.
TEST(ChainProgram, HelpExplainsEveryOptionAndMethod) {
  const ProgramRun run = runChain("--help", "");
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--rules", "--input", "--output", "--inference", "--defuzzification",
                             "--samples", "--library-dir", "--help"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  for (const std::string& rows : {"from 1 to " + std::to_string(inferenceMethodCount),
                                  "from 1 to " + std::to_string(defuzzificationMethodCount)})
    EXPECT_NE(run.out.find("a whole number " + rows), std::string::npos) << rows;
  // The two lines of a row in its table.
  const auto entry = [&run](const std::string& title, int row) {
    const size_t table = run.out.find(title);
    EXPECT_NE(table, std::string::npos) << title;
    const size_t at = run.out.find("\n  " + std::to_string(row) + "  ", table) + 1;
    return run.out.substr(at, run.out.find('\n', run.out.find('\n', at) + 1) - at);
  };
  for (int i = 0; i < inferenceMethodCount; ++i) {
    const InferenceTableEntry& row = inferenceMethodTable[i];
    const std::string text = entry("Inference methods", i + 1);
    EXPECT_NE(text.find(row.displayName), std::string::npos) << text;
    const bool named = row.contract != SetInputsSetResult;
    EXPECT_NE(text.find(named ? std::string("keyword ") + row.keyword : "no keyword"), std::string::npos)
        << text;
    const bool runs = row.contract == CrispInputsSetResult;
    EXPECT_NE(text.find(runs ? "the chain runs it" : "the chain refuses it"), std::string::npos) << text;
  }
  EXPECT_NE(entry("Inference methods", 2).find("keyword Logical_Deduction; the chain runs it"),
            std::string::npos);
  EXPECT_NE(entry("Inference methods", 3).find("no keyword; the chain refuses it: it takes fuzzy inputs"),
            std::string::npos);
  EXPECT_NE(entry("Inference methods", 8).find("the chain refuses it: it gives a crisp value, no fuzzy set"),
            std::string::npos);
  EXPECT_NE(run.out.find("Row 8 gives a crisp value where the chain needs the inferred fuzzy set"),
            std::string::npos);
  for (int i = 0; i < defuzzificationMethodCount; ++i) {
    const std::string text = entry("Defuzzification methods", i + 1);
    EXPECT_NE(
        text.find(std::string("keyword ") + defuzzificationMethodTable[i].keyword + "; the chain runs it"),
        std::string::npos)
        << text;
  }
}

}  // namespace
