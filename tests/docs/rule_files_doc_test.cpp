// The rule-file reference, docs/rule-files.md, checked against the reader:
// every rule file it shows loads and evaluates, and every vokt-chain run it
// shows with its output gives those numbers.
//
// The document marks a rule file as a fenced block "```rules NAME", and a part
// of one, shown on its own, as "```rules-part". A "```text" block right after
// a rule file, with only blank lines between, holds what reading the file
// prints; a file without one prints nothing. A run is a "```sh" block
// holding "printf '...' | ... vokt-chain --rules NAME [options]" followed
// directly by a "```text" block with one result per sample row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "esyntax.h"
#include "inference.h"
#include "rb_write.h"
#include "rulebase.h"

namespace {

const char kDocument[] = VOKT_DOCS_DIR "/rule-files.md";

// A fenced block of the document: the line of its opening fence, the words
// after the fence, the text inside, and whether only blank lines stand
// between it and the block before it.
struct Fence {
  int line;
  std::vector<std::string> info;
  std::string text;
  bool adjacent;

  const std::string& kind() const { return info.empty() ? empty() : info[0]; }
  std::string name() const { return info.size() > 1 ? info[1] : ""; }
  static const std::string& empty() {
    static const std::string none;
    return none;
  }
};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

std::vector<Fence> readFences() {
  std::ifstream in(kDocument);
  std::vector<Fence> fences;
  bool inside = false;
  bool blankSinceBlock = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.compare(0, 3, "```") == 0) {
      if (!inside) fences.push_back({number, words(line.substr(3)), "", blankSinceBlock});
      inside = !inside;
      blankSinceBlock = !inside;
    } else if (inside) {
      fences.back().text += line + "\n";
    } else if (!words(line).empty()) {
      blankSinceBlock = false;
    }
  }
  return fences;
}

const std::vector<Fence>& documentFences() {
  static const std::vector<Fence> fences = readFences();
  return fences;
}

std::vector<Fence> fencesOfKind(const std::string& kind) {
  std::vector<Fence> result;
  for (const Fence& fence : documentFences())
    if (fence.kind() == kind) result.push_back(fence);
  return result;
}

std::vector<Fence> ruleFiles() { return fencesOfKind("rules"); }

// The text of the ```text block right after the block, "" without one.
std::string shownAfter(const Fence& fence) {
  const std::vector<Fence>& fences = documentFences();
  for (size_t i = 0; i + 1 < fences.size(); ++i)
    if (fences[i].line == fence.line && fences[i + 1].kind() == "text" && fences[i + 1].adjacent)
      return fences[i + 1].text;
  return "";
}

// A vokt-chain run shown with its output: the command and the results.
struct ChainRun {
  int line;
  std::string command;
  std::string output;
};

std::vector<ChainRun> chainRuns() {
  const std::vector<Fence>& fences = documentFences();
  std::vector<ChainRun> result;
  for (size_t i = 0; i + 1 < fences.size(); ++i)
    if (fences[i].kind() == "sh" && fences[i].text.find("vokt-chain") != std::string::npos &&
        fences[i + 1].kind() == "text")
      result.push_back({fences[i].line, fences[i].text, fences[i + 1].text});
  return result;
}

// A rule file in the test's temporary directory, removed afterwards.
class TempRuleFile {
 public:
  explicit TempRuleFile(const std::string& text) {
    static int counter = 0;
    m_path = testing::TempDir() + "rule_files_doc_" + std::to_string(getpid()) + "_" +
             std::to_string(counter++) + ".rules";
    std::ofstream(m_path, std::ios::binary) << text;
  }
  ~TempRuleFile() { std::remove(m_path.c_str()); }
  const char* path() const { return m_path.c_str(); }

 private:
  std::string m_path;
};

// Runs f; returns what an error of the core says, or "" when none came.
template <typename F>
std::string coreError(F f) {
  try {
    f();
  } catch (ESyntax* e) {
    const std::string message = e->message ? e->message : "(no message)";
    delete e;
    return message;
  } catch (ESyntaxRB* e) {
    releaseESyntaxRB(e);
    return "terms that do not parse";
  } catch (int code) {
    return "linguistic scale error " + std::to_string(code);
  }
  return "";
}

// Loads the text as a rule file and returns the error, "" when none came;
// what reading prints goes to *printed when given.
std::string load(CRuleBase& rb, const std::string& text, std::string* printed = nullptr) {
  TempRuleFile file(text);
  testing::internal::CaptureStdout();
  const std::string error = coreError([&] { rb.load(file.path()); });
  const std::string out = testing::internal::GetCapturedStdout();
  if (printed) *printed = out;
  return error;
}

