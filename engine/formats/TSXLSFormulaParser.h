#pragma once

#include "RefCounted.h"
#include "TSXLSGlobalsRecords.h"

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

class TSExprError;
class TSExpression;
class TSSheet;

// Where a formula's tokens come from and what they resolve against.
struct TSXLSFormulaContext {
    // The BOF version of the workbook; only the BIFF8 layout (0x0600 and later) is read.
    int version = TSXLSBofRecord::BIFF8;
    // The sheet that holds the formula; its workbook resolves 3D references.
    TSSheet* sheet = nullptr;
    // The cell the formula belongs to (0-based), the base of relative references: the
    // FORMULA record's cell, or for a shared formula each cell of its block in turn.
    int columnIndex = 0;
    int rowIndex = 0;
};

// Turns the token array of a FORMULA, SHRFMLA, ARRAY or NAME record into an engine expression
// tree, built with the engine's own node makers, so that the tree prints as the engine's
// parser would have made it from the formula text. One parser serves one import: it collects
// the workbook's SUPBOOK, EXTERNNAME, EXTERNSHEET and NAME records while the globals are read,
// and parses formulas once every sheet exists.
//
// A formula the engine cannot hold as written (an array constant of several values, a
// reference into another workbook or across sheets, a union, a damaged token stream) is
// refused as a whole with a reason; the caller keeps the record's cached value. Parsing never
// raises and never reads outside the bytes it is given.
class TSXLSFormulaParser {
public:
    TSXLSFormulaParser();
    ~TSXLSFormulaParser();

    // The globals, in file order. An EXTERNNAME record belongs to the SUPBOOK added last.
    void addSupbook(const TSXLSSupbookRecord& record);
    void addExternName(const TSXLSExternNameRecord& record);
    void setExternSheet(const TSXLSExternSheetRecord& record);
    // NAME records; name number 1 is the first one added.
    void addName(const TSXLSNameRecord& record);
    int numberOfNames() const { return int(m_names.size()); }

    // The tree of one formula, or null with the reason in `reason` (when given). `tokens` are
    // exactly the formula's tokens; `extraData` the bytes behind them in the record, where
    // array constants keep their values (only what the tokens name is read).
    Ref<TSExpression> parseTokens(QByteArrayView tokens, QByteArrayView extraData, const TSXLSFormulaContext& context,
                                  QString* reason = nullptr) const;

    // The sheet of this workbook that an EXTERNSHEET entry names, or null (another workbook,
    // several sheets, an entry or sheet that does not exist).
    TSSheet* referencedSheet(int externSheetIndex, TSSheet* formulaSheet) const;

    // Token codes the parser gives up on are reported by this text ("Formula token 0x%1 not
    // supported!" with the code in two upper-case hexadecimal digits).
    static QString unsupportedTokenReason(int code);

    // The error value of a BIFF error code (as tErr, BOOLERR and cached formula results hold
    // it), or null for a code Excel does not define.
    static TSExprError* errorForCode(int code);

private:
    class Parse;
    friend class Parse;

    struct Supbook {
        TSXLSSupbookRecord record;
        std::vector<QString> externNames;
    };
    std::vector<Supbook> m_supbooks;
    std::vector<TSXLSNameRecord> m_names;
    std::optional<TSXLSExternSheetRecord> m_externSheet;
};
