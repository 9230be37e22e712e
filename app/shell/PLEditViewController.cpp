/*
 * Keeps the state of one pane: its sheets, the current one and the view settings of each, and
 * passes the current sheet to the widget. The settings are keyed by bare sheet pointers, so
 * setSheets drops the entries of sheets that left the list. It makes none for new sheets; that is
 * the work of addSheet.
 */
#include "PLEditViewController.h"

#include "PLSheetStandIn.h"
#include "TSSheet.h"
#include "UserDefaults.h"

PLEditViewController::PLEditViewController(QObject* parent)
    : QObject(parent)
    , m_view(new PLSheetStandIn)
{
}

// The QPointer is null if a parent has already deleted the widget, so it is deleted here only
// while it lives and has no parent.
PLEditViewController::~PLEditViewController()
{
    close();
    // Not placed in a window yet: nobody else deletes it.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget* PLEditViewController::scrollView() const
{
    return m_view;
}

void PLEditViewController::setSheets(const QList<Ref<TSSheet>>& sheets)
{
    m_sheets = sheets;
    for (auto it = m_viewSettings.begin(); it != m_viewSettings.end();) {
        const bool kept = std::any_of(sheets.begin(), sheets.end(), [&](const Ref<TSSheet>& s) { return s.get() == it.key(); });
        it = kept ? std::next(it) : m_viewSettings.erase(it);
    }
    // A current sheet that left the list is replaced by the first remaining one, or by none, with
    // the usual signal.
    if (m_currentSheet && !sheets.contains(m_currentSheet))
        setCurrentSheet(sheets.isEmpty() ? nullptr : sheets.first().get());
}

void PLEditViewController::addSheet(TSSheet* sheet, int)
{
    // Settings already held are kept, so adding a sheet twice does not reset its zoom.
    if (!sheet || m_viewSettings.contains(sheet))
        return;
    QVariantMap settings;
    const QVariantMap stored = sheet->userData().value(QStringLiteral("viewSettings")).toMap();
    const UserDefaults& defaults = UserDefaults::standard();
    // Each key falls back by itself: a sheet that stored only "Zoom" still takes "ShowLayout" from
    // the user defaults.
    settings.insert(QStringLiteral("Zoom"), stored.contains(QStringLiteral("Zoom")) ? stored.value(QStringLiteral("Zoom"))
                                                                                  : QVariant(defaults.integerForKey(QStringLiteral("Zoom"))));
    settings.insert(QStringLiteral("ShowLayout"), stored.contains(QStringLiteral("ShowLayout")) ? stored.value(QStringLiteral("ShowLayout"))
                                                                                              : QVariant(defaults.boolForKey(QStringLiteral("ShowLayout"))));
    m_viewSettings.insert(sheet, settings);
}

QVariantMap PLEditViewController::viewSettingsForSheet(const TSSheet* sheet) const
{
    return m_viewSettings.value(sheet);
}

void PLEditViewController::setViewSettingsForSheet(const TSSheet* sheet, const QVariantMap& settings)
{
    m_viewSettings.insert(sheet, settings);
}

void PLEditViewController::setCurrentSheet(TSSheet* sheet)
{
    if (m_currentSheet.get() == sheet)
        return;
    m_currentSheet = sheet;
    if (m_view)
        m_view->setSheet(sheet);
    emit currentSheetChanged(sheet);
}

// Clears the pane without emitting currentSheetChanged; m_sheets stays until close.
void PLEditViewController::closeAllSheets()
{
    if (m_view)
        m_view->setSheet(nullptr);
    m_currentSheet = nullptr;
    m_viewSettings.clear();
}

void PLEditViewController::close()
{
    closeAllSheets();
    m_sheets.clear();
}
