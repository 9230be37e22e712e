#pragma once

#include <QString>

// Names and user-info keys of the notifications the model posts on the default center.
namespace TSNotification {
inline const QString SheetChanged = QStringLiteral("SheetChanged");
inline const QString SheetName = QStringLiteral("SheetName");
inline const QString NameChanged = QStringLiteral("NameChanged");
inline const QString DidAddRow = QStringLiteral("DidAddRow");
inline const QString DidAddColumn = QStringLiteral("DidAddColumn");
inline const QString WillRemoveRow = QStringLiteral("WillRemoveRow");
inline const QString WillRemoveColumn = QStringLiteral("WillRemoveColumn");
inline const QString DidMoveRow = QStringLiteral("DidMoveRow");
inline const QString DidMoveColumn = QStringLiteral("DidMoveColumn");
} // namespace TSNotification

namespace TSUserInfo {
inline const QString Changed = QStringLiteral("changed");
inline const QString Row = QStringLiteral("row");
inline const QString Column = QStringLiteral("column");
inline const QString Cell = QStringLiteral("cell");
inline const QString RowIndex = QStringLiteral("rowIndex");
// How many rows from RowIndex on a row notification is about: 1 when absent.
inline const QString RowCount = QStringLiteral("rowCount");
inline const QString ColumnIndex = QStringLiteral("columnIndex");
inline const QString ToRowIndex = QStringLiteral("toRowIndex");
inline const QString ToColumnIndex = QStringLiteral("toColumnIndex");
inline const QString DefRow = QStringLiteral("defRow");
inline const QString DefColumn = QStringLiteral("defColumn");
} // namespace TSUserInfo
