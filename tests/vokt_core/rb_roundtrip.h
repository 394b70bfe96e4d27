#ifndef RB_ROUNDTRIP_H
#define RB_ROUNDTRIP_H

// The round trip of the rule-file writer: a rule base written, read back and
// written again gives the same rule base, as far as its file keeps it, the
// same bytes, and the same crisp outputs, bit for bit. Shared by the tests
// and the reader's fuzz target, so it reports faults as texts instead of
// test assertions.
//
// What the file does not keep: an empty description (read back as none),
// the digits of scale and set parameters beyond single precision (the
// reader reads them as floats; contexts read back whole), the grid of
// triangular and linear-combination variables (the reader gives them that
// of the latest linguistic or alias block) and of an alias (its
// variable's). A rule base without rules, or with basic settings, is
// written but not read back; one with a scale that single precision leaves
// out of order is refused by the writer, as the reader would refuse it.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"

namespace roundtrip {

// The grid the reader gives triangular and linear-combination variables that
// come before any linguistic or alias block.
const int readerDefaultGrid = 301;

inline std::string real(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

// A real with all its digits.
inline std::string exact(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// The value that a real the reader reads in single precision (scale and
// set parameters) reads back as.
inline double single(double x) { return static_cast<float>(x); }

inline std::string typeOf(CSettings* settings) {
  char* name = settings->typeName();
  std::string type = name;
  std::free(name);
  return type;
}

inline int variableAtPosition(const CRuleBase& rb, int position) {
  int nAnt = rb.m_antecedents.m_nSize;
  return position < nAnt ? position : ~(position - nAnt);
}

inline int variableCount(const CRuleBase& rb) { return rb.m_antecedents.m_nSize + rb.m_succedents.m_nSize; }

// The first variable before `position` in file order with the same settings, or -1.
inline int aliasOf(const CRuleBase& rb, int position) {
  const CSettings* settings = rb.variableAt(variableAtPosition(rb, position))->m_settings;
  for (int p = 0; p < position; ++p)
    if (rb.variableAt(variableAtPosition(rb, p))->m_settings == settings) return p;
  return -1;
}

// Per variable in file order, the grid it has once its file is read back.
inline std::vector<int> gridsReadBack(const CRuleBase& rb) {
  std::vector<int> grids;
  int latest = readerDefaultGrid;
  for (int p = 0; p < variableCount(rb); ++p) {
    const CVariable* v = rb.variableAt(variableAtPosition(rb, p));
    int alias = aliasOf(rb, p);
    if (alias >= 0)
      latest = grids[alias];
    else if (typeOf(v->m_settings) == "linguistic")
      latest = v->m_discretization;
    grids.push_back(latest);
  }
  return grids;
}

inline std::vector<int> gridsOf(const CRuleBase& rb) {
  std::vector<int> grids;
  for (int p = 0; p < variableCount(rb); ++p)
    grids.push_back(rb.variableAt(variableAtPosition(rb, p))->m_discretization);
  return grids;
}

inline std::string namesOf(const CNamedItem& item) {
  std::string text;
  for (char** name = item.m_names; *name; ++name) text += std::string("[") + *name + "]";
  return text;
}

inline std::string userTermText(const CNamedItem& item) {
  std::string text = namesOf(item);
  const CFuzzySet* set = static_cast<const CFuzzySet*>(item.m_item);
  text += set->typeName();
  const CFuzzyParamSet* params = dynamic_cast<const CFuzzyParamSet*>(set);
  if (params) {
    double p[6];
    params->getParams(p);
    for (int k = 0; k < params->paramCount(); ++k) text += " " + exact(single(p[k]));
  }
  return text;
}

// The user terms; those that triangular settings make themselves follow
// from the context, so only their names are compared.
inline std::string userTermsText(CBasicSettings& settings) {
  const bool triangular = typeOf(&settings) == "triang";
  CTriangSettings own(settings.context().low, settings.context().high);
  std::string text;
  for (int i = 0; i < settings.m_userTerms.m_nSize; ++i) {
    const CNamedItem& item = *namedItemAt(settings.m_userTerms, i);
    const bool made = triangular && i < own.m_userTerms.m_nSize &&
                      namesOf(item) == namesOf(*namedItemAt(own.m_userTerms, i));
    text += "\n  " + (made ? namesOf(item) : userTermText(item));
  }
  return text;
}

// A variable as its block keeps it; grid is the one it has read back.
inline std::string variableText(const CRuleBase& rb, int position, int grid) {
  const CVariable* v = rb.variableAt(variableAtPosition(rb, position));
  std::string text = std::string("name [") + v->m_name + "] grid " + std::to_string(grid);
  int alias = aliasOf(rb, position);
  if (alias >= 0) return text + " alias of " + std::to_string(alias);
  const std::string type = typeOf(v->m_settings);
  text += " " + type + " <" + exact(v->context().low) + "," + exact(v->context().high) + ">";
  if (type == "linguistic") {
    const CScaleParams p = static_cast<CLinguisticSettings*>(v->m_settings)->getScaleParams();
    for (double x : {p.m_smc2, p.m_mea1, p.m_centOfTerms, p.m_bic1}) text += " " + exact(single(x));
  }
  if (!v->m_settings->isLinC()) text += userTermsText(*static_cast<CBasicSettings*>(v->m_settings));
  return text;
}

// The rule base as its file keeps it, one line per item, with the given
// grids of its variables in file order.
inline std::string fileContents(const CRuleBase& rb, const std::vector<int>& grids) {
  localeGuard guard;
  std::string text = "type " + std::to_string(rb.m_typeOfDescription);
  text += std::string("\ninference ") +
          (inferenceMethodName(rb.m_infMethod) ? inferenceMethodName(rb.m_infMethod) : "?");
  text += std::string("\ndefuzzification ") +
          (defuzzificationMethodName(rb.m_defuzzMethod) ? defuzzificationMethodName(rb.m_defuzzMethod) : "?");
  text += std::string("\nfilter ") + (rb.m_useFuzzyFilter ? "on" : "off");
  text += std::string("\ndescription [") + (rb.m_description ? rb.m_description : "") + "]";
  text += "\nvariables " + std::to_string(rb.m_antecedents.m_nSize) + " | " +
          std::to_string(rb.m_succedents.m_nSize);
  for (int p = 0; p < variableCount(rb); ++p) text += "\n" + variableText(rb, p, grids[p]);
  for (int r = 0; r < rb.ruleCount(); ++r) {
    text += std::string("\nrule ") + (rb.m_enabled[r] ? "on" : "off");
    for (int p = 0; p < variableCount(rb); ++p) {
      const CVariable* v = rb.variableAt(variableAtPosition(rb, p));
      text += std::string(" [") + static_cast<CValue*>(rb.m_values.at(v->m_ruleTerms.at(r)))->m_text + "]";
    }
  }
  return text + "\n";
}

inline std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the rule base to path; on a refusal returns false with its message.
inline bool write(CRuleBase& rb, const std::string& path, std::string& refusal) {
  try {
    saveRuleBase(&rb, path.c_str());
    return true;
  } catch (ESyntax* e) {
    refusal = e->message ? e->message : "";
    if (e->text) refusal += std::string(" [") + e->text + "]";
    delete e;
    return false;
  }
}

// Sends the standard output and error streams to the null device for its
// lifetime: the reader's warnings about a read-back are not the caller's.
class QuietStreams {
 public:
  QuietStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    const int null = open("/dev/null", O_WRONLY);
    for (int k = 0; k < 2; ++k) {
      m_saved[k] = dup(k + 1);
      if (null >= 0) dup2(null, k + 1);
    }
    if (null >= 0) close(null);
  }
  ~QuietStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int k = 0; k < 2; ++k) {
      if (m_saved[k] < 0) continue;
      dup2(m_saved[k], k + 1);
      close(m_saved[k]);
    }
  }
  QuietStreams(const QuietStreams&) = delete;
  QuietStreams& operator=(const QuietStreams&) = delete;

