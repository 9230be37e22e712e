#pragma once

#include "KeyedArchiver.h"
#include "Observable.h"
#include "RefCounted.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

class TSExpression;
class TSExprRangeReference;
class TSGraphicObject;
class TSLoaderProtocol;
class TSParser;
class TSResourceManager;
class TSSheet;
class TSStyle;
class TSStyleManager;
class UndoManager;

// The exported key of the current sheet in the user data.
inline const QString TSDocumentUserDataCurrentSheet = QStringLiteral("current sheet");
// Document type names.
inline const QString TSPlenarDocumentType = QStringLiteral("Plenar Document");
inline const QString TSXLSDocumentType = QStringLiteral("Excel Document");
inline const QString TSOpenDocumentType = QStringLiteral("OpenDocument");
inline const QString TSCSVDocumentType = QStringLiteral("CSV Document");

// The workbook: the ordered sheets and what they share (settings, locale, user data, undo
// manager), reader and exporter dispatch, and the loading list.
class TSDocument : public RefCounted, public Observable, public Codable {
public:
    TSDocument();
    ~TSDocument() override;

    // Seconds from 1904-01-01 to 2001-01-01: the default distance of serial day 0 from the
    // reference date.
    static constexpr double DefaultDateOffset = 3061152000.0;
    static QVariantMap createSettings();

    const QString& documentPath() const { return m_documentPath; }
    void setDocumentPath(const QString& path) { m_documentPath = path; }

    const QVariantMap& settings() const { return m_settings; }
    void setSettings(const QVariantMap& settings);
    // The "dateOffset" setting in seconds (the default when absent).
    double dateOffset() const { return m_dateOffset; }

    const QVariantMap& locale() const { return m_locale; }
    void setLocale(const QVariantMap& locale) { m_locale = locale; }
    // Turns typed text into expressions under the workbook's locale (made on first use).
    TSParser* parser();
    void setParser(TSParser* parser);

    // Interns the styles of every sheet.
    TSStyleManager* styleManager() const { return m_styleManager.get(); }
    void setStyleManager(TSStyleManager* manager);
    // The default style of every sheet and of the style manager.
    void setDefaultStyle(TSStyle* style);
    void replaceStyle(TSStyle* oldStyle, TSStyle* newStyle);

    // The embedded files of the workbook's pictures; never null.
    TSResourceManager* resourceManager() const { return m_resourceManager.get(); }
    void setResourceManager(TSResourceManager* manager);

    // The spell checker's tag of this workbook, taken on first use; the words the user told
    // it to ignore belong to the tag.
    int uniqueIdentifier();
    bool hasUniqueIdentifier() const { return m_uniqueIdentifier >= 0; }
    void setUniqueIdentifier(int tag) { m_uniqueIdentifier = tag; }
    QStringList ignoredWords() const;
    void setIgnoredWords(const QStringList& words);

    int documentMode() const { return m_documentMode; }
    void setDocumentMode(int mode) { m_documentMode = mode; }

    // Application data stored with the workbook; an invalid value removes a key.
    const QVariantMap& userData() const { return m_userData; }
    void setUserData(const QVariantMap& userData) { m_userData = userData; }
    void setUserDataValue(const QVariant& value, const QString& key);
    // "userData.<key>" changes one user-data entry with undo; false for other key paths.
    bool setValueForKeyPath(const QVariant& value, const QString& keyPath);

    UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(UndoManager* manager);
    void selfEnableUndoRegistration();
    void selfDisableUndoRegistration();

    // Loading: range references wait for the end of loading to scan their cells.
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    // While a reader fills the workbook, runs of cells down a column that hold the same
    // formula at their own places share it (TSFormulaGroups).
    bool sharesFormulas() const { return m_sharesFormulas; }
    void setSharesFormulas(bool shares) { m_sharesFormulas = shares; }
    class SharingFormulas {
    public:
        explicit SharingFormulas(TSDocument* document) : m_document(document), m_previous(document->sharesFormulas())
        {
            document->setSharesFormulas(true);
        }
        ~SharingFormulas() { m_document->setSharesFormulas(m_previous); }
        SharingFormulas(const SharingFormulas&) = delete;
        SharingFormulas& operator=(const SharingFormulas&) = delete;

    private:
        TSDocument* m_document;
        bool m_previous;
    };
    using RangeUpdate = std::function<void()>;
    void addUpdateRangeReference(TSExpression* reference, RangeUpdate update);
    // A range made while loading scans its cells at finishLoading. A loader makes one per
    // formula that reads a range: a word each, the range telling itself whether it waits.
    void addWaitingRange(TSExprRangeReference* range);
    // Keeps every plain number or text cell that nothing but its row holds as its parts;
    // finishLoading ends with it.
    void compactCells();
    void finishLoading();

