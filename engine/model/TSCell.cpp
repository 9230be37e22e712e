#include "TSCell.h"

#include "Exception.h"
#include "NotificationCenter.h"
#include "ObjectVariant.h"
#include "TSAttributedString.h"
#include "TSBoolean.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSEvaluationCount.h"
#include "TSExpressionArchiver.h"
#include "TSFormulaGroup.h"
#include "TSFormulaGroups.h"
#include "TSNotifications.h"
#include "TSPrintPass.h"
#include "TSNumberFormatter.h"
#include "TSRangeIndex.h"
#include "TSRow.h"
#include "TSScientificFormatter.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>

template <typename Use>
decltype(auto) TSCell::withFormula(Use&& use) const
{
    if (m_expression && m_expression->isFormulaGroup()) {
        const TSFormulaGroup::Anchor anchor(this);
        return use(static_cast<const TSFormulaGroup*>(m_expression.get())->formula());
    }
    return use(m_expression.get());
}

// Sheets hold a cell for every formula and every value a formula reads: keep it in the
// allocator's 128-byte class.
static_assert(sizeof(void*) != 8 || sizeof(TSCell) <= 128);

namespace {

bool isDateFormatter(const TSFormatter* f)
{
    return f && f->isDateKind();
}

bool isNumberFormatter(const TSFormatter* f)
{
    return f && f->isNumberKind();
}

QString localeIdentifierOf(const TSFormatter* f)
{
    return f ? f->localeIdentifier() : QString();
}

// Identity of stored texts: a text handed on unchanged shares its data.
bool sameText(const QString& a, const QString& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return (a.constData() == b.constData() && a.size() == b.size()) || (a.isEmpty() && b.isEmpty());
}

} // namespace

// --- TSCellValue

TSCellValue TSCellValue::number(double value)
{
    TSCellValue v;
    v.m_value.emplace<double>(value);
    return v;
}

TSCellValue TSCellValue::date(const QDateTime& value)
{
    TSCellValue v;
    v.m_value.emplace<QDateTime>(value);
    return v;
}

TSCellValue TSCellValue::boolean(bool value)
{
    TSCellValue v;
    v.m_value.emplace<bool>(value);
    return v;
}

TSCellValue TSCellValue::string(const QString& value)
{
    TSCellValue v;
    v.m_value.emplace<QString>(value);
    return v;
}

TSCellValue TSCellValue::error(TSExprError* value)
{
    TSCellValue v;
    if (value)
        v.m_value.emplace<Ref<TSExprError>>(value);
    return v;
}

double TSCellValue::numberValue() const
{
    const double* number = std::get_if<double>(&m_value);
    return number ? *number : 0.0;
}

const QDateTime& TSCellValue::dateValue() const
{
    static const QDateTime none;
    const QDateTime* date = std::get_if<QDateTime>(&m_value);
    return date ? *date : none;
}

bool TSCellValue::booleanValue() const
{
    const bool* boolean = std::get_if<bool>(&m_value);
    return boolean && *boolean;
}

const QString& TSCellValue::stringValue() const
{
    static const QString none;
    const QString* text = std::get_if<QString>(&m_value);
    return text ? *text : none;
}

TSExprError* TSCellValue::errorValue() const
{
    const Ref<TSExprError>* error = std::get_if<Ref<TSExprError>>(&m_value);
    return error ? error->get() : nullptr;
}

TSBoolean* TSCellValue::booleanObject() const
{
    const bool* boolean = std::get_if<bool>(&m_value);
    return boolean ? (*boolean ? TSBoolean::yes() : TSBoolean::no()) : nullptr;
}

bool TSCellValue::isSameObject(const TSCellValue& o) const
{
    if (kind() != o.kind())
        return false;
    switch (kind()) {
    case Kind::Empty:
        return true;
    case Kind::Number: {
        const double a = numberValue();
        const double b = o.numberValue();
        return a == b || (a != a && b != b);
    }
    case Kind::Date:
        return dateValue() == o.dateValue();
    case Kind::Boolean:
        return booleanValue() == o.booleanValue();
    case Kind::String:
        return sameText(stringValue(), o.stringValue());
    case Kind::Error:
        return errorValue() == o.errorValue();
    }
    return false;
}

// --- TSCell: construction and position

TSCell::TSCell() = default;

