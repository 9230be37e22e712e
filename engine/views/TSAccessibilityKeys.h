/*
 * Keeps the strings in one place, so that the nodes and their callers compare the same names.
 * Being inline, each constant is one object shared by the source files that include this header.
 */
#pragma once

#include <QString>

// The attribute names and fixed values the accessibility elements answer by, as assistive
// clients of the grid know them.
namespace TSAccessibilityKey {
inline const QString Role = QStringLiteral("AXRole");
inline const QString RoleDescription = QStringLiteral("AXRoleDescription");
inline const QString Subrole = QStringLiteral("AXSubrole");
inline const QString Help = QStringLiteral("AXHelp");
inline const QString Description = QStringLiteral("AXDescription");
inline const QString Value = QStringLiteral("AXValue");
inline const QString NumberOfCharacters = QStringLiteral("AXNumberOfCharacters");
inline const QString SelectedTextRange = QStringLiteral("AXSelectedTextRange");
inline const QString Enabled = QStringLiteral("AXEnabled");
// Row and column header entries answer false to this yet accept a set, which selects the whole
// line.
inline const QString Focused = QStringLiteral("AXFocused");
inline const QString Parent = QStringLiteral("AXParent");
inline const QString Children = QStringLiteral("AXChildren");
inline const QString VisibleChildren = QStringLiteral("AXVisibleChildren");
inline const QString Window = QStringLiteral("AXWindow");
inline const QString TopLevelUIElement = QStringLiteral("AXTopLevelUIElement");
// The lower-left corner, with y growing downwards: the top edge is this y less the height in Size.
inline const QString Position = QStringLiteral("AXPosition");
inline const QString Size = QStringLiteral("AXSize");
inline const QString Selected = QStringLiteral("AXSelected");
// Counts from 0, unlike the spoken row numbers: Index 0 goes with the help text "row:1".
inline const QString Index = QStringLiteral("AXIndex");
inline const QString Rows = QStringLiteral("AXRows");
inline const QString SelectedRows = QStringLiteral("AXSelectedRows");
inline const QString Columns = QStringLiteral("AXColumns");
inline const QString SelectedColumns = QStringLiteral("AXSelectedColumns");
inline const QString Header = QStringLiteral("AXHeader");

// A value answered for Subrole, not an attribute name; so is the next one.
inline const QString UnknownSubrole = QStringLiteral("AXUnknown");
inline const QString TableRowSubrole = QStringLiteral("AXTableRow");
} // namespace TSAccessibilityKey
