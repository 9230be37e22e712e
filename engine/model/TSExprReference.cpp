#include "TSExprReference.h"

#include "Exception.h"
#include "TSCell.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprEmptyCell.h"
#include "TSDateSerial.h"
#include "TSExprError.h"
#include "TSLocaleEntry.h"
#include "TSMergedCell.h"
#include "TSProcessShared.h"
#include "TSReferenceSource.h"
#include "TSReferenceSyntax.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <limits>

// A formula holds one of these for every cell it reads: keep it in the allocator's 80-byte class.
static_assert(sizeof(void*) != 8 || sizeof(TSExprReference) <= 80);

namespace {

// The integer at the start of a text, as a number reader takes it: blanks, a sign, digits;
// 0 when there are none. Saturates instead of overflowing.
qint64 leadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), std::numeric_limits<int>::max());
        ++i;
    }
    return negative ? -value : value;
}

[[noreturn]] void raiseBroken()
{
    TSExprBrokenReference::sharedInstance()->raiseException();
}

} // namespace

TSExprReference::TSExprReference(TSSheet* sheet, int columnIndex, bool fixedColumn, int rowIndex, bool fixedRow)
{
    setSheet(sheet);
    if (!sheet || columnIndex < 0 || columnIndex > sheet->maxColumns() || rowIndex < 0 || rowIndex > sheet->maxRows())
        return;
    setRow(sheet->createRowAtIndex(rowIndex));
    m_nodeFlags.fixedRow = fixedRow;
    setColumn(sheet->createColumnAtIndex(columnIndex));
    m_nodeFlags.fixedColumn = fixedColumn;
    bindToPosition();
}

TSExprReference::~TSExprReference()
{
    setSheetReference(false);
    setReadsParts(false);
    setReference(nullptr);
    setColumn(nullptr);
    setRow(nullptr);
}

Ref<TSExprReference> TSExprReference::create(const QString& givenText, TSSheet* sheet)
{
    if (givenText.size() < 2 || !sheet)
        return nullptr;
    QString text = givenText.trimmed().toUpper();
    TSSheet* target = namedSheet(text, sheet);
    if (!target)
        return nullptr;
    qsizetype i = 0;
    bool fixedColumn = false;
    bool fixedRow = false;
    if (i < text.size() && text[i] == u'$') {
        fixedColumn = true;
        ++i;
    }
    qint64 column = -1;
    while (i < text.size() && text[i] >= u'A' && text[i] <= u'Z') {
        column = std::min<qint64>((column + 1) * 26 + (text[i].unicode() - u'A'), std::numeric_limits<int>::max());
        ++i;
    }
    if (i >= text.size())
        return nullptr;
    if (text[i] == u'$') {
        fixedRow = true;
        if (++i >= text.size())
            return nullptr;
    }
    const qint64 row = leadingInteger(QStringView(text).mid(i)) - 1;
    if (column < 0 || column > target->maxColumns() || row < 0 || row > target->maxRows())
        return nullptr;
    auto reference = makeRef<TSExprReference>(target, int(column), fixedColumn, int(row), fixedRow);
    if (target != sheet)
        reference->setSheetReference(true);
    return reference;
}

bool TSExprReference::isReference(const QString& text)
{
    return TSReferenceSyntax::isReference(text);
}

TSExprReference* TSExprReference::errorReference()
{
    static TSExprReference* const broken = keepForProcess(new TSExprReference);
    return broken;
}

// --- Binding

void TSExprReference::setRow(TSRow* row)
{
    if (row == m_row.get())
        return;
    // Parts are read where they stand: a reference moved off them binds anew.
    setReadsParts(false);
    Ref<TSRow> old = std::move(m_row);
    m_row = row;
    if (row)
        row->addNameObserver(this);
    if (old)
        old->removeNameObserver(this);
    if (row)
        changeValueForKey(ObservationKey::description(), [] {});
}

void TSExprReference::setColumn(TSColumn* column)
{
    if (column == m_column.get())
        return;
    setReadsParts(false);
    Ref<TSColumn> old = std::move(m_column);
    m_column = column;
    if (column)
        column->addNameObserver(this);
    if (old)
        old->removeNameObserver(this);
    if (column)
        changeValueForKey(ObservationKey::description(), [] {});
}

void TSExprReference::setReference(TSCell* target)
{
    if (target)
        setReadsParts(false);
    if (target == m_reference.get())
        return;
    Ref<TSCell> old = std::move(m_reference);
    if (target)
        target->addObserver(this);
    if (old)
        old->removeObserver(this);
    m_reference = target;
    if (target)
        triggerChanges();
}

TSExpression* TSExprReference::trigger()
{
    return m_reference.get();
}