TSCell::TSCell(TSStyle* style)
{
    m_style = style;
}

TSCell* TSCell::makeForDecoding()
{
    return new TSCell;
}

TSCell::~TSCell()
{
    // Whoever depended on this cell holds it, so nothing is left to recalculate here.
    detachExpression();
}

Ref<TSCell> TSCell::makeNumber(TSStyle* style, double number)
{
    auto cell = makeRef<TSCell>(style);
    cell->m_objectValue = TSCellValue::number(number);
    cell->m_constant = true;
    cell->m_textFormatted = true;
    cell->m_textDropped = true;
    cell->m_stringLayoutValid = false;
    return cell;
}

Ref<TSCell> TSCell::makeText(TSStyle* style, const QString& text)
{
    auto cell = makeRef<TSCell>(style);
    cell->m_objectValue = TSCellValue::string(text);
    cell->m_textIsValue = true;
    cell->m_constant = true;
    cell->m_stringLayoutValid = false;
    return cell;
}

bool TSCell::canBeKeptAsParts() const
{
    if (typeid(*this) != typeid(TSCell) || !m_constant || m_expression || storedExtras() || !m_locked || changeController()
        || hasObservers())
        return false;
    if (m_objectValue.kind() == TSCellValue::Kind::Number)
        return m_textDropped;
    return m_objectValue.kind() == TSCellValue::Kind::String && !m_textDropped
        && sameText(stringValue(), m_objectValue.stringValue());
}

_TSPoint TSCell::convertFromString(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    qint64 column = -1;
    int i = 0;
    while (i < t.size() && t[i] >= u'A' && t[i] <= u'Z') {
        column = std::min<qint64>((column + 1) * 26 + (t[i].unicode() - u'A'), std::numeric_limits<int>::max());
        ++i;
    }
    // The integer value of the rest: leading digits, anything else ends it.
    qint64 row = 0;
    int j = i;
    bool negative = false;
    if (j < t.size() && (t[j] == u'-' || t[j] == u'+'))
        negative = t[j++] == u'-';
    while (j < t.size() && t[j].isDigit()) {
        row = std::min<qint64>(row * 10 + t[j].digitValue(), std::numeric_limits<int>::max());
        ++j;
    }
    return {int(column), int((negative ? -row : row) - 1)};
}

_TSPoint TSCell::point() const
{
    return {m_column ? m_column->index() : NSNotFound, m_row ? m_row->index() : NSNotFound};
}

TSSheet* TSCell::sheet() const
{
    return m_row ? m_row->sheet() : nullptr;
}

// --- Content and value

void TSCell::setObjectValue(const TSCellValue& value)
{
    if (m_objectValue.isSameObject(value))
        return;
    keepText();
    m_objectValue = value;
}

QString TSCell::stringValue() const
{
    if (m_textDropped)
        return numberText();
    if (m_textIsValue)
        return m_objectValue.stringValue();
    return storedText();
}

QString TSCell::numberText() const
{
    return m_style && m_style->format() ? formattedNumber(m_style.get(), m_objectValue.numberValue(), dateOffset(), documentLocale())
                                        : QString();
}

QString TSCell::formattedNumber(const TSStyle* style, double number, double dateOffset, const QVariantMap& locale)
{
    const TSFormatter* f = style ? style->format() : nullptr;
    return f ? f->stringWithDouble(number, dateOffset, locale) : QString();
}

double TSCell::numberOfText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        TSExprWrongDataType::sharedInstance()->raiseException();
    return v;
}

void TSCell::storeText(const QString& text)
{
    m_textDropped = false;
    m_textIsValue = false;
    if (text.isNull()) {
        clearStoredText();
    } else if (m_objectValue.kind() == TSCellValue::Kind::String && sameText(text, m_objectValue.stringValue())) {
        clearStoredText();
        m_textIsValue = true;
    } else {
        setStoredText(text);
    }
}

void TSCell::keepText()
{
    if (m_textDropped || m_textIsValue) {
        const QString text = stringValue();
        m_textDropped = false;
        m_textIsValue = false;
        if (text.isNull())
            clearStoredText();
        else
            setStoredText(text);
    }
}

void TSCell::dropNumberText()
{
    if (m_textFormatted && m_objectValue.kind() == TSCellValue::Kind::Number && m_style && m_style->format()) {
        clearStoredText();
        m_textIsValue = false;
        m_textDropped = true;
    }
}

