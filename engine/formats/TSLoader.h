#pragma once

#include "RefCounted.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <array>
#include <memory>
#include <vector>

class TSCell;
class TSCellValue;
class TSDocument;
class TSExpression;
class TSLoaderProtocol;
class TSParser;
class TSSharedLiterals;
class TSSheet;
class TSStyle;
class TSXMLElement;

// Reads a native package (see TSSaver) of any version into a new workbook: the archive
// gives the workbook without its cells, then "content.xml" is read in two passes. The
// structure pass makes rows, columns, cells, merged blocks, comments and lock flags of every
// sheet; only then does the content pass set values and parse formulas, so every cell a
// formula names exists. Rows are taken out of the element tree as soon as they are read,
// so the tree never holds the whole file.
class TSLoader {
public:
    TSLoader();
    ~TSLoader();
    TSLoader(const TSLoader&) = delete;
    TSLoader& operator=(const TSLoader&) = delete;

    // Null, with the error left alone, for a path that is no package folder.
    static Ref<TSDocument> documentWithPath(const QString& path, TSLoaderProtocol* delegate, QVariantMap* error);

    void setPath(const QString& path) { m_path = path; }
    void setDelegate(TSLoaderProtocol* delegate) { m_delegate = delegate; }
    // The whole load from the package folder.
    Ref<TSDocument> loadDocumentError(QVariantMap* error);
    // A load from the two members' bytes (a null archive counts as missing); resources are
    // not read.
    Ref<TSDocument> loadWithData(const QByteArray& archive, const QByteArray& content, QVariantMap* error);
    // Limits the cells, rows, columns and merged positions the content may make; beyond it the
    // load fails with the budget's reason. The cell budget of every load unless set; below 0
    // there is no limit.
    void setMaximumCells(qint64 cells) { m_maximumCells = cells; }
    // Likewise for the row and column indexes the content may name.
    void setMaximumIndex(int index) { m_maximumIndex = index; }

    int version() const { return m_version; }
    void setProgress(float progress);

    static constexpr int NewestVersion = 10500;
    // The members read whole (the archive and each embedded file) hold at most this many
    // bytes; a package with a larger one is refused before it is read.
    static constexpr qint64 MaximumMemberSize = qint64(512) << 20;
    static QVariantMap oversizedError(const QString& member, qint64 size);
    static const QString& damagedReason();       // "It is heavily damaged!"
    static const QString& newerVersionReason();  // "It is created with a newer version of Plenar!"
    static const QString& parseErrorReason();    // "Error parsing document!"
    // What a user can do about a damaged package, and about its cell data cut short.
    static const QString& damagedPackageDetail();
    static const QString& damagedContentDetail();

    struct Content;
    struct RowContent;

private:
    friend class TSLoaderContentHandler;

    Ref<TSDocument> load(const QByteArray* archive, const QByteArray* legacyDocument, const QByteArray* legacyStyles,
                         const QByteArray* content, QVariantMap* error);
    void decodeArchive(const QByteArray& archive);
    void setStyles(const QList<TSStyle*>& styles);
    TSStyle* styleWithID(int identifier) const;

    // Structure pass, one element at a time as the reader gives them.
    void beginSheet(const TSXMLElement* element);
    void parseColumn(const TSXMLElement* element);
    void parseRow(const TSXMLElement* element);
    void parseCell(const TSXMLElement* element, int repetition);
    // Content pass.
    void parseContent();
    void parseCellContent(const Content& cell, TSSheet* sheet, int row);
    // Content that reads no other cell: a text, number, date or truth value.
    bool isConstant(const Content& cell) const;
    void contentExpression(const Content& cell, Ref<TSExpression>* expression, TSCellValue* value);
    // The shared formula of the cells above where the text is that formula at this place.
    Ref<TSExpression> continuedFormula(const QString& text) const;
    Ref<TSExpression> parseFormula(const QString& text);
    void repairMergedReferences(Ref<TSExpression>& expression);
    void addCalculatedCell(TSCell* cell);
    void countCells(qint64 cells);
    void checkIndex(int index) const;

    QString m_path;
    // The content member of the package at m_path, read in pieces by load.
    QString m_contentPath;
    TSLoaderProtocol* m_delegate = nullptr;
    Ref<TSParser> m_formulaParser;
    Ref<TSDocument> m_document;
    TSSheet* m_sheet = nullptr;
    // The literals the formulas of the sheet being read share.
    std::unique_ptr<TSSharedLiterals> m_literals;
    int m_columnIndex = 0;
    int m_rowIndex = 0;
    int m_version = 0;
    bool m_legacyStyles = false;
    std::vector<Ref<TSStyle>> m_styleArray;
    std::vector<Ref<TSCell>> m_calculatedCells;
    bool m_updateTransient = false;
    qint64 m_maximumCells;
    qint64 m_cells = 0;
    float m_lastProgress = -1.0f;
    int m_maximumIndex = -1;
    std::vector<RowContent> m_rows;
    // The workbook's sheets by their case-folded names, and those the content has filled.
    QHash<QString, TSSheet*> m_sheetsByName;
    QSet<const TSSheet*> m_sheetsRead;
    // Merged blocks made while reading, per sheet: {from column, from row, to column, to row}.
    QHash<const TSSheet*, std::vector<std::array<int, 4>>> m_mergedBlocks;
};
