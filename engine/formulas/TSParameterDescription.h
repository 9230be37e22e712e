#pragma once

#include <QList>
#include <QString>

// The declaration of one function parameter, as the function menus, the function browser
// and function insertion show it.
class TSParameterDescription {
public:
    // Type codes.
    enum Type {
        AnyValue = 0,
        Number = 1,
        Logical = 2,
        Text = 3,
        Reference = 4,
        Matrix = 5,
        Array = 6,
        Criteria = 7,
    };

    TSParameterDescription() = default;
    TSParameterDescription(int type, const QString& name, bool optional = false, bool arbitrary = false)
        : m_type(type), m_name(name), m_optional(optional), m_arbitrary(arbitrary)
    {
    }
    static TSParameterDescription parameterDescriptionWithType(int type, const QString& name, bool optional = false,
                                                               bool arbitrary = false)
    {
        return TSParameterDescription(type, name, optional, arbitrary);
    }

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The argument may be left out.
    bool isOptional() const { return m_optional; }
    void setOptional(bool optional) { m_optional = optional; }
    // The parameter repeats: any number of further arguments of this kind may follow.
    bool isArbitrary() const { return m_arbitrary; }
    void setArbitrary(bool arbitrary) { m_arbitrary = arbitrary; }

    bool operator==(const TSParameterDescription&) const = default;

private:
    int m_type = AnyValue;
    QString m_name;
    bool m_optional = false;
    bool m_arbitrary = false;
};

// The declared parameters of a function class, in argument order.
using TSParameterDescriptions = QList<TSParameterDescription>;