// Methods whose building is not part of this tree refuse with this ending.
bool notBuilt(const std::string& error) { return error.find("is not available") != std::string::npos; }

// Failures name the block by its line in the document.
void PrintTo(const Fence& fence, std::ostream* out) {
  *out << "the ```" << fence.kind() << " block at line " << fence.line;
}
void PrintTo(const ChainRun& run, std::ostream* out) { *out << "the vokt-chain run at line " << run.line; }

std::string fenceName(const testing::TestParamInfo<Fence>& info) {
  return "line_" + std::to_string(info.param.line);
}

std::string runName(const testing::TestParamInfo<ChainRun>& info) {
  return "line_" + std::to_string(info.param.line);
}

TEST(RuleFilesDoc, ShowsRuleFilesAndRuns) {
  ASSERT_FALSE(ruleFiles().empty()) << kDocument << " holds no ```rules block";
  EXPECT_FALSE(chainRuns().empty()) << kDocument << " shows no vokt-chain run with its output";
  // Rule-file text outside these kinds would go unchecked.
  for (const Fence& fence : documentFences()) {
    const std::string& kind = fence.kind();
    EXPECT_TRUE(kind == "rules" || kind == "rules-part" || kind == "sh" || kind == "text")
        << "the block at line " << fence.line << " is marked '" << kind << "'";
  }
}

class DocRuleFile : public testing::TestWithParam<Fence> {};

// Loads, then evaluates once with every input at the middle of its context,
// where some rule fires: Takagi-Sugeno and singleton files too.
TEST_P(DocRuleFile, LoadsAndEvaluates) {
  const Fence& fence = GetParam();
  ASSERT_FALSE(fence.name().empty()) << "a rule file needs a name after ```rules";
  int sameName = 0;
  for (const Fence& other : ruleFiles()) sameName += other.name() == fence.name();
  EXPECT_EQ(1, sameName) << "two rule files are named " << fence.name();

  CRuleBase rb;
  ASSERT_EQ("", load(rb, fence.text));
  ASSERT_EQ(1, rb.m_succedents.m_nSize);
  std::vector<double> x;
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) {
    const CInterval& context = rb.variableAt(i)->context();
    x.push_back((context.low + context.high) / 2);
  }
  double y = 0;
  ASSERT_EQ("", coreError([&] { y = rb.evaluate(x.data()); }));
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_GT(rb.m_firedCount, 0) << "no rule fires in the middle of the contexts";
  if (rb.m_typeOfDescription == 0) {
    const CInterval& output = rb.variableAt(~0)->context();
    EXPECT_GE(y, output.low);
    EXPECT_LE(y, output.high);
  }
}

// A warning of the reader shows in the document, and no other file has one.
TEST_P(DocRuleFile, PrintsWhatTheDocumentShows) {
  CRuleBase rb;
  std::string printed;
  ASSERT_EQ("", load(rb, GetParam().text, &printed));
  EXPECT_EQ(shownAfter(GetParam()), printed);
}

INSTANTIATE_TEST_SUITE_P(Document, DocRuleFile, testing::ValuesIn(ruleFiles()), fenceName);

class DocRuleFilePart : public testing::TestWithParam<Fence> {};

// A part shown on its own stands word for word in one of the rule files.
TEST_P(DocRuleFilePart, StandsInARuleFile) {
  bool found = false;
  for (const Fence& file : ruleFiles()) found = found || file.text.find(GetParam().text) != std::string::npos;
  EXPECT_TRUE(found) << "no ```rules block holds the lines\n" << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Document, DocRuleFilePart, testing::ValuesIn(fencesOfKind("rules-part")), fenceName);

// The rows of "printf '...'" in a command.
std::vector<std::vector<double>> sampleRows(const std::string& command) {
  const size_t open = command.find("printf '");
  const size_t from = open + std::strlen("printf '");
  const size_t close = open == std::string::npos ? open : command.find('\'', from);
  std::vector<std::vector<double>> rows;
  if (close == std::string::npos) return rows;
  std::string samples = command.substr(from, close - from);
  for (size_t at; (at = samples.find("\\n")) != std::string::npos;) samples.replace(at, 2, "\n");
  std::istringstream in(samples);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::vector<double> row;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) row.push_back(std::stod(field));
    rows.push_back(row);
  }
  return rows;
}

