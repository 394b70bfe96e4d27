#ifndef VOKT_INFERENCE_H
#define VOKT_INFERENCE_H

// Inference methods, defuzzification methods and their method tables.
//
// InferenceMethod (rule base, inputs) -> new set and
// DefuzzificationMethod (rule base, result sets, outputs) -> outputs
// are declared with the rule base.

#include <cstdint>

#include "rulebase.h"

class C2ArgOper;
class CFuzzyDiscreteSet;

// What a method takes and what it gives back. Every table row carries the
// contract of its method, so a caller checks it before running the row.
enum MethodContract {
  // inputs: nAnt doubles; result: a new set marked temporary.
  CrispInputsSetResult,
  // inputs: nAnt CFuzzyDiscreteSet*, input i sampled on antecedent i's grid;
  // result: a new set marked temporary.
  SetInputsSetResult,
  // inputs: nAnt doubles; result: a double.
  CrispInputsValueResult,
  // a defuzzification method: result sets in, one double per succedent out.
  ResultSetsToValues
};

// One row of a method table. `method` is always safe to call in the form of
// its column type: a row whose method has another contract holds, in the
// InferenceMethod column, an entry that refuses that call with an ESyntax*
// naming the method; its own function is the one named by `shortId`.
template <typename Method>
struct MethodTableEntry {
  const char* keyword;
  Method method;
  const char* shortId;
  const char* displayName;
  MethodContract contract;
};

typedef MethodTableEntry<InferenceMethod> InferenceTableEntry;
typedef MethodTableEntry<DefuzzificationMethod> DefuzzificationTableEntry;

enum { inferenceMethodCount = 8, ruleFileInferenceMethodCount = 6, defuzzificationMethodCount = 7 };

// Row = the inference block's method parameter - 1.
extern const InferenceTableEntry inferenceMethodTable[inferenceMethodCount];
// Rows 0 to 4 are what a rule file may name; row 5 is installed for
// Takagi-Sugeno and singleton descriptions.
extern const InferenceTableEntry ruleFileInferenceTable[ruleFileInferenceMethodCount];
extern const DefuzzificationTableEntry defuzzificationMethodTable[defuzzificationMethodCount];

// The row of inferenceMethodTable whose method is `method`, or null.
const InferenceTableEntry* findInferenceRow(InferenceMethod method);

// Methods on crisp inputs (nAnt doubles) returning a new set marked temporary.
// They refuse a rule base without succedent variables, or whose terms have not
// been checked, with an ESyntax*.
CFuzzyDiscreteSet* LLogInfCrisp(CRuleBase* rb, const void* inputs);
CFuzzyDiscreteSet* LLogInfPreCrisp(CRuleBase* rb, const void* inputs);
CFuzzyDiscreteSet* LZadInfCrisp(CRuleBase* rb, const void* inputs);
CFuzzyDiscreteSet* LZadInfCrispProd(CRuleBase* rb, const void* inputs);
CFuzzyDiscreteSet* LZadInfCrispLuk(CRuleBase* rb, const void* inputs);
// The three methods above: the rules joined by the maximum, each with a
// t-norm of its firing degree and its consequent; tNorm 1 is the product,
// 2 the Lukasiewicz t-norm, any other value the minimum.
CFuzzyDiscreteSet* zadehInference(CRuleBase* rb, const void* inputs, int32_t tNorm);

// Most work that one call of a method evaluating the rules at many points
// may take: the smoothed methods at the points of their grid around the
// inputs, the fuzzy-input methods at the tuples of observed samples. Work is
// counted in units of about a nanosecond of the machine the limit was set
// on: the work of each point without any rule firing, and of each rule at
// each point where every one of its antecedent terms may be above 0 (found
// from the stretch of each term that is above 0 along its axis), from the
// numbers of rules, terms, inputs and output samples and the samples where
// each rule's conclusion is above 0. A call over the limit is refused with
// an ESyntax* that names its work and this limit, before any point is
// evaluated. The limit keeps a call to about a minute at most;
// bench/work_limit_bench.cpp sets the measure against the time of calls,
// and docs/rule-files.md (section 7) tells users the measure, the limit and
// why: change them together.
const long long WORK_LIMIT = 60000000000;

// Methods on fuzzy inputs: nAnt one-dimensional sets, input i read by sample
// index on antecedent variable i's grid. They compose the observations with
// the rules over the product grid of the antecedents and return a new set
// marked temporary. They leave m_inputs, m_fired and m_firedCount as they
// are. Refused with an ESyntax*: the rule bases the crisp methods refuse, and
// an input that is missing, not one-dimensional, without degrees, shorter
// than its variable's grid or with a degree outside [0, 1] there; and work
// past WORK_LIMIT at the tuples of samples at which every observation is
// above 0, the only tuples walked. Without antecedent variables (and so
// without rules) there is one empty tuple, of degree 1: LLogInfFuz gives 1
// everywhere, LZadInfFuz 0.
// Lukasiewicz implications joined by the minimum, composed by the
// Lukasiewicz t-norm and the supremum.
CFuzzyDiscreteSet* LLogInfFuz(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs);
// Minimum conjunctions joined by the maximum, composed by the minimum and the
// supremum.
CFuzzyDiscreteSet* LZadInfFuz(CRuleBase* rb, CFuzzyDiscreteSet* const* inputs);

