#ifndef VOKT_RB_LOAD_H
#define VOKT_RB_LOAD_H

// Reading of rule-base text files. The reader itself is CRuleBase::load
// (rulebase.h); these are its helper for user-term blocks, its reading of a
// file's head alone, and its rules for the values of a file, which the
// writer judges its numbers by.

class CBasicSettings;
class CFuzzyParamSet;
class CLinguisticSettings;
class CRuleBase;

// Largest grid a file may ask for; every term meaning is sampled on it.
const int maxDiscretization = 100000;

// Whether the reader takes [low, high] as a context: a width above 0 that
// stays finite when it is multiplied by the largest grid.
bool isReadableContext(double low, double high);

// Reads the bounds "low,high" that follow "context=<"; false where the
// reader refuses them ("bad context bounds"): without a comma, or not a
// readable context.
bool readContextBounds(const char* text, double& low, double& high);

// Whether the reader takes a discretization: 2 to maxDiscretization points.
bool isReadableDiscretization(int points);

// Reads a "lingparams=" value, four numbers in file order (m_smc2, m_mea1,
// m_centOfTerms, m_bic1), as the scale of the settings; false where the
// reader refuses it ("missing or bad parameter"): fewer than four finite
// numbers in single precision, numbers that do not increase strictly, or
// term parameters derived from them that are not finite. The settings may
// then hold part of it.
bool readScale(const char* text, CLinguisticSettings& settings);

// Reads the parameters of a user term's set, the set's paramCount numbers,
// into values; false where the reader refuses them ("missing or bad
// parameter"): fewer finite numbers in single precision, or the widths of a
// gaussian set (its first and last parameters) not above 0.
bool readSetParams(const char* text, const CFuzzyParamSet& set, double* values);

// Reads one UserTerm body (the text between "UserTerm" and "End_UserTerm")
// and appends the user term, a parametric set over [low, high], to the
// user terms of settings, which own it from then on. Throws ESyntax* for a
// body without names, with an unknown set type or with missing or bad
// parameters; nothing is appended then.
void parseUserTerm(const char* body, double low, double high, CBasicSettings* settings);

// Reads the rule file at path into a freshly made rule base as
// CRuleBase::load does, with the same checks and errors, but stops before
// "NumberOfRules=": the rule base gets the description, the variables with
// their settings and user terms, the methods and the fuzzy-filter flag; no
// rule, no term value, no meaning. It writes no warning.
void loadWithoutRules(CRuleBase& ruleBase, const char* path);

#endif
