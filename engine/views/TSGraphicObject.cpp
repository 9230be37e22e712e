/*
 * Implements the behaviour floating graphics share, leaving the content itself to
 * drawGraphicInRect. Drawing starts in drawContentInView, which places the frame in the view, and
 * goes through drawWithShadow or straight to drawDecorated. Copying and unarchiving both fill a
 * fresh object through its setters, and both set the shadow settings before the shadow flag. The
 * clipboard methods build a QMimeData from the keyed archive or from a PDF, EPS or TIFF rendering
 * and hand it to putOnClipboard. Changes of frame and visibility go through changeValueForKey; the
 * other setters announce nothing.
 */
#include "TSGraphicObject.h"

#include "TSGraphicObjectView.h"
#include "TSGraphicView.h"
#include "TSShadow.h"
#include "TSShadowCompositor.h"
#include "TSPasteboard.h"
#include "TSStroke.h"

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

// These strings name the fields inside the archive and are shared by encodeWithCoder and
// initWithCoder. Changing one cuts off that field in graphics archived earlier.
const QString KeyPage = QStringLiteral("page");
const QString KeyFrame = QStringLiteral("frame");
const QString KeyConstrainProportions = QStringLiteral("constrainProportions");
const QString KeyStroke = QStringLiteral("stroke");
const QString KeyShadow = QStringLiteral("shadow");
const QString KeyShadowSettings = QStringLiteral("shadowSettings");
const QString KeyOpacity = QStringLiteral("opacity");
const QString KeyFlippedHorizontally = QStringLiteral("flippedHorizontally");
const QString KeyFlippedVertically = QStringLiteral("flippedVertically");
const QString KeyVisible = QStringLiteral("visible");
const QString KeyUserData = QStringLiteral("userData");

// Sizes and rectangles as the platform writes them: "{w, h}" and "{{x, y}, {w, h}}".
QString number(double value)
{
    // Seventeen significant digits let a double read back as exactly the same value; 0.1 is
    // written as 0.10000000000000001.
    return QString::number(value, 'g', 17);
}

QString sizeText(const QSizeF& size)
{
    return QStringLiteral("{%1, %2}").arg(number(size.width()), number(size.height()));
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

// The numbers of such a text; a text of another shape gives none, that is zeros.
QList<double> numbersIn(const QString& text, int count)
{
    static const QRegularExpression numberPattern(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    QList<double> numbers;
    for (auto it = numberPattern.globalMatch(text); it.hasNext();) {
        const double value = it.next().captured().toDouble();
        // An exponent too large for a double, as in 1e999, converts to infinity and is replaced by
        // 0, so no infinite coordinate reaches a frame.
        numbers << (std::isfinite(value) ? value : 0.0);
    }
    // A wrong count discards the whole text, so callers may index up to count without checking.
    // For a rectangle, "{{1, 2}, {3}}" holds three numbers and gives four zeros.
    if (numbers.size() != count)
        return QList<double>(count, 0.0);
    return numbers;
}

QSizeF sizeFromText(const QString& text)
{
    const QList<double> n = numbersIn(text, 2);
    return {n[0], n[1]};
}

QRectF rectFromText(const QString& text)
{
    const QList<double> n = numbersIn(text, 4);
    return {n[0], n[1], n[2], n[3]};
}

} // namespace

TSGraphicObject::TSGraphicObject() = default;
TSGraphicObject::~TSGraphicObject() = default;

ObservationKey TSGraphicObject::visibleKey()
{
    // Built on the first call, so the key is ready even if another static initialiser asks for it.
    static const ObservationKey key = ObservationKey::named(QStringLiteral("visible"));
    return key;
}

ObservationKey TSGraphicObject::frameKey()
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("frame"));
    return key;
}

// Runs after construction, from makeEmpty, because canHaveStroke is virtual: called from the base
// constructor it would give the base answer, false, and no subclass would get its outline.
void TSGraphicObject::initDefaults()
{
    if (canHaveStroke())
        m_stroke = TSStroke::defaultStroke();
    m_opacity = 1.0f;
    m_visible = true;
}

