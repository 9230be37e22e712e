#pragma once

#include "ODContentEvent.h"
#include "RefCounted.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QSizeF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TSChangeController;
class TSDocument;
class TSExpression;
class TSFormatter;
class TSLine;
class TSLoaderProtocol;
class TSParser;
class TSSheet;
class TSStyle;
class TSXMLDocument;
class TSXMLElement;
class ZIPArchive;

// Reads an OpenDocument spreadsheet package (.ods) into a new workbook: "styles.xml" for the
// named styles, data styles and page layouts, "content.xml" for the automatic styles and the
// tables. The content is inflated and parsed on threads of their own (ODContentReader) and
// comes row by row, so a large sheet never sits in memory as one XML tree, while the workbook
// is built here on the caller's thread. Each table element fills the sheet made for it;
// formulas are stored once every sheet exists, so references to later sheets resolve.
class ODLoader : public RefCounted {
public:
    // Beyond these a sheet does not grow; what lies further is reported and left out.
    static constexpr int MaximumRows = 1048576;
    static constexpr int MaximumColumns = 16384;

    ODLoader();
    ~ODLoader() override;

    // The workbook, or null when the path is no zip archive, has no "content.xml", or that
    // member is no spreadsheet, not well-formed or asks for more cells than the budget; then
    // `error` (when given) says why.
    static Ref<TSDocument> documentWithPath(const QString& path, TSLoaderProtocol* delegate,
                                            QVariantMap* error = nullptr);

    // The limits of this load (the constants above unless set).
    int maximumRows() const { return m_maximumRows; }
    void setMaximumRows(int rows) { m_maximumRows = rows; }
    int maximumColumns() const { return m_maximumColumns; }
    void setMaximumColumns(int columns) { m_maximumColumns = columns; }
    // The cells this load may create (TSCellBudget::budget() unless set).
    qint64 cellBudget() const { return m_cellBudget; }
    void setCellBudget(qint64 cells) { m_cellBudget = cells; }
    // Why the last load failed ({"reason"} and maybe {"detail"}); empty after a success.
    const QVariantMap& error() const { return m_error; }

    TSLoaderProtocol* delegate() const { return m_delegate; }
    void setDelegate(TSLoaderProtocol* delegate) { m_delegate = delegate; }
    void setProgress(float progress);

    Ref<TSDocument> loadWithArchive(ZIPArchive* archive);
    // The same from the two members' bytes; empty styles read as a package without them.
    Ref<TSDocument> loadWithData(const QByteArray& content, const QByteArray& styles);

    // A table's page set-up as its table style, master page and page layout give it, in
    // points; -1 (or an empty size) where the file says nothing. The sheet's print settings
    // take it over the OpenDocument page defaults.
    struct PageSetup {
        int orientation = -1; // 0 portrait, 1 landscape
        QSizeF paperSize;
        float topMargin = -1.0f;
        float bottomMargin = -1.0f;
        float leftMargin = -1.0f;
        float rightMargin = -1.0f;
    };
    // The page set-up read for a sheet of the last load; null for a sheet without one.
    const PageSetup* pageSetup(const TSSheet* sheet) const;

    // What the style phase found, by name (after a load).
    TSStyle* cellStyle(const QString& name) const;
    TSFormatter* formatter(const QString& name) const;

    // Formula text in the engine's notation: "of:=SUM([.A1:.B3])" gives "=SUM(A1:B3)";
    // empty without "=".
    static QString parseFormula(const QString& formula);
    // The cells a formula's references name at their corners, with the sheet each names
    // (empty for the formula's own), 0-based.
    struct ReferenceCorner {
        QString sheet;
        int column = 0;
        int row = 0;
    };
    static std::vector<ReferenceCorner> referenceCorners(const QString& formula);
    // "2008-02-29" or "2008-02-29T13:45:00" at GMT; invalid when unreadable.
    static QDateTime parseDate(const QString& text);
    // A duration "PT13H05M00S" as a time of the workbook's day 0 (1899-12-30) at GMT; a
    // leading "-" is ignored. Invalid when unreadable.
    static QDateTime parseTime(const QString& text);

    // Conversions of attribute values.
    static float floatFromString(const QString& text);
    static int intFromString(const QString& text, int defaultValue);
    static bool boolFromString(const QString& text, bool defaultValue);
    static bool boolFromString(const QString& text, const QString& trueValue, bool defaultValue);
    // "#rrggbb"; invalid for anything else ("transparent" without a message).
    static QColor colorForString(const QString& text);
    // "0.035cm solid #000000": thin, medium, thick or double by width and style; null for "none".
    static TSLine* lineFromString(const QString& text);

private:
    struct Table;
    struct PendingFormula;

