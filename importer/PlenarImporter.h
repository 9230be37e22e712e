#pragma once

#include <QString>

class QByteArray;
class QIODevice;
#include <QStringList>
struct PlenarMetadataAttributes;

// One import of one native workbook package: the properties the user gave the workbook, from
// its archive, and the text of its sheets, from its cell content, as far as the workbook's
// search-index setting ("spotlight") allows. Lives for one call of GetMetadataForFile.
class PlenarImporter {
public:
    // Sets the text content to an empty text.
    PlenarImporter(const QString& path, const QString& contentTypeUTI, PlenarMetadataAttributes* attributes);
    PlenarImporter(const PlenarImporter&) = delete;
    PlenarImporter& operator=(const PlenarImporter&) = delete;

    // False when the package's archive or cell content could not be read; what was reported
    // before then stays reported.
    bool import();
    bool _extractMetadataFromArchive();
    bool _parseMetadataFromContent();

    // The two steps over the members' bytes.
    bool extractMetadataFromArchiveData(const QByteArray& archive);
    bool parseMetadataFromContentDevice(QIODevice& content);

    // The content type the host named (kept, not needed: the importer reads one type).
    const QString& contentTypeUTI() const { return m_contentTypeUTI; }
    // The search-index setting: bit 0 allows the properties, bit 1 the cell text.
    int spotlightSearch() const { return m_spotlightSearch; }

    // An archive larger than this is not read: a workbook's archive holds no cells and stays
    // far smaller.
    static constexpr qint64 MaximumArchiveSize = qint64(64) << 20;

private:
    void setText(const char* key, const QString& text);
    void setTextList(const char* key, const QStringList& texts);

    QString m_contentTypeUTI;
    PlenarMetadataAttributes* m_attributes;
    QString m_packagePath;
    QString m_contentPath;
    QString m_archivePath;
    int m_spotlightSearch = 3;
};