void TSGraphicObject::setFrame(const QRectF& frame)
{
    // The assignment happens inside changeValueForKey so that observers of the frame learn of it;
    // writing m_frame directly would bypass them.
    changeValueForKey(frameKey(), [&] { m_frame = frame; });
}

void TSGraphicObject::setVisible(bool visible)
{
    changeValueForKey(visibleKey(), [&] { m_visible = visible; });
}

void TSGraphicObject::setStroke(TSStroke* stroke)
{
    m_stroke = stroke;
}

// Switching the shadow off keeps its settings, so switching it on again brings back the same
// shadow instead of the default.
void TSGraphicObject::setShadow(bool shadow)
{
    m_shadow = shadow;
    if (shadow && !m_shadowSettings)
        m_shadowSettings = TSShadow::defaultShadow();
}

void TSGraphicObject::setShadowSettings(TSShadow* shadow)
{
    m_shadowSettings = shadow;
}

QColor TSGraphicObject::color() const
{
    return QColor();
}

// --- In a view

QRectF TSGraphicObject::frameInView(const TSGraphicView& view) const
{
    QPointF offset(0, 0);
    const QRectF page = view.pageRectForPage(m_page, &offset);
    // Only the origin is cut to whole units, towards zero: a page at 10.5 with a frame at 5.75 and
    // no offset gives 16. Width and height keep their fractions.
    return QRectF(std::trunc(page.x() + m_frame.x() + offset.x()), std::trunc(page.y() + m_frame.y() + offset.y()),
                  m_frame.width(), m_frame.height());
}

// The outline comes after the content so that it lies on top where the two overlap.
void TSGraphicObject::drawDecorated(QPainter& painter, const QRectF& rect)
{
    drawGraphicInRect(painter, rect);
    if (m_stroke && m_stroke->type() != TSStroke::None)
        m_stroke->drawWithRect(painter, rect);
}

void TSGraphicObject::drawWithShadow(QPainter& painter, const QRectF& rect, double zoom)
{
    // The outline reaches half its width beyond the frame.
    const qreal reach = m_stroke && m_stroke->type() != TSStroke::None ? m_stroke->lineWidth() * 0.5 + 1 : 1;
    TSShadowCompositor::Shadow shadow;
    shadow.color = m_shadowSettings->color();
    // The settings count y upwards; the device counts down.
    const QPointF vector = m_shadowSettings->offsetVector();
    // The offset is multiplied by the zoom here, while rect is passed on unscaled. At zoom 2 a
    // vector of (3, -4) becomes (6, 8).
    shadow.offset = QPointF(vector.x() * zoom, -vector.y() * zoom);
    shadow.blurRadius = m_shadowSettings->blur() * zoom;
    TSShadowCompositor::draw(painter, rect.adjusted(-reach, -reach, reach, reach), shadow,
                             [&](QPainter& layer) { drawDecorated(layer, rect); });
}

void TSGraphicObject::drawContentInView(QPainter& painter, const TSGraphicView& view)
{
    const QRectF r = frameInView(view);
    const QRectF page = view.pageRectForPage(m_page, nullptr);
    const double zoom = view.scaleFactor();
    painter.save();
    // Intersecting keeps a clip the caller has already set, such as the area being repainted,
    // instead of replacing it with the page.
    if (view.clip())
        painter.setClipRect(page, Qt::IntersectClip);
    // Both are tested because setShadowSettings can clear the settings while the flag stays on,
    // and drawWithShadow dereferences them unchecked.
    if (m_shadow && m_shadowSettings)
        drawWithShadow(painter, r, zoom);
    else
        drawDecorated(painter, r);
    // Neither the clip nor the shadow reaches what is drawn next.
    painter.restore();
}

