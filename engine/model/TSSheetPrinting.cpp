// The sheet's page setup: its print info with the observed margins, header and footer with
// their margins and boxes, page numbering and the refresh of date placeholders.

#include "TSSheet.h"

#include "ObjectVariant.h"
#include "PrintInfo.h"
#include "TSDocument.h"
#include "TSPlaceholderString.h"
#include "TSPrintPass.h"
#include "TSSheetPrintSettings.h"
#include "UndoManager.h"

namespace {

const QString PrintInfoKey = QStringLiteral("printInfo");

// The index runs 0 to 3 for top, left, bottom and right and is not checked. Registering and
// unregistering both go through here, so the two always use the same keys.
const ObservationKey& marginKey(int i)
{
    static const ObservationKey keys[4] = {ObservationKey::named(QStringLiteral("topMargin")),
                                           ObservationKey::named(QStringLiteral("leftMargin")),
                                           ObservationKey::named(QStringLiteral("bottomMargin")),
                                           ObservationKey::named(QStringLiteral("rightMargin"))};
    return keys[i];
}

} // namespace

// Moves the four margin registrations from the print info observed so far to the new one. Null
// only unregisters. The old object is still held by its Ref while the observer is taken off it.
void TSSheet::PrintSettings::MarginObserver::observe(PrintInfo* printInfo)
{
    if (observed)
        for (int i = 0; i < 4; ++i)
            observed->removeObserver(this, marginKey(i));
    observed = printInfo;
    if (observed)
        for (int i = 0; i < 4; ++i)
            observed->addObserver(this, marginKey(i));
}

void TSSheet::PrintSettings::MarginObserver::observeValueForKey(ObservationKey, Observable* object, ObservationPhase phase, void*)
{
    // Margin notes from the phase before a change are dropped, so listeners hear of a margin once
    // it has its new value.
    if (phase != ObservationPhase::Did || object != observed.get())
        return;
    // A listener of the post may call setPrintInfo(), which reassigns the observed member. This
    // reference keeps the posted object alive until the post returns.
    Ref<PrintInfo> keep = observed;
    sheet->postSheetChanged(QStringLiteral("printinfo"), {{PrintInfoKey, objectVariant(keep.get())}});
}

TSSheet::PrintSettings::~PrintSettings()
{
    // The print info can outlive the sheet through other references, such as an undo step, so the
    // observer must leave it before it is destroyed.
    margins.observe(nullptr);
}

// Defined here because PrintSettings is complete only where the private header is included.
void TSSheet::PrintSettingsDeleter::operator()(PrintSettings* settings) const
{
    delete settings;
}

TSSheet::PrintSettings& TSSheet::printSettings() const
{
    // Made on first use, also from const methods. The observer needs a non-const sheet to post
    // changes, hence the cast.
    if (!m_printSettings) {
        m_printSettings.reset(new PrintSettings);
        m_printSettings->margins.sheet = const_cast<TSSheet*>(this);
    }
    return *m_printSettings;
}

// Nobody can be watching a sheet under construction, so the defaults go in silently.
void TSSheet::initPrintSettings()
{
    m_printInfo = makeRef<PrintInfo>(PrintInfo::sharedPrintInfo()->dictionary());
    printSettings().margins.observe(m_printInfo.get());
    // With a top and bottom margin of 72, the header margin becomes 48 and the footer margin 53.
    // Both are worked out once; a later margin change does not move them.
    m_headerMargin = m_printInfo->topMargin() - 24.0f;
    m_footerMargin = m_printInfo->bottomMargin() - 19.0f;
}

const PrintInfo& TSSheet::pageSetup() const
{
    // After setPrintInfo(nullptr) the sheet has no print info, and the boxes are then measured
    // with one default object shared by such sheets.
    if (m_printInfo)
        return *m_printInfo;
    static const Ref<PrintInfo> defaults = makeRef<PrintInfo>();
    return *defaults;
}

// --- Setters

void TSSheet::setPrintInfo(PrintInfo* printInfo)
{
    if (printInfo == m_printInfo.get())
        return;
    Ref<PrintInfo> old = m_printInfo;
    // The step holds a reference to the old print info, so it survives until undone. Undoing runs
    // this setter again, which registers the way back for redo.
    registerUndo([this, old] { setPrintInfo(old.get()); });
    Ref<PrintInfo> keep(printInfo);
    printSettings().margins.observe(printInfo);
    m_printInfo = printInfo;
    // Clearing the print info can be undone like other changes, but posts nothing.
    if (!printInfo)
        return;
    postSheetChanged(QStringLiteral("printinfo"), {{PrintInfoKey, objectVariant(printInfo)}});
}

