// The sheet's print and repeated ranges, user data, graphic objects and scripting face.

#include "TSSheet.h"

#include "ObjectVariant.h"
#include "TSAppleScriptCell.h"
#include "TSCell.h"
#include "TSGraphicObject.h"
#include "TSPrintPass.h"
#include "TSRange.h"
#include "UndoManager.h"

namespace {

// Shared by all sheets and empty until setScriptingContainerProvider fills it; scriptingObjectPath
// tests for that before calling it.
TSSheet::ScriptingContainerProvider& scriptingContainerProvider()
{
    static TSSheet::ScriptingContainerProvider provider;
    return provider;
}

// The dot is part of the prefix, so a key path such as "userDataOld.a" does not match.
const QString UserDataKeyPathPrefix = QStringLiteral("userData.");

} // namespace

// --- Print and repeated ranges

void TSSheet::setPrintRange(TSPrintRange* range)
{
    // Ranges are compared by identity: a new object covering the same points still counts as a
    // change, with its own undo step and notification.
    if (range == m_printRange.get())
        return;
    // Undo keeps the corner points rather than the range object, and builds a new range from them.
    // It comes back through this setter, which registers the opposite step in turn.
    if (m_printRange)
        registerUndo([this, from = m_printRange->from(), to = m_printRange->to()] { setPrintRangeFromPoint(from, to); });
    else
        registerUndo([this] { setPrintRange(nullptr); });
    m_printRange = range;
    postSheetChanged(QStringLiteral("printRange"));
}

void TSSheet::setPrintRangeFromPoint(_TSPoint from, _TSPoint to)
{
    // The temporary reference lives until the end of this statement, so the raw pointer stays
    // valid while the setter stores it.
    setPrintRange(TSPrintRange::rangeFromPoint(from, to, this).get());
}

void TSSheet::setRepeatColumnHeader(TSColumnRange* range)
{
    if (range == m_repeatColumnHeader.get())
        return;
    UndoManager* um = undoManager();
    // Without an undo manager, or with registration switched off, only the undo step is skipped;
    // the range is still replaced and the change posted.
    if (um && um->isUndoRegistrationEnabled()) {
        if (m_repeatColumnHeader)
            registerUndo([this, from = m_repeatColumnHeader->from(), to = m_repeatColumnHeader->to()] {
                setRepeatColumnRangeFromPoint(from, to);
            });
        else
            registerUndo([this] { setRepeatColumnHeader(nullptr); });
    }
    m_repeatColumnHeader = range;
    postSheetChanged(QStringLiteral("repeatColumnHeader"));
}

void TSSheet::setRepeatRowHeader(TSRowRange* range)
{
    // Clearing a header that is already unset also ends here, so it leaves no undo step and posts
    // nothing.
    if (range == m_repeatRowHeader.get())
        return;
    UndoManager* um = undoManager();
    if (um && um->isUndoRegistrationEnabled()) {
        if (m_repeatRowHeader)
            registerUndo([this, from = m_repeatRowHeader->from(), to = m_repeatRowHeader->to()] {
                setRepeatRowRangeFromPoint(from, to);
            });
        else
            registerUndo([this] { setRepeatRowHeader(nullptr); });
    }
    m_repeatRowHeader = range;
    postSheetChanged(QStringLiteral("repeatRowHeader"));
}

void TSSheet::setRepeatColumnRangeFromPoint(_TSPoint from, _TSPoint to)
{
    setRepeatColumnHeader(TSColumnRange::rangeFromPoint(from, to, this).get());
}

void TSSheet::setRepeatRowRangeFromPoint(_TSPoint from, _TSPoint to)
{
    setRepeatRowHeader(TSRowRange::rangeFromPoint(from, to, this).get());
}

// --- User data

void TSSheet::setUserDataValue(const QVariant& value, const QString& key)
{
    // A missing key gives an invalid variant, which the setter treats as removal. Setting "a" to 5
    // for the first time therefore registers an undo that removes "a" again.
    const QVariant old = m_userData.value(key);
    registerUndo([this, old, key] { setUserDataValue(old, key); });
    if (value.isValid())
        m_userData.insert(key, value);
    else
        m_userData.remove(key);
}

// Takes only paths under the user data prefix; false tells the caller that nothing was stored.
bool TSSheet::setValueForKeyPath(const QVariant& value, const QString& keyPath)
{
    if (!keyPath.startsWith(UserDataKeyPathPrefix))
        return false;
    // The key is what follows the last dot: "userData.color" stores under "color".
    setUserDataValue(value, keyPath.mid(keyPath.lastIndexOf(u'.') + 1));
    return true;
}

// --- Graphic objects

void TSSheet::GraphicsObserver::observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void*)
{
    // Only the phase after the change is passed on, so observers of the sheet read the new value.
    if (phase != ObservationPhase::Did)
        return;
    auto* graphic = dynamic_cast<TSGraphicObject*>(object);
    if (!graphic || (key != TSGraphicObject::visibleKey() && key != TSGraphicObject::frameKey()))
        return;
    m_sheet->postSheetChanged(key.name(), {{QStringLiteral("graphicObject"), objectVariant(graphic)}});
}

