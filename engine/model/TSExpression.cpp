#include "TSExpression.h"

#include "DecimalText.h"

#include "AttributedString.h"
#include "ObjectVariant.h"
#include "TSChangeController.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExpressionMatrix.h"
#include "TSSheet.h"

#include "Exception.h"
#include "PlenarLog.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

// Every node of every formula starts with this: its observer list, archiving, count, flags and
// sheet in six words.
static_assert(sizeof(void*) != 8 || sizeof(TSExpression) <= 48);

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A missing text compares as the empty text (QString::compare treats null as empty).
int compareTexts(const TSExpression* a, const TSExpression* b)
{
    return sign(QString::compare(a->stringValueWithLocaleIdentifier(QString()), b->stringValueWithLocaleIdentifier(QString()),
                                 Qt::CaseInsensitive));
}

bool isNumberOrDate(const TSExpression* node)
{
    return node->isNumber() || node->isDate();
}

// The nodes whose initWithCoder runs on this thread: a child among them closes a cycle.
thread_local QSet<const TSExpression*> nodesBeingDecoded;

[[noreturn]] void refuseChild(const QString& key, const QString& why)
{
    throw Exception(KeyedUnarchiver::ExceptionName, QStringLiteral("Refused the object under \"%1\": %2").arg(key, why));
}

TSExpression* acceptedChild(Codable* object, const QString& key)
{
    if (!object)
        return nullptr;
    auto* node = dynamic_cast<TSExpression*>(object);
    if (!node)
        refuseChild(key, QStringLiteral("not an expression"));
    if (nodesBeingDecoded.contains(node))
        refuseChild(key, QStringLiteral("an expression that contains itself"));
    return node;
}

// The controllers of the announcements in flight, kept aside rather than in every node, for
// only a few nodes announce at a time; the one asked for is nearly always the latest.
struct ControllerInFlight {
    const TSExpression* node;
    Ref<TSChangeController> controller;
};
using Flights = std::vector<ControllerInFlight>;

// The thread's table. The library is linked, never loaded later, so a plain pointer to it can
// sit in the static TLS block and be read without a call, which the table itself, having a
// destructor, could not.
[[gnu::tls_model("initial-exec")]] thread_local Flights* threadFlights = nullptr;

Flights& flightsOfThread()
{
    if (Flights* flights = threadFlights)
        return *flights;
    thread_local struct Owner {
        Flights table;
        ~Owner() { threadFlights = nullptr; }
    } owner;
    threadFlights = &owner.table;
    return owner.table;
}

// The table when something is in flight on this thread, else nullptr.
Flights* flightsInThread()
{
    Flights* flights = threadFlights;
    return flights && !flights->empty() ? flights : nullptr;
}

ControllerInFlight* controllerInFlight(Flights& flights, const TSExpression* node)
{
    for (auto it = flights.rbegin(); it != flights.rend(); ++it) {
        if (it->node == node)
            return &*it;
    }
    return nullptr;
}

// What a node's controller field would do, on the thread's table fetched once by the caller.
void setControllerInFlight(Flights& flights, const TSExpression* node, TSChangeController* controller)
{
    ControllerInFlight* flight = controllerInFlight(flights, node);
    if (controller) {
        if (flight) {
            flight->controller = controller;
        } else {
            flights.push_back({node, controller});
        }
        return;
    }
    if (!flight)
        return;
    // The controller may go with its entry, and its going may reach this table again.
    Ref<TSChangeController> leaving = std::move(flight->controller);
    *flight = std::move(flights.back());
    flights.pop_back();
}

// Restores the controller however the announcement ends.
struct ControllerScope {
    Flights& flights;
    const TSExpression* node;
    ~ControllerScope() { setControllerInFlight(flights, node, nullptr); }
};

