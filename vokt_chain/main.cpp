// Command-line front end of the simulation host: runs the standard inference
// chain on a rule file over crisp input samples read as CSV rows and prints
// the crisp output of every row.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "chain_model.h"
#include "host.h"
#include "inference.h"
#include "rulebase.h"

namespace {

const char* const kProgram = "vokt-chain";

struct Options {
  std::string rules;
  std::vector<chain::Universe> inputs;
  std::optional<chain::Universe> output;
  std::optional<double> inference;
  std::optional<double> defuzzification;
  std::string samples = "-";
  std::string libraries;  // empty: beside the program
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The keyword a rule file names an inference row by, or null: the rows
// that take fuzzy inputs have none.
const char* fileKeyword(const InferenceTableEntry& row) {
  for (const InferenceTableEntry& fileRow : ruleFileInferenceTable)
    if (fileRow.method == row.method) return fileRow.keyword;
  return nullptr;
}

const char* fileKeyword(const DefuzzificationTableEntry& row) { return row.keyword; }

// The chain gives every inference crisp inputs and defuzzifies the fuzzy set
// it infers.
const char* inTheChain(MethodContract contract) {
  switch (contract) {
    case CrispInputsSetResult:
    case ResultSetsToValues:
      return "the chain runs it";
    case SetInputsSetResult:
      return "the chain refuses it: it takes fuzzy inputs";
    case CrispInputsValueResult:
      return "the chain refuses it: it gives a crisp value, no fuzzy set";
  }
  return "";
}

template <class Entry, int N>
void printMethods(const Entry (&table)[N]) {
  for (int i = 0; i < N; ++i) {
    const char* keyword = fileKeyword(table[i]);
    std::cout << "  " << i + 1 << "  " << table[i].displayName << "\n     "
              << (keyword ? std::string("keyword ") + keyword : std::string("no keyword")) << "; "
              << inTheChain(table[i].contract) << "\n";
  }
}

void printHelp() {
  std::cout <<
      R"(Usage: vokt-chain --rules FILE [OPTION]... [SAMPLES]

Runs the inference chain of blocks on the simulation host: the rule-source
block loads FILE, one input-variable block per input takes a crisp input,
and the inference, output-variable and defuzzification blocks turn them
into one crisp output. Every CSV row of SAMPLES holds one crisp value per
input, in the order of the rule base's antecedent variables; for every row
the crisp output is printed as one CSV row, in the shortest form that reads
back as the same double. Blank lines are skipped. Standard output carries
the results alone: whatever the libraries print while they run (such as the
reader's warnings) goes to standard error.

Options:
  -r, --rules FILE           the rule-base file (required)
  -i, --input LOW,HIGH       universe of the next input variable, LOW below
                             HIGH, both finite; give it once per antecedent
                             variable, in the rule base's order.
                             Default: the antecedent contexts of FILE
  -o, --output LOW,HIGH      universe of the output variable, LOW below HIGH,
                             both finite.
                             Default: the context of FILE's succedent variable
  -m, --inference N          inference method, row N of the table below,
                             a whole number from 1 to 8.
                             Default: the method FILE names
  -d, --defuzzification N    defuzzification method, row N of the table
                             below, a whole number from 1 to 7.
                             Default: the method FILE names
  -s, --samples PATH         the CSV samples; '-' is standard input. A
                             positional SAMPLES argument does the same.
                             Default: standard input
  -L, --library-dir DIR      directory of the block libraries. Default:
                             beside the program, ')" VOKT_BUILT_MEX_DIR R"(' in a build
                             and ')" VOKT_INSTALLED_MEX_DIR R"(' in an installed tree
  -h, --help                 show this help and exit

The rule-source block alone loads FILE whole. For the defaults of the
options not given, the part of FILE before its rules is read first.

Inference methods: row N, the keyword that names it in a rule file
(InfMethod=), and whether the chain runs it:
)";
  printMethods(inferenceMethodTable);
  std::cout << R"(
Row 8 gives a crisp value where the chain needs the inferred fuzzy set that
it defuzzifies. Takagi-Sugeno and singleton rule files need row 8, so the
chain does not run them; a program evaluates them with CRuleBase::load and
CRuleBase::evaluate of the core library.
)";
  std::cout << "\nDefuzzification methods (DefuzzMethod= in a rule file):\n";
  printMethods(defuzzificationMethodTable);
  std::cout << R"(
Row 7 runs the inference method again at 81 points around every input (a
tenth of its universe to either side): 81 inferences per sample for one
input, 6561 for two. It needs an inference method that gives a fuzzy set,
and a call whose work (roughly, the grid points times the output samples
that the rules firing there write) stays within its limit: one to three
inputs with hundreds of rules, four with a rule or two firing at a point;
more is refused.

Errors end the run with exit status 1 and name where they come from: the
rule file, with the part of it that the reader stopped at, for an error of
the file; the CSV line for an error while a sample runs; the block that
reported them (for example "line 2: Block 'pomtel2', mdlOutputs: Value out
of range"). What the chain refuses whatever the samples hold is refused
before the first sample is read, also when there is none: a method row it
does not run, a Takagi-Sugeno or singleton rule file, a rule file of more
than one output variable, universes that do not fit the rule base, a count
of --input other than its antecedent variables, a smoothing whose work is
past its limit. Wrong options, among them a universe whose LOW is not below its HIGH,
end it with exit status 2 before any file is read.

Example:
  seq 0 2 10 | awk '{print $1 "," $1}' | vokt-chain --rules examples/heater.rules
)";
}

// A text of the user's as messages show it, between apostrophes: bytes other
// than printable ASCII as \xNN, a backslash doubled, and a text longer than
// shownBytes cut there, followed by its length.
std::string quoted(const std::string& text, size_t shownBytes = 64) {
  std::string shown = "'";
  for (size_t i = 0; i < text.size() && i < shownBytes; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7f) {
      shown += static_cast<char>(byte);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
  }
  if (text.size() <= shownBytes) return shown + "'";
  return shown + "...' (" + std::to_string(text.size()) + " bytes)";
}

// Whether only blanks, tabs and carriage returns stand from `at` to `end`.
bool onlyBlanks(const char* at, const char* end) {
  while (at != end && (*at == ' ' || *at == '\t' || *at == '\r')) ++at;
  return at == end;
}

// A whole text as one number; false when anything else is left over.
bool parseNumber(const std::string& text, double& value) {
  const char* begin = text.c_str();
  const char* const last = begin + text.size();
  // A plain decimal number with a normal value reads the same both ways;
  // anything else (blanks first, '+', hex, zero, tiny, huge, inf, nan) is
  // left to strtod.
  const std::from_chars_result plain = std::from_chars(begin, last, value);
  if (plain.ec == std::errc() && std::isnormal(value) && onlyBlanks(plain.ptr, last)) return true;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(begin, &end);
  // The range report of a result below the normal doubles (a subnormal, or
  // 0) is no failure; only a result that overflows is.
  if (end == begin || (errno == ERANGE && std::isinf(value))) return false;
  return onlyBlanks(end, last);
}

// A row of a method table of `rows` rows, counted from 1: a whole number
// written in digits alone.
int rowOption(const char* option, const std::string& text, int rows) {
  const char* const end = text.data() + text.size();
  int row = 0;
  const std::from_chars_result read = std::from_chars(text.data(), end, row);
  if (read.ec != std::errc() || read.ptr != end || row < 1 || row > rows)
    throw UsageError(std::string(option) + " needs a row number from 1 to " + std::to_string(rows) +
                     ", not " + quoted(text));
  return row;
}

chain::Universe universeOption(const char* option, const std::string& text) {
  const size_t comma = text.find(',');
  double low, high;
  if (comma == std::string::npos || !parseNumber(text.substr(0, comma), low) ||
      !parseNumber(text.substr(comma + 1), high))
    throw UsageError(std::string(option) + " needs LOW,HIGH, not " + quoted(text));
  if (!std::isfinite(low) || !std::isfinite(high))
    throw UsageError(std::string(option) + " needs finite bounds, not " + quoted(text));
  if (!(low < high)) throw UsageError(std::string(option) + " needs LOW below HIGH, not " + quoted(text));
  return {low, high};
}

Options parseOptions(int argc, char** argv) {
  static const option longOptions[] = {{"rules", required_argument, nullptr, 'r'},
                                       {"input", required_argument, nullptr, 'i'},
                                       {"output", required_argument, nullptr, 'o'},
                                       {"inference", required_argument, nullptr, 'm'},
                                       {"defuzzification", required_argument, nullptr, 'd'},
                                       {"samples", required_argument, nullptr, 's'},
                                       {"library-dir", required_argument, nullptr, 'L'},
                                       {"help", no_argument, nullptr, 'h'},
                                       {nullptr, 0, nullptr, 0}};
  Options o;
  opterr = 0;
  int c;
  const char* const shortOptions = ":r:i:o:m:d:s:L:h";
  while ((c = getopt_long(argc, argv, shortOptions, longOptions, nullptr)) != -1) {
    switch (c) {
      case 'r':
        o.rules = optarg;
        break;
      case 'i':
        o.inputs.push_back(universeOption("--input", optarg));
        break;
      case 'o':
        o.output = universeOption("--output", optarg);
        break;
      case 'm':
        o.inference = rowOption("--inference", optarg, inferenceMethodCount);
        break;
      case 'd':
        o.defuzzification = rowOption("--defuzzification", optarg, defuzzificationMethodCount);
        break;
      case 's':
        o.samples = optarg;
        break;
      case 'L':
        o.libraries = optarg;
        break;
      case 'h':
        printHelp();
        std::exit(0);
      case ':':
        throw UsageError(std::string("option ") + argv[optind - 1] + " needs a value");
      default:
        // optopt names an unknown letter, also one inside a group such as -zq, where
        // argv[optind - 1] is still the word before; a long option is named by its word.
        if (optopt && !std::strchr(shortOptions, optopt))
          throw UsageError(std::string("unknown option -") + static_cast<char>(optopt));
        throw UsageError(std::string("unknown option ") + argv[optind - 1]);
    }
  }
  if (optind < argc) o.samples = argv[optind++];
  if (optind < argc) throw UsageError("unexpected argument " + quoted(argv[optind]));
  if (o.rules.empty()) throw UsageError("--rules FILE is required");
  return o;
}

// A path as messages show it: whole, its odd bytes escaped.
std::string quotedPath(const std::string& path) { return quoted(path, std::string::npos); }

// An error of the rule file: the file, the part of it that the reader's
// error holds (its first line), and the message.
std::string ruleFileError(const std::string& path, const std::string& part, const std::string& message) {
  std::string where = "rule file " + quotedPath(path);
  if (!part.empty()) where += ", at " + quoted(part.substr(0, part.find_first_of("\r\n")));
  return where + ": " + message;
}

// The rule-source block's failure to start, which is always about the rule
// file, with the part of the file its error concerns. The block's message
// holds the reader's message alone; the part comes from reading the file's
// head, when that stops with the same message.
std::string ruleSourceError(const std::string& path, const host::Status& status,
                            const chain::RuleFileError& headError) {
  const bool sameError = status.error().text == headError.what();
  return ruleFileError(path, sameError ? headError.part() : "", status.message());
}

std::string ruleSourceError(const std::string& path, const host::Status& status) {
  try {
    chain::settingsFromRuleFile(path);
  } catch (const chain::RuleFileError& headError) {
    return ruleSourceError(path, status, headError);
  }
  return ruleFileError(path, "", status.message());
}

bool isRuleSourceStart(const host::Status& status) {
  return status.error().block == "bekrin" && status.error().callback == "mdlStart";
}

// The blocks' parameters: the options given, the rule file's for the rest.
// With every option given, the file is read by the rule-source block alone;
// otherwise its head is read here first for the defaults. When the head does
// not read, the rule-source block reports why.
chain::ChainSettings chainSettings(const Options& o, const std::string& libraries) {
  if (!o.inputs.empty() && o.output && o.inference && o.defuzzification)
    return {o.rules, o.inputs, *o.output, *o.inference, *o.defuzzification};
  chain::ChainSettings settings;
  try {
    settings = chain::settingsFromRuleFile(o.rules);
  } catch (const chain::RuleFileError& headError) {
    host::Model model;
    model.addBlock("bekrin", chain::blockLibrary(libraries, "bekrin"), {host::Param::text(o.rules)});
    const host::Status status = model.start();
    if (status.ok()) throw std::runtime_error(ruleFileError(o.rules, headError.part(), headError.what()));
    throw std::runtime_error(isRuleSourceStart(status) ? ruleSourceError(o.rules, status, headError)
                                                       : status.message());
  }
  if (!o.inputs.empty()) settings.inputs = o.inputs;
  if (o.output) settings.output = *o.output;
  if (o.inference) settings.inference = *o.inference;
  if (o.defuzzification) settings.defuzzification = *o.defuzzification;
  return settings;
}

// The directory of the block libraries beside the program: where a build
// puts them, or where they are installed.
std::string librariesBesideTheProgram() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0 || length == sizeof self) throw std::runtime_error("cannot find where the program is");
  const std::string program(self, length);
  const std::string directory = program.substr(0, program.rfind('/'));
  std::string tried;
  for (const char* relative : {VOKT_BUILT_MEX_DIR, VOKT_INSTALLED_MEX_DIR}) {
    const std::string candidate = directory + "/" + relative;
    if (access(chain::blockLibrary(candidate, "bekrin").c_str(), R_OK) == 0) return candidate;
    tried += (tried.empty() ? "" : " or ") + quotedPath(candidate);
  }
  throw std::runtime_error("no block libraries in " + tried + ": give their directory with --library-dir");
}

