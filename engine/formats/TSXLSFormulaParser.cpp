#include "TSXLSFormulaParser.h"

#include "Exception.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSFormulaBuilder.h"
#include "TSFunctionRegistry.h"
#include "TSParser.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSSheetReferenceFactory.h"
#include "TSXLSDataReader.h"
#include "TSXLSFunction.h"

#include <algorithm>
#include <cmath>

namespace {

using Operator = TSFormulaBuilder::Operator;
using Wrapper = TSFormulaBuilder::Wrapper;

// Why a formula is refused; caught where the parse started.
struct Refusal {
    QString reason;
};

[[noreturn]] void refuse(const QString& reason)
{
    throw Refusal{reason};
}

// Tokens read in one parse, names expanded included: bounds the work a crafted name chain
// (each name using the next twice) could otherwise multiply.
constexpr int TokenBudget = 1 << 18;
// Names expanded inside names.
constexpr int MaximumNameNesting = 64;

// Function numbers with a meaning of their own.
constexpr int AddInFunction = 255;
constexpr int TextFunction = 48;
constexpr int FloorFunction = 285;
constexpr int CeilingFunction = 288;
constexpr int RowFunction = 8;
constexpr int ColumnFunction = 9;
constexpr int FixedFunction = 14;
constexpr int LeftFunction = 115;
constexpr int RightFunction = 116;
constexpr int IndirectFunction = 148;

// Excel lets these calls leave out arguments that our functions require, or take arguments
// that ours do not: the call is made to compute as Excel computes it.
void applyExcelArgumentDefaults(int number, TSExprList* arguments)
{
    const int count = arguments->count();
    if ((number == LeftFunction || number == RightFunction) && count == 1) {
        arguments->addExpression(TSExprNumber::numberWithDouble(1.0).get());
    } else if (number == FixedFunction && count == 1) {
        arguments->addExpression(TSExprNumber::numberWithDouble(2.0).get());
    } else if (number == IndirectFunction && count == 2) {
        // The second argument asks for A1 references (TRUE, the default) or R1C1 ones, which
        // we do not read: only the constant A1 choice is dropped.
        // A truth value has no number to ask for: it would raise and lose the whole formula.
        const TSExpression* style = arguments->expressionAtIndex(1);
        bool a1 = false;
        if (const auto* truth = dynamic_cast<const TSExprBoolean*>(style))
            a1 = truth->booleanValue();
        else if (dynamic_cast<const TSExprNumber*>(style))
            a1 = style->doubleValue() != 0.0;
        if (a1)
            arguments->removeExpressionAtIndex(1);
    } else if ((number == RowFunction || number == ColumnFunction) && count == 1) {
        // Of a range Excel answers its first row (column).
        if (const auto* range = dynamic_cast<const TSExprRangeReference*>(arguments->expressionAtIndex(0));
            range && range->fromColumn() && range->fromRow()) {
            auto first = makeRef<TSExprReference>(range->sheet(), range->fromColumn()->index(), range->isFromFixedColumn(),
                                                  range->fromRow()->index(), range->isFromFixedRow());
            first->setSheetReference(range->isSheetReference());
            arguments->replaceExpressionAtIndex(0, first.get());
        }
    }
}

// NAME option flags of function and command macros, which have no formula of their own.
constexpr int MacroNameFlags = 0x0002 | 0x0004 | 0x0008;

// The largest indexes of the BIFF8 grid, where relative references wrap.
constexpr int LastGridRow = 0xFFFF;
constexpr int LastGridColumn = 0xFF;

// The name of an add-in or macro function (tNameX, or tName of a macro name), which only the
// add-in call (function number 255) takes, as its first argument.
class ExternalFunctionName : public TSExpression {
public:
    explicit ExternalFunctionName(const QString& name) : m_name(name) {}
    const QString& name() const { return m_name; }
    QString descriptionWithLocale(const QVariantMap&) const override { return m_name; }

private:
    QString m_name;
};

// Binding strength of the binary operators, as the engine's formula syntax joins them; 0 for
// every other node.
int precedence(Operator op)
{
    switch (op) {
    case Operator::Power:
        return 5;
    case Operator::Multiply:
    case Operator::Divide:
        return 4;
    case Operator::Add:
    case Operator::Subtract:
        return 3;
    case Operator::Concatenate:
        return 2;
    default:
        return 1;
    }
}

Operator binaryOperator(int code)
{
    static constexpr Operator operators[] = {
        Operator::Add,         Operator::Subtract, Operator::Multiply,           Operator::Divide,
        Operator::Power,       Operator::Concatenate, Operator::LessThan,        Operator::LessThanOrEqual,
        Operator::Equal,       Operator::GreaterThanOrEqual, Operator::GreaterThan, Operator::NotEqual,
    };
    return operators[code - 0x03];
}

TSExprError* errorWithCode(int code)
{
    TSExprError* error = TSXLSFormulaParser::errorForCode(code);
    if (!error)
        refuse(QStringLiteral("Unknown error code 0x%1 in the formula.").arg(code, 2, 16, QLatin1Char('0')));
    return error;
}

// The call node of an engine function as the formula parser builds it: the function's own
// node, "#ARG!" for an argument list it refuses, "#NAME?" when the engine lacks it.
Ref<TSExpression> makeCall(const QString& name, const TSFunctionClass* function, TSExprList* arguments)
{
    TSExprList* list = arguments && arguments->count() > 0 ? arguments : nullptr;
    const TSFunctionClass::Factory factory = function ? function->factory() : nullptr;
    if (!factory)
        return TSExprFuncNotAvailable::functionNotAvailableWithName(name, list);
    if (const TSFunctionClass::Validator validator = function->validator()) {
        if (!validator(list))
            return TSExprWrongNumberOfArguments::wrongNumberOfArgumentsWithName(name, list);
    }
    Ref<TSExpression> call = factory(list);
    if (!call)
        refuse(QStringLiteral("The function %1 refuses its arguments.").arg(name));
    return call;
}

} // namespace