// Points run row by row from the top left, skipping the centre. A frame at (10, 20) sized 100 by
// 50 at scale 2 has x values 20, 120 and 219.95 and y values 40.05, 90 and 140; the 0.05 pulls the
// right and top handles slightly inwards.
QList<QPointF> TSGraphicObject::handlePoints(const QRectF& r, const QSizeF& scale)
{
    const qreal zx = scale.width(), zy = scale.height();
    const qreal left = r.x() * zx, centre = (r.x() + r.width() * 0.5) * zx, right = (r.x() + r.width()) * zx - 0.05;
    const qreal top = r.y() * zy + 0.05, middle = (r.y() + r.height() * 0.5) * zy, bottom = (r.y() + r.height()) * zy;
    return {{left, top}, {centre, top}, {right, top}, {left, middle}, {right, middle}, {left, bottom}, {centre, bottom}, {right, bottom}};
}

void TSGraphicObject::drawHandleAtPoint(QPainter& painter, const QPointF& point)
{
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(point.x() - 3, point.y() - 3, 6, 6));
}

void TSGraphicObject::drawHandlesInView(QPainter& painter, const TSGraphicView& view) const
{
    const QRectF r = frameInView(view);
    const QSizeF scale = view.handleScale();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (scale != QSizeF(1.0, 1.0)) {
        // One unit is one device pixel, so handles keep their size at every zoom.
        const QTransform current = painter.transform();
        painter.setTransform(QTransform::fromTranslate(current.dx(), current.dy()));
    }
    // The points are multiplied by the scale to make up for the zoom dropped from the transform
    // above; without that the handles would leave the frame's edges.
    for (const QPointF& point : handlePoints(r, scale))
        drawHandleAtPoint(painter, point);
    painter.restore();
}

// Gives one margin for all four sides, in view units. An outline 4 wide gives 3, and a shadow with
// offset 5 and blur 4 raises that to 12.
float TSGraphicObject::displayMargin(double scaleFactor, bool withHandles) const
{
    float margin = 1.0f;
    if (m_stroke && m_stroke->type() != TSStroke::None)
        margin = m_stroke->lineWidth() * 0.5f + 1.0f;
    if (m_shadow && m_shadowSettings)
        margin += float(m_shadowSettings->offset()) + m_shadowSettings->blur();
    // Handles keep their device size, so they cover more view units as the zoom shrinks: 5 at
    // scale 1, 20 at scale 0.25. The larger margin wins, and a scale of 0 is skipped to avoid
    // dividing by it.
    if (withHandles && scaleFactor > 0)
        margin = std::max(margin, float(5.0 / scaleFactor));
    return margin;
}

void TSGraphicObject::setNeedsDisplayInView(TSGraphicView& view, bool withHandles) const
{
    setNeedsDisplayInView(view, frameInView(view), withHandles);
}

// Takes the rectangle separately so that a caller can also redraw a place other than the graphic's
// present frame, with the same margin.
void TSGraphicObject::setNeedsDisplayInView(TSGraphicView& view, const QRectF& rect, bool withHandles) const
{
    const qreal m = displayMargin(view.scaleFactor(), withHandles);
    view.setNeedsDisplayInRect(rect.adjusted(-m, -m, m, m));
}

// --- Several graphics

QList<Ref<TSGraphicObject>> TSGraphicObject::duplicateGraphics(const QList<Ref<TSGraphicObject>>& graphics)
{
    QList<Ref<TSGraphicObject>> copies;
    copies.reserve(graphics.size());
    // A null entry stays null in the result, so each copy has the same index as its source.
    for (const Ref<TSGraphicObject>& graphic : graphics)
        copies.append(graphic ? graphic->copy() : Ref<TSGraphicObject>());
    return copies;
}

void TSGraphicObject::translateGraphics(const QList<Ref<TSGraphicObject>>& graphics, float dx, float dy, const QSizeF& pageDelta)
{
    const bool movesPage = pageDelta != QSizeF(0, 0);
    for (const Ref<TSGraphicObject>& graphic : graphics) {
        if (!graphic)
            continue;
        // Going through setFrame lets observers and subclass overrides see the move. It happens
        // before the page changes, so they still find the old page at that moment.
        graphic->setFrame(graphic->frame().translated(dx, dy));
        if (movesPage)
            graphic->setPage(graphic->page() + pageDelta);
    }
}

