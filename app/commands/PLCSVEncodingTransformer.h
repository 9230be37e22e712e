#pragma once

#include "ValueTransformer.h"

#include <QMap>
#include <QString>
#include <QStringList>

// "CSVEncodingTransformer": the text-encoding number of the CSV settings (the numbers
// TSTextCodec reads) to the name of the encoding, and back. Numbers and texts outside the
// table are the installation-specific encoding (65536). The names are not localised.
class PLCSVEncodingTransformer : public ValueTransformer {
public:
    PLCSVEncodingTransformer();

    QMetaType transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;

    // The names, in ascending order of their texts: what a list of encodings offers.
    QStringList values() const;
    const QMap<quint32, QString>& mapping() const { return m_mapping; }
    void setMapping(const QMap<quint32, QString>& mapping) { m_mapping = mapping; }
    void buildMapping();

    static constexpr quint32 InstallationSpecific = 65536;

private:
    QMap<quint32, QString> m_mapping;
};
