// BIFF8 token arrays into engine formula trees, in a workbook of three sheets whose globals
// name the workbook itself, the add-in functions and another workbook.

#include "QtTestPrinters.h"
#include "TSDocument.h"
#include "TSExprString.h"
#include "TSExpression.h"
#include "TSLocale.h"
#include "TSParser.h"
#include "TSSheet.h"
#include "TSXLSFormulaParser.h"
#include "UndoManager.h"
#include "XLSTestBytes.h"

#include <gtest/gtest.h>

using namespace xlstest;

namespace {

// --- Tokens --------------------------------------------------------------------------------

QByteArray tInt(int value)
{
    // The value field is 16 bits unsigned, so this token carries whole numbers from 0 to 65535. A
    // negative number needs the Minus operator behind it, or tNum.
    return Bytes().u8(0x1E).u16(value);
}
QByteArray tNum(double value)
{
    return Bytes().u8(0x1F).f64(value);
}
QByteArray tStr(const QString& text)
{
    // The length is a single byte, so a text can have at most 255 characters. The zero byte after
    // it says that the characters are stored one byte each, which is why Latin-1 bytes follow.
    return Bytes().u8(0x17).u8(int(text.size())).u8(0).latin1(text);
}
QByteArray op(int code)
{
    return Bytes().u8(code);
}
// Each of these tokens is its code byte alone, so op() can write them all. MissArg is no operator,
// though: it puts an empty argument on the stack, as an operand would.
constexpr int Add = 0x03, Sub = 0x04, Mul = 0x05, Gt = 0x0D, Minus = 0x13, Paren = 0x15, MissArg = 0x16;
constexpr bool Rel = true, Fix = false;
// Packs a column and its two relative flags into one field: the column in the low byte, bit 14 for
// a relative column, bit 15 for a relative row. The mask lets a negative offset through as its low
// byte, so -2 with both flags set becomes 0xC0FE.
int columnField(int column, bool relativeRow, bool relativeColumn)
{
    return (column & 0xFF) | (relativeColumn ? 0x4000 : 0) | (relativeRow ? 0x8000 : 0);
}
// In a cell's own formula, row and column are plain indexes even when marked relative; the flags
// only decide whether dollar signs are printed. Column 1, row 1 reads as B2 with Rel and as $B$2
// with Fix.
QByteArray tRef(int column, int row, bool relative = Rel, int code = 0x24)
{
    return Bytes().u8(code).u16(row).u16(columnField(column, relative, relative));
}
QByteArray tArea(int c1, int r1, int c2, int r2, bool relative = Rel, int code = 0x25)
{
    return Bytes().u8(code).u16(r1).u16(r2).u16(columnField(c1, relative, relative)).u16(columnField(c2, relative, relative));
}
// Offsets (or fixed indexes) of shared formulas.
QByteArray tRefN(int column, bool relativeColumn, int row, bool relativeRow)
{
    // A relative part is a signed offset from the formula's cell, and a fixed part is an index. At
    // D11, which is column 3 and row 10, the offsets -2 and -1 lead to column 1 and row 9, hence
    // B10.
    return Bytes().u8(0x2C).u16(row & 0xFFFF).u16(columnField(column, relativeRow, relativeColumn));
}
QByteArray tAreaN(int c1, int r1, int c2, int r2)
{
    return Bytes().u8(0x2D).u16(r1 & 0xFFFF).u16(r2 & 0xFFFF).u16(columnField(c1, Rel, Rel)).u16(columnField(c2, Rel, Rel));
}
// The sheet is given as an index into the EXTERNSHEET entries, not as a sheet number. The default
// is Fix here, unlike in tRef, so a test that wants a relative reference has to say so.
QByteArray tRef3d(int externSheet, int column, int row, bool relative = Fix)
{
    return Bytes().u8(0x3A).u16(externSheet).u16(row).u16(columnField(column, relative, relative));
}
QByteArray tArea3d(int externSheet, int c1, int r1, int c2, int r2)
{
    // Both corners are relative. In a cell's formula they are plain indexes, but in a defined name
    // they are offsets from the cell that uses the name: columns -1 to -1 and rows 0 to 1 read as
    // C11:C12 from D11.
    return Bytes().u8(0x3B).u16(externSheet).u16(r1).u16(r2).u16(columnField(c1, Rel, Rel)).u16(columnField(c2, Rel, Rel));
}
QByteArray tFunc(int number)
{
    // The token has no argument count, so the parser must know from the function number how many
    // operands to take.
    return Bytes().u8(0x41).u16(number);
}
QByteArray tFuncVar(int count, int number)
{
    // The count covers every operand the call takes from the stack. For function 255 that includes
    // the function's name, which is pushed first, so EDATE(A1;2) is written with a count of 3.
    return Bytes().u8(0x42).u8(count).u16(number);
}
QByteArray tAttr(int bits, int data = 0)
{
    return Bytes().u8(0x19).u8(bits).u16(data);
}
QByteArray tName(int number)
{
    // Names are numbered from 1 in the order they were added to the parser, so 0 stands for no
    // name.
    return Bytes().u8(0x43).u16(number).u16(0);
}
QByteArray tNameX(int externSheet, int number)
{
    // The number counts from 1 among the external names of the book that the EXTERNSHEET entry
    // points to: for AddIns, 1 is EDATE and 2 is MYADDIN.
    return Bytes().u8(0x59).u16(externSheet).u16(number).u16(0);
}
QByteArray tErr(int code)
{
    return Bytes().u8(0x1C).u8(code);
}
QByteArray tArray()
{
    // The seven bytes after the code are only filler. The values stand in the extra data behind
    // all the tokens, so a formula with this token also needs the bytes from arrayOf.
    return Bytes().u8(0x60).zeros(7);
}
// The extra data of an array constant of numbers.
QByteArray arrayOf(int columns, int rows, double value)
{
    // Both dimensions are stored less one, so a single value has 0 and 0 in its header. Each value
    // is then led by a type byte, where 0x01 marks a number.
    Bytes bytes;
    bytes.u8(columns - 1).u16(rows - 1);
    for (int i = 0; i < columns * rows; ++i)
        bytes.u8(0x01).f64(value);
    return bytes;
}

// EXTERNSHEET entries of the workbook below.
enum : int {
    // These values are positions in the entries array of the fixture's constructor, so both must
    // be changed together.
    DataSheet = 0,       // own book, sheet 1 ("Data")
    OtherSheet = 1,      // own book, sheet 2 ("Other Sheet")
    FormulaSheet = 2,    // own book, sheet 0, the formulas' own
    AddIns = 3,          // the add-in functions
    OtherWorkbook = 4,   // another workbook
    SheetSpan = 5,       // own book, sheets 0 to 2
    MissingSheet = 6,    // own book, sheet 9
};
// NAME numbers.
enum : int { RateName = 1, LoopName, FarName, MacroName, AboveName, ArrayName, EmptyName, LeftName };

// The length field counts the tokens alone. The extra data follows them uncounted, so a reader
// finds where it begins only by that length.
QByteArray nameRecord(const QString& name, const QByteArray& tokens, int options = 0, const QByteArray& extra = {})
{
    return Bytes().u16(options).u8(0).u8(int(name.size())).u16(int(tokens.size())).zeros(8).u8(0).latin1(name).raw(tokens).raw(extra);
}

// Sets up the parser with the global records a workbook would give it before its formulas are
// read, and offers two routes to a formula's text: parse() from tokens and typed() from what a
// user would enter. Tests compare the printed texts, not the trees themselves.
class TokenParse : public ::testing::Test {
protected:
    TokenParse()
    {
        m_document = makeRef<TSDocument>();
        m_document->setLocale(TSLocale::internalLocale());
        m_document->setUndoManager(&m_undo);
        for (const char* name : {"Sheet1", "Data", "Other Sheet"}) {
            auto sheet = makeRef<TSSheet>(QString::fromLatin1(name));
            m_document->addSheet(sheet.get());
            m_sheets.push_back(sheet);
        }
        // These are last indexes, not counts, so the formulas' sheet starts out ending at Z256.
        // The growth test relies on these exact bounds; the other two sheets keep their default
        // size.
        sheet()->setMaxColumns(25);
        sheet()->setMaxRows(255);

        // The order of the books matters, because the entries below refer to them by position: 0
        // is the workbook itself, 1 the add-in functions and 2 the other workbook.
        m_parser.addSupbook(TSXLSSupbookRecord(readRecord(0x1AE, Bytes().u16(3).u16(0x0401))));
        m_parser.addSupbook(TSXLSSupbookRecord(readRecord(0x1AE, Bytes().u16(1).u16(0x3A01))));
        // No book is passed with an external name; it belongs to the book added last. This loop
        // therefore has to run before the third book is added.
        for (const char* name : {"EDATE", "MYADDIN"})
            m_parser.addExternName(TSXLSExternNameRecord(readRecord(0x23, Bytes().u16(0).u32(0).biffString(QString::fromLatin1(name), 1))));
        m_parser.addSupbook(TSXLSSupbookRecord(readRecord(0x1AE, Bytes().u16(1).biffString("other.xls", 2))));
        // Each entry is a book, a first sheet and a last sheet. The value 0xFFFE stands for no
        // particular sheet, {0, 0, 2} spans all three sheets, and 9 lies beyond them.
        const int entries[][3] = {{0, 1, 1}, {0, 2, 2}, {0, 0, 0}, {1, 0xFFFE, 0xFFFE}, {2, 0, 0}, {0, 0, 2}, {0, 9, 9}};
        Bytes externSheet;
        externSheet.u16(int(std::size(entries)));
        for (const auto& entry : entries)
            externSheet.u16(entry[0]).u16(entry[1]).u16(entry[2]);
        m_parser.setExternSheet(TSXLSExternSheetRecord(readRecord(0x17, externSheet)));

        // The position in this array plus one is the name's number, so the order must match the
        // enum of names. Loop is the second and uses name 2, itself. Seven has further bytes
        // behind its array, which the parser must leave alone instead of taking them for values.
        const QByteArray names[] = {
            nameRecord("Rate", tRef3d(DataSheet, 1, 1)),
            nameRecord("Loop", tName(LoopName) + tInt(1) + op(Add)),
            nameRecord("Far", tArea3d(OtherWorkbook, 0, 0, 1, 1)),
            nameRecord("Macro", {}, 0x000E),
            nameRecord("Above", tRef3d(FormulaSheet, 0, -1, Rel)),
            nameRecord("Seven", tArray(), 0, arrayOf(1, 1, 7.0) + Bytes().latin1("description")),
            nameRecord("Empty", {}),
            nameRecord("Left", tArea3d(DataSheet, -1, 0, -1, 1)),
        };
        for (const QByteArray& name : names)
            m_parser.addName(TSXLSNameRecord(readRecord(0x18, name)));
    }
    ~TokenParse() override
    {
        for (const Ref<TSSheet>& sheet : m_sheets)
            sheet->close();
        m_document->close();
    }