    // Whether the package's manifest lists the member as encrypted.
    static bool isEncrypted(ZIPArchive* archive, const QString& member);
    // Reads the styles, then the content that `readContent` hands out.
    Ref<TSDocument> load(const QByteArray& styles, const ODContentSource& readContent);
    // One step of the walk of "content.xml".
    void handle(const ODContentEvent& event);
    void beginSpreadsheet(TSXMLElement* automaticStyles);
    void createTable(TSXMLElement* table);
    PageSetup readPageSetup(const TSXMLElement* table) const;
    static void applyPageSetup(TSSheet* sheet, const PageSetup& setup);
    void finishTable();
    void parseColumn(TSXMLElement* column);
    void parseRow(const ODRowRecord& row);
    struct RowPlan;
    // How the cells of a row element go in, decided once for all the rows it repeats.
    RowPlan planRow(const ODRowRecord& row, TSStyle* rowStyle);
    // `skip`: the run stores nothing, its positions showing what they should already.
    void parseCell(const ODCellRun& cell, int row, bool skip);
    bool growSheetToColumn(int column);
    bool growSheetToRow(int row);
    void warnLimit(bool rows);
    // Counts one stored cell position; throws once the budget is passed.
    void spendCell();
    // Keeps a formula text for storeFormulas.
    void keepFormula(TSSheet* sheet, int column, int row, const QString& text);
    void storeFormulas();
    // Grows the sheet to take a cell a formula names, within the import's limits.
    void fitSheet(TSSheet* sheet, int column, int row) const;
    void checkExpression(TSExpression* expression, TSSheet* sheet, int column, int row);
    // What the engine needs of a parsed formula to compute as this format means it: the
    // format codes of TEXT, the names of functions it lacks.
    static void adaptExpression(TSExpression* expression);
    // The day of serial number 0 the file names ("table:null-date"), in place of 1899-12-30.
    void setNullDate(const QString& text);
    Ref<TSExpression> valueExpression(const ODCellRun& cell) const;
    TSStyle* adjustedStyle(TSStyle* style, ODCellRun::ValueKind valueKind);
    TSStyle* internedStyle(TSStyle* style);
    // The interned style a cell of that style and kind of value shows.
    TSStyle* targetStyle(TSStyle* style, ODCellRun::ValueKind kind);
    struct NamedStyle {
        TSStyle* style = nullptr;
        bool unlocked = false;
    };
    // The cell style of that name and whether it unlocks its cells.
    NamedStyle namedStyle(const QString& name);

    // The style phase.
    void parseStyles(TSXMLElement* automaticStyles);
    void parseStyleContainer(TSXMLElement* container, bool withDefaultStyles);
    void parseDefaultStyle(TSXMLElement* element);
    void parseStyle(TSXMLElement* element);
    Ref<TSStyle> applyCellProperties(Ref<TSStyle> style, const QString& name, TSXMLElement* element);
    // The family a font of the file is shown in; one warning per family that nothing fits.
    QString shownFontFamily(const QString& family);

    // Data styles.
    void parseNumberStyle(TSXMLElement* element);
    void parseCurrencyStyle(TSXMLElement* element);
    void parsePercentStyle(TSXMLElement* element);
    void parseTextStyle(TSXMLElement* element);
    void parseDateStyle(TSXMLElement* element);
    void parseTimeStyle(TSXMLElement* element);

    TSLoaderProtocol* m_delegate = nullptr;
    Ref<TSParser> m_formulaParser;
    // The load's one change transaction, open while the cells go in.
    Ref<TSChangeController> m_controller;
    Ref<TSChangeController> m_constantController;
    Ref<TSDocument> m_document;
    Ref<TSXMLDocument> m_stylesDocument;
    // Why "styles.xml" was refused, as a reader's error; empty unless it was.
    QVariantMap m_stylesRefusal;
    TSXMLElement* m_stylesRoot = nullptr;
    QHash<QString, Ref<TSStyle>> m_cellStyles;
    QHash<QString, TSXMLElement*> m_styles;
    QSet<QString> m_unlocked;
    QSet<QString> m_warnedFonts;
    QHash<QString, Ref<TSFormatter>> m_formatters;
    QHash<QString, TSXMLElement*> m_pageLayoutStyles;
    QHash<QString, TSXMLElement*> m_masterPageStyles;
    std::unique_ptr<Table> m_table;
    std::vector<std::pair<Ref<TSSheet>, bool>> m_protection;
    QHash<const TSSheet*, PageSetup> m_pageSetups;
    std::vector<PendingFormula> m_formulas;
    std::vector<Ref<TSSheet>> m_formulaSheets;
    QString m_formulaCharacters;
    // The farthest column and row that formulas name on other sheets, by lower-case name.
    QHash<QString, std::pair<int, int>> m_referencedExtents;
    QHash<QPair<const TSStyle*, int>, Ref<TSStyle>> m_adjustedStyles;
    // The content's automatic styles, which m_styles points into.
    Ref<TSXMLElement> m_contentStyles;
    // The row style read last: its height and whether a page starts at its rows.
    struct RowStyle {
        const TSXMLElement* element = nullptr;
        bool automatic = true;
        float height = 0.0f;
        bool pageBreak = false;
    } m_rowStyle;
    QHash<const TSStyle*, Ref<TSStyle>> m_internedStyles;
    QString m_lastStyleName;
    struct LastTarget {
        TSStyle* style = nullptr;
        TSStyle* target = nullptr;
    };
    std::array<LastTarget, ODCellRun::ValueKinds> m_lastTargets{};
    NamedStyle m_lastNamedStyle;
    float m_reportedProgress = 0.0f;
    int m_maximumRows = MaximumRows;
    int m_maximumColumns = MaximumColumns;
    qint64 m_cellBudget;
    qint64 m_cellsStored = 0;
    QVariantMap m_error;
    // Why the package member could not be read, from the reading thread.
    QString m_readError;
};
