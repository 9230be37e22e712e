#pragma once

#include "TSStandardFormatter.h"

// The text format: numbers show as in the general format; cells whose style carries it keep
// typed input as text.
class TSTextFormatter : public TSStandardFormatter {
public:
    TSFormatterKind kind() const override { return TSFormatterKind::Text; }
    TSTextFormatter();
    ~TSTextFormatter() override;

    // The one shared instance of the text format.
    static TSTextFormatter* formatter();
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);

    QStringList archiveClassChain() const override;

protected:
    Ref<TSFormatter> makeEmpty() const override;
};
