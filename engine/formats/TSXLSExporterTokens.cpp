// Formula trees as BIFF8 token bytes: reverse Polish, operands before their operator, each
// operand and function token in the token class its place asks for.

#include "TSXLSExporter.h"

#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprComparison.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprQuote.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSFunction.h"
#include "TSLocale.h"
#include "TSMathFunctions.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSTextFunctions.h"
#include "TSXLSFunction.h"

#include <QHash>

#include <cmath>
#include <cstring>

namespace {

constexpr int MaxColumn = 255;
constexpr int MaxRow = 65535;
constexpr qsizetype MaxTokenBytes = 1800;

// Token bytes of the operators, by their text in the Excel locale.
int operatorToken(const TSExprOperation* operation)
{
    if (dynamic_cast<const TSExprNotEqual*>(operation))
        return 0x0E;
    static const QHash<QString, int> tokens = {
        {QStringLiteral("+"), 0x03},  {QStringLiteral("-"), 0x04},  {QStringLiteral("*"), 0x05},
        {QStringLiteral("/"), 0x06},  {QStringLiteral("^"), 0x07},  {QStringLiteral("&"), 0x08},
        {QStringLiteral("<"), 0x09},  {QStringLiteral("<="), 0x0A}, {QStringLiteral("="), 0x0B},
        {QStringLiteral(">="), 0x0C}, {QStringLiteral(">"), 0x0D},  {QStringLiteral("<>"), 0x0E},
        {QStringLiteral("!="), 0x0E},
    };
    return tokens.value(operation->operantWithLocale(TSLocale::excelLocale()), -1);
}

} // namespace

// One formula's bytes, appended in final order. Every node either adds its complete tokens or
// fails the whole formula: a half-written stream would make another formula of it.
class TSXLSExporter::TokenWriter {
public:
    TokenWriter(const TSDocument* document, AddInFunctions* addIns)
        : m_document(document)
        , m_addIns(addIns)
    {
    }

    bool write(const TSExpression* node, int tokenClass, bool converted = false)
    {
        if (!node)
            return fail(QStringLiteral("a missing operand"));
        if (const auto* operation = dynamic_cast<const TSExprOperation*>(node)) {
            const int token = operatorToken(operation);
            if (token < 0)
                return fail(QStringLiteral("the operator %1").arg(operation->operantWithLocale(TSLocale::excelLocale())));
            return write(operation->leftExpression(), 1) && write(operation->rightExpression(), 1) && addByte(token);
        }
        if (const auto* quote = dynamic_cast<const TSExprQuote*>(node))
            return addString(quote->stringValueWithLocaleIdentifier(QString()));
        if (const auto* wrapper = dynamic_cast<const TSExprWrapper*>(node)) {
            int token = -1;
            if (dynamic_cast<const TSExprBracket*>(node))
                token = 0x15;
            else if (dynamic_cast<const TSExprMinus*>(node))
                token = 0x13;
            else if (dynamic_cast<const TSExprPlus*>(node))
                token = 0x12;
            else if (dynamic_cast<const TSExprPercent*>(node))
                token = 0x14;
            if (token < 0)
                return unknown(node);
            return write(wrapper->expression(), 1) && addByte(token);
        }
        if (const auto* string = dynamic_cast<const TSExprString*>(node))
            return addString(string->stringValueWithLocaleIdentifier(QString()));
        if (const auto* boolean = dynamic_cast<const TSExprBoolean*>(node))
            return addByte(0x1D) && addByte(boolean->booleanValue() ? 1 : 0);
        if (const auto* function = dynamic_cast<const TSFunction*>(node))
            return writeFunction(function->functionIntName(), function->parameter(), tokenClass, converted);
        // A call the engine cannot compute (a function it lacks, an argument count it
        // refuses) is still the call the file or the user wrote.
        if (const auto* call = dynamic_cast<const TSExprCallError*>(node))
            return writeFunction(call->name(), call->parameter(), tokenClass, true);
        if (dynamic_cast<const TSExprNone*>(node))
            return addByte(0x16);
        // A reference the workbook lost is a reference token without its cell, as Excel
        // writes it: peers read an error constant #REF! in a reference's place otherwise.
        if (dynamic_cast<const TSExprBrokenReference*>(node))
            return addByte(0x2A + 0x20 * tokenClass) && addInt2(0) && addInt2(0);
        if (const auto* error = dynamic_cast<const TSExprError*>(node)) {
            const int code = literalErrorCode(error);
            if (code < 0)
                return fail(QStringLiteral("the error value %1, which Excel does not know").arg(error->content()));
            return addByte(0x1C) && addByte(code);
        }
        if (const auto* reference = dynamic_cast<const TSExprReference*>(node))
            return writeReference(reference, tokenClass);
        if (const auto* range = dynamic_cast<const TSExprRangeReference*>(node))
            return writeRange(range, tokenClass);
        if (const auto* number = dynamic_cast<const TSExprNumber*>(node)) {
            const double value = number->doubleValue();
            if (!std::isfinite(value))
                return fail(QStringLiteral("a number that is not finite"));
            return addByte(0x1F) && addDouble(value);
        }
        return unknown(node);
    }