    TSSheet* sheet(int index = 0) const { return m_sheets[size_t(index)].get(); }

    // The formula's text, or "refused: " and the reason.
    QString parse(const QByteArray& tokens, const QByteArray& extra = {}, int column = 3, int row = 10)
    {
        QString reason;
        // The cell's column and row are the base for offsets in shared formulas and in names; by
        // default the cell is D11. The sheet decides whether a 3D reference is printed with a
        // sheet name.
        Ref<TSExpression> tree = m_parser.parseTokens(tokens, extra, {TSXLSBofRecord::BIFF8, sheet(), column, row}, &reason);
        if (!tree)
            return QStringLiteral("refused: ") + reason;
        // A reason is only for a refusal, so a formula that was read must leave it empty.
        EXPECT_TRUE(reason.isEmpty());
        return tree->descriptionWithLocale(m_document->locale());
    }
    // The text the engine's own parser prints for a formula typed into a cell.
    QString typed(const QString& text) const
    {
        Ref<TSExpression> tree = m_document->parser()->parseExpression(QStringLiteral("=") + text, sheet());
        // A string expression counts as text that did not parse. A formula that is nothing but a
        // string literal would be turned away here too, so a typeable case cannot consist of one
        // alone.
        if (!tree || dynamic_cast<TSExprString*>(tree.get()))
            return QStringLiteral("does not parse");
        return tree->descriptionWithLocale(m_document->locale());
    }

