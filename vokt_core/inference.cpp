#include "inference.h"

#include "inference_frame.h"

namespace {

// Entries of the InferenceMethod column for the rows whose method has another
// contract: running them in the crisp set-returning form is refused.
CFuzzyDiscreteSet* LLogInfFuzCrispForm(CRuleBase*, const void*) {
  // Has the InferenceMethod signature only to fill that column; the message names the method and
  // the contract it needs.
  refuseInference("inference method LLogInfFuz takes fuzzy sets as inputs, not crisp values");
}

CFuzzyDiscreteSet* LZadInfFuzCrispForm(CRuleBase*, const void*) {
  refuseInference("inference method LZadInfFuz takes fuzzy sets as inputs, not crisp values");
}

CFuzzyDiscreteSet* LLinCInfCrispSetForm(CRuleBase*, const void*) {
  refuseInference("inference method LLinCInfCrisp returns a crisp value, not a fuzzy set");
}

const char kwCnf[] = "Fuzzy_Approximation-logical";
const char kwPbld[] = "Logical_Deduction";
const char kwDnfMin[] = "Fuzzy_Approximation-functional";
const char kwDnfProd[] = "Fuzzy_Approximation-func_prod";
const char kwDnfLuk[] = "Fuzzy_Approximation-func_luk";
const char kwTs[] = "Takagi-Sugeno Inference";
// For the fuzzy-input rows the short id also serves as keyword and display name.
const char idCnf[] = "LLogInfCrisp";
const char idPbld[] = "LLogInfPreCrisp";
const char idLogFuz[] = "LLogInfFuz";
const char idDnfMin[] = "LZadInfCrisp";
const char idDnfProd[] = "LZadInfCrispProd";
const char idDnfLuk[] = "LZadInfCrispLuk";
const char idZadFuz[] = "LZadInfFuz";
const char idTs[] = "LLinCInfCrisp";
const char nameCnf[] = "Fuzzy Approximation (CNF)";
const char namePbld[] = "Perception-based Logical Deduction";
const char nameDnfMin[] = "Fuzzy Approximation (DNF) with Minimum";
const char nameDnfProd[] = "Fuzzy Approximation (DNF) with Product";
const char nameDnfLuk[] = "Fuzzy Approximation (DNF) with Lukasiewicz";

}  // namespace

// Equal texts of the two tables are the same string.
const InferenceTableEntry inferenceMethodTable[inferenceMethodCount] = {
    {kwCnf, LLogInfCrisp, idCnf, nameCnf, CrispInputsSetResult},
    {kwPbld, LLogInfPreCrisp, idPbld, namePbld, CrispInputsSetResult},
    {idLogFuz, LLogInfFuzCrispForm, idLogFuz, idLogFuz, SetInputsSetResult},
    {kwDnfMin, LZadInfCrisp, idDnfMin, nameDnfMin, CrispInputsSetResult},
    {kwDnfProd, LZadInfCrispProd, idDnfProd, nameDnfProd, CrispInputsSetResult},
    {kwDnfLuk, LZadInfCrispLuk, idDnfLuk, nameDnfLuk, CrispInputsSetResult},
    {idZadFuz, LZadInfFuzCrispForm, idZadFuz, idZadFuz, SetInputsSetResult},
    {kwTs, LLinCInfCrispSetForm, idTs, kwTs, CrispInputsValueResult},
};

// Rows are in a different order than inferenceMethodTable, so a row index is not shared between
// the two tables.
const InferenceTableEntry ruleFileInferenceTable[ruleFileInferenceMethodCount] = {
    {kwPbld, LLogInfPreCrisp, idPbld, namePbld, CrispInputsSetResult},
    {kwCnf, LLogInfCrisp, idCnf, nameCnf, CrispInputsSetResult},
    {kwDnfMin, LZadInfCrisp, idDnfMin, nameDnfMin, CrispInputsSetResult},
    {kwDnfProd, LZadInfCrispProd, idDnfProd, nameDnfProd, CrispInputsSetResult},
    {kwDnfLuk, LZadInfCrispLuk, idDnfLuk, nameDnfLuk, CrispInputsSetResult},
    {kwTs, LLinCInfCrispSetForm, idTs, kwTs, CrispInputsValueResult},
};

// Keywords and short ids differ, for example MeanOfMaxima and MOM; one keyword contains spaces.
const DefuzzificationTableEntry defuzzificationMethodTable[defuzzificationMethodCount] = {
    {"SimpleCenterOfGravity", SimpleCOG, "SimpleCOG", "Simple Center Of Gravity (COG)", ResultSetsToValues},
    {"ModifiedCenterOfGravity", ModCOG, "ModCOG", "Modified Center Of Gravity", ResultSetsToValues},
    {"SimpDefuzzLingExpression", SimpDefuzzLingExpression, "SimpDefuzzLingExpression",
     "Simple Defuzzification of Linguistic Expressions (DEE)", ResultSetsToValues},
    {"SimpDefuzzLingExpression_COG", SimpDefuzzLingExpression_COG, "SimpDefuzzLingExpression_COG",
     "Simple DEE using COG", ResultSetsToValues},
    {"DefuzzLingExpression", DefuzVOKT, "DefuzVOKT", "Defuzzification of Linguistic Expressions",
     ResultSetsToValues},
    {"MeanOfMaxima", MOM, "MOM", "Mean Of Maxima (MOM)", ResultSetsToValues},
    {"Smooth Deffuz Ling Expr", SmoothDeffuzLingExpr, "SmoothDeffuzLingExpr",
     "Smooth Deffuzification of Linguistic Expressions", ResultSetsToValues},
};

// Gives null for any other method, including the refusing entries, and smoothingModel then costs
// the method at its dearest model. The three disjunctive methods share one body, told apart by its
// argument.
CrispMethodBody crispMethodBody(InferenceMethod method) {
  if (method == LLogInfPreCrisp) return perceptionBasedDeduction;
  if (method == LLogInfCrisp) return conjunctiveApproximation;
  if (method == LZadInfCrisp) return disjunctiveApproximation(0);
  if (method == LZadInfCrispProd) return disjunctiveApproximation(1);
  if (method == LZadInfCrispLuk) return disjunctiveApproximation(2);
  return nullptr;
}

// Linear scan returning the first match. Only functions of the InferenceMethod type can be passed,
// so for fuzzy-input and Takagi-Sugeno rows only their refusing entries can match.
const InferenceTableEntry* findInferenceRow(InferenceMethod method) {
  for (const InferenceTableEntry& row : inferenceMethodTable)
    if (row.method == method) return &row;
  return nullptr;
}