    // The sheet list
    const QList<Ref<TSSheet>>& sheets() const { return m_sheets; }
    int count() const { return int(m_sheets.size()); }
    // Raises the range exception for an index outside the list.
    TSSheet* sheetAtIndex(int index) const;
    TSSheet* firstSheet() const;
    TSSheet* firstVisibleSheet() const;
    int indexOfSheet(const TSSheet* sheet) const;
    TSSheet* sheetWithName(const QString& name) const;
    // The stored name of the first sheet the typed pattern matches, ignoring case; * and ?
    // in the pattern are wildcards, stored names match literally.
    QString findSheetName(const QString& pattern) const;
    QList<Ref<TSSheet>> sheetsFrom(const TSSheet* first, const TSSheet* last) const;
    // The first sheet whose graphic list holds the graphic; null for none.
    TSSheet* sheetForGraphicObject(const TSGraphicObject* graphic) const;

    // Page numbering across sheets: the first page number of a sheet (1 for the first
    // sheet) and the number of the workbook's last page.
    int continuedStartPageNumberForSheet(const TSSheet* sheet) const;
    int continuedPageCount() const;

    void addSheet(TSSheet* sheet);
    void insertSheet(TSSheet* sheet, int index);
    void removeSheetAtIndex(int index);
    void moveSheetFromIndex(int from, int to);
    // A copy of the source's settings and row and column attributes. Its cells are not
    // copied yet: that takes the selection's clipboard data.
    TSSheet* duplicateSheet(TSSheet* source, const QString& name, int index);

    QString validatedSheetName(const QString& name) const;
    void validateSheetName(TSSheet* sheet) const;

    // Files. Readers and exporters register under their class name; dispatch to one that
    // is not there fails with {"reason", "detail"}.
    using Reader = std::function<Ref<TSDocument>(const QString& path, QVariantMap* error)>;
    using Exporter = std::function<bool(TSDocument* document, const QString& path, QVariantMap* error)>;
    static void setReader(const QString& readerName, Reader reader);
    static void setExporter(const QString& exporterName, Exporter exporter);
    // The reader class for a path's extension (any case) or a type name; empty for none.
    static QString readerNameForPath(const QString& path, const QString& typeName);
    static Ref<TSDocument> documentAtPath(const QString& path, const QString& typeName, QVariantMap* error);
    // Readers that report progress and warnings take the delegate (which may be null).
    using DelegatingReader =
        std::function<Ref<TSDocument>(const QString& path, TSLoaderProtocol* delegate, QVariantMap* error)>;
    static void setDelegatingReader(const QString& readerName, DelegatingReader reader);
    static Ref<TSDocument> documentAtPath(const QString& path, const QString& typeName, TSLoaderProtocol* delegate,
                                          QVariantMap* error);
    // The native package, for saves and autosaves alike; the type name is not looked at. A
    // failure leaves what was at the path as it was and says why through `error`.
    using Writer = std::function<bool(TSDocument* document, const QString& path, bool autosave,
                                      TSLoaderProtocol* delegate, QVariantMap* error)>;
    static void setWriter(Writer writer);
    bool writeToPath(const QString& path, const QString& typeName, bool autosave, TSLoaderProtocol* delegate,
                     QVariantMap* error = nullptr);
    bool exportToPath(const QString& path, const QString& typeName, QVariantMap* error);
    // Exporters that report what the format cannot hold take the delegate (which may be null).
    using DelegatingExporter =
        std::function<bool(TSDocument* document, const QString& path, TSLoaderProtocol* delegate, QVariantMap* error)>;
    static void setDelegatingExporter(const QString& exporterName, DelegatingExporter exporter);
    bool exportToPath(const QString& path, const QString& typeName, TSLoaderProtocol* delegate, QVariantMap* error);

    // Cuts the links between the workbook and its sheets; the list stays.
    void close();

    // The workbook's part of the native package: sheets, styles, user data, ignored words.
    QString archiveClassName() const override { return QStringLiteral("TSDocument"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    void setSheets(const QList<Ref<TSSheet>>& sheets);
    void announceIndexFrom(int index);
    void registerUndo(std::function<void()> action);

    QString m_documentPath;
    QList<Ref<TSSheet>> m_sheets;
    UndoManager* m_undoManager = nullptr;
    QVariantMap m_settings;
    // Read for every date cell: kept apart from the settings it comes from.
    double m_dateOffset = DefaultDateOffset;
    QVariantMap m_locale;
    Ref<TSParser> m_parser;
    Ref<TSStyleManager> m_styleManager;
    Ref<TSResourceManager> m_resourceManager;
    int m_uniqueIdentifier = -1;
    QVariantMap m_userData;
    int m_documentMode = 0;
    bool m_loading = false;
    bool m_sharesFormulas = false;
    QList<QPair<Ref<TSExpression>, RangeUpdate>> m_updateRangeReference;
    QSet<const TSExpression*> m_waitingRangeReferences; // the same ranges, for the repeat test
    std::vector<Ref<TSExprRangeReference>> m_waitingRanges;
};