// The CSV results: the standard output the program was given. Its descriptor
// then points to standard error, so that whatever the libraries print goes
// there and never among the results.
class Results {
 public:
  Results() {
    const int results = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (results < 0) throw std::runtime_error("cannot write the output: standard output is closed");
    m_stream = fdopen(results, "w");
    if (!m_stream) {
      close(results);
      throw std::runtime_error("cannot write the output");
    }
    // Line by line, as standard error is read; with standard error closed,
    // nothing the libraries print is kept.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) close(STDOUT_FILENO);
  }
  ~Results() { std::fclose(m_stream); }
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  // One row: the shortest text that reads back as the same double.
  void write(double value) {
    char text[32];
    char* const end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\n';
    std::fwrite(text, 1, end + 1 - text, m_stream);
  }

  void finish() {
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
      throw std::runtime_error("cannot write the output");
  }

 private:
  std::FILE* m_stream;
};

// The values of one CSV row; throws naming the line when a field is no number.
std::vector<double> parseRow(const std::string& line, long number) {
  std::vector<double> values;
  for (size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
    comma = line.find(',', start);
    const std::string field = line.substr(start, comma - start);
    double value;
    if (!parseNumber(field, value))
      throw std::runtime_error("line " + std::to_string(number) + ": " + quoted(field) + " is not a number");
    values.push_back(value);
  }
  return values;
}