    const QByteArray& tokens() const { return m_tokens; }
    const QString& reason() const { return m_reason; }

private:
    bool writeFunction(const QString& name, const TSExprList* parameter, int tokenClass, bool converted)
    {
        QList<const TSExpression*> arguments;
        if (parameter)
            for (const Ref<TSExpression>& argument : parameter->expressions())
                arguments.append(argument.get());
        const int number = tokenForFunction(name);
        if (number < 0)
            return writeAddInCall(name, arguments, tokenClass);
        const TSXLSFunction* entry = TSXLSFunction::functionAtIndex(number);

        if (name == TSFuncText::intName()) {
            arguments = arguments.mid(0, 2);
        } else if (!converted && (name == TSFuncCeiling::intName() || name == TSFuncFloor::intName())) {
            // Excel's calls have no mode: the engine's default mode 0 becomes a switch on the
            // sign of the number.
            bool convert = arguments.size() == 2;
            if (arguments.size() == 3) {
                convert = modeIsZero(arguments[2]);
                arguments.removeLast();
            }
            if (convert && arguments.size() == 2) {
                const QString opposite =
                    name == TSFuncCeiling::intName() ? TSFuncFloor::intName() : TSFuncCeiling::intName();
                return writeSignSwitch(name, opposite, arguments, tokenClass);
            }
        }
        return writeCall(entry, number, arguments, tokenClass);
    }

    static bool modeIsZero(const TSExpression* mode)
    {
        try {
            return mode && mode->doubleValue() == 0.0;
        } catch (...) {
            return false;
        }
    }

    bool writeCall(const TSXLSFunction* entry, int number, const QList<const TSExpression*>& arguments, int tokenClass)
    {
        const int count = int(arguments.size());
        if (count < entry->minParameter() || count > entry->maxParameter() || count > 255)
            return fail(QStringLiteral("%1 with %2 arguments").arg(entry->name()).arg(count));
        for (int i = 0; i < count; ++i)
            if (!write(arguments[i], int(entry->classTypeForArgumentAtIndex(i))))
                return false;
        if (entry->isFixedParameter())
            return addByte(0x21 + 0x20 * tokenClass) && addInt2(number);
        return addByte(0x22 + 0x20 * tokenClass) && addByte(count) && addInt2(number);
    }

