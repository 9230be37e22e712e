#include "TSReferenceFunctions.h"

#include "Exception.h"
#include "NotificationCenter.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSNotifications.h"
#include "TSReferenceFactory.h"
#include "TSSheet.h"

#include <limits>

namespace {

// The parts of a single-cell reference node; false for any other node.
bool cellReferenceParts(const TSExpression* node, TSReferenceParts* parts)
{
    const TSReferenceFactory* factory = TSReferenceFactory::defaultFactory();
    return factory && node && factory->referenceParts(node, parts) && !parts->isRange;
}

// What a position without a cell reads as: an empty cell.
class EmptyValue : public TSExpression {
public:
    static const EmptyValue* sharedInstance()
    {
        static const EmptyValue* const shared = [] {
            auto* value = new EmptyValue;
            value->retain();
            return value;
        }();
        return shared;
    }
    bool isEmpty() const override { return true; }
    bool isNumber() const override { return true; }
    double doubleValue() const override { return 0.0; }
    QString stringValueWithLocaleIdentifier(const QString&) const override { return QString(); }
};

// Reads "$", column letters, "$" and the leading digits of a row number from `i` on; false
// when a part is missing. Saturates instead of overflowing.
bool readPosition(QStringView text, qsizetype& i, int* column, int* row)
{
    if (i < text.size() && text[i] == u'$')
        ++i;
    qint64 c = -1;
    while (i < text.size() && text[i] >= u'A' && text[i] <= u'Z') {
        c = std::min<qint64>((c + 1) * 26 + (text[i].unicode() - u'A'), std::numeric_limits<int>::max());
        ++i;
    }
    if (i < text.size() && text[i] == u'$')
        ++i;
    qint64 r = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        r = std::min<qint64>(r * 10 + (text[i].unicode() - u'0'), std::numeric_limits<int>::max());
        digits = true;
        ++i;
    }
    if (c < 0 || !digits)
        return false;
    *column = int(c);
    *row = int(r - 1);
    return true;
}

// One index of the R1C1 form after its letter: a 1-based number (R13), an offset from the
// formula's own line in brackets (R[-1]), or nothing, the own line (RC). Saturates.
bool readR1C1Index(QStringView text, qsizetype& i, int own, qint64* index)
{
    if (i < text.size() && text[i] == u'[') {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        qint64 offset = 0;
        bool digits = false;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            offset = std::min<qint64>(offset * 10 + (text[i].unicode() - u'0'), std::numeric_limits<int>::max());
            digits = true;
            ++i;
        }
        if (!digits || i >= text.size() || text[i] != u']' || own < 0)
            return false;
        ++i;
        *index = qint64(own) + (negative ? -offset : offset);
        return true;
    }
    qint64 number = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        number = std::min<qint64>(number * 10 + (text[i].unicode() - u'0'), std::numeric_limits<int>::max());
        digits = true;
        ++i;
    }
    if (!digits) {
        *index = own;
        return own >= 0;
    }
    *index = number - 1;
    return true;
}

// One corner of the R1C1 form: R<row>C<column>, or R<row> alone for whole rows and C<column>
// alone for whole columns (the other index is then -1).
bool readR1C1Corner(QStringView text, qsizetype& i, int ownColumn, int ownRow, qint64* column, qint64* row)
{
    *column = -1;
    *row = -1;
    bool read = false;
    if (i < text.size() && text[i] == u'R') {
        ++i;
        if (!readR1C1Index(text, i, ownRow, row) || *row < 0)
            return false;
        read = true;
    }
    if (i < text.size() && text[i] == u'C') {
        ++i;
        if (!readR1C1Index(text, i, ownColumn, column) || *column < 0)
            return false;
        read = true;
    }
    return read;
}

// The text after a sheet name and its "!", and the name: 'Bob''s'!A1 is the sheet Bob's. False
// for a name in apostrophes that does not end before a "!".
bool splitSheetName(const QString& text, QString* name, QString* rest, bool* named)
{
    *named = false;
    if (text.startsWith(u'\'')) {
        QString unquoted;
        qsizetype i = 1;
        for (; i < text.size(); ++i) {
            if (text[i] == u'\'') {
                if (i + 1 < text.size() && text[i + 1] == u'\'') {
                    unquoted += u'\'';
                    ++i;
                    continue;
                }
                break;
            }
            unquoted += text[i];
        }
        const qsizetype bang = i + 1;
        if (i >= text.size() || bang >= text.size() || text[bang] != u'!')
            return false;
        *named = true;
        *name = unquoted;
        *rest = text.mid(bang + 1);
        return true;
    }
    const qsizetype bang = text.indexOf(u'!');
    if (bang < 0) {
        *rest = text;
        return true;
    }
    *named = true;
    *name = text.left(bang).trimmed();
    *rest = text.mid(bang + 1);
    return true;
}

} // namespace

