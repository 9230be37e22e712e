#include "TSLoaderProtocol.h"

#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"

QVariantMap TSLoaderProtocol::errorWithReason(const QString& reason, const QString& detail)
{
    QVariantMap error{{Reason, reason}};
    if (!detail.isEmpty())
        error.insert(Detail, detail);
    return error;
}

QVariantMap TSLoaderProtocol::warningWithReason(const QString& reason, const QString& solution)
{
    return {{Reason, reason}, {Solution, solution}};
}

QVariantMap TSLoaderProtocol::warningWithMessage(const QString& message, const QVariantList& arguments)
{
    QVariantMap warning{{Message, message}};
    if (!arguments.isEmpty())
        warning.insert(Arguments, arguments);
    return warning;
}

QString TSLoaderProtocol::descriptionForWarning(const QVariantMap& warning,
                                                const std::function<QString(const QString&)>& translate)
{
    const QString message = warning.value(Message).toString();
    QString description = translate ? translate(message) : message;
    const QVariantList arguments = warning.value(Arguments).toList();
    if (arguments.size() == 1) {
        const qsizetype placeholder = description.indexOf(QLatin1String("%@"));
        if (placeholder >= 0)
            description.replace(placeholder, 2, arguments.front().toString());
    }
    return description;
}

QString TSLoaderProtocol::locationForWarning(const TSSheet* sheet, const TSColumn* column, const TSRow* row)
{
    if (!column || !row)
        return QString();
    const QString cell = TSColumn::stringForIndex(column->index()) + TSRow::stringForIndex(row->index());
    return sheet ? sheet->name() + QLatin1Char('!') + cell : cell;
}
