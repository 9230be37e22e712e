#pragma once

#include "RefCounted.h"
#include "TSXLSGlobalsHandler.h"
#include "TSXLSGlobalsRecords.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

class QElapsedTimer;
class TSCell;
class TSChangeController;
class TSDocument;
class TSExpression;
class TSFormatter;
class TSLoaderProtocol;
class TSSheet;
class TSStyle;
class TSXLSDimensionsRecord;
class TSXLSFormulaParser;
class TSXLSFormulaRecord;
class TSXLSReader;
class TSXLSRecord;
class TSXLSXfRecord;

// Opens an Excel 97 workbook (BIFF8 in a compound document) as a new workbook: the globals
// first (sheets, date system, palette, fonts, number formats, cell formats, shared strings),
// then every sheet twice, layout and constant cells before formulas, so that every sheet and
// every constant exists when the first formula is set. All cells are set within one change
// transaction that fires once at the end. A file named .xls that is no compound document is
// read as tab-separated Latin-1 text.
//
// A one-shot worker on the caller's thread; registered with TSDocument as "TSXLSLoader".
class TSXLSLoader : public RefCounted, private TSXLSGlobalsHandler {
public:
    TSXLSLoader();
    ~TSXLSLoader() override;

    // The file's workbook, or null with {"reason", "detail"} in `error` when one is given.
    // A file that cannot be opened answers null without an error dictionary.
    static Ref<TSDocument> documentWithPath(const QString& path, TSLoaderProtocol* delegate, QVariantMap* error);
    // The same for the bytes of a whole file. The loader lets go of its copy once it has the
    // workbook stream, so a caller that moves the bytes in does not hold the file twice.
    Ref<TSDocument> documentWithData(QByteArray file, TSLoaderProtocol* delegate, QVariantMap* error);

    // Off, every formula cell keeps the result the file has cached for it, as if its tokens
    // did not parse: what Excel computed, to hold the engine's own results against.
    bool readsFormulas() const { return m_readsFormulas; }
    void setReadsFormulas(bool reads) { m_readsFormulas = reads; }

    // Failure reasons.
    static const QString NotExcelFileReason;
    static const QString NotExcel97Reason;
    static const QString ProtectedReason;
    static const QString CannotOpenReason;
    static const QString UnknownErrorReason;
    static const QString DamagedReason;
    static const QString CannotReadReason;
    // What the user can do about a workbook that could not be read.
    static const QString DamagedAdvice;
    static const QString UnreadableDetail;
    static const QString NoSheetsReason;
    // What the log says when an import ends with an exception.
    static const QString DamagedLogMessage;

    // An Excel number-format code as the closest engine formatter; never null. The locale
    // (a parser locale) gives the date ordering of the code "m/d".
    static Ref<TSFormatter> formatterForString(const QString& code, const QVariantMap& locale = {});
    // A TSDateFormatter whose en_US pattern is the given one, or null.
    static Ref<TSFormatter> dateFormatterForString(const QString& pattern);
    // The formatter of one of Excel's built-in format indexes, or null for an index without one.
    static Ref<TSFormatter> builtInFormatterAtIndex(int index);
    // The engine line style of an Excel border style, 0 for none.
    static int mapExcelLineStyle(int excelStyle);
    // Twips and 1/256 characters to points, rounded to 1/100 point.
    static float roundedPoints(float points);

    // Lookups of the globals, for the sheet passes (and tests).
    TSDocument* document();
    TSChangeController* changeController();
    QString sharedStringAtIndex(quint32 index) const;
    bool hasSharedStringAtIndex(quint32 index) const { return index < quint32(m_sharedStrings.size()); }
    const TSXLSXfRecord* extendedFormatAtIndex(int index) const;
    TSStyle* styleOfExtendedFormat(int index) const;
    // Excel colour index to colour; invalid for an index outside the map.
    QColor colorAtIndex(int index) const;
    // Excel font indexes skip 4.
    std::optional<QFont> fontAtIndex(int index) const;
    QColor fontColorAtIndex(int index) const;
    // The stored formatter of a format index, else the general formatter.
    TSFormatter* formatAtIndex(int index) const;
    double dateOffset() const { return m_dateOffset; }
    int codepage() const { return m_codepage; }
    int version() const { return m_version; }
    TSLoaderProtocol* delegate() const { return m_delegate; }

private:
    class SheetPass;
    class LayoutPass;
    class FormulaPass;
    struct Boundsheet {
        TSXLSBoundsheetRecord record;
        Ref<TSSheet> sheet;
        std::optional<qint64> lastUsedRow; // from the sheet's DIMENSIONS record
    };

