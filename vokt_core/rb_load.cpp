#include "rb_load.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"
#include "rulebase_intern.h"
#include "textutil.h"

namespace {

// Grid of triangular and linear-combination variables that come before any
// linguistic or alias block: the grid the blocks use.
const int defaultDiscretization = 301;

[[noreturn]] void fail(const char* message, const char* text = nullptr) {
  throw new ESyntax(message, 0, text);
}

bool startsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The position right after the first occurrence of key in text, or null.
const char* after(const char* text, const char* key) {
  const char* found = std::strstr(text, key);
  return found ? found + std::strlen(key) : nullptr;
}

// The value of a key, blanks skipped, or null when the key is absent.
const char* valueOf(const char* text, const char* key) {
  const char* value = after(text, key);
  if (value) skipWhitespace(value);
  return value;
}

// Reads an integer as atoi does, clamped to the range of int.
int readInteger(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Index of the first prefix that text begins with, or -1.
int matchPrefix(const char* text, std::initializer_list<const char*> prefixes) {
  int index = 0;
  for (const char* prefix : prefixes) {
    if (startsWith(text, prefix)) return index;
    ++index;
  }
  return -1;
}

// The row whose keyword or short identifier is the longest prefix of value,
// or -1.
template <typename Entry>
int matchMethod(const char* value, const Entry* table, int rows) {
  int best = -1;
  size_t bestLength = 0;
  for (int row = 0; row < rows; ++row) {
    for (const char* name : {table[row].keyword, table[row].shortId}) {
      const size_t length = std::strlen(name);
      if (length > bestLength && startsWith(value, name)) {
        best = row;
        bestLength = length;
      }
    }
  }
  return best;
}

enum SettingsKind { KindAlias, KindLinguistic, KindTriang, KindLinC, KindUnknown };

SettingsKind classifySettings(const char* value) {
  const int kind = matchPrefix(value, {"alias", "linguistic", "triang", "linc"});
  return kind < 0 ? KindUnknown : static_cast<SettingsKind>(kind);
}

// The parameters make a set with degrees in [0, 1]: the widths of a gaussian
// set (its first and last parameters) must be positive.
bool admissibleParams(const CFuzzyParamSet& set, const double* params) {
  if (std::strcmp(set.typeName(), "gaussian") != 0) return true;
  return params[0] > 0 && params[3] > 0;
}

struct NamesDeleter {
  void operator()(char** names) const { freeNames(names); }
};
typedef std::unique_ptr<char*, NamesDeleter> NameList;

// The count comma-separated names of a "name=" line, each trimmed, in the
// form of CNamedItem::m_names.
NameList copyNames(const char* cursor, int count) {
  NameList names(new char*[count + 1]());
  for (int k = 0; k < count; ++k) {
    copyToken(names.get()[k], cursor);
    trimRight(names.get()[k]);
    nextField(cursor);
  }
  return names;
}

// Term texts can name only the first user terms of a variable: says so on
// standard error when the last variable of the list has taken its user terms
// past that limit.
void warnOfUnmatchedUserTerms(const CDynArray& variables) {
  const CVariable* variable = static_cast<const CVariable*>(variables.at(variables.m_nSize - 1));
  std::fprintf(
      stderr,
      "warning: variable '%.60s' has more than %d user terms; rules cannot use those after the %dth\n",
      variable->m_name, MATCHED_LIST_LIMIT, MATCHED_LIST_LIMIT);
}

// How much of a rule file the reader reads.
enum class Extent { WholeFile, UpToRules };

// Builds the variables, the rules and the per-rule buffers of a rule base
// from the text of a rule file.
class RuleFileReader {
 public:
  RuleFileReader(CRuleBase& ruleBase, const char* text, Extent extent)
      : m_rb(ruleBase),
        m_text(text),
        m_extent(extent),
        m_discretization(defaultDiscretization),
        m_values(ruleBase) {}

  // Reads everything but the term meanings, or everything before the rule
  // count and the rule list; returns the fuzzy-filter flag.
  bool read();

 private:
  void readDescription();
  void readVariables(bool succedents);
  void readVariable(const char* block, bool succedent);
  void addVariable(bool succedent, HeapText& name, CSettings* settings, std::unique_ptr<CSettings>& owned,
                   int discretization);
  void readUserTerms(const char* block, double low, double high, CBasicSettings* settings);
  void readMethods();
  void checkCount(const char* key, const char* missing, const char* bad, int count);
  void readRules(int declared);
  void readTerm(const char*& cursor, int variable);
  void makeRuleBuffers();

  CRuleBase& m_rb;
  const char* m_text;
  Extent m_extent;
  int m_discretization;  // of the most recent linguistic or alias block
  CValueIndex m_values;  // the rule base's term values
  std::vector<char> m_enabled;
};

bool RuleFileReader::read() {
  if (!std::strstr(m_text, "END_RULES")) fail("bad file type");
  readDescription();
  readVariables(false);
  readVariables(true);
  readMethods();
  const char* filter = valueOf(m_text, "UseFuzzyFilter=");
  const bool useFuzzyFilter = filter && startsWith(filter, "true");
  checkCount("NumberOfAntecedentVariables=", "missing: NumberOfAntecedentVariables",
             "bad value of NumberOfAntecedentVariables", m_rb.m_antecedents.m_nSize);
  checkCount("NumberOfSuccedentVariables=", "missing: NumberOfSuccedentVariables",
             "bad value of NumberOfSuccedentVariables", m_rb.m_succedents.m_nSize);
  if (m_extent == Extent::UpToRules) return useFuzzyFilter;
  const char* rules = valueOf(m_text, "NumberOfRules=");
  if (!rules) fail("missing: NumberOfRules");
  const int declared = readInteger(rules);
  if (declared == 0) fail("bad value of NumberOfRules");
  readRules(declared);
  makeRuleBuffers();
  return useFuzzyFilter;
}

void RuleFileReader::readDescription() {
  findValue(m_rb.m_description, m_text, "!COMMENT!", "!END_COMMENT!", false);
  const char* type = valueOf(m_text, "TypeOfDescription=");
  if (!type) return;
  const int kind = matchPrefix(type, {"linguistic", "takagi_sugeno", "singleton"});
  if (kind < 0) fail("unknown type of description ", type);
  m_rb.m_typeOfDescription = kind;
}

void RuleFileReader::readVariables(bool succedents) {
  const char* keyword = succedents ? "SucVariable" : "AntVariable";
  const char* endKeyword = succedents ? "End_SucVariable" : "End_AntVariable";
  const char* search = m_text;
  for (int expected = 1;; ++expected) {
    const char* opening = std::strstr(search, keyword);
    if (!opening) return;
    const char* number = opening + std::strlen(keyword);
    const int n = readInteger(number);
    if (n != expected) fail("variables out of order", opening);
    const char* closing = std::strstr(number, endKeyword);
    if (!closing || readInteger(closing + std::strlen(endKeyword)) != n)
      fail("Variable dont match End_Variable", opening);
    search = closing + std::strlen(endKeyword);
    const std::string block(number, search);
    readVariable(block.c_str(), succedents);
  }
}

void RuleFileReader::readVariable(const char* block, bool succedent) {
  const char* nameValue = valueOf(block, "name=");
  if (!nameValue) fail("missing: name");
  char* nameCopy = nullptr;
  HeapText name(copyToken(nameCopy, nameValue));
  const char* settingsValue = valueOf(block, "settings=");
  if (!settingsValue) fail("missing: settings");
  const SettingsKind kind = classifySettings(settingsValue);

  double low = 0, high = 0;
  if (kind != KindAlias) {
    const char* context = std::strstr(block, "context=<");
    if (!context) fail("missing: context");
    if (!readContextBounds(context + std::strlen("context=<"), low, high))
      fail("bad context bounds", context);
  }
  if (kind == KindLinguistic) {
    const char* grid = valueOf(block, "discretization=");
    if (!grid) fail("missing: discretization");
    m_discretization = readInteger(grid);
    if (!isReadableDiscretization(m_discretization)) fail("bad value of discretization");
  }
  const bool linguisticDescription = m_rb.m_typeOfDescription == 0;
  if ((kind == KindLinC && linguisticDescription) ||
      (succedent && !linguisticDescription && (kind == KindLinguistic || kind == KindTriang)))
    fail("wrong settings type for a given description type", block);

  std::unique_ptr<CSettings> owned;
  CSettings* settings = nullptr;
  switch (kind) {
    case KindAlias: {
      char* targetCopy = nullptr;
      HeapText target(findValue(targetCopy, settingsValue, "(", ")", true));
      const int index = m_rb.findVariable(target.get());
      if (index == VARIABLE_NOT_FOUND) fail("alias to nonexistent variable ", settingsValue);
      const CVariable* source = m_rb.variableAt(index);
      settings = source->m_settings;
      // The type check above, applied to the settings an alias shares.
      if (succedent && !linguisticDescription && !settings->isLinC())
        fail("wrong settings type for a given description type", block);
      m_discretization = source->m_discretization;
      low = settings->context().low;
      high = settings->context().high;
      break;
    }
    case KindLinguistic: {
      std::unique_ptr<CLinguisticSettings> linguistic(new CLinguisticSettings(low, high));
      const char* scale = after(block, "lingparams=");
      if (scale && !readScale(scale, *linguistic)) fail("missing or bad parameter", block);
      owned = std::move(linguistic);
      break;
    }
    case KindTriang:
      owned.reset(new CTriangSettings(low, high));
      break;
    case KindLinC:
      if (!succedent) fail("Takagi-Sugeno or singleton type variable among antecedents", block);
      owned.reset(new CLinCSettings(low, high));
      break;
    case KindUnknown:
      fail("unknown type of settings ", settingsValue);
  }
  if (owned) settings = owned.get();
  addVariable(succedent, name, settings, owned, m_discretization);
  // Linear-combination settings hold no user terms: their blocks are not read.
  if (settings->isLinC()) return;
  CBasicSettings* basic = static_cast<CBasicSettings*>(settings);
  const int before = basic->m_userTerms.m_nSize;
  readUserTerms(block, low, high, basic);
  // The warning is the whole file's reading's to give.
  if (m_extent == Extent::WholeFile && before <= MATCHED_LIST_LIMIT &&
      basic->m_userTerms.m_nSize > MATCHED_LIST_LIMIT)
    warnOfUnmatchedUserTerms(succedent ? m_rb.m_succedents : m_rb.m_antecedents);
}

// Appends the variable, which takes over the name and the settings it owns.
void RuleFileReader::addVariable(bool succedent, HeapText& name, CSettings* settings,
                                 std::unique_ptr<CSettings>& owned, int discretization) {
  CDynArray& list = succedent ? m_rb.m_succedents : m_rb.m_antecedents;
  CVariable* variable = new CVariable(name.get(), settings, discretization);
  name.release();
  const bool shared = !owned;
  owned.release();
  try {
    list.setAtGrowing(list.m_nSize, variable);
  } catch (...) {
    if (shared) variable->m_settings = nullptr;
    delete variable;
    throw;
  }
}

void RuleFileReader::readUserTerms(const char* block, double low, double high, CBasicSettings* settings) {
  const char* cursor = block;
  while ((cursor = std::strstr(cursor, "UserTerm")) != nullptr) {
    char* bodyCopy = nullptr;
    HeapText body(findValue(bodyCopy, cursor, "UserTerm", "End_UserTerm", true));
    parseUserTerm(body.get(), low, high, settings);
    cursor = after(cursor + std::strlen("UserTerm"), "End_UserTerm");
  }
}

void RuleFileReader::readMethods() {
  const char* inference = valueOf(m_text, "InfMethod=");
  if (!inference) fail("missing: InfMethod");
  // Rows 0 to 4 are the methods a file names; row 5, the Takagi-Sugeno
  // inference, is accepted by its own names as well, for every description:
  // the blocks install their own method, and evaluate refuses it for a
  // linguistic one.
  const int infRow = matchMethod(inference, ruleFileInferenceTable, ruleFileInferenceMethodCount);
  if (infRow < 0) fail("unknown type of inference method ", inference);
  m_rb.m_infMethod = ruleFileInferenceTable[infRow].method;

  const char* defuzz = valueOf(m_text, "DefuzzMethod=");
  if (!defuzz) fail("missing: DefuzzMethod");
  const int defuzzRow = matchMethod(defuzz, defuzzificationMethodTable, defuzzificationMethodCount);
  if (defuzzRow < 0) fail("unknown type of defuzzification method ", defuzz);
  m_rb.m_defuzzMethod = defuzzificationMethodTable[defuzzRow].method;
}

void RuleFileReader::checkCount(const char* key, const char* missing, const char* bad, int count) {
  const char* value = valueOf(m_text, key);
  if (!value) fail(missing);
  if (readInteger(value) != count) fail(bad);
}

void RuleFileReader::readRules(int declared) {
  const char* cursor = after(m_text, "RULES");
  if (!cursor) fail("missing: RULES");
  skipWhitespace(cursor);
  int read = 0;
  for (; read < declared; ++read) {
    while (*cursor == ';') {
      nextLine(cursor);
      skipWhitespace(cursor);
    }
    const bool enabled = *cursor != '#';
    if (!enabled) ++cursor;
    if (startsWith(cursor, "END_RULES")) break;
    for (int j = 0; j < m_rb.m_antecedents.m_nSize; ++j) readTerm(cursor, j);
    cursor = std::strchr(cursor, '|');
    if (!cursor) fail("error in rules");
    for (int j = 0; j < m_rb.m_succedents.m_nSize; ++j) readTerm(cursor, -1 - j);
    m_enabled.push_back(enabled ? 1 : 0);
    nextLine(cursor);
    skipWhitespace(cursor);
  }
  if (read != declared) {
    std::printf("warning: bad value of NumberOfRules=%i, new value NumberOfRules=%i\n", declared, read);
    std::fflush(stdout);
  }
}

// Reads the next quoted term of the rule into the column of the variable.
void RuleFileReader::readTerm(const char*& cursor, int variable) {
  const char* opening = std::strchr(cursor, '"');
  // A term has at least one byte: the closing quote is searched from the
  // second byte after the opening one.
  if (!opening || opening[1] == '\0') fail("error in rules");
  const char* closing = std::strchr(opening + 2, '"');
  if (!closing) fail("error in rules");
  const std::string term(opening + 1, closing);
  CTypedArray<int>& column = m_rb.variableAt(variable)->m_ruleTerms;
  column.setAtGrowing(column.m_nSize, m_values.internValue(term.c_str(), variable));
  cursor = closing + 1;
}

void RuleFileReader::makeRuleBuffers() {
  const int rules = m_rb.ruleCount();
  m_rb.m_ruleSpecificity = new uint16_t[rules]();
  m_rb.m_fired = new char[rules]();
  m_rb.m_firedCount = -1;
  m_rb.m_enabled = new char[rules];
  // Without antecedents there are no rules; otherwise one flag per rule read.
  if (rules > 0) std::memcpy(m_rb.m_enabled, m_enabled.data(), rules);
}

// Returns the rule base to the state of a freshly made one.
void clear(CRuleBase& ruleBase) {
  ruleBase.~CRuleBase();
  new (&ruleBase) CRuleBase();
}

// Reads the file at path into the rule base, as far as extent says, under
// the classic locale that the caller installs. Returns the fuzzy-filter flag;
// on an error the rule base is cleared.
bool readFile(CRuleBase& ruleBase, const char* path, Extent extent) {
  clear(ruleBase);
  try {
    if (!path) fail("cannot read file by open");
    ruleBase.m_name = strdup(path);
    if (!ruleBase.m_name) throw std::bad_alloc();
    char* text = nullptr;
    readWholeFile(text, path);
    std::unique_ptr<char[]> fileText(text);
    return RuleFileReader(ruleBase, fileText.get(), extent).read();
  } catch (...) {
    clear(ruleBase);
    throw;
  }
}

}  // namespace

bool isReadableContext(double low, double high) {
  // Sample positions need a non-empty width that stays finite when it is
  // multiplied by the largest grid.
  return high > low && std::isfinite((high - low) * (maxDiscretization - 1));
}

bool readContextBounds(const char* text, double& low, double& high) {
  const char* comma = std::strchr(text, ',');
  if (!comma) return false;
  low = std::strtod(text, nullptr);
  high = std::strtod(comma + 1, nullptr);
  return isReadableContext(low, high);
}

bool isReadableDiscretization(int points) { return points >= 2 && points <= maxDiscretization; }

bool readScale(const char* text, CLinguisticSettings& settings) {
  // In file order: m_smc2, m_mea1, m_centOfTerms, m_bic1, increasing.
  double p[4];
  if (readNumbers(text, p, 4) < 4 || !(p[0] < p[1] && p[1] < p[2] && p[2] < p[3])) return false;
  CScaleParams params;
  params.m_smc2 = p[0];
  params.m_mea1 = p[1];
  params.m_centOfTerms = p[2];
  params.m_bic1 = p[3];
  settings.setScaleParams(params);
  for (const double* row : settings.m_termParams)
    for (int k = 0; k < 6; ++k)
      if (!std::isfinite(row[k])) return false;
  return true;
}

bool readSetParams(const char* text, const CFuzzyParamSet& set, double* values) {
  const int count = set.paramCount();
  return readNumbers(text, values, count) == count && admissibleParams(set, values);
}

void parseUserTerm(const char* body, double low, double high, CBasicSettings* settings) {
  const char* names = after(body, "name=");
  const int nameCount = names ? countFields(names) : 0;
  if (nameCount == 0) fail("missing: name", body);
  const char* type = after(body, "type=");
  if (!type) fail("unknown type of fuzzy set ");
  std::unique_ptr<CFuzzyParamSet> set(newParamSet(type, low, high));
  if (!set) fail("unknown type of fuzzy set ", type);
  const char* params = after(body, "parameters=");
  if (!params) fail("missing or bad parameter");
  double values[6];
  if (!readSetParams(params, *set, values)) fail("missing or bad parameter", params);
  set->setParams(values);
  NameList nameList = copyNames(names, nameCount);
  std::unique_ptr<CNamedItem> item(new CNamedItem{nameList.get(), set.get()});
  settings->m_userTerms.setAtGrowing(settings->m_userTerms.m_nSize, item.get());
  item.release();
  nameList.release();
  set.release();
}

void CRuleBase::load(const char* path) {
  localeGuard guard;
  const bool useFuzzyFilter = readFile(*this, path, Extent::WholeFile);
  // A failed term check leaves the rule base as read, so that the cells its
  // error marks can be matched to their rules and terms.
  checkTerms(this);
  setUseFuzzyFilter(useFuzzyFilter);
}

void loadWithoutRules(CRuleBase& ruleBase, const char* path) {
  localeGuard guard;
  ruleBase.setUseFuzzyFilter(readFile(ruleBase, path, Extent::UpToRules));
}