// The cell or the block of cells a text names.
struct TSFuncIndirect::Target {
    TSSheet* sheet = nullptr;
    int column = -1;
    int row = -1;
    int toColumn = -1;
    int toRow = -1;
    // The text named a block (A2:A6, R1C1:R2C3, a whole row or column), not one cell.
    bool range = false;
    // The text named a sheet, whether or not one has that name.
    bool namesSheet = false;
    bool isValid() const { return sheet != nullptr; }
};

TSFuncIndirect::~TSFuncIndirect()
{
    setReference(nullptr);
    setObservesSheetNames(false);
}

const TSParameterDescriptions* TSFuncIndirect::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Text, QStringLiteral("text")),
        TSParameterDescription(TSParameterDescription::Logical, QStringLiteral("a1"), true)};
    return &descriptions;
}

bool TSFuncIndirect::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 2);
}

TSFuncIndirect::Target TSFuncIndirect::target() const
{
    Target target;
    if (count() < 1)
        return target;
    QString text;
    // A1 references unless the second argument asks for the R1C1 form; one left out is A1.
    bool a1 = true;
    try {
        text = expressionAtIndex(0)->stringValueWithLocaleIdentifier(QString());
        if (count() > 1 && !dynamic_cast<const TSExprNone*>(expressionAtIndex(1)))
            a1 = expressionAtIndex(1)->booleanValue();
    } catch (const Exception& exception) {
        // An argument that shows an error names no cell.
        if (!TSExprError::errorFromException(exception))
            throw;
        return target;
    }
    QString name;
    QString rest;
    if (!splitSheetName(text.trimmed(), &name, &rest, &target.namesSheet))
        return target;
    TSSheet* own = sheet();
    TSSheet* named = own;
    if (target.namesSheet) {
        TSDocument* document = own ? own->document() : nullptr;
        named = document ? document->sheetWithName(name) : nullptr;
    }
    if (!named)
        return target;
    const QString reference = rest.trimmed().toUpper();
    qint64 fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0;
    if (a1) {
        // What follows the row number of a single cell is left alone; a block is two cells.
        int c = 0, r = 0, c2 = 0, r2 = 0;
        qsizetype i = 0;
        if (reference.size() < 2 || !readPosition(reference, i, &c, &r))
            return target;
        c2 = c;
        r2 = r;
        if (i < reference.size() && reference[i] == u':') {
            ++i;
            if (!readPosition(reference, i, &c2, &r2) || i != reference.size())
                return target;
            target.range = true;
        }
        fromColumn = c;
        fromRow = r;
        toColumn = c2;
        toRow = r2;
    } else {
        int ownColumn = -1, ownRow = -1;
        if (const auto* cell = dynamic_cast<const TSCell*>(m_cell)) {
            const _TSPoint point = cell->point();
            ownColumn = point.column;
            ownRow = point.row;
        }
        qsizetype i = 0;
        if (!readR1C1Corner(reference, i, ownColumn, ownRow, &fromColumn, &fromRow))
            return target;
        toColumn = fromColumn;
        toRow = fromRow;
        if (i < reference.size() && reference[i] == u':') {
            ++i;
            if (!readR1C1Corner(reference, i, ownColumn, ownRow, &toColumn, &toRow))
                return target;
            target.range = true;
        }
        if (i != reference.size() || (fromColumn < 0) != (toColumn < 0) || (fromRow < 0) != (toRow < 0))
            return target;
        // A whole row or column runs across the sheet.
        if (fromColumn < 0) {
            fromColumn = 0;
            toColumn = named->maxColumns();
            target.range = true;
        }
        if (fromRow < 0) {
            fromRow = 0;
            toRow = named->maxRows();
            target.range = true;
        }
    }
    for (qint64 column : {fromColumn, toColumn})
        if (column < 0 || column > named->maxColumns())
            return target;
    for (qint64 row : {fromRow, toRow})
        if (row < 0 || row > named->maxRows())
            return target;
    target.sheet = named;
    target.column = int(std::min(fromColumn, toColumn));
    target.row = int(std::min(fromRow, toRow));
    target.toColumn = int(std::max(fromColumn, toColumn));
    target.toRow = int(std::max(fromRow, toRow));
    return target;
}