// One parse. Each token array (the formula's, and each name's it expands) has its own stack and
// read positions; the whole parse shares the token budget, the chain of names being expanded
// and the count of add-in function names still waiting for their call.
class TSXLSFormulaParser::Parse {
public:
    Parse(const TSXLSFormulaParser& parser, const TSXLSFormulaContext& context)
        : m_parser(parser)
        , m_context(context)
        , m_builder(TSFormulaBuilder::standardBuilder())
        , m_references(*TSSheetReferenceFactory::sharedFactory())
    {
    }

    Ref<TSExpression> run(QByteArrayView tokens, QByteArrayView extraData)
    {
        Ref<TSExpression> root = parseArray(tokens, extraData).expression;
        if (m_externalNames > 0)
            refuse(QStringLiteral("The formula uses an external name outside a function call."));
        return root;
    }

private:
    struct Node {
        Ref<TSExpression> expression;
        int depth = 1;
        // The binding strength of the binary operation the node is; 0 for any other node.
        int level = 0;
    };

    // The state of one token array.
    struct Frame {
        TSXLSDataReader tokens;
        TSXLSDataReader extra;
        bool extraUsable = true;
        std::vector<Node> stack;
    };

    Node parseArray(QByteArrayView tokens, QByteArrayView extraData)
    {
        Frame frame{TSXLSDataReader(tokens), TSXLSDataReader(extraData), true, {}};
        while (!frame.tokens.atEnd()) {
            if (++m_tokensRead > TokenBudget)
                refuse(QStringLiteral("The formula is too long."));
            readToken(frame);
        }
        if (frame.stack.size() != 1) {
            refuse(frame.stack.empty() ? QStringLiteral("The formula has no value of its own.")
                                       : QStringLiteral("The formula's tokens leave %1 values.").arg(frame.stack.size()));
        }
        return frame.stack.back();
    }