void TSGraphicObject::setNeedsDisplay(const QList<Ref<TSGraphicObject>>& graphics, TSGraphicView& view, bool withHandles)
{
    for (const Ref<TSGraphicObject>& graphic : graphics)
        if (graphic)
            graphic->setNeedsDisplayInView(view, withHandles);
}

// --- Copies

Ref<TSGraphicObject> TSGraphicObject::makeEmpty() const
{
    Ref<TSGraphicObject> graphic = makeRef<TSGraphicObject>();
    graphic->initDefaults();
    return graphic;
}

// Each subclass with fields of its own has to extend this, since copy relies on it for everything
// beyond the defaults.
void TSGraphicObject::copyGraphicTo(TSGraphicObject* copy) const
{
    copy->setPage(m_page);
    copy->setFrame(m_frame);
    copy->setConstrainProportions(m_constrainProportions);
    // Stroke and shadow settings are duplicated so that editing the copy leaves the source alone.
    // The temporary returned by copy() lives until the setter has returned, by which time the new
    // graphic holds its own reference.
    copy->setStroke(m_stroke ? m_stroke->copy().get() : nullptr);
    copy->setShadowSettings(m_shadowSettings ? m_shadowSettings->copy().get() : nullptr);
    // Must follow the settings: with the flag on and no settings, this creates the defaults, which
    // a later setShadowSettings(nullptr) would wipe out.
    copy->setShadow(m_shadow);
    copy->setOpacity(m_opacity);
    copy->setFlippedHorizontally(m_flippedHorizontally);
    copy->setFlippedVertically(m_flippedVertically);
    copy->setVisible(m_visible);
}

// Both steps are virtual: makeEmpty decides the class of the new object and copyGraphicTo fills
// it. A subclass that does not override makeEmpty is copied as a plain TSGraphicObject.
Ref<TSGraphicObject> TSGraphicObject::copy() const
{
    Ref<TSGraphicObject> graphic = makeEmpty();
    copyGraphicTo(graphic.get());
    return graphic;
}

// --- Archive

QStringList TSGraphicObject::archiveClassChain() const
{
    // Lists the classes from the most specific to the root. The test keeps the base class from
    // being named twice when the object is a plain TSGraphicObject.
    QStringList chain{archiveClassName()};
    if (chain.first() != QLatin1String("TSGraphicObject"))
        chain << QStringLiteral("TSGraphicObject");
    chain << QStringLiteral("NSObject");
    return chain;
}

void TSGraphicObject::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeString(sizeText(m_page), KeyPage);
    coder.encodeString(rectText(m_frame), KeyFrame);
    coder.encodeBool(m_constrainProportions, KeyConstrainProportions);
    coder.encodeObject(m_stroke.get(), KeyStroke);
    coder.encodeBool(m_shadow, KeyShadow);
    coder.encodeObject(m_shadowSettings.get(), KeyShadowSettings);
    coder.encodeFloat(m_opacity, KeyOpacity);
    coder.encodeBool(m_flippedHorizontally, KeyFlippedHorizontally);
    coder.encodeBool(m_flippedVertically, KeyFlippedVertically);
    coder.encodeBool(m_visible, KeyVisible);
    // Empty user data is left out, which is why initWithCoder asks whether the key exists before
    // reading it.
    if (!m_userData.isEmpty())
        coder.encodePropertyList(m_userData, KeyUserData);
}

void TSGraphicObject::initWithCoder(KeyedUnarchiver& coder)
{
    setPage(sizeFromText(coder.decodeString(KeyPage)));
    setFrame(rectFromText(coder.decodeString(KeyFrame)));
    setConstrainProportions(coder.decodeBool(KeyConstrainProportions));
    setStroke(coder.decodeObjectOfClass<TSStroke>(KeyStroke));
    setShadowSettings(coder.decodeObjectOfClass<TSShadow>(KeyShadowSettings));
    setShadow(coder.decodeBool(KeyShadow));
    const float opacity = coder.decodeFloat(KeyOpacity);
    // Archived opacity is forced into 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. NaN and infinity
    // are caught first and become 0, as clamp would let NaN through.
    setOpacity(std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f);
    setFlippedHorizontally(coder.decodeBool(KeyFlippedHorizontally));
    setFlippedVertically(coder.decodeBool(KeyFlippedVertically));
    setVisible(coder.decodeBool(KeyVisible));
    if (coder.containsValueForKey(KeyUserData))
        setUserData(coder.decodePropertyList(KeyUserData).toMap());
}