    // A function outside the built-in table (an add-in function such as EOMONTH or BESSELJ,
    // or one no program knows) is called through its name: the add-in name token first, the
    // arguments, then the add-in call (function 255) with one argument more.
    bool writeAddInCall(const QString& name, const QList<const TSExpression*>& arguments, int tokenClass)
    {
        if (!m_addIns)
            return fail(QStringLiteral("the function %1, which Excel does not know").arg(name));
        if (name.isEmpty() || name.size() > 255)
            return fail(QStringLiteral("a function name of %1 characters").arg(name.size()));
        const int count = int(arguments.size()) + 1;
        if (count > 30)
            return fail(QStringLiteral("%1 with %2 arguments").arg(name).arg(count - 1));
        const int index = m_addIns->indexOf(name);
        // tNameX in reference class: the add-in entry of the sheet references, the name's
        // number (from 1), two bytes unused.
        if (!addByte(0x39) || !addInt2(m_addIns->externSheetIndex) || !addInt2(index + 1) || !addInt2(0))
            return false;
        for (const TSExpression* argument : arguments)
            if (!write(argument, 0))
                return false;
        return addByte(0x22 + 0x20 * tokenClass) && addByte(count) && addInt2(AddInFunctionNumber);
    }

    // The BIFF code of an error value written in a formula; -1 for one Excel lacks.
    static int literalErrorCode(const TSExprError* error)
    {
        if (dynamic_cast<const TSExprNullError*>(error) || dynamic_cast<const TSExprDivisionNull*>(error)
            || dynamic_cast<const TSExprWrongDataType*>(error) || dynamic_cast<const TSExprBrokenReference*>(error)
            || dynamic_cast<const TSExprWrongName*>(error) || dynamic_cast<const TSExprValueRange*>(error)
            || dynamic_cast<const TSExprNotAvailable*>(error))
            return excelErrorCodeForError(error);
        return -1;
    }

    // IF(x<0; opposite(x; step); self(x; step)), without changing the workbook's formula.
    bool writeSignSwitch(const QString& self, const QString& opposite, const QList<const TSExpression*>& arguments,
                         int tokenClass)
    {
        const int ifNumber = tokenForFunction(QStringLiteral("IF"));
        const int selfNumber = tokenForFunction(self);
        const int oppositeNumber = tokenForFunction(opposite);
        if (ifNumber < 0 || selfNumber < 0 || oppositeNumber < 0)
            return fail(QStringLiteral("the function %1").arg(self));
        const TSXLSFunction* ifEntry = TSXLSFunction::functionAtIndex(ifNumber);
        // The condition: the first argument below zero.
        if (!write(arguments[0], 1) || !addByte(0x1F) || !addDouble(0.0) || !addByte(0x09))
            return false;
        if (!writeCall(TSXLSFunction::functionAtIndex(oppositeNumber), oppositeNumber, arguments,
                       int(ifEntry->classTypeForArgumentAtIndex(1))))
            return false;
        if (!writeCall(TSXLSFunction::functionAtIndex(selfNumber), selfNumber, arguments,
                       int(ifEntry->classTypeForArgumentAtIndex(2))))
            return false;
        return addByte(0x22 + 0x20 * tokenClass) && addByte(3) && addInt2(ifNumber);
    }

    bool writeReference(const TSExprReference* reference, int tokenClass)
    {
        int columnWord = 0;
        int row = 0;
        if (!corner(reference->column(), reference->isFixedColumn(), reference->row(), reference->isFixedRow(),
                    &columnWord, &row))
            return false;
        if (reference->isSheetReference()) {
            const int sheet = sheetIndex(reference->sheet());
            if (sheet < 0)
                return false;
            return addByte(0x3A + 0x20 * tokenClass) && addInt2(sheet) && addInt2(row) && addInt2(columnWord);
        }
        return addByte(0x24 + 0x20 * tokenClass) && addInt2(row) && addInt2(columnWord);
    }

    bool writeRange(const TSExprRangeReference* range, int tokenClass)
    {
        int fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0;
        if (!corner(range->fromColumn(), range->isFromFixedColumn(), range->fromRow(), range->isFromFixedRow(),
                    &fromColumn, &fromRow)
            || !corner(range->toColumn(), range->isToFixedColumn(), range->toRow(), range->isToFixedRow(), &toColumn,
                       &toRow))
            return false;
        if (range->isSheetReference()) {
            const int sheet = sheetIndex(range->sheet());
            if (sheet < 0)
                return false;
            if (!addByte(0x3B + 0x20 * tokenClass) || !addInt2(sheet))
                return false;
        } else if (!addByte(0x25 + 0x20 * tokenClass)) {
            return false;
        }
        return addInt2(fromRow) && addInt2(toRow) && addInt2(fromColumn) && addInt2(toColumn);
    }