    void readToken(Frame& frame)
    {
        TSXLSDataReader& in = frame.tokens;
        const int code = in.readUInt8();
        if (code >= 0x03 && code <= 0x0E) {
            Node right = pop(frame);
            Node left = pop(frame);
            push(frame, operation(binaryOperator(code), left, right));
            return;
        }
        switch (code) {
        case 0x01: // tExp, tTbl: links to a shared, array or table formula elsewhere
        case 0x02:
            in.skip(4);
            return;
        case 0x12:
            push(frame, wrap(Wrapper::Plus, pop(frame)));
            return;
        case 0x13:
            push(frame, wrap(Wrapper::Minus, pop(frame)));
            return;
        case 0x14:
            push(frame, wrap(Wrapper::Percent, pop(frame)));
            return;
        case 0x15: {
            const Node child = pop(frame);
            push(frame, {m_builder.wrapper(Wrapper::Bracket, child.expression.get()), child.depth + 1});
            return;
        }
        case 0x16:
            push(frame, {TSExprNone::noneExpression()});
            return;
        case 0x17:
            push(frame, stringNode(in.readUnicodeString(1)));
            return;
        case 0x19:
            readAttribute(frame);
            return;
        case 0x1C:
            push(frame, {errorWithCode(in.readUInt8())});
            return;
        case 0x1D:
            push(frame, {in.readUInt8() != 0 ? TSExprBoolean::booleanTrue() : TSExprBoolean::booleanFalse()});
            return;
        case 0x1E:
            push(frame, {TSExprNumber::numberWithDouble(in.readUInt16())});
            return;
        case 0x1F: {
            const double value = in.readDouble();
            if (!std::isfinite(value))
                refuse(QStringLiteral("The formula holds a number that is not finite."));
            push(frame, {TSExprNumber::numberWithDouble(value)});
            return;
        }
        default:
            break;
        }
        if (code < 0x20) {
            // 0x00 fills; tIsect, tUnion, tRange, the extended and the older sheet tokens the
            // engine has no node for.
            if (code == 0x00)
                return;
            refuse(unsupportedTokenReason(code));
        }
        if (code >= 0x80)
            refuse(unsupportedTokenReason(code));
        readOperand(frame, code, code & 0x1F);
    }

