/*
 * Answers the table view from the workbook's library, which is read afresh on each call, so no row
 * is cached here and the view learns of a change through reload() or dataChanged. A rename passes
 * through two methods: flags() opens the one editable cell, and setData() ends that permission,
 * checks the new name and hands the rename to the document's perform().
 */
#include "PLStylesTableModel.h"

#include "AttributedString.h"
#include "PLDocument.h"
#include "PLNamedStyle.h"
#include "PLNamedStyleCommands.h"
#include "PLStyleLibrary.h"

#include <QBrush>
#include <QColor>

PLStylesTableModel::PLStylesTableModel(PLDocument* document, QObject* parent) : QAbstractTableModel(parent), m_document(document)
{
}

int PLStylesTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_document)
        return 0;
    return int(PLStyleLibrary::entries(m_document->document()).size());
}

int PLStylesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PLStylesTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_document || index.column() != 0)
        return {};
    const QList<Ref<PLNamedStyle>> entries = PLStyleLibrary::entries(m_document->document());
    // The library may have shrunk since the view made its index, so the row is checked against the
    // list just read.
    if (index.row() < 0 || index.row() >= entries.size())
        return {};
    const AttributedString& name = entries[index.row()]->name();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return name.string();
    case Qt::ForegroundRole:
        // The first character's colour stands for the whole name; an empty name has no index 0 to
        // ask.
        if (!name.isEmpty()) {
            const QVariant color = name.attributesAtIndex(0).value(QStringLiteral("NSColor"));
            if (color.canConvert<QColor>())
                return QBrush(color.value<QColor>());
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags PLStylesTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 0 && index.row() == m_editableRow)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool PLStylesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_document || role != Qt::EditRole || index.column() != 0)
        return false;
    const QList<Ref<PLNamedStyle>> entries = PLStyleLibrary::entries(m_document->document());
    if (index.row() < 0 || index.row() >= entries.size())
        return false;
    PLNamedStyle* entry = entries[index.row()].get();
    const QString name = value.toString();
    // Cleared before the name is checked, so a refused or unchanged name ends the permission to
    // edit as well.
    m_editableRow = -1;
    if (name == entry->nameText())
        return false;
    if (PLStyleLibrary::entryForName(m_document->document(), name))
        return false;
    QPointer<PLDocument> document = m_document;
    // The counted reference keeps the entry alive while the command runs, even if the library's
    // list is replaced meanwhile.
    Ref<PLNamedStyle> kept(entry);
    document->perform([document, kept, name] { PLNamedStyleCommands::renameStyle(document, kept.get(), name); });
    emit dataChanged(index, index);
    return true;
}

void PLStylesTableModel::reload()
{
    beginResetModel();
    endResetModel();
}
