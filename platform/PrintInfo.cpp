#include "PrintInfo.h"

#include <QRegularExpression>
#include <QSize>
#include <cmath>

const QString PrintInfo::PaperSizeKey = QStringLiteral("NSPaperSize");
const QString PrintInfo::TopMarginKey = QStringLiteral("NSTopMargin");
const QString PrintInfo::BottomMarginKey = QStringLiteral("NSBottomMargin");
const QString PrintInfo::LeftMarginKey = QStringLiteral("NSLeftMargin");
const QString PrintInfo::RightMarginKey = QStringLiteral("NSRightMargin");
const QString PrintInfo::OrientationKey = QStringLiteral("NSOrientation");
const QString PrintInfo::ScalingFactorKey = QStringLiteral("NSPrintScalingFactor");

namespace {

const QSizeF LetterSize(612.0, 792.0);

bool usableNumber(const QVariant& value, double* out)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A text such as "12" converts too; only real numbers and booleans count.
    const QMetaType::Type type = QMetaType::Type(value.typeId());
    if (!ok || type == QMetaType::QString || type == QMetaType::QByteArray || !std::isfinite(number))
        return false;
    *out = number;
    return true;
}

Ref<PrintInfo>& sharedSlot()
{
    static Ref<PrintInfo> shared;
    return shared;
}

} // namespace

PrintInfo::PrintInfo()
{
    storePaperSize(LetterSize);
    m_dictionary.insert(OrientationKey, int(Portrait));
    m_dictionary.insert(TopMarginKey, 90.0);
    m_dictionary.insert(BottomMarginKey, 90.0);
    m_dictionary.insert(LeftMarginKey, 72.0);
    m_dictionary.insert(RightMarginKey, 72.0);
    m_dictionary.insert(ScalingFactorKey, 1.0);
}

PrintInfo::PrintInfo(const QVariantMap& dictionary) : PrintInfo()
{
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        const QString& key = it.key();
        double number = 0.0;
        if (key == PaperSizeKey) {
            const QSizeF size = sizeFromValue(it.value());
            if (size.isValid())
                storePaperSize(size);
        } else if (key == TopMarginKey || key == BottomMarginKey || key == LeftMarginKey || key == RightMarginKey
                   || key == ScalingFactorKey) {
            if (usableNumber(it.value(), &number))
                m_dictionary.insert(key, number);
        } else if (key == OrientationKey) {
            if (usableNumber(it.value(), &number))
                m_dictionary.insert(key, number == Landscape ? int(Landscape) : int(Portrait));
        } else {
            m_dictionary.insert(key, it.value());
        }
    }
}

PrintInfo* PrintInfo::sharedPrintInfo()
{
    Ref<PrintInfo>& shared = sharedSlot();
    if (!shared)
        shared = makeRef<PrintInfo>();
    return shared.get();
}

void PrintInfo::setSharedPrintInfo(PrintInfo* printInfo)
{
    sharedSlot() = printInfo;
}

void PrintInfo::storePaperSize(const QSizeF& size)
{
    m_paperSize = size;
    m_dictionary.insert(PaperSizeKey, sizeText(size));
}

void PrintInfo::setPaperSize(const QSizeF& size)
{
    if (!size.isValid())
        return;
    storePaperSize(size);
    if (size.width() != size.height())
        m_dictionary.insert(OrientationKey, size.width() > size.height() ? int(Landscape) : int(Portrait));
}

PrintInfo::Orientation PrintInfo::orientation() const
{
    return m_dictionary.value(OrientationKey).toInt() == Landscape ? Landscape : Portrait;
}

void PrintInfo::setOrientation(Orientation orientation)
{
    m_dictionary.insert(OrientationKey, int(orientation));
    const QSizeF size = paperSize();
    const bool wide = size.width() > size.height();
    if (wide != (orientation == Landscape) && size.width() != size.height())
        storePaperSize(size.transposed());
}

float PrintInfo::marginValue(const QString& key, float fallback) const
{
    double number = 0.0;
    return usableNumber(m_dictionary.value(key), &number) ? float(number) : fallback;
}

void PrintInfo::setMargin(const QString& key, ObservationKey observed, float margin)
{
    changeValueForKey(observed, [&] { m_dictionary.insert(key, double(margin)); });
}

void PrintInfo::setTopMargin(float margin)
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("topMargin"));
    setMargin(TopMarginKey, key, margin);
}

void PrintInfo::setBottomMargin(float margin)
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("bottomMargin"));
    setMargin(BottomMarginKey, key, margin);
}

void PrintInfo::setLeftMargin(float margin)
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("leftMargin"));
    setMargin(LeftMarginKey, key, margin);
}

void PrintInfo::setRightMargin(float margin)
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("rightMargin"));
    setMargin(RightMarginKey, key, margin);
}

float PrintInfo::scaleFactor() const
{
    double number = 0.0;
    if (!usableNumber(m_dictionary.value(ScalingFactorKey), &number))
        return 1.0f;
    const float factor = float(number);
    return factor > 0.0f && std::isfinite(factor) ? factor : 1.0f;
}

void PrintInfo::setScaleFactor(float factor)
{
    m_dictionary.insert(ScalingFactorKey, double(factor));
}

QSizeF PrintInfo::scaledPaperSize() const
{
    const float factor = scaleFactor();
    const QSizeF paper = paperSize();
    if (factor == 1.0f)
        return paper;
    return QSizeF(paper.width() / factor, paper.height() / factor);
}

QRectF PrintInfo::scaledImageablePageBounds() const
{
    const float factor = scaleFactor();
    const QRectF bounds = imageablePageBounds();
    if (factor == 1.0f)
        return bounds;
    return QRectF(bounds.x() / factor, bounds.y() / factor, bounds.width() / factor, bounds.height() / factor);
}

QString PrintInfo::sizeText(const QSizeF& size)
{
    return QStringLiteral("{%1, %2}").arg(size.width(), 0, 'g', 17).arg(size.height(), 0, 'g', 17);
}

QSizeF PrintInfo::sizeFromValue(const QVariant& value)
{
    auto usable = [](QSizeF size) {
        return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0.0 && size.height() > 0.0
            ? size
            : QSizeF();
    };
    switch (value.typeId()) {
    case QMetaType::QSizeF:
        return usable(value.toSizeF());
    case QMetaType::QSize:
        return usable(QSizeF(value.toSize()));
    case QMetaType::QString: {
        static const QRegularExpression pattern(
            QStringLiteral("^\\s*\\{\\s*([-+0-9.eE]+)\\s*,\\s*([-+0-9.eE]+)\\s*\\}\\s*$"));
        const QRegularExpressionMatch match = pattern.match(value.toString());
        bool okWidth = false;
        bool okHeight = false;
        const double width = match.hasMatch() ? match.captured(1).toDouble(&okWidth) : 0.0;
        const double height = match.hasMatch() ? match.captured(2).toDouble(&okHeight) : 0.0;
        return okWidth && okHeight ? usable(QSizeF(width, height)) : QSizeF();
    }
    default:
        return QSizeF();
    }
}