bool TSFuncIndirect::refersTo(const Target& target) const
{
    TSReferenceParts parts;
    const TSReferenceFactory* factory = TSReferenceFactory::defaultFactory();
    if (!target.isValid() || !factory || !m_reference || !factory->referenceParts(m_reference.get(), &parts)
        || parts.isRange != target.range || parts.sheet != target.sheet)
        return false;
    return std::min(parts.from.column, parts.to.column) == target.column
        && std::min(parts.from.row, parts.to.row) == target.row
        && std::max(parts.from.column, parts.to.column) == target.toColumn
        && std::max(parts.from.row, parts.to.row) == target.toRow;
}

const TSExpression* TSFuncIndirect::source() const
{
    const Target named = target();
    if (!named.isValid()) {
        if (m_reference)
            scheduleUpdateReference();
        TSExprBrokenReference::sharedInstance()->raiseException();
    }
    if (refersTo(named))
        return m_reference.get();
    // Read the named cell (the block's first) as it is; the observation follows once this
    // evaluation is over.
    scheduleUpdateReference();
    return valueAt(named, named.column, named.row);
}

const TSExpression* TSFuncIndirect::valueAt(const Target& target, int column, int row)
{
    const TSCell* cell = target.sheet->cellAtColumnIndex(column, row);
    if (cell)
        return cell;
    return EmptyValue::sharedInstance();
}

bool TSFuncIndirect::isMatrix() const
{
    const Target named = target();
    return named.isValid() && named.range;
}

_TSSize TSFuncIndirect::matrixSize() const
{
    const Target named = target();
    if (!named.isValid() || !named.range)
        return TSZeroSize;
    return {named.toColumn - named.column + 1, named.toRow - named.row + 1};
}

Ref<TSExpression> TSFuncIndirect::expressionAtMatrixX(int x, int y) const
{
    const Target named = target();
    if (!named.isValid() || !named.range)
        return TSFunction::expressionAtMatrixX(x, y);
    if (refersTo(named))
        return m_reference->expressionAtMatrixX(x, y);
    scheduleUpdateReference();
    // A row or a column of the block as a list, as a range gives them.
    if (x < 0 && y >= 0) {
        auto list = makeRef<TSExprList>();
        for (int c = named.column; c <= named.toColumn; ++c)
            list->addExpression(const_cast<TSExpression*>(valueAt(named, c, named.row + y)));
        return list;
    }
    if (y < 0 && x >= 0) {
        auto list = makeRef<TSExprList>();
        for (int r = named.row; r <= named.toRow; ++r)
            list->addExpression(const_cast<TSExpression*>(valueAt(named, named.column + x, r)));
        return list;
    }
    return Ref<TSExpression>(const_cast<TSExpression*>(valueAt(named, named.column + x, named.row + y)));
}

void TSFuncIndirect::appendAllExpressions(QList<Ref<TSExpression>>& into) const
{
    // A block gives every one of its cells to the function that reads it (NPV, SUM, COUNTIF ...).
    const Target named = target();
    if (!named.isValid() || !named.range) {
        TSFunction::appendAllExpressions(into);
        return;
    }
    if (refersTo(named)) {
        m_reference->appendAllExpressions(into);
        return;
    }
    scheduleUpdateReference();
    for (int r = named.row; r <= named.toRow; ++r)
        for (int c = named.column; c <= named.toColumn; ++c)
            into.append(Ref<TSExpression>(const_cast<TSExpression*>(valueAt(named, c, r))));
}

void TSFuncIndirect::buildReference()
{
    TSSheet* own = sheet();
    TSDocument* document = own ? own->document() : nullptr;
    if (document && document->isLoading())
        return;
    const Target named = target();
    if (!refersTo(named)) {
        Ref<TSExpression> reference;
        TSReferenceFactory* factory = TSReferenceFactory::defaultFactory();
        if (named.isValid() && factory) {
            const TSReferencePosition from{named.column, false, named.row, false};
            const TSReferencePosition to{named.toColumn, false, named.toRow, false};
            reference = named.range ? factory->createRange(named.sheet, from, to, named.sheet != own)
                                    : factory->createReference(named.sheet, from, named.sheet != own);
            if (reference)
                reference->setCell(m_cell);
        }
        setReference(reference.get());
    }
    setObservesSheetNames(named.namesSheet);
}

void TSFuncIndirect::setReference(TSExpression* reference)
{
    if (reference == m_reference.get())
        return;
    Ref<TSExpression> old = std::move(m_reference);
    m_reference = reference;
    if (m_observer) {
        if (reference)
            reference->addObserver(m_observer);
        if (old)
            old->removeObserver(m_observer);
    }
}

void TSFuncIndirect::updateReference()
{
    TSFunction::updateReference();
    const Ref<TSExpression> before = m_reference;
    buildReference();
    if (m_reference != before)
        announceChange(nullptr);
}

void TSFuncIndirect::sheetNameChanged()
{
    // A sheet that gets or loses the name the text gives changes the cell named.
    if (!refersTo(target()))
        updateReference();
}

