// Command-line front end of the simulation host: runs the standard inference
// chain on a rule file over crisp input samples read as CSV rows and prints
// the crisp output of every row.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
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
#include "inference.h"

namespace {

const char* const kProgram = "vokt-chain";

struct Options {
  std::string rules;
  std::vector<chain::Universe> inputs;
  std::optional<chain::Universe> output;
  std::optional<double> inference;
  std::optional<double> defuzzification;
  std::string samples = "-";
  std::string libraries = VOKT_MEX_DIR;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void printHelp() {
  std::cout <<
      R"(Usage: vokt-chain --rules FILE [OPTION]... [SAMPLES]

Runs the inference chain of blocks on the simulation host: the rule-source
block loads FILE, one input-variable block per input takes a crisp input,
and the inference, output-variable and defuzzification blocks turn them
into one crisp output. Every CSV row of SAMPLES holds one crisp value per
input, in the order of the rule base's antecedent variables; for every row
the crisp output is printed as one CSV row. Blank lines are skipped.

Options:
  -r, --rules FILE           the rule-base file (required)
  -i, --input LOW,HIGH       universe of the next input variable; give it once
                             per antecedent variable, in the rule base's
                             order. Default: the antecedent contexts of FILE
  -o, --output LOW,HIGH      universe of the output variable.
                             Default: the context of FILE's succedent variable
  -m, --inference N          inference method, row N of the table below.
                             Default: the method FILE names
  -d, --defuzzification N    defuzzification method, row N of the table
                             below. Default: the method FILE names
  -s, --samples PATH         the CSV samples; '-' is standard input. A
                             positional SAMPLES argument does the same.
                             Default: standard input
  -L, --library-dir DIR      directory of the block libraries.
                             Default: the build's own
  -h, --help                 show this help and exit

With --input for every antecedent variable, --output, --inference and
--defuzzification given, FILE is read once, by the rule-source block;
otherwise it is read a first time for the defaults.

Inference methods:
)";
  for (int i = 0; i < inferenceMethodCount; ++i) {
    const InferenceTableEntry& row = inferenceMethodTable[i];
    std::cout << "  " << i + 1 << "  " << row.displayName;
    if (row.contract == SetInputsSetResult) std::cout << " (takes fuzzy inputs: refused by the chain)";
    if (row.contract == CrispInputsValueResult) std::cout << " (gives no fuzzy set: refused by the chain)";
    std::cout << "\n";
  }
  std::cout << "\nDefuzzification methods:\n";
  for (int i = 0; i < defuzzificationMethodCount; ++i)
    std::cout << "  " << i + 1 << "  " << defuzzificationMethodTable[i].displayName << "\n";
  std::cout << R"(
Errors name the block that reported them (for example "Block 'pomtel2',
mdlOutputs: Value out of range") and end the run with exit status 1; wrong
options end it with exit status 2.

Example:
  seq 0 2 10 | awk '{print $1 "," $1}' | vokt-chain --rules examples/heater.rules
)";
}

// A text of the user's as messages show it, between apostrophes: bytes other
// than printable ASCII as \xNN, a backslash doubled, and a text longer than
// kShownBytes cut there, followed by its length.
std::string quoted(const std::string& text) {
  constexpr size_t kShownBytes = 64;
  std::string shown = "'";
  for (size_t i = 0; i < text.size() && i < kShownBytes; ++i) {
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
  if (text.size() <= kShownBytes) return shown + "'";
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
  if (end == begin || errno == ERANGE) return false;
  return onlyBlanks(end, last);
}

double numberOption(const char* option, const std::string& text) {
  double value;
  if (!parseNumber(text, value))
    throw UsageError(std::string(option) + " needs a number, not " + quoted(text));
  return value;
}

chain::Universe universeOption(const char* option, const std::string& text) {
  const size_t comma = text.find(',');
  double low, high;
  if (comma == std::string::npos || !parseNumber(text.substr(0, comma), low) ||
      !parseNumber(text.substr(comma + 1), high))
    throw UsageError(std::string(option) + " needs LOW,HIGH, not " + quoted(text));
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
        o.inference = numberOption("--inference", optarg);
        break;
      case 'd':
        o.defuzzification = numberOption("--defuzzification", optarg);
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

// The blocks' parameters: the options given, the rule file's for the rest.
// With every option given, the file is read once, by the rule-source block;
// otherwise it is read here first for its defaults. When the rule file does
// not read, the rule-source block reports why.
chain::ChainSettings chainSettings(const Options& o) {
  if (!o.inputs.empty() && o.output && o.inference && o.defuzzification)
    return {o.rules, o.inputs, *o.output, *o.inference, *o.defuzzification};
  chain::ChainSettings settings;
  try {
    settings = chain::settingsFromRuleFile(o.rules);
  } catch (const std::runtime_error& readerError) {
    host::Model model;
    model.addBlock("bekrin", chain::blockLibrary(o.libraries, "bekrin"), {host::Param::text(o.rules)});
    const host::Status status = model.start();
    throw std::runtime_error(status.ok() ? readerError.what() : status.message());
  }
  if (!o.inputs.empty()) settings.inputs = o.inputs;
  if (o.output) settings.output = *o.output;
  if (o.inference) settings.inference = *o.inference;
  if (o.defuzzification) settings.defuzzification = *o.defuzzification;
  return settings;
}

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

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

int run(const Options& o) {
  // Checked before any file is opened, which would take the closed descriptor.
  if (o.samples == "-" && fcntl(STDIN_FILENO, F_GETFD) == -1)
    throw std::runtime_error("cannot read the samples '-': standard input is closed");
  chain::Chain model(chainSettings(o), o.libraries);
  if (host::Status s = model.start(); !s.ok()) throw std::runtime_error(s.message());
  std::ifstream file;
  if (o.samples != "-") {
    file.open(o.samples);
    if (!file) throw std::runtime_error("cannot open the samples '" + o.samples + "'");
  }
  std::istream& in = o.samples == "-" ? std::cin : file;
  long number = 0;
  char text[32];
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
    // As "%.10g" writes it.
    char* const end = std::to_chars(text, text + sizeof text - 1, y, std::chars_format::general, 10).ptr;
    *end = '\n';
    std::cout.write(text, end + 1 - text);
  }
  if (in.bad()) throw std::runtime_error("cannot read the samples '" + o.samples + "'");
  if (host::Status s = model.terminate(); !s.ok()) throw std::runtime_error(s.message());
  if (!std::cout.flush()) throw std::runtime_error("cannot write the output");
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
    std::cout.flush();
    std::cerr << kProgram << ": " << e.what() << "\n";
    return 1;
  }
}