    // The operand tokens, in their three classes alike. References to deleted cells become the
    // "#REF!" value, which prints as Excel shows them.
    void readOperand(Frame& frame, int code, int base)
    {
        TSXLSDataReader& in = frame.tokens;
        switch (base) {
        case 0x00: // tArray
            in.skip(7);
            push(frame, arrayConstant(frame));
            return;
        case 0x01: { // tFunc
            const int number = in.readUInt16();
            functionCall(frame, number, -1);
            return;
        }
        case 0x02: { // tFuncVar: the prompt and command bits are not part of the values
            const int count = in.readUInt8() & 0x7F;
            const int number = in.readUInt16() & 0x7FFF;
            functionCall(frame, number, count);
            return;
        }
        case 0x03: { // tName
            const int number = in.readUInt16();
            in.skip(2);
            push(frame, definedName(number));
            return;
        }
        case 0x04: { // tRef
            const int row = in.readUInt16();
            const int column = in.readUInt16();
            push(frame, cellReference(m_context.sheet, corner(row, column, false), false));
            return;
        }
        case 0x05: { // tArea
            const int fromRow = in.readUInt16(), toRow = in.readUInt16();
            const int fromColumn = in.readUInt16(), toColumn = in.readUInt16();
            push(frame, areaReference(m_context.sheet, corner(fromRow, fromColumn, false), corner(toRow, toColumn, false), false));
            return;
        }
        case 0x06: // tMemArea: its areas lie in the extra data, its sub-expression follows
            in.skip(6);
            skipMemoryAreas(frame);
            return;
        case 0x07: // tMemErr, tMemNoMem
        case 0x08:
            in.skip(6);
            return;
        case 0x09: // tMemFunc, tMemAreaN, tMemNoMemN
        case 0x0E:
        case 0x0F:
            in.skip(2);
            return;
        case 0x0A: // tRefErr
            in.skip(4);
            push(frame, {TSExprBrokenReference::sharedInstance()});
            return;
        case 0x0B: // tAreaErr
            in.skip(8);
            push(frame, {TSExprBrokenReference::sharedInstance()});
            return;
        case 0x0C: { // tRefN
            const int row = in.readUInt16();
            const int column = in.readUInt16();
            push(frame, cellReference(m_context.sheet, corner(row, column, true), false));
            return;
        }
        case 0x0D: { // tAreaN
            const int fromRow = in.readUInt16(), toRow = in.readUInt16();
            const int fromColumn = in.readUInt16(), toColumn = in.readUInt16();
            push(frame, areaReference(m_context.sheet, corner(fromRow, fromColumn, true), corner(toRow, toColumn, true), false));
            return;
        }
        case 0x19: { // tNameX
            const int externSheet = in.readUInt16();
            const int number = in.readUInt16();
            in.skip(2);
            push(frame, externalName(externSheet, number));
            return;
        }
        case 0x1A: { // tRef3d
            TSSheet* sheet = sheetOf3dReference(in.readUInt16());
            const int row = in.readUInt16();
            const int column = in.readUInt16();
            push(frame, cellReference(sheet, corner(row, column, inName()), sheet != m_context.sheet));
            return;
        }
        case 0x1B: { // tArea3d
            TSSheet* sheet = sheetOf3dReference(in.readUInt16());
            const int fromRow = in.readUInt16(), toRow = in.readUInt16();
            const int fromColumn = in.readUInt16(), toColumn = in.readUInt16();
            push(frame, areaReference(sheet, corner(fromRow, fromColumn, inName()), corner(toRow, toColumn, inName()),
                                      sheet != m_context.sheet));
            return;
        }
        case 0x1C: // tRefErr3d
            in.skip(6);
            push(frame, {TSExprBrokenReference::sharedInstance()});
            return;
        case 0x1D: // tAreaErr3d
            in.skip(10);
            push(frame, {TSExprBrokenReference::sharedInstance()});
            return;
        case 0x10: // unused codes
        case 0x11:
        case 0x12:
        case 0x13:
        case 0x14:
        case 0x15:
        case 0x16:
        case 0x17:
        case 0x1E:
        case 0x1F:
            return;
        default: // tFuncCE
            refuse(unsupportedTokenReason(code));
        }
    }

    // --- Stack ---------------------------------------------------------------------------

    Node pop(Frame& frame)
    {
        if (frame.stack.empty())
            refuse(QStringLiteral("An operator of the formula lacks its operand."));
        Node node = std::move(frame.stack.back());
        frame.stack.pop_back();
        return node;
    }

    void push(Frame& frame, Node node)
    {
        if (!node.expression)
            refuse(QStringLiteral("A token of the formula gives no value."));
        if (node.depth > TSParser::MaximumDepth)
            refuse(QStringLiteral("The formula is nested too deeply."));
        frame.stack.push_back(std::move(node));
    }

    // --- Operators -----------------------------------------------------------------------

    // An operand that would bind differently when the tree is printed, as a token stream
    // without the brackets of the typed text can hold it, gets its brackets back.
    Node bracketed(const Node& operand, bool bracket)
    {
        if (!bracket)
            return operand;
        return {m_builder.wrapper(Wrapper::Bracket, operand.expression.get()), operand.depth + 1};
    }

    Node operation(Operator op, const Node& left, const Node& right)
    {
        const int level = precedence(op);
        const Node l = bracketed(left, left.level > 0 && left.level < level);
        const Node r = bracketed(right, right.level > 0 && right.level <= level);
        return {m_builder.operation(op, l.expression.get(), r.expression.get()), std::max(l.depth, r.depth) + 1, level};
    }

