// The rule-file writer: a rule base in the canonical layout of its text file.
//
// The whole file is composed before anything is written, so a rule base that
// cannot be written leaves the stream or the file untouched. A text that the
// reader would not give back whole (see the checks below), and a number that
// it would refuse as it reads it back, are refused.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_load.h"
#include "rb_write.h"
#include "rulebase.h"
#include "textutil.h"
#include "vokt_assert.h"

namespace {

[[noreturn]] void refuse(const char* message, const char* text = nullptr) {
  throw new ESyntax(message, 0, text);
}

// ---- texts that read back whole ----

// Keys the reader finds at their first occurrence in the whole file; none
// may stand in the description, which comes before them.
const char* const descriptionKeywords[] = {"!END_COMMENT!",
                                           "TypeOfDescription=",
                                           "InfMethod=",
                                           "DefuzzMethod=",
                                           "UseFuzzyFilter=",
                                           "NumberOfAntecedentVariables=",
                                           "NumberOfSuccedentVariables=",
                                           "NumberOfRules=",
                                           "AntVariable",
                                           "SucVariable",
                                           "RULES"};

// Keys that a name or a term would hide or cut when it held them.
const char* const textKeywords[] = {"!COMMENT!",   "AntVariable", "SucVariable", "RULES",
                                    "UserTerm",    "settings=",   "context=<",   "discretization=",
                                    "lingparams=", "type=",       "parameters="};

template <size_t N>
bool holdsKeyword(const std::string& text, const char* const (&keywords)[N]) {
  for (const char* keyword : keywords)
    if (text.find(keyword) != std::string::npos) return true;
  return false;
}

void requireReadsBack(bool whole, const char* what, const char* text) {
  if (!whole) refuse((std::string("text does not read back: ") + what).c_str(), text);
}

// Bytes a name token keeps: 32 to 127 but the comma.
bool isNameText(const std::string& text) {
  for (unsigned char c : text)
    if (c < 32 || c > 127 || c == ',') return false;
  return !holdsKeyword(text, textKeywords);
}

// Between "!COMMENT!" and "!END_COMMENT!" on lines of their own: a CR next
// to those line ends would join them.
void checkDescription(const std::string& text) {
  bool whole = text.front() != '\r' && text.back() != '\r' && !holdsKeyword(text, descriptionKeywords);
  requireReadsBack(whole, "description", text.c_str());
}

// " name=" with blanks skipped before the name.
void checkVariableName(const std::string& name) {
  requireReadsBack(!name.empty() && name[0] != ' ' && isNameText(name), "variable name", name.c_str());
}

// "alias(" name ")": blanks before the ')' are dropped.
void checkAliasName(const std::string& name) {
  bool whole = name.find(')') == std::string::npos && !name.empty() && name.back() != ' ';
  requireReadsBack(whole, "alias", name.c_str());
}

// "  name=" with the names joined by ", ": every name loses its trailing
// blanks, every name after the first its leading blanks, and an empty one
// after the first is skipped.
void checkUserTermNames(const char* const* names) {
  requireReadsBack(names[0] != nullptr, "user-term name", nullptr);
  for (int k = 0; names[k]; ++k) {
    const std::string name = names[k];
    bool whole =
        isNameText(name) && (name.empty() ? k == 0 : name.back() != ' ' && (k == 0 || name[0] != ' '));
    requireReadsBack(whole, "user-term name", names[k]);
  }
}

// Between double quotes, at least one byte long.
void checkTerm(const std::string& term) {
  bool whole = !term.empty() && term.find('"') == std::string::npos && !holdsKeyword(term, textKeywords);
  requireReadsBack(whole, "term", term.c_str());
}

// ---- values that the reader takes ----

// Refuses a value of the variable, as written, that the reader refuses.
void requireReadable(bool readable, const std::string& what, const CVariable& v, const std::string& value) {
  if (!readable) {
    const std::string message = "value does not read back: " + what + " of variable '" + v.m_name + "'";
    refuse(message.c_str(), value.c_str());
  }
}

// ---- pieces of the file ----

// How the reader reads a real: contexts in double precision, scale and set
// parameters in single precision.
enum class Precision { Double, Single };

double readBack(const std::string& text, Precision precision) {
  return precision == Precision::Single ? std::strtof(text.c_str(), nullptr)
                                        : std::strtod(text.c_str(), nullptr);
}

std::string withDigits(double x, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, x);
  return text;
}