// "N things", "1 thing".
std::string counted(size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// The count of --input against the rule base, which the inference block
// refuses without naming the option.
void requireInputCount(const Options& o, const chain::Chain& model) {
  const CRuleBase* rb = model.ruleBase();
  if (o.inputs.empty() || !rb || rb->m_antecedents.m_nSize == static_cast<int>(o.inputs.size())) return;
  throw std::runtime_error("--input given " + counted(o.inputs.size(), "time") + " for the " +
                           counted(rb->m_antecedents.m_nSize, "input") + " of rule file " +
                           quotedPath(o.rules));
}

// A smoothed defuzzification whose work is past the limit even where its
// grid is smallest and no rule fires.
void requireSmoothingWithinLimit(const chain::ChainSettings& settings, const chain::Chain& model) {
  const int row = static_cast<int>(settings.defuzzification);
  const DefuzzificationTableEntry& entry = defuzzificationMethodTable[row - 1];
  if (entry.method != SmoothDeffuzLingExpr) return;
  const std::string refusal = model.smoothingRefusalAtLowEnds();
  if (!refusal.empty())
    throw std::runtime_error("defuzzification method " + std::to_string(row) + " (" + entry.shortId +
                             ") refuses every sample: at the low ends of the universes, where its grid is "
                             "smallest, and if no rule fired there, " +
                             refusal);
}

// Whatever the chain refuses at every sample, whatever its values, is
// refused before the first sample is read.
void checkBeforeTheSamples(const Options& o, const chain::ChainSettings& settings, chain::Chain& model) {
  const host::Status checked = model.check();
  requireInputCount(o, model);
  if (!checked.ok()) throw std::runtime_error(checked.message());
  requireSmoothingWithinLimit(settings, model);
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

int run(const Options& o) {
  // Checked before any file is opened, which would take the closed descriptor.
  if (o.samples == "-" && fcntl(STDIN_FILENO, F_GETFD) == -1)
    throw std::runtime_error("cannot read the samples '-': standard input is closed");
  Results results;
  const std::string libraries = o.libraries.empty() ? librariesBesideTheProgram() : o.libraries;
  const chain::ChainSettings settings = chainSettings(o, libraries);
  chain::Chain model(settings, libraries);
  if (host::Status s = model.start(); !s.ok())
    throw std::runtime_error(isRuleSourceStart(s) ? ruleSourceError(o.rules, s) : s.message());
  checkBeforeTheSamples(o, settings, model);
  std::ifstream file;
  if (o.samples != "-") {
    file.open(o.samples);
    if (!file) throw std::runtime_error("cannot open the samples " + quotedPath(o.samples));
  }
  std::istream& in = o.samples == "-" ? std::cin : file;
  long number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (blank(line)) continue;
    const std::vector<double> x = parseRow(line, number);
    if (static_cast<int>(x.size()) != model.inputCount())
      throw std::runtime_error("line " + std::to_string(number) + ": " + std::to_string(x.size()) +
                               " values, the chain has " + std::to_string(model.inputCount()) + " inputs");
    double y = 0;
    if (host::Status s = model.step(x, y); !s.ok())
      throw std::runtime_error("line " + std::to_string(number) + ": " + s.message());
    results.write(y);
  }
  if (in.bad()) throw std::runtime_error("cannot read the samples " + quotedPath(o.samples));
  if (host::Status s = model.terminate(); !s.ok()) throw std::runtime_error(s.message());
  results.finish();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parseOptions(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << kProgram << ": " << e.what() << "\nTry '" << kProgram << " --help'.\n";
    return 2;
  }
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::cerr << kProgram << ": " << e.what() << "\n";
    return 1;
  }
}
