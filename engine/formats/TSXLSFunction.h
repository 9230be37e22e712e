#pragma once

#include <QString>
#include <vector>

// One built-in sheet function of BIFF8 formulas by its function number: name, least and
// greatest argument count, the engine function class that computes it (by class name; none
// for functions the engine lacks) and the token-class signature, one letter for the result,
// a "-" and one letter per argument (R reference, V value, A array; arguments past the last
// letter take the last one).
class TSXLSFunction {
public:
    // Token class kinds.
    enum ClassKind { Reference = 0, Value = 1, Array = 2 };

    TSXLSFunction(const char* name, int minParameter, int maxParameter, const char* expressionClass,
                  const char* classes);

    // The 368 entries of numbers 0 to 367, position = function number. Numbers without a
    // built-in function hold functionNone(). Built once, never changed.
    static const std::vector<const TSXLSFunction*>& functionMap();
    // The placeholder entry "NONE".
    static const TSXLSFunction* functionNone();
    // The entry of a function number; null at or past the end of the map.
    static const TSXLSFunction* functionAtIndex(int number);
    // The number of the first entry with exactly that name, or -1.
    static int indexOfFunctionWithName(const QString& name);

    const QString& name() const { return m_name; }
    int minParameter() const { return m_minParameter; }
    int maxParameter() const { return m_maxParameter; }
    // The engine function class ("TSFuncSum"), empty when the engine has none.
    const QString& expressionClass() const { return m_expressionClass; }
    const QString& classes() const { return m_classes; }
    bool isFixedParameter() const { return m_minParameter == m_maxParameter; }
    ClassKind classForResult() const;
    ClassKind classTypeForArgumentAtIndex(int index) const;

private:
    QString m_name;
    int m_minParameter;
    int m_maxParameter;
    QString m_expressionClass;
    QString m_classes;
};