// x as "%g" where the reader reads that as it reads x written in full (x
// itself in double precision, the float nearest to x in single), else that
// value in the fewest digits that read back as it (at most 9 for a float,
// 17 for a double); '.' as the decimal point, also where the host gave this
// thread a locale of its own.
std::string real(double x, Precision precision) {
  const ClassicNumbers classic;
  const double stored = readBack(withDigits(x, 17), precision);
  std::string text = withDigits(x, 6);
  for (int digits = 7; digits <= 17 && readBack(text, precision) != stored; ++digits)
    text = withDigits(stored, digits);
  return text;
}

// The scale of new settings, whose doubles no float equals: a file without
// the scale line gives it back exactly, one with the line would not. A scale
// read from a line is in floats and keeps its line.
bool isDefaultScale(const CScaleParams& p) {
  const CScaleParams& d = defaultScaleParams;
  return p.m_smc2 == d.m_smc2 && p.m_bic1 == d.m_bic1 && p.m_mea1 == d.m_mea1 &&
         p.m_centOfTerms == d.m_centOfTerms;
}

std::string scaleLine(const CVariable& v) {
  const CScaleParams p = static_cast<CLinguisticSettings*>(v.m_settings)->getScaleParams();
  if (isDefaultScale(p)) return "";
  auto single = [](double x) { return real(x, Precision::Single); };
  const std::string values =
      single(p.m_smc2) + " " + single(p.m_mea1) + " " + single(p.m_centOfTerms) + " " + single(p.m_bic1);
  CLinguisticSettings readBack(v.context().low, v.context().high);
  requireReadable(readScale(values.c_str(), readBack), "scale", v, values);
  return " lingparams=" + values + "\n";
}

std::string typeNameOf(CSettings* settings) {
  HeapText name(settings->typeName());
  return name.get();
}

const char* inferenceKeyword(InferenceMethod method) {
  // Rows 0 to 4 are the ones a rule file names.
  for (int row = 0; row < 5; ++row)
    if (ruleFileInferenceTable[row].method == method) return ruleFileInferenceTable[row].keyword;
  refuse("no rule-file keyword for the inference method", inferenceMethodName(method));
}

const char* defuzzificationKeyword(DefuzzificationMethod method) {
  const char* keyword = defuzzificationMethodName(method);
  if (!keyword) refuse("no rule-file keyword for the defuzzification method");
  return keyword;
}

const char* descriptionTypeKeyword(int type) {
  static const char* const keywords[] = {"linguistic", "takagi_sugeno", "singleton"};
  if (type < 0 || type > 2) refuse("no rule-file keyword for the description type");
  return keywords[type];
}

std::string header(const CRuleBase& rb) {
  std::string text;
  if (rb.m_description && *rb.m_description) {
    checkDescription(rb.m_description);
    text += std::string("!COMMENT!\n") + rb.m_description + "\n!END_COMMENT!\n\n";
  }
  text += std::string("TypeOfDescription=") + descriptionTypeKeyword(rb.m_typeOfDescription) + "\n";
  text += std::string("InfMethod=") + inferenceKeyword(rb.m_infMethod) + "\n";
  text += std::string("DefuzzMethod=") + defuzzificationKeyword(rb.m_defuzzMethod) + "\n";
  text += std::string("UseFuzzyFilter=") + (rb.m_useFuzzyFilter ? "true" : "false") + "\n\n";
  text += "NumberOfAntecedentVariables=" + std::to_string(rb.m_antecedents.m_nSize) + "\n";
  text += "NumberOfSuccedentVariables=" + std::to_string(rb.m_succedents.m_nSize) + "\n";
  text += "NumberOfRules=" + std::to_string(rb.ruleCount()) + "\n\n";
  return text;
}