void TSFuncIndirect::setObservesSheetNames(bool observe)
{
    if (observe == m_observesSheetNames)
        return;
    m_observesSheetNames = observe;
    if (observe) {
        NotificationCenter::defaultCenter().addObserver(this, TSNotification::SheetName, nullptr,
                                                        [this](const Notification&) { sheetNameChanged(); });
    } else {
        NotificationCenter::defaultCenter().removeObserver(this, TSNotification::SheetName);
    }
}

void TSFuncIndirect::setCell(TSExpression* cell)
{
    TSFunction::setCell(cell);
    m_cell = cell;
    if (m_reference)
        m_reference->setCell(cell);
    buildReference();
}

void TSFuncIndirect::addObserver(TSExpression* cell)
{
    TSFunction::addObserver(cell);
    if (!cell || cell == m_observer)
        return;
    m_observer = cell;
    // A rebuilt reference announces through the node.
    Observable::addObserver(cell, ObservationKey::value());
    if (m_reference)
        m_reference->addObserver(cell);
}

void TSFuncIndirect::removeObserver(TSExpression* cell)
{
    TSFunction::removeObserver(cell);
    if (!cell || cell != m_observer)
        return;
    if (m_reference)
        m_reference->removeObserver(cell);
    Observable::removeObserver(cell, ObservationKey::value());
    m_observer = nullptr;
}

bool TSFuncIndirect::isString() const
{
    return source()->isString();
}

QString TSFuncIndirect::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    return source()->stringValueWithLocaleIdentifier(localeIdentifier);
}

bool TSFuncIndirect::isBoolean() const
{
    return source()->isBoolean();
}

bool TSFuncIndirect::booleanValue() const
{
    return source()->booleanValue();
}

bool TSFuncIndirect::isNumber() const
{
    return source()->isNumber();
}

double TSFuncIndirect::doubleValue() const
{
    return source()->doubleValue();
}

bool TSFuncIndirect::isDate() const
{
    return source()->isDate();
}

QDateTime TSFuncIndirect::dateValue() const
{
    return source()->dateValue();
}

// --- SHEET

TSFuncSheet::~TSFuncSheet()
{
    setObservedSheet(nullptr);
}

const TSParameterDescriptions* TSFuncSheet::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Reference, QStringLiteral("reference"), true)};
    return &descriptions;
}

bool TSFuncSheet::validateParameter(TSExprList* parameter)
{
    if (!parameter || parameter->count() == 0)
        return true;
    TSReferenceParts parts;
    return parameter->count() == 1 && cellReferenceParts(parameter->expressionAtIndex(0), &parts);
}

TSSheet* TSFuncSheet::observedSheet() const
{
    if (count() == 1) {
        TSReferenceParts parts;
        return cellReferenceParts(expressionAtIndex(0), &parts) ? parts.sheet : nullptr;
    }
    return count() == 0 ? sheet() : nullptr;
}

double TSFuncSheet::doubleValue() const
{
    const TSSheet* answered = count() == 1 ? observedSheet() : sheet();
    if (!answered || answered->index() < 0)
        TSExprBrokenReference::sharedInstance()->raiseException();
    return double(answered->index() + 1);
}

void TSFuncSheet::setObservedSheet(TSSheet* observed)
{
    if (observed == m_observedSheet)
        return;
    if (m_observedSheet)
        m_observedSheet->Observable::removeObserver(this, ObservationKey::index());
    m_observedSheet = observed;
    if (observed)
        observed->Observable::addObserver(this, ObservationKey::index());
}

void TSFuncSheet::setCell(TSExpression* cell)
{
    // The observed sheet may be the one the node lets go of.
    const bool observing = m_observedSheet != nullptr;
    setObservedSheet(nullptr);
    TSFunction::setCell(cell);
    if (observing)
        setObservedSheet(observedSheet());
}

void TSFuncSheet::addObserver(TSExpression* cell)
{
    TSFunction::addObserver(cell);
    if (!cell)
        return;
    Observable::addObserver(cell, ObservationKey::value());
    setObservedSheet(observedSheet());
}

void TSFuncSheet::removeObserver(TSExpression* cell)
{
    TSFunction::removeObserver(cell);
    if (!cell)
        return;
    Observable::removeObserver(cell, ObservationKey::value());
    setObservedSheet(nullptr);
}

void TSFuncSheet::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context)
{
    if (key == ObservationKey::index()) {
        // A move is a change of the value: the formula's cell and its dependants recalculate.
        if (phase == ObservationPhase::Did)
            announceChange(nullptr);
        return;
    }
    TSFunction::observeValueForKey(key, object, phase, context);
}