    // Declared before the document, which is given its address: members are destroyed in reverse
    // order, so the undo manager outlives the document.
    UndoManager m_undo;
    Ref<TSDocument> m_document;
    std::vector<Ref<TSSheet>> m_sheets;
    TSXLSFormulaParser m_parser;
};

// One text serves twice: it is what the token array must print and, if typeable, also what is
// typed in and must print unchanged. Arguments are separated by semicolons, as the document's
// internal locale prints them.
struct Case {
    const char* what;
    QByteArray tokens;
    const char* text; // as the engine prints it, and as a user would type it
    QByteArray extra = {};
    // False where the engine's parser reads no such text (error constants and missing
    // arguments inside formulas), though the tree holds them.
    bool typeable = true;
};

} // namespace

// Each token array gives the tree that typing its text makes; the cell is D11.
TEST_F(TokenParse, TokenArraysReadAsTheirFormulas)
{
    // The same distances are used before branches of different lengths, such as a two-byte error
    // constant and a one-byte missing argument. The expected trees thus follow from the order of
    // the tokens, not from the jumps.
    const QByteArray ifJump = tAttr(0x02, 7), skip = tAttr(0x08, 3);
    // Some texts differ from a plain listing of the operands. INDIRECT loses a second argument
    // that asks for A1 references, while TEXT, FLOOR and CEILING gain a last one that makes the
    // engine work as Excel does. Brackets appear where precedence needs them even if no Paren
    // token was stored. Offsets wrap within 256 columns: -59 is stored as 197, and 197 plus column
    // 3 is 200, which is GS.
    const Case cases[] = {
        {"operands and operators", tInt(1) + tInt(2) + op(Add), "1+2"},
        {"precedence as stored", tInt(1) + tInt(2) + tInt(3) + op(Mul) + op(Add), "1+2*3"},
        {"typed brackets", tInt(1) + tInt(2) + op(Add) + op(Paren) + tInt(3) + op(Mul), "(1+2)*3"},
        {"brackets a stream without them needs", tInt(1) + tInt(2) + op(Add) + tInt(3) + op(Mul), "(1+2)*3"},
        {"right operand of equal rank", tInt(2) + tInt(3) + tInt(4) + op(Sub) + op(Sub), "2-(3-4)"},
        {"negated sum", tInt(2) + tInt(3) + op(Add) + op(Minus), "-(2+3)"},
        {"numbers, texts, truth values", tNum(2.5) + tStr("a") + op(0x08) + Bytes().u8(0x1D).u8(1) + op(0x08), "2.5&\"a\"&TRUE"},
        {"percent", tInt(50) + op(0x14), "50%"},
        {"IF through its jumps", tRef(0, 0) + tInt(0) + op(Gt) + ifJump + tErr(0x2A) + skip + tInt(1) + skip + tFuncVar(3, 1),
         "IF(A1>0;#N/A!;1)", {}, false},
        {"error constants", tErr(0x07), "#DIV/0!", {}, false},
        {"references to deleted cells", Bytes().u8(0x4A).zeros(4).raw(tInt(1)).u8(Add) + Bytes().u8(0x3D).zeros(10) + op(Add),
         "#REF!+1+#REF!", {}, false},
        {"missing argument", tRef(0, 0) + ifJump + op(MissArg) + skip + tInt(2) + skip + tFuncVar(3, 1), "IF(A1;;2)", {}, false},
        {"SUM of one argument", tArea(0, 0, 0, 2) + tAttr(0x10), "SUM(A1:A3)"},
        {"spaces and volatile marks", tAttr(0x01) + tFunc(63) + tAttr(0x40, 0x0100) + tInt(1) + op(Add), "RAND()+1"},
        {"CHOOSE with its jump table",
         tInt(2) + Bytes().u8(0x19).u8(0x04).u16(2).u16(8).u16(12).u16(16) + tStr("a") + skip + tStr("b") + skip + tFuncVar(3, 100),
         "CHOOSE(2;\"a\";\"b\")"},
        {"fixed-count function", tNum(0.5) + tFunc(15), "SIN(0.5)"},
        {"INDIRECT asking for A1 references by a truth value", tStr("B2") + Bytes().u8(0x1D).u8(1) + tFuncVar(2, 148),
         "INDIRECT(\"B2\")"},
        {"INDIRECT asking for A1 references by a number", tStr("B2") + tInt(1) + tFuncVar(2, 148), "INDIRECT(\"B2\")"},
        {"INDIRECT asking for R1C1 references keeps its formula", tStr("R2C2") + Bytes().u8(0x1D).u8(0) + tFuncVar(2, 148),
         "INDIRECT(\"R2C2\";FALSE)", {}, false},
        {"TEXT reads Excel's codes", tNum(1.5) + tStr("0.00") + tFunc(48), "TEXT(1.5;\"0.00\";TRUE)"},
        {"FLOOR rounds as Excel's", tNum(2.5) + tInt(1) + tFunc(285), "FLOOR(2.5;1;1)"},
        {"CEILING rounds as Excel's", tNum(2.5) + tInt(1) + tFunc(288), "CEILING(2.5;1;1)"},
        {"function the engine lacks", tArea(0, 0, 1, 3) + tInt(1) + tArea(3, 0, 3, 1) + tFunc(40), "DCOUNT(A1:B4;1;D1:D2)"},
        {"absolute and mixed references", tRef(1, 1, Fix) + Bytes().u8(0x44).u16(2).u16(columnField(2, Rel, Fix)) + op(Add),
         "$B$2+$C3"},
        {"shared formula offsets", tRefN(-2, Rel, -1, Rel), "B10"},
        {"shared formula with a fixed column", tRefN(200, Fix, -1, Rel), "$GS10"},
        {"shared formula offsets wrap at the grid's edge", tRefN(-59, Rel, 0, Rel), "GS11"},
        {"shared formula area", tAreaN(-3, -10, 0, 0), "A1:D11"},
        {"3D reference", tRef3d(DataSheet, 1, 1), "Data!$B$2"},
        {"3D area", tArea3d(OtherSheet, 0, 0, 1, 1), "'Other Sheet'!A1:B2"},
        {"3D reference to the formula's own sheet", tRef3d(FormulaSheet, 0, 0, Rel), "A1"},
        {"defined name", tName(RateName) + tInt(2) + op(Mul), "Data!$B$2*2"},
        {"name with a relative reference", tName(AboveName), "D10"},
        {"name with a relative area on another sheet", tName(LeftName), "Data!C11:C12"},
        {"name of an array constant", tName(ArrayName), "7"},
        {"add-in function", tNameX(AddIns, 1) + tRef(0, 0) + tInt(2) + tFuncVar(3, 255), "EDATE(A1;2)"},
        {"add-in function the engine lacks", tNameX(AddIns, 2) + tInt(1) + tFuncVar(2, 255), "MYADDIN(1)"},
        {"macro function", tName(MacroName) + tInt(1) + tFuncVar(2, 255), "MACRO(1)"},
        {"one-value array constant", tArray() + tInt(1) + op(Add), "5+1", arrayOf(1, 1, 5.0)},
        {"array constant behind the areas of tMemArea",
         Bytes().u8(0x26).zeros(4).u16(9).raw(tArea(0, 0, 0, 1)) + tFuncVar(1, 4) + tArray() + op(Add), "SUM(A1:A2)+7",
         Bytes().u16(1).zeros(8).raw(arrayOf(1, 1, 7.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse(c.tokens, c.extra), QString::fromUtf8(c.text));
        if (c.typeable) {
            EXPECT_EQ(typed(QString::fromUtf8(c.text)), QString::fromUtf8(c.text));
        }
    }
}

// What the engine cannot hold as written refuses the whole formula, so that the cell keeps
// its cached value; nothing reads past the bytes.
TEST_F(TokenParse, FormulasTheEngineCannotHoldAreRefused)
{
    // The reasons are compared word for word. A failure inside a name is reported with that name
    // in front, so Far gives its own prefix followed by the reason of the reference it holds. Data
    // cut short is reported alike whether the tokens end early, as with four of a number's eight
    // bytes, or the extra data of an array is absent.
    const struct {
        const char* what;
        QByteArray tokens;
        const char* reason;
        QByteArray extra = {};
    } cases[] = {
        {"no tokens", {}, "The formula is empty."},
        {"a shared formula link", Bytes().u8(0x01).u16(0).u16(0), "The formula has no value of its own."},
        {"an operator without operands", op(Add), "An operator of the formula lacks its operand."},
        {"two values left", tInt(1) + tInt(2), "The formula's tokens leave 2 values."},
        {"a union", tRef(0, 0) + tRef(1, 1) + op(0x10), "Formula token 0x10 not supported!"},
        {"an intersection", tRef(0, 0) + tRef(1, 1) + op(0x0F), "Formula token 0x0F not supported!"},
        {"a code beyond the token table", tInt(1) + op(0x80), "Formula token 0x80 not supported!"},
        {"a function number beyond the map", tInt(1) + tInt(2) + tFunc(400), "Unknown function number 400 in the formula."},
        {"a placeholder function number", tInt(1) + tFuncVar(1, 53), "Unknown function number 53 in the formula."},
        {"more arguments than operands", tInt(1) + tFuncVar(3, 4), "The function SUM lacks its arguments."},
        {"a number cut short", Bytes().u8(0x1F).u32(0), "The formula's tokens are cut short."},
        {"a string cut short", Bytes().u8(0x17).u8(9).u8(0).latin1("abc"), "The formula's tokens are cut short."},
        {"an unknown error code", tErr(0x33), "Unknown error code 0x33 in the formula."},
        {"another workbook", tRef3d(OtherWorkbook, 0, 0), "The formula refers to another workbook."},
        {"several sheets", tRef3d(SheetSpan, 0, 0), "The formula refers to several sheets at once."},
        {"a sheet the workbook lacks", tRef3d(MissingSheet, 0, 0), "The formula refers to a sheet that does not exist."},
        {"an EXTERNSHEET entry beyond the list", tRef3d(40, 0, 0), "The formula refers to a sheet the workbook does not list."},
        {"a name beyond the list", tName(40), "The formula uses name 40, which the workbook does not define."},
        {"a name that uses itself", tName(LoopName), "The name Loop cannot be read: The name Loop refers to itself."},
        {"a name into another workbook", tName(FarName), "The name Far cannot be read: The formula refers to another workbook."},
        {"a name without a formula", tName(EmptyName), "The name Empty cannot be read: The formula has no value of its own."},
        {"an add-in name as a value", tNameX(AddIns, 1) + tInt(1) + op(Add), "The formula uses an external name outside a function call."},
        {"an add-in call without its name", tInt(1) + tFuncVar(1, 255), "An add-in function call lacks the function's name."},
        {"a name of another workbook", tNameX(OtherWorkbook, 1), "The formula uses a name of another workbook."},
        {"an array constant of several values", tArray(), "Array constants of several values are not supported.", arrayOf(2, 1, 1.0)},
        {"an array constant without its values", tArray(), "The formula's tokens are cut short."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // If a formula is read by mistake, parse() returns its text without the prefix, so the
        // failure message shows what it was read as.
        EXPECT_EQ(parse(c.tokens, c.extra), QStringLiteral("refused: ") + QString::fromUtf8(c.reason));
    }
}

// A reference beyond the sheet grows it in the import's steps, and so does an area: a whole
// column stays one, and the steps stop at Excel's last row and column.
TEST_F(TokenParse, ReferencesAndAreasGrowTheSheet)
{
    // Z256 is the last cell within the starting bounds, so nothing may grow yet. The checks after
    // it build on one another, each starting from the size the one before left behind.
    EXPECT_EQ(parse(tRef(25, 255)), "Z256");
    EXPECT_EQ(sheet()->maxColumns(), 25);
    EXPECT_EQ(sheet()->maxRows(), 255);
    // The sheet grows by whole steps, not just up to the reference. Seven steps of 26 columns lead
    // from 25 to 207, the first bound that takes in column 200, and one step of 256 rows leads
    // from 255 to 511.
    parse(tRef(200, 300));
    EXPECT_EQ(sheet()->maxColumns(), 207);
    EXPECT_EQ(sheet()->maxRows(), 511);
    EXPECT_EQ(parse(tArea(0, 0, 0, 65535)), "A1:A65536");
    EXPECT_EQ(sheet()->maxRows(), 65535);
    // The next steps from 207 would be 233 and 259, so the last one is cut to 255, Excel's last
    // column.
    EXPECT_EQ(parse(tArea(0, 0, 255, 0)), "A1:IV1");
    EXPECT_EQ(sheet()->maxColumns(), 255);
    // A 3D reference grows the sheet it names.
    parse(tRef3d(DataSheet, 0, 1000));
    // Only a lower bound is checked, because the size this sheet started with is not set by the
    // fixture.
    EXPECT_GE(sheet(1)->maxRows(), 1000);
}

// A string literal keeps its quotes doubled in the tree and reads back with single ones.
TEST_F(TokenParse, StringLiteralsKeepTheirQuotes)
{
    // The token holds the eight characters with single quotes. Printing has to double the inner
    // ones and add the outer pair, so that the text could be typed in again.
    Ref<TSExpression> tree = m_parser.parseTokens(tStr("say \"hi\""), {}, {TSXLSBofRecord::BIFF8, sheet(), 0, 0});
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->descriptionWithLocale(m_document->locale()), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(tree->stringValueWithLocaleIdentifier(QString()), "say \"hi\"");
}

// Crafted streams stay bounded: deep nesting and names that multiply their work are refused.
TEST_F(TokenParse, DeepAndExplosiveFormulasAreRefused)
{
    // Every Minus wraps the one value on the stack, so the stack never grows while the tree gets
    // 5000 levels deep. A limit on the stack's size would not catch this.
    QByteArray deep = tInt(1);
    for (int i = 0; i < 5000; ++i)
        deep += op(Minus);
    EXPECT_EQ(parse(deep), "refused: The formula is nested too deeply.");

    // Each name uses the next one twice: 2^40 tokens when expanded.
    TSXLSFormulaParser parser;
    // A parser of its own is used so that numbering starts afresh: N0 is name 1, and each N(i)
    // uses name i + 2, the one added right after it.
    const int first = 1;
    for (int i = 0; i < 40; ++i) {
        const int next = first + i + 1;
        // The last name is a plain number, so the chain ends and no name refers to itself. The
        // refusal must come from the amount of work, not from the check for loops.
        const QByteArray tokens = i == 39 ? tInt(1) : tName(next) + tName(next) + op(Add);
        parser.addName(TSXLSNameRecord(readRecord(0x18, nameRecord(QStringLiteral("N%1").arg(i), tokens))));
    }
    QString reason;
    EXPECT_FALSE(parser.parseTokens(tName(first), {}, {TSXLSBofRecord::BIFF8, sheet(), 0, 0}, &reason));
    // The reason names only N0, the name the formula itself uses, and not the chain of names below
    // it.
    EXPECT_EQ(reason, "The name N0 cannot be read: The formula is too long.");
}