// Variables in file order: the antecedents, then the succedents.
int variableAtPosition(const CRuleBase& rb, int position) {
  int nAnt = rb.m_antecedents.m_nSize;
  return position < nAnt ? position : ~(position - nAnt);
}

// The first variable before `position` in file order that shares the
// settings of the variable there, or -1.
int aliasSource(const CRuleBase& rb, int position) {
  const CSettings* settings = rb.variableAt(variableAtPosition(rb, position))->m_settings;
  for (int p = 0; p < position; ++p)
    if (rb.variableAt(variableAtPosition(rb, p))->m_settings == settings) return p;
  return -1;
}

// The variable that the reader's lookup finds for `name` among those read
// before `position`: the succedents from the last to the first, then the
// antecedents from the first.
const CVariable* aliasLookup(const CRuleBase& rb, int position, const char* name) {
  int nAnt = rb.m_antecedents.m_nSize;
  for (int p = position - 1; p >= nAnt; --p)
    if (std::strcmp(rb.variableAt(variableAtPosition(rb, p))->m_name, name) == 0)
      return rb.variableAt(variableAtPosition(rb, p));
  for (int p = 0; p < position && p < nAnt; ++p)
    if (std::strcmp(rb.variableAt(p)->m_name, name) == 0) return rb.variableAt(p);
  return nullptr;
}

std::string aliasLine(const CRuleBase& rb, int position, int source) {
  const char* name = rb.variableAt(variableAtPosition(rb, source))->m_name;
  checkAliasName(name);
  const CVariable* found = aliasLookup(rb, position, name);
  const CSettings* settings = rb.variableAt(variableAtPosition(rb, position))->m_settings;
  requireReadsBack(found && found->m_settings == settings, "alias", name);
  return std::string(" settings=alias(") + name + ")\n";
}

const CFuzzyParamSet& paramSetOf(const CNamedItem& term) {
  const CFuzzySet* set = static_cast<const CFuzzySet*>(term.m_item);
  const CFuzzyParamSet* params = dynamic_cast<const CFuzzyParamSet*>(set);
  if (!params) refuse("user-term set cannot be written", set->typeName());
  return *params;
}

// The parameters of a user term's set on the variable's context.
struct CarriedParams {
  int count;
  double values[6];
  bool carried;  // from another universe
};

// The set's parameters carried from the universe it lies on onto the
// context by the affine map of one onto the other, as the term check
// spreads the set over the context: positions keep their share of the
// width; the widths of a gaussian set, which divide a squared distance,
// scale by the square of the ratio of the widths. Unchanged where the set
// lies on the context.
CarriedParams carriedParams(const CNamedItem& term, const CInterval& context) {
  const CFuzzyParamSet& set = paramSetOf(term);
  const double low = set.getUnivLow(), high = set.getUnivHigh();
  CarriedParams carried{set.paramCount(), {}, low != context.low || high != context.high};
  set.getParams(carried.values);
  if (!carried.carried) return carried;
  const double ratio = (context.high - context.low) / (high - low);
  const bool gaussian = dynamic_cast<const CFuzzyGaussianSet*>(&set) != nullptr;
  for (int k = 0; k < carried.count; ++k) {
    double& p = carried.values[k];
    if (gaussian && (k == 0 || k == 3)) {
      p *= ratio * ratio;
    } else {
      const double t = (p - low) / (high - low);
      p = (1 - t) * context.low + t * context.high;
    }
  }
  return carried;
}

// A carried parameter in single precision on its side of each bound of the
// context, so that a side that stands on a bound keeps its degree there.
std::string carriedText(double p, const CInterval& context) {
  const std::string nearest = real(p, Precision::Single);
  const float read = static_cast<float>(readBack(nearest, Precision::Single));
  float outward = read;
  if (p <= context.low && read > context.low) outward = std::nextafter(read, -HUGE_VALF);
  if (p >= context.high && read < context.high) outward = std::nextafter(read, HUGE_VALF);
  return outward == read ? nearest : real(outward, Precision::Single);
}