 private:
  int m_saved[2];
};

// Reads the rule base at path; on an error returns false with its message.
inline bool read(CRuleBase& rb, const std::string& path, std::string& error) {
  QuietStreams quiet;
  try {
    rb.load(path.c_str());
    return true;
  } catch (ESyntax* e) {
    error = e->message ? e->message : "";
    delete e;
  } catch (ESyntaxRB* e) {
    error = "(term check)";
    releaseESyntaxRB(e);
  } catch (int) {
    error = "(scale)";
  }
  return false;
}

// True when single precision leaves the scale parameters out of order: the
// reader would refuse them, and the writer does.
inline bool scaleCollapses(const CRuleBase& rb) {
  for (int p = 0; p < variableCount(rb); ++p) {
    CVariable* v = rb.variableAt(variableAtPosition(rb, p));
    if (typeOf(v->m_settings) != "linguistic") continue;
    const CScaleParams s = static_cast<CLinguisticSettings*>(v->m_settings)->getScaleParams();
    double q[4] = {single(s.m_smc2), single(s.m_mea1), single(s.m_centOfTerms), single(s.m_bic1)};
    if (!(q[0] < q[1] && q[1] < q[2] && q[2] < q[3])) return true;
  }
  return false;
}

inline bool hasBasicSettings(const CRuleBase& rb) {
  for (int p = 0; p < variableCount(rb); ++p)
    if (typeOf(rb.variableAt(variableAtPosition(rb, p))->m_settings) == "basic") return true;
  return false;
}

// Reading back refused for one of the reasons the file does not keep.
inline bool refusedAsExpected(const CRuleBase& rb, const std::string& error) {
  return error == "unknown type of settings " && hasBasicSettings(rb);
}

// The crisp output at x as its exact bits ("%a"), or the error it raised.
inline std::string outcomeAt(CRuleBase& rb, std::vector<double> x) {
  try {
    char text[64];
    std::snprintf(text, sizeof text, "%a", rb.evaluate(x.data()));
    return text;
  } catch (ESyntax* e) {
    const std::string message = std::string("error: ") + (e->message ? e->message : "");
    delete e;
    return message;
  } catch (ESyntaxRB* e) {
    releaseESyntaxRB(e);
    return "error: (term check)";
  } catch (int) {
    return "error: (scale)";
  }
}

