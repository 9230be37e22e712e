// Whatever formula the package writer writes, its reader reads back to the same expression:
// formulas drawn at random over every kind of node (numbers of every size, texts with quotes,
// truth values, error values, arguments left out, references and ranges on sheets named in
// every shape, every operator, brackets, signs, percentages, known and unknown functions,
// times) are saved in a package, reopened and compared node by node.

#include "TSCell.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprNone.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSFormulaBuilder.h"
#include "TSFunction.h"
#include "TSLocale.h"
#include "TSParser.h"
#include "TSReferenceFactory.h"
#include "TSSheet.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using Operator = TSFormulaBuilder::Operator;
using Wrapper = TSFormulaBuilder::Wrapper;

// Sheet names of every shape: like cells and columns, digits only, "0", with blanks, quotes,
// apostrophes and other marks, in other scripts, and words the formula syntax knows.
const char* const SheetNames[] = {
    "Sheet1", "S2",    "A",     "AB",     "XFD",    "XFD1",    "R1C1",  "R",      "C",       "0",    "2007",
    "1st",    "a b",   " lead", "Bob's",  "'quo'",  "a\"b",    "a.b",   "a!b",    "a;b",     "a(b)", "50%",
    "$A$1",   "#REF",  "TRUE",  "false",  "SUM",    "_x",      "-",     "a:b",    "\xc3\x9c" "ber", "\xe6\x97\xa5\xe6\x9c\xac",
    "x\xf0\x9f\x98\x80", "a&b", "a,b", "A1:B2",
};

// Texts of string literals: quotes of both kinds, separators, brackets, operators, other
// scripts, the empty text.
const char* const Texts[] = {
    "", "abc", "a\"b", "\"", "\"\"", "it's", "'", "a;b", "(x)", "1+2", "#REF!", "TRUE", "=A1", " ", "\xc3\xa4\xe2\x82\xac", "A1",
};