void TSSheet::setHeader(const AttributedString& header)
{
    // An equal header ends here, before an empty undo step or a needless post can arise. The
    // footer and margin setters work the same way.
    if (header == m_header)
        return;
    const AttributedString old = m_header;
    registerUndo([this, old] { setHeader(old); });
    m_header = header;
    postSheetChanged(QStringLiteral("header"));
}

void TSSheet::setFooter(const AttributedString& footer)
{
    if (footer == m_footer)
        return;
    const AttributedString old = m_footer;
    registerUndo([this, old] { setFooter(old); });
    m_footer = footer;
    postSheetChanged(QStringLiteral("footer"));
}

void TSSheet::setHeaderMargin(float margin)
{
    if (margin == m_headerMargin)
        return;
    const float old = m_headerMargin;
    registerUndo([this, old] { setHeaderMargin(old); });
    m_headerMargin = margin;
    postSheetChanged(QStringLiteral("headerMargin"));
}

void TSSheet::setFooterMargin(float margin)
{
    if (margin == m_footerMargin)
        return;
    const float old = m_footerMargin;
    registerUndo([this, old] { setFooterMargin(old); });
    m_footerMargin = margin;
    postSheetChanged(QStringLiteral("footerMargin"));
}

void TSSheet::setPageNumbersContinued(bool continued)
{
    if (continued == m_pageNumbersContinued)
        return;
    m_pageNumbersContinued = continued;
    postSheetChanged(QStringLiteral("pageNumbers"));
}

void TSSheet::setStartPageNumber(int number)
{
    if (number == m_startPageNumber)
        return;
    m_startPageNumber = number;
    postSheetChanged(QStringLiteral("pageNumbers"));
}

// --- Header and footer boxes

QRectF TSSheet::headerRect() const
{
    // On scaled paper 595 wide with side margins of 72, the box starts at 71.5 and is 451 wide.
    const PrintInfo& setup = pageSetup();
    const float width = float(setup.scaledPaperSize().width()) - setup.leftMargin() - setup.rightMargin();
    return QRectF(setup.leftMargin() - 0.5f, m_headerMargin, width, 14.0);
}

QRectF TSSheet::footerRect() const
{
    const PrintInfo& setup = pageSetup();
    const QSizeF paper = setup.scaledPaperSize();
    const float width = float(paper.width()) - setup.leftMargin() - setup.rightMargin();
    // The footer margin is measured from the paper's bottom edge to the bottom of the box. Paper
    // 842 high with a footer margin of 53 puts the top at 842 - 53 - 14 = 775.
    return QRectF(setup.leftMargin() - 0.5f, float(paper.height()) - m_footerMargin - 14.0f, width, 14.0);
}

// --- Page numbering

int TSSheet::printStartPageNumber() const
{
    if (!m_pageNumbersContinued)
        return m_startPageNumber;
    return m_document ? m_document->continuedStartPageNumberForSheet(this) : 1;
}

int TSSheet::printPageNumbers() const
{
    const QSizeF pages = pagesSizeToPrint();
    // The size counts pages across and down, so 3 by 2 gives 6.
    return int(pages.width() * pages.height());
}

int TSSheet::printPageCount() const
{
    if (m_pageNumbersContinued && m_document)
        return m_document->continuedPageCount();
    const int start = m_pageNumbersContinued ? 1 : m_startPageNumber;
    // This is the number of the last page rather than a plain count: 6 pages starting at 5 give
    // 10.
    return start + printPageNumbers() - 1;
}

// --- Date placeholders

void TSSheet::automaticallyUpdatePlaceholder(int autoUpdate, const QDateTime& date)
{
    if (!m_header.isEmpty() && TSPlaceholderString::hasDateTimePlaceholder(m_header)) {
        // The replacement works on a copy, so setHeader() still sees the old text to compare and
        // to keep for undo. Without a replacement nothing is set or posted.
        AttributedString header = m_header;
        if (TSMutablePlaceholderString::replaceAllDateTimePlaceholderWithAutoUpdate(header, autoUpdate, date) > 0)
            setHeader(header);
    }
    if (!m_footer.isEmpty() && TSPlaceholderString::hasDateTimePlaceholder(m_footer)) {
        AttributedString footer = m_footer;
        if (TSMutablePlaceholderString::replaceAllDateTimePlaceholderWithAutoUpdate(footer, autoUpdate, date) > 0)
            setFooter(footer);
    }
}
