#pragma once

#include "RefCounted.h"
#include "TSParameterDescription.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <vector>

class TSExpression;

// One built-in function as the parser knows it: its internal name, the name of the class
// that implements it, its category flag and, once that class has registered itself, the
// factory that builds a call node. A function whose class has not registered parses as a
// call that evaluates to "#NAME?".
class TSFunctionClass {
public:
    // Builds the call node from the argument list (a TSExprList, or nullptr for none).
    using Factory = Ref<TSExpression> (*)(TSExpression* parameter);
    // Tells whether the class accepts the argument list; it may raise, which rejects the
    // whole formula. Classes without a check accept every list.
    using Validator = bool (*)(TSExpression* parameter);
    // The declared parameters in argument order, or nullptr for a function that declares none.
    using Descriptions = const TSParameterDescriptions* (*)();

    TSFunctionClass(const char* intName, const char* className, int category);
    TSFunctionClass(const TSFunctionClass&) = delete;
    TSFunctionClass& operator=(const TSFunctionClass&) = delete;

    const QString& intName() const { return m_intName; }
    const QString& className() const { return m_className; }
    int functionCategory() const { return m_category; }

    // The key under which a parser of that locale finds the function: the internal name, or,
    // when function names are translated (TSLocale::localizeFunctions) and the dictionary
    // allows it ("LocalizeFunctions" "YES"), its entry in the "Functions" string table.
    // Formulas look names up in upper case, so a translation with lower-case letters is
    // listed but never found.
    QString functionNameWithLocale(const QVariantMap& locale) const;

    bool isRegistered() const { return factory() != nullptr; }
    Factory factory() const { return m_factory.load(std::memory_order_acquire); }
    Validator validator() const { return m_validator.load(std::memory_order_acquire); }
    // Those of the registered class; nullptr when it declares none or has not registered.
    const TSParameterDescriptions* parameterDescriptions() const;

private:
    friend class TSFunctionRegistry;
    QString m_intName;
    QString m_className;
    int m_category;
    std::atomic<Factory> m_factory{nullptr};
    std::atomic<Validator> m_validator{nullptr};
    std::atomic<Descriptions> m_descriptions{nullptr};
};

// Name (as formulas look it up) to function.
using TSFunctionTable = QHash<QString, const TSFunctionClass*>;

// The process-wide list of the 128 built-in functions, in registration order, and the hook
// by which function classes make themselves available. Every operation may be called from
// any thread; the entries live as long as the process.
class TSFunctionRegistry {
public:
    TSFunctionRegistry() = delete;

    // Category flags.
    enum Category {
        Mathematics = 0x1,
        Trigonometry = 0x2,
        Statistics = 0x4,
        MatrixAndLookup = 0x8,
        Date = 0x10,
        Time = 0x20,
        DateAndTime = 0x30,
        Text = 0x40,
        Logical = 0x80,
        Spreadsheet = 0x100,
        Information = 0x200,
        Financial = 0x400,
    };

    static const std::vector<const TSFunctionClass*>& builtinFunctions();
    static const TSFunctionClass* functionWithClassName(const QString& className);
    static const TSFunctionClass* functionWithIntName(const QString& intName);

    // Makes a built-in function available: from now on every parser builds its calls with
    // the factory, checked by the validator, and the function browser lists the declared
    // parameters. False (and nothing changes) for a class name that is not in the list or a
    // null factory. A second registration replaces the first. The function classes register
    // themselves (TSFunctionClasses.cpp).
    static bool registerFunction(const QString& className, TSFunctionClass::Factory factory,
                                 TSFunctionClass::Validator validator = nullptr,
                                 TSFunctionClass::Descriptions descriptions = nullptr);
    // Takes the function back out of use (for tests).
    static void unregisterFunction(const QString& className);

    // The table of a parser for the locale: every built-in function under its name for the
    // locale, a later function replacing an earlier one of the same name.
    static TSFunctionTable functionTableWithLocale(const QVariantMap& locale);
};
