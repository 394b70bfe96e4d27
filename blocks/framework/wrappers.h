// Every wrapper class that travels between blocks. All block libraries are
// built from these declarations, so names and layouts agree everywhere.
// Destructors are defined here, in the class declarations: each library then
// carries its own description of every class it names.
#ifndef QIV_WRAPPERS_H
#define QIV_WRAPPERS_H

#include <vector>

#include "node.h"

namespace qiv {

class WRules;
class WInputVariable;

// One crisp number.
class WDouble : public WrapperBase {
public:
    ~WDouble() override {}

    double m_value = 0.0;
};

// The ordered input variables of an inference; entries are not owned and are
// null where no input variable arrived.
class WInputVariableVector : public WrapperBase {
public:
    ~WInputVariableVector() override {}

    std::vector<WInputVariable*> m_variables;
};

// What one inference needs; owns none of it.
class WInferenceSettings : public WrapperBase {
public:
    explicit WInferenceSettings(int method) : m_method(method) {}
    ~WInferenceSettings() override {}

    WInputVariableVector* m_inputVariables = nullptr;
    WRules* m_rules = nullptr;
    int m_method;
};

}  // namespace qiv

#endif
