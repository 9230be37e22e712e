#pragma once

#include <QString>
#include <QVariantMap>
#include <exception>
#include <string>

// The one exception of the engine: a name ("CircularReference", "NSInvalidArgumentException"),
// a reason and a dictionary of details. Formula errors travel as one of these with the error
// node under "exprError".
class Exception : public std::exception {
public:
    Exception(QString name, QString reason, QVariantMap userInfo = {});

    const QString& name() const noexcept { return m_name; }
    const QString& reason() const noexcept { return m_reason; }
    const QVariantMap& userInfo() const noexcept { return m_userInfo; }
    const char* what() const noexcept override { return m_what.c_str(); }

    static inline const QString InvalidArgument = QStringLiteral("NSInvalidArgumentException");
    static inline const QString RangeError = QStringLiteral("NSRangeException");

private:
    QString m_name;
    QString m_reason;
    QVariantMap m_userInfo;
    std::string m_what;
};