std::string paramsText(const CarriedParams& params, const CInterval& context) {
  std::string values;
  for (int k = 0; k < params.count; ++k) {
    const double p = params.values[k];
    values += " " + (params.carried ? carriedText(p, context) : real(p, Precision::Single));
  }
  return values.substr(1);
}

void refuseParams(const CVariable& v, const CNamedItem& term) {
  const std::string values = paramsText(carriedParams(term, v.context()), v.context());
  requireReadable(false, std::string("parameters of user term '") + term.m_names[0] + "'", v, values);
}

std::string userTermBlock(const CVariable& v, const CNamedItem& term) {
  checkUserTermNames(term.m_names);
  const CFuzzyParamSet& set = paramSetOf(term);
  const std::string values = paramsText(carriedParams(term, v.context()), v.context());
  double params[6];
  if (!readSetParams(values.c_str(), set, params)) refuseParams(v, term);
  std::string text = " UserTerm\n  name=";
  for (int k = 0; term.m_names[k]; ++k) text += std::string(k > 0 ? ", " : "") + term.m_names[k];
  return text + "\n  type=" + set.typeName() + "\n  parameters= " + values + "\n End_UserTerm\n";
}

std::string userTermBlocks(const CVariable& v) {
  const CBasicSettings& settings = *static_cast<CBasicSettings*>(v.m_settings);
  std::string text;
  for (int i = 0; i < settings.m_userTerms.m_nSize; ++i)
    text += userTermBlock(v, *namedItemAt(settings.m_userTerms, i));
  return text;
}

bool sameNames(const CNamedItem& a, const CNamedItem& b) {
  int k = 0;
  for (; a.m_names[k] && b.m_names[k]; ++k)
    if (std::strcmp(a.m_names[k], b.m_names[k]) != 0) return false;
  return !a.m_names[k] && !b.m_names[k];
}

// Whether a user term carried onto the context is the triangle `made`
// there, up to a billionth of the context's width: what the carrying
// rounds, far below what a file's single precision holds.
bool isTriangle(const CNamedItem& term, const CNamedItem& made, const CInterval& context) {
  const CarriedParams a = carriedParams(term, context), b = carriedParams(made, context);
  if (a.count != b.count) return false;
  for (int k = 0; k < a.count; ++k)
    if (!(std::fabs(a.values[k] - b.values[k]) <= (context.high - context.low) * 1e-9)) return false;
  return true;
}

// The reader's triangular settings make the triangles of the context again,
// before the file's user terms. A user term in the place of one of them and
// with its names (the settings' own triangle, on the universe it was made
// on) is not written when, carried onto the context, it is that triangle;
// else it is refused, since the reader's triangle would hide it.
std::string triangularTermBlocks(const CVariable& v) {
  const CDynArray& terms = static_cast<CBasicSettings*>(v.m_settings)->m_userTerms;
  const CTriangSettings reader(v.context().low, v.context().high);
  const CDynArray& made = reader.m_userTerms;
  std::string text;
  for (int i = 0; i < terms.m_nSize; ++i) {
    const CNamedItem& term = *namedItemAt(terms, i);
    if (i >= made.m_nSize || !sameNames(term, *namedItemAt(made, i)))
      text += userTermBlock(v, term);
    else if (!isTriangle(term, *namedItemAt(made, i), v.context()))
      refuseParams(v, term);
  }
  return text;
}

std::string contextLine(const CVariable& v) {
  const std::string bounds =
      real(v.context().low, Precision::Double) + "," + real(v.context().high, Precision::Double);
  double low = 0, high = 0;
  requireReadable(readContextBounds(bounds.c_str(), low, high), "context", v, "<" + bounds + ">");
  // The reader's settings take the symmetry of their context: a flag that
  // the context no longer has would read back as another rule base.
  if (!v.m_settings->isLinC()) {
    const bool symmetric = static_cast<const CBasicSettings*>(v.m_settings)->m_symmetric == 1;
    requireReadable(symmetric == (low == -high), "symmetry", v, "<" + bounds + ">");
  }
  return " context=<" + bounds + ">\n";
}

