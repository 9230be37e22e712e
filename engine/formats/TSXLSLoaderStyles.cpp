// Fonts from FONT records and cell styles from XF records.

#include "TSXLSLoader.h"

#include "Exception.h"
#include "TSCell.h"
#include "TSColor.h"
#include "TSDocument.h"
#include "TSFontSubstitution.h"
#include "TSLoaderProtocol.h"
#include "TSPatternedLine.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "TSXLSXfRecord.h"

#include <algorithm>
#include <iterator>

namespace {

// Excel's horizontal alignment codes as the engine's; -1 where the engine has none.
int engineHorizontalAlignment(int excel)
{
    switch (excel) {
    case 0:
        return TSStyle::General;
    case 1:
        return TSStyle::Left;
    case 2:
        return TSStyle::Center;
    case 3:
        return TSStyle::Right;
    case 5:
        return TSStyle::Justified;
    default:
        return -1;
    }
}

} // namespace

int TSXLSLoader::mapExcelLineStyle(int excelStyle)
{
    static constexpr int Styles[] = {0, 6, 11, 5, 4, 12, 13, 1, 10, 3, 9, 2, 7, 8};
    return excelStyle >= 0 && excelStyle < int(std::size(Styles)) ? Styles[excelStyle] : 0;
}

void TSXLSLoader::buildFonts()
{
    for (const TSXLSFontRecord& record : m_fontRecords)
        buildFont(record);
}

void TSXLSLoader::buildFont(const TSXLSFontRecord& record)
{
    QString family = record.fontName();
    if (family == QLatin1String("Helv"))
        family = QStringLiteral("Helvetica");
    const TSFontSubstitution::Choice taken = TSFontSubstitution::familyFor(family);
    if (!taken.fits && m_delegate)
        m_delegate->openDocumentWarning(
            TSLoaderProtocol::warningWithReason(QStringLiteral("The font '%1' is not available.").arg(family),
                                                QStringLiteral("Using font '%1' instead.").arg(taken.family)));
    QFont font(taken.family);
    font.setPointSizeF(std::max(1.0, record.fontHeight() / 20.0));
    font.setWeight(QFont::Weight(std::clamp(record.fontWeight(), 100, 900)));
    font.setItalic(record.isItalic());
    QColor color = colorAtIndex(record.colorIndex());
    if (!color.isValid())
        color = Qt::black;
    m_fonts.append(font);
    m_fontColors.append(color);
}

void TSXLSLoader::buildStyles()
{
    m_xfStyles.assign(m_extendedFormats.size(), nullptr);
    m_xfBuilding.assign(m_extendedFormats.size(), 0);
    for (size_t i = 0; i < m_extendedFormats.size(); ++i)
        buildStyleAtIndex(int(i));
}

void TSXLSLoader::warnAlignment(const char* which, int code, const char* solution)
{
    if (!m_delegate)
        return;
    m_delegate->openDocumentWarning(TSLoaderProtocol::warningWithReason(
        QStringLiteral("The %1 alignment %2 is not supported.")
            .arg(QLatin1String(which), QString::number(code, 16).toUpper().rightJustified(2, u'0')),
        QString::fromLatin1(solution)));
}