// Calls visit with each of `points` inputs on a grid over the antecedent
// contexts (the same number of samples on each, bounds included; the
// corners of the first antecedents where there are many) until it returns
// false.
template <typename Visit>
void forGridInputs(const CRuleBase& rb, int points, Visit visit) {
  const int nAnt = rb.m_antecedents.m_nSize;
  const int n = std::max(2, static_cast<int>(std::pow(points, 1.0 / std::max(nAnt, 1)) + 1e-9));
  std::vector<int> step(nAnt, 0);
  for (int k = 0; k < points; ++k) {
    std::vector<double> x(nAnt);
    for (int i = 0; i < nAnt; ++i) {
      const CInterval& context = rb.variableAt(i)->context();
      x[i] = context.low + (context.high - context.low) * step[i] / (n - 1);
    }
    if (!visit(x)) return;
    int i = 0;
    while (i < nAnt && ++step[i] == n) step[i++] = 0;
    if (i == nAnt) return;
  }
}

inline std::string inputText(const std::vector<double>& x) {
  std::string text;
  for (double v : x) text += " " + exact(v);
  return text;
}

// The first of `points` grid inputs at which the two rule bases evaluate
// differently, or "". A rule base whose term meanings were never computed
// is not evaluated.
inline std::string evaluationFault(CRuleBase& rb, CRuleBase& back, int points) {
  if (!rb.m_inputs) return "";
  std::string fault;
  forGridInputs(rb, points, [&](std::vector<double>& x) {
    const std::string expected = outcomeAt(rb, x), found = outcomeAt(back, x);
    if (expected != found)
      fault = "evaluates differently at" + inputText(x) + ": " + expected + ", read back: " + found;
    return fault.empty();
  });
  return fault;
}

inline bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

inline std::string checkWritable(CRuleBase& rb, const std::string& path, bool refusalAllowed, int points) {
  std::string first, refusal, error;
  if (!write(rb, path, refusal)) {
    if (scaleCollapses(rb) && startsWith(refusal, "value does not read back: scale of variable ")) return "";
    if (refusalAllowed && startsWith(refusal, "text does not read back: ")) return "";
    return "write refused: " + refusal;
  }
  first = fileText(path);
  if (scaleCollapses(rb)) return "written with a scale that does not read back:\n" + first;
  if (rb.ruleCount() == 0)
    return first.find("\nNumberOfRules=0\n") != std::string::npos ? ""
                                                                  : "no rules but a rule count:\n" + first;
  CRuleBase back;
  if (!read(back, path, error))
    return refusedAsExpected(rb, error) ? "" : "not read back: " + error + "\n" + first;
  const std::string expected = fileContents(rb, gridsReadBack(rb)), found = fileContents(back, gridsOf(back));
  if (expected != found)
    return "read back differs:\n" + expected + "--- read back:\n" + found + "--- file:\n" + first;
  // The meanings of a variable whose grid is not kept differ.
  const std::string evaluated = gridsOf(rb) == gridsReadBack(rb) ? evaluationFault(rb, back, points) : "";
  if (!evaluated.empty()) return evaluated + "\n--- file:\n" + first;
  if (!write(back, path, refusal)) return "second write refused: " + refusal;
  const std::string second = fileText(path);
  if (second != first) return "second write differs:\n" + first + "--- second:\n" + second;
  return "";
}

inline bool fileNamesInference(InferenceMethod method) {
  for (int row = 0; row < 5; ++row)
    if (ruleFileInferenceTable[row].method == method) return true;
  return false;
}

// Runs check with member set to value, then puts the member back.
template <typename T, typename Check>
std::string with(T& member, T value, Check check) {
  const T kept = member;
  member = value;
  const std::string fault = check();
  member = kept;
  return fault;
}

// "" when the round trip holds, else the fault; the outputs are compared at
// `points` inputs. refusalAllowed accepts the writer's refusal of a text
// that would not read back whole; a refused description is then left out
// and the rest checked. A rule base whose inference method has no rule-file
// keyword must be refused; the rest of it is then checked with a method the
// file names.
inline std::string roundTripFault(CRuleBase& rb, const std::string& path, bool refusalAllowed,
                                  int points = 4) {
  std::string refusal;
  const bool written = write(rb, path, refusal);
  auto again = [&] { return roundTripFault(rb, path, refusalAllowed, points); };
  if (!written && refusalAllowed && startsWith(refusal, "text does not read back: description"))
    return with(rb.m_description, static_cast<char*>(nullptr), again);
  if (!fileNamesInference(rb.m_infMethod)) {
    if (written) return "written with an inference method that the file cannot name";
    if (!startsWith(refusal, "no rule-file keyword for the inference method"))
      return "refused for: " + refusal;
    return with(rb.m_infMethod, ruleFileInferenceTable[0].method, again);
  }
  return checkWritable(rb, path, refusalAllowed, points);
}

}  // namespace roundtrip

#endif
