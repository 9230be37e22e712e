/*
 * Runs one pane of a document window: it keeps an edit view and a small settings map (zoom and
 * scroll point) per sheet and shows the current sheet's view in a shared scroll view. Switching
 * sheets files the old scroll point, swaps the document view and puts back the new sheet's zoom
 * and position. A choice in the sheet pop-up goes through the document when there is one, while a
 * zoom choice is applied here directly. Views and settings are keyed by the sheet's address, so a
 * sheet that leaves must be dropped from both maps.
 */
#include "PLEditViewController.h"

#include "PLAutofilterCommands.h"
#include "PLDocument.h"
#include "PLEditView.h"
#include "PLTopLeftView.h"
#include "PLViewSettings.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UserDefaults.h"

#include <QComboBox>
#include <QDebug>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cmath>

namespace {

constexpr int ZoomPopUpWidth = 70;
constexpr int StripHeight = 15;

// A stored value wins even when it is zero or false, because only a missing key brings in the
// fallback.
QVariant storedOr(const QVariantMap& stored, const QString& key, const QVariant& fallback)
{
    return stored.contains(key) ? stored.value(key) : fallback;
}

} // namespace

// Zoom steps in thousandths, in the order of the pop-up's items: updateZoomPopUp uses a tag's
// position in this list as the item index.
const QList<int>& PLEditViewController::zoomTags()
{
    static const QList<int> tags{250, 500, 750, 1000, 1250, 1500, 2000, 4000};
    return tags;
}