// Ends the entry an announcement pushed, which nested announcements have left on top.
struct PushedControllerScope {
    Flights& flights;
    const TSExpression* node;
    std::size_t place;
    ~PushedControllerScope()
    {
        if (place >= flights.size() || flights[place].node != node) {
            // A node let go of meanwhile moved the entries.
            setControllerInFlight(flights, node, nullptr);
            return;
        }
        // The controller may go with its entry, and its going may reach this table again.
        Ref<TSChangeController> leaving = std::move(flights[place].controller);
        flights.erase(flights.begin() + std::ptrdiff_t(place));
    }
};

} // namespace

TSExpression::TSExpression() = default;

TSExpression::~TSExpression()
{
    // A node let go of while it announces leaves no controller for a later node at its address.
    if (flightsInThread())
        setChangeController(nullptr);
}

TSExpression* TSExpression::trigger()
{
    return this;
}

void TSExpression::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void*)
{
    // The relay runs on the announcement that carries the new value.
    if (key != ObservationKey::value() || phase != ObservationPhase::Did)
        return;
    auto* changed = TSExpression::fromObservable(object);
    if (!changed)
        return;

    Ref<TSChangeController> controller(changed->value());
    Ref<TSChangeController> made;
    if (!controller) {
        // A change from outside a recalculation: this node starts and fires the transaction.
        made = makeChangeController();
        made->beginWithObject(changed->trigger());
        controller = made;
    }
    if (isCell()) {
        // A new dependent cell announces in turn; the controller runs these announcements
        // one after another, so a long chain of cells does not nest as deep as it is long.
        if (controller->addObserver(this, changed->trigger()))
            controller->relayFrom(this);
    } else if (!controller->isCircular() && !(controller->checkObserver() && controller->numberOfObserver() > 0)) {
        announceChange(controller.get());
    }
    if (made)
        made->fireChanges();
}

TSChangeController* TSExpression::changeController() const
{
    Flights* flights = flightsInThread();
    ControllerInFlight* flight = flights ? controllerInFlight(*flights, this) : nullptr;
    return flight ? flight->controller.get() : nullptr;
}

void TSExpression::setChangeController(TSChangeController* controller)
{
    if (controller)
        setControllerInFlight(flightsOfThread(), this, controller);
    else if (Flights* flights = flightsInThread())
        setControllerInFlight(*flights, this, nullptr);
}

void TSExpression::announceChange(TSChangeController* controller)
{
    Flights& flights = flightsOfThread();
    if (!controller) {
        setControllerInFlight(flights, this, nullptr);
        ControllerScope scope{flights, this};
        willChangeValueForKey(ObservationKey::value());
        didChangeValueForKey(ObservationKey::value());
        return;
    }
    // Pushed without a search through the announcements in flight, which a long chain nests
    // deep: an announcement of the node inside its own shadows the outer one until it returns.
    flights.push_back({this, controller});
    PushedControllerScope scope{flights, this, flights.size() - 1};
    willChangeValueForKey(ObservationKey::value());
    didChangeValueForKey(ObservationKey::value());
}

Ref<TSChangeController> TSExpression::makeChangeController()
{
    return makeRef<TSChangeController>();
}

void TSExpression::setSheet(TSSheet* sheet)
{
    m_sheet = sheet;
}

void TSExpression::setCell(TSExpression* cell)
{
    setSheet(cell ? cell->sheet() : nullptr);
}

void TSExpression::addObserver(TSExpression*) {}

void TSExpression::removeObserver(TSExpression*) {}

void TSExpression::updateReference() {}

double TSExpression::dateOffset() const
{
    const TSSheet* owner = sheet();
    const TSDocument* document = owner ? owner->document() : nullptr;
    return document ? document->dateOffset() : TSDocument::DefaultDateOffset;
}

const QVariantMap& TSExpression::documentLocale() const
{
    static const QVariantMap none;
    const TSSheet* owner = sheet();
    const TSDocument* document = owner ? owner->document() : nullptr;
    return document ? document->locale() : none;
}

