#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class TSColumn;
class TSRow;
class TSSheet;

// The delegate of the engine's file readers and writers. They run on the caller's thread and
// report progress (rising values from 0.0 to 1.0) and warnings through it; every method has
// an empty default, so a delegate answers what it shows. A reader's failure travels the
// other way, as an error dictionary (errorWithReason) that the reader hands its caller.
//
// The dictionaries' texts are untranslated English that double as keys into the
// application's localized strings.
class TSLoaderProtocol {
public:
    virtual ~TSLoaderProtocol() = default;

    virtual void setProgress(float progress) {}
    // A warning that belongs to no cell: {"reason", "solution"}.
    virtual void openDocumentWarning(const QVariantMap& warning) {}
    // A warning about one cell, {"message", "arguments"}; each location object may be null.
    virtual void openDocumentWarningSheet(const QVariantMap& warning, TSSheet* sheet, TSColumn* column, TSRow* row) {}

    static inline const QString Reason = QStringLiteral("reason");
    static inline const QString Detail = QStringLiteral("detail");
    static inline const QString Solution = QStringLiteral("solution");
    static inline const QString Message = QStringLiteral("message");
    static inline const QString Arguments = QStringLiteral("arguments");

    // {"reason"} and, when given, {"detail"}: a reader's failure.
    static QVariantMap errorWithReason(const QString& reason, const QString& detail = QString());
    // {"reason", "solution"}: what the reader did not honour and what it did instead.
    static QVariantMap warningWithReason(const QString& reason, const QString& solution);
    // {"message"} and, when the message has "%@" placeholders, {"arguments"}.
    static QVariantMap warningWithMessage(const QString& message, const QVariantList& arguments = {});

    // What a receiver shows for a located warning: the translated message, filled with the
    // argument when there is exactly one; the translation is the identity when none is given.
    static QString descriptionForWarning(const QVariantMap& warning,
                                         const std::function<QString(const QString&)>& translate = {});
    // "Sheet!C5", or "C5" without a sheet; empty unless both column and row are given.
    static QString locationForWarning(const TSSheet* sheet, const TSColumn* column, const TSRow* row);
};