// Reads back what pasteboardData writes. Data that throws a standard exception while being
// unarchived, or whose root is no graphic, gives null, so callers must check the result.
Ref<TSGraphicObject> TSGraphicObject::graphicObjectWithData(const QByteArray& data)
{
    try {
        Codable* root = KeyedUnarchiver::unarchiveRoot(data);
        auto* graphic = dynamic_cast<TSGraphicObject*>(root);
        if (!graphic) {
            // The root belongs to this function, so one of the wrong kind is disposed of here:
            // counted objects through a temporary Ref, others by delete, which also accepts null.
            if (auto* counted = dynamic_cast<RefCounted*>(root))
                Ref<RefCounted> drop(counted);
            else
                delete root;
            return nullptr;
        }
        return Ref<TSGraphicObject>(graphic);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// --- Clipboard

QByteArray TSGraphicObject::pasteboardData() const
{
    return KeyedArchiver::archivedData(this);
}

QString TSGraphicObject::mimeTypeForPasteboardType(const QString& type)
{
    // Types without a mapping are returned unchanged and used as the format name themselves.
    if (type == TessarelGraphicPasteboardType)
        return QStringLiteral("application/x-plenar-graphic");
    if (type == QLatin1String("Tessarel chart pasteboard type"))
        return QStringLiteral("application/x-plenar-chart");
    return type;
}

QByteArray TSGraphicObject::dataWithPDF()
{
    return TSGraphicObjectView(this).dataWithPDF();
}

QByteArray TSGraphicObject::dataWithEPS()
{
    return TSGraphicObjectView(this).dataWithEPS();
}

QByteArray TSGraphicObject::dataWithTIFF()
{
    return TSGraphicObjectView(this).dataWithTIFF();
}

QMimeData* TSGraphicObject::mimeDataForPasteboard()
{
    auto* mime = new QMimeData;
    // The type is virtual, so a subclass can publish its archive under another name without
    // overriding this method.
    mime->setData(mimeTypeForPasteboardType(pasteboardType()), pasteboardData());
    return mime;
}

namespace {
// Through the general pasteboard, as cells go, so that a copy replaces whatever it held.
void putOnClipboard(QMimeData* mime)
{
    // Takes ownership of mime: the bytes of each format are collected into items, and the object
    // is freed on return, so callers must not use it afterwards.
    std::unique_ptr<QMimeData> owned(mime);
    QList<TSPasteboard::Item> items;
    for (const QString& format : mime->formats())
        items.append({format, mime->data(format)});
    TSPasteboard::generalPasteboard()->writeItems(items);
}

QMimeData* single(const QString& type, const QByteArray& data)
{
    auto* mime = new QMimeData;
    mime->setData(type, data);
    return mime;
}
} // namespace

void TSGraphicObject::copyToPasteboard()
{
    putOnClipboard(mimeDataForPasteboard());
}

void TSGraphicObject::copyToPasteboardAsPDF()
{
    putOnClipboard(single(PDFMimeType, dataWithPDF()));
}

void TSGraphicObject::copyToPasteboardAsEPS()
{
    putOnClipboard(single(EPSMimeType, dataWithEPS()));
}

void TSGraphicObject::copyToPasteboardAsTIFF()
{
    putOnClipboard(single(TIFFMimeType, dataWithTIFF()));
}

namespace {
// The initialiser runs during static initialisation and registers the factory under the archived
// class name. The factory makes a bare object, without initDefaults, because initWithCoder then
// sets the fields from the archive.
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSGraphicObject"), []() -> Codable* { return new TSGraphicObject; });
    return true;
}();
} // namespace
