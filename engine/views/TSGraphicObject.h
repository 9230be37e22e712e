#pragma once

#include "KeyedArchiver.h"
#include "Observable.h"
#include "RefCounted.h"
#include "TSChangeController.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

class QMimeData;
class QPainter;
class TSGraphicView;
class TSShadow;
class TSStroke;

// The keyed archive of a graphic on the clipboard.
inline const QString TessarelGraphicPasteboardType = QStringLiteral("Tessarel graphic pasteboard type");

// A floating graphic placed on a sheet page (chart, image, PDF page). It keeps where it sits
// (a page and a frame relative to that page), how it is decorated (outline, drop shadow,
// opacity, mirroring, visibility) and the application's private data, and does what every
// kind shares: drawing with its decorations, selection handles, the area to redraw,
// copying, archiving and the clipboard forms. Subclasses draw their content.
//
// The sheet keeps a list of them and observes each one's "visible" and "frame".
class TSGraphicObject : public RefCounted, public Observable, public Codable, public TSChangeGraphic {
public:
    TSGraphicObject();
    ~TSGraphicObject() override;

    static ObservationKey visibleKey();
    static ObservationKey frameKey();

    // --- Placement and decoration
    // The page it is placed on: width the page column, height the page row, both from 0.
    virtual QSizeF page() const { return m_page; }
    void setPage(const QSizeF& page) { m_page = page; }
    // Position and size in points, relative to the origin of its page's rectangle.
    QRectF frame() const { return m_frame; }
    virtual void setFrame(const QRectF& frame);
    bool isConstrainProportions() const { return m_constrainProportions; }
    void setConstrainProportions(bool constrain) { m_constrainProportions = constrain; }
    TSStroke* stroke() const { return m_stroke.get(); }
    void setStroke(TSStroke* stroke);
    bool isShadow() const { return m_shadow; }
    // On: the default shadow settings when there are none.
    void setShadow(bool shadow);
    TSShadow* shadowSettings() const { return m_shadowSettings.get(); }
    void setShadowSettings(TSShadow* shadow);
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    bool isFlippedHorizontally() const { return m_flippedHorizontally; }
    void setFlippedHorizontally(bool flipped) { m_flippedHorizontally = flipped; }
    bool isFlippedVertically() const { return m_flippedVertically; }
    void setFlippedVertically(bool flipped) { m_flippedVertically = flipped; }
    virtual bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    const QVariantMap& userData() const { return m_userData; }
    void setUserData(const QVariantMap& userData) { m_userData = userData; }

    // --- What a kind of graphic has and does
    virtual bool canHaveFill() const { return false; }
    virtual bool canHaveStroke() const { return false; }
    virtual bool canHaveShadow() const { return true; }
    virtual bool canHaveOpacity() const { return true; }
    virtual bool canFlipHorizontally() const { return false; }
    virtual bool canFlipVertically() const { return false; }
    virtual QColor color() const;
    virtual void setColor(const QColor& color) {}
    // The size it has when nobody resized it.
    virtual QSizeF originalSize() const { return m_frame.size(); }
    bool isOriginalSize() const { return m_frame.size() == originalSize(); }
    // What the graphic shows, for the inspectors: a file name, a chart's range.
    virtual QString fileInfo() const { return QString(); }
    // Sent to every graphic after its workbook is loaded.
    virtual void awakeFromLoad() {}
    // Charts rebuild their data here after a recalculation; other graphics have nothing to do.
    void updateByChanges() override {}
    // The content in `rect` (view coordinates), without outline or shadow.
    virtual void drawGraphicInRect(QPainter& painter, const QRectF& rect) {}

    // --- In a view
    QRectF frameInView(const TSGraphicView& view) const;
    // The content with its shadow and outline, clipped to its page in page layout.
    void drawContentInView(QPainter& painter, const TSGraphicView& view);
    void drawHandlesInView(QPainter& painter, const TSGraphicView& view) const;
    static void drawHandleAtPoint(QPainter& painter, const QPointF& point);
    // The centres of the eight handles of a frame placed at `rect`, at the handle scale.
    static QList<QPointF> handlePoints(const QRectF& rect, const QSizeF& scale);
    void setNeedsDisplayInView(TSGraphicView& view, bool withHandles) const;
    void setNeedsDisplayInView(TSGraphicView& view, const QRectF& rect, bool withHandles) const;
    // How far outline, shadow and (when asked) handles reach beyond the frame.
    float displayMargin(double scaleFactor, bool withHandles) const;

    // --- Several graphics
    // Copies in the same order.
    static QList<Ref<TSGraphicObject>> duplicateGraphics(const QList<Ref<TSGraphicObject>>& graphics);
    // Moves every frame by (dx, dy) and, unless pageDelta is (0, 0), every page by it.
    static void translateGraphics(const QList<Ref<TSGraphicObject>>& graphics, float dx, float dy, const QSizeF& pageDelta);
    static void setNeedsDisplay(const QList<Ref<TSGraphicObject>>& graphics, TSGraphicView& view, bool withHandles);

    // --- Copies, archives and the clipboard
    // A new graphic of the same kind with this one's placement and decoration; the user
    // data stays behind.
    virtual Ref<TSGraphicObject> copy() const;
    static Ref<TSGraphicObject> graphicObjectWithData(const QByteArray& data);
    virtual QString pasteboardType() const { return TessarelGraphicPasteboardType; }
    QByteArray pasteboardData() const;
    // The content alone (no outline or shadow) at its frame size.
    QByteArray dataWithPDF();
    QByteArray dataWithEPS();
    QByteArray dataWithTIFF();
    // The clipboard form of the graphic (the archive under pasteboardType, or what the kind
    // puts instead); the caller hands it to the clipboard, replacing what it held.
    virtual QMimeData* mimeDataForPasteboard();
    void copyToPasteboard();
    void copyToPasteboardAsPDF();
    void copyToPasteboardAsEPS();
    void copyToPasteboardAsTIFF();
    // The clipboard formats that stand for the platform's PDF, PostScript and TIFF types.
    static inline const QString PDFMimeType = QStringLiteral("application/pdf");
    static inline const QString EPSMimeType = QStringLiteral("application/postscript");
    static inline const QString TIFFMimeType = QStringLiteral("image/tiff");
    static QString mimeTypeForPasteboardType(const QString& type);

    QString archiveClassName() const override { return QStringLiteral("TSGraphicObject"); }
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    // What a new graphic starts with: the default outline where it can have one.
    void initDefaults();
    // The fields copy() takes, set on a new graphic of the subclass.
    virtual void copyGraphicTo(TSGraphicObject* copy) const;
    // A new graphic of the same kind, from its defaults.
    virtual Ref<TSGraphicObject> makeEmpty() const;

private:
    void drawDecorated(QPainter& painter, const QRectF& rect);
    void drawWithShadow(QPainter& painter, const QRectF& rect, double zoom);

    QSizeF m_page{0, 0};
    QRectF m_frame;
    bool m_constrainProportions = false;
    Ref<TSStroke> m_stroke;
    bool m_shadow = false;
    Ref<TSShadow> m_shadowSettings;
    float m_opacity = 1.0f;
    bool m_flippedVertically = false;
    bool m_flippedHorizontally = false;
    bool m_visible = true;
    QVariantMap m_userData;
};