void TSCell::setFormattedNumberText()
{
    clearStoredText();
    m_textIsValue = false;
    m_textDropped = true;
    m_textFormatted = true;
    m_stringLayoutValid = false;
    dropAttributedString();
    postNotificationForType(QStringLiteral("stringvalue"));
}

void TSCell::setStringValue(const QString& text)
{
    replaceText(text, false);
}

void TSCell::replaceText(const QString& text, bool changed)
{
    m_textFormatted = false;
    if (!changed && !m_textDropped && sameText(text, stringValue()))
        return;
    storeText(text);
    m_stringLayoutValid = false;
    dropAttributedString();
    postNotificationForType(QStringLiteral("stringvalue"));
}

void TSCell::clearValueAndText()
{
    // A number shown through its format has a text, which is all the comparison needs.
    const bool hadText = m_textDropped || !stringValue().isNull();
    m_objectValue = TSCellValue();
    m_textFormatted = false;
    if (!hadText)
        return;
    storeText(QString());
    m_stringLayoutValid = false;
    dropAttributedString();
    postNotificationForType(QStringLiteral("stringvalue"));
}

void TSCell::setObject(const TSCellValue& value, bool loading)
{
    setObjectValue(value);
    formatStringValue(loading);
}

TSExpression* TSCell::expression() const
{
    if (!m_expression && m_constant)
        makeConstantNode();
    else if (m_expression && m_expression->isFormulaGroup())
        const_cast<TSCell*>(this)->leaveFormulaGroup();
    return m_expression.get();
}

TSFormulaGroup* TSCell::formulaGroup() const
{
    return m_expression && m_expression->isFormulaGroup() ? static_cast<TSFormulaGroup*>(m_expression.get()) : nullptr;
}

TSExpression* TSCell::heldFormula() const
{
    if (TSFormulaGroup* group = formulaGroup())
        return group->formula();
    return m_expression.get();
}

TSExpression* TSCell::ownFormula() const
{
    return m_expression && !m_expression->isFormulaGroup() ? m_expression.get() : nullptr;
}

void TSCell::takeFormulaGroup(TSFormulaGroup* group)
{
    detachExpression();
    m_expression = group;
    group->addMember(point().row);
}

void TSCell::leaveFormulaGroup()
{
    Ref<TSFormulaGroup> group(formulaGroup());
    Ref<TSExpression> own = group->treeFor(this);
    m_expression = nullptr;
    group->memberLeft();
    attachExpression(own.get());
}

bool TSCell::joinFormulaGroup(TSExpression* expression)
{
    TSSheet* s = m_row && m_column ? sheet() : nullptr;
    const TSDocument* document = s ? s->document() : nullptr;
    if (!document || !document->sharesFormulas())
        return false;
    Ref<TSFormulaGroup> group = s->madeFormulaGroups()->join(this, expression);
    if (!group)
        return false;
    m_expression = std::move(group);
    return true;
}

namespace {
Ref<TSExpression> plainConstantNode(const TSCellValue& value)
{
    if (value.kind() == TSCellValue::Kind::Number)
        return TSExprNumber::numberWithDouble(value.numberValue());
    return TSExprString::stringWithString(value.stringValue());
}
} // namespace

void TSCell::makeConstantNode() const
{
    auto* self = const_cast<TSCell*>(this);
    self->m_expression = contentNode();
    self->m_expression->addObserver(self);
}

Ref<TSExpression> TSCell::contentNode() const
{
    if (TSFormulaGroup* group = formulaGroup()) {
        // The tree a reference of the cell's own would give, bound to nothing.
        Ref<TSExpression> own = group->treeFor(const_cast<TSCell*>(this));
        own->setCell(const_cast<TSCell*>(this));
        return own;
    }
    if (m_expression || !m_constant)
        return m_expression;
    Ref<TSExpression> node = plainConstantNode(m_objectValue);
    node->setCell(const_cast<TSCell*>(this));
    return node;
}

bool TSCell::hasPlainConstant() const
{
    return m_constant || (m_expression && m_expression->isPlainConstant());
}