    Node wrap(Wrapper kind, const Node& operand)
    {
        const Node child = bracketed(operand, operand.level > 0);
        return {m_builder.wrapper(kind, child.expression.get()), child.depth + 1};
    }

    // The engine keeps a string literal with its quotes doubled inside a quote node.
    Node stringNode(QString text)
    {
        text.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return {m_builder.wrapper(Wrapper::Quote, TSExprString::stringWithString(text).get()), 2};
    }

    // --- Array constants -----------------------------------------------------------------

    // The engine has no array constants: one of a single value stands for that value; one of
    // several values cannot be held.
    Node arrayConstant(Frame& frame)
    {
        if (!frame.extraUsable)
            refuse(QStringLiteral("The values of an array constant are missing."));
        TSXLSDataReader& in = frame.extra;
        const int columns = in.readUInt8() + 1;
        const int rows = in.readUInt16() + 1;
        if (columns != 1 || rows != 1)
            refuse(QStringLiteral("Array constants of several values are not supported."));
        switch (in.readUInt8()) {
        case 0x01: {
            const double value = in.readDouble();
            if (!std::isfinite(value))
                refuse(QStringLiteral("The formula holds a number that is not finite."));
            return {TSExprNumber::numberWithDouble(value)};
        }
        case 0x02:
            return stringNode(in.readUnicodeString(2));
        case 0x04: {
            const bool value = in.readUInt8() != 0;
            in.skip(7);
            return {value ? TSExprBoolean::booleanTrue() : TSExprBoolean::booleanFalse()};
        }
        case 0x10: {
            TSExprError* error = errorWithCode(in.readUInt8());
            in.skip(7);
            return {error};
        }
        default:
            refuse(QStringLiteral("An array constant holds a value of an unknown kind."));
        }
    }

    // The areas of tMemArea come before the values of later array constants.
    void skipMemoryAreas(Frame& frame)
    {
        if (!frame.extraUsable)
            return;
        try {
            const int count = frame.extra.readUInt16();
            frame.extra.skip(8 * qsizetype(count));
        } catch (const Exception&) {
            frame.extraUsable = false;
        }
    }

    // --- Functions -----------------------------------------------------------------------

    // tFunc (`count` -1: the map's count) and tFuncVar.
    void functionCall(Frame& frame, int number, int count)
    {
        const TSXLSFunction* function = TSXLSFunction::functionAtIndex(number);
        if (!function)
            refuse(QStringLiteral("Unknown function number %1 in the formula.").arg(number));
        if (count < 0)
            count = function->minParameter();
        if (qsizetype(count) > qsizetype(frame.stack.size()))
            refuse(QStringLiteral("The function %1 lacks its arguments.").arg(function->name()));

        auto arguments = makeRef<TSExprList>();
        int depth = 1;
        const auto first = frame.stack.end() - count;
        for (auto argument = first; argument != frame.stack.end(); ++argument) {
            arguments->addExpression(argument->expression.get());
            depth = std::max(depth, argument->depth);
        }
        frame.stack.erase(first, frame.stack.end());
        depth += 2;

        if (number == AddInFunction) {
            push(frame, {addInCall(arguments.get()), depth});
            return;
        }
        if (function == TSXLSFunction::functionNone())
            refuse(QStringLiteral("Unknown function number %1 in the formula.").arg(number));
        applyExcelArgumentDefaults(number, arguments.get());
        // The engine's optional arguments that make these functions work as Excel's do:
        // TEXT reads Excel's format codes, FLOOR and CEILING round as Excel's.
        if (count == 2) {
            if (number == TextFunction)
                arguments->addExpression(TSExprBoolean::booleanTrue());
            else if (number == FloorFunction || number == CeilingFunction)
                arguments->addExpression(TSExprNumber::numberWithDouble(1.0).get());
        }
        const TSFunctionClass* engineFunction = function->expressionClass().isEmpty()
            ? nullptr
            : TSFunctionRegistry::functionWithClassName(function->expressionClass());
        push(frame, {makeCall(function->name(), engineFunction, arguments.get()), depth});
    }

