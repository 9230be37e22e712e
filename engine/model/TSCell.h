#pragma once

#include "TSExpression.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <memory>
#include <variant>

class AttributedString;
class QPainter;
class QTextLayout;
class TSBoolean;
struct TSAttributedString;
class TSChangeController;
class TSColumn;
class TSExprError;
class TSFormulaGroup;
class TSRow;
class TSStyle;

// The typed result a cell stores: nothing, a number, a date, one of the two booleans, a
// text, or an error node. One slot holds whichever it is: a sheet holds many of these.
class TSCellValue {
public:
    enum class Kind : unsigned char { Empty, Number, Date, Boolean, String, Error };

    TSCellValue() = default;
    static TSCellValue number(double value);
    static TSCellValue date(const QDateTime& value);
    static TSCellValue boolean(bool value);
    static TSCellValue string(const QString& value);
    static TSCellValue error(TSExprError* value);

    Kind kind() const { return Kind(m_value.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    double numberValue() const;
    const QDateTime& dateValue() const;
    bool booleanValue() const;
    TSBoolean* booleanObject() const;
    const QString& stringValue() const;
    TSExprError* errorValue() const;

    // The same stored object: equal numbers and booleans, shared text, the same error node.
    bool isSameObject(const TSCellValue& other) const;

private:
    // In the order of Kind. The cell's flags take the room the variant leaves after its tag.
    [[no_unique_address]] std::variant<std::monostate, double, QDateTime, bool, QString, Ref<TSExprError>> m_value;
};

// A sheet cell, and at the same time a node of the expression tree: references and ranges
// read it through the typed-value protocol. It holds its content as an expression, the
// typed result of evaluating it and the display text made from the result by its style's
// formatter. Its row and column are plain links that the row sets and clears; its sheet is
// its row's.
class TSCell : public TSExpression {
public:
    explicit TSCell(TSStyle* style);
    ~TSCell() override;

    // The position of an A1 text ("b3" is column 1, row 2); it may lie outside any sheet.
    static _TSPoint convertFromString(const QString& text);

    TSRow* row() const { return m_row; }
    void setRow(TSRow* row) { m_row = row; }
    TSColumn* column() const { return m_column; }
    void setColumn(TSColumn* column) { m_column = column; }
    _TSPoint point() const;
    TSSheet* sheet() const override;
    void setSheet(TSSheet*) override {}

    // A merged block's one cell keeps its own anchor position when stored under many keys.
    virtual bool isMergedCell() const { return false; }

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

    // The content. A plain number or text is kept as the value alone (see compactContent):
    // asking for its node makes one equal to it, which the cell then keeps. A formula shared
    // with a group of cells likewise becomes a tree of the cell's own.
    TSExpression* expression() const;
    // The group whose shared formula the cell holds in place of a tree of its own, or null.
    TSFormulaGroup* formulaGroup() const;
    // The formula tree the cell holds as its own, or null (none, a plain constant kept as its
    // value, a shared formula).
    TSExpression* ownFormula() const;
    // The node of the content as it is held, for questions about its kind (isTransient,
    // isResult): the cell's own tree or its group's shared formula, never made; null for a
    // plain constant kept as its value. Its values and texts are not the cell's to read.
    TSExpression* heldFormula() const;
    // Holds the group's formula in place of its own tree, with the value it has (TSFormulaGroups).
    void takeFormulaGroup(TSFormulaGroup* group);
    // The content as a node without making the cell keep one: its own, or a fresh node equal
    // to a plain constant kept as its value. For readers that walk many cells.
    Ref<TSExpression> contentNode() const;
    bool hasContent() const { return m_expression || m_constant; }
    // The content is a plain number or text (TSExprNumber, TSExprString, not quoted).
    bool hasPlainConstant() const;
    // Lets go of the content's node when it is a plain constant only the cell holds: the value
    // stands for it. A number's display text is then made from its format when asked.
    // Writers of many cells call it once a cell is written.
    void compactContent();
    // What setting a number node of the finite value, or an unquoted text node of the text,
    // and compacting it leaves, evaluated as then, without making the node; false, with
    // nothing done, unless the cell is empty.
    bool setPlainNumber(double number);
    bool setPlainText(const QString& text);
    const TSCellValue& object() const { return m_objectValue; }
    // The display text; null for an empty cell.
    QString stringValue() const override;
    void setObjectValue(const TSCellValue& value);
    void setStringValue(const QString& text);
    // A loader stores a saved result and its display text.
    void setObject(const TSCellValue& value, bool loading);

    // New content: with loading NO one change controller collects and recalculates the
    // dependants, and a cycle raises "CircularReference" (not while undoing).
    void setExpression(TSExpression* expression, bool loading, bool isUndoing = false);
    // New content within a transaction the caller manages (paste, fill, loaders).
    void setExpressionWithController(TSExpression* expression, TSChangeController* controller);
    // The formula stops reading while its cell leaves the sheet with its rows, and the cell
    // keeps what it shows: a formula on a cycle is not evaluated again when undo puts it back.
    // Its readers hear of it as the cell leaves its row.
    void suspendExpression();
    void collectObserver(TSChangeController* controller);
    bool hasObserver();
    void recalculate(TSChangeController* controller);
    void executeExpression() override;
    bool isCell() const override { return true; }
    // Readers of the cell also hear of it through the ranges that cover it.
    void announceChange(TSChangeController* controller) override;
    // Recalculates the readers of the cell without a new value of its own (it came back into
    // its row), within the open bulk transaction when there is one.
    void relayChange();

    void addObserver(TSExpression* observer) override;
    void removeObserver(TSExpression* observer) override;
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    void updateReference() override;

    QString content() const override;

    // Typed values, read from the stored result.
    bool isEmpty() const override { return m_objectValue.isEmpty(); }
    bool isError() const override { return m_objectValue.kind() == TSCellValue::Kind::Error; }
    TSExprError* error() const override { return m_objectValue.errorValue(); }
    bool isString() const override { return m_objectValue.kind() == TSCellValue::Kind::String; }
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isBoolean() const override { return m_objectValue.kind() == TSCellValue::Kind::Boolean; }
    bool booleanValue() const override;
    // An empty cell reads as the number 0.
    bool isNumber() const override;
    double doubleValue() const override;
    bool isDate() const override { return m_objectValue.kind() == TSCellValue::Kind::Date; }
    bool isTime() const override;
    QDateTime dateValue() const override;
    bool plainNumber(double& value) const override
    {
        if (m_objectValue.kind() == TSCellValue::Kind::Number)
            value = m_objectValue.numberValue();
        else if (m_objectValue.isEmpty())
            value = 0.0;
        else
            return false;
        return true;
    }

    TSStyle* style() const { return m_style.get(); }
    void setStyle(TSStyle* style);
    const QString& comment() const;
    void setComment(const QString& comment);

    // Rebuilds the display text from the stored result and the style's format.
    void formatStringValue(bool loading);
    // The effective horizontal alignment, 0 to 3.
    int horizontalAlignment() const;
    // That of a cell in the style holding a value of the kind (for cells kept as their parts).
    static int horizontalAlignment(const TSStyle* style, TSCellValue::Kind kind);

    // Posts "SheetChanged" for this cell with the given "changed" value.
    void postNotificationForType(const QString& type) const;

    // Sheet!A1, unquoted.
    QString descriptionWithLocale(const QVariantMap& locale) const override;

    // The display text with its colour and paragraph style, built when first asked for.
    const TSAttributedString& attributedString();
    bool hasAttributedString() const { return storedExtras() && storedExtras()->attributedString; }
    // Rebuilds the attributed text and the spelling marks (after the user ignored a word).
    void buildAttributedString();
    void updateSpellChecking() { buildAttributedString(); }
    // {location, length} of each misspelled word of the display text.
    const QList<QPair<int, int>>& misspelledRanges() const;
    // The editor's text of the content: "=" (without attributes) before a formula's
    // attributed description, a constant's description alone; every run carries the node
    // whose text it is under TSExpression::ExpressionAttribute. A null text without content.
    AttributedString attributedContent() const;

    // The column's width and the row's height (0 without them).
    virtual float width() const;
    virtual float height() const;

    // Text layout, cached until the text, the style or the column width changes.
    GraphPlace* graphPlace() const override { return &m_graphPlace; }

    bool isStringLayoutValid() const { return m_stringLayoutValid; }
    void setTextSystemInvalid() { m_stringLayoutValid = false; }
    // The laid-out text relative to the cell's top-left corner, before the side insets.
    const QRectF& storedStringLayoutRect() const;
    void calcStringLayoutRect();
    // The laid-out text with the side insets applied.
    QRectF stringLayoutRect();
    // The size the cell needs, at origin (0, 0).
    QRectF cellLayoutRect();
    // The height of cellLayoutRect(). A text that can take only one line is as high as its
    // font: it is neither laid out nor kept laid out for this.
    float layoutHeight();
    // layoutHeight() of a placed cell in the style showing `shown`, where that text takes one
    // line (isOneLineText): for cells kept as their parts, measured without being made.
    static float plainLayoutHeight(const TSStyle* style, const QString& shown);
    static bool isOneLineText(const TSStyle* style, const QString& shown);
    // The display text laid out in the cell's container: for measuring (calc) or drawing.
    std::unique_ptr<QTextLayout> setupTextSystemDataForCalc(bool calc);
    // Draws the laid-out display text into cellRect, clipped to frame (TSCellDrawing.cpp). On
    // screen (print false) misspelled words get a dashed red underline. Fill, lines and
    // markers are the caller's. A non-null `shown` is drawn in place of the display text;
    // `fromStart` lays the text out from the frame's left edge, whatever its alignment, so
    // that a text too wide for the frame loses its end, not its beginning.
    void drawCell(QPainter& painter, const QRectF& cellRect, const QRectF& frame, bool print,
                  const QString& shown = QString(), bool fromStart = false);
    // What a number or date too wide for `width` (measured as stringLayoutRect()) shows in
    // its place, so that it never reads as another number: the same number with fewer
    // decimals where that fits, else "#" as often as fits. Null when the display text fits,
    // and for every other value.
    QString fittedNumberText(qreal width);

    QString archiveClassName() const override { return QStringLiteral("TSCell"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

    // For the unarchiver only: a cell without style.
    static TSCell* makeForDecoding();
    // The cell a row kept as its parts (TSRowCells): a plain number shown by its format, or a
    // plain text shown as it is.
    static Ref<TSCell> makeNumber(TSStyle* style, double number);
    // What a number reads as on display in the style, and a text as a number (raising
    // "WrongDataType" for one that is none): as cells read, for constants kept as their parts.
    static QString formattedNumber(const TSStyle* style, double number, double dateOffset, const QVariantMap& locale);
    static double numberOfText(const QString& text);
    static Ref<TSCell> makeText(TSStyle* style, const QString& text);
    // Holds such a number or text and nothing else: no comment, unlocked flag, observer or
    // transaction. makeNumber and makeText give the cell back from its parts.
    bool canBeKeptAsParts() const;

protected:
    TSCell();

private:
    bool setPlainValue(const TSCellValue& value);
    void attachExpression(TSExpression* expression);
    void detachExpression();
    // A formula the document's loading shares with the cells above, when it is one.
    bool joinFormulaGroup(TSExpression* expression);
    // The cell's own tree in place of the shared formula.
    void leaveFormulaGroup();
    // Calls `use` with the node the content is read from: the cell's own tree, or its group's
    // formula read for this cell.
    template <typename Use>
    decltype(auto) withFormula(Use&& use) const;

    // What few cells carry: a comment, and what showing the cell builds.
    struct Extras {
        QString comment;
        QRectF stringLayoutRect;
        std::unique_ptr<TSAttributedString> attributedString;
        QList<QPair<int, int>> misspelledRanges;
        // What fittedNumberText() last gave, for the widths it was asked with; it goes with
        // the attributed string.
        struct Fitted {
            qreal width;
            qreal needed;
            QString text;
        };
        std::unique_ptr<Fitted> fitted;
        ~Extras();
    };
    // What some cells hold beside their value: a display text their value and format do not
    // give (null for none), and the extras.
    struct Aside {
        QString text;
        std::unique_ptr<Extras> extras;
        ~Aside();
    };
    Extras* storedExtras() const { return m_aside ? m_aside->extras.get() : nullptr; }
    Extras& extras();
    const QString& storedText() const;
    void setStoredText(const QString& text);
    void clearStoredText();
    void dropAttributedString();
    bool hasOneLineText() const;
    static qreal oneLineTextHeight(const TSStyle* style, const QString& shown);
    // In a row and column of a sheet.
    bool isPlaced() const;
    // The width of a text laid out on one line as the display text is measured.
    qreal oneLineTextWidth(const QString& text);
    // Room for a closing parenthesis after a positive number whose negatives take them.
    qreal parenthesisRoom() const;
    // fittedNumberText() made anew.
    QString fittingText(const QString& shown, qreal needed, qreal width);
    QRectF cellLayoutRectAround(qreal textWidth, qreal textHeight) const;
    static QRectF layoutRectAround(const TSStyle* style, bool placed, qreal textWidth, qreal textHeight);

    // The display text of a number, from its style's format.
    QString numberText() const;
    // Keeps the display text made from the format or the value, before what it is made from changes.
    void keepText();
    // Stores a display text, aside only when the value does not give it.
    void storeText(const QString& text);
    // Sets the display text; `changed` when it cannot be the one shown before.
    void replaceText(const QString& text, bool changed);
    // Empties the value and the text together, telling of the text as setStringValue does; a
    // text the format gives is not made only to be dropped.
    void clearValueAndText();
    // A number's display text need not be kept when it is its format's.
    void dropNumberText();
    // The display text becomes the format's of the number, made when asked.
    void setFormattedNumberText();
    void makeConstantNode() const;

    // In this order, so that the flags fill the value's tail and a cell takes 128 bytes.
    [[no_unique_address]] TSCellValue m_objectValue;
    bool m_locked = true;
    bool m_stringLayoutValid = true;
    // The content is the plain constant m_objectValue, whether or not its node is made.
    bool m_constant = false;
    // No text is kept: the display text is numberText().
    bool m_textDropped = false;
    // No text is kept: the display text is the value's own text.
    bool m_textIsValue = false;
    // The display text is the style's format of the number, as numberText() makes it.
    bool m_textFormatted = false;
    mutable GraphPlace m_graphPlace;
    mutable Ref<TSExpression> m_expression;
    Ref<TSStyle> m_style;
    TSColumn* m_column = nullptr;
    TSRow* m_row = nullptr;
    std::unique_ptr<Aside> m_aside;
};
