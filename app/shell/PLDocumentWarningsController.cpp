/*
 * Shows a document's warnings in a tool window, where selecting a row takes the document to the
 * place concerned and the button removes the selected warnings or the whole list. The document
 * owns the list, and table row i stands for entry i in it, so a change is written to the document
 * first and the table is then refilled from there. Refilling drops the selection, which also sets
 * the button's title back.
 */
#include "PLDocumentWarningsController.h"

#include "PLDocument.h"
#include "PLLocalizedFormat.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Kept outside shared() so that existing() can return null instead of creating the window.
PLDocumentWarningsController* sharedController = nullptr;
}

PLDocumentWarningsController& PLDocumentWarningsController::shared()
{
    if (!sharedController)
        sharedController = new PLDocumentWarningsController;
    return *sharedController;
}

PLDocumentWarningsController* PLDocumentWarningsController::existing()
{
    return sharedController;
}

PLDocumentWarningsController::PLDocumentWarningsController()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("documentWarnings"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Document Warnings")));
    // An open warnings window does not keep the application running once its other windows are
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({PLLocalizedString(QStringLiteral("Location")), PLLocalizedString(QStringLiteral("Description"))});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // resizeColumnLocation() measures the texts with this font.
    m_table->setFont(m_table->horizontalHeader()->font());
    layout->addWidget(m_table);
    m_clear = new QPushButton(this);
    layout->addWidget(m_clear, 0, Qt::AlignRight);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_reloading)
            selectionChanged();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { clear(); });
    resize(420, 240);
    // Gives the button its first title, as nothing is selected yet.
    selectionChanged();
}

void PLDocumentWarningsController::showWithDocument(PLDocument* document)
{
    updateWithDocument(document);
    show();
    raise();
}

void PLDocumentWarningsController::updateWithDocument(PLDocument* document)
{
    m_document = document;
    reload();
}

void PLDocumentWarningsController::reload()
{
    // While this is set, selection signals caused by the refill are ignored; one direct call to
    // selectionChanged() follows when the rows are complete.
    m_reloading = true;
    const QVariantList warnings = m_document ? m_document->documentWarnings() : QVariantList();
    m_table->clearContents();
    m_table->setRowCount(int(warnings.size()));
    for (int i = 0; i < warnings.size(); ++i) {
        const QVariantMap warning = warnings[i].toMap();
        m_table->setItem(i, 0, new QTableWidgetItem(warning.value(QStringLiteral("location")).toString()));
        m_table->setItem(i, 1, new QTableWidgetItem(warning.value(QStringLiteral("description")).toString()));
    }
    m_table->setEnabled(!warnings.isEmpty());
    m_reloading = false;
    resizeColumnLocation();
    selectionChanged();
}

void PLDocumentWarningsController::resizeColumnLocation()
{
    const QFontMetricsF metrics(m_table->font());
    qreal width = 65.0;
    for (int i = 0; i < m_table->rowCount(); ++i)
        if (const QTableWidgetItem* item = m_table->item(i, 0); item && !item->text().isEmpty())
            width = std::max(width, metrics.horizontalAdvance(item->text()) + 10.0);
    // The total of both columns is kept: the location column takes its widest text plus 10, at
    // least 65, and the description gets the rest. Widths of 100 and 300 with a widest text of 120
    // become 130 and 270.
    const int total = m_table->columnWidth(0) + m_table->columnWidth(1);
    m_table->setColumnWidth(0, int(width));
    m_table->setColumnWidth(1, std::max(0, total - int(width)));
}

void PLDocumentWarningsController::selectionChanged()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        m_clear->setText(PLLocalizedString(QStringLiteral("Clear All")));
        return;
    }
    m_clear->setText(PLLocalizedString(QStringLiteral("Clear")));
    if (!m_document)
        return;
    // With several rows selected, the first one in the selection model's list decides. A row
    // beyond the list yields an empty map, and a missing column or row is passed as -1.
    const QVariantMap warning = m_document->documentWarnings().value(rows.first().row()).toMap();
    m_document->selectSheet(warning.value(QStringLiteral("sheet")).toString(), warning.value(QStringLiteral("column"), -1).toInt(),
                            warning.value(QStringLiteral("row"), -1).toInt());
}

void PLDocumentWarningsController::clear()
{
    if (!m_document)
        return;
    QVariantList warnings = m_document->documentWarnings();
    QList<int> chosen;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        chosen.append(index.row());
    // No selection means the button reads "Clear All", so the whole list goes.
    if (chosen.isEmpty()) {
        m_document->setDocumentWarnings({});
        reload();
        return;
    }
    // Removing from the highest row down keeps the lower indexes valid.
    std::sort(chosen.begin(), chosen.end(), std::greater<int>());
    for (int row : chosen)
        if (row < warnings.size())
            warnings.removeAt(row);
    m_document->setDocumentWarnings(warnings);
    // After the sort the last entry is the smallest removed row, so the selection lands on the
    // warning that moved up into its place. Removing rows 1 and 3 of five leaves three, and row 1
    // then holds the former row 2. An emptied list gives -1 and selects nothing.
    const int next = std::min(chosen.last(), int(warnings.size()) - 1);
    reload();
    // Must follow the reload, which clears the selection. It also triggers selectionChanged(), so
    // the document moves to this warning.
    if (next >= 0)
        m_table->selectRow(next);
}