// Copies the 64 bits into a double unchanged, so random bits can become a number of any magnitude.
// memcpy is used because reading an integer through a double pointer would be undefined.
double fromBits(std::uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Ranks a node by how tightly its operator binds, 5 for a power down to 1, and gives 0 to anything
// that is no operation. node() compares these ranks to decide where brackets are needed, so they
// must agree with the precedence the reader applies.
int levelOf(const TSExpression* node)
{
    if (dynamic_cast<const TSExprPow*>(node))
        return 5;
    if (dynamic_cast<const TSExprMul*>(node) || dynamic_cast<const TSExprDiv*>(node))
        return 4;
    if (dynamic_cast<const TSExprAdd*>(node) || dynamic_cast<const TSExprSub*>(node))
        return 3;
    if (dynamic_cast<const TSExprConcat*>(node))
        return 2;
    // Tested after the specific classes, so it takes only the operations they left over; among the
    // generated operators those are the six comparisons.
    if (dynamic_cast<const TSExprOperation*>(node))
        return 1;
    return 0;
}

// Draws random expression trees from one seeded engine. Each draw advances that engine, so adding,
// removing or reordering one changes the formulas that follow. The same seed repeats the same
// formulas only with the same standard library, since the distributions are
// implementation-defined.
class FormulaGenerator {
public:
    FormulaGenerator(TSDocument* document, TSSheet* home, std::uint64_t seed)
        : m_document(document), m_home(home), m_random(seed), m_builder(TSFormulaBuilder::standardBuilder()),
          m_parser(TSLocale::internalLocale())
    {
        for (auto it = m_parser.functions().constBegin(); it != m_parser.functions().constEnd(); ++it)
            m_functions << it.key();
        // Sorting makes a drawn index mean the same name in each run, whatever order the parser's
        // table iterates in. The extra names go in afterwards, in a fixed order.
        m_functions.sort();
        m_functions << QStringLiteral("_XLFN.RRI") << QStringLiteral("_XLFN.STDEV.S") << QStringLiteral("NOSUCH")
                    << QStringLiteral("BESSELJ");
    }

    // Allows four nested levels before leaves are forced. Operations, signs, written brackets and
    // calls use up one level each; brackets added by operand() use none.
    Ref<TSExpression> formula() { return node(4); }

private:
    // Gives 0 to count - 1, as both bounds of the distribution are inclusive. The count must be at
    // least 1, or the bounds would be reversed.
    int pick(int count) { return int(std::uniform_int_distribution<int>(0, count - 1)(m_random)); }
    bool chance(int percent) { return pick(100) < percent; }

    Ref<TSExpression> number()
    {
        double value = 0;
        // A quarter of the numbers are whole, from 0 to 999, a quarter are fractions within a
        // million either side of zero, and half are raw bit patterns.
        switch (pick(4)) {
        case 0:
            value = pick(1000);
            break;
        case 1:
            value = std::uniform_real_distribution<double>(-1e6, 1e6)(m_random);
            break;
        default:
            // Draws again on infinities, NaNs and zeros of either sign, while tiny subnormal and
            // huge values stay in. Plain zero can still come from the first case.
            do
                value = fromBits(m_random());
            while (!std::isfinite(value) || value == 0);
            break;
        }
        if (chance(15)) {
            // Takes the value's own power of ten, lowered by 0 to 2. For 4500 log10 is about 3.65,
            // so the exponent is 3, 2 or 1. Zero is replaced by 1 because its logarithm is minus
            // infinity, which can't be converted to int.
            const int exponent = int(std::floor(std::log10(std::fabs(value == 0 ? 1 : value)))) - pick(3);
            return TSExprScientific::numberWithDouble(value, exponent);
        }
        return TSExprNumber::numberWithDouble(value);
    }

    Ref<TSExpression> text()
    {
        QString content = QString::fromUtf8(Texts[pick(std::size(Texts))]);
        // The string node holds the text as it stands between the quotes, so each inner quote is
        // doubled: a"b is stored as a""b before the Quote wrapper goes round it.
        content.replace(u'"', QLatin1String("\"\""));
        return m_builder.wrapper(Wrapper::Quote, TSExprString::stringWithString(content).get());
    }

    Ref<TSExpression> error()
    {
        TSExprError* const errors[] = {
            TSExprBrokenReference::sharedInstance(), TSExprDivisionNull::sharedInstance(), TSExprError::sharedInstance(),
            TSExprNotAvailable::sharedInstance(),    TSExprNullError::sharedInstance(),    TSExprWrongDataType::sharedInstance(),
            TSExprWrongName::sharedInstance(),       TSExprValueRange::sharedInstance(),
        };
        return Ref<TSExpression>(errors[pick(std::size(errors))]);
    }

    TSReferencePosition position()
    {
        // The row stays within 0 to 199, well under the test's FirstRow, which keeps formulas from
        // reading each other. Braces evaluate left to right, so the four draws have a fixed order.
        return {pick(26), chance(40), pick(200), chance(40)};
    }

    Ref<TSExpression> reference()
    {
        // The second choice may also land on the home sheet. Only a reference to another sheet is
        // created with its sheet named, through the last argument of the calls below.
        TSSheet* sheet = chance(40) ? m_home : m_document->sheetAtIndex(pick(m_document->count()));
        TSReferenceFactory* factory = TSReferenceFactory::defaultFactory();
        if (chance(50))
            return factory->createReference(sheet, position(), sheet != m_home);
        // The corners are drawn independently, so the second may lie above or to the left of the
        // first. Which one is drawn first is up to the compiler, as they are arguments of one
        // call.
        return factory->createRange(sheet, position(), position(), sheet != m_home);
    }

    Ref<TSExpression> time()
    {
        // A whole number of seconds under 100 hours, as a fraction of a day: 5400 seconds give
        // 0.0625, and from 86400 on the time exceeds one day.
        const double serial = double(pick(100 * 3600)) / 86400.0;
        Ref<TSExprTime> node = TSExprTime::dateWithCalendarDate(dateWithDouble(serial, m_document->dateOffset()));
        node->setSheet(m_home);
        return node;
    }

    Ref<TSExpression> leaf()
    {
        // Of nine equal draws, two give numbers, one each gives a text, a truth value and an
        // error, and the remaining four give references.
        switch (pick(9)) {
        case 0:
        case 1:
            return number();
        case 2:
            return text();
        case 3:
            return Ref<TSExpression>(chance(50) ? TSExprBoolean::booleanTrue() : TSExprBoolean::booleanFalse());
        case 4:
            return error();
        default:
            return reference();
        }
    }

    // The operand of an operator or a sign: bracketed where it would otherwise bind apart.
    Ref<TSExpression> operand(Ref<TSExpression> child, bool bracket)
    {
        return bracket ? m_builder.wrapper(Wrapper::Bracket, child.get()) : child;
    }

    Ref<TSExpression> call(int depth)
    {
        // Repeats until the parser accepts the name with the arguments drawn. A refusal discards
        // both, and the next round draws a new name and new arguments.
        for (;;) {
            const QString name = m_functions[pick(int(m_functions.size()))];
            const int count = pick(5);
            Ref<TSExprList> list;
            if (count > 0) {
                list = makeRef<TSExprList>();
                // An argument is left out only when there are several: a sole missing argument
                // would look the same as an empty pair of brackets. The others are built one level
                // shallower, which makes the recursion end.
                for (int i = 0; i < count; ++i)
                    list->addExpression(count > 1 && chance(15) ? Ref<TSExpression>(TSExprNone::noneExpression())
                                                                : node(depth - 1));
            }
            TSParseResult parameter;
            // A single argument is handed over bare and several as a list. With no arguments the
            // parameter stays as default-constructed.
            if (list)
                parameter = {count == 1 ? Ref<TSExpression>(list->expressionAtIndex(0)) : Ref<TSExpression>(list), 2};
            if (TSParseResult made = m_parser.parseFunction(name, parameter))
                return made.node;
        }
    }

    Ref<TSExpression> node(int depth)
    {
        if (depth <= 0)
            return leaf();
        // Of ten equal draws, three give operations, one a sign or percentage, one a bracket, two
        // calls, one a time or leaf, and two plain leaves.
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: {
            static const Operator operators[] = {
                Operator::Power, Operator::Multiply, Operator::Divide, Operator::Add, Operator::Subtract,
                Operator::Concatenate, Operator::Equal, Operator::NotEqual, Operator::GreaterThan,
                Operator::GreaterThanOrEqual, Operator::LessThan, Operator::LessThanOrEqual,
            };
            const Operator op = operators[pick(std::size(operators))];
            // A throwaway operation on two zeros, built only so that levelOf() can rank the
            // operator before the real operands exist.
            Ref<TSExpression> made = m_builder.operation(op, TSExprNumber::numberWithDouble(0).get(),
                                                         TSExprNumber::numberWithDouble(0).get());
            const int level = levelOf(made.get());
            Ref<TSExpression> left = node(depth - 1);
            Ref<TSExpression> right = node(depth - 1);
            // Only a weaker operation on the left needs brackets, since operators of equal rank
            // group from the left. Rank 0 is excluded first, or leaves and calls would be
            // bracketed too.
            left = operand(left, levelOf(left.get()) && levelOf(left.get()) < level);
            // On the right equal rank needs brackets as well: 1-(2-3) has rank 3 on both sides,
            // and without brackets it would read back as (1-2)-3.
            right = operand(right, levelOf(right.get()) && levelOf(right.get()) <= level);
            return m_builder.operation(op, left.get(), right.get());
        }
        case 3: {
            // A sign or a percentage over an operand that is no operation, time or percentage.
            Ref<TSExpression> child = node(depth - 1);
            // Signs count as compound too, so a sign over a sign gets brackets between them. The
            // one exception, made below, is a percentage directly over a percentage, which stays
            // unbracketed.
            const bool compound = levelOf(child.get()) || dynamic_cast<TSExprTime*>(child.get())
                || dynamic_cast<TSExprPercent*>(child.get()) || dynamic_cast<TSExprMinus*>(child.get())
                || dynamic_cast<TSExprPlus*>(child.get());
            const Wrapper kinds[] = {Wrapper::Minus, Wrapper::Plus, Wrapper::Percent};
            const Wrapper kind = kinds[pick(3)];
            return m_builder.wrapper(kind, operand(child, compound && !(kind == Wrapper::Percent
                                                                         && dynamic_cast<TSExprPercent*>(child.get()))).get());
        }
        case 4:
            return m_builder.wrapper(Wrapper::Bracket, node(depth - 1).get());
        case 5:
        case 6:
            // Passes the depth on unreduced, because call() itself takes one off for its
            // arguments.
            return call(depth);
        case 7:
            // The only source of times, as leaf() gives none; a node whose depth is used up is
            // therefore never a time.
            return chance(30) ? time() : leaf();
        default:
            return leaf();
        }
    }

    // Supplies the sheets that references point to. It is a plain pointer, so the document must
    // outlive the generator.
    TSDocument* m_document;
    TSSheet* m_home;
    std::mt19937_64 m_random;
    TSFormulaBuilder& m_builder;
    TSParser m_parser;
    QStringList m_functions;
};