PLEditViewController::PLEditViewController(PLDocument* document)
    : QObject(document)
    , m_document(document)
    , m_scrollView(new TSScrollView)
{
    m_scrollView->setObjectName(QStringLiteral("paneScrollView"));
    // Keys reach the edit view through the document window, never through the scroll view.
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    m_scrollView->viewport()->setFocusPolicy(Qt::NoFocus);
    // The window's frame is the user's (or the file's), not what the pane would like.
    m_scrollView->setMinimumSize(120, 80);

    m_controllView = new QWidget;
    m_controllView->setObjectName(QStringLiteral("controllView"));
    auto* layout = new QHBoxLayout(m_controllView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_zoomPopUp = new QComboBox(m_controllView);
    m_zoomPopUp->setObjectName(QStringLiteral("zoomPopUp"));
    m_sheetsPopUp = new QComboBox(m_controllView);
    m_sheetsPopUp->setObjectName(QStringLiteral("sheetsPopUp"));
    for (QComboBox* box : {m_zoomPopUp, m_sheetsPopUp}) {
        box->setFocusPolicy(Qt::NoFocus);
        box->setFrame(false);
        QFont font = box->font();
        font.setPointSizeF(9.0);
        box->setFont(font);
        box->setFixedHeight(StripHeight);
    }
    // The tag travels as item data: 1250 reads "125%" in the list and comes back from the handler
    // below as a scale of 1.25.
    for (int tag : zoomTags())
        m_zoomPopUp->addItem(QStringLiteral("%1%").arg(tag / 10), tag);
    m_zoomPopUp->setFixedWidth(ZoomPopUpWidth);
    layout->addWidget(m_sheetsPopUp);
    layout->addWidget(m_zoomPopUp);
    // QComboBox emits activated only for a choice by the user, so the update methods can set the
    // index from code without calling back into these handlers.
    connect(m_zoomPopUp, &QComboBox::activated, this, [this](int index) {
        setScaleFactor(float(m_zoomPopUp->itemData(index).toInt() / 1000.0));
    });
    connect(m_sheetsPopUp, &QComboBox::activated, this, [this](int index) { setCurrentSheetIndex(index); });
    m_scrollView->setControllView(m_controllView);
    // The scroll view keeps a replaced corner: it goes here.
    QWidget* plainCorner = m_scrollView->topLeftView();
    m_scrollView->setTopLeftView(new PLTopLeftView);
    if (plainCorner != m_scrollView->topLeftView())
        delete plainCorner;
    resizeSheetsPopUp();
}

PLEditViewController::~PLEditViewController()
{
    close();
    // Not placed in a window yet: nobody else deletes it.
    if (m_scrollView && !m_scrollView->parent())
        delete m_scrollView.data();
}

QWidget* PLEditViewController::scrollView() const
{
    return m_scrollView;
}

TSScrollView* PLEditViewController::sheetScrollView() const
{
    return m_scrollView.data();
}

// Null while no sheet is current, and also when the current sheet has no living view.
PLEditView* PLEditViewController::editView() const
{
    return m_currentSheet ? m_views.value(m_currentSheet.get()) : nullptr;
}

PLEditView* PLEditViewController::viewForSheet(const TSSheet* sheet) const
{
    return m_views.value(sheet);
}

bool PLEditViewController::controllsEditView(const PLEditView* view) const
{
    // The null test matters: a map entry whose view has been deleted elsewhere is a null QPointer
    // and would otherwise equal a null argument.
    return view && std::any_of(m_views.begin(), m_views.end(), [view](const QPointer<PLEditView>& v) { return v == view; });
}

void PLEditViewController::setSheets(const QList<Ref<TSSheet>>& sheets)
{
    m_sheets = sheets;
    // Sheets no longer in the list lose their view and settings. The view goes first, while the
    // iterator still supplies the key; dropView changes only m_views, so this walk over
    // m_viewSettings stays valid.
    for (auto it = m_viewSettings.begin(); it != m_viewSettings.end();) {
        const bool kept = std::any_of(sheets.begin(), sheets.end(), [&](const Ref<TSSheet>& s) { return s.get() == it.key(); });
        if (kept) {
            ++it;
            continue;
        }
        dropView(it.key());
        it = m_viewSettings.erase(it);
    }
    // If the current sheet was among those removed, the first remaining one takes over, or none
    // when the list is empty. New sheets get no view here; setCurrentSheet makes it when one is
    // first shown.
    if (m_currentSheet && !sheets.contains(m_currentSheet))
        setCurrentSheet(sheets.isEmpty() ? nullptr : sheets.first().get());
    m_updatingPopUps = true;
    m_sheetsPopUp->clear();
    for (const Ref<TSSheet>& sheet : sheets)
        m_sheetsPopUp->addItem(sheet->name());
    m_updatingPopUps = false;
    updateSheetPopUp();
    resizeSheetsPopUp();
}

PLEditView* PLEditViewController::makeView(TSSheet* sheet)
{
    auto* view = new PLEditView(m_document);
    view->setObjectName(QStringLiteral("editView"));
    view->setSheet(sheet);
    m_views.insert(sheet, view);
    return view;
}

// Builds the view of a sheet new to this pane from the values stored with the sheet, falling back
// to the user's defaults for zoom and mode. A sheet that already has settings is left alone, so
// repeated calls are harmless.
void PLEditViewController::addSheet(TSSheet* sheet, int)
{
    if (!sheet || m_viewSettings.contains(sheet))
        return;
    const QVariantMap stored = sheet->userData();
    const UserDefaults& defaults = UserDefaults::standard();
    PLEditView* view = makeView(sheet);
    QVariantMap settings;
    // The default is kept in thousandths, so 1500 gives 1.5. A zoom of zero or less from either
    // source becomes 1.
    const float zoom = storedOr(stored, PLViewSettings::ScaleFactor, defaults.integerForKey(QStringLiteral("Zoom")) / 1000.0).toFloat();
    settings.insert(ScaleFactorKey, zoom > 0.0f ? zoom : 1.0f);
    view->setMode(storedOr(stored, PLViewSettings::ViewMode, defaults.boolForKey(QStringLiteral("ShowLayout")) ? 1 : 0).toInt() == 1 ? 1 : 0);
    PLAutofilterCommands::restoreSettings(m_document, view, stored);
    PLViewSettings::applySelection(view, stored, sheet);
    QPointF scroll;
    // Negative coordinates are raised to zero: (-5, 12) is kept as (0, 12). Without a readable
    // point no key is stored, and the sheet opens at its top left corner.
    if (PLViewSettings::parsePoint(stored.value(PLViewSettings::ScrollPoint).toString(), &scroll))
        settings.insert(ScrollPointKey, PLViewSettings::pointString(QPointF(std::max(0.0, scroll.x()), std::max(0.0, scroll.y()))));
    m_viewSettings.insert(sheet, settings);
}

// Gives this pane its own view of a sheet, with selection, mode and settings taken from another
// pane. If the source doesn't know the sheet, the settings stay empty, which setCurrentSheet reads
// as zoom 1 at the top left.
void PLEditViewController::addSheetLike(TSSheet* sheet, const PLEditViewController& source)
{
    if (!sheet || m_viewSettings.contains(sheet))
        return;
    PLEditView* view = makeView(sheet);
    if (const PLEditView* other = source.viewForSheet(sheet)) {
        view->setSelectionFrom(other->selection()->from(), other->selection()->to());
        view->setMode(other->mode());
    }
    m_viewSettings.insert(sheet, source.m_viewSettings.value(sheet));
}

void PLEditViewController::dropView(const TSSheet* sheet)
{
    // Taken out of the map before anything else, so no lookup can return the view while it is
    // being deleted. The scroll view has to let go of it before the delete as well.
    QPointer<PLEditView> view = m_views.take(sheet);
    if (!view)
        return;
    if (m_scrollView && m_scrollView->documentView() == view)
        m_scrollView->setDocumentView(nullptr);
    delete view.data();
}

QVariantMap PLEditViewController::viewSettingsForSheet(const TSSheet* sheet) const
{
    if (!m_viewSettings.contains(sheet)) {
        qWarning().noquote() << QStringLiteral("viewSettings missing for sheet:%1").arg(sheet ? sheet->name() : QString());
        return {};
    }
    QVariantMap settings = m_viewSettings.value(sheet);
    // The map holds the scroll point only as of the last switch away, so for the sheet on show the
    // live offset replaces it in the returned copy.
    if (sheet == m_currentSheet.get() && m_scrollView && m_scrollView->documentView()) {
        const TSPointF offset = m_scrollView->contentOffset();
        settings.insert(ScrollPointKey, PLViewSettings::pointString(offset.toQt()));
    }
    return settings;
}

void PLEditViewController::setViewSettingsForSheet(const TSSheet* sheet, const QVariantMap& settings)
{
    if (m_viewSettings.contains(sheet))
        qWarning().noquote() << QStringLiteral("viewSettings for sheet:%1 already set!").arg(sheet ? sheet->name() : QString());
    // Existing settings are replaced despite the warning.
    m_viewSettings.insert(sheet, settings);
}

void PLEditViewController::removeViewSettingsForSheet(const TSSheet* sheet)
{
    if (!m_viewSettings.remove(sheet))
        qWarning().noquote() << QStringLiteral("viewSettings for sheet:%1 not set!").arg(sheet ? sheet->name() : QString());
    dropView(sheet);
}

void PLEditViewController::rememberScrollPoint()
{
    if (!m_currentSheet || !m_scrollView || !m_scrollView->documentView() || !m_viewSettings.contains(m_currentSheet.get()))
        return;
    m_viewSettings[m_currentSheet.get()].insert(ScrollPointKey, PLViewSettings::pointString(m_scrollView->contentOffset().toQt()));
}

void PLEditViewController::setCurrentSheet(TSSheet* sheet)
{
    if (m_currentSheet.get() == sheet)
        return;
    // Must run before m_currentSheet changes, because the offset is filed under the current sheet
    // and would otherwise land on the new one.
    rememberScrollPoint();
    m_currentSheet = sheet;
    if (sheet && !m_views.contains(sheet))
        addSheet(sheet, -1);
    if (m_scrollView) {
        PLEditView* view = sheet ? m_views.value(sheet) : nullptr;
        // The view goes in first, then its zoom, then the scroll point, so that the point is
        // applied to the right view at its own scale.
        m_scrollView->setDocumentView(view);
        if (view) {
            const QVariantMap settings = m_viewSettings.value(sheet);
            const float zoom = settings.value(ScaleFactorKey).toFloat();
            m_scrollView->setScaleFactor(zoom > 0.0f ? zoom : 1.0f);
            // Each sheet shows where it was left, a sheet not shown before its top left
            // corner, and its own row and column headers with it.
            QPointF point;
            if (!PLViewSettings::parsePoint(settings.value(ScrollPointKey).toString(), &point))
                point = QPointF();
            m_scrollView->scrollToPoint(TSPointF::fromQt(point));
        }
    }
    updateZoomPopUp();
    updateSheetPopUp();
    // Sent last, when the view and both pop-ups already match the new sheet. A null sheet is
    // announced too.
    emit currentSheetChanged(sheet);
}

int PLEditViewController::currentSheetIndex() const
{
    if (!editView())
        return -1;
    for (int i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == m_currentSheet.get())
            return i;
    return -1;
}

void PLEditViewController::setCurrentSheetIndex(int index)
{
    if (index < 0 || index >= m_sheets.size())
        return;
    TSSheet* sheet = m_sheets[index].get();
    if (m_document) {
        // The document learns which pane is meant before it is given the sheet. Without a document
        // the pane switches by itself.
        m_document->setEditViewController(this);
        m_document->setCurrentSheet(sheet);
    } else {
        setCurrentSheet(sheet);
    }
}

float PLEditViewController::scaleFactor() const
{
    return m_scrollView ? m_scrollView->scaleFactor() : 1.0f;
}

void PLEditViewController::setScaleFactor(float factor)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!(factor > 0.0f))
        return;
    // The zoom belongs to the sheet: it is filed here so that setCurrentSheet can bring it back
    // later.
    if (m_currentSheet && m_viewSettings.contains(m_currentSheet.get()))
        m_viewSettings[m_currentSheet.get()].insert(ScaleFactorKey, factor);
    if (m_scrollView)
        m_scrollView->setScaleFactor(factor);
    updateZoomPopUp();
}

