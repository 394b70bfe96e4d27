// Term-text evaluation of the settings: not available yet. Every operation
// refuses with an error record until the evaluator is written.
#include "lingset.h"

namespace {

[[noreturn]] void notAvailable() {
  throw new ESyntax("term-text evaluation is not available yet", 0, nullptr);
}

}  // namespace

ESyntax* CSettings::validate(const char*) {
  return new ESyntax("term-text evaluation is not available yet", 0, nullptr);
}
bool CSettings::parseTerm(const char*, CLingTerm&) { notAvailable(); }

CFuzzyDiscreteSet* CBasicSettings::parse(const char*, int) { notAvailable(); }
int CBasicSettings::parseLingTerm(const char*, CLingTerm*) { notAvailable(); }
int CBasicSettings::matchTerm(char*&) { notAvailable(); }
int CBasicSettings::matchUnaryOper(char*&) { notAvailable(); }
int CBasicSettings::matchBinaryOper(char*&) { notAvailable(); }
char* CBasicSettings::canonicalText(const char*) { notAvailable(); }
void CBasicSettings::echoToken(const char*, int) { notAvailable(); }
bool CBasicSettings::parseExpression() { notAvailable(); }
bool CBasicSettings::parsePrimary() { notAvailable(); }
bool CBasicSettings::parseSignedTerm() { notAvailable(); }
bool CBasicSettings::parseHedge() { notAvailable(); }
bool CBasicSettings::parseConnective() { notAvailable(); }
bool CBasicSettings::parseAtomic() { notAvailable(); }
char* CBasicSettings::termText(const CLingTerm&, char*) { notAvailable(); }
char* CBasicSettings::mergeTermText(char*, const char*) { notAvailable(); }
bool CBasicSettings::matchToken(const char*, bool, bool, bool) { notAvailable(); }
bool CBasicSettings::atEnd() { notAvailable(); }
void CBasicSettings::beginParse(const char*) { notAvailable(); }
int CBasicSettings::skipParseBlanks() { notAvailable(); }
bool CBasicSettings::isTokenEnd(char) { notAvailable(); }

int CLinguisticSettings::matchTerm(char*&) { notAvailable(); }
int CLinguisticSettings::matchUnaryOper(char*&) { notAvailable(); }
int CLinguisticSettings::matchBinaryOper(char*&) { notAvailable(); }
bool CLinguisticSettings::parseHedge() { notAvailable(); }
bool CLinguisticSettings::parseConnective() { notAvailable(); }
bool CLinguisticSettings::parseAtomic() { notAvailable(); }
