#pragma once

#include "RefCounted.h"

#include <QList>
#include <QString>

class AttributedString;
class PLNamedStyle;
class TSDocument;
class TSStyle;

// The workbook's library of named styles, kept in its user data under "styles" as a list of
// entries in the order the styles drawer shows them. Entry 0 of every library made here is
// the "Default" entry, bound to the workbook's default style.
class PLStyleLibrary {
public:
    static inline const QString UserDataKey = QStringLiteral("styles");

    static QList<Ref<PLNamedStyle>> entries(const TSDocument* document);
    static void setEntries(TSDocument* document, const QList<Ref<PLNamedStyle>>& entries);
    // The set-up when a model is installed: a library with the Default entry alone where
    // there is none; otherwise the loaded one with the Default entry bound to the default
    // style again and every entry dropped whose style is equal to one met before.
    static void prepare(TSDocument* document);
    // "Default" in dark grey.
    static AttributedString defaultName();

    // Look-ups from the first entry: by the very style object, and by the name's text.
    static PLNamedStyle* entryForStyle(const TSDocument* document, const TSStyle* style);
    static PLNamedStyle* entryForName(const TSDocument* document, const QString& name);
};