TSStyle* TSXLSLoader::buildStyleAtIndex(int index)
{
    if (m_xfStyles[size_t(index)])
        return m_xfStyles[size_t(index)].get();
    const TSXLSXfRecord& xf = *m_extendedFormats[size_t(index)];
    const int parent = xf.parentIndex();
    const bool styleXf = parent == 0xFFF || parent == index;
    Ref<TSStyle> style;
    if (styleXf) {
        style = TSStyle::defaultStyle();
    } else {
        if (parent < 0 || size_t(parent) >= m_extendedFormats.size())
            throw Exception(Exception::RangeError,
                            QStringLiteral("XF %1 is based on XF %2, which does not exist.").arg(index).arg(parent));
        // Parents that form a cycle are broken where the cycle closes: that XF starts from
        // the default style.
        m_xfBuilding[size_t(index)] = 1;
        TSStyle* base = m_xfBuilding[size_t(parent)] ? nullptr : buildStyleAtIndex(parent);
        m_xfBuilding[size_t(index)] = 0;
        style = base ? TSStyle::styleWithStyle(base) : TSStyle::defaultStyle();
    }
    // A style XF names the groups it leaves alone; a cell XF the groups it sets.
    auto applies = [styleXf](bool used) { return styleXf ? !used : used; };

    if (applies(xf.useBackground()) && xf.pattern() > 0) {
        const QColor fill = colorAtIndex(xf.patternColorIndex());
        // The shared clear colour itself marks a style without fill.
        style = fill.isValid() ? style->convertStyleToBackgroundColor(fill)
                               : style->convertStyleToBackgroundColor(TSColor::clearColor());
    }
    if (applies(xf.useTextSettings())) {
        const int horizontal = engineHorizontalAlignment(xf.horizontalAlignment());
        if (horizontal >= 0)
            style = style->convertStyleToHorizontalAlignment(horizontal);
        else
            warnAlignment("horizontal", xf.horizontalAlignment(), "Using general horizontal alignment instead.");
        if (xf.textWrapped())
            style = style->convertStyleToAutomaticLineBreak(true);
        const int vertical = xf.verticalAlignment();
        if (vertical <= 2)
            style = style->convertStyleToVerticalAlignment(vertical);
        else
            warnAlignment("vertical", vertical, "Using bottom vertical alignment instead.");
    }
    if (applies(xf.useBorders())) {
        auto line = [this](int excelStyle, int colorIndex) -> TSLine* {
            const int engineStyle = mapExcelLineStyle(excelStyle);
            const QColor color = colorAtIndex(colorIndex);
            if (engineStyle == 0 || !color.isValid())
                return nullptr;
            return TSPatternedLine::patternedLineForLineStyle(engineStyle, color);
        };
        if (TSLine* top = line(xf.topLineStyle(), xf.topLineColorIndex()))
            style = style->convertStyleToTopLine(top);
        if (TSLine* left = line(xf.leftLineStyle(), xf.leftLineColorIndex()))
            style = style->convertStyleToLeftLine(left);
        if (TSLine* right = line(xf.rightLineStyle(), xf.rightLineColorIndex()))
            style = style->convertStyleToRightLine(right);
        if (TSLine* bottom = line(xf.bottomLineStyle(), xf.bottomLineColorIndex()))
            style = style->convertStyleToBottomLine(bottom);
    }
    if (applies(xf.useFont())) {
        if (const std::optional<QFont> font = fontAtIndex(xf.fontIndex()))
            style = style->convertStyleToFont(*font);
        style = style->convertStyleToFontColor(fontColorAtIndex(xf.fontIndex()));
    }
    if (applies(xf.useNumberFormat()))
        style = style->convertStyleToFormat(formatAtIndex(xf.formatIndex()));

    Ref<TSStyle> interned = document()->styleManager()->addStyle(style.get());
    m_xfStyles[size_t(index)] = interned;
    return interned.get();
}

void TSXLSLoader::handleXfRecordSettingOfCell(int xfIndex, TSSheet* sheet, TSCell* cell, int column, int row)
{
    const TSXLSXfRecord* xf = extendedFormatAtIndex(xfIndex);
    if (!xf)
        return;
    if (!xf->isLocked())
        sheet->setCellLocked(false, column, row);
    // The style is interned in this workbook already, and an import registers no undo.
    if (TSStyle* style = styleOfExtendedFormat(xfIndex); style && cell->style() != style)
        cell->setStyle(style);
}

void TSXLSLoader::handleXfRecordSetting(int xfIndex, TSSheet* sheet, int column, int row)
{
    const TSXLSXfRecord* xf = extendedFormatAtIndex(xfIndex);
    if (!xf)
        return;
    growSheet(sheet, column, row);
    if (column >= 0 && row >= 0) {
        if (TSCell* cell = sheet->createCellAtColumnIndex(column, row))
            handleXfRecordSettingOfCell(xfIndex, sheet, cell, column, row);
        return;
    }
    if (!xf->isLocked())
        sheet->setCellLocked(false, column, row);
    TSStyle* style = styleOfExtendedFormat(xfIndex);
    if (!style)
        return;
    if (column >= 0)
        sheet->setDefaultStyleAtColumnIndex(style, column);
    else if (row >= 0)
        sheet->setDefaultStyleAtRowIndex(style, row);
    else
        sheet->setDefaultStyle(style);
}