void TSCell::compactContent()
{
    if (!m_expression || m_expression->refCount() != 1 || !m_expression->isPlainConstant())
        return;
    // Only a value that is the node's own can stand for it. A plain constant is a number node
    // or a text node.
    if (m_expression->isNumber()) {
        const auto* number = static_cast<const TSExprNumber*>(m_expression.get());
        if (m_objectValue.kind() != TSCellValue::Kind::Number)
            return;
        const double kept = m_objectValue.numberValue();
        const double made = number->value();
        if (std::memcmp(&kept, &made, sizeof kept) != 0)
            return;
    } else {
        const auto* text = static_cast<const TSExprString*>(m_expression.get());
        if (m_objectValue.kind() != TSCellValue::Kind::String || m_objectValue.stringValue() != text->string())
            return;
    }
    detachExpression();
    m_constant = true;
    dropNumberText();
}

bool TSCell::setPlainNumber(double number)
{
    return std::isfinite(number) && setPlainValue(TSCellValue::number(number));
}

bool TSCell::setPlainText(const QString& text)
{
    // A null text node leaves the cell empty, with the node kept.
    return !text.isNull() && setPlainValue(TSCellValue::string(text));
}

bool TSCell::setPlainValue(const TSCellValue& value)
{
    if (m_expression || m_constant || m_objectValue.kind() != TSCellValue::Kind::Empty)
        return false;
    m_objectValue = value;
    m_constant = true;
    executeExpression();
    return true;
}

void TSCell::detachExpression()
{
    m_constant = false;
    if (!m_expression)
        return;
    Ref<TSExpression> old = std::move(m_expression);
    if (old->isFormulaGroup()) {
        static_cast<TSFormulaGroup*>(old.get())->memberLeft();
        return;
    }
    old->removeObserver(this);
    old->setCell(nullptr);
}

void TSCell::attachExpression(TSExpression* expression)
{
    m_expression = expression;
    expression->setCell(this);
    expression->addObserver(this);
}

void TSCell::setExpression(TSExpression* expression, bool loading, bool isUndoing)
{
    Ref<TSChangeController> controller;
    if (!loading) {
        controller = makeChangeController();
        controller->beginWithObject(this);
    }
    setExpressionWithController(expression, controller.get());
    if (!controller)
        return;
    if (controller->isCircular()) {
        controller->clear();
        if (!isUndoing) {
            const QString text = withFormula([this](const TSExpression* e) {
                return e ? e->descriptionWithLocale(documentLocale()) : QString();
            });
            throw Exception(QStringLiteral("CircularReference"), text);
        }
        return;
    }
    controller->fireChanges();
}

void TSCell::setExpressionWithController(TSExpression* expression, TSChangeController* controller)
{
    if (expression == m_expression.get() && (expression || !m_constant))
        return;
    Ref<TSExpression> keep(expression);
    detachExpression();
    if (expression) {
        if (!joinFormulaGroup(expression)) {
            // A group offered for a place it does not continue: the cell takes its own tree.
            if (expression->isFormulaGroup()) {
                keep = static_cast<TSFormulaGroup*>(expression)->treeFor(this);
                expression = keep.get();
            }
            attachExpression(expression);
        }
        if (controller && controller->checkCircular()) {
            collectObserver(controller);
            if (!controller->isCircular())
                executeExpression();
        } else if (controller) {
            executeExpression();
        }
    } else {
        clearValueAndText();
        if (controller)
            collectObserver(controller);
    }
}

void TSCell::suspendExpression()
{
    detachExpression();
}

void TSCell::collectObserver(TSChangeController* controller)
{
    Ref<TSCell> keep(this);
    controller->relayFrom(this);
}

bool TSCell::hasObserver()
{
    auto controller = makeRef<TSChangeController>();
    controller->beginWithObject(this);
    controller->setCheckObserver(true);
    controller->setCheckCircular(false);
    collectObserver(controller.get());
    const bool found = controller->numberOfObserver() > 0;
    controller->clear();
    return found;
}

void TSCell::recalculate(TSChangeController* controller)
{
    executeExpression();
    if (controller)
        collectObserver(controller);
}