Ref<TSExpression> TSExpression::expressionAtMatrixX(int, int) const
{
    return nullptr;
}

Ref<TSExpressionMatrix> TSExpression::expressionMatrix() const
{
    if (!isMatrix())
        return nullptr;
    const _TSSize size = matrixSize();
    QList<Ref<TSExpression>> elements;
    elements.reserve(qsizetype(std::max(size.width, 0)) * std::max(size.height, 0));
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            elements.append(expressionAtMatrixX(x, y));
    }
    return TSExpressionMatrix::expressionMatrixWithSize(size, elements);
}

QString TSExpression::stringValue() const
{
    qCWarning(plenarLog).noquote() << QStringLiteral("TODO: Don't use -(NSString *)stringValue in %1").arg(objectDescription());
    return QString();
}

QString TSExpression::stringValueWithLocaleIdentifier(const QString&) const
{
    qCWarning(plenarLog).noquote()
        << QStringLiteral("TODO: Implement -(NSString *)stringValueWithLocaleIdentifier:(NSString *) in %1").arg(objectDescription());
    return QString();
}

bool TSExpression::booleanValue() const
{
    return doubleValue() != 0.0;
}

double TSExpression::doubleValue() const
{
    TSExprWrongDataType::sharedInstance()->raiseException();
}

QDateTime TSExpression::dateValue() const
{
    const double offset = dateOffset();
    return dateWithDouble(doubleValue(), offset);
}

QString TSExpression::content() const
{
    return QStringLiteral("=") + descriptionWithLocale(documentLocale());
}

const QString TSExpression::ExpressionAttribute = QStringLiteral("expression");

void TSExpression::appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const
{
    appendOwnText(into, descriptionWithLocale(locale));
}

void TSExpression::appendOwnText(AttributedString& into, const QString& text) const
{
    if (text.isEmpty())
        return;
    into.append(AttributedString(text, {{ExpressionAttribute, objectVariant(const_cast<TSExpression*>(this))}}));
}

QString TSExpression::literalContent() const
{
    return descriptionWithLocale(documentLocale());
}

QString TSExpression::description() const
{
    qCWarning(plenarLog).noquote() << QStringLiteral("TODO: Don't use -(NSString *)description in %1").arg(objectDescription());
    return QString();
}

QString TSExpression::descriptionWithLocale(const QVariantMap&) const
{
    qCWarning(plenarLog).noquote()
        << QStringLiteral("TODO: Implement -(NSString *)descriptionWithLocale:(NSDictionary *) in %1").arg(objectDescription());
    return QString();
}

QList<Ref<TSExpression>> TSExpression::allExpressions() const
{
    QList<Ref<TSExpression>> all;
    appendAllExpressions(all);
    return all;
}

void TSExpression::appendAllExpressions(QList<Ref<TSExpression>>& into) const
{
    into.append(Ref<TSExpression>(const_cast<TSExpression*>(this)));
}

bool TSExpression::containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression) const
{
    if (!test(this))
        return false;
    if (expression)
        *expression = const_cast<TSExpression*>(this);
    return true;
}

QList<Ref<TSExpression>> TSExpression::expressionsKindOfClass(TSExpressionClassTest test) const
{
    QList<Ref<TSExpression>> found;
    appendExpressionsKindOfClass(test, found);
    return found;
}

void TSExpression::appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const
{
    if (test(this))
        into.append(Ref<TSExpression>(const_cast<TSExpression*>(this)));
}

Ref<TSExpression> TSExpression::replaceExpression(TSExpression* old, TSExpression* replacement)
{
    return this == old ? Ref<TSExpression>(replacement) : Ref<TSExpression>(this);
}