void TSExprReference::updateReference()
{
    TSSheet* s = sheet();
    if (!m_row || !m_column || m_row->index() < 0 || m_column->index() < 0 || !s || !s->document())
        return;
    bindToPosition();
}

void TSExprReference::bindToPosition()
{
    TSSheet* s = sheet();
    if (!m_row || !m_column || !s)
        return;
    // A plain constant costs a cell object only once something needs that object.
    const TSRowCells::Entry* entry = m_row->cells().find(m_column->hashId());
    if (entry && !entry->isMade()) {
        if (m_nodeFlags.readsParts)
            return;
        setReference(nullptr);
        setReadsParts(true);
        triggerChanges();
        return;
    }
    setReference(s->createCellAtColumnIndex(m_column->index(), m_row->index()));
}

void TSExprReference::setReadsParts(bool readsParts)
{
    m_nodeFlags.readsParts = readsParts;
}

void TSExprReference::rowMadeCell(TSRow* row)
{
    if (!m_nodeFlags.readsParts || row != m_row.get() || !m_column)
        return;
    const TSRowCells::Entry* entry = m_row->cells().find(m_column->hashId());
    if (TSCell* made = entry ? entry->cell() : nullptr) {
        // The same value as the parts: nothing to recalculate.
        setReadsParts(false);
        made->addObserver(this);
        m_reference = made;
    }
}

TSCell* TSExprReference::reference() const
{
    // Making the cell tells this reference, which then holds it.
    if (m_nodeFlags.readsParts)
        m_row->cellAtColumn(m_column.get());
    return m_reference.get();
}

const TSRowCells::Parts* TSExprReference::readParts() const
{
    if (!m_nodeFlags.readsParts)
        return nullptr;
    if (m_row->index() < 0 || !m_column || m_column->index() < 0)
        raiseBroken();
    const TSSheet* s = sheet();
    if (!s || !s->document())
        raiseBroken();
    const TSRowCells::Entry* entry = m_row->cells().find(m_column->hashId());
    return entry ? entry->parts() : nullptr;
}

bool TSExprReference::validReference() const
{
    const TSSheet* s = sheet();
    return m_row && m_column && m_row->index() >= 0 && m_column->index() >= 0 && s && s->document()
        && (!m_reference || m_reference->column());
}

TSExpression* TSExprReference::checkReference() const
{
    if (!m_row || m_row->index() < 0)
        raiseBroken();
    if (!m_column || m_column->index() < 0)
        raiseBroken();
    const TSSheet* s = sheet();
    if (!s || !s->document())
        raiseBroken();
    if (!m_reference)
        return nullptr;
    if (!m_reference->column())
        raiseBroken();
    if (m_reference->isMergedCell()) {
        const auto* block = static_cast<const TSMergedCell*>(m_reference.get());
        const int firstRow = block->fromRow() ? block->fromRow()->index() : NSNotFound;
        const int firstColumn = block->fromColumn() ? block->fromColumn()->index() : NSNotFound;
        if (m_row->index() != firstRow || m_column->index() != firstColumn)
            return TSExprEmptyMergedCell::emptyMergedCellExpression();
    }
    return m_reference.get();
}

// --- Typed values: those of the target

TSReferenceSource TSExprReference::source() const
{
    if (const TSRowCells::Parts* parts = readParts())
        return TSReferenceSource::ofParts(parts);
    return TSReferenceSource::ofNode(checkReference());
}

bool TSExprReference::isEmpty() const
{
    return source().isEmpty();
}

bool TSExprReference::isError() const
{
    return source().isError(this);
}

TSExprError* TSExprReference::error() const
{
    return source().error(this);
}

bool TSExprReference::isString() const
{
    return source().isString(this);
}

QString TSExprReference::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    return source().stringValueWithLocaleIdentifier(this, localeIdentifier);
}

bool TSExprReference::isBoolean() const
{
    return source().isBoolean(this);
}

bool TSExprReference::booleanValue() const
{
    return source().booleanValue(this);
}

bool TSExprReference::isNumber() const
{
    return source().isNumber(this);
}

double TSExprReference::doubleValue() const
{
    return source().doubleValue(this);
}

bool TSExprReference::isDate() const
{
    return source().isDate(this);
}

bool TSExprReference::isTime() const
{
    return source().isTime(this);
}

bool TSExprReference::plainNumber(double& value) const
{
    // A reference that cannot be read raises through the typed values, which say how.
    try {
        return source().plainNumber(value);
    } catch (const Exception&) {
        return false;
    }
}

QDateTime TSExprReference::dateValue() const
{
    return source().dateValue(this);
}

// --- Observation

