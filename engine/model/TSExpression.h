#pragma once

#include "KeyedArchiver.h"
#include "Observable.h"
#include "RefCounted.h"
#include "TSTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

class AttributedString;
class KeyedUnarchiver;
class TSChangeController;
class TSDocument;
class TSExprError;
class TSExpression;
class TSExpressionMatrix;
class TSSheet;

// A test of a node's class for the tree searches (containsExpressionKindOfClass,
// expressionsKindOfClass): expressionKindOfClass<TSExprAdd>, defined below the class.
using TSExpressionClassTest = bool (*)(const TSExpression* node);

// The base of every value, formula node and cell.
//
// Typed values: ask isNumber, isString, isBoolean, isDate, isTime, isEmpty or isError
// first, then the matching accessor. A node asked for a value it does not hold answers by
// the base rules: doubleValue raises the shared "#VALUE!" error, the text accessors return
// a null QString, booleanValue and dateValue derive from doubleValue. Errors travel as
// Exception with the error node under "exprError" (see TSExprError).
//
// Change relay: a node that depends on another observes that object's key "value", whose
// value is the object's change controller. When the object announces a change, the node
// passes the controller on (observeValueForKey), so that every dependent cell registers
// with one controller.
//
// Locale arguments are locale dictionaries (TSLocale.h); an empty map stands for none, that
// is for the user's settings (TSLocale::defaultLocale).
// Text accessors take a platform locale identifier, or a null QString for none.
class TSExpression : public Observable, public Codable, public RefCounted {
public:
    TSExpression();
    ~TSExpression() override;

    // --- Relay ---------------------------------------------------------------------------
    // The object a change of this node stands for: the node itself; references answer their
    // target cell.
    virtual TSExpression* trigger();
    static constexpr std::uint32_t ObservableFamily = 0x54534558; // "TSEX"
    std::uint32_t observableFamily() const noexcept final { return ObservableFamily; }
    // The node behind an announcing object, or nullptr when it is no node.
    static TSExpression* fromObservable(Observable* object)
    {
        return object && object->observableFamily() == ObservableFamily ? static_cast<TSExpression*>(object) : nullptr;
    }
    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;
    TSChangeController* changeController() const;
    void setChangeController(TSChangeController* controller);
    // The value of the observation key "value": the change controller in flight, or nullptr.
    TSChangeController* value() const { return changeController(); }
    // Announces a change of "value" (will, did) carrying the controller, then drops it.
    virtual void announceChange(TSChangeController* controller);
    // Hooks for cells: a cell registers with the controller and is what it evaluates.
    virtual bool isCell() const { return false; }
    // The shared formula of a group of cells (TSFormulaGroup), which stands in the cells for
    // their own trees.
    bool isFormulaGroup() const { return m_nodeFlags.formulaGroup; }
    // Where a change graph keeps this node, noted by the graph itself; none where the node
    // has no room for the note.
    struct GraphPlace {
        std::uint32_t stamp = 0;
        std::int32_t index = -1;
    };
    virtual GraphPlace* graphPlace() const { return nullptr; }
    virtual void executeExpression() {}
    // The controller a relay makes when a change arrives without one.
    virtual Ref<TSChangeController> makeChangeController();

    // --- Owner ---------------------------------------------------------------------------
    virtual TSSheet* sheet() const { return m_sheet.get(); }
    virtual void setSheet(TSSheet* sheet);
    // sheet := the sheet of the cell (nullptr for none); composites also attach children.
    virtual void setCell(TSExpression* cell);
    // Register or remove a cell as observer of what this node depends on. Nothing here.
    using Observable::addObserver;
    using Observable::removeObserver;
    virtual void addObserver(TSExpression* cell);
    virtual void removeObserver(TSExpression* cell);
    virtual void updateReference();
    // The workbook's "dateOffset" through the sheet; the default without sheet or workbook.
    double dateOffset() const;
    // The locale dictionary of the workbook that owns the sheet; empty without one.
    const QVariantMap& documentLocale() const;

    // --- Kinds ---------------------------------------------------------------------------
    // A matrix node (a range, or an operation or wrapper over one) stands for a grid of
    // values of matrixSize; expressionAtMatrixX gives the value at one position.
    virtual bool isMatrix() const { return false; }
    virtual _TSSize matrixSize() const { return TSZeroSize; }
    virtual Ref<TSExpression> expressionAtMatrixX(int x, int y) const;
    // The grid filled row by row from expressionAtMatrixX; nullptr unless isMatrix.
    Ref<TSExpressionMatrix> expressionMatrix() const;
    virtual bool isResult() const { return false; }
    virtual bool isReusable() const { return false; }
    // A number or text as typed, whose value can stand for the node.
    virtual bool isPlainConstant() const { return false; }
    // The classes the readers look for in every formula they read, told without a cross-cast
    // (which compares class names across libraries); a subclass answers as its class.
    enum class SearchedKind : std::uint8_t { Other, Reference, RangeReference, FunctionNotAvailable };
    virtual SearchedKind searchedKind() const { return SearchedKind::Other; }
    virtual bool isTransient() const { return false; }
    virtual bool needUpdate() const { return false; }
    virtual bool containsReference() const { return false; }