int TSExpression::compare(const TSExpression* other) const
{
    // An error on either side is the answer, as it is for every other operator.
    for (const TSExpression* side : {this, other}) {
        if (side->isError()) {
            TSExprError* error = side->error();
            (error ? error : TSExprError::sharedInstance())->raiseException();
        }
    }
    // A number or a date is never equal to a text, the empty one included: it sorts before
    // every text (a date is never "", whatever a text of it would print).
    const bool text = isString();
    const bool otherText = other->isString();
    if (text != otherText) {
        const TSExpression* value = text ? other : this;
        if (isNumberOrDate(value) && !value->isBoolean() && !value->isEmpty())
            return text ? 1 : -1;
    }
    if (text || otherText)
        return compareTexts(this, other);
    if (isBoolean() && other->isBoolean())
        return threeWay(int(booleanValue()), int(other->booleanValue()));
    if (isNumber() && other->isNumber())
        return compareDoubleValues(other);
    if (isNumberOrDate(this) && isNumberOrDate(other))
        return threeWay(dateValue(), other->dateValue());
    if (isEmpty())
        return other->isEmpty() ? 0 : -1;
    if (other->isEmpty())
        return 1;
    QVariantMap info;
    info.insert(QStringLiteral("class"), archiveClassName());
    info.insert(QStringLiteral("object"), objectVariant(const_cast<TSExpression*>(this)));
    TSExprWrongDataType::wrongDataTypeWithUserInfo(info)->raiseException();
}

int TSExpression::compareDoubleValues(const TSExpression* other) const
{
    const double a = doubleValue();
    const double b = other->doubleValue();
    return compareDoubles(a, b);
}

int TSExpression::compareDoubles(double a, double b)
{
    if (a - b == 0.0)
        return 0;
    // Values this close count as equal when they agree to twenty places.
    if (std::fabs(a - b) < 1e-12 && DecimalText::rounded(a, 20) == DecimalText::rounded(b, 20))
        return 0;
    return (b <= a || std::isunordered(a, b)) ? 1 : -1;
}

int TSExpression::sortCompare(const TSExpression* other) const
{
    if (isBoolean() && other->isBoolean())
        return threeWay(int(booleanValue()), int(other->booleanValue()));
    if (isNumber() && other->isNumber())
        return threeWay(doubleValue(), other->doubleValue());
    if (isNumberOrDate(this) && isNumberOrDate(other))
        return threeWay(dateValue(), other->dateValue());
    const bool text = isString();
    const bool otherText = other->isString();
    if (text && otherText)
        return compareTexts(this, other);
    if (text)
        return -1;
    return otherText ? 1 : 0;
}

QString TSExpression::archiveClassName() const
{
    return archiveClassChain().constFirst();
}

QStringList TSExpression::archiveClassChain() const
{
    return {QStringLiteral("TSExpression"), QStringLiteral("NSObject")};
}

void TSExpression::encodeWithCoder(KeyedArchiver&) const {}

void TSExpression::initWithCoder(KeyedUnarchiver&) {}

TSExpression::DecodingScope::DecodingScope(const TSExpression* node)
    : m_node(node)
{
    nodesBeingDecoded.insert(node);
}

TSExpression::DecodingScope::~DecodingScope()
{
    nodesBeingDecoded.remove(m_node);
}

Ref<TSExpression> TSExpression::decodeChild(KeyedUnarchiver& coder, const QString& key)
{
    return acceptedChild(coder.decodeObject(key), key);
}

QList<Ref<TSExpression>> TSExpression::decodeChildren(KeyedUnarchiver& coder, const QString& key)
{
    QList<Ref<TSExpression>> children;
    for (Codable* object : coder.decodeObjectArray(key)) {
        TSExpression* child = acceptedChild(object, key);
        if (!child)
            refuseChild(key, QStringLiteral("an empty element"));
        children.append(Ref<TSExpression>(child));
    }
    return children;
}

QString TSExpression::objectDescription() const
{
    return QStringLiteral("<%1: 0x%2>").arg(archiveClassName()).arg(quintptr(this), 0, 16);
}