// A number literal with the value of `node` negated or kept, when it is one under signs.
bool signedNumber(const TSExpression* node, double* value, const TSExprScientific** scientific)
{
    // The outputs are meaningful only when the result is true. The scientific pointer becomes null
    // for a plain number.
    if (const auto* number = dynamic_cast<const TSExprNumber*>(node)) {
        *value = number->value();
        *scientific = dynamic_cast<const TSExprScientific*>(node);
        return true;
    }
    // A sign written before a number is read as the number's own sign; a plus alone drops.
    if (dynamic_cast<const TSExprMinus*>(node) || dynamic_cast<const TSExprPlus*>(node)) {
        // Descends through signs only. A bracket ends the search, so a sign over a bracketed
        // number is still compared as a tree.
        if (!signedNumber(static_cast<const TSExprWrapper*>(node)->expression(), value, scientific))
            return false;
        // Negates on the way back up, so a minus over the literal 5 and the literal -5 both yield
        // -5.
        if (dynamic_cast<const TSExprMinus*>(node))
            *value = -*value;
        return true;
    }
    return false;
}

// Gives the exact bits in hexadecimal, so equal texts mean identical doubles. Unlike ==, this
// tells 0 (text "0") from -0 (text "8000000000000000").
QString numberText(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QString::number(bits, 16);
}