void TSExprReference::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context)
{
    if (key == ObservationKey::name_()) {
        if (phase == ObservationPhase::Did)
            nameChanged(object);
        return;
    }
    TSExpression::observeValueForKey(key, object, phase, context);
}

void TSExprReference::nameChanged(Observable* object)
{
    // A broken reference keeps its target for undo.
    if ((object == m_row.get() && m_row->index() < 0) || (m_column && object == m_column.get() && m_column->index() < 0))
        reference();
    UndoManager* um = undoManager();
    if (m_row && object == m_row.get()) {
        if (m_row->index() >= 0) {
            changeValueForKey(ObservationKey::description(), [] {});
            return;
        }
        // Undo puts the row back first, then the target, which recalculates the owner.
        if (um) {
            Ref<TSExprReference> self(this);
            Ref<TSCell> target = m_reference;
            Ref<TSRow> row = m_row;
            const bool parts = m_nodeFlags.readsParts;
            um->registerUndo(this, [self, target, parts] { parts ? self->bindToPosition() : self->setReference(target.get()); });
            um->registerUndo(this, [self, row] { self->setRow(row.get()); });
        }
        setRow(nullptr);
        setReference(nullptr);
        triggerChanges();
        return;
    }
    if (m_column && object == m_column.get()) {
        if (m_column->index() >= 0) {
            changeValueForKey(ObservationKey::description(), [] {});
            return;
        }
        if (um) {
            Ref<TSExprReference> self(this);
            Ref<TSCell> target = m_reference;
            Ref<TSColumn> column = m_column;
            const bool parts = m_nodeFlags.readsParts;
            um->registerUndo(this, [self, target, parts] { parts ? self->bindToPosition() : self->setReference(target.get()); });
            um->registerUndo(this, [self, column] { self->setColumn(column.get()); });
        }
        setColumn(nullptr);
        setReference(nullptr);
        triggerChanges();
        return;
    }
    if (isSheetReference() && object == sheet()) {
        changeValueForKey(ObservationKey::description(), [] {});
        triggerChanges();
    }
}

// --- Text

QString TSExprReference::sheetDescription(TSSheet* sheet, const QVariantMap& locale, bool spoken)
{
    if (!sheet || !sheet->document())
        return QStringLiteral("#REF!");
    const QString name = sheet->descriptionWithLocale(locale);
    return spoken ? QStringLiteral("sheet %1 ").arg(name) : name + u'!';
}

QString TSExprReference::cornerDescription(TSColumn* column, bool fixedColumn, TSRow* row, bool fixedRow, bool broken,
                                           bool spoken, bool names)
{
    QString text;
    bool columnNamed = false;
    if (broken || !column || column->index() < 0) {
        text += QStringLiteral("#REF!");
    } else {
        if (fixedColumn)
            text += spoken ? (fixedRow ? QStringLiteral(" absolute ") : QStringLiteral(" absolute column ")) : QStringLiteral("$");
        if (names && !column->name().isNull()) {
            text += column->name() + u'.';
            columnNamed = true;
        } else {
            text += TSColumn::stringForIndex(column->index());
        }
    }
    if (broken || !row || row->index() < 0) {
        text += QStringLiteral("#REF!");
    } else {
        if (fixedRow)
            text += spoken ? (fixedColumn ? QString() : QStringLiteral(" absolute row ")) : QStringLiteral("$");
        if (names && !row->name().isNull())
            text += columnNamed ? row->name() : u'.' + row->name();
        else
            text += TSRow::stringForIndex(row->index());
    }
    return text;
}

bool TSExprReference::isCornerBroken(const TSColumn* column, const TSRow* row)
{
    return !column || column->index() < 0 || !row || row->index() < 0;
}

QString TSExprReference::descriptionWithLocale(const QVariantMap& locale) const
{
    const bool spoken = isUniversalAccessLocale(locale);
    const bool targetGone = m_reference && !m_reference->column();
    // Stored formulas read back what they wrote: a reference whose cell is gone is the error
    // it gives, and rows and columns go by their letters and numbers, not by their names.
    const bool internal = isInternalLocale(locale);
    if (internal && (targetGone || isCornerBroken(m_column.get(), m_row.get())
                     || (isSheetReference() && (!sheet() || !sheet()->document()))))
        return QStringLiteral("#REF!");
    QString text;
    if (isSheetReference())
        text = sheetDescription(sheet(), locale, spoken);
    return text + cornerDescription(m_column.get(), m_nodeFlags.fixedColumn, m_row.get(), m_nodeFlags.fixedRow, targetGone,
                                    spoken, !internal);
}

QStringList TSExprReference::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprReference")} + TSExpression::archiveClassChain();
}