    // --- Typed values --------------------------------------------------------------------
    virtual bool isEmpty() const { return false; }
    virtual bool isError() const { return false; }
    virtual TSExprError* error() const { return nullptr; }
    virtual bool isString() const { return false; }
    virtual QString stringValue() const;
    virtual QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const;
    virtual bool isBoolean() const { return false; }
    // Not equal to zero (NaN counts as true).
    virtual bool booleanValue() const;
    virtual bool isNumber() const { return false; }
    virtual double doubleValue() const;
    virtual bool isTime() const { return false; }
    virtual bool isDate() const { return false; }
    // The date of doubleValue as a serial day, in UTC.
    virtual QDateTime dateValue() const;
    // True, with the value, where the node answers every typed value as a plain number does
    // (a number, not an error, text, truth value, date or time) and nothing on the way would
    // raise: the commonest formulas are then evaluated in one walk instead of one per typed
    // value. False tells nothing; the typed values answer then. It never raises.
    virtual bool plainNumber(double& value) const
    {
        (void)value;
        return false;
    }

    // --- Texts ---------------------------------------------------------------------------
    // The text the cell editor shows: "=" and the formula text; literals give their text alone.
    virtual QString content() const;
    virtual QString description() const;
    virtual QString descriptionWithLocale(const QVariantMap& locale) const;
    // The description as runs that each carry, under ExpressionAttribute, the node whose text
    // they are (as a const TSExpression*): a composite marks its own characters (operators,
    // brackets, separators, a function's name) with itself and lets its children add theirs.
    // The text is descriptionWithLocale's.
    static const QString ExpressionAttribute;
    virtual void appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const;

    // --- Walking and rewriting --------------------------------------------------------
    // The values the node stands for, in order: the node itself; lists give their elements'
    // values, ranges their cells' values.
    QList<Ref<TSExpression>> allExpressions() const;
    // Whether the tree holds a node that passes the test (composites test themselves first,
    // then their children in order; lists test only their elements); the first such node is
    // stored through `expression` when it is given.
    virtual bool containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression = nullptr) const;
    // Every node of the tree that passes the test, in the order above; empty for none.
    QList<Ref<TSExpression>> expressionsKindOfClass(TSExpressionClassTest test) const;
    // The accumulating forms of the two, which composites override, so that a long list or a
    // deep tree is walked once.
    virtual void appendAllExpressions(QList<Ref<TSExpression>>& into) const;
    virtual void appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const;

    // A tree with the node `old` (by identity) replaced by `replacement`; the receiver is
    // never changed, and unchanged subtrees are shared with it.
    virtual Ref<TSExpression> replaceExpression(TSExpression* old, TSExpression* replacement);

    // --- Comparison (-1, 0, 1) -----------------------------------------------------------
    // The order of the comparison operators and matching functions. Not a strict weak order
    // (a tolerance, NaN): sort with TSSortKey, never with these.
    virtual int compare(const TSExpression* other) const;
    int compareDoubleValues(const TSExpression* other) const;
    // compareDoubleValues of two numbers: equal when the difference is zero or, below 1e-12,
    // when both print alike; NaN sorts above everything.
    static int compareDoubles(double a, double b);
    // The order of sorting by cell values: text first, then by kind.
    int sortCompare(const TSExpression* other) const;

    // --- Archiving: the base stores nothing ----------------------------------------------
    QString archiveClassName() const override;
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

    // "<class: address>", for diagnostics.
    QString objectDescription() const;

protected:
    // Appends text marked as this node's.
    void appendOwnText(AttributedString& into, const QString& text) const;
    // The text of a literal: descriptionWithLocale with the workbook's locale.
    QString literalContent() const;

    // Decoding children. A node marks itself with a DecodingScope for the time of its
    // initWithCoder; a child that is still being decoded (a cycle in a crafted archive) is
    // refused, as is an object that is not an expression. Refusals raise the unarchiver's
    // exception.
    class DecodingScope {
    public:
        explicit DecodingScope(const TSExpression* node);
        ~DecodingScope();
        DecodingScope(const DecodingScope&) = delete;
        DecodingScope& operator=(const DecodingScope&) = delete;

    private:
        const TSExpression* m_node;
    };
    static Ref<TSExpression> decodeChild(KeyedUnarchiver& coder, const QString& key);
    static QList<Ref<TSExpression>> decodeChildren(KeyedUnarchiver& coder, const QString& key);

    // Flags of the commonest subclasses, kept here in the four bytes the reference count
    // leaves: in a field of their own each would start a word, and the node would take an
    // allocation size more. The count comes last among the bases for that room to follow it.
    struct NodeFlags {
        bool negative : 1 = false;       // TSExprNumber
        bool sheetReference : 1 = false; // TSExprReferenceBase
        bool fixedColumn : 1 = false;    // TSExprReference
        bool fixedRow : 1 = false;       // TSExprReference
        bool readsParts : 1 = false;     // TSExprReference
        bool updateScheduled : 1 = false; // TSFunction
        bool formulaGroup : 1 = false;    // TSFormulaGroup
    };

    NodeFlags m_nodeFlags;

private:
    Ref<TSSheet> m_sheet;
};

template <typename T>
bool expressionKindOfClass(const TSExpression* node)
{
    return dynamic_cast<const T*>(node) != nullptr;
}

class TSExprFuncNotAvailable;
class TSExprRangeReference;
class TSExprReference;
template <>
inline bool expressionKindOfClass<TSExprReference>(const TSExpression* node)
{
    return node && node->searchedKind() == TSExpression::SearchedKind::Reference;
}
template <>
inline bool expressionKindOfClass<TSExprRangeReference>(const TSExpression* node)
{
    return node && node->searchedKind() == TSExpression::SearchedKind::RangeReference;
}
template <>
inline bool expressionKindOfClass<TSExprFuncNotAvailable>(const TSExpression* node)
{
    return node && node->searchedKind() == TSExpression::SearchedKind::FunctionNotAvailable;
}

// Registers the archived classes of the expression values with KeyedUnarchiver; safe to
// call more than once.
void registerExpressionArchiveClasses();