// The two trees are the same expression: the same kinds of nodes with the same values, where
// a plain number may come back with the power of ten it was written with.
bool sameExpression(const TSExpression* a, const TSExpression* b, QString* why)
{
    double x = 0, y = 0;
    const TSExprScientific* xs = nullptr;
    const TSExprScientific* ys = nullptr;
    // Must come before the type check: a signed literal may be a sign node in one tree and a bare
    // number in the other, which typeid would report as different.
    if (signedNumber(a, &x, &xs)) {
        if (!signedNumber(b, &y, &ys) || numberText(x) != numberText(y) || (xs && (!ys || xs->exponent() != ys->exponent()))) {
            *why = QStringLiteral("number %1 came back as %2").arg(a->descriptionWithLocale({}), b->descriptionWithLocale({}));
            return false;
        }
        return true;
    }
    // Compares the actual classes of the nodes. Once they match, b can be cast statically below to
    // whatever class a turns out to have.
    if (typeid(*a) != typeid(*b)) {
        *why = QStringLiteral("%1 came back as %2").arg(a->archiveClassName(), b->archiveClassName());
        return false;
    }
    TSReferenceParts pa, pb;
    TSReferenceFactory* factory = TSReferenceFactory::defaultFactory();
    if (factory->referenceParts(a, &pa)) {
        // Sheets are compared by name because the trees belong to two different documents, whose
        // sheet objects are not the same.
        if (!factory->referenceParts(b, &pb) || pa.isRange != pb.isRange || pa.sheet->name() != pb.sheet->name()
            || pa.sheetReference != pb.sheetReference || !(pa.from == pb.from) || !(pa.to == pb.to)) {
            *why = QStringLiteral("reference came back otherwise");
            return false;
        }
        return true;
    }
    if (const auto* text = dynamic_cast<const TSExprString*>(a)) {
        if (text->string() != static_cast<const TSExprString*>(b)->string()) {
            *why = QStringLiteral("text came back otherwise");
            return false;
        }
        return true;
    }
    if (const auto* time = dynamic_cast<const TSExprTime*>(a)) {
        if (time->dateValue() != b->dateValue()) {
            *why = QStringLiteral("time came back otherwise");
            return false;
        }
        return true;
    }
    // The right side is compared only if the left matched, so the reason reported is that of the
    // first difference.
    if (const auto* operation = dynamic_cast<const TSExprOperation*>(a)) {
        const auto* other = static_cast<const TSExprOperation*>(b);
        return sameExpression(operation->leftExpression(), other->leftExpression(), why)
            && sameExpression(operation->rightExpression(), other->rightExpression(), why);
    }
    // Signs arrive here as well when what they cover is not a number literal.
    if (const auto* wrapper = dynamic_cast<const TSExprWrapper*>(a))
        return sameExpression(wrapper->expression(), static_cast<const TSExprWrapper*>(b)->expression(), why);
    // Lists, functions and call errors are all reduced to a pair of argument lists, which the
    // shared code at the end compares.
    const TSExprList* la = nullptr;
    const TSExprList* lb = nullptr;
    if (const auto* list = dynamic_cast<const TSExprList*>(a)) {
        la = list;
        lb = static_cast<const TSExprList*>(b);
    } else if (const auto* function = dynamic_cast<const TSFunction*>(a)) {
        la = function->parameter();
        lb = static_cast<const TSFunction*>(b)->parameter();
    } else if (const auto* call = dynamic_cast<const TSExprCallError*>(a)) {
        // One class stands for calls of different names, so matching types don't yet mean the same
        // function.
        if (call->name() != static_cast<const TSExprCallError*>(b)->name()) {
            *why = QStringLiteral("function %1 came back as %2").arg(call->name(), static_cast<const TSExprCallError*>(b)->name());
            return false;
        }
        la = call->parameter();
        lb = static_cast<const TSExprCallError*>(b)->parameter();
    } else {
        return true; // truth values, error values and the missing operand are shared nodes
    }
    if (!la || !lb) {
        // A missing list and an empty one both mean no arguments and count as equal; a missing
        // list against one with two entries is a difference.
        if (bool(la) != bool(lb) && (la ? la->count() : lb->count()) > 0) {
            *why = QStringLiteral("arguments came back otherwise");
            return false;
        }
        return true;
    }
    // Equal counts also keep the index below valid in both lists. An argument left out is an entry
    // of its own and is counted.
    if (la->count() != lb->count()) {
        *why = QStringLiteral("%1 arguments came back as %2").arg(la->count()).arg(lb->count());
        return false;
    }
    for (int i = 0; i < la->count(); ++i)
        if (!sameExpression(la->expressionAtIndex(i), lb->expressionAtIndex(i), why))
            return false;
    return true;
}