    // An add-in or macro function: its name is the first argument.
    Ref<TSExpression> addInCall(TSExprList* arguments)
    {
        auto* name = arguments->count() > 0 ? dynamic_cast<ExternalFunctionName*>(arguments->expressionAtIndex(0)) : nullptr;
        if (!name)
            refuse(QStringLiteral("An add-in function call lacks the function's name."));
        --m_externalNames;
        QString functionName = name->name().toUpper();
        if (functionName.startsWith(QLatin1String("_XLL.")))
            functionName.remove(0, 5);
        arguments->removeExpressionAtIndex(0);
        return makeCall(functionName, TSFunctionRegistry::functionWithIntName(functionName), arguments);
    }

    Node functionName(const QString& name)
    {
        ++m_externalNames;
        return {makeRef<ExternalFunctionName>(name)};
    }

    // --- Names ---------------------------------------------------------------------------

    // A defined name becomes a copy of its formula, resolved for the cell that uses it.
    Node definedName(int number)
    {
        if (number < 1 || number > m_parser.numberOfNames())
            refuse(QStringLiteral("The formula uses name %1, which the workbook does not define.").arg(number));
        const TSXLSNameRecord& record = m_parser.m_names[size_t(number - 1)];
        const QString name = record.name();
        if (record.optionFlags() & MacroNameFlags)
            return functionName(name);
        if (std::find(m_nameChain.begin(), m_nameChain.end(), number) != m_nameChain.end())
            refuse(QStringLiteral("The name %1 refers to itself.").arg(name));
        if (m_nameChain.size() >= size_t(MaximumNameNesting))
            refuse(QStringLiteral("The names of the formula are nested too deeply."));
        const bool outermost = m_nameChain.empty();
        m_nameChain.push_back(number);
        Node node;
        try {
            node = parseArray(record.formulaData(), record.formulaExtraData());
        } catch (const Refusal& refusal) {
            // The outermost name tells which one the formula used.
            if (!outermost)
                throw;
            refuse(QStringLiteral("The name %1 cannot be read: %2").arg(name, refusal.reason));
        }
        m_nameChain.pop_back();
        return node;
    }

    Node externalName(int externSheetIndex, int number)
    {
        const Supbook& supbook = supbookOf(externSheetIndex);
        if (supbook.record.isAddInSupbook()) {
            if (number < 1 || size_t(number) > supbook.externNames.size())
                refuse(QStringLiteral("The formula uses an add-in function the workbook does not name."));
            return functionName(supbook.externNames[size_t(number - 1)]);
        }
        if (supbook.record.isOwnSupbook())
            return definedName(number);
        refuse(QStringLiteral("The formula uses a name of another workbook."));
    }

    // --- References ----------------------------------------------------------------------

    // A reference corner from its row and column fields; relative fields of the tokens for
    // shared formulas are offsets from the formula's cell, wrapping at the grid's edges.
    TSReferencePosition corner(int rowField, int columnField, bool offsets) const
    {
        const bool relativeColumn = columnField & 0x4000;
        const bool relativeRow = columnField & 0x8000;
        int column = columnField & 0xFF;
        int row = rowField;
        if (offsets && relativeColumn)
            column = (m_context.columnIndex + qint8(column)) & LastGridColumn;
        if (offsets && relativeRow)
            row = (m_context.rowIndex + qint16(row)) & LastGridRow;
        return {column, !relativeColumn, row, !relativeRow};
    }

    // The 3D references of a name's formula keep their relative parts as offsets from the
    // cell that uses the name.
    bool inName() const { return !m_nameChain.empty(); }

