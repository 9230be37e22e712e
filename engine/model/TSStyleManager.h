#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <unordered_map>
#include <vector>

class TSStyle;

// One workbook's interning table: every style a cell, row, column or sheet stores passes
// through addStyle(), so equal styles are one object. A style's identifier in the native
// file is its position in the list. The list made by the constructor does not own its
// styles: a style nothing holds any more leaves every list while it is destroyed, which
// shifts the identifiers behind it. A list read from an archive owns its members until
// cleanUpStyles() replaces it.
class TSStyleManager : public RefCounted, public Codable {
public:
    // A list holding only the default style (identifier 0).
    TSStyleManager();
    ~TSStyleManager() override;

    // The registry of live managers, so a dying style can leave every list.
    static const std::vector<TSStyleManager*>& styleManagers();
    static void addStyleManager(TSStyleManager* manager);
    static void removeStyleManager(TSStyleManager* manager);
    static void removeStyle(TSStyle* style);

    QList<TSStyle*> styles() const;
    int count() const { return int(m_styles.size()); }
    // Replaces the list; the manager does not own what it is given.
    void setStyles(const QList<TSStyle*>& styles);

    TSStyle* defaultStyle() const { return m_defaultStyle.get(); }
    // Interns a non-null style and keeps the interned one.
    void setDefaultStyle(TSStyle* style);

    // The first listed style equal to the argument, else the argument, appended. The caller
    // must not change a style after passing it in. Null gives null (and a log line).
    Ref<TSStyle> addStyle(TSStyle* style);
    // Removes the last entry that is this very object.
    void removeStyleFromList(TSStyle* style);
    void removeAllStyles();

    // The index of the first listed style equal to the argument; -1 when there is none.
    int styleID(const TSStyle* style) const;
    // The style at an index; null outside the list.
    TSStyle* styleWithID(int identifier) const;
    // Keeps the first of every group of equal styles.
    void cleanUpStyles();
    // Old workbooks measured insets without the text's own margin.
    void convertInsets();

    QString description() const;

    QString archiveClassName() const override { return QStringLiteral("TSStyleManager"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    struct Member {
        std::size_t hash = 0;
        int count = 0;
    };
    void install(std::vector<TSStyle*> styles, bool owning);
    void append(TSStyle* style, std::size_t hash);
    // The first entry equal to the style, or null.
    TSStyle* findEqual(const TSStyle* style, std::size_t hash) const;
    void rebuildIndex();
    void mergeDecodedDuplicates();

    std::vector<TSStyle*> m_styles;
    // Equal styles hash alike; each bucket keeps its entries in list order, so its first
    // equal entry is the list's first.
    std::unordered_map<std::size_t, std::vector<TSStyle*>> m_buckets;
    std::unordered_map<const TSStyle*, Member> m_members;
    // First index of each listed object, rebuilt after a removal when next asked.
    mutable std::unordered_map<const TSStyle*, int> m_firstIndex;
    mutable bool m_firstIndexValid = true;
    // The members of a decoded list, held until cleanUpStyles() installs a new list.
    std::vector<Ref<TSStyle>> m_owned;
    // Lists given whole (decoded ones) may hold equal entries until cleanUpStyles(); a list
    // built by addStyle() alone never does, so a listed object is its own interned form.
    bool m_mayHoldDuplicates = false;
    Ref<TSStyle> m_defaultStyle;
};