    Ref<TSDocument> importFile(QByteArray& file, QVariantMap* error);
    void fail(QVariantMap* error, const QString& reason, const QString& detail = QString());
    Ref<TSDocument> readTextFile(const QByteArray& file, QVariantMap* error);
    // Pass 1 over every sheet, then pass 2 over every sheet.
    void readSheets(TSXLSReader& reader);
    void finishImport();
    void reportProgress(float progress);

    // Globals (TSXLSGlobalsHandler).
    void handleRecord(const TSXLSRecord& record) override;
    void handleBoundsheet(const TSXLSBoundsheetRecord& record) override;
    void handleCodepage(const TSXLSCodepageRecord& record) override;
    void handleDateMode(const TSXLSDateModeRecord& record) override;
    void handleFont(const TSXLSFontRecord& record) override;
    void handleFormat(const TSXLSFormatRecord& record) override;
    void handlePalette(const TSXLSPaletteRecord& record) override;
    bool handleXf(const TSXLSXfRecord& record) override;
    void handleSharedStrings(const QStringList& strings) override;
    void handleSupbook(const TSXLSSupbookRecord& record) override;
    void handleExternSheet(const TSXLSExternSheetRecord& record) override;
    void handleExternName(const TSXLSExternNameRecord& record) override;
    void handleName(const TSXLSNameRecord& record) override;
    void handleProtect(bool isProtected) override;
    void handlePassword() override;

    // Fonts and styles (TSXLSLoaderStyles.cpp).
    void buildFonts();
    void buildFont(const TSXLSFontRecord& record);
    void buildStyles();
    TSStyle* buildStyleAtIndex(int index);
    void warnAlignment(const char* which, int code, const char* solution);

public:
    // Applies an XF record's lock flag and style to a cell, a whole row (column -1), a whole
    // column (row -1) or the sheet (both -1); grows the sheet for the position.
    void handleXfRecordSetting(int xfIndex, TSSheet* sheet, int column, int row);
    // The same for the cell at (column, row), which the sheet holds already.
    void handleXfRecordSettingOfCell(int xfIndex, TSSheet* sheet, TSCell* cell, int column, int row);
    // Raises the sheet's limits in steps of 26 columns and 256 rows until the position fits.
    static void growSheet(TSSheet* sheet, int column, int row);
    // The node a number becomes in a cell of the given format: a percentage, a date, a time
    // or a plain number. A number in a text format stays a number, as it is in the file.
    Ref<TSExpression> expressionForNumber(double value, const TSFormatter* format) const;
    // Whether expressionForNumber gives a plain number node for every value under the format.
    static bool isPlainNumberFormat(const TSFormatter* format);
    // The formula of a cell's tokens (`extraData`: the record's bytes behind them), or null
    // when they do not parse; the cell then keeps its cached result.
    Ref<TSExpression> parseFormula(QByteArrayView tokens, QByteArrayView extraData, TSSheet* sheet, int column, int row);
    void addCalculatedCell(TSCell* cell);

private:
    TSLoaderProtocol* m_delegate = nullptr;
    Ref<TSDocument> m_document;
    Ref<TSChangeController> m_changeController;
    int m_version = 0;
    std::vector<Boundsheet> m_boundsheets;
    QStringList m_sharedStrings;
    std::vector<std::unique_ptr<TSXLSXfRecord>> m_extendedFormats;
    std::vector<Ref<TSStyle>> m_xfStyles;
    std::vector<char> m_xfBuilding;
    // Keeps the SUPBOOK, EXTERNNAME, EXTERNSHEET and NAME records for the formulas.
    std::unique_ptr<TSXLSFormulaParser> m_formulaParser;
    QList<QColor> m_colorMap;
    std::vector<TSXLSFontRecord> m_fontRecords;
    QList<QFont> m_fonts;
    QList<QColor> m_fontColors;
    int m_codepage = 1200;
    QHash<int, Ref<TSFormatter>> m_formats;
    QList<QSizeF> m_paperSizes;
    std::vector<Ref<TSCell>> m_calculatedCells;
    bool m_error = false;
    // Damage the compound document showed without stopping its reading.
    QString m_structureDamage;
    bool m_password = false;
    bool m_protect = false;
    bool m_updateTransient = false;
    bool m_readsFormulas = true;
    bool m_hasDefColWidthRecord = false;
    double m_dateOffset = 0.0;
    bool m_hasDateMode = false;
    quint64 m_fileSize = 0;
    // Progress: the pass's share of the whole and the clock of the last report.
    float m_progressBase = 0.0f;
    float m_progressScale = 1.0f;
    std::unique_ptr<QElapsedTimer> m_progressClock;
    qint64 m_lastProgress = -1;
};