    TSSheet* formulaSheet() const
    {
        if (!m_context.sheet)
            refuse(QStringLiteral("The formula has no sheet."));
        return m_context.sheet;
    }

    // A reference grows its sheet to take it, in the import's steps: the formula keeps the
    // cells it names (a whole column A:A stays rows 1 to 65536), and the sheet reaches as far
    // as its formulas do.
    // Past Excel's own grid the steps stop at its edge.
    static void fitSheet(TSSheet* sheet, const TSReferencePosition& position)
    {
        if (position.column > sheet->maxColumns()) {
            const int steps = (position.column - sheet->maxColumns() + 25) / 26;
            sheet->setMaxColumns(std::max(std::min(sheet->maxColumns() + 26 * steps, LastGridColumn), position.column));
        }
        if (position.row > sheet->maxRows()) {
            const int steps = (position.row - sheet->maxRows() + 255) / 256;
            sheet->setMaxRows(std::max(std::min(sheet->maxRows() + 256 * steps, LastGridRow), position.row));
        }
    }

    Node cellReference(TSSheet* sheet, const TSReferencePosition& position, bool sheetReference)
    {
        if (!sheet)
            sheet = formulaSheet();
        fitSheet(sheet, position);
        return {m_references.createReference(sheet, position, sheetReference)};
    }

    Node areaReference(TSSheet* sheet, const TSReferencePosition& from, const TSReferencePosition& to, bool sheetReference)
    {
        if (!sheet)
            sheet = formulaSheet();
        fitSheet(sheet, from);
        fitSheet(sheet, to);
        return {m_references.createRange(sheet, from, to, sheetReference)};
    }

    const Supbook& supbookOf(int externSheetIndex) const
    {
        const std::optional<TSXLSExternSheetRecord>& externSheet = m_parser.m_externSheet;
        if (!externSheet || externSheetIndex >= externSheet->numberOfReferences())
            refuse(QStringLiteral("The formula refers to a sheet the workbook does not list."));
        const int index = externSheet->supbookIndexAtIndex(externSheetIndex);
        if (size_t(index) >= m_parser.m_supbooks.size())
            refuse(QStringLiteral("The formula refers to a workbook the workbook does not list."));
        return m_parser.m_supbooks[size_t(index)];
    }

    TSSheet* sheetOf3dReference(int externSheetIndex) const
    {
        const Supbook& supbook = supbookOf(externSheetIndex);
        if (!supbook.record.isOwnSupbook())
            refuse(QStringLiteral("The formula refers to another workbook."));
        const TSXLSExternSheetRecord& externSheet = *m_parser.m_externSheet;
        const int first = externSheet.firstSheetIndexAtIndex(externSheetIndex);
        // The engine's references name one sheet.
        if (first != externSheet.lastSheetIndexAtIndex(externSheetIndex))
            refuse(QStringLiteral("The formula refers to several sheets at once."));
        TSSheet* sheet = m_parser.referencedSheet(externSheetIndex, formulaSheet());
        if (!sheet)
            refuse(QStringLiteral("The formula refers to a sheet that does not exist."));
        return sheet;
    }

    // --- Attributes ----------------------------------------------------------------------

    void readAttribute(Frame& frame)
    {
        TSXLSDataReader& in = frame.tokens;
        const int attribute = in.readUInt8();
        // The lowest bit set decides.
        const int kind = attribute & -attribute;
        if (kind == 0x04) { // CHOOSE: the jump table
            const int count = in.readUInt16();
            in.skip(2 * (qsizetype(count) + 1));
            return;
        }
        if (kind == 0x10) { // SUM of one argument
            in.skip(2);
            const Node argument = pop(frame);
            auto list = TSExprList::createWithExpression(argument.expression.get());
            const TSFunctionClass* sum = TSFunctionRegistry::functionWithClassName(QStringLiteral("TSFuncSum"));
            push(frame, {makeCall(QStringLiteral("SUM"), sum, list.get()), argument.depth + 2});
            return;
        }
        // Volatile, IF and skip jumps, assignment, spaces: the calls themselves come as tokens.
        if (kind != 0)
            in.skip(2);
    }