namespace {
std::atomic<std::uint64_t> evaluations{0};
// Cells are evaluated on the thread that holds the model, one at a time: a plain increment
// is exact there, where an atomic one is a locked instruction that makes every evaluation
// wait for the memory the one before asked for.
void countEvaluation()
{
    evaluations.store(evaluations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
} // namespace

std::uint64_t TSEvaluationCount::count()
{
    return evaluations.load(std::memory_order_relaxed);
}

void TSCell::executeExpression()
{
    if (m_constant && !m_expression) {
        // What evaluating its node would store, without making one.
        countEvaluation();
        Ref<TSCell> keep(this);
        if (m_objectValue.kind() == TSCellValue::Kind::Number) {
            if (m_style && m_style->format())
                setFormattedNumberText();
            else
                setStringValue(QString::number(m_objectValue.numberValue()));
        } else {
            setStringValue(m_objectValue.stringValue());
        }
        return;
    }
    if (!m_expression) {
        clearValueAndText();
        return;
    }
    countEvaluation();
    Ref<TSCell> keep(this);
    Ref<TSExpression> e = m_expression;
    // A shared formula is read for this cell.
    std::optional<TSFormulaGroup::Anchor> anchor;
    if (e->isFormulaGroup()) {
        anchor.emplace(this);
        e = static_cast<TSFormulaGroup*>(e.get())->formula();
    }
    const TSFormatter* f = m_style ? m_style->format() : nullptr;
    // Only a text made here needs the workbook's settings; most numbers keep none.
    const auto d = [this] { return dateOffset(); };
    const auto l = [this]() -> const QVariantMap& { return documentLocale(); };
    TSCellValue value;
    QString text;
    bool formatted = false;
    double number = 0.0;
    try {
        if (e->plainNumber(number)) {
            // What the typed values below give a plain number, read in one walk.
            value = TSCellValue::number(number);
            formatted = f != nullptr;
            if (!f)
                text = QString::number(number);
        } else if (e->isError()) {
            TSExprError* error = e->error();
            if (!error)
                error = TSExprError::sharedInstance();
            value = TSCellValue::error(error);
            text = error->errorString();
        } else if (e->isString()) {
            text = e->stringValueWithLocaleIdentifier(localeIdentifierOf(f));
            // A text-valued formula without a text (nothing joined) leaves the cell empty.
            value = text.isNull() ? TSCellValue() : TSCellValue::string(text);
        } else if (isDateFormatter(f) && (e->isDate() || e->isTime())) {
            const QDateTime date = e->dateValue();
            value = TSCellValue::date(date);
            text = f->stringWithDate(date, d(), l());
        } else if (e->isNumber() && isNumberFormatter(f)) {
            const double number = e->doubleValue();
            value = TSCellValue::number(number);
            auto* scientificFormat = f->kind() == TSFormatterKind::Scientific ? static_cast<const TSScientificFormatter*>(f) : nullptr;
            auto* scientific = scientificFormat ? dynamic_cast<const TSExprScientific*>(e.get()) : nullptr;
            formatted = !scientific;
            if (scientific)
                text = scientificFormat->stringWithDoubleExponent(number, scientific->exponent(), d(), l());
        } else if (e->isBoolean()) {
            value = TSCellValue::boolean(e->booleanValue());
            text = e->stringValueWithLocaleIdentifier(localeIdentifierOf(f));
        } else if (e->isDate() || e->isTime()) {
            const QDateTime date = e->dateValue();
            value = TSCellValue::date(date);
            text = f ? f->stringWithDate(date, d(), l()) : QString();
        } else if (e->isNumber()) {
            const double number = e->doubleValue();
            value = TSCellValue::number(number);
            formatted = f != nullptr;
            if (!f)
                text = QString::number(number);
        } else {
            TSExprError* error = TSExprWrongDataType::sharedInstance();
            value = TSCellValue::error(error);
            text = error->errorString();
        }
    } catch (const Exception& exception) {
        TSExprError* error = TSExprError::errorFromException(exception);
        if (!error)
            throw;
        value = TSCellValue::error(error);
        text = error->errorString();
    }
    // The text is replaced next: the old one need not be kept, and a text that was the old
    // value is not the new one.
    bool changed = false;
    if (!m_objectValue.isSameObject(value)) {
        changed = m_textIsValue;
        m_objectValue = value;
    }
    if (formatted) {
        setFormattedNumberText();
        return;
    }
    replaceText(text, changed);
}

void TSCell::announceChange(TSChangeController* controller)
{
    TSExpression::announceChange(controller);
    TSSheet* s = sheet();
    if (TSRangeIndex* index = s ? s->rangeIndex() : nullptr)
        index->cellDidChange(this, controller);
    if (TSFormulaGroups* groups = s ? s->formulaGroups() : nullptr)
        groups->cellDidChange(this, controller);
}

void TSCell::relayChange()
{
    Ref<TSCell> keep(this);
    if (TSChangeController* open = TSChangeController::openTransaction()) {
        collectObserver(open);
        return;
    }
    Ref<TSChangeController> controller = makeChangeController();
    controller->beginWithObject(this);
    collectObserver(controller.get());
    controller->fireChanges();
}

void TSCell::addObserver(TSExpression* observer)
{
    if (observer && observer != this)
        Observable::addObserver(observer, ObservationKey::value());
}

void TSCell::removeObserver(TSExpression* observer)
{
    if (observer && observer != this)
        Observable::removeObserver(observer, ObservationKey::value());
}

void TSCell::updateReference()
{
    if (m_expression)
        m_expression->updateReference();
}

QString TSCell::content() const
{
    if (m_expression)
        return withFormula([](const TSExpression* e) { return e->content(); });
    return m_constant ? contentNode()->content() : QString();
}

// --- Typed values

QString TSCell::stringValueWithLocaleIdentifier(const QString& localeIdentifier) const
{
    if (m_constant)
        return stringValue();
    if (!m_expression)
        return QString();
    if (m_expression->isResult())
        return stringValue();
    return withFormula([&](const TSExpression* e) { return e->stringValueWithLocaleIdentifier(localeIdentifier); });
}

bool TSCell::booleanValue() const
{
    // Not equal to zero, as for every other node (a negative number is TRUE).
    switch (m_objectValue.kind()) {
    case TSCellValue::Kind::Empty:
        return false;
    case TSCellValue::Kind::Boolean:
        return m_objectValue.booleanValue();
    case TSCellValue::Kind::Number:
        return m_objectValue.numberValue() != 0.0;
    case TSCellValue::Kind::Date:
        return doubleValueWithDateOffset(m_objectValue.dateValue(), dateOffset()) != 0.0;
    case TSCellValue::Kind::Error:
        // A condition that is an error is that error (IF(A1;...) with A1 #DIV/0! is #DIV/0!).
        return m_objectValue.errorValue()->booleanValue();
    default:
        return false;
    }
}

bool TSCell::isNumber() const
{
    return m_objectValue.kind() == TSCellValue::Kind::Number || m_objectValue.isEmpty();
}

double TSCell::doubleValue() const
{
    switch (m_objectValue.kind()) {
    case TSCellValue::Kind::Empty:
        return 0.0;
    case TSCellValue::Kind::Number:
        return m_objectValue.numberValue();
    case TSCellValue::Kind::Date:
        return doubleValueWithDateOffset(m_objectValue.dateValue(), dateOffset());
    case TSCellValue::Kind::Boolean:
        return m_objectValue.booleanValue() ? 1.0 : 0.0;
    case TSCellValue::Kind::Error:
        return m_objectValue.errorValue()->doubleValue();
    case TSCellValue::Kind::String:
        return numberOfText(m_objectValue.stringValue());
    }
    TSExprWrongDataType::sharedInstance()->raiseException();
}

bool TSCell::isTime() const
{
    return isDate() && m_expression && withFormula([](const TSExpression* e) { return e->isTime(); });
}

QDateTime TSCell::dateValue() const
{
    switch (m_objectValue.kind()) {
    case TSCellValue::Kind::Number:
        return dateWithDouble(m_objectValue.numberValue(), dateOffset());
    case TSCellValue::Kind::Date:
        return m_objectValue.dateValue();
    default:
        return dateWithDouble(0.0, dateOffset());
    }
}

// --- Style, comment, notifications

void TSCell::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    if (m_row)
        m_row->cellDidChange();
}

void TSCell::setStyle(TSStyle* style)
{
    if (style == m_style.get())
        return;
    // Only a number's text is made from the style.
    if (m_textDropped)
        keepText();
    m_style = style;
    if (m_row)
        m_row->cellDidChange();
    if (style) {
        formatStringValue(false);
        m_stringLayoutValid = false;
        dropAttributedString();
        postNotificationForType(QStringLiteral("style"));
    }
}

const QString& TSCell::comment() const
{
    static const QString none;
    const Extras* e = storedExtras();
    return e ? e->comment : none;
}

void TSCell::setComment(const QString& comment)
{
    const QString& current = this->comment();
    if (sameText(comment, current))
        return;
    if (comment.isNull() != current.isNull())
        postNotificationForType(QStringLiteral("comment"));
    extras().comment = comment;
    if (m_row)
        m_row->cellDidChange();
}

const QList<QPair<int, int>>& TSCell::misspelledRanges() const
{
    static const QList<QPair<int, int>> none;
    const Extras* e = storedExtras();
    return e ? e->misspelledRanges : none;
}

const QRectF& TSCell::storedStringLayoutRect() const
{
    static const QRectF none;
    const Extras* e = storedExtras();
    return e ? e->stringLayoutRect : none;
}

TSCell::Extras::~Extras() = default;

TSCell::Aside::~Aside() = default;

TSCell::Extras& TSCell::extras()
{
    if (!m_aside)
        m_aside = std::make_unique<Aside>();
    if (!m_aside->extras)
        m_aside->extras = std::make_unique<Extras>();
    return *m_aside->extras;
}

const QString& TSCell::storedText() const
{
    static const QString none;
    return m_aside ? m_aside->text : none;
}

void TSCell::setStoredText(const QString& text)
{
    if (!m_aside)
        m_aside = std::make_unique<Aside>();
    m_aside->text = text;
}

void TSCell::clearStoredText()
{
    if (!m_aside)
        return;
    if (m_aside->extras)
        m_aside->text = QString();
    else
        m_aside.reset();
}

void TSCell::dropAttributedString()
{
    if (Extras* e = storedExtras()) {
        e->attributedString.reset();
        e->fitted.reset();
    }
}

void TSCell::postNotificationForType(const QString& type) const
{
    TSPrintStamp::changed();
    TSSheet* s = sheet();
    if (!s)
        return;
    if (!s->hasSheetChangedObservers())
        return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QVariantMap info{{TSUserInfo::Row, objectVariant(m_row)},
                     {TSUserInfo::Cell, objectVariant(const_cast<TSCell*>(this))},
                     {TSUserInfo::Changed, type}};
    if (m_column)
        info.insert(TSUserInfo::Column, objectVariant(m_column));
    center.post(TSNotification::SheetChanged, s, info);
}

void TSCell::formatStringValue(bool loading)
{
    const TSFormatter* f = m_style ? m_style->format() : nullptr;
    // Read only for a text made here: a number shown through its format needs neither.
    const auto d = [this] { return dateOffset(); };
    const auto l = [this]() -> const QVariantMap& { return documentLocale(); };
    QString text;
    switch (m_objectValue.kind()) {
    case TSCellValue::Kind::Empty:
        break;
    case TSCellValue::Kind::Error:
        text = m_objectValue.errorValue()->errorString();
        break;
    case TSCellValue::Kind::Date:
        text = f ? f->stringWithDate(m_objectValue.dateValue(), d(), l()) : QString();
        break;
    case TSCellValue::Kind::Number: {
        auto* scientificFormat = f && f->kind() == TSFormatterKind::Scientific ? static_cast<const TSScientificFormatter*>(f) : nullptr;
        auto* scientific = scientificFormat ? dynamic_cast<const TSExprScientific*>(m_expression.get()) : nullptr;
        if (scientific && scientificFormat) {
            text = scientificFormat->stringWithDoubleExponent(m_objectValue.numberValue(), scientific->exponent(), d(), l());
        } else if (f) {
            // Shown through its format, as an evaluated result is: the text is made when asked.
            setFormattedNumberText();
            return;
        }
        break;
    }
    case TSCellValue::Kind::Boolean:
        text = m_objectValue.booleanObject()->descriptionWithLocale(l());
        break;
    case TSCellValue::Kind::String:
        if (!loading && m_expression && !m_expression->isResult())
            setObjectValue(TSCellValue::string(withFormula([&](const TSExpression* e) {
                return e->stringValueWithLocaleIdentifier(localeIdentifierOf(f));
            })));
        text = m_objectValue.stringValue();
        break;
    }
    setStringValue(text);
}

int TSCell::horizontalAlignment() const
{
    return horizontalAlignment(m_style.get(), m_objectValue.kind());
}

int TSCell::horizontalAlignment(const TSStyle* style, TSCellValue::Kind kind)
{
    const int code = style ? style->horizontalAlignment() : TSStyle::General;
    if (code != TSStyle::General)
        return code;
    const TSFormatter* f = style ? style->format() : nullptr;
    if (f && typeid(*f) == typeid(TSTextFormatter))
        return TSStyle::Left;
    switch (kind) {
    case TSCellValue::Kind::Error:
    case TSCellValue::Kind::Boolean:
        return TSStyle::Center;
    case TSCellValue::Kind::Number:
    case TSCellValue::Kind::Date:
        return TSStyle::Right;
    default:
        return TSStyle::Left;
    }
}

QString TSCell::descriptionWithLocale(const QVariantMap&) const
{
    TSSheet* s = sheet();
    return QStringLiteral("%1!%2%3")
        .arg(s ? s->name() : QString(), TSColumn::stringForIndex(m_column ? m_column->index() : 0),
             TSRow::stringForIndex(m_row ? m_row->index() : 0));
}

// --- Archive

QStringList TSCell::archiveClassChain() const
{
    return {QStringLiteral("TSCell"), QStringLiteral("TSExpression"), QStringLiteral("NSObject")};
}

void TSCell::encodeWithCoder(KeyedArchiver& coder) const
{
    if (m_style)
        coder.encodeObject(m_style.get(), QStringLiteral("style"));
    if (const QString text = stringValue(); !text.isNull())
        coder.encodeString(text, QStringLiteral("stringValue"));
    const QString objectKey = QStringLiteral("objectValue");
    switch (m_objectValue.kind()) {
    case TSCellValue::Kind::Empty:
        break;
    case TSCellValue::Kind::Number:
        coder.encodePropertyList(m_objectValue.numberValue(), objectKey);
        break;
    case TSCellValue::Kind::Date:
        coder.encodePropertyList(m_objectValue.dateValue(), objectKey);
        break;
    case TSCellValue::Kind::Boolean:
        coder.encodePropertyList(m_objectValue.booleanValue(), objectKey);
        break;
    case TSCellValue::Kind::String:
        coder.encodeString(m_objectValue.stringValue(), objectKey);
        break;
    case TSCellValue::Kind::Error:
        coder.encodeObject(m_objectValue.errorValue(), objectKey);
        break;
    }
    // Live references are bound to this workbook; the archive keeps the position-independent form.
    if (const Ref<TSExpression> content = contentNode())
        coder.encodeObject(TSExpressionArchiver::archivedExpression(content.get()).get(), QStringLiteral("expression"));
    if (!comment().isNull())
        coder.encodeString(comment(), QStringLiteral("comment"));
    coder.encodeBool(m_locked, QStringLiteral("locked"));
}

void TSCell::initWithCoder(KeyedUnarchiver& coder)
{
    setStyle(coder.decodeObjectOfClass<TSStyle>(QStringLiteral("style")));
    if (coder.containsValueForKey(QStringLiteral("stringValue")))
        setStringValue(coder.decodeString(QStringLiteral("stringValue")));
    const QString objectKey = QStringLiteral("objectValue");
    if (coder.containsValueForKey(objectKey)) {
        const QVariant v = coder.decodePropertyList(objectKey);
        if (auto* error = variantObject<TSExprError>(v))
            setObjectValue(TSCellValue::error(error));
        else if (v.metaType().id() == QMetaType::Bool)
            setObjectValue(TSCellValue::boolean(v.toBool()));
        else if (v.metaType().id() == QMetaType::QString)
            setObjectValue(TSCellValue::string(v.toString()));
        else if (v.metaType().id() == QMetaType::QDateTime)
            setObjectValue(TSCellValue::date(v.toDateTime()));
        else if (v.canConvert<double>())
            setObjectValue(TSCellValue::number(v.toDouble()));
    }
    if (auto* expression = coder.decodeObjectOfClass<TSExpression>(QStringLiteral("expression")))
        setExpression(expression, false);
    if (coder.containsValueForKey(QStringLiteral("comment")))
        setComment(coder.decodeString(QStringLiteral("comment")));
    setLocked(coder.containsValueForKey(QStringLiteral("locked")) ? coder.decodeBool(QStringLiteral("locked")) : true);
}

namespace {
const bool cellRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSCell"), []() -> Codable* { return TSCell::makeForDecoding(); });
    return true;
}();
} // namespace
