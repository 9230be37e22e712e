#pragma once

#include "KeyedArchiver.h"

#include <QVariantMap>

// A workbook as the metadata importer decodes it: its user data alone. Nothing of the model is
// built, and the user data comes as plain property-list values: an object stored in it (a
// named style) is left out without being built.
class TSDocumentMetadataProxy : public Codable {
public:
    // The workbook's archived class name, which the importer decodes as this class.
    static const QString ArchivedClassName;

    const QVariantMap& userData() const { return m_userData; }
    void setUserData(const QVariantMap& userData) { m_userData = userData; }

    QString archiveClassName() const override { return ArchivedClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // User data that is not a dictionary fails the decode.
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QVariantMap m_userData;
};