    // The column word holds the relative flags: 0x4000 relative column, 0x8000 relative row.
    bool corner(const TSColumn* column, bool fixedColumn, const TSRow* row, bool fixedRow, int* columnWord, int* rowIndex)
    {
        if (!column || !row || column->index() < 0 || row->index() < 0)
            return fail(QStringLiteral("a broken reference"));
        if (column->index() > MaxColumn || row->index() > MaxRow)
            return fail(QStringLiteral("a reference beyond column IV or row 65536"));
        *columnWord = column->index() | (fixedColumn ? 0 : 0x4000) | (fixedRow ? 0 : 0x8000);
        *rowIndex = row->index();
        return true;
    }

    int sheetIndex(const TSSheet* sheet)
    {
        const int index = sheet && m_document ? m_document->indexOfSheet(sheet) : -1;
        if (index < 0)
            return fail(QStringLiteral("a reference to a sheet outside the workbook")), -1;
        return index;
    }

    // At most 255 UTF-16 units, little-endian: a longer text has no token form, and cutting
    // it would change what the formula computes.
    bool addString(const QString& text)
    {
        if (text.size() > 255)
            return fail(QStringLiteral("a text of %1 characters, more than Excel's 255 in a formula").arg(text.size()));
        addByte(0x17);
        addByte(int(text.size()));
        addByte(0x01);
        for (const QChar c : text)
            addInt2(c.unicode());
        return true;
    }

    bool addByte(int value)
    {
        m_tokens.append(char(value & 0xFF));
        return true;
    }
    bool addInt2(int value) { return addByte(value) && addByte(value >> 8); }
    bool addDouble(double value)
    {
        unsigned char bytes[8];
        std::memcpy(bytes, &value, sizeof bytes);
        // Little-endian on every machine we build for; BIFF stores the double that way.
        m_tokens.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        return true;
    }

    bool unknown(const TSExpression* node)
    {
        return fail(QStringLiteral("a %1 node").arg(node->archiveClassName()));
    }
    bool fail(const QString& reason)
    {
        if (m_reason.isEmpty())
            m_reason = reason;
        return false;
    }

    static constexpr int AddInFunctionNumber = 255;

    const TSDocument* m_document;
    AddInFunctions* m_addIns;
    QByteArray m_tokens;
    QString m_reason;
};

bool TSXLSExporter::tokensForFormula(const TSExpression* formula, QByteArray* tokens, QString* reason) const
{
    // The add-in names a failed formula would have added are not kept.
    const qsizetype namesBefore = m_addIns.names.size();
    m_addIns.externSheetIndex = m_document ? int(m_document->sheets().size()) : 0;
    TokenWriter writer(m_document.get(), &m_addIns);
    bool written = writer.write(formula, 1);
    QString why = writer.reason();
    // Excel reads no formula of more token bytes.
    if (written && writer.tokens().size() > MaxTokenBytes) {
        written = false;
        why = QStringLiteral("a formula longer than Excel's %1 token bytes").arg(MaxTokenBytes);
    }
    if (!written)
        m_addIns.truncate(namesBefore);
    if (tokens)
        *tokens = written ? writer.tokens() : QByteArray();
    if (reason)
        *reason = why;
    return written;
}

int TSXLSExporter::AddInFunctions::indexOf(const QString& name)
{
    const auto found = positions.constFind(name);
    if (found != positions.constEnd())
        return *found;
    positions.insert(name, int(names.size()));
    names.append(name);
    return int(names.size()) - 1;
}

void TSXLSExporter::AddInFunctions::truncate(qsizetype count)
{
    while (names.size() > count)
        positions.remove(names.takeLast());
}

int TSXLSExporter::tokenForFunction(const QString& name)
{
    return TSXLSFunction::indexOfFunctionWithName(name);
}