// Advances n indexes, index i below limits[i] (every limit at least 1), like
// an odometer with index 0 fastest: true while a next tuple exists, false
// after the last one wrapped around to all zeros, and false for n = 0.
bool nextIndexTuple(int n, const int* limits, int* indexes);

// Similarity of two sets on one universe and one grid (asserted), from 0 (no
// overlap) to 1 (equal sets): I / (I + D1 + D2), with I the sum of the
// degrees of tnorm's combination of the sets and D1, D2 those of their two
// bounded differences. Two sets that are both 0 everywhere give 0/0, not a
// number. Arguments marked temporary are read, not consumed.
double similarity(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2, C2ArgOper* tnorm);

// Ranks the enabled rules by the product over the antecedents of the
// similarity (minimum t-norm) of observation i and the rule's antecedent-i
// term: writes 1 to q into the slots of `ranks` (one per rule) of the q most
// similar rules, the lower rule first among equals. A pass that finds no rule
// left (q above the number of enabled rules, or a similarity that is not a
// number) writes nothing; every other slot keeps what it held. Returns 0.
int rankRulesBySimilarity(CFuzzyDiscreteSet* observations, CRuleBase* rb, int q, int* ranks);

// Smoothed perception-based logical deduction: DefuzVOKT of LLogInfPreCrisp
// averaged over a grid around the inputs (nAnt doubles, each inside its
// context), as a new set of succedent variable 0 (not temporary) of degree 1
// at one sample. The single form varies inputs[0] alone, over a grid on the
// succedent's context (eleven values at most), and leaves the last value
// inferred there. The grid of the form of all inputs is refused with an
// ESyntax* when its work passes WORK_LIMIT.
CFuzzyDiscreteSet* SmoothLogicalDeduction(CRuleBase* rb, const double* inputs);
CFuzzyDiscreteSet* SmoothLogicalDeductionSingle(CRuleBase* rb, double* inputs);

// Takagi-Sugeno inference: at nAnt crisp inputs, the mean of the enabled
// rules' linear consequents (singleton description: their constants) weighted
// by their firing degrees; the middle of succedent 0's context when no rule
// fires, and positive infinity for a linguistic description. Refuses a rule
// base without succedent variables, with unchecked terms, or (Takagi-Sugeno
// and singleton) without linear-combination settings on succedent 0 with an
// ESyntax*.
double LLinCInfCrisp(CRuleBase* rb, const double* inputs);

// Perception threshold of the logical deduction for the inputs (nAnt doubles).
double pbldThreshold(CRuleBase* rb, const double* inputs);

// Defuzzification methods: one output per succedent variable; every result
// set marked temporary is destroyed once all outputs are written.
double* SimpleCOG(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out);
double* ModCOG(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out);
double* SimpDefuzzLingExpression(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out);
double* SimpDefuzzLingExpression_COG(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out);
double* DefuzVOKT(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out);
double* MOM(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out);
// Reruns the current inference method (one that infers a set from crisp
// inputs) over a grid around the inputs of the last inference and writes the
// weighted mean of SimpDefuzzLingExpression into out[0] alone; the result
// sets are not read. The rule base's inputs are left at the last grid point.
// A grid whose work passes WORK_LIMIT is refused with an ESyntax* before
// any inference.
double* SmoothDeffuzLingExpr(CRuleBase* ruleBase, CFuzzyDiscreteSet* results, double* out);
// The refusal of SmoothDeffuzLingExpr for a grid around the inputs (nAnt
// doubles, each inside its context) whose work passes WORK_LIMIT even if no
// rule fired anywhere on it, without any inference: the least work of a call
// with that grid. Returns when that work is within the limit.
void requireLeastSmoothingWork(CRuleBase* ruleBase, const double* inputs);

// Shape of a one-dimensional discrete set, as read by the defuzzifications of
// linguistic expressions.
enum ShapeCode {
  ShapeLowEnd = 0,    // maximal at the low end
  ShapeHump = 1,      // one hump
  ShapeHighEnd = 2,   // maximal at the high end
  ShapeSpike = 3,     // exactly one sample above the floor
  ShapeConstant = 4,  // all degrees equal
  ShapeOther = 5
};

bool isNonDecreasing(const CFuzzyDiscreteSet& set, int a, int b);
bool isNonIncreasing(const CFuzzyDiscreteSet& set, int a, int b);
bool isConstant(const CFuzzyDiscreteSet& set, int a, int b);
int classifyShape(const CFuzzyDiscreteSet& set, int symmetric, int& supportStart, int& supportEnd,
                  int& kernelStart, int& kernelEnd);
int classifyShapeStrict(const CFuzzyDiscreteSet& set, int symmetric, int& supportStart, int& supportEnd,
                        int& kernelStart, int& kernelEnd);

// Centre of gravity, in sample-index units, of samples from..to.
double indexCog(const CFuzzyDiscreteSet& set, int from, int to);
// Position on [low, high] of the middle sample of maximal degree.
double medianOfMaxima(const CFuzzyDiscreteSet& set, double low, double high, int n);

#endif