std::string discretizationLine(const CVariable& v) {
  const std::string points = std::to_string(v.m_discretization);
  requireReadable(isReadableDiscretization(v.m_discretization), "discretization", v, points);
  return " discretization=" + points + "\n";
}

std::string settingsLines(const CVariable& v) {
  const std::string type = typeNameOf(v.m_settings);
  std::string text = " settings=" + type + "\n" + contextLine(v);
  if (type == "linguistic") {
    text += discretizationLine(v);
    text += scaleLine(v);
    text += userTermBlocks(v);
  } else if (type == "triang") {
    text += triangularTermBlocks(v);
  }
  return text;
}

std::string variableBlock(const CRuleBase& rb, int side, int index) {
  int nAnt = rb.m_antecedents.m_nSize;
  int position = side == 0 ? index : nAnt + index;
  const CVariable& v = *rb.variableAt(side == 0 ? index : ~index);
  const std::string number = std::to_string(index + 1);
  checkVariableName(v.m_name);
  std::string text = (side == 0 ? "AntVariable" : "SucVariable") + number + "\n name=" + v.m_name + "\n";
  int source = aliasSource(rb, position);
  text += source >= 0 ? aliasLine(rb, position, source) : settingsLines(v);
  return text + (side == 0 ? "End_AntVariable" : "End_SucVariable") + number + "\n\n";
}

std::string ruleLine(const CRuleBase& rb, int rule) {
  std::string line = rb.m_enabled[rule] == 0 ? "#" : "";
  auto addTerms = [&](const CDynArray& variables) {
    for (int j = 0; j < variables.m_nSize; ++j) {
      const CVariable* v = static_cast<CVariable*>(variables.at(j));
      const char* term = static_cast<CValue*>(rb.m_values.at(v->m_ruleTerms.at(rule)))->m_text;
      checkTerm(term);
      line += std::string(" \"") + term + "\"";
    }
  };
  addTerms(rb.m_antecedents);
  line += " |";
  addTerms(rb.m_succedents);
  return line + "\n";
}

std::string ruleFileText(const CRuleBase& rb) {
  localeGuard guard;
  std::string text = header(rb);
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) text += variableBlock(rb, 0, i);
  for (int j = 0; j < rb.m_succedents.m_nSize; ++j) text += variableBlock(rb, 1, j);
  text += "RULES\n";
  VOKT_ASSERT(rb.m_enabled != nullptr || rb.ruleCount() == 0);
  if (rb.m_antecedents.m_nSize > 0)
    for (int r = 0; r < rb.ruleCount(); ++r) text += ruleLine(rb, r);
  return text + "END_RULES\n";
}

bool put(const std::string& text, FILE* stream) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// Writes the text and flushes it; a short write or a failed flush is refused.
void writeText(const std::string& text, FILE* stream) {
  bool written = put(text, stream);
  if (std::fflush(stream) != 0 || !written) refuse("cannot write file by write");
}

}  // namespace

void writeWholeFile(const char* path, const std::string& text) {
  FILE* file = path ? std::fopen(path, "w") : nullptr;
  if (!file) refuse("cannot write file by open", path);
  bool written = put(text, file);
  if (std::fclose(file) != 0 || !written) refuse("cannot write file by write", path);
}

int saveRuleBase(CRuleBase* ruleBase, const char* path) {
  writeWholeFile(path, ruleFileText(*ruleBase));
  return 0;
}

int writeRuleBase(CRuleBase* ruleBase, FILE* stream) {
  writeText(ruleFileText(*ruleBase), stream);
  return 0;
}

void writeVariable(CRuleBase* ruleBase, FILE* stream, int side, int index) {
  localeGuard guard;
  writeText(variableBlock(*ruleBase, side, index), stream);
}

const char* inferenceMethodName(InferenceMethod method) {
  for (const InferenceTableEntry& row : inferenceMethodTable)
    if (row.method == method) return row.keyword;
  return nullptr;
}

const char* defuzzificationMethodName(DefuzzificationMethod method) {
  for (const DefuzzificationTableEntry& row : defuzzificationMethodTable)
    if (row.method == method) return row.keyword;
  return nullptr;
}