// What the shown options ask of the blocks; the rule file's own otherwise.
struct ChainOptions {
  std::string rules;
  std::vector<CInterval> inputs;
  std::vector<CInterval> output;
  int inference = 0;
  int defuzzification = 0;
};

CInterval universe(const std::string& text) {
  const size_t comma = text.find(',');
  return {std::stod(text.substr(0, comma)), std::stod(text.substr(comma + 1))};
}

// Reads the options after "vokt-chain"; an option it does not know fails.
ChainOptions chainOptions(const std::string& command) {
  const std::vector<std::string> all = words(command.substr(command.find("vokt-chain")));
  ChainOptions options;
  for (size_t i = 1; i + 1 < all.size(); i += 2) {
    const std::string& option = all[i];
    const std::string& value = all[i + 1];
    if (option == "--rules" || option == "-r") {
      options.rules = value;
    } else if (option == "--input" || option == "-i") {
      options.inputs.push_back(universe(value));
    } else if (option == "--output" || option == "-o") {
      options.output.push_back(universe(value));
    } else if (option == "--inference" || option == "-m") {
      options.inference = std::stoi(value);
    } else if (option == "--defuzzification" || option == "-d") {
      options.defuzzification = std::stoi(value);
    } else {
      ADD_FAILURE() << "the test does not know the option " << option;
    }
  }
  if (all.size() % 2 == 0) ADD_FAILURE() << "an option without its value: " << all.back();
  return options;
}

const Fence* ruleFileNamed(const std::string& name) {
  for (const Fence& fence : documentFences())
    if (fence.kind() == "rules" && fence.name() == name) return &fence;
  return nullptr;
}

// Fits the rule base to the chain as the output-variable and defuzzification
// blocks do: the universes become the contexts, every term is derived again,
// and the rows chosen replace the file's methods.
std::string fitToChain(CRuleBase& rb, const ChainOptions& options) {
  if (!options.inputs.empty() && static_cast<int>(options.inputs.size()) != rb.m_antecedents.m_nSize)
    return "the run gives " + std::to_string(options.inputs.size()) + " input universes";
  for (size_t i = 0; i < options.inputs.size(); ++i)
    rb.variableAt(static_cast<int>(i))->context() = options.inputs[i];
  if (!options.output.empty()) rb.variableAt(~0)->context() = options.output.back();
  if (options.inference > 0) rb.m_infMethod = inferenceMethodTable[options.inference - 1].method;
  if (options.defuzzification > 0)
    rb.m_defuzzMethod = defuzzificationMethodTable[options.defuzzification - 1].method;
  return coreError([&] { checkTerms(&rb); });
}

// Half a unit of the last digit the text shows.
double shownPrecision(const std::string& text) {
  const size_t point = text.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  return 0.5 * std::pow(10.0, -decimals);
}

class DocChainRun : public testing::TestWithParam<ChainRun> {};

// The results shown equal what the rule base evaluates on the same contexts
// and methods, which is what the chain gives.
TEST_P(DocChainRun, ShowsTheResults) {
  const ChainRun& run = GetParam();
  const ChainOptions options = chainOptions(run.command);
  const Fence* file = ruleFileNamed(options.rules);
  ASSERT_NE(nullptr, file) << "no ```rules block is named " << options.rules;
  const std::vector<std::vector<double>> rows = sampleRows(run.command);
  const std::vector<std::string> shown = words(run.output);
  ASSERT_FALSE(rows.empty()) << "the run shows no printf '...' samples";
  ASSERT_EQ(rows.size(), shown.size()) << "one result per sample row";

  CRuleBase rb;
  ASSERT_EQ("", load(rb, file->text));
  ASSERT_EQ("", fitToChain(rb, options));
  for (size_t r = 0; r < rows.size(); ++r) {
    std::vector<double> x = rows[r];
    ASSERT_EQ(static_cast<size_t>(rb.m_antecedents.m_nSize), x.size()) << "row " << r + 1;
    double y = 0;
    const std::string error = coreError([&] { y = rb.evaluate(x.data()); });
    if (notBuilt(error)) GTEST_SKIP() << error;
    ASSERT_EQ("", error) << "row " << r + 1;
    EXPECT_NEAR(std::stod(shown[r]), y, shownPrecision(shown[r]) * (1 + 1e-9)) << "row " << r + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Document, DocChainRun, testing::ValuesIn(chainRuns()), runName);

}  // namespace
