#pragma once

#include "Observable.h"
#include "RefCounted.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

// A page setup: paper, margins, orientation, print scaling and whatever else a print dialog
// leaves in its dictionary. The dictionary is the store; the typed accessors read and write
// entries of it, so keys this class does not know (a printer name, "HorizontallyFlipped")
// travel along unchanged. Sizes are points.
//
// Setting a margin announces its key ("topMargin", "leftMargin", "bottomMargin",
// "rightMargin") to the observers of the object.
class PrintInfo : public RefCounted, public Observable {
public:
    // Dictionary keys.
    static const QString PaperSizeKey;      // "NSPaperSize": text "{width, height}"
    static const QString TopMarginKey;      // "NSTopMargin"
    static const QString BottomMarginKey;   // "NSBottomMargin"
    static const QString LeftMarginKey;     // "NSLeftMargin"
    static const QString RightMarginKey;    // "NSRightMargin"
    static const QString OrientationKey;    // "NSOrientation": 0 portrait, 1 landscape
    static const QString ScalingFactorKey;  // "NSPrintScalingFactor": 1.0 is 100 %

    enum Orientation { Portrait = 0, Landscape = 1 };

    // US Letter, portrait, 72 pt left and right, 90 pt top and bottom, scale 1.
    PrintInfo();
    // Missing entries take the defaults above; values of the wrong kind count as missing.
    explicit PrintInfo(const QVariantMap& dictionary);

    // The settings new sheets copy. Never null.
    static PrintInfo* sharedPrintInfo();
    static void setSharedPrintInfo(PrintInfo* printInfo);

    // A property-list dictionary (strings, numbers, booleans, data, lists, maps only).
    QVariantMap dictionary() const { return m_dictionary; }
    QVariant value(const QString& key) const { return m_dictionary.value(key); }

    QSizeF paperSize() const { return m_paperSize; }
    // Also sets the orientation to what the size's shape says.
    void setPaperSize(const QSizeF& size);
    Orientation orientation() const;
    // Turns the paper when its long side does not match the orientation.
    void setOrientation(Orientation orientation);

    float topMargin() const { return marginValue(TopMarginKey, 90.0f); }
    float bottomMargin() const { return marginValue(BottomMarginKey, 90.0f); }
    float leftMargin() const { return marginValue(LeftMarginKey, 72.0f); }
    float rightMargin() const { return marginValue(RightMarginKey, 72.0f); }
    void setTopMargin(float margin);
    void setBottomMargin(float margin);
    void setLeftMargin(float margin);
    void setRightMargin(float margin);

    // The scaling entry as a 32-bit float. A missing, zero or unusable entry reads as 1.0:
    // every scaled size divides by it.
    float scaleFactor() const;
    void setScaleFactor(float factor);
    // The paper as the sheet sees it: divided by the scale factor (unchanged at exactly 1).
    QSizeF scaledPaperSize() const;
    // Without a printer to ask, the whole paper is imageable.
    QRectF imageablePageBounds() const { return QRectF(QPointF(0, 0), paperSize()); }
    QRectF scaledImageablePageBounds() const;

    // The text form of a paper size in the dictionary: "{612, 792}".
    static QString sizeText(const QSizeF& size);
    // Reads "{w, h}" (also a QSizeF or QSize value); an invalid size when it cannot.
    static QSizeF sizeFromValue(const QVariant& value);

private:
    float marginValue(const QString& key, float fallback) const;
    void setMargin(const QString& key, ObservationKey observed, float margin);

    void storePaperSize(const QSizeF& size);

    QVariantMap m_dictionary;
    // The dictionary's paper size, read once: pagination asks for it on every page.
    QSizeF m_paperSize;
};