void TSSheet::observeGraphics(bool observe)
{
    // Iterating the list as const keeps it from detaching, since an undo step may share its data.
    for (const Ref<TSGraphicObject>& graphic : std::as_const(m_graphicObjects)) {
        if (!graphic)
            continue;
        if (observe) {
            graphic->addObserver(&m_graphicsObserver, TSGraphicObject::visibleKey());
            graphic->addObserver(&m_graphicsObserver, TSGraphicObject::frameKey());
        } else {
            graphic->removeObserver(&m_graphicsObserver, TSGraphicObject::visibleKey());
            graphic->removeObserver(&m_graphicsObserver, TSGraphicObject::frameKey());
        }
    }
}

void TSSheet::setGraphicObjects(const QList<Ref<TSGraphicObject>>& graphics)
{
    // QList shares its data: the same list object given back is the same data.
    if (graphics.isSharedWith(m_graphicObjects) || (graphics.isEmpty() && m_graphicObjects.isEmpty()))
        return;
    // The captured list holds references, so graphics taken off the sheet stay alive as long as
    // the undo step does.
    registerUndo([this, old = m_graphicObjects] { setGraphicObjects(old); });
    // Observers come off the old list before it is replaced and go onto the new one after. A
    // graphic in both lists is thus removed and added again, and does not end up observed twice.
    observeGraphics(false);
    m_graphicObjects = graphics;
    observeGraphics(true);
    // Silent, but the pages to print depend on the graphics.
    TSPrintStamp::changed();
}

void TSSheet::addGraphicObject(TSGraphicObject* graphic)
{
    // Null and graphics already on the sheet are ignored, so adding one twice leaves a single
    // entry.
    if (!graphic || m_graphicObjects.contains(Ref<TSGraphicObject>(graphic)))
        return;
    // The change is made on a copy: setGraphicObjects needs the untouched member list for undo and
    // for taking the observers off.
    QList<Ref<TSGraphicObject>> graphics = m_graphicObjects;
    graphics.append(Ref<TSGraphicObject>(graphic));
    setGraphicObjects(graphics);
    postSheetChanged(QStringLiteral("insertGraphic"), {{QStringLiteral("graphic"), objectVariant(graphic)}});
}

void TSSheet::removeGraphicObject(TSGraphicObject* graphic)
{
    const qsizetype at = graphic ? m_graphicObjects.indexOf(Ref<TSGraphicObject>(graphic)) : -1;
    if (at < 0)
        return;
    // Holds the graphic through the notification and the list change, either of which may drop
    // another reference to it.
    Ref<TSGraphicObject> keep(graphic);
    // Observers still find the graphic in the list while they are told.
    postSheetChanged(QStringLiteral("removeGraphic"), {{QStringLiteral("graphic"), objectVariant(graphic)}});
    QList<Ref<TSGraphicObject>> graphics = m_graphicObjects;
    // Looked up again because observers told just above may have changed the list, leaving the
    // earlier index out of date.
    graphics.removeAt(graphics.indexOf(keep));
    setGraphicObjects(graphics);
}

// --- Searching

_TSPoint TSSheet::pointOfString(const QString&, unsigned, _TSPoint, _TSPointRange) const
{
    return {-1, -1};
}

// --- Scripting

TSScriptingCells TSSheet::cells()
{
    return TSScriptingCells(this);
}

Ref<TSAppleScriptCell> TSSheet::valueInCellsWithUniqueID(const QString& uniqueID)
{
    const _TSPoint point = TSCell::convertFromString(uniqueID);
    // The not-found index is tested for first, as text that gives no position; the range test
    // below handles positions that were read but lie off the sheet. The maximum column and row are
    // themselves valid indexes.
    if (point.column == NSNotFound || point.row == NSNotFound)
        return nullptr;
    // Text without letters or digits reads as a position outside the sheet; a script must
    // not get a cell there that fails on first use.
    if (point.column < 0 || point.column > m_maxColumns || point.row < 0 || point.row > m_maxRows)
        return nullptr;
    return TSAppleScriptCell::appleScriptCellWithSheet(this, point.column, point.row);
}

void TSSheet::setScriptingContainerProvider(ScriptingContainerProvider provider)
{
    scriptingContainerProvider() = std::move(provider);
}

TSScriptingObjectPath TSSheet::scriptingObjectPath() const
{
    TSScriptingObjectPath path;
    path.form = TSScriptingObjectPath::Name;
    // Without a provider the container fields keep their defaults, and the path still names the
    // sheet by its key and name.
    if (const ScriptingContainerProvider& provider = scriptingContainerProvider()) {
        ScriptingContainer container = provider(this);
        path.containerClass = container.className;
        path.container = std::move(container.path);
    }
    path.key = QStringLiteral("sheets");
    path.value = m_name;
    return path;
}
