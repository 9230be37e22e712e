#include "TSReferenceFunctions.h"

#include "Exception.h"
#include "NotificationCenter.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprList.h"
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

// Reads "$", column letters, "$" and the leading digits of a row number; false when a part
// is missing. Saturates instead of overflowing.
bool readPosition(QStringView text, int* column, int* row)
{
    qsizetype i = 0;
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

} // namespace

// The cell a text names.
struct TSFuncIndirect::Target {
    TSSheet* sheet = nullptr;
    int column = -1;
    int row = -1;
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
    static const TSParameterDescriptions descriptions{TSParameterDescription(TSParameterDescription::Text, QStringLiteral("text"))};
    return &descriptions;
}

bool TSFuncIndirect::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 1);
}

TSFuncIndirect::Target TSFuncIndirect::target() const
{
    Target target;
    if (count() < 1)
        return target;
    QString text;
    try {
        text = expressionAtIndex(0)->stringValueWithLocaleIdentifier(QString());
    } catch (const Exception& exception) {
        // An argument that shows an error names no cell.
        if (!TSExprError::errorFromException(exception))
            throw;
        return target;
    }
    text = text.trimmed().toUpper();
    TSSheet* own = sheet();
    TSSheet* named = own;
    const qsizetype bang = text.indexOf(u'!');
    if (bang >= 0) {
        target.namesSheet = true;
        TSDocument* document = own ? own->document() : nullptr;
        QString name = text.left(bang).trimmed();
        if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\''))
            name = name.mid(1, name.size() - 2);
        named = document ? document->sheetWithName(name) : nullptr;
        text = text.mid(bang + 1).trimmed();
    }
    int column = 0;
    int row = 0;
    if (!named || text.size() < 2 || !readPosition(text, &column, &row))
        return target;
    if (column > named->maxColumns() || row < 0 || row > named->maxRows())
        return target;
    target.sheet = named;
    target.column = column;
    target.row = row;
    return target;
}

bool TSFuncIndirect::refersTo(const Target& target) const
{
    TSReferenceParts parts;
    return target.isValid() && cellReferenceParts(m_reference.get(), &parts) && parts.sheet == target.sheet
        && parts.from.column == target.column && parts.from.row == target.row;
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
    // Read the named cell as it is; the observation follows once this evaluation is over.
    scheduleUpdateReference();
    const TSCell* cell = named.sheet->cellAtColumnIndex(named.column, named.row);
    if (cell)
        return cell;
    return EmptyValue::sharedInstance();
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
            const TSReferencePosition position{named.column, false, named.row, false};
            reference = factory->createReference(named.sheet, position, named.sheet != own);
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
