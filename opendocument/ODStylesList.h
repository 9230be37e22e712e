#pragma once

#include "ODObject.h"

#include <QHash>
#include <QSet>

#include <unordered_map>
#include <utility>
#include <vector>

class ODStyle;

// A list of styles that keeps one copy of every distinct style and names what it
// accepts: the base name (the style's provisional name) followed by a counter, counted
// per family from 1, across all data styles from 100. The list and its root's children
// correspond one to one. Equal styles are found through a hash of their structure, so
// offering one style per cell stays linear.
class ODStylesList : public ODObject {
public:
    ODStylesList();
    ~ODStylesList() override;

    const std::vector<Ref<ODStyle>>& styles() const { return m_styles; }

    // The style that is in the list afterwards: the first equal one that was there, or
    // the given style, named and appended. Callers replace their reference by it.
    Ref<ODStyle> addStyle(const Ref<ODStyle>& style);
    // addStyle for a caller that knows the class: an equal style is of the same class.
    template <typename T>
    Ref<T> addStyleOfClass(const Ref<T>& style)
    {
        return Ref<T>(static_cast<T*>(addStyle(style).get()));
    }

    // Puts the new style, unnamed, just before the first style equal to the existing
    // one; does nothing when there is none.
    void insertStyle(const Ref<ODStyle>& style, const ODStyle* existing);
    // The same for many pairs at once, in one pass over the list; each existing style
    // must be in the list.
    void insertStylesBefore(const std::vector<std::pair<Ref<ODStyle>, const ODStyle*>>& pairs);

protected:
    ODStylesList(const QString& rootName, bool namesStyles);

private:
    ODStyle* findEqual(const ODStyle& style, std::size_t hash);
    int countStylesLike(const ODStyle& style) const;
    void noteAdded(ODStyle* style);
    void rebuildIndex();

    bool m_namesStyles;
    std::vector<Ref<ODStyle>> m_styles;
    QSet<const ODStyle*> m_members;
    // Hash of each style as it was when the list took it, in list order per bucket.
    std::unordered_map<std::size_t, std::vector<ODStyle*>> m_index;
    QHash<QString, int> m_familyCounts;
    int m_numberStyleCount = 0;
    // Counts of styles whose names begin with a base name, kept for the bases asked for;
    // the flag leaves data styles out.
    mutable QHash<std::pair<QString, bool>, int> m_prefixCounts;
};
