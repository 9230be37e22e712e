// A selection drawn for the clipboard's picture forms, through the bare off-screen view.

#include "TSSelection.h"

#include "TSRawView.h"

#include <QByteArray>

namespace {

// The rectangle as its own selection, so that whole rows or columns are drawn only as far as
// the copied area reaches.
template <QByteArray (TSRawView::*render)()>
QByteArray drawn(TSSheet* sheet, _TSPointRange range)
{
    Ref<TSSelection> window = TSSelection::selectionWithRange(sheet, range.from, range.to);
    TSRawView view(window.get());
    return (view.*render)();
}

} // namespace

QByteArray TSSelection::dataWithPDF()
{
    return drawn<&TSRawView::dataWithPDF>(m_sheet.get(), copiedRange());
}

QByteArray TSSelection::dataWithEPS()
{
    return drawn<&TSRawView::dataWithEPS>(m_sheet.get(), copiedRange());
}

QByteArray TSSelection::dataWithTIFF()
{
    return drawn<&TSRawView::dataWithTIFF>(m_sheet.get(), copiedRange());
}
