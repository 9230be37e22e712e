// What the views read of a sheet beyond the model's own answers.

#include "TSSheet.h"

#include "PrintInfo.h"

#include <cmath>

float TSSheet::maxColumnWidth() const
{
    const PrintInfo& setup = pageSetup();
    return std::trunc(float(setup.scaledPaperSize().width()) - (setup.leftMargin() + setup.rightMargin()));
}

// Searching a whole sheet runs through a selection over all its cells, which the editing
// commands provide; until a search is installed nothing is found and nothing replaced.
namespace {
TSSheet::Search& installedSearch()
{
    static TSSheet::Search search;
    return search;
}
} // namespace

void TSSheet::setSearch(Search search)
{
    installedSearch() = std::move(search);
}

_TSPoint TSSheet::findNext(const QString& text, _TSPoint start, unsigned options) const
{
    const Search& search = installedSearch();
    return search.findNext ? search.findNext(this, text, start, options) : TSNotFoundPoint;
}

_TSPoint TSSheet::findPrevious(const QString& text, _TSPoint start, unsigned options) const
{
    const Search& search = installedSearch();
    return search.findPrevious ? search.findPrevious(this, text, start, options) : TSNotFoundPoint;
}

unsigned TSSheet::replaceAll(const QString& text, const QString& replacement, unsigned options, _TSPoint* last)
{
    const Search& search = installedSearch();
    return search.replaceAll ? search.replaceAll(this, text, replacement, options, last) : 0u;
}