    const TSXLSFormulaParser& m_parser;
    const TSXLSFormulaContext& m_context;
    TSFormulaBuilder& m_builder;
    TSReferenceFactory& m_references;
    int m_tokensRead = 0;
    int m_externalNames = 0;
    std::vector<int> m_nameChain;
};

TSXLSFormulaParser::TSXLSFormulaParser() = default;
TSXLSFormulaParser::~TSXLSFormulaParser() = default;

void TSXLSFormulaParser::addSupbook(const TSXLSSupbookRecord& record)
{
    m_supbooks.push_back({record, {}});
}

void TSXLSFormulaParser::addExternName(const TSXLSExternNameRecord& record)
{
    if (m_supbooks.empty())
        return;
    m_supbooks.back().externNames.push_back(record.name());
}

void TSXLSFormulaParser::setExternSheet(const TSXLSExternSheetRecord& record)
{
    m_externSheet = record;
}

void TSXLSFormulaParser::addName(const TSXLSNameRecord& record)
{
    m_names.push_back(record);
}

QString TSXLSFormulaParser::unsupportedTokenReason(int code)
{
    return QStringLiteral("Formula token 0x%1 not supported!").arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

TSSheet* TSXLSFormulaParser::referencedSheet(int externSheetIndex, TSSheet* formulaSheet) const
{
    TSDocument* document = formulaSheet ? formulaSheet->document() : nullptr;
    if (!document || !m_externSheet)
        return nullptr;
    try {
        if (externSheetIndex >= m_externSheet->numberOfReferences())
            return nullptr;
        const int supbook = m_externSheet->supbookIndexAtIndex(externSheetIndex);
        if (size_t(supbook) >= m_supbooks.size() || !m_supbooks[size_t(supbook)].record.isOwnSupbook())
            return nullptr;
        const int first = m_externSheet->firstSheetIndexAtIndex(externSheetIndex);
        // A reference across several sheets has no node in the engine.
        if (first != m_externSheet->lastSheetIndexAtIndex(externSheetIndex) || first >= document->count())
            return nullptr;
        return document->sheetAtIndex(first);
    } catch (const Exception&) {
        return nullptr;
    }
}

Ref<TSExpression> TSXLSFormulaParser::parseTokens(QByteArrayView tokens, QByteArrayView extraData,
                                                  const TSXLSFormulaContext& context, QString* reason) const
{
    QString why;
    Ref<TSExpression> root;
    try {
        if (context.version < TSXLSBofRecord::BIFF8)
            refuse(QStringLiteral("Formulas of workbooks before Excel 97 are not read."));
        if (tokens.isEmpty())
            refuse(QStringLiteral("The formula is empty."));
        root = Parse(*this, context).run(tokens, extraData);
    } catch (const Refusal& refusal) {
        why = refusal.reason;
    } catch (const Exception& exception) {
        why = exception.name() == Exception::RangeError ? QStringLiteral("The formula's tokens are cut short.")
                                                         : exception.reason();
    }
    if (reason)
        *reason = why;
    return root;
}

TSExprError* TSXLSFormulaParser::errorForCode(int code)
{
    switch (code) {
    case 0x00:
        return TSExprNullError::sharedInstance();
    case 0x07:
        return TSExprDivisionNull::sharedInstance();
    case 0x0F:
        return TSExprWrongDataType::sharedInstance();
    case 0x17:
        return TSExprBrokenReference::sharedInstance();
    case 0x1D:
        return TSExprWrongName::sharedInstance();
    case 0x24:
        return TSExprValueRange::sharedInstance();
    case 0x2A:
        return TSExprNotAvailable::sharedInstance();
    default:
        return nullptr;
    }
}