void PLEditViewController::updateZoomPopUp()
{
    // A scale of 1.5 gives tag 1500 and selects "150%". One outside the list, such as 1.1, gives
    // index -1 and leaves the pop-up without a selected item.
    const int tag = int(scaleFactor() * 1000.0f + 0.0001f);
    m_zoomPopUp->setCurrentIndex(int(zoomTags().indexOf(tag)));
}

void PLEditViewController::updateSheetPopUp()
{
    if (m_updatingPopUps)
        return;
    m_sheetsPopUp->setCurrentIndex(currentSheetIndex());
}

int PLEditViewController::sheetsPopUpWidth(const QList<qreal>& nameWidths, qreal chrome)
{
    qreal width = 50.0;
    for (qreal name : nameWidths)
        width = std::max(width, name + chrome);
    return std::min(int(std::ceil(width)), 240);
}

void PLEditViewController::resizeSheetsPopUp()
{
    const QFontMetricsF metrics(m_sheetsPopUp->font());
    QList<qreal> widths;
    for (const Ref<TSSheet>& sheet : std::as_const(m_sheets))
        widths.append(metrics.horizontalAdvance(sheet->name()));
    // The style's frame and arrow may take more than the usual 25 pixels, and it clips the
    // label to the rest (less a pixel each side): "Summary" lost its last letter.
    QStyleOptionComboBox option;
    option.initFrom(m_sheetsPopUp);
    // The 200 is only a trial width for asking the style how much it leaves for text. An edit
    // field of 170 means a chrome of 32; one of 180 would mean 22, so 25 is used.
    option.rect = QRect(0, 0, 200, StripHeight);
    option.frame = m_sheetsPopUp->hasFrame();
    const QRect field = m_sheetsPopUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_sheetsPopUp);
    const qreal chrome = std::max<qreal>(25.0, option.rect.width() - field.width() + 2);
    const int width = sheetsPopUpWidth(widths, chrome);
    m_sheetsPopUp->setFixedWidth(width);
    m_controllView->setFixedSize(width + m_zoomPopUp->width(), StripHeight);
    // The strip has just changed width, so the scroll view lays out its parts again.
    if (m_scrollView)
        m_scrollView->tile();
}

void PLEditViewController::closeAllSheets()
{
    // Detached before the loop, so the scroll view isn't left holding a deleted view. The current
    // sheet is cleared without currentSheetChanged, and m_sheets keeps its entries until close.
    if (m_scrollView)
        m_scrollView->setDocumentView(nullptr);
    for (const QPointer<PLEditView>& view : std::as_const(m_views))
        delete view.data();
    m_views.clear();
    m_currentSheet = nullptr;
    m_viewSettings.clear();
}

void PLEditViewController::close()
{
    closeAllSheets();
    m_sheets.clear();
}