TEST(PackageFormulas, EveryFormulaTheWriterWritesReadsBackTheSame)
{
    constexpr int Formulas = 1500;
    // Must stay above the rows position() can draw, at present 0 to 199, or formulas could refer
    // to one another.
    constexpr int FirstRow = 1000;
    Ref<TSDocument> document = makeRef<TSDocument>();
    for (const char* name : SheetNames) {
        auto sheet = makeRef<TSSheet>(QString::fromUtf8(name));
        // Makes room for the last formula, which lands in row 1000 + 1499 = 2499.
        sheet->setMaxRows(FirstRow + Formulas);
        document->addSheet(sheet.get());
        // Stops the test if adding a sheet changed its name beyond trimming: " lead" is expected
        // to become "lead".
        ASSERT_EQ(sheet->name(), QString::fromUtf8(name).trimmed());
    }
    TSSheet* home = document->sheetAtIndex(0);
    // Formulas only read rows above their own, so none is part of a cycle.
    FormulaGenerator generator(document.get(), home, 20260219);
    // Keeps the original trees, index for index with the rows, for comparison after reading.
    std::vector<Ref<TSExpression>> written;
    for (int i = 0; i < Formulas; ++i) {
        Ref<TSExpression> formula = generator.formula();
        home->setCellExpression(formula.get(), 0, FirstRow + i, false);
        written.push_back(formula);
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Formulas.plenar"));
    QVariantMap error;
    ASSERT_TRUE(document->writeToPath(path, QString(), true, nullptr, &error));
    Ref<TSDocument> read = TSDocument::documentAtPath(path, QString(), nullptr, &error);
    ASSERT_TRUE(read);
    // Relies on the sheets keeping their order in the package, so that index 0 is the home sheet
    // again.
    TSSheet* again = read->sheetAtIndex(0);
    int differing = 0;
    for (int i = 0; i < Formulas; ++i) {
        const QString text = written[std::size_t(i)]->descriptionWithLocale(TSLocale::internalLocale());
        TSCell* cell = again->cellAtColumnIndex(0, FirstRow + i);
        TSExpression* back = cell ? cell->expression() : nullptr;
        // Stays as the reason when the cell or its expression is missing; otherwise
        // sameExpression() replaces it at the first difference.
        QString why = QStringLiteral("nothing came back");
        if (back && sameExpression(written[std::size_t(i)].get(), back, &why))
            continue;
        // Details are printed for the first 20 differences only, but the counter goes on, so the
        // final check reports the full number.
        if (++differing <= 20)
            ADD_FAILURE() << text.toStdString() << ": " << why.toStdString() << " ("
                          << (back ? back->descriptionWithLocale(TSLocale::internalLocale()).toStdString() : "") << ")";
    }
    EXPECT_EQ(differing, 0);
    read->close();
    document->close();
}

} // namespace
